#include "SessionManager/PageReqPartition.h"

#include <cstdlib>
#include <cstring>

#include "SessionManager/HQHelpers.h"
#include "SessionManager/HQRecords.h"
#include "SessionManager/JobFields.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/PageAllAnswer.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/WallClock.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/Clock.h"

using qim::verav::IJob;

namespace qim::mobile {

namespace {

constexpr int kPageAllJobType = 5;
constexpr int64_t kHoldWindowMs = 2999;
constexpr int kMaxResends = 2;  // sends after the first
constexpr int kCancelErrCode = 20001;
constexpr int kWrongReqErrCode = 20003;
// 请求撤销!(PageAll)
const char kPageAllCancelText[] = "\xc7\xeb\xc7\xf3\xb3\xb7\xcf\xfa!(PageAll)";
// 错误请求!
const char kWrongReqText[] = "\xb4\xed\xce\xf3\xc7\xeb\xc7\xf3!";
// 行情主站应答异常
const char kBadAnswerText[] = "\xd0\xd0\xc7\xe9\xd6\xf7\xd5\xbe\xd3\xa6\xb4\xf0\xd2\xec\xb3\xa3";
// 模块数据更新
const char kRefreshText[] = "\xc4\xa3\xbf\xe9\xca\xfd\xbe\xdd\xb8\xfc\xd0\xc2";

int ParamInt(JsonNode* hParam, const char* pszName) {
    return JsonAsInteger(CJsonRef(JsonGetChild(hParam, pszName, FALSE)));
}

std::string StockKey(const std::string& strCode, int nSetcode) {
    return strCode + "," + std::to_string(nSetcode);
}

bool IsHeldFunction(int nPageType, int nFuncID) {
    switch (nPageType) {
        case 0:
            return nFuncID == 4650 || nFuncID == 4651 || nFuncID == 4653 || nFuncID == 4655 ||
                   nFuncID == 4668 || nFuncID == 4669;
        case 1:
            return nFuncID == 4650 || nFuncID == 4651 || nFuncID == 4668 || nFuncID == 4670;
        case 2:
            return nFuncID == 4650 || nFuncID == 4651 || nFuncID == 4668 || nFuncID == 4654;
        default:
            return false;
    }
}

void SetJobError(IJob* pJob, int nErrType, int nErrCode, const char* pszErrInfo) {
    pJob->Set("ErrType", nErrType);
    pJob->Set("ErrCode", nErrCode);
    pJob->Set("ErrInfo", pszErrInfo);
    pJob->Set("Body", "", 0);
}

void PostToSession(ISession* pSession, IJob* pJob) {
    SessionMsg msg;
    msg.nKind = SMK_JobAnswer;
    msg.pSession = pSession;
    msg.pJob = pJob;
    pSession->PostMsg(msg, 0);
}

const ServiceClassRecord kPartitionRecord = {"CPageReqPartitionSvc", "PageReqPartitionSvc",
                                             &CreateServiceOf<CPageReqPartitionSvc>};

}  // namespace

bool BuildPageAllRequest(const char* pszCode, int nSetcode, int nServerType, const char* pszParam,
                         BYTE* p, uint16_t* pnLineType, int* pnPageType) {
    CJsonRef hParam(JsonParseText(pszParam != nullptr ? pszParam : "", CP_GBK, CP_GBK));
    if (!hParam.HasValue()) return false;
    const int nPageType = ParamInt(hParam, "PageType");
    const bool bDefaultPage = nPageType != 1 && nPageType != 2;
    std::memset(p, 0, kPageAllReqSize);
    tabytes::Put16(p, kPageAllFunc);
    tabytes::Put16(p + 2, static_cast<uint32_t>(nSetcode));
    if (pszCode != nullptr) {
        size_t n = std::strlen(pszCode);
        std::memcpy(p + 4, pszCode, n < 21 ? n : 21);
    }
    p[26] = 1;
    p[27] = 1;
    p[29] = 1;
    p[30] = 1;
    p[31] = nServerType == 1 ? 10 : 5;
    p[32] = 1;
    p[33] = bDefaultPage ? 1 : 0;
    p[35] = bDefaultPage ? 1 : 0;
    p[36] = nPageType == 2 ? 1 : 0;
    p[37] = nPageType == 1 ? 1 : 0;
    if (bDefaultPage) {
        p[34] = ParamInt(hParam, "has_auction") == 1 ? 1 : 0;
        p[90] = ParamInt(hParam, "auction_close") == 1 ? 1 : 0;
        int nTicks = ParamInt(hParam, "tick_want");
        tabytes::Put16(p + 91, static_cast<uint32_t>(nTicks > 0 ? nTicks : 30));
    }
    if (nPageType != 2) p[89] = ParamInt(hParam, "zst_gzhgtime") == 1 ? 1 : 0;
    uint16_t nLineType = 0;
    if (nPageType == 2) {
        nLineType = static_cast<uint16_t>(ParamInt(hParam, "fxt_linetype"));
        tabytes::Put16(p + 93, nLineType);
        tabytes::Put16(p + 95, static_cast<uint32_t>(ParamInt(hParam, "fxt_mulnum")));
        int nWant = ParamInt(hParam, "fxt_wantnum");
        tabytes::Put16(p + 97, static_cast<uint32_t>(nWant != 0 ? nWant : 240));
        tabytes::Put16(p + 99, static_cast<uint32_t>(ParamInt(hParam, "fxt_TQFlag")));
        p[101] = static_cast<BYTE>(ParamInt(hParam, "fxt_floatvolume"));
        p[102] = static_cast<BYTE>(ParamInt(hParam, "fxt_bVolTQ"));
        p[103] = static_cast<BYTE>(ParamInt(hParam, "fxt_has_ltgb"));
    }
    if (nPageType == 1)
        tabytes::Put16(p + 104, static_cast<uint32_t>(ParamInt(hParam, "zst5_recentnum")));
    hParam.Reset();
    if (pnLineType != nullptr) *pnLineType = nLineType;
    if (pnPageType != nullptr) *pnPageType = nPageType;
    return true;
}

const ServiceClassRecord* CPageReqPartitionSvc::GetClassRecord() {
    return &kPartitionRecord;
}

CPageReqPartitionSvc::CPageReqPartitionSvc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "PageReqPartitionSvc", kServiceHookLast) {
    ILocalCfg* pSysCfg = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    m_bEnabled = pSysCfg != nullptr && pSysCfg->GetInt("HQ", "UsePageAllHQ", -1, FALSE) == 1;
    if (!m_bEnabled) return;
    pAppCore->AddGlobalEventHook(this);
    if (ILocalCfg* pMem = pAppCore->GetMemCacheCfg()) pMem->RegCfgHook(&m_cfgHook);
    m_nTimerId = pAppCore->SetTimer(kPageAllResendMs / 1000, this, true);
}

