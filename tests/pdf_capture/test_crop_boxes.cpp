// The crop boxes on the page of an opened document, where they come from (the
// crop memory, a preset, the operator's dragging) and the faces cut along them.
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "PdfWindowTesting.h"
#include "TestEnv.h"

#include "platform/views/VectorView.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace pdfwindow;

// init gives each test a new WindowUnderTest, with a fresh window, a temporary application folder
// and a dialog script. initTestCase writes the documents once, and every test shares them.
class TestCropBoxes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }

    void firstOpenTakesBoxesFromCropMemory_data();
    void firstOpenTakesBoxesFromCropMemory();
    void laterOpensKeepDraggedBoxes();
    void presets_data();
    void presets();
    void presetBeforeAnyDocumentHasNoEffect();
    void extractionIsPixelExactAtAnyZoom_data();
    void extractionIsPixelExactAtAnyZoom();
    void boxPastThePageEdge();
    void boxWhollyOffThePage_data();
    void boxWhollyOffThePage();
    void extractAndEmptyBeforeAnyDocument();
    void emptyGivesAWhiteCardOfTheBoxSize();
    void onePixelPageIsNothingToEmpty();
    void readOnlyCropMemory();
    void lightDarkFollowsTheCut_data();
    void lightDarkFollowsTheCut();
    void nextWindowStartsFromTheLastExtraction();

private:
    QString doc(const char *name) const { return m_docs.path(name); }

    TestDocuments m_docs;
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestCropBoxes::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QVERIFY(m_docs.write());
}

void TestCropBoxes::init()
{
    m_w = std::make_unique<WindowUnderTest>();
    // A failed copy of the data files, or a message left over from constructing the window, fails
    // the test before it starts.
    QVERIFY(m_w->folder.isValid());
    QVERIFY(m_w->dialogs.messages.isEmpty());
}

void TestCropBoxes::firstOpenTakesBoxesFromCropMemory_data()
{
    QTest::addColumn<QByteArray>("memory"); // null: no file
    QTest::addColumn<QRect>("front");
    QTest::addColumn<QRect>("back");
    QTest::addColumn<QStringList>("messages");

    // With no file, both boxes are the defaults; a key overrides only its own value, so FLeft=200
    // moves the front box and keeps its size and top.
    QTest::newRow("fresh installation") << QByteArray() << kDefaultFront << kDefaultBack << QStringList();
    QTest::newRow("only FLeft") << QByteArray("[Loc]\nFLeft=200\n") << QRect(200, 1914, 998, 615) << kDefaultBack
                                << QStringList();
    // FTop=abc is not taken, which leaves the default top; 0x100 is read as 256 and -5 stays
    // negative.
    QTest::newRow("letters, hexadecimal, negative")
        << QByteArray("[Loc]\nFTop=abc\nBTop=0x100\nBLeft=-5\n") << kDefaultFront << QRect(-5, 256, 998, 615)
        << QStringList();
    // Lower-case section and key names are still read. A front box at x=5000 lies past the page's
    // right edge, and the front message then appears twice while the back gives none.
    QTest::newRow("front box off the page")
        << QByteArray("[loc]\nfleft=5000\n") << QRect(5000, 1914, 998, 615) << kDefaultBack
        << QStringList{kMarkFront, kMarkFront};
    // 2147483647 ends up as 1 << 28, that is 268435456, for both the left and the width.
    QTest::newRow("beyond the integer range")
        << QByteArray("[Loc]\nFLeft=2147483647\nFWidth=2147483647\n")
        << QRect(1 << 28, 1914, 1 << 28, 615) << kDefaultBack << QStringList{kMarkFront, kMarkFront};
}


