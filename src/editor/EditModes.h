#pragma once

#include "platform/paint/PaintParams.h"

#include <optional>

namespace tess::views {
class ImageView;
}

namespace tess::editor {

// What a press on the editing view does.
enum TEditmode {
    emzoom = 0,      ///< the view zooms and scrolls
    empaint = 1,     ///< a press starts a brush stroke
    emselect = 2,    ///< the mouse draws a selection that confines strokes
    emmovelayer = 3, ///< the mouse moves and resizes layers
};

// The pages of the editor's page control by index. Hidden pages keep their
// places, so that a page's index always names the same paint mode.
namespace pages {
constexpr int kColor = 0;
constexpr int kTexture = 1;
constexpr int kRetouch = 2;
constexpr int kClone = 3;
constexpr int kHistory = 4;
constexpr int kEraseLayer = 5;
constexpr int kDeformations = 6;
constexpr int kCount = 7;
} // namespace pages

// The paint mode a page stands for; on the "Erase Layer" page item 1 of "Layer
// Edit Mode" chooses restoring. No mode for an index outside the pages.
std::optional<paint::tpemode> paintModeOfPage(int page, int layerEditItem);

// Gives the view the mouse interaction of an edit mode. Each mode sets only its
// own kind of interaction: the other kind and the cursor keep what they had.
void applyEditMode(TEditmode mode, views::ImageView &view);

} // namespace tess::editor
