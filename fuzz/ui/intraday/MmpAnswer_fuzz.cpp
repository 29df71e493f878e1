// Arbitrary bytes as the body of a bid/ask answer (function 4650) read by
// the hub's reader as the bid/ask page reads it: the levels taken must lie
// wholly within the body after the announced blocks, and a body shorter
// than its fixed part must say so.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/quote/hub/QimCoreWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    const HubMmpAnswer a = HubReadMmpAnswer(std::span<const uint8_t>(pData, nSize));
    const size_t nFixed = nSize > 0 && pData[0] != 0 ? kHubMmpQuoteFixedSize : kHubMmpFixedSize;
    if (a.bWhole && nSize < nFixed) __builtin_trap();
    if (!a.levels.empty() && a.nLevelsAt + a.levels.size() * MmpInfo::kWireSize > nSize)
        __builtin_trap();
    if (nSize > 5 && a.levels.size() > static_cast<size_t>(static_cast<int8_t>(pData[5]) < 0
                                                               ? 0
                                                               : static_cast<int8_t>(pData[5])))
        __builtin_trap();
    if (!a.bPrices && (a.fClose != 0 || a.fNow != 0)) __builtin_trap();
    return 0;
}
