// Scanners that stop answering, from the tests' "stall" backend: a Cancel or a
// close box that a device stuck in one call cannot keep waiting, a device
// search that never ends, a frame no memory holds, and a program that ends
// while a call into SANE still hangs.
#include "platform/imaging/LayeredImage.h"
#include "platform/scanner/Acquisition.h"
#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/SaneLibrary.h"
#include "platform/scanner/ScanJob.h"
#include "platform/scanner/SourceDialog.h"

#include "Controls.h"
#include "SaneTestBackend.h"
#include "ScriptedDialogs.h"
#include "StallBackend.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <limits>

using namespace tess::scanner;

namespace {

// How long a test waits for what should come at once: far longer than it takes,
// and far shorter than the backend's stuck calls, which wait until released.
constexpr int kPatience = 10000;

bool untilACallWaits()
{
    return QTest::qWaitFor([] { return stallbackend::waitingCalls() > 0; }, kPatience);
}

enum class Stop { CancelButton, CloseBox, EscapeKey };

// The operator's ways of stopping a scan under way.
void stopScan(QDialog &dialog, Stop how)
{
    switch (how) {
    case Stop::CancelButton:
        control<QPushButton>(dialog, "btnCancel")->click();
        return;
    case Stop::CloseBox:
        dialog.close();
        return;
    case Stop::EscapeKey:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return;
    }
}

// The child process of programEndsWhileACallHangs(): leaves a call into SANE
// hanging, says so, and ends.
int endWhileHanging(int argc, char **argv, const QByteArray &what)
{
    QCoreApplication app(argc, argv);
    std::shared_ptr<SaneDevice> device;
    std::unique_ptr<ScanJob> job;
    if (what == "search") {
        stallbackend::hangSearches(true);
        SaneLibrary::instance().findDevices();
    } else {
        device = SaneDevice::open(QStringLiteral("stall:read-deaf"));
        if (!device)
            return 2;
        job = std::make_unique<ScanJob>(device);
        job->start();
    }
    if (!untilACallWaits())
        return 3;
    if (job) {
        QEventLoop loop;
        QObject::connect(job.get(), &ScanJob::finished, &loop, &QEventLoop::quit);
        job->cancel();
        loop.exec();
        if (!job->isAbandoned())
            return 4;
    }
    std::puts("hanging");
    std::fflush(stdout);
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(Stop)

class TestStalledScanner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cancelledJobEnds_data();
    void cancelledJobEnds();
    void dialogClosesOnStop_data();
    void dialogClosesOnStop();
    void frameTooLargeFailsTheScan_data();
    void frameTooLargeFailsTheScan();
    void searchThatHangsIsGivenUp();
    void programEndsWhileACallHangs_data();
    void programEndsWhileACallHangs();

private:
    QTemporaryDir m_config;
    QTemporaryDir m_home;
};

void TestStalledScanner::initTestCase()
{
    QVERIFY(m_config.isValid() && m_home.isValid());
    QVERIFY(testenv::useSaneStallBackend(m_config.path()));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
    const DeviceSearch search = SaneLibrary::instance().findDevices()->wait();
    QVERIFY2(search.devices.size() == 5, qPrintable(search.error));
    QCOMPARE(search.devices[0].name, QStringLiteral("stall:start"));
}

// Whatever a test left stuck comes back, and whoever holds its device closes it.
void TestStalledScanner::cleanup()
{
    stallbackend::hangSearches(false);
    stallbackend::release();
    QTRY_COMPARE_WITH_TIMEOUT(stallbackend::waitingCalls(), 0, kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(stallbackend::openHandles(), 0, kPatience);
}

void TestStalledScanner::cancelledJobEnds_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("leftBehind"); // the worker stays in the device's call

    QTest::newRow("sane_start waits, hears the cancel") << "stall:start" << false;
    QTest::newRow("sane_start waits, deaf to it") << "stall:start-deaf" << true;
    QTest::newRow("sane_read waits, hears the cancel") << "stall:read" << false;
    QTest::newRow("sane_read waits, deaf to it") << "stall:read-deaf" << true;
}

void TestStalledScanner::cancelledJobEnds()
{
    QFETCH(QString, device);
    QFETCH(bool, leftBehind);

    const int cancelsBefore = stallbackend::cancelsWhileWaiting();
    {
        std::shared_ptr<SaneDevice> scanner = SaneDevice::open(device);
        QVERIFY(scanner);
        ScanJob job(scanner);
        QSignalSpy finished(&job, &ScanJob::finished);
        job.start();
        QVERIFY(untilACallWaits());
        job.cancel();
        QVERIFY(finished.wait(kPatience));
        QVERIFY(!job.isRunning());
        QCOMPARE(job.outcome().status, ScanOutcome::Cancelled);
        QVERIFY(job.outcome().picture.isNull());
        QCOMPARE(job.isAbandoned(), leftBehind);
        // The device was cancelled from this thread while its call waited.
        QCOMPARE(stallbackend::cancelsWhileWaiting() - cancelsBefore, 1);
        // A deaf device is still in its call: the job did not wait for it, and
        // starts nothing more on it.
        QCOMPARE(stallbackend::waitingCalls(), leftBehind ? 1 : 0);
        job.start();
        QCOMPARE(job.isRunning(), !leftBehind);
        if (job.isRunning()) {
            QVERIFY(untilACallWaits());
            job.cancel();
            QVERIFY(finished.wait(kPatience));
        }
        scanner.reset();
    }
    // The worker left behind holds the device until its call returns at last,
    // and then closes it.
    QCOMPARE(stallbackend::openHandles(), leftBehind ? 1 : 0);
    stallbackend::release();
    QTRY_COMPARE_WITH_TIMEOUT(stallbackend::openHandles(), 0, kPatience);
}

void TestStalledScanner::dialogClosesOnStop_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<Stop>("how");
    QTest::addColumn<bool>("leftBehind");

