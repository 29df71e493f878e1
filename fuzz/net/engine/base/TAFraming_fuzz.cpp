// Packets as they arrive, in each of the three families: every reader must
// stay inside the bytes it is given, and what it locates must lie there.
//
// Input: a family selector byte (0: 11, 1: 14, else 14000), an expected
// command (2 bytes), then the packet.
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/engine/base/TAFamily.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 18)) return 0;
    const int kFamilies[] = {kTAFamilyInet, kTAFamilyTrade, kTAFamilyHttp};
    int nFamily = kFamilies[data[0] % 3];
    WORD wExpected = static_cast<WORD>(data[1] | (data[2] << 8));
    std::vector<BYTE> packet(data + 3, data + size);
    BYTE* p = packet.data();
    DWORD n = static_cast<DWORD>(packet.size());
    const BYTE* pEnd = p + n;

    CTAFamily::GetPacketLength(nFamily, 65536, p, n);
    TAAnswerInfo info;
    CTAFamily::ParseAnswerHeader(nFamily, p, n, &info);
    TAAnswerClass cls;
    CTAFamily::ClassifyAnswer(nFamily, p, n, &cls);
    int nType = 0, nCode = 0;
    char szText[64];
    if (!CTAFamily::CheckAnswer(nFamily, wExpected, p, n, &nType, &nCode, szText, sizeof(szText)) &&
        std::strlen(szText) >= sizeof(szText)) {
        __builtin_trap();
    }
    DWORD nOption = 0, nBody = 0;
    BYTE *pOption = nullptr, *pBody = nullptr;
    if (CTAFamily::LocateAnswer(nFamily, p, n, &nOption, &nBody, &pOption, &pBody)) {
        if (pBody < p || pBody + nBody > pEnd) __builtin_trap();
        if (pOption != nullptr && (pOption < p || pOption + nOption > pEnd)) __builtin_trap();
    }
    DWORD nHeader = 0;
    if (CTAFamily::LocateRequest(nFamily == kTAFamilyHttp ? kTAFamilyInet : nFamily, p, n, &nHeader,
                                 &nOption, &pBody) &&
        pBody > pEnd) {
        __builtin_trap();
    }
    DWORD nEnd = 0;
    if (CTAFamily::ParseHttpHeader(p, n, &nEnd, &nBody) && nEnd > n) __builtin_trap();
    CTAFamily::ParseProbeAnswer(nFamily, p, n, &info);
    return 0;
}
