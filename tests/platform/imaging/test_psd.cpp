#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"

#include "ImageCompare.h"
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

#include <zlib.h>

#include <functional>
#include <optional>

using namespace tess::imaging;

namespace {

// An asymmetric picture: every pixel differs, so any misplaced pixel shows.
QImage asymmetric(int w, int h, bool alpha)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256, alpha ? (x * 5 + y) % 256 : 255));
    return image.convertToFormat(alpha ? kAlphaFormat : kOpaqueFormat);
}

// Long runs and long literal stretches in one row: PackBits packets of every kind
// and length, split at 128.
QImage runsAndLiterals(int w, int h)
{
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

// ---- A small PSD builder for hand-made and deliberately broken files. ----

void put16(QByteArray &b, quint16 v) { b.append(char(v >> 8)).append(char(v)); }
void put32(QByteArray &b, quint32 v) { put16(b, quint16(v >> 16)); put16(b, quint16(v)); }

QByteArray lengthBlock(const QByteArray &body)
{
    QByteArray b;
    put32(b, quint32(body.size()));
    return b + body;
}

struct LayerSpec
{
    qint32 top = 0, left = 0, bottom = 2, right = 3;
    QList<QPair<qint16, QByteArray>> channels; ///< id, data with its compression code
    QByteArray blendSignature = "8BIM";
    quint8 flags = 0;
    QByteArray name = "L";
    QByteArray taggedBlocks;
};

struct FileSpec
{
    QByteArray signature = "8BPS";
    quint16 version = 1, channels = 3, depth = 8, mode = 3;
    quint32 width = 3, height = 2;
    QByteArray resources;
    std::optional<qint16> layerCount;
    QList<LayerSpec> layers;
    QByteArray composite = QByteArray(2, '\0') + QByteArray(18, '\x7f'); // raw grey 3 x 2 RGB
};

QByteArray layerRecord(const LayerSpec &l)
{
    QByteArray b;
    put32(b, quint32(l.top));
    put32(b, quint32(l.left));
    put32(b, quint32(l.bottom));
    put32(b, quint32(l.right));
    put16(b, quint16(l.channels.size()));
    for (const auto &c : l.channels) {
        put16(b, quint16(c.first));
        put32(b, quint32(c.second.size()));
    }
    b += l.blendSignature + "norm";
    b.append(char(255)).append('\0').append(char(l.flags)).append('\0');
    QByteArray extra(8, '\0'); // no mask, no blending ranges
    extra.append(char(l.name.size())).append(l.name);
    while (extra.size() % 4)
        extra.append('\0');
    extra += l.taggedBlocks;
    return b + lengthBlock(extra);
}

// Offset where the layer section ends: any cut before it must fail the load.
QByteArray build(const FileSpec &s, int *layerSectionEnd = nullptr)
{
    QByteArray b = s.signature;
    put16(b, s.version);
    b.append(6, '\0');
    put16(b, s.channels);
    put32(b, s.height);
    put32(b, s.width);
    put16(b, s.depth);
    put16(b, s.mode);
    b += lengthBlock({});            // colour mode data
    b += lengthBlock(s.resources);
    QByteArray info;
    put16(info, quint16(s.layerCount.value_or(qint16(s.layers.size()))));
    for (const LayerSpec &l : s.layers)
        info += layerRecord(l);
    for (const LayerSpec &l : s.layers)
        for (const auto &c : l.channels)
            info += c.second;
    QByteArray section = s.layers.isEmpty() && !s.layerCount ? QByteArray(4, '\0') : lengthBlock(info);
    section += QByteArray(4, '\0'); // global layer mask info
    b += lengthBlock(section);
    if (layerSectionEnd)
        *layerSectionEnd = int(b.size());
    return b + s.composite;
}

QByteArray raw(const QByteArray &pixels) { return QByteArray(2, '\0') + pixels; }

// Literal packets only, so the product's encoder is not what checks its decoder.
QByteArray rle(const QList<QByteArray> &rows)
{
    QByteArray b;
    put16(b, 1);
    QByteArray packets;
    for (const QByteArray &row : rows) {
        QByteArray packed;
        for (int i = 0; i < row.size(); i += 128) {
            const QByteArray chunk = row.mid(i, 128);
            packed.append(char(chunk.size() - 1)).append(chunk);
        }
        put16(b, quint16(packed.size()));
        packets += packed;
    }
    return b + packets;
}

QByteArray rlePackets(const QList<QByteArray> &packedRows)
{
    QByteArray b;
    put16(b, 1);
    for (const QByteArray &row : packedRows)
        put16(b, quint16(row.size()));
    for (const QByteArray &row : packedRows)
        b += row;
    return b;
}

QByteArray zip(QByteArray pixels, int width, bool predicted)
{
    if (predicted)
        for (int i = pixels.size() - 1; i >= 0; --i)
            if (i % width)
                pixels[i] = char(quint8(pixels[i]) - quint8(pixels[i - 1]));
    QByteArray packed(int(compressBound(uLong(pixels.size()))), '\0');
    uLongf size = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(pixels.constData()),
              uLong(pixels.size()), 9);
    packed.truncate(int(size));
    QByteArray b;
    put16(b, predicted ? 3 : 2);
    return b + packed;
}

