#pragma once

#include "platform/imaging/PixelBudget.h"

#include <QImage>
#include <QString>

#include <vector>

namespace tess::scanner {

// The kinds of frame a scanner sends.
enum class FrameFormat {
    Grey,  ///< one sample a pixel
    Rgb,   ///< red, green and blue samples of each pixel in turn
    Red,   ///< one colour of a three-pass scan
    Green,
    Blue,
    Other, ///< anything else: not read
};

// What a scanner says of the frame it is about to send (SANE's parameters).
struct FrameParams
{
    FrameFormat format = FrameFormat::Grey;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0;  ///< -1: known only when the frame ends (hand-held scanners)
    int depth = 8;  ///< bits a sample: 1 (line art), 8 or 16
};

// Puts the frames of one scan together into one 8-bit picture, line by line as
// the bytes arrive, in whatever pieces they come: a grey frame, an RGB frame, or
// red, green and blue frames of a three-pass scan in any order. 16-bit samples
// (in the machine's byte order) come down to 8 bits; 1-bit grey samples are
// line art, where 1 is black; 1-bit colour samples are off or full. Padding at
// line ends is dropped. A frame of unknown height ends when its data does.
class FrameAssembler
{
public:
    explicit FrameAssembler(qint64 pixelBudget = imaging::kMaxPicturePixels);

    // False (and why in `error`) for a frame this cannot read, one that does not
    // match the frames before it, or one whose picture would outgrow the budget.
    bool beginFrame(const FrameParams &params, QString *error);
    // False (and why) once a frame of unknown height outgrows the budget.
    bool addData(const uchar *data, size_t length, QString *error);
    // The frame has ended; a part line left over is dropped.
    void endFrame();

    // The picture of the frames so far, Format_Grayscale8 or Format_RGB888;
    // null when no whole line arrived. The assembler is empty afterwards.
    QImage takePicture();

private:
    bool fail(QString *error, const QString &text);
    void storeLine(const uchar *line);
    uchar *rowForNextLine();
    int samplesPerPixel() const { return m_frame.format == FrameFormat::Rgb ? 3 : 1; }

    qint64 m_budget;
    FrameParams m_frame;
    int m_channels = 0;          ///< of the picture: 1 grey, 3 colour; 0 before the first frame
    int m_width = 0;
    qsizetype m_stride = 0;      ///< bytes a picture row, a multiple of four as QImage wants
    int m_rows = 0;              ///< rows the picture has so far
    int m_frameRow = 0;          ///< lines of the current frame stored so far
    std::vector<uchar> m_pixels; ///< the picture's rows
    std::vector<uchar> m_line;   ///< the current frame's line being filled
    size_t m_lineFill = 0;
};

} // namespace tess::scanner
