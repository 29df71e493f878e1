// CTcJob: one unit of work of a trading session client: connecting to a
// trading site, logging in, reconnecting, logging out, a heartbeat, or one
// trading function call. It runs as a small step machine on the session
// layer's threads: every request it sends is a transaction of its peer
// whose value is the job's step; the answer comes back to OnTransaction,
// which parses it and either completes the job or runs the next step.
//
// All work of a job runs inside its client's lock (recursive), holding a
// reference on the client for the call; the first run happens on the
// creator's thread, the later steps on the I/O thread of the answer. The
// hold count orders the work: Run works only when it brings the count to 0,
// BeginStep holds the job once more, and delivery sets it to -1 for good.
//
// Function, simple and raw calls narrow that: their run, answers and
// delivery hold the job's own lock (taken before the client's), and the
// client's lock only where they touch the session (its state and values,
// the dictionaries' field cache, the model's events). Building the next
// request stays inside the client's lock; sending it, decoding and merging
// an answer do not, so that many calls in flight on one client proceed
// side by side.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "base/clib/ParamRecord.h"
#include "base/sys/SysApi.h"
#include "base/sys/Types.h"
#include "net/trading/TcAnswer.h"
#include "net/trading/TcResultSet.h"
#include "net/transport/skep/SkepJob.h"
#include "platform/CountedRef.h"

class CIXCommon;
class CTcCliModel;
class CTcClient;
class CTcDict;
class CTcParameterSet;
class CTcPeer;

// The head of a trading request, before its body.
inline constexpr DWORD kTcRequestHeadSize = 12;

// Job types.
enum : int {
    kTcJobConnect = 0,
    kTcJobLogin = 1,
    kTcJobReconnect = 2,
    kTcJobLogout = 3,
    kTcJobHeartBeat = 6,
    kTcJobRawCall = 7,
    kTcJobSimpCall = 8,
    kTcJobFuncCall = 9,
    kTcJobPushed = 11,
};

// Trading flags.
enum : DWORD {
    kTcFlagNoRun = 1,         // the creator calls Run
    kTcFlagNoStateCheck = 2,  // the submitters skip the client-state check
    kTcFlagOwnJob = 4,        // the client's own work: no activity check, no peer taken
    kTcFlagRaw = 8,
    kTcFlagSimple = 16,
    kTcFlagCompress = 32,  // every request always compressed
    kTcFlagNoCipher = 64,  // every request without cipher
};

// Steps (transaction values) of trading jobs.
enum : DWORD {
    kTcStepServerInfo = 1,
    kTcStepKeyExchange = 2,
    kTcStepLoginHook = 3,
    kTcStepLogin = 7,
    kTcStepDictInfo = 9,
    kTcStepDictData = 10,
    kTcStepSessionInfo = 11,
    kTcStepShareholders = 12,
    kTcStepBanks = 13,
    kTcStepEndHook = 14,
    kTcStepFinish = 15,
    kTcStepRawCall = 16,
    kTcStepSimpCall = 17,
    kTcStepFuncCall = 18,
    kTcStepPushed = 20,
    kTcStepLogoutCall = 21,
    kTcStepProbeConnect = 22,
    kTcStepSiteLoad = 23,
    kTcStepBranchLoad = 24,
    kTcStepHeartBeat = 29,
};

// One probe connection of the connection step.
struct TcProbeRecord {
    DWORD dwSiteID = 0;
    char szName[260] = "";
    DWORD dwWeights = 0;
    CTcPeer* pPeer = nullptr;  // owned reference
    ULONGLONG qwStart = 0;     // ms
    ULONGLONG qwFinish = 0;    // ms; 0 while it runs
    bool bAnswered = false;
    DWORD dwErrType = 0;
    DWORD dwErrCode = 0;
    char szResult[260] = "";
    DWORD dwCur = 0;
    DWORD dwMax = 0;
    DWORD dwBackEndDelay = 0;
    bool bRefused = false;
    BYTE abDetails[38] = {};
    char szTunnelHost[260] = "";
    DWORD dwTunnelMode = 1;
    BYTE abSwitches[3] = {1, 0, 0};
    BYTE cTunnelReport = 0;
    DWORD dwMetric = 0;
};

