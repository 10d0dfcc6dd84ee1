// The PDF window as a whole: its controls and their layout, its creation,
// resizing, zoom buttons, web-page picture, diagnostics and closing, and the
// main window's button that runs it.
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "PdfWindowTesting.h"
#include "ScriptedDialogs.h"
#include "SkipOrFail.h"
#include "TestEnv.h"
#include "WindowChecks.h"

#include "platform/app/Fonts.h"
#include "platform/views/VectorView.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/SpeedButton.h"
#include "shell/MainForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

using namespace pdfwindow;
using tess::TfrmPrintFromPDF;
using tess::views::ImageView;
using tess::widgets::SpeedButton;

namespace {

// controls() compares every designed geometry against a window of this client size, and then
// against one grown by 200 x 100.
constexpr QSize kDesignClient(968, 616);

// How a control follows the window when it grows.
enum Follows {
    // The order matters: controls() uses the value as an index into its grown[] array, so adding
    // or reordering enumerators must be matched there.
    Stays,         ///< the top row
    FollowsRight,  ///< the right-hand columns
    FollowsCorner, ///< "&Print" and "&Close"
    FollowsBottom, ///< the page view's tools
    Stretches,     ///< the page view
    Widens,        ///< the file name, up to the web-page picture
};
const QStringList kRows{"ieVavoruVarid01", "ieVavoruVarid02", "ieVavoruVarid03", "ieVavoruVarid04",
                        "ieVavoruVarid05"};

// Counts pixels whose colour differs exactly from background. The callers compare the count with a
// share of the image, such as a tenth or a half of its area.
int countColouredPixels(const QImage &image, const QColor &background)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) != background;
    return count;
}

// Shows the window at its design size rather than maximised.
void showAtDesignSize(TfrmPrintFromPDF &form)
{
    // A plain show() maximises this window, as initialState checks, so the state is cleared before
    // the size is set.
    form.setWindowState(Qt::WindowNoState);
    form.show();
    form.resize(kDesignClient);
}

} // namespace

class TestPrintFromPdf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    // Destroys the one window shared by all rows of controls().
    void cleanupTestCase() { m_designForm.reset(); }

    void initialState();
    void controls_data();
    void controls();
    void fileNameLabelGrowsUpToThePicture();
    void fontsAndColours_data();
    void fontsAndColours();
    void hiddenControls();
    void picturesDrawSomething();
    void missingRowLayout_data();
    void missingRowLayout();
    void minimisingMinimisesTheWholeProgram();
    void fitAndOneToOne();
    void boxClicksAndButton1();
    void webPictureOpensTheAuthoritySite();
    void closing_data();
    void closing();
    void mainWindowRunsAndDestroysTheWindow();

private:
    // Records whether registerTahoma succeeded. fontsAndColours reaches its font-family check only
    // when this is true.
    bool m_tahoma = false;
    // A new AppFolder is made for each function. The default one holds VavoruVarid.dat, since
    // missingRowLayout's removal of that file is required to succeed.
    std::unique_ptr<AppFolder> m_folder;
    // Records the message boxes, opened URLs and exec() titles of the window under test, and
    // answers exec() with the scripted execAnswers.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Made on the first row of controls() and kept, so the layout is not rebuilt for each of the
    // many rows.
    std::unique_ptr<TfrmPrintFromPDF> m_designForm;
};

void TestPrintFromPdf::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    m_tahoma = tess::app::registerTahoma();
}

