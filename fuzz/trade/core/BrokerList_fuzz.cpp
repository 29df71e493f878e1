// Arbitrary bytes as the broker file, then every query of the list read.
#include <cstdint>
#include <string_view>

#include "trade/core/QimJyCoreV2.h"

// Parses the input into a list of brokers and holds the parser to its result: failure leaves the
// list empty, success gives at least one entry. Each entry is then queried and copied.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<JYQSInfoPtr> list;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!QimJyCoreV2::ParseTradeXML(text, &list)) {
        if (!list.empty()) __builtin_trap();  // a failed read changes nothing
        return 0;
    }
    if (list.empty()) __builtin_trap();
    for (const JYQSInfoPtr& p : list) {
        (void)p->GetFirstBranchID(0);
        (void)p->GetBranchNum(1);
        const JYQSInfoPtr copy = p->Copy();
        if (p->vyybs && p->vyybs->yybrange) {
            for (const auto& range : *p->vyybs->yybrange) {
                if (range->nRealNum < 0 || range->nRealNum > YybRange::kMaxRanges) __builtin_trap();
                // Indexes run from -1 to kMaxRanges whatever nRealNum is, so GetStartRange also
                // has to cope with positions that hold no range.
                for (int i = -1; i <= YybRange::kMaxRanges; ++i)
                    (void)range->GetStartRange(i);
            }
        }
    }
    return 0;
}
