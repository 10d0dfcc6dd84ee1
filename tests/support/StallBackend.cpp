// The "stall" SANE backend (StallBackend.h says what its devices do). SANE's
// dll backend finds its entry points as sane_stall_<operation>.
#include "StallBackend.h"

#include <sane/sane.h>

#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// Which entry point blocks for a model: none, sane_start, or every sane_read.
enum class WaitsIn { Nothing, Start, Read };

// hearsCancel lets sane_cancel end a waiting call; huge makes sane_get_parameters report the
// oversized frame.
struct Model
{
    const char *name;
    WaitsIn waitsIn;
    bool hearsCancel;
    bool huge;
};

// Named without the backend's name, which SANE puts before them ("stall:start").
constexpr Model kModels[] = {
    {"start", WaitsIn::Start, true, false}, {"start-deaf", WaitsIn::Start, false, false},
    {"read", WaitsIn::Read, true, false},   {"read-deaf", WaitsIn::Read, false, false},
    {"huge", WaitsIn::Nothing, true, true},
};
// Checked against the device list in sane_stall_get_devices.
constexpr int kModelCount = int(sizeof kModels / sizeof kModels[0]);

// What an ordinary device of this backend scans: a small grey square.
constexpr int kSide = 16;

// One per sane_open. Each sane_start resets scanning, cancelled and sent; sent counts the bytes
// handed out in the current scan, and waiting is set while one of its calls sits in waitHere.
struct Handle
{
    const Model *model;
    bool scanning = false;
    bool cancelled = false;
    bool waiting = false;
    int sent = 0;
};

// Shared by every thread and device. Each field is read and written only under mutex, and changed
// is notified whenever a waiter may need to recheck.
struct State
{
    std::mutex mutex;
    std::condition_variable changed;
    unsigned generation = 0; ///< release() moves it on
    bool searchesHang = false;
    int waitingCalls = 0;
    int openHandles = 0;
    int cancels = 0;
    int cancelsWhileWaiting = 0;
    int searches = 0;
};

// Never destroyed: a call may still wait in it when the process ends, and
// destroying a condition variable waits for its waiters.
State &state()
{
    static State *const s = new State;
    return *s;
}

// Waits until release(), or until the device's scan is cancelled when it hears that.
SANE_Status waitHere(std::unique_lock<std::mutex> &lock, Handle *handle)
{
    State &s = state();
    // A wait ends on any change of generation. So a release() before this point does not free it,
    // and one after frees every waiter at once.
    const unsigned generation = s.generation;
    ++s.waitingCalls;
    if (handle)
        handle->waiting = true;
    s.changed.notify_all();
    // wait() gives up the mutex while blocked, which lets sane_cancel and release() take it from
    // other threads.
    s.changed.wait(lock, [&] {
        return s.generation != generation || (handle && handle->model->hearsCancel && handle->cancelled);
    });
    --s.waitingCalls;
    if (handle)
        handle->waiting = false;
    s.changed.notify_all();
    // A cancelled handle reports SANE_STATUS_CANCELLED even when release() woke it, as a deaf
    // device does. Otherwise a released wait is an I/O error; sane_stall_get_devices ignores this
    // result.
    return handle && handle->cancelled ? SANE_STATUS_CANCELLED : SANE_STATUS_IO_ERROR;
}

// Reads any counter of State under the lock, through a pointer to the member.
template <typename Value>
Value read(Value State::*field)
{
    State &s = state();
    const std::lock_guard guard(s.mutex);
    return s.*field;
}

// By SANE's rules option 0 is the option count, an integer that can only be read.
SANE_Option_Descriptor optionCount()
{
    SANE_Option_Descriptor d{};
    d.name = "";
    d.title = "Number of options";
    d.desc = "";
    d.type = SANE_TYPE_INT;
    d.unit = SANE_UNIT_NONE;
    d.size = sizeof(SANE_Word);
    d.cap = SANE_CAP_SOFT_DETECT;
    d.constraint_type = SANE_CONSTRAINT_NONE;
    return d;
}

} // namespace

namespace stallbackend {

void hangSearches(bool on)
{
    State &s = state();
    const std::lock_guard guard(s.mutex);
    s.searchesHang = on;
}

// The generation moves on under the lock, and waiters are woken after the lock is released. Calls
// that start waiting later take the new generation and wait again.
void release()
{
    State &s = state();
    {
        const std::lock_guard guard(s.mutex);
        ++s.generation;
    }
    s.changed.notify_all();
}

int waitingCalls() { return read(&State::waitingCalls); }
int openHandles() { return read(&State::openHandles); }
int cancels() { return read(&State::cancels); }
int cancelsWhileWaiting() { return read(&State::cancelsWhileWaiting); }
int searches() { return read(&State::searches); }

} // namespace stallbackend

extern "C" {

SANE_Status sane_stall_init(SANE_Int *version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, 0);
    return SANE_STATUS_GOOD;
}

void sane_stall_exit() {}

SANE_Status sane_stall_get_devices(const SANE_Device ***list, SANE_Bool)
{
    static const SANE_Device devices[] = {
        {kModels[0].name, "Stall", "scanner", "virtual device"}, {kModels[1].name, "Stall", "scanner", "virtual device"},
        {kModels[2].name, "Stall", "scanner", "virtual device"}, {kModels[3].name, "Stall", "scanner", "virtual device"},
        {kModels[4].name, "Stall", "scanner", "virtual device"},
    };
    static const SANE_Device *const pointers[] = {&devices[0], &devices[1], &devices[2], &devices[3], &devices[4],
                                                  nullptr};
    static_assert(sizeof devices / sizeof devices[0] == kModelCount);
    State &s = state();
    std::unique_lock lock(s.mutex);
    ++s.searches;
    // The lock is held across the search and given up only while waitHere blocks. After a release
    // the search still returns the full list.
    if (s.searchesHang)
        waitHere(lock, nullptr);
    *list = const_cast<const SANE_Device **>(pointers);
    return SANE_STATUS_GOOD;
}

