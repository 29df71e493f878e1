// The client base of the engine's four families and the identity it holds.
// A client belongs to one cluster, holds at most one current peer, keeps its
// connection state (1 closed, 2 connecting, 3 connected) under its state
// lock, and owns a reference to a CTAIdentity: who the terminal says it is in
// its logins (the password kept enciphered in memory).
//
// Reference counted through the CSkepClient part; the last release returns
// client and identity to the engine's pools. Options are set and read by key
// on the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "base/str/ClibStr.h"
#include "base/sys/SysApi.h"
#include "base/sys/ThreadSafety.h"
#include "net/engine/base/RTObject.h"
#include "net/engine/base/SafeMemoryString.h"
#include "net/engine/base/TAInterfaces.h"
#include "net/transport/skep/SkepClient.h"

class CTAEngineBase;
class CTACluster;
class CTAHost;
class CTAPeer;
struct SKEP_TRANSACTION;
struct SKEP_MSG;
struct JsonNode;

// One host tried by a connection-opening job.
struct TAConnectAttempt {
    CTAHost* pHost;  // not owned
    CTAPeer* pPeer;  // held, or null
    int64_t tStart;
    int64_t tConnect;
    int64_t tLoader;
    bool bFinished;
    int64_t tEnd;
    bool bSuccess;
    int nErrType;
    int nErrCode;
    char szText[260];
    DWORD nCurrent;   // load reported by the host
    DWORD nCapacity;  // 100 without a load query
    int nMetric;      // extra delay in ms; -1 excludes the attempt
    bool bException;
    DWORD nWeight;
};
class CTAOriginJob;
class CSkepJob;

// What a family's reader makes of one probe answer of the fastest-host
// finder (written into the site's record by the finder).
struct TAFinderResult {
    DWORD nError;
    char szStatus[260];
    bool bFrontException;  // busy: the host is not weighed
    bool bBackException;   // refused
    int nBackendDelay;
    int nMax;
    int nCur;
};

// Connection states.
constexpr int kTAStateClosed = 1;
constexpr int kTAStateConnecting = 2;
constexpr int kTAStateConnected = 3;

// Family numbers of a client before its family sets them.
constexpr DWORD kTANoFamily = 0xFFFF;

// The job-chain callback: (user value, finished job, next job out).
typedef int (*PFN_JOBFILTERPROC)(void* pUserValue, qim::verav::IJob* pJob,
                                 qim::verav::IJob** ppNextJob);
constexpr int kTAChainPass = 21114;  // the finished job takes the normal road

class CTAIdentity : public CRTObject {
    TA_DECLARE_RTCLASS()

public:
    CTAIdentity();
    ~CTAIdentity() override;

    CTAEngineBase* m_pEngine = nullptr;  // not owned
    std::atomic<LONG> m_nRef{1};

    void SetDevice(const char* psz);
    void SetBuildName(const char* psz);
    void SetOEMName(const char* psz);
    void SetLoginID(const char* psz);
    void SetUniqueName(const char* psz);
    // Kept enciphered; a text above 1008 bytes is refused (nothing kept).
    void SetLoginPass(const char* psz) { m_LoginPass.SetData(psz); }
    // The password into the buffer (see SafeMemoryString::GetData).
    void GetLoginPass(char* pszBuffer, int* pnLength) { m_LoginPass.GetData(pszBuffer, pnLength); }
    const char* GetDevice() const { return m_szDevice; }
    const char* GetBuildName() const { return m_szBuildName; }
    const char* GetOEMName() const { return m_szOEMName; }
    const char* GetLoginID() const { return m_szLoginID; }
    const char* GetUniqueName() const { return m_szUniqueName; }

    WORD m_wClientType = 0;
    DWORD m_nClientVer = 0;
    WORD m_wEntryPointID = 0;
    BYTE m_bPersistentFlag = 1;
    BYTE m_bEncryptLv = 2;  // the cipher mode of every request of the client
    bool m_bWeakAlgoRirm = true;
    BYTE m_bIdealPKIType = 0;

private:
    char m_szDevice[16] = "";
    char m_szBuildName[16] = "";
    char m_szOEMName[64] = "";
    char m_szLoginID[64] = "";
    SafeMemoryString m_LoginPass;
    char m_szUniqueName[64] = "";
};

