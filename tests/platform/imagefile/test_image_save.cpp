// Writing picture files and the input/output of a view: every format read back
// by another program, the save-format rule, saves that fail without harm, and
// the open dialog's filter.
#include "platform/imagefile/ImageFileIO.h"
#include "platform/imagefile/ImageFiles.h"
#include "platform/imaging/LayeredImage.h"

#include "ImageCompare.h"
#include "SkipOrFail.h"
#include "Privileges.h"
#include "TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace tess::imagefile;
using tess::imaging::LayeredImage;
using testenv::contentOf;
using testenv::writeFile;


namespace {

// Resolves a name inside the imagefile folder of the test data.
QString fixture(const QString &name)
{
    return testenv::dataPath(QStringLiteral("imagefile/") + name);
}

// The picture in `path` as ImageMagick reads it, handed over as PNG.
QImage readByImageMagick(const QString &path, const QStringList &operations = {})
{
    // ImageMagick's convert reads the file and writes PNG to standard output; the operations come
    // after the input path so they act on the picture read.
    QProcess convert;
    convert.start(QStringLiteral("convert"), QStringList{path} + operations + QStringList{QStringLiteral("png:-")});
    // A start failure, a run over 30 seconds or a non-zero exit all give a null image, which
    // callers treat as unreadable.
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0)
        return QImage();
    return QImage::fromData(convert.readAllStandardOutput(), "PNG");
}

// Lists every entry, hidden ones included, but not . and ..; used to show that a failed save left
// no stray file beside its target.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Noise: large when compressed, so that a small file size limit cuts it off.
QImage noise(int size)
{
    // A linear congruential generator with a fixed seed gives the same noise on every run; each
    // byte takes the state's top eight bits.
    QImage image(size, size, QImage::Format_RGB888);
    quint32 state = 12345;
    // At size 200 that is 200 * 200 * 3 = 120000 bytes of noise, which compress poorly and so run
    // far past the 4096-byte file limit of the full disk row.
    for (int y = 0; y < size; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = uchar(state >> 24);
        }
    }
    return image;
}

// The patterns of one entry of a dialog filter ("PNG (*.png *.PNG)").
QStringList entryPatterns(const QString &filter, const QString &caption)
{
    // Entries are split on ";;" and picked by caption plus " (", so "JPEG" never picks "JPEG 2000
    // (...)"; with no match the list is empty.
    for (const QString &entry : filter.split(QStringLiteral(";;"))) {
        if (entry.startsWith(caption + QStringLiteral(" ("))) {
            // Takes the text between the first "(" and the last character: for "PNG (*.png
            // *.PNG)", 17 characters, open is 4 and mid(5, 11) gives "*.png *.PNG".
            const qsizetype open = entry.indexOf(QLatin1Char('('));
            return entry.mid(open + 1, entry.size() - open - 2).split(QLatin1Char(' '));
        }
    }
    return {};
}

// Whether a dialog's patterns show `name`, matching as Qt's dialog does here: by letter case.
bool shows(const QStringList &patterns, const QString &name)
{
    for (const QString &pattern : patterns) {
        // The wildcard becomes an anchored, case-sensitive regular expression, so "*.png" shows
        // card.png but not CARD.PNG.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
        if (re.match(name).hasMatch())
            return true;
    }
    return false;
}

} // namespace

// Lets the enum be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(tess::imagefile::ImageFormat)

class TestImageSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest runs each slot once for every row its _data slot adds.
    void initTestCase();
    void save_data();
    void save();
    void saveFormatRule_data();
    void saveFormatRule();
    void failedSaveLeavesTheFileWhole_data();
    void failedSaveLeavesTheFileWhole();
    void loadIntoCurrentLayer();
    void openDialogShowsEveryPicture_data();
    void openDialogShowsEveryPicture();
    void openDialogOffersEveryFile_data();
    void openDialogOffersEveryFile();

private:
    // One folder for the whole run, removed when the test object is destroyed; rows that share a
    // name overwrite each other's file.
    QTemporaryDir m_dir;
};

// Without convert on the PATH, TESS_SKIP_OR_FAIL decides the outcome.
void TestImageSave::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        TESS_SKIP_OR_FAIL("ImageMagick (convert) is not installed");
}

