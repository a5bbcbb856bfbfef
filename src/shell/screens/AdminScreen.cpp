/*
 * Administrator screen: a password line that must be passed before its three tabs (users, the
 * administrator password, and rights per section) are shown. A successful enter() stores an
 * AdminSession in m_session; every handler that writes returns at once while it is empty, and
 * otherwise hands it to the Users functions, which ask for one. The Users tab edits USR rows
 * through saveUser and deleteUser and lists them in a read-only grid, from which a double-click
 * loads a row back into the boxes. The rights tab keeps a 16-by-4 matrix of check boxes that
 * showUserRights fills from one user's rights and saveRights writes back whole. Database errors
 * are caught in each handler and shown as messages.
 */
#include "shell/screens/AdminScreen.h"

#include "core/DataHelpers.h"
#include "shell/Login.h"
#include "shell/screens/FirstStartDialog.h"
#include "core/screens/ScreenMessages.h"
#include "core/screens/Validators.h"
#include "store/ColumnLimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace school::ui {

namespace {

// Column order of every rights row: the second index of m_rights and m_allDown follows it, and
// showUserRights and saveRights map 0 to 3 onto save, edit, delete and view in this order.
const char* const kColumnNames[4] = {"Save", "Edit", "Delete", "View"};

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A line edit with an object name; with password true the typed characters are masked.
QLineEdit* lineEdit(const char* name, QWidget* parent, bool password = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

// Takes ownership of the connection and works on it through m_db for as long as the screen lives.
AdminScreen::AdminScreen(std::unique_ptr<Db> connection, QWidget* parent)
    : QWidget(parent), m_owned(std::move(connection)), m_db(*m_owned)
{
    build();
}

// Works on a connection the caller keeps; m_db is a reference, so that connection must outlive the
// screen.
AdminScreen::AdminScreen(Db& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    build();
}

AdminScreen::~AdminScreen() = default;

void AdminScreen::build()
{
    setObjectName(QStringLiteral("frmAdmin"));
    setWindowTitle(QStringLiteral("Administrator"));

    // The password line.
    auto* enterLabel = new QLabel(QStringLiteral("Enter Password:"), this);
    m_enterPw = lineEdit("txtAdminPW", this, true);
    m_enterButton = button(QStringLiteral("Login"), "cmdAdminLogin", this);
    auto* close = button(QStringLiteral("Close"), "cmdClose", this);
    // Enter in the password box and the Login button both run enter().
    connect(m_enterPw, &QLineEdit::returnPressed, this, &AdminScreen::enter);
    connect(m_enterButton, &QPushButton::clicked, this, &AdminScreen::enter);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* top = new QHBoxLayout;
    top->addWidget(enterLabel);
    top->addWidget(m_enterPw, 1);
    top->addWidget(m_enterButton);
    top->addStretch();
    top->addWidget(close);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabAdmin"));

    // Tab "Users".
    auto* users = new QWidget(m_tabs);
    users->setObjectName(QStringLiteral("tabUsers"));
    m_sno = lineEdit("txtSNO", users);
    // SNO accepts digits only, so saveUser's toInt sees either a number or an empty box.
    setKeyFilter(m_sno, KeyFilter::Kind::Digits);
    m_sno->setMaximumWidth(90);
    m_name = lineEdit("txtName", users);
    m_address = lineEdit("txtAddress", users);
    m_phone = lineEdit("txtPhNo", users);
    // Each box takes its column's length and says so.
    limitLength(m_name, columnLength(QStringLiteral("USR"), QStringLiteral("Name")));
    limitLength(m_address, columnLength(QStringLiteral("USR"), QStringLiteral("Address")));
    limitLength(m_phone, columnLength(QStringLiteral("USR"), QStringLiteral("PhNo")));
    m_password = lineEdit("txtPassword", users, true);
    m_showChars = new QCheckBox(QStringLiteral("Show Characters"), users);
    m_showChars->setObjectName(QStringLiteral("chkShowChars"));
    // Show Characters unmasks only the user password box; the administrator password boxes stay
    // masked.
    connect(m_showChars, &QCheckBox::toggled, this,
            [this](bool on) { m_password->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    // Enter moves on from these four boxes; the password box is not among them.
    for (QLineEdit* e : {m_sno, m_name, m_address, m_phone})
        EnterAsTab::install(e);
    auto* pwRow = new QHBoxLayout;
    pwRow->addWidget(m_password, 1);
    pwRow->addWidget(m_showChars);
    auto* userForm = new QFormLayout;
    userForm->addRow(QStringLiteral("SNO:"), m_sno);
    userForm->addRow(QStringLiteral("Name:"), m_name);
    userForm->addRow(QStringLiteral("Address:"), m_address);
    userForm->addRow(QStringLiteral("Ph. No:"), m_phone);
    userForm->addRow(QStringLiteral("Password:"), pwRow);
    auto* save = button(QStringLiteral("Save"), "cmdSave", users);
    auto* del = button(QStringLiteral("Delete"), "cmdDelete", users);
    auto* clear = button(QStringLiteral("Clear"), "cmdClear", users);
    connect(save, &QPushButton::clicked, this, &AdminScreen::saveUser);
    connect(del, &QPushButton::clicked, this, &AdminScreen::deleteUser);
    connect(clear, &QPushButton::clicked, this, &AdminScreen::clearUser);
    auto* userButtons = new QHBoxLayout;
    userButtons->addStretch();
    userButtons->addWidget(save);
    userButtons->addWidget(del);
    userButtons->addWidget(clear);
    // Four columns, one for each field of UserRecord, in the order refillGrid appends them.
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("USRID"), QStringLiteral("Name"), QStringLiteral("Address"),
                                        QStringLiteral("PhNo")});
    m_grid = new QTableView(users);
    m_grid->setObjectName(QStringLiteral("grdUsers"));
    m_grid->setModel(m_model);
    // The grid is read-only: changes go through the boxes above and Save.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 70);
    m_grid->setColumnWidth(1, twipsToPixels(2000));
    m_grid->setColumnWidth(2, twipsToPixels(2000));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A double-click copies that row into the boxes, so the next Save updates that user instead of
    // adding one.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { loadUserFromRow(i.row()); });
    auto* uv = new QVBoxLayout(users);
    uv->addLayout(userForm);
    uv->addLayout(userButtons);
    uv->addWidget(m_grid, 1);
    m_tabs->addTab(users, QStringLiteral("Users"));

    // Tab "Administrator Login".
    auto* adminTab = new QWidget(m_tabs);
    adminTab->setObjectName(QStringLiteral("tabAdminLogin"));
    m_oldPw = lineEdit("txtOldPW", adminTab, true);
    m_newPw = lineEdit("txtNewPW", adminTab, true);
    m_confirmPw = lineEdit("txtConfirmPW", adminTab, true);
    // Enter moves on from the old and new boxes; in the confirm box it saves, through the
    // returnPressed connection below.
    EnterAsTab::install(m_oldPw);
    EnterAsTab::install(m_newPw);
    auto* af = new QFormLayout;
    af->addRow(QStringLiteral("Old Password:"), m_oldPw);
    af->addRow(QStringLiteral("New Password:"), m_newPw);
    af->addRow(QStringLiteral("Confirm Password:"), m_confirmPw);
    auto* savePw = button(QStringLiteral("Save"), "cmdSavePW", adminTab);
    auto* clearPw = button(QStringLiteral("Clear"), "cmdClearPW", adminTab);
    connect(savePw, &QPushButton::clicked, this, &AdminScreen::saveAdminPassword);
    connect(m_confirmPw, &QLineEdit::returnPressed, this, &AdminScreen::saveAdminPassword);
    connect(clearPw, &QPushButton::clicked, this, &AdminScreen::clearAdminPassword);
    auto* ab = new QHBoxLayout;
    ab->addStretch();
    ab->addWidget(savePw);
    ab->addWidget(clearPw);
    auto* av = new QVBoxLayout(adminTab);
    av->addLayout(af);
    av->addLayout(ab);
    av->addStretch();
    m_tabs->addTab(adminTab, QStringLiteral("Administrator Login"));

    // Tab "User Rights".
    auto* rightsTab = new QWidget(m_tabs);
    rightsTab->setObjectName(QStringLiteral("tabUserRights"));
    m_userList = new QComboBox(rightsTab);
    m_userList->setObjectName(QStringLiteral("cboUser"));
    m_userList->setEditable(false);
    m_userList->setMinimumWidth(240);
    m_userNo = new QLabel(rightsTab);
    m_userNo->setObjectName(QStringLiteral("lblUserNo"));
    m_userNo->setMinimumWidth(50);
    // activated is emitted only when the user picks an entry, so filling the list in code does not
    // reach showUserRights; fillUserList therefore calls it itself.
    connect(m_userList, qOverload<int>(&QComboBox::activated), this, &AdminScreen::showUserRights);
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(new QLabel(QStringLiteral("User:"), rightsTab));
    userRow->addWidget(m_userList);
    userRow->addWidget(new QLabel(QStringLiteral("User No:"), rightsTab));
    userRow->addWidget(m_userNo);
    userRow->addStretch();

    auto* blocks = new QHBoxLayout;
    // Two group boxes of eight sections each. Grid row 0 holds the column headings, row 1 the All
    // Down boxes, rows 2 to 9 the sections. A section's number is block * 8 + i + 1; for example
    // block 1, row i = 0 is section 9.
    for (int block = 0; block < 2; ++block) {
        auto* g = new QGroupBox(block == 0 ? QStringLiteral("Sections 1 to 8") : QStringLiteral("Sections 9 to 16"),
                                rightsTab);
        g->setObjectName(QStringLiteral("grpRights%1").arg(block + 1));
        auto* grid = new QGridLayout(g);
        grid->setHorizontalSpacing(14);
        for (int c = 0; c < 4; ++c) {
            auto* h = new QLabel(QString::fromLatin1(kColumnNames[c]), g);
            h->setAlignment(Qt::AlignCenter);
            QFont f = h->font();
            f.setBold(true);
            h->setFont(f);
            grid->addWidget(h, 0, c + 1);
        }
        auto* allLabel = new QLabel(QStringLiteral("All Down"), g);
        QFont italic = allLabel->font();
        italic.setItalic(true);
        allLabel->setFont(italic);
        grid->addWidget(allLabel, 1, 0);
        for (int c = 0; c < 4; ++c) {
            auto* all = new QCheckBox(g);
            all->setObjectName(QStringLiteral("chkAll%1%2").arg(QString::fromLatin1(kColumnNames[c])).arg(block + 1));
            all->setToolTip(QStringLiteral("All Down"));
            // clicked, unlike toggled, fires only on a user's click, so clearRightBoxes unchecking
            // this box leaves the column alone; a click sets all eight boxes of this column in
            // this block to the new state.
            connect(all, &QCheckBox::clicked, this, [this, block, c](bool on) { setColumn(block, c, on); });
            m_allDown[std::size_t(block)][std::size_t(c)] = all;
            grid->addWidget(all, 1, c + 1, Qt::AlignCenter);
        }
        for (int i = 0; i < 8; ++i) {
            const int sect = block * 8 + i + 1;
            auto* caption = new QLabel(QStringLiteral("%1. %2").arg(sect).arg(sectionCaption(Section(sect))), g);
            caption->setObjectName(QStringLiteral("lblSect%1").arg(sect));
            grid->addWidget(caption, i + 2, 0);
            for (int c = 0; c < 4; ++c) {
                auto* chk = new QCheckBox(g);
                chk->setObjectName(QStringLiteral("chk%1%2").arg(QString::fromLatin1(kColumnNames[c])).arg(sect));
                chk->setToolTip(QStringLiteral("%1: %2").arg(sectionCaption(Section(sect)), QString::fromLatin1(kColumnNames[c])));
                // Slots are counted from zero: section sect lives at m_rights[sect - 1].
                m_rights[std::size_t(sect - 1)][std::size_t(c)] = chk;
                grid->addWidget(chk, i + 2, c + 1, Qt::AlignCenter);
            }
        }
        blocks->addWidget(g);
    }
    auto* saveRightsButton = button(QStringLiteral("Save"), "cmdSaveRights", rightsTab);
    connect(saveRightsButton, &QPushButton::clicked, this, &AdminScreen::saveRights);
    auto* rb = new QHBoxLayout;
    rb->addStretch();
    rb->addWidget(saveRightsButton);
    auto* rv = new QVBoxLayout(rightsTab);
    rv->addLayout(userRow);
    rv->addLayout(blocks);
    rv->addLayout(rb);
    rv->addStretch();
    m_tabs->addTab(rightsTab, QStringLiteral("User Rights"));
    // Index 2 is the User Rights tab, the third added; its list is reloaded on every visit, so
    // users saved on the Users tab show up there.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2)
            fillUserList();
    });

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(m_tabs, 1);

