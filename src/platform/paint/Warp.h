#pragma once

#include "platform/paint/Brush.h"
#include "platform/paint/StrokeSetup.h"
#include "platform/paint/Tiles.h"

#include <QPointF>
#include <QRect>

#include <vector>

namespace tess::paint {

class PaintSurface;

// The deformations. The session keeps a displacement field D, and every warped
// pixel p shows the picture as the session first found it at p + D(p), sampled
// bilinearly, so repeated stamps never blur the picture further. A stamp of
// weight w (the brush's coverage times its strength, 0..1) at centre c moves
// the field by d(p), k = Amount / 100:
// - pinch: d = 0.1 k w (p - c), so the picture draws in toward c;
// - bulge: d = -0.1 k w (p - c);
// - whirl: d = turn(p - c, -+5 k w degrees) - (p - c), turning the picture
//   clockwise (dk_WhirlCW) or anticlockwise as seen.
// The new field is D(p + d) + d: composing the moves, rather than adding them,
// keeps the picture from folding over itself.
class Warper
{
public:
    struct Shift
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    // The field goes with the session: it is dropped when a stroke starts a new one.
    void beginStroke(const StrokeSetup &setup, bool newSession);
    // One stamp; the changed pixels are written into the surface. Returns the
    // pixels the brush reached.
    QRect stamp(const StrokeSetup &setup, const BrushShape &brush, int strength, QPointF centre, QRect area,
               PaintSurface &surface);
    size_t bytes() const { return m_field.allocatedBytes(); }

private:
    Shift fieldAt(double x, double y) const;
    Shift at(int x, int y) const;

    TileGrid<Shift> m_field;
    QSize m_size;
    std::vector<uint8_t> m_alpha;
    // One stamp's new field and brush weight over its area, kept from stamp to stamp.
    std::vector<Shift> m_next;
    std::vector<uint8_t> m_weight;
};

} // namespace tess::paint
