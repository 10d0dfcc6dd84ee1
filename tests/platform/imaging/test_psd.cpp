/*
 * Tests the PSD reader and writer and loadPsdLayers, which fills a LayeredImage from a PSD path.
 * Files written by other programs are compared with reference PNGs. Files built by hand with
 * PsdFixtures cover each channel coding, greyscale with transparency, resolution resources and
 * group markers. Documents written by writePsd are read back, compared field by field and pixel by
 * pixel, and read by psd-tools in an external Python process. Loading into a LayeredImage is
 * checked for the blank locked layer it adds beneath an offset bottom layer, and a failed write
 * must leave an existing file unchanged.
 */
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"

#include "ImageCompare.h"
#include "PsdFixtures.h"
#include "SkipOrFail.h"
#include "TestEnv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace tess::imaging;
using namespace psdfixtures;

namespace {

// Long runs and long literal stretches in one row: PackBits packets of every kind
// and length, split at 128.
QImage runsAndLiterals(int w, int h)
{
    // Columns 0-149 hold one colour per row, columns 150-299 change every byte, and columns from
    // 300 on are one constant colour. Each row therefore mixes long repeat runs with long literal
    // stretches.
    QImage image(w, h, kOpaqueFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < 150 ? qRgb(200, 10, y) : x < 300 ? qRgb(x % 256, (x * 3) % 256, 7) : qRgb(1, 2, 3));
    return image;
}

QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, kOpaqueFormat);
    image.fill(colour);
    return image;
}

} // namespace

class TestPsd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsImageMagickLayers();
    void readsThirdPartyFiles_data();
    void readsThirdPartyFiles();
    void flattenedFileIsOneLayer();
    void decodesChannelCodings_data();
    void decodesChannelCodings();
    void resolution_data();
    void resolution();
    void roundTrip();
    void writtenFileReadByPsdTools();
    void blankLayerBeneathOffsetBottom();
    void groupMarkersSkippedEmptyLayersKept();
    void writeFailureKeepsOldFile();
};

void TestPsd::readsImageMagickLayers()
{
    PsdDocument doc;
    QString error;
    QVERIFY2(readPsd(testenv::dataPath("psd/imagemagick_layers.psd"), doc, &error), qPrintable(error));
    QCOMPARE(doc.canvas, QSize(1200, 800));
    QCOMPARE(doc.layers.size(), size_t(3));
    // Rects are x, y, width, height. Each layer in the file is one flat colour over its rect.
    const QRect bounds[3] = {{0, 0, 1200, 800}, {40, 60, 400, 250}, {600, 100, 300, 300}};
    const QColor colours[3] = {Qt::white, Qt::red, Qt::blue};
    const char *names[3] = {"Background", "Red", "Blue"};
    for (int i = 0; i < 3; ++i) {
        const Layer &layer = doc.layers[size_t(i)];
        QCOMPARE(layer.rect(), bounds[i]);
        QCOMPARE(layer.name, QString::fromLatin1(names[i]));
        QCOMPARE(layer.bitmap().format(), kOpaqueFormat);
        QVERIFY(layer.visible);
        QCOMPARE(layer.opacity, 255);
        const QString diff = compareImages(layer.bitmap(), filled(bounds[i].width(), bounds[i].height(), colours[i]));
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(diff)));
    }

    LayeredImage image;
    QVERIFY(loadPsdLayers(image, testenv::dataPath("psd/imagemagick_layers.psd"), &error));
    QCOMPARE(image.layerCount(), 3); // bottom layer at the origin: no blank layer beneath
    QCOMPARE(image.currentLayerIndex(), 0);
    QVERIFY(image.layer(0).locked);
    QCOMPARE(image.layer(2).rect(), bounds[2]);
    QCOMPARE(image.dpiX(), 1.0); // ImageMagick stored 1/65536 ppi: one pixel per printer dot
}

