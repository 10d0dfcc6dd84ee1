#pragma once

#include "pdf_capture/CardRect.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace tess::imaging {
class LayeredImage;
}

namespace tess::pdfcapture {

class CropMemory;

// The crop boxes on the page view are addressed by handle: the front box is
// added first.
constexpr int cropBoxHandle(CardSide side)
{
    return side == CardSide::Front ? 0 : 1;
}

// The operator's messages of one side: its box covers nothing of the page, or
// the face could not be cut or remembered.
QString nothingSelectedMessage(CardSide side);
QString extractFailedMessage(CardSide side);

// Where a box may lie: a crop memory or presets file can hold any 32-bit
// number, and a box that far out would overflow the rectangle arithmetic of
// the views. The limit is beyond any page the PDF layer renders.
inline constexpr int kFarthestBoxCoordinate = 1 << 28;
CardRect withinReach(const CardRect &box);

// The page pixels a box cuts: the box's own rectangle clipped to the page,
// whatever the zoom it is seen at. Empty when the box covers no page pixel.
QRect facePixels(const QSize &page, const CardRect &box);

// What a face is cut from: the page's size and resolution, and its pixels
// under a rectangle inside it. Usually the page view's own image; while a
// newly opened page still renders, that render, which has the faces first.
struct PageSource
{
    QSize size;
    double dpiX = 0;
    double dpiY = 0;
    std::function<QImage(const QRect &)> cut;
};

// The page view's image (its layer 0) as a source of faces.
PageSource pageSourceOf(const imaging::LayeredImage &page);

enum class ExtractOutcome {
    Extracted,       ///< the card holds the face and the crop memory the box
    NoBox,           ///< there is no box for the side: nothing was touched
    NothingSelected, ///< the box covers no page pixel: the card is left empty
    NotCut,          ///< the face could not be copied: the card is left empty
    NotRemembered,   ///< the card holds the face; the crop memory could not be written
};

// One Extract, without the widgets. `box` is the side's crop box in page
// pixels, none when the page view has no such box. The page's selection goes,
// the card is cleared to a single blank layer and, when the box covers page
// pixels, its layer 0 becomes exactly those pixels (the page's format and
// resolution, locked at 0, 0, current, nothing selected). `faceShown` runs
// then, before the box is written to `memory` (the window shows the card
// there, so that a crop memory it cannot write does not hide the card).
ExtractOutcome extractFace(imaging::LayeredImage &page, const std::optional<CardRect> &box, CardSide side,
                           imaging::LayeredImage &card, const CropMemory &memory,
                           const std::function<void()> &faceShown = {}, QString *error = nullptr);
// The same with the face's pixels taken from `source` rather than the page's own.
ExtractOutcome extractFace(imaging::LayeredImage &page, const PageSource &source, const std::optional<CardRect> &box,
                           CardSide side, imaging::LayeredImage &card, const CropMemory &memory,
                           const std::function<void()> &faceShown = {}, QString *error = nullptr);

// Empty's last step: every pixel of the card's current layer white, its size kept.
void whitenCard(imaging::LayeredImage &card);

} // namespace tess::pdfcapture
