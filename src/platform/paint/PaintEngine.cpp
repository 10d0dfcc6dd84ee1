/*
 * Binds the BrushEngine to an ImageView. The engine's information messages open dialogs over the
 * view's window, or with no parent once the view is gone. Init replaces the ViewLink only when the
 * view changes, and the link maps press points into bitmap coordinates and hears when strokes
 * start and end. Views passed as clone sources resolve to their images.
 */
#include "platform/paint/PaintEngine.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/paint/ViewLink.h"

namespace tess::paint {

PaintEngine::PaintEngine(QObject *parent)
    : BrushEngine(parent)
{
    connect(this, &BrushEngine::information, this, [this](const QString &text) {
        tess::dialogs().information(m_view ? m_view->window() : nullptr, text);
    });
}

PaintEngine::~PaintEngine() = default;

void PaintEngine::Init(views::ImageView *view, tpemode mode)
{
    // Init is ignored while a stroke runs.
    if (IsRunning())
        return;
    BrushEngine::Init(view ? &view->image() : nullptr, mode);
    if (view != m_view) {
        m_link.reset();
        m_view = view;
        if (view)
            m_link = std::make_unique<ViewLink>(*this, view);
    }
}

void PaintEngine::StartPainting(QPoint viewPoint)
{
    // The +0.5 moves the press point to the centre of the viewport pixel before it is mapped into
    // bitmap coordinates; while a stroke runs, the pointer is left alone.
    if (m_link && !IsRunning())
        movePointer(m_link->toBitmap(QPointF(viewPoint) + QPointF(0.5, 0.5)));
    StartPainting();
}

imaging::LayeredImage *PaintEngine::sourceImage(QObject *source) const
{
    if (auto *view = qobject_cast<views::ImageView *>(source))
        return &view->image();
    return BrushEngine::sourceImage(source);
}

void PaintEngine::strokeStarting()
{
    if (m_link)
        m_link->strokeStarting();
}

void PaintEngine::strokeEnding()
{
    if (m_link)
        m_link->strokeEnding();
}

void PaintEngine::startPictureTaken(qint64 formerKey)
{
    // The view is told the target layer and formerKey so that it can keep showing that picture.
    if (m_view)
        m_view->keepShownPicture(targetLayer(), formerKey);
}

} // namespace tess::paint
