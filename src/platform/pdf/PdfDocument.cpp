#include "platform/pdf/PdfDocument.h"

#include "platform/pdf/JpegRows.h"
#include "platform/pdf/MuPdf.h"
#include "platform/pdf/PageImage.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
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

// The page pixels `pixels` of the document's page 1 as a target, its
// samples at `samples`.
mupdf::Target targetOf(const Access::Document &doc, const QRect &pixels, uchar *samples = nullptr,
                       qsizetype stride = 0)
{
    return mupdf::Target{doc.bounds, kPixelsPerPoint, pixels.x(), pixels.y(), pixels.width(), pixels.height(),
                         samples, stride};
}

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
    const mupdf::Target target = targetOf(doc, pixels, image.bits(), image.bytesPerLine());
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

namespace {

// Page pixels drawn apart, as the library's device takes them.
std::vector<fz_irect> deviceRects(const QList<QRect> &rects)
{
    std::vector<fz_irect> device;
    device.reserve(size_t(rects.size()));
    for (const QRect &rect : rects)
        device.push_back(fz_make_irect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()));
    return device;
}

QRect placement(const mupdf::PagePicture &picture)
{
    return QRect(picture.x, picture.y, picture.w, picture.h);
}

// The target's pixels from the picture the page is, decoded straight into
// place, and white where it does not lie. False when the picture's data does
// not decode or `stop` stopped it.
bool drawPicture(const mupdf::PagePicture &picture, const mupdf::Target &target, const RenderStop *stop)
{
    const QRect area(target.x, target.y, target.w, target.h);
    const QRect covered = area & placement(picture);
    const auto at = [&target, &area](int x, int y) {
        return target.samples + qsizetype(y - area.top()) * target.stride + qsizetype(x - area.left()) * 3;
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (covered.isEmpty() || y < covered.top() || y > covered.bottom()) {
            std::memset(at(area.left(), y), 255, size_t(area.width()) * 3);
            continue;
        }
        std::memset(at(area.left(), y), 255, size_t(covered.left() - area.left()) * 3);
        std::memset(at(covered.right() + 1, y), 255, size_t(area.right() - covered.right()) * 3);
    }
    if (covered.isEmpty())
        return !(stop && stop->stopped());
    const jpeg::Rows rows{covered.top() - picture.y, covered.height(), covered.left() - picture.x, covered.width(),
                          at(covered.left(), covered.top()), target.stride};
    return jpeg::decodeRows(jpeg::Source{picture.data, picture.size, picture.colorTransform}, rows, stop);
}

} // namespace

struct PageRecording::Impl
{
    ~Impl()
    {
        if (!list)
            return;
        if (picture)
            mupdf::dropPagePicture(document->ctx, &*picture);
        mupdf::dropList(document->ctx, list);
        // The pictures decoded for the renders would stay with the document
        // for as long as it is open.
        mupdf::forgetDecoded(document->ctx);
    }

    // Draws the target, leaving out the drawings that lie wholly inside
    // `omitted`: from the picture the page is, where it is one and is not
    // left out, else from the recording.
    bool draw(const mupdf::Target &target, const QList<QRect> &omitted, RenderStop *stop) const
    {
        const auto holdsPicture = [this](const QRect &rect) { return rect.contains(placement(*picture)); };
        if (picture && std::none_of(omitted.begin(), omitted.end(), holdsPicture)) {
            if (drawPicture(*picture, target, stop))
                return true;
            // Data the library fails on: the page shows what MuPDF makes of it.
            if (stop && stop->stopped())
                return false;
        }
        const std::vector<fz_irect> apart = deviceRects(omitted);
        return mupdf::renderRecording(document->ctx, list, target, apart, Access::cookie(stop));
    }

    std::shared_ptr<const Access::Document> document;
    fz_display_list *list = nullptr;
    std::optional<mupdf::PagePicture> picture; ///< the one picture the page is, if it is one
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
    mupdf::PagePicture picture;
    const QRect page(QPoint(0, 0), recording->size());
    if (mupdf::findPagePicture(doc.ctx, recording->d->list, targetOf(doc, page), &picture))
        recording->d->picture = picture;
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
    return renderArea(*d->document, area, stop, [this, stop](const mupdf::Target &target, fz_cookie *) {
        return d->draw(target, {}, stop);
    });
}

bool PageRecording::drawInto(const QRect &area, uchar *pixels, qsizetype stride, const QList<QRect> &omitted,
                             RenderStop *stop) const
{
    if (area.isEmpty() || !QRect(QPoint(0, 0), size()).contains(area) || (stop && stop->stopped()))
        return false;
    return d->draw(targetOf(*d->document, area, pixels, stride), omitted, stop) && !(stop && stop->stopped());
}

bool PageRecording::isOnePicture() const
{
    return d->picture.has_value();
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
    const mupdf::Target target = targetOf(*d->document, reaches.page);
    if (!mupdf::drawingReach(d->document->ctx, d->list, target, note, &reaches) || !reaches.complete)
        return {reaches.page};
    return reaches.rects;
}

QRect PageRecording::largestPicture(const QRect &area) const
{
    const Access::Document &doc = *d->document;
    const QRect pixels = area & QRect(QPoint(0, 0), size());
    if (pixels.isEmpty())
        return QRect();
    float picture[4];
    if (!mupdf::largestPicture(doc.ctx, d->list, targetOf(doc, pixels), picture))
        return QRect();
    // Whole pixels that the picture touches, within reach of an int however
    // far a hostile file throws it.
    const auto pixel = [](float v) { return int(std::clamp(v, -float(kMaxPagePixels), float(kMaxPagePixels))); };
    const QPoint topLeft(pixel(std::floor(picture[0])), pixel(std::floor(picture[1])));
    const QPoint end(pixel(std::ceil(picture[2])), pixel(std::ceil(picture[3])));
    return QRect(topLeft, QPoint(end.x() - 1, end.y() - 1));
}

} // namespace tess::pdf
