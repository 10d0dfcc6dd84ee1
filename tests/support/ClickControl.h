#pragma once

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

namespace testenv {

// Clicks a button of `window` by its name: a visible one with the mouse, as
// the operator does, a hidden one (which only the program reaches) through
// its signal.
inline void clickControl(const QWidget &window, const char *name)
{
    auto *button = window.findChild<QAbstractButton *>(QLatin1String(name));
    if (!button) {
        qWarning("no button %s", name);
        return;
    }
    if (button->isVisible())
        QTest::mouseClick(button, Qt::LeftButton);
    else
        button->click();
}

} // namespace testenv
