// Strokes on small pictures, one row per mode, blend and build-up mode, each
// with the pixels it must leave, worked out by hand from the brush profile and
// the blend formulas (the arithmetic is in the comments).
#include "ImageCompare.h"
#include "PaintTestKit.h"

#include <QTest>

#include <functional>

using namespace tess;
using namespace tess::paint;
using namespace painttest;

namespace {

// State for one case, made fresh in each run of pixels(): the layer being painted, a second
// picture that clone cases can use as their source, and the engine that paints.
struct Fixture
{
    imaging::LayeredImage image;
    imaging::LayeredImage source;
    BrushEngine engine;
};

// One required pixel. pixels() writes each one over a copy of the starting picture, so any pixel
// not listed must come out unchanged.
struct Expect
{
    QPoint at;
    QRgb value;
};

// One data row of the test. The constructor covers the common fields; tolerance and between are
// set afterwards by the cases that need them.
struct PixelCase
{
    using Step = std::function<void(Fixture &)>;

    // Defaults give a plain colour stroke with no setup, no strokes and no listed pixels. Such a
    // case requires the picture to come through unchanged.
    PixelCase(const char *name, QImage picture, tpemode mode = pemColor, Step setup = {},
              std::vector<Path> strokes = {}, std::vector<Expect> expect = {})
        : name(name)
        , picture(std::move(picture))
        , mode(mode)
        , setup(std::move(setup))
        , strokes(std::move(strokes))
        , expect(std::move(expect))
    {
    }

