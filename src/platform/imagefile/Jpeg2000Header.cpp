// Reading the JPEG 2000 image and tile size marker ourselves, so that a file of
// a few bytes claiming a huge picture is refused before OpenJPEG sizes anything.
#include "platform/imagefile/ImageFormats.h"
#include "platform/imagefile/Jpeg2000.h"

namespace tess::imagefile {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

quint64 bigEndian(QByteArrayView data, qsizetype at, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(data[at + i]);
    return value;
}

// One box of a JP2 file: its type and content. Boxes are walked in order; a box
// that claims more than the file holds ends the walk, except the codestream,
// which keeps what a truncated file has of it.
struct Box
{
    QByteArrayView type;
    QByteArrayView content;
};

class BoxWalk
{
public:
    explicit BoxWalk(QByteArrayView data) : m_data(data) {}

    bool next(Box &box)
    {
        const qsizetype available = m_data.size() - m_at;
        if (available < 8)
            return false;
        quint64 length = bigEndian(m_data, m_at, 4);
        qsizetype header = 8;
        if (length == 1) { // the length follows as 64 bits
            if (available < 16)
                return false;
            length = bigEndian(m_data, m_at + 8, 8);
            header = 16;
        } else if (length == 0) { // the box runs to the end of the file
            length = quint64(available);
        }
        box.type = m_data.sliced(m_at + 4, 4);
        if (length < quint64(header) || (length > quint64(available) && box.type != "jp2c"))
            return false;
        const qsizetype size = length > quint64(available) ? available : qsizetype(length);
        box.content = m_data.sliced(m_at + header, size - header);
        m_at += size;
        return true;
    }

private:
    QByteArrayView m_data;
    qsizetype m_at = 0;
};

// The number of channels a palette box (in the header box) makes of one
// component; 0 when the file has no palette.
int paletteChannels(QByteArrayView headerBox)
{
    BoxWalk walk(headerBox);
    Box box;
    while (walk.next(box))
        if (box.type == "pclr" && box.content.size() >= 3)
            return quint8(box.content[2]);
    return 0;
}

quint32 ceilDiv(quint32 a, quint32 b)
{
    return quint32((quint64(a) + b - 1) / b);
}

// The SIZ marker that opens a codestream. A palette turns one component into
// `palette` channels, which OpenJPEG then holds at full size each.
bool readSiz(QByteArrayView stream, int palette, Jpeg2000Header &header, QString *error)
{
    // SOC, SIZ, Lsiz, Rsiz, the eight sizes and offsets, Csiz.
    constexpr qsizetype kFixedPart = 2 + 2 + 2 + 2 + 8 * 4 + 2;
    if (stream.size() < kFixedPart || !stream.startsWith("\xff\x4f\xff\x51"))
        return fail(error, QStringLiteral("The JPEG 2000 file ends before its image size"));
    const auto field = [&](int index) { return quint32(bigEndian(stream, 8 + 4 * index, 4)); };
    const quint32 width = field(0);
    const quint32 height = field(1);
    const quint32 imageLeft = field(2);
    const quint32 imageTop = field(3);
    const quint32 tileWidth = field(4);
    const quint32 tileHeight = field(5);
    const quint32 tileLeft = field(6);
    const quint32 tileTop = field(7);
    const quint16 components = quint16(bigEndian(stream, 40, 2));
    const quint32 markerLength = quint32(bigEndian(stream, 4, 2));
    if (components == 0 || markerLength != 38u + 3u * components)
        return fail(error, QStringLiteral("The JPEG 2000 image size marker is damaged"));
    if (width <= imageLeft || height <= imageTop || tileWidth == 0 || tileHeight == 0 || tileLeft > imageLeft
        || tileTop > imageTop || quint64(tileLeft) + tileWidth <= imageLeft
        || quint64(tileTop) + tileHeight <= imageTop)
        return fail(error, QStringLiteral("The JPEG 2000 image or tile sizes are impossible"));
    header.width = width - imageLeft;
    header.height = height - imageTop;
    const quint64 tiles = quint64(ceilDiv(width - tileLeft, tileWidth)) * ceilDiv(height - tileTop, tileHeight);
    header.tiles = quint32(std::min<quint64>(tiles, 0xffffffffu));
    header.components = quint16(std::max<int>(components, components - 1 + palette));
    return true;
}

} // namespace

bool readJpeg2000Header(QByteArrayView data, Jpeg2000Header &header, QString *error)
{
    const ImageFormat format = formatFromContent(data);
    if (format != ImageFormat::Jp2 && format != ImageFormat::J2k)
        return fail(error, QStringLiteral("Not a JPEG 2000 file"));
    header = Jpeg2000Header();
    header.jp2 = format == ImageFormat::Jp2;
    QByteArrayView stream = data;
    int palette = 0;
    if (header.jp2) {
        stream = {};
        BoxWalk walk(data);
        Box box;
        while (stream.isEmpty() && walk.next(box)) {
            if (box.type == "jp2h")
                palette = paletteChannels(box.content);
            else if (box.type == "jp2c")
                stream = box.content;
        }
    }
    return readSiz(stream, palette, header, error);
}

} // namespace tess::imagefile