void TestCropBoxes::firstOpenTakesBoxesFromCropMemory()
{
    QFETCH(QByteArray, memory);
    QFETCH(QRect, front);
    QFETCH(QRect, back);
    QFETCH(QStringList, messages);
    if (!memory.isNull())
        QVERIFY(writeFile(m_w->folder.cropMemoryPath(), memory));

    // The messages are compared as a whole list, so any extra or missing message fails the row.
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    QCOMPARE(m_w->dialogs.messages, messages);
    tess::views::VectorView *page = pageView(*m_w->form);
    // Exactly two boxes: handle 0 is the front, handle 1 the back, each with its own fill colour.
    QCOMPARE(page->objectCount(), 2);
    QCOMPARE(box(*m_w->form, 0), front);
    QCOMPARE(box(*m_w->form, 1), back);
    QCOMPARE(page->objectStyle(0)->fillColor, QColor(255, 255, 212));
    QCOMPARE(page->objectStyle(1)->fillColor, QColor(0, 0, 128));
    for (int handle : {0, 1}) {
        QCOMPARE(page->objectStyle(handle)->fillStyle, Qt::FDiagPattern);
        QCOMPARE(page->objectStyle(handle)->outlineWidth, 2);
    }
    // The back face has already been cut along the back box during the open, before any Extract is
    // clicked.
    QVERIFY(faceDifference(*m_w->form, false, back).isEmpty());
}


void TestCropBoxes::laterOpensKeepDraggedBoxes()
{
    QVERIFY(showActive(*m_w->form));
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    // Preset 0 is chosen before the drag; the end of the test expects the combo to still show
    // "Aadhar" after the second open.
    choosePreset(*m_w->form, 0);

    // Drag the front box 40 screen pixels right.
    tess::views::VectorView *page = pageView(*m_w->form);
    const QRect before = *box(*m_w->form, 0);
    // The grip is the box's centre mapped to viewport coordinates, so the press lands inside the
    // box.
    const QPoint grip = page->imageToScreen(QRectF(before)).center().toPoint();
    QTest::mousePress(page->viewport(), Qt::LeftButton, Qt::NoModifier, grip);
    // The box moves in image pixels while the drag is in screen pixels, so only "further right,
    // same size" is checked, not an exact distance.
    QTest::mouseMove(page->viewport(), grip + QPoint(20, 0));
    QTest::mouseMove(page->viewport(), grip + QPoint(40, 0));
    QTest::mouseRelease(page->viewport(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 0));
    const QRect dragged = *box(*m_w->form, 0);
    QVERIFY(dragged.left() > before.left());
    QCOMPARE(dragged.size(), before.size());
    const QRect back = *box(*m_w->form, 1);

    // Another crop memory is not consulted by a later open.
    QVERIFY(writeFile(m_w->folder.cropMemoryPath(), "[Loc]\nFLeft=1\nBLeft=2\n"));
    openPdf(*m_w->form, m_w->dialogs, doc("green.pdf"));
    QCOMPARE(box(*m_w->form, 0), dragged);
    QCOMPARE(box(*m_w->form, 1), back);
    // The front face is cut from green.pdf along the dragged box: its size and green pixel prove
    // the cut used the kept box on the new page.
    QCOMPARE(faceBitmap(*m_w->form, true).size(), dragged.size());
    QCOMPARE(faceBitmap(*m_w->form, true).pixelColor(0, 0), QColor(0, 200, 0));
    QCOMPARE(control<QComboBox>(*m_w->form, "cboPresets")->currentText(), QStringLiteral("Aadhar"));
}


void TestCropBoxes::presets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("presetsFile"); // null: none
    QTest::addColumn<QRect>("front");
    QTest::addColumn<QRect>("back");
    QTest::newRow("Aadhar without presets.ini")
        << 0 << QByteArray() << QRect(120, 2184, 1008, 668) << QRect(1160, 2184, 1008, 668);
    QTest::newRow("PAN with FTop from presets.ini")
        << 1 << QByteArray("[pan]\nFTop=2700\n") << QRect(270, 2700, 992, 623) << QRect(1286, 2718, 993, 623);
    QTest::newRow("Covid with the shipped presets.ini")
        << 7 << contentOf(testenv::appDir() + QStringLiteral("/presets.ini")) << QRect(3, 88, 2561, 1376)
        << QRect(1, 1464, 2564, 1836);
}


