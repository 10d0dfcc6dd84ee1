#pragma once

#include <QLatin1String>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace tess::scanner {

class SaneDevice;

// Names of the options a scan dialog offers, as SANE's well-known options.
namespace options {
inline constexpr QLatin1String kMode("mode");
inline constexpr QLatin1String kResolution("resolution");
inline constexpr QLatin1String kLeft("tl-x");
inline constexpr QLatin1String kTop("tl-y");
inline constexpr QLatin1String kRight("br-x");
inline constexpr QLatin1String kBottom("br-y");
inline constexpr QLatin1String kPreview("preview");
} // namespace options

// One option of a device, as its descriptor says at the moment.
struct ScanOption
{
    enum Kind { Bool, Int, Fixed, String, Button, Group };
    enum Constraint { NoConstraint, Range, Numbers, Strings };

    int index = -1;
    QString name;
    QString title;
    Kind kind = Group;
    int unit = 0;          ///< SANE's unit: 0 none, 1 pixel, 3 mm, 4 DPI, ...
    int size = 0;          ///< bytes of its value
    bool active = false;
    bool settable = false;
    Constraint constraint = NoConstraint;
    double minimum = 0;    ///< Range
    double maximum = 0;
    double step = 0;       ///< 0: any value in the range
    QList<double> numbers; ///< Numbers
    QStringList strings;   ///< Strings

    // Holds one number, or a string (not an array of numbers).
    bool isSingleValue() const;
};

// The options of an open device, read and set by name. Setting one honours
// what the device answers: a value it could not take exactly is read back
// (SANE_INFO_INEXACT), and when it says others changed (SANE_INFO_RELOAD_OPTIONS)
// every descriptor is read again.
class ScanOptions
{
public:
    explicit ScanOptions(SaneDevice &device);

    // Reads every descriptor again.
    void reload();
    const std::vector<ScanOption> &all() const { return m_options; }

    // The option of that name when the device has it and it is active; else nullptr.
    const ScanOption *find(const QString &name) const;
    // Active, settable and holding a single value.
    bool usable(const QString &name) const;

    // The value now: bool, int, double (fixed-point) or QString; invalid when
    // the option is missing, inactive or unreadable.
    QVariant value(const QString &name) const;

    struct Change
    {
        bool ok = false;
        bool inexact = false;  ///< the device took a value near the one asked for
        bool reloaded = false; ///< other options changed with it
        QString error;
    };
    Change set(const QString &name, const QVariant &value);

    // The scan area in the unit of its options, and the largest one the device allows.
    bool hasArea() const;
    QRectF area() const;
    QRectF areaLimits() const;
    // Sets the area; the corners are set twice, so that no order of moving them
    // trips over a device that keeps the top left above and left of the bottom right.
    Change setArea(const QRectF &area);

    // The values of the options a scan dialog offers (mode, resolution, area),
    // and setting them again, mode first since it may change the others.
    QVariantMap dialogValues() const;
    void restore(const QVariantMap &values);

    // The resolution a preview scans at: low, about 600 pixels along the longer
    // side of the largest area, as near as the device allows; 0 when the device
    // has no resolution to set.
    double previewResolution() const;

private:
    SaneDevice &m_device;
    std::vector<ScanOption> m_options;
};

} // namespace tess::scanner
