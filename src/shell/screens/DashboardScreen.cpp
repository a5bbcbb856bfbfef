/*
 * Builds the dashboard from a title band with the institution's name, fee month, version and logo,
 * a grid of ten figure cards, and buttons for the commands listed under frmDashB, each run through
 * the screen host. reopen, first called at the end of construction, runs housekeeping on the
 * option and SMS rows and recomputes the figures for the current session and the date fixed at
 * construction. It then redraws the title and logo and shows or hides each button for the
 * institution code. Without a database the figures stay at 0, and only the version text is set.
 */
#include "shell/screens/DashboardScreen.h"
#include "core/screens/ScreenKit.h"

#include "core/AppContext.h"
#include "core/InstitutionInfo.h"
#include "core/OptionsSettings.h"
#include "core/SchoolImages.h"
#include "core/Workstation.h"
#include "core/screens/ScreenMessages.h"
#include "sms/SmsGateway.h"
#include "sms/SmsGatewaySettings.h"
#include "core/Options.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace school::ui {

namespace {

// Object name and caption of one card. The name is also the key under which refreshFigures finds
// the card's value label.
struct FigureSpec {
    const char* name;
    const char* caption;
};

// The grid places entry i at row i / 5, column i % 5, so these ten fill two rows of five. The
// sixth, lblFees, for example, lands at row 1, column 0.
const FigureSpec kFigures[] = {
    {"lblStudents", "Active Students"},  {"lblBoys", "Boys"},
    {"lblGirls", "Girls"},               {"lblStaff", "Active Staff"},
    {"lblWithdrawals", "Withdrawals (Session)"},
    {"lblFees", "Fees of the Month"},    {"lblFeeBalance", "Fee Balances"},
    {"lblExpenses", "Expenses of the Month"},
    {"lblNetPay", "Net Pay of Staff"},   {"lblSalaries", "Salaries Paid"},
};

// Wraps a caption and the given value label in a styled frame. The frame is made without a parent
// and gets one when the caller adds it to a layout.
QFrame* card(const QString& caption, QLabel* value)
{
    auto* f = new QFrame;
    f->setObjectName(QStringLiteral("card"));
    f->setFrameShape(QFrame::StyledPanel);
    f->setStyleSheet(QStringLiteral("QFrame#card { background: #f4f7fb; border: 1px solid #c9d3e0; border-radius: 6px; }"));
    auto* l = new QVBoxLayout(f);
    l->setContentsMargins(12, 8, 12, 8);
    auto* c = new QLabel(caption);
    c->setStyleSheet(QStringLiteral("color: #4a5a70;"));
    value->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #1d3557;"));
    l->addWidget(c);
    l->addWidget(value);
    return f;
}

} // namespace

DashboardScreen::DashboardScreen(ScreenContext& ctx, QWidget* parent)
    : ui::ScreenBase(ctx, parent), m_ctx(ctx), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("frmDashB"));
    setWindowTitle(QStringLiteral("Dash Board"));

    auto* outer = new QVBoxLayout(this);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("Frame1"));
    // Keeps the content between 960 and 1100 pixels wide, centred at the top, with the stretch
    // below taking the spare height.
    frame->setMinimumWidth(960);
    frame->setMaximumWidth(1100);
    outer->addWidget(frame, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch();

    auto* v = new QVBoxLayout(frame);

    // Title band: name and city on the left, version under it, logo on the right.
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: #1d3557;"));
    m_title->setWordWrap(true);
    m_version = new QLabel;
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_feeMonth = new QLabel;
    m_feeMonth->setObjectName(QStringLiteral("lblFeeMonth"));
    m_feeMonth->setStyleSheet(QStringLiteral("font-size: 14px;"));
    titles->addWidget(m_title);
    titles->addWidget(m_feeMonth);
    titles->addWidget(m_version);
    head->addLayout(titles, 1);
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("imgLogo"));
    m_logo->setFixedSize(110, 110);
    m_logo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(m_logo, 0, Qt::AlignRight);
    v->addLayout(head);

    // Figures.
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    int i = 0;
    for (const FigureSpec& f : kFigures) {
        auto* value = new QLabel(QStringLiteral("0"));
        value->setObjectName(QString::fromLatin1(f.name));
        // Each value label is kept by object name so refreshFigures can set it later.
        m_values.insert(value->objectName(), value);
        grid->addWidget(card(QString::fromLatin1(f.caption), value), i / 5, i % 5);
        ++i;
    }
    for (int c = 0; c < 5; ++c)
        grid->setColumnStretch(c, 1);
    v->addLayout(grid);
    v->addSpacing(12);

    // Buttons to the most used screens.
    auto* buttons = new QGridLayout;
    buttons->setSpacing(10);
    i = 0;
    // A button is made for every command listed under frmDashB, including those the institution
    // may not see; refreshButtons sets visibility afterwards. The lambda captures the name by
    // value, and with no host a click does nothing.
    for (const CommandEntry* e : commandChildren(QStringLiteral("frmDashB"))) {
        auto* b = new QPushButton(e->caption);
        b->setObjectName(e->name);
        b->setMinimumSize(170, 56);
        b->setStyleSheet(QStringLiteral("font-size: 15px;"));
        const QString name = e->name;
        connect(b, &QPushButton::clicked, this, [this, name] {
            if (m_ctx.host)
                m_ctx.host->runCommand(name);
        });
        m_buttons.insert(name, b);
        buttons->addWidget(b, i / 5, i % 5);
        ++i;
    }
    for (int c = 0; c < 5; ++c)
        buttons->setColumnStretch(c, 1);
    v->addLayout(buttons);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setToolTip(QStringLiteral("Ends the program"));
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Close does not close this widget; it asks the host to run mnuexit.
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_ctx.host)
            m_ctx.host->runCommand(QStringLiteral("mnuexit"));
    });
    closeRow->addWidget(close);
    v->addLayout(closeRow);

    reopen();
}

