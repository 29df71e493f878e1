// Arbitrary bytes read as a field-mask quote answer (function 4651): the
// mask at 0, the row count at 24, rows of a 68-byte head and their values
// from 26. Every row goes through the one row reader, with either rule for
// the fields that are zeroed when clear; the reader must read a row exactly
// when the bytes hold all its values.
#include <cstdint>
#include <span>

#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/QimBytes.h"

namespace {

constexpr size_t kAnswerHead = 26;
constexpr size_t kRowHead = 68;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    uint8_t head[kAnswerHead];
    if (!getQimBytes(bytes, head, {0, sizeof(head)})) return 0;
    uint64_t nMask = 0;
    for (int i = 7; i >= 0; --i)
        nMask = nMask << 8 | head[i];
    int16_t nRows = static_cast<int16_t>(head[24] | head[25] << 8);
    size_t nAt = kAnswerHead;
    for (int16_t i = 0; i < nRows; ++i) {
        if (!QimRangeFits(size, {nAt, kRowHead})) break;
        std::span<const uint8_t> values = bytes.subspan(nAt + kRowHead);
        EQimSinHqInfo info;
        HqClearRule eRule = i % 2 == 0 ? HqClearRule::kZeroMarked : HqClearRule::kKeep;
        bool bRead = ReadHqMaskValues(nMask, values, &info, eRule);
        if (bRead != (values.size() >= HqMaskValueBytes(nMask))) __builtin_trap();
        if (!bRead) break;
        bool bDecimals = (nMask >> 31 & 1) != 0;
        if (bDecimals && (info.xsflag < 0 || info.xsflag > 5 || info.dataPreMac != info.xsflag))
            __builtin_trap();
        nAt += kRowHead + HqMaskValueBytes(nMask);
    }
    return 0;
}
