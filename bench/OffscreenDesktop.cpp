/*
 * Sets up Qt's offscreen platform and a benchmark main for window code. useOffscreenDesktop writes
 * a one-screen JSON config and points QT_QPA_PLATFORM at it. runWithApplication creates the
 * QApplication, runs the requested Google Benchmark cases and prints ratio lines through
 * RatioReporter.
 */
#include "OffscreenDesktop.h"

#include <QApplication>
#include <QFile>

namespace benchdoc {

bool useOffscreenDesktop(const QString &folder, QSize size)
{
    // A platform that is already set takes precedence, and nothing is written.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    const QString config = folder + QStringLiteral("/desktop.json");
    QFile file(config);
    const QByteArray screens = QStringLiteral(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": %1, )"
                                              R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                                   .arg(size.width())
                                   .arg(size.height())
                                   .toLatin1();
    if (!file.open(QIODevice::WriteOnly) || file.write(screens) != screens.size())
        return false;
    // The variable is set only after the whole file is written, so a failed write leaves it unset.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    return true;
}

int runWithApplication(int argc, char **argv, const RatioReporter::Pair &ratio)
{
    return runWithApplication(argc, argv, std::vector<RatioReporter::Pair>{ratio});
}

int runWithApplication(int argc, char **argv, const std::vector<RatioReporter::Pair> &ratios)
{
    // Falls back to the plain offscreen platform when nothing has set the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any argument the benchmark library did not consume ends the program with exit code 1 before
    // anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchdoc
