/*
 * Keeps the chosen scanner and each device's dialog settings in the user's settings, and runs one
 * scan: open the device, restore its saved options, show the scan dialog, then move the picture
 * into the image's current layer. Until a source is chosen, the source is the device remembered
 * last. Acquire saves the dialog's settings whether or not a picture came back, and keeps the name
 * as this view's source in either case.
 */
#include "platform/scanner/Acquisition.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/Resolution.h"
#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/ScanDialog.h"
#include "platform/scanner/ScanOptions.h"
#include "platform/scanner/SourceDialog.h"

#include <QSettings>
#include <QUrl>

namespace tess::scanner {

namespace {

const QString kLastDeviceKey = QStringLiteral("Scanner/LastDevice");

// A device's settings are a group of their own; its name, which may hold the
// slash that separates groups ("hpaio:/usb/..."), is percent-encoded in it.
QString deviceSettingsGroup(const QString &name)
{
    // Percent-encoding turns each slash and colon into an escape, so "hpaio:/usb" becomes
    // "hpaio%3A%2Fusb" and a device name always makes exactly one group below Scanner/Devices.
    return QStringLiteral("Scanner/Devices/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

QString Acquisition::lastDevice()
{
    return QSettings().value(kLastDeviceKey).toString();
}

void Acquisition::rememberDevice(const QString &name)
{
    QSettings().setValue(kLastDeviceKey, name);
}

QVariantMap Acquisition::deviceSettings(const QString &name)
{
    QSettings settings;
    settings.beginGroup(deviceSettingsGroup(name));
    QVariantMap values;
    for (const QString &key : settings.childKeys())
        values.insert(key, settings.value(key));
    return values;
}

void Acquisition::rememberDeviceSettings(const QString &name, const QVariantMap &values)
{
    QSettings settings;
    settings.beginGroup(deviceSettingsGroup(name));
    settings.remove(QString()); // what the device no longer offers goes
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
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
    // An accepted dialog with no device chosen counts as a cancel: the source and the remembered
    // device stay as they were.
    if (chosen.isEmpty())
        return false;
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
    // For a device never scanned with, deviceSettings is empty, so the options keep what the
    // device reports.
    options.restore(deviceSettings(name));
    QImage picture;
    double resolution = 0;
    {
        ScanDialog dialog(device, options, parent);
        const bool accepted = dialogs().exec(dialog) == QDialog::Accepted;
        if (accepted) {
            picture = dialog.picture();
            resolution = dialog.pictureResolution();
        }
        // This runs after a cancel too, so choices made in a dialog that was closed without
        // scanning are still the starting point next time.
        rememberDeviceSettings(name, dialog.chosenSettings());
    }
    // The name becomes this view's source even when no picture came back.
    m_source = name;
    if (picture.isNull())
        return false;
    // A resolution of zero means the dialog reported none; the image then keeps the dpi it had.
    if (resolution > 0) {
        imaging::setImageDpi(picture, resolution);
        image.setDpi(resolution, resolution);
    }
    image.currentLayer().setBitmap(std::move(picture));
    image.notifyChanged();
    return true;
}

} // namespace tess::scanner
