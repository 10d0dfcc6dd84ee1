// Printing from the scan window as the operator does it: both faces opened
// (and stamped), "&Print", a target chosen in "Print To...", a printer chosen,
// and what each way the print ends leaves on screen and on paper.
#include "scan_capture/ScanAndPrint.h"

#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "ScanWindowTesting.h"
#include "TargetValues.h"
#include "TestEnv.h"

#include "platform/app/Fonts.h"
#include "platform/views/ImageView.h"

#include <QApplication>
#include <QFile>
#include <QTest>

using namespace scanwindow;
using namespace printjobtest;
using tess::imaging::LayeredImage;

namespace {

// The templates the scan window's targets load.
const QStringList kTemplates{QStringLiteral("cspf001.dat"),  QStringLiteral("cspf001b.dat"),
                             QStringLiteral("cspf001c.dat"), QStringLiteral("psl800.dat"),
                             QStringLiteral("psl8001.dat"),  QStringLiteral("df001Old.dat"),
                             QStringLiteral("tdp1001.dat")};

const QString kNothingToPrint = QStringLiteral("Please first scan or open the card to print");

// How a print from "&Print" ends.
enum class Ending { ChooserClosed, PrinterCancelled, TemplateMissing, WrongLayerCount, Printed };

const targetvalues::Routine &scanRoutine(int code)
{
    return targetvalues::target(code).scan;
}

QString templateOf(int code)
{
    return QString::fromLatin1(scanRoutine(code).templateFile);
}

// Whether a print of `code` that ended so has flattened one of the faces it
// prints, by the moment the scan window's routine flattens them.
bool flattens(int code, Ending ending)
{
    const QString moment = QString::fromLatin1(scanRoutine(code).flatten);
    switch (ending) {
    case Ending::ChooserClosed:
    case Ending::TemplateMissing: return false;
    case Ending::PrinterCancelled: return moment == u"opaque before printer dialog";
    case Ending::WrongLayerCount: return moment != u"at slot";
    case Ending::Printed: return true;
    }
    return false;
}

bool printsFace(int code, bool front)
{
    for (const auto &[slot, isFront] : targetvalues::faceSlots(scanRoutine(code)))
        if (isFront == front)
            return true;
    return false;
}

int pagesOf(int code)
{
    return int(QString::fromLatin1(scanRoutine(code).fills).count(QLatin1Char('|'))) + 1;
}

QPageSize sheetOf(int code)
{
    return code == 5 ? kA4 : QPageSize(QSizeF(5, 7), QPageSize::Inch);
}

// The stamp's pure red, which no card's quarter comes near.
bool stampRed(QRgb colour)
{
    return qRed(colour) > 235 && qGreen(colour) < 70 && qBlue(colour) < 70;
}

int countStampRed(const QImage &page, const QRect &area)
{
    int count = 0;
    const QRect inside = area & page.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += stampRed(page.pixel(x, y));
    return count;
}

// Where a rectangle of a face lands on the printed page, the face printed over
// `slot` (turned a quarter counter-clockwise first when `turn`).
QRect printedPart(const QRect &part, QSize face, const QRect &slot, bool turn)
{
    QRectF inCard = part;
    QSizeF card = face;
    if (turn) {
        inCard = QRectF(part.top(), face.width() - part.left() - part.width(), part.height(), part.width());
        card = card.transposed();
    }
    const double sx = slot.width() / card.width();
    const double sy = slot.height() / card.height();
    return QRectF(slot.left() + inCard.left() * sx, slot.top() + inCard.top() * sy, inCard.width() * sx,
                  inCard.height() * sy)
        .toAlignedRect();
}

// "" when a stamp lying at `stamp` on a face of size `face`, printed over
// `where`, shows its red on paper there, and none beside it on the same
// quarters of the card; else what is wrong.
QString checkStampPrinted(const QImage &page, const QRect &stamp, QSize face, const QRect &where, bool turn)
{
    const QRect printed = printedPart(stamp, face, where, turn);
    const int red = countStampRed(page, printed);
    if (red <= printed.width() * printed.height() / 20)
        return QStringLiteral("%1 red pixels in %2x%3").arg(red).arg(printed.width()).arg(printed.height());
    const int beside = countStampRed(page, printedPart(stamp.translated(-3 * stamp.width(), 0), face, where, turn));
    if (beside != 0)
        return QStringLiteral("%1 red pixels beside the stamp").arg(beside);
    return QString();
}

} // namespace

class TestScanWindowPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }

    void outcomes_data();
    void outcomes();
    void stampPrintsMergedIntoTheCard_data();
    void stampPrintsMergedIntoTheCard();
    void croppedAndTurnedStampPrintsOnTheCard_data();
    void croppedAndTurnedStampPrintsOnTheCard();
    void turnedFacesComeBackUpright_data();
    void turnedFacesComeBackUpright();
    void refusesWhenNoPrintedFaceHoldsACard_data();
    void refusesWhenNoPrintedFaceHoldsACard();
    void hiddenButtonsPrintTheirTarget_data();
    void hiddenButtonsPrintTheirTarget();
    void failureIsReported();

private:
    tess::TfrmScanAndPrint &form() { return *m_w->form; }
    LayeredImage &face(bool front) { return cardView(form(), front)->image(); }
    void openBoth();
    void print(const QString &button);
    QString outFile(const QString &name) const { return m_out.filePath(name); }

    QTemporaryDir m_docs;
    QTemporaryDir m_out;
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestScanWindowPrint::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    tess::app::registerTahoma();
    QVERIFY(m_docs.isValid() && m_out.isValid());
    QVERIFY(!writeCard(m_docs.filePath(QStringLiteral("front.png")), kFrontSize, kFront).isEmpty());
    QVERIFY(!writeCard(m_docs.filePath(QStringLiteral("back.png")), kBackSize, kBack).isEmpty());
}

void TestScanWindowPrint::init()
{
    m_w = std::make_unique<WindowUnderTest>(kTemplates);
    QVERIFY(m_w->ready);
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
}

void TestScanWindowPrint::openBoth()
{
    openFace(*m_w, true, m_docs.filePath(QStringLiteral("front.png")));
    openFace(*m_w, false, m_docs.filePath(QStringLiteral("back.png")));
    QCOMPARE(face(true).layer(0).bitmap().size(), kFrontSize);
    QCOMPARE(face(false).layer(0).bitmap().size(), kBackSize);
}

// "&Print" with `button` clicked in "Print To...".
void TestScanWindowPrint::print(const QString &button)
{
    m_w->dialogs.execAnswers.push_back(chooseTarget(button));
    click(form(), "btnPrintScan");
}

void TestScanWindowPrint::outcomes_data()
{
    QTest::addColumn<int>("code"); // 0: the chooser closed without a pick
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("button"); // clicked in "Print To..."; empty: its close box

    QTest::newRow("chooser: Close/Cancel") << 0 << int(Ending::ChooserClosed) << "btnClose";
    QTest::newRow("chooser: close box") << 0 << int(Ending::ChooserClosed) << "";
    const std::pair<Ending, const char *> endings[] = {
        {Ending::PrinterCancelled, "printer dialog cancelled"},
        {Ending::TemplateMissing, "template missing"},
        {Ending::WrongLayerCount, "wrong layer count"},
        {Ending::Printed, "printed"},
    };
    for (const targetvalues::Target &target : targetvalues::kTargets)
        for (const auto &[ending, name] : endings)
            QTest::addRow("%d %s: %s", target.code, target.caption, name)
                << target.code << int(ending) << QString::fromLatin1(target.button);
}

