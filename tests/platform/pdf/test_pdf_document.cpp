/*
 * Tests PdfDocument by writing small PDFs into a temporary folder, opening them and checking the
 * page-1 image pixel by pixel at 300 DPI. initTestCase must run first: it writes a4.pdf and
 * card.pdf, and when qpdf is on the PATH it derives every encrypted file from a4.pdf. Pages are
 * built with minipdf, or by QPdfWriter for the card picture. Each expected size follows from
 * points times 300/72. For example, a 300-point crop box gives 1250 pixels. capturedOutput gathers
 * stderr and Qt messages so the last test can require that opening and rendering print nothing.
 */
#include "platform/pdf/PdfDocument.h"

#include "MiniPdf.h"
#include "SkipOrFail.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using tess::pdf::OpenResult;
using tess::pdf::PdfDocument;

// QFETCH needs both types registered as metatypes to carry them in data rows.
Q_DECLARE_METATYPE(OpenResult)
Q_DECLARE_METATYPE(minipdf::Page)

namespace {

// Pure primaries and white, so rendered pixels can be compared with zero tolerance where no JPEG
// step is involved.
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

// 12 points: 50 pixels at 300 DPI.
constexpr double kMarker = 12.0;

// An A4 page, white but for a blue 50-pixel square in its lower-left corner.
minipdf::Page markedA4(int rotate = 0)
{
    minipdf::Page page;
    page.rotate = rotate;
    page.content = minipdf::fill({0, 0, kMarker, kMarker}, kBlue);
    return page;
}

// A card picture whose quadrants differ, so a flip or a shift shows.
QImage cardPicture()
{
    QImage card(1012, 638, QImage::Format_RGB32);
    QPainter p(&card);
    p.fillRect(0, 0, 506, 319, kRed);
    p.fillRect(506, 0, 506, 319, kGreen);
    p.fillRect(0, 319, 506, 319, kBlue);
    p.fillRect(506, 319, 506, 319, Qt::black);
    return card;
}

// Where the card picture sits on the QPdfWriter page, in 300-DPI pixels.
const QPoint kCardAt(150, 300);

// Returns false when QPainter::end fails, which is how a failed write shows. Pages after the first
// are painted solid black, so any leak of page 2 into page 1 would show.
bool makeCardPdf(const QString &path, int pageCount = 1)
{
    // With zero margins at 300 DPI, painter coordinates are page pixels, so kCardAt is where the
    // picture's top-left pixel should land when rendered at the same resolution.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter p(&writer);
    p.drawImage(kCardAt, cardPicture());
    for (int i = 1; i < pageCount; ++i) {
        writer.newPage();
        // 2479 x 3508 covers the whole QPdfWriter A4 page at 300 DPI.
        p.fillRect(0, 0, 2479, 3508, Qt::black);
    }
    return p.end();
}

QString colorName(const QColor &c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Within a few levels: the card picture goes through JPEG in QPdfWriter.
bool near(const QColor &a, const QColor &b, int tolerance = 0)
{
    // Each channel is checked on its own, inclusively. With tolerance 0 the colours must match
    // exactly.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// A macro rather than a function, because QVERIFY2 returns from the calling test function on
// failure. The do-while makes it a single statement, and the message names the pixel and both
// colours.
#define QVERIFY_PIXEL(image, x, y, expected, tolerance)                                                          \
    do {                                                                                                         \
        const QColor actual_ = (image).pixelColor((x), (y));                                                     \
        QVERIFY2(near(actual_, (expected), (tolerance)),                                                         \
                 qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")                                     \
                                .arg(x).arg(y).arg(colorName(actual_), colorName(expected))));                   \
    } while (false)

// Page 1 of `file` opened without a password; null when it does not open.
QImage page1Of(const QString &file)
{
    // A null image stands for both "did not open" and "opened but refused to render"; callers that
    // need to tell these apart use PdfDocument directly.
    PdfDocument doc;
    return doc.open(file) == OpenResult::Opened ? doc.renderPage1() : QImage();
}

// Global because the message handler below must be a captureless lambda to convert to the
// QtMessageHandler function pointer.
QStringList g_messages;

// What reached stderr or Qt's message handler while `action` ran.
template<typename F>
QByteArray capturedOutput(F action)
{
    // A real file is needed because stderr is redirected at the descriptor level, which also
    // catches output from C libraries that bypass Qt.
    FILE *sink = std::tmpfile();
    if (!sink)
        return "cannot capture stderr";
    g_messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { g_messages << text; });
    // Flushing first keeps text already buffered for stderr from landing in the capture; flushing
    // again after action pushes its own buffered output into the sink before the descriptor is
    // restored.
    std::fflush(stderr);
    // The saved descriptor lets stderr be put back exactly; it is closed once restored so no
    // descriptor leaks.
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(sink), STDERR_FILENO);
    action();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    qInstallMessageHandler(previous);

    // Qt messages come first, then raw stderr bytes; the result is empty only if both were silent.
    QByteArray text = g_messages.join(QLatin1Char('\n')).toUtf8();
    std::rewind(sink);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, sink)) > 0;)
        text.append(buffer, qsizetype(n));
    std::fclose(sink);
    return text;
}

} // namespace

