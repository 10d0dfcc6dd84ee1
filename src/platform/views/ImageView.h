#pragma once

#include "platform/imaging/LayeredImage.h"
#include "platform/views/BoxHandles.h"
#include "platform/views/LayerRenderer.h"
#include "platform/views/ViewGeometry.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <vector>

namespace tess::views {

// What the mouse does on a view's image; any combination.
enum MouseInteraction {
    miZoom = 0x1,   ///< click zooms in, right or Shift+click zooms out, Ctrl+wheel zooms at the pointer
    miScroll = 0x2, ///< dragging moves the visible part
    miSelect = 0x4, ///< dragging draws a rectangular selection
};
Q_DECLARE_FLAGS(MouseInteractions, MouseInteraction)

// What the mouse does to layers. Clicking a layer makes it current whenever one
// of these is on; locked layers are never moved, resized or turned.
enum LayerInteraction {
    mlMoveLayers = 0x1,
    mlResizeLayers = 0x2,
    mlRotateLayers = 0x4, ///< needs loAutoFixRotation: the model keeps no angle
};
Q_DECLARE_FLAGS(LayerInteractions, LayerInteraction)

enum LayerOption {
    loAutoFixRotation = 0x1, ///< a layer turned with the mouse is turned for good in its bitmap
    loAutoFixBorders = 0x2,  ///< the transparent borders that turn leaves are cut away
};
Q_DECLARE_FLAGS(LayerOptions, LayerOption)

// Cursors of the mouse tools.
namespace cursors {
constexpr Qt::CursorShape kMove = Qt::SizeAllCursor;
constexpr Qt::CursorShape kScroll = Qt::OpenHandCursor;
constexpr Qt::CursorShape kScrolling = Qt::ClosedHandCursor;
constexpr Qt::CursorShape kSelect = Qt::CrossCursor;
constexpr Qt::CursorShape kArrow = Qt::ArrowCursor;
} // namespace cursors

// A scrolling, zooming view of a layered image. It owns an image of its own or
// shows one it is given, and repaints when the image announces a change (an
// UpdateLock on the image, or lockUpdate() here, makes a handler repaint once).
//
// Screen coordinates are the viewport's pixels; image coordinates the layered
// image's, where the base layer's picture starts at (0, 0).
class ImageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr);
    ~ImageView() override;

    imaging::LayeredImage &image() { return *m_image; }
    const imaging::LayeredImage &image() const { return *m_image; }
    // Shows `image` (not owned; it must outlive its use here or be destroyed,
    // after which the view falls back to its own). nullptr shows its own again.
    void setImage(imaging::LayeredImage *image);
    void lockUpdate() { m_image->lockUpdate(); }
    void unlockUpdate() { m_image->unlockUpdate(); }

    // The colour around and under the image (the image's background).
    QColor background() const { return m_image->background(); }
    void setBackground(const QColor &colour) { m_image->setBackground(colour); }

    double zoom() const { return m_geometry.zoom(); } ///< percent
    // Zooms around the viewport's centre.
    void setZoom(double percent);
    // Zooms keeping the image point under `screen` where it is.
    void zoomAt(QPoint screen, double percent);
    // Whole image visible, centred; a small image is enlarged.
    void fit();
    // The image's width fills the viewport; its height may scroll.
    void fitWidth();
    // An image that does not fit is shrunk to fit whenever its size or the view's changes.
    bool autoShrink() const { return m_autoShrink; }
    void setAutoShrink(bool on);
    // Where the picture is transparent a chessboard of the background colour and
    // white shows through, so that an editor's operator sees what is see-through.
    bool chessboard() const { return m_chessboard; }
    void setChessboard(bool on);

    QPoint scrollPosition() const { return m_geometry.scrollPosition(); }
    void setScrollPosition(QPoint position);
    const ViewGeometry &viewGeometry() const { return m_geometry; }

    QPointF imageToScreen(QPointF image) const { return m_geometry.imageToScreen(image); }
    QPointF screenToImage(QPointF screen) const { return m_geometry.screenToImage(screen); }
    QRectF imageToScreen(const QRectF &image) const { return m_geometry.imageToScreen(image); }
    // Nearest grid lines, for corners of rectangles.
    QPoint imageToScreen(QPoint image) const { return m_geometry.imageToScreen(image); }
    QPoint screenToImage(QPoint screen) const { return m_geometry.screenToImage(screen); }
    // The topmost visible layer under a screen point, locked or not; -1 if none.
    int layerAt(QPoint screen) const;

    // Selects the rectangle between two screen corners, in pixels of the current
    // layer, replacing any selection. Nothing is selected when the corners share
    // a row or a column, or when the rectangle misses the layer.
    void selectScreenRect(QPoint from, QPoint to);
    // The selection's outline on screen; empty when there is none.
    QRectF selectionScreenRect() const;

    MouseInteractions mouseInteractions() const { return m_mouse; }
    void setMouseInteractions(MouseInteractions interactions);
    LayerInteractions layerInteractions() const { return m_layerMouse; }
    void setLayerInteractions(LayerInteractions interactions);
    LayerOptions layerOptions() const { return m_layerOptions; }
    void setLayerOptions(LayerOptions options);

    // While a brush stroke runs, layer `index` is drawn from `pixels` (a picture
    // of the layer's bitmap size, not owned) within `changed` (bitmap pixels, not
    // owned), and from its bitmap elsewhere; see LiveLayer. Nothing shown changes
    // until `changed` grows, which updateLayerPart() then repaints. An index of
    // -1 or no pixels ends it, repainting what was drawn from them.
    void setLiveLayer(int index, const QImage *pixels, const QRegion *changed);
    // Repaints where the part `bitmapRect` of layer `index`'s bitmap is shown.
    void updateLayerPart(int index, const QRect &bitmapRect);
    // Layer `index`'s bitmap, last shown as the picture with cache key
    // `formerKey`, has been replaced by one that looks exactly the same (its
    // pixels given an opaque alpha channel): what is drawn and kept of it
    // stays, instead of being scaled again.
    void keepShownPicture(int index, qint64 formerKey);

    // The cursor over the image; grips and scrolling show their own meanwhile.
    Qt::CursorShape toolCursor() const { return m_toolCursor; }
    void setToolCursor(Qt::CursorShape shape);

