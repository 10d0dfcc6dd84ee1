#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tess::imaging {

// A few threads kept for the life of the program that help run the bands of one
// picture at a time. Plain standard threads and locks rather than a Qt pool:
// ThreadSanitizer sees every hand-over between them, so it can vouch for what
// the bands share.
class BandPool
{
public:
    // The pool of the program: one helper fewer than the machine has cores, made
    // on first use.
    static BandPool &instance();

    explicit BandPool(int helpers);
    ~BandPool();
    BandPool(const BandPool &) = delete;
    BandPool &operator=(const BandPool &) = delete;

    // Calls band(i) once for every i in [0, count), on the calling thread and on
    // the helpers, and returns when all have returned. `band` must not throw.
    // While another thread's run holds the helpers, the caller runs every band.
    void run(int count, const std::function<void(int)> &band);

    int helpers() const { return int(m_threads.size()); }

private:
    void help();
    // Takes bands until none is left to take.
    void takeBands();

    std::mutex m_running; ///< held by the run that has the helpers
    std::mutex m_mutex;   ///< guards everything below
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    const std::function<void(int)> *m_band = nullptr;
    int m_count = 0;
    int m_next = 0;
    int m_done = 0;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads;
};

} // namespace tess::imaging
