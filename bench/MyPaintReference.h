#pragma once

// libmypaint 1.6, the yardstick of the brush engine's dab throughput: round
// dabs on its fixed tiled surface (64 x 64 tiles of premultiplied 16-bit RGBA),
// rendered one at a time, on one core.
struct MyPaintFixedTiledSurface;

namespace benchpaint {

class MyPaintCanvas
{
public:
    // A white, opaque surface, painted on by the thread that makes it.
    MyPaintCanvas(int width, int height);
    ~MyPaintCanvas();
    MyPaintCanvas(const MyPaintCanvas &) = delete;
    MyPaintCanvas &operator=(const MyPaintCanvas &) = delete;

    // One black dab in libmypaint's normal blend, rendered before it returns.
    void dab(float x, float y, float radius, float hardness, float opacity);

    // The hardness whose 50 % opacity falls at the same radius as a round brush
    // with this feather (percent) and a smooth fade.
    static float hardnessForFeather(int feather);

private:
    MyPaintFixedTiledSurface *m_surface;
};

} // namespace benchpaint
