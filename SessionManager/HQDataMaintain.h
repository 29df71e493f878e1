// HQDataMaintain: the quote maintenance service and the kept quote data of
// the securities the single-stock views show.
//
// CHQDataMaintainSvr ("HQDataMaintainSvr", process-wide) sits on every
// session as an event hook: before a quote request goes out it answers it
// from kept data or remembers it; when the answer or a push comes back it
// feeds the kept data. CMaintainData keeps one security's last answers
// current by pushes (mode 2) or by timed refresh requests of its own (modes
// 0 and 1) and derives ticks, minutes, the last bar and the field-mask values
// from each new snapshot. The service also keeps the list views' push
// subscriptions, sent once a second as differences, and copies each push to
// the views that want it.
//
// Locks: the service mutex guards the service's members and may be held
// while a kept stock's data mutex is taken, never the reverse. A kept stock
// reads the service's nLX and market clock without a lock (atomics) and
// calls back into the service (jobs, notifications) without its own mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/HQTimeTable.h"
#include "base/coll/ClibArray.h"
#include "base/str/ClibStr.h"
#include "base/sys/Lock.h"
#include "base/sys/SysApi.h"

namespace qim::mobile {

class CHQDataMaintainSvr;

// The trading-session table of the process: read by the service's
// constructor, only read afterwards.
CHQTimeTable& HQProcessTimeTable();

// Maintenance modes.
enum {
    kHQModeRefresh = 0,    // 4680 every refresh tick, 4650 every 10 s
    kHQModeTimedComb = 1,  // 4650 every 2 s
    kHQModePush = 2,       // pushes 111/112, 4650 every 10 s
};

// A derived tick.
struct HQTick {
    int32_t nTime;  // seconds of the day
    float fPrice;
    int32_t nVolume;
    int16_t nFlag;
};

class CMaintainData : public IMBTimer {
public:
    CMaintainData(CHQDataMaintainSvr* pOwner, IAppCore* pAppCore, const char* pszCode,
                  int nSetcode);
    virtual ~CMaintainData();
    CMaintainData(const CMaintainData&) = delete;
    CMaintainData& operator=(const CMaintainData&) = delete;

    void OnTimer(uint32_t nTimerId) override;
    int AddRef();
    int Release();

    // Makes the object wait for fresh answers (the bytes stay).
    void ClearData();

    // Keeping answers (the request is the kept request of the function).
    void SetZST(const BYTE* pReq, const BYTE* pAns, int nLen);
    void SetTick(const BYTE* pReq, const BYTE* pAns, int nLen);
    void SetFXT(const BYTE* pReq, const BYTE* pAns, int nLen);
    void SetCombHQData(const BYTE* pReq, int nReqLen, const BYTE* pAns, int nAnsLen);
    // A queue record (push 112 or 4671); one that fails its length rule is
    // logged and changes nothing.
    void SetQueue(const BYTE* pRecord, int nLen);
    // Replaces the kept request of the function.
    void StoreRequest(int nFuncID, const BYTE* pReq, int nLen);
    // The kept request of the function (empty when none).
    std::vector<BYTE> GetRequest(int nFuncID);

    // Reading kept data: the kept length (0 when not kept); the bytes are
    // copied only when the capacity holds them.
    int GetHQInfo(BYTE* pBuffer, int nCapacity);
    int GetHQInfo(TClibArray<BYTE>& array);
    int GetZST(BYTE* pBuffer, int nCapacity);
    int GetZST(TClibArray<BYTE>& array);
    int GetTick(BYTE* pBuffer, int nCapacity);
    // The tail the request's count asks for, with its attach flag.
    int GetTick(const BYTE* pReq, int nReqLen, TClibArray<BYTE>& array);
    int GetFXT(BYTE* pBuffer, int nCapacity);
    int GetFXT(TClibArray<BYTE>& array);
    int GetCombHQ(BYTE* pBuffer, int nCapacity);
    int GetCombHQ(TClibArray<BYTE>& array);
    int GetQueue(TClibArray<BYTE>& array);

    // A quote push (111) or refresh answer (4680) of nLen bytes; a record
    // that fails its length rule is logged and changes nothing.
    void OnPushData(const BYTE* pRecord, int nLen, int nKind);
    // Merges a combined-quote answer or a merged copy (kind 4650, 111 or
    // 4680) into the kept data and posts the notifications.
    void GetNewHq(const BYTE* pReq, const BYTE* pInfo, const BYTE* pSnap, const BYTE* pAns,
                  int nLen, int nKind);
    // Minute-line completion up to the current trading minute; whether it
    // ran.
    bool FillMinutes(bool bForced);
    int GetMinuteIndex(const HQTimeEntry& entry);
    double GetMinuteVolume();
    void UpdateLastBar();
    bool HasNewTick();
    HQTick MakeTick();

