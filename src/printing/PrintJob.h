#pragma once

#include "platform/printer/NativePlacement.h"
#include "printing/TemplateList.h"

#include <QRect>
#include <QString>

#include <vector>

class QPrinter;
class QWidget;

namespace tess::imaging {
class Layer;
class LayeredImage;
}

namespace tess::printing {

// One slot of a template and the card view whose current layer goes into it.
struct SlotFill
{
    int slot = 1;                              ///< template layer, 1 and up
    imaging::LayeredImage *source = nullptr;   ///< card view; never null in a job
};

// Everything that tells one print target from another: the job itself is the
// same for all of them.
struct PrintJobValues
{
    TemplateInfo templ;                             ///< file, exact layer count, missing message
    std::vector<imaging::LayeredImage *> deselect;  ///< views whose selection is cleared first
    std::vector<SlotFill> fills;                    ///< filled in this order
    bool turn = false;                              ///< cards enter their slots a quarter turn counter-clockwise
    printer::PrintMargins margins;                  ///< inches from the printable area's corner
};

// How a job ended. Only Failed carries an error, which the caller hands to the
// application's default error report (tess::reportError); the other endings
// have already told the operator whatever there is to tell.
struct PrintOutcome
{
    enum class Status {
        Printed,          ///< one document went to the printer
        TemplateMissing,  ///< message shown, application told to terminate
        Cancelled,        ///< printer dialog cancelled: nothing printed, nothing shown
        WrongLayerCount,  ///< unreadable template or another layer count: nothing printed, nothing shown
        Failed,           ///< the image layer or the printer failed; see error
    };

    Status status = Status::Printed;
    QString error;

    bool operator==(const PrintOutcome &) const = default;
};

// The print job: loads a target's template, copies the card views named by the
// target into its slots, fits them, flattens the template and prints it at its
// native size on the printer the operator chose.
//
// The printer belongs to the calling window and outlives every job, so the
// operator's choices in the printer dialog hold from one print to the next; the
// job itself sets no printer, paper, orientation, copies or duplex mode.
//
// The card views are changed only as printing needs: their selections are
// cleared, they are flattened, and on a turning target each card is turned a
// quarter turn and straight back, which restores it bit for bit.
class PrintJob
{
public:
    PrintJob(QPrinter &printer, QWidget *parent);

    // One print of one target, in fixed steps: 1 template check, 2 deselect,
    // 3 printer dialog, 4 template load, 5 layer-count test, 6 slot filling,
    // 7 printing, 8 release. A missing template shows its message and asks the
    // application to end before anything else happens.
    PrintOutcome run(const PrintJobValues &target);

private:
    bool templatePresent(const PrintJobValues &target, const QString &path) const;
    static void deselect(const PrintJobValues &target);
    bool printerDialog();
    static QString fillSlot(imaging::LayeredImage &templ, const SlotFill &fill, bool turn);
    static QString copyTurned(imaging::Layer &slotLayer, imaging::LayeredImage &source);
    QString print(imaging::LayeredImage &templ, const printer::PrintMargins &margins);

    QPrinter &m_printer;
    QWidget *m_parent;
};

} // namespace tess::printing
