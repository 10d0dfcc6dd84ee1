/*
 * Keeps every layer bitmap in one of the two layer formats; only setBitmap() resets the display
 * size.
 */
#include "platform/imaging/Layer.h"

namespace tess::imaging {

QImage toLayerFormat(const QImage &image)
{
    if (image.isNull())
        return image;
    const QImage::Format wanted = image.hasAlphaChannel() ? kAlphaFormat : kOpaqueFormat;
    // A picture already in the wanted format is returned as it is. Otherwise RGB32, which has no
    // alpha, becomes RGB888, and premultiplied ARGB32 becomes straight ARGB32.
    return image.format() == wanted ? image : image.convertToFormat(wanted);
}

void Layer::setBitmap(QImage bitmap)
{
    m_bitmap = toLayerFormat(bitmap);
    clearDisplaySize();
}

void Layer::replaceBitmapKeepingDisplay(QImage bitmap)
{
    m_bitmap = toLayerFormat(bitmap);
}

} // namespace tess::imaging