    void SwitchToRefresh();
    void SendCombHQRefresh(const BYTE* pReq);
    void SendQuoteRefresh();
    void SubscribePush(int nLX, const char* pszCode, int nSetcode, bool bIfUnSubscribe);
    void OnSubscribeAns(int nErrType, const BYTE* pBody, int nLen);

    int GetMode();
    const char* GetCode() const { return m_strCode.Str(); }
    int GetSetcode() const { return m_nSetcode; }
    bool IsHQInfoSet();
    bool IsTickSet();
    bool IsZSTSet();

private:
    // The market clock at a wall time (plus the service's offset).
    int64_t MarketAt(int64_t tWall) const;
    // GetNewHq with m_dataLock held by the lock given, which it may leave
    // and take again around calls out of the object (on some paths only,
    // which the lock analysis cannot follow: not checked, nor is MergeIntoKept).
    void NewHqUnder(CAutoLock& lock, const BYTE* pReq, const BYTE* pInfo, const BYTE* pSnap,
                    const BYTE* pAns, int nLen, int nKind) NO_THREAD_SAFETY_ANALYSIS;
    // NewHqUnder's steps, under m_dataLock. A combined answer of a stock
    // already set up merged into the kept one, then notified with the lock
    // left; a full snapshot adopted (true when the push should now be
    // subscribed; *pbAfterHours: the after-hours reading it used); and
    // whether the snapshot holds a new trade (*pbSwitch: set when a push
    // came back with the volume fallen, so the push is too slow).
    void MergeIntoKept(CAutoLock& lock, const BYTE* pSnap, const BYTE* pAns, int nLen,
                       int nLevels) NO_THREAD_SAFETY_ANALYSIS;
    bool AdoptSnapshot(const BYTE* pReq, const BYTE* pInfo, const BYTE* pSnap, const BYTE* pAns,
                       int nLen, bool* pbAfterHours) REQUIRES(m_dataLock);
    bool IsNewTradeUnder(int nKind, bool bAfterHours, bool* pbSwitch) REQUIRES(m_dataLock);
    // The derivation at one wall time (one clock read per merge), under
    // m_dataLock.
    HQTick MakeTickAt(int64_t tWall) REQUIRES(m_dataLock);
    bool FillMinutesAt(bool bForced, int64_t tNow) REQUIRES(m_dataLock);
    bool HasNewTickUnder() REQUIRES(m_dataLock);
    double MinuteVolumeUnder() REQUIRES(m_dataLock);
    void UpdateLastBarUnder() REQUIRES(m_dataLock);
    int GetMinuteIndexAt(const HQTimeEntry& entry, int64_t tWall);
    bool IsAfterHours() const;
    void AppendTick(const HQTick& tick) REQUIRES(m_dataLock);
    void RefreshAttach();
    void Notify(const char* pszOperType, const char* pszMessage);
    // A redirected quote job on the owner's client's session.
    void SendRedirect(int nFuncID, const BYTE* pBody, int nLen, bool bSelfSend);
    void EnsureRefreshTimer(int nInterval);
    int CopyKept(const std::vector<BYTE>& kept, bool bSet, BYTE* pBuffer, int nCapacity);
    int CopyKept(const std::vector<BYTE>& kept, bool bSet, TClibArray<BYTE>& array);

    std::atomic<int> m_nRef{0};
    CHQDataMaintainSvr* m_pOwner;  // not referenced
    IAppCore* m_pAppCore;          // not owned

    // Tick baseline.
    double m_fLastVol GUARDED_BY(m_dataLock) = 0;
    int32_t m_nLastVol GUARDED_BY(m_dataLock) = 0;
    int32_t m_nLastRestVol GUARDED_BY(m_dataLock) = 0;
    float m_fLastPrice GUARDED_BY(m_dataLock) = 0;
    bool m_bFloatVolume = false;
    bool m_bMarketClock = true;
    bool m_bStaleFirst = false;
    bool m_bStaleSecond = false;
    bool m_bOtherMarket = false;

