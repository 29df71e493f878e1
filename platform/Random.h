// Random bytes from the kernel's random source (in place of a seeded C library
// generator, whose output repeats and must not become key material).
#pragma once

#include <cstddef>

namespace platform {

// Fills nSize bytes; false when the kernel source cannot deliver them (the
// buffer is then zeroed). Any thread may call it.
bool FillRandom(void* pBuffer, size_t nSize);

}  // namespace platform
