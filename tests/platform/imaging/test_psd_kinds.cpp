// Templates that other editors write besides 8-bit RGB PSD: 16 bits per channel,
// CMYK and the large-document format (PSB). Each must load like its 8-bit RGB twin.

#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"

#include "ImageCompare.h"
#include "PsdFixtures.h"
#include "SkipOrFail.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

using namespace tess::imaging;
using namespace psdfixtures;

namespace {

// Interpreter used twice by layersMatchPsdTools: once to check that psd_tools, numpy and PIL
// import, and once to run kPsdToolsDecode. If the import check exits nonzero, the row goes to
// TESS_SKIP_OR_FAIL.
const QString kPython = QStringLiteral("/usr/bin/python3");

// 16-bit samples and the 8-bit values they stand for: v x 255 / 65535 rounded to
// the nearest, worked out by hand on both sides of every half.
const QList<quint16> kWide{0, 128, 129, 257, 385, 386, 32767, 32768, 65278, 65406, 65407, 65535};
// Pairs with kWide by index, twelve values each, so the two lists fill a 6 x 2 plane. Each pair
// sits on one side of a rounding half: 128 x 255 / 65535 is 0.498 and gives 0, while 129 gives
// 0.502 and 1. In the same way 385 and 386 give 1 and 2, and 65406 and 65407 give 254 and 255. 257
// and 65278 are 1 x 257 and 254 x 257, so they land exactly.
const QList<quint8> kNarrow{0, 0, 1, 1, 1, 2, 127, 128, 254, 254, 255, 255};

// Takes the list by value and reverses that copy, so kWide and kNarrow themselves keep their
// order.
template <typename T>
QList<T> reversed(QList<T> list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

// A 6 x 2 layer of three 16-bit planes: the samples, the same reversed (whose
// differences wrap below zero under prediction), and the samples again.
LayerSpec wideLayer(const std::function<QByteArray(const QList<quint16> &)> &code)
{
    // Only right and bottom are set, so the 6 x 2 bounds rely on LayerSpec's default top and left;
    // the callers build a canvas 6 wide to match.
    LayerSpec l;
    l.right = 6;
    l.bottom = 2;
    // Plane 1 runs from high to low while planes 0 and 2 rise, so swapped channels show up. Under
    // predicted ZIP, plane 1's falling values also force the stored differences to wrap below
    // zero.
    const QList<quint16> planes[3] = {kWide, reversed(kWide), kWide};
    // Channel ids 0, 1 and 2 in order; code encodes each plane in whatever form the test row
    // chooses: raw, RLE or ZIP.
    for (qint16 c = 0; c < 3; ++c)
        l.channels.append({c, code(planes[c])});
    return l;
}

QImage wideLayerPixels()
{
    // The expected decode of wideLayer. Red and blue take kNarrow and green takes kNarrow
    // reversed. Sample i goes to column i % 6 and row i / 6, so i = 7 lands at (1, 1).
    QImage image(6, 2, kOpaqueFormat);
    const QList<quint8> back = reversed(kNarrow);
    for (int i = 0; i < 12; ++i)
        image.setPixel(i % 6, i / 6, qRgb(kNarrow[i], back[i], kNarrow[i]));
    return image;
}

// Cuts a plane into equal pieces, one per row, for rle; any bytes past rows x (size / rows) are
// dropped. For example, 12 big-endian 16-bit samples are 24 bytes, and 2 rows make two pieces of
// 12 bytes, six samples each.
QList<QByteArray> rowsOf(const QByteArray &plane, int rows)
{
    QList<QByteArray> out;
    const int length = int(plane.size()) / rows;
    for (int r = 0; r < rows; ++r)
        out.append(plane.mid(r * length, length));
    return out;
}

// CMYK pixels as stored (ink inverted: 255 is none) and the RGB each gives,
// red = cyan x black / 255 rounded, worked out by hand.
struct CmykCase
{
    // Stored, inverted ink values, one per plate, and the opaque colour the reader must produce
    // from them when no colour profile is present.
    quint8 c, m, y, k;
    QRgb rgb;
};
// One 8-pixel row. Each expected channel is the ink value times k / 255, rounded: 128 x 128 / 255
// is 64.25 and gives red 64, and 200 x 51 / 255 is exactly 40.
const CmykCase kCmyk[] = {
    {255, 255, 255, 255, qRgb(255, 255, 255)}, // no ink
    {0, 0, 0, 255, qRgb(0, 0, 0)},             // full cyan, magenta and yellow
    {255, 255, 255, 0, qRgb(0, 0, 0)},         // full black
    {128, 64, 200, 128, qRgb(64, 32, 100)},    // 64.25, 32.13, 100.39
    {1, 254, 127, 255, qRgb(1, 254, 127)},
    {200, 100, 50, 51, qRgb(40, 20, 10)},
    {255, 170, 85, 127, qRgb(127, 85, 42)},    // 127, 84.67, 42.33
    {77, 3, 250, 254, qRgb(77, 3, 249)},       // 76.70, 2.99, 249.02
};
// Width of every CMYK fixture; the channel planes, the layer bounds and the expected image all
// take their length from it.
constexpr int kCmykCount = int(std::size(kCmyk));

// Builds one channel's stored row, taking c, m, y or k from each kCmyk entry for channel 0 to 3.
// With wide set, each value becomes v x 257 big-endian: 255 becomes 65535 and 128 becomes 32896,
// which rounds back to exactly 128.
QByteArray cmykPlane(int channel, bool wide)
{
    QByteArray plane;
    for (const CmykCase &p : kCmyk) {
        const quint8 v = channel == 0 ? p.c : channel == 1 ? p.m : channel == 2 ? p.y : p.k;
        if (wide)
            put16(plane, quint16(v * 257)); // the same value at 16 bits
        else
            plane.append(char(v));
    }
    return plane;
}

QImage cmykPixels()
{
    // A single row of kCmykCount pixels in kOpaqueFormat, the format a CMYK layer without
    // transparency is expected to load as.
    QImage image(kCmykCount, 1, kOpaqueFormat);
    for (int x = 0; x < kCmykCount; ++x)
        image.setPixel(x, 0, kCmyk[x].rgb);
    return image;
}

// Reads in-memory file bytes and returns the bitmap of the file's single layer. If readPsd fails,
// the result is a null image and readPsd sets the error. Any layer count other than one also gives
// a null image, with the count as the error, so callers only need to test isNull. error is written
// through directly and must not be null.
QImage loadedLayer(const QByteArray &file, QString *error)
{
    PsdDocument doc;
    if (!readPsd(file, doc, error))
        return {};
    if (doc.layers.size() != 1) {
        *error = QStringLiteral("%1 layers").arg(doc.layers.size());
        return {};
    }
    return doc.layers[0].bitmap();
}

// psd-tools decodes each layer of `file` (its stored samples, as fractions of
// their range) into layer<N>.png in `folder`: to 8 bits by rounding, CMYK to RGB
// as ink inverted times black inverted. Prints each layer's bounds as JSON.
const char *const kPsdToolsDecode = R"(
import json, sys
import numpy as np
from PIL import Image
from psd_tools import PSDImage
from psd_tools.constants import ColorMode
psd = PSDImage.open(sys.argv[1])
bounds = []
for i, layer in enumerate(psd):
    colour = layer.numpy('color').astype(np.float64)
    if psd.color_mode == ColorMode.CMYK:
        colour = colour[:, :, :3] * colour[:, :, 3:4]
    elif colour.shape[2] == 1:
        colour = np.repeat(colour, 3, axis=2)
    shape = layer.numpy('shape')
    planes = colour if shape is None else np.concatenate([colour, shape.astype(np.float64)], axis=2)
    pixels = np.rint(planes * 255).astype(np.uint8)
    Image.fromarray(pixels, 'RGB' if shape is None else 'RGBA').save('%s/layer%d.png' % (sys.argv[2], i))
    bounds.append([layer.left, layer.top, layer.width, layer.height])
print(json.dumps(bounds))
)";

} // namespace

