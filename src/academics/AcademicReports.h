// The printed lists of the academic screens: their layouts (columns in the order of each
// report's query) and runs that lay them out on pages, as the preview shows them.
#pragma once

#include "academics/AcademicStructure.h"
#include "academics/StudentGroups.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "core/Db.h"

namespace school::academics {

// A layout with the query it is bound to.
struct ReportJob {
    report::ReportLayout layout;
    Query query;
};

ReportJob classListReport();      // rptClasses: ClassID, Name
ReportJob sectionListReport();    // rptSections: each class (ClassID, Name) followed by its sections
ReportJob routeReport();          // rptRout
ReportJob vehicleReport();        // rptVeh
ReportJob vehicleTimeReport();    // rptVehTime
ReportJob holidayReport(const QString& session);                       // rptCalHolidays, Label7 set
ReportJob studentGroupReport(const GroupFilter& filter, const QString& caption);   // rptStudGroup, Label10 set

// Runs the job with the school's header and logo (portrait), as the preview would show it.
report::ReportDocument runReport(Db& db, const ReportJob& job);

} // namespace school::academics
