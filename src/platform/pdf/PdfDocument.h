#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace tess::pdf {

// The answer to an open. Its value follows the PDF library convention the PDF
// window relies on: 1 means opened, anything else means not opened.
enum class OpenResult : int {
    Opened = 1,        ///< the document is open and has a page 1
    NeedsPassword = 0, ///< encrypted, and the password given does not open it
    Error = -1,        ///< unreadable, damaged, not a PDF, or without pages
};

// One PDF document, opened from a file and rendered page by page. The one place
// that knows poppler: nothing of it shows through this class.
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
    bool isOpen() const;

    // Nothing left to do once a document is open: its content is decrypted as
    // it is read. Answers whether the open document is an encrypted one.
    bool decrypt();

    // Page 1 as the page image: white background, the crop box clipped to the
    // media box, the page rotation applied, each side in points x 300 / 72
    // rounded to whole pixels, 24-bit (Format_RGB888), tagged 300 DPI. A null
    // image when no document is open or the page cannot be rendered.
    QImage renderPage1() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tess::pdf
