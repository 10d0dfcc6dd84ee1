#pragma once

#include "platform/paint/DabPainter.h"
#include "platform/paint/PaintSurface.h"
#include "platform/paint/StrokePath.h"
#include "platform/paint/Warp.h"

#include <QPointF>
#include <QRect>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tess::paint {

// The engine's worker thread. The window thread hands it strokes and pointer
// samples through a queue and never waits for painting; the worker paints into
// tiles only it touches, and hands back copies of the tiles it changed.
//
// Why copies and not locks on shared tiles: the view draws a layer with
// QPainter from one whole picture, scaled across tile borders, so it would have
// to hold every tile lock in sight for a whole repaint and stall the worker
// meanwhile. Copying the changed tiles costs microseconds per dab, and the one
// mutex is held only to move the copies and the samples in and out of queues,
// never across a dab or a repaint.
class StrokeWorker
{
public:
    using Clock = std::chrono::steady_clock;
    // What the window thread collects: copies of the tiles changed since it last
    // collected, and, once a stroke has ended, what that stroke touched and the
    // whole picture it leaves, made here so that the window thread copies none.
    struct Handover
    {
        std::vector<Piece> changes;
        // A start picture without alpha as ARGB32, made once the first dab is out.
        QImage startPicture;
        std::optional<QRect> ended;
        QImage result;
    };

    // `wake` is called on the worker thread when there is something to collect,
    // once until it is collected.
    explicit StrokeWorker(std::function<void()> wake);
    // Finishes the queued work, a stroke still running included, then ends the thread.
    ~StrokeWorker();

    void begin(std::shared_ptr<const StrokeSetup> setup);
    void sample(QPointF at, double pressure);
    void end();
    void setHighPriority(bool high);

    // Window thread.
    Handover collect();
    // Waits until everything queued so far has been painted and handed over.
    void drain();

    // Memory of the worker's session and working tiles (for tests and benchmarks;
    // exact only while the worker is idle).
    size_t sessionBytes() const;

private:
    struct Command
    {
        enum Kind { Begin, Sample, End } kind = Sample;
        std::shared_ptr<const StrokeSetup> setup;
        QPointF at;
        double pressure = 1.0;
    };

    void push(Command command);
    void run();
    void handle(const Command &command);
    void paint(const Dab &dab);
    void publish();
    void handOver(std::vector<Piece> pieces, std::optional<QRect> ended = std::nullopt, QImage result = QImage());
    void handOverStartPicture(QImage picture);
    void wakeWindowThread(std::unique_lock<std::mutex> &lock);
    std::optional<Clock::time_point> deadline() const;
    void onDeadline();

    // Shared with the window thread, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Command> m_queue;
    Handover m_handover;
    std::unordered_map<quint64, size_t> m_changeIndex; ///< tile corner -> index in m_handover.changes
    bool m_woken = false;
    bool m_busy = false;
    bool m_quit = false;

    // The worker's own.
    std::function<void()> m_notify;
    PaintSurface m_surface;
    Warper m_warper;
    std::shared_ptr<const StrokeSetup> m_setup;
    std::optional<DabPainter> m_painter;
    std::optional<StrokePath> m_path;
    Clock::time_point m_lastPublish;
    Clock::time_point m_lastDab;
    bool m_unpublished = false;

    std::thread m_thread; ///< last: it starts once everything above exists
};

} // namespace tess::paint
