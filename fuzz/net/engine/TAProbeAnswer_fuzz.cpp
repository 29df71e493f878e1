// The fastest-host finder's probe answer as it lies in the 16384-byte probe
// buffer: framing, the length check, inflating in place and the family's
// load reader. Nothing is read or written outside the buffer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/families/TAClientMC.h"
#include "net/engine/families/TAHostFinder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kTAProbeBufferSize) return 0;
    static CTAClientMC* s_pClient = new CTAClientMC();  // never connected; only its reader runs
    std::vector<BYTE> buffer(kTAProbeBufferSize);
    if (size > 0) std::memcpy(buffer.data(), data, size);
    // The length the receiver would wait for must not reach past the buffer.
    const DWORD nWanted = CTAFamily::ProbeAnswerLength(kTAFamilyInet, kTAProbeBufferSize,
                                                       buffer.data(), static_cast<DWORD>(size));
    (void)nWanted;
    TAFinderResult result{};
    CTAHostFinder::ReadProbeAnswer(s_pClient, kTAFamilyInet, buffer.data(),
                                   static_cast<DWORD>(size), kTAProbeBufferSize, &result);
    return 0;
}