void DashboardScreen::reopen()
{
    // Housekeeping runs first, then the figures, the title band and the button visibility, each
    // step reading the database on its own.
    housekeeping();
    refreshFigures();
    showTitle();
    refreshButtons();
}

void DashboardScreen::housekeeping()
{
    if (!m_ctx.app.db)
        return;
    Db& db = this->db();
    attempt([&] {
        prepareOptionsRows(db);      // the options screen's start-up work
        dashboardHousekeeping(db);   // SMS settings rows 12 to 18 and 22
        // The gateway's secrets are read when a message is sent, not held for every user.
        AppContext* app = &m_ctx.app;
        // The gateway gets a function instead of settings, so each send loads them from whatever
        // database the application holds at that time, or uses defaults when there is none. The
        // lambda keeps a pointer to the application context, which has to outlive the gateway's
        // use of it.
        sms::programGateway().setSettingsSource([app] {
            return app->db ? sms::GatewaySettings::load(*app->db) : sms::GatewaySettings();
        });
        // The title lines are written only when option row 2's value is not blank after trimming,
        // together with option row 19's trimmed value.
        const QString name = Options::text(db, 2, Options::Column::Valu).trimmed();
        if (!name.isEmpty())
            writeTitleLines(m_ctx.app.paths, name, Options::text(db, 19, Options::Column::Valu).trimmed());
    });
}

void DashboardScreen::refreshFigures()
{
    if (!m_ctx.app.db)
        return;
    // A database error resets every figure to its default and reports the error, so the labels
    // then show the defaults instead of the previous values.
    try {
        m_figures = computeDashboard(db(), m_ctx.app.currentSession, m_today);
    } catch (const DbError& e) {
        m_figures = DashboardFigures();
        showMessage(this, MessageIcon::Error, QStringLiteral("Error"), e.message());
    }
    // Looks up labels by the names from kFigures only, which were all inserted in the constructor.
    auto set = [this](const char* name, const QString& text) { m_values.value(QString::fromLatin1(name))->setText(text); };
    set("lblStudents", QString::number(m_figures.activeStudents));
    set("lblBoys", QString::number(m_figures.activeBoys));
    set("lblGirls", QString::number(m_figures.activeGirls));
    set("lblStaff", QString::number(m_figures.activeStaff));
    set("lblWithdrawals", QString::number(m_figures.withdrawals));
    set("lblFees", dashboardMoney(m_figures.feesThisMonth));
    set("lblFeeBalance", dashboardMoney(m_figures.feeBalances));
    set("lblExpenses", dashboardMoney(m_figures.expensesThisMonth));
    // Salaries are shown only to users with the view right of "Staff Accounts".
    const bool salaries = m_ctx.app.rights.can(Section::StaffAccounts, Right::View);
    set("lblNetPay", salaries ? dashboardMoney(m_figures.netPay) : QStringLiteral("-"));
    set("lblSalaries", salaries ? dashboardMoney(m_figures.salariesPaid) : QStringLiteral("-"));
    // An open fee month reads "Current Fee Month : " followed by the month; otherwise it reads
    // "Next Fee Month : ", the month and " (not opened)".
    m_feeMonth->setText(m_figures.feeMonthOpen
                            ? QStringLiteral("Current Fee Month : ") + m_figures.feeMonth
                            : QStringLiteral("Next Fee Month : ") + m_figures.feeMonth + QStringLiteral(" (not opened)"));
}

void DashboardScreen::showTitle()
{
    // The version is set even without a database, while the title and logo need one.
    m_version->setText(dashboardVersionText());
    if (!m_ctx.app.db)
        return;
    Db& db = this->db();
    try {
        m_title->setText(institutionTitle(loadInstitution(db)).trimmed());
        QPixmap logo;
        const QByteArray bytes = Options::picture(db, 1);
        // An empty picture or bytes that do not decode clear the logo. A valid image is scaled to
        // the 110 by 110 label, keeping its aspect ratio.
        if (!bytes.isEmpty() && logo.loadFromData(bytes))
            m_logo->setPixmap(logo.scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        else
            m_logo->clear();
    } catch (const DbError&) {
        // On a database error the logo is cleared, but the title keeps its earlier text.
        m_logo->clear();
    }
}

void DashboardScreen::refreshButtons()
{
    // A command that is no longer found keeps its button's current visibility. Every other button
    // is shown or hidden for the institution code.
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        if (const CommandEntry* e = findCommand(it.key()))
            it.value()->setVisible(commandVisible(*e, m_ctx.app.institutionCode));
}

} // namespace school::ui
