#pragma once

#include <QImage>

namespace tess::imaging {

enum ResampleFilter {
    rfLanczos3, ///< Lanczos windowed sinc with three lobes
};

// Resizes a layer bitmap (opaque 24-bit or 32-bit with alpha) to exactly
// width x height; the result keeps the source's format.
QImage resample(const QImage &source, int width, int height, ResampleFilter filter = rfLanczos3);

} // namespace tess::imaging
