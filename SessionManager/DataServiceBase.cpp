#include "SessionManager/DataServiceBase.h"

#include <cstring>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/JobFields.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/TAInterfaces.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

constexpr int kLocalNameSize = 32;  // "Local:<name>", at most 31 characters
constexpr DWORD kRequestCapacity = 256;
constexpr DWORD kAnswerNoPkgOpt = 0x400;
// Room an answer needs beside its two values: the header, the field names,
// the return line and the error text.
constexpr size_t kAnswerOverhead = 1024;

}  // namespace

CDataServiceBase::CDataServiceBase(IMBClient* pClient, IAppCore* pAppCore,
                                   const char* pszServiceName, int nHookType)
    : CEventHookBase(pszServiceName, nHookType),
      m_pIMBClient(IMBClientPtr::Share(pClient)),
      m_pAppCore(pAppCore),
      m_pSession(ISessionPtr::Share(pClient != nullptr ? pClient->GetSession() : nullptr)),
      m_nJobData(0) {
    clibInitCriticalSection(TRUE, &m_lock);
    clibSafeSprintf(m_szServiceName, sizeof(m_szServiceName), "%s",
                    pszServiceName != nullptr ? pszServiceName : "");
}

CDataServiceBase::~CDataServiceBase() {
    // Off every session first (a walk of another thread that may still hold
    // the hook ends before this returns), then the timers and the
    // configuration hooks.
    if (m_pAppCore != nullptr) m_pAppCore->DelGlobalEventHook(this);
    std::set<uint32_t> timers;
    std::vector<ICfgHook*> cfgHooks;
    IMBClientPtr pClient;
    ISessionPtr pSession;
    {
        CAutoLock lock(&m_lock);
        timers.swap(m_setTimers);
        cfgHooks.swap(m_arrCfgHooks);
        pClient = std::move(m_pIMBClient);
        pSession = std::move(m_pSession);
        m_mapPending.clear();
    }
    if (m_pAppCore != nullptr) {
        for (uint32_t nId : timers)
            m_pAppCore->KillTimer(nId);
        for (ICfgHook* pHook : cfgHooks)
            m_pAppCore->UnRegCfgHook(pHook);
    }
    pSession.Reset();
    pClient.Reset();
    DeleteCriticalSection(&m_lock);
}

IMBClientPtr CDataServiceBase::TakeClient() {
    CAutoLock lock(&m_lock);
    return m_pIMBClient;
}

ISessionPtr CDataServiceBase::TakeSession() {
    CAutoLock lock(&m_lock);
    return m_pSession;
}

void CDataServiceBase::SetJobData(uint64_t nJobData) {
    CAutoLock lock(&m_lock);
    m_nJobData = nJobData;
}

uint64_t CDataServiceBase::GetJobData() {
    CAutoLock lock(&m_lock);
    return m_nJobData;
}

bool CDataServiceBase::IsPending(IJob* pJob) {
    CAutoLock lock(&m_lock);
    return m_mapPending.count(pJob) != 0;
}

// ---- Options --------------------------------------------------------------

int CDataServiceBase::SetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 1;
    XLOG(XLOG_INFO, 0, "\xb7\xfe\xce\xf1[%s]\xc9\xe8\xd6\xc3[Key=%s]", m_szServiceName,
         pszKey);  // 服务[%s]设置[Key=%s]
    va_list args;
    va_start(args, pszKey);
    int nResult = SetOptV(pszKey, args);
    va_end(args);
    return nResult;
}

int CDataServiceBase::GetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 1;
    XLOG(XLOG_INFO, 0, "\xb7\xfe\xce\xf1[%s]\xbb\xf1\xc8\xa1[Key=%s]", m_szServiceName,
         pszKey);  // 服务[%s]获取[Key=%s]
    va_list args;
    va_start(args, pszKey);
    int nResult = GetOptV(pszKey, args);
    va_end(args);
    return nResult;
}

int CDataServiceBase::GetOptV(const char* pszKey, va_list) {
    XLOG(XLOG_WARN, 0, "\xb2\xbb\xd6\xa7\xb3\xd6Key-->%s(%s)", pszKey,
         m_szServiceName);  // 不支持Key-->%s(%s)
    return 1;
}

