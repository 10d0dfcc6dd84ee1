#include "platform/imaging/Resample.h"

namespace tess::imaging {

QImage resample(const QImage &source, int width, int height, ResampleFilter)
{
    // Placeholder until the Lanczos-3 engine lands.
    return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace tess::imaging
