/*
 * Maintains employee records. An entry tab edits one employee's particulars, emergency SMS contact
 * and photograph, and a list tab searches the employees and opens one for editing. m_loaded holds
 * the id of the record on show and is 0 after clear; save passes it to saveEmployee as loadedEid,
 * and the photograph buttons act only when it is above 0, so a new employee must be saved before
 * his picture is chosen. loadEmployee and save convert between empty SMS fields and the
 * placeholder text shown in their boxes. Buttons are enabled by the Staff Basics rights, and the
 * salary button by the Staff Accounts rights.
 */
#include "payroll/screens/EmpScreen.h"

#include "core/InUse.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "payroll/PayrollCommon.h"
#include "payroll/PayrollReports.h"
#include "payroll/Staff.h"
#include "payroll/screens/PayrollScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include "core/screens/DateBox.h"
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::payroll {

namespace {

// Builds a named date box no wider than 140 pixels, used for the birth, appointment and leaving
// dates.
ui::DateBox* empDateBox(const char* name)
{
    auto* d = new ui::DateBox;
    d->setObjectName(QString::fromLatin1(name));
    d->setMaximumWidth(140);
    return d;
}

} // namespace

EmpScreen::EmpScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmEmp"));
    setWindowTitle(QStringLiteral("Employee ID:"));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("SSTab1"));

    // ---- entry tab
    auto* entry = new QWidget;
    // Accepts digits only; pressing Enter here loads the employee with that id.
    m_eid = ui::digitsEdit("txtEID");
    m_name = ui::lineEdit("txtName");
    m_fname = ui::lineEdit("txtFName");
    m_gender = ui::pickList("cboGender");
    m_gender->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    m_nic = ui::lineEdit("txtNIC");
    m_phone = ui::lineEdit("txtPhNo");
    m_dob = empDateBox("dtpDOB");
    m_doa = empDateBox("dtpDOA");
    m_category = ui::pickList("cboCateg");
    m_designation = ui::pickList("cboDesig");
    m_bps = ui::digitsEdit("txtBPS");
    // BPS holds at most two digits, so parseWholeNumber in save never sees more than 99.
    m_bps->setMaxLength(2);
    m_marital = ui::pickList("cboMStatus");
    // clear picks "Single" by text. If maritalStatuses lacks that text, setCurrentText leaves the
    // selection as it was.
    m_marital->addItems(maritalStatuses());
    m_academic = ui::lineEdit("txtAcademic");
    m_prof = ui::lineEdit("txtProf");
    m_address = ui::lineEdit("txtAddress");
    m_active = new QCheckBox(QStringLiteral("Active"));
    m_active->setObjectName(QStringLiteral("chkActive"));
    // A 16 by 16 marker that showActiveMarker paints from the Active checkbox.
    m_marker = new QLabel;
    m_marker->setObjectName(QStringLiteral("lblActive"));
    m_marker->setFixedSize(16, 16);
    m_leaving = empDateBox("dtpLeave");
    m_remark = ui::lineEdit("txtRetRem");
    m_smsTo = ui::lineEdit("txtSMSTo");
    m_smsRel = ui::lineEdit("txtSMSRel");
    m_smsContact = ui::digitsEdit("txtSMSContact");
    // Up to 20 digits can be typed, but showSmsColour gives the accepted style only to the form it
    // checks.
    m_smsContact->setMaxLength(20);
    m_smsContact->setMaximumWidth(160);
    m_photo = photographLabel("imgPhoto");

    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Employee ID:"), m_eid);
    left->addRow(QStringLiteral("Name:"), m_name);
    left->addRow(QStringLiteral("Father/ Husband Name:"), m_fname);
    left->addRow(QStringLiteral("Gender:"), m_gender);
    left->addRow(QStringLiteral("NIC No:"), m_nic);
    left->addRow(QStringLiteral("Phone No:"), m_phone);
    left->addRow(QStringLiteral("Date of Birth:"), m_dob);
    left->addRow(QStringLiteral("Date of Appointment:"), m_doa);
    left->addRow(QStringLiteral("Home Address:"), m_address);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Staff Category"), m_category);
    right->addRow(QStringLiteral("Designation:"), m_designation);
    right->addRow(QStringLiteral("BPS:"), m_bps);
    right->addRow(QStringLiteral("Marital Status:"), m_marital);
    right->addRow(QStringLiteral("Accademic:"), m_academic);
    right->addRow(QStringLiteral("Professional:"), m_prof);
    auto* activeRow = new QHBoxLayout;
    activeRow->addWidget(m_active);
    activeRow->addWidget(m_marker);
    activeRow->addStretch();
    right->addRow(activeRow);
    right->addRow(QStringLiteral("Leaving Date:"), m_leaving);
    right->addRow(QStringLiteral("Remarks:"), m_remark);

    auto* sms = new QGroupBox(QStringLiteral("Emergency Mobile SMS Details"));
    sms->setObjectName(QStringLiteral("fraSMS"));
    auto* smsForm = new QFormLayout(sms);
    smsForm->addRow(QStringLiteral("SMS to: (Name)"), m_smsTo);
    smsForm->addRow(QStringLiteral("Relation with Staff member:"), m_smsRel);
    smsForm->addRow(QStringLiteral("SMS to:Mobile Number"), m_smsContact);

    auto* photoBox = new QVBoxLayout;
    photoBox->addWidget(m_photo);
    auto* choose = ui::button("cmdPicChoose", QStringLiteral("Choose..."));
    auto* delPic = ui::button("cmdPicDelete", QStringLiteral("Delete"));
    auto* expPic = ui::button("cmdPicExport", QStringLiteral("Export"));
    photoBox->addWidget(choose);
    photoBox->addWidget(delPic);
    photoBox->addWidget(expPic);
    photoBox->addStretch();

    auto* cols = new QHBoxLayout;
    cols->addLayout(left, 3);
    cols->addSpacing(16);
    cols->addLayout(right, 3);
    cols->addSpacing(16);
    cols->addLayout(photoBox);
    auto* entryLayout = new QVBoxLayout(entry);
    entryLayout->addLayout(cols);
    entryLayout->addWidget(sms);
    entryLayout->addStretch();
    m_tabs->addTab(entry, QStringLiteral("Staff Entry"));

    // ---- list tab
    auto* list = new QWidget;
    m_search = ui::lineEdit("txtSearch");
    m_activeOnly = new QCheckBox(QStringLiteral("Show Active only"));
    m_activeOnly->setObjectName(QStringLiteral("chkActiveOnly"));
    m_activeOnly->setChecked(true);
    m_model = new GridModel(this);
    m_grid = ui::gridView("grdEmp");
    auto* listReport = ui::button("cmdListReport", QStringLiteral("Report"));
    auto* edit = ui::button("cmdEdit", QStringLiteral("Edit"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search:")));
    top->addWidget(m_search, 1);
    top->addWidget(m_activeOnly);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addLayout(top);
    listLayout->addWidget(m_grid, 1);
    listLayout->addLayout(ui::buttonRow({edit, listReport}));
    m_tabs->addTab(list, QStringLiteral("List of Employees"));

    m_save = ui::button("cmdSave", QStringLiteral("Save"));
    auto* clearB = ui::button("cmdClear", QStringLiteral("Clear"));
    auto* report = ui::button("cmdReport", QStringLiteral("Report"));
    auto* salary = ui::button("cmdSalary", QStringLiteral("Salary Section"));
    auto* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* heading = new QLabel(QStringLiteral("Staff Entry"));
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(heading);
    outer->addWidget(m_tabs, 1);
    outer->addLayout(ui::buttonRow({m_save, clearB, report, salary, close}));
    resize(980, 620);

    // Enter moves on.
    const QList<QLineEdit*> chain{m_name, m_fname, m_nic, m_phone, m_address, m_bps, m_academic, m_prof, m_smsTo, m_smsRel};
    // Enter moves focus along the chain. The id box, the pick lists, the date boxes and the SMS
    // mobile box are outside it, and m_smsRel, the last, has no successor.
    for (int i = 0; i + 1 < chain.size(); ++i)
        connect(chain[i], &QLineEdit::returnPressed, chain[i + 1], qOverload<>(&QWidget::setFocus));
    connect(m_eid, &QLineEdit::returnPressed, this, [this] {
        // parseWholeNumber yields nothing for empty or non-numeric text, and then Enter does
        // nothing.
        if (const auto id = parseWholeNumber(m_eid->text()))
            loadEmployee(*id);
    });
    // Changing the category refills the designation list with that category's designations.
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { fillDesignations(); });
    connect(m_active, &QCheckBox::toggled, this, [this] { showActiveMarker(); });
    connect(m_smsContact, &QLineEdit::textChanged, this, [this] { showSmsColour(); });
    connect(m_search, &QLineEdit::textChanged, this, &EmpScreen::reloadList);
    connect(m_activeOnly, &QCheckBox::toggled, this, &EmpScreen::reloadList);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // A single click loads the employee but stays on the list tab; a double-click also
        // switches to the entry tab.
        loadEmployee(gridValue(*m_model, i.row(), 1).toLongLong());
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        loadEmployee(gridValue(*m_model, i.row(), 1).toLongLong());
        m_tabs->setCurrentIndex(EntryTab);
    });
    connect(edit, &QPushButton::clicked, this, [this] {
        // Uses the grid's current row and column 1, the employee id. The eid > 0 test stops Edit
        // from loading anything when no id is found.
        const qint64 eid = gridValue(*m_model, m_grid->currentIndex().row(), 1).toLongLong();
        if (eid > 0) {
            loadEmployee(eid);
            m_tabs->setCurrentIndex(EntryTab);
        }
    });
    connect(m_save, &QPushButton::clicked, this, &EmpScreen::save);
    connect(clearB, &QPushButton::clicked, this, &EmpScreen::clear);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    connect(choose, &QPushButton::clicked, this, &EmpScreen::choosePicture);
    connect(delPic, &QPushButton::clicked, this, &EmpScreen::deletePicture);
    connect(expPic, &QPushButton::clicked, this, &EmpScreen::exportPicture);
    connect(report, &QPushButton::clicked, this, [this] {
        if (!allowed(kStaffBasics, Right::View))
            return;
        PayrollReport r;
        // The register report takes only the active-only flag, while the list report below also
        // takes the search text.
        if (attempt([&] { r = employeeRegisterReport(rights(), m_activeOnly->isChecked()); }))
            showPayrollReport(this, db(), r);
    });
    connect(listReport, &QPushButton::clicked, this, [this] {
        if (!allowed(kStaffBasics, Right::View))
            return;
        PayrollReport r;
        if (attempt([&] { r = staffListReport(rights(), m_search->text(), m_activeOnly->isChecked()); }))
            showPayrollReport(this, db(), r);
    });
    connect(salary, &QPushButton::clicked, this, [this] {
        // The salary screen is opened through the host's command, so nothing happens when no host
        // is set.
        if (host())
            host()->runCommand(QStringLiteral("mnuSalary"));
    });

    enableFor(m_save, kStaffBasics, Right::Save);
    enableFor(choose, kStaffBasics, Right::Save);
    enableFor(expPic, kStaffBasics, Right::Save);
    // Deleting a picture needs the Delete right, while choosing and exporting one need only the
    // Save right.
    enableFor(delPic, kStaffBasics, Right::Delete);
    enableFor(report, kStaffBasics, Right::View);
    enableFor(listReport, kStaffBasics, Right::View);
    // The salary button needs both Save and View on Staff Accounts; otherwise it is disabled with
    // the Save rights message.
    ui::enableFor(salary, rights().can(kStaffAccounts, Right::Save) && rights().can(kStaffAccounts, Right::View),
                  rightsMessage(Right::Save));

    // Categories are filled first so that fillDesignations has a chosen category. clear then sets
    // the defaults and the next id, and reloadList builds the list.
    attempt([&] { ui::fillPickList(m_category, categoryItems(db())); });
    fillDesignations();
    clear();
    reloadList();
}

