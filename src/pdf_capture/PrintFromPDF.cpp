/*
 * Builds the "Print From PDF file" window from tables of control specs and fills it with its first
 * state. The constructor creates the anchor layout first, then the labels, buttons, views and
 * other controls, each placed at 96-dpi design coordinates. It then wires every click to a
 * handler, centres the window, maximises it and finally runs FormCreate, which needs all views and
 * the sheet rows in place. Resizing moves the red row frame by hand and calls FormResize. The rest
 * of the file holds small handlers for closing, zooming, the crop box last clicked, the web-page
 * picture and a hidden diagnostic box.
 */
#include "pdf_capture/PrintFromPDF.h"

#include "pdf_capture/PdfWindowPictures.h"
#include "pdf_capture/Presets.h"
#include "pdf_capture/SheetRows.h"
#include "platform/app/AppFolder.h"
#include "platform/app/Fonts.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/pdf/PageRender.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/views/VectorView.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/SpeedButton.h"
#include "platform/widgets/TextColour.h"
#include "printing/PrintTarget.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <functional>
#include <utility>

namespace tess {

namespace {

using widgets::AnchorAll;
using widgets::AnchorBottomLeft;
using widgets::AnchorBottomRight;
using widgets::AnchorTopLeft;
using widgets::AnchorTopRight;

// The window was laid out at 96 pixels per inch, so design units are pixels.
constexpr QSize kDesignClient(968, 616);
// Font size of the window in pixels; labels whose spec gives 0 keep it.
constexpr int kFontPixels = 10;

// Grey behind the page, so the white page stands out from the view around it.
const QColor kPageViewBackground(160, 160, 164);
// Outline width given to new vector objects on the page view, which the crop boxes are made as.
constexpr int kBoxOutlineWidth = 2;
// Passed to setMaxSelectionDistance: how far a click may land from a crop box and still select it.
constexpr int kBoxPickDistance = 20; ///< screen pixels

// Opened in the system browser by imgOpenAadharSiteClick when the picture at the top right is
// clicked.
const QUrl kIdentityAuthoritySite(QStringLiteral("https://myaadhaar.uidai.gov.in/"));

// Card and row views take the palette's button colour, so their empty space matches the window
// face under any style.
void setButtonFaceBackground(views::ImageView &view)
{
    view.setBackground(QApplication::palette().color(QPalette::Button));
}

// A picture drawn in proportion, as large as the area allows; a click runs `clicked`.
class PictureBox : public QWidget
{
public:
    // `clicked` may be empty; mouseReleaseEvent checks it and then ignores the click.
    PictureBox(const QIcon &picture, std::function<void()> clicked, QWidget *parent)
        : QWidget(parent)
        , m_picture(picture)
        , m_clicked(std::move(clicked))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // QIcon::paint scales the picture to fit rect while keeping its proportions, and
        // AlignCenter centres what is left over.
        m_picture.paint(&painter, rect(), Qt::AlignCenter);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release counts as a click only with the left button and inside the widget, so pressing
        // and dragging off the picture cancels it, as with a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_clicked)
            m_clicked();
    }

private:
    QIcon m_picture;
    std::function<void()> m_clicked;
};

// A rectangle outlined in red with nothing inside.
class RedFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(Qt::red, 1));
        painter.setBrush(Qt::NoBrush);
        // Shrinking by one keeps the right and bottom lines of the 1-pixel pen inside the widget:
        // for a 226x88 frame it draws from 0 to 225 across, where 226 would be clipped.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

// These flags make a top-level window with minimise, maximise and close buttons instead of a plain
// dialog frame.
TfrmPrintFromPDF::TfrmPrintFromPDF(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrintFromPDF"));
    setWindowTitle(QStringLiteral("Print From PDF file"));
    setFont(app::tahoma(kFontPixels));

    // Created before any control, since placeControl adds every placed control to it.
    m_layout = new widgets::AnchorLayout(kDesignClient, this);
    // Controls first: connectHandlers reads their pointers, and connecting a null button would
    // fail.
    createControls();
    connectHandlers();

    // Centred on the desktop at its design size, which is also where it goes
    // back to from maximised.
    resize(kDesignClient);
    // primaryScreen can be null when no screen is known; the window then keeps the position the
    // system gives it.
    if (const QScreen *desktop = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(0, 0), kDesignClient);
        place.moveCenter(desktop->availableGeometry().center());
        move(place.topLeft());
    }
    // Maximised only after the normal geometry is set, so restoring returns to the centred design
    // size.
    setWindowState(Qt::WindowMaximized);

    // Last, because it works on the views and on m_sheetRows that createViews made.
    FormCreate();
}