// Checks 16-bit, CMYK and PSB files in two ways. Stored files are compared with their 8-bit RGB
// twin or with psd-tools; files built by PsdFixtures are compared with pixels whose exact decode
// was worked out by hand.
class TestPsdKinds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsLikeItsRgbTwin_data();
    void loadsLikeItsRgbTwin();
    void layersMatchPsdTools_data();
    void layersMatchPsdTools();
    void sixteenBitRounded_data();
    void sixteenBitRounded();
    void cmykWithoutProfile_data();
    void cmykWithoutProfile();
    void largeDocumentBlocks_data();
    void largeDocumentBlocks();
    void largeDocumentBeyondPsdLimits();
};

// Each row gives a file under psd/ in the test data, the 8-bit file it must match, and the
// per-channel difference allowed. CMYK files pair with an RGB file of the same colours, and 16-bit
// greyscale pairs with 8-bit greyscale.
void TestPsdKinds::loadsLikeItsRgbTwin_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("twin");
    QTest::addColumn<int>("tolerance");
    const QString rgb8 = QStringLiteral("imagemagick_rgb8.psd");
    QTest::newRow("16-bit RGB, RLE") << "imagemagick_rgb16.psd" << rgb8 << 0;
    QTest::newRow("16-bit RGB, ZIP") << "imagemagick_rgb16_zip.psd" << rgb8 << 0;
    QTest::newRow("16-bit RGB, ZIP with prediction") << "psdtools_rgb16_predicted.psd" << rgb8 << 0;
    QTest::newRow("16-bit RGB, layers in Lr16") << "psdtools_rgb16_lr16.psd" << rgb8 << 0;
    QTest::newRow("16-bit greyscale") << "imagemagick_grey16.psd" << "imagemagick_grey8.psd" << 0;
    QTest::newRow("CMYK") << "imagemagick_cmyk8.psd" << "imagemagick_cmyk8_rgb8.psd" << 0;
    // Black scales colours already brought to 8 bits: one level off at most.
    QTest::newRow("16-bit CMYK") << "imagemagick_cmyk16.psd" << "imagemagick_cmyk16_rgb8.psd" << 1;
    QTest::newRow("PSB by ImageMagick") << "imagemagick_rgb8.psb" << rgb8 << 0;
    QTest::newRow("16-bit PSB by ImageMagick") << "imagemagick_rgb16.psb" << rgb8 << 0;
    QTest::newRow("PSB by ag-psd, RLE") << "agpsd_rle.psb" << rgb8 << 0;
    QTest::newRow("PSB by ag-psd, ZIP") << "agpsd_zip.psb" << rgb8 << 0;
    QTest::newRow("16-bit CMYK PSB, layers in Lr16") << "psdtools_cmyk16_lr16.psb" << "imagemagick_cmyk16_rgb8.psd"
                                                     << 1;
}

