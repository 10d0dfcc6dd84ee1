#pragma once

#include <QRect>

namespace tess::imaging {
class Layer;
}

namespace tess::printing {

// Fits a card copied into a slot layer to the slot: a landscape card (w > h) is
// resampled (Lanczos-3) to the slot's width, a portrait or square one to the
// slot's height, the other side following (truncated, at least 1), with no
// resample when that side already matches; then the layer takes the slot's
// rectangle, so the card is drawn at exactly the slot when the template flattens.
void applySlotFitRule(imaging::Layer &slotLayer, const QRect &slot);

} // namespace tess::printing
