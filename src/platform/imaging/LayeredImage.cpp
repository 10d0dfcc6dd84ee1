/*
 * Keeps a never-empty vector of layers with the index of the current one, and flattens or turns
 * them on request. Each edit ends in notifyChanged(), which emits changed() at once or, while
 * updates are locked, marks a change pending for the last unlock to emit. drawLayers() paints the
 * visible layers bottom-up for both merges, and rotatedQuarterTurns() copies pixels byte for byte.
 */
#include "platform/imaging/LayeredImage.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tess::imaging {

namespace {

QImage blankPixel()
{
    QImage image(1, 1, kOpaqueFormat);
    image.fill(Qt::white);
    return image;
}

Layer baseLayer()
{
    Layer layer(blankPixel());
    layer.locked = true;
    layer.selected = true;
    return layer;
}

// Draws every visible layer at its rectangle, shifted by -origin, with its alpha
// and opacity; stretched layers are drawn with smooth scaling.
void drawLayers(QPainter &painter, const std::vector<Layer> &layers, QPoint origin, size_t first = 0)
{
    for (size_t i = first; i < layers.size(); ++i) {
        const Layer &layer = layers[i];
        // Hidden layers, layers without an image and fully transparent layers add nothing, so they
        // are skipped.
        if (!layer.visible || layer.bitmap().isNull() || layer.opacity <= 0)
            continue;
        const QRect target = layer.rect().translated(-origin);
        painter.setOpacity(std::clamp(layer.opacity, 0, 255) / 255.0);
        // Smooth scaling is used only where the display size differs from the bitmap's, so layers
        // that are not stretched keep their exact pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != layer.bitmap().size());
        painter.drawImage(target, layer.bitmap());
    }
    painter.setOpacity(1.0);
}

} // namespace

LayeredImage::LayeredImage(QObject *parent)
    : QObject(parent)
{
    // Starting with one layer keeps layer(m_current) and front() valid; removeLayer() and
    // replaceLayers() refuse to empty the vector.
    m_layers.push_back(baseLayer());
}

void LayeredImage::setCurrentLayer(int index)
{
    if (index < 0 || index >= layerCount() || index == m_current)
        return;
    m_current = index;
    notifyChanged();
}

int LayeredImage::addLayer(Layer layer)
{
    for (Layer &other : m_layers)
        other.selected = false;
    layer.selected = true;
    m_layers.push_back(std::move(layer));
    m_current = layerCount() - 1;
    notifyChanged();
    return m_current;
}

void LayeredImage::removeLayer(int index)
{
    if (index < 0 || index >= layerCount() || layerCount() == 1)
        return;
    m_layers.erase(m_layers.begin() + index);
    // The current index follows its layer down when a lower one goes, and steps back when it was
    // the top one: with three layers and current 2, removing layer 2 leaves current 1.
    if (m_current > index || m_current >= layerCount())
        --m_current;
    notifyChanged();
}

void LayeredImage::replaceLayers(std::vector<Layer> layers)
{
    if (layers.empty())
        return;
    m_layers = std::move(layers);
    m_current = 0;
    m_selection = QRect();
    notifyChanged();
}

void LayeredImage::clearAll()
{
    m_layers.clear();
    m_layers.push_back(baseLayer());
    m_current = 0;
    m_selection = QRect();
    notifyChanged();
}

void LayeredImage::blank()
{
    currentLayer().setBitmap(blankPixel());
    m_selection = QRect();
    notifyChanged();
}

QRect LayeredImage::boundingRect() const
{
    QRect bounds;
    for (const Layer &layer : m_layers)
        bounds = bounds.united(layer.rect());
    return bounds;
}

QSize LayeredImage::imageSize() const
{
    return m_layers.front().bitmap().size();
}

