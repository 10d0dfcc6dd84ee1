#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace tess::effects {

// Shows one picture fitted into the widget with its aspect kept and centred.
class PreviewPane : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPane(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

    QSize sizeHint() const override { return QSize(320, 240); }
    QSize minimumSizeHint() const override { return QSize(120, 90); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Where the picture lies in widget coordinates; empty without a picture.
    QRectF imageRect() const;

private:
    QImage m_image;
};

// The crop page's picture: the operator draws the crop rectangle with the mouse,
// drags it by its inside, or resizes it by its corner and edge handles. The
// picture shown may be a scaled-down copy; the rectangle is always kept in
// pixels of the full-size picture.
class CropView : public PreviewPane
{
    Q_OBJECT
public:
    explicit CropView(QWidget *parent = nullptr);

    void setPicture(const QImage &preview, QSize fullSize);
    QRect cropRect() const { return m_crop; }
    // Clipped to the picture; a rectangle that misses it selects the whole picture.
    void setCropRect(const QRect &rect);

Q_SIGNALS:
    void cropRectChanged(const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // What a press grabbed: flags of the edges a handle moves, or one of these.
    enum Grip { NoGrip = 0, GripLeft = 1, GripRight = 2, GripTop = 4, GripBottom = 8, GripMove = 16, GripDraw = 32 };

    QPoint toPicture(QPointF widgetPos) const;
    QRectF toWidget(const QRect &rect) const;
    int gripAt(QPointF widgetPos) const;
    QRect dragged(QPoint at) const;
    void updateCursor(int grip);

    QSize m_full;
    QRect m_crop;
    int m_grip = NoGrip;
    QPoint m_anchor;
    QRect m_startRect;
};

} // namespace tess::effects
