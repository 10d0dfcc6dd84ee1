/*
 * Shows a LayeredImage in a scroll area. ViewGeometry holds the zoom and scroll position, and
 * LayerRenderer draws the layers. The scroll bars are written from the geometry by
 * syncScrollBars(), except when the operator moves a bar, which then leads. A ShownState snapshot
 * of what was last shown is compared with each change the image announces, so only the touched
 * screen areas are repainted. The selection's dashed outline steps on a timer that runs only while
 * the view is visible and the image has a selection. Subclasses hook in through the object
 * methods, which here grab and draw nothing.
 */
#include "platform/views/ImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace tess::views {

namespace {

constexpr int kAntsInterval = 120; ///< ms between steps of the selection's dashes
// Dash and gap length in screen pixels; the phase cycles through 2 * kAntsDash = 8 offsets.
constexpr int kAntsDash = 4;
constexpr int kChessSquare = 8; ///< screen pixels

// A layer's bitmap rectangle `part` in image coordinates, through the layer's
// position and display stretch.
QRectF layerPartInImage(const QRect &layerRect, QSize bitmapSize, const QRect &part)
{
    // An empty bitmap gives an empty rectangle rather than a division by zero.
    if (bitmapSize.isEmpty())
        return QRectF();
    // Example: a layer 200 image pixels wide showing a 100-pixel bitmap gives sx = 2, so bitmap x
    // = 10, width 5 maps to layerRect.x() + 20, width 10.
    const double sx = double(layerRect.width()) / bitmapSize.width();
    const double sy = double(layerRect.height()) / bitmapSize.height();
    return QRectF(layerRect.x() + part.x() * sx, layerRect.y() + part.y() * sy, part.width() * sx,
                  part.height() * sy);
}

// The thin strips along a rectangle's edges that a dashed outline paints.
QRegion outlineStrips(const QRectF &screenRect)
{
    if (screenRect.isEmpty())
        return QRegion();
    // The outline is widened by 2 pixels, then covered by four 5-pixel strips. A dash step
    // repaints only these strips, not the inside.
    const QRect r = screenRect.toAlignedRect().adjusted(-2, -2, 2, 2);
    constexpr int kStrip = 5;
    QRegion region;
    region += QRect(r.left(), r.top(), r.width(), kStrip);
    region += QRect(r.left(), r.bottom() - kStrip + 1, r.width(), kStrip);
    region += QRect(r.left(), r.top(), kStrip, r.height());
    region += QRect(r.right() - kStrip + 1, r.top(), kStrip, r.height());
    return region;
}

} // namespace

ImageView::ImageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // The own image is a child of the view, so it goes with it. attach(m_own) below shows it until
    // setImage() gives another.
    m_own = new imaging::LayeredImage(this);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tracking lets hover cursors change without a button held.
    viewport()->setMouseTracking(true);
    // Everything is painted by hand over an opaque background.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(m_toolCursor);
    m_antsTimer.setInterval(kAntsInterval);
    connect(&m_antsTimer, &QTimer::timeout, this, &ImageView::advanceAnts);
    attach(m_own);
}

ImageView::~ImageView()
{
    // Cuts the shown image's connections, since that image may be one the view does not own.
    if (m_image)
        disconnect(m_image, nullptr, this, nullptr);
}

void ImageView::setImage(imaging::LayeredImage *image)
{
    attach(image ? image : m_own);
}

void ImageView::attach(imaging::LayeredImage *image)
{
    // Attaching the image already shown does nothing, so its connections are never doubled.
    if (m_image == image)
        return;
    if (m_image)
        disconnect(m_image, nullptr, this, nullptr);
    m_image = image;
    connect(image, &imaging::LayeredImage::changed, this, &ImageView::onImageChanged);
    connect(image, &QObject::destroyed, this, &ImageView::onImageDestroyed);
    // Any running drag is dropped and cached renderings cleared before the snapshot and content
    // size are taken. Only then are the area, auto-shrink zoom and scroll bars worked out for the
    // new picture.
    m_gesture = Gesture::None;
    m_renderer.clear();
    m_shown = captureState();
    m_geometry.setContentSize(m_shown.contentSize);
    refreshArea();
    applyAutoShrink();
    applyGeometry();
    updateAnts();
}

void ImageView::onImageDestroyed(QObject *image)
{
    // Falling back to the own image makes no sense when it is the one going away.
    if (image != m_own)
        attach(m_own);
}

