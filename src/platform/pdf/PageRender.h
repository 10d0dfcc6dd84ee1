#pragma once

#include "platform/pdf/PdfDocument.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tess::pdf {

// Page 1 of a document at 300 DPI with a few areas of it wanted first (the
// card faces). The page's content is read once into a recording; each area
// then renders from it in bands on threads of their own (in one piece where a
// picture covers most of it, which every band would decode again), and at the
// same time the rest of the page, leaving out what lies wholly inside the
// areas, in parts cut only where no drawing reaches across, each on a thread
// of its own. The areas go into the complete page as they are, later areas
// over earlier ones, so that the page cut at an area is that area's image bit
// for bit; away from the areas the page is the page rendered in one piece (a
// page drawn in one piece can differ from an area drawn alone in the last bits
// along edges that cross the area's border, which is why the rest is cut only
// where none does). A page that is one picture drawn pixel for pixel, as a
// scan, is that picture's rows however it is cut: each area renders alone and
// the rest, once the areas are done, in even bands, each decoding only its
// own rows of the picture.
//
// Everything but the rendering itself happens on the thread that made the
// object; nothing of a render shows before it is complete. The threads hand
// their pictures over through standard locks.
class PageRender : public QObject
{
    Q_OBJECT
public:
    // Starts at once from `document`, which is open and stays with its owner:
    // its page 1 is read here, on the calling thread, the document's own, into
    // a recording that shares what the document read of the file, so that the
    // file is read once. `areas` are in the page image's pixels and are
    // clipped to it.
    PageRender(const PdfDocument &document, const QList<QRect> &areas, QObject *parent = nullptr);
    // The same from the document that `source` opens; `pageSize` is the size
    // of its page image.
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
    // A picture that renders draw into, part by part: an area's, the one that
    // the areas on one picture share, or, last, the page.
    struct Canvas
    {
        QRect rect; ///< the page pixels it holds
        QImage image;
        uchar *pixels = nullptr; ///< its first pixel, taken before any render starts
        qsizetype stride = 0;
        int renders = 0;         ///< how many draw into it
        int drawn = 0;           ///< how many of those are done, under m_mutex
        bool failed = false;     ///< one of them failed, under m_mutex
    };
    // One render on a thread of its own: page pixels `drawn` into a canvas.
    struct Render
    {
        size_t canvas = 0;
        QRect drawn;
        QList<QRect> omitted; ///< drawn apart, left out here
        bool afterAreas = false; ///< starts when the areas are done
        std::unique_ptr<RenderStop> stop = std::make_unique<RenderStop>();
    };

    PageRender(std::shared_ptr<const PageRecording> recording, const QSize &pageSize, const QList<QRect> &areas,
               QObject *parent);
    // The canvases and their renders, areas first, then the rest of the page.
    void plan();
    // The reach of the page's drawings that the rest of the page draws: all
    // but those wholly inside `omitted`.
    QList<QRect> restReach(const QList<QRect> &omitted) const;
    void addCanvas(const QRect &rect, const QList<QRect> &draws);
    void run(const Render &render);
    // Waits for the renders of canvas `index`; false when one failed.
    bool ready(size_t index);
    // Area `index` as the page shows it: its canvas with later ones over it.
    QImage assemble(qsizetype index);

    QSize m_pageSize;
    QList<QRect> m_areas;         ///< in the order they lie over each other
    QList<qsizetype> m_canvasOf;  ///< per area, the canvas that holds it
    QList<QImage> m_cuts;         ///< per area, once cut
    std::shared_ptr<const PageRecording> m_recording;
    std::vector<Canvas> m_canvases; ///< in the areas' order; the page's last
    std::vector<Render> m_renders;
    std::mutex m_mutex;
    std::condition_variable m_drawn;
    int m_running = 0; ///< renders not yet done, under m_mutex
    int m_areasRunning = 0; ///< renders of the areas not yet done, under m_mutex
    bool m_pageComplete = false; ///< the areas are in the page
    std::vector<std::jthread> m_threads;
};

} // namespace tess::pdf
