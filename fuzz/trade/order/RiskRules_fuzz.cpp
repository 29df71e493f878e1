// The risk-product rule list of BRKD's buys over arbitrary texts: the
// input is the rule list, the code and the security name separated by
// the byte 0x01. A warning, when one is given, is the text field of a
// rule of the list, so it is a piece of the list between separators.
#include <cstdint>
#include <string>
#include <string_view>

#include "trade/order/ETradeWTView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nFirst = input.find('\x01');
    const size_t nSecond =
        nFirst == std::string_view::npos ? std::string_view::npos : input.find('\x01', nFirst + 1);
    const std::string rules(input.substr(0, nFirst));
    const std::string code(nFirst == std::string_view::npos
                               ? std::string_view()
                               : input.substr(nFirst + 1, nSecond - nFirst - 1));
    const std::string name(nSecond == std::string_view::npos ? std::string_view()
                                                             : input.substr(nSecond + 1));
    const std::string warning = ETradeWTView::FjBWarning(rules, code, name);
    if (warning.empty()) return 0;
    if (rules.find(warning) == std::string::npos) __builtin_trap();
    if (warning.find('#') != std::string::npos || warning.find('@') != std::string::npos)
        __builtin_trap();
    return 0;
}
