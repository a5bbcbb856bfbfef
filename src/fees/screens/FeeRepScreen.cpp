/*
 * Builds the fee report window: four tabs of filter boxes above one shared grid, a record count
 * label and Print, Export and Close buttons. Each tab's Show button turns its boxes into a
 * FeeReportJob through the matching job method and hands it to show, which fills the grid through
 * fillReportGrid and keeps the job in m_last. Print previews that kept job, or, before any Show,
 * builds the job of the current tab on the spot. The pick lists are filled once at construction
 * when a database is open. After that, each class box refills its own tab's section box and the
 * tuition month box refills the fee group box.
 */
#include "fees/screens/FeeRepScreen.h"

#include "fees/screens/FeeReportGrid.h"
#include "core/screens/DateBox.h"
#include "core/screens/RowsTableModel.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "reports/screens/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::fees {

namespace {

// Captions of the Fee Received report picker. receivedJob chooses the report by the index in this
// list, so the order must match its switch: index 0 is the due fees report and index 5 is the
// collection detail.
const char* const kReceivedKinds[] = {"Due Fees", "Received Fee", "Fee Totals", "Fee Not Received ", "All",
                                      "Fee Collection Detail"};

// Makes an empty page with the given object name and returns its form layout through the
// reference, so each tab builder can add rows to it before returning the page.
QWidget* formWidget(QFormLayout*& form, const char* name)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    form = new QFormLayout(w);
    return w;
}

} // namespace

