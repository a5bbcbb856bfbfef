/*
 * Prints exam cards either for a chosen class and section or for a pick list kept per workstation,
 * keyed by the computer name. Typing in the search box fills the search grid; double-clicking a
 * pupil adds them to the list and switches to "By Selection"; Delete on the list grid removes a
 * pupil and Clear List empties the list. After each change the list grid is reloaded from the
 * database and the count label updated. The school name is kept upper case and stored when editing
 * ends. print hands the radio choice, class, section, school name, fee month and session to
 * examCardsHtml and opens the saved page.
 */
#include "exams/screens/ExamCardScreen.h"

#include "academics/AcademicStructure.h"
#include "core/Refusal.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ExamSlips.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

ExamCardScreen::ExamCardScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmExamCard"));
    setWindowTitle(QStringLiteral("Exam Cards"));
    m_searchModel = new GridModel(this);
    m_listModel = new GridModel(this);
    m_bySection = new QRadioButton(QStringLiteral("Class /Section wise"));
    m_bySection->setObjectName(QStringLiteral("optSection"));
    m_bySection->setChecked(true);
    m_byList = new QRadioButton(QStringLiteral("By Selection"));
    m_byList->setObjectName(QStringLiteral("optSelection"));
    // The two radio buttons sit in different group boxes, so auto-exclusivity alone would not link
    // them; the QButtonGroup keeps exactly one checked.
    auto* group = new QButtonGroup(this);
    group->addButton(m_bySection);
    group->addButton(m_byList);
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_search = ui::lineEdit("txtSearch");
    m_searchGrid = ui::gridView("grdSearch");
    m_listGrid = ui::gridView("grdList");
    // Lets eventFilter catch the Delete key on the list grid.
    m_listGrid->installEventFilter(this);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_school = ui::lineEdit("txtSchool");
    m_clear = ui::button("cmdClear", QStringLiteral("Clear List"));
    m_print = ui::button("cmdPrint", QStringLiteral("Print"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* sections = new QGroupBox;
    auto* sf = new QFormLayout(sections);
    sf->addRow(m_bySection);
    sf->addRow(QStringLiteral("Class:"), m_class);
    sf->addRow(QStringLiteral("Section:"), m_section);
    auto* picks = new QGroupBox;
    auto* pv = new QVBoxLayout(picks);
    pv->addWidget(m_byList);
    auto* sr = new QFormLayout;
    sr->addRow(QStringLiteral("Search:"), m_search);
    pv->addLayout(sr);
    pv->addWidget(m_searchGrid, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(sections, 1);
    top->addWidget(picks, 2);
    auto* school = new QFormLayout;
    school->addRow(QStringLiteral("School Name:"), m_school);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Examination Cards")));
    outer->addLayout(top, 1);
    outer->addWidget(m_listGrid, 1);
    outer->addWidget(m_count);
    outer->addLayout(school);
    outer->addLayout(ui::buttonRow({m_clear, m_print, m_close}));
    resize(950, 640);

    // If loading fails, the name stays empty and the school box starts blank.
    QString name;
    attempt([&] {
        ui::fillPickList(m_class, academics::classItems(db()));
        name = examCardSchoolName(db());
    });
    m_school->setText(name);
    // textEdited fires only on user edits, not on setText, so this cannot loop; the cursor is put
    // back because setText moves it to the end.
    connect(m_school, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int at = m_school->cursorPosition();
        m_school->setText(t.toUpper());
        m_school->setCursorPosition(at);
    });
    connect(m_school, &QLineEdit::editingFinished, this, &ExamCardScreen::storeSchool);
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] { fillSectionList(*this, m_section, m_class); });
    // Emitted by hand because the class list was filled before this connection existed, so the
    // section list fills for the class shown at start.
    emit m_class->currentIndexChanged(m_class->currentIndex());
    connect(m_search, &QLineEdit::textChanged, this, &ExamCardScreen::search);
    connect(m_searchGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { addChosen(i.row()); });
    connect(m_clear, &QPushButton::clicked, this, &ExamCardScreen::clearList);
    connect(m_print, &QPushButton::clicked, this, &ExamCardScreen::print);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Shows the pick list already stored for this workstation.
    loadList();
}

bool ExamCardScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only the Delete key on the list grid is handled; returning true swallows the key so the grid
    // does not also act on it.
    if (watched == m_listGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeChosen();
        return true;
    }
    return ui::ScreenBase::eventFilter(watched, event);
}

void ExamCardScreen::search()
{
    // Runs on every text change, so each keystroke reruns the pupil search.
    fillGrid(this, db(), pupilSearch(m_search->text()), *m_searchModel, m_searchGrid);
}

void ExamCardScreen::loadList()
{
    fillGrid(this, db(), examCardList(app().computerName), *m_listModel, m_listGrid);
    m_count->setText(QStringLiteral("Count : ") + QString::number(m_listModel->rowCount()));
}

void ExamCardScreen::addChosen(int row)
{
    // The pupil id is read from column 1 of the clicked search row.
    const qint64 stid = m_searchGrid->model()->index(row, 1).data(Qt::EditRole).toLongLong();
    // Only when the add succeeds is "By Selection" checked and the list reloaded.
    if (attempt([&] { addExamCardPupil(db(), app().computerName, stid); })) {
        m_byList->setChecked(true);
        loadList();
    }
}

void ExamCardScreen::removeChosen()
{
    const QModelIndex at = m_listGrid->currentIndex();
    // Does nothing when no list row is current or the user answers No.
    if (!at.isValid() || !ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Do you want to remove the selected record?")))
        return;
    const qint64 stid = m_listGrid->model()->index(at.row(), 1).data(Qt::EditRole).toLongLong();
    attempt([&] { removeExamCardPupil(db(), app().computerName, stid); });
    // Reloads even after a failed removal, so the grid shows what the database holds.
    loadList();
}

void ExamCardScreen::clearList()
{
    if (!ui::askYesNo(this, QStringLiteral("Clear?"), QStringLiteral("Do you want to clear the above list?")))
        return;
    // Clears only this workstation's list, then reloads it.
    attempt([&] { clearExamCardPupils(db(), app().computerName); });
    loadList();
}

void ExamCardScreen::storeSchool()
{
    // A blank name is never stored; the store call is also given the user's rights.
    if (!m_school->text().trimmed().isEmpty())
        attempt([&] { setExamCardSchoolName(db(), rights(), m_school->text()); });
}

void ExamCardScreen::print()
{
    SlipSelection s;
    s.classId = ui::chosenId(m_class).toLongLong();
    s.secId = ui::chosenId(m_section).toLongLong();
    attempt([&] {
        // The By Selection radio decides between the workstation list and the class and section in
        // s; s is filled either way.
        HtmlDocument html = examCardsHtml(db(), m_byList->isChecked(), app().computerName, s, m_school->text(),
                                          app().currentFeeMonth, app().currentSession);
        // An empty saved path means failure; the Refusal carries the document's error text to
        // attempt.
        if (html.saveInAndOpen(DocumentFolder::StudentImages, QStringLiteral("ExamCard.htm")).isEmpty())
            throw Refusal(QStringLiteral("Exam Cards"), html.errorString());
    });
}

} // namespace school::exams
