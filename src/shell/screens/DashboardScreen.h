// frmDashB "Dash Board": the school's name, logo and current figures, and large buttons to the
// most used screens. Opening it also runs the per-login housekeeping.
#pragma once

#include "core/screens/ScreenBase.h"

#include "shell/Commands.h"
#include "shell/Dashboard.h"

#include <QDate>
#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;

namespace school::ui {

class DashboardScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit DashboardScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    // The day the figures are computed for (tests fix it).
    void setToday(const QDate& today) { m_today = today; }
    const DashboardFigures& figures() const { return m_figures; }

public slots:
    // Housekeeping, figures, title and logo again (the main window calls it when the
    // dashboard is opened a second time).
    void reopen();
    void refreshFigures();

private:
    void housekeeping();
    void showTitle();
    void refreshButtons();

    ScreenContext& m_ctx;
    QDate m_today;
    DashboardFigures m_figures;
    QLabel* m_title = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_feeMonth = nullptr;
    QHash<QString, QLabel*> m_values;
    QHash<QString, QPushButton*> m_buttons;
};

} // namespace school::ui
