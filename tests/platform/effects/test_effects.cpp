/*
 * Checks the image functions behind the effects without any widgets: the brightness and contrast
 * tone table and its use on an area, turns by any angle, flips and crops. Pictures come from a
 * seeded random generator, so every run sees the same noise and any moved, mirrored or blended
 * pixel differs from what is expected. Most tests run on both the opaque and the alpha format and
 * also check that the output keeps the input's format.
 */
#include "platform/effects/Effects.h"
#include "platform/imaging/LayeredImage.h"

#include "ImageCompare.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTransform>

using namespace tess;
using namespace tess::effects;

namespace {

// A picture whose every pixel differs from its neighbours, so that any moved,
// mirrored or blended pixel shows up.
QImage noisePicture(int w, int h, QImage::Format format, quint32 seed = 7)
{
    QImage image(w, h, format);
    // A fixed seed gives the same noise on every run.
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const quint32 v = random.generate();
            // Alpha comes from the top byte only for the alpha format; other formats get opaque
            // pixels.
            const int alpha = format == imaging::kAlphaFormat ? int(v >> 24) : 255;
            image.setPixelColor(x, y, QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff), alpha));
        }
    }
    return image;
}

QImage filled(int w, int h, QImage::Format format, const QColor &colour)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

} // namespace

class TestEffects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toneCurve_data();
    void toneCurve();
    void neutralSettingsAreExactIdentity_data();
    void neutralSettingsAreExactIdentity();
    void adjustmentStaysInsideAreaAndKeepsAlpha_data();
    void adjustmentStaysInsideAreaAndKeepsAlpha();

    void quarterTurnsAreExact_data();
    void quarterTurnsAreExact();
    void turnGrowsCanvasAndFillsCorners_data();
    void turnGrowsCanvasAndFillsCorners();
    void positiveAngleTurnsCounterClockwise();
    void nonFiniteAngleLeavesPicture();

    void flips_data();
    void flips();
    void cropClipsToPicture_data();
    void cropClipsToPicture();
};

void TestEffects::toneCurve_data()
{
    // Each row is brightness, contrast, an input level and the level the table must give:
    // brightness 50 takes black to 128 and keeps white, -50 halves 200 to 100, contrast -100
    // flattens all to 128, contrast 100 splits at 127/128, and brightness past the range clamps to
    // 0 or 255.
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("expected");

    QTest::newRow("lighter black") << 50 << 0 << 0 << 128;
    QTest::newRow("lighter keeps white") << 50 << 0 << 255 << 255;
    QTest::newRow("lighter mid") << 50 << 0 << 101 << 178;
    QTest::newRow("darker halves") << -50 << 0 << 200 << 100;
    QTest::newRow("darker keeps black") << -50 << 0 << 0 << 0;
    QTest::newRow("more contrast above grey") << 0 << 50 << 140 << 158;
    QTest::newRow("more contrast clamps high") << 0 << 50 << 200 << 255;
    QTest::newRow("more contrast clamps low") << 0 << 50 << 60 << 0;
    QTest::newRow("less contrast white") << 0 << -50 << 255 << 180;
    QTest::newRow("less contrast black") << 0 << -50 << 0 << 75;
    QTest::newRow("no contrast is flat grey") << 0 << -100 << 0 << 128;
    QTest::newRow("no contrast is flat grey (white)") << 0 << -100 << 255 << 128;
    QTest::newRow("full contrast threshold below") << 0 << 100 << 127 << 0;
    QTest::newRow("full contrast threshold above") << 0 << 100 << 128 << 255;
    // Brightness is applied before contrast: level 100 at brightness 20 and contrast 30 must end
    // at 133.
    QTest::newRow("brightness then contrast") << 20 << 30 << 100 << 133;
    QTest::newRow("both negative") << -30 << -40 << 50 << 80;
    QTest::newRow("brightness past range clamps") << 500 << 0 << 0 << 255;
    QTest::newRow("darkness past range clamps") << -500 << 0 << 200 << 0;
}

void TestEffects::toneCurve()
{
    QFETCH(int, brightness);
    QFETCH(int, contrast);
    QFETCH(int, level);
    QFETCH(int, expected);
    // The table is indexed by input level, 0 to 255.
    QCOMPARE(int(brightnessContrastTable(brightness, contrast)[size_t(level)]), expected);

    // The same curve on every colour channel of a real pixel.
    QImage pixel = filled(1, 1, imaging::kOpaqueFormat, QColor(level, level, level));
    adjustBrightnessContrast(pixel, pixel.rect(), brightness, contrast);
    QCOMPARE(pixel.pixelColor(0, 0), QColor(expected, expected, expected));
}

void TestEffects::neutralSettingsAreExactIdentity_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("rgb888") << int(imaging::kOpaqueFormat);
    QTest::newRow("argb32") << int(imaging::kAlphaFormat);
}

