/*
 * Builds a fixed-size password prompt laid out in design units, which ends only through its two
 * buttons: Ok accepts once the field holds text, and Cancel rejects. Enter and Escape are
 * swallowed in keyPressEvent. Before each programmatic show, showEvent recentres the dialog on the
 * available area of the asking window's screen.
 */
#include "pdf_capture/PasswordDlg.h"

#include "platform/app/DesignUnits.h"
#include "platform/app/Fonts.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/SpeedButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <limits>

namespace tess {

using app::fromDesign;

TfrmPassword::TfrmPassword(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Label1(new QLabel(QStringLiteral("Password"), this))
    , txtPassword(new QLineEdit(this))
    , SpeedButton1(new widgets::SpeedButton(QStringLiteral("Ok"), this))
    , SpeedButton2(new widgets::SpeedButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Enter Password"));
    setFont(app::tahoma(11));
    setFixedSize(fromDesign(274), fromDesign(77));

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(fromDesign(8), fromDesign(11));
    Label1->adjustSize();

    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setGeometry(fromDesign(QRect(60, 8, 205, 21)));
    txtPassword->setEchoMode(QLineEdit::Normal);
    // The largest int lifts QLineEdit's default limit of 32767 characters.
    txtPassword->setMaxLength(std::numeric_limits<int>::max());

    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(fromDesign(QRect(74, 47, 87, 22)));
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setGeometry(fromDesign(QRect(178, 47, 87, 22)));
    connect(SpeedButton1, &QAbstractButton::clicked, this, &TfrmPassword::SpeedButton1Click);
    connect(SpeedButton2, &QAbstractButton::clicked, this, &TfrmPassword::SpeedButton2Click);

    // The speed buttons take no focus, so the text box is the whole tab order.
    txtPassword->setFocus();
}

void TfrmPassword::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject on Escape and press a default button on Enter.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Both keys are accepted, so they do not reach the parent either.
    if (enter || event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPassword::showEvent(QShowEvent *event)
{
    // Centred on the desktop rather than over the window that asked.
    if (!event->spontaneous()) {
        // Only non-spontaneous shows are moved; with no parent, the dialog's own screen is used.
        const QScreen *desk = parentWidget() ? parentWidget()->screen() : screen();
        if (desk) {
            QRect frame = frameGeometry();
            // The frame geometry is centred, so the title bar counts toward the centring.
            frame.moveCenter(desk->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

void TfrmPassword::SpeedButton1Click()
{
    // An empty field keeps the dialog open with a message and gives focus back to the field.
    if (txtPassword->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Please enter Password"));
        txtPassword->setFocus();
        return;
    }
    accept();
}

void TfrmPassword::SpeedButton2Click()
{
    reject();
}

} // namespace tess
