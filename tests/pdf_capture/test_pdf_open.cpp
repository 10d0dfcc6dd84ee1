// Opening a document in the PDF window: the password prompt, the page, the
// crop boxes from the crop memory or a preset, and both faces cut from it.
#include "pdf_capture/PasswordDlg.h"
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "ImageCompare.h"
#include "MiniPdf.h"
#include "PdfWindowTesting.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "platform/views/VectorView.h"
#include "platform/widgets/SpeedButton.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

using namespace pdfwindow;
using tess::TfrmPrintFromPDF;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QRect kDefaultFront(128, 1914, 998, 615);
const QRect kDefaultBack(1192, 1914, 998, 615);
const QString kMarkFront = QStringLiteral("Please Mark the Front Side of Card");
const QString kMarkBack = QStringLiteral("Please Mark the Back Side of Card");
const QString kFrontFailed = QStringLiteral("Cannot Detect Front Region to Extract\rPlease contact us for this problem");
const QString kBackFailed = QStringLiteral("Cannot Detect Back Region to Extract\rPlease contact us for this problem");
// Both boxes missing the blank page, as Empty and Extract each report them.
const QStringList kBothMissTheBlankPage{kMarkFront, kMarkBack, kMarkFront, kMarkBack};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString faceDifference(const QWidget &form, bool front, const QRect &box)
{
    return compareImages(faceBitmap(form, front), expectedFace(pageBitmap(form), box));
}

bool adjustEnabled(const QWidget &form, bool front)
{
    return control<QWidget>(form, front ? "btnAdjustFront" : "btnAdjustBack")->isEnabled();
}

// The card view holds one locked layer at 0,0, current, nothing selected, fitted.
QString extractedState(const QWidget &form, bool front)
{
    tess::views::ImageView *view = cardView(form, front);
    const tess::imaging::LayeredImage &card = view->image();
    if (card.layerCount() != 1 || card.currentLayerIndex() != 0 || card.hasSelection())
        return QStringLiteral("not a single current layer without selection");
    if (!card.layer(0).locked || card.layer(0).PosX() != 0 || card.layer(0).PosY() != 0)
        return QStringLiteral("layer 0 not locked at 0,0");
    const QSize shown = view->viewGeometry().displaySize();
    const QSize room = view->viewGeometry().viewportSize();
    if (shown.width() > room.width() || shown.height() > room.height()
        || (shown.width() < room.width() - 1 && shown.height() < room.height() - 1))
        return QStringLiteral("not fitted: %1x%2 in %3x%4")
            .arg(shown.width()).arg(shown.height()).arg(room.width()).arg(room.height());
    return QString();
}

void chooseMenuPreset(const QWidget &form, int index)
{
    auto *presets = control<QComboBox>(form, "cboPresets");
    presets->setCurrentIndex(index);
    Q_EMIT presets->activated(index);
}

} // namespace

class TestPdfOpen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void passwords_data();
    void passwords();
    void emptyPasswordAskedAgain();
    void malformedFilesTakeThePromptRoad_data();
    void malformedFilesTakeThePromptRoad();
    void failedLaterOpenCutsThePreviousPageAgain();
    void cancelledDialog();
    void firstOpenTakesBoxesFromCropMemory_data();
    void firstOpenTakesBoxesFromCropMemory();
    void laterOpensKeepDraggedBoxes();
    void presets_data();
    void presets();
    void presetBeforeAnyDocumentHasNoEffect();
    void extractionIsPixelExactAtAnyZoom_data();
    void extractionIsPixelExactAtAnyZoom();
    void boxPastThePageEdge();
    void boxWhollyOffThePage_data();
    void boxWhollyOffThePage();
    void extractAndEmptyBeforeAnyDocument();
    void emptyGivesAWhiteCardOfTheBoxSize();
    void readOnlyCropMemory();
    void unrenderablePageIsReported();

