/*
 * Lets a user pick a pupil for the month fixed at construction, edit that pupil's six adjustment
 * amounts, and then either save them or cancel the month's receipts. The left side filters pupils
 * by class, section and a name or ID search. Clicking a grid row calls loadPupil, which fills the
 * right-hand boxes and stores the row in m_row. Each user edit to a box recomputes the net balance
 * preview from m_row and the typed values. save and cancelReceipts act only while m_row holds a
 * row, then re-run search and reload the same pupil so both sides show stored data.
 */
#include "accounts/screens/AdminAdjScreen.h"

#include "accounts/screens/BooksWidgets.h"
#include "core/AppContext.h"
#include "core/screens/RowsTableModel.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::accounts {

namespace {

// Reads a box as a whole number after trimming spaces, so " 12 " gives 12, while an empty or
// non-numeric text such as "1a" gives 0, as QString::toLongLong does on failure.
qint64 adjBoxValue(const QLineEdit* e)
{
    return e->text().trimmed().toLongLong();
}

} // namespace

AdminAdjScreen::AdminAdjScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmAdminAdj"));
    setWindowTitle(QStringLiteral("Balance Adjustment"));
    // The month is resolved once here and held in m_mont for the screen's life, and every search,
    // load, save and cancel below uses it.
    attempt([&] { m_mont = adjustmentMonth(db(), app().currentFeeMonth); });

    m_month = new QLabel(m_mont);
    m_month->setObjectName(QStringLiteral("lblMonth"));
    m_byName = new QRadioButton(QStringLiteral("St.Name"));
    m_byName->setObjectName(QStringLiteral("optName"));
    m_byName->setChecked(true);
    m_byId = new QRadioButton(QStringLiteral("Student ID"));
    m_byId->setObjectName(QStringLiteral("optID"));
    m_search = ui::lineEdit("txtSearch");
    m_grid = booksGrid("grdStudents", &m_model);
    m_records = new QLabel(QStringLiteral("Records: 0"));
    m_records->setObjectName(QStringLiteral("lblRecords"));

    auto* filter = new QFormLayout;
    filter->addRow(QStringLiteral("Active  Month"), m_month);
    m_class = ui::formRow(filter, QStringLiteral("Class:"), ui::pickList("cboClass"));
    m_section = ui::formRow(filter, QStringLiteral("Section:"), ui::pickList("cboSection"));
    auto* by = new QHBoxLayout;
    by->addWidget(m_byName);
    by->addWidget(m_byId);
    by->addWidget(m_search, 1);
    filter->addRow(QStringLiteral("Search by:"), by);
    auto* left = new QVBoxLayout;
    left->addLayout(filter);
    left->addWidget(m_grid, 1);
    left->addWidget(m_records);

    m_concession = ui::valueLabel("lblConcession", 90);
    m_misc = ui::digitsEdit("txtMisc");
    m_net = ui::valueLabel("lblNet", 90);
    QFont bold = m_net->font();
    bold.setBold(true);
    m_net->setFont(bold);
    auto* box = new QGroupBox(QStringLiteral("Student"));
    box->setObjectName(QStringLiteral("fraStudent"));
    auto* form = new QFormLayout(box);
    m_stid = ui::formRow(form, QStringLiteral("Student ID:"), ui::valueLabel("lblStID", 90));
    m_name = ui::formRow(form, QStringLiteral("Name:"), ui::valueLabel("lblName", 90));
    m_classSection = ui::formRow(form, QStringLiteral("Class/Section:"), ui::valueLabel("lblClass", 90));
    m_current = ui::formRow(form, QStringLiteral("Current Month:"), ui::valueLabel("lblCurrent", 90));
    m_prev = ui::formRow(form, QStringLiteral("Previous:"), ui::digitsEdit("txtPrev"));
    m_total = ui::formRow(form, QStringLiteral("Total"), ui::valueLabel("lblTotal", 90));
    m_stat = ui::formRow(form, QStringLiteral("Stationary/Books"), ui::digitsEdit("txtStat"));
    auto* misc = new QHBoxLayout;
    misc->addWidget(m_misc);
    misc->addWidget(new QLabel(QStringLiteral("Concessioned")));
    misc->addWidget(m_concession);
    form->addRow(QStringLiteral("Miscellaneous "), misc);
    m_fine = ui::formRow(form, QStringLiteral("Fine"), ui::digitsEdit("txtFine"));
    m_disc = ui::formRow(form, QStringLiteral("Discount"), ui::digitsEdit("txtDisc"));
    m_rec = ui::formRow(form, QStringLiteral("Received"), ui::digitsEdit("txtRec"));
    form->addRow(QStringLiteral("Net Balance"), m_net);
    // All six boxes cap input at nine characters and recompute the net on textEdited, which fires
    // only for user typing; setText in loadPupil does not trigger it, hence the explicit updateNet
    // there.
    for (QLineEdit* e : {m_prev, m_stat, m_misc, m_fine, m_disc, m_rec}) {
        e->setMaxLength(9);
        connect(e, &QLineEdit::textEdited, this, &AdminAdjScreen::updateNet);
    }

    m_save = ui::button("cmdSave", QStringLiteral("Save"));
    m_delete = ui::button("cmdDelete", QStringLiteral("Delete Receipts"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    // Saving needs both the Save and Edit rights on fee collection, and the delete button further
    // needs Delete; without both, Received is read-only and the save button is hidden.
    const bool editor = rights().can(Section::FeeCollection, Right::Save) && rights().can(Section::FeeCollection, Right::Edit);
    m_save->setVisible(editor);
    m_delete->setVisible(editor && rights().can(Section::FeeCollection, Right::Delete));
    m_rec->setReadOnly(!editor);
    // Both actions stay disabled until loadPupil finds a row, since they act on m_row.
    m_save->setEnabled(false);
    m_delete->setEnabled(false);

    auto* right = new QVBoxLayout;
    right->addWidget(box);
    right->addLayout(ui::buttonRow({m_save, m_delete, close}));
    right->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(right, 2);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(booksHeading("lblHeading", QStringLiteral("Balance Adjustment Section")));
    outer->addLayout(body, 1);
    resize(1000, 600);

    connect(m_save, &QPushButton::clicked, this, &AdminAdjScreen::save);
    connect(m_delete, &QPushButton::clicked, this, &AdminAdjScreen::cancelReceipts);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    connect(m_search, &QLineEdit::textChanged, this, &AdminAdjScreen::search);
    connect(m_byName, &QRadioButton::toggled, this, &AdminAdjScreen::search);
    // Changing class reloads its sections, and an entry with no id fetches none, leaving only All;
    // the section box is refilled under a blocker so the clear and each added item do not fire
    // search repeatedly, and one search runs afterwards.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        std::vector<ListItem> sections;
        const QVariant cls = ui::chosenId(m_class);
        if (cls.isValid())
            attempt([&] { sections = adjustmentSections(db(), cls.toLongLong()); });
        {
            const QSignalBlocker block(m_section);
            m_section->clear();
            m_section->addItem(QStringLiteral("All"));
            for (const ListItem& i : sections)
                m_section->addItem(i.text, i.id);
        }
        search();
    });
    connect(m_section, &QComboBox::currentIndexChanged, this, &AdminAdjScreen::search);
    // Column 0 of the clicked model row is the StID column, used as the pupil id.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { loadPupil(m_model->row(i.row())[0].toLongLong()); });

    // Classes are added under a blocker so the class handler, which would refetch sections and
    // search, does not run during the initial fill.
    std::vector<ListItem> classes;
    attempt([&] { classes = adjustmentClasses(db()); });
    {
        const QSignalBlocker block(m_class);
        m_class->addItem(QStringLiteral("All"));
        for (const ListItem& i : classes)
            m_class->addItem(i.text, i.id);
        m_section->addItem(QStringLiteral("All"));
    }
    search();
}

