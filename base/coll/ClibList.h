// TClibList: the doubly linked list of the base library. Nodes come from
// chunks and are recycled through a free list (the most recently freed node
// is handed out first); removing the last element frees all chunks while
// m_bFreeWhenEmpty is set.
//
// Elements are passed in their argument type (the type itself for integers
// and pointers, const char* for TClibStr, NULL being the empty text); the
// forms taking a const element reference copy from that element (a string
// shares its text). No lock of its own: the owner guards it.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "base/clib/Verify.h"
#include "base/coll/Elements.h"
#include "base/coll/Plex.h"
#include "base/str/ClibStr.h"

template <class TYPE>
class TClibList {
public:
    typedef typename TClibArgType<TYPE>::type ARG_TYPE;
    static constexpr bool kByElement = !std::is_same_v<TYPE, ARG_TYPE>;

    explicit TClibList(int nBlockSize);  // nodes per chunk, at least 1
    ~TClibList() { RemoveAll(); }
    TClibList(const TClibList&) = delete;
    TClibList& operator=(const TClibList&) = delete;

    int GetCount() const { return m_nCount; }

    // Walking: positions are node addresses, NULL for none. A NULL position
    // is reported and yields a dummy element, touching no node.
    TClibPosition GetHeadPosition() const { return AsPosition(m_pNodeHead); }
    TClibPosition GetTailPosition() const { return AsPosition(m_pNodeTail); }
    TYPE& GetNext(TClibPosition& rPosition) {
        CNode* pNode = AsNode(rPosition);
        if (!CheckNode(pNode)) return Dummy();
        rPosition = AsPosition(pNode->pNext);
        return pNode->data;
    }
    const TYPE& GetNext(TClibPosition& rPosition) const {
        return const_cast<TClibList*>(this)->GetNext(rPosition);
    }
    TYPE& GetAt(TClibPosition position) {
        CNode* pNode = AsNode(position);
        return CheckNode(pNode) ? pNode->data : Dummy();
    }
    const TYPE& GetAt(TClibPosition position) const {
        return const_cast<TClibList*>(this)->GetAt(position);
    }
    TYPE& GetHead() {  // the list must not be empty
        CLIB_VERIFY_TEXT(m_pNodeHead != nullptr, "m_pNodeHead!=NULL");
        return m_pNodeHead != nullptr ? m_pNodeHead->data : Dummy();
    }
    const TYPE& GetHead() const { return const_cast<TClibList*>(this)->GetHead(); }

    // Insertion; each returns the new node's position (NULL when no node
    // could be had).
    TClibPosition AddHead(ARG_TYPE newElement) { return LinkHead(newElement); }
    TClibPosition AddHead(const TYPE& newElement) requires kByElement {
        return LinkHead(newElement);
    }
    TClibPosition AddTail(ARG_TYPE newElement) { return LinkTail(newElement); }
    TClibPosition AddTail(const TYPE& newElement) requires kByElement {
        return LinkTail(newElement);
    }
    // Copies of another list's elements in front of the head, in their order.
    void AddHead(const TClibList* pNewList);
    // Copies of another list's elements behind the tail, in their order.
    void AddTail(const TClibList* pNewList);
    // NULL position: AddHead / AddTail.
    TClibPosition InsertBefore(TClibPosition position, ARG_TYPE newElement);
    TClibPosition InsertAfter(TClibPosition position, ARG_TYPE newElement);

    // Removal. RemoveHead and RemoveTail return the element; on an empty
    // list they report and return a zero element.
    TYPE RemoveHead();
    TYPE RemoveTail();
    void RemoveAt(TClibPosition position);
    // Removes the node holding *pElement (an element inside a node); NULL
    // does nothing.
    void RemoveElement(TYPE* pElement);
    // Removes the first element equal to the value; true if one was removed.
    bool RemoveValue(ARG_TYPE value);
    void RemoveAll();

    // Searching, linear from the head. FindIndex: NULL outside 0..count-1.
    TClibPosition FindIndex(int nIndex) const;
    // The first match after startAfter (from the head when NULL).
    TClibPosition Find(ARG_TYPE value, TClibPosition startAfter = nullptr) const;

