// The scan window's faces as the operator fills and changes them: "Open
// Image...", "Save Image...", the colour-copy stamp, the mouse in each state of
// a face, and the effect dialog's Crop, Rotate and Light/Dark pages.
#include "scan_capture/ScanAndPrint.h"

#include "ImageCompare.h"
#include "MadePictures.h"
#include "ScanWindowTesting.h"
#include "TestEnv.h"

#include "platform/app/Fonts.h"
#include "platform/effects/PreviewPane.h"
#include "platform/views/ImageView.h"

#include <QApplication>
#include <QBuffer>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QTransform>

#include <sys/stat.h>

using namespace scanwindow;
using namespace printjobtest;
using tess::imaging::Layer;
using tess::imaging::LayeredImage;
using tess::views::ImageView;

namespace {

// The face with every other layer drawn over it through its transparency, by Qt.
QImage composited(const LayeredImage &face)
{
    // Layer 0 is converted to RGB32 so the canvas is opaque. Every later layer is then blended
    // over it through its alpha at its own PosX and PosY. The face must hold at least one layer.
    QImage canvas = face.layer(0).bitmap().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&canvas);
    // Layers are drawn in index order from 1 upward, so a higher index ends up on top. Layer 0 is
    // already the canvas.
    for (int i = 1; i < face.layerCount(); ++i)
        painter.drawImage(face.layer(i).PosX(), face.layer(i).PosY(), face.layer(i).bitmap());
    return canvas;
}

// The file's format by its first bytes.
QByteArray formatOf(const QString &path)
{
    QImageReader reader(path);
    // The extension is ignored and only the bytes decide. This is how the "face.BMP" and
    // extensionless rows are checked by what was actually written.
    reader.setDecideFormatFromContent(true);
    // The result is the reader's lowercase format name, such as "png", "bmp" or "jpeg", which the
    // saveImage rows compare against.
    return reader.format();
}

// The rectangle the operator keeps on the crop page, across the card's four quarters.
const QRect kCropped(100, 100, 600, 300);

// Presses, moves and releases the left button between two points given in image coordinates.
// `imageToScreen` turns them into viewport positions, so a drag stays the same length in image
// pixels whatever the zoom.
void drag(ImageView &view, QPoint fromImage, QPoint toImage)
{
    QWidget *viewport = view.viewport();
    const QPoint from = view.imageToScreen(fromImage);
    const QPoint to = view.imageToScreen(toImage);
    // The events go to the viewport, which is the widget that receives the scroll area's mouse
    // input.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Four intermediate moves make the view see a drag rather than a click. At step 4 the move
    // lands exactly on `to`, matching the release point.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(viewport, from + (to - from) * step / 4);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// The mean difference of two pictures of one size, per channel.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both pictures are converted to one pixel layout, so `pixel()` reads them alike. Alpha takes
    // no part in the sum. `b` must be at least as large as `a`, because only `a`'s size drives the
    // loops.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Each pixel adds up to 765 (3 × 255), so the total is kept in 64 bits.
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    // The sum is divided by three channels times the pixel count, giving a mean of 0 to 255 per
    // channel. For example, a 10×10 picture whose red differs by 30 everywhere gives 3000 / 300 =
    // 10.
    return double(sum) / (3.0 * x.width() * x.height());
}

} // namespace

// Each private slot is a test. Qt Test runs initTestCase once, then wraps every test in init and
// cleanup, so each test gets a freshly built window.
class TestScanWindowFaces : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    // Destroying the window after each test keeps stamps, selections and queued dialog answers
    // from leaking into the next test.
    void cleanup() { m_w.reset(); }

    // Each `_data` slot fills a table. Its test then runs once per row, reading the columns with
    // QFETCH.
    void openImage_data();
    void openImage();
    void failedOpenLooksLikeANewWindowsFace_data();
    void failedOpenLooksLikeANewWindowsFace();
    void saveImage_data();
    void saveImage();
    void failedSaveKeepsTheOldFile();
    void stamp_data();
    void stamp();
    void stampAgainAfterDragging();
    void mouseInEachState();
    void lightDarkChangesOnlyTheSelection();
    void cropAndRotateDropTheSelection_data();
    void cropAndRotateDropTheSelection();
    void effectsWorkOnTheCardUnderTheStamp_data();
    void effectsWorkOnTheCardUnderTheStamp();
    void croppedAndTurnedFaceSavesItsStamp();

