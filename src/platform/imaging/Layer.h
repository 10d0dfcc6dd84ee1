#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace tess::imaging {

// Pixel formats a layer's bitmap may have: opaque 24-bit RGB, or 32-bit with a
// straight (non-premultiplied) alpha channel.
constexpr QImage::Format kOpaqueFormat = QImage::Format_RGB888;
constexpr QImage::Format kAlphaFormat = QImage::Format_ARGB32;

// Brings any QImage to one of the two layer formats, keeping alpha when the
// source has it.
QImage toLayerFormat(const QImage &image);

// One layer of a layered image. Its bitmap is drawn stretched to its display
// size (Width x Height) at (PosX, PosY) in the image's coordinates.
class Layer
{
public:
    Layer() = default;
    explicit Layer(QImage bitmap) { setBitmap(std::move(bitmap)); }

    const QImage &bitmap() const { return m_bitmap; }
    // Replaces the bitmap; the display size follows the new bitmap again.
    void setBitmap(QImage bitmap);
    // Replaces the bitmap but keeps position, display-size setting and the
    // display settings, as pasting one layer's pixels into another does.
    void replaceBitmapKeepingDisplay(QImage bitmap);
    bool hasAlpha() const { return m_bitmap.hasAlphaChannel(); }

    int PosX() const { return m_posX; }
    int PosY() const { return m_posY; }
    void setPosX(int x) { m_posX = x; }
    void setPosY(int y) { m_posY = y; }

    // Display size: the bitmap's own size unless a size has been set.
    int Width() const { return m_width > 0 ? m_width : m_bitmap.width(); }
    int Height() const { return m_height > 0 ? m_height : m_bitmap.height(); }
    void setWidth(int w) { m_width = w > 0 ? w : 0; }
    void setHeight(int h) { m_height = h > 0 ? h : 0; }
    bool hasDisplaySize() const { return m_width > 0 || m_height > 0; }
    void clearDisplaySize() { m_width = m_height = 0; }

    // Where the layer is drawn, in image coordinates.
    QRect rect() const { return QRect(m_posX, m_posY, Width(), Height()); }

    bool locked = false;
    bool visible = true;
    bool selected = false;
    int opacity = 255; ///< [0, 255] mapped to [0%, 100%]
    QString name;

    // Copies image, position, size and display settings.
    void Assign(const Layer &other) { *this = other; }

    // No image, or one of at most 1 x 1 pixel: holds no card.
    bool isEmpty() const { return m_bitmap.isNull() || (m_bitmap.width() <= 1 && m_bitmap.height() <= 1); }

private:
    QImage m_bitmap;
    int m_posX = 0;
    int m_posY = 0;
    int m_width = 0;  ///< 0: follow the bitmap
    int m_height = 0; ///< 0: follow the bitmap
};

} // namespace tess::imaging
