#include "platform/scanner/Acquisition.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/Resolution.h"
#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/ScanDialog.h"
#include "platform/scanner/ScanOptions.h"
#include "platform/scanner/SourceDialog.h"

#include <QSettings>

namespace tess::scanner {

namespace {

const QString kLastDeviceKey = QStringLiteral("Scanner/LastDevice");

} // namespace

QString Acquisition::lastDevice()
{
    return QSettings().value(kLastDeviceKey).toString();
}

void Acquisition::rememberDevice(const QString &name)
{
    QSettings().setValue(kLastDeviceKey, name);
}

QString Acquisition::source() const
{
    return m_source.isEmpty() ? lastDevice() : m_source;
}

bool Acquisition::SelectAcquireSource(QWidget *parent)
{
    SourceDialog dialog(source(), parent);
    if (dialogs().exec(dialog) != QDialog::Accepted)
        return false;
    const QString chosen = dialog.chosenDevice();
    if (chosen.isEmpty())
        return false;
    if (chosen != m_source)
        m_settings.clear();
    m_source = chosen;
    rememberDevice(chosen);
    return true;
}

bool Acquisition::Acquire(QWidget *parent, imaging::LayeredImage &image)
{
    const QString name = source();
    if (name.isEmpty())
        return false;
    QString error;
    const std::shared_ptr<SaneDevice> device = SaneDevice::open(name, &error);
    if (!device) {
        dialogs().message(parent, QStringLiteral("The scanner cannot be used: %1").arg(error));
        return false;
    }
    ScanOptions options(*device);
    if (name == m_source)
        options.restore(m_settings);
    QImage picture;
    double resolution = 0;
    {
        ScanDialog dialog(device, options, parent);
        const bool accepted = dialogs().exec(dialog) == QDialog::Accepted;
        if (accepted) {
            picture = dialog.picture();
            resolution = dialog.pictureResolution();
        }
        m_settings = dialog.chosenSettings();
    }
    m_source = name;
    if (picture.isNull())
        return false;
    if (resolution > 0) {
        imaging::setImageDpi(picture, resolution);
        image.setDpi(resolution, resolution);
    }
    image.currentLayer().setBitmap(std::move(picture));
    image.notifyChanged();
    return true;
}

} // namespace tess::scanner
