#include "platform/pdf/PageRender.h"

#include "platform/pdf/PageImage.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>

namespace tess::pdf {

// One render on a pool thread, from the page's recording. The thread writes
// `image` before the future finishes; the owner reads it only after.
struct PageRender::Render
{
    QRect area; ///< null: the whole page
    RenderStop stop;
    QImage image;
    QFuture<void> future;
};

namespace {

// Each area renders as this many bands, on as many threads: reading the page
// takes one thread, drawing it spreads.
constexpr int kBandsPerArea = 2;

// Both are 24-bit images of the page's format; `part` lands at `at`.
void paste(QImage &page, const QImage &part, const QPoint &at)
{
    const size_t rowBytes = size_t(part.width()) * 3;
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(page.scanLine(at.y() + y) + size_t(at.x()) * 3, part.constScanLine(y), rowBytes);
}

} // namespace

PageRender::PageRender(const PdfSource &source, const QSize &pageSize, const QList<QRect> &areas, QObject *parent)
    : QObject(parent)
    , m_pageSize(pageSize)
{
    // The page's content is read once, on a thread of its own; every render
    // below starts from that.
    m_recording = QtConcurrent::run([source, stop = &m_recordStop] { return PageRecording::record(source, stop); });
    const QRect pageRect(QPoint(0, 0), pageSize);
    for (const QRect &wanted : areas) {
        const QRect rect = wanted & pageRect;
        if (rect.isEmpty() || m_areas.contains(rect))
            continue;
        m_areas.append(rect);
        for (int band = 0; band < kBandsPerArea; ++band) {
            const int top = rect.top() + rect.height() * band / kBandsPerArea;
            const int bottom = rect.top() + rect.height() * (band + 1) / kBandsPerArea;
            if (bottom <= top)
                continue;
            m_tiles.push_back(std::make_unique<Render>());
            m_tiles.back()->area = QRect(rect.left(), top, rect.width(), bottom - top);
            start(*m_tiles.back(), {});
        }
    }
    // The rest of the page once the areas are done, so that it does not take
    // the processor from them.
    m_page = std::make_unique<Render>();
    QList<QFuture<void>> tilesDone;
    for (const std::unique_ptr<Render> &tile : m_tiles)
        tilesDone.append(tile->future);
    start(*m_page, tilesDone);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &PageRender::finished);
    m_watcher.setFuture(m_page->future);
}

PageRender::~PageRender()
{
    m_watcher.disconnect(this);
    m_recordStop.stop();
    m_page->stop.stop();
    for (const std::unique_ptr<Render> &tile : m_tiles)
        tile->stop.stop();
    m_page->future.waitForFinished();
    for (const std::unique_ptr<Render> &tile : m_tiles)
        tile->future.waitForFinished();
    m_recording.waitForFinished();
}

void PageRender::start(Render &job, const QList<QFuture<void>> &after)
{
    // Waiting on the pool for work not yet begun runs that work there and then,
    // so a full pool cannot lock itself up.
    job.future = QtConcurrent::run([recording = m_recording, after, &job] {
        for (QFuture<void> before : after)
            before.waitForFinished();
        const std::shared_ptr<const PageRecording> page = recording.result();
        if (!page || job.stop.stopped())
            return;
        job.image = page->render(job.area.isNull() ? QRect(QPoint(0, 0), page->size()) : job.area, &job.stop);
    });
}

const QImage &PageRender::imageOf(Render &render)
{
    render.future.waitForFinished();
    return render.image;
}

QImage PageRender::cut(const QRect &rect)
{
    const QRect wanted = rect & QRect(QPoint(0, 0), m_pageSize);
    if (wanted.isEmpty())
        return QImage();
    if (m_areas.contains(wanted)) {
        // The area's own bands cover it; those of later areas lie over it.
        QImage area;
        bool complete = true;
        for (const std::unique_ptr<Render> &tile : m_tiles) {
            const QRect overlap = tile->area & wanted;
            if (overlap.isEmpty())
                continue;
            const QImage &image = imageOf(*tile);
            complete = complete && !image.isNull();
            if (!complete)
                break;
            if (tile->area == wanted && area.isNull()) {
                area = image;
                continue;
            }
            if (area.isNull())
                area = newPageImage(wanted.size());
            paste(area, image.copy(overlap.translated(-tile->area.topLeft())), overlap.topLeft() - wanted.topLeft());
        }
        if (complete && !area.isNull())
            return area;
    }
    const QImage whole = page();
    return whole.isNull() ? QImage() : whole.copy(wanted);
}

QImage PageRender::page()
{
    if (!m_pageComplete) {
        m_page->future.waitForFinished();
        if (!m_page->image.isNull()) {
            for (const std::unique_ptr<Render> &tile : m_tiles) {
                if (const QImage &image = imageOf(*tile); !image.isNull())
                    paste(m_page->image, image, tile->area.topLeft());
            }
        }
        m_pageComplete = true;
    }
    return m_page->image;
}

} // namespace tess::pdf