QByteArray tagged(const QByteArray &key, const QByteArray &data)
{
    return "8BIM" + key + lengthBlock(data);
}

// A 3 x 2 RGB layer whose planes hold 10.., 40.., 70.. so every byte differs.
LayerSpec plainLayer(std::function<QByteArray(const QByteArray &)> code = raw)
{
    LayerSpec l;
    for (qint16 c = 0; c < 3; ++c) {
        QByteArray plane;
        for (int i = 0; i < 6; ++i)
            plane.append(char(10 + 30 * c + i));
        l.channels.append({c, code(plane)});
    }
    return l;
}

QImage plainLayerPixels()
{
    QImage image(3, 2, kOpaqueFormat);
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, qRgb(10 + i, 40 + i, 70 + i));
    return image;
}

QByteArray resolutionResource(quint32 fixedX, quint16 unit)
{
    QByteArray data;
    put32(data, fixedX);
    put16(data, unit);
    put16(data, 1);
    put32(data, fixedX);
    put16(data, unit);
    put16(data, 1);
    QByteArray b = "8BIM";
    put16(b, 0x03ED);
    put16(b, 0);
    return b + lengthBlock(data);
}

QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// A layered image in a state a failed load must not disturb.
void prepareUntouchable(LayeredImage &image)
{
    image.replaceLayers({Layer(asymmetric(5, 4, false)), Layer(asymmetric(3, 2, true))});
    image.layer(1).setPosX(2);
    image.setCurrentLayer(1);
    image.setDpi(123, 45);
}

QString untouched(const LayeredImage &image)
{
    if (image.layerCount() != 2 || image.currentLayerIndex() != 1 || image.dpiX() != 123 || image.dpiY() != 45
        || image.layer(1).PosX() != 2)
        return QStringLiteral("the image's layers, current layer or dpi changed");
    const QString first = compareImages(image.layer(0).bitmap(), asymmetric(5, 4, false));
    return first.isEmpty() ? compareImages(image.layer(1).bitmap(), asymmetric(3, 2, true)) : first;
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
    void malformed_data();
    void malformed();
    void everyTruncationFails();
    void writeFailureKeepsOldFile();
};