int CDataServiceBase::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "SetCurClient") == 0) {
        MoveToClient(va_arg(args, IMBClient*));
        return 0;
    }
    if (std::strcmp(pszKey, "SetAnsFormat") == 0) return 0;
    XLOG(XLOG_WARN, 0, "\xb2\xbb\xd6\xa7\xb3\xd6Key-->%s(%s)", pszKey,
         m_szServiceName);  // 不支持Key-->%s(%s)
    return 1;
}

void CDataServiceBase::MoveToClient(IMBClient* pClient) {
    IMBClientPtr pOldClient;
    ISessionPtr pOldSession;
    if (pClient == nullptr) {
        {
            CAutoLock lock(&m_lock);
            pOldClient = std::move(m_pIMBClient);
            pOldSession = std::move(m_pSession);
        }
        pOldSession.Reset();
        pOldClient.Reset();
        return;
    }
    IMBClientPtr call = IMBClientPtr::Share(pClient);  // for the duration of the call
    bool bNewClient = false;
    {
        CAutoLock lock(&m_lock);
        bNewClient = pClient != m_pIMBClient;
    }
    // The hook joins the new client's session; it stays with the old one.
    if (bNewClient) pClient->AddEventHook(this);
    ISession* pNewSession = pClient->GetSession();
    {
        CAutoLock lock(&m_lock);
        if (m_pIMBClient != pClient) {
            pOldClient = std::move(m_pIMBClient);
            m_pIMBClient = IMBClientPtr::Share(pClient);
        }
        if (m_pSession != pNewSession) {
            pOldSession = std::move(m_pSession);
            m_pSession = ISessionPtr::Share(pNewSession);
        }
    }
    pOldSession.Reset();
    pOldClient.Reset();
    call.Reset();
}

void CDataServiceBase::ReplaceClient(IMBClient* pClient) {
    IMBClientPtr pOldClient;
    ISessionPtr pOldSession;
    ISession* pNewSession = pClient != nullptr ? pClient->GetSession() : nullptr;
    {
        CAutoLock lock(&m_lock);
        if (m_pIMBClient != pClient) {
            pOldClient = std::move(m_pIMBClient);
            m_pIMBClient = IMBClientPtr::Share(pClient);
        }
        if (pClient != nullptr && m_pSession != pNewSession) {
            pOldSession = std::move(m_pSession);
            m_pSession = ISessionPtr::Share(pNewSession);
        }
    }
    pOldSession.Reset();
    pOldClient.Reset();
}

void CDataServiceBase::SetRunText(const char* pszText) {
    CAutoLock lock(&m_lock);
    clibSafeSprintf(m_szRunText, sizeof(m_szRunText), "%s", pszText != nullptr ? pszText : "");
}

std::string CDataServiceBase::GetRunText() {
    CAutoLock lock(&m_lock);
    return m_szRunText;
}

// ---- Requests and answers -------------------------------------------------

unsigned CDataServiceBase::NewReqNo() {
    CAutoLock lock(&m_lock);
    return m_pAppCore != nullptr ? m_pAppCore->Command(2, 0, 0, 0, 0) : 0;
}

int CDataServiceBase::SendRequest(uint64_t, const char*, int) {
    return 0;
}

int CDataServiceBase::SendJob(IJob* pJob, uint64_t nValue) {
    if (pJob == nullptr) return kCoreBadPointer;
    const ISessionPtr pSession = TakeSession();
    if (pSession == nullptr) return kCoreFailed;
    {
        CAutoLock lock(&m_lock);
        m_mapPending[pJob] = nValue;
    }
    int nResult = pSession->SendJob(pJob);
    if (nResult != 0) {
        CAutoLock lock(&m_lock);
        m_mapPending.erase(pJob);
    }
    return nResult;
}

void CDataServiceBase::AdoptClientOf(ISession* pSession) {
    IMBClient* pFound = m_pAppCore != nullptr ? m_pAppCore->FindClientBySession(pSession) : nullptr;
    CAutoLock lock(&m_lock);
    if (m_pIMBClient != nullptr || pFound == nullptr) return;
    m_pIMBClient = IMBClientPtr::Share(pFound);
}

