// "Stamp/Clone Front" as the operator uses it: a document opened and its front
// cut, the editor opened on the front, strokes painted with the mouse, the
// editor closed, and the edited face back in the PDF window and on paper.
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "PdfWindowPrinting.h"
#include "PdfWindowTesting.h"
#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "TestEnv.h"

#include "editor/SimplePEEditor.h"
#include "platform/paint/PaintEngine.h"
#include "platform/printer/NativePlacement.h"
#include "platform/views/ImageView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

using namespace pdfwindow;
using tess::TSimple_PE_Editor;

namespace {

// The whole front face fits in the editing view at this zoom.
constexpr int kWholeFaceZoom = 40;
constexpr int kErasePage = 5;
const QString kSamePictureHelp = QStringLiteral(
    "Shift+click on the Editor display to choose the source point and then start cloning from the same Picture");

tess::views::ImageView &editingView(const TSimple_PE_Editor &editor)
{
    return *editor.findChild<tess::views::ImageView *>(QStringLiteral("ImageEnView1"));
}

tess::paint::PaintEngine &engine(const TSimple_PE_Editor &editor)
{
    return *editor.findChild<tess::paint::PaintEngine *>(QStringLiteral("PE_MANAGER"));
}

void setSpin(const TSimple_PE_Editor &editor, const char *name, int value)
{
    editor.findChild<QSpinBox *>(QLatin1String(name))->setValue(value);
}

QAbstractButton *button(const TSimple_PE_Editor &editor, const char *name)
{
    return editor.findChild<QAbstractButton *>(QLatin1String(name));
}

// The screen pixel over a picture pixel, and the point the engine then paints
// at: the centre of that screen pixel, in picture pixels.
QPoint screenOf(const TSimple_PE_Editor &editor, QPoint pixel)
{
    const QPointF centre = editingView(editor).imageToScreen(QPointF(pixel) + QPointF(0.5, 0.5));
    return QPoint(int(std::floor(centre.x())), int(std::floor(centre.y())));
}

QPointF paintedAt(const TSimple_PE_Editor &editor, QPoint screen)
{
    return editingView(editor).screenToImage(QPointF(screen) + QPointF(0.5, 0.5));
}

// A stroke as the engine got it: its path in picture pixels and its clone offset.
struct Stroke
{
    QPointF from;
    QPointF to;
    QPoint offset;
};

enum class Release { Button, None };

// A mouse stroke on the editing view from one picture pixel to another,
// waited for until the engine has finished it; or, without the release, left
// running with the button held.
Stroke drawStroke(const TSimple_PE_Editor &editor, QPoint from, QPoint to, Release release = Release::Button)
{
    QWidget *viewport = editingView(editor).viewport();
    QSignalSpy finished(&engine(editor), &tess::paint::BrushEngine::finishedPainting);
    const QPoint a = screenOf(editor, from);
    const QPoint b = screenOf(editor, to);
    QTest::mousePress(viewport, Qt::LeftButton, {}, a);
    for (int step = 1; step <= 4; ++step) {
        QTest::qWait(12);
        QTest::mouseMove(viewport, a + (b - a) * step / 4);
    }
    if (release == Release::None)
        return {paintedAt(editor, a), paintedAt(editor, b), QPoint()};
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, b);
    if (finished.isEmpty() && !finished.wait(10000))
        qWarning("the stroke did not finish");
    return {paintedAt(editor, a), paintedAt(editor, b), QPoint()};
}

