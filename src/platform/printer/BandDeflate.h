#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace tess::printer {

// Gives the bytes of row `y`: a pointer into the picture itself, or `scratch`
// (one row long) filled in. Called from several threads at once, each with a
// scratch row of its own, so it must only read what it shares.
using RowBytes = std::function<const uchar *(int y, uchar *scratch)>;

// Rows of a picture as one zlib stream (what a PDF's FlateDecode filter reads),
// compressed in bands of rows on the program's band pool: each band starts a
// deflate stream of its own and ends on a byte boundary without a final block,
// so the bands follow one another as one stream, and their checksums combine
// into the stream's. At zlib's fastest level: the stream only crosses to the
// local print system, where time counts and a few more bytes do not.
class BandDeflate
{
public:
    // nullopt when there was no memory for it. `rows` and `rowBytes` are at least 1.
    static std::optional<BandDeflate> compress(int rows, qsizetype rowBytes, const RowBytes &row);

    // The stream's length in bytes.
    qint64 size() const;
    // Writes the whole stream; false when the device did not take it.
    bool writeTo(QIODevice &device) const;

private:
    std::vector<std::vector<uchar>> m_bands;
    uint32_t m_adler = 1;
};

} // namespace tess::printer
