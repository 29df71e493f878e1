#include "formula/HostData.h"

#include <cstdlib>
#include <cstring>

#include "formula/CalcContext.h"
#include "formula/FormulaText.h"
#include "formula/Periods.h"

namespace {

uint8_t HostFlagOf(const CCalcContext* pContext) {
    return pContext != nullptr ? static_cast<uint8_t>(pContext->m_nHostFlag) : 0;
}

FMLDATACALLBACK g_pfnCallback = nullptr;

// Market numbers above this are not read further from a switch text.
constexpr int kMarketDigitsCap = 100000;

int DateKey(const tag_BarRecord& bar) {
    return bar.nYear * 10000 + bar.nMonth * 100 + bar.nDay;
}

size_t RecordBytes(int nCount) {
    return static_cast<size_t>(nCount) * sizeof(tag_BarRecord);
}

tag_BarRecord* AllocRecords(int nCount) {
    return static_cast<tag_BarRecord*>(std::malloc(RecordBytes(nCount > 0 ? nCount : 1)));
}

int AskBars(const CCalcContext* pContext, const char* pszCode, int16_t nMarket, int nKind,
            tag_BarRecord* pBuffer, int nCount) {
    return FmlAskHost(pContext, pszCode, nMarket, nKind, pBuffer, RecordBytes(nCount), nCount,
                      static_cast<uintptr_t>(nCount));
}

// All day bars of a security; null with a count of 0 when there are none.
tag_BarRecord* FetchDays(const CCalcContext* pContext, const char* pszCode, int16_t nMarket,
                         int* pnCount) {
    *pnCount = 0;
    int nAvailable = FmlAskHostCount(pContext, pszCode, nMarket, kFmlPeriodDay);
    if (nAvailable <= 0) return nullptr;
    tag_BarRecord* pDays = AllocRecords(nAvailable);
    if (pDays == nullptr) return nullptr;
    *pnCount = AskBars(pContext, pszCode, nMarket, kFmlPeriodDay, pDays, nAvailable);
    if (*pnCount > 0) return pDays;
    std::free(pDays);
    return nullptr;
}

// The other security's days gathered into the context's bars of several
// days each: a bar spans the days after the bar before it up to its own
// date; the oldest bar spans as many days as the longest bar met.
void GatherDays(const CCalcContext* pContext, const tag_BarRecord* pDays, int nDays,
                const tag_BarRecord* pAligned, tag_BarRecord* pOut) {
    const tag_BarRecord* pBars = pContext->m_pBars;
    int nBars = pContext->m_nBarCount;
    int nLongest = 1;
    int d = nDays - 1;
    for (int j = nBars - 1; j >= 0; --j) {
        std::memset(&pOut[j], 0, sizeof(tag_BarRecord));
        while (d >= 0 && DateKey(pDays[d]) > DateKey(pBars[j]))
            --d;
        int nUpper = d;
        int nLower = nUpper + 1;
        if (j > 0) {
            while (nLower > 0 && DateKey(pDays[nLower - 1]) > DateKey(pBars[j - 1]))
                --nLower;
            if (nUpper - nLower + 1 > nLongest) nLongest = nUpper - nLower + 1;
        } else {
            nLower = nUpper - nLongest + 1 > 0 ? nUpper - nLongest + 1 : 0;
        }
        if (nUpper < nLower) continue;
        tag_BarRecord record = pAligned[nUpper];
        record.fOpen = pAligned[nLower].fOpen;
        record.fAmount = 0.0f;
        record.fVolume = 0.0f;
        for (int i = nLower; i <= nUpper; ++i) {
            const tag_BarRecord& day = pAligned[i];
            if (day.fHigh > record.fHigh) record.fHigh = day.fHigh;
            if (day.fLow < record.fLow) record.fLow = day.fLow;
            if (i < nUpper && DateKey(pDays[i]) == DateKey(pDays[i + 1])) continue;
            record.fAmount += day.fAmount;
            record.fVolume += day.fVolume;
        }
        pOut[j] = record;
        d = nLower - 1;
    }
}

// Bars of several days for another security, built from both securities'
// day bars.
int FetchDayBased(CCalcContext* pContext, const char* pszCode, int16_t nMarket,
                  tag_BarRecord* pBuffer, int nCount) {
    int nBars = pContext->m_nBarCount;
    if (nBars <= 0 || pContext->m_pBars == nullptr) return 0;
    int nOwn = 0;
    int nOther = 0;
    tag_BarRecord* pOwn = FetchDays(pContext, pContext->m_acCode, pContext->m_nMarket, &nOwn);
    tag_BarRecord* pOther = FetchDays(pContext, pszCode, nMarket, &nOther);
    tag_BarRecord* pAligned = AllocRecords(nOwn);
    tag_BarRecord* pWork = AllocRecords(nBars);
    int nResult = 0;
    if (pOwn != nullptr && pOther != nullptr && pAligned != nullptr && pWork != nullptr &&
        FmlAlignRecords(pOwn, nOwn, pOther, nOther, kFmlPeriodDay, pAligned)) {
        GatherDays(pContext, pOwn, nOwn, pAligned, pWork);
        nResult = nBars < nCount ? nBars : nCount;
        std::memcpy(pBuffer, pWork, RecordBytes(nResult));
    }
    std::free(pOwn);
    std::free(pOther);
    std::free(pAligned);
    std::free(pWork);
    return nResult;
}

// The foreign security's bars of the context's period aligned onto the
// context's bars.
int FetchForeignAligned(CCalcContext* pContext, int nKind, tag_BarRecord* pBuffer, int nCount) {
    char acCode[kFmlCodeChars + 1];
    int16_t nMarket = 0;
    FmlParseForeignCode(pContext->m_acForeignCode, acCode, &nMarket);
    int nAnswer = AskBars(pContext, acCode, nMarket, nKind, pBuffer, nCount);
    int nBars = pContext->m_nBarCount;
    if (nAnswer <= 0 || nBars <= 0 || pContext->m_pBars == nullptr) return 0;
    tag_BarRecord* pWork = AllocRecords(nBars);
    int nResult = 0;
    if (pWork != nullptr &&
        FmlAlignRecords(pContext->m_pBars, nBars, pBuffer, nAnswer, pContext->m_nPeriod, pWork)) {
        nResult = nBars < nCount ? nBars : nCount;
        std::memcpy(pBuffer, pWork, RecordBytes(nResult));
    }
    std::free(pWork);
    return nResult;
}

}  // namespace

