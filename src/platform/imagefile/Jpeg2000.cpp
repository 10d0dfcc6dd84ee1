// JPEG 2000 through OpenJPEG: the one place that knows its API.
#include "platform/imagefile/Jpeg2000.h"

#include <QIODevice>

#include <openjpeg.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tess::imagefile {

namespace {

// Always returns false, so callers can report and fail in one statement; no text is stored when
// `error` is null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Deleters that hand each OpenJPEG object to its own destroy function, so every early return frees
// what was already created.
struct CodecDeleter
{
    void operator()(opj_codec_t *codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter
{
    void operator()(opj_stream_t *stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter
{
    void operator()(opj_image_t *image) const { opj_image_destroy(image); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using Image = std::unique_ptr<opj_image_t, ImageDeleter>;

// OpenJPEG's messages: errors are kept for the caller, the rest is dropped.
void keepError(const char *message, void *data)
{
    *static_cast<QString *>(data) = QString::fromUtf8(message).trimmed();
}
void ignoreMessage(const char *, void *) {}

// `lastError` must outlive the codec, since the error handler writes into it whenever OpenJPEG
// reports an error; only the latest message is kept.
void routeMessages(opj_codec_t *codec, QString *lastError)
{
    opj_set_error_handler(codec, keepError, lastError);
    opj_set_warning_handler(codec, ignoreMessage, nullptr);
    opj_set_info_handler(codec, ignoreMessage, nullptr);
}

// ---- Reading from memory ----

struct MemorySource
{
    // The stream only points at this source, so the source and the bytes it views must outlive the
    // stream.
    QByteArrayView data;
    qsizetype at = 0;
};

OPJ_SIZE_T readMemory(void *buffer, OPJ_SIZE_T bytes, void *user)
{
    auto *source = static_cast<MemorySource *>(user);
    const qsizetype left = source->data.size() - source->at;
    // (OPJ_SIZE_T)-1 is how an OpenJPEG read callback signals that the data has ended.
    if (left <= 0)
        return OPJ_SIZE_T(-1);
    // Copies the smaller of what was asked and what is left: asked for 4096 bytes with 100 left,
    // it copies 100 and reports 100.
    const qsizetype count = qsizetype(std::min<OPJ_SIZE_T>(bytes, OPJ_SIZE_T(left)));
    std::copy_n(source->data.data() + source->at, count, static_cast<char *>(buffer));
    source->at += count;
    return OPJ_SIZE_T(count);
}

OPJ_OFF_T skipMemory(OPJ_OFF_T bytes, void *user)
{
    auto *source = static_cast<MemorySource *>(user);
    // A skip is clamped to the data, so one past either end stops at that end and reports only the
    // distance actually moved.
    const qsizetype target = std::clamp<qsizetype>(source->at + bytes, 0, source->data.size());
    const OPJ_OFF_T skipped = target - source->at;
    source->at = target;
    return skipped;
}

OPJ_BOOL seekMemory(OPJ_OFF_T position, void *user)
{
    auto *source = static_cast<MemorySource *>(user);
    // Seeking to the very end is allowed; beyond it or before the start fails.
    if (position < 0 || position > source->data.size())
        return OPJ_FALSE;
    source->at = qsizetype(position);
    return OPJ_TRUE;
}

Stream memoryStream(MemorySource &source)
{
    // OPJ_TRUE makes it an input stream; the length tells OpenJPEG where the data ends, and no
    // free function is given, so the stream never frees the source.
    Stream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream)
        return stream;
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(source.data.size()));
    opj_stream_set_read_function(stream.get(), readMemory);
    opj_stream_set_skip_function(stream.get(), skipMemory);
    opj_stream_set_seek_function(stream.get(), seekMemory);
    return stream;
}

// ---- Writing to a device ----

OPJ_SIZE_T writeDevice(void *buffer, OPJ_SIZE_T bytes, void *user)
{
    auto *device = static_cast<QIODevice *>(user);
    const qint64 written = device->write(static_cast<const char *>(buffer), qint64(bytes));
    // A partial write counts as failure and is reported with the value OpenJPEG takes as an error.
    return written == qint64(bytes) ? bytes : OPJ_SIZE_T(-1);
}

OPJ_OFF_T skipDevice(OPJ_OFF_T bytes, void *user)
{
    auto *device = static_cast<QIODevice *>(user);
    // Skipping is a seek relative to the current position; a failed seek is reported as -1.
    return device->seek(device->pos() + bytes) ? bytes : -1;
}

OPJ_BOOL seekDevice(OPJ_OFF_T position, void *user)
{
    return static_cast<QIODevice *>(user)->seek(position) ? OPJ_TRUE : OPJ_FALSE;
}

Stream deviceStream(QIODevice &device)
{
    // OPJ_FALSE makes it an output stream that writes straight into the device, whose position the
    // skip and seek callbacks move.
    Stream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream)
        return stream;
    opj_stream_set_user_data(stream.get(), &device, nullptr);
    opj_stream_set_write_function(stream.get(), writeDevice);
    opj_stream_set_skip_function(stream.get(), skipDevice);
    opj_stream_set_seek_function(stream.get(), seekDevice);
    return stream;
}

// The picture as OpenJPEG components: red, green, blue and, when it has one, alpha.
Image toComponents(const QImage &picture)
{
    // ARGB32 keeps straight, not premultiplied, alpha and RGB32 stores each pixel as one QRgb, so
    // both are read through qRed, qGreen, qBlue and qAlpha.
    const bool alpha = picture.hasAlphaChannel();
    const QImage source = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int count = alpha ? 4 : 3;
    // All four parameter sets are filled and opj_image_create reads only the first `count`:
    // full-size, unsubsampled, 8-bit components.
    opj_image_cmptparm_t parameters[4] = {};
    for (opj_image_cmptparm_t &p : parameters) {
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(source.width());
        p.h = OPJ_UINT32(source.height());
        p.prec = 8;
    }
    Image image(opj_image_create(OPJ_UINT32(count), parameters, OPJ_CLRSPC_SRGB));
    if (!image)
        return image;
    // The image area runs from the origin to the picture's size.
    image->x1 = OPJ_UINT32(source.width());
    image->y1 = OPJ_UINT32(source.height());
    if (alpha)
        image->comps[3].alpha = 1;
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        // Component samples are stored row after row, so pixel (x, y) sits at y * width + x.
        const qsizetype at = qsizetype(y) * source.width();
        for (int x = 0; x < source.width(); ++x) {
            image->comps[0].data[at + x] = qRed(line[x]);
            image->comps[1].data[at + x] = qGreen(line[x]);
            image->comps[2].data[at + x] = qBlue(line[x]);
            if (alpha)
                image->comps[3].data[at + x] = qAlpha(line[x]);
        }
    }
    return image;
}

// ---- From components to 8-bit rows ----

// One component as 8-bit samples along the image's rows: subsampled components
// are spread over the full grid, any precision and sign brought to 0..255.
class ComponentRows
{
public:
    // Signed samples get half their range added: for 8-bit signed data the offset is 128, taking
    // -128 to 0 and 127 to 255. Column indices are worked out once here and reused for every row.
    ComponentRows(const opj_image_t &image, const opj_image_comp_t &component, int width)
        : m_component(component), m_top(image.y0), m_columns(size_t(width)),
          m_offset(component.sgnd ? qint64(1) << (component.prec - 1) : 0)
    {
        for (int x = 0; x < width; ++x)
            m_columns[size_t(x)] = gridIndex(image.x0 + quint32(x), component.dx, component.x0, component.w);
    }

    void row(int y, uchar *out) const
    {
        const opj_image_comp_t &c = m_component;
        const qsizetype line = gridIndex(m_top + quint32(y), c.dy, c.y0, c.h);
        const OPJ_INT32 *samples = c.data + line * qsizetype(c.w);
        const int prec = int(c.prec);
        // For 31-bit precision, 1 << 31 would overflow an int, so that maximum is written out.
        const int maximum = prec >= 31 ? 0x7fffffff : (1 << prec) - 1;
        for (size_t x = 0; x < m_columns.size(); ++x) {
            const qint64 value = std::clamp<qint64>(qint64(samples[m_columns[x]]) + m_offset, 0, maximum);
            // Eight-bit samples are kept as they are, deeper ones lose their low bits (12-bit 4095
            // >> 4 = 255), and shallower ones are scaled up (4-bit 7 * 255 / 15 = 119).
            out[x] = uchar(prec == 8 ? value : prec > 8 ? value >> (prec - 8) : value * 255 / maximum);
        }
    }

private:
    // Maps a reference-grid position to a sample of a subsampled component: with a step of 2 and a
    // first sample at 0, grid column 5 reads sample 2. Positions outside the component are clamped
    // to its first or last sample.
    static qsizetype gridIndex(quint32 grid, quint32 step, quint32 first, quint32 count)
    {
        const qint64 index = qint64(grid / step) - first;
        return qsizetype(std::clamp<qint64>(index, 0, qint64(count) - 1));
    }

    // A reference: the component must outlive this object, as the decoded image does within
    // toQImage.
    const opj_image_comp_t &m_component;
    quint32 m_top;                   ///< the image's first row on the reference grid
    std::vector<qsizetype> m_columns; ///< sample index of each picture column
    qint64 m_offset;                 ///< brings signed samples to 0 and up
};

uchar clampByte(double value)
{
    // Rounds to nearest, then limits to a byte, so colour-conversion results outside 0..255 end at
    // 0 or 255.
    return uchar(std::clamp(std::lround(value), 0L, 255L));
}

// Converts in place: the luma, blue-difference and red-difference rows become the red, green and
// blue rows; each pixel's three inputs are read before any of them is overwritten.
void yccToRgb(uchar *y, uchar *cb, uchar *cr, int width)
{
    for (int x = 0; x < width; ++x) {
        const double luma = y[x];
        const double blue = cb[x] - 128.0;
        const double red = cr[x] - 128.0;
        y[x] = clampByte(luma + 1.402 * red);
        cb[x] = clampByte(luma - 0.344136 * blue - 0.714136 * red);
        cr[x] = clampByte(luma + 1.772 * blue);
    }
}

bool usableComponents(const opj_image_t &image, QString *error)
{
    // One to four components: grey, grey and alpha, RGB, or RGBA.
    if (image.numcomps < 1 || image.numcomps > 4)
        return fail(error, QStringLiteral("JPEG 2000 pictures of %1 components are not read").arg(image.numcomps));
    if (image.color_space == OPJ_CLRSPC_CMYK || image.color_space == OPJ_CLRSPC_EYCC)
        return fail(error, QStringLiteral("The JPEG 2000 picture's colour space is not read"));
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t &c = image.comps[i];
        // A zero step would divide by zero in the grid indexing, zero sizes leave no sample to
        // clamp to, and precisions outside 1..31 fall outside what ComponentRows converts.
        if (!c.data || c.w == 0 || c.h == 0 || c.dx == 0 || c.dy == 0 || c.prec < 1 || c.prec > 31)
            return fail(error, QStringLiteral("The JPEG 2000 picture's components are damaged"));
    }
    return true;
}

// The decoded components as an 8-bit picture: grey, grey and alpha, RGB or RGBA.
QImage toQImage(const opj_image_t &image)
{
    const int width = int(image.x1 - image.x0);
    const int height = int(image.y1 - image.y0);
    const int count = int(image.numcomps);
    // Two or four components mean the last one is alpha, and `colours` is one less.
    const bool alpha = count == 2 || count == 4;
    const int colours = alpha ? count - 1 : count;
    QImage picture(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    if (picture.isNull())
        return picture;
    std::vector<ComponentRows> components;
    components.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        components.emplace_back(image, image.comps[i], width);
    // One scratch row per component, laid end to end; channel[i] points at row i.
    std::vector<uchar> rows(size_t(width) * 4);
    uchar *channel[4] = {rows.data(), rows.data() + width, rows.data() + 2 * width, rows.data() + 3 * width};
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < count; ++i)
            components[size_t(i)].row(y, channel[i]);
        // Only three-colour YCC data is converted; a single grey channel is copied into red, green
        // and blue below.
        if (colours == 3 && image.color_space == OPJ_CLRSPC_SYCC)
            yccToRgb(channel[0], channel[1], channel[2], width);
        const uchar *red = channel[0];
        const uchar *green = colours == 3 ? channel[1] : channel[0];
        const uchar *blue = colours == 3 ? channel[2] : channel[0];
        if (alpha) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            // channel[colours] is the alpha row: index 1 for grey and alpha, 3 for RGBA.
            for (int x = 0; x < width; ++x)
                line[x] = qRgba(red[x], green[x], blue[x], channel[colours][x]);
        } else {
            uchar *line = picture.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // Format_RGB888 stores three bytes per pixel, in red, green, blue order.
                line[3 * x] = red[x];
                line[3 * x + 1] = green[x];
                line[3 * x + 2] = blue[x];
            }
        }
    }
    return picture;
}

