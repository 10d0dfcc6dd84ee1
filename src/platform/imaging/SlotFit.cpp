#include "platform/imaging/SlotFit.h"

#include "platform/imaging/Layer.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/Resample.h"

#include <algorithm>

namespace tess::imaging {

namespace {

// The side that follows the fitted one keeps the card's aspect, truncated to
// whole pixels but never vanishing.
int followingSide(int side, int fitted, int fittedFrom)
{
    return int(std::max<qint64>(qint64(side) * fitted / fittedFrom, 1));
}

// The size a card of display size w x h is resampled to, or an empty size when
// the side that governs already matches the slot.
QSize fittedSize(int w, int h, const QRect &slot)
{
    if (w > h)
        return w == slot.width() ? QSize() : QSize(slot.width(), followingSide(h, slot.width(), w));
    return h == slot.height() ? QSize() : QSize(followingSide(w, slot.height(), h), slot.height());
}

} // namespace

bool applySlotFitRule(Layer &slotLayer, const QRect &slot)
{
    bool fitted = true;
    // A layer without a picture, or a slot without area, has nothing to resample to.
    const int w = slotLayer.Width();
    const int h = slotLayer.Height();
    if (!slotLayer.bitmap().isNull() && w > 0 && h > 0 && slot.width() > 0 && slot.height() > 0) {
        const QSize size = fittedSize(w, h, slot);
        if (!size.isEmpty()) {
            QImage picture = resample(slotLayer.bitmap(), size.width(), size.height(), rfLanczos3);
            fitted = !picture.isNull();
            if (fitted)
                slotLayer.setBitmap(std::move(picture));
        }
    }

    slotLayer.setPosX(slot.left());
    slotLayer.setPosY(slot.top());
    slotLayer.setWidth(slot.width());
    slotLayer.setHeight(slot.height());
    return fitted;
}

bool placeCardInSlot(LayeredImage &layout, int slot, const Layer &card)
{
    layout.setCurrentLayer(slot);
    Layer &slotLayer = layout.currentLayer();
    const QRect slotRect = slotLayer.rect();
    slotLayer.Assign(card);
    const bool fitted = applySlotFitRule(slotLayer, slotRect);
    layout.notifyChanged();
    return fitted;
}

} // namespace tess::imaging
