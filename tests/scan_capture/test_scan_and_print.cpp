// The scan window as a whole: its controls and their places, its creation,
// the buttons that have nothing to work on yet, minimising, closing, and the
// main window's button that runs it.
#include "scan_capture/ScanAndPrint.h"

#include "ScanWindowTesting.h"
#include "SkipOrFail.h"
#include "WindowChecks.h"

#include "platform/app/Fonts.h"
#include "platform/views/ImageView.h"
#include "platform/widgets/SpeedButton.h"
#include "shell/MainForm.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>

using namespace scanwindow;
using tess::TfrmScanAndPrint;
using tess::views::ImageView;
using tess::widgets::SpeedButton;

namespace {

// The window's fixed client size: window() checks it is both the minimum and the maximum and that
// it survives showing.
constexpr QSize kDesignClient(894, 605);

} // namespace

// init builds a fresh WindowUnderTest before each test and cleanup destroys it, so no test sees
// another's window or dialog script.
class TestScanAndPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }

    void window();
    void initialState();
    void controls_data();
    void controls();
    void fontsAndColours_data();
    void fontsAndColours();
    void hiddenPrintButtons();
    void scanPictureDrawsSomething();
    void nothingToWorkOnYet_data();
    void nothingToWorkOnYet();
    void minimisingMinimisesTheWholeProgram();
    void closing_data();
    void closing();
    void mainWindowRunsAFreshWindowEachTime();

private:
    TfrmScanAndPrint &form() { return *m_w->form; }

    // Whether registering Tahoma succeeded; when it did not, fontsAndColours goes to
    // TESS_SKIP_OR_FAIL instead of checking the family.
    bool m_tahoma = false;
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestScanAndPrint::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    m_tahoma = tess::app::registerTahoma();
}

void TestScanAndPrint::init()
{
    m_w = std::make_unique<WindowUnderTest>();
    // These tests copy no files, so ready depends only on the two temporary folders.
    QVERIFY(m_w->ready);
}

void TestScanAndPrint::window()
{
    QCOMPARE(form().windowTitle(), QStringLiteral("Scan and Print"));
    const Qt::WindowFlags flags = form().windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form().font().pixelSize(), 11);
    QCOMPARE(form().minimumSize(), kDesignClient);
    QCOMPARE(form().maximumSize(), kDesignClient);

    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    QCOMPARE(form().size(), kDesignClient);
    // Centring is judged against the primary screen's available area, within a Manhattan distance
    // of 2; on failure the message gives the window's position.
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2((form().frameGeometry().center() - desktop.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(form().x()).arg(form().y())));
}

void TestScanAndPrint::initialState()
{
    // A new window has no target chosen and neither side stamped.
    QCOMPARE(form().PrintTo, 0);
    QVERIFY(!form().isStampedFront());
    QVERIFY(!form().isStampedBack());
    QVERIFY(m_w->dialogs.messages.isEmpty());
    // The views' background is the application palette's button colour.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    for (const bool front : {true, false}) {
        const ImageView &view = *cardView(form(), front);
        const tess::imaging::LayeredImage &face = view.image();
        QCOMPARE(face.layerCount(), 1);
        // Each side starts as one locked 1 x 1 layer that counts as empty.
        QCOMPARE(face.layer(0).bitmap().size(), QSize(1, 1));
        QVERIFY(face.layer(0).locked);
        QVERIFY(face.isEmpty());
        QCOMPARE(view.background(), buttonFace);
        // The mouse does nothing yet; dragging layers is on, as designed.
        QCOMPARE(view.mouseInteractions(), tess::views::MouseInteractions());
        QCOMPARE(view.layerInteractions(), tess::views::LayerInteractions(tess::views::mlMoveLayers));
    }
}

