/*
 * Checks applyEffect, which runs one effect on the current layer of a LayeredImage: contrast, a
 * rotation with flips, or a crop. Each test builds an image with loadPicture, applies the effect,
 * and compares the layer's bitmap with renderEffect run directly on the source picture or on the
 * selected region. The tests cover the whole layer, a selection inside it, and cases where
 * applyEffect must return false, emit no changed signal and leave the bitmap as it was. They also
 * check the layer's position and display size, because an effect that changes the bitmap's size
 * also changes the display size.
 */
#include "platform/effects/ApplyEffect.h"
#include "platform/effects/Effects.h"
#include "platform/imaging/LayeredImage.h"

#include "ImageCompare.h"

#include <QSignalSpy>
#include <QTest>

using namespace tess;
using namespace tess::effects;

// Lets EffectParams pass through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(tess::effects::EffectParams)

namespace {

// Every pixel differs from its neighbours, so a moved pixel shows.
QImage asymmetric(int w, int h, QImage::Format format = imaging::kOpaqueFormat)
{
    // Built as ARGB32 so that every channel, alpha included, can be set, then converted to the
    // requested format, which may drop the alpha.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256, 255 - x % 64));
    return image.convertToFormat(format);
}

EffectParams contrastParams(int brightness, int contrast)
{
    EffectParams p;
    p.page = peContrast;
    p.brightness = brightness;
    p.contrast = contrast;
    return p;
}

// The background, white by default, is the colour that the turn test later expects in the pixels
// the turn uncovers.
EffectParams rotateParams(double angle, bool flipH = false, bool flipV = false, QColor background = Qt::white)
{
    EffectParams p;
    p.page = peRotate;
    p.angle = angle;
    p.flipHorizontal = flipH;
    p.flipVertical = flipV;
    p.background = background;
    return p;
}

EffectParams cropParams(const QRect &rect)
{
    EffectParams p;
    p.page = peCrop;
    p.crop = rect;
    return p;
}

// A card view's state: one picture layer, moved away from the origin and
// shown at a size of its own, so that both can be checked afterwards.
void loadPicture(imaging::LayeredImage &image, const QImage &picture)
{
    imaging::Layer layer(picture);
    layer.setPosX(7);
    layer.setPosY(9);
    // With a display size twice the bitmap's, a kept size reads as picture.size() * 2, and a
    // replaced one equals the new bitmap's size.
    layer.setWidth(picture.width() * 2);
    layer.setHeight(picture.height() * 2);
    image.replaceLayers({layer});
}

} // namespace

class TestApplyEffect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeLayerIsReplaced_data();
    void wholeLayerIsReplaced();
    void selectionLimitsEffect_data();
    void selectionLimitsEffect();
    void turnInsideSelectionStaysInItsRectangle();
    void cropInsideSelection();
    void nothingToDo_data();
    void nothingToDo();
};

void TestApplyEffect::wholeLayerIsReplaced_data()
{
    QTest::addColumn<EffectParams>("params");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("sizeChanges");
    // Every row runs once for each pixel format; the format goes through the column as an int and
    // is cast back in the test.
    for (const auto &[name, format] : {std::pair{"rgb888", int(imaging::kOpaqueFormat)},
                                       std::pair{"argb32", int(imaging::kAlphaFormat)}}) {
        QTest::addRow("%s contrast", name) << contrastParams(30, 20) << format << false;
        // A 30° turn enlarges the bounding box and -90° turns 31 × 17 into 17 × 31, so both change
        // the size, while a flip alone or a half turn keeps it.
        QTest::addRow("%s rotate 30 flipped", name) << rotateParams(30.0, true) << format << true;
        QTest::addRow("%s rotate -90", name) << rotateParams(-90.0) << format << true;
        QTest::addRow("%s flip only", name) << rotateParams(0.0, false, true) << format << false;
        QTest::addRow("%s half turn", name) << rotateParams(180.0) << format << false;
        // The crop at 3,4, 10 × 6, lies inside the 31 × 17 picture and shrinks it to 10 × 6.
        QTest::addRow("%s crop", name) << cropParams(QRect(3, 4, 10, 6)) << format << true;
    }
}