// The metric of a finished probe (smaller is better): usage and delay
// weighed by the site's weights word.
DWORD TcProbeMetric(DWORD dwNetworkDelay, DWORD dwBackEndDelay, DWORD dwCur, DWORD dwMax,
                    DWORD dwWeights);

// Reads a load answer (3000 or 3010 families, head included) into the
// record: 0, or kTcCodeStale (10014) with "数据包格式错。" for a body under
// 12 bytes. The tunnel host name is read within its 32 bytes.
int TcReadLoadAnswer(const BYTE* pMsg, DWORD dwLength, TcProbeRecord* pRecord);

class CTcJob : public CSkepJob {
    friend class CTcClient;  // names the job's lock in the lock order

public:
    // The session client's form.
    CTcJob(CTcClient* pClient, DWORD dwCreator, int nType, int nSessionFlags,
           const CTcParameterSet* pParams, DWORD_PTR nUserValue, DWORD dwTradingFlags);
    // The call form: type 7, 8 or 9 by the trading flags.
    CTcJob(CTcClient* pClient, DWORD dwCreator, BYTE cFuncType, WORD wFuncID, int nSessionFlags,
           const CTcParameterSet* pParams, DWORD_PTR nUserValue, DWORD dwTradingFlags);
    // The pushed-answer form (type 11, never run): a function answer the
    // server sent on its own (4302, the whole message); failures are kept in
    // the job's error fields.
    CTcJob(CTcClient* pClient, BYTE* pMsg, DWORD dwLength);
    ~CTcJob() override;

    // --- Operations --------------------------------------------------------

    void SetParams(const CTcParameterSet* pParams);
    bool SetJobLong(int nIndex, DWORD dwValue);
    DWORD GetJobLong(int nIndex) const;
    virtual void BeginStep();
    virtual void Run();
    void Deliver() override;
    virtual bool MergeResult(CTcJob* pOther);
    virtual void SendTransaction(SKEP_TRANSACTION* pTrans, CTcPeer* pPeer, WORD wOptions);
    void OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    void SubmitSimpCall(DWORD dwStep, BYTE cFuncType, WORD wFuncID, const CTcParameterSet* pParams);
    void SubmitFuncCall(DWORD dwStep, BYTE cFuncType, WORD wFuncID, const CTcParameterSet* pParams);
    void SubmitMultiPageCall(DWORD dwStep, BYTE cFuncType, WORD wFuncID,
                             const CTcParameterSet* pParams, CTcResultSet* pResult);
    void SubmitRawCall(DWORD dwStep, WORD wCommand, const CTcParameterSet* pParams);

    // --- State -------------------------------------------------------------

