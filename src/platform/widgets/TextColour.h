#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace tess::widgets {

// Draws `widget`'s text (a label's caption, a group box's title) in `colour`.
inline void setTextColour(QWidget &widget, const QColor &colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

} // namespace tess::widgets
