/*
 * Builds the fee reminder window, where the user picks a fee month, class, section, minimum
 * balance or a searched pupil, then prints reminders in one of several layouts or prints sibling
 * vouchers. The pick lists, the balance and the pupils found by search() all feed filter().
 * countSelected() runs that filter to show how many pupils match, and print() passes it, with
 * settings() and context(), to the report or HTML writer. m_loading silences counting and settings
 * saving while lists are filled. search() narrows the selection to one pupil or that pupil's
 * sibling group, and printSiblings() reuses that group.
 */
#include "fees/screens/FeeRemScreen.h"

#include "core/DataHelpers.h"
#include "core/OptionsSettings.h"
#include "core/screens/DateBox.h"
#include "core/screens/RowsTableModel.h"
#include "core/screens/ScreenKit.h"
#include "reports/SystemOpener.h"
#include "reports/screens/ReportPreview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace school::fees {

FeeRemScreen::FeeRemScreen(AppContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmFeeRem"));
    setWindowTitle(QStringLiteral("Fee Reminder"));

    m_month = ui::pickList("cmbMonth");
    m_class = ui::pickList("cmbClass");
    m_section = ui::pickList("cmbSection");
    m_selected = new QLabel;
    m_selected->setObjectName(QStringLiteral("lblSelected"));
    m_balance = ui::digitsEdit("txtBalance");
    m_search = ui::lineEdit("txtSearch");
    m_list = ui::gridView("grdStudents");
    m_listModel = new ui::RowsTableModel(this);
    m_list->setModel(m_listModel);

    auto* pick = new QFormLayout;
    pick->addRow(QStringLiteral("Month:"), m_month);
    pick->addRow(QStringLiteral("Class:"), m_class);
    pick->addRow(QStringLiteral("Section:"), m_section);
    pick->addRow(QString(), m_selected);
    auto* balanceFrame = new QGroupBox(QStringLiteral("Balance"));
    balanceFrame->setObjectName(QStringLiteral("fraBalance"));
    auto* bl = new QFormLayout(balanceFrame);
    bl->addRow(QStringLiteral("Balance Greater than or Equal to"), m_balance);
    pick->addRow(balanceFrame);
    pick->addRow(QStringLiteral("St ID or Name:"), m_search);

    auto* layouts = new QGroupBox(QStringLiteral("Print on Page Size  (Set Printer Page to A4 size)"));
    layouts->setObjectName(QStringLiteral("fraLayouts"));
    auto* ll = new QGridLayout(layouts);
    m_layouts = new QButtonGroup(this);
    // There is one radio button per reminder layout, and each button's id equals the layout's enum
    // value, so checkedId() converts straight back to a ReminderLayout in settings() and
    // layoutChosen().
    for (int k = 0; k < kReminderLayoutCount; ++k) {
        auto* b = new QRadioButton(reminderLayoutCaption(ReminderLayout(k)).trimmed());
        b->setObjectName(QStringLiteral("optLayout%1").arg(k));
        m_layouts->addButton(b, k);
        ll->addWidget(b, k, 0);
    }
    m_spacing = new QSpinBox;
    m_spacing->setObjectName(QStringLiteral("txtSpacing"));
    m_spacing->setRange(0, 50);
    // The spacing box sits on the grid row of the Html layout's button, because layoutChosen()
    // enables it only for that layout.
    ll->addWidget(m_spacing, int(ReminderLayout::Html), 1);

    m_particulars = new QGroupBox(QStringLiteral("Particulars"));
    m_particulars->setObjectName(QStringLiteral("fraParticulars"));
    auto* pl = new QFormLayout(m_particulars);
    m_issue = ui::dateBox("dtIssue");
    m_due = ui::dateBox("dtDue");
    m_lateFine = new QSpinBox;
    m_lateFine->setObjectName(QStringLiteral("txtLateFine"));
    // The late fine is a whole percentage from 0 to 100; settings() stores it as lateFeePercent.
    m_lateFine->setRange(0, 100);
    m_bankAccount = ui::lineEdit("txtBankAcc");
    m_bankAccount->setMaxLength(200);
    pl->addRow(QStringLiteral("Issue Date:"), m_issue);
    pl->addRow(QStringLiteral("Due Date:"), m_due);
    pl->addRow(QStringLiteral("Late Fee Fine Aftre Due Date: (%)"), m_lateFine);
    pl->addRow(QStringLiteral("Bank Account # for Fee Receiving"), m_bankAccount);

    auto* siblings = new QGroupBox(QStringLiteral("Siblings"));
    siblings->setObjectName(QStringLiteral("fraSiblings"));
    auto* sl = new QVBoxLayout(siblings);
    m_allSiblings = new QCheckBox(QStringLiteral("All Siblings Joint Report"));
    m_allSiblings->setObjectName(QStringLiteral("chkAllSiblings"));
    m_groupSiblings = new QRadioButton(QStringLiteral("Group Siblings"));
    m_groupSiblings->setObjectName(QStringLiteral("optGroupSiblings"));
    m_groupSiblings->setChecked(true);
    m_singles = new QRadioButton(QStringLiteral("Singles"));
    m_singles->setObjectName(QStringLiteral("optSingles"));
    m_siblingShort = new QCheckBox(QStringLiteral("Siblings short receipt"));
    m_siblingShort->setObjectName(QStringLiteral("chkSiblingShort"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_allSiblings, m_groupSiblings, m_singles, m_siblingShort})
        sl->addWidget(w);

    m_print = ui::button("cmdPrint", QStringLiteral("Print"));
    m_printSiblings = ui::button("cmdPrintSib", QStringLiteral("Print Siblings"));
    QPushButton* close = ui::button("cmdClose", QStringLiteral("Close"));
    // Both print buttons use the same test: View right on either fee creation or fee collection is
    // enough. enableFor is given the View rights message for when both are missing.
    for (QPushButton* b : {m_print, m_printSiblings}) {
        const bool may = rights().can(Section::FeeCreation, Right::View) || rights().can(Section::FeeCollection, Right::View);
        ui::enableFor(b, may, rightsMessage(Right::View));
    }

    auto* left = new QVBoxLayout;
    left->addLayout(pick);
    left->addWidget(m_list, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(layouts);
    right->addWidget(m_particulars);
    right->addWidget(siblings);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(columns, 1);
    main->addLayout(ui::buttonRow({m_print, m_printSiblings, close}));

    // A class change refills the sections before counting. Section, month and balance changes
    // recount directly. Search runs only when Return is pressed, not on each keystroke.
    connect(m_class, &QComboBox::currentIndexChanged, this, &FeeRemScreen::classChosen);
    connect(m_section, &QComboBox::currentIndexChanged, this, &FeeRemScreen::countSelected);
    connect(m_month, &QComboBox::currentIndexChanged, this, &FeeRemScreen::countSelected);
    connect(m_balance, &QLineEdit::textChanged, this, &FeeRemScreen::countSelected);
    connect(m_search, &QLineEdit::returnPressed, this, &FeeRemScreen::search);
    connect(m_layouts, &QButtonGroup::idClicked, this, &FeeRemScreen::layoutChosen);
    connect(m_spacing, &QSpinBox::valueChanged, this, &FeeRemScreen::saveSettings);
    connect(m_lateFine, &QSpinBox::valueChanged, this, &FeeRemScreen::saveSettings);
    connect(m_bankAccount, &QLineEdit::editingFinished, this, &FeeRemScreen::saveSettings);
    connect(m_print, &QPushButton::clicked, this, &FeeRemScreen::print);
    connect(m_printSiblings, &QPushButton::clicked, this, &FeeRemScreen::printSiblings);
    connect(close, &QPushButton::clicked, this, &FeeRemScreen::closeScreen);
    // Without a database the window stays empty, since loadLists() reads everything through db().
    if (hasDb())
        loadLists();
}

void FeeRemScreen::loadLists()
{
    // While the lists fill, their change signals would each trigger a count or a settings save;
    // m_loading turns those calls into no-ops.
    m_loading = true;
    ui::attempt(this, [&] {
        m_month->clear();
        // Months are listed newest first by SNO, and each item carries its month text as data.
        for (const QVariant& m : db().column(QStringLiteral("select Mont from FeeMonthCrt order by SNO desc")))
            m_month->addItem(m.toString(), m);
        // A leading blank entry with an invalid id stands for "no class". chosenId() then yields
        // an invalid QVariant, which filter() turns into 0.
        std::vector<ListItem> classes{{QString(), QVariant()}};
        const auto rows = FillListItems(db(), QStringLiteral("select ClassID, Name from Classes order by ClassID"), {}, true, false);
        classes.insert(classes.end(), rows.begin(), rows.end());
        ui::fillPickList(m_class, classes);
        const ReminderSettings s = ReminderSettings::read(db());
        // If the saved layout has no button, nothing is checked and checkedId() stays -1, which
        // settings() clamps to layout 0.
        if (QAbstractButton* b = m_layouts->button(int(s.layout)))
            b->setChecked(true);
        m_spacing->setValue(s.htmlSpacing);
        m_lateFine->setValue(int(s.lateFeePercent));
        m_bankAccount->setText(s.bankAccount);
        m_issue->setDate(QDate::currentDate());
        // The due date falls back to today when the application holds no valid fee due date.
        m_due->setDate(app().feeDueDate.isValid() ? app().feeDueDate : QDate::currentDate());
    });
    // Loading is switched off before these two calls on purpose. classChosen() then ends with one
    // real count, and layoutChosen() sets the panel visibility and saves the loaded settings once.
    m_loading = false;
    classChosen();
    layoutChosen();
}

void FeeRemScreen::classChosen()
{
    // The caller's m_loading is saved and restored, so refilling sections raises no count of its
    // own. A call made during loading also stays quiet, because countSelected() checks the
    // restored flag.
    const bool was = m_loading;
    m_loading = true;
    ui::attempt(this, [&] {
        std::vector<ListItem> sections{{QString(), QVariant()}};
        const QVariant classId = ui::chosenId(m_class);
        // With the blank class chosen, only the blank section is offered.
        if (classId.isValid()) {
            const auto rows = FillListItems(db(), QStringLiteral("select SecID, NAME from Sect where ClassID = ? order by SecID"),
                                            {classId}, true, false);
            sections.insert(sections.end(), rows.begin(), rows.end());
        }
        ui::fillPickList(m_section, sections);
    });
    m_loading = was;
    countSelected();
}

void FeeRemScreen::countSelected()
{
    if (m_loading || !hasDb())
        return;
    ui::attempt(this, [&] {
        // The label shows how many pupils reminderPupils() returns for the current filter. Errors
        // go through ui::attempt instead of leaving the slot.
        m_selected->setText(QStringLiteral("Selected : ") + QString::number(reminderPupils(db(), filter()).size()));
    });
}

ReminderFilter FeeRemScreen::filter() const
{
    ReminderFilter f;
    // The month is taken from the displayed text. Blank class and section picks give 0 through
    // toLongLong on an invalid QVariant.
    f.mont = m_month->currentText();
    f.classId = ui::chosenId(m_class).toLongLong();
    f.secId = ui::chosenId(m_section).toLongLong();
    // Empty or non-numeric balance text gives 0; for example, "500" gives 500.
    f.minBalance = m_balance->text().trimmed().toLongLong();
    // These are the pupils listed by the last search. The list is empty after a cleared or
    // fruitless search.
    f.stids = m_chosen;
    return f;
}

ReminderSettings FeeRemScreen::settings() const
{
    ReminderSettings s;
    // checkedId() is -1 when no layout button is checked; std::max turns that into layout 0.
    s.layout = ReminderLayout(std::max(0, m_layouts->checkedId()));
    s.htmlSpacing = m_spacing->value();
    s.lateFeePercent = m_lateFine->value();
    // A blank bank account field is replaced by a fixed default account text, so the saved and
    // printed value is never empty.
    s.bankAccount = m_bankAccount->text().trimmed().isEmpty() ? QStringLiteral("00000-00000000-00")
                                                               : m_bankAccount->text().trimmed();
    return s;
}

void FeeRemScreen::layoutChosen()
{
    // Issue date, due date, late fine and bank account are shown only for the Bank layout, and
    // spacing is editable only for Html. Every layout change is then saved.
    m_particulars->setVisible(m_layouts->checkedId() == int(ReminderLayout::Bank));
    m_spacing->setEnabled(m_layouts->checkedId() == int(ReminderLayout::Html));
    saveSettings();
}

void FeeRemScreen::saveSettings()
{
    // The choices are kept for the next time only for a user who may change them.
    if (m_loading || !hasDb() || !rights().can(Section::FeeCreation, Right::Edit))
        return;
    attempt([&] { saveReminderSettings(db(), rights(), settings()); });
}

void FeeRemScreen::search()
{
    const QString text = m_search->text().trimmed();
    // Each search starts over. A fruitless or empty search leaves no chosen pupils and group 0, so
    // filter() is not narrowed to pupils and printSiblings() cannot use a short receipt.
    m_chosen.clear();
    m_group = 0;
    if (text.isEmpty()) {
        m_listModel->setRows({}, {});
        countSelected();
        return;
    }
    attempt([&] {
        // Text that parses as a number is matched as a StID and also against names. Otherwise -1
        // is bound as the id and the name pattern does the matching. For example, "1024" matches
        // pupil 1024 or any name containing 1024.
        bool isId = false;
        const qint64 id = text.toLongLong(&isId);
        const std::vector<Row> hits = db().rows(
            QStringLiteral("select StID from QStudent where StID = ? or lower(Name) like ? escape '!' order by Name"),
            {isId ? id : -1, likeContains(text)});
        if (hits.empty())
            return;
        // Only the first hit in name order is used, even when several pupils match.
        const qint64 stid = hits.front()[0].toLongLong();
        const Lookup group = db().lookup(QStringLiteral("select SBGID from Sibling where STID = ?"), {stid});
        // A pupil with no Sibling row gets group 0, which selects the single-pupil query below.
        m_group = group.hasValue() ? group.value.toLongLong() : 0;
        std::vector<Row> rows;
        const QString sql = QStringLiteral(
            "select QStudent.StID, QStudent.Name, QStudent.FName, QStudent.ClassName, QStudent.SecName, "
            "coalesce(MonthFee.Bal, 0) from QStudent left join MonthFee on MonthFee.STID = QStudent.StID and MonthFee.Mont = ? ");
        // With a group, every member is listed in StID order. Balances come from the application's
        // current fee month, not the month picked above, and a pupil with no MonthFee row shows 0.
        if (m_group > 0)
            rows = db().rows(sql + QStringLiteral("where QStudent.StID in (select STID from Sibling where SBGID = ?) "
                                                  "order by QStudent.StID"),
                             {app().currentFeeMonth, m_group});
        else
            rows = db().rows(sql + QStringLiteral("where QStudent.StID = ?"), {app().currentFeeMonth, stid});
        // The listed StIDs become m_chosen, which filter() passes on as stids.
        for (const Row& r : rows)
            m_chosen.push_back(r[0].toLongLong());
        m_listModel->setRows({QStringLiteral("StID"), QStringLiteral("Name"), QStringLiteral("FName"),
                              QStringLiteral("ClassName"), QStringLiteral("SecName"), QStringLiteral("Bal")},
                             std::move(rows));
    });
    countSelected();
}

ReminderContext FeeRemScreen::context() const
{
    ReminderContext c;
    c.session = app().currentSession;
    c.dueDate = m_due->date();
    c.issueDate = m_issue->date();
    c.today = QDate::currentDate();
    // The note text is read from the options only when a database is open and the reminder note
    // option is on.
    if (hasDb()) {
        const OptionsState o = loadOptionsState(db());
        if (o.reminderNote)
            c.noteText = o.reminderText;
    }
    return c;
}

HtmlVoucherInput FeeRemScreen::htmlInput() const
{
    HtmlVoucherInput in;
    in.schoolName = app().schoolName;
    in.schoolAddress = app().schoolAddress;
    in.monogramPath = app().paths.logoFile();
    // HTML vouchers look for their pictures in the "Student Images" folder under the data folder.
    in.folder = QDir(app().paths.dataFolder).filePath(QStringLiteral("Student Images"));
    return in;
}

void FeeRemScreen::print()
{
    attempt([&] {
        const ReminderSettings s = settings();
        // The Html layout writes a page file, keeps its path in m_lastPage and opens it with the
        // system. Every other layout goes to the report preview instead.
        if (s.layout == ReminderLayout::Html) {
            m_lastPage = writeHtmlVouchers(db(), s, context(), filter(), htmlInput());
            SystemOpener::instance().open(m_lastPage);
            return;
        }
        report::ShowDocument(this, runReminder(db(), s, context(), filter()));
    });
}

void FeeRemScreen::printSiblings()
{
    attempt([&] {
        // The short receipt is printed only when it is ticked and the last search found a sibling
        // group. Otherwise HTML sibling vouchers are written for the picked month: grouped or
        // single, as the radio buttons choose, with the folder taken from the application's
        // windows folder.
        if (m_siblingShort->isChecked() && m_group > 0) {
            report::ShowDocument(this, runSiblingShortReceipt(db(), m_group, m_month->currentText(), QDate::currentDate()));
            return;
        }
        HtmlVoucherInput in = htmlInput();
        in.folder = app().paths.windowsFolder;
        m_lastPage = writeSiblingVouchers(db(), context(), m_month->currentText(), m_groupSiblings->isChecked(), in,
                                          app().computerName);
        SystemOpener::instance().open(m_lastPage);
    });
}

} // namespace school::fees
