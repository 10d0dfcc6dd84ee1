#include "platform/app/Fonts.h"

#include <QFontDatabase>

namespace tess::app {

bool registerTahoma(const QString &folder)
{
    // Only the regular face: the bold file that comes with it has regular-weight
    // strokes, merely spaced wider, so bold text would not look bold. Without it
    // the font engine emboldens the regular face.
    return QFontDatabase::addApplicationFont(folder + QLatin1String("/tahoma.ttf")) >= 0;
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
