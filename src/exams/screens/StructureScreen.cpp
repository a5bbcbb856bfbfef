/*
 * Holds the shared part of the examination and monthly-test structure screens. The constructor
 * makes the controls, naming and captioning them from Words. The derived screen then creates its
 * own controls and calls layOut, which arranges everything, lists the sessions and connects the
 * buttons to the pure virtual slots the derived screen implements. Those slots reuse the protected
 * helpers: reloadGrid fills the model, takeRow copies a clicked row into the fields, and
 * showActive enables the buttons. The two AfterAsking helpers wrap a confirmation, a guarded call
 * and a clear. Grid rows are read by position: column 1 is the ID, 2 the S.No and 3 the name.
 */
#include "exams/screens/StructureScreen.h"

#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

StructureScreen::StructureScreen(ScreenContext& ctx, const Words& words, Section section, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_section(section), m_words(words)
{
    m_model = new GridModel(this);
    m_session = ui::pickList("cboSession");
    m_grid = ui::gridView(words.grid);
    m_id = ui::digitsEdit(words.idBox);
    // The user cannot type the ID or the S.No; takeRow fills both from a grid row.
    m_id->setReadOnly(true);
    m_sno = ui::digitsEdit("txtSNO");
    m_sno->setReadOnly(true);
    m_name = ui::lineEdit(words.nameBox);
    // The name box accepts at most 100 characters.
    m_name->setMaxLength(100);
    m_name->setPlaceholderText(words.nameHint);
    m_activeName = new QLabel;
    // activeLabel is a C string, so it is converted with fromLatin1 before it becomes the label's
    // object name.
    m_activeName->setObjectName(QString::fromLatin1(words.activeLabel));
    m_activeId = new QLabel;
    m_activeId->setObjectName(QStringLiteral("lblActiveID"));
    m_closeActive = ui::button(words.closeButton, words.closeCaption);
    m_save = ui::button("cmdSave", words.saveCaption);
    m_clear = ui::button("cmdClear", QStringLiteral("Clear"));
    m_delete = ui::button("cmdDelete", QStringLiteral("Delete"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));
}

StructureScreen::~StructureScreen() = default;

void StructureScreen::layOut(const QString& extraLabel, QWidget* extraRow, QLayout* bar)
{
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Session:"), m_session);
    form->addRow(m_words.idRow, m_id);
    form->addRow(m_words.snoRow, m_sno);
    form->addRow(m_words.nameRow, m_name);
    // A null extraRow leaves the form with its four standard rows and ignores extraLabel.
    if (extraRow)
        form->addRow(extraLabel, extraRow);

    // The frame gathers the active one's name and ID together with the button that closes it.
    auto* active = new QGroupBox(m_words.frameTitle);
    active->setObjectName(QStringLiteral("fraActive"));
    auto* af = new QFormLayout(active);
    af->addRow(m_words.frameName, m_activeName);
    af->addRow(m_words.frameId, m_activeId);
    af->addRow(m_closeActive);

    auto* top = new QHBoxLayout;
    // The stretch factors 3 and 2 give the form three fifths of the top row's width and the active
    // frame two fifths.
    top->addLayout(form, 3);
    top->addWidget(active, 2);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(m_words.heading));
    outer->addLayout(top);
    // The grid has stretch 1, so it takes whatever vertical space the heading, the fields and the
    // buttons leave.
    outer->addWidget(m_grid, 1);
    if (bar)
        outer->addLayout(bar);
    outer->addLayout(ui::buttonRow({m_save, m_clear, m_delete, m_close}));
    resize(760, 520);

    // The sessions are listed before the signals are connected, so the index changes made while
    // filling do not call clear during construction.
    fillSessionList(*this, m_session, SessionOrder::NewestFirst);

    // Choosing another session runs the derived clear, which resets the fields for that session.
    connect(m_session, &QComboBox::currentIndexChanged, this, &StructureScreen::clear);
    // A click passes only the row number on to the derived rowClicked; the column is ignored.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { rowClicked(i.row()); });
    connect(m_save, &QPushButton::clicked, this, &StructureScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &StructureScreen::clear);
    connect(m_delete, &QPushButton::clicked, this, &StructureScreen::remove);
    connect(m_closeActive, &QPushButton::clicked, this, &StructureScreen::closeActive);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
}

QString StructureScreen::session() const
{
    return m_session->currentText();
}

bool StructureScreen::isCurrentSession() const
{
    // Both tests are needed: an empty session list never counts as the current session, even when
    // app().currentSession is also empty.
    return !session().isEmpty() && session() == app().currentSession;
}

void StructureScreen::reloadGrid(const Query& q, std::initializer_list<int> widths)
{
    fillGrid(this, db(), q, *m_model, m_grid);
    applyGridModel(m_grid, m_model, widths);
}

bool StructureScreen::takeRow(int row)
{
    // An invalid click index gives row -1, and any row past the end also returns false, leaving
    // the fields untouched.
    if (row < 0 || row >= m_model->rowCount())
        return false;
    bool ok = false;
    // The ID cell must parse as an integer, for example "12" and not "" or "abc"; this test comes
    // first, so the Edit rights check runs only for real rows.
    m_model->value(row, 1).toString().toLongLong(&ok);
    if (!ok || !allowed(m_section, Right::Edit))
        return false;
    m_id->setText(m_model->value(row, 1).toString());
    m_sno->setText(m_model->value(row, 2).toString());
    m_name->setText(m_model->value(row, 3).toString());
    // m_editing is set only after all three fields have been filled from a valid row.
    m_editing = true;
    return true;
}

void StructureScreen::showActive(bool any, const QString& name, qint64 id)
{
    // When any is false, name and id are ignored and both labels are blanked.
    m_activeName->setText(any ? name : QString());
    m_activeId->setText(any ? QString::number(id) : QString());
    // Example: in the current session with nothing active, Save follows the Save right and Delete
    // follows the Delete right, while the close button stays off. In an earlier session all three
    // buttons are disabled whatever the rights.
    const bool current = isCurrentSession();
    m_closeActive->setEnabled(current && any && rights().can(m_section, Right::Save));
    m_save->setEnabled(current && !any && rights().can(m_section, Right::Save));
    m_delete->setEnabled(current && !any && rights().can(m_section, Right::Delete));
}

void StructureScreen::closeActiveAfterAsking(const QString& title, const QString& question, ui::MessageIcon icon,
                                             const std::function<void()>& close, int& activeId)
{
    // Answering No returns at once, with the fields kept as they are.
    if (!ui::askYesNo(this, title, question, icon))
        return;
    // activeId is reset only when close succeeds, but clear runs either way so the screen is
    // refreshed after a failure as well.
    if (attempt(close))
        activeId = 0;
    clear();
}

void StructureScreen::removeAfterAsking(const QString& question, ui::MessageIcon icon,
                                        const std::function<void(qint64, qint64)>& del, int& activeId, const QString& done)
{
    // Both values are read before asking; empty or non-numeric text gives 0.
    const qint64 sno = m_sno->text().toLongLong();
    const qint64 id = m_id->text().toLongLong();
    if (!ui::askYesNo(this, QStringLiteral("Delete"), question, icon))
        return;
    // A failed delete returns without clearing, so the fields still show what the user tried to
    // delete.
    if (!attempt([&] { del(sno, id); }))
        return;
    // activeId is forgotten only when it names the one just deleted.
    if (activeId == id)
        activeId = 0;
    clear();
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Delete"), done);
}

} // namespace school::exams