// Each slot builds or reuses files under m_dir; the _data slots feed rows to the slot of the same
// name.
class TestPdfDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pageSizes_data();
    void pageSizes();
    void rotationTurnsThePage_data();
    void rotationTurnsThePage();
    void cropPositionsCountFromCropBoxCorner();
    void cardPictureLandsAtItsPixels();
    void onlyPageOneIsRendered();
    void passwords_data();
    void passwords();
    void malformedFilesAreNotOpened_data();
    void malformedFilesAreNotOpened();
    void damagedPagesRenderWhatTheyCan();
    void brokenCrossReferenceIsMended();
    void failedOpenDropsThePreviousDocument();
    void libraryStaysQuiet();

private:
    // Every test file lives in the temporary folder, removed with the fixture.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool encrypt(const QString &name, const QStringList &args);

    QTemporaryDir m_dir;
    // Set in initTestCase; when false, the encrypted files were never made and tests that need
    // them skip or fail through TESS_SKIP_OR_FAIL.
    bool m_haveQpdf = false;
};

// Encrypts a4.pdf into `name`; args are the user password, the owner password, the key length and
// any further qpdf options. A run that times out after 30 seconds, crashes or exits non-zero
// counts as failure.
bool TestPdfDocument::encrypt(const QString &name, const QStringList &args)
{
    QProcess qpdf;
    // RC4 is weak crypto to qpdf, but documents still arrive encrypted with it.
    qpdf.start(QStringLiteral("qpdf"), QStringList{QStringLiteral("--allow-weak-crypto"), QStringLiteral("--encrypt")}
                                            << args << QStringLiteral("--")
                                            << path(QStringLiteral("a4.pdf")) << path(name));
    return qpdf.waitForFinished(30000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

void TestPdfDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // a4.pdf must exist before any encrypt call, since all encrypted files are copies of it.
    QVERIFY(minipdf::write(path(QStringLiteral("a4.pdf")), {markedA4()}));
    QVERIFY(makeCardPdf(path(QStringLiteral("card.pdf"))));

    m_haveQpdf = !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty();
    if (m_haveQpdf) {
        const QString pw = QStringLiteral("pässwört");
        QVERIFY(encrypt(QStringLiteral("user.pdf"), {"secret", "master", "256"}));
        // An empty user password means the file opens without one, yet is still encrypted.
        QVERIFY(encrypt(QStringLiteral("owner-only.pdf"), {"", "master", "256"}));
        QVERIFY(encrypt(QStringLiteral("spaces.pdf"), {"   ", "master", "256"}));
        // With 256-bit keys the password is handled as UTF-8. The 128-bit AES file below is
        // handled as PDFDocEncoding, so the same umlaut password covers both paths.
        QVERIFY(encrypt(QStringLiteral("utf8.pdf"), {pw, "master", "256"}));
        QVERIFY(encrypt(QStringLiteral("pdfdoc.pdf"), {pw, "master", "128", "--use-aes=y"}));
        QVERIFY(encrypt(QStringLiteral("rc4.pdf"), {"secret", "master", "128", "--use-aes=n"}));
        QVERIFY(encrypt(QStringLiteral("rc4-40.pdf"), {"secret", "master", "40"}));
        QVERIFY(encrypt(QStringLiteral("rc4-owner-only.pdf"), {"", "master", "128", "--use-aes=n"}));
    }
}

void TestPdfDocument::pageSizes_data()
{
    using minipdf::Box;
    QTest::addColumn<minipdf::Page>("page");
    QTest::addColumn<QSize>("expected");

    minipdf::Page page = markedA4();
    // 300 DPI times 595 x 842 points, rounded, gives 2480 x 3508 pixels.
    QTest::newRow("A4 portrait") << page << QSize(2480, 3508);
    page.rotate = 90;
    QTest::newRow("A4 turned 90") << page << QSize(3508, 2480);
    page.rotate = 180;
    // Quarter turns swap width and height; 180 and -90 check that half turns and negative angles
    // are handled too.
    QTest::newRow("A4 turned 180") << page << QSize(2480, 3508);
    page.rotate = -90;
    QTest::newRow("A4 turned -90") << page << QSize(3508, 2480);

    page = markedA4();
    page.cropBox = Box{72, 144, 372, 444};
    // 300 x 300 points times 300/72 gives 1250 x 1250 pixels.
    QTest::newRow("crop box inside media box") << page << QSize(1250, 1250);
    page.rotate = 270;
    // 300 x 400 points gives 1250 x 1667 upright, swapped to 1667 x 1250 by the turn.
    page.cropBox = Box{72, 144, 372, 544};
    QTest::newRow("crop box turned 270") << page << QSize(1667, 1250);
    page = markedA4();
    page.mediaBox = Box{0, 0, 200, 200};
    page.cropBox = Box{-50, 20, 150, 180};
    // The intersection is 0..150 by 20..180, or 150 x 160 points: 625 x 666.7, rounded to 667.
    QTest::newRow("crop box clipped to media box") << page << QSize(625, 667);

    page = markedA4();
    page.mediaBox.reset();
    // Without a media box the default is 612 x 792 points: 2550 x 3300 pixels.
    QTest::newRow("no media box: US Letter") << page << QSize(2550, 3300);
    page.mediaBox = Box{0, 0, 100.1, 100.3};
    // 100.1 points is 417.08 pixels and 100.3 is 417.92, so one rounds down and one up.
    QTest::newRow("sides round to nearest") << page << QSize(417, 418);
    page.mediaBox = Box{0.3, 0.3, 100.4, 100.6};
    // Side lengths are again 100.1 and 100.3, so only the box's width and height matter, not its
    // offset.
    QTest::newRow("media box off the origin") << page << QSize(417, 418);
}

void TestPdfDocument::pageSizes()
{
    QFETCH(minipdf::Page, page);
    QFETCH(QSize, expected);
    const QString file = path(QStringLiteral("size.pdf"));
    QVERIFY(minipdf::write(file, {page}));

    const QImage image = page1Of(file);
    QCOMPARE(image.size(), expected);
    QCOMPARE(image.format(), QImage::Format_RGB888);
    // 300 dots per inch over 0.0254 metres per inch is 11811.02, stored as 11811.
    QCOMPARE(image.dotsPerMeterX(), 11811); // 300 DPI
    QCOMPARE(image.dotsPerMeterY(), 11811);
}

void TestPdfDocument::rotationTurnsThePage_data()
{
    QTest::addColumn<int>("rotate");
    // The marker starts in the lower-left corner, at (25, h - 25). A 90-degree clockwise turn
    // brings it to the upper left, and 270 to the lower right.
    QTest::addColumn<QPoint>("marker"); // centre of the blue square after turning, clockwise
    QTest::newRow("0") << 0 << QPoint(25, 3508 - 25);
    QTest::newRow("90") << 90 << QPoint(25, 25);
    QTest::newRow("180") << 180 << QPoint(2480 - 25, 25);
    QTest::newRow("270") << 270 << QPoint(3508 - 25, 2480 - 25);
}

void TestPdfDocument::rotationTurnsThePage()
{
    QFETCH(int, rotate);
    QFETCH(QPoint, marker);
    const QString file = path(QStringLiteral("turned.pdf"));
    QVERIFY(minipdf::write(file, {markedA4(rotate)}));

    const QImage image = page1Of(file);
    QVERIFY(!image.isNull());
    const int w = image.width(), h = image.height();
    // Exactly one corner may be blue. The other three and the centre must stay white, so a
    // mirrored or unturned page fails.
    for (const QPoint corner : {QPoint(25, 25), QPoint(w - 25, 25), QPoint(25, h - 25), QPoint(w - 25, h - 25)}) {
        const QColor expected = corner == marker ? kBlue : kWhite;
        QVERIFY_PIXEL(image, corner.x(), corner.y(), expected, 0);
    }
    QVERIFY_PIXEL(image, w / 2, h / 2, kWhite, 0);
}

void TestPdfDocument::cropPositionsCountFromCropBoxCorner()
{
    // Red everywhere on the media box; green and blue 50-pixel squares in the
    // crop box's upper-left and lower-left corners.
    minipdf::Page page;
    page.cropBox = minipdf::Box{72, 144, 372, 444};
    // The red fill over the whole page shows if anything outside the crop box is drawn. The green
    // square spans the top 12 points of the crop box, which ends at 444, and the blue one spans
    // the bottom 12, starting at 144.
    page.content = minipdf::fill(minipdf::kA4, kRed) + minipdf::fill({72, 432, 84, 444}, kGreen)
        + minipdf::fill({72, 144, 84, 156}, kBlue);
    const QString file = path(QStringLiteral("crop.pdf"));
    QVERIFY(minipdf::write(file, {page}));

    const QImage image = page1Of(file);
    QCOMPARE(image.size(), QSize(1250, 1250));
    QVERIFY_PIXEL(image, 0, 0, kGreen, 0);
    QVERIFY_PIXEL(image, 49, 49, kGreen, 0);
    // Pixel 50 is just past the 50-pixel square, so an off-by-one in the crop origin turns it
    // green or blue.
    QVERIFY_PIXEL(image, 50, 50, kRed, 0);
    QVERIFY_PIXEL(image, 0, 1249, kBlue, 0);
    QVERIFY_PIXEL(image, 49, 1200, kBlue, 0);
    QVERIFY_PIXEL(image, 1249, 1249, kRed, 0);
}

void TestPdfDocument::cardPictureLandsAtItsPixels()
{
    const QImage image = page1Of(path(QStringLiteral("card.pdf")));
    // QPdfWriter writes A4 as 595 x 842 points.
    QCOMPARE(image.size(), QSize(2479, 3508));
    const int x = kCardAt.x(), y = kCardAt.y();
    // Each probe sits 2 pixels inside a quadrant corner or at a quadrant centre. The tolerance of
    // 24 absorbs JPEG error, while the probes just outside the picture must be exact white.
    QVERIFY_PIXEL(image, x + 2, y + 2, kRed, 24);
    QVERIFY_PIXEL(image, x + 1009, y + 2, kGreen, 24);
    QVERIFY_PIXEL(image, x + 2, y + 635, kBlue, 24);
    QVERIFY_PIXEL(image, x + 1009, y + 635, QColor(Qt::black), 24);
    QVERIFY_PIXEL(image, x + 253, y + 160, kRed, 24);
    QVERIFY_PIXEL(image, x + 759, y + 478, QColor(Qt::black), 24);
    QVERIFY_PIXEL(image, x - 2, y + 2, kWhite, 0);
    QVERIFY_PIXEL(image, x + 2, y - 2, kWhite, 0);
    QVERIFY_PIXEL(image, x + 1014, y + 640, kWhite, 0);
    QVERIFY_PIXEL(image, 0, 0, kWhite, 0);
    QVERIFY_PIXEL(image, 2478, 3507, kWhite, 0);
}

void TestPdfDocument::onlyPageOneIsRendered()
{
    minipdf::Page second;
    // The second page is US Letter and solid red, so a wrong size or a red centre would show that
    // page 2 was rendered instead.
    second.mediaBox = minipdf::Box{0, 0, 612, 792};
    second.content = minipdf::fill({0, 0, 612, 792}, kRed);
    const QString file = path(QStringLiteral("two-pages.pdf"));
    QVERIFY(minipdf::write(file, {markedA4(), second}));

    const QImage image = page1Of(file);
    QCOMPARE(image.size(), QSize(2480, 3508));
    QVERIFY_PIXEL(image, 25, 3508 - 25, kBlue, 0);
    QVERIFY_PIXEL(image, 1240, 1754, kWhite, 0);

    // The same from QPdfWriter, whose second page is black.
    const QString written = path(QStringLiteral("two-cards.pdf"));
    QVERIFY(makeCardPdf(written, 2));
    const QImage card = page1Of(written);
    QVERIFY(!card.isNull());
    QVERIFY_PIXEL(card, 1240, 3000, kWhite, 0);
}

void TestPdfDocument::passwords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<OpenResult>("expected");
    QTest::addColumn<bool>("encrypted");

    const QString umlauts = QStringLiteral("pässwört");
    QTest::newRow("plain, no password") << "a4.pdf" << "" << OpenResult::Opened << false;
    QTest::newRow("plain, a password anyway") << "a4.pdf" << "secret" << OpenResult::Opened << false;
    QTest::newRow("user password, none given") << "user.pdf" << "" << OpenResult::NeedsPassword << true;
    QTest::newRow("user password, right") << "user.pdf" << "secret" << OpenResult::Opened << true;
    QTest::newRow("user password, wrong") << "user.pdf" << "Secret" << OpenResult::NeedsPassword << true;
    // A trailing space or a change of case must not be forgiven.
    QTest::newRow("user password, trailing space") << "user.pdf" << "secret " << OpenResult::NeedsPassword << true;
    // The owner password opens the file too.
    QTest::newRow("user password, owner's given") << "user.pdf" << "master" << OpenResult::Opened << true;
    QTest::newRow("owner password only, none given") << "owner-only.pdf" << "" << OpenResult::Opened << true;
    QTest::newRow("password of spaces, right") << "spaces.pdf" << "   " << OpenResult::Opened << true;
    QTest::newRow("password of spaces, empty") << "spaces.pdf" << "" << OpenResult::NeedsPassword << true;
    QTest::newRow("umlauts, AES-256 (UTF-8)") << "utf8.pdf" << umlauts << OpenResult::Opened << true;
    QTest::newRow("umlauts, AES-128 (PDFDocEncoding)") << "pdfdoc.pdf" << umlauts << OpenResult::Opened << true;
    QTest::newRow("umlauts, wrong") << "pdfdoc.pdf" << "passwort" << OpenResult::NeedsPassword << true;
    QTest::newRow("RC4 128, user's") << "rc4.pdf" << "secret" << OpenResult::Opened << true;
    QTest::newRow("RC4 128, owner's") << "rc4.pdf" << "master" << OpenResult::Opened << true;
    QTest::newRow("RC4 128, wrong") << "rc4.pdf" << "master " << OpenResult::NeedsPassword << true;
    QTest::newRow("RC4 128, none given") << "rc4.pdf" << "" << OpenResult::NeedsPassword << true;
    QTest::newRow("RC4 40, user's") << "rc4-40.pdf" << "secret" << OpenResult::Opened << true;
    QTest::newRow("RC4 40, owner's") << "rc4-40.pdf" << "master" << OpenResult::Opened << true;
    QTest::newRow("RC4 owner password only, none given") << "rc4-owner-only.pdf" << "" << OpenResult::Opened << true;
}

