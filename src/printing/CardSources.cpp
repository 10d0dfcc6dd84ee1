/*
 * Resolves a card source to its view, either a face or a sheet row.
 */
#include "printing/CardSources.h"

#include <cstddef>

namespace tess::printing {

imaging::LayeredImage *CardSources::view(const CardSource &source) const
{
    if (source.kind == CardSource::Kind::Face)
        return &face(source.side);
    // Rows out of range give null, as does an in-range row whose pointer was never set.
    if (source.row < 0 || source.row >= kSheetRowCount)
        return nullptr;
    return sheetRows[std::size_t(source.row)];
}

} // namespace tess::printing
