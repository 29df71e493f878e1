// Arbitrary bytes as the body of an after-hours answer (function 4643) read
// as the STAR market's after-hours panel reads it: the trades taken lie
// wholly within the body and never outnumber the count announced.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/quote/hub/QimCoreWire.h"
#include "ui/stock/QimKcbPhZst.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    const std::span<const uint8_t> body(pData, nSize);
    const KcbPhAnswer a = ReadKcbPhAnswer(body, 1);
    const int64_t nCount =
        nSize >= QimKcbPhZst::kTradesAt ? static_cast<int16_t>(pData[36] | pData[37] << 8) : 0;
    if (!a.trades.empty() &&
        (nCount <= 0 || a.trades.size() > static_cast<size_t>(nCount) ||
         QimKcbPhZst::kTradesAt + a.trades.size() * TickInfo::kWireSize > nSize))
        __builtin_trap();
    if (a.code.size() > HubFieldTextBound(kHubCodeBytes)) __builtin_trap();
    return 0;
}
