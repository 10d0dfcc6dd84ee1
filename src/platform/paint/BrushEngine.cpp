/*
 * Runs brush strokes from the window thread while a StrokeWorker does the dabbing. Init picks the
 * target layer and mode. StartPainting turns the parameters into one immutable StrokeSetup
 * (prepareStroke, prepareMode, needsNewSession), copies the layer into m_live and hands the setup
 * to the worker. movePointer thins the pointer's positions to one sample per Precision interval
 * and keeps the newest one on a single-shot timer. The worker wakes this thread through an
 * eventfd, and collect() copies its finished pieces into m_live. When a hand-over reports the end,
 * finishStroke gives m_live to the layer and remembers its cacheKey, so a change made by anyone
 * else later starts a new session.
 */
#include "platform/paint/BrushEngine.h"

#include "platform/paint/StrokeWorker.h"

#include <QCoreApplication>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <tuple>

namespace tess::paint {

namespace {

// The pictures the engine paints and takes paint from: 24-bit colour, with or
// without alpha (see the class comment).
bool isColourPicture(const QImage &image)
{
    // Only non-null RGB888, RGB32 and ARGB32 pictures pass; Indexed8 or a null image is refused
    // here.
    const QImage::Format f = image.format();
    return !image.isNull() &&
           (f == QImage::Format_RGB888 || f == QImage::Format_RGB32 || f == QImage::Format_ARGB32);
}

QImage asArgb32(const QImage &image)
{
    // An ARGB32 picture is returned as it is, without a conversion.
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// StartPainting derives the interval as (100 - Precision) * 8 ms / 100: Precision 50 gives 4 ms,
// and Precision 100 gives 0, so every move is sent.
constexpr qint64 kSlowestSampleNs = 8'000'000; ///< Precision 0: one sample per display frame

} // namespace

// What may not change within a paint session without starting a new one: the
// paint a pixel is computed toward has to stay the same, or the session's memory
// would hold it back.
struct BrushEngine::SessionKey
{
    const void *target = nullptr;
    int layer = 0;
    tpemode mode = pemColor;
    Blend blend = blmnormal;
    int transparence = 0;
    bool alphaEdit = true;
    BuildUp buildUp = sm_KeepSessionMemory_UntilNext;
    QPoint srcPoint;
    QPoint tgtPoint;
    const void *source = nullptr;
    QRgb colour = 0;
    RetouchKind retouch = rk_Custom;
    int retouchAmount = 0;
    DeformKind warp = dk_WhirlCW;
    int warpAmount = 0;