class CTAClient : public CSkepClient, public CRTObject, public qim::verav::IClient {
    TA_DECLARE_RTCLASS()

public:
    CTAClient();
    ~CTAClient() override;

    // IClient.
    void _release() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void Delete() override;

    // Set by the engine after construction: model, id and job time-out.
    virtual void AttachEngine(CTAEngineBase* pEngine, int nId);
    void SetIdentity(CTAIdentity* pIdentity) { m_pIdentity = pIdentity; }
    CTAIdentity* GetIdentity() const { return m_pIdentity; }
    // The identity class a family's clients are made with.
    virtual const TARuntimeClass* IdentityClass() const;
    virtual void SetCluster(CTACluster* pCluster);
    virtual CTACluster* GetCluster();
    DWORD GetClusterId() const { return m_nClusterId; }
    CTAEngineBase* GetEngine() const { return m_pEngine; }

    // Family behaviour; the base answers as a client without connection steps.
    virtual bool IsPeerless() { return false; }
    virtual bool HaveBalance() { return m_bHaveBalance; }
    virtual void Connect() {}
    virtual void Disconnect() {}
    virtual bool IsReady() { return false; }
    virtual int GetLoad() { return 0x7FFFFFFF; }
    // The family's requests of the connection jobs (null: none), and the
    // readers of their answers.
    // The finder's probe: the load query's body into a buffer (with the
    // local address and hardware address of the probe's connection), and
    // the reader of its answer body; false when the family has none or the
    // answer is refused.
    virtual bool FinderRequestBuilder(const BYTE* /*pLocal*/, uint64_t /*nMac*/, BYTE* /*pBuffer*/,
                                      DWORD /*nCapacity*/, WORD* /*pwCommand*/,
                                      DWORD* /*pnLength*/) {
        return false;
    }
    virtual bool FinderAnswerParser(const BYTE* /*pBody*/, DWORD /*nBody*/,
                                    TAFinderResult* /*pResult*/) {
        return false;
    }
    virtual SKEP_TRANSACTION* LoaderRequestBuilderAS(CTAPeer*, DWORD) { return nullptr; }
    virtual void LoaderAnswerParser(CTAPeer*, SKEP_MSG*, TAConnectAttempt*) {}
    virtual SKEP_TRANSACTION* HeartBeatRequestBuilder(CTAPeer*) { return nullptr; }
    virtual void HeartBeatAnswerParser(CTAPeer*, SKEP_MSG*) {}
    virtual SKEP_TRANSACTION* CloseRequestBuilder(CTAPeer*) { return nullptr; }
    virtual void CloseAnswerParser(CTAPeer*, SKEP_MSG*) {}
    // Asked after a connect-only open; true when the family took the host.
    virtual bool CheckOpenHost(CTAOriginJob*, int) { return false; }
    // The family's connect steps consume their own jobs here.
    virtual bool FilterStepJob(CTAOriginJob* /*pJob*/) { return false; }
    void SetSessionOpen() { m_bSessionOpen = true; }
    void ClearSessionOpen() { m_bSessionOpen = false; }
    bool IsSessionOpen() const { return m_bSessionOpen; }
    void SetSecured(bool bSecured) { m_bSecured = bSecured; }
    bool IsSecured() const { return m_bSecured; }

    // The connection chosen for the client (none detaches it); families
    // that ride on the connection hear of it here.
    virtual void AttachPeer(CSkepPeer* pPeer, LPCRITICAL_SECTION pLock) {
        CSkepClient::AttachPeer(pPeer, pLock);
    }

    // The connection state under the state lock.
    int GetState();
    void SetState(int nState);
    // Sets the state to nNew only when it is nOld; true when it was.
    bool ChangeState(int nOld, int nNew);
    LPCRITICAL_SECTION GetStateLock() { return &m_csState; }
    // Ends what a connection held: session-open and secure-session flags;
    // "connected" becomes "closed".
    virtual void ResetConnection();

