#include "data/xml/XmlPool.h"

#include <cstdlib>
#include <new>

#include "base/clib/Alloc.h"
#include "base/clib/Verify.h"
#include "base/rsm/HeapList.h"
#include "data/xml/XmlCore.h"

namespace {

struct CSharedPools {
    CXmlPools pools;
    volatile int nReady = 0;  // kXmlPoolsReady once the three exist
};

void DestroySharedPools();

CSharedPools& SharedPools() {
    static CSharedPools* s_pShared = [] {
        CSharedPools* p = new CSharedPools;
        if (p->pools.CreateOwn()) {
            __atomic_store_n(&p->nReady, kXmlPoolsReady, __ATOMIC_RELEASE);
            std::atexit(DestroySharedPools);
        }
        return p;
    }();
    return *s_pShared;
}

void DestroySharedPools() {
    CSharedPools& shared = SharedPools();
    __atomic_store_n(&shared.nReady, 0, __ATOMIC_RELEASE);
    shared.pools.DestroyOwn();
}

// The shared pools exist before main, as the documents of other static
// initialisers may already ask for them.
const bool g_bSharedPoolsMade = XmlSharedPoolsReady();

}  // namespace

CXmlRecordPool* CXmlRecordPool::Create(const char* pszName, int nRecordSize) {
    CLIB_VERIFY(nRecordSize >= static_cast<int>(sizeof(void*)));
    if (nRecordSize < static_cast<int>(sizeof(void*))) return nullptr;
    THeapList* pRuns =
        THeapList::Create(pszName, 0, 1, 1, kXmlRecordsPerRun * nRecordSize, 0, TRUE, nullptr);
    if (pRuns == nullptr) return nullptr;
    CXmlRecordPool* pPool = new (std::nothrow) CXmlRecordPool(pRuns, nRecordSize);
    if (pPool == nullptr) THeapList::Destroy(pRuns);
    return pPool;
}

void CXmlRecordPool::Destroy(CXmlRecordPool* pPool) {
    delete pPool;
}

CXmlRecordPool::CXmlRecordPool(THeapList* pRuns, int nRecordSize)
    : m_pRuns(pRuns),
      m_nRecordSize(nRecordSize),
      m_pBatches(nullptr),
      m_nBatches(0),
      m_nMaxBatches(0),
      m_nRuns(0) {
    InitializeCriticalSection(&m_cs);
}

CXmlRecordPool::~CXmlRecordPool() {
    clibFree(m_pBatches, __FILE__, __LINE__);
    THeapList::Destroy(m_pRuns);
    DeleteCriticalSection(&m_cs);
}

int CXmlRecordPool::GetRunCount() const {
    EnterCriticalSection(&m_cs);
    int n = m_nRuns;
    LeaveCriticalSection(&m_cs);
    return n;
}

void CXmlRecordPool::PushBatch(void* pHead, void* pTail, int nCount) {
    // Short chains join the last batch, so that a taker gets a useful number.
    if (m_nBatches > 0 && nCount < kXmlRecordsPerRun / 2) {
        CBatch& last = m_pBatches[m_nBatches - 1];
        *static_cast<void**>(pTail) = last.pHead;
        last.pHead = pHead;
        last.nCount += nCount;
        return;
    }
    if (m_nBatches == m_nMaxBatches) {
        int nMax = m_nMaxBatches == 0 ? 16 : 2 * m_nMaxBatches;
        CBatch* pNew = static_cast<CBatch*>(clibRealloc(
            m_pBatches, sizeof(CBatch) * static_cast<size_t>(nMax), __FILE__, __LINE__));
        if (pNew == nullptr) {
            // Without room for a descriptor the chain still joins the last one.
            if (m_nBatches > 0) {
                CBatch& last = m_pBatches[m_nBatches - 1];
                *static_cast<void**>(pTail) = last.pHead;
                last.pHead = pHead;
                last.nCount += nCount;
            }
            return;
        }
        m_pBatches = pNew;
        m_nMaxBatches = nMax;
    }
    *static_cast<void**>(pTail) = nullptr;
    m_pBatches[m_nBatches++] = {pHead, pTail, nCount};
}

bool CXmlRecordPool::AddRun() {
    char* pRun = static_cast<char*>(m_pRuns->Alloc());
    if (pRun == nullptr) return false;
    ++m_nRuns;
    // Linked in address order.
    for (int i = 0; i < kXmlRecordsPerRun - 1; ++i) {
        *reinterpret_cast<void**>(pRun + static_cast<size_t>(i) * m_nRecordSize) =
            pRun + static_cast<size_t>(i + 1) * m_nRecordSize;
    }
    void* pLast = pRun + static_cast<size_t>(kXmlRecordsPerRun - 1) * m_nRecordSize;
    PushBatch(pRun, pLast, kXmlRecordsPerRun);
    return true;
}

int CXmlRecordPool::Take(void*& rpHead, void*& rpTail) {
    rpHead = rpTail = nullptr;
    EnterCriticalSection(&m_cs);
    int nTaken = 0;
    if (m_nBatches > 0 || AddRun()) {
        CBatch& batch = m_pBatches[--m_nBatches];
        rpHead = batch.pHead;
        rpTail = batch.pTail;
        nTaken = batch.nCount;
    }
    LeaveCriticalSection(&m_cs);
    return nTaken;
}

void CXmlRecordPool::Give(void* pHead, void* pTail, int nCount) {
    if (pHead == nullptr || pTail == nullptr || nCount <= 0) return;
    EnterCriticalSection(&m_cs);
    PushBatch(pHead, pTail, nCount);
    LeaveCriticalSection(&m_cs);
}

bool CXmlPools::CreateOwn() {
    pNodes = CXmlRecordPool::Create("XMLNODE", sizeof(XmlNode));
    pAttribs = CXmlRecordPool::Create("XMLATTRIB", sizeof(XmlAttrib));
    pSmallStrs = CXmlRecordPool::Create("XMLSMALLSTR", kXmlSmallStrBytes);
    if (IsComplete()) return true;
    DestroyOwn();
    return false;
}

void CXmlPools::DestroyOwn() {
    CXmlRecordPool::Destroy(pNodes);
    CXmlRecordPool::Destroy(pAttribs);
    CXmlRecordPool::Destroy(pSmallStrs);
    pNodes = pAttribs = pSmallStrs = nullptr;
}

bool XmlGetSharedPools(CXmlPools& rPools) {
    CSharedPools& shared = SharedPools();
    if (!XmlSharedPoolsReady()) return false;
    rPools = shared.pools;
    return rPools.IsComplete();
}

bool XmlSharedPoolsReady() {
    return __atomic_load_n(&SharedPools().nReady, __ATOMIC_ACQUIRE) == kXmlPoolsReady;
}

bool CXmlRecordCache::Refill() {
    if (m_pPool == nullptr) return false;
    m_nCount = m_pPool->Take(m_pHead, m_pTail);
    return m_nCount > 0;
}

void CXmlRecordCache::Flush() {
    if (m_pPool != nullptr && m_pHead != nullptr) m_pPool->Give(m_pHead, m_pTail, m_nCount);
    Abandon();
}
