#pragma once

#include "pdf_capture/CardRect.h"
#include "platform/widgets/AnchorLayout.h"
#include "platform/widgets/ProgramMinimise.h"

#include <QColor>
#include <QDialog>
#include <QPrinter>
#include <QRect>
#include <QString>

#include <array>
#include <memory>
#include <span>

class QComboBox;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tess {

namespace pdf {
class PageRender;
class PdfDocument;
} // namespace pdf
namespace pdfcapture {
class SheetRows;
struct PageSource;
} // namespace pdfcapture
namespace printing {
struct CardSources;
enum class PrintTarget;
} // namespace printing
namespace views {
class ImageView;
class VectorView;
} // namespace views
namespace widgets {
class SpeedButton;
}

// The "Print From PDF file" window: page 1 of an identity document with the
// front and back crop boxes on it, the two card faces cut along them, the five
// sheet rows and the buttons of every step up to printing. The main window
// creates it, runs it modally through the dialog seam and destroys it.
//
// Controls carry the names the handlers know them by. The window's own
// handlers live in PrintFromPDF.cpp (creation, resizing, zoom, diagnostics),
// PrintFromPDFOpen.cpp (opening, crop boxes, extraction), PrintFromPDFTools.cpp
// (mouse tools, adjustments, pasted regions, the mobile number),
// PrintFromPDFSheetRows.cpp (the sheet rows), PrintFromPDFPrint.cpp
// (printing) and PrintFromPDFClone.cpp (the editor window on the front); what
// they compute lives in plain classes beside the window.
class TfrmPrintFromPDF : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrintFromPDF(QWidget *parent = nullptr);
    ~TfrmPrintFromPDF() override;

    // The print target code (1 to 11, 0 none) of the print being dispatched.
    int PrintTo = 0;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // --- Creation and the window as a whole (PrintFromPDF.cpp) ---
    // One speed button of the window: where it goes and what it shows.
    struct ButtonSpec
    {
        widgets::SpeedButton *TfrmPrintFromPDF::*member;
        const char *name;
        const char *caption;
        QRect place;
        widgets::Anchors anchors; ///< none: a hidden control
        QIcon (*picture)() = nullptr;
        const char *hint = nullptr;
    };
    // The top row and the page view's tools; the rest, from the actions on the faces on.
    static std::span<const ButtonSpec> pageButtons();
    static std::span<const ButtonSpec> faceButtons();

    void createControls();
    void createButtons();
    void addButtons(std::span<const ButtonSpec> buttons);
    void createHiddenPrintButtons();
    void createLabels();
    void createViews();
    void placeControl(QWidget *control, const QRect &design, widgets::Anchors anchors);
    void connectHandlers();
    void FormCreate();
    void FormResize();
    void btnCloseClick();
    void Fit1Click();
    void Zoom1Click();
    void ievMainObjectClick(int handle);
    void imgOpenAadharSiteClick();
    void Button1Click();

    // --- Opening a document, crop boxes, extraction (PrintFromPDFOpen.cpp) ---
    void btnOpenPDFClick();
    // The open once the file is chosen, up to the focus on the page view;
    // false when a newer open, started by input let through while the page
    // came up, has taken over with its own document.
    bool openSteps(const QString &fileName);
    // Starts the render of page 1, the faces under the crop boxes first; the
    // page view shows the blank page until the page is complete.
    void RenderPage1();
    void showRenderedPage();
    // The page now, for handlers that read its pixels while it still renders.
    void finishPage();
    // The blank page on the page view, not yet fitted.
    void showBlankPage();
    // Nothing of a document: the blank page, both card views empty, Light/Dark off.
    void showNoDocument();
    // The rectangles SetupCropRects is going to place the boxes at.
    pdfcapture::CardRectPair cropRectsForOpen() const;
    pdfcapture::PageSource faceSource() const;
    void SetupCropRects();
    void placeCropBox(const QColor &fill, const pdfcapture::CardRect &rect);
    // Left, top, width and height in that order, kept within the views' reach.
    void moveCropBox(int handle, const pdfcapture::CardRect &rect);
    void cboPresetsChange();
    void btnExtractFrontClick();
    void btnExtractBackClick();
    void btnEmptyFrontClick();
    void btnEmptyBackClick();
    void extractSide(pdfcapture::CardSide side);
    // `extractFollows`: an Extract of the side comes next and replaces the
    // card, so the white card is not made.
    void emptySide(pdfcapture::CardSide side, bool extractFollows = false);
    views::ImageView *cardView(pdfcapture::CardSide side) const;
    widgets::SpeedButton *adjustButton(pdfcapture::CardSide side) const;

