#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/DataServiceBase.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWPush.h"
#include "SessionManager/JobFields.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/ValueText.h"
#include "base/sys/Lock.h"
#include "data/ix/IXCommon.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "net/engine/base/TAInterfaces.h"

using qim::verav::IJob;

namespace qim::mobile {

namespace {

constexpr char kPushCluster[] = "10000";
constexpr char kQueueName[] = "PushSwapLink";
constexpr char kLinkName[] = "TPMLink";
constexpr char kBackstageName[] = "BackstageTP";
constexpr int kQueueFlags = 8;
constexpr int kLinkFlags = 16;
constexpr int kBackstageFlags = 64;
constexpr int kOwnJobType = 2;
constexpr int kForwardJobType = 5;
constexpr int kForwardJobType2 = 6;
constexpr int kBackstageLoginDone = 4;  // the kind handed on after the user check
constexpr size_t kRequestBuffer = 512;
constexpr int kMachineIdField = 7;
constexpr int kTokenSize = 128;
constexpr int kPushUserIdSize = 128;
constexpr int kAccountSize = 32;
constexpr int kDeviceTokenText = 32;
constexpr int kRegistrationByte = 73;
constexpr int kPushTypeDevice = 2;
constexpr char kBranch[] = "999";

const ServiceClassRecord kTPMRecord = {"CTPMSvc", "TPMSvc", &CreateServiceOf<CTPMSvc>};

// The answer's name: the function number of a redirect, the name of a call.
std::string AnswerName(IJob* pJob) {
    const char* pszClass = JobText(pJob, "ObjClsName");
    if (std::strcmp(pszClass, "CTAJob_Redirect") == 0) return std::to_string(JobInt(pJob, "ReqNo"));
    if (std::strcmp(pszClass, "CTAJob_InetTQL") == 0) return JobText(pJob, "Name");
    return {};
}

void SetClientInfo(ISession* pSession, const char* pszClientField) {
    pSession->SetOpt("ClientInfo", "androidPush", "gPhone", 44, pszClientField, 0, "", "", "", 0);
}

// A one-row IX request of the function: the fields in order, then the end.
std::string IXRequest(const char* pszFunction,
                      std::initializer_list<std::pair<const char*, std::string>> fields) {
    std::vector<char> buffer(kRequestBuffer, '\0');
    CIXCommon ix;
    ix.CreateStructToNodeWrite(pszFunction, buffer.data(), static_cast<DWORD>(buffer.size()));
    ix.ModifyPkgOpt(kPkgOptNode, 0);
    ix.InitBuffer();
    for (const auto& [pszKey, value] : fields)
        ix.SetItemValue(pszKey, value.c_str());
    ix.AddEOL();
    ix.SetEOR();
    std::string text(ix.GetBufferPtr(), ix.GetTextLength());
    text.push_back('\0');
    return text;
}

// Sends a named call on the session; credentials ride in every one of
// these, so none reaches the log.
void SendCall(ISession* pSession, int nJobType, const char* pszName, const std::string& body) {
    const IJobPtr pJob = IJobPtr::Adopt(
        pSession != nullptr ? pSession->CreateJob("CTAJob_InetTQL", 0, nJobType) : nullptr);
    if (pJob == nullptr) return;
    pJob->Set("Sensitive", 1);
    pJob->Set("Name", pszName);
    pJob->Set("Body", body.data(), static_cast<int>(body.size()));
    pSession->SendJob(pJob.Get());
}

// The text of a member: a scalar's value, a container's compact text.
std::string PushMemberText(JsonNode* hObject, const char* pszName) {
    CJsonRef hValue(hObject != nullptr ? JsonGetChild(hObject, pszName, FALSE) : nullptr);
    std::string text;
    if (hValue != nullptr) {
        const char* psz = JsonGetText(hValue, TRUE);
        text = psz != nullptr ? psz : "";
    }
    return text;
}

void PutLE(std::string* pOut, size_t nAt, uint64_t nValue, int nBytes) {
    for (int i = 0; i < nBytes; ++i)
        (*pOut)[nAt + static_cast<size_t>(i)] = static_cast<char>((nValue >> (8 * i)) & 0xFF);
}

void PutText(std::string* pOut, size_t nAt, const char* psz, size_t nMax) {
    const size_t n = psz != nullptr ? strnlen(psz, nMax) : 0;
    if (n > 0) std::memcpy(pOut->data() + nAt, psz, n);
}

}  // namespace

PushLoginAnswer ReadPushLoginAnswer(const void* pBody, int nLength) {
    PushLoginAnswer answer;
    if (pBody == nullptr || nLength < kPushLoginAnswerMin) return answer;
    const auto* p = static_cast<const BYTE*>(pBody);
    for (int i = 7; i >= 0; --i)
        answer.nDeviceToken = (answer.nDeviceToken << 8) | p[i];
    answer.bRegister = p[kRegistrationByte] == 1;
    answer.bRead = true;
    return answer;
}

std::string PushLoginRecord(const char* pszMachineID, uint32_t nVendorId, uint32_t nAppId,
                            uint64_t nDeviceToken, const char* pszSSOToken) {
    std::string record(kPushLoginBodySize, '\0');
    PutText(&record, 0, pszMachineID, kPushLoginMachineSize - 1);
    PutLE(&record, 33, nVendorId, 4);
    PutLE(&record, 37, nAppId, 4);
    PutLE(&record, 41, nDeviceToken, 8);
    PutText(&record, 49, pszSSOToken, kPushLoginTokenSize - 1);
    return record;
}

// ---- Back-stage link ----------------------------------------------------------

CBackstageTP::CBackstageTP(CTPMSvc* pOwner) : m_pOwner(pOwner) {
    clibInitCriticalSection(TRUE, &m_csLock);
}

CBackstageTP::~CBackstageTP() {
    DeleteCriticalSection(&m_csLock);
}

bool CBackstageTP::Open(IAppCore* pAppCore, const char* pszClientField) {
    IMBClient* pClient = pAppCore->CreateClient(kBackstageFlags, kBackstageName);
    if (pClient == nullptr) return false;
    IMBClientPtr held = IMBClientPtr::Share(pClient);
    std::string strCluster;
    {
        CAutoLock lock(&m_csLock);
        m_pClient = std::move(held);
        strCluster = m_strClusterID;
    }
    ISession* pSession = pClient->GetSession();
    if (pSession == nullptr) return false;
    pSession->SetOpt("OpenJobName", "CTAJob_OpenEx");
    pSession->SetOpt("LazyTimeOut", 10);
    pSession->SetOpt("UseJobCache", 1);
    pSession->SetOpt("PushQueueTag", 1);
    SetClientInfo(pSession, pszClientField);
    pSession->Init(this, kBackstageFlags, strCluster.c_str());
    pSession->Connect();
    return true;
}

void CBackstageTP::SetRunTexts(const std::string& strToken, const std::string& strOID,
                               const std::string& strClusterID) {
    CAutoLock lock(&m_csLock);
    m_strCurToken = strToken;
    m_strOID = strOID;
    m_strClusterID = strClusterID;
}

ISessionPtr CBackstageTP::TakeSession() {
    CAutoLock lock(&m_csLock);
    return ISessionPtr::Share(m_pClient != nullptr ? m_pClient->GetSession() : nullptr);
}

std::string CBackstageTP::UserID() {
    CAutoLock lock(&m_csLock);
    return m_strUserID;
}

std::string CBackstageTP::Account() {
    CAutoLock lock(&m_csLock);
    return m_strAccount;
}

void CBackstageTP::Close(IAppCore* pAppCore) {
    IMBClientPtr pClient;
    {
        CAutoLock lock(&m_csLock);
        pClient = std::move(m_pClient);
    }
    if (pClient == nullptr) return;
    if (ISession* pSession = pClient->GetSession()) pSession->Exit(true);
    if (pAppCore != nullptr) pAppCore->DestroyClient(kBackstageName);
}

void CBackstageTP::OnMsgNotify() {
    const ISessionPtr pSession = TakeSession();
    if (pSession == nullptr) return;
    SessionMsg msg{};
    const bool bGot = pSession->GetMsg(&msg);
    // The message's job reference, dropped before the session's.
    const IJobPtr job = IJobPtr::Adopt(msg.pJob);
    if (bGot && msg.pJob != nullptr) {
        const int nJobType = JobInt(msg.pJob, "JobType");
        if (nJobType == kOwnJobType)
            OnLinkMessage(msg);
        else if (nJobType == kForwardJobType || nJobType == kForwardJobType2)
            m_pOwner->OnBackstageMessage(msg);
    }
}

void CBackstageTP::OnLinkMessage(const SessionMsg& msg) {
    if (msg.nKind == SMK_Connected || msg.nKind == SMK_Reconnected) {
        SendCheckUser(msg.pSession);
    } else if (msg.nKind == SMK_JobAnswer && AnswerName(msg.pJob) == "ACL.checkuser") {
        OnCheckUserAnswer(msg);
    }
}

void CBackstageTP::SendCheckUser(ISession* pSession) {
    std::string strToken, strOID;
    {
        CAutoLock lock(&m_csLock);
        strToken = m_strCurToken;
        strOID = m_strOID;
    }
    SendCall(
        pSession, kOwnJobType, "ACL.checkuser",
        IXRequest("ACL.checkuser",
                  {{"LoginType", "2"}, {"Token", strToken}, {"SSOMode", "2"}, {"OID", strOID}}));
}

void CBackstageTP::OnCheckUserAnswer(const SessionMsg& msg) {
    ISession* pSession = msg.pSession;
    if (JobInt(msg.pJob, "ErrType") != 0) {
        pSession->AbortLoginOperator();
        XLOG(XLOG_ERROR, 0,
             "\xba\xf3\xcc\xa8\xb7\xfe\xce\xf1TP\xc1\xb4\xbd\xd3\xb5\xc7\xc2\xbd\xca\xa7\xb0\xdc(%"
             "s)",
             JobText(msg.pJob, "ErrInfo"));  // 后台服务TP链接登陆失败(%s)
        return;
    }
    const BYTE* pBody = nullptr;
    int nBody = 0;
    msg.pJob->Get("Body", &pBody, &nBody);
    CZxgAnswer answer;
    answer.Load("ACL:checkuser", reinterpret_cast<const char*>(pBody), nBody);
    if (answer.ReturnNo() != 0) {
        XLOG(XLOG_ERROR, 0,
             "\xba\xf3\xcc\xa8\xb7\xfe\xce\xf1TP\xc1\xb4\xbd\xd3\xd0\xa3\xd1\xe9\xca\xa7\xb0\xdc(%"
             "s)",
             answer.Message().c_str());  // 后台服务TP链接校验失败(%s)
        pSession->AbortLoginOperator();
        return;
    }
    if (answer.Rows() > 0) answer.Row(1);
    const std::string strUserID = answer.Field("QIMID", kPushUserIdSize);
    const std::string strAccount = answer.Field("ZH", kAccountSize);
    IMBClientPtr pClient;
    {
        CAutoLock lock(&m_csLock);
        m_strUserID = strUserID;
        m_strAccount = strAccount;
        pClient = m_pClient;
    }
    if (pClient != nullptr) {
        pClient->SetLoginInfo(strUserID.c_str(), strAccount.c_str(), kBranch, 0);
        pClient.Reset();
    }
    pSession->CommitLoginSuccess();
    SessionMsg done = msg;
    done.nKind = kBackstageLoginDone;
    m_pOwner->OnBackstageMessage(done);
}

// ---- Push link ------------------------------------------------------------------

const ServiceClassRecord* CTPMSvc::GetClassRecord() {
    return &kTPMRecord;
}

CTPMSvc::CTPMSvc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "TPMSvc", kServiceHookFirst), m_backstage(this) {
    clibInitCriticalSection(TRUE, &m_csLock);
    if (pAppCore == nullptr) return;
    m_pCacheCfg =
        pAppCore->OpenCfg("datacache.json", CfgType_Json, pAppCore->GetTmpPath().Str(), FALSE);
    if (m_pCacheCfg == nullptr) {
        XLOG(XLOG_ERROR, 0, "%s %s", "m_pCacheCfg != NULL", "Must be True");
    } else {
        char sz[kDeviceTokenText] = "";
        m_pCacheCfg->GetString("TPM", "DeviceToken", sz, sizeof(sz), -1, FALSE);
        // Written as "%llu": the signed reading wraps back to the same bits.
        if (sz[0] != '\0') m_nDeviceToken = static_cast<uint64_t>(clibStrToInt64(sz));
    }
    if (ILocalCfg* pSys = pAppCore->GetSystemCfg()) {
        m_dwVendorId = static_cast<uint32_t>(pSys->GetIntDef("Public", "VendorId", 0, -1, FALSE));
        m_dwAppId = static_cast<uint32_t>(pSys->GetIntDef("Public", "AppId", 0, -1, FALSE));
    }
    m_strMACHINEID = MachineInfoField(pAppCore, kMachineIdField);
}