private:
    void showForm();
    QString doc(const char *name) const { return m_docs.filePath(QLatin1String(name)); }

    QTemporaryDir m_docs;
    std::unique_ptr<AppFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfrmPrintFromPDF> m_form;
};

void TestPdfOpen::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QVERIFY(m_docs.isValid());
    QVERIFY(cardpdf::write(doc("card.pdf")));
    if (cardpdf::haveQpdf())
        QVERIFY(cardpdf::encrypt(doc("card.pdf"), doc("locked.pdf"), QStringLiteral("secret")));

    minipdf::Page green;
    green.mediaBox = minipdf::Box{0, 0, 595.2, 841.92};
    green.content = minipdf::fill({0, 0, 595.2, 841.92}, QColor(0, 200, 0));
    QVERIFY(minipdf::write(doc("green.pdf"), {green}));
    minipdf::Page huge; // 200 inches square: far more pixels than any page may have
    huge.mediaBox = minipdf::Box{0, 0, 14400, 14400};
    QVERIFY(minipdf::write(doc("huge.pdf"), {huge}));

    const QByteArray pdf = contentOf(doc("card.pdf"));
    QVERIFY(writeFile(doc("truncated.pdf"), pdf.left(pdf.size() / 2)));
    QByteArray noise(4096, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QVERIFY(writeFile(doc("noise.pdf"), noise));
    QVERIFY(writeFile(doc("empty.pdf"), QByteArray()));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    QVERIFY(picture.save(doc("picture.pdf"), "PNG"));
}

