/*
 * Tests resample, which scales a QImage to a requested width and height. The checks cover
 * agreement with ImageMagick reference images within two levels, the output format for each input
 * format, a null image for bad requests, and unchanged pixels when the size stays the same.
 * Further cases check that fully transparent colour never shows in visible pixels and that
 * one-pixel images filter like a column of a wider image. They also check that extreme ratios keep
 * a flat colour exact and that a large image agrees with two one-axis passes.
 */
#include "platform/imaging/Layer.h"
#include "platform/imaging/Resample.h"
#include "ImageCompare.h"
#include "TestEnv.h"

#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace tess::imaging;

namespace {

// Fills a new image with one colour; the same helper builds both input and expected output, so any
// format's treatment of the colour applies to both alike.
QImage solid(int w, int h, QColor colour, QImage::Format format)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// Every row and column differs, so a swapped axis or a misplaced row shows.
QImage pattern(int w, int h, QImage::Format format)
{
    // Built in ARGB32 and then converted, so opaque formats lose the alpha. Alpha runs from 255
    // down to 56, since (x + y) % 200 stays below 200.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 5 + y) % 256, (y * 3) % 256, (x * y) % 256, 255 - (x + y) % 200));
    return image.convertToFormat(format);
}

} // namespace

// Each _data slot supplies the rows for the test of the same name.
class TestResample : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void agreesWithImageMagick_data();
    void agreesWithImageMagick();
    void sizeAndFormat_data();
    void sizeAndFormat();
    void invalidRequestsGiveNullImage();
    void identitySizeKeepsPixels_data();
    void identitySizeKeepsPixels();
    void transparentColourDoesNotBleed();
    void onePixelWideMatchesItsColumn();
    void extremeRatios_data();
    void extremeRatios();
    void largeImageAgreesWithAxisByAxis_data();
    void largeImageAgreesWithAxisByAxis();
};

// A null crop means the whole source. The format travels as an int. The reference image's size
// sets the resample target, and its file name records the crop and size used.
void TestResample::agreesWithImageMagick_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("reference");

    const QRect whole;
    const QRect eyes(76, 56, 40, 40);
    const QRect face(48, 40, 96, 96);
    const QRect fading(100, 60, 40, 40);
    const int rgb = kOpaqueFormat;
    const int argb = kAlphaFormat;
    // The 24-bit and opaque 32-bit inputs share one reference, so the input format must not change
    // the result.
    QTest::newRow("shrink 24-bit") << "source.png" << whole << rgb << "shrink-83x97.png";
    QTest::newRow("shrink 32-bit opaque") << "source.png" << whole << argb << "shrink-83x97.png";
    QTest::newRow("enlarge 24-bit") << "source.png" << eyes << rgb << "enlarge-40x40+76+56-107x94.png";
    QTest::newRow("enlarge 32-bit opaque") << "source.png" << eyes << argb << "enlarge-40x40+76+56-107x94.png";
    QTest::newRow("widen and flatten") << "source.png" << face << rgb << "mixed-96x96+48+40-150x41.png";
    QTest::newRow("shrink alpha") << "source-alpha.png" << whole << argb << "alpha-shrink-83x97.png";
    QTest::newRow("enlarge alpha") << "source-alpha.png" << fading << argb << "alpha-enlarge-40x40+100+60-107x94.png";
}

