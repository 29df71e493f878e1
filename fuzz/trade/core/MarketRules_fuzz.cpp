// Arbitrary text as the market-rule file, then look-ups by code.
#include <cstdint>
#include <string_view>

#include "trade/core/QimJyCoreV2.h"

// Requires each lookup to give -1 or an index into rules, so when no rules were read only -1
// passes. Inputs above 1,048,576 bytes are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    std::vector<ScStrucInfoPtr> rules;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!QimJyCoreV2::ParseSCinfo(text, &rules)) return 0;
    for (const char* pszCode : {"600000", "000001", "6", "", "300750"}) {
        for (int32_t nSetcode : {-1, 0, 1, 2}) {
            const int32_t n = QimJyCoreV2::FindRule(rules, pszCode, nSetcode);
            if (n < -1 || n >= static_cast<int32_t>(rules.size())) __builtin_trap();
        }
    }
    // Only the code and setcode must survive Encode and Decode; a difference in another field goes
    // unnoticed here.
    for (const ScStrucInfoPtr& rule : rules) {
        const ScStrucInfo back = ScStrucInfo::Decode(rule->Encode());
        if (back.zqdm != rule->zqdm || back.setcode != rule->setcode) __builtin_trap();
    }
    return 0;
}
