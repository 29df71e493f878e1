// Path canonicalisation over arbitrary texts, into buffers of every small
// size: nothing may be written past a buffer, and a result is never longer
// than the buffer allows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/clib/PathCanon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    // The first byte picks the buffer size and the style; the rest, split at
    // the first zero, is the path and the base folder.
    int nSize = data[0] % 64 + 1;
    BOOL bBackslash = (data[0] & 0x80) != 0;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t nZero = rest.find('\0');
    std::string path = rest.substr(0, nZero);
    std::string base = nZero == std::string::npos ? "" : rest.substr(nZero + 1);
    base = base.substr(0, base.find('\0'));

    std::vector<char> out(static_cast<size_t>(nSize));
    if (clibCanonicalizePath(path.c_str(), out.data(), nSize, bBackslash) &&
        std::strlen(out.data()) >= static_cast<size_t>(nSize)) {
        std::abort();
    }
    std::vector<char> inplace(static_cast<size_t>(nSize));
    std::strncpy(inplace.data(), path.c_str(), inplace.size() - 1);
    clibMakeAbsolutePath(inplace.data(), nSize, base.c_str(), bBackslash);
    return 0;
}
