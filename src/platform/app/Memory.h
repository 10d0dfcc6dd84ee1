#pragma once

#include <cstddef>

namespace tess::app {

// Blocks from this size on come straight from the system and go back to it
// when freed: the pictures (pages, bands, faces, decoded images, the views'
// scaled copies) and the middling buffers around them, which would otherwise
// leave holes that keep a heap from shrinking. glibc's own starting value,
// kept where it is.
inline constexpr std::size_t kSystemBlockBytes = std::size_t(128) << 10;

// The allocator set-up of the program, made once at its start, before any
// thread: pictures are freed on the render threads, whose arenas would
// otherwise keep them, and after the first large free glibc raises its
// threshold, so that later pictures never go back at all. A fixed threshold
// ends both. Without effect where another allocator stands in (the
// sanitizers bring their own).
void setUpAllocator();

} // namespace tess::app
