/*
 * Tests the functions that turn a crop box on a scanned page into a card face. `facePixels` clips
 * a box to the page size, and `withinReach` clamps extreme coordinates. `extractFace` copies the
 * clipped page pixels into the card, calls the shown callback, then saves the box as placed
 * through CropMemory. It reports NoBox, NothingSelected, NotRemembered or Extracted, and each
 * outcome decides what is changed. The message texts, the crop-box handles and `whitenCard` are
 * checked too. `init` gives each test a fresh temporary directory, so whether the memory file
 * exists shows whether a write happened.
 */
#include "pdf_capture/CropMemory.h"
#include "pdf_capture/FaceExtraction.h"
#include "platform/imaging/LayeredImage.h"

#include "ImageCompare.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <climits>

using namespace tess::pdfcapture;
using tess::imaging::LayeredImage;

// Lets CardRect serve as a QTest data column.
Q_DECLARE_METATYPE(CardRect)

namespace {

// A page of noise: any shifted, scaled or resampled cut differs from the original.
QImage noisePage(QSize size)
{
    QImage page(size, QImage::Format_RGB888);
    // The fixed seed makes every run produce the same page.
    QRandomGenerator random(42);
    for (int y = 0; y < page.height(); ++y) {
        uchar *line = page.scanLine(y);
        // RGB888 holds three bytes per pixel, so this fills every channel of every pixel in the
        // row.
        for (int x = 0; x < 3 * page.width(); ++x)
            line[x] = uchar(random.bounded(256));
    }
    return page;
}

void setPage(LayeredImage &image, const QImage &page)
{
    image.layer(0).setBitmap(page);
    // Extraction carries this resolution to the card, which a later check reads back as 300.
    image.setDpi(300, 300);
    image.notifyChanged();
}

// A card view holding more than a face: a pasted layer, a selection, layer 1 current.
void fillCard(LayeredImage &card)
{
    QImage face(40, 30, QImage::Format_RGB888);
    face.fill(Qt::green);
    card.layer(0).setBitmap(face);
    QImage pasted(10, 10, QImage::Format_ARGB32);
    pasted.fill(Qt::red);
    // The added layer becomes a second layer, which a successful extraction must remove.
    card.addLayer(pasted);
    card.setSelection(QRect(1, 1, 5, 5));
}

} // namespace

class TestFaceExtraction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void messages();
    void facePixels_data();
    void facePixels();
    void farBoxesAreBroughtWithinReach();
    void extractCutsExactlyThePagePixels_data();
    void extractCutsExactlyThePagePixels();
    void boxCoveringNoPixelLeavesTheCardEmpty_data();
    void boxCoveringNoPixelLeavesTheCardEmpty();
    void withoutBoxNothingIsTouched();
    void unwritableMemoryStillShowsTheFace();
    void whitenKeepsSizeAndFormat_data();
    void whitenKeepsSizeAndFormat();

private:
    // Held by pointer so `init` can replace it for each test; the old directory and its files go
    // with the old object.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_memoryPath;
};

void TestFaceExtraction::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the path is set here; the file does not exist until something writes it.
    m_memoryPath = m_dir->filePath(QStringLiteral("tessaron.ini"));
}

void TestFaceExtraction::messages()
{
    QCOMPARE(nothingSelectedMessage(CardSide::Front), QStringLiteral("Please Mark the Front Side of Card"));
    QCOMPARE(nothingSelectedMessage(CardSide::Back), QStringLiteral("Please Mark the Back Side of Card"));
    // A carriage return separates the two lines of the message.
    QCOMPARE(extractFailedMessage(CardSide::Front),
             QStringLiteral("Cannot Detect Front Region to Extract\rPlease contact us for this problem"));
    QCOMPARE(extractFailedMessage(CardSide::Back),
             QStringLiteral("Cannot Detect Back Region to Extract\rPlease contact us for this problem"));
    QCOMPARE(cropBoxHandle(CardSide::Front), 0);
    QCOMPARE(cropBoxHandle(CardSide::Back), 1);
}

