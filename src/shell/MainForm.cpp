/*
 * Builds the main window at a fixed size scaled from a 120 ppi layout, centres it on the primary
 * screen, then checks the required data files. The constructor calls createControls before
 * FormCreate, so the buttons exist by the time the check can disable the window. When a file is
 * missing, m_requiredFilesPresent turns false, setVisible then keeps the window hidden, and one
 * message is shown before the program is asked to end. Each workflow button runs its window
 * modally through dialogs().exec, and closing the window by any route ends the program.
 */
#include "shell/MainForm.h"

#include "pdf_capture/PrintFromPDF.h"
#include "platform/app/AppFolder.h"
#include "platform/app/DesignUnits.h"
#include "platform/app/Fonts.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/SpeedButton.h"
#include "scan_capture/ScanAndPrint.h"
#include "shell/Pictures.h"
#include "shell/RequiredFiles.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <memory>

namespace tess {

namespace {

// The window was laid out at 120 pixels per inch.
constexpr int kDesignPpi = 120;

// Converts a length measured in the 120 ppi layout into this display's pixels through
// app::fromDesign.
constexpr int design(int value)
{
    return app::fromDesign(value, kDesignPpi);
}

QRect designRect(int left, int top, int width, int height)
{
    return app::fromDesign(QRect(left, top, width, height), kDesignPpi);
}

widgets::SpeedButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &place,
                                 const QIcon &picture)
{
    // The parent takes ownership through Qt's object tree, so no caller deletes the button.
    auto *button = new widgets::SpeedButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setFont(app::tahoma(design(24)));
    // A null icon, as the Exit button passes, leaves a text-only button with the default icon
    // size.
    if (!picture.isNull()) {
        button->setIconSize(QSize(design(56), design(56)));
        button->setPicture(picture);
    }
    return button;
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tessaron"));
    setWindowIcon(shell::programIcon());
    setFont(app::tahoma(design(13)));
    // The size is fixed before createControls and the centring, because both read width() and
    // rect().
    setFixedSize(design(484), design(452));
    createControls();

    // With no primary screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place = rect();
        // Available geometry leaves out task bars, so the window is centred on the usable area.
        place.moveCenter(screen->availableGeometry().center());
        setGeometry(place);
    }

    // Runs last, so a missing file can disable the window after all its controls exist.
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::createControls()
{
    lblTitle = new QLabel(QStringLiteral("Tessaron"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(app::tahoma(design(24), true));
    lblTitle->setAlignment(Qt::AlignCenter);
    // The label spans the whole fixed width, so centred text sits in the middle of the window.
    lblTitle->setGeometry(0, design(8), width(), design(29));

    btnOpenPrintAadharCard = makeButton(this, "btnOpenPrintAadharCard", QStringLiteral("Print from &PDF..."),
                                        designRect(8, 72, 468, 97), shell::pdfPicture());
    btnScanAndPrint = makeButton(this, "btnScanAndPrint", QStringLiteral("&Scan And Print..."),
                                 designRect(8, 195, 468, 97), shell::scannerPicture());
    btnExit = makeButton(this, "btnExit", QStringLiteral("E&xit"), designRect(8, 360, 468, 80), QIcon());

    connect(btnOpenPrintAadharCard, &QAbstractButton::clicked, this, &TfrmMain::btnOpenPrintAadharCardClick);
    connect(btnScanAndPrint, &QAbstractButton::clicked, this, &TfrmMain::btnScanAndPrintClick);
    connect(btnExit, &QAbstractButton::clicked, this, &TfrmMain::btnExitClick);
}

void TfrmMain::FormCreate()
{
    // Only the first missing file is reported: the program ends after one message.
    const std::optional<shell::RequiredFile> missing = shell::firstMissingRequiredFile(app::applicationFolder());
    if (!missing)
        return;
    // Set before the message, so any later show() passes through setVisible and keeps the window
    // hidden.
    m_requiredFilesPresent = false;
    setEnabled(false);
    dialogs().message(nullptr, shell::missingResourceMessage(missing->messageNumber));
    dialogs().terminateApplication();
}

void TfrmMain::setVisible(bool visible)
{
    // Every show() and hide() comes through here, including the one in main; once the flag is
    // false, the call always hides the window.
    QWidget::setVisible(visible && m_requiredFilesPresent);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // However the main window is closed (button, title bar, Alt+F4), the program ends.
    event->accept();
    dialogs().terminateApplication();
}

void TfrmMain::btnOpenPrintAadharCardClick()
{
    // Destroyed however the modal run ends.
    const auto form = std::make_unique<TfrmPrintFromPDF>();
    dialogs().exec(*form);
}

void TfrmMain::btnScanAndPrintClick()
{
    // Owned by this window, and destroyed however the modal run ends.
    const auto form = std::make_unique<TfrmScanAndPrint>(this);
    dialogs().exec(*form);
}

void TfrmMain::btnExitClick()
{
    // Goes through closeEvent, so Exit ends the program the same way the title bar does.
    close();
}

} // namespace tess
