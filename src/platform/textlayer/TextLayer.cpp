#include "platform/textlayer/TextLayer.h"

#include "platform/app/Fonts.h"
#include "platform/app/WaitCursor.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/Resolution.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>

#include <cmath>

namespace tess::textlayer {

namespace {

// Card views count text in screen pixels at 96 dpi: 14 pt comes out about 19 px high.
constexpr int kTextDpi = 96;
constexpr int kRightInset = 25;
constexpr int kTopGap = 5;

QImage blankAt96Dpi(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    imaging::setImageDpi(image, kTextDpi);
    image.fill(Qt::transparent);
    return image;
}

struct TextLine
{
    struct Piece
    {
        QString text;
        qreal left;
    };
    QList<Piece> pieces;
    qreal width = 0;
};

// Where each character goes. Text layers take the room Tahoma Bold gives them,
// the width the layer's placement is measured from; the emboldened regular face
// is drawn with each character centred in its Tahoma Bold advance, so that the
// spacing stays even. Without Tahoma the drawn face's own advances count.
TextLine layOut(const QString &text, const QFontMetricsF &drawn)
{
    const QRawFont bold = app::tahomaBoldMetrics(textLayerFont().pointSizeF() * kTextDpi / 72.0);
    TextLine line;
    if (!bold.isValid()) {
        line.pieces.append({text, 0});
        line.width = drawn.horizontalAdvance(text);
        return line;
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0, end = characters.toNextBoundary(); end > 0; start = end, end = characters.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        const qreal own = drawn.horizontalAdvance(character);
        qreal advance = 0;
        const QList<quint32> glyphs = bold.glyphIndexesForString(character);
        // A character the bold file lacks keeps the width it is drawn with.
        if (glyphs.contains(0u)) {
            advance = own;
        } else {
            for (const QPointF step : bold.advancesForGlyphIndexes(glyphs))
                advance += step.x();
        }
        line.pieces.append({character, line.width + (advance - own) / 2});
        line.width += advance;
    }
    return line;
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
    const QFontMetricsF metrics(font, &probe);
    const TextLine line = layOut(text, metrics);
    QImage image = blankAt96Dpi(QSize(std::max(1, int(std::ceil(line.width))), std::max(1, int(std::ceil(metrics.height())))));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(QColor(255, 0, 0));
        for (const TextLine::Piece &piece : line.pieces)
            painter.drawText(QPointF(piece.left, metrics.ascent()), piece.text);
    }
    return image.convertToFormat(imaging::kAlphaFormat);
}

void applyTextLayerRule(imaging::LayeredImage &card, const QString &text, TextOrientation orientation)
{
    const app::WaitCursor hourglass;
    const imaging::UpdateLock oneRepaint(card);

    card.deselect();
    if (card.layerCount() > 1)
        card.removeLayer(card.layerCount() - 1);

    QImage rendered = renderTextLayer(text);
    if (orientation == TextOrientation::Vertical)
        rendered = imaging::rotatedQuarterTurns(rendered, 1);
    placeTextLayer(card, card.addLayer(imaging::Layer(std::move(rendered))));
}

void placeTextLayer(imaging::LayeredImage &card, int index)
{
    if (index <= 0 || index >= card.layerCount())
        return;
    imaging::Layer &textLayer = card.layer(index);
    const int faceWidth = card.layer(0).Width();
    textLayer.setPosX(faceWidth - textLayer.Width() - kRightInset);
    textLayer.setPosY(textLayer.Height() + kTopGap);
    card.notifyChanged();
}

} // namespace tess::textlayer
