// Reading picture files: every format against another program's pictures, by
// content whatever the extension says, upright, and never beyond the budget.
#include "platform/imagefile/ImageFiles.h"
#include "platform/imagefile/Jpeg2000.h"

#include "ImageCompare.h"
#include "MadePictures.h"
#include "TestEnv.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace tess::imagefile;
using testenv::contentOf;
using testenv::writeFile;

namespace {

// Resolves a name inside the imagefile folder of the test data.
QString fixture(const QString &name)
{
    return testenv::dataPath(QStringLiteral("imagefile/") + name);
}

// Decodes with Qt's own readers rather than readImage, so the reference does not depend on the
// code under test; a file Qt cannot read gives a null image.
QImage decodedByQt(const QString &name)
{
    return QImage(fixture(name));
}

// The most memory the process has held so far, in kilobytes.
long peakKilobytes()
{
    // ru_maxrss is the process's high-water mark and never falls, so a later value minus an
    // earlier one shows only how far a call raised the peak, and 0 when it stayed below an earlier
    // peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Wraps the bytes in an in-memory read-only QBuffer, so rows can feed made-up bytes to readImage
// with any file name and pixel budget.
ReadResult readBytes(const QByteArray &bytes, const QString &name, qint64 budget = tess::imaging::kMaxPicturePixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readImage(buffer, name, budget);
}

} // namespace

// Lets the enum be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(tess::imagefile::ImageFormat)

class TestImageFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest runs each slot once for every row its _data slot adds, named after the row.
    void initTestCase();
    void read_data();
    void read();
    void readByContent_data();
    void readByContent();
    void exifOrientation_data();
    void exifOrientation();
    void refused_data();
    void refused();
    void truncated_data();
    void truncated();
};

// Runs once before any row; a failure here stops the run instead of letting the TIFF and WebP rows
// fail one by one.
void TestImageFiles::initTestCase()
{
    // TIFF and WebP come from Qt's image format plugins, a package of their own.
    QVERIFY2(canRead(ImageFormat::Tiff) && canRead(ImageFormat::WebP), "qt6-image-formats-plugins is not installed");
}

// Each row names a fixture, a PNG decoded by Qt that it must match within the tolerance handed to
// compareImages, and the format the reader must detect.
void TestImageFiles::read_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected"); // the same picture as PNG, decoded by Qt's PNG reader
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<ImageFormat>("format");

    const QString rgb = QStringLiteral("reference.png");
    const QString alpha = QStringLiteral("reference_alpha.png");
    QTest::newRow("PNG") << rgb << rgb << 0 << ImageFormat::Png;
    QTest::newRow("PNG with transparency") << alpha << alpha << 0 << ImageFormat::Png;
    QTest::newRow("grey PNG") << "grey.png" << "grey.png" << 0 << ImageFormat::Png;
    // The 16-bit PNG is compared with an 8-bit PNG and a tolerance of 1, since the reader returns
    // eight bits a channel.
    QTest::newRow("16-bit PNG") << "ramp16.png" << "ramp16_8bit.png" << 1 << ImageFormat::Png;
    QTest::newRow("JPEG") << "photo.jpg" << "photo_decoded.png" << 2 << ImageFormat::Jpeg;
    QTest::newRow("CMYK JPEG") << "cmyk.jpg" << "cmyk_decoded.png" << 3 << ImageFormat::Jpeg;
    QTest::newRow("BMP") << "picture.bmp" << rgb << 0 << ImageFormat::Bmp;
    QTest::newRow("TIFF") << "picture.tif" << rgb << 0 << ImageFormat::Tiff;
    // Qt keeps TIFF transparency premultiplied, which rounds.
    QTest::newRow("TIFF with transparency") << "picture_alpha.tif" << alpha << 1 << ImageFormat::Tiff;
    QTest::newRow("WebP") << "picture.webp" << rgb << 0 << ImageFormat::WebP;
    QTest::newRow("WebP with transparency") << "picture_alpha.webp" << alpha << 0 << ImageFormat::WebP;
    // The JP2 rows share reference.png with the BMP, TIFF and WebP rows, so every format must
    // decode the same 48 x 32 picture to the same pixels.
    QTest::newRow("JP2") << "picture.jp2" << rgb << 0 << ImageFormat::Jp2;
    QTest::newRow("JP2 with transparency") << "picture_alpha.jp2" << alpha << 0 << ImageFormat::Jp2;
    QTest::newRow("grey JP2") << "grey.jp2" << "grey.png" << 0 << ImageFormat::Jp2;
    // Sixteen bits a channel in JPEG 2000 must still come out equal to the 8-bit reference,
    // tolerance 0.
    QTest::newRow("16-bit JP2") << "picture16.jp2" << rgb << 0 << ImageFormat::Jp2;
    QTest::newRow("J2K codestream") << "picture.j2k" << rgb << 0 << ImageFormat::J2k;
}

