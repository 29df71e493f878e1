#include "data/ix/ixfunc.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/clib/Base64.h"
#include "base/clib/CodePage.h"
#include "base/clib/DateTime.h"
#include "base/clib/WordScan.h"

namespace {

// The escape letters of the bytes 0x00-0x0F; '\\' and '|' follow separately.
constexpr char kEscapeLetters[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                     '8', 't', 'n', 'b', 'c', 'r', 'e', 'f'};
constexpr BYTE kNoEscape = 0xFF;
constexpr BYTE kEscapedBelow = 16;  // every byte below it is escaped by a letter
constexpr int kUndecodable = -1;

struct EscapeTables {
    BYTE aEncode[256];  // letter for a byte, or kNoEscape
    int aDecode[256];   // byte for a letter, or kUndecodable
};

constexpr EscapeTables BuildEscapeTables() {
    EscapeTables t{};
    for (int i = 0; i < 256; ++i) {
        t.aEncode[i] = kNoEscape;
        t.aDecode[i] = kUndecodable;
    }
    for (int i = 0; i < kEscapedBelow; ++i) {
        t.aEncode[i] = static_cast<BYTE>(kEscapeLetters[i]);
        t.aDecode[static_cast<BYTE>(kEscapeLetters[i])] = i;
    }
    t.aEncode[static_cast<BYTE>('\\')] = '\\';
    t.aDecode[static_cast<BYTE>('\\')] = '\\';
    t.aEncode[static_cast<BYTE>('|')] = 's';
    t.aDecode[static_cast<BYTE>('s')] = '|';
    return t;
}

constexpr EscapeTables kEscape = BuildEscapeTables();

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr BYTE kBase64Outside = 64;

struct Base64Table {
    BYTE a[256];
};

constexpr Base64Table BuildBase64Table() {
    Base64Table t{};
    for (int i = 0; i < 256; ++i)
        t.a[i] = kBase64Outside;
    for (int i = 0; i < 64; ++i)
        t.a[static_cast<BYTE>(kBase64Alphabet[i])] = static_cast<BYTE>(i);
    return t;
}

constexpr Base64Table kBase64Decode = BuildBase64Table();

// Shifts of the hundreds, tens and ones digits of the 4X form.
constexpr int k4XShift[3] = {7, 3, 5};

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IxfuncIsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A decimal text kept within a range that calendar arithmetic cannot overflow.
int IxfuncClampedNumber(const char* psz) {
    constexpr long kLimit = 1000000;
    long n = std::strtol(psz, nullptr, 10);
    if (n > kLimit) return static_cast<int>(kLimit);
    if (n < -kLimit) return static_cast<int>(-kLimit);
    return static_cast<int>(n);
}

}  // namespace

extern "C" int IXEscape(const void* pData, int nLength, char* pszOut, int nCapacity) {
    if (pszOut == nullptr || nCapacity < 1) return -1;
    if (pData == nullptr || nLength < 0) nLength = 0;
    const BYTE* p = static_cast<const BYTE*>(pData);
    int nOut = 0;
    if (2LL * nLength < nCapacity) {
        // Room for every byte escaped and the NUL: no checks per byte, and
        // eight bytes with nothing to escape go over at once (that room
        // leaves room for eight).
        char* q = pszOut;
        auto put = [&q](BYTE c) {
            const BYTE cLetter = kEscape.aEncode[c];
            if (cLetter == kNoEscape) {
                *q++ = static_cast<char>(c);
            } else {
                q[0] = '\\';
                q[1] = static_cast<char>(cLetter);
                q += 2;
            }
        };
        const BYTE* const pEnd = p + nLength;
        for (; pEnd - p >= 8; p += 8) {
            uint64_t nWord;
            std::memcpy(&nWord, p, sizeof(nWord));
            if (WordHasByteBelow(nWord, kEscapedBelow) || WordHasByte(nWord, '\\') ||
                WordHasByte(nWord, '|')) {
                for (int k = 0; k < 8; ++k)
                    put(p[k]);
            } else {
                std::memcpy(q, &nWord, sizeof(nWord));
                q += 8;
            }
        }
        for (; p < pEnd; ++p)
            put(*p);
        nOut = static_cast<int>(q - pszOut);
        pszOut[nOut] = '\0';
        return nOut;
    }
    for (int i = 0; i < nLength; ++i) {
        BYTE cLetter = kEscape.aEncode[p[i]];
        if (cLetter == kNoEscape) {
            if (nOut + 1 >= nCapacity) return -1;
            pszOut[nOut++] = static_cast<char>(p[i]);
        } else {
            if (nOut + 2 >= nCapacity) return -1;
            pszOut[nOut++] = '\\';
            pszOut[nOut++] = static_cast<char>(cLetter);
        }
    }
    pszOut[nOut] = '\0';
    return nOut;
}

