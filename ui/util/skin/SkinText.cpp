/*
 * Text helpers shared by the colour and size sets: one writes quoted JSON strings, the other reads
 * numbers leniently, giving 0 where there is none.
 */
#include "ui/util/skin/SkinText.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "base/clib/JsonEscape.h"

namespace skin {

namespace {
constexpr UINT kUtf8CodePage = 65001;
constexpr size_t kMaxEscapeGrowth = 6;  // a control byte becomes "\u00XX"
}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    // Sized for the worst case, every byte growing sixfold; the extra byte keeps the buffer
    // non-empty for an empty text.
    std::vector<char> buffer(text.size() * kMaxEscapeGrowth + 1);
    const int n = clibJsonEscapeN(text.data(), static_cast<int>(text.size()), buffer.data(),
                                  static_cast<int>(buffer.size()), kUtf8CodePage);
    out += '"';
    // With nothing escaped the result is still a valid empty string, "".
    if (n > 0) out.append(buffer.data(), static_cast<size_t>(n));
    out += '"';
}

double LeadingNumber(const std::string& text) {
    // Decimal only: strtod would also take hexadecimal, "inf" and "nan".
    size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i != std::string::npos && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        return 0;
    // Without this test strtod would read "0x1F" as 31.
    if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) return 0;
    // Parsing restarts at the beginning so that the sign counts; what follows the number is
    // ignored, as in "-12.5pt", which gives -12.5.
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace skin