void TestPdfDocument::passwords()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(OpenResult, expected);
    QFETCH(bool, encrypted);
    // Plain a4.pdf rows still run without qpdf; only the rows needing encrypted files depend on
    // it.
    if (encrypted && !m_haveQpdf)
        TESS_SKIP_OR_FAIL("qpdf is not installed");

    PdfDocument doc;
    QCOMPARE(doc.open(path(file), password), expected);
    QCOMPARE(doc.isOpen(), expected == OpenResult::Opened);
    // Rendering is called even after a failed open, and must then give a null image rather than
    // crash.
    const QImage image = doc.renderPage1();
    if (expected == OpenResult::Opened) {
        QCOMPARE(image.size(), QSize(2480, 3508));
        QVERIFY_PIXEL(image, 25, 3508 - 25, kBlue, 0);
    } else {
        QVERIFY(image.isNull());
    }
}

void TestPdfDocument::malformedFilesAreNotOpened_data()
{
    QTest::addColumn<QByteArray>("content"); // empty with `missing`: no file at all
    QTest::addColumn<bool>("missing");

    QFile card(path(QStringLiteral("card.pdf")));
    QVERIFY(card.open(QIODevice::ReadOnly));
    const QByteArray pdf = card.readAll();
    QByteArray noise(4096, '\0');
    // A fixed seed keeps the noise the same on every run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    // 1024 32-bit words fill all 4096 bytes.
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QByteArray png;
    {
        QImage picture(64, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }

    QTest::newRow("missing file") << QByteArray() << true;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("header only") << QByteArray("%PDF-1.4\n") << false;
    QTest::newRow("truncated at a quarter") << pdf.left(pdf.size() / 4) << false;
    QTest::newRow("random bytes") << noise << false;
    QTest::newRow("random bytes behind a header") << QByteArray("%PDF-1.7\n") + noise << false;
    QTest::newRow("PNG named .pdf") << png << false;
    // A structurally valid PDF with zero pages must count as an error, since there is no page 1.
    QTest::newRow("no pages") << minipdf::pdf({}) << false;
    // Every object there, the cross-reference table and trailer lost: a download broken off.
    const QByteArray a4 = minipdf::pdf({markedA4()});
    QTest::newRow("cut short before its trailer") << a4.left(a4.indexOf("xref")) << false;
}

void TestPdfDocument::malformedFilesAreNotOpened()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, missing);
    const QString file = path(QStringLiteral("malformed.pdf"));
    // Clears the file left by the previous row, so the "missing file" row really has nothing
    // there.
    QFile::remove(file);
    if (!missing) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }

    PdfDocument doc;
    // The same object is reused across passwords, so each failed open must also leave no page size
    // or image behind.
    for (const QString &password : {QString(), QStringLiteral("secret"), QStringLiteral("pässwört")}) {
        QCOMPARE(doc.open(file, password), OpenResult::Error);
        QVERIFY(!doc.isOpen());
        QVERIFY(doc.page1Size().isEmpty());
        QVERIFY(doc.renderPage1().isNull());
    }
}

