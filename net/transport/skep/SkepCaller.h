// The base of everything that receives the results of the session layer:
// peers, clients and jobs. Reference counted by the subclasses; the model
// calls OnTransaction and OnMessage on an I/O thread with no lock held,
// holding the caller with AddRefCaller for the call.
#pragma once

#include <atomic>

#include "base/sys/LiteThread.h"
#include "base/sys/Types.h"
#include "net/transport/skep/SkepRecords.h"

class CSkepCliModel;

class CSkepCaller {
public:
    CSkepCaller() = default;
    virtual ~CSkepCaller() = default;
    CSkepCaller(const CSkepCaller&) = delete;
    CSkepCaller& operator=(const CSkepCaller&) = delete;

    // A transaction of this caller was delivered. pThreadCtx is the I/O
    // thread's context, NULL when the model delivers during shutdown.
    virtual void OnTransaction(IThdCtx* /*pThreadCtx*/, CSkepPeer* /*pPeer*/,
                               SKEP_TRANSACTION* /*pTrans*/) {}
    // A posted caller message; bShutdown is set when the model hands over
    // left-over messages while it shuts down.
    virtual void OnMessage(BOOL /*bShutdown*/, DWORD /*nCode*/, DWORD_PTR /*nParam1*/,
                           DWORD_PTR /*nParam2*/) {}
    virtual LONG AddRefCaller() = 0;
    virtual LONG DelRefCaller() = 0;
    // Destroys and frees the object; engines return it to their pools.
    virtual void Delete() = 0;

    // Chooses, modulo their count, the completion port, the I/O thread and
    // the per-thread lists that serve the object. A job takes its client's
    // on an I/O thread (SetCaller) while another thread may post for it.
    std::atomic<int> m_nId{0};
    CSkepCliModel* m_pCliModel = nullptr;  // the owning model
};