    // Points at a string literal. pixels_data() uses it as the QTest row name, and the cases live
    // in a static vector.
    const char *name;
    QImage picture;
    tpemode mode;
    // Runs once, after Init and before the expected picture is copied. Anything it changes in the
    // layer therefore counts as the starting state.
    Step setup;
    std::vector<Path> strokes;
    std::vector<Expect> expect; ///< every other pixel stays as it was
    // Passed to compareImages. At 0, every pixel must match exactly.
    int tolerance = 0;
    Step between; ///< runs before every stroke but the first
};

QRgb grey(int v)
{
    return qRgb(v, v, v);
}

// The pixels at offsets (+-dx, +-dy) and (+-dy, +-dx) from `centre`.
std::vector<Expect> ring(QPoint centre, int dx, int dy, QRgb value)
{
    // The eight signed offsets repeat when dx == dy or when one of them is 0. For example, (1, 0)
    // yields four pixels and (0, 0) yields only the centre. Each pixel is still kept once.
    std::vector<Expect> out;
    const QPoint offsets[] = {{dx, dy}, {-dx, dy}, {dx, -dy}, {-dx, -dy}, {dy, dx}, {-dy, dx}, {dy, -dx}, {-dy, -dx}};
    for (QPoint o : offsets) {
        const QPoint at = centre + o;
        if (std::none_of(out.begin(), out.end(), [&](const Expect &e) { return e.at == at; }))
            out.push_back({at, value});
    }
    return out;
}

// Joins several rings around one centre. Each tuple is (dx, dy, value).
std::vector<Expect> rings(QPoint centre, std::initializer_list<std::tuple<int, int, QRgb>> list)
{
    std::vector<Expect> out;
    for (const auto &[dx, dy, value] : list)
        for (const Expect &e : ring(centre, dx, dy, value))
            out.push_back(e);
    return out;
}

void colour(Fixture &f, QRgb c)
{
    f.engine.Params_Color.Color = QColor::fromRgb(c);
}

const QRgb kBase = qRgb(200, 100, 50);
const QRgb kPaint = qRgb(100, 150, 250);

// A single dab at (1, 1) on a 4 x 4 picture. Only that pixel is listed, so the dab under
// exactSettings must touch one pixel and leave the other fifteen at base.
PixelCase blendCase(const char *name, Blend blend, QRgb expected, QRgb base = kBase, int transparence = 0,
                    bool alphaEdit = true)
{
    // ARGB32, so a base with alpha below 255 keeps that alpha for the transparent-picture cases.
    PixelCase c{name, solid(4, 4, base, QImage::Format_ARGB32)};
    c.setup = [=](Fixture &f) {
        colour(f, kPaint);
        f.engine.Params_Paint.BlendMode = blend;
        f.engine.Params_Paint.Transparence = transparence;
        f.engine.Params_Paint.EnableEditAlphaChannel = alphaEdit;
    };
    c.strokes = {{px(1, 1)}};
    c.expect = {{{1, 1}, expected}};
    // The Colorize expectation comes from half values (78.5, 128.5, 228.5), so rounding either way
    // must pass.
    c.tolerance = blend == blmredeye ? 1 : 0;
    return c;
}

// White 6 x 5 picture painted at strength 128. With resetBetween, Session_Reset runs before every
// stroke after the first.
PixelCase buildUpCase(const char *name, BuildUp mode, std::vector<Path> strokes, std::vector<Expect> expect,
                      bool resetBetween = false)
{
    PixelCase c{name, solid(6, 5, 0xffffffff)};
    c.setup = [=](Fixture &f) {
        f.engine.Params_Paint.SessionMode = mode;
        f.engine.Params_Paint.Transparence = 127; // strength 128
    };
    c.strokes = std::move(strokes);
    c.expect = std::move(expect);
    if (resetBetween)
        c.between = [](Fixture &f) { f.engine.Session_Reset(); };
    return c;
}

// The source is the picture being painted. A target pixel p reads the source at p + SrcPoint -
// TgtPoint.
void cloneFromSelf(Fixture &f, QPoint src, QPoint tgt)
{
    f.engine.Params_Cloning.SrcImageEn = &f.image;
    f.engine.Params_Cloning.SrcPoint = src;
    f.engine.Params_Cloning.TgtPoint = tgt;
}

void addBrushCases(std::vector<PixelCase> &cases)
{
    // Odd sizes put the dab centre (5, 5) or (8, 8) in the middle, with the whole dab inside the
    // picture.
    const QImage white11 = solid(11, 11, 0xffffffff);
    const QImage white17 = solid(17, 17, 0xffffffff);

    // Hard edge, radius 2: coverage clamp(2.5 - d, 0, 1). d <= 1.5 black; d = 2:
    // 0.5 -> strength 128 -> 255 * 127 / 255 = 127; d = sqrt 5: 0.264 -> 67 -> 188.
    PixelCase hard{"hard dab profile", white11};
    hard.setup = [](Fixture &f) { f.engine.Params_Paint.Radius = 2; };
    hard.strokes = {{px(5, 5)}};
    // At (1, 1), d = sqrt 2 ~ 1.41 <= 1.5, so full coverage. At (2, 2), d = sqrt 8 ~ 2.83 > 2.5,
    // so nothing, and those pixels stay white.
    hard.expect = rings({5, 5}, {{0, 0, grey(0)}, {1, 0, grey(0)}, {1, 1, grey(0)}, {2, 0, grey(127)}, {2, 1, grey(188)}});
    cases.push_back(hard);

    // Radius 4, feather 50: full to d = 2, straight fade to d = 4.
    // d = sqrt 5: 0.882 -> 225 -> 30; sqrt 8: 0.586 -> 149 -> 106; 3: 0.5 -> 127;
    // sqrt 10: 0.419 -> 107 -> 148; sqrt 13: 0.197 -> 50 -> 205.
    PixelCase feather{"feathered dab, straight fade", white17};
    feather.setup = [](Fixture &f) {
        f.engine.Params_Paint.Radius = 4;
        f.engine.Params_Paint.Feather = 50;
    };
    feather.strokes = {{px(8, 8)}};
    feather.expect = rings({8, 8}, {{0, 0, grey(0)}, {1, 0, grey(0)}, {1, 1, grey(0)}, {2, 0, grey(0)},
                                    {2, 1, grey(30)}, {2, 2, grey(106)}, {3, 0, grey(127)}, {3, 1, grey(148)},
                                    {3, 2, grey(205)}});
    // The fractional coverages round to the nearest step, so each value may be off by one.
    feather.tolerance = 1;
    cases.push_back(feather);

    // The same with Gradation 100, smoothstep 3t^2 - 2t^3 of t = (d - 2) / 2:
    // sqrt 5: g 0.0385 -> 245 -> 10; sqrt 8: 0.3726 -> 160 -> 95; 3: 0.5 -> 127;
    // sqrt 10: 0.6206 -> 97 -> 158; sqrt 13: 0.8987 -> 26 -> 229.
    PixelCase smooth{"feathered dab, smooth fade", white17};
    smooth.setup = [](Fixture &f) {
        f.engine.Params_Paint.Radius = 4;
        f.engine.Params_Paint.Feather = 50;
        f.engine.Params_Paint.Gradation = 100;
    };
    smooth.strokes = {{px(8, 8)}};
    smooth.expect = rings({8, 8}, {{0, 0, grey(0)}, {1, 0, grey(0)}, {1, 1, grey(0)}, {2, 0, grey(0)},
                                   {2, 1, grey(10)}, {2, 2, grey(95)}, {3, 0, grey(127)}, {3, 1, grey(158)},
                                   {3, 2, grey(229)}});
    smooth.tolerance = 1;
    cases.push_back(smooth);

    // No setup, so the radius is whatever exactSettings leaves. Only the centre may turn black.
    cases.push_back({"radius 0 is one pixel at full strength", solid(5, 5, 0xffffffff), pemColor, nullptr,
                     {{px(2, 2)}}, {{{2, 2}, grey(0)}}});
}

void addBrushPictureCases(std::vector<PixelCase> &cases)
{
    // A 4 x 4 brush picture, black on its left half, centred on the dab.
    auto halfBlack = [] {
        QImage brush = solid(4, 4, 0xffffffff);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x)
                brush.setPixel(x, y, qRgb(0, 0, 0));
        return brush;
    };
    PixelCase picture{"brush picture replaces the round shape", solid(20, 20, 0xffffffff)};
    picture.setup = [=](Fixture &f) {
        f.engine.Params_Paint.Radius = 2;
        f.engine.Params_Paint.BrushBitmap = halfBlack();
    };
    picture.strokes = {{px(10, 10)}};
    // The black block at x 9..10, y 9..12 puts the brush picture's top-left at (9, 9). Its white
    // half lands on white, so nothing else changes.
    for (int y = 9; y <= 12; ++y)
        for (int x = 9; x <= 10; ++x)
            picture.expect.push_back({{x, y}, grey(0)});
    cases.push_back(picture);

