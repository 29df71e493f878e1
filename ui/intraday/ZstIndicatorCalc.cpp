// The intraday chart's indicators: the engine's host-data callback with its
// quote snapshot, the run of every pane's formula over the day's minutes
// with the results stored as zb_Units, the panes' value ranges, and the
// choice of each pane's formula with its per-breed default and legend name.
#include "ui/intraday/ZstIndicatorCalc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/clib/CodePage.h"
#include "formula/FormulaTypes.h"
#include "formula/IndexCalc.h"
#include "formula/MainCalcInterface.h"
#include "platform/ThreadCheck.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/util/QimUtil.h"

// --- The snapshot and the callback ----------------------------------------------

CMutex& zstCalcSnapshotLock() {
    // Built on first use, so callers need not care about the start order of other statics. Hold it
    // for every read or write of the slot that zstCalcQuoteSnapshot returns; that function takes
    // no lock itself.
    static CMutex s_lock;  // guards the slot below
    return s_lock;
}

std::shared_ptr<const EQimSinHqInfo>& zstCalcQuoteSnapshot() {
    static std::shared_ptr<const EQimSinHqInfo> s_snapshot;
    return s_snapshot;
}

void ZstSetCalcSnapshot(std::shared_ptr<const EQimSinHqInfo> pInfo) {
    // Declared outside the block so that it outlives the lock. A null pInfo empties the slot, and
    // ZstCalcDataCallback then answers 0 until the next record is set.
    std::shared_ptr<const EQimSinHqInfo> pOld;
    {
        CMutexLock lock(zstCalcSnapshotLock());
        pOld = std::exchange(zstCalcQuoteSnapshot(), std::move(pInfo));
    }
    // The old record goes after the lock is released.
}

int32_t ZstFloatToInt(float f) {
    // Values that FmlIsValid rejects become 0 and the rest saturate, because converting an
    // out-of-range float to an integer is undefined in C++. The upper bound is 2^31 since a float
    // cannot hold 2147483647 exactly: 3e9 gives 2147483647, -3e9 gives -2147483648 and 12.9 gives
    // 12.
    if (!FmlIsValid(f)) return 0;
    if (f >= 2147483648.0F) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0F) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

uint32_t ZstFloatToUint(float f) {
    // Negative values become 0 here instead of wrapping; the upper bound is 2^32, so 5e9 gives
    // 4294967295.
    if (!FmlIsValid(f) || f <= 0) return 0;
    if (f >= 4294967296.0F) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(f);
}

namespace {

// Record sizes of the answered kinds.
constexpr size_t kZcQuoteStatsBytes = 161;
constexpr size_t kZcQuoteBytes = 103;
constexpr size_t kZcInfoBytes = 201;
constexpr size_t kZcExtInfoBytes = 200;
constexpr int16_t kZcKindLimits = 121;
constexpr float kZcTenThousand = 10000.0F;
constexpr float kZcUsable = 0.00001F;

template <class T>
void ZcPut(uint8_t* pRecord, size_t nOffset, T value) {
    // memcpy because many of the packed offsets, such as 57 or 61, are not aligned for a 4-byte
    // value. The type of the argument decides how many bytes are written, so the casts at the
    // calls are part of the record layout.
    std::memcpy(pRecord + nOffset, &value, sizeof(T));
}

// A level of a bid/ask list as the number it holds (0 when it holds none).
float ZcLevelPrice(const std::vector<std::string>& levels, size_t i) {
    return std::strtof(levels[i].c_str(), nullptr);
}
uint32_t ZcLevelVolume(const std::vector<std::string>& levels, size_t i) {
    // A text that holds no number gives 0, a negative one is raised to 0 and one beyond 32 bits is
    // held at 4294967295, so the cast cannot wrap.
    const long long n = std::strtoll(levels[i].c_str(), nullptr, 10);
    return static_cast<uint32_t>(std::clamp<long long>(n, 0, std::numeric_limits<uint32_t>::max()));
}

// The text in GB18030, at most nWidth bytes of it at nOffset (a text that
// fills the field has no terminator; the zero fill ends a shorter one).
void ZcPutText(uint8_t* pRecord, size_t nOffset, size_t nWidth,
               const std::optional<std::string>& text) {
    if (!text || text->empty()) return;
    // A GB18030 text is never longer than its UTF-8 form.
    std::string gb(text->size() + 1, '\0');
    const int nLen = clibUtf8ToAnsiEx(text->data(), static_cast<int>(text->size()), CP_GB18030,
                                      gb.data(), static_cast<int>(gb.size()));
    if (nLen <= 0) return;
    std::memcpy(pRecord + nOffset, gb.data(), std::min(static_cast<size_t>(nLen), nWidth));
}

// The integer value of the last three characters of the industry code.
int32_t ZcIndustryNumber(const std::optional<std::string>& hycode) {
    if (!hycode) return 0;
    const std::string& s = *hycode;
    // Walks back over UTF-8 bytes and counts a character at its lead byte, since continuation
    // bytes have the form 10xxxxxx; the cut thus does not fall inside a character. "T100203" stops
    // at "203" and gives 203; fewer than three characters give 0.
    size_t nStart = s.size();
    int nChars = 0;
    while (nStart > 0 && nChars < 3) {
        --nStart;
        if ((static_cast<unsigned char>(s[nStart]) & 0xC0) != 0x80) ++nChars;
    }
    if (nChars < 3) return 0;
    return static_cast<int32_t>(std::strtol(s.c_str() + nStart, nullptr, 10));
}

// Builds the kFmlHostQuoteStats record. The bytes from 61 have two layouts: for a security five
// buy prices, buy volumes, sell prices and sell volumes in blocks of 20 bytes, for an index the
// lead and the first buy and sell volume. The index flag itself is not stored, so a reader must
// know it. Levels the lists lack stay 0.
void ZcQuoteStats(const EQimSinHqInfo& q, uint8_t* p) {
    std::memset(p, 0, kZcQuoteStatsBytes);
    ZcPut(p, 4, q.closeP);
    ZcPut(p, 8, q.openP);
    ZcPut(p, 12, q.maxP);
    ZcPut(p, 16, q.minP);
    ZcPut(p, 20, q.nowP);
    ZcPut(p, 28, ZstFloatToInt(q.volume));
    ZcPut(p, 32, q.nowVol);
    ZcPut(p, 36, q.amount);
    ZcPut(p, 40, q.inside);
    ZcPut(p, 44, q.outside);
    ZcPut(p, 57, q.jjjz);
    if (!q.zsflag) {
        for (size_t i = 0; i < 5 && i < q.buyP.size(); ++i)
            ZcPut(p, 61 + 4 * i, ZcLevelPrice(q.buyP, i));
        for (size_t i = 0; i < 5 && i < q.buyV.size(); ++i)
            ZcPut(p, 81 + 4 * i, ZcLevelVolume(q.buyV, i));
        for (size_t i = 0; i < 5 && i < q.sellP.size(); ++i)
            ZcPut(p, 101 + 4 * i, ZcLevelPrice(q.sellP, i));
        for (size_t i = 0; i < 5 && i < q.sellV.size(); ++i)
            ZcPut(p, 121 + 4 * i, ZcLevelVolume(q.sellV, i));
    } else {
        ZcPut(p, 61, q.lead);
        if (!q.buyV.empty()) ZcPut(p, 69, ZcLevelVolume(q.buyV, 0));
        if (!q.sellV.empty()) ZcPut(p, 73, ZcLevelVolume(q.sellV, 0));
    }
    ZcPut(p, 149, q.fjj);
    ZcPut(p, 153, static_cast<int16_t>(q.xsflag));
}

// The shorter quote record: the same leading prices as in ZcQuoteStats but starting at byte 2
// instead of 4, and three levels a side instead of five. For a security the best prices stand
// twice, at 47 and 51 and again as first levels at 55 and 79.
void ZcQuote(const EQimSinHqInfo& q, uint8_t* p) {
    std::memset(p, 0, kZcQuoteBytes);
    ZcPut(p, 2, q.closeP);
    ZcPut(p, 6, q.openP);
    ZcPut(p, 10, q.maxP);
    ZcPut(p, 14, q.minP);
    ZcPut(p, 18, q.nowP);
    ZcPut(p, 22, ZstFloatToInt(q.volume));
    ZcPut(p, 26, q.nowVol);
    ZcPut(p, 30, q.amount);
    ZcPut(p, 34, q.inside);
    ZcPut(p, 38, q.outside);
    if (!q.zsflag) {
        if (!q.buyP.empty()) ZcPut(p, 47, ZcLevelPrice(q.buyP, 0));
        if (!q.sellP.empty()) ZcPut(p, 51, ZcLevelPrice(q.sellP, 0));
        for (size_t i = 0; i < 3 && i < q.buyP.size(); ++i)
            ZcPut(p, 55 + 4 * i, ZcLevelPrice(q.buyP, i));
        for (size_t i = 0; i < 3 && i < q.buyV.size(); ++i)
            ZcPut(p, 67 + 4 * i, ZcLevelVolume(q.buyV, i));
        for (size_t i = 0; i < 3 && i < q.sellP.size(); ++i)
            ZcPut(p, 79 + 4 * i, ZcLevelPrice(q.sellP, i));
        for (size_t i = 0; i < 3 && i < q.sellV.size(); ++i)
            ZcPut(p, 91 + 4 * i, ZcLevelVolume(q.sellV, i));
    } else {
        // For an index the lead takes the place of the best buy price and the two volumes that of
        // the first two buy levels; buy prices go to 63, 67 and 71, sell prices to 75 and 79.
        ZcPut(p, 47, q.lead);
        if (!q.buyV.empty()) ZcPut(p, 55, ZcLevelVolume(q.buyV, 0));
        if (!q.sellV.empty()) ZcPut(p, 59, ZcLevelVolume(q.sellV, 0));
        if (!q.buyP.empty()) ZcPut(p, 63, ZcLevelPrice(q.buyP, 0));
        if (!q.sellP.empty()) ZcPut(p, 75, ZcLevelPrice(q.sellP, 0));
        if (q.buyP.size() >= 2) ZcPut(p, 67, ZcLevelPrice(q.buyP, 1));
        if (q.sellP.size() >= 2) ZcPut(p, 79, ZcLevelPrice(q.sellP, 1));
        if (q.buyP.size() >= 3) ZcPut(p, 71, ZcLevelPrice(q.buyP, 2));
    }
}

// ActiveCapital and the three J_ figures are multiplied by 10000 on the way in, so 1.5 in the
// quote becomes 15000 in the record. The name gets 8 bytes, room for four two-byte characters.
void ZcInfo(const EQimSinHqInfo& q, uint8_t* p) {
    std::memset(p, 0, kZcInfoBytes);
    ZcPutText(p, 0, 8, q.gpname);
    ZcPut(p, 35, static_cast<int16_t>(q.ndelaymin));
    ZcPut(p, 49, q.ActiveCapital * kZcTenThousand);
    ZcPut(p, 59, static_cast<int16_t>(q.belonghy));
    ZcPut(p, 61, q.J_zgb * kZcTenThousand);
    ZcPut(p, 121, q.J_jzc * kZcTenThousand);
    ZcPut(p, 165, q.J_jly * kZcTenThousand);
}

void ZcExtInfo(const EQimSinHqInfo& q, uint8_t* p) {
    std::memset(p, 0, kZcExtInfoBytes);
    ZcPutText(p, 8, 20, q.gpname);
    ZcPut(p, 29, static_cast<int16_t>(q.setcode));
    ZcPut(p, 31, static_cast<int16_t>(q.xsflag));
    ZcPut(p, 33, static_cast<uint8_t>(q.zsflag ? 1 : 0));
    ZcPut(p, 34, q.J_hy);
    ZcPut(p, 46, q.J_addr);
    ZcPut(p, 58, q.stocktype);
    ZcPut(p, 60, q.J_syl);
    ZcPut(p, 64, q.J_jzc);
    ZcPut(p, 68, q.J_zgb * kZcTenThousand);
    ZcPut(p, 72, q.ActiveCapital * kZcTenThousand);
    ZcPut(p, 76, q.J_jly);
    ZcPut(p, 80, static_cast<uint8_t>(q.J_HalfYearFlag ? 1 : 0));
    ZcPutText(p, 81, 20, q.hyname);
    ZcPut(p, 143, q.J_zsz);
    // The latest price values the circulating shares, the previous close serves when there is
    // none, and without either the result is 0. ActiveCapital 2 at a price of 10 gives 2 * 10 *
    // 10000 = 200000.
    float fCirculating = 0;
    if (q.nowP > kZcUsable)
        fCirculating = q.ActiveCapital * q.nowP * kZcTenThousand;
    else if (q.closeP > kZcUsable)
        fCirculating = q.ActiveCapital * q.closeP * kZcTenThousand;
    ZcPut(p, 147, fCirculating);
    ZcPut(p, 151, ZcIndustryNumber(q.hycode));
}

}  // namespace