// Shift+click: the clone source point; returns the picture pixel it names.
QPoint pickSource(const TSimple_PE_Editor &editor, QPoint pixel)
{
    QWidget *viewport = editingView(editor).viewport();
    const QPoint at = screenOf(editor, pixel);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, at);
    return editingView(editor).viewGeometry().pixelAt(at);
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// "" when `after` is `before` with every pixel well inside a stroke's brush
// taken from `before` at that stroke's offset, and every pixel well outside all
// brushes untouched (and opaque); the soft rim in between is not judged.
QString checkClone(const QImage &before, const QImage &after, const std::vector<Stroke> &strokes, double radius)
{
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            const Stroke *inside = nullptr;
            bool nearBrush = false;
            for (const Stroke &s : strokes) {
                const double d = distanceToSegment(centre, s.from, s.to);
                if (d <= radius - 1.5)
                    inside = &s;
                nearBrush |= d <= radius + 1.5;
            }
            const QRgb got = after.pixel(x, y);
            const QPoint from = inside ? QPoint(x, y) + inside->offset : QPoint(x, y);
            if (!inside && nearBrush)
                continue;
            if (!before.rect().contains(from))
                return QStringLiteral("source %1,%2 lies off the picture").arg(from.x()).arg(from.y());
            const QRgb wanted = before.pixel(from);
            if (!near(got, wanted, inside ? 2 : 0))
                return QStringLiteral("pixel %1,%2 is %3, wanted %4 (%5)")
                    .arg(x).arg(y).arg(got, 8, 16).arg(wanted, 8, 16)
                    .arg(inside ? QStringLiteral("cloned") : QStringLiteral("untouched"));
        }
    }
    return QString();
}

enum class CloseBy { SaveAndClose, CloseBox };

// The editor's modal run: shown, zoomed to the whole face, `steps` done with
// the mouse, then closed.
ScriptedDialogs::ExecHandler editWith(std::function<void(TSimple_PE_Editor &)> steps,
                                      CloseBy close = CloseBy::SaveAndClose)
{
    return [steps = std::move(steps), close](QDialog &dialog) {
        auto *editor = qobject_cast<TSimple_PE_Editor *>(&dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->show();
        if (!QTest::qWaitForWindowExposed(editor))
            qWarning("the editor did not show");
        setSpin(*editor, "SpinEdit_zoom", kWholeFaceZoom);
        steps(*editor);
        if (close == CloseBy::SaveAndClose)
            QTest::mouseClick(button(*editor, "btnSaveAndClose"), Qt::LeftButton);
        else
            editor->close();
        return editor->result();
    };
}

} // namespace

class TestStampCloneFront : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }

    void cloneStrokesCopyTheSourceAtTheirOffset();
    void erasedPixelsComeBackTransparent_data();
    void erasedPixelsComeBackTransparent();
    void pastedLayerIsTheOneEdited();
    void onePixelPictureGoesInAndComesBack();
    void undoAndRedoWithTheMouse();
    void editedFacePrints();

private:
    void openCard();

    QTemporaryDir m_docs;
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestStampCloneFront::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QVERIFY(m_docs.isValid());
    QVERIFY(cardpdf::write(m_docs.filePath(QStringLiteral("card.pdf"))));
}

void TestStampCloneFront::init()
{
    m_w = std::make_unique<WindowUnderTest>();
    QVERIFY(m_w->folder.isValid());
    m_w->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->form.get()));
}

void TestStampCloneFront::openCard()
{
    openPdf(*m_w->form, m_w->dialogs, m_docs.filePath(QStringLiteral("card.pdf")));
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(faceBitmap(*m_w->form, true).size(), cardpdf::kFront.size());
}

