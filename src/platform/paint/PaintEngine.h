#pragma once

#include "platform/paint/BrushEngine.h"
#include "platform/views/ImageView.h"

#include <QPointer>

namespace tess::paint {

class ViewLink;

// The paint engine of the touch-up editor: a BrushEngine bound to an image view.
// It follows the mouse (and a tablet pen) on the view while a stroke runs, shows
// the stroke live in the view's touched rectangles, scrolls the view near its
// edge, draws the brush outline, ends the stroke when the view loses the mouse,
// and shows the engine's information boxes.
//
// Use: set the parameters, Init(view, mode), then StartPainting(pressPoint) in
// the view's press handler and StopPainting() in its release handler; react to
// startedPainting() and finishedPainting(). Params_Cloning.SrcImageEn may name
// a views::ImageView. The engine follows the mouse through an event filter on
// the view's viewport, installed by the first Init on that view: a press that
// came before it is not known to it, hence the press point of StartPainting.
// Refusals meant for the operator ("Brush Bitmap has one dimension = 0") are
// shown through tess::dialogs().
class PaintEngine : public BrushEngine
{
    Q_OBJECT
public:
    explicit PaintEngine(QObject *parent = nullptr);
    ~PaintEngine() override;

    using BrushEngine::Init;
    // The view's current layer becomes the target (BrushEngine::Init); a view
    // other than the last Init's starts a new paint session.
    void Init(views::ImageView *view, tpemode mode);
    views::ImageView *view() const { return m_view; }

    using BrushEngine::StartPainting;
    // Starts a stroke at `viewPoint` (viewport pixels, as a mouse event gives it).
    void StartPainting(QPoint viewPoint);

protected:
    imaging::LayeredImage *sourceImage(QObject *source) const override;
    void strokeStarting() override;
    void strokeEnding() override;
    void startPictureTaken(qint64 formerKey) override;

private:
    QPointer<views::ImageView> m_view;
    std::unique_ptr<ViewLink> m_link;
};

} // namespace tess::paint