// Writes the record of one kind and answers 1, or answers 0 and leaves the buffer alone for a kind
// it does not know. pBuffer must not be null and must have room for the whole record; the size is
// not passed, so it cannot be tested here.
int32_t ZstAnswerQuoteKind(const EQimSinHqInfo& q, int16_t nKind, void* pBuffer) {
    auto* p = static_cast<uint8_t*>(pBuffer);
    switch (nKind) {
        case kFmlHostQuoteStats:
            ZcQuoteStats(q, p);
            return 1;
        case kFmlHostQuote:
            ZcQuote(q, p);
            return 1;
        case kFmlHostSecurityInfo:
            ZcInfo(q, p);
            return 1;
        case kFmlHostExtInfo:
            ZcExtInfo(q, p);
            return 1;
        case kZcKindLimits:
            ZcPut(p, 4, q.fztj);
            ZcPut(p, 8, q.fdtj);
            return 1;
        default:
            return 0;
    }
}

int32_t ZstCalcDataCallback(const char* pszCode, int16_t nMarket, int16_t nKind, void* pBuffer,
                            int32_t nCount, uint64_t nFrom, uint64_t nTo, uint8_t nPeriod,
                            uintptr_t nDates) {
    (void)nFrom, (void)nTo, (void)nPeriod;
    // 1. A copy of the slot; the record itself is never changed in place.
    std::shared_ptr<const EQimSinHqInfo> pInfo;
    {
        // Copying the pointer under the lock keeps the record alive for this call even if
        // ZstSetCalcSnapshot replaces it meanwhile; the work below then runs unlocked.
        CMutexLock lock(zstCalcSnapshotLock());
        pInfo = zstCalcQuoteSnapshot();
    }
    // 2. Only the snapshot's own security.
    if (!pInfo || pBuffer == nullptr || pszCode == nullptr) return 0;
    const EQimSinHqInfo& q = *pInfo;
    // A formula that asks about another security gets 0, not the figures of the one shown. The
    // code must match exactly.
    if (q.setcode != nMarket || !q.gpcode || *q.gpcode != pszCode) return 0;
    auto* p = static_cast<uint8_t*>(pBuffer);
    // Capital comes as pairs of floats, total at 8 * i and active at 8 * i + 4. Without dates one
    // pair is written; with dates nCount pairs with equal values, since the quote holds one figure
    // of each, and the buffer then needs 8 * nCount bytes.
    if (nKind == kFmlHostCapital) {
        const float fTotal = q.J_zgb * kZcTenThousand;
        const float fActive = q.ActiveCapital * kZcTenThousand;
        const int32_t nPairs = nDates == 0 ? 1 : nCount;
        for (int32_t i = 0; i < nPairs; ++i) {
            ZcPut(p, 8 * static_cast<size_t>(i), fTotal);
            ZcPut(p, 8 * static_cast<size_t>(i) + 4, fActive);
        }
        return 1;
    }
    return ZstAnswerQuoteKind(q, nKind, pBuffer);
}

// --- The engine calls of a run ------------------------------------------------------

void ZstCalcEngine::SetDataCallback(FMLDATACALLBACK pfnCallback) {
    if (m_pCalc) m_pCalc->SetDataCallback(pfnCallback);
}

CCalcBase* ZstCalcEngine::CreateIndexCalc(int32_t nMode) {
    return m_pCalc ? m_pCalc->CreateIndexCalc(nMode) : nullptr;
}

void ZstCalcEngine::ReleaseIndexCalc(CCalcBase** ppCalc) {
    if (m_pCalc) m_pCalc->ReleaseIndexCalc(ppCalc);
}

