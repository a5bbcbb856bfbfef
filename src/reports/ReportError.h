// Errors of the report engine: a layout or page setup that cannot be printed, a file that
// cannot be written, and a run the user cancelled.
#pragma once

#include "core/Refusal.h"

#include <QString>
#include <stdexcept>

namespace school::report {

// Shown like any refusal (title "Error"), so ui::attempt() shows it too.
class ReportError : public Refusal {
public:
    explicit ReportError(const QString& message) : Refusal(QStringLiteral("Error"), message) {}
};

// Thrown out of a run whose progress callback asked to stop. Not an error to show.
class ReportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "report cancelled"; }
};

} // namespace school::report