void FmlSetDataCallback(FMLDATACALLBACK pfnCallback) {
    g_pfnCallback = pfnCallback;
}

FMLDATACALLBACK FmlGetDataCallback() {
    return g_pfnCallback;
}

int FmlAskHostEx(const char* pszCode, int16_t nMarket, int nKind, void* pBuffer,
                 size_t nBufferBytes, int nCount, uint64_t nStart, uint64_t nEnd, uint8_t nHostFlag,
                 uintptr_t nExtra, FmlNoAnswer eNone) {
    if (pBuffer == nullptr || nCount <= 0) return 0;
    std::memset(pBuffer, 0, nBufferBytes);
    if (g_pfnCallback == nullptr) return 0;
    int32_t nAnswer =
        g_pfnCallback(pszCode != nullptr ? pszCode : "", nMarket, static_cast<int16_t>(nKind),
                      pBuffer, nCount, nStart, nEnd, nHostFlag, nExtra);
    if (nAnswer > 0 && nAnswer <= nCount) return nAnswer;
    // More than the buffer holds is never data; nothing may be, as asked.
    if (nAnswer > nCount || eNone == FmlNoAnswer::kVoid) std::memset(pBuffer, 0, nBufferBytes);
    return 0;
}

int FmlAskHost(const CCalcContext* pContext, const char* pszCode, int16_t nMarket, int nKind,
               void* pBuffer, size_t nBufferBytes, int nCount, uintptr_t nExtra) {
    return FmlAskHostEx(pszCode, nMarket, nKind, pBuffer, nBufferBytes, nCount, 0, 0,
                        HostFlagOf(pContext), nExtra, FmlNoAnswer::kVoid);
}

