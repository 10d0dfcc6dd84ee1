#pragma once

#include <QFont>
#include <QString>

namespace tess::app {

// Debian's fonts-wine ships a Tahoma that fontconfig does not search; register it
// with the application. Returns false when the files are missing (a sans font
// then stands in).
bool registerTahoma(const QString &folder = QStringLiteral("/usr/share/wine/fonts"));

// The program's face: "Tahoma" when registered, else the default sans font.
QFont tahoma(int pixelSize, bool bold = false);

} // namespace tess::app
