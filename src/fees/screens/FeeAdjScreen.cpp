/*
 * Implements the Fee Adjustment window, where one pupil's account for the current fee month is
 * shown, paid, adjusted and printed. A pupil is found by id, by the previous and next buttons, or
 * through a name search that pops up a grid. loadStudent fetches a MonthAccount and showAccount
 * copies it into the month boxes, lists and sibling tab. Every edit of a box or of the amount
 * reruns recompute, which derives the totals with receiptTotals. save, updateMonth and
 * saveSiblings post through the fees layer and then reload the pupil, so the screen shows what the
 * database holds. applyRights enables controls from the rights, the loaded row, m_saved and the
 * sibling count. Printouts go through printOrPreview.
 */
#include "fees/screens/FeeAdjScreen.h"

#include "fees/AuditTrailReport.h"
#include "fees/screens/AuditTrailPanel.h"

#include "fees/ReceiptReports.h"
#include "fees/ReceiptWindowRules.h"
#include "fees/screens/QuickFeeScreen.h"
#include "reports/GridModel.h"
#include "reports/ReportError.h"
#include "reports/ReportPainter.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"
#include "core/screens/ScreenHost.h"
#include "core/PrinterSettings.h"
#include "core/screens/Messages.h"
#include "core/screens/Validators.h"
#include "sms/SmsGateway.h"
#include "core/Options.h"

#include <QApplication>
#include <QCheckBox>
#include "core/screens/DateBox.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace school::fees {

namespace {

// A function-local static holds one process-wide hook. When the hook is set, direct printing hands
// the document to it instead of sending it to a printer.
std::function<void(const report::ReportDocument&)>& directPrintHook()
{
    static std::function<void(const report::ReportDocument&)> hook;
    return hook;
}

// Amounts are whole numbers, shown as plain digits without separators.
QString moneyText(qint64 v)
{
    return QString::number(v);
}

// The validator accepts an optional minus sign followed by up to ten digits, for example "-250".
// It also accepts an empty box, which number() reads as 0. Each box starts at "0".
QLineEdit* moneyBox(QWidget* parent, const QString& name, bool negativeAllowed = true)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(negativeAllowed ? QStringLiteral("-?\\d{0,10}") : QStringLiteral("\\d{0,10}")), e));
    ui::explainRefusedInput(e, negativeAllowed
                                   ? QStringLiteral("Only a whole amount in figures, with a minus sign first for a "
                                                    "reduction, can be entered here; the rest was not taken.")
                                   : QStringLiteral("Only a whole amount in figures can be entered here; the rest was "
                                                    "not taken."));
    e->setText(QStringLiteral("0"));
    return e;
}

// A read-only box painted with the window background, used for the computed totals that recompute
// writes.
QLineEdit* shownBox(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    e->setText(QStringLiteral("0"));
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
    return e;
}

QLabel* valueLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setMinimumWidth(120);
    return l;
}

ui::DateBox* dateBox(QWidget* parent, const QString& name)
{
    auto* d = new ui::DateBox(parent);
    d->setObjectName(name);
    return d;
}

// Rows are selected whole, one at a time, with no in-place editing. applyGridModel attaches the
// model to the view.
QTableView* gridView(QWidget* parent, const QString& name, GridModel* model)
{
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setVisible(false);
    v->verticalHeader()->setDefaultSectionSize(20);
    applyGridModel(v, model);
    return v;
}

// Gives every column from 1 onward the same width in twips and leaves column 0 as it is. The
// widths are then pushed to the view.
void narrowColumns(QTableView* view, GridModel* model, int twips)
{
    for (int c = 1; c < model->columnCount(); ++c)
        model->setColumnWidthTwips(c, twips);
    applyGridWidths(view, *model);
}

} // namespace

// ---- printing -------------------------------------------------------------------------------------

void setDirectPrintHook(std::function<void(const report::ReportDocument&)> hook)
{
    // Passing an empty function turns the hook off, because printOrPreview tests the function
    // before calling it.
    directPrintHook() = std::move(hook);
}

bool printDirectlyOption(Db& db)
{
    // Printing directly is on only when the trimmed value of option 16 is exactly "1". Any other
    // text, including an empty value, means off.
    return Options::text(db, 16, Options::Column::Valu).trimmed() == QLatin1String("1");
}

// Returns the preview window when one is shown, or nullptr when the document was printed or given
// to the hook. The hook is tried first, then the program's printer if it is valid and named.
// Otherwise a preview opens even though direct printing was asked for.
report::ReportPreview* printOrPreview(QWidget* parent, report::ReportDocument doc, bool direct)
{
    if (direct) {
        if (directPrintHook()) {
            directPrintHook()(doc);
            return nullptr;
        }
        QPrinter printer(QPrinter::HighResolution);
        programPrinter().applyTo(printer);
        if (printer.isValid() && !printer.printerName().isEmpty()) {
            report::printDocument(doc, printer);
            return nullptr;
        }
        // No printer on this computer: the preview can still save the pages as PDF.
    }
    return report::ShowDocument(parent, std::move(doc));
}

// Registers two window factories under their form names. The open request is ignored, and each
// factory builds a new screen on the context's AppContext.
void registerReceiptScreens()
{
    ScreenRegistry::add(QStringLiteral("frmFeeAdj"), [](ScreenContext& c, const OpenRequest&) { return new FeeAdjScreen(c.app); });
    ScreenRegistry::add(QStringLiteral("frmQuickFee"),
                        [](ScreenContext& c, const OpenRequest&) { return new QuickFeeScreen(c.app); });
}

// ---- the window ----------------------------------------------------------------------------------

