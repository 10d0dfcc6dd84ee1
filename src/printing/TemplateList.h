#pragma once

#include <QString>

#include <optional>

namespace tess::printing {

// One print template delivered beside the executable.
struct TemplateInfo
{
    QString fileName;        ///< e.g. "psl800.dat"
    int layers;              ///< exact count the layered load must give
    QString missingMessage;  ///< shown when the file is missing
};

// The fixed template list; nullopt for a name that is not on it.
std::optional<TemplateInfo> templateInfo(const QString &fileName);

} // namespace tess::printing
