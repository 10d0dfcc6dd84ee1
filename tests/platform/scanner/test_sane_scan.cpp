// Scanning through SANE for real, from its "test" backend: the devices it
// finds, its options set as the scan dialog sets them, every kind of frame it
// sends, and a transfer cancelled half way.
#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/SaneLibrary.h"
#include "platform/scanner/ScanJob.h"
#include "platform/scanner/ScanOptions.h"

#include "SkipOrFail.h"
#include "SaneTestBackend.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>

using namespace tess::scanner;
using namespace tess::scanner::options;


namespace {

// The threads this process has now.
int threadCount()
{
    // Each thread of the process appears as a directory under /proc/self/task, so counting them
    // gives the thread count.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A colour at a point of a scanned picture, as #rrggbb.
QString colourAt(const QImage &image, QPoint at)
{
    return image.pixelColor(at).name();
}

// Settings for apply(). The defaults are a single-pass, 8-bit colour scan at 100 dpi over an 80 x
// 100 area from the top-left corner.
struct Settings
{
    QString mode = QStringLiteral("Color");
    int depth = 8;
    bool threePass = false;
    QString order = QStringLiteral("RGB");
    bool handScanner = false;
    double dpi = 100;
    QRectF area{0, 0, 80, 100};
};

} // namespace

Q_DECLARE_METATYPE(Settings)

class TestSaneScan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    // init opens test:0 again for every test, so option changes do not carry over from one test to
    // the next.
    void cleanup() { m_device.reset(); }
    void findsTheTestDevices();
    void scan_data();
    void scan();
    void threePassGivesTheSinglePassPicture_data();
    void threePassGivesTheSinglePassPicture();
    void inexactValueIsReadBack();
    void reloadedOptionsAreSeen();
    void dialogValuesComeBack();
    void failedTransfer_data();
    void failedTransfer();
    void cancelMidTransfer();

private:
    ScanOutcome scanWith(const Settings &settings);
    void apply(const Settings &settings);

    QTemporaryDir m_config;
    std::shared_ptr<SaneDevice> m_device;
    std::unique_ptr<ScanOptions> m_options;
};

void TestSaneScan::initTestCase()
{
    QVERIFY(m_config.isValid());
    // SANE must be pointed at the test backend's configuration before anything searches for
    // devices.
    QVERIFY(testenv::useSaneTestBackend(m_config.path(), testenv::saneTestSettings()));
    // wait blocks until the search is done; an empty list means the backend is absent.
    const DeviceSearch search = SaneLibrary::instance().findDevices()->wait();
    if (search.devices.empty())
        TESS_SKIP_OR_FAIL("SANE's test backend is not installed (libsane1)");
}

void TestSaneScan::init()
{
    QString error;
    m_device = SaneDevice::open(QStringLiteral("test:0"), &error);
    QVERIFY2(m_device, qPrintable(error));
    // ScanOptions is built on the open device, so the device is opened first and must outlive it.
    m_options = std::make_unique<ScanOptions>(*m_device);
}

void TestSaneScan::findsTheTestDevices()
{
    const DeviceSearch search = SaneLibrary::instance().findDevices()->wait();
    QVERIFY(search.error.isEmpty());
    QCOMPARE(search.devices.size(), size_t(2));
    QCOMPARE(search.devices[0].name, QStringLiteral("test:0"));
    QCOMPARE(search.devices[1].name, QStringLiteral("test:1"));
    QCOMPARE(search.devices[0].vendor, QStringLiteral("Noname"));
    QCOMPARE(search.devices[0].model, QStringLiteral("frontend-tester"));
    QCOMPARE(search.devices[0].type, QStringLiteral("virtual device"));
}

void TestSaneScan::apply(const Settings &s)
{
    QVERIFY(m_options->set(QStringLiteral("test-picture"), QStringLiteral("Color pattern")).ok);
    // Mode is set before depth and three-pass, because three-pass is usable only in Color mode.
    QVERIFY(m_options->set(kMode, s.mode).ok);
    QVERIFY(m_options->set(QStringLiteral("depth"), s.depth).ok);
    if (s.mode == QLatin1String("Color")) {
        QVERIFY(m_options->set(QStringLiteral("three-pass"), s.threePass).ok);
        if (s.threePass)
            QVERIFY(m_options->set(QStringLiteral("three-pass-order"), s.order).ok);
    }
    QVERIFY(m_options->set(QStringLiteral("hand-scanner"), s.handScanner).ok);
    QVERIFY(m_options->set(kResolution, s.dpi).ok);
    // A hand-held scanner has no scan area, so the area is set only otherwise.
    if (!s.handScanner)
        QVERIFY(m_options->setArea(s.area).ok);
}

