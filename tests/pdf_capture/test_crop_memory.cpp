/*
 * Tests the INI file that holds the front and back crop boxes. Reading falls back to built-in
 * defaults, separately for each key. Writing one side leaves the other side's keys alone. The
 * default path comes from the application folder. Under file and folder permission modes, a write
 * must either rewrite the file in place or fail with a reason and leave everything as it was. Each
 * test works in its own temporary directory, and `cleanup` clears the application-folder override
 * after every test function.
 */
#include "pdf_capture/CropMemory.h"
#include "platform/app/AppFolder.h"

#include "Privileges.h"
#include "SkipOrFail.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <sys/stat.h>

using namespace tess::pdfcapture;

using testenv::contentOf;
using testenv::kCannotDropPrivileges;
using testenv::runWithoutPrivileges;
using testenv::writeFile;

namespace {

// Front comes before back, each as left, top, width, height, so a single list comparison checks
// all eight values and a failure prints them side by side.
QList<int> flat(const CardRectPair &r)
{
    return {r.front.left, r.front.top, r.front.width, r.front.height,
            r.back.left, r.back.top, r.back.width, r.back.height};
}

} // namespace

class TestCropMemory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this after each test function, so the folder set by
    // fileIsNamedAfterTheExecutable does not leak into later tests.
    void cleanup() { tess::app::setApplicationFolderForTesting(QString()); }
    void read_data();
    void read();
    void writeThenRead();
    void fileIsNamedAfterTheExecutable();
    void writeWherePermissionsApply_data();
    void writeWherePermissionsApply();
};

void TestCropMemory::read_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QList<int>>("expected");

    // The defaults are front {128, 1914, 998, 615} and back {1192, 1914, 998, 615}; each row below
    // differs from them only in the keys it sets.
    const QList<int> defaults{128, 1914, 998, 615, 1192, 1914, 998, 615};
    QTest::newRow("no file") << QByteArray() << defaults;
    QTest::newRow("no section Loc") << QByteArray("[loc2]\nFLeft=1\n") << defaults;
    QTest::newRow("only FLeft") << QByteArray("[Loc]\nFLeft=200\n") << QList<int>{200, 1914, 998, 615, 1192, 1914, 998, 615};
    // "abc" leaves FTop at its default of 1914. The negative BTop is kept. BWidth=0x100 reads as
    // 256, so a hex prefix is parsed.
    QTest::newRow("FTop not a number, hex and negative")
        << QByteArray("[Loc]\nFTop=abc\nBTop=-5\nBWidth=0x100\n") << QList<int>{128, 1914, 998, 615, 1192, -5, 256, 615};
    // The keys are listed in reverse order and still land by name, not by position.
    QTest::newRow("all eight keys")
        << QByteArray("[Loc]\nBHeight=8\nBWidth=7\nBTop=6\nBLeft=5\nFHeight=4\nFWidth=3\nFTop=2\nFLeft=1\n")
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
}

void TestCropMemory::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tessaron.ini"));
    // A null array means no file at all, which is different from an empty file.
    if (!content.isNull())
        QVERIFY(writeFile(path, content));
    QCOMPARE(flat(CropMemory(path).read()), expected);
}

void TestCropMemory::writeThenRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const CropMemory memory(dir.filePath(QStringLiteral("tessaron.ini")));

    QString error;
    // The first write creates the file, and a read then still gives the front defaults.
    QVERIFY2(memory.write(CardSide::Back, {1, -2, 3, 4}, &error), qPrintable(error));
    QCOMPARE(flat(memory.read()), (QList<int>{128, 1914, 998, 615, 1, -2, 3, 4}));
    QVERIFY2(memory.write(CardSide::Front, {5, 6, 7, 8}, &error), qPrintable(error));
    // Writing Back a second time replaces its four values instead of adding a second set.
    QVERIFY2(memory.write(CardSide::Back, {10, 20, 30, 40}, &error), qPrintable(error));
    QCOMPARE(flat(memory.read()), (QList<int>{5, 6, 7, 8, 10, 20, 30, 40}));
    // The exact bytes show one [Loc] section. The Back keys, first written, keep their place, and
    // the Front keys follow them.
    QCOMPARE(contentOf(memory.path()),
             QByteArray("[Loc]\nBLeft=10\nBTop=20\nBWidth=30\nBHeight=40\nFLeft=5\nFTop=6\nFWidth=7\nFHeight=8\n"));
}