void EmpScreen::fillDesignations()
{
    // Passes the designation chosen before the refill along with the new list, and runs inside
    // attempt so a database failure is reported rather than thrown out of the slot.
    attempt([&] {
        ui::fillPickList(m_designation, designationItems(db(), ui::chosenId(m_category).toLongLong()),
                         ui::chosenId(m_designation));
    });
}

void EmpScreen::showActiveMarker()
{
    m_marker->setStyleSheet(m_active->isChecked() ? QStringLiteral("background: #2e9e3e; border-radius: 8px;")
                                                  : QStringLiteral("background: #d22; border-radius: 8px;"));
    // The leaving date can be edited only while Active is unchecked.
    m_leaving->setEnabled(!m_active->isChecked());
}

void EmpScreen::showSmsColour()
{
    const QString t = m_smsContact->text().trimmed();
    // The number is accepted only when the trimmed text is 11 characters long and begins with
    // "03". For example, "03" followed by nine digits passes, while "00", which loadEmployee shows
    // for an empty contact, fails both tests.
    const bool valid = t.size() == 11 && t.startsWith(QLatin1String("03"));
    m_smsContact->setStyleSheet(valid ? QStringLiteral("QLineEdit { background: #c8f0c8; }")
                                      : QStringLiteral("QLineEdit { background: #f8d0dc; }"));
}

