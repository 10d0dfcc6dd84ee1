#include "platform/pdf/PageRender.h"

#include "platform/pdf/PageImage.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace tess::pdf {

namespace {

// An area renders as this many bands, on as many threads: reading the page
// takes one thread, drawing it spreads.
constexpr int kBandsPerArea = 2;

// An area that one picture covers this much of renders in one piece, together
// with the other areas on that picture: decoding the picture is most of the
// work there, and every band would decode it again.
constexpr double kPictureBound = 0.5;

QList<QRect> bandsOf(const QRect &area)
{
    QList<QRect> bands;
    for (int band = 0; band < kBandsPerArea; ++band) {
        const int top = area.top() + area.height() * band / kBandsPerArea;
        const int bottom = area.top() + area.height() * (band + 1) / kBandsPerArea;
        if (bottom > top)
            bands.append(QRect(area.left(), top, area.width(), bottom - top));
    }
    return bands;
}

// What each area's bands draw: its bands, or, for the first of the areas that
// lie mostly on one picture, all of those areas in one piece.
QList<QList<QRect>> plan(const PageRecording &page, const QList<QRect> &areas)
{
    QList<QRect> pictures;
    for (const QRect &area : areas) {
        const QRect picture = page.largestPicture(area);
        const QRect covered = picture & area;
        const bool bound = qint64(covered.width()) * covered.height() >= kPictureBound * area.width() * area.height();
        pictures.append(bound ? picture : QRect());
    }
    QList<QList<QRect>> draws;
    for (qsizetype i = 0; i < areas.size(); ++i) {
        if (pictures[i].isNull()) {
            draws.append(bandsOf(areas[i]));
            continue;
        }
        QRect together;
        for (qsizetype j = 0; j < areas.size(); ++j) {
            if (pictures[j] == pictures[i])
                together |= areas[j];
        }
        const bool first = pictures.indexOf(pictures[i]) == i;
        draws.append(first ? QList<QRect>{together} : QList<QRect>());
    }
    return draws;
}

// Both are 24-bit images of the page's format; the pixels `part` of `from`
// land at `at` in `into`.
void paste(QImage &into, const QImage &from, const QRect &part, const QPoint &at)
{
    const size_t rowBytes = size_t(part.width()) * 3;
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(into.scanLine(at.y() + y) + size_t(at.x()) * 3,
                    from.constScanLine(part.y() + y) + size_t(part.x()) * 3, rowBytes);
}

} // namespace

// One render on a pool thread, from the reading. The thread sets `drawn` and
// `image` before the future finishes; the owner reads them only after.
struct PageRender::Render
{
    int area = -1; ///< index into m_areas; -1: the whole page
    int band = 0;
    QRect drawn;
    RenderStop stop;
    QImage image;
    QFuture<void> future;
};

PageRender::PageRender(const PdfSource &source, const QSize &pageSize, const QList<QRect> &areas, QObject *parent)
    : QObject(parent)
    , m_pageSize(pageSize)
{
    for (const QRect &wanted : areas) {
        const QRect rect = wanted & QRect(QPoint(0, 0), pageSize);
        if (!rect.isEmpty() && !m_areas.contains(rect))
            m_areas.append(rect);
    }
    m_reading = QtConcurrent::run([source, areas = m_areas, stop = &m_readStop] {
        Reading reading{PageRecording::record(source, stop), {}};
        if (reading.page)
            reading.draws = plan(*reading.page, areas);
        return reading;
    });
    for (int area = 0; area < m_areas.size(); ++area) {
        for (int band = 0; band < kBandsPerArea; ++band) {
            m_tiles.push_back(std::make_unique<Render>());
            m_tiles.back()->area = area;
            m_tiles.back()->band = band;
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
    m_readStop.stop();
    m_page->stop.stop();
    for (const std::unique_ptr<Render> &tile : m_tiles)
        tile->stop.stop();
    m_page->future.waitForFinished();
    for (const std::unique_ptr<Render> &tile : m_tiles)
        tile->future.waitForFinished();
    m_reading.waitForFinished();
}

void PageRender::start(Render &job, const QList<QFuture<void>> &after)
{
    // Waiting on the pool for work not yet begun runs that work there and then,
    // so a full pool cannot lock itself up.
    job.future = QtConcurrent::run([reading = m_reading, after, &job] {
        for (QFuture<void> before : after)
            before.waitForFinished();
        const Reading read = reading.result();
        if (!read.page || job.stop.stopped())
            return;
        if (job.area < 0)
            job.drawn = QRect(QPoint(0, 0), read.page->size());
        else if (const QList<QRect> &draws = read.draws[job.area]; job.band < draws.size())
            job.drawn = draws[job.band];
        if (!job.drawn.isEmpty())
            job.image = read.page->render(job.drawn, &job.stop);
    });
}

PageRender::Render &PageRender::done(Render &render)
{
    render.future.waitForFinished();
    return render;
}

QImage PageRender::cut(const QRect &rect)
{
    const QRect wanted = rect & QRect(QPoint(0, 0), m_pageSize);
    if (wanted.isEmpty())
        return QImage();
    // The area's own bands, or the piece it shares with others, cover it;
    // whatever they cannot give is asked of the complete page.
    if (m_areas.contains(wanted))
        if (const QImage area = fromBands(wanted); !area.isNull())
            return area;
    const QImage whole = page();
    return whole.isNull() ? QImage() : whole.copy(wanted);
}

QImage PageRender::fromBands(const QRect &wanted)
{
    QImage area;
    for (const std::unique_ptr<Render> &tile : m_tiles) {
        const Render &band = done(*tile);
        const QRect overlap = band.drawn & wanted;
        if (overlap.isEmpty())
            continue;
        if (band.image.isNull())
            return QImage();
        if (band.drawn == wanted && area.isNull()) {
            area = band.image;
            continue;
        }
        if (area.isNull())
            area = newPageImage(wanted.size());
        if (area.isNull())
            return QImage();
        paste(area, band.image, overlap.translated(-band.drawn.topLeft()), overlap.topLeft() - wanted.topLeft());
    }
    return area;
}

QImage PageRender::page()
{
    if (!m_pageComplete) {
        done(*m_page);
        if (!m_page->image.isNull()) {
            for (const std::unique_ptr<Render> &tile : m_tiles) {
                if (const Render &band = done(*tile); !band.image.isNull())
                    paste(m_page->image, band.image, band.image.rect(), band.drawn.topLeft());
            }
        }
        m_pageComplete = true;
    }
    return m_page->image;
}

} // namespace tess::pdf
