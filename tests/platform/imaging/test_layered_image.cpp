/*
 * Tests LayeredImage and the free function rotatedQuarterTurns. They cover rotation checked
 * against Qt's own transform, clearing, what counts as empty, adding and removing layers and the
 * current index that follows them, and both ways of flattening, including when no flattened
 * picture can be made. They also cover batching the changed signal under UpdateLock and clipping
 * the selection. Every picture comes from asymmetric, whose pixels all differ, so compareImages
 * reports any pixel that a rotation or merge moves to the wrong place.
 */
#include "platform/imaging/LayeredImage.h"
#include "ImageCompare.h"

#include <QSignalSpy>
#include <QTest>
#include <QTransform>

#include <utility>

using namespace tess::imaging;

namespace {

// An asymmetric picture: every pixel differs, so any misplaced pixel shows.
QImage asymmetric(int w, int h, QImage::Format format = kOpaqueFormat)
{
    // The pattern is drawn in ARGB32 and then converted, so each requested format, indexed and
    // mono included, gets the same picture, reduced as convertToFormat reduces it. For example,
    // pixel (2, 1) is red 14, green 13, blue 5, alpha 253.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256, 255 - x % 64));
    return image.convertToFormat(format);
}

} // namespace

class TestLayeredImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quarterTurns_data();
    void quarterTurns();
    void quarterTurnRoundTripIsExact();
    void clearAllLeavesOneLockedBlankLayer();
    void emptiness_data();
    void emptiness();
    void addAndRemoveLayers();
    void mergeAlphaBlendsOntoBase();
    void mergeAlphaWithoutRoomKeepsTheLayers();
    void mergeOpaqueCoversBoundingRect();
    void mergeOpaqueOfLayersTooFarApartGivesNoPage();
    void updateLockSendsOneChange();
    void selectionIsClippedToCurrentLayer();
};

void TestLayeredImage::quarterTurns_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("turns");
    // Four formats times five turn counts give twenty rows. The values -1 and 5 check that turn
    // counts outside 0..3 wrap around.
    const std::pair<const char *, QImage::Format> formats[] = {
        {"24-bit", kOpaqueFormat}, {"32-bit alpha", kAlphaFormat},
        {"8-bit indexed", QImage::Format_Indexed8}, {"1-bit", QImage::Format_Mono}};
    for (const auto &[name, format] : formats)
        for (const int turns : {1, 2, 3, -1, 5})
            QTest::addRow("%s, %d turns", name, turns) << int(format) << turns;
}

// Counter-clockwise on screen, as Qt's own transform turns by minus 90 degrees.
void TestLayeredImage::quarterTurns()
{
    QFETCH(int, format);
    QFETCH(int, turns);
    const QImage src = asymmetric(5, 3, QImage::Format(format));
    const QImage turned = rotatedQuarterTurns(src, turns);
    // Rotation must keep the pixel format, palette and 1-bit formats included.
    QCOMPARE(turned.format(), src.format());
    // Qt turns exactly by whole quarters of -270 to 0 degrees only.
    const QImage expected = src.transformed(QTransform().rotate(-90.0 * (((turns % 4) + 4) % 4)));
    QVERIFY2(compareImages(turned, expected).isEmpty(), qPrintable(compareImages(turned, expected)));
}

void TestLayeredImage::quarterTurnRoundTripIsExact()
{
    LayeredImage image;
    // An odd, non-square size, so a swapped width and height or a lost edge row or column shows.
    image.currentLayer().setBitmap(asymmetric(1001, 637));
    const QImage before = image.currentLayer().bitmap();
    image.rotateCurrentQuarterTurns(1);
    // One quarter turn swaps the width and height of the layer.
    QCOMPARE(image.currentLayer().Width(), 637);
    QCOMPARE(image.currentLayer().Height(), 1001);
    // Turning back by -1 must restore the original pixels exactly.
    image.rotateCurrentQuarterTurns(-1);
    QVERIFY2(compareImages(image.currentLayer().bitmap(), before).isEmpty(),
             qPrintable(compareImages(image.currentLayer().bitmap(), before)));
}

