#include "platform/scanner/ScanJob.h"

#include "platform/dialogs/Application.h"
#include "platform/scanner/FrameAssembler.h"
#include "platform/scanner/SaneDevice.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tess::scanner {

namespace {

constexpr SANE_Int kReadSize = 1 << 15;
constexpr int kPollMs = 20;
// A device stops between two calls within a moment of being asked. Cancelling
// one from another thread while it is inside a call is allowed, but it is the
// least travelled way through many backends, so it is kept for a device that
// stays in its call this long;
constexpr std::chrono::milliseconds kInterruptAfter(400);
// and its worker is left behind once the Cancel is this old, so that no device
// keeps the dialog open for as long as a second.
constexpr std::chrono::milliseconds kAbandonAfter(900);

FrameParams frameParams(const SANE_Parameters &p)
{
    FrameParams params;
    switch (p.format) {
    case SANE_FRAME_GRAY:
        params.format = FrameFormat::Grey;
        break;
    case SANE_FRAME_RGB:
        params.format = FrameFormat::Rgb;
        break;
    case SANE_FRAME_RED:
        params.format = FrameFormat::Red;
        break;
    case SANE_FRAME_GREEN:
        params.format = FrameFormat::Green;
        break;
    case SANE_FRAME_BLUE:
        params.format = FrameFormat::Blue;
        break;
    default:
        params.format = FrameFormat::Other;
        break;
    }
    params.lastFrame = p.last_frame;
    params.bytesPerLine = p.bytes_per_line;
    params.pixelsPerLine = p.pixels_per_line;
    params.lines = p.lines;
    params.depth = p.depth;
    return params;
}

ScanOutcome ended(SaneDevice &device, ScanOutcome::Status status, const QString &error = QString())
{
    device.cancel();
    ScanOutcome outcome;
    outcome.status = status;
    outcome.error = error;
    return outcome;
}

// The end of a scan that SANE answered otherwise than with good: the
// operator's cancel, or a failure.
ScanOutcome endedBy(SaneDevice &device, SANE_Status status)
{
    if (status == SANE_STATUS_CANCELLED)
        return ended(device, ScanOutcome::Cancelled);
    return ended(device, ScanOutcome::Failed, SaneDevice::statusText(status));
}

// How far one frame's transfer is, over all the frames the scan will have.
int percentDone(const FrameParams &frame, int framesDone, qint64 bytesRead)
{
    if (frame.lines < 1)
        return -1;
    const int frames = frame.format == FrameFormat::Grey || frame.format == FrameFormat::Rgb ? 1 : 3;
    const qint64 frameBytes = qint64(frame.lines) * frame.bytesPerLine;
    const qint64 done = framesDone * frameBytes + std::min(bytesRead, frameBytes);
    return int(std::min<qint64>(100, done * 100 / (frames * frameBytes)));
}

ScanOutcome scanFrames(SaneDevice &device, const std::atomic_bool &cancel, std::atomic_int &progress,
                       qint64 pixelBudget)
{
    FrameAssembler frames(pixelBudget);
    std::vector<SANE_Byte> buffer(kReadSize);
    QString error;
    for (int framesDone = 0;; ++framesDone) {
        if (cancel)
            return ended(device, ScanOutcome::Cancelled);
        SANE_Status status = device.start();
        SANE_Parameters parameters{};
        if (status == SANE_STATUS_GOOD)
            status = device.parameters(parameters);
        if (status != SANE_STATUS_GOOD)
            return endedBy(device, status);
        const FrameParams frame = frameParams(parameters);
        if (!frames.beginFrame(frame, &error))
            return ended(device, ScanOutcome::Failed, error);
        for (qint64 bytesRead = 0;;) {
            if (cancel)
                return ended(device, ScanOutcome::Cancelled);
            SANE_Int length = 0;
            status = device.read(buffer.data(), kReadSize, length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                return endedBy(device, status);
            if (length == 0) { // nothing yet: do not spin
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (!frames.addData(buffer.data(), size_t(length), &error))
                return ended(device, ScanOutcome::Failed, error);
            bytesRead += length;
            progress = percentDone(frame, framesDone, bytesRead);
        }
        frames.endFrame();
        if (frame.lastFrame)
            break;
    }
    // All frames are in; cancelling ends the scan, as SANE asks.
    ScanOutcome outcome = ended(device, ScanOutcome::Scanned);
    outcome.picture = frames.takePicture();
    if (outcome.picture.isNull()) {
        outcome.status = ScanOutcome::Failed;
        outcome.error = QStringLiteral("The scanner sent no picture");
    }
    return outcome;
}

} // namespace

ScanOutcome runScan(SaneDevice &device, const std::atomic_bool &cancel, std::atomic_int &progress,
                    qint64 pixelBudget)
{
    try {
        return scanFrames(device, cancel, progress, pixelBudget);
    } catch (...) {
        // On a worker thread nothing else would catch it, and the program would end.
        return ended(device, ScanOutcome::Failed, currentExceptionText());
    }
}

// What the job and its worker share; the worker may outlive the job.
struct ScanJob::Transfer
{
    std::atomic_bool cancel{false};
    std::atomic_int progress{0};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;    ///< under mutex
    ScanOutcome outcome;  ///< the worker's, until done

    bool isDone()
    {
        const std::lock_guard guard(mutex);
        return done;
    }
    bool waitDone(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        return ended.wait_for(lock, limit, [this] { return done; });
    }
};

ScanJob::ScanJob(std::shared_ptr<SaneDevice> device, QObject *parent) : QObject(parent), m_device(std::move(device))
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &ScanJob::poll);
}

