// The judge of a proxy's reply to CONNECT over arbitrary bytes and every
// prefix of them: a reply judged once stays judged the same with more bytes.
#include <cstdint>
#include <string>

#include "ui/quote/QuoteAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 3 * kMaxProxyReply) return 0;
    const std::string reply(reinterpret_cast<const char*>(data), size);
    EProxyReply first = EProxyReply::kNeedMore;
    size_t nFirstHeader = 0;
    for (size_t n = 0; n <= reply.size(); n += 1 + n / 8) {
        size_t nHeader = 0;
        EProxyReply judged = JudgeProxyReply(reply.substr(0, n), &nHeader);
        if (judged != EProxyReply::kNeedMore && nHeader > n) __builtin_trap();
        if (first == EProxyReply::kNeedMore) {
            first = judged;
            nFirstHeader = nHeader;
        } else if (judged != first || (first == EProxyReply::kOpen && nHeader != nFirstHeader)) {
            __builtin_trap();
        }
    }
    return 0;
}
