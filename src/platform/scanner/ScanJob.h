#pragma once

#include "platform/imaging/PixelBudget.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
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
// end cannot be told (a picture of unknown height).
ScanOutcome runScan(SaneDevice &device, const std::atomic_bool &cancel, std::atomic_int &progress,
                    qint64 pixelBudget = imaging::kMaxPicturePixels);

// runScan() on a worker thread, so that the window thread stays free to show
// progress and take a Cancel. Cancelling asks the worker to stop between two
// reads: it then cancels the scan itself, so that no two threads are ever in
// SANE with one device. The window thread looks at the worker's progress and
// end every few milliseconds; the worker touches nothing of Qt's.
class ScanJob : public QObject
{
    Q_OBJECT
public:
    explicit ScanJob(SaneDevice &device, QObject *parent = nullptr);
    // Cancels a scan under way and waits for its worker.
    ~ScanJob() override;

    void start();
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }
    // How the last scan ended; valid once finished() was sent.
    const ScanOutcome &outcome() const { return m_outcome; }

Q_SIGNALS:
    void progressChanged(int percent); ///< -1: the end cannot be told
    void finished();

private:
    void poll();

    SaneDevice &m_device;
    std::atomic_bool m_cancel{false};
    std::atomic_int m_progress{0};
    std::atomic_bool m_done{false};
    int m_shownProgress = 0;
    bool m_running = false;
    ScanOutcome m_outcome;       ///< written by the worker, read once it has ended
    std::thread m_worker;
    QTimer m_poll;
};

} // namespace tess::scanner
