// Opening an identity document and rendering page 1 at 300 DPI, the wait the
// operator sits through after choosing a PDF, against poppler's own pdftoppm
// doing the same render on the same file.
#include "IdentityDocument.h"
#include "PdftoppmReference.h"
#include "platform/pdf/PageImage.h"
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

void BM_Pdftoppm(benchmark::State &state)
{
    benchdoc::runPdftoppmPage1(state, g_pdf);
}
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The share of the conversion from poppler's 32-bit image to the page image.
void BM_ToPageImage(benchmark::State &state)
{
    QImage rendered(2480, 3508, QImage::Format_RGB32);
    rendered.fill(QColor(200, 180, 160));
    for (auto _ : state) {
        const QImage page = tess::pdf::toPageImage(rendered, rendered.size());
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_ToPageImage)->Unit(benchmark::kMillisecond)->UseRealTime();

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

    benchdoc::RatioReporter reporter("BM_OpenAndRenderPage1", "BM_Pdftoppm", "open + render page 1 / pdftoppm");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
