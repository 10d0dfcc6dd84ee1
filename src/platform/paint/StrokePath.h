#pragma once

#include <QPointF>

#include <functional>

namespace tess::paint {

// One dab of a stroke: where, under what pen pressure, and the stroke's direction
// there (radians, clockwise as seen from the +x axis).
struct Dab
{
    QPointF centre;
    double pressure = 1.0;
    double angle = 0.0;
};

// Lays dabs along the pointer's path: the first at the press, then one every
// `step` pixels along the straight segments between samples, the distance left
// over carried into the next segment, so the spacing does not depend on how
// often the pointer was sampled. With large steps, one dab at every sample.
class StrokePath
{
public:
    using DabSink = std::function<void(const Dab &)>;

    StrokePath(double step, bool largeSteps);

    void begin(QPointF at, double pressure, const DabSink &sink);
    void moveTo(QPointF at, double pressure, const DabSink &sink);
    // A dab where the pointer rests (repeated painting).
    void repeat(const DabSink &sink) const;

    QPointF position() const { return m_last; }

private:
    static constexpr int kMaxDabsPerSegment = 20000;

    double m_step;
    bool m_largeSteps;
    QPointF m_last;
    double m_pressure = 1.0;
    double m_carry = 0.0; ///< distance travelled since the last dab
    double m_angle = 0.0;
};

} // namespace tess::paint