// --- Pane tables ----------------------------------------------------------------------

namespace {

constexpr int32_t kZcPanes = 6;
// The order in which panes are computed.
constexpr std::array<int32_t, kZcPanes> kZcRunOrder = {2, 1, 0, 3, 4, 5};
// The order in which ranges are computed.
constexpr std::array<int32_t, kZcPanes> kZcRangeOrder = {2, 0, 1, 3, 4, 5};
// The one-minute period of the engine (and the parameter slot it reads).
constexpr int16_t kZcMinutePeriod = 7;
constexpr int32_t kZcCalcMode = 1;
// A formula with this draw mode is drawn over the prices: ZcMergeOverlay widens the price scale by
// its range, and SetInitZb accepts it on pane 0 alone.
constexpr int32_t kZcOverlayMode = 1;
// This draw mode also belongs to pane 0, but its range takes the place of the price scale.
constexpr int32_t kZcReplaceMode = 512;
constexpr int32_t kZcStyleSecondary = 255;
constexpr size_t kZcOutputTextBytes = 251;
constexpr float kZcRectRound = 0.503F;
// Minima below this are passed over when the volume formula's range is taken, so one minute
// without trade does not pull the bottom to 0.
constexpr float kZcVolFloor = 0.0001F;
constexpr int32_t kZcIconKinds = 42;
constexpr uint32_t kZcSuspendedBits = 0x1000 | 0x2000;

// A pane's fields (numbers as in the pane table: 0 the price pane, 1 the
// volume pane, 2 to 5 the sub-panes).
struct ZcPane {
    // The references point into the view, so assigning through them changes the pane's own number,
    // cache keys and range; bShown is a copy and pLabel may be null. A ZcPane must not outlive its
    // view.
    int32_t& nIndex;
    int32_t& nSavedIndex;
    int32_t& nSavedCount;
    std::vector<zb_Unit>& list;
    bool bShown;
    NSLabelEx* pLabel;
    float& fMax;
    float& fMin;
};

// The one place where a pane number is tied to its fields; the small helpers below go through it.
// A number outside 0 to 4 lands on pane 5, so a number from elsewhere has to be checked first.
ZcPane ZcPaneOf(EQimZstView& v, int32_t nPane) {
    switch (nPane) {
        case 0:
            return {v.m_ntopzbindex,    v.m_nlasttopindex,    v.m_nlastzbtopcount, v.m_ZbDataTop,
                    v.m_bshowtopzbflag, v.m_topzblabel.get(), v.m_MaxZb_Top,       v.m_MinZb_Top};
        case 1:
            return {v.m_nmidzbindex,    v.m_nlastmidindex,    v.m_nlastzbmidcount, v.m_ZbDataMid,
                    v.m_bshowmidzbflag, v.m_midzblabel.get(), v.m_MaxZb_Mid,       v.m_MinZb_Mid};
        case 2:
            return {v.m_nbotzbindex,    v.m_nlastbotindex, v.m_nlastzbbotcount, v.m_ZbData,
                    v.m_bshowbotzbflag, v.m_zblabel.get(), v.m_MaxZb,           v.m_MinZb};
        case 3:
            return {v.m_nf3zbindex,    v.m_nlastf3index,    v.m_nlastzbf3count, v.m_ZbDataf3,
                    v.m_bshowf3zbflag, v.m_f3zblabel.get(), v.m_MaxZb_f3,       v.m_MinZb_f3};
        case 4:
            return {v.m_nf4zbindex,    v.m_nlastf4index,    v.m_nlastzbf4count, v.m_ZbDataf4,
                    v.m_bshowf4zbflag, v.m_f4zblabel.get(), v.m_MaxZb_f4,       v.m_MinZb_f4};
        default:
            return {v.m_nf5zbindex,    v.m_nlastf5index,    v.m_nlastzbf5count, v.m_ZbDataf5,
                    v.m_bshowf5zbflag, v.m_f5zblabel.get(), v.m_MaxZb_f5,       v.m_MinZb_f5};
    }
}

int32_t& ZcIndex(EQimZstView& v, int32_t nPane) {
    return ZcPaneOf(v, nPane).nIndex;
}
int32_t& ZcSavedIndex(EQimZstView& v, int32_t nPane) {
    return ZcPaneOf(v, nPane).nSavedIndex;
}
int32_t& ZcSavedCount(EQimZstView& v, int32_t nPane) {
    return ZcPaneOf(v, nPane).nSavedCount;
}
std::vector<zb_Unit>& ZcList(EQimZstView& v, int32_t nPane) {
    return ZcPaneOf(v, nPane).list;
}
bool ZcShown(EQimZstView& v, int32_t nPane) {
    return ZcPaneOf(v, nPane).bShown;
}
NSLabelEx* ZcLabel(EQimZstView& v, int32_t nPane) {
    return ZcPaneOf(v, nPane).pLabel;
}
std::pair<float*, float*> ZcRange(EQimZstView& v, int32_t nPane) {
    ZcPane pane = ZcPaneOf(v, nPane);
    return {&pane.fMax, &pane.fMin};
}

// The default formula name of a pane.
const char* ZcPaneDefaultName(int32_t nPane) {
    switch (nPane) {
        case 0:
            return "分时图";
        case 1:
            return "VOL";
        case 3:
            return "KDJ";
        case 4:
            return "RSI";
        case 5:
            return "BOLL";
        default:
            return "MACD";
    }
}

std::string ZcCodeName(const tag_INDEXINFO& formula) {
    return zst::EngineText(formula.acCode, kFmlCodeBytes);
}

bool ZcCodeIs(const tag_INDEXINFO& formula, const char* pszName) {
    // Bounded so that a field filled to its last byte is not read past its end. The terminator of
    // the name takes part in the comparison, so "MA" does not match "MACD".
    return strncmp(formula.acCode, pszName, kFmlCodeBytes) == 0;
}

int32_t ZcLineCount(const tag_INDEXINFO& formula) {
    return std::min<int32_t>(formula.nLineNum, kFmlMaxLines);
}

std::vector<std::string> ZcSplitList(const std::string& text) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    size_t nStart = 0;
    for (;;) {
        const size_t nComma = text.find(',', nStart);
        // Without a further comma nComma is npos and substr takes the rest. Empty pieces are kept,
        // so "MACD,,KDJ" gives three; ZcFindByName answers null for the empty one.
        pieces.push_back(text.substr(nStart, nComma - nStart));
        if (nComma == std::string::npos) break;
        nStart = nComma + 1;
    }
    return pieces;
}

const tag_INDEXINFO* ZcFindByName(const CMainCalcInterface* pCalc, const std::string& name) {
    if (pCalc == nullptr || name.empty()) return nullptr;
    // The engine's table is searched by the GB18030 form, so a Chinese name in UTF-8 would miss
    // without the conversion. An empty name, a null engine or a failed conversion counts as not
    // found.
    std::string gb(name.size() + 1, '\0');
    const int nLen = clibUtf8ToAnsiEx(name.data(), static_cast<int>(name.size()), CP_GB18030,
                                      gb.data(), static_cast<int>(gb.size()));
    if (nLen <= 0) return nullptr;
    gb.resize(static_cast<size_t>(nLen));
    return pCalc->FindFormula(kFmlGroupIndicator, gb.c_str());
}

// Gives the pane the formula and writes its name into the caption at once,
// so that the renumbering check never takes the choice back.
void ZcTake(EQimZstView& v, int32_t nPane, const tag_INDEXINFO& formula) {
    ZcIndex(v, nPane) = formula.nIndexNo;
    if (NSLabelEx* pLabel = ZcLabel(v, nPane)) pLabel->textgs = ZcCodeName(formula);
}

// The breed's stored default of a pane ("" when none is stored).
std::string ZcBreedDefault(EQimZstView& v, int32_t nPane) {
    std::shared_ptr<ZbxxInfo> pZbxx = v.m_SDKDelegate ? v.m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (!pZbxx) return {};
    const std::string& breed = v.m_strbreedlb;
    switch (nPane) {
        case 0:
            return pZbxx->GetZstZtZb_Def(breed).value_or("");
        case 1:
            if (v.m_custom && v.m_custom->m_bxcssxsflag()) return "VOL";
            return pZbxx->GetZstFt1Zb_Def(breed).value_or("");
        case 2:
            if (v.m_bduorzst) return pZbxx->GetDrZstFtZb_Def(breed).value_or("");
            return pZbxx->GetZstFtZb_Def(breed).value_or("");
        case 3:
            return pZbxx->GetZstFt3Zb_Def(breed).value_or("");
        case 4:
            return pZbxx->GetZstFt4Zb_Def(breed).value_or("");
        default:
            return pZbxx->GetZstFt5Zb_Def(breed).value_or("");
    }
}