ImageView::ShownState ImageView::captureState() const
{
    ShownState state;
    const imaging::LayeredImage &img = *m_image;
    // Bitmaps are compared by cacheKey, which QImage changes whenever its pixels are altered, so
    // no pixels are copied into the snapshot.
    state.layers.reserve(size_t(img.layerCount()));
    for (const imaging::Layer &layer : img.layers())
        state.layers.push_back(
            {layer.bitmap().cacheKey(), layer.rect(), layer.bitmap().size(), layer.visible, layer.locked, layer.opacity});
    state.current = img.currentLayerIndex();
    state.background = img.background();
    state.selection = img.selection();
    state.contentSize = img.imageSize();
    return state;
}

QRectF ImageView::decorationBounds(const ShownState &state) const
{
    // A current index outside the snapshot's layers has no selection or grips to repaint.
    if (state.current < 0 || size_t(state.current) >= state.layers.size())
        return QRectF();
    const LayerState &layer = state.layers[size_t(state.current)];
    QRectF bounds;
    if (!state.selection.isEmpty())
        bounds = m_geometry.imageToScreen(layerPartInImage(layer.rect, layer.bitmapSize, state.selection));
    if (m_layerMouse && !layer.locked && layer.visible)
        bounds |= layerGrips(m_geometry.imageToScreen(QRectF(layer.rect))).boundingRect();
    return bounds;
}

void ImageView::onImageChanged()
{
    // Compared with what is on screen, only what changed is repainted.
    ShownState now = captureState();
    const ShownState &was = m_shown;
    // A new picture size, background or layer count repaints everything, and the per-layer
    // comparison below is skipped.
    bool full = now.contentSize != was.contentSize || now.background != was.background ||
                now.layers.size() != was.layers.size();
    QRegion dirty;
    for (size_t i = 0; !full && i < now.layers.size(); ++i) {
        const LayerState &a = was.layers[i];
        const LayerState &b = now.layers[i];
        // Both the old and the new rectangle are repainted, so a moved layer is cleared where it
        // was; 1 pixel is added for rounding.
        if (a.key != b.key || a.rect != b.rect || a.visible != b.visible || a.opacity != b.opacity) {
            dirty += m_geometry.imageToScreen(QRectF(a.rect)).toAlignedRect().adjusted(-1, -1, 1, 1);
            dirty += m_geometry.imageToScreen(QRectF(b.rect)).toAlignedRect().adjusted(-1, -1, 1, 1);
        }
    }
    const bool currentMoved = now.current != was.current;
    // The selection is in the current layer's bitmap pixels, so a new current layer moves the
    // outline even when the rectangle stays the same.
    const bool selectionMoved = now.selection != was.selection || (currentMoved && !now.selection.isEmpty());
    const bool decorationsMoved = !full && (!dirty.isEmpty() || currentMoved || selectionMoved ||
                                            was.layers[size_t(was.current)].locked !=
                                                now.layers[size_t(now.current)].locked);
    // The selection outline and grips are repainted both where they were and where they now are,
    // widened for pens.
    if (decorationsMoved)
        for (const QRectF &bounds : {decorationBounds(was), decorationBounds(now)})
            if (!bounds.isEmpty())
                dirty += bounds.toAlignedRect().adjusted(-2, -2, 2, 2);

    // A new picture size changes the scroll range and maybe the zoom.
    m_shown = std::move(now);
    // Only a new content size re-fits the zoom and scroll bars; a full change at the same size
    // just repaints.
    if (full && m_shown.contentSize != m_geometry.contentSize()) {
        m_geometry.setContentSize(m_shown.contentSize);
        applyAutoShrink();
        applyGeometry();
    } else if (full) {
        viewport()->update();
    } else if (!dirty.isEmpty()) {
        viewport()->update(dirty);
    }

    // Listeners hear of it once the view shows it.
    updateAnts();
    // The signals go out after the repaint is queued and the dash timer set.
    if (currentMoved)
        Q_EMIT currentLayerChanged(m_shown.current);
    if (selectionMoved)
        Q_EMIT selectionChanged();
}

int ImageView::scrollBarExtent() const
{
    // The thicker scroll bar's width is kept free, plus the style's spacing when it frames only
    // the contents.
    int extent = std::max(verticalScrollBar()->sizeHint().width(), horizontalScrollBar()->sizeHint().height());
    if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
        extent += style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
    return extent;
}

