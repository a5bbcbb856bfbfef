/*
 * Builds the Custom Reports window and runs one report at a time from it. The three radio buttons
 * pick the source, and sourceChosen refills the field checklist and the order-by list from
 * customReportFields, then turns on only the filters that apply to that source. request() gathers
 * every control into a CustomReportRequest. showReport passes that request to customReportQuery,
 * runs the resulting SQL and hands the rows to the grid's model, with the ticked field names as
 * headers. The session, month and class lists load once at construction when a database is open,
 * and the section list is rebuilt whenever the class changes.
 */
#include "fees/screens/CustomRepScreen.h"

#include "core/screens/RowsTableModel.h"
#include "core/screens/ScreenKit.h"
#include "reports/screens/GridView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::fees {

CustomRepScreen::CustomRepScreen(AppContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmCustomRep"));
    setWindowTitle(QStringLiteral("Custom Reports"));
    m_students = new QRadioButton(QStringLiteral("List of Student"));
    m_students->setObjectName(QStringLiteral("optStudents"));
    m_students->setChecked(true);
    m_fees = new QRadioButton(QStringLiteral("Fee Record"));
    m_fees->setObjectName(QStringLiteral("optFees"));
    m_sibling = new QRadioButton(QStringLiteral("Sibling"));
    m_sibling->setObjectName(QStringLiteral("optSibling"));
    m_fields = new QListWidget;
    m_fields->setObjectName(QStringLiteral("lstFields"));
    m_order = ui::pickList("cmbOrder");
    m_session = ui::pickList("cmbSession");
    m_month = ui::pickList("cmbMonth");
    m_class = ui::pickList("cmbClass");
    m_section = ui::pickList("cmbSection");
    m_gender = ui::pickList("cmbGender");
    m_gender->addItems({QStringLiteral("All"), QStringLiteral("Boys"), QStringLiteral("Girls")});
    m_status = ui::pickList("cmbStatus");
    m_balLimit = ui::digitsEdit("txtBalLimit");
    m_grid = ui::gridView("grdCustom");
    m_model = new ui::RowsTableModel(this);
    m_grid->setModel(m_model);
    m_records = new QLabel;
    m_records->setObjectName(QStringLiteral("lblRecords"));

    auto* sources = new QHBoxLayout;
    sources->addWidget(m_students);
    sources->addWidget(m_fees);
    sources->addWidget(m_sibling);
    sources->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Session :"), m_session);
    form->addRow(QStringLiteral("Month :"), m_month);
    form->addRow(QStringLiteral("Class"), m_class);
    form->addRow(QStringLiteral("Section"), m_section);
    form->addRow(QStringLiteral("Gender:"), m_gender);
    form->addRow(QStringLiteral("Status"), m_status);
    form->addRow(QStringLiteral("Bal Limit:"), m_balLimit);
    form->addRow(QStringLiteral("order by"), m_order);
    QPushButton* show = ui::button("cmdShow", QStringLiteral("Show"));
    QPushButton* exportButton = ui::button("cmdExport", QStringLiteral("Export to Excel"));
    QPushButton* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_fields, 1);
    top->addLayout(form, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(sources);
    main->addLayout(top);
    main->addWidget(m_grid, 1);
    main->addWidget(m_records);
    main->addLayout(ui::buttonRow({show, exportButton, close}));
    // Switching sources emits toggled twice, once for the button turned off and once for the one
    // turned on. Acting only when on is true refills the lists once per switch.
    for (QRadioButton* b : {m_students, m_fees, m_sibling})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                sourceChosen();
        });
    connect(show, &QPushButton::clicked, this, &CustomRepScreen::showReport);
    connect(exportButton, &QPushButton::clicked, this, &CustomRepScreen::exportGrid);
    connect(close, &QPushButton::clicked, this, &CustomRepScreen::closeScreen);
    // The section list always starts with a blank entry whose id is invalid, so the section filter
    // can be left unset. When the blank class is chosen, chosenId is invalid, no query runs, and
    // only that blank entry is left.
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        ui::attempt(this, [&] {
            std::vector<ListItem> items{{QString(), QVariant()}};
            const QVariant classId = ui::chosenId(m_class);
            if (classId.isValid()) {
                const auto rows = FillListItems(db(), QStringLiteral("select SecID, NAME from Sect where ClassID = ? "
                                                                     "order by SecID"),
                                                {classId}, true, false);
                items.insert(items.end(), rows.begin(), rows.end());
            }
            ui::fillPickList(m_section, items);
        });
    });
    // Without a database these lists stay empty. sourceChosen below still runs, so the field list
    // and the enabled filters are always set.
    if (hasDb()) {
        ui::attempt(this, [&] {
            for (const QVariant& s : db().column(QStringLiteral("select SchSession from Sessions order by SNID desc")))
                m_session->addItem(s.toString());
            for (const QVariant& m : db().column(QStringLiteral("select Mont from FeeMonthCrt order by SNO desc")))
                m_month->addItem(m.toString());
            // The leading blank entry with an invalid id lets the class filter be left open.
            // request() reads that invalid id as 0 through toLongLong.
            std::vector<ListItem> classes{{QString(), QVariant()}};
            const auto rows = FillListItems(db(), QStringLiteral("select ClassID, Name from Classes order by ClassID"), {}, true, false);
            classes.insert(classes.end(), rows.begin(), rows.end());
            ui::fillPickList(m_class, classes);
        });
        // setCurrentText on a non-editable combo box selects a matching item only if one exists. A
        // session name that is not in the list leaves the first, newest session selected.
        if (!app().currentSession.isEmpty())
            m_session->setCurrentText(app().currentSession);
    }
    // setChecked(true) on the Students button ran before the toggled connection existed, so this
    // call fills the lists for the default source.
    sourceChosen();
    resize(1000, 640);
}

