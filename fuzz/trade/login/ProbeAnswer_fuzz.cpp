// The probe's answer assembly over arbitrary bytes cut into reads: the first
// byte of the input chooses the read length pattern. An answer is complete
// only at exactly its announced total, never grows past the buffer, and
// stays ended once it has ended.
#include <cstdint>
#include <cstring>

#include "trade/login/QimTradeLoginHq.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4 * QimHqProbeAnswer::kBufferSize) return 0;
    const size_t nStep = static_cast<size_t>(data[0]) + 1;  // 1 to 256 bytes a read
    ++data;
    --size;
    QimHqProbeAnswer answer;
    size_t nAt = 0;
    bool bEnded = false;
    QimHqProbeAnswer::EState ended = QimHqProbeAnswer::EState::kNeedMore;
    while (nAt < size) {
        // Step sizes grow so that large answers are reached too.
        size_t n = nStep * (1 + nAt / 1024);
        if (n > size - nAt) n = size - nAt;
        if (n > answer.Room()) n = answer.Room();
        const size_t nBefore = answer.Size();
        const QimHqProbeAnswer::EState state = answer.Add(data + nAt, n);
        nAt += n;
        if (bEnded && (state != ended || answer.Size() != nBefore)) __builtin_trap();
        if (answer.Size() > QimHqProbeAnswer::kBufferSize) __builtin_trap();
        if (state == QimHqProbeAnswer::EState::kComplete) {
            if (answer.Size() < 16) __builtin_trap();
            const size_t nTotal = static_cast<size_t>(data[12] | (data[13] << 8)) + 16;
            if (answer.Size() != nTotal) __builtin_trap();
        }
        if (state != QimHqProbeAnswer::EState::kNeedMore && !bEnded) {
            bEnded = true;
            ended = state;
        }
        if (n == 0) break;
    }
    return 0;
}
