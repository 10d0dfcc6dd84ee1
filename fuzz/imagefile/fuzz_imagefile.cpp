// Feeds arbitrary bytes to the whole picture-file load path (the format from
// the content, every decoder behind it, our JPEG 2000 reader with its size
// checks): it must fail cleanly or give a picture, never crash, hang, leak or
// allocate beyond its pixel budget.
#include "platform/imagefile/ImageFiles.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

// Small enough that a picture at the budget stays far below the fuzzer's
// memory limit even as OpenJPEG's 32-bit samples of four components.
constexpr qint64 kFuzzPixelBudget = qint64(2048) * 2048;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    const tess::imagefile::ReadResult result = tess::imagefile::readImage(buffer, QStringLiteral("fuzz"), kFuzzPixelBudget);
    if (result.ok()) {
        // Touch every decoded pixel so the sanitizers see any uninitialised or stray byte.
        const QImage &image = result.image;
        volatile unsigned sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (qsizetype x = 0; x < qsizetype(image.width()) * image.depth() / 8; ++x)
                sum = sum + line[x];
        }
    }
    return 0;
}
