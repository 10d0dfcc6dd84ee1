#pragma once

#include <QLabel>

namespace tess::widgets {

// A one-line label that shows as much of its text as its width allows, cutting
// it in the middle ("/home/op…/card.pdf") so that both ends stay readable, and
// shows the whole text as its tooltip whenever it had to cut.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // The text as drawn now.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tess::widgets
