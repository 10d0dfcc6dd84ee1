// The sheet rows of the PDF window: the Set buttons filling slots from the cut
// faces, a row click framing its row in red, and "<= Unset" restoring the row
// that the last of them chose.
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "ImageCompare.h"
#include "PdfWindowTesting.h"

#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"
#include "platform/views/ImageView.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>

using namespace pdfwindow;
using tess::imaging::LayeredImage;
using tess::views::ImageView;

namespace {

constexpr QSize kDesignClient(968, 616);

ImageView *row(const QWidget &window, int index)
{
    return window.findChild<ImageView *>(QStringLiteral("ieVavoruVarid0%1").arg(index + 1));
}

// "" when a slot's picture shows the document's front or back card: each
// quarter's middle in that quarter's colour.
QString showsCard(const QImage &slot, bool front)
{
    const QColor *colours = front ? cardpdf::kFrontColours : cardpdf::kBackColours;
    const QPoint middles[4] = {{slot.width() / 4, slot.height() / 4}, {slot.width() * 3 / 4, slot.height() / 4},
                               {slot.width() / 4, slot.height() * 3 / 4},
                               {slot.width() * 3 / 4, slot.height() * 3 / 4}};
    for (int q = 0; q < 4; ++q) {
        const QColor shown = slot.pixelColor(middles[q]);
        if (std::abs(shown.red() - colours[q].red()) > 4 || std::abs(shown.green() - colours[q].green()) > 4
            || std::abs(shown.blue() - colours[q].blue()) > 4)
            return QStringLiteral("quarter %1 shows %2, not %3").arg(q).arg(shown.name(), colours[q].name());
    }
    return {};
}

// "" when a row holds the layout file's three layers as they are in the file.
QString holdsLayout(const LayeredImage &shown, const LayeredImage &layout)
{
    if (shown.layerCount() != layout.layerCount())
        return QStringLiteral("%1 layers").arg(shown.layerCount());
    for (int i = 0; i < layout.layerCount(); ++i) {
        if (shown.layer(i).rect() != layout.layer(i).rect())
            return QStringLiteral("layer %1 moved").arg(i);
        const QString same = compareImages(shown.layer(i).bitmap(), layout.layer(i).bitmap());
        if (!same.isEmpty())
            return QStringLiteral("layer %1: %2").arg(i).arg(same);
    }
    return {};
}

// "" when the whole row fits into its view, touching two opposite edges.
QString fitted(const ImageView &view)
{
    const QSize shown = view.viewGeometry().displaySize();
    const QSize room = view.viewGeometry().viewportSize();
    if (shown.width() > room.width() || shown.height() > room.height()
        || (shown.width() < room.width() - 1 && shown.height() < room.height() - 1))
        return QStringLiteral("%1x%2 shown in %3x%4").arg(shown.width()).arg(shown.height()).arg(room.width()).arg(
            room.height());
    return {};
}

// 3 pixels outside the row's left and top edges, 4 outside its right and bottom ones.
QRect frameAround(const QWidget &row)
{
    const QRect r = row.geometry();
    return QRect(r.left() - 3, r.top() - 3, r.width() + 7, r.height() + 7);
}

void clickRow(const QWidget &window, int index)
{
    ImageView *view = row(window, index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
}

} // namespace

class TestPdfWindowRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }

    void setButtonsFillTheirSlot_data();
    void setButtonsFillTheirSlot();
    void clickedRowFramedSetAndUnset();

private:
    void openCard()
    {
        openPdf(*m_w->form, m_w->dialogs, m_docs.filePath(QStringLiteral("card.pdf")));
        QCOMPARE(m_w->dialogs.messages, QStringList());
    }

    QTemporaryDir m_docs;
    std::unique_ptr<WindowUnderTest> m_w;
    LayeredImage m_layout; ///< the row layout file as the window loads it
};

void TestPdfWindowRows::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QVERIFY(m_docs.isValid());
    QVERIFY(cardpdf::write(m_docs.filePath(QStringLiteral("card.pdf"))));
}

void TestPdfWindowRows::init()
{
    m_w = std::make_unique<WindowUnderTest>();
    QVERIFY(m_w->folder.isValid());
    QVERIFY(tess::imaging::loadPsdLayers(m_layout, m_w->folder.filePath(QStringLiteral("VavoruVarid.dat"))));
    QCOMPARE(m_layout.layerCount(), 3);
    m_w->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->form.get()));
}

void TestPdfWindowRows::setButtonsFillTheirSlot_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("rowIndex");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("front");

    QTest::newRow("Set L #1 =>") << "btnAddFrontLeft1" << 0 << 1 << true;
    QTest::newRow("Set R #1 =>") << "btnAddFrontRight1" << 0 << 2 << true;
    QTest::newRow("Set L #2 =>") << "btnAddBackLeft2" << 1 << 1 << false;
    QTest::newRow("Set R #2 =>") << "btnAddBackRight2" << 1 << 2 << false;
}

