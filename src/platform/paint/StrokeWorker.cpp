/*
 * Runs painting on its own thread. The window thread pushes Begin, Sample and End commands into a
 * mutex-guarded queue, and run pops them one at a time and paints with the lock released. publish
 * gathers changed tiles into m_handover, keeping one per tile, and the wake callback fires once
 * until collect empties it. While idle, the loop sleeps until a deadline: the next frame's
 * publish, or a repeated dab while the pointer rests. drain lets the window thread wait until the
 * queue is empty and the worker idle.
 */
#include "platform/paint/StrokeWorker.h"

#include <pthread.h>

namespace tess::paint {

namespace {

// What has been painted is handed back at once when the queue runs dry, and at
// least once a display frame while samples keep coming.
constexpr auto kFrame = std::chrono::milliseconds(8);

} // namespace

StrokeWorker::StrokeWorker(std::function<void()> wake)
    : m_notify(std::move(wake))
    , m_thread([this] { run(); })
{
}

StrokeWorker::~StrokeWorker()
{
    {
        std::lock_guard lock(m_mutex);
        // Setting m_quit under the lock stops run from checking it and then sleeping past the
        // notify. run returns only with an empty queue, so queued commands still get done.
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void StrokeWorker::push(Command command)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(command));
    }
    m_wake.notify_one();
}

void StrokeWorker::begin(std::shared_ptr<const StrokeSetup> setup)
{
    push({Command::Begin, std::move(setup), {}, 1.0});
}

void StrokeWorker::sample(QPointF at, double pressure)
{
    push({Command::Sample, nullptr, at, pressure});
}

void StrokeWorker::end()
{
    push({Command::End, nullptr, {}, 1.0});
}

void StrokeWorker::setHighPriority(bool high)
{
    // Raising a thread above its process needs privileges the program rarely
    // has; what the system allows is taken, the rest silently left.
    sched_param param{};
    int policy = SCHED_OTHER;
    if (pthread_getschedparam(m_thread.native_handle(), &policy, &param) != 0)
        return;
    param.sched_priority = high ? sched_get_priority_max(policy) : sched_get_priority_min(policy);
    pthread_setschedparam(m_thread.native_handle(), policy, &param);
}

StrokeWorker::Handover StrokeWorker::collect()
{
    std::lock_guard lock(m_mutex);
    // Clearing m_woken lets the next hand-over wake the window thread again. The index is cleared
    // because its entries point into the changes just taken.
    m_woken = false;
    m_changeIndex.clear();
    return std::exchange(m_handover, {});
}

void StrokeWorker::drain()
{
    std::unique_lock lock(m_mutex);
    // The queue is already empty while its last command is still being painted, and m_busy covers
    // that span.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

size_t StrokeWorker::sessionBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_surface.sessionBytes() + m_warper.bytes();
}

void StrokeWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_queue.empty()) {
            m_busy = false;
            // Idleness is announced to drain before the quit check or any sleep.
            m_idle.notify_all();
            if (m_quit)
                return;
            if (const auto when = deadline()) {
                // Only a timeout with the queue still empty runs onDeadline. A wake from push or
                // quit, or a spurious one, loops back to take the command or return.
                if (m_wake.wait_until(lock, *when) == std::cv_status::timeout && m_queue.empty() && !m_quit) {
                    m_busy = true;
                    lock.unlock();
                    onDeadline();
                    lock.lock();
                }
            } else {
                m_wake.wait(lock);
            }
            continue;
        }
        m_busy = true;
        // The command is moved out and the lock released, so push and collect are never blocked by
        // painting.
        const Command command = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        handle(command);
        lock.lock();
        // Publishes when a burst of commands is over, or once 8 ms have passed since the last
        // publish, so a steady stream of samples still shows every frame.
        if (m_unpublished && (m_queue.empty() || Clock::now() - m_lastPublish >= kFrame)) {
            lock.unlock();
            publish();
            lock.lock();
        }
    }
}