bool LayeredImage::mergeAllAlpha()
{
    if (layerCount() == 1)
        return true;
    const Layer &base = m_layers.front();
    const bool alpha = base.hasAlpha();
    // setBitmap() below turns the premultiplied canvas into straight ARGB32, or the RGB32 canvas
    // into RGB888, through toLayerFormat().
    QImage canvas(base.Width(), base.Height(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (canvas.isNull())
        return false; // no memory for the flattened face: better the layers than nothing
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        // Layers are placed relative to layer 0's top-left, so any part outside its rectangle is
        // cut off.
        drawLayers(painter, m_layers, base.rect().topLeft());
    }
    // Copying the base keeps its position, flags and name; setBitmap() drops the display size,
    // which the canvas already has as its pixel size.
    Layer merged = base;
    merged.setBitmap(canvas);
    merged.selected = true;
    m_layers.clear();
    m_layers.push_back(std::move(merged));
    m_current = 0;
    m_selection = QRect();
    notifyChanged();
    return true;
}

QImage LayeredImage::renderOpaque(QImage::Format format) const
{
    const QRect bounds = boundingRect();
    // Layers far apart can span more than an int holds: no picture covers them.
    const qint64 width = qint64(bounds.right()) - bounds.left() + 1;
    const qint64 height = qint64(bounds.bottom()) - bounds.top() + 1;
    if (bounds.isEmpty() || width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return QImage();
    QImage canvas(int(width), int(height), QImage::Format_RGB32);
    canvas.fill(m_background);
    {
        QPainter painter(&canvas);
        drawLayers(painter, m_layers, bounds.topLeft());
    }
    return std::move(canvas).convertToFormat(format);
}

bool LayeredImage::mergeAllOpaque()
{
    QImage flattened = renderOpaque();
    if (flattened.isNull())
        return false; // a card's layers are worth more than an empty picture in their place
    // The flattened picture begins at the bounding rectangle's top-left, which may be negative.
    const QRect bounds = boundingRect();
    Layer merged(std::move(flattened));
    merged.setPosX(bounds.x());
    merged.setPosY(bounds.y());
    merged.locked = true;
    merged.selected = true;
    m_layers.clear();
    m_layers.push_back(std::move(merged));
    m_current = 0;
    m_selection = QRect();
    notifyChanged();
    return true;
}

void LayeredImage::rotateCurrentQuarterTurns(int quarterTurns)
{
    Layer &layer = currentLayer();
    // Normalised so that negative counts work: -1 gives ((-1 % 2) + 2) % 2 = 1, a turn that
    // changes the shape.
    const bool keepsShape = ((quarterTurns % 2) + 2) % 2 == 0;
    const QSize display(layer.Width(), layer.Height());
    // Read from the unturned layer; a pinned display size is swapped below when the shape changes,
    // so 200 x 100 becomes 100 x 200.
    const bool pinned = layer.hasDisplaySize();
    QImage turned = rotatedQuarterTurns(layer.bitmap(), quarterTurns);
    // A null bitmap turns into a null one, which is not treated as a failure.
    if (turned.isNull() && !layer.bitmap().isNull())
        return; // could not allocate: the layer stays as it was
    layer.replaceBitmapKeepingDisplay(std::move(turned));
    if (pinned) {
        layer.setWidth(keepsShape ? display.width() : display.height());
        layer.setHeight(keepsShape ? display.height() : display.width());
    }
    m_selection = QRect();
    notifyChanged();
}

void LayeredImage::setBackground(const QColor &colour)
{
    if (colour == m_background)
        return;
    m_background = colour;
    notifyChanged();
}

void LayeredImage::setSelection(const QRect &rect)
{
    // Normalised first, so a rectangle dragged up or left still counts, then clipped to the
    // current bitmap; an unchanged result sends no signal.
    const QRect clipped = rect.normalized().intersected(QRect(QPoint(0, 0), currentLayer().bitmap().size()));
    if (clipped == m_selection)
        return;
    m_selection = clipped;
    notifyChanged();
}

void LayeredImage::deselect()
{
    if (m_selection.isNull())
        return;
    m_selection = QRect();
    notifyChanged();
}

void LayeredImage::setDpi(double x, double y)
{
    m_dpiX = x;
    m_dpiY = y;
}

void LayeredImage::lockUpdate()
{
    ++m_updateLocks;
}

void LayeredImage::unlockUpdate()
{
    // An unlock without a matching lock is ignored, so the count never drops below zero.
    if (m_updateLocks == 0)
        return;
    // However many changes were held back, only one signal goes out.
    if (--m_updateLocks == 0 && m_pendingChange) {
        m_pendingChange = false;
        Q_EMIT changed();
    }
}

void LayeredImage::notifyChanged()
{
    if (m_updateLocks > 0) {
        m_pendingChange = true;
        return;
    }
    Q_EMIT changed();
}

QImage rotatedQuarterTurns(const QImage &image, int quarterTurns)
{
    // Any count maps to 0..3: -1 becomes 3, a clockwise turn, and 5 becomes 1.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (image.isNull() || turns == 0)
        return image;
    // Pixels packed below a byte are turned one byte each and packed again.
    if (image.depth() < 8)
        return rotatedQuarterTurns(image.convertToFormat(QImage::Format_Indexed8), quarterTurns)
            .convertToFormat(image.format(), image.colorTable());
    const int w = image.width();
    const int h = image.height();
    const int bpp = image.depth() / 8;
    // Odd turns swap width and height, and below also the horizontal and vertical resolutions.
    QImage out(turns == 2 ? w : h, turns == 2 ? h : w, image.format());
    if (out.isNull())
        return out; // no memory for the turned picture
    out.setColorTable(image.colorTable());
    out.setDotsPerMeterX(turns == 2 ? image.dotsPerMeterX() : image.dotsPerMeterY());
    out.setDotsPerMeterY(turns == 2 ? image.dotsPerMeterY() : image.dotsPerMeterX());
    // The pixels are reached through plain pointers: QImage's scanLine() checks
    // for sharing on every call, once per pixel here.
    const uchar *const srcBits = image.constBits();
    const qsizetype srcStride = image.bytesPerLine();
    uchar *const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    // Walk the source in tiles so that both images stay in cache while a tile turns.
    constexpr int kTile = 64;
    for (int ty = 0; ty < h; ty += kTile) {
        const int yEnd = std::min(ty + kTile, h);
        for (int tx = 0; tx < w; tx += kTile) {
            const int xEnd = std::min(tx + kTile, w);
            for (int y = ty; y < yEnd; ++y) {
                const uchar *src = srcBits + y * srcStride;
                for (int x = tx; x < xEnd; ++x) {
                    int nx = 0;
                    int ny = 0;
                    switch (turns) {
                    // For a 3 x 2 source, pixel (0, 0) goes to (0, 2) of the 2 x 3 result, its
                    // bottom-left corner.
                    case 1: nx = y; ny = w - 1 - x; break;          // counter-clockwise
                    case 2: nx = w - 1 - x; ny = h - 1 - y; break;
                    default: nx = h - 1 - y; ny = x; break;         // clockwise
                    }
                    std::memcpy(outBits + ny * outStride + nx * bpp, src + x * bpp, size_t(bpp));
                }
            }
        }
    }
    return out;
}

} // namespace tess::imaging
