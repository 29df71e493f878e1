#include "formula/LibLevel2.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/Periods.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdTradeNum = 1229,
    kIdTradeInNum = 1230,
    kIdTradeOutNum = 1231,
    kIdLargeTradeInNum = 1232,
    kIdLargeTradeOutNum = 1233,
    kIdVolNum = 1234,
    kIdVol = 1235,
    kIdAmount = 1236,
    kIdCurBuyOrder = 1237,
    kIdCurSellOrder = 1238,
    kIdActiveInVol = 1239,
    kIdActiveOutVol = 1309,
    kIdLargeInVol = 1310,
    kIdLargeOutVol = 1311,
    kIdBidOrderVol = 1312,
    kIdBidCancelVol = 1313,
    kIdAvgBidPrice = 1315,
    kIdOfferOrderVol = 1316,
    kIdOfferCancelVol = 1317,
    kIdAvgOfferPrice = 1319,
};

// Fields of a level-2 record.
enum : int {
    kDate = 0,
    kTrades = 1,
    kVolumes = 2,   // 2 + 4 x size + kind
    kAmounts = 18,  // 18 + 4 x size + kind
    kCounts = 34,   // 34 + 2 x size class + side
    kLastSummed = 37,
    kBidOrders = 38,
    kBidCancels = 39,
    kOfferOrders = 40,
    kOfferCancels = 41,
    kAvgBid = 42,
    kAvgOffer = 43,
    kCurBid = 44,
    kCurOffer = 45,
};

constexpr float kEps = 0.00001f;
// Records of room beyond twice the larger of the record and bar counts.
constexpr int64_t kSpareRecords = 280;
constexpr int kSizes = 4;
constexpr int kKinds = 4;
constexpr int kCountClasses = 2;

float* Record(float* pArray, int64_t i) {
    return pArray + i * kFmlLevel2Fields;
}

int32_t DateOf(const float* pRecord) {
    int32_t nDate;
    std::memcpy(&nDate, pRecord + kDate, sizeof(nDate));
    return nDate;
}

void SetDate(float* pRecord, int32_t nDate) {
    std::memcpy(pRecord + kDate, &nDate, sizeof(nDate));
}

int32_t BarDate(const tag_BarRecord& bar) {
    return bar.nYear * 10000 + bar.nMonth * 100 + bar.nDay;
}

// A bar without data: its date, the marker in every other field.
void SetEmpty(float* pSlot, int32_t nDate) {
    FmlFillInvalid(pSlot, kFmlLevel2Fields);
    SetDate(pSlot, nDate);
}

// Adds record s into slot o of a bar: counts, volumes and amounts summed,
// the cumulative order volumes carried with the current totals as they
// stood, the current totals and average prices the record's (the bar's low
// and high where the record has no average price).
void AddRecord(float* o, const float* s, const tag_BarRecord& bar) {
    SetDate(o, DateOf(s));
    for (int k = kTrades; k <= kLastSummed; ++k)
        o[k] += s[k];
    o[kBidOrders] += s[kBidOrders];
    o[kBidCancels] += s[kBidCancels] + o[kCurBid];
    o[kOfferOrders] += s[kOfferOrders];
    o[kOfferCancels] += s[kOfferCancels] + o[kCurOffer];
    o[kCurBid] = s[kCurBid];
    o[kCurOffer] = s[kCurOffer];
    float fLow = bar.fLow;
    float fHigh = bar.fHigh;
    o[kAvgBid] = s[kAvgBid] < kEps ? fLow : s[kAvgBid];
    o[kAvgOffer] = s[kAvgOffer] < kEps ? fHigh : s[kAvgOffer];
}

bool HasLevel2Period(int nPeriod) {
    return nPeriod == kFmlPeriodDay || nPeriod == kFmlPeriodWeek || nPeriod == kFmlPeriodMonth ||
           nPeriod == kFmlPeriodMultiDay || nPeriod == kFmlPeriodQuarter ||
           nPeriod == kFmlPeriodYear;
}

