// The print job end to end, as the operator's click runs it: template load, slot
// filling with the slot fit rule, flatten, and the page written as a PDF file.
// The A4 sheet (ten slots) is the heaviest template; the Epson card tray is the
// everyday case. Load and flatten of the A4 sheet are measured on their own too.
//
// The A4 sheet from the sheet rows is also timed as the operator waits for it,
// from "&Print" (the chooser, the two-step fit, the events let through) to the
// finished PDF, against ImageMagick composing the same ten cards onto an A4 page
// at the same slots and writing it as an 8-bit PNG, which a print command takes
// as it is (Debian's ImageMagick is not allowed to write PDF files). The cards
// are of three kinds: busy synthetic ones that no encoder gets an easy ride on,
// the faces of an identity document as the PDF window cuts them, and the faces
// of that document scanned (paper tone and sensor noise).
//
// The flattened sheet of each kind is also written as a PDF page by the print
// document and, in the same way as it printed before, through Qt's own PDF
// engine.
#include "IdentityDocument.h"
#include "OffscreenDesktop.h"
#include "platform/app/AppFolder.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/SlotFit.h"
#include "platform/imaging/psd/PsdFile.h"
#include "platform/printer/PrintDocument.h"
#include "printing/PrintDispatch.h"
#include "printing/PrintJob.h"
#include "printing/TemplateList.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tess;

namespace {

// The printer dialog answered with a PDF file at 600 dpi on A4, and the
// "Print To..." chooser with a click on the A4 sheet; no other dialog is expected.
class PdfFileDialogs final : public DialogSeam
{
public:
    explicit PdfFileDialogs(QString file) : m_file(std::move(file)) {}
    void message(QWidget *, const QString &) override {}
    QString askOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString askSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool printerSetup(QWidget *, QPrinter &printer) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_file);
        printer.setResolution(600);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        return true;
    }
    int exec(QDialog &dialog) override
    {
        auto *button = dialog.findChild<QAbstractButton *>(QStringLiteral("btnPrintOnRozovaFormat"));
        if (!button)
            return QDialog::Rejected;
        button->click();
        return dialog.result();
    }
    void terminateApplication() override {}
    void openUrl(const QUrl &) override {}

private:
    QString m_file;
};

// A card face as extracted from a 300 dpi page, a little larger than the slots so
// that the fit resamples it, and busy enough that no encoder gets an easy ride.
QImage cardFace(int seed)
{
    QImage image(1050, 662, imaging::kOpaqueFormat);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            line[x] = uchar((x * 7 + y * 13 + seed * 31) ^ (x * y >> 5));
    }
    return image;
}

enum class Faces { Busy, Identity, Scanned };

std::string facesName(Faces faces)
{
    switch (faces) {
    case Faces::Busy:
        return "busy faces";
    case Faces::Identity:
        return "identity faces";
    case Faces::Scanned:
        return "scanned faces";
    }
    return {};
}

// Card `i` of a sheet: synthetic, or the identity document's front (even i)
// and back (odd i) as cut from page 1 at 300 DPI.
QImage card(Faces faces, int i)
{
    if (faces == Faces::Busy)
        return cardFace(i);
    static std::map<Faces, std::pair<QImage, QImage>> cut;
    auto found = cut.find(faces);
    if (found == cut.end()) {
        const QImage page =
            benchdoc::pageImage(faces == Faces::Scanned ? benchdoc::Document::Scan : benchdoc::Document::LosslessFaces);
        found = cut.emplace(faces, std::pair{page.copy(benchdoc::kFront).convertToFormat(imaging::kOpaqueFormat),
                                             page.copy(benchdoc::kBack).convertToFormat(imaging::kOpaqueFormat)})
                    .first;
    }
    return i % 2 == 0 ? found->second.first : found->second.second;
}

struct Bench
{
    QTemporaryDir out;
    std::unique_ptr<PdfFileDialogs> dialogs;
    QPrinter printer;
    std::vector<std::unique_ptr<imaging::LayeredImage>> cards;
    std::vector<std::unique_ptr<imaging::LayeredImage>> rows; ///< five sheet rows, two cards each

    explicit Bench(Faces faces = Faces::Busy)
    {
        app::setApplicationFolderForTesting(QStringLiteral(TESS_APP_DIR));
        dialogs = std::make_unique<PdfFileDialogs>(out.filePath(QStringLiteral("page.pdf")));
        setDialogs(dialogs.get());
        for (int i = 0; i < 10; ++i) {
            cards.push_back(std::make_unique<imaging::LayeredImage>());
            cards.back()->currentLayer().setBitmap(card(faces, i));
        }
        for (int i = 0; i < printing::CardSources::kSheetRowCount; ++i) {
            rows.push_back(std::make_unique<imaging::LayeredImage>());
            rows.back()->addLayer(card(faces, 2 * i));
            rows.back()->addLayer(card(faces, 2 * i + 1));
        }
    }