private:
    // Valid only between init and cleanup, while m_w holds a window.
    tess::TfrmScanAndPrint &form() { return *m_w->form; }
    ImageView &view(bool front) { return *cardView(form(), front); }
    // The front opened from a PNG of kFront's quarters at 300 pixels per inch.
    void openFront();

    // Rebuilt by init and released by cleanup for every test. Queued dialog answers and recorded
    // captions and messages are reached through it.
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestScanWindowFaces::initTestCase()
{
    // Set once for the whole run, before init builds the first window.
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    tess::app::registerTahoma();
}

void TestScanWindowFaces::init()
{
    // When `ready` is false, QVERIFY fails init, and Qt Test then skips the test function for that
    // row.
    m_w = std::make_unique<WindowUnderTest>();
    QVERIFY(m_w->ready);
    form().show();
    // The tests grab viewport pixels and send mouse events, so they wait until the window is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
}

void TestScanWindowFaces::openFront()
{
    QImage card = quarterCard(kFrontSize, kFront);
    // 11811 dots per metre is 300 per inch: saveImage checks qRound(11811 × 0.0254) =
    // qRound(299.9994) = 300.
    card.setDotsPerMeterX(11811);
    card.setDotsPerMeterY(11811);
    const QString file = m_w->docFile(QStringLiteral("front.png"));
    // A failing QVERIFY here only returns from openFront. The calling test carries on and then
    // fails on its own checks.
    QVERIFY(card.save(file, "PNG"));
    openFace(*m_w, true, file);
    // Checks that the open produced the whole card at its written size.
    QCOMPARE(view(true).image().layer(0).bitmap().size(), kFrontSize);
}

void TestScanWindowFaces::openImage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("writtenAs"); // empty: bytes that are no picture
    QTest::addColumn<bool>("stampedBefore");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QSize>("face");           // empty: the face is left empty

    // Every row but the last two writes a kBackSize card, either in the named format or as plain
    // bytes.
    QTest::newRow("PNG") << "card.png" << QByteArray("PNG") << false << false << kBackSize;
    QTest::newRow("a JPEG named .png opens by its content") << "photo.png" << QByteArray("JPG") << false << false
                                                            << kBackSize;
    QTest::newRow("TIFF") << "card.tif" << QByteArray("TIFF") << false << false << kBackSize;
    QTest::newRow("a JPEG named .jfif") << "photo.jfif" << QByteArray("JPG") << false << false << kBackSize;
    QTest::newRow("a PNG without an extension") << "card" << QByteArray("PNG") << false << false << kBackSize;
    QTest::newRow("over a stamped face: the stamp goes") << "card.png" << QByteArray("PNG") << true << false
                                                         << kBackSize;
    // A stamped face, then bytes that decode to no picture: the stamp must still go and the face
    // is left empty.
    QTest::newRow("not a picture: an empty face") << "card.png" << QByteArray() << true << false << QSize();
    // The file is written, but the dialog is cancelled, so nothing may change, the stamp included.
    QTest::newRow("cancelled: nothing changes") << "card.png" << QByteArray("PNG") << true << true << QSize();
}

