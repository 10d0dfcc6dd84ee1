#pragma once

#include "printing/PrintTarget.h"

#include <QString>

namespace tess::imaging {
class Layer;
class LayeredImage;
}

namespace tess::printing {

// How a job ended. Only Failed carries an error, which the caller hands to the
// application's default error report (tess::reportError); the other endings
// have already told the operator whatever there is to tell.
struct PrintOutcome
{
    enum class Status {
        Printed,          ///< one document went to the printer
        TemplateMissing,  ///< message shown, application told to terminate
        Cancelled,        ///< printer dialog cancelled: nothing printed, nothing shown
        WrongLayerCount,  ///< the template has another layer count: nothing printed, nothing shown
        Failed,           ///< the template could not be read, or the image layer or the printer failed; see error
    };

    Status status = Status::Printed;
    QString error;

    bool operator==(const PrintOutcome &) const = default;
};

// The print job: loads a target's template, copies the cards its routine names
// into the template's slots, fits them, flattens the template and prints it at
// its native size on the printer the operator chose.
//
// The job itself sets no printer, paper, orientation, copies or duplex mode:
// whatever the operator chose in the printer dialog holds.
//
// The views are changed only as printing needs: their selections are cleared,
// they are flattened at the routine's moment, and on a turning target each card
// is turned a quarter turn and straight back, which restores it bit for bit.
// A job that cannot do its work whole (no memory for a flatten, a turn or a
// fit) stops with Failed rather than print a blank or partial card.
class PrintJob
{
public:
    explicit PrintJob(const CardSources &sources);

    // Whether the job knows every variation the routine asks for. Those it does
    // not know yet (a second page, the two-step fit, the sheet-row check, the
    // opaque flatten, events let through) belong to targets still to come.
    static bool canRun(const PrintRoutine &routine);

    // One print of a routine; one that cannot run yet fails without touching
    // anything. A missing template shows its message and asks the application
    // to end before anything else happens.
    PrintOutcome run(const PrintRoutine &routine);

private:
    bool templatePresent(const PrintRoutine &routine, const QString &path) const;
    std::vector<imaging::LayeredImage *> views(const std::vector<SlotFill> &page) const;
    bool printerDialog();
    QString fillSlot(imaging::LayeredImage &templ, const SlotFill &fill, const PrintRoutine &routine) const;
    static QString copyTurned(imaging::Layer &slotLayer, imaging::LayeredImage &source);
    QString print(imaging::LayeredImage &templ, const printer::PrintMargins &margins);

    const CardSources &m_sources;
};

} // namespace tess::printing