ScanOutcome TestSaneScan::scanWith(const Settings &settings)
{
    apply(settings);
    // Nothing cancels these scans, and progress is kept only because runScan takes it; runScan
    // returns the finished outcome.
    const std::atomic_bool cancel{false};
    std::atomic_int progress{0};
    return runScan(*m_device, cancel, progress);
}

void TestSaneScan::scan_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QStringList>("colours");

    // The colour pattern: one pixel gaps of grey 0x55, then blocks of four
    // pixels whose level counts the blocks (rising on light rows, falling from
    // 255 on the next five); red rows, then green, then blue, every 30 rows.
    const QList<QPoint> colourPoints{{0, 2}, {7, 2}, {52, 2}, {7, 7}, {7, 12}, {7, 22}, {7, 27}, {7, 5}, {7, 32}};
    const QStringList colours{"#555555", "#010000", "#0a0000", "#fe0000", "#000100",
                              "#000001", "#0000fe", "#555555", "#010000"};
    const auto rgb = QImage::Format_RGB888;
    const auto grey = QImage::Format_Grayscale8;

    Settings colour;
    // testBackendPixels turns a length and a resolution into the pixel count the backend delivers.
    QTest::newRow("colour pattern") << colour << QSize(testenv::testBackendPixels(80, 100), testenv::testBackendPixels(100, 100)) << rgb
                                    << colourPoints << colours;
    Settings finer = colour;
    finer.dpi = 200;
    QTest::newRow("higher resolution") << finer << QSize(testenv::testBackendPixels(80, 200), testenv::testBackendPixels(100, 200)) << rgb
                                       << colourPoints << colours;
    Settings part = colour;
    // The area moves, but the expected colours at the same points stay the same.
    part.area = QRectF(10, 20, 40, 20);
    QTest::newRow("area smaller than the page") << part << QSize(testenv::testBackendPixels(40, 100), testenv::testBackendPixels(20, 100)) << rgb
                                                << colourPoints << colours;
    Settings threePass = colour;
    threePass.threePass = true;
    QTest::newRow("three-pass colour") << threePass << QSize(testenv::testBackendPixels(80, 100), testenv::testBackendPixels(100, 100)) << rgb
                                       << colourPoints << colours;
    Settings grey8 = colour;
    grey8.mode = QStringLiteral("Gray");
    // In grey, the pattern's levels show as equal channels: 0x01 at 7, 2 and 0xfe on the falling
    // row at 7, 7.
    QTest::newRow("grey") << grey8 << QSize(testenv::testBackendPixels(80, 100), testenv::testBackendPixels(100, 100)) << grey
                          << QList<QPoint>{{0, 2}, {7, 2}, {7, 7}, {52, 2}}
                          << QStringList{"#555555", "#010101", "#fefefe", "#0a0a0a"};
    // Grey at 16 bits: from the fourth row and column on, the high byte counts
    // the columns and the low byte the rows; 200 x 256 is 199.2 at 8 bits.
    Settings grey16 = grey8;
    grey16.depth = 16;
    QTest::newRow("grey, 16 bits") << grey16 << QSize(testenv::testBackendPixels(80, 100), testenv::testBackendPixels(100, 100)) << grey
                                   << QList<QPoint>{{0, 0}, {4, 4}, {104, 4}, {204, 4}}
                                   << QStringList{"#555555", "#000000", "#646464", "#c7c7c7"};
    // Line art: bands of 16 pixels, white then black, swapped after 16 rows.
    Settings lineArt = grey8;
    lineArt.depth = 1;
    QTest::newRow("line art") << lineArt << QSize(testenv::testBackendPixels(80, 100), testenv::testBackendPixels(100, 100)) << grey
                              << QList<QPoint>{{5, 3}, {20, 3}, {5, 20}, {20, 20}}
                              << QStringList{"#ffffff", "#000000", "#000000", "#ffffff"};
    // A hand-held scanner does not know its height; the test backend's is 110 x 170 mm.
    Settings hand = colour;
    hand.handScanner = true;
    // With no area set, the expected size is the backend's full 110 x 170.
    QTest::newRow("hand-held, height unknown") << hand << QSize(testenv::testBackendPixels(110, 100), testenv::testBackendPixels(170, 100)) << rgb
                                               << colourPoints << colours;
}

