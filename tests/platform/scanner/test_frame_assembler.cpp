// Putting SANE frames together: every kind of frame as SANE defines it, handed
// over in pieces of any size, against pixels written down by hand.
#include "platform/scanner/FrameAssembler.h"

#include <QTest>

#include <cstring>

using namespace tess::scanner;

namespace {

// Each int becomes one byte; values from 128 to 255 wrap into the signed char range but keep their
// bit pattern.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// 16-bit samples as SANE sends them: in the machine's own byte order.
QByteArray samples16(std::initializer_list<quint16> values)
{
    QByteArray b;
    for (quint16 v : values)
        b.append(reinterpret_cast<const char *>(&v), sizeof v);
    return b;
}

// One frame as the test hands it over: its parameters and every byte it sends.
struct Frame
{
    FrameParams params;
    QByteArray data;
};

// Lines of -1 stand for an unknown height. The rows pass last as false only for the passes before
// the final one.
FrameParams params(FrameFormat format, int depth, int pixels, int bytesPerLine, int lines, bool last = true)
{
    FrameParams p;
    p.format = format;
    p.depth = depth;
    p.pixelsPerLine = pixels;
    p.bytesPerLine = bytesPerLine;
    p.lines = lines;
    p.lastFrame = last;
    return p;
}

// The pixels of a picture, row by row, as #rrggbb (grey pictures as their grey level).
QStringList pixelsOf(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QStringList row;
        for (int x = 0; x < image.width(); ++x) {
            // Grey pictures are read straight from the scan line, so the text holds the level
            // rather than a colour name.
            if (image.format() == QImage::Format_Grayscale8)
                row << QString::number(image.constScanLine(y)[x]);
            else
                row << image.pixelColor(x, y).name();
        }
        rows << row.join(QLatin1Char(' '));
    }
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(QList<Frame>)
Q_DECLARE_METATYPE(QList<FrameParams>)

class TestFrameAssembler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void assemble_data();
    void assemble();
    void refused_data();
    void refused();
    void unknownHeightOutgrowingTheBudget();
};

