// Feeds arbitrary bytes to the PSD reader: it must fail cleanly or succeed,
// never crash, hang, leak or allocate beyond what the bytes could hold.
#include "platform/imaging/psd/PsdFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    tess::imaging::PsdDocument document;
    QString error;
    if (tess::imaging::readPsd(bytes, document, &error)) {
        // Touch every decoded pixel so the sanitizers see any uninitialised or stray byte.
        volatile unsigned sum = 0;
        for (const tess::imaging::Layer &layer : document.layers) {
            const QImage &image = layer.bitmap();
            for (int y = 0; y < image.height(); ++y) {
                const uchar *line = image.constScanLine(y);
                for (qsizetype x = 0; x < qsizetype(image.width()) * image.depth() / 8; ++x)
                    sum = sum + line[x];
            }
        }
    }
    return 0;
}