CTPMSvc::~CTPMSvc() {
    IAppCore* pAppCore = GetAppCore();
    m_backstage.Close(pAppCore);
    IMBClientPtr pLink, pQueue;
    {
        CAutoLock lock(&m_csLock);
        pLink = std::move(m_pMBClientTPM);
        pQueue = std::move(m_pQueueClient);
        m_hRunParam.Reset();
    }
    const std::pair<IMBClientPtr*, const char*> clients[] = {{&pLink, kLinkName},
                                                             {&pQueue, kQueueName}};
    for (const auto& [pClient, pszName] : clients) {
        if (*pClient == nullptr) continue;
        if (ISession* pSession = (*pClient)->GetSession()) pSession->Exit(true);
        if (pAppCore != nullptr) pAppCore->DestroyClient(pszName);
        pClient->Reset();
    }
    DeleteCriticalSection(&m_csLock);
}

int CTPMSvc::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "RunParam") == 0) {
        const char* pszText = va_arg(args, const char*);
        CJsonRef hNew(pszText != nullptr ? JsonParseText(pszText, CP_GBK, CP_GBK) : nullptr);
        CAutoLock lock(&m_csLock);
        m_hRunParam = std::move(hNew);
        return 0;
    }
    if (std::strcmp(pszKey, "OID") == 0) {
        const char* pszText = va_arg(args, const char*);
        CAutoLock lock(&m_csLock);
        m_strOID = pszText != nullptr ? pszText : "";
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

int CTPMSvc::GetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "GetPushSession") == 0) {
        ISession** ppSession = va_arg(args, ISession**);
        CAutoLock lock(&m_csLock);
        if (ppSession != nullptr && m_pQueueClient != nullptr)
            *ppSession = m_pQueueClient->GetSession();
    }
    return 0;
}

