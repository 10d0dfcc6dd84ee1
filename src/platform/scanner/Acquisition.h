#pragma once

#include <QString>
#include <QVariantMap>

class QWidget;

namespace tess::imaging {
class LayeredImage;
}

namespace tess::scanner {

// The scanner input of one view: the device it scans from. The settings the
// operator last chose in the scan dialog for a device (mode, resolution and
// scan area) are kept per device in the user's settings, as a scanner driver
// keeps them, and the next scan with that device starts from them.
class Acquisition
{
public:
    // "Select Source" through the dialog seam, the device used last (by any
    // view, in any run) preselected. True when the operator chose a device,
    // which becomes this view's source and the one remembered; false, with
    // nothing changed, when the operator cancelled or no scanner was found.
    bool SelectAcquireSource(QWidget *parent);

    // The scan dialog on the source (through the dialog seam), then one scan,
    // read off the window thread while the dialog shows its progress. The
    // picture replaces the bitmap of `image`'s current layer, and the image
    // takes the scan's resolution. Returns false, with `image` untouched, when
    // there is no source, the operator cancelled, or the scan failed; the
    // reason for a failure has then been shown to the operator.
    bool Acquire(QWidget *parent, imaging::LayeredImage &image);

    // The device name of the source; the one used last until a source is chosen.
    QString source() const;

    // The device used last, kept in the user's settings.
    static QString lastDevice();
    static void rememberDevice(const QString &name);

    // The scan dialog's settings last chosen for a device (ScanOptions::dialogValues),
    // kept in the user's settings; empty for a device never scanned with.
    static QVariantMap deviceSettings(const QString &name);
    static void rememberDeviceSettings(const QString &name, const QVariantMap &values);

private:
    QString m_source;
};

} // namespace tess::scanner