void TestPdfDocument::damagedPagesRenderWhatTheyCan()
{
    minipdf::Page garbled = markedA4();
    // Bad operators, unbalanced brackets and an undefined font come before the marker; the marker
    // must still be drawn, so parsing errors skip content rather than abort the page.
    garbled.content = "q 1 0 0 rg ] 0 0 } 100 re f Q BT /F9 12 Tf (no font) Tj ET 7 bogus " + garbled.content;
    const QString file = path(QStringLiteral("garbled.pdf"));
    QVERIFY(minipdf::write(file, {garbled}));
    const QImage image = page1Of(file);
    QCOMPARE(image.size(), QSize(2480, 3508));
    QVERIFY_PIXEL(image, 25, 3508 - 25, kBlue, 0);

    // 200 x 200 inches would be 60000 x 60000 pixels: refused, not attempted.
    minipdf::Page huge = markedA4();
    // 14400 points is 200 inches; at 300 DPI that is 60000 pixels a side. The file opens, but the
    // size is reported as empty and no render is tried.
    huge.mediaBox = minipdf::Box{0, 0, 14400, 14400};
    QVERIFY(minipdf::write(file, {huge}));
    PdfDocument doc;
    QCOMPARE(doc.open(file), OpenResult::Opened);
    QVERIFY(doc.page1Size().isEmpty());
    QVERIFY(doc.renderPage1().isNull());
}