void TestCropMemory::fileIsNamedAfterTheExecutable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    tess::app::setApplicationFolderForTesting(dir.path());
    // The test binary is test_crop_memory, so the default file is that name with ".ini" in the
    // application folder.
    QCOMPARE(CropMemory().path(), dir.filePath(QStringLiteral("test_crop_memory.ini")));
}

void TestCropMemory::writeWherePermissionsApply_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode"); // 0: no file
    QTest::addColumn<bool>("written");

    // The program's folder may be closed to the operator while its INI file is
    // open: the file is then rewritten in place.
    QTest::newRow("writable file in a read-only folder") << 0555 << 0666 << true;
    // Nothing exists to rewrite and the folder refuses a new file, so the write must fail.
    QTest::newRow("no file in a read-only folder") << 0555 << 0 << false;
    // The folder is writable but the file is not, and the write must still fail rather than
    // replace the file.
    QTest::newRow("read-only file") << 0777 << 0444 << false;
    // Writable but not readable: replacing it would lose what it holds.
    QTest::newRow("write-only file") << 0777 << 0222 << false;
}

void TestCropMemory::writeWherePermissionsApply()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/tessaron.ini");
    // A comment line, CRLF endings, a blank line and a second section must all come through a
    // successful write unchanged.
    const QByteArray before("; boxes\r\n[Loc]\r\nFLeft=1\r\nFTop=2\r\n\r\n[Other]\r\nX=3\r\n");
    if (fileMode) {
        QVERIFY(writeFile(path, before));
        QVERIFY(::chmod(qPrintable(path), mode_t(fileMode)) == 0);
    }
    // Lets the unprivileged user reach the inner folder.
    QVERIFY(::chmod(qPrintable(dir.path()), 0755) == 0);
    QVERIFY(::chmod(qPrintable(folder), mode_t(folderMode)) == 0);
    // Puts back modes that let QTemporaryDir delete the tree. The guard also covers an early
    // return from a failed check, and running it twice does no harm.
    const auto restorePermissions = [&] {
        ::chmod(qPrintable(folder), 0755);
        ::chmod(qPrintable(path), 0644);
    };
    const auto restoreOnFailure = qScopeGuard(restorePermissions);

    enum { kFailedWithReason, kWritten, kFailedSilently, kNotAsArranged };
    // The check runs as an unprivileged user because a privileged one would pass the permission
    // checks the cases depend on.
    const int outcome = runWithoutPrivileges([&] {
        // Proves the permissions hold for this process before blaming the write.
        if (QFile(path).open(QIODevice::ReadOnly) != bool(fileMode & 0444)
            || QTemporaryFile(folder + QStringLiteral("/probe")).open() != bool(folderMode & 0222))
            return int(kNotAsArranged);
        QString error;
        if (CropMemory(path).write(CardSide::Front, {100, 200, 300, 400}, &error))
            return int(kWritten);
        // A failed write must give a message; a silent failure is its own outcome and fails the
        // comparison below.
        return int(error.isEmpty() ? kFailedSilently : kFailedWithReason);
    });
    if (outcome == kCannotDropPrivileges)
        TESS_SKIP_OR_FAIL("cannot become an unprivileged user here");
    // kNotAsArranged fails here as well, so a wrong setup cannot pass as a result.
    QCOMPARE(outcome, int(written ? kWritten : kFailedWithReason));

    restorePermissions();
    // FWidth and FHeight are added after FTop inside [Loc], before the blank line, and the CRLF
    // endings and the other section stay as they were.
    const QByteArray after = written
        ? QByteArray("; boxes\r\n[Loc]\r\nFLeft=100\r\nFTop=200\r\nFWidth=300\r\nFHeight=400\r\n\r\n[Other]\r\nX=3\r\n")
        : before;
    QCOMPARE(contentOf(path), fileMode ? after : QByteArray());
    // Listing hidden entries too shows that no temporary or extra file is left in the folder, and
    // that no file appears where there was none.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             fileMode ? QStringList{QStringLiteral("tessaron.ini")} : QStringList());
}

QTEST_GUILESS_MAIN(TestCropMemory)
#include "test_crop_memory.moc"
