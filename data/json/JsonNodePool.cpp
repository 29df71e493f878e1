#include "data/json/JsonNodePool.h"

#include <atomic>
#include <new>

#include "base/clib/Verify.h"
#include "base/coll/Plex.h"
#include "base/sys/Lock.h"

namespace {

constexpr uint64_t kValidMark = 0x5596f9b2;
constexpr int kNodesPerChunk = 1024;
constexpr int kMemberChunk = 10;  // list nodes per chunk of a member list

// The live objects of one kind: slots carved from chunks of
// kNodesPerChunk, the free ones on a list (the most recently given back is
// handed out first), and a count of those in use. The pool's lock guards
// it.
template <class T>
class CLiveList {
public:
    CLiveList() = default;
    // Objects still taken keep their chunks (see ~CJsonNodePool).
    ~CLiveList() {
        if (m_nCount == 0) RemoveAll();
    }
    CLiveList(const CLiveList&) = delete;
    CLiveList& operator=(const CLiveList&) = delete;

    // Makes the object in a free slot; NULL when no chunk could be had.
    template <class... Args>
    T* Take(Args... args) {
        if (m_pFree == nullptr) {
            clibRefillFreeList(m_pChunks, m_pFree, kNodesPerChunk);
            CLIB_VERIFY_TEXT(m_pFree != nullptr, "m_pNodeFree!=NULL");
            if (m_pFree == nullptr) return nullptr;
        }
        CSlot* pSlot = m_pFree;
        m_pFree = pSlot->pNext;
        ++m_nCount;
        return new (pSlot->bytes) T(args...);
    }
    void Give(T* p) {
        p->~T();
        CSlot* pSlot = reinterpret_cast<CSlot*>(p);
        pSlot->pNext = m_pFree;
        m_pFree = pSlot;
        --m_nCount;
    }
    int GetCount() const { return m_nCount; }
    // Frees every chunk; objects still taken become invalid.
    void RemoveAll() {
        TClibPlex::FreeDataChain(m_pChunks);
        m_pChunks = nullptr;
        m_pFree = nullptr;
        m_nCount = 0;
    }

private:
    union CSlot {
        CSlot* pNext;  // while free
        alignas(T) BYTE bytes[sizeof(T)];
    };

    CSlot* m_pFree = nullptr;
    TClibPlex* m_pChunks = nullptr;  // owned
    int m_nCount = 0;
};

class CJsonNodePool {
public:
    CJsonNodePool() {
        clibInitCriticalSection(FALSE, &m_cs);
        m_nValid.store(kValidMark);
    }
    ~CJsonNodePool() {
        m_nValid.store(0);
        CLIB_VERIFY(m_nodes.GetCount() == 0);
        // A tree still held (by another static object, say) may be released
        // later: its memory must stay, so the chunks are kept then.
        if (m_nodes.GetCount() != 0 || m_lists.GetCount() != 0 || m_arrays.GetCount() != 0) return;
        m_strings.RemoveAll();
        m_arrays.RemoveAll();
        m_lists.RemoveAll();
        m_nodes.RemoveAll();
        DeleteCriticalSection(&m_cs);
    }

    bool IsValid() const { return m_nValid.load() == kValidMark; }

    template <class T, class... Args>
    T* Take(CLiveList<T>& list, Args... args) {
        if (!IsValid()) return nullptr;
        CAutoLock lock(&m_cs);
        return list.Take(args...);
    }
    template <class T>
    void Give(CLiveList<T>& list, T* p) {
        if (!IsValid() || p == nullptr) return;
        CAutoLock lock(&m_cs);
        list.Give(p);
    }
    // Up to nMax objects under one hold of the lock; how many were had.
    template <class T, class... Args>
    int TakeMany(CLiveList<T>& list, T** ppItems, int nMax, Args... args) {
        if (!IsValid()) return 0;
        CAutoLock lock(&m_cs);
        int n = 0;
        while (n < nMax && (ppItems[n] = list.Take(args...)) != nullptr)
            ++n;
        return n;
    }
    // Nodes, member lists and element arrays under one hold of the lock.
    void GiveAll(JsonNode** ppNodes, int nNodes, JsonMemberList** ppLists, int nLists,
                 JsonElementArray** ppArrays, int nArrays) {
        if (!IsValid() || nNodes + nLists + nArrays == 0) return;
        CAutoLock lock(&m_cs);
        for (int i = 0; i < nNodes; ++i)
            m_nodes.Give(ppNodes[i]);
        for (int i = 0; i < nLists; ++i)
            m_lists.Give(ppLists[i]);
        for (int i = 0; i < nArrays; ++i)
            m_arrays.Give(ppArrays[i]);
    }

