#pragma once

#include <QToolButton>

namespace tess::widgets {

// A flat-looking push button that never takes the keyboard focus; an ampersand in
// its caption marks the Alt+letter accelerator that clicks it. With a picture,
// the picture stands above the caption.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(const QString &caption = QString(), QWidget *parent = nullptr);

    void setPicture(const QIcon &picture);
};

} // namespace tess::widgets
