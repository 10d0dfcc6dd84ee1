/*
 * Draws a synthetic A4 identity page at 300 DPI and returns it either as a QImage or as a one-page
 * PDF. drawPage paints the whole page through any QPainter, so the same drawing goes both to a
 * raster page and to a QPdfWriter. photo, code2d and guilloche supply the pictures and security
 * lines for the two card faces, which are placed at kFront and kBack. The Scan kind instead
 * renders the page onto an off-white image, adds noise and, for the PDF, embeds that single
 * picture. Every random generator is seeded with a fixed value, so each call yields the same
 * pixels.
 */
#include "IdentityDocument.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace benchdoc {

namespace {

// Sensor noise of up to `amplitude` levels on every channel of a 32-bit picture.
void addNoise(QImage &image, int amplitude, quint32 seed)
{
    // A fixed seed makes the noise, and so the compressed size, the same on every run.
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        // Reading the scan line as QRgb words needs a 32-bit format; both callers pass
        // Format_RGB32 images.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(2 * amplitude + 1) gives 0 to 2 * amplitude, and subtracting amplitude
            // centres it: amplitude 8 gives an offset from -8 to 8, added equally to all three
            // channels of the pixel.
            const int n = int(random.bounded(2 * amplitude + 1)) - amplitude;
            const QRgb c = line[x];
            // Clamping keeps a channel near the ends from wrapping, e.g. 250 + 8 stays 255 and 3 -
            // 8 stays 0.
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
}

// A head-and-shoulders picture with soft shading and sensor noise: it compresses
// and renders like a scanned passport photo.
QImage photo()
{
    // 600 x 750 has the same 4:5 shape as the 300 x 375 rectangle that cardFront draws the photo
    // into.
    QImage image(600, 750, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, 750);
    backdrop.setColorAt(0, QColor(196, 214, 232));
    backdrop.setColorAt(1, QColor(150, 170, 200));
    p.fillRect(image.rect(), backdrop);
    QRadialGradient skin(300, 300, 220);
    skin.setColorAt(0, QColor(224, 180, 150));
    skin.setColorAt(1, QColor(160, 110, 85));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 45, 70));
    // Shoulders are drawn first, then the face over them, then the hair chord over the forehead,
    // because later shapes cover earlier ones; the shoulder ellipse runs past the bottom edge and
    // is cut off there.
    p.drawEllipse(QRectF(60, 520, 480, 460));
    p.setBrush(skin);
    p.drawEllipse(QRectF(150, 120, 300, 380));
    p.setBrush(QColor(45, 30, 25));
    // Qt angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half of the ellipse.
    p.drawChord(QRectF(140, 90, 320, 260), 0, 180 * 16);
    // The painter is ended before addNoise writes the pixels directly.
    p.end();
    addNoise(image, 8, 7);
    return image;
}

// A 2D code as printed on identity cards: a module matrix as a bitmap.
QImage code2d()
{
    // Format_Mono holds one bit per pixel; fill(0) and setPixel take colour-table indices 0 and 1.
    QImage image(57, 57, QImage::Format_Mono);
    image.fill(0);
    QRandomGenerator random(11);
    for (int y = 0; y < 57; ++y)
        for (int x = 0; x < 57; ++x)
            image.setPixel(x, y, random.bounded(2));
    return image;
}

// Fine security lines behind the card text.
void guilloche(QPainter &p, const QRect &card)
{
    // save and restore confine the clip and pen to these lines, so the caller's painter state is
    // unchanged afterwards.
    p.save();
    p.setClipRect(card);
    p.setPen(QPen(QColor(120, 170, 140, 160), 1.2));
    for (int k = 0; k < 36; ++k) {
        QPainterPath wave;
        for (int i = 0; i <= 240; ++i) {
            const double x = card.left() + card.width() * i / 240.0;
            // Each line starts 18 px below the one before it, and two sines of different period
            // make the lines cross. The slower sine shifts its phase by 0.7 per line. 36 lines
            // span 630 px of offsets, about the 638 px card height.
            const double y = card.top() + 18 * k + 22 * std::sin(i / 9.0 + k * 0.7) + 10 * std::sin(i / 3.1);
            // The first point starts the path, and the other 240 extend it.
            i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
        }
        p.drawPath(wave);
    }
    p.restore();
}

// Positions here are offsets from the card's top-left corner in page pixels at 300 DPI.
void cardFront(QPainter &p, const QRect &card, const QImage &face)
{
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(Qt::white);
    // The card is filled white before guilloche so the lines land on white, and everything drawn
    // afterwards covers them.
    p.drawRoundedRect(card, 36, 36);
    guilloche(p, card);
    QLinearGradient band(card.topLeft(), card.topRight());
    band.setColorAt(0, QColor(255, 153, 51));
    band.setColorAt(0.5, Qt::white);
    band.setColorAt(1, QColor(19, 136, 8));
    // The band is inset 3 px on each side, the width of the outline pen, so the outline stays
    // visible.
    p.fillRect(QRect(card.left() + 3, card.top() + 20, card.width() - 6, 110), band);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Bold));
    p.drawText(QRect(card.left(), card.top() + 20, card.width(), 110), Qt::AlignCenter,
               QStringLiteral("GOVERNMENT IDENTITY AUTHORITY"));
    p.drawImage(QRect(card.left() + 40, card.top() + 160, 300, 375), face);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QStringList lines{QStringLiteral("Name: Priya Raman Venkatesan"), QStringLiteral("Date of Birth: 14/08/1987"),
                            QStringLiteral("Gender: Female"), QStringLiteral("Issued: 02/03/2023")};
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(card.left() + 380, card.top() + 210 + 60 * i, lines[i]);
    p.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 16, QFont::Bold));
    p.drawText(QRect(card.left(), card.bottom() - 90, card.width(), 70), Qt::AlignCenter,
               QStringLiteral("4821 7730 1956"));
}

