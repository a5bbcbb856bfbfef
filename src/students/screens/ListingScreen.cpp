/*
 * Builds the four-tab "Report Section" listing screen for enrolled pupils, transport riders, all
 * pupils and admission-year lists. Each build function makes its tab's criteria widgets, where a
 * tick enables the control it governs, and wires buttons to the show and print methods. The filter
 * methods read those widgets into filter structs. show methods fill the tab's grid model through
 * fillGrid, set column widths, enable export and update the record count. print methods build a
 * ListingReport and hand its layout and query to report::ShowReport, and a double click on a pupil
 * grid opens a StudentScreen.
 */
#include "students/screens/ListingScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/Options.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"
#include "students/screens/StudentScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::students {

namespace {

// Every show and print method, and each enableFor call, checks the View right of this one section.
constexpr Section kListingSection = Section::AdmissionWithdrawal;

// The governed control starts disabled and then follows the tick's toggled signal, which matches
// the tick's unchecked start. Passing nullptr gives a plain yes/no tick with nothing to enable.
QCheckBox* listingTick(const char* name, const QString& caption, QWidget* controlled)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(QString::fromLatin1(name));
    if (controlled) {
        controlled->setEnabled(false);
        QObject::connect(c, &QCheckBox::toggled, controlled, &QWidget::setEnabled);
    }
    return c;
}

// The item order is significant: enrolledFilter maps SLC index 1 to Received and index 2 to Not
// Received.
QComboBox* listingFixedList(const char* name, const QStringList& items)
{
    QComboBox* b = ui::pickList(name);
    b->addItems(items);
    return b;
}

// Options placed in the same layout or group box are auto-exclusive, so each group passes true for
// only one of them.
QRadioButton* listingOption(const char* name, const QString& caption, bool checked = false)
{
    auto* o = new QRadioButton(caption);
    o->setObjectName(QString::fromLatin1(name));
    o->setChecked(checked);
    return o;
}

// Returns 0 when the tick is off or the list has no valid chosen id, and enrolledCriteria and
// printSpecial treat 0 as "no class".
qint64 listingChosenNumber(const QCheckBox* on, const QComboBox* list)
{
    if (!on->isChecked())
        return 0;
    const QVariant id = ui::chosenId(list);
    return id.isValid() ? id.toLongLong() : 0;
}

// An empty string means no gender filter; "Both" passes through as text when ticked.
QString listingChosenGender(const QCheckBox* on, const QComboBox* list)
{
    return on->isChecked() ? list->currentText() : QString();
}

// For a model with 12 rows the label reads "Records  : 12".
void listingSetCount(QLabel* label, const GridModel& model)
{
    label->setText(QStringLiteral("Records  : %1").arg(model.rowCount()));
}

} // namespace

// The four models are created before the build functions because those functions connect lambdas
// that use them, and buildTransport fills m_tModel at once.
ListingScreen::ListingScreen(school::ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Report Section"));
    m_eModel = new GridModel(this);
    m_tModel = new GridModel(this);
    m_aModel = new GridModel(this);
    m_sModel = new GridModel(this);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // The tab order here gives the indices that showTab expects: 0 enrolled, 1 transport, 2 all
    // students, 3 special.
    const char* titles[] = {"Enrolled Students", "Transport", "All Students", "Special Repots"};
    QWidget* pages[4];
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget;
        m_tabs->addTab(pages[i], QString::fromLatin1(titles[i]));
    }
    buildEnrolled(pages[0]);
    buildTransport(pages[1]);
    buildAll(pages[2]);
    buildSpecial(pages[3]);
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_tabs, 1);
    outer->addLayout(ui::buttonRow({close}));
    resize(1150, 700);
}

ListingScreen::~ListingScreen() = default;

// Selects a tab by the index order set in the constructor.
void ListingScreen::showTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