CPageReqPartitionSvc::~CPageReqPartitionSvc() {
    IAppCore* pAppCore = GetAppCore();
    if (pAppCore != nullptr) {
        pAppCore->DelGlobalEventHook(this);
        if (ILocalCfg* pMem = pAppCore->GetMemCacheCfg()) pMem->UnRegCfgHook(&m_cfgHook);
        if (m_nTimerId != 0) pAppCore->KillTimer(m_nTimerId);
    }
    // Held jobs still listed are given back.
    TakeHeld();
}

uint32_t CPageReqPartitionSvc::GetSendPageAllCount() {
    CRecursiveMutexLock lock(m_cs);
    return m_dwSendPageAllCount;
}

int CPageReqPartitionSvc::GetHeldCount() {
    CRecursiveMutexLock lock(m_cs);
    return static_cast<int>(m_held.size());
}

std::vector<IJobPtr> CPageReqPartitionSvc::TakeHeld() {
    CRecursiveMutexLock lock(m_cs);
    std::vector<IJobPtr> jobs(std::make_move_iterator(m_held.begin()),
                              std::make_move_iterator(m_held.end()));
    m_held.clear();
    return jobs;
}

ISession* CPageReqPartitionSvc::FindHQSession() {
    IAppCore* pAppCore = GetAppCore();
    ISessionManager* pManager = pAppCore != nullptr ? pAppCore->GetSessionManager() : nullptr;
    return pManager != nullptr ? pManager->FindSession("HQSession") : nullptr;
}