void TestPrintFromPdf::init()
{
    // A new folder per function keeps file changes, such as the removed layout, from reaching the
    // next function.
    m_folder = std::make_unique<AppFolder>();
    QVERIFY(m_folder->isValid());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestPrintFromPdf::cleanup()
{
    m_dialogs.reset();
    m_folder.reset();
}

void TestPrintFromPdf::initialState()
{
    TfrmPrintFromPDF form;
    // No message box during construction means the sheet-row layout in the default folder loaded.
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("Print From PDF file"));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(form.font().pixelSize(), 10);
    QCOMPARE(form.PrintTo, 0);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // No explicit maximise is called, so show() alone must open the window maximised.
    QVERIFY(form.isMaximized());

    // A white page of 768 x 576 on grey, no boxes yet, and what the boxes will look like.
    tess::views::VectorView *page = pageView(form);
    QCOMPARE(page->image().layerCount(), 1);
    QImage white(768, 576, QImage::Format_RGB888);
    white.fill(Qt::white);
    // The page starts as one white 768 x 576 layer, which is compared pixel for pixel.
    QCOMPARE(pageBitmap(form), white);
    QCOMPARE(page->objectCount(), 0);
    QCOMPARE(page->background(), QColor(160, 160, 164));
    QCOMPARE(page->mouseInteractions(), tess::views::miZoom | tess::views::miScroll);
    QCOMPARE(page->objectInteractions(), tess::views::ObjectInteractions(tess::views::oiSelectObjects));
    QCOMPARE(page->maxSelectionDistance(), 20);
    QCOMPARE(page->newObjectStyle().fillColor, QColor(255, 255, 212));
    QCOMPARE(page->newObjectStyle().fillStyle, Qt::FDiagPattern);
    QCOMPARE(page->newObjectStyle().outlineWidth, 2);

    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    // Both card views start empty; only the front one lets the user move layers.
    for (const bool front : {true, false}) {
        ImageView *card = cardView(form, front);
        QCOMPARE(card->image().layerCount(), 1);
        QVERIFY(card->image().isEmpty());
        QCOMPARE(card->background(), buttonFace);
        QCOMPARE(card->mouseInteractions(), tess::views::MouseInteractions(tess::views::miSelect));
        QCOMPARE(card->layerInteractions(),
                 front ? tess::views::LayerInteractions(tess::views::mlMoveLayers) : tess::views::LayerInteractions());
    }
    for (const QString &name : kRows) {
        auto *row = form.findChild<ImageView *>(name);
        QVERIFY(row);
        // Three layers per row come from the layout file that the default folder holds.
        QCOMPARE(row->image().layerCount(), 3);
        QCOMPARE(row->background(), buttonFace);
        QCOMPARE(row->mouseInteractions(), tess::views::MouseInteractions(tess::views::miScroll));
        QCOMPARE(row->toolCursor(), tess::views::cursors::kArrow);
        QVERIFY(row->autoShrink());
        // The whole layout fits into the row.
        const QSize shown = row->viewGeometry().displaySize();
        QVERIFY(shown.width() <= row->viewport()->width() && shown.height() <= row->viewport()->height());
        QVERIFY(shown.width() >= row->viewport()->width() - 1 || shown.height() >= row->viewport()->height() - 1);
    }

    auto *presets = control<QComboBox>(form, "cboPresets");
    // No preset is selected until the user picks one.
    QCOMPARE(presets->currentIndex(), -1);
    QVERIFY(!presets->isEditable());
    QStringList items;
    for (int i = 0; i < presets->count(); ++i)
        items << presets->itemText(i);
    // Eight entries in this order. The preset test reads index 7, the last one.
    QCOMPARE(items, (QStringList{"Aadhar", "PAN", "e-Shram", "Aayushman Landscape", "Aayushman Portrait",
                                 "Voter ID 1", "Voter ID 2", "Covid"}));
    QCOMPARE(control<QLabel>(form, "lblPDFFileName")->text(), QString());
}