    CTcClient* GetTcClient() const;
    CTcPeer* GetTcPeer() const;
    CTcCliModel* GetTcModel() const { return m_pModel; }
    CTcResultSet& Result() { return m_Result; }
    CTcParameterSet& Params() { return m_Params; }
    DWORD GetJobSerial() const { return m_dwJobSerial; }
    DWORD GetRequestSerial() const { return m_dwRequestSerial; }
    DWORD GetConnectionSerial() const { return m_dwConnSerial; }
    bool IsStale() const { return m_bStale; }
    int GetRunCount() const { return m_nRunCount; }
    int GetHoldCount() const { return m_nHold; }
    DWORD GetStep() const { return m_dwStep; }
    const char* GetJobText() const { return m_szJobText; }
    DWORD GetTradingFlags() const { return m_dwFlags; }
    BYTE GetFuncType() const { return m_cFuncType; }
    WORD GetFuncID() const { return m_wFuncID; }

protected:
    // --- Run and continuation --------------------------------------------
    void Work();
    bool FirstRunChecks();
    void StartFirstStep();
    void ContinueSession();
    // The state check of the submitters; false when the job was completed.
    bool CheckSubmitState(DWORD dwStep);
    // The dictionary of the call, referenced into m_pDict; false (job
    // completed) when the type has none.
    bool ChooseDict(BYTE cFuncType, WORD wFuncID, bool bSimple, bool bLogin);
    // The request with the data set of the call written; false when the job
    // was completed. Shared by the simple and function calls and the login.
    enum class CallKind { Simple, Function, Login };
    void SubmitDataCall(CallKind kind, DWORD dwStep, BYTE cFuncType, WORD wFuncID,
                        const CTcParameterSet* pParams);
    // One data call while its request is built: what the kind fixes (the
    // command, the option's length, the class the log names), then the
    // request serial and whether the text holds secrets.
    struct DataCall {
        CallKind kind;
        DWORD dwStep;
        BYTE cFuncType;
        WORD wFuncID;
        const CTcParameterSet* pParams;
        const CTcParameterSet* pLoginParams = nullptr;  // the client's, for a login
        WORD wCommand = kTcCmdFuncCall;
        DWORD dwOption = 27;
        const char* pszClass = "CTAJob_TC50_FuncCall";
        DWORD dwSerial = 0;
        bool bProtected = false;
    };
    static DataCall DataCallOf(CallKind kind, DWORD dwStep, BYTE cFuncType, WORD wFuncID,
                               const CTcParameterSet* pParams);
    // The steps of SubmitDataCall: the option, the data set's text (false
    // when the job was completed), and the request's length and send.
    void WriteCallOption(DataCall* pCall, BYTE* pOption);
    bool WriteCallText(DataCall* pCall, CIXCommon* pIX, DWORD dwRoom);
    void SendDataCall(const DataCall& call, SKEP_TRANSACTION* pTrans, CTcPeer* pPeer,
                      CIXCommon* pIX);
    void WriteStandardFields(CIXCommon* pIX, CallKind kind, BYTE cFuncType, WORD wFuncID,
                             bool* pbProtected);
    void WriteLoginFields(CIXCommon* pIX, WORD wFuncID, bool* pbProtected);
    // Whether a request with protected fields may go out on the peer.
    bool CredentialsAllowed(CTcPeer* pPeer);
    int FireTraffic(CIXCommon* pIX, int nDirection, DWORD dwRequestSerial);
    void SetJobText(const char* pszText);
    void FireJobEvent(int nEvent);

