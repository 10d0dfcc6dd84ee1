/*
 * Builds a PDF that only places pictures on pages. make compresses every picture up front with
 * BandDeflate: its colour samples and, when some pixel is not fully opaque, an alpha soft mask.
 * writeTo then streams the objects one after another through Writer, which records each object's
 * byte offset for the cross-reference table. The catalog, page tree and info dictionary have the
 * fixed numbers 1 to 3 but are written last, once the page objects' numbers are known. Memory
 * failures surface as nullopt with kNoMemory, and writeTo gives false as soon as the device takes
 * fewer bytes than offered.
 */
#include "platform/printer/ImagePdf.h"

#include "platform/printer/BandDeflate.h"

#include <QIODevice>

#include <new>
#include <optional>

namespace tess::printer {

namespace {

// The message make leaves in `error` for any failure, since every failure in compress comes from a
// conversion or an allocation.
const QString kNoMemory = QStringLiteral("There is not enough memory to prepare the page for printing.");

// The picture in a form whose rows give their samples directly: 24-bit RGB
// and 32-bit RGB as they are, everything with transparency as plain
// (not premultiplied) ARGB, anything else as 24-bit RGB.
QImage samplesOf(const QImage &image)
{
    // Converting to non-premultiplied ARGB32 lets qRed/qGreen/qBlue and qAlpha read samples
    // directly, with no division by alpha.
    if (image.hasAlphaChannel())
        return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_RGB888);
}

// Stops at the first pixel whose alpha is below 255, so an ARGB picture that is fully opaque gets
// no soft mask. Such a picture is scanned whole.
bool anyTranslucent(const QImage &argb)
{
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

// The colour samples of each row: red, green and blue, or the grey Qt's own
// PDF engine makes of them for a greyscale printer.
RowBytes colourRows(const QImage &picture, bool grey)
{
    // Each returned function holds `picture` by reference, so the picture must outlive every call.
    // compress keeps it alive until BandDeflate::compress has returned.
    const int width = picture.width();
    if (picture.format() == QImage::Format_RGB888) {
        if (!grey)
            return [&picture](int y, uchar *) { return picture.constScanLine(y); };
        // One grey byte per pixel from qGray's weighted sum (11, 16 and 5 over 32). For example,
        // pure red 255,0,0 gives 255 × 11 / 32 = 87.
        return [&picture, width](int y, uchar *out) {
            const uchar *rgb = picture.constScanLine(y);
            for (int x = 0; x < width; ++x, rgb += 3)
                out[x] = uchar(qGray(rgb[0], rgb[1], rgb[2]));
            return const_cast<const uchar *>(out);
        };
    }
    if (grey) {
        return [&picture, width](int y, uchar *out) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = uchar(qGray(line[x]));
            return const_cast<const uchar *>(out);
        };
    }
    // 32-bit pixels are packed into three bytes. Their alpha never enters the colour samples and
    // reaches the PDF only through the soft mask.
    return [&picture, width](int y, uchar *out) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            out[3 * x] = uchar(qRed(line[x]));
            out[3 * x + 1] = uchar(qGreen(line[x]));
            out[3 * x + 2] = uchar(qBlue(line[x]));
        }
        return const_cast<const uchar *>(out);
    };
}

// One byte per pixel, so the mask's rows are `width` bytes long.
RowBytes alphaRows(const QImage &argb)
{
    return [&argb](int y, uchar *out) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            out[x] = uchar(qAlpha(line[x]));
        return const_cast<const uchar *>(out);
    };
}

