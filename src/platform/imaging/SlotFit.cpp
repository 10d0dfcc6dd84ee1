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

void takeSlotRect(Layer &slotLayer, const QRect &slot)
{
    slotLayer.setPosX(slot.left());
    slotLayer.setPosY(slot.top());
    slotLayer.setWidth(slot.width());
    slotLayer.setHeight(slot.height());
}

// Resamples the layer's picture to `size`; false when it could not be made.
bool resampleTo(Layer &slotLayer, QSize size)
{
    QImage picture = resample(slotLayer.bitmap(), size.width(), size.height(), rfLanczos3);
    if (picture.isNull())
        return false;
    slotLayer.setBitmap(std::move(picture));
    return true;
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
        if (!size.isEmpty())
            fitted = resampleTo(slotLayer, size);
    }
    takeSlotRect(slotLayer, slot);
    return fitted;
}

bool applyTwoStepSlotFit(Layer &slotLayer, const QRect &slot)
{
    // A layer without a picture has nothing to bring to the slot; it takes the
    // slot's rectangle like a card that was resampled.
    if (slotLayer.bitmap().isNull() || slot.width() <= 0 || slot.height() <= 0) {
        takeSlotRect(slotLayer, slot);
        return true;
    }
    // Sides are tested as drawn; the side a resample does not give follows the
    // picture's own aspect. The card's shape when first tested picks the order.
    const bool landscape = slotLayer.Width() > slotLayer.Height();
    const auto drawn = [&](bool governing) { return governing == landscape ? slotLayer.Width() : slotLayer.Height(); };
    const auto resampledTo = [&](bool governing, int side) {
        const QSize picture = slotLayer.bitmap().size();
        const bool toWidth = governing == landscape;
        return resampleTo(slotLayer, toWidth ? QSize(side, followingSide(picture.height(), side, picture.width()))
                                             : QSize(followingSide(picture.width(), side, picture.height()), side));
    };
    const int slotGoverning = landscape ? slot.width() : slot.height();
    const int slotOther = landscape ? slot.height() : slot.width();

    if (drawn(true) != slotGoverning) {
        if (!resampledTo(true, slotGoverning))
            return false;
        takeSlotRect(slotLayer, slot);
    }
    // After the slot's rectangle was taken this never acts.
    if (drawn(false) > slotOther)
        return resampledTo(false, slotOther);
    return true;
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