// Both faces stamped, each with a selection: whatever happens, "&Print" clears
// both selections, and the faces a target prints are flattened at the moment
// its routine flattens them.
void TestScanWindowPrint::outcomes()
{
    QFETCH(int, code);
    QFETCH(int, ending);
    QFETCH(QString, button);

    const Ending end = Ending(ending);
    openBoth();
    for (const bool front : {true, false}) {
        click(form(), front ? "btnStampFront" : "btnStampBack");
        face(front).setSelection(QRect(0, 0, 5, 5));
        QVERIFY(face(front).hasSelection());
    }
    if (end == Ending::TemplateMissing)
        QVERIFY(QFile::remove(m_w->appFile(templateOf(code))));
    if (end == Ending::WrongLayerCount)
        QVERIFY(rewriteWithLayers(m_w->appFile(templateOf(code)), scanRoutine(code).layers + 1));
    const QString pdf = outFile(QStringLiteral("outcome-%1-%2.pdf").arg(code).arg(ending));
    if (end != Ending::PrinterCancelled)
        m_w->dialogs.printerAnswers.push_back(choosePdfFile(pdf, sheetOf(code)));
    if (button.isEmpty())
        m_w->dialogs.execAnswers.push_back([](QDialog &dialog) {
            dialog.reject();
            return dialog.result();
        });
    else
        m_w->dialogs.execAnswers.push_back(chooseTarget(button));

    click(form(), "btnPrintScan");

    QCOMPARE(form().PrintTo, code);
    QCOMPARE(m_w->dialogs.messages, end == Ending::TemplateMissing
                                        ? QStringList{QString::fromLatin1(scanRoutine(code).missingMessage)}
                                        : QStringList{});
    QCOMPARE(m_w->dialogs.terminateRequests, end == Ending::TemplateMissing ? 1 : 0);
    const bool askedForPrinter = end != Ending::ChooserClosed && end != Ending::TemplateMissing;
    QCOMPARE(m_w->dialogs.printerDialogs, askedForPrinter ? 1 : 0);
    QCOMPARE(QFile::exists(pdf), end == Ending::Printed);
    if (end == Ending::Printed)
        QCOMPARE(printedpages::pageCount(pdf), pagesOf(code));
    for (const bool front : {true, false}) {
        const bool flattened = code != 0 && printsFace(code, front) && flattens(code, end);
        QVERIFY2(!face(front).hasSelection(), front ? "front" : "back");
        QVERIFY2(face(front).layerCount() == (flattened ? 1 : 2),
                 qPrintable(QStringLiteral("%1: %2 layers").arg(front ? "front" : "back").arg(face(front).layerCount())));
    }
}

void TestScanWindowPrint::stampPrintsMergedIntoTheCard_data()
{
    QTest::addColumn<int>("code");

    QTest::newRow("Epson front") << 3;
    QTest::newRow("Canon back, turned") << 2;
    QTest::newRow("4x6, both faces") << 6;
    QTest::newRow("Epson L8050 front, flattened before the printer dialog") << 10;
}

// The stamp's red reaches paper where it lies on the card, and not beside it;
// on screen it is part of the card for good.
void TestScanWindowPrint::stampPrintsMergedIntoTheCard()
{
    QFETCH(int, code);

    const targetvalues::Target &target = targetvalues::target(code);
    openBoth();
    click(form(), "btnStampFront");
    click(form(), "btnStampBack");
    const QRect stamps[] = {face(true).layer(1).rect(), face(false).layer(1).rect()};
    const QString pdf = outFile(QStringLiteral("stamped-%1.pdf").arg(code));
    m_w->dialogs.printerAnswers.push_back(choosePdfFile(pdf, sheetOf(code)));

    print(QString::fromLatin1(target.button));

    QCOMPARE(m_w->dialogs.messages, QStringList());
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);
    const std::vector<TemplateSlot> layout = templateSlots(m_w->appFile(templateOf(code)));
    for (const auto &[slot, front] : targetvalues::faceSlots(target.scan)) {
        const QRect where = printedSlot(layout.at(size_t(slot)), target.margins);
        const Quarters card = front ? kFront : kBack;
        const QString placed = checkCard(page, where, target.turn ? turnedCounterClockwise(card) : card);
        QVERIFY2(placed.isEmpty(), qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(placed)));
        const QString stamped =
            checkStampPrinted(page, stamps[front ? 0 : 1], front ? kFrontSize : kBackSize, where, target.turn);
        QVERIFY2(stamped.isEmpty(), qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(stamped)));
        QCOMPARE(face(front).layerCount(), 1);
    }
}