void TestResample::agreesWithImageMagick()
{
    QFETCH(QString, source);
    QFETCH(QRect, crop);
    QFETCH(int, format);
    QFETCH(QString, reference);

    QImage input(testenv::dataPath(QStringLiteral("resample/") + source));
    QVERIFY(!input.isNull());
    if (!crop.isNull())
        input = input.copy(crop);
    input = input.convertToFormat(QImage::Format(format));
    const QImage expected(testenv::dataPath(QStringLiteral("resample/") + reference));
    QVERIFY(!expected.isNull());

    // The target size comes from the reference, and the output format must equal the input's. The
    // comparison uses premultiplied values with 2 levels allowed, so colour under near-zero alpha
    // hardly counts.
    const QImage actual = resample(input, expected.width(), expected.height());
    QCOMPARE(actual.format(), input.format());
    const QString difference = compareImages(actual, expected, 2, AlphaCompare::Premultiplied);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestResample::sizeAndFormat_data()
{
    QTest::addColumn<int>("inFormat");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<int>("outFormat");

    // kOpaqueFormat and kAlphaFormat pass through; opaque 32-bit and greyscale come out as
    // kOpaqueFormat, and premultiplied comes out as straight kAlphaFormat.
    QTest::newRow("24-bit shrink") << int(kOpaqueFormat) << QSize(13, 7) << int(kOpaqueFormat);
    QTest::newRow("32-bit enlarge") << int(kAlphaFormat) << QSize(61, 45) << int(kAlphaFormat);
    QTest::newRow("opaque 32-bit becomes 24-bit") << int(QImage::Format_RGB32) << QSize(20, 50) << int(kOpaqueFormat);
    QTest::newRow("premultiplied becomes straight")
        << int(QImage::Format_ARGB32_Premultiplied) << QSize(50, 20) << int(kAlphaFormat);
    QTest::newRow("grey becomes 24-bit") << int(QImage::Format_Grayscale8) << QSize(9, 9) << int(kOpaqueFormat);
}

void TestResample::sizeAndFormat()
{
    QFETCH(int, inFormat);
    QFETCH(QSize, target);
    QFETCH(int, outFormat);

    // A 31 x 23 pattern in the given format, so both axes change size in every row.
    const QImage result = resample(pattern(31, 23, QImage::Format(inFormat)), target.width(), target.height());
    QCOMPARE(result.size(), target);
    QCOMPARE(int(result.format()), outFormat);
}

void TestResample::invalidRequestsGiveNullImage()
{
    const QImage image = pattern(10, 10, kOpaqueFormat);
    // Zero or negative target sides and a null source each give a null image.
    QVERIFY(resample(image, 0, 10).isNull());
    QVERIFY(resample(image, 10, 0).isNull());
    QVERIFY(resample(image, -3, -3).isNull());
    QVERIFY(resample(QImage(), 10, 10).isNull());
}

void TestResample::identitySizeKeepsPixels_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("24-bit") << int(kOpaqueFormat);
    QTest::newRow("32-bit alpha") << int(kAlphaFormat);
}

void TestResample::identitySizeKeepsPixels()
{
    QFETCH(int, format);
    const QImage image = pattern(37, 19, QImage::Format(format));
    // Same size in and out: pixels and format must be identical, with no tolerance.
    const QImage result = resample(image, 37, 19);
    QCOMPARE(result.format(), image.format());
    const QString difference = compareImages(result, image);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestResample::transparentColourDoesNotBleed()
{
    // Opaque blue on the left, fully transparent red on the right: only blue may
    // show anywhere, however the edge is filtered.
    QImage image(24, 16, kAlphaFormat);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 12 ? qRgba(0, 0, 255, 255) : qRgba(255, 0, 0, 0));

    // One shrink and one enlargement, since the edge is filtered differently in each direction.
    for (const QSize size : {QSize(9, 5), QSize(55, 37)}) {
        const QImage result = resample(image, size.width(), size.height());
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                const QRgb p = result.pixel(x, y);
                // Only pixels with some alpha are checked, because a fully transparent pixel's
                // colour does not show.
                if (qAlpha(p) > 0)
                    QVERIFY2(qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 255,
                             qPrintable(QStringLiteral("pixel (%1,%2) of %3x%4 is #%5")
                                            .arg(x).arg(y).arg(size.width()).arg(size.height())
                                            .arg(p, 8, 16, QLatin1Char('0'))));
            }
        // The corners stay fully opaque and fully transparent, so both sides of the edge survive
        // at either size.
        QCOMPARE(qAlpha(result.pixel(0, 0)), 255);
        QCOMPARE(qAlpha(result.pixel(result.width() - 1, 0)), 0);
    }
}

