/*
 * Checks the PDF and the scan print-target chooser windows against the same expectations. Each
 * target button must end the modal run accepted, with its code stored in PrintTo. Each way of
 * closing must reject the run and leave PrintTo at 0. The buttons, group boxes and the window
 * itself must have the listed captions, places, fonts and colours. Every test row names a kind,
 * makeChooser builds a fresh window of that kind, and controls are reached by object name; the
 * rows that tell the kinds apart concern the close button's place and anchoring.
 */
#include "platform/app/Fonts.h"
#include "platform/widgets/SpeedButton.h"
#include "printing/PrintPDFToForm.h"
#include "printing/PrintScanToForm.h"

#include <QGroupBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace tess;

namespace {

// Any kind other than "scan", an empty one included, yields the PDF window. The caller owns the
// window, which is destroyed when the test function returns.
std::unique_ptr<PrintTargetChooser> makeChooser(const QString &kind)
{
    if (kind == QLatin1String("scan"))
        return std::make_unique<TfrmPrintToFromScan>();
    return std::make_unique<TfrmPrintToFromPDF>();
}

// Runs the chooser modally, as its callers do, and lets `act` end the run.
int runModal(PrintTargetChooser &chooser, std::function<void()> act)
{
    // A zero-delay single shot fires only once exec() has entered its event loop, so act runs
    // while the dialog is shown and modal. Using the chooser as context drops the shot if the
    // window is destroyed first.
    QTimer::singleShot(0, &chooser, std::move(act));
    // exec() returns the dialog's result code, Accepted or Rejected, once act has closed the
    // window.
    return chooser.exec();
}

// Every data-driven test repeats its rows for both kinds, so each row name starts with the kind.
const char *const kKinds[] = {"pdf", "scan"};

} // namespace

// Each _data slot fills the table that the slot of the same name fetches from, and QTest runs that
// slot once per row.
class TestPrintTargetChooser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void targetButtonChoosesItsCode_data();
    void targetButtonChoosesItsCode();
    void closingChoosesNothing_data();
    void closingChoosesNothing();
    void targetsSitInTheirGroups_data();
    void targetsSitInTheirGroups();
    void groupsShowTheirPrinters_data();
    void groupsShowTheirPrinters();
    void windowLayout_data();
    void windowLayout();
    void closeButtonFollowsItsAnchors_data();
    void closeButtonFollowsItsAnchors();
};

void TestPrintTargetChooser::initTestCase()
{
    // Registered once before any window is built; groupsShowTheirPrinters compares the box font's
    // family with the one app::tahoma gives.
    app::registerTahoma();
}

void TestPrintTargetChooser::targetButtonChoosesItsCode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");

    // Codes 1 to 11, one per target button; btnClose has no code. With two kinds this gives 22
    // rows, e.g. "scan btnPrintDuplex" expects 7.
    const std::pair<const char *, int> targets[] = {
        {"btnPrintFrontCanon", 1},     {"btnPrintBackCanon", 2},      {"btnPrintFront", 3},
        {"btnPrintBack", 4},           {"btnPrintOnRozovaFormat", 5}, {"btnPrintBoth", 6},
        {"btnPrintDuplex", 7},         {"btnPrintEpson3110Front", 8}, {"btnPrintEpson3110Back", 9},
        {"btnPrintEpson8050Front", 10}, {"btnPrintEpson8050Back", 11},
    };
    for (const char *kind : kKinds)
        for (const auto &[button, code] : targets)
            QTest::addRow("%s %s", kind, button) << QString::fromLatin1(kind) << QString::fromLatin1(button) << code;
}

void TestPrintTargetChooser::targetButtonChoosesItsCode()
{
    QFETCH(QString, kind);
    QFETCH(QString, button);
    QFETCH(int, code);

    const auto chooser = makeChooser(kind);
    // A new window has chosen nothing, so the later compare proves that the click set PrintTo.
    QCOMPARE(chooser->PrintTo, 0);
    // findChild searches all descendants, so buttons inside group boxes are found by name alone; a
    // null pointer stops the test here.
    auto *target = chooser->findChild<widgets::SpeedButton *>(button);
    QVERIFY(target);

    // The click lands inside the modal loop, as a user's would.
    const int result = runModal(*chooser, [target] { QTest::mouseClick(target, Qt::LeftButton); });

    // Choosing a target must accept the dialog, store the code and hide the window.
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(chooser->PrintTo, code);
    QVERIFY(!chooser->isVisible());
}

void TestPrintTargetChooser::closingChoosesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("how");

    for (const char *kind : kKinds)
        for (const char *how : {"close button", "title bar", "escape"})
            QTest::addRow("%s %s", kind, how) << QString::fromLatin1(kind) << QString::fromLatin1(how);
}

