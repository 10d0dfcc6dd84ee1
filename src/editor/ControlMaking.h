#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include <initializer_list>

// Small makers for the editor window's controls, shared by the files that build it.
namespace tess::editor::controls {

template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QSpinBox *spinEdit(const char *name, int minimum, int maximum, int value, int increment = 1)
{
    auto *spin = named(new QSpinBox, name);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(increment);
    spin->setValue(value);
    return spin;
}

inline QPushButton *pushButton(const char *name, const QString &caption)
{
    auto *button = named(new QPushButton(caption), name);
    // Enter does not press a button of this window.
    button->setAutoDefault(false);
    return button;
}

// A control the window carries with its handler but never shows.
template<typename W>
W *hiddenForGood(W *widget)
{
    widget->setVisible(false);
    return widget;
}

inline QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    auto *line = new QHBoxLayout;
    for (QWidget *widget : widgets)
        line->addWidget(widget);
    return line;
}

inline QLabel *captioned(const QString &caption)
{
    return new QLabel(caption);
}

} // namespace tess::editor::controls
