// The heading at the top of a screen: bold, larger than the text below it, centred, named
// lblHeading.
#pragma once

#include <QString>

class QLabel;

namespace school::ui {

QLabel* screenHeading(const QString& text);

} // namespace school::ui
