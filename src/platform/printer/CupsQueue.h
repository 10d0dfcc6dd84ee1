#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QPrinter;

namespace tess::printer {

// Hands a document to the CUPS queue that `printer` names, as Qt's own CUPS
// engine hands over the PDF it writes: a spool file, printed with the paper,
// copies, collation, sides and orientation of the printer and with the CUPS
// options the print dialog left with it (pages per sheet, page set, job hold,
// banner pages and the like), then removed.
//
// `write` writes the whole document onto the spool file and returns "", or
// what went wrong. Returns "" when the queue took the job; else what went
// wrong, the printer called `label`, including what CUPS answered when the
// queue refused it (Qt's engine drops that answer, so a stopped queue would pass
// for a printed card).
QString printOnCupsQueue(const QPrinter &printer, const QString &label,
                         const std::function<QString(QIODevice &)> &write);

} // namespace tess::printer