// What printing uses, the layered load, gives the same layers as from the twin:
// count, bounds, names, visibility, opacity, resolution and every pixel.
void TestPsdKinds::loadsLikeItsRgbTwin()
{
    QFETCH(QString, file);
    QFETCH(QString, twin);
    QFETCH(int, tolerance);
    LayeredImage image;
    LayeredImage expected;
    QString error;
    // Both files go through the same path-based layered load, so any difference comes from how the
    // format is read, not from a different reader.
    QVERIFY2(loadPsdLayers(image, testenv::dataPath("psd/" + file), &error), qPrintable(error));
    QVERIFY2(loadPsdLayers(expected, testenv::dataPath("psd/" + twin), &error), qPrintable(error));
    // Every twin has three layers. Checking this first stops a twin that failed to load its layers
    // from making the loop below pass without comparing anything.
    QCOMPARE(expected.layerCount(), 3);
    QCOMPARE(image.layerCount(), expected.layerCount());
    QCOMPARE(image.dpiX(), expected.dpiX());
    QCOMPARE(image.dpiY(), expected.dpiY());
    // The 300 dpi check uses a margin of 0.01 rather than exact equality; only the two files' own
    // values must match exactly.
    QVERIFY(std::abs(image.dpiX() - 300) < 0.01);
    for (int i = 0; i < expected.layerCount(); ++i) {
        const Layer &ours = image.layer(i);
        const Layer &theirs = expected.layer(i);
        QCOMPARE(ours.rect(), theirs.rect());
        QCOMPARE(ours.name, theirs.name);
        QCOMPARE(ours.visible, theirs.visible);
        QCOMPARE(ours.opacity, theirs.opacity);
        const QString diff = compareImages(ours.bitmap(), theirs.bitmap(), tolerance);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(diff)));
    }
    // Layers 1 and 2 have the same bounds in every fixture, and layer 2 carries transparency. A
    // twin that lost its offsets or its alpha therefore cannot slip past the comparison.
    QCOMPARE(image.layer(1).rect(), QRect(7, 5, 21, 13));
    QCOMPARE(image.layer(2).rect(), QRect(25, 15, 17, 11));
    QVERIFY(image.layer(2).bitmap().hasAlphaChannel());
}