// expectedBy holds ImageMagick operations on the source that give the expected picture; tolerance
// is handed to compareImages; alpha tells whether the written file keeps transparency.
void TestImageSave::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("expectedBy"); // ImageMagick's operations on the source
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("alpha"); // the file keeps transparency

    const QString rgb = QStringLiteral("reference.png");
    const QString alpha = QStringLiteral("reference_alpha.png");
    const QStringList same;
    // Flattening onto white is what the JPEG and BMP rows expect of a transparent source, since
    // those files keep no transparency.
    const QStringList onWhite{QStringLiteral("-background"), QStringLiteral("white"), QStringLiteral("-flatten")};
    QTest::newRow("PNG") << "card.png" << rgb << same << 0 << false;
    QTest::newRow("PNG with transparency") << "card.png" << alpha << same << 0 << true;
    QTest::newRow("JPEG") << "card.jpg" << rgb << same << 6 << false;
    // Sharp colour edges at the corners cost a lossy format a little more.
    QTest::newRow("JPEG of a transparent picture") << "card.jpeg" << alpha << onWhite << 12 << false;
    QTest::newRow("BMP") << "card.bmp" << rgb << same << 0 << false;
    QTest::newRow("BMP of a transparent picture") << "card.bmp" << alpha << onWhite << 1 << false;
    QTest::newRow("TIFF") << "card.tif" << rgb << same << 0 << false;
    QTest::newRow("TIFF with transparency") << "card.tiff" << alpha << same << 1 << true;
    QTest::newRow("WebP") << "card.webp" << rgb << same << 8 << false;
    QTest::newRow("WebP with transparency") << "card.webp" << alpha << same << 8 << true;
    QTest::newRow("JP2") << "card.jp2" << rgb << same << 0 << false;
    QTest::newRow("JP2 with transparency") << "card.jp2" << alpha << same << 0 << true;
    QTest::newRow("J2K codestream") << "card.j2k" << rgb << same << 0 << false;
    // formatFromFileName must ignore the letter case of the extension.
    QTest::newRow("upper-case extension") << "CARD.PNG" << rgb << same << 0 << false;
}

// The written file is read back by ImageMagick, not by our reader, and the expected picture comes
// through ImageMagick as well, so both sides share one decoder.
void TestImageSave::save()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(QStringList, expectedBy);
    QFETCH(int, tolerance);
    QFETCH(bool, alpha);

    const QString path = m_dir.filePath(name);
    QString error;
    QVERIFY2(writeImageFile(QImage(fixture(source)), path, formatFromFileName(name), &error), qPrintable(error));
    const QImage written = readByImageMagick(path);
    QVERIFY2(!written.isNull(), "ImageMagick cannot read the file");
    const QImage expected = readByImageMagick(fixture(source), expectedBy);
    const QString difference = compareImages(written, expected, tolerance, AlphaCompare::Premultiplied);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(written.hasAlphaChannel(), alpha);
}

// The rows spell out the rule: a known extension decides; otherwise the format of the last file
// the io read or saved; otherwise JPEG.
void TestImageSave::saveFormatRule_data()
{
    QTest::addColumn<QString>("before");  // a file read through the view first, if any
    QTest::addColumn<QString>("earlier"); // a name saved through the view first, if any
    QTest::addColumn<QString>("name");
    QTest::addColumn<ImageFormat>("format");

    QTest::newRow("extension") << "" << "" << "card.png" << ImageFormat::Png;
    QTest::newRow("extension in capitals") << "" << "" << "card.WEBP" << ImageFormat::WebP;
    QTest::newRow("nothing known: JPEG") << "" << "" << "card" << ImageFormat::Jpeg;
    QTest::newRow("unknown extension, nothing known: JPEG") << "" << "" << "card.xyz" << ImageFormat::Jpeg;
    QTest::newRow("no extension: the format read") << "picture.tif" << "" << "card" << ImageFormat::Tiff;
    QTest::newRow("unknown extension: the format read") << "picture.j2k" << "" << "card.xyz" << ImageFormat::J2k;
    QTest::newRow("the extension before the format read") << "picture.tif" << "" << "card.bmp" << ImageFormat::Bmp;
    // A TIFF read and then a PNG saved leave PNG as the last format, so a save without an
    // extension writes PNG.
    QTest::newRow("no extension: the format written last") << "picture.tif" << "first.png" << "card"
                                                           << ImageFormat::Png;
    QTest::newRow("JP2") << "" << "" << "card.jp2" << ImageFormat::Jp2;
}

