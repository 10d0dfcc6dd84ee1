#pragma once

// Big-endian byte access for the PSD reader and writer. Every read is checked
// against the end of the data it was given; running past it raises PsdError, which
// readPsd turns into a failed load. Nothing here trusts a length from the file.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace tess::imaging::psd {

// A malformed or unsupported file. Only thrown inside the PSD code; the public
// functions catch it and report its text.
class PsdError : public std::runtime_error
{
public:
    explicit PsdError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

[[noreturn]] void fail(const QString &text);

// A cursor over a window of the file's bytes.
class ByteReader
{
public:
    ByteReader() = default;
    ByteReader(const uint8_t *data, int64_t size) : m_data(data), m_size(size) {}

    int64_t size() const { return m_size; }
    int64_t pos() const { return m_pos; }
    int64_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    // Where this window starts within the whole file, for error texts and spans.
    const uint8_t *data() const { return m_data; }

    uint8_t u8();
    uint16_t u16();
    int16_t i16() { return int16_t(u16()); }
    uint32_t u32();
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64();
    // A length field: 4 bytes, or 8 where a large document (PSB) widens it.
    uint64_t length(bool wide) { return wide ? u64() : u32(); }
    // Four bytes as text, e.g. a signature ("8BIM") or a key ("luni").
    QByteArray tag();

    // The next n bytes; the cursor moves past them.
    const uint8_t *take(int64_t n, const char *what);
    void skip(int64_t n, const char *what) { take(n, what); }
    void seek(int64_t pos, const char *what);
    // A reader over the next n bytes alone; this cursor moves past them.
    ByteReader sub(int64_t n, const char *what);
    // The same for a length read from the file, which may claim more than any
    // file holds (an 8-byte length beyond int64_t included).
    ByteReader block(uint64_t n, const char *what);
    // A length field (see length()) and the block of that many bytes after it.
    ByteReader lengthBlock(bool wide, const char *what) { return block(length(wide), what); }

private:
    void need(int64_t n, const char *what) const;

    const uint8_t *m_data = nullptr;
    int64_t m_size = 0;
    int64_t m_pos = 0;
};

// Appends big-endian values to a byte array.
class ByteWriter
{
public:
    explicit ByteWriter(QByteArray &out) : m_out(out) {}

    void u8(uint8_t v) { m_out.append(char(v)); }
    void u16(uint16_t v);
    void i16(int16_t v) { u16(uint16_t(v)); }
    void u32(uint32_t v);
    void i32(int32_t v) { u32(uint32_t(v)); }
    void tag(const char (&four)[5]) { m_out.append(four, 4); }
    void bytes(const QByteArray &b) { m_out.append(b); }
    void zeros(int64_t n) { m_out.append(qsizetype(n), '\0'); }

    int64_t pos() const { return m_out.size(); }
    // Room for a 32-bit length that patchLength() fills in once the block is written.
    int64_t reserveLength();
    void patchLength(int64_t at, int64_t padTo = 1);

private:
    QByteArray &m_out;
};

} // namespace tess::imaging::psd
