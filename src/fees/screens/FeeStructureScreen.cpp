/*
 * Edits the fee structure of a class for a session, with one box per fee head, a grid of the
 * session's structures, and Save, New, Delete, Print and Close buttons. Choosing a session
 * refreshes the grid and enables Save and Delete only for the application's current session.
 * Double-clicking a grid row loads that structure and sets m_editingId. Save passes m_editingId
 * on, and Delete requires it. New clears it, sets every box to zero and shows the next id. Saving
 * and removing go through FeeStructures, which is given the rights and the current session.
 */
#include "fees/screens/FeeStructureScreen.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/Validators.h"

#include "fees/FeeStructure.h"
#include "fees/FeeStructureReport.h"
#include "core/screens/RowsTableModel.h"
#include "reports/screens/ReportPreview.h"
#include "core/DataHelpers.h"
#include "core/screens/Messages.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace school::fees {

namespace {


} // namespace

// The session list is filled before its signal is connected, so adding items does not fire
// sessionChanged. It is then called once by hand, and newStructure shows the next free id.
FeeStructureScreen::FeeStructureScreen(AppContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmFee"));
    setWindowTitle(QStringLiteral("Fee Structure"));

    m_session = new QComboBox(this);
    m_session->setObjectName(QStringLiteral("cboSession"));
    m_session->setEditable(false);
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("txtID"));
    m_id->setReadOnly(true);
    m_id->setMaximumWidth(90);
    m_class = new QComboBox(this);
    m_class->setObjectName(QStringLiteral("cboClass"));
    m_class->setEditable(false);
    m_class->setMinimumWidth(240);
    m_class->setMaximumWidth(320);
    m_session->setMinimumWidth(120);
    m_session->setMaximumWidth(160);

    auto* top = new QFormLayout;
    top->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    top->addRow(QStringLiteral("Session:"), m_session);
    top->addRow(QStringLiteral("Fee ID:"), m_id);
    top->addRow(QStringLiteral("Class :"), m_class);

    // One box per head: digits only (typing or pasting anything else is refused), the whole
    // text selected on entry, Enter and the arrow keys move between boxes.
    auto* heads = new QGroupBox(QStringLiteral("Fee Heads"), this);
    auto* grid = new QGridLayout(heads);
    // One validator serves all boxes. It accepts from zero to 12 digits, so a box may be left
    // empty while typing.
    const auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}")), this);
    // The heads are split into two columns, and the first takes the extra head when the count is
    // odd. Example: 9 heads give perColumn 5, so heads 0 to 4 go in grid columns 0 and 1, heads 5
    // to 8 go in columns 3 and 4, and column 2 is a 30-pixel gap.
    const int perColumn = (kFeeColumnCount + 1) / 2;
    for (int i = 0; i < kFeeColumnCount; ++i) {
        const FeeColumn c = kFeeColumns[std::size_t(i)];
        auto* e = new QLineEdit(heads);
        e->setObjectName(QStringLiteral("txt") + feeColumnName(c));
        e->setValidator(validator);
        school::ui::explainRefusedInput(e, school::ui::refusedAmountMessage());
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(110);
        // Select-on-focus and Up/Down navigation for each box are handled in eventFilter.
        e->installEventFilter(this);
        // Enter moves to the next box, and from the last box to Save. m_save is assigned after
        // this loop, but the lambda runs only on a key press, when it is already set.
        connect(e, &QLineEdit::returnPressed, this, [this, i] {
            if (i + 1 < kFeeColumnCount)
                m_boxes[std::size_t(i + 1)]->setFocus();
            else
                m_save->setFocus();
        });
        m_boxes[std::size_t(i)] = e;
        auto* label = new QLabel(feeColumnCaption(c), heads);
        label->setBuddy(e);
        const int row = i % perColumn;
        const int col = (i / perColumn) * 2;
        grid->addWidget(label, row, col == 0 ? 0 : 3);
        grid->addWidget(e, row, col == 0 ? 1 : 4, Qt::AlignLeft);
    }
    grid->setColumnMinimumWidth(2, 30);
    grid->setColumnStretch(4, 1);
    grid->setHorizontalSpacing(12);

    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    m_new = new QPushButton(QStringLiteral("&New"), this);
    m_new->setObjectName(QStringLiteral("cmdNew"));
    m_delete = new QPushButton(QStringLiteral("&Delete"), this);
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
    m_printButton = new QPushButton(QStringLiteral("&Print"), this);
    m_printButton->setObjectName(QStringLiteral("cmdPrint"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_save, m_new, m_delete, m_printButton, m_close})
        buttons->addWidget(b);
    buttons->addStretch();

    m_model = new ui::RowsTableModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdFee"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setDefaultSectionSize(72);

    auto* upper = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(heads);
    upper->addLayout(left, 1);
    upper->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(upper);
    outer->addWidget(m_grid, 1);

    connect(m_save, &QPushButton::clicked, this, &FeeStructureScreen::save);
    connect(m_new, &QPushButton::clicked, this, &FeeStructureScreen::newStructure);
    connect(m_delete, &QPushButton::clicked, this, &FeeStructureScreen::deleteStructure);
    connect(m_printButton, &QPushButton::clicked, this, &FeeStructureScreen::print);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadRow(i.row()); });

    // Print is offered to users who may view the section.
    m_printButton->setVisible(rights().can(Section::FeeDefining, Right::View));

    attempt([&] {
        m_session->addItems(FeeStructures::sessions(db()));
        for (const ListItem& item : FillListItems(db(), QStringLiteral("select ClassID, Name from Classes order by ClassID, Name"),
                                                  {}, true, false))
            m_class->addItem(item.text, item.id);
    });
    // The first session in the order given by FeeStructures::sessions is chosen, or none when the
    // list is empty.
    m_session->setCurrentIndex(m_session->count() > 0 ? 0 : -1);
    connect(m_session, &QComboBox::currentIndexChanged, this, &FeeStructureScreen::sessionChanged);
    sessionChanged();
    newStructure();
    resize(860, 620);
}