extern "C" int IXEscapedLength(const void* pData, int nLength) {
    if (pData == nullptr || nLength <= 0) return 0;
    const BYTE* p = static_cast<const BYTE*>(pData);
    int nOut = nLength;
    for (int i = 0; i < nLength; ++i) {
        if (kEscape.aEncode[p[i]] != kNoEscape) ++nOut;
    }
    return nOut;
}

extern "C" int IXUnescape(const char* pText, int nLength, void* pOut, int nCapacity) {
    if (pOut == nullptr || nCapacity < 0) return -1;
    if (pText == nullptr || nLength < 0) nLength = 0;
    BYTE* pDst = static_cast<BYTE*>(pOut);
    int nOut = 0;
    for (int i = 0; i < nLength; ++i) {
        BYTE c = static_cast<BYTE>(pText[i]);
        if (c == '\\') {
            if (++i >= nLength) return -1;
            int nByte = kEscape.aDecode[static_cast<BYTE>(pText[i])];
            if (nByte == kUndecodable) return -1;
            c = static_cast<BYTE>(nByte);
        }
        if (nOut >= nCapacity) return -1;
        pDst[nOut++] = c;
    }
    return nOut;
}

extern "C" int IXUnescapeStr(const char* pszText, void* pOut, int nCapacity) {
    if (pszText == nullptr) return -1;
    return IXUnescape(pszText, static_cast<int>(std::strlen(pszText)), pOut, nCapacity);
}

extern "C" int IXBase64Encode(const void* pData, int nLength, char* pszOut, int nCapacity) {
    if (pszOut == nullptr || nCapacity < 1) return -1;
    if (pData == nullptr || nLength <= 0) {
        *pszOut = '\0';
        return 0;
    }
    return clibBase64Encode(pData, nLength, pszOut, nCapacity);
}

extern "C" int IXBase64Decode(const char* pText, int nLength, void* pOut, int nCapacity) {
    if (pOut == nullptr || nCapacity < 0) return -1;
    if (pText == nullptr || nLength < 0) nLength = 0;
    BYTE* pDst = static_cast<BYTE*>(pOut);
    int nOut = 0;
    for (int i = 0; i < nLength; i += 4) {
        DWORD v = 0;
        int nPad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = i + k < nLength ? pText[i + k] : '=';
            BYTE b = 0;
            if (c == '=') {
                ++nPad;
            } else {
                b = kBase64Decode.a[static_cast<BYTE>(c)];
                if (b == kBase64Outside) b = 0;
            }
            v = (v << 6) | b;
        }
        if (nPad > 2) return -1;
        int nBytes = 3 - nPad;
        if (nOut + nBytes > nCapacity) return -1;
        pDst[nOut++] = static_cast<BYTE>(v >> 16);
        if (nBytes > 1) pDst[nOut++] = static_cast<BYTE>(v >> 8);
        if (nBytes > 2) pDst[nOut++] = static_cast<BYTE>(v);
    }
    return nOut;
}

extern "C" int IXBase64DecodeStr(const char* pszText, void* pOut, int nCapacity) {
    if (pszText == nullptr) return -1;
    while (IxfuncIsBlank(*pszText))
        ++pszText;
    size_t nLength = std::strlen(pszText);
    if (nLength % 4 != 0 || nLength > 0x7FFFFFFF) return -1;
    return IXBase64Decode(pszText, static_cast<int>(nLength), pOut, nCapacity);
}

extern "C" char* IXTo4X(const char* pszText, char* pszOut, int nSize) {
    if (pszOut == nullptr || nSize < 1) return pszOut;
    int nOut = 0;
    if (pszText != nullptr) {
        for (const BYTE* p = reinterpret_cast<const BYTE*>(pszText); *p != 0; ++p) {
            int aDigit[3] = {*p / 100, *p / 10 % 10, *p % 10};
            for (int k = 0; k < 3; ++k) {
                if (nOut >= nSize - 1) goto done;
                pszOut[nOut++] = static_cast<char>('0' + (aDigit[k] + k4XShift[k]) % 10);
            }
        }
    }
done:
    pszOut[nOut] = '\0';
    return pszOut;
}

extern "C" char* IXFrom4X(const char* pszText, char* pszOut, int nSize) {
    if (pszOut == nullptr || nSize < 1) return pszOut;
    int nOut = 0;
    if (pszText != nullptr) {
        size_t nLength = std::strlen(pszText);
        for (size_t i = 0; i + 3 <= nLength && nOut < nSize - 1; i += 3) {
            int nValue = 0;
            for (int k = 0; k < 3; ++k) {
                int nDigit = (pszText[i + k] - '0') % 10;
                if (nDigit < 0) nDigit += 10;
                nValue = nValue * 10 + (nDigit - k4XShift[k] + 10) % 10;
            }
            pszOut[nOut++] = static_cast<char>(nValue & 0xFF);
        }
    }
    pszOut[nOut] = '\0';
    return pszOut;
}