fees::FeeContext AdminAdjScreen::feeContext() const
{
    // Bundles the session and fee month from the app context with today's date for the engine
    // calls in save and cancelReceipts; this month is read live, unlike m_mont.
    return fees::FeeContext{app().currentSession, app().currentFeeMonth, QDate::currentDate()};
}

void AdminAdjScreen::search()
{
    // Combo entries added without data, such as the All rows, give an invalid QVariant and are
    // passed as id 0.
    AdjustmentFilter f;
    f.mont = m_mont;
    const QVariant cls = m_class->currentData();
    const QVariant sec = m_section->currentData();
    f.classId = cls.isValid() ? cls.toLongLong() : 0;
    f.secId = sec.isValid() ? sec.toLongLong() : 0;
    // Only m_byName's toggled signal is connected; switching between the two radio buttons toggles
    // it either way, so one search runs per switch.
    f.by = m_byId->isChecked() ? PupilSearch::ById : PupilSearch::ByName;
    f.text = m_search->text();
    std::vector<Row> rows;
    // On a failed query the grid and record count keep their previous contents.
    if (!attempt([&] {
            const Query q = adjustmentPupils(f);
            rows = db().rows(q.sql, q.binds);
        }))
        return;
    // Column 5 is the balance, converted with Money::unitsOf before it is shown.
    for (Row& r : rows)
        r[5] = Money::unitsOf(r[5]);
    m_records->setText(QStringLiteral("Records: ") + QString::number(rows.size()));
    showRows(m_grid, m_model, {QStringLiteral("StID"), QStringLiteral("Name"), QStringLiteral("FName"), QStringLiteral("ClassName"),
                               QStringLiteral("SecName"), QStringLiteral("Bal")},
             std::move(rows), 1);
}

