// The INET family's answer readers: the first byte picks the reader (touch
// key block, key exchange, account check, load answer, the route
// information of an answer option), the rest is the answer body or option.
// Every reader stays inside the bytes it is given; route information read
// from an answer goes back into the next call's option area, which it may
// never overrun.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "net/engine/TAEngine.h"
#include "net/engine/families/TAClientMC.h"
#include "net/engine/families/TAInetJobs.h"

namespace {

// An engine whose every call has a route, and a client keeping its cache.
struct RouteHarness {
    RouteHarness() {
        static const char kConfig[] =
            "<TAEngine><JobOptionRIGroup><Route Call=\"*\" Cluster=\"quotes\"/>"
            "</JobOptionRIGroup><ClusterGroup><Cluster ID=\"1\"/></ClusterGroup></TAEngine>";
        pFacade = CTAEngine::CreateInstance(kConfig, sizeof(kConfig) - 1, "", "");
        pClient =
            static_cast<qim::verav::Engine*>(pFacade)->GetEngine()->CreateClient("CT_INET", 1);
        if (pClient == nullptr) abort();
    }
    qim::verav::IEngine* pFacade;
    CTAClient* pClient;
};

void ReadRouteInfo(const BYTE* p, int n) {
    static RouteHarness s_harness;
    CTAClient* pClient = s_harness.pClient;
    pClient->UpdateRouteInfo("call", reinterpret_cast<const char*>(p), n);
    TClibStr strText;
    {
        CJsonRef hDocument(JsonParseText("{}", 936, 936));
        pClient->PrimeRouteInfo(hDocument, "call");
        JsonToText(hDocument, TRUE, strText);
    }
    BYTE abArea[CTAJob_InetTQL::kOptionArea];
    int nUsed = CTAJob_InetTQL::BuildOption("call", strText.Str(), abArea);
    if (nUsed > CTAJob_InetTQL::kOptionArea) __builtin_trap();
}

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
    switch (data[0] % 5) {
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
        case 3: {
            DWORD nCapacity = 0, nCurrent = 0;
            CTAClientMC::ReadLoadAnswer(p, n, &nCapacity, &nCurrent);
            break;
        }
        default:
            ReadRouteInfo(p, static_cast<int>(n));
            break;
    }
    return 0;
}