// Reads through readImageFile, the path-based entry point, then checks the detected format, the
// QImage pixel format and the pixels in turn.
void TestImageFiles::read()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QFETCH(int, tolerance);
    QFETCH(ImageFormat, format);

    const ReadResult result = readImageFile(fixture(file));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.format, format);
    const QImage reference = decodedByQt(expected);
    QVERIFY(!reference.isNull());
    // Eight bits a channel, transparency only where the file has it.
    QCOMPARE(result.image.format(), reference.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    const QString difference = compareImages(result.image, reference, tolerance, AlphaCompare::Premultiplied);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Each row copies a fixture under a name whose extension names another format, an unknown one or
// none at all.
void TestImageFiles::readByContent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("savedAs");
    QTest::addColumn<ImageFormat>("format");

    QTest::newRow("JPEG named .png") << "photo.jpg" << "card.png" << ImageFormat::Jpeg;
    QTest::newRow("PNG named .jpg") << "reference.png" << "card.jpg" << ImageFormat::Png;
    QTest::newRow("JP2 named .jpg") << "picture.jp2" << "card.jpg" << ImageFormat::Jp2;
    QTest::newRow("J2K named .jp2") << "picture.j2k" << "card.jp2" << ImageFormat::J2k;
    QTest::newRow("WebP named .bmp") << "picture.webp" << "card.bmp" << ImageFormat::WebP;
    QTest::newRow("TIFF named .webp") << "picture.tif" << "card.webp" << ImageFormat::Tiff;
    QTest::newRow("PNG without extension") << "reference.png" << "card" << ImageFormat::Png;
    QTest::newRow("BMP with an unknown extension") << "picture.bmp" << "card.dat" << ImageFormat::Bmp;
}

// The result is compared with the same fixture read under its own name, so the file name may
// change nothing about the pixels.
void TestImageFiles::readByContent()
{
    QFETCH(QString, file);
    QFETCH(QString, savedAs);
    QFETCH(ImageFormat, format);

    // The temporary folder and the copy in it are removed when dir goes out of scope at the end of
    // the row.
    QTemporaryDir dir;
    const QString path = dir.filePath(savedAs);
    QVERIFY(writeFile(path, contentOf(fixture(file))));
    const ReadResult result = readImageFile(path);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.format, format);
    const QString difference = compareImages(result.image, readImageFile(fixture(file)).image);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Maps EXIF orientation values to turns: 1 to 0, 3 to 180, 6 to 90 and 8 to 270 degrees clockwise.
void TestImageFiles::exifOrientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("clockwise"); // degrees a viewer turns the stored picture

    QTest::newRow("upright") << 1 << 0;
    QTest::newRow("upside down") << 3 << 180;
    QTest::newRow("phone held upright") << 6 << 90;
    QTest::newRow("phone held the other way") << 8 << 270;
}

