/*
 * Turns a document of positioned layers into the bytes of an 8-bit RGB PSD and saves them.
 * encodeDocument checks sizes, brings each layer to its display size and writes the five sections
 * in file order. The layer records point into the scaled images it keeps, and the composite
 * section gets the visible layers painted over white by flatten. writePsd turns any failure raised
 * while encoding into error text, and only after encoding succeeds does it touch the disk, through
 * QSaveFile.
 */
#include "platform/imaging/psd/PsdFile.h"

#include "platform/imaging/psd/PsdSections.h"

#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <new>

namespace tess::imaging {

using namespace psd;

namespace {

// A layer's pixels as the file stores them: at its display size, since a PSD
// layer has no size apart from its pixels.
QImage pixelsAsDisplayed(const Layer &layer)
{
    const QImage &bitmap = layer.bitmap();
    // A null bitmap, or one already at the display size, is returned unchanged; only a size
    // mismatch costs a smooth rescale.
    if (bitmap.isNull() || bitmap.size() == QSize(layer.Width(), layer.Height()))
        return bitmap;
    return toLayerFormat(bitmap.scaled(layer.Width(), layer.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// What other programs show without reading layers: every visible layer over white.
QImage flatten(const QSize &canvas, const std::vector<QImage> &pixels, const std::vector<Layer> &layers)
{
    QImage composite(canvas, QImage::Format_RGB32);
    if (composite.isNull())
        fail(QStringLiteral("Not enough memory for the composite image."));
    composite.fill(Qt::white);
    {
        QPainter painter(&composite);
        // Layers are painted in vector order, so each covers those before it; negative positions
        // and parts beyond the canvas are clipped by the painter.
        for (size_t i = 0; i < layers.size(); ++i) {
            if (!layers[i].visible || pixels[i].isNull())
                continue;
            painter.setOpacity(std::clamp(layers[i].opacity, 0, 255) / 255.0);
            painter.drawImage(QPoint(layers[i].PosX(), layers[i].PosY()), pixels[i]);
        }
    }
    // writeImageData takes an opaque Format_RGB888 canvas, hence the conversion from the painting
    // format.
    return composite.convertToFormat(QImage::Format_RGB888);
}

QByteArray encodeDocument(const PsdDocument &document)
{
    const QSize canvas = document.canvas;
    // The header below keeps version 1, so the PSD limit kMaxSide applies rather than the
    // large-document one.
    if (canvas.width() < 1 || canvas.height() < 1 || canvas.width() > kMaxSide || canvas.height() > kMaxSide)
        fail(QStringLiteral("The canvas size %1 x %2 is outside 1 to %3 pixels.")
                 .arg(canvas.width()).arg(canvas.height()).arg(kMaxSide));

    std::vector<QImage> pixels;
    std::vector<LayerToWrite> records;
    pixels.reserve(document.layers.size());
    records.reserve(document.layers.size());
    for (const Layer &layer : document.layers) {
        pixels.push_back(pixelsAsDisplayed(layer));
        // The records hold pointers into these images, so `pixels` must stay alive until
        // writeLayerAndMaskInfo has run.
        const QImage &image = pixels.back();
        if (image.width() > kMaxSide || image.height() > kMaxSide)
            fail(QStringLiteral("Layer \"%1\" is larger than %2 pixels a side.").arg(layer.name).arg(kMaxSide));
        LayerToWrite record;
        record.top = layer.PosY();
        record.left = layer.PosX();
        record.pixels = image.constBits();
        record.bytesPerLine = image.bytesPerLine();
        record.width = image.width();
        record.height = image.height();
        record.alpha = image.hasAlphaChannel();
        record.opacity = uint8_t(std::clamp(layer.opacity, 0, 255));
        record.hidden = !layer.visible;
        record.name = layer.name;
        records.push_back(record);
    }

    QByteArray bytes;
    ByteWriter out(bytes);
    FileHeader header;
    header.channels = 3; // the composite is opaque RGB
    header.height = uint32_t(canvas.height());
    header.width = uint32_t(canvas.width());
    header.depth = 8;
    header.colourMode = kRgb;
    writeHeader(out, header);
    writeColourModeData(out);
    writeImageResources(out, document.dpiX, document.dpiY);
    writeLayerAndMaskInfo(out, records);
    writeImageData(out, flatten(canvas, pixels, document.layers));
    return bytes;
}

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool writePsd(const QString &path, const PsdDocument &document, QString *error)
{
    QByteArray bytes;
    // Nothing is written unless encoding succeeds, so a failure leaves any existing file
    // untouched.
    try {
        bytes = encodeDocument(document);
    } catch (const PsdError &e) {
        return failWith(error, e.text());
    } catch (const std::bad_alloc &) {
        return failWith(error, QStringLiteral("Not enough memory to write %1.").arg(path));
    }
    // Written aside and renamed over the old file only once complete.
    QSaveFile file(path);
    // A short write and a failed commit both report QSaveFile's error text; without a commit the
    // old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return failWith(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace tess::imaging