int CTPMSvc::SendRequest(uint64_t nJobData, const char*, int) {
    return Run(reinterpret_cast<IMsgNotify*>(static_cast<uintptr_t>(nJobData)));
}

std::string CTPMSvc::RunParamText(const char* pszName) {
    CAutoLock lock(&m_csLock);
    return PushMemberText(m_hRunParam, pszName);
}

int CTPMSvc::Run(IMsgNotify* pTarget) {
    IAppCore* pAppCore = GetAppCore();
    {
        CAutoLock lock(&m_csLock);
        if (m_pMBClientTPM != nullptr) return 0;
    }
    if (pTarget == nullptr || pAppCore == nullptr) return 1;
    const std::string strField = MachineInfoField(pAppCore, kClientVersionField);

    IMBClient* pQueue = pAppCore->CreateClient(kQueueFlags, kQueueName);
    if (pQueue == nullptr) return 1;
    {
        CAutoLock lock(&m_csLock);
        m_pQueueClient.Assign(pQueue);
    }
    if (ISession* pSession = pQueue->GetSession())
        pSession->Init(pTarget, kQueueFlags, kPushCluster);

    IMBClient* pLink = pAppCore->CreateClient(kLinkFlags, kLinkName);
    if (pLink == nullptr) {
        XLOG(XLOG_ERROR, 0, "%s %s", "m_pMBClientTPM != NULL", "Must be True");
        return 1;
    }
    IMBClientPtr held = IMBClientPtr::Share(pLink);
    if (ISession* pSession = pLink->GetSession()) {
        pSession->SetOpt("OpenJobName", "CTAJob_Open");
        pSession->SetOpt("PushQueueTag", 1);
        SetClientInfo(pSession, strField.c_str());
        pSession->Init(this, kLinkFlags, kPushCluster);
    }
    {
        // Set last: the link is up once this is seen (a second Run returns).
        CAutoLock lock(&m_csLock);
        m_pMBClientTPM = std::move(held);
    }

    m_backstage.SetRunTexts(RunParamText("Token"), RunParamText("OID"), RunParamText("ClustreID"));
    return m_backstage.Open(pAppCore, strField.c_str()) ? 0 : 1;
}

