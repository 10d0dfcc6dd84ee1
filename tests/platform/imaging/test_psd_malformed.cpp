// Damaged, hostile and unsupported Photoshop files: each fails with a reason,
// without a crash, without allocating what the file cannot hold, and without
// touching the image it was to be loaded into.

#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"

#include "ImageCompare.h"
#include "PsdFixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace tess::imaging;
using namespace psdfixtures;

namespace {

// A layered image in a state a failed load must not disturb.
void prepareUntouchable(LayeredImage &image)
{
    // Two layers of different sizes, one with alpha, a moved second layer, a chosen current layer
    // and unusual dpi values. A load that touched the image before failing would change at least
    // one of these.
    image.replaceLayers({Layer(asymmetric(5, 4, false)), Layer(asymmetric(3, 2, true))});
    image.layer(1).setPosX(2);
    image.setCurrentLayer(1);
    image.setDpi(123, 45);
}

// Returns an empty string when the image is still as prepareUntouchable left it; otherwise it
// describes the first difference. Layer count, current index, dpi and offset are checked first,
// then each bitmap against a freshly built copy.
QString untouched(const LayeredImage &image)
{
    if (image.layerCount() != 2 || image.currentLayerIndex() != 1 || image.dpiX() != 123 || image.dpiY() != 45
        || image.layer(1).PosX() != 2)
        return QStringLiteral("the image's layers, current layer or dpi changed");
    const QString first = compareImages(image.layer(0).bitmap(), asymmetric(5, 4, false));
    return first.isEmpty() ? compareImages(image.layer(1).bitmap(), asymmetric(3, 2, true)) : first;
}

} // namespace

// Runs a table of bad files, each of which both the byte reader and the layered load must reject.
// It also cuts two good files at every byte before the end of their layer section.
class TestPsdMalformed : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void malformed_data();
    void malformed();
    void everyTruncationFails_data();
    void everyTruncationFails();
};

