#pragma once

#include "platform/paint/Brush.h"
#include "platform/paint/Retouch.h"
#include "platform/paint/StrokePath.h"
#include "platform/paint/StrokeSetup.h"

#include <QRect>

#include <cstdint>
#include <vector>

namespace tess::paint {

class PaintSurface;
class Warper;

// Paints single dabs of one stroke into the worker's surface, in the stroke's
// mode, row by row and tile by tile (worker thread only).
class DabPainter
{
public:
    DabPainter(const StrokeSetup &setup, PaintSurface &surface, Warper &warper);

    void paint(const Dab &dab);
    // The pixels the brush has reached so far (empty when none).
    QRect touched() const { return m_touched; }

private:
    int strengthFor(double pressure) const;
    void paintRun(int x, int y, int n, uint8_t *alpha);
    // The paint of texture, history and clone modes for a run; pixels without a
    // source pixel get strength 0. Null when the whole run has none.
    const QRgb *paintFor(int x, int y, int n, uint8_t *alpha);
    const QRgb *cloneSamePicture(int x, int y, int n, uint8_t *alpha);
    void retouchRun(int x, int y, int n, const uint8_t *alpha);
    void keepSelectedColour(int x, int y, int n, uint8_t *alpha);

    const StrokeSetup &m_setup;
    PaintSurface &m_surface;
    Warper &m_warper;
    BrushShape m_brush;
    Retoucher m_retoucher;
    QRect m_touched;
    bool m_haveReference = false;
    QRgb m_reference = 0; ///< the colour under the first dab, for selective painting
    std::vector<uint8_t> m_alpha;
    std::vector<QRgb> m_paint;
};

} // namespace tess::paint
