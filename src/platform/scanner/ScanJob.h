#pragma once

#include "platform/imaging/PixelBudget.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace tess::scanner {

class SaneDevice;

// How a scan ended.
struct ScanOutcome
{
    enum Status { Scanned, Cancelled, Failed };
    Status status = Failed;
    QImage picture; ///< Format_Grayscale8 or Format_RGB888 when scanned
    QString error;  ///< what went wrong when failed
};

// One scan of `device` as it is set, on the calling thread: every frame from
// start to end of data, put together by a FrameAssembler. Between reads it
// looks at `cancel`; once set, it cancels the scan (sane_cancel) and returns
// Cancelled. `progress` follows the transfer from 0 to 100, or is -1 while the
// end cannot be told (a picture of unknown height). An exception (a picture too
// large for the memory there is) ends the scan as failed; none leaves it.
ScanOutcome runScan(SaneDevice &device, const std::atomic_bool &cancel, std::atomic_int &progress,
                    qint64 pixelBudget = imaging::kMaxPicturePixels);

// runScan() on a worker thread, so that the window thread stays free to show
// progress and take a Cancel. The window thread looks at the worker's progress
// and end every few milliseconds; the worker touches nothing of Qt's.
//
// Cancelling asks the worker to stop between two calls, where it cancels the
// scan itself. A device that stays in one call (a lamp warming up in
// sane_start, a network scanner that sends nothing) is then cancelled from the
// window thread, and one that does not come back even so is left to its
// worker: the job ends as cancelled at once, and the worker, which shares the
// device, closes it whenever its call returns.
class ScanJob : public QObject
{
    Q_OBJECT
public:
    explicit ScanJob(std::shared_ptr<SaneDevice> device, QObject *parent = nullptr);
    // Cancels a scan under way; waits for its worker no longer than a Cancel does.
    ~ScanJob() override;

    // Does nothing once a worker was left behind: the device is still its own.
    void start();
    void cancel();
    bool isRunning() const { return m_transfer != nullptr; }
    // True once a worker was left in a call the device never returned from.
    bool isAbandoned() const { return m_abandoned; }
    // How the last scan ended; valid once finished() was sent.
    const ScanOutcome &outcome() const { return m_outcome; }

Q_SIGNALS:
    void progressChanged(int percent); ///< -1: the end cannot be told
    void finished();

private:
    struct Transfer;

    void poll();
    void settle();

    std::shared_ptr<SaneDevice> m_device;
    std::shared_ptr<Transfer> m_transfer; ///< shared with the worker while a scan runs; null otherwise
    std::thread m_worker;
    int m_shownProgress = 0;
    bool m_abandoned = false;
    bool m_interrupted = false;
    QElapsedTimer m_sinceCancel;
    ScanOutcome m_outcome;
    QTimer m_poll;
};

} // namespace tess::scanner