SANE_Status sane_stall_open(SANE_String_Const name, SANE_Handle *handle)
{
    // A null or empty name matches the first model, "start"; otherwise the name must equal a model
    // name exactly.
    for (const Model &model : kModels) {
        // No name opens the first device, as SANE asks.
        if (name && *name && std::strcmp(name, model.name) != 0)
            continue;
        State &s = state();
        const std::lock_guard guard(s.mutex);
        ++s.openHandles;
        *handle = new Handle{&model};
        return SANE_STATUS_GOOD;
    }
    // No model matched the name.
    return SANE_STATUS_INVAL;
}

void sane_stall_close(SANE_Handle handle)
{
    State &s = state();
    {
        const std::lock_guard guard(s.mutex);
        --s.openHandles;
        // Deleted under the lock; waiters are woken afterwards to recheck.
        delete static_cast<Handle *>(handle);
    }
    s.changed.notify_all();
}

const SANE_Option_Descriptor *sane_stall_get_option_descriptor(SANE_Handle, SANE_Int option)
{
    static const SANE_Option_Descriptor count = optionCount();
    // Only option 0 exists, so every other index has no descriptor.
    return option == 0 ? &count : nullptr;
}

SANE_Status sane_stall_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void *value, SANE_Int *info)
{
    if (info)
        *info = 0;
    // Reading option 0 gives 1, since the count includes option 0 itself.
    if (option != 0 || action != SANE_ACTION_GET_VALUE || !value)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Word *>(value) = 1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_stall_get_parameters(SANE_Handle handle, SANE_Parameters *parameters)
{
    const Model &model = *static_cast<Handle *>(handle)->model;
    *parameters = SANE_Parameters{};
    parameters->last_frame = SANE_TRUE;
    // bytes_per_line is three one-bit samples per pixel, rounded up to whole bytes and computed in
    // long long: (3 × 2147483647 + 7) / 8 = 805306368. That still fits a SANE_Int, while the whole
    // frame is that times INT_MAX lines.
    if (model.huge) {
        // One-bit colour as wide and as tall as SANE can say: its picture's
        // bytes are more than any machine can even count.
        parameters->format = SANE_FRAME_RGB;
        parameters->depth = 1;
        parameters->pixels_per_line = INT_MAX;
        parameters->lines = INT_MAX;
        parameters->bytes_per_line = SANE_Int((3LL * INT_MAX + 7) / 8);
        return SANE_STATUS_GOOD;
    }
    // Ordinary devices give 16 × 16 pixels of 8-bit grey, 256 bytes in all.
    parameters->format = SANE_FRAME_GRAY;
    parameters->depth = 8;
    parameters->pixels_per_line = kSide;
    parameters->bytes_per_line = kSide;
    parameters->lines = kSide;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_stall_start(SANE_Handle handle)
{
    auto *h = static_cast<Handle *>(handle);
    State &s = state();
    std::unique_lock lock(s.mutex);
    // Each start clears the previous scan's state, so a handle can scan again after a cancel.
    h->scanning = true;
    h->cancelled = false;
    h->sent = 0;
    // The lock is held into waitHere, so a cancel cannot slip in between setting the flags and
    // starting to wait.
    if (h->model->waitsIn == WaitsIn::Start)
        return waitHere(lock, h);
    return SANE_STATUS_GOOD;
}

SANE_Status sane_stall_read(SANE_Handle handle, SANE_Byte *data, SANE_Int maxLength, SANE_Int *length)
{
    auto *h = static_cast<Handle *>(handle);
    State &s = state();
    std::unique_lock lock(s.mutex);
    *length = 0;
    // Checked before scanning because sane_cancel clears scanning too; the other order would
    // answer SANE_STATUS_INVAL after a cancel.
    if (h->cancelled)
        return SANE_STATUS_CANCELLED;
    if (!h->scanning)
        return SANE_STATUS_INVAL;
    // Read models block on every read and never send data.
    if (h->model->waitsIn == WaitsIn::Read)
        return waitHere(lock, h);
    // The huge model waits in nothing and sends these same 256 bytes, whatever its parameters
    // said.
    const int left = kSide * kSide - h->sent;
    if (left == 0)
        return SANE_STATUS_EOF;
    // With maxLength 100 the reads give 100, 100 and 56 bytes, then SANE_STATUS_EOF.
    const int count = left < maxLength ? left : maxLength;
    // Every byte is 128, mid grey.
    std::memset(data, 0x80, size_t(count));
    h->sent += count;
    *length = count;
    return SANE_STATUS_GOOD;
}

void sane_stall_cancel(SANE_Handle handle)
{
    auto *h = static_cast<Handle *>(handle);
    State &s = state();
    {
        const std::lock_guard guard(s.mutex);
        ++s.cancels;
        // waiting is true only while a call of this handle is blocked in waitHere, so this cancel
        // came from another thread.
        if (h->waiting)
            ++s.cancelsWhileWaiting;
        // With cancelled set and scanning cleared, later reads return SANE_STATUS_CANCELLED.
        h->cancelled = true;
        h->scanning = false;
    }
    s.changed.notify_all();
}

SANE_Status sane_stall_set_io_mode(SANE_Handle, SANE_Bool nonBlocking)
{
    // Only blocking I/O is offered.
    return nonBlocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

SANE_Status sane_stall_get_select_fd(SANE_Handle, SANE_Int *)
{
    // There is no file descriptor to poll, in keeping with blocking-only reads.
    return SANE_STATUS_UNSUPPORTED;
}

} // extern "C"