void TestLayeredImage::clearAllLeavesOneLockedBlankLayer()
{
    LayeredImage image;
    image.currentLayer().setBitmap(asymmetric(40, 20));
    image.addLayer(asymmetric(5, 5, kAlphaFormat));
    image.setSelection(QRect(1, 1, 2, 2));
    // Before this call there are two layers and a selection. Afterwards only a 1 x 1, locked layer
    // at the origin may remain, and it counts as empty.
    image.clearAll();
    QCOMPARE(image.layerCount(), 1);
    QCOMPARE(image.currentLayerIndex(), 0);
    QVERIFY(image.currentLayer().locked);
    QCOMPARE(image.currentLayer().bitmap().size(), QSize(1, 1));
    QCOMPARE(QPoint(image.currentLayer().PosX(), image.currentLayer().PosY()), QPoint(0, 0));
    QVERIFY(image.isEmpty());
    QVERIFY(!image.hasSelection());
}

void TestLayeredImage::emptiness_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("empty");
    // A null bitmap and a 1 x 1 bitmap count as empty. A bitmap more than one pixel wide or high
    // does not.
    QTest::newRow("null") << QSize() << true;
    QTest::newRow("1x1") << QSize(1, 1) << true;
    QTest::newRow("2x1") << QSize(2, 1) << false;
    QTest::newRow("1x2") << QSize(1, 2) << false;
    QTest::newRow("card") << QSize(998, 615) << false;
}

void TestLayeredImage::emptiness()
{
    QFETCH(QSize, size);
    QFETCH(bool, empty);
    LayeredImage image;
    image.currentLayer().setBitmap(size.isValid() ? asymmetric(size.width(), size.height()) : QImage());
    QCOMPARE(image.isEmpty(), empty);
}

void TestLayeredImage::addAndRemoveLayers()
{
    LayeredImage image;
    image.currentLayer().setBitmap(asymmetric(50, 30));
    // addLayer returns the new layer's index. It makes that layer current and the only one
    // selected.
    const int a = image.addLayer(asymmetric(10, 10, kAlphaFormat));
    const int b = image.addLayer(asymmetric(8, 8, kAlphaFormat));
    QCOMPARE(a, 1);
    QCOMPARE(b, 2);
    QCOMPARE(image.currentLayerIndex(), 2);
    QVERIFY(image.layer(2).selected);
    QVERIFY(!image.layer(1).selected);
    // When the current last layer is removed, the current index moves to the new last layer.
    image.removeLayer(image.layerCount() - 1);
    QCOMPARE(image.layerCount(), 2);
    QCOMPARE(image.currentLayerIndex(), 1);
    image.setCurrentLayer(7); // out of range: unchanged
    QCOMPARE(image.currentLayerIndex(), 1);
    // After this call only the base layer is left, so the next removal must be refused.
    image.removeLayer(1);
    image.removeLayer(0); // the last layer stays
    QCOMPARE(image.layerCount(), 1);
}

void TestLayeredImage::mergeAlphaBlendsOntoBase()
{
    LayeredImage image;
    // A white 20 x 10 base with a red 4 x 4 patch at (18, 2). Only columns 18 and 19, rows 2 to 5,
    // of the patch land on the base.
    QImage base(20, 10, kOpaqueFormat);
    base.fill(Qt::white);
    image.currentLayer().setBitmap(base);
    QImage patch(4, 4, kAlphaFormat);
    patch.fill(qRgba(255, 0, 0, 255));
    patch.setPixel(0, 0, qRgba(0, 0, 0, 0)); // transparent corner shows the base
    Layer layer(patch);
    layer.setPosX(18); // sticks out past the right edge: clipped to the face
    layer.setPosY(2);
    image.addLayer(layer);
    QVERIFY(image.mergeAllAlpha());
    QCOMPARE(image.layerCount(), 1);
    const QImage out = image.layer(0).bitmap();
    QCOMPARE(out.size(), QSize(20, 10));
    QCOMPARE(out.format(), kOpaqueFormat);
    // (18, 2) is the patch's transparent corner and stays white, (19, 3) is red, and (17, 3) lies
    // left of the patch. The result keeps the base's size and opaque format.
    QCOMPARE(out.pixel(18, 2), qRgb(255, 255, 255));
    QCOMPARE(out.pixel(19, 3), qRgb(255, 0, 0));
    QCOMPARE(out.pixel(17, 3), qRgb(255, 255, 255));
}

void TestLayeredImage::mergeAlphaWithoutRoomKeepsTheLayers()
{
    // A face drawn far wider than any picture can be: the flatten cannot be
    // made, and the card with its layers must stay rather than become nothing.
    LayeredImage image;
    image.currentLayer().setBitmap(asymmetric(6, 4));
    // The display width is set to 100,000,000 while the bitmap stays 6 x 4. mergeAllAlpha must
    // then return false and leave both layers untouched.
    image.currentLayer().setWidth(100000000);
    image.addLayer(asymmetric(2, 2, kAlphaFormat));
    QVERIFY(!image.mergeAllAlpha());
    QCOMPARE(image.layerCount(), 2);
    QVERIFY(compareImages(image.layer(0).bitmap(), asymmetric(6, 4)).isEmpty());
    QVERIFY(compareImages(image.layer(1).bitmap(), asymmetric(2, 2, kAlphaFormat)).isEmpty());
}

