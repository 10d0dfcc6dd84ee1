#include "platform/pdf/PdfDocument.h"

#include "platform/pdf/MuPdf.h"
#include "platform/pdf/PageImage.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace tess::pdf {

namespace {

// A page beyond this many pixels is refused rather than rendered: a hostile
// page box would otherwise ask for gigabytes. A0 at 300 DPI (140 Mpx) fits.
constexpr qint64 kMaxPagePixels = qint64(1) << 28;

// What one document object may allocate inside the PDF library (decoded
// pictures, fonts, the parsed file), page image apart. An identity document
// needs a few dozen megabytes; a hostile file that asks for more fails to
// render instead of exhausting the machine.
constexpr std::size_t kLibraryBudget = std::size_t(1) << 30;

constexpr float kPixelsPerPoint = float(kPageDpi / 72.0);

// The byte forms a typed password is tried in. AES-256 documents (PDF 2.0)
// take UTF-8; older encryption takes PDFDocEncoding, which agrees with Latin-1
// on the characters a keyboard gives. ASCII reads the same in both, so the
// retry only happens for other characters.
QList<QByteArray> passwordForms(const QString &password)
{
    QList<QByteArray> forms{password.toUtf8()};
    bool latin1 = false;
    for (const QChar c : password) {
        if (c.unicode() > 0xff)
            return forms;
        latin1 |= c.unicode() > 0x7f;
    }
    if (latin1)
        forms.append(password.toLatin1());
    return forms;
}

// A file the library had to repair that has no trailer left (neither a
// trailer dictionary nor a cross-reference stream) was cut short, a download
// broken off: it is refused rather than shown with what is missing. A broken
// cross-reference table alone is mended and the document opens.
bool lostItsTrailer(const QByteArray &contents)
{
    return !contents.contains("trailer") && !contents.contains("/XRef");
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

struct RenderStop::Cookie
{
    fz_cookie cookie{};
};

RenderStop::RenderStop()
    : m_cookie(std::make_unique<Cookie>())
{
}

RenderStop::~RenderStop() = default;

void RenderStop::stop()
{
    // The library reads the flag on the rendering thread while it works.
    std::atomic_ref<int>(m_cookie->cookie.abort).store(1, std::memory_order_relaxed);
}

bool RenderStop::stopped() const
{
    return std::atomic_ref<int>(m_cookie->cookie.abort).load(std::memory_order_relaxed) != 0;
}

struct PdfDocument::Impl
{
    ~Impl() { close(); }

    OpenResult open(const QByteArray &contents, const QList<QByteArray> &passwords);
    void close()
    {
        // The document reads from the contents, so it goes first.
        mupdf::dropDocument(ctx, doc);
        doc = nullptr;
        mupdf::dropContext(ctx);
        ctx = nullptr;
        source = PdfSource();
    }

    fz_context *ctx = nullptr;
    fz_document *doc = nullptr;
    PdfSource source;
    float bounds[4] = {}; ///< page 1's area in points as the library lays it out
    float points[2] = {}; ///< page 1's width and height in points
};

// What the renders below need of the classes' insides.
struct Access
{
    using Document = PdfDocument::Impl;
    static fz_cookie *cookie(RenderStop *stop) { return stop ? &stop->m_cookie->cookie : nullptr; }
    static const Document &impl(const PdfDocument &document) { return *document.d; }
    static std::shared_ptr<const Document> share(const PdfDocument &document) { return document.d; }
};

OpenResult PdfDocument::Impl::open(const QByteArray &contents, const QList<QByteArray> &passwords)
{
    close();
    if (contents.isEmpty())
        return OpenResult::Error;
    ctx = mupdf::newContext(kLibraryBudget);
    if (!ctx)
        return OpenResult::Error;
    doc = mupdf::openPdf(ctx, reinterpret_cast<const unsigned char *>(contents.constData()), size_t(contents.size()));
    if (!doc) {
        close();
        return OpenResult::Error;
    }

    QByteArray password;
    if (mupdf::needsPassword(ctx, doc)) {
        // Either the user or the owner password opens it, as in any PDF reader.
        const auto opens = [this](const QByteArray &form) { return mupdf::unlock(ctx, doc, form.constData()); };
        const auto form = std::find_if(passwords.begin(), passwords.end(), opens);
        if (form == passwords.end()) {
            close();
            return OpenResult::NeedsPassword;
        }
        password = *form;
    }
    if (mupdf::pageCount(ctx, doc) < 1 || !mupdf::page1Bounds(ctx, doc, bounds)
        || !mupdf::page1Size(ctx, doc, points) || (mupdf::wasRepaired(ctx, doc) && lostItsTrailer(contents))) {
        close();
        return OpenResult::Error;
    }
    source.m_contents = contents;
    source.m_password = password;
    return OpenResult::Opened;
}

PdfDocument::PdfDocument()
    : d(std::make_shared<Impl>())
{
}

PdfDocument::~PdfDocument() = default;

OpenResult PdfDocument::open(const QString &path, const QString &password)
{
    // A new one: a recording may still hold the document opened before.
    d = std::make_shared<Impl>();
    return d->open(readFile(path), passwordForms(password));
}

OpenResult PdfDocument::open(const PdfSource &source)
{
    // Copied first: `source` may be this object's own.
    const PdfSource copy = source;
    d = std::make_shared<Impl>();
    return d->open(copy.m_contents, {copy.m_password});
}

bool PdfDocument::isOpen() const
{
    return d->doc != nullptr;
}

PdfSource PdfDocument::source() const
{
    return d->source;
}

namespace {

QSize pageSizeOf(const Access::Document &doc)
{
    if (!doc.doc)
        return QSize();
    // The size comes from the page's own boxes, not from the library's layout,
    // which makes a page smaller than a point one point.
    const QSize size = pageImageSize(QSizeF(doc.points[0], doc.points[1]));
    return qint64(size.width()) * size.height() > kMaxPagePixels ? QSize() : size;
}

} // namespace

QSize PdfDocument::page1Size() const
{
    return pageSizeOf(*d);
}

namespace {

// The pixels `area` of page 1, drawn by `draw` into a new page image.
template<typename Draw>
QImage renderArea(const Access::Document &doc, const QRect &area, RenderStop *stop, Draw draw)
{
    const QSize size = pageSizeOf(doc);
    if (size.isEmpty())
        return QImage();
    const QRect pixels = area & QRect(QPoint(0, 0), size);
    QImage image = newPageImage(pixels.size());
    if (image.isNull() || (stop && stop->stopped()))
        return QImage();
    const mupdf::Target target{doc.bounds, kPixelsPerPoint, pixels.x(), pixels.y(), pixels.width(), pixels.height(),
                               image.bits(), image.bytesPerLine()};
    if (!draw(target, Access::cookie(stop)) || (stop && stop->stopped()))
        return QImage();
    return image;
}

} // namespace

QImage PdfDocument::renderPage1(RenderStop *stop) const
{
    return renderPage1Area(QRect(QPoint(0, 0), page1Size()), stop);
}

QImage PdfDocument::renderPage1Area(const QRect &area, RenderStop *stop) const
{
    return renderArea(*d, area, stop, [this](const mupdf::Target &target, fz_cookie *cookie) {
        return mupdf::renderPage1(d->ctx, d->doc, target, cookie);
    });
}

struct PageRecording::Impl
{
    ~Impl()
    {
        if (!list)
            return;
        mupdf::dropList(document->ctx, list);
        // The pictures decoded for the renders would stay with the document
        // for as long as it is open.
        mupdf::forgetDecoded(document->ctx);
    }

    std::shared_ptr<const Access::Document> document;
    fz_display_list *list = nullptr;
};

PageRecording::PageRecording()
    : d(std::make_unique<Impl>())
{
}

PageRecording::~PageRecording() = default;

std::shared_ptr<const PageRecording> PageRecording::record(const PdfDocument &document, RenderStop *stop)
{
    std::shared_ptr<PageRecording> recording(new PageRecording);
    recording->d->document = Access::share(document);
    const Access::Document &doc = *recording->d->document;
    if (!doc.doc || recording->size().isEmpty())
        return nullptr;
    recording->d->list = mupdf::recordPage1(doc.ctx, doc.doc, Access::cookie(stop));
    if (!recording->d->list || (stop && stop->stopped()))
        return nullptr;
    return recording;
}

std::shared_ptr<const PageRecording> PageRecording::record(const PdfSource &source, RenderStop *stop)
{
    PdfDocument document;
    if (document.open(source) != OpenResult::Opened)
        return nullptr;
    return record(document, stop);
}

QSize PageRecording::size() const
{
    return pageSizeOf(*d->document);
}

QImage PageRecording::render(const QRect &area, RenderStop *stop) const
{
    const Access::Document &doc = *d->document;
    return renderArea(doc, area, stop, [&doc, this](const mupdf::Target &target, fz_cookie *cookie) {
        return mupdf::renderRecording(doc.ctx, d->list, target, {}, cookie);
    });
}

bool PageRecording::drawInto(const QRect &area, uchar *pixels, qsizetype stride, const QList<QRect> &omitted,
                             RenderStop *stop) const
{
    if (area.isEmpty() || !QRect(QPoint(0, 0), size()).contains(area) || (stop && stop->stopped()))
        return false;
    // Page pixels are the device's pixels.
    std::vector<fz_irect> apart;
    apart.reserve(size_t(omitted.size()));
    for (const QRect &rect : omitted)
        apart.push_back(fz_make_irect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()));
    const Access::Document &doc = *d->document;
    const mupdf::Target target{doc.bounds, kPixelsPerPoint, area.x(), area.y(), area.width(), area.height(),
                               pixels, stride};
    return mupdf::renderRecording(doc.ctx, d->list, target, apart, Access::cookie(stop)) && !(stop && stop->stopped());
}

QList<QRect> PageRecording::drawingReach() const
{
    struct Reaches
    {
        QRect page;
        QList<QRect> rects;
        bool complete = true;
    } reaches;
    reaches.page = QRect(QPoint(0, 0), size());
    // The library calls this: it must not throw.
    const auto note = [](void *user, fz_irect reach) {
        auto *found = static_cast<Reaches *>(user);
        const QRect rect = fz_is_infinite_irect(reach)
                               ? found->page
                               : QRect(QPoint(reach.x0, reach.y0), QPoint(reach.x1 - 1, reach.y1 - 1)) & found->page;
        if (rect.isEmpty())
            return;
        try {
            found->rects.append(rect);
        } catch (...) {
            found->complete = false;
        }
    };
    const Access::Document &doc = *d->document;
    const mupdf::Target target{doc.bounds, kPixelsPerPoint, 0, 0, reaches.page.width(), reaches.page.height(),
                               nullptr, 0};
    if (!mupdf::drawingReach(doc.ctx, d->list, target, note, &reaches) || !reaches.complete)
        return {reaches.page};
    return reaches.rects;
}

QRect PageRecording::largestPicture(const QRect &area) const
{
    const Access::Document &doc = *d->document;
    const QRect pixels = area & QRect(QPoint(0, 0), size());
    if (pixels.isEmpty())
        return QRect();
    const mupdf::Target target{doc.bounds, kPixelsPerPoint, pixels.x(), pixels.y(), pixels.width(), pixels.height(),
                               nullptr, 0};
    float picture[4];
    if (!mupdf::largestPicture(doc.ctx, d->list, target, picture))
        return QRect();
    // Whole pixels that the picture touches, within reach of an int however
    // far a hostile file throws it.
    const auto pixel = [](float v) { return int(std::clamp(v, -float(kMaxPagePixels), float(kMaxPagePixels))); };
    const QPoint topLeft(pixel(std::floor(picture[0])), pixel(std::floor(picture[1])));
    const QPoint end(pixel(std::ceil(picture[2])), pixel(std::ceil(picture[3])));
    return QRect(topLeft, QPoint(end.x() - 1, end.y() - 1));
}

} // namespace tess::pdf