void TestFaceExtraction::facePixels_data()
{
    QTest::addColumn<CardRect>("box");
    QTest::addColumn<QRect>("expected");

    // The page is 2480 x 3508.
    QTest::newRow("inside") << CardRect{128, 1914, 998, 615} << QRect(128, 1914, 998, 615);
    QTest::newRow("one pixel") << CardRect{0, 0, 1, 1} << QRect(0, 0, 1, 1);
    QTest::newRow("the whole page") << CardRect{0, 0, 2480, 3508} << QRect(0, 0, 2480, 3508);
    // The box runs past the page: 2000 + 998 is beyond 2480, leaving width 480, and 3300 + 615 is
    // beyond 3508, leaving height 208.
    QTest::newRow("past right and bottom") << CardRect{2000, 3300, 998, 615} << QRect(2000, 3300, 480, 208);
    // The parts off the page are cut: 998 - 5 = 993 wide and 615 - 100 = 515 high, starting at 0,
    // 0.
    QTest::newRow("above and left of the page") << CardRect{-5, -100, 998, 615} << QRect(0, 0, 993, 515);
    QTest::newRow("last column") << CardRect{2479, 10, 998, 5} << QRect(2479, 10, 1, 5);
    // A left edge equal to the page width covers no pixel, so the result is an empty QRect.
    QTest::newRow("right of the page") << CardRect{2480, 10, 998, 615} << QRect();
    QTest::newRow("below the page") << CardRect{10, 3508, 998, 615} << QRect();
    QTest::newRow("left of the page") << CardRect{-998, 10, 998, 615} << QRect();
    QTest::newRow("zero width") << CardRect{10, 10, 0, 615} << QRect();
    QTest::newRow("negative height") << CardRect{10, 10, 998, -4} << QRect();
    // Adding these values in 32 bits would overflow, yet the result must be empty.
    QTest::newRow("ends of the integer range") << CardRect{INT_MAX, INT_MAX, INT_MAX, INT_MAX} << QRect();
    // INT_MIN + INT_MAX = -1, so the box ends left of the page and nothing is covered.
    QTest::newRow("from the lowest integer") << CardRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX} << QRect();
}

void TestFaceExtraction::facePixels()
{
    QFETCH(CardRect, box);
    QFETCH(QRect, expected);
    QCOMPARE(tess::pdfcapture::facePixels(QSize(2480, 3508), box), expected);
}

void TestFaceExtraction::farBoxesAreBroughtWithinReach()
{
    const CardRect ordinary{-5, 1914, 998, 615};
    // Ordinary values pass unchanged, the negative left edge included.
    QCOMPARE(withinReach(ordinary), ordinary);
    // Each field is clamped to ±kFarthestBoxCoordinate and keeps its sign, so a height of -INT_MAX
    // becomes -kFarthestBoxCoordinate.
    const CardRect far = withinReach({INT_MIN, INT_MAX, INT_MAX, -INT_MAX});
    QCOMPARE(far, (CardRect{-kFarthestBoxCoordinate, kFarthestBoxCoordinate, kFarthestBoxCoordinate,
                            -kFarthestBoxCoordinate}));
    // Sums of such values stay inside the 32-bit range the views compute in.
    QVERIFY(qint64(kFarthestBoxCoordinate) * 4 < INT_MAX);
}

void TestFaceExtraction::extractCutsExactlyThePagePixels_data()
{
    QTest::addColumn<CardRect>("box");
    QTest::addColumn<QRect>("cut");
    QTest::newRow("inside") << CardRect{37, 21, 203, 127} << QRect(37, 21, 203, 127);
    // On the 300 x 200 page, 250 + 100 leaves 50 columns and 180 + 80 leaves 20 rows.
    QTest::newRow("past the bottom-right corner") << CardRect{250, 180, 100, 80} << QRect(250, 180, 50, 20);
    // The 15 rows above the page are dropped, leaving 40 - 15 = 25 rows from the top.
    QTest::newRow("from above the page") << CardRect{10, -15, 60, 40} << QRect(10, 0, 60, 25);
}

void TestFaceExtraction::extractCutsExactlyThePagePixels()
{
    QFETCH(CardRect, box);
    QFETCH(QRect, cut);

    const QImage pageBitmap = noisePage(QSize(300, 200));
    LayeredImage page;
    setPage(page, pageBitmap);
    // A selection on the page, which the extraction must clear.
    page.setSelection(QRect(5, 5, 20, 20));
    LayeredImage card;
    fillCard(card);
    const CropMemory memory(m_memoryPath);

    bool shownBeforeWrite = false;
    // Records whether, at the time of the call, the card already shows the cut and the memory file
    // is still missing, which proves the face is shown before the box is saved.
    const auto shown = [&] {
        shownBeforeWrite = !QFile::exists(m_memoryPath) && card.layer(0).bitmap().size() == cut.size();
    };
    QString error;
    QCOMPARE(extractFace(page, box, CardSide::Back, card, memory, shown, &error), ExtractOutcome::Extracted);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(shownBeforeWrite);

    // One layer, the page's own pixels in the page's format, nothing else left.
    QCOMPARE(card.layerCount(), 1);
    QCOMPARE(card.currentLayerIndex(), 0);
    QVERIFY(!card.hasSelection());
    const tess::imaging::Layer &face = card.layer(0);
    QVERIFY(face.locked);
    QCOMPARE(face.rect(), QRect(QPoint(0, 0), cut.size()));
    QCOMPARE(face.bitmap().format(), QImage::Format_RGB888);
    // On a noise page any shift or resampling changes pixels, so an empty difference means an
    // exact copy.
    const QString difference = compareImages(face.bitmap(), pageBitmap.copy(cut));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(card.dpiX(), 300.0);
    QVERIFY(!page.hasSelection());

    // The memory gets the box as placed, not the part of it on the page.
    const CardRectPair remembered = memory.read();
    QCOMPARE(remembered.back, box);
    // Only Back was saved, so Front still reads as the defaults.
    QCOMPARE(remembered.front, CropMemory::kDefaults.front);
}