void TestPsd::readsImageMagickLayers()
{
    PsdDocument doc;
    QString error;
    QVERIFY2(readPsd(testenv::dataPath("psd/imagemagick_layers.psd"), doc, &error), qPrintable(error));
    QCOMPARE(doc.canvas, QSize(1200, 800));
    QCOMPARE(doc.layers.size(), size_t(3));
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
    const QString diff = compareImages(image.layer(0).bitmap(), QImage(testenv::dataPath("psd/imagemagick_zip_layer1.png")));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestPsd::decodesChannelCodings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QImage>("expected");
    const QImage plain = plainLayerPixels();
    const auto rgb = [](std::function<QByteArray(const QByteArray &)> code) {
        FileSpec s;
        s.layers = {plainLayer(code)};
        return build(s);
    };
    QTest::newRow("raw") << rgb(raw) << plain;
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
    QTest::newRow("none stored") << build(s) << 0.0 << 1.0;
    s.resources = resolutionResource(300u << 16, 1);
    QTest::newRow("300 ppi") << build(s) << 300.0 << 300.0;
    s.resources = resolutionResource((300u << 16) | 0x8000, 2);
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
    QVERIFY2(std::abs(doc.dpiX - stored) < 0.01 && std::abs(doc.dpiY - stored) < 0.01, qPrintable(QString::number(doc.dpiX)));
    QTemporaryDir dir;
    LayeredImage image;
    QVERIFY(loadPsdLayers(image, writeTemp(dir, "t.psd", file)));
    QVERIFY(std::abs(image.dpiX() - loaded) < 0.01 && std::abs(image.dpiY() - loaded) < 0.01);
}

void TestPsd::roundTrip()
{
    PsdDocument doc;
    doc.canvas = QSize(400, 60);
    doc.dpiX = doc.dpiY = 300;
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
        const QImage expected = a.bitmap().size() == a.rect().size()
            ? a.bitmap() : a.bitmap().scaled(a.rect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString diff = compareImages(b.bitmap(), expected);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(diff)));
    }
}

void TestPsd::writtenFileReadByPsdTools()
{
    const QString python = QStringLiteral("/usr/bin/python3");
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
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QCOMPARE(result["dpi"].toDouble(), 300.0);
    const QJsonArray layers = result["layers"].toArray();
    QCOMPARE(layers.size(), int(doc.layers.size()));
    for (int i = 0; i < layers.size(); ++i) {
        const QJsonArray l = layers[i].toArray();
        const Layer &ours = doc.layers[size_t(i)];
        QCOMPARE(QRect(l[0].toInt(), l[1].toInt(), l[2].toInt(), l[3].toInt()), ours.rect());
        QCOMPARE(l[4].toInt(), ours.opacity);
        const QString diff = compareImages(QImage(dir.filePath(QStringLiteral("layer%1.png").arg(i))), ours.bitmap());
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(diff)));
    }
    LayeredImage flat;
    flat.replaceLayers(doc.layers);
    const QString diff = compareImages(QImage(dir.filePath("composite.png")), flat.renderOpaque(), 1);
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("composite: %1").arg(diff)));
}

void TestPsd::blankLayerBeneathOffsetBottom()
{
    PsdDocument doc;
    doc.canvas = QSize(30, 20);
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
    groupEnd.bottom = groupEnd.right = 0;
    groupEnd.channels = {{0, raw({})}, {1, raw({})}, {2, raw({})}};
    groupEnd.taggedBlocks = tagged("lsct", QByteArray::fromHex("00000003"));
    LayerSpec groupStart = groupEnd;
    groupStart.taggedBlocks = tagged("lsct", QByteArray::fromHex("00000001"));
    LayerSpec empty = groupEnd;
    empty.taggedBlocks.clear();
    empty.flags = 0x02; // hidden
    LayerSpec named = plainLayer();
    named.taggedBlocks = tagged("luni", QByteArray::fromHex("00000003004b00e4002a"));
    s.layers = {named, groupEnd, empty, groupStart};
    PsdDocument doc;
    QString error;
    QVERIFY2(readPsd(build(s), doc, &error), qPrintable(error));
    QCOMPARE(doc.layers.size(), size_t(2));
    QCOMPARE(doc.layers[0].name, QStringLiteral("K\u00e4*"));
    QVERIFY(doc.layers[0].visible);
    QVERIFY(!doc.layers[1].visible);
    QVERIFY(doc.layers[1].isEmpty());
    QCOMPARE(qAlpha(doc.layers[1].bitmap().pixel(0, 0)), 0);
}