void EmpScreen::clear()
{
    // An m_loaded of 0 tells save that no stored record is on show, and it disables the photograph
    // actions.
    m_loaded = 0;
    for (QLineEdit* e : {m_name, m_fname, m_nic, m_phone, m_academic, m_prof, m_address, m_smsTo, m_smsRel, m_smsContact})
        e->clear();
    // "..." is the placeholder remark for an active employee. It stays editable here, whereas
    // loadEmployee makes the remark read-only.
    m_remark->setText(QStringLiteral("..."));
    m_remark->setReadOnly(false);
    m_bps->setText(QStringLiteral("15"));
    m_marital->setCurrentText(QStringLiteral("Single"));
    m_gender->setCurrentIndex(0);
    // The birth date defaults to 240 months, that is 20 years, before today.
    m_dob->setDate(QDate::currentDate().addMonths(-240));
    m_doa->setDate(QDate::currentDate());
    m_leaving->setDate(QDate::currentDate());
    m_active->setChecked(true);
    showActiveMarker();
    showSmsColour();
    showPhotograph(m_photo, {});
    // The id box shows the number that nextEmployeeId returns. If the call fails, the previous
    // text stays.
    attempt([&] { m_eid->setText(QString::number(nextEmployeeId(db()))); });
    // Only clear sets Save's enabled state from the right; loadEmployee leaves it as it is.
    m_save->setEnabled(rights().can(kStaffBasics, Right::Save));
    m_name->setFocus();
}