void TestSaneScan::scan()
{
    QFETCH(Settings, settings);
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(QList<QPoint>, points);
    QFETCH(QStringList, colours);

    const ScanOutcome outcome = scanWith(settings);
    // Any status other than Scanned fails with the outcome's error text.
    QVERIFY2(outcome.status == ScanOutcome::Scanned, qPrintable(outcome.error));
    QCOMPARE(outcome.picture.size(), size);
    QCOMPARE(outcome.picture.format(), format);
    QStringList seen;
    for (const QPoint &point : points)
        seen << colourAt(outcome.picture, point);
    QCOMPARE(seen, colours);
}

void TestSaneScan::threePassGivesTheSinglePassPicture_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("red, green, blue") << "RGB";
    QTest::newRow("blue, red, green") << "BRG";
    QTest::newRow("green, blue, red") << "GBR";
}

void TestSaneScan::threePassGivesTheSinglePassPicture()
{
    QFETCH(QString, order);

    // The single-pass scan is the reference, and the three-pass scan must equal it pixel for pixel
    // in every order.
    const ScanOutcome single = scanWith(Settings());
    Settings threePass;
    threePass.threePass = true;
    threePass.order = order;
    const ScanOutcome passes = scanWith(threePass);
    QVERIFY2(single.status == ScanOutcome::Scanned && passes.status == ScanOutcome::Scanned,
             qPrintable(single.error + passes.error));
    QCOMPARE(passes.picture, single.picture);
}

void TestSaneScan::inexactValueIsReadBack()
{
    // The resolution moves in whole dots per inch.
    ScanOptions::Change change = m_options->set(kResolution, 100.4);
    QVERIFY(change.ok);
    QVERIFY(change.inexact);
    QCOMPARE(m_options->value(kResolution).toDouble(), 100.0);
    // This option stores one more than it is given.
    change = m_options->set(QStringLiteral("int-inexact"), 41);
    QVERIFY(change.ok);
    QVERIFY(change.inexact);
    QCOMPARE(m_options->value(QStringLiteral("int-inexact")).toInt(), 42);
}

void TestSaneScan::reloadedOptionsAreSeen()
{
    QVERIFY(m_options->set(kMode, QStringLiteral("Gray")).ok);
    QVERIFY(!m_options->usable(QStringLiteral("three-pass")));
    ScanOptions::Change change = m_options->set(kMode, QStringLiteral("Color"));
    // Returning to Color reloads the options, making three-pass usable again.
    QVERIFY(change.reloaded);
    QVERIFY(m_options->usable(QStringLiteral("three-pass")));

    // A hand-held scanner has no scan area.
    QVERIFY(m_options->hasArea());
    change = m_options->set(QStringLiteral("hand-scanner"), true);
    QVERIFY(change.reloaded);
    QVERIFY(!m_options->hasArea());
    QVERIFY(m_options->area().isNull());
    QVERIFY(m_options->set(QStringLiteral("hand-scanner"), false).reloaded);
    // Leaving hand-held mode brings the area back with limits from 0, 0 to 200, 200.
    QCOMPARE(m_options->areaLimits(), QRectF(QPointF(0, 0), QPointF(200, 200)));
}

