#include "platform/app/Fonts.h"

#include <QFontDatabase>

namespace tess::app {

bool registerTahoma(const QString &folder)
{
    // fonts-wine's bold face draws thin strokes, but it has Tahoma Bold's widths,
    // and text layers are placed by their measured size.
    bool any = false;
    for (const char *file : {"tahoma.ttf", "tahomabd.ttf"})
        any |= QFontDatabase::addApplicationFont(folder + QLatin1Char('/') + QLatin1String(file)) >= 0;
    return any;
}

QFont tahoma(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace tess::app
