#pragma once

#include <QString>

class QWidget;

namespace tess::imaging {
class LayeredImage;
}

namespace tess::views {
class ImageView;
class VectorView;
}

namespace tess::pdfcapture {

// The three mouse tools of the page view and of each card view.
enum class MouseTool {
    Move,   ///< "Move Tool"
    Scroll, ///< "Scroll Tool"
    Select, ///< "Selection Tool"
};

// "Light/Dark Front..." / "Light/Dark Back...": the contrast dialog on the
// card's current layer, or on its selected region when it has a selection.
// Nothing happens on an empty card.
void adjustCard(QWidget *parent, imaging::LayeredImage &card);

// "Rotate Front..." / "Rotate Back...": the selection goes first, so the rotate
// dialog always turns the whole current layer. Nothing happens on an empty card.
void rotateCard(QWidget *parent, imaging::LayeredImage &card);

// "Add Selected =>": the page's selected region goes to the system clipboard as
// an image and comes back from there as a new layer on top of the card, at its
// own size, current and selected, ready for the card's Move Tool. The page keeps
// its selection, so the same region can go to the other card too. Nothing
// happens without a page or without a selection on it, and no layer is made
// when the clipboard holds no image.
void addSelectedToCard(imaging::LayeredImage &page, imaging::LayeredImage &card);

// The page view's tool buttons: which of zoom, scroll, rectangular selection and
// crop-box picking the mouse does. No tool zooms with the mouse.
void applyPageTool(views::VectorView &page, MouseTool tool);

// A card view's tool buttons: moving, resizing and turning its unlocked layers
// (a turn made for good and trimmed), scrolling, or drawing a selection, each
// with its own cursor. The card's selection goes first.
void applyCardTool(views::ImageView &card, MouseTool tool);

// The mobile number as typed, without the spaces and control characters around it.
QString mobileNumberText(const QString &typed);

// The text-layer rule in its horizontal and its vertical form.
void AddMobileTextH(imaging::LayeredImage &card, const QString &text);
void AddMobileTextV(imaging::LayeredImage &card, const QString &text);

// What "Add H" / "Add V" put onto the front card: the typed number, trimmed;
// empty (nothing to add) when the front holds no card or nothing is typed.
QString mobileNumberToAdd(const imaging::LayeredImage &front, const QString &typed);

} // namespace tess::pdfcapture