void TestPsdMalformed::malformed_data()
{
    QTest::addColumn<QByteArray>("file");
    // Starts from a valid PSD with one plain layer and lets each row change one thing, so the
    // failure comes from that change alone.
    const auto with = [](std::function<void(FileSpec &)> change) {
        FileSpec s;
        s.layers = {plainLayer()};
        change(s);
        return build(s);
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("wrong signature") << with([](FileSpec &s) { s.signature = "8BPX"; });
    QTest::newRow("version 3") << with([](FileSpec &s) { s.version = 3; });
    QTest::newRow("32-bit") << with([](FileSpec &s) { s.depth = 32; });
    // Depth 16 while the plain layer's channels still hold 8-bit data, so the channel sizes no
    // longer fit the depth.
    QTest::newRow("16-bit with 8-bit channels") << with([](FileSpec &s) { s.depth = 16; });
    QTest::newRow("16-bit RLE rows of 8-bit length") << with([](FileSpec &s) {
        s.depth = 16;
        s.layers = {plainLayer([](const QByteArray &p) { return rle({p.left(3), p.mid(3)}); })};
    });
    // The zipped channels are far smaller than the 2000 x 2000 layer the bounds claim; the reader
    // must refuse that size rather than allocate it.
    QTest::newRow("16-bit ZIP claims a huge layer") << with([](FileSpec &s) {
        s.depth = 16;
        s.layers[0].bottom = s.layers[0].right = 2000;
        for (auto &c : s.layers[0].channels)
            c.second = zip(QByteArray(4000, '\0'), 4000, false);
    });
    // In CMYK mode the RGB layer's channels 0 to 2 remain, so black, channel 3, is missing.
    QTest::newRow("CMYK layer without black") << with([](FileSpec &s) { s.mode = 4; s.channels = 4; });
    // The header keeps its default channel count, below the four CMYK needs, while the layer
    // itself carries channel 3.
    QTest::newRow("CMYK with 3 channels") << with([](FileSpec &s) {
        s.mode = 4;
        s.layers[0].channels.append({3, raw("123456")});
    });
    // A PSB's section, channel and RLE row lengths are 8, 8 and 4 bytes long, and
    // each claim is checked against what the file holds.
    QTest::newRow("PSB with a PSD's lengths") << [&] {
        // A PSD's bytes with only the version's low byte changed, so every length is read at PSB
        // widths and each overrun must be caught.
        QByteArray file = with([](FileSpec &) {});
        file[5] = 2;
        return file;
    }();
    // The layer and mask section's 8-byte length follows the header, the colour
    // mode data and the resources.
    const auto sectionLength = [](const QByteArray &length) {
        FileSpec s;
        s.version = 2;
        s.layers = {plainLayer()};
        return build(s).replace(26 + 4 + 4, 8, QByteArray::fromHex(length));
    };
    QTest::newRow("PSB section longer than the file") << sectionLength("0000010000000000");
    QTest::newRow("PSB section length beyond int64") << sectionLength("ffffffffffffffff");
    QTest::newRow("PSB channel longer than the file") << [&] {
        FileSpec s;
        s.version = 2;
        s.layers = {plainLayer()};
        QByteArray file = build(s);
        // The first channel's 8-byte length follows the layer count, the bounds,
        // the channel count and the channel id.
        const int at = 26 + 4 + 4 + 8 + 8 + 2 + 16 + 2 + 2;
        // 26 + 4 + 4 reach the section. The two 8s are the section length and the layer
        // information length, so the channel length starts at byte 72.
        file.replace(at, 8, QByteArray::fromHex("0000000200000008"));
        return file;
    }();
    // PSB sides stop at 300000, so one pixel more fails even though the layer itself is valid.
    QTest::newRow("PSB canvas 300001 wide") << with([](FileSpec &s) { s.version = 2; s.width = 300001; });
    QTest::newRow("PSB layer 300001 wide") << with([](FileSpec &s) { s.version = 2; s.layers[0].right = 300001; });
    // Each side is within the PSB limit, but their product is far beyond what a few bytes of data
    // can fill; the load must refuse rather than allocate.
    QTest::newRow("PSB canvas 300000 x 300000 in a few bytes") << with([](FileSpec &s) {
        s.version = 2;
        s.width = s.height = 300000;
    });
    QTest::newRow("PSB RLE row of 4 GiB") << with([](FileSpec &s) {
        s.version = 2;
        s.layers[0].channels[0].second = QByteArray::fromHex("0001" "ffffffff" "00000002" "fe07");
    });
    // A 16-bit file whose layers live in Lr16. The 4-byte length right after the 8BIM signature
    // and the Lr16 key is overwritten with one that runs past its section.
    QTest::newRow("Lr16 block longer than its section") << [&] {
        FileSpec s;
        s.depth = 16;
        s.layerBlockKey = "Lr16";
        s.layers = {plainLayer([](const QByteArray &p) { return raw(p + p); })};
        s.composite = raw(QByteArray(36, '\x7f')); // a sound 16-bit composite, which must not stand in
        QByteArray file = build(s);
        const int at = int(file.indexOf("8BIMLr16")) + 8;
        file.replace(at, 4, QByteArray::fromHex("00100000"));
        return file;
    }();
    // Lab (mode 9), indexed (mode 2) and 1-bit bitmap (mode 0) are colour modes the reader
    // refuses.
    QTest::newRow("Lab") << with([](FileSpec &s) { s.mode = 9; });
    QTest::newRow("indexed") << with([](FileSpec &s) { s.mode = 2; s.channels = 1; });
    QTest::newRow("1-bit bitmap") << with([](FileSpec &s) { s.mode = 0; s.depth = 1; s.channels = 1; });
    // A canvas with no area, then a width with only the top bit set, which is negative if read as
    // a signed 32-bit value.
    QTest::newRow("canvas 0 x 0") << with([](FileSpec &s) { s.width = s.height = 0; });
    QTest::newRow("canvas 2^31 wide") << with([](FileSpec &s) { s.width = 0x80000000u; });
    // PSD sides stop at 30000; the same limit applies to layers below.
    QTest::newRow("canvas 30001 high") << with([](FileSpec &s) { s.height = 30001; });
    QTest::newRow("RGB with 2 channels") << with([](FileSpec &s) { s.channels = 2; });
    QTest::newRow("layer 30001 wide") << with([](FileSpec &s) { s.layers[0].right = 30001; });
    // bottom above top gives a negative height.
    QTest::newRow("layer bounds upside down") << with([](FileSpec &s) { s.layers[0].bottom = -5; });
    // right - left is 0xfffffffe, which does not fit a signed 32-bit int.
    QTest::newRow("layer bounds overflow") << with([](FileSpec &s) { s.layers[0].left = -0x7fffffff; s.layers[0].right = 0x7fffffff; });
    // The header claims 30000 layers while the data holds records for one.
    QTest::newRow("30000 layers claimed") << with([](FileSpec &s) { s.layerCount = 30000; });
    QTest::newRow("1000 channels") << with([](FileSpec &s) {
        for (int i = 0; i < 1000; ++i)
            s.layers[0].channels.append({qint16(3 + i), raw({})});
    });
    QTest::newRow("channel past the end") << with([](FileSpec &s) { s.layers[0].channels[2].second.chop(1); });
    QTest::newRow("colour channel missing") << with([](FileSpec &s) { s.layers[0].channels.removeAt(1); });
    QTest::newRow("no blend signature") << with([](FileSpec &s) { s.layers[0].blendSignature = "MIB8"; });
    // Byte 1 is the low byte of the channel's big-endian 2-byte compression code.
    QTest::newRow("unknown compression") << with([](FileSpec &s) { s.layers[0].channels[0].second[1] = 7; });
    QTest::newRow("raw too short") << with([](FileSpec &s) { s.layers[0].channels[0].second = raw("12345"); });
    // Rows of the plain layer are 3 bytes long; these three rows carry packets that overrun a row,
    // overrun it with a literal, or leave it short.
    QTest::newRow("RLE run past the row") << with([](FileSpec &s) {
        s.layers[0].channels[0].second = rlePackets({QByteArray::fromHex("fc07"), QByteArray::fromHex("fe07")});
    });
    QTest::newRow("RLE literal past the row") << with([](FileSpec &s) {
        s.layers[0].channels[0].second = rlePackets({QByteArray::fromHex("03010203"), QByteArray::fromHex("fe07")});
    });
    QTest::newRow("RLE row ends short") << with([](FileSpec &s) {
        s.layers[0].channels[0].second = rlePackets({QByteArray::fromHex("ff07"), QByteArray::fromHex("fe07")});
    });
    // The row-length table claims more bytes than the channel holds.
    QTest::newRow("RLE row lengths past the data") << with([](FileSpec &s) {
        s.layers[0].channels[0].second = QByteArray::fromHex("0001" "7fff" "0002" "fe07");
    });
    // A two-byte compression code followed by a single byte of a row table that needs more.
    QTest::newRow("RLE row table cut") << with([](FileSpec &s) { s.layers[0].channels[0].second = QByteArray::fromHex("000100"); });
    QTest::newRow("ZIP garbage") << with([](FileSpec &s) { s.layers[0].channels[0].second = QByteArray::fromHex("0002deadbeefdeadbeef"); });
    // A zip of three bytes, fewer than the plain layer needs.
    QTest::newRow("ZIP too short") << with([](FileSpec &s) { s.layers[0].channels[0].second = zip("abc", 3, false); });
    QTest::newRow("ZIP claims a huge layer") << with([](FileSpec &s) {
        s.layers[0].bottom = s.layers[0].right = 3000;
        for (auto &c : s.layers[0].channels)
            c.second = zip(QByteArray(3000, '\0'), 3000, false);
    });
    // The channels keep the plain layer's small raw data while the bounds claim 3000 x 3000.
    QTest::newRow("raw claims a huge layer") << with([](FileSpec &s) { s.layers[0].bottom = s.layers[0].right = 3000; });
    // 20000 x 20000 is within the 30000 side limit but beyond the limit on total pixels.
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
    // Layer offsets near the int32 limits, far from the canvas on either axis.
    QTest::newRow("layer far right of the canvas") << with([](FileSpec &s) {
        s.layers[0].left = 2000000000;
        s.layers[0].right = 2000000003;
    });
    QTest::newRow("layer far above the canvas") << with([](FileSpec &s) {
        s.layers[0].top = -2000000000;
        s.layers[0].bottom = -1999999998;
    });
    // The resolution resource is cut to its first 20 bytes, so it ends before its own stated
    // length.
    QTest::newRow("resources past the end") << with([](FileSpec &s) { s.resources = resolutionResource(300u << 16, 1).left(20); });
    // The luni block claims more characters than it holds.
    QTest::newRow("Unicode name past its block") << with([](FileSpec &s) {
        s.layers[0].taggedBlocks = tagged("luni", QByteArray::fromHex("7fffffff0041"));
    });
    // With no layers, the composite is the only pixel data: first with a broken RLE table, then
    // with none at all.
    FileSpec flat;
    flat.composite = QByteArray::fromHex("0001ffff");
    QTest::newRow("flattened, composite RLE broken") << build(flat);
    flat.composite.clear();
    QTest::newRow("flattened, no composite") << build(flat);
}

// Each bad file must fail in both readers. readPsd, reading from bytes, must return false with a
// non-empty error. loadPsdLayers, reading from a file, must return false, emit no changed signal,
// and leave the state prepareUntouchable set.
void TestPsdMalformed::malformed()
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
    // The layered load is called without its error argument; only its result and side effects are
    // checked.
    QVERIFY(!loadPsdLayers(image, writeTemp(dir, "bad.psd", file)));
    QCOMPARE(changes.count(), 0);
    const QString diff = untouched(image);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Each row is a valid file, the offset where its layer section ends as build reports it, and the
// number of layers it must load.
void TestPsdMalformed::everyTruncationFails_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("layersEnd");
    QTest::addColumn<int>("layers");
    int layersEnd = 0;
    FileSpec s;
    s.resources = resolutionResource(300u << 16, 1);
    // Two layers, one RLE and one raw; the second adds a transparency channel zipped with
    // prediction, so the cuts fall inside each encoding.
    s.layers = {plainLayer([](const QByteArray &p) { return rle({p.left(3), p.mid(3)}); }), plainLayer(raw)};
    s.layers[1].channels.append({-1, zip("\x01\x02\x03\x04\x05\x06", 3, true)});
    QByteArray file = build(s, &layersEnd);
    QTest::newRow("PSD, 8-bit RGB") << file << layersEnd << 2;

    // Every length a large document widens, 16-bit samples and four colours.
    FileSpec wide;
    wide.version = 2;
    wide.depth = 16;
    wide.mode = 4;
    wide.channels = 4;
    wide.resources = s.resources;
    wide.layerBlockKey = "Lr16";
    LayerSpec cmyk;
    // Four colour channels, each two RLE rows of six bytes with the PSB flag set.
    for (qint16 c = 0; c < 4; ++c)
        cmyk.channels.append({c, rle({QByteArray(6, char(40 * c)), QByteArray(6, char(200 - c))}, true)});
    cmyk.channels.append({-1, zip("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 6, true)});
    // An LMsk block with the 8B64 signature and an 8-byte length.
    cmyk.taggedBlocks = tagged("LMsk", QByteArray(20, '\0'), "8B64", true);
    wide.layers = {cmyk, cmyk};
    file = build(wide, &layersEnd);
    QTest::newRow("PSB, 16-bit CMYK, layers in Lr16") << file << layersEnd << 2;
}

// The whole file is read first, so a failure at a cut cannot come from a broken fixture. Then
// every prefix shorter than layersEnd, from the empty file at cut 0 upward, must fail with an
// error.
void TestPsdMalformed::everyTruncationFails()
{
    QFETCH(QByteArray, file);
    QFETCH(int, layersEnd);
    QFETCH(int, layers);
    PsdDocument doc;
    QString error;
    QVERIFY2(readPsd(file, doc, &error), qPrintable(error));
    QCOMPARE(doc.layers.size(), size_t(layers));
    for (int cut = 0; cut < layersEnd; ++cut) {
        if (readPsd(file.left(cut), doc, &error) || error.isEmpty())
            QFAIL(qPrintable(QStringLiteral("a file cut at byte %1 of %2 loaded").arg(cut).arg(layersEnd)));
    }
}

QTEST_GUILESS_MAIN(TestPsdMalformed)
#include "test_psd_malformed.moc"
