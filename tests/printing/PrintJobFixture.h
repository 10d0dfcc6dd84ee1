#pragma once

#include "platform/printer/NativePlacement.h"
#include "printing/PrintJob.h"
#include "ScriptedDialogs.h"

#include <QImage>
#include <QPageSize>
#include <QRect>
#include <QRgb>
#include <QString>

#include <optional>

// Helpers for tests that run print jobs and read the printed page back.
namespace printjobtest {

// The printer the operator picks in the scripted printer dialog prints this
// finely; pages are read back at half of it, where a 300 ppi template comes back
// one rendered pixel per template pixel.
constexpr int kPrinterDpi = 600;
constexpr int kRenderDpi = 300;

// The colours of a card's four quarters, so that a turned or mirrored card shows.
struct Quarters
{
    QRgb topLeft;
    QRgb topRight;
    QRgb bottomLeft;
    QRgb bottomRight;
};

// Two cards whose quarters differ from each other and from the templates' white.
inline const Quarters kFront{qRgb(220, 30, 30), qRgb(30, 160, 60), qRgb(40, 60, 220), qRgb(230, 200, 20)};
inline const Quarters kBack{qRgb(200, 40, 200), qRgb(20, 190, 200), qRgb(240, 120, 20), qRgb(60, 60, 60)};

// The quarters of the same card turned a quarter turn counter-clockwise: its top
// edge becomes its left edge.
Quarters turnedCounterClockwise(const Quarters &card);
// All four quarters in one colour (a stretched one-pixel picture).
Quarters plain(QRgb colour);

// A card of `size` painted in its quarters' colours.
QImage quarterCard(QSize size, const Quarters &card);

// The printer dialog answered with OK after choosing a PDF file at kPrinterDpi
// on a sheet (5 x 7 inches unless told) that is printable to its edges.
ScriptedDialogs::PrinterHandler choosePdfFile(const QString &file,
                                              const QPageSize &sheet = QPageSize(QSizeF(5, 7), QPageSize::Inch));

// A slot of a template file as the layered load gives it, with the template's resolution.
struct TemplateSlot
{
    QRect rect;  ///< template pixels
    QSize page;  ///< the whole template, template pixels
    double ppiX = 0;
    double ppiY = 0;
};
// Empty rect when the file cannot be loaded or has no such layer.
TemplateSlot templateSlot(const QString &path, int slot);

// Where a slot lands on a page rendered at `renderDpi` of a print at `printerDpi`
// by the native-size rule: the template's corner moved by the margins and its
// width and height, each truncated to whole printer dots.
QRect printedSlot(const TemplateSlot &slot, const tess::printer::PrintMargins &margins,
                  int printerDpi = kPrinterDpi, int renderDpi = kRenderDpi);

// "" when `page` shows a card with `card`'s quarters exactly over `where` (the
// part of it on the page): the middle of each quarter in its colour, and along
// each edge the last row of pixels inside in its quarter's colour and the first one
// outside in none of them. Else what is wrong.
QString checkCard(const QImage &page, const QRect &where, const Quarters &card, int tolerance = 24);

// For messages.
QString describe(QRgb colour);
QString describe(const std::optional<tess::printing::PrintOutcome> &outcome);

} // namespace printjobtest
