#include "formula/LibFinance.h"

#include <cstdint>
#include <cstdlib>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdFinValue = 1324,
    kIdFinOne = 1325,
};

// Both functions pass host flag 0 and the data number as extra argument.
constexpr uint8_t kFinanceHostFlag = 0;

uintptr_t DataNumber(const CCalcContext* p, const float* pfId) {
    return static_cast<uintptr_t>(static_cast<intptr_t>(FmlTruncToInt(pfId[p->m_nBarCount - 1])));
}

int32_t BarDate(const tag_BarRecord& bar) {
    return bar.nYear * 10000 + bar.nMonth * 100 + bar.nDay;
}

// The report records as the host delivered them: dates and values, and the
// smallest date from each record on, which makes the newest record dated on
// or before a day a binary search whatever the order of the dates.
class Reports {
public:
    Reports() = default;
    ~Reports() { std::free(m_pnFrom); }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    // False when memory runs out.
    bool Index(const unsigned char* pRecords, int nRecords) {
        m_pRecords = pRecords;
        m_nRecords = nRecords;
        m_pnFrom =
            static_cast<int32_t*>(std::malloc(static_cast<size_t>(nRecords) * sizeof(int32_t)));
        if (m_pnFrom == nullptr) return false;
        for (int r = nRecords - 1; r >= 0; --r) {
            int32_t nDate = Date(r);
            m_pnFrom[r] = r + 1 < nRecords && m_pnFrom[r + 1] < nDate ? m_pnFrom[r + 1] : nDate;
        }
        return true;
    }

    // The last record dated on or before nDay, or -1.
    int Latest(int32_t nDay) const {
        int nLow = 0;  // m_pnFrom rises with r: find the last r with m_pnFrom[r] <= nDay
        int nHigh = m_nRecords;
        while (nLow < nHigh) {
            int nMid = nLow + (nHigh - nLow) / 2;
            if (m_pnFrom[nMid] <= nDay) {
                nLow = nMid + 1;
            } else {
                nHigh = nMid;
            }
        }
        return nLow - 1;
    }
    float Value(int r) const {
        return FmlRecordFloat(m_pRecords + static_cast<size_t>(r) * kFmlFinSeriesBytes,
                              kFmlFinSeriesValue);
    }

private:
    int32_t Date(int r) const {
        return FmlRecordInt32(m_pRecords + static_cast<size_t>(r) * kFmlFinSeriesBytes,
                              kFmlFinSeriesDate);
    }

    const unsigned char* m_pRecords = nullptr;  // not owned
    int m_nRecords = 0;
    int32_t* m_pnFrom = nullptr;  // owned
};

// Lays the delivered reports onto the bars: each bar takes the value of the
// latest report dated on or before it, or keeps the value before.
void LayReports(const CCalcContext* p, float* pfResult, const unsigned char* pRecords,
                int nRecords) {
    Reports reports;
    if (!reports.Index(pRecords, nRecords)) return;
    float fCurrent = FmlInvalidValue();
    for (int i = 0; i < p->m_nBarCount; ++i) {
        int r = reports.Latest(BarDate(p->m_pBars[i]));
        if (r >= 0) fCurrent = reports.Value(r);
        pfResult[i] = fCurrent;
    }
}

int FinValue(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    FmlFillInvalid(pfResult, static_cast<size_t>(n));
    if (FmlGetDataCallback() == nullptr || p->m_pBars == nullptr) return 0;
    uintptr_t nId = DataNumber(p, ppfArgs[0]);
    int m =
        FmlAskHostCountEx(p->m_acCode, p->m_nMarket, kFmlHostFinance, 0, 0, kFinanceHostFlag, nId);
    if (m <= 0 || m == INT32_MAX) return 0;  // room for m + 1 records must be countable
    size_t nBytes = (static_cast<size_t>(m) + 1) * kFmlFinSeriesBytes;
    auto* pRecords = static_cast<unsigned char*>(std::malloc(nBytes));
    if (pRecords == nullptr) return 0;
    int c = FmlAskHostEx(p->m_acCode, p->m_nMarket, kFmlHostFinance, pRecords, nBytes, m, 0, 0,
                         kFinanceHostFlag, nId, FmlNoAnswer::kVoid);
    if (c > 0) LayReports(p, pfResult, pRecords, c);
    std::free(pRecords);
    return 0;
}

// The report date FINONE asks for: the year in the low 16 bits, then the
// month and the day byte by byte. Two-digit years of 1 ... 90 mean 20xx,
// 91 ... 1899 19xx; a year of 0 or less, or a month-day of 0 or less, goes
// to the host as it is.
uint32_t ReportDate(int nYear, int nMonthDay) {
    if (nYear >= 1 && nYear <= 90 && nMonthDay > 0) {
        nYear += 2000;
    } else if (nYear >= 91 && nYear <= 1899 && nMonthDay > 0) {
        nYear += 1900;
    }
    int nMonth = nMonthDay / 100;
    int nDay = nMonthDay % 100;
    return static_cast<uint32_t>(static_cast<uint16_t>(nYear)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(nMonth)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(nDay)) << 24);
}

int FinOne(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    if (n <= 0 || FmlGetDataCallback() == nullptr) return 0;
    uint32_t nDate = ReportDate(FmlTruncToInt(ppfArgs[1][n - 1]), FmlTruncToInt(ppfArgs[2][n - 1]));
    unsigned char abValue[kFmlFinValueBytes];
    if (FmlAskHostEx(p->m_acCode, p->m_nMarket, kFmlHostFinanceOne, abValue, sizeof(abValue), 1,
                     nDate, nDate, kFinanceHostFlag, DataNumber(p, ppfArgs[0]),
                     FmlNoAnswer::kVoid) == 1) {
        float f = FmlRecordFloat(abValue, 0);
        for (int i = 0; i < n; ++i)
            pfResult[i] = f;
    }
    return 0;
}

}  // namespace

void FmlInstallFinance() {
    FmlSetFunctionImpl(kIdFinValue, FinValue, kFmlImplWritesAllValues | kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdFinOne, FinOne, kFmlImplKeepsArgs);
}
