// The engine's job model. Every request the engine runs is a job, created by
// class name, bound to one client and its current peer, executed on the
// session layer's I/O threads, completed exactly once with an error type,
// code and text, and handed to a completion queue or a waiting caller.
//
//   CTAJob        the interface side: qim::verav::IJob and what the caller
//                 hands in (job type, option, body, job data string)
//   CTAOriginJob  the execution side: a CSkepJob that turns Execute, Cancel
//                 and time-outs into messages 1000, 1001 and 1002 on its I/O
//                 thread, checks the connection and sends transactions
//
// Keys should be set before Execute: nothing locks the option, body and
// flags against the I/O thread. Reference counted through the CSkepJob part;
// the last release returns the memory to the engine's pool.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/str/ClibStr.h"
#include "net/engine/base/RTObject.h"
#include "net/engine/base/TAInterfaces.h"
#include "net/transport/skep/SkepJob.h"
#include "net/transport/skep/SkepRecords.h"

class CTAClient;
class CTAEngineBase;
class CTAPeer;
enum class TACipherMode : int;
namespace qim::verav {
class CTASkepJobQueue;
}

// Messages of a job on its I/O thread.
constexpr DWORD kTAMsgExecute = 1000;
constexpr DWORD kTAMsgCancel = 1001;
constexpr DWORD kTAMsgTimeout = 1002;
constexpr DWORD kTAMsgBalanceDue = 1102;  // the engine's sweep forces a host choice

constexpr int kTADefaultJobTimeoutMs = 10000;
constexpr int kTAErrInfoMax = 1023;

class CTAJob : public CRTObject, public qim::verav::IJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob() = default;
    ~CTAJob() override = default;
    CTAJob(const CTAJob&) = delete;
    CTAJob& operator=(const CTAJob&) = delete;

    qim::verav::IJob* ToIJob() { return this; }
    virtual CSkepJob* ToCSkepJob() { return nullptr; }
    // Binds the job after construction (the engine's factory); the client
    // must not be null.
    virtual void DelayConstruct(CTAEngineBase* /*pEngine*/, CTAClient* /*pClient*/,
                                int /*nJobType*/, int /*nFlags*/, DWORD_PTR /*nUserValue*/) {}
    virtual void SetJobQueue(qim::verav::CTASkepJobQueue* /*pQueue*/) {}
    // Jobs whose option and body carry a credential: never dumped into the
    // log, only their lengths. A class says so for all its jobs; a caller
    // marks one job through its Set ("Sensitive", 1).
    virtual bool IsSensitive() const { return m_bSensitive; }

    const char* GetJobDataString() const { return m_strJobData.Str(); }
    void SetJobDataString(const char* psz) { m_strJobData = psz; }
    const char* GetSecondText() const { return m_strSecond.Str(); }
    void SetSecondText(const char* psz) { m_strSecond = psz; }
    int GetJobType() const { return m_nJobType; }
    void SetJobType(int nType) { m_nJobType = nType; }
    const BYTE* GetOption() const { return m_pOption; }
    int GetOptionLen() const { return m_nOption; }
    const BYTE* GetBody() const { return m_pBody; }
    int GetBodyLen() const { return m_nBody; }
    // Copy the bytes (nothing for none) and point the option or body at the copy.
    void SetOption(const void* pData, int nLength);
    void SetBody(const void* pData, int nLength);

    // The class name of the most derived class.
    const char* ClassName() const { return GetRuntimeClass()->pszClassName; }

protected:
    bool m_bSensitive = false;  // marked by the caller
    // Points option and body at answer bytes the job owns elsewhere (or
    // clears them), dropping the copies.
    void PointOption(BYTE* pData, int nLength);
    void PointBody(BYTE* pData, int nLength);

    TClibStr m_strJobData;
    TClibStr m_strSecond;
    int m_nJobType = 0;
    int m_nFragNo = 0;
    BYTE* m_pOption = nullptr;
    int m_nOption = 0;
    std::vector<BYTE> m_option;
    BYTE* m_pBody = nullptr;
    int m_nBody = 0;
    std::vector<BYTE> m_body;
};

class CTAOriginJob : public CSkepJob, public CTAJob {
    TA_DECLARE_RTCLASS()

public:
    CTAOriginJob();
    ~CTAOriginJob() override;

