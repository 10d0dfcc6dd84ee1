/*
 * Scan window's chooser: Close/Cancel at design top 713, anchored right and bottom.
 */
#include "printing/PrintScanToForm.h"

namespace tess {

TfrmPrintToFromScan::TfrmPrintToFromScan(QWidget *parent)
    : PrintTargetChooser(713, Qt::RightEdge | Qt::BottomEdge, parent)
{
}

} // namespace tess
