#include "platform/pdf/PageRender.h"

#include "platform/pdf/PageImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tess::pdf {

namespace {

// An area renders as this many bands, on as many threads: reading the page
// takes one thread, drawing it spreads.
constexpr int kBandsPerArea = 2;

// An area that one picture covers this much of renders in one piece, together
// with the other areas on that picture: decoding the picture is most of the
// work there, and every band would decode it again.
constexpr double kPictureBound = 0.5;

// `area` in `count` bands one above the other, as even as whole rows allow.
QList<QRect> bandsOf(const QRect &area, int count)
{
    QList<QRect> bands;
    for (int band = 0; band < count; ++band) {
        const int top = area.top() + int(qint64(area.height()) * band / count);
        const int bottom = area.top() + int(qint64(area.height()) * (band + 1) / count);
        if (bottom > top)
            bands.append(QRect(area.left(), top, area.width(), bottom - top));
    }
    return bands;
}

// What the areas' renders draw: per area its bands, or, for the first of the
// areas that lie mostly on one picture, all of those areas in one piece, which
// the others are then cut from.
struct AreaPlan
{
    QList<QList<QRect>> draws;
    QList<qsizetype> drawnWith; ///< per area, the area whose draws hold it
};

AreaPlan planAreas(const PageRecording &page, const QList<QRect> &areas)
{
    QList<QRect> pictures;
    for (const QRect &area : areas) {
        const QRect picture = page.largestPicture(area);
        const QRect covered = picture & area;
        const bool bound = qint64(covered.width()) * covered.height() >= kPictureBound * area.width() * area.height();
        pictures.append(bound ? picture : QRect());
    }
    AreaPlan plan;
    for (qsizetype i = 0; i < areas.size(); ++i) {
        if (pictures[i].isNull()) {
            plan.draws.append(bandsOf(areas[i], kBandsPerArea));
            plan.drawnWith.append(i);
            continue;
        }
        QRect together;
        for (qsizetype j = 0; j < areas.size(); ++j) {
            if (pictures[j] == pictures[i])
                together |= areas[j];
        }
        const qsizetype first = pictures.indexOf(pictures[i]);
        plan.draws.append(first == i ? QList<QRect>{together} : QList<QRect>());
        plan.drawnWith.append(first);
    }
    return plan;
}

// On a page that is one picture each area renders alone, in one piece: it
// decodes only the rows under it, and a band would read past the same rows
// again.
AreaPlan eachAlone(const QList<QRect> &areas)
{
    AreaPlan plan;
    for (qsizetype i = 0; i < areas.size(); ++i) {
        plan.draws.append({areas[i]});
        plan.drawnWith.append(i);
    }
    return plan;
}

// The rest of the page renders in at most this many bands across, each in at
// most this many cells side by side, on as many threads besides the areas';
// where drawings reach across every place a cut could go, in fewer.
constexpr int kRestBands = 4;
constexpr int kRestColumns = 2;
// A cut leaves at least this many pixels on either side: a thin sliver costs a
// thread and saves nothing.
constexpr int kThinnestCell = 64;

// A drawing's reach along one side, [start, end), and its weight per position.
struct Span
{
    int start;
    int end;
    qint64 weight;
};

// At most `pieces` - 1 cuts of [from, to), each at a position that no span
// crosses, where the weight before it comes nearest an even share.
QList<int> evenCuts(int from, int to, const QList<Span> &spans, int pieces)
{
    const int n = to - from;
    if (n < 2 * kThinnestCell || pieces <= 1)
        return {};
    std::vector<int> crossing(size_t(n) + 1, 0);  ///< spans crossing each position, as differences
    std::vector<qint64> weight(size_t(n) + 1, 0); ///< weight per row, as differences
    for (const Span &span : spans) {
        const int start = std::clamp(span.start, from, to) - from;
        const int end = std::clamp(span.end, from, to) - from;
        if (end <= start)
            continue;
        crossing[size_t(start) + 1] += 1;
        crossing[size_t(end)] -= 1;
        weight[size_t(start)] += span.weight;
        weight[size_t(end)] -= span.weight;
    }
    std::vector<qint64> before(size_t(n) + 1, 0);
    std::vector<bool> open(size_t(n) + 1, false);
    qint64 row = 0;
    int crossed = 0;
    for (int p = 0; p <= n; ++p) {
        crossed += crossing[size_t(p)];
        open[size_t(p)] = crossed == 0;
        if (p < n) {
            row += weight[size_t(p)];
            before[size_t(p) + 1] = before[size_t(p)] + row;
        }
    }
    QList<int> cuts;
    int last = 0;
    for (int k = 1; k < pieces; ++k) {
        const qint64 share = before[size_t(n)] * k / pieces;
        int best = -1;
        for (int p = last + kThinnestCell; p <= n - kThinnestCell; ++p) {
            if (!open[size_t(p)])
                continue;
            if (best < 0 || std::abs(before[size_t(p)] - share) < std::abs(before[size_t(best)] - share))
                best = p;
            else if (before[size_t(p)] > share)
                break;
        }
        if (best < 0)
            break;
        // A part with nothing to draw on one side gains nothing.
        if (before[size_t(best)] == before[size_t(last)] || before[size_t(best)] == before[size_t(n)])
            continue;
        cuts.append(from + best);
        last = best;
    }
    return cuts;
}

// `page` in cells that no reach crosses, so that each cell drawn alone shows
// its drawings as the page drawn in one piece does: bands across, each band in
// cells side by side.
QList<QRect> cellsOf(const QRect &page, const QList<QRect> &reach)
{
    QList<Span> rows;
    for (const QRect &r : reach)
        rows.append({r.top(), r.bottom() + 1, r.width()});
    QList<int> ys = evenCuts(page.top(), page.bottom() + 1, rows, kRestBands);
    ys.prepend(page.top());
    ys.append(page.bottom() + 1);
    QList<QRect> cells;
    for (qsizetype band = 0; band + 1 < ys.size(); ++band) {
        const int top = ys[band];
        const int bottom = ys[band + 1];
        QList<Span> columns;
        for (const QRect &r : reach) {
            if (r.top() < bottom && r.bottom() + 1 > top)
                columns.append({r.left(), r.right() + 1, std::min(r.bottom() + 1, bottom) - std::max(r.top(), top)});
        }
        QList<int> xs = evenCuts(page.left(), page.right() + 1, columns, kRestColumns);
        xs.prepend(page.left());
        xs.append(page.right() + 1);
        for (qsizetype column = 0; column + 1 < xs.size(); ++column)
            cells.append(QRect(xs[column], top, xs[column + 1] - xs[column], bottom - top));
    }
    return cells;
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

PageRender::PageRender(const PdfDocument &document, const QList<QRect> &areas, QObject *parent)
    : PageRender(PageRecording::record(document), document.page1Size(), areas, parent)
{
}

PageRender::PageRender(const PdfSource &source, const QSize &pageSize, const QList<QRect> &areas, QObject *parent)
    : PageRender(PageRecording::record(source), pageSize, areas, parent)
{
}

PageRender::PageRender(std::shared_ptr<const PageRecording> recording, const QSize &pageSize,
                       const QList<QRect> &areas, QObject *parent)
    : QObject(parent)
    , m_pageSize(pageSize)
    , m_recording(std::move(recording))
{
    for (const QRect &wanted : areas) {
        const QRect rect = wanted & QRect(QPoint(0, 0), pageSize);
        if (!rect.isEmpty() && !m_areas.contains(rect))
            m_areas.append(rect);
    }
    m_canvasOf.fill(-1, m_areas.size());
    m_cuts.resize(m_areas.size());
    if (m_recording && m_recording->size() == pageSize)
        plan();

    m_running = int(m_renders.size());
    m_areasRunning = int(std::count_if(m_renders.begin(), m_renders.end(), [this](const Render &render) {
        return render.canvas + 1 < m_canvases.size();
    }));
    if (m_renders.empty())
        QMetaObject::invokeMethod(this, &PageRender::finished, Qt::QueuedConnection);
    m_threads.reserve(m_renders.size());
    for (const Render &render : m_renders) {
        try {
            m_threads.emplace_back([this, &render] { run(render); });
        } catch (const std::system_error &) {
            // No thread to be had: this one renders it.
            run(render);
        }
    }
}

PageRender::~PageRender()
{
    for (const Render &render : m_renders)
        render.stop->stop();
    // A render waiting for the areas goes on once they have stopped, and
    // stops at once.
    m_threads.clear(); // joins them
}

void PageRender::plan()
{
    const bool onePicture = m_recording->isOnePicture();
    const AreaPlan areas = onePicture ? eachAlone(m_areas) : planAreas(*m_recording, m_areas);
    for (qsizetype i = 0; i < m_areas.size(); ++i) {
        if (areas.draws[i].isEmpty())
            continue;
        QRect rect;
        for (const QRect &draw : areas.draws[i])
            rect |= draw;
        m_canvasOf[i] = qsizetype(m_canvases.size());
        addCanvas(rect, areas.draws[i]);
    }
    for (qsizetype i = 0; i < m_areas.size(); ++i)
        m_canvasOf[i] = m_canvasOf[areas.drawnWith[i]];

    // The rest of the page in cells that no drawing reaches across, so that
    // away from the areas it is the page as drawn whole; what lies wholly
    // inside the areas is theirs and is left out. A page that is one picture
    // is that picture's rows wherever it is cut: it goes in even bands.
    QList<QRect> omitted;
    for (const Canvas &canvas : m_canvases)
        omitted.append(canvas.rect);
    const QRect page(QPoint(0, 0), m_pageSize);
    const size_t firstCell = m_renders.size();
    addCanvas(page, onePicture ? bandsOf(page, kRestBands) : cellsOf(page, restReach(omitted)));
    // On one picture the rest would decode the same picture beside the
    // areas, which are wanted first: it starts once they are done.
    for (size_t cell = firstCell; cell < m_renders.size(); ++cell) {
        m_renders[cell].omitted = omitted;
        m_renders[cell].afterAreas = onePicture;
    }
}

QList<QRect> PageRender::restReach(const QList<QRect> &omitted) const
{
    QList<QRect> reach;
    for (const QRect &drawing : m_recording->drawingReach()) {
        const auto inside = [&drawing](const QRect &area) { return area.contains(drawing); };
        if (std::none_of(omitted.begin(), omitted.end(), inside))
            reach.append(drawing);
    }
    return reach;
}

void PageRender::addCanvas(const QRect &rect, const QList<QRect> &draws)
{
    Canvas canvas;
    canvas.rect = rect;
    canvas.image = newPageImage(rect.size());
    if (canvas.image.isNull()) {
        canvas.failed = true;
    } else {
        // Taken here, once: the renders write through it without touching the image.
        canvas.pixels = canvas.image.bits();
        canvas.stride = canvas.image.bytesPerLine();
        canvas.renders = int(draws.size());
        for (const QRect &draw : draws) {
            Render render;
            render.canvas = m_canvases.size();
            render.drawn = draw;
            m_renders.push_back(std::move(render));
        }
    }
    m_canvases.push_back(std::move(canvas));
}

void PageRender::run(const Render &render)
{
    if (render.afterAreas) {
        std::unique_lock lock(m_mutex);
        m_drawn.wait(lock, [this] { return m_areasRunning == 0; });
    }
    Canvas &canvas = m_canvases[render.canvas];
    const QPoint at = render.drawn.topLeft() - canvas.rect.topLeft();
    uchar *pixels = canvas.pixels + qsizetype(at.y()) * canvas.stride + qsizetype(at.x()) * 3;
    const bool drawn = m_recording->drawInto(render.drawn, pixels, canvas.stride, render.omitted, render.stop.get());

    const std::lock_guard lock(m_mutex);
    ++canvas.drawn;
    canvas.failed = canvas.failed || !drawn;
    if (render.canvas + 1 < m_canvases.size())
        --m_areasRunning;
    // Announced while the lock is held: the object cannot go before.
    if (--m_running == 0)
        QMetaObject::invokeMethod(this, &PageRender::finished, Qt::QueuedConnection);
    m_drawn.notify_all();
}

bool PageRender::ready(size_t index)
{
    Canvas &canvas = m_canvases[index];
    std::unique_lock lock(m_mutex);
    m_drawn.wait(lock, [&canvas] { return canvas.drawn == canvas.renders; });
    return !canvas.failed;
}

QImage PageRender::cut(const QRect &rect)
{
    const QRect wanted = rect & QRect(QPoint(0, 0), m_pageSize);
    if (wanted.isEmpty())
        return QImage();
    if (const qsizetype area = m_areas.indexOf(wanted); area >= 0) {
        // Cut once: Empty and Extract share the picture.
        if (m_cuts[area].isNull())
            m_cuts[area] = assemble(area);
        return m_cuts[area];
    }
    const QImage whole = page();
    return whole.isNull() ? QImage() : whole.copy(wanted);
}

QImage PageRender::assemble(qsizetype index)
{
    const QRect wanted = m_areas[index];
    if (m_canvasOf[index] < 0 || !ready(size_t(m_canvasOf[index])))
        return QImage();
    const size_t own = size_t(m_canvasOf[index]);
    const Canvas &canvas = m_canvases[own];
    QImage area = canvas.rect == wanted ? canvas.image : canvas.image.copy(wanted.translated(-canvas.rect.topLeft()));
    // Later areas lie over it, as on the page.
    for (size_t later = own + 1; !area.isNull() && later + 1 < m_canvases.size(); ++later) {
        const Canvas &over = m_canvases[later];
        const QRect overlap = over.rect & wanted;
        if (overlap.isEmpty())
            continue;
        if (!ready(later))
            return QImage();
        paste(area, over.image, overlap.translated(-over.rect.topLeft()), overlap.topLeft() - wanted.topLeft());
    }
    return area;
}

QImage PageRender::page()
{
    if (m_canvases.empty())
        return QImage();
    Canvas &page = m_canvases.back();
    if (!m_pageComplete) {
        m_pageComplete = true;
        bool whole = true;
        for (size_t i = 0; i < m_canvases.size(); ++i)
            whole = ready(i) && whole;
        if (!whole)
            page.image = QImage();
        for (size_t i = 0; whole && i + 1 < m_canvases.size(); ++i)
            paste(page.image, m_canvases[i].image, m_canvases[i].image.rect(), m_canvases[i].rect.topLeft());
    }
    return page.image;
}

} // namespace tess::pdf
