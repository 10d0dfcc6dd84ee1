#include "Draw.h"

#include <QPainter>

#include <cmath>

namespace tess::tools {

namespace {

// Light enough to vanish under a trimmed card, dark enough to cut along.
const QColor kGuideGrey(200, 200, 200);
const QColor kOutlineGrey(192, 192, 192);

// About 0.17 mm: a hairline that every printer still prints.
int hairline(double ppi)
{
    return std::max(1, int(std::lround(ppi / 150.0)));
}

QImage whitePicture(QSize size)
{
    QImage image(size, imaging::kOpaqueFormat);
    image.fill(Qt::white);
    return image;
}

// The page, with a frame just outside each slot where the guides are wanted, so
// a card that fills its slot leaves the frame showing as the cutting line.
QImage drawPage(const TemplateSpec &spec)
{
    QImage page = whitePicture(spec.page);
    if (spec.pageLook != Look::CuttingGuides)
        return page;
    const int width = hairline(spec.ppi);
    QPainter painter(&page);
    for (const SlotSpec &slot : spec.cardSlots) {
        const QRect frame = slot.rect.adjusted(-width, -width, width, width);
        painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), width), kGuideGrey);
        painter.fillRect(QRect(frame.left(), frame.bottom() - width + 1, frame.width(), width), kGuideGrey);
        painter.fillRect(QRect(frame.left(), frame.top(), width, frame.height()), kGuideGrey);
        painter.fillRect(QRect(frame.right() - width + 1, frame.top(), width, frame.height()), kGuideGrey);
    }
    return page;
}

QImage drawSlot(const SlotSpec &slot, double ppi)
{
    if (slot.look == Look::Clear) {
        QImage clear(slot.rect.size(), imaging::kAlphaFormat);
        clear.fill(Qt::transparent);
        return clear;
    }
    QImage card = whitePicture(slot.rect.size());
    if (slot.look == Look::Outlined) {
        const int width = hairline(ppi);
        QPainter painter(&card);
        const QRect all(QPoint(0, 0), card.size());
        painter.fillRect(all, kOutlineGrey);
        painter.fillRect(all.adjusted(width, width, -width, -width), Qt::white);
    }
    return card;
}

} // namespace

imaging::PsdDocument drawTemplate(const TemplateSpec &spec)
{
    imaging::PsdDocument document;
    document.canvas = spec.page;
    document.dpiX = document.dpiY = spec.ppi;
    imaging::Layer page(drawPage(spec));
    page.name = QStringLiteral("Page");
    document.layers.push_back(page);
    for (size_t i = 0; i < spec.cardSlots.size(); ++i) {
        const SlotSpec &slot = spec.cardSlots[i];
        imaging::Layer layer(drawSlot(slot, spec.ppi));
        layer.setPosX(slot.rect.x());
        layer.setPosY(slot.rect.y());
        layer.name = slot.name.isEmpty() ? QStringLiteral("Slot %1").arg(i + 1) : slot.name;
        document.layers.push_back(layer);
    }
    return document;
}

} // namespace tess::tools