// Three clone strokes from the corner where the card's four quarters meet:
// each pixel under a brush takes the face's pixel at the stroke's offset and
// nothing else changes. The second stroke keeps the first one's offset; after
// "New Cloning" the third takes its own start as the new target.
void TestStampCloneFront::cloneStrokesCopyTheSourceAtTheirOffset()
{
    openCard();
    const QImage before = faceBitmap(*m_w->form, true);
    const QPoint corner(cardpdf::kFront.width() / 2, cardpdf::kFront.height() / 2);
    constexpr int kRadius = 12;
    std::vector<Stroke> strokes;
    QPointer<TSimple_PE_Editor> opened;
    m_w->dialogs.execAnswers.push_back(editWith([&](TSimple_PE_Editor &editor) {
        opened = &editor;
        setSpin(editor, "SpinEdit_BrushRadius", kRadius);
        setSpin(editor, "SpinEdit_BrushFeather", 0);
        const QPoint source = pickSource(editor, corner);
        QCOMPARE(editor.findChild<QLabel *>(QStringLiteral("Label_srcpoint"))->text(),
                 QStringLiteral("Source Point: %1,%2").arg(source.x()).arg(source.y()));
        const QPoint target = editingView(editor).viewGeometry().pixelAt(screenOf(editor, QPoint(150, 150)));
        strokes.push_back(drawStroke(editor, QPoint(150, 150), QPoint(190, 150)));
        strokes.push_back(drawStroke(editor, QPoint(150, 230), QPoint(190, 230)));
        strokes[0].offset = strokes[1].offset = source - target;

        QTest::mouseClick(button(editor, "ButtonCloneResetTarget"), Qt::LeftButton);
        const QPoint newTarget = editingView(editor).viewGeometry().pixelAt(screenOf(editor, QPoint(700, 100)));
        strokes.push_back(drawStroke(editor, QPoint(700, 100), QPoint(740, 100)));
        strokes[2].offset = source - newTarget;
    }));
    click(*m_w->form, "btnCloneFront");

    QCOMPARE(m_w->dialogs.execTitles, QStringList{QStringLiteral("Edit Image/Photo")});
    QCOMPARE(m_w->dialogs.messages, QStringList{kSamePictureHelp});
    QVERIFY(opened.isNull());
    QCOMPARE(strokes.size(), size_t(3));
    const QImage after = faceBitmap(*m_w->form, true);
    QCOMPARE(after.size(), before.size());
    QVERIFY(after.hasAlphaChannel());
    const QString cloned = checkClone(before, after, strokes, kRadius);
    QVERIFY2(cloned.isEmpty(), qPrintable(cloned));
    // The strokes did paint: the quarters' corner now stands at the first stroke's start.
    QCOMPARE(after.pixel(QPoint(150, 150) - QPoint(3, 3)), before.pixel(corner - QPoint(3, 3)));
}

void TestStampCloneFront::erasedPixelsComeBackTransparent_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<bool>("buttonHeld");
    QTest::newRow("Save And Close") << false << false;
    QTest::newRow("close box") << true << false;
    // The stroke still under way when the window goes is part of the picture.
    QTest::newRow("close box in the middle of the stroke") << true << true;
}

// An "Erase Layer" stroke makes the pixels under the brush transparent and
// leaves their colour; the face comes back with its alpha channel whichever
// way the editor is closed.
void TestStampCloneFront::erasedPixelsComeBackTransparent()
{
    QFETCH(bool, closeBox);
    QFETCH(bool, buttonHeld);
    openCard();
    const QImage before = faceBitmap(*m_w->form, true);
    Stroke stroke;
    m_w->dialogs.execAnswers.push_back(editWith(
        [&](TSimple_PE_Editor &editor) {
            editor.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(kErasePage);
            setSpin(editor, "SpinEdit_BrushRadius", 20);
            stroke = drawStroke(editor, QPoint(300, 400), QPoint(360, 420),
                                buttonHeld ? Release::None : Release::Button);
        },
        closeBox ? CloseBy::CloseBox : CloseBy::SaveAndClose));
    click(*m_w->form, "btnCloneFront");

    const tess::imaging::LayeredImage &face = cardView(*m_w->form, true)->image();
    QCOMPARE(face.layerCount(), 1);
    QCOMPARE(face.layer(0).rect(), QRect(QPoint(0, 0), cardpdf::kFront.size()));
    const QImage after = face.layer(0).bitmap();
    QVERIFY(after.hasAlphaChannel());
    for (const QPointF at : {stroke.from, stroke.to, (stroke.from + stroke.to) / 2}) {
        const QPoint p = at.toPoint();
        QCOMPARE(qAlpha(after.pixel(p)), 0);
        QCOMPARE(qRgb(qRed(after.pixel(p)), qGreen(after.pixel(p)), qBlue(after.pixel(p))), before.pixel(p));
    }
    QCOMPARE(after.pixel(600, 100), before.pixel(600, 100));
}

