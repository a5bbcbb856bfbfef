// The date box of every screen: a line the user types a date into the way an office types it
// (day, month and year with any separator: "15/3/2016", "15-03-16", "15.3.2016", "15 Mar 2016",
// "15032016"), with a calendar behind the button at its right end (or Alt+Down). It shows the
// date as dd-MMM-yyyy. Up and Down move the date by a day, Page Up and Page Down by a month.
//
// What is typed is taken when the box is left or Enter is pressed. Text that is not a date in
// the box's range is refused: the box says why at the box (the tooltip, and the property
// kRefusedInputProperty) and shows its last date again, so it never holds a date other than
// the one on show.
#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

namespace school::ui {

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    // Shows `date` (a date outside the range is brought inside it); emits dateChanged when the
    // date changes.
    void setDate(const QDate& date);
    void setDateRange(const QDate& earliest, const QDate& latest);
    void setMinimumDate(const QDate& earliest) { setDateRange(earliest, m_latest); }
    void setMaximumDate(const QDate& latest) { setDateRange(m_earliest, latest); }
    QDate minimumDate() const { return m_earliest; }
    QDate maximumDate() const { return m_latest; }

    // Takes the text now (as leaving the box does); false when it was refused.
    bool commitTyped();
    // Opens the calendar below the box.
    void showCalendar();

    // The date in a typed text, or an invalid date. Two-digit years fall within the 80 years
    // before and the 20 after `today`'s year.
    static QDate parseTyped(const QString& text, const QDate& today = QDate::currentDate());
    // The way dates show across the program: 15-Mar-2016.
    static QString shown(const QDate& date);

signals:
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void refuse(const QString& typed, const QString& why);
    QDate m_date;
    QDate m_earliest;
    QDate m_latest;
};

} // namespace school::ui
