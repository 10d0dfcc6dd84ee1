#pragma once

#include <QSize>
#include <QString>

namespace benchdoc {

// Without a display, gives the program an offscreen desktop of `size` (config
// written into `folder`), so that maximised windows get a real desktop's size.
// Leaves a platform chosen through QT_QPA_PLATFORM alone. Call before the
// application object is made.
bool useOffscreenDesktop(const QString &folder, QSize size);

} // namespace benchdoc