    // The exchange of the whole list with an XML profile section (Exchange)
    // belongs with the profile classes and is declared there.

protected:
    struct CNode {
        CNode* pNext;  // toward the tail, or the next spare node
        CNode* pPrev;
        TYPE data;
    };

    // A node linked to nothing yet: pPrev and pNext set, count + 1, a zero
    // element. NULL when no node could be had.
    CNode* NewNode(CNode* pPrev, CNode* pNext);
    // Releases the element and puts the node back; the last one frees all.
    void FreeNode(CNode* pNode);

    static TClibPosition AsPosition(CNode* pNode) { return reinterpret_cast<TClibPosition>(pNode); }
    static CNode* AsNode(TClibPosition position) { return reinterpret_cast<CNode*>(position); }
    static bool CheckNode(const CNode* pNode) {
        bool bValid = clibIsValidAddress(pNode, sizeof(CNode));
        CLIB_VERIFY_TEXT(bValid, "clibIsValidAddress(pNode,size_of(CNode))");
        return bValid;
    }
    // What a walk through a NULL position yields: a zero element per thread.
    static TYPE& Dummy() {
        static thread_local TYPE s_dummy{};
        s_dummy = TYPE();
        return s_dummy;
    }
    template <class T>
    TClibPosition LinkHead(const T& newElement);
    template <class T>
    TClibPosition LinkTail(const T& newElement);
    // Unlinks a node after checking its neighbours; false (nothing changed)
    // when a neighbour it should have is missing.
    bool Unlink(CNode* pOldNode);

    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    int m_nCount;
    CNode* m_pNodeFree;
    TClibPlex* m_pChunks;  // owned, freed when the list empties
    int m_nChunkSize;

public:
    // While set, removing the last element frees all chunks. Nothing here
    // changes it; an owner may clear it to keep the chunks.
    bool m_bFreeWhenEmpty;
};

template <class TYPE>
TClibList<TYPE>::TClibList(int nBlockSize)
    : m_pNodeHead(nullptr),
      m_pNodeTail(nullptr),
      m_nCount(0),
      m_pNodeFree(nullptr),
      m_pChunks(nullptr),
      m_nChunkSize(nBlockSize),
      m_bFreeWhenEmpty(true) {}

template <class TYPE>
typename TClibList<TYPE>::CNode* TClibList<TYPE>::NewNode(CNode* pPrev, CNode* pNext) {
    if (m_pNodeFree == nullptr) {
        clibRefillFreeList(m_pChunks, m_pNodeFree, m_nChunkSize);
        CLIB_VERIFY_TEXT(m_pNodeFree != nullptr, "m_pNodeFree!=NULL");
        if (m_pNodeFree == nullptr) return nullptr;
    }
    CNode* pNode = m_pNodeFree;
    m_pNodeFree = pNode->pNext;
    pNode->pPrev = pPrev;
    pNode->pNext = pNext;
    ++m_nCount;
    CLIB_VERIFY_TEXT(m_nCount > 0, "m_nCount>0");
    ConstructElements<TYPE>(&pNode->data, 1);
    return pNode;
}

template <class TYPE>
void TClibList<TYPE>::FreeNode(CNode* pNode) {
    DestructElements<TYPE>(&pNode->data, 1);
    ConstructElements<TYPE>(&pNode->data, 1);
    pNode->pNext = m_pNodeFree;
    m_pNodeFree = pNode;
    CLIB_VERIFY_TEXT(m_nCount > 0, "m_nCount>0");
    --m_nCount;
    if (m_nCount == 0 && m_bFreeWhenEmpty) RemoveAll();
}

template <class TYPE>
template <class T>
TClibPosition TClibList<TYPE>::LinkHead(const T& newElement) {
    CNode* pNewNode = NewNode(nullptr, m_pNodeHead);
    if (pNewNode == nullptr) return nullptr;
    pNewNode->data = newElement;
    if (m_pNodeHead != nullptr) {
        m_pNodeHead->pPrev = pNewNode;
    } else {
        m_pNodeTail = pNewNode;
    }
    m_pNodeHead = pNewNode;
    return AsPosition(pNewNode);
}