// Works on the header alone, before any decoder is created, so an oversized picture costs no
// decoding.
bool withinBudget(const Jpeg2000Header &header, qint64 pixelBudget, QString *error)
{
    if (header.components > 4)
        return fail(error, QStringLiteral("JPEG 2000 pictures of %1 components are not read").arg(header.components));
    if (header.tiles > kMaxJpeg2000Tiles)
        return fail(error, QStringLiteral("JPEG 2000 pictures of more than %1 tiles are not read").arg(kMaxJpeg2000Tiles));
    // Both sides reach 2^32 - 1: their product fits in 64 bits only unsigned.
    if (quint64(header.width) * header.height > quint64(pixelBudget))
        return fail(error, QStringLiteral("The picture is larger than this program opens (%1 x %2 pixels)")
                               .arg(header.width).arg(header.height));
    return true;
}

} // namespace

QImage decodeJpeg2000(QByteArrayView data, qint64 pixelBudget, QString *error)
{
    const auto failed = [error](const QString &text) {
        fail(error, text);
        return QImage();
    };
    Jpeg2000Header header;
    // Our own header parse must accept the file and fit the budget before OpenJPEG sees it.
    if (!readJpeg2000Header(data, header, error) || !withinBudget(header, pixelBudget, error))
        return QImage();
    // Declared before the codec so it outlives the codec's error handler; `source` likewise
    // outlives `stream`, which is destroyed first.
    QString lastError;
    Codec codec(opj_create_decompress(header.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    MemorySource source{data};
    Stream stream = memoryStream(source);
    if (!codec || !stream)
        return failed(QStringLiteral("Not enough memory to open the picture"));
    routeMessages(codec.get(), &lastError);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // Strict: OpenJPEG's lenient mode decodes truncated codestreams, but it also
    // allocates whatever length a tile part claims, however short the file.
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE))
        return failed(lastError);
    opj_image_t *raw = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &raw);
    Image image(raw);
    if (!headerRead || !image)
        return failed(QStringLiteral("The JPEG 2000 file cannot be read: %1").arg(lastError));
    // The budget was checked against the sizes from our own parser; this ensures OpenJPEG decodes
    // those same sizes.
    if (image->x1 - image->x0 != header.width || image->y1 - image->y0 != header.height)
        return failed(QStringLiteral("The JPEG 2000 file's sizes disagree"));
    if (!opj_decode(codec.get(), stream.get(), image.get()))
        return failed(QStringLiteral("The JPEG 2000 picture cannot be decoded: %1").arg(lastError));
    // Decoding fills the sample arrays, so the components, their data included, are checked only
    // now.
    if (!usableComponents(*image, error))
        return QImage();
    QImage picture = toQImage(*image);
    if (picture.isNull())
        return failed(QStringLiteral("Not enough memory to open the picture"));
    return picture;
}