// Makes the context's array hold at least nNeeded records, replacing it by
// one of nReplace records when it is smaller; false when that cannot be had.
bool Reserve(CCalcContext* p, int64_t nNeeded, int64_t nReplace) {
    if (p->m_pLevel2 != nullptr && p->m_nLevel2Capacity >= nNeeded) return true;
    if (nReplace > INT32_MAX) return false;
    auto* pNew = static_cast<float*>(
        std::malloc(static_cast<size_t>(nReplace) * kFmlLevel2Fields * sizeof(float)));
    if (pNew == nullptr) return false;
    std::free(p->m_pLevel2);
    p->m_pLevel2 = pNew;
    p->m_nLevel2Capacity = static_cast<int>(nReplace);
    return true;
}

// Lays the a' records at the start of the array onto the bars, slot a' + i
// for bar i, walking both oldest first; returns the bars laid before the
// records ran out.
int Align(CCalcContext* p, float* pArray, int nRecords) {
    int n = p->m_nBarCount;
    bool bDays = p->m_nPeriod == kFmlPeriodDay;
    int r = 0;
    int nAligned = 0;
    for (int i = 0; i < n && r < nRecords; ++i) {
        const tag_BarRecord& bar = p->m_pBars[i];
        int32_t h = BarDate(bar);
        float* o = Record(pArray, nRecords + static_cast<int64_t>(i));
        std::memset(o, 0, kFmlLevel2Bytes);
        bool bTouched = false;
        while (r < nRecords) {
            const float* s = Record(pArray, r);
            int32_t d = DateOf(s);
            if (d > h) {
                // The record belongs to a later bar. A bar that summed
                // earlier days keeps them; one without any has no data.
                if (!bTouched) SetEmpty(o, h);
                bTouched = true;
                break;
            }
            if (d == h) {
                AddRecord(o, s, bar);
                ++r;
                bTouched = true;
                break;
            }
            // An earlier day belongs to a longer bar's period; the first
            // bar's period has no known start, and a day bar has no earlier
            // day.
            if (i > 0 && !bDays) {
                AddRecord(o, s, bar);
                bTouched = true;
            }
            ++r;
        }
        if (bTouched) nAligned = i + 1;
    }
    return nAligned;
}

// Loads the level-2 records once per calculation and lays them onto the
// bars at the start of the context's array; false when there are none.
bool Load(CCalcContext* p) {
    if (p->m_nLevel2Count > 0) return true;
    int n = p->m_nBarCount;
    if (n <= 0 || p->m_pBars == nullptr || !HasLevel2Period(p->m_nPeriod)) return false;
    int a = FmlAskHostCount(p, p->m_acCode, p->m_nMarket, kFmlHostLevel2);
    if (a <= 0) return false;
    int64_t nLarger = a > n ? a : n;
    if (!Reserve(p, 2 * nLarger, 2 * nLarger + kSpareRecords)) return false;
    float* pArray = p->m_pLevel2;
    int nRecords = FmlAskHostEx(p->m_acCode, p->m_nMarket, kFmlHostLevel2, pArray,
                                static_cast<size_t>(a) * kFmlLevel2Bytes, a, 0, 0,
                                static_cast<uint8_t>(p->m_nHostFlag), static_cast<uintptr_t>(a),
                                FmlNoAnswer::kVoid);
    p->m_nLevel2Count = 0;
    if (nRecords < 1) return false;
    int nAligned = Align(p, pArray, nRecords);
    for (int i = nAligned; i < n; ++i) {
        float* o = Record(pArray, nRecords + static_cast<int64_t>(i));
        int32_t h = BarDate(p->m_pBars[i]);
        if (i == 0) {
            SetEmpty(o, h);
        } else {
            std::memcpy(o, o - kFmlLevel2Fields, kFmlLevel2Bytes);
            SetDate(o, h);
        }
    }
    std::memmove(pArray, Record(pArray, nRecords), static_cast<size_t>(n) * kFmlLevel2Bytes);
    p->m_nLevel2Count = n;
    return true;
}

