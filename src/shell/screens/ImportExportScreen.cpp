/*
 * Lets an administrator move ticked groups of tables between the open database and an exchange
 * file, one direction at a time as chosen by the two radio buttons. The constructor builds both
 * sides with one lambda, which fills a vector pairing each group with its check box. start()
 * checks the choice, the file and the administrator password, then runs importData or exportData
 * through std::async on a connection of its own. A shared BackupProgress carries the per-mille
 * progress and the cancel flag between the threads. A 100 ms timer calls poll(), which mirrors the
 * progress and, once the future is ready, shows the outcome; setSides() keeps the controls in step
 * with whether a job runs.
 */
#include "shell/screens/ImportExportScreen.h"

#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace school::ui {

namespace {

// The part of a check box's name that tells the group.
QString exchangeGroupKey(ExchangeGroup g)
{
    // The key is appended to "chkImport" or "chkExport", so Sms on the import side gives
    // "chkImportSMS".
    switch (g) {
    case ExchangeGroup::General: return QStringLiteral("General");
    case ExchangeGroup::Students: return QStringLiteral("Students");
    case ExchangeGroup::Fees: return QStringLiteral("Fees");
    case ExchangeGroup::Employees: return QStringLiteral("Employees");
    case ExchangeGroup::Exams: return QStringLiteral("Exams");
    case ExchangeGroup::Sms: return QStringLiteral("SMS");
    case ExchangeGroup::Attendance: return QStringLiteral("Attendance");
    case ExchangeGroup::Accounts: return QStringLiteral("Accounts");
    case ExchangeGroup::Users: return QStringLiteral("Users");
    }
    // A value outside the listed enumerators gives an empty key, leaving the bare prefix as the
    // box's name.
    return {};
}

// Shared by both file dialogs.
const QString kExchangeFilter = QStringLiteral("Exchange files (*.sdb *.sqlite *.db);;All Files (*)");

} // namespace

