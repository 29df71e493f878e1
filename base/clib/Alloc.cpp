#include "base/clib/Alloc.h"

#include <string.h>
#include <cstdlib>

#include <cstring>

#include "base/clib/Verify.h"

extern "C" void* clibMalloc(size_t nSize, const char*, int) {
    return std::malloc(nSize);
}

extern "C" void* clibRealloc(void* p, size_t nSize, const char*, int) {
    return std::realloc(p, nSize);
}

extern "C" void clibFree(void* p, const char*, int) {
    std::free(p);
}

extern "C" char* clibStrDup(const char* psz, const char*, int) {
    if (psz == nullptr) return nullptr;
    return strdup(psz);
}

extern "C" void* clibAllocBlock(int nSize) {
    if (nSize <= 0) return nullptr;
    return clibMalloc(static_cast<size_t>(nSize), __FILE__, __LINE__);
}

extern "C" void* clibFreeBlock(void* p) {
    if (p != nullptr) clibFree(p, __FILE__, __LINE__);
    return nullptr;
}

extern "C" void* clibMemDup(const void* pData, int nLen) {
    if (nLen <= 0) return nullptr;
    void* lpTarget = clibMalloc(static_cast<size_t>(nLen), __FILE__, __LINE__);
    CLIB_VERIFY(lpTarget != NULL);
    if (lpTarget == nullptr) return nullptr;
    std::memcpy(lpTarget, pData, static_cast<size_t>(nLen));
    return lpTarget;
}

extern "C" char* clibStrClone(const char* psz) {
    if (psz == nullptr) psz = "";
    size_t nLen = std::strlen(psz) + 1;
    char* lpszTarget = static_cast<char*>(clibMalloc(nLen, __FILE__, __LINE__));
    CLIB_VERIFY(lpszTarget != NULL);
    if (lpszTarget == nullptr) return nullptr;
    std::memcpy(lpszTarget, psz, nLen);
    return lpszTarget;
}

extern "C" void clibSecureZero(void* p, size_t nSize) {
    if (p != nullptr && nSize > 0) explicit_bzero(p, nSize);
}
