/*
 * Builds the Scan and Print window in code at fixed pixel places, connects every button's click to
 * its handler and handles the events that concern the whole window. The constructor's order
 * matters: createControls makes every widget, connectHandlers then reads the button pointers, and
 * FormCreate last works on the two views. Both face boxes come from one table of member pointers,
 * so front and back share places, names and captions but differ in side. The window's own events
 * keep Escape from closing it, centre it on its first showing only, and let m_minimise follow
 * every resize or window-state change.
 */
#include "scan_capture/ScanAndPrint.h"

#include "platform/app/Fonts.h"
#include "platform/views/ImageView.h"
#include "platform/widgets/SpeedButton.h"
#include "platform/widgets/TextColour.h"
#include "scan_capture/FaceTools.h"
#include "scan_capture/ScanWindowPictures.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>

#include <utility>

namespace tess {

namespace {

// The window was laid out at 96 pixels per inch, so design units are pixels.
constexpr QSize kDesignClient(894, 605);
// The window's own font size; labels made by makeLabel set their own size and colour instead.
constexpr int kFontPixels = 11;
const QColor kMaroon(128, 0, 0);

// Each label gets a font and colour of its own, so it does not take the window's 11-pixel font; it
// keeps its default size unless the caller sizes it.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int pixels, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(app::tahoma(pixels, true));
    widgets::setTextColour(*label, colour);
    return label;
}

// The place is in the parent's coordinates: the group box for a face's buttons, the window for
// "&Print" and "&Close".
widgets::SpeedButton *makeButton(QWidget *parent, const char *name, const char *caption, const QRect &place)
{
    auto *button = new widgets::SpeedButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    return button;
}

} // namespace

TfrmScanAndPrint::TfrmScanAndPrint(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmScanAndPrint"));
    setWindowTitle(QStringLiteral("Scan and Print"));
    setFont(app::tahoma(kFontPixels));
    // A single fixed border: the operator cannot resize the window.
    setFixedSize(kDesignClient);
    // Must run before connectHandlers, whose table reads the button pointers, and before
    // FormCreate, which dereferences ieFront and ieBack; both are null until here.
    createControls();
    connectHandlers();
    FormCreate();
}

TfrmScanAndPrint::~TfrmScanAndPrint() = default;

void TfrmScanAndPrint::createControls()
{
    lblTitle = makeLabel(this, "lblTitle", QStringLiteral("Tessaron"), 30, kMaroon);
    lblTitle->setGeometry(8, 8, 402, 36);

    // Both boxes are 425 wide: the front spans 8 to 433, the back starts 28 further at 461 and
    // ends at 886, eight pixels short of the 894 client width.
    GroupBox1 = createFaceBox("GroupBox1", QRect(8, 52, 425, 477), true);
    GroupBox2 = createFaceBox("GroupBox2", QRect(461, 52, 425, 477), false);

    // "&Close" ends at 721 + 165 = 886, in line with the back box's right edge, and both buttons
    // end at 555 + 42 = 597, eight pixels above the 605 client height.
    btnPrintScan = makeButton(this, "btnPrintScan", "&Print", QRect(550, 555, 165, 42));
    btnClose = makeButton(this, "btnClose", "&Close", QRect(721, 555, 165, 42));
    // The hidden buttons must exist here too, since connectHandlers connects them along with the
    // visible ones.
    createHiddenPrintButtons();
}

// One face's box: the same controls at the same places on either side, but for
// the scan button, which sits three pixels higher on the back.
QGroupBox *TfrmScanAndPrint::createFaceBox(const char *name, const QRect &place, bool front)
{
    auto *box = new QGroupBox(this);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);

    using T = TfrmScanAndPrint;
    // A reference to the member itself, so one assignment fills Label1 or Label2.
    QLabel *&label = front ? Label1 : Label2;
    label = makeLabel(box, front ? "Label1" : "Label2", front ? QStringLiteral("Front Side") : QStringLiteral("Back Side"),
                      16, Qt::black);
    label->move(16, 14);
    label->adjustSize();

    struct ButtonSpec
    {
        widgets::SpeedButton *T::*frontMember;
        widgets::SpeedButton *T::*backMember;
        const char *frontName;
        const char *backName;
        const char *frontCaption;
        const char *backCaption;
        QRect place;
    };
    // Member pointers let one loop fill either side's seven button fields; each place is the same
    // on both sides.
    static const ButtonSpec kButtons[] = {
        {&T::btnOpenImageFront, &T::btnOpenImageBack, "btnOpenImageFront", "btnOpenImageBack", "Open Image...",
         "Open Image...", {225, 8, 81, 22}},
        {&T::btnSaveImageFront, &T::btnSaveImageBack, "btnSaveImageFront", "btnSaveImageBack", "Save Image...",
         "Save Image...", {312, 8, 81, 22}},
        {&T::btnScanFrontSide, &T::btnScanBackSide, "btnScanFrontSide", "btnScanBackSide", "Scan Front", "Scan Back",
         {16, 362, 126, 58}},
        {&T::btnAdjustFront, &T::btnAdjustBack, "btnAdjustFront", "btnAdjustBack", "Light/Dark...", "Light/Dark...",
         {168, 362, 89, 58}},
        {&T::btnCropFront, &T::btnCropBack, "btnCropFront", "btnCropBack", "Crop...", "Crop...", {263, 362, 70, 58}},
        {&T::btnRotateFront, &T::btnRotateBack, "btnRotateFront", "btnRotateBack", "Rotate...", "Rotate...",
         {339, 362, 70, 58}},
        {&T::btnStampFront, &T::btnStampBack, "btnStampFront", "btnStampBack", "Stamp Front", "Stamp Back",
         {263, 426, 146, 42}},
    };
    for (const ButtonSpec &spec : kButtons)
        this->*(front ? spec.frontMember : spec.backMember) =
            makeButton(box, front ? spec.frontName : spec.backName, front ? spec.frontCaption : spec.backCaption,
                       spec.place);

    widgets::SpeedButton *scan = front ? btnScanFrontSide : btnScanBackSide;
    // Moved after the loop, which places both scan buttons at y 362.
    if (!front)
        scan->move(16, 359);
    scan->setPicture(scancapture::scannerPicture());
    scan->setIconSize(QSize(28, 28));

    // As with the label, the reference fills ieFront or ieBack directly.
    views::ImageView *&view = front ? ieFront : ieBack;
    view = new views::ImageView(box);
    view->setObjectName(front ? QStringLiteral("ieFront") : QStringLiteral("ieBack"));
    // The view runs from y 36 to 353, between the label row and the button row at 362.
    view->setGeometry(8, 36, 400, 317);
    // The grown area of a face flattened onto an opaque picture takes this colour too.
    view->setBackground(QApplication::palette().color(QPalette::Button));
    // Layer dragging is on from the start; showEmptyFace later clears only the mouse interactions,
    // not this.
    view->setLayerInteractions(views::mlMoveLayers);
    return box;
}

