#pragma once

#include "platform/imaging/LayeredImage.h"
#include "platform/paint/PaintParams.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QElapsedTimer>
#include <QRect>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tess::paint {

class StrokeWorker;
struct StrokeSetup;
struct Piece;

// Init() refuses a picture the engine cannot paint with this error; its text is
// what the application's error report shows.
class PixelFormatError : public std::runtime_error
{
public:
    PixelFormatError() : std::runtime_error("Pixel Format not supported") {}
};

// The rectangle of the target's bitmap a stroke touched. Right and Bottom lie one
// past the last pixel, so a single pixel at (x, y) is (x, y, x + 1, y + 1); a
// stroke that touched nothing gives (0, 0, 0, 0).
struct PaintRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool isEmpty() const { return Right <= Left || Bottom <= Top; }
    QRect toRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    friend bool operator==(const PaintRect &, const PaintRect &) = default;
};

// Paints brush strokes on the current layer of a layered image, on a worker
// thread of its own; it knows no widget (PaintEngine binds it to a view).
//
// All members are for the window thread. Parameters are read once when a stroke
// starts. Pointer positions are in pixels of the target layer's bitmap, pixel
// (x, y) spanning x..x+1 and y..y+1, so its centre is (x + 0.5, y + 0.5).
//
// Pixel formats. The engine paints 24-bit colour pictures with or without an
// 8-bit alpha channel: a layer's Format_RGB888 and Format_ARGB32 (straight alpha).
// An 8-bit palette picture never reaches a layer as such: a layer widens it to
// 24-bit colour when it is set, and it is painted as that. A layer without a
// picture is refused. The pictures handed in through the parameters (texture,
// history, a clone source) must be 24-bit colour as well: Format_RGB888,
// Format_RGB32 or Format_ARGB32 (Format_Indexed8 counts as another format);
// alpha presence is the format's alpha channel.
//
// A stroke: StartPainting() checks the prerequisites of the mode and, when they
// hold, starts a stroke at the pointer's last position; the pointer's further
// positions (movePointer()) are dabbed along until StopPainting(). A target
// layer without an alpha channel gains one, opaque, when its stroke starts,
// before startedPainting(), so that the picture a listener saves there is in
// the form the stroke's result will take; a history picture without alpha
// that matched the layer gains one too. Otherwise the picture of the target
// layer is left as it is while the stroke runs: what the stroke has painted so
// far is liveBitmap(), announced by painted(); when the stroke ends it becomes
// the layer's bitmap and the image announces the change once.
class BrushEngine : public QObject
{
    Q_OBJECT
public:
    explicit BrushEngine(QObject *parent = nullptr);
    // Ends a running stroke (its paint is kept) and the worker thread.
    ~BrushEngine() override;

    PaintParams Params_Paint;
    ColorParams Params_Color;
    TextureParams Params_Texture;
    CloningParams Params_Cloning;
    WarpParams Params_Warp;
    RetouchParams Params_Retouch;
    TabletParams Params_Tablet;
    HistoryParams Params_History;
    ViewUpdate UpdateMode = umEachStroke;
    ThreadPriority UpdatePriority = upHigh;

    // The current layer of `image` becomes the target of the following strokes
    // and Params_Paint.Mode := mode. A target or mode other than the last Init's
    // starts a new paint session. Throws PixelFormatError (and keeps no target)
    // for a picture the engine cannot paint. Ignored while a stroke runs.
    void Init(imaging::LayeredImage *image, tpemode mode);

    // Starts a stroke at the pointer's last position, unless one is running or a
    // prerequisite fails; a failed prerequisite starts nothing and sends nothing.
    void StartPainting();
    // Asks the running stroke to end after the positions already given.
    void StopPainting();
    // Ends the running stroke at once instead of at the window thread's next
    // hand-over: waits for the worker, gives the layer the result and sends
    // finishedPainting() (after a startedPainting() still on its way) before
    // it returns. For a caller that cannot wait for the event loop, such as a
    // window closing in the middle of a stroke.
    void completeStroke();
    // From StartPainting() until just before finishedPainting().
    bool IsRunning() const { return m_running; }
    // Flags the paint session as new, when no stroke runs.
    void Session_Reset();
    // What the last finished stroke touched.
    PaintRect EditedRect() const { return m_editedRect; }

    // The pointer is at `at` (bitmap pixels) with pen `pressure` 0..1; while a
    // stroke runs this is a sample of its path.
    void movePointer(QPointF at, qreal pressure = 1.0);
    QPointF pointer() const { return m_pointer; }

    // While a stroke runs: the target layer's picture with the stroke painted so
    // far (ARGB32, straight alpha); null otherwise.
    const QImage &liveBitmap() const { return m_live; }
    imaging::LayeredImage *target() const { return m_target; }
    int targetLayer() const { return m_targetLayer; }
    // The last stroke's clone offset: a target pixel p takes the source layer's
    // pixel p + cloneOffset().
    QPoint cloneOffset() const { return m_cloneOffset; }

    // Bytes the paint session's memory holds, for when no stroke runs.
    size_t sessionMemory() const;

Q_SIGNALS:
    // After the stroke is set up, before its first dab shows.
    void startedPainting();
    // After its last dab, once IsRunning() is false and the layer holds the result.
    void finishedPainting();
    // liveBitmap() changed within `rect` (bitmap pixels).
    void painted(const QRect &rect);
    // A refusal the operator is told about in an information box.
    void information(const QString &text);

protected:
    // The image a clone source names: an imaging::LayeredImage as it is; a view
    // type of a binding can add its own.
    virtual imaging::LayeredImage *sourceImage(QObject *source) const;
    // A stroke has just started (liveBitmap() exists), or is about to announce
    // its end (the layer holds the result).
    virtual void strokeStarting() {}
    virtual void strokeEnding() {}

private:
    struct SessionKey;
    struct HeldSample
    {
        QPointF at;
        qreal pressure = 1.0;
    };

    std::shared_ptr<const StrokeSetup> prepareStroke();
    bool prepareMode(StrokeSetup &setup);
    void giveAlphaChannel(imaging::Layer &layer);
    bool needsNewSession(const StrokeSetup &setup);
    void sendSample(QPointF at, qreal pressure);
    void sendHeldSample();
    void collect();
    void applyChanges(const std::vector<Piece> &changes);
    void endStrokeNow(bool announce);
    void finishStroke(QRect touched, bool announce);

    QPointer<imaging::LayeredImage> m_target;
    int m_targetLayer = 0;
    tpemode m_initMode = pemColor;
    bool m_running = false;
    bool m_stopping = false;
    bool m_sessionNew = true;
    PaintRect m_editedRect;
    QPointF m_pointer;
    qreal m_pressure = 1.0;
    QPoint m_cloneOffset;
    QImage m_live;
    qint64 m_deliveredKey = 0; ///< the target bitmap the last stroke left behind
    std::unique_ptr<SessionKey> m_lastKey;
    // Pointer sampling by Precision.
    qint64 m_sampleIntervalNs = 0;
    QElapsedTimer m_sampleClock;
    qint64 m_lastSampleNs = 0;
    std::optional<HeldSample> m_held;
    QTimer m_heldTimer;
    // The worker wakes the window thread through an eventfd: a wake-up carries
    // no data, and ThreadSanitizer sees the hand-over, which it cannot through
    // Qt's own (uninstrumented) event queue.
    int m_wakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_wakeNotifier;
    std::unique_ptr<StrokeWorker> m_worker; ///< last: its thread goes first
};

} // namespace tess::paint
