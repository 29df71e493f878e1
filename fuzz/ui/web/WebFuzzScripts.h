// The check the web fuzz targets make of every answer script a page gets:
// a callable name called with quoted strings, numbers and (the trading
// answers') a JSON array, no string ending early, no raw line end, line
// separator or "</" inside one.
// Header only; traps on a script that breaks the rule.
#pragma once

#include <cstddef>
#include <string_view>

#include "ui/quote/hub/QimPageScript.h"

namespace webfuzz {

// A quoted string from s[i] (the quote) to its end; false when it does not
// end, holds a raw line end or "</".
inline bool SkipQuoted(std::string_view s, size_t* pi) {
    const char q = s[*pi];
    for (size_t i = *pi + 1; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == q) {
            *pi = i + 1;
            return true;
        } else if (s[i] == '\n' || s[i] == '\r' ||
                   (s[i] == '<' && i + 1 < s.size() && s[i + 1] == '/')) {
            return false;
        }
    }
    return false;
}

// A JSON array from s[i] (its "[") to its end: strings as SkipQuoted,
// between them only the punctuation, numbers and literals of JSON; false
// when it does not close.
inline bool SkipArray(std::string_view s, size_t* pi) {
    int nDepth = 0;
    for (size_t i = *pi; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            if (!SkipQuoted(s, &i)) return false;
            --i;
        } else if (c == '[' || c == '{') {
            ++nDepth;
        } else if (c == ']' || c == '}') {
            if (--nDepth == 0) {
                *pi = i + 1;
                return true;
            }
        } else if (std::string_view(",:-+.0123456789eEtrufalsn ").find(c) ==
                   std::string_view::npos) {
            return false;
        }
    }
    return false;
}

inline void CheckAnswerScript(std::string_view s) {
    if (s == "OnRefreshGz()") return;
    const size_t nOpen = s.find('(');
    if (nOpen == std::string_view::npos || s.back() != ')') __builtin_trap();
    if (!qimpage::IsCallableName(s.substr(0, nOpen))) __builtin_trap();
    if (s.find("\xE2\x80\xA8") != std::string_view::npos ||
        s.find("\xE2\x80\xA9") != std::string_view::npos)
        __builtin_trap();
    // Every argument is a quoted string, a number or an array.
    for (size_t i = nOpen + 1; i < s.size() - 1;) {
        if (s[i] == '"' || s[i] == '\'') {
            if (!SkipQuoted(s, &i)) __builtin_trap();
        } else if (s[i] == '[') {
            if (!SkipArray(s, &i)) __builtin_trap();
        } else if ((s[i] >= '0' && s[i] <= '9') || s[i] == '-') {
            ++i;
        } else {
            __builtin_trap();
        }
        if (i < s.size() - 1 && s[i] == ',') ++i;
    }
}

}  // namespace webfuzz