    // Moving down turns the picture a quarter clockwise: its black half on top.
    PixelCase turned{"brush picture turns with the stroke", solid(20, 20, 0xffffffff)};
    turned.setup = [=](Fixture &f) {
        f.engine.Params_Paint.Radius = 2;
        f.engine.Params_Paint.BrushBitmap = halfBlack();
        f.engine.Params_Paint.RotateBrush = true;
        f.engine.Params_Paint.LargeSteps = true;
    };
    // With LargeSteps there is one dab at each of the two samples. The first dab is left unturned:
    // a vertical black strip at x 4..5, y 4..7. The second is turned: a horizontal strip at x
    // 4..7, y 14..15.
    turned.strokes = {{px(5, 5), px(5, 15)}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            turned.expect.push_back({{4 + j, 4 + i}, grey(0)});
            turned.expect.push_back({{4 + i, 14 + j}, grey(0)});
        }
    cases.push_back(turned);
}

void addStrokeCases(std::vector<PixelCase> &cases)
{
    // Dabs every 3 pixels from the press; the distance left over carries into the
    // next segment; large steps put one dab at each sample.
    auto spaced = [](const char *name, Path path, std::vector<int> xs, bool large) {
        PixelCase c{name, solid(16, 3, 0xffffffff)};
        c.setup = [large](Fixture &f) {
            f.engine.Params_Paint.Step = 3;
            f.engine.Params_Paint.LargeSteps = large;
        };
        c.strokes = {std::move(path)};
        for (int x : xs)
            c.expect.push_back({{x, 1}, grey(0)});
        return c;
    };
    cases.push_back(spaced("step spacing", {px(0, 1), px(12, 1)}, {0, 3, 6, 9, 12}, false));
    // There is a dab at 0. The segment to 2 leaves 1 pixel before the next dab is due, so dabs
    // follow at 3 and 6. Sample 7 is 1 past 6 and gets none.
    cases.push_back(spaced("spacing carried across samples", {px(0, 1), px(2, 1), px(7, 1)}, {0, 3, 6}, false));
    cases.push_back(spaced("large steps: a dab per sample", {px(0, 1), px(2, 1), px(7, 1)}, {0, 2, 7}, true));

    // Strength 128 on white: one application 255 * 127 / 255 = 127, a second
    // one 127 * 127 / 255 = 63.
    const Path twice = {px(2, 2), px(3, 2), px(2, 2)};
    cases.push_back(buildUpCase("Always: two strokes build up", sm_IgnoreSessionMemory, {{px(2, 2)}, {px(2, 2)}},
                                {{{2, 2}, grey(63)}}));
    cases.push_back(buildUpCase("Always: overlapping dabs build up", sm_IgnoreSessionMemory, {twice},
                                {{{2, 2}, grey(63)}, {{3, 2}, grey(127)}}));
    // Session memory holds (2, 2) to a single application for the rest of the stroke.
    cases.push_back(buildUpCase("At each next: overlapping dabs do not build up", sm_KeepSessionMemory_UntilNext,
                                {twice}, {{{2, 2}, grey(127)}, {{3, 2}, grey(127)}}));
    cases.push_back(buildUpCase("At each next: the next stroke paints on top", sm_KeepSessionMemory_UntilNext,
                                {{px(2, 2)}, {px(2, 2)}}, {{{2, 2}, grey(63)}}));
    // The memory outlives the stroke, so (2, 2) stays at 127. (3, 2) is new in the second stroke
    // and gets its one application.
    cases.push_back(buildUpCase("Never: a second stroke does not build up", sm_KeepSessionMemory_UntilManualReset,
                                {{px(2, 2)}, {px(2, 2), px(3, 2)}}, {{{2, 2}, grey(127)}, {{3, 2}, grey(127)}}));
    cases.push_back(buildUpCase("Never: after a reset it does", sm_KeepSessionMemory_UntilManualReset,
                                {{px(2, 2)}, {px(2, 2)}}, {{{2, 2}, grey(63)}}, true));
}