void TestPsd::readsThirdPartyFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pngs");
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<QList<bool>>("alpha");
    // The first three rows hold the same three layers coded in different ways, so all of them are
    // compared with the same PNGs. Only the third layer has alpha.
    const QList<QPoint> rgbAt{{0, 0}, {7, 5}, {25, 15}};
    const QList<bool> rgbAlpha{false, false, true};
    QTest::newRow("ZIP") << "imagemagick_zip.psd" << "imagemagick_zip" << rgbAt << rgbAlpha;
    QTest::newRow("ZIP with prediction") << "psdtools_predicted.psd" << "imagemagick_zip" << rgbAt << rgbAlpha;
    QTest::newRow("raw") << "psdtools_raw.psd" << "imagemagick_zip" << rgbAt << rgbAlpha;
    QTest::newRow("greyscale RLE") << "imagemagick_grey.psd" << "imagemagick_grey" << QList<QPoint>{{0, 0}, {3, 4}}
                                   << QList<bool>{false, false};
}

void TestPsd::readsThirdPartyFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, pngs);
    QFETCH(QList<QPoint>, positions);
    QFETCH(QList<bool>, alpha);
    PsdDocument doc;
    QString error;
    QVERIFY2(readPsd(testenv::dataPath("psd/" + file), doc, &error), qPrintable(error));
    QCOMPARE(int(doc.layers.size()), positions.size());
    for (int i = 0; i < positions.size(); ++i) {
        const Layer &layer = doc.layers[size_t(i)];
        QCOMPARE(QPoint(layer.PosX(), layer.PosY()), positions[i]);
        QCOMPARE(layer.bitmap().format(), alpha[i] ? kAlphaFormat : kOpaqueFormat);
        // References are named "<pngs>_layer<i>.png", one for each layer in file order.
        const QImage expected(testenv::dataPath(QStringLiteral("psd/%1_layer%2.png").arg(pngs).arg(i)));
        QVERIFY(!expected.isNull());
        const QString diff = compareImages(layer.bitmap(), expected);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(diff)));
    }
}

void TestPsd::flattenedFileIsOneLayer()
{
    LayeredImage image;
    QString error;
    QVERIFY2(loadPsdLayers(image, testenv::dataPath("psd/psdtools_flat.psd"), &error), qPrintable(error));
    QCOMPARE(image.layerCount(), 1);
    QCOMPARE(image.layer(0).rect().topLeft(), QPoint(0, 0));
    // The flattened file's only layer must match the reference for layer 1 of the layered ZIP
    // file.
    const QString diff = compareImages(image.layer(0).bitmap(), QImage(testenv::dataPath("psd/imagemagick_zip_layer1.png")));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestPsd::decodesChannelCodings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QImage>("expected");
    const QImage plain = plainLayerPixels();
    // Builds a default 3 x 2 RGB file with one plainLayer, each channel of it coded by `code`.
    const auto rgb = [](std::function<QByteArray(const QByteArray &)> code) {
        FileSpec s;
        s.layers = {plainLayer(code)};
        return build(s);
    };
    QTest::newRow("raw") << rgb(raw) << plain;
    // Each 6-byte plane is split into two 3-byte rows, one RLE row for each image row.
    QTest::newRow("RLE") << rgb([](const QByteArray &p) { return rle({p.left(3), p.mid(3)}); }) << plain;
    QTest::newRow("ZIP") << rgb([](const QByteArray &p) { return zip(p, 3, false); }) << plain;
    QTest::newRow("ZIP predicted") << rgb([](const QByteArray &p) { return zip(p, 3, true); }) << plain;

    // Hand-made PackBits: a repeat packet, a no-op (-128) and padding after the row.
    FileSpec packed;
    packed.width = 4;
    packed.height = 1;
    LayerSpec l;
    l.bottom = 1;
    l.right = 4;
    // fe is a repeat of the next byte three times (1 - (-2)), 80 is the no-op, and 00 takes one
    // literal byte. The row is then full at 5, 5, 5, 9, so the trailing ff must be ignored rather
    // than decoded.
    const QByteArray row = QByteArray::fromHex("fe05" "80" "0009" "ff");
    for (qint16 c = 0; c < 3; ++c)
        l.channels.append({c, rlePackets({row})});
    packed.layers = {l};
    QImage runs(4, 1, kOpaqueFormat);
    for (int x = 0; x < 4; ++x)
        runs.setPixel(x, 0, x < 3 ? qRgb(5, 5, 5) : qRgb(9, 9, 9));
    QTest::newRow("RLE packets") << build(packed) << runs;

    // Greyscale with a transparency channel.
    FileSpec grey;
    grey.mode = 1;
    grey.channels = 1;
    LayerSpec g;
    // Channel 0 holds the grey values and channel -1 the transparency. Bytes run row by row, so
    // byte i is pixel (i % 3, i / 3).
    g.channels = {{0, raw(QByteArray::fromHex("004080c0ff01"))}, {-1, raw(QByteArray::fromHex("ff8000ff1020"))}};
    grey.layers = {g};
    QImage greyAlpha(3, 2, kAlphaFormat);
    const int v[6] = {0, 0x40, 0x80, 0xc0, 0xff, 1};
    const int a[6] = {0xff, 0x80, 0, 0xff, 0x10, 0x20};
    for (int i = 0; i < 6; ++i)
        greyAlpha.setPixel(i % 3, i / 3, qRgba(v[i], v[i], v[i], a[i]));
    QTest::newRow("greyscale with alpha") << build(grey) << greyAlpha;
}

