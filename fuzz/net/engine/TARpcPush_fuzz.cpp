// The remote-call family's readers of server data: the first byte picks the
// X7 push parser (route, roam, chain) or the user record reader, the rest is
// the push data (or the record). Parsers run in jobs without a client, as
// for a push whose client is gone; every read stays inside the data.
#include <cstdint>
#include <vector>

#include "base/clib/Sequence.h"
#include "net/engine/base/TARpcUser.h"
#include "net/engine/families/TAPushJobs.h"

namespace {
template <class T>
void Parse(const BYTE* p, DWORD n) {
    T* pJob = new T();
    pJob->GetParser()->Set(p, n);
    const BYTE* pBody = nullptr;
    DWORD nBody = 0;
    pJob->Get("PushBody", &pBody, &nBody);
    volatile BYTE sink = 0;
    for (DWORD i = 0; i < nBody; ++i)
        sink = static_cast<BYTE>(sink ^ pBody[i]);
    T::ClassRecord()->pfnDeleteObject(pJob);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    // A copy of exactly the data, so that a read past it is caught.
    std::vector<BYTE> body(data + 1, data + size);
    const BYTE* p = body.empty() ? nullptr : body.data();
    const DWORD n = static_cast<DWORD>(body.size());
    switch (data[0] % 4) {
        case 0:
            Parse<CTAJob_PushingX7ByRoute>(p, n);
            break;
        case 1:
            Parse<CTAJob_PushingX7ByRoam>(p, n);
            break;
        case 2:
            Parse<CTAJob_PushingX7ByChain>(p, n);
            break;
        default: {
            CTARpcUserInfo user;
            CSequence in(body.data(), n, n);
            UINT nLength = 0;
            user.SerializeUserR(in, &nLength);
            break;
        }
    }
    return 0;
}
