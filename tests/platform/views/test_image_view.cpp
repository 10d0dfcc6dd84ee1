/*
 * Exercises ImageView's geometry and mouse handling on a LayeredImage: fitting and zoom,
 * scrolling, selection drags mapped into layer pixels, moving, resizing and turning layers by
 * their grips, which regions get repainted, batched updates, an image lent from outside, and the
 * chessboard under transparency. init and cleanup give each test a fresh view, and showView must
 * run before any geometry is read because it strips the frame and waits for the window to be
 * exposed. Helpers build solid bitmaps and placed layers, drive drags and Ctrl+wheel events, and
 * count paint events through an event filter. Coordinates pass between image and screen through
 * imageToScreen and screenToImage, so the expected values stay valid whatever the centring margins
 * are.
 */
#include "platform/views/ImageView.h"
#include "platform/views/LayerRotation.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QPaintEvent>
#include <QWheelEvent>

#include <cmath>
#include <memory>

using namespace tess;
using namespace tess::views;

namespace {

// The default format is opaque; callers that need transparency pass imaging::kAlphaFormat.
QImage filled(QSize size, QColor colour, QImage::Format format = imaging::kOpaqueFormat)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// The layer's size comes from the filled bitmap and its position from the rectangle's top-left
// corner.
imaging::Layer layerAt(QRect rect, QColor colour, bool locked = false)
{
    imaging::Layer layer(filled(rect.size(), colour));
    layer.setPosX(rect.x());
    layer.setPosY(rect.y());
    layer.locked = locked;
    return layer;
}

// Counts the paint events a widget receives and what they cover.
class PaintCounter : public QObject
{
public:
    // The number of paint events seen while the filter is installed.
    int paints = 0;
    // The union of every painted region, which lets tests check that a repaint stayed within some
    // area or covered some spot.
    QRegion painted;

protected:
    // Returns false so that the widget still receives and handles each event it is shown.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// The press, four moves in quarter steps and the release let the view see motion while the button
// is held down, not just two endpoints.
void drag(QWidget *target, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(target, button, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(target, from + (to - from) * step / 4);
    QTest::mouseRelease(target, button, {}, to);
}

// A notch is 120 units of vertical angle delta, and a positive value rolls away from the user.
// sendEvent delivers the event synchronously, so the view's zoom has already changed when this
// returns.
void ctrlWheel(QWidget *target, QPoint at, int notches)
{
    QWheelEvent wheel(QPointF(at), target->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace

class TestImageView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fitShowsWholePage_data();
    void fitShowsWholePage();
    void fitWidthScrollsDownOnly();
    void autoShrinkOnlyShrinks();
    void selectionDragInLayerPixels_data();
    void selectionDragInLayerPixels();
    void selectionIsDrawnAndClickClearsIt();
    void lockedLayersStayPut_data();
    void lockedLayersStayPut();
    void clickingLayerMakesItCurrent();
    void resizeLayerByGrip();
    void rotateLayerByGripFixesBitmap_data();
    void rotateLayerByGripFixesBitmap();
    void turnGripStaysInView_data();
    void turnGripStaysInView();
    void scrollRepaintsTheMovedTurnGrip();
    void noTurnGripWithoutAutoFix();
    void lockedUpdateRepaintsOnce();
    void changesRepaintOnlyWhatTheyTouch();
    void ctrlWheelZoomsAroundPointer();
    void clicksZoomAndDragsScroll();
    void clickedOnlyForLeftClicks();
    void givenImageIsShownUntilDestroyed();
    void chessboardShowsThroughTransparentPixels();

private:
    void showView(QSize size = QSize(400, 300));
    QWidget *vp() const { return m_view->viewport(); }

    // Created fresh in init and destroyed in cleanup, so no zoom, image or interaction setting
    // carries over from one test to the next.
    std::unique_ptr<ImageView> m_view;
};

void TestImageView::init()
{
    m_view = std::make_unique<ImageView>();
}

void TestImageView::cleanup()
{
    m_view.reset();
}

void TestImageView::showView(QSize size)
{
    // Without a frame the viewport is the view, which keeps the expected numbers plain.
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->resize(size);
    m_view->show();
    // Viewport sizes and grabs are only meaningful once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestImageView::fitShowsWholePage_data()
{
    QTest::addColumn<QSize>("page");
    QTest::newRow("A4 at 300 DPI") << QSize(2480, 3508);
    QTest::newRow("blank page, enlarged") << QSize(768, 576);
}

void TestImageView::fitShowsWholePage()
{
    QFETCH(QSize, page);
    showView(QSize(1100, 700));
    m_view->image().currentLayer().setBitmap(filled(page, Qt::white));
    m_view->image().notifyChanged();
    // The zoom is set far off first so that fit has to recompute it rather than keep the current
    // one.
    m_view->setZoom(400);
    m_view->fit();
    QCoreApplication::processEvents();
    const QRect viewport = vp()->rect();
    // viewGeometry must agree with the real viewport, or the expected screen rectangles would be
    // off.
    QCOMPARE(viewport.size(), m_view->viewGeometry().viewportSize());
    const QRectF shown = m_view->imageToScreen(QRectF(QPointF(0, 0), QSizeF(page)));
    // The 1e-6 slack absorbs floating-point error at the edges of a page that fits exactly.
    QVERIFY(QRectF(viewport).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(shown));
    // Fitting keeps the aspect ratio, so only one side has to meet the viewport's edge within a
    // pixel.
    QVERIFY(std::abs(shown.height() - viewport.height()) < 1.0 || std::abs(shown.width() - viewport.width()) < 1.0);
    QVERIFY(!m_view->horizontalScrollBar()->isVisible());
    QVERIFY(!m_view->verticalScrollBar()->isVisible());
    // In a 1100 x 700 view the 768 x 576 page fits by height at 700 / 576, about 121.5%, and is
    // enlarged; the A4 page needs about 700 / 3508, under 20%.
    QCOMPARE(m_view->zoom() > 100.0, page.width() < 1000);
}

void TestImageView::fitWidthScrollsDownOnly()
{
    showView(QSize(600, 500));
    m_view->image().currentLayer().setBitmap(filled(QSize(2480, 3508), Qt::white));
    m_view->image().notifyChanged();
    m_view->fitWidth();
    QCoreApplication::processEvents();
    QCOMPARE(vp()->size(), m_view->viewGeometry().viewportSize());
    QVERIFY(m_view->verticalScrollBar()->isVisible());
    // A maximum of 0 means the page fits in width and cannot be scrolled sideways.
    QCOMPARE(m_view->horizontalScrollBar()->maximum(), 0);
    QVERIFY(m_view->verticalScrollBar()->maximum() > 0);
    const double pageWidth = m_view->imageToScreen(QPointF(2480, 0)).x() - m_view->imageToScreen(QPointF(0, 0)).x();
    QVERIFY(std::abs(pageWidth - vp()->width()) < 1.0);
}

void TestImageView::autoShrinkOnlyShrinks()
{
    showView(QSize(217, 78));
    m_view->setAutoShrink(true);
    m_view->image().currentLayer().setBitmap(filled(QSize(100, 40), Qt::white));
    m_view->image().notifyChanged();
    // A 100 x 40 page fits in 217 x 78 as it is, so auto-shrink leaves the zoom at 100%.
    QCOMPARE(m_view->zoom(), 100.0);
    m_view->image().currentLayer().setBitmap(filled(QSize(1100, 400), Qt::white));
    m_view->image().notifyChanged();
    // A 1100 x 400 page does not fit, so the zoom drops until both scroll bars have nothing left
    // to scroll.
    QVERIFY(m_view->zoom() < 100.0);
    QCOMPARE(m_view->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(m_view->verticalScrollBar()->maximum(), 0);
}

void TestImageView::selectionDragInLayerPixels_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<bool>("onPastedLayer");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("selection");
    // The page is 400 x 300; the view 300 x 200 less its scroll bars.
    QTest::newRow("100%") << 100.0 << QPoint(0, 0) << false << QPoint(10, 20) << QPoint(110, 70)
                          << QRect(10, 20, 100, 50);
    // At 200% scrolled to (40, 30), screen (10, 20) is image ((10 + 40) / 2, (20 + 30) / 2) = (25,
    // 25) and (110, 70) is (75, 50), which gives 50 x 25.
    QTest::newRow("200%, scrolled") << 200.0 << QPoint(40, 30) << false << QPoint(10, 20) << QPoint(110, 70)
                                    << QRect(25, 25, 50, 25);
    // 200 x 150 shown centred in 300 x 200: margins of 50 and 25.
    QTest::newRow("50%, centred") << 50.0 << QPoint(0, 0) << false << QPoint(60, 35) << QPoint(160, 85)
                                  << QRect(20, 20, 200, 100);
    // A drag made backwards yields the same normalised rectangle.
    QTest::newRow("dragged up-left") << 100.0 << QPoint(0, 0) << false << QPoint(110, 70) << QPoint(10, 20)
                                     << QRect(10, 20, 100, 50);
    // At 50% with margins of 50 and 25, (200, 100) is image (300, 150) and (290, 190) is (480,
    // 330), which is clipped to the 400 x 300 page: 100 x 150.
    QTest::newRow("past the page edge: clipped") << 50.0 << QPoint(0, 0) << false << QPoint(200, 100)
                                                 << QPoint(290, 190) << QRect(300, 150, 100, 150);
    // A pasted 100 x 50 layer shown twice as large at (100, 50).
    QTest::newRow("on a stretched pasted layer") << 100.0 << QPoint(0, 0) << true << QPoint(120, 60)
                                                 << QPoint(220, 110) << QRect(10, 5, 50, 25);
}

void TestImageView::selectionDragInLayerPixels()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    QFETCH(bool, onPastedLayer);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, selection);
    showView(QSize(300, 200));
    imaging::LayeredImage &img = m_view->image();
    img.currentLayer().setBitmap(filled(QSize(400, 300), Qt::red));
    if (onPastedLayer) {
        imaging::Layer pasted = layerAt(QRect(100, 50, 100, 50), Qt::blue);
        // Doubling the shown width and height leaves the 100 x 50 bitmap untouched, so the layer
        // is only displayed stretched.
        pasted.setWidth(200);
        pasted.setHeight(100);
        img.addLayer(pasted);
    }
    img.notifyChanged();
    m_view->setZoom(zoom);
    m_view->setScrollPosition(scroll);
    // Checks that the scroll position was not clamped, since the expected rectangles assume it.
    QCOMPARE(m_view->scrollPosition(), scroll);
    m_view->setMouseInteractions(miSelect);
    QSignalSpy changes(m_view.get(), &ImageView::selectionChanged);

    drag(vp(), from, to);
    QCOMPARE(img.selection(), selection);
    QVERIFY(changes.count() >= 1);
    // Starting a selection drag on the pasted layer also makes that layer current.
    QCOMPARE(img.currentLayerIndex(), onPastedLayer ? 1 : 0);
}

void TestImageView::selectionIsDrawnAndClickClearsIt()
{
    showView(QSize(300, 200));
    m_view->image().currentLayer().setBitmap(filled(QSize(250, 150), Qt::red));
    m_view->image().notifyChanged();
    m_view->setMouseInteractions(miSelect);
    // The endpoints come from imageToScreen, so the expected rectangle is independent of where the
    // page is centred.
    drag(vp(), m_view->imageToScreen(QPoint(20, 20)), m_view->imageToScreen(QPoint(120, 80)));
    QCOMPARE(m_view->image().selection(), QRect(20, 20, 100, 60));

    // The outline runs along the selection's edge in black and white dashes.
    const QImage shot = vp()->grab().toImage();
    const QRect edge = m_view->selectionScreenRect().toRect();
    // Checks three points on the outline: the corner, the top edge's middle and the left edge's
    // middle.
    for (QPoint p : {edge.topLeft(), QPoint(edge.center().x(), edge.top()), QPoint(edge.left(), edge.center().y())}) {
        const QColor c = shot.pixelColor(p);
        QVERIFY2(c == Qt::black || c == Qt::white, qPrintable(c.name()));
    }
    // The inside of the selection shows the page itself, with no tint.
    QCOMPARE(shot.pixelColor(edge.center()), QColor(Qt::red));

    QSignalSpy changes(m_view.get(), &ImageView::selectionChanged);
    // A plain click clears the selection and emits selectionChanged exactly once.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(60, 60));
    QVERIFY(!m_view->image().hasSelection());
    QCOMPARE(changes.count(), 1);
}

void TestImageView::lockedLayersStayPut_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("100%") << 100.0;
    QTest::newRow("50%") << 50.0;
    QTest::newRow("200%") << 200.0;
}

void TestImageView::lockedLayersStayPut()
{
    QFETCH(double, zoom);
    showView(QSize(400, 300));
    imaging::LayeredImage &img = m_view->image();
    img.currentLayer().setBitmap(filled(QSize(300, 200), Qt::white));
    img.addLayer(layerAt(QRect(20, 20, 40, 40), Qt::blue));
    img.addLayer(layerAt(QRect(100, 20, 40, 40), Qt::green, true));
    img.notifyChanged();
    m_view->setZoom(zoom);
    m_view->setScrollPosition(QPoint(0, 0));
    m_view->setLayerInteractions(mlMoveLayers);
    QSignalSpy edited(m_view.get(), &ImageView::layerEdited);
    const QPoint shift(30, 16); // screen pixels
    // The screen shift converted to image pixels: at 50% the 30 x 16 shift is 60 x 32 image
    // pixels, at 200% it is 15 x 8.
    const QPoint imageShift(int(std::lround(shift.x() * 100.0 / zoom)), int(std::lround(shift.y() * 100.0 / zoom)));

    const QPoint onUnlocked = m_view->imageToScreen(QPoint(40, 40));
    drag(vp(), onUnlocked, onUnlocked + shift);
    QCOMPARE(img.layer(1).rect(), QRect(QPoint(20, 20) + imageShift, QSize(40, 40)));
    QCOMPARE(edited.count(), 1);
    // The first argument of layerEdited is the index of the edited layer.
    QCOMPARE(edited.at(0).at(0).toInt(), 1);

    const QPoint onLocked = m_view->imageToScreen(QPoint(120, 40));
    drag(vp(), onLocked, onLocked + shift);
    QCOMPARE(img.layer(2).rect(), QRect(100, 20, 40, 40));
    // The locked layer does not move, but the press on it still makes it current.
    QCOMPARE(img.currentLayerIndex(), 2);

    const QPoint onBase = m_view->imageToScreen(QPoint(150, 100));
    drag(vp(), onBase, onBase + shift);
    QCOMPARE(img.layer(0).rect(), QRect(0, 0, 300, 200));
    // Dragging the base layer moves nothing and emits no further layerEdited.
    QCOMPARE(edited.count(), 1);
}

void TestImageView::clickingLayerMakesItCurrent()
{
    showView();
    imaging::LayeredImage &img = m_view->image();
    img.currentLayer().setBitmap(filled(QSize(300, 200), Qt::white));
    img.addLayer(layerAt(QRect(100, 100, 50, 50), Qt::blue));
    img.addLayer(layerAt(QRect(120, 120, 50, 50), Qt::green, true));
    img.notifyChanged();
    m_view->setScrollPosition(QPoint(0, 0));
    QSignalSpy current(m_view.get(), &ImageView::currentLayerChanged);

    // Without layer interactions a click picks nothing.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, m_view->imageToScreen(QPoint(105, 105)));
    // addLayer left layer 2 current, and the click did not change that.
    QCOMPARE(img.currentLayerIndex(), 2);

    m_view->setLayerInteractions(mlMoveLayers);
    const struct
    {
        QPoint at;
        int layer;
    } clicks[] = {{{105, 105}, 1}, {{130, 130}, 2}, {{10, 10}, 0}, {{165, 165}, 2}};
    for (const auto &click : clicks) {
        QTest::mouseClick(vp(), Qt::LeftButton, {}, m_view->imageToScreen(click.at));
        QCOMPARE(img.currentLayerIndex(), click.layer);
        // Only the clicked layer has its selected flag set, and every other layer's is cleared.
        for (int i = 0; i < img.layerCount(); ++i)
            QCOMPARE(img.layer(i).selected, i == click.layer);
        QCOMPARE(m_view->layerAt(m_view->imageToScreen(click.at)), click.layer);
    }
    // Starting from layer 2, the clicks give 1, 2, 0 and 2, so each of the four clicks is a
    // change.
    QCOMPARE(current.count(), 4);
    QCOMPARE(current.last().at(0).toInt(), 2);
}

void TestImageView::resizeLayerByGrip()
{
    showView();
    imaging::LayeredImage &img = m_view->image();
    img.currentLayer().setBitmap(filled(QSize(300, 200), Qt::white));
    img.addLayer(layerAt(QRect(50, 50, 60, 20), Qt::blue));
    img.notifyChanged();
    m_view->setZoom(200);
    m_view->setScrollPosition(QPoint(0, 0));
    m_view->setLayerInteractions(mlMoveLayers | mlResizeLayers);
    // The layer's bottom-right corner grip; at 200% a 40 x 20 screen drag is 20 x 10 image pixels,
    // so 60 x 20 becomes 80 x 30.
    const QPoint corner = m_view->imageToScreen(QPoint(110, 70));
    drag(vp(), corner, corner + QPoint(40, 20));
    QCOMPARE(img.layer(1).rect(), QRect(50, 50, 80, 30));
    // A resize only changes the size the layer is shown at; the bitmap keeps its 60 x 20 pixels.
    QCOMPARE(img.layer(1).bitmap().size(), QSize(60, 20));
}

void TestImageView::rotateLayerByGripFixesBitmap_data()
{
    QTest::addColumn<bool>("trim");
    QTest::newRow("auto-fix rotation") << false;
    QTest::newRow("auto-fix rotation and borders") << true;
}

void TestImageView::rotateLayerByGripFixesBitmap()
{
    QFETCH(bool, trim);
    showView();
    imaging::LayeredImage &img = m_view->image();
    img.currentLayer().setBitmap(filled(QSize(300, 200), Qt::white));
    // A 50 x 10 card with a transparent margin of 5 pixels all round.
    QImage pasted = filled(QSize(60, 20), Qt::transparent, imaging::kAlphaFormat);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 55; ++x)
            pasted.setPixel(x, y, qRgb(0, 0, 255));
    imaging::Layer layer(pasted);
    layer.setPosX(100);
    layer.setPosY(100);
    img.addLayer(layer);
    img.notifyChanged();
    m_view->setScrollPosition(QPoint(0, 0));
    m_view->setLayerInteractions(mlMoveLayers | mlResizeLayers | mlRotateLayers);
    m_view->setLayerOptions(trim ? (loAutoFixRotation | loAutoFixBorders) : LayerOptions(loAutoFixRotation));
    QSignalSpy edited(m_view.get(), &ImageView::layerEdited);
    const QPoint centre = m_view->imageToScreen(QPoint(130, 110));
    // The turn grip sits kRotateDistance screen pixels above the layer's top edge, in line with
    // its centre.
    auto gripOf = [&](const QRect &rect) {
        return QPoint(centre.x(), m_view->imageToScreen(rect.topLeft()).y() - BoxHandles::kRotateDistance);
    };

