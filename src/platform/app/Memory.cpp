#include "platform/app/Memory.h"

#include <malloc.h>

namespace tess::app {

void setUpAllocator()
{
    // Setting the threshold also stops glibc from moving it, and with it the
    // trim threshold, so the top of each heap is given back as well.
    mallopt(M_MMAP_THRESHOLD, int(kSystemBlockBytes));
}

} // namespace tess::app
