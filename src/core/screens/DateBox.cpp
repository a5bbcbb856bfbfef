/*
 * Turns a typed day, month and year into a date that stays inside the box's range. Typed text goes
 * through parseTyped, which splits it into three parts, reads a month's name with monthOfName and
 * widens a two-digit year with fullYear. commitTyped then either refuses the text, putting the
 * last date back and saying why, or passes the date to setDate. setDate clamps the date and emits
 * dateChanged only when it differs. Enter, leaving the box and each arrow or page key commit the
 * text first, while the calendar popup calls setDate directly.
 */
#include "core/screens/DateBox.h"

#include "core/InputLimits.h"
#include "core/screens/Validators.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace school::ui {

namespace {

// A small calendar page drawn in the palette's text colour, for the button of the box.
QIcon calendarIcon(const QColor& ink)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(ink);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(1, 2, 14, 3, ink);
    // Three rows of four short marks stand for the days under the filled header bar.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.fillRect(3 + c * 3, 7 + r * 2, 2, 1, ink);
    return QIcon(pm);
}

int monthOfName(const QString& word)
{
    // Fewer than three letters is refused, so "Ma" is never read as March or May. Names match by
    // prefix against the C locale's long names, so "Mar" and "march" give 3.
    if (word.size() < 3)
        return 0;
    for (int m = 1; m <= 12; ++m) {
        const QString full = QLocale::c().monthName(m, QLocale::LongFormat);
        if (full.startsWith(word, Qt::CaseInsensitive))
            return m;
    }
    return 0;
}

int fullYear(int typed, int digits, const QDate& today)
{
    // Four-digit years are kept as typed; parseTyped passes only two or four digits.
    if (digits > 2)
        return typed;
    // The 80 years before and the 20 after this year.
    const int century = today.year() / 100 * 100;
    // With today in 2024, the century is 2000: a typed 44 gives 2044, which is not past 2044 and
    // stays, while 45 gives 2045, past the limit, so it becomes 1945.
    int year = century + typed;
    if (year > today.year() + 20)
        year -= 100;
    return year;
}

} // namespace

DateBox::DateBox(QWidget* parent)
    : QLineEdit(parent)
    , m_earliest(kEarliestYear, 1, 1)
    , m_latest(kLatestYear, 12, 31)
{
    setMaxLength(20);
    setMaximumWidth(150);
    // Letters are let through for month names; every other character than digits, space and / . ,
    // - is kept out.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z /.,\\-]*")), this));
    explainRefusedInput(this, QStringLiteral("Only a date (figures, a month's name, and - . / or spaces between) can be "
                                             "entered here; the rest was not taken."));
    setToolTip(QStringLiteral("Type the date as day, month and year (15-03-2016, 15/3/16), or choose it from the "
                              "calendar (Alt+Down)."));
    auto* pick = addAction(calendarIcon(palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("Calendar"));
    connect(pick, &QAction::triggered, this, &DateBox::showCalendar);
    connect(this, &QLineEdit::returnPressed, this, [this] { commitTyped(); });
    // m_date starts invalid, so this always sets it and emits dateChanged, before any receiver can
    // be connected.
    setDate(QDate::currentDate());
}

QString DateBox::shown(const QDate& date)
{
    // The C locale keeps the month abbreviation English, and monthOfName reads it back, so
    // "15-Mar-2016" parses to the date it shows.
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("dd-MMM-yyyy")) : QString();
}

QDate DateBox::parseTyped(const QString& text, const QDate& today)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d{6}$|^\\d{8}$"));
    QStringList parts;
    // Exactly six or eight digits split as two, two and the rest: "150316" gives 15, 03, 16 and
    // "15032016" gives 15, 03, 2016.
    if (digitsOnly.match(t).hasMatch())
        parts = {t.mid(0, 2), t.mid(2, 2), t.mid(4)};   // ddMMyy or ddMMyyyy
    else
        parts = t.split(QRegularExpression(QStringLiteral("[^0-9A-Za-z]+")), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return {};
    bool ok = false;
    const int day = parts[0].toInt(&ok);
    // Impossible days such as 31-02 are not checked here; the QDate built below is then invalid
    // and commitTyped reports it as not a date.
    if (!ok || parts[0].size() > 2)
        return {};
    int month = parts[1].toInt(&ok);
    if (!ok) {
        month = monthOfName(parts[1]);
        if (month == 0)
            return {};
    } else if (parts[1].size() > 2) {
        return {};
    }
    const int typedYear = parts[2].toInt(&ok);
    if (!ok || (parts[2].size() != 2 && parts[2].size() != 4))
        return {};
    return QDate(fullYear(typedYear, int(parts[2].size()), today), month, day);
}

