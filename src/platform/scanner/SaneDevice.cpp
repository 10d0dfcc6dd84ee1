/*
 * Wraps one open SANE handle. Each library call goes through a SaneLibrary::Call guard, and when
 * the guard tests false the method returns kEnded (or nullptr) without calling SANE. start, read,
 * cancel and interrupt use Call::Concurrent; the others use the default guard. open hands out the
 * device as a shared_ptr, and the destructor closes the handle. cancel and interrupt share
 * m_cancelling, so an interrupt does nothing while a cancel is running.
 */
#include "platform/scanner/SaneDevice.h"

#include "platform/scanner/SaneLibrary.h"

namespace tess::scanner {

namespace {

using Call = SaneLibrary::Call;

// What a call answers once SANE has ended, as the program ends.
constexpr SANE_Status kEnded = SANE_STATUS_CANCELLED;

} // namespace

std::shared_ptr<SaneDevice> SaneDevice::open(const QString &name, QString *error)
{
    SaneLibrary &library = SaneLibrary::instance();
    if (!library.isReady()) {
        if (error)
            *error = library.startError();
        return nullptr;
    }
    SANE_Handle handle = nullptr;
    // Starting from kEnded means a guard that refuses the call is reported as a cancelled status.
    SANE_Status status = kEnded;
    {
        const Call call;
        if (call)
            status = sane_open(name.toUtf8().constData(), &handle);
    }
    // A good status with a null handle is also treated as a failure.
    if (status != SANE_STATUS_GOOD || !handle) {
        if (error)
            *error = statusText(status);
        return nullptr;
    }
    return std::shared_ptr<SaneDevice>(new SaneDevice(handle, name));
}

SaneDevice::~SaneDevice()
{
    const Call call;
    if (call)
        sane_close(m_handle);
}

int SaneDevice::optionCount()
{
    SANE_Int count = 0;
    // In SANE, option 0 holds the number of options. A failed read gives 0, so callers see a
    // device with no options.
    if (control(0, SANE_ACTION_GET_VALUE, &count) != SANE_STATUS_GOOD)
        return 0;
    return count;
}

const SANE_Option_Descriptor *SaneDevice::descriptor(int index)
{
    const Call call;
    return call ? sane_get_option_descriptor(m_handle, index) : nullptr;
}

SANE_Status SaneDevice::control(int index, SANE_Action action, void *value, SANE_Int *info)
{
    const Call call;
    return call ? sane_control_option(m_handle, index, action, value, info) : kEnded;
}

SANE_Status SaneDevice::start()
{
    const Call call(Call::Concurrent);
    return call ? sane_start(m_handle) : kEnded;
}

SANE_Status SaneDevice::parameters(SANE_Parameters &parameters)
{
    const Call call;
    return call ? sane_get_parameters(m_handle, &parameters) : kEnded;
}

SANE_Status SaneDevice::read(SANE_Byte *buffer, SANE_Int maxLength, SANE_Int &length)
{
    length = 0;
    const Call call(Call::Concurrent);
    return call ? sane_read(m_handle, buffer, maxLength, &length) : kEnded;
}

void SaneDevice::cancel()
{
    // SANE allows sane_cancel at any time: a backend whose cancel waits on the
    // device holds up no other call.
    const Call call(Call::Concurrent);
    // The lock is held for the whole sane_cancel, so an interrupt that arrives during it finds the
    // lock taken and skips its own cancel.
    const std::lock_guard cancelling(m_cancelling);
    if (call)
        sane_cancel(m_handle);
}

void SaneDevice::interrupt()
{
    const Call call(Call::Concurrent);
    // A cancel already under way, from the scan's own thread, does the same.
    const std::unique_lock cancelling(m_cancelling, std::try_to_lock);
    // When try_to_lock fails, a cancel is already running and this call does nothing.
    if (call && cancelling)
        sane_cancel(m_handle);
}

QString SaneDevice::statusText(SANE_Status status)
{
    // sane_strstatus gives SANE's own text for the status.
    return QString::fromUtf8(sane_strstatus(status));
}

} // namespace tess::scanner