// The tabs are added in the order of the Tab enum, and printCurrent maps the current index onto
// that enum, so reordering the addTab calls changes what Print builds. For the tab clamp below, a
// request for tab 3 opens index 2 (Concession), a request for tab 9 is clamped to index 3, the
// last tab, and a request for tab 0 or less opens index 0.
FeeRepScreen::FeeRepScreen(AppContext& ctx, int tab, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmFeeRep"));
    setWindowTitle(QStringLiteral("Fee Report"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabFeeRep"));
    m_tabs->addTab(receivedTab(), QStringLiteral("Fee Received"));
    m_tabs->addTab(arrearsTab(), QStringLiteral("Arrears"));
    m_tabs->addTab(concessionTab(), QStringLiteral("Concession"));
    m_tabs->addTab(tuitionTab(), QStringLiteral("Tuition Fee and Discounts"));
    m_grid = ui::gridView("grdReport");
    m_model = new ui::RowsTableModel(this);
    m_grid->setModel(m_model);
    m_records = new QLabel;
    m_records->setObjectName(QStringLiteral("lblRecords"));
    QPushButton* print = ui::button("cmdPrint", QStringLiteral("Print"));
    QPushButton* exportButton = ui::button("cmdExport", QStringLiteral("Export to Excel"));
    QPushButton* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_tabs);
    main->addWidget(m_grid, 1);
    main->addWidget(m_records);
    main->addLayout(ui::buttonRow({print, exportButton, close}));
    connect(print, &QPushButton::clicked, this, &FeeRepScreen::printCurrent);
    connect(exportButton, &QPushButton::clicked, this, &FeeRepScreen::exportCurrent);
    connect(close, &QPushButton::clicked, this, &FeeRepScreen::closeScreen);
    // Only Print and Export are tied to the fee collection view right; Close is left as it is.
    for (QPushButton* b : {print, exportButton})
        enableFor(b, Section::FeeCollection, Right::View);
    // Without an open database every pick list stays empty.
    if (hasDb())
        loadLists();
    // The command table numbers the tabs from 1; 0 opens the first.
    m_tabs->setCurrentIndex(std::clamp(tab > 0 ? tab - 1 : 0, 0, m_tabs->count() - 1));
    resize(1000, 640);
}

QWidget* FeeRepScreen::receivedTab()
{
    QFormLayout* f = nullptr;
    QWidget* w = formWidget(f, "pgReceived");
    m_kind = ui::pickList("cmbKind");
    for (const char* k : kReceivedKinds)
        m_kind->addItem(QString::fromLatin1(k));
    QPushButton* showKind = ui::button("cmdShow", QStringLiteral("Show"));
    QPushButton* showDates = ui::button("cmdShowDates", QStringLiteral("Show Receipts"));
    // formRow adds a labelled row and returns the widget it placed, so each field goes straight
    // into its member.
    m_month = ui::formRow(f, QStringLiteral("Month:"), ui::pickList("cmbMonth"));
    m_class = ui::formRow(f, QStringLiteral("Class:"), ui::pickList("cmbClass"));
    m_section = ui::formRow(f, QStringLiteral("Section:"), ui::pickList("cmbSection"));
    m_gender = ui::formRow(f, QStringLiteral("Sec.Gender"), ui::pickList("cmbGender"));
    f->addRow(QStringLiteral("Report:"), m_kind);
    f->addRow(QString(), showKind);
    m_from = ui::formRow(f, QStringLiteral("From Date:"), ui::dateBox("dtFrom"));
    m_to = ui::formRow(f, QStringLiteral("To Date:"), ui::dateBox("dtTo"));
    f->addRow(QString(), showDates);
    connect(showKind, &QPushButton::clicked, this, &FeeRepScreen::showReceived);
    connect(showDates, &QPushButton::clicked, this, &FeeRepScreen::showCollection);
    // Changing the class refills only this tab's section box, because each tab has its own class
    // and section pair.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] { fillSections(m_class, m_section); });
    return w;
}

QWidget* FeeRepScreen::arrearsTab()
{
    QFormLayout* f = nullptr;
    QWidget* w = formWidget(f, "pgArrears");
    m_arUseBalance = new QCheckBox(QStringLiteral("Balance"));
    m_arUseBalance->setObjectName(QStringLiteral("chkBalance"));
    m_arComparison = ui::pickList("cmbComparison");
    // Each comparison keeps its enum value as item data, and arrearsJob casts currentData back to
    // the enum, so the captions may change but the data must stay the enum value.
    for (auto c : {BalanceComparison::AtLeast, BalanceComparison::AtMost, BalanceComparison::Equal, BalanceComparison::NotEqual})
        m_arComparison->addItem(balanceComparisonCaption(c), int(c));
    m_arAmount = ui::digitsEdit("txtAmount");
    QPushButton* show = ui::button("cmdShowArrears", QStringLiteral("Show"));
    m_arClass = ui::formRow(f, QStringLiteral("Class"), ui::pickList("cmbArClass"));
    m_arSection = ui::formRow(f, QStringLiteral("Section"), ui::pickList("cmbArSection"));
    m_arGender = ui::formRow(f, QStringLiteral("Sec. Gndr:"), ui::pickList("cmbArGender"));
    auto* balance = new QHBoxLayout;
    balance->addWidget(m_arUseBalance);
    balance->addWidget(m_arComparison);
    balance->addWidget(m_arAmount);
    // The balance check, the comparison and the amount share one unlabelled row.
    f->addRow(balance);
    f->addRow(QString(), show);
    connect(show, &QPushButton::clicked, this, &FeeRepScreen::showArrears);
    connect(m_arClass, &QComboBox::currentIndexChanged, this, [this] { fillSections(m_arClass, m_arSection); });
    return w;
}

QWidget* FeeRepScreen::concessionTab()
{
    QFormLayout* f = nullptr;
    QWidget* w = formWidget(f, "pgConcession");
    m_concKind = ui::pickList("cmbConcKind");
    for (const char* k : {"Concessioned Students", "Monthly Fee Concession Amount", "Tution Fee Full Concessioned",
                          "Group Concession"})
        m_concKind->addItem(QString::fromLatin1(k));
    QPushButton* show = ui::button("cmdShowConc", QStringLiteral("Show"));
    f->addRow(QStringLiteral("Report:"), m_concKind);
    m_concMonth = ui::formRow(f, QStringLiteral("Month:"), ui::pickList("cmbConcMonth"));
    m_group = ui::formRow(f, QStringLiteral("Group:"), ui::pickList("cmbGroup"));
    f->addRow(QString(), show);
    connect(show, &QPushButton::clicked, this, &FeeRepScreen::showConcession);
    return w;
}

QWidget* FeeRepScreen::tuitionTab()
{
    QFormLayout* f = nullptr;
    QWidget* w = formWidget(f, "pgTuition");
    m_tuActive = new QCheckBox(QStringLiteral("Active students only"));
    m_tuActive->setObjectName(QStringLiteral("chkActive"));
    m_tuActive->setChecked(true);
    QPushButton* showTuition = ui::button("cmdShowTuition", QStringLiteral("Show"));
    QPushButton* showDisc = ui::button("cmdShowDisc", QStringLiteral("Show Discounts"));
    m_tuMonth = ui::formRow(f, QStringLiteral("Month:"), ui::pickList("cmbTuMonth"));
    m_tuClass = ui::formRow(f, QStringLiteral("Class:"), ui::pickList("cmbTuClass"));
    m_tuSection = ui::formRow(f, QStringLiteral("Section:"), ui::pickList("cmbTuSection"));
    m_tuGroup = ui::formRow(f, QStringLiteral("T. Fee Group:"), ui::pickList("cmbTuGroup"));
    f->addRow(QString(), m_tuActive);
    f->addRow(QString(), showTuition);
    m_discFrom = ui::formRow(f, QStringLiteral("From Date:"), ui::dateBox("dtDiscFrom"));
    m_discTo = ui::formRow(f, QStringLiteral("To Date:"), ui::dateBox("dtDiscTo"));
    f->addRow(QString(), showDisc);
    connect(showTuition, &QPushButton::clicked, this, &FeeRepScreen::showTuition);
    connect(showDisc, &QPushButton::clicked, this, &FeeRepScreen::showDiscounts);
    connect(m_tuClass, &QComboBox::currentIndexChanged, this, [this] { fillSections(m_tuClass, m_tuSection); });
    // Fee groups depend on the month. Each month change clears the group box and reloads it,
    // keeping each raw amount as item data that tuitionJob passes on, with the Money text as the
    // caption. Errors are reported through attempt.
    connect(m_tuMonth, &QComboBox::currentIndexChanged, this, [this] {
        ui::attempt(this, [&] {
            m_tuGroup->clear();
            for (qint64 amount : tuitionGroups(db(), m_tuMonth->currentText()))
                m_tuGroup->addItem(Money::units(amount).text(), amount);
        });
    });
    return w;
}

// Months come newest first. The received and concession month boxes start with a blank entry and
// the tuition box does not. So tuition always has a month, and its first added item becomes
// current, which fires the month handler connected in tuitionTab and loads the fee groups at once.
void FeeRepScreen::loadLists()
{
    ui::attempt(this, [&] {
        const QVariantList months = db().column(QStringLiteral("select Mont from FeeMonthCrt order by SNO desc"));
        for (QComboBox* box : {m_month, m_concMonth, m_tuMonth}) {
            if (box != m_tuMonth)
                box->addItem(QString());
            for (const QVariant& m : months)
                box->addItem(m.toString());
        }
        // The blank first class carries an invalid id, so fillSections offers only the blank
        // section for it.
        std::vector<ListItem> classes{{QString(), QVariant()}};
        const auto rows = FillListItems(db(), QStringLiteral("select ClassID, Name from Classes order by ClassID"), {}, true, false);
        classes.insert(classes.end(), rows.begin(), rows.end());
        for (QComboBox* box : {m_class, m_arClass, m_tuClass})
            ui::fillPickList(box, classes);
        // Gender boxes start with "All", followed by each distinct non-null section gender. The
        // jobs receive the caption text itself, so "All" is passed on as text.
        for (QComboBox* box : {m_gender, m_arGender}) {
            box->addItem(QStringLiteral("All"));
            for (const QVariant& g : db().column(QStringLiteral("select distinct SecGender from Sect where SecGender is not null "
                                                                "order by SecGender")))
                box->addItem(g.toString());
        }
        ui::fillPickList(m_group, FillListItems(db(), QStringLiteral("select GID, GroupName from STGroup order by GID"), {}, true, false));
    });
}

// Rebuilds one section box for the class chosen in its paired class box. The blank first item is
// always there, and the class's sections are added only when the chosen id is valid.
void FeeRepScreen::fillSections(QComboBox* classes, QComboBox* sections)
{
    ui::attempt(this, [&] {
        std::vector<ListItem> items{{QString(), QVariant()}};
        const QVariant classId = ui::chosenId(classes);
        if (classId.isValid()) {
            const auto rows = FillListItems(db(), QStringLiteral("select SecID, NAME from Sect where ClassID = ? order by SecID"),
                                            {classId}, true, false);
            items.insert(items.end(), rows.begin(), rows.end());
        }
        ui::fillPickList(sections, items);
    });
}

// The report index picks the builder. Index 0, and any index not listed (such as -1 when the box
// is empty), gives the due fees report.
FeeReportJob FeeRepScreen::receivedJob() const
{
    FeeReportFilter f;
    f.mont = m_month->currentText();
    f.classId = ui::chosenId(m_class).toLongLong();
    f.secId = ui::chosenId(m_section).toLongLong();
    f.secGender = m_gender->currentText();
    switch (m_kind->currentIndex()) {
    case 1: return receivedFeeReport(db(), f, ReceivedKind::Received);
    case 2: return receivedFeeReport(db(), f, ReceivedKind::Totals);
    case 3: return receivedFeeReport(db(), f, ReceivedKind::NotReceived);
    case 4: return feeSummaryReport(db(), f);
    case 5: return dateFeeReport(db(), f);
    default: return dueFeesReport(db(), f);
    }
}

// The date-range collection report reuses the class, section and gender boxes of the received tab,
// but not its month or report kind.
FeeReportJob FeeRepScreen::collectionJob() const
{
    FeeReportFilter f;
    f.classId = ui::chosenId(m_class).toLongLong();
    f.secId = ui::chosenId(m_section).toLongLong();
    f.secGender = m_gender->currentText();
    return dailyCollectionReport(db(), m_from->date(), m_to->date(), f);
}

FeeReportJob FeeRepScreen::arrearsJob() const
{
    ArrearsFilter f;
    f.classId = ui::chosenId(m_arClass).toLongLong();
    f.secId = ui::chosenId(m_arSection).toLongLong();
    f.secGender = m_arGender->currentText();
    f.useBalance = m_arUseBalance->isChecked();
    f.comparison = BalanceComparison(m_arComparison->currentData().toInt());
    // A blank or non-numeric amount becomes 0 because toLongLong returns 0 when it fails; for
    // example, " 500 " trims to "500" and gives 500.
    f.amount = m_arAmount->text().trimmed().toLongLong();
    return arrearsReport(db(), f);
}

// Only the group report uses the database and the chosen group. The total concession report takes
// the month, and the other two take no filter from here. Index 0, or any index not listed, gives
// the concessioned students list.
FeeReportJob FeeRepScreen::concessionJob() const
{
    switch (m_concKind->currentIndex()) {
    case 1: return totalConcessionReport(m_concMonth->currentText());
    case 2: return fullTuitionConcessionReport();
    case 3: return groupFeeReport(db(), ui::chosenId(m_group).toLongLong(), m_concMonth->currentText());
    default: return concessionedReport();
    }
}

// The group argument is the raw amount stored as item data by the month handler, and 0 when the
// box has no current item.
FeeReportJob FeeRepScreen::tuitionJob() const
{
    return tuitionFeeReport(m_tuMonth->currentText(), ui::chosenId(m_tuClass).toLongLong(),
                            ui::chosenId(m_tuSection).toLongLong(), m_tuGroup->currentData().toLongLong(),
                            m_tuActive->isChecked());
}

// Discounts share the tuition tab's class and section boxes, but filter by the discount date range
// instead of the month and group.
FeeReportJob FeeRepScreen::discountJob() const
{
    return discountReasonReport(m_discFrom->date(), m_discTo->date(), ui::chosenId(m_tuClass).toLongLong(),
                                ui::chosenId(m_tuSection).toLongLong());
}

int FeeRepScreen::rowsShown() const
{
    return m_model->rowCount();
}

// The grid, m_last and the label change only if fillReportGrid returns. A rights or query error
// therefore leaves the previous grid, count and kept job in place. For example, 0 rows show "No
// record found" and 12 rows show "Records: 12".
void FeeRepScreen::show(const FeeReportJob& job)
{
    attempt([&] {
        const int n = fillReportGrid(db(), rights(), job, *m_model);
        m_last = job;
        m_records->setText(n == 0 ? QStringLiteral("No record found") : QStringLiteral("Records: %1").arg(n));
    });
}

// Each Show slot builds its job inside attempt, so an error raised while building the job is
// reported the same way as one raised in show.
void FeeRepScreen::showReceived() { attempt([&] { show(receivedJob()); }); }
void FeeRepScreen::showCollection() { attempt([&] { show(collectionJob()); }); }
void FeeRepScreen::showArrears() { attempt([&] { show(arrearsJob()); }); }
void FeeRepScreen::showConcession() { attempt([&] { show(concessionJob()); }); }
void FeeRepScreen::showTuition() { attempt([&] { show(tuitionJob()); }); }
void FeeRepScreen::showDiscounts() { attempt([&] { show(discountJob()); }); }

// Once any report has been shown, Print previews that report, even after switching tabs. Before
// that, the Arrears, Concession and Tuition tabs build their job now, and the Fee Received tab, or
// any other index, uses receivedJob.
void FeeRepScreen::printCurrent()
{
    attempt([&] {
        FeeReportJob job = m_last ? *m_last : receivedJob();
        if (!m_last) {
            switch (m_tabs->currentIndex()) {
            case Arrears: job = arrearsJob(); break;
            case Concession: job = concessionJob(); break;
            case Tuition: job = tuitionJob(); break;
            default: break;
            }
        }
        previewFeeReport(this, db(), rights(), job);
    });
}

// Export takes the model as it stands: the rows of the last successful Show, or an empty grid
// before any Show.
void FeeRepScreen::exportCurrent()
{
    exportGridWithMessages(this, *m_model, nullptr, QStringLiteral("FeeReport"));
}

} // namespace school::fees
