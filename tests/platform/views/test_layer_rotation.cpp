/*
 * Tests the layer rotation helpers with Qt Test: rotatedOnGrownCanvas for quarter and odd angles,
 * visibleBounds, fixLayerRotation and fixLayerBorders on imaging::Layer, and sweptAngle between
 * two points about a centre. Positive degrees turn counter-clockwise on screen, where y grows
 * downwards. Odd-angle turns are expected on a canvas grown to fit, with transparent corners. The
 * fix functions must keep the layer's centre or visible pixels in place on the page, and bake any
 * display size into the bitmap.
 */
#include "platform/imaging/LayeredImage.h"
#include "platform/views/LayerRotation.h"
#include "ImageCompare.h"

#include <QTest>
#include <QTransform>

#include <cmath>

using namespace tess;
using namespace tess::views;

namespace {

// The pattern is drawn in ARGB32 and then converted, so callers can get it in the opaque format by
// default or in another format.
QImage asymmetric(int w, int h, QImage::Format format = imaging::kOpaqueFormat)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256));
    return image.convertToFormat(format);
}

// A transparent canvas with one opaque block on it.
QImage blockOnClear(QSize canvas, const QRect &block, QRgb colour = qRgb(200, 30, 40))
{
    QImage image(canvas, imaging::kAlphaFormat);
    image.fill(Qt::transparent);
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            image.setPixel(x, y, colour);
    return image;
}

// Every edge of the bitmap holds at least one pixel that shows.
bool touchesAllEdges(const QImage &image)
{
    // The visible bounds equal the whole image only if each of the four edges holds a visible
    // pixel.
    return tess::views::visibleBounds(image) == image.rect();
}

} // namespace

class TestLayerRotation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quarterTurnsAreExact_data();
    void quarterTurnsAreExact();
    void oddAngleGrowsCanvasWithClearCorners();
    void turnsCounterClockwise();
    void visibleBounds_data();
    void visibleBounds();
    void fixRotationKeepsCentre();
    void fixRotationBakesDisplaySize();
    void fixRotationTrimsBorders();
    void fixBordersMovesLayer_data();
    void fixBordersMovesLayer();
    void sweptAngle_data();
    void sweptAngle();
};

void TestLayerRotation::quarterTurnsAreExact_data()
{
    // Quarter turns in both directions and a full turn, which must give the source back unchanged.
    QTest::addColumn<double>("degrees");
    QTest::addColumn<int>("turns");
    QTest::newRow("90") << 90.0 << 1;
    QTest::newRow("-90") << -90.0 << -1;
    QTest::newRow("180") << 180.0 << 2;
    QTest::newRow("270") << 270.0 << 3;
    QTest::newRow("360") << 360.0 << 0;
}

void TestLayerRotation::quarterTurnsAreExact()
{
    QFETCH(double, degrees);
    QFETCH(int, turns);
    const QImage src = asymmetric(31, 17);
    // Quarter turns must keep the source format and match QTransform exactly; QTransform's rotate
    // turns clockwise on a y-down image, hence the minus sign.
    const QImage turned = rotatedOnGrownCanvas(src, degrees);
    QCOMPARE(turned.format(), src.format());
    const QImage expected = src.transformed(QTransform().rotate(-90.0 * turns));
    QVERIFY2(compareImages(turned, expected).isEmpty(), qPrintable(compareImages(turned, expected)));
}