    // From the grip above the top edge round to the left of the centre: a
    // quarter turn counter-clockwise, which turns exactly.
    drag(vp(), gripOf(img.layer(1).rect()), QPoint(centre.x() - 40, centre.y()));
    QCOMPARE(edited.count(), 1);
    // Turned about its centre (130, 110), the 60 x 20 layer becomes 20 x 60 at (120, 80); with the
    // margin trimmed off, the 50 x 10 card becomes 10 x 50 at (125, 85).
    QCOMPARE(img.layer(1).rect(), trim ? QRect(125, 85, 10, 50) : QRect(120, 80, 20, 60));
    QCOMPARE(img.layer(1).bitmap().size(), img.layer(1).rect().size());
    // The middle column's last row, or six rows up past the turned 5-pixel margin, must be the
    // card's blue, so the bitmap itself was turned and not just the rectangle.
    QCOMPARE(img.layer(1).bitmap().pixel(img.layer(1).Width() / 2, img.layer(1).Height() - (trim ? 1 : 6)),
             qRgb(0, 0, 255));

    // An eighth of a turn clockwise: transparent corners, and a margin only without auto-fix borders.
    drag(vp(), gripOf(img.layer(1).rect()), centre + QPoint(40, -40));
    // The second turn is also reported as one edit.
    QCOMPARE(edited.count(), 2);
    const QImage &turned = img.layer(1).bitmap();
    QVERIFY(turned.hasAlphaChannel());
    QCOMPARE(qAlpha(turned.pixel(0, 0)), 0);
    // visibleBounds matches the whole bitmap only when auto-fix borders cut the transparent margin
    // away.
    QCOMPARE(tess::views::visibleBounds(turned) == turned.rect(), trim);
    const QPointF newCentre = QRectF(img.layer(1).rect()).center();
    // However the turned bitmap's size rounds, its centre stays within a pixel of (130, 110).
    QVERIFY(std::abs(newCentre.x() - 130.0) <= 1.0 && std::abs(newCentre.y() - 110.0) <= 1.0);
}

void TestImageView::turnGripStaysInView_data()
{
    QTest::addColumn<int>("layerTop");
    QTest::addColumn<bool>("gripAbove");
    QTest::newRow("room above the layer") << 100 << true;
    // A region pasted at the face's top-left corner lies at the top of a fitted card view.
    QTest::newRow("layer at the top of the view") << 0 << false;
}

// The turn grip goes where the mouse can reach it: above the layer, or below
// it when the view ends above.
void TestImageView::turnGripStaysInView()
{
    QFETCH(int, layerTop);
    QFETCH(bool, gripAbove);
    showView();
    imaging::LayeredImage &img = m_view->image();
    img.currentLayer().setBitmap(filled(QSize(400, 400), Qt::white));
    img.addLayer(layerAt(QRect(100, layerTop, 60, 20), Qt::blue));
    img.notifyChanged();
    m_view->setZoom(100);
    m_view->setScrollPosition(QPoint(0, 0));
    m_view->setLayerInteractions(mlMoveLayers | mlResizeLayers | mlRotateLayers);
    m_view->setLayerOptions(loAutoFixRotation | loAutoFixBorders);
    const QRect shown = m_view->imageToScreen(QRectF(img.layer(1).rect())).toRect();
    // At 100% and unscrolled, the layer's screen top equals its image top.
    QCOMPARE(shown.top(), layerTop);
    const QPoint centre = m_view->imageToScreen(QPoint(130, layerTop + 10));
    // With layerTop 0 there is no room above, so the grip is expected below the layer's bottom
    // edge.
    const QPoint grip(centre.x(), gripAbove ? shown.top() - BoxHandles::kRotateDistance
                                            : shown.top() + shown.height() + BoxHandles::kRotateDistance);
    QVERIFY(vp()->rect().contains(grip));

    QTest::mouseMove(vp(), grip);
    // Hovering the expected spot shows the turn cursor, which proves the grip really is there.
    QCOMPARE(vp()->cursor().shape(), BoxHandles::cursor(Handle::Rotate));
    // Round to the left of the centre: a quarter turn, about the layer's centre.
    drag(vp(), grip, QPoint(centre.x() - 40, centre.y()));
    QCOMPARE(img.layer(1).rect().size(), QSize(20, 60));
    // The quarter turn swaps width and height about the unchanged centre, (130, layerTop + 10).
    QCOMPARE(QRectF(img.layer(1).rect()).center(), QRectF(100, layerTop, 60, 20).center());
}

// Scrolled up to the view's top edge, a layer's turn grip goes below it: that
// place is painted afresh, not only the strip the scroll brings into sight.
void TestImageView::scrollRepaintsTheMovedTurnGrip()
{
    showView();
    imaging::LayeredImage &img = m_view->image();
    img.currentLayer().setBitmap(filled(QSize(400, 1200), Qt::white));
    img.addLayer(layerAt(QRect(100, 100, 60, 20), Qt::blue));
    img.notifyChanged();
    m_view->setZoom(100);
    m_view->setScrollPosition(QPoint(0, 0));
    m_view->setLayerInteractions(mlMoveLayers | mlResizeLayers | mlRotateLayers);
    m_view->setLayerOptions(loAutoFixRotation);
    QCoreApplication::processEvents();
    PaintCounter counter;
    vp()->installEventFilter(&counter);

    // Scrolling 90 pixels puts the layer's top 10 pixels below the viewport's top edge.
    m_view->verticalScrollBar()->setValue(90);
    QCoreApplication::processEvents();
    vp()->removeEventFilter(&counter);
    const QRectF shown = m_view->imageToScreen(QRectF(img.layer(1).rect()));
    QCOMPARE(shown.top(), 10.0);
    // Built with the viewport rectangle, BoxHandles places the grip where the view does.
    const QRectF grip = BoxHandles(shown, true, QRectF(vp()->rect())).handleRect(Handle::Rotate);
    QVERIFY(grip.top() > shown.bottom());
    // The painted region has to cover the grip's new place below the layer, not just the strip the
    // scroll uncovered.
    QVERIFY(counter.painted.contains(grip.toAlignedRect()));
}

void TestImageView::noTurnGripWithoutAutoFix()
{
    showView();
    imaging::LayeredImage &img = m_view->image();
    img.currentLayer().setBitmap(filled(QSize(300, 200), Qt::white));
    img.addLayer(layerAt(QRect(100, 100, 60, 20), Qt::blue));
    img.notifyChanged();
    m_view->setScrollPosition(QPoint(0, 0));
    // Only the turn interaction is on, and no auto-fix option is set.
    m_view->setLayerInteractions(mlRotateLayers);
    const QPoint grip(m_view->imageToScreen(QPoint(130, 100)).x(),
                      m_view->imageToScreen(QPoint(130, 100)).y() - BoxHandles::kRotateDistance);
    drag(vp(), grip, grip + QPoint(-60, 60));
    // Without auto-fix the drag from the grip changes neither the layer's place nor its size.
    QCOMPARE(img.layer(1).rect(), QRect(100, 100, 60, 20));
    QCOMPARE(img.layer(1).bitmap().size(), QSize(60, 20));
}

void TestImageView::lockedUpdateRepaintsOnce()
{
    showView();
    imaging::LayeredImage &img = m_view->image();
    img.currentLayer().setBitmap(filled(QSize(300, 200), Qt::white));
    img.notifyChanged();
    QCoreApplication::processEvents();
    PaintCounter counter;
    vp()->installEventFilter(&counter);
    QSignalSpy changed(&img, &imaging::LayeredImage::changed);

    // Between lockUpdate and unlockUpdate, several edits (a background, a new layer, a move, a
    // change of current layer) must emit no changed signal and paint nothing.
    m_view->lockUpdate();
    img.setBackground(Qt::darkGray);
    const int pasted = img.addLayer(layerAt(QRect(10, 10, 30, 30), Qt::blue));
    img.layer(pasted).setPosX(50);
    img.notifyChanged();
    img.setCurrentLayer(0);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(counter.paints, 0);
    m_view->unlockUpdate();
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    // The whole batch is delivered as one changed signal and one paint.
    QCOMPARE(counter.paints, 1);
    vp()->removeEventFilter(&counter);
}

void TestImageView::changesRepaintOnlyWhatTheyTouch()
{
    showView(QSize(400, 300));
    imaging::LayeredImage &img = m_view->image();
    img.currentLayer().setBitmap(filled(QSize(2480, 3508), Qt::white));
    img.addLayer(layerAt(QRect(100, 100, 30, 20), Qt::blue));
    img.notifyChanged();
    m_view->setZoom(100);
    m_view->setScrollPosition(QPoint(0, 0));
    QCoreApplication::processEvents();
    PaintCounter counter;
    vp()->installEventFilter(&counter);

    // A pasted layer moved: its old and new place, not the page.
    img.layer(1).setPosX(140);
    img.notifyChanged();
    QCoreApplication::processEvents();
    // The old place at x 100 and the new one at x 140 together span image x 100 to 170; the
    // 3-pixel margin around that must contain every painted pixel.
    const QRect moved = m_view->imageToScreen(QRectF(100, 100, 70, 20)).toAlignedRect();
    QVERIFY(!counter.painted.isEmpty());
    QVERIFY(moved.adjusted(-3, -3, 3, 3).contains(counter.painted.boundingRect()));

    // A new bitmap in the base layer (an effect applied, say): the whole page.
    counter.painted = QRegion();
    img.layer(0).setBitmap(filled(QSize(2480, 3508), Qt::yellow));
    img.notifyChanged();
    QCoreApplication::processEvents();
    // A new base bitmap repaints the entire viewport.
    QCOMPARE(counter.painted.boundingRect(), vp()->rect());
    vp()->removeEventFilter(&counter);
}

void TestImageView::ctrlWheelZoomsAroundPointer()
{
    showView(QSize(400, 300));
    m_view->image().currentLayer().setBitmap(filled(QSize(2480, 3508), Qt::white));
    m_view->image().notifyChanged();
    m_view->setMouseInteractions(miZoom | miScroll);
    m_view->setZoom(30);
    m_view->setScrollPosition(QPoint(250, 500));
    const QPoint pointer(123, 87);
    const QPointF underPointer = m_view->screenToImage(QPointF(pointer));
    const double startZoom = m_view->zoom();
    // The notches add up to 2, and each notch scales the zoom by 1.25, so it ends at 30 * 1.5625 =
    // 46.875%.
    for (int notches : {1, 1, 2, 1, -1, -3, 1}) {
        ctrlWheel(vp(), pointer, notches);
        const QPointF now = m_view->imageToScreen(underPointer);
        // After every step, the image point that was under the pointer must still lie within half
        // a pixel of it.
        QVERIFY2(std::abs(now.x() - pointer.x()) <= 0.5 && std::abs(now.y() - pointer.y()) <= 0.5,
                 qPrintable(QStringLiteral("%1,%2 at %3%").arg(now.x()).arg(now.y()).arg(m_view->zoom())));
    }
    QVERIFY(std::abs(m_view->zoom() - startZoom * std::pow(1.25, 2)) < 1e-9);

    // Without the zoom interaction the wheel only scrolls.
    m_view->setMouseInteractions(miScroll);
    ctrlWheel(vp(), pointer, 1);
    // Without miZoom, Ctrl+wheel leaves the zoom exactly where it was.
    QVERIFY(std::abs(m_view->zoom() - startZoom * std::pow(1.25, 2)) < 1e-9);
}

void TestImageView::clicksZoomAndDragsScroll()
{
    showView(QSize(400, 300));
    m_view->image().currentLayer().setBitmap(filled(QSize(2480, 3508), Qt::white));
    m_view->image().notifyChanged();
    m_view->setMouseInteractions(miZoom | miScroll);
    m_view->setZoom(50);
    m_view->setScrollPosition(QPoint(300, 300));

    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(200, 150));
    // A left click zooms in by 1.25: 50% becomes 62.5%.
    QCOMPARE(m_view->zoom(), 62.5);
    QTest::mouseClick(vp(), Qt::RightButton, {}, QPoint(200, 150));
    QCOMPARE(m_view->zoom(), 50.0);
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 150));
    // A shift-left click zooms out by the same factor: 50% becomes 40%.
    QCOMPARE(m_view->zoom(), 40.0);

    const QPoint before = m_view->scrollPosition();
    drag(vp(), QPoint(200, 150), QPoint(150, 110));
    QCOMPARE(m_view->zoom(), 40.0);
    // A drag moves the view with the hand: dragging 50 left and 40 up scrolls right by 50 and down
    // by 40, and the press that starts the drag does not zoom.
    QCOMPARE(m_view->scrollPosition(), before + QPoint(50, 40));
    QCOMPARE(m_view->horizontalScrollBar()->value(), before.x() + 50);
}