FeeAdjScreen::FeeAdjScreen(AppContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    // buildUi has to run first, because everything below writes into its widgets. A database error
    // is reported, but the window still opens with empty month and due-date captions.
    setObjectName(QStringLiteral("frmFeeAdj"));
    setWindowTitle(QStringLiteral("Fee Adjustment"));
    buildUi();

    Db& db = *m_ctx.db;
    try {
        const OpenFeeMonth open = openFeeMonth(db);
        m_dueDate = open.dueDate;
        // Only a valid due date is copied into the shared context, so an invalid one leaves the
        // earlier value in place.
        if (open.dueDate.isValid())
            m_ctx.feeDueDate = open.dueDate;
        // receiptWindowMonth derives the caption from the context's fee month and the open month
        // just read.
        m_month->setText(receiptWindowMonth(m_ctx.currentFeeMonth, open));
        m_due->setText(dueDateCaption(m_dueDate));
        m_printDirect->setChecked(printDirectlyOption(db));
        m_sendSms->setChecked(receiptSmsSwitch(db));
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    }
    // Opens in the blank state: no account is loaded, so applyRights and clearAccount disable
    // whatever needs a pupil.
    applyRights();
    clearAccount();
    resize(1220, 780);
}

// Built fresh on every call, so each post and each load uses the current session, fee month and
// today's date.
FeeContext FeeAdjScreen::feeContext() const
{
    FeeContext c;
    c.session = m_ctx.currentSession;
    c.feeMonth = m_ctx.currentFeeMonth;
    c.today = QDate::currentDate();
    return c;
}

