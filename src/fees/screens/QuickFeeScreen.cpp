/*
 * Builds a search screen from a session chooser, six radio buttons that pick the field to search,
 * three status buttons, a first-three-letters check box, a search line and a read-only grid.
 * Typing, or choosing another field or status, reruns refill, which calls quickFeeSearch and loads
 * the rows into the GridModel. Each of the four print buttons calls printout with its own Printout
 * value. printout reads the student ID from the selected row, builds the matching report for the
 * session in the combo and passes it to printOrPreview. The first-three option is read from the
 * database and written back when it changes.
 */
#include "fees/screens/QuickFeeScreen.h"
#include "core/screens/ScreenKit.h"

#include "fees/ReceiptReports.h"
#include "fees/screens/FeeAdjScreen.h"
#include "reports/GridModel.h"
#include "reports/ReportError.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"
#include "core/screens/Messages.h"
#include "core/screens/ScreenWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::fees {

QuickFeeScreen::QuickFeeScreen(AppContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmQuickFee"));
    setWindowTitle(QStringLiteral("Quick Fee Reference"));

    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Search for Fees"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont hf = heading->font();
    hf.setBold(true);
    // Scales the point size by 1.4, so a 9 pt font becomes 12.6 pt.
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    heading->setFont(hf);
    heading->setAlignment(Qt::AlignCenter);
    outer->addWidget(heading);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Session:"), this));
    m_session = new QComboBox(this);
    m_session->setObjectName(QStringLiteral("cboSession"));
    m_session->setEditable(false);
    m_session->setMinimumWidth(110);
    top->addWidget(m_session);
    top->addStretch();
    outer->addLayout(top);

    auto* by = new QGroupBox(QStringLiteral("Search Record by"), this);
    by->setObjectName(QStringLiteral("fraSearchBy"));
    auto* byLayout = new QHBoxLayout(by);
    // The object names in names must follow the same order as fields, because one counter i walks
    // both arrays.
    const std::pair<QuickSearchField, const char*> fields[] = {
        {QuickSearchField::Name, "Name"},       {QuickSearchField::FatherName, "Father Name"},
        {QuickSearchField::ClassName, "Class"}, {QuickSearchField::Address, "Address"},
        {QuickSearchField::StudentId, "Student ID"}, {QuickSearchField::Contact, "Contact #"}};
    const char* const names[] = {"optName", "optFName", "optClass", "optAddress", "optSTID", "optContact"};
    int i = 0;
    for (const auto& [f, caption] : fields) {
        auto* r = new QRadioButton(QString::fromLatin1(caption), by);
        r->setObjectName(QString::fromLatin1(names[i++]));
        byLayout->addWidget(r);
        m_fields[f] = r;
        // The slot acts only on toggled(true), so moving from one field to another runs refill
        // once, not once for the button being cleared as well.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                refill();
        });
    }
    // Checking Name here fires its toggled slot, but refill returns at once because m_search and
    // m_model do not exist yet.
    m_fields[QuickSearchField::Name]->setChecked(true);
    outer->addWidget(by);

    auto* statusRow = new QHBoxLayout;
    auto* statusBox = new QGroupBox(QStringLiteral("Status"), this);
    auto* sl = new QHBoxLayout(statusBox);
    // The group keeps exactly one status button checked, and status() reads that state.
    auto* statusGroup = new QButtonGroup(this);
    m_active = new QRadioButton(QStringLiteral("Active"), statusBox);
    m_active->setObjectName(QStringLiteral("optActive"));
    m_inactive = new QRadioButton(QStringLiteral("Non Active"), statusBox);
    m_inactive->setObjectName(QStringLiteral("optNonActive"));
    m_all = new QRadioButton(QStringLiteral("All"), statusBox);
    m_all->setObjectName(QStringLiteral("optAll"));
    for (QRadioButton* r : {m_active, m_inactive, m_all}) {
        statusGroup->addButton(r);
        sl->addWidget(r);
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                refill();
        });
    }
    // This also reaches refill before the search widgets exist, and the early return in refill
    // handles it.
    m_active->setChecked(true);
    statusRow->addWidget(statusBox);
    m_firstThree = new QCheckBox(QStringLiteral("Use First 3 letters for search"), this);
    m_firstThree->setObjectName(QStringLiteral("chkFirst3"));
    statusRow->addWidget(m_firstThree);
    statusRow->addStretch();
    outer->addLayout(statusRow);

    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("txtSearch"));
    m_search->setMaxLength(100);
    searchRow->addWidget(m_search, 1);
    m_count = new QLabel(QStringLiteral("Records : 0"), this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    searchRow->addWidget(m_count);
    outer->addLayout(searchRow);

    m_model = new GridModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdStudents"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    applyGridModel(m_grid, m_model);
    outer->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    const std::tuple<Printout, const char*, const char*> prints[] = {
        {Printout::FeeRecord, "Fee Record", "cmdFeeRecord"},
        {Printout::FeeRegister, "Student Fee Register", "cmdRegister"},
        {Printout::CurrentReceipt, "Current Fee Receipt", "cmdCurrentReceipt"},
        {Printout::ReceiptDetails, "Fee Receipt Details", "cmdReceiptDetails"}};
    for (const auto& [p, caption, name] : prints) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        // The binding is copied into a plain local because a structured binding cannot be captured
        // by a lambda in C++17.
        const Printout which = p;
        connect(b, &QPushButton::clicked, this, [this, which] { printout(which); });
    }
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(close);
    outer->addLayout(buttons);

    // Each keystroke triggers a fresh database search through refill.
    connect(m_search, &QLineEdit::textChanged, this, &QuickFeeScreen::refill);
    connect(close, &QPushButton::clicked, this, [this] { ui::closeScreenWindow(this); });

    // attempt returns a bool, which is used below to undo a failed write.
    attempt([&] {
        const QStringList sessions = sessionsNewestFirst(db());
        m_session->addItems(sessions);
        // findText gives -1 when the context's session is not listed, and the combo then stays on
        // index 0, the first item sessionsNewestFirst returned.
        const int current = m_session->findText(m_ctx.currentSession);
        if (current >= 0)
            m_session->setCurrentIndex(current);
        // The stored value is set before the toggled connection below exists, so loading it does
        // not write it back.
        m_firstThree->setChecked(quickSearchFirstThree(db()));
    });
    connect(m_firstThree, &QCheckBox::toggled, this, [this](bool on) {
        // If the write fails, the box is reset with its signals blocked, so the reset cannot
        // trigger another write; refill still runs using the restored state.
        if (!attempt([&] { setQuickSearchFirstThree(db(), rights(), on); })) {
            const QSignalBlocker block(m_firstThree);
            m_firstThree->setChecked(!on);
        }
        refill();
    });
    resize(900, 600);
}

