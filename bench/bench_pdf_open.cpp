// Opening an identity document and rendering page 1 at 300 DPI, the wait the
// operator sits through after choosing a PDF, against poppler's own pdftoppm
// doing the same render on the same file.
#include "IdentityDocument.h"
#include "platform/pdf/PageImage.h"
#include "platform/pdf/PdfDocument.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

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
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) {
        state.SkipWithError("pdftoppm (poppler-utils) is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(tool, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"),
                             QStringLiteral("-l"), QStringLiteral("1"), g_pdf});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
    }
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

// Console output plus the ratio of our open-and-render to pdftoppm.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.benchmark_name();
            // With repetitions the median stands for the benchmark.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                m_ms[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto ours = m_ms.find("BM_OpenAndRenderPage1");
        const auto tool = m_ms.find("BM_Pdftoppm");
        if (ours != m_ms.end() && tool != m_ms.end() && tool->second > 0)
            std::printf("open + render page 1 / pdftoppm: %.2f\n", ours->second / tool->second);
    }

private:
    std::map<std::string, double> m_ms;
};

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

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
