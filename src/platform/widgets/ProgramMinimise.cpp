#include "platform/widgets/ProgramMinimise.h"

#include <QApplication>
#include <QWidget>

namespace tess::widgets {

void ProgramMinimise::follow(QWidget &window)
{
    // Only a change of this window's own state counts, so that windows
    // answering each other's state changes cannot set each other off for ever.
    const bool minimised = window.isMinimized();
    if (minimised == m_minimised)
        return;
    m_minimised = minimised;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || other->isMinimized() == minimised)
            continue;
        other->setWindowState(minimised ? other->windowState() | Qt::WindowMinimized
                                        : other->windowState() & ~Qt::WindowMinimized);
    }
}

} // namespace tess::widgets
