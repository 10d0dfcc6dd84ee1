// Touching up the faces in the PDF window: the adjustment dialogs, a page
// region pasted onto a face and moved with the mouse, and the mobile number.
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "ImageCompare.h"
#include "PdfWindowTesting.h"

#include "platform/textlayer/TextLayer.h"
#include "platform/app/Fonts.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/views/VectorView.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTransform>

using namespace pdfwindow;
using tess::views::ImageView;

namespace {

// A left-button drag on a view, in a few steps, between two screen points.
void drag(ImageView &view, QPoint from, QPoint to)
{
    QWidget *viewport = view.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(viewport, from + (to - from) * step / 4);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// A dialog answered with OK after setting one of its controls.
ScriptedDialogs::ExecHandler setAndAccept(const QString &control, double value)
{
    return [control, value](QDialog &dialog) {
        QWidget *widget = dialog.findChild<QWidget *>(control);
        if (!widget || !widget->setProperty("value", value))
            return int(QDialog::Rejected);
        dialog.accept();
        return dialog.result();
    };
}

} // namespace

class TestPdfWindowTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }

    void adjustmentsWorkOnTheirFace_data();
    void adjustmentsWorkOnTheirFace();
    void pageSelectionPastedOntoFaces();
    void pageToolsWithTheMouse();
    void mobileNumber();

private:
    void openCard()
    {
        openPdf(*m_w->form, m_w->dialogs, m_docs.filePath(QStringLiteral("card.pdf")));
        QCOMPARE(m_w->dialogs.messages, QStringList());
    }

    QTemporaryDir m_docs;
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestPdfWindowTools::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    tess::app::registerTahoma();
    QVERIFY(m_docs.isValid());
    QVERIFY(cardpdf::write(m_docs.filePath(QStringLiteral("card.pdf"))));
}

void TestPdfWindowTools::init()
{
    m_w = std::make_unique<WindowUnderTest>();
    QVERIFY(m_w->folder.isValid());
    m_w->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->form.get()));
}

void TestPdfWindowTools::adjustmentsWorkOnTheirFace_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("front");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("value");

    QTest::newRow("Light/Dark Front...") << "btnAdjustFront" << true << "Contrast" << "sldBrightness" << 60.0;
    QTest::newRow("Light/Dark Back...") << "btnAdjustBack" << false << "Contrast" << "sldBrightness" << 60.0;
    QTest::newRow("Rotate Front...") << "btnRotateFront" << true << "Rotate" << "spnAngle" << 90.0;
    QTest::newRow("Rotate Back...") << "btnRotateBack" << false << "Rotate" << "spnAngle" << 90.0;
}

// Before a face is cut there is nothing to adjust and no dialog opens; after,
// the dialog's OK changes the button's own face and not the other.
void TestPdfWindowTools::adjustmentsWorkOnTheirFace()
{
    QFETCH(QString, button);
    QFETCH(bool, front);
    QFETCH(QString, title);
    QFETCH(QString, control);
    QFETCH(double, value);

    tess::TfrmPrintFromPDF &form = *m_w->form;
    click(form, qPrintable(button));
    QCOMPARE(m_w->dialogs.execTitles, QStringList());
    QCOMPARE(m_w->dialogs.unscripted, 0);

    openCard();
    const QImage own = faceBitmap(form, front);
    const QImage other = faceBitmap(form, !front);
    m_w->dialogs.execAnswers.push_back(setAndAccept(control, value));
    click(form, qPrintable(button));

    QCOMPARE(m_w->dialogs.execTitles, QStringList{title});
    QVERIFY(m_w->dialogs.execAnswers.empty());
    QVERIFY(!compareImages(faceBitmap(form, front), own).isEmpty());
    const QString untouched = compareImages(faceBitmap(form, !front), other);
    QVERIFY2(untouched.isEmpty(), qPrintable(untouched));
}

