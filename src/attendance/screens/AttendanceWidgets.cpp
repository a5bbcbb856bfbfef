/*
 * Builds the small widgets and strings shared by the attendance screens. Each widget is made
 * without a parent, so it belongs to whatever it is later added to; the validator is parented to
 * its line edit.
 */
#include "attendance/screens/AttendanceWidgets.h"

#include "core/screens/ScreenKit.h"

#include <QComboBox>
#include "core/screens/DateBox.h"
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace school::attendance {

ui::DateBox* attendanceDatePicker(const char* name)
{
    auto* d = new ui::DateBox;
    d->setObjectName(QString::fromLatin1(name));
    // Each picker starts at the machine's current date.
    d->setDate(QDate::currentDate());
    return d;
}

QLabel* holidayLabel()
{
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("lblHoliday"));
    QFont f = l->font();
    f.setBold(true);
    // Bold and 1.3 times the label's normal size.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #b02020;"));
    return l;
}

QLabel* markLegend()
{
    auto* l = new QLabel(QStringLiteral("P : Present\nA : Absent\nL : On Leave\nS : Sick Leave"));
    l->setObjectName(QStringLiteral("lblLegend"));
    return l;
}

QValidator* digitsValidator(QLineEdit* owner)
{
    // Zero to nine digits are accepted, so the field may be cleared. Nine digits at most stay well
    // inside a qint64.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), owner);
}

QString listItemName(const QComboBox* box)
{
    const QVariant id = ui::chosenId(box);
    if (!id.isValid())
        return {};
    const QString text = box->currentText();
    const QString idText = id.toString();
    // The leading id is cut off the shown text; for example, id 12 and "12 Grade Two" give "Grade
    // Two". Text not starting with the id is only trimmed.
    return text.startsWith(idText) ? text.mid(idText.size()).trimmed() : text.trimmed();
}

QString rightsWhyNot()
{
    return QStringLiteral("Marking attendance needs the Save and Edit rights of \"Attendance/Complaints\".");
}

} // namespace school::attendance
