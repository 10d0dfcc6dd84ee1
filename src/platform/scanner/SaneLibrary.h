#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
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
// (sane_exit) when the program ends, unless a call into it is still under way
// then. A device or a network backend that stops answering keeps its thread in
// SANE for as long as it likes; the program neither waits for it nor pulls
// SANE from under it, and the process's end releases what it holds.
class SaneLibrary
{
public:
    static SaneLibrary &instance();

    // Whether SANE started; when not, why.
    bool isReady() const { return m_ready; }
    QString startError() const { return m_startError; }

    // One call into SANE, for as long as this lives. SANE is not reentrant, so
    // a call holds the library's lock; only the calls that wait on a device
    // (sane_start, sane_read, and the sane_cancel that SANE allows from another
    // thread at any time) run beside it, so that one device that stops
    // answering holds up no other device and no search. False once SANE has
    // ended: the call must then not be made.
    class Call
    {
    public:
        enum Kind { Exclusive, Concurrent };
        explicit Call(Kind kind = Exclusive);
        ~Call();
        Call(const Call &) = delete;
        Call &operator=(const Call &) = delete;
        explicit operator bool() const { return m_open; }

    private:
        bool m_open = false;
        std::unique_lock<std::mutex> m_lock;
    };

    // Looks for devices on a worker thread, local and on the network, which can
    // take seconds, or never end. While a search is under way a new request
    // gets that one. Nothing waits for the thread: it owns its task.
    std::shared_ptr<DeviceSearchTask> findDevices();

private:
    SaneLibrary();
    ~SaneLibrary() = delete;
    SaneLibrary(const SaneLibrary &) = delete;
    SaneLibrary &operator=(const SaneLibrary &) = delete;

    bool enter();
    void leave();
    void end();
    DeviceSearch searchNow();

    bool m_ready = false;
    QString m_startError;
    std::mutex m_mutex;        ///< SANE's own lock
    std::mutex m_callsMutex;   ///< guards the two below
    int m_callsUnderWay = 0;
    bool m_ended = false;
    std::mutex m_searchMutex;  ///< guards m_search
    std::shared_ptr<DeviceSearchTask> m_search;
};

} // namespace tess::scanner
