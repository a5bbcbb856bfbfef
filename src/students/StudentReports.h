// The printed documents of the student information screen: the pupil's profile, the two
// admission forms, the blank admission form, the sibling list and the fee statement. Each is
// a layout with the query it is bound to (values bound, never spliced).
#pragma once

#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "core/Db.h"

#include <QImage>
#include <QString>
#include <QVariantList>

namespace school::students {

struct StudentReport {
    report::ReportLayout layout;
    QString sql;
    QVariantList binds;
};

// rptStdProfile: the header, the photograph, the pupil's row of QStudent, his sibling group
// (ID, name, father's name, class with the section's first letter, gender's first letter,
// date of birth dd-MM-yyyy, by date of birth) and the principal's and the admission
// in-charge's signatures when options rows 2 and 3 ask for them.
StudentReport profileReport(Db& db, qint64 stid);

// rptAdmForm (layout 1) and rptAdmForm2 (layout 2): the pupil's QStudent row, the monogram,
// the heading picture SLCHeading.jpg of `monoFolder` when present, the photograph, and the
// header lines from options rows 2, 6 and 19.
StudentReport admissionFormReport(Db& db, qint64 stid, int layoutNo, const QString& monoFolder);

// rptAdmBlank: the empty form with the same header and the bank account number (row 9).
StudentReport blankAdmissionFormReport(Db& db, const QString& monoFolder);

// rptSibling: the members of a sibling group by date of birth.
StudentReport siblingReport(qint64 group);

// rptFeeStatement: the pupil's month rows, headed "STID : " + ID + "  " + name + "  S/O " +
// father's name + ",  " + class + "-" + section.
StudentReport feeStatementReport(Db& db, qint64 stid);

// Lays the report out on pages as the preview shows it (school header filled).
report::ReportDocument runStudentReport(Db& db, const StudentReport& r);

// The header lines of the admission forms: the school's name (row 2), and its address (row 6)
// with the city (row 19).
QString admissionHeaderLine1(Db& db);
QString admissionHeaderLine2(Db& db);

} // namespace school::students