void FeeAdjScreen::buildUi()
{
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    outer->addLayout(left, 3);
    outer->addLayout(right, 2);

    // ---- Student Information
    auto* info = new QGroupBox(QStringLiteral("Student Information"), this);
    info->setObjectName(QStringLiteral("fraStudent"));
    auto* ig = new QGridLayout(info);
    // Pressing Enter in this box runs studentIdEntered, which loads a pupil only when the typed
    // text matches exactly one.
    m_stid = new QLineEdit(info);
    m_stid->setObjectName(QStringLiteral("txtSTID"));
    m_stid->setMaximumWidth(120);
    auto* prev = new QPushButton(QStringLiteral("<"), info);
    prev->setObjectName(QStringLiteral("cmdPrevious"));
    prev->setMaximumWidth(32);
    auto* next = new QPushButton(QStringLiteral(">"), info);
    next->setObjectName(QStringLiteral("cmdNext"));
    next->setMaximumWidth(32);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(m_stid);
    idRow->addWidget(prev);
    idRow->addWidget(next);
    idRow->addStretch();
    ig->addWidget(new QLabel(QStringLiteral("Student ID:"), info), 0, 0);
    ig->addLayout(idRow, 0, 1, 1, 3);
    m_name = valueLabel(info, QStringLiteral("lblName"));
    m_father = valueLabel(info, QStringLiteral("lblFName"));
    m_class = valueLabel(info, QStringLiteral("lblClass"));
    m_section = valueLabel(info, QStringLiteral("lblSection"));
    m_contact = valueLabel(info, QStringLiteral("lblContact"));
    m_status = valueLabel(info, QStringLiteral("lblStatus"));
    ig->addWidget(new QLabel(QStringLiteral("Name:"), info), 1, 0);
    ig->addWidget(m_name, 1, 1, 1, 3);
    ig->addWidget(new QLabel(QStringLiteral("Father Name:"), info), 2, 0);
    ig->addWidget(m_father, 2, 1, 1, 3);
    ig->addWidget(new QLabel(QStringLiteral("Class:"), info), 3, 0);
    ig->addWidget(m_class, 3, 1);
    ig->addWidget(new QLabel(QStringLiteral("Section:"), info), 3, 2);
    ig->addWidget(m_section, 3, 3);
    ig->addWidget(new QLabel(QStringLiteral("Contact #"), info), 4, 0);
    ig->addWidget(m_contact, 4, 1);
    ig->addWidget(new QLabel(QStringLiteral("Status:"), info), 4, 2);
    ig->addWidget(m_status, 4, 3);
    m_byName = new QRadioButton(QStringLiteral("Student Name"), info);
    m_byName->setObjectName(QStringLiteral("optByName"));
    m_byName->setChecked(true);
    m_byFather = new QRadioButton(QStringLiteral("Father Name"), info);
    m_byFather->setObjectName(QStringLiteral("optByFather"));
    m_search = new QLineEdit(info);
    m_search->setObjectName(QStringLiteral("txtSearch"));
    m_search->setPlaceholderText(QStringLiteral("type and press Enter"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_byName);
    searchRow->addWidget(m_byFather);
    searchRow->addWidget(m_search, 1);
    ig->addWidget(new QLabel(QStringLiteral("Search by"), info), 5, 0);
    ig->addLayout(searchRow, 5, 1, 1, 3);
    ig->setColumnStretch(1, 1);
    ig->setColumnStretch(3, 1);
    left->addWidget(info);

    // ---- Month and due date
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(new QLabel(QStringLiteral("Month:"), this));
    m_month = valueLabel(this, QStringLiteral("lblMonth"));
    monthRow->addWidget(m_month);
    m_due = valueLabel(this, QStringLiteral("lblDueDate"));
    monthRow->addWidget(m_due);
    monthRow->addStretch();
    left->addLayout(monthRow);

    // ---- Month detail: three columns of boxes
    auto* detail = new QGroupBox(QStringLiteral("Month Detail"), this);
    detail->setObjectName(QStringLiteral("fraMonth"));
    auto* dg = new QGridLayout(detail);
    int i = 0;
    // Boxes are laid out in columns of six. Box i goes to row i % 6 and to the label/box column
    // pair starting at (i / 6) * 2. For example, i = 7 lands on row 1, with its label in column 2
    // and its box in column 3. Head boxes and the Previous box accept a minus sign. Previous is
    // always read-only, while applyRights switches the head boxes.
    for (const MonthBoxInfo& b : monthBoxes()) {
        auto* e = moneyBox(detail, QString::fromLatin1(b.objectName), b.head || b.box == MonthBox::Previous);
        if (b.box == MonthBox::Previous)
            e->setReadOnly(true);
        auto* l = new QLabel(QString::fromLatin1(b.caption), detail);
        l->setBuddy(e);
        const int row = i % 6;
        const int col = (i / 6) * 2;
        dg->addWidget(l, row, col);
        dg->addWidget(e, row, col + 1);
        // chargesFromBoxes, clearAccount and showAccount walk this map to read, reset and fill
        // every box.
        m_boxes[b.box] = e;
        // Any keystroke in a box refreshes the totals at once.
        connect(e, &QLineEdit::textChanged, this, &FeeAdjScreen::recompute);
        ++i;
    }
    // Shows the receipt numbers of the loaded month. It is read-only and only showAccount fills
    // it.
    m_receiptNos = new QLineEdit(detail);
    m_receiptNos->setObjectName(QStringLiteral("txtReceiptNos"));
    m_receiptNos->setReadOnly(true);
    m_remarks = new QLineEdit(detail);
    m_remarks->setObjectName(QStringLiteral("txtRemarks"));
    m_remarks->setMaxLength(100);
    dg->addWidget(new QLabel(QStringLiteral("All Receipt No. of this month:"), detail), 6, 0, 1, 2);
    dg->addWidget(m_receiptNos, 6, 2, 1, 4);
    dg->addWidget(new QLabel(QStringLiteral("Remarks:"), detail), 7, 0);
    dg->addWidget(m_remarks, 7, 1, 1, 5);
    left->addWidget(detail);

    // ---- Totals and the receipt
    auto* bottom = new QHBoxLayout;
    auto* totals = new QGroupBox(QStringLiteral("Totals"), this);
    totals->setObjectName(QStringLiteral("fraTotals"));
    auto* tg = new QGridLayout(totals);
    m_netTotal = shownBox(totals, QStringLiteral("txtNetTotal"));
    m_totalRec = shownBox(totals, QStringLiteral("txtTotalRec"));
    m_netBal = shownBox(totals, QStringLiteral("txtNetBal"));
    // The amount received takes no minus sign. Its changes also refresh the totals.
    m_amount = moneyBox(totals, QStringLiteral("txtAmount"), false);
    QFont big = m_amount->font();
    big.setBold(true);
    m_amount->setFont(big);
    m_balance = shownBox(totals, QStringLiteral("txtBalance"));
    tg->addWidget(new QLabel(QStringLiteral("Net Total:"), totals), 0, 0);
    tg->addWidget(m_netTotal, 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("Total Received:"), totals), 1, 0);
    tg->addWidget(m_totalRec, 1, 1);
    tg->addWidget(new QLabel(QStringLiteral("Net Balance:"), totals), 2, 0);
    tg->addWidget(m_netBal, 2, 1);
    tg->addWidget(new QLabel(QStringLiteral("Current Amount Rec"), totals), 3, 0);
    tg->addWidget(m_amount, 3, 1);
    tg->addWidget(new QLabel(QStringLiteral("Balance:"), totals), 4, 0);
    tg->addWidget(m_balance, 4, 1);
    connect(m_amount, &QLineEdit::textChanged, this, &FeeAdjScreen::recompute);
    bottom->addWidget(totals);

    auto* receipt = new QGroupBox(QStringLiteral("Receipt"), this);
    receipt->setObjectName(QStringLiteral("fraReceipt"));
    auto* rg = new QGridLayout(receipt);
    // Holds the receipt number proposed by showAccount. The user can overwrite it, and save
    // compares the two.
    m_receiptNo = moneyBox(receipt, QStringLiteral("txtReceiptNo"), false);
    m_date = dateBox(receipt, QStringLiteral("dtpDate"));
    m_date->setDate(QDate::currentDate());
    m_asAdmission = new QCheckBox(QStringLiteral("As Admission Fee"), receipt);
    m_asAdmission->setObjectName(QStringLiteral("chkAdmission"));
    m_sendSms = new QCheckBox(QStringLiteral("Send SMS"), receipt);
    m_sendSms->setObjectName(QStringLiteral("chkSMS"));
    m_printDirect = new QCheckBox(QStringLiteral("Print Directly"), receipt);
    m_printDirect->setObjectName(QStringLiteral("chkPrint"));
    m_save = new QPushButton(QStringLiteral("&Save"), receipt);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    m_update = new QPushButton(QStringLiteral("&Update"), receipt);
    m_update->setObjectName(QStringLiteral("cmdUpdate"));
    rg->addWidget(new QLabel(QStringLiteral("New Receipt No:"), receipt), 0, 0);
    rg->addWidget(m_receiptNo, 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("Date:"), receipt), 1, 0);
    rg->addWidget(m_date, 1, 1);
    rg->addWidget(m_asAdmission, 2, 0, 1, 2);
    rg->addWidget(m_sendSms, 3, 0);
    rg->addWidget(m_printDirect, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_update);
    rg->addLayout(buttons, 4, 0, 1, 2);
    bottom->addWidget(receipt);
    left->addLayout(bottom);
    left->addStretch();

    // ---- Lists and siblings
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabLists"));
    auto* months = new QWidget(m_tabs);
    auto* ml = new QVBoxLayout(months);
    m_showAll = new QCheckBox(QStringLiteral("Show All"), months);
    m_showAll->setObjectName(QStringLiteral("chkShowAll"));
    ml->addWidget(m_showAll);
    m_monthModel = new GridModel(this);
    m_monthGrid = gridView(months, QStringLiteral("grdMonths"), m_monthModel);
    ml->addWidget(m_monthGrid, 1);
    m_receiptModel = new GridModel(this);
    m_receiptGrid = gridView(months, QStringLiteral("grdReceipts"), m_receiptModel);
    auto* recLabel = new QLabel(QStringLiteral(" Detail Receipt Record"), months);
    QFont bold = recLabel->font();
    bold.setBold(true);
    recLabel->setFont(bold);
    ml->addWidget(recLabel);
    ml->addWidget(m_receiptGrid, 1);
    // The months list and the receipts list share one tab. Double-clicking a row opens the month
    // detail or a copy of that receipt.
    m_tabs->addTab(months, QStringLiteral(" Previous Record"));

    auto* sib = new QWidget(m_tabs);
    auto* sg = new QGridLayout(sib);
    m_group = valueLabel(sib, QStringLiteral("lblGroup"));
    sg->addWidget(new QLabel(QStringLiteral("Sibling Group ID:"), sib), 0, 0);
    sg->addWidget(m_group, 0, 1);
    // Seven fixed columns. fillSiblings fills them, and siblingAmountChanged writes each member's
    // share into column 6.
    m_siblingGrid = new QTableWidget(0, 7, sib);
    m_siblingGrid->setObjectName(QStringLiteral("grdSiblings"));
    m_siblingGrid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Father Name"),
                                              QStringLiteral("Class"), QStringLiteral("Section"), QStringLiteral("Balance"),
                                              QStringLiteral("Amount")});
    m_siblingGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_siblingGrid->verticalHeader()->setVisible(false);
    m_siblingGrid->horizontalHeader()->setStretchLastSection(true);
    sg->addWidget(m_siblingGrid, 1, 0, 1, 4);
    m_siblingLatest = new QLabel(QStringLiteral("Sibling Total: "), sib);
    m_siblingLatest->setObjectName(QStringLiteral("lblSiblingTotal"));
    sg->addWidget(m_siblingLatest, 2, 0, 1, 4);
    m_sibReceiptNo = moneyBox(sib, QStringLiteral("txtSibReceiptNo"), false);
    m_sibDate = dateBox(sib, QStringLiteral("dtpSibDate"));
    m_sibDate->setDate(QDate::currentDate());
    sg->addWidget(new QLabel(QStringLiteral("Receipt No:"), sib), 3, 0);
    sg->addWidget(m_sibReceiptNo, 3, 1);
    sg->addWidget(new QLabel(QStringLiteral("Date:"), sib), 3, 2);
    sg->addWidget(m_sibDate, 3, 3);
    m_sibTotal = valueLabel(sib, QStringLiteral("lblSibTotal"));
    m_sibAmount = moneyBox(sib, QStringLiteral("txtSibAmount"), false);
    m_sibNet = valueLabel(sib, QStringLiteral("lblSibNet"));
    sg->addWidget(new QLabel(QStringLiteral("TOTAL BALANCE:"), sib), 4, 0);
    sg->addWidget(m_sibTotal, 4, 1);
    sg->addWidget(new QLabel(QStringLiteral("RECEIVED AMOUNT:"), sib), 5, 0);
    sg->addWidget(m_sibAmount, 5, 1);
    sg->addWidget(new QLabel(QStringLiteral("NET BALANCE:"), sib), 6, 0);
    sg->addWidget(m_sibNet, 6, 1);
    m_sibSave = new QPushButton(QStringLiteral("Save"), sib);
    m_sibSave->setObjectName(QStringLiteral("cmdSibSave"));
    m_sibPrint = new QPushButton(QStringLiteral("Print"), sib);
    m_sibPrint->setObjectName(QStringLiteral("cmdSibPrint"));
    sg->addWidget(m_sibSave, 5, 3);
    sg->addWidget(m_sibPrint, 6, 3);
    sg->setRowStretch(1, 1);
    m_tabs->addTab(sib, QStringLiteral("Siblings"));
    // Who changed this pupil's account, and when: for the users who may edit fee collection.
    if (canReadPupilTrail(m_ctx.rights)) {
        // The panel exists only for users whose rights let them read the pupil's trail.
        // showAccount tests m_trail before it passes the pupil on.
        m_trail = new AuditTrailPanel(m_ctx, AuditTrailPanel::Mode::OnePupil, m_tabs);
        m_tabs->addTab(m_trail, QStringLiteral("Audit Trail"));
    }
    right->addWidget(m_tabs, 1);

    auto* prints = new QGroupBox(QStringLiteral("Receipts"), this);
    prints->setObjectName(QStringLiteral("fraReports"));
    auto* pg = new QGridLayout(prints);
    // Seven printouts are placed two to a row, at row n / 2 and column n % 2. The seventh,
    // Admission Receipt (n = 6), ends up at row 3, column 0, next to the Print button at row 3,
    // column 1.
    const std::pair<Printout, const char*> options[] = {
        {Printout::FeeReceipt, "Fee Receipt"},         {Printout::ShortReceipt, "Fee Reciept Short"},
        {Printout::PreviousRecord, "Print Previous Record"}, {Printout::FeeDetails, "Fee Details Report"},
        {Printout::FeeRegister, "Student Fee Register"}, {Printout::SiblingReceipt, "Sibling Receipt"},
        {Printout::AdmissionReceipt, "Admission Receipt"}};
    int n = 0;
    for (const auto& [p, caption] : options) {
        auto* r = new QRadioButton(QString::fromLatin1(caption), prints);
        r->setObjectName(QStringLiteral("optPrint%1").arg(n + 1));
        pg->addWidget(r, n / 2, n % 2);
        m_printouts[p] = r;
        ++n;
    }
    // Fee Receipt is checked by default. print also falls back to it when nothing is checked.
    m_printouts[Printout::FeeReceipt]->setChecked(true);
    m_print = new QPushButton(QStringLiteral("&Print"), prints);
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    pg->addWidget(m_print, 3, 1);
    right->addWidget(prints);

    // The search results pop up over the window.
    m_searchModel = new GridModel(this);
    m_searchGrid = gridView(this, QStringLiteral("grdSearch"), m_searchModel);
    m_searchGrid->hide();
    m_searchGrid->installEventFilter(this);
    m_search->installEventFilter(this);

    connect(m_stid, &QLineEdit::returnPressed, this, &FeeAdjScreen::studentIdEntered);
    connect(prev, &QPushButton::clicked, this, &FeeAdjScreen::previousStudent);
    connect(next, &QPushButton::clicked, this, &FeeAdjScreen::nextStudent);
    connect(m_search, &QLineEdit::returnPressed, this, &FeeAdjScreen::searchEntered);
    connect(m_searchGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { chooseSearchResult(i.row()); });
    connect(m_save, &QPushButton::clicked, this, &FeeAdjScreen::save);
    connect(m_update, &QPushButton::clicked, this, &FeeAdjScreen::updateMonth);
    // Ticking or clearing Show All fetches both lists again for the loaded pupil.
    connect(m_showAll, &QCheckBox::toggled, this, [this] { fillLists(); });
    connect(m_monthGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { viewMonth(i.row()); });
    connect(m_receiptGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { reprintReceipt(i.row()); });
    connect(m_sibAmount, &QLineEdit::textChanged, this, &FeeAdjScreen::siblingAmountChanged);
    connect(m_sibSave, &QPushButton::clicked, this, &FeeAdjScreen::saveSiblings);
    connect(m_sibPrint, &QPushButton::clicked, this, &FeeAdjScreen::printSiblings);
    connect(m_print, &QPushButton::clicked, this, &FeeAdjScreen::print);
    // The Admission Receipt printout can be chosen only while "As Admission Fee" is ticked.
    connect(m_asAdmission, &QCheckBox::toggled, this,
            [this](bool on) { m_printouts[Printout::AdmissionReceipt]->setEnabled(on); });
}