void TestScanWindowPrint::croppedAndTurnedStampPrintsOnTheCard_data()
{
    QTest::addColumn<int>("code");

    QTest::newRow("Epson front, merged through the stamp's transparency") << 3;
    QTest::newRow("Epson L3110 front, turned, merged at its slot") << 8;
    QTest::newRow("Epson L8050 front, flattened onto what all layers cover") << 10;
}

// The front stamped, then cropped about its middle and turned a quarter: the
// stamp went along to its place on the smaller card, so it prints on the card,
// and the card still fills its slot edge to edge, with no band of background
// beside it.
void TestScanWindowPrint::croppedAndTurnedStampPrintsOnTheCard()
{
    QFETCH(int, code);

    const targetvalues::Target &target = targetvalues::target(code);
    openBoth();
    click(form(), "btnStampFront");
    const QRect middle(200, 150, 600, 300); // the four quarters stay halves
    m_w->dialogs.execAnswers.push_back(cropTo(middle));
    click(form(), "btnCropFront");
    m_w->dialogs.execAnswers.push_back(turnBy(90.0));
    click(form(), "btnRotateFront");
    const QSize card = middle.size().transposed();
    QCOMPARE(face(true).layer(0).bitmap().size(), card);
    const QString pdf = outFile(QStringLiteral("cropped-turned-%1.pdf").arg(code));
    m_w->dialogs.printerAnswers.push_back(choosePdfFile(pdf, sheetOf(code)));

    print(QString::fromLatin1(target.button));

    QCOMPARE(m_w->dialogs.messages, QStringList());
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);
    const std::vector<TemplateSlot> layout = templateSlots(m_w->appFile(templateOf(code)));
    const QRect where = printedSlot(layout.at(size_t(targetvalues::slotOf(target.scan, true))), target.margins);
    const Quarters turned = turnedCounterClockwise(kFront);
    const QString placed = checkCard(page, where, target.turn ? turnedCounterClockwise(turned) : turned);
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
    const QString stamped = checkStampPrinted(page, stampPlace(card.width()), card, where, target.turn);
    QVERIFY2(stamped.isEmpty(), qPrintable(stamped));
}

void TestScanWindowPrint::turnedFacesComeBackUpright_data()
{
    QTest::addColumn<int>("code");

    for (const targetvalues::Target &target : targetvalues::kTargets)
        if (target.turn)
            QTest::newRow(target.caption) << target.code;
}

// A turning target turns the face and straight back: on screen it is the face
// it was, pixel for pixel, and its view shows the next change at once.
void TestScanWindowPrint::turnedFacesComeBackUpright()
{
    QFETCH(int, code);

    openBoth();
    const QImage before[] = {face(true).layer(0).bitmap(), face(false).layer(0).bitmap()};
    m_w->dialogs.printerAnswers.push_back(choosePdfFile(outFile(QStringLiteral("turned-%1.pdf").arg(code))));

    print(QString::fromLatin1(targetvalues::target(code).button));

    QCOMPARE(m_w->dialogs.messages, QStringList());
    for (const bool front : {true, false}) {
        QCOMPARE(face(front).layer(0).bitmap(), before[front ? 0 : 1]);
        QVERIFY(!face(front).updatesLocked());
    }
    const qint64 shown = face(true).layer(0).bitmap().cacheKey();
    openFace(*m_w, true, m_docs.filePath(QStringLiteral("back.png")));
    QVERIFY(face(true).layer(0).bitmap().cacheKey() != shown);
    QCOMPARE(face(true).layer(0).bitmap().size(), kBackSize);
}

void TestScanWindowPrint::refusesWhenNoPrintedFaceHoldsACard_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("front"); // the front holds a card
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("stamps"); // both faces stamped

    const struct
    {
        const char *name;
        bool front;
        bool back;
        bool stamps;
    } fillings[] = {
        {"nothing", false, false, false},
        {"only the front", true, false, false},
        {"only the back", false, true, false},
        {"stamps on empty faces", false, false, true},
    };
    for (const targetvalues::Target &target : targetvalues::kTargets)
        for (const auto &filling : fillings)
            QTest::addRow("%d %s: %s", target.code, target.caption, filling.name)
                << target.code << filling.front << filling.back << filling.stamps;
}

