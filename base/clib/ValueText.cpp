#include "base/clib/ValueText.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clib/HexDigit.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextSplit.h"

using clib::HexDigitValue;
using clib::HexPairValue;

namespace {

// The text every failed hex formatting hands back instead of the buffer.
char g_szEmpty[1] = {'\0'};

constexpr int kWorkText = 260;  // copies of texts that are split
constexpr int kMaxArrayItems = 64;

// The bounds of a text without its leading and trailing blanks.
void TrimmedRange(const char* psz, const char*& pBegin, const char*& pEnd) {
    pBegin = psz;
    while (*pBegin == ' ')
        ++pBegin;
    pEnd = pBegin + std::strlen(pBegin);
    while (pEnd > pBegin && pEnd[-1] == ' ')
        --pEnd;
}

bool HasHexPrefix(const char* p, const char* pEnd) {
    return pEnd - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

uint64_t ReadHex(const char* p, const char* pEnd) {
    uint64_t v = 0;
    for (; p < pEnd; ++p)
        v = (v << 4) + static_cast<uint64_t>(static_cast<int64_t>(HexDigitValue(*p)));
    return v;
}

double PowerOfTen(int nDecimals) {
    static const double kSmall[] = {1.0, 10.0, 100.0, 1000.0};
    if (nDecimals >= 0 && nDecimals <= 3) return kSmall[nDecimals];
    return std::pow(10.0, nDecimals);
}

int ToFixed(int nDecimals, double dValue) {
    if (dValue == 0) return 0;
    double dScaled = std::fabs(dValue) * PowerOfTen(nDecimals) + 0.5;
    // Out-of-range values give the nearest limit instead of undefined bits.
    int nFixed = dScaled >= 2147483647.0 ? INT32_MAX : static_cast<int>(dScaled);
    return dValue < 0 ? -nFixed : nFixed;
}

char* FormatDecimals(char* pszBuffer, int nSize, int nDecimals, BOOL bPlus, double dValue) {
    char szFormat[kWorkText];
    clibSafeSprintf(szFormat, sizeof(szFormat), bPlus ? "%%+.%df" : "%%.%df", nDecimals);
    // The format is built from a decimal count only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    clibSafeSprintf(pszBuffer, nSize, szFormat, dValue);
#pragma GCC diagnostic pop
    return pszBuffer;
}

// Splits a copy of the text at commas; the item count or what clibSplitStr
// reports.
int SplitCommaList(const char* psz, char* pszWork, char** ppItems) {
    clibSafeSprintf(pszWork, kWorkText, "%s", psz);
    return clibSplitStr(pszWork, ',', FALSE, ppItems, kMaxArrayItems);
}

template <class T, class F>
int ParseArray(const char* psz, T* pValues, int nMax, F parse) {
    if (psz == nullptr || pValues == nullptr) return 0;
    char szWork[kWorkText];
    char* items[kMaxArrayItems];
    int nItems = SplitCommaList(psz, szWork, items);
    if (nItems < 0) return 0;
    if (nItems > nMax || nItems == kMaxArrayItems) return -1;
    int nStored = 0;
    for (int i = 0; i < nItems; ++i) {
        if (items[i][0] != '\0') pValues[nStored++] = parse(items[i]);
    }
    return nStored;
}

template <class T>
char* FormatArray(const T* pValues, int nCount, BOOL bHex, const char* pszDecimal, char* pszBuffer,
                  int nSize) {
    if (pszBuffer == nullptr || nSize < 1) return pszBuffer;
    clibSafeSprintf(pszBuffer, nSize, "[");
    for (int i = 0; i < nCount && pValues != nullptr; ++i) {
        if (i > 0) clibSafeCatPrintf(pszBuffer, nSize, ",");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        clibSafeCatPrintf(pszBuffer, nSize, bHex ? "%08X" : pszDecimal, pValues[i]);
#pragma GCC diagnostic pop
    }
    clibSafeCatPrintf(pszBuffer, nSize, "]");
    return pszBuffer;
}

// Two numbers "%d,%d"; the ones not given stay 0.
void ReadPair(const char* psz, LONG& a, LONG& b) {
    a = b = 0;
    if (psz == nullptr) return;
    int x = 0, y = 0;
    int n = std::sscanf(psz, "%d,%d", &x, &y);
    if (n >= 1) a = x;
    if (n >= 2) b = y;
}

char* WritePair(LONG a, LONG b, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "%d,%d", a, b);
    return pszBuffer;
}

}  // namespace