extern "C" int IXHexEncode(const void* pData, int nLength, char* pszOut) {
    if (pData == nullptr || pszOut == nullptr || nLength <= 0) return 0;
    const BYTE* p = static_cast<const BYTE*>(pData);
    for (int i = 0; i < nLength; ++i) {
        pszOut[2 * i] = kHexDigits[p[i] >> 4];
        pszOut[2 * i + 1] = kHexDigits[p[i] & 15];
    }
    return 2 * nLength;
}

extern "C" int IXHexDecode(const char* pszHex, int nLength, void* pOut) {
    if (pszHex == nullptr || pOut == nullptr || nLength <= 0) return 0;
    if (nLength % 2 != 0) return -1;
    BYTE* pDst = static_cast<BYTE*>(pOut);
    for (int i = 0; i < nLength; i += 2) {
        int nHigh = HexValue(pszHex[i]);
        int nLow = HexValue(pszHex[i + 1]);
        if (nHigh < 0 || nLow < 0) return -1;
        pDst[i / 2] = static_cast<BYTE>(nHigh << 4 | nLow);
    }
    return nLength / 2;
}

extern "C" int IXConvert936To950(const char* pszText, int nLength, char* pszOut, int nCapacity) {
    return clibGbToBig5(pszText, nLength, pszOut, nCapacity);
}

extern "C" int IXConvert950To936(const char* pszText, int nLength, char* pszOut, int nCapacity) {
    return clibBig5ToGb(pszText, nLength, pszOut, nCapacity);
}

extern "C" void IXConvertTextCodePage(char* pszText, int nSize, UINT nCodePage1, UINT nCodePage2,
                                      BOOL bReverse) {
    clibConvertChinese(pszText, nSize, nCodePage1, nCodePage2, bReverse);
}

extern "C" const void* IXMemChr(const void* pData, int nLength, int ch) {
    if (pData == nullptr || nLength <= 0) return nullptr;
    return std::memchr(pData, ch, static_cast<size_t>(nLength));
}

extern "C" const void* IXMemStr(const void* pData, int nLength, const char* pszNeedle) {
    if (pData == nullptr) return nullptr;
    if (pszNeedle == nullptr || *pszNeedle == '\0') return pData;
    if (nLength <= 0) return nullptr;
    size_t nNeedle = std::strlen(pszNeedle);
    if (nNeedle == 2) {
        // Line ends: the vector search for the first byte beats a general
        // substring search on texts where that byte is rare.
        const auto* p = static_cast<const char*>(pData);
        const char* pLast = p + nLength - 1;  // the first byte must have a second behind it
        while (p < pLast) {
            p = static_cast<const char*>(
                std::memchr(p, pszNeedle[0], static_cast<size_t>(pLast - p)));
            if (p == nullptr) return nullptr;
            if (p[1] == pszNeedle[1]) return p;
            ++p;
        }
        return nullptr;
    }
    return memmem(pData, static_cast<size_t>(nLength), pszNeedle, nNeedle);
}

extern "C" bool IXNextToken(const char** ppPos, int* pnRemain, char chSep, const char** ppToken,
                            int* pnTokenLength) {
    if (ppPos == nullptr || pnRemain == nullptr || *ppPos == nullptr || *pnRemain <= 0) {
        return false;
    }
    const char* pStart = *ppPos;
    int nRemain = *pnRemain;
    const char* pSep =
        static_cast<const char*>(std::memchr(pStart, chSep, static_cast<size_t>(nRemain)));
    int nToken = pSep != nullptr ? static_cast<int>(pSep - pStart) : nRemain;
    if (ppToken != nullptr) *ppToken = nToken > 0 ? pStart : nullptr;
    if (pnTokenLength != nullptr) *pnTokenLength = nToken;
    int nUsed = pSep != nullptr ? nToken + 1 : nToken;
    *pnRemain = nRemain - nUsed;
    *ppPos = *pnRemain > 0 ? pStart + nUsed : nullptr;
    return true;
}

extern "C" char* IXTrim(char* pszText) {
    if (pszText == nullptr) return nullptr;
    while (IxfuncIsBlank(*pszText))
        ++pszText;
    size_t n = std::strlen(pszText);
    while (n > 0 && IxfuncIsBlank(pszText[n - 1]))
        --n;
    pszText[n] = '\0';
    return pszText;
}

