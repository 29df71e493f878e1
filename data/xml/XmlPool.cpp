#include "data/xml/XmlPool.h"

#include <cstdlib>
#include <new>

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
    : m_pRuns(pRuns), m_nRecordSize(nRecordSize), m_pFree(nullptr), m_nRuns(0) {
    InitializeCriticalSection(&m_cs);
}

CXmlRecordPool::~CXmlRecordPool() {
    THeapList::Destroy(m_pRuns);
    DeleteCriticalSection(&m_cs);
}

int CXmlRecordPool::GetRunCount() const {
    EnterCriticalSection(&m_cs);
    int n = m_nRuns;
    LeaveCriticalSection(&m_cs);
    return n;
}

int CXmlRecordPool::Take(int nCount, void*& rpHead, void*& rpTail) {
    rpHead = rpTail = nullptr;
    if (nCount <= 0) return 0;
    EnterCriticalSection(&m_cs);
    if (m_pFree == nullptr) {
        char* pRun = static_cast<char*>(m_pRuns->Alloc());
        if (pRun != nullptr) {
            ++m_nRuns;
            // Threaded from the last record down, so that the run is handed
            // out in address order.
            for (int i = kXmlRecordsPerRun - 1; i >= 0; --i) {
                void* pRecord = pRun + static_cast<size_t>(i) * m_nRecordSize;
                *static_cast<void**>(pRecord) = m_pFree;
                m_pFree = pRecord;
            }
        }
    }
    int nTaken = 0;
    if (m_pFree != nullptr) {
        rpHead = m_pFree;
        void* p = m_pFree;
        for (nTaken = 1; nTaken < nCount && *static_cast<void**>(p) != nullptr; ++nTaken)
            p = *static_cast<void**>(p);
        m_pFree = *static_cast<void**>(p);
        *static_cast<void**>(p) = nullptr;
        rpTail = p;
    }
    LeaveCriticalSection(&m_cs);
    return nTaken;
}

void CXmlRecordPool::Give(void* pHead, void* pTail) {
    if (pHead == nullptr || pTail == nullptr) return;
    EnterCriticalSection(&m_cs);
    *static_cast<void**>(pTail) = m_pFree;
    m_pFree = pHead;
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
    int nTaken = m_pPool->Take(kBatch, m_pHead, m_pTail);
    m_nCount = nTaken;
    return nTaken > 0;
}

void CXmlRecordCache::Flush() {
    if (m_pPool != nullptr && m_pHead != nullptr) m_pPool->Give(m_pHead, m_pTail);
    Abandon();
}
