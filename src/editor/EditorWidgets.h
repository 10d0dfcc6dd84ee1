#pragma once

#include <QColor>
#include <QGroupBox>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

namespace tess::editor {

// A titled group of radio buttons laid out in columns, with one chosen item
// (or none, -1). itemClicked() follows every change of the chosen item, made by
// the operator or by the program, as the window's handlers expect.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent = nullptr);

    int itemIndex() const { return m_index; }
    void setItemIndex(int index);
    int count() const;

Q_SIGNALS:
    void itemClicked();

private:
    QButtonGroup *m_buttons;
    int m_index = -1;
};

// A colour picker: hue across, saturation down, at full value; pressing or
// dragging picks the colour under the pointer.
class HsvBox : public QWidget
{
    Q_OBJECT
public:
    explicit HsvBox(QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }

Q_SIGNALS:
    void colourChanged(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void pick(QPoint at);

    QColor m_colour = Qt::red;
};

// A plain rectangle filled with a colour.
class ColourSwatch : public QWidget
{
    Q_OBJECT
public:
    explicit ColourSwatch(const QColor &colour, QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

} // namespace tess::editor
