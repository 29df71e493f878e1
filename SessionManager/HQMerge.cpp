#include "SessionManager/HQMerge.h"

#include <bit>
#include <cstring>

#include "SessionManager/HQRecords.h"
#include "SessionManager/XLog.h"

namespace qim::mobile {

namespace {

constexpr float kNowMin = 0.00009f;
constexpr int kPriceBlock = 16;  // Close, Open, High, Low

// "PushData 数据异常 …": a level count other than 0, 5 or 10.
constexpr const char kMsgOddLevels[] =
    "PushData \xca\xfd\xbe\xdd\xd2\xec\xb3\xa3"
    " has_bspnum=%d";

// Where a field-mask value comes from.
enum Source { kNone, kSnap, kSec80, kSec240, kLevel, kByte94 };
struct MaskSource {
    Source source;
    int nOffset;
};

// Low word bits 0-31, then high word bits 0-31.
constexpr MaskSource MakeSource(int nBit) {
    switch (nBit) {
        case 0:
            return {kSnap, kHQSnapClose};
        case 1:
            return {kSnap, kHQSnapOpen};
        case 2:
            return {kSnap, kHQSnapHigh};
        case 3:
            return {kSnap, kHQSnapLow};
        case 4:
            return {kSnap, kHQSnapNow};
        case 5:
            return {kSnap, kHQSnapVol};
        case 6:
            return {kSnap, 86};
        case 7:
            return {kSnap, kHQSnapVolume};
        case 8:
            return {kSnap, 44};
        case 9:
            return {kSnap, 48};
        case 16:
            return {kSec80, 32};
        case 17:
            return {kLevel, 0};
        case 18:
            return {kLevel, 10};
        case 20:
            return {kSnap, kHQSnapTime};
        case 23:
            return {kSnap, 78};
        case 24:
            return {kLevel, 4};
        case 25:
            return {kLevel, 14};
        case 26:
            return {kSec240, 24};
        case 27:
            return {kSnap, kHQSnapValue90};
        case 29:
            return {kSec80, 42};
        case 32 + 4:
            return {kSnap, 58};
        case 32 + 5:
            return {kSec240, 28};
        case 32 + 6:
            return {kSnap, kHQSnapAverage};
        case 32 + 7:
            return {kSnap, kHQSnapValue66};
        case 32 + 8:
            return {kSec240, 48};
        case 32 + 14:
            return {kSnap, kHQSnapPHVolume};
        case 32 + 15:
            return {kSnap, 102};
        case 32 + 16:
            return {kSec240, 72};
        case 32 + 17:
            return {kSec240, 76};
        case 32 + 23:
            return {kSec240, 68};
        case 32 + 24:
            return {kSec240, 52};
        case 32 + 25:
            return {kSec240, 56};
        case 32 + 26:
            return {kByte94, 0};
        case 32 + 27:
            return {kSec240, 60};
        case 32 + 28:
            return {kSec240, 64};
        case 32 + 29:
            return {kSec240, 44};
        default:
            return {kNone, 0};
    }
}

}  // namespace

void MergePush(BYTE* pAns, int nAnsLen, const BYTE* pRec, int nRecLen, bool bFloatVolume) {
    if (pAns == nullptr || pRec == nullptr || nAnsLen < kHQCombHeadSize ||
        nRecLen < kHQRecHeadSize) {
        return;
    }
    if (pAns[kHQCombCountSnap] == 1 && nAnsLen >= kHQCombHeadSize + kHQSnapSize) {
        BYTE* pSnap = pAns + kHQCombHeadSize;
        std::memcpy(pSnap + kHQSnapClose, pRec + kHQRecClose, kPriceBlock);
        if (HQGetFloat(pRec, kHQRecNow) > kNowMin)
            std::memcpy(pSnap + kHQSnapNow, pRec + kHQRecNow, 4);
        std::memcpy(pSnap + kHQSnapValue32, pRec + kHQRecValue32, 4);
        std::memcpy(pSnap + kHQSnapVol, pRec + kHQRecVol, 4);
        std::memcpy(pSnap + kHQSnapRestVol, pRec + kHQRecRestVol, 4);
        std::memcpy(pSnap + kHQSnapVolume, pRec + kHQRecVolume, 4);
        std::memcpy(pSnap + kHQSnapValue74, pRec + kHQRecValue74, 4);
        std::memcpy(pSnap + kHQSnapValue66, pRec + kHQRecValue66, 4);
        pSnap[kHQSnapDirection] = pRec[kHQRecBytes];
        pSnap[kHQSnapByte53] = pRec[kHQRecBytes + 1];
        pSnap[kHQSnapByte118] = pRec[kHQRecBytes + 2];
        std::memcpy(pSnap + kHQSnapPHVolume, pRec + kHQRecPHVolume, 4);
        std::memcpy(pSnap + kHQSnapTime, pRec + kHQRecTime, 4);
        std::memcpy(pSnap + kHQSnapItemNum, pRec + kHQRecItemNum, 4);
        XLOG(XLOG_DEBUG, 0, "PushData ItemNum=%d Now=%f,Open=%f,Close=%f,Vol=%d,Time=%d",
             HQGetInt(pSnap, kHQSnapItemNum), HQGetFloat(pSnap, kHQSnapNow),
             HQGetFloat(pSnap, kHQSnapOpen), HQGetFloat(pSnap, kHQSnapClose),
             HQGetInt(pSnap, kHQSnapVol), HQGetInt(pSnap, kHQSnapTime));
    }
    const int n = pRec[kHQRecLevels];
    const int m = pAns[kHQCombCountLevels];
    if (n > 0 && m > 0 && !bFloatVolume) {
        // Only the levels both records hold; the kept ones are the answer's last bytes.
        int nCopy = n < m ? n : m;
        const int nRecLevels = (nRecLen - kHQRecHeadSize) / kHQLevelSize;
        if (nCopy > nRecLevels) nCopy = nRecLevels;
        if (m * kHQLevelSize <= nAnsLen - kHQCombHeadSize && nCopy > 0) {
            std::memcpy(pAns + nAnsLen - m * kHQLevelSize, pRec + kHQRecHeadSize,
                        static_cast<size_t>(nCopy) * kHQLevelSize);
        }
        XLOG(XLOG_DEBUG, 0, "PushData has_bspnum=%d", n);
    }
    if (n != 0 && n != 5 && n != 10) XLOG(XLOG_WARN, 0, kMsgOddLevels, n);
}

void RefreshCombHQ(BYTE* pMask, int nMaskLen, const BYTE* pSnap, const BYTE* pComb, int nCombLen) {
    if (pMask == nullptr || pSnap == nullptr || pComb == nullptr || nMaskLen < kHQMaskAnsValues ||
        nCombLen < kHQCombHeadSize || CombHQLength(pComb) > nCombLen) {
        return;
    }
    const BYTE* pSec80 = pComb[kHQCombCount80] > 0
                             ? pComb + kHQCombHeadSize + kHQSnapSize * pComb[kHQCombCountSnap]
                             : nullptr;
    const BYTE* pSec240 =
        pComb[kHQCombCount240c] > 0 ? pComb + CombHQSection240cOffset(pComb) : nullptr;
    const int nLevels = pComb[kHQCombCountLevels];
    const BYTE* pLevel =
        nLevels > 0 ? pComb + CombHQLength(pComb) - kHQLevelSize * nLevels : nullptr;
    // The set bits only, lowest first (the values' order).
    uint64_t nBits = (static_cast<uint64_t>(HQGetDword(pMask, kHQMaskAnsHigh)) << 32) |
                     HQGetDword(pMask, kHQMaskAnsLow);
    int nAt = kHQMaskAnsValues;
    for (; nBits != 0; nBits &= nBits - 1) {
        const int nBit = std::countr_zero(nBits);
        if (nAt + 4 > nMaskLen) return;
        const MaskSource s = MakeSource(nBit);
        const BYTE* pFrom = nullptr;
        switch (s.source) {
            case kSnap:
                pFrom = pSnap + s.nOffset;
                break;
            case kSec80:
                pFrom = pSec80 != nullptr ? pSec80 + s.nOffset : nullptr;
                break;
            case kSec240:
                pFrom = pSec240 != nullptr ? pSec240 + s.nOffset : nullptr;
                break;
            case kLevel:
                pFrom = pLevel != nullptr ? pLevel + s.nOffset : nullptr;
                break;
            case kByte94:
                HQPut<uint32_t>(pMask, nAt, pComb[kHQCombByte94]);
                break;
            case kNone:
                break;
        }
        if (pFrom != nullptr) std::memcpy(pMask + nAt, pFrom, 4);
        nAt += 4;
    }
}

}  // namespace qim::mobile