void TestScanWindowFaces::openImage()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, writtenAs);
    QFETCH(bool, stampedBefore);
    QFETCH(bool, cancelled);
    QFETCH(QSize, face);

    const QString path = m_w->docFile(file);
    // 3000 'x' bytes give a file of some size that is no picture, so it is refused on its content
    // rather than for being empty.
    if (writtenAs.isEmpty())
        QVERIFY(testenv::writeFile(path, QByteArray(3000, 'x')));
    else
        QVERIFY(!writeCard(path, kBackSize, kBack, writtenAs.constData()).isEmpty());
    // The back is filled with a different card first, so the open under test either replaces
    // something or, when cancelled, must keep it.
    const QString earlier = writeCard(m_w->docFile(QStringLiteral("earlier.png")), QSize(300, 200), kFront);
    openFace(*m_w, false, earlier);
    if (stampedBefore)
        click(form(), "btnStampBack");
    // Snapshots taken after the optional stamp. They are what the cancelled rows must find
    // unchanged.
    const QImage before = view(false).image().layer(0).bitmap();
    const int layersBefore = view(false).image().layerCount();

    // Cancelled rows give openFace an empty path, so the file written above is never read.
    openFace(*m_w, false, cancelled ? QString() : path);

    // The caption and filters are checked on every row, since the dialog is shown even when it is
    // cancelled.
    QCOMPARE(m_w->dialogs.openCaptions.last(), QStringLiteral("Open Photo/Image"));
    QVERIFY(m_w->dialogs.openFilters.last().startsWith(QStringLiteral("All pictures (")));
    // Whatever the name, the file can be picked: it is read by its content.
    QVERIFY(m_w->dialogs.openFilters.last().endsWith(QStringLiteral(";;All files (*)")));
    // No row shows a message, not even the row whose bytes are no picture.
    QCOMPARE(m_w->dialogs.messages, QStringList());
    const LayeredImage &back = view(false).image();
    if (cancelled) {
        // Cancelling keeps the layer count, the card's pixels and the stamp flag exactly as they
        // were.
        QCOMPARE(back.layerCount(), layersBefore);
        QCOMPARE(back.layer(0).bitmap(), before);
        QCOMPARE(form().isStampedBack(), stampedBefore);
        return;
    }
    // Any open that returns a file, readable or not, removes the stamp.
    QVERIFY(!form().isStampedBack());
    if (face.isEmpty()) {
        QVERIFY(back.isEmpty());
        // An unreadable file leaves an empty face with one layer, so the stamp layer is gone as
        // well.
        QCOMPARE(back.layerCount(), 1);
        return;
    }
    const QString state = newFaceState(view(false));
    // newFaceState returns an empty string when the view is as a freshly opened face should be,
    // and otherwise the text shown on failure.
    QVERIFY2(state.isEmpty(), qPrintable(state));
    QCOMPARE(back.layer(0).bitmap().size(), face);
    // JPEG changes the colours a little.
    const QColor topLeft = back.layer(0).bitmap().pixelColor(100, 100);
    QVERIFY2(qAbs(topLeft.red() - qRed(kBack.topLeft)) < 8 && qAbs(topLeft.blue() - qBlue(kBack.topLeft)) < 8,
             qPrintable(topLeft.name()));
    // The other face is untouched.
    QVERIFY(view(true).image().isEmpty());
}

void TestScanWindowFaces::failedOpenLooksLikeANewWindowsFace_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");

    QByteArray jpeg;
    // The QBuffer writes straight into `jpeg`, giving a real 64×40 JPEG in memory for the
    // oversized row to start from.
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    quarterCard(QSize(64, 40), kBack).save(&buffer, "JPG");
    // An empty QByteArray writes a file of zero length.
    QTest::newRow("an empty file") << "card.jpg" << QByteArray();
    QTest::newRow("not a picture") << "card.png" << QByteArray(3000, 'x');
    QTest::newRow("a JPEG of more pixels than the program opens")
        << "huge.jpg" << madepictures::withJpegSize(jpeg, 60000, 60000);
}

