/*
 * Runs reference tools directly with posix_spawn and measures them. runOnce spawns the program
 * with its output discarded and reads its peak resident size from wait4's resource usage. runTool
 * repeats that for each benchmark iteration and reports the largest peak as peak_MB, while
 * PeakMemory reads this process's own figures from /proc/self/status. RatioReporter records each
 * benchmark's time and peak and, after the console output, prints ratio lines for its pairs.
 */
#include "ReferenceTools.h"

#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// environ is the POSIX process environment, passed on so the tool sees this program's variables.
extern char **environ;

namespace benchdoc {

namespace {

// Starts the tool with its output thrown away and waits for it; false when it
// could not run or failed. `peakKb` is its largest resident size.
bool runOnce(const QByteArray &program, const QList<QByteArray> &arguments, long &peakKb)
{
    // argv[0] is the tool's path; const_cast fits posix_spawn's char *const[] parameter, and the
    // byte arrays stay alive for the whole call.
    std::vector<char *> argv{const_cast<char *>(program.constData())};
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and errors go to /dev/null so the tool's text does not mix into the benchmark's
    // console.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so `program` must be a path, which runTool resolves with
    // findExecutable. A non-zero return is an error number and means the child never started.
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    // The actions can be destroyed now because the child has already received them.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage{};
    // wait4 waits for this child only and fills `usage` with its resource use.
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    // On Linux ru_maxrss is in kilobytes.
    peakKb = usage.ru_maxrss;
    // Being killed by a signal or exiting non-zero counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Returns the first number after `field` in /proc/self/status, e.g. "VmHWM:   20480 kB" gives
// 20480; returns 0 when the file or the field is missing.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wanted(field);
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

} // namespace

void runTool(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    const QString tool = QStandardPaths::findExecutable(program);
    if (tool.isEmpty()) {
        state.SkipWithError("the tool is not installed");
        return;
    }
    QList<QByteArray> args;
    for (const QString &argument : arguments)
        args.append(QFile::encodeName(argument));
    long peakKb = 0;
    for (auto _ : state) {
        long runPeakKb = 0;
        // Each iteration spawns a whole process and waits for it.
        if (!runOnce(QFile::encodeName(tool), args, runPeakKb)) {
            state.SkipWithError("the tool failed");
            return;
        }
        // Only the largest peak of the iterations is kept.
        peakKb = std::max(peakKb, runPeakKb);
    }
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}

void runPdftoppmPage1(benchmark::State &state, const QString &pdf)
{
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

void PeakMemory::start()
{
    // Writing 5 resets the peak resident size the kernel keeps for the process.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If clear_refs cannot be written, the kernel's peak is not reset, so an earlier, higher peak
    // can show.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    m_baseKb = statusKb("VmRSS:");
}

double PeakMemory::megabytesAbove() const
{
    // Both figures are in kB, e.g. a base of 51200 and a peak of 112640 give 60 MB.
    return double(statusKb("VmHWM:") - m_baseKb) / 1024.0;
}

RatioReporter::RatioReporter(std::vector<Ratio> ratios)
    : m_ratios(std::move(ratios))
{
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // With repetitions the median stands for the benchmark.
        if (run.error_occurred || !(run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
            continue;
        const std::string &name = run.run_name.function_name;
        // The time is in the run's own time unit, so a pair compares two benchmarks that use the
        // same unit.
        m_ms[name] = run.GetAdjustedRealTime();
        if (const auto peak = run.counters.find("peak_MB"); peak != run.counters.end())
            m_peakMb[name] = peak->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    const auto line = [](const std::map<std::string, double> &values, const Ratio &ratio, const char *what) {
        const auto ours = values.find(ratio.ours);
        const auto reference = values.find(ratio.reference);
        // A ratio is skipped if either benchmark has no figure or the reference is not positive;
        // e.g. 80 ms over 200 ms prints 0.40.
        if (ours != values.end() && reference != values.end() && reference->second > 0)
            std::printf("%s%s: %.2f\n", what, ratio.label.c_str(), ours->second / reference->second);
    };
    for (const Ratio &ratio : m_ratios)
        line(m_ms, ratio, "");
    for (const Ratio &ratio : m_ratios)
        line(m_peakMb, ratio, "peak memory, ");
}

} // namespace benchdoc