void cardBack(QPainter &p, const QRect &card)
{
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 36, 36);
    guilloche(p, card);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    const QStringList address{QStringLiteral("Address:"), QStringLiteral("D/O Raman Venkatesan, 14 Temple Street,"),
                              QStringLiteral("Mylapore, Chennai 600004,"), QStringLiteral("Tamil Nadu")};
    for (int i = 0; i < address.size(); ++i)
        p.drawText(card.left() + 40, card.top() + 120 + 50 * i, address[i]);
    // The 57-module matrix is scaled into 320 px, about 5.6 px per module.
    p.drawImage(QRect(card.right() - 360, card.top() + 80, 320, 320), code2d());
    p.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 16, QFont::Bold));
    p.drawText(QRect(card.left(), card.bottom() - 90, card.width(), 70), Qt::AlignCenter,
               QStringLiteral("4821 7730 1956"));
}

// The whole page as drawn at 300 DPI: heading, text, cut line and both cards.
void drawPage(QPainter &p)
{
    // The coordinates below assume a 2480 x 3508 px page at 300 DPI, which both blankPage and the
    // PDF writer provide.
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont(QStringLiteral("DejaVu Serif"), 14, QFont::Bold));
    p.drawText(QRect(150, 150, 2180, 100), Qt::AlignCenter, QStringLiteral("Electronic Identity Document"));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    // 34 lines, 42 px apart, fill y 300 to 1728, above the dashed cut line at 1850.
    for (int i = 0; i < 34; ++i)
        p.drawText(QRect(150, 300 + 42 * i, 2180, 42), Qt::AlignLeft,
                   QStringLiteral("%1. This electronically generated document is a valid proof of identity; verify "
                                  "it online with the number on the card.")
                       .arg(i + 1));
    p.setPen(QPen(Qt::black, 2, Qt::DashLine));
    p.drawLine(100, 1850, 2380, 1850);

    // photo() redraws the picture and adds noise on each call, so every page builds its own photo.
    const QImage face = photo();
    cardFront(p, kFront, face);
    cardBack(p, kBack);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    p.drawText(QRect(150, 3300, 2180, 60), Qt::AlignCenter,
               QStringLiteral("Printed copies are valid when cut along the card outlines."));
}

// An A4 page at 300 ppi, all paper.
QImage blankPage(const QColor &paper)
{
    // 2480 x 3508 px is A4 (210 x 297 mm) at 300 pixels per inch.
    QImage page(2480, 3508, QImage::Format_RGB32);
    // 11811 dots per metre is 300 per inch (300 / 0.0254).
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(paper);
    return page;
}

// The printed page as a flatbed scanner gives it back at 300 ppi: a slightly
// grey paper tone and sensor noise everywhere, so that it compresses like a scan.
QImage scannedPage()
{
    QImage page = blankPage(QColor(246, 244, 238));
    {
        // The painter is scoped so that it ends before addNoise touches the pixels.
        QPainter p(&page);
        drawPage(p);
    }
    addNoise(page, 6, 3);
    return page;
}

} // namespace

const char *documentName(Document kind)
{
    switch (kind) {
    case Document::LosslessFaces:
        return "lossless faces";
    case Document::JpegFaces:
        return "JPEG faces";
    case Document::Scan:
        return "scanned page";
    }
    // This is reached only with a value outside the enumerators.
    return "";
}

QImage pageImage(Document kind)
{
    if (kind == Document::Scan)
        return scannedPage();
    // The lossless and JPEG kinds differ only in how the PDF stores pictures, so both share this
    // plain white rendering.
    QImage page = blankPage(Qt::white);
    QPainter p(&page);
    drawPage(p);
    p.end();
    return page;
}

bool makeIdentityPdf(const QString &path, Document kind)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With zero margins and resolution 300, one painter unit is one page pixel, so drawPage's
    // coordinates land where they do in pageImage.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter p(&writer);
    switch (kind) {
    case Document::LosslessFaces:
        // Pictures go in Flate-compressed instead of as JPEG.
        p.setRenderHint(QPainter::LosslessImageRendering);
        drawPage(p);
        break;
    case Document::JpegFaces:
        drawPage(p);
        break;
    case Document::Scan:
        // The scanned page is one 2480 x 3508 picture drawn at the origin, and it covers the whole
        // A4 page at 300 DPI.
        p.drawImage(QPoint(0, 0), scannedPage());
        break;
    }
    // end() reports whether the writer finished, and that is the result.
    return p.end();
}

} // namespace benchdoc