void TestPrintTargetChooser::closingChoosesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, how);

    const auto chooser = makeChooser(kind);
    // A raw pointer lets the lambda reach the window without owning it; the unique_ptr outlives
    // the run.
    PrintTargetChooser *window = chooser.get();
    // The three rows cover the close button, a title-bar close through close(), and the Escape
    // key, which QDialog turns into a rejection.
    const int result = runModal(*window, [window, how] {
        if (how == QLatin1String("close button"))
            QTest::mouseClick(window->findChild<widgets::SpeedButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        else if (how == QLatin1String("title bar"))
            window->close();
        else
            QTest::keyClick(window, Qt::Key_Escape);
    });

    // Whatever the way of closing, the run is rejected and PrintTo stays 0.
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(chooser->PrintTo, 0);
    QVERIFY(!chooser->isVisible());
}

void TestPrintTargetChooser::targetsSitInTheirGroups_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QRect>("place");

    struct Row
    {
        const char *button, *caption, *group;
        QRect place;
    };
    // Places are relative to the group box, not the window. The first column starts at 17,34 and
    // the second at x 311, 294 pixels (264 + 30) further right. The Epson box stacks three rows,
    // at y 34, 114 and 195. The duplex button alone spans both columns, 558 wide.
    const Row rows[] = {
        {"btnPrintFrontCanon", "Print Front Canon...", "GroupBox1", QRect(17, 34, 264, 73)},
        {"btnPrintBackCanon", "Print Back Canon...", "GroupBox1", QRect(311, 34, 264, 73)},
        {"btnPrintFront", "Print Epson Front...", "GroupBox2", QRect(17, 34, 264, 73)},
        {"btnPrintBack", "Print Epson Back...", "GroupBox2", QRect(311, 34, 264, 73)},
        {"btnPrintEpson3110Front", "Epson L3110 Front...", "GroupBox2", QRect(17, 114, 264, 73)},
        {"btnPrintEpson3110Back", "Epson L3110 Back...", "GroupBox2", QRect(311, 114, 264, 73)},
        {"btnPrintEpson8050Front", "Epson L8050 Front...", "GroupBox2", QRect(17, 195, 264, 73)},
        {"btnPrintEpson8050Back", "Epson L8050 Back...", "GroupBox2", QRect(311, 195, 264, 73)},
        {"btnPrintOnRozovaFormat", "Print Rozova/A4...", "GroupBox3", QRect(17, 34, 264, 73)},
        {"btnPrintBoth", "Print 4x6...", "GroupBox3", QRect(311, 34, 264, 73)},
        {"btnPrintDuplex", "Print Duplex...", "GroupBox4", QRect(17, 34, 558, 73)},
    };
    for (const char *kind : kKinds)
        for (const Row &row : rows)
            QTest::addRow("%s %s", kind, row.button) << QString::fromLatin1(kind) << QString::fromLatin1(row.button)
                                                     << QString::fromLatin1(row.caption)
                                                     << QString::fromLatin1(row.group) << row.place;
}

void TestPrintTargetChooser::targetsSitInTheirGroups()
{
    QFETCH(QString, kind);
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, group);
    QFETCH(QRect, place);

    const auto chooser = makeChooser(kind);
    const auto *target = chooser->findChild<widgets::SpeedButton *>(button);
    QVERIFY(target);
    QCOMPARE(target->text(), caption);
    QCOMPARE(target->parentWidget()->objectName(), group);
    QCOMPARE(target->geometry(), place);
    // With NoFocus, clicking a target never moves keyboard focus onto it.
    QCOMPARE(target->focusPolicy(), Qt::NoFocus);
    // The group's font and colour.
    QCOMPARE(target->font().pixelSize(), 21);
    // The text colour comes from the parent group's WindowText, so each button shows in its
    // group's colour, e.g. 255,0,0 in GroupBox1.
    QCOMPARE(target->palette().color(QPalette::ButtonText),
             target->parentWidget()->palette().color(QPalette::WindowText));
}

void TestPrintTargetChooser::groupsShowTheirPrinters_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QColor>("colour");

    struct Row
    {
        const char *group, *caption;
        QRect place;
        QColor colour;
    };
    // The boxes stack 8 pixels from the left, each 593 wide. Their tops at 8, 144, 440 and 576
    // leave 15-pixel gaps (8 + 121 + 15 = 144). The Epson box is 281 high to hold its three button
    // rows.
    const Row rows[] = {
        {"GroupBox1", "Print To Canon Printer (PVC Card)", QRect(8, 8, 593, 121), QColor(255, 0, 0)},
        {"GroupBox2", "Print To Epson Printer (PVC Card)", QRect(8, 144, 593, 281), QColor(0, 0, 255)},
        {"GroupBox3", "Print To Any Printer (Paper Only)", QRect(8, 440, 593, 121), QColor(128, 0, 0)},
        {"GroupBox4", "Print To Duplex Printer", QRect(8, 576, 593, 121), QColor(255, 0, 0)},
    };
    for (const char *kind : kKinds)
        for (const Row &row : rows)
            QTest::addRow("%s %s", kind, row.group) << QString::fromLatin1(kind) << QString::fromLatin1(row.group)
                                                    << QString::fromLatin1(row.caption) << row.place << row.colour;
}

