#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>

namespace tess::app {

// Debian's fonts-wine ships a Tahoma that fontconfig does not search; register it
// with the application. Returns false when it is missing (a sans font then
// stands in).
bool registerTahoma(const QString &folder = QStringLiteral("/usr/share/wine/fonts"));

// The program's face: "Tahoma" when registered, else the default sans font. Bold
// is the regular face emboldened.
QFont tahoma(int pixelSize, bool bold = false);

// The advance widths of Tahoma Bold at `pixelSize`, for text that must take the
// room it takes in Tahoma Bold. Only for measuring: the file's outlines are of
// regular weight. Invalid when Tahoma is not registered.
QRawFont tahomaBoldMetrics(qreal pixelSize);

} // namespace tess::app