// A PVC card costs money: with no card in any face the target prints, the
// operator is told before the printer dialog. One card among the faces it
// prints is enough, as on the 4x6 sheet with an empty back.
void TestScanWindowPrint::refusesWhenNoPrintedFaceHoldsACard()
{
    QFETCH(int, code);
    QFETCH(bool, front);
    QFETCH(bool, back);
    QFETCH(bool, stamps);

    if (front)
        openFace(*m_w, true, m_docs.filePath(QStringLiteral("front.png")));
    if (back)
        openFace(*m_w, false, m_docs.filePath(QStringLiteral("back.png")));
    if (stamps) {
        click(form(), "btnStampFront");
        click(form(), "btnStampBack");
    }
    const bool refused = !((front && printsFace(code, true)) || (back && printsFace(code, false)));

    print(QString::fromLatin1(targetvalues::target(code).button));

    QCOMPARE(form().PrintTo, code);
    QCOMPARE(m_w->dialogs.messages, refused ? QStringList{kNothingToPrint} : QStringList{});
    QCOMPARE(m_w->dialogs.printerDialogs, refused ? 0 : 1);
    if (refused)
        QCOMPARE(face(true).layerCount(), stamps ? 2 : 1);
}

void TestScanWindowPrint::hiddenButtonsPrintTheirTarget_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");

    QTest::newRow("btnPrintFrontCanon") << "btnPrintFrontCanon" << 1;
    QTest::newRow("btnPrintBackCanon") << "btnPrintBackCanon" << 2;
    QTest::newRow("btnPrintFrontEpson") << "btnPrintFrontEpson" << 3;
    QTest::newRow("btnPrintBackEpson") << "btnPrintBackEpson" << 4;
    QTest::newRow("btnPrintOnRozovaFormat") << "btnPrintOnRozovaFormat" << 5;
    QTest::newRow("btnPrint") << "btnPrint" << 6;
}

// Without the chooser: each hidden button's routine prints its target's faces
// into its target's slots.
void TestScanWindowPrint::hiddenButtonsPrintTheirTarget()
{
    QFETCH(QString, button);
    QFETCH(int, code);

    const targetvalues::Target &target = targetvalues::target(code);
    openBoth();
    const QString pdf = outFile(QStringLiteral("hidden-%1.pdf").arg(code));
    m_w->dialogs.printerAnswers.push_back(choosePdfFile(pdf, sheetOf(code)));

    click(form(), qPrintable(button));

    QCOMPARE(m_w->dialogs.execTitles, QStringList());
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(form().PrintTo, 0);
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);
    const std::vector<TemplateSlot> layout = templateSlots(m_w->appFile(templateOf(code)));
    for (const auto &[slot, front] : targetvalues::faceSlots(target.scan)) {
        const Quarters card = front ? kFront : kBack;
        const QString placed =
            checkSlot(page, layout, slot, target.turn ? turnedCounterClockwise(card) : card, target.margins);
        QVERIFY2(placed.isEmpty(), qPrintable(placed));
    }
}

// A template that is there but cannot be read reaches the operator through
// the application's error report, naming the file; nothing is printed.
void TestScanWindowPrint::failureIsReported()
{
    openBoth();
    const QString templ = m_w->appFile(templateOf(6));
    QVERIFY(testenv::writeFile(templ, "8BPS, but no layered image follows"));
    const QString pdf = outFile(QStringLiteral("failed.pdf"));
    m_w->dialogs.printerAnswers.push_back(choosePdfFile(pdf));

    print(QStringLiteral("btnPrintBoth"));

    QCOMPARE(form().PrintTo, 6);
    QCOMPARE(m_w->dialogs.messages.size(), 1);
    QVERIFY2(m_w->dialogs.messages[0].contains(templ), qPrintable(m_w->dialogs.messages[0]));
    QCOMPARE(m_w->dialogs.terminateRequests, 0);
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestScanWindowPrint)
#include "test_scan_window_print.moc"
