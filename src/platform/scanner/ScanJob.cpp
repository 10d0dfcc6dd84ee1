#include "platform/scanner/ScanJob.h"

#include "platform/scanner/FrameAssembler.h"
#include "platform/scanner/SaneDevice.h"

#include <chrono>
#include <thread>
#include <vector>

namespace tess::scanner {

namespace {

constexpr SANE_Int kReadSize = 1 << 15;
constexpr int kPollMs = 20;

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

} // namespace

ScanOutcome runScan(SaneDevice &device, const std::atomic_bool &cancel, std::atomic_int &progress,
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

ScanJob::ScanJob(SaneDevice &device, QObject *parent) : QObject(parent), m_device(device)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &ScanJob::poll);
}

ScanJob::~ScanJob()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void ScanJob::start()
{
    if (m_running)
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_cancel = false;
    m_progress = 0;
    m_done = false;
    m_shownProgress = 0;
    m_outcome = ScanOutcome();
    m_running = true;
    m_worker = std::thread([this] {
        m_outcome = runScan(m_device, m_cancel, m_progress);
        m_done.store(true, std::memory_order_release);
    });
    m_poll.start();
}

void ScanJob::poll()
{
    const int now = m_progress;
    if (now != m_shownProgress) {
        m_shownProgress = now;
        Q_EMIT progressChanged(now);
    }
    if (!m_done.load(std::memory_order_acquire))
        return;
    m_worker.join();
    m_poll.stop();
    m_running = false;
    Q_EMIT finished();
}

} // namespace tess::scanner