// Same files as loadsLikeItsRgbTwin_data, now checked against psd-tools' own decode; tolerance 1
// again applies only to 16-bit CMYK.
void TestPsdKinds::layersMatchPsdTools_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("16-bit RGB, RLE") << "imagemagick_rgb16.psd" << 0;
    QTest::newRow("16-bit RGB, ZIP") << "imagemagick_rgb16_zip.psd" << 0;
    QTest::newRow("16-bit RGB, ZIP with prediction") << "psdtools_rgb16_predicted.psd" << 0;
    QTest::newRow("16-bit RGB, layers in Lr16") << "psdtools_rgb16_lr16.psd" << 0;
    QTest::newRow("16-bit greyscale") << "imagemagick_grey16.psd" << 0;
    QTest::newRow("CMYK") << "imagemagick_cmyk8.psd" << 0;
    QTest::newRow("16-bit CMYK") << "imagemagick_cmyk16.psd" << 1;
    QTest::newRow("PSB") << "imagemagick_rgb8.psb" << 0;
    QTest::newRow("16-bit PSB") << "imagemagick_rgb16.psb" << 0;
    QTest::newRow("PSB by ag-psd, RLE") << "agpsd_rle.psb" << 0;
    QTest::newRow("PSB by ag-psd, ZIP") << "agpsd_zip.psb" << 0;
    QTest::newRow("16-bit CMYK PSB, layers in Lr16") << "psdtools_cmyk16_lr16.psb" << 1;
}

