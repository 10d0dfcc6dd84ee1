#pragma once

#include <QString>

#include <memory>
#include <mutex>

#include <sane/sane.h>

namespace tess::scanner {

// One open SANE device, closed when the last of its owners lets it go: a scan's
// worker thread holds it as long as it is in one of its calls. None of its calls
// may run while another thread works with the same device, but interrupt().
class SaneDevice
{
public:
    // Opens the device of that name; nullptr (and why in `error`) when it cannot.
    static std::shared_ptr<SaneDevice> open(const QString &name, QString *error = nullptr);
    ~SaneDevice();
    SaneDevice(const SaneDevice &) = delete;
    SaneDevice &operator=(const SaneDevice &) = delete;

    const QString &name() const { return m_name; }

    // The options, by index; option 0 holds their number. A descriptor stays
    // valid while the device is open; what it says may change when setting an
    // option reports SANE_INFO_RELOAD_OPTIONS.
    int optionCount();
    const SANE_Option_Descriptor *descriptor(int index);
    SANE_Status control(int index, SANE_Action action, void *value, SANE_Int *info = nullptr);

    // One frame's transfer: start, its parameters, reads until SANE_STATUS_EOF.
    // cancel() ends a scan, also one whose frames were all read.
    SANE_Status start();
    SANE_Status parameters(SANE_Parameters &parameters);
    SANE_Status read(SANE_Byte *buffer, SANE_Int maxLength, SANE_Int &length);
    void cancel();
    // Cancels from another thread a scan whose thread is inside start() or
    // read() and does not come back: SANE allows sane_cancel at any time, and a
    // backend that honours it ends the waiting call. Returns at once.
    void interrupt();

    static QString statusText(SANE_Status status);

private:
    SaneDevice(SANE_Handle handle, const QString &name) : m_handle(handle), m_name(name) {}

    SANE_Handle m_handle;
    QString m_name;
    std::mutex m_cancelling; ///< one sane_cancel at a time, from either thread
};

} // namespace tess::scanner
