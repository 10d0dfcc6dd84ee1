#pragma once

#include <QRect>

namespace tess::imaging {

class Layer;
class LayeredImage;

// Fits a card copied into a slot layer to the slot: a landscape card (w > h) is
// resampled (Lanczos-3) to the slot's width, a portrait or square one to the
// slot's height, the other side following (truncated, at least 1), with no
// resample when that side already matches; then the layer takes the slot's
// rectangle, so the card is drawn at exactly the slot when the layout flattens.
//
// False when the resampled picture could not be made: the layer still takes
// the slot's rectangle, but holds the card at its old size, which the caller
// must not pass off as fitted.
bool applySlotFitRule(Layer &slotLayer, const QRect &slot);

// The two-step fit of the A4 sheet, for a slot layer that has taken only a
// card's picture. First the side that governs (the width of a landscape card,
// w > h, else the height) is brought to the slot's by a Lanczos-3 resample, and
// only then does the layer take the slot's rectangle. Then, when the other side
// is still larger than the slot's, the picture is shrunk to it, keeping its
// aspect, and the slot's rectangle is not taken.
//
// So a card whose governing side already matches the slot keeps its proportions
// and is drawn at its own size (shrunk only to fit) from the slot's top-left
// corner; every other card is drawn stretched over the whole slot. False when a
// resampled picture could not be made.
bool applyTwoStepSlotFit(Layer &slotLayer, const QRect &slot);

// Puts a card into slot layer `slot` of a template or sheet row: the slot
// becomes the current layer, takes the card whole (picture, position, size and
// display settings) and is fitted back into the rectangle it had. False as
// applySlotFitRule.
bool placeCardInSlot(LayeredImage &layout, int slot, const Layer &card);

} // namespace tess::imaging
