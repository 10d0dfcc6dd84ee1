#pragma once

#include "platform/paint/PaintParams.h"

#include <QImage>
#include <QPointF>
#include <QRect>

#include <optional>

namespace tess::paint {

// Everything one stroke is painted with, fixed on the window thread when the
// stroke starts and only read by the worker afterwards. The pictures are
// shallow copies that nobody writes while the stroke runs: a writer on the window
// thread detaches its own copy first.
struct StrokeSetup
{
    tpemode mode = pemColor;
    Blend blend = blmnormal;
    BuildUp buildUp = sm_KeepSessionMemory_UntilNext;
    bool newSession = true; ///< forget the session's memory before the first dab
    bool alphaEdit = true;

    // The brush.
    int radius = 0;
    int feather = 0;
    int gradation = 0;
    int dithering = 0;
    int strength = 255; ///< 255 - Transparence
    std::optional<QImage> brushPicture;
    bool rotateBrush = false;
    double step = 1.0;        ///< pixels between dabs (or warp stamps)
    bool largeSteps = false;  ///< a dab at every sample instead
    bool restRepeats = false; ///< dabs repeat while the pointer rests (deformations, continuous painting)
    int restMs = 200;

    // Where the stroke may paint: the picture, narrowed to the selection.
    QRect bounds;
    bool selective = false;
    int selTolerance = 0;

    // The target layer's picture when the stroke starts, in the layer's format:
    // 24-bit colour or ARGB32 straight alpha.
    QImage base;
    QRgb colour = 0;
    // Texture, history picture or another picture's clone source: 24-bit colour,
    // RGB32 or ARGB32, as given.
    QImage source;
    bool cloneSamePicture = false;
    QPoint cloneOffset; ///< pixel p takes the source's p + cloneOffset

    RetouchKind retouch = rk_blur;
    int retouchAmount = 0;
    RetouchFunction retouchCustom;

    DeformKind warp = dk_WhirlCW;
    int warpAmount = 100;

    // Pen pressure.
    bool pressureSensitive = false;
    int pressureVar = 1000;
    PressureCurve pressureCurve = pmLinear;
    int pressureUnlinear = 0;

    QPointF start;
    double startPressure = 1.0;
};

} // namespace tess::paint
