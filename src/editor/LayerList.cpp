/*
 * Captions and row order for the layer list, which shows the top layer first.
 */
#include "editor/LayerList.h"

namespace tess::editor {

QString LayerCaption(int layer)
{
    return QStringLiteral("Layer") + QString::number(layer);
}

int LayerToListIndex(int layer, int layerCount)
{
    // With 3 layers, layer 0 is row 2 and row 2 is layer 0.
    return layerCount - 1 - layer;
}

QStringList layerListRows(int layerCount)
{
    QStringList rows;
    for (int i = layerCount - 1; i >= 0; --i)
        rows << LayerCaption(i);
    return rows;
}

} // namespace tess::editor
