#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>

// The settings a brush stroke is painted with. The engine reads them all once,
// when a stroke starts; changing them while a stroke runs affects the next one.
namespace tess::paint {

// What a stroke does to the target's pixels.
enum tpemode {
    pemColor = 0,        ///< paints Params_Color.Color
    pemRetouch = 1,      ///< filters the picture under the brush (Params_Retouch)
    pemHistory = 2,      ///< paints Params_History.HistoryBitmap back at the same pixels
    pemClone = 3,        ///< copies the clone source at an offset (Params_Cloning)
    pemTexture = 4,      ///< paints Params_Texture.TextureBitmap, tiled from the picture's corner
    pemDeformations = 5, ///< warps the picture (Params_Warp)
    pemEraseLayer = 6,   ///< lowers alpha toward transparent; colours stay
    pemRestoreLayer = 7, ///< raises alpha back toward opaque; colours stay
    pemObjectStamp = 8,  ///< not painted by this engine: a stroke in this mode never starts
};

// How the paint combines with the picture. b is the picture's colour and s the
// paint's, straight (not premultiplied), each channel 0..1. The formulas are those
// of W3C Compositing and Blending Level 1, except average, which it lacks.
enum Blend {
    blmnormal = 0,     ///< s
    blmaverage = 1,    ///< (b + s) / 2
    blmredeye = 2,     ///< "Colorize": W3C color, the paint's hue and saturation at the picture's luminosity
    blmoverlay = 3,    ///< W3C overlay: hard light with b and s swapped
    blmhardlight = 4,  ///< W3C hard-light: 2bs for s <= 1/2, else screen(b, 2s - 1)
    blmmultiply = 5,   ///< bs
    blmscreen = 6,     ///< b + s - bs
    blmdifference = 7, ///< |b - s|
};

// How far paint builds up where dabs overlap ("Build-up Mode"). Within one paint
// session the engine keeps every pixel's value from when the session first
// touched it and computes each further dab there from that value, so within a
// session paint never goes beyond one application at the brush's opacity.
enum BuildUp {
    sm_IgnoreSessionMemory = 0,                ///< "Always": no memory, overlapping dabs build up
    sm_KeepSessionMemory_UntilNext = 1,        ///< "At each next": every stroke starts a new session
    sm_KeepSessionMemory_UntilManualReset = 2, ///< "Never (till reset)": a session lasts until flagged new
};

enum DeformKind {
    dk_WhirlCW = 0,  ///< turns the picture under the brush clockwise as seen
    dk_WhirlACW = 1, ///< anticlockwise
    dk_Pinch = 2,    ///< draws the picture in toward the brush's centre
    dk_Bulge = 3,    ///< pushes it out from the centre (magnifies)
};

enum RetouchKind {
    rk_blur = 0,       ///< 3 x 3 binomial blur
    rk_Sharpen = 1,    ///< unsharp mask against that blur
    rk_dodge = 2,      ///< lightens the midtones (gamma below 1)
    rk_burn = 3,       ///< darkens the midtones (gamma above 1)
    rk_Lighten = 4,    ///< adds to every colour channel
    rk_Darken = 5,     ///< subtracts from every colour channel
    rk_Saturate = 6,   ///< moves the channels away from the pixel's luminance
    rk_Desaturate = 7, ///< moves the channels toward the pixel's luminance
    rk_Custom = 8,     ///< Params_Retouch.RetouchCustom, pixel by pixel
};

// How pen pressure turns into opacity.
enum PressureCurve {
    pmLinear = 0,   ///< in proportion
    pmUnlinear = 1, ///< along a curve, bent by PressureUnlinearStrength
};

// When the view shows what a stroke painted.
enum ViewUpdate {
    umEachStroke = 0, ///< while the stroke runs, at display rate, and once more when it ends
};

// Priority of the engine's worker thread while it paints.
enum ThreadPriority {
    upMedium = 0, ///< the system's normal priority
    upHigh = 1,   ///< above normal, so that dabs keep up with the pointer
};

// An int held within [Lo, Hi]: a value outside is clamped when it is assigned.
template<int Lo, int Hi>
class Ranged
{
public:
    constexpr Ranged(int value = Lo) : m_value(std::clamp(value, Lo, Hi)) {}
    constexpr Ranged &operator=(int value)
    {
        m_value = std::clamp(value, Lo, Hi);
        return *this;
    }
    constexpr operator int() const { return m_value; }
    static constexpr int minimum() { return Lo; }
    static constexpr int maximum() { return Hi; }

private:
    int m_value;
};

// The brush and how it is laid down. Defaults are the engine's design-time values.
struct PaintParams
{
    tpemode Mode = pemColor; ///< set by Init()
    Ranged<0, 400> Radius = 10; ///< pixels; 0 is a one-pixel brush at full strength
    // A picture replacing the round brush: a grey mask, drawn 2 Radius x 2 Radius
    // centred on the dab, black painting at full strength and white not at all
    // (times the picture's alpha when it has one). std::nullopt: the round brush.
    // A picture of size 0 (a null QImage) refuses every stroke with the
    // information "Brush Bitmap has one dimension = 0".
    std::optional<QImage> BrushBitmap;
    Ranged<1, 1000000> Step = 15; ///< pixels between dabs along the stroke
    bool RotateBrush = false;     ///< the brush picture turns with the stroke's direction
    // 0 paints at full strength, 255 leaves the picture unchanged.
    Ranged<0, 255> Transparence = 0;
    // Outer part of the radius, in percent, over which the round brush fades out;
    // 0 is a hard edge (still antialiased over one pixel).
    Ranged<0, 100> Feather = 55;
    // Shape of that fade: 0 a straight ramp, 100 a smooth S-curve (smoothstep),
    // in between a mix of the two.
    Ranged<0, 100> Gradation = 50;
    // Noise, in percent of one level, added to the strength of every pixel before
    // it is rounded to 8 bits: it hides the steps a long soft edge shows. Fixed
    // per pixel position, so it does not flicker and a session stays order-free.
    Ranged<0, 100> Dithering = 100;
    // How often the pointer is sampled: 100 takes every movement the window
    // system reports, 0 at most one sample per display frame (8 ms), in between
    // linearly. A sample held back is taken once its time has come.
    Ranged<0, 100> Precision = 50;
    bool EnableAutoScroll = false; ///< the view scrolls while the pointer nears its edge
    bool ShowBrushShape = true;    ///< the brush's outline follows the pointer while painting
    BuildUp SessionMode = sm_KeepSessionMemory_UntilNext;
    // While the pointer rests with the button held, the dab under it is repeated
    // every Params_Warp.StepTime ms (deformations always repeat).
    bool ContinuousPainting = false;
    // Only pixels whose colour lies within SelTolerance of the colour under the
    // stroke's first dab are painted (largest channel difference).
    bool Selective = false;
    Ranged<0, 255> SelTolerance = 20;
    // Strokes write the alpha channel too, so cloning or painting over erased
    // pixels makes them opaque again; off, alpha stays as it is.
    bool EnableEditAlphaChannel = true;
    bool LargeSteps = false; ///< one dab per pointer sample instead of one every Step pixels
    Blend BlendMode = blmnormal;
};

struct ColorParams
{
    QColor Color = Qt::black; ///< the colour mode's paint (its alpha is ignored)
};

struct TextureParams
{
    QImage TextureBitmap; ///< must have the target's pixel format
};

struct CloningParams
{
    // The view (a views::ImageView) or image (an imaging::LayeredImage) whose
    // current layer the clone mode copies from, offset by that layer's position.
    QPointer<QObject> SrcImageEn;
    QPoint SrcPoint; ///< in the source's image pixels
    QPoint TgtPoint; ///< in the target's image pixels; pixel p takes the source's p + (SrcPoint - TgtPoint)
    bool ShowBrush = false; ///< the source position is marked on the source view during clone strokes
};

struct WarpParams
{
    DeformKind Kind = dk_WhirlCW;
    Ranged<50, 500> Amount = 100; ///< strength of one warp stamp, in percent
    Ranged<1, 1000000> Step = 10; ///< pixels between warp stamps along the stroke
    Ranged<1, 1000000> StepTime = 200; ///< ms between stamps while the pointer rests
};

// One pixel as the custom retouch function sees it.
struct Bgra
{
    quint8 b = 0;
    quint8 g = 0;
    quint8 r = 0;
    quint8 a = 0;
};
// Runs on the engine's worker thread, once per painted pixel: it must be pure.
using RetouchFunction = std::function<Bgra(Bgra)>;

struct RetouchParams
{
    RetouchKind Kind = rk_Custom;
    // Strength in percent; 100 is the normal strength. The custom function gets
    // it as it likes (it can read it here).
    Ranged<0, 255> Amount = 0;
    RetouchFunction RetouchCustom; ///< needed by rk_Custom
};

struct TabletParams
{
    // Pen pressure from tablet events on the view shapes the opacity; off (no
    // tablet, or an inactive one) every sample counts as full pressure.
    bool Tablet = false;
    // "the Higher the Sensitivity the more you have to press on the tablet to get
    // full opacity": full opacity from pressure PressureVar / 1000 up.
    Ranged<100, 1000> PressureVar = 800;
    bool PressureSensitive = true; ///< the opacity follows the pressure
    PressureCurve PressureMode = pmLinear;
    // pmUnlinear: opacity = p^(1 + PressureUnlinearStrength / 20) of the linear p.
    Ranged<0, 100> PressureUnlinearStrength = 20;
};

struct HistoryParams
{
    // What the history mode paints back: the target's pixel format, size and
    // alpha presence, or the stroke does not start.
    QImage HistoryBitmap;
};

} // namespace tess::paint