template <class TYPE>
template <class T>
TClibPosition TClibList<TYPE>::LinkTail(const T& newElement) {
    CNode* pNewNode = NewNode(m_pNodeTail, nullptr);
    if (pNewNode == nullptr) return nullptr;
    pNewNode->data = newElement;
    if (m_pNodeTail != nullptr) {
        m_pNodeTail->pNext = pNewNode;
    } else {
        m_pNodeHead = pNewNode;
    }
    m_pNodeTail = pNewNode;
    return AsPosition(pNewNode);
}

template <class TYPE>
void TClibList<TYPE>::AddHead(const TClibList* pNewList) {
    // Adding a list to itself would never end.
    CLIB_VERIFY(pNewList != nullptr && pNewList != this);
    if (pNewList == nullptr || pNewList == this) return;
    for (CNode* pNode = pNewList->m_pNodeTail; pNode != nullptr; pNode = pNode->pPrev) {
        LinkHead(pNode->data);
    }
}

template <class TYPE>
void TClibList<TYPE>::AddTail(const TClibList* pNewList) {
    CLIB_VERIFY(pNewList != nullptr && pNewList != this);
    if (pNewList == nullptr || pNewList == this) return;
    for (CNode* pNode = pNewList->m_pNodeHead; pNode != nullptr; pNode = pNode->pNext) {
        LinkTail(pNode->data);
    }
}

template <class TYPE>
TClibPosition TClibList<TYPE>::InsertBefore(TClibPosition position, ARG_TYPE newElement) {
    if (position == nullptr) return AddHead(newElement);
    CNode* pOldNode = AsNode(position);
    CNode* pNewNode = NewNode(pOldNode->pPrev, pOldNode);
    if (pNewNode == nullptr) return nullptr;
    pNewNode->data = newElement;
    if (pOldNode->pPrev != nullptr) {
        CLIB_VERIFY_TEXT(clibIsValidAddress(pOldNode->pPrev, sizeof(CNode)),
                         "clibIsValidAddress(pOldNode->pPrev,size_of(CNode))");
        pOldNode->pPrev->pNext = pNewNode;
    } else {
        CLIB_VERIFY_TEXT(pOldNode == m_pNodeHead, "pOldNode==m_pNodeHead");
        m_pNodeHead = pNewNode;
    }
    pOldNode->pPrev = pNewNode;
    return AsPosition(pNewNode);
}

template <class TYPE>
TClibPosition TClibList<TYPE>::InsertAfter(TClibPosition position, ARG_TYPE newElement) {
    if (position == nullptr) return AddTail(newElement);
    CNode* pOldNode = AsNode(position);
    CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext);
    if (pNewNode == nullptr) return nullptr;
    pNewNode->data = newElement;
    if (pOldNode->pNext != nullptr) {
        pOldNode->pNext->pPrev = pNewNode;
    } else {
        m_pNodeTail = pNewNode;
    }
    pOldNode->pNext = pNewNode;
    return AsPosition(pNewNode);
}

template <class TYPE>
bool TClibList<TYPE>::Unlink(CNode* pOldNode) {
    bool bPrevOk = pOldNode == m_pNodeHead || clibIsValidAddress(pOldNode->pPrev, sizeof(CNode));
    bool bNextOk = pOldNode == m_pNodeTail || clibIsValidAddress(pOldNode->pNext, sizeof(CNode));
    CLIB_VERIFY_TEXT(bPrevOk, "clibIsValidAddress(pOldNode->pPrev,size_of(CNode))");
    CLIB_VERIFY_TEXT(bNextOk, "clibIsValidAddress(pOldNode->pNext,size_of(CNode))");
    if (!bPrevOk || !bNextOk) return false;
    if (pOldNode == m_pNodeHead) {
        m_pNodeHead = pOldNode->pNext;
    } else {
        pOldNode->pPrev->pNext = pOldNode->pNext;
    }
    if (pOldNode == m_pNodeTail) {
        m_pNodeTail = pOldNode->pPrev;
    } else {
        pOldNode->pNext->pPrev = pOldNode->pPrev;
    }
    return true;
}

