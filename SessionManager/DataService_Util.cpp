#include "SessionManager/DataService_Util.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/HQHelpers.h"
#include "SessionManager/HQRecords.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/Clock.h"

using qim::verav::IJob;

namespace qim::mobile {

namespace {

constexpr UINT kCodePage = 936;
constexpr int kConnected = SMK_Connected;
constexpr int kReconnected = SMK_Reconnected;
constexpr int kLoginJobType = 2;
constexpr int kLazyConnect = 0x40;
constexpr int kRightsRefusedCode = 200001;
constexpr int kRefusedErrType = 101;

uint32_t NowSeconds() {
    return static_cast<uint32_t>(platform::CurrentClock().WallSeconds());
}

// Copies at most nMax characters (and the buffer size less one).
void CopyCut(char* pszOut, int nSize, const char* pszIn, int nMax) {
    if (pszOut == nullptr || nSize <= 0) return;
    int n = 0;
    if (pszIn != nullptr)
        while (n < nMax && n < nSize - 1 && pszIn[n] != '\0')
            ++n;
    if (n > 0) std::memcpy(pszOut, pszIn, n);
    pszOut[n] = '\0';
}

const char* JobText(IJob* pJob, const char* pszKey) {
    const char* psz = nullptr;
    if (pJob != nullptr) pJob->Get(pszKey, &psz);
    return psz != nullptr ? psz : "";
}

int JobInt(IJob* pJob, const char* pszKey) {
    int n = 0;
    if (pJob != nullptr) pJob->Get(pszKey, &n);
    return n;
}

// The 14th ';'-separated field of the machine information, at most 31
// characters.
std::string MachineInfoField(IAppCore* pAppCore) {
    IAppInfo* pInfo = pAppCore != nullptr ? pAppCore->GetAppInfo() : nullptr;
    if (pInfo == nullptr) return "";
    TClibStr strInfo = pInfo->GetMachineInfo();
    const char* p = strInfo.Str();
    for (int i = 0; i < 13 && p != nullptr; ++i) {
        p = std::strchr(p, ';');
        if (p != nullptr) ++p;
    }
    if (p == nullptr) return "";
    const char* pEnd = std::strchr(p, ';');
    std::string field(p, pEnd != nullptr ? static_cast<size_t>(pEnd - p) : std::strlen(p));
    if (field.size() > 31) field.resize(31);
    return field;
}

// The text of an object member, "" when missing, null or a container.
std::string MemberText(JsonNode* hObject, const char* pszName) {
    JsonNode* hValue = JsonGetChild(hObject, pszName, FALSE);
    std::string text;
    const int nType = JsonGetType(hValue);
    if (hValue != nullptr && nType != JT_NULL && nType != JT_OBJECT && nType != JT_ARRAY) {
        const char* psz = JsonGetText(hValue, TRUE);
        text = psz != nullptr ? psz : "";
    }
    JsonRelease(hValue);
    return text;
}

// Whether the member is there and not null.
bool HasValue(JsonNode* hObject, const char* pszName) {
    JsonNode* hValue = JsonGetChild(hObject, pszName, FALSE);
    const bool bHas = hValue != nullptr && JsonGetType(hValue) != JT_NULL;
    JsonRelease(hValue);
    return bHas;
}

int MemberInt(JsonNode* hObject, const char* pszName) {
    JsonNode* hValue = JsonGetChild(hObject, pszName, FALSE);
    const int n = hValue != nullptr ? JsonAsInteger(hValue) : 0;
    JsonRelease(hValue);
    return n;
}

}  // namespace

// ---- Error service --------------------------------------------------------

namespace {
IDataService* CreateErrorService(IMBClient* pClient, IAppCore* pAppCore) {
    return new CErrorService(pClient, pAppCore);
}
const ServiceClassRecord kErrorRecord = {"CErrorService", "ErrorSvc", &CreateErrorService};
}  // namespace

const ServiceClassRecord* CErrorService::GetClassRecord() {
    return &kErrorRecord;
}

CErrorService::CErrorService(IMBClient*, IAppCore* pAppCore)
    : CDataServiceBase(nullptr, pAppCore, "ErrorSvc", kServiceHookFirst) {
    clibInitCriticalSection(TRUE, &m_csLock);
    ILocalCfg* pCfg = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    const int nTime = pCfg != nullptr ? pCfg->GetInt("Public", "ErrReNotifyTime", -1, FALSE) : 0;
    m_nReNotifyTime = nTime > 0 ? static_cast<uint32_t>(nTime) : 4;
    if (pAppCore != nullptr) pAppCore->AddGlobalEventHook(this);
}

CErrorService::~CErrorService() {
    if (GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
    if (m_pCurSession != nullptr) m_pCurSession->Release();
    if (m_pCurClient != nullptr) m_pCurClient->Release();
    DeleteCriticalSection(&m_csLock);
}

int CErrorService::OnSendBefore(ISession*, HookEvent*) {
    return 0;
}

int CErrorService::OnJobAns(ISession* pSession, HookEvent* pEvent) {
    IJob* pJob = pEvent != nullptr ? pEvent->pJob : nullptr;
    CORE_VERIFY_TEXT(pJob != nullptr, "pEvent->pIJob != NULL");
    if (pJob == nullptr || pSession == nullptr) return 0;
    const int nErrType = JobInt(pJob, "ErrType");
    if (nErrType == 0) return 0;
    const std::string strClass = JobText(pJob, "ObjClsName");
    if (strClass == "CTAJob_Redirect") return NotifyOnce(pSession, JobText(pJob, "ErrInfo"), nErrType) ? 1 : 0;
    if (strClass == "CTAJob_InetTQL" && std::strcmp(JobText(pJob, "Name"), "Local:CacheNotify") == 0) {
        NotifyOnce(pSession, JobText(pJob, "ErrInfo"), nErrType);
        return 1;
    }
    return 0;
}

bool CErrorService::NotifyOnce(ISession* pSession, const char* pszErrInfo, int nErrType) {
    IAppCore* pAppCore = GetAppCore();
    IMBClient* pClient = pAppCore != nullptr ? pAppCore->FindClientBySession(pSession) : nullptr;
    // The whole decision and the post under the lock: two sessions failing
    // at once must neither notify twice nor post into each other's queue.
    CAutoLock lock(&m_csLock);
    if (pSession != m_pCurSession) {
        pSession->AddRef();
        if (m_pCurSession != nullptr) m_pCurSession->Release();
        m_pCurSession = pSession;
    }
    if (pClient != nullptr && pClient != m_pCurClient) {
        pClient->AddRef();
        if (m_pCurClient != nullptr) m_pCurClient->Release();
        m_pCurClient = pClient;
        SetOpt("SetCurClient", pClient);
    }
    const std::string strText = pszErrInfo != nullptr ? pszErrInfo : "";
    auto it = m_mapNotifyTime.find(strText);
    const uint32_t nLast = it != m_mapNotifyTime.end() ? it->second : 0;
    const uint32_t nNow = NowSeconds();
    if (nNow - nLast <= m_nReNotifyTime) return false;
    PostLocalNotify("{}", "ErrorNotify", "0", nErrType, strText.c_str(), true);
    m_mapNotifyTime[strText] = nNow;
    return true;
}

// ---- Connection test ------------------------------------------------------

namespace {
IDataService* CreateConTest(IMBClient* pClient, IAppCore* pAppCore) {
    return new CTPConTestSvc(pClient, pAppCore);
}
const ServiceClassRecord kConTestRecord = {"CTPConTestSvc", "TPConTestSvc", &CreateConTest};
constexpr char kConTestSession[] = "TPConTestSvc";
}  // namespace

const ServiceClassRecord* CTPConTestSvc::GetClassRecord() {
    return &kConTestRecord;
}

CTPConTestSvc::CTPConTestSvc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "TPConTestSvc", kServiceHookFirst) {
    clibInitCriticalSection(TRUE, &m_csLock);
}

CTPConTestSvc::~CTPConTestSvc() {
    uint32_t nTimer = 0;
    IMBClient* pTestClient = nullptr;
    {
        CAutoLock lock(&m_csLock);
        nTimer = m_nTimerId;
        m_nTimerId = 0;
        pTestClient = m_pTestClient;
        m_pTestClient = nullptr;
    }
    if (nTimer != 0) KillServiceTimer(nTimer);
    if (pTestClient != nullptr) {
        // The session must not tell a deleted service of its messages.
        if (ISession* pSession = pTestClient->GetSession()) pSession->Exit(true);
        if (GetAppCore() != nullptr) GetAppCore()->DestroyClient(kConTestSession);
        pTestClient->Release();
    }
    DeleteCriticalSection(&m_csLock);
}

int CTPConTestSvc::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "ClusterID") == 0) {
        const char* psz = va_arg(args, const char*);
        CAutoLock lock(&m_csLock);
        m_strClusterID = psz != nullptr ? psz : "";
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

ISession* CTPConTestSvc::TakeTestSession() {
    CAutoLock lock(&m_csLock);
    ISession* pSession = m_pTestClient != nullptr ? m_pTestClient->GetSession() : nullptr;
    if (pSession != nullptr) pSession->AddRef();
    return pSession;
}

int CTPConTestSvc::SendRequest(uint64_t, const char*, int) {
    if (m_bRunning.load()) return 0;
    IAppCore* pAppCore = GetAppCore();
    std::string strCluster;
    bool bNeedTimer = false;
    bool bNeedClient = false;
    {
        CAutoLock lock(&m_csLock);
        strCluster = m_strClusterID;
        bNeedTimer = m_nTimerId == 0;
        bNeedClient = m_pTestClient == nullptr;
    }
    XLOG(XLOG_INFO, 0, "\xc6\xf4\xb6\xaf\xc1\xb4\xbd\xd3\xbc\xec\xb2\xe9(%s)",
         strCluster.c_str());  // 启动链接检查(%s)
    if (bNeedTimer) {
        const uint32_t nId = SetServiceTimer(10, this);
        CAutoLock lock(&m_csLock);
        m_nTimerId = nId;
    }
    if (bNeedClient) {
        IMBClient* pClient = pAppCore != nullptr ? pAppCore->CreateClient(64, kConTestSession) : nullptr;
        if (pClient == nullptr) return 1;
        pClient->AddRef();
        {
            CAutoLock lock(&m_csLock);
            m_pTestClient = pClient;
        }
        ISession* pSession = pClient->GetSession();
        if (pSession != nullptr) {
            const std::string strField = MachineInfoField(pAppCore);
            pSession->SetOpt("OpenJobName", "CTAJob_OpenEx");
            pSession->SetOpt("LazyTimeOut", 3);
            pSession->SetOpt("PushQueueTag", 1);
            pSession->SetOpt("ClientInfo", "PhoneTest", "Phone", 37, strField.c_str(), 0, "", "", "",
                             0);
            pSession->Init(this, kLazyConnect, strCluster.c_str());
        }
    }
    m_bRunning.store(true);
    if (ISession* pSession = TakeTestSession()) {
        pSession->Connect();
        pSession->Release();
    }
    return 0;
}

void CTPConTestSvc::OnMsgNotify() {
    ISession* pSession = TakeTestSession();
    if (pSession == nullptr) return;
    SessionMsg msg{};
    if (pSession->GetMsg(&msg) && msg.pJob != nullptr) {
        if (JobInt(msg.pJob, "JobType") == kLoginJobType &&
            (msg.nKind == kConnected || msg.nKind == kReconnected)) {
            PostLocalNotify("{}", "ConnectOk", "0", 0,
                            "\xb7\xfe\xce\xf1\xc6\xf7\xc1\xb4\xbd\xd3\xb3\xc9\xb9\xa6",  // 服务器链接成功
                            true);
            std::string strCluster;
            IMBClient* pTestClient = nullptr;
            {
                CAutoLock lock(&m_csLock);
                strCluster = m_strClusterID;
                pTestClient = m_pTestClient;
                if (pTestClient != nullptr) pTestClient->AddRef();
            }
            XLOG(XLOG_INFO, 0, "\xcd\xa8\xd6\xaa\xc1\xb4\xbd\xd3\xb3\xc9\xb9\xa6(%s)",
                 strCluster.c_str());  // 通知链接成功(%s)
            if (pTestClient != nullptr) {
                pTestClient->SetLoginInfo("ClientTPTest", "ClientTPTest", "0001", 999);
                pTestClient->Release();
            }
            pSession->CommitLoginSuccess();
            pSession->SetOpt("SetBestHost");
            m_bRunning.store(false);
        }
    }
    if (msg.pJob != nullptr) msg.pJob->Release();
    pSession->Release();
}

void CTPConTestSvc::OnTimer(uint32_t nTimerId) {
    {
        CAutoLock lock(&m_csLock);
        if (nTimerId != m_nTimerId) return;
    }
    if (!m_bRunning.load()) return;
    if (ISession* pSession = TakeTestSession()) {
        pSession->Connect();
        pSession->Release();
    }
}

// ---- User location --------------------------------------------------------

namespace {
IDataService* CreateCacheUserInfo(IMBClient* pClient, IAppCore* pAppCore) {
    return new CCacheUserInfo(pClient, pAppCore);
}
const ServiceClassRecord kCacheUserInfoRecord = {"CCacheUserInfo", "CacheUserInfo",
                                                 &CreateCacheUserInfo};
}  // namespace

const ServiceClassRecord* CCacheUserInfo::GetClassRecord() {
    return &kCacheUserInfoRecord;
}

CCacheUserInfo::CCacheUserInfo(IMBClient*, IAppCore* pAppCore)
    : CDataServiceBase(nullptr, pAppCore, "CacheUserInfo", kServiceHookFirst) {
    clibInitCriticalSection(TRUE, &m_csLock);
    if (pAppCore != nullptr) pAppCore->AddGlobalEventHook(this);
}

CCacheUserInfo::~CCacheUserInfo() {
    if (GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
    DeleteCriticalSection(&m_csLock);
}

void CCacheUserInfo::Reload() {
    IAppCore* pAppCore = GetAppCore();
    ILocalCfg* thepDataCacheCfg =
        pAppCore != nullptr
            ? pAppCore->OpenCfg("datacache.json", CfgType_Json, pAppCore->GetTmpPath().Str(), FALSE)
            : nullptr;
    CORE_VERIFY(thepDataCacheCfg != NULL);
    if (thepDataCacheCfg == nullptr) return;
    char szCountry[8], szRegion[24], szCity[64], szISP[64];
    thepDataCacheCfg->GetString("Region", "country", szCountry, sizeof(szCountry), -1, TRUE);
    thepDataCacheCfg->GetString("Region", "region", szRegion, sizeof(szRegion), -1, FALSE);
    thepDataCacheCfg->GetString("Region", "city", szCity, sizeof(szCity), -1, FALSE);
    thepDataCacheCfg->GetString("Region", "isp", szISP, sizeof(szISP), -1, FALSE);
    CAutoLock lock(&m_csLock);
    CopyCut(m_szCountry, sizeof(m_szCountry), szCountry, 7);
    CopyCut(m_szRegion, sizeof(m_szRegion), szRegion, 23);
    CopyCut(m_szCity, sizeof(m_szCity), szCity, 63);
    CopyCut(m_szISP, sizeof(m_szISP), szISP, 63);
}

int CCacheUserInfo::OnSessionLoginSuccess(ISession*) {
    Reload();
    return 0;
}

int CCacheUserInfo::GetOptV(const char* pszKey, va_list args) {
    const char* pszValue = nullptr;
    CAutoLock lock(&m_csLock);
    if (std::strcmp(pszKey, "Country") == 0) pszValue = m_szCountry;
    else if (std::strcmp(pszKey, "Region") == 0) pszValue = m_szRegion;
    else if (std::strcmp(pszKey, "City") == 0) pszValue = m_szCity;
    else if (std::strcmp(pszKey, "ISP") == 0) pszValue = m_szISP;
    else return CDataServiceBase::GetOptV(pszKey, args);
    char* pszOut = va_arg(args, char*);
    const int nSize = va_arg(args, int);
    CopyCut(pszOut, nSize, pszValue, nSize);
    return 1;
}

// ---- Quote rights ---------------------------------------------------------

namespace {
IDataService* CreateHQRightCtrl(IMBClient* pClient, IAppCore* pAppCore) {
    return new CHQRightCtrl(pClient, pAppCore);
}
const ServiceClassRecord kHQRightRecord = {"CHQRightCtrl", "HQRightCtrl", &CreateHQRightCtrl};

void ReadRule(JsonNode* hRule, HQRightInfo* pRule) {
    std::memset(pRule, 0, sizeof(*pRule));
    CopyCut(pRule->szRight, sizeof(pRule->szRight), MemberText(hRule, "Right").c_str(), 2);
    pRule->nTarget = MemberInt(hRule, "Target");
    CopyCut(pRule->szSetCodes, sizeof(pRule->szSetCodes), MemberText(hRule, "SetCodes").c_str(), 23);
    CopyCut(pRule->szRange, sizeof(pRule->szRange), MemberText(hRule, "Range").c_str(), 3);
    CopyCut(pRule->szTipInfo, sizeof(pRule->szTipInfo), MemberText(hRule, "TipInfo").c_str(), 63);
    CopyCut(pRule->szDoMains, sizeof(pRule->szDoMains), MemberText(hRule, "DoMains").c_str(), 255);
    CopyCut(pRule->szUnCodes, sizeof(pRule->szUnCodes), MemberText(hRule, "UnCodes").c_str(), 1023);
}

int16_t Int16At(const BYTE* p, int nOffset) {
    int16_t n = 0;
    std::memcpy(&n, p + nOffset, sizeof n);
    return n;
}

// The code text at the offset, at most 22 characters and inside the body.
std::string CodeAt(const BYTE* pBody, int nLength, int nOffset) {
    std::string code;
    for (int i = nOffset; i < nLength && i < nOffset + 22 && pBody[i] != 0; ++i)
        code.push_back(static_cast<char>(pBody[i]));
    return code;
}
}  // namespace

const ServiceClassRecord* CHQRightCtrl::GetClassRecord() {
    return &kHQRightRecord;
}

CHQRightCtrl::CHQRightCtrl(IMBClient*, IAppCore* pAppCore)
    : CDataServiceBase(nullptr, pAppCore, "HQRightCtrl", kServiceHookMiddle) {
    clibInitCriticalSection(TRUE, &m_csLock);
    ILocalCfg* pCfg = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    if (pCfg != nullptr) {
        TClibStr strText = pCfg->GetCfgText();
        if (LoadRules(strText.Str(), strText.GetLength()) && pAppCore != nullptr) {
            pAppCore->AddGlobalEventHook(this);
            m_bHooked = true;
        }
    }
    if (pAppCore != nullptr) m_pLocation = pAppCore->CreateService(nullptr, "CacheUserInfo");
}

CHQRightCtrl::~CHQRightCtrl() {
    if (m_bHooked && GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
    DeleteCriticalSection(&m_csLock);
}

bool CHQRightCtrl::LoadRules(const char* pszText, int nLength) {
    CJson json;
    if (pszText == nullptr || nLength <= 0 ||
        !json.LoadFromBuffer(pszText, nLength, kCodePage, kCodePage))
        return false;
    JsonNode* hSection = JsonGetChild(json.GetRoot(), "HQRightCtrl", FALSE);
    if (hSection == nullptr || JsonGetType(hSection) == JT_NULL) {
        JsonRelease(hSection);
        return false;
    }
    CAutoLock lock(&m_csLock);
    JsonNode* hTargets = JsonGetChild(hSection, "TargetRight", FALSE);
    static const char* const kTargetNames[] = {"0", "1"};
    for (int i = 0; i < 2; ++i) {
        JsonNode* hTarget = JsonGetChild(hTargets, kTargetNames[i], FALSE);
        if (hTarget != nullptr && JsonGetType(hTarget) != JT_NULL) {
            TargetRight& target = m_aTargets[i];
            target.bConfigured = true;
            CopyCut(target.szRight, sizeof(target.szRight), MemberText(hTarget, "Right").c_str(), 7);
            target.nRelation = HasValue(hTarget, "Relation") ? MemberInt(hTarget, "Relation") : 1;
        }
        JsonRelease(hTarget);
    }
    JsonRelease(hTargets);
    JsonNode* hRules = JsonGetChild(hSection, "RightToSetCode", FALSE);
    const int nRules = JsonGetType(hRules) == JT_ARRAY ? JsonGetCount(hRules) : 0;
    for (int i = 0; i < nRules; ++i) {
        JsonNode* hRule = JsonGetChildAt(hRules, i, FALSE);
        if (hRule == nullptr || JsonGetType(hRule) != JT_OBJECT) {
            JsonRelease(hRule);
            continue;
        }
        HQRightInfo rule;
        ReadRule(hRule, &rule);
        JsonRelease(hRule);
        char szKey[32];
        clibSafeSprintf(szKey, sizeof(szKey), "%s_%d", rule.szRight, rule.nTarget);
        if (m_mapRules.count(szKey) != 0) continue;  // the first rule wins
        const HQRightInfo* pRule = &m_mapRules.emplace(szKey, rule).first->second;
        TClibArray<TClibStr> parts;
        SplitString(pRule->szSetCodes, ",", parts);
        for (int k = 0; k < parts.GetSize(); ++k) {
            const char* pszPart = parts[k].Str();
            if (pszPart[0] == '\0') continue;
            const int nMarket = std::atoi(pszPart);
            if (nMarket >= 0 && nMarket < kMarkets && pRule->nTarget >= 0 &&
                pRule->nTarget < kTargets)
                m_aMarkets[pRule->nTarget][nMarket] = pRule;
        }
        SplitString(pRule->szDoMains, ",", parts);
        for (int k = 0; k < parts.GetSize(); ++k) {
            std::string strDomain = parts[k].Str();
            strDomain += "_" + std::to_string(pRule->nTarget);
            m_mapDomains[strDomain] = pRule;
        }
    }
    JsonRelease(hRules);
    JsonRelease(hSection);
    return true;
}

int CHQRightCtrl::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "SetHQRight") == 0) {
        const int nRight = va_arg(args, int);
        CAutoLock lock(&m_csLock);
        for (int i = 3; i < kTargets; ++i) {
            clibSafeSprintf(m_aTargets[i].szRight, sizeof(m_aTargets[i].szRight), "%d", nRight);
            m_aTargets[i].bConfigured = true;
        }
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

std::string CHQRightCtrl::Check(int nTarget, int nFuncID, const BYTE* pBody, int nLength) {
    if (nTarget < 0 || nTarget >= kTargets || pBody == nullptr) return "";
    std::string strCode;
    int nMarket = 0;
    char szKey[64];
    const HQRightInfo* pRule = nullptr;
    CAutoLock lock(&m_csLock);
    switch (nFuncID) {
    case 4650:
    case 4653:
    case 4654:
    case 4655:
    case 4670:
    case 4671:
        if (nLength < 4) return "";
        nMarket = Int16At(pBody, 2);
        strCode = CodeAt(pBody, nLength, 4);
        break;
    case 4651:
        if (nLength >= 24 && Int16At(pBody, 22) == 1 && nLength >= 26) {
            nMarket = Int16At(pBody, 24);
            strCode = CodeAt(pBody, nLength, 26);
        }
        break;
    case 4652: {
        if (nLength < 4) return "";
        nMarket = Int16At(pBody, 2);
        clibSafeSprintf(szKey, sizeof(szKey), "%d_%d", nMarket, nTarget);
        auto it = m_mapDomains.find(szKey);
        if (it == m_mapDomains.end()) return "";
        pRule = it->second;
        break;
    }
    default:
        return "";
    }
    if (nFuncID != 4652) {
        clibSafeSprintf(szKey, sizeof(szKey), "%s_%d", strCode.c_str(), nMarket);
        if (!m_aTargets[nTarget].bConfigured || nMarket < 0 || nMarket >= kMarkets) return "";
        pRule = m_aMarkets[nTarget][nMarket];
    }
    if (pRule == nullptr) return "";
    char szCountry[32] = "";
    if (m_pLocation != nullptr) m_pLocation->GetOpt("Country", szCountry, 32);
    szCountry[31] = '\0';
    const TargetRight& target = m_aTargets[nTarget];
    bool bRefuse = false;
    if (target.nRelation == 0) bRefuse = std::strstr(pRule->szRight, target.szRight) != nullptr;
    else if (target.nRelation == 1) bRefuse = std::strstr(pRule->szRight, target.szRight) == nullptr;
    const bool bRegionDiffers = pRule->szRange[0] != '\0' && szCountry[0] != '\0' &&
                                strcasecmp(pRule->szRange, szCountry) != 0;
    if (!bRefuse) bRefuse = bRegionDiffers;
    if (!bRefuse) return "";
    if (pRule->szUnCodes[0] != '\0' && std::strstr(pRule->szUnCodes, strCode.c_str()) != nullptr)
        return "";
    char szMessage[512];
    if (bRegionDiffers)
        clibSafeSprintf(szMessage, sizeof(szMessage), "%s:%s[%s]", pRule->szTipInfo,
                        "\xc7\xf8\xd3\xf2\xb4\xed\xce\xf3", szKey);  // 区域错误
    else
        clibSafeSprintf(szMessage, sizeof(szMessage), "%s[%s]", pRule->szTipInfo, szKey);
    return szMessage;
}

int CHQRightCtrl::OnSendBefore(ISession* pSession, HookEvent* pEvent) {
    IJob* pJob = pEvent != nullptr ? pEvent->pJob : nullptr;
    CORE_VERIFY_TEXT(pJob != nullptr, "pEvent->pIJob != NULL");
    if (pJob == nullptr) return 0;
    if (pSession == nullptr || std::strcmp(JobText(pJob, "ObjClsName"), "CTAJob_Redirect") != 0)
        return 0;
    pSession->AddRef();
    const int nTarget = JobInt(pJob, "Target");
    const int nFuncID = JobInt(pJob, "ReqNo");
    const BYTE* pBody = nullptr;
    int nLength = 0;
    pJob->Get("Body", &pBody, &nLength);
    const std::string strMessage = Check(nTarget, nFuncID, pBody, nLength);
    if (strMessage.empty()) {
        pSession->Release();
        return 0;
    }
    if (!m_aTargets[nTarget].bNotified.exchange(true)) {
        IAppCore* pAppCore = GetAppCore();
        IAppInfo* pInfo = pAppCore != nullptr ? pAppCore->GetAppInfo() : nullptr;
        if (pInfo != nullptr) pInfo->NotifyApp(kNotifyRightsTip, strMessage.c_str());
    }
    pJob->Set("ErrType", kRefusedErrType);
    pJob->Set("ErrCode", kRightsRefusedCode);
    pJob->Set("ErrInfo", strMessage.c_str());
    SessionMsg msg{};
    msg.nKind = SMK_JobAnswer;
    msg.pSession = pSession;
    msg.pJob = pJob;
    pSession->PostMsg(msg, 0);
    pSession->Release();
    return 1;
}

}  // namespace qim::mobile