    QTest::newRow("Cancel, sane_start hears it") << "stall:start" << Stop::CancelButton << false;
    QTest::newRow("Cancel, sane_read deaf to it") << "stall:read-deaf" << Stop::CancelButton << true;
    QTest::newRow("close box, sane_start deaf to it") << "stall:start-deaf" << Stop::CloseBox << true;
    QTest::newRow("close box, sane_read hears it") << "stall:read" << Stop::CloseBox << false;
    QTest::newRow("Escape, sane_read deaf to it") << "stall:read-deaf" << Stop::EscapeKey << true;
    QTest::newRow("Escape, sane_start hears it") << "stall:start" << Stop::EscapeKey << false;
}

// The scan dialog closes on the operator's word although the device stays in
// its call, and the face is as it was.
void TestStalledScanner::dialogClosesOnStop()
{
    QFETCH(QString, device);
    QFETCH(Stop, how);
    QFETCH(bool, leftBehind);

    Acquisition::rememberDevice(device);
    Acquisition acquisition;
    tess::imaging::LayeredImage image;
    const QImage before = image.currentLayer().bitmap();
    ScriptedDialogs scripted;
    bool waited = false;
    bool forced = false;
    scripted.execAnswers.push_back([&](QDialog &dialog) {
        QTimer::singleShot(0, control<QPushButton>(dialog, "btnScan"), &QPushButton::click);
        QTimer::singleShot(0, &dialog, [&] {
            waited = untilACallWaits();
            stopScan(dialog, how);
        });
        // Only for a dialog that kept waiting on the device, so that the test ends.
        QTimer::singleShot(kPatience, &dialog, [&] {
            forced = true;
            dialog.done(QDialog::Rejected);
        });
        return dialog.exec();
    });
    QVERIFY(!acquisition.Acquire(nullptr, image));
    QVERIFY(waited);
    QVERIFY(!forced);
    QCOMPARE(scripted.execTitles, QStringList{QStringLiteral("Scan")});
    QCOMPARE(stallbackend::waitingCalls(), leftBehind ? 1 : 0);
    QCOMPARE(image.layerCount(), 1);
    QCOMPARE(image.currentLayer().bitmap(), before);
    QVERIFY(scripted.messages.isEmpty());
}

