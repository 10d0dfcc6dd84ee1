#pragma once

#include <QString>
#include <QStringList>

namespace tess::editor {

// The layer list shows the layers top first: row r stands for layer
// (count - 1 - r), and the mapping is its own inverse.
QString LayerCaption(int layer);
int LayerToListIndex(int layer, int layerCount);
inline int ListIndexToLayer(int row, int rowCount) { return LayerToListIndex(row, rowCount); }
// The rows for `layerCount` layers, top layer first.
QStringList layerListRows(int layerCount);

} // namespace tess::editor