void TestApplyEffect::wholeLayerIsReplaced()
{
    QFETCH(EffectParams, params);
    QFETCH(int, format);
    QFETCH(bool, sizeChanges);
    const QImage picture = asymmetric(31, 17, QImage::Format(format));
    imaging::LayeredImage image;
    loadPicture(image, picture);
    // The spy is made after loading, so only the changed signal that the effect itself emits is
    // counted.
    QSignalSpy changed(&image, &imaging::LayeredImage::changed);

    QVERIFY(applyEffect(image, params));
    QCOMPARE(changed.count(), 1);
    const imaging::Layer &layer = image.currentLayer();
    // The expected result is renderEffect on the untouched source, so applyEffect must produce
    // exactly the same pixels as the plain renderer.
    const QImage expected = renderEffect(picture, params);
    QVERIFY2(compareImages(layer.bitmap(), expected).isEmpty(), qPrintable(compareImages(layer.bitmap(), expected)));
    // The source's pixel format must survive the effect.
    QCOMPARE(layer.bitmap().format(), picture.format());
    QCOMPARE(layer.PosX(), 7);
    QCOMPARE(layer.PosY(), 9);
    if (sizeChanges) {
        // A new size: the display follows the new bitmap.
        QVERIFY(layer.bitmap().size() != picture.size());
        QCOMPARE(QSize(layer.Width(), layer.Height()), layer.bitmap().size());
    } else {
        // When the size is unchanged, the doubled display size from loadPicture stays.
        QCOMPARE(QSize(layer.Width(), layer.Height()), picture.size() * 2);
    }
}

void TestApplyEffect::selectionLimitsEffect_data()
{
    QTest::addColumn<EffectParams>("params");
    QTest::addColumn<int>("format");
    for (const auto &[name, format] : {std::pair{"rgb888", int(imaging::kOpaqueFormat)},
                                       std::pair{"argb32", int(imaging::kAlphaFormat)}}) {
        QTest::addRow("%s contrast", name) << contrastParams(-40, 60) << format;
        QTest::addRow("%s rotate 180", name) << rotateParams(180.0) << format;
        QTest::addRow("%s flip horizontal", name) << rotateParams(0.0, true) << format;
    }
}

// Effects that keep the region's size: the region holds the effect's result
// and nothing outside it changes.
void TestApplyEffect::selectionLimitsEffect()
{
    QFETCH(EffectParams, params);
    QFETCH(int, format);
    const QImage picture = asymmetric(30, 20, QImage::Format(format));
    const QRect region(4, 3, 12, 9);
    imaging::LayeredImage image;
    loadPicture(image, picture);
    // The 12 × 9 selection at 4,3 lies wholly inside the 30 × 20 bitmap.
    image.setSelection(region);

    QVERIFY(applyEffect(image, params));
    const QImage &after = image.currentLayer().bitmap();
    QCOMPARE(after.size(), picture.size());
    QCOMPARE(image.selection(), region);
    // The expected region is the effect run on a copy of only the selected area, so a half turn or
    // a flip works about the region's own centre, not the picture's.
    const QImage inside = renderEffect(picture.copy(region), params);
    QVERIFY2(compareImages(after.copy(region), inside).isEmpty(), qPrintable(compareImages(after.copy(region), inside)));
    // Every pixel outside the region is compared with its source pixel one by one.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!region.contains(x, y))
                QCOMPARE(after.pixel(x, y), picture.pixel(x, y));
}

void TestApplyEffect::turnInsideSelectionStaysInItsRectangle()
{
    const QImage picture = asymmetric(30, 20);
    const QRect region(4, 2, 20, 10);
    imaging::LayeredImage image;
    loadPicture(image, picture);
    image.setSelection(region);

    QVERIFY(applyEffect(image, rotateParams(90.0, false, false, Qt::white)));
    const QImage &after = image.currentLayer().bitmap();
    QCOMPARE(after.size(), picture.size());
    // Turned a quarter counter-clockwise, the 20 x 10 region stands 10 wide and 20
    // high, centred on the region: region columns 5..14 show its middle rows,
    // where the column at 5 holds the region's top row read right to left.
    for (int y = 0; y < region.height(); ++y) {
        // Region column 5, row y holds the region's top row at column 14 − y: y = 0 gives column
        // 14 and y = 9 gives column 5.
        QCOMPARE(after.pixel(region.x() + 5, region.y() + y), picture.pixel(region.x() + 14 - y, region.y()));
        // Columns 0 to 4 and 15 to 19 of the region lie outside the turned strip and must be
        // white; 0, 4, 15 and 19 sample both edges of each side.
        for (const int x : {0, 4, 15, 19})
            QCOMPARE(after.pixelColor(region.x() + x, region.y() + y), QColor(Qt::white));
    }
    // The pixel just left of the region's top-left corner and the one just right of its
    // bottom-right corner keep their source values.
    QCOMPARE(after.pixel(region.x() - 1, region.y()), picture.pixel(region.x() - 1, region.y()));
    QCOMPARE(after.pixel(region.right() + 1, region.bottom()), picture.pixel(region.right() + 1, region.bottom()));
}

void TestApplyEffect::cropInsideSelection()
{
    const QImage picture = asymmetric(30, 20);
    imaging::LayeredImage image;
    loadPicture(image, picture);
    image.setSelection(QRect(5, 5, 20, 10));

    // The crop rectangle counts from the selection and is clipped to it.
    QVERIFY(applyEffect(image, cropParams(QRect(2, 3, 100, 100))));
    // Trace: the selection starts at 5,5, so the crop starts at 7,8; clipped to the selection's
    // right edge 24 and bottom edge 14, it spans 18 × 7.
    const QImage expected = picture.copy(7, 8, 18, 7);
    QVERIFY2(compareImages(image.currentLayer().bitmap(), expected).isEmpty(),
             qPrintable(compareImages(image.currentLayer().bitmap(), expected)));
    // After the crop the image has no selection.
    QVERIFY(!image.hasSelection());
    // The layer keeps the x position of 7 it was given by loadPicture, even though its bitmap now
    // starts at source column 7.
    QCOMPARE(image.currentLayer().PosX(), 7);
}

void TestApplyEffect::nothingToDo_data()
{
    QTest::addColumn<EffectParams>("params");
    QTest::addColumn<bool>("emptyLayer");
    QTest::addColumn<bool>("selectionOnAnotherLayer");
    QTest::newRow("neutral contrast") << contrastParams(0, 0) << false << false;
    QTest::newRow("no turn, no flip") << rotateParams(0.0) << false << false;
    // A full 360° turn counts as no turn.
    QTest::newRow("full turn") << rotateParams(360.0) << false << false;
    // These rows cover a crop that covers the whole 30 × 20 picture, one lying wholly beside it,
    // and one that is empty; each must leave the layer as it was.
    QTest::newRow("crop of the whole picture") << cropParams(QRect(-4, -4, 100, 100)) << false << false;
    QTest::newRow("crop beside the picture") << cropParams(QRect(40, 0, 5, 5)) << false << false;
    QTest::newRow("empty crop") << cropParams(QRect(3, 3, 0, 0)) << false << false;
    QTest::newRow("empty layer") << contrastParams(50, 50) << true << false;
    QTest::newRow("empty layer rotate") << rotateParams(45.0) << true << false;
    // Selected on a larger layer beneath, beyond the current layer's picture.
    QTest::newRow("selection off the layer, contrast") << contrastParams(50, 50) << false << true;
    QTest::newRow("selection off the layer, rotate") << rotateParams(45.0) << false << true;
    QTest::newRow("selection off the layer, crop") << cropParams(QRect(1, 1, 5, 5)) << false << true;
}

void TestApplyEffect::nothingToDo()
{
    QFETCH(EffectParams, params);
    QFETCH(bool, emptyLayer);
    QFETCH(bool, selectionOnAnotherLayer);
    imaging::LayeredImage image;
    if (!emptyLayer)
        loadPicture(image, asymmetric(30, 20));
    // A 90 × 60 base layer carries the selection at 50,30. A 30 × 20 layer is then added on top
    // and is the current layer read below, so the selection lies beyond its picture.
    if (selectionOnAnotherLayer) {
        image.replaceLayers({imaging::Layer(asymmetric(90, 60))});
        image.setSelection(QRect(50, 30, 20, 20));
        image.addLayer(asymmetric(30, 20));
    }
    // QImage shares its data until it is written, so before keeps the old pixels if the layer's
    // bitmap is rewritten.
    const QImage before = image.currentLayer().bitmap();
    QSignalSpy changed(&image, &imaging::LayeredImage::changed);

    // A false result must come with no changed signal and a bitmap identical to the one before the
    // call.
    QVERIFY(!applyEffect(image, params));
    QCOMPARE(changed.count(), 0);
    QVERIFY(compareImages(image.currentLayer().bitmap(), before).isEmpty());
}

QTEST_GUILESS_MAIN(TestApplyEffect)
#include "test_apply_effect.moc"
