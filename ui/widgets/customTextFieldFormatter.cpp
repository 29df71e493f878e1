/*
 * Judges a typed text in one pass over its decoded characters, after the length test and the
 * showAll shortcut.
 */
#include "ui/widgets/customTextFieldFormatter.h"

#include <vector>

#include "platform/ui/Utf8.h"

namespace {

bool IsAsciiLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

}  // namespace

bool customTextFieldFormatter::getObjectValue(std::string* pValue, const std::string& str) const {
    if (pValue) *pValue = str;
    return true;
}

bool customTextFieldFormatter::isPartialStringValid(const std::string& str) {
    m_bDotSeen = false;
    std::vector<char32_t> chars;
    for (size_t nPos = 0; nPos < str.size();)
        chars.push_back(tk::NextChar(str, &nPos));
    if (chars.empty()) return true;
    // A negative maxLength counts as 0; cast directly to size_t it would become huge and admit
    // everything.
    if (chars.size() > size_t(maxLength < 0 ? 0 : maxLength)) return false;
    if (showAll) return true;

    int k = 0;  // characters after the point
    for (char32_t c : chars) {
        if (c >= U'0' && c <= U'9') {
            if (showDot && m_bDotSeen) {
                // With ndotnum 2, "1.25" passes with k at 2, while "1.255" fails at its last
                // digit.
                if (k >= ndotnum) return false;
                ++k;
            }
            continue;
        }
        if (showDot) {
            if (c == U'.' && !m_bDotSeen) {
                m_bDotSeen = true;
                continue;
            }
            // A letter or second point after the first uses up a decimal here, then still faces
            // the letter test below.
            if (m_bDotSeen) {
                if (k >= ndotnum) return false;
                ++k;
            }
        }
        if (!(showalpha && IsAsciiLetter(c))) return false;
    }
    return true;
}
