/*
 * Checks how typed text becomes a layer: renderTextLayer draws the string in Tahoma Bold as a
 * red-on-transparent bitmap, and applyTextLayerRule puts that bitmap on a card as a layer, flat or
 * turned. Every placement case first loads a gradient face with loadFace, applies the rule, then
 * compares the layer against a fresh renderTextLayer image, rotated by -90 degrees when vertical.
 * The font tests measure against Tahoma's own advance widths, so they hand any other resolved
 * family to TESS_SKIP_OR_FAIL. initTestCase registers Tahoma before any test asks for the layer
 * font.
 */
#include "platform/textlayer/TextLayer.h"
#include "platform/app/Fonts.h"
#include "platform/imaging/LayeredImage.h"
#include "ImageCompare.h"
#include "SkipOrFail.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QGuiApplication>
#include <QTest>
#include <QTransform>

#include <cmath>

using namespace tess;
using namespace tess::textlayer;

namespace {

// Every pixel gets a different red and green from its column and row modulo 256, with blue fixed
// at 90, so a face that was moved or turned no longer matches its earlier copy.
QImage face(int w, int h)
{
    QImage image(w, h, imaging::kOpaqueFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return image;
}

// clearAll runs first so the face is the card's only layer; the 998-pixel default width is what
// placement's expected PosX is measured from.
void loadFace(imaging::LayeredImage &card, int w = 998, int h = 615)
{
    card.clearAll();
    card.currentLayer().setBitmap(face(w, h));
}

} // namespace

class TestTextLayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void textIsTahomaBoldRedAt96Dpi();
    void textTakesTahomaBoldsWidth_data();
    void textTakesTahomaBoldsWidth();
    void placement_data();
    void placement();
    void replacesTheTopmostLayer_data();
    void replacesTheTopmostLayer();
    void restoresTheCursor();
};

void TestTextLayer::initTestCase()
{
    app::registerTahoma();
}

void TestTextLayer::textIsTahomaBoldRedAt96Dpi()
{
    // QFontInfo reports the family that was actually resolved, so a fallback font fails this check
    // even though textLayerFont asked for Tahoma.
    if (QFontInfo(textLayerFont()).family() != QLatin1String("Tahoma"))
        TESS_SKIP_OR_FAIL("Tahoma (fonts-wine) is not installed");
    const QImage text = renderTextLayer(QStringLiteral("9876543210"));
    QCOMPARE(text.format(), imaging::kAlphaFormat);
    // 14 pt at 96 dpi is about 19 pixels; fonts-wine's Tahoma has a line height of one em.
    QVERIFY2(text.height() >= 18 && text.height() <= 24, qPrintable(QString::number(text.height())));
    // red proves that at least one fully opaque red pixel exists and clear that at least one pixel
    // is fully transparent; the inner check holds every pixel with any coverage to pure red colour
    // channels.
    bool red = false;
    bool clear = false;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) {
            const QRgb p = text.pixel(x, y);
            red |= p == qRgba(255, 0, 0, 255);
            clear |= qAlpha(p) == 0;
            QVERIFY(qAlpha(p) == 0 || (qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0));
        }
    QVERIFY(red);
    QVERIFY(clear);
}

void TestTextLayer::textTakesTahomaBoldsWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontUnits"); // the sum of Tahoma Bold's advance widths, 2048 to the em
    // Ten digits at 1304 units each give 13040 units, which is 13040 * 18.67 / 2048, about 118.85
    // pixels.
    QTest::newRow("mobile number") << "9876543210" << 10 * 1304;
    // The plus sign takes 1676 units, the seven digits 1304 each and the space 600, 11404 units in
    // all, about 103.9 pixels.
    QTest::newRow("with country code") << "+91 98765" << 1676 + 7 * 1304 + 600;
    QTest::newRow("capitals") << "COLOR COPY" << 1367 + 1577 + 1172 + 1577 + 1487 + 600 + 1367 + 1577 + 1346 + 1373;
}