void TestPdfOpen::init()
{
    m_folder = std::make_unique<AppFolder>();
    QVERIFY(m_folder->isValid());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = std::make_unique<TfrmPrintFromPDF>();
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestPdfOpen::cleanup()
{
    m_form.reset();
    m_dialogs.reset();
    if (QFile::exists(m_folder->cropMemoryPath()))
        ::chmod(qPrintable(m_folder->cropMemoryPath()), 0644);
    m_folder.reset();
}

void TestPdfOpen::showForm()
{
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestPdfOpen::passwords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<std::optional<QString>>("typed"); // none: "Cancel"
    QTest::addColumn<int>("prompts");
    QTest::addColumn<bool>("rendered");

    QTest::newRow("no password") << "card.pdf" << std::optional<QString>() << 0 << true;
    QTest::newRow("right password") << "locked.pdf" << std::optional<QString>(QStringLiteral("secret")) << 1 << true;
    QTest::newRow("wrong password") << "locked.pdf" << std::optional<QString>(QStringLiteral("Secret")) << 1
                                    << false;
    QTest::newRow("cancelled") << "locked.pdf" << std::optional<QString>() << 1 << false;
}

void TestPdfOpen::passwords()
{
    QFETCH(QString, file);
    QFETCH(std::optional<QString>, typed);
    QFETCH(int, prompts);
    QFETCH(bool, rendered);
    if (file == QLatin1String("locked.pdf") && !cardpdf::haveQpdf())
        QSKIP("qpdf is not installed");

    showForm();
    if (prompts > 0)
        answerPassword(*m_dialogs, typed);
    openPdf(*m_form, *m_dialogs, doc(qPrintable(file)));

    QCOMPARE(m_dialogs->execTitles, QStringList(prompts, QStringLiteral("Enter Password")));
    QCOMPARE(m_dialogs->unscripted, 0);
    // Each prompt stays, hidden, until the window goes.
    const QList<tess::TfrmPassword *> promptWindows = m_form->findChildren<tess::TfrmPassword *>();
    QCOMPARE(promptWindows.size(), prompts);
    for (const tess::TfrmPassword *prompt : promptWindows)
        QVERIFY(!prompt->isVisible());

    QCOMPARE(control<QLabel>(*m_form, "lblPDFFileName")->text(), doc(qPrintable(file)));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(box(*m_form, 0), kDefaultFront);
    QCOMPARE(box(*m_form, 1), kDefaultBack);
    QVERIFY(adjustEnabled(*m_form, true) && adjustEnabled(*m_form, false));
    QVERIFY(pageView(*m_form)->hasFocus());
    if (rendered) {
        QCOMPARE(m_dialogs->messages, QStringList());
        QCOMPARE(pageBitmap(*m_form).size(), cardpdf::kPage);
        QCOMPARE(faceBitmap(*m_form, true).pixelColor(5, 5), cardpdf::kFrontColours[0]);
        QCOMPARE(faceBitmap(*m_form, false).pixelColor(992, 609), cardpdf::kBackColours[3]);
        for (const bool front : {true, false}) {
            const QString difference = faceDifference(*m_form, front, front ? kDefaultFront : kDefaultBack);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            QVERIFY2(extractedState(*m_form, front).isEmpty(), qPrintable(extractedState(*m_form, front)));
        }
        // The boxes are remembered as cut.
        QCOMPARE(contentOf(m_folder->cropMemoryPath()),
                 QByteArray("[Loc]\nFLeft=128\nFTop=1914\nFWidth=998\nFHeight=615\n"
                            "BLeft=1192\nBTop=1914\nBWidth=998\nBHeight=615\n"));
    } else {
        // Nothing new to show: the boxes miss the blank page, without a word about the password.
        QCOMPARE(m_dialogs->messages, kBothMissTheBlankPage);
        QCOMPARE(pageBitmap(*m_form).size(), QSize(768, 576));
        QVERIFY(cardView(*m_form, true)->image().isEmpty());
        QVERIFY(!QFile::exists(m_folder->cropMemoryPath()));
    }
}

void TestPdfOpen::emptyPasswordAskedAgain()
{
    if (!cardpdf::haveQpdf())
        QSKIP("qpdf is not installed");
    m_dialogs->execAnswers.push_back([](QDialog &dialog) {
        auto *prompt = qobject_cast<tess::TfrmPassword *>(&dialog);
        if (!prompt)
            return int(QDialog::Rejected);
        prompt->SpeedButton1->click(); // "Ok" with nothing typed
        if (prompt->result() == QDialog::Accepted)
            return int(QDialog::Accepted);
        prompt->txtPassword->setText(QStringLiteral("secret"));
        prompt->SpeedButton1->click();
        return prompt->result();
    });
    openPdf(*m_form, *m_dialogs, doc("locked.pdf"));
    QCOMPARE(m_dialogs->messages, QStringList{QStringLiteral("Please enter Password")});
    QCOMPARE(pageBitmap(*m_form).size(), cardpdf::kPage);
}

void TestPdfOpen::malformedFilesTakeThePromptRoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("truncated PDF") << "truncated.pdf";
    QTest::newRow("random bytes") << "noise.pdf";
    QTest::newRow("empty file") << "empty.pdf";
    QTest::newRow("PNG named .pdf") << "picture.pdf";
    QTest::newRow("missing file") << "gone.pdf";
}

