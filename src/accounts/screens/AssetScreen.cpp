/*
 * Keeps a register of fixed assets, with a form for one asset beside a grid of all of them. m_sno
 * holds the serial of the asset being edited, or 0 for a new one. loadRow sets it from a
 * double-clicked row, save replaces it with the number saveAsset returns, and clear resets it
 * while showing the next proposed number. The total cost box is derived from quantity and unit
 * cost whenever either changes.
 */
#include "accounts/screens/AssetScreen.h"

#include "accounts/AccountsReports.h"
#include "accounts/screens/BooksWidgets.h"
#include "core/screens/RowsTableModel.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "reports/screens/ReportPreview.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::accounts {

AssetScreen::AssetScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmFAss"));
    setWindowTitle(QStringLiteral("Fixed Assets"));
    m_snoLabel = new QLabel;
    m_snoLabel->setObjectName(QStringLiteral("lblSNo"));
    m_name = ui::lineEdit("txtName");
    m_details = ui::lineEdit("txtDetails");
    m_qty = ui::digitsEdit("txtQty");
    m_qty->setMaxLength(9);
    m_cost = ui::digitsEdit("txtCost");
    m_cost->setMaxLength(9);
    m_total = ui::lineEdit("txtTotal");
    m_total->setReadOnly(true);
    m_grid = booksGrid("grdAssets", &m_model);

    QFormLayout* form = nullptr;
    QWidget* page = ui::formPage(form, m_grid, "fraAssets", QStringLiteral("Assets"));
    form->addRow(QStringLiteral("SNO."), m_snoLabel);
    form->addRow(QStringLiteral("Assets Name:"), m_name);
    form->addRow(QStringLiteral("Details:"), m_details);
    form->addRow(QStringLiteral("Quantity:"), m_qty);
    form->addRow(QStringLiteral("Unit Cost:"), m_cost);
    form->addRow(QStringLiteral("Total Cost:"), m_total);

    const ui::EntryButtons b = ui::entryButtons();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(booksHeading("lblHeading", QStringLiteral("Fixed Assets")));
    outer->addWidget(page, 1);
    outer->addLayout(b.row);
    resize(820, 560);

    // Save is enabled with either right because the same button both adds and updates, depending
    // on m_sno.
    b.save->setEnabled(rights().can(kAssetSection, Right::Save) || rights().can(kAssetSection, Right::Edit));
    enableFor(b.remove, kAssetSection, Right::Delete);
    enableFor(b.report, kAssetSection, Right::View);
    connect(b.save, &QPushButton::clicked, this, &AssetScreen::save);
    connect(b.remove, &QPushButton::clicked, this, &AssetScreen::remove);
    connect(b.report, &QPushButton::clicked, this, &AssetScreen::report);
    connect(b.clear, &QPushButton::clicked, this, &AssetScreen::clear);
    connect(b.close, &QPushButton::clicked, this, [this] { closeScreen(); });
    connect(m_qty, &QLineEdit::textChanged, this, &AssetScreen::recomputeTotal);
    connect(m_cost, &QLineEdit::textChanged, this, &AssetScreen::recomputeTotal);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadRow(i.row()); });
    // Pressing Enter steps focus from name to details, then quantity, then unit cost.
    connect(m_name, &QLineEdit::returnPressed, m_details, qOverload<>(&QWidget::setFocus));
    connect(m_details, &QLineEdit::returnPressed, m_qty, qOverload<>(&QWidget::setFocus));
    connect(m_qty, &QLineEdit::returnPressed, m_cost, qOverload<>(&QWidget::setFocus));
    // The grid is loaded before clear, which sets up a blank form showing the next proposed
    // number.
    refreshGrid();
    clear();
}

void AssetScreen::recomputeTotal()
{
    // The total is shown only when both boxes parse and neither exceeds Money::kMaxAmount;
    // quantity 3 and unit cost 250 give units(250).times(3), that is 750 in Money's text format,
    // while an empty box blanks the total.
    bool okQ = false, okC = false;
    const qint64 q = m_qty->text().toLongLong(&okQ);
    const qint64 c = m_cost->text().toLongLong(&okC);
    m_total->setText(okQ && okC && q <= Money::kMaxAmount && c <= Money::kMaxAmount
                         ? Money::units(c).times(q).text()
                         : QString());
}

void AssetScreen::refreshGrid()
{
    std::vector<Row> rows;
    if (!attempt([&] { rows = db().rows(assetList().sql); }))
        return;
    // Columns 4 and 5 are unit cost and total, converted with Money::unitsOf for display.
    for (Row& r : rows) {
        r[4] = Money::unitsOf(r[4]);
        r[5] = Money::unitsOf(r[5]);
    }
    showRows(m_grid, m_model, {QStringLiteral("SNO"), QStringLiteral("Name"), QStringLiteral("Details"), QStringLiteral("Qty"),
                               QStringLiteral("Cost"), QStringLiteral("Total")},
             std::move(rows), 2);
}

void AssetScreen::loadRow(int row)
{
    // Opening a row for editing needs the Edit right.
    if (!allowed(kAssetSection, Right::Edit))
        return;
    std::optional<Asset> a;
    // The serial in column 0 is re-read from the database, and a missing asset leaves the form
    // untouched.
    if (!attempt([&] { a = loadAsset(db(), m_model->row(row)[0].toLongLong()); }) || !a)
        return;
    m_sno = a->sno;
    m_snoLabel->setText(QString::number(a->sno));
    m_name->setText(a->name);
    m_details->setText(a->details.trimmed());
    // setText fires textChanged, so the total recomputes from these two values.
    m_qty->setText(QString::number(a->quantity));
    m_cost->setText(QString::number(a->unitCost));
}

void AssetScreen::save()
{
    qint64 sno = 0;
    // The raw box texts go to saveAsset with m_sno, where 0 means a new asset; the returned serial
    // is kept so a second save updates the same record.
    if (!attempt([&] { sno = saveAsset(db(), rights(), {m_sno, m_name->text(), m_details->text(), m_qty->text(), m_cost->text()}); }))
        return;
    m_sno = sno;
    m_snoLabel->setText(QString::number(sno));
    refreshGrid();
}

void AssetScreen::remove()
{
    // There is nothing to delete until an asset is loaded or saved, so a new form skips the
    // prompt.
    if (m_sno <= 0 || !ui::askYesNo(this, QStringLiteral("Assets"), QStringLiteral("Are you sure to delete this record?")))
        return;
    if (attempt([&] { deleteAsset(db(), rights(), m_sno); })) {
        clear();
        refreshGrid();
    }
}

void AssetScreen::report()
{
    attempt([&] { report::ShowDocument(this, runAccountsReport(db(), assetReport(db(), rights()))); });
}

void AssetScreen::clear()
{
    // The label shows the proposed serial, or 1 if the lookup fails, but m_sno stays 0 so the next
    // save creates a record.
    m_sno = 0;
    qint64 next = 1;
    attempt([&] { next = proposedAssetNumber(db()); });
    m_snoLabel->setText(QString::number(next));
    for (QLineEdit* e : {m_name, m_details, m_qty, m_cost, m_total})
        e->clear();
    m_name->setFocus();
}

} // namespace school::accounts