void addCloneCases(std::vector<PixelCase> &cases)
{
    // Clone: pixel p takes the pattern at p + (2, 5) - (12, 5), pattern (10x, 20y, 100).
    PixelCase clone{"clone at the offset", pattern(20, 8), pemClone};
    clone.setup = [](Fixture &f) { cloneFromSelf(f, {2, 5}, {12, 5}); };
    clone.strokes = {{px(12, 5), px(14, 5)}};
    clone.expect = {{{12, 5}, qRgb(20, 100, 100)}, {{13, 5}, qRgb(30, 100, 100)}, {{14, 5}, qRgb(40, 100, 100)}};
    cases.push_back(clone);

    // Same source and target as clone. The second stroke at (15, 3) reads (5, 3), pattern (50, 60,
    // 100), so the offset (-10, 0) still holds.
    PixelCase carried{"clone offset carried to the next stroke", pattern(20, 8), pemClone};
    carried.setup = clone.setup;
    carried.strokes = {{px(12, 5)}, {px(15, 3)}};
    carried.expect = {{{12, 5}, qRgb(20, 100, 100)}, {{15, 3}, qRgb(50, 60, 100)}};
    cases.push_back(carried);

    // Another picture's current layer lies at (3, 2): its image point (7, 4) is
    // its bitmap's (4, 2), pattern (40, 40, 100).
    PixelCase other{"clone from another picture's layer at its position", solid(10, 10, 0xffffffff), pemClone};
    other.setup = [](Fixture &f) {
        // The black base layer lies under the patterned one. A black result would mean the base
        // was read rather than the added layer.
        f.source.currentLayer().setBitmap(solid(30, 30, 0xff000000));
        imaging::Layer layer(pattern(10, 10));
        layer.setPosX(3);
        layer.setPosY(2);
        f.source.addLayer(layer);
        f.engine.Params_Cloning.SrcImageEn = &f.source;
        f.engine.Params_Cloning.SrcPoint = {7, 4};
        f.engine.Params_Cloning.TgtPoint = {1, 1};
    };
    other.strokes = {{px(1, 1)}};
    other.expect = {{{1, 1}, qRgb(40, 40, 100)}};
    cases.push_back(other);

    // Offset (-5, -5) sends the dab at (2, 2) to (-3, -3), outside the picture. No pixel is
    // listed.
    PixelCase outside{"clone source outside the picture paints nothing", pattern(8, 8), pemClone};
    outside.setup = [](Fixture &f) { cloneFromSelf(f, {0, 0}, {5, 5}); };
    outside.strokes = {{px(2, 2)}};
    cases.push_back(outside);

    // Alpha editing on: a transparent pixel takes the source's pixel, opaque.
    PixelCase overErased{"clone over erased pixels makes them opaque", solid(6, 6, 0, QImage::Format_ARGB32), pemClone};
    overErased.setup = [](Fixture &f) {
        f.source.currentLayer().setBitmap(pattern(6, 6));
        f.engine.Params_Cloning.SrcImageEn = &f.source;
    };
    overErased.strokes = {{px(2, 2)}};
    overErased.expect = {{{2, 2}, qRgb(20, 40, 100)}};
    cases.push_back(overErased);
}