void TestPrintFromPdf::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption"); // the hint of a button showing only a picture
    QTest::addColumn<QRect>("place");
    QTest::addColumn<int>("follows");

    const struct
    {
        const char *name;
        const char *caption;
        QRect place;
        Follows follows;
    } rows[] = {
        {"btnOpenPDF", "&Open PDF File...", {7, 39, 174, 27}, Stays},
        {"Zoom1", "1:1", {6, 70, 60, 21}, Stays},
        {"Fit1", "Fit", {71, 70, 60, 21}, Stays},
        {"cboPresets", "", {199, 71, 111, 20}, Stays},
        {"ievMain", "", {7, 96, 278, 461}, Stretches},
        {"btnMoveTool", "Move Tool", {7, 569, 50, 40}, FollowsBottom},
        {"btnScrollTool", "Scroll Tool", {61, 569, 50, 40}, FollowsBottom},
        {"btnSelectTool", "Selection Tool", {115, 569, 50, 40}, FollowsBottom},
        {"btnExtractFront", "Extract Front -->", {297, 117, 110, 27}, FollowsRight},
        {"btnAdjustFront", "Light/Dark Front...", {295, 148, 110, 26}, FollowsRight},
        {"btnCloneFront", "Stamp/Clone Front", {296, 178, 111, 28}, FollowsRight},
        {"btnRotateFront", "Rotate Front...", {295, 212, 111, 28}, FollowsRight},
        {"btnTransferSelectedToFront", "Add Selected =>", {295, 249, 111, 28}, FollowsRight},
        {"btnExtractBack", "Extract Back -->", {297, 350, 110, 26}, FollowsRight},
        {"btnAdjustBack", "Light/Dark Back...", {295, 380, 110, 26}, FollowsRight},
        {"btnRotateBack", "Rotate Back...", {296, 411, 110, 26}, FollowsRight},
        {"btnTransferSelectedToBack", "Add Selected =>", {295, 456, 111, 28}, FollowsRight},
        {"ieFront", "", {411, 96, 253, 190}, FollowsRight},
        {"btnMoveToolFront", "Move Tool", {562, 290, 30, 30}, FollowsRight},
        {"btnScrollToolFront", "Scroll Tool", {596, 290, 30, 30}, FollowsRight},
        {"btnSelectToolFront", "Selection Tool", {630, 290, 30, 30}, FollowsRight},
        {"btnEmptyFront", "Empty Front", {412, 291, 111, 30}, FollowsRight},
        {"ieBack", "", {411, 332, 253, 191}, FollowsRight},
        {"btnMoveToolBack", "Move Tool", {562, 529, 30, 30}, FollowsRight},
        {"btnScrollToolBack", "Scroll Tool", {596, 529, 30, 30}, FollowsRight},
        {"btnSelectToolBack", "Selection Tool", {630, 529, 30, 30}, FollowsRight},
        {"btnEmptyBack", "Empty Back", {412, 529, 111, 30}, FollowsRight},
        {"btnAddFrontLeft1", "Set L #1 =>", {667, 96, 62, 26}, FollowsRight},
        {"btnAddFrontRight1", "Set R #1 =>", {667, 128, 62, 26}, FollowsRight},
        {"btnAddToRozovaSeheet", "Set =>", {667, 261, 62, 26}, FollowsRight},
        {"btnRemoveFromRozovaSeheet", "<= Unset", {667, 295, 62, 26}, FollowsRight},
        {"btnAddBackLeft2", "Set L #2 =>", {667, 332, 62, 26}, FollowsRight},
        {"btnAddBackRight2", "Set R #2 =>", {667, 364, 62, 26}, FollowsRight},
        {"ieVavoruVarid01", "", {736, 96, 217, 78}, FollowsRight},
        {"ieVavoruVarid02", "", {736, 189, 217, 78}, FollowsRight},
        {"ieVavoruVarid03", "", {736, 282, 217, 78}, FollowsRight},
        {"ieVavoruVarid04", "", {736, 375, 217, 78}, FollowsRight},
        {"ieVavoruVarid05", "", {736, 468, 217, 78}, FollowsRight},
        {"shpRect", "", {731, 91, 226, 88}, FollowsRight},
        {"imgOpenAadharSite", "", {873, 3, 87, 56}, FollowsRight},
        {"btnPrint", "&Print", {708, 570, 132, 39}, FollowsCorner},
        {"btnClose", "&Close", {855, 570, 106, 39}, FollowsCorner},
        // Labels: only their top-left corner is designed.
        {"lblTitle", "Tessaron", {7, 7, 0, 0}, Stays},
        {"lblPDFFileName", "", {193, 42, 0, 0}, Widens},
        {"Label1", "Preset", {166, 74, 0, 0}, Stays},
        {"Label2", "Vavoruvarid Layout", {729, 63, 0, 0}, FollowsRight},
    };
    // Each row is named after its control, so a failing row names the widget.
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromLatin1(row.caption) << row.place
                                << int(row.follows);
}