int CDataServiceBase::OnJobAns(ISession* pSession, HookEvent* pEvent) {
    AdoptClientOf(pSession);
    if (pEvent == nullptr || pEvent->pJob == nullptr) return 0;
    IJob* pJob = pEvent->pJob;
    uint64_t nValue = 0;
    {
        CAutoLock lock(&m_lock);
        auto it = m_mapPending.find(pJob);
        if (it == m_mapPending.end()) return 0;  // someone else's answer
        nValue = it->second;
        m_mapPending.erase(it);
    }
    const char* pszErrInfo = nullptr;
    const char* pszClass = nullptr;
    const char* pszName = nullptr;
    int nErrType = 0;
    const BYTE* pBody = nullptr;
    int nLength = 0;
    pJob->Get("ErrInfo", &pszErrInfo);
    pJob->Get("ObjClsName", &pszClass);
    pJob->Get("ErrType", &nErrType);
    if (pszClass != nullptr && std::strcmp(pszClass, "CTAJob_InetTQL") == 0)
        pJob->Get("Name", &pszName);
    pJob->Get("Body", &pBody, &nLength);
    if (pszErrInfo == nullptr) pszErrInfo = "";
    if (pszClass == nullptr) pszClass = "";
    if (nErrType == 0) {
        OnJobData(pJob, pszClass, pszName, pBody, nLength, nValue);
        return 1;
    }
    XLOG(XLOG_WARN, nErrType, "Func=%s;ErrorInfo=%s", pszName != nullptr ? pszName : "",
         pszErrInfo);
    if (!OnJobError(pJob, pszClass, pszName, nErrType, pszErrInfo, nValue))
        PostLocalNotify("{}", m_szServiceName, "0", nErrType, pszErrInfo, true);
    return 1;
}

void CDataServiceBase::OnJobData(IJob*, const char*, const char*, const BYTE*, int, uint64_t) {}

bool CDataServiceBase::OnJobError(IJob*, const char*, const char*, int, const char*, uint64_t) {
    return false;
}

// ---- Local notifications --------------------------------------------------

void CDataServiceBase::PostLocalNotify(const char* pszBody, const char* pszName,
                                       const char* pszContentType, int nCode,
                                       const char* pszErrInfo, bool bSetError) {
    IMBClientPtr pClient = TakeClient();
    ISession* pSession = pClient != nullptr ? pClient->GetSession() : nullptr;
    if (pClient == nullptr || pSession == nullptr) {
        XLOG(XLOG_ERROR, 0, "m_pIMBClient \xce\xaa\xbf\xd5");  // m_pIMBClient 为空
        return;
    }
    const ISessionPtr held = ISessionPtr::Share(pSession);
    pClient.Reset();
    PostLocalNotifyOn(pSession, pszBody, pszName, pszContentType, nCode, pszErrInfo, bSetError);
}