void TestPsdKinds::layersMatchPsdTools()
{
    QFETCH(QString, file);
    QFETCH(int, tolerance);
    // Checks for the Python modules before running the script. Without them, the row skips or
    // fails as TESS_SKIP_OR_FAIL decides, rather than failing inside the script.
    if (QProcess::execute(kPython, {"-c", "import psd_tools, numpy, PIL"}) != 0)
        TESS_SKIP_OR_FAIL("python3-psd-tools is not installed");
    const QString path = testenv::dataPath("psd/" + file);
    // Holds the layer<N>.png files the script writes; the folder is removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    QProcess process;
    // The script receives the data path as sys.argv[1] and the folder as sys.argv[2]. It has up to
    // 120 seconds to finish, and a nonzero exit reports its stderr as the failure message.
    process.start(kPython, {"-c", kPsdToolsDecode, path, dir.path()});
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    // A JSON array of [left, top, width, height], one entry per layer in psd-tools' order. Output
    // that fails to parse gives an empty array, which passes the count check only if readPsd also
    // finds no layers.
    const QJsonArray bounds = QJsonDocument::fromJson(process.readAllStandardOutput()).array();

    PsdDocument doc;
    QString error;
    // Reads the same path with readPsd rather than the layered load, so layer i here corresponds
    // directly to psd-tools' layer i.
    QVERIFY2(readPsd(path, doc, &error), qPrintable(error));
    QCOMPARE(int(doc.layers.size()), bounds.size());
    for (int i = 0; i < bounds.size(); ++i) {
        const QJsonArray b = bounds[i].toArray();
        const Layer &layer = doc.layers[size_t(i)];
        QCOMPARE(layer.rect(), QRect(b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt()));
        const QImage expected(dir.filePath(QStringLiteral("layer%1.png").arg(i)));
        QVERIFY(!expected.isNull());
        // The script writes RGBA only when psd-tools reports a transparency shape, so this check
        // requires the reader to keep or drop alpha in exactly the same cases.
        QCOMPARE(layer.bitmap().hasAlphaChannel(), expected.hasAlphaChannel());
        const QString diff = compareImages(layer.bitmap(), expected, tolerance);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(diff)));
    }
}

// Each row is a single-layer 16-bit file built from wideLayer, one row per encoding and per
// container, and every row must decode to wideLayerPixels.
void TestPsdKinds::sixteenBitRounded_data()
{
    QTest::addColumn<QByteArray>("file");
    // version 1 builds a PSD and version 2 a PSB; the canvas is 6 wide to match wideLayer.
    const auto rgb16 = [](quint16 version, const std::function<QByteArray(const QList<quint16> &)> &code) {
        FileSpec s;
        s.version = version;
        s.depth = 16;
        s.width = 6;
        s.layers = {wideLayer(code)};
        return build(s);
    };
    // Splits each 6 x 2 plane into its two rows before RLE. The flag passed to rle is true exactly
    // where the file is a PSB.
    const auto rleOf = [](bool wide) {
        return [wide](const QList<quint16> &v) { return rle(rowsOf(bigEndian16(v), 2), wide); };
    };
    QTest::newRow("raw") << rgb16(1, [](const QList<quint16> &v) { return raw(bigEndian16(v)); });
    QTest::newRow("RLE") << rgb16(1, rleOf(false));
    // zip16 takes the row width, 6, and whether to apply prediction; the reversed plane makes
    // predicted differences fall below zero.
    QTest::newRow("ZIP") << rgb16(1, [](const QList<quint16> &v) { return zip16(v, 6, false); });
    QTest::newRow("ZIP with prediction") << rgb16(1, [](const QList<quint16> &v) { return zip16(v, 6, true); });
    QTest::newRow("PSB, RLE") << rgb16(2, rleOf(true));
    QTest::newRow("PSB, ZIP with prediction") << rgb16(2, [](const QList<quint16> &v) { return zip16(v, 6, true); });

    FileSpec lr16;
    lr16.depth = 16;
    lr16.width = 6;
    lr16.layers = {wideLayer(rleOf(false))};
    lr16.layerBlockKey = "Lr16";
    QTest::newRow("layers in Lr16") << build(lr16);
    // The same Lr16 file, now preceded by a layer count of zero; the reader must still go on to
    // find the layers in Lr16.
    lr16.zeroCountBeforeBlock = true;
    QTest::newRow("layers in Lr16 after a count of none") << build(lr16);
    // Reset before reuse, so the PSB row differs from the plain Lr16 row only in version and in
    // its RLE row lengths.
    lr16.zeroCountBeforeBlock = false;
    lr16.version = 2;
    lr16.layers = {wideLayer(rleOf(true))};
    QTest::newRow("PSB, layers in Lr16") << build(lr16);

    // A flattened file: the composite's planes follow each other.
    FileSpec flat;
    // There are no layer records, so loadedLayer passes only if readPsd returns the composite as
    // the document's one layer.
    flat.depth = 16;
    flat.width = 6;
    // 36 samples over 3 planes and 6 columns make 2 rows, the height wideLayerPixels expects.
    flat.composite = raw(bigEndian16(kWide + reversed(kWide) + kWide));
    QTest::newRow("composite, raw") << build(flat);
    flat.version = 2;
    // Six RLE rows: two rows for each of the three planes.
    flat.composite = rle(rowsOf(bigEndian16(kWide + reversed(kWide) + kWide), 6), true);
    QTest::newRow("PSB composite, RLE") << build(flat);
}

