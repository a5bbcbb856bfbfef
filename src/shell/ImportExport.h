// Moving the school's data through an exchange file: an SQLite file holding the school's own
// tables and columns. Export writes the chosen groups of tables into the file (replacing those
// tables in it, leaving the file's other tables alone); import empties and refills the chosen
// groups from the file, each group in one transaction, so a group either comes in whole or
// not at all. The file is opened read-only for an import and never changed.
//
// Users, their rights and passwords are never exported; they are imported only when the
// administrator ticks them and confirms. Pictures travel with the pupils and the staff.
#pragma once

#include "core/Db.h"
#include "shell/Backup.h"
#include "shell/Users.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace school {

enum class ExchangeGroup { General, Students, Fees, Employees, Exams, Sms, Attendance, Accounts, Users };

struct ExchangeGroupInfo {
    ExchangeGroup group;
    QString caption;      // the check box
    QStringList tables;   // parents first: the order of refilling (emptied in the reverse order)
    bool exported = true; // false: import only (users)
};

// Every group in the order they are imported.
const std::vector<ExchangeGroupInfo>& exchangeGroups();
const ExchangeGroupInfo& exchangeGroup(ExchangeGroup g);

struct ExchangeOutcome {
    bool ok = false;
    QString title;
    QString message;                   // "Task Completed." only when every chosen group went through
    QList<ExchangeGroup> done;         // groups written (committed)
    std::map<QString, qint64> rows;    // rows copied per table
};

// Writes the chosen groups into `file` (made when missing). Never throws.
ExchangeOutcome exportData(Db& db, const AdminSession& admin, const QString& file, const QList<ExchangeGroup>& groups,
                           BackupProgress* progress = nullptr);

// Empties and refills the chosen groups from `file`, each group in one transaction. Users come
// in only with `usersConfirmed`. Rows of other groups that belong to a pupil (or another row of a
// refilled table) are kept: the import fails, changing nothing of that group, when the file
// lacks what they belong to. Never throws.
ExchangeOutcome importData(Db& db, const AdminSession& admin, const QString& file, const QList<ExchangeGroup>& groups,
                           bool usersConfirmed, BackupProgress* progress = nullptr);

} // namespace school
