/*
 * Turns pointer samples into evenly spaced dabs, keeping the last point, pressure, direction and
 * leftover distance between calls. begin sets the point that the next moveTo measures from.
 */
#include "platform/paint/StrokePath.h"

#include <algorithm>
#include <cmath>

namespace tess::paint {

StrokePath::StrokePath(double step, bool largeSteps)
    : m_step(std::max(1.0, step))
    , m_largeSteps(largeSteps)
{
}

void StrokePath::begin(QPointF at, double pressure, const DabSink &sink)
{
    m_last = at;
    m_pressure = pressure;
    m_carry = 0.0;
    sink({at, pressure, m_angle});
}

void StrokePath::moveTo(QPointF at, double pressure, const DabSink &sink)
{
    const QPointF from = m_last;
    const double dx = at.x() - from.x();
    const double dy = at.y() - from.y();
    const double length = std::hypot(dx, dy);
    if (length < 1e-9)
        return;
    // The direction follows real moves only: a jitter under a pixel would spin
    // a turned brush around.
    if (length >= 1.0)
        m_angle = std::atan2(dy, dx);
    const double fromPressure = m_pressure;
    m_last = at;
    m_pressure = pressure;
    if (m_largeSteps) {
        sink({at, pressure, m_angle});
        return;
    }
    // With step 4 and 1.5 carried, a 10-pixel segment gets dabs at 2.5 and 6.5 along it, then
    // carries 10 - 6.5 = 3.5.
    double along = m_step - m_carry;
    int count = 0;
    for (; along <= length && count < kMaxDabsPerSegment; along += m_step, ++count) {
        const double t = along / length;
        // Pressure is interpolated along the segment in the same way as the position.
        sink({from + t * (at - from), fromPressure + t * (pressure - fromPressure), m_angle});
    }
    // When the dab cap is hit, the leftover is dropped, so the next segment starts afresh.
    m_carry = count == kMaxDabsPerSegment ? 0.0 : length - (along - m_step);
}

void StrokePath::repeat(const DabSink &sink) const
{
    sink({m_last, m_pressure, m_angle});
}

} // namespace tess::paint
