#include "editor/EditModes.h"

#include "platform/views/ImageView.h"

namespace tess::editor {

std::optional<paint::tpemode> paintModeOfPage(int page, int layerEditItem)
{
    switch (page) {
    case pages::kColor: return paint::pemColor;
    case pages::kTexture: return paint::pemTexture;
    case pages::kRetouch: return paint::pemRetouch;
    case pages::kClone: return paint::pemClone;
    case pages::kHistory: return paint::pemHistory;
    case pages::kEraseLayer: return layerEditItem == 1 ? paint::pemRestoreLayer : paint::pemEraseLayer;
    case pages::kDeformations: return paint::pemDeformations;
    default: return std::nullopt;
    }
}

void applyEditMode(TEditmode mode, views::ImageView &view)
{
    switch (mode) {
    case emzoom: view.setMouseInteractions(views::miZoom | views::miScroll); break;
    case empaint:
        // The brush engine takes the mouse; the view does nothing with it.
        view.setMouseInteractions({});
        view.setToolCursor(Qt::CrossCursor);
        break;
    // The views draw rectangular selections only; that is the selection a
    // stroke is confined to.
    case emselect: view.setMouseInteractions(views::miSelect); break;
    case emmovelayer: view.setLayerInteractions(views::mlMoveLayers | views::mlResizeLayers); break;
    }
}

} // namespace tess::editor