void TestEffects::neutralSettingsAreExactIdentity()
{
    QFETCH(int, format);
    // The neutral table maps every level to itself, and the whole-picture function must then
    // return an identical picture in the same format.
    const ToneTable table = brightnessContrastTable(0, 0);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(int(table[size_t(i)]), i);
    const QImage picture = noisePicture(17, 9, QImage::Format(format));
    const QImage result = brightnessContrast(picture, 0, 0);
    QCOMPARE(result.format(), picture.format());
    QVERIFY2(compareImages(result, picture).isEmpty(), qPrintable(compareImages(result, picture)));
}

void TestEffects::adjustmentStaysInsideAreaAndKeepsAlpha_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("rgb888") << int(imaging::kOpaqueFormat);
    QTest::newRow("argb32") << int(imaging::kAlphaFormat);
}

void TestEffects::adjustmentStaysInsideAreaAndKeepsAlpha()
{
    QFETCH(int, format);
    const QImage picture = noisePicture(9, 7, QImage::Format(format));
    QImage image = picture;
    const QRect area(2, 1, 4, 3);
    // Reaches past the picture on purpose: it must be clipped, not overrun.
    adjustBrightnessContrast(image, area.adjusted(0, 0, 20, 0), 25, -35);
    // Area (2,1) 4 x 3 widened by 20 is clipped to columns 2 to 8 of the 9-wide picture, rows 1 to
    // 3.
    const QRect clipped = area.adjusted(0, 0, 20, 0).intersected(picture.rect());
    const ToneTable table = brightnessContrastTable(25, -35);
    QCOMPARE(image.format(), picture.format());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb before = picture.pixel(x, y);
            const QRgb after = image.pixel(x, y);
            // Alpha never changes, inside or outside the area.
            QCOMPARE(qAlpha(after), qAlpha(before));
            if (!clipped.contains(x, y)) {
                QCOMPARE(after, before);
                continue;
            }
            // Inside the clipped area each colour channel goes through the table on its own.
            QCOMPARE(qRed(after), int(table[size_t(qRed(before))]));
            QCOMPARE(qGreen(after), int(table[size_t(qGreen(before))]));
            QCOMPARE(qBlue(after), int(table[size_t(qBlue(before))]));
        }
    }
}

void TestEffects::quarterTurnsAreExact_data()
{
    // Each row gives an angle and the counter-clockwise quarter turns it equals: -180 counts as
    // two like 180, 450 as one, and 90 plus 1e-12 must still be an exact quarter turn.
    QTest::addColumn<double>("degrees");
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("format");
    for (const auto &[name, format] : {std::pair{"rgb888", int(imaging::kOpaqueFormat)},
                                       std::pair{"argb32", int(imaging::kAlphaFormat)}}) {
        QTest::addRow("%s +90", name) << 90.0 << 1 << format;
        QTest::addRow("%s -90", name) << -90.0 << -1 << format;
        QTest::addRow("%s 180", name) << 180.0 << 2 << format;
        QTest::addRow("%s -180", name) << -180.0 << 2 << format;
        QTest::addRow("%s 450", name) << 450.0 << 1 << format;
        QTest::addRow("%s 0", name) << 0.0 << 0 << format;
        QTest::addRow("%s 90 plus rounding noise", name) << 90.0 + 1e-12 << 1 << format;
    }
}

void TestEffects::quarterTurnsAreExact()
{
    QFETCH(double, degrees);
    QFETCH(int, turns);
    QFETCH(int, format);
    const QImage picture = noisePicture(13, 6, QImage::Format(format));
    // A red background would show wherever a quarter turn left a pixel uncovered.
    const QImage result = rotated(picture, degrees, Qt::red);
    // QTransform::rotate turns clockwise on screen with y pointing down, so -90 per turn gives the
    // counter-clockwise reference.
    const QImage expected = picture.transformed(QTransform().rotate(-90.0 * turns));
    QCOMPARE(result.size(), expected.size());
    QCOMPARE(rotatedSize(picture.size(), degrees), expected.size());
    QCOMPARE(result.format(), picture.format());
    QVERIFY2(compareImages(result, expected).isEmpty(), qPrintable(compareImages(result, expected)));
}

void TestEffects::turnGrowsCanvasAndFillsCorners_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QColor>("background");
    QTest::newRow("rgb888 on green") << int(imaging::kOpaqueFormat) << QColor(0, 255, 0);
    QTest::newRow("argb32 on clear") << int(imaging::kAlphaFormat) << QColor(Qt::transparent);
    QTest::newRow("argb32 on green") << int(imaging::kAlphaFormat) << QColor(0, 255, 0);
}

