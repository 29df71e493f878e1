#include "formula/FmlStrHash.h"

#include <cstdlib>
#include <cstring>
#include <new>

CFmlStrHash::CFmlStrHash(int nBuckets) {
    Create(nBuckets);
}

CFmlStrHash::~CFmlStrHash() {
    Destroy();
}

void CFmlStrHash::Create(int nBuckets) {
    if (nBuckets < kMinBuckets) nBuckets = kMinBuckets;
    m_ppBuckets = static_cast<Node**>(std::calloc(static_cast<size_t>(nBuckets), sizeof(Node*)));
    m_nBuckets = m_ppBuckets != nullptr ? nBuckets : 0;
    m_nCount = 0;
}

void CFmlStrHash::Destroy(int nNewBuckets) {
    for (int i = 0; i < m_nBuckets; ++i) {
        Node* pNode = m_ppBuckets[i];
        while (pNode != nullptr) {
            Node* pNext = pNode->pNext;
            delete pNode;
            pNode = pNext;
        }
    }
    std::free(m_ppBuckets);
    m_ppBuckets = nullptr;
    m_nBuckets = 0;
    m_nCount = 0;
    if (nNewBuckets > 0) Create(nNewBuckets);
}

uint32_t CFmlStrHash::Hash(const char* pszKey) {
    uint32_t h = 0;
    if (pszKey == nullptr) return h;
    for (size_t i = std::strlen(pszKey); i > 0; --i) {
        h = h * 33u +
            static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(pszKey[i - 1])));
    }
    return h;
}

CFmlStrHash::Node* CFmlStrHash::FindNode(const char* pszKey, bool bMoveToFront) {
    if (m_nBuckets == 0 || m_nCount == 0 || pszKey == nullptr) return nullptr;
    Node*& pHead = m_ppBuckets[Hash(pszKey) % static_cast<uint32_t>(m_nBuckets)];
    for (Node* pNode = pHead; pNode != nullptr; pNode = pNode->pNext) {
        if (pNode->strKey != pszKey) continue;
        if (bMoveToFront && pNode != pHead) {
            pNode->pPrev->pNext = pNode->pNext;
            if (pNode->pNext != nullptr) pNode->pNext->pPrev = pNode->pPrev;
            pNode->pPrev = nullptr;
            pNode->pNext = pHead;
            pHead->pPrev = pNode;
            pHead = pNode;
        }
        return pNode;
    }
    return nullptr;
}

int64_t CFmlStrHash::Find(const char* pszKey, bool bMoveToFront) {
    Node* pNode = FindNode(pszKey, bMoveToFront);
    return pNode != nullptr ? pNode->nValue : 0;
}

bool CFmlStrHash::Contains(const char* pszKey) {
    return FindNode(pszKey, true) != nullptr;
}

bool CFmlStrHash::Insert(const char* pszKey, int64_t nValue) {
    if (m_nBuckets == 0 || pszKey == nullptr || FindNode(pszKey, true) != nullptr) return false;
    Node* pNode = new (std::nothrow) Node{CFmlString(pszKey), nValue, nullptr, nullptr};
    if (pNode == nullptr || pNode->strKey != pszKey) {
        delete pNode;  // the key copy could not be made
        return false;
    }
    Node*& pHead = m_ppBuckets[Hash(pszKey) % static_cast<uint32_t>(m_nBuckets)];
    pNode->pNext = pHead;
    if (pHead != nullptr) pHead->pPrev = pNode;
    pHead = pNode;
    ++m_nCount;
    return true;
}

int64_t CFmlStrHash::Set(const char* pszKey, int64_t nValue) {
    Node* pNode = FindNode(pszKey, false);
    if (pNode != nullptr) {
        int64_t nOld = pNode->nValue;
        pNode->nValue = nValue;
        return nOld;
    }
    Insert(pszKey, nValue);
    return 0;
}

bool CFmlStrHash::Remove(const char* pszKey) {
    Node* pNode = FindNode(pszKey, true);  // now the head of its chain
    if (pNode == nullptr) return false;
    Node*& pHead = m_ppBuckets[Hash(pszKey) % static_cast<uint32_t>(m_nBuckets)];
    pHead = pNode->pNext;
    if (pHead != nullptr) pHead->pPrev = nullptr;
    delete pNode;
    --m_nCount;
    return true;
}

const char* CFmlStrHash::GetKeyAt(int n) const {
    if (n < 0) return nullptr;
    for (int i = 0; i < m_nBuckets; ++i) {
        for (Node* pNode = m_ppBuckets[i]; pNode != nullptr; pNode = pNode->pNext) {
            if (n-- == 0) return pNode->strKey.c_str();
        }
    }
    return nullptr;
}
