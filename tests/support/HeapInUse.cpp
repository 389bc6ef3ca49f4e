#include "tests/support/HeapInUse.h"

#include <malloc.h>

// The sanitizers' allocators answer this; the plain C library does not
// have it.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace orvtest {

size_t HeapInUse() {
    if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace orvtest