void TestCropBoxes::presets()
{
    QFETCH(int, index);
    QFETCH(QByteArray, presetsFile);
    QFETCH(QRect, front);
    QFETCH(QRect, back);
    const QString presetsPath = m_w->folder.filePath(QStringLiteral("presets.ini"));
    // The copied presets.ini is removed first, so each row sees only its own file or none at all.
    QFile::remove(presetsPath);
    if (!presetsFile.isNull())
        QVERIFY(writeFile(presetsPath, presetsFile));

    QVERIFY(showActive(*m_w->form));
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    tess::views::VectorView *page = pageView(*m_w->form);
    const QPoint frontCentre = page->imageToScreen(QRectF(*box(*m_w->form, 0))).center().toPoint();
    // Clicking inside the front box picks it, so Button1 must report handle 0 before the preset is
    // chosen.
    QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, frontCentre);
    QCOMPARE(reportedBox(*m_w->form, m_w->dialogs), 0);
    const QByteArray memory = contentOf(m_w->folder.cropMemoryPath());
    // cacheKey changes whenever a QImage is replaced or modified, so an unchanged key later means
    // the face was not cut again.
    const qint64 face = faceBitmap(*m_w->form, true).cacheKey();

    choosePreset(*m_w->form, index);
    QCOMPARE(box(*m_w->form, 0), front);
    QCOMPARE(box(*m_w->form, 1), back);
    // After the preset, Button1 reports the back box, handle 1.
    QCOMPARE(reportedBox(*m_w->form, m_w->dialogs), 1);
    // Nothing is cut and nothing remembered until Extract.
    QCOMPARE(faceBitmap(*m_w->form, true).cacheKey(), face);
    QCOMPARE(contentOf(m_w->folder.cropMemoryPath()), memory);
    QCOMPARE(m_w->dialogs.messages, QStringList());
}


void TestCropBoxes::presetBeforeAnyDocumentHasNoEffect()
{
    // With no document, choosing preset 7 adds no boxes, but the combo keeps the choice, and the
    // next open still takes its boxes from the crop memory.
    choosePreset(*m_w->form, 7);
    QCOMPARE(pageView(*m_w->form)->objectCount(), 0);
    QVERIFY(writeFile(m_w->folder.cropMemoryPath(), "[Loc]\nFLeft=200\n"));
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    QCOMPARE(box(*m_w->form, 0), QRect(200, 1914, 998, 615));
    QCOMPARE(box(*m_w->form, 1), kDefaultBack);
    QCOMPARE(control<QComboBox>(*m_w->form, "cboPresets")->currentText(), QStringLiteral("Covid"));
}


void TestCropBoxes::extractionIsPixelExactAtAnyZoom_data()
{
    QTest::addColumn<double>("zoom"); // 0: "Fit"
    QTest::newRow("fit") << 0.0;
    QTest::newRow("100 %") << 100.0;
    QTest::newRow("37 %") << 37.0;
    QTest::newRow("250 %, scrolled") << 250.0;
}