void TestPsdKinds::sixteenBitRounded()
{
    // Every row must load as kOpaqueFormat, since wideLayer has no transparency channel, and must
    // match the hand-rounded pixels exactly.
    QFETCH(QByteArray, file);
    QString error;
    const QImage layer = loadedLayer(file, &error);
    QVERIFY2(!layer.isNull(), qPrintable(error));
    QCOMPARE(layer.format(), kOpaqueFormat);
    const QString diff = compareImages(layer, wideLayerPixels());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestPsdKinds::cmykWithoutProfile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QImage>("expected");
    // Builds a one-row CMYK file of kCmyk. wide selects 16-bit planes, version 2 makes a PSB, and
    // alpha adds a transparency channel.
    const auto cmyk = [](bool wide, quint16 version, bool alpha) {
        FileSpec s;
        s.version = version;
        // Mode 4 is CMYK, stored with four colour channels.
        s.mode = 4;
        s.channels = 4;
        s.depth = wide ? 16 : 8;
        s.width = kCmykCount;
        s.height = 1;
        LayerSpec l;
        l.right = kCmykCount;
        l.bottom = 1;
        // Black first in the file: the reader still applies it last.
        for (qint16 c : {3, 0, 1, 2})
            l.channels.append({c, rle({cmykPlane(c, wide)}, version == 2)});
        // Channel -1 is the transparency channel, stored raw. The bytes are cut to one row, which
        // is two bytes per sample when wide.
        if (alpha)
            l.channels.append({-1, raw(QByteArray::fromHex("ff80000102fe7f40").left(kCmykCount * (wide ? 2 : 1)))});
        s.layers = {l};
        return build(s);
    };
    QTest::newRow("8-bit") << cmyk(false, 1, false) << cmykPixels();
    QTest::newRow("16-bit") << cmyk(true, 1, false) << cmykPixels();
    QTest::newRow("PSB") << cmyk(false, 2, false) << cmykPixels();
    // The expected result for the transparency row: the cmykPixels colours in kAlphaFormat, each
    // with the straight alpha from alphas that the transparency channel must yield.
    QImage withAlpha = cmykPixels().convertToFormat(kAlphaFormat);
    const int alphas[] = {0xff, 0x80, 0, 1, 2, 0xfe, 0x7f, 0x40};
    for (int x = 0; x < kCmykCount; ++x) {
        const QRgb p = withAlpha.pixel(x, 0);
        withAlpha.setPixel(x, 0, qRgba(qRed(p), qGreen(p), qBlue(p), alphas[x]));
    }
    QTest::newRow("8-bit with transparency") << cmyk(false, 1, true) << withAlpha;

    FileSpec flat;
    flat.mode = 4;
    flat.channels = 5; // an extra alpha plane after the four colours, unused
    flat.width = kCmykCount;
    flat.height = 1;
    // The composite planes follow one another in c, m, y, k order, then kCmykCount constant bytes
    // fill the fifth plane.
    flat.composite = raw(cmykPlane(0, false) + cmykPlane(1, false) + cmykPlane(2, false) + cmykPlane(3, false)
                         + QByteArray(kCmykCount, '\x10'));
    QTest::newRow("composite") << build(flat) << cmykPixels();
}