    std::vector<BYTE> m_reqComb, m_ansComb;
    std::vector<BYTE> m_info;  // 88 bytes of the fixed information
    // The whole 120-byte snapshot: the after-hours volume and byte 118
    // lie past its first 116 bytes.
    std::vector<BYTE> m_snap;
    std::vector<BYTE> m_sec80;
    std::vector<BYTE> m_reqZST, m_ansZST;
    std::vector<BYTE> m_reqTick, m_ansTick;
    std::vector<BYTE> m_attach;
    std::vector<BYTE> m_reqFXT, m_ansFXT;
    std::vector<BYTE> m_reqMask, m_ansMask;
    std::vector<BYTE> m_queue;
    bool m_bHQInfoSet = false;
    bool m_bZSTSet = false;
    bool m_bTickSet = false;
    bool m_bFXTSet = false;
    bool m_bMaskSet = false;

    uint32_t m_nTimer2s = 0;
    uint32_t m_nTimerMode1 = 0;
    uint32_t m_nTimer10s = 0;
    uint32_t m_nTimerRefresh = 0;
    uint32_t m_nTimer60s = 0;

    TClibStr m_strCode;
    int m_nSetcode;
    bool m_bAfterHours;  // of the code and market, which never change
    int m_nHQMaintainMode = kHQModeRefresh;
    int m_nMinuteSumCount = 0;  // kept minutes summed in m_nMinuteSum
    int64_t m_nMinuteSum = 0;
    HQTimeEntry m_timeEntry{};  // of the process's table (repurchase close applied), found once
    bool m_bTimeEntry = false;
    int64_t m_tLastFill = 0;
    int64_t m_tLastSubscribe = 0;
    int64_t m_tLastPush = 0;
    CRITICAL_SECTION m_dataLock;  // recursive
};

// One reference of a kept stock.
using CMaintainDataPtr = platform::TCountedRef<CMaintainData>;

// One item of a view's subscription list.
struct HQSubscribeItem {
    std::string strCode;
    std::string strSC;  // the market number as text
    int nLX = 0;
    bool bPushFlagZero = false;  // "PushFlag" present and 0
    std::string strViewID;
};

class CHQDataMaintainSvr : public CDataServiceBase, public IMBTimer {
public:
    CHQDataMaintainSvr(IMBClient* pClient, IAppCore* pAppCore);
    ~CHQDataMaintainSvr() override;

    static const ServiceClassRecord* GetClassRecord();

    int GetOptV(const char* pszKey, va_list args) override;
    int SetOptV(const char* pszKey, va_list args) override;
    int OnJobAns(ISession* pSession, HookEvent* pEvent) override;
    int OnSendBefore(ISession* pSession, HookEvent* pEvent) override;
    int OnSessionLoginSuccess(ISession* pSession) override;
    int SendRequest(uint64_t, const char*, int) override { return 0; }
    bool OnJobError(qim::verav::IJob*, const char*, const char*, int, const char*,
                    uint64_t) override {
        return true;
    }
    // The 1-second timer: the list views' subscription differences.
    void OnTimer(uint32_t nTimerId) override;

    void SubscribeStock(const char* pszCode, int nSetcode, int nLX, const char* pszExtra);
    void UnSubscribeStock(const char* pszCode, int nSetcode);
    int MoreSubscribeStock(const char* pszViewID, const char* pszData);
    int ResubscribeAll(int nOperType);

    // What the kept stocks read.
    int GetLX() const { return m_nLX.load(); }
    int GetClockOffset() const { return m_nClockOffset.load(); }
    bool IsUseHQDataMaintain() const { return m_bUseHQDataMaintain; }
    bool IsSZYL2Stock(int nTarget, int nSetcode, const char* pszCode) const;
    // The service's session or null.
    ISessionPtr TakeHQSession();
    // Sends a "FastHQ.Subscribe" job on the service's session, entered under
    // the key; false when there is no session or job.
    bool SendSubscribeJob(const std::string& body, const char* pszKey);
    void PostHQNotify(const char* pszName, const char* pszErrInfo, const char* pszOperType,
                      const char* pszCode, int nSetcode);
    // The kept stock or null.
    CMaintainDataPtr FindStock(const char* pszCode, int nSetcode);
    // The kept answer of a quote request for the security into ans (its
    // length; 0 when nothing is kept). Read under the service mutex, which
    // keeps the stock alive, so no reference is taken.
    int ReadKept(const char* pszCode, int nSetcode, int nFuncID, const BYTE* pReq, int nReqLen,
                 TClibArray<BYTE>& ans);
    // Tells the other services about the current security.
    void TellOthers(const char* pszKey, const char* pszCode, int nSetcode, int nLX,
                    const char* pszExtra);

private:
    CMaintainDataPtr FindStockByKey(std::string_view key);
    // The stock under the key or null, not referenced: only while m_lock is
    // held.
    CMaintainData* FindStockLocked(std::string_view key) REQUIRES(m_lock);
    void SyncMarketClock(const BYTE* pSnap);
    void AdoptSession(ISession* pSession);
    // A push of kind 23: true when consumed.
    bool OnPush(ISession* pSession, qim::verav::IJob* pJob);
    // OnJobAns's steps: the job's subscription key or request function
    // (each taken out of its list), the subscription's answer handed to its
    // stock, and a quote answer kept by the current stock (OnJobAns's result).
    void TakeAnsweredJob(qim::verav::IJob* pJob, std::string* pSubscribeKey, int* pnFuncID);
    void AnswerSubscription(const std::string& subscribeKey, int nErrType, const BYTE* pBody,
                            int nLen);
    int KeepAnswer(int nFuncID, const BYTE* pBody, int nLen, const TClibStr& strCur,
                   int nCurSetcode);
    bool AnswerFromKept(ISession* pSession, qim::verav::IJob* pJob, int nFuncID, const BYTE* pReq,
                        int nReqLen, bool bOperType);
    void RememberRequest(qim::verav::IJob* pJob, int nFuncID, const BYTE* pReq, int nReqLen);

