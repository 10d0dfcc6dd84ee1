/*
 * Maps between the program's image formats, file-name extensions, file signatures, Qt's format
 * names and dialog filter strings. Two tables drive it: the per-format table gives Qt names and
 * suffixes, and the dialog table groups formats into captioned entries. Each public function looks
 * entries up in these tables, and canRead and canWrite also ask Qt which plugins are installed.
 */
#include "platform/imagefile/ImageFormats.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <array>

namespace tess::imagefile {

namespace {

struct FormatInfo
{
    ImageFormat format;
    const char *qtName;                   ///< empty: read and written by our own code
    std::array<const char *, 3> suffixes; ///< lower case, unused ones null
};

// In dialog order: JPEG first, since a save without a known extension writes it.
constexpr std::array<FormatInfo, 7> kFormats = {{
    {ImageFormat::Jpeg, "jpeg", {"jpg", "jpeg", "jpe"}},
    {ImageFormat::Png, "png", {"png", nullptr, nullptr}},
    {ImageFormat::Bmp, "bmp", {"bmp", nullptr, nullptr}},
    {ImageFormat::Tiff, "tiff", {"tif", "tiff", nullptr}},
    {ImageFormat::WebP, "webp", {"webp", nullptr, nullptr}},
    {ImageFormat::Jp2, "", {"jp2", nullptr, nullptr}},
    {ImageFormat::J2k, "", {"j2k", nullptr, nullptr}},
}};

// One dialog entry per kind of picture; the two JPEG 2000 formats share one.
struct DialogEntry
{
    const char *caption;
    std::array<ImageFormat, 2> formats;
};

constexpr std::array<DialogEntry, 6> kDialogEntries = {{
    {"JPEG", {ImageFormat::Jpeg, ImageFormat::None}},
    {"PNG", {ImageFormat::Png, ImageFormat::None}},
    {"BMP", {ImageFormat::Bmp, ImageFormat::None}},
    {"TIFF", {ImageFormat::Tiff, ImageFormat::None}},
    {"WebP", {ImageFormat::WebP, ImageFormat::None}},
    {"JPEG 2000", {ImageFormat::Jp2, ImageFormat::J2k}},
}};

// Linear search over the seven entries; None and any unlisted value give null, which every caller
// checks.
const FormatInfo *info(ImageFormat format)
{
    for (const FormatInfo &entry : kFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

bool startsWith(QByteArrayView head, QByteArrayView signature, qsizetype at = 0)
{
    // The length test comes first so sliced() is never asked for bytes beyond the head; a head
    // shorter than the signature simply does not match.
    return head.size() >= at + signature.size() && head.sliced(at, signature.size()) == signature;
}

// For each dialog entry, gathers the patterns of its formats that `usable` accepts and drops an
// entry left with none, so a missing WebP plugin removes the WebP line. The result looks like
// "JPEG (*.jpg *.JPG *.jpeg *.JPEG *.jpe *.JPE);;PNG (*.png *.PNG)", with "All pictures (...)"
// holding every collected pattern in front when `withAllEntry` is set.
QString dialogFilter(bool (*usable)(ImageFormat), bool withAllEntry)
{
    QStringList entries;
    QStringList all;
    for (const DialogEntry &entry : kDialogEntries) {
        QStringList entryPatterns;
        for (ImageFormat format : entry.formats)
            if (format != ImageFormat::None && usable(format))
                entryPatterns << patterns(format);
        if (entryPatterns.isEmpty())
            continue;
        entries << QStringLiteral("%1 (%2)").arg(QLatin1String(entry.caption), entryPatterns.join(QLatin1Char(' ')));
        all << entryPatterns;
    }
    if (withAllEntry)
        entries.prepend(QStringLiteral("All pictures (%1)").arg(all.join(QLatin1Char(' '))));
    return entries.join(QLatin1String(";;"));
}

} // namespace

ImageFormat formatFromFileName(const QString &fileName)
{
    // QFileInfo takes the text after the last dot, so "scan.old.PNG" gives "png" and a name
    // without a dot gives nothing.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty())
        return ImageFormat::None;
    for (const FormatInfo &entry : kFormats)
        for (const char *known : entry.suffixes)
            if (known && suffix == QLatin1String(known))
                return entry.format;
    return ImageFormat::None;
}

ImageFormat formatFromContent(QByteArrayView head)
{
    if (startsWith(head, "\x89PNG\r\n\x1a\n"))
        return ImageFormat::Png;
    if (startsWith(head, "\xff\xd8\xff"))
        return ImageFormat::Jpeg;
    if (startsWith(head, "BM"))
        return ImageFormat::Bmp;
    // Classic and big TIFF, in either byte order.
    if (startsWith(head, QByteArrayView("II*\0", 4)) || startsWith(head, QByteArrayView("MM\0*", 4))
        || startsWith(head, QByteArrayView("II+\0", 4)) || startsWith(head, QByteArrayView("MM\0+", 4)))
        return ImageFormat::Tiff;
    // Bytes 4 to 7 hold the RIFF chunk size, so the WebP tag is matched at offset 8.
    if (startsWith(head, "RIFF") && startsWith(head, "WEBP", 8))
        return ImageFormat::WebP;
    // This signature and the TIFF ones hold zero bytes, so their lengths are given explicitly; a
    // bare literal would end the view at the first zero.
    if (startsWith(head, QByteArrayView("\0\0\0\x0cjP  \r\n\x87\n", 12)))
        return ImageFormat::Jp2;
    // The start-of-codestream marker followed by the image and tile size marker.
    if (startsWith(head, "\xff\x4f\xff\x51"))
        return ImageFormat::J2k;
    return ImageFormat::None;
}

ImageFormat saveFormat(const QString &fileName, ImageFormat lastFormat)
{
    const ImageFormat named = formatFromFileName(fileName);
    if (named != ImageFormat::None)
        return named;
    // For example, "scan" saved after a PNG was opened becomes PNG; with nothing read or written
    // yet it becomes JPEG.
    return lastFormat != ImageFormat::None ? lastFormat : ImageFormat::Jpeg;
}

bool canRead(ImageFormat format)
{
    const FormatInfo *entry = info(format);
    if (!entry)
        return false;
    // An empty Qt name (JPEG 2000) needs no plugin; the others must appear in the list Qt reports
    // for this installation.
    return !*entry->qtName || QImageReader::supportedImageFormats().contains(entry->qtName);
}

bool canWrite(ImageFormat format)
{
    const FormatInfo *entry = info(format);
    if (!entry)
        return false;
    return !*entry->qtName || QImageWriter::supportedImageFormats().contains(entry->qtName);
}

QStringList patterns(ImageFormat format)
{
    QStringList result;
    if (const FormatInfo *entry = info(format)) {
        for (const char *suffix : entry->suffixes) {
            if (!suffix)
                continue;
            const QString lower = QStringLiteral("*.") + QLatin1String(suffix);
            result << lower << lower.toUpper();
        }
    }
    return result;
}

QString openDialogFilter()
{
    // Pictures are read by their content, so a photo named ".jfif" or with no
    // extension at all opens too; the operator must be able to pick it.
    return dialogFilter(canRead, true) + QStringLiteral(";;All files (*)");
}

QString saveDialogFilter()
{
    return dialogFilter(canWrite, false);
}

QByteArray qtFormatName(ImageFormat format)
{
    const FormatInfo *entry = info(format);
    // None gives an empty name, the same as the JPEG 2000 formats.
    return entry ? QByteArray(entry->qtName) : QByteArray();
}

} // namespace tess::imagefile
