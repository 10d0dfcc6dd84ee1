// The editing view's zoom, kept in step with the spin edit, and the brush
// outline the window draws under the pointer.
#include "EditorTesting.h"

#include "editor/EditorImageView.h"

#include <QApplication>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

using namespace editortest;
using tess::editor::EditorImageView;

namespace {

void wheel(QWidget *viewport, QPoint at, int notches)
{
    QWheelEvent event(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

void moveOver(QWidget *viewport, QPoint at)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void enter(QWidget *viewport, QPoint at)
{
    QEnterEvent event{QPointF(at), QPointF(at), QPointF(viewport->mapToGlobal(at))};
    QApplication::sendEvent(viewport, &event);
}

// Whether the outline crosses `p` (give or take two pixels) in a screenshot of
// a picture of one colour, `plain`: the outline inverts what lies under it.
bool invertedNear(const QImage &shot, QPoint p, const QColor &plain)
{
    const QColor inverted(255 - plain.red(), 255 - plain.green(), 255 - plain.blue());
    for (int d = -2; d <= 2; ++d)
        for (const QPoint q : {p + QPoint(d, 0), p + QPoint(0, d)})
            if (shot.pixelColor(q) == inverted)
                return true;
    return false;
}

} // namespace

class TestEditorView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Tessaron")); }
    void cleanup() { m_w.reset(); }

    void zoomSpinFollowsTheWheelWithoutZoomingBack_data();
    void zoomSpinFollowsTheWheelWithoutZoomingBack();
    void brushCursorIsAnInvertedOutline_data();
    void brushCursorIsAnInvertedOutline();
    void brushCursorFollowsTheWheelAndComesBack();

private:
    std::unique_ptr<EditorUnderTest> m_w;
};

void TestEditorView::zoomSpinFollowsTheWheelWithoutZoomingBack_data()
{
    QTest::addColumn<int>("notches");
    QTest::addColumn<int>("shown"); ///< the spin edit's value; 0: the view's zoom rounded
    QTest::newRow("one notch in") << 1 << 0;
    QTest::newRow("three notches out") << -3 << 0;
    QTest::newRow("past 4000 %") << 20 << 4000;
    QTest::newRow("below 5 %") << -20 << 5;
}

void TestEditorView::zoomSpinFollowsTheWheelWithoutZoomingBack()
{
    QFETCH(int, notches);
    QFETCH(int, shown);
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    EditorImageView &view = editingView(w);
    setSpin(w, "SpinEdit_zoom", 200);
    QCOMPARE(view.zoom(), 200.0);

    wheel(view.viewport(), view.viewport()->rect().center(), notches);
    const double zoomed = view.zoom();
    QVERIFY(zoomed != 200.0);
    QCOMPARE(spin(w, "SpinEdit_zoom"), shown ? shown : qRound(zoomed));
    // The view keeps its own zoom, even beyond what the spin edit can show.
    QCOMPARE(view.zoom(), zoomed);
}

void TestEditorView::brushCursorIsAnInvertedOutline_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("100 %") << 100.0;
    QTest::newRow("200 %") << 200.0;
}

// The outline under the pointer inverts what it crosses, is as wide as the
// brush at the view's zoom, and goes when the pointer leaves the view.
void TestEditorView::brushCursorIsAnInvertedOutline()
{
    QFETCH(double, zoom);
    QImage grey(QSize(240, 160), QImage::Format_RGB888);
    grey.fill(QColor(40, 90, 200));
    m_w = std::make_unique<EditorUnderTest>(grey);
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    EditorImageView &view = editingView(w);
    view.setZoom(zoom);
    setSpin(w, "SpinEdit_BrushRadius", 20);
    const QPoint at = screenOf(w, QPoint(100, 70));
    enter(view.viewport(), at);
    moveOver(view.viewport(), at);

    const QImage shot = view.viewport()->grab().toImage();
    const int reach = qRound(20 * zoom / 100);
    const QColor plain(40, 90, 200);
    QVERIFY(invertedNear(shot, at + QPoint(reach, 0), plain));
    QVERIFY(invertedNear(shot, at - QPoint(reach, 0), plain));
    QVERIFY(invertedNear(shot, at + QPoint(0, reach), plain));
    QCOMPARE(shot.pixelColor(at), plain);
    QCOMPARE(shot.pixelColor(at + QPoint(reach + 6, 0)), plain);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.viewport(), &leave);
    const QImage after = view.viewport()->grab().toImage();
    QCOMPARE(after.pixelColor(at + QPoint(reach, 0)), plain);
}

// The outline under a resting pointer takes the new size when the wheel zooms
// the view, and shows again when the pointer comes back to where it left.
void TestEditorView::brushCursorFollowsTheWheelAndComesBack()
{
    QImage blue(QSize(240, 160), QImage::Format_RGB888);
    const QColor plain(40, 90, 200);
    blue.fill(plain);
    m_w = std::make_unique<EditorUnderTest>(blue);
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    EditorImageView &view = editingView(w);
    setSpin(w, "SpinEdit_BrushRadius", 20);
    const QPoint at = screenOf(w, QPoint(100, 70));
    enter(view.viewport(), at);
    moveOver(view.viewport(), at);

    wheel(view.viewport(), at, 1);
    const int reach = qRound(20 * view.zoom() / 100);
    QVERIFY(reach > 20);
    const QImage zoomed = view.viewport()->grab().toImage();
    QVERIFY(invertedNear(zoomed, at + QPoint(reach, 0), plain));
    QVERIFY(invertedNear(zoomed, at - QPoint(0, reach), plain));
    QCOMPARE(zoomed.pixelColor(at + QPoint(20, 0)), plain);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.viewport(), &leave);
    enter(view.viewport(), at);
    moveOver(view.viewport(), at);
    QVERIFY(invertedNear(view.viewport()->grab().toImage(), at + QPoint(reach, 0), plain));
}

QTEST_MAIN(TestEditorView)
#include "test_editor_view.moc"