int FmlAskHostKeep(const CCalcContext* pContext, const char* pszCode, int16_t nMarket, int nKind,
                   void* pBuffer, size_t nBufferBytes, int nCount, uintptr_t nExtra) {
    return FmlAskHostEx(pszCode, nMarket, nKind, pBuffer, nBufferBytes, nCount, 0, 0,
                        HostFlagOf(pContext), nExtra, FmlNoAnswer::kKeep);
}

int FmlAskHostCount(const CCalcContext* pContext, const char* pszCode, int16_t nMarket, int nKind) {
    return FmlAskHostCountEx(pszCode, nMarket, nKind, 0, 0, HostFlagOf(pContext), 0);
}

int FmlAskHostCountEx(const char* pszCode, int16_t nMarket, int nKind, uint64_t nStart,
                      uint64_t nEnd, uint8_t nHostFlag, uintptr_t nExtra) {
    if (g_pfnCallback == nullptr) return 0;
    int32_t nAnswer =
        g_pfnCallback(pszCode != nullptr ? pszCode : "", nMarket, static_cast<int16_t>(nKind),
                      nullptr, -1, nStart, nEnd, nHostFlag, nExtra);
    return nAnswer > 0 ? nAnswer : 0;
}

void FmlParseForeignCode(const char* pszText, char* pszCode, int16_t* pnMarket) {
    if (pszText == nullptr) pszText = "";
    const char* pszUnderscore = std::strchr(pszText, '_');
    if (std::strncmp(pszText, "SH", 2) == 0 || std::strncmp(pszText, "SZ", 2) == 0) {
        *pnMarket = pszText[1] == 'H' ? 1 : 0;
        FmlCopyText(pszCode, kFmlCodeChars + 1, pszText + 2, kFmlCodeChars);
    } else if (pszUnderscore != nullptr) {
        int nMarket = 0;
        for (const char* p = pszText; p < pszUnderscore && FmlIsAsciiDigit(*p); ++p) {
            if (nMarket < kMarketDigitsCap) nMarket = nMarket * 10 + (*p - '0');
        }
        *pnMarket = static_cast<int16_t>(nMarket);
        FmlCopyText(pszCode, kFmlCodeChars + 1, pszUnderscore + 1, kFmlCodeChars);
    } else {
        *pnMarket = -1;
        FmlCopyText(pszCode, kFmlCodeChars + 1, pszText, kFmlCodeChars);
    }
}

int FmlFetchBars(CCalcContext* pContext, int nKind, tag_BarRecord* pBuffer, int nCount,
                 const char* pszCode, int16_t nMarket) {
    if (g_pfnCallback == nullptr || pContext == nullptr || pBuffer == nullptr || nCount <= 0) {
        return 0;
    }
    int16_t nSelected = nMarket < 0 ? pContext->m_nMarket : nMarket;
    if (pContext->m_nPeriod == kFmlPeriodMultiDay && nKind == kFmlPeriodMultiDay &&
        (pszCode != nullptr || pContext->m_bForeign)) {
        if (pszCode != nullptr) return FetchDayBased(pContext, pszCode, nSelected, pBuffer, nCount);
        char acCode[kFmlCodeChars + 1];
        int16_t nForeignMarket = 0;
        FmlParseForeignCode(pContext->m_acForeignCode, acCode, &nForeignMarket);
        return FetchDayBased(pContext, acCode, nForeignMarket, pBuffer, nCount);
    }
    if (pszCode != nullptr) return AskBars(pContext, pszCode, nSelected, nKind, pBuffer, nCount);
    if (pContext->m_bForeign) return FetchForeignAligned(pContext, nKind, pBuffer, nCount);
    return AskBars(pContext, pContext->m_acCode, pContext->m_nMarket, nKind, pBuffer, nCount);
}

bool FmlReserveForeignBars(CCalcContext* pContext, int nCount) {
    if (nCount > pContext->m_nForeignCapacity) {
        tag_BarRecord* pBars = AllocRecords(nCount);
        if (pBars == nullptr) return false;
        std::free(pContext->m_pForeignBars);
        pContext->m_pForeignBars = pBars;
        pContext->m_nForeignCapacity = nCount;
    }
    if (pContext->m_pForeignBars != nullptr) {
        std::memset(pContext->m_pForeignBars, 0, RecordBytes(pContext->m_nForeignCapacity));
    }
    return true;
}
