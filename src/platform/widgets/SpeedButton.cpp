/*
 * Makes a focusless tool button whose layout of picture and caption follows what it holds.
 */
#include "platform/widgets/SpeedButton.h"

namespace tess::widgets {

SpeedButton::SpeedButton(const QString &caption, QWidget *parent)
    : QToolButton(parent)
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void SpeedButton::setPicture(const QIcon &picture)
{
    setIcon(picture);
    // A null picture leaves the caption alone; with an empty caption the picture shows alone; with
    // both, the picture sits above the caption.
    setToolButtonStyle(picture.isNull() ? Qt::ToolButtonTextOnly
                                        : (text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon));
}

} // namespace tess::widgets
