#pragma once

#include <QImage>

#include <deque>

namespace tess::editor {

// The editor's undo and redo stores: whole-layer pictures kept in memory, each
// with the index of the layer it was taken from, so that it goes back there.
//
// An entry shares its picture with the layer it was taken from (QImage is
// copied on write): a stroke hands the layer a new picture when it ends, so
// the entry keeps the old one without a copy being made up front.
class UndoStores
{
public:
    static constexpr int kLimit = 20; ///< pictures per store; the oldest goes first

    struct Entry
    {
        QImage bitmap;
        int layer = 0;
    };

    // Pictures narrower or lower than 2 pixels are not kept.
    static bool keeps(const QImage &bitmap) { return bitmap.width() >= 2 && bitmap.height() >= 2; }

    void saveUndo(const QImage &bitmap, int layer) { save(m_undo, bitmap, layer); }
    void saveRedo(const QImage &bitmap, int layer) { save(m_redo, bitmap, layer); }
    void clearRedo() { m_redo.clear(); }

    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }
    // The newest entry; only while the store holds one.
    const Entry &newestUndo() const { return m_undo.back(); }
    const Entry &newestRedo() const { return m_redo.back(); }
    void removeNewestUndo() { m_undo.pop_back(); }
    void removeNewestRedo() { m_redo.pop_back(); }

    // Layer `layer` was removed: its entries go from both stores, having no
    // layer to go back into, and those of the layers above it move down one
    // index with their layers.
    void layerRemoved(int layer);

private:
    static void save(std::deque<Entry> &store, const QImage &bitmap, int layer);

    std::deque<Entry> m_undo;
    std::deque<Entry> m_redo;
};

} // namespace tess::editor
