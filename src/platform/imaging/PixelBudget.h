#pragma once

#include <QtGlobal>

namespace tess::imaging {

// The largest picture, in pixels, that the program decodes from a file or takes
// from a scanner. An A4 page scanned at 1200 DPI (9921 x 14031, 139 megapixels)
// fits; a decompression bomb (a few kilobytes that claim 20000 x 20000) does not.
inline constexpr qint64 kMaxPicturePixels = qint64(12000) * 12000;

} // namespace tess::imaging
