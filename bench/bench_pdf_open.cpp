// The PDF layer's share of the wait after choosing a PDF: opening an identity
// document and rendering page 1 at 300 DPI in one piece, and the two card faces
// alone, against the tools an operator could render the page with instead.
#include "IdentityDocument.h"
#include "PdftoppmReference.h"
#include "platform/pdf/PdfDocument.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString g_pdf;

void BM_OpenAndRenderPage1(benchmark::State &state)
{
    for (auto _ : state) {
        tess::pdf::PdfDocument doc;
        if (doc.open(g_pdf) != tess::pdf::OpenResult::Opened) {
            state.SkipWithError("the test document does not open");
            return;
        }
        const QImage page = doc.renderPage1();
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_OpenAndRenderPage1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thread, one document object, both faces one after the other.
void BM_OpenAndRenderFaces(benchmark::State &state)
{
    for (auto _ : state) {
        tess::pdf::PdfDocument doc;
        if (doc.open(g_pdf) != tess::pdf::OpenResult::Opened) {
            state.SkipWithError("the test document does not open");
            return;
        }
        for (const QRect &face : {benchdoc::kFront, benchdoc::kBack}) {
            const QImage image = doc.renderPage1Area(face);
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(BM_OpenAndRenderFaces)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mutool(benchmark::State &state)
{
    benchdoc::runMutoolPage1(state, g_pdf);
}
BENCHMARK(BM_Mutool)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_Pdftoppm(benchmark::State &state)
{
    benchdoc::runPdftoppmPage1(state, g_pdf);
}
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTemporaryDir dir;
    g_pdf = dir.filePath(QStringLiteral("identity.pdf"));
    if (!dir.isValid() || !benchdoc::makeIdentityPdf(g_pdf)) {
        std::fprintf(stderr, "cannot write the test document\n");
        return 1;
    }

    benchdoc::RatioReporter reporter({{"BM_OpenAndRenderPage1", "BM_Mutool", "open + render page 1 / mutool"},
                                      {"BM_OpenAndRenderPage1", "BM_Pdftoppm", "open + render page 1 / pdftoppm"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