    // operator== compares exactly the fields listed here, so a field added to the key and left out
    // of this tie never makes a new session.
    auto tied() const
    {
        return std::tie(target, layer, mode, blend, transparence, alphaEdit, buildUp, srcPoint, tgtPoint, source,
                        colour, retouch, retouchAmount, warp, warpAmount);
    }
    bool operator==(const SessionKey &other) const { return tied() == other.tied(); }
};

BrushEngine::BrushEngine(QObject *parent)
    : QObject(parent)
{
    // Single-shot: each held sample is sent once when its due time comes, unless a later move
    // sends first.
    m_heldTimer.setSingleShot(true);
    connect(&m_heldTimer, &QTimer::timeout, this, &BrushEngine::sendHeldSample);
    m_sampleClock.start();
    // The worker's callback adds 1 to this counter from its own thread; collect() reads it back to
    // zero, so several wake-ups before the event loop runs lead to one collect().
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_wakeNotifier = std::make_unique<QSocketNotifier>(m_wakeFd, QSocketNotifier::Read);
    connect(m_wakeNotifier.get(), &QSocketNotifier::activated, this, &BrushEngine::collect);
    m_worker = std::make_unique<StrokeWorker>([fd = m_wakeFd] {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    });
}

BrushEngine::~BrushEngine()
{
    // A stroke still running is ended and its paint kept, without events: the
    // listeners may be going away themselves.
    if (m_running)
        endStrokeNow(false);
    // The worker goes before the notifier and the descriptor, because its callback writes to
    // m_wakeFd.
    m_worker.reset();
    m_wakeNotifier.reset();
    ::close(m_wakeFd);
}

void BrushEngine::Init(imaging::LayeredImage *image, tpemode mode)
{
    // A running stroke keeps the target it started with.
    if (m_running)
        return;
    // A null image is accepted and clears the target below; a refused picture clears it before the
    // throw.
    if (image && (image->layerCount() == 0 || !isColourPicture(image->currentLayer().bitmap()))) {
        m_target = nullptr;
        throw PixelFormatError();
    }
    const int layer = image ? image->currentLayerIndex() : 0;
    // Any change of image, layer index or mode makes the next stroke start a new session.
    if (image != m_target || layer != m_targetLayer || mode != m_initMode)
        m_sessionNew = true;
    m_target = image;
    m_targetLayer = layer;
    m_initMode = mode;
    Params_Paint.Mode = mode;
}

void BrushEngine::StartPainting()
{
    if (m_running)
        return;
    // A null setup means a failed prerequisite, so nothing below runs and no signal is queued.
    const std::shared_ptr<const StrokeSetup> setup = prepareStroke();
    if (!setup)
        return;
    m_running = true;
    m_stopping = false;
    m_held.reset();
    // The first real sample goes out at once when Precision is 100; otherwise the first move is
    // held until one interval after the start.
    m_sampleIntervalNs = (100 - Params_Paint.Precision) * kSlowestSampleNs / 100;
    m_lastSampleNs = m_sampleClock.nsecsElapsed();
    m_cloneOffset = setup->cloneOffset;
    // The window thread's own copy, which the worker's tiles are copied into.
    m_live = setup->base.copy();
    m_worker->setHighPriority(UpdatePriority == upHigh);
    m_worker->begin(setup);
    strokeStarting();
    // Queued, so listeners hear of the start after StartPainting returns; completeStroke flushes
    // it before announcing the end.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT startedPainting(); }, Qt::QueuedConnection);
}

std::shared_ptr<const StrokeSetup> BrushEngine::prepareStroke()
{
    // A layer index left stale by a removed layer, or the ObjectStamp mode, starts nothing.
    if (!m_target || m_targetLayer >= m_target->layerCount() || Params_Paint.Mode == pemObjectStamp)
        return nullptr;
    imaging::Layer &layer = m_target->layer(m_targetLayer);
    if (!isColourPicture(layer.bitmap()))
        return nullptr;
    auto setup = std::make_shared<StrokeSetup>();
    if (Params_Paint.BrushBitmap) {
        if (Params_Paint.BrushBitmap->isNull()) {
            Q_EMIT information(QStringLiteral("Brush Bitmap has one dimension = 0"));
            return nullptr;
        }
        setup->brushPicture = Params_Paint.BrushBitmap;
    }
    setup->mode = Params_Paint.Mode;
    // The mode's prerequisites are checked before giveAlphaChannel, so a refused stroke leaves the
    // layer's format untouched.
    if (!prepareMode(*setup))
        return nullptr;
    giveAlphaChannel(layer);
    setup->base = layer.bitmap();
    setup->blend = Params_Paint.BlendMode;
    setup->buildUp = Params_Paint.SessionMode;
    setup->alphaEdit = Params_Paint.EnableEditAlphaChannel;
    setup->radius = Params_Paint.Radius;
    setup->feather = Params_Paint.Feather;
    setup->gradation = Params_Paint.Gradation;
    setup->dithering = Params_Paint.Dithering;
    // Transparence 55 gives strength 200; Transparence 0 paints at full 255.
    setup->strength = 255 - Params_Paint.Transparence;
    setup->rotateBrush = Params_Paint.RotateBrush;
    setup->largeSteps = Params_Paint.LargeSteps;
    const bool warping = setup->mode == pemDeformations;
    // Deformation strokes take their dab spacing from the warp parameters and always repeat while
    // the pointer rests.
    setup->step = warping ? int(Params_Warp.Step) : int(Params_Paint.Step);
    setup->restRepeats = warping || Params_Paint.ContinuousPainting;
    setup->restMs = Params_Warp.StepTime;
    setup->bounds = QRect(QPoint(0, 0), layer.bitmap().size());
    // A selection narrows the area the stroke may change to its intersection with the bitmap.
    if (m_target->hasSelection())
        setup->bounds &= m_target->selection();
    setup->selective = Params_Paint.Selective;
    setup->selTolerance = Params_Paint.SelTolerance;
    // The paint colour is always opaque; transparency comes only through strength.
    setup->colour = Params_Color.Color.rgb() | 0xff000000u;
    setup->pressureSensitive = Params_Tablet.Tablet && Params_Tablet.PressureSensitive;
    setup->pressureVar = Params_Tablet.PressureVar;
    setup->pressureCurve = Params_Tablet.PressureMode;
    setup->pressureUnlinear = Params_Tablet.PressureUnlinearStrength;
    // The stroke starts where the pointer last was, with its last clamped pressure.
    setup->start = m_pointer;
    setup->startPressure = m_pressure;
    // Runs last because it records this stroke's key for the next comparison.
    setup->newSession = needsNewSession(*setup);
    return setup;
}

bool BrushEngine::prepareMode(StrokeSetup &setup)
{
    const QImage &target = m_target->layer(m_targetLayer).bitmap();
    switch (setup.mode) {
    case pemClone: {
        // The clone source goes through the virtual sourceImage, so a binding can name a view type
        // there.
        imaging::LayeredImage *source = sourceImage(Params_Cloning.SrcImageEn);
        if (!source || source->layerCount() == 0)
            return false;
        const imaging::Layer &from = source->currentLayer();
        if (!isColourPicture(from.bitmap()))
            return false;
        // When source and target are the same layer, setup.source stays null.
        setup.cloneSamePicture = source == m_target && source->currentLayerIndex() == m_targetLayer;
        // Both points are image pixels; the pixels read and written are each
        // layer's own, which lie at that layer's position.
        const imaging::Layer &into = m_target->layer(m_targetLayer);
        // Source (100, 50), target (20, 10), target layer at (0, 0) and source layer at (30, 0)
        // give (80, 40) + (0, 0) - (30, 0) = (50, 40).
        setup.cloneOffset = Params_Cloning.SrcPoint - Params_Cloning.TgtPoint + QPoint(into.PosX(), into.PosY()) -
                            QPoint(from.PosX(), from.PosY());
        if (!setup.cloneSamePicture)
            setup.source = asArgb32(from.bitmap());
        return true;
    }
    case pemTexture:
        if (!isColourPicture(Params_Texture.TextureBitmap))
            return false;
        setup.source = asArgb32(Params_Texture.TextureBitmap);
        return true;
    case pemHistory: {
        const QImage &history = Params_History.HistoryBitmap;
        // The history picture must match the target's size and alpha presence; giveAlphaChannel
        // keeps the latter true for a history taken from this layer.
        if (!isColourPicture(history) || history.size() != target.size() ||
            history.hasAlphaChannel() != target.hasAlphaChannel())
            return false;
        setup.source = asArgb32(history);
        return true;
    }
    case pemRetouch:
        setup.retouch = Params_Retouch.Kind;
        setup.retouchAmount = Params_Retouch.Amount;
        setup.retouchCustom = Params_Retouch.RetouchCustom;
        // The Custom kind needs a RetouchCustom to be set; any other kind is enough by itself.
        return setup.retouch != rk_Custom || bool(setup.retouchCustom);
    case pemDeformations:
        setup.warp = Params_Warp.Kind;
        setup.warpAmount = Params_Warp.Amount;
        return true;
    case pemColor:
    case pemEraseLayer:
    case pemRestoreLayer:
        return true;
    case pemObjectStamp:
        return false;
    }
    // Reached only by a value outside the listed modes, which is refused.
    return false;
}

void BrushEngine::giveAlphaChannel(imaging::Layer &layer)
{
    if (layer.hasAlpha())
        return;
    // A history picture taken from this layer as it was matches it again with
    // the same opaque alpha: the next stroke's prerequisites compare the two.
    QImage &history = Params_History.HistoryBitmap;
    if (isColourPicture(history) && !history.hasAlphaChannel() && history.size() == layer.bitmap().size())
        history = asArgb32(history);
    // Its looks stay as they were, so this is not announced: the stroke's end
    // announces the layer's change.
    layer.replaceBitmapKeepingDisplay(asArgb32(layer.bitmap()));
}

bool BrushEngine::needsNewSession(const StrokeSetup &setup)
{
    // The key is stored whatever the result, so the next stroke compares with this one.
    auto key = std::make_unique<SessionKey>();
    key->target = m_target.data();
    key->layer = m_targetLayer;
    key->mode = setup.mode;
    key->blend = setup.blend;
    key->transparence = Params_Paint.Transparence;
    key->alphaEdit = setup.alphaEdit;
    key->buildUp = setup.buildUp;
    key->srcPoint = Params_Cloning.SrcPoint;
    key->tgtPoint = Params_Cloning.TgtPoint;
    key->source = Params_Cloning.SrcImageEn.data();
    key->colour = setup.colour;
    key->retouch = setup.retouch;
    key->retouchAmount = setup.retouchAmount;
    key->warp = setup.warp;
    key->warpAmount = setup.warpAmount;
    // A picture changed by anyone but the engine makes the session's memory of
    // it wrong: that starts a new session too.
    const bool changedOutside = m_target->layer(m_targetLayer).bitmap().cacheKey() != m_deliveredKey;
    // Only UntilManualReset lets memory carry over; every other build-up mode starts a new session
    // on every stroke.
    const bool fresh = setup.buildUp != sm_KeepSessionMemory_UntilManualReset || m_sessionNew || changedOutside ||
                       !m_lastKey || !(*m_lastKey == *key);
    m_lastKey = std::move(key);
    m_sessionNew = false;
    return fresh;
}

void BrushEngine::StopPainting()
{
    if (!m_running || m_stopping)
        return;
    // Goes before m_stopping is set, because sendHeldSample drops samples once stopping.
    sendHeldSample();
    m_stopping = true;
    m_worker->end();
}

void BrushEngine::completeStroke()
{
    if (!m_running)
        return;
    // The listeners hear of the start before they hear of the end.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (m_running)
        endStrokeNow(true);
}

void BrushEngine::endStrokeNow(bool announce)
{
    // StopPainting does nothing if stopping was already asked; drain() and collect() then take
    // whatever the worker still holds. With no end reported, the touched rect is empty.
    StopPainting();
    m_worker->drain();
    StrokeWorker::Handover last = m_worker->collect();
    applyChanges(last.changes);
    finishStroke(last.ended.value_or(QRect()), announce);
}

void BrushEngine::Session_Reset()
{
    // A running stroke's setup has already decided its session, so a reset now would be lost.
    if (!m_running)
        m_sessionNew = true;
}

void BrushEngine::movePointer(QPointF at, qreal pressure)
{
    m_pointer = at;
    // Position and pressure are kept even with no stroke running, as the start of the next one.
    m_pressure = std::clamp(pressure, 0.0, 1.0);
    if (!m_running || m_stopping)
        return;
    const qint64 now = m_sampleClock.nsecsElapsed();
    const qint64 due = m_lastSampleNs + m_sampleIntervalNs;
    // With a 4 ms interval and moves at 1, 2 and 5 ms: the 1 ms move is held with a 3 ms timer.
    // The 2 ms move replaces it. The timer fires at 4 ms and sends the 2 ms position.
    if (now >= due) {
        m_held.reset();
        m_heldTimer.stop();
        sendSample(at, pressure);
        return;
    }
    m_held = HeldSample{at, pressure};
    if (!m_heldTimer.isActive())
        m_heldTimer.start(int((due - now + 999'999) / 1'000'000));
}

void BrushEngine::sendSample(QPointF at, qreal pressure)
{
    // The next interval counts from this send, whether it came from a move or from the timer.
    m_lastSampleNs = m_sampleClock.nsecsElapsed();
    m_worker->sample(at, std::clamp(pressure, 0.0, 1.0));
}

void BrushEngine::sendHeldSample()
{
    m_heldTimer.stop();
    if (m_held && m_running && !m_stopping)
        sendSample(m_held->at, m_held->pressure);
    m_held.reset();
}

void BrushEngine::collect()
{
    quint64 count = 0;
    // The read empties the counter; when it is already empty the non-blocking read fails
    // harmlessly.
    [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &count, sizeof count);
    StrokeWorker::Handover handover = m_worker->collect();
    applyChanges(handover.changes);
    if (handover.ended)
        finishStroke(*handover.ended, true);
}

void BrushEngine::applyChanges(const std::vector<Piece> &changes)
{
    QRect changed;
    for (const Piece &piece : changes) {
        // A piece not wholly inside m_live is dropped. Once finishStroke has nulled m_live, any
        // late piece is dropped this way.
        if (!QRect(QPoint(0, 0), m_live.size()).contains(piece.rect))
            continue;
        // Piece pixels are row-major, each row exactly the rect's width.
        const size_t width = size_t(piece.rect.width());
        for (int r = 0; r < piece.rect.height(); ++r)
            std::memcpy(reinterpret_cast<QRgb *>(m_live.scanLine(piece.rect.y() + r)) + piece.rect.x(),
                        &piece.pixels[size_t(r) * width], width * sizeof(QRgb));
        // One painted() per hand-over, covering the bounding rect of all pieces copied.
        changed |= piece.rect;
    }
    if (!changed.isEmpty())
        Q_EMIT painted(changed);
}

void BrushEngine::finishStroke(QRect touched, bool announce)
{
    // The layer takes the result while the engine still counts as running, so
    // that a handler of the image's change can tell it from anyone else's.
    if (m_target && m_targetLayer < m_target->layerCount()) {
        imaging::Layer &layer = m_target->layer(m_targetLayer);
        // If the layer was resized during the stroke, the result is dropped and m_deliveredKey
        // stays old, so the next stroke starts a new session.
        if (layer.bitmap().size() == m_live.size()) {
            layer.replaceBitmapKeepingDisplay(m_live);
            m_deliveredKey = layer.bitmap().cacheKey();
            m_target->notifyChanged();
        }
    }
    m_live = QImage();
    // QRect's right() and bottom() are inclusive: QRect(10, 20, 5, 3) becomes (10, 20, 15, 23).
    m_editedRect = touched.isEmpty()
                       ? PaintRect{}
                       : PaintRect{touched.left(), touched.top(), touched.right() + 1, touched.bottom() + 1};
    // Cleared after notifyChanged and before finishedPainting, as the header's signal comments
    // require.
    m_running = false;
    m_stopping = false;
    if (announce) {
        strokeEnding();
        Q_EMIT finishedPainting();
    }
}

size_t BrushEngine::sessionMemory() const
{
    // Waits on the worker through drain(), as endStrokeNow does, before reading the count.
    m_worker->drain();
    return m_worker->sessionBytes();
}

imaging::LayeredImage *BrushEngine::sourceImage(QObject *source) const
{
    // A null source, or any object that is not a LayeredImage, gives null, and prepareMode then
    // refuses the clone.
    return qobject_cast<imaging::LayeredImage *>(source);
}

} // namespace tess::paint
