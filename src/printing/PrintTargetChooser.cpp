#include "printing/PrintTargetChooser.h"

#include "platform/app/DesignUnits.h"
#include "platform/app/Fonts.h"
#include "platform/widgets/SpeedButton.h"

#include <QGroupBox>
#include <QScreen>

namespace tess {

namespace {

using app::fromDesign;

constexpr int kClientWidth = 609;
constexpr int kClientHeight = 782;
constexpr int kGroupFontPixels = 21;

struct Group
{
    const char *name;
    const char *caption;
    QRect place;
    QColor colour;
};

const Group kGroups[] = {
    {"GroupBox1", "Print To Canon Printer (PVC Card)", QRect(8, 8, 593, 121), QColor(0xFF, 0x00, 0x00)},
    {"GroupBox2", "Print To Epson Printer (PVC Card)", QRect(8, 144, 593, 281), QColor(0x00, 0x00, 0xFF)},
    {"GroupBox3", "Print To Any Printer (Paper Only)", QRect(8, 440, 593, 121), QColor(0x80, 0x00, 0x00)},
    {"GroupBox4", "Print To Duplex Printer", QRect(8, 576, 593, 121), QColor(0xFF, 0x00, 0x00)},
};

struct Target
{
    const char *name;
    const char *caption;
    int group; // index into kGroups
    QRect place; // inside the group box
    void (PrintTargetChooser::*handler)();
};

const Target kTargets[] = {
    {"btnPrintFrontCanon", "Print Front Canon...", 0, QRect(17, 34, 264, 73),
     &PrintTargetChooser::btnPrintFrontCanonClick},
    {"btnPrintBackCanon", "Print Back Canon...", 0, QRect(311, 34, 264, 73),
     &PrintTargetChooser::btnPrintBackCanonClick},
    {"btnPrintFront", "Print Epson Front...", 1, QRect(17, 34, 264, 73), &PrintTargetChooser::btnPrintFrontClick},
    {"btnPrintBack", "Print Epson Back...", 1, QRect(311, 34, 264, 73), &PrintTargetChooser::btnPrintBackClick},
    {"btnPrintEpson3110Front", "Epson L3110 Front...", 1, QRect(17, 114, 264, 73),
     &PrintTargetChooser::btnPrintEpson3110FrontClick},
    {"btnPrintEpson3110Back", "Epson L3110 Back...", 1, QRect(311, 114, 264, 73),
     &PrintTargetChooser::btnPrintEpson3110BackClick},
    {"btnPrintEpson8050Front", "Epson L8050 Front...", 1, QRect(17, 195, 264, 73),
     &PrintTargetChooser::btnPrintEpson8050FrontClick},
    {"btnPrintEpson8050Back", "Epson L8050 Back...", 1, QRect(311, 195, 264, 73),
     &PrintTargetChooser::btnPrintEpson8050BackClick},
    {"btnPrintOnRozovaFormat", "Print Rozova/A4...", 2, QRect(17, 34, 264, 73),
     &PrintTargetChooser::btnPrintOnRozovaFormatClick},
    {"btnPrintBoth", "Print 4x6...", 2, QRect(311, 34, 264, 73), &PrintTargetChooser::btnPrintBothClick},
    {"btnPrintDuplex", "Print Duplex...", 3, QRect(17, 34, 558, 73), &PrintTargetChooser::btnPrintDuplexClick},
};

// Text in `colour`, for a container and the buttons it holds.
void setTextColour(QWidget &widget, const QColor &colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget.setPalette(palette);
}

} // namespace

PrintTargetChooser::PrintTargetChooser(int closeTop, Qt::Edges closeAnchors, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_closeAnchors(closeAnchors)
{
    setWindowTitle(QStringLiteral("Print To..."));
    setFixedSize(fromDesign(kClientWidth), fromDesign(kClientHeight));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(app::tahoma(fromDesign(11)));

    buildTargets();

    const QRect closePlace(8, closeTop, 593, 61);
    m_close = new widgets::SpeedButton(QStringLiteral("&Close/Cancel"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setFont(app::tahoma(fromDesign(24)));
    setTextColour(*m_close, this->palette().color(QPalette::WindowText));
    m_close->setGeometry(fromDesign(closePlace));
    m_closeRightGap = fromDesign(kClientWidth - closePlace.x() - closePlace.width());
    m_closeBottomGap = fromDesign(kClientHeight - closePlace.y() - closePlace.height());
    connect(m_close, &widgets::SpeedButton::clicked, this, &PrintTargetChooser::btnCloseClick);
}

void PrintTargetChooser::buildTargets()
{
    QGroupBox *groups[std::size(kGroups)];
    for (size_t i = 0; i < std::size(kGroups); ++i) {
        const Group &group = kGroups[i];
        auto *box = new QGroupBox(QString::fromLatin1(group.caption), this);
        box->setObjectName(QLatin1String(group.name));
        box->setFont(app::tahoma(fromDesign(kGroupFontPixels)));
        setTextColour(*box, group.colour);
        box->setGeometry(fromDesign(group.place));
        groups[i] = box;
    }
    for (const Target &target : kTargets) {
        auto *button = new widgets::SpeedButton(QString::fromLatin1(target.caption), groups[target.group]);
        button->setObjectName(QLatin1String(target.name));
        button->setGeometry(fromDesign(target.place));
        connect(button, &widgets::SpeedButton::clicked, this, target.handler);
    }
}

void PrintTargetChooser::choose(int code)
{
    PrintTo = code;
    accept();
}

void PrintTargetChooser::btnPrintFrontCanonClick() { choose(1); }
void PrintTargetChooser::btnPrintBackCanonClick() { choose(2); }
void PrintTargetChooser::btnPrintFrontClick() { choose(3); }
void PrintTargetChooser::btnPrintBackClick() { choose(4); }
void PrintTargetChooser::btnPrintOnRozovaFormatClick() { choose(5); }
void PrintTargetChooser::btnPrintBothClick() { choose(6); }
void PrintTargetChooser::btnPrintDuplexClick() { choose(7); }
void PrintTargetChooser::btnPrintEpson3110FrontClick() { choose(8); }
void PrintTargetChooser::btnPrintEpson3110BackClick() { choose(9); }
void PrintTargetChooser::btnPrintEpson8050FrontClick() { choose(10); }
void PrintTargetChooser::btnPrintEpson8050BackClick() { choose(11); }

void PrintTargetChooser::btnCloseClick()
{
    close();
}

void PrintTargetChooser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the desktop, not over the window that opened it.
    if (const QScreen *desktop = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}

void PrintTargetChooser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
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
