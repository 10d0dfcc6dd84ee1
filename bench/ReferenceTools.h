#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <map>
#include <string>

// The yardstick for the PDF benchmarks: poppler's own pdftoppm rendering page 1
// of the same file at 300 DPI, in the same run on the same machine.
namespace benchdoc {

void runPdftoppmPage1(benchmark::State &state, const QString &pdf);

// Console output plus one line with the ratio of benchmark `ours` to `reference`
// (medians when the run has repetitions).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter(std::string ours, std::string reference, std::string label);
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    std::string m_ours;
    std::string m_reference;
    std::string m_label;
    std::map<std::string, double> m_ms;
};

} // namespace benchdoc
