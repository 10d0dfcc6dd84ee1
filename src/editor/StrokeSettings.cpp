/*
 * Turns a StrokeControls snapshot of the editor's controls into BrushEngine parameters at the
 * start of each stroke, and holds the engine's starting settings. BeginStroke calls the tablet,
 * paint, brush and mode steps in that order, after the engine's Init. Item indices from radio
 * groups pass through fixed tables via itemOf, and an index that matches no entry leaves the
 * engine's current value in place. Blend indices outside the engine's range fall back to normal
 * blending, and the step is rounded from a percentage of the radius.
 */
#include "editor/StrokeSettings.h"

#include "platform/imaging/Resample.h"
#include "platform/paint/BrushEngine.h"

#include <algorithm>

namespace tess::editor {

namespace {

// Selective painting is switched off for every stroke, so this tolerance is stored but has no
// effect while that stays so.
constexpr int kSelTolerance = 40;
// The retouch strength used by every stroke; the custom retouch adds this same amount.
constexpr int kRetouchAmount = 100;

constexpr paint::DeformKind kDeformKinds[] = {paint::dk_WhirlCW, paint::dk_WhirlACW, paint::dk_Pinch,
                                              paint::dk_Bulge};
constexpr paint::RetouchKind kRetouchKinds[] = {
    paint::rk_blur,    paint::rk_Sharpen,  paint::rk_dodge,       paint::rk_burn,  paint::rk_Lighten,
    paint::rk_Darken,  paint::rk_Saturate, paint::rk_Desaturate, paint::rk_Custom,
};
// Indexed by the build-up radio item; the order here must match the order of that group's items.
constexpr paint::BuildUp kBuildUps[] = {paint::sm_IgnoreSessionMemory, paint::sm_KeepSessionMemory_UntilNext,
                                        paint::sm_KeepSessionMemory_UntilManualReset};

// Item `item` of a fixed list, or nothing when no item (or an unknown one) is chosen.
template<typename T, size_t N>
std::optional<T> itemOf(const T (&items)[N], int item)
{
    // A -1 index (nothing chosen) or one past the table's end gives nothing, and callers then keep
    // the engine's previous value.
    if (item < 0 || size_t(item) >= N)
        return std::nullopt;
    return items[item];
}

} // namespace

int strokeStep(int stepPercent, int radius)
{
    // Integers, so that halves are halves: 25 % of 10 is 2.5, which goes to 2.
    const long long hundredths = (long long)stepPercent * radius;
    long long step = hundredths / 100;
    const long long rest = hundredths % 100;
    // The remainder of half a step is rounded to the even neighbour: 35 % of 10 gives 3 with a
    // rest of 50, and since 3 is odd the step becomes 4; 15 % of 7 gives 1 with a rest of 5, so it
    // stays 1.
    if (rest > 50 || (rest == 50 && step % 2 != 0))
        ++step;
    // A zero percentage or a zero radius still gives a step of 1, never 0.
    return int(std::clamp<long long>(step, 1, 1000000));
}

int transparence(int opacity)
{
    // An opacity of 255 gives 0 (fully opaque), and 200 gives 55.
    return 255 - opacity;
}

paint::Blend blendFor(paint::tpemode engineMode, const StrokeControls &controls)
{
    int item = 0;
    // Only the colour, clone and texture modes have their own blend combo; every other mode keeps
    // item 0.
    switch (engineMode) {
    case paint::pemColor: item = controls.colourBlendItem; break;
    case paint::pemClone: item = controls.cloneBlendItem; break;
    case paint::pemTexture: item = controls.textureBlendItem; break;
    default: break;
    }
    return item >= paint::blmnormal && item <= paint::blmdifference ? paint::Blend(item) : paint::blmnormal;
}

void applyTabletParams(const StrokeControls &controls, paint::BrushEngine &engine)
{
    engine.Params_Tablet.Tablet = controls.tabletActive;
    engine.Params_Tablet.PressureVar = controls.tabletSensitivity;
    engine.Params_Tablet.PressureSensitive = controls.pressureSensitive;
}

void applyPaintParams(const StrokeControls &controls, paint::BrushEngine &engine)
{
    paint::PaintParams &p = engine.Params_Paint;
    p.EnableAutoScroll = true;
    p.ShowBrushShape = true;
    engine.Params_Cloning.ShowBrush = true;
    // An unknown build-up item leaves the engine's session mode as it was.
    if (const auto mode = itemOf(kBuildUps, controls.buildUpItem))
        p.SessionMode = *mode;
    p.ContinuousPainting = false;
    p.Selective = false;
    p.SelTolerance = kSelTolerance;
    p.EnableEditAlphaChannel = controls.enableAlpha;
    p.LargeSteps = controls.largeSteps;
}

std::optional<QImage> applyBrushParams(const StrokeControls &controls, paint::BrushEngine &engine)
{
    paint::PaintParams &p = engine.Params_Paint;
    p.Radius = controls.radius;
    std::optional<QImage> brush;
    if (controls.brushPicture) {
        // A radius of 0 gives a picture of no size, which the engine refuses
        // with its own information box.
        const int side = 2 * int(p.Radius);
        // The brush picture is resampled into a square whose side is the brush's diameter: radius
        // 10 gives 20 by 20.
        brush = imaging::resample(*controls.brushPicture, side, side, imaging::rfLanczos3);
    }
    p.BrushBitmap = brush;
    p.Step = strokeStep(controls.stepPercent, p.Radius);
    p.RotateBrush = controls.rotateBrush;
    p.Transparence = transparence(controls.opacity);
    p.Feather = controls.feather;
    // A tablet pen in proximity paints at precision 0; the mouse uses the spin box's precision.
    p.Precision = controls.tabletActive && controls.penInProximity ? 0 : controls.precision;
    return brush;
}

void applyModeParams(const StrokeControls &controls, paint::BrushEngine &engine)
{
    engine.Params_Paint.BlendMode = blendFor(engine.Params_Paint.Mode, controls);
    engine.Params_Color.Color = controls.colour;
    engine.Params_Texture.TextureBitmap = controls.texture;
    engine.Params_Cloning.SrcPoint = controls.sourcePoint;
    if (controls.targetPoint)
        engine.Params_Cloning.TgtPoint = *controls.targetPoint;
    if (const auto kind = itemOf(kDeformKinds, controls.warpItem))
        engine.Params_Warp.Kind = *kind;
    engine.Params_Warp.Amount = controls.warpAmount;
    if (const auto kind = itemOf(kRetouchKinds, controls.retouchItem))
        engine.Params_Retouch.Kind = *kind;
    engine.Params_Retouch.Amount = kRetouchAmount;
    // The function runs on the engine's worker thread: it gets the amount by value.
    engine.Params_Retouch.RetouchCustom = [amount = int(engine.Params_Retouch.Amount)](paint::Bgra pixel) {
        return RetouchCustomPixel(pixel, amount);
    };
}

paint::Bgra RetouchCustomPixel(paint::Bgra pixel, int amount)
{
    pixel.b = quint8(std::clamp(int(pixel.b) + amount, 0, 255));
    return pixel;
}

// These are the engine's settings before any stroke; applyPaintParams and the other steps replace
// most of them at each stroke.
void applyDesignSettings(paint::BrushEngine &engine)
{
    paint::PaintParams &p = engine.Params_Paint;
    p.Gradation = 50;
    p.Dithering = 100;
    p.Mode = paint::pemColor;
    p.SessionMode = paint::sm_KeepSessionMemory_UntilNext;
    p.ShowBrushShape = true;
    p.Precision = 50;
    p.Step = 15;
    p.EnableEditAlphaChannel = true;
    p.Transparence = 0;
    p.Radius = 10;
    p.Feather = 55;
    p.BlendMode = paint::blmnormal;
    p.EnableAutoScroll = false;
    p.LargeSteps = false;
    p.Selective = false;
    p.SelTolerance = 20;
    p.RotateBrush = false;
    p.ContinuousPainting = false;
    engine.Params_Color.Color = Qt::black;
    engine.Params_Cloning.ShowBrush = false;
    engine.Params_Warp.Kind = paint::dk_WhirlCW;
    engine.Params_Warp.Amount = 100;
    // The warp step and step time are set only here, since no control changes them.
    engine.Params_Warp.Step = 10;
    engine.Params_Warp.StepTime = 200;
    engine.Params_Retouch.Kind = paint::rk_Custom;
    engine.Params_Retouch.Amount = 0;
    engine.Params_Tablet.PressureVar = 800;
    engine.Params_Tablet.PressureSensitive = true;
    engine.Params_Tablet.PressureMode = paint::pmLinear;
    engine.Params_Tablet.PressureUnlinearStrength = 20;
    engine.UpdateMode = paint::umEachStroke;
    engine.UpdatePriority = paint::upHigh;
}

} // namespace tess::editor
