// Random bytes from the kernel's random source (in place of seeding the C
// library's generator with the processor clock).
#pragma once

#include <cstddef>

namespace platform {

// Fills the buffer with nSize random bytes; false when the source failed, and
// then the buffer's contents are unspecified.
bool FillRandom(void* pBuffer, size_t nSize);

}  // namespace platform