void TestPrintFromPdf::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    QFETCH(int, follows);

    // One window for all rows: each starts from the design size.
    if (!m_designForm)
        m_designForm = std::make_unique<TfrmPrintFromPDF>();
    TfrmPrintFromPDF &form = *m_designForm;
    showAtDesignSize(form);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(form.size(), kDesignClient);

    // For a label only the top-left corner is designed, so after that check its actual geometry
    // becomes the place used for the growth checks.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->pos(), place.topLeft());
        place = label->geometry();
    } else if (auto *button = qobject_cast<SpeedButton *>(widget)) {
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->icon().isNull() ? button->text() : (button->text().isEmpty() ? button->toolTip()
                                                                                       : button->text()),
                 caption);
    }
    // shpRect is hidden (see hiddenControls) but still keeps its designed geometry.
    if (name != QLatin1String("shpRect"))
        QVERIFY(widget->isVisible());
    QCOMPARE(widget->geometry(), place);

    // Grown by 200 x 100.
    form.resize(kDesignClient + QSize(200, 100));
    // Indexed by Follows. For example, btnPrint {708, 570, 132, 39} follows the corner to {908,
    // 670, 132, 39}, while ievMain {7, 96, 278, 461} stretches to {7, 96, 478, 561}.
    const QRect grown[] = {place, place.translated(200, 0), place.translated(200, 100), place.translated(0, 100),
                           place.adjusted(0, 0, 200, 100), place.adjusted(0, 0, 200, 0)};
    QCOMPARE(widget->geometry(), grown[follows]);
    // Hidden so that the next row shows the window afresh at its design size.
    form.hide();
}

// A long path is cut in the middle, with the whole of it as tooltip, until the
// window grows wide enough for it.
void TestPrintFromPdf::fileNameLabelGrowsUpToThePicture()
{
    TfrmPrintFromPDF form;
    showAtDesignSize(form);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *label = control<tess::widgets::ElidedLabel>(form, "lblPDFFileName");
    QVERIFY(label);
    const QWidget *picture = control<QWidget>(form, "imgOpenAadharSite");
    // QRect::right() is left + width - 1, so the extra - 1 leaves the count of empty pixels
    // between the label and the picture.
    const auto gapToPicture = [&] { return picture->geometry().left() - label->geometry().right() - 1; };
    QVERIFY2(gapToPicture() >= 0 && gapToPicture() <= 12, qPrintable(QString::number(gapToPicture())));

    const QString path = QStringLiteral("/home/operator/customers/2024/march/") + QString(60, u'x')
                         + QStringLiteral("/Aadhaar of the holder.pdf");
    label->setText(path);
    const int needed = label->fontMetrics().horizontalAdvance(path);
    // The path must not fit the label at design width but must fit within 600 more pixels, which
    // is exactly how much the window grows below.
    QVERIFY(needed > label->width() && needed < label->width() + 600);
    QVERIFY(label->isElided());
    const QString shown = label->shownText();
    // Eliding in the middle keeps the start and the file name and puts U+2026, the ellipsis,
    // between them.
    QVERIFY2(shown.startsWith(QStringLiteral("/home/op")) && shown.endsWith(QStringLiteral("holder.pdf"))
                 && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    // Sends the ToolTip help event straight to the label, so no real mouse hover is needed.
    const auto askForTooltip = [&] {
        const QPoint middle = label->rect().center();
        QHelpEvent help(QEvent::ToolTip, middle, label->mapToGlobal(middle));
        QCoreApplication::sendEvent(label, &help);
    };
    askForTooltip();
    // QTRY_COMPARE polls until the tooltip text appears.
    QTRY_COMPARE(QToolTip::text(), path);

    // Growing by 600 widens the label enough for the whole path, given the bound checked above.
    form.resize(kDesignClient + QSize(600, 0));
    QVERIFY2(gapToPicture() >= 0 && gapToPicture() <= 12, qPrintable(QString::number(gapToPicture())));
    QVERIFY(!label->isElided());
    QCOMPARE(label->shownText(), path);
    askForTooltip();
    // Once nothing is cut off, the label shows no tooltip.
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestPrintFromPdf::fontsAndColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour"); // invalid: the window's own
    QTest::newRow("title") << "lblTitle" << 24 << true << QColor(128, 0, 0);
    QTest::newRow("open") << "btnOpenPDF" << 14 << true << QColor();
    QTest::newRow("file name") << "lblPDFFileName" << 13 << true << QColor(255, 0, 0);
    QTest::newRow("layout heading") << "Label2" << 21 << true << QColor(0, 0, 255);
    QTest::newRow("preset label") << "Label1" << 10 << false << QColor();
    QTest::newRow("extract") << "btnExtractFront" << 10 << false << QColor();
}

void TestPrintFromPdf::fontsAndColours()
{
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);

    TfrmPrintFromPDF form;
    auto *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->font().pixelSize(), pixels);
    QCOMPARE(widget->font().bold(), bold);
    const QColor text = widget->palette().color(QPalette::WindowText);
    // An invalid expected colour means the widget must use the form's own text colour.
    QCOMPARE(text, colour.isValid() ? colour : form.palette().color(QPalette::WindowText));
    // Size, weight and colour are checked before this point, so they run even when the font family
    // cannot be checked.
    if (!m_tahoma)
        TESS_SKIP_OR_FAIL("fonts-wine's Tahoma is not installed");
    QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("Tahoma"));
}

