#include "formula/LibIndexSeries.h"

#include <cstdio>
#include <cstring>

#include "formula/CalcContext.h"
#include "formula/FormulaText.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/Periods.h"
#include "formula/SecurityRecords.h"

namespace {

enum : int32_t {
    kIdIndexA = 1212,
    kIdIndexAdv = 1213,
    kIdIndexDec = 1214,
    kIdIndexC = 1215,
    kIdIndexH = 1216,
    kIdIndexL = 1217,
    kIdIndexO = 1218,
    kIdIndexV = 1219,
    kIdIndustryA = 1220,
    kIdIndustryAdv = 1221,
    kIdIndustryDec = 1222,
    kIdIndustryC = 1223,
    kIdIndustryH = 1224,
    kIdIndustryL = 1225,
    kIdIndustryO = 1226,
    kIdIndustryV = 1227,
    kIdUnderlyingC = 1228,
};

constexpr float kGap = 0.00001f;
// Records asked per bar of the chart, so that an index with more bars than
// the security still reaches back as far.
constexpr int64_t kRecordsPerBar = 10;
constexpr int16_t kIndustryMarket = 1;
constexpr int kIndustryCodeBytes = 80;

enum class Other { kMarket, kIndustry, kUnderlying };
enum class Field { kOpen, kHigh, kLow, kClose, kVolume, kAmount, kAdvance, kDecline };

bool IsHongKongMarket(int16_t nMarket) {
    return nMarket == 27 || nMarket == 31 || nMarket == 48 || nMarket == 49 || nMarket == 71;
}

float FieldOf(const tag_BarRecord& bar, Field field) {
    switch (field) {
        case Field::kOpen:
            return bar.fOpen;
        case Field::kHigh:
            return bar.fHigh;
        case Field::kLow:
            return bar.fLow;
        case Field::kClose:
            return bar.fClose;
        case Field::kVolume:
            return bar.fVolume;
        case Field::kAmount:
            return bar.fAmount;
        case Field::kAdvance:
        case Field::kDecline: {
            uint16_t nCount;
            std::memcpy(&nCount, bar.abExtra + (field == Field::kDecline ? 2 : 0), sizeof(nCount));
            return static_cast<float>(nCount);
        }
    }
    return 0.0f;
}

// The other security's code (kFmlCodeChars + 1 bytes) and market.
void ChooseOther(CCalcContext* p, Other other, char* pszCode, int16_t* pnMarket) {
    if (other == Other::kMarket) {
        FmlMarketIndex(p->m_acCode, p->m_nMarket, pszCode, pnMarket);
        return;
    }
    unsigned char abExt[kFmlExtInfoBytes];
    FmlAskOwnRecord(p, kFmlHostExtInfo, abExt, sizeof(abExt), FmlNoAnswer::kVoid);
    if (other == Other::kIndustry) {
        // A security without an industry number asks for "880000", which
        // hosts do not know.
        char acIndustry[kIndustryCodeBytes];
        std::snprintf(acIndustry, sizeof(acIndustry), "880%03d",
                      FmlRecordInt32(abExt, kFmlExtIndustryNumber));
        FmlCopyText(pszCode, kFmlCodeChars + 1, acIndustry);
        *pnMarket = kIndustryMarket;
        return;
    }
    *pnMarket = FmlRecordInt16(abExt, kFmlExtUnderlyingMarket);
    FmlRecordText(abExt, sizeof(abExt), kFmlExtUnderlyingCode, kFmlExtUnderlyingCodeChars, pszCode,
                  kFmlCodeChars + 1);
}

bool SameDate(const tag_BarRecord& a, const tag_BarRecord& b) {
    return a.nYear == b.nYear && a.nMonth == b.nMonth && a.nDay == b.nDay;
}

// Records sorted by date let the search for a bar's record stop once no
// later record can share its period or date. The key orders records; a
// record beyond a bar's bound shares neither with it.
class SearchStop {
public:
    SearchStop(const tag_BarRecord* pRecords, int nRecords, int nKind) : m_nKind(nKind) {
        m_bSorted = true;
        for (int r = 1; r < nRecords && m_bSorted; ++r)
            m_bSorted = Key(pRecords[r - 1]) <= Key(pRecords[r]);
    }
    bool Beyond(const tag_BarRecord& record, const tag_BarRecord& bar) const {
        return m_bSorted && Key(record) > Bound(bar);
    }

private:
    static int64_t DateKey(const tag_BarRecord& bar) {
        return (static_cast<int64_t>(bar.nYear) << 16) | (bar.nMonth << 8) | bar.nDay;
    }
    int64_t Key(const tag_BarRecord& bar) const {
        return m_nKind == kFmlPeriodWeek ? FmlDayNumber(bar) : DateKey(bar);
    }
    int64_t Bound(const tag_BarRecord& bar) const {
        switch (m_nKind) {
            case kFmlPeriodWeek:
                // Weeks are day numbers divided by 7, truncated: the week
                // around day 0 spans 13 days.
                return static_cast<int64_t>(FmlDayNumber(bar)) + 12;
            case kFmlPeriodMonth:
                return DateKey(bar) | 0xFF;
            case kFmlPeriodQuarter:
            case kFmlPeriodYear:
                return DateKey(bar) | 0xFFFF;
            default:
                return DateKey(bar);  // the same date, or a period within one day
        }
    }

