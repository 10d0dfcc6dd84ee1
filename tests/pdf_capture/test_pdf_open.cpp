// Opening a document in the PDF window: the open dialog, the password prompt,
// what a document that does not open leaves, and the file-name label.
#include "pdf_capture/PasswordDlg.h"
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "PdfWindowTesting.h"
#include "SkipOrFail.h"

#include "platform/views/VectorView.h"
#include "platform/widgets/SpeedButton.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>


using namespace pdfwindow;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Both boxes missing the blank page, as Empty and Extract each report them.
const QStringList kBothMissTheBlankPage{kMarkFront, kMarkBack, kMarkFront, kMarkBack};

} // namespace

class TestPdfOpen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }

    void passwords_data();
    void passwords();
    void emptyPasswordAskedAgain();
    void malformedFilesTakeThePromptRoad_data();
    void malformedFilesTakeThePromptRoad();
    void failedLaterOpenCutsThePreviousPageAgain();
    void cancelledDialog();
    void unrenderablePageIsReported();
    void inputDuringTheHourglass_data();
    void inputDuringTheHourglass();

private:
    void showForm()
    {
        m_w->form->show();
        m_w->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w->form.get()));
    }
    QString doc(const char *name) const { return m_docs.filePath(QLatin1String(name)); }

    QTemporaryDir m_docs;
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestPdfOpen::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QVERIFY(m_docs.isValid());
    QVERIFY(writeTestDocuments(m_docs.path()));
}

void TestPdfOpen::init()
{
    m_w = std::make_unique<WindowUnderTest>();
    QVERIFY(m_w->folder.isValid());
    QVERIFY(m_w->dialogs.messages.isEmpty());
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
        TESS_SKIP_OR_FAIL("qpdf is not installed");

    showForm();
    if (prompts > 0)
        answerPassword(m_w->dialogs, typed);
    openPdf(*m_w->form, m_w->dialogs, doc(qPrintable(file)));

    QCOMPARE(m_w->dialogs.execTitles, QStringList(prompts, QStringLiteral("Enter Password")));
    QCOMPARE(m_w->dialogs.unscripted, 0);
    // Each prompt stays, hidden, until the window goes.
    const QList<tess::TfrmPassword *> promptWindows = m_w->form->findChildren<tess::TfrmPassword *>();
    QCOMPARE(promptWindows.size(), prompts);
    for (const tess::TfrmPassword *prompt : promptWindows)
        QVERIFY(!prompt->isVisible());

    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc(qPrintable(file)));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(box(*m_w->form, 0), kDefaultFront);
    QCOMPARE(box(*m_w->form, 1), kDefaultBack);
    QVERIFY(adjustEnabled(*m_w->form, true) && adjustEnabled(*m_w->form, false));
    QVERIFY(pageView(*m_w->form)->hasFocus());
    if (rendered) {
        QCOMPARE(m_w->dialogs.messages, QStringList());
        QCOMPARE(pageBitmap(*m_w->form).size(), cardpdf::kPage);
        QCOMPARE(faceBitmap(*m_w->form, true).pixelColor(5, 5), cardpdf::kFrontColours[0]);
        QCOMPARE(faceBitmap(*m_w->form, false).pixelColor(992, 609), cardpdf::kBackColours[3]);
        for (const bool front : {true, false}) {
            const QString difference = faceDifference(*m_w->form, front, front ? kDefaultFront : kDefaultBack);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            QVERIFY2(extractedState(*m_w->form, front).isEmpty(), qPrintable(extractedState(*m_w->form, front)));
        }
        // The boxes are remembered as cut.
        QCOMPARE(contentOf(m_w->folder.cropMemoryPath()),
                 QByteArray("[Loc]\nFLeft=128\nFTop=1914\nFWidth=998\nFHeight=615\n"
                            "BLeft=1192\nBTop=1914\nBWidth=998\nBHeight=615\n"));
    } else {
        // Nothing new to show: the boxes miss the blank page, without a word about the password.
        QCOMPARE(m_w->dialogs.messages, kBothMissTheBlankPage);
        QCOMPARE(pageBitmap(*m_w->form).size(), QSize(768, 576));
        QVERIFY(cardView(*m_w->form, true)->image().isEmpty());
        QVERIFY(!QFile::exists(m_w->folder.cropMemoryPath()));
    }
}