void TestPrintFromPdf::hiddenControls()
{
    TfrmPrintFromPDF form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const struct
    {
        const char *name;
        const char *caption;
    } hidden[] = {
        {"btnPrintFrontCanon", "Print Front Canon..."}, {"btnPrintBackCanon", "Print Back Canon..."},
        {"btnPrintFront", "Print Epson Front..."},      {"btnPrintBack", "Print Epson Back..."},
        {"btnPrintBoth", "Print 4x6..."},               {"btnPrintOnRozovaFormat", "Print Rozova/A4..."},
        {"btnAddMobileNumH", "Add H"},                  {"btnAddMobileNumCV", "Add V"},
        {"Button1", "Button1"},
    };
    for (const auto &control : hidden) {
        // pdfwindow::control is written out because the loop variable named control hides the
        // function inside this loop.
        auto *button = pdfwindow::control<QAbstractButton>(form, control.name);
        QVERIFY2(button, control.name);
        QCOMPARE(button->text(), QString::fromLatin1(control.caption));
        QVERIFY2(!button->isVisible(), control.name);
    }
    QCOMPARE(control<QLabel>(form, "Label3")->text(), QStringLiteral("Mobile #"));
    QVERIFY(!control<QLabel>(form, "Label3")->isVisible());
    auto *mobile = control<QLineEdit>(form, "edtMobile");
    // The mobile number field takes at most 10 characters.
    QCOMPARE(mobile->maxLength(), 10);
    QVERIFY(!mobile->isVisible());
    QVERIFY(!control<QWidget>(form, "shpRect")->isVisible());
}

void TestPrintFromPdf::picturesDrawSomething()
{
    TfrmPrintFromPDF form;
    for (const char *name : {"Zoom1", "Fit1", "btnMoveTool", "btnScrollTool", "btnSelectTool", "btnMoveToolFront",
                             "btnScrollToolBack", "btnSelectToolBack"}) {
        auto *button = control<SpeedButton>(form, name);
        QVERIFY2(button && !button->icon().isNull(), name);
        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        // A picture counts as drawn when over a tenth of its pixels are not transparent.
        QVERIFY2(countColouredPixels(picture, Qt::transparent) > picture.width() * picture.height() / 10, name);
    }
    // The web-page picture fills its area in proportion.
    auto *site = control<QWidget>(form, "imgOpenAadharSite");
    // At its design size of 87 x 56, over half the pixels must differ from the window colour, so
    // the picture is scaled to fill the area.
    site->resize(87, 56);
    const QImage drawn = site->grab().toImage();
    const QColor background = form.palette().color(QPalette::Window);
    QVERIFY(countColouredPixels(drawn, background) > 87 * 56 / 2);
    QCOMPARE(site->cursor().shape(), Qt::PointingHandCursor);
}

