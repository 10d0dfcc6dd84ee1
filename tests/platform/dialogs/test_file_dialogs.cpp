/*
 * Checks how the dialogs seam remembers, for each dialog name, the folder last used in open and
 * save dialogs. It also checks how anyCaseFilter rewrites name filters so that each letter matches
 * in either case. initTestCase points the settings into a temporary folder, and init clears them
 * before every test, so each test starts with no remembered folder. ScriptedDialogs supplies the
 * answers the dialogs return and records the folder each dialog started in, and those folders are
 * what the tests compare.
 */
#include "platform/dialogs/Dialogs.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <fnmatch.h>

class TestFileDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void startsWhereLastUsed();
    void eachDialogHasItsOwnFolder();
    void goneFolderIsForgotten();
    void filterMatchesAnyLetterCase_data();
    void filterMatchesAnyLetterCase();

private:
    // Gives a path inside the temporary folder; initTestCase creates the folders cards, more cards
    // and scans there.
    QString folder(const QString &name) const { return m_dir.filePath(name); }

    // Holds the settings file and the test folders; QTemporaryDir deletes them when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    QString m_settingsFile;
};

void TestFileDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaron"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaron"));
    // Sends user-scope native settings into the temporary folder; the check that follows proves
    // that QSettings() now resolves there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder(QStringLiteral("settings")));
    m_settingsFile = QSettings().fileName();
    QVERIFY2(m_settingsFile.startsWith(m_dir.path()), qPrintable(m_settingsFile));
    for (const char *name : {"cards", "more cards", "scans"})
        QVERIFY(QDir(m_dir.path()).mkdir(QString::fromLatin1(name)));
}

void TestFileDialogs::init()
{
    // Clears the settings so that no remembered folder carries over from an earlier test.
    QSettings().clear();
}

// Cancelling leaves the memory as it was; the memory is in the settings file,
// where the next run of the program finds it.
void TestFileDialogs::startsWhereLastUsed()
{
    ScriptedDialogs dialogs;
    // Trace: call 1 starts nowhere and picks cards/a.pdf; call 2 starts in cards and is cancelled;
    // call 3 still starts in cards and picks more cards/b.PDF; call 4 starts in more cards and is
    // cancelled.
    dialogs.openAnswers = {folder("cards/a.pdf"), QString(), folder("more cards/b.PDF"), QString()};
    for (int i = 0; i < 4; ++i)
        tess::dialogs().openFileName(nullptr, QString(), QStringLiteral("Adobe PDF (*.pdf)"), QStringLiteral("OpenPDF"));

    QCOMPARE(dialogs.openFolders, (QStringList{QString(), folder("cards"), folder("cards"), folder("more cards")}));
    QSettings written(m_settingsFile, QSettings::IniFormat);
    // Read back as INI straight from the file, under the FileDialogs group and keyed by the dialog
    // name.
    QCOMPARE(written.value(QStringLiteral("FileDialogs/OpenPDF")).toString(), folder("more cards"));
}

void TestFileDialogs::eachDialogHasItsOwnFolder()
{
    ScriptedDialogs dialogs;
    dialogs.openAnswers = {folder("cards/a.pdf"), QString()};
    dialogs.saveAnswers = {folder("scans/front.jpg"), QString()};
    tess::dialogs().openFileName(nullptr, QString(), QString(), QStringLiteral("OpenPDF"));
    tess::dialogs().saveFileName(nullptr, QString(), QString(), QStringLiteral("SaveImage"));
    tess::dialogs().saveFileName(nullptr, QString(), QString(), QStringLiteral("SaveImage"));
    tess::dialogs().openFileName(nullptr, QString(), QString(), QStringLiteral("OpenPDF"));
    // Without a name nothing is remembered.
    tess::dialogs().openFileName(nullptr, QString(), QString(), QString());

    // The second OpenPDF call starts where the first one ended, and SaveImage behaves the same
    // way. Save answers do not change the open folders, and the unnamed call starts with no
    // folder.
    QCOMPARE(dialogs.openFolders, (QStringList{QString(), folder("cards"), QString()}));
    QCOMPARE(dialogs.saveFolders, (QStringList{QString(), folder("scans")}));
}

void TestFileDialogs::goneFolderIsForgotten()
{
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("gone")));
    ScriptedDialogs dialogs;
    dialogs.openAnswers = {folder("gone/a.pdf")};
    tess::dialogs().openFileName(nullptr, QString(), QString(), QStringLiteral("OpenPDF"));
    // The remembered folder is removed before the second call, which then starts with no folder
    // rather than a missing one.
    QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("gone")));
    tess::dialogs().openFileName(nullptr, QString(), QString(), QStringLiteral("OpenPDF"));
    QCOMPARE(dialogs.openFolders, (QStringList{QString(), QString()}));
}

void TestFileDialogs::filterMatchesAnyLetterCase_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("matching");
    QTest::addColumn<QStringList>("other");

    const QStringList pdfs{"card.pdf", "card.PDF", "card.Pdf", "CARD.pDf"};
    // Patterns that differ only in letter case merge into one bracketed pattern, so the second
    // spelling is dropped.
    QTest::newRow("both spellings of one pattern") << "Adobe PDF (*.PDF *.pdf)" << "Adobe PDF (*.[pP][dD][fF])" << pdfs
                                                   << QStringList{"card.pdfx", "card.txt", "pdf"};
    QTest::newRow("several entries") << "Images (*.png *.JPG);;All files (*)"
                                     << "Images (*.[pP][nN][gG] *.[jJ][pP][gG]);;All files (*)"
                                     << QStringList{"a.PNG", "b.jpg", "c.Jpg"} << QStringList{"d.gif"};
    QTest::newRow("bare pattern") << "*.tif" << "*.[tT][iI][fF]" << QStringList{"scan.TIF"} << QStringList{"scan.tiff"};
    // Each letter becomes an [xX] set, while an existing set such as [0-9], the underscore and the
    // dot stay as they are.
    QTest::newRow("a set stays a set") << "Scans (scan_[0-9].bmp)" << "Scans ([sS][cC][aA][nN]_[0-9].[bB][mM][pP])"
                                       << QStringList{"SCAN_7.BMP", "scan_0.bmp"} << QStringList{"scan_x.bmp"};
}

// Matched as the GTK dialog matches, letter for letter (fnmatch).
void TestFileDialogs::filterMatchesAnyLetterCase()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QFETCH(QStringList, matching);
    QFETCH(QStringList, other);

    const QString anyCase = tess::anyCaseFilter(filter);
    QCOMPARE(anyCase, expected);
    // Only the first entry of a ;;-separated filter is checked. Its patterns are the text inside
    // the parentheses, split at spaces, or the whole entry when it has no parentheses.
    const QString firstEntry = anyCase.section(QStringLiteral(";;"), 0, 0);
    const QStringList patterns =
        (firstEntry.contains(u'(') ? firstEntry.section(u'(', 1).chopped(1) : firstEntry).split(u' ');
    const auto matches = [&](const QString &name) {
        for (const QString &pattern : patterns)
            if (::fnmatch(qPrintable(pattern), qPrintable(name), 0) == 0)
                return true;
        return false;
    };
    for (const QString &name : matching)
        QVERIFY2(matches(name), qPrintable(name));
    for (const QString &name : other)
        QVERIFY2(!matches(name), qPrintable(name));
}

QTEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
