/*
 * Tests LayerRenderer and the halvedBitmap helper with Qt Test, comparing painted viewports
 * against reference images built independently: a smooth-scaled page, source pixels looked up
 * through ViewGeometry::pixelAt, or a second paint of the same scene. The helpers build test
 * bitmaps and a ViewGeometry, and `render` paints a list of exposed rectangles into a dark grey
 * viewport-sized target, one clipped paint call per rectangle. The cases cover averaging of
 * odd-sized blocks, zooming out and in, seams between tiles, layer opacity and visibility, extreme
 * sizes and zooms, and a stroke in progress passed as a LiveLayer. That last case is checked
 * against a paint of the finished stroke made by a separate renderer instance.
 */
#include "platform/views/Halving.h"
#include "platform/views/LayerRenderer.h"
#include "ImageCompare.h"

#include <QPainter>
#include <QTest>

using namespace tess;
using namespace tess::views;

namespace {

// Smooth gradients: different scaling filters agree on them within a level or two.
QImage gradient(QSize size)
{
    // Each channel ramps linearly with position and stays in 0..254, since x < width; for width
    // 800, x = 400 gives red 400 * 255 / 800 = 127.
    QImage image(size, imaging::kOpaqueFormat);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    return image;
}

// Red changes with every column, green with every row and blue with both, so an image that is
// shifted, flipped or sampled a pixel off no longer matches.
QImage asymmetric(QSize size)
{
    QImage image(size, imaging::kOpaqueFormat);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256));
    return image;
}

// Builds the geometry in the order content size, area, zoom, scroll; the scroll is passed on as a
// QPointF.
ViewGeometry geometry(QSize content, QSize viewport, double zoom, QPoint scroll = {})
{
    ViewGeometry g;
    g.setContentSize(content);
    g.setArea(viewport, 0);
    g.setZoom(zoom);
    g.setScrollPosition(QPointF(scroll));
    return g;
}

QImage render(LayerRenderer &renderer, const imaging::LayeredImage &image, const ViewGeometry &g,
              const std::vector<QRect> &exposures, const LiveLayer &live = {})
{
    // The dark grey fill marks anything the renderer leaves unpainted, so tests can tell the page
    // from the background around it.
    QImage target(g.viewportSize(), QImage::Format_RGB32);
    target.fill(Qt::darkGray);
    QPainter painter(&target);
    for (const QRect &exposed : exposures) {
        // save/restore around each clip keeps one exposure's clip from narrowing the next one's.
        painter.save();
        painter.setClipRect(exposed);
        renderer.paint(painter, image, g, exposed, {}, live);
        painter.restore();
    }
    return target;
}

// `image` with the pixels inside (or outside) `screen` painted over, so that
// only the rest is compared.
QImage only(QImage image, const QRect &screen, bool inside)
{
    // Callers pass both compared images through with the same rectangle, so the magenta areas
    // match exactly and drop out of the comparison.
    QPainter painter(&image);
    if (inside) {
        painter.setClipRegion(QRegion(image.rect()) - screen);
        painter.fillRect(image.rect(), Qt::magenta);
    } else {
        painter.fillRect(screen, Qt::magenta);
    }
    return image;
}

} // namespace

class TestLayerRenderer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void halvedAveragesBlocks_data();
    void halvedAveragesBlocks();
    void zoomedOutMatchesSmoothScale_data();
    void zoomedOutMatchesSmoothScale();
    void zoomedInShowsPixelBlocks();
    void tilesPaintLikeOneWhole_data();
    void tilesPaintLikeOneWhole();
    void layersBlendWithOpacity();
    void extremeShapesAndZooms_data();
    void extremeShapesAndZooms();
    void aStrokesPartsShowAsTheLayerWillHoldThem_data();
    void aStrokesPartsShowAsTheLayerWillHoldThem();
};

void TestLayerRenderer::halvedAveragesBlocks_data()
{
    // Runs the same averaging check on a 24-bit, an opaque 32-bit and a straight-alpha source.
    QTest::addColumn<int>("format");
    QTest::newRow("24-bit page") << int(QImage::Format_RGB888);
    QTest::newRow("32-bit") << int(QImage::Format_RGB32);
    QTest::newRow("straight alpha") << int(QImage::Format_ARGB32);
}

