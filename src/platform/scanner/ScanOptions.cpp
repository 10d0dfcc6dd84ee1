/*
 * Keeps a list of ScanOption records copied from the device's SANE option descriptors, and reads
 * and writes option values by name through SaneDevice::control. describe() and readConstraint()
 * turn a descriptor into a record. encode() and value() translate between QVariant and SANE's word
 * or string buffers. allowedNear() rounds a wanted number to what a constraint permits. When
 * setting an option reports SANE_INFO_RELOAD_OPTIONS, the whole list is rebuilt, so pointers
 * returned by find() must not be held across set(), setArea() or restore(). The area and dialog
 * helpers are built on find(), usable(), value() and set().
 */
#include "platform/scanner/ScanOptions.h"

#include "platform/scanner/SaneDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tess::scanner {

namespace {

// A preview this many pixels along the area's longer side is enough to draw on.
constexpr double kPreviewPixels = 600.0;
constexpr double kMillimetresPerInch = 25.4;

// The option names that dialogValues() records; preview is left out, and restore() handles mode
// and resolution apart from the four corners.
constexpr QLatin1String kDialogOptions[] = {options::kMode, options::kResolution, options::kLeft,
                                            options::kTop, options::kRight, options::kBottom};

// Only called for constraint values: fixed-point words are unfixed to doubles, and every other
// kind is read as the plain integer.
double number(SANE_Word word, ScanOption::Kind kind)
{
    return kind == ScanOption::Fixed ? SANE_UNFIX(word) : double(word);
}

ScanOption::Kind kindOf(SANE_Value_Type type)
{
    switch (type) {
    case SANE_TYPE_BOOL:
        return ScanOption::Bool;
    case SANE_TYPE_INT:
        return ScanOption::Int;
    case SANE_TYPE_FIXED:
        return ScanOption::Fixed;
    case SANE_TYPE_STRING:
        return ScanOption::String;
    case SANE_TYPE_BUTTON:
        return ScanOption::Button;
    // Any other type becomes Group, which find() never returns, so such options can be neither
    // read nor set by name.
    default:
        return ScanOption::Group;
    }
}

void readConstraint(const SANE_Option_Descriptor &d, ScanOption &option)
{
    // A descriptor that names a constraint type but gives a null range or list leaves the option
    // at NoConstraint.
    switch (d.constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        if (!d.constraint.range)
            return;
        option.constraint = ScanOption::Range;
        option.minimum = number(d.constraint.range->min, option.kind);
        option.maximum = number(d.constraint.range->max, option.kind);
        option.step = number(d.constraint.range->quant, option.kind);
        return;
    case SANE_CONSTRAINT_WORD_LIST:
        if (!d.constraint.word_list)
            return;
        option.constraint = ScanOption::Numbers;
        // A SANE word list holds its count in element 0, followed by that many values.
        for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i)
            option.numbers << number(d.constraint.word_list[i], option.kind);
        return;
    case SANE_CONSTRAINT_STRING_LIST:
        if (!d.constraint.string_list)
            return;
        option.constraint = ScanOption::Strings;
        // The string list ends at a null pointer.
        for (const SANE_String_Const *s = d.constraint.string_list; *s; ++s)
            option.strings << QString::fromUtf8(*s);
        return;
    default:
        return;
    }
}

ScanOption describe(int index, const SANE_Option_Descriptor &d)
{
    ScanOption option;
    option.index = index;
    // Null name or title pointers become empty strings.
    option.name = QString::fromUtf8(d.name ? d.name : "");
    option.title = QString::fromUtf8(d.title ? d.title : "");
    option.kind = kindOf(d.type);
    option.unit = int(d.unit);
    option.size = int(d.size);
    option.active = SANE_OPTION_IS_ACTIVE(d.cap);
    option.settable = SANE_OPTION_IS_SETTABLE(d.cap);
    readConstraint(d, option);
    return option;
}

// The value of `option` as SANE wants it in a buffer of the option's size.
QByteArray encode(const ScanOption &option, const QVariant &value)
{
    // At least one word long, so a Bool, Int or Fixed value fits even when the descriptor reports
    // a smaller size.
    QByteArray buffer(std::max<int>(option.size, sizeof(SANE_Word)), '\0');
    SANE_Word word = 0;
    switch (option.kind) {
    case ScanOption::Bool:
        word = value.toBool() ? SANE_TRUE : SANE_FALSE;
        break;
    case ScanOption::Int:
        // Int options take the nearest integer, so 299.6 becomes 300.
        word = SANE_Word(std::lround(value.toDouble()));
        break;
    case ScanOption::Fixed:
        word = SANE_FIX(value.toDouble());
        break;
    case ScanOption::String: {
        // Cut to the option's size, keeping its terminating zero.
        const QByteArray text = value.toString().toUtf8().left(buffer.size() - 1);
        std::memcpy(buffer.data(), text.constData(), size_t(text.size()));
        return buffer;
    }
    default:
        return buffer;
    }
    std::memcpy(buffer.data(), &word, sizeof word);
    return buffer;
}

