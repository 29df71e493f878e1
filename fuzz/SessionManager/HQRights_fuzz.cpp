// The quote-rights loader on arbitrary system-configuration texts, then
// every checked function on a request cut from the input, for every target.
//
// Input: the configuration text; its first 48 bytes also serve as the
// request.
#include <cstdint>
#include <string>

#include "SessionManager/DataService_Util.h"
#include "SessionManager/XLog.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 16) return 0;
    XLogSetLevel(-1);
    CHQRightCtrl ctrl(nullptr, nullptr);
    const std::string text(reinterpret_cast<const char*>(pData), nSize);
    ctrl.LoadRules(text.c_str(), static_cast<int>(text.size()));
    const int nReqLen = static_cast<int>(nSize < 48 ? nSize : 48);
    for (int nTarget = -1; nTarget <= 5; ++nTarget)
        for (int nFunc : {4650, 4651, 4652, 4653, 4655, 4680})
            ctrl.Check(nTarget, nFunc, pData, nReqLen);
    ctrl.SetOpt("SetHQRight", static_cast<int>(nSize));
    for (int nFunc : {4650, 4651, 4652})
        ctrl.Check(3, nFunc, pData, nReqLen);
    return 0;
}