// Writes the sum of the fields (at most four) of every bar's record, at the
// bars whose first field is valid; the marker elsewhere.
void WriteSum(CCalcContext* p, float* pfResult, const int* pnFields, int nFields) {
    int n = p->m_nBarCount;
    if (n <= 0) return;
    FmlFillInvalid(pfResult, static_cast<size_t>(n));
    if (nFields <= 0 || !Load(p) || p->m_nLevel2Capacity <= 0) return;
    for (int i = 0; i < n; ++i) {
        const float* pRecord = Record(p->m_pLevel2, i);
        float f = pRecord[pnFields[0]];
        if (!FmlIsValid(f)) continue;
        for (int k = 1; k < nFields; ++k)
            f += pRecord[pnFields[k]];
        pfResult[i] = f;
    }
}

template <int... nFields>
int Fields(CCalcContext* p, float* pfResult, float* const*) {
    const int anFields[] = {nFields...};
    WriteSum(p, pfResult, anFields, sizeof...(nFields));
    return 0;
}

// L2_VOL, L2_AMO (size N and kind M in 0 ... 3) and L2_VOLNUM (size class N
// and side M in 0 ... 1), N and M read at the last bar.
template <int nBase, int nClasses, int nKinds>
int Chosen(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int nSize = FmlTruncToInt(ppfArgs[0][n - 1]);
    int nKind = FmlTruncToInt(ppfArgs[1][n - 1]);
    bool bInRange = nSize >= 0 && nSize < nClasses && nKind >= 0 && nKind < nKinds;
    int nField = bInRange ? nBase + nKinds * nSize + nKind : 0;
    WriteSum(p, pfResult, &nField, bInRange ? 1 : 0);
    return 0;
}

}  // namespace

void FmlInstallLevel2() {
    constexpr uint32_t kWholeResult = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdTradeNum, Fields<kTrades>, kWholeResult);
    FmlSetFunctionImpl(kIdTradeInNum, Fields<kCounts, kCounts + 2>, kWholeResult);
    FmlSetFunctionImpl(kIdTradeOutNum, Fields<kCounts + 1, kCounts + 3>, kWholeResult);
    FmlSetFunctionImpl(kIdLargeTradeInNum, Fields<kCounts>, kWholeResult);
    FmlSetFunctionImpl(kIdLargeTradeOutNum, Fields<kCounts + 1>, kWholeResult);
    FmlSetFunctionImpl(kIdVolNum, Chosen<kCounts, kCountClasses, 2>, kWholeResult);
    FmlSetFunctionImpl(kIdVol, Chosen<kVolumes, kSizes, kKinds>, kWholeResult);
    FmlSetFunctionImpl(kIdAmount, Chosen<kAmounts, kSizes, kKinds>, kWholeResult);
    FmlSetFunctionImpl(kIdActiveInVol, Fields<4, 8, 12, 16>, kWholeResult);
    FmlSetFunctionImpl(kIdActiveOutVol, Fields<5, 9, 13, 17>, kWholeResult);
    FmlSetFunctionImpl(kIdLargeInVol, Fields<2, 6>, kWholeResult);
    FmlSetFunctionImpl(kIdLargeOutVol, Fields<3, 7>, kWholeResult);
    FmlSetFunctionImpl(kIdBidOrderVol, Fields<kBidOrders>, kWholeResult);
    FmlSetFunctionImpl(kIdBidCancelVol, Fields<kBidCancels>, kWholeResult);
    FmlSetFunctionImpl(kIdOfferOrderVol, Fields<kOfferOrders>, kWholeResult);
    FmlSetFunctionImpl(kIdOfferCancelVol, Fields<kOfferCancels>, kWholeResult);
    FmlSetFunctionImpl(kIdAvgBidPrice, Fields<kAvgBid>, kWholeResult);
    FmlSetFunctionImpl(kIdAvgOfferPrice, Fields<kAvgOffer>, kWholeResult);
    FmlSetFunctionImpl(kIdCurBuyOrder, Fields<kCurBid>, kWholeResult);
    FmlSetFunctionImpl(kIdCurSellOrder, Fields<kCurOffer>, kWholeResult);
}
