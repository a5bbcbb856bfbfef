// Clearing groups of tables, as an office does before it starts using a copy of the database for
// real. The administrator only; every chosen group in one transaction: all of it or nothing.
#pragma once

#include "core/Db.h"
#include "shell/Users.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace school {

enum class ClearGroup {
    Students, ClassFeeStructure, StudentFeeRecord, ClassesAndSections, Transport, Sms, Expenses, FixedAssets, Bank,
    Sessions, Staff, Attendance, Examination, Test, SchemeOfStudies,
};

struct ClearGroupInfo {
    ClearGroup group;
    QString objectName;   // the check box
    QString caption;
    QString takes;        // what the group deletes, in the office's words
};

// Every group, in the order of the screen.
const std::vector<ClearGroupInfo>& clearGroups();

struct ClearOutcome {
    bool ok = false;
    QString title = QStringLiteral("Delete");
    QString message;      // "Task Completed." only when everything chosen was deleted
};

// Deletes the chosen groups. When the sessions go, one active session of `today`'s year is
// made. Sessions that still hold attendance are deleted only together with the attendance.
// Never throws.
ClearOutcome clearData(Db& db, const AdminSession& admin, const QList<ClearGroup>& groups,
                       const QDate& today = QDate::currentDate());

} // namespace school
