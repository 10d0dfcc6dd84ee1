/*
 * Checks ViewGeometry, the zoom and scroll arithmetic for showing an image inside a scrolled area,
 * and BoxHandles, the grips around a box, with no widget involved. geometryFor sets the content
 * size, then the area with the bar thickness, then the zoom. The tests query fitting zooms, which
 * scroll bars appear, the image-to-screen mapping and its round trips, zooming about a pointer,
 * the distance from a point to a rect, and grip resizing and hit testing. QTEST_APPLESS_MAIN runs
 * all of this without an application object.
 */
#include "platform/views/BoxHandles.h"
#include "platform/views/ViewGeometry.h"

#include <QTest>

#include <cmath>

using namespace tess::views;

namespace {

constexpr QSize kA4Page(2480, 3508); // portrait A4 rendered at 300 DPI
constexpr QSize kBlankPage(768, 576);
// Scroll bar thickness given to setArea and fitWidthZoom. The viewport loses this much on one axis
// for each bar that is needed.
constexpr int kBar = 15;

// The zoom is set last, once the content and area it applies to are known.
ViewGeometry geometryFor(QSize content, QSize area, double zoom)
{
    ViewGeometry g;
    g.setContentSize(content);
    g.setArea(area, kBar);
    g.setZoom(zoom);
    return g;
}

} // namespace

class TestViewGeometry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fit_data();
    void fit();
    void fitWidth_data();
    void fitWidth();
    void scrollBarsNeedEachOther_data();
    void scrollBarsNeedEachOther();
    void mappingRoundTrips_data();
    void mappingRoundTrips();
    void zoomAroundPointKeepsItStill();
    void zoomingInAndOutDoesNotDrift();
    void distanceToRect_data();
    void distanceToRect();
    void resizeByGrip_data();
    void resizeByGrip();
    void gripHitTest();
};

// The fitting zoom is the smaller of area over content on each axis, in percent. A4 in 600 x 500
// gives 500/3508, because 600/2480 is larger; in 300 x 900 it gives 300/2480. A one-pixel image
// would need 19000% or more, so the result is held at kMaxZoom.
void TestViewGeometry::fit_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("zoom");
    QTest::newRow("A4 page, height limits") << kA4Page << QSize(600, 500) << 500.0 / 3508 * 100;
    QTest::newRow("A4 page, width limits") << kA4Page << QSize(300, 900) << 300.0 / 2480 * 100;
    QTest::newRow("blank page enlarged") << kBlankPage << QSize(1000, 900) << 1000.0 / 768 * 100;
    QTest::newRow("blank page in the design-size page view") << kBlankPage << QSize(276, 459) << 276.0 / 768 * 100;
    QTest::newRow("1x1 pixel, capped") << QSize(1, 1) << QSize(253, 190) << ViewGeometry::kMaxZoom;
}

// A fitted image needs no scroll bar, so the viewport is the whole area. The image must lie within
// it, with 1e-6 of slack for rounding, be centred to within a pixel, and touch both sides on at
// least one axis unless the cap stopped it short.
void TestViewGeometry::fit()
{
    QFETCH(QSize, content);
    QFETCH(QSize, area);
    QFETCH(double, zoom);
    const double fitted = ViewGeometry::fitZoom(content, area);
    QCOMPARE(fitted, zoom);

    const ViewGeometry g = geometryFor(content, area, fitted);
    QVERIFY(!g.horizontalBarNeeded());
    QVERIFY(!g.verticalBarNeeded());
    QCOMPARE(g.viewportSize(), area);
    // Whole and centred: the image's corners land inside the viewport, with equal margins.
    const QRectF shown = g.imageToScreen(QRectF(QPointF(0, 0), QSizeF(content)));
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(area)).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(shown));
    QVERIFY(std::abs(shown.left() - (area.width() - shown.right())) <= 1.0);
    QVERIFY(std::abs(shown.top() - (area.height() - shown.bottom())) <= 1.0);
    QVERIFY(shown.width() >= area.width() - 1 || shown.height() >= area.height() - 1 || zoom == ViewGeometry::kMaxZoom);
}

// Fit-width fills the width and lets the page scroll down. If the page then overflows, the
// vertical bar's 15 pixels come off first: (600-15)/2480 for A4 in 600 x 500. In 300 x 900 the
// page is about 424 high at 300/2480, so there is no bar and the whole 300 is used.
void TestViewGeometry::fitWidth_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("scrolls");
    // The page overflows downwards, so the vertical bar takes its width first.
    QTest::newRow("A4 page scrolls") << kA4Page << QSize(600, 500) << (600.0 - kBar) / 2480 * 100 << true;
    QTest::newRow("A4 page in a tall view") << kA4Page << QSize(300, 900) << 300.0 / 2480 * 100 << false;
    QTest::newRow("landscape page") << kBlankPage << QSize(1000, 900) << 1000.0 / 768 * 100 << false;
}

