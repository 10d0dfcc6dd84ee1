/*
 * PDF window's chooser: Close/Cancel at design top 712, anchored left and top.
 */
#include "printing/PrintPDFToForm.h"

namespace tess {

TfrmPrintToFromPDF::TfrmPrintToFromPDF(QWidget *parent)
    : PrintTargetChooser(712, Qt::LeftEdge | Qt::TopEdge, parent)
{
}

} // namespace tess