void TestScanAndPrint::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("box"); // the group box it stands in, or none
    QTest::addColumn<QRect>("place"); // in its box; labels: only their top-left corner

    // Places are in the parent's coordinates. Controls of the two sides sit at the same spots in
    // their boxes, except Scan Back, which is 3 pixels higher than Scan Front (359 against 362).
    // Labels give only their top-left corner, with size 0 x 0.
    const struct
    {
        const char *name;
        const char *caption;
        const char *box;
        QRect place;
    } rows[] = {
        {"lblTitle", "Tessaron", "", {8, 8, 402, 36}},
        {"btnPrintScan", "&Print", "", {550, 555, 165, 42}},
        {"btnClose", "&Close", "", {721, 555, 165, 42}},
        {"GroupBox1", "", "", {8, 52, 425, 477}},
        {"GroupBox2", "", "", {461, 52, 425, 477}},
        {"Label1", "Front Side", "GroupBox1", {16, 14, 0, 0}},
        {"Label2", "Back Side", "GroupBox2", {16, 14, 0, 0}},
        {"btnOpenImageFront", "Open Image...", "GroupBox1", {225, 8, 81, 22}},
        {"btnOpenImageBack", "Open Image...", "GroupBox2", {225, 8, 81, 22}},
        {"btnSaveImageFront", "Save Image...", "GroupBox1", {312, 8, 81, 22}},
        {"btnSaveImageBack", "Save Image...", "GroupBox2", {312, 8, 81, 22}},
        {"ieFront", "", "GroupBox1", {8, 36, 400, 317}},
        {"ieBack", "", "GroupBox2", {8, 36, 400, 317}},
        {"btnScanFrontSide", "Scan Front", "GroupBox1", {16, 362, 126, 58}},
        {"btnScanBackSide", "Scan Back", "GroupBox2", {16, 359, 126, 58}},
        {"btnAdjustFront", "Light/Dark...", "GroupBox1", {168, 362, 89, 58}},
        {"btnAdjustBack", "Light/Dark...", "GroupBox2", {168, 362, 89, 58}},
        {"btnCropFront", "Crop...", "GroupBox1", {263, 362, 70, 58}},
        {"btnCropBack", "Crop...", "GroupBox2", {263, 362, 70, 58}},
        {"btnRotateFront", "Rotate...", "GroupBox1", {339, 362, 70, 58}},
        {"btnRotateBack", "Rotate...", "GroupBox2", {339, 362, 70, 58}},
        {"btnStampFront", "Stamp Front", "GroupBox1", {263, 426, 146, 42}},
        {"btnStampBack", "Stamp Back", "GroupBox2", {263, 426, 146, 42}},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromLatin1(row.caption)
                                << QString::fromLatin1(row.box) << row.place;
}

void TestScanAndPrint::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, box);
    QFETCH(QRect, place);

    // Showing first makes isVisible reflect the control and all its parents.
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    auto *widget = form().findChild<QWidget *>(name);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    // An empty box means the control is a direct child of the window.
    QCOMPARE(widget->parentWidget()->objectName(), box.isEmpty() ? form().objectName() : box);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), caption);
        // A label sizes itself to its text, so only its position is fixed. E.g. Label1's row
        // 16,14,0,0 takes the label's own width and height before the compare.
        if (place.isEmpty())
            place.setSize(label->size());
    } else if (auto *button = qobject_cast<SpeedButton *>(widget)) {
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        // The boxes draw no title; their headings are the separate labels Label1 and Label2.
        QCOMPARE(group->title(), QString());
    }
    QCOMPARE(widget->geometry(), place);
}

void TestScanAndPrint::fontsAndColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour"); // invalid: the window's own

    // The title is 30-pixel bold, the side headings 16-pixel bold black, and a plain button keeps
    // the window's 11 pixels and text colour.
    QTest::newRow("title") << "lblTitle" << 30 << true << QColor(128, 0, 0);
    QTest::newRow("front heading") << "Label1" << 16 << true << QColor(Qt::black);
    QTest::newRow("back heading") << "Label2" << 16 << true << QColor(Qt::black);
    QTest::newRow("a button") << "btnCropBack" << 11 << false << QColor();
}

void TestScanAndPrint::fontsAndColours()
{
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);

    auto *widget = form().findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->font().pixelSize(), pixels);
    QCOMPARE(widget->font().bold(), bold);
    QCOMPARE(widget->palette().color(QPalette::WindowText),
             colour.isValid() ? colour : form().palette().color(QPalette::WindowText));
    // Sizes and colours are checked before this point, so they are tested even without the font;
    // only the family check needs it.
    if (!m_tahoma)
        TESS_SKIP_OR_FAIL("fonts-wine's Tahoma is not installed");
    QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("Tahoma"));
}

// Six print buttons exist with their captions, but they stay hidden even after the window is
// shown.
void TestScanAndPrint::hiddenPrintButtons()
{
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    const struct
    {
        const char *name;
        const char *caption;
    } hidden[] = {
        {"btnPrintFrontCanon", " Canon..."},          {"btnPrintBackCanon", " Canon..."},
        {"btnPrintFrontEpson", " Epson..."},          {"btnPrintBackEpson", " Epson..."},
        {"btnPrintOnRozovaFormat", "Print Rozova/A4..."}, {"btnPrint", "&Print 4 X 6..."},
    };
    for (const auto &spec : hidden) {
        auto *button = control<QAbstractButton>(form(), spec.name);
        QVERIFY2(button, spec.name);
        QCOMPARE(button->text(), QString::fromLatin1(spec.caption));
        QVERIFY2(!button->isVisible(), spec.name);
    }
}

