/*
 * Implements the character filters as a QValidator that refuses a whole input when any character
 * is not allowed, and attaches to each box a single inputRejected handler that explains the
 * refusal in a tooltip, reading its message from a dynamic property so later calls can change it.
 * limitLength and setKeyFilter both go through explainRefusedInput and work in either order.
 * EnterAsTab is an event filter that turns a plain Enter into a Tab sent to the watched widget.
 */
#include "core/screens/Validators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QWidget>

namespace school::ui {

KeyFilter::KeyFilter(Kind kind, QObject* parent) : QValidator(parent), m_kind(kind) {}

bool KeyFilter::allows(Kind kind, QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII digits count, so figures of other scripts are refused; LettersOnly likewise takes
    // only ASCII letters.
    const bool digit = u >= u'0' && u <= u'9';
    switch (kind) {
    case Kind::Digits: return digit;
    case Kind::Decimal: return digit || u == u'.';
    case Kind::DateChars: return digit || u == u'-' || u == u'.' || u == u'/';
    case Kind::DigitsOrA: return digit || u == u'A';
    case Kind::LettersOnly: return u == u' ' || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    case Kind::NoQuotes:
        return u != u'\'' && u != u'*' && u != u'&' && u != u';' && u != u':' && u != u'"' && u != u'/' && u != u',';
    }
    return false;
}

QValidator::State KeyFilter::validate(QString& input, int&) const
{
    for (const QChar c : input)
        if (!allows(m_kind, c))
            return Invalid;
    return Acceptable;
}

void setKeyFilter(QLineEdit* box, KeyFilter::Kind kind)
{
    box->setValidator(new KeyFilter(kind, box));
    explainRefusedInput(box, refusedInputMessage(kind));
}

QString refusedInputMessage(KeyFilter::Kind kind)
{
    switch (kind) {
    case KeyFilter::Kind::Digits: return QStringLiteral("Only the figures 0 to 9 can be entered here; the rest was not taken.");
    case KeyFilter::Kind::Decimal:
        return QStringLiteral("Only figures and a decimal point can be entered here; the rest was not taken.");
    case KeyFilter::Kind::DateChars:
        return QStringLiteral("Only a date in figures (day, month, year with - . or /) can be entered here.");
    case KeyFilter::Kind::DigitsOrA:
        return QStringLiteral("Only figures, or A for absent, can be entered here; the rest was not taken.");
    case KeyFilter::Kind::LettersOnly:
        return QStringLiteral("Only letters and spaces can be entered here; the rest was not taken.");
    case KeyFilter::Kind::NoQuotes:
        return QStringLiteral("The characters ' * & ; : \" / and , cannot be entered here; they were not taken.");
    }
    return {};
}

QString refusedAmountMessage(int decimals)
{
    // Zero or a negative count means a whole amount; 2 gives "at most 2 decimals".
    if (decimals <= 0)
        return QStringLiteral("Only a whole amount in figures can be entered here; the rest was not taken.");
    return QStringLiteral("Only an amount in figures, with at most %1 decimals, can be entered here; the rest was not "
                          "taken.")
        .arg(decimals);
}

namespace {

QString tooLongMessage(int maxLength)
{
    return QStringLiteral("At most %1 characters can be entered here; the rest was not taken.").arg(maxLength);
}

} // namespace

void explainRefusedInput(QLineEdit* box, const QString& message)
{
    box->setProperty("refusedInputMessage", message);
    // The connection is made once per box; later calls only replace the stored message, which the
    // handler reads when a refusal happens.
    if (box->property("refusedInputExplained").toBool())
        return;
    box->setProperty("refusedInputExplained", true);
    QObject::connect(box, &QLineEdit::inputRejected, box, [box] {
        // A box that is full was refused for its length; otherwise for what its filter takes.
        const QString filter = box->property("refusedInputMessage").toString();
        // Example: with maxLength 9 and nine characters already in, a tenth is reported as too
        // long even if it is also a letter.
        const QString said = box->text().size() >= box->maxLength() || filter.isEmpty() ? tooLongMessage(box->maxLength())
                                                                                      : filter;
        box->setProperty(kRefusedInputProperty, said);
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), said, box);
    });
}

void limitLength(QLineEdit* box, int maxLength)
{
    if (maxLength <= 0)
        return;
    box->setMaxLength(maxLength);
    // An existing tooltip is kept rather than overwritten.
    if (box->toolTip().isEmpty())
        box->setToolTip(QStringLiteral("At most %1 characters.").arg(maxLength));
    // Passing the current message back keeps a filter's message and makes sure a too-long refusal
    // is explained.
    explainRefusedInput(box, box->property("refusedInputMessage").toString());
}

EnterAsTab::EnterAsTab(QObject* parent) : QObject(parent) {}

void EnterAsTab::install(QWidget* widget)
{
    widget->installEventFilter(new EnterAsTab(widget));
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Enter with any modifier other than the keypad flag, such as Shift+Enter, is passed on.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
    // Returning true stops the Enter from reaching the widget.
    return true;
}

} // namespace school::ui
