/*
 * Builds one 8-bit QImage from a scanner's frames. beginFrame checks each frame's parameters, and
 * the first frame fixes the picture's width, channel count and row stride. addData gathers bytes
 * into m_line and passes each complete line to storeLine, which writes it into a row of m_pixels
 * and adds a row when the picture has none there yet. Each frame starts again at row 0, so the
 * red, green and blue passes of a three-pass scan fill their own channel of the same rows.
 * takePicture hands the rows to the QImage without copying and resets the assembler.
 */
#include "platform/scanner/FrameAssembler.h"

#include <algorithm>
#include <cstring>

namespace tess::scanner {

namespace {

// No scanner pads a line by this much; a line claiming more is not believed.
constexpr qint64 kMaxLinePadding = 1 << 16;

// Sample `index` of a line as 8 bits.
uchar sample(const uchar *line, int index, int depth)
{
    switch (depth) {
    case 1:
        // Bits run from the most significant bit of each byte: index 10 is in byte 1, bit 5,
        // counting from bit 0 as the lowest.
        return (line[index >> 3] >> (7 - (index & 7))) & 1 ? 255 : 0;
    case 16: {
        quint16 value;
        std::memcpy(&value, line + 2 * qsizetype(index), sizeof value);
        // This rounds to the nearest of 256 steps: 65535 gives 65663/257 = 255, 257 gives 385/257
        // = 1, and 128 gives 256/257 = 0.
        return uchar((value + 128) / 257);
    }
    default:
        return line[index];
    }
}

int channelOf(FrameFormat format)
{
    // This is only called for Red, Green and Blue frames; Red falls through to channel 0.
    return format == FrameFormat::Green ? 1 : format == FrameFormat::Blue ? 2 : 0;
}

} // namespace

FrameAssembler::FrameAssembler(qint64 pixelBudget) : m_budget(pixelBudget) {}

bool FrameAssembler::fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool FrameAssembler::beginFrame(const FrameParams &params, QString *error)
{
    if (params.format == FrameFormat::Other)
        return fail(error, QStringLiteral("The scanner sends a kind of picture this program does not read"));
    if (params.depth != 1 && params.depth != 8 && params.depth != 16)
        return fail(error, QStringLiteral("The scanner sends %1-bit samples, which this program does not read")
                               .arg(params.depth));
    // A line needs this many bytes: 100 RGB pixels at 16 bits is (300*16+7)/8 = 600 bytes, and 10
    // grey pixels at 1 bit is (10+7)/8 = 2 bytes.
    const qint64 samples = qint64(params.pixelsPerLine) * (params.format == FrameFormat::Rgb ? 3 : 1);
    const qint64 needed = (samples * params.depth + 7) / 8;
    // Zero lines is refused, but -1 marks a height that is not yet known.
    if (params.pixelsPerLine < 1 || (params.lines < 1 && params.lines != -1) || params.bytesPerLine < needed
        || params.bytesPerLine > needed + kMaxLinePadding)
        return fail(error, QStringLiteral("The scanner describes its picture wrongly"));
    const int channels = params.format == FrameFormat::Grey ? 1 : 3;
    if (m_channels != 0 && (channels != m_channels || params.pixelsPerLine != m_width))
        return fail(error, QStringLiteral("The scanner's frames do not make one picture"));
    // A frame of unknown height counts as one line here; addData checks its growth against the
    // budget line by line.
    if (qint64(params.pixelsPerLine) * std::max(params.lines, 1) > m_budget)
        return fail(error, QStringLiteral("The scan would be larger than this program holds; "
                                          "choose a lower resolution or a smaller area"));
    m_frame = params;
    if (m_channels == 0) {
        m_channels = channels;
        m_width = params.pixelsPerLine;
        // The stride is rounded up to four bytes: 10 RGB pixels need 30 bytes, and (30+3) & ~3 =
        // 32.
        m_stride = (qsizetype(m_width) * m_channels + 3) & ~qsizetype(3);
    }
    if (params.lines > 0)
        m_pixels.reserve(size_t(std::max(m_rows, params.lines)) * size_t(m_stride));
    m_frameRow = 0;
    m_line.assign(size_t(params.bytesPerLine), 0);
    m_lineFill = 0;
    return true;
}

bool FrameAssembler::addData(const uchar *data, size_t length, QString *error)
{
    while (length > 0) {
        // A frame of known height ignores whatever comes after its last line.
        if (m_frame.lines > 0 && m_frameRow >= m_frame.lines)
            return true;
        // This takes no more than the current line still lacks; any excess goes to the next line
        // in the next turn of the loop.
        const size_t taken = std::min(length, m_line.size() - m_lineFill);
        std::memcpy(m_line.data() + m_lineFill, data, taken);
        m_lineFill += taken;
        data += taken;
        length -= taken;
        // A part line waits in m_line for the next call.
        if (m_lineFill < m_line.size())
            break;
        // The budget matters only when this line would add a row, which happens with an
        // unknown-height frame or a frame taller than the ones before it.
        if (m_frameRow >= m_rows && qint64(m_rows + 1) * m_width > m_budget)
            return fail(error, QStringLiteral("The scan is larger than this program holds"));
        storeLine(m_line.data());
        m_lineFill = 0;
    }
    return true;
}

uchar *FrameAssembler::rowForNextLine()
{
    if (m_frameRow >= m_rows) {
        // New rows are zero-filled, so a channel no pass has written yet stays 0.
        m_pixels.resize(size_t(m_rows + 1) * size_t(m_stride), 0);
        ++m_rows;
    }
    return m_pixels.data() + qsizetype(m_frameRow) * m_stride;
}

void FrameAssembler::storeLine(const uchar *line)
{
    uchar *row = rowForNextLine();
    const int depth = m_frame.depth;
    if (m_frame.format == FrameFormat::Rgb || m_frame.format == FrameFormat::Grey) {
        // Samples in the picture's own order: copy them across.
        const int count = m_width * samplesPerPixel();
        if (depth == 8) {
            std::memcpy(row, line, size_t(count));
        } else {
            for (int i = 0; i < count; ++i)
                row[i] = sample(line, i, depth);
        }
        // Grey line art: a set bit is black.
        if (depth == 1 && m_frame.format == FrameFormat::Grey)
            for (int i = 0; i < count; ++i)
                row[i] = uchar(255 - row[i]);
    } else {
        const int channel = channelOf(m_frame.format);
        for (int x = 0; x < m_width; ++x)
            row[3 * x + channel] = sample(line, x, depth);
    }
    ++m_frameRow;
}

void FrameAssembler::endFrame()
{
    // m_frameRow is left alone, so the rows already stored remain in the picture.
    m_lineFill = 0;
}

QImage FrameAssembler::takePicture()
{
    QImage picture;
    if (m_rows > 0) {
        // The rows move into the picture, which frees them when it goes.
        auto *rows = new std::vector<uchar>(std::move(m_pixels));
        // The QImage owns the heap vector and deletes it through the cleanup function. The reset
        // that follows leaves an empty assembler with the same budget, whose m_pixels, already
        // moved from, holds none of these rows.
        picture = QImage(rows->data(), m_width, m_rows, m_stride,
                         m_channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888,
                         [](void *data) { delete static_cast<std::vector<uchar> *>(data); }, rows);
    }
    *this = FrameAssembler(m_budget);
    return picture;
}

} // namespace tess::scanner
