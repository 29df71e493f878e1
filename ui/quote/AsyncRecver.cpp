#include "ui/quote/AsyncRecver.h"

namespace {

// Guards the links between registries and receivers in both directions, so
// that a receiver and a registry that go at the same time never meet half
// gone. Taken before any winlock.
std::mutex g_linkLock;

}  // namespace

CAsyncRecvObject::~CAsyncRecvObject() {
    std::lock_guard<std::mutex> link(g_linkLock);
    for (AsyncRecver* pRegistry : m_joined)
        pRegistry->Withdraw(this);
    m_joined.clear();
}

AsyncRecver::~AsyncRecver() {
    std::lock_guard<std::mutex> link(g_linkLock);
    std::lock_guard<std::mutex> guard(winlock);
    for (const auto& [pObject, nIndex] : indexOf)
        pObject->m_joined.erase(this);
    winobjs.clear();
    indexOf.clear();
}

int32_t AsyncRecver::SetWinobjs(CAsyncRecvObject* pObject) {
    if (pObject == nullptr) return 0;
    std::lock_guard<std::mutex> link(g_linkLock);
    std::lock_guard<std::mutex> guard(winlock);
    auto known = indexOf.find(pObject);
    if (known != indexOf.end()) return known->second;
    if (winobjs.size() >= static_cast<size_t>(kMaxObjIndex)) return 0;
    // The next index from objIndex on, wrapping to 1, that nobody holds.
    int32_t nIndex = objIndex;
    while (winobjs.count(nIndex) != 0)
        nIndex = nIndex >= kMaxObjIndex ? 1 : nIndex + 1;
    objIndex = nIndex >= kMaxObjIndex ? 1 : nIndex + 1;
    winobjs[nIndex] = pObject;
    indexOf[pObject] = nIndex;
    pObject->m_joined.insert(this);
    return nIndex;
}

void AsyncRecver::Withdraw(CAsyncRecvObject* pObject) {
    std::lock_guard<std::mutex> guard(winlock);
    auto it = indexOf.find(pObject);
    if (it == indexOf.end()) return;
    winobjs.erase(it->second);
    indexOf.erase(it);
}

CAsyncRecvObject* AsyncRecver::Find(int32_t nObjIndex) const {
    std::lock_guard<std::mutex> guard(winlock);
    auto it = winobjs.find(nObjIndex);
    return it == winobjs.end() ? nullptr : it->second;
}

bool AsyncRecver::OnReceive(int32_t nObjIndex, int32_t nReqId, int32_t nAssId,
                            const HqResultData& result) {
    CAsyncRecvObject* pObject = Find(nObjIndex);
    if (pObject != nullptr) pObject->OnReceiveData(nReqId, nAssId, result);
    return true;
}

bool AsyncRecver::OnReceive(int32_t nObjIndex, int32_t nReqId, void* pParser) {
    CAsyncRecvObject* pObject = Find(nObjIndex);
    if (pObject != nullptr) pObject->OnReceiveData(nReqId, pParser);
    return true;
}

size_t AsyncRecver::Count() const {
    std::lock_guard<std::mutex> guard(winlock);
    return winobjs.size();
}
