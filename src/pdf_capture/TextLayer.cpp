/*
 * Draws a text in bold red at 96 dpi as a picture with alpha and lays it on a card as a new top
 * layer. renderTextLayer sizes the picture from font metrics taken on a 96-dpi probe, so the
 * measurement matches the picture it paints into. applyTextLayerRule drops the card's last layer
 * when there is more than one, turns the text a quarter turn when it is vertical, and places it
 * near the top right of layer 0, all in one repaint.
 */
#include "pdf_capture/TextLayer.h"

#include "platform/app/WaitCursor.h"
#include "platform/imaging/LayeredImage.h"

#include <QFontMetrics>
#include <QPainter>

namespace tess::pdfcapture {

namespace {

// Card views count text in screen pixels at 96 dpi: 14 pt comes out about 19 px high.
constexpr int kTextDpi = 96;
// 96 / 0.0254 is 3779.5, and adding 0.5 before truncating gives 3780 dots per metre.
constexpr int kDotsPerMeter = int(kTextDpi / 0.0254 + 0.5);
constexpr int kRightInset = 25;
constexpr int kTopGap = 5;

QImage blankAt96Dpi(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QFont textLayerFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(14);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QImage renderTextLayer(const QString &text)
{
    const QFont font = textLayerFont();
    const QImage probe = blankAt96Dpi(QSize(1, 1));
    const QFontMetrics metrics(font, &probe);
    // At least one pixel each way, so an empty text still yields a valid image.
    QImage image = blankAt96Dpi(QSize(std::max(1, metrics.horizontalAdvance(text)), std::max(1, metrics.height())));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(QColor(255, 0, 0));
        // Drawing on the ascent puts the top of the tallest glyphs on row 0.
        painter.drawText(QPoint(0, metrics.ascent()), text);
    }
    return image.convertToFormat(imaging::kAlphaFormat);
}

void applyTextLayerRule(imaging::LayeredImage &card, const QString &text, TextOrientation orientation)
{
    const app::WaitCursor hourglass;
    const imaging::UpdateLock oneRepaint(card);

    card.deselect();
    // Whatever the last layer holds, a previous text or a pasted piece, it goes, so repeated adds
    // replace rather than stack.
    if (card.layerCount() > 1)
        card.removeLayer(card.layerCount() - 1);

    QImage rendered = renderTextLayer(text);
    if (orientation == TextOrientation::Vertical)
        rendered = imaging::rotatedQuarterTurns(rendered, 1);
    const int index = card.addLayer(imaging::Layer(std::move(rendered)));

    imaging::Layer &textLayer = card.layer(index);
    const int faceWidth = card.layer(0).Width();
    // Measured after rotation, so a vertical text uses its turned width. For example, a face 1000
    // wide with text 200 wide gives x = 775; text 19 high gives y = 24.
    textLayer.setPosX(faceWidth - textLayer.Width() - kRightInset);
    textLayer.setPosY(textLayer.Height() + kTopGap);
    card.notifyChanged();
}

} // namespace tess::pdfcapture
