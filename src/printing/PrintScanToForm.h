#pragma once

#include "printing/PrintTargetChooser.h"

namespace tess {

// The print target chooser of the scan window.
class TfrmPrintToFromScan : public PrintTargetChooser
{
    Q_OBJECT
public:
    explicit TfrmPrintToFromScan(QWidget *parent = nullptr);
};

} // namespace tess