void TestLayeredImage::mergeOpaqueCoversBoundingRect()
{
    LayeredImage image;
    // The uncovered area of the flattened picture takes this colour.
    image.setBackground(QColor(10, 20, 30));
    QImage page(100, 50, kOpaqueFormat);
    page.fill(Qt::white);
    image.currentLayer().setBitmap(page);
    QImage card(10, 5, kOpaqueFormat);
    card.fill(Qt::blue);
    Layer slot(card);
    // The card spans (95, 40) to (115, 60) once stretched, so the bounding rect of all layers is
    // 115 x 60 from the origin.
    slot.setPosX(95);
    slot.setPosY(40);
    slot.setWidth(20); // drawn stretched to its display size, past the page
    slot.setHeight(20);
    image.addLayer(slot);
    // What a printer is handed: the same picture, in the form it takes as it is.
    const QImage forPrinter = image.renderOpaque(QImage::Format_RGB32);
    QVERIFY(image.mergeAllOpaque());
    QCOMPARE(image.layerCount(), 1);
    const Layer &flat = image.layer(0);
    QCOMPARE(flat.bitmap().size(), QSize(115, 60));
    QCOMPARE(flat.bitmap().format(), kOpaqueFormat);
    // (110, 55) lies only under the stretched card, (105, 10) lies under no layer, and (5, 5) lies
    // on the page.
    QCOMPARE(flat.bitmap().pixel(110, 55), qRgb(0, 0, 255));
    QCOMPARE(flat.bitmap().pixel(105, 10), qRgb(10, 20, 30)); // uncovered: background
    QCOMPARE(flat.bitmap().pixel(5, 5), qRgb(255, 255, 255));
    QCOMPARE(forPrinter.format(), QImage::Format_RGB32);
    const QString same = compareImages(forPrinter, flat.bitmap());
    QVERIFY2(same.isEmpty(), qPrintable(same));
}

void TestLayeredImage::mergeOpaqueOfLayersTooFarApartGivesNoPage()
{
    // No picture can span them; the caller finds a null page rather than a wrapped size.
    LayeredImage image;
    image.currentLayer().setBitmap(asymmetric(4, 4));
    // From -2,000,000,000 to 2,000,000,004 is wider than an int can hold, so the span of the
    // layers cannot be a picture size.
    image.currentLayer().setPosX(-2000000000);
    Layer far(asymmetric(4, 4));
    far.setPosX(2000000000);
    far.setPosY(-2000000000);
    image.addLayer(far);
    QVERIFY(image.renderOpaque().isNull());
    // Nor do the layers give way to an empty picture: they are all the card there is.
    QVERIFY(!image.mergeAllOpaque());
    QCOMPARE(image.layerCount(), 2);
    QCOMPARE(image.layer(0).bitmap().size(), QSize(4, 4));
    QCOMPARE(image.layer(1).PosX(), 2000000000);
}

void TestLayeredImage::updateLockSendsOneChange()
{
    LayeredImage image;
    QSignalSpy spy(&image, &LayeredImage::changed);
    {
        // While the lock lives, three changes emit nothing. Its destruction then emits changed
        // exactly once.
        UpdateLock lock(image);
        image.addLayer(asymmetric(3, 3));
        image.addLayer(asymmetric(3, 3));
        image.deselect();
        QCOMPARE(spy.count(), 0);
    }
    QCOMPARE(spy.count(), 1);
}

void TestLayeredImage::selectionIsClippedToCurrentLayer()
{
    LayeredImage image;
    image.currentLayer().setBitmap(asymmetric(30, 20));
    // On a 30 x 20 layer, (25, -4)..(40, 5) clips to (25, 0)..(29, 5). A rect wholly outside the
    // layer, as on the next line, leaves no selection.
    image.setSelection(QRect(QPoint(25, -4), QPoint(40, 5)));
    QCOMPARE(image.selection(), QRect(QPoint(25, 0), QPoint(29, 5)));
    image.setSelection(QRect(50, 50, 3, 3));
    QVERIFY(!image.hasSelection());
}

QTEST_GUILESS_MAIN(TestLayeredImage)
#include "test_layered_image.moc"