int CPageReqPartitionSvc::SetOptV(const char* pszKey, va_list args) {
    // The service's own move to the client of the session it answers on.
    if (pszKey != nullptr && std::strcmp(pszKey, "SetCurClient") == 0)
        return CDataServiceBase::SetOptV(pszKey, args);
    if (!m_bEnabled) return 1;
    if (pszKey == nullptr) return 0;
    if (std::strcmp(pszKey, "OneStockStart") == 0) {
        const char* pszCode = va_arg(args, const char*);
        int nSetcode = va_arg(args, int);
        int nServerType = va_arg(args, int);
        const char* pszParam = va_arg(args, const char*);
        return OneStockStart(pszCode, nSetcode, nServerType, pszParam);
    }
    if (std::strcmp(pszKey, "OneStockEnd") == 0) return OneStockEnd();
    return 0;
}

int CPageReqPartitionSvc::GetOptV(const char*, va_list) {
    return 0;
}

int CPageReqPartitionSvc::OneStockStart(const char* pszCode, int nSetcode, int nServerType,
                                        const char* pszParam) {
    const std::string strCode = pszCode != nullptr ? pszCode : "";
    const std::string strParam =
        (pszParam != nullptr && pszParam[0] != '\0') ? pszParam : "{\"PageType\":0}";
    bool bOtherPageOpen = false;
    {
        CRecursiveMutexLock lock(m_cs);
        if (m_bSent || m_bAnswered) {
            if (strCode == m_strCode && nSetcode == m_nSetcode) {
                // The same page again: its page-all request stands.
                m_nServerType = nServerType;
                m_strParam = strParam;
                return 1;
            }
            bOtherPageOpen = true;
        }
    }
    if (bOtherPageOpen) {
        // Another stock's page is open: end it first, so that its held
        // requests are answered and its answer serves no other stock.
        ISession* pSession = FindHQSession();
        EndPage(pSession);
    }
    {
        CRecursiveMutexLock lock(m_cs);
        m_strCode = strCode;
        m_nSetcode = nSetcode;
        m_nServerType = nServerType;
        m_strParam = strParam;
        m_nStartTime = NowMs();
        m_bAnswered = m_bFailed = m_bResending = false;
        m_dwSendPageAllCount = 0;
        m_answer.clear();
        m_view = PageAllView();
    }
    // PageReqPartitionSvc OneStockStart Code=%s,SetCode=%d,Param=%s
    XLOG(XLOG_INFO, 0, "PageReqPartitionSvc OneStockStart Code=%s,SetCode=%d,Param=%s",
         strCode.c_str(), nSetcode, strParam.c_str());
    int nResult = SendPageAll();
    CRecursiveMutexLock lock(m_cs);
    // A page whose request did not go out holds nothing.
    m_bStarted = nResult == 0;
    return nResult;
}

int CPageReqPartitionSvc::SendPageAll() {
    std::string strCode, strParam;
    int nSetcode, nServerType;
    {
        CRecursiveMutexLock lock(m_cs);
        strCode = m_strCode;
        strParam = m_strParam;
        nSetcode = m_nSetcode;
        nServerType = m_nServerType;
    }
    BYTE record[kPageAllReqSize];
    uint16_t nLineType = 0;
    int nPageType = 0;
    if (!BuildPageAllRequest(strCode.c_str(), nSetcode, nServerType, strParam.c_str(), record,
                             &nLineType, &nPageType))
        return 1;
    const ISessionPtr pSession = ISessionPtr::Share(FindHQSession());
    if (pSession == nullptr) return 1;
    const IJobPtr job = IJobPtr::Adopt(pSession->CreateJob("CTAJob_Redirect", 0, kPageAllJobType));
    IJob* pJob = job.Get();
    if (pJob == nullptr) return 1;
    pJob->Set("ReqNo", kPageAllFunc);
    pJob->Set("Body", record, kPageAllReqSize);
    pJob->Set("Target", GetRedirectTarget(nServerType, nSetcode));
    uint32_t nCount;
    {
        CRecursiveMutexLock lock(m_cs);
        m_nPageType = nPageType;
        m_nLineType = nLineType;
        m_mapSentPageAll[pJob] = StockKey(strCode, nSetcode);
        ++m_dwSendPageAllCount;
        nCount = m_dwSendPageAllCount;
        m_nLastSendTime = NowMs();
        m_bSent = true;
    }
    int nResult = pSession->SendJob(pJob);
    if (nResult != 0) {
        CRecursiveMutexLock lock(m_cs);
        m_mapSentPageAll.erase(pJob);
        m_bSent = false;
    }
    // PageReqPartitionSvc OneStockStart 发送全量数据请求 pJob=%p,SendPageAllCount=%d
    XLOG(XLOG_INFO, 0,
         "PageReqPartitionSvc OneStockStart \xb7\xa2\xcb\xcd\xc8\xab\xc1\xbf\xca\xfd\xbe\xdd\xc7"
         "\xeb\xc7\xf3 pJob=%p,SendPageAllCount=%d",
         static_cast<void*>(pJob), static_cast<int>(nCount));
    return nResult == 0 ? 0 : 1;
}