    // The completion hook of every engine client: step jobs, job chains.
    // True when the job was consumed.
    bool FilterCompletionJob(CTAOriginJob* pJob);
    // Ends an open chain no completion will reach (the engine stopped): the
    // chain's filter sees its first job cancelled and restores itself, and
    // the first job's reference goes. Only once the engine's threads stopped.
    void AbandonChain();
    void AddJobFilter(const TARuntimeClass* pClass);
    // Installs a job-chain callback and gives back the one it replaces,
    // under the state lock.
    void SwapJobFilterProc(PFN_JOBFILTERPROC pfn, void* pValue, PFN_JOBFILTERPROC* ppOld,
                           void** ppOldValue);
    void RemoveJobFilter(const TARuntimeClass* pClass);

    // The 29-item machine-information text: the fixed text when one is set,
    // else the engine's machine values, the current connection and the
    // caller's items. Returns the buffer.
    char* GetMachineInfo(char* pszBuffer, int nSize);

    // Route information of named calls, cached per route key (the engine's
    // job routes name the key of a call). GetRouteInfo: the text of the key
    // when it is younger than nMaxAge seconds; false otherwise.
    bool GetRouteInfo(char* pszBuffer, int nSize, const char* pszKey, int nMaxAge);
    void SetRouteInfo(const char* pszKey, const char* pszText);
    void ClearRouteInfo();
    // A named call's option object gets "RI" (the cached text) or "RIR" =
    // "1" when its name matches a route; other names change nothing.
    void PrimeRouteInfo(JsonNode* hDocument, const char* pszName);
    // The answer's option text (JSON) updates the cache of the call's route;
    // no text stores an empty one.
    void UpdateRouteInfo(const char* pszName, const char* pText, int nLength);

    int GetJobTimeOut() const { return m_nJobTimeout; }
    // Packet family values copied to the client's peers.
    DWORD GetFamily() const { return m_nFamily; }
    DWORD GetFamilyParam() const { return m_nFamilyParam; }
    BYTE GetKind() const { return m_bKind; }
    bool VerifySignOfServ() const { return m_bVerifySign; }
    int GetHostId() const { return m_nHostId; }
    void SetHostId(int nId) { m_nHostId = nId; }

protected:
    // The _get keys read from the current connection; nothing is written
    // without one.
    void GetPeerValue(const char* pszKey, va_list args);
    // "address,port": the current connection's address as the internet sees it.
    void SetInternetIp(const char* pszText);
    // Chain delivery of the first job with the last job's error fields.
    void EndChain(CTAOriginJob* pLast);
    // The open chain's first job with its reference, the engine told the
    // chain is gone; null when no chain is open.
    CTAOriginJob* TakeChainFirst();

    CTAEngineBase* m_pEngine = nullptr;  // not owned
    void* m_pClientData = nullptr;
    bool m_bStepMode = false;
    DWORD m_nFamily = kTANoFamily;
    DWORD m_nFamilyParam = 0;
    BYTE m_bKind = 0;
    bool m_bSessionOpen = false;
    CTAIdentity* m_pIdentity = nullptr;  // one reference held
    bool m_bKeepAlive = true;
    DWORD m_nClusterId = 0;
    int m_nHostId = 0;
    CRITICAL_SECTION m_csState;
    int m_nState = kTAStateClosed;  // guarded by m_csState
    PFN_JOBFILTERPROC m_pfnJobFilter = nullptr;
    void* m_pJobFilterValue = nullptr;
    std::set<const TARuntimeClass*> m_setJobFilter;
    // Held; the open chain's first job. The engine knows of the chain while
    // it is set (TrackOpenChain).
    CTAOriginJob* m_pBeginFilterJob = nullptr;
    bool m_bSecured = false;
    int m_nJobTimeout = 10000;
    int m_nQSID = 0;
    char m_szQSName[32] = "";
    int m_nInputUIDType = 0;
    char m_szUID[64] = "";
    TClibStr m_strMachineInfo;
    char m_szQimPName[64] = "";
    char m_szQimUName[64] = "";
    char m_szQimUToken[64] = "";
    bool m_bHaveBalance = true;
    bool m_bVerifySign = true;
    TClibStr m_strMachineInfoItem;
    struct RouteInfo {
        std::string strText;
        int64_t tStored;  // seconds
    };
    CMutex m_routeLock;
    std::map<std::string, RouteInfo> m_routeInfo GUARDED_BY(m_routeLock);
};