void TestPdfOpen::malformedFilesTakeThePromptRoad()
{
    QFETCH(QString, file);
    answerPassword(*m_dialogs, QStringLiteral("anything"));
    openPdf(*m_form, *m_dialogs, doc(qPrintable(file)));
    QCOMPARE(m_dialogs->execTitles, QStringList{QStringLiteral("Enter Password")});
    QCOMPARE(m_dialogs->messages, kBothMissTheBlankPage);
    QCOMPARE(pageBitmap(*m_form).size(), QSize(768, 576));
    QCOMPARE(control<QLabel>(*m_form, "lblPDFFileName")->text(), doc(qPrintable(file)));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestPdfOpen::failedLaterOpenCutsThePreviousPageAgain()
{
    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    const QImage page = pageBitmap(*m_form);
    const QRect moved(300, 2000, 500, 300);
    pageView(*m_form)->setObjectRect(0, moved);

    answerPassword(*m_dialogs, std::nullopt);
    openPdf(*m_form, *m_dialogs, doc("noise.pdf"));
    QCOMPARE(m_dialogs->messages, QStringList());
    QCOMPARE(pageBitmap(*m_form).cacheKey(), page.cacheKey());
    QVERIFY(faceDifference(*m_form, true, moved).isEmpty());
    QCOMPARE(control<QLabel>(*m_form, "lblPDFFileName")->text(), doc("noise.pdf"));
}

void TestPdfOpen::cancelledDialog()
{
    // Before any document: the label stays empty.
    openPdf(*m_form, *m_dialogs, QString());
    QCOMPARE(control<QLabel>(*m_form, "lblPDFFileName")->text(), QString());
    QVERIFY(!adjustEnabled(*m_form, true) && !adjustEnabled(*m_form, false));

    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    QVERIFY(adjustEnabled(*m_form, true) && adjustEnabled(*m_form, false));
    const qint64 page = pageBitmap(*m_form).cacheKey();
    const qint64 front = faceBitmap(*m_form, true).cacheKey();

    openPdf(*m_form, *m_dialogs, QString());
    QVERIFY(!adjustEnabled(*m_form, true) && !adjustEnabled(*m_form, false));
    QCOMPARE(pageBitmap(*m_form).cacheKey(), page);
    QCOMPARE(faceBitmap(*m_form, true).cacheKey(), front);
    QCOMPARE(control<QLabel>(*m_form, "lblPDFFileName")->text(), doc("card.pdf"));
    QCOMPARE(m_dialogs->openFilters.first(), QStringLiteral("Adobe PDF (*.PDF *.pdf)"));
    QCOMPARE(m_dialogs->messages, QStringList());
}

void TestPdfOpen::firstOpenTakesBoxesFromCropMemory_data()
{
    QTest::addColumn<QByteArray>("memory"); // null: no file
    QTest::addColumn<QRect>("front");
    QTest::addColumn<QRect>("back");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("fresh installation") << QByteArray() << kDefaultFront << kDefaultBack << QStringList();
    QTest::newRow("only FLeft") << QByteArray("[Loc]\nFLeft=200\n") << QRect(200, 1914, 998, 615) << kDefaultBack
                                << QStringList();
    QTest::newRow("letters, hexadecimal, negative")
        << QByteArray("[Loc]\nFTop=abc\nBTop=0x100\nBLeft=-5\n") << kDefaultFront << QRect(-5, 256, 998, 615)
        << QStringList();
    QTest::newRow("front box off the page")
        << QByteArray("[loc]\nfleft=5000\n") << QRect(5000, 1914, 998, 615) << kDefaultBack
        << QStringList{kMarkFront, kMarkFront};
    QTest::newRow("beyond the integer range")
        << QByteArray("[Loc]\nFLeft=2147483647\nFWidth=2147483647\n")
        << QRect(1 << 28, 1914, 1 << 28, 615) << kDefaultBack << QStringList{kMarkFront, kMarkFront};
}

void TestPdfOpen::firstOpenTakesBoxesFromCropMemory()
{
    QFETCH(QByteArray, memory);
    QFETCH(QRect, front);
    QFETCH(QRect, back);
    QFETCH(QStringList, messages);
    if (!memory.isNull())
        QVERIFY(writeFile(m_folder->cropMemoryPath(), memory));

    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    QCOMPARE(m_dialogs->messages, messages);
    tess::views::VectorView *page = pageView(*m_form);
    QCOMPARE(page->objectCount(), 2);
    QCOMPARE(box(*m_form, 0), front);
    QCOMPARE(box(*m_form, 1), back);
    QCOMPARE(page->objectStyle(0)->fillColor, QColor(255, 255, 212));
    QCOMPARE(page->objectStyle(1)->fillColor, QColor(0, 0, 128));
    for (int handle : {0, 1}) {
        QCOMPARE(page->objectStyle(handle)->fillStyle, Qt::FDiagPattern);
        QCOMPARE(page->objectStyle(handle)->outlineWidth, 2);
    }
    QVERIFY(faceDifference(*m_form, false, back).isEmpty());
}

void TestPdfOpen::laterOpensKeepDraggedBoxes()
{
    showForm();
    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    chooseMenuPreset(*m_form, 0);

    // Drag the front box 40 screen pixels right.
    tess::views::VectorView *page = pageView(*m_form);
    const QRect before = *box(*m_form, 0);
    const QPoint grip = page->imageToScreen(QRectF(before)).center().toPoint();
    QTest::mousePress(page->viewport(), Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(page->viewport(), grip + QPoint(20, 0));
    QTest::mouseMove(page->viewport(), grip + QPoint(40, 0));
    QTest::mouseRelease(page->viewport(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 0));
    const QRect dragged = *box(*m_form, 0);
    QVERIFY(dragged.left() > before.left());
    QCOMPARE(dragged.size(), before.size());
    const QRect back = *box(*m_form, 1);

    // Another crop memory is not consulted by a later open.
    QVERIFY(writeFile(m_folder->cropMemoryPath(), "[Loc]\nFLeft=1\nBLeft=2\n"));
    openPdf(*m_form, *m_dialogs, doc("green.pdf"));
    QCOMPARE(box(*m_form, 0), dragged);
    QCOMPARE(box(*m_form, 1), back);
    QCOMPARE(faceBitmap(*m_form, true).size(), dragged.size());
    QCOMPARE(faceBitmap(*m_form, true).pixelColor(0, 0), QColor(0, 200, 0));
    QCOMPARE(control<QComboBox>(*m_form, "cboPresets")->currentText(), QStringLiteral("Aadhar"));
}

void TestPdfOpen::presets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("presetsFile"); // null: none
    QTest::addColumn<QRect>("front");
    QTest::addColumn<QRect>("back");
    QTest::newRow("Aadhar without presets.ini")
        << 0 << QByteArray() << QRect(120, 2184, 1008, 668) << QRect(1160, 2184, 1008, 668);
    QTest::newRow("PAN with FTop from presets.ini")
        << 1 << QByteArray("[pan]\nFTop=2700\n") << QRect(270, 2700, 992, 623) << QRect(1286, 2718, 993, 623);
    QTest::newRow("Covid with the shipped presets.ini")
        << 7 << contentOf(testenv::appDir() + QStringLiteral("/presets.ini")) << QRect(3, 88, 2561, 1376)
        << QRect(1, 1464, 2564, 1836);
}

void TestPdfOpen::presets()
{
    QFETCH(int, index);
    QFETCH(QByteArray, presetsFile);
    QFETCH(QRect, front);
    QFETCH(QRect, back);
    const QString presetsPath = m_folder->filePath(QStringLiteral("presets.ini"));
    QFile::remove(presetsPath);
    if (!presetsFile.isNull())
        QVERIFY(writeFile(presetsPath, presetsFile));

    showForm();
    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    tess::views::VectorView *page = pageView(*m_form);
    const QPoint frontCentre = page->imageToScreen(QRectF(*box(*m_form, 0))).center().toPoint();
    QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, frontCentre);
    QCOMPARE(reportedBox(*m_form, *m_dialogs), 0);
    const QByteArray memory = contentOf(m_folder->cropMemoryPath());
    const qint64 face = faceBitmap(*m_form, true).cacheKey();

    chooseMenuPreset(*m_form, index);
    QCOMPARE(box(*m_form, 0), front);
    QCOMPARE(box(*m_form, 1), back);
    QCOMPARE(reportedBox(*m_form, *m_dialogs), 1);
    // Nothing is cut and nothing remembered until Extract.
    QCOMPARE(faceBitmap(*m_form, true).cacheKey(), face);
    QCOMPARE(contentOf(m_folder->cropMemoryPath()), memory);
    QCOMPARE(m_dialogs->messages, QStringList());
}