void TestCropBoxes::extractionIsPixelExactAtAnyZoom()
{
    QFETCH(double, zoom);
    QVERIFY(showActive(*m_w->form));
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    tess::views::VectorView *page = pageView(*m_w->form);
    // Odd positions and sizes, so a one-pixel slip from view scaling would show as a size or pixel
    // difference.
    const QRect front(333, 1001, 517, 263);
    const QRect back(1201, 1917, 993, 611);
    page->setObjectRect(0, front);
    page->setObjectRect(1, back);
    if (zoom == 0.0) {
        click(*m_w->form, "Fit1");
    } else {
        page->setZoom(zoom);
        // Scrolling to a third of the maximum moves the view origin away from 0,0.
        page->setScrollPosition(page->viewGeometry().scrollMaximum() / 3);
    }

    click(*m_w->form, "btnExtractFront");
    // Each Extract gives keyboard focus to its own card view.
    QVERIFY(cardView(*m_w->form, true)->hasFocus());
    click(*m_w->form, "btnExtractBack");
    QVERIFY(cardView(*m_w->form, false)->hasFocus());
    QCOMPARE(m_w->dialogs.messages, QStringList());
    for (const bool side : {true, false}) {
        const QRect rect = side ? front : back;
        QCOMPARE(faceBitmap(*m_w->form, side).size(), rect.size());
        // Faces come out as RGB888.
        QCOMPARE(faceBitmap(*m_w->form, side).format(), QImage::Format_RGB888);
        const QString difference = faceDifference(*m_w->form, side, rect);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY2(extractedState(*m_w->form, side).isEmpty(), qPrintable(extractedState(*m_w->form, side)));
        QVERIFY(adjustEnabled(*m_w->form, side));
    }
    // The back box begins on the back card, whose top-left pixel is cardpdf's first back colour.
    QCOMPARE(faceBitmap(*m_w->form, false).pixelColor(0, 0), cardpdf::kBackColours[0]);
    QCOMPARE(reportedBox(*m_w->form, m_w->dialogs), 1);
}


void TestCropBoxes::boxPastThePageEdge()
{
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    // 2000 + 998 passes the 2480-pixel width and 3300 + 615 passes the 3508-pixel height. The face
    // is clipped to 480x208 without a message, while the crop memory stores the unclipped box.
    const QRect past(2000, 3300, 998, 615);
    pageView(*m_w->form)->setObjectRect(0, past);
    click(*m_w->form, "btnExtractFront");
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(faceBitmap(*m_w->form, true).size(), QSize(480, 208));
    QVERIFY(faceDifference(*m_w->form, true, past).isEmpty());
    QVERIFY(contentOf(m_w->folder.cropMemoryPath()).contains("FLeft=2000\nFTop=3300\nFWidth=998\nFHeight=615\n"));
}


void TestCropBoxes::boxWhollyOffThePage_data()
{
    QTest::addColumn<bool>("front");
    QTest::addColumn<QRect>("place");
    // Each place touches a page edge without sharing a pixel with the page: right at x = 2480,
    // above ending at y = -1, below starting at y = 3508, left ending at x = -1.
    QTest::newRow("front right of the page") << true << QRect(2480, 100, 998, 615);
    QTest::newRow("front above the page") << true << QRect(100, -615, 998, 615);
    QTest::newRow("back below the page") << false << QRect(100, 3508, 998, 615);
    QTest::newRow("back left of the page") << false << QRect(-998, 100, 998, 615);
}


void TestCropBoxes::boxWhollyOffThePage()
{
    QFETCH(bool, front);
    QFETCH(QRect, place);
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    const QByteArray memory = contentOf(m_w->folder.cropMemoryPath());
    pageView(*m_w->form)->setObjectRect(front ? 0 : 1, place);

    click(*m_w->form, front ? "btnExtractFront" : "btnExtractBack");
    // One message for that side; its Light/Dark button goes off while the other side's stays on,
    // its card becomes a single empty layer, and the crop memory is left unchanged.
    QCOMPARE(m_w->dialogs.messages, QStringList{front ? kMarkFront : kMarkBack});
    QVERIFY(!adjustEnabled(*m_w->form, front));
    QVERIFY(adjustEnabled(*m_w->form, !front));
    QCOMPARE(cardView(*m_w->form, front)->image().layerCount(), 1);
    QVERIFY(cardView(*m_w->form, front)->image().isEmpty());
    QCOMPARE(contentOf(m_w->folder.cropMemoryPath()), memory);
}