void TestPsdKinds::cmykWithoutProfile()
{
    QFETCH(QByteArray, file);
    QFETCH(QImage, expected);
    QString error;
    const QImage layer = loadedLayer(file, &error);
    QVERIFY2(!layer.isNull(), qPrintable(error));
    // The format must match too: kOpaqueFormat for files without transparency and kAlphaFormat for
    // the row that has it.
    QCOMPARE(layer.format(), expected.format());
    const QString diff = compareImages(layer, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Blocks after a layer record's name whose length is 8 bytes in a PSB: those of
// the keys that hold layer data, and any signed "8B64". Misread, they would hide
// the Unicode name behind them.
void TestPsdKinds::largeDocumentBlocks_data()
{
    // Each row is the tagged blocks of the single layer, ending with a luni block. If any earlier
    // block's length is misread, the reader lands outside the luni block and the name read back is
    // wrong.
    QTest::addColumn<QByteArray>("blocks");
    const QByteArray name = tagged("luni", QByteArray::fromHex("00000003004b00e4002a"));
    const QByteArray mask(20, '\x01');
    QTest::newRow("LMsk, 8-byte length") << tagged("LMsk", mask, "8BIM", true) + name;
    QTest::newRow("FMsk signed 8B64") << tagged("FMsk", mask, "8B64", true) + name;
    QTest::newRow("unknown key signed 8B64") << tagged("abcd", mask, "8B64", true) + name;
    // Control row: an ordinary key keeps a 4-byte length even in a PSB.
    QTest::newRow("ordinary key, 4-byte length") << tagged("lyid", QByteArray::fromHex("00000007")) + name;
}

void TestPsdKinds::largeDocumentBlocks()
{
    QFETCH(QByteArray, blocks);
    FileSpec s;
    s.version = 2;
    // A PSB with one plain layer, its channel data split after the third byte into two RLE rows,
    // with the PSB flag set.
    s.layers = {plainLayer([](const QByteArray &p) { return rle({p.left(3), p.mid(3)}, true); })};
    s.layers[0].taggedBlocks = blocks;
    PsdDocument doc;
    QString error;
    QVERIFY2(readPsd(build(s), doc, &error), qPrintable(error));
    QCOMPARE(doc.layers.size(), size_t(1));
    // The name must be the one stored in the luni block that ends the tagged blocks.
    QCOMPARE(doc.layers[0].name, QStringLiteral("K\u00e4*"));
    const QString diff = compareImages(doc.layers[0].bitmap(), plainLayerPixels());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// A PSB may be wider than the 30000 pixels a PSD allows; the layered load then
// puts its blank layer of the whole canvas beneath a bottom layer off the corner.
void TestPsdKinds::largeDocumentBeyondPsdLimits()
{
    // A width of 40000 passes the 30000 a PSD allows but stays within the PSB limit that
    // test_psd_malformed puts at 300000.
    FileSpec s;
    s.version = 2;
    s.width = 40000;
    s.height = 2;
    s.layers = {plainLayer([](const QByteArray &p) { return rle({p.left(3), p.mid(3)}, true); })};
    // Three columns ending 7 pixels short of the canvas edge, so the layer sits well away from the
    // origin.
    s.layers[0].left = 39990;
    s.layers[0].right = 39993;
    QTemporaryDir dir;
    LayeredImage image;
    QString error;
    // The layered load takes a path, so the built bytes are written to a temporary file first.
    QVERIFY2(loadPsdLayers(image, writeTemp(dir, "wide.psb", build(s)), &error), qPrintable(error));
    // Two layers: index 0 is the blank layer covering the whole canvas, and index 1 is the file's
    // layer at its stored offset.
    QCOMPARE(image.layerCount(), 2);
    QCOMPARE(image.layer(0).rect(), QRect(0, 0, 40000, 2));
    QCOMPARE(image.layer(1).rect(), QRect(39990, 0, 3, 2));
    const QString diff = compareImages(image.layer(1).bitmap(), plainLayerPixels());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QTEST_GUILESS_MAIN(TestPsdKinds)
#include "test_psd_kinds.moc"