    void DelayConstruct(CTAEngineBase* pEngine, CTAClient* pClient, int nJobType, int nFlags,
                        DWORD_PTR nUserValue) override;
    // Keeps the queue with one reference added; null is ignored.
    void SetJobQueue(qim::verav::CTASkepJobQueue* pQueue) override;
    CSkepJob* ToCSkepJob() override { return this; }

    // IJob.
    void _release() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void Execute() override;
    void Cancel() override;

    // The session layer's side.
    void OnMessage(BOOL bFlag, DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2) override;
    void OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
    void OnTimeout() override;
    void Delete() override;

    // "0x%p" of the job; job classes describe themselves.
    virtual void GetJobDesc(TClibStr& strDesc);
    // Run by the engine's filter before the job is routed.
    virtual void PrepareResult() {}
    // Connection-opening jobs: a failed one turns the client's state
    // "connecting" back into "closed" at delivery.
    virtual bool IsOpenJob() const { return false; }
    // Connection-opening jobs: when their host choice began (seconds).
    virtual int64_t GetBalanceStart() const { return 0; }

    CTAEngineBase* GetEngine() const { return m_pEngine; }
    CTAClient* GetTAClient() const;
    // The job's queue as delivery needs it: its name (empty for none) and
    // merge flag, kept from SetJobQueue.
    bool HasJobQueue() const { return m_bHasQueue; }
    const char* GetJobQueueName() const { return m_strQueueName.Str(); }
    bool IsJobQueueMerge() const { return m_bQueueMerge; }
    int GetJobTimeOut() const { return m_nJobTimeout; }
    int64_t GetStartTime() const { return m_tStart; }
    WORD GetLastCmdNo() const { return m_wLastCmd; }

    // Hooks of the job classes, on the I/O thread.
    virtual void OnExecute() {}
    virtual void OnExecuted() {}
    virtual void OnCancel() {}
    virtual void OnJobTimeOut() {}
    // After a time-out: drops the job's connection when an answer packet is
    // only partly received on it.
    void DropCutConnection();
    virtual void OnServerTransaction(SKEP_TRANSACTION* pTrans, SKEP_MSG* pAnswer);
    virtual void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans);
    virtual void OnUserMessage(BOOL bFlag, DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2);

    // Error fields without completing; the text is cut to 1023 bytes between
    // two characters.
    void SetErrText(const char* pszText);
    void SetErrorFields(int nType, int nCode, const char* pszText) {
        m_nErrType = nType;
        m_nErrCode = nCode;
        SetErrText(pszText);
    }

protected:
    // Steps 2 to 4 of a message: the client's current peer, the connection
    // checks. False when the job completed.
    bool CheckConnection(bool bClientHook);
    // True when the transaction was answered; else type, code and the
    // transport text.
    static bool CheckTransaction(SKEP_TRANSACTION* pTrans, int* pnType, int* pnCode, char* pszText,
                                 int nSize);
    // Completes with the transaction's failure.
    void CompleteTransactionError(SKEP_TRANSACTION* pTrans);

    CTAEngineBase* m_pEngine = nullptr;                  // not owned
    qim::verav::CTASkepJobQueue* m_pJobQueue = nullptr;  // held from SetJobQueue to Execute
    TClibStr m_strQueueName;
    bool m_bHasQueue = false;
    bool m_bQueueMerge = false;
    bool m_bComposite = false;
    bool m_bOneway = false;
    bool m_bCompress = false;
    bool m_bNoEncrypt = false;
    bool m_bNeedConnection = true;
    int64_t m_tStart = 0;
    WORD m_wLastCmd = 0;
    int m_nJobTimeout = kTADefaultJobTimeoutMs;
    bool m_bAnswerDone = false;
};

// Progress callback of a binary job: (the job, its user value).
typedef void (*PFN_TAJOBNOTIFY)(qim::verav::IJob* pJob, void* pUserValue);

