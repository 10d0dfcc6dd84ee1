#pragma once

#include "platform/paint/BrushEngine.h"

#include <QImage>
#include <QPointF>
#include <QSignalSpy>
#include <QTest>

#include <vector>

// Small helpers shared by the paint tests: pictures, strokes run to their end.
namespace painttest {

using Path = std::vector<QPointF>;

// The centre of pixel (x, y).
inline QPointF px(int x, int y)
{
    return QPointF(x + 0.5, y + 0.5);
}

inline QImage solid(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(w, h, format);
    image.fill(QColor::fromRgba(colour));
    return image;
}

// A picture whose every pixel differs: red 10 x, green 20 y, blue 100.
inline QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(10 * x, 20 * y, 100));
    return image;
}

// The engine set for exact arithmetic: every sample taken, no dithering, a hard
// round brush, one-pixel steps, full strength, black paint.
inline void exactSettings(tess::paint::BrushEngine &engine)
{
    engine.Params_Paint.Precision = 100;
    engine.Params_Paint.Dithering = 0;
    engine.Params_Paint.Gradation = 0;
    engine.Params_Paint.Feather = 0;
    engine.Params_Paint.Radius = 0;
    engine.Params_Paint.Step = 1;
    engine.Params_Paint.Transparence = 0;
    engine.Params_Color.Color = Qt::black;
}

// One stroke along `path`, waited for to its end; false when it did not run.
inline bool stroke(tess::paint::BrushEngine &engine, const Path &path)
{
    QSignalSpy finished(&engine, &tess::paint::BrushEngine::finishedPainting);
    engine.movePointer(path.front());
    engine.StartPainting();
    if (!engine.IsRunning())
        return false;
    for (size_t i = 1; i < path.size(); ++i)
        engine.movePointer(path[i]);
    engine.StopPainting();
    return finished.wait(10000) && !engine.IsRunning();
}

} // namespace painttest