// Integers to text.

extern "C" char* clibByteToStr(BYTE nValue, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "%d", nValue);
    return pszBuffer;
}

extern "C" char* clibWordToStr(WORD nValue, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "%u", nValue);
    return pszBuffer;
}

extern "C" char* clibUIntToStr(UINT nValue, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "%u", nValue);
    return pszBuffer;
}

extern "C" char* clibDWordToStr(DWORD nValue, char* pszBuffer, int nSize) {
    return clibUIntToStr(nValue, pszBuffer, nSize);
}

extern "C" char* clibULongToStr(ULONG nValue, char* pszBuffer, int nSize) {
    return clibUIntToStr(nValue, pszBuffer, nSize);
}

extern "C" char* clibUInt32ToStr(uint32_t nValue, char* pszBuffer, int nSize) {
    return clibUIntToStr(nValue, pszBuffer, nSize);
}

extern "C" char* clibIntToStr(int nValue, char* pszBuffer, int nSize, BOOL bPlus) {
    clibSafeSprintf(pszBuffer, nSize, bPlus ? "%+d" : "%d", nValue);
    return pszBuffer;
}

extern "C" char* clibShortToStr(short nValue, char* pszBuffer, int nSize, BOOL bPlus) {
    return clibIntToStr(nValue, pszBuffer, nSize, bPlus);
}

extern "C" char* clibInt32ToStr(int32_t nValue, char* pszBuffer, int nSize, BOOL bPlus) {
    return clibIntToStr(nValue, pszBuffer, nSize, bPlus);
}

extern "C" char* clibLongToStr(LONG nValue, char* pszBuffer, int nSize, BOOL bPlus) {
    return clibIntToStr(nValue, pszBuffer, nSize, bPlus);
}

extern "C" char* clibInt64ToStr(int64_t nValue, char* pszBuffer, int nSize, BOOL bPlus) {
    clibSafeSprintf(pszBuffer, nSize, bPlus ? "%+" PRId64 : "%" PRId64, nValue);
    return pszBuffer;
}

extern "C" char* clibUInt64ToStr(uint64_t nValue, char* pszBuffer, int nSize, BOOL bPlus) {
    clibSafeSprintf(pszBuffer, nSize, bPlus ? "+%" PRIu64 : "%" PRIu64, nValue);
    return pszBuffer;
}

extern "C" char* clibUIntToHexStr(UINT nValue, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "0X%X", nValue);
    return pszBuffer;
}

extern "C" char* clibFloatToStr(int nDecimals, char* pszBuffer, int nSize, BOOL bPlus,
                                float fValue) {
    return FormatDecimals(pszBuffer, nSize, nDecimals, bPlus, fValue);
}

extern "C" char* clibDoubleToStr(int nDecimals, char* pszBuffer, int nSize, BOOL bPlus,
                                 double dValue) {
    return FormatDecimals(pszBuffer, nSize, nDecimals, bPlus, dValue);
}

// Text to integers.

extern "C" LONG clibAtol(const char* psz) {
    if (psz == nullptr) return 0;
    return static_cast<LONG>(static_cast<uint32_t>(std::strtoll(psz, nullptr, 10)));
}

extern "C" LONG clibStrToLong(const char* psz) {
    return clibAtol(psz);
}

extern "C" UINT clibStrToUInt(const char* psz) {
    if (psz == nullptr) return 0;
    const char *p, *pEnd;
    TrimmedRange(psz, p, pEnd);
    if (HasHexPrefix(p, pEnd)) return static_cast<UINT>(ReadHex(p + 2, pEnd));
    // strtoull takes a leading "-" as negation modulo 2^64.
    return static_cast<UINT>(std::strtoull(p, nullptr, 10));
}

extern "C" int64_t clibStrToInt64(const char* psz) {
    if (psz == nullptr) return 0;
    const char *p, *pEnd;
    TrimmedRange(psz, p, pEnd);
    if (HasHexPrefix(p, pEnd)) return static_cast<int64_t>(ReadHex(p + 2, pEnd));
    uint64_t v = 0;
    bool bNegative = false;
    for (; p < pEnd; ++p) {
        if (*p == '+') continue;
        if (*p == '-') {
            bNegative = !bNegative;
            continue;
        }
        v = v * 10 + static_cast<uint64_t>(static_cast<int64_t>(*p - '0'));
    }
    return static_cast<int64_t>(bNegative ? 0 - v : v);
}

