#pragma once

#include "PdftoppmReference.h"

#include <QSize>
#include <QString>

#include <vector>

namespace benchdoc {

// Without a display, gives the program an offscreen desktop of `size` (config
// written into `folder`), so that maximised windows get a real desktop's size.
// Leaves a platform chosen through QT_QPA_PLATFORM alone. Call before the
// application object is made.
bool useOffscreenDesktop(const QString &folder, QSize size);

// A benchmark program's main for window code (printing needs an application
// object too): a QApplication on Qt's offscreen platform unless QT_QPA_PLATFORM
// names another, the benchmarks the command line names, and the ratio line of
// `ratio` after the console output. Its exit code.
int runWithApplication(int argc, char **argv, const RatioReporter::Pair &ratio);
// The same with a ratio line for each pair.
int runWithApplication(int argc, char **argv, const std::vector<RatioReporter::Pair> &ratios);

} // namespace benchdoc