void TestEffects::turnGrowsCanvasAndFillsCorners()
{
    QFETCH(int, format);
    QFETCH(QColor, background);
    // Blue with an 11 x 11 red block at its centre pixel (50, 50).
    QImage picture = filled(101, 101, QImage::Format(format), Qt::blue);
    for (int y = 45; y <= 55; ++y)
        for (int x = 45; x <= 55; ++x)
            picture.setPixelColor(x, y, Qt::red);

    const QImage result = rotated(picture, 45.0, background);
    // 101 * sqrt(2) = 142.8
    QCOMPARE(result.size(), QSize(143, 143));
    QCOMPARE(result.format(), picture.format());
    // The centre of 143 x 143 is (71,71), where the red block's centre lands.
    QCOMPARE(result.pixelColor(71, 71), QColor(Qt::red));
    // Each corner of the grown canvas lies outside the turned square and must hold the background
    // exactly, a fully transparent one included.
    for (const QPoint corner : {QPoint(0, 0), QPoint(142, 0), QPoint(0, 142), QPoint(142, 142)})
        QCOMPARE(result.pixel(corner), background.rgba());
    // Half-way from centre to a side's middle lies inside the turned picture: pure blue.
    QCOMPARE(result.pixelColor(71, 30), QColor(Qt::blue));

    // The bounding box rounds up: 100 cos30 + 50 sin30 ≈ 111.6 gives 112, 100 sin30 + 50 cos30 ≈
    // 93.3 gives 94; -30 degrees gives the same box.
    QCOMPARE(rotatedSize(QSize(100, 50), 30.0), QSize(112, 94));
    QCOMPARE(rotated(filled(100, 50, QImage::Format(format), Qt::white), -30.0, background).size(), QSize(112, 94));
}

void TestEffects::positiveAngleTurnsCounterClockwise()
{
    // A dark block right of the centre must end up above it, to the right.
    QImage picture = filled(61, 61, imaging::kOpaqueFormat, Qt::white);
    for (int y = 28; y <= 32; ++y)
        for (int x = 50; x <= 55; ++x)
            picture.setPixelColor(x, y, Qt::black);
    const QImage result = rotated(picture, 45.0, Qt::white);
    // 61 x √2 ≈ 86.3, rounded up to 87.
    QCOMPARE(result.size(), QSize(87, 87));
    // The block's centre (22 px right of the centre) goes to 15.6 px right and up.
    QVERIFY(qGray(result.pixel(59, 28)) < 64);
    // Below the centre, right and left, stays light, ruling out a clockwise turn.
    QVERIFY(qGray(result.pixel(59, 59)) > 192);
    QVERIFY(qGray(result.pixel(28, 59)) > 192);
}

void TestEffects::nonFiniteAngleLeavesPicture()
{
    const QImage picture = noisePicture(5, 4, imaging::kOpaqueFormat);
    // NaN and both infinities must return the picture unchanged at its own size.
    for (const double bad : {qQNaN(), qInf(), -qInf()}) {
        const QImage result = rotated(picture, bad, Qt::white);
        QVERIFY(compareImages(result, picture).isEmpty());
        QCOMPARE(rotatedSize(picture.size(), bad), picture.size());
    }
}

void TestEffects::flips_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("format");
    for (const auto &[name, format] : {std::pair{"rgb888", int(imaging::kOpaqueFormat)},
                                       std::pair{"argb32", int(imaging::kAlphaFormat)}}) {
        QTest::addRow("%s none", name) << false << false << format;
        QTest::addRow("%s horizontal", name) << true << false << format;
        QTest::addRow("%s vertical", name) << false << true << format;
        QTest::addRow("%s both", name) << true << true << format;
    }
}

void TestEffects::flips()
{
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    QFETCH(int, format);
    const QImage picture = noisePicture(5, 3, QImage::Format(format));
    const QImage result = flipped(picture, horizontal, vertical);
    QCOMPARE(result.size(), picture.size());
    QCOMPARE(result.format(), picture.format());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(result.pixel(horizontal ? 4 - x : x, vertical ? 2 - y : y), picture.pixel(x, y));
}

void TestEffects::cropClipsToPicture_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected"); ///< null: nothing left
    QTest::newRow("inside") << QRect(2, 3, 4, 2) << QRect(2, 3, 4, 2);
    QTest::newRow("whole") << QRect(0, 0, 10, 8) << QRect(0, 0, 10, 8);
    QTest::newRow("past top left") << QRect(-5, -5, 8, 8) << QRect(0, 0, 3, 3);
    QTest::newRow("past bottom right") << QRect(8, 6, 10, 10) << QRect(8, 6, 2, 2);
    QTest::newRow("larger than picture") << QRect(-1, -1, 100, 100) << QRect(0, 0, 10, 8);
    // Width -4 from x 6 and height -3 from y 5 reach back to columns 2 to 5 and rows 2 to 4.
    QTest::newRow("negative size") << QRect(6, 5, -4, -3) << QRect(2, 2, 4, 3);
    // Fully outside or zero-sized rectangles leave nothing, so the result must be a null image.
    QTest::newRow("outside") << QRect(20, 20, 5, 5) << QRect();
    QTest::newRow("empty") << QRect(3, 3, 0, 4) << QRect();
}

void TestEffects::cropClipsToPicture()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, expected);
    const QImage picture = noisePicture(10, 8, imaging::kAlphaFormat);
    const QImage result = cropped(picture, rect);
    if (expected.isNull()) {
        QVERIFY(result.isNull());
        return;
    }
    QCOMPARE(result.size(), expected.size());
    const QImage wanted = picture.copy(expected);
    QVERIFY2(compareImages(result, wanted).isEmpty(), qPrintable(compareImages(result, wanted)));
}

// No widgets are needed, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestEffects)
#include "test_effects.moc"
