// A request the logic turns down before writing anything: a blank or invalid field, a row
// still in use, a rule of the register. Carries the message box's title and text and the
// field (object name) the cursor should go back to, and how grave it is (the icon of the box).
// Every refusal of the logic is one of these; screens show them through ui::attempt().
#pragma once

#include <QString>
#include <QtGlobal>
#include <stdexcept>

namespace school {

class Refusal : public std::runtime_error {
public:
    // The icon the message is shown with: a stop (the default), a warning, or a plain notice.
    enum class Severity { Stop, Warning, Notice };

    Refusal(QString title, QString message, QString field = {}, Severity severity = Severity::Stop)
        : std::runtime_error(message.toStdString()), m_title(std::move(title)), m_message(std::move(message)),
          m_field(std::move(field)), m_severity(severity)
    {
    }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    // The object name of the control to focus; empty when none.
    QString field() const { return m_field; }
    Severity severity() const { return m_severity; }

private:
    QString m_title;
    QString m_message;
    QString m_field;
    Severity m_severity = Severity::Stop;
};

// "Enter " + label + " Please", title "Null Value": the blank-field message of the entry screens.
inline Refusal blankField(const QString& label, const QString& field = {})
{
    return Refusal(QStringLiteral("Null Value"), QStringLiteral("Enter ") + label + QStringLiteral(" Please"), field);
}

// A required whole number typed into a digits-only field: blank or not a number is refused.
qint64 requiredNumber(const QString& text, const QString& label, const QString& field = {});
// A required text, trimmed: blank is refused.
QString requiredText(const QString& text, const QString& label, const QString& field = {});

} // namespace school