    printing::CardSources sources()
    {
        printing::CardSources sources{printing::PrintingWindow::Pdf, *cards[0], *cards[1], printer, nullptr};
        for (size_t i = 0; i < rows.size(); ++i)
            sources.sheetRows[i] = rows[i].get();
        return sources;
    }
    ~Bench()
    {
        setDialogs(nullptr);
        app::setApplicationFolderForTesting(QString());
    }
};

void report(benchmark::State &state, const printing::PrintOutcome &outcome)
{
    if (outcome.status != printing::PrintOutcome::Status::Printed)
        state.SkipWithError(outcome.error.isEmpty() ? "not printed" : qPrintable(outcome.error));
}

// Ten cards from the five sheet rows into the ten slots of the A4 sheet, each
// fitted by the slot fit rule.
void BM_A4SheetJob(benchmark::State &state)
{
    Bench bench;
    printing::PrintRoutine routine{.templ = *printing::templateInfo(QStringLiteral("df001.dat")),
                                   .pages = {{}},
                                   .flatten = printing::FlattenMoment::Never};
    for (int slot = 1; slot <= 10; ++slot)
        routine.pages.front().push_back({slot, printing::CardSource::sheetRow((slot - 1) / 2, (slot - 1) % 2 + 1)});
    const printing::CardSources sources = bench.sources();
    for (auto _ : state)
        report(state, printing::PrintJob(sources).run(routine));
}

// What the operator waits for: "&Print", "Print Rozova/A4..." in the chooser,
// the ten cards of the sheet rows fitted in two steps, the sheet written.
void A4SheetFromPrint(benchmark::State &state, Faces faces)
{
    Bench bench(faces);
    const printing::CardSources sources = bench.sources();
    for (auto _ : state) {
        int PrintTo = 0;
        const std::optional<printing::PrintOutcome> outcome = printing::pdfPrintClick(sources, PrintTo);
        if (!outcome || PrintTo != 5) {
            state.SkipWithError("the A4 sheet was not chosen");
            break;
        }
        report(state, *outcome);
    }
}

// ImageMagick given the same ten cards (as PPM files, the quickest it reads)
// and the sheet's slots: each card resized (Lanczos) to its slot and composed
// onto a white A4 page at 300 ppi, written as a PNG of 8 bits a channel, as
// ours are (ImageMagick's Q16 build would otherwise write 16).
void ImageMagickA4Sheet(benchmark::State &state, Faces faces)
{
    const QString tool = benchdoc::imageMagick();
    imaging::LayeredImage sheet;
    QTemporaryDir dir;
    if (tool.isEmpty() || !dir.isValid() || !imaging::loadPsdLayers(sheet, QStringLiteral(TESS_APP_DIR "/df001.dat"))) {
        state.SkipWithError("ImageMagick (imagemagick) or df001.dat is missing");
        return;
    }
    const QSize page = sheet.imageSize();
    QStringList arguments{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(page.width()).arg(page.height()),
                          QStringLiteral("xc:white"), QStringLiteral("-filter"), QStringLiteral("Lanczos")};
    for (int slot = 1; slot <= 10; ++slot) {
        const QString file = dir.filePath(QStringLiteral("card%1.ppm").arg(slot));
        if (!card(faces, slot - 1).save(file)) {
            state.SkipWithError("cannot write the cards");
            return;
        }
        const QRect at = sheet.layer(slot).rect();
        arguments << QStringLiteral("(") << file << QStringLiteral("-resize")
                  << QStringLiteral("%1x%2!").arg(at.width()).arg(at.height()) << QStringLiteral(")")
                  << QStringLiteral("-geometry") << QStringLiteral("+%1+%2").arg(at.x()).arg(at.y())
                  << QStringLiteral("-composite");
    }
    arguments << QStringLiteral("-units") << QStringLiteral("PixelsPerInch") << QStringLiteral("-density")
              << QStringLiteral("300") << QStringLiteral("-depth") << QStringLiteral("8")
              << dir.filePath(QStringLiteral("sheet.png"));
    for (auto _ : state) {
        QProcess process;
        process.start(tool, arguments);
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("ImageMagick failed");
            return;
        }
    }
}

// Code 3, the Epson card tray: one card, not turned.
void EpsonTrayJob(benchmark::State &state, Faces faces)
{
    Bench bench(faces);
    const printing::CardSources sources = bench.sources();
    for (auto _ : state)
        report(state, printing::runPrintTarget(printing::PrintTarget::EpsonFront, sources));
}

// Code 1, the Canon card tray: the same with the quarter turn there and back.
void BM_CanonTrayJob(benchmark::State &state)
{
    Bench bench;
    const printing::CardSources sources = bench.sources();
    for (auto _ : state)
        report(state, printing::runPrintTarget(printing::PrintTarget::CanonFront, sources));
}

