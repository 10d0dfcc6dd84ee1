#pragma once

#include "printing/PrintJob.h"

#include <vector>

namespace tess::printing {

// The PDF window's two card views.
enum class CardFace { Front, Back };

struct CardSlot
{
    int slot;       ///< template layer, 1 and up
    CardFace face;  ///< the card view it is filled from
};

// One print target of the PDF window that prints its card views through a
// template, as a row of values. The window's routine for it is nothing but the
// print job run with these values.
struct PdfPrintTarget
{
    int code;                       ///< print target code from the chooser
    const char *routine;            ///< the window's routine for it, for readers
    TemplateInfo templ;             ///< from the template list: file, layer count, missing message
    std::vector<CardSlot> cardSlots;  ///< in filling order; these views are also the ones deselected
    bool turn;                      ///< card enters its slot a quarter turn counter-clockwise
    printer::PrintMargins margins;  ///< inches
};

// Codes 1, 2, 3, 4, 6, 8 and 9 in ascending order.
const std::vector<PdfPrintTarget> &pdfPrintTargets();
// The target of `code`, or nullptr for a code that is not one of them.
const PdfPrintTarget *findPdfPrintTarget(int code);

// The job's values for a target, with the window's card views as sources.
PrintJobValues jobValues(const PdfPrintTarget &target, imaging::LayeredImage &front,
                         imaging::LayeredImage &back);

} // namespace tess::printing
