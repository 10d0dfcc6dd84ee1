#pragma once

#include <QRect>

namespace tess::imaging {
class Layer;
class LayeredImage;
} // namespace tess::imaging

namespace tess::printing {

// Fits a card copied into a slot layer to the slot: a landscape card (w > h) is
// resampled (Lanczos-3) to the slot's width, a portrait or square one to the
// slot's height, the other side following (truncated, at least 1), with no
// resample when that side already matches; then the layer takes the slot's
// rectangle, so the card is drawn at exactly the slot when the template flattens.
void applySlotFitRule(imaging::Layer &slotLayer, const QRect &slot);

// Puts a card into slot layer `slot` of a template or sheet row: the slot
// becomes the current layer, takes the card whole (picture, position, size and
// display settings) and is fitted back into the rectangle it had.
void placeCardInSlot(imaging::LayeredImage &layout, int slot, const imaging::Layer &card);

} // namespace tess::printing
