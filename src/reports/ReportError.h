// Errors of the report engine: a layout or page setup that cannot be printed, a file that
// cannot be written, and a run the user cancelled.
#pragma once

#include <QString>
#include <stdexcept>

namespace school::report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// Thrown out of a run whose progress callback asked to stop. Not an error to show.
class ReportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "report cancelled"; }
};

} // namespace school::report
