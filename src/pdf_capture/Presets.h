#pragma once

#include "pdf_capture/CardRect.h"

#include <QString>

#include <array>
#include <optional>

namespace tess::pdfcapture {

// A document layout the operator can pick: the drop-down's caption, its section
// in "presets.ini" and its built-in rectangles.
struct Preset
{
    const char *item;
    const char *section;
    CardRectPair rects;
};

// The drop-down's items in their order. Some rectangles repeat on purpose: one
// layout's back is often the next layout's front.
inline constexpr std::array<Preset, 8> kPresets{{
    {"Aadhar", "Aadhar", {{120, 2184, 1008, 668}, {1160, 2184, 1008, 668}}},
    {"PAN", "PAN", {{270, 2718, 992, 623}, {1286, 2718, 993, 623}}},
    {"e-Shram", "eShram", {{861, 309, 1455, 928}, {861, 309, 1455, 928}}},
    {"Aayushman Landscape", "AayushmanL", {{861, 309, 1455, 928}, {1365, 270, 1004, 663}}},
    {"Aayushman Portrait", "AayushmanP", {{1365, 270, 1004, 663}, {1025, 217, 845, 1279}}},
    {"Voter ID 1", "VoterID1", {{1025, 217, 845, 1279}, {1237, 140, 638, 1013}}},
    {"Voter ID 2", "VoterID2", {{27, 28, 987, 1544}, {26, 1650, 979, 1563}}},
    {"Covid", "Covid", {{3, 88, 2561, 1376}, {1, 1464, 2564, 1836}}},
}};

// "presets.ini" in the application folder.
QString presetsFilePath();

// The rectangles of preset `index`: its built-in values, each replaced by the
// value of the same key in the preset's section of the file at `presetsPath`
// when that file holds one. Nothing for an index outside the drop-down.
std::optional<CardRectPair> readPreset(int index, const QString &presetsPath);

} // namespace tess::pdfcapture