void TestPsd::decodesChannelCodings()
{
    QFETCH(QByteArray, file);
    QFETCH(QImage, expected);
    PsdDocument doc;
    QString error;
    QVERIFY2(readPsd(file, doc, &error), qPrintable(error));
    QCOMPARE(doc.layers.size(), size_t(1));
    QCOMPARE(doc.layers[0].bitmap().format(), expected.format());
    const QString diff = compareImages(doc.layers[0].bitmap(), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestPsd::resolution_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("loaded");
    FileSpec s;
    s.layers = {plainLayer()};
    // With no resolution resource, the document reports 0 and the loaded image falls back to 1.
    QTest::newRow("none stored") << build(s) << 0.0 << 1.0;
    // The resource stores 16.16 fixed point: 300 << 16 is 300.0, and adding 0x8000 adds one half.
    s.resources = resolutionResource(300u << 16, 1);
    QTest::newRow("300 ppi") << build(s) << 300.0 << 300.0;
    s.resources = resolutionResource((300u << 16) | 0x8000, 2);
    // The display unit changes only how the value is shown. Pixels per inch stay 300.5.
    QTest::newRow("300.5 ppi shown in cm") << build(s) << 300.5 << 300.5;
    QFile ppcm(testenv::dataPath("psd/imagemagick_ppcm.psd"));
    QVERIFY(ppcm.open(QIODevice::ReadOnly));
    QTest::newRow("ImageMagick, pixels per cm") << ppcm.readAll() << 300.0 << 300.0;
}

void TestPsd::resolution()
{
    QFETCH(QByteArray, file);
    QFETCH(double, stored);
    QFETCH(double, loaded);
    PsdDocument doc;
    QVERIFY(readPsd(file, doc));
    // The document must hold the stored value on both axes, to within 0.01.
    QVERIFY2(std::abs(doc.dpiX - stored) < 0.01 && std::abs(doc.dpiY - stored) < 0.01, qPrintable(QString::number(doc.dpiX)));
    QTemporaryDir dir;
    LayeredImage image;
    // loadPsdLayers takes a path, so the same bytes go through a temporary file.
    QVERIFY(loadPsdLayers(image, writeTemp(dir, "t.psd", file)));
    QVERIFY(std::abs(image.dpiX() - loaded) < 0.01 && std::abs(image.dpiY() - loaded) < 0.01);
}

void TestPsd::roundTrip()
{
    PsdDocument doc;
    doc.canvas = QSize(400, 60);
    doc.dpiX = doc.dpiY = 300;
    // The layers are: opaque and covering the canvas, alpha and partly off the canvas with a
    // hidden state, half opacity and a non-Latin name, mixed PackBits content, and a bitmap
    // stretched at display.
    doc.layers.emplace_back(asymmetric(400, 60, false));
    doc.layers.emplace_back(asymmetric(33, 21, true));
    doc.layers.back().setPosX(-5); // partly off the canvas
    doc.layers.back().setPosY(7);
    doc.layers.back().visible = false;
    doc.layers.back().opacity = 128;
    doc.layers.back().name = QStringLiteral("Vorderseite \u00e4\u2713");
    doc.layers.emplace_back(runsAndLiterals(390, 5));
    doc.layers.back().setPosX(4);
    doc.layers.back().setPosY(50);
    doc.layers.back().name = QStringLiteral("Runs");
    Layer stretched(asymmetric(10, 10, false)); // drawn at 20 x 5: stored as drawn
    stretched.setWidth(20);
    stretched.setHeight(5);
    doc.layers.push_back(stretched);

    QTemporaryDir dir;
    const QString path = dir.filePath("round.psd");
    QString error;
    QVERIFY2(writePsd(path, doc, &error), qPrintable(error));
    PsdDocument back;
    QVERIFY2(readPsd(path, back, &error), qPrintable(error));
    QCOMPARE(back.canvas, doc.canvas);
    QCOMPARE(back.dpiX, 300.0);
    QCOMPARE(back.dpiY, 300.0);
    QCOMPARE(back.layers.size(), doc.layers.size());
    for (size_t i = 0; i < doc.layers.size(); ++i) {
        const Layer &a = doc.layers[i];
        const Layer &b = back.layers[i];
        QCOMPARE(b.rect(), a.rect());
        QCOMPARE(b.visible, a.visible);
        QCOMPARE(b.opacity, a.opacity);
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.bitmap().format(), a.bitmap().format());
        // A stretched layer must come back at its display size, with pixels equal to Qt's smooth
        // scaling of its bitmap.
        const QImage expected = a.bitmap().size() == a.rect().size()
            ? a.bitmap() : a.bitmap().scaled(a.rect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString diff = compareImages(b.bitmap(), expected);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(diff)));
    }
}

void TestPsd::writtenFileReadByPsdTools()
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // Whether psd-tools can be imported decides if the test runs at all.
    if (QProcess::execute(python, {"-c", "import psd_tools"}) != 0)
        TESS_SKIP_OR_FAIL("python3-psd-tools is not installed");
    PsdDocument doc;
    doc.canvas = QSize(50, 40);
    doc.dpiX = doc.dpiY = 300;
    doc.layers.emplace_back(asymmetric(50, 40, false));
    doc.layers.emplace_back(asymmetric(12, 9, true));
    doc.layers.back().setPosX(30);
    doc.layers.back().setPosY(25);
    doc.layers.back().opacity = 200;
    doc.layers.emplace_back(runsAndLiterals(40, 3));
    doc.layers.back().setPosX(3);
    doc.layers.back().setPosY(4);
    QTemporaryDir dir;
    const QString path = dir.filePath("ours.psd");
    QVERIFY(writePsd(path, doc));

    // The script takes the file as argv[1] and an output folder as argv[2]. It saves a PNG for
    // each layer and one for the composite. It prints JSON with the horizontal resolution of
    // resource 1005 divided by 65536, and for each layer its left, top, width, height and opacity.
    const char *script = R"(
import json, sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
layers = []
for i, layer in enumerate(psd):
    layer.topil().save('%s/layer%d.png' % (sys.argv[2], i))
    layers.append([layer.left, layer.top, layer.width, layer.height, layer.opacity])
psd.topil().save(sys.argv[2] + '/composite.png')
print(json.dumps({'dpi': psd.image_resources.get_data(1005).horizontal / 65536.0, 'layers': layers}))
)";
    QProcess process;
    process.start(python, {"-c", script, path, dir.path()});
    // The wait is limited to 60 seconds. On a non-zero exit, the script's stderr becomes the
    // failure message.
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QCOMPARE(result["dpi"].toDouble(), 300.0);
    const QJsonArray layers = result["layers"].toArray();
    QCOMPARE(layers.size(), int(doc.layers.size()));
    for (int i = 0; i < layers.size(); ++i) {
        const QJsonArray l = layers[i].toArray();
        const Layer &ours = doc.layers[size_t(i)];
        // Fields are read in the order the script wrote them.
        QCOMPARE(QRect(l[0].toInt(), l[1].toInt(), l[2].toInt(), l[3].toInt()), ours.rect());
        QCOMPARE(l[4].toInt(), ours.opacity);
        const QString diff = compareImages(QImage(dir.filePath(QStringLiteral("layer%1.png").arg(i))), ours.bitmap());
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(diff)));
    }
    LayeredImage flat;
    flat.replaceLayers(doc.layers);
    // psd-tools' composite is compared with this program's own flattening of the same layers.
    const QString diff = compareImages(QImage(dir.filePath("composite.png")), flat.renderOpaque(), 1);
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("composite: %1").arg(diff)));
}

