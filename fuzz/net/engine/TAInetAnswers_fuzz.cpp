// The INET family's answer readers: the first byte picks the reader (touch
// key block, key exchange, account check, load answer), the rest is the
// answer body. Every reader stays inside the bytes it is given.
#include <cstdint>
#include <vector>

#include "net/engine/families/TAClientMC.h"
#include "net/engine/families/TAInetJobs.h"

namespace {
// Reads every byte a reader pointed at.
void Touch(const BYTE* p, int n) {
    BYTE b = 0;
    for (int i = 0; i < n; ++i)
        b = static_cast<BYTE>(b ^ p[i]);
    volatile BYTE sink = b;
    (void)sink;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    // A copy of exactly the body, so that a read past it is caught.
    std::vector<BYTE> body(data + 1, data + size);
    const BYTE* p = body.empty() ? nullptr : body.data();
    const DWORD n = static_cast<DWORD>(body.size());
    switch (data[0] % 4) {
        case 0: {
            CTAJob_InetTouch::KeyBlock block{};
            if (CTAJob_InetTouch::ReadKeyBlock(p, n, &block)) {
                Touch(block.pServerKey, block.nServerKey);
                Touch(block.pSign, block.nSign);
            }
            break;
        }
        case 1: {
            const BYTE* pKey = nullptr;
            int nKey = 0;
            if (CTAJob_InetSSLShake::ReadSessionKey(p, n, &pKey, &nKey)) Touch(pKey, nKey);
            break;
        }
        case 2:
            CTAJob_CheckACC::CheckAnswer(p, static_cast<int>(n));
            break;
        default: {
            DWORD nCapacity = 0, nCurrent = 0;
            CTAClientMC::ReadLoadAnswer(p, n, &nCapacity, &nCurrent);
            break;
        }
    }
    return 0;
}
