#pragma once

#include "printing/PrintTargetChooser.h"

namespace tess {

// The print target chooser of the PDF window.
class TfrmPrintToFromPDF : public PrintTargetChooser
{
    Q_OBJECT
public:
    explicit TfrmPrintToFromPDF(QWidget *parent = nullptr);
};

} // namespace tess
