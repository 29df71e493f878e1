// Arbitrary bytes as the body of an ex-rights answer (function 4638) read
// as the ex-rights list reads it: an untrusted header gives no rows, the
// rows come only from records whose kind byte lies in the body, and no
// count makes the walk run past it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/stock/EQimCqcxView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    const CqcxAnswer a = ReadCqcxAnswer(std::span<const uint8_t>(pData, nSize));
    if (!a.bHeader && (!a.rows.empty() || !a.code.empty())) __builtin_trap();
    const size_t nInBody =
        nSize > EQimCqcxView::kRecordsAt + 4
            ? (nSize - EQimCqcxView::kRecordsAt - 5) / EQimCqcxView::kRecordSize + 1
            : 0;
    if (a.rows.size() > nInBody) __builtin_trap();
    if (a.nCount >= 0 && a.rows.size() > static_cast<size_t>(a.nCount)) __builtin_trap();
    if (a.nCount < 0 && !a.rows.empty()) __builtin_trap();
    if (a.code.size() >= EQimCqcxView::kCountAt - EQimCqcxView::kAnswerCodeAt) __builtin_trap();
    return 0;
}