// A region selected on the page with the page's "Selection Tool" goes onto both
// faces as a layer of its own size; the back's layer moves with the mouse only
// once the back's "Move Tool" is pressed.
void TestPdfWindowTools::pageSelectionPastedOntoFaces()
{
    tess::TfrmPrintFromPDF &form = *m_w->form;
    openCard();
    tess::views::VectorView &page = *pageView(form);
    click(form, "btnSelectTool");
    drag(page, page.imageToScreen(QPoint(300, 2000)), page.imageToScreen(QPoint(900, 2400)));
    const QRect selection = page.image().selection();
    QVERIFY(!selection.isEmpty());
    QVERIFY(QRect(250, 1950, 700, 500).contains(selection));

    click(form, "btnTransferSelectedToFront");
    click(form, "btnTransferSelectedToBack");

    const QImage region = pageBitmap(form).copy(selection);
    for (const bool front : {true, false}) {
        const tess::imaging::LayeredImage &face = cardView(form, front)->image();
        QCOMPARE(face.layerCount(), 2);
        QCOMPARE(face.currentLayerIndex(), 1);
        QCOMPARE(face.layer(1).rect().size(), selection.size());
        const QString same = compareImages(face.layer(1).bitmap().convertToFormat(region.format()), region);
        QVERIFY2(same.isEmpty(), qPrintable(same));
    }
    QCOMPARE(page.image().selection(), selection);

    ImageView &back = *cardView(form, false);
    const QRect pasted = back.image().layer(1).rect();
    const QPoint grip = back.imageToScreen(pasted.center());
    const QPoint by(30, 20);
    drag(back, grip, grip + by);
    QCOMPARE(back.image().layer(1).rect(), pasted);

    click(form, "btnMoveToolBack");
    drag(back, grip, grip + by);
    const QPointF moved = back.screenToImage(QPointF(grip + by)) - back.screenToImage(QPointF(grip));
    const QRect now = back.image().layer(1).rect();
    QCOMPARE(now.size(), pasted.size());
    QVERIFY2(qAbs(now.left() - pasted.left() - moved.x()) <= 1 && qAbs(now.top() - pasted.top() - moved.y()) <= 1,
             qPrintable(QStringLiteral("moved to %1,%2 from %3,%4")
                            .arg(now.left()).arg(now.top()).arg(pasted.left()).arg(pasted.top())));
    QCOMPARE(back.image().layer(0).rect(), QRect(QPoint(0, 0), cardpdf::kBack.size()));
}

// The page's "Scroll Tool" leaves the crop boxes alone until its "Move Tool" is
// pressed, and the Move Tool takes away a selection made with the "Selection
// Tool", so that "Add Selected =>" then pastes nothing.
void TestPdfWindowTools::pageToolsWithTheMouse()
{
    tess::TfrmPrintFromPDF &form = *m_w->form;
    openCard();
    tess::views::VectorView &page = *pageView(form);
    const QRect front = *box(form, 0);
    const QPoint grip = page.imageToScreen(front.center());
    const QPoint by(0, 40);

    click(form, "btnScrollTool");
    drag(page, grip, grip + by);
    QCOMPARE(*box(form, 0), front);

    click(form, "btnMoveTool");
    drag(page, grip, grip + by);
    const QPointF moved = page.screenToImage(QPointF(grip + by)) - page.screenToImage(QPointF(grip));
    QVERIFY2(qAbs(box(form, 0)->top() - front.top() - moved.y()) <= 1, qPrintable(QString::number(box(form, 0)->top())));
    QCOMPARE(box(form, 0)->left(), front.left());

    click(form, "btnSelectTool");
    drag(page, page.imageToScreen(QPoint(300, 200)), page.imageToScreen(QPoint(900, 600)));
    QVERIFY(page.image().hasSelection());
    click(form, "btnMoveTool");
    QVERIFY(!page.image().hasSelection());
    click(form, "btnTransferSelectedToFront");
    QCOMPARE(cardView(form, true)->image().layerCount(), 1);
}

// The hidden number box and "Add H" / "Add V": nothing without a front card,
// then the number as a text layer at the top-right place of the rule, the
// second button's text replacing the first's.
void TestPdfWindowTools::mobileNumber()
{
    tess::TfrmPrintFromPDF &form = *m_w->form;
    auto *number = control<QLineEdit>(form, "edtMobile");
    QTest::keyClicks(number, QStringLiteral(" 9876543210"));
    QCOMPARE(number->text(), QStringLiteral(" 987654321"));
    click(form, "btnAddMobileNumH");
    QCOMPARE(cardView(form, true)->image().layerCount(), 1);

    openCard();
    const tess::imaging::LayeredImage &front = cardView(form, true)->image();
    const int faceWidth = cardpdf::kFront.width();
    for (const auto &[button, vertical] : {std::pair{"btnAddMobileNumH", false}, std::pair{"btnAddMobileNumCV", true}}) {
        click(form, button);
        QCOMPARE(front.layerCount(), 2);
        const tess::imaging::Layer &text = front.layer(1);
        QImage expected = tess::textlayer::renderTextLayer(QStringLiteral("987654321"));
        if (vertical)
            expected = expected.transformed(QTransform().rotate(-90));
        const QString same = compareImages(text.bitmap().convertToFormat(expected.format()), expected);
        QVERIFY2(same.isEmpty(), qPrintable(QLatin1String(button) + QLatin1String(": ") + same));
        QCOMPARE(text.PosX(), faceWidth - text.Width() - 25);
        QCOMPARE(text.PosY(), text.Height() + 5);
    }
}

QTEST_MAIN(TestPdfWindowTools)
#include "test_pdf_window_tools.moc"