void TestFrameAssembler::assemble_data()
{
    QTest::addColumn<QList<Frame>>("frames");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QStringList>("pixels");

    const auto grey = QImage::Format_Grayscale8;
    const auto rgb = QImage::Format_RGB888;

    // Three pixels sit in four bytes per line, so the 99 that ends each line is padding and must
    // not appear.
    QTest::newRow("grey, lines padded")
        << QList<Frame>{{params(FrameFormat::Grey, 8, 3, 4, 2), bytes({0, 128, 255, 99, 10, 20, 30, 99})}} << grey
        << QStringList{"0 128 255", "10 20 30"};
    // 16-bit samples keep their high byte: 0x8080 becomes 128 and 0xffff becomes 255.
    QTest::newRow("grey, 16 bits")
        << QList<Frame>{{params(FrameFormat::Grey, 16, 3, 6, 1), samples16({0, 0x8080, 0xffff})}} << grey
        << QStringList{"0 128 255"};
    // Ten pixels need two bytes. 0b10100000 gives black, white, black, then five whites. The
    // second byte's 01 ends the line white, black, and its last six bits go unused. The 0xff line
    // is all black.
    QTest::newRow("line art: a set bit is black, the last byte part used")
        << QList<Frame>{{params(FrameFormat::Grey, 1, 10, 2, 2), bytes({0b10100000, 0b01000000, 0xff, 0xff})}} << grey
        << QStringList{"0 255 0 255 255 255 255 255 255 0", "0 0 0 0 0 0 0 0 0 0"};
    QTest::newRow("RGB")
        << QList<Frame>{{params(FrameFormat::Rgb, 8, 2, 6, 1), bytes({255, 0, 0, 1, 2, 3})}} << rgb
        << QStringList{"#ff0000 #010203"};
    // Each 16-bit channel keeps its high byte: 0xffff, 0x8080 and 0x0101 give ff, 80 and 01.
    QTest::newRow("RGB, 16 bits")
        << QList<Frame>{{params(FrameFormat::Rgb, 16, 1, 6, 1), samples16({0xffff, 0x8080, 0x0101})}} << rgb
        << QStringList{"#ff8001"};
    // The first nine bits, 100 011 111, are red, green and blue for three pixels in turn: red,
    // cyan, then white.
    QTest::newRow("RGB, 1 bit: samples in pixel order, set is full")
        << QList<Frame>{{params(FrameFormat::Rgb, 1, 3, 2, 1), bytes({0b10001111, 0b10000000})}} << rgb
        << QStringList{"#ff0000 #00ffff #ffffff"};
    // Each pass fills one channel. Red 10 and 20, green 30 and 40, and blue 50 and 60 make #0a1e32
    // and #14283c.
    QTest::newRow("three passes, red green blue")
        << QList<Frame>{{params(FrameFormat::Red, 8, 2, 2, 1, false), bytes({10, 20})},
                        {params(FrameFormat::Green, 8, 2, 2, 1, false), bytes({30, 40})},
                        {params(FrameFormat::Blue, 8, 2, 2, 1), bytes({50, 60})}}
        << rgb << QStringList{"#0a1e32 #14283c"};
    // Passes arriving in another order still fill their own channels, so the picture equals the
    // red-first one.
    QTest::newRow("three passes, blue red green")
        << QList<Frame>{{params(FrameFormat::Blue, 8, 2, 2, 1, false), bytes({50, 60})},
                        {params(FrameFormat::Red, 8, 2, 2, 1, false), bytes({10, 20})},
                        {params(FrameFormat::Green, 8, 2, 2, 1), bytes({30, 40})}}
        << rgb << QStringList{"#0a1e32 #14283c"};
    // Pixel one has red and green set, which is yellow; pixel two has green and blue, which is
    // cyan.
    QTest::newRow("three passes of 1 bit")
        << QList<Frame>{{params(FrameFormat::Red, 1, 2, 1, 1, false), bytes({0b10000000})},
                        {params(FrameFormat::Green, 1, 2, 1, 1, false), bytes({0b11000000})},
                        {params(FrameFormat::Blue, 1, 2, 1, 1), bytes({0b01000000})}}
        << rgb << QStringList{"#ffff00 #00ffff"};
    // With two-byte lines, seven bytes make three whole lines; the seventh byte starts a line that
    // never finishes and is dropped.
    QTest::newRow("unknown height: as many lines as came")
        << QList<Frame>{{params(FrameFormat::Grey, 8, 2, 2, -1), bytes({1, 2, 3, 4, 5, 6, 7})}} << grey
        << QStringList{"1 2", "3 4", "5 6"};
    // Two one-byte lines were promised, so bytes 3 and 4 are surplus.
    QTest::newRow("more data than lines: the rest is dropped")
        << QList<Frame>{{params(FrameFormat::Grey, 8, 1, 1, 2), bytes({1, 2, 3, 4})}} << grey
        << QStringList{"1", "2"};
    // Five lines were promised and two delivered, so the picture is two lines high.
    QTest::newRow("fewer lines than promised: those that came")
        << QList<Frame>{{params(FrameFormat::Grey, 8, 2, 2, 5), bytes({1, 2, 3, 4})}} << grey
        << QStringList{"1 2", "3 4"};
}

