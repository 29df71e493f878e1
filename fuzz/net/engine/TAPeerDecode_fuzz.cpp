// Family-11 answers decoded by an engine peer with its Blowfish and
// triple-DES keys: the decode must stay inside the message buffer, and a
// decoded answer keeps its body and the byte behind it inside the buffer.
#include <cstdint>
#include <cstring>

#include "net/engine/TAEngine.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TAPeer.h"

namespace {

struct Harness {
    Harness() {
        pFacade = CTAEngine::CreateInstance(nullptr, 0, "", "");
        pEngine = static_cast<qim::verav::Engine*>(pFacade)->GetEngine();
        pEngine->AddCluster(1, false);
        char szError[128];
        if (!pFacade->StartupEx(szError, sizeof(szError))) abort();
        pClient = pEngine->CreateClient("CT_INET", 1);
        pPeer = pClient != nullptr ? pEngine->NewPeer(pClient) : nullptr;
        if (pPeer == nullptr) abort();
        pPeer->SetDesKey("des key of the fuzz target", 3);
    }
    qim::verav::IEngine* pFacade;
    CTAEngine* pEngine;
    CTAClient* pClient;
    CTAPeer* pPeer;
};

Harness& Get() {
    static Harness harness;
    return harness;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 70000) return 0;
    Harness& h = Get();
    SKEP_MSG* pMsg = h.pEngine->NewMsg(SPBUFT_NULL);
    if (pMsg == nullptr) return 0;
    if (size > 0 && h.pEngine->GrowMsgBuffer(pMsg, static_cast<DWORD>(size), 0)) {
        std::memcpy(pMsg->m_pBuf, data, size);
        pMsg->nLength = static_cast<DWORD>(size);
        if (h.pPeer->DecodeAnswer(nullptr, pMsg)) {
            DWORD nOption = 0, nBody = 0;
            BYTE *pOption = nullptr, *pBody = nullptr;
            if (CTAFamily::LocateAnswer(kTAFamilyInet, pMsg->m_pBuf, pMsg->nLength, &nOption,
                                        &nBody, &pOption, &pBody) &&
                pBody + nBody >= pMsg->m_pBuf + pMsg->nCapacity) {
                __builtin_trap();
            }
        }
    }
    h.pEngine->FreeMsgChain(&pMsg);
    return 0;
}