ScanJob::~ScanJob()
{
    if (!m_worker.joinable())
        return;
    // The stages of a Cancel, waited for here: no event loop will run them.
    m_transfer->cancel = true;
    if (!m_transfer->waitDone(kInterruptAfter)) {
        m_device->interrupt();
        m_transfer->waitDone(kAbandonAfter - kInterruptAfter);
    }
    if (m_transfer->isDone())
        m_worker.join();
    else
        m_worker.detach();
}

void ScanJob::start()
{
    if (isRunning() || m_abandoned)
        return;
    m_transfer = std::make_shared<Transfer>();
    m_shownProgress = 0;
    m_interrupted = false;
    m_outcome = ScanOutcome();
    m_worker = std::thread([transfer = m_transfer, device = m_device]() mutable {
        ScanOutcome outcome;
        try {
            outcome = runScan(*device, transfer->cancel, transfer->progress);
        } catch (...) {
            // runScan's own handling failed too: memory ran out again.
            outcome = ScanOutcome();
            outcome.error = currentExceptionText();
        }
        // A worker left behind holds the device alone, and closes it here.
        device.reset();
        {
            const std::lock_guard guard(transfer->mutex);
            transfer->outcome = std::move(outcome);
            transfer->done = true;
        }
        transfer->ended.notify_all();
    });
    m_poll.start();
}

void ScanJob::cancel()
{
    if (!isRunning() || m_transfer->cancel)
        return;
    m_transfer->cancel = true;
    m_sinceCancel.start();
}

void ScanJob::poll()
{
    const int now = m_transfer->progress;
    if (now != m_shownProgress) {
        m_shownProgress = now;
        Q_EMIT progressChanged(now);
    }
    if (m_transfer->isDone()) {
        m_worker.join();
        m_outcome = std::move(m_transfer->outcome);
        settle();
        return;
    }
    if (!m_transfer->cancel)
        return;
    if (!m_interrupted && m_sinceCancel.hasExpired(kInterruptAfter.count())) {
        m_interrupted = true;
        m_device->interrupt();
    }
    if (m_sinceCancel.hasExpired(kAbandonAfter.count())) {
        m_worker.detach();
        m_abandoned = true;
        m_outcome = ScanOutcome();
        m_outcome.status = ScanOutcome::Cancelled;
        settle();
    }
}

void ScanJob::settle()
{
    m_transfer.reset();
    m_poll.stop();
    Q_EMIT finished();
}

} // namespace tess::scanner