// The map is walked in key order and the first checked field is returned; Name is the fallback
// when no field button is checked.
QuickSearchField QuickFeeScreen::field() const
{
    for (const auto& [f, r] : m_fields)
        if (r->isChecked())
            return f;
    return QuickSearchField::Name;
}

// Active covers both the case where m_active is checked and the case where no status button is
// checked.
QuickSearchStatus QuickFeeScreen::status() const
{
    if (m_inactive->isChecked())
        return QuickSearchStatus::NonActive;
    if (m_all->isChecked())
        return QuickSearchStatus::All;
    return QuickSearchStatus::Active;
}

// Construction reaches refill from the radio buttons' toggled slots before every widget exists,
// which is why the null checks come first.
void QuickFeeScreen::refill()
{
    if (!m_search || !m_model || !m_firstThree)
        return;   // still being built
    const QString text = m_search->text();
    // Blank text always clears the grid without a query. With the option on, fewer than three
    // non-blank characters also clear it: " ab " shows Records : 0, while "abc" runs a search.
    if (text.trimmed().isEmpty() || (m_firstThree->isChecked() && text.trimmed().size() < 3)) {
        m_model->clear();
        m_count->setText(QStringLiteral("Records : 0"));
        return;
    }
    try {
        // The text is passed untrimmed; the trimmed form is used only by the checks above.
        const auto rows = quickFeeSearch(db(), field(), status(), text);
        m_model->setRows({QStringLiteral("StID"), QStringLiteral("Name"), QStringLiteral("Father Name"), QStringLiteral("Class"),
                          QStringLiteral("Section"), QStringLiteral("Cell No"), QStringLiteral("Contact"),
                          QStringLiteral("Address")},
                         rows);
        // Widths are set for columns 1 to 8, one per heading, so the model numbers its columns
        // from 1.
        m_model->setColumnWidthTwips(1, 800);
        m_model->setColumnWidthTwips(2, 2200);
        m_model->setColumnWidthTwips(3, 2200);
        m_model->setColumnWidthTwips(4, 1100);
        m_model->setColumnWidthTwips(5, 900);
        m_model->setColumnWidthTwips(6, 1400);
        m_model->setColumnWidthTwips(7, 1400);
        m_model->setColumnWidthTwips(8, 2600);
        applyGridWidths(m_grid, *m_model);
        m_count->setText(QStringLiteral("Records : %1").arg(rows.size()));
        // Selecting the first row gives selectedStudent a current row without a click.
        if (!rows.empty())
            m_grid->selectRow(0);
    } catch (const DbError& e) {
        m_model->clear();
        ui::error(this, QStringLiteral("Error"), e.message());
    }
}

qint64 QuickFeeScreen::selectedStudent() const
{
    // With nothing selected, currentIndex is invalid and its row is -1. That case and a row past
    // the model both return 0, which printout treats as no student chosen.
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount())
        return 0;
    // Column 1 is StID, the first heading set in refill.
    return Money::unitsOf(m_model->value(row, 1));
}

void QuickFeeScreen::printout(Printout which)
{
    const qint64 stid = selectedStudent();
    if (stid == 0) {
        ui::warn(this, QStringLiteral("Student"), QStringLiteral("Select a student first, Please."));
        return;
    }
    Db& db = this->db();
    // The session comes from this screen's combo, while the current receipt also uses the
    // context's fee month and fee due date.
    const QString session = m_session->currentText();
    try {
        report::ReportDocument doc;
        switch (which) {
        case Printout::FeeRecord: doc = runMonthListReport(db, stid, session); break;
        case Printout::FeeRegister: doc = runFeeRegisterReport(db, stid, session); break;
        case Printout::ReceiptDetails: doc = runReceiptListReport(db, stid, session); break;
        case Printout::CurrentReceipt: {
            const ReceiptPrintSettings s = ReceiptPrintSettings::read(db, session, m_ctx.feeDueDate);
            doc = runFeeReceipt(db, s, m_ctx.currentFeeMonth, {stid});
            break;
        }
        }
        // Storing the preview in a QPointer makes lastPreview return null once that preview is
        // destroyed.
        m_preview = printOrPreview(this, std::move(doc), printDirectlyOption(db));
    } catch (const Refusal& e) {   // a report that cannot be made
        ui::showRefusal(this, e);
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    } catch (const report::ReportCancelled&) {
    }
}

} // namespace school::fees
