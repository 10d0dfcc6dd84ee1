#include "platform/app/Fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace tess::app {

namespace {

QByteArray g_boldMetricsFile;

} // namespace

bool registerTahoma(const QString &folder)
{
    // Only the regular face goes into the font database. fonts-wine's bold file
    // has regular-weight strokes merely set wider, so bold text drawn with it
    // looks thin, with gaps after narrow letters such as "/"; without it Qt
    // emboldens the regular face. The bold file still has Tahoma Bold's widths,
    // which tahomaBoldMetrics() hands out.
    if (QFontDatabase::addApplicationFont(folder + QStringLiteral("/tahoma.ttf")) < 0)
        return false;
    QFile bold(folder + QStringLiteral("/tahomabd.ttf"));
    if (bold.open(QIODevice::ReadOnly))
        g_boldMetricsFile = bold.readAll();
    return true;
}

QFont tahoma(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QRawFont tahomaBoldMetrics(qreal pixelSize)
{
    if (g_boldMetricsFile.isEmpty())
        return QRawFont();
    return QRawFont(g_boldMetricsFile, pixelSize);
}

} // namespace tess::app