void TestPdfDocument::brokenCrossReferenceIsMended()
{
    // Offsets that point nowhere, as an editor that rewrote the file leaves them.
    QByteArray broken = minipdf::pdf({markedA4()});
    const qsizetype table = broken.indexOf("xref");
    // Each cross-reference entry is 20 bytes, so stepping past 20 moves to the next entry. Every
    // 10-digit offset, including the free entry's, becomes 77, which points into the middle of the
    // file.
    for (qsizetype at = broken.indexOf("0000", table); at >= 0 && at < broken.indexOf("trailer"); at = broken.indexOf("0000", at + 20))
        broken.replace(at, 10, "0000000077");
    const QString file = path(QStringLiteral("broken-xref.pdf"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(broken), broken.size());
    out.close();

    const QImage image = page1Of(file);
    // The page comes out whole, so the objects were found without the table.
    QCOMPARE(image.size(), QSize(2480, 3508));
    QVERIFY_PIXEL(image, 25, 3508 - 25, kBlue, 0);
    QVERIFY_PIXEL(image, 1240, 1754, kWhite, 0);
}

void TestPdfDocument::failedOpenDropsThePreviousDocument()
{
    PdfDocument doc;
    QCOMPARE(doc.open(path(QStringLiteral("a4.pdf"))), OpenResult::Opened);
    QVERIFY(!doc.renderPage1().isNull());
    // A failed open after a good one must close the earlier document rather than keep showing it.
    QCOMPARE(doc.open(path(QStringLiteral("nothing-here.pdf"))), OpenResult::Error);
    QVERIFY(!doc.isOpen());
    QVERIFY(doc.renderPage1().isNull());
    // A folder is not a document either.
    QCOMPARE(doc.open(m_dir.path()), OpenResult::Error);
}

void TestPdfDocument::libraryStaysQuiet()
{
    const QString noise = path(QStringLiteral("noise.pdf"));
    QFile out(noise);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // A catalog pointing at a missing Pages object and an unreadable table: input that would
    // normally make a PDF library print warnings.
    out.write("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 9 0 R >> endobj\nxref\n0 1\nrubbish\ntrailer <<>>\n");
    out.close();

    const QByteArray said = capturedOutput([&] {
        PdfDocument doc;
        doc.open(noise);
        // A wrong password is a second path that could print diagnostics.
        if (m_haveQpdf)
            doc.open(path(QStringLiteral("user.pdf")), QStringLiteral("wrong"));
        doc.renderPage1();
    });
    // Whatever was printed becomes the failure message, so the offending text is visible.
    QVERIFY2(said.isEmpty(), said.constData());
}

QTEST_MAIN(TestPdfDocument)
#include "test_pdf_document.moc"
