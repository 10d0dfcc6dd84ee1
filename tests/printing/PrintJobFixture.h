#pragma once

#include "platform/imaging/LayeredImage.h"
#include "platform/printer/NativePlacement.h"
#include "printing/PrintJob.h"
#include "ScriptedDialogs.h"

#include <QImage>
#include <QPageSize>
#include <QRect>
#include <QRgb>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <optional>
#include <vector>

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

// A stamp of 12 x 12 pixels in a card's top-left corner, where no probe of the
// printed card looks, as a layer of its own (a stamp, a pasted region).
constexpr QRgb kStamp = qRgb(255, 0, 255);
tess::imaging::Layer cornerStamp();

// Stands in for an empty card view's blank pixel; coloured so that its stretch
// over a slot shows against the template's own white card.
constexpr QRgb kBlankPixel = qRgb(90, 0, 160);
// A picture of one pixel in `colour`.
QImage onePixel(QRgb colour);

// The pictures a sheet row holds in its slots before a card is set there, as the
// sheet-row layout gives them, told apart from each other and from the cards.
inline const Quarters kLeftPlaceholder{qRgb(250, 170, 170), qRgb(170, 250, 170), qRgb(170, 170, 250),
                                       qRgb(250, 250, 150)};
inline const Quarters kRightPlaceholder{qRgb(120, 0, 0), qRgb(0, 110, 0), qRgb(0, 0, 120), qRgb(120, 110, 0)};
// A sheet row's slot and its placeholder picture: the size of one card slot of
// the sheet templates, 85.6 x 54 mm at 300 ppi.
constexpr QSize kRowSlot(1011, 638);

// A sheet row as the layered load of the sheet-row layout leaves it: its
// background, then the left and the right slot with their placeholders.
void loadSheetRow(tess::imaging::LayeredImage &row);

// Rewrites a template file with `layers` layers: the last ones dropped, or the
// last one repeated. False when the file cannot be read or written.
bool rewriteWithLayers(const QString &path, int layers);

inline const QPageSize kA4(QPageSize::A4);

// The printer dialog answered with OK after choosing a PDF file at kPrinterDpi
// on a sheet (5 x 7 inches unless told) that is printable to its edges.
ScriptedDialogs::PrinterHandler choosePdfFile(const QString &file,
                                              const QPageSize &sheet = QPageSize(QSizeF(5, 7), QPageSize::Inch));

// "Print To..." answered by a click on one of its buttons (a target's, or
// "btnClose"), as the operator gives it.
ScriptedDialogs::ExecHandler chooseTarget(const QString &button);

// A print through a CUPS queue: the printer dialog answered with the queue and a
// document title of this print's own, by which its file is found among the
// queue's others.
struct QueuedPrint
{
    explicit QueuedPrint(const QString &queue);
    QueuedPrint(const QueuedPrint &) = delete; ///< its printer-dialog answer refers to it
    QueuedPrint &operator=(const QueuedPrint &) = delete;

    ScriptedDialogs::PrinterHandler answer();
    // The queue's PDF file of this print's own job once cups-pdf has written it
    // whole, which it does behind the scheduler; "" when it has not after 90 seconds.
    QString waitForOutput() const;
    // Why there is no such file, for a failing test to say.
    QString missingOutput() const;
    // Where the printer's printable area begins on a page rendered at `renderDpi`.
    QPoint printableCorner(int renderDpi = kRenderDpi) const;

    QString queue;
    QString title;
    const QPrinter *chosen = nullptr; ///< the printer the dialog was given
};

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
// Every layer of a template file, read once (reading is slow under the
// sanitizers); empty when the file cannot be loaded.
std::vector<TemplateSlot> templateSlots(const QString &path);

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

// "" when `page` shows `card` over slot `slot` of a template (printed with
// `margins`): over the whole slot, or when `drawn` is given, at that size from
// the slot's top-left corner. Else which slot and what is wrong.
QString checkSlot(const QImage &page, const std::vector<TemplateSlot> &layout, int slot, const Quarters &card,
                  const tess::printer::PrintMargins &margins = {}, QSize drawn = {});

// One card to find on a printed document.
struct PrintedCard
{
    int page;     ///< from 0
    int slot;     ///< the template's layer
    bool front;   ///< else the back
    QSize drawn;  ///< at this size from the slot's corner; empty: over the whole slot
};
// Cards written "page:slot=card" with the page from 1 and F for the front or B
// for the back, "@WxH" after the card when drawn at that size, parted by spaces:
// "1:1=F@1011x606 2:1=B".
std::vector<PrintedCard> printedCards(const QString &written);
// How many pages the written cards span.
int pagesOf(const std::vector<PrintedCard> &cards);

// What a test of print targets needs: an application folder holding the
// templates, the dialogs answered from a script, the two card faces, the five
// sheet rows as the layout leaves them, the window's printer and a folder for
// what is printed.
struct TargetRun
{
    explicit TargetRun(const QStringList &templates);
    ~TargetRun();
    TargetRun(const TargetRun &) = delete;
    TargetRun &operator=(const TargetRun &) = delete;

    // The folders exist and the templates were copied.
    bool ready = false;

    // The views as `window` hands them to printing; the scan window has no sheet rows.
    tess::printing::CardSources sources(tess::printing::PrintingWindow window);
    std::optional<tess::printing::PrintOutcome> run(int code, tess::printing::PrintingWindow window);
    QString appFile(const QString &name) const { return app.filePath(name); }
    QString outFile(const QString &name) const { return out.filePath(name); }

    QTemporaryDir app;
    QTemporaryDir out;
    ScriptedDialogs dialogs;
    tess::imaging::LayeredImage front;  ///< a 1000 x 600 card in kFront's quarters
    tess::imaging::LayeredImage back;   ///< a 900 x 560 card in kBack's quarters
    std::array<tess::imaging::LayeredImage, 5> rows;
    QPrinter printer{QPrinter::HighResolution};
};

// For messages.
QString describe(QRgb colour);
QString describe(const std::optional<tess::printing::PrintOutcome> &outcome);

} // namespace printjobtest
