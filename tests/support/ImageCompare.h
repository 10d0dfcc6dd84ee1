#pragma once

#include <QImage>
#include <QString>

// Compares two images channel by channel (as ARGB). Returns an empty string when
// they agree within `tolerance` levels, else a description of the first
// differing pixel, ready for QVERIFY2.
QString compareImages(const QImage &actual, const QImage &expected, int tolerance = 0);