void FeeAdjScreen::applyRights()
{
    // receiptControls decides from the rights, whether a month row is loaded, whether a payment
    // was saved since the last load, and how many siblings there are. Only the head boxes change
    // their read-only state here. Previous stays read-only from buildUi.
    const ReceiptControls c = receiptControls(m_ctx.rights, m_account && m_account->hasRow, m_saved, m_siblings.size());
    m_save->setEnabled(c.save);
    m_sibSave->setEnabled(c.siblingSave);
    m_sibAmount->setEnabled(c.siblingAmount);
    m_update->setEnabled(c.update);
    m_date->setEnabled(c.dateEditable);
    m_sibDate->setEnabled(c.dateEditable);
    for (const MonthBoxInfo& b : monthBoxes())
        if (b.head)
            m_boxes[b.box]->setReadOnly(!c.headsEditable);
    m_print->setEnabled(c.print);
}

qint64 FeeAdjScreen::number(QLineEdit* e) const
{
    // Blank or non-numeric text gives 0 through toLongLong.
    return e->text().trimmed().toLongLong();
}

MonthCharges FeeAdjScreen::chargesFromBoxes() const
{
    MonthCharges c;
    // The hidden fine has no box, so it is carried over from the loaded account and still counts
    // in the totals. With no account it keeps MonthCharges' default.
    for (const auto& [b, e] : m_boxes)
        c[b] = number(e);
    if (m_account)
        c.hiddenFine = m_account->charges.hiddenFine;
    return c;
}

