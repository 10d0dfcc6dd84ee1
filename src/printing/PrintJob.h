#pragma once

#include "printing/PrintTarget.h"

#include <QString>

#include <optional>
#include <vector>

namespace tess::imaging {
class Layer;
class LayeredImage;
}

namespace tess::printer {
class PrintDocument;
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
        SheetRowInvalid,  ///< a sheet row lacks the sheet-row layout: message shown, application told to terminate
        Cancelled,        ///< printer dialog cancelled: nothing printed, nothing shown
        WrongLayerCount,  ///< the template has another layer count: nothing printed, nothing shown
        Failed,           ///< the template could not be read, or the image layer or the printer failed; see error
        AnotherPrintRunning,  ///< asked for while a print was running: nothing done, nothing shown
    };

    Status status = Status::Printed;
    QString error;

    bool operator==(const PrintOutcome &) const = default;

    // A card that could not be flattened for printing: nothing is printed.
    static PrintOutcome cannotFlatten();
};

// The print job: loads a target's template, copies the cards its routine names
// into the template's slots, fits them, flattens the template and prints it at
// its native size on the printer the operator chose. A routine of several pages
// loads the template afresh for each and prints them as one document, asking
// for the printer once.
//
// The job itself sets no printer, paper, orientation, copies or duplex mode:
// whatever the operator chose in the printer dialog holds.
//
// The views are changed only as printing needs: their selections are cleared,
// they are flattened at the routine's moment, on a turning target each card is
// turned a quarter turn and straight back, which restores it bit for bit, and a
// sheet row is left with the last slot layer it gave current.
//
// A job that cannot do its work whole prints nothing at all: not a blank or
// partial card when there is no memory for a flatten, a turn or a fit, and not
// the front of a duplex card alone when the back's page cannot follow it.
class PrintJob
{
public:
    explicit PrintJob(const CardSources &sources);

    // One print of a routine. A missing template shows its message and asks the
    // application to end before anything else of its page happens.
    PrintOutcome run(const PrintRoutine &routine);

private:
    using Page = std::vector<SlotFill>;

    PrintOutcome runPage(const PrintRoutine &routine, size_t index, printer::PrintDocument &document);
    std::optional<PrintOutcome> prepareViews(const PrintRoutine &routine, const Page &page, bool first);
    bool templatePresent(const PrintRoutine &routine, const QString &path) const;
    std::optional<PrintOutcome> checkSheetRows(const PrintRoutine &routine, const Page &page) const;
    std::vector<imaging::LayeredImage *> views(const Page &page) const;
    QString fillSlot(imaging::LayeredImage &templ, const SlotFill &fill, const PrintRoutine &routine) const;
    static QString copyTurned(imaging::Layer &slotLayer, imaging::LayeredImage &source, SlotFit fit);
    static QString addPage(const imaging::LayeredImage &templ, const printer::PrintMargins &margins,
                           printer::PrintDocument &document, bool first);

    const CardSources &m_sources;
};

} // namespace tess::printing