// The expected picture is the untouched JPEG read by the same reader and then turned, so only the
// turning is under test: with orientation 6 a 48 x 32 photo must come out 32 x 48.
void TestImageFiles::exifOrientation()
{
    QFETCH(int, orientation);
    QFETCH(int, clockwise);

    const QByteArray stored = contentOf(fixture(QStringLiteral("photo.jpg")));
    const ReadResult result = readBytes(madepictures::withExifOrientation(stored, quint16(orientation)),
                                        QStringLiteral("phone.jpg"));
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QImage expected = readBytes(stored, QStringLiteral("photo.jpg")).image.transformed(QTransform().rotate(clockwise));
    const QString difference = compareImages(result.image, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Every row must be refused; budget is the most pixels the reader may accept.
void TestImageFiles::refused_data()
{
    using namespace madepictures;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("budget");

    const qint64 full = tess::imaging::kMaxPicturePixels;
    // Each fixture holds 48 x 32 = 1536 pixels, so a budget of 1000 refuses even valid files.
    const qint64 small = 1000; // fewer pixels than the 48 x 32 fixtures hold
    QTest::newRow("empty file") << QByteArray() << "card.png" << full;
    QTest::newRow("text named .jpg") << QByteArray("not a picture at all") << "card.jpg" << full;
    // 20000 x 20000 is 400,000,000 pixels from a file of a few kilobytes.
    QTest::newRow("PNG bomb 20000 x 20000") << pngBomb(20000, 20000) << "bomb.png" << full;
    QTest::newRow("JPEG claiming 60000 x 60000")
        << withJpegSize(contentOf(fixture(QStringLiteral("photo.jpg"))), 60000, 60000) << "big.jpg" << full;
    QTest::newRow("J2K claiming 100000 x 100000")
        << codestream(100000, 100000, 100000, 100000, 3) << "big.j2k" << full;
    // Width times height is just under 2^64, beyond the range of a qint64 pixel count.
    QTest::newRow("J2K claiming the largest size it can")
        << codestream(0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 3) << "largest.j2k" << full;
    QTest::newRow("J2K of five components") << codestream(16, 16, 16, 16, 5) << "five.j2k" << full;
    // A 256 x 256 picture cut into 1 x 1 tiles: a small picture with 65536 tiles.
    QTest::newRow("J2K of 65536 tiles") << codestream(256, 256, 1, 1, 1) << "tiles.j2k" << full;
    // An 8 x 8 single-component codestream whose palette alone would turn it into 200 channels.
    QTest::newRow("JP2 whose palette makes 200 channels")
        << jp2WithPalette(codestream(8, 8, 8, 8, 1), 200) << "palette.jp2" << full;
    QTest::newRow("JP2 header without a codestream")
        << contentOf(fixture(QStringLiteral("picture.jp2"))).left(80) << "short.jp2" << full;
    // Each fixture is offered again with the 1000-pixel budget, which every one of them exceeds.
    for (const char *name : {"reference.png", "photo.jpg", "picture.bmp", "picture.tif", "picture.webp", "picture.jp2"})
        QTest::addRow("%s over a budget of 1000 pixels", name)
            << contentOf(fixture(QLatin1String(name))) << QString::fromLatin1(name) << small;
}

// A refusal must leave no image, a non-empty error and format None, and raise the memory peak by
// under 64 MB (64 * 1024 kB).
void TestImageFiles::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(qint64, budget);

    const long peakBefore = peakKilobytes();
    const ReadResult result = readBytes(bytes, name, budget);
    QVERIFY(!result.ok());
    QVERIFY(result.image.isNull());
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(result.format, ImageFormat::None);
    // Refused from the header: nothing near the claimed picture was ever held.
    QVERIFY2(peakKilobytes() - peakBefore < 64 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 kB").arg(peakKilobytes() - peakBefore)));
}

// partial is true where a cut file still reads, at full size, with what it holds.
void TestImageFiles::truncated_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("partial"); // shows what it got, or gives no picture at all

    QTest::newRow("JPEG") << "photo.jpg" << true;
    QTest::newRow("JP2") << "picture.jp2" << false;
    QTest::newRow("PNG") << "reference.png" << false;
    QTest::newRow("WebP") << "picture_alpha.webp" << false;
    QTest::newRow("TIFF") << "picture.tif" << false;
    QTest::newRow("BMP") << "picture.bmp" << true;
}

// Each file is cut to 90% and then 60% of its bytes, truncated to whole bytes: a 10000-byte file
// is read as 9000 and then 6000 bytes.
void TestImageFiles::truncated()
{
    QFETCH(QString, file);
    QFETCH(bool, partial);

    const QByteArray whole = contentOf(fixture(file));
    const ReadResult complete = readBytes(whole, file);
    QVERIFY(complete.ok());
    for (const double kept : {0.9, 0.6}) {
        const ReadResult result = readBytes(whole.left(qsizetype(whole.size() * kept)), file);
        if (!partial) {
            QVERIFY(!result.ok());
            QVERIFY(!result.error.isEmpty());
            continue;
        }
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.image.size(), complete.image.size());
    }
    // For JPEG the first eight rows of the 90% cut must equal the complete picture's, so the
    // partial picture is real content and not filler.
    if (file.endsWith(QLatin1String(".jpg"))) {
        // The rows before the cut are the picture's own.
        const ReadResult cut = readBytes(whole.left(whole.size() * 9 / 10), file);
        const QString difference = compareImages(cut.image.copy(0, 0, cut.image.width(), 8),
                                                 complete.image.copy(0, 0, complete.image.width(), 8));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

// Builds main around a QCoreApplication; the moc include is needed because the Q_OBJECT class
// lives in this .cpp.
QTEST_GUILESS_MAIN(TestImageFiles)
#include "test_image_files.moc"
