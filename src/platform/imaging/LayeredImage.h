#pragma once

#include "platform/imaging/Layer.h"

#include <QColor>
#include <QObject>
#include <QRect>

#include <vector>

namespace tess::imaging {

// A stack of layers, bottom-up from 0, with a current layer, a background colour,
// a rectangular selection and the image's resolution. It is the model behind
// every image view and every off-screen template; it knows nothing of widgets.
//
// Every change announces itself through changed(); while updates are locked the
// announcements are held back and one is sent when the last lock is released, so
// a handler that changes many things repaints its view once.
class LayeredImage : public QObject
{
    Q_OBJECT
public:
    explicit LayeredImage(QObject *parent = nullptr);

    int layerCount() const { return int(m_layers.size()); }
    Layer &layer(int index) { return m_layers.at(size_t(index)); }
    const Layer &layer(int index) const { return m_layers.at(size_t(index)); }
    const std::vector<Layer> &layers() const { return m_layers; }

    int currentLayerIndex() const { return m_current; }
    // An index outside the layers leaves the current layer as it is.
    void setCurrentLayer(int index);
    Layer &currentLayer() { return layer(m_current); }
    const Layer &currentLayer() const { return layer(m_current); }

    // Adds a layer on top; it becomes the current and the only selected layer.
    int addLayer(Layer layer);
    int addLayer(const QImage &bitmap) { return addLayer(Layer(bitmap)); }
    // Removes one layer; layer 0 can only go when it is not the last one.
    void removeLayer(int index);
    // Replaces all layers at once (a layered file load). An empty list is ignored.
    void replaceLayers(std::vector<Layer> layers);

    // One blank 1 x 1 locked layer 0 at 0,0, current, no selection.
    void clearAll();
    // The current layer's bitmap becomes a blank 1 x 1 image.
    void blank();
    // The current layer holds no image, or one of at most 1 x 1 pixel.
    bool isEmpty() const { return m_layers.empty() || currentLayer().isEmpty(); }

    // Union of every layer's rectangle.
    QRect boundingRect() const;
    // Size of the base layer's picture: what a view fits and what the page is.
    QSize imageSize() const;

    // Flattens through the layers' transparency onto layer 0's rectangle
    // (a single layer is left as it is). The result is layer 0, current. When no
    // picture of that size can be made the layers stay as they are and the
    // answer is false.
    bool mergeAllAlpha();
    // Flattens into a new opaque 24-bit image covering the bounding rectangle of
    // all layers, filled with the background colour; it replaces all layers and
    // lies where that rectangle begins. When no picture of that size can be made
    // the layers stay as they are and the answer is false.
    bool mergeAllOpaque();
    // The flattened picture mergeAllOpaque() would make, leaving the layers
    // alone; in `format`, an opaque one. A printer takes Format_RGB32 as it is,
    // where a 24-bit picture would be converted on its way.
    QImage renderOpaque(QImage::Format format = kOpaqueFormat) const;

    // Exact quarter turns of the current layer's bitmap; positive turns are
    // counter-clockwise as seen. No interpolation: +1 then -1 restores it bit for bit.
    void rotateCurrentQuarterTurns(int quarterTurns);

    QColor background() const { return m_background; }
    void setBackground(const QColor &colour);

    // Rectangular selection in pixels of the current layer's bitmap.
    bool hasSelection() const { return !m_selection.isEmpty(); }
    QRect selection() const { return m_selection; }
    void setSelection(const QRect &rect);
    void deselect();

    // Pixels per inch of the stored image (templates carry their own).
    double dpiX() const { return m_dpiX; }
    double dpiY() const { return m_dpiY; }
    void setDpi(double x, double y);

    void lockUpdate();
    void unlockUpdate();
    bool updatesLocked() const { return m_updateLocks > 0; }
    // Announces a change made to a layer through layer() or currentLayer().
    void notifyChanged();

Q_SIGNALS:
    void changed();

private:
    std::vector<Layer> m_layers;
    int m_current = 0;
    QColor m_background = Qt::white;
    QRect m_selection;
    double m_dpiX = 96.0;
    double m_dpiY = 96.0;
    int m_updateLocks = 0;
    bool m_pendingChange = false;
};

// RAII guard around lockUpdate()/unlockUpdate().
class UpdateLock
{
public:
    explicit UpdateLock(LayeredImage &image) : m_image(image) { m_image.lockUpdate(); }
    ~UpdateLock() { m_image.unlockUpdate(); }
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;

private:
    LayeredImage &m_image;
};

// Exact quarter turns of a bitmap (positive: counter-clockwise as seen).
QImage rotatedQuarterTurns(const QImage &image, int quarterTurns);

} // namespace tess::imaging