ISessionPtr CTPMSvc::TakeLinkSession(bool bQueue) {
    CAutoLock lock(&m_csLock);
    IMBClient* pClient = bQueue ? m_pQueueClient.Get() : m_pMBClientTPM.Get();
    return ISessionPtr::Share(pClient != nullptr ? pClient->GetSession() : nullptr);
}

uint64_t CTPMSvc::GetDeviceToken() {
    CAutoLock lock(&m_csLock);
    return m_nDeviceToken;
}

void CTPMSvc::OnMsgNotify() {
    const ISessionPtr pSession = TakeLinkSession(false);
    if (pSession == nullptr) return;
    SessionMsg msg{};
    const bool bGot = pSession->GetMsg(&msg);
    // The message's job reference, dropped before the session's.
    const IJobPtr job = IJobPtr::Adopt(msg.pJob);
    if (bGot && msg.pJob != nullptr) OnPushLinkMessage(msg);
}

void CTPMSvc::OnPushLinkMessage(const SessionMsg& msg) {
    const int nJobType = JobInt(msg.pJob, "JobType");
    if (nJobType == kForwardJobType || nJobType == kForwardJobType2) {
        if (msg.nKind != SMK_Push && msg.nKind != SMK_Kickout) return;
        if (const ISessionPtr pQueue = TakeLinkSession(true)) pQueue->PostMsg(msg, 0);
        return;
    }
    if (nJobType != kOwnJobType) return;
    if (JobInt(msg.pJob, "ErrType") != 0) {
        XLOG(XLOG_ERROR, 0, "%s", JobText(msg.pJob, "ErrInfo"));
        return;
    }
    if (msg.nKind == SMK_Connected || msg.nKind == SMK_Reconnected) {
        const IJobPtr pTouch =
            IJobPtr::Adopt(msg.pSession->CreateJob("CTAJob_InetTouch", 0, kOwnJobType));
        if (pTouch != nullptr) msg.pSession->SendJob(pTouch.Get());
        return;
    }
    if (msg.nKind != SMK_JobAnswer) return;
    const char* pszClass = JobText(msg.pJob, "ObjClsName");
    if (std::strcmp(pszClass, "CTAJob_InetTouch") == 0) {
        ApplySSO();
    } else if (std::strcmp(pszClass, "CTAJob_RAW") == 0 &&
               JobInt(msg.pJob, "CmdNo") == kPushLoginCommand) {
        const BYTE* pBody = nullptr;
        int nBody = 0;
        msg.pJob->Get("Body", &pBody, &nBody);
        OnPushLoginAnswer(msg.pSession, pBody, nBody);
    }
}