    // On opening: first tab, hidden; boxes empty; the next number; the grid.
    m_tabs->setCurrentIndex(0);
    m_tabs->hide();
    try {
        m_sno->setText(QString::number(nextUserId(m_db)));
        refillGrid();
    } catch (const DbError&) {
        // A database without the user table yet: the first administrator login makes it.
    }
    m_enterPw->setFocus();
}

void AdminScreen::showError(const QString& text)
{
    showMessage(this, MessageIcon::Error, QStringLiteral("Error"), text);
}

// Order matters: prepareAdminEntry renames an earlier program's options table before isFirstStart
// and adminPasswordSet read the database. A new database gets its password from FirstStartDialog
// and its session from setFirstAdminPassword; a database with users but no password is refused;
// otherwise enterAdmin checks the typed text.
void AdminScreen::enter()
{
    try {
        // An options table of an earlier program is renamed before the password is looked at;
        // a database error is shown as one, never taken for "no password".
        QString why;
        if (!prepareAdminEntry(m_db, [this] { return askYesNo(this, QStringLiteral("Old Version"), oldVersionQuestion()); },
                               &why)) {
            showMessage(this, MessageIcon::Warning, QStringLiteral("Old Version"), why);
            return;
        }
        if (isFirstStart(m_db)) {
            FirstStartDialog dialog(true, this);
            // Cancelling the dialog leaves the screen locked and m_session untouched.
            if (dialog.exec() != QDialog::Accepted)
                return;
            m_session = setFirstAdminPassword(m_db, dialog.input().adminPassword);
        } else if (!adminPasswordSet(m_db)) {
            showMessage(this, MessageIcon::Error, QStringLiteral("Administrator"), adminPasswordMissingMessage());
            return;
        } else {
            // enterAdmin returns an empty optional for a wrong password, which is handled below.
            m_session = enterAdmin(m_db, m_enterPw->text());
        }
    } catch (const DbError& e) {
        showError(e.message());
        return;
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    // The typed password is cleared whether it matched or not; after an exception the handler has
    // already returned.
    m_enterPw->clear();
    if (!m_session) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Login"), QStringLiteral("Password Invalid. Can not login"));
        m_enterPw->setFocus();
        return;
    }
    // Once in, the login line is disabled: the session holds for as long as the screen stays open.
    m_enterPw->setEnabled(false);
    m_enterButton->setEnabled(false);
    m_tabs->show();
    clearUser();
    refillGrid();
    m_name->setFocus();
}

