#include "PrintJobFixture.h"

#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace printjobtest {

namespace {

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

bool anyOf(QRgb colour, const Quarters &card, int tolerance)
{
    return near(colour, card.topLeft, tolerance) || near(colour, card.topRight, tolerance)
        || near(colour, card.bottomLeft, tolerance) || near(colour, card.bottomRight, tolerance);
}

int dots(double inches, int dpi)
{
    return int(std::trunc(inches * dpi));
}

// Which quarter of `where` a point lies in.
QRgb quarterAt(const QRect &where, QPoint point, const Quarters &card)
{
    const bool left = point.x() < where.left() + where.width() / 2;
    const bool top = point.y() < where.top() + where.height() / 2;
    return top ? (left ? card.topLeft : card.topRight) : (left ? card.bottomLeft : card.bottomRight);
}

} // namespace

Quarters turnedCounterClockwise(const Quarters &card)
{
    return Quarters{card.topRight, card.bottomRight, card.topLeft, card.bottomLeft};
}

Quarters plain(QRgb colour)
{
    return Quarters{colour, colour, colour, colour};
}

QImage quarterCard(QSize size, const Quarters &card)
{
    QImage image(size, QImage::Format_RGB888);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, QColor(card.topLeft));
    painter.fillRect(w, 0, size.width() - w, h, QColor(card.topRight));
    painter.fillRect(0, h, w, size.height() - h, QColor(card.bottomLeft));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(card.bottomRight));
    return image;
}

ScriptedDialogs::PrinterHandler choosePdfFile(const QString &file, const QPageSize &sheet)
{
    return [file, sheet](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setResolution(kPrinterDpi);
        printer.setPageLayout(
            QPageLayout(sheet, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point, QMarginsF()));
        return true;
    };
}

TemplateSlot templateSlot(const QString &path, int slot)
{
    tess::imaging::LayeredImage image;
    if (!tess::imaging::loadPsdLayers(image, path) || slot < 0 || slot >= image.layerCount())
        return {};
    return TemplateSlot{image.layer(slot).rect(), image.boundingRect().size(), image.dpiX(), image.dpiY()};
}

QRect printedSlot(const TemplateSlot &slot, const tess::printer::PrintMargins &margins, int printerDpi,
                  int renderDpi)
{
    // The whole template moves by the margins and is stretched over whole dots.
    const double scaleX = dots(slot.page.width() / slot.ppiX, printerDpi) / double(slot.page.width());
    const double scaleY = dots(slot.page.height() / slot.ppiY, printerDpi) / double(slot.page.height());
    const double toRender = double(renderDpi) / printerDpi;
    const double left = dots(margins.left, printerDpi) + slot.rect.left() * scaleX;
    const double top = dots(margins.top, printerDpi) + slot.rect.top() * scaleY;
    return QRect(qRound(left * toRender), qRound(top * toRender), qRound(slot.rect.width() * scaleX * toRender),
                 qRound(slot.rect.height() * scaleY * toRender));
}

QString checkCard(const QImage &page, const QRect &where, const Quarters &card, int tolerance)
{
    if (page.isNull())
        return QStringLiteral("nothing was rendered");
    const QRect onPage = where.intersected(page.rect());
    if (onPage.isEmpty())
        return QStringLiteral("the card's place (%1,%2 %3x%4) is off the page")
            .arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height());

    const std::array<double, 2> at{0.25, 0.75};
    for (double fy : at)
        for (double fx : at) {
            const QPoint middle(where.left() + int(where.width() * fx), where.top() + int(where.height() * fy));
            if (!page.rect().contains(middle))
                continue;
            const QRgb expected = quarterAt(where, middle, card);
            if (!near(page.pixel(middle), expected, tolerance))
                return QStringLiteral("quarter middle at %1,%2 is %3, expected %4")
                    .arg(middle.x()).arg(middle.y()).arg(describe(page.pixel(middle)), describe(expected));
        }

    // Each edge, probed a quarter and three quarters along: inside is card, outside is not.
    struct Probe { QPoint inside; QPoint outside; };
    std::vector<Probe> probes;
    for (double f : at) {
        const int x = where.left() + int(where.width() * f);
        const int y = where.top() + int(where.height() * f);
        probes.push_back({QPoint(x, where.top()), QPoint(x, where.top() - 1)});
        probes.push_back({QPoint(x, where.bottom()), QPoint(x, where.bottom() + 1)});
        probes.push_back({QPoint(where.left(), y), QPoint(where.left() - 1, y)});
        probes.push_back({QPoint(where.right(), y), QPoint(where.right() + 1, y)});
    }
    for (const Probe &probe : probes) {
        const QRgb expected = quarterAt(where, probe.inside, card);
        if (page.rect().contains(probe.inside) && !near(page.pixel(probe.inside), expected, tolerance))
            return QStringLiteral("edge pixel %1,%2 inside the card is %3, expected %4")
                .arg(probe.inside.x()).arg(probe.inside.y()).arg(describe(page.pixel(probe.inside)), describe(expected));
        if (page.rect().contains(probe.outside) && anyOf(page.pixel(probe.outside), card, tolerance))
            return QStringLiteral("pixel %1,%2 next to the card is %3, a card colour")
                .arg(probe.outside.x()).arg(probe.outside.y()).arg(describe(page.pixel(probe.outside)));
    }
    return {};
}

QString describe(QRgb colour)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

QString describe(const std::optional<tess::printing::PrintOutcome> &outcome)
{
    using Status = tess::printing::PrintOutcome::Status;
    if (!outcome)
        return QStringLiteral("no print job ran");
    switch (outcome->status) {
    case Status::Printed: return QStringLiteral("printed");
    case Status::TemplateMissing: return QStringLiteral("template missing");
    case Status::SheetRowInvalid: return QStringLiteral("sheet row invalid");
    case Status::Cancelled: return QStringLiteral("cancelled");
    case Status::WrongLayerCount: return QStringLiteral("wrong layer count");
    case Status::Failed: return QStringLiteral("failed: ") + outcome->error;
    }
    return QStringLiteral("unknown outcome");
}

} // namespace printjobtest