void TestSaneScan::dialogValuesComeBack()
{
    QVERIFY(m_options->set(kMode, QStringLiteral("Color")).ok);
    QVERIFY(m_options->set(kResolution, 150).ok);
    QVERIFY(m_options->setArea(QRectF(QPointF(120, 30), QPointF(180, 90))).ok);
    const QVariantMap chosen = m_options->dialogValues();
    QStringList offered{kMode, kResolution, kLeft, kTop, kRight, kBottom};
    // QVariantMap keys come out sorted, so the expected names are sorted too.
    offered.sort();
    QCOMPARE(chosen.keys(), offered);

    // Reopened and set otherwise, the device takes the chosen values again.
    m_options.reset();
    m_device.reset();
    m_device = SaneDevice::open(QStringLiteral("test:0"));
    QVERIFY(m_device);
    ScanOptions reopened(*m_device);
    QVERIFY(reopened.set(kMode, QStringLiteral("Gray")).ok);
    QVERIFY(reopened.set(kResolution, 50).ok);
    QVERIFY(reopened.setArea(QRectF(0, 0, 10, 10)).ok);
    // restore puts each chosen value back on a device set to other values, after which
    // dialogValues must equal the saved map.
    reopened.restore(chosen);
    QCOMPARE(reopened.dialogValues(), chosen);
    QCOMPARE(reopened.area(), QRectF(QPointF(120, 30), QPointF(180, 90)));

    // Read back from the user's settings file, every value comes as text.
    QVERIFY(reopened.set(kMode, QStringLiteral("Gray")).ok);
    QVERIFY(reopened.set(kResolution, 50).ok);
    QVERIFY(reopened.setArea(QRectF(0, 0, 10, 10)).ok);
    QVariantMap asText;
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        asText.insert(it.key(), it.value().toString());
    reopened.restore(asText);
    QCOMPARE(reopened.dialogValues(), chosen);
}

void TestSaneScan::failedTransfer_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("input/output error") << "SANE_STATUS_IO_ERROR";
    QTest::newRow("paper jam") << "SANE_STATUS_JAMMED";
    QTest::newRow("cover open") << "SANE_STATUS_COVER_OPEN";
}

void TestSaneScan::failedTransfer()
{
    QFETCH(QString, status);

    // read-return-value makes the backend's read end with the named status.
    QVERIFY(m_options->set(QStringLiteral("read-return-value"), status).ok);
    const ScanOutcome outcome = scanWith(Settings());
    QCOMPARE(outcome.status, ScanOutcome::Failed);
    QVERIFY(outcome.picture.isNull());
    QVERIFY(!outcome.error.isEmpty());

    // The device is ready for the next scan.
    QVERIFY(m_options->set(QStringLiteral("read-return-value"), QStringLiteral("Default")).ok);
    // A successful scan after resetting the option shows the failure left the device usable.
    QCOMPARE(scanWith(Settings()).status, ScanOutcome::Scanned);
}

void TestSaneScan::cancelMidTransfer()
{
    // A slow scan: every block of the picture waits a fifth of a second.
    QVERIFY(m_options->set(QStringLiteral("read-delay"), true).ok);
    // 200000 microseconds is the fifth of a second per block.
    QVERIFY(m_options->set(QStringLiteral("read-delay-duration"), 200000).ok);
    Settings slow;
    // At 300 dpi the picture is large, so the scan is still running when it is cancelled.
    slow.dpi = 300;
    apply(slow);

    // Counted before the job starts, so any thread the job or backend leaves behind shows as a
    // difference.
    const int threadsBefore = threadCount();
    ScanJob job(m_device);
    QSignalSpy progress(&job, &ScanJob::progressChanged);
    QSignalSpy finished(&job, &ScanJob::finished);
    job.start();
    QVERIFY(job.isRunning());
    // The first progress signal shows the transfer has begun, and an empty finished spy shows it
    // has not ended.
    QVERIFY(progress.wait(10000));
    QVERIFY(finished.isEmpty());
    // cancel must end the job within 5 seconds with a Cancelled outcome and no picture.
    job.cancel();
    QVERIFY(finished.wait(5000));
    QVERIFY(!job.isRunning());
    const ScanOutcome outcome = job.outcome();
    QCOMPARE(outcome.status, ScanOutcome::Cancelled);
    QVERIFY(outcome.picture.isNull());
    // No thread is left behind (ours, or the backend's reader), and the device scans again.
    QCOMPARE(threadCount(), threadsBefore);
    QVERIFY(m_options->set(QStringLiteral("read-delay"), false).ok);
    // The same job is started again on the same device, now without the delay, and must scan to
    // the end.
    job.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(job.outcome().status, ScanOutcome::Scanned);
}

QTEST_GUILESS_MAIN(TestSaneScan)
#include "test_sane_scan.moc"
