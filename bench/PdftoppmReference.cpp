/*
 * Runs the reference renderers and compares them with the program's own benchmarks. For each
 * benchmark iteration, runTool finds a tool on PATH and starts it through the TESS_TOOL_LAUNCHER
 * helper, which prints the run's milliseconds and peak kilobytes. Those figures become the manual
 * iteration time and the peak_MB counter. PeakMemory and residentMegabytes read this process's own
 * figures from /proc/self/status. RatioReporter records each benchmark's time and peak as runs are
 * reported, and Finalize prints the ratios for the configured pairs.
 */
#include "PdftoppmReference.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace benchdoc {

namespace {

// Returns the first number after `field` in /proc/self/status, whose memory lines read like
// "VmRSS:    12345 kB"; returns 0 when the file cannot be opened or the field is absent.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wanted(field);
    // readLine returns an empty array at the end of the file, which ends the loop.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// What `mutool run` draws the areas with: page 1 at 300 DPI from the page
// area's top-left corner, each area into a white picture of its own, the page
// read once into a display list as the program reads it.
const char kMutoolAreasScript[] = R"(var page = new Document(scriptArgs[0]).loadPage(0);
var bounds = page.bound();
var ctm = Concat(Translate(-bounds[0], -bounds[1]), Scale(300 / 72, 300 / 72));
var list = page.toDisplayList();
for (var i = 1; i + 3 < scriptArgs.length; i += 4) {
  var x = +scriptArgs[i], y = +scriptArgs[i + 1];
  var area = new Pixmap(DeviceRGB, [x, y, x + +scriptArgs[i + 2], y + +scriptArgs[i + 3]], false);
  area.clear(255);
  var device = new DrawDevice(Identity, area);
  list.run(device, ctm);
  device.close();
}
)";

} // namespace

// Runs the tool once through the launcher built beside the benchmarks, so
// that its peak is its own.
bool runProcess(const QString &tool, const QStringList &arguments, double &ms, long &peakKb)
{
    QProcess launcher;
    // The launcher receives the tool path first and the tool's arguments after it.
    launcher.start(QStringLiteral(TESS_TOOL_LAUNCHER), QStringList{tool} + arguments);
    // Each run may take at most two minutes; a timeout, a crash or a non-zero exit counts as
    // failure.
    if (!launcher.waitForFinished(120000) || launcher.exitStatus() != QProcess::NormalExit || launcher.exitCode() != 0)
        return false;
    // The output must be exactly two space-separated figures, e.g. "412.5 98304": milliseconds,
    // then peak kilobytes.
    const QList<QByteArray> figures = launcher.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2)
        return false;
    ms = figures[0].toDouble();
    peakKb = figures[1].toLong();
    return true;
}

void runTool(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    // The tool is looked up on PATH once, before the loop, so a missing tool skips the benchmark
    // without running any iteration.
    const QString tool = QStandardPaths::findExecutable(program);
    if (tool.isEmpty()) {
        state.SkipWithError("the tool is not installed");
        return;
    }
    long peakKb = 0;
    for (auto _ : state) {
        double ms = 0;
        long runPeakKb = 0;
        if (!runProcess(tool, arguments, ms, runPeakKb)) {
            state.SkipWithError("the tool failed");
            // Returning leaves the iteration loop after the skip, and the benchmark reports an
            // error instead of a time.
            return;
        }
        // SetIterationTime takes seconds, hence ms / 1e3, e.g. 412.5 ms becomes 0.4125 s.
        state.SetIterationTime(ms / 1e3);
        // Only the largest peak of the iterations is kept, not an average.
        peakKb = std::max(peakKb, runPeakKb);
    }
    // e.g. a peak of 204800 kB gives 200 MB.
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}

void runPdftoppmPage1(benchmark::State &state, const QString &pdf)
{
    // -r 300 with -f 1 -l 1 renders page 1 only, at 300 DPI.
    runTool(state, QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), pdf});
}

void runMutoolPage1(benchmark::State &state, const QString &pdf)
{
    // Without an output file mutool renders the page and writes nothing.
    runTool(state, QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-r"), QStringLiteral("300"), pdf,
                                              QStringLiteral("1")});
}

void runMutoolAreas(benchmark::State &state, const QString &pdf, const QList<QRect> &areas)
{
    // The script name is derived from the PDF, e.g. doc.pdf gives doc.pdf.areas.js, and the file
    // is overwritten on each call.
    const QString script = pdf + QStringLiteral(".areas.js");
    QFile file(script);
    // QFile::write with a C string writes up to the terminating null, so the whole script goes
    // out.
    if (!file.open(QIODevice::WriteOnly) || file.write(kMutoolAreasScript) < 0) {
        state.SkipWithError("cannot write the mutool script");
        return;
    }
    // Closing flushes the script before mutool reads it.
    file.close();
    // After the script and the PDF come four numbers per area (x, y, width, height), which the
    // script reads in steps of four from scriptArgs[1].
    QStringList arguments{QStringLiteral("run"), script, pdf};
    for (const QRect &area : areas)
        arguments << QString::number(area.x()) << QString::number(area.y()) << QString::number(area.width())
                  << QString::number(area.height());
    runTool(state, QStringLiteral("mutool"), arguments);
}

