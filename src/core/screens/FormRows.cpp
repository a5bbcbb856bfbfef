/*
 * Builds the value labels and headings the screens share; each is made without a parent, and the
 * layout or form it is added to takes it over.
 */
#include "core/screens/FormRows.h"

#include <QLabel>

namespace school::ui {

QLabel* valueLabel(const char* name, int minWidth, bool framed)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(minWidth);
    if (framed)
        l->setFrameShape(QFrame::StyledPanel);
    return l;
}

QLabel* heading(const QString& text, const char* name)
{
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    // The heading's size comes from the label's own font, scaled 1.4 times.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace school::ui
