/*
 * Gives receivers their object indexes and finds the receiver again from the index an answer
 * carries. winobjs (index to receiver) and indexOf (receiver to index) change together under
 * winlock; m_joined, the receiver's link back, changes under g_recvLinkLock. Receiver and registry
 * may go in either order: the one that goes first removes itself from the other.
 */
#include "ui/quote/AsyncRecver.h"

#include "platform/ThreadCheck.h"

CMutex g_recvLinkLock;

CAsyncRecvObject::~CAsyncRecvObject() {
    CMutexLock link(g_recvLinkLock);
    // Withdraw leaves m_joined untouched, so the set does not change under this loop and is
    // cleared afterwards.
    for (AsyncRecver* pRegistry : m_joined)
        pRegistry->Withdraw(this);
    m_joined.clear();
}

// One slot more than kMaxObjIndex, so that the index itself is the subscript; slot 0 stays null.
AsyncRecver::AsyncRecver() : winobjs(new std::atomic<CAsyncRecvObject*>[kMaxObjIndex + 1]) {
    for (int32_t i = 0; i <= kMaxObjIndex; ++i)
        winobjs[i].store(nullptr, std::memory_order_relaxed);
}

AsyncRecver::~AsyncRecver() {
    // Holds up the destructor of any receiver still joined, so the loop below never reaches into
    // one that is gone.
    CMutexLock link(g_recvLinkLock);
    CMutexLock guard(winlock);
    for (const auto& [pObject, nIndex] : indexOf) {
        pObject->m_joined.erase(this);
        winobjs[nIndex].store(nullptr, std::memory_order_release);
    }
    indexOf.clear();
}

int32_t AsyncRecver::SetWinobjs(CAsyncRecvObject* pObject) {
    if (pObject == nullptr) return 0;
    CMutexLock link(g_recvLinkLock);
    CMutexLock guard(winlock);
    auto known = indexOf.find(pObject);
    if (known != indexOf.end()) return known->second;
    // Also guarantees that the search below ends: with at most 32766 receivers registered, one of
    // the 32767 slots is free.
    if (indexOf.size() >= static_cast<size_t>(kMaxObjIndex)) return 0;
    // The next index from objIndex on, wrapping to 1, that nobody holds.
    int32_t nIndex = objIndex;
    while (winobjs[nIndex].load(std::memory_order_relaxed) != nullptr)
        nIndex = nIndex >= kMaxObjIndex ? 1 : nIndex + 1;
    // The search resumes behind the index just given: after 5 at 6, even if 5 is freed at once, so
    // a late answer for its old receiver does not soon meet a new one. After 32767 it resumes at
    // 1.
    objIndex = nIndex >= kMaxObjIndex ? 1 : nIndex + 1;
    winobjs[nIndex].store(pObject, std::memory_order_release);
    indexOf[pObject] = nIndex;
    pObject->m_joined.insert(this);
    return nIndex;
}

void AsyncRecver::Withdraw(CAsyncRecvObject* pObject) {
    CMutexLock guard(winlock);
    auto it = indexOf.find(pObject);
    if (it == indexOf.end()) return;
    winobjs[it->second].store(nullptr, std::memory_order_release);
    indexOf.erase(it);
}

CAsyncRecvObject* AsyncRecver::Find(int32_t nObjIndex) const {
    if (nObjIndex < 1 || nObjIndex > kMaxObjIndex) return nullptr;
    // Pairs with the release store in SetWinobjs: a thread that sees the pointer also sees what
    // was written to the receiver before it registered.
    return winobjs[nObjIndex].load(std::memory_order_acquire);
}

bool AsyncRecver::OnReceive(int32_t nObjIndex, int32_t nReqId, int32_t nAssId,
                            const HqResultData& result) {
    TK_CHECK_MAIN_THREAD(false);
    CAsyncRecvObject* pObject = Find(nObjIndex);
    if (pObject != nullptr) pObject->OnReceiveData(nReqId, nAssId, result);
    return true;
}

bool AsyncRecver::OnReceive(int32_t nObjIndex, int32_t nReqId, void* pParser) {
    TK_CHECK_MAIN_THREAD(false);
    CAsyncRecvObject* pObject = Find(nObjIndex);
    if (pObject != nullptr) pObject->OnReceiveData(nReqId, pParser);
    return true;
}

size_t AsyncRecver::Count() const {
    CMutexLock guard(winlock);
    return indexOf.size();
}