void TestPrintFromPdf::missingRowLayout_data()
{
    QTest::addColumn<bool>("present"); // else missing

    QTest::newRow("missing") << false;
    QTest::newRow("cannot be read") << true;
}

void TestPrintFromPdf::missingRowLayout()
{
    QFETCH(bool, present);

    const QString layout = m_folder->filePath(QStringLiteral("VavoruVarid.dat"));
    // The removal must succeed, which proves the default folder held the layout.
    QVERIFY(QFile::remove(layout));
    if (present) {
        QFile junk(layout);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a layered picture");
    }
    TfrmPrintFromPDF form;
    // The message names the file; one that is there says why it cannot be read.
    const QString expected = present ? QStringLiteral("The sheet-row layout %1 cannot be read.\r").arg(layout)
                                     : QStringLiteral("Cannot locate VavoruVarid.dat\r") + layout;
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(present ? m_dialogs->messages.front().startsWith(expected) : m_dialogs->messages.front() == expected,
             qPrintable(m_dialogs->messages.front()));

    // The rest of the window is made as usual.
    for (const QString &name : kRows) {
        auto *row = form.findChild<ImageView *>(name);
        QCOMPARE(row->image().layerCount(), 1);
        QVERIFY(row->image().isEmpty());
    }
    QCOMPARE(pageBitmap(form).size(), QSize(768, 576));
    QVERIFY(cardView(form, true)->image().isEmpty());
}

void TestPrintFromPdf::minimisingMinimisesTheWholeProgram()
{
    // A plain QWidget stands in for the main window. Minimising the PDF window must minimise it
    // too, and maximising must bring it back.
    QWidget mainWindow;
    mainWindow.show();
    TfrmPrintFromPDF form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!mainWindow.isMinimized());

    form.showMinimized();
    QVERIFY(mainWindow.isMinimized());

    form.showMaximized();
    QVERIFY(!mainWindow.isMinimized());
    QVERIFY(form.isMaximized());
}

