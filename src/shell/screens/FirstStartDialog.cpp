/*
 * Collects the first administrator password and, for a new database, the first user, or starts a
 * demo school instead. In admin-only mode the user and demo boxes are hidden, input() leaves the
 * user fields empty and requestDemo() does nothing. accept() runs validateFirstStart on input()
 * and keeps the dialog open, showing the problem, until that returns an empty string. The demo
 * button ends the dialog with DemoRequested, after which demoPupils() gives the chosen count.
 */
#include "shell/screens/FirstStartDialog.h"

#include "core/screens/ScreenMessages.h"
#include "core/screens/Validators.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace school::ui {

namespace {

// Enter moves on, except in the last box, where it presses Save.
QLineEdit* passwordBox(const char* name, QWidget* parent, bool enterMovesOn = true)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMinimumWidth(240);
    if (enterMovesOn)
        EnterAsTab::install(e);
    return e;
}

} // namespace

FirstStartDialog::FirstStartDialog(bool adminOnly, QWidget* parent) : QDialog(parent), m_adminOnly(adminOnly)
{
    setObjectName(QStringLiteral("frmFirstStart"));
    setWindowTitle(QStringLiteral("First Start"));
    setModal(true);

    m_dataServer = new QLabel(this);
    m_dataServer->setObjectName(QStringLiteral("lblDataServer"));
    m_dataServer->setWordWrap(true);
    m_dataServer->setTextFormat(Qt::PlainText);
    m_dataServer->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_dataServer->setVisible(false);

    auto* intro = new QLabel(this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    intro->setText(adminOnly
                       ? QStringLiteral("No administrator password has been set for this database yet.\n"
                                        "Choose the administrator password. It opens the Administrator screen, "
                                        "where users and their rights are managed.")
                       : QStringLiteral("This database is new: it has no administrator password and no user yet.\n"
                                        "Choose the administrator password, which opens the Administrator screen, "
                                        "and create the first user, who may work in every section."));

    auto* adminBox = new QGroupBox(QStringLiteral("Administrator"), this);
    adminBox->setObjectName(QStringLiteral("grpAdmin"));
    auto* af = new QFormLayout(adminBox);
    m_adminPw = passwordBox("txtAdminPW", adminBox);
    // In admin-only mode the confirm box is the last one, so Enter there presses Save; otherwise
    // Enter moves on to the user name.
    m_adminConfirm = passwordBox("txtAdminConfirm", adminBox, !adminOnly);
    af->addRow(QStringLiteral("Administrator Password:"), m_adminPw);
    af->addRow(QStringLiteral("Confirm Password:"), m_adminConfirm);

    m_userBox = new QGroupBox(QStringLiteral("First User"), this);
    m_userBox->setObjectName(QStringLiteral("grpUser"));
    auto* uf = new QFormLayout(m_userBox);
    m_userName = new QLineEdit(m_userBox);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    EnterAsTab::install(m_userName);
    m_userPw = passwordBox("txtUserPW", m_userBox);
    // The last box of the full form, so Enter here presses Save.
    m_userConfirm = passwordBox("txtUserConfirm", m_userBox, false);
    uf->addRow(QStringLiteral("User Name:"), m_userName);
    uf->addRow(QStringLiteral("Password:"), m_userPw);
    uf->addRow(QStringLiteral("Confirm Password:"), m_userConfirm);
    m_userBox->setVisible(!adminOnly);

    // Or, instead: a made-up school to try the program on.
    m_demoBox = new QGroupBox(QStringLiteral("Demo School"), this);
    m_demoBox->setObjectName(QStringLiteral("grpDemo"));
    auto* demoText = new QLabel(QStringLiteral("To try the program first, fill this new database with a made-up school: "
                                               "classes, pupils, transport, a fee structure and three months of fees. "
                                               "Its passwords are drawn at random and shown when it is ready."),
                                m_demoBox);
    demoText->setObjectName(QStringLiteral("lblDemo"));
    demoText->setWordWrap(true);
    m_demoPupils = new QSpinBox(m_demoBox);
    m_demoPupils->setObjectName(QStringLiteral("spnDemoPupils"));
    // 20 to 5000 pupils in steps of 100, starting at 600. The command line allows a wider range,
    // 10 to 100000.
    m_demoPupils->setRange(20, 5000);
    m_demoPupils->setSingleStep(100);
    m_demoPupils->setValue(600);
    auto* demoButton = new QPushButton(QStringLiteral("Create a demo school"), m_demoBox);
    demoButton->setObjectName(QStringLiteral("cmdDemo"));
    // Not auto-default, so Enter in a box reaches Save and not this button.
    demoButton->setAutoDefault(false);
    connect(demoButton, &QPushButton::clicked, this, &FirstStartDialog::requestDemo);
    auto* demoRow = new QHBoxLayout;
    demoRow->addWidget(new QLabel(QStringLiteral("Pupils:"), m_demoBox));
    demoRow->addWidget(m_demoPupils);
    demoRow->addStretch();
    demoRow->addWidget(demoButton);
    auto* dv = new QVBoxLayout(m_demoBox);
    dv->addWidget(demoText);
    dv->addLayout(demoRow);
    m_demoBox->setVisible(!adminOnly);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdSave"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstStartDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FirstStartDialog::reject);

    auto* v = new QVBoxLayout(this);
    v->addWidget(m_dataServer);
    v->addWidget(intro);
    v->addWidget(adminBox);
    v->addWidget(m_userBox);
    v->addWidget(m_demoBox);
    v->addWidget(buttons);
    // Focus starts in the administrator password, the first box in both modes.
    m_adminPw->setFocus();
}

void FirstStartDialog::setDataServer(const QString& description)
{
    m_dataServer->setText(QStringLiteral("Database: ") + description);
    // An empty description hides the label instead of showing a bare "Database: ". Plain text
    // format keeps the description from being read as markup.
    m_dataServer->setVisible(!description.isEmpty());
}

FirstStartInput FirstStartDialog::input() const
{
    FirstStartInput in;
    in.adminPassword = m_adminPw->text();
    in.adminConfirm = m_adminConfirm->text();
    // User fields stay empty in admin-only mode, where their boxes are hidden.
    if (!m_adminOnly) {
        in.userName = m_userName->text();
        in.userPassword = m_userPw->text();
        in.userConfirm = m_userConfirm->text();
    }
    return in;
}

int FirstStartDialog::demoPupils() const
{
    return m_demoPupils->value();
}

void FirstStartDialog::requestDemo()
{
    // Ignored in admin-only mode. Otherwise exec() returns DemoRequested instead of Accepted or
    // Rejected.
    if (!m_adminOnly)
        done(DemoRequested);
}

void FirstStartDialog::accept()
{
    // The second argument tells validateFirstStart to check the user fields too. An empty string
    // means the input is accepted; any other text is shown, and the dialog stays open with what
    // was typed.
    const QString problem = validateFirstStart(input(), !m_adminOnly);
    if (!problem.isEmpty()) {
        showMessage(this, MessageIcon::Error, QStringLiteral("First Start"), problem);
        return;
    }
    QDialog::accept();
}

} // namespace school::ui