// The price-pane overlay's range merged into the price scale.
void ZcMergeOverlay(EQimZstView& v) {
    // Uses the range last computed for pane 0, so calZBFromTcalc can apply it again on its cached
    // path without a run.
    const tag_INDEXINFO* pFormula = v.ZbPaneFormula(0);
    if (pFormula == nullptr) return;
    if (pFormula->nDrawMode == kZcOverlayMode) {
        if (!v.m_bshowtopzbflag || (v.m_custom && v.m_custom->bnoyxztzb())) return;
        // A flat range at 0 is what CalcMaxMin_unit leaves for SAR or when it found no valid
        // value; merging it would drag the price scale down to 0.
        if (v.m_MinZb_Top >= 0 && v.m_MinZb_Top == v.m_MaxZb_Top && v.m_MinZb_Top < kZcUsable)
            return;
        // Widens and does not narrow: prices from 10.0 to 10.5 with an overlay from 9.8 to 10.2
        // give 9.8 to 10.5.
        if (v.m_MaxZb_Top > v.m_dMaxPrice) v.m_dMaxPrice = v.m_MaxZb_Top;
        if (v.m_MinZb_Top < v.m_dMinPrice) v.m_dMinPrice = v.m_MinZb_Top;
    } else if (pFormula->nDrawMode == kZcReplaceMode) {
        v.m_dMaxPrice = v.m_MaxZb_Top;
        v.m_dMinPrice = v.m_MinZb_Top;
    }
}

// Today's date of the machine's calendar as yyyymmdd.
int64_t ZcToday() {
    const std::time_t nNow = std::time(nullptr);
    std::tm local{};
    localtime_r(&nNow, &local);
    return static_cast<int64_t>(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 +
           local.tm_mday;
}

// The output texts a run's records name, fetched once each.
class ZcOutputTexts {
public:
    explicit ZcOutputTexts(CMainCalcInterface* pCalc) : m_pCalc(pCalc) {}
    // Numbers of 0 and below mean no text. A number the engine has no text for is remembered as an
    // empty one, so it is not asked for again. The returned reference points into m_texts and
    // holds until the next call that adds an entry.
    const std::string& Text(int32_t n) {
        static const std::string s_none;
        if (n <= 0 || m_pCalc == nullptr) return s_none;
        for (const auto& [nKey, text] : m_texts)
            if (nKey == n) return text;
        char acText[kZcOutputTextBytes] = {};
        std::string text;
        if (m_pCalc->GetOutputText(acText, n) != 0) text = zst::EngineText(acText, sizeof(acText));
        m_texts.emplace_back(n, std::move(text));
        return m_texts.back().second;
    }

private:
    CMainCalcInterface* m_pCalc;
    std::vector<std::pair<int32_t, std::string>> m_texts;
};

// The output-text number a plane value names (P + 1; 0 for none).
int32_t ZcTextNumber(float f) {
    // The plane counts texts from 0 and the engine from 1: a value of 4 asks for text 5, and -1
    // gives 0, which Text takes as none.
    return FmlIsValid(f) ? ZstFloatToInt(f + 1.0F) : 0;
}

}  // namespace

const tag_INDEXINFO* ZstFindFormula(const CMainCalcInterface* pCalc, const std::string& name) {
    return ZcFindByName(pCalc, name);
}

// --- The pane's formula -------------------------------------------------------------

const tag_INDEXINFO* EQimZstView::ZbPaneFormula(int32_t nPane) {
    // Resolves the formula by number and caption together, and may change both on the way, so this
    // is no plain getter. The second lookup sees the number SetInitZb has set because nIndex is a
    // reference. Null means a bad pane number or that not even the default could be found.
    if (nPane < 0 || nPane >= kZcPanes) return nullptr;
    int32_t& nIndex = ZcIndex(*this, nPane);
    NSLabelEx* pLabel = ZcLabel(*this, nPane);
    const tag_INDEXINFO* pFormula = nullptr;
    const ZbPaneLookup eFound =
        ZbFindPaneFormula(m_tcalc, nIndex, pLabel ? pLabel->textgs : std::string(), &pFormula);
    if (eFound == ZbPaneLookup::kByName && pLabel) pLabel->textgs = ZcCodeName(*pFormula);
    if (eFound != ZbPaneLookup::kGone) return pFormula;
    // The formula was deleted: the breed's default of the pane.
    SetInitZb(ZcBreedDefault(*this, nPane), nPane);
    if (ZbFindPaneFormula(m_tcalc, nIndex, pLabel ? pLabel->textgs : std::string(), &pFormula) ==
        ZbPaneLookup::kGone)
        return nullptr;
    return pFormula;
}

// --- The run ------------------------------------------------------------------------

