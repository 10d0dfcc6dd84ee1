#pragma once

#include <QImage>
#include <QRect>
#include <QString>

enum class AlphaCompare {
    Straight,      ///< colour and alpha as stored
    Premultiplied, ///< colour weighted by alpha: a transparent pixel's colour does not count
};

// Compares two images channel by channel (as ARGB). Returns an empty string when
// they agree within `tolerance` levels, else a description of the first
// differing pixel, ready for QVERIFY2.
QString compareImages(const QImage &actual, const QImage &expected, int tolerance = 0,
                      AlphaCompare alpha = AlphaCompare::Straight);

// Empty when `after` differs from `before` in every pixel of `region` and
// nowhere else; otherwise the first pixel that breaks this.
QString changedOnlyIn(const QImage &after, const QImage &before, const QRect &region);