void addAlphaAndAreaCases(std::vector<PixelCase> &cases)
{
    const QImage white11 = solid(11, 11, 0xffffffff);

    // Erase: alpha * (1 - a); restore: alpha + (255 - alpha) a; colours stay.
    cases.push_back({"erase", pattern(6, 6), pemEraseLayer, nullptr, {{px(2, 2)}}, {{{2, 2}, qRgba(20, 40, 100, 0)}}});
    // Strength 128: 255 * (1 - 128/255) = 127.
    cases.push_back({"erase at strength 128", pattern(6, 6), pemEraseLayer,
                     [](Fixture &f) { f.engine.Params_Paint.Transparence = 127; }, {{px(2, 2)}},
                     {{{2, 2}, qRgba(20, 40, 100, 127)}}});
    PixelCase restore{"erase, then restore at strength 128", pattern(6, 6), pemEraseLayer};
    restore.strokes = {{px(2, 2)}, {px(2, 2)}};
    // The first stroke erases (2, 2) to alpha 0. The engine is then set up again in restore mode
    // at strength 128: 0 + 255 * 128/255 = 128.
    restore.between = [](Fixture &f) {
        f.engine.Init(&f.image, pemRestoreLayer);
        f.engine.Params_Paint.Transparence = 127;
    };
    restore.expect = {{{2, 2}, qRgba(20, 40, 100, 128)}};
    cases.push_back(restore);

    // Strength 0 lists no pixel, so the white picture must survive unchanged while still ending in
    // ARGB32.
    cases.push_back({"opacity 0 leaves the colours and adds opaque alpha", solid(4, 4, 0xffffffff), pemColor,
                     [](Fixture &f) { f.engine.Params_Paint.Transparence = 255; }, {{px(1, 1)}}, {}});

    // The selection (5..7, 5..7) cuts the hard radius-2 dab at (5, 5).
    PixelCase selected{"selection confines the dab", white11};
    selected.setup = [](Fixture &f) {
        f.engine.Params_Paint.Radius = 2;
        // QRect(5, 5, 3, 3) covers x and y 5..7, which is the dab's lower-right quarter. Hard-dab
        // pixels outside it stay white.
        f.image.setSelection(QRect(5, 5, 3, 3));
    };
    selected.strokes = {{px(5, 5)}};
    selected.expect = {{{5, 5}, grey(0)}, {{6, 5}, grey(0)}, {{5, 6}, grey(0)}, {{6, 6}, grey(0)},
                       {{7, 5}, grey(127)}, {{5, 7}, grey(127)}, {{7, 6}, grey(188)}, {{6, 7}, grey(188)}};
    cases.push_back(selected);

    // Selective: the first dab lands on red; blue within the brush stays.
    QImage halves = solid(12, 5, qRgb(250, 0, 0));
    for (int y = 0; y < 5; ++y)
        for (int x = 6; x < 12; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 250));
    PixelCase selective{"selective painting keeps to the first colour", halves};
    selective.setup = [](Fixture &f) {
        f.engine.Params_Paint.Selective = true;
        f.engine.Params_Paint.SelTolerance = 10;
    };
    // The stroke crosses into blue, but only x 3..5 on red turn black. Blue is far beyond
    // tolerance 10 from the first colour met.
    selective.strokes = {{px(3, 2), px(9, 2)}};
    for (int x = 3; x <= 5; ++x)
        selective.expect.push_back({{x, 2}, grey(0)});
    cases.push_back(selective);
}

