// A made-up school to try the program on, and to measure it with: sessions, levels, classes one
// to ten with their sections, pupils in families of brothers and sisters, transport, a fee
// structure per class with concessions, holidays, student groups, the school's name and logo,
// and three months of fees with their receipts (the first two months closed, the third open).
//
// Everything is made through the program's own functions (the academic screens' saves, the
// admission save, the fee structure save, the fee generation run, receipt posting, closing a
// month), so the demo obeys every rule they keep. The school is drawn from a seeded generator:
// the same options give the same school.
//
// The whole build is one transaction: cancelled, or failed part way, it leaves the database as
// it was (the tables it may have had to create aside).
#pragma once

#include "shell/DemoAccounts.h"
#include "core/Db.h"
#include "shell/DemoExams.h"
#include "shell/DemoTests.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace school::demo {

struct DemoOptions {
    int pupils = 600;                      // at least 10
    quint32 seed = 20240401;               // same seed, same school
    QDate today = QDate::currentDate();    // the open fee month is this day's month
    // The logins made for the demo. Left empty, each password is drawn at random (and never
    // from `seed`); the user name defaults to "demo".
    QString adminPassword;
    QString userName;
    QString userPassword;
    // Where the school's logo file is written besides the database (the workstation's image
    // folder); empty: nowhere.
    QString imageFolder;
};

struct DemoCounts {
    int sessions = 0;
    int levels = 0;
    int classes = 0;
    int sections = 0;
    int pupils = 0;
    int families = 0;          // families with more than one child at the school (sibling groups)
    int promoted = 0;          // pupils moved up a class when last session closed
    int leavers = 0;           // last session's final class, withdrawn "Course Completed"
    int routes = 0;
    int vehicles = 0;
    int feeStructures = 0;
    int concessions = 0;
    int holidays = 0;
    int groups = 0;            // besides group 0 "General"
    int groupMembers = 0;
    int feeMonths = 0;
    int monthRows = 0;
    int receipts = 0;          // RecDetail rows
    int receiptNumbers = 0;    // receipts handed out (a family's payment is one receipt)
    qint64 received = 0;
    qint64 outstanding = 0;    // positive balances of the open month
    DemoExamCounts exams;
    DemoTestCounts tests;
    int staff = 0;             // employees, with three salary months
    int salaryRows = 0;
    DemoBooksCounts books;     // banks, expenses, assets
    int attendanceRows = 0;    // pupils' attendance sheets of the open month
    int staffAttendanceRows = 0;
    int smsMessages = 0;       // saved SMS messages
    int smsRows = 0;           // their recipients (sent, failed and waiting)
    int attendanceDays = 0;    // working days marked so far in the open month
    int instructions = 0, complaints = 0, contacts = 0;         // parental instructions, complaints, contact list
    int suppliers = 0, stockItems = 0, purchaseCards = 0;       // the store
    int auditEdits = 0;        // trail lines of the users' edits after the build (DemoAudit)
};

struct DemoResult {
    bool cancelled = false;    // the user stopped it: nothing was kept
    QString schoolName;
    QString city;
    QString session;           // the active session
    QStringList feeMonths;     // oldest first; the last is open
    QString adminPassword;
    QString userName;
    QString userPassword;
    DemoCounts counts;
};

// Told at every step with what is being made: return false to cancel.
using DemoProgress = std::function<bool(int done, int total, const QString& stage)>;

// Refused when the database already holds a school (classes, pupils or users): the demo is
// made only in a new, empty database. Throws a Refusal (title "Demo School") for that, DbError for the database's
// own failures, and whatever a logic function refused (which would be a fault of the demo).
DemoResult createDemoSchool(Db& db, const DemoOptions& options, const DemoProgress& progress = {});


// The reason a database cannot take the demo school, or "" when it can.
QString demoRefusal(Db& db);

// A database file for a new demo school in `folder` that does not exist yet:
// "Demo School.sqlite", else "Demo School 2.sqlite", "Demo School 3.sqlite"...
QString newDemoFilePath(const QString& folder);

// A password of `length` letters and digits from the system's random source, without the
// characters that are easily misread (0/O, 1/l/I).
QString randomPassword(int length = 10);

// The school's logo as a PNG: a shield with a crescent and the school's initials.
QByteArray demoLogoPng(const QString& initials);

// What the demo built, as lines for a report ("600 pupils in 20 sections", ...).
QStringList describeDemo(const DemoResult& result);

} // namespace school::demo
