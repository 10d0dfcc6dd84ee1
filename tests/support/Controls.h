#pragma once

#include <QWidget>

// The child control of that object name, saying so when there is none.
template<typename T>
T *control(QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no control %s", name);
    return found;
}