void EmpScreen::loadEmployee(qint64 eid)
{
    // If the lookup fails or finds nothing, r stays empty and the form is cleared instead.
    std::optional<EmployeeRecord> r;
    QByteArray picture;
    attempt([&] {
        r = payroll::loadEmployee(db(), eid);
        if (r)
            picture = loadEmployeePicture(db(), eid);
    });
    if (!r) {
        clear();
        return;
    }
    // m_loaded is taken from the record, not from the id box, so later saves and photograph
    // actions target that row.
    m_loaded = r->eid;
    m_eid->setText(QString::number(r->eid));
    m_name->setText(r->name);
    m_fname->setText(r->fname);
    m_gender->setCurrentText(r->gender);
    m_nic->setText(r->nic);
    m_phone->setText(r->phone);
    m_address->setText(r->address);
    m_dob->setDate(r->dob.isValid() ? r->dob : QDate::currentDate().addMonths(-240));
    m_doa->setDate(r->doa.isValid() ? r->doa : QDate::currentDate());
    // The order matters: the category is chosen, the designation list is refilled for it, and only
    // then is the designation chosen. Choosing it earlier would look in the previous category's
    // list.
    ui::chooseId(m_category, r->categoryId);
    fillDesignations();
    ui::chooseId(m_designation, r->designationId);
    m_bps->setText(QString::number(r->bps));
    m_marital->setCurrentText(r->maritalStatus);
    m_academic->setText(r->academic);
    m_prof->setText(r->prof);
    m_active->setChecked(r->active);
    // The stored leaving date is shown only for an inactive employee whose date is valid;
    // otherwise today is shown.
    m_leaving->setDate(!r->active && r->leavingDate.isValid() ? r->leavingDate : QDate::currentDate());
    // An active employee shows the "..." placeholder even if a remark is stored; an inactive one
    // shows the stored remark.
    m_remark->setText(r->active ? QStringLiteral("...") : r->remark);
    m_remark->setReadOnly(true);
    // An empty name shows "...", and an empty contact shows "00". save turns both back into empty
    // strings.
    m_smsTo->setText(r->smsTo.isEmpty() ? QStringLiteral("...") : r->smsTo);
    m_smsRel->setText(r->smsRelation);
    m_smsContact->setText(r->smsContact.isEmpty() ? QStringLiteral("00") : r->smsContact);
    showActiveMarker();
    showPhotograph(m_photo, picture);
}