void TestPdfOpen::presetBeforeAnyDocumentHasNoEffect()
{
    chooseMenuPreset(*m_form, 7);
    QCOMPARE(pageView(*m_form)->objectCount(), 0);
    QVERIFY(writeFile(m_folder->cropMemoryPath(), "[Loc]\nFLeft=200\n"));
    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    QCOMPARE(box(*m_form, 0), QRect(200, 1914, 998, 615));
    QCOMPARE(box(*m_form, 1), kDefaultBack);
    QCOMPARE(control<QComboBox>(*m_form, "cboPresets")->currentText(), QStringLiteral("Covid"));
}

void TestPdfOpen::extractionIsPixelExactAtAnyZoom_data()
{
    QTest::addColumn<double>("zoom"); // 0: "Fit"
    QTest::newRow("fit") << 0.0;
    QTest::newRow("100 %") << 100.0;
    QTest::newRow("37 %") << 37.0;
    QTest::newRow("250 %, scrolled") << 250.0;
}

void TestPdfOpen::extractionIsPixelExactAtAnyZoom()
{
    QFETCH(double, zoom);
    showForm();
    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    tess::views::VectorView *page = pageView(*m_form);
    const QRect front(333, 1001, 517, 263);
    const QRect back(1201, 1917, 993, 611);
    page->setObjectRect(0, front);
    page->setObjectRect(1, back);
    if (zoom == 0.0) {
        click(*m_form, "Fit1");
    } else {
        page->setZoom(zoom);
        page->setScrollPosition(page->viewGeometry().scrollMaximum() / 3);
    }

    click(*m_form, "btnExtractFront");
    QVERIFY(cardView(*m_form, true)->hasFocus());
    click(*m_form, "btnExtractBack");
    QVERIFY(cardView(*m_form, false)->hasFocus());
    QCOMPARE(m_dialogs->messages, QStringList());
    for (const bool side : {true, false}) {
        const QRect rect = side ? front : back;
        QCOMPARE(faceBitmap(*m_form, side).size(), rect.size());
        QCOMPARE(faceBitmap(*m_form, side).format(), QImage::Format_RGB888);
        const QString difference = faceDifference(*m_form, side, rect);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY2(extractedState(*m_form, side).isEmpty(), qPrintable(extractedState(*m_form, side)));
        QVERIFY(adjustEnabled(*m_form, side));
    }
    QCOMPARE(faceBitmap(*m_form, false).pixelColor(0, 0), cardpdf::kBackColours[0]);
    QCOMPARE(reportedBox(*m_form, *m_dialogs), 1);
}

