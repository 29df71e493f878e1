#include "formula/SecurityRecords.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formula/CalcContext.h"
#include "formula/HostRecords.h"

int FmlAskOwnRecord(const CCalcContext* pContext, int nKind, void* pBuffer, size_t nBytes,
                    FmlNoAnswer eNone) {
    return FmlAskHostEx(pContext->m_acCode, pContext->m_nMarket, nKind, pBuffer, nBytes, 1, 0, 0,
                        static_cast<uint8_t>(pContext->m_nHostFlag), 1, eNone);
}

bool FmlAskCapitalByDate(const CCalcContext* pContext, float* pfPairs) {
    int n = pContext->m_nBarCount;
    if (n <= 0 || pContext->m_pBars == nullptr || pfPairs == nullptr) return false;
    auto* pnDates = static_cast<int32_t*>(std::malloc(static_cast<size_t>(n) * sizeof(int32_t)));
    if (pnDates == nullptr) return false;
    for (int i = 0; i < n; ++i) {
        const tag_BarRecord& bar = pContext->m_pBars[i];
        pnDates[i] = bar.nYear * 10000 + bar.nMonth * 100 + bar.nDay;
    }
    size_t nBytes = static_cast<size_t>(n) * kFmlCapitalBytes;
    int nAnswer = FmlAskHostEx(pContext->m_acCode, pContext->m_nMarket, kFmlHostCapital, pfPairs,
                               nBytes, n, 0, 0, static_cast<uint8_t>(pContext->m_nHostFlag),
                               reinterpret_cast<uintptr_t>(pnDates), FmlNoAnswer::kKeep);
    std::free(pnDates);
    if (nAnswer > 0) return true;
    // An answer above the count voided the buffer; a host that wrote and
    // answered nothing left its values.
    const auto* pb = reinterpret_cast<const unsigned char*>(pfPairs);
    for (size_t i = 0; i < nBytes; ++i) {
        if (pb[i] != 0) return true;
    }
    return false;
}
