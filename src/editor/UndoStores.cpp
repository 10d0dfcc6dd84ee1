/*
 * Bounded undo and redo stacks of layer pictures, renumbered when a layer is deleted.
 */
#include "editor/UndoStores.h"

namespace tess::editor {

void UndoStores::save(std::deque<Entry> &store, const QImage &bitmap, int layer)
{
    if (!keeps(bitmap))
        return;
    if (int(store.size()) >= kLimit)
        store.pop_front();
    store.push_back({bitmap, layer});
}

void UndoStores::layerRemoved(int layer)
{
    for (std::deque<Entry> *store : {&m_undo, &m_redo}) {
        // Erase before renumbering: removing layer 2 from entries on 1, 2, 3 leaves 1 and 2.
        std::erase_if(*store, [layer](const Entry &entry) { return entry.layer == layer; });
        for (Entry &entry : *store)
            if (entry.layer > layer)
                --entry.layer;
    }
}

} // namespace tess::editor