void CTPMSvc::OnBackstageMessage(const SessionMsg& msg) {
    if (msg.nKind == kBackstageLoginDone) {
        const ISessionPtr pLink = TakeLinkSession(false);
        if (pLink == nullptr) return;
        if (!pLink->IsConnected())
            pLink->Connect();
        else if (pLink->GetState() == SS_Logining)
            ApplySSO();
    } else if (msg.nKind == SMK_JobAnswer && AnswerName(msg.pJob) == "SSO:applysso") {
        const BYTE* pBody = nullptr;
        int nBody = 0;
        msg.pJob->Get("Body", &pBody, &nBody);
        OnApplySSOAnswer(pBody, nBody, JobInt(msg.pJob, "ErrType"));
    }
}

void CTPMSvc::ApplySSO() {
    const ISessionPtr pSession = m_backstage.TakeSession();
    if (pSession == nullptr) return;
    SendCall(pSession.Get(), kForwardJobType, "SSO:applysso",
             IXRequest("SSO:applysso", {{"LoginType", "10"},
                                        {"MachineID", m_strMACHINEID},
                                        {"VendorID", std::to_string(m_dwVendorId)},
                                        {"AppID", std::to_string(m_dwAppId)}}));
}

void CTPMSvc::AbortPushLogin() {
    if (const ISessionPtr pLink = TakeLinkSession(false)) pLink->AbortLoginOperator();
}

void CTPMSvc::OnApplySSOAnswer(const BYTE* pBody, int nLength, int nErrType) {
    if (nErrType != 0) {
        XLOG(XLOG_ERROR, 0, "\xc9\xea\xc7\xebSSO\xca\xa7\xb0\xdc!!");  // 申请SSO失败!!
        AbortPushLogin();
        return;
    }
    CZxgAnswer answer;
    answer.Load("ACL:checkuser", reinterpret_cast<const char*>(pBody), nLength);
    if (answer.ReturnNo() != 0) {
        XLOG(XLOG_ERROR, 0, "\xc9\xea\xc7\xebSSO\xca\xa7\xb0\xdc(%s)",
             answer.Message().c_str());  // 申请SSO失败(%s)
        AbortPushLogin();
        return;
    }
    if (answer.Rows() > 0) answer.Row(1);
    const std::string strToken = answer.Field("Token", kTokenSize);
    {
        CAutoLock lock(&m_csLock);
        m_strSSOToken = strToken;
    }
    if (const ISessionPtr pLink = TakeLinkSession(false)) SendPushLogin(pLink.Get());
}