void TestLayerRotation::oddAngleGrowsCanvasWithClearCorners()
{
    const QImage src = asymmetric(40, 20);
    const QImage turned = rotatedOnGrownCanvas(src, 45.0);
    // An odd angle gives the alpha format even from an opaque source, since the grown corners must
    // be transparent.
    QCOMPARE(turned.format(), imaging::kAlphaFormat);
    // The 40 x 20 box turned by 45 degrees spans (40 + 20) * sqrt(0.5) = 42.4 each way, which
    // rounds up to 43.
    const int side = int(std::ceil(60 * std::sqrt(0.5)));
    QCOMPARE(turned.size(), QSize(side, side));
    for (QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
        QCOMPARE(qAlpha(turned.pixel(corner)), 0);
    // The middle is the middle of the source, fully opaque.
    const QRgb middle = turned.pixel(side / 2, side / 2);
    // The middle is also compared on red and blue, each within 12 levels, to allow for filtering.
    QCOMPARE(qAlpha(middle), 255);
    const QRgb srcMiddle = src.pixel(20, 10);
    QVERIFY(std::abs(qRed(middle) - qRed(srcMiddle)) <= 12);
    QVERIFY(std::abs(qBlue(middle) - qBlue(srcMiddle)) <= 12);
}

void TestLayerRotation::turnsCounterClockwise()
{
    // A block right of the centre ends up above-right of it after 60 degrees
    // counter-clockwise, and nothing shows at its mirror image below.
    const QImage src = blockOnClear(QSize(41, 41), QRect(30, 18, 5, 5));
    // The source centre is 20.5 and the block spans x 30..34, so r = 11.5 lands inside the block;
    // turned 60 degrees counter-clockwise it moves by (r / 2, -r * sqrt(0.75)), which is up and
    // right with y growing downwards.
    const QImage turned = rotatedOnGrownCanvas(src, 60.0);
    const QPointF c(turned.width() / 2.0, turned.height() / 2.0);
    const double r = 32.0 - 20.5;
    const QPoint expected = (c + QPointF(r * 0.5, -r * std::sqrt(0.75))).toPoint();
    const QPoint mirrored = (c + QPointF(r * 0.5, r * std::sqrt(0.75))).toPoint();
    // Opaque at the expected spot and clear at its reflection through the horizontal axis shows
    // that the turn went counter-clockwise.
    QCOMPARE(qAlpha(turned.pixel(expected)), 255);
    QCOMPARE(qAlpha(turned.pixel(mirrored)), 0);
}

void TestLayerRotation::visibleBounds_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRect>("bounds");
    // An opaque format counts as visible everywhere, a fully clear image gives an empty QRect, and
    // alpha 1 already counts as showing.
    QTest::newRow("opaque format: all of it") << asymmetric(9, 4) << QRect(0, 0, 9, 4);
    QTest::newRow("one block") << blockOnClear(QSize(20, 20), QRect(5, 3, 10, 6)) << QRect(5, 3, 10, 6);
    QTest::newRow("single corner pixel") << blockOnClear(QSize(20, 20), QRect(19, 19, 1, 1)) << QRect(19, 19, 1, 1);
    QTest::newRow("nothing shows") << blockOnClear(QSize(20, 20), QRect()) << QRect();
    QImage faint = blockOnClear(QSize(8, 8), QRect());
    faint.setPixel(2, 6, qRgba(0, 0, 0, 1));
    QTest::newRow("alpha 1 counts") << faint << QRect(2, 6, 1, 1);
}

void TestLayerRotation::visibleBounds()
{
    QFETCH(QImage, image);
    QFETCH(QRect, bounds);
    QCOMPARE(tess::views::visibleBounds(image), bounds);
}

void TestLayerRotation::fixRotationKeepsCentre()
{
    imaging::Layer layer(asymmetric(30, 10));
    layer.setPosX(100);
    layer.setPosY(50);
    // The 30 x 10 layer at (100, 50) has its centre at (115, 55); turned to 10 x 30 about that
    // centre, it sits at (110, 40).
    fixLayerRotation(layer, 90.0, true);
    QCOMPARE(layer.bitmap().size(), QSize(10, 30));
    QCOMPARE(layer.rect(), QRect(110, 40, 10, 30));

    imaging::Layer odd(asymmetric(30, 10));
    odd.setPosX(100);
    odd.setPosY(50);
    // At 30 degrees the canvas grows, so only the centre is checked, within half a pixel.
    fixLayerRotation(odd, 30.0, false);
    const QPointF centre = QRectF(odd.rect()).center();
    QVERIFY(std::abs(centre.x() - 115.0) <= 0.5);
    QVERIFY(std::abs(centre.y() - 55.0) <= 0.5);
}

void TestLayerRotation::fixRotationBakesDisplaySize()
{
    // A layer stretched with the mouse is turned as it is shown.
    imaging::Layer layer(asymmetric(20, 10));
    // The 20 x 10 bitmap is shown at 40 x 20; after the turn, the bitmap is 20 x 40 with no
    // display size left, and it is centred on (20, 10), giving (10, -10).
    layer.setWidth(40);
    layer.setHeight(20);
    fixLayerRotation(layer, -90.0, true);
    QCOMPARE(layer.bitmap().size(), QSize(20, 40));
    QVERIFY(!layer.hasDisplaySize());
    QCOMPARE(layer.rect(), QRect(10, -10, 20, 40));
}

