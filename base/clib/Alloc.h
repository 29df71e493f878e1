// The library allocator and the allocation helpers paired with it. The
// location arguments are accepted for tracing and ignored; every caller
// passes __FILE__, __LINE__.
#pragma once

#include <cstddef>
#include <memory>

extern "C" {

void* clibMalloc(size_t nSize, const char* pszFile, int nLine);
void* clibRealloc(void* p, size_t nSize, const char* pszFile, int nLine);
void clibFree(void* p, const char* pszFile, int nLine);  // NULL accepted
char* clibStrDup(const char* psz, const char* pszFile, int nLine);

// NULL for a size of 0 or less.
void* clibAllocBlock(int nSize);
// Frees a block when it is not NULL; always returns NULL, so that a caller
// can free and clear its pointer in one assignment.
void* clibFreeBlock(void* p);
// A copy of nLen bytes; NULL for nLen <= 0 or a failed allocation (reported).
void* clibMemDup(const void* pData, int nLen);
// A copy of the text with its zero; a one-byte empty text for NULL.
char* clibStrClone(const char* psz);

// Clears nSize bytes in a way the optimiser may not drop as a dead store: for
// keys, schedules, passwords and plain texts about to be released or
// replaced. NULL does nothing.
void clibSecureZero(void* p, size_t nSize);

}  // extern "C"

// Frees a clibMalloc block: the deleter of std::unique_ptr over such blocks.
struct CClibFree {
    void operator()(void* p) const { clibFree(p, __FILE__, __LINE__); }
};
// An owned clibMalloc block, freed on every way out of its scope; T is the
// element type with [] for an array (TClibBlock<BYTE[]>).
template <class T>
using TClibBlock = std::unique_ptr<T, CClibFree>;