ImportExportScreen::ImportExportScreen(ScreenContext& ctx) : ScreenBase(ctx)
{
    setObjectName(QStringLiteral("frmImportExport"));
    setWindowTitle(QStringLiteral("Import /Export Database"));
    auto* top = new QVBoxLayout(this);
    auto* pw = new QFormLayout;
    m_password = lineEdit("txtAdminPassword");
    m_password->setEchoMode(QLineEdit::Password);
    pw->addRow(QStringLiteral("Administrator Password:"), m_password);
    top->addLayout(pw);

    m_import = new QRadioButton(QStringLiteral("Import Database from"));
    m_import->setObjectName(QStringLiteral("optImport"));
    m_export = new QRadioButton(QStringLiteral("Export Database to"));
    m_export->setObjectName(QStringLiteral("optExport"));
    m_import->setChecked(true);

    // Builds one side and hands its path edit, run button and check boxes back through the
    // reference parameters, so the members are set by the two calls below.
    auto side = [this](const char* name, bool importing, QLineEdit*& path, QPushButton*& run,
                       std::vector<std::pair<ExchangeGroup, QCheckBox*>>& boxes) {
        auto* box = new QGroupBox;
        box->setObjectName(QString::fromLatin1(name));
        auto* v = new QVBoxLayout(box);
        auto* fileRow = new QHBoxLayout;
        fileRow->addWidget(new QLabel(importing ? QStringLiteral("Source Database:") : QStringLiteral("Destination Database:")));
        path = lineEdit(importing ? "txtSource" : "txtDestination");
        fileRow->addWidget(path, 1);
        QPushButton* browse = button(importing ? "cmdSource" : "cmdDestination", QStringLiteral("..."));
        fileRow->addWidget(browse);
        v->addLayout(fileRow);
        for (const ExchangeGroupInfo& g : exchangeGroups()) {
            // The export side lists only groups marked exported, so m_exportGroups can be shorter
            // than m_importGroups.
            if (!importing && !g.exported)
                continue;
            auto* c = new QCheckBox(g.caption);
            c->setObjectName((importing ? QStringLiteral("chkImport") : QStringLiteral("chkExport")) + exchangeGroupKey(g.group));
            c->setToolTip(g.tables.join(QStringLiteral(", ")));
            v->addWidget(c);
            boxes.emplace_back(g.group, c);
        }
        v->addStretch();
        run = button(importing ? "cmdImport" : "cmdExport", importing ? QStringLiteral("Import") : QStringLiteral("Export"));
        v->addLayout(buttonRow({run}));
        // The captured flag picks the handler, so one lambda serves both sides.
        connect(browse, &QPushButton::clicked, this, [this, importing] { importing ? chooseSource() : chooseDestination(); });
        connect(run, &QPushButton::clicked, this, [this, importing] { start(importing); });
        return box;
    };

    auto* sides = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_import);
    m_sourceSide = side("fraSource", true, m_source, m_importButton, m_importGroups);
    left->addWidget(m_sourceSide, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_export);
    m_destinationSide = side("fraDestination", false, m_destination, m_exportButton, m_exportGroups);
    right->addWidget(m_destinationSide, 1);
    sides->addLayout(left, 1);
    sides->addLayout(right, 1);
    top->addLayout(sides, 1);

    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("prgExchange"));
    // The range is 0 to 1000 because poll() copies the worker's per-mille value straight in.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setValue(0);
    m_cancel = button("cmdCancel", QStringLiteral("Cancel"));
    // Cancel stays off until a job runs; setSides() switches it.
    m_cancel->setEnabled(false);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progressBar, 1);
    progressRow->addWidget(m_cancel);
    top->addLayout(progressRow);
    QPushButton* close = button("cmdClose", QStringLiteral("Close"));
    top->addLayout(buttonRow({close}));

    // Only m_import is watched: the two buttons share this window as parent and exclude each
    // other, so choosing Export also toggles m_import.
    connect(m_import, &QRadioButton::toggled, this, [this] { setSides(); });
    // Cancel only raises the flag the worker reads; m_progress is null until the first run, hence
    // the check.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_progress)
            m_progress->cancel = true;
    });
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    setSides();
}

ImportExportScreen::~ImportExportScreen()
{
    // m_job and m_progress are set together in start(), so m_progress is non-null here; the worker
    // is asked to stop and then awaited, so it never outlives the screen.
    if (m_job.valid()) {
        m_progress->cancel = true;
        m_job.wait();
    }
}

void ImportExportScreen::setSides()
{
    // m_job is valid from start() until poll() takes its result with get().
    const bool busy = m_job.valid();
    m_sourceSide->setEnabled(!busy && m_import->isChecked());
    m_destinationSide->setEnabled(!busy && m_export->isChecked());
    m_import->setEnabled(!busy);
    m_export->setEnabled(!busy);
    m_cancel->setEnabled(busy);
}

void ImportExportScreen::chooseSource()
{
    // The dialog opens at the current text; the chosen path is shown with native separators and
    // start() converts it back.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Source Database"), m_source->text(), kExchangeFilter);
    if (!file.isEmpty())
        m_source->setText(QDir::toNativeSeparators(file));
}

void ImportExportScreen::chooseDestination()
{
    // DontConfirmOverwrite: the dialog asks nothing when the chosen file already exists.
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Destination Database"), m_destination->text(),
                                                      kExchangeFilter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (!file.isEmpty())
        m_destination->setText(QDir::toNativeSeparators(file));
}

