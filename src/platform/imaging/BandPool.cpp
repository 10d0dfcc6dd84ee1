/*
 * Shares the bands of one run() between the calling thread and helper threads that live as long as
 * the pool. run() publishes the callback and counters under m_mutex, wakes the helpers, takes
 * bands itself, then waits on m_finished until every band reports done.
 */
#include "platform/imaging/BandPool.h"

#include <algorithm>

namespace tess::imaging {

BandPool &BandPool::instance()
{
    static BandPool pool(std::max(int(std::thread::hardware_concurrency()) - 1, 0));
    return pool;
}

BandPool::BandPool(int helpers)
{
    m_threads.reserve(size_t(helpers));
    for (int i = 0; i < helpers; ++i)
        m_threads.emplace_back([this] { help(); });
}

BandPool::~BandPool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_threads.clear(); // joins them
}

void BandPool::run(int count, const std::function<void(int)> &band)
{
    // A run that finds the helpers held by another run, or a pool without helpers, calls every
    // band in order on this thread.
    const std::unique_lock running(m_running, std::try_to_lock);
    if (!running.owns_lock() || m_threads.empty()) {
        for (int i = 0; i < count; ++i)
            band(i);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_band = &band;
        m_count = count;
        m_next = 0;
        m_done = 0;
    }
    m_wake.notify_all();
    takeBands();
    std::unique_lock lock(m_mutex);
    // The caller's takeBands() returns once nothing is left to take, while helpers may still be
    // inside a band; m_band stays set until the last one reports.
    m_finished.wait(lock, [this] { return m_done == m_count; });
    m_band = nullptr;
}

void BandPool::takeBands()
{
    for (;;) {
        const std::function<void(int)> *band = nullptr;
        int i = 0;
        {
            const std::lock_guard lock(m_mutex);
            if (m_next >= m_count)
                return;
            band = m_band;
            i = m_next++;
        }
        (*band)(i);
        const std::lock_guard lock(m_mutex);
        if (++m_done == m_count)
            m_finished.notify_all();
    }
}

void BandPool::help()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Stopping is checked before any remaining bands, and the lock is released while bands
        // run.
        m_wake.wait(lock, [this] { return m_stopping || m_next < m_count; });
        if (m_stopping)
            return;
        lock.unlock();
        takeBands();
        lock.lock();
    }
}

} // namespace tess::imaging