// With a pasted layer current on the front view, that layer is what the editor
// gets and what it gives back; the layer keeps its place and size, and the card
// under it is untouched.
void TestStampCloneFront::pastedLayerIsTheOneEdited()
{
    openCard();
    tess::views::ImageView &front = *cardView(*m_w->form, true);
    QImage patch(200, 120, QImage::Format_RGB888);
    patch.fill(QColor(255, 0, 255));
    tess::imaging::Layer pasted(patch);
    pasted.setPosX(400);
    pasted.setPosY(250);
    pasted.setWidth(300); // stretched by the mouse
    front.image().addLayer(pasted);
    const QImage card = front.image().layer(0).bitmap();

    QSize edited;
    m_w->dialogs.execAnswers.push_back(editWith([&](TSimple_PE_Editor &editor) {
        edited = editor.IEBitmap().size();
        editor.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(kErasePage);
        setSpin(editor, "SpinEdit_zoom", 100);
        drawStroke(editor, QPoint(100, 60), QPoint(100, 60));
    }));
    click(*m_w->form, "btnCloneFront");

    QCOMPARE(edited, QSize(200, 120));
    QCOMPARE(front.image().layerCount(), 2);
    QCOMPARE(front.image().currentLayerIndex(), 1);
    QCOMPARE(front.image().layer(1).rect(), QRect(400, 250, 300, 120));
    QCOMPARE(qAlpha(front.image().layer(1).bitmap().pixel(100, 60)), 0);
    QCOMPARE(qAlpha(front.image().layer(1).bitmap().pixel(5, 5)), 255);
    QCOMPARE(front.image().layer(0).bitmap(), card);
}

// Before any card is cut the front holds one pixel: the editor opens on it, a
// stroke there keeps no undo image, and the one pixel comes back.
void TestStampCloneFront::onePixelPictureGoesInAndComesBack()
{
    QSize edited;
    bool undoEnabled = true;
    m_w->dialogs.execAnswers.push_back(editWith([&](TSimple_PE_Editor &editor) {
        edited = editor.IEBitmap().size();
        editor.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(kErasePage);
        drawStroke(editor, QPoint(0, 0), QPoint(0, 0));
        undoEnabled = button(editor, "btn_undo")->isEnabled();
    }));
    click(*m_w->form, "btnCloneFront");
    QCOMPARE(edited, QSize(1, 1));
    QVERIFY(!undoEnabled);
    QCOMPARE(faceBitmap(*m_w->form, true).size(), QSize(1, 1));
    QCOMPARE(m_w->dialogs.messages, QStringList());
}