void ImportExportScreen::start(bool importing)
{
    // A second click while a job runs does nothing.
    if (m_job.valid())
        return;
    QList<ExchangeGroup> groups;
    // Groups are gathered in the order of the check boxes.
    for (const auto& [g, box] : importing ? m_importGroups : m_exportGroups)
        if (box->isChecked())
            groups << g;
    if (groups.isEmpty()) {
        showMessage(this, MessageIcon::Information, QStringLiteral("Record"),
                    importing ? QStringLiteral("Select record to Import.") : QStringLiteral("Select record to export."));
        return;
    }
    const QString file = QDir::fromNativeSeparators((importing ? m_source : m_destination)->text().trimmed());
    // An import needs an existing regular file; a folder or a missing path fails here.
    if (importing && !QFileInfo(file).isFile()) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Source"), QStringLiteral("Choose the source database file."));
        m_source->setFocus();
        return;
    }
    if (!importing) {
        // A path that ends in a separator, such as "C:/out/", has an empty file name and is
        // refused.
        if (file.isEmpty() || QFileInfo(file).fileName().isEmpty()) {
            showMessage(this, MessageIcon::Error, QStringLiteral("File Name"), QStringLiteral("Write Database Name Please."));
            m_destination->setFocus();
            return;
        }
        // Only the folder has to exist already, not the file.
        if (!QFileInfo(file).absoluteDir().exists()) {
            showMessage(this, MessageIcon::Error, QStringLiteral("Distination"), QStringLiteral("Distination does not exist."));
            m_destination->setFocus();
            return;
        }
    }
    // Without a database no session can be opened, and the user gets the same password message.
    std::optional<AdminSession> admin = hasDb() ? enterAdmin(db(), m_password->text()) : std::nullopt;
    if (!admin) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Login"), QStringLiteral("Password Invalid. Can not login"));
        m_password->setFocus();
        return;
    }
    // Importing users takes one extra warning; every import then asks a general question, so a
    // users import asks twice.
    const bool users = importing && groups.contains(ExchangeGroup::Users);
    if (users
        && !askYesNo(this, QStringLiteral("Users"),
                     QStringLiteral("Importing users replaces every user of this database, with their passwords and rights, "
                                    "by the users of the file. Do you want to import the users?"),
                     MessageIcon::Warning))
        return;
    if (importing
        && !askYesNo(this, QStringLiteral("Import"),
                     QStringLiteral("The ticked groups of this database will be emptied and filled from the file. "
                                    "Do you want to import them?")))
        return;

    // Each run gets a fresh progress object. The lambda copies the settings, session, file, groups
    // and a shared_ptr to the progress, so the worker never touches the screen's widgets.
    m_progress = std::make_shared<BackupProgress>();
    const ConnectionSettings settings = db().settings();
    const AdminSession session = *admin;
    auto progress = m_progress;
    // The worker opens its own Db from the current settings rather than using the screen's
    // connection. A DbError becomes an outcome titled "Error"; the worker does not catch any other
    // exception.
    m_job = std::async(std::launch::async, [=] {
        try {
            std::unique_ptr<Db> own = Db::open(settings);
            return importing ? importData(*own, session, file, groups, users, progress.get())
                             : exportData(*own, session, file, groups, progress.get());
        } catch (const DbError& e) {
            ExchangeOutcome o;
            o.title = QStringLiteral("Error");
            o.message = e.message();
            return o;
        }
    });
    // The bar is reset, the sides are locked and polling starts.
    m_progressBar->setValue(0);
    setSides();
    m_timer.start();
}

void ImportExportScreen::poll()
{
    // Progress is copied before the readiness check, so the final value shows on the last tick.
    m_progressBar->setValue(m_progress->permille.load());
    if (m_job.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        return;
    m_timer.stop();
    // get() leaves m_job invalid, so setSides() must come after it to see the screen as idle.
    const ExchangeOutcome o = m_job.get();
    setSides();
    // A failed run drops the bar back to zero; a successful one leaves it where the worker left
    // it.
    if (!o.ok)
        m_progressBar->setValue(0);
    showMessage(this, o.ok ? MessageIcon::Information : MessageIcon::Error, o.title, o.message);
}

} // namespace school::ui
