/*
 * Raw memory for the collections: a byte buffer with a single owner, and chunks chained through
 * their first word. Both report a failed allocation through the return value, and neither
 * constructs or destroys elements. A chunk joins its chain only after its allocation has
 * succeeded.
 */
#include "base/coll/Plex.h"

#include "base/clib/Alloc.h"
#include "base/clib/Verify.h"

bool TClibBuffer::Alloc(DWORD nSize) {
    if (nSize == 0) {
        m_pBytes = nullptr;
        m_nBytes = 0;
        return true;
    }
    m_pBytes = static_cast<BYTE*>(clibMalloc(nSize, __FILE__, __LINE__));
    m_nBytes = m_pBytes != nullptr ? nSize : 0;
    return m_pBytes != nullptr;
}

bool TClibBuffer::Realloc(DWORD nSize) {
    BYTE* pNew = static_cast<BYTE*>(clibRealloc(m_pBytes, nSize, __FILE__, __LINE__));
    // Null is a failure only for a nonzero size; for size 0 it means that the buffer is now empty.
    if (pNew == nullptr && nSize != 0) return false;
    m_pBytes = pNew;
    m_nBytes = pNew != nullptr ? nSize : 0;
    return true;
}

void TClibBuffer::Free() {
    if (m_pBytes != nullptr) {
        clibFree(m_pBytes, __FILE__, __LINE__);
        m_pBytes = nullptr;
        m_nBytes = 0;
    }
}

TClibPlex* TClibPlex::Create(TClibPlex*& pHead, DWORD nMax, DWORD cbElement) {
    // The size is taken in 32 bits, as the chunk layout defines it; a product
    // that wraps is refused rather than handed out short.
    uint64_t nBytes = sizeof(TClibPlex) + static_cast<uint64_t>(nMax) * cbElement;
    TClibPlex* pBucket = nullptr;
    // Example: 0x10000000 elements of 16 bytes need 0x100000008 bytes; cut to 32 bits that would
    // be 8, a header with no room for elements.
    if (nBytes <= 0xFFFFFFFFull) {
        pBucket =
            static_cast<TClibPlex*>(clibMalloc(static_cast<size_t>(nBytes), __FILE__, __LINE__));
    }
    CLIB_VERIFY_TEXT(pBucket != NULL, "pBucket!=NULL");
    if (pBucket == nullptr) return nullptr;
    pBucket->pNext = pHead;
    pHead = pBucket;
    return pBucket;
}

void TClibPlex::FreeDataChain(TClibPlex* pHead) {
    while (pHead != nullptr) {
        // The link lies inside the chunk, so it is read before the chunk is freed.
        TClibPlex* pNext = pHead->pNext;
        clibFree(pHead, __FILE__, __LINE__);
        pHead = pNext;
    }
}