    int m_nKind;
    bool m_bSorted;
};

// The field of the other security's records laid onto the bars: each bar
// takes the first record from a forward-only position onward that lies in
// its period or on its date, 0 when none does. Writes nothing when the
// other security has no records.
void IndexSeries(CCalcContext* p, float* pfResult, Other other, Field field) {
    int n = p->m_nBarCount;
    if (n <= 0 || p->m_pBars == nullptr || FmlGetDataCallback() == nullptr) return;
    char acCode[kFmlCodeChars + 1];
    int16_t nMarket = 0;
    ChooseOther(p, other, acCode, &nMarket);
    int64_t nWanted = static_cast<int64_t>(n) * kRecordsPerBar;
    int nCount = nWanted > INT32_MAX ? INT32_MAX : static_cast<int>(nWanted);
    if (!FmlReserveForeignBars(p, nCount)) return;
    const tag_BarRecord* pRecords = p->m_pForeignBars;
    int nRecords = FmlFetchBars(p, p->m_nPeriod, p->m_pForeignBars, nCount, acCode, nMarket);
    if (nRecords <= 0) return;

    int nKind = p->m_nPeriod;
    const int16_t* pnSession = FmlMinutesPerBar(nKind) > 1 ? FmlContextSessions(p) : nullptr;
    SearchStop stop(pRecords, nRecords, nKind);
    bool bFillGaps = field != Field::kAdvance && field != Field::kDecline;
    int nPos = 0;
    for (int j = 0; j < n; ++j) {
        const tag_BarRecord& bar = p->m_pBars[j];
        pfResult[j] = 0.0f;
        for (int r = nPos; r < nRecords; ++r) {
            const tag_BarRecord& record = pRecords[r];
            if (stop.Beyond(record, bar)) break;
            if (!FmlSamePeriod(bar, record, nKind, pnSession) && !SameDate(bar, record)) continue;
            float f = FieldOf(record, field);
            pfResult[j] = bFillGaps && j > 0 && f < kGap ? pfResult[j - 1] : f;
            nPos = r + 1;
            break;
        }
    }
}

template <Other other, Field field>
int Series(CCalcContext* p, float* pfResult, float* const*) {
    IndexSeries(p, pfResult, other, field);
    return 0;
}

}  // namespace

void FmlMarketIndex(const char* pszCode, int16_t nMarket, char* pszIndex, int16_t* pnIndexMarket) {
    if (pszCode == nullptr) pszCode = "";
    const char* pszChosen = nullptr;
    *pnIndexMarket = nMarket;
    if (std::strcmp(pszCode, "399006") == 0 || std::strcmp(pszCode, "399005") == 0) {
        pszChosen = pszCode;
    } else if (IsHongKongMarket(nMarket)) {
        pszChosen = "HSI";
        *pnIndexMarket = 27;
    } else if (nMarket != 0) {
        pszChosen = "999999";
    } else if (pszCode[0] == '0') {
        bool bSmallAndMedium = pszCode[1] == '0' && pszCode[2] >= '2' && pszCode[2] <= '4';
        pszChosen = bSmallAndMedium ? "399005" : "399001";
    } else if (pszCode[0] == '3') {
        pszChosen = pszCode[1] == '9' ? "399001" : "399006";
    } else {
        pszChosen = "399001";
    }
    FmlCopyText(pszIndex, kFmlCodeChars + 1, pszChosen);
}

void FmlInstallIndexSeries() {
    struct Entry {
        int32_t nId;
        FMLFUNCIMPL pfn;
    };
    const Entry entries[] = {
        {kIdIndexO, Series<Other::kMarket, Field::kOpen>},
        {kIdIndexH, Series<Other::kMarket, Field::kHigh>},
        {kIdIndexL, Series<Other::kMarket, Field::kLow>},
        {kIdIndexC, Series<Other::kMarket, Field::kClose>},
        {kIdIndexV, Series<Other::kMarket, Field::kVolume>},
        {kIdIndexA, Series<Other::kMarket, Field::kAmount>},
        {kIdIndexAdv, Series<Other::kMarket, Field::kAdvance>},
        {kIdIndexDec, Series<Other::kMarket, Field::kDecline>},
        {kIdIndustryO, Series<Other::kIndustry, Field::kOpen>},
        {kIdIndustryH, Series<Other::kIndustry, Field::kHigh>},
        {kIdIndustryL, Series<Other::kIndustry, Field::kLow>},
        {kIdIndustryC, Series<Other::kIndustry, Field::kClose>},
        {kIdIndustryV, Series<Other::kIndustry, Field::kVolume>},
        {kIdIndustryA, Series<Other::kIndustry, Field::kAmount>},
        {kIdIndustryAdv, Series<Other::kIndustry, Field::kAdvance>},
        {kIdIndustryDec, Series<Other::kIndustry, Field::kDecline>},
        {kIdUnderlyingC, Series<Other::kUnderlying, Field::kClose>},
    };
    for (const Entry& entry : entries)
        FmlSetFunctionImpl(entry.nId, entry.pfn, kFmlImplKeepsArgs);
}
