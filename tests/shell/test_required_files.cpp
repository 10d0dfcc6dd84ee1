/*
 * Checks firstMissingRequiredFile against folders built in a temporary directory. Each data row
 * starts from all seven files present, then removes or replaces some of them, and compares the
 * resulting missing-resource message with the expected one. The rows pin down three rules: the
 * first file in check order wins however many are missing; a folder, a link to a folder or a link
 * to nothing counts as missing; and a link to a file counts as present. A separate case shows that
 * only presence matters, not size or readability.
 */
#include "shell/RequiredFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tess::shell;

namespace {

// Same order as the message numbers the rows expect: psl800.dat is # 1, wp_type1ttf.dll # 2, and
// so on up to cspf001c.dat at # 10.
const QStringList kAllFiles{"psl800.dat",  "wp_type1ttf.dll", "psl8001.dat", "cspf001.dat",
                            "df001.dat",   "cspf001b.dat",    "cspf001c.dat"};

bool writeFile(const QString &path)
{
    QFile file(path);
    // Each file gets one byte, so the later truncation to zero in contentIsNotRead really changes
    // it; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Fills `dir` with every required file, then applies the changes "name:kind"
// (kind: missing, folder, link = link to a file elsewhere, dangling, folderLink).
bool prepareFolder(const QTemporaryDir &dir, const QStringList &changes)
{
    const QDir folder(dir.path());
    // elsewhere/card.dat is the target for link changes, while elsewhere/gone.dat is never
    // created, which is what makes a dangling link.
    if (!folder.mkdir(QStringLiteral("elsewhere")) || !writeFile(dir.filePath(QStringLiteral("elsewhere/card.dat"))))
        return false;
    for (const QString &name : kAllFiles) {
        if (!writeFile(folder.filePath(name)))
            return false;
    }
    for (const QString &change : changes) {
        // "df001.dat:missing" gives name df001.dat and kind missing; a change with no colon gets
        // an empty kind and is rejected below.
        const QString name = change.section(QLatin1Char(':'), 0, 0);
        const QString kind = change.section(QLatin1Char(':'), 1);
        const QString path = folder.filePath(name);
        // Removing first clears the way for the folder or link; for kind missing this removal is
        // the whole change.
        QFile::remove(path);
        bool ok = true;
        if (kind == QLatin1String("folder"))
            ok = folder.mkdir(name);
        else if (kind == QLatin1String("link"))
            ok = QFile::link(dir.filePath(QStringLiteral("elsewhere/card.dat")), path);
        else if (kind == QLatin1String("dangling"))
            ok = QFile::link(dir.filePath(QStringLiteral("elsewhere/gone.dat")), path);
        else if (kind == QLatin1String("folderLink"))
            ok = QFile::link(dir.filePath(QStringLiteral("elsewhere")), path);
        else if (kind != QLatin1String("missing"))
            return false;
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

class TestRequiredFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstMissing_data();
    void firstMissing();
    void contentIsNotRead();
};

void TestRequiredFiles::firstMissing_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("message");

    QTest::newRow("all present") << QStringList{} << QString();
    QTest::newRow("only psl800.dat") << QStringList{"psl800.dat:missing"} << "Cannot Locate Required Resources # 1";
    QTest::newRow("only wp_type1ttf.dll") << QStringList{"wp_type1ttf.dll:missing"}
                                          << "Cannot Locate Required Resources # 2";
    QTest::newRow("only psl8001.dat") << QStringList{"psl8001.dat:missing"} << "Cannot Locate Required Resources # 4";
    QTest::newRow("only cspf001.dat") << QStringList{"cspf001.dat:missing"} << "Cannot Locate Required Resources # 5";
    QTest::newRow("only df001.dat") << QStringList{"df001.dat:missing"} << "Cannot Locate Required Resources # 6";
    QTest::newRow("only cspf001b.dat") << QStringList{"cspf001b.dat:missing"} << "Cannot Locate Required Resources # 8";
    QTest::newRow("only cspf001c.dat") << QStringList{"cspf001c.dat:missing"}
                                       << "Cannot Locate Required Resources # 10";
    // The changes are listed in reverse check order here, yet # 1 is expected: the first missing
    // file in check order wins, not the first one removed.
    QTest::newRow("psl800.dat and df001.dat") << QStringList{"df001.dat:missing", "psl800.dat:missing"}
                                              << "Cannot Locate Required Resources # 1";
    QTest::newRow("the last two") << QStringList{"cspf001c.dat:missing", "cspf001b.dat:missing"}
                                  << "Cannot Locate Required Resources # 8";
    QTest::newRow("all missing") << QStringList{"psl800.dat:missing", "wp_type1ttf.dll:missing",
                                                "psl8001.dat:missing", "cspf001.dat:missing", "df001.dat:missing",
                                                "cspf001b.dat:missing", "cspf001c.dat:missing"}
                                 << "Cannot Locate Required Resources # 1";
    QTest::newRow("folder named psl8001.dat") << QStringList{"psl8001.dat:folder"}
                                              << "Cannot Locate Required Resources # 4";
    // Links pointing at an existing file count as present, so no message is expected.
    QTest::newRow("link to a file") << QStringList{"psl800.dat:link", "cspf001c.dat:link"} << QString();
    QTest::newRow("dangling link") << QStringList{"df001.dat:dangling"} << "Cannot Locate Required Resources # 6";
    QTest::newRow("link to a folder") << QStringList{"cspf001.dat:folderLink"}
                                      << "Cannot Locate Required Resources # 5";
}

void TestRequiredFiles::firstMissing()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(prepareFolder(dir, changes));

    // An empty optional maps to an empty string, which is what the all-present and link-to-a-file
    // rows expect.
    const std::optional<RequiredFile> missing = firstMissingRequiredFile(dir.path() + QLatin1Char('/'));
    QCOMPARE(missing ? missingResourceMessage(missing->messageNumber) : QString(), message);
}

void TestRequiredFiles::contentIsNotRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(prepareFolder(dir, {}));
    // Empty and unreadable files still count: the check looks for presence only.
    QFile(dir.filePath(QStringLiteral("psl800.dat"))).resize(0);
    // Clearing every permission bit leaves df001.dat unreadable to its owner; the check must still
    // report nothing missing.
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("df001.dat")), QFileDevice::Permissions()));
    QVERIFY(!firstMissingRequiredFile(dir.path() + QLatin1Char('/')));
}

QTEST_GUILESS_MAIN(TestRequiredFiles)
#include "test_required_files.moc"
