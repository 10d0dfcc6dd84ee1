// The scanner as a window uses it: "Select Source" and the scan dialog through
// the dialog seam, over SANE's test backend, the operator scripted.
#include "platform/imaging/LayeredImage.h"
#include "platform/scanner/Acquisition.h"
#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/SaneLibrary.h"
#include "platform/scanner/ScanDialog.h"
#include "platform/scanner/ScanOptions.h"
#include "platform/scanner/SourceDialog.h"
#include "platform/effects/PreviewPane.h"

#include "Controls.h"
#include "ScanDialogScript.h"
#include "CropViewMouse.h"
#include "SkipOrFail.h"
#include "SaneTestBackend.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tess::scanner;
using namespace tess::scanner::options;


namespace {

using testenv::chooseInScanDialog;
using testenv::searched;

// Presses "Scan" once the dialog runs, and runs it.
int scanAndWait(QDialog &dialog)
{
    // Returns whatever pressAndRun gives back; the scripted answers below hand that number on as
    // the result of the dialog's exec.
    return testenv::pressAndRun(dialog, "btnScan");
}

// A view, its scanner input on test:0, and a scripted operator.
struct ScanFixture
{
    // The body runs after every member is built, so test:0 is remembered only once acquisition
    // exists; tests that call rememberDevice after making a fixture expect Acquire to use the
    // device remembered at the time of the call.
    ScanFixture() { Acquisition::rememberDevice(QStringLiteral("test:0")); }

    Acquisition acquisition;
    tess::imaging::LayeredImage image;
    // Declared after image, so it copies the starting layer's bitmap; tests compare against it to
    // show that a cancelled or failed acquire left the picture as it was.
    const QImage before = image.currentLayer().bitmap();
    // Plays the operator from the answers pushed onto execAnswers, and keeps the titles of the
    // dialogs run and the messages shown, which each test checks afterwards.
    ScriptedDialogs scripted;
};

// What the operator chose in the scan dialog for one device.
struct Chosen
{
    const char *device;
    const char *mode;
    double dpi;
    // Millimetres, top-left corner to bottom-right corner, the same values the spnLeft, spnTop,
    // spnRight and spnBottom boxes show.
    QRectF area;
};

// The two rows differ in mode, resolution and area, so if one device's settings showed up in the
// other's dialog, the comparisons in settingsKeptPerDeviceForTheNextRun would catch it.
const Chosen kChosen[] = {{"test:0", "Gray", 75, QRectF(QPointF(5, 5), QPointF(45, 25))},
                          {"test:1", "Color", 150, QRectF(QPointF(20, 30), QPointF(60, 50))}};

} // namespace

// Each slot runs against SANE's test backend, configured once in initTestCase from a private
// directory, with user-scope QSettings redirected to a private home.
class TestScanDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void sourceDialogShowsAtOnceAndFillsFromTheSearch();
    void selectAcquireSource_data();
    void selectAcquireSource();
    void acquireIntoTheCurrentLayer();
    void acquireKeepsTheViewsSettings();
    void settingsKeptPerDeviceForTheNextRun_data();
    void settingsKeptPerDeviceForTheNextRun();
    void acquireCancelled();
    void acquireFromAMissingDevice();
    void previewThenDrawTheArea();
    void enterScansEscapeCancels_data();
    void enterScansEscapeCancels();
    void failedScanSaysWhyAndStays();
    void cancelWhileScanningClosesWithoutPicture();

private:
    // Holds the SANE configuration for the whole case; a QTemporaryDir removes its directory when
    // destroyed, so it must outlive every slot.
    QTemporaryDir m_config;
    // Home for the user-scope QSettings that the code under test writes, kept for the whole case
    // for the same reason.
    QTemporaryDir m_home;
};

