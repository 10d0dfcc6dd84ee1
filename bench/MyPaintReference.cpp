#include "MyPaintReference.h"

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
#include <mypaint-tiled-surface.h>

#include <omp.h>

#include <algorithm>

namespace benchpaint {

MyPaintCanvas::MyPaintCanvas(int width, int height)
    : m_surface(mypaint_fixed_tiled_surface_new(width, height))
{
    // libmypaint renders a dab's tiles on OpenMP threads. libgomp reads
    // OMP_NUM_THREADS once, as it is loaded with libmypaint before main() runs,
    // so the count is set through its interface instead, for this thread, the
    // one that paints: one thread, as our engine paints a stroke on one.
    omp_set_num_threads(1);
    // The fixed surface starts out of range (0xffff); white is 1.0 = 1 << 15.
    auto *tiled = reinterpret_cast<MyPaintTiledSurface *>(m_surface);
    constexpr int kTile = 64;
    for (int ty = 0; ty * kTile < height; ++ty) {
        for (int tx = 0; tx * kTile < width; ++tx) {
            MyPaintTileRequest request;
            mypaint_tile_request_init(&request, 0, tx, ty, FALSE);
            mypaint_tiled_surface_tile_request_start(tiled, &request);
            if (request.buffer)
                std::fill(request.buffer, request.buffer + kTile * kTile * 4, guint16(1 << 15));
            mypaint_tiled_surface_tile_request_end(tiled, &request);
        }
    }
}

MyPaintCanvas::~MyPaintCanvas()
{
    mypaint_surface_unref(mypaint_fixed_tiled_surface_interface(m_surface));
}

void MyPaintCanvas::dab(float x, float y, float radius, float hardness, float opacity)
{
    MyPaintSurface *surface = mypaint_fixed_tiled_surface_interface(m_surface);
    mypaint_surface_begin_atomic(surface);
    // color_a (alpha_eraser) exactly 1 keeps libmypaint on its plain normal blend.
    mypaint_surface_draw_dab(surface, x, y, radius, 0.0f, 0.0f, 0.0f, opacity, hardness, 1.0f, 1.0f, 0.0f, 0.0f,
                             0.0f);
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(surface, &roi);
}

float MyPaintCanvas::hardnessForFeather(int feather)
{
    // libmypaint's opacity falls in two straight pieces through (h, h); ours is
    // full to R (1 - f) and halfway down at R (1 - f / 2). Matching the radii at
    // which both are at one half: q = (1 - f / 2)^2 in libmypaint's (d / R)^2.
    const double f = feather / 100.0;
    const double q = (1.0 - f / 2.0) * (1.0 - f / 2.0);
    return float(f <= 0.58 ? 1.0 / (3.0 - 2.0 * q) : 2.0 * q / (1.0 + 2.0 * q));
}

} // namespace benchpaint
