/*
 * Helpers for print-job tests. They build images split into four coloured quarters, load them and
 * template rows into a TargetRun, answer print dialogs with scripted handlers, and check rendered
 * pages by predicting where a template slot lands and probing pixels there. templateSlots reads
 * each PSD layer's rect together with the page size and resolution. printedSlot turns that into
 * printer dots plus margins and then render pixels, and checkCard compares quarter centres and
 * edge pixels with the expected colours. QueuedPrint names a job uniquely, records the printer its
 * dialog handler receives, and later waits for that job's output.
 */
#include "PrintJobFixture.h"

#include "platform/app/AppFolder.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"
#include "printing/PrintDispatch.h"
#include "PrintedPages.h"
#include "TestEnv.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace printjobtest {

namespace {

// Compares red, green and blue separately, each within tolerance; alpha is ignored.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// True when the colour is near any of the card's four quarters. It is used to catch card colour
// appearing just outside the card.
bool anyOf(QRgb colour, const Quarters &card, int tolerance)
{
    return near(colour, card.topLeft, tolerance) || near(colour, card.topRight, tolerance)
        || near(colour, card.bottomLeft, tolerance) || near(colour, card.bottomRight, tolerance);
}

// Whole dots in a length given in inches, truncated, so 2.5 inches at 301 dpi is 752 dots, not
// 753.
int dots(double inches, int dpi)
{
    return int(std::trunc(inches * dpi));
}

// Which quarter of `where` a point lies in.
QRgb quarterAt(const QRect &where, QPoint point, const Quarters &card)
{
    // Splits at integer halves, matching quarterCard: with a width of 5 from x 0, the left
    // quarters cover x 0 and 1.
    const bool left = point.x() < where.left() + where.width() / 2;
    const bool top = point.y() < where.top() + where.height() / 2;
    return top ? (left ? card.topLeft : card.topRight) : (left ? card.bottomLeft : card.bottomRight);
}

} // namespace

Quarters turnedCounterClockwise(const Quarters &card)
{
    return Quarters{card.topRight, card.bottomRight, card.topLeft, card.bottomLeft};
}

Quarters plain(QRgb colour)
{
    return Quarters{colour, colour, colour, colour};
}

// The right and bottom quarters take the size minus half, so an odd dimension gives its extra
// pixel to the right or bottom, and every pixel is painted.
QImage quarterCard(QSize size, const Quarters &card)
{
    QImage image(size, QImage::Format_RGB888);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, QColor(card.topLeft));
    painter.fillRect(w, 0, size.width() - w, h, QColor(card.topRight));
    painter.fillRect(0, h, w, size.height() - h, QColor(card.bottomLeft));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(card.bottomRight));
    return image;
}

// A 12 x 12 layer filled with kStamp.
tess::imaging::Layer cornerStamp()
{
    QImage stamp(12, 12, tess::imaging::kOpaqueFormat);
    stamp.fill(QColor(kStamp));
    return tess::imaging::Layer(stamp);
}

QImage onePixel(QRgb colour)
{
    QImage pixel(1, 1, tess::imaging::kOpaqueFormat);
    pixel.setPixel(0, 0, colour);
    return pixel;
}

// Replaces the row's layers with a 2105 x 685 white background and two kRowSlot quarter cards, 24
// pixels down, at x 24 and 1070. The left card shows kLeftPlaceholder and the right
// kRightPlaceholder.
void loadSheetRow(tess::imaging::LayeredImage &row)
{
    QImage background(2105, 685, tess::imaging::kOpaqueFormat);
    background.fill(Qt::white);
    std::vector<tess::imaging::Layer> layers{tess::imaging::Layer(background)};
    for (const auto &[left, placeholder] : {std::pair{24, kLeftPlaceholder}, std::pair{1070, kRightPlaceholder}}) {
        tess::imaging::Layer slot(quarterCard(kRowSlot, placeholder));
        slot.setPosX(left);
        slot.setPosY(24);
        layers.push_back(slot);
    }
    row.replaceLayers(std::move(layers));
}

