// "Scan Front" and "Scan Back" over SANE's test backend, the operator's part in
// "Select Source" and the scan dialog scripted.
#include "scan_capture/ScanAndPrint.h"

#include "SaneTestBackend.h"
#include "ScanDialogScript.h"
#include "ScanWindowTesting.h"
#include "SkipOrFail.h"

#include "platform/scanner/Acquisition.h"
#include "platform/scanner/SaneLibrary.h"
#include "platform/views/ImageView.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

using namespace scanwindow;
using tess::scanner::Acquisition;

namespace {

// The area the operator scans, in millimetres: a card's worth of the test picture.
const QRectF kArea(QPointF(10, 20), QPointF(96, 74));
constexpr double kDpi = 100;
// kArea spans 96 − 10 = 86 mm by 74 − 20 = 54 mm. The expected bitmap size is what
// testBackendPixels gives for those millimetres at kDpi, compared against the scanned face below.
const QSize kScanned(testenv::testBackendPixels(86, kDpi), testenv::testBackendPixels(54, kDpi));

// "Select Source" answered with the preselected device, then a colour scan of kArea.
void answerScan(ScriptedDialogs &dialogs)
{
    // Answers are consumed in the order dialogs are run: the first for Select Source, the second
    // for the scan dialog. scanFillsTheFace checks those two titles in that order.
    dialogs.execAnswers.push_back([](QDialog &dialog) { return testenv::answerSource(dialog, true); });
    dialogs.execAnswers.push_back([](QDialog &dialog) {
        testenv::chooseInScanDialog(dialog, QStringLiteral("Color"), kDpi, kArea);
        return testenv::pressAndRun(dialog, "btnScan");
    });
}

} // namespace

// Each test gets a new window from init, and cleanup drops it, so scripted answers and faces from
// one row never reach the next.
class TestScanWindowScan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }

    void scanFillsTheFace_data();
    void scanFillsTheFace();
    void nothingScannedKeepsTheFace_data();
    void nothingScannedKeepsTheFace();

private:
    QTemporaryDir m_config;
    QTemporaryDir m_home;
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestScanWindowScan::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QVERIFY(m_config.isValid() && m_home.isValid());
    // The test backend's settings are written under m_config. QSettings is pointed at m_home, so
    // settings the window saves stay in the temporary folder.
    QVERIFY(testenv::useSaneTestBackend(m_config.path(), testenv::saneTestSettings()));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
    // With no devices found, the whole class is skipped or failed here instead of every test
    // failing on its own.
    if (tess::scanner::SaneLibrary::instance().findDevices()->wait().devices.empty())
        TESS_SKIP_OR_FAIL("SANE's test backend is not installed (libsane1)");
}

void TestScanWindowScan::init()
{
    // Remembered before each window is made; answerSource(dialog, true) answers Select Source with
    // this preselected device.
    Acquisition::rememberDevice(QStringLiteral("test:0"));
    m_w = std::make_unique<WindowUnderTest>();
    QVERIFY(m_w->ready);
    m_w->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->form.get()));
}

void TestScanWindowScan::scanFillsTheFace_data()
{
    QTest::addColumn<bool>("front");
    QTest::addColumn<bool>("stampedBefore");

    QTest::newRow("Scan Front on an empty face") << true << false;
    QTest::newRow("Scan Back over a stamped face: the stamp goes") << false << true;
}

void TestScanWindowScan::scanFillsTheFace()
{
    QFETCH(bool, front);
    QFETCH(bool, stampedBefore);

    tess::TfrmScanAndPrint &form = *m_w->form;
    // The stamped row fills the face with the back card's picture at the back's size, then stamps
    // it, so the scan must replace both the picture and the stamp.
    if (stampedBefore) {
        openFace(*m_w, front, writeCard(m_w->docFile(QStringLiteral("card.png")), kBackSize, printjobtest::kBack));
        click(form, front ? "btnStampFront" : "btnStampBack");
    }
    answerScan(m_w->dialogs);

    click(form, front ? "btnScanFrontSide" : "btnScanBackSide");

    // Exactly two dialogs ran, Select Source and then Scan, and no message was shown.
    QCOMPARE(m_w->dialogs.execTitles, (QStringList{"Select Source", "Scan"}));
    QCOMPARE(m_w->dialogs.messages, QStringList());
    const tess::views::ImageView &view = *cardView(form, front);
    // newFaceState returns an empty string for a face in its fresh state and a description of what
    // differs otherwise.
    const QString state = newFaceState(view);
    QVERIFY2(state.isEmpty(), qPrintable(state));
    QCOMPARE(view.image().layer(0).bitmap().size(), kScanned);
    // The face takes the scan's resolution, 100 dots per inch, not the resolution of any earlier
    // picture.
    QCOMPARE(view.image().dpiX(), kDpi);
    // The colour pattern's grey gap at the area's left edge.
    QCOMPARE(view.image().layer(0).bitmap().pixelColor(0, 2).name(), QStringLiteral("#555555"));
    // Scanning clears the stamp flag of that face.
    QVERIFY(!(front ? form.isStampedFront() : form.isStampedBack()));
    // The other face is untouched.
    QVERIFY(cardView(form, !front)->image().isEmpty());
}

void TestScanWindowScan::nothingScannedKeepsTheFace_data()
{
    // When false, answerSource is given false, so the scan dialog never opens and its answer stays
    // unused.
    QTest::addColumn<bool>("sourceChosen"); // else "Select Source" is cancelled
    QTest::addColumn<QString>("scanButton"); // the scan dialog's button the operator presses

    QTest::newRow("Select Source cancelled") << false << "";
    QTest::newRow("scan dialog cancelled") << true << "btnCancel";
}

// A stamped face, its stamp dragged: a scan that brings no picture leaves all
// of it as it was, the stamp flag too.
void TestScanWindowScan::nothingScannedKeepsTheFace()
{
    QFETCH(bool, sourceChosen);
    QFETCH(QString, scanButton);

    tess::TfrmScanAndPrint &form = *m_w->form;
    openFace(*m_w, true, writeCard(m_w->docFile(QStringLiteral("card.png")), kFrontSize, printjobtest::kFront));
    click(form, "btnStampFront");
    tess::imaging::LayeredImage &face = cardView(form, true)->image();
    // Moving the stamp to x = 40 makes any reset of its place show up in the rect comparison
    // below.
    face.layer(1).setPosX(40);
    const std::vector<tess::imaging::Layer> before = face.layers();
    m_w->dialogs.execAnswers.push_back(
        [sourceChosen](QDialog &dialog) { return testenv::answerSource(dialog, sourceChosen); });
    m_w->dialogs.execAnswers.push_back(
        [scanButton](QDialog &dialog) { return testenv::pressAndRun(dialog, qPrintable(scanButton)); });

    click(form, "btnScanFrontSide");

    // Two titles when a source was chosen and the scan dialog was then cancelled; one when Select
    // Source itself was cancelled.
    QCOMPARE(m_w->dialogs.execTitles.size(), sourceChosen ? 2 : 1);
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(face.layerCount(), 2);
    QCOMPARE(face.layer(0).bitmap(), before[0].bitmap());
    QCOMPARE(face.layer(1).bitmap(), before[1].bitmap());
    QCOMPARE(face.layer(1).rect(), before[1].rect());
    QVERIFY(form.isStampedFront());
    // Mouse handling on the front view must equal a default-constructed MouseInteractions after
    // the cancelled scan.
    QCOMPARE(cardView(form, true)->mouseInteractions(), tess::views::MouseInteractions());
}

QTEST_MAIN(TestScanWindowScan)
#include "test_scan_window_scan.moc"
