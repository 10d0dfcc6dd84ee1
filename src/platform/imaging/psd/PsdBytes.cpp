/*
 * Implements the checked cursor and the appending writer declared alongside. Every read goes
 * through need(), which raises PsdError through fail() when a count is negative or runs past the
 * window, so readers made by sub() and block() never step outside their parent's bytes. For
 * writing, reserveLength() puts a zero placeholder, the block is appended, and patchLength() pads
 * the block and fills in its real length.
 */
#include "platform/imaging/psd/PsdBytes.h"

namespace tess::imaging::psd {

void fail(const QString &text)
{
    throw PsdError(text);
}

void ByteReader::need(int64_t n, const char *what) const
{
    if (n < 0 || n > remaining())
        fail(QStringLiteral("The file ends inside its %1.").arg(QLatin1String(what)));
}

uint8_t ByteReader::u8()
{
    need(1, "data");
    return m_data[m_pos++];
}

uint16_t ByteReader::u16()
{
    need(2, "data");
    const uint8_t *p = m_data + m_pos;
    m_pos += 2;
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t ByteReader::u32()
{
    need(4, "data");
    const uint8_t *p = m_data + m_pos;
    m_pos += 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t ByteReader::u64()
{
    // The high word is held in a named value because the two u32() calls inside one `|` expression
    // could run in either order.
    const uint64_t high = u32();
    return (high << 32) | u32();
}

QByteArray ByteReader::tag()
{
    return QByteArray(reinterpret_cast<const char *>(take(4, "data")), 4);
}

const uint8_t *ByteReader::take(int64_t n, const char *what)
{
    need(n, what);
    const uint8_t *p = m_data + m_pos;
    m_pos += n;
    return p;
}

void ByteReader::seek(int64_t pos, const char *what)
{
    // Landing exactly on the end (pos == m_size) is allowed and leaves nothing to read.
    if (pos < 0 || pos > m_size)
        fail(QStringLiteral("The file ends inside its %1.").arg(QLatin1String(what)));
    m_pos = pos;
}

ByteReader ByteReader::sub(int64_t n, const char *what)
{
    return ByteReader(take(n, what), n);
}

ByteReader ByteReader::block(uint64_t n, const char *what)
{
    // The length is compared as unsigned before the cast, so an 8-byte length above INT64_MAX
    // fails here instead of turning negative.
    if (n > uint64_t(remaining()))
        fail(QStringLiteral("The file ends inside its %1.").arg(QLatin1String(what)));
    return sub(int64_t(n), what);
}

void ByteWriter::u16(uint16_t v)
{
    const char b[2] = {char(v >> 8), char(v)};
    m_out.append(b, 2);
}

void ByteWriter::u32(uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    m_out.append(b, 4);
}

int64_t ByteWriter::reserveLength()
{
    const int64_t at = pos();
    u32(0);
    return at;
}

void ByteWriter::patchLength(int64_t at, int64_t padTo)
{
    // Zero bytes go in until the block's length, which excludes the 4-byte field itself, is a
    // multiple of padTo; for example, a 5-byte block with padTo 2 gets one pad byte and a length
    // of 6.
    while ((pos() - at - 4) % padTo != 0)
        u8(0);
    const int64_t length = pos() - at - 4;
    if (length > int64_t(UINT32_MAX))
        fail(QStringLiteral("A section of the file would exceed 4 GiB."));
    const uint32_t v = uint32_t(length);
    char *p = m_out.data() + at;
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

} // namespace tess::imaging::psd
