#pragma once

#include "platform/views/ImageView.h"

#include <QColor>

#include <algorithm>
#include <optional>
#include <vector>

namespace tess::views {

enum class ObjectKind {
    Box, ///< a filled rectangle with an outline
};

// How an object is drawn.
struct ObjectStyle
{
    ObjectKind kind = ObjectKind::Box;
    QColor fillColor = Qt::white;
    // Qt::FDiagPattern is the forward-diagonal hatch: 45-degree lines from top
    // left to bottom right with the image showing between them.
    Qt::BrushStyle fillStyle = Qt::FDiagPattern;
    int outlineWidth = 2; ///< screen pixels; 0 draws no outline
    QColor outlineColor = Qt::black;
};

// What the mouse does to the objects, apart from the general interactions.
enum ObjectInteraction {
    oiSelectObjects = 0x1, ///< pick an object, drag it, resize it by its grips
};
Q_DECLARE_FLAGS(ObjectInteractions, ObjectInteraction)

// An image view with rectangular objects drawn over the image. Objects are kept
// in image pixels and addressed by handle: 0, 1, ... in the order they were
// added, until all are removed.
class VectorView : public ImageView
{
    Q_OBJECT
public:
    static constexpr int kDefaultMaxSelectionDistance = 20; ///< screen pixels

    explicit VectorView(QWidget *parent = nullptr);

    // Settings that objects added from now on take.
    const ObjectStyle &newObjectStyle() const { return m_newStyle; }
    void setNewObjectStyle(const ObjectStyle &style) { m_newStyle = style; }
    void setNewObjectKind(ObjectKind kind) { m_newStyle.kind = kind; }
    void setNewObjectFillColor(const QColor &colour) { m_newStyle.fillColor = colour; }
    void setNewObjectFillStyle(Qt::BrushStyle style) { m_newStyle.fillStyle = style; }
    void setNewObjectOutlineWidth(int width) { m_newStyle.outlineWidth = std::max(0, width); }

    // Adds an object with the new-object settings at (0, 0), 100 x 100 pixels;
    // returns its handle.
    int addObject();
    int objectCount() const { return int(m_objects.size()); }
    bool hasObject(int handle) const { return handle >= 0 && handle < objectCount(); }
    void removeAllObjects();

    // Left, top, width and height in image pixels; nothing for an unknown handle.
    std::optional<QRect> objectRect(int handle) const;
    std::optional<ObjectStyle> objectStyle(int handle) const;
    // Left and top move the object; width and height keep its top-left corner
    // and are at least 1. A width set is the width read back. False for an
    // unknown handle.
    bool setObjectLeft(int handle, int left);
    bool setObjectTop(int handle, int top);
    bool setObjectWidth(int handle, int width);
    bool setObjectHeight(int handle, int height);
    bool setObjectRect(int handle, const QRect &rect);

    // The object the mouse picked last; -1 when none is selected.
    int selectedObject() const { return m_selected; }

    ObjectInteractions objectInteractions() const { return m_objectMouse; }
    void setObjectInteractions(ObjectInteractions interactions);
    // How far (screen pixels) from an object a click still picks it.
    int maxSelectionDistance() const { return m_maxDistance; }
    void setMaxSelectionDistance(int pixels) { m_maxDistance = std::max(0, pixels); }

    // The object a click at `screen` picks: the nearest within the selection
    // distance (inside counts as 0), the topmost of equals; -1 if none.
    int objectAt(QPoint screen) const;

Q_SIGNALS:
    // The mouse picked an object (also when it goes on to drag it).
    void objectClicked(int handle);

protected:
    bool objectPress(QPoint screen, Qt::KeyboardModifiers modifiers) override;
    void objectDrag(QPoint screen) override;
    void objectRelease(QPoint screen) override;
    std::optional<Qt::CursorShape> objectCursor(QPoint screen) const override;
    void paintObjects(QPainter &painter, const QRect &exposed) override;

private:
    struct VectorObject
    {
        QRect rect;
        ObjectStyle style;
    };

    QRectF objectScreenRect(int handle) const;
    QRectF paintBounds(int handle) const;
    bool changeRect(int handle, const QRect &rect);
    void select(int handle);

    std::vector<VectorObject> m_objects;
    ObjectStyle m_newStyle;
    ObjectInteractions m_objectMouse;
    int m_maxDistance = kDefaultMaxSelectionDistance;
    int m_selected = -1;

    Handle m_grip = Handle::None; ///< None while dragging the whole object
    QRect m_startRect;
};

} // namespace tess::views

Q_DECLARE_OPERATORS_FOR_FLAGS(tess::views::ObjectInteractions)
