#include "SessionManager/HQRecords.h"

#include <cstdio>
#include <string>

#include "SessionManager/HQHelpers.h"
#include "SessionManager/XLog.h"

namespace qim::mobile {

namespace {

// "数据错误 …": an answer that fails its length rule.
constexpr const char kMsgBadAnswer[] =
    "\xca\xfd\xbe\xdd\xb4\xed\xce\xf3"
    " FuncID=%d,Code=%s,SetCode=%d,pIJob=%p, AnsLen=%d,Data=%s";

constexpr int kMinCombHQ = kHQCombHeadSize;
constexpr int kMinMaskHQ = 26;
constexpr int kMinMinute = 53;
constexpr int kMinBars = 69;
constexpr int kMinTicks = 57;
constexpr int kMinRefresh = 35;

bool LengthIsRight(int nFuncID, const BYTE* p, int n) {
    switch (nFuncID) {
        case kHQFuncCombHQ:
            return n >= kMinCombHQ && n == CombHQLength(p);
        case kHQFuncMaskHQ:
            return n >= kMinMaskHQ &&
                   n >= kHQMaskAnsValues + CountMaskFieldBytes(HQGetDword(p, kHQMaskAnsLow),
                                                               HQGetDword(p, kHQMaskAnsHigh));
        case kHQFuncMinute:
            return n >= kMinMinute && n == kHQMinAnsEntries + kHQAttachSize * p[kHQMinAnsAttach] +
                                               kHQMinuteSize * HQGetWord(p, kHQMinAnsCount);
        case kHQFuncBars:
            return n >= kMinBars && n == kHQBarAnsEntries + kHQAttachSize * p[kHQBarAnsAttach] +
                                             kHQBarSize * HQGetWord(p, kHQBarAnsCount);
        case kHQFuncTicks:
            return n >= kMinTicks && n == kHQTickAnsEntries + kHQAttachSize * p[kHQTickAnsAttach] +
                                              kHQTickSize * HQGetWord(p, kHQTickAnsCount);
        case kHQFuncRefresh:
        case kHQPushQuote:
            // A push carries the refresh answer's record and passes its rule.
            return n >= kMinRefresh && n == kHQRecHeadSize + kHQLevelSize * p[kHQRecLevels];
        case kHQPushQueue:
            return n >= kHQQueueHeadSize &&
                   n >= kHQQueueHeadSize +
                            2 * (HQGetWord(p, kHQQueueBuyNum) + HQGetWord(p, kHQQueueSellNum));
        default:
            return true;
    }
}

// Out of line and cold: every answer is checked, few are rejected, and the
// log's buffers would otherwise widen the check's frame.
[[gnu::noinline, gnu::cold]] void LogBadAnswer(qim::verav::IJob* pJob, int nFuncID,
                                               const BYTE* pReq, int nReqLen, const BYTE* pAns,
                                               int nAnsLen) {
    if (!g_XLog.Enabled(XLOG_ERROR)) return;
    char szCode[kHQCodeSize + 1] = "";
    int nSetcode = 0;
    if (pReq != nullptr)
        GetHQReqStockCode(nFuncID, pReq, nReqLen, szCode, sizeof szCode, &nSetcode);
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    if (pAns != nullptr && nAnsLen > 0) {
        hex.reserve(2 * static_cast<size_t>(nAnsLen));
        for (int i = 0; i < nAnsLen; ++i) {
            hex += kHex[pAns[i] >> 4];
            hex += kHex[pAns[i] & 0xf];
        }
    }
    XLOG(XLOG_ERROR, 0, kMsgBadAnswer, nFuncID, szCode, nSetcode, static_cast<void*>(pJob), nAnsLen,
         hex.c_str());
}

}  // namespace

int CombHQLength(const BYTE* p) {
    return kHQCombHeadSize + kHQSnapSize * p[kHQCombCountSnap] +
           kHQSection80Size * p[kHQCombCount80] +
           kHQSection240Size * (p[kHQCombCount240a] + p[kHQCombCount240b] + p[kHQCombCount240c]) +
           kHQLevelSize * p[kHQCombCountLevels];
}

int CombHQSection240cOffset(const BYTE* p) {
    return kHQCombHeadSize + kHQSnapSize * p[kHQCombCountSnap] +
           kHQSection80Size * p[kHQCombCount80] +
           kHQSection240Size * (p[kHQCombCount240a] + p[kHQCombCount240b]);
}

bool CheckAnsLen(qim::verav::IJob* pJob, int nFuncID, const BYTE* pReq, int nReqLen,
                 const BYTE* pAns, int nAnsLen) {
    // Every rule reads its counts from the first bytes, which its minimum
    // length covers; a null answer or a negative length passes no rule.
    const bool bRight =
        pAns != nullptr && nAnsLen >= 0 ? LengthIsRight(nFuncID, pAns, nAnsLen) : false;
    if (!bRight) LogBadAnswer(pJob, nFuncID, pReq, nReqLen, pAns, nAnsLen);
    return bRight;
}

int GetRedirectTarget(int nLX, int nSetcode) {
    if (nLX == 1) return 4;
    if (nLX == 3) return 3;
    return nSetcode >= 2 ? 1 : 0;
}

void MakeHQStockKey(const char* pszCode, int nSetcode, char* pszKey, int nSize) {
    if (pszKey == nullptr || nSize <= 0) return;
    std::snprintf(pszKey, static_cast<size_t>(nSize), "%s,%d", pszCode != nullptr ? pszCode : "",
                  nSetcode);
}

}  // namespace qim::mobile
