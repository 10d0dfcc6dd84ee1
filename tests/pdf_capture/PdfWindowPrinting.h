#pragma once

#include "CardPdf.h"
#include "PrintJobFixture.h"
#include "ScriptedDialogs.h"

#include <QAbstractButton>
#include <QDialog>

// What the tests that print from the PDF window share.
namespace pdfwindowprint {

// The templates the window's print targets load.
inline const QStringList kTemplates{QStringLiteral("cspf001.dat"), QStringLiteral("cspf001b.dat"),
                                    QStringLiteral("cspf001c.dat"), QStringLiteral("psl800.dat"),
                                    QStringLiteral("psl8001.dat"), QStringLiteral("df001.dat"),
                                    QStringLiteral("tdp1001.dat")};

using printjobtest::chooseTarget;

// The quarters of the front or back card of cardpdf's document.
inline printjobtest::Quarters cardQuarters(bool front)
{
    const QColor *colours = front ? cardpdf::kFrontColours : cardpdf::kBackColours;
    return {colours[0].rgb(), colours[1].rgb(), colours[2].rgb(), colours[3].rgb()};
}

} // namespace pdfwindowprint
