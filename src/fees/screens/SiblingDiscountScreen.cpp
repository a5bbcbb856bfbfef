/*
 * Shows one combo per sibling position, each listing the texts siblingRatioText gives for 0 to 100
 * percent, so a combo's index equals its percentage. The constructor loads the stored ratios and
 * selects the matching index in each combo. save turns the shown texts back into numbers with
 * siblingRatioValue and stores them. apply sends the shown texts and the context's current session
 * to SiblingDiscounts::apply under a wait cursor. Each action shows a success message only when
 * attempt reports success.
 */
#include "fees/screens/SiblingDiscountScreen.h"
#include "core/screens/ScreenKit.h"

#include "core/screens/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace school::fees {

SiblingDiscountScreen::SiblingDiscountScreen(AppContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSibDisc"));
    setWindowTitle(QStringLiteral("Sibling Discount"));

    auto* frame = new QGroupBox(QStringLiteral("Sibling Discount Management"), this);
    frame->setObjectName(QStringLiteral("fraSibling"));
    auto* grid = new QGridLayout(frame);
    auto* heading = new QLabel(QStringLiteral("Concession %"), frame);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 2);
    QStringList percents;
    // The list has 101 entries, so the item at index p is the text for p percent; the loading code
    // relies on this when it uses a stored ratio as an index.
    for (int p = 0; p <= 100; ++p)
        percents << siblingRatioText(p);
    // Positions count from 1. Position pos goes in grid row pos, below the heading in row 0, and
    // in m_lists slot pos - 1.
    for (int pos = 1; pos <= kSiblingPositions; ++pos) {
        auto* number = new QLabel(QString::number(pos) + QLatin1Char('.'), frame);
        auto* caption = new QLabel(siblingPositionCaption(pos), frame);
        auto* list = new QComboBox(frame);
        list->setObjectName(QStringLiteral("cboDisc%1").arg(pos));
        list->setEditable(false);
        list->addItems(percents);
        list->setMinimumWidth(90);
        // Linking the caption to its combo lets the label pass keyboard focus to the list.
        caption->setBuddy(list);
        grid->addWidget(number, pos, 0);
        grid->addWidget(caption, pos, 1);
        grid->addWidget(list, pos, 2);
        m_lists[std::size_t(pos - 1)] = list;
    }
    grid->setColumnStretch(1, 1);

    auto* save = new QPushButton(QStringLiteral("&Save"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* apply = new QPushButton(QStringLiteral("&Apply"), this);
    apply->setObjectName(QStringLiteral("cmdApply"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(apply);
    buttons->addWidget(close);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    outer->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &SiblingDiscountScreen::save);
    connect(apply, &QPushButton::clicked, this, &SiblingDiscountScreen::apply);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    attempt([&] {
        const SiblingRatios ratios = SiblingDiscounts::load(db());
        for (int i = 0; i < kSiblingPositions; ++i)
            m_lists[std::size_t(i)]->setCurrentIndex(qBound(0, ratios[std::size_t(i)], 100));
    });
    resize(420, 400);
}

void SiblingDiscountScreen::save()
{
    // Value-initialised, so every slot starts at zero before the loop fills each position.
    SiblingRatios ratios{};
    for (int i = 0; i < kSiblingPositions; ++i)
        ratios[std::size_t(i)] = siblingRatioValue(m_lists[std::size_t(i)]->currentText());
    if (attempt([&] { SiblingDiscounts::save(db(), rights(), ratios); }))
        ui::inform(this, QStringLiteral("Saved"), QStringLiteral("Sibling Discount Values saved."));
}

void SiblingDiscountScreen::apply()
{
    // The percentages as shown, not as stored.
    std::array<QString, kSiblingPositions> texts;
    for (int i = 0; i < kSiblingPositions; ++i)
        texts[std::size_t(i)] = m_lists[std::size_t(i)]->currentText();
    // The wait cursor is restored as soon as attempt returns, whatever its result.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The concession is applied to the context's current session; this screen has no session
    // chooser.
    const bool done = attempt([&] { SiblingDiscounts::apply(db(), rights(), m_ctx.currentSession, texts); });
    QApplication::restoreOverrideCursor();
    if (done)
        ui::inform(this, QStringLiteral("Saved"), QStringLiteral("Record saved."));
}

} // namespace school::fees
