#include "platform/imaging/psd/PsdFile.h"

#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdChannels.h"
#include "platform/imaging/psd/PsdSections.h"

#include <QFile>

#include <algorithm>
#include <new>

namespace tess::imaging {

using namespace psd;

namespace {

// Templates are a few megabytes; a gigabyte is no image this program prints.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
// All layers together may decode to at most this many pixels (1 GiB as ARGB32),
// and the canvas with its layers may span no more.
constexpr int64_t kMaxDecodedPixels = int64_t(256) << 20;

// The sections in file order. Layer records are read here; their pixels stay
// in the file until decodeLayer() asks for them.
struct ParsedFile
{
    FileHeader header;
    Resolution resolution;
    LayerSection layers;
    ImageData image;
};

ParsedFile parseSections(ByteReader file)
{
    ParsedFile parsed;
    parsed.header = parseHeader(file);
    skipColourModeData(file);
    parsed.resolution = parseImageResources(file);
    parsed.layers = parseLayerAndMaskInfo(file, parsed.header);
    parsed.image = parseImageData(file);
    return parsed;
}

// A layer without pixels (an editor stores a blank layer with empty bounds)
// still counts as a layer: it becomes one fully transparent pixel at its corner.
QImage emptyLayerBitmap()
{
    QImage image(1, 1, kAlphaFormat);
    image.fill(Qt::transparent);
    return image;
}

const ChannelRecord *findChannel(const LayerRecord &record, int id)
{
    for (const ChannelRecord &channel : record.channels)
        if (channel.id == id)
            return &channel;
    return nullptr;
}

QImage decodeLayerPixels(const LayerRecord &record, const FileHeader &header)
{
    const int width = record.width();
    const int height = record.height();
    const SampleFormat format = header.sampleFormat();
    const ChannelRecord *alpha = findChannel(record, -1);
    const PixelLayout px = pixelLayout(alpha != nullptr);

    // Every channel is checked against the file before the bitmap is allocated;
    // the colour channels are decoded in order, which CMYK's black needs.
    std::vector<RowDecoder> planes;
    for (int c = 0; c < header.colourChannels(); ++c) {
        const ChannelRecord *channel = findChannel(record, c);
        if (!channel)
            fail(QStringLiteral("Layer \"%1\" lacks colour channel %2.").arg(record.name).arg(c));
        planes.push_back(layerChannelDecoder(channel->data, format, width, height));
    }
    if (alpha)
        planes.push_back(layerChannelDecoder(alpha->data, format, width, height));

    QImage image(width, height, alpha ? kAlphaFormat : kOpaqueFormat);
    if (image.isNull())
        fail(QStringLiteral("Not enough memory for a %1 x %2 layer.").arg(width).arg(height));
    uint8_t *bits = image.bits();
    for (int c = 0; c < header.colourChannels(); ++c) {
        PlaneTarget targets[3];
        const int count = colourTargets(header, c, bits, image.bytesPerLine(), px, targets);
        planes[size_t(c)].decodeInto(height, targets, count);
    }
    if (alpha) {
        const PlaneTarget target{bits + px.alpha, image.bytesPerLine(), px.step};
        planes.back().decodeInto(height, &target, 1);
    }
    return image;
}

Layer decodeLayer(const LayerRecord &record, const FileHeader &header)
{
    const bool blank = record.width() == 0 || record.height() == 0;
    Layer layer(blank ? emptyLayerBitmap() : decodeLayerPixels(record, header));
    layer.setPosX(record.left);
    layer.setPosY(record.top);
    layer.visible = !record.hidden();
    layer.opacity = record.opacity;
    layer.name = record.name;
    return layer;
}

// Group markers carry no pixels and are not layers of the picture.
std::vector<const LayerRecord *> rasterRecords(const LayerSection &section)
{
    std::vector<const LayerRecord *> records;
    for (const LayerRecord &record : section.layers)
        if (!record.isGroupMarker())
            records.push_back(&record);
    return records;
}

void checkPixelBudget(const std::vector<const LayerRecord *> &records)
{
    int64_t total = 0;
    for (const LayerRecord *record : records)
        total += int64_t(record->width()) * record->height();
    if (total > kMaxDecodedPixels)
        fail(QStringLiteral("The layers hold %1 million pixels, more than this program loads.").arg(total >> 20));
}

// The canvas and every layer together, as a flatten lays them out. The layered
// load may fill the whole canvas with a blank layer and a flatten covers all
// layers, so a file of a few bytes claiming a huge canvas, or a layer far off
// it, would otherwise make those allocate gigabytes.
void checkSpanBudget(const FileHeader &header, const std::vector<const LayerRecord *> &records)
{
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = header.width;
    int64_t bottom = header.height;
    for (const LayerRecord *record : records) {
        // A layer without pixels still takes one pixel at its corner.
        left = std::min<int64_t>(left, record->left);
        top = std::min<int64_t>(top, record->top);
        right = std::max<int64_t>(right, int64_t(record->left) + std::max(record->width(), 1));
        bottom = std::max<int64_t>(bottom, int64_t(record->top) + std::max(record->height(), 1));
    }
    const int64_t width = right - left;
    const int64_t height = bottom - top;
    if (width > kMaxDecodedPixels / height)
        fail(QStringLiteral("The canvas and its layers span %1 x %2 pixels, more than this program loads.")
                 .arg(width).arg(height));
}

PsdDocument buildDocument(const ParsedFile &parsed)
{
    PsdDocument document;
    document.canvas = QSize(int(parsed.header.width), int(parsed.header.height));
    document.dpiX = parsed.resolution.x;
    document.dpiY = parsed.resolution.y;
    const std::vector<const LayerRecord *> records = rasterRecords(parsed.layers);
    checkPixelBudget(records);
    checkSpanBudget(parsed.header, records);
    for (const LayerRecord *record : records)
        document.layers.push_back(decodeLayer(*record, parsed.header));
    // A flattened file (no layers) is its composite, as a single layer.
    if (document.layers.empty())
        document.layers.emplace_back(decodeComposite(parsed.image, parsed.header));
    return document;
}

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool readPsd(const QByteArray &data, PsdDocument &document, QString *error)
{
    try {
        ParsedFile parsed = parseSections(ByteReader(reinterpret_cast<const uint8_t *>(data.constData()), data.size()));
        document = buildDocument(parsed);
        return true;
    } catch (const PsdError &e) {
        return failWith(error, e.text());
    } catch (const std::bad_alloc &) {
        return failWith(error, QStringLiteral("Not enough memory to read the Photoshop file."));
    }
}

bool readPsd(const QString &path, PsdDocument &document, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    if (file.size() > kMaxFileBytes)
        return failWith(error, QStringLiteral("%1 is too large for a Photoshop template.").arg(path));
    const QByteArray data = file.readAll();
    if (data.size() != file.size())
        return failWith(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return readPsd(data, document, error);
}

bool loadPsdLayers(LayeredImage &image, const QString &path, QString *error)
{
    PsdDocument document;
    if (!readPsd(path, document, error))
        return false;

    std::vector<Layer> layers;
    layers.reserve(document.layers.size() + 1);
    const Layer &bottom = document.layers.front();
    if (bottom.PosX() != 0 || bottom.PosY() != 0) {
        QImage canvas(document.canvas, kAlphaFormat);
        if (canvas.isNull())
            return failWith(error, QStringLiteral("Not enough memory for the canvas of %1.").arg(path));
        canvas.fill(Qt::transparent);
        layers.emplace_back(std::move(canvas));
    }
    for (Layer &layer : document.layers)
        layers.push_back(std::move(layer));
    for (Layer &layer : layers)
        layer.selected = false;
    layers.front().locked = true;
    layers.front().selected = true;

    UpdateLock lock(image);
    image.replaceLayers(std::move(layers));
    // Without a stored resolution one template pixel prints as one printer dot;
    // so does one below 1 ppi (ImageMagick stores 1/65536 when it knows none).
    const bool stored = document.dpiX >= 1.0 && document.dpiY >= 1.0;
    image.setDpi(stored ? document.dpiX : 1.0, stored ? document.dpiY : 1.0);
    return true;
}

} // namespace tess::imaging