// The back, stamped over a card, then a file that gives no picture: it must
// not look like a white picture that loaded. It shows what the front of the
// new window shows, and the mouse does nothing in it.
void TestScanWindowFaces::failedOpenLooksLikeANewWindowsFace()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);

    // Grabbed before anything is opened: the front is still a new window's face, and it is the
    // picture the failed back must match.
    const QImage newFace = view(true).viewport()->grab().toImage();
    // The back gets a full card and a stamp, so the failed open has visible content to clear.
    openFace(*m_w, false, writeCard(m_w->docFile(QStringLiteral("earlier.png")), kBackSize, kBack));
    click(form(), "btnStampBack");
    const QString path = m_w->docFile(file);
    QVERIFY(testenv::writeFile(path, bytes));

    openFace(*m_w, false, path);

    QCOMPARE(m_w->dialogs.messages, QStringList());
    QVERIFY(!form().isStampedBack());
    const ImageView &back = view(false);
    QVERIFY(back.image().isEmpty());
    QCOMPARE(back.image().layerCount(), 1);
    // The failed face takes the same zoom as the untouched front.
    QCOMPARE(back.zoom(), view(true).zoom());
    // A default MouseInteractions means no mouse tool is active on the failed face.
    QCOMPARE(back.mouseInteractions(), tess::views::MouseInteractions());
    const QString shown = compareImages(view(false).viewport()->grab().toImage(), newFace);
    // compareImages returns an empty string when the two grabs match.
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void TestScanWindowFaces::saveImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opened");  // else the face came without a file (a scan)
    QTest::addColumn<QByteArray>("format");

    QTest::newRow("PNG by its extension") << "face.png" << true << QByteArray("png");
    QTest::newRow("BMP by its extension") << "face.BMP" << true << QByteArray("bmp");
    // With no extension, the face is saved in the format it was opened from. openFront opened a
    // PNG.
    QTest::newRow("no extension: the format opened") << "face" << true << QByteArray("png");
    // A face that came without a file and is saved without an extension is written as JPEG.
    QTest::newRow("no extension, nothing opened: JPEG") << "face" << false << QByteArray("jpeg");
}