void StrokeWorker::handle(const Command &command)
{
    const auto sink = [this](const Dab &dab) { paint(dab); };
    switch (command.kind) {
    case Command::Begin:
        m_setup = command.setup;
        m_surface.beginStroke(*m_setup);
        m_warper.beginStroke(*m_setup, m_setup->newSession);
        m_painter.emplace(*m_setup, m_surface, m_warper);
        m_path.emplace(m_setup->step, m_setup->largeSteps);
        m_path->begin(m_setup->start, m_setup->startPressure, sink);
        // For a start picture without alpha, the first dab is sent out before the whole picture is
        // converted and handed over.
        if (!m_setup->base.hasAlphaChannel()) {
            // The first dab goes out before the whole picture is converted.
            publish();
            handOverStartPicture(m_surface.convertAll());
        }
        return;
    case Command::Sample:
        if (m_path)
            m_path->moveTo(command.at, command.pressure, sink);
        return;
    case Command::End:
        // An End with no stroke running does nothing.
        if (!m_painter)
            return;
        // The last tiles go out before the result. touched and result are read before endStroke
        // frees the working tiles.
        publish();
        const QRect touched = m_painter->touched();
        QImage result = m_surface.result();
        m_painter.reset();
        m_path.reset();
        m_surface.endStroke();
        m_setup.reset();
        handOver({}, touched, std::move(result));
        return;
    }
}

void StrokeWorker::paint(const Dab &dab)
{
    m_painter->paint(dab);
    m_unpublished = true;
    m_lastDab = Clock::now();
}

void StrokeWorker::publish()
{
    m_unpublished = false;
    m_lastPublish = Clock::now();
    std::vector<Piece> pieces = m_surface.takeChanges();
    if (!pieces.empty())
        handOver(std::move(pieces));
}

void StrokeWorker::handOverStartPicture(QImage picture)
{
    std::unique_lock lock(m_mutex);
    m_handover.startPicture = std::move(picture);
    wakeWindowThread(lock);
}

// Called with the hand-over filled in; lets go of the lock before waking.
void StrokeWorker::wakeWindowThread(std::unique_lock<std::mutex> &lock)
{
    // Only the first hand-over since the last collect calls the callback, and it runs after
    // unlocking, so it never runs holding m_mutex.
    const bool wake = !m_woken;
    m_woken = true;
    lock.unlock();
    if (wake)
        m_notify();
}

void StrokeWorker::handOver(std::vector<Piece> pieces, std::optional<QRect> ended, QImage result)
{
    std::unique_lock lock(m_mutex);
    // A tile changed again before the window thread took it: only the newest counts.
    for (Piece &piece : pieces) {
        // The key puts the tile's x in the upper 32 bits and y in the lower, so a tile at (64,
        // 128) gives 64 << 32 | 128.
        const quint64 key = (quint64(quint32(piece.rect.x())) << 32) | quint32(piece.rect.y());
        const auto [at, added] = m_changeIndex.try_emplace(key, m_handover.changes.size());
        if (added)
            m_handover.changes.push_back(std::move(piece));
        else
            m_handover.changes[at->second] = std::move(piece);
    }
    if (ended) {
        m_handover.ended = ended;
        m_handover.result = std::move(result);
    }
    wakeWindowThread(lock);
}

std::optional<StrokeWorker::Clock::time_point> StrokeWorker::deadline() const
{
    // Unpublished dabs come first: the worker wakes one frame after the last publish.
    if (m_unpublished)
        return m_lastPublish + kFrame;
    if (m_painter && m_setup->restRepeats)
        return m_lastDab + std::chrono::milliseconds(m_setup->restMs);
    return std::nullopt;
}

void StrokeWorker::onDeadline()
{
    // The rest time is rechecked because the wait may have ended on the publish deadline before it
    // had passed.
    if (m_painter && m_setup->restRepeats && Clock::now() >= m_lastDab + std::chrono::milliseconds(m_setup->restMs))
        m_path->repeat([this](const Dab &dab) { paint(dab); });
    if (m_unpublished)
        publish();
}

} // namespace tess::paint
