// The editor's page control: no wheel turn, arrow key or key chord reaches a
// page whose tab is hidden, and the Clone page keeps its layout when its
// clone-source view is hidden.
#include "EditorTesting.h"

#include "editor/EditorImageView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

using namespace editortest;

namespace {

constexpr int kClone = 3;
constexpr int kEraseLayer = 5;
constexpr int kHistory = 4;

enum class Input {
    WheelDown,
    WheelUp,
    ArrowRight, ///< on the focused tab bar
    ArrowLeft,
    CtrlTab, ///< from inside the page
    CtrlShiftTab,
    CtrlPageDown,
    CtrlPageUp,
};

QTabWidget &pages(const QWidget &window)
{
    return *control<QTabWidget>(window, "PageControl1");
}

void wheelOverTabs(QTabBar &tabs, int notches)
{
    const QPoint at = tabs.tabRect(tabs.currentIndex()).center();
    QWheelEvent event(QPointF(at), QPointF(tabs.mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&tabs, &event);
}

// A control on the current page that takes the keyboard: the chords are typed there.
QWidget *controlOnPage(const QWidget &window, int page)
{
    if (page == kClone)
        return control<QWidget>(window, "ButtonCloneResetTarget");
    return control<QWidget>(window, "RadioGroup_LayerEditMode")->findChild<QWidget *>();
}

void send(const QWidget &window, Input input)
{
    QTabBar &tabs = *pages(window).tabBar();
    QWidget *inside = controlOnPage(window, pages(window).currentIndex());
    inside->setFocus();
    switch (input) {
    case Input::WheelDown: wheelOverTabs(tabs, -1); break;
    case Input::WheelUp: wheelOverTabs(tabs, 1); break;
    case Input::ArrowRight:
        tabs.setFocus();
        QTest::keyClick(&tabs, Qt::Key_Right);
        break;
    case Input::ArrowLeft:
        tabs.setFocus();
        QTest::keyClick(&tabs, Qt::Key_Left);
        break;
    case Input::CtrlTab: QTest::keyClick(inside, Qt::Key_Tab, Qt::ControlModifier); break;
    // What the keyboard sends for Shift+Tab.
    case Input::CtrlShiftTab: QTest::keyClick(inside, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); break;
    case Input::CtrlPageDown: QTest::keyClick(inside, Qt::Key_PageDown, Qt::ControlModifier); break;
    case Input::CtrlPageUp: QTest::keyClick(inside, Qt::Key_PageUp, Qt::ControlModifier); break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Input)

class TestEditorPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Tessaron")); }
    void cleanup() { m_w.reset(); }

    void inputStaysOnTheShownPages_data();
    void inputStaysOnTheShownPages();
    void aPageShownOneDayIsReachedAgain();
    void hidingTheSourceViewMovesNothing();

private:
    std::unique_ptr<EditorUnderTest> m_w;
};

// The wheel over the tabs changes no page: scrolling over them must not flip
// cloning into erasing. The keys move between the two pages shown, as on any
// tab bar: the arrows stop at either end, the chords go round.
void TestEditorPages::inputStaysOnTheShownPages_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("once");  ///< the page after one turn or press
    QTest::addColumn<int>("twice"); ///< and after a second one
    const std::pair<const char *, int> starts[] = {{"Clone", kClone}, {"Erase Layer", kEraseLayer}};
    for (const auto &start : starts) {
        const int from = start.second;
        const int other = from == kClone ? kEraseLayer : kClone;
        const struct
        {
            const char *name;
            Input input;
            int once;
            int twice;
        } rows[] = {
            {"wheel down", Input::WheelDown, from, from},
            {"wheel up", Input::WheelUp, from, from},
            {"arrow right", Input::ArrowRight, kEraseLayer, kEraseLayer},
            {"arrow left", Input::ArrowLeft, kClone, kClone},
            {"Ctrl+Tab", Input::CtrlTab, other, from},
            {"Ctrl+Shift+Tab", Input::CtrlShiftTab, other, from},
            {"Ctrl+PgDn", Input::CtrlPageDown, other, from},
            {"Ctrl+PgUp", Input::CtrlPageUp, other, from},
        };
        for (const auto &row : rows)
            QTest::addRow("%s, %s", start.first, row.name) << from << row.input << row.once << row.twice;
    }
}

void TestEditorPages::inputStaysOnTheShownPages()
{
    QFETCH(int, from);
    QFETCH(Input, input);
    QFETCH(int, once);
    QFETCH(int, twice);
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    showPage(w, from);
    QCOMPARE(pages(w).currentIndex(), from);

    send(w, input);
    QCOMPARE(pages(w).currentIndex(), once);
    QCOMPARE(pages(w).tabBar()->currentIndex(), once);
    send(w, input);
    QCOMPARE(pages(w).currentIndex(), twice);
    QCOMPARE(pages(w).tabBar()->currentIndex(), twice);
    QCOMPARE(m_w->dialogs.messages, QStringList());
}

// The pages keep their indexes so that one can be shown again some day: then
// the keys reach it like any other, and hiding it again sends the page control
// back to a page shown.
void TestEditorPages::aPageShownOneDayIsReachedAgain()
{
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    QTabWidget &control = pages(w);
    control.setCurrentIndex(kHistory);
    QCOMPARE(control.currentIndex(), kClone);

    control.setTabVisible(kHistory, true);
    send(w, Input::CtrlTab);
    QCOMPARE(control.currentIndex(), kHistory);
    control.setTabVisible(kHistory, false);
    QVERIFY(control.isTabVisible(control.currentIndex()));
}

// "New Cloning" hides the clone-source view: its place stays empty, and the
// controls below it stay where they were.
void TestEditorPages::hidingTheSourceViewMovesNothing()
{
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    const char *below[] = {"ButtonCloneResetTarget", "ComboBox_BlendMode_Clone", "Label6", "Label_srcpoint"};
    std::vector<QRect> before;
    for (const char *name : below)
        before.push_back(control<QWidget>(w, name)->geometry());
    const QRect sourcePlace = sourceView(w).geometry();

    click(w, "ButtonCloneResetTarget");
    QVERIFY(sourceView(w).isHidden());
    QApplication::processEvents();
    for (size_t i = 0; i < std::size(below); ++i)
        QCOMPARE(control<QWidget>(w, below[i])->geometry(), before[i]);
    QCOMPARE(sourceView(w).geometry(), sourcePlace);
}

QTEST_MAIN(TestEditorPages)
#include "test_editor_pages.moc"
