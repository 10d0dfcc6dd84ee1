/*
 * Looks up a built-in card layout by its drop-down index and lets presets.ini override its
 * rectangles key by key.
 */
#include "pdf_capture/Presets.h"

#include "platform/app/AppFolder.h"
#include "platform/ini/IniFile.h"

namespace tess::pdfcapture {

QString presetsFilePath()
{
    return app::applicationFolder() + QStringLiteral("presets.ini");
}

std::optional<CardRectPair> readPreset(int index, const QString &presetsPath)
{
    if (index < 0 || index >= int(kPresets.size()))
        return std::nullopt;
    const Preset &preset = kPresets[index];
    // Without the file, the built-in rectangles are returned unchanged.
    if (!app::fileIsPresent(presetsPath))
        return preset.rects;
    return readCardRects(ini::readIniFile(presetsPath), QString::fromLatin1(preset.section), preset.rects);
}

} // namespace tess::pdfcapture
