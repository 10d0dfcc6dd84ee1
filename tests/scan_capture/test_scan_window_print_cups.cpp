// The scan workflow from end to end: both faces scanned from SANE's test
// device, "&Print", the 4x6 sheet chosen, the private CUPS queue "PDF" picked in
// the printer dialog, and the file that cups-pdf writes shows each scanned face
// over its slot.
#include "scan_capture/ScanAndPrint.h"

#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "SaneTestBackend.h"
#include "ScanDialogScript.h"
#include "ScanWindowTesting.h"
#include "SkipOrFail.h"
#include "TargetValues.h"

#include "platform/scanner/Acquisition.h"
#include "platform/scanner/SaneLibrary.h"
#include "platform/views/ImageView.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

using namespace scanwindow;
using namespace printjobtest;

namespace {

const QString kQueue = QStringLiteral("PDF");

// The mean difference per channel between `page` over `where` and `face`, both
// brought down to a few pixels per millimetre by Qt: the test picture's
// one-pixel grid lines are resampled differently on the way to paper.
double meanDifference(const QImage &page, const QRect &where, const QImage &face)
{
    const QSize coarse = where.size() / 8;
    const auto shrink = [&coarse](const QImage &image) {
        return image.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    };
    const QImage expected = shrink(face);
    const QImage printed = shrink(page.copy(where));
    qint64 sum = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = printed.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            sum += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    return double(sum) / (3.0 * expected.width() * expected.height());
}

} // namespace

class TestScanWindowPrintCups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void scanAndPrintThroughQueue();

private:
    QTemporaryDir m_config;
    QTemporaryDir m_home;
};

void TestScanWindowPrintCups::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QVERIFY(m_config.isValid() && m_home.isValid());
    QVERIFY(testenv::useSaneTestBackend(m_config.path(), testenv::saneTestSettings()));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
}

void TestScanWindowPrintCups::scanAndPrintThroughQueue()
{
    QString why;
    if (printedpages::privateCupsQueue(&why) != kQueue)
        TESS_SKIP_OR_FAIL(qPrintable(why));
    if (tess::scanner::SaneLibrary::instance().findDevices()->wait().devices.empty())
        TESS_SKIP_OR_FAIL("SANE's test backend is not installed (libsane1)");

    WindowUnderTest w({QStringLiteral("psl8001.dat")});
    QVERIFY(w.ready);
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    tess::scanner::Acquisition::rememberDevice(QStringLiteral("test:0"));
    // A card's worth of the test picture: the front in colour, the back in grey.
    const QRectF area(QPointF(5, 5), QSizeF(86, 54));
    for (const bool front : {true, false}) {
        w.dialogs.execAnswers.push_back([](QDialog &dialog) { return testenv::answerSource(dialog, true); });
        const QString mode = front ? QStringLiteral("Color") : QStringLiteral("Gray");
        w.dialogs.execAnswers.push_back([area, mode](QDialog &dialog) {
            testenv::chooseInScanDialog(dialog, mode, 150, area);
            return testenv::pressAndRun(dialog, "btnScan");
        });
        click(*w.form, front ? "btnScanFrontSide" : "btnScanBackSide");
    }
    const QImage faces[] = {cardView(*w.form, true)->image().layer(0).bitmap(),
                            cardView(*w.form, false)->image().layer(0).bitmap()};
    QCOMPARE(faces[0].size(), QSize(testenv::testBackendPixels(86, 150), testenv::testBackendPixels(54, 150)));
    QVERIFY(faces[1].isGrayscale() && !faces[0].isGrayscale());

    QueuedPrint queued(kQueue);
    w.dialogs.execAnswers.push_back(chooseTarget(QStringLiteral("btnPrintBoth")));
    w.dialogs.printerAnswers.push_back(queued.answer());
    click(*w.form, "btnPrintScan");

    QCOMPARE(w.dialogs.messages, QStringList());
    QCOMPARE(w.form->PrintTo, 6);
    QVERIFY(queued.chosen);
    const QString output = queued.waitForOutput();
    QVERIFY2(!output.isEmpty(), qPrintable(queued.missingOutput()));
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });

    QCOMPARE(printedpages::pageCount(output), 1);
    const QImage page = printedpages::renderPage(output, 0, kRenderDpi);
    const std::vector<TemplateSlot> sheetSlots = templateSlots(w.appFile(QStringLiteral("psl8001.dat")));
    for (const auto &[slot, front] : {std::pair{1, true}, std::pair{2, false}}) {
        const QRect where = printedSlot(sheetSlots.at(size_t(slot)), targetvalues::target(6).margins, queued.chosen->resolution())
                                .translated(queued.printableCorner());
        // Inside the slot's edges, where the page's rounding does not reach.
        const QRect inner = where.adjusted(3, 3, -3, -3);
        const QImage face = faces[front ? 0 : 1];
        const QRect innerOfFace(3 * face.width() / where.width(), 3 * face.height() / where.height(),
                                face.width() - 6 * face.width() / where.width(),
                                face.height() - 6 * face.height() / where.height());
        const double difference = meanDifference(page, inner, face.copy(innerOfFace));
        QVERIFY2(difference < 12, qPrintable(QStringLiteral("slot %1 differs from the scanned %2 by %3 on average")
                                                .arg(slot).arg(front ? "front" : "back").arg(difference)));
        // And it is not the other face.
        const QImage other = faces[front ? 1 : 0];
        const double fromOther = meanDifference(page, inner, other.copy(innerOfFace));
        QVERIFY2(fromOther > 2 * difference, qPrintable(QStringLiteral("slot %1: %2 from its face, %3 from the other")
                                                           .arg(slot).arg(difference).arg(fromOther)));
    }
}

QTEST_MAIN(TestScanWindowPrintCups)
#include "test_scan_window_print_cups.moc"
