#include "core/screens/Validators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace school::ui {

KeyFilter::KeyFilter(Kind kind, QObject* parent) : QValidator(parent), m_kind(kind) {}

bool KeyFilter::allows(Kind kind, QChar c)
{
    const char16_t u = c.unicode();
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
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
    return true;
}

} // namespace school::ui
