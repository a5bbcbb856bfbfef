// A small window for long runs (reports, exports): a bar, a line of text and Cancel. The
// work runs on the screen's thread and calls step() now and then; step() lets the window's
// events through so the program stays responsive, and says when the user cancelled.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace school::report {

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent = nullptr, const QString& text = QStringLiteral("Please wait..."));

    void setText(const QString& text);
    // The window appears only when the work lasts longer than this (default 400 ms; 0: at once).
    void setShowDelay(int milliseconds) { m_showDelay = milliseconds; }

    // Moves the bar to done of total (total below 1: a busy bar). Returns false once the
    // user has cancelled.
    bool step(qint64 done, qint64 total);
    bool wasCancelled() const { return m_cancelled; }
    // step() as a callback for the report engine and other long runs.
    std::function<bool(qint64, qint64)> callback();

public slots:
    void cancel();

protected:
    void reject() override;   // Esc and the window's close button cancel

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QElapsedTimer m_started;
    QElapsedTimer m_lastEvents;
    int m_showDelay = 400;
    bool m_cancelled = false;
};

} // namespace school::report