extern "C" int IXSplit(char* pszText, char chSep, bool bBrackets, char** ppParts, int nMax) {
    if (pszText == nullptr || ppParts == nullptr || nMax < 1) return -1;
    int nParts = 0;
    int nDepth = 0;
    char* pszPart = pszText;
    for (char* p = pszText;; ++p) {
        if (bBrackets && *p == '[') {
            ++nDepth;
            *p = ' ';
            continue;
        }
        if (bBrackets && *p == ']' && nDepth > 0) {
            --nDepth;
            *p = ' ';
            continue;
        }
        bool bEnd = *p == '\0';
        if (!bEnd && (*p != chSep || nDepth > 0)) continue;
        if (bEnd && nDepth > 0) return -1;
        if (nParts >= nMax) return -1;
        *p = '\0';
        ppParts[nParts++] = IXTrim(pszPart);
        if (bEnd) break;
        pszPart = p + 1;
    }
    return nParts;
}

extern "C" void IXParseBuildDate(const char* pszDate, DWORD* pdwDate) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (pdwDate == nullptr) return;
    *pdwDate = 0;
    if (pszDate == nullptr) return;
    char szText[260];
    size_t n = strnlen(pszDate, sizeof(szText) - 1);
    std::memcpy(szText, pszDate, n);
    szText[n] = '\0';

    char* pszBlank = std::strchr(szText, ' ');
    if (pszBlank == nullptr) return;
    *pszBlank = '\0';
    DWORD dwMonth = 13;
    for (int i = 0; i < 12; ++i) {
        if (strcasecmp(szText, kMonths[i]) == 0) dwMonth = static_cast<DWORD>(i + 1);
    }
    char* pszDay = pszBlank + 1;
    while (*pszDay == ' ')
        ++pszDay;
    char* pszYear = std::strchr(pszDay, ' ');
    if (pszYear == nullptr) {
        *pdwDate = dwMonth * 100;
        return;
    }
    DWORD dwDay = static_cast<DWORD>(std::atol(pszDay));
    DWORD dwYear = static_cast<DWORD>(std::atol(pszYear));
    *pdwDate = dwYear * 10000 + dwMonth * 100 + dwDay;
}

extern "C" void IXParseBuildTime(const char* pszTime, DWORD* pdwTime) {
    if (pdwTime == nullptr) return;
    *pdwTime = 0;
    if (pszTime == nullptr) return;
    const char* pszMinute = std::strchr(pszTime, ':');
    if (pszMinute == nullptr) return;
    ++pszMinute;
    const char* pszSecond = std::strchr(pszMinute, ':');
    DWORD dwSecond = pszSecond != nullptr ? static_cast<DWORD>(std::atol(pszSecond + 1)) : 0;
    *pdwTime = static_cast<DWORD>(std::atol(pszTime)) * 10000 +
               static_cast<DWORD>(std::atol(pszMinute)) * 100 + dwSecond;
}

extern "C" LONG IXMakeLocalTime(DWORD dwDate, DWORD dwTime) {
    return static_cast<LONG>(
        clibMakeTime(static_cast<int>(dwDate / 10000), static_cast<int>(dwDate / 100 % 100),
                     static_cast<int>(dwDate % 100), static_cast<int>(dwTime / 10000),
                     static_cast<int>(dwTime / 100 % 100), static_cast<int>(dwTime % 100)));
}

extern "C" LONG IXParseDateTime(const char* pszText) {
    if (pszText == nullptr) return 0;
    char szText[260];
    size_t n = strnlen(pszText, sizeof(szText) - 1);
    std::memcpy(szText, pszText, n);
    szText[n] = '\0';

    char* apParts[3];
    char* apDate[4];
    char* apTime[4];
    if (IXSplit(szText, ' ', false, apParts, 3) != 2) return 0;
    if (IXSplit(apParts[0], '-', false, apDate, 4) != 3) return 0;
    if (IXSplit(apParts[1], ':', false, apTime, 4) != 3) return 0;
    return static_cast<LONG>(
        clibMakeTime(IxfuncClampedNumber(apDate[0]), IxfuncClampedNumber(apDate[1]),
                     IxfuncClampedNumber(apDate[2]), IxfuncClampedNumber(apTime[0]),
                     IxfuncClampedNumber(apTime[1]), IxfuncClampedNumber(apTime[2])));
}

extern "C" int IXGbkCharLength(const BYTE* p, int nRemain) {
    if (p == nullptr || nRemain <= 0) return 0;
    BYTE b = p[0];
    if (b < 0x80) return 1;
    if (nRemain >= 2 && b >= 0xA0 && b <= 0xFE) return 2;
    if (b >= 0x81 && b <= 0xFE) {
        BYTE c = nRemain >= 2 ? p[1] : 0;
        if (nRemain >= 2 && ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE))) return 2;
        if (nRemain >= 4 && c >= '0' && c <= '9') return 4;
    }
    return 1;
}