void AdminAdjScreen::loadPupil(qint64 stid)
{
    std::optional<AdjustmentRow> row;
    bool prevEditable = false;
    // Both reads share one attempt, so if either fails the earlier pupil and m_row stay as they
    // were.
    if (!attempt([&] {
            row = loadAdjustmentRow(db(), stid, m_mont);
            prevEditable = previousBalanceEditable(db());
        }))
        return;
    // A missing row clears m_row and disables both actions before returning.
    m_row = row;
    m_save->setEnabled(bool(row));
    m_delete->setEnabled(bool(row));
    if (!row)
        return;
    m_stid->setText(QString::number(row->stid));
    m_name->setText(row->name);
    m_classSection->setText(row->classSection);
    m_current->setText(QString::number(row->total));
    m_total->setText(QString::number(row->gtotal));
    m_concession->setText(QString::number(row->miscConcession));
    m_prev->setText(QString::number(row->boxes.prev));
    // The previous balance is editable only when previousBalanceEditable says so; the other boxes
    // keep the state set at construction.
    m_prev->setReadOnly(!prevEditable);
    m_stat->setText(QString::number(row->boxes.stationery));
    m_misc->setText(QString::number(row->boxes.misc));
    m_fine->setText(QString::number(row->boxes.fine));
    m_disc->setText(QString::number(row->boxes.discount));
    m_rec->setText(QString::number(row->boxes.received));
    updateNet();
}

AdjustmentBoxes AdminAdjScreen::typed() const
{
    // Collects the boxes in the order prev, stationery, misc, fine, discount, received, matching
    // the fields loadPupil reads from boxes.
    return {adjBoxValue(m_prev), adjBoxValue(m_stat), adjBoxValue(m_misc), adjBoxValue(m_fine), adjBoxValue(m_disc),
            adjBoxValue(m_rec)};
}

void AdminAdjScreen::updateNet()
{
    // Shows the engine's preview for m_row and the typed values, or nothing while no pupil is
    // loaded.
    m_net->setText(m_row ? QString::number(netBalancePreview(*m_row, typed())) : QString());
}

void AdminAdjScreen::save()
{
    if (!m_row)
        return;
    // stid is copied first because loadPupil below replaces m_row.
    const qint64 stid = m_row->stid;
    if (!attempt([&] { saveBalanceAdjustment(db(), rights(), feeContext(), stid, m_mont, typed()); }))
        return;
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Saved"), QStringLiteral("Record Saved"));
    // search refreshes the grid's balance column, then loadPupil re-reads the stored row so the
    // boxes show what was actually saved.
    search();
    loadPupil(stid);
}

void AdminAdjScreen::cancelReceipts()
{
    if (!m_row)
        return;
    const qint64 stid = m_row->stid;
    // Asks with the pupil's name and the month before cancelling, and answering No leaves
    // everything unchanged.
    if (!ui::askYesNo(this, QStringLiteral("Delete"),
                      QStringLiteral("Are you sure to delete the fee of ") + m_row->name + QStringLiteral(" for the month of ") + m_mont))
        return;
    if (!attempt([&] { cancelMonthReceipts(db(), rights(), feeContext(), stid, m_mont); }))
        return;
    search();
    loadPupil(stid);
}

} // namespace school::accounts