// A job whose answer is one or more packets of its peer's family: it
// collects them, decodes and checks each, and exposes the answer's option and
// body (pointing into the first packet, which the job owns) through the
// CTAJob accessors.
class CTABinaryJob : public CTAOriginJob {
    TA_DECLARE_RTCLASS()

public:
    CTABinaryJob();
    ~CTABinaryJob() override;

    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    // After sending, option and body describe only the answer.
    void OnExecuted() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    // The helpers of the job classes, in the peer's family.
    // Option area (null for none), option length, body area and capacity of
    // a request packet; false for a packet the family cannot place.
    static bool LocateRequest(CTAPeer* pPeer, SKEP_MSG* pRequest, BYTE** ppOption, DWORD* pnOption,
                              BYTE** ppBody, DWORD* pnCapacity);
    // Why BuildRequest made no request: no transaction could be had, the
    // packet has no room for the option, or the body passes the room behind
    // the option or kTARequestBodyLimit.
    enum class RequestFault { kNone, kNoTransaction, kOptionRoom, kBodyRoom };
    struct Request {
        SKEP_TRANSACTION* pTrans = nullptr;
        BYTE* pBody = nullptr;  // nBody bytes for the caller to write
        RequestFault eFault = RequestFault::kNone;
    };
    // A request of the command in a buffer of kTARequestBufferClass: header
    // and option written, its length ending nBody bytes into the body area.
    // The caller writes the body, then sends or frees the transaction. On a
    // fault the transaction is freed and pTrans is null.
    static Request BuildRequest(CTAPeer* pPeer, WORD wCommand, TACipherMode eCipherMode,
                                const void* pOption, DWORD nOption, DWORD nBody);
    // The body area of a new request with room for nNeeded bytes (and its
    // option area when asked); null, the transaction freed, when the packet
    // has no such room.
    static BYTE* RequestBody(CTAPeer* pPeer, SKEP_TRANSACTION* pTrans, DWORD nNeeded,
                             BYTE** ppOption = nullptr, DWORD* pnOption = nullptr);
    // Ends the request nBody bytes into its body area.
    static void SetRequestLength(SKEP_TRANSACTION* pTrans, const BYTE* pBody, DWORD nBody) {
        pTrans->m_pReqMsg->nLength = static_cast<DWORD>(pBody - pTrans->m_pReqMsg->m_pBuf) + nBody;
    }
    // Decodes the packet through the peer and runs the family's check.
    static bool DecodeAndCheck(SKEP_TRANSACTION* pTrans, CTAPeer* pPeer, SKEP_MSG* pAnswer,
                               int* pnType, int* pnCode, char* pszText, int nSize);

protected:
    // Sends the transaction after the job's flags went into it.
    bool SendTransaction(SKEP_TRANSACTION* pTrans, CTAPeer* pPeer, WORD wExtraFlags);
    // An answer that outlives its packets: each fragment's data is appended
    // to the job's own buffer (the option of the first that has one kept),
    // then the answer is published with a closing zero, so that it reads as
    // a text too, and the packets are freed.
    void KeepFragment(const BYTE* pOption, DWORD nOption, const BYTE* pBody, DWORD nBody);
    void KeepAnswerAndFreePackets();
    // The job's own step for one checked packet of the answer, run before
    // the progress callback so that the callback sees its fragment number
    // and body; false: no callback for this packet.
    virtual bool OnFragment(CTAPeer* /*pPeer*/, SKEP_MSG* /*pMsg*/) { return true; }
    // The fragment's option and body in the packet (false when the family
    // cannot place them).
    static bool LocateFragment(CTAPeer* pPeer, SKEP_MSG* pMsg, BYTE** ppOption, DWORD* pnOption,
                               BYTE** ppBody, DWORD* pnBody);
    // Keeps one fragment (see KeepFragment) and shows the body joined so far.
    void KeepAndShowFragment(CTAPeer* pPeer, SKEP_MSG* pMsg, const char* pszJob);

    SKEP_MSG* m_pAnswers = nullptr;      // owned chain
    SKEP_MSG* m_pFirstAnswer = nullptr;  // borrowed from the chain
    SKEP_MSG* m_pProcessed = nullptr;    // the last packet checked
    WORD m_wExpectedCmd = 0;
    PFN_TAJOBNOTIFY m_pfnNotify = nullptr;
    void* m_pNotifyValue = nullptr;
    std::vector<BYTE> m_keptBody;
    std::vector<BYTE> m_keptOption;
};