void TestImageView::clickedOnlyForLeftClicks()
{
    showView();
    QSignalSpy clicked(m_view.get(), &ImageView::clicked);
    m_view->setMouseInteractions(miScroll);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseClick(vp(), Qt::RightButton, {}, QPoint(30, 30));
    // A right click emits nothing, and each left click emits clicked once.
    QCOMPARE(clicked.count(), 1);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(50, 30));
    QCOMPARE(clicked.count(), 2);
}

void TestImageView::givenImageIsShownUntilDestroyed()
{
    showView();
    auto given = std::make_unique<imaging::LayeredImage>();
    given->currentLayer().setBitmap(filled(QSize(50, 40), Qt::green));
    m_view->setImage(given.get());
    QCOMPARE(&m_view->image(), given.get());
    // With setImage the view shows the given image rather than its own, and it follows that
    // image's changes.
    QCOMPARE(m_view->viewGeometry().contentSize(), QSize(50, 40));
    given->currentLayer().setBitmap(filled(QSize(70, 40), Qt::green));
    given->notifyChanged();
    QCOMPARE(m_view->viewGeometry().contentSize(), QSize(70, 40));
    given.reset();
    // Once the given image is destroyed, the view falls back to a 1 x 1 content size.
    QCOMPARE(m_view->viewGeometry().contentSize(), QSize(1, 1));
    QCoreApplication::processEvents();
}