void TestPrintFromPdf::fitAndOneToOne()
{
    TfrmPrintFromPDF form;
    showAtDesignSize(form);
    // Wider than designed, as maximised on a desktop: a portrait page then
    // overflows the view's height when it fills its width.
    form.resize(kDesignClient + QSize(400, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    tess::views::VectorView *page = pageView(form);
    // With wholePage set, the page must fit and touch the viewport on one side within 1 pixel;
    // otherwise only its width must match the viewport's within 1 pixel.
    const auto fills = [page](bool wholePage) {
        const QSize shown = page->viewGeometry().displaySize();
        const QSize room = page->viewGeometry().viewportSize();
        const bool inside = shown.width() <= room.width() && shown.height() <= room.height();
        const bool touches = shown.width() >= room.width() - 1 || shown.height() >= room.height() - 1;
        return wholePage ? inside && touches : qAbs(shown.width() - room.width()) <= 1;
    };

    // Before any PDF the blank page fills the view.
    click(form, "Fit1");
    QVERIFY(fills(true));
    // The page view can hold focus only while the form is the active window.
    QVERIFY(page->hasFocus() || !form.isActiveWindow());
    QVERIFY(page->zoom() != 100.0);

    // "1:1" gives a portrait page the view's width and lets its height scroll.
    QImage a4(2480, 3508, QImage::Format_RGB888);
    a4.fill(Qt::white);
    page->image().layer(0).setBitmap(a4);
    // The layer is changed directly, so notifyChanged() is called for the view to see the new page
    // size before the zoom buttons act.
    page->image().notifyChanged();
    click(form, "Zoom1");
    QVERIFY(fills(false));
    // At the viewport's width, a 2480 x 3508 page is too tall to fit, so only the vertical bar is
    // needed.
    QVERIFY(page->viewGeometry().verticalBarNeeded());
    QVERIFY(!page->viewGeometry().horizontalBarNeeded());
    click(form, "Fit1");
    QVERIFY(fills(true));
}

void TestPrintFromPdf::boxClicksAndButton1()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    // cardpdf::write makes a small PDF whose front and back boxes are extracted when it is opened.
    QVERIFY(cardpdf::write(pdf));
    TfrmPrintFromPDF form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Before any document there is no box to report.
    QCOMPARE(reportedBox(form, *m_dialogs), -1);

    openPdf(form, *m_dialogs, pdf);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(reportedBox(form, *m_dialogs), 1); // the back box was extracted last
    // Reading the reported box leaves no message box behind.
    QCOMPARE(m_dialogs->messages, QStringList());
    click(form, "Button1");
    // Button1 reports the selected box in one message, with X, Y, W and H separated by carriage
    // returns.
    QCOMPARE(m_dialogs->messages, QStringList{QStringLiteral("X: 1192\rY: 1914\rW: 998\rH: 615")});

    tess::views::VectorView *page = pageView(form);
    // Maps the box's image rectangle to viewport coordinates and clicks its centre to select it.
    const auto clickBox = [page](int handle) {
        const QPoint centre = page->imageToScreen(QRectF(*page->objectRect(handle))).center().toPoint();
        QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };
    clickBox(0);
    QCOMPARE(reportedBox(form, *m_dialogs), 0);
    clickBox(1);
    QCOMPARE(reportedBox(form, *m_dialogs), 1);
}

void TestPrintFromPdf::webPictureOpensTheAuthoritySite()
{
    TfrmPrintFromPDF form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *site = control<QWidget>(form, "imgOpenAadharSite");
    // The click must open exactly one URL through the recorded opener and show no message.
    QTest::mouseClick(site, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(m_dialogs->openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://myaadhaar.uidai.gov.in/"))});
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestPrintFromPdf::closing_data()
{
    // testenv::closingRows supplies the how and closes columns that closing() fetches.
    testenv::closingRows();
}

void TestPrintFromPdf::closing()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);

    TfrmPrintFromPDF form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    testenv::closeWindowBy(form, how);
    // Each way of closing either hides the window or leaves it shown, with no confirmation message
    // in either case.
    QCOMPARE(form.isVisible(), !closes);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestPrintFromPdf::mainWindowRunsAndDestroysTheWindow()
{
    // The main window wants all of its data files.
    m_folder.reset();
    // The default folder is replaced by one built from an empty list, and copyAppData then fills
    // it with the full data, because the main window needs all its files.
    m_folder = std::make_unique<AppFolder>(QStringList());
    QVERIFY(testenv::copyAppData(m_folder->path()));
    tess::TfrmMain mainForm;
    QCOMPARE(m_dialogs->messages, QStringList());

    // QPointer turns null once its window is deleted, which lets the end of the test prove that
    // each run's window was destroyed.
    QList<QPointer<TfrmPrintFromPDF>> runs;
    int fresh = 0;
    for (int run = 0; run < 2; ++run) {
        // One answer is queued per run and called when the window execs. It counts the window as
        // fresh only with no boxes, no preset and a maximised state, then adds a box so that a
        // reused window would fail the count on the next run.
        m_dialogs->execAnswers.push_back([&](QDialog &dialog) {
            auto *form = qobject_cast<TfrmPrintFromPDF *>(&dialog);
            runs << form;
            // A fresh window each time, to be opened maximised: no boxes, no preset.
            if (form && pageView(*form)->objectCount() == 0
                && control<QComboBox>(*form, "cboPresets")->currentIndex() == -1
                && (form->windowState() & Qt::WindowMaximized))
                ++fresh;
            if (form)
                pageView(*form)->addObject();
            return int(QDialog::Rejected);
        });
        // Pressing the main window's button makes and executes the PDF window.
        click(mainForm, "btnOpenPrintAadharCard");
    }
    QCOMPARE(m_dialogs->execTitles, (QStringList{"Print From PDF file", "Print From PDF file"}));
    // Both runs must see a new window, so the box added in the first run is not carried into the
    // second.
    QCOMPARE(fresh, 2);
    QCOMPARE(runs.size(), 2);
    // After exec() returns, each window has been destroyed.
    for (const QPointer<TfrmPrintFromPDF> &form : runs)
        QVERIFY(form.isNull());
    QCOMPARE(m_dialogs->messages, QStringList());
}

QTEST_MAIN(TestPrintFromPdf)
#include "test_print_from_pdf.moc"
