/*
 * Builds a centred bold heading label with no parent at 1.4 times the default font size, so a
 * 10-point font becomes 14 points.
 */
#include "core/screens/ScreenHeading.h"

#include <QFont>
#include <QLabel>

namespace school::ui {

QLabel* screenHeading(const QString& text)
{
    auto* heading = new QLabel(text);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    return heading;
}

} // namespace school::ui