bool encodeJpeg2000(const QImage &picture, QIODevice &device, bool codestream, QString *error)
{
    if (picture.isNull())
        return fail(error, QStringLiteral("There is no picture to save"));
    Image image = toComponents(picture);
    Codec codec(opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    Stream stream = deviceStream(device);
    if (!image || !codec || !stream)
        return fail(error, QStringLiteral("Not enough memory to save the picture"));
    QString lastError;
    routeMessages(codec.get(), &lastError);
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // One lossless quality layer, colours decorrelated by the reversible transform.
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    parameters.tcp_mct = 1;
    // Every resolution level halves the picture; a small one has fewer of them.
    const int shortSide = std::min(picture.width(), picture.height());
    // For a short side of 20 pixels, the loop lowers the level count until 2^(levels - 1) is at
    // most 20, leaving at most 5 levels.
    while (parameters.numresolution > 1 && (1 << (parameters.numresolution - 1)) > shortSide)
        --parameters.numresolution;
    // The four steps run in order and stop at the first failure.
    const bool written = opj_setup_encoder(codec.get(), &parameters, image.get())
                         && opj_start_compress(codec.get(), image.get(), stream.get())
                         && opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    // Uses OpenJPEG's own message when it gave one, otherwise the device's, as when a write into
    // the file failed.
    if (!written)
        return fail(error, lastError.isEmpty() ? device.errorString() : lastError);
    return true;
}

} // namespace tess::imagefile