void TestFrameAssembler::assemble()
{
    QFETCH(QList<Frame>, frames);
    QFETCH(QImage::Format, format);
    QFETCH(QStringList, pixels);

    // Once whole, once a byte at a time, once in pieces of seven.
    for (const int piece : {0, 1, 7}) {
        FrameAssembler assembler;
        QString error;
        for (const Frame &frame : frames) {
            QVERIFY2(assembler.beginFrame(frame.params, &error), qPrintable(error));
            // piece 0 sends the whole frame in one call. Otherwise mid hands over step bytes at a
            // time, and the last piece is shorter when the size does not divide evenly.
            const qsizetype step = piece ? piece : frame.data.size();
            for (qsizetype at = 0; at < frame.data.size(); at += step) {
                const QByteArray part = frame.data.mid(at, step);
                QVERIFY(assembler.addData(reinterpret_cast<const uchar *>(part.constData()), size_t(part.size()),
                                          &error));
            }
            assembler.endFrame();
        }
        const QImage picture = assembler.takePicture();
        QCOMPARE(picture.format(), format);
        QCOMPARE(pixelsOf(picture), pixels);
    }
}

void TestFrameAssembler::refused_data()
{
    QTest::addColumn<QList<FrameParams>>("frames");
    QTest::addColumn<qint64>("budget");

    // The picture-size limit itself, so in these rows only the other faults can cause refusal.
    const qint64 plenty = tess::imaging::kMaxPicturePixels;
    QTest::newRow("4-bit samples") << QList<FrameParams>{params(FrameFormat::Grey, 4, 8, 4, 1)} << plenty;
    QTest::newRow("a kind of frame not read") << QList<FrameParams>{params(FrameFormat::Other, 8, 8, 8, 1)} << plenty;
    // Eight RGB pixels at 8 bits need 24 bytes, more than the 20 a line offers.
    QTest::newRow("lines shorter than their pixels")
        << QList<FrameParams>{params(FrameFormat::Rgb, 8, 8, 20, 1)} << plenty;
    QTest::newRow("no pixels") << QList<FrameParams>{params(FrameFormat::Grey, 8, 0, 0, 1)} << plenty;
    QTest::newRow("no lines") << QList<FrameParams>{params(FrameFormat::Grey, 8, 4, 4, 0)} << plenty;
    QTest::newRow("passes of different widths")
        << QList<FrameParams>{params(FrameFormat::Red, 8, 8, 8, 1, false), params(FrameFormat::Green, 8, 9, 9, 1)}
        << plenty;
    QTest::newRow("a grey frame after a colour one")
        << QList<FrameParams>{params(FrameFormat::Red, 8, 8, 8, 1, false), params(FrameFormat::Grey, 8, 8, 8, 1)}
        << plenty;
    // 100 pixels by 11 lines is 1100, over a budget of 1000.
    QTest::newRow("larger than the budget") << QList<FrameParams>{params(FrameFormat::Grey, 8, 100, 100, 11)}
                                            << qint64(1000);
}

void TestFrameAssembler::refused()
{
    QFETCH(QList<FrameParams>, frames);
    QFETCH(qint64, budget);

    FrameAssembler assembler(budget);
    QString error;
    bool accepted = true;
    for (const FrameParams &frame : frames) {
        // Refusal may come at any frame; the loop stops at the first one and ends only frames that
        // were accepted.
        accepted = assembler.beginFrame(frame, &error);
        if (!accepted)
            break;
        assembler.endFrame();
    }
    QVERIFY(!accepted);
    QVERIFY(!error.isEmpty());
}

void TestFrameAssembler::unknownHeightOutgrowingTheBudget()
{
    // A budget of 100 fits exactly ten lines of ten pixels. With the height unknown, the limit is
    // checked as data arrives rather than at beginFrame.
    FrameAssembler assembler(100);
    QString error;
    QVERIFY(assembler.beginFrame(params(FrameFormat::Grey, 8, 10, 10, -1), &error));
    const QByteArray line(10, '\x7f');
    for (int i = 0; i < 10; ++i)
        QVERIFY(assembler.addData(reinterpret_cast<const uchar *>(line.constData()), size_t(line.size()), &error));
    // The eleventh line would make 110 pixels and is refused with an error.
    QVERIFY(!assembler.addData(reinterpret_cast<const uchar *>(line.constData()), size_t(line.size()), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestFrameAssembler)
#include "test_frame_assembler.moc"
