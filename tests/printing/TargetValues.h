#pragma once

#include "platform/printer/NativePlacement.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The eleven print targets as the chooser offers them and as each window prints
// them, written down once, from the targets' descriptions, for every test that
// prints. The program's own table is checked against this one; no test takes
// its expected values from the program's table.
namespace targetvalues {

// How one window prints one target.
struct Routine
{
    const char *templateFile;
    int layers;  ///< exactly what the template must hold
    const char *missingMessage;
    // "slot=source" for each slot in filling order: F the front, B the back,
    // rNl / rNr the left / right card of sheet row N (1 to 5). The pages of a
    // two-page document are parted by " | ".
    const char *fills;
    // When the views are flattened: "at slot", "after printer dialog",
    // "opaque before printer dialog" or "never".
    const char *flatten;
    const char *rowCheck = "";  ///< the sheet-row check's message
    bool twoStepFit = false;
    bool eventsBeforeFlatten = false;
};

struct Target
{
    int code;
    const char *button;
    const char *caption;
    bool turn;
    tess::printer::PrintMargins margins;  ///< inches: left, top, right, bottom
    Routine pdf;
    Routine scan;
};

inline const char *const kCanonMissing = "Cannot Locate Required Resources # 5";
inline const char *const kEpsonMissing = "Cannot Locate Required Resources # 1";
inline const char *const kPhotoMissing = "Cannot Locate Required Resources # 4";
inline const char *const kL3110Missing = "Cannot Locate Required Resources # 8";
inline const char *const kL8050Missing = "Cannot Locate Required Resources # 10";

inline const Target kTargets[] = {
    {1, "btnPrintFrontCanon", "Print Front Canon...", true, {0, 0, 0, 0},
     {"cspf001.dat", 2, kCanonMissing, "1=F", "at slot"},
     {"cspf001.dat", 2, kCanonMissing, "1=F", "after printer dialog"}},
    {2, "btnPrintBackCanon", "Print Back Canon...", true, {0, 0, 0, 0},
     {"cspf001.dat", 2, kCanonMissing, "1=B", "at slot"},
     {"cspf001.dat", 2, kCanonMissing, "1=B", "after printer dialog"}},
    {3, "btnPrintFront", "Print Epson Front...", false, {0, -0.1, 0, 0},
     {"psl800.dat", 3, kEpsonMissing, "1=F", "at slot"},
     {"psl800.dat", 3, kEpsonMissing, "1=F", "after printer dialog"}},
    {4, "btnPrintBack", "Print Epson Back...", false, {0, -0.1, 0, 0},
     {"psl800.dat", 3, kEpsonMissing, "1=B", "at slot"},
     {"psl800.dat", 3, kEpsonMissing, "1=B", "after printer dialog"}},
    {5, "btnPrintOnRozovaFormat", "Print Rozova/A4...", false, {0, 0, 0, 0},
     {"df001.dat", 11, "Cannot Locate Required Resources # 6",
      "1=r1l 2=r1r 3=r2l 4=r2r 5=r3l 6=r3r 7=r4l 8=r4r 9=r5l 10=r5r", "never", "", true, true},
     {"df001Old.dat", 3, "Cannot Locate Required Resources # 6\rOriginal Rozova Sheet layout missing", "1=F 2=B",
      "after printer dialog"}},
    {6, "btnPrintBoth", "Print 4x6...", false, {0.01, 0, 0, 0},
     {"psl8001.dat", 3, kPhotoMissing, "1=F 2=B", "at slot"},
     {"psl8001.dat", 3, kPhotoMissing, "1=F 2=B", "after printer dialog"}},
    {7, "btnPrintDuplex", "Print Duplex...", true, {0, 0, 0, 0},
     {"tdp1001.dat", 2, kCanonMissing, "1=F | 1=B", "at slot"},
     {"tdp1001.dat", 2, kCanonMissing, "1=F | 1=B", "at slot"}},
    {8, "btnPrintEpson3110Front", "Epson L3110 Front...", true, {0, 0, 0, 0},
     {"cspf001b.dat", 2, kL3110Missing, "1=F", "at slot"},
     {"cspf001b.dat", 2, kL3110Missing, "1=F", "at slot"}},
    {9, "btnPrintEpson3110Back", "Epson L3110 Back...", true, {0, 0, 0, 0},
     {"cspf001b.dat", 2, kL3110Missing, "1=B", "at slot"},
     {"cspf001b.dat", 2, kL3110Missing, "1=B", "at slot"}},
    {10, "btnPrintEpson8050Front", "Epson L8050 Front...", true, {0, 0, 0, 0},
     {"cspf001c.dat", 3, kL8050Missing, "1=r1l 2=r1r", "never", "Input Layout #1 invalid"},
     {"cspf001c.dat", 3, kL8050Missing, "1=F", "opaque before printer dialog"}},
    {11, "btnPrintEpson8050Back", "Epson L8050 Back...", true, {0, 0, 0, 0},
     {"cspf001c.dat", 3, kL8050Missing, "1=r2l 2=r2r", "never", "Input Layout #2 invalid"},
     {"cspf001c.dat", 3, kL8050Missing, "1=B", "opaque before printer dialog"}},
};

inline const Target &target(int code)
{
    return kTargets[code - 1];
}

// The slots a routine fills from the faces, in order: (slot, true for the front).
inline std::vector<std::pair<int, bool>> faceSlots(const Routine &routine)
{
    std::vector<std::pair<int, bool>> found;
    for (const QString &fill : QString::fromLatin1(routine.fills).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = fill.split(QLatin1Char('='));
        if (parts.size() == 2 && (parts[1] == u"F" || parts[1] == u"B"))
            found.emplace_back(parts[0].toInt(), parts[1] == u"F");
    }
    return found;
}

// The slot a face goes into on a one-page target; 0 when the target does not print it.
inline int slotOf(const Routine &routine, bool front)
{
    for (const auto &[slot, isFront] : faceSlots(routine))
        if (isFront == front)
            return slot;
    return 0;
}

} // namespace targetvalues