// Sets the PSD's layer list to exactly the given count, padding with copies of the last layer or
// dropping layers from the end, and writes it back over the same file. A failed read, an empty
// document or a count below one returns false without writing.
bool rewriteWithLayers(const QString &path, int layers)
{
    tess::imaging::PsdDocument document;
    if (!tess::imaging::readPsd(path, document) || document.layers.empty() || layers < 1)
        return false;
    const tess::imaging::Layer last = document.layers.back();
    document.layers.resize(size_t(layers), last);
    return tess::imaging::writePsd(path, document);
}

// The handler sends output to a PDF file at kPrinterDpi on the given sheet, portrait, with zero
// margins, and accepts the dialog.
ScriptedDialogs::PrinterHandler choosePdfFile(const QString &file, const QPageSize &sheet)
{
    return [file, sheet](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setResolution(kPrinterDpi);
        printer.setPageLayout(
            QPageLayout(sheet, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point, QMarginsF()));
        return true;
    };
}

// Clicks the button with that object name and returns the dialog's result; a missing button counts
// as a rejection.
ScriptedDialogs::ExecHandler chooseTarget(const QString &button)
{
    return [button](QDialog &dialog) {
        auto *target = dialog.findChild<QAbstractButton *>(button);
        if (!target)
            return int(QDialog::Rejected);
        target->click();
        return dialog.result();
    };
}