void TestPsd::blankLayerBeneathOffsetBottom()
{
    PsdDocument doc;
    doc.canvas = QSize(30, 20);
    // The bottom layer starts at x = 4, not at the origin, and the canvas is larger than either
    // layer. This is what makes the load put a layer beneath it.
    doc.layers.emplace_back(asymmetric(10, 8, false));
    doc.layers.back().setPosX(4);
    doc.layers.emplace_back(asymmetric(5, 5, true));
    QTemporaryDir dir;
    const QString path = dir.filePath("offset.psd");
    QVERIFY(writePsd(path, doc));

    LayeredImage image;
    QSignalSpy changes(&image, &LayeredImage::changed);
    QVERIFY(loadPsdLayers(image, path));
    QCOMPARE(changes.count(), 1);
    // The added transparent 30 x 20 layer takes index 0 and is locked and current. The file's
    // layers follow, unlocked, and the whole load emits changed only once.
    QCOMPARE(image.layerCount(), 3);
    QCOMPARE(image.currentLayerIndex(), 0);
    QVERIFY(image.layer(0).locked);
    QVERIFY(!image.layer(1).locked);
    QCOMPARE(image.layer(0).rect(), QRect(0, 0, 30, 20));
    QImage transparent(30, 20, kAlphaFormat);
    transparent.fill(Qt::transparent);
    QVERIFY(compareImages(image.layer(0).bitmap(), transparent).isEmpty());
    QCOMPARE(image.layer(1).rect(), QRect(4, 0, 10, 8));
    QVERIFY(compareImages(image.layer(1).bitmap(), doc.layers[0].bitmap()).isEmpty());
    QCOMPARE(image.dpiX(), 1.0); // none stored: one template pixel per printer dot
}

void TestPsd::groupMarkersSkippedEmptyLayersKept()
{
    FileSpec s;
    LayerSpec groupEnd;
    // groupEnd and groupStart have an empty rect and an "lsct" section type of 3 and 1. empty is
    // the same layer with no section block.
    groupEnd.bottom = groupEnd.right = 0;
    groupEnd.channels = {{0, raw({})}, {1, raw({})}, {2, raw({})}};
    groupEnd.taggedBlocks = tagged("lsct", QByteArray::fromHex("00000003"));
    LayerSpec groupStart = groupEnd;
    groupStart.taggedBlocks = tagged("lsct", QByteArray::fromHex("00000001"));
    LayerSpec empty = groupEnd;
    empty.taggedBlocks.clear();
    empty.flags = 0x02; // hidden
    LayerSpec named = plainLayer();
    // The "luni" data is a count of 3 followed by three big-endian UTF-16 units, giving the name
    // checked below.
    named.taggedBlocks = tagged("luni", QByteArray::fromHex("00000003004b00e4002a"));
    s.layers = {named, groupEnd, empty, groupStart};
    PsdDocument doc;
    QString error;
    QVERIFY2(readPsd(build(s), doc, &error), qPrintable(error));
    // Of the four layers only the named one and the hidden empty one remain: the two section
    // markers are dropped.
    QCOMPARE(doc.layers.size(), size_t(2));
    QCOMPARE(doc.layers[0].name, QStringLiteral("K\u00e4*"));
    QVERIFY(doc.layers[0].visible);
    QVERIFY(!doc.layers[1].visible);
    QVERIFY(doc.layers[1].isEmpty());
    QCOMPARE(qAlpha(doc.layers[1].bitmap().pixel(0, 0)), 0);
}

void TestPsd::writeFailureKeepsOldFile()
{
    QTemporaryDir dir;
    // A 0 x 0 canvas cannot be written. The call must fail with a message and leave the old bytes
    // in place.
    const QString path = writeTemp(dir, "keep.psd", "old contents");
    PsdDocument bad;
    bad.canvas = QSize(0, 0);
    QString error;
    QVERIFY(!writePsd(path, bad, &error));
    QVERIFY(!error.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old contents"));
    PsdDocument good;
    good.canvas = QSize(2, 2);
    good.layers.emplace_back(asymmetric(2, 2, false));
    // A folder that does not exist also makes the write fail, even for a valid document.
    QVERIFY(!writePsd(dir.filePath("no/such/folder/x.psd"), good, &error));
}

QTEST_GUILESS_MAIN(TestPsd)
#include "test_psd.moc"
