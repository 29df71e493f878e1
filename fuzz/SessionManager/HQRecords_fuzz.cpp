// Arbitrary quote answers and requests through the length rule of every
// function the core keeps or serves, the request's security, the compressed
// Base64 decoder and the pinyin walk. An answer the rule accepts is walked
// to its last byte, so a rule that lets a short answer through shows up
// here; accepted quote records are merged and field-mask answers refreshed.
//
// Input: the first byte picks the function; the rest is the answer, and
// also the request and the Base64 text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/HQHelpers.h"
#include "SessionManager/HQMerge.h"
#include "SessionManager/HQRecords.h"
#include "SessionManager/XLog.h"

using namespace qim::mobile;

namespace {

const int kFunctions[] = {4650, 4651, 4653, 4654, 4655, 4671, 4680, 111, 112, 4679};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 16) return 0;
    XLogSetLevel(-1);
    const int nFuncID = kFunctions[pData[0] % (sizeof kFunctions / sizeof kFunctions[0])];
    // An exact copy: anything read past the answer is outside the buffer.
    std::vector<BYTE> ans(pData + 1, pData + nSize);
    const int nLength = static_cast<int>(ans.size());
    const BYTE* pAns = ans.empty() ? pData + 1 : ans.data();
    if (CheckAnsLen(nullptr, nFuncID, pAns, nLength, pAns, nLength) && nLength > 0) {
        volatile BYTE sum = 0;
        for (int i = 0; i < nLength; ++i)
            sum = sum + pAns[i];
        if (nFuncID == kHQPushQuote || nFuncID == kHQFuncRefresh) {
            // Into a kept answer with a snapshot and 10 levels, both modes.
            std::vector<BYTE> kept(96 + 120 + 200);
            kept[0] = 1;
            kept[5] = 10;
            MergePush(kept.data(), static_cast<int>(kept.size()), pAns, nLength, false);
            MergePush(kept.data(), static_cast<int>(kept.size()), pAns, nLength, true);
        }
        if (nFuncID == kHQFuncMaskHQ) {
            std::vector<BYTE> comb(96 + 120 + 80 + 240 + 100);
            comb[0] = comb[1] = comb[4] = 1;
            comb[5] = 5;
            RefreshCombHQ(ans.data(), nLength, comb.data() + 96, comb.data(),
                          static_cast<int>(comb.size()));
        }
        if (nFuncID == kHQFuncCombHQ) {
            // The levels are the answer's last bytes; the 240-byte group lies inside.
            if (CombHQSection240cOffset(pAns) > nLength) __builtin_trap();
        }
    }
    char szCode[32];
    int nSetcode = 0;
    GetHQReqStockCode(nFuncID == 111 ? kHQFuncMaskHQ : nFuncID, pAns, nLength, szCode,
                      sizeof szCode, &nSetcode);
    const std::string text(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    const TClibStr plain = ZipBase64Decode(text.c_str());
    if (plain.GetLength() > 30 * static_cast<int>(text.size())) __builtin_trap();
    // The pinyin walk in a buffer just long enough, and in strict mode.
    std::vector<char> initials(std::strlen(text.c_str()) + 1);
    GBKToPinyinInitials(text.c_str(), initials.data(), static_cast<int>(initials.size()), false);
    GBKToPinyinInitials(text.c_str(), initials.data(), static_cast<int>(initials.size()), true);
    return 0;
}