void CDataServiceBase::PostLocalNotifyOn(ISession* pSession, const char* pszBody,
                                         const char* pszName, const char* pszContentType, int nCode,
                                         const char* pszErrInfo, bool bSetError) {
    if (pSession == nullptr) return;
    const ISessionPtr held = ISessionPtr::Share(pSession);
    const uint64_t nJobData = GetJobData();
    const IJobPtr pIJobSend =
        IJobPtr::Adopt(pSession->CreateJob("CTAJob_InetTQL", nJobData, pSession->GetState()));
    CORE_VERIFY_TEXT(pIJobSend != nullptr, "pIJobSend != NULL");
    if (pIJobSend == nullptr) return;
    const char* pszNotify = pszName != nullptr ? pszName : m_szServiceName;
    char szLocal[kLocalNameSize];
    clibSafeSprintf(szLocal, sizeof(szLocal), "Local:%s", pszNotify);
    pIJobSend->Set("Name", szLocal);
    if (bSetError) {
        pIJobSend->Set("ErrInfo", pszErrInfo != nullptr ? pszErrInfo : "");
        pIJobSend->Set("ErrType", nCode);
        pIJobSend->Set("ErrCode", nCode);
    }
    const char* pszContent = pszBody != nullptr ? pszBody : "";
    const char* pszType = pszContentType != nullptr ? pszContentType : "";
    const char* pszError = pszErrInfo != nullptr ? pszErrInfo : "";

    char szRequest[kRequestCapacity];
    CIXCommon request;
    request.CreateStructToNodeWrite(pszNotify, szRequest, sizeof(szRequest));
    request.ModifyPkgOpt(kPkgOptNode, 0);
    request.InitBuffer();
    request.SetItemValue("Req", "");
    request.AddEOL();
    bool bEOR = request.SetEOR();
    CORE_VERIFY_TEXT(bEOR, "IXReq.SetEOR()");

    // Sized from what goes in, so that no body is cut (escapes may double a
    // value's bytes).
    const size_t nCapacity = 2 * (std::strlen(pszContent) + std::strlen(pszType) +
                                  std::strlen(pszError) + std::strlen(pszNotify)) +
                             kAnswerOverhead;
    std::vector<char> answerBuffer(nCapacity, '\0');
    CIXCommon answer;
    answer.CreateStructToHostWrite(pszNotify, answerBuffer.data(), static_cast<DWORD>(nCapacity),
                                   request.GetPkgOpt(), false);
    answer.ModifyStyle(IXSTYLE_GROWABLE, 0);
    answer.ModifyPkgOpt(0, kAnswerNoPkgOpt);
    answer.AddField("Content");
    answer.AddField("ContentType");
    answer.AddItemValue(pszContent);
    answer.AddItemValue(pszType);
    answer.AddEOL();
    if (!answer.SetReturn(nCode, pszError, 1)) {
        XLOG(XLOG_ERROR, static_cast<int>(answer.GetFatalError()), "%s", "IXAns.SetReturn()");
    }
    const char* pszText = answer.GetBufferPtr();
    const int nTextLength = static_cast<int>(answer.GetTextLength());
    if (pszText != nullptr) {
        std::vector<char> body(pszText, pszText + nTextLength);
        body.push_back('\0');
        pIJobSend->Set("Body", body.data(), static_cast<int>(body.size()));
        XLOG(XLOG_INFO, 0,
             "\xd2\xec\xb2\xbd\xcf\xfb\xcf\xa2\xcd\xa8\xd6\xaa (ServiceName=%s,JobData=%d,Data=%s)",
             m_szServiceName,  // 异步消息通知 (ServiceName=%s,JobData=%d,Data=%s)
             static_cast<int>(nJobData), body.data());
    }
    SessionMsg msg;
    msg.nKind = SMK_JobAnswer;
    msg.pSession = pSession;
    msg.pJob = pIJobSend.Get();
    pSession->PostMsg(msg, 0);
}

// ---- Timers and configuration hooks ---------------------------------------

uint32_t CDataServiceBase::SetServiceTimer(int nInterval, IMBTimer* pTimer) {
    if (m_pAppCore == nullptr) return 0;
    uint32_t nId = m_pAppCore->SetTimer(nInterval, pTimer, true);
    CAutoLock lock(&m_lock);
    m_setTimers.insert(nId);
    return nId;
}

void CDataServiceBase::KillServiceTimer(uint32_t nTimerId) {
    if (m_pAppCore != nullptr) m_pAppCore->KillTimer(nTimerId);
    CAutoLock lock(&m_lock);
    m_setTimers.erase(nTimerId);
}

void CDataServiceBase::RegServiceCfgHook(ICfgHook* pHook) {
    if (m_pAppCore == nullptr || pHook == nullptr) return;
    m_pAppCore->RegCfgHook(pHook);
    CAutoLock lock(&m_lock);
    m_arrCfgHooks.push_back(pHook);
}

std::string MachineInfoField(IAppCore* pAppCore, int nField) {
    IAppInfo* pInfo = pAppCore != nullptr ? pAppCore->GetAppInfo() : nullptr;
    if (pInfo == nullptr || nField < 1) return "";
    TClibStr strInfo = pInfo->GetMachineInfo();
    const char* p = strInfo.Str();
    for (int i = 1; i < nField && p != nullptr; ++i) {
        p = std::strchr(p, ';');
        if (p != nullptr) ++p;
    }
    if (p == nullptr) return "";
    const char* pEnd = std::strchr(p, ';');
    std::string field(p, pEnd != nullptr ? static_cast<size_t>(pEnd - p) : std::strlen(p));
    if (field.size() > 31) field.resize(31);
    return field;
}

}  // namespace qim::mobile
