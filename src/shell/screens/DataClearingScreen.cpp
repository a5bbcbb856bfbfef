/*
 * Clears chosen groups of tables after an administrator login. The constructor builds a password
 * row and a hidden panel with one ticked box per entry of clearGroups(), in that list's order.
 * login() shows the panel and the delete button only when enterAdmin accepts the password.
 * deleteSelected() hands the ticked groups and a copy of the admin session to a std::async job
 * that opens its own Db. A 100 ms timer then drives poll(), which collects the outcome and
 * restores the window. A valid m_job marks a deletion as running, and it becomes invalid again
 * once poll() takes its result.
 */
#include "shell/screens/DataClearingScreen.h"

#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace school::ui {

DataClearingScreen::DataClearingScreen(ScreenContext& ctx) : ScreenBase(ctx)
{
    setObjectName(QStringLiteral("deleteData"));
    setWindowTitle(QStringLiteral("Data Management"));
    auto* top = new QVBoxLayout(this);

    auto* prompt = new QLabel(QStringLiteral("To Manage Data tables Please enter Adminintrator Password"));
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    top->addWidget(prompt);
    m_password = lineEdit("txtPassword");
    m_password->setEchoMode(QLineEdit::Password);
    QPushButton* loginButton = button("cmdLogin", QStringLiteral("Login"));
    auto* loginRow = new QHBoxLayout;
    loginRow->addWidget(m_password);
    loginRow->addWidget(loginButton);
    loginRow->addStretch();
    top->addLayout(loginRow);
    connect(loginButton, &QPushButton::clicked, this, [this] { login(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { login(); });

    // The groups, in the order they are deleted, each saying what it takes.
    m_groupsPanel = new QGroupBox(QStringLiteral("Tables to clear"));
    m_groupsPanel->setObjectName(QStringLiteral("fraGroups"));
    auto* grid = new QGridLayout(m_groupsPanel);
    int row = 0;
    for (const ClearGroupInfo& g : clearGroups()) {
        auto* box = new QCheckBox(g.caption);
        box->setObjectName(g.objectName);
        // Every group starts ticked, so pressing Delete without changing anything clears them all.
        box->setChecked(true);
        box->setToolTip(g.takes);
        auto* takes = new QLabel(g.takes);
        takes->setObjectName(QStringLiteral("lblTakes_") + g.objectName);
        takes->setWordWrap(true);
        takes->setEnabled(false);   // greyed: an explanation, not a value
        grid->addWidget(box, row, 0);
        grid->addWidget(takes, row, 1);
        // m_groups keeps the clearGroups() order, so the list handed to the job is in deletion
        // order.
        m_groups.emplace_back(g.group, box);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    m_delete = button("cmdDelete", QStringLiteral("Delete Selected Record"));
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("prgDelete"));
    // Range 0..1 at value 0 shows an empty bar until a deletion finishes; poll() sets it to 1 on
    // success.
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    grid->addWidget(m_progressBar, row, 0, 1, 2);
    top->addWidget(m_groupsPanel);
    // Hidden until login() accepts the password, together with the delete button below.
    m_groupsPanel->setVisible(false);
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelected(); });

    QPushButton* close = button("cmdClose", QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    top->addLayout(buttonRow({m_delete, close}));
    m_delete->setVisible(false);
    top->addStretch();

    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

DataClearingScreen::~DataClearingScreen()
{
    if (m_job.valid())
        m_job.wait();   // one transaction: it commits or rolls back, it cannot be left halfway
}

void DataClearingScreen::login()
{
    // Each press checks the password again and replaces m_admin, so a wrong password after a right
    // one hides the panel again. Without a database connection the login fails the same way.
    m_admin = hasDb() ? enterAdmin(db(), m_password->text()) : std::nullopt;
    m_groupsPanel->setVisible(m_admin.has_value());
    m_delete->setVisible(m_admin.has_value());
    if (!m_admin) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Login"), QStringLiteral("Password Invalid. Can not login"));
        m_password->selectAll();
        m_password->setFocus();
    }
}

void DataClearingScreen::deleteSelected()
{
    // Ignores a second press while a job is pending: m_job stays valid until poll() calls get().
    if (!m_admin || m_job.valid())
        return;
    QList<ClearGroup> groups;
    for (const auto& [g, box] : m_groups)
        if (box->isChecked())
            groups << g;
    if (groups.isEmpty()) {
        showMessage(this, MessageIcon::Information, QStringLiteral("Delete"), QStringLiteral("Select the records to delete."));
        return;
    }
    if (!askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete the selected records?")))
        return;
    // The worker opens its own connection from these settings instead of sharing db(). It captures
    // copies of the settings, the session and the group list, so it uses nothing that belongs to
    // the screen.
    const ConnectionSettings settings = db().settings();
    const AdminSession admin = *m_admin;
    m_job = std::async(std::launch::async, [settings, admin, groups] {
        try {
            std::unique_ptr<Db> own = Db::open(settings);
            return clearData(*own, admin, groups);
        } catch (const DbError& e) {
            ClearOutcome o;
            o.message = QStringLiteral("Nothing was deleted: %1").arg(e.message());
            return o;
        }
    });
    m_delete->setEnabled(false);
    m_progressBar->setRange(0, 0);   // busy: one transaction, no steps to count
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_timer.start();
}

void DataClearingScreen::poll()
{
    // Checked every 100 ms without blocking; it returns until the worker is done.
    if (m_job.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        return;
    m_timer.stop();
    // get() invalidates m_job, which lets deleteSelected() start again and makes running() false.
    const ClearOutcome o = m_job.get();
    QGuiApplication::restoreOverrideCursor();
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(o.ok ? 1 : 0);
    m_delete->setEnabled(true);
    showMessage(this, o.ok ? MessageIcon::Information : MessageIcon::Error, o.title, o.message);
}

} // namespace school::ui