template <class TYPE>
TYPE TClibList<TYPE>::RemoveHead() {
    CLIB_VERIFY_TEXT(m_pNodeHead != nullptr, "m_pNodeHead!=NULL");
    CLIB_VERIFY_TEXT(clibIsValidAddress(m_pNodeHead, sizeof(CNode)),
                     "clibIsValidAddress(m_pNodeHead,size_of(CNode))");
    if (m_pNodeHead == nullptr) return TYPE();
    CNode* pOldNode = m_pNodeHead;
    TYPE returnValue = std::move(pOldNode->data);
    m_pNodeHead = pOldNode->pNext;
    if (m_pNodeHead != nullptr) {
        m_pNodeHead->pPrev = nullptr;
    } else {
        m_pNodeTail = nullptr;
    }
    FreeNode(pOldNode);
    return returnValue;
}

template <class TYPE>
TYPE TClibList<TYPE>::RemoveTail() {
    CLIB_VERIFY_TEXT(m_pNodeTail != nullptr, "m_pNodeTail!=NULL");
    CLIB_VERIFY_TEXT(clibIsValidAddress(m_pNodeTail, sizeof(CNode)),
                     "clibIsValidAddress(m_pNodeTail,size_of(CNode))");
    if (m_pNodeTail == nullptr) return TYPE();
    CNode* pOldNode = m_pNodeTail;
    TYPE returnValue = std::move(pOldNode->data);
    m_pNodeTail = pOldNode->pPrev;
    if (m_pNodeTail != nullptr) {
        m_pNodeTail->pNext = nullptr;
    } else {
        m_pNodeHead = nullptr;
    }
    FreeNode(pOldNode);
    return returnValue;
}

template <class TYPE>
void TClibList<TYPE>::RemoveAt(TClibPosition position) {
    CNode* pOldNode = AsNode(position);
    bool bValid = clibIsValidAddress(pOldNode, sizeof(CNode));
    CLIB_VERIFY_TEXT(bValid, "clibIsValidAddress(pOldNode,size_of(CNode))");
    if (bValid && Unlink(pOldNode)) FreeNode(pOldNode);
}

template <class TYPE>
void TClibList<TYPE>::RemoveElement(TYPE* pElement) {
    if (pElement == nullptr) return;
    char* pNode = reinterpret_cast<char*>(pElement) - offsetof(CNode, data);
    RemoveAt(reinterpret_cast<TClibPosition>(pNode));
}

template <class TYPE>
bool TClibList<TYPE>::RemoveValue(ARG_TYPE value) {
    TClibPosition position = Find(value);
    if (position == nullptr) return false;
    RemoveAt(position);
    return true;
}

template <class TYPE>
void TClibList<TYPE>::RemoveAll() {
    for (CNode* pNode = m_pNodeHead; pNode != nullptr; pNode = pNode->pNext) {
        DestructElements<TYPE>(&pNode->data, 1);
        ConstructElements<TYPE>(&pNode->data, 1);
    }
    m_nCount = 0;
    m_pNodeHead = nullptr;
    m_pNodeTail = nullptr;
    m_pNodeFree = nullptr;
    TClibPlex::FreeDataChain(m_pChunks);
    m_pChunks = nullptr;
}

template <class TYPE>
TClibPosition TClibList<TYPE>::FindIndex(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* pNode = m_pNodeHead;
    while (nIndex-- > 0 && pNode != nullptr)
        pNode = pNode->pNext;
    return AsPosition(pNode);
}

template <class TYPE>
TClibPosition TClibList<TYPE>::Find(ARG_TYPE value, TClibPosition startAfter) const {
    CNode* pNode = startAfter != nullptr ? AsNode(startAfter)->pNext : m_pNodeHead;
    for (; pNode != nullptr; pNode = pNode->pNext) {
        if (CompareElementArg<TYPE>(pNode->data, value)) return AsPosition(pNode);
    }
    return nullptr;
}

// The instantiations the library provides (ClibList.cpp). The second
// unsigned 32-bit element type of the library is DWORD itself here.
extern template class TClibList<WORD>;
extern template class TClibList<DWORD>;
extern template class TClibList<void*>;
extern template class TClibList<TClibStr>;