void TestCropBoxes::extractAndEmptyBeforeAnyDocument()
{
    tess::imaging::LayeredImage &front = cardView(*m_w->form, true)->image();
    // A hand-added layer shows whether a failed Extract touches the card.
    front.addLayer(QImage(20, 10, QImage::Format_RGB888));
    const qint64 pasted = front.layer(1).bitmap().cacheKey();

    click(*m_w->form, "btnExtractFront");
    click(*m_w->form, "btnExtractBack");
    // With no document, each Extract gives its own "Cannot Detect" message and leaves its card as
    // it was.
    QCOMPARE(m_w->dialogs.messages, (QStringList{kFrontFailed, kBackFailed}));
    QCOMPARE(front.layerCount(), 2);
    QCOMPARE(front.layer(1).bitmap().cacheKey(), pasted);

    m_w->dialogs.messages.clear();
    // Empty with no document also reports the failure, yet it resets the card to a single 1x1
    // white layer, which counts as empty, and it creates no crop memory.
    click(*m_w->form, "btnEmptyFront");
    QCOMPARE(m_w->dialogs.messages, QStringList{kFrontFailed});
    QCOMPARE(front.layerCount(), 1);
    QImage white(1, 1, QImage::Format_RGB888);
    white.fill(Qt::white);
    QCOMPARE(front.layer(0).bitmap(), white);
    QVERIFY(front.isEmpty());
    QVERIFY(!QFile::exists(m_w->folder.cropMemoryPath()));
}


void TestCropBoxes::emptyGivesAWhiteCardOfTheBoxSize()
{
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    cardView(*m_w->form, false)->image().addLayer(QImage(20, 10, QImage::Format_RGB888));
    // The extra layer goes, and the face becomes white at the back box's size, 998x615, left in
    // the same state Extract leaves.
    click(*m_w->form, "btnEmptyBack");
    QImage white(kDefaultBack.size(), QImage::Format_RGB888);
    white.fill(Qt::white);
    QCOMPARE(cardView(*m_w->form, false)->image().layerCount(), 1);
    QCOMPARE(faceBitmap(*m_w->form, false), white);
    QVERIFY2(extractedState(*m_w->form, false).isEmpty(), qPrintable(extractedState(*m_w->form, false)));
    QCOMPARE(m_w->dialogs.messages, QStringList());
}


void TestCropBoxes::onePixelPageIsNothingToEmpty()
{
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    // Opening dot.pdf gives a 1x1 page; both faces are marked as failures, yet both Light/Dark
    // buttons stay enabled.
    openPdf(*m_w->form, m_w->dialogs, doc("dot.pdf"));
    QCOMPARE(pageBitmap(*m_w->form).size(), QSize(1, 1));
    // Only the two Extracts speak: Empty leaves a page that counts as none alone.
    QCOMPARE(m_w->dialogs.messages, (QStringList{kMarkFront, kMarkBack}));
    for (const bool front : {true, false}) {
        QCOMPARE(cardView(*m_w->form, front)->image().layerCount(), 1);
        QVERIFY(cardView(*m_w->form, front)->image().isEmpty());
        QVERIFY(adjustEnabled(*m_w->form, front));
    }

    m_w->dialogs.messages.clear();
    cardView(*m_w->form, true)->image().addLayer(QImage(20, 10, QImage::Format_RGB888));
    // Empty on the one-pixel page gives no message and keeps the hand-added layer.
    click(*m_w->form, "btnEmptyFront");
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(cardView(*m_w->form, true)->image().layerCount(), 2);
}


void TestCropBoxes::readOnlyCropMemory()
{
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    const QByteArray memory = contentOf(m_w->folder.cropMemoryPath());
    QVERIFY(!memory.isEmpty());
    // No write permission for anyone: the crop memory counts as read-only even for root.
    QVERIFY(::chmod(qPrintable(m_w->folder.cropMemoryPath()), 0444) == 0);
    const QRect moved(400, 1950, 600, 400);
    pageView(*m_w->form)->setObjectRect(0, moved);

    click(*m_w->form, "btnExtractFront");
    // Extract still cuts the face and enables Light/Dark, but the crop memory cannot be written,
    // so the front failure message appears and the file keeps its old content.
    QCOMPARE(m_w->dialogs.messages, QStringList{kFrontFailed});
    QVERIFY(faceDifference(*m_w->form, true, moved).isEmpty());
    QVERIFY(adjustEnabled(*m_w->form, true));
    QCOMPARE(contentOf(m_w->folder.cropMemoryPath()), memory);
}