int CPageReqPartitionSvc::OneStockEnd() {
    // The page's stock is written by a start on another thread.
    std::string strCode;
    int nSetcode = 0;
    {
        CRecursiveMutexLock lock(m_cs);
        strCode = m_strCode;
        nSetcode = m_nSetcode;
    }
    XLOG(XLOG_INFO, 0, "PageReqPartitionSvc OneStockEnd Code=%s,SetCode=%d", strCode.c_str(),
         nSetcode);
    ISession* pSession = FindHQSession();
    if (pSession == nullptr) return 1;
    EndPage(pSession);
    return 0;
}

void CPageReqPartitionSvc::EndPage(ISession* pSession) {
    for (IJobPtr& pJob : TakeHeld()) {
        SetJobError(pJob.Get(), kCancelErrType, kCancelErrCode, kPageAllCancelText);
        if (pSession != nullptr) PostToSession(pSession, pJob.Get());
        pJob.Reset();
    }
    CRecursiveMutexLock lock(m_cs);
    m_answer.clear();
    m_view = PageAllView();
    m_bSent = m_bAnswered = m_bStarted = m_bFailed = false;
    m_nStartTime = 0;
    m_nServerType = 0;
    m_strCode.clear();
    m_nSetcode = 0;
    m_dwSendPageAllCount = 0;
    m_strParam.clear();
}

int CPageReqPartitionSvc::OnSendBefore(ISession* pSession, HookEvent* pEvent) {
    if (pSession == nullptr || pEvent == nullptr || pEvent->pJob == nullptr) return 0;
    IJob* pJob = pEvent->pJob;
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    const bool bRedirect = pszClass != nullptr && std::strcmp(pszClass, "CTAJob_Redirect") == 0;
    if (bRedirect) {
        int nTarget = 0;
        pJob->Get("Target", &nTarget);
        if (nTarget == 1 || nTarget == 3) return 0;
    }
    if (!m_bEnabled || !bRedirect) return 0;
    const BYTE* pBody = nullptr;
    int nLength = 0;
    int nFuncID = 0;
    pJob->Get("Body", &pBody, &nLength);
    pJob->Get("ReqNo", &nFuncID);
    char szCode[23] = {};
    int nSetcode = 0;
    if (!GetHQReqStockCode(nFuncID, pBody, nLength, szCode, sizeof(szCode), &nSetcode)) return 0;
    bool bAnswered;
    {
        CRecursiveMutexLock lock(m_cs);
        if (!m_bStarted || m_bFailed) return 0;
        // Held only while a page-all request is in flight or answered.
        if (!m_bSent && !m_bAnswered) return 0;
        if ((!m_bSent || m_bAnswered) && NowMs() - m_nStartTime > kHoldWindowMs) return 0;
        if (m_strCode != szCode || m_nSetcode != nSetcode) return 0;
        if (!IsHeldFunction(m_nPageType, nFuncID)) return 0;
        if (nFuncID == kHQFuncBars) {
            if (nLength < kHQReqBarsPeriod + 2) return 0;
            uint16_t nPeriod =
                static_cast<uint16_t>(pBody[kHQReqBarsPeriod] | pBody[kHQReqBarsPeriod + 1] << 8);
            if (nPeriod != m_nLineType) return 0;
        }
        bAnswered = m_bAnswered;
        m_held.push_back(IJobPtr::Share(pJob));
        // PageReqPartitionSvc  拦截个股首屏请求 pJob=%p,Count=%d
        XLOG(
            XLOG_INFO, 0,
            "PageReqPartitionSvc  \xc0\xb9\xbd\xd8\xb8\xf6\xb9\xc9\xca\xd7\xc6\xc1\xc7\xeb\xc7\xf3 "
            "pJob=%p,Count=%d",
            static_cast<void*>(pJob), static_cast<int>(m_held.size()));
    }
    if (bAnswered) DeliverPageAll(pSession);
    return 1;
}