void ListingScreen::buildEnrolled(QWidget* page)
{
    // Each Enrolled tab control is created before its tick, because listingTick needs the control
    // to disable it and link it.
    m_eClass = ui::pickList("cboClass");
    m_eSection = ui::pickList("cboSection");
    m_eGender = listingFixedList("cboGender", {QStringLiteral("Both"), QStringLiteral("Male"), QStringLiteral("Female")});
    m_eSlc = listingFixedList("cboSLC", {QStringLiteral("All"), QStringLiteral("Received"), QStringLiteral("Not Received")});
    m_eClassOn = listingTick("chkClass", QStringLiteral("Class"), m_eClass);
    m_eSectionOn = listingTick("chkSection", QStringLiteral("Section"), m_eSection);
    // The section tick is usable only while Class is ticked. Unticking Class disables it without
    // clearing its check state.
    m_eSectionOn->setEnabled(false);
    connect(m_eClassOn, &QCheckBox::toggled, m_eSectionOn, &QWidget::setEnabled);
    m_eGenderOn = listingTick("chkGender", QStringLiteral("Gender"), m_eGender);
    m_eSlcOn = listingTick("chkSLC", QStringLiteral("SLC Status"), m_eSlc);
    m_eSchol = listingTick("chkSchol", QStringLiteral("Schorlarship Students"), nullptr);
    m_eOrphan = listingTick("chkOrphan", QStringLiteral("Orphans"), nullptr);
    m_eTeacher = listingTick("chkTSon", QStringLiteral("Teacher Sons"), nullptr);
    auto* all = listingOption("optAll", QStringLiteral("ALL"), true);
    m_eAdmitted = listingOption("optAdmitted", QStringLiteral("Admitted Only"));
    m_eNotAdmitted = listingOption("optNotAdmitted", QStringLiteral("Not Admitted"));
    m_topMargin = new QSpinBox;
    m_topMargin->setObjectName(QStringLiteral("txtTopMargin"));
    m_bottomMargin = new QSpinBox;
    m_bottomMargin->setObjectName(QStringLiteral("txtBottomMargin"));
    // Both margins are limited to 0 to 4000 and move in steps of 20.
    for (QSpinBox* s : {m_topMargin, m_bottomMargin}) {
        s->setRange(0, 4000);
        s->setSingleStep(20);
    }
    // Stored values load from Options rows 1 and 2 (column Valu2, default 600) before the
    // valueChanged connections exist, so loading writes nothing back.
    attempt([&] {
        m_topMargin->setValue(int(Options::number(db(), 1, Options::Column::Valu2, 600)));
        m_bottomMargin->setValue(int(Options::number(db(), 2, Options::Column::Valu2, 600)));
    });
    // Every change to a margin is written to Options at once. A failure is handled by attempt and
    // does not undo the spin box value.
    connect(m_topMargin, &QSpinBox::valueChanged, this,
            [this](int v) { attempt([&] { Options::write(db(), 1, Options::Column::Valu2, v); }); });
    connect(m_bottomMargin, &QSpinBox::valueChanged, this,
            [this](int v) { attempt([&] { Options::write(db(), 2, Options::Column::Valu2, v); }); });

    auto* criteria = new QGroupBox(QStringLiteral("Criteria"));
    auto* g = new QGridLayout(criteria);
    g->addWidget(m_eClassOn, 0, 0);
    g->addWidget(m_eClass, 0, 1);
    g->addWidget(m_eSectionOn, 0, 2);
    g->addWidget(m_eSection, 0, 3);
    g->addWidget(m_eGenderOn, 0, 4);
    g->addWidget(m_eGender, 0, 5);
    g->addWidget(m_eSlcOn, 0, 6);
    g->addWidget(m_eSlc, 0, 7);
    g->addWidget(m_eSchol, 1, 0, 1, 2);
    g->addWidget(m_eOrphan, 1, 2);
    g->addWidget(m_eTeacher, 1, 3);
    g->addWidget(all, 1, 4);
    g->addWidget(m_eAdmitted, 1, 5);
    g->addWidget(m_eNotAdmitted, 1, 6);
    auto* margins = new QHBoxLayout;
    margins->addWidget(new QLabel(QStringLiteral("Page Margins")));
    margins->addWidget(m_topMargin);
    margins->addWidget(m_bottomMargin);
    g->addLayout(margins, 2, 0, 1, 3);

    auto* report = ui::button("cmdReport", QStringLiteral("Report"));
    auto* show = ui::button("cmdShow", QStringLiteral("Show List"));
    m_eExport = ui::button("cmdExport", QStringLiteral("Export to Excel"));
    auto* bise = ui::button("cmdBISE", QStringLiteral("Report for BISE"));
    auto* general = ui::button("cmdGeneral", QStringLiteral("General Report"));
    auto* age = ui::button("cmdAge", QStringLiteral("Age Report"));
    // Export stays disabled until showEnrolled has filled the model it exports.
    m_eExport->setEnabled(false);
    m_eGrid = ui::gridView("grdEnrolled");
    m_eCount = new QLabel;
    m_eCount->setObjectName(QStringLiteral("lblRecords"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(criteria);
    v->addLayout(ui::buttonRow({report, show, m_eExport, bise, general, age}, true));
    v->addWidget(m_eGrid, 1);
    v->addWidget(m_eCount);

    attempt([&] { ui::fillPickList(m_eClass, academics::classItems(db())); });
    // The section list first follows the initially chosen class, then is refilled on every class
    // change.
    attempt([&] { ui::fillPickList(m_eSection, academics::sectionItems(db(), ui::chosenId(m_eClass))); });
    connect(m_eClass, &QComboBox::currentIndexChanged, this, [this] {
        attempt([&] { ui::fillPickList(m_eSection, academics::sectionItems(db(), ui::chosenId(m_eClass))); });
    });
    connect(show, &QPushButton::clicked, this, &ListingScreen::showEnrolled);
    // The four report buttons share printEnrolled and pass the EnrolledList value as an int, which
    // printEnrolled casts back.
    connect(report, &QPushButton::clicked, this, [this] { printEnrolled(int(EnrolledList::Report)); });
    connect(age, &QPushButton::clicked, this, [this] { printEnrolled(int(EnrolledList::Age)); });
    connect(bise, &QPushButton::clicked, this, [this] { printEnrolled(int(EnrolledList::Bise)); });
    connect(general, &QPushButton::clicked, this, [this] { printEnrolled(int(EnrolledList::General)); });
    connect(m_eExport, &QPushButton::clicked, this,
            [this] { exportGridWithMessages(this, *m_eModel, nullptr, QStringLiteral("Students")); });
    // Column 1 of the enrolled grid holds the pupil id. A blank or non-numeric cell gives 0, which
    // openPupil ignores.
    connect(m_eGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { openPupil(m_eModel->value(i.row(), 1).toLongLong()); });
    // Export is left out here because showEnrolled enables it.
    for (QPushButton* b : {report, show, bise, general, age})
        enableFor(b, kListingSection, Right::View);
}

void ListingScreen::buildTransport(QWidget* page)
{
    m_vehicle = ui::pickList("cboVehicle");
    m_tGrid = ui::gridView("grdTransport");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Vehicle:"), m_vehicle);
    auto* v = new QVBoxLayout(page);
    v->addLayout(form);
    v->addWidget(m_tGrid, 1);
    attempt([&] {
        ui::fillPickList(m_vehicle, FillListItems(db(), QStringLiteral("select VID, VRegNo from Transport order by VID"), {},
                                                  true, false));
    });
    // With no vehicle chosen, -1 is bound in place of an invalid variant. The refresh runs once
    // now and again on every vehicle change, with no rights check.
    const auto refresh = [this] {
        const QVariant vid = ui::chosenId(m_vehicle);
        fillGrid(this, db(),
                 {QStringLiteral("select StID, Name, FName, Classes, Sec, Address, RoutName from VehStudents where VID = ? "
                                 "order by Name, StID"),
                  {vid.isValid() ? vid : QVariant(qint64(-1))}},
                 *m_tModel, m_tGrid);
    };
    connect(m_vehicle, &QComboBox::currentIndexChanged, this, refresh);
    refresh();
}

void ListingScreen::buildAll(QWidget* page)
{
    m_aSession = ui::pickList("cboSession");
    m_aClass = ui::pickList("cboAClass");
    m_aSection = ui::pickList("cboASection");
    m_aGender = listingFixedList("cboAGender", {QStringLiteral("Both"), QStringLiteral("Male"), QStringLiteral("Female")});
    m_aAdmClass = ui::pickList("cboAdmClass");
    m_aYear = ui::pickList("cboAdmYear");
    m_aAddress = ui::lineEdit("txtAddress");
    m_aClassOn = listingTick("chkAClass", QStringLiteral("Class"), m_aClass);
    m_aSectionOn = listingTick("chkASection", QStringLiteral("Section"), m_aSection);
    m_aSectionOn->setEnabled(false);
    connect(m_aClassOn, &QCheckBox::toggled, m_aSectionOn, &QWidget::setEnabled);
    m_aGenderOn = listingTick("chkAGender", QStringLiteral("Gender"), m_aGender);
    m_aAdmClassOn = listingTick("chkAdmClass", QStringLiteral("Admitted to Class"), m_aAdmClass);
    m_aYearOn = listingTick("chkAdmYear", QStringLiteral("Admitted in Year"), m_aYear);
    m_aAddressOn = listingTick("chkAddress", QStringLiteral("Addrs Containing"), m_aAddress);
    m_aActive = listingOption("optActive", QStringLiteral("Active only"), true);
    m_aInactive = listingOption("optNonActive", QStringLiteral("Non Active"));
    auto* everyone = listingOption("optEveryone", QStringLiteral("All"));
    auto* general = listingOption("optGeneral", QStringLiteral("General Contact"), true);
    m_aSms = listingOption("optSMS", QStringLiteral("SMS Contact"));
    m_aGuardian = listingOption("optGuardian", QStringLiteral("Guardian Contact"));
    auto* activity = new QGroupBox;
    auto* ah = new QHBoxLayout(activity);
    for (QRadioButton* r : {m_aActive, m_aInactive, everyone})
        ah->addWidget(r);
    auto* contact = new QGroupBox(QStringLiteral("Contact Information"));
    auto* ch = new QHBoxLayout(contact);
    for (QRadioButton* r : {general, m_aSms, m_aGuardian})
        ch->addWidget(r);

    auto* criteria = new QGroupBox(QStringLiteral("Criteria"));
    auto* g = new QGridLayout(criteria);
    g->addWidget(new QLabel(QStringLiteral("Session:")), 0, 0);
    g->addWidget(m_aSession, 0, 1);
    g->addWidget(m_aClassOn, 0, 2);
    g->addWidget(m_aClass, 0, 3);
    g->addWidget(m_aSectionOn, 0, 4);
    g->addWidget(m_aSection, 0, 5);
    g->addWidget(m_aGenderOn, 0, 6);
    g->addWidget(m_aGender, 0, 7);
    g->addWidget(m_aAdmClassOn, 1, 0);
    g->addWidget(m_aAdmClass, 1, 1);
    g->addWidget(m_aYearOn, 1, 2);
    g->addWidget(m_aYear, 1, 3);
    g->addWidget(m_aAddressOn, 1, 4);
    g->addWidget(m_aAddress, 1, 5, 1, 3);
    g->addWidget(activity, 2, 0, 1, 4);
    g->addWidget(contact, 2, 4, 1, 4);

    auto* show = ui::button("cmdAShow", QStringLiteral("Show List"));
    auto* report = ui::button("cmdAReport", QStringLiteral("Report"));
    m_aExport = ui::button("cmdAExport", QStringLiteral("Export to Excel"));
    m_aExport->setEnabled(false);
    m_aGrid = ui::gridView("grdAll");
    m_aCount = new QLabel;
    m_aCount->setObjectName(QStringLiteral("lblARecords"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(criteria);
    v->addLayout(ui::buttonRow({show, report, m_aExport}, true));
    v->addWidget(m_aGrid, 1);
    v->addWidget(m_aCount);

    attempt([&] {
        // A blank first entry with invalid data lets allFilter leave the session empty when
        // nothing is chosen.
        std::vector<ListItem> sessions{ListItem{QStringLiteral(" "), QVariant()}};
        for (const QString& s : academics::sessionTexts(db(), false))
            sessions.push_back({s, s});
        ui::fillPickList(m_aSession, sessions);
        ui::fillPickList(m_aClass, academics::classItems(db()));
        ui::fillPickList(m_aSection, academics::sectionItems(db(), ui::chosenId(m_aClass)));
        // Admission classes store the class name as both text and data, because allFilter filters
        // on currentText, not an id.
        for (const QVariant& name : db().column(QStringLiteral("select Name from Classes order by ClassID")))
            m_aAdmClass->addItem(name.toString(), name);
        // Years are listed in the reverse of admissionYears' order here, while the Special tab
        // keeps that order.
        QList<int> years = admissionYears(db());
        std::reverse(years.begin(), years.end());
        for (int y : years)
            m_aYear->addItem(QString::number(y), y);
    });
    connect(m_aClass, &QComboBox::currentIndexChanged, this, [this] {
        attempt([&] { ui::fillPickList(m_aSection, academics::sectionItems(db(), ui::chosenId(m_aClass))); });
    });
    connect(show, &QPushButton::clicked, this, &ListingScreen::showAll);
    connect(report, &QPushButton::clicked, this, &ListingScreen::printAll);
    connect(m_aExport, &QPushButton::clicked, this,
            [this] { exportGridWithMessages(this, *m_aModel, nullptr, QStringLiteral("AllStudents")); });
    // In the all-students grid the pupil id is in column 2, not column 1 as on the Enrolled tab.
    connect(m_aGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { openPupil(m_aModel->value(i.row(), 2).toLongLong()); });
    enableFor(show, kListingSection, Right::View);
    enableFor(report, kListingSection, Right::View);
}

void ListingScreen::buildSpecial(QWidget* page)
{
    // Unlike the other criteria, the admission year has no tick, so specialFilter always reads it.
    m_sYear = ui::pickList("cboYear");
    m_sClass = ui::pickList("cboSClass");
    m_sSection = ui::pickList("cboSSection");
    m_sGender = listingFixedList("cboSGender", {QStringLiteral("Both"), QStringLiteral("Male"), QStringLiteral("Female")});
    m_sClassOn = listingTick("chkSClass", QStringLiteral("Class"), m_sClass);
    m_sSectionOn = listingTick("chkSSection", QStringLiteral("Section"), m_sSection);
    m_sSectionOn->setEnabled(false);
    connect(m_sClassOn, &QCheckBox::toggled, m_sSectionOn, &QWidget::setEnabled);
    m_sGenderOn = listingTick("chkSGender", QStringLiteral("Gender"), m_sGender);
    m_sActive = listingOption("optSActive", QStringLiteral("Active only"), true);
    m_sInactive = listingOption("optSNonActive", QStringLiteral("Non Active"));
    // The All option is local because specialFilter infers it when neither Active nor Non Active
    // is checked.
    auto* everyone = listingOption("optSAll", QStringLiteral("All"));
    auto* criteria = new QGroupBox(QStringLiteral("Criteria"));
    auto* g = new QGridLayout(criteria);
    g->addWidget(new QLabel(QStringLiteral("Year of Admission:")), 0, 0);
    g->addWidget(m_sYear, 0, 1);
    g->addWidget(m_sClassOn, 0, 2);
    g->addWidget(m_sClass, 0, 3);
    g->addWidget(m_sSectionOn, 0, 4);
    g->addWidget(m_sSection, 0, 5);
    g->addWidget(m_sGenderOn, 0, 6);
    g->addWidget(m_sGender, 0, 7);
    auto* activity = new QHBoxLayout;
    for (QRadioButton* r : {m_sActive, m_sInactive, everyone})
        activity->addWidget(r);
    auto* activityBox = new QGroupBox;
    activityBox->setLayout(activity);
    g->addWidget(activityBox, 1, 0, 1, 4);

    auto* show = ui::button("cmdSShow", QStringLiteral("Show List"));
    auto* report = ui::button("cmdSReport", QStringLiteral("Report"));
    m_sExport = ui::button("cmdSExport", QStringLiteral("Export to Excel"));
    m_sExport->setEnabled(false);
    m_sGrid = ui::gridView("grdSpecial");
    m_sCount = new QLabel;
    m_sCount->setObjectName(QStringLiteral("lblSRecords"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(criteria);
    v->addLayout(ui::buttonRow({show, report, m_sExport}, true));
    v->addWidget(m_sGrid, 1);
    v->addWidget(m_sCount);
    attempt([&] {
        for (int y : admissionYears(db()))
            m_sYear->addItem(QString::number(y), y);
        ui::fillPickList(m_sClass, academics::classItems(db()));
        ui::fillPickList(m_sSection, academics::sectionItems(db(), ui::chosenId(m_sClass)));
    });
    connect(m_sClass, &QComboBox::currentIndexChanged, this, [this] {
        attempt([&] { ui::fillPickList(m_sSection, academics::sectionItems(db(), ui::chosenId(m_sClass))); });
    });
    connect(show, &QPushButton::clicked, this, &ListingScreen::showSpecial);
    connect(report, &QPushButton::clicked, this, &ListingScreen::printSpecial);
    connect(m_sExport, &QPushButton::clicked, this,
            [this] { exportGridWithMessages(this, *m_sModel, nullptr, QStringLiteral("AdmissionYear")); });
    enableFor(show, kListingSection, Right::View);
    enableFor(report, kListingSection, Right::View);
}

// Builds the Enrolled filter from the tab's widgets. Fields of unticked criteria keep
// EnrolledFilter's defaults.
EnrolledFilter ListingScreen::enrolledFilter() const
{
    EnrolledFilter f;
    f.classId = listingChosenNumber(m_eClassOn, m_eClass);
    // A section stays ticked (and filters) when its class was cleared.
    if (m_eSectionOn->isChecked()) {
        const QVariant sec = ui::chosenId(m_eSection);
        f.sectionId = sec.isValid() ? sec.toLongLong() : 0;
    }
    f.gender = listingChosenGender(m_eGenderOn, m_eGender);
    // SLC index 0 ("All") leaves f.slc at its default. Index 1 gives 1 and index 2 ("Not
    // Received") gives 0.
    if (m_eSlcOn->isChecked() && m_eSlc->currentIndex() > 0)
        f.slc = m_eSlc->currentIndex() == 1 ? 1 : 0;
    f.scholarship = m_eSchol->isChecked();
    f.orphan = m_eOrphan->isChecked();
    f.teacherSon = m_eTeacher->isChecked();
    f.admitted = m_eAdmitted->isChecked() ? Admitted::AdmittedOnly
                 : m_eNotAdmitted->isChecked() ? Admitted::NotAdmitted
                                               : Admitted::All;
    return f;
}

// Turns the current filter into a caption line, looking up class and section names only for
// non-zero ids. The SLC text is included only when withSlc is set and its tick is on.
QString ListingScreen::enrolledCriteria(bool withSlc) const
{
    const EnrolledFilter f = enrolledFilter();
    return enrolledCriteriaLine(f.classId ? academics::className(db(), f.classId) : QString(),
                                f.sectionId ? academics::sectionName(db(), f.sectionId) : QString(),
                                m_eGenderOn->isChecked() ? m_eGender->currentText() : QString(),
                                withSlc && m_eSlcOn->isChecked() ? m_eSlc->currentText() : QString());
}

// Checks the right again, since showEnrolled is a slot that can run without the button. The grid
// model is replaced by the query result before export is enabled.
void ListingScreen::showEnrolled()
{
    if (!allowed(kListingSection, Right::View))
        return;
    fillGrid(this, db(), enrolledQuery(enrolledFilter(), EnrolledList::Grid), *m_eModel, m_eGrid);
    applyGridModel(m_eGrid, m_eModel, {1000, 2800, 2500, 1100, 1300, 1500});
    m_eExport->setEnabled(true);
    listingSetCount(m_eCount, *m_eModel);
}

// Age lists first refresh stored ages for the filtered pupils. That refresh and the report build
// share one attempt, so any failure returns without showing a report.
void ListingScreen::printEnrolled(int list)
{
    if (!allowed(kListingSection, Right::View))
        return;
    const auto which = EnrolledList(list);
    const EnrolledFilter f = enrolledFilter();
    ListingReport r;
    if (!attempt([&] {
            if (which == EnrolledList::Age)
                refreshAges(db(), enrolledIds(f));
            // Report and Age lists get the SLC criterion and the extra flags line, while BISE and
            // General get neither.
            const bool withFlags = which == EnrolledList::Report || which == EnrolledList::Age;
            r = enrolledReport(f, which, enrolledCriteria(withFlags), withFlags ? enrolledFlagsLine(f) : QString());
        }))
        return;
    report::ShowReport(this, db(), r.layout, r.query.sql, r.query.binds, {.landscape = r.landscape});
}

// Builds the All Students filter. An empty year list makes currentData invalid, so admittedYear
// becomes 0.
AllStudentsFilter ListingScreen::allFilter() const
{
    AllStudentsFilter f;
    const QVariant session = ui::chosenId(m_aSession);
    f.session = session.isValid() ? session.toString() : QString();
    f.classId = listingChosenNumber(m_aClassOn, m_aClass);
    if (m_aSectionOn->isChecked()) {
        const QVariant sec = ui::chosenId(m_aSection);
        f.sectionId = sec.isValid() ? sec.toLongLong() : 0;
    }
    f.gender = listingChosenGender(m_aGenderOn, m_aGender);
    if (m_aAdmClassOn->isChecked())
        f.admittedToClass = m_aAdmClass->currentText();
    if (m_aYearOn->isChecked())
        f.admittedYear = m_aYear->currentData().toInt();
    if (m_aAddressOn->isChecked())
        f.address = m_aAddress->text();
    // Activity falls back to All, and contact falls back to General, when neither of the other two
    // options is checked.
    f.activity = m_aActive->isChecked() ? Activity::ActiveOnly : m_aInactive->isChecked() ? Activity::NonActive : Activity::All;
    f.contact = m_aSms->isChecked() ? ContactKind::Sms : m_aGuardian->isChecked() ? ContactKind::Guardian : ContactKind::General;
    return f;
}

void ListingScreen::showAll()
{
    if (!allowed(kListingSection, Right::View))
        return;
    // The false argument is passed to allStudentsQuery for the on-screen grid, while printAll
    // builds its query through allStudentsReport.
    fillGrid(this, db(), allStudentsQuery(allFilter(), false), *m_aModel, m_aGrid);
    applyGridModel(m_aGrid, m_aModel, {1100, 600, 1400, 1500, 700, 1000, 700, 700, 1500, 3000});
    m_aExport->setEnabled(true);
    listingSetCount(m_aCount, *m_aModel);
}

void ListingScreen::printAll()
{
    if (!allowed(kListingSection, Right::View))
        return;
    // Unlike printEnrolled, the report is built outside attempt.
    const ListingReport r = allStudentsReport(allFilter());
    report::ShowReport(this, db(), r.layout, r.query.sql, r.query.binds, {.landscape = r.landscape});
}

// The year is read without a tick. An empty year list gives f.year 0.
SpecialFilter ListingScreen::specialFilter() const
{
    SpecialFilter f;
    f.year = m_sYear->currentData().toInt();
    f.classId = listingChosenNumber(m_sClassOn, m_sClass);
    if (m_sSectionOn->isChecked()) {
        const QVariant sec = ui::chosenId(m_sSection);
        f.sectionId = sec.isValid() ? sec.toLongLong() : 0;
    }
    f.gender = listingChosenGender(m_sGenderOn, m_sGender);
    f.activity = m_sActive->isChecked() ? Activity::ActiveOnly : m_sInactive->isChecked() ? Activity::NonActive : Activity::All;
    return f;
}

// Ages are refreshed before the grid is filled. A failed refresh is not checked, so the grid still
// loads.
void ListingScreen::showSpecial()
{
    if (!allowed(kListingSection, Right::View))
        return;
    const SpecialFilter f = specialFilter();
    attempt([&] { refreshAges(db(), specialIds(f)); });
    fillGrid(this, db(), specialQuery(f), *m_sModel, m_sGrid);
    // The ten widths follow the special query's column order, and changing its columns means
    // changing this list.
    applyGridModel(m_sGrid, m_sModel, {700, 2052, 1400, 1110, 705, 1000, 1335, 1155, 1500, 1500});
    m_sExport->setEnabled(true);
    listingSetCount(m_sCount, *m_sModel);
}

// Both the age refresh and the caption lookups run inside attempt, so a database failure stops
// before any report opens.
void ListingScreen::printSpecial()
{
    if (!allowed(kListingSection, Right::View))
        return;
    const SpecialFilter f = specialFilter();
    ListingReport r;
    if (!attempt([&] {
            refreshAges(db(), specialIds(f));
            r = specialReport(f, specialCaption(f.year, f.classId ? academics::className(db(), f.classId) : QString(),
                                                f.sectionId ? academics::sectionName(db(), f.sectionId) : QString(),
                                                m_sGenderOn->isChecked() ? m_sGender->currentText() : QString()));
        }))
        return;
    report::ShowReport(this, db(), r.layout, r.query.sql, r.query.binds, {.landscape = r.landscape});
}

// Ids of 0 or less, such as those from blank cells, open nothing. With a host the pupil screen
// becomes its child. Otherwise it opens as a free window that deletes itself when closed.
void ListingScreen::openPupil(qint64 stid)
{
    if (stid <= 0)
        return;
    auto* s = new StudentScreen(m_ctx);
    s->loadStudent(stid);
    if (host()) {
        host()->showChild(s);
    } else {
        s->setAttribute(Qt::WA_DeleteOnClose);
        s->show();
    }
}

} // namespace school::students
