// Little-endian stores of the binary answers the core's services build.
#pragma once

#include <cstdint>

#include "base/sys/Types.h"

namespace qim::mobile {

inline void PutU16(BYTE* p, uint32_t n) {
    p[0] = static_cast<BYTE>(n);
    p[1] = static_cast<BYTE>(n >> 8);
}

inline void PutU32(BYTE* p, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(n >> (8 * i));
}

}  // namespace qim::mobile