extern "C" uint64_t clibStrToUInt64(const char* psz) {
    if (psz == nullptr) return 0;
    const char *p, *pEnd;
    TrimmedRange(psz, p, pEnd);
    if (HasHexPrefix(p, pEnd)) return ReadHex(p + 2, pEnd);
    uint64_t v = 0;
    for (; p < pEnd; ++p)
        v = v * 10 + static_cast<uint64_t>(static_cast<int64_t>(*p - '0'));
    return v;
}

extern "C" UINT clibHexToUInt(const char* pszHex, int nDigits) {
    if (pszHex == nullptr || nDigits <= 0) return 0;
    UINT v = 0;
    int i = 0;
    if (nDigits % 2 != 0) v = static_cast<UINT>(HexDigitValue(pszHex[i++]));
    for (; i + 1 < nDigits; i += 2)
        v = (v << 8) + HexPairValue(pszHex + i);
    return v;
}

// Fixed point, decimals and divisors.

extern "C" int clibFloatToFixed(int nDecimals, float fValue) {
    // Widened first: the float's exact value decides, as stored.
    return ToFixed(nDecimals, static_cast<double>(fValue));
}

extern "C" int clibDoubleToFixed(int nDecimals, double dValue) {
    return ToFixed(nDecimals, dValue);
}

extern "C" float clibFixedToFloat(int nValue, int nDecimals) {
    return static_cast<float>(nValue / PowerOfTen(nDecimals));
}

extern "C" double clibFixedToDouble(int nValue, int nDecimals) {
    return nValue / PowerOfTen(nDecimals);
}

extern "C" double clibRoundHalfUp(int nDecimals, double dValue) {
    double f = PowerOfTen(nDecimals);
    double r = std::floor((5.0 / (10.0 * f) + dValue) * f);
    double c = std::floor(dValue * f);
    return r - c >= 1.0 ? r / f : c / f;
}

extern "C" int clibGcd(int a, int b) {
    if (a < 2 || b < 2) return 1;
    while (b != 0) {
        int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

extern "C" int clibLcm(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b) /
                            static_cast<uint32_t>(clibGcd(a, b)));
}

extern "C" int clibGcdOfArray(const int* pValues, int nCount) {
    if (pValues == nullptr || nCount <= 0) return 1;
    int g = pValues[0];
    for (int i = 1; i < nCount; ++i) {
        if (g < 2 || pValues[i] < 2) return 1;
        g = clibGcd(g, pValues[i]);
        if (g == 1) return 1;
    }
    return g;
}

extern "C" int clibLcmOfArray(const int* pValues, int nCount) {
    if (pValues == nullptr || nCount <= 0) return 1;
    int l = 1;
    for (int i = 0; i < nCount; ++i)
        l = clibLcm(l, pValues[i]);
    return l;
}

// Versions.

extern "C" WORD clibStrToVersion(const char* psz, WORD* pwBuild) {
    if (pwBuild != nullptr) *pwBuild = 0;
    if (psz == nullptr) return 0;
    char szWork[kWorkText];
    clibSafeSprintf(szWork, sizeof(szWork), "%s", psz);
    char* items[3] = {};
    int n = clibSplitStr(szWork, '.', FALSE, items, 3);
    if (n < 0) return 0;
    int nMajor = n >= 1 ? std::atoi(items[0]) : 0;
    int nMinor = n >= 2 ? std::atoi(items[1]) : 0;
    if (n >= 2 && std::strlen(items[1]) == 1) nMinor *= 10;
    int nBuild = n >= 3 ? std::atoi(items[2]) : 0;
    if (pwBuild != nullptr) *pwBuild = static_cast<WORD>(nBuild);
    return static_cast<WORD>((nMajor << 8) + nMinor);
}

extern "C" DWORD clibStrToVersionEx(const char* psz) {
    if (psz == nullptr) return 0;
    WORD wBuild = 0;
    WORD wVersion = clibStrToVersion(psz, &wBuild);
    return (static_cast<DWORD>(wBuild) << 16) | wVersion;
}

extern "C" char* clibVersionToStr(WORD wVersion, WORD wBuild, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "%d.%02d.%d", wVersion >> 8, wVersion & 0xFF, wBuild);
    return pszBuffer;
}

