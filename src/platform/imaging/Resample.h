#pragma once

#include <QImage>

namespace tess::imaging {

enum ResampleFilter {
    rfLanczos3, ///< Lanczos windowed sinc with three lobes
};

// Resizes a layer bitmap (opaque 24-bit or 32-bit with alpha) to exactly
// width x height; the result keeps the source's format (any other format is first
// brought to a layer format). Colour is filtered as stored, premultiplied by alpha.
// A null source, or a width or height below 1, gives a null image.
QImage resample(const QImage &source, int width, int height, ResampleFilter filter = rfLanczos3);

} // namespace tess::imaging
