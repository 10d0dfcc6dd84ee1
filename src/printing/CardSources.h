#pragma once

#include "printing/CardSide.h"

#include <array>

class QPrinter;
class QWidget;

namespace tess::imaging {
class LayeredImage;
}

namespace tess::printing {

// The windows that print. Each print target has a routine per window: the two
// print the same targets from different views and flatten their faces at
// moments of their own.
enum class PrintingWindow { Pdf, Scan };

// Where the card of one slot comes from: a face's card view, whose current
// layer is copied, or one layer of a sheet row.
struct CardSource
{
    static constexpr int kCurrentLayer = -1;
    enum class Kind { Face, SheetRow };

    Kind kind = Kind::Face;
    CardSide side = CardSide::Front;  ///< the face, for Kind::Face
    int row = 0;                      ///< the sheet row, 0 (the top row, "row 1") to 4
    int layer = kCurrentLayer;        ///< the sheet row's layer: 1 the left card, 2 the right one

    static constexpr CardSource face(CardSide side) { return {Kind::Face, side, 0, kCurrentLayer}; }
    static constexpr CardSource sheetRow(int row, int layer) { return {Kind::SheetRow, CardSide::Front, row, layer}; }

    friend constexpr bool operator==(const CardSource &, const CardSource &) = default;
};

// What a window hands to its printing: which window it is, its card views, its
// sheet rows if it has any, its printer and itself as the owner of the dialogs.
// The printer belongs to the window and outlives every print, so that the
// operator's choices in the printer dialog hold from one print to the next.
//
// A window that prints fills one of these with its own views; the print
// targets' table says, per window, which views a target reads and when it
// flattens them.
struct CardSources
{
    static constexpr int kSheetRowCount = 5;

    PrintingWindow window;
    imaging::LayeredImage &front;  ///< ieFront
    imaging::LayeredImage &back;   ///< ieBack
    QPrinter &printer;             ///< the printer PrinterSetupDialog1 sets up
    QWidget *parent = nullptr;
    /// ieVavoruVarid01 to ieVavoruVarid05; none in the scan window
    std::array<imaging::LayeredImage *, kSheetRowCount> sheetRows{};
    /// a sheet row holds a card the operator set there, not only the layout's pictures
    bool sheetRowsHoldCard = false;

    imaging::LayeredImage &face(CardSide side) const { return side == CardSide::Front ? front : back; }
    // The view a slot's card comes from; null for a sheet row the window does not have.
    imaging::LayeredImage *view(const CardSource &source) const;
};

} // namespace tess::printing
