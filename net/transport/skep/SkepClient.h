// The owner-side end of a session: a client holds at most one peer (its
// current connection) and receives the heartbeat ticks of that peer.
// Reference counted; engines derive their clients from it.
#pragma once

#include <atomic>

#include "base/sys/SysApi.h"
#include "net/transport/skep/SkepCaller.h"
#include "platform/CountedRef.h"

class CSkepClient : public CSkepCaller {
public:
    explicit CSkepClient(CSkepCliModel* pModel);
    ~CSkepClient() override;

    LONG AddRefCaller() override { return AddRef(nullptr, 0); }
    LONG DelRefCaller() override { return Release(nullptr, 0); }
    void Delete() override;
    virtual LONG AddRef(const char* pszFile, int nLine);
    virtual LONG Release(const char* pszFile, int nLine);  // at 0: Delete
    virtual void OnHeartBeatTimer(void* /*pArg*/) {}
    // Detaches the current peer (AttachPeer with none).
    virtual void DetachPeer();

    void SetCliModel(CSkepCliModel* pModel) { m_pCliModel = pModel; }
    // The current peer with one reference added, or NULL; read under the
    // given lock, or the model's when none is given.
    CSkepPeer* GetPeer(LPCRITICAL_SECTION pLock);
    // The same reference in a holder.
    platform::TCountedRef<CSkepPeer> HoldPeer(LPCRITICAL_SECTION pLock);
    // Makes the peer (or none) the current one; the old peer loses its link
    // to this client. Takes the given lock (else the model's) and then each
    // peer's lock, one at a time.
    void AttachPeer(CSkepPeer* pPeer, LPCRITICAL_SECTION pLock);

private:
    std::atomic<LONG> m_nRef;
    CSkepPeer* m_pPeer;  // held; guarded by the lock AttachPeer takes
};