    CLiveList<JsonNode> m_nodes;
    CLiveList<JsonMemberList> m_lists;
    CLiveList<JsonElementArray> m_arrays;
    CLiveList<TClibStr> m_strings;  // nothing fills it
    CRITICAL_SECTION m_cs;          // plain; guards the four lists

private:
    std::atomic<uint64_t> m_nValid{0};
};

CJsonNodePool g_jsonNodePool;

}  // namespace

namespace json_pool {

namespace {

JsonNode* Fresh(JsonNode* pNode) {
    if (pNode != nullptr) {
        pNode->nRefs = 1;
        pNode->bTypeFlags = JT_NULL;
    }
    return pNode;
}

}  // namespace

JsonNode* AllocNode() {
    return Fresh(g_jsonNodePool.Take(g_jsonNodePool.m_nodes));
}

CTakeBatch::~CTakeBatch() {
    g_jsonNodePool.GiveAll(m_nodes.items + m_nodes.nNext, m_nodes.nCount - m_nodes.nNext,
                           m_lists.items + m_lists.nNext, m_lists.nCount - m_lists.nNext,
                           m_arrays.items + m_arrays.nNext, m_arrays.nCount - m_arrays.nNext);
}

namespace {

// The next object of the stash, refilled from the pool's list when empty.
template <class TStash, class T, class... Args>
T* TakeFrom(TStash& stash, CLiveList<T>& list, Args... args) {
    if (stash.nNext == stash.nCount) {
        stash.nNext = 0;
        stash.nCount = g_jsonNodePool.TakeMany(list, stash.items, stash.nWant, args...);
        if (stash.nWant < static_cast<int>(sizeof(stash.items) / sizeof(stash.items[0])))
            stash.nWant *= 2;
        if (stash.nCount == 0) return nullptr;
    }
    return stash.items[stash.nNext++];
}

}  // namespace

JsonNode* CTakeBatch::AllocNode() {
    return Fresh(TakeFrom(m_nodes, g_jsonNodePool.m_nodes));
}

JsonMemberList* CTakeBatch::AllocMemberList() {
    return TakeFrom(m_lists, g_jsonNodePool.m_lists, kMemberChunk);
}

JsonElementArray* CTakeBatch::AllocElementArray() {
    return TakeFrom(m_arrays, g_jsonNodePool.m_arrays, 0);
}

// A node's strings go before it does; they have locks of their own.
void ReleaseNodeStrings(JsonNode* pNode) {
    pNode->strName.Empty();
    pNode->strText.Empty();
}

void FreeNode(JsonNode* pNode) {
    if (pNode == nullptr) return;
    ReleaseNodeStrings(pNode);
    g_jsonNodePool.Give(g_jsonNodePool.m_nodes, pNode);
}

JsonMemberList* AllocMemberList() {
    return g_jsonNodePool.Take(g_jsonNodePool.m_lists, kMemberChunk);
}

JsonElementArray* AllocElementArray() {
    return g_jsonNodePool.Take(g_jsonNodePool.m_arrays, 0);
}

void FreeMemberList(JsonMemberList* pList) {
    if (pList != nullptr) pList->RemoveAll();
    g_jsonNodePool.Give(g_jsonNodePool.m_lists, pList);
}

void FreeElementArray(JsonElementArray* pArray) {
    if (pArray != nullptr) pArray->SetSize(0);
    g_jsonNodePool.Give(g_jsonNodePool.m_arrays, pArray);
}

void CReturnBatch::AddNode(JsonNode* pNode) {
    if (pNode == nullptr) return;
    ReleaseNodeStrings(pNode);
    if (m_nNodes == kBatch) Flush();
    m_nodes[m_nNodes++] = pNode;
}

void CReturnBatch::AddMemberList(JsonMemberList* pList) {
    if (pList == nullptr) return;
    pList->RemoveAll();
    if (m_nLists == kBatch) Flush();
    m_lists[m_nLists++] = pList;
}

void CReturnBatch::AddElementArray(JsonElementArray* pArray) {
    if (pArray == nullptr) return;
    pArray->SetSize(0);
    if (m_nArrays == kBatch) Flush();
    m_arrays[m_nArrays++] = pArray;
}

void CReturnBatch::Flush() {
    g_jsonNodePool.GiveAll(m_nodes, m_nNodes, m_lists, m_nLists, m_arrays, m_nArrays);
    m_nNodes = m_nLists = m_nArrays = 0;
}

void GetLiveCounts(int* pnNodes, int* pnLists, int* pnArrays) {
    CAutoLock lock(&g_jsonNodePool.m_cs);
    if (pnNodes != nullptr) *pnNodes = g_jsonNodePool.m_nodes.GetCount();
    if (pnLists != nullptr) *pnLists = g_jsonNodePool.m_lists.GetCount();
    if (pnArrays != nullptr) *pnArrays = g_jsonNodePool.m_arrays.GetCount();
}

}  // namespace json_pool
