#pragma once

#include <QDialog>

namespace tess {

namespace printing {
enum class PrintTarget;
}
namespace widgets {
class SpeedButton;
}

// The "Print To..." window: the eleven print targets in four groups and a
// Close/Cancel button. A target button stores its print target code in PrintTo
// and ends the modal run with Accepted; Close/Cancel, the title bar's close box
// and Escape end it with Rejected and leave PrintTo at 0.
//
// The PDF window and the scan window each have their own class
// (TfrmPrintToFromPDF, TfrmPrintToFromScan); they differ only in where the
// Close/Cancel button sits and to which edges it is anchored.
class PrintTargetChooser : public QDialog
{
    Q_OBJECT
public:
    // The chosen print target code (1 to 11), 0 while none is chosen.
    int PrintTo = 0;

    // The window edges the Close/Cancel button keeps its distance to when the
    // window's size changes.
    Qt::Edges closeAnchors() const { return m_closeAnchors; }

public Q_SLOTS:
    void btnPrintFrontCanonClick();
    void btnPrintBackCanonClick();
    void btnPrintFrontClick();
    void btnPrintBackClick();
    void btnPrintOnRozovaFormatClick();
    void btnPrintBothClick();
    void btnPrintDuplexClick();
    void btnPrintEpson3110FrontClick();
    void btnPrintEpson3110BackClick();
    void btnPrintEpson8050FrontClick();
    void btnPrintEpson8050BackClick();
    void btnCloseClick();

protected:
    // `closeTop` in design units (96 ppi); `closeAnchors` is Left|Top or Right|Bottom.
    PrintTargetChooser(int closeTop, Qt::Edges closeAnchors, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTargets();
    void choose(printing::PrintTarget target);

    widgets::SpeedButton *m_close = nullptr;
    Qt::Edges m_closeAnchors;
    // Distances of the Close/Cancel button from the right and bottom edges as designed.
    int m_closeRightGap = 0;
    int m_closeBottomGap = 0;
};

} // namespace tess
