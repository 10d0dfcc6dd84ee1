#include "platform/pdf/PdfDocument.h"

#include "platform/pdf/PageImage.h"

#include <poppler-qt6.h>

#include <QList>

#include <mutex>

namespace tess::pdf {

namespace {

// A page beyond this many pixels is refused rather than rendered: a hostile
// page box would otherwise ask for gigabytes. A0 at 300 DPI (140 Mpx) fits.
constexpr qint64 kMaxPagePixels = qint64(1) << 28;

// poppler writes its complaints about damaged files and wrong passwords to
// stderr; the operator cannot act on them, so they are dropped.
void silencePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant()); });
}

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

} // namespace

struct PdfDocument::Impl
{
    std::unique_ptr<Poppler::Document> doc;
};

PdfDocument::PdfDocument()
    : d(std::make_unique<Impl>())
{
    silencePoppler();
}

PdfDocument::~PdfDocument() = default;

OpenResult PdfDocument::open(const QString &path, const QString &password)
{
    d->doc.reset();
    const QList<QByteArray> forms = passwordForms(password);

    // The typed password goes in as both owner and user password: either one
    // opens the document, as in any PDF reader.
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path, forms.front(), forms.front());
    if (!doc)
        return OpenResult::Error;
    for (qsizetype i = 1; i < forms.size() && doc->isLocked(); ++i)
        doc->unlock(forms[i], forms[i]); // answers true when it failed; isLocked() says the same
    if (doc->isLocked())
        return OpenResult::NeedsPassword;
    if (doc->numPages() < 1)
        return OpenResult::Error;

    doc->setRenderBackend(Poppler::Document::SplashBackend);
    doc->setPaperColor(Qt::white);
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    d->doc = std::move(doc);
    return OpenResult::Opened;
}

bool PdfDocument::isOpen() const
{
    return d->doc != nullptr;
}

bool PdfDocument::decrypt()
{
    return d->doc && d->doc->isEncrypted();
}

QImage PdfDocument::renderPage1() const
{
    if (!d->doc)
        return QImage();
    const std::unique_ptr<Poppler::Page> page = d->doc->page(0);
    if (!page)
        return QImage();

    // poppler sizes the page itself; the size is worked out here too so that
    // the rounding rule holds whatever poppler's arithmetic does at a tie.
    const QSize size = pageImageSize(page->pageSizeF());
    if (qint64(size.width()) * size.height() > kMaxPagePixels)
        return QImage();
    return toPageImage(page->renderToImage(kPageDpi, kPageDpi), size);
}

} // namespace tess::pdf