// The face as shown, its stamp merged in the file only: on screen it can
// still be dragged.
void TestScanWindowFaces::saveImage()
{
    QFETCH(QString, name);
    QFETCH(bool, opened);
    QFETCH(QByteArray, format);

    if (opened) {
        openFront();
    } else {
        // This branch fills the face without any file: the bitmap and DPI are set directly,
        // followed by notifyChanged.
        LayeredImage &front = view(true).image();
        front.layer(0).setBitmap(quarterCard(kFrontSize, kFront));
        front.setDpi(300, 300);
        front.notifyChanged();
    }
    // The stamp is added first, so the saved file must hold it merged into the card.
    click(form(), "btnStampFront");
    const LayeredImage &front = view(true).image();
    // The expected picture is built from the layers as they stand before saving, by plain Qt
    // compositing.
    const QImage expected = composited(front);
    const QString path = m_w->docFile(name);
    // The queued path answers the save dialog that the click opens.
    m_w->dialogs.saveAnswers.push_back(path);

    click(form(), "btnSaveImageFront");

    QCOMPARE(m_w->dialogs.saveCaptions, QStringList{QStringLiteral("Save Photo/Image")});
    QCOMPARE(m_w->dialogs.messages, QStringList());
    // The format is read from the file's content, so "face.BMP" passes only if BMP bytes were
    // written.
    QCOMPARE(formatOf(path), format);
    const QImage saved(path);
    QCOMPARE(saved.size(), kFrontSize);
    if (format == "jpeg") {
        // Lossy: close on the whole, the stamp's red edges blurred.
        QVERIFY2(meanDifference(saved, expected) < 2.0, qPrintable(QString::number(meanDifference(saved, expected))));
    } else {
        const QString difference = compareImages(saved, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    // Both branches must save 300 per inch. The opened card carries 11811 dots per metre, and the
    // scanned one was set to 300 directly.
    QCOMPARE(qRound(saved.dotsPerMeterX() * 0.0254), 300);
    // After saving, the stamp is still its own layer and still current: it was merged into the
    // file only.
    QCOMPARE(front.layerCount(), 2);
    QCOMPARE(front.currentLayerIndex(), 1);
}

void TestScanWindowFaces::failedSaveKeepsTheOldFile()
{
    openFront();
    const QString path = m_w->docFile(QStringLiteral("kept.png"));
    QVERIFY(testenv::writeFile(path, "the earlier file"));
    // Mode 0444 makes the existing file read-only, so writing over it must fail.
    QVERIFY(::chmod(qPrintable(path), 0444) == 0);
    m_w->dialogs.saveAnswers.push_back(path);

    click(form(), "btnSaveImageFront");

    // Exactly one message is shown, and it names the file that could not be written.
    QCOMPARE(m_w->dialogs.messages.size(), 1);
    QVERIFY2(m_w->dialogs.messages[0].contains(path), qPrintable(m_w->dialogs.messages[0]));
    // The refused save leaves the earlier bytes untouched.
    QCOMPARE(testenv::contentOf(path), QByteArray("the earlier file"));
    ::chmod(qPrintable(path), 0644);
}

void TestScanWindowFaces::stamp_data()
{
    QTest::addColumn<QSize>("face"); // empty: never filled

    // An even, non-round width (998) makes the horizontal placement checked below depend on the
    // face's width.
    QTest::newRow("a card 998 wide") << QSize(998, 615);
    QTest::newRow("an empty face is stamped too") << QSize();
}

void TestScanWindowFaces::stamp()
{
    QFETCH(QSize, face);

    if (!face.isEmpty())
        openFace(*m_w, true, writeCard(m_w->docFile(QStringLiteral("card.png")), face, kFront));
    // The width is read before stamping, because the stamp's X position is derived from it.
    const int faceWidth = view(true).image().layer(0).Width();

    click(form(), "btnStampFront");

    const LayeredImage &front = view(true).image();
    QCOMPARE(front.layerCount(), 2);
    QCOMPARE(front.currentLayerIndex(), 1);
    const Layer &stamp = front.layer(1);
    const QImage expected = turnedStamp();
    // The stamp is drawn turned, taller than it is wide.
    QVERIFY(expected.height() > expected.width());
    const QString drawn = compareImages(stamp.bitmap(), expected, 0, AlphaCompare::Premultiplied);
    QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
    // The stamp lies 25 pixels in from the right edge: with a 998-wide face and a stamp 100 wide,
    // PosX = 998 − 100 − 25 = 873.
    QCOMPARE(stamp.PosX(), faceWidth - expected.width() - 25);
    // Y depends only on the stamp's height, not on the face: a stamp 150 tall lies at 155.
    QCOMPARE(stamp.PosY(), expected.height() + 5);
    // Locking the card layer is what leaves only the stamp movable by the mouse.
    QVERIFY(front.layer(0).locked);
    QVERIFY(form().isStampedFront());
    QVERIFY(!form().isStampedBack());
    // Now the mouse drags the stamp and draws no selection.
    QCOMPARE(view(true).mouseInteractions(), tess::views::MouseInteractions());
    // Once stamped, the only mouse tool is moving layers.
    QCOMPARE(view(true).layerInteractions(), tess::views::LayerInteractions(tess::views::mlMoveLayers));
}

void TestScanWindowFaces::stampAgainAfterDragging()
{
    openFront();
    click(form(), "btnStampFront");
    const QPoint placed = view(true).image().layer(1).rect().topLeft();
    const QPoint grip = view(true).image().layer(1).rect().center();
    // Drags the stamp by (−300, −100), a Manhattan distance of 400. The check that follows asks
    // for more than 300 to allow for screen rounding.
    drag(view(true), grip, grip - QPoint(300, 100));
    const QPoint dragged = view(true).image().layer(1).rect().topLeft();
    QVERIFY2((dragged - placed).manhattanLength() > 300, qPrintable(QStringLiteral("%1,%2").arg(dragged.x()).arg(dragged.y())));

    // A second stamp replaces the first rather than adding a layer, and it returns to the place of
    // a new stamp.
    click(form(), "btnStampFront");

    QCOMPARE(view(true).image().layerCount(), 2);
    QCOMPARE(view(true).image().layer(1).rect().topLeft(), placed);
}

// A new face takes selections and keeps its card in place; a stamped face
// lets the stamp be dragged and takes no selection.
void TestScanWindowFaces::mouseInEachState()
{
    openFront();
    ImageView &front = view(true);
    // On an unstamped face this drag draws a selection about 300 pixels wide (400 − 100). The
    // tolerance of 3 allows for screen rounding.
    drag(front, QPoint(100, 100), QPoint(400, 300));
    QVERIFY(front.image().hasSelection());
    QVERIFY(qAbs(front.image().selection().width() - 300) <= 3);
    QCOMPARE(front.image().layer(0).rect().topLeft(), QPoint(0, 0));

    click(form(), "btnStampFront");
    // Stamping drops any selection.
    QVERIFY(!front.image().hasSelection());
    // The same drag over the card now selects nothing, and the locked card does not move.
    drag(front, QPoint(100, 100), QPoint(400, 300));
    QVERIFY(!front.image().hasSelection());
    QCOMPARE(front.image().layer(0).rect().topLeft(), QPoint(0, 0));
    const QPoint stamp = front.image().layer(1).rect().center();
    // Dragging the stamp's centre by (−200, 50) must carry the stamp with it, within 6 pixels.
    drag(front, stamp, stamp + QPoint(-200, 50));
    QVERIFY((front.image().layer(1).rect().center() - (stamp + QPoint(-200, 50))).manhattanLength() <= 6);
    QCOMPARE(front.image().layer(0).rect().topLeft(), QPoint(0, 0));
}

void TestScanWindowFaces::lightDarkChangesOnlyTheSelection()
{
    openFront();
    drag(view(true), QPoint(400, 200), QPoint(700, 450));
    const QRect selection = view(true).image().selection();
    QVERIFY(!selection.isEmpty());
    const QImage before = view(true).image().layer(0).bitmap();
    // The queued answer runs in place of the dialog's exec. It sets the brightness slider,
    // accepts, and returns the Accepted result.
    m_w->dialogs.execAnswers.push_back([](QDialog &dialog) {
        dialog.findChild<QSlider *>(QStringLiteral("sldBrightness"))->setValue(40);
        dialog.accept();
        return dialog.result();
    });

    click(form(), "btnAdjustFront");

    // The Light/Dark button's dialog is titled "Contrast".
    QCOMPARE(m_w->dialogs.execTitles, QStringList{QStringLiteral("Contrast")});
    // changedOnlyIn returns an empty string when every changed pixel lies inside the selection.
    const QString difference = changedOnlyIn(view(true).image().layer(0).bitmap(), before, selection);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestScanWindowFaces::cropAndRotateDropTheSelection_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");

    QTest::newRow("Crop...") << "btnCropFront" << "Crop";
    QTest::newRow("Rotate...") << "btnRotateFront" << "Rotate";
}

void TestScanWindowFaces::cropAndRotateDropTheSelection()
{
    QFETCH(QString, button);
    QFETCH(QString, title);

    openFront();
    drag(view(true), QPoint(50, 50), QPoint(150, 150));
    QVERIFY(view(true).image().hasSelection());
    const QImage before = view(true).image().layer(0).bitmap();
    // This starts as true, so the check at the end also fails if the answer never ran.
    bool selectedInDialog = true;
    m_w->dialogs.execAnswers.push_back([&](QDialog &dialog) {
        // Read while the dialog is open: the selection must already be gone before the dialog
        // shows.
        selectedInDialog = view(true).image().hasSelection();
        // The crop page is recognised by its CropView. Any other dialog here is taken to be the
        // rotate page with its angle box.
        if (auto *crop = dialog.findChild<tess::effects::CropView *>(QStringLiteral("cropView")))
            crop->setCropRect(kCropped);
        else
            dialog.findChild<QDoubleSpinBox *>(QStringLiteral("spnAngle"))->setValue(90.0);
        dialog.accept();
        return dialog.result();
    });

    click(form(), qPrintable(button));

    QCOMPARE(m_w->dialogs.execTitles, QStringList{title});
    QVERIFY(!selectedInDialog);
    const QImage after = view(true).image().layer(0).bitmap();
    if (title == QLatin1String("Rotate")) {
        // In Qt's y-down coordinates, QTransform rotate(−90) turns counter-clockwise on screen, so
        // 90 in the dialog turns the card counter-clockwise.
        const QString turned = compareImages(after, before.transformed(QTransform().rotate(-90)));
        QVERIFY2(turned.isEmpty(), qPrintable(turned));
        return;
    }
    // An accepted crop leaves exactly the pixels of kCropped.
    const QString cropped = compareImages(after, before.copy(kCropped));
    QVERIFY2(cropped.isEmpty(), qPrintable(cropped));
}

void TestScanWindowFaces::effectsWorkOnTheCardUnderTheStamp_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("angle"); // on the rotate page
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QPoint>("draggedTo"); // where the stamp was dragged first; null: never dragged
    QTest::addColumn<QSize>("card");       // the card's size after

    // A quarter turn swaps the card's width and height.
    const QSize turned = kFrontSize.transposed();
    QTest::newRow("Light/Dark...") << "btnAdjustFront" << 0.0 << true << QPoint() << kFrontSize;
    QTest::newRow("Light/Dark... keeps a dragged stamp where it is")
        << "btnAdjustFront" << 0.0 << true << QPoint(300, 40) << kFrontSize;
    QTest::newRow("Rotate...") << "btnRotateFront" << 90.0 << true << QPoint() << turned;
    QTest::newRow("Rotate... a dragged stamp goes back to its place") << "btnRotateFront" << 90.0 << true
                                                                       << QPoint(300, 40) << turned;
    // A half turn keeps the size, so the dragged stamp is expected to stay where it was dragged.
    QTest::newRow("Rotate... half a turn keeps the size and a dragged stamp")
        << "btnRotateFront" << 180.0 << true << QPoint(300, 40) << kFrontSize;
    QTest::newRow("Crop...") << "btnCropFront" << 0.0 << true << QPoint() << kCropped.size();
    QTest::newRow("Crop... a dragged stamp goes back to its place") << "btnCropFront" << 0.0 << true
                                                                     << QPoint(300, 40) << kCropped.size();
    // Cancelled rows keep both the card and the stamp's place.
    QTest::newRow("cancelled") << "btnAdjustFront" << 0.0 << false << QPoint() << kFrontSize;
    QTest::newRow("Crop... cancelled keeps a dragged stamp") << "btnCropFront" << 0.0 << false << QPoint(300, 40)
                                                              << kFrontSize;
}

// The tools change the card, never the stamp's picture. A card of another size
// takes the stamp at the place a new stamp would have on it, where a flattened
// card keeps it; otherwise the stamp stays where it lay.
void TestScanWindowFaces::effectsWorkOnTheCardUnderTheStamp()
{
    QFETCH(QString, button);
    QFETCH(double, angle);
    QFETCH(bool, accepted);
    QFETCH(QPoint, draggedTo);
    QFETCH(QSize, card);

    openFront();
    click(form(), "btnStampFront");
    LayeredImage &front = view(true).image();
    // The stamp starts at the place stampPlace gives for the card's width.
    QCOMPARE(front.layer(1).rect(), stampPlace(kFrontSize.width()));
    if (!draggedTo.isNull()) {
        const QPoint grip = front.layer(1).rect().center();
        // Moving the grip by (draggedTo − topLeft) puts the stamp's top-left at draggedTo. For
        // example, from top-left (873, 130) the grip moves by (−573, −90).
        drag(view(true), grip, grip + draggedTo - front.layer(1).rect().topLeft());
        QVERIFY((front.layer(1).rect().topLeft() - draggedTo).manhattanLength() <= 6);
    }
    const Layer stampBefore = front.layer(1);
    const QImage cardBefore = front.layer(0).bitmap();
    // One answer serves all three pages, chosen by which control the dialog holds, then accepts or
    // rejects as the row asks.
    m_w->dialogs.execAnswers.push_back([&](QDialog &dialog) {
        if (auto *slider = dialog.findChild<QSlider *>(QStringLiteral("sldBrightness")))
            slider->setValue(-50);
        else if (auto *spin = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("spnAngle")))
            spin->setValue(angle);
        else if (auto *crop = dialog.findChild<tess::effects::CropView *>(QStringLiteral("cropView")))
            crop->setCropRect(kCropped);
        accepted ? dialog.accept() : dialog.reject();
        return dialog.result();
    });

    click(form(), qPrintable(button));

    // The button opens exactly one dialog.
    QCOMPARE(m_w->dialogs.execTitles.size(), 1);
    QCOMPARE(front.layerCount(), 2);
    QCOMPARE(front.currentLayerIndex(), 1);
    QCOMPARE(front.layer(1).bitmap(), stampBefore.bitmap());
    // The card's pixels change exactly when the dialog was accepted.
    QCOMPARE(front.layer(0).bitmap() != cardBefore, accepted);
    QCOMPARE(front.layer(0).rect(), QRect(QPoint(0, 0), card));
    // A card that keeps its size keeps the stamp's rectangle, dragged or not. A resized card gets
    // a new stamp's place for its new width.
    if (card == kFrontSize)
        QCOMPARE(front.layer(1).rect(), stampBefore.rect());
    else
        QCOMPARE(front.layer(1).rect(), stampPlace(card.width()));
}

