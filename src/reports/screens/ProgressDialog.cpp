/*
 * Runs a cancellable progress window for work done on the GUI thread. step() is throttled to one
 * pass every 50 ms, scales large totals into the bar's int range, shows the window once the delay
 * since construction has passed, and lets queued events run. Cancel, Esc and the close button only
 * set the cancelled flag, which the next step() returns as false.
 */
#include "reports/screens/ProgressDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace school::report {

namespace {
constexpr int kEventInterval = 50;   // ms between two looks at the window's events
}

ProgressDialog::ProgressDialog(QWidget* parent, const QString& text) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Please wait"));
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(360);

    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("lblStatus"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbProgress"));
    // A 0..0 range draws a busy bar until step() receives a positive total.
    m_bar->setRange(0, 0);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &ProgressDialog::cancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);

    // Both timers start at construction, so the show delay counts from when the dialog is created,
    // not from the first step().
    m_started.start();
    m_lastEvents.start();
}

void ProgressDialog::setText(const QString& text)
{
    m_label->setText(text);
}

bool ProgressDialog::step(qint64 done, qint64 total)
{
    if (m_cancelled)
        return false;
    // While visible, calls less than 50 ms apart return at once with nothing updated.
    if (m_lastEvents.elapsed() < kEventInterval && isVisible())
        return true;
    if (total > 0) {
        // The bar counts in ints: large totals are scaled down.
        const qint64 scale = total > std::numeric_limits<int>::max() ? total / 1000000 + 1 : 1;
        m_bar->setRange(0, int(total / scale));
        m_bar->setValue(int(std::clamp<qint64>(done, 0, total) / scale));
    } else {
        m_bar->setRange(0, 0);
    }
    if (!isVisible() && m_started.elapsed() >= m_showDelay)
        show();
    if (m_lastEvents.elapsed() >= kEventInterval || m_showDelay == 0) {
        // Until the window shows, clicks elsewhere wait: they must not start a second run.
        QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        m_lastEvents.restart();
    }
    return !m_cancelled;
}

std::function<bool(qint64, qint64)> ProgressDialog::callback()
{
    return [this](qint64 done, qint64 total) { return step(done, total); };
}

void ProgressDialog::cancel()
{
    // Only sets the flag; the work stops at its next step(), which then returns false.
    m_cancelled = true;
    m_cancel->setEnabled(false);
    m_label->setText(QStringLiteral("Cancelling..."));
}

void ProgressDialog::reject()
{
    // Esc and the close button cancel instead of closing, so the window stays up until the work
    // has noticed.
    cancel();
}

} // namespace school::report