void TestPdfOpen::emptyPasswordAskedAgain()
{
    if (!cardpdf::haveQpdf())
        TESS_SKIP_OR_FAIL("qpdf is not installed");
    m_w->dialogs.execAnswers.push_back([](QDialog &dialog) {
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
    openPdf(*m_w->form, m_w->dialogs, doc("locked.pdf"));
    QCOMPARE(m_w->dialogs.messages, QStringList{QStringLiteral("Please enter Password")});
    QCOMPARE(pageBitmap(*m_w->form).size(), cardpdf::kPage);
}


void TestPdfOpen::malformedFilesTakeThePromptRoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("truncated PDF") << "truncated.pdf";
    QTest::newRow("random bytes") << "noise.pdf";
    QTest::newRow("empty file") << "empty.pdf";
    QTest::newRow("PNG named .pdf") << "picture.pdf";
    QTest::newRow("missing file") << "gone.pdf";
    QTest::newRow("markup in the name") << "<b>gone.pdf";
}


void TestPdfOpen::malformedFilesTakeThePromptRoad()
{
    QFETCH(QString, file);
    answerPassword(m_w->dialogs, QStringLiteral("anything"));
    openPdf(*m_w->form, m_w->dialogs, doc(qPrintable(file)));
    QCOMPARE(m_w->dialogs.execTitles, QStringList{QStringLiteral("Enter Password")});
    QCOMPARE(m_w->dialogs.messages, kBothMissTheBlankPage);
    QCOMPARE(pageBitmap(*m_w->form).size(), QSize(768, 576));
    auto *label = control<QLabel>(*m_w->form, "lblPDFFileName");
    QCOMPARE(label->text(), doc(qPrintable(file)));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(!QGuiApplication::overrideCursor());
}


void TestPdfOpen::failedLaterOpenCutsThePreviousPageAgain()
{
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    const QImage page = pageBitmap(*m_w->form);
    const QRect moved(300, 2000, 500, 300);
    pageView(*m_w->form)->setObjectRect(0, moved);

    answerPassword(m_w->dialogs, std::nullopt);
    openPdf(*m_w->form, m_w->dialogs, doc("noise.pdf"));
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(pageBitmap(*m_w->form).cacheKey(), page.cacheKey());
    QVERIFY(faceDifference(*m_w->form, true, moved).isEmpty());
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc("noise.pdf"));
}


void TestPdfOpen::cancelledDialog()
{
    // Before any document: the label stays empty.
    openPdf(*m_w->form, m_w->dialogs, QString());
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), QString());
    QVERIFY(!adjustEnabled(*m_w->form, true) && !adjustEnabled(*m_w->form, false));

    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    QVERIFY(adjustEnabled(*m_w->form, true) && adjustEnabled(*m_w->form, false));
    const qint64 page = pageBitmap(*m_w->form).cacheKey();
    const qint64 front = faceBitmap(*m_w->form, true).cacheKey();

    openPdf(*m_w->form, m_w->dialogs, QString());
    QVERIFY(!adjustEnabled(*m_w->form, true) && !adjustEnabled(*m_w->form, false));
    QCOMPARE(pageBitmap(*m_w->form).cacheKey(), page);
    QCOMPARE(faceBitmap(*m_w->form, true).cacheKey(), front);
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc("card.pdf"));
    QCOMPARE(m_w->dialogs.openFilters.first(), QStringLiteral("Adobe PDF (*.PDF *.pdf)"));
    QCOMPARE(m_w->dialogs.messages, QStringList());
}


void TestPdfOpen::unrenderablePageIsReported()
{
    openPdf(*m_w->form, m_w->dialogs, doc("huge.pdf"));
    QCOMPARE(m_w->dialogs.messages, QStringList{QStringLiteral("Page 1 of the document cannot be rendered")});
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc("huge.pdf"));
    QVERIFY(!QGuiApplication::overrideCursor());
    // The steps after the failure did not run.
    QCOMPARE(pageView(*m_w->form)->objectCount(), 0);
    QCOMPARE(pageBitmap(*m_w->form).size(), QSize(768, 576));
}


void TestPdfOpen::inputDuringTheHourglass_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Extract Front -->") << "btnExtractFront";
    QTest::newRow("Empty Back") << "btnEmptyBack";
    QTest::newRow("Light/Dark Front...") << "btnAdjustFront";
    QTest::newRow("Add Selected =>") << "btnTransferSelectedToBack";
    QTest::newRow("Set L #1 =>") << "btnAddFrontLeft1";
    QTest::newRow("&Print") << "btnPrint";
    QTest::newRow("Fit") << "Fit1";
    QTest::newRow("&Close") << "btnClose";
    QTest::newRow("&Open PDF File... again") << "btnOpenPDF";
}


void TestPdfOpen::inputDuringTheHourglass()
{
    QFETCH(QString, button);
    const bool openAgain = button == QLatin1String("btnOpenPDF");
    showForm();
    openPdf(*m_w->form, m_w->dialogs, doc("green.pdf"));

    // A click given while card.pdf opens runs when the open lets input through;
    // a second open takes green.pdf.
    auto *target = control<QAbstractButton>(*m_w->form, qPrintable(button));
    QVERIFY(target);
    bool duringTheOpen = false;
    connect(target, &QAbstractButton::clicked, this,
            [&] { duringTheOpen |= QGuiApplication::overrideCursor() != nullptr; });
    QMetaObject::invokeMethod(target, &QAbstractButton::click, Qt::QueuedConnection);
    m_w->dialogs.openAnswers.push_back(doc("card.pdf"));
    if (openAgain)
        m_w->dialogs.openAnswers.push_back(doc("green.pdf"));
    click(*m_w->form, "btnOpenPDF");
    QVERIFY(duringTheOpen);

    // The label names the document on the page, whose faces are in the card views.
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc(openAgain ? "green.pdf" : "card.pdf"));
    QCOMPARE(pageBitmap(*m_w->form).pixelColor(5, 5), openAgain ? QColor(0, 200, 0) : QColor(Qt::white));
    for (const bool front : {true, false}) {
        const QString difference = faceDifference(*m_w->form, front, front ? kDefaultFront : kDefaultBack);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY2(extractedState(*m_w->form, front).isEmpty(), qPrintable(extractedState(*m_w->form, front)));
        QVERIFY(adjustEnabled(*m_w->form, front));
    }
}


QTEST_MAIN(TestPdfOpen)
#include "test_pdf_open.moc"
