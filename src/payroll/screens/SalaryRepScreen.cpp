/*
 * Builds two report screens. SalaryRepScreen fills its session, month, category and designation
 * lists when it opens. A name search in a hidden grid fills in the employee number. Report turns
 * the chosen filters into a SalaryReportFilter, asks salaryReport for a PayrollReport and previews
 * it. StaffScreen lists staff from category, designation and gender, reloads the designation list
 * when the category changes, and builds the staff statement or the salary statement with signature
 * images. Each database step runs inside attempt, and a report is previewed only when attempt
 * returns true.
 */
#include "payroll/screens/SalaryRepScreen.h"

#include "core/InUse.h"
#include "core/Options.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "payroll/PayrollReports.h"
#include "payroll/Salary.h"
#include "payroll/Staff.h"
#include "payroll/screens/PayrollScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::payroll {

namespace {

// Puts a " " item with an invalid id in front, so index 0 means "no choice". chosenId then yields
// an invalid QVariant, which filter() turns into 0 through toLongLong.
std::vector<ListItem> withBlank(std::vector<ListItem> items)
{
    items.insert(items.begin(), ListItem{QStringLiteral(" "), QVariant()});
    return items;
}

QString itemName(const QComboBox* box)
{
    // "id + six spaces + name": the name after the spaces.
    const QString t = box->currentText();
    // For example, "3      Teaching" gives "Teaching". Text without the six spaces is returned
    // whole but trimmed, so the blank item gives an empty name.
    const int at = t.indexOf(QStringLiteral("      "));
    return at < 0 ? t.trimmed() : t.mid(at).trimmed();
}

// Every report pick list on both screens comes from here except the gender list, which is built
// with ui::pickList directly.
QComboBox* repList(const char* name)
{
    QComboBox* c = ui::pickList(name);
    c->setMinimumWidth(220);
    return c;
}

} // namespace