// 21 strokes: 20 can be undone, each restoring the face as it was before its
// stroke, and then "Undo Painting" is disabled; redo steps forward again, and
// a new stroke clears what was left to redo.
void TestStampCloneFront::undoAndRedoWithTheMouse()
{
    openCard();
    std::vector<QImage> states;
    bool undoLeft = true;
    bool redoAfterStroke = true;
    QImage afterRedo;
    m_w->dialogs.execAnswers.push_back(editWith([&](TSimple_PE_Editor &editor) {
        editor.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(kErasePage);
        states.push_back(editor.IEBitmap());
        for (int i = 0; i < 21; ++i) {
            drawStroke(editor, QPoint(60 + 40 * (i % 7), 100 + 150 * (i / 7)),
                       QPoint(60 + 40 * (i % 7), 100 + 150 * (i / 7)));
            states.push_back(editor.IEBitmap());
        }
        QAbstractButton *undo = button(editor, "btn_undo");
        QAbstractButton *redo = button(editor, "btn_redo");
        for (int i = 21; i >= 2; --i) {
            QVERIFY(undo->isEnabled());
            QTest::mouseClick(undo, Qt::LeftButton);
            QCOMPARE(editor.IEBitmap(), states[size_t(i - 1)]);
            QVERIFY(redo->isEnabled());
        }
        undoLeft = undo->isEnabled();
        QTest::mouseClick(redo, Qt::LeftButton);
        QTest::mouseClick(redo, Qt::LeftButton);
        afterRedo = editor.IEBitmap();
        QVERIFY(redo->isEnabled());
        drawStroke(editor, QPoint(500, 500), QPoint(520, 500));
        redoAfterStroke = redo->isEnabled();
        QVERIFY(undo->isEnabled());
    }));
    click(*m_w->form, "btnCloneFront");

    QCOMPARE(states.size(), size_t(22));
    for (size_t i = 1; i < states.size(); ++i)
        QVERIFY2(states[i] != states[i - 1], qPrintable(QStringLiteral("stroke %1 painted nothing").arg(i)));
    QVERIFY(!undoLeft);
    QCOMPARE(afterRedo, states[3]);
    QVERIFY(!redoAfterStroke);
    const QImage after = faceBitmap(*m_w->form, true);
    QCOMPARE(qAlpha(after.pixel(510, 500)), 0);
    QCOMPARE(after.copy(0, 0, 400, 400), states[3].copy(0, 0, 400, 400));
}

// The edited face is what prints: a large clone stroke puts the card's dark
// bottom-right quarter over the middle of its red top-left one, and the printed
// card shows dark there while its other quarters keep their colours.
void TestStampCloneFront::editedFacePrints()
{
    QVERIFY(testenv::copyAppData(m_w->folder.path(), pdfwindowprint::kTemplates));
    openCard();
    const QSize size = cardpdf::kFront.size();
    const QPoint topLeftMiddle(size.width() / 4, size.height() / 4);
    const QPoint bottomRightMiddle(size.width() * 3 / 4, size.height() * 3 / 4);
    m_w->dialogs.execAnswers.push_back(editWith([&](TSimple_PE_Editor &editor) {
        setSpin(editor, "SpinEdit_BrushRadius", 100);
        pickSource(editor, bottomRightMiddle);
        drawStroke(editor, topLeftMiddle, topLeftMiddle);
    }));
    click(*m_w->form, "btnCloneFront");

    const QString pdf = m_docs.filePath(QStringLiteral("edited-front.pdf"));
    m_w->dialogs.printerAnswers.push_back(printjobtest::choosePdfFile(pdf));
    click(*m_w->form, "btnPrintFront");
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(printedpages::pageCount(pdf), 1);
    const QImage page = printedpages::renderPage(pdf, 0, printjobtest::kRenderDpi);
    const printjobtest::TemplateSlot slot = printjobtest::templateSlot(m_w->folder.filePath("psl800.dat"), 1);
    const QRect card = printjobtest::printedSlot(slot, tess::printer::PrintMargins{0, -0.1, 0, 0});
    QVERIFY(!card.isEmpty());
    auto printedAt = [&](double fx, double fy) {
        return page.pixel(card.left() + int(card.width() * fx), card.top() + int(card.height() * fy));
    };
    QVERIFY2(near(printedAt(0.25, 0.25), cardpdf::kFrontColours[3].rgb(), 24),
             qPrintable(printjobtest::describe(printedAt(0.25, 0.25))));
    QVERIFY(near(printedAt(0.75, 0.25), cardpdf::kFrontColours[1].rgb(), 24));
    QVERIFY(near(printedAt(0.25, 0.75), cardpdf::kFrontColours[2].rgb(), 24));
    QVERIFY(near(printedAt(0.1, 0.1), cardpdf::kFrontColours[0].rgb(), 24));
}

QTEST_MAIN(TestStampCloneFront)
#include "test_stamp_clone_front.moc"
