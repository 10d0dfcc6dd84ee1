/*
 * Checks the print templates the build writes into the application folder against the template
 * list and the layout rules. The list's layer count and missing-file message must match each file
 * on disk. The page layer must be opaque at the origin, and every card slot must lie on the page
 * at card size. A clear slot must draw nothing, and an outlined slot must show a grey edge around
 * white. On paper sheets each slot and its cutting guide must stay inside a printer's unprintable
 * border.
 */
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"
#include "printing/TemplateList.h"

#include "TestEnv.h"

#include <QDir>
#include <QTest>

using namespace tess::imaging;
using tess::printing::templateInfo;

namespace {

// 85.6 / 25.4 × 300 = 1011.0 and 54 / 25.4 × 300 = 637.8, rounded to 638.
const QSize kCard(1011, 638); // 85.6 x 54 mm at 300 ppi

// An image without an alpha channel never counts as transparent, so an opaque layer cannot pass by
// accident.
bool fullyTransparent(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

// The template list and the templates the build draws from data/templates.layout.
class TestTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shippedTemplate_data();
    void shippedTemplate();
    void unknownNameIsNotListed();
    void unfilledSlotsPrintNothing_data();
    void unfilledSlotsPrintNothing();
    void sheetRowSlotsAreOutlinedCards();
    void paperSheetGuidesStayPrintable_data();
    void paperSheetGuidesStayPrintable();
};

void TestTemplates::shippedTemplate_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("layers");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("turned");
    // Each row gives the file, its layer count (the page plus one per slot), the message the list
    // carries for it, and whether its slots stand upright.
    QTest::newRow("Epson tray") << "psl800.dat" << 3 << "Cannot Locate Required Resources # 1" << false;
    QTest::newRow("4x6") << "psl8001.dat" << 3 << "Cannot Locate Required Resources # 4" << false;
    QTest::newRow("Canon tray") << "cspf001.dat" << 2 << "Cannot Locate Required Resources # 5" << true;
    QTest::newRow("Epson L3110") << "cspf001b.dat" << 2 << "Cannot Locate Required Resources # 8" << true;
    QTest::newRow("Epson L8050") << "cspf001c.dat" << 3 << "Cannot Locate Required Resources # 10" << true;
    QTest::newRow("Rozova/A4, PDF") << "df001.dat" << 11 << "Cannot Locate Required Resources # 6" << false;
    QTest::newRow("Rozova/A4, scan") << "df001Old.dat" << 3
                                     << "Cannot Locate Required Resources # 6\rOriginal Rozova Sheet layout missing" << false;
    QTest::newRow("duplex") << "tdp1001.dat" << 2 << "Cannot Locate Required Resources # 5" << true;
    QTest::newRow("sheet row") << "VavoruVarid.dat" << 3 << "Cannot locate VavoruVarid.dat" << false;
}

void TestTemplates::shippedTemplate()
{
    QFETCH(QString, file);
    QFETCH(int, layers);
    QFETCH(QString, message);
    QFETCH(bool, turned);
    // A name the list does not know gives an empty result, which fails here before the file is
    // read.
    const auto info = templateInfo(file);
    QVERIFY(info);
    QCOMPARE(info->fileName, file);
    QCOMPARE(info->layers, layers);
    QCOMPARE(info->missingMessage, message);

    LayeredImage image;
    QString error;
    // Reads the file the build wrote, not a fixture, so this checks the generated output itself.
    QVERIFY2(loadPsdLayers(image, QDir(testenv::appDir()).filePath(file), &error), qPrintable(error));
    QCOMPARE(image.layerCount(), layers);
    QCOMPARE(image.dpiX(), 300.0);
    QCOMPARE(image.dpiY(), 300.0);
    // The page layer must sit at the origin and be opaque, because the slots are placed relative
    // to it.
    const QRect page = image.layer(0).rect();
    QCOMPARE(page.topLeft(), QPoint(0, 0));
    QVERIFY(!image.layer(0).hasAlpha());
    for (int i = 1; i < layers; ++i) {
        const QRect slot = image.layer(i).rect();
        QVERIFY2(page.contains(slot), qPrintable(QStringLiteral("slot %1 leaves the page").arg(i)));
        // A turning target takes the card a quarter turn round: its slots stand upright.
        QCOMPARE(slot.size(), turned ? kCard.transposed() : kCard);
    }
}

void TestTemplates::unknownNameIsNotListed()
{
    // Lookup is by exact name: a different case, or another file from the application folder, must
    // not be listed.
    QVERIFY(!templateInfo(QStringLiteral("psl800.DAT")));
    QVERIFY(!templateInfo(QStringLiteral("presets.ini")));
}