    // Fill colours of the crop boxes: hatched pale yellow for the front, navy for the back.
    static constexpr QColor kFrontBoxFill{255, 255, 212};
    static constexpr QColor kBackBoxFill{0, 0, 128};
    // The white page the page view shows before a document, and instead of one.
    static constexpr QSize kBlankPage{768, 576};

    // --- Mouse tools, adjustments, pasted regions, mobile number (PrintFromPDFTools.cpp) ---
    void btnAdjustFrontClick();
    void btnAdjustBackClick();
    void btnRotateFrontClick();
    void btnRotateBackClick();
    void btnTransferSelectedToFrontClick();
    void btnTransferSelectedToBackClick();
    void btnMoveToolClick();
    void btnScrollToolClick();
    void btnSelectToolClick();
    void btnMoveToolFrontClick();
    void btnScrollToolFrontClick();
    void btnSelectToolFrontClick();
    void btnMoveToolBackClick();
    void btnScrollToolBackClick();
    void btnSelectToolBackClick();
    void AddMobileTextH(views::ImageView &card, const QString &text);
    void AddMobileTextV(views::ImageView &card, const QString &text);
    void btnAddMobileNumHClick();
    void btnAddMobileNumCVClick();

    // --- Touching up the front in the editor window (PrintFromPDFClone.cpp) ---
    void btnCloneFrontClick();

    // --- Sheet rows (PrintFromPDFSheetRows.cpp) ---
    void btnAddFrontLeft1Click();
    void btnAddFrontRight1Click();
    void btnAddBackLeft2Click();
    void btnAddBackRight2Click();
    void btnAddToRozovaSeheetClick();
    void btnRemoveFromRozovaSeheetClick();
    void ieVavoruVarid01Click(views::ImageView *Sender);
    // The sheet row chosen last, or none: the sheet rows keep which one it is.
    views::ImageView *ActiveIE() const;
    std::array<views::ImageView *, 5> sheetRowViews() const;

    // --- Printing (PrintFromPDFPrint.cpp) ---
    void btnPrintClick();
    void btnPrintFrontCanonClick();
    void btnPrintBackCanonClick();
    void btnPrintFrontClick();
    void btnPrintBackClick();
    void btnPrintBothClick();
    void btnPrintOnRozovaFormatClick();
    void printTarget(printing::PrintTarget target);
    printing::CardSources printSources();

    // --- Data ---
    QString AppPath;       ///< the application folder, with its trailing delimiter
    int SelectedObjID = 0; ///< the crop box worked on last: 0 front, 1 back
    std::unique_ptr<pdf::PdfDocument> QP; ///< the document opened last; none before and after a cancelled open
    std::unique_ptr<pdf::PageRender> m_pageRender; ///< page 1 of the document opened last, while it renders
    quint64 m_opensStarted = 0; ///< how many opens got a file to open
    std::unique_ptr<pdfcapture::SheetRows> m_sheetRows; ///< over the five rows and the two card views
    // The printer the printer setup dialog chooses, kept for the window's life so
    // that the operator's choices hold from one print to the next. Cards print at
    // the printer's own resolution, not the screen's.
    QPrinter PrinterSetupDialog1{QPrinter::HighResolution};

    widgets::AnchorLayout *m_layout = nullptr;
    widgets::ProgramMinimise m_minimise;

