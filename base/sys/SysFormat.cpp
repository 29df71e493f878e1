// The library's own bounded formatter and the printf family over it.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/sys/SysApi.h"

namespace {

constexpr int kUnboundedSize = 0x7FFFFFFF;
constexpr int kConversionText = 128;  // at most 127 characters of one conversion
constexpr const char kNullText[] = "<null>";

enum Length {
    kLenNone,
    kLenChar,
    kLenShort,
    kLenLong,
    kLenLongLong,
    kLenMax,
    kLenSize,
    kLenPtrDiff,
    kLenLongDouble
};

// One parsed conversion.
struct Conversion {
    char szFlags[8];  // each flag once, as written
    bool bLeft;       // "-"
    bool bZero;       // "0"
    int nWidth;       // -1: none
    int nPrecision;   // -1: none
    Length length;
    char chConversion;
};

struct Output {
    char* pBuffer;
    int nSize;
    int nCount;
};

// Writes one character; false when the count has already reached the size.
bool Put(Output* pOut, char ch) {
    if (pOut->nCount >= pOut->nSize) return false;
    pOut->pBuffer[pOut->nCount++] = ch;
    return true;
}

bool IsFlag(char ch) {
    return ch != '\0' && std::strchr("#+- 0'", ch) != nullptr;
}

// Reads a decimal number or "*" (taken from the arguments) into *pnValue;
// false when neither is there.
bool ReadCount(const char** ppsz, va_list* pArgs, int* pnValue) {
    if (**ppsz == '*') {
        (*ppsz)++;
        *pnValue = va_arg(*pArgs, int);
        return true;
    }
    if (**ppsz < '0' || **ppsz > '9') return false;
    long long nValue = 0;
    while (**ppsz >= '0' && **ppsz <= '9') {
        if (nValue < INT_MAX) nValue = nValue * 10 + (**ppsz - '0');
        (*ppsz)++;
    }
    *pnValue = nValue > INT_MAX ? INT_MAX : static_cast<int>(nValue);
    return true;
}

Length ReadLength(const char** ppsz) {
    const char* p = *ppsz;
    Length length = kLenNone;
    switch (*p) {
        case 'h':
            length = p[1] == 'h' ? kLenChar : kLenShort;
            p += p[1] == 'h' ? 2 : 1;
            break;
        case 'l':
            length = p[1] == 'l' ? kLenLongLong : kLenLong;
            p += p[1] == 'l' ? 2 : 1;
            break;
        case 'q':
            length = kLenLongLong;
            p++;
            break;
        case 'j':
            length = kLenMax;
            p++;
            break;
        case 'z':
            length = kLenSize;
            p++;
            break;
        case 't':
            length = kLenPtrDiff;
            p++;
            break;
        case 'L':
            length = kLenLongDouble;
            p++;
            break;
        case 'F':  // far and near pointers: nothing to do here
        case 'N':
            p++;
            break;
        default:
            break;
    }
    *ppsz = p;
    return length;
}

// Parses after the "%"; false when the format ends inside the conversion.
bool ParseConversion(const char** ppsz, va_list* pArgs, Conversion* pConv) {
    std::memset(pConv, 0, sizeof(*pConv));
    const char* p = *ppsz;
    size_t nFlags = 0;
    for (; IsFlag(*p); p++) {
        if (std::strchr(pConv->szFlags, *p) == nullptr && nFlags + 1 < sizeof(pConv->szFlags)) {
            pConv->szFlags[nFlags++] = *p;
        }
        if (*p == '-') pConv->bLeft = true;
        if (*p == '0') pConv->bZero = true;
    }
    pConv->nWidth = -1;
    int nValue = 0;
    if (ReadCount(&p, pArgs, &nValue)) {
        // A negative width from the arguments means left alignment.
        if (nValue < 0) {
            if (!pConv->bLeft) pConv->szFlags[nFlags++] = '-';
            pConv->bLeft = true;
            nValue = nValue == INT_MIN ? INT_MAX : -nValue;
        }
        pConv->nWidth = nValue;
    }
    pConv->nPrecision = -1;
    if (*p == '.') {
        p++;
        // "." alone is a precision of 0; a negative one from the arguments is none.
        if (!ReadCount(&p, pArgs, &nValue)) nValue = 0;
        pConv->nPrecision = nValue < 0 ? -1 : nValue;
    }
    pConv->length = ReadLength(&p);
    pConv->chConversion = *p;
    if (*p == '\0') return false;
    *ppsz = p + 1;
    return true;
}

// The conversion rebuilt for the platform's formatted print, with "*" counts
// resolved and the length given as pszLength.
void BuildText(const Conversion& conv, const char* pszLength, char* pszText) {
    int n = std::snprintf(pszText, kConversionText, "%%%s", conv.szFlags);
    if (conv.nWidth >= 0) n += std::snprintf(pszText + n, kConversionText - n, "%d", conv.nWidth);
    if (conv.nPrecision >= 0) {
        n += std::snprintf(pszText + n, kConversionText - n, ".%d", conv.nPrecision);
    }
    std::snprintf(pszText + n, kConversionText - n, "%s%c", pszLength, conv.chConversion);
}

long long FetchSigned(Length length, va_list* pArgs) {
    switch (length) {
        case kLenChar:
            return static_cast<signed char>(va_arg(*pArgs, int));
        case kLenShort:
            return static_cast<short>(va_arg(*pArgs, int));
        case kLenLong:
            return va_arg(*pArgs, long);
        case kLenLongLong:
            return va_arg(*pArgs, long long);
        case kLenMax:
            return va_arg(*pArgs, intmax_t);
        case kLenSize:
            return static_cast<long long>(va_arg(*pArgs, size_t));
        case kLenPtrDiff:
            return va_arg(*pArgs, ptrdiff_t);
        default:
            return va_arg(*pArgs, int);
    }
}

unsigned long long FetchUnsigned(Length length, va_list* pArgs) {
    switch (length) {
        case kLenChar:
            return static_cast<unsigned char>(va_arg(*pArgs, unsigned int));
        case kLenShort:
            return static_cast<unsigned short>(va_arg(*pArgs, unsigned int));
        case kLenLong:
            return va_arg(*pArgs, unsigned long);
        case kLenLongLong:
            return va_arg(*pArgs, unsigned long long);
        case kLenMax:
            return va_arg(*pArgs, uintmax_t);
        case kLenSize:
            return va_arg(*pArgs, size_t);
        case kLenPtrDiff:
            return static_cast<unsigned long long>(va_arg(*pArgs, ptrdiff_t));
        default:
            return va_arg(*pArgs, unsigned int);
    }
}

// "%n": stores the count written so far.
void StoreCount(Length length, int nCount, va_list* pArgs) {
    void* p = va_arg(*pArgs, void*);
    if (p == nullptr) return;
    switch (length) {
        case kLenChar:
            *static_cast<signed char*>(p) = static_cast<signed char>(nCount);
            break;
        case kLenShort:
            *static_cast<short*>(p) = static_cast<short>(nCount);
            break;
        case kLenLong:
            *static_cast<long*>(p) = nCount;
            break;
        case kLenLongLong:
            *static_cast<long long*>(p) = nCount;
            break;
        case kLenMax:
            *static_cast<intmax_t*>(p) = nCount;
            break;
        case kLenSize:
            *static_cast<size_t*>(p) = static_cast<size_t>(nCount);
            break;
        case kLenPtrDiff:
            *static_cast<ptrdiff_t*>(p) = nCount;
            break;
        default:
            *static_cast<int*>(p) = nCount;
            break;
    }
}

// A text conversion: the width pads, the precision is not applied.
void PutText(Output* pOut, const Conversion& conv, const char* pszText) {
    if (pszText == nullptr) pszText = kNullText;
    size_t nLen = std::strlen(pszText);
    size_t nFill = conv.nWidth >= 0 && nLen < static_cast<size_t>(conv.nWidth)
                       ? static_cast<size_t>(conv.nWidth) - nLen
                       : 0;
    char chFill = !conv.bLeft && conv.bZero ? '0' : ' ';
    if (!conv.bLeft) {
        for (size_t i = 0; i < nFill; i++) {
            if (!Put(pOut, chFill)) return;
        }
    }
    for (size_t i = 0; i < nLen; i++) {
        if (!Put(pOut, pszText[i])) return;
    }
    if (conv.bLeft) {
        for (size_t i = 0; i < nFill; i++) {
            if (!Put(pOut, ' ')) return;
        }
    }
}

// Hands one conversion and its argument to the platform's bounded print.
// False when it reports an error.
template <typename T>
bool PutPrinted(Output* pOut, const char* pszText, T value) {
    size_t nRoom = static_cast<size_t>(pOut->nSize - pOut->nCount);
    int n = std::snprintf(pOut->pBuffer + pOut->nCount, nRoom, pszText, value);
    if (n < 0) return false;
    pOut->nCount = n > pOut->nSize - pOut->nCount ? pOut->nSize : pOut->nCount + n;
    return true;
}

// Formats one conversion; false for a failure of the platform's print.
bool PutConversion(Output* pOut, const Conversion& conv, const char* pszStart, const char* pszEnd,
                   va_list* pArgs) {
    char szText[kConversionText];
    switch (conv.chConversion) {
        case 'c':
        case 'C':
            Put(pOut, static_cast<char>(va_arg(*pArgs, int)));
            return true;
        case 's':
        case 'S':
            PutText(pOut, conv, va_arg(*pArgs, const char*));
            return true;
        case 'd':
        case 'i':
            BuildText(conv, "ll", szText);
            return PutPrinted(pOut, szText, FetchSigned(conv.length, pArgs));
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            BuildText(conv, "ll", szText);
            return PutPrinted(pOut, szText, FetchUnsigned(conv.length, pArgs));
        case 'e':
        case 'f':
        case 'g':
        case 'E':
        case 'G':
        case 'a':
        case 'A':
            if (conv.length == kLenLongDouble) {
                BuildText(conv, "L", szText);
                return PutPrinted(pOut, szText, va_arg(*pArgs, long double));
            }
            BuildText(conv, "", szText);
            return PutPrinted(pOut, szText, va_arg(*pArgs, double));
        case 'p':
            BuildText(conv, "", szText);
            return PutPrinted(pOut, szText, va_arg(*pArgs, void*));
        case 'n':
            StoreCount(conv.length, pOut->nCount, pArgs);
            return true;
        default:
            // No argument belongs to an unknown conversion: its text stands as written.
            for (const char* p = pszStart; p < pszEnd; p++) {
                if (!Put(pOut, *p)) break;
            }
            return true;
    }
}

int Format(Output* pOut, const char* pszFormat, va_list* pArgs) {
    const char* p = pszFormat;
    while (*p != '\0') {
        if (*p != '%' || p[1] == '%') {
            if (!Put(pOut, *p)) return -1;
            p += *p == '%' ? 2 : 1;
            continue;
        }
        const char* pszStart = p++;
        Conversion conv;
        if (!ParseConversion(&p, pArgs, &conv)) break;
        if (!PutConversion(pOut, conv, pszStart, p, pArgs)) return -1;
        if (pOut->nCount >= pOut->nSize) return -1;
    }
    if (pOut->nCount >= pOut->nSize) return -1;
    pOut->pBuffer[pOut->nCount] = '\0';
    return pOut->nCount;
}

}  // namespace

