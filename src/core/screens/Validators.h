// The input filters of the entry boxes, as validators: a character a filter does not allow
// cannot be typed, and a paste or drop that holds one is refused whole (nothing is changed).
//   KeyDigits       0-9
//   KeyDecimal      0-9 and "."
//   KeyDateChars    0-9, "-", "." and "/"
//   KeyDigitsOrA    0-9 and "A" (absent, in marks grids)
//   KeyLettersOnly  A-Z, a-z and space
//   KeyNoQuotes     anything but ' * & ; : " / and ,
// EnterAsTab moves the focus to the next box when Enter is pressed.
#pragma once

#include <QObject>
#include <QValidator>

class QLineEdit;
class QWidget;

namespace school::ui {

class KeyFilter : public QValidator {
    Q_OBJECT
public:
    enum class Kind { Digits, Decimal, DateChars, DigitsOrA, LettersOnly, NoQuotes };
    explicit KeyFilter(Kind kind, QObject* parent = nullptr);
    Kind kind() const { return m_kind; }
    // True when the filter lets the character through.
    static bool allows(Kind kind, QChar c);
    State validate(QString& input, int& pos) const override;
private:
    Kind m_kind;
};

class KeyDigits : public KeyFilter {
    Q_OBJECT
public:
    explicit KeyDigits(QObject* parent = nullptr) : KeyFilter(Kind::Digits, parent) {}
};
class KeyDecimal : public KeyFilter {
    Q_OBJECT
public:
    explicit KeyDecimal(QObject* parent = nullptr) : KeyFilter(Kind::Decimal, parent) {}
};
class KeyDateChars : public KeyFilter {
    Q_OBJECT
public:
    explicit KeyDateChars(QObject* parent = nullptr) : KeyFilter(Kind::DateChars, parent) {}
};
class KeyDigitsOrA : public KeyFilter {
    Q_OBJECT
public:
    explicit KeyDigitsOrA(QObject* parent = nullptr) : KeyFilter(Kind::DigitsOrA, parent) {}
};
class KeyLettersOnly : public KeyFilter {
    Q_OBJECT
public:
    explicit KeyLettersOnly(QObject* parent = nullptr) : KeyFilter(Kind::LettersOnly, parent) {}
};
class KeyNoQuotes : public KeyFilter {
    Q_OBJECT
public:
    explicit KeyNoQuotes(QObject* parent = nullptr) : KeyFilter(Kind::NoQuotes, parent) {}
};

// Puts the filter on the box (the box owns it), and says at the box when it refuses what was
// typed or pasted (explainRefusedInput with refusedInputMessage(kind)).
void setKeyFilter(QLineEdit* box, KeyFilter::Kind kind);

// When the box's validator refuses a key or a paste, a tooltip at the box says so with
// `message`; the box keeps the message in the property kRefusedInputProperty. A box never
// changes what was typed without a word.
inline constexpr const char* kRefusedInputProperty = "refusedInput";
void explainRefusedInput(QLineEdit* box, const QString& message);
QString refusedInputMessage(KeyFilter::Kind kind);
// The message of an amount box: whole figures, or figures with at most `decimals` decimals.
QString refusedAmountMessage(int decimals = 0);
// The box takes at most `maxLength` characters (a text column's length) and says so: in its
// tooltip, and at the box when a longer text is typed or pasted. 0 leaves the box as it is.
void limitLength(QLineEdit* box, int maxLength);

// Enter (Return or the keypad's Enter) in a watched widget moves the focus on as Tab would;
// the Enter itself goes no further. Other keys pass.
class EnterAsTab : public QObject {
    Q_OBJECT
public:
    explicit EnterAsTab(QObject* parent = nullptr);
    // Watches `widget` with a filter owned by it.
    static void install(QWidget* widget);
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace school::ui
