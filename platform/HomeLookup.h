// What the lookups of the user's folders share: the room for the strings
// getpwuid_r fills in beside the passwd record, and the test of a path taken
// from the environment or that record.
#pragma once

#include <cstddef>

namespace platform {

inline constexpr size_t kPasswdBufferSize = 4096;

inline bool IsAbsolute(const char* psz) {
    return psz != nullptr && psz[0] == '/';
}

}  // namespace platform
