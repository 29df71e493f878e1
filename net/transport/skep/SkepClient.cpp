#include "net/transport/skep/SkepClient.h"

#include <functional>
#include <utility>

#include "base/sys/Lock.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepPeer.h"

CSkepClient::CSkepClient(CSkepCliModel* pModel) : m_nRef(1), m_pPeer(nullptr) {
    m_pCliModel = pModel;
}

CSkepClient::~CSkepClient() {
    if (m_pPeer != nullptr) m_pPeer->Release(nullptr, 0);
}

void CSkepClient::Delete() {
    delete this;
}

LONG CSkepClient::AddRef(const char*, int) {
    return ++m_nRef;
}

LONG CSkepClient::Release(const char*, int) {
    LONG nRef = --m_nRef;
    if (nRef == 0) Delete();
    return nRef;
}

void CSkepClient::DetachPeer() {
    AttachPeer(nullptr, nullptr);
}

CSkepPeer* CSkepClient::GetPeer(LPCRITICAL_SECTION pLock) {
    CAutoLock lock(pLock != nullptr ? pLock : m_pCliModel->GetLock());
    if (m_pPeer != nullptr) m_pPeer->AddRef(nullptr, 0);
    return m_pPeer;
}

platform::TCountedRef<CSkepPeer> CSkepClient::HoldPeer(LPCRITICAL_SECTION pLock) {
    return platform::TCountedRef<CSkepPeer>::Adopt(GetPeer(pLock));
}

void CSkepClient::AttachPeer(CSkepPeer* pPeer, LPCRITICAL_SECTION pLock) {
    LPCRITICAL_SECTION pModelLock = pLock != nullptr ? pLock : m_pCliModel->GetLock();
    // Everything involved lives through the call.
    const platform::TCountedRef<CSkepClient> self = platform::TCountedRef<CSkepClient>::Share(this);
    const platform::TCountedRef<CSkepPeer> peer = platform::TCountedRef<CSkepPeer>::Share(pPeer);
    // A peer takes the model lock while it holds its own (connecting,
    // sending): the peers' locks come first here too, in address order,
    // and the model lock inside them. The current peer is read again under
    // the model lock; when another attach changed it meanwhile, once more.
    for (;;) {
        platform::TCountedRef<CSkepPeer> old;
        {
            CAutoLock lock(pModelLock);
            old = platform::TCountedRef<CSkepPeer>::Share(m_pPeer);
        }
        CSkepPeer* pOld = old.Get();
        CSkepPeer* pFirst = pOld;
        CSkepPeer* pSecond = pPeer;
        if (std::less<CSkepPeer*>()(pSecond, pFirst)) std::swap(pFirst, pSecond);
        CAutoLock firstLock(pFirst != nullptr ? pFirst->GetLock() : nullptr);
        CAutoLock secondLock(pSecond != nullptr && pSecond != pFirst ? pSecond->GetLock()
                                                                     : nullptr);
        CAutoLock lock(pModelLock);
        if (m_pPeer != pOld) continue;  // the locks go, then the old peer's reference
        if (pOld != nullptr) {
            pOld->SetClientLink(nullptr);
            m_pPeer = nullptr;
            pOld->Release(nullptr, 0);  // the client's reference
        }
        if (pPeer != nullptr) {
            pPeer->AddRef(nullptr, 0);
            m_pPeer = pPeer;
            pPeer->SetClientLink(this);
        }
        int nChange = 0;
        if (pPeer != nullptr && pOld == nullptr) nChange = 1;
        if (pPeer == nullptr && pOld != nullptr) nChange = -1;
        m_pCliModel->UpdateClientMap(this, nChange);
        break;  // the locks go, then the old peer's reference
    }
}
