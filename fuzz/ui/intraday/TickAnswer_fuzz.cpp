// Arbitrary bytes as the body of a tick answer (function 4655) read as the
// tick page reads it, on a market of each class: the records taken must lie
// wholly within the body, a body without its whole header must say so, and
// the code reads as no more than its GB18030 field can decode to.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/intraday/TickAnswer.h"
#include "ui/quote/hub/QimCoreWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    const std::span<const uint8_t> body(pData, nSize);
    for (int32_t nMarket : {1, 71, 47}) {
        const TickAnswer a = ReadTickAnswer(body, nMarket, nMarket == 1 ? "KCB" : "AGG");
        if (a.bWhole && nSize < kTickAnswerHead) __builtin_trap();
        if (!a.ticks.empty() && (a.nCount <= 0 || a.ticks.size() > static_cast<size_t>(a.nCount) ||
                                 kTickAnswerHead + a.ticks.size() * TickInfo::kWireSize > nSize))
            __builtin_trap();
        if (a.code.size() > HubFieldTextBound(kHubCodeBytes)) __builtin_trap();
    }
    return 0;
}
