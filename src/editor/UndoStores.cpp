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

} // namespace tess::editor
