#include "PdftoppmReference.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace benchdoc {

void runPdftoppmPage1(benchmark::State &state, const QString &pdf)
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
                             QStringLiteral("-l"), QStringLiteral("1"), pdf});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
    }
}

RatioReporter::RatioReporter(std::string ours, std::string reference, std::string label)
    : m_ours(std::move(ours))
    , m_reference(std::move(reference))
    , m_label(std::move(label))
{
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        const std::string name = run.benchmark_name();
        // With repetitions the median stands for the benchmark.
        if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
            m_ms[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    const auto ours = m_ms.find(m_ours);
    const auto reference = m_ms.find(m_reference);
    if (ours != m_ms.end() && reference != m_ms.end() && reference->second > 0)
        std::printf("%s: %.2f\n", m_label.c_str(), ours->second / reference->second);
}

} // namespace benchdoc
