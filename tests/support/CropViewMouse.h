#pragma once

#include <QPointF>
#include <QSize>

class QWidget;

namespace tess::effects {
class CropView;
}

// Where a crop view (fitted, centred) shows a point of the full-size picture
// its rectangle is kept in.
QPointF cropViewPoint(const tess::effects::CropView &view, QSize full, QPointF picturePoint);

// A left-button drag on `widget`: press, a move half way, a move to the end, release.
void dragWithMouse(QWidget *widget, QPointF from, QPointF to);