// Cropped, then turned: the file holds the card as it now is with the stamp
// at its place on it, not cut away beside the card.
void TestScanWindowFaces::croppedAndTurnedFaceSavesItsStamp()
{
    openFront();
    // The card is taken before stamping, so the expected file can be rebuilt from the pure card.
    const QImage card = view(true).image().layer(0).bitmap();
    click(form(), "btnStampFront");
    // The queued answers run in click order: crop first, then the quarter turn.
    m_w->dialogs.execAnswers.push_back(cropTo(kCropped));
    click(form(), "btnCropFront");
    m_w->dialogs.execAnswers.push_back(turnBy(90.0));
    click(form(), "btnRotateFront");
    const QString path = m_w->docFile(QStringLiteral("stamped.png"));
    m_w->dialogs.saveAnswers.push_back(path);

    click(form(), "btnSaveImageFront");

    QCOMPARE(m_w->dialogs.messages, QStringList());
    // The expected picture is the card cut to kCropped and turned counter-clockwise (Qt's −90 in
    // y-down coordinates), without alpha.
    QImage expected = card.copy(kCropped).transformed(QTransform().rotate(-90)).convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&expected);
        // The stamp is drawn where a new stamp sits on the turned card's width. The block ends the
        // painter before `expected` is compared.
        painter.drawImage(stampPlace(expected.width()).topLeft(), turnedStamp());
    }
    const QImage saved(path);
    const QString difference = compareImages(saved, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// QTEST_MAIN supplies the QApplication and main. The .moc include is needed because Q_OBJECT is
// declared in this .cpp.
QTEST_MAIN(TestScanWindowFaces)
#include "test_scan_window_faces.moc"
