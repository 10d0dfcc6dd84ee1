#pragma once

#include <QByteArray>
#include <QList>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

namespace tess::pdf {

struct Access;

// The answer to an open. Its value follows the PDF library convention the PDF
// window relies on: 1 means opened, anything else means not opened.
enum class OpenResult : int {
    Opened = 1,        ///< the document is open and has a page 1
    NeedsPassword = 0, ///< encrypted, and the password given does not open it
    Error = -1,        ///< unreadable, damaged, not a PDF, or without pages
};

// What opens a document again: the file's contents as read once and the
// password bytes that opened it. A plain value that any thread may hold, so
// that each render thread opens a document object of its own.
class PdfSource
{
public:
    bool isNull() const { return m_contents.isNull(); }

private:
    friend class PdfDocument;
    QByteArray m_contents;
    QByteArray m_password;
};

// Lets another thread stop a render under way; the render then answers a null
// image. One stop serves one render at a time.
class RenderStop
{
public:
    RenderStop();
    ~RenderStop();
    RenderStop(const RenderStop &) = delete;
    RenderStop &operator=(const RenderStop &) = delete;

    void stop();
    bool stopped() const;

private:
    friend struct Access;
    struct Cookie;
    std::unique_ptr<Cookie> m_cookie;
};

// One PDF document, opened from a file and rendered at 300 DPI. The one place
// that knows the PDF library (MuPDF): nothing of it shows through this class.
// An object is used by one thread at a time; threads that render the same
// document at once render a PageRecording of it.
class PdfDocument
{
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    // Opens `path`, dropping any document held before. `password` is what the
    // operator typed: it may be the user or the owner password; an empty one
    // opens documents without an open password, including those that carry
    // only an owner password.
    OpenResult open(const QString &path, const QString &password = QString());
    // Opens the document another object opened, with the password that did it.
    OpenResult open(const PdfSource &source);
    bool isOpen() const;
    PdfSource source() const;

    // The size of the page image: the crop box clipped to the media box (a page
    // without a media box is US Letter), turned by the page rotation, each side
    // in points x 300 / 72 rounded to the nearest pixel. Empty when no document
    // is open, or its page is too large to render (a hostile page box would
    // otherwise ask for gigabytes).
    QSize page1Size() const;

    // Page 1 as the page image: white background, page1Size() pixels, 24-bit
    // (Format_RGB888), tagged 300 DPI. A null image when page1Size() is empty or
    // the render fails or is stopped.
    QImage renderPage1(RenderStop *stop = nullptr) const;

    // The pixels `area` of that page image alone (clipped to the page), rendered
    // with the area as the only part drawn. Null as above, or when the area
    // covers no pixel of the page.
    QImage renderPage1Area(const QRect &area, RenderStop *stop = nullptr) const;

private:
    friend struct Access;
    struct Impl;
    // Shared with the recordings made of the document, which outlive its
    // being closed or another document opened here.
    std::shared_ptr<Impl> d;
};

// Page 1 of a document read once, kept as a recording that several threads may
// render parts of at the same time: the page's content is parsed only once.
class PageRecording
{
public:
    // Reads page 1 of `document`, which is open, on the calling thread, the
    // thread `document` is used by. The recording shares what the document
    // read of the file and holds it, also after `document` closes or goes.
    // Null when no document is open, the page cannot be read, or `stop`
    // stopped the reading.
    static std::shared_ptr<const PageRecording> record(const PdfDocument &document, RenderStop *stop = nullptr);
    // The same of the document `source` opens, opened for the recording alone.
    static std::shared_ptr<const PageRecording> record(const PdfSource &source, RenderStop *stop = nullptr);
    // Lets go of the pictures its renders decoded along with the recording.
    ~PageRecording();
    PageRecording(const PageRecording &) = delete;
    PageRecording &operator=(const PageRecording &) = delete;

    // As PdfDocument::page1Size().
    QSize size() const;
    // As PdfDocument::renderPage1Area(), from any thread, any number at once.
    QImage render(const QRect &area, RenderStop *stop = nullptr) const;
    // Draws the page pixels `area`, which lies inside the page, into
    // `pixels`: the area's top-left pixel, in 24-bit rows `stride` bytes apart
    // as newPageImage() gives them. From any thread, any number at once, also
    // into one picture where their areas do not overlap. Drawings that lie
    // wholly inside `omitted` (page pixels drawn apart) are left out, so that
    // the pixels there are not the page's. False when the render failed or
    // `stop` stopped it.
    bool drawInto(const QRect &area, uchar *pixels, qsizetype stride, const QList<QRect> &omitted = {},
                  RenderStop *stop = nullptr) const;
    // The page pixels each drawing of the page may touch (its fills, strokes,
    // text, shadings and pictures, as far as their clips let them, and the
    // groups and masks they are composed in): an area drawn alone that holds
    // a drawing's reach whole shows that drawing as the whole page does. What
    // a pattern repeats, or a page that cannot be run, reaches the whole page.
    // From any thread.
    QList<QRect> drawingReach() const;
    // Whether the page is nothing but one picture that lands pixel for pixel
    // on the page image, as a page scanned at 300 ppi: any part of the page
    // then renders by decoding the rows of the picture under it straight
    // into place, as the page drawn whole shows them, and a part lower on the
    // page only reads past the rows above it, so that parts one above the
    // other render side by side at little extra cost.
    bool isOnePicture() const;
    // The page pixels of the picture that covers the largest part of `area`
    // (clipped to the page), whole, or null when no picture lies there. Where
    // it covers most of the area, rendering the area is decoding that picture.
    // From any thread.
    QRect largestPicture(const QRect &area) const;

private:
    friend struct Access;
    PageRecording();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tess::pdf
