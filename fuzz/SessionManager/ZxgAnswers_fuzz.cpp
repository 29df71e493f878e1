// The "ZXG:" answer readers on arbitrary bytes, in the IX and the "[[" JSON
// form, with the downloaded payload made plain as a run makes it.
//
// Input: the first byte picks the function (its low two bits) and the
// item kind (the next two); the rest is the answer. The rest is also made
// plain directly as a list, an index and a formula payload.
#include <cstdint>
#include <string>

#include "SessionManager/DataService_FW.h"
#include "SessionManager/XLog.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 17) return 0;
    XLogSetLevel(-1);
    static const char* const kFuncs[] = {"ZXG:QueryVer", "ZXG:DownSelfStock",
                                         "ZXG:DownPersonalized", "ZXG:UpSelfStock"};
    const char* pszFunc = kFuncs[pData[0] & 3];
    const int nType = (pData[0] >> 2) % 3;
    const std::string answer(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    CZxgAnswer ans;
    if (ans.Load(pszFunc, answer.data(), static_cast<int>(answer.size()))) {
        ans.ReturnNo();
        ans.Message();
        const DWORD nRows = ans.Rows();
        for (DWORD n = 1; n <= nRows && n <= 64; ++n) {
            if (!ans.Row(n)) break;
            for (const char* pszKey :
                 {"GroupName", "Version", "UpdateTime", "Remark", "DeviceName"})
                ans.Field(pszKey, 512);
            bool bFound = false;
            const std::string zip = ans.Field("IFZip", 16, &bFound);
            std::string data = ans.Field(nType == 0 ? "SelfStock" : "Personalized", 65535);
            DecodeDownloadData(nType, "PriGS.dat", bFound ? std::atoi(zip.c_str()) : -1, data);
        }
    }
    for (int nKind = 0; nKind < 3; ++nKind) {
        std::string data = answer;
        const size_t nNul = data.find('\0');
        if (nNul != std::string::npos) data.resize(nNul);
        if (DecodeDownloadData(nKind, "PriCS.dat", 1, data) == 0 && data.size() > (1u << 20))
            __builtin_trap();
    }
    return 0;
}