void ImageView::refreshArea()
{
    m_geometry.setArea(maximumViewportSize(), scrollBarExtent());
}

void ImageView::applyGeometry()
{
    syncScrollBars();
    viewport()->update();
}

void ImageView::syncScrollBars()
{
    // setValue() below calls scrollContentsBy(); the flag stops it from writing the bar values
    // back into the geometry.
    m_syncingBars = true;
    const QPoint max = m_geometry.scrollMaximum();
    const QSize page = m_geometry.viewportSize();
    const QPoint at = m_geometry.scrollPosition();
    horizontalScrollBar()->setRange(0, max.x());
    horizontalScrollBar()->setPageStep(std::max(1, page.width()));
    // A single step is a twentieth of the page, at least 1; an 800-pixel viewport steps 40 pixels.
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 20));
    horizontalScrollBar()->setValue(at.x());
    verticalScrollBar()->setRange(0, max.y());
    verticalScrollBar()->setPageStep(std::max(1, page.height()));
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 20));
    verticalScrollBar()->setValue(at.y());
    m_syncingBars = false;
}

void ImageView::scrollContentsBy(int, int)
{
    if (m_syncingBars)
        return;
    // The operator moved a scroll bar: the bars now lead, and only the strip
    // that comes into sight is painted afresh.
    const QPointF before = m_geometry.origin();
    // The origin's shift, not the bar values, decides how far the viewport's pixels are moved.
    m_geometry.setScrollPosition(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    scrollViewport(m_geometry.origin() - before);
}

void ImageView::scrollViewport(QPointF shift)
{
    if (shift.isNull())
        return;
    viewport()->scroll(int(shift.x()), int(shift.y()));
    // The turn grip keeps within the viewport, so a scroll may move it other
    // than the picture: where it was and where it goes are painted afresh.
    if (showsLayerGrips() && canTurnLayers()) {
        const QRectF now = layerScreenRect(m_image->currentLayerIndex());
        // The current box moved back by the shift is where it stood before the scroll; its grips,
        // moved forward again, are where the scrolled pixels left the old turn grip.
        repaintScreenRect(layerGrips(now.translated(-shift)).boundingRect().translated(shift));
        repaintScreenRect(layerGrips(now).boundingRect());
    }
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSize before = m_geometry.viewportSize();
    refreshArea();
    applyAutoShrink();
    // A viewport that changed size (scroll bars coming or going, or an auto-shrink) is repainted
    // whole; otherwise only the bars' ranges are brought up to date.
    if (m_geometry.viewportSize() != before)
        applyGeometry();
    else
        syncScrollBars();
}

void ImageView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    updateAnts();
}

void ImageView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    // The dashes stop stepping while hidden; showEvent() restarts them through updateAnts().
    m_antsTimer.stop();
}

void ImageView::setZoom(double percent)
{
    // The area is read again before each zoom, so the geometry works with the viewport's current
    // size.
    refreshArea();
    m_geometry.setZoom(percent);
    applyGeometry();
}

void ImageView::zoomAt(QPoint screen, double percent)
{
    refreshArea();
    m_geometry.setZoom(percent, QPointF(screen));
    applyGeometry();
}

void ImageView::fit()
{
    refreshArea();
    m_geometry.setZoom(ViewGeometry::fitZoom(m_geometry.contentSize(), m_geometry.area()));
    applyGeometry();
}

void ImageView::fitWidth()
{
    refreshArea();
    // The scroll bar extent is passed because the vertical bar may appear once the width fills the
    // view.
    m_geometry.setZoom(ViewGeometry::fitWidthZoom(m_geometry.contentSize(), m_geometry.area(), scrollBarExtent()));
    applyGeometry();
}

void ImageView::setAutoShrink(bool on)
{
    m_autoShrink = on;
    // Turning auto-shrink off keeps the current zoom.
    if (on) {
        refreshArea();
        applyAutoShrink();
        applyGeometry();
    }
}

void ImageView::setChessboard(bool on)
{
    if (on == m_chessboard)
        return;
    m_chessboard = on;
    viewport()->update();
}

