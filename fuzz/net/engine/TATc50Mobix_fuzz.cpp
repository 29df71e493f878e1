// MOBIX request texts from arbitrary bytes, loaded into a parameter set as
// the mobile-form trading jobs load them, on the test centre's dictionary.
// The first byte picks the function type (with and without dictionary) and
// the structure; the rest is the job's body, in a block of exactly its size.
// A loaded set must hold string items only, enciphered exactly for the
// password fields.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "fuzz/FuzzFiles.h"
#include "net/engine/families/TATc50Mobix.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcDict.h"
#include "net/trading/TcParameterSet.h"
#include "tests/net/trading/TradingFixtures.h"

namespace {

constexpr BYTE kDictType = 4;

CTcClient* Client() {
    static CTcClient* s_pClient = [] {
        std::string dir = qimfuzz::MakeScratchFolder();
        if (dir.empty()) std::abort();
        dir.pop_back();  // no trailing slash
        if (mkdir((dir + "/registry").c_str(), 0700) != 0) std::abort();
        clibSetRegistryDir((dir + "/registry/").c_str());
        auto* pModel =
            new CTcCliModel((dir + "/home").c_str(), nullptr, nullptr, nullptr, 1, 14, 1);
        auto* pClient = new CTcClient(pModel, 0);
        std::vector<BYTE> dict = FixtureDictBuffer();
        if (!pClient->SetFuncDict(kDictType, dict.data(), static_cast<DWORD>(dict.size()))) {
            std::abort();
        }
        return pClient;
    }();
    return s_pClient;
}

bool Enciphered(WORD wID) {
    return (wID >= 134 && wID <= 138) || wID == 1238 || wID == 1239;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    static const WORD kStructs[4] = {1200, 100, 1210, 4321};
    const BYTE cType = (data[0] & 0x10) != 0 ? kDictType + 1 : kDictType;
    const WORD wFuncID = kStructs[data[0] & 3];
    std::vector<BYTE> body(data + 1, data + size);

    CTcParameterSet params;
    CTcDict* pDictRef = nullptr;
    TcMobixOutcome r =
        LoadParamsFromMOBIX(Client(), cType, wFuncID, body.empty() ? nullptr : body.data(),
                            static_cast<int>(body.size()), &pDictRef, &params);
    if (pDictRef != nullptr) pDictRef->Release();
    if (!r.bOk) {
        if (r.nErrType != 7 || (r.nErrCode != 10013 && r.nErrCode != 10002)) std::abort();
        return 0;
    }
    bool bAnyProtected = false;
    const BYTE* pPos = params.GetBuffer();
    WORD wID = 0;
    while (pPos != nullptr) {
        const BYTE* pHead = pPos;
        if (!params.GetNextItem(pPos, &wID)) break;
        if (pHead[0] != TCPARAM_STRING || ((pHead[1] & 1) != 0) != Enciphered(wID)) std::abort();
        bAnyProtected = bAnyProtected || Enciphered(wID);
    }
    // A request whose first row holds a password counts as protected.
    if (bAnyProtected && !r.bProtected) std::abort();
    return 0;
}
