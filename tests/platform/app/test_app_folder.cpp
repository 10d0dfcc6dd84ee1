/*
 * Checks the program-folder helpers. applicationFolderOf turns an executable path into its folder
 * with a trailing slash. fileIsPresent tells whether a path leads to a file, following links, and
 * rejects folders and dangling links. A testing override replaces the folder that
 * applicationFolder reports. Each data function feeds rows to its test slot through QFETCH, and
 * the override test clears the override at its end so that later code sees the real folder again.
 */
#include "platform/app/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tess::app;

class TestAppFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void folderOfPath_data();
    void folderOfPath();
    void presence_data();
    void presence();
    void testingFolderOverridesAndRestores();
};

void TestAppFolder::folderOfPath_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("folder");
    // The expected folder keeps everything up to and including the last slash, so the name
    // tessaron is dropped from /opt/tessaron/bin/tessaron.
    QTest::newRow("normal") << "/opt/tessaron/bin/tessaron" << "/opt/tessaron/bin/";
    QTest::newRow("root folder") << "/tessaron" << "/";
    // A path that ends in a slash has an empty name part, so it comes back whole.
    QTest::newRow("trailing delimiter") << "/opt/tessaron/" << "/opt/tessaron/";
    QTest::newRow("spaces kept") << "/home/op/My Cards/tessaron" << "/home/op/My Cards/";
    // A bare name has no folder part; the appended delimiter alone remains.
    QTest::newRow("no delimiter") << "tessaron" << "/";
    // An empty path gets the same result as a bare name: the slash alone.
    QTest::newRow("empty") << "" << "/";
}

void TestAppFolder::folderOfPath()
{
    QFETCH(QString, executable);
    QFETCH(QString, folder);
    QCOMPARE(applicationFolderOf(executable), folder);
}

void TestAppFolder::presence_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("present");
    QTest::newRow("file") << "file" << true;
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("nothing") << "none" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("link to a file") << "fileLink" << true;
    QTest::newRow("link to a folder") << "folderLink" << false;
    QTest::newRow("dangling link") << "dangling" << false;
}

void TestAppFolder::presence()
{
    QFETCH(QString, kind);
    QFETCH(bool, present);

    // Each row starts in a fresh temporary folder that holds a one-byte target file and a target
    // folder, so the links have something real to point at; QTemporaryDir removes all of it when
    // dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target.dat"));
    QFile targetFile(target);
    QVERIFY(targetFile.open(QIODevice::WriteOnly));
    targetFile.write("x");
    targetFile.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("targetFolder")));

    // The checked path has the same name in every row; only what is placed there differs.
    const QString path = dir.filePath(QStringLiteral("psl800.dat"));
    if (kind == QLatin1String("file")) {
        QVERIFY(QFile::copy(target, path));
    } else if (kind == QLatin1String("empty")) {
        // Opening for writing creates the file with zero bytes, and such a file must still count
        // as present.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("psl800.dat")));
    } else if (kind == QLatin1String("fileLink")) {
        QVERIFY(QFile::link(target, path));
    } else if (kind == QLatin1String("folderLink")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("targetFolder")), path));
    } else if (kind == QLatin1String("dangling")) {
        // gone.dat is never created, so this link dangles.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.dat")), path));
    }
    QCOMPARE(fileIsPresent(path), present);
}

void TestAppFolder::testingFolderOverridesAndRestores()
{
    // The real folder is read before any override, so that the last check can prove it was
    // restored.
    const QString real = applicationFolder();
    QVERIFY(real.endsWith(QLatin1Char('/')));
    QCOMPARE(real, QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    // The override gets a trailing slash added when it has none, and a value that already ends in
    // one is not doubled, as the next pair of calls shows.
    setApplicationFolderForTesting(QStringLiteral("/tmp/cards"));
    QCOMPARE(applicationFolder(), QStringLiteral("/tmp/cards/"));
    setApplicationFolderForTesting(QStringLiteral("/tmp/cards/"));
    QCOMPARE(applicationFolder(), QStringLiteral("/tmp/cards/"));
    // An empty string clears the override; without this step the override would outlive the test.
    setApplicationFolderForTesting(QString());
    QCOMPARE(applicationFolder(), real);
}

QTEST_GUILESS_MAIN(TestAppFolder)
#include "test_app_folder.moc"