bool EQimZstView::calZBFromTcalc() {
    // Answers true after a run and false when none was made, which includes results still good
    // from the last run; a caller must not read false as a failure.
    TK_CHECK_MAIN_THREAD(false);
    // 1-2. A quote, and a security class that may compute.
    if (!currInfo || currInfo->gpcode.value_or("").empty()) return false;
    static const char* const kGated[] = {"ABGG", "AGG", "BGG", "KCB", "CYB", "HKGG"};
    // These classes do not compute while the quote carries one of kZcSuspendedBits, except with
    // m_bduorzst set; the units of the last run then stay as they are.
    const bool bGatedClass = std::any_of(std::begin(kGated), std::end(kGated),
                                         [&](const char* p) { return m_gglb == p; });
    if (bGatedClass && (static_cast<uint32_t>(currInfo->zqflag) & kZcSuspendedBits) != 0 &&
        !m_bduorzst)
        return false;

    // 3-4. Compute flags, cleared where the cache holds.
    std::array<bool, kZcPanes> abRun{};
    for (int32_t k = 0; k < kZcPanes; ++k) {
        abRun[k] = ZcShown(*this, k);
        // The number first follows the caption, so that a renumbered or
        // deleted formula misses the cache below.
        if (abRun[k]) ZbPaneFormula(k);
    }
    const auto n = static_cast<int32_t>(m_MinuteData.size());
    // Results are reused while the minute count, the volume and the mode are those of the last
    // run. A pane must also have kept its formula number and a non-empty list of the saved length.
    // Parameters are no part of the keys, which is why DoAfterChangeZbParam sets the saved numbers
    // to -1.
    if (n == m_nlastdatanum && currInfo->volume == m_nlastvol && m_bduorzst == m_blastdrflag) {
        for (int32_t k = 0; k < kZcPanes; ++k) {
            const int32_t nSaved = ZcSavedCount(*this, k);
            if (ZcIndex(*this, k) == ZcSavedIndex(*this, k) &&
                static_cast<int32_t>(ZcList(*this, k).size()) == nSaved && nSaved > 0)
                abRun[k] = false;
        }
    }

    // 5. The pane set.
    if (m_bqimvertmode) {
        if (m_bftmaxflag) {
            for (int32_t k = 1; k < kZcPanes; ++k)
                if (k != m_nftmaxindex) abRun[k] = false;
        } else {
            // The panes past the count are dropped, but pane 1 is not touched even for a count of
            // 0: nFt = 3 clears panes 4 and 5, nFt = 0 clears 2 to 5.
            const int32_t nFt = GetFtNum();
            for (int32_t k = std::max(nFt + 1, 2); k < kZcPanes; ++k)
                abRun[k] = false;
        }
    } else {
        abRun[3] = abRun[4] = abRun[5] = false;
    }

    // 6. Cache keys.
    m_blastdrflag = m_bduorzst;
    m_nlastdatanum = n;
    m_nlastvol = currInfo->volume;
    for (int32_t k = 0; k < kZcPanes; ++k)
        ZcSavedIndex(*this, k) = ZcIndex(*this, k);

    // 7-8. Empty what is to compute (as n new units when there are minutes:
    // the units keep their memory); with nothing, only the overlay merge.
    for (int32_t k = 0; k < kZcPanes; ++k) {
        if (!abRun[k]) continue;
        std::vector<zb_Unit>& list = ZcList(*this, k);
        list.resize(static_cast<size_t>(std::max(n, 0)));
        for (zb_Unit& u : list)
            u.Clear();
    }
    if (std::none_of(abRun.begin(), abRun.end(), [](bool b) { return b; })) {
        // Cached results still have to reach the price scale: without this, a freshly set
        // m_dMaxPrice and m_dMinPrice would lack the overlay.
        ZcMergeOverlay(*this);
        return false;
    }

    // 9. One unit per minute (made above).
    if (n < 1) return false;

    // 10-11. The engine's records: minutes without trade are left out, the
    // kept ones packed from the first slot.
    std::vector<HostBarRecord> records(static_cast<size_t>(n));
    std::memset(records.data(), 0, records.size() * sizeof(HostBarRecord));
    const int64_t nToday = ZcToday();
    const bool bOpenInterest = IsVolInStock(m_gglb);
    size_t nKept = 0;
    for (size_t i = 0; i < m_MinuteData.size(); ++i) {
        const Minute_Unit& m = m_MinuteData[i];
        // The first minute needs volume; a later one is also kept without volume if it has a
        // price. Volumes 0, 50, 0 with a price of 10.2 throughout keep the second and third
        // minute, in slots 0 and 1.
        if (m.nowvol == 0 && (i == 0 || m.now < kZcUsable)) continue;
        HostBarRecord& r = records[nKept++];
        r.nDate = nToday;
        // Minutes of the day become seconds: 571, which is 9:31, gives 34260.
        r.nSeconds = static_cast<int64_t>(m.minute) * 60;
        r.fOpen = r.fHigh = r.fLow = r.fClose = m.now;
        // For classes with open interest the amount field carries that instead; otherwise it is
        // price times volume times the rate: 10 * 200 * 100 = 200000 for a rate of 100.
        r.fAmount = bOpenInterest ? static_cast<float>(m.volinstock)
                                  : m.now * static_cast<float>(m.nowvol) * m_fvolrate;
        r.fVolume = static_cast<float>(m.nowvol);
        float fAverage = m.average;
        std::memcpy(r.abExtra, &fAverage, sizeof(fAverage));
    }
    // Taken before CalcMaxMin merges the overlay into the price scale: the BOLL range starts from
    // these two and would otherwise grow with the overlay.
    m_MaxPrice = m_dMaxPrice;
    m_MinPrice = m_dMinPrice;
    if (nKept == 0) return false;

    // 12. The view's callback in the engine's slot.
    ZstCalcEngine plain(m_tcalc);
    ZstCalcEngine& engine = m_calcengine ? *m_calcengine : plain;
    // The callback answers from the record given to ZstSetCalcSnapshot, not from currInfo, so that
    // record must be of this security or the formulas' requests for host data go unanswered.
    engine.SetDataCallback(&ZstCalcDataCallback);
    std::array<float*, kFmlMaxLines> apOut{};
    const std::string code = currInfo->gpcode.value_or("");

    // 13. Each distinct formula once.
    for (const int32_t k : kZcRunOrder) {
        if (!abRun[k]) continue;
        tag_INDEXINFO* pFormula = const_cast<tag_INDEXINFO*>(ZbPaneFormula(k));
        // SAR is not computed here; its units stay cleared and CalcMaxMin_unit sets its range to
        // 0.
        if (pFormula == nullptr || ZcCodeIs(*pFormula, "SAR")) continue;
        CCalcBase* pCalc = engine.CreateIndexCalc(kZcCalcMode);
        if (pCalc == nullptr) continue;
        pCalc->SetData(code.c_str(), static_cast<int16_t>(currInfo->setcode), kZcMinutePeriod,
                       records.data(), n, 0);
        const int32_t nLines = ZcLineCount(*pFormula);
        apOut.fill(nullptr);
        for (int32_t p = 0; p < nLines; ++p)
            apOut[static_cast<size_t>(p)] = pCalc->AllocResult(n);
        // The user's parameters (else the defaults) into the engine's table.
        QIMCoreSDKDelegateios::ZbxxmxPtr pParams =
            m_SDKDelegate ? m_SDKDelegate->GetZbmx(pFormula->nIndexNo) : nullptr;
        const int32_t nParams = std::min<int32_t>(pFormula->nParaNum, kFmlMaxParams);
        for (int32_t i = 0; i < nParams; ++i) {
            // This writes into the engine's own formula, which is why the const was cast away, and
            // the value stays there after the run; GenZbName reads the same slot for the caption
            // when there are no user parameters.
            tag_ParaInfo& para = pFormula->aPara[i];
            para.afValue[kZcMinutePeriod] =
                pParams ? static_cast<float>(pParams->GetParam(i)) : para.nDefault;
        }
        const int32_t nIndex = ZcIndex(*this, k);
        pCalc->CalcByIndex(kFmlGroupIndicator, nIndex, apOut.data(), 0);
        ProcessCalc(pFormula, apOut.data(), n, ZcList(*this, k));
        // Panes later in the run order with the same formula number are filled from the results
        // just computed and struck off the list. With MACD in panes 2 and 3, pane 2 runs and pane
        // 3 is served here. Panes before k have had their turn.
        bool bLater = false;
        for (const int32_t j : kZcRunOrder) {
            if (j == k) {
                bLater = true;
                continue;
            }
            if (!bLater || !abRun[j] || ZcIndex(*this, j) != nIndex) continue;
            ProcessCalc(pFormula, apOut.data(), n, ZcList(*this, j));
            if (NSLabelEx* pLabel = ZcLabel(*this, j)) pLabel->textgs = ZcCodeName(*pFormula);
            abRun[j] = false;
        }
        // The results were allocated by pCalc, so they go back before pCalc itself is released.
        for (int32_t p = 0; p < nLines && apOut[static_cast<size_t>(p)] != nullptr; ++p)
            pCalc->FreeResult(apOut[static_cast<size_t>(p)]);
        apOut.fill(nullptr);
        engine.ReleaseIndexCalc(&pCalc);
    }

    // 14.
    for (int32_t k = 0; k < kZcPanes; ++k)
        ZcSavedCount(*this, k) = static_cast<int32_t>(ZcList(*this, k).size());
    // Needs the lists filled and m_MaxPrice and m_MinPrice set, so it comes last.
    CalcMaxMin();
    return true;
}