void TestLayerRenderer::halvedAveragesBlocks()
{
    QFETCH(int, format);
    // 5 x 3: the odd last column and row are averaged with themselves.
    QImage src(5, 3, QImage::Format_ARGB32);
    // Only the straight-alpha row varies alpha, from 255 at x = 0 down to 95 at x = 4; the opaque
    // formats keep 255.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            src.setPixel(x, y, qRgba(x * 50, y * 100, (x * y * 17) % 256, format == QImage::Format_ARGB32 ? 255 - x * 40 : 255));
    src = src.convertToFormat(QImage::Format(format));
    const QImage half = halvedBitmap(src);
    // Odd sizes round up: 5 x 3 halves to 3 x 2, so the last column and row come from single
    // source pixels.
    QCOMPARE(half.size(), QSize(3, 2));
    // Source and result are both compared in premultiplied form, so the expected value is the
    // average of premultiplied colours and not of straight ones.
    const QImage pm = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage got = half.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The four pixels of a 2 x 2 block, clamped to column 4 and row 2; for x = 2, y = 1
            // all four are (4, 2), so that output pixel must equal it.
            const QPoint ps[] = {{2 * x, 2 * y}, {std::min(2 * x + 1, 4), 2 * y}, {2 * x, std::min(2 * y + 1, 2)},
                                 {std::min(2 * x + 1, 4), std::min(2 * y + 1, 2)}};
            int sum[4] = {};
            for (QPoint p : ps) {
                const QRgb c = pm.pixel(p);
                sum[0] += qRed(c);
                sum[1] += qGreen(c);
                sum[2] += qBlue(c);
                sum[3] += qAlpha(c);
            }
            const QRgb c = got.pixel(x, y);
            // (sum + 2) / 4 is the block average rounded to nearest; one level of difference is
            // allowed either way.
            QVERIFY(std::abs(qRed(c) - (sum[0] + 2) / 4) <= 1);
            QVERIFY(std::abs(qGreen(c) - (sum[1] + 2) / 4) <= 1);
            QVERIFY(std::abs(qBlue(c) - (sum[2] + 2) / 4) <= 1);
            QVERIFY(std::abs(qAlpha(c) - (sum[3] + 2) / 4) <= 1);
        }
}

void TestLayerRenderer::zoomedOutMatchesSmoothScale_data()
{
    // Zoom is in percent; the row names give the source the renderer is expected to scale from at
    // each level.
    QTest::addColumn<double>("zoom");
    QTest::newRow("75%, from the bitmap") << 75.0;
    QTest::newRow("25%, from a halved copy") << 25.0;
    QTest::newRow("9%, from a twice-halved copy") << 9.0;
}

void TestLayerRenderer::zoomedOutMatchesSmoothScale()
{
    QFETCH(double, zoom);
    imaging::LayeredImage image;
    image.currentLayer().setBitmap(gradient(QSize(800, 600)));
    LayerRenderer renderer;
    const ViewGeometry g = geometry(QSize(800, 600), QSize(800, 600), zoom);
    const QImage shot = render(renderer, image, g, {QRect(QPoint(0, 0), g.viewportSize())});

    // The page's rectangle on screen; at 75 the 800 x 600 page covers about 600 x 450 of the 800 x
    // 600 viewport.
    const QRect shown = g.imageToScreen(QRectF(0, 0, 800, 600)).toRect();
    const QImage expected = gradient(QSize(800, 600)).scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage part = shot.copy(shown);
    // compareImages returns an empty string on a match and a description otherwise; here each
    // channel may differ by up to 3. The check after it needs the page to start at least one pixel
    // in from the left edge.
    QVERIFY2(compareImages(part, expected, 3).isEmpty(), qPrintable(compareImages(part, expected, 3)));
    // Around the page, the background stays.
    QCOMPARE(shot.pixelColor(shown.left() - 1, shown.top()), QColor(Qt::darkGray));
}

