#pragma once

#include "Layout.h"

#include "platform/imaging/psd/PsdFile.h"

namespace tess::tools {

// The template as a layered document: the page as layer 0 at the origin, then
// one layer per slot at the slot's rectangle.
imaging::PsdDocument drawTemplate(const TemplateSpec &spec);

} // namespace tess::tools
