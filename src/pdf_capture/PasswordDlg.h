#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace tess {

namespace widgets {
class SpeedButton;
}

// Asks for the password of a PDF that does not open without one. The caller
// runs it modally and, when it ends with QDialog::Accepted, reads the text of
// `txtPassword`; the prompt itself neither keeps nor checks the password.
// Enter and Escape do nothing here: only the two buttons end the prompt.
class TfrmPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPassword(QWidget *parent = nullptr);

    QLabel *const Label1;
    QLineEdit *const txtPassword; ///< shows what is typed, unmasked, with no length limit
    widgets::SpeedButton *const SpeedButton1; ///< "Ok"
    widgets::SpeedButton *const SpeedButton2; ///< "Cancel"

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void SpeedButton1Click();
    void SpeedButton2Click();
};

} // namespace tess