void DateBox::setDate(const QDate& date)
{
    QDate d = date.isValid() ? date : QDate::currentDate();
    // std::clamp needs earliest not after latest, which setDateRange keeps.
    d = std::clamp(d, m_earliest, m_latest);
    // The text is rewritten even for an unchanged date, so "15/3/16" is replaced by "15-Mar-2016".
    setText(shown(d));
    if (d == m_date)
        return;
    m_date = d;
    emit dateChanged(m_date);
}

void DateBox::setDateRange(const QDate& earliest, const QDate& latest)
{
    m_earliest = earliest.isValid() ? earliest : QDate(kEarliestYear, 1, 1);
    // An invalid latest, or one before earliest, falls back to the later of earliest and the last
    // day of kLatestYear, so the range is never inverted.
    m_latest = latest.isValid() && latest >= m_earliest ? latest : std::max(m_earliest, QDate(kLatestYear, 12, 31));
    // A current date outside the new range moves to the nearer end through setDate, which emits
    // dateChanged.
    if (m_date.isValid() && (m_date < m_earliest || m_date > m_latest))
        setDate(m_date);
}

void DateBox::refuse(const QString& typed, const QString& why)
{
    setText(shown(m_date));
    setProperty(kRefusedInputProperty, why);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
    Q_UNUSED(typed);
}

bool DateBox::commitTyped()
{
    const QString typed = text();
    // Untouched text is accepted without parsing, so leaving the box or pressing Enter on the
    // shown date never refuses.
    if (typed == shown(m_date))
        return true;
    const QDate d = parseTyped(typed);
    if (!d.isValid()) {
        refuse(typed, QStringLiteral("\"%1\" is not a date: type the day, the month and the year, for example "
                                     "15-03-2016. The date was left at %2.")
                          .arg(typed, shown(m_date)));
        return false;
    }
    // A typed date out of range is refused here rather than clamped, so it is never moved
    // silently.
    if (d < m_earliest || d > m_latest) {
        refuse(typed, QStringLiteral("%1 is outside the dates this box takes (%2 to %3). The date was left at %4.")
                          .arg(shown(d), shown(m_earliest), shown(m_latest), shown(m_date)));
        return false;
    }
    setProperty(kRefusedInputProperty, QVariant());
    setDate(d);
    return true;
}

void DateBox::showCalendar()
{
    // The popup belongs to the box and is deleted on close, so each opening builds a new calendar.
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(objectName() + QStringLiteral("Calendar"));
    popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* cal = new QCalendarWidget(popup);
    cal->setDateRange(m_earliest, m_latest);
    cal->setSelectedDate(m_date);
    cal->setGridVisible(true);
    layout->addWidget(cal);
    auto take = [this, popup](const QDate& d) {
        setDate(d);
        setProperty(kRefusedInputProperty, QVariant());
        popup->close();
        setFocus();
    };
    connect(cal, &QCalendarWidget::clicked, this, take);
    connect(cal, &QCalendarWidget::activated, this, take);
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    cal->setFocus();
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    // When the typed text is refused the key does nothing. Months are added before days, and
    // addMonths keeps within the month: Page Up from 31-Jan-2024 gives 29-Feb-2024.
    const auto step = [this](int days, int months) {
        if (!commitTyped())
            return;
        setDate(m_date.addMonths(months).addDays(days));
        selectAll();
    };
    switch (event->key()) {
    case Qt::Key_Down:
        // Only Alt+Down opens the calendar; plain Down moves back a day.
        if (event->modifiers() & Qt::AltModifier) {
            showCalendar();
            return;
        }
        step(-1, 0);
        return;
    case Qt::Key_Up: step(1, 0); return;
    case Qt::Key_PageDown: step(0, -1); return;
    case Qt::Key_PageUp: step(0, 1); return;
    case Qt::Key_F4: showCalendar(); return;
    default: break;
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    // The text is committed before the base handler runs, so the box never keeps text other than
    // its date once focus has gone.
    commitTyped();
    QLineEdit::focusOutEvent(event);
}

void DateBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The whole date is selected, so typing replaces it.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

} // namespace school::ui