void ImageView::paintChessboard(QPainter &painter, const QRect &exposed) const
{
    // The chessboard covers only the picture's own rectangle within the exposed area.
    const QRect area = m_geometry.imageToScreen(QRectF(m_image->boundingRect())).toAlignedRect() & exposed;
    if (area.isEmpty())
        return;
    // The squares are anchored to the picture's corner, so they scroll with it.
    const QPoint origin = m_geometry.origin().toPoint();
    // floor keeps columns right left of the origin. Example: origin.x 100 and area.left 90 give
    // -10 / 8 = -1.25, so column -2 is the first, starting at 84.
    const int firstColumn = int(std::floor(double(area.left() - origin.x()) / kChessSquare));
    const int firstRow = int(std::floor(double(area.top() - origin.y()) / kChessSquare));
    painter.save();
    painter.setClipRect(area);
    // Only cells whose column + row is even are filled white; the others keep the background
    // filled before. The start column is shifted by one on odd rows.
    for (int row = firstRow; origin.y() + row * kChessSquare <= area.bottom(); ++row)
        for (int column = firstColumn + ((firstColumn + row) & 1 ? 1 : 0);
             origin.x() + column * kChessSquare <= area.right(); column += 2)
            painter.fillRect(origin.x() + column * kChessSquare, origin.y() + row * kChessSquare, kChessSquare,
                             kChessSquare, Qt::white);
    painter.restore();
}

void ImageView::applyAutoShrink()
{
    // An empty area means the viewport has no size yet, so there is nothing to fit.
    if (!m_autoShrink || m_geometry.area().isEmpty())
        return;
    const QSize shown = m_geometry.displaySize();
    // The zoom is only ever lowered here; a picture that already fits keeps its zoom.
    if (shown.width() > m_geometry.area().width() || shown.height() > m_geometry.area().height())
        m_geometry.setZoom(ViewGeometry::fitZoom(m_geometry.contentSize(), m_geometry.area()));
}

void ImageView::zoomStep(QPoint screen, bool in)
{
    // Example: from 100% a step in gives 125%, a step out 80%.
    constexpr double kStep = 1.25;
    zoomAt(screen, in ? zoom() * kStep : zoom() / kStep);
}

void ImageView::setScrollPosition(QPoint position)
{
    m_geometry.setScrollPosition(QPointF(position));
    applyGeometry();
}

int ImageView::layerAt(QPoint screen) const
{
    const QPoint pixel = m_geometry.pixelAt(screen);
    // Layers are scanned from the last, the topmost, down; hidden and bitmapless layers are
    // skipped, but locked ones are not.
    for (int i = m_image->layerCount() - 1; i >= 0; --i) {
        const imaging::Layer &layer = m_image->layer(i);
        if (layer.visible && !layer.bitmap().isNull() && layer.rect().contains(pixel))
            return i;
    }
    return -1;
}

