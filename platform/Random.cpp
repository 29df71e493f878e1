#include "platform/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool FillRandom(void* pBuffer, size_t nSize) {
    if (nSize == 0) return true;
    if (pBuffer == nullptr) return false;
    unsigned char* p = static_cast<unsigned char*>(pBuffer);
    size_t nDone = 0;
    while (nDone < nSize) {
        // Large requests may come back short; interrupted ones are retried.
        ssize_t n = getrandom(p + nDone, nSize - nDone, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::memset(pBuffer, 0, nSize);
            return false;
        }
        nDone += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace platform