void TestCropBoxes::lightDarkFollowsTheCut_data()
{
    QTest::addColumn<bool>("document");     // a document was opened first
    QTest::addColumn<bool>("enabledBefore"); // both Light/Dark buttons
    QTest::addColumn<QString>("button");
    QTest::addColumn<QRect>("place");        // of the side's box; empty: where it is
    QTest::addColumn<bool>("readOnlyMemory");
    QTest::addColumn<bool>("enabledAfter");  // the side's button

    const QRect off(2480, 100, 998, 615);
    // A successful cut enables its side even when the crop memory is read-only, a box off the page
    // disables it, and with no document the button keeps the state it had.
    QTest::newRow("Extract Front cuts") << true << false << "btnExtractFront" << QRect() << false << true;
    QTest::newRow("Extract Back cuts") << true << false << "btnExtractBack" << QRect() << false << true;
    QTest::newRow("Empty Front cuts") << true << false << "btnEmptyFront" << QRect() << false << true;
    QTest::newRow("cut, not remembered") << true << false << "btnExtractFront" << QRect() << true << true;
    QTest::newRow("Extract Front, box off the page") << true << true << "btnExtractFront" << off << false << false;
    QTest::newRow("Empty Back, box off the page") << true << true << "btnEmptyBack" << off << false << false;
    QTest::newRow("no box yet, disabled") << false << false << "btnExtractFront" << QRect() << false << false;
    QTest::newRow("no box yet, enabled") << false << true << "btnEmptyBack" << QRect() << false << true;
}


void TestCropBoxes::lightDarkFollowsTheCut()
{
    QFETCH(bool, document);
    QFETCH(bool, enabledBefore);
    QFETCH(QString, button);
    QFETCH(QRect, place);
    QFETCH(bool, readOnlyMemory);
    QFETCH(bool, enabledAfter);
    // The side is taken from the ending of the button's name.
    const bool front = button.endsWith(QLatin1String("Front"));

    if (document)
        openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    if (!enabledBefore)
        openPdf(*m_w->form, m_w->dialogs, QString()); // a cancelled open dialog disables both
    QCOMPARE(adjustEnabled(*m_w->form, true), enabledBefore);
    QCOMPARE(adjustEnabled(*m_w->form, false), enabledBefore);
    if (!place.isEmpty())
        pageView(*m_w->form)->setObjectRect(front ? 0 : 1, place);
    if (readOnlyMemory)
        QVERIFY(::chmod(qPrintable(m_w->folder.cropMemoryPath()), 0444) == 0);

    click(*m_w->form, qPrintable(button));
    QCOMPARE(adjustEnabled(*m_w->form, front), enabledAfter);
    // The other side's button must keep the state it had before the click.
    QCOMPARE(adjustEnabled(*m_w->form, !front), enabledBefore);
}


void TestCropBoxes::nextWindowStartsFromTheLastExtraction()
{
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    const QRect moved(140, 1930, 900, 560);
    pageView(*m_w->form)->setObjectRect(0, moved);
    click(*m_w->form, "btnExtractFront");

    // The old window is destroyed before a new one is built over the same application folder and
    // dialog script; the new window's first open reads the crop memory that the Extract wrote.
    m_w->form.reset();
    m_w->form = std::make_unique<tess::TfrmPrintFromPDF>();
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    QCOMPARE(box(*m_w->form, 0), moved);
    // Only the front was extracted, so the back box comes back at its default.
    QCOMPARE(box(*m_w->form, 1), kDefaultBack);
    QCOMPARE(m_w->dialogs.messages, QStringList());
}

QTEST_MAIN(TestCropBoxes)
#include "test_crop_boxes.moc"
