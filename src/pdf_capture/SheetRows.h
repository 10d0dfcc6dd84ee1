#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <utility>

class QWidget;

namespace tess::imaging {
class LayeredImage;
}

namespace tess::pdfcapture {

// Which card slot of a row a face goes into; the value is the slot's layer.
enum class RowSlot {
    Left = 1,
    Right = 2,
};

// The red frame around a clicked row: 3 pixels outside the row's left and top
// edges and 4 outside its right and bottom ones, in the row widget's coordinates.
QRect rowFrameRect(const QRect &rowGeometry);

// The five sheet rows of the PDF window and the buttons that fill them from the
// front and back card views. Each row is a copy of the row layout file: layer 0
// the background, layers 1 and 2 the left and right card slots, whose
// rectangles the faces are fitted to at full card resolution. The rows read
// that file themselves, when the window is made and on "<= Unset".
//
// Rows are addressed by index, 0 (the top row, "row 1") to 4. Every handler
// returns the row whose layers it changed, or kNoRow. A row repaints by itself,
// once per call; its view is fitted again after unset() (the Set buttons keep a
// row's size, so a view that shrinks oversized images stays fitted).
class SheetRows
{
public:
    static constexpr int kRowCount = 5;
    static constexpr int kNoRow = -1;
    static constexpr int kLayoutLayers = 3;
    static constexpr const char *kLayoutFileName = "VavoruVarid.dat";

    using Rows = std::array<std::reference_wrapper<imaging::LayeredImage>, kRowCount>;

    // The row and card images must outlive this object. The layout file is
    // looked for in the application folder as it is now; messages go to
    // `messageParent` (the window).
    SheetRows(Rows rows, imaging::LayeredImage &front, imaging::LayeredImage &back,
              QWidget *messageParent = nullptr);

    enum class LayoutLoad {
        Loaded,      ///< every row holds the layout
        Missing,     ///< no file: its message was shown, the rows stay empty
        Unreadable,  ///< the reader's error was reported, the rows stay empty
    };
    // Loads the layout file into all five rows, as the window does when it is made.
    LayoutLoad loadLayout();

    // The row "Set =>" and "<= Unset" act on; kNoRow until one is chosen.
    int activeRow() const { return m_active; }
    // Whether a slot of any row holds a card that a Set button put there, rather
    // than the layout's own picture.
    bool holdsCard() const;
    const QString &layoutPath() const { return m_layoutPath; }

    // "Set L #1 =>" / "Set R #1 =>": the front into row 0.
    int setFrontIntoRow1(RowSlot slot);
    // "Set L #2 =>" / "Set R #2 =>": the back into row 1, which becomes the
    // active row even when the back view holds no card.
    int setBackIntoRow2(RowSlot slot);
    // "Set =>": the front into the left slot and the back into the right slot
    // of the active row.
    int setFrontAndBack();
    // "<= Unset": the active row is loaded from the layout file again. A file
    // that cannot be read leaves the row's layers, with its current one blanked,
    // and the reader's error is reported.
    int unset();
    // A click on a row: it becomes the active row. Returns where the red frame goes.
    QRect clickRow(int row, const QRect &rowGeometry);

private:
    struct Placement
    {
        RowSlot slot;
        const imaging::LayeredImage *card;
    };

    imaging::LayeredImage &row(int index) { return m_rows[size_t(index)].get(); }
    int fillRow(int index, std::initializer_list<Placement> placements, const QString &failure);
    bool flatten(imaging::LayeredImage &card) const;
    void message(const QString &text) const;
    void reportUnreadLayout(const QString &readerError) const;

    Rows m_rows;
    imaging::LayeredImage &m_front;
    imaging::LayeredImage &m_back;
    QWidget *m_messageParent;
    QString m_layoutPath;
    int m_active = kNoRow;
    // Per row, whether its left and its right slot hold a card that was set there.
    std::array<std::array<bool, 2>, kRowCount> m_cardSet{};
};

} // namespace tess::pdfcapture