// Replaces every grid row with listUsers' result; column 0 also keeps the number as an int under
// Qt::UserRole. A DbError passes to the caller.
void AdminScreen::refillGrid()
{
    const auto users = listUsers(m_db);
    m_model->removeRows(0, m_model->rowCount());
    for (const UserRecord& u : users) {
        QList<QStandardItem*> row;
        auto* id = new QStandardItem(QString::number(u.id));
        id->setData(u.id, Qt::UserRole);
        row << id << new QStandardItem(u.name) << new QStandardItem(u.address) << new QStandardItem(u.phone);
        m_model->appendRow(row);
    }
}

void AdminScreen::saveUser()
{
    if (!m_session)
        return;
    UserInput in;
    // An empty SNO gives 0, which saveUser takes as the next number; for example, when the next
    // number is 7, user 7 is added and the box then shows 7.
    in.id = m_sno->text().trimmed().toInt();
    in.name = m_name->text();
    in.address = m_address->text();
    in.phone = m_phone->text();
    in.password = m_password->text();
    try {
        const SaveUserResult r = school::saveUser(m_db, *m_session, in);
        switch (r.status) {
        // An empty or taken name gets the "Name" title and focus returns to the name box.
        case SaveUserResult::Status::NameEmpty:
        case SaveUserResult::Status::NameTaken:
            showMessage(this, MessageIcon::Error, QStringLiteral("Name"), saveUserMessage(r.status));
            m_name->setFocus();
            return;
        case SaveUserResult::Status::PasswordEmpty:
            showMessage(this, MessageIcon::Error, QStringLiteral("Password"), saveUserMessage(r.status));
            m_password->setFocus();
            return;
        case SaveUserResult::Status::Added:
        case SaveUserResult::Status::Updated:
            // The boxes are made to match what was stored: the returned number, and the defaults
            // ABC and 00 that saveUser uses for an empty address and phone.
            m_sno->setText(QString::number(r.id));
            if (m_address->text().trimmed().isEmpty())
                m_address->setText(QStringLiteral("ABC"));
            if (m_phone->text().trimmed().isEmpty())
                m_phone->setText(QStringLiteral("00"));
            // The box is emptied and hinted, because on an existing user an empty password box
            // keeps the stored password, so a second Save does not ask for it again.
            m_password->clear();
            m_password->setPlaceholderText(QStringLiteral("(unchanged)"));
            break;
        }
        refillGrid();
    } catch (const DbError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void AdminScreen::deleteUser()
{
    if (!m_session)
        return;
    bool ok = false;
    // An empty, non-numeric or non-positive number does nothing, and no question is asked.
    const int id = m_sno->text().trimmed().toInt(&ok);
    if (!ok || id <= 0)
        return;
    if (!askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete this user?")))
        return;
    try {
        // When the user no longer exists, deleteUser returns false; the grid is refilled and the
        // boxes cleared either way.
        school::deleteUser(m_db, *m_session, id);
        refillGrid();
        clearUser();
    } catch (const DbError& e) {
        showError(e.message());
    }
}

// Empties the boxes, drops the "(unchanged)" hint and shows the next free number, so the next Save
// adds a new user.
void AdminScreen::clearUser()
{
    for (QLineEdit* e : {m_sno, m_name, m_address, m_phone, m_password})
        e->clear();
    m_password->setPlaceholderText(QString());
    try {
        m_sno->setText(QString::number(nextUserId(m_db)));
    } catch (const DbError& e) {
        showError(e.message());
    }
    m_name->setFocus();
}

void AdminScreen::loadUserFromRow(int row)
{
    // Guards against a row index from a stale double-click after the grid was refilled.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The boxes take the grid's text, not a fresh read of the database.
    m_sno->setText(m_model->item(row, 0)->text());
    m_name->setText(m_model->item(row, 1)->text());
    m_address->setText(m_model->item(row, 2)->text());
    m_phone->setText(m_model->item(row, 3)->text());
    // The password is kept only as a hash: an empty box keeps it, a typed one replaces it.
    m_password->clear();
    m_password->setPlaceholderText(QStringLiteral("(unchanged)"));
}

void AdminScreen::saveAdminPassword()
{
    if (!m_session)
        return;
    try {
        const AdminPasswordChange r =
            changeAdminPassword(m_db, *m_session, m_oldPw->text(), m_newPw->text(), m_confirmPw->text());
        // Only success is titled "Login"; each refusal is titled "Password", as
        // adminPasswordChangeMessage's texts expect.
        if (r == AdminPasswordChange::Changed) {
            showMessage(this, MessageIcon::Information, QStringLiteral("Login"), adminPasswordChangeMessage(r));
            clearAdminPassword();
        } else {
            showMessage(this, MessageIcon::Error, QStringLiteral("Password"), adminPasswordChangeMessage(r));
        }
    } catch (const DbError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void AdminScreen::clearAdminPassword()
{
    m_oldPw->clear();
    m_newPw->clear();
    m_confirmPw->clear();
    m_oldPw->setFocus();
}

// Reloads the user list from USR in number order, keeping each number as item data for
// showUserRights, then shows the rights of the entry now selected.
void AdminScreen::fillUserList()
{
    if (!m_session)
        return;
    m_userList->clear();
    try {
        const auto items = FillListItems(m_db, QStringLiteral("select USRID, Name from USR order by USRID"), {}, true, false);
        for (const ListItem& i : items)
            m_userList->addItem(i.text, i.id);
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    if (m_userList->count() > 0)
        showUserRights(m_userList->currentIndex());
}

// Unchecks both the sixteen rights rows and the All Down boxes, so no box keeps a state from the
// previous user.
void AdminScreen::clearRightBoxes()
{
    for (auto& row : m_rights)
        for (QCheckBox* c : row)
            c->setChecked(false);
    for (auto& row : m_allDown)
        for (QCheckBox* c : row)
            c->setChecked(false);
}

void AdminScreen::showUserRights(int index)
{
    if (!m_session || index < 0)
        return;
    // The number fillUserList stored with the entry, not the entry's text.
    const int id = m_userList->itemData(index).toInt();
    m_userNo->setText(QString::number(id));
    // Cleared first, so a failed load shows no rights instead of the previous user's.
    clearRightBoxes();
    try {
        const UserRights r = UserRights::load(m_db, id);
        for (int s = 1; s <= kSectionCount; ++s) {
            const SectionRights& x = r.section(Section(s));
            auto& row = m_rights[std::size_t(s - 1)];
            row[0]->setChecked(x.save);
            row[1]->setChecked(x.edit);
            row[2]->setChecked(x.del);
            row[3]->setChecked(x.view);
        }
    } catch (const DbError& e) {
        showError(e.message());
    }
}

// Block 0 covers slots 0 to 7 (sections 1 to 8), block 1 slots 8 to 15; for example, block 1 with
// column 2 sets Delete for sections 9 to 16.
void AdminScreen::setColumn(int block, int column, bool checked)
{
    for (int i = 0; i < 8; ++i)
        m_rights[std::size_t(block * 8 + i)][std::size_t(column)]->setChecked(checked);
}

void AdminScreen::saveRights()
{
    if (!m_session)
        return;
    bool ok = false;
    // The number comes from the label that showUserRights set; before any user is shown it is
    // empty, toInt fails and nothing is saved.
    const int id = m_userNo->text().toInt(&ok);
    if (!ok)
        return;
    // All sixteen sections are built from the boxes, so every unchecked box clears that right when
    // saved.
    UserRights r;
    for (int s = 1; s <= kSectionCount; ++s) {
        const auto& row = m_rights[std::size_t(s - 1)];
        r.set(Section(s), Right::Save, row[0]->isChecked());
        r.set(Section(s), Right::Edit, row[1]->isChecked());
        r.set(Section(s), Right::Delete, row[2]->isChecked());
        r.set(Section(s), Right::View, row[3]->isChecked());
    }
    try {
        if (!school::saveRights(m_db, *m_session, id, r)) {
            showMessage(this, MessageIcon::Error, QStringLiteral("Rights"),
                        QStringLiteral("This user no longer exists. The rights were not saved."));
            // The list is reloaded so the removed user no longer appears in it.
            fillUserList();
            return;
        }
        loadUserRights(m_db, id);
        showMessage(this, MessageIcon::Information, QStringLiteral("Rights"), QStringLiteral("User Right saved."));
    } catch (const DbError& e) {
        showError(e.message());
    }
}

} // namespace school::ui
