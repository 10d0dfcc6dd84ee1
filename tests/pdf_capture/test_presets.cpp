/*
 * Checks how readPreset builds a preset's front and back card rectangles. The built-in table
 * kPresets supplies the values, and a presets.ini written into a temporary application folder can
 * override them key by key. Indexes outside the drop-down give nothing, and the shipped
 * presets.ini must hold exactly the built-in values.
 */
#include "pdf_capture/Presets.h"
#include "platform/app/AppFolder.h"
#include "platform/ini/IniFile.h"
#include "TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tess::pdfcapture;

namespace {

// Lays out the eight values front before back, each as left, top, width, height, which is the
// order of every expected list below.
QList<int> flat(const CardRectPair &r)
{
    return {r.front.left, r.front.top, r.front.width, r.front.height,
            r.back.left, r.back.top, r.back.width, r.back.height};
}

} // namespace

class TestPresets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // preset() points the folder at a QTemporaryDir that is deleted when it returns, so the folder
    // is cleared after each function.
    void cleanup() { tess::app::setApplicationFolderForTesting(QString()); }
    void preset_data();
    void preset();
    void indexOutsideTheDropDown();
    void shippedFileHoldsTheBuiltInValues();
};

void TestPresets::preset_data()
{
    QTest::addColumn<QByteArray>("presetsIni"); // null: no file
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("expected");

    const QByteArray panTop("[PAN]\nFTop=2700\n");
    QTest::newRow("Aadhar, no file") << QByteArray() << 0 << QList<int>{120, 2184, 1008, 668, 1160, 2184, 1008, 668};
    QTest::newRow("Covid, no file") << QByteArray() << 7 << QList<int>{3, 88, 2561, 1376, 1, 1464, 2564, 1836};
    // Only FTop is given, so front.top reads 2700 while the other seven values stay as listed.
    QTest::newRow("PAN, one key in the file")
        << panTop << 1 << QList<int>{270, 2700, 992, 623, 1286, 2718, 993, 623};
    QTest::newRow("Aadhar, not in the file")
        << panTop << 0 << QList<int>{120, 2184, 1008, 668, 1160, 2184, 1008, 668};
    // Only [ESHRAM] is read: FLeft=1 under the caption's name leaves front left at 861, while
    // BHeight=5 becomes the last value.
    QTest::newRow("e-Shram, found by section name, not caption")
        << QByteArray("[e-Shram]\nFLeft=1\n[ESHRAM]\nBHeight=5\n") << 2
        << QList<int>{861, 309, 1455, 928, 861, 309, 1455, 5};
    // Against the no-file row for index 7, FLeft=x and the empty BWidth keep 3 and 2564, while
    // 0x10 is read as hexadecimal 16.
    QTest::newRow("Covid, values that are not numbers")
        << QByteArray("[Covid]\nFLeft=x\nBTop=0x10\nBWidth=\n") << 7
        << QList<int>{3, 88, 2561, 1376, 1, 16, 2564, 1836};
}

void TestPresets::preset()
{
    QFETCH(QByteArray, presetsIni);
    QFETCH(int, index);
    QFETCH(QList<int>, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    tess::app::setApplicationFolderForTesting(dir.path());
    if (!presetsIni.isNull()) {
        QFile file(dir.filePath(QStringLiteral("presets.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile closes when this block ends, so the bytes are written before readPreset opens
        // the file.
        file.write(presetsIni);
    }
    const std::optional<CardRectPair> rects = readPreset(index, presetsFilePath());
    QVERIFY(rects);
    QCOMPARE(flat(*rects), expected);
}

void TestPresets::indexOutsideTheDropDown()
{
    QVERIFY(!readPreset(-1, QString()));
    QVERIFY(!readPreset(int(kPresets.size()), QString()));
}

void TestPresets::shippedFileHoldsTheBuiltInValues()
{
    const QString path = testenv::appDir() + QStringLiteral("/presets.ini");
    QVERIFY(QFile::exists(path));
    const tess::ini::IniDocument shipped = tess::ini::readIniFile(path);
    // With -1 for every fallback, any key missing from the shipped file shows up as -1 and fails
    // the comparison.
    const CardRectPair absent{{-1, -1, -1, -1}, {-1, -1, -1, -1}};
    for (const Preset &preset : kPresets)
        QCOMPARE(flat(readCardRects(shipped, QString::fromLatin1(preset.section), absent)), flat(preset.rects));
}

QTEST_GUILESS_MAIN(TestPresets)
#include "test_presets.moc"