// The value nearest `wanted` that the option's constraint allows, rounding up.
double allowedNear(const ScanOption &option, double wanted)
{
    switch (option.constraint) {
    case ScanOption::Range: {
        // Clamps, rounds up to the next step counted from the minimum, then clamps again, because
        // rounding up can pass the maximum. With minimum 75, maximum 1200 and step 25, wanted 101
        // gives 75 + ceil(26/25)*25 = 125, and wanted 30 gives 75.
        double value = std::clamp(wanted, option.minimum, option.maximum);
        if (option.step > 0)
            value = option.minimum + std::ceil((value - option.minimum) / option.step) * option.step;
        return std::min(value, option.maximum);
    }
    case ScanOption::Numbers: {
        // Picks the smallest listed value at or above wanted, or the largest value when all lie
        // below it. For {75, 150, 300} and wanted 100, 75 is replaced by 150 because 75 is still
        // below 100, and 300 does not beat 150. Wanted 600 ends at 300. An empty list returns
        // wanted unchanged.
        double best = option.numbers.isEmpty() ? wanted : option.numbers.first();
        for (double n : option.numbers)
            if ((best < wanted && n > best) || (n >= wanted && n < best))
                best = n;
        return best;
    }
    // Unconstrained options and string lists return wanted unchanged.
    default:
        return wanted;
    }
}

} // namespace

bool ScanOption::isSingleValue() const
{
    // Strings qualify at any size; numbers qualify only when the value is exactly one word, which
    // rules out arrays of words.
    if (kind == String)
        return true;
    return (kind == Bool || kind == Int || kind == Fixed) && size == int(sizeof(SANE_Word));
}

ScanOptions::ScanOptions(SaneDevice &device) : m_device(device)
{
    reload();
}

void ScanOptions::reload()
{
    m_options.clear();
    const int count = m_device.optionCount();
    // Starts at 1 because option 0 in SANE is the count of options itself. Descriptors the device
    // fails to return are skipped, so vector positions need not match option indexes; each record
    // keeps its own index.
    for (int index = 1; index < count; ++index) {
        if (const SANE_Option_Descriptor *d = m_device.descriptor(index))
            m_options.push_back(describe(index, *d));
    }
}

const ScanOption *ScanOptions::find(const QString &name) const
{
    // The first active, non-group option with that name wins; inactive options count as missing.
    for (const ScanOption &option : m_options)
        if (option.active && option.name == name && option.kind != ScanOption::Group)
            return &option;
    return nullptr;
}

bool ScanOptions::usable(const QString &name) const
{
    const ScanOption *option = find(name);
    return option && option->settable && option->isSingleValue();
}

QVariant ScanOptions::value(const QString &name) const
{
    const ScanOption *option = find(name);
    if (!option || option->kind == ScanOption::Button)
        return QVariant();
    // One byte longer than the option's size and zero-filled, so a string that fills the whole
    // value still ends in a terminating zero.
    QByteArray buffer(std::max<int>(option->size, sizeof(SANE_Word)) + 1, '\0');
    if (m_device.control(option->index, SANE_ACTION_GET_VALUE, buffer.data()) != SANE_STATUS_GOOD)
        return QVariant();
    if (option->kind == ScanOption::String)
        return QString::fromUtf8(buffer.constData());
    SANE_Word word = 0;
    std::memcpy(&word, buffer.constData(), sizeof word);
    switch (option->kind) {
    case ScanOption::Bool:
        // Any word other than SANE_FALSE reads as true.
        return word != SANE_FALSE;
    case ScanOption::Int:
        return int(word);
    default:
        return SANE_UNFIX(word);
    }
}