void TestLayerRotation::fixRotationTrimsBorders()
{
    // An opaque block in a wide transparent margin: turned and trimmed, only the
    // turned block's own bounding box is left.
    const QImage src = blockOnClear(QSize(60, 60), QRect(20, 25, 20, 10));
    // The same source is turned by the same angle with and without trimming, so the untrimmed
    // result serves as the reference.
    imaging::Layer untrimmed(src);
    fixLayerRotation(untrimmed, 30.0, false);
    imaging::Layer trimmed(src);
    fixLayerRotation(trimmed, 30.0, true);

    QVERIFY(touchesAllEdges(trimmed.bitmap()));
    QVERIFY(!touchesAllEdges(untrimmed.bitmap()));
    QCOMPARE(trimmed.bitmap().size(), tess::views::visibleBounds(untrimmed.bitmap()).size());
    // 20 x 10 turned by 30 degrees: about 22.3 x 18.7, plus the soft edge.
    QVERIFY(trimmed.Width() >= 22 && trimmed.Width() <= 26);
    // 20 * cos 30 + 10 * sin 30 = 22.3 and 20 * sin 30 + 10 * cos 30 = 18.7; the ranges leave room
    // for the soft edge.
    QVERIFY(trimmed.Height() >= 18 && trimmed.Height() <= 22);
    // What shows has not moved on the page.
    const QRect shown = tess::views::visibleBounds(untrimmed.bitmap()).translated(untrimmed.PosX(), untrimmed.PosY());
    // The trimmed layer's page rectangle must equal the untrimmed layer's visible pixels
    // translated to its position.
    QCOMPARE(trimmed.rect(), shown);
}

void TestLayerRotation::fixBordersMovesLayer_data()
{
    QTest::addColumn<int>("stretch");
    QTest::addColumn<QRect>("expected");
    // The block at (5, 3), 10 x 6, in a layer at (100, 100): shown at double size, both its offset
    // and its size on the page double.
    QTest::newRow("shown at bitmap size") << 1 << QRect(105, 103, 10, 6);
    QTest::newRow("shown twice as large") << 2 << QRect(110, 106, 20, 12);
}

void TestLayerRotation::fixBordersMovesLayer()
{
    QFETCH(int, stretch);
    QFETCH(QRect, expected);
    const QImage src = blockOnClear(QSize(20, 20), QRect(5, 3, 10, 6));
    imaging::Layer layer(src);
    layer.setPosX(100);
    layer.setPosY(100);
    if (stretch != 1) {
        layer.setWidth(20 * stretch);
        layer.setHeight(20 * stretch);
    }
    fixLayerBorders(layer);
    QCOMPARE(layer.rect(), expected);
    QCOMPARE(layer.bitmap().size(), QSize(10, 6));
    // The bitmap is cropped to the block, so its first pixel is source pixel (5, 3), and only the
    // page rectangle carries the stretch.
    QCOMPARE(layer.bitmap().pixel(0, 0), src.pixel(5, 3));

    // With nothing visible, the layer keeps its full 20 x 20 rectangle at the origin.
    imaging::Layer clear(blockOnClear(QSize(20, 20), QRect()));
    fixLayerBorders(clear);
    QCOMPARE(clear.rect(), QRect(0, 0, 20, 20));
}

void TestLayerRotation::sweptAngle_data()
{
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("degrees");
    // From the right of the centre; y grows downwards.
    QTest::newRow("up is a quarter turn counter-clockwise") << QPointF(0, -10) << 90.0;
    QTest::newRow("down is clockwise") << QPointF(0, 10) << -90.0;
    QTest::newRow("left is half a turn") << QPointF(-10, 0) << 180.0;
    QTest::newRow("up-right") << QPointF(10, -10) << 45.0;
    QTest::newRow("on the centre") << QPointF(0, 0) << 0.0;
}

void TestLayerRotation::sweptAngle()
{
    QFETCH(QPointF, to);
    QFETCH(double, degrees);
    // Adding 1000 to both sides turns QCOMPARE's relative fuzzy comparison into a small absolute
    // tolerance, so tiny rounding errors near 0 still pass.
    QCOMPARE(tess::views::sweptAngle(QPointF(0, 0), QPointF(10, 0), to) + 1000.0, degrees + 1000.0);
}

QTEST_APPLESS_MAIN(TestLayerRotation)
#include "test_layer_rotation.moc"