void BM_A4SheetLoad(benchmark::State &state)
{
    const QString path = QStringLiteral(TESS_APP_DIR "/df001.dat");
    for (auto _ : state) {
        imaging::LayeredImage templ;
        if (!imaging::loadPsdLayers(templ, path))
            state.SkipWithError("df001.dat does not load");
        benchmark::DoNotOptimize(templ.layerCount());
    }
}

void BM_A4SheetFlatten(benchmark::State &state)
{
    imaging::LayeredImage loaded;
    if (!imaging::loadPsdLayers(loaded, QStringLiteral(TESS_APP_DIR "/df001.dat")))
        state.SkipWithError("df001.dat does not load");
    for (auto _ : state) {
        QImage page = loaded.renderOpaque();
        benchmark::DoNotOptimize(page.constBits());
    }
}

// The A4 sheet of the ten cards, flattened as the job flattens it.
QImage filledSheet(Faces faces, imaging::LayeredImage &templ)
{
    if (!imaging::loadPsdLayers(templ, QStringLiteral(TESS_APP_DIR "/df001.dat")))
        return {};
    for (int slot = 1; slot <= 10; ++slot)
        if (!imaging::placeCardInSlot(templ, slot, imaging::Layer(card(faces, slot - 1))))
            return {};
    return templ.renderOpaque(QImage::Format_RGB32);
}

// Printing alone: the flattened A4 sheet, in the form the job hands the
// printer, written as a PDF page by the print document.
void A4SheetPage(benchmark::State &state, Faces faces)
{
    Bench bench;
    imaging::LayeredImage templ;
    const QImage page = filledSheet(faces, templ);
    dialogs().printerSetup(nullptr, bench.printer);
    for (auto _ : state) {
        QString error;
        if (page.isNull() || !printer::printImage(bench.printer, page, {templ.dpiX(), templ.dpiY()}, {}, &error))
            state.SkipWithError(page.isNull() ? "df001.dat does not load" : qPrintable(error));
    }
}

// The same page through Qt's PDF engine, as the print document painted it
// before: the picture drawn losslessly into its rectangle on the printer.
void A4SheetPageThroughQt(benchmark::State &state, Faces faces)
{
    Bench bench;
    imaging::LayeredImage templ;
    const QImage page = filledSheet(faces, templ);
    dialogs().printerSetup(nullptr, bench.printer);
    bench.printer.setFullPage(true);
    const double scale = bench.printer.resolution() / templ.dpiX();
    const QRectF target(0, 0, page.width() * scale, page.height() * scale);
    for (auto _ : state) {
        QPainter painter;
        if (page.isNull() || !painter.begin(&bench.printer)) {
            state.SkipWithError("cannot paint the page");
            return;
        }
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.drawImage(target, page);
        painter.end();
    }
}

void BM_A4SheetPrint(benchmark::State &state)
{
    Bench bench;
    imaging::LayeredImage loaded;
    if (!imaging::loadPsdLayers(loaded, QStringLiteral(TESS_APP_DIR "/df001.dat")))
        state.SkipWithError("df001.dat does not load");
    const QImage page = loaded.renderOpaque(QImage::Format_RGB32);
    dialogs().printerSetup(nullptr, bench.printer);
    for (auto _ : state) {
        QString error;
        if (!printer::printImage(bench.printer, page, {loaded.dpiX(), loaded.dpiY()}, {}, &error))
            state.SkipWithError(qPrintable(error));
    }
}

} // namespace

BENCHMARK(BM_A4SheetJob)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CanonTrayJob)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_A4SheetLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_A4SheetFlatten)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_A4SheetPrint)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    std::vector<benchdoc::RatioReporter::Pair> pairs;
    for (Faces faces : {Faces::Busy, Faces::Identity, Faces::Scanned}) {
        const std::string kind = facesName(faces);
        const auto add = [&](const std::string &name, void (*run)(benchmark::State &, Faces)) {
            benchmark::RegisterBenchmark(name.c_str(), run, faces)->Unit(benchmark::kMillisecond)->UseRealTime();
            return name;
        };
        // The busy faces' line reads as it always has, so runs compare side by side.
        const std::string sheet = faces == Faces::Busy ? "A4 sheet from &Print to PDF"
                                                       : "A4 sheet from &Print to PDF, " + kind;
        pairs.push_back({add("A4 sheet from &Print, " + kind, A4SheetFromPrint),
                         add("ImageMagick A4 sheet, " + kind, ImageMagickA4Sheet), sheet + " / ImageMagick"});
        pairs.push_back({add("A4 sheet page to PDF, " + kind, A4SheetPage),
                         add("A4 sheet page through Qt's PDF engine, " + kind, A4SheetPageThroughQt),
                         "A4 sheet page to PDF, " + kind + " / Qt's PDF engine"});
        add("Epson tray job, " + kind, EpsonTrayJob);
    }
    std::vector<char *> args = benchdoc::withInterleavedRepetitions(argc, argv, 5);
    return benchdoc::runWithApplication(int(args.size()) - 1, args.data(), pairs);
}
