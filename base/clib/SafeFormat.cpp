#include "base/clib/SafeFormat.h"

#include <cstdio>
#include <cstring>

namespace {

// The bounded print reports the full length; a count equal to the room means
// the last character was cut, so the caller sees room-1 then.
int Clamp(char* pszBuffer, int nRoom, int nCount) {
    if (nCount < 0 || nCount == nRoom) {
        pszBuffer[nRoom - 1] = '\0';
        return nRoom - 1;
    }
    return nCount;
}

}  // namespace

extern "C" int clibSafeVSprintf(char* pszBuffer, int nSize, const char* pszFormat, va_list args) {
    if (nSize < 1 || pszBuffer == nullptr) return 0;
    int nCount = std::vsnprintf(pszBuffer, static_cast<size_t>(nSize), pszFormat, args);
    return Clamp(pszBuffer, nSize, nCount);
}

extern "C" int clibSafeSprintf(char* pszBuffer, int nSize, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int nResult = clibSafeVSprintf(pszBuffer, nSize, pszFormat, args);
    va_end(args);
    return nResult;
}

extern "C" int clibSafeCatPrintf(char* pszBuffer, int nSize, const char* pszFormat, ...) {
    if (nSize <= 0 || pszBuffer == nullptr) return 0;
    int nUsed = static_cast<int>(strnlen(pszBuffer, static_cast<size_t>(nSize)));
    if (nUsed >= nSize - 1) return 0;
    int nRoom = nSize - nUsed;
    va_list args;
    va_start(args, pszFormat);
    int nCount = std::vsnprintf(pszBuffer + nUsed, static_cast<size_t>(nRoom), pszFormat, args);
    va_end(args);
    return Clamp(pszBuffer + nUsed, nRoom, nCount);
}