void TestFaceExtraction::boxCoveringNoPixelLeavesTheCardEmpty_data()
{
    QTest::addColumn<CardRect>("box");
    QTest::newRow("right of the page") << CardRect{300, 0, 50, 50};
    QTest::newRow("above the page") << CardRect{0, -50, 50, 50};
    QTest::newRow("no width") << CardRect{10, 10, 0, 50};
}

void TestFaceExtraction::boxCoveringNoPixelLeavesTheCardEmpty()
{
    QFETCH(CardRect, box);

    LayeredImage page;
    setPage(page, noisePage(QSize(300, 200)));
    LayeredImage card;
    fillCard(card);
    bool shown = false;
    // A clipped box with no pixels gives NothingSelected. The callback is not called, the card is
    // left with a single empty layer and nothing is saved.
    QCOMPARE(extractFace(page, box, CardSide::Front, card, CropMemory(m_memoryPath), [&] { shown = true; }),
             ExtractOutcome::NothingSelected);
    QVERIFY(!shown);
    QCOMPARE(card.layerCount(), 1);
    QVERIFY(card.isEmpty());
    QVERIFY(!QFile::exists(m_memoryPath));
}

void TestFaceExtraction::withoutBoxNothingIsTouched()
{
    LayeredImage page;
    setPage(page, noisePage(QSize(300, 200)));
    page.setSelection(QRect(5, 5, 20, 20));
    LayeredImage card;
    fillCard(card);
    // The cache key identifies this exact bitmap, so an unchanged key proves layer 0 was never
    // replaced.
    const qint64 faceKey = card.layer(0).bitmap().cacheKey();

    // With no box nothing changes: both layers, both selections, and no memory file.
    QCOMPARE(extractFace(page, std::nullopt, CardSide::Front, card, CropMemory(m_memoryPath)), ExtractOutcome::NoBox);
    QCOMPARE(card.layerCount(), 2);
    QCOMPARE(card.layer(0).bitmap().cacheKey(), faceKey);
    QVERIFY(card.hasSelection());
    QVERIFY(page.hasSelection());
    QVERIFY(!QFile::exists(m_memoryPath));
}

void TestFaceExtraction::unwritableMemoryStillShowsTheFace()
{
    const QByteArray before("[Loc]\nFLeft=1\n");
    {
        QFile file(m_memoryPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }
    // No write permission for anyone: read-only even for root.
    QVERIFY(::chmod(qPrintable(m_memoryPath), 0444) == 0);

    const QImage pageBitmap = noisePage(QSize(300, 200));
    LayeredImage page;
    setPage(page, pageBitmap);
    LayeredImage card;
    bool shown = false;
    QString error;
    // The cut still reaches the card and the callback still runs. The failed save gives
    // NotRemembered, an error text, and the file unchanged.
    QCOMPARE(extractFace(page, CardRect{10, 20, 30, 40}, CardSide::Front, card, CropMemory(m_memoryPath),
                         [&] { shown = true; }, &error),
             ExtractOutcome::NotRemembered);
    QVERIFY(shown);
    QVERIFY(!error.isEmpty());
    QVERIFY(compareImages(card.layer(0).bitmap(), pageBitmap.copy(10, 20, 30, 40)).isEmpty());
    QFile file(m_memoryPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestFaceExtraction::whitenKeepsSizeAndFormat_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::newRow("face") << QSize(998, 615) << int(QImage::Format_RGB888);
    QTest::newRow("pasted layer") << QSize(30, 20) << int(QImage::Format_ARGB32);
    QTest::newRow("blank pixel") << QSize(1, 1) << int(QImage::Format_RGB888);
}

void TestFaceExtraction::whitenKeepsSizeAndFormat()
{
    QFETCH(QSize, size);
    QFETCH(int, format);

    LayeredImage card;
    QImage bitmap(size, QImage::Format(format));
    // The fill is semi-transparent and not white, so an unchanged bitmap cannot match the white
    // image.
    bitmap.fill(QColor(10, 20, 30, 40));
    card.layer(0).setBitmap(bitmap);
    // Comparing against a white image made in the same size and format checks both the pixels and
    // that nothing was converted.
    whitenCard(card);

    QImage white(size, QImage::Format(format));
    white.fill(Qt::white);
    QCOMPARE(card.layer(0).bitmap().format(), QImage::Format(format));
    const QString difference = compareImages(card.layer(0).bitmap(), white);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestFaceExtraction)
#include "test_face_extraction.moc"