    // --- Top row ---
    QLabel *lblTitle = nullptr;
    widgets::SpeedButton *btnOpenPDF = nullptr;
    QLabel *lblPDFFileName = nullptr;
    widgets::SpeedButton *Zoom1 = nullptr;
    widgets::SpeedButton *Fit1 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cboPresets = nullptr;

    // --- Page view and its mouse tools ---
    views::VectorView *ievMain = nullptr;
    widgets::SpeedButton *btnMoveTool = nullptr;
    widgets::SpeedButton *btnScrollTool = nullptr;
    widgets::SpeedButton *btnSelectTool = nullptr;

    // --- Actions on the faces ---
    widgets::SpeedButton *btnExtractFront = nullptr;
    widgets::SpeedButton *btnAdjustFront = nullptr;
    widgets::SpeedButton *btnCloneFront = nullptr;
    widgets::SpeedButton *btnRotateFront = nullptr;
    widgets::SpeedButton *btnTransferSelectedToFront = nullptr;
    widgets::SpeedButton *btnExtractBack = nullptr;
    widgets::SpeedButton *btnAdjustBack = nullptr;
    widgets::SpeedButton *btnRotateBack = nullptr;
    widgets::SpeedButton *btnTransferSelectedToBack = nullptr;

    // --- Card views and their mouse tools ---
    views::ImageView *ieFront = nullptr;
    widgets::SpeedButton *btnMoveToolFront = nullptr;
    widgets::SpeedButton *btnScrollToolFront = nullptr;
    widgets::SpeedButton *btnSelectToolFront = nullptr;
    widgets::SpeedButton *btnEmptyFront = nullptr;
    views::ImageView *ieBack = nullptr;
    widgets::SpeedButton *btnMoveToolBack = nullptr;
    widgets::SpeedButton *btnScrollToolBack = nullptr;
    widgets::SpeedButton *btnSelectToolBack = nullptr;
    widgets::SpeedButton *btnEmptyBack = nullptr;

    // --- Sheet rows ---
    QLabel *Label2 = nullptr;
    widgets::SpeedButton *btnAddFrontLeft1 = nullptr;
    widgets::SpeedButton *btnAddFrontRight1 = nullptr;
    widgets::SpeedButton *btnAddToRozovaSeheet = nullptr;
    widgets::SpeedButton *btnRemoveFromRozovaSeheet = nullptr;
    widgets::SpeedButton *btnAddBackLeft2 = nullptr;
    widgets::SpeedButton *btnAddBackRight2 = nullptr;
    views::ImageView *ieVavoruVarid01 = nullptr;
    views::ImageView *ieVavoruVarid02 = nullptr;
    views::ImageView *ieVavoruVarid03 = nullptr;
    views::ImageView *ieVavoruVarid04 = nullptr;
    views::ImageView *ieVavoruVarid05 = nullptr;
    QWidget *shpRect = nullptr; ///< red frame around the chosen row
    int m_shpRectClientWidth = 0; ///< the window width shpRect was last placed for

    // --- Web page of the identity authority ---
    QWidget *imgOpenAadharSite = nullptr;

    // --- Printing (the hidden buttons are print targets of "&Print") ---
    widgets::SpeedButton *btnPrint = nullptr;
    widgets::SpeedButton *btnClose = nullptr;
    widgets::SpeedButton *btnPrintFrontCanon = nullptr;
    widgets::SpeedButton *btnPrintBackCanon = nullptr;
    widgets::SpeedButton *btnPrintFront = nullptr;
    widgets::SpeedButton *btnPrintBack = nullptr;
    widgets::SpeedButton *btnPrintBoth = nullptr;
    widgets::SpeedButton *btnPrintOnRozovaFormat = nullptr;

    // --- Mobile number text layer (hidden) ---
    QLabel *Label3 = nullptr;
    QLineEdit *edtMobile = nullptr;
    widgets::SpeedButton *btnAddMobileNumH = nullptr;
    widgets::SpeedButton *btnAddMobileNumCV = nullptr;

    // --- Diagnostics (hidden) ---
    QPushButton *Button1 = nullptr;
};

} // namespace tess
