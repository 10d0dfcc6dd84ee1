#include "platform/paint/BrushEngine.h"

#include "platform/imaging/LayeredImage.h"

namespace tess::paint {

class StrokeWorker
{
};
struct StrokeSetup
{
};
struct BrushEngine::SessionKey
{
};

BrushEngine::BrushEngine(QObject *parent)
    : QObject(parent)
{
}

BrushEngine::~BrushEngine() = default;

void BrushEngine::Init(imaging::LayeredImage *image, tpemode mode)
{
    if (m_running)
        return;
    m_target = image;
    Params_Paint.Mode = mode;
}

void BrushEngine::StartPainting() {}

void BrushEngine::StopPainting() {}

void BrushEngine::Session_Reset()
{
    if (!m_running)
        m_sessionNew = true;
}

void BrushEngine::movePointer(QPointF at, qreal)
{
    m_pointer = at;
}

imaging::LayeredImage *BrushEngine::sourceImage(QObject *source) const
{
    return qobject_cast<imaging::LayeredImage *>(source);
}

} // namespace tess::paint