// Spreads the outputs over the units, one unit per minute. An output is a block of planes of n
// floats, with minute j of plane k at k * n + j; the first float of plane 6 tells the kind, so a
// block must hold at least 6 * n + 1 floats. For n = 240 the kind is at 1440 and minute 10 of
// plane 2 at 490. What a plane means depends on the kind.
void ZstProcessOutputs(CMainCalcInterface* pCalc, const tag_INDEXINFO* pFormula,
                       float* const* ppOut, int32_t n, int32_t nIconPos,
                       std::vector<zb_Unit>& list) {
    if (pFormula == nullptr || ppOut == nullptr || n <= 0) return;
    ZcOutputTexts texts(pCalc);
    // A shorter list limits the minutes written, but the stride between planes stays n; using
    // nMinutes for both would read the wrong plane.
    const auto nMinutes = std::min<size_t>(static_cast<size_t>(n), list.size());
    const auto N = static_cast<size_t>(n);
    const int32_t nLines = ZcLineCount(*pFormula);
    const auto nIconAt = nIconPos >= 0 && nIconPos < n ? static_cast<size_t>(nIconPos) : N;
    // Each line's kind and style once; then minute by minute, so that each
    // unit takes its lines in order.
    int32_t nOutputs = 0;
    std::array<int32_t, kFmlMaxLines> anKind{};
    while (nOutputs < nLines && ppOut[nOutputs] != nullptr) {
        // The 0.1 guards the cut to an integer against a float just below its number: 2.9999 still
        // gives 3.
        anKind[static_cast<size_t>(nOutputs)] = ZstFloatToInt(ppOut[nOutputs][6 * N] + 0.1F);
        ++nOutputs;
    }
    for (size_t i = 0; i < nMinutes; ++i) {
        zb_Unit& u = list[i];
        for (int32_t p = 0; p < nOutputs; ++p) {
            const float* P = ppOut[p];
            auto plane = [P, N](size_t k, size_t j) { return P[k * N + j]; };
            const int32_t nKind = anKind[static_cast<size_t>(p)];
            const int32_t nStyle = pFormula->aLine[p].nLineStyle;
            const int32_t L = p + 1;
            // The style goes before the kind: a line with a non-zero style is stored as one plain
            // value from plane 0, whatever kind the engine reports.
            if (nStyle == kZcStyleSecondary) {
                u.SetFloatValue2(L, plane(0, i));
                continue;
            }
            if (nStyle != 0) {
                u.SetFloatValue(L, plane(0, i));
                continue;
            }
            switch (nKind) {
                case 1:
                    u.SetKValue(L, plane(0, i), plane(1, i), plane(2, i), plane(3, i));
                    break;
                case 2: {
                    // Planes 3 and 4 hold one value for the whole line, read at the last minute.
                    // Plane 4 decides nEmpty: 0 gives 0, -1 gives 2, and another value gives 1.
                    const float fEmpty = plane(4, N - 1);
                    int32_t nEmpty = 1;
                    if (std::fabs(fEmpty) < kZcUsable)
                        nEmpty = 0;
                    else if (std::fabs(fEmpty + 1.0F) < kZcUsable)
                        nEmpty = 2;
                    u.SetStickValue(L, plane(1, i), plane(2, i), plane(0, i), nEmpty,
                                    plane(3, N - 1));
                    break;
                }
                case 3: {
                    // One icon for the whole line: the number is read at nIconAt for all minutes
                    // and folded into the 42 kinds, so 44 gives 2. Without a usable position it is
                    // 0.
                    const int32_t nType =
                        nIconAt < N ? ZstFloatToInt(plane(2, nIconAt)) % kZcIconKinds : 0;
                    u.SetIconValue(L, plane(1, i), plane(0, i), nType);
                    break;
                }
                case 4:
                    u.SetTextValue(L, plane(1, i), plane(0, i),
                                   texts.Text(ZcTextNumber(plane(2, i))));
                    break;
                case 5: {
                    // The unit also gets planes 0 and 2 of the minute before, so that one unit
                    // describes a whole segment of the band; the first minute uses its own.
                    const size_t j = i == 0 ? 0 : i - 1;
                    u.SetBandValue(
                        L, plane(0, i), static_cast<uint32_t>(ZstFloatToInt(plane(1, N - 1))),
                        plane(2, i), static_cast<uint32_t>(ZstFloatToInt(plane(3, N - 1))),
                        plane(0, j), plane(2, j));
                    break;
                }
                case 6:
                    u.SetNumberValue(L, plane(1, i), plane(0, i), plane(2, i));
                    break;
                case 7:
                    // Here the text number is in plane 4, not in plane 2 as for kind 4; planes 2
                    // and 3 carry two further numbers.
                    u.SetTextValue_Fix(L, plane(1, i), plane(0, i),
                                       texts.Text(ZcTextNumber(plane(4, i))), plane(2, i),
                                       plane(3, i));
                    break;
                case 8:
                    u.SetNumberValue_Fix(L, plane(1, i), plane(0, i), plane(4, i), plane(2, i),
                                         plane(3, i));
                    break;
                case 9:
                    break;
                case 10: {
                    // Apart from planes 0 and 4 the values are read at minute 0 and hold for the
                    // whole line. A text is looked up where plane 0 is 1 and both c1 and c2 are 0;
                    // otherwise the unit gets an empty one.
                    const int32_t c1 = ZstFloatToInt(plane(1, 0));
                    const int32_t c2 = ZstFloatToInt(plane(2, 0));
                    const bool bText =
                        std::fabs(plane(0, i) - 1.0F) < kZcUsable && c1 == 0 && c2 == 0;
                    u.SetGbkValue(L, plane(0, i),
                                  bText ? texts.Text(ZcTextNumber(plane(4, i))) : std::string(),
                                  static_cast<uint32_t>(c1), static_cast<uint32_t>(c2),
                                  static_cast<uint32_t>(ZstFloatToInt(plane(3, 0))),
                                  static_cast<uint32_t>(ZstFloatToInt(plane(5, 0))));
                    break;
                }
                case 11:
                    u.SetRectRelValue(L, ZstFloatToUint(plane(0, 0) + kZcRectRound),
                                      ZstFloatToUint(plane(1, 0) + kZcRectRound),
                                      ZstFloatToUint(plane(2, 0) + kZcRectRound),
                                      ZstFloatToUint(plane(3, 0) + kZcRectRound),
                                      static_cast<uint32_t>(ZstFloatToInt(plane(4, 0))));
                    break;
                case 20:
                    u.SetSLValue(L, plane(1, i), plane(0, i), plane(2, i), plane(3, i));
                    break;
                default:
                    if (zb_Unit::IsBuySellType(nKind))
                        u.SetBuySellValue(L, plane(0, i), plane(1, i), nKind);
                    else
                        u.SetFloatValue(L, plane(0, i));
                    break;
            }
        }
    }
}

void EQimZstView::ProcessCalc(const tag_INDEXINFO* pFormula, float* const* ppOut, int32_t n,
                              std::vector<zb_Unit>& list) {
    // The icon kind is read at the last minute drawn.
    ZstProcessOutputs(m_tcalc, pFormula, ppOut, n, m_DrawNum - 1, list);
}

// --- Line queries -------------------------------------------------------------------

bool EQimZstView::IsBuySellType(int32_t nKind) {
    return zb_Unit::IsBuySellType(nKind);
}

bool EQimZstView::IsNoLineType(int32_t nKind, const std::string& name) {
    return ::IsNoLineType(nKind, name);
}

int32_t EQimZstView::GetFirstLineIndex(const tag_INDEXINFO* pFormula, int32_t nFrom,
                                       const zb_Unit* pUnit) {
    return ::GetFirstLineIndex(pFormula, nFrom, pUnit);
}

std::optional<tk::CColor> EQimZstView::GetLineColor(const tag_INDEXINFO* pFormula, int32_t nLine) {
    if (pFormula == nullptr) return tk::CColor::Clear();
    if (pFormula->nLineNum == 0 || nLine < 0 || nLine >= kFmlMaxLines) return std::nullopt;
    size_t nPalette = 0;
    // No end test is needed: nLine was checked to be below kFmlMaxLines, and the loop returns when
    // p reaches it.
    for (int32_t p = 0;; ++p) {
        const tag_LineInfo& line = pFormula->aLine[p];
        const bool bOwn =
            EQimGetData::IsRgbColor(static_cast<uint32_t>(line.nLineColor)) && line.nLineThick > 0;
        if (p == nLine) {
            if (bOwn) return EQimGetData::GetNSColor2(static_cast<uint32_t>(line.nLineColor));
            // The palette repeats past its end.
            if (!eGetData) return EQimGetData::GetNSColor(_EQIMCOLORREF{});
            const auto palette = eGetData->colorcfg().HQ_ZBCOLOR;
            if (palette.empty()) return EQimGetData::GetNSColor(_EQIMCOLORREF{});
            return EQimGetData::GetNSColor(palette[nPalette % palette.size()]);
        }
        if (!bOwn) ++nPalette;
    }
}

// --- Value ranges -------------------------------------------------------------------

float EQimZstView::GetMaxValue(const zb_Unit& unit, int32_t nLines) {
    return unit.GetMaxValue(nLines);
}

float EQimZstView::GetMinValue(const zb_Unit& unit, int32_t nLines) {
    return unit.GetMinValue(nLines);
}

bool EQimZstView::IsFtMaxFlag() {
    return false;
}