int CPageReqPartitionSvc::OnJobAns(ISession* pSession, HookEvent* pEvent) {
    if (pSession == nullptr || pEvent == nullptr || pEvent->pJob == nullptr) return 0;
    IJob* pJob = pEvent->pJob;
    {
        CRecursiveMutexLock lock(m_cs);
        auto it = m_mapSentPageAll.find(pJob);
        if (it == m_mapSentPageAll.end()) return 0;
        const std::string strKey = it->second;
        m_mapSentPageAll.erase(it);
        if (strKey != StockKey(m_strCode, m_nSetcode)) {
            // An answer of a page that is no longer open: dropped; nothing
            // of the current page is in flight unless the map still says so.
            bool bCurrentInFlight = false;
            for (const auto& entry : m_mapSentPageAll)
                bCurrentInFlight |= entry.second == StockKey(m_strCode, m_nSetcode);
            if (!bCurrentInFlight) m_bSent = false;
            return 1;
        }
    }
    const BYTE* pBody = nullptr;
    int nLength = 0;
    const char* pszErrInfo = nullptr;
    int nErrCode = 0, nErrType = 0;
    pJob->Get("Body", &pBody, &nLength);
    pJob->Get("ErrInfo", &pszErrInfo);
    pJob->Get("ErrCode", &nErrCode);
    pJob->Get("ErrType", &nErrType);
    std::string strErrInfo = pszErrInfo != nullptr ? pszErrInfo : "";
    if (pBody == nullptr) nLength = 0;
    const bool bError = nErrType != 0 || nErrCode != 0;
    bool bSound;
    {
        CRecursiveMutexLock lock(m_cs);
        if (m_bResending && !m_bAnswered && bError) {
            m_bResending = false;
            // PageReqPartitionSvc 数据重发是,丢掉错误应答 ...
            XLOG(XLOG_NOTICE, 0,
                 "PageReqPartitionSvc \xca\xfd\xbe\xdd\xd6\xd8\xb7\xa2\xca\xc7,\xb6\xaa\xb5\xf4"
                 "\xb4\xed\xce\xf3\xd3\xa6\xb4\xf0 pJob=%p,DataLen=%d,nErrorType=%d,ErrInfo=%s",
                 static_cast<void*>(pJob), nLength, nErrType, strErrInfo.c_str());
            return 1;
        }
        m_answer.assign(pBody, pBody + nLength);
        m_view = PageAllView();
        m_bAnswered = true;
        bSound = !bError && CheckPageAllAnswer(m_answer.data(), nLength, &m_view);
        if (!bSound) m_bFailed = true;
    }
    if (bSound) {
        DeliverPageAll(pSession);
        return 1;
    }
    if (!bError) {
        nErrType = -1;
        nErrCode = -1;
        strErrInfo = kBadAnswerText;
    }
    FailPage(pSession, nErrType, nErrCode, strErrInfo);
    PostViewRefresh();
    return 1;
}

void CPageReqPartitionSvc::FailPage(ISession* pSession, int nErrType, int nErrCode,
                                    const std::string& strErrInfo) {
    for (IJobPtr& held : TakeHeld()) {
        IJob* pJob = held.Get();
        SetJobError(pJob, nErrType, nErrCode, strErrInfo.c_str());
        PostToSession(pSession, pJob);
        XLOG(XLOG_INFO, 0,
             "PageReqPartitionSvc \xb2\xf0\xb7\xd6\xc8\xab\xc1\xbf\xca\xfd"
             "cuowu"
             "\xbe\xdd\xd3\xa6\xb4\xf0 pJob=%p",
             static_cast<void*>(pJob));
        held.Reset();
    }
}

