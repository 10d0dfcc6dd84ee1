#pragma once

#include "platform/scanner/ScanJob.h"

#include <QDialog>
#include <QImage>
#include <QVariantMap>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tess::effects {
class CropView;
}

namespace tess::scanner {

class SaneDevice;
class ScanOptions;

// The scan dialog, built from the device's own options: its colour modes, its
// resolutions and its scan area, each shown only when the device offers it.
// Every change goes to the device at once and the controls show what the
// device made of it. "Preview" scans the whole area at a low resolution into
// the pane, where the operator draws the area with the mouse; "Scan" takes the
// picture. Both transfers run off the window thread, with a progress bar;
// Cancel stops a transfer under way (a cancelled scan also closes the dialog,
// with no picture) and otherwise closes the dialog. A device that does not stop
// is left to its transfer, and the dialog closes without it. A failed transfer
// says why and leaves the dialog open. Enter scans (the default button) and
// Escape cancels, wherever the focus was left.
//
// Controls, by object name: cboMode, cboResolution (a list of resolutions) or
// spnResolution (a range), grpArea with spnLeft, spnTop, spnRight, spnBottom,
// areaView (the preview pane), prgTransfer, btnPreview, btnScan, btnCancel.
class ScanDialog : public QDialog
{
    Q_OBJECT
public:
    ScanDialog(std::shared_ptr<SaneDevice> device, ScanOptions &options, QWidget *parent = nullptr);
    ~ScanDialog() override;

    // The scanned picture, once accepted; and its resolution in DPI (0 unknown).
    const QImage &picture() const { return m_picture; }
    double pictureResolution() const { return m_pictureResolution; }
    // The last preview; null before one.
    const QImage &preview() const { return m_preview; }
    bool isTransferring() const { return m_transfer != Transfer::None; }
    // The operator's mode, resolution and area (ScanOptions::dialogValues): as
    // the device has them, or, when it stopped answering, as they were when the
    // transfer it never ended began.
    QVariantMap chosenSettings() const;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Transfer { None, Preview, Scan };

    void buildControls();
    // The progress bar and the Preview, Scan and Cancel buttons, in a row.
    QHBoxLayout *buildButtonRow();
    void refresh();
    void refreshMode();
    void refreshResolution();
    void refreshArea();
    void chooseMode();
    void chooseResolution();
    void typeArea();
    void drawArea(const QRect &viewRect);
    void startPreview();
    void startScan();
    void startTransfer(Transfer transfer);
    void transferEnded();
    void showTransferring(bool on);
    void showAreaPicture();

    ScanOptions &m_options;
    ScanJob m_job;
    Transfer m_transfer = Transfer::None;
    bool m_closeWhenStopped = false;
    QVariantMap m_chosen; ///< the operator's settings when the last transfer began
    QImage m_preview;
    QImage m_picture;
    double m_pictureResolution = 0;
    double m_scanResolution = 0;
    QRectF m_shownLimits;

    QFormLayout *m_form = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_resolutionList = nullptr;
    QDoubleSpinBox *m_resolutionRange = nullptr;
    QGroupBox *m_areaBox = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_right = nullptr;
    QDoubleSpinBox *m_bottom = nullptr;
    effects::CropView *m_areaView = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_scanButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace tess::scanner
