#pragma once

#include "platform/pdf/PdfDocument.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

namespace tess::pdf {

// Page 1 of a document at 300 DPI with a few areas of it wanted first (the
// card faces). The page's content is read once into a recording on a thread of
// its own; each area then renders from it in bands on threads of their own (in
// one piece where a picture covers most of it, which every band would decode
// again), and the whole page after them. The bands go into the complete page as
// they are, later areas over earlier ones, so that the page cut at an area is
// that area's image bit for bit; a page drawn in one piece can differ from an
// area drawn alone in the last bits along edges that cross the area's border.
//
// Everything but the rendering itself happens on the thread that made the
// object; nothing of a render shows before it is complete.
class PageRender : public QObject
{
    Q_OBJECT
public:
    // Starts at once. `pageSize` is the page image's size, `areas` are in its
    // pixels and are clipped to it.
    PageRender(const PdfSource &source, const QSize &pageSize, const QList<QRect> &areas, QObject *parent = nullptr);
    // Stops what still renders and waits for it.
    ~PageRender() override;

    QSize pageSize() const { return m_pageSize; }

    // The page pixels under `rect`, clipped to the page: when it is one of the
    // areas, as soon as that area is done; otherwise from the complete page,
    // waited for. Null when the render failed or `rect` misses the page.
    QImage cut(const QRect &rect);

    // The complete page, waited for; null when it could not be rendered.
    QImage page();

Q_SIGNALS:
    // The page is complete, or failed: page() answers at once.
    void finished();

private:
    // The page read once, and for each area what its bands draw.
    struct Reading
    {
        std::shared_ptr<const PageRecording> page;
        QList<QList<QRect>> draws;
    };
    struct Render;
    // Renders `job` from the reading once the renders `after` are done.
    void start(Render &job, const QList<QFuture<void>> &after);
    // `render` once its thread is done with it.
    static Render &done(Render &render);
    // The page area `wanted` from the bands that drew over it, later ones over
    // earlier ones; null when one of them has no picture or memory runs out.
    QImage fromBands(const QRect &wanted);

    QSize m_pageSize;
    QList<QRect> m_areas; ///< in the order they lie over each other
    RenderStop m_readStop;
    QFuture<Reading> m_reading;
    std::vector<std::unique_ptr<Render>> m_tiles; ///< the areas' bands, in the areas' order
    std::unique_ptr<Render> m_page;
    QFutureWatcher<void> m_watcher;
    bool m_pageComplete = false; ///< the bands are in the page
};

} // namespace tess::pdf