// Range of one formula over the visible minutes. The results keep the invalid value when the pane
// is hidden, the window lies past the list or the formula is not found; they are 0 for SAR.
void EQimZstView::CalcMaxMin_unit(int32_t nIndex, const std::vector<zb_Unit>& list, bool bShow,
                                  float* pMax, float* pMin, const std::string& name) {
    const float fNone = FmlInvalidValue();
    *pMax = *pMin = fNone;
    if (!bShow) return;
    // The unit just before the window: m_LeftNum 5 gives 4, while 0 and 1 give 0. Its values count
    // if no visible unit has a valid one, since bMax and bMin let the first valid value replace
    // them.
    const size_t s = m_LeftNum >= 2 ? static_cast<size_t>(m_LeftNum - 1) : 0;
    if (s >= list.size()) return;
    const tag_INDEXINFO* pFormula = nullptr;
    int32_t nAt = nIndex;
    ZbFindPaneFormula(m_tcalc, nAt, name, &pFormula);
    if (pFormula == nullptr) return;
    if (ZcCodeIs(*pFormula, "SAR")) {
        *pMax = *pMin = 0;
        return;
    }
    const int32_t nLines = ZcLineCount(*pFormula);
    float MX = GetMaxValue(list[s], nLines);
    float MN = GetMinValue(list[s], nLines);
    if (m_DrawNum > 0) {
        bool bMax = false;
        bool bMin = false;
        const auto nEnd = std::min<int64_t>({static_cast<int64_t>(m_LeftNum) + m_DrawNum,
                                             static_cast<int64_t>(list.size()),
                                             static_cast<int64_t>(m_AnalyseData.size())});
        for (int64_t i = std::max(m_LeftNum, 0); i < nEnd; ++i) {
            const zb_Unit& u = list[static_cast<size_t>(i)];
            const float v = GetMaxValue(u, nLines);
            const float w = GetMinValue(u, nLines);
            if (FmlIsValid(v) && (!bMax || v > MX)) {
                MX = v;
                bMax = true;
            }
            if (FmlIsValid(w) && !(nIndex == m_nvolzbindex && w < kZcVolFloor) &&
                (!bMin || w < MN)) {
                MN = w;
                bMin = true;
            }
        }
    }
    if (ZcCodeIs(*pFormula, "MACD")) {
        // The top is the larger magnitude of both ends, the bottom the minimum: 0.5 and -0.8 give
        // 0.8 and -0.8, but 0.5 and -0.2 give 0.5 and -0.2.
        float R = 0;
        if (FmlIsValid(MX)) R = std::fabs(MX);
        if (FmlIsValid(MN)) R = std::max(R, std::fabs(MN));
        *pMax = R;
        *pMin = FmlIsValid(MN) && MN < R ? MN : R;
    } else if (ZcCodeIs(*pFormula, "BOLL")) {
        *pMax = FmlIsValid(MX) && MX > m_MaxPrice ? MX : m_MaxPrice;
        *pMin = FmlIsValid(MN) && MN < m_MinPrice ? MN : m_MinPrice;
    } else {
        *pMax = MX;
        *pMin = MN;
    }
    if (!FmlIsValid(*pMax)) *pMax = 0;
    if (!FmlIsValid(*pMin)) *pMin = 0;
}

// Works like the run: the first pane with a formula computes the range, and later panes in
// kZcRangeOrder with the same number copy it. Hidden panes get the invalid value and lend nothing
// to the others. The overlay merge comes last, since it needs the final range of pane 0.
void EQimZstView::CalcMaxMin() {
    std::array<bool, kZcPanes> abDone{};
    for (size_t o = 0; o < kZcRangeOrder.size(); ++o) {
        const int32_t k = kZcRangeOrder[o];
        auto [pMax, pMin] = ZcRange(*this, k);
        if (!ZcShown(*this, k)) {
            *pMax = *pMin = FmlInvalidValue();
            continue;
        }
        if (abDone[k]) continue;
        NSLabelEx* pLabel = ZcLabel(*this, k);
        CalcMaxMin_unit(ZcIndex(*this, k), ZcList(*this, k), true, pMax, pMin,
                        pLabel ? pLabel->textgs : std::string());
        for (size_t q = o + 1; q < kZcRangeOrder.size(); ++q) {
            const int32_t j = kZcRangeOrder[q];
            if (!ZcShown(*this, j) || abDone[j] || ZcIndex(*this, j) != ZcIndex(*this, k)) continue;
            auto [pMaxJ, pMinJ] = ZcRange(*this, j);
            *pMaxJ = *pMax;
            *pMinJ = *pMin;
            abDone[j] = true;
        }
    }
    ZcMergeOverlay(*this);
}

// --- Choice -------------------------------------------------------------------------

void EQimZstView::SetInitZb(const std::string& name, int32_t nPane) {
    if (nPane < 0 || nPane >= kZcPanes) return;
    std::string use = ZcPaneDefaultName(nPane);
    // A name is accepted if the engine knows it and its draw mode suits the pane: overlay and
    // replace formulas go to pane 0, the others to panes 1 to 5. Otherwise the pane's fixed
    // default is used, and if that is missing from the engine too, the pane keeps what it has.
    if (const tag_INDEXINFO* pNamed = ZcFindByName(m_tcalc, name)) {
        const bool bOverlay =
            pNamed->nDrawMode == kZcOverlayMode || pNamed->nDrawMode == kZcReplaceMode;
        if (bOverlay == (nPane == 0)) use = name;
    }
    if (const tag_INDEXINFO* pFormula = ZcFindByName(m_tcalc, use)) ZcTake(*this, nPane, *pFormula);
}

void EQimZstView::setDefZb() {
    // Sets pane 2 and then fits the width of its caption. GenZbName has to run between the two,
    // because the width is measured from the text it writes.
    if (!m_bqimvertmode || m_bqimvertmode_hisflag) return;
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    std::string name;
    if (pZbxx)
        name = (m_bduorzst ? pZbxx->GetDrZstFtZb_Def(m_strbreedlb)
                           : pZbxx->GetZstFtZb_Def(m_strbreedlb))
                   .value_or("");
    if (name.empty()) name = "MACD";
    const tag_INDEXINFO* pFormula = ZcFindByName(m_tcalc, name);
    if (pFormula == nullptr) pFormula = ZcFindByName(m_tcalc, "MACD");
    if (pFormula != nullptr) {
        ZcTake(*this, 2, *pFormula);
    } else {
        m_nbotzbindex = 0;
        if (m_zblabel) m_zblabel->textgs.clear();
    }
    GenZbName();
    if (!m_zblabel) return;
    tk::CRect frame = m_zblabel->Frame();
    if (m_custom && m_custom->bbrkfflag()) {
        frame.size.width = 80;
    } else {
        const tk::CFontDesc* pFont = m_zblabel->font() ? &*m_zblabel->font() : nullptr;
        const tk::CSize text = QimNSString::sizeWithMyFont(m_zblabel->text(), pFont,
                                                           m_custom ? m_custom->fiosversion() : 0);
        // Two units wider than the text but at least 53: a text of 40 gives 53, one of 60 gives
        // 62.
        frame.size.width = std::max(53.0, text.width + 2);
    }
    m_zblabel->SetFrame(frame);
}

void EQimZstView::UpdateHqInfo(const EQimSinHqInfo& info) {
    if (m_bhisflag) return;
    // 1-2. The breed; the same breed rereads its cycle list and default.
    m_nsetcode = info.setcode;
    const std::string breed = GetZBSys_BreedType(info.gpcode.value_or(""), info.setcode);
    // Compared before m_strbreedlb is overwritten. A changed breed is just noted here: the list
    // and the default are reread when a later quote has the same breed.
    const bool bSame = breed == m_strbreedlb;
    m_strbreedlb = breed;
    if (bSame) {
        std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
        m_zstzbarr = ZcSplitList(pZbxx ? pZbxx->GetZstFtCyZb(breed).value_or("") : "");
        std::string name = pZbxx ? pZbxx->GetZstFtZb_Def(breed).value_or("") : "";
        if (name.empty()) name = "MACD";
        const tag_INDEXINFO* pFormula = ZcFindByName(m_tcalc, name);
        if (pFormula == nullptr) pFormula = ZcFindByName(m_tcalc, "MACD");
        if (pFormula != nullptr) {
            ZcTake(*this, 2, *pFormula);
        } else {
            m_nbotzbindex = 0;
            if (m_zblabel) m_zblabel->textgs.clear();
        }
    }
    // 3. The quote, as the view keeps it.
    currInfo = info.deepCopy();
    // Changes the view's own copy, so the caller's record keeps 44; m_nsetcode and the breed were
    // taken from 44 above.
    if (currInfo->setcode == 44) currInfo->setcode = 1;
    if (m_bdynaMode && m_bbrkfmode) drawZsCaption();
}

