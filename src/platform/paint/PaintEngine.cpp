#include "platform/paint/PaintEngine.h"

#include "platform/views/ImageView.h"

namespace tess::paint {

class ViewLink
{
};

PaintEngine::PaintEngine(QObject *parent)
    : BrushEngine(parent)
{
}

PaintEngine::~PaintEngine() = default;

void PaintEngine::Init(views::ImageView *view, tpemode mode)
{
    m_view = view;
    BrushEngine::Init(view ? &view->image() : nullptr, mode);
}

void PaintEngine::StartPainting(QPoint viewPoint)
{
    if (m_view)
        movePointer(m_view->screenToImage(QPointF(viewPoint) + QPointF(0.5, 0.5)));
    StartPainting();
}

imaging::LayeredImage *PaintEngine::sourceImage(QObject *source) const
{
    if (auto *view = qobject_cast<views::ImageView *>(source))
        return &view->image();
    return BrushEngine::sourceImage(source);
}

} // namespace tess::paint
