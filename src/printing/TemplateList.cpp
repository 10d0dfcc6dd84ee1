#include "printing/TemplateList.h"

#include <array>

namespace tess::printing {

namespace {

struct Entry
{
    const char *fileName;
    int layers;
    const char *missingMessage;
};

// Every template with the layer count its layered load must give exactly and the
// message its template check shows when the file is missing. The numbers are the
// start-up check's, so a missing file reads the same wherever it is noticed.
constexpr std::array<Entry, 9> kTemplates{{
    {"psl800.dat", 3, "Cannot Locate Required Resources # 1"},
    {"psl8001.dat", 3, "Cannot Locate Required Resources # 4"},
    {"cspf001.dat", 2, "Cannot Locate Required Resources # 5"},
    {"cspf001b.dat", 2, "Cannot Locate Required Resources # 8"},
    {"cspf001c.dat", 3, "Cannot Locate Required Resources # 10"},
    {"df001.dat", 11, "Cannot Locate Required Resources # 6"},
    // Not checked at start-up, so the second line tells the operator what is gone.
    {"df001Old.dat", 3, "Cannot Locate Required Resources # 6\rOriginal Rozova Sheet layout missing"},
    // Each of the two duplex pages loads it afresh and needs the two layers.
    {"tdp1001.dat", 2, "Cannot Locate Required Resources # 5"},
    // The sheet rows' layout; the PDF window adds a carriage return and the
    // file's full path to this message.
    {"VavoruVarid.dat", 3, "Cannot locate VavoruVarid.dat"},
}};

} // namespace

std::optional<TemplateInfo> templateInfo(const QString &fileName)
{
    for (const Entry &entry : kTemplates) {
        if (fileName == QLatin1String(entry.fileName))
            return TemplateInfo{QString::fromLatin1(entry.fileName), entry.layers, QString::fromLatin1(entry.missingMessage)};
    }
    return std::nullopt;
}

} // namespace tess::printing