void CustomRepScreen::sourceChosen()
{
    // The Sibling source is the fallback whenever neither of the other two buttons is checked.
    const CustomSource source = m_students->isChecked() ? CustomSource::Students
                                : m_fees->isChecked()   ? CustomSource::FeeRecord
                                                        : CustomSource::FeeRecordSibling;
    m_fields->clear();
    m_order->clear();
    for (const QString& f : customReportFields(source)) {
        auto* item = new QListWidgetItem(f, m_fields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_order->addItem(f);
    }
    // Students uses session and gender. Both fee sources use month and balance limit instead.
    // Sibling also turns off class and section.
    const bool students = source == CustomSource::Students;
    m_session->setEnabled(students);
    m_gender->setEnabled(students);
    m_month->setEnabled(!students);
    m_balLimit->setEnabled(!students);
    m_class->setEnabled(source != CustomSource::FeeRecordSibling);
    m_section->setEnabled(source != CustomSource::FeeRecordSibling);
    // The order of these items matters, because request() casts the status index directly to
    // CustomReportRequest::Status. "Non Active" (index 2) is offered only for the pupils' list.
    m_status->clear();
    m_status->addItems(students ? QStringList{QStringLiteral("All"), QStringLiteral("Active Only"), QStringLiteral("Non Active")}
                                : QStringList{QStringLiteral("All"), QStringLiteral("Active Only")});
}

CustomReportRequest CustomRepScreen::request() const
{
    CustomReportRequest r;
    r.source = m_students->isChecked() ? CustomSource::Students
               : m_fees->isChecked()   ? CustomSource::FeeRecord
                                       : CustomSource::FeeRecordSibling;
    // Ticked fields are collected in list order, not in the order they were ticked. That order
    // also becomes the order of the grid's columns.
    for (int i = 0; i < m_fields->count(); ++i)
        if (m_fields->item(i)->checkState() == Qt::Checked)
            r.fields << m_fields->item(i)->text();
    r.orderBy = m_order->currentText();
    r.session = m_session->currentText();
    r.mont = m_month->currentText();
    // A blank class or section has an invalid id, which gives 0 here.
    r.classId = ui::chosenId(m_class).toLongLong();
    r.secId = ui::chosenId(m_section).toLongLong();
    r.gender = m_gender->currentText();
    // std::max turns the -1 of an empty status list into index 0.
    r.status = CustomReportRequest::Status(std::max(0, m_status->currentIndex()));
    // Blank or non-numeric text gives a limit of 0.
    r.balanceLimit = m_balLimit->text().trimmed().toLongLong();
    return r;
}

int CustomRepScreen::rowsShown() const
{
    return m_model->rowCount();
}

void CustomRepScreen::showReport()
{
    attempt([&] {
        const CustomReportRequest r = request();
        const Query q = customReportQuery(r);
        std::vector<Row> rows = db().rows(q.sql, q.binds);
        // The count is the number of rows fetched, and it is set before the rows are moved into
        // the model.
        m_records->setText(QStringLiteral("Records : %1").arg(rows.size()));
        // The ticked field names become the column headers for the moved rows.
        m_model->setRows(r.fields, std::move(rows));
    });
}

void CustomRepScreen::exportGrid()
{
    // Exports whatever the model currently holds, which is the result of the last Show, under the
    // name "CustomReport".
    exportGridWithMessages(this, *m_model, nullptr, QStringLiteral("CustomReport"));
}

} // namespace school::fees