extern "C" char* clibVersionExToStr(DWORD dwVersion, char* pszBuffer, int nSize) {
    return clibVersionToStr(static_cast<WORD>(dwVersion & 0xFFFF),
                            static_cast<WORD>(dwVersion >> 16), pszBuffer, nSize);
}

extern "C" WORD clibFloatToVersion(float fValue) {
    int nMajor = static_cast<int>(fValue);
    int nMinor = static_cast<int>((fValue - nMajor) * 100 + 0.5f);
    return static_cast<WORD>((nMajor << 8) | (nMinor & 0xFF));
}

extern "C" int clibCompareVersionEx(DWORD a, DWORD b) {
    int nMajor = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    if (nMajor != 0) return nMajor;
    int nMinor = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    if (nMinor != 0) return nMinor;
    return static_cast<int>(a >> 16) - static_cast<int>(b >> 16);
}

// Hex and raw bytes.

extern "C" char* clibBinToHex(const void* pData, int nLength, char* pszBuffer, int nSize) {
    if (nLength < 0 || (pData == nullptr && nLength > 0)) nLength = 0;
    if (pszBuffer == nullptr || nSize < 2 * nLength + 1) {
        if (pszBuffer != nullptr && nSize >= 1) pszBuffer[0] = '\0';
        return g_szEmpty;
    }
    const BYTE* p = static_cast<const BYTE*>(pData);
    for (int i = 0; i < nLength; ++i) {
        pszBuffer[2 * i] = clib::kUpperHex[p[i] >> 4];
        pszBuffer[2 * i + 1] = clib::kUpperHex[p[i] & 0x0F];
    }
    pszBuffer[2 * nLength] = '\0';
    return pszBuffer;
}

extern "C" int clibHexToBinN(const char* pHex, int nDigits, void* pBuffer, int nSize) {
    if (pHex == nullptr || pBuffer == nullptr || nDigits <= 0 || nDigits % 2 != 0) return 0;
    int nBytes = nDigits / 2;
    if (nBytes > nSize) return 0;
    BYTE* p = static_cast<BYTE*>(pBuffer);
    for (int i = 0; i < nBytes; ++i)
        p[i] = HexPairValue(pHex + 2 * i);
    return nBytes;
}

extern "C" int clibHexToBin(const char* pszHex, void* pBuffer, int nSize) {
    if (pszHex == nullptr) return 0;
    size_t nLen = std::strlen(pszHex);
    if (nLen > INT32_MAX) return 0;
    return clibHexToBinN(pszHex, static_cast<int>(nLen), pBuffer, nSize);
}

extern "C" char* clibBin16ToHex(const clibBin16* pValue, char* pszBuffer, int nSize) {
    if (pValue == nullptr || pszBuffer == nullptr || nSize <= 32) return g_szEmpty;
    return clibBinToHex(pValue->bytes, sizeof(pValue->bytes), pszBuffer, nSize);
}

extern "C" clibBin16 clibHexToBin16(const char* pszHex) {
    clibBin16 value = {};
    if (pszHex != nullptr && std::strlen(pszHex) == 32) {
        clibHexToBinN(pszHex, 32, value.bytes, sizeof(value.bytes));
    }
    return value;
}

extern "C" char* clibIntArrayToStr(const int* pValues, int nCount, BOOL bHex, char* pszBuffer,
                                   int nSize) {
    return FormatArray(pValues, nCount, bHex, "%d", pszBuffer, nSize);
}

extern "C" char* clibUIntArrayToStr(const UINT* pValues, int nCount, BOOL bHex, char* pszBuffer,
                                    int nSize) {
    return FormatArray(pValues, nCount, bHex, "%u", pszBuffer, nSize);
}

extern "C" int clibStrToIntArray(const char* psz, int* pValues, int nMax) {
    return ParseArray(psz, pValues, nMax, [](const char* p) { return clibAtol(p); });
}

extern "C" int clibStrToUIntArray(const char* psz, UINT* pValues, int nMax) {
    return ParseArray(psz, pValues, nMax, [](const char* p) { return clibStrToUInt(p); });
}

// Booleans, colours, rectangles and character classes.

extern "C" BOOL clibStrToBool(const char* psz) {
    if (psz == nullptr) return FALSE;
    return strcasecmp(psz, "YES") == 0 || strcasecmp(psz, "TRUE") == 0 ||
           std::strcmp(psz, "1") == 0;
}

