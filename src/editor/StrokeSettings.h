#pragma once

#include "platform/paint/PaintParams.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <optional>

namespace tess::paint {
class BrushEngine;
}

namespace tess::editor {

// What the editor's controls say at the moment a stroke starts. The engine
// reads nothing from the controls itself: every stroke hands it this snapshot.
struct StrokeControls
{
    // Tablet strip (hidden).
    bool tabletActive = false;    ///< the tablet component is on
    bool penInProximity = false;  ///< its pen hovers over the tablet
    int tabletSensitivity = 500;  ///< "Tablet Sensitivity"
    bool pressureSensitive = true; ///< "Pressure Sensitive"

    // Session group and the hidden brush switches.
    int buildUpItem = 1;          ///< item of "Build-up Mode"; -1 none
    bool enableAlpha = true;      ///< "Enable Alpha Channel Editing"
    bool largeSteps = false;      ///< "Large Steps"

    // Brush panel.
    int radius = 15;              ///< "Brush Radius"
    // The picture of "Load Brush.." when "Brush Kind" is "From File"; none for
    // the round brush.
    std::optional<QImage> brushPicture;
    int stepPercent = 20;         ///< "Step (% Radius)"
    bool rotateBrush = false;     ///< "Rotate Brush while painting"
    int opacity = 255;            ///< "Brush Opacity"
    int feather = 60;             ///< "Brush Feather"
    int precision = 0;            ///< "Precision"

    // The pages' own controls; combo and radio items are -1 when none is chosen.
    int colourBlendItem = 0;
    int cloneBlendItem = 0;
    int textureBlendItem = 0;
    QColor colour = Qt::green;
    QImage texture;
    QPoint sourcePoint;
    std::optional<QPoint> targetPoint; ///< only when the next stroke takes a new target
    int warpItem = 0;
    int warpAmount = 100;
    int retouchItem = 0;
};

// Dab spacing in pixels: step percent of the radius, rounded half to even (on
// the exact quotient), and never below one pixel.
int strokeStep(int stepPercent, int radius);
// The engine's transparence for a brush opacity: 0 paints at full strength.
int transparence(int opacity);
// The blend of the page that paints in `engineMode`; pages without a blend
// combo, and a combo with nothing chosen, blend normally.
paint::Blend blendFor(paint::tpemode engineMode, const StrokeControls &controls);

// The four groups of engine parameters a stroke start sets, each in its order.
void applyTabletParams(const StrokeControls &controls, paint::BrushEngine &engine);
void applyPaintParams(const StrokeControls &controls, paint::BrushEngine &engine);
// Returns the brush picture handed to the engine (resampled to exactly the
// engine's 2r x 2r brush map), or none for the round brush.
std::optional<QImage> applyBrushParams(const StrokeControls &controls, paint::BrushEngine &engine);
void applyModeParams(const StrokeControls &controls, paint::BrushEngine &engine);

// The custom retouch: `amount` added to blue, held at 255; the rest unchanged.
paint::Bgra RetouchCustomPixel(paint::Bgra pixel, int amount);

// The hidden presets "Optimize for Handwriting" and "Optimize for Normal
// Painting": what they set; "Large Steps" and "Rotate Brush while painting"
// both go unticked.
struct BrushPreset
{
    int feather;
    int opacity;
    std::optional<int> largestRadius; ///< the radius is brought down to this; none: unchanged
    int precision;
    int stepPercent;
    paint::ThreadPriority priority;
};
constexpr BrushPreset kHandwriting{20, 255, 7, 40, 10, paint::upMedium};
constexpr BrushPreset kNormalPainting{50, 200, std::nullopt, 0, 25, paint::upHigh};

// The values the engine starts with before any stroke, as the window was designed.
void applyDesignSettings(paint::BrushEngine &engine);

} // namespace tess::editor