void TestPdfOpen::boxPastThePageEdge()
{
    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    const QRect past(2000, 3300, 998, 615);
    pageView(*m_form)->setObjectRect(0, past);
    click(*m_form, "btnExtractFront");
    QCOMPARE(m_dialogs->messages, QStringList());
    QCOMPARE(faceBitmap(*m_form, true).size(), QSize(480, 208));
    QVERIFY(faceDifference(*m_form, true, past).isEmpty());
    QVERIFY(contentOf(m_folder->cropMemoryPath()).contains("FLeft=2000\nFTop=3300\nFWidth=998\nFHeight=615\n"));
}

void TestPdfOpen::boxWhollyOffThePage_data()
{
    QTest::addColumn<bool>("front");
    QTest::addColumn<QRect>("place");
    QTest::newRow("front right of the page") << true << QRect(2480, 100, 998, 615);
    QTest::newRow("front above the page") << true << QRect(100, -615, 998, 615);
    QTest::newRow("back below the page") << false << QRect(100, 3508, 998, 615);
    QTest::newRow("back left of the page") << false << QRect(-998, 100, 998, 615);
}

void TestPdfOpen::boxWhollyOffThePage()
{
    QFETCH(bool, front);
    QFETCH(QRect, place);
    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    const QByteArray memory = contentOf(m_folder->cropMemoryPath());
    pageView(*m_form)->setObjectRect(front ? 0 : 1, place);

    click(*m_form, front ? "btnExtractFront" : "btnExtractBack");
    QCOMPARE(m_dialogs->messages, QStringList{front ? kMarkFront : kMarkBack});
    QVERIFY(!adjustEnabled(*m_form, front));
    QVERIFY(adjustEnabled(*m_form, !front));
    QCOMPARE(cardView(*m_form, front)->image().layerCount(), 1);
    QVERIFY(cardView(*m_form, front)->image().isEmpty());
    QCOMPARE(contentOf(m_folder->cropMemoryPath()), memory);
}

