#pragma once

#include "platform/imaging/Layer.h"

#include <QImage>
#include <QPointF>
#include <QRect>

namespace tess::views {

// A bitmap turned by `degrees`, counter-clockwise as seen, on a canvas grown to
// hold all of it; the corners the turn uncovers are transparent. Whole quarter
// turns are exact and keep the format; other angles are resampled bicubically
// and come back as 32-bit with alpha.
QImage rotatedOnGrownCanvas(const QImage &bitmap, double degrees);

// The smallest rectangle holding every pixel that is not fully transparent: the
// whole bitmap when it has no alpha, an empty rectangle when nothing shows.
QRect visibleBounds(const QImage &bitmap);

// Turns a layer for good: its picture at its display size is turned around the
// layer's centre, which stays where it was. With `trimBorders` the transparent
// borders the turn leaves are cut away as well.
void fixLayerRotation(imaging::Layer &layer, double degrees, bool trimBorders);

// Cuts a layer's fully transparent borders, moving it so that what shows stays
// where it was. A layer with nothing showing is left alone.
void fixLayerBorders(imaging::Layer &layer);

// The angle swept around `centre` from `from` to `to`, counter-clockwise as seen
// on a screen whose y grows downwards; in degrees, -180 to 180.
double sweptAngle(QPointF centre, QPointF from, QPointF to);

} // namespace tess::views
