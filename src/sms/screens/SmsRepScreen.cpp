/*
 * Builds the SMS report window: a pupil search box with a pop-up match grid, then date, class,
 * section, pupil and report-type criteria, and buttons that fill the grid or open a printed
 * report. filter() gathers the criteria as they stand. list() and showReport() both pass that
 * filter, with the user's rights, to smsReportQuery, so the grid and the report read the same
 * query. Typing in the search box refreshes the match grid, and picking a match fills the pupil ID
 * and its two labels. The event filter moves key presses between the search box and the match
 * grid.
 */
#include "sms/screens/SmsRepScreen.h"

#include "core/DataHelpers.h"
#include "core/screens/DateBox.h"
#include "core/screens/RowsTableModel.h"
#include "core/screens/ScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::sms {

namespace {

// Makes a radio button with the given object name and label; the caller adds it to a group and a
// layout.
QRadioButton* option(const char* name, const QString& text)
{
    auto* r = new QRadioButton(text);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

} // namespace

SmsRepScreen::SmsRepScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmSMSRep"));
    setWindowTitle(QStringLiteral("SMS Reporting"));
    setProperty("opensMaximised", true);

    m_search = ui::lineEdit("txtSearch");
    m_byName = option("optName", QStringLiteral("Name"));
    m_byFather = option("optFName", QStringLiteral("Father Name"));
    m_byMobile = option("optMobile", QStringLiteral("Mobile #"));
    // Name is the default search column; search() uses Student.Name unless Father Name or Mobile #
    // is checked.
    m_byName->setChecked(true);
    // The button group keeps the three search options exclusive.
    auto* searchGroup = new QButtonGroup(this);
    for (QRadioButton* r : {m_byName, m_byFather, m_byMobile})
        searchGroup->addButton(r);
    m_matches = ui::gridView("grdSearch");
    m_matchModel = new ui::RowsTableModel(this);
    m_matches->setModel(m_matchModel);
    // The match grid stays hidden until search() has text to look for, and it is capped at 180
    // pixels tall.
    m_matches->hide();
    m_matches->setMaximumHeight(180);

    m_from = ui::dateBox("dtpFrom");
    m_to = ui::dateBox("dtpTo");
    // The default period starts seven days before today and ends today.
    m_from->setDate(QDate::currentDate().addDays(-7));
    m_to->setDate(QDate::currentDate());
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_stid = ui::digitsEdit("txtSTID");
    m_pupilName = new QLabel;
    m_pupilName->setObjectName(QStringLiteral("lblStdName"));
    m_pupilClass = new QLabel;
    m_pupilClass->setObjectName(QStringLiteral("lblStdClass"));

    // Each report option is paired with the ReportType that filter() copies out when that option
    // is checked; the list order is the on-screen order.
    m_types = {{option("optAll", QStringLiteral("All")), ReportType::All},
               {option("optCustom", QStringLiteral("Custom ")), ReportType::Custom},
               {option("optFee", QStringLiteral("Fee Balances")), ReportType::FeeBalance},
               {option("optAttendance", QStringLiteral("Attendance")), ReportType::Attendance},
               {option("optResults", QStringLiteral("Results")), ReportType::Results},
               {option("optHomeWork", QStringLiteral("Home Work")), ReportType::HomeWork}};
    // All starts checked, and the exclusive group keeps exactly one option checked after that.
    m_types.front().first->setChecked(true);
    auto* typeGroup = new QButtonGroup(this);
    auto* types = new QHBoxLayout;
    for (auto& t : m_types) {
        typeGroup->addButton(t.first);
        types->addWidget(t.first);
    }
    types->addStretch();

    auto* listButton = ui::button("cmdList", QStringLiteral("List"));
    auto* reportButton = ui::button("cmdReport", QStringLiteral("Report"));
    auto* closeButton = ui::button("cmdClose", QStringLiteral("Close"));
    m_grid = ui::gridView("grdList");
    m_model = new GridModel(this);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search:")));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_byName);
    searchRow->addWidget(m_byFather);
    searchRow->addWidget(m_byMobile);

