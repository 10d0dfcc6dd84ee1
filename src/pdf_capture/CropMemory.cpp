/*
 * Remembers the last crop box of each side in an INI file, rereading the file on every read and
 * writing only the side it is given.
 */
#include "pdf_capture/CropMemory.h"

#include "platform/app/AppFolder.h"
#include "platform/ini/IniFile.h"

namespace tess::pdfcapture {

namespace {
constexpr QStringView kSection = u"Loc";
}

CropMemory::CropMemory()
    : m_path(defaultPath())
{
}

CropMemory::CropMemory(QString path)
    : m_path(std::move(path))
{
}

QString CropMemory::defaultPath()
{
    return app::applicationFolder() + app::executableBaseName() + QStringLiteral(".ini");
}

CardRectPair CropMemory::read() const
{
    // Nothing is cached: each call parses the file again, with kDefaults filling the gaps.
    return readCardRects(ini::readIniFile(m_path), kSection, kDefaults);
}

bool CropMemory::write(CardSide side, const CardRect &rect, QString *error) const
{
    return ini::writeIniIntegers(m_path, kSection, cardRectKeys(side, rect), error);
}

} // namespace tess::pdfcapture