// The chessboard lies under the picture only: transparent pixels show white and
// background squares anchored to the picture's corner, opaque ones the picture,
// and the area around the picture the plain background.
void TestImageView::chessboardShowsThroughTransparentPixels()
{
    showView(QSize(300, 200));
    const QColor face(212, 208, 200);
    m_view->setBackground(face);
    QImage picture = filled(QSize(100, 80), Qt::transparent, imaging::kAlphaFormat);
    for (int y = 40; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    m_view->image().currentLayer().setBitmap(picture);
    m_view->image().notifyChanged();
    m_view->setChessboard(true);

    const QImage shot = vp()->grab().toImage();
    const QPoint corner = m_view->imageToScreen(QPoint(0, 0));
    // Transparent pixels show the chessboard, whose squares start at the picture's corner: white
    // at (1, 1), the background at (9, 1) and white again at (9, 9).
    QCOMPARE(shot.pixelColor(corner + QPoint(1, 1)), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(corner + QPoint(9, 1)), face);
    QCOMPARE(shot.pixelColor(corner + QPoint(9, 9)), QColor(Qt::white));
    // An opaque pixel in the blue lower half shows the picture itself.
    QCOMPARE(shot.pixelColor(corner + QPoint(50, 60)), QColor(Qt::blue));
    // Outside the picture there is no chessboard, only the plain background colour.
    QCOMPARE(shot.pixelColor(corner + QPoint(-3, 20)), face);
}
QTEST_MAIN(TestImageView)
#include "test_image_view.moc"
