// Reading the texts of the trading centre's answer fields for the order
// form: numbers that may be empty or malformed, and the line breaks the
// centre writes out as the four characters backslash, "r", backslash, "n".
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

// The leading integer of a text; 0 when there is none.
inline int64_t WtTextInteger(std::string_view text) {
    int64_t n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

// The leading decimal number of a text; 0 when there is none.
inline double WtTextDecimal(std::string_view text) {
    double f = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), f);
    return r.ec == std::errc() ? f : 0;
}

// Every written-out "\r\n" (its letters in either case) replaced by with.
inline std::string WtLineBreaks(std::string_view text, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (i + 4 <= text.size() && text[i] == '\\' && (text[i + 1] | 0x20) == 'r' &&
            text[i + 2] == '\\' && (text[i + 3] | 0x20) == 'n') {
            out += with;
            i += 4;
        } else {
            out += text[i++];
        }
    }
    return out;
}
