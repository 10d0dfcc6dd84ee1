// Opens arbitrary bytes as a PDF document, with no password and with one, and
// when it opens renders a small part of page 1 both ways the program does:
// straight from the document, and from the page's recording that the render
// threads share, also with a face left out as the rest of the page is drawn.
// Nothing may crash, hang or give an image of the wrong size.
#include "platform/pdf/PageImage.h"
#include "platform/pdf/PdfDocument.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <unistd.h>

using tess::pdf::OpenResult;
using tess::pdf::PageRecording;
using tess::pdf::PdfDocument;

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The document is read from a file, as the window reads it.
const QString &inputFile()
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/fuzz_pdf_%1.pdf").arg(QString::number(qint64(getpid())));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        QFile file(inputFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    PdfDocument document;
    OpenResult result = document.open(inputFile());
    if (result == OpenResult::NeedsPassword)
        result = document.open(inputFile(), QStringLiteral("secret"));
    check(document.isOpen() == (result == OpenResult::Opened));
    if (!document.isOpen())
        return 0;

    const QSize page = document.page1Size();
    if (page.isEmpty())
        return 0;
    // A corner and the middle: small enough to keep the runs quick.
    const QRect corner(0, 0, 40, 40);
    const QRect middle(page.width() / 2 - 20, page.height() / 2 - 20, 40, 40);
    for (const QRect &area : {corner, middle}) {
        const QSize expected = (area & QRect(QPoint(0, 0), page)).size();
        const QImage straight = document.renderPage1Area(area);
        check(straight.isNull() || straight.size() == expected);
        if (const auto recording = PageRecording::record(document)) {
            check(recording->size() == page);
            const QImage recorded = recording->render(area);
            check(recorded.isNull() || recorded.size() == expected);
            // Which picture lies under a face decides how the faces render.
            const QRect picture = recording->largestPicture(area);
            check(picture.isNull() || picture.intersects(area));
            // The rest of the page around a face, the face left out.
            const QRect around = area.adjusted(-10, -10, 10, 10) & QRect(QPoint(0, 0), page);
            QImage rest = tess::pdf::newPageImage(around.size());
            if (!rest.isNull())
                recording->drawInto(around, rest.bits(), rest.bytesPerLine(), {area});
        }
    }
    return 0;
}