QString imageMagick()
{
    // The first name found is used, so "magick" is preferred over the versioned and plain
    // "convert".
    for (const char *name : {"magick", "convert-im6.q16", "convert"})
        if (const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(name)); !tool.isEmpty())
            return tool;
    return QString();
}

std::vector<char *> withInterleavedRepetitions(int argc, char **argv, int repetitions)
{
    // The flags are static because the returned vector keeps pointers to them after this function
    // returns.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    // repeat is static for the same reason, and each call rewrites its text.
    static std::string repeat;
    repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::vector<char *> args{argv[0], interleave, repeat.data(), aggregates};
    // The caller's arguments come after the defaults so that they override them.
    args.insert(args.end(), argv + 1, argv + argc);
    // The trailing null is not part of the argument count, so the count to pass on is size() - 1.
    args.push_back(nullptr);
    return args;
}

double residentMegabytes()
{
    return double(statusKb("VmRSS:")) / 1024.0;
}

void PeakMemory::start()
{
    // Writing 5 resets the peak resident size the kernel keeps for the process.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    // The base is the current resident size, so with a base of 100 MB and a later peak of 160 MB,
    // megabytesAbove gives 60.
    m_baseKb = statusKb("VmRSS:");
}

double PeakMemory::megabytesAbove() const
{
    return double(statusKb("VmHWM:") - m_baseKb) / 1024.0;
}

RatioReporter::RatioReporter(std::string ours, std::string reference, std::string label)
    : m_pairs{{std::move(ours), std::move(reference), std::move(label)}}
{
}

RatioReporter::RatioReporter(std::vector<Pair> pairs)
    : m_pairs(std::move(pairs))
{
}

void RatioReporter::compareAboveStartUp(const std::string &label, const Pair &startUps)
{
    // A second call with the same label replaces the earlier start-up pair.
    m_startUps[label] = startUps;
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // With repetitions the median stands for the benchmark.
        if (run.error_occurred || !(run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
            continue;
        // Figures are keyed by function name, the name a Pair refers to; a later run under the
        // same function name overwrites an earlier one.
        const std::string &name = run.run_name.function_name;
        // The time is in the run's own time unit, so both benchmarks of a pair need the same unit
        // for the ratio to mean anything.
        m_ms[name] = run.GetAdjustedRealTime();
        if (const auto peak = run.counters.find("peak_MB"); peak != run.counters.end())
            m_peakMb[name] = peak->second.value;
    }
    // The console output is passed on unchanged after the figures are recorded.
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    // The console summary prints first, so the ratio lines follow it.
    ConsoleReporter::Finalize();
    const auto line = [](const std::map<std::string, double> &values, const Pair &pair, const char *what) {
        const auto ours = values.find(pair.ours);
        const auto reference = values.find(pair.reference);
        // A pair is skipped when either side never reported or the reference is not positive; e.g.
        // 150 ms over 300 ms prints 0.50.
        if (ours != values.end() && reference != values.end() && reference->second > 0)
            std::printf("%s%s: %.2f\n", what, pair.label.c_str(), ours->second / reference->second);
    };
    for (const Pair &pair : m_pairs)
        line(m_ms, pair, "");
    for (const Pair &pair : m_pairs)
        line(m_peakMb, pair, "peak memory, ");
    // -1 marks a benchmark that reported no peak counter.
    const auto peak = [this](const std::string &name) {
        const auto found = m_peakMb.find(name);
        return found == m_peakMb.end() ? -1.0 : found->second;
    };
    for (const Pair &pair : m_pairs) {
        const auto startUps = m_startUps.find(pair.label);
        if (startUps == m_startUps.end())
            continue;
        const double ours = peak(pair.ours) - peak(startUps->second.ours);
        const double reference = peak(pair.reference) - peak(startUps->second.reference);
        // Every peak must be present and the reference must exceed its start-up peak; e.g. ours
        // 180 - 100 = 80 against reference 300 - 140 = 160 prints 0.50.
        if (peak(pair.ours) > 0 && peak(pair.reference) > 0 && peak(startUps->second.ours) > 0
            && peak(startUps->second.reference) > 0 && reference > 0)
            std::printf("peak memory above start-up, %s: %.2f\n", pair.label.c_str(), ours / reference);
    }
}

} // namespace benchdoc
