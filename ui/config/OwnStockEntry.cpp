#include "ui/config/OwnStockEntry.h"

#include "ui/config/ConfigValues.h"

namespace qimcfg {

std::optional<std::string> EntryCode(const platform::CValue& entry) {
    const platform::CValue& code = entry.Get("ZQCODE");
    if (code.Kind() != platform::ValueKind::kText) return std::nullopt;
    return code.AsText();
}

std::optional<std::string> NormalisedCode(std::string_view code) {
    const size_t nNul = code.find('\0');
    if (nNul != std::string_view::npos) code = code.substr(0, nNul);
    if (code.size() > kMaxOwnStockCodeBytes) return std::nullopt;
    return std::string(code);
}

bool SameSecurity(const platform::CValue& a, const platform::CValue& b) {
    const std::optional<std::string> codeA = EntryCode(a);
    const std::optional<std::string> codeB = EntryCode(b);
    if (!codeA || !codeB || *codeA != *codeB) return false;
    return EntryInteger(a.Get("TARGET")) == EntryInteger(b.Get("TARGET")) &&
           EntryInteger(a.Get("ZQSETCODE")) == EntryInteger(b.Get("ZQSETCODE"));
}

}  // namespace qimcfg
