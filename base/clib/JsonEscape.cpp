#include "base/clib/JsonEscape.h"

#include <cstring>

namespace {

// The escape letter of a byte, or 0 for a byte copied as it is.
char EscapeLetter(char c) {
    switch (c) {
        case '\b': return 'b';
        case '\t': return 't';
        case '\n': return 'n';
        case '\f': return 'f';
        case '\r': return 'r';
        case '"': return '"';
        case '/': return '/';
        case '\\': return '\\';
        default: return 0;
    }
}

}  // namespace

extern "C" int clibJsonEscape(const char* pszText, char* pszBuffer, int nSize) {
    if (pszText == nullptr) return 0;
    if (pszBuffer == nullptr || nSize < 0) return -1;
    int nPos = 0;
    for (const char* p = pszText; *p; ++p) {
        char letter = EscapeLetter(*p);
        if (letter == 0) {
            if (nPos >= nSize) return -1;
            pszBuffer[nPos++] = *p;
        } else {
            if (nPos + 2 > nSize) return -1;
            pszBuffer[nPos++] = '\\';
            pszBuffer[nPos++] = letter;
        }
    }
    return nPos;
}
