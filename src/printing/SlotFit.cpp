#include "printing/SlotFit.h"

#include "platform/imaging/Layer.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/Resample.h"

#include <algorithm>

namespace tess::printing {

namespace {

// The side that follows the fitted one keeps the card's aspect, truncated to
// whole pixels but never vanishing.
int followingSide(int side, int fitted, int fittedFrom)
{
    return int(std::max<qint64>(qint64(side) * fitted / fittedFrom, 1));
}

} // namespace

void applySlotFitRule(imaging::Layer &slotLayer, const QRect &slot)
{
    const int w = slotLayer.Width();
    const int h = slotLayer.Height();
    // A layer without a picture, or a slot without area, has nothing to resample to.
    const bool resamplable = !slotLayer.bitmap().isNull() && w > 0 && h > 0
        && slot.width() > 0 && slot.height() > 0;

    if (resamplable) {
        if (w > h) {
            if (w != slot.width())
                slotLayer.setBitmap(imaging::resample(slotLayer.bitmap(), slot.width(),
                                                      followingSide(h, slot.width(), w), imaging::rfLanczos3));
        } else if (h != slot.height()) {
            slotLayer.setBitmap(imaging::resample(slotLayer.bitmap(), followingSide(w, slot.height(), h),
                                                  slot.height(), imaging::rfLanczos3));
        }
    }

    slotLayer.setPosX(slot.left());
    slotLayer.setPosY(slot.top());
    slotLayer.setWidth(slot.width());
    slotLayer.setHeight(slot.height());
}

void placeCardInSlot(imaging::LayeredImage &layout, int slot, const imaging::Layer &card)
{
    layout.setCurrentLayer(slot);
    imaging::Layer &slotLayer = layout.currentLayer();
    const QRect slotRect = slotLayer.rect();
    slotLayer.Assign(card);
    applySlotFitRule(slotLayer, slotRect);
    layout.notifyChanged();
}

} // namespace tess::printing