extern "C" int clibPrintf(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int nResult = clibVPrintf(pszFormat, args);
    va_end(args);
    return nResult;
}

extern "C" int clibVPrintf(const char* pszFormat, va_list args) {
    if (pszFormat == nullptr) return -1;
    return std::vprintf(pszFormat, args);
}

extern "C" int clibVFormat(char** ppszBuffer, int nSize, const char* pszFormat, va_list args) {
    if (ppszBuffer == nullptr) return clibVPrintf(pszFormat, args);
    if (*ppszBuffer == nullptr || pszFormat == nullptr || nSize <= 0) return -1;
    Output out = {*ppszBuffer, nSize, 0};
    va_list work;
    va_copy(work, args);
    int nResult = Format(&out, pszFormat, &work);
    va_end(work);
    // A text that does not fit is still left terminated, cut at the size.
    if (nResult < 0) out.pBuffer[out.nCount < nSize ? out.nCount : nSize - 1] = '\0';
    return nResult;
}

extern "C" int clibSprintf(char* pszBuffer, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int nResult = clibVFormat(&pszBuffer, kUnboundedSize, pszFormat, args);
    va_end(args);
    return nResult;
}

extern "C" int clibVSprintf(char* pszBuffer, const char* pszFormat, va_list args) {
    return clibVFormat(&pszBuffer, kUnboundedSize, pszFormat, args);
}

extern "C" int clibSnprintf(char* pszBuffer, int nSize, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int nResult = clibVFormat(&pszBuffer, nSize, pszFormat, args);
    va_end(args);
    return nResult;
}

extern "C" int clibVSnprintf(char* pszBuffer, int nSize, const char* pszFormat, va_list args) {
    return clibVFormat(&pszBuffer, nSize, pszFormat, args);
}
