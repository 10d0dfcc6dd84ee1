#pragma once

namespace tess::printing {

// The two faces of a card, each shown in a card view of its own: the front and
// back of the windows that capture cards, of their crop boxes and of printing.
enum class CardSide { Front, Back };

} // namespace tess::printing