// The display is exactly viewport-wide, so there is no horizontal scroll range. There is vertical
// range only when the page overflows.
void TestViewGeometry::fitWidth()
{
    QFETCH(QSize, content);
    QFETCH(QSize, area);
    QFETCH(double, zoom);
    QFETCH(bool, scrolls);
    const double fitted = ViewGeometry::fitWidthZoom(content, area, kBar);
    QCOMPARE(fitted, zoom);
    const ViewGeometry g = geometryFor(content, area, fitted);
    QCOMPARE(g.verticalBarNeeded(), scrolls);
    QVERIFY(!g.horizontalBarNeeded());
    QCOMPARE(g.displaySize().width(), g.viewportSize().width());
    QCOMPARE(g.scrollMaximum().x(), 0);
    QCOMPARE(g.scrollMaximum().y() > 0, scrolls);
}

// In a 600 x 500 area, 601 wide needs the horizontal bar. That bar leaves only 485 of height, so a
// 500-high image then needs the vertical bar too, while a 400-high one does not. 501 high needs
// only the vertical bar, because the 585 width left still holds 500.
void TestViewGeometry::scrollBarsNeedEachOther_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("exactly the area") << QSize(600, 500) << false << false;
    QTest::newRow("one pixel too wide: its bar pushes the height over too") << QSize(601, 500) << true << true;
    QTest::newRow("too wide, low") << QSize(601, 400) << true << false;
    QTest::newRow("too high, narrow") << QSize(500, 501) << false << true;
}

void TestViewGeometry::scrollBarsNeedEachOther()
{
    QFETCH(QSize, content);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    const ViewGeometry g = geometryFor(content, QSize(600, 500), 100.0);
    QCOMPARE(g.horizontalBarNeeded(), horizontal);
    QCOMPARE(g.verticalBarNeeded(), vertical);
    QCOMPARE(g.viewportSize(), QSize(600 - (vertical ? kBar : 0), 500 - (horizontal ? kBar : 0)));
}

// Fractional zooms are included, and a 100000,100000 scroll far past the maximum, which must be
// clamped.
void TestViewGeometry::mappingRoundTrips_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    for (double zoom : {10.0, 14.2531, 33.3, 100.0, 150.0, 400.0, 1250.0})
        for (QPoint scroll : {QPoint(0, 0), QPoint(37, 1111), QPoint(100000, 100000)})
            QTest::addRow("%g%% scrolled %d,%d", zoom, scroll.x(), scroll.y()) << zoom << scroll;
}

// In floating point, mapping image to screen and back is exact at every zoom. The +1.0 on both
// sides keeps QCOMPARE's relative fuzz meaningful where a coordinate is zero.
void TestViewGeometry::mappingRoundTrips()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    ViewGeometry g = geometryFor(kA4Page, QSize(640, 480), zoom);
    g.setScrollPosition(QPointF(scroll));
    QVERIFY(g.scrollPosition().x() <= g.scrollMaximum().x());

    for (QPoint image : {QPoint(0, 0), QPoint(1, 1), QPoint(127, 1914), QPoint(2479, 3507), QPoint(2480, 3508)}) {
        const QPointF exact = g.imageToScreen(QPointF(image));
        QCOMPARE(g.screenToImage(exact).x() + 1.0, image.x() + 1.0);
        QCOMPARE(g.screenToImage(exact).y() + 1.0, image.y() + 1.0);
        // With whole pixels only one direction round-trips. At 100% and up each image pixel covers
        // at least one screen pixel, so image to screen to image returns it and pixelAt agrees. At
        // 100% and below each screen pixel maps to its own image point, so screen to image to
        // screen is exact instead.
        if (zoom >= 100.0) {
            QCOMPARE(g.screenToImage(g.imageToScreen(image)), image);
            QCOMPARE(g.pixelAt(g.imageToScreen(image)), image);
        }
    }
    for (QPoint screen : {QPoint(0, 0), QPoint(1, 1), QPoint(319, 241), QPoint(600, 450)})
        if (zoom <= 100.0)
            QCOMPARE(g.imageToScreen(g.screenToImage(screen)), screen);
}

// Zooms in by 25% twelve times about one pointer. After every step the image point under the
// pointer must stay within half a screen pixel of it, so rounding must not build up.
void TestViewGeometry::zoomAroundPointKeepsItStill()
{
    ViewGeometry g = geometryFor(kA4Page, QSize(640, 480), 30.0);
    g.setScrollPosition(QPointF(200, 300));
    const QPointF pointer(211, 157);
    const QPointF underPointer = g.screenToImage(pointer);
    double zoom = 30.0;
    for (int step = 0; step < 12; ++step) {
        zoom *= 1.25;
        g.setZoom(zoom, pointer);
        const QPointF now = g.imageToScreen(underPointer);
        QVERIFY2(std::abs(now.x() - pointer.x()) <= 0.5 && std::abs(now.y() - pointer.y()) <= 0.5,
                 qPrintable(QStringLiteral("step %1 at %2%: %3,%4").arg(step).arg(zoom).arg(now.x()).arg(now.y())));
    }
}

