// CPageReqPartitionSvc: the data service "PageReqPartitionSvc". When the
// page of one stock opens ("OneStockStart"), it sends one page-all request
// (4679) for the stock on "HQSession", holds the page's first-screen
// requests as they are sent, and answers each held request with its piece of
// the page-all answer, as if the quote server had answered it. It resends
// the page-all request while the network is weak, cancels held requests when
// the page closes ("OneStockEnd") and asks the views to refresh.
//
// Requests are held only while a page-all request is in flight or its answer
// is stored; a page-all answer that fails its check fails the page (held
// requests get -1, -1). Opening another stock's page while one is open ends
// that page first.
//
// Threads: OnSendBefore on the sender's thread, OnJobAns on engine threads,
// the options on the caller's, OnTimer on the main thread. m_cs guards every
// member; the session is never called while it is held.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/PageAllAnswer.h"
#include "base/sys/ThreadSafety.h"

namespace qim::mobile {

constexpr int kPageAllReqSize = 184;
constexpr int kPageAllFunc = 4679;
constexpr int kPageAllResendMs = 3000;

// The 184-byte page-all request of a stock for the page parameter (a JSON
// object text; its "PageType" and the members of the request) and server
// type; false when the parameter is no JSON object. *pnLineType gets the
// requested bar period.
bool BuildPageAllRequest(const char* pszCode, int nSetcode, int nServerType, const char* pszParam,
                         BYTE* pRecord, uint16_t* pnLineType, int* pnPageType);

class CPageReqPartitionSvc : public CDataServiceBase, public IMBTimer {
public:
    CPageReqPartitionSvc(IMBClient* pClient, IAppCore* pAppCore);
    ~CPageReqPartitionSvc() override;

    static const ServiceClassRecord* GetClassRecord();

    // "OneStockStart" (code, setcode, server type, parameter): 0 when a
    // page-all request went out, else 1. "OneStockEnd" (code, setcode): 0,
    // or 1 without "HQSession". Any key while not enabled: 1; others: 0.
    int SetOptV(const char* pszKey, va_list args) override;
    int GetOptV(const char* pszKey, va_list args) override;

    int OnSendBefore(ISession* pSession, HookEvent* pEvent) override;
    int OnJobAns(ISession* pSession, HookEvent* pEvent) override;
    void OnTimer(uint32_t nTimerId) override;
    void OnCfgSetValue(const char* pszSection, const char* pszKey, const char* pszValue);

    bool IsEnabled() const { return m_bEnabled; }
    // How many page-all requests the current page has sent.
    uint32_t GetSendPageAllCount();
    // How many requests are held now.
    int GetHeldCount();
    uint32_t GetTimerId() const { return m_nTimerId; }

private:
    class PartitionCfgHook : public CCfgHookBase {
    public:
        explicit PartitionCfgHook(CPageReqPartitionSvc* pOwner)
            : CCfgHookBase("PageReqPartitionSvc"), m_pOwner(pOwner) {}
        void OnCfgSetValue(ILocalCfg*, const char* pszSection, const char* pszKey,
                           const char* pszValue) override {
            m_pOwner->OnCfgSetValue(pszSection, pszKey, pszValue);
        }

    private:
        CPageReqPartitionSvc* m_pOwner;
    };

    int OneStockStart(const char* pszCode, int nSetcode, int nServerType, const char* pszParam);
    int OneStockEnd();
    // Ends the open page: held requests cancelled on the session, state
    // cleared.
    void EndPage(ISession* pSession);
    int SendPageAll();
    void DeliverPageAll(ISession* pSession);
    void FailPage(ISession* pSession, int nErrType, int nErrCode, const std::string& strErrInfo);
    void PostViewRefresh();
    ISession* FindHQSession();
    // The piece of the stored answer for one held request (empty: none).
    void BuildAnswer(int nFuncID, TClibArray<BYTE>& ans) REQUIRES(m_cs);
    std::vector<IJobPtr> TakeHeld();

    bool m_bEnabled = false;
    uint32_t m_nTimerId = 0;
    PartitionCfgHook m_cfgHook{this};

    CRecursiveMutex m_cs;
    std::list<IJobPtr> m_held GUARDED_BY(m_cs);
    bool m_bStarted GUARDED_BY(m_cs) = false;
    int64_t m_nStartTime GUARDED_BY(m_cs) = 0;
    bool m_bSent GUARDED_BY(m_cs) = false;
    bool m_bAnswered GUARDED_BY(m_cs) = false;
    int m_nPageType GUARDED_BY(m_cs) = 0;
    bool m_bFailed GUARDED_BY(m_cs) = false;
    std::string m_strCode GUARDED_BY(m_cs);
    int m_nSetcode GUARDED_BY(m_cs) = 0;
    int m_nServerType GUARDED_BY(m_cs) = 0;
    std::string m_strParam GUARDED_BY(m_cs);
    uint32_t m_dwSendPageAllCount GUARDED_BY(m_cs) = 0;
    int64_t m_nLastSendTime GUARDED_BY(m_cs) = 0;
    bool m_bResending GUARDED_BY(m_cs) = false;
    bool m_bWeakNetwork GUARDED_BY(m_cs) = false;
    std::vector<BYTE> m_answer GUARDED_BY(m_cs);
    PageAllView m_view GUARDED_BY(m_cs);  // of m_answer once it passed its check
    std::map<qim::verav::IJob*, std::string> m_mapSentPageAll GUARDED_BY(m_cs);  // no references
    uint16_t m_nLineType GUARDED_BY(m_cs) = 0;
};

}  // namespace qim::mobile