    // --- Answers -----------------------------------------------------------
    bool CheckAnswer(SKEP_TRANSACTION* pTrans, CTcPeer* pPeer, int* pnType, int* pnCode,
                     char* pszText, int nSize);
    // The answer message (decoded by CheckAnswer).
    static SKEP_MSG* AnswerMsg(SKEP_TRANSACTION* pTrans);
    void OnSessionTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    void OnHeartBeatTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    void OnRawCallTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    void OnSimpCallTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    void OnFuncCallTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    void OnLogoutTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    // The answer of a simple call (errors reported) or of a function call
    // into the data set: 2 parsed, 0 failed (the job is completed).
    int ParseSimpCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, CIXCommon* pIX);
    int ParseFuncCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, CIXCommon* pIX,
                            bool bReportErrors);
    // The body both share.
    int ParseCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, CIXCommon* pIX, bool bSimple,
                        bool bReportErrors);
    int OnMultiPageAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, CTcResultSet* pResult,
                          bool bReportErrors);
    // A checked heartbeat answer (also the engine's heartbeat parser's) and
    // the engine's raw call answer: nothing to take, the one proves the
    // channel alive and the other ends the call; 2.
    int OnHeartBeatAnswer(SKEP_TRANSACTION*) { return 2; }
    int OnRawCallAnswer(SKEP_TRANSACTION*) { return 2; }
    bool IsCurrentPeer(CTcPeer* pPeer);
    // The answer of a call job: the job's lock throughout, the client's where
    // the session is read or changed.
    void OnCallTransaction(CTcClient* pClient, CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    // Function, simple and raw calls: the job types whose work holds the
    // job's lock and the client's only in part.
    bool IsCallJob() const;
    // The send of a built request: kept while m_bDeferSend, so that it goes
    // out after the client's lock is left, else sent at once.
    void SendOrDefer(SKEP_TRANSACTION* pTrans, CTcPeer* pPeer);
    void FlushDeferredSend() REQUIRES(m_csJob);

    // --- Login sequence (TcJobLogin.cpp) -----------------------------------
    int OnServerInfoAnswer(CTcPeer* pPeer, SKEP_MSG* pMsg);
    int OnKeyExchangeAnswer(CTcPeer* pPeer, SKEP_MSG* pMsg);
    int OnLoginAnswer(CTcPeer* pPeer, SKEP_MSG* pMsg);
    int OnDictInfoAnswer(CTcPeer* pPeer, SKEP_MSG* pMsg);
    int OnDictDataAnswer(CTcPeer* pPeer, SKEP_MSG* pMsg, bool* pbRepeat);
    // Steps 11 to 13 of the login: the dictionary's cache fields, and the
    // shareholders and banks as the profile's "Gddms" and "Yhxxs".
    int OnSessionInfoAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    int OnShareholderAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    int OnBankAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    int WriteAnswerSection(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, const char* pszSection);
    int ProcessLoginResults();
    void RequestServerInfo();
    void NegotiateKey();
    void SubmitLogin();
    void ReadDictInfo();
    void DownloadDict();
    void LogoutStep();
    // Runs the sequence entries after the step; true when one of them sent
    // a request or held the job.
    bool RunSequence();
    WORD LoginFunction();

    // --- Connection step, probes, heartbeat (TcJobConnect.cpp) --------------
    void ConnectStep();
    void StartProbe(const struct TcSiteRecord& site, DWORD dwTunnelMode, const clibConnParam* pConn,
                    const clibTextParam* pText, const clibPairParam* pPair);
    // The report of the probes, to the engine log and the model's log hook.
    void Report(const char* pszText);
    void OnProbeConnected(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    void OnLoadAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    // The branch's load (3010, only while connecting or reconnecting) on a
    // probe peer, and the request both load probes share (3000 the site's).
    void SendBranchLoadProbe(CTcPeer* pPeer);
    void SendLoadProbe(CTcPeer* pPeer, bool bBranch);
    // Decides the connection step once the probes allow it: scores the
    // finished probes, waits for more when the settings ask, reports, and
    // ends the job or goes on with the best site's connection.
    void EvaluateProbes();
    struct ProbeScore {
        TcProbeRecord* pBest = nullptr;  // the lowest metric among the valid answers
        bool bAllDone = true;
        size_t nValid = 0;
    };
    ProbeScore ScoreProbes();
    // Whether enough probes answered before all are done.
    bool ProbesDecided(const ProbeScore& score);
    void ReportProbes(const TcProbeRecord* pBest);
    void AppendProbeTable(std::string* pReport);
    void FailWithoutSite();
    // 0 when the best probe's connection fits (or took) the tunnel its site
    // asks for, else the error code with its text.
    int FitTunnel(const TcProbeRecord& best, char* pszText, int nSize);
    void AdoptProbe(TcProbeRecord* pBest);
    void ReleaseProbes(CTcPeer* pKeep);
    TcProbeRecord* FindProbe(CTcPeer* pPeer);
    void SendHeartBeat();

    CTcCliModel* m_pModel;
    CTcClient* m_pTcClient;  // held through the session job's client link
    DWORD m_dwCreator;
    DWORD m_dwJobSerial;
    DWORD m_dwRequestSerial = 0;
    int m_nHold = 1;
    ULONGLONG m_qwStart = 0;
    int m_nRunCount = 0;
    ULONGLONG m_qwLastStart = 0;
    std::list<TcProbeRecord> m_probes;
    bool m_bParallel = false;
    CTcDict* m_pDict = nullptr;
    BYTE m_cFuncType = kTcNoFuncType;
    WORD m_wFuncID = 0;
    BYTE m_cSubmittedType = kTcNoFuncType;
    WORD m_wSubmittedID = 0;
    DWORD m_dwFlags;
    DWORD m_dwJobLong = 0;
    DWORD m_dwStep = 0;
    CTcParameterSet m_Params;
    CTcResultSet m_Result;
    char m_szJobText[260] = "";
    DWORD m_dwConnSerial = 0;
    bool m_bStale = false;
    // The call's own lock (recursive), and the request waiting for it to be
    // sent (its peer referenced).
    // The lock order of the trading paths: a job's lock, its client's, a
    // peer's, the session model's.
    // (written as ACQUIRED_AFTER at the later locks, where this one is known).
    CRITICAL_SECTION m_csJob;
    bool m_bDeferSend GUARDED_BY(m_csJob) = false;
    SKEP_TRANSACTION* m_pDeferredTrans GUARDED_BY(m_csJob) = nullptr;
    platform::TCountedRef<CTcPeer> m_deferredPeer GUARDED_BY(m_csJob);
    // Dictionary download of the login.
    BYTE m_cDownloadType = 0;
    CTcDictDownload m_Download;
    WORD m_wLoginFunc = 0;
};