void TestScanAndPrint::scanPictureDrawsSomething()
{
    for (const char *name : {"btnScanFrontSide", "btnScanBackSide"}) {
        auto *button = control<SpeedButton>(form(), name);
        // The scan buttons' icons must draw something at their icon size, not merely exist.
        QVERIFY2(button && testenv::drawsSomething(button->icon(), button->iconSize()), name);
    }
}

void TestScanAndPrint::nothingToWorkOnYet_data()
{
    QTest::addColumn<QString>("button");

    for (const char *button : {"btnCropFront", "btnCropBack", "btnRotateFront", "btnRotateBack", "btnAdjustFront",
                               "btnAdjustBack", "btnSaveImageFront", "btnSaveImageBack"})
        QTest::newRow(button) << button;
}

// On a new window there is no face: no effect dialog, no save dialog, no message.
void TestScanAndPrint::nothingToWorkOnYet()
{
    QFETCH(QString, button);

    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    // click uses the mouse on visible controls, so the window is shown first. With no face loaded,
    // none of these buttons may open a dialog or show a message.
    click(form(), qPrintable(button));
    QCOMPARE(m_w->dialogs.execTitles, QStringList());
    QCOMPARE(m_w->dialogs.saveCaptions, QStringList());
    QCOMPARE(m_w->dialogs.messages, QStringList());
    // Both faces keep their 1 x 1 layer, so the click changed neither.
    for (const bool front : {true, false})
        QCOMPARE(cardView(form(), front)->image().layer(0).bitmap().size(), QSize(1, 1));
}

void TestScanAndPrint::minimisingMinimisesTheWholeProgram()
{
    // Another top-level window, shown first; minimising the scan window must minimise it too, and
    // restoring must bring both back.
    QWidget mainWindow;
    mainWindow.show();
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    QVERIFY(!mainWindow.isMinimized());

    form().showMinimized();
    QVERIFY(mainWindow.isMinimized());

    form().showNormal();
    QVERIFY(!mainWindow.isMinimized());
    QVERIFY(!form().isMinimized());
}

void TestScanAndPrint::closing_data()
{
    // The rows come from testenv::closingRows; each names a way to close and whether the window
    // should close.
    testenv::closingRows();
}

void TestScanAndPrint::closing()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);

    form().show();
    // Activation is awaited so that keyboard ways of closing reach this window.
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    testenv::closeWindowBy(form(), how);
    // The window's visibility must match the row's expectation, and no message box may appear
    // either way.
    QCOMPARE(form().isVisible(), !closes);
    QVERIFY(m_w->dialogs.messages.isEmpty());
}

// Nothing of a run survives the window: the second run starts with two empty
// faces although the first stamped one.
void TestScanAndPrint::mainWindowRunsAFreshWindowEachTime()
{
    // The per-test window is dropped, so the only scan windows are those the main window runs.
    m_w.reset();
    WindowUnderTest w; // the main window wants all of its data files
    // The main window's data goes into the folder w has already made the program's.
    QVERIFY(testenv::copyAppData(w.app.path()));
    tess::TfrmMain mainForm;
    QCOMPARE(w.dialogs.messages, QStringList());

    QList<QPointer<TfrmScanAndPrint>> runs;
    int fresh = 0;
    for (int run = 0; run < 2; ++run) {
        // One answer per click. It receives the dialog that the main window runs and records it.
        // It counts the dialog as fresh if it is parented to the main window and has one front
        // layer, no stamp and no target. It then stamps the front and rejects.
        w.dialogs.execAnswers.push_back([&](QDialog &dialog) {
            auto *form = qobject_cast<TfrmScanAndPrint *>(&dialog);
            runs << form;
            if (!form)
                return int(QDialog::Rejected);
            if (form->parentWidget() == &mainForm && cardView(*form, true)->image().layerCount() == 1
                && !form->isStampedFront() && form->PrintTo == 0)
                ++fresh;
            click(*form, "btnStampFront");
            return int(QDialog::Rejected);
        });
        // Each click must run the scan window through the scripted exec, which hands the window to
        // the queued answer.
        click(mainForm, "btnScanAndPrint");
    }
    QCOMPARE(w.dialogs.execTitles, (QStringList{"Scan and Print", "Scan and Print"}));
    // Both runs count as fresh, so the second did not inherit the first run's stamp.
    QCOMPARE(fresh, 2);
    QCOMPARE(runs.size(), 2);
    // A QPointer becomes null once its window is deleted, so both windows are gone after their
    // runs.
    for (const QPointer<TfrmScanAndPrint> &run : runs)
        QVERIFY(run.isNull());
    QCOMPARE(w.dialogs.messages, QStringList());
}

QTEST_MAIN(TestScanAndPrint)
#include "test_scan_and_print.moc"
