/*
 * Feeds BandDeflate::compress picture rows through a callback and checks that what writeTo puts on
 * a device is a zlib stream that zlib itself decodes back to exactly those rows, with size()
 * matching the bytes written. The data rows vary row count, row width and content so that streams
 * cover one or many bands, a row longer than a band and bands ending mid-row. In each row the
 * callback either points into the picture or copies into the scratch row compress hands it. A last
 * test checks that zero rows or zero-byte rows give no stream.
 */
#include "platform/printer/BandDeflate.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

#include <cstring>

using tess::printer::BandDeflate;

namespace {

enum class Content { Zeros, Noise, Gradient };

// Zeros keep the zero fill. Noise is seeded from the shape, so the same row repeats between runs.
// The gradient sets byte i of row y to 3i + y modulo 256, e.g. row 2, byte 5 holds 17.
QByteArray makeRows(int rows, int rowBytes, Content content)
{
    QByteArray bytes(qsizetype(rows) * rowBytes, '\0');
    if (content == Content::Noise) {
        QRandomGenerator random(rows * 7919 + rowBytes);
        for (char &b : bytes)
            b = char(random.bounded(256));
    } else if (content == Content::Gradient) {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i % rowBytes) * 3 + (i / rowBytes));
    }
    return bytes;
}

// zlib's own decoder, which checks the header and the Adler-32 checksum as well.
QByteArray inflated(const QByteArray &stream, qsizetype expectedSize)
{
    // One byte more than expected makes an overlong stream show: output that does not fit fails
    // uncompress, and output one byte too long fits and is caught by the caller's size check.
    QByteArray out(expectedSize + 1, '\0');
    uLongf length = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(stream.constData()),
                   uLong(stream.size()))
        != Z_OK)
        return "not a valid zlib stream";
    out.truncate(qsizetype(length));
    return out;
}

} // namespace

// Needed so QTest can store Content values in a data column.
Q_DECLARE_METATYPE(Content)

class TestBandDeflate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesToTheRows_data();
    void decodesToTheRows();
    void refusesNoRows();
};

void TestBandDeflate::decodesToTheRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rowBytes");
    QTest::addColumn<Content>("content");
    QTest::addColumn<bool>("inPlace"); // rows handed out from the picture itself, not copied into scratch

    QTest::newRow("one byte") << 1 << 1 << Content::Noise << false;
    // 3 << 20 is 3,145,728 bytes in a single row.
    QTest::newRow("one row longer than a band") << 1 << (3 << 20) << Content::Gradient << true;
    QTest::newRow("one band, a few rows") << 7 << 1000 << Content::Gradient << false;
    // 2.5 MiB: two whole bands and a short last one.
    QTest::newRow("bands and a short last band") << 1024 << 2560 << Content::Gradient << true;
    QTest::newRow("band ending mid-row") << 999 << 3001 << Content::Gradient << false;
    // 3508 rows of 7440 bytes make 26,099,520 zero bytes.
    QTest::newRow("blank page, many bands") << 3508 << 2480 * 3 << Content::Zeros << true;
    // Noise does not compress: every band's output outgrows its first guess.
    QTest::newRow("noise, several bands") << 600 << 7000 << Content::Noise << false;
}

void TestBandDeflate::decodesToTheRows()
{
    QFETCH(int, rows);
    QFETCH(int, rowBytes);
    QFETCH(Content, content);
    QFETCH(bool, inPlace);

    const QByteArray picture = makeRows(rows, rowBytes, content);
    // The copying branch relies on the scratch row compress hands over holding at least rowBytes
    // bytes.
    const auto row = [&](int y, uchar *scratch) -> const uchar * {
        const char *line = picture.constData() + qsizetype(y) * rowBytes;
        if (inPlace)
            return reinterpret_cast<const uchar *>(line);
        std::memcpy(scratch, line, size_t(rowBytes));
        return scratch;
    };
    const std::optional<BandDeflate> stream = BandDeflate::compress(rows, rowBytes, row);
    QVERIFY(stream);

    QByteArray written;
    QBuffer buffer(&written);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(stream->writeTo(buffer));
    // The byte count size() gives must equal what writeTo actually wrote.
    QCOMPARE(qint64(written.size()), stream->size());
    const QByteArray decoded = inflated(written, picture.size());
    QCOMPARE(decoded.size(), picture.size());
    // Equal sizes alone would let wrong bytes pass, so the contents are compared too.
    QVERIFY(decoded == picture);
}

void TestBandDeflate::refusesNoRows()
{
    // Either dimension at zero must yield no stream; this callback only returns its scratch
    // pointer.
    const auto row = [](int, uchar *scratch) -> const uchar * { return scratch; };
    QVERIFY(!BandDeflate::compress(0, 10, row));
    QVERIFY(!BandDeflate::compress(10, 0, row));
}

QTEST_MAIN(TestBandDeflate)
#include "test_band_deflate.moc"
