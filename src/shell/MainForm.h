#pragma once

#include <QWidget>

class QLabel;

namespace tess::widgets {
class SpeedButton;
}

namespace tess {

// The program's main window: three large buttons, one per workflow and one to
// leave. It is the only window that lives for the whole run; closing it ends the
// program. Its creation checks the required data files, and when one is missing
// the window never becomes usable.
class TfrmMain : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Refuses to appear once the start-up check has failed: the program is ending.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void btnOpenPrintAadharCardClick();
    void btnScanAndPrintClick();
    void btnExitClick();

private:
    void createControls();
    void FormCreate();

    QLabel *lblTitle = nullptr;
    widgets::SpeedButton *btnOpenPrintAadharCard = nullptr;
    widgets::SpeedButton *btnScanAndPrint = nullptr;
    widgets::SpeedButton *btnExit = nullptr;
    bool m_requiredFilesPresent = true;
};

} // namespace tess
