#include "base/str/FixedAlloc.h"

#include "base/clib/Verify.h"

TClibFixedAlloc::TClibFixedAlloc(UINT nAllocSize, UINT nBlockSize)
    : m_nAllocSize(nAllocSize < sizeof(CNode) ? sizeof(CNode) : nAllocSize),
      m_nBlockSize(nBlockSize < 1 ? 1 : nBlockSize) {
    InitializeCriticalSection(&m_protect);
}

TClibFixedAlloc::~TClibFixedAlloc() {
    FreeAll();
    DeleteCriticalSection(&m_protect);
}

void* TClibFixedAlloc::AllocLocked() {
    if (m_pNodeFree == nullptr) {
        TClibPlex* pPlex = TClibPlex::Create(m_pBlocks, m_nBlockSize, m_nAllocSize);
        CLIB_VERIFY_TEXT(pPlex != NULL, "pPlex!=NULL");
        if (pPlex != nullptr) {
            // Push from the last block to the first so that block 0 goes out first.
            BYTE* pBase = static_cast<BYTE*>(pPlex->data());
            for (int i = static_cast<int>(m_nBlockSize) - 1; i >= 0; --i) {
                CNode* pNode =
                    reinterpret_cast<CNode*>(pBase + static_cast<size_t>(i) * m_nAllocSize);
                pNode->pNext = m_pNodeFree;
                m_pNodeFree = pNode;
            }
        }
    }
    CNode* pNode = m_pNodeFree;
    if (pNode != nullptr) m_pNodeFree = pNode->pNext;
    return pNode;
}

void* TClibFixedAlloc::Alloc() {
    EnterCriticalSection(&m_protect);
    void* p = AllocLocked();
    LeaveCriticalSection(&m_protect);
    return p;
}

int TClibFixedAlloc::AllocMany(void** ppBlocks, int n) {
    EnterCriticalSection(&m_protect);
    int nGot = 0;
    while (nGot < n && (ppBlocks[nGot] = AllocLocked()) != nullptr)
        ++nGot;
    LeaveCriticalSection(&m_protect);
    return nGot;
}

void TClibFixedAlloc::FreeMany(void* const* ppBlocks, int n) {
    EnterCriticalSection(&m_protect);
    for (int i = 0; i < n; ++i) {
        CNode* pNode = static_cast<CNode*>(ppBlocks[i]);
        pNode->pNext = m_pNodeFree;
        m_pNodeFree = pNode;
    }
    LeaveCriticalSection(&m_protect);
}

void TClibFixedAlloc::Free(void* p) {
    if (p == nullptr) return;
    EnterCriticalSection(&m_protect);
    CNode* pNode = static_cast<CNode*>(p);
    pNode->pNext = m_pNodeFree;
    m_pNodeFree = pNode;
    LeaveCriticalSection(&m_protect);
}

void TClibFixedAlloc::FreeAll() {
    EnterCriticalSection(&m_protect);
    TClibPlex::FreeDataChain(m_pBlocks);
    m_pBlocks = nullptr;
    m_pNodeFree = nullptr;
    LeaveCriticalSection(&m_protect);
}
