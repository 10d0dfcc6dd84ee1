#include "platform/scanner/SaneLibrary.h"

#include "platform/dialogs/Application.h"

#include <sane/sane.h>

#include <cerrno>
#include <thread>

#include <dlfcn.h>
#include <pthread.h>

// SANE 1.2 (Debian 12) runs the readers of its thread-based backends, the test
// backend among them, with asynchronous cancellation, and cancels them when a
// scan ends or is cancelled. A reader cancelled inside malloc() or free() dies
// holding the allocator's lock, and the program hangs at its next allocation.
// Later SANE releases leave readers in deferred cancellation, which stops them
// only in calls that may block; until Debian ships one, the request for
// asynchronous cancellation is turned into that here. Nothing else in the
// program asks for it. The executable exports this definition (see
// CMakeLists.txt), so that the backends' calls reach it.
extern "C" int pthread_setcanceltype(int type, int *oldtype)
{
    using Function = int (*)(int, int *);
    static const Function next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (!next)
        return EINVAL;
    return next(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldtype);
}

namespace tess::scanner {

namespace {

// SANE ends after main() returns, unless a call into it is still under way.
struct EndAtExit
{
    ~EndAtExit() { end(); }
    void (*end)();
};

} // namespace

SaneLibrary &SaneLibrary::instance()
{
    // Never destroyed: a thread still in SANE when the program ends (a device
    // that stopped answering) may yet come back and leave its call.
    static SaneLibrary *const library = new SaneLibrary;
    static const EndAtExit ender{[] { library->end(); }};
    return *library;
}

SaneLibrary::SaneLibrary()
{
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    m_ready = status == SANE_STATUS_GOOD;
    if (!m_ready)
        m_startError = QString::fromUtf8(sane_strstatus(status));
}

SaneLibrary::Call::Call(Kind kind)
{
    SaneLibrary &library = instance();
    m_open = library.enter();
    if (m_open && kind == Exclusive)
        m_lock = std::unique_lock(library.m_mutex);
}

SaneLibrary::Call::~Call()
{
    if (m_lock.owns_lock())
        m_lock.unlock();
    if (m_open)
        instance().leave();
}

bool SaneLibrary::enter()
{
    std::lock_guard guard(m_callsMutex);
    if (m_ended || !m_ready)
        return false;
    ++m_callsUnderWay;
    return true;
}

void SaneLibrary::leave()
{
    std::lock_guard guard(m_callsMutex);
    --m_callsUnderWay;
}

void SaneLibrary::end()
{
    {
        std::lock_guard guard(m_callsMutex);
        m_ended = true;
        // A call that never came back: sane_exit would unload the code its
        // thread still runs in, and its lock may never be free again.
        if (m_callsUnderWay > 0 || !m_ready)
            return;
    }
    std::lock_guard guard(m_mutex);
    sane_exit();
}

const DeviceSearch &DeviceSearchTask::wait()
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return isDone(); });
    return m_result;
}

void DeviceSearchTask::finish(DeviceSearch result)
{
    {
        std::lock_guard guard(m_mutex);
        m_result = std::move(result);
        m_done.store(true, std::memory_order_release);
    }
    m_ended.notify_all();
}

std::shared_ptr<DeviceSearchTask> SaneLibrary::findDevices()
{
    std::lock_guard guard(m_searchMutex);
    if (m_search && !m_search->isDone())
        return m_search;
    m_search = std::make_shared<DeviceSearchTask>();
    std::thread([this, task = m_search] { task->finish(searchNow()); }).detach();
    return m_search;
}

DeviceSearch SaneLibrary::searchNow()
{
    DeviceSearch search;
    if (!m_ready) {
        search.error = m_startError;
        return search;
    }
    try {
        const Call call;
        if (!call)
            return search;
        const SANE_Device **list = nullptr;
        const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
        if (status != SANE_STATUS_GOOD) {
            search.error = QString::fromUtf8(sane_strstatus(status));
            return search;
        }
        // The list belongs to SANE until the next search: keep copies.
        for (const SANE_Device **device = list; device && *device; ++device) {
            const auto text = [](const char *s) { return QString::fromUtf8(s ? s : ""); };
            search.devices.push_back(
                {text((*device)->name), text((*device)->vendor), text((*device)->model), text((*device)->type)});
        }
    } catch (...) {
        // On this thread nothing else would catch it, and the program would end.
        search.devices.clear();
        search.error = currentExceptionText();
    }
    return search;
}

} // namespace tess::scanner