void ImageView::selectScreenRect(QPoint from, QPoint to)
{
    imaging::LayeredImage &img = *m_image;
    const imaging::Layer &layer = img.currentLayer();
    // A drag with no width or no height, or a layer without a bitmap, clears the selection.
    if (from.x() == to.x() || from.y() == to.y() || layer.bitmap().isNull()) {
        img.deselect();
        return;
    }
    // Screen corners to the current layer's bitmap pixels, to the nearest grid line.
    const double sx = double(layer.bitmap().width()) / layer.Width();
    const double sy = double(layer.bitmap().height()) / layer.Height();
    auto toLayer = [&](QPoint screen) {
        const QPointF p = m_geometry.screenToImage(QPointF(screen));
        // Corners are rounded to the nearest pixel boundary, not truncated.
        return QPoint(int(std::lround((p.x() - layer.PosX()) * sx)), int(std::lround((p.y() - layer.PosY()) * sy)));
    };
    const QPoint a = toLayer(from);
    const QPoint b = toLayer(to);
    const QRect wanted(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                       QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
    // The rectangle is clipped to the bitmap; one wholly outside it deselects.
    const QRect selected = wanted & layer.bitmap().rect();
    if (selected.isEmpty())
        img.deselect();
    else
        img.setSelection(selected);
}

QRectF ImageView::selectionScreenRect() const
{
    if (!m_image->hasSelection())
        return QRectF();
    const imaging::Layer &layer = m_image->currentLayer();
    return m_geometry.imageToScreen(layerPartInImage(layer.rect(), layer.bitmap().size(), m_image->selection()));
}

void ImageView::setLiveLayer(int index, const QImage *pixels, const QRegion *changed)
{
    const LiveLayer was = m_live;
    // An index, pixels and a region are all needed; otherwise the live layer is cleared.
    m_live = (index >= 0 && pixels && changed) ? LiveLayer{index, pixels, changed} : LiveLayer{};
    // Both the old and the new changed regions are repainted, so pixels no longer drawn from the
    // stroke are redrawn from the bitmap.
    for (const LiveLayer &live : {was, m_live})
        if (live.changed)
            viewport()->update(layerPartsOnScreen(live.layer, *live.changed));
}

QRegion ImageView::layerPartsOnScreen(int index, const QRegion &bitmapRegion) const
{
    QRegion screen;
    if (index < 0 || index >= m_image->layerCount() || bitmapRegion.isEmpty() ||
        m_image->layer(index).bitmap().isNull())
        return screen;
    const imaging::Layer &layer = m_image->layer(index);
    const QRectF target = layerScreenRect(index);
    for (const QRect &part : bitmapRegion)
        screen += LayerRenderer::screenPixels(part, layer.bitmap().size(), target).adjusted(-1, -1, 1, 1);
    return screen;
}

void ImageView::keepShownPicture(int index, qint64 formerKey)
{
    if (index < 0 || index >= m_image->layerCount())
        return;
    const qint64 now = m_image->layer(index).bitmap().cacheKey();
    // The renderer's cache and the snapshot both take the new key, so the next onImageChanged()
    // sees no change in this layer and does not repaint or rescale it.
    m_renderer.rekey(size_t(index), formerKey, now);
    if (size_t(index) < m_shown.layers.size() && m_shown.layers[size_t(index)].key == formerKey)
        m_shown.layers[size_t(index)].key = now;
}

void ImageView::updateLayerPart(int index, const QRect &bitmapRect)
{
    if (index < 0 || index >= m_image->layerCount())
        return;
    const imaging::Layer &layer = m_image->layer(index);
    repaintScreenRect(m_geometry.imageToScreen(layerPartInImage(layer.rect(), layer.bitmap().size(), bitmapRect)));
}

void ImageView::repaintScreenRect(const QRectF &rect)
{
    if (!rect.isEmpty())
        viewport()->update(rect.toAlignedRect().adjusted(-2, -2, 2, 2));
}

void ImageView::updateAnts()
{
    if (m_image->hasSelection() && isVisible()) {
        if (!m_antsTimer.isActive())
            m_antsTimer.start();
    } else {
        m_antsTimer.stop();
    }
}

void ImageView::advanceAnts()
{
    // The phase wraps within 0..7, and only the outline strips are repainted, not the selected
    // area.
    m_antsPhase = (m_antsPhase + 1) % (2 * kAntsDash);
    viewport()->update(outlineStrips(selectionScreenRect()));
}

void ImageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    // The viewport paints opaquely, so the exposed area must be filled here before anything else.
    painter.fillRect(exposed, background());
    if (m_chessboard)
        paintChessboard(painter, exposed);
    TurnPreview preview;
    // During a turn drag the renderer shows the current layer turned by the angle dragged so far.
    if (m_gesture == Gesture::RotateLayer)
        preview = {m_image->currentLayerIndex(), m_turnDegrees};
    m_renderer.paint(painter, *m_image, m_geometry, exposed, preview, m_live);
    // Paint order decides what covers what: objects over the layers, then the selection outline,
    // then the grips on top.
    paintObjects(painter, exposed);
    paintSelection(painter);
    paintLayerGrips(painter);
}

void ImageView::paintSelection(QPainter &painter) const
{
    const QRectF screen = selectionScreenRect();
    if (screen.isEmpty())
        return;
    // The outline runs along the selected pixels' outer edge.
    const QRectF line = QRectF(screen.toRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawRect(line);
    // Black dashes over a solid white line keep the outline visible on any colour; moving the dash
    // offset with the phase makes the dashes march.
    QPen dashes(Qt::black, 0, Qt::CustomDashLine);
    dashes.setDashPattern({double(kAntsDash), double(kAntsDash)});
    dashes.setDashOffset(m_antsPhase);
    painter.setPen(dashes);
    painter.drawRect(line);
    painter.restore();
}

std::optional<Qt::CursorShape> ImageView::objectCursor(QPoint) const
{
    // With no objects of its own the view never offers a cursor, so layer and tool cursors apply.
    return std::nullopt;
}

bool ImageView::objectPress(QPoint, Qt::KeyboardModifiers)
{
    return false;
}

void ImageView::objectDrag(QPoint) {}

void ImageView::objectRelease(QPoint) {}

void ImageView::paintObjects(QPainter &, const QRect &) {}

} // namespace tess::views
