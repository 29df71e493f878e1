// The calling process's basic task information (in place of the platform's
// task information query): its resident size.
#pragma once

#include <cstdint>

namespace platform {

// The resident size in bytes; false (and 0) when it cannot be read.
bool GetTaskResidentSize(uint64_t* pnBytes);

}  // namespace platform