void TestLayerRenderer::zoomedInShowsPixelBlocks()
{
    imaging::LayeredImage image;
    const QImage page = asymmetric(QSize(200, 150));
    image.currentLayer().setBitmap(page);
    LayerRenderer renderer;
    // At 300 % with scroll (31, 47), every sampled screen pixel must equal exactly the source
    // pixel pixelAt maps it to, with no smoothing between them.
    const ViewGeometry g = geometry(QSize(200, 150), QSize(300, 200), 300.0, QPoint(31, 47));
    const QImage shot = render(renderer, image, g, {QRect(0, 0, 300, 200)});
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 5) {
            const QPoint pixel = g.pixelAt(QPoint(x, y));
            QCOMPARE(shot.pixel(x, y), page.pixel(pixel));
        }
}

void TestLayerRenderer::tilesPaintLikeOneWhole_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    // Zooms below, at and above 100 % with odd scroll offsets, so tile edges fall inside source
    // pixels at most zooms.
    QTest::newRow("37%") << 37.0 << QPoint(13, 29);
    QTest::newRow("100%") << 100.0 << QPoint(57, 11);
    QTest::newRow("150%") << 150.0 << QPoint(101, 77);
    QTest::newRow("333%") << 333.0 << QPoint(417, 222);
}

void TestLayerRenderer::tilesPaintLikeOneWhole()
{
    // Repainting only exposed rectangles (scrolling, selection outline) must not
    // leave seams: tile by tile gives what one whole paint gives.
    QFETCH(double, zoom);
    // The tiles are 29 x 23, a size that divides neither the viewport nor the scaled pixel size,
    // so their edges cut through pixels and through the second layer.
    QFETCH(QPoint, scroll);
    imaging::LayeredImage image;
    image.currentLayer().setBitmap(asymmetric(QSize(500, 400)));
    // A 61 x 37 layer shown at width 90 and placed at (123, 77), so the tiles also cut across a
    // layer stretched in one direction.
    imaging::Layer pasted(asymmetric(QSize(61, 37)));
    pasted.setPosX(123);
    pasted.setPosY(77);
    pasted.setWidth(90);
    image.addLayer(pasted);
    LayerRenderer renderer;
    const ViewGeometry g = geometry(QSize(500, 400), QSize(320, 240), zoom, scroll);
    const QImage whole = render(renderer, image, g, {QRect(0, 0, 320, 240)});
    std::vector<QRect> tiles;
    // Steps of 29 reach x = 319 and steps of 23 reach y = 230, so the last tiles pass the viewport
    // edge and every pixel is covered.
    for (int y = 0; y < 240; y += 23)
        for (int x = 0; x < 320; x += 29)
            tiles.emplace_back(x, y, 29, 23);
    const QImage tiled = render(renderer, image, g, tiles);
    // No tolerance: the tiled and whole paints must match pixel for pixel.
    QVERIFY2(compareImages(tiled, whole).isEmpty(), qPrintable(compareImages(tiled, whole)));
}

void TestLayerRenderer::layersBlendWithOpacity()
{
    imaging::LayeredImage image;
    QImage white(QSize(40, 40), imaging::kOpaqueFormat);
    white.fill(Qt::white);
    image.currentLayer().setBitmap(white);
    // A 20 x 20 black at alpha 128; the visible copy sits at (10, 10), and the hidden copy stays
    // at (0, 0), over pixel (5, 5).
    QImage black(QSize(20, 20), imaging::kAlphaFormat);
    black.fill(qRgba(0, 0, 0, 128));
    imaging::Layer half(black);
    half.setPosX(10);
    half.setPosY(10);
    half.opacity = 128;
    image.addLayer(half);
    imaging::Layer hidden(black);
    hidden.visible = false;
    image.addLayer(hidden);
    LayerRenderer renderer;
    const ViewGeometry g = geometry(QSize(40, 40), QSize(40, 40), 100.0);
    // 255 times three quarters is about 191, with two levels allowed for rounding. Pixel (5, 5)
    // lies under the hidden layer only, so it staying white shows that hidden layers are skipped.
    const QImage shot = render(renderer, image, g, {QRect(0, 0, 40, 40)});
    // Alpha 1/2 times opacity 1/2: a quarter black over white.
    QVERIFY(std::abs(qRed(shot.pixel(20, 20)) - 191) <= 2);
    QCOMPARE(shot.pixel(5, 5), qRgb(255, 255, 255));
}

