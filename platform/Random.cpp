#include "platform/Random.h"

#include <sys/random.h>

#include <cerrno>

namespace platform {

bool FillRandom(void* pBuffer, size_t nSize) {
    unsigned char* p = static_cast<unsigned char*>(pBuffer);
    while (nSize > 0) {
        ssize_t n = getrandom(p, nSize, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        nSize -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace platform