// Each button puts its face, with a region pasted onto it merged in for good,
// into its slot of its row and nowhere else, and makes that row the one that
// "<= Unset" then restores and fits again.
void TestPdfWindowRows::setButtonsFillTheirSlot()
{
    QFETCH(QString, button);
    QFETCH(int, rowIndex);
    QFETCH(int, slot);
    QFETCH(bool, front);

    tess::TfrmPrintFromPDF &form = *m_w->form;
    openCard();
    LayeredImage &face = cardView(form, front)->image();
    QImage patch(40, 40, QImage::Format_RGB888);
    patch.fill(Qt::white);
    face.addLayer(tess::imaging::Layer(patch));

    click(form, qPrintable(button));

    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(face.layerCount(), 1);
    QCOMPARE(face.layer(0).bitmap().pixelColor(20, 20), QColor(Qt::white));
    for (int r = 0; r < 5; ++r) {
        const LayeredImage &shown = row(form, r)->image();
        if (r != rowIndex) {
            QVERIFY2(holdsLayout(shown, m_layout).isEmpty(), qPrintable(QStringLiteral("row %1").arg(r + 1)));
            continue;
        }
        QCOMPARE(shown.layerCount(), 3);
        QCOMPARE(shown.layer(slot).rect(), m_layout.layer(slot).rect());
        const QString card = showsCard(shown.layer(slot).bitmap(), front);
        QVERIFY2(card.isEmpty(), qPrintable(card));
        const int other = 3 - slot;
        QVERIFY(compareImages(shown.layer(other).bitmap(), m_layout.layer(other).bitmap()).isEmpty());
    }

    ImageView &chosen = *row(form, rowIndex);
    chosen.setZoom(400);
    click(form, "btnRemoveFromRozovaSeheet");
    QCOMPARE(m_w->dialogs.messages, QStringList());
    const QString restored = holdsLayout(chosen.image(), m_layout);
    QVERIFY2(restored.isEmpty(), qPrintable(restored));
    const QString fit = fitted(chosen);
    QVERIFY2(fit.isEmpty(), qPrintable(fit));
}

// A click on a row frames it in red in window pixels, wherever the window's
// size has put the row, leaves the row its clicks, and makes it the row that
// "Set =>" fills with both faces and "<= Unset" restores.
void TestPdfWindowRows::clickedRowFramedSetAndUnset()
{
    tess::TfrmPrintFromPDF &form = *m_w->form;
    QWidget *frame = control<QWidget>(form, "shpRect");
    form.setWindowState(Qt::WindowNoState);
    form.resize(kDesignClient);
    QTRY_COMPARE(form.size(), kDesignClient);

    clickRow(form, 2);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->geometry(), frameAround(*row(form, 2)));
    QCOMPARE(frame->geometry(), QRect(733, 279, 224, 85));
    const QPoint middle = row(form, 2)->geometry().center();
    QVERIFY(row(form, 2)->isAncestorOf(form.childAt(middle)));

    form.resize(kDesignClient + QSize(240, 90));
    QTRY_COMPARE(form.size(), kDesignClient + QSize(240, 90));
    QCOMPARE(row(form, 2)->x(), 736 + 240);
    QCOMPARE(frame->geometry(), frameAround(*row(form, 2)));
    clickRow(form, 4);
    QCOMPARE(frame->geometry(), frameAround(*row(form, 4)));
    clickRow(form, 2);
    QCOMPARE(frame->geometry(), frameAround(*row(form, 2)));

    openCard();
    click(form, "btnAddToRozovaSeheet");
    QCOMPARE(m_w->dialogs.messages, QStringList());
    const LayeredImage &third = row(form, 2)->image();
    for (const auto &[slot, front] : {std::pair{1, true}, std::pair{2, false}}) {
        const QString card = showsCard(third.layer(slot).bitmap(), front);
        QVERIFY2(card.isEmpty(), qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(card)));
    }
    for (const int r : {0, 1, 3, 4})
        QVERIFY(holdsLayout(row(form, r)->image(), m_layout).isEmpty());

    row(form, 2)->setZoom(400);
    click(form, "btnRemoveFromRozovaSeheet");
    QVERIFY(holdsLayout(third, m_layout).isEmpty());
    const QString fit = fitted(*row(form, 2));
    QVERIFY2(fit.isEmpty(), qPrintable(fit));
}

QTEST_MAIN(TestPdfWindowRows)
#include "test_pdf_window_rows.moc"