Q_SIGNALS:
    // A left click (press and release) inside the view.
    void clicked();
    void currentLayerChanged(int index);
    // The mouse moved, resized or turned a layer; sent when the drag ends.
    void layerEdited(int index);
    void selectionChanged();

protected:
    // Hooks for views with objects of their own, consulted before the layer and
    // general interactions. A subclass takes a left press by returning true and
    // then gets the moves and the release of that drag.
    virtual bool objectPress(QPoint screen, Qt::KeyboardModifiers modifiers);
    virtual void objectDrag(QPoint screen);
    virtual void objectRelease(QPoint screen);
    // The cursor to show over `screen` when the subclass has something to grab there.
    virtual std::optional<Qt::CursorShape> objectCursor(QPoint screen) const;
    // Draws over the layers and under the selection outline.
    virtual void paintObjects(QPainter &painter, const QRect &exposed);
    // Repaints a viewport rectangle, widened a little for rounding and pens.
    void repaintScreenRect(const QRectF &rect);
    QPoint pressPosition() const { return m_press; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Gesture { None, Object, Select, Scroll, ZoomClick, ZoomOut, MoveLayer, ResizeLayer, RotateLayer };

    // What was last shown of the image, so a change repaints only what it touched.
    struct LayerState
    {
        qint64 key = 0;
        QRect rect;
        QSize bitmapSize;
        bool visible = true;
        bool locked = false;
        int opacity = 255;
    };
    struct ShownState
    {
        std::vector<LayerState> layers;
        int current = 0;
        QColor background;
        QRect selection;
        QSize contentSize;
    };

    void attach(imaging::LayeredImage *image);
    void onImageChanged();
    void onImageDestroyed(QObject *image);
    ShownState captureState() const;
    QRectF decorationBounds(const ShownState &state) const;
    void refreshArea();
    void applyGeometry();
    void syncScrollBars();
    int scrollBarExtent() const;
    void applyAutoShrink();
    void zoomStep(QPoint screen, bool in);
    void updateAnts();
    void advanceAnts();
    void paintChessboard(QPainter &painter, const QRect &exposed) const;

    // Layer gestures (ImageViewInteraction.cpp).
    bool showsLayerGrips() const;
    bool canTurnLayers() const;
    // The grips of a layer shown at `screenRect`, kept within the viewport's reach.
    BoxHandles layerGrips(const QRectF &screenRect) const;
    QRectF layerScreenRect(int index) const;
    // The viewport area the parts `bitmapRegion` of layer `index` are drawn on.
    QRegion layerPartsOnScreen(int index, const QRegion &bitmapRegion) const;
    bool beginLayerGesture(QPoint screen);
    void dragLayer(QPoint screen);
    QRectF turnBounds() const;
    void scrollTo(QPointF position);
    void scrollViewport(QPointF shift);
    void finishLayerGesture();
    void updateHoverCursor(QPoint screen);
    void paintSelection(QPainter &painter) const;
    void paintLayerGrips(QPainter &painter) const;

    imaging::LayeredImage *m_own = nullptr;
    QPointer<imaging::LayeredImage> m_image;
    ViewGeometry m_geometry;
    LayerRenderer m_renderer;
    LiveLayer m_live;
    ShownState m_shown;
    bool m_autoShrink = false;
    bool m_chessboard = false;
    bool m_syncingBars = false;

    MouseInteractions m_mouse;
    LayerInteractions m_layerMouse;
    LayerOptions m_layerOptions;
    Qt::CursorShape m_toolCursor = cursors::kArrow;

    QTimer m_antsTimer;
    int m_antsPhase = 0;

    Gesture m_gesture = Gesture::None;
    QPoint m_press;
    Qt::MouseButton m_button = Qt::NoButton;
    bool m_dragged = false;
    QPointF m_startScroll;
    QRect m_startRect;
    Handle m_grip = Handle::None;
    QPointF m_turnCentre;
    double m_turnDegrees = 0.0;
};

} // namespace tess::views

Q_DECLARE_OPERATORS_FOR_FLAGS(tess::views::MouseInteractions)
Q_DECLARE_OPERATORS_FOR_FLAGS(tess::views::LayerInteractions)
Q_DECLARE_OPERATORS_FOR_FLAGS(tess::views::LayerOptions)