void EmpScreen::save()
{
    EmployeeForm form;
    EmployeeRecord& r = form.record;
    // Text that cannot be parsed becomes 0 and is passed on as the requested id.
    r.eid = parseWholeNumber(m_eid->text()).value_or(0);
    r.name = m_name->text();
    r.fname = m_fname->text();
    r.gender = m_gender->currentText();
    r.nic = m_nic->text();
    r.phone = m_phone->text();
    r.address = m_address->text();
    r.dob = m_dob->date();
    r.doa = m_doa->date();
    r.categoryId = ui::chosenId(m_category).toLongLong();
    r.designationId = ui::chosenId(m_designation).toLongLong();
    r.bps = int(parseWholeNumber(m_bps->text()).value_or(0));
    r.maritalStatus = m_marital->currentText();
    r.academic = m_academic->text();
    r.prof = m_prof->text();
    r.active = m_active->isChecked();
    r.leavingDate = m_leaving->date();
    r.remark = m_remark->text();
    // These placeholder checks undo the ones in loadEmployee, so an untouched "..." or "00" is
    // stored as empty. The remark has no such check and is stored as shown.
    r.smsTo = m_smsTo->text() == QLatin1String("...") ? QString() : m_smsTo->text();
    r.smsRelation = m_smsRel->text();
    r.smsContact = m_smsContact->text() == QLatin1String("00") ? QString() : m_smsContact->text();
    // Tells saveEmployee which record was on show, 0 for a new one.
    form.loadedEid = m_loaded;
    EmployeeSaveOutcome out;
    if (!attempt([&] { out = saveEmployee(db(), rights(), app().currentUser, form); }))
        return;
    // The id saved can differ from the one typed. Adopting out.eid keeps later saves and picture
    // actions on the stored row, and numberChanged selects the message that reports both ids.
    m_loaded = out.eid;
    m_eid->setText(QString::number(out.eid));
    if (out.numberChanged)
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Save"),
                        QStringLiteral("Employee ID %1 was taken meanwhile: the employee was saved as %2.")
                            .arg(r.eid)
                            .arg(out.eid));
    else
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Save"), QStringLiteral("Saved"));
    // The list is rebuilt so a new or renamed employee appears in it.
    reloadList();
}

void EmpScreen::reloadList()
{
    fillStaffGrid(this, db(), employeeList(m_search->text(), m_activeOnly->isChecked()), *m_model, m_grid);
}

void EmpScreen::choosePicture()
{
    // The picture is stored against a saved record, so an unsaved form only gets a warning.
    if (m_loaded <= 0) {
        ui::showMessage(this, ui::MessageIcon::Warning, QStringLiteral("Picture"),
                        QStringLiteral("Save the employee before choosing his photograph."));
        return;
    }
    // When m_chooser is set, its result replaces the file dialog.
    const QString file = m_chooser ? m_chooser()
                                   : QFileDialog::getOpenFileName(this, QStringLiteral("Photograph"), {},
                                                                  QStringLiteral("Graphics Files (*.bmp *.ico *.jpg *.jpeg *.gif *.png)"));
    // An empty name means the choice was cancelled, and nothing changes.
    if (file.isEmpty())
        return;
    if (attempt([&] { storeEmployeePictureFile(db(), rights(), m_loaded, file); }))
        showPhotograph(m_photo, loadEmployeePicture(db(), m_loaded));
}

void EmpScreen::deletePicture()
{
    // Asks for confirmation only when a record is loaded; a No answer returns without a change.
    if (m_loaded <= 0 || !ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete this picture?")))
        return;
    if (attempt([&] { deleteEmployeePicture(db(), rights(), m_loaded); }))
        showPhotograph(m_photo, {});
}

void EmpScreen::exportPicture()
{
    if (m_loaded <= 0)
        return;
    // A non-empty m_desktop replaces the user's desktop folder as the export folder.
    const QString desktop = m_desktop.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                                                : m_desktop;
    QString file;
    // The path is reported only when attempt succeeded and exportEmployeePicture returned a
    // non-empty name.
    if (attempt([&] { file = exportEmployeePicture(db(), m_loaded, desktop); }) && !file.isEmpty())
        ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Picture"),
                        QStringLiteral("Downloaded to : ") + file);
}

} // namespace school::payroll