// A random 128-bit id in the job title tells this job's output apart from other jobs in the same
// queue.
QueuedPrint::QueuedPrint(const QString &queue)
    : queue(queue)
    , title(QStringLiteral("tess-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

ScriptedDialogs::PrinterHandler QueuedPrint::answer()
{
    // Keeps the address of the dialog's printer for printableCorner; that pointer is only
    // meaningful while that printer still exists.
    return [this](QPrinter &printer) {
        chosen = &printer;
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(queue);
        printer.setDocName(title);
        return true;
    };
}

QString QueuedPrint::waitForOutput() const
{
    QString output;
    // Polls for up to 90 seconds until finishedCupsOutput returns something; after a timeout the
    // empty string comes back.
    [[maybe_unused]] const bool written = QTest::qWaitFor(
        [&] { return !(output = printedpages::finishedCupsOutput(queue, title)).isEmpty(); }, 90000);
    return output;
}

QString QueuedPrint::missingOutput() const
{
    return printedpages::missingCupsOutput(queue, title);
}

// The printer's unprintable margins in points, scaled by renderDpi/72: 18 pt at 300 dpi is 75
// pixels. Before any printer has been chosen the corner is 0,0.
QPoint QueuedPrint::printableCorner(int renderDpi) const
{
    if (!chosen)
        return {};
    QPageLayout layout = chosen->pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF unprintable = layout.minimumMargins() * (renderDpi / 72.0);
    return QPoint(qRound(unprintable.left()), qRound(unprintable.top()));
}

// A negative or out-of-range slot, or a template that fails to load, gives a default TemplateSlot.
TemplateSlot templateSlot(const QString &path, int slot)
{
    const std::vector<TemplateSlot> layout = templateSlots(path);
    return slot >= 0 && size_t(slot) < layout.size() ? layout[size_t(slot)] : TemplateSlot{};
}

// One entry per layer in layer order, each holding the layer's rect, the whole image's size and
// its horizontal and vertical resolution. A template that fails to load gives an empty list.
std::vector<TemplateSlot> templateSlots(const QString &path)
{
    tess::imaging::LayeredImage image;
    if (!tess::imaging::loadPsdLayers(image, path))
        return {};
    std::vector<TemplateSlot> layout;
    for (const tess::imaging::Layer &layer : image.layers())
        layout.push_back({layer.rect(), image.boundingRect().size(), image.dpiX(), image.dpiY()});
    return layout;
}

QRect printedSlot(const TemplateSlot &slot, const tess::printer::PrintMargins &margins, int printerDpi,
                  int renderDpi)
{
    // The whole template moves by the margins and is stretched over whole dots.
    const double scaleX = dots(slot.page.width() / slot.ppiX, printerDpi) / double(slot.page.width());
    const double scaleY = dots(slot.page.height() / slot.ppiY, printerDpi) / double(slot.page.height());
    // Positions are worked out in printer dots and only then scaled to the render resolution and
    // rounded; a 600 dpi printer rendered at 150 gives a factor of 0.25.
    const double toRender = double(renderDpi) / printerDpi;
    // The margin is in inches and truncated to dots; the slot's offset is template pixels times
    // the scale.
    const double left = dots(margins.left, printerDpi) + slot.rect.left() * scaleX;
    const double top = dots(margins.top, printerDpi) + slot.rect.top() * scaleY;
    return QRect(qRound(left * toRender), qRound(top * toRender), qRound(slot.rect.width() * scaleX * toRender),
                 qRound(slot.rect.height() * scaleY * toRender));
}

// Returns an empty string when the page matches, otherwise a message for the first mismatch. It
// first samples each quarter's middle, at 25% and 75% across and down. Then, at a quarter and
// three quarters along each edge, the pixel on the edge must have the expected quarter colour and
// the pixel just outside must match no card colour.
QString checkCard(const QImage &page, const QRect &where, const Quarters &card, int tolerance)
{
    if (page.isNull())
        return QStringLiteral("nothing was rendered");
    // Only a card wholly off the page is an error. Probes that fall outside the page are skipped
    // below, so a card that is partly off is checked on its visible part.
    const QRect onPage = where.intersected(page.rect());
    if (onPage.isEmpty())
        return QStringLiteral("the card's place (%1,%2 %3x%4) is off the page")
            .arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height());

    const std::array<double, 2> at{0.25, 0.75};
    for (double fy : at)
        for (double fx : at) {
            const QPoint middle(where.left() + int(where.width() * fx), where.top() + int(where.height() * fy));
            if (!page.rect().contains(middle))
                continue;
            const QRgb expected = quarterAt(where, middle, card);
            if (!near(page.pixel(middle), expected, tolerance))
                return QStringLiteral("quarter middle at %1,%2 is %3, expected %4")
                    .arg(middle.x()).arg(middle.y()).arg(describe(page.pixel(middle)), describe(expected));
        }

    // Each edge, probed a quarter and three quarters along: inside is card, outside is not.
    struct Probe { QPoint inside; QPoint outside; };
    std::vector<Probe> probes;
    for (double f : at) {
        const int x = where.left() + int(where.width() * f);
        const int y = where.top() + int(where.height() * f);
        probes.push_back({QPoint(x, where.top()), QPoint(x, where.top() - 1)});
        // bottom() and right() are the last pixels inside a QRect, so one more is the first pixel
        // outside.
        probes.push_back({QPoint(x, where.bottom()), QPoint(x, where.bottom() + 1)});
        probes.push_back({QPoint(where.left(), y), QPoint(where.left() - 1, y)});
        probes.push_back({QPoint(where.right(), y), QPoint(where.right() + 1, y)});
    }
    for (const Probe &probe : probes) {
        const QRgb expected = quarterAt(where, probe.inside, card);
        if (page.rect().contains(probe.inside) && !near(page.pixel(probe.inside), expected, tolerance))
            return QStringLiteral("edge pixel %1,%2 inside the card is %3, expected %4")
                .arg(probe.inside.x()).arg(probe.inside.y()).arg(describe(page.pixel(probe.inside)), describe(expected));
        if (page.rect().contains(probe.outside) && anyOf(page.pixel(probe.outside), card, tolerance))
            return QStringLiteral("pixel %1,%2 next to the card is %3, a card colour")
                .arg(probe.outside.x()).arg(probe.outside.y()).arg(describe(page.pixel(probe.outside)));
    }
    return {};
}

// Slot 0 is refused along with out-of-range slots. A non-empty drawn size replaces the slot's size
// and keeps its top-left corner. printedSlot and checkCard run with their default resolutions and
// tolerance.
QString checkSlot(const QImage &page, const std::vector<TemplateSlot> &layout, int slot, const Quarters &card,
                  const tess::printer::PrintMargins &margins, QSize drawn)
{
    if (slot < 1 || size_t(slot) >= layout.size())
        return QStringLiteral("slot %1: the template has no such slot").arg(slot);
    TemplateSlot where = layout[size_t(slot)];
    if (!drawn.isEmpty())
        where.rect.setSize(drawn);
    const QString placed = checkCard(page, printedSlot(where, margins), card);
    return placed.isEmpty() ? QString() : QStringLiteral("slot %1: %2").arg(slot).arg(placed);
}

// Each space-separated token reads page:number=face@WxH. The 1-based page becomes 0-based, the
// face counts as front when it starts with F, and the size stays empty unless exactly two numbers
// follow the @. For example, 2:3=F@100x50 gives page 1, number 3, front, 100 x 50.
std::vector<PrintedCard> printedCards(const QString &written)
{
    std::vector<PrintedCard> cards;
    for (const QString &card : written.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString what = card.section(QLatin1Char('='), 1);
        const QStringList size = what.section(QLatin1Char('@'), 1).split(QLatin1Char('x'));
        cards.push_back({card.section(QLatin1Char(':'), 0, 0).toInt() - 1,
                         card.section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0).toInt(),
                         what.startsWith(QLatin1Char('F')),
                         size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize()});
    }
    return cards;
}