namespace {

// Starts the container's chooser for a pane.
void ZcStartChoice(EQimZstView& v, int32_t nPane) {
    if (v.m_bhisflag || v.m_bqimvertmode_hisflag || v.m_bsmallqimvertflag) return;
    const bool bCalm = v.m_custom && v.m_custom->m_bxcssxsflag();
    if ((nPane == 0 || nPane == 1) && bCalm) return;
    // Panes 0 to 2 can also be chosen with m_bheriflag set, panes 3 to 5 in the vertical mode
    // alone.
    if (nPane <= 2 ? !(v.m_bqimvertmode || v.m_bheriflag) : !v.m_bqimvertmode) return;
    // OnChangeZb reads this to know which pane the answer is for, so it must be set before the
    // container is asked.
    v.m_nvertzbselindex = nPane;
    if (!v.m_delegate) return;
    if (nPane == 0)
        v.m_delegate->OnSelZbFromZst2(v.m_ntopzbindex);
    else
        v.m_delegate->OnSelZbFromZst(ZcIndex(v, nPane));
}

}  // namespace

void EQimZstView::OnSelTopZb() {
    ZcStartChoice(*this, 0);
}
void EQimZstView::OnSelMidZb() {
    ZcStartChoice(*this, 1);
}
void EQimZstView::OnSelZb() {
    ZcStartChoice(*this, 2);
}
void EQimZstView::OnSelZbf3() {
    ZcStartChoice(*this, 3);
}
void EQimZstView::OnSelZbf4() {
    ZcStartChoice(*this, 4);
}
void EQimZstView::OnSelZbf5() {
    ZcStartChoice(*this, 5);
}

// Takes the formula number chosen for the pane in m_nvertzbselindex and stores its name as the
// breed's default. Nothing is computed here: the saved number of -1 makes the pane miss the cache
// at the next calZBFromTcalc.
void EQimZstView::OnChangeZb(int32_t nIndex) {
    const int32_t nPane = m_nvertzbselindex;
    if (nPane < 0 || nPane >= kZcPanes) return;
    ZcIndex(*this, nPane) = nIndex;
    ZcSavedIndex(*this, nPane) = -1;
    // The caption follows the new number at once.
    NSLabelEx* pLabel = ZcLabel(*this, nPane);
    const tag_INDEXINFO* pFormula =
        m_tcalc ? m_tcalc->GetFormulaAt(kFmlGroupIndicator, nIndex) : nullptr;
    // Has to come before GenZbName: its lookup goes by number and caption, and an old caption
    // could bring the old formula back.
    if (pLabel && pFormula) pLabel->textgs = ZcCodeName(*pFormula);
    GenZbName();
    pFormula = ZbPaneFormula(nPane);
    if (pFormula == nullptr) return;
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (!pZbxx) return;
    // The name is stored, not the number, because a formula can be renumbered.
    const std::string name = ZcCodeName(*pFormula);
    switch (nPane) {
        case 0:
            pZbxx->SetZstZtZb_Def(name, m_strbreedlb);
            break;
        case 1:
            pZbxx->SetZstFt1Zb_Def(name, m_strbreedlb);
            break;
        case 2:
            pZbxx->SetZstFtZb_Def(name, m_strbreedlb);
            break;
        case 3:
            pZbxx->SetZstFt3Zb_Def(name, m_strbreedlb);
            break;
        case 4:
            pZbxx->SetZstFt4Zb_Def(name, m_strbreedlb);
            break;
        default:
            pZbxx->SetZstFt5Zb_Def(name, m_strbreedlb);
            break;
    }
}

// Steps to the next usable formula of the breed's cycle list. With the list MACD, KDJ, RSI and RSI
// shown, (2 + 1) % 3 = 0 leads back to MACD. Names the engine does not know are passed over, and a
// shown formula missing from the list changes nothing. Pane 0 takes no part.
void EQimZstView::OnSwitchNextCyzb(int32_t nPane) {
    if (nPane < 1 || nPane >= kZcPanes) return;
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    const std::vector<std::string> names =
        ZcSplitList(pZbxx ? pZbxx->GetZstFtCyZb(m_strbreedlb).value_or("") : "");
    if (names.empty()) return;
    m_nvertzbselindex = nPane;
    const tag_INDEXINFO* pNow = ZbPaneFormula(nPane);
    if (pNow == nullptr) return;
    const auto it = std::find(names.begin(), names.end(), ZcCodeName(*pNow));
    if (it == names.end()) return;
    const auto nAt = static_cast<size_t>(it - names.begin());
    for (size_t step = 1; step < names.size(); ++step) {
        const tag_INDEXINFO* pNext = ZcFindByName(m_tcalc, names[(nAt + step) % names.size()]);
        if (pNext == nullptr) continue;
        // A name listed twice can lead to the formula already shown; then nothing is changed or
        // stored.
        if (pNext->nIndexNo != ZcIndex(*this, nPane)) OnChangeZb(pNext->nIndexNo);
        return;
    }
}

void EQimZstView::DoAfterChangeZbParam() {
    // New parameters change the results of unchanged data: every pane runs.
    for (int32_t k = 0; k < kZcPanes; ++k)
        ZcSavedIndex(*this, k) = -1;
    calIt();
    SetNeedsDisplay();
}

// Rewrites the captions from the formulas. textgs holds the plain code, which the lookups rely on,
// while the visible text may be worded or carry parameters, such as "MACD(12,26,9)"; the volume
// pane therefore keeps "VOL" in textgs under its worded caption.
void EQimZstView::GenZbName() {
    const bool bBroker = m_custom && m_custom->bbrkfflag();
    const bool bCalm = m_custom && m_custom->m_bxcssxsflag();
    auto shown = [](const char* pszText) { return QimUtil::F(std::string(pszText)).value_or(""); };
    for (int32_t k = 0; k < kZcPanes; ++k) {
        NSLabelEx* pLabel = ZcLabel(*this, k);
        if (!pLabel) continue;
        const tag_INDEXINFO* pFormula = ZbPaneFormula(k);
        if (pFormula == nullptr) {
            pLabel->setText("");
            pLabel->textgs.clear();
            continue;
        }
        const std::string code = ZcCodeName(*pFormula);
        pLabel->textgs = code;
        if (k == 1 && ZcIndex(*this, k) == m_nvolzbindex) {
            pLabel->setText(shown(bBroker ? "成交量" : bCalm ? "现量" : "分时成交量"));
            pLabel->textgs = "VOL";
            continue;
        }
        if (k == 0 && bCalm) {
            pLabel->setText(shown("均价"));
            continue;
        }
        std::string text = code;
        const int32_t nParams = std::min<int32_t>(pFormula->nParaNum, kFmlMaxParams);
        if (!bBroker && nParams > 0) {
            QIMCoreSDKDelegateios::ZbxxmxPtr pUser =
                m_SDKDelegate ? m_SDKDelegate->GetZbmx(pFormula->nIndexNo) : nullptr;
            // The price pane's "MA" leaves out its unused (zero) averages.
            const bool bSkipZero = k == 0 && ZcCodeIs(*pFormula, "MA");
            std::string params;
            for (int32_t i = 0; i < nParams; ++i) {
                const float f = pUser ? static_cast<float>(pUser->GetParam(i))
                                      : pFormula->aPara[i].afValue[kZcMinutePeriod];
                if (bSkipZero && std::fabs(f) < 0.5F) continue;
                // The longest float printed this way has a sign and 39 digits, so 48 bytes are
                // enough.
                char acValue[48];
                std::snprintf(acValue, sizeof(acValue), "%.0f", static_cast<double>(f));
                if (!params.empty()) params += ',';
                params += acValue;
            }
            text += "(" + params + ")";
        }
        pLabel->setText(text);
    }
    OnReSize();
}

// Turns the menu title into a number of sub-panes, one less than the windows: "4个窗口" gives 3, and
// "1个窗口" or an unknown title gives 0. The count is stored before HideFtFlag, which lays out with
// it.
void EQimZstView::ResetFtNum(const std::string& title) {
    static const char* const kTitles[] = {"2个窗口", "3个窗口", "4个窗口", "5个窗口", "6个窗口"};
    int32_t nCount = 0;
    for (int32_t i = 0; i < 5; ++i)
        if (title == kTitles[i]) nCount = i + 1;
    if (m_custom) m_custom->setNftnum_ggzst(nCount);
    // Lays the view out with the new count.
    HideFtFlag(title == "1个窗口");
    if (m_custom) m_custom->flush();
    ResetMenu();
}