// Seven 10% steps in and seven out, repeated five times about one pointer. setZoom receives the
// already updated zoom each time. The origin must end within a pixel of where it started.
void TestViewGeometry::zoomingInAndOutDoesNotDrift()
{
    ViewGeometry g = geometryFor(kA4Page, QSize(640, 480), 37.0);
    g.setScrollPosition(QPointF(151, 642));
    const QPointF start = g.origin();
    const QPointF pointer(333, 222);
    double zoom = 37.0;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 7; ++i)
            g.setZoom(zoom *= 1.1, pointer);
        for (int i = 0; i < 7; ++i)
            g.setZoom(zoom /= 1.1, pointer);
    }
    QVERIFY(std::abs(g.origin().x() - start.x()) <= 1.0);
    QVERIFY(std::abs(g.origin().y() - start.y()) <= 1.0);
}

// The rect is 100,100 100 x 50, with its right edge at 200 and its bottom at 150. A point inside
// or on the edge is 0 away; 220 is 20 to the right; 79 is 21 above the top. 203,154 is diagonal
// from the corner 200,150, sqrt(9+16) = 5.
void TestViewGeometry::distanceToRect_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<double>("distance");
    QTest::newRow("inside") << QPointF(150, 120) << 0.0;
    QTest::newRow("on the edge") << QPointF(200, 120) << 0.0;
    QTest::newRow("right of it") << QPointF(220, 120) << 20.0;
    QTest::newRow("above it") << QPointF(150, 79) << 21.0;
    QTest::newRow("off a corner") << QPointF(203, 154) << 5.0;
}

void TestViewGeometry::distanceToRect()
{
    QFETCH(QPointF, point);
    QFETCH(double, distance);
    QCOMPARE(tess::views::distanceToRect(point, QRectF(100, 100, 100, 50)), distance);
}

// Resizing 10,20 100 x 50: a grip moves only its own edges by the matching delta, so the right
// grip ignores dy and the top grip ignores dx. The opposite edge stays put. Pushing past it stops
// at one pixel against that far edge, so left by 500 gives 109,20 1 x 50, whose right() is still
// 109.
void TestViewGeometry::resizeByGrip_data()
{
    QTest::addColumn<int>("grip");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("bottom-right grows") << int(Handle::BottomRight) << QPoint(7, 5) << QRect(10, 20, 107, 55);
    QTest::newRow("top-left keeps the far corner") << int(Handle::TopLeft) << QPoint(-10, 4) << QRect(0, 24, 110, 46);
    QTest::newRow("right edge ignores dy") << int(Handle::Right) << QPoint(-30, 99) << QRect(10, 20, 70, 50);
    QTest::newRow("top edge ignores dx") << int(Handle::Top) << QPoint(99, -5) << QRect(10, 15, 100, 55);
    QTest::newRow("left past the right edge stops at one pixel") << int(Handle::Left) << QPoint(500, 0)
                                                                  << QRect(109, 20, 1, 50);
    QTest::newRow("bottom past the top stops at one pixel") << int(Handle::Bottom) << QPoint(0, -500)
                                                             << QRect(10, 20, 100, 1);
    QTest::newRow("bottom-left") << int(Handle::BottomLeft) << QPoint(5, 5) << QRect(15, 20, 95, 55);
}

void TestViewGeometry::resizeByGrip()
{
    QFETCH(int, grip);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    QCOMPARE(BoxHandles::resized(QRect(10, 20, 100, 50), Handle(grip), delta), expected);
}

// On a 100,100 200 x 100 box, corners and edge middles are hit within kGrabRadius, so 305,205
// still takes the bottom-right. The rotate grip sits kRotateDistance above the top middle and
// exists only when the constructor's second argument is true. The centre, and a point on the left
// edge just beyond the grab radius from its middle, hit nothing.
void TestViewGeometry::gripHitTest()
{
    const BoxHandles grips(QRectF(100, 100, 200, 100), true);
    QCOMPARE(grips.hitTest(QPointF(100, 100)), Handle::TopLeft);
    QCOMPARE(grips.hitTest(QPointF(305, 205)), Handle::BottomRight);
    QCOMPARE(grips.hitTest(QPointF(200, 96)), Handle::Top);
    QCOMPARE(grips.hitTest(QPointF(200, 100 - BoxHandles::kRotateDistance)), Handle::Rotate);
    QCOMPARE(grips.hitTest(QPointF(100, 150 + BoxHandles::kGrabRadius + 1)), Handle::None);
    QCOMPARE(grips.hitTest(QPointF(200, 150)), Handle::None);
    QCOMPARE(BoxHandles(QRectF(100, 100, 200, 100)).hitTest(QPointF(200, 100 - BoxHandles::kRotateDistance)),
             Handle::None);
    // On a box too small to keep the grips apart, a corner takes the hit.
    QCOMPARE(BoxHandles(QRectF(100, 100, 4, 4)).hitTest(QPointF(102, 102)), Handle::TopLeft);
    // The bounding rect reaches up far enough to include the rotate grip.
    QVERIFY(grips.boundingRect().contains(grips.handleRect(Handle::Rotate)));
}

QTEST_APPLESS_MAIN(TestViewGeometry)
#include "test_view_geometry.moc"