    // The current security.
    TClibStr m_strCurCode GUARDED_BY(m_lock);
    int m_nCurSetcode GUARDED_BY(m_lock) = -1;
    std::atomic<int> m_nLX{0};
    // Found by key text without making a string.
    std::map<std::string, CMaintainDataPtr, std::less<>> m_mapStocks GUARDED_BY(m_lock);
    std::atomic<int> m_nClockOffset{0};
    int64_t m_tSyncLocal;
    int64_t m_tSyncServer;
    CRITICAL_SECTION m_lock;  // the service mutex, recursive
    std::map<qim::verav::IJob*, std::string> m_mapSubscribeJobs GUARDED_BY(m_lock);
    std::map<qim::verav::IJob*, int> m_mapPendingJobs GUARDED_BY(m_lock);
    ISessionPtr m_pHQSession GUARDED_BY(m_lock);
    bool m_bUseHQDataMaintain = false;
    bool m_bSyncClock = true;
    bool m_bUserSZYL2 = false;
    // Multi-stock subscriptions.
    std::map<std::string, std::set<std::string>> m_mapForward;  // "code,market" -> view ids
    std::map<std::string, HQSubscribeItem> m_mapWanted;         // "view,code,market"
    std::map<std::string, HQSubscribeItem> m_mapSent;
    std::set<std::string> m_setPage;
    int64_t m_tLastMore = 0;
    bool m_bMoreChanged = false;
    uint32_t m_nTimer = 0;
};

// The exchange rates the quote views ask for ("ExchangeRateSvc",
// process-wide): US dollar and Hong Kong dollar against the yuan, kept in
// "datacache.json" and refreshed from the quote server at most every 30
// minutes, after a quote session has logged in.
class CExchangeRateSvc : public CDataServiceBase {
public:
    CExchangeRateSvc(IMBClient* pClient, IAppCore* pAppCore);
    ~CExchangeRateSvc() override;

    static const ServiceClassRecord* GetClassRecord();

    // "GetHK2RMBRate" (float*): 0; other keys are logged and answer 0.
    int GetOptV(const char* pszKey, va_list args) override;
    void OnJobData(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                   const BYTE* pBody, int nLength, uint64_t nValue) override;
    bool OnJobError(qim::verav::IJob*, const char*, const char*, int, const char*,
                    uint64_t) override {
        return true;
    }
    int OnSessionLoginSuccess(ISession* pSession) override;

    float GetHK2RMB() const { return m_fHK2RMB.load(); }
    float GetUSDRate() const { return m_fUSDRate.load(); }
    float GetHKDRate() const { return m_fHKDRate.load(); }

private:
    void ComputeHK2RMB();
    void RequestRate(ISession* pSession, const char* pszCode, int nSetcode);

    std::atomic<float> m_fHK2RMB{0};
    std::atomic<float> m_fUSDRate{0};
    std::atomic<float> m_fHKDRate{0};
    std::atomic<int64_t> m_tLastRefresh{0};
    ILocalCfg* m_pCacheCfg = nullptr;  // owned by the data model
    std::atomic<int> m_nRateCount{0};
};

// One row of a "FastHQ.Subscribe" request.
struct HQSubscribeRow {
    std::string strCode;
    std::string strSC;
    int nLX = 0;
    int nOperType = 1;  // 1 subscribe, 0 cancel
    int nPushType = 1;
};

// The "FastHQ.Subscribe" request text with one row each, in a buffer sized
// to its rows (a long list is never cut).
std::string BuildHQSubscribeRequest(const std::vector<HQSubscribeRow>& rows);

}  // namespace qim::mobile