TfrmPrintFromPDF::~TfrmPrintFromPDF() = default;

// `design` is in the 968x616 design client; the anchors tell the layout which window edges the
// control keeps its distance to.
void TfrmPrintFromPDF::placeControl(QWidget *control, const QRect &design, widgets::Anchors anchors)
{
    // Placed now as well, so that views fitted during creation fit their real size.
    control->setGeometry(design);
    m_layout->addWidget(control, design, anchors);
}

void TfrmPrintFromPDF::createControls()
{
    createLabels();
    createButtons();
    createViews();

    // Items follow the order of pdfcapture::kPresets, so an item's index is that preset's index.
    cboPresets = new QComboBox(this);
    cboPresets->setObjectName(QStringLiteral("cboPresets"));
    cboPresets->setEditable(false);
    for (const pdfcapture::Preset &preset : pdfcapture::kPresets)
        cboPresets->addItem(QString::fromLatin1(preset.item));
    // No item is chosen until the operator picks one.
    cboPresets->setCurrentIndex(-1);
    placeControl(cboPresets, QRect(199, 71, 111, 20), AnchorTopLeft);

    edtMobile = new QLineEdit(this);
    edtMobile->setObjectName(QStringLiteral("edtMobile"));
    // At most 10 characters can be typed.
    edtMobile->setMaxLength(10);
    edtMobile->hide();

    Button1 = new QPushButton(QStringLiteral("Button1"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button1->hide();

    // The lambda captures `this`; the picture is a child of the window and goes with it, so it
    // cannot outlive what it calls.
    imgOpenAadharSite = new PictureBox(pdfcapture::identitySitePicture(), [this] { imgOpenAadharSiteClick(); }, this);
    imgOpenAadharSite->setObjectName(QStringLiteral("imgOpenAadharSite"));
    placeControl(imgOpenAadharSite, QRect(873, 3, 87, 56), AnchorTopRight);

    // Outside the layout: it frames whichever row was clicked, and keeps its
    // distance to the right edge while hidden too (see resizeEvent). It lies
    // over the row it frames, which must still get every click.
    shpRect = new RedFrame(this);
    shpRect->setObjectName(QStringLiteral("shpRect"));
    shpRect->setAttribute(Qt::WA_TransparentForMouseEvents);
    shpRect->hide();
    // Design geometry of a frame around the first row (736, 96, 217x78) with a margin: 5 pixels
    // left and above, 4 right and 5 below.
    shpRect->setGeometry(731, 91, 226, 88);
    // Starts at the design width, so the first resizeEvent shifts the frame by the real width
    // minus 968.
    m_shpRectClientWidth = kDesignClient.width();
}

void TfrmPrintFromPDF::createLabels()
{
    // One row of kLabels describes one label; the loop below makes it, stores it and places or
    // hides it.
    struct LabelSpec
    {
        // Pointer to the member the new label is stored in, so one loop can fill five different
        // fields.
        QLabel *TfrmPrintFromPDF::*member;
        const char *name;
        const char *caption;
        QPoint place;
        int fontPixels; ///< 0: the window's
        bool bold;
        QColor colour;   ///< invalid: the window's
        int width;       ///< 0: as wide as the caption
        widgets::Anchors anchors;
        bool elided = false; ///< cut in the middle when too long, the whole text as tooltip
    };
    static const LabelSpec kLabels[] = {
        {&TfrmPrintFromPDF::lblTitle, "lblTitle", "Tessaron", {7, 7}, 24, true, QColor(128, 0, 0), 0, AnchorTopLeft},
        // Reaches up to the web-page picture's left edge, and grows with the window.
        {&TfrmPrintFromPDF::lblPDFFileName, "lblPDFFileName", "", {193, 42}, 13, true, QColor(255, 0, 0), 670,
         AnchorTopLeft | widgets::AnchorRight, true},
        {&TfrmPrintFromPDF::Label1, "Label1", "Preset", {166, 74}, 0, false, QColor(), 0, AnchorTopLeft},
        {&TfrmPrintFromPDF::Label2, "Label2", "Vavoruvarid Layout", {729, 63}, 21, true, QColor(0, 0, 255), 0,
         AnchorTopRight},
        {&TfrmPrintFromPDF::Label3, "Label3", "Mobile #", {}, 0, false, QColor(), 0, {}},
    };
    for (const LabelSpec &spec : kLabels) {
        const QString caption = QString::fromLatin1(spec.caption);
        auto *label = spec.elided ? new widgets::ElidedLabel(caption, this) : new QLabel(caption, this);
        // Object names match the member names the handlers know the controls by.
        label->setObjectName(QLatin1String(spec.name));
        // A file name is shown as it is, even one that looks like markup.
        label->setTextFormat(Qt::PlainText);
        if (spec.fontPixels > 0)
            label->setFont(app::tahoma(spec.fontPixels, spec.bold));
        if (spec.colour.isValid())
            widgets::setTextColour(*label, spec.colour);
        // Stored before the hidden check, so a hidden label such as Label3 is still reachable
        // through its member.
        this->*spec.member = label;
        // No anchors marks a label that is made but never shown or placed.
        if (!spec.anchors) {
            label->hide();
            continue;
        }
        // An empty label is as high as a line of its text will be.
        if (!spec.caption[0])
            label->setText(QStringLiteral("X"));
        // Height always comes from the hint; width too unless the spec gives one, as
        // lblPDFFileName's 670 does.
        const QSize hint = label->sizeHint();
        label->setText(caption);
        placeControl(label, QRect(spec.place, QSize(spec.width > 0 ? spec.width : hint.width(), hint.height())),
                     spec.anchors);
    }
}

// Page buttons before face buttons; btnOpenPDF exists only once pageButtons is added, so its
// larger font is set afterwards.
void TfrmPrintFromPDF::createButtons()
{
    addButtons(pageButtons());
    addButtons(faceButtons());
    btnOpenPDF->setFont(app::tahoma(14, true));
    createHiddenPrintButtons();
}

// The arrays are static, so the returned span stays valid for the whole program.
std::span<const TfrmPrintFromPDF::ButtonSpec> TfrmPrintFromPDF::pageButtons()
{
    using T = TfrmPrintFromPDF;
    using namespace pdfcapture;
    static const ButtonSpec kButtons[] = {
        // Top row.
        {&T::btnOpenPDF, "btnOpenPDF", "&Open PDF File...", {7, 39, 174, 27}, AnchorTopLeft},
        {&T::Zoom1, "Zoom1", "1:1", {6, 70, 60, 21}, AnchorTopLeft, &zoomOneToOnePicture},
        {&T::Fit1, "Fit1", "Fit", {71, 70, 60, 21}, AnchorTopLeft, &fitPicture},
        // The page view's mouse tools.
        {&T::btnMoveTool, "btnMoveTool", "", {7, 569, 50, 40}, AnchorBottomLeft, &moveToolPicture, "Move Tool"},
        {&T::btnScrollTool, "btnScrollTool", "", {61, 569, 50, 40}, AnchorBottomLeft, &scrollToolPicture,
         "Scroll Tool"},
        {&T::btnSelectTool, "btnSelectTool", "", {115, 569, 50, 40}, AnchorBottomLeft, &selectToolPicture,
         "Selection Tool"},
    };
    return kButtons;
}

std::span<const TfrmPrintFromPDF::ButtonSpec> TfrmPrintFromPDF::faceButtons()
{
    using T = TfrmPrintFromPDF;
    using namespace pdfcapture;
    static const ButtonSpec kButtons[] = {
        // Actions on the faces.
        {&T::btnExtractFront, "btnExtractFront", "Extract Front -->", {297, 117, 110, 27}, AnchorTopRight},
        {&T::btnAdjustFront, "btnAdjustFront", "Light/Dark Front...", {295, 148, 110, 26}, AnchorTopRight},
        {&T::btnCloneFront, "btnCloneFront", "Stamp/Clone Front", {296, 178, 111, 28}, AnchorTopRight},
        {&T::btnRotateFront, "btnRotateFront", "Rotate Front...", {295, 212, 111, 28}, AnchorTopRight},
        {&T::btnTransferSelectedToFront, "btnTransferSelectedToFront", "Add Selected =>", {295, 249, 111, 28},
         AnchorTopRight},
        {&T::btnExtractBack, "btnExtractBack", "Extract Back -->", {297, 350, 110, 26}, AnchorTopRight},
        {&T::btnAdjustBack, "btnAdjustBack", "Light/Dark Back...", {295, 380, 110, 26}, AnchorTopRight},
        {&T::btnRotateBack, "btnRotateBack", "Rotate Back...", {296, 411, 110, 26}, AnchorTopRight},
        {&T::btnTransferSelectedToBack, "btnTransferSelectedToBack", "Add Selected =>", {295, 456, 111, 28},
         AnchorTopRight},
        // Under the card views.
        {&T::btnMoveToolFront, "btnMoveToolFront", "", {562, 290, 30, 30}, AnchorTopRight, &moveToolPicture,
         "Move Tool"},
        {&T::btnScrollToolFront, "btnScrollToolFront", "", {596, 290, 30, 30}, AnchorTopRight, &scrollToolPicture,
         "Scroll Tool"},
        {&T::btnSelectToolFront, "btnSelectToolFront", "", {630, 290, 30, 30}, AnchorTopRight, &selectToolPicture,
         "Selection Tool"},
        {&T::btnEmptyFront, "btnEmptyFront", "Empty Front", {412, 291, 111, 30}, AnchorTopRight},
        {&T::btnMoveToolBack, "btnMoveToolBack", "", {562, 529, 30, 30}, AnchorTopRight, &moveToolPicture,
         "Move Tool"},
        {&T::btnScrollToolBack, "btnScrollToolBack", "", {596, 529, 30, 30}, AnchorTopRight, &scrollToolPicture,
         "Scroll Tool"},
        {&T::btnSelectToolBack, "btnSelectToolBack", "", {630, 529, 30, 30}, AnchorTopRight, &selectToolPicture,
         "Selection Tool"},
        {&T::btnEmptyBack, "btnEmptyBack", "Empty Back", {412, 529, 111, 30}, AnchorTopRight},
        // Filling the sheet rows.
        {&T::btnAddFrontLeft1, "btnAddFrontLeft1", "Set L #1 =>", {667, 96, 62, 26}, AnchorTopRight},
        {&T::btnAddFrontRight1, "btnAddFrontRight1", "Set R #1 =>", {667, 128, 62, 26}, AnchorTopRight},
        {&T::btnAddToRozovaSeheet, "btnAddToRozovaSeheet", "Set =>", {667, 261, 62, 26}, AnchorTopRight},
        {&T::btnRemoveFromRozovaSeheet, "btnRemoveFromRozovaSeheet", "<= Unset", {667, 295, 62, 26},
         AnchorTopRight},
        {&T::btnAddBackLeft2, "btnAddBackLeft2", "Set L #2 =>", {667, 332, 62, 26}, AnchorTopRight},
        {&T::btnAddBackRight2, "btnAddBackRight2", "Set R #2 =>", {667, 364, 62, 26}, AnchorTopRight},
        // Printing and closing.
        {&T::btnPrint, "btnPrint", "&Print", {708, 570, 132, 39}, AnchorBottomRight},
        {&T::btnClose, "btnClose", "&Close", {855, 570, 106, 39}, AnchorBottomRight},
        // Never shown: the mobile-number text.
        {&T::btnAddMobileNumH, "btnAddMobileNumH", "Add H", {}, {}},
        {&T::btnAddMobileNumCV, "btnAddMobileNumCV", "Add V", {}, {}},
    };
    return kButtons;
}

void TfrmPrintFromPDF::addButtons(std::span<const ButtonSpec> buttons)
{
    for (const ButtonSpec &spec : buttons) {
        // Every spec gets a new SpeedButton stored through its member pointer, placed when it has
        // anchors, hidden when not.
        auto *button = new widgets::SpeedButton(QString::fromLatin1(spec.caption), this);
        button->setObjectName(QLatin1String(spec.name));
        if (spec.picture) {
            button->setPicture(spec.picture());
            // Beside a caption the picture has to share a single line.
            if (spec.caption[0])
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // Icon side is the button's smaller side less 6 pixels of margin: a 50x40 tool button
            // gets a 34x34 icon, a 30x30 one gets 24x24.
            const int side = std::min(spec.place.width(), spec.place.height()) - 6;
            button->setIconSize(QSize(side, side));
        }
        if (spec.hint)
            button->setToolTip(QString::fromLatin1(spec.hint));
        this->*spec.member = button;
        // Buttons with no anchors (the two mobile-number buttons) are created and connected but
        // stay hidden.
        if (spec.anchors)
            placeControl(button, spec.place, spec.anchors);
        else
            button->hide();
    }
}

void TfrmPrintFromPDF::createHiddenPrintButtons()
{
    // Never shown, and named and captioned as the chooser's buttons: print
    // targets that "&Print" reaches once the operator has chosen them.
    using printing::PrintTarget;
    using T = TfrmPrintFromPDF;
    // Each hidden button's caption and object name come from printTargetInfo for its target, so
    // they match the chooser's buttons.
    const std::pair<widgets::SpeedButton *T::*, PrintTarget> targets[] = {
        {&T::btnPrintFrontCanon, PrintTarget::CanonFront},
        {&T::btnPrintBackCanon, PrintTarget::CanonBack},
        {&T::btnPrintFront, PrintTarget::EpsonFront},
        {&T::btnPrintBack, PrintTarget::EpsonBack},
        {&T::btnPrintBoth, PrintTarget::PhotoSheet4x6},
        {&T::btnPrintOnRozovaFormat, PrintTarget::RozovaA4},
    };
    for (const auto &[member, target] : targets) {
        const printing::ChooserButton &chooserButton = printing::printTargetInfo(target).button;
        auto *button = new widgets::SpeedButton(QString::fromLatin1(chooserButton.caption), this);
        button->setObjectName(QLatin1String(chooserButton.name));
        button->hide();
        this->*member = button;
    }
}

void TfrmPrintFromPDF::createViews()
{
    ievMain = new views::VectorView(this);
    ievMain->setObjectName(QStringLiteral("ievMain"));
    ievMain->setBackground(kPageViewBackground);
    // Zoom and scroll only; the select interaction for crop boxes is added in FormCreate.
    ievMain->setMouseInteractions(views::miZoom | views::miScroll);
    placeControl(ievMain, QRect(7, 96, 278, 461), AnchorAll);

    ieFront = new views::ImageView(this);
    ieFront->setObjectName(QStringLiteral("ieFront"));
    setButtonFaceBackground(*ieFront);
    // Only the front view gets mlMoveLayers; the back view is left without a layer interaction
    // here.
    ieFront->setMouseInteractions(views::miSelect);
    ieFront->setLayerInteractions(views::mlMoveLayers);
    placeControl(ieFront, QRect(411, 96, 253, 190), AnchorTopRight);

    ieBack = new views::ImageView(this);
    ieBack->setObjectName(QStringLiteral("ieBack"));
    setButtonFaceBackground(*ieBack);
    ieBack->setMouseInteractions(views::miSelect);
    placeControl(ieBack, QRect(411, 332, 253, 191), AnchorTopRight);

    views::ImageView **rows[] = {&ieVavoruVarid01, &ieVavoruVarid02, &ieVavoruVarid03, &ieVavoruVarid04,
                                 &ieVavoruVarid05};
    // Rows are 93 design pixels apart: row 1 at y 96, row 5 at 96 + 4 * 93 = 468.
    for (int i = 0; i < 5; ++i) {
        auto *row = new views::ImageView(this);
        row->setObjectName(QStringLiteral("ieVavoruVarid0%1").arg(i + 1));
        setButtonFaceBackground(*row);
        row->setMouseInteractions(views::miScroll);
        row->setToolCursor(views::cursors::kArrow);
        placeControl(row, QRect(736, 96 + 93 * i, 217, 78), AnchorTopRight);
        // Set after placement, so the row already has its real size when auto-shrink takes effect.
        row->setAutoShrink(true);
        *rows[i] = row;
    }
    // Needs all five rows and both card views to exist, so it comes last; FormCreate loads its
    // layout through it.
    m_sheetRows = std::make_unique<pdfcapture::SheetRows>(
        pdfcapture::SheetRows::Rows{ieVavoruVarid01->image(), ieVavoruVarid02->image(), ieVavoruVarid03->image(),
                                    ieVavoruVarid04->image(), ieVavoruVarid05->image()},
        ieFront->image(), ieBack->image(), this);
}

void TfrmPrintFromPDF::connectHandlers()
{
    using T = TfrmPrintFromPDF;
    // Every pointer here is filled by createControls; run before it, these would all be null.
    const std::pair<QAbstractButton *, void (T::*)()> clicks[] = {
        {btnOpenPDF, &T::btnOpenPDFClick},
        {Zoom1, &T::Zoom1Click},
        {Fit1, &T::Fit1Click},
        {btnMoveTool, &T::btnMoveToolClick},
        {btnScrollTool, &T::btnScrollToolClick},
        {btnSelectTool, &T::btnSelectToolClick},
        {btnExtractFront, &T::btnExtractFrontClick},
        {btnAdjustFront, &T::btnAdjustFrontClick},
        {btnRotateFront, &T::btnRotateFrontClick},
        {btnTransferSelectedToFront, &T::btnTransferSelectedToFrontClick},
        {btnExtractBack, &T::btnExtractBackClick},
        {btnAdjustBack, &T::btnAdjustBackClick},
        {btnRotateBack, &T::btnRotateBackClick},
        {btnTransferSelectedToBack, &T::btnTransferSelectedToBackClick},
        {btnMoveToolFront, &T::btnMoveToolFrontClick},
        {btnScrollToolFront, &T::btnScrollToolFrontClick},
        {btnSelectToolFront, &T::btnSelectToolFrontClick},
        {btnEmptyFront, &T::btnEmptyFrontClick},
        {btnMoveToolBack, &T::btnMoveToolBackClick},
        {btnScrollToolBack, &T::btnScrollToolBackClick},
        {btnSelectToolBack, &T::btnSelectToolBackClick},
        {btnEmptyBack, &T::btnEmptyBackClick},
        {btnAddFrontLeft1, &T::btnAddFrontLeft1Click},
        {btnAddFrontRight1, &T::btnAddFrontRight1Click},
        {btnAddToRozovaSeheet, &T::btnAddToRozovaSeheetClick},
        {btnRemoveFromRozovaSeheet, &T::btnRemoveFromRozovaSeheetClick},
        {btnAddBackLeft2, &T::btnAddBackLeft2Click},
        {btnAddBackRight2, &T::btnAddBackRight2Click},
        {btnPrint, &T::btnPrintClick},
        {btnClose, &T::btnCloseClick},
        {btnPrintFrontCanon, &T::btnPrintFrontCanonClick},
        {btnPrintBackCanon, &T::btnPrintBackCanonClick},
        {btnPrintFront, &T::btnPrintFrontClick},
        {btnPrintBack, &T::btnPrintBackClick},
        {btnPrintBoth, &T::btnPrintBothClick},
        {btnPrintOnRozovaFormat, &T::btnPrintOnRozovaFormatClick},
        {btnAddMobileNumH, &T::btnAddMobileNumHClick},
        {btnAddMobileNumCV, &T::btnAddMobileNumCVClick},
        {Button1, &T::Button1Click},
        {btnCloneFront, &T::btnCloneFrontClick},
    };
    for (const auto &[button, handler] : clicks)
        connect(button, &QAbstractButton::clicked, this, handler);

    // QComboBox::activated fires only on the operator's choice, so setting the index in code does
    // not run cboPresetsChange.
    connect(cboPresets, &QComboBox::activated, this, &T::cboPresetsChange);
    connect(ievMain, &views::VectorView::objectClicked, this, &T::ievMainObjectClick);
    // One handler for all five rows, told which row was clicked.
    for (views::ImageView *row : sheetRowViews())
        connect(row, &views::ImageView::clicked, this, [this, row] { ieVavoruVarid01Click(row); });
}

void TfrmPrintFromPDF::FormCreate()
{
    // Stored first, as the sheet rows' layout load below may depend on files in that folder.
    AppPath = app::applicationFolder();

    // A blank page, and the settings the crop boxes are made with.
    ievMain->image().clearAll();
    // Object selection is added to the view's existing object interactions, not put in their
    // place.
    ievMain->setObjectInteractions(ievMain->objectInteractions() | views::oiSelectObjects);
    ievMain->setMaxSelectionDistance(kBoxPickDistance);
    // Vector objects made later on the page view take this fill, hatch and outline width.
    ievMain->setNewObjectFillColor(kFrontBoxFill);
    ievMain->setNewObjectFillStyle(Qt::FDiagPattern);
    ievMain->setNewObjectOutlineWidth(kBoxOutlineWidth);
    // Shown but not yet fitted.
    showBlankPage();

    ieFront->image().clearAll();
    ieBack->image().clearAll();

    // Without their layout the sheet rows stay empty and the window still works.
    if (m_sheetRows->loadLayout() == pdfcapture::SheetRows::LayoutLoad::Missing)
        return;
    for (views::ImageView *row : sheetRowViews())
        row->fit();
}

void TfrmPrintFromPDF::changeEvent(QEvent *event)
{
    // The base class runs first so the window state is already updated when FormResize reads it.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FormResize();
}

void TfrmPrintFromPDF::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Keeps the frame's distance to the right edge: going from 968 to 1920 wide moves x from 731
    // to 1683, still 237 pixels from the edge.
    shpRect->move(shpRect->x() + width() - m_shpRectClientWidth, shpRect->y());
    // Remembered so the next resize shifts only by its own change in width.
    m_shpRectClientWidth = width();
    FormResize();
}

// Runs on every resize and on every change of window state, maximise and minimise included.
void TfrmPrintFromPDF::FormResize()
{
    m_minimise.follow(*this);
}

void TfrmPrintFromPDF::keyPressEvent(QKeyEvent *event)
{
    // Only "&Close", the title bar and Alt+F4 close the window, not Escape.
    if (event->matches(QKeySequence::Cancel)) {
        // Accepted so Escape reaches neither QDialog's reject nor the parent window.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPrintFromPDF::btnCloseClick()
{
    close();
}

void TfrmPrintFromPDF::Fit1Click()
{
    // Focus moves to the page view so keys go to it straight after fitting.
    ievMain->fit();
    ievMain->setFocus();
}

void TfrmPrintFromPDF::Zoom1Click()
{
    // Fits the page's width to the view.
    ievMain->fitWidth();
}

void TfrmPrintFromPDF::ievMainObjectClick(int handle)
{
    // Kept for the handlers that work on the crop box chosen last, and for Button1Click.
    SelectedObjID = handle;
}

void TfrmPrintFromPDF::imgOpenAadharSiteClick()
{
    dialogs().openUrl(kIdentityAuthoritySite);
}

void TfrmPrintFromPDF::Button1Click()
{
    // No rectangle when no object has that handle; nothing is shown then.
    const std::optional<QRect> box = ievMain->objectRect(SelectedObjID);
    if (!box)
        return;
    // The four values go on separate lines of one message, split by carriage returns.
    const QChar cr(QLatin1Char('\r'));
    dialogs().message(this, QStringLiteral("X: %1").arg(box->left()) + cr + QStringLiteral("Y: %1").arg(box->top())
                                + cr + QStringLiteral("W: %1").arg(box->width()) + cr
                                + QStringLiteral("H: %1").arg(box->height()));
}

} // namespace tess