// The highest 0-based page plus one, so an empty list gives 0 and a single card on page 2 counts
// as three pages.
int pagesOf(const std::vector<PrintedCard> &cards)
{
    int pages = 0;
    for (const PrintedCard &card : cards)
        pages = std::max(pages, card.page + 1);
    return pages;
}

TargetRun::TargetRun(const QStringList &templates)
{
    // ready records whether both folders are valid and the templates were copied. The application
    // folder is pointed at the app folder either way.
    ready = app.isValid() && out.isValid() && testenv::copyAppData(app.path(), templates);
    tess::app::setApplicationFolderForTesting(app.path());
    front.currentLayer().setBitmap(quarterCard(QSize(1000, 600), kFront));
    back.currentLayer().setBitmap(quarterCard(QSize(900, 560), kBack));
    for (tess::imaging::LayeredImage &row : rows)
        loadSheetRow(row);
}

// Clears the test application folder so that later tests do not see this run's folder.
TargetRun::~TargetRun()
{
    tess::app::setApplicationFolderForTesting(QString());
}

tess::printing::CardSources TargetRun::sources(tess::printing::PrintingWindow window)
{
    tess::printing::CardSources sources{window, front, back, printer, nullptr};
    // Sheet rows are filled in only for the PDF window.
    if (window == tess::printing::PrintingWindow::Pdf)
        for (size_t i = 0; i < rows.size(); ++i)
            sources.sheetRows[i] = &rows[i];
    return sources;
}

std::optional<tess::printing::PrintOutcome> TargetRun::run(int code, tess::printing::PrintingWindow window)
{
    return tess::printing::runPrintTarget(code, sources(window));
}

QString describe(QRgb colour)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

QString describe(const std::optional<tess::printing::PrintOutcome> &outcome)
{
    using Status = tess::printing::PrintOutcome::Status;
    // An empty optional is reported as no print job having run.
    if (!outcome)
        return QStringLiteral("no print job ran");
    switch (outcome->status) {
    case Status::Printed: return QStringLiteral("printed");
    case Status::TemplateMissing: return QStringLiteral("template missing");
    case Status::SheetRowInvalid: return QStringLiteral("sheet row invalid");
    case Status::Cancelled: return QStringLiteral("cancelled");
    case Status::WrongLayerCount: return QStringLiteral("wrong layer count");
    case Status::Failed: return QStringLiteral("failed: ") + outcome->error;
    case Status::AnotherPrintRunning: return QStringLiteral("another print was running");
    }
    // Reached only for a status outside the cases listed.
    return QStringLiteral("unknown outcome");
}

} // namespace printjobtest