// A number as a PDF operand: fixed point, no exponent, no trailing zeros.
QByteArray real(double value)
{
    // Six decimals and then trimmed. For example, 612.5 becomes "612.500000" and then "612.5", and
    // 72 becomes "72". A tiny negative such as -1e-7 becomes "-0.000000", then "-0", then "0".
    QByteArray text = QByteArray::number(value, 'f', 6);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

// A PDF text string that holds any characters: UTF-16 (big-endian, with its
// byte order mark) written in hexadecimal.
QByteArray textString(const QString &text)
{
    // The byte order mark comes first, then each UTF-16 code unit high byte first. Characters
    // outside the BMP arrive as two QChars and so come out as their surrogate pair. For example,
    // "Ab" becomes <feff00410062>.
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex() + '>';
}

// Objects go out one after another as they are made; the cross-reference
// table at the end lists where each begins.
class Writer
{
public:
    static constexpr int kCatalog = 1;
    static constexpr int kPageTree = 2;
    static constexpr int kInfo = 3;

    // The offset table is sized to kInfo + 1 so that numbers 0 to 3 are reserved and newObject
    // hands out 4 upward.
    explicit Writer(QIODevice &device) : m_device(device), m_offsets(kInfo + 1, 0) {}

    // A number is handed out before its object is written, which lets a dictionary refer to an
    // object written later. The number's offset is set only when object() or stream() writes it.
    int newObject()
    {
        m_offsets.push_back(0);
        return int(m_offsets.size()) - 1;
    }
    bool put(const QByteArray &bytes)
    {
        if (m_device.write(bytes) != bytes.size())
            return false;
        // Counts every byte that went through put, so each offset recorded below is the object's
        // exact position in the file.
        m_at += bytes.size();
        return true;
    }
    bool object(int number, const QByteArray &body)
    {
        m_offsets[size_t(number)] = m_at;
        return put(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
    }
    bool stream(int number, const QByteArray &dictionary, const QByteArray &data)
    {
        return streamHead(number, dictionary, data.size()) && put(data) && put(kStreamEnd);
    }
    bool stream(int number, const QByteArray &dictionary, const BandDeflate &data)
    {
        // BandDeflate writes to the device itself, bypassing put, so m_at is advanced here by the
        // same size() that the /Length entry states.
        if (!streamHead(number, dictionary, data.size()) || !data.writeTo(m_device))
            return false;
        m_at += data.size();
        return put(kStreamEnd);
    }
    // Each entry is exactly 20 bytes: ten offset digits, space, five generation digits, space, a
    // type letter, space and newline. /Size counts entry 0 along with the numbered objects.
    bool crossReferences()
    {
        const qint64 at = m_at;
        const QByteArray count = QByteArray::number(qsizetype(m_offsets.size()));
        QByteArray table = "xref\n0 " + count + "\n0000000000 65535 f \n";
        for (size_t i = 1; i < m_offsets.size(); ++i)
            table += QByteArray::number(m_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
        return put(table + "trailer\n<< /Size " + count + " /Root " + QByteArray::number(kCatalog) + " 0 R /Info "
                   + QByteArray::number(kInfo) + " 0 R >>\nstartxref\n" + QByteArray::number(at) + "\n%%EOF\n");
    }

private:
    // The newline before "endstream" lies outside /Length, which counts only the data.
    static constexpr char kStreamEnd[] = "\nendstream\nendobj\n";

    bool streamHead(int number, const QByteArray &dictionary, qint64 length)
    {
        m_offsets[size_t(number)] = m_at;
        return put(QByteArray::number(number) + " 0 obj\n<< " + dictionary + " /Length " + QByteArray::number(length)
                   + " >>\nstream\n");
    }

    QIODevice &m_device;
    std::vector<qint64> m_offsets; ///< by object number; 0 is the free list's head
    qint64 m_at = 0;
};

// A soft mask is passed as grey with softMask 0, because object 0 is never a real object and so 0
// means no /SMask entry.
QByteArray imageDictionary(int width, int height, bool grey, int softMask)
{
    QByteArray dictionary = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height "
                            + QByteArray::number(height) + " /ColorSpace " + (grey ? "/DeviceGray" : "/DeviceRGB")
                            + " /BitsPerComponent 8 /Filter /FlateDecode";
    if (softMask)
        dictionary += " /SMask " + QByteArray::number(softMask) + " 0 R";
    return dictionary;
}

} // namespace

std::optional<ImagePdf::Image> ImagePdf::compress(const PdfPicture &placed, bool grey)
{
    const QImage picture = samplesOf(placed.image);
    if (picture.isNull())
        return std::nullopt;
    std::optional<BandDeflate> softMask;
    if (picture.hasAlphaChannel() && anyTranslucent(picture)) {
        // The mask rows come from the converted picture, the same one whose colour rows follow, so
        // both streams have identical dimensions.
        softMask = BandDeflate::compress(picture.height(), picture.width(), alphaRows(picture));
        if (!softMask)
            return std::nullopt;
    }
    std::optional<BandDeflate> samples = BandDeflate::compress(
        picture.height(), qsizetype(picture.width()) * (grey ? 1 : 3), colourRows(picture, grey));
    if (!samples)
        return std::nullopt;
    // `rect` carries the placement in points from the top-left corner and is flipped only when
    // writing.
    return Image{picture.width(), picture.height(), grey, std::move(*samples), std::move(softMask), placed.rect};
}

std::optional<ImagePdf> ImagePdf::make(const std::vector<PdfPage> &pages, const PdfDocumentInfo &info,
                                       QString *error)
{
    const auto noMemory = [error] {
        if (error)
            *error = kNoMemory;
        return std::nullopt;
    };
    // BandDeflate reports its own allocation failures as nullopt. This catch covers the growth of
    // the page and image vectors and the Qt conversions around them.
    try {
        ImagePdf pdf;
        pdf.m_info = info;
        for (const PdfPage &page : pages) {
            Page &made = pdf.m_pages.emplace_back(Page{page.points, {}});
            for (const PdfPicture &picture : page.pictures) {
                std::optional<Image> image = compress(picture, info.grayscale);
                if (!image)
                    return noMemory();
                made.images.push_back(std::move(*image));
            }
        }
        return pdf;
    } catch (const std::bad_alloc &) {
        return noMemory();
    }
}

bool ImagePdf::writeTo(QIODevice &device) const
{
    Writer writer(device);
    // After the version line comes a comment line of bytes above 127, as PDF files carry to mark
    // their content as binary.
    if (!writer.put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"))
        return false;
    QByteArray kids;
    for (const Page &page : m_pages) {
        QByteArray content;
        QByteArray resources;
        for (const Image &image : page.images) {
            // The mask is written before its image so that the image's dictionary can name the
            // mask's object number.
            const int mask = image.softMask ? writer.newObject() : 0;
            if (mask && !writer.stream(mask, imageDictionary(image.width, image.height, true, 0), *image.softMask))
                return false;
            const int number = writer.newObject();
            if (!writer.stream(number, imageDictionary(image.width, image.height, image.grey, mask), image.samples))
                return false;
            // Named after its object number, which makes each name unique within the page's
            // resources.
            const QByteArray name = "/Im" + QByteArray::number(number);
            resources += name + ' ' + QByteArray::number(number) + " 0 R ";
            // PDF counts upwards from the sheet's bottom edge.
            const QRectF &r = image.rect;
            // The cm matrix scales the unit square the image is drawn in to the rect's size and
            // moves it into place. For example, on a 792-point page a rect at y 72 and 144 high
            // gets 792 − 72 − 144 = 576 as its bottom edge.
            content += "q " + real(r.width()) + " 0 0 " + real(r.height()) + ' ' + real(r.x()) + ' '
                       + real(page.points.height() - r.y() - r.height()) + " cm " + name + " Do Q\n";
        }
        const int contents = writer.newObject();
        const int number = writer.newObject();
        // The content stream is written unfiltered, since it is only a few operators per picture.
        if (!writer.stream(contents, QByteArray(), content)
            || !writer.object(number, "<< /Type /Page /Parent " + QByteArray::number(Writer::kPageTree)
                                          + " 0 R /MediaBox [0 0 " + QByteArray::number(page.points.width()) + ' '
                                          + QByteArray::number(page.points.height()) + "] /Resources << /XObject << "
                                          + resources + ">> >> /Contents " + QByteArray::number(contents) + " 0 R >>"))
            return false;
        kids += QByteArray::number(number) + " 0 R ";
    }
    // Empty fields are left out, so a document with neither field gets an empty info dictionary,
    // "<< >>".
    QByteArray about;
    if (!m_info.title.isEmpty())
        about += "/Title " + textString(m_info.title) + ' ';
    if (!m_info.creator.isEmpty())
        about += "/Creator " + textString(m_info.creator) + ' ';
    // The fixed objects are written last, but their offsets are recorded as they are written, so
    // the cross-reference table finds them wherever they fall.
    return writer.object(Writer::kCatalog, "<< /Type /Catalog /Pages " + QByteArray::number(Writer::kPageTree) + " 0 R >>")
           && writer.object(Writer::kPageTree, "<< /Type /Pages /Kids [ " + kids + "] /Count "
                                                   + QByteArray::number(qsizetype(m_pages.size())) + " >>")
           && writer.object(Writer::kInfo, "<< " + about + ">>") && writer.crossReferences();
}

} // namespace tess::printer