    auto* form = new QFormLayout;
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("To Date:")));
    dates->addWidget(m_to);
    dates->addStretch();
    form->addRow(QStringLiteral("From Date:"), dates);
    auto* classes = new QHBoxLayout;
    classes->addWidget(m_class, 1);
    classes->addWidget(new QLabel(QStringLiteral("Section:")));
    classes->addWidget(m_section, 1);
    form->addRow(QStringLiteral("Class:"), classes);
    auto* pupil = new QHBoxLayout;
    pupil->addWidget(m_stid);
    pupil->addWidget(m_pupilName);
    pupil->addWidget(m_pupilClass);
    pupil->addStretch();
    form->addRow(QStringLiteral("Student ID:"), pupil);
    form->addRow(QStringLiteral("SMS Type:"), types);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_matches);
    layout->addLayout(form);
    layout->addLayout(ui::buttonRow({listButton, reportButton, closeButton}));
    layout->addWidget(m_grid, 1);
    resize(1000, 640);

    connect(listButton, &QPushButton::clicked, this, [this] { list(); });
    connect(reportButton, &QPushButton::clicked, this, [this] { showReport(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Each class change reloads the section list so it matches that class.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] { fillSections(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { search(); });
    connect(m_matches, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { pickMatch(i.row()); });
    // Key presses in both widgets pass through eventFilter below first.
    m_search->installEventFilter(this);
    m_matches->installEventFilter(this);

    // Without a database the class and section lists stay empty.
    if (!hasDb())
        return;
    attempt([&] {
        ui::fillPickList(m_class, FillListItems(db(), QStringLiteral("SELECT ClassID, Name FROM Classes ORDER BY ClassID"), {}, true, true));
        fillSections();
    });
}

void SmsRepScreen::fillSections()
{
    if (!hasDb())
        return;
    // An unset or blank class id lists every section; otherwise only that class's sections are
    // fetched, with the id bound as a parameter.
    const QVariant cls = ui::chosenId(m_class);
    attempt([&] {
        ui::fillPickList(m_section, cls.isValid() && !cls.toString().trimmed().isEmpty()
                                    ? FillListItems(db(), QStringLiteral("SELECT SecID, NAME FROM Sect WHERE ClassID = ? ORDER BY SecID"), {cls}, true, true)
                                    : FillListItems(db(), QStringLiteral("SELECT SecID, NAME FROM Sect ORDER BY SecID"), {}, true, true));
    });
}

SmsReportFilter SmsRepScreen::filter() const
{
    SmsReportFilter f;
    f.from = m_from->date();
    f.to = m_to->date();
    const QVariant cls = ui::chosenId(m_class);
    // An invalid id or id 0 leaves the filter's class fields at their defaults; the section check
    // below works the same way.
    if (cls.isValid() && cls.toLongLong() != 0) {
        f.classId = cls.toLongLong();
        f.className = ui::chosenName(m_class);
    }
    const QVariant sec = ui::chosenId(m_section);
    if (sec.isValid() && sec.toLongLong() != 0) {
        f.secId = sec.toLongLong();
        f.secName = ui::chosenName(m_section);
    }
    // The pupil ID goes in as typed and may be empty.
    f.studentId = m_stid->text();
    // Because the group keeps one option checked, f.type ends up as that option's ReportType.
    for (const auto& t : m_types)
        if (t.first->isChecked())
            f.type = t.second;
    return f;
}

void SmsRepScreen::list()
{
    Query q;
    // If attempt returns false, the grid keeps its old rows.
    if (!attempt([&] { q = smsReportQuery(rights(), filter()); }))
        return;
    fillGrid(this, db(), q, *m_model, m_grid);
}

void SmsRepScreen::showReport()
{
    // The filter is read once, so the query and smsReportLayout see the same criteria.
    const SmsReportFilter f = filter();
    Query q;
    if (!attempt([&] { q = smsReportQuery(rights(), f); }))
        return;
    report::ReportFlags flags;
    flags.landscape = true;
    report::ShowReport(this, db(), smsReportLayout(f), q.sql, q.binds, flags);
}

void SmsRepScreen::search()
{
    const QString text = m_search->text().trimmed();
    // Empty or all-space text, or no database, hides the match grid instead of running a query.
    if (text.isEmpty() || !hasDb()) {
        hideMatches();
        return;
    }
    // The column name is one of three fixed strings; the typed text only goes in as a bound value.
    const char* column = m_byFather->isChecked() ? "Student.FName" : m_byMobile->isChecked() ? "Student.CellNo" : "Student.Name";
    std::vector<Row> rows;
    attempt([&] {
        // Only active pupils (ACT = 1) match. The LEFT JOINs keep a pupil whose class or section
        // row is missing, with those columns null. For example, typing ali with Name checked binds
        // %ali%, which matches the text anywhere in the name.
        rows = db().rows(QStringLiteral("SELECT Student.STID, Student.Name, Student.FName, Classes.Name, Sect.NAME, Student.CellNo "
                                        "FROM Student LEFT JOIN Classes ON Classes.ClassID = Student.ClassID "
                                        "LEFT JOIN Sect ON Sect.SecID = Student.SecID WHERE %1 LIKE ? AND Student.ACT = 1 "
                                        "ORDER BY Student.Name").arg(QLatin1String(column)),
                         {QStringLiteral("%") + text + QStringLiteral("%")});
    });
    // The grid is shown even when no rows match, so an empty grid means no pupil was found.
    m_matchModel->setRows({"StID", "Name", "FName", "Classes", "Section", "CellNo"}, std::move(rows));
    m_matches->show();
}

void SmsRepScreen::pickMatch(int row)
{
    // This guard handles -1 from an Enter press with no current row, and a row number from matches
    // that are no longer in the model.
    if (row < 0 || row >= m_matchModel->rowCount())
        return;
    const Row& r = m_matchModel->row(row);
    // Column 0 is the ID and column 1 the name, shown after S/D/O. Columns 3 and 4 give
    // class-section, so class Five, section A shows Five-A.
    m_stid->setText(r.at(0).toString());
    m_pupilName->setText(QStringLiteral("S/D/O ") + r.at(1).toString());
    m_pupilClass->setText(r.at(3).toString() + QLatin1Char('-') + r.at(4).toString());
    hideMatches();
}

void SmsRepScreen::hideMatches()
{
    // The model is emptied before the grid is hidden, so old matches cannot reappear the next time
    // the grid is shown.
    m_matchModel->setRows({}, {});
    m_matches->hide();
}

bool SmsRepScreen::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Down, Return or Enter in the search box moves into the visible match grid at its first
        // row and is consumed; while the grid is hidden these keys go on to the base class.
        if (o == m_search && (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) && m_matches->isVisible()) {
            m_matches->setFocus();
            m_matches->setCurrentIndex(m_matchModel->index(0, 0));
            return true;
        }
        // Return or Enter in the grid picks the current row, as a double-click does.
        if (o == m_matches && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            pickMatch(m_matches->currentIndex().row());
            return true;
        }
        // Escape in either widget closes the match list.
        if ((o == m_matches || o == m_search) && key == Qt::Key_Escape) {
            hideMatches();
            return true;
        }
    }
    // All other events, and other keys, get the base screen's handling.
    return ui::ScreenBase::eventFilter(o, e);
}

} // namespace school::sms