QString FeeStructureScreen::chosenSession() const
{
    return m_session->currentText();
}

// An empty session never counts as current, even when the application's current session is also
// empty.
void FeeStructureScreen::sessionChanged()
{
    // Structures of past sessions are read-only.
    const bool current = !chosenSession().isEmpty() && chosenSession() == m_ctx.currentSession;
    m_save->setEnabled(current);
    m_delete->setEnabled(current);
    refreshGrid();
}

void FeeStructureScreen::refreshGrid()
{
    attempt([&] {
        m_model->setRows(FeeStructures::gridHeaders(), FeeStructures::gridRows(db(), chosenSession()));
        // The column width is set again after each refresh.
        m_grid->setColumnWidth(2, 110);
    });
}

// Clearing m_editingId makes the next save create a new structure. Save then replaces the shown id
// with the id it actually stored.
void FeeStructureScreen::newStructure()
{
    m_editingId.reset();
    for (QLineEdit* e : m_boxes)
        e->setText(QStringLiteral("0"));
    attempt([&] {
        m_id->setText(QString::number(FeeStructures::nextId(db())));
    });
}

// Matches the class by item data; when no item matches, the current class is left unchanged.
void FeeStructureScreen::selectClass(qint64 classId)
{
    for (int i = 0; i < m_class->count(); ++i) {
        if (Money::unitsOf(m_class->itemData(i)) == classId) {
            m_class->setCurrentIndex(i);
            return;
        }
    }
}

// For an unknown id nothing changes, the editing state included.
void FeeStructureScreen::showStructure(qint64 id)
{
    const auto s = FeeStructures::byId(db(), id);
    if (!s)
        return;
    m_editingId = s->id;
    m_id->setText(QString::number(s->id));
    selectClass(s->classId);
    for (FeeColumn c : kFeeColumns)
        box(c)->setText(QString::number(s->amount(c)));
}

// Rows out of range, and users without the Edit right, are ignored. Column 0 of the row must hold
// the structure id.
void FeeStructureScreen::loadRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (!allowed(Section::FeeDefining, Right::Edit))
        return;
    attempt([&] {
        showStructure(Money::unitsOf(m_model->row(row).value(0)));
    });
}

// The form carries the box text as typed, and with no class chosen classId is 0. On success the
// boxes show the saved amounts and the grid is reloaded. On failure the editing state and the
// boxes stay as they were.
void FeeStructureScreen::save()
{
    FeeStructureForm form;
    form.editingId = m_editingId;
    form.classId = m_class->currentIndex() >= 0 ? Money::unitsOf(m_class->currentData()) : 0;
    form.session = chosenSession();
    for (FeeColumn c : kFeeColumns)
        form.box(c) = box(c)->text();
    attempt([&] {
        const FeeStructure saved = FeeStructures::save(db(), rights(), m_ctx.currentSession, form);
        m_editingId = saved.id;
        m_id->setText(QString::number(saved.id));
        for (FeeColumn c : kFeeColumns)
            box(c)->setText(QString::number(saved.amount(c)));
        refreshGrid();
    });
}

// Delete needs the Delete right, a loaded structure and the user's confirmation. After removal the
// grid is reloaded and the form is reset to a new structure.
void FeeStructureScreen::deleteStructure()
{
    if (!allowed(Section::FeeDefining, Right::Delete))
        return;
    if (!m_editingId)
        return;   // nothing saved is shown
    if (!ui::ask(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete this fee structure?")))
        return;
    attempt([&] {
        FeeStructures::remove(db(), rights(), m_ctx.currentSession, *m_editingId);
        refreshGrid();
        newStructure();
    });
}

// When the m_print hook is set, it receives the session and the built-in report is skipped.
void FeeStructureScreen::print()
{
    if (!allowed(Section::FeeDefining, Right::View))
        return;
    if (m_print) {
        m_print(chosenSession());
        return;
    }
    // The preview shows its own message ("Error in Printing") should the run fail.
    report::ShowReport(this, db(), feeStructureReportLayout(chosenSession()), feeStructureReportSql(), {chosenSession()},
                       feeStructureReportFlags());
}

// Selecting all on FocusIn is deferred with a zero timer so it runs after the line edit's own
// focus handling, which would otherwise undo the selection. Up and Down move to the previous or
// next box. At either end the key is still consumed and focus stays put. All other events go to
// the base class.
bool FeeStructureScreen::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, e, &QLineEdit::selectAll);
    } else if (e && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const auto it = std::find(m_boxes.begin(), m_boxes.end(), e);
            if (it != m_boxes.end()) {
                const int i = int(it - m_boxes.begin()) + (key == Qt::Key_Down ? 1 : -1);
                if (i >= 0 && i < kFeeColumnCount)
                    m_boxes[std::size_t(i)]->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace school::fees