void FeeAdjScreen::recompute()
{
    // The amount received so far comes from the account, or 0 with no pupil loaded. It is combined
    // with the charges and the amount typed now.
    const ReceiptTotals t = receiptTotals(chargesFromBoxes(), m_account ? m_account->received : 0, number(m_amount));
    m_netTotal->setText(moneyText(t.netTotal));
    m_totalRec->setText(moneyText(t.received));
    m_netBal->setText(moneyText(t.netBalance));
    m_balance->setText(moneyText(t.balance));
}

void FeeAdjScreen::clearAccount()
{
    // The sibling list is emptied before applyRights, so the sibling controls follow a count of
    // zero. recompute then derives the totals from the zeroed boxes.
    m_account.reset();
    m_siblings.clear();
    for (QLabel* l : {m_name, m_father, m_class, m_section, m_contact, m_status, m_group, m_sibTotal, m_sibNet})
        l->clear();
    for (auto& [b, e] : m_boxes)
        e->setText(QStringLiteral("0"));
    m_receiptNos->setText(QStringLiteral("0"));
    m_remarks->clear();
    m_amount->setText(QStringLiteral("0"));
    m_siblingGrid->setRowCount(0);
    m_monthModel->clear();
    m_receiptModel->clear();
    m_asAdmission->setEnabled(false);
    m_printouts[Printout::AdmissionReceipt]->setEnabled(false);
    applyRights();
    recompute();
}

// A database error keeps the previous account on screen. When no account is found, the screen is
// cleared. m_saved is reset on every successful load, and updateMonth saves and restores it around
// its own reload.
bool FeeAdjScreen::loadStudent(qint64 stid)
{
    try {
        m_account = loadMonthAccount(*m_ctx.db, feeContext(), stid);
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
        return false;
    }
    if (!m_account) {
        clearAccount();
        return false;
    }
    m_saved = false;
    showAccount();
    return true;
}

void FeeAdjScreen::showAccount()
{
    const MonthAccount& a = *m_account;
    if (m_trail)
        m_trail->setPupil(a.pupil.stid);
    m_stid->setText(QString::number(a.pupil.stid));
    m_name->setText(a.pupil.name);
    m_father->setText(a.pupil.fatherName);
    m_class->setText(a.pupil.className);
    m_section->setText(a.pupil.sectionName);
    // The cell number is shown when it has any non-blank text. Otherwise the contact field is
    // shown.
    m_contact->setText(a.pupil.cellNo.trimmed().isEmpty() ? a.pupil.contact : a.pupil.cellNo);
    m_status->setText(a.pupil.statusText());
    m_month->setText(a.mont);
    for (auto& [b, e] : m_boxes)
        e->setText(QString::number(a.charges[b]));
    m_receiptNos->setText(a.receiptNumbers);
    m_remarks->setText(a.discountReason);
    m_amount->setText(QStringLiteral("0"));
    // "As Admission Fee": open only while no admission fee of the session was received.
    m_asAdmission->setEnabled(!a.admissionPaid);
    // A paid admission fee shows as ticked but locked. save counts a tick only while the box is
    // enabled, so that locked tick is not posted again as an admission fee.
    m_asAdmission->setChecked(a.admissionPaid);
    m_printouts[Printout::AdmissionReceipt]->setEnabled(m_asAdmission->isChecked());
    m_date->setDate(QDate::currentDate());
    try {
        // Both the receipt and sibling boxes get the same next number. m_proposedReceiptNo
        // remembers it, so that saves can tell a kept number from a typed one.
        const qint64 next = nextReceiptNumber(*m_ctx.db);
        m_proposedReceiptNo = next;
        m_receiptNo->setText(QString::number(next));
        m_sibReceiptNo->setText(QString::number(next));
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    }
    // Lists and siblings are filled before applyRights, because the sibling count is one of its
    // inputs.
    fillLists();
    fillSiblings();
    applyRights();
    recompute();
}

