// Arbitrary bytes as the body of a call-auction answer (function 4669) read
// as the intraday chart container reads it: the points taken must lie
// wholly within the body and never outnumber the count.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/intraday/ZstAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    const JhjjAnswer a = ReadJhjjAnswer(std::span<const uint8_t>(pData, nSize));
    if (a.points.size() > static_cast<size_t>(a.nCount < 0 ? 0 : a.nCount)) __builtin_trap();
    if (!a.points.empty() && kJhjjAnswerHead + a.points.size() * kJhjjAnswerRecord > nSize)
        __builtin_trap();
    return 0;
}
