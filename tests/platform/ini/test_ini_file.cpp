/*
 * Checks the file layer over IniDocument: readIniFile gives defaults for a path with no readable
 * file, and writeIniIntegers sets several integers in one section and reports failure through its
 * error string. The cases cover creating the file and keeping the rest of an existing file, along
 * with its line endings and permissions. They also cover refusing to write over a folder or a
 * read-only file, which is left as it was.
 */
#include "platform/ini/IniFile.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tess::ini;

using testenv::contentOf;
using testenv::writeFile;

class TestIniFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstWriteCreatesTheFile();
    void writeKeepsTheRestOfTheFile();
    void folderInPlaceOfTheFile();
    void fileWithoutWritePermission();
};

void TestIniFile::firstWriteCreatesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tessaron.ini"));
    // There is no file yet, so the default 128 comes back.
    QCOMPARE(readIniFile(path).readInteger(u"Loc", u"FLeft", 128), 128);

    QString error;
    QVERIFY2(writeIniIntegers(path, u"Loc", {{QStringLiteral("FLeft"), -3}, {QStringLiteral("FTop"), 0}}, &error),
             qPrintable(error));
    // A new file gets LF line breaks and the keys in the given order.
    QCOMPARE(contentOf(path), QByteArray("[Loc]\nFLeft=-3\nFTop=0\n"));
    // Section and key are matched without case.
    QCOMPARE(readIniFile(path).readInteger(u"loc", u"fleft", 128), -3);
}

void TestIniFile::writeKeepsTheRestOfTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tessaron.ini"));
    QVERIFY(writeFile(path, "; kept\r\n[Loc]\r\nFLeft=1\r\nBTop=7\r\n\r\n[Other]\r\nFLeft=5\r\n"));
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));

    QString error;
    QVERIFY2(writeIniIntegers(path, u"Loc", {{QStringLiteral("FLeft"), 200}, {QStringLiteral("FTop"), 1914}}, &error),
             qPrintable(error));
    // FLeft changes in place, FTop goes after BTop and before the blank line, and the CRLF breaks
    // are kept.
    QCOMPARE(contentOf(path), QByteArray("; kept\r\n[Loc]\r\nFLeft=200\r\nBTop=7\r\nFTop=1914\r\n\r\n[Other]\r\nFLeft=5\r\n"));
    // The user bits are masked out because Qt reports them for the current user's access rather
    // than as part of the stored mode.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), permissions);
    // Afterwards the folder holds only the ini file, so nothing written along the way is left
    // beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("tessaron.ini")});
}

void TestIniFile::folderInPlaceOfTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tessaron.ini"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tessaron.ini")));
    QVERIFY(writeFile(path + QStringLiteral("/inside"), "x"));

    // A folder at the path reads as no file.
    QCOMPARE(readIniFile(path).readInteger(u"Loc", u"FLeft", 128), 128);
    QString error;
    QVERIFY(!writeIniIntegers(path, u"Loc", {{QStringLiteral("FLeft"), 1}}, &error));
    QVERIFY(!error.isEmpty());
    // The failed write leaves the folder and its content in place.
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(contentOf(path + QStringLiteral("/inside")), QByteArray("x"));
}

void TestIniFile::fileWithoutWritePermission()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tessaron.ini"));
    const QByteArray before("[Loc]\nFLeft=1\n");
    QVERIFY(writeFile(path, before));
    // Read-only for owner, group and others.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    QString error;
    QVERIFY(!writeIniIntegers(path, u"Loc", {{QStringLiteral("FLeft"), 2}}, &error));
    QVERIFY(!error.isEmpty());
    // The refused write leaves the old bytes untouched.
    QCOMPARE(contentOf(path), before);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