void TestLayerRenderer::extremeShapesAndZooms_data()
{
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<QSize>("display");
    QTest::addColumn<double>("zoom");
    // Limits of the zoom range with degenerate bitmaps; the last column gives the size the layer
    // is displayed at, so 400 x 4 shown as 200 x 300 is squeezed across and stretched down.
    QTest::newRow("one pixel, far out") << QSize(1, 1) << QSize(1, 1) << ViewGeometry::kMinZoom;
    QTest::newRow("a line, far out") << QSize(3000, 1) << QSize(3000, 1) << ViewGeometry::kMinZoom;
    QTest::newRow("squeezed and stretched, far in") << QSize(400, 4) << QSize(200, 300) << ViewGeometry::kMaxZoom;
    QTest::newRow("one pixel, far in") << QSize(1, 1) << QSize(1, 1) << ViewGeometry::kMaxZoom;
}

void TestLayerRenderer::extremeShapesAndZooms()
{
    // Paints, without hanging or growing huge copies, whatever the shape and zoom.
    QFETCH(QSize, bitmap);
    QFETCH(QSize, display);
    QFETCH(double, zoom);
    imaging::LayeredImage image;
    QImage white(bitmap, imaging::kOpaqueFormat);
    white.fill(Qt::white);
    image.currentLayer().setBitmap(white);
    image.currentLayer().setWidth(display.width());
    image.currentLayer().setHeight(display.height());
    LayerRenderer renderer;
    // The content size is the bitmap's, while the layer is displayed at `display`.
    const ViewGeometry g = geometry(bitmap, QSize(64, 48), zoom);
    const QImage shot = render(renderer, image, g, {QRect(0, 0, 64, 48)});
    // The centre of the displayed layer is checked only when it falls inside the 64 x 48 viewport,
    // which at the zoom limits it may not.
    const QPoint inside = g.imageToScreen(QRectF(0, 0, display.width(), display.height())).center().toPoint();
    if (QRect(0, 0, 64, 48).contains(inside))
        QCOMPARE(shot.pixel(inside), qRgb(255, 255, 255));
}

void TestLayerRenderer::aStrokesPartsShowAsTheLayerWillHoldThem_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<bool>("exact"); ///< else as much ink as once the layer holds it
    // Shrunk, a line a pixel wide is a faint tint once averaged into the scaled
    // copy. Picked out point by point while painted, it would show dark or not
    // at all, and change when the stroke ends; averaged as the copy is, it may
    // sit a pixel off, but shows as much ink.
    QTest::newRow("a thin line at 25 %") << 25.0 << false << false;
    // Zooms of 25 and 37 scale the page down and are checked by ink; at 100 % the thin line is
    // checked pixel for pixel.
    QTest::newRow("a thin line at 37 %") << 37.0 << false << false;
    QTest::newRow("a thin line at 100 %") << 100.0 << false << true;
    QTest::newRow("erased at 50 %") << 50.0 << true << false;
    QTest::newRow("erased at 200 %") << 200.0 << true << true;
}