void FeeAdjScreen::fillLists()
{
    // Only possible before any pupil is loaded, for example when Show All is toggled on an empty
    // screen.
    if (!m_account)
        return;
    Db& db = *m_ctx.db;
    const qint64 stid = m_account->pupil.stid;
    try {
        FillGrid(db, previousRecordSql(m_showAll->isChecked()), previousRecordBinds(db, stid, m_showAll->isChecked()),
                 *m_monthModel);
        FillGrid(db, receiptRecordSql(), receiptRecordBinds(db, stid), *m_receiptModel);
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    }
    // Every column is first set to 850 twips. Columns 1, 3 and (for receipts) 4 are then resized,
    // so the widths are pushed to the views a second time.
    narrowColumns(m_monthGrid, m_monthModel, 850);
    narrowColumns(m_receiptGrid, m_receiptModel, 850);
    m_monthModel->setColumnWidthTwips(1, 600);
    m_monthModel->setColumnWidthTwips(3, 1150);
    m_receiptModel->setColumnWidthTwips(1, 600);
    m_receiptModel->setColumnWidthTwips(3, 1400);
    m_receiptModel->setColumnWidthTwips(4, 1150);
    applyGridWidths(m_monthGrid, *m_monthModel);
    applyGridWidths(m_receiptGrid, *m_receiptModel);
}

void FeeAdjScreen::fillSiblings()
{
    m_siblings.clear();
    m_siblingGrid->setRowCount(0);
    // A group of 0 means the pupil has no siblings. The panel is still recalculated, so its totals
    // go back to an empty state.
    m_group->setText(QString::number(m_account ? m_account->siblingGroup : 0));
    m_siblingLatest->setText(QStringLiteral("Sibling Total: "));
    if (!m_account || m_account->siblingGroup == 0) {
        siblingAmountChanged();
        return;
    }
    try {
        // On a database error the caption stays at its default, and the grid shows whatever
        // members were loaded before the error.
        m_siblings = siblingMembers(*m_ctx.db, m_account->siblingGroup, m_account->mont);
        const SiblingTotals latest = siblingLatestTotals(*m_ctx.db, m_account->siblingGroup);
        m_siblingLatest->setText(latest.caption());
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    }
    m_siblingGrid->setRowCount(int(m_siblings.size()));
    for (int r = 0; r < int(m_siblings.size()); ++r) {
        const SiblingMember& m = m_siblings[std::size_t(r)];
        const QStringList cells{QString::number(m.stid), m.name, m.fatherName, m.className, m.sectionName,
                                QString::number(m.balance), QStringLiteral("0")};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The ID, Balance and Amount columns (0, 5 and 6) are right-aligned.
            if (c == 0 || c >= 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_siblingGrid->setItem(r, c, item);
        }
    }
    m_siblingGrid->resizeColumnsToContents();
    // When the box already reads "0", setText emits no textChanged, so the panel is recalculated
    // explicitly below.
    m_sibAmount->setText(QStringLiteral("0"));
    siblingAmountChanged();
}

void FeeAdjScreen::siblingAmountChanged()
{
    // siblingPanel splits the typed amount over the members. Each share goes into column 6, and
    // the loop stops at the shorter of the shares and the grid's rows.
    const SiblingPanel panel = siblingPanel(m_siblings, number(m_sibAmount));
    for (int r = 0; r < int(panel.shares.size()) && r < m_siblingGrid->rowCount(); ++r)
        if (QTableWidgetItem* item = m_siblingGrid->item(r, 6))
            item->setText(QString::number(panel.shares[std::size_t(r)]));
    m_sibTotal->setText(QString::number(panel.total));
    m_sibNet->setText(QString::number(panel.remaining));
}

// A blank number, or one taken meanwhile (by another workstation), is replaced by the next free one.
void FeeAdjScreen::proposeReceiptNumber(qint64 refusedNo)
{
    try {
        // A positive number that is still unused is kept as the user typed it. Otherwise the next
        // free number is fetched into both boxes. A database error here leaves both boxes
        // unchanged.
        if (refusedNo > 0 && !receiptNumberUsed(*m_ctx.db, refusedNo))
            return;
        m_proposedReceiptNo = nextReceiptNumber(*m_ctx.db);
        const QString next = QString::number(m_proposedReceiptNo);
        m_receiptNo->setText(next);
        m_sibReceiptNo->setText(next);
    } catch (const DbError&) {
    }
}

// ---- finding a pupil -----------------------------------------------------------------------------

void FeeAdjScreen::studentIdEntered()
{
    try {
        // Zero or several matches leave the screen as it is.
        const std::vector<qint64> ids = matchingPupils(*m_ctx.db, m_stid->text());
        if (ids.size() == 1)
            loadStudent(ids.front());
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    }
}

void FeeAdjScreen::previousStudent()
{
    stepStudent(false);
}

void FeeAdjScreen::nextStudent()
{
    stepStudent(true);
}

void FeeAdjScreen::stepStudent(bool forward)
{
    // Stepping needs a current pupil. When neighbourPupil finds no neighbour in that direction,
    // nothing changes.
    if (!m_account)
        return;
    try {
        if (const auto id = neighbourPupil(*m_ctx.db, m_account->pupil.stid, forward))
            loadStudent(*id);
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    }
}