void TestScanDialogs::initTestCase()
{
    QVERIFY(m_config.isValid() && m_home.isValid());
    // Every block of a picture waits a millisecond, so a large scan is still under
    // way when the operator's Cancel arrives.
    QVERIFY(testenv::useSaneTestBackend(m_config.path(), testenv::saneTestSettings()
                                                             + "read-delay true\nread-delay-duration 1000\n"));
    // From here on, settings the code writes in user scope land in the temporary home, and no test
    // sees what an earlier run left behind.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
    // With no devices found, nothing below can pass, so the case stops here through
    // TESS_SKIP_OR_FAIL.
    if (SaneLibrary::instance().findDevices()->wait().devices.empty())
        TESS_SKIP_OR_FAIL("SANE's test backend is not installed (libsane1)");
}

void TestScanDialogs::init()
{
    // Runs before every slot: no remembered device and no per-device settings, so each test starts
    // as on first use unless it sets them itself.
    Acquisition::rememberDevice(QString());
    QSettings().remove(QStringLiteral("Scanner/Devices"));
}

void TestScanDialogs::sourceDialogShowsAtOnceAndFillsFromTheSearch()
{
    // test:1 is passed as the device to preselect once the search has answered.
    SourceDialog dialog(QStringLiteral("test:1"));
    auto *list = control<QListWidget>(dialog, "lstDevices");
    QPushButton *ok = control<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    // Before the search answers: it says so, and nothing can be chosen.
    QVERIFY(dialog.isSearching());
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Searching for scanners..."));
    QVERIFY(!ok->isEnabled());

    // searched waits for the search; afterwards the placeholder row is gone and both test devices
    // are listed.
    QVERIFY(searched(dialog));
    QCOMPARE(list->count(), 2);
    // The two test devices read the same, so their names tell them apart.
    QCOMPARE(list->item(0)->text(), QStringLiteral("Noname frontend-tester (virtual device) - test:0"));
    // Row 1 is test:1, the preselection asked for in the constructor.
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(dialog.chosenDevice(), QStringLiteral("test:1"));
    QVERIFY(ok->isEnabled());
}

void TestScanDialogs::selectAcquireSource_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<int>("pick");   // the row the operator clicks; -1 keeps the preselected one
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("source");

    // The rows in order: no remembered device falls back to the first row; a remembered device is
    // preselected; a click overrides it; test:7 is not among the devices, so row 0 is preselected
    // instead; and a rejected dialog leaves the source and the remembered device as they were.
    QTest::newRow("first use: the first device") << "" << -1 << true << "test:0" << true << "test:0";
    QTest::newRow("the device used last") << "test:1" << -1 << true << "test:1" << true << "test:1";
    QTest::newRow("another device picked") << "test:0" << 1 << true << "test:0" << true << "test:1";
    QTest::newRow("the device used last is gone") << "test:7" << -1 << true << "test:0" << true << "test:0";
    QTest::newRow("cancelled: nothing changes") << "test:1" << 0 << false << "test:1" << false << "test:1";
}

