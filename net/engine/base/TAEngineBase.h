// What the engine's base classes (jobs, queues, clients, peers) need of the
// engine object: the engine is its own resource manager and its session
// model, and it answers these operations. The engine object itself lives in
// net/engine/ and derives from this class.
#pragma once

#include "base/rsm/SysRSManager.h"
#include "net/engine/base/RTObject.h"
#include "net/engine/base/TAInterfaces.h"
#include "net/engine/base/TARpcUser.h"
#include "net/transport/MachineInfo.h"
#include "net/transport/skep/SkepCliModel.h"

class CSkepJob;
class CTACluster;
class CTcCliModel;
class CTAOriginJob;
class CTAPeer;
class CTAClient;
namespace qim::verav {
class CTASkepJobQueue;
}

// The section "HeartBeat" of the configuration.
struct TAHeartBeatSettings {
    int nTimeSpan = 20;         // seconds
    bool bInetDebug = false;    // never count a connection as dead
    bool bOnIdle = false;       // due after TimeSpan without sending
    bool bJustNoQueue = false;  // not due while transactions are in flight
};

// The sections "Balance", "Timeout" and "TCP" as the connection jobs read them.
struct TABalanceSettings {
    bool bUseMT = false;
    bool bJustNet = false;
    int nTimeLimit = 8000;  // ms
    int nReachLimit = 0;
    int nCreateTimeout = 10000;  // ms
    int nBalanceTimeout = 8000;  // ms
    int nSlidWindowSize = 0;     // 0: the system's
    bool bSSLBalance = true;     // the HTTP trading family asks hosts for their load
};

class CTAEngineBase : public CSysRSManager, public CSkepCliModel {
public:
    explicit CTAEngineBase(int nIoThreads)
        : CSysRSManager(nullptr), CSkepCliModel(this, nullptr, nIoThreads) {}

    // The facade handed to jobs and clients that ask for their engine.
    virtual qim::verav::IEngine* GetFacade() = 0;
    // Destructs a pooled object and gives its memory back to its pool.
    virtual void FreeRTObject(CRTObject* pObject) = 0;
    // A new peer for the client, attached to this model; null on failure.
    virtual CTAPeer* NewPeer(CTAClient* pClient) = 0;

    // Queues (see TASkepJobQueue.h): the default queue (no reference added),
    // a named queue with one reference added or null, the removal of a
    // queue's name at its last release, and the unfiltered post.
    virtual qim::verav::CTASkepJobQueue* GetDefaultQueue() = 0;
    virtual qim::verav::CTASkepJobQueue* QueryJobQueue(const char* pszName) = 0;
    virtual void RemoveJobQueue(qim::verav::CTASkepJobQueue* pQueue) = 0;
    virtual void PostCompletionJobNoFilter(CSkepJob* pJob) = 0;
    // The default queue's filter: routes a finished job.
    virtual int FilterJob(CSkepJob* pJob) = 0;

    // Appends a job to the time chain with one reference; false for none.
    virtual bool AddTimerJob(CTAOriginJob* pJob) = 0;
    // The record of a creatable job class, or null.
    virtual const TARuntimeClass* FindJobClass(const char* pszName) = 0;
    virtual CTACluster* FindCluster(int nId) = 0;
    // The job time-out every client starts with, in milliseconds.
    virtual int GetJobTimeoutMs() = 0;
    // A job of a registered class made from its pool and bound to the
    // client (DelayConstruct with type 0, the flags, user value 0); null
    // when the class has no pool or no memory.
    virtual CTAOriginJob* NewJobOfClass(CTAClient* pClient, const TARuntimeClass* pClass,
                                        int nFlags) = 0;
    // The pushing-job class of a server-started packet: the family's entry,
    // else the one for any family (0xFFFF), else "CTAJob_Pushing"; null when
    // none is registered.
    virtual const TARuntimeClass* FindPushingJobClass(DWORD nFamily, BYTE bSubType,
                                                      WORD wCommand) = 0;

    // The list of opening connection jobs the heartbeat sweeps (one
    // reference each).
    virtual void AddOpenJob(CTAOriginJob* pJob) = 0;
    virtual void RemoveOpenJob(CTAOriginJob* pJob) = 0;
    // A client's connect chain holds its first job (bOpen) or no longer
    // does. The engine ends the chains still open when it is released: no
    // completion reaches them after its stop, and the first job holds its
    // client, which holds it.
    virtual void TrackOpenChain(CTAClient* pClient, bool bOpen) = 0;

    // The cache key of the first job route whose call pattern matches the
    // name, with its maximum age in seconds; null when none matches.
    virtual const char* FindJobRoute(const char* pszCall, int* pnExpire) = 0;
    // The check-point callback's answer for a job (1 without a callback).
    virtual int CallCheckPoint(CTAOriginJob* pJob) = 0;

    // The relation module's callback (engine, 0, event, object), when one is
    // set; anything it throws is swallowed.
    virtual void CallClientNotify(const char* pszEvent, void* pObject) = 0;

    // Virtual users of the remote-call family (see TARpcUser.h).
    CTARpcUserInfo* FindRpcUser(DWORD nVUserID) { return m_RpcUsers.Find(nVUserID); }
    // Records the call's user under its transaction id.
    void NewTransID(DWORD nTransId, DWORD nVUserID) {
        if (CTARpcUserInfo* pUser = FindRpcUser(nVUserID)) {
            m_RpcUsers.AddTransID(nTransId, pUser);
            pUser->DelRef("CTAEngine::NewTransID");
        }
    }
    void AddTransID(DWORD nTransId, CTARpcUserInfo* pUser) {
        m_RpcUsers.AddTransID(nTransId, pUser);
    }
    void RemoveTransID(DWORD nTransId) { m_RpcUsers.RemoveTransID(nTransId); }
    CTARpcUserInfo* FindTransIDUser(DWORD nTransId) { return m_RpcUsers.FindTransIDUser(nTransId); }
    // The remote-call login may go out in clear (EncryptLv 0) only when the
    // configuration allows it.
    bool m_bPlainRpcLogin = false;

    // The account check goes out only over a session keyed by a verified
    // touch and key exchange, unless the configuration allows it in clear.
    bool m_bPlainAccountCheck = false;

    // The request segment size ("Packet", "ReqSegmentSize"): the request
    // buffer the file-service uploads cut their blocks to.
    DWORD m_nReqSegmentSize = 4096;

    // The trading-protocol client model ("TCAPI"), or null when the
    // configuration leaves the trading interface off; set at construction.
    CTcCliModel* GetTcCliModel() const { return m_pTcModel; }

    TAHeartBeatSettings m_HeartBeat;  // set from the configuration before start
    TABalanceSettings m_Balance;
    // The machine description, collected at construction; read only after.
    MachineValues m_MachineValues{};
    CTARpcUserTables m_RpcUsers;

protected:
    ~CTAEngineBase() override = default;

    CTcCliModel* m_pTcModel = nullptr;  // one reference held
};