void CTPMSvc::SendPushLogin(ISession* pSession) {
    std::string record;
    {
        CAutoLock lock(&m_csLock);
        record = PushLoginRecord(m_strMACHINEID.c_str(), m_dwVendorId, m_dwAppId, m_nDeviceToken,
                                 m_strSSOToken.c_str());
    }
    const IJobPtr pJob = IJobPtr::Adopt(pSession->CreateJob("CTAJob_RAW", 0, kOwnJobType));
    if (pJob == nullptr) return;
    pJob->Set("Sensitive", 1);
    pJob->Set("CmdNo", kPushLoginCommand);
    pJob->Set("Body", record.data(), static_cast<int>(record.size()));
    pSession->SendJob(pJob.Get());
}

void CTPMSvc::OnPushLoginAnswer(ISession* pSession, const BYTE* pBody, int nLength) {
    const PushLoginAnswer answer = ReadPushLoginAnswer(pBody, nLength);
    // The token and the flag lie at offsets 0 and 73: a shorter answer is a
    // failed login, and nothing of it is kept.
    if (!answer.bRead) {
        XLOG(XLOG_ERROR, 0,
             "TPM\xc1\xb4\xbd\xd3\xb5\xc7\xc2\xbd\xd3\xa6\xb4\xf0\xb9\xfd\xb6\xcc(%d)",
             nLength);  // TPM链接登陆应答过短(%d)
        pSession->AbortLoginOperator();
        return;
    }
    uint64_t nToken = answer.nDeviceToken;
    if (m_pCacheCfg != nullptr) {
        char sz[kDeviceTokenText];
        std::snprintf(sz, sizeof(sz), "%" PRIu64, nToken);
        m_pCacheCfg->SetString("TPM", "DeviceToken", sz, -1, TRUE);
        char szBack[kDeviceTokenText] = "";
        m_pCacheCfg->GetString("TPM", "DeviceToken", szBack, sizeof(szBack), -1, FALSE);
        nToken = static_cast<uint64_t>(clibStrToInt64(szBack));
    }
    {
        CAutoLock lock(&m_csLock);
        m_nDeviceToken = nToken;
    }
    if (answer.bRegister) RegisterDevice(nToken);
    const std::string strUserID = m_backstage.UserID();
    const std::string strAccount = m_backstage.Account();
    IMBClientPtr pLink;
    {
        CAutoLock lock(&m_csLock);
        pLink = m_pMBClientTPM;
    }
    if (pLink != nullptr) {
        pLink->SetLoginInfo(strUserID.c_str(), strAccount.c_str(), kBranch, 0);
        pLink.Reset();
    }
    pSession->CommitLoginSuccess();
    XLOG(XLOG_INFO, 0, "TPM\xc1\xb4\xbd\xd3\xb5\xc7\xc2\xbd\xb3\xc9\xb9\xa6!");  // TPM链接登陆成功!
}

void CTPMSvc::RegisterDevice(uint64_t nDeviceToken) {
    char szToken[kDeviceTokenText];
    std::snprintf(szToken, sizeof(szToken), "%" PRIu64, nDeviceToken);
    CJsonRef hArray(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
    CJsonRef hItem(JsonCreateChild(hArray, nullptr, JT_OBJECT));
    const std::pair<const char*, CJsonRef> members[] = {
        {"QIMID", CJsonRef(JsonCreateString(m_backstage.UserID().c_str()))},
        {"OID", CJsonRef(JsonCreateString(RunParamText("OID").c_str()))},
        {"PTYPE", CJsonRef(JsonCreateInt(kPushTypeDevice))},
        {"PTOKEN", CJsonRef(JsonCreateString(szToken))},
    };
    for (const auto& [pszName, hValue] : members)
        JsonSetChild(hItem, pszName, hValue);
    TClibStr strBody;
    JsonToText(hArray, TRUE, strBody);
    hItem.Reset();
    hArray.Reset();
    const ISessionPtr pSession = m_backstage.TakeSession();
    if (pSession == nullptr) return;
    SendCall(pSession.Get(), kOwnJobType, "PUL:update_device_info",
             std::string(strBody.Str(), static_cast<size_t>(strBody.GetLength())));
}

}  // namespace qim::mobile
