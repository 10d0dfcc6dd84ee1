#include "printing/PdfPrintDispatch.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "printing/PdfPrintTargets.h"
#include "printing/PrintPDFToForm.h"

#include <QDialog>

#include <array>
#include <memory>

namespace tess::printing {

namespace {

using Routine = PrintOutcome (*)(int code, const PdfPrintContext &context);

PrintOutcome printCardTarget(int code, const PdfPrintContext &context)
{
    const PdfPrintTarget &target = *findPdfPrintTarget(code);
    return PrintJob(context.printer, context.parent).run(jobValues(target, context.front, context.back));
}

// The routine for each code, 1 to 11.
constexpr std::array<Routine, 11> kDispatch{
    printCardTarget,  // 1 Canon front
    printCardTarget,  // 2 Canon back
    printCardTarget,  // 3 Epson front
    printCardTarget,  // 4 Epson back
    nullptr,          // 5 Rozova/A4 from the sheet rows: to be added
    printCardTarget,  // 6 4x6
    nullptr,          // 7 duplex: to be added
    printCardTarget,  // 8 Epson L3110 front
    printCardTarget,  // 9 Epson L3110 back
    nullptr,          // 10 Epson L8050 front from sheet row 1: to be added
    nullptr,          // 11 Epson L8050 back from sheet row 2: to be added
};

} // namespace

std::optional<PrintOutcome> runPdfPrintTarget(int code, const PdfPrintContext &context)
{
    if (code < 1 || code > int(kDispatch.size()) || !kDispatch[size_t(code - 1)])
        return std::nullopt;
    return kDispatch[size_t(code - 1)](code, context);
}

std::optional<PrintOutcome> pdfPrintClick(const PdfPrintContext &context, int &PrintTo)
{
    // 1. One loaded face is enough; with none there is nothing to print.
    if (context.front.isEmpty() && context.back.isEmpty()) {
        dialogs().message(context.parent, QStringLiteral("Please first load an Aadhar Card or any document to Print"));
        return std::nullopt;
    }

    // 2. Deselect front, then back.
    context.front.deselect();
    context.back.deselect();

    // 3. Nothing chosen yet.
    PrintTo = 0;

    // 4. The chooser belongs to the application, not to the window, and lives
    // until this click is over, whichever way it ends (6.).
    const auto chooser = std::make_unique<TfrmPrintToFromPDF>();
    if (dialogs().exec(*chooser) != QDialog::Accepted)
        return std::nullopt;

    // 5.1 The choice.
    PrintTo = chooser->PrintTo;
    // 5.2 Pasted and text layers become part of the cards, for good.
    context.front.mergeAllAlpha();
    context.back.mergeAllAlpha();
    // 5.3 The target's routine.
    return runPdfPrintTarget(PrintTo, context);
}

} // namespace tess::printing