void TestPdfOpen::extractAndEmptyBeforeAnyDocument()
{
    tess::imaging::LayeredImage &front = cardView(*m_form, true)->image();
    front.addLayer(QImage(20, 10, QImage::Format_RGB888));
    const qint64 pasted = front.layer(1).bitmap().cacheKey();

    click(*m_form, "btnExtractFront");
    click(*m_form, "btnExtractBack");
    QCOMPARE(m_dialogs->messages, (QStringList{kFrontFailed, kBackFailed}));
    QCOMPARE(front.layerCount(), 2);
    QCOMPARE(front.layer(1).bitmap().cacheKey(), pasted);

    m_dialogs->messages.clear();
    click(*m_form, "btnEmptyFront");
    QCOMPARE(m_dialogs->messages, QStringList{kFrontFailed});
    QCOMPARE(front.layerCount(), 1);
    QImage white(1, 1, QImage::Format_RGB888);
    white.fill(Qt::white);
    QCOMPARE(front.layer(0).bitmap(), white);
    QVERIFY(front.isEmpty());
    QVERIFY(!QFile::exists(m_folder->cropMemoryPath()));
}

void TestPdfOpen::emptyGivesAWhiteCardOfTheBoxSize()
{
    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    cardView(*m_form, false)->image().addLayer(QImage(20, 10, QImage::Format_RGB888));
    click(*m_form, "btnEmptyBack");
    QImage white(kDefaultBack.size(), QImage::Format_RGB888);
    white.fill(Qt::white);
    QCOMPARE(cardView(*m_form, false)->image().layerCount(), 1);
    QCOMPARE(faceBitmap(*m_form, false), white);
    QVERIFY2(extractedState(*m_form, false).isEmpty(), qPrintable(extractedState(*m_form, false)));
    QCOMPARE(m_dialogs->messages, QStringList());
}

void TestPdfOpen::readOnlyCropMemory()
{
    openPdf(*m_form, *m_dialogs, doc("card.pdf"));
    const QByteArray memory = contentOf(m_folder->cropMemoryPath());
    QVERIFY(!memory.isEmpty());
    // No write permission for anyone: the crop memory counts as read-only even for root.
    QVERIFY(::chmod(qPrintable(m_folder->cropMemoryPath()), 0444) == 0);
    const QRect moved(400, 1950, 600, 400);
    pageView(*m_form)->setObjectRect(0, moved);

    click(*m_form, "btnExtractFront");
    QCOMPARE(m_dialogs->messages, QStringList{kFrontFailed});
    QVERIFY(faceDifference(*m_form, true, moved).isEmpty());
    QVERIFY(adjustEnabled(*m_form, true));
    QCOMPARE(contentOf(m_folder->cropMemoryPath()), memory);
}

void TestPdfOpen::unrenderablePageIsReported()
{
    openPdf(*m_form, *m_dialogs, doc("huge.pdf"));
    QCOMPARE(m_dialogs->messages, QStringList{QStringLiteral("Page 1 of the document cannot be rendered")});
    QCOMPARE(control<QLabel>(*m_form, "lblPDFFileName")->text(), doc("huge.pdf"));
    QVERIFY(!QGuiApplication::overrideCursor());
    // The steps after the failure did not run.
    QCOMPARE(pageView(*m_form)->objectCount(), 0);
    QCOMPARE(pageBitmap(*m_form).size(), QSize(768, 576));
}

QTEST_MAIN(TestPdfOpen)
#include "test_pdf_open.moc"
