// The HTTP trading family's answer readers: the first byte picks the reader
// (load answer, heartbeat answer, touch text, the scans with a separator),
// the rest is the answer body or text. Every reader stays inside the bytes
// it is given and needs no terminator.
#include <cstdint>
#include <vector>

#include "net/engine/base/TAClient.h"
#include "net/engine/families/TAClient5XH.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    // A copy of exactly the body, so that a read past it is caught.
    std::vector<BYTE> body(data + 1, data + size);
    const BYTE* p = body.empty() ? nullptr : body.data();
    const DWORD n = static_cast<DWORD>(body.size());
    const char* psz = reinterpret_cast<const char*>(p);
    const char chSep = (data[0] & 0x10) != 0 ? ',' : '|';
    switch (data[0] % 5) {
        case 0: {
            TAConnectAttempt attempt{};
            CTAClient5XH::ReadLoadAnswer(p, n, chSep, true, &attempt);
            break;
        }
        case 1: {
            int nCode = 0;
            std::string text;
            CTAClient5XH::ReadHeartBeatAnswer(p, n, &nCode, &text);
            break;
        }
        case 2: {
            TA5xhTouch touch;
            CTAClient5XH::ReadTouchText(psz, n, &touch);
            break;
        }
        case 3: {
            char chKind = 0;
            int nCode = 0, nNow = 0, nMax = 0;
            CTAClient5XH::ScanLoad(psz, n, chSep, &chKind, &nCode, &nNow, &nMax);
            break;
        }
        default:
            CTAClient5XH::ScanText(psz, n, chSep, 1023);
            break;
    }
    return 0;
}
