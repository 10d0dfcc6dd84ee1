/*
 * Builds the "Print To..." dialog from the shared print target table: four coloured group boxes
 * from kGroups, then one button per target placed inside its group box and wired to the slot named
 * after it. Every target slot goes through choose, which records the target's code in PrintTo and
 * accepts the dialog, while Close/Cancel only calls close(). All places and font sizes are design
 * units converted with fromDesign. The constructor measures the Close/Cancel button's gaps to the
 * right and bottom edges once, and resizeEvent uses them to keep the button on those edges when
 * the subclass anchors it there.
 */
#include "printing/PrintTargetChooser.h"

#include "platform/app/DesignUnits.h"
#include "platform/app/Fonts.h"
#include "platform/widgets/SpeedButton.h"
#include "printing/PrintTarget.h"

#include <QGroupBox>
#include <QScreen>

#include <map>

namespace tess {

namespace {

using app::fromDesign;

// The dialog's fixed client size in design units, also the base from which the constructor derives
// the Close/Cancel gaps.
constexpr int kClientWidth = 609;
constexpr int kClientHeight = 782;
constexpr int kGroupFontPixels = 21;

using printing::ChooserGroup;
using printing::PrintTarget;

// One group box of the dialog: which ChooserGroup's buttons it holds, its object name, caption,
// design-unit place and text colour.
struct Group
{
    ChooserGroup group;
    const char *name;
    const char *caption;
    QRect place;
    QColor colour;
};

// Top to bottom; every ChooserGroup a target's button names must have an entry here, because
// buildTargets looks each one up with map::at, which throws when it is absent.
const Group kGroups[] = {
    {ChooserGroup::CanonPrinter, "GroupBox1", "Print To Canon Printer (PVC Card)", QRect(8, 8, 593, 121),
     QColor(0xFF, 0x00, 0x00)},
    {ChooserGroup::EpsonPrinter, "GroupBox2", "Print To Epson Printer (PVC Card)", QRect(8, 144, 593, 281),
     QColor(0x00, 0x00, 0xFF)},
    {ChooserGroup::AnyPrinter, "GroupBox3", "Print To Any Printer (Paper Only)", QRect(8, 440, 593, 121),
     QColor(0x80, 0x00, 0x00)},
    {ChooserGroup::DuplexPrinter, "GroupBox4", "Print To Duplex Printer", QRect(8, 576, 593, 121),
     QColor(0xFF, 0x00, 0x00)},
};

// The click handler named after each target's button.
void (PrintTargetChooser::*handlerOf(PrintTarget target))()
{
    using T = PrintTargetChooser;
    // Each enumerator maps to the slot of the same name as its button in the target table.
    switch (target) {
    case PrintTarget::CanonFront: return &T::btnPrintFrontCanonClick;
    case PrintTarget::CanonBack: return &T::btnPrintBackCanonClick;
    case PrintTarget::EpsonFront: return &T::btnPrintFrontClick;
    case PrintTarget::EpsonBack: return &T::btnPrintBackClick;
    case PrintTarget::RozovaA4: return &T::btnPrintOnRozovaFormatClick;
    case PrintTarget::PhotoSheet4x6: return &T::btnPrintBothClick;
    case PrintTarget::Duplex: return &T::btnPrintDuplexClick;
    case PrintTarget::EpsonL3110Front: return &T::btnPrintEpson3110FrontClick;
    case PrintTarget::EpsonL3110Back: return &T::btnPrintEpson3110BackClick;
    case PrintTarget::EpsonL8050Front: return &T::btnPrintEpson8050FrontClick;
    case PrintTarget::EpsonL8050Back: return &T::btnPrintEpson8050BackClick;
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

// Text in `colour`, for a container and the buttons it holds.
void setTextColour(QWidget &widget, const QColor &colour)
{
    // WindowText colours a group box's title, ButtonText the buttons, which inherit the palette
    // from the box they sit in.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget.setPalette(palette);
}

} // namespace

// Fixed size, with a system menu and close box but no minimize or maximize buttons.
PrintTargetChooser::PrintTargetChooser(int closeTop, Qt::Edges closeAnchors, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_closeAnchors(closeAnchors)
{
    setWindowTitle(QStringLiteral("Print To..."));
    setFixedSize(fromDesign(kClientWidth), fromDesign(kClientHeight));
    QPalette palette = this->palette();
    // The window background takes the palette's button colour.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(app::tahoma(fromDesign(11)));

    // Targets come first; until m_close is set below, resizeEvent returns early.
    buildTargets();

    // Same x and width as the group boxes, so the button lines up with them.
    const QRect closePlace(8, closeTop, 593, 61);
    m_close = new widgets::SpeedButton(QStringLiteral("&Close/Cancel"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setFont(app::tahoma(fromDesign(24)));
    // The button takes the dialog's own text colour rather than a group's.
    setTextColour(*m_close, this->palette().color(QPalette::WindowText));
    m_close->setGeometry(fromDesign(closePlace));
    // Worked from the design layout, e.g. right 609 - 8 - 593 = 8 and, at closeTop 713, bottom 782
    // - 713 - 61 = 8, then converted to pixels once.
    m_closeRightGap = fromDesign(kClientWidth - closePlace.x() - closePlace.width());
    m_closeBottomGap = fromDesign(kClientHeight - closePlace.y() - closePlace.height());
    connect(m_close, &widgets::SpeedButton::clicked, this, &PrintTargetChooser::btnCloseClick);
}

void PrintTargetChooser::buildTargets()
{
    // Lets each target button find its parent box by the group it names.
    std::map<ChooserGroup, QGroupBox *> groups;
    for (const Group &group : kGroups) {
        auto *box = new QGroupBox(QString::fromLatin1(group.caption), this);
        box->setObjectName(QLatin1String(group.name));
        box->setFont(app::tahoma(fromDesign(kGroupFontPixels)));
        setTextColour(*box, group.colour);
        box->setGeometry(fromDesign(group.place));
        groups[group.group] = box;
    }
    // Buttons are made in target code order; their places are relative to their group box, not the
    // dialog.
    for (const printing::PrintTargetInfo &target : printing::printTargets()) {
        const printing::ChooserButton &look = target.button;
        auto *button = new widgets::SpeedButton(QString::fromLatin1(look.caption), groups.at(look.group));
        button->setObjectName(QLatin1String(look.name));
        button->setGeometry(fromDesign(look.place));
        // Every button goes to a distinct slot, each of which passes its own target to choose.
        connect(button, &widgets::SpeedButton::clicked, this, handlerOf(target.target));
    }
}

void PrintTargetChooser::choose(PrintTarget target)
{
    // Set before accept(), so the code is already in place when the modal run returns Accepted.
    PrintTo = printing::printToCode(target);
    accept();
}

void PrintTargetChooser::btnPrintFrontCanonClick() { choose(PrintTarget::CanonFront); }
void PrintTargetChooser::btnPrintBackCanonClick() { choose(PrintTarget::CanonBack); }
void PrintTargetChooser::btnPrintFrontClick() { choose(PrintTarget::EpsonFront); }
void PrintTargetChooser::btnPrintBackClick() { choose(PrintTarget::EpsonBack); }
void PrintTargetChooser::btnPrintOnRozovaFormatClick() { choose(PrintTarget::RozovaA4); }
void PrintTargetChooser::btnPrintBothClick() { choose(PrintTarget::PhotoSheet4x6); }
void PrintTargetChooser::btnPrintDuplexClick() { choose(PrintTarget::Duplex); }
void PrintTargetChooser::btnPrintEpson3110FrontClick() { choose(PrintTarget::EpsonL3110Front); }
void PrintTargetChooser::btnPrintEpson3110BackClick() { choose(PrintTarget::EpsonL3110Back); }
void PrintTargetChooser::btnPrintEpson8050FrontClick() { choose(PrintTarget::EpsonL8050Front); }
void PrintTargetChooser::btnPrintEpson8050BackClick() { choose(PrintTarget::EpsonL8050Back); }

void PrintTargetChooser::btnCloseClick()
{
    close();
}

void PrintTargetChooser::showEvent(QShowEvent *event)
{
    // Runs after the base handler so the frame geometry used for centring includes the title bar.
    QDialog::showEvent(event);
    // Centred on the desktop, not over the window that opened it.
    if (const QScreen *desktop = screen()) {
        QRect frame = frameGeometry();
        // The available geometry leaves out taskbars and docks, so the dialog is centred in the
        // usable area.
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}

void PrintTargetChooser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A Left|Top anchor needs no move: the button simply keeps its designed position.
    if (!m_close || !(m_closeAnchors & (Qt::RightEdge | Qt::BottomEdge)))
        return;
    QPoint place = m_close->pos();
    if (m_closeAnchors & Qt::RightEdge)
        place.setX(width() - m_closeRightGap - m_close->width());
    if (m_closeAnchors & Qt::BottomEdge)
        place.setY(height() - m_closeBottomGap - m_close->height());
    m_close->move(place);
}

} // namespace tess
