/*
 * Builds an audit trail screen panel. The panel reads the date, list and ID boxes into an
 * audit::Filter, shows the lines auditTrailTable() returns for it in a grid, and prints or exports
 * them. A OnePupil panel hides the pupil and employee boxes and takes its pupil only from
 * setPupil(). The user and workstation lists come from the database, and the kind list from
 * audit::kinds(). Show, Print and Export each rebuild the filter from the boxes as they stand at
 * the moment of the click.
 */
#include "fees/screens/AuditTrailPanel.h"

#include "core/screens/DateBox.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "fees/AuditTrailReport.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::fees {

namespace {

// The first entry of a filter list: no narrowing.
const QString kAll = QStringLiteral("(All)");

// Index 0 is kAll, and an empty list gives -1; both return an empty string, which the filter takes
// as no narrowing on that field.
QString chosenText(const QComboBox* list)
{
    return list->currentIndex() <= 0 ? QString() : list->currentText();
}

} // namespace

AuditTrailPanel::AuditTrailPanel(AppContext& app, Mode mode, QWidget* parent) : QWidget(parent), m_app(app), m_mode(mode)
{
    setObjectName(mode == Mode::OnePupil ? QStringLiteral("pnlPupilTrail") : QStringLiteral("pnlAuditTrail"));
    auto* filters = new QGridLayout;
    m_from = school::ui::dateBox("dtpTrailFrom", this);
    m_to = school::ui::dateBox("dtpTrailTo", this);
    m_user = school::ui::pickList("cboTrailUser", this);
    m_workstation = school::ui::pickList("cboTrailWorkstation", this);
    m_kind = school::ui::pickList("cboTrailKind", this);
    m_pupil = school::ui::digitsEdit("txtTrailSTID", this);
    m_employee = school::ui::digitsEdit("txtTrailEID", this);
    // A pupil's tab starts from the school's first days; the full screen from a month ago.
    m_from->setDate(mode == Mode::OnePupil ? QDate(2000, 1, 1) : QDate::currentDate().addMonths(-1));
    m_to->setDate(QDate::currentDate());
    int row = 0;
    filters->addWidget(new QLabel(QStringLiteral("From:"), this), row, 0);
    filters->addWidget(m_from, row, 1);
    filters->addWidget(new QLabel(QStringLiteral("To:"), this), row, 2);
    filters->addWidget(m_to, row, 3);
    filters->addWidget(new QLabel(QStringLiteral("Kind:"), this), row, 4);
    filters->addWidget(m_kind, row, 5);
    ++row;
    filters->addWidget(new QLabel(QStringLiteral("User:"), this), row, 0);
    filters->addWidget(m_user, row, 1);
    filters->addWidget(new QLabel(QStringLiteral("Workstation:"), this), row, 2);
    filters->addWidget(m_workstation, row, 3);
    // Only the full screen lets the user type a pupil or employee; a OnePupil panel keeps these
    // boxes hidden and uses m_stid instead.
    if (mode == Mode::Everything) {
        filters->addWidget(new QLabel(QStringLiteral("Pupil ID:"), this), row, 4);
        filters->addWidget(m_pupil, row, 5);
        filters->addWidget(new QLabel(QStringLiteral("Employee ID:"), this), row, 6);
        filters->addWidget(m_employee, row, 7);
    } else {
        m_pupil->hide();
        m_employee->hide();
    }
    filters->setColumnStretch(8, 1);

    auto* showButton = school::ui::button("cmdTrailShow", QStringLiteral("Show"), this);
    auto* printButton = school::ui::button("cmdTrailPrint", QStringLiteral("Print"), this);
    auto* exportButton = school::ui::button("cmdTrailExport", QStringLiteral("Export to Excel"), this);
    connect(showButton, &QPushButton::clicked, this, &AuditTrailPanel::showLines);
    connect(printButton, &QPushButton::clicked, this, &AuditTrailPanel::print);
    connect(exportButton, &QPushButton::clicked, this, &AuditTrailPanel::exportRows);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblTrailCount"));

    m_grid = school::ui::gridView("grdTrail", this);
    m_model = new GridModel(this);
    applyGridModel(m_grid, m_model);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_count, 1);
    buttons->addWidget(showButton);
    buttons->addWidget(printButton);
    buttons->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    // The lists are filled last, after every combo box exists.
    fillLists();
}

void AuditTrailPanel::fillLists()
{
    m_kind->clear();
    m_kind->addItem(kAll);
    // The kinds are added before the database check, so the kind list is full even when there is
    // no database.
    m_kind->addItems(audit::kinds());
    m_user->clear();
    m_user->addItem(kAll);
    m_workstation->clear();
    m_workstation->addItem(kAll);
    // Without a database, the user and workstation lists hold only "(All)".
    if (!m_app.db)
        return;
    try {
        m_user->addItems(audit::users(*m_app.db));
        m_workstation->addItems(audit::workstations(*m_app.db));
    } catch (const DbError& e) {
        school::ui::showMessage(this, school::ui::MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
}

void AuditTrailPanel::setPupil(qint64 stid)
{
    m_stid = stid;
    showLines();
}

audit::Filter AuditTrailPanel::filter() const
{
    audit::Filter f;
    f.from = m_from->date();
    f.to = m_to->date();
    f.user = chosenText(m_user);
    f.workstation = chosenText(m_workstation);
    f.kind = chosenText(m_kind);
    // A OnePupil panel ignores the pupil and employee boxes. In the full screen, a box that is
    // empty or holds no number gives 0 through toLongLong().
    if (m_mode == Mode::OnePupil) {
        f.stid = m_stid;
    } else {
        f.stid = m_pupil->text().trimmed().toLongLong();
        f.eid = m_employee->text().trimmed().toLongLong();
    }
    return f;
}

void AuditTrailPanel::showLines()
{
    // A OnePupil panel with no pupil yet shows an empty grid rather than the lines of every pupil.
    if (!m_app.db || (m_mode == Mode::OnePupil && m_stid == 0)) {
        m_model->clear();
        m_count->clear();
        applyGridModel(m_grid, m_model);
        return;
    }
    school::ui::attempt(this, [&] {
        report::ReportTable t = auditTrailTable(*m_app.db, filter());
        const int n = int(t.rows.size());
        m_model->setRows(t.columns, std::move(t.rows));
        // The widths apply to grid columns 1 through 13, and column 0 keeps the width the model
        // gives it; a table with fewer columns still receives all 13 settings.
        const int widths[] = {1500, 1200, 1600, 1900, 2000, 900, 2300, 800, 1100, 1100, 3800, 4800, 3600};
        for (int i = 0; i < 13; ++i)
            m_model->setColumnWidthTwips(i + 1, widths[i]);
        applyGridModel(m_grid, m_model);
        m_count->setText(QStringLiteral("%1 line(s)").arg(n));
    });
}

void AuditTrailPanel::print()
{
    if (!m_app.db)
        return;
    school::ui::attempt(this, [&] {
        const audit::Filter f = filter();
        // The report is built from the boxes at the moment of the click, not from the grid, so it
        // can differ from the lines shown if the filters changed after Show.
        report::ShowReport(this, *m_app.db, auditTrailLayout(f), auditTrailTable(*m_app.db, f), report::ReportFlags{true});
    });
}

void AuditTrailPanel::exportRows()
{
    // The grid is refilled first so the export holds the lines the current filters ask for, not an
    // older result.
    showLines();
    exportGridWithMessages(this, *m_model, nullptr, QStringLiteral("AuditTrail"));
}

} // namespace school::fees
