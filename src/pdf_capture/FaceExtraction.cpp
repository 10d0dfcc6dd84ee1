/*
 * Cuts a card face from the rendered page along a crop box and remembers the box. The page
 * overload wraps the page's layer 0 as a PageSource and defers to the source overload. That
 * overload clears the card, clips the box with facePixels and installs the cut as layer 0. It then
 * calls faceShown, and only after that writes the box to CropMemory.
 */
#include "pdf_capture/FaceExtraction.h"

#include "pdf_capture/CropMemory.h"
#include "platform/imaging/LayeredImage.h"

#include <algorithm>

namespace tess::pdfcapture {

QString nothingSelectedMessage(CardSide side)
{
    return side == CardSide::Front ? QStringLiteral("Please Mark the Front Side of Card")
                                   : QStringLiteral("Please Mark the Back Side of Card");
}

QString extractFailedMessage(CardSide side)
{
    const QString first = side == CardSide::Front ? QStringLiteral("Cannot Detect Front Region to Extract")
                                                  : QStringLiteral("Cannot Detect Back Region to Extract");
    return first + QLatin1Char('\r') + QStringLiteral("Please contact us for this problem");
}

CardRect withinReach(const CardRect &box)
{
    // Example: a stored left of 2147483647 becomes 268435456, and a width of -5 stays -5.
    const auto clamp = [](std::int32_t v) { return std::clamp(v, -kFarthestBoxCoordinate, kFarthestBoxCoordinate); };
    return CardRect{clamp(box.left), clamp(box.top), clamp(box.width), clamp(box.height)};
}

QRect facePixels(const QSize &page, const CardRect &box)
{
    // 64-bit: a box from a file may reach to the end of the 32-bit range.
    const qint64 left = std::max<qint64>(box.left, 0);
    const qint64 top = std::max<qint64>(box.top, 0);
    // Example: a page 2480 wide with left -10 and width 100 gives left 0 and right 90, so 90
    // columns are cut.
    const qint64 right = std::min<qint64>(qint64(box.left) + box.width, page.width());
    const qint64 bottom = std::min<qint64>(qint64(box.top) + box.height, page.height());
    // A box off the page, or one with no positive size, gives an empty rectangle.
    if (right <= left || bottom <= top)
        return QRect();
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

PageSource pageSourceOf(const imaging::LayeredImage &page)
{
    const QImage bitmap = page.layer(0).bitmap();
    // The lambda holds its own QImage, which Qt shares implicitly, so later edits to the page do
    // not change what it cuts.
    return PageSource{bitmap.size(), page.dpiX(), page.dpiY(), [bitmap](const QRect &rect) { return bitmap.copy(rect); }};
}

ExtractOutcome extractFace(imaging::LayeredImage &page, const std::optional<CardRect> &box, CardSide side,
                           imaging::LayeredImage &card, const CropMemory &memory,
                           const std::function<void()> &faceShown, QString *error)
{
    return extractFace(page, pageSourceOf(page), box, side, card, memory, faceShown, error);
}

ExtractOutcome extractFace(imaging::LayeredImage &page, const PageSource &source, const std::optional<CardRect> &box,
                           CardSide side, imaging::LayeredImage &card, const CropMemory &memory,
                           const std::function<void()> &faceShown, QString *error)
{
    if (!box)
        return ExtractOutcome::NoBox;
    page.deselect();
    {
        // Everything from the clearing to notifyChanged happens inside the lock's scope, including
        // the early returns, which leave the card cleared; faceShown runs only after the lock is
        // gone.
        imaging::UpdateLock hold(card);
        card.clearAll();
        const QRect pixels = facePixels(source.size, *box);
        if (pixels.isEmpty())
            return ExtractOutcome::NothingSelected;
        QImage face = source.cut(pixels);
        if (face.isNull())
            return ExtractOutcome::NotCut;
        card.layer(0).setBitmap(std::move(face));
        card.setDpi(source.dpiX, source.dpiY);
        card.notifyChanged();
    }
    if (faceShown)
        faceShown();
    // The box as the operator placed it, also where it reaches past the page.
    if (!memory.write(side, *box, error))
        return ExtractOutcome::NotRemembered;
    return ExtractOutcome::Extracted;
}

void whitenCard(imaging::LayeredImage &card)
{
    imaging::Layer &layer = card.currentLayer();
    if (layer.bitmap().isNull())
        return;
    // A null result, such as a failed allocation, leaves the layer as it was.
    QImage white(layer.bitmap().size(), layer.bitmap().format());
    if (white.isNull())
        return;
    white.fill(Qt::white);
    layer.replaceBitmapKeepingDisplay(std::move(white));
    card.notifyChanged();
}

} // namespace tess::pdfcapture
