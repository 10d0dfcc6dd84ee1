/*
 * Locates the composite image (one compression code, then every plane) and decodes its colour
 * planes into an RGB888 image. It also writes a composite as PackBits. The reading side keeps the
 * payload unread until decodeComposite, which is only needed when the file has no layers.
 */
#include "platform/imaging/psd/PsdChannels.h"
#include "platform/imaging/psd/PsdSections.h"

namespace tess::imaging::psd {

ImageData parseImageData(ByteReader &file)
{
    ImageData data;
    // With fewer than 2 bytes there is no compression code, so present stays false and
    // decodeComposite fails.
    if (file.remaining() < 2)
        return data;
    data.present = true;
    data.compression = file.u16(); // compression of every plane
    data.payload = file.sub(file.remaining(), "image data");
    return data;
}

QImage decodeComposite(const ImageData &data, const FileHeader &header)
{
    if (!data.present)
        fail(QStringLiteral("The file has neither layers nor a composite image."));
    // Example: RGB with alpha, 4 channels, height 100. The decoder hands out 300 rows, but its RLE
    // table lists 400 lengths.
    const int width = int(header.width);
    const int height = int(header.height);
    const int colours = header.colourChannels();
    // Planes follow each other, all rows of one before the next; extra alpha
    // planes after the colour ones are not needed.
    RowDecoder rows(data.compression, data.payload, header.sampleFormat(), width, int64_t(colours) * height,
                    int64_t(header.channels) * height);
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        fail(QStringLiteral("Not enough memory for a %1 x %2 image.").arg(width).arg(height));
    const PixelLayout px = pixelLayout(false);
    // All planes share one decoder, so each pass takes the next `height` rows, and the planes must
    // be visited in file order.
    for (int c = 0; c < colours; ++c) {
        PlaneTarget targets[3];
        const int count = colourTargets(header, c, image.bits(), image.bytesPerLine(), px, targets);
        rows.decodeInto(height, targets, count);
    }
    return image;
}

void writeImageData(ByteWriter &out, const QImage &composite)
{
    const PixelLayout px = pixelLayout(false);
    const int offsets[3] = {px.red, px.green, px.blue};
    const int height = composite.height();
    QByteArray packets;
    out.u16(kRle);
    // The RLE layout puts all 3 × height row lengths before any packets, so the packets collect in
    // `packets` and are appended after the loop.
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < height; ++y)
            out.u16(uint16_t(encodeRleRow(composite.constScanLine(y) + offsets[c], px.step, composite.width(), packets)));
    out.bytes(packets);
}

} // namespace tess::imaging::psd
