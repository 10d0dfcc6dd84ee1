#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tess::scanner {

// A scanner SANE can open.
struct ScannerDevice
{
    QString name;   ///< what opens it ("test:0", "airscan:e0:Office")
    QString vendor;
    QString model;
    QString type;   ///< "flatbed scanner", "virtual device", ...
};

// The answer of a device search.
struct DeviceSearch
{
    std::vector<ScannerDevice> devices;
    QString error; ///< why SANE could not list devices; empty when it could
};

// A device search under way on a worker thread, or ended. Whoever asked may
// look at it from any thread.
class DeviceSearchTask
{
public:
    bool isDone() const { return m_done.load(std::memory_order_acquire); }
    // The answer, once isDone().
    const DeviceSearch &result() const { return m_result; }
    // Waits for the answer.
    const DeviceSearch &wait();

private:
    friend class SaneLibrary;
    void finish(DeviceSearch result);

    DeviceSearch m_result;
    std::atomic_bool m_done{false};
    std::mutex m_mutex;
    std::condition_variable m_ended;
};

// SANE for the whole process: started (sane_init) on first use and ended
// (sane_exit) once, when the program ends, after any device search has finished.
// SANE is not reentrant, so every call into it holds mutex().
class SaneLibrary
{
public:
    static SaneLibrary &instance();

    // Whether SANE started; when not, why.
    bool isReady() const { return m_ready; }
    QString startError() const { return m_startError; }

    std::mutex &mutex() { return m_mutex; }

    // Looks for devices on a worker thread, local and on the network, which can
    // take seconds. While a search is under way a new request gets that one.
    std::shared_ptr<DeviceSearchTask> findDevices();

private:
    SaneLibrary();
    ~SaneLibrary();
    SaneLibrary(const SaneLibrary &) = delete;
    SaneLibrary &operator=(const SaneLibrary &) = delete;

    DeviceSearch searchNow();

    bool m_ready = false;
    QString m_startError;
    std::mutex m_mutex;
    std::mutex m_searchMutex; ///< guards the two below
    std::shared_ptr<DeviceSearchTask> m_search;
    std::thread m_searchThread;
};

} // namespace tess::scanner
