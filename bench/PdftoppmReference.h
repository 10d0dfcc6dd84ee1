#pragma once

#include <benchmark/benchmark.h>

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

// The yardsticks of the PDF benchmarks: the fastest tools an operator could
// render page 1 at 300 DPI with instead, poppler's pdftoppm and MuPDF's mutool,
// run on the same file in the same run on the same machine, whole processes.
namespace benchdoc {

// Runs `program` (a path) with `arguments` once as a process of its own: how
// long it ran and the largest resident size it reached. False when it could
// not run or failed.
bool runProcess(const QString &program, const QStringList &arguments, double &ms, long &peakKb);
// Runs `program` with `arguments` once per iteration, timed by hand (the
// benchmark takes UseManualTime); the counter "peak_MB" is the largest
// resident size the process reached.
void runTool(benchmark::State &state, const QString &program, const QStringList &arguments);
void runPdftoppmPage1(benchmark::State &state, const QString &pdf);
void runMutoolPage1(benchmark::State &state, const QString &pdf);
// mutool drawing only `areas` of page 1 at 300 DPI (pixels of the page image),
// each into a picture of its own, as the program's faces: a script of `mutool
// run` written beside `pdf`. Nothing is written out.
void runMutoolAreas(benchmark::State &state, const QString &pdf, const QList<QRect> &areas);
// ImageMagick's command, "magick" or an older release's "convert"; empty when
// it is not installed.
QString imageMagick();

// The resident size of this process now, in megabytes.
double residentMegabytes();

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

// The command line with interleaved repetitions in front, reported as their
// aggregates, so that a machine busy for a while slows every contestant alike.
// The flags given on the command line come after and win. The last element is
// the null that ends an argv.
std::vector<char *> withInterleavedRepetitions(int argc, char **argv, int repetitions);

// Console output, then one line per pair in the form "<label>: <ours over
// theirs>" for the time (medians when the run has repetitions), and one
// "peak memory, <label>: ..." where both report their peak (counter "peak_MB").
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // What a ratio line compares: two benchmarks by registered name, and the line's text.
    struct Pair
    {
        std::string ours;
        std::string reference;
        std::string label;
    };

    RatioReporter(std::string ours, std::string reference, std::string label);
    explicit RatioReporter(std::vector<Pair> pairs);
    // For the pair labelled `label`, also "peak memory above start-up,
    // <label>: ...": each side's peak less the peak of its start-up alone, the
    // benchmarks `ours` and `reference` of `startUps`.
    void compareAboveStartUp(const std::string &label, const Pair &startUps);
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    std::vector<Pair> m_pairs;
    std::map<std::string, Pair> m_startUps; ///< by label
    std::map<std::string, double> m_ms;
    std::map<std::string, double> m_peakMb;
};

} // namespace benchdoc
