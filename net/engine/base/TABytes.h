// Little-endian fields of the engine's packets and records, read and written
// byte by byte (no alignment, any host order).
#pragma once

#include <cstdint>
#include <cstring>

#include "base/sys/Types.h"

namespace tabytes {

// The low 16 bits of the value.
inline void Put16(BYTE* p, DWORD n) {
    p[0] = static_cast<BYTE>(n);
    p[1] = static_cast<BYTE>(n >> 8);
}
inline void Put32(BYTE* p, DWORD n) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(n >> (8 * i));
}
inline void Put64(BYTE* p, uint64_t n) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<BYTE>(n >> (8 * i));
}
inline WORD Get16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}
inline DWORD Get32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}
inline uint64_t Get64(const BYTE* p) {
    return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}

// A text field of n bytes: at most n bytes of the text, zeros after it.
inline void PutText(BYTE* p, const char* psz, size_t n) {
    const size_t nLength = strnlen(psz, n);
    std::memcpy(p, psz, nLength);
    std::memset(p + nLength, 0, n - nLength);
}

}  // namespace tabytes