void TestTemplates::unfilledSlotsPrintNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("layer");
    QTest::newRow("Epson tray, layer 2") << "psl800.dat" << 2;
    QTest::newRow("Epson L8050, second slot") << "cspf001c.dat" << 2;
}

void TestTemplates::unfilledSlotsPrintNothing()
{
    QFETCH(QString, file);
    QFETCH(int, layer);
    LayeredImage image;
    QVERIFY(loadPsdLayers(image, QDir(testenv::appDir()).filePath(file)));
    QVERIFY(fullyTransparent(image.layer(layer).bitmap()));
    // Layer 1 must draw something, so the check above cannot pass just because every layer came
    // out empty.
    QVERIFY(!fullyTransparent(image.layer(1).bitmap()));
}

void TestTemplates::sheetRowSlotsAreOutlinedCards()
{
    LayeredImage image;
    QVERIFY(loadPsdLayers(image, QDir(testenv::appDir()).filePath(QStringLiteral("VavoruVarid.dat"))));
    // Layers 1 and 2 are the two outlined slots. The left edge at mid-height must be grey, which
    // accepts the outline grey of 192. The centre must be pure white.
    for (int i = 1; i <= 2; ++i) {
        const QImage &slot = image.layer(i).bitmap();
        QCOMPARE(slot.size(), kCard); // the card at full resolution, as the A4 sheet prints it
        const QRgb edge = slot.pixel(0, slot.height() / 2);
        QVERIFY(qGray(edge) < 230 && qGray(edge) > 128);
        QCOMPARE(slot.pixel(slot.width() / 2, slot.height() / 2), qRgb(255, 255, 255));
    }
    // The two slots stand side by side without overlapping, with slot 1 to the left of slot 2.
    QVERIFY(image.layer(1).rect().right() < image.layer(2).rect().left());
}

void TestTemplates::paperSheetGuidesStayPrintable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("leftMargin"); // the target's own left margin, in template pixels

    QTest::newRow("4x6") << "psl8001.dat" << 3; // 0.01 inch
    QTest::newRow("Rozova/A4, PDF") << "df001.dat" << 0;
    QTest::newRow("Rozova/A4, scan") << "df001Old.dat" << 0;
}

void TestTemplates::paperSheetGuidesStayPrintable()
{
    QFETCH(QString, file);
    QFETCH(int, leftMargin);

    // The page prints from the corner of the printable area, which most office
    // printers keep a sixth of an inch in from every edge of the paper.
    constexpr int kUnprintable = 50;
    // The width of the cutting guide, which is lround(300 / 150) = 2 at these templates' 300 ppi.
    constexpr int kGuide = 2;
    LayeredImage image;
    QVERIFY(loadPsdLayers(image, QDir(testenv::appDir()).filePath(file)));
    const QImage &page = image.layer(0).bitmap();
    // The page shrunk by the unprintable border on every side; the slots, once shifted onto paper,
    // must fall within it.
    const QRect printable = QRect(QPoint(0, 0), page.size()).adjusted(kUnprintable, kUnprintable,
                                                                       -kUnprintable, -kUnprintable);
    for (int i = 1; i < image.layerCount(); ++i) {
        const QRect slot = image.layer(i).rect();
        // Grows the slot by its guide, then shifts it by where the page lands on paper. For 4x6, a
        // slot at left 100 has its guide at 98 and lands at 98 + 50 + 3 = 151, which must be at
        // least 50.
        const QRect onPaper = slot.adjusted(-kGuide, -kGuide, kGuide, kGuide)
                                  .translated(kUnprintable + leftMargin, kUnprintable);
        QVERIFY2(printable.contains(onPaper),
                 qPrintable(QStringLiteral("slot %1 or its cutting guide lies in the printer's margins").arg(i)));
        // A light-grey frame just outside the slot on every side, white beyond it.
        const QPoint centre = slot.center();
        // One pixel beyond each side of the slot, along its centre lines.
        for (const QPoint &outside : {QPoint(slot.left() - 1, centre.y()), QPoint(slot.right() + 1, centre.y()),
                                      QPoint(centre.x(), slot.top() - 1), QPoint(centre.x(), slot.bottom() + 1)}) {
            const int grey = qGray(page.pixel(outside));
            // The range accepts the guide grey of 200 but rejects white and the dark colours of a
            // card.
            QVERIFY2(grey > 150 && grey < 240, qPrintable(QStringLiteral("slot %1: no guide at %2, %3")
                                                              .arg(i).arg(outside.x()).arg(outside.y())));
        }
        // With a slot at left 100, the guide covers x = 98 and 99, so x = 97 must already be
        // white.
        QCOMPARE(page.pixel(slot.left() - kGuide - 1, centre.y()), qRgb(255, 255, 255));
    }
}

QTEST_GUILESS_MAIN(TestTemplates)
#include "test_templates.moc"
