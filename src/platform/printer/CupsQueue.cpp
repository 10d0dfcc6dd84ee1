/*
 * Sends a document to a CUPS queue: printOnCupsQueue makes a CUPS temporary spool file, lets the
 * caller's `write` fill it, then submits it with cupsPrintFile. The job options come from
 * jobOptions, built from the QPrinter's page layout, copies and duplex, plus the name/value pairs
 * Qt's dialog stored on the print engine. Once the spool file exists, it is removed on every path,
 * whether writing, closing or submitting failed. An empty returned string means the queue accepted
 * the job.
 */
#include "platform/printer/CupsQueue.h"

#include <QFile>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>

#include <cups/cups.h>

#include <unistd.h>

#include <utility>
#include <vector>

namespace tess::printer {

namespace {

// Where Qt's print dialog leaves the CUPS options it was given (name, value,
// name, value, ...) on the printer's engine: a key Qt keeps in a private
// header, the same from Qt 5 on.
constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

using Options = std::vector<std::pair<QByteArray, QByteArray>>;

// What Qt's CUPS engine sends with a document, in its order.
Options jobOptions(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    // "media" always comes first, as the page size's key in the local 8-bit encoding.
    Options options{{"media", layout.pageSize().key().toLocal8Bit()}};
    const int copies = printer.copyCount();
    if (copies > 1)
        options.emplace_back("copies", QByteArray::number(copies));
    // Collation is only sent alongside copies, so a single copy never carries "Collate".
    if (copies > 1 && printer.collateCopies())
        options.emplace_back("Collate", "True");
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    // DuplexAuto binds on the long edge in portrait and on the short edge in landscape.
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                                    : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    // Sent as a bare option with an empty value.
    if (layout.orientation() == QPageLayout::Landscape)
        options.emplace_back("landscape", "");
    QPrintEngine *engine = printer.printEngine();
    // The dialog's options come after the defaults. Without an engine, none are added.
    const QStringList chosen = engine ? engine->property(kCupsOptionsKey).toStringList() : QStringList();
    // Taken in name/value pairs, and a trailing name without a value is dropped. For example, five
    // entries give two pairs.
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.emplace_back(chosen[i].toLocal8Bit(), chosen[i + 1].toLocal8Bit());
    return options;
}

} // namespace

QString printOnCupsQueue(const QPrinter &printer, const QString &label,
                         const std::function<QString(QIODevice &)> &write)
{
    // A queue instance ("queue/instance") only chooses the options the dialog
    // read; the job goes to the queue itself.
    const QByteArray queue = printer.printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    if (queue.isEmpty())
        return QStringLiteral("There is no printer to print to.");

    // cupsTempFd writes the spool file's path here; the path is later used for printing and
    // removal.
    char spoolName[1024];
    const int fd = cupsTempFd(spoolName, sizeof spoolName);
    if (fd < 0)
        return QStringLiteral("Could not start printing to %1.").arg(label);
    QFile spool;
    // With AutoCloseHandle, closing `spool` closes `fd`. Only when the open fails is the
    // descriptor closed and the file removed by hand.
    if (!spool.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(QString::fromLocal8Bit(spoolName));
        return QStringLiteral("Could not start printing to %1.").arg(label);
    }
    QString error = write(spool);
    // Closing flushes the buffered bytes, so a failed write-back shows up only in error()
    // afterwards. A message from `write` takes precedence over it.
    spool.close();
    if (error.isEmpty() && spool.error() != QFileDevice::NoError)
        error = QStringLiteral("Could not finish printing to %1.").arg(label);

    if (error.isEmpty()) {
        Options options = jobOptions(printer);
        // Each cups_option_t points into the QByteArrays held by `options`, so `options` must stay
        // alive and unchanged until cupsPrintFile returns.
        std::vector<cups_option_t> list;
        for (auto &[name, value] : options)
            list.push_back({name.data(), value.data()});
        const QByteArray title = printer.docName().toLocal8Bit();
        // cupsPrintFile answers the new job's id, and 0 means the queue refused it. In that case
        // cupsLastErrorString gives CUPS's reason.
        if (cupsPrintFile(queue.constData(), spoolName, title.constData(), int(list.size()), list.data()) == 0)
            error = QStringLiteral("The document for %1 was refused: %2")
                        .arg(label, QString::fromUtf8(cupsLastErrorString()));
    }
    // Reached on every path after the spool file opened, whether or not the job was taken.
    QFile::remove(QString::fromLocal8Bit(spoolName));
    return error;
}

} // namespace tess::printer