void TestResample::onePixelWideMatchesItsColumn()
{
    // A one-pixel-wide image resampled in height must give exactly the column
    // of a wider image whose columns are all alike, and likewise across.
    QImage column(1, 40, kOpaqueFormat);
    QImage wide(5, 40, kOpaqueFormat);
    for (int y = 0; y < 40; ++y) {
        const QRgb c = qRgb(y * 6, 255 - y * 6, (y * 37) % 256);
        column.setPixel(0, y, c);
        for (int x = 0; x < 5; ++x)
            wide.setPixel(x, y, c);
    }
    // Target heights below, just below and above the 40-pixel source.
    for (const int height : {9, 39, 97}) {
        const QImage thin = resample(column, 1, height);
        const QImage full = resample(wide, 5, height);
        QCOMPARE(thin.size(), QSize(1, height));
        // Column 2 of the 5-wide result stands for all of its identical columns.
        QString difference = compareImages(thin, full.copy(2, 0, 1, height));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        // QTransform(0, 1, 1, 0, 0, 0) swaps x and y, turning the column into a row; resampling
        // that row in width must give the transposed height result.
        const QImage across = resample(column.transformed(QTransform(0, 1, 1, 0, 0, 0)), height, 1);
        QCOMPARE(across.size(), QSize(height, 1));
        difference = compareImages(across, thin.transformed(QTransform(0, 1, 1, 0, 0, 0)));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void TestResample::extremeRatios_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("wide strip to a dot") << QSize(4000, 3) << QSize(1, 1);
    QTest::newRow("dot to a page") << QSize(1, 1) << QSize(600, 400);
    QTest::newRow("tall to flat") << QSize(2, 3000) << QSize(300, 1);
    QTest::newRow("flat to tall") << QSize(3000, 1) << QSize(1, 2000);
}

void TestResample::extremeRatios()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);

    // A flat colour stays exactly that colour only when every output pixel's
    // weights add up to one.
    const QColor colour(200, 90, 30, 160);
    for (const QImage::Format format : {kOpaqueFormat, kAlphaFormat}) {
        const QImage image = solid(from.width(), from.height(), colour, format);
        const QImage result = resample(image, to.width(), to.height());
        QCOMPARE(result.size(), to);
        const QString difference = compareImages(result, solid(to.width(), to.height(), colour, format));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Half white, half black along the long side averages to mid grey.
    if (to != QSize(1, 1))
        return;
    QImage halves(from, kOpaqueFormat);
    halves.fill(Qt::black);
    // For 4000 x 3, across is true and columns 0 to 1999 are white. The mean, 127.5, must come out
    // as 127, 128 or 129.
    const bool across = from.width() >= from.height();
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x)
            if ((across ? x * 2 < from.width() : y * 2 < from.height()))
                halves.setPixel(x, y, qRgb(255, 255, 255));
    const int grey = qRed(resample(halves, 1, 1).pixel(0, 0));
    QVERIFY2(std::abs(grey - 128) <= 1, qPrintable(QString::number(grey)));
}

void TestResample::largeImageAgreesWithAxisByAxis_data()
{
    QTest::addColumn<QSize>("to");
    QTest::addColumn<bool>("acrossFirst");
    // The axis with the larger scale factor is filtered first.
    QTest::newRow("across first") << QSize(700, 800) << true;
    QTest::newRow("down first") << QSize(610, 900) << false;
}

void TestResample::largeImageAgreesWithAxisByAxis()
{
    QFETCH(QSize, to);
    QFETCH(bool, acrossFirst);

    // Large enough to be split across threads; going one axis at a time, in the
    // same order, takes other paths and only rounds once more in between.
    const QImage image = pattern(1300, 1700, kOpaqueFormat);
    const QImage direct = resample(image, to.width(), to.height());
    // 1300 x 1700 to 700 x 800 scales across by 0.54 and down by 0.47, so across goes first; 610 x
    // 900 gives 0.47 and 0.53, so down goes first. halfway applies only that first axis, and the
    // second call finishes the other.
    const QImage halfway = acrossFirst ? resample(image, to.width(), image.height())
                                       : resample(image, image.width(), to.height());
    // One level is allowed for the extra rounding of the intermediate image.
    const QString difference = compareImages(direct, resample(halfway, to.width(), to.height()), 1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestResample)
#include "test_resample.moc"
