// The PDF layer's share of the wait after choosing a PDF, as whole processes
// on both sides: opening an identity document and rendering page 1 at 300 DPI
// as the window does (the two card faces, and the rest of the page beside them),
// against the tools an operator could render the page with instead. Three
// documents: card pictures stored losslessly, stored as JPEG, and a page that
// is one 300-ppi scan.
//
// Ours runs as this program started again with the work to do, with the
// program's allocator set-up; each pair does the same work with the same
// output: the faces alone against mutool drawing only the face rectangles,
// the whole page with no output against mutool's, the whole page written as a
// PPM against pdftoppm's. Beside them, each side's start-up alone: the time
// and memory a process takes before it does anything. Qt's libraries make
// ours the larger, whatever the work: beside the whole-process peaks against
// mutool stand the peaks above each side's start-up.
#include "IdentityDocument.h"
#include "PdftoppmReference.h"
#include "platform/app/Memory.h"
#include "platform/pdf/PageRender.h"
#include "platform/pdf/PdfDocument.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// The option that makes this program ours side of a pair: `--render <pdf> <what>`.
constexpr char kRender[] = "--render";

// What our process does, named as on its command line.
constexpr char kStart[] = "start";   ///< nothing: its start-up alone
constexpr char kFaces[] = "faces";   ///< the two faces, then it ends
constexpr char kPage[] = "page";     ///< the whole page, no output
constexpr char kPagePpm[] = "ppm";   ///< the whole page written to standard output as a PPM

bool writePpm(const QImage &page)
{
    std::printf("P6\n%d %d\n255\n", page.width(), page.height());
    const size_t rowBytes = size_t(page.width()) * 3;
    for (int y = 0; y < page.height(); ++y) {
        if (std::fwrite(page.constScanLine(y), 1, rowBytes, stdout) != rowBytes)
            return false;
    }
    return std::fflush(stdout) == 0;
}

// Our side: open the document and render its page as the window does.
int renderProcess(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString pdf = QString::fromLocal8Bit(argv[2]);
    const char *what = argv[3];
    if (std::strcmp(what, kStart) == 0)
        return 0;
    tess::pdf::PdfDocument document;
    if (document.open(pdf) != tess::pdf::OpenResult::Opened)
        return 1;
    tess::pdf::PageRender render(document, {benchdoc::kFront, benchdoc::kBack});
    if (std::strcmp(what, kFaces) == 0)
        return render.cut(benchdoc::kFront).isNull() || render.cut(benchdoc::kBack).isNull() ? 1 : 0;
    const QImage page = render.page();
    if (page.isNull())
        return 1;
    if (std::strcmp(what, kPagePpm) == 0)
        return writePpm(page) ? 0 : 1;
    return 0;
}

void runOurs(benchmark::State &state, const QString &pdf, const char *what)
{
    benchdoc::runTool(state, QCoreApplication::applicationFilePath(),
                      {QLatin1String(kRender), pdf, QLatin1String(what)});
}

} // namespace

int main(int argc, char **argv)
{
    tess::app::setUpAllocator();
    if (argc == 4 && std::strcmp(argv[1], kRender) == 0)
        return renderProcess(argc, argv);

    std::vector<char *> args = benchdoc::withInterleavedRepetitions(argc, argv, 9);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The documents are drawn with Qt's PDF writer, which needs fonts.
    QGuiApplication application(argc, argv);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::vector<benchdoc::RatioReporter::Pair> ratios;
    std::vector<std::string> againstMutool; ///< the labels of the pairs against mutool
    const QString nothing = dir.filePath(QStringLiteral("nothing.js"));
    if (QFile script(nothing); !script.open(QIODevice::WriteOnly))
        return 1;
    benchmark::RegisterBenchmark("ours start-up", runOurs, nothing, kStart)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("mutool start-up", benchdoc::runTool, QStringLiteral("mutool"),
                                 QStringList{QStringLiteral("run"), nothing})
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    ratios.push_back({"ours start-up", "mutool start-up", "start-up alone, ours / mutool"});
    for (const benchdoc::Document kind :
         {benchdoc::Document::LosslessFaces, benchdoc::Document::JpegFaces, benchdoc::Document::Scan}) {
        const std::string name = benchdoc::documentName(kind);
        const QString pdf = dir.filePath(QString::fromStdString(name).replace(QLatin1Char(' '), QLatin1Char('-')) + ".pdf");
        if (!benchdoc::makeIdentityPdf(pdf, kind)) {
            std::fprintf(stderr, "cannot write the test document\n");
            return 1;
        }
        const auto manual = [](benchmark::internal::Benchmark *b) {
            b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
        };
        manual(benchmark::RegisterBenchmark(("ours faces/" + name).c_str(), runOurs, pdf, kFaces));
        manual(benchmark::RegisterBenchmark(("ours page/" + name).c_str(), runOurs, pdf, kPage));
        manual(benchmark::RegisterBenchmark(("ours page as PPM/" + name).c_str(), runOurs, pdf, kPagePpm));
        manual(benchmark::RegisterBenchmark(("mutool faces/" + name).c_str(), benchdoc::runMutoolAreas, pdf,
                                            QList<QRect>{benchdoc::kFront, benchdoc::kBack}));
        manual(benchmark::RegisterBenchmark(("mutool/" + name).c_str(), benchdoc::runMutoolPage1, pdf));
        manual(benchmark::RegisterBenchmark(("pdftoppm/" + name).c_str(), benchdoc::runPdftoppmPage1, pdf));
        ratios.push_back({"ours faces/" + name, "mutool faces/" + name,
                          "open + render the faces, " + name + " / mutool drawing the faces"});
        ratios.push_back({"ours page/" + name, "mutool/" + name, "open + render page 1, " + name + " / mutool"});
        againstMutool.push_back(ratios[ratios.size() - 2].label);
        againstMutool.push_back(ratios.back().label);
        ratios.push_back({"ours page as PPM/" + name, "pdftoppm/" + name,
                          "open + render page 1 as PPM, " + name + " / pdftoppm"});
    }

    benchdoc::RatioReporter reporter(std::move(ratios));
    for (const std::string &label : againstMutool)
        reporter.compareAboveStartUp(label, {"ours start-up", "mutool start-up", ""});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