void TestPsd::malformed_data()
{
    QTest::addColumn<QByteArray>("file");
    const auto with = [](std::function<void(FileSpec &)> change) {
        FileSpec s;
        s.layers = {plainLayer()};
        change(s);
        return build(s);
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("wrong signature") << with([](FileSpec &s) { s.signature = "8BPX"; });
    QTest::newRow("PSB version 2") << with([](FileSpec &s) { s.version = 2; });
    QTest::newRow("16-bit") << with([](FileSpec &s) { s.depth = 16; });
    QTest::newRow("32-bit") << with([](FileSpec &s) { s.depth = 32; });
    QTest::newRow("CMYK") << with([](FileSpec &s) { s.mode = 4; s.channels = 4; });
    QTest::newRow("Lab") << with([](FileSpec &s) { s.mode = 9; });
    QTest::newRow("indexed") << with([](FileSpec &s) { s.mode = 2; s.channels = 1; });
    QTest::newRow("1-bit bitmap") << with([](FileSpec &s) { s.mode = 0; s.depth = 1; s.channels = 1; });
    QTest::newRow("canvas 0 x 0") << with([](FileSpec &s) { s.width = s.height = 0; });
    QTest::newRow("canvas 2^31 wide") << with([](FileSpec &s) { s.width = 0x80000000u; });
    QTest::newRow("canvas 30001 high") << with([](FileSpec &s) { s.height = 30001; });
    QTest::newRow("RGB with 2 channels") << with([](FileSpec &s) { s.channels = 2; });
    QTest::newRow("layer 30001 wide") << with([](FileSpec &s) { s.layers[0].right = 30001; });
    QTest::newRow("layer bounds upside down") << with([](FileSpec &s) { s.layers[0].bottom = -5; });
    QTest::newRow("layer bounds overflow") << with([](FileSpec &s) { s.layers[0].left = -0x7fffffff; s.layers[0].right = 0x7fffffff; });
    QTest::newRow("30000 layers claimed") << with([](FileSpec &s) { s.layerCount = 30000; });
    QTest::newRow("1000 channels") << with([](FileSpec &s) {
        for (int i = 0; i < 1000; ++i)
            s.layers[0].channels.append({qint16(3 + i), raw({})});
    });
    QTest::newRow("channel past the end") << with([](FileSpec &s) { s.layers[0].channels[2].second.chop(1); });
    QTest::newRow("colour channel missing") << with([](FileSpec &s) { s.layers[0].channels.removeAt(1); });
    QTest::newRow("no blend signature") << with([](FileSpec &s) { s.layers[0].blendSignature = "MIB8"; });
    QTest::newRow("unknown compression") << with([](FileSpec &s) { s.layers[0].channels[0].second[1] = 7; });
    QTest::newRow("raw too short") << with([](FileSpec &s) { s.layers[0].channels[0].second = raw("12345"); });
    QTest::newRow("RLE run past the row") << with([](FileSpec &s) {
        s.layers[0].channels[0].second = rlePackets({QByteArray::fromHex("fc07"), QByteArray::fromHex("fe07")});
    });
    QTest::newRow("RLE literal past the row") << with([](FileSpec &s) {
        s.layers[0].channels[0].second = rlePackets({QByteArray::fromHex("03010203"), QByteArray::fromHex("fe07")});
    });
    QTest::newRow("RLE row ends short") << with([](FileSpec &s) {
        s.layers[0].channels[0].second = rlePackets({QByteArray::fromHex("ff07"), QByteArray::fromHex("fe07")});
    });
    QTest::newRow("RLE row lengths past the data") << with([](FileSpec &s) {
        s.layers[0].channels[0].second = QByteArray::fromHex("0001" "7fff" "0002" "fe07");
    });
    QTest::newRow("RLE row table cut") << with([](FileSpec &s) { s.layers[0].channels[0].second = QByteArray::fromHex("000100"); });
    QTest::newRow("ZIP garbage") << with([](FileSpec &s) { s.layers[0].channels[0].second = QByteArray::fromHex("0002deadbeefdeadbeef"); });
    QTest::newRow("ZIP too short") << with([](FileSpec &s) { s.layers[0].channels[0].second = zip("abc", 3, false); });
    QTest::newRow("ZIP claims a huge layer") << with([](FileSpec &s) {
        s.layers[0].bottom = s.layers[0].right = 3000;
        for (auto &c : s.layers[0].channels)
            c.second = zip(QByteArray(3000, '\0'), 3000, false);
    });
    QTest::newRow("raw claims a huge layer") << with([](FileSpec &s) { s.layers[0].bottom = s.layers[0].right = 3000; });
    QTest::newRow("layers beyond the pixel budget") << with([](FileSpec &s) {
        s.layers[0].bottom = s.layers[0].right = 20000;
    });
    // A few bytes must not make the layered load allocate a blank canvas, nor the
    // flatten a page, of a gigabyte.
    QTest::newRow("canvas beyond the pixel budget") << with([](FileSpec &s) {
        s.width = 17000;
        s.height = 16000;
        s.layers[0].top = s.layers[0].left = 1;
        s.layers[0].bottom = 3;
        s.layers[0].right = 4;
    });
    QTest::newRow("layer far right of the canvas") << with([](FileSpec &s) {
        s.layers[0].left = 2000000000;
        s.layers[0].right = 2000000003;
    });
    QTest::newRow("layer far above the canvas") << with([](FileSpec &s) {
        s.layers[0].top = -2000000000;
        s.layers[0].bottom = -1999999998;
    });
    QTest::newRow("resources past the end") << with([](FileSpec &s) { s.resources = resolutionResource(300u << 16, 1).left(20); });
    QTest::newRow("Unicode name past its block") << with([](FileSpec &s) {
        s.layers[0].taggedBlocks = tagged("luni", QByteArray::fromHex("7fffffff0041"));
    });
    FileSpec flat;
    flat.composite = QByteArray::fromHex("0001ffff");
    QTest::newRow("flattened, composite RLE broken") << build(flat);
    flat.composite.clear();
    QTest::newRow("flattened, no composite") << build(flat);
}

void TestPsd::malformed()
{
    QFETCH(QByteArray, file);
    PsdDocument doc;
    QString error;
    QVERIFY(!readPsd(file, doc, &error));
    QVERIFY(!error.isEmpty());

    QTemporaryDir dir;
    LayeredImage image;
    prepareUntouchable(image);
    QSignalSpy changes(&image, &LayeredImage::changed);
    QVERIFY(!loadPsdLayers(image, writeTemp(dir, "bad.psd", file)));
    QCOMPARE(changes.count(), 0);
    const QString diff = untouched(image);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestPsd::everyTruncationFails()
{
    FileSpec s;
    s.resources = resolutionResource(300u << 16, 1);
    s.layers = {plainLayer([](const QByteArray &p) { return rle({p.left(3), p.mid(3)}); }), plainLayer(raw)};
    s.layers[1].channels.append({-1, zip("\x01\x02\x03\x04\x05\x06", 3, true)});
    int layersEnd = 0;
    const QByteArray file = build(s, &layersEnd);
    PsdDocument doc;
    QVERIFY(readPsd(file, doc));
    QCOMPARE(doc.layers.size(), size_t(2));
    for (int cut = 0; cut < layersEnd; ++cut) {
        QString error;
        if (readPsd(file.left(cut), doc, &error) || error.isEmpty())
            QFAIL(qPrintable(QStringLiteral("a file cut at byte %1 of %2 loaded").arg(cut).arg(layersEnd)));
    }
}

void TestPsd::writeFailureKeepsOldFile()
{
    QTemporaryDir dir;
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
    QVERIFY(!writePsd(dir.filePath("no/such/folder/x.psd"), good, &error));
}

QTEST_GUILESS_MAIN(TestPsd)
#include "test_psd.moc"
