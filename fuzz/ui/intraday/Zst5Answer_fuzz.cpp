// Arbitrary bytes as the body of a last-days answer (function 4670) read as
// the intraday chart container reads it: the minutes taken must lie wholly
// within the body and never outnumber a positive count, and the day
// description must count them, name the answer's security with a code that
// ends in a zero byte, and keep no more days than the minutes cover, each
// with a close of at least 0.00001.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/intraday/ZstAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    const std::span<const uint8_t> body(pData, nSize);
    const Zst5Answer a = ReadZst5Answer(body);
    if (a.minutes.empty()) {
        if (a.bQuote || a.ans.num != 0 || a.ans.recentnum != 0) __builtin_trap();
        return 0;
    }
    if (a.nCount <= 0 || a.minutes.size() > static_cast<size_t>(a.nCount) ||
        kZst5AnswerHead + a.minutes.size() * kZst5AnswerRecord > nSize)
        __builtin_trap();
    const mp_5zst_ans& ans = a.ans;
    if (ans.num != static_cast<int16_t>(a.minutes.size())) __builtin_trap();
    if (ans.setcode != ReadZstAnswerHead(body).nMarket || ans.code[sizeof(ans.code) - 1] != 0)
        __builtin_trap();
    const int32_t nDayLen = ans.jyminlen > 0 ? ans.jyminlen : kZstDefaultDayMinutes;
    if (ans.recentnum < 0 || ans.recentnum > 5 ||
        ans.recentnum > (static_cast<int32_t>(a.minutes.size()) + nDayLen - 1) / nDayLen)
        __builtin_trap();
    for (int i = 0; i < ans.recentnum; ++i) {
        if (!(ans.fClose[i] >= 0.00001F)) __builtin_trap();
    }
    if (a.bQuote && (a.quote.xsflag < 0 || a.quote.xsflag > 5)) __builtin_trap();
    return 0;
}