void TestLayerRenderer::aStrokesPartsShowAsTheLayerWillHoldThem()
{
    // Grey on top of a patterned layer; a stroke changes a band of the grey: a
    // black line a pixel wide, or the grey erased so that the pattern beneath
    // shows.
    QFETCH(double, zoom);
    QFETCH(bool, erase);
    QFETCH(bool, exact);
    const QSize size(512, 320);
    // The band is 384 x 128 at (64, 64); the stroke stays 6 pixels inside it across and, when
    // erasing, 4 inside it down, and the line lies on row 101.
    const QRect band(64, 64, 384, 128);
    imaging::LayeredImage image;
    image.currentLayer().setBitmap(asymmetric(size));
    QImage grey(size, imaging::kAlphaFormat);
    grey.fill(qRgb(128, 128, 128));
    image.addLayer(grey);
    QImage stroked = image.layer(1).bitmap();
    for (int x = band.left() + 6; x < band.right() - 6; ++x) {
        // Masking with 0x00ffffff keeps the colour and clears alpha, so the grey becomes fully
        // transparent there.
        if (erase)
            for (int y = band.top() + 4; y < band.bottom() - 4; ++y)
                stroked.setPixel(x, y, stroked.pixel(x, y) & 0x00ffffffu);
        else
            stroked.setPixel(x, 101, qRgb(0, 0, 0));
    }
    // `after` holds the same two layers with the stroke applied: the picture the live view must
    // agree with.
    imaging::LayeredImage after;
    after.currentLayer().setBitmap(image.layer(0).bitmap());
    after.addLayer(stroked);
    // The stroke's picture holds nothing outside its changed parts.
    QImage live(size, imaging::kAlphaFormat);
    // Magenta fills the picture outside the band, so any use of it beyond the changed region would
    // show in the outside comparison.
    live.fill(Qt::magenta);
    {
        QPainter painter(&live);
        // Source mode copies the erased, transparent pixels as they are instead of blending them
        // onto the magenta.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(band.topLeft(), stroked.copy(band));
    }
    const QRegion changed(band);

    const ViewGeometry g = geometry(size, QSize(300, 200), zoom, QPoint(10, 7));
    // Three exposures covering the 300 x 200 viewport unevenly, so the live stroke is also painted
    // piece by piece.
    const std::vector<QRect> pieces = {QRect(0, 0, 300, 90), QRect(0, 90, 130, 110), QRect(130, 90, 170, 110)};
    LayerRenderer renderer;
    // The first LiveLayer value, 1, matches layer(1), the grey layer the stroke changes.
    const QImage shown = render(renderer, image, g, pieces, LiveLayer{1, &live, &changed});
    // The references come from a separate renderer instance, painting each scene whole without a
    // live stroke.
    LayerRenderer fresh;
    const QImage before = render(fresh, image, g, {QRect(0, 0, 300, 200)});
    const QImage willHold = render(fresh, after, g, {QRect(0, 0, 300, 200)});
    // toAlignedRect rounds outwards, so onScreen covers every screen pixel the band touches.
    const QRect onScreen = g.imageToScreen(QRectF(band)).toAlignedRect();
    // Beyond the band: the layer as it was, exactly.
    const QRect around = onScreen.adjusted(-2, -2, 2, 2);
    // Outside a 2-pixel margin around the band, the live paint must equal the paint before the
    // stroke exactly.
    const QString outsideDiffers = compareImages(only(shown, around, false), only(before, around, false));
    QVERIFY2(outsideDiffers.isEmpty(), qPrintable(outsideDiffers));
    // Within it: as the layer will look once it holds the stroke.
    const QRect within = onScreen.adjusted(2, 2, -2, -2) & QRect(QPoint(0, 0), g.viewportSize());
    // Inside, 2 pixels are trimmed from each side and the result clipped to the viewport, so the
    // border pixels where scaling mixes band and surroundings are left out.
    if (exact) {
        const QString insideDiffers = compareImages(only(shown, within, true), only(willHold, within, true));
        QVERIFY2(insideDiffers.isEmpty(), qPrintable(insideDiffers));
        return;
    }
    // Ink is the signed sum, over `within`, of how much darker a picture is than `before` in grey
    // levels; a dark line adds to it, and an erased area adds wherever the pattern beneath is
    // darker than the grey.
    auto ink = [&](const QImage &picture) {
        qint64 sum = 0;
        for (int y = within.top(); y <= within.bottom(); ++y)
            for (int x = within.left(); x <= within.right(); ++x)
                sum += qGray(before.pixel(x, y)) - qGray(picture.pixel(x, y));
        return double(sum);
    };
    // A ratio of 1 means the live paint shows as much ink as the finished layer; up to 5 % either
    // way passes.
    const double ratio = ink(shown) / ink(willHold);
    QVERIFY2(std::abs(ratio - 1.0) < 0.05, qPrintable(QString("ink while painted / after: %1").arg(ratio)));
}

QTEST_APPLESS_MAIN(TestLayerRenderer)
#include "test_layer_renderer.moc"