extern "C" char* clibBoolToStr(BOOL bValue, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "%s", bValue ? "YES" : "NO");
    return pszBuffer;
}

extern "C" COLORREF clibStrToColor(const char* psz) {
    if (psz == nullptr) return 0;
    if (psz[0] == '0' && (psz[1] == 'x' || psz[1] == 'X')) psz += 2;
    if (strncasecmp(psz, "RGB", 3) == 0) {
        int r, g, b;
        if (std::sscanf(psz + 3, "(%d,%d,%d)", &r, &g, &b) != 3) return 0;
        return static_cast<COLORREF>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
    }
    size_t nLen = std::strlen(psz);
    if (nLen != 6 && nLen != 8) return 0;
    COLORREF crTop = 0;
    if (nLen == 8) {
        crTop = static_cast<COLORREF>(HexPairValue(psz)) << 24;
        psz += 2;
    }
    return crTop | HexPairValue(psz) | static_cast<COLORREF>(HexPairValue(psz + 2)) << 8 |
           static_cast<COLORREF>(HexPairValue(psz + 4)) << 16;
}

extern "C" char* clibColorToStr(COLORREF crValue, char* pszBuffer, int nSize) {
    unsigned r = crValue & 0xFF, g = (crValue >> 8) & 0xFF, b = (crValue >> 16) & 0xFF;
    unsigned a = crValue >> 24;
    if (a == 0) {
        clibSafeSprintf(pszBuffer, nSize, "%02X%02X%02X", r, g, b);
    } else {
        clibSafeSprintf(pszBuffer, nSize, "%02X%02X%02X%02X", a, r, g, b);
    }
    return pszBuffer;
}

extern "C" RECT clibStrToRect(const char* psz) {
    RECT rc = {0, 0, 0, 0};
    if (psz == nullptr) return rc;
    int v[4] = {0, 0, 0, 0};
    std::sscanf(psz, "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]);
    // The stored order is left, right, top, bottom.
    rc.left = v[0];
    rc.right = v[1];
    rc.top = v[2];
    rc.bottom = v[3];
    return rc;
}

extern "C" char* clibRectToStr(const RECT* pRect, char* pszBuffer, int nSize) {
    if (pRect == nullptr) return pszBuffer;
    clibSafeSprintf(pszBuffer, nSize, "%d,%d,%d,%d", pRect->left, pRect->right, pRect->top,
                    pRect->bottom);
    return pszBuffer;
}

extern "C" POINT clibStrToPoint(const char* psz) {
    POINT pt;
    ReadPair(psz, pt.x, pt.y);
    return pt;
}

extern "C" char* clibPointToStr(const POINT* pPoint, char* pszBuffer, int nSize) {
    return pPoint != nullptr ? WritePair(pPoint->x, pPoint->y, pszBuffer, nSize) : pszBuffer;
}

extern "C" SIZE clibStrToSize(const char* psz) {
    SIZE sz;
    ReadPair(psz, sz.cx, sz.cy);
    return sz;
}

extern "C" char* clibSizeToStr(const SIZE* pSize, char* pszBuffer, int nSize) {
    return pSize != nullptr ? WritePair(pSize->cx, pSize->cy, pszBuffer, nSize) : pszBuffer;
}

extern "C" BOOL clibCheckChars(const char* psz, int nClass) {
    if (psz == nullptr) return TRUE;
    int nDots = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(psz); *p; ++p) {
        unsigned char c = *p;
        bool bDigit = c >= '0' && c <= '9';
        bool bLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (c == '.') ++nDots;
        bool bOk;
        switch (nClass) {
            case CLIB_CHARS_DIGITS:
                bOk = bDigit;
                break;
            case CLIB_CHARS_LETTERS:
                bOk = bLetter;
                break;
            case CLIB_CHARS_ALNUM:
                bOk = bDigit || bLetter;
                break;
            case CLIB_CHARS_DECIMAL:
                bOk = bDigit || (c == '.' && nDots <= 1);
                break;
            case CLIB_CHARS_MAIL:
                bOk = bDigit || bLetter || c == '.' || c == '@';
                break;
            case CLIB_CHARS_ADDRESS:
                bOk = bDigit || (c == '.' && nDots <= 3);
                break;
            default:
                bOk = true;
                break;
        }
        if (!bOk) return FALSE;
    }
    return TRUE;
}