// The layer is as wide as Tahoma Bold sets the text, the width its placement is
// measured from, and its strokes are heavier than Tahoma's regular ones.
void TestTextLayer::textTakesTahomaBoldsWidth()
{
    QFETCH(QString, text);
    QFETCH(int, fontUnits);
    if (QFontInfo(textLayerFont()).family() != QLatin1String("Tahoma"))
        TESS_SKIP_OR_FAIL("Tahoma (fonts-wine) is not installed");
    // Pixels per em: 14 pt at 96 dpi is 14 * 96 / 72, about 18.67 pixels.
    constexpr double kEmPixels = 14 * 96 / 72.0;
    const double expected = fontUnits * kEmPixels / 2048;
    const QImage layer = renderTextLayer(text);
    // The 1.5-pixel slack allows for the layer width being a whole number of pixels.
    QVERIFY2(std::abs(layer.width() - expected) <= 1.5,
             qPrintable(QStringLiteral("%1 pixels wide, Tahoma Bold sets %2").arg(layer.width()).arg(expected)));

    QFont regular = textLayerFont();
    regular.setBold(false);
    QImage plain(layer.size(), QImage::Format_ARGB32_Premultiplied);
    // The reference image copies the layer's dots per metre, because the pixel size of a
    // point-sized font depends on the device resolution.
    plain.setDotsPerMeterX(layer.dotsPerMeterX());
    plain.setDotsPerMeterY(layer.dotsPerMeterY());
    plain.fill(Qt::transparent);
    {
        QPainter painter(&plain);
        painter.setFont(regular);
        painter.setPen(Qt::red);
        // The baseline is set at the font's ascent, so the regular glyphs start at the top edge
        // just as the rendered layer's do.
        painter.drawText(QPointF(0, QFontMetricsF(regular, &plain).ascent()), text);
    }
    // Counts the pixels that are at least half opaque, so faint anti-aliased edges do not count as
    // ink.
    const auto ink = [](const QImage &image) {
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                covered += qAlpha(image.pixel(x, y)) >= 128;
        return covered;
    };
    // The bold layer must cover more than 1.25 times the regular ink; 400 regular pixels, for
    // example, need more than 500 bold ones.
    QVERIFY2(ink(layer) * 4 > ink(plain) * 5, qPrintable(QStringLiteral("%1 pixels of ink, regular %2").arg(ink(layer)).arg(ink(plain))));
}

void TestTextLayer::placement_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("horizontal") << false;
    QTest::newRow("vertical") << true;
}

void TestTextLayer::placement()
{
    QFETCH(bool, vertical);
    const QString number = QStringLiteral("9876543210");
    imaging::LayeredImage card;
    loadFace(card);
    // The face is copied before the rule runs so that the last checks can prove it was left
    // untouched.
    const QImage faceBefore = card.layer(0).bitmap();

    applyTextLayerRule(card, number, vertical ? TextOrientation::Vertical : TextOrientation::Horizontal);

    QCOMPARE(card.layerCount(), 2);
    // The text goes in as a second layer above the face and becomes the current one.
    QCOMPARE(card.currentLayerIndex(), 1);
    const imaging::Layer &text = card.layer(1);
    const QImage flat = renderTextLayer(number);
    // Turned a quarter counter-clockwise, so that it reads from bottom to top.
    const QImage expected = vertical ? flat.transformed(QTransform().rotate(-90)) : flat;
    // compareImages returns an empty string on a match and a description otherwise, which then
    // becomes the failure message.
    QVERIFY2(compareImages(text.bitmap(), expected).isEmpty(), qPrintable(compareImages(text.bitmap(), expected)));
    // Reads bottom to top: the first letter's column ends at the bottom of the layer.
    if (vertical)
        QCOMPARE(text.Width(), flat.height());
    // The layer's right edge stays 25 pixels inside the 998-pixel face.
    QCOMPARE(text.PosX(), 998 - text.Width() - 25);
    // The layer's top sits one layer height plus 5 pixels below the card's top.
    QCOMPARE(text.PosY(), text.Height() + 5);
    QVERIFY(!text.locked);
    QVERIFY(text.selected);
    QVERIFY(compareImages(card.layer(0).bitmap(), faceBefore).isEmpty()); // the face never turns
    // The rule leaves the card with no selection.
    QVERIFY(!card.hasSelection());
}

void TestTextLayer::replacesTheTopmostLayer_data()
{
    QTest::addColumn<bool>("pastedOnTop");
    QTest::newRow("an earlier text") << false;
    QTest::newRow("a pasted region") << true;
}

void TestTextLayer::replacesTheTopmostLayer()
{
    QFETCH(bool, pastedOnTop);
    imaging::LayeredImage card;
    loadFace(card);
    applyTextLayerRule(card, QStringLiteral("111"), TextOrientation::Horizontal);
    if (pastedOnTop)
        card.addLayer(face(40, 30));
    // The current layer moves back to the face and a selection is set, so the second rule has to
    // find the layer to replace without relying on either.
    card.setCurrentLayer(0);
    card.setSelection(QRect(5, 5, 20, 20));

    applyTextLayerRule(card, QStringLiteral("2222222"), TextOrientation::Vertical);

    // The second text replaces a layer rather than adding one: the count stays 2, or 3 when a
    // pasted face was on top.
    QCOMPARE(card.layerCount(), pastedOnTop ? 3 : 2);
    const QImage expected = renderTextLayer(QStringLiteral("2222222")).transformed(QTransform().rotate(-90));
    QVERIFY(compareImages(card.currentLayer().bitmap(), expected).isEmpty());
    // The new text ends up as the topmost layer and the current one.
    QCOMPARE(card.currentLayerIndex(), card.layerCount() - 1);
    if (pastedOnTop) // the pasted layer went, the first text stays beneath
        QVERIFY(compareImages(card.layer(1).bitmap(), renderTextLayer(QStringLiteral("111"))).isEmpty());
}

void TestTextLayer::restoresTheCursor()
{
    imaging::LayeredImage card;
    loadFace(card, 300, 200);
    applyTextLayerRule(card, QStringLiteral("1"), TextOrientation::Horizontal);
    // Once the rule returns, the application's override-cursor stack is empty.
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestTextLayer)
#include "test_text_layer.moc"
