#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <optional>

namespace tess::shell {

// A data file the program cannot run without, and the number its message carries.
// The print routines report a missing template with the same numbers, so the
// operator sees one text per file whenever it is noticed.
struct RequiredFile
{
    QLatin1String name;
    int messageNumber;
};

// Checked in this order; the numbers have gaps (3, 7 and 9 are not used).
inline constexpr std::array<RequiredFile, 7> kRequiredFiles{{
    {QLatin1String("psl800.dat"), 1},
    {QLatin1String("wp_type1ttf.dll"), 2},
    {QLatin1String("psl8001.dat"), 4},
    {QLatin1String("cspf001.dat"), 5},
    {QLatin1String("df001.dat"), 6},
    {QLatin1String("cspf001b.dat"), 8},
    {QLatin1String("cspf001c.dat"), 10},
}};

// The first file of the table missing from `folder` (which ends in a delimiter),
// or nullopt when all are there. A folder of that name counts as missing.
std::optional<RequiredFile> firstMissingRequiredFile(const QString &folder);

// "Cannot Locate Required Resources # <number>"
QString missingResourceMessage(int messageNumber);

} // namespace tess::shell