SalaryRepScreen::SalaryRepScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmSalaryRep"));
    setWindowTitle(QStringLiteral("Salary Reporting"));
    m_session = repList("cboSession");
    m_from = repList("cboFrom");
    m_to = repList("cboTo");
    m_categ = repList("cboCateg");
    m_desig = repList("cboDesig");
    m_eid = ui::digitsEdit("txtEID");
    m_employee = new QLabel;
    m_employee->setObjectName(QStringLiteral("lblEmployee"));
    m_search = ui::lineEdit("txtSearch");
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_active = new QRadioButton(QStringLiteral("Active"));
    m_active->setObjectName(QStringLiteral("optActive"));
    m_active->setChecked(true);
    m_nonActive = new QRadioButton(QStringLiteral("Non Active"));
    m_nonActive->setObjectName(QStringLiteral("optNonActive"));
    m_all = new QRadioButton(QStringLiteral("All"));
    m_all->setObjectName(QStringLiteral("optAll"));
    m_model = new GridModel(this);
    m_grid = ui::gridView("grdSearch");
    // The search grid stays hidden until searchNames shows it, and choosing a row hides it again.
    m_grid->hide();

    auto* heading = new QLabel(QStringLiteral("Salary Reporting"));
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);
    auto* top = new QHBoxLayout;
    top->addWidget(heading, 1);
    top->addWidget(m_search);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Session:"), m_session);
    form->addRow(QStringLiteral("From Month:"), m_from);
    form->addRow(QStringLiteral("To Month:"), m_to);
    form->addRow(QStringLiteral("Category:"), m_categ);
    form->addRow(QStringLiteral("Designation:"), m_desig);
    form->addRow(QStringLiteral("Employee ID:"), m_eid);
    form->addRow(QString(), m_employee);
    auto* opts = new QHBoxLayout;
    opts->addWidget(m_active);
    opts->addWidget(m_nonActive);
    opts->addWidget(m_all);
    opts->addStretch();
    form->addRow(opts);
    auto* rep = ui::button("cmdReport", QStringLiteral("Report"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(m_grid, 1);
    outer->addLayout(form);
    outer->addStretch();
    outer->addLayout(ui::buttonRow({rep, close}));
    resize(760, 480);

    // All the lists fill inside one attempt, so a failing query skips the fills after it. From and
    // To both start on the serial of the open salary month, or on the blank item when there is
    // none.
    attempt([&] {
        ui::fillPickList(m_session, withBlank(FillListItems(db(), QStringLiteral("select SchSession, SchSession from Sessions "
                                                                                 "order by SNID"),
                                                            {}, false, false)));
        const auto months = withBlank(FillListItems(db(), QStringLiteral("select SNO, Mont from MonthCrt order by SNO"), {},
                                                    true, false));
        // A serial of 0 or below is treated as "no open salary month".
        const qint64 open = salaryMonthSerial(db(), openSalaryMonth(db()));
        ui::fillPickList(m_from, months, open > 0 ? QVariant(open) : QVariant());
        ui::fillPickList(m_to, months, open > 0 ? QVariant(open) : QVariant());
        if (open <= 0) {
            m_from->setCurrentIndex(0);
            m_to->setCurrentIndex(0);
        }
        ui::fillPickList(m_categ, withBlank(categoryItems(db())));
        ui::fillPickList(m_desig, withBlank(allDesignationItems(db())));
        m_categ->setCurrentIndex(0);
        m_desig->setCurrentIndex(0);
        // The session starts on the blank item, whose trimmed text is empty in filter().
        m_session->setCurrentIndex(0);
    });

    // Only a user choice in From runs pairMonths; changing To alone is never corrected.
    connect(m_from, &QComboBox::activated, this, [this] { pairMonths(); });
    // Each keystroke reruns the search query. Enter moves focus into the grid so a row can be
    // activated from the keyboard.
    connect(m_search, &QLineEdit::textChanged, this, &SalaryRepScreen::searchNames);
    connect(m_search, &QLineEdit::returnPressed, m_grid, qOverload<>(&QWidget::setFocus));
    // Model column 0 is the serial, so column 1 is EID, 2 is Name and 4 is Designation. The label
    // gets the same "Name  ( Designation )" form that showEmployee writes.
    connect(m_grid, &QTableView::activated, this, [this](const QModelIndex& i) {
        m_eid->setText(gridValue(*m_model, i.row(), 1).toString());
        m_employee->setText(gridValue(*m_model, i.row(), 2).toString() + QStringLiteral("  ( ")
                            + gridValue(*m_model, i.row(), 4).toString() + QStringLiteral(" )"));
        m_model->clear();
        m_grid->hide();
        m_eid->setFocus();
    });
    connect(m_eid, &QLineEdit::returnPressed, this, &SalaryRepScreen::showEmployee);
    connect(rep, &QPushButton::clicked, this, &SalaryRepScreen::report);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
}

// Relies on the month list being in SNO order, so a lower index is an earlier month.
void SalaryRepScreen::pairMonths()
{
    if (!ui::chosenId(m_from).isValid())
        return;
    // For example, From at index 5 and To at 3 moves To to 5; a blank To is also set to From.
    if (!ui::chosenId(m_to).isValid() || m_to->currentIndex() < m_from->currentIndex())
        m_to->setCurrentIndex(m_from->currentIndex());
}

void SalaryRepScreen::searchNames()
{
    // The radio buttons are read only when a search runs; toggling one does not rerun the search
    // by itself.
    const QString state = m_active->isChecked() ? QStringLiteral(" and ACT = 1")
                          : m_nonActive->isChecked() ? QStringLiteral(" and ACT = 0")
                                                     : QString();
    // The typed text is bound as a parameter through likeContains and matched against lower(Name),
    // with '!' declared as the escape character.
    fillStaffGrid(this, db(),
                  {QStringLiteral("select EID, Name, FName, Designation, CategName as Category from ") + staffTable() + QStringLiteral(" "
                                  "where lower(Name) like ? escape '!'")
                       + state + QStringLiteral(" order by Name"),
                   {likeContains(m_search->text().trimmed())}},
                  *m_model, m_grid);
    // The grid is shown even when the search finds no rows.
    m_grid->show();
}

// Shows the name and designation for the typed number. When the text is not a whole number, or no
// staff row matches, both parts stay empty and the label reads "  (  )".
void SalaryRepScreen::showEmployee()
{
    const auto eid = parseWholeNumber(m_eid->text());
    QString name, desig;
    if (eid)
        attempt([&] {
            // Only the first matching row is used.
            const auto rows = db().rows(QStringLiteral("select Name, Designation from ") + staffTable() + QStringLiteral(" where EID = ?"), {*eid});
            if (!rows.empty()) {
                name = rows.front()[0].toString();
                desig = rows.front()[1].toString();
            }
        });
    // The label is set even after a failed query, so an earlier employee's text is replaced.
    m_employee->setText(name + QStringLiteral("  ( ") + desig + QStringLiteral(" )"));
}

// Ids from blank items come out as 0, and the employee id is 0 when the box does not hold a whole
// number. The employee label is taken as displayed.
SalaryReportFilter SalaryRepScreen::filter() const
{
    SalaryReportFilter f;
    f.session = m_session->currentText().trimmed();
    f.fromMonth = ui::chosenId(m_from).toLongLong();
    f.toMonth = ui::chosenId(m_to).toLongLong();
    f.fromText = itemName(m_from);
    f.toText = itemName(m_to);
    f.categoryId = ui::chosenId(m_categ).toLongLong();
    f.categoryName = itemName(m_categ);
    f.designationId = ui::chosenId(m_desig).toLongLong();
    f.designationName = itemName(m_desig);
    f.eid = parseWholeNumber(m_eid->text()).value_or(0);
    f.employeeLabel = m_employee->text();
    return f;
}

void SalaryRepScreen::report()
{
    // salaryReport builds from the user's rights and the chosen filters; the preview opens only if
    // nothing was thrown.
    PayrollReport r;
    if (attempt([&] { r = salaryReport(rights(), filter()); }))
        showPayrollReport(this, db(), r);
}

// ---- staff listing --------------------------------------------------------------------------

StaffScreen::StaffScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmStaff"));
    setWindowTitle(QStringLiteral("Staff Listing"));
    m_categ = repList("cboCateg");
    m_desig = repList("cboDesig");
    m_gender = ui::pickList("cboGender");
    m_gender->addItems({QStringLiteral("All"), QStringLiteral("Male"), QStringLiteral("Female")});
    m_model = new GridModel(this);
    m_grid = ui::gridView("grdStaff");
    auto* heading = new QLabel(QStringLiteral("Staff Reports"));
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Staff Category")));
    filters->addWidget(m_categ);
    filters->addWidget(new QLabel(QStringLiteral("Designation")));
    filters->addWidget(m_desig);
    filters->addWidget(new QLabel(QStringLiteral("Gender:")));
    filters->addWidget(m_gender);
    filters->addStretch();
    auto* listB = ui::button("cmdList", QStringLiteral("List"));
    auto* statementB = ui::button("cmdStatement", QStringLiteral("Staff Statement"));
    auto* slipB = ui::button("cmdSlip", QStringLiteral("Salary Slip"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* box = new QGroupBox(QStringLiteral("Staff List"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(m_grid);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(heading);
    outer->addLayout(filters);
    outer->addWidget(box, 1);
    outer->addLayout(ui::buttonRow({listB, statementB, slipB, close}));
    resize(1000, 560);

    // Both lists start on their blank item, so the first listing is not narrowed.
    attempt([&] {
        ui::fillPickList(m_categ, withBlank(categoryItems(db())));
        m_categ->setCurrentIndex(0);
        ui::fillPickList(m_desig, withBlank(allDesignationItems(db())));
        m_desig->setCurrentIndex(0);
    });
    // A category above 0 narrows the designation list to that category; the blank category (id 0)
    // brings back every designation. The designation choice resets to blank each time.
    connect(m_categ, &QComboBox::activated, this, [this] {
        const qint64 cid = ui::chosenId(m_categ).toLongLong();
        attempt([&] {
            ui::fillPickList(m_desig, withBlank(cid > 0 ? designationItems(db(), cid) : allDesignationItems(db())));
            m_desig->setCurrentIndex(0);
        });
    });
    connect(listB, &QPushButton::clicked, this, &StaffScreen::list);
    connect(statementB, &QPushButton::clicked, this, &StaffScreen::statement);
    connect(slipB, &QPushButton::clicked, this, &StaffScreen::salaryStatement);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Each button is enabled or disabled by the user's rights. The opening listing runs only with
    // the view right on "Staff Basics".
    enableFor(listB, kStaffBasics, Right::View);
    enableFor(statementB, kStaffBasics, Right::View);
    // The salary statement shows salaries: the view right of "Staff Accounts".
    enableFor(slipB, kStaffAccounts, Right::View);
    if (rights().can(kStaffBasics, Right::View))
        list();
}

// Gender goes through as the shown text, including "All"; staffListing and the report builders
// decide what it means.
StaffFilter StaffScreen::filter() const
{
    StaffFilter f;
    f.categoryId = ui::chosenId(m_categ).toLongLong();
    f.designationId = ui::chosenId(m_desig).toLongLong();
    f.gender = m_gender->currentText();
    return f;
}

void StaffScreen::list()
{
    // Reloads the grid from the current filters each time List is pressed.
    fillStaffGrid(this, db(), staffListing(filter()), *m_model, m_grid);
}

void StaffScreen::statement()
{
    PayrollReport r;
    // The staff statement is built from the same filters as the listing and previewed only if no
    // error was raised.
    if (attempt([&] { r = staffStatementReport(db(), rights(), filter()); }))
        showPayrollReport(this, db(), r);
}

void StaffScreen::salaryStatement()
{
    PayrollReport r;
    // The statement and both signature lookups share one attempt, so any failure returns without a
    // preview.
    if (!attempt([&] {
            r = staffSalaryStatement(db(), rights(), filter());
            // Signatures: the principal's (options row 2) and the accountant's (row 4) when switched on.
            for (const auto& [row, item] : {std::pair{2, "Prpl"}, std::pair{4, "Acctt"}}) {
                const auto on = db().lookup(QStringLiteral("select CHK from SysOP where SNO = ?"), {row});
                // A row whose CHK is not 1, or is missing, adds no image for that signer.
                if (on.toInt(0) != 1)
                    continue;
                const auto pic = db().lookup(QStringLiteral("select Picture from SysOP where SNO = ?"), {row});
                QImage img;
                // The image is set only when the lookup has a value and the bytes decode;
                // otherwise the layout keeps what staffSalaryStatement gave it.
                if (pic.hasValue() && img.loadFromData(pic.value.toByteArray()))
                    r.layout.setImage(QString::fromLatin1(item), img);
            }
        }))
        return;
    showPayrollReport(this, db(), r);
}

} // namespace school::payroll