void TestPrintTargetChooser::groupsShowTheirPrinters()
{
    QFETCH(QString, kind);
    QFETCH(QString, group);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    QFETCH(QColor, colour);

    const auto chooser = makeChooser(kind);
    const auto *box = chooser->findChild<QGroupBox *>(group);
    QVERIFY(box);
    // The boxes are direct children of the window, unlike the target buttons that sit inside them.
    QCOMPARE(box->parentWidget(), chooser.get());
    QCOMPARE(box->title(), caption);
    QCOMPARE(box->geometry(), place);
    QCOMPARE(box->font().pixelSize(), 21);
    // The family is compared with what app::tahoma(21) reports rather than with a fixed name.
    QCOMPARE(box->font().family(), app::tahoma(21).family());
    QCOMPARE(box->palette().color(QPalette::WindowText), colour);
}

void TestPrintTargetChooser::windowLayout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("closePlace");

    // The kinds differ here only by one pixel: the scan window's button sits at y 713. The duplex
    // box ends at 697 (576 + 121), so the gap below it is 15 pixels for the PDF window and 16 for
    // the scan window.
    QTest::newRow("pdf") << QStringLiteral("pdf") << QRect(8, 712, 593, 61);
    QTest::newRow("scan") << QStringLiteral("scan") << QRect(8, 713, 593, 61);
}

void TestPrintTargetChooser::windowLayout()
{
    QFETCH(QString, kind);
    QFETCH(QRect, closePlace);

    const auto chooser = makeChooser(kind);
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Print To..."));
    // Equal minimum and maximum sizes fix the window at 609 x 782.
    QCOMPARE(chooser->minimumSize(), QSize(609, 782));
    QCOMPARE(chooser->maximumSize(), QSize(609, 782));
    const Qt::WindowFlags flags = chooser->windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Only the system menu and the close button; no minimise, maximise or help button.
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
    QCOMPARE(chooser->font().pixelSize(), 11);
    // The window background uses the palette's button colour.
    QCOMPARE(chooser->palette().color(QPalette::Window), chooser->palette().color(QPalette::Button));
    // The eleven target buttons plus btnClose make twelve SpeedButtons.
    QCOMPARE(chooser->findChildren<widgets::SpeedButton *>().size(), 12);
    QCOMPARE(chooser->findChildren<QGroupBox *>().size(), 4);

    const auto *close = chooser->findChild<widgets::SpeedButton *>(QStringLiteral("btnClose"));
    QVERIFY(close);
    QCOMPARE(close->parentWidget(), chooser.get());
    QCOMPARE(close->text(), QStringLiteral("&Close/Cancel"));
    // The & in the caption marks C, and the button carries Alt+C as its shortcut.
    QCOMPARE(close->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    QCOMPARE(close->geometry(), closePlace);
    QCOMPARE(close->font().pixelSize(), 24);
    QCOMPARE(close->palette().color(QPalette::ButtonText), chooser->palette().color(QPalette::WindowText));

    chooser->show();
    // The window is placed when it is shown, so the centring check waits until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(chooser.get()));
    const QPoint centre = chooser->screen()->availableGeometry().center();
    // The frame, title bar included, must be centred on the screen's available area within a
    // Manhattan distance of 2 pixels.
    QVERIFY2((chooser->frameGeometry().center() - centre).manhattanLength() <= 2, "centred on the desktop");
    // Showing must not change the fixed size.
    QCOMPARE(chooser->size(), QSize(609, 782));
}

void TestPrintTargetChooser::closeButtonFollowsItsAnchors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("anchors");
    QTest::addColumn<QPoint>("placeWhenGrown");

    // The window is fixed in size; forcing it 100 x 50 larger shows the anchoring.
    QTest::newRow("pdf") << QStringLiteral("pdf") << int(Qt::LeftEdge | Qt::TopEdge) << QPoint(8, 712);
    // Worked: growing the window by 100 x 50 moves a right- and bottom-anchored button from 8,713
    // to 108,763, while the left- and top-anchored PDF button stays at 8,712.
    QTest::newRow("scan") << QStringLiteral("scan") << int(Qt::RightEdge | Qt::BottomEdge) << QPoint(108, 763);
}

void TestPrintTargetChooser::closeButtonFollowsItsAnchors()
{
    QFETCH(QString, kind);
    QFETCH(int, anchors);
    QFETCH(QPoint, placeWhenGrown);

    const auto chooser = makeChooser(kind);
    // The int cast lets the flags be compared with the table's int column.
    QCOMPARE(int(chooser->closeAnchors()), anchors);
    chooser->show();
    QVERIFY(QTest::qWaitForWindowExposed(chooser.get()));
    // setFixedSize overrides the 609 x 782 limits, which is how this fixed window is grown by 100
    // x 50.
    chooser->setFixedSize(709, 832);
    const auto *close = chooser->findChild<widgets::SpeedButton *>(QStringLiteral("btnClose"));
    QCOMPARE(close->pos(), placeWhenGrown);
    // The size must stay 593 x 61 for both kinds: the anchors move the button but do not stretch
    // it.
    QCOMPARE(close->size(), QSize(593, 61));
}

QTEST_MAIN(TestPrintTargetChooser)
#include "test_print_target_chooser.moc"
