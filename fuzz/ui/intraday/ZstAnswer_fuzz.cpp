// Arbitrary bytes as the body of a day-minutes answer (function 4653) read
// as the intraday chart container reads it, on a market whose minutes carry
// the lead and on one whose minutes carry the open interest: the minutes
// taken must lie wholly within the body and never outnumber the count, no
// volume at the cap survives, and the quote block's decimals lie within
// 0 to 5.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "ui/intraday/ZstAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    const std::span<const uint8_t> body(pData, nSize);
    const ZstAnswerHead head = ReadZstAnswerHead(body);
    if (head.code.size() > 22 || head.code.find('\0') != std::string::npos) __builtin_trap();
    for (bool bLead : {true, false}) {
        const ZstAnswer a = ReadZstAnswer(body, bLead);
        if (a.minutes.size() > static_cast<size_t>(a.nCount < 0 ? 0 : a.nCount)) __builtin_trap();
        if (!a.minutes.empty() && kZstAnswerHead + a.minutes.size() * kZstAnswerRecord > nSize)
            __builtin_trap();
        for (const Minute_Unit& m : a.minutes) {
            if (m.nowvol >= kMinuteVolumeLimit) __builtin_trap();
            if (bLead ? m.volinstock != 0 : m.lead != 0) __builtin_trap();
        }
        if (!a.bQuote && !(a.quote == EQimSinHqInfo())) __builtin_trap();
        if (a.bQuote &&
            (a.quote.xsflag < 0 || a.quote.xsflag > 5 || a.quote.dataPreMac != a.quote.xsflag))
            __builtin_trap();
    }
    return 0;
}