ScanOptions::Change ScanOptions::set(const QString &name, const QVariant &value)
{
    Change change;
    const ScanOption *option = find(name);
    if (!option || !option->settable || !option->isSingleValue()) {
        change.error = QStringLiteral("The scanner offers no setting %1").arg(name);
        return change;
    }
    QByteArray buffer = encode(*option, value);
    SANE_Int info = 0;
    const SANE_Status status = m_device.control(option->index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    if (status != SANE_STATUS_GOOD) {
        change.error = SaneDevice::statusText(status);
        return change;
    }
    change.ok = true;
    change.inexact = info & SANE_INFO_INEXACT;
    // Reloading replaces m_options, which leaves `option` dangling; it is not used after this
    // point.
    if (info & SANE_INFO_RELOAD_OPTIONS) {
        reload();
        change.reloaded = true;
    }
    return change;
}

bool ScanOptions::hasArea() const
{
    return usable(options::kLeft) && usable(options::kTop) && usable(options::kRight) && usable(options::kBottom);
}

QRectF ScanOptions::area() const
{
    if (!hasArea())
        return QRectF();
    return QRectF(QPointF(value(options::kLeft).toDouble(), value(options::kTop).toDouble()),
                  QPointF(value(options::kRight).toDouble(), value(options::kBottom).toDouble()));
}

QRectF ScanOptions::areaLimits() const
{
    if (!hasArea())
        return QRectF();
    const ScanOption *left = find(options::kLeft);
    const ScanOption *top = find(options::kTop);
    const ScanOption *right = find(options::kRight);
    const ScanOption *bottom = find(options::kBottom);
    // Limits come only from range constraints; corners given as word lists yield an empty rect.
    if (left->constraint != ScanOption::Range || top->constraint != ScanOption::Range
        || right->constraint != ScanOption::Range || bottom->constraint != ScanOption::Range)
        return QRectF();
    // The outer extremes: the left and top minimums and the right and bottom maximums.
    return QRectF(QPointF(left->minimum, top->minimum), QPointF(right->maximum, bottom->maximum));
}

ScanOptions::Change ScanOptions::setArea(const QRectF &area)
{
    const std::pair<QLatin1String, double> corners[] = {{options::kLeft, area.left()},
                                                        {options::kTop, area.top()},
                                                        {options::kRight, area.right()},
                                                        {options::kBottom, area.bottom()}};
    Change total;
    // Each pass starts ok and exact again, so ok, inexact and error report the second pass only,
    // while reloaded carries over from the first. When moving the area right means putting left
    // past the current right, the first pass can fail on left; once right has moved, the second
    // pass sets left again.
    for (int pass = 0; pass < 2; ++pass) {
        total = Change{true, false, total.reloaded, QString()};
        for (const auto &[name, wanted] : corners) {
            const Change change = set(name, wanted);
            if (!change.ok) {
                total.ok = false;
                // Only the error of the last failing corner is kept.
                total.error = change.error;
            }
            total.inexact |= change.inexact;
            total.reloaded |= change.reloaded;
        }
    }
    return total;
}

QVariantMap ScanOptions::dialogValues() const
{
    QVariantMap values;
    for (QLatin1String name : kDialogOptions)
        if (usable(name))
            values.insert(name, value(name));
    return values;
}

void ScanOptions::restore(const QVariantMap &values)
{
    // Mode is set first, then resolution, so options reloaded by a mode change are in place before
    // resolution is set; the results of set() are ignored.
    for (QLatin1String name : {options::kMode, options::kResolution}) {
        const auto it = values.constFind(name);
        if (it != values.constEnd() && usable(name))
            set(name, *it);
    }
    const QStringList corners{options::kLeft, options::kTop, options::kRight, options::kBottom};
    // The area is restored only when the device has all four corners and the map holds all four
    // values; a partial set is skipped.
    bool wholeArea = hasArea();
    for (const QString &corner : corners)
        wholeArea &= values.contains(corner);
    if (wholeArea)
        setArea(QRectF(QPointF(values.value(options::kLeft).toDouble(), values.value(options::kTop).toDouble()),
                       QPointF(values.value(options::kRight).toDouble(), values.value(options::kBottom).toDouble())));
}

double ScanOptions::previewResolution() const
{
    const ScanOption *resolution = find(options::kResolution);
    if (!resolution)
        return 0;
    const ScanOption *left = find(options::kLeft);
    const QRectF limits = areaLimits();
    double wanted = 50;
    // Only the left corner's unit is checked, and only millimetres are converted; otherwise, or
    // without range limits, 50 dpi is asked for. For limits of 215.9 by 297 mm, 600 * 25.4 / 297
    // gives about 51.3 dpi, which allowedNear() then rounds up to a resolution the option allows.
    if (left && left->unit == SANE_UNIT_MM && !limits.isEmpty())
        wanted = kPreviewPixels * kMillimetresPerInch / std::max(limits.width(), limits.height());
    return allowedNear(*resolution, wanted);
}

} // namespace tess::scanner