void TestStalledScanner::frameTooLargeFailsTheScan_data()
{
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<QString>("error");

    QTest::newRow("past the program's budget") << tess::imaging::kMaxPicturePixels
                                               << "The scan would be larger than this program holds; "
                                                  "choose a lower resolution or a smaller area";
    // Allowed any size, the picture's rows cannot even be reserved: an exception.
    QTest::newRow("no budget: past any memory") << std::numeric_limits<qint64>::max() << "Not enough memory";
}

void TestStalledScanner::frameTooLargeFailsTheScan()
{
    QFETCH(qint64, budget);
    QFETCH(QString, error);

    const std::shared_ptr<SaneDevice> device = SaneDevice::open(QStringLiteral("stall:huge"));
    QVERIFY(device);
    const int cancelsBefore = stallbackend::cancels();
    const std::atomic_bool cancel{false};
    std::atomic_int progress{0};
    const ScanOutcome outcome = runScan(*device, cancel, progress, budget);
    QCOMPARE(outcome.status, ScanOutcome::Failed);
    QCOMPARE(outcome.error, error);
    QVERIFY(outcome.picture.isNull());
    // The device's scan was ended, as after any failure.
    QCOMPARE(stallbackend::cancels() - cancelsBefore, 1);
}

void TestStalledScanner::searchThatHangsIsGivenUp()
{
    stallbackend::hangSearches(true);
    const int searchesBefore = stallbackend::searches();
    const std::shared_ptr<DeviceSearchTask> search = SaneLibrary::instance().findDevices();
    // Two dialogs in turn wait for the one search, and give up on it.
    for (int dialogs = 0; dialogs < 2; ++dialogs) {
        SourceDialog dialog(QString(), nullptr, std::chrono::milliseconds(200));
        QVERIFY(dialog.isSearching());
        QVERIFY(QTest::qWaitFor([&] { return !dialog.isSearching(); }, kPatience));
        auto *list = control<QListWidget>(dialog, "lstDevices");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("The search for scanners took too long"));
        QVERIFY(dialog.chosenDevice().isEmpty());
        QVERIFY(!control<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
    }
    QVERIFY(!search->isDone());
    QCOMPARE(stallbackend::waitingCalls(), 1);
    QCOMPARE(stallbackend::searches() - searchesBefore, 1);

    // Once it ends after all, its answer is there for the next dialog.
    stallbackend::hangSearches(false);
    stallbackend::release();
    QCOMPARE(search->wait().devices.size(), size_t(5));
    SourceDialog next(QStringLiteral("stall:read"));
    QVERIFY(QTest::qWaitFor([&] { return !next.isSearching(); }, kPatience));
    QCOMPARE(next.chosenDevice(), QStringLiteral("stall:read"));
}

void TestStalledScanner::programEndsWhileACallHangs_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a device search that never ends") << "search";
    QTest::newRow("a scan left in sane_read") << "scan";
}

// A call that never returns keeps neither the program nor SANE's end waiting:
// the child process ends, with nothing for the sanitizers to report.
void TestStalledScanner::programEndsWhileACallHangs()
{
    QFETCH(QString, what);

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--end-while-hanging"), what});
    const bool ended = child.waitForFinished(3 * kPatience);
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(ended, qPrintable(output));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(QStringLiteral("exit code %1: %2").arg(child.exitCode()).arg(output)));
    QVERIFY2(output.contains(QStringLiteral("hanging")), qPrintable(output));
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--end-while-hanging") == 0)
        return endWhileHanging(argc, argv, argv[2]);
    QApplication app(argc, argv);
    TestStalledScanner test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_stalled_scanner.moc"
