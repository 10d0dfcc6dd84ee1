#include "platform/scanner/SaneDevice.h"

#include "platform/scanner/SaneLibrary.h"

namespace tess::scanner {

namespace {

std::unique_lock<std::mutex> saneLock()
{
    return std::unique_lock(SaneLibrary::instance().mutex());
}

} // namespace

std::unique_ptr<SaneDevice> SaneDevice::open(const QString &name, QString *error)
{
    SaneLibrary &library = SaneLibrary::instance();
    if (!library.isReady()) {
        if (error)
            *error = library.startError();
        return nullptr;
    }
    SANE_Handle handle = nullptr;
    SANE_Status status;
    {
        const auto lock = saneLock();
        status = sane_open(name.toUtf8().constData(), &handle);
    }
    if (status != SANE_STATUS_GOOD || !handle) {
        if (error)
            *error = statusText(status);
        return nullptr;
    }
    return std::unique_ptr<SaneDevice>(new SaneDevice(handle, name));
}

SaneDevice::~SaneDevice()
{
    const auto lock = saneLock();
    sane_close(m_handle);
}

int SaneDevice::optionCount()
{
    SANE_Int count = 0;
    if (control(0, SANE_ACTION_GET_VALUE, &count) != SANE_STATUS_GOOD)
        return 0;
    return count;
}

const SANE_Option_Descriptor *SaneDevice::descriptor(int index)
{
    const auto lock = saneLock();
    return sane_get_option_descriptor(m_handle, index);
}

SANE_Status SaneDevice::control(int index, SANE_Action action, void *value, SANE_Int *info)
{
    const auto lock = saneLock();
    return sane_control_option(m_handle, index, action, value, info);
}

SANE_Status SaneDevice::start()
{
    const auto lock = saneLock();
    return sane_start(m_handle);
}

SANE_Status SaneDevice::parameters(SANE_Parameters &parameters)
{
    const auto lock = saneLock();
    return sane_get_parameters(m_handle, &parameters);
}

SANE_Status SaneDevice::read(SANE_Byte *buffer, SANE_Int maxLength, SANE_Int &length)
{
    const auto lock = saneLock();
    length = 0;
    return sane_read(m_handle, buffer, maxLength, &length);
}

void SaneDevice::cancel()
{
    const auto lock = saneLock();
    sane_cancel(m_handle);
}

QString SaneDevice::statusText(SANE_Status status)
{
    return QString::fromUtf8(sane_strstatus(status));
}

} // namespace tess::scanner