void CPageReqPartitionSvc::BuildAnswer(int nFuncID, TClibArray<BYTE>& ans) {
    // Under m_cs; only after the stored answer passed its check (m_view).
    ans.RemoveAll();
    if (!m_bAnswered || m_bFailed || m_view.pRecord == nullptr) return;
    switch (nFuncID) {
        case 4650:
            SplitPageAll4650Ans(m_view, ans);
            break;
        case 4651:
            SplitPageAll4651Ans(m_view, ans);
            break;
        case 4653:
            if (m_nPageType == 0) SplitPageAll4653Ans(m_view, ans);
            break;
        case 4654:
            if (m_nPageType == 2 && SplitPageAll4654Ans(m_view, ans) != nullptr &&
                ans.GetSize() >= 26)
                tabytes::Put16(ans.GetData() + 24, m_nLineType);
            break;
        case 4655:
            if (m_nPageType == 0) SplitPageAll4655Ans(m_view, ans);
            break;
        case 4668:
            if (m_view.nLengths[6] > 0) {
                ans.SetSize(m_view.nLengths[6]);
                std::memcpy(ans.GetData(), m_view.pRecord + m_view.nStarts[6], m_view.nLengths[6]);
            }
            break;
        case 4669:
            SplitPageAll4669Ans(m_view, ans);
            break;
        case 4670:
            if (m_nPageType == 1) SplitPageAll4670Ans(m_view, ans);
            break;
        default:
            break;
    }
}

void CPageReqPartitionSvc::DeliverPageAll(ISession* pSession) {
    {
        CRecursiveMutexLock lock(m_cs);
        if (!m_bAnswered) return;
    }
    if (IAppCore* pAppCore = GetAppCore()) {
        IMBClient* pClient = pAppCore->FindClientBySession(pSession);
        if (pClient != nullptr) CDataServiceBase::SetOpt("SetCurClient", pClient);
    }
    for (IJobPtr& held : TakeHeld()) {
        IJob* pJob = held.Get();
        int nFuncID = 0;
        pJob->Get("ReqNo", &nFuncID);
        TClibArray<BYTE> ans;
        {
            CRecursiveMutexLock lock(m_cs);
            BuildAnswer(nFuncID, ans);
        }
        if (ans.GetSize() > 0)
            pJob->Set("Body", ans.GetData(), ans.GetSize());
        else
            SetJobError(pJob, kCancelErrType, kWrongReqErrCode, kWrongReqText);
        // PageReqPartitionSvc 拆分全量数据应答 pJob=%p,nFuncID=%d,DataLen=%d
        XLOG(XLOG_INFO, 0,
             "PageReqPartitionSvc \xb2\xf0\xb7\xd6\xc8\xab\xc1\xbf\xca\xfd\xbe\xdd\xd3\xa6\xb4\xf0 "
             "pJob=%p,nFuncID=%d,DataLen=%d",
             static_cast<void*>(pJob), nFuncID, ans.GetSize());
        PostToSession(pSession, pJob);
        held.Reset();
    }
    PostViewRefresh();
}

void CPageReqPartitionSvc::PostViewRefresh() {
    PostLocalNotify("{\"OperType\":\"ViewRefresh\"}", "CacheNotify", "0", 0, kRefreshText, false);
}

void CPageReqPartitionSvc::OnTimer(uint32_t nTimerId) {
    {
        CRecursiveMutexLock lock(m_cs);
        if (nTimerId != m_nTimerId || !m_bWeakNetwork || !m_bSent || !m_bStarted || m_bAnswered ||
            m_bFailed || m_dwSendPageAllCount > kMaxResends)
            return;
        // PageReqPartitionSvc 重发PageAll m_dwSendPageAllCount =%d
        XLOG(XLOG_WARN, 0, "PageReqPartitionSvc \xd6\xd8\xb7\xa2PageAll m_dwSendPageAllCount =%d",
             static_cast<int>(m_dwSendPageAllCount));
        m_bResending = true;
    }
    SendPageAll();
}

void CPageReqPartitionSvc::OnCfgSetValue(const char* pszSection, const char* pszKey,
                                         const char* pszValue) {
    if (pszSection == nullptr || pszKey == nullptr) return;
    if (std::strcmp(pszSection, "Network") != 0 || std::strcmp(pszKey, "WeakNetwork") != 0) return;
    // 通知更改网络模式(WeakNetwork=%s)
    XLOG(XLOG_NOTICE, 0,
         "\xcd\xa8\xd6\xaa\xb8\xfc\xb8\xc4\xcd\xf8\xc2\xe7\xc4\xa3\xca\xbd(WeakNetwork=%s)",
         pszValue != nullptr ? pszValue : "");
    CRecursiveMutexLock lock(m_cs);
    m_bWeakNetwork = pszValue != nullptr && std::atoi(pszValue) != 0;
}

}  // namespace qim::mobile