void FeeAdjScreen::searchEntered()
{
    try {
        // The Father Name button switches the search to fathers' names. On error the popup keeps
        // its old rows and is not shown.
        const auto rows = searchActivePupils(*m_ctx.db, m_search->text(), m_byFather->isChecked());
        m_searchModel->setRows({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Father Name"),
                                QStringLiteral("Class"), QStringLiteral("Section")},
                               rows);
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
        return;
    }
    m_searchModel->setColumnWidthTwips(1, 700);
    m_searchModel->setColumnWidthTwips(2, 2200);
    m_searchModel->setColumnWidthTwips(3, 2200);
    m_searchModel->setColumnWidthTwips(4, 1200);
    m_searchModel->setColumnWidthTwips(5, 1000);
    applyGridWidths(m_searchGrid, *m_searchModel);
    // The popup opens just under the search box, shifted 200 pixels to the left but never past the
    // window's left edge, at a fixed 560 by 260.
    const QPoint at = m_search->mapTo(this, QPoint(0, m_search->height()));
    m_searchGrid->setGeometry(qMax(0, at.x() - 200), at.y(), 560, 260);
    m_searchGrid->show();
    m_searchGrid->raise();
    // The first row is selected and focused, so Enter picks it straight away through the event
    // filter.
    if (m_searchModel->rowCount() > 0) {
        m_searchGrid->selectRow(0);
        m_searchGrid->setFocus();
    }
}

void FeeAdjScreen::chooseSearchResult(int row)
{
    if (row < 0 || row >= m_searchModel->rowCount())
        return;
    // The pupil id is read from column 1 of the chosen row.
    const qint64 stid = Money::unitsOf(m_searchModel->value(row, 1));
    m_searchGrid->hide();
    loadStudent(stid);
}

