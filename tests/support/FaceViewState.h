#pragma once

#include "platform/views/ImageView.h"

#include <QString>

// What a card view looks like once a face has come into it (cut from a page,
// scanned, opened from a file).
namespace testenv {

// "" when the face is the view's only layer: current, locked at 0,0 and
// without a selection. Else what differs.
inline QString singleFaceDifference(const tess::imaging::LayeredImage &face)
{
    if (face.layerCount() != 1 || face.currentLayerIndex() != 0 || face.hasSelection())
        return QStringLiteral("not a single current layer without selection");
    if (!face.layer(0).locked || face.layer(0).PosX() != 0 || face.layer(0).PosY() != 0)
        return QStringLiteral("layer 0 not locked at 0,0");
    return QString();
}

// "" when `view` shows its whole image as large as the view allows (one side
// filling it); else the size shown and the room there is.
inline QString fitDifference(const tess::views::ImageView &view)
{
    const QSize shown = view.viewGeometry().displaySize();
    const QSize room = view.viewGeometry().viewportSize();
    if (shown.width() > room.width() || shown.height() > room.height()
        || (shown.width() < room.width() - 1 && shown.height() < room.height() - 1))
        return QStringLiteral("not fitted: %1x%2 in %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(room.width())
            .arg(room.height());
    return QString();
}

} // namespace testenv