void addBlendCases(std::vector<PixelCase> &cases)
{
    // Blends of paint (100, 150, 250) on (200, 100, 50), W3C per channel.
    cases.push_back(blendCase("Normal", blmnormal, kPaint));
    cases.push_back(blendCase("Average: (b + s) / 2", blmaverage, qRgb(150, 125, 150)));
    // color: s + Lum(b) - Lum(s) = s + 124.5 - 146 = (78.5, 128.5, 228.5).
    cases.push_back(blendCase("Colorize: paint hue at picture luminosity", blmredeye, qRgb(79, 129, 229)));
    // overlay by b: 200 -> screen(100, 145) = 188; 100 -> 2*150*100/255 = 118; 50 -> 98.
    cases.push_back(blendCase("Overlay", blmoverlay, qRgb(188, 118, 98)));
    // hard light by s: 100 -> 2*200*100/255 = 157; 150 -> screen(100, 45) = 127; 250 -> screen(50, 245) = 247.
    cases.push_back(blendCase("Hardlight", blmhardlight, qRgb(157, 127, 247)));
    // 200*100/255 = 78.4, 100*150/255 = 58.8, 50*250/255 = 49.0.
    cases.push_back(blendCase("Multiply: bs", blmmultiply, qRgb(78, 59, 49)));
    // 200+100-78 = 222, 100+150-59 = 191, 50+250-49 = 251.
    cases.push_back(blendCase("Screen: b + s - bs", blmscreen, qRgb(222, 191, 251)));
    cases.push_back(blendCase("Difference: |b - s|", blmdifference, qRgb(100, 50, 200)));
    // b + (s - b) * 128/255: 200 - 50.2 = 150, 100 + 25.1 = 125, 50 + 100.4 = 150.
    cases.push_back(blendCase("Normal at strength 128", blmnormal, qRgb(150, 125, 150), kBase, 127));
    // Alpha 0 below means the paint shows as it is, and the pixel becomes opaque.
    cases.push_back(
        blendCase("Multiply over a transparent picture takes the paint", blmmultiply, qRgba(100, 150, 250, 255),
                  qRgba(200, 100, 50, 0)));
    // (1 - 128/255) s + 128/255 bs = (89, 104, 149).
    cases.push_back(blendCase("Multiply over a half-transparent picture", blmmultiply, qRgb(89, 104, 149),
                              qRgba(200, 100, 50, 128)));
    // The colour becomes the paint's, but alpha stays at 0.
    cases.push_back(blendCase("Alpha editing off keeps alpha", blmnormal, qRgba(100, 150, 250, 0),
                              qRgba(200, 100, 50, 0), 0, false));
}