bool FeeAdjScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Escape hides an open popup from either the search box or the grid. Enter chooses a pupil
        // only when the grid has focus.
        if (k->key() == Qt::Key_Escape && m_searchGrid->isVisible()) {
            m_searchGrid->hide();
            return true;
        }
        if (watched == m_searchGrid && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            chooseSearchResult(m_searchGrid->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- saving ------------------------------------------------------------------------------------------

void FeeAdjScreen::handleSms(const SmsOutcome& sms)
{
    // A problem text means the message was not sent. A pending reply reports later, and the
    // QPointer drops that report if the window has closed in the meantime.
    if (!sms.problem.isEmpty()) {
        ui::warn(this, QStringLiteral("SMS"), sms.problem);
        return;
    }
    if (sms.reply) {
        QPointer<FeeAdjScreen> self(this);
        connect(sms.reply.data(), &sms::SmsReply::finished, this, [self](const sms::SendResult& r) {
            if (self && r.shouldShow())
                ui::error(self, r.title, r.message);
        });
    }
}

void FeeAdjScreen::refuse(const Refusal& r)
{
    ui::warn(this, r.title(), r.message());
    // A refusal can name a widget by its object name. When such a widget exists, focus moves
    // there.
    if (!r.field().isEmpty())
        if (auto* w = findChild<QWidget*>(r.field()))
            w->setFocus();
}

// A refusal because another workstation changed the month: the screen loads the current figures.
bool FeeAdjScreen::reloadIfChangedElsewhere(const QString& refusalTitle)
{
    // Only the "month changed" refusal triggers a reload, and only when a pupil is loaded.
    if (refusalTitle != monthChangedTitle() || !m_account)
        return false;
    loadStudent(m_account->pupil.stid);
    return true;
}

void FeeAdjScreen::save()
{
    // The checks run before the question, and the fields below read m_account, so a refusal has to
    // stop here.
    if (const auto r = checkPaymentForm(m_ctx.rights, m_account, number(m_amount))) {
        refuse(*r);
        return;
    }
    if (!ui::ask(this, QStringLiteral("Receiving"), QStringLiteral("Do you want to save this record?")))
        return;
    PaymentInput in;
    in.stid = m_account->pupil.stid;
    in.mont = m_account->mont;
    in.amount = number(m_amount);
    in.receiptNo = number(m_receiptNo);
    in.date = m_date->date();
    in.misc = number(m_boxes[MonthBox::Misc]);
    in.stationery = number(m_boxes[MonthBox::Stationery]);
    in.lateFine = number(m_boxes[MonthBox::LateFine]);
    in.discount = number(m_boxes[MonthBox::Discount]);
    in.discountReason = m_remarks->text();
    in.asAdmissionFee = m_asAdmission->isEnabled() && m_asAdmission->isChecked();
    in.sms.send = m_sendSms->isChecked();
    in.sms.signature = m_ctx.smsSignature;
    in.shown = ShownMonth::of(*m_account);
    // Tells postPayment whether the number is still the one proposed by the screen or one the user
    // typed.
    in.receiptNoProposed = in.receiptNo == m_proposedReceiptNo;
    PaymentResult res;
    QString refusal;
    // The refusal title is recorded and the exception rethrown, so attempt still reports it and
    // returns false. A month changed elsewhere reloads the pupil. Any other failure re-proposes
    // the receipt number.
    if (!attempt([&] {
            try {
                res = postPayment(*m_ctx.db, m_ctx.rights, feeContext(), in);
            } catch (const Refusal& r) {
                refusal = r.title();
                throw;
            }
        })) {
        if (!reloadIfChangedElsewhere(refusal))
            proposeReceiptNumber(in.receiptNo);
        return;
    }
    // loadStudent resets the admission box and m_saved, so the admission flag is kept before the
    // reload and restored after it.
    const bool admission = in.asAdmissionFee;
    loadStudent(in.stid);
    if (admission) {
        m_asAdmission->setChecked(true);
        m_printouts[Printout::AdmissionReceipt]->setEnabled(true);
    }
    m_saved = true;
    applyRights();
    // The number the receipt was booked under (another may have been shown).
    m_receiptNo->setText(QString::number(res.receiptNo));
    handleSms(res.sms);
    ui::inform(this, QStringLiteral("Save"), paymentSavedMessage(res));
}

void FeeAdjScreen::updateMonth()
{
    // The charges are read once and used for both the check and the posted input.
    const MonthCharges charges = chargesFromBoxes();
    if (const auto r = checkAdjustmentForm(m_ctx.rights, m_account, charges[MonthBox::Discount], m_remarks->text())) {
        refuse(*r);
        return;
    }
    // adjustmentReason may rewrite the remarks before the question, so the user sees the reason
    // that will be saved.
    m_remarks->setText(adjustmentReason(charges[MonthBox::Discount], m_remarks->text()));
    if (!ui::ask(this, QStringLiteral("Editing"), QStringLiteral("Do you want to save this record?")))
        return;
    AdjustmentInput in;
    in.stid = m_account->pupil.stid;
    in.mont = m_account->mont;
    in.charges = charges;
    in.discountReason = m_remarks->text();
    if (!attempt([&] { adjustMonth(*m_ctx.db, m_ctx.rights, feeContext(), in); }))
        return;
    // An adjustment does not change whether a payment was saved, so m_saved survives the reload.
    const bool saved = m_saved;
    loadStudent(in.stid);
    m_saved = saved;
    applyRights();
    ui::inform(this, QStringLiteral("Update"), QStringLiteral("Record updated."));
}

void FeeAdjScreen::saveSiblings()
{
    if (!m_account)
        return;
    SiblingPaymentInput in;
    in.group = m_account->siblingGroup;
    in.mont = m_account->mont;
    in.amount = number(m_sibAmount);
    in.receiptNo = number(m_sibReceiptNo);
    // The same proposed number serves both tabs.
    in.receiptNoProposed = in.receiptNo == m_proposedReceiptNo;
    in.date = m_sibDate->date();
    in.sms.send = m_sendSms->isChecked();
    in.sms.signature = m_ctx.smsSignature;
    SiblingPaymentResult res;
    // A failed sibling post only re-proposes the number. Unlike save, it never reloads on a month
    // changed elsewhere.
    if (!attempt([&] { res = postSiblingPayment(*m_ctx.db, m_ctx.rights, feeContext(), in); })) {
        proposeReceiptNumber(in.receiptNo);
        return;
    }
    loadStudent(m_account->pupil.stid);
    m_saved = true;
    applyRights();
    // Each sibling payment may carry its own SMS outcome.
    for (const PaymentResult& p : res.payments)
        handleSms(p.sms);
    ui::inform(this, QStringLiteral("Save"), QStringLiteral("Records Saved."));
}

// ---- printing -----------------------------------------------------------------------------------------

bool FeeAdjScreen::canView()
{
    if (m_ctx.rights.can(Section::FeeCollection, Right::View))
        return true;
    ui::warn(this, rightsTitle(), rightsMessage(Right::View));
    return false;
}

void FeeAdjScreen::present(report::ReportDocument doc)
{
    // m_preview keeps the last preview window, or nullptr after direct printing.
    m_preview = printOrPreview(this, std::move(doc), m_printDirect->isChecked());
}

void FeeAdjScreen::print()
{
    if (!canView() || !m_account)
        return;
    Db& db = *m_ctx.db;
    const qint64 stid = m_account->pupil.stid;
    const QString& session = m_ctx.currentSession;
    try {
        // The settings are read once and serve every printout below.
        const ReceiptPrintSettings settings = ReceiptPrintSettings::read(db, session, m_dueDate);
        Printout chosen = Printout::FeeReceipt;
        // The radio buttons are exclusive, so at most one is checked. With none checked, Fee
        // Receipt is printed.
        for (const auto& [p, r] : m_printouts)
            if (r->isChecked())
                chosen = p;
        switch (chosen) {
        case Printout::FeeReceipt: present(runFeeReceipt(db, settings, m_account->mont, {stid})); break;
        case Printout::ShortReceipt: present(runShortReceipt(db, m_account->mont, stid)); break;
        case Printout::PreviousRecord: present(runMonthListReport(db, stid, session)); break;
        case Printout::FeeDetails: present(runReceiptListReport(db, stid, session)); break;
        case Printout::FeeRegister: present(runFeeRegisterReport(db, stid, session)); break;
        case Printout::SiblingReceipt: {
            // The loaded pupil comes first, then each other member of the group, with the loaded
            // pupil skipped if it appears again.
            std::vector<qint64> ids{stid};
            for (const SiblingMember& m : m_siblings)
                if (m.stid != stid)
                    ids.push_back(m.stid);
            present(runFeeReceipt(db, settings, m_account->mont, ids));
            break;
        }
        case Printout::AdmissionReceipt: present(runAdmissionReceipt(db, stid, session)); break;
        }
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    } catch (const report::ReportError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    } catch (const report::ReportCancelled&) {
    }
}

void FeeAdjScreen::printSiblings()
{
    if (!canView() || !m_account || m_account->siblingGroup == 0)
        return;
    try {
        present(runSiblingTotalReport(*m_ctx.db, m_account->siblingGroup, m_account->mont));
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    } catch (const report::ReportError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    }
}

void FeeAdjScreen::viewMonth(int row)
{
    if (!m_account || row < 0 || row >= m_monthModel->rowCount())
        return;
    if (!m_ctx.rights.can(Section::FeeCollection, Right::View)) {
        // Shows its own wording, where print uses canView's title and message.
        ui::warn(this, QStringLiteral("Rights?"), QStringLiteral("You do not have the permission to view this report."));
        return;
    }
    // The month name is read from column 3 of the chosen row.
    const QString mont = m_monthModel->value(row, 3).toString();
    try {
        present(runMonthDetailReport(*m_ctx.db, m_account->pupil.stid, mont));
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    } catch (const report::ReportError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    }
}

void FeeAdjScreen::reprintReceipt(int row)
{
    if (!m_account || row < 0 || row >= m_receiptModel->rowCount() || !canView())
        return;
    // The receipt's serial number is read from column 1 through Money::unitsOf.
    const qint64 sno = Money::unitsOf(m_receiptModel->value(row, 1));
    try {
        present(runReceiptCopy(*m_ctx.db, m_account->pupil.stid, sno));
    } catch (const DbError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    } catch (const report::ReportError& e) {
        ui::error(this, QStringLiteral("Error"), e.message());
    }
}

} // namespace school::fees