// A fresh ImageFileIO and view for every row, so no row's read or save carries into another.
void TestImageSave::saveFormatRule()
{
    QFETCH(QString, before);
    QFETCH(QString, earlier);
    QFETCH(QString, name);
    QFETCH(ImageFormat, format);

    ImageFileIO io;
    LayeredImage view;
    if (!before.isEmpty())
        QVERIFY(io.LoadFromFile(view, fixture(before)));
    const QImage picture(fixture(QStringLiteral("reference.png")));
    if (!earlier.isEmpty())
        QVERIFY(io.SaveToFile(picture, m_dir.filePath(earlier)));
    const QString path = m_dir.filePath(name);
    QString error;
    QVERIFY2(io.SaveToFile(picture, path, &error), qPrintable(error));
    // The format is checked in the written bytes, not in the name, and lastFormat must follow the
    // save.
    QCOMPARE(formatFromContent(contentOf(path)), format);
    QCOMPARE(io.lastFormat(), format);
}

// Four ways for a save to fail; each must report a reason and leave any existing file as it was.
void TestImageSave::failedSaveLeavesTheFileWhole_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("full disk") << "disk";
    QTest::newRow("read-only folder") << "folder";
    QTest::newRow("read-only file") << "file";
    QTest::newRow("folder missing") << "missing";
}

void TestImageSave::failedSaveLeavesTheFileWhole()
{
    QFETCH(QString, failure);

    // The target sits in its own pictures folder, so that folder's entries show whether a stray
    // file was left; the missing row points into a folder that does not exist.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkdir(folder));
    // JPEG 2000: the failures reach our own encoder's writes.
    const QString path = failure == QLatin1String("missing") ? dir.filePath(QStringLiteral("gone/card.jp2"))
                                                               : folder + QStringLiteral("/card.jp2");
    // The existing file holds PNG bytes under a .jp2 name; only the bytes matter, since they are
    // compared after the failed save.
    const QByteArray before = contentOf(fixture(QStringLiteral("reference.png")));
    if (failure != QLatin1String("missing"))
        QVERIFY(writeFile(path, before));
    // Puts the permissions back on every exit from the row, including a failed QVERIFY, so the
    // temporary folder can be removed.
    const auto restore = qScopeGuard([&] {
        ::chmod(qPrintable(folder), 0755);
        ::chmod(qPrintable(path), 0644);
    });

    const QImage picture = noise(200);
    ImageFileIO io;
    // Starting at 1 keeps 0, the initial outcome, apart from every result attempt can return.
    enum { kFailedWithReason = 1, kSaved, kFailedSilently };
    const auto attempt = [&] {
        QString reason;
        if (io.SaveToFile(picture, path, &reason))
            return int(kSaved);
        return int(reason.isEmpty() ? kFailedSilently : kFailedWithReason);
    };
    int outcome = 0;
    if (failure == QLatin1String("disk")) {
        // A file size limit fails the writes as a full disk does.
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        rlimit tight = old;
        // A soft limit of 4096 bytes fails any write past that size.
        tight.rlim_cur = 4096;
        // Past the limit the kernel sends SIGXFSZ, which by default ends the process; ignored, the
        // write fails instead and the save sees the error.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &tight) == 0);
        outcome = attempt();
        // The limit and the signal handler are restored before any check, so the rows after this
        // one write normally.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
    } else if (failure == QLatin1String("folder")) {
        QVERIFY(::chmod(qPrintable(folder), 0555) == 0);
        // A privileged process could write into a 0555 folder anyway, so attempt runs through
        // testenv::runWithoutPrivileges.
        outcome = testenv::runWithoutPrivileges(attempt);
        if (outcome == testenv::kCannotDropPrivileges)
            TESS_SKIP_OR_FAIL("cannot become an unprivileged user here");
    } else {
        if (failure == QLatin1String("file"))
            QVERIFY(::chmod(qPrintable(path), 0444) == 0);
        outcome = attempt();
    }
    // Each way must fail with a reason and leave lastFormat at None; where the file existed, its
    // bytes and the folder's single entry must be unchanged.
    QCOMPARE(outcome, int(kFailedWithReason));
    QCOMPARE(io.lastFormat(), ImageFormat::None);
    if (failure != QLatin1String("missing")) {
        QCOMPARE(contentOf(path), before);
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("card.jp2")});
    }
}