void addOtherModeCases(std::vector<PixelCase> &cases)
{
    // A 2 x 2 texture tiled from the picture's corner; row 1 is blue, white.
    PixelCase texture{"texture tiles from the corner", solid(6, 3, 0xff000000), pemTexture};
    texture.setup = [](Fixture &f) {
        // A 24-bit texture, so the texture does not need an alpha channel.
        QImage tex(2, 2, QImage::Format_RGB888);
        tex.setPixel(0, 0, qRgb(255, 0, 0));
        tex.setPixel(1, 0, qRgb(0, 255, 0));
        tex.setPixel(0, 1, qRgb(0, 0, 255));
        tex.setPixel(1, 1, qRgb(255, 255, 255));
        f.engine.Params_Texture.TextureBitmap = tex;
    };
    texture.strokes = {{px(0, 1), px(4, 1)}};
    for (int x = 0; x <= 4; ++x)
        texture.expect.push_back({{x, 1}, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 255)});
    cases.push_back(texture);

    cases.push_back({"history paints its picture back", pattern(6, 6), pemHistory,
                     [](Fixture &f) { f.engine.Params_History.HistoryBitmap = solid(6, 6, qRgb(9, 8, 7)); },
                     {{px(3, 3)}}, {{{3, 3}, qRgb(9, 8, 7)}}});

    // One dab at (2, 2) with Amount 100. The custom function is installed for every kind.
    auto retouch = [](const char *name, RetouchKind kind, QImage picture, QRgb expected) {
        PixelCase c{name, std::move(picture), pemRetouch};
        c.setup = [kind](Fixture &f) {
            f.engine.Params_Retouch.Kind = kind;
            f.engine.Params_Retouch.Amount = 100;
            f.engine.Params_Retouch.RetouchCustom = [](Bgra p) {
                p.b = quint8(std::min(255, p.b + 100));
                return p;
            };
        };
        c.strokes = {{px(2, 2)}};
        c.expect = {{{2, 2}, expected}};
        return c;
    };
    // Pattern (2, 2) is (20, 40, 100), and 100 + 100 = 200, within the 255 clamp.
    cases.push_back(retouch("retouch custom: blue + 100", rk_Custom, pattern(6, 6), qRgb(20, 40, 200)));
    // (20, 40, 100) + 64 = (84, 104, 164).
    cases.push_back(retouch("retouch lighten: + 64", rk_Lighten, pattern(6, 6), qRgb(84, 104, 164)));
    // l = 0.3*20 + 0.59*40 + 0.11*100 = 40.6; channels halfway to it.
    cases.push_back(retouch("retouch desaturate", rk_Desaturate, pattern(6, 6), qRgb(30, 40, 70)));
    QImage dot = solid(5, 5, 0xff000000);
    // A single white pixel on black, so the blurred centre shows the centre weight alone.
    dot.setPixel(2, 2, 0xffffffff);
    // The binomial centre weight: 255 * 4 / 16 = 64.
    cases.push_back(retouch("retouch blur", rk_blur, dot, grey(64)));
}

// The order here is the order of the data rows.
std::vector<PixelCase> makeCases()
{
    std::vector<PixelCase> cases;
    addBrushCases(cases);
    addBrushPictureCases(cases);
    addStrokeCases(cases);
    addCloneCases(cases);
    addAlphaAndAreaCases(cases);
    addBlendCases(cases);
    addOtherModeCases(cases);
    return cases;
}

// Built on first use and shared by pixels_data() and pixels(), so an index from a row always names
// the same case.
const std::vector<PixelCase> &cases()
{
    static const std::vector<PixelCase> all = makeCases();
    return all;
}

} // namespace

class TestPaintPixels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixels_data()
    {
        QTest::addColumn<int>("index");
        // Each row carries only the index into cases().
        for (size_t i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << int(i);
    }

    void pixels()
    {
        QFETCH(int, index);
        const PixelCase &c = cases()[size_t(index)];
        Fixture f;
        // Applied before Init and the case's setup, so a setup can override any of these settings.
        exactSettings(f.engine);
        f.image.currentLayer().setBitmap(c.picture);
        f.engine.Init(&f.image, c.mode);
        if (c.setup)
            c.setup(f);
        // Copied after setup and before any stroke, then converted to ARGB32, the format the layer
        // must end in.
        QImage expected = f.image.currentLayer().bitmap().convertToFormat(QImage::Format_ARGB32);
        for (size_t i = 0; i < c.strokes.size(); ++i) {
            // between never runs before the first stroke, so a case with one stroke never calls
            // it.
            if (i > 0 && c.between)
                c.between(f);
            QVERIFY2(stroke(f.engine, c.strokes[i]), "the stroke did not run to its end");
        }
        for (const Expect &e : c.expect)
            expected.setPixel(e.at, e.value);
        const QImage &result = f.image.currentLayer().bitmap();
        // Whatever format the starting picture had, painting must leave the layer as ARGB32.
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        // An empty string means the images agree within the case's tolerance; otherwise it
        // describes the difference.
        const QString diff = compareImages(result, expected, c.tolerance);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

QTEST_MAIN(TestPaintPixels)
#include "test_paint_pixels.moc"
