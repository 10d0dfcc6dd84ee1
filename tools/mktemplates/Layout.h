#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace tess::tools {

// What a layer shows before any card is set into it.
enum class Look {
    White,         ///< page: plain white
    CuttingGuides, ///< page: white with a thin light-grey frame around every slot
    Card,          ///< slot: a plain white card
    Outlined,      ///< slot: a white card with a light-grey outline
    Clear,         ///< slot: fully transparent, prints nothing
};

struct SlotSpec
{
    QRect rect; ///< template pixels
    Look look = Look::Card;
    QString name;
};

struct TemplateSpec
{
    QString fileName;
    QSize page; ///< template pixels
    double ppi = 0.0;
    Look pageLook = Look::White;
    std::vector<SlotSpec> cardSlots;
    int line = 0; ///< where it starts in the layout file
};

// Reads the layout description (see data/templates.layout). Returns false and
// says where and why in `error` when a line is wrong.
bool parseLayout(const QString &text, std::vector<TemplateSpec> &templates, QString *error);

} // namespace tess::tools