void TfrmScanAndPrint::createHiddenPrintButtons()
{
    // Never shown: print targets that "&Print" reaches once the operator has chosen them.
    using T = TfrmScanAndPrint;
    const struct
    {
        widgets::SpeedButton *T::*member;
        const char *name;
        const char *caption;
    } hidden[] = {
        {&T::btnPrintFrontCanon, "btnPrintFrontCanon", " Canon..."},
        {&T::btnPrintBackCanon, "btnPrintBackCanon", " Canon..."},
        {&T::btnPrintFrontEpson, "btnPrintFrontEpson", " Epson..."},
        {&T::btnPrintBackEpson, "btnPrintBackEpson", " Epson..."},
        {&T::btnPrintOnRozovaFormat, "btnPrintOnRozovaFormat", "Print Rozova/A4..."},
        {&T::btnPrint, "btnPrint", "&Print 4 X 6..."},
    };
    for (const auto &spec : hidden) {
        auto *button = new widgets::SpeedButton(QString::fromLatin1(spec.caption), this);
        button->setObjectName(QLatin1String(spec.name));
        // Hidden, yet connectHandlers still connects each one, so a click sent to it in code runs
        // its print routine.
        button->hide();
        this->*spec.member = button;
    }
}

void TfrmScanAndPrint::connectHandlers()
{
    using T = TfrmScanAndPrint;
    // Every pointer in this table must already be set: a null sender makes connect fail without
    // connecting.
    const std::pair<QAbstractButton *, void (T::*)()> clicks[] = {
        {btnScanFrontSide, &T::btnScanFrontSideClick},
        {btnScanBackSide, &T::btnScanBackSideClick},
        {btnOpenImageFront, &T::btnOpenImageFrontClick},
        {btnOpenImageBack, &T::btnOpenImageBackClick},
        {btnSaveImageFront, &T::btnSaveImageFrontClick},
        {btnSaveImageBack, &T::btnSaveImageBackClick},
        {btnCropFront, &T::btnCropFrontClick},
        {btnCropBack, &T::btnCropBackClick},
        {btnRotateFront, &T::btnRotateFrontClick},
        {btnRotateBack, &T::btnRotateBackClick},
        {btnAdjustFront, &T::btnAdjustFrontClick},
        {btnAdjustBack, &T::btnAdjustBackClick},
        {btnStampFront, &T::btnStampFrontClick},
        {btnStampBack, &T::btnStampBackClick},
        {btnPrintScan, &T::btnPrintScanClick},
        {btnClose, &T::btnCloseClick},
        {btnPrintFrontCanon, &T::btnPrintFrontCanonClick},
        {btnPrintBackCanon, &T::btnPrintBackCanonClick},
        {btnPrintFrontEpson, &T::btnPrintFrontEpsonClick},
        {btnPrintBackEpson, &T::btnPrintBackEpsonClick},
        {btnPrintOnRozovaFormat, &T::btnPrintOnRozovaFormatClick},
        {btnPrint, &T::btnPrintClick},
    };
    for (const auto &[button, handler] : clicks)
        connect(button, &QAbstractButton::clicked, this, handler);
}

void TfrmScanAndPrint::FormCreate()
{
    // Runs once per window, and each run of the window uses a new window, so both faces start
    // blank and unstamped.
    ieFront->image().blank();
    ieBack->image().blank();
    IsStampedFront = false;
    IsStampedBack = false;
    // Until a face comes the mouse does nothing in the views; dragging layers
    // stays on, as designed.
    scancapture::showEmptyFace(*ieFront);
    scancapture::showEmptyFace(*ieBack);
}

void TfrmScanAndPrint::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the desktop when it opens, not over the main window.
    if (!m_placed && screen()) {
        m_placed = true;
        // The frame geometry includes the title bar and border, so the whole window is centred,
        // not just its client area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmScanAndPrint::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Minimising or restoring changes no size, so without this FormResize would miss those
    // changes.
    if (event->type() == QEvent::WindowStateChange)
        FormResize();
}

void TfrmScanAndPrint::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TfrmScanAndPrint::FormResize()
{
    // Called from both resizeEvent and changeEvent, so it also sees minimising and restoring.
    m_minimise.follow(*this);
}

void TfrmScanAndPrint::keyPressEvent(QKeyEvent *event)
{
    // Only "&Close", the title bar and Alt+F4 close the window, not Escape.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmScanAndPrint::btnCloseClick()
{
    // Goes through the same close path as the title bar's close button.
    close();
}

} // namespace tess