void TestScanDialogs::selectAcquireSource()
{
    QFETCH(QString, remembered);
    QFETCH(int, pick);
    QFETCH(bool, accept);
    QFETCH(QString, preselected);
    QFETCH(bool, chosen);
    QFETCH(QString, source);

    Acquisition::rememberDevice(remembered);
    Acquisition acquisition;
    ScriptedDialogs scripted;
    QString seen;
    // Rejecting before the search ends leaves seen empty, so the comparison of seen with
    // preselected fails instead of the test hanging on a dialog with nothing to choose.
    scripted.execAnswers.push_back([&](QDialog &dialog) {
        if (!searched(dialog))
            return int(QDialog::Rejected);
        // Read before any click, so that seen records the dialog's own preselection.
        seen = static_cast<SourceDialog &>(dialog).chosenDevice();
        if (pick >= 0)
            control<QListWidget>(dialog, "lstDevices")->setCurrentRow(pick);
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    QCOMPARE(acquisition.SelectAcquireSource(nullptr), chosen);
    QCOMPARE(scripted.execTitles, QStringList{QStringLiteral("Select Source")});
    QCOMPARE(seen, preselected);
    QCOMPARE(acquisition.source(), source);
    // The remembered device changes only when the operator accepts; otherwise it stays what the
    // row set up.
    QCOMPARE(Acquisition::lastDevice(), chosen ? source : remembered);
}

void TestScanDialogs::acquireIntoTheCurrentLayer()
{
    ScanFixture f;
    // The added layer becomes current, so the scan must replace layer 1 and leave layer 0 alone.
    f.image.addLayer(QImage(3, 3, QImage::Format_RGB888)); // the current layer: 1
    f.scripted.execAnswers.push_back([](QDialog &dialog) {
        // From (10, 20) to (50, 40): an area 40 mm wide and 20 mm high, which is what the size
        // check below converts at 100 DPI.
        chooseInScanDialog(dialog, QStringLiteral("Color"), 100, QRectF(QPointF(10, 20), QPointF(50, 40)));
        return scanAndWait(dialog);
    });
    QVERIFY(f.acquisition.Acquire(nullptr, f.image));
    QCOMPARE(f.scripted.execTitles, QStringList{QStringLiteral("Scan")});
    QVERIFY(f.scripted.messages.isEmpty());
    const QImage &scanned = f.image.layer(1).bitmap();
    QCOMPARE(scanned.size(), QSize(testenv::testBackendPixels(40, 100), testenv::testBackendPixels(20, 100)));
    QCOMPARE(scanned.format(), QImage::Format_RGB888);
    // The colour pattern: grey gaps, then red levels rising block by block.
    QCOMPARE(scanned.pixelColor(0, 2).name(), QStringLiteral("#555555"));
    QCOMPARE(scanned.pixelColor(52, 2).name(), QStringLiteral("#0a0000"));
    QCOMPARE(f.image.layer(0).bitmap(), f.before);
    QCOMPARE(f.image.dpiX(), 100.0);
    // 100 DPI is 100 / 0.0254, about 3937.007 dots a metre, which lround turns into 3937.
    QCOMPARE(scanned.dotsPerMeterX(), int(std::lround(100 / 0.0254)));
}

void TestScanDialogs::acquireKeepsTheViewsSettings()
{
    ScanFixture f;
    f.scripted.execAnswers.push_back([](QDialog &dialog) {
        chooseInScanDialog(dialog, QStringLiteral("Gray"), 75, QRectF(QPointF(5, 5), QPointF(45, 25)));
        return scanAndWait(dialog);
    });
    QVERIFY(f.acquisition.Acquire(nullptr, f.image));
    {
        // Meanwhile the device is set otherwise (another view, another program).
        const std::shared_ptr<SaneDevice> device = SaneDevice::open(QStringLiteral("test:0"));
        QVERIFY(device);
        ScanOptions options(*device);
        QVERIFY(options.set(kMode, QStringLiteral("Color")).ok);
        QVERIFY(options.set(kResolution, 50).ok);
        QVERIFY(options.setArea(QRectF(0, 0, 80, 100)).ok);
    }
    // The next scan of this view starts from what the operator chose for it.
    QString mode;
    double dpi = 0;
    double right = 0;
    f.scripted.execAnswers.push_back([&](QDialog &dialog) {
        mode = control<QComboBox>(dialog, "cboMode")->currentText();
        dpi = control<QDoubleSpinBox>(dialog, "spnResolution")->value();
        right = control<QDoubleSpinBox>(dialog, "spnRight")->value();
        return scanAndWait(dialog);
    });
    QVERIFY(f.acquisition.Acquire(nullptr, f.image));
    QCOMPARE(mode, QStringLiteral("Gray"));
    QCOMPARE(dpi, 75.0);
    // 45 is the right edge the operator chose in the first scan, not the 80 set on the device
    // since then.
    QCOMPARE(right, 45.0);
    // The fixture has a single layer, so the second scan replaces layer 0: 40 x 20 mm at 75 DPI.
    QCOMPARE(f.image.layer(0).bitmap().size(),
             QSize(testenv::testBackendPixels(40, 75), testenv::testBackendPixels(20, 75)));
}

void TestScanDialogs::settingsKeptPerDeviceForTheNextRun_data()
{
    QTest::addColumn<int>("device"); // its row in kChosen
    QTest::newRow("test:0") << 0;
    QTest::newRow("test:1") << 1;
}

// A scanner driver keeps its settings from one day to the next: the next run's
// dialog starts from what was chosen for the same device, whichever device
// was used after it.
void TestScanDialogs::settingsKeptPerDeviceForTheNextRun()
{
    QFETCH(int, device);

    // Every device is scanned once in turn, and each is then set otherwise, so the next run can
    // rely only on what was kept for that device.
    for (const Chosen &chosen : kChosen) {
        ScanFixture f;
        Acquisition::rememberDevice(QString::fromLatin1(chosen.device));
        f.scripted.execAnswers.push_back([&](QDialog &dialog) {
            chooseInScanDialog(dialog, QString::fromLatin1(chosen.mode), chosen.dpi, chosen.area);
            return scanAndWait(dialog);
        });
        QVERIFY(f.acquisition.Acquire(nullptr, f.image));
        // Meanwhile the device is set otherwise (another program).
        const std::shared_ptr<SaneDevice> scanner = SaneDevice::open(QString::fromLatin1(chosen.device));
        QVERIFY(scanner);
        ScanOptions options(*scanner);
        // The mode is flipped to the other one, so the dialog cannot show the chosen mode by
        // chance.
        const bool grey = qstrcmp(chosen.mode, "Gray") == 0;
        QVERIFY(options.set(kMode, grey ? QStringLiteral("Color") : QStringLiteral("Gray")).ok);
        QVERIFY(options.set(kResolution, 50).ok);
        QVERIFY(options.setArea(QRectF(0, 0, 200, 200)).ok);
    }

    // The next run: a window of its own, with views of their own.
    const Chosen &expected = kChosen[device];
    // A fresh fixture: new Acquisition, new image and new scripted operator, so nothing carries
    // over in memory from the loop.
    ScanFixture next;
    Acquisition::rememberDevice(QString::fromLatin1(expected.device));
    QString mode;
    double dpi = 0;
    QRectF area;
    next.scripted.execAnswers.push_back([&](QDialog &dialog) {
        mode = control<QComboBox>(dialog, "cboMode")->currentText();
        dpi = control<QDoubleSpinBox>(dialog, "spnResolution")->value();
        area = QRectF(QPointF(control<QDoubleSpinBox>(dialog, "spnLeft")->value(),
                              control<QDoubleSpinBox>(dialog, "spnTop")->value()),
                      QPointF(control<QDoubleSpinBox>(dialog, "spnRight")->value(),
                              control<QDoubleSpinBox>(dialog, "spnBottom")->value()));
        // The values are read, then the dialog is cancelled; that is why Acquire must report false
        // below.
        return testenv::pressAndRun(dialog, "btnCancel");
    });
    QVERIFY(!next.acquisition.Acquire(nullptr, next.image));
    QCOMPARE(mode, QString::fromLatin1(expected.mode));
    QCOMPARE(dpi, expected.dpi);
    QCOMPARE(area, expected.area);
}

void TestScanDialogs::acquireCancelled()
{
    ScanFixture f;
    f.scripted.execAnswers.push_back([](QDialog &dialog) { return testenv::pressAndRun(dialog, "btnCancel"); });
    QVERIFY(!f.acquisition.Acquire(nullptr, f.image));
    // A cancelled acquire leaves the picture untouched and shows no message.
    QCOMPARE(f.image.currentLayer().bitmap(), f.before);
    QVERIFY(f.scripted.messages.isEmpty());
}

void TestScanDialogs::acquireFromAMissingDevice()
{
    ScanFixture f;
    // test:7 is not among the test devices: Acquire fails with exactly one message and never runs
    // the scan dialog, so no answer needs pushing.
    Acquisition::rememberDevice(QStringLiteral("test:7"));
    QVERIFY(!f.acquisition.Acquire(nullptr, f.image));
    QCOMPARE(f.scripted.messages.size(), 1);
    QVERIFY(f.scripted.execTitles.isEmpty());
}

void TestScanDialogs::previewThenDrawTheArea()
{
    const std::shared_ptr<SaneDevice> device = SaneDevice::open(QStringLiteral("test:0"));
    QVERIFY(device);
    ScanOptions options(*device);
    QVERIFY(options.set(kMode, QStringLiteral("Color")).ok);
    QVERIFY(options.set(kResolution, 100).ok);
    QVERIFY(options.setArea(QRectF(0, 0, 80, 100)).ok);
    ScanDialog dialog(device, options);
    dialog.resize(800, 500);
    dialog.show();
    // Mouse events in the drag below need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // A low-resolution scan of the whole bed (200 x 200 mm): about 600 pixels a side.
    const double low = options.previewResolution();
    // The whole 200 mm bed, about 7.87 inches, at 77 DPI comes to roughly 606 pixels a side.
    QCOMPARE(low, 77.0);
    control<QPushButton>(dialog, "btnPreview")->click();
    // The preview runs asynchronously; this waits until its transfer ends, for at most 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isTransferring(), 10000);
    QCOMPARE(dialog.preview().size(), QSize(testenv::testBackendPixels(200, low), testenv::testBackendPixels(200, low)));
    // The operator's own settings are back.
    QCOMPARE(options.value(kResolution).toDouble(), 100.0);
    QCOMPARE(options.area(), QRectF(0, 0, 80, 100));

    // Drawn on the preview, away from the area there now, from (100, 120) mm to (180, 180) mm.
    auto *view = control<tess::effects::CropView>(dialog, "areaView");
    // 2000 tenths of a millimetre is the 200 mm bed, so (1000, 1200) is the point (100, 120) mm.
    const QSize full(2000, 2000); // tenths of a millimetre
    dragWithMouse(view, cropViewPoint(*view, full, QPointF(1000, 1200)), cropViewPoint(*view, full, QPointF(1800, 1800)));
    const QRectF area = options.area();
    // Mouse positions fall on whole pixels, so each edge is allowed to be off by up to 1 mm.
    QVERIFY2(std::abs(area.left() - 100) <= 1 && std::abs(area.top() - 120) <= 1 && std::abs(area.right() - 180) <= 1
                 && std::abs(area.bottom() - 180) <= 1,
             qPrintable(QStringLiteral("%1,%2 - %3,%4").arg(area.left()).arg(area.top()).arg(area.right()).arg(area.bottom())));
    // The spin boxes follow the drawn area exactly, not approximately.
    QCOMPARE(control<QDoubleSpinBox>(dialog, "spnLeft")->value(), area.left());
    QCOMPARE(control<QDoubleSpinBox>(dialog, "spnBottom")->value(), area.bottom());

    control<QPushButton>(dialog, "btnScan")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The final picture uses the drawn area at the operator's 100 DPI, not the preview's 77.
    QCOMPARE(dialog.picture().size(), QSize(testenv::testBackendPixels(area.width(), 100), testenv::testBackendPixels(area.height(), 100)));
    QCOMPARE(dialog.pictureResolution(), 100.0);
}

void TestScanDialogs::enterScansEscapeCancels_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");

    QTest::newRow("Enter") << false << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Enter after a preview") << true << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("keypad Enter after a preview") << true << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("Escape after a preview") << true << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

// Enter scans and Escape cancels, wherever the preview left the focus.
void TestScanDialogs::enterScansEscapeCancels()
{
    QFETCH(bool, preview);
    QFETCH(int, key);
    QFETCH(int, result);

    const std::shared_ptr<SaneDevice> device = SaneDevice::open(QStringLiteral("test:0"));
    QVERIFY(device);
    ScanOptions options(*device);
    QVERIFY(options.set(kMode, QStringLiteral("Color")).ok);
    QVERIFY(options.set(kResolution, 100).ok);
    const QRectF area(QPointF(10, 20), QPointF(50, 40));
    QVERIFY(options.setArea(area).ok);
    ScanDialog dialog(device, options);
    dialog.show();
    // Key clicks only reach a dialog that is active.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    if (preview) {
        // Pressed with the mouse, which gives the button the focus.
        QTest::mouseClick(control<QPushButton>(dialog, "btnPreview"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isTransferring(), 10000);
        QVERIFY(!dialog.preview().isNull());
    }
    // After a mouse click on the preview button, the focus may rest there; the key goes to
    // whatever has the focus, or to the dialog itself if nothing does.
    QWidget *focused = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(focused, Qt::Key(key));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);
    QCOMPARE(dialog.result(), result);
    // A scan of the operator's own area and resolution, not the preview's.
    const QSize scanned = result == QDialog::Accepted ? QSize(testenv::testBackendPixels(40, 100),
                                                              testenv::testBackendPixels(20, 100))
                                                      : QSize(0, 0);
    QCOMPARE(dialog.picture().size(), scanned);
}

void TestScanDialogs::failedScanSaysWhyAndStays()
{
    const std::shared_ptr<SaneDevice> device = SaneDevice::open(QStringLiteral("test:0"));
    QVERIFY(device);
    ScanOptions options(*device);
    // This test backend option makes the device's reads end with a jammed status, so the scan
    // fails.
    QVERIFY(options.set(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_JAMMED")).ok);
    // Built before the dialog, so the failure message is caught here.
    ScriptedDialogs scripted;
    ScanDialog dialog(device, options);
    dialog.show();
    control<QPushButton>(dialog, "btnScan")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isTransferring(), 10000);
    QCOMPARE(scripted.messages.size(), 1);
    QVERIFY2(scripted.messages[0].startsWith(QStringLiteral("The scan failed: ")), qPrintable(scripted.messages[0]));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.picture().isNull());
    QVERIFY(control<QPushButton>(dialog, "btnScan")->isEnabled());
    // Puts the option back, so later reads on the device succeed again.
    QVERIFY(options.set(QStringLiteral("read-return-value"), QStringLiteral("Default")).ok);
}

void TestScanDialogs::cancelWhileScanningClosesWithoutPicture()
{
    ScanFixture f;
    bool wasScanning = false;
    f.scripted.execAnswers.push_back([&](QDialog &dialog) {
        // A full page at 600 DPI takes a while; Cancel comes as soon as it has begun.
        chooseInScanDialog(dialog, QStringLiteral("Color"), 600, QRectF(0, 0, 200, 200));
        // A zero timer fires only once exec below has started its event loop.
        QTimer::singleShot(0, control<QPushButton>(dialog, "btnScan"), &QPushButton::click);
        // 50 ms after the start, this records whether a transfer is under way and then presses
        // Cancel.
        QTimer::singleShot(50, &dialog, [&] {
            wasScanning = static_cast<ScanDialog &>(dialog).isTransferring();
            control<QPushButton>(dialog, "btnCancel")->click();
        });
        return dialog.exec();
    });
    QVERIFY(!f.acquisition.Acquire(nullptr, f.image));
    // Shows that the Cancel came in the middle of a transfer, not before it began or after it
    // ended.
    QVERIFY(wasScanning);
    QCOMPARE(f.image.currentLayer().bitmap(), f.before);
    QVERIFY(f.scripted.messages.isEmpty());
}

// Creates the application object and runs each private slot in turn, with init before each one.
QTEST_MAIN(TestScanDialogs)
#include "test_scan_dialogs.moc"