void TestImageSave::loadIntoCurrentLayer()
{
    // Loading replaces the current layer's bitmap, here layer 1, and must leave the base layer and
    // the layer count alone.
    LayeredImage view;
    view.addLayer(QImage(5, 4, QImage::Format_RGB888)); // a second layer, now current
    const QImage baseBefore = view.layer(0).bitmap();
    ImageFileIO io;

    QString error;
    // A missing file must fail with a reason and leave the 5 x 4 layer untouched.
    QVERIFY(!io.LoadFromFile(view, m_dir.filePath(QStringLiteral("nothing-here.png")), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(view.layer(1).bitmap().size(), QSize(5, 4));
    QCOMPARE(io.lastFormat(), ImageFormat::None);

    QVERIFY(io.LoadFromFile(view, fixture(QStringLiteral("picture.webp")), &error));
    QCOMPARE(view.layerCount(), 2);
    QCOMPARE(view.currentLayerIndex(), 1);
    // The WebP fixture must fill layer 1 with the reference picture exactly.
    QVERIFY(compareImages(view.layer(1).bitmap(), QImage(fixture(QStringLiteral("reference.png")))).isEmpty());
    QCOMPARE(view.layer(0).bitmap(), baseBefore);
    QCOMPARE(io.lastFormat(), ImageFormat::WebP);
}

// Each row pairs a dialog entry's caption with names in both letter cases that it and "All
// pictures" must show.
void TestImageSave::openDialogShowsEveryPicture_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("JPEG") << "JPEG" << QStringList{"card.jpg", "CARD.JPG", "card.jpeg", "CARD.JPEG", "card.jpe"};
    QTest::newRow("PNG") << "PNG" << QStringList{"card.png", "CARD.PNG"};
    QTest::newRow("BMP") << "BMP" << QStringList{"card.bmp", "CARD.BMP"};
    QTest::newRow("TIFF") << "TIFF" << QStringList{"card.tif", "CARD.TIF", "card.tiff", "CARD.TIFF"};
    QTest::newRow("WebP") << "WebP" << QStringList{"card.webp", "CARD.WEBP"};
    QTest::newRow("JPEG 2000") << "JPEG 2000" << QStringList{"card.jp2", "CARD.JP2", "card.j2k", "CARD.J2K"};
}

// The filter must open on "All pictures"; each format's own entry must show its names and not a
// PDF, and the save dialog's entry must carry the same patterns.
void TestImageSave::openDialogShowsEveryPicture()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, names);

    const QString filter = openDialogFilter();
    QVERIFY2(filter.startsWith(QStringLiteral("All pictures (")), qPrintable(filter));
    const QStringList all = entryPatterns(filter, QStringLiteral("All pictures"));
    const QStringList own = entryPatterns(filter, entry);
    for (const QString &name : names) {
        QVERIFY2(shows(all, name), qPrintable(name));
        QVERIFY2(shows(own, name), qPrintable(name));
    }
    QVERIFY(!shows(own, QStringLiteral("card.pdf")));
    // Every format the dialog offers for saving is one of those it opens.
    QVERIFY(entryPatterns(saveDialogFilter(), entry) == own);
}

// aPicture tells whether "All pictures" must show the name as well as "All files".
void TestImageSave::openDialogOffersEveryFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("aPicture"); // among "All pictures" too

    QTest::newRow("a photo named .jfif") << "photo.jfif" << false;
    QTest::newRow("no extension") << "scan" << false;
    QTest::newRow("a hidden file") << ".card" << false;
    QTest::newRow("a PNG") << "card.png" << true;
}

// Files are read by their content, so the last entry lets the operator pick
// any file; "All pictures" stays the first, the one the dialog starts with.
void TestImageSave::openDialogOffersEveryFile()
{
    QFETCH(QString, name);
    QFETCH(bool, aPicture);

    // The first entry is the one the dialog starts with, and "All files (*)" must come last.
    const QStringList entries = openDialogFilter().split(QStringLiteral(";;"));
    QVERIFY2(entries.first().startsWith(QStringLiteral("All pictures (")), qPrintable(entries.first()));
    QCOMPARE(entries.last(), QStringLiteral("All files (*)"));
    // The "*" pattern must also show names without an extension and hidden files beginning with a
    // dot.
    QVERIFY(shows(entryPatterns(openDialogFilter(), QStringLiteral("All files")), name));
    QCOMPARE(shows(entryPatterns(openDialogFilter(), QStringLiteral("All pictures")), name), aPicture);
    // A save names its format by the extension; it offers no such entry.
    QVERIFY(!saveDialogFilter().contains(QStringLiteral("All files")));
}

// Builds main around a QCoreApplication; the moc include is needed because the Q_OBJECT class
// lives in this .cpp.
QTEST_GUILESS_MAIN(TestImageSave)
#include "test_image_save.moc"
