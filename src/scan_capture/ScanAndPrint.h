#pragma once

#include "platform/imagefile/ImageFileIO.h"
#include "platform/scanner/Acquisition.h"
#include "platform/widgets/ProgramMinimise.h"

#include <QDialog>
#include <QPrinter>
#include <QString>

class QGroupBox;
class QLabel;

namespace tess {

namespace printing {
struct CardSources;
enum class PrintTarget;
} // namespace printing
namespace views {
class ImageView;
}
namespace widgets {
class SpeedButton;
}

// The "Scan and Print" window: the front and back of one card, each scanned or
// opened from a picture file, cropped, turned, made lighter or darker, stamped
// "This is Color Copy...", saved, and printed through "&Print". The main window
// creates it, runs it modally through the dialog seam and destroys it, so
// every run starts with two empty faces.
//
// Controls carry the names the handlers know them by. The window's handlers
// live in ScanAndPrint.cpp (creation, state, closing), ScanAndPrintFaces.cpp
// (filling, changing, stamping and saving the faces) and ScanAndPrintPrint.cpp
// (printing); what they compute lives in FaceTools and in printing.
class TfrmScanAndPrint : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmScanAndPrint(QWidget *parent = nullptr);
    ~TfrmScanAndPrint() override;

    // The print target code (1 to 11, 0 none) the last "&Print" read from the chooser.
    int PrintTo = 0;

    // Whether each face was stamped since it was last scanned or opened.
    // Nothing in the program decides anything on these.
    bool isStampedFront() const { return IsStampedFront; }
    bool isStampedBack() const { return IsStampedBack; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // --- Creation and the window as a whole (ScanAndPrint.cpp) ---
    void createControls();
    QGroupBox *createFaceBox(const char *name, const QRect &place, bool front);
    void createHiddenPrintButtons();
    void connectHandlers();
    void FormCreate();
    void FormResize();
    void btnCloseClick();

    // --- The faces (ScanAndPrintFaces.cpp) ---
    void btnScanFrontSideClick();
    void btnScanBackSideClick();
    void btnOpenImageFrontClick();
    void btnOpenImageBackClick();
    void btnSaveImageFrontClick();
    void btnSaveImageBackClick();
    void btnCropFrontClick();
    void btnCropBackClick();
    void btnRotateFrontClick();
    void btnRotateBackClick();
    void btnAdjustFrontClick();
    void btnAdjustBackClick();
    void btnStampFrontClick();
    void btnStampBackClick();
    void StampColorCopy(views::ImageView &card);

    // --- Printing (ScanAndPrintPrint.cpp) ---
    void btnPrintScanClick();
    void btnPrintFrontCanonClick();
    void btnPrintBackCanonClick();
    void btnPrintFrontEpsonClick();
    void btnPrintBackEpsonClick();
    void btnPrintOnRozovaFormatClick();
    void btnPrintClick();
    void printTarget(printing::PrintTarget target);
    printing::CardSources printSources();

    // --- Data ---
    bool IsStampedFront = false;
    bool IsStampedBack = false;
    // The printer the printer setup dialog chooses, kept for the window's life so
    // that the operator's choices hold from one print to the next. Cards print at
    // the printer's own resolution, not the screen's.
    QPrinter PrinterSetupDialog1{QPrinter::HighResolution};
    // Each face's scanner and picture files: the device and settings last used,
    // and the format a save without an extension writes.
    scanner::Acquisition m_frontScanner;
    scanner::Acquisition m_backScanner;
    imagefile::ImageFileIO m_frontFiles;
    imagefile::ImageFileIO m_backFiles;
    widgets::ProgramMinimise m_minimise;
    bool m_placed = false; ///< centred on the desktop when first shown

    QLabel *lblTitle = nullptr;
    widgets::SpeedButton *btnPrintScan = nullptr;
    widgets::SpeedButton *btnClose = nullptr;

    // --- The front, in GroupBox1 ---
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    widgets::SpeedButton *btnOpenImageFront = nullptr;
    widgets::SpeedButton *btnSaveImageFront = nullptr;
    views::ImageView *ieFront = nullptr;
    widgets::SpeedButton *btnScanFrontSide = nullptr;
    widgets::SpeedButton *btnAdjustFront = nullptr;
    widgets::SpeedButton *btnCropFront = nullptr;
    widgets::SpeedButton *btnRotateFront = nullptr;
    widgets::SpeedButton *btnStampFront = nullptr;

    // --- The back, in GroupBox2 ---
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label2 = nullptr;
    widgets::SpeedButton *btnOpenImageBack = nullptr;
    widgets::SpeedButton *btnSaveImageBack = nullptr;
    views::ImageView *ieBack = nullptr;
    widgets::SpeedButton *btnScanBackSide = nullptr;
    widgets::SpeedButton *btnAdjustBack = nullptr;
    widgets::SpeedButton *btnCropBack = nullptr;
    widgets::SpeedButton *btnRotateBack = nullptr;
    widgets::SpeedButton *btnStampBack = nullptr;

    // --- Print targets of "&Print", never shown ---
    widgets::SpeedButton *btnPrintFrontCanon = nullptr;
    widgets::SpeedButton *btnPrintBackCanon = nullptr;
    widgets::SpeedButton *btnPrintFrontEpson = nullptr;
    widgets::SpeedButton *btnPrintBackEpson = nullptr;
    widgets::SpeedButton *btnPrintOnRozovaFormat = nullptr;
    widgets::SpeedButton *btnPrint = nullptr;
};

} // namespace tess
