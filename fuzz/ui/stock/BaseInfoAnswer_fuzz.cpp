// Arbitrary bytes as the body of a snapshot answer (function 4651) read as
// the base-information page reads it: the head's texts stay within their
// fields, the decimals within 0 to 5, and the level lists hold one entry
// at most.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/quote/hub/QimCoreWire.h"
#include "ui/stock/QimBaseInfoViewController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    const std::span<const uint8_t> body(pData, nSize);
    const BaseInfoAnswer head = ReadBaseInfoHead(body);
    if (head.code.size() > HubFieldTextBound(kHubCodeBytes) ||
        head.name.size() > HubFieldTextBound(kHubNameBytes))
        __builtin_trap();
    EQimSinHqInfo info;
    const bool bWhole = ReadBaseInfoValues(body, head.nMask, &info);
    if (bWhole && nSize < QimBaseInfoViewController::kValuesAt) __builtin_trap();
    if (info.xsflag < 0 || info.xsflag > 5) __builtin_trap();
    if (info.buyP.size() > 1 || info.buyV.size() > 1 || info.sellP.size() > 1) __builtin_trap();
    return 0;
}
