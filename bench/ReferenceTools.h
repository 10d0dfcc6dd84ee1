#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

// The yardsticks of the PDF benchmarks: the fastest tools an operator could
// render page 1 at 300 DPI with instead, poppler's pdftoppm and MuPDF's mutool,
// run on the same file in the same run on the same machine, whole processes.
namespace benchdoc {

// Runs `program` with `arguments` once per iteration, timed by hand (the
// benchmark takes UseManualTime); the counter "peak_MB" is the largest
// resident size the process reached.
void runTool(benchmark::State &state, const QString &program, const QStringList &arguments);
void runPdftoppmPage1(benchmark::State &state, const QString &pdf);
void runMutoolPage1(benchmark::State &state, const QString &pdf);

// Resident memory of this process, for a peak over a stretch of work.
class PeakMemory
{
public:
    // Forgets the peak so far and takes the present size as the base.
    void start();
    // The peak since start() above the base, in megabytes.
    double megabytesAbove() const;

private:
    long m_baseKb = 0;
};

// What a ratio line compares: two benchmarks by name, and the line's text.
struct Ratio
{
    std::string ours;
    std::string reference;
    std::string label;
};

// Console output, then one line per ratio in the form "<label>: <ours over
// theirs>" for the time (medians when the run has repetitions), and one
// "peak memory, <label>: ..." where both report their peak.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(std::vector<Ratio> ratios);
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    std::vector<Ratio> m_ratios;
    std::map<std::string, double> m_ms;
    std::map<std::string, double> m_peakMb;
};

} // namespace benchdoc
