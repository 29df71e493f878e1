/*
 * Watches, filters and reroutes the jobs that pass through sessions, using services that mostly
 * hang on the core's global event hooks. Before a job is sent, the rights check may answer it
 * locally with an error, and the link service may take it from the main session into its own
 * queue. Queued jobs leave through a limited send window, either on the main session or, on a weak
 * network, as a copy on a pooled short link whose answer is written back into the source job.
 * Answer times move the weak-network switch, and failed answers become local notices. Smaller
 * services test the connection and cache the user's location, which the rights check reads. In the
 * link service the list lock is taken before the state lock, and references are usually moved out
 * of a lock before they are released.
 */
#include "SessionManager/DataService_Util.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/DataServiceBase.h"
#include "SessionManager/HQHelpers.h"
#include "SessionManager/HQRecords.h"
#include "SessionManager/JobFields.h"
#include "SessionManager/JsonMembers.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/WallClock.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "data/xml/Xml.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/Clock.h"

using qim::verav::IJob;

namespace qim::mobile {

namespace {

constexpr int kConnected = SMK_Connected;
constexpr int kReconnected = SMK_Reconnected;
// Given to Init by both the connection test and the short links, which call Connect themselves
// later.
constexpr int kLazyConnect = 0x40;
// Written into a job that the rights check refuses. A nonzero ErrType is what marks a job as
// failed for OnJobAns and CopyJobAns.
constexpr int kRightsRefusedCode = 200001;
constexpr int kRightsRefusedErrType = 101;

// Cut to 32 bits to match the stored notify times; the unsigned difference of two such values
// stays right even when the counter wraps.
uint32_t NowSeconds() {
    return static_cast<uint32_t>(platform::CurrentClock().WallSeconds());
}

// Copies at most nMax characters (and the buffer size less one).
void CopyCut(char* pszOut, int nSize, const char* pszIn, int nMax) {
    // With no room even for the terminator nothing is written, so a caller's null or zero-sized
    // buffer is left alone.
    if (pszOut == nullptr || nSize <= 0) return;
    // n stops at the first of nMax, nSize - 1 and the end of the text, so the terminator has its
    // place: a buffer of 8 with nMax 7 takes 7 bytes. A null input gives an empty text.
    int n = 0;
    if (pszIn != nullptr)
        while (n < nMax && n < nSize - 1 && pszIn[n] != '\0')
            ++n;
    if (n > 0) std::memcpy(pszOut, pszIn, n);
    pszOut[n] = '\0';
}

// Whether the member is there and not null.
bool HasValue(JsonNode* hObject, const char* pszName) {
    return CJsonRef(JsonGetChild(hObject, pszName, FALSE)).HasValue();
}

// A missing member reads as 0. A caller that must tell "absent" from "0" asks HasValue first, as
// LoadRules does for "Relation".
int MemberInt(JsonNode* hObject, const char* pszName) {
    CJsonRef hValue(JsonGetChild(hObject, pszName, FALSE));
    return hValue != nullptr ? JsonAsInteger(hValue) : 0;
}

}  // namespace

// ---- Error service --------------------------------------------------------

namespace {
const ServiceClassRecord kErrorRecord = {"CErrorService", "ErrorSvc",
                                         &CreateServiceOf<CErrorService>};
}  // namespace

const ServiceClassRecord* CErrorService::GetClassRecord() {
    return &kErrorRecord;
}

// The client argument is ignored and the base gets null: this service works for whichever session
// fails and finds the client from that session in NotifyOnce.
CErrorService::CErrorService(IMBClient*, IAppCore* pAppCore)
    : CDataServiceBase(nullptr, pAppCore, "ErrorSvc", kServiceHookFirst) {
    // The lock has to exist before the hook is added at the end, because a hook call may come from
    // a session's thread at once.
    clibInitCriticalSection(TRUE, &m_csLock);
    ILocalCfg* pCfg = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    const int nTime = pCfg != nullptr ? pCfg->GetInt("Public", "ErrReNotifyTime", -1, FALSE) : 0;
    // A missing, zero or negative setting gives 4 seconds.
    m_nReNotifyTime = nTime > 0 ? static_cast<uint32_t>(nTime) : 4;
    if (pAppCore != nullptr) pAppCore->AddGlobalEventHook(this);
}

CErrorService::~CErrorService() {
    // Unhook first, so that no new answer is routed here while the session, the client and the
    // lock are being given up.
    if (GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
    m_pCurSession.Reset();
    m_pCurClient.Reset();
    DeleteCriticalSection(&m_csLock);
}

// 0 leaves the job to go its normal way; this service acts on answers alone.
int CErrorService::OnSendBefore(ISession*, HookEvent*) {
    return 0;
}

// Returns 1 where the failure has been dealt with here. A redirect failure counts as dealt with
// only if a notice was really posted, so a repeat inside the quiet time returns 0; a failed
// "Local:CacheNotify" returns 1 in either case.
int CErrorService::OnJobAns(ISession* pSession, HookEvent* pEvent) {
    IJob* pJob = pEvent != nullptr ? pEvent->pJob : nullptr;
    CORE_VERIFY_TEXT(pJob != nullptr, "pEvent->pIJob != NULL");
    if (pJob == nullptr || pSession == nullptr) return 0;
    const int nErrType = JobInt(pJob, "ErrType");
    // A job without an error type is a normal answer and is left alone.
    if (nErrType == 0) return 0;
    const std::string strClass = JobText(pJob, "ObjClsName");
    if (strClass == "CTAJob_Redirect")
        return NotifyOnce(pSession, JobText(pJob, "ErrInfo"), nErrType) ? 1 : 0;
    if (strClass == "CTAJob_InetTQL" &&
        std::strcmp(JobText(pJob, "Name"), "Local:CacheNotify") == 0) {
        NotifyOnce(pSession, JobText(pJob, "ErrInfo"), nErrType);
        return 1;
    }
    return 0;
}

// Posts "ErrorNotify" unless the same text was posted within the quiet time. The text is the key,
// so two different errors do not silence each other. Returns whether it posted.
bool CErrorService::NotifyOnce(ISession* pSession, const char* pszErrInfo, int nErrType) {
    IAppCore* pAppCore = GetAppCore();
    // The client is looked up before the lock is taken, so this call into the core does not run
    // under it.
    IMBClient* pClient = pAppCore != nullptr ? pAppCore->FindClientBySession(pSession) : nullptr;
    // The whole decision and the post under the lock: two sessions failing
    // at once must neither notify twice nor post into each other's queue.
    CAutoLock lock(&m_csLock);
    if (m_pCurSession != pSession) m_pCurSession.Assign(pSession);
    // If no client is found for the session, the one set by an earlier failure stays in use.
    if (pClient != nullptr && m_pCurClient != pClient) {
        m_pCurClient.Assign(pClient);
        SetOpt("SetCurClient", pClient);
    }
    const std::string strText = pszErrInfo != nullptr ? pszErrInfo : "";
    auto it = m_mapNotifyTime.find(strText);
    // A text not seen before has the last time 0, so the difference is the whole clock value and
    // the notice goes out.
    const uint32_t nLast = it != m_mapNotifyTime.end() ? it->second : 0;
    const uint32_t nNow = NowSeconds();
    // The gap must be greater than the quiet time: with 4, a text posted at second 100 is refused
    // up to second 104 and posted again from second 105.
    if (nNow - nLast <= m_nReNotifyTime) return false;
    PostLocalNotify("{}", "ErrorNotify", "0", nErrType, strText.c_str(), true);
    m_mapNotifyTime[strText] = nNow;
    return true;
}

// ---- Connection test ------------------------------------------------------

namespace {
const ServiceClassRecord kConTestRecord = {"CTPConTestSvc", "TPConTestSvc",
                                           &CreateServiceOf<CTPConTestSvc>};
// One name for both ends: SendRequest creates the client under it and the destructor destroys the
// client by it.
constexpr char kConTestSession[] = "TPConTestSvc";
}  // namespace

const ServiceClassRecord* CTPConTestSvc::GetClassRecord() {
    return &kConTestRecord;
}

CTPConTestSvc::CTPConTestSvc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "TPConTestSvc", kServiceHookFirst) {
    // SendRequest, the timer, the message notice and the destructor share the cluster, the timer
    // number and the test client under this lock.
    clibInitCriticalSection(TRUE, &m_csLock);
}

// Takes the timer and the client out of the members under the lock and ends them outside it, since
// OnTimer and TakeTestSession need the same lock. A late callback then finds no session and
// returns.
CTPConTestSvc::~CTPConTestSvc() {
    uint32_t nTimer = 0;
    IMBClientPtr pTestClient;
    {
        CAutoLock lock(&m_csLock);
        nTimer = m_nTimerId;
        m_nTimerId = 0;
        pTestClient = std::move(m_pTestClient);
    }
    if (nTimer != 0) KillServiceTimer(nTimer);
    if (pTestClient != nullptr) {
        // The session must not tell a deleted service of its messages.
        if (ISession* pSession = pTestClient->GetSession()) pSession->Exit(true);
        // Exit comes before this, while the session can still be reached; the reference held here
        // is dropped last.
        if (GetAppCore() != nullptr) GetAppCore()->DestroyClient(kConTestSession);
        pTestClient.Reset();
    }
    DeleteCriticalSection(&m_csLock);
}

// Keeps the cluster for the next SendRequest. It is passed to Init only when the test client is
// made, so a change after that reaches the log texts but not the existing session.
int CTPConTestSvc::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "ClusterID") == 0) {
        const char* psz = va_arg(args, const char*);
        CAutoLock lock(&m_csLock);
        m_strClusterID = psz != nullptr ? psz : "";
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

// Hands out a counted reference taken under the lock, so the session outlives a destructor that
// runs meanwhile; empty when there is no test client.
ISessionPtr CTPConTestSvc::TakeTestSession() {
    CAutoLock lock(&m_csLock);
    return ISessionPtr::Share(m_pTestClient != nullptr ? m_pTestClient->GetSession() : nullptr);
}

// Starts a test, or does nothing if one is running. The timer and the client are made on the first
// call and reused by later ones. Returns 1 when no client could be created, otherwise 0.
int CTPConTestSvc::SendRequest(uint64_t, const char*, int) {
    if (m_bRunning.load()) return 0;
    IAppCore* pAppCore = GetAppCore();
    std::string strCluster;
    bool bNeedTimer = false;
    bool bNeedClient = false;
    {
        // The state is copied here so that the calls into the core and the session below run
        // without the lock.
        CAutoLock lock(&m_csLock);
        strCluster = m_strClusterID;
        bNeedTimer = m_nTimerId == 0;
        bNeedClient = m_pTestClient == nullptr;
    }
    XLOG(XLOG_INFO, 0, "\xc6\xf4\xb6\xaf\xc1\xb4\xbd\xd3\xbc\xec\xb2\xe9(%s)",
         strCluster.c_str());  // 启动链接检查(%s)
    if (bNeedTimer) {
        // The timer stays for the life of the service; OnTimer does nothing while no test is
        // running.
        const uint32_t nId = SetServiceTimer(10, this);
        CAutoLock lock(&m_csLock);
        m_nTimerId = nId;
    }
    if (bNeedClient) {
        IMBClient* pClient =
            pAppCore != nullptr ? pAppCore->CreateClient(64, kConTestSession) : nullptr;
        // m_bRunning is still false here, so the timer started above makes no connection attempts
        // and a later call can try again.
        if (pClient == nullptr) return 1;
        IMBClientPtr held = IMBClientPtr::Share(pClient);
        {
            // Stored before Init, because Init gets this object as its listener and OnMsgNotify
            // finds the session through m_pTestClient.
            CAutoLock lock(&m_csLock);
            m_pTestClient = std::move(held);
        }
        ISession* pSession = pClient->GetSession();
        if (pSession != nullptr) {
            // The options are set before Init is called with the cluster.
            const std::string strField = MachineInfoField(pAppCore, kClientVersionField);
            pSession->SetOpt("OpenJobName", "CTAJob_OpenEx");
            pSession->SetOpt("LazyTimeOut", 3);
            pSession->SetOpt("PushQueueTag", 1);
            pSession->SetOpt("ClientInfo", "PhoneTest", "Phone", 37, strField.c_str(), 0, "", "",
                             "", 0);
            pSession->Init(this, kLazyConnect, strCluster.c_str());
        }
    }
    // Set before Connect: a quick login clears the flag in OnMsgNotify, and setting it afterwards
    // would leave the test running for good.
    m_bRunning.store(true);
    if (const ISessionPtr pSession = TakeTestSession()) pSession->Connect();
    return 0;
}

// Takes one message per call. A login job with a connected or reconnected message ends the test:
// the interface is told, the login is committed and the flag that drives the retries is cleared.
void CTPConTestSvc::OnMsgNotify() {
    const ISessionPtr pSession = TakeTestSession();
    if (pSession == nullptr) return;
    SessionMsg msg{};
    const bool bGot = pSession->GetMsg(&msg);
    // The message's job reference, dropped before the session's.
    const IJobPtr job = IJobPtr::Adopt(msg.pJob);
    if (bGot && msg.pJob != nullptr) {
        // Both conditions are needed: other jobs' messages, and login messages of another kind,
        // leave the test running, so the timer keeps trying.
        if (JobInt(msg.pJob, "JobType") == kLoginJobType &&
            (msg.nKind == kConnected || msg.nKind == kReconnected)) {
            PostLocalNotify(
                "{}", "ConnectOk", "0", 0,
                "\xb7\xfe\xce\xf1\xc6\xf7\xc1\xb4\xbd\xd3\xb3\xc9\xb9\xa6",  // 服务器链接成功
                true);
            std::string strCluster;
            IMBClientPtr pTestClient;
            {
                // Copied under the lock so that SetLoginInfo is called on the client without it.
                CAutoLock lock(&m_csLock);
                strCluster = m_strClusterID;
                pTestClient = m_pTestClient;
            }
            XLOG(XLOG_INFO, 0, "\xcd\xa8\xd6\xaa\xc1\xb4\xbd\xd3\xb3\xc9\xb9\xa6(%s)",
                 strCluster.c_str());  // 通知链接成功(%s)
            if (pTestClient != nullptr) {
                pTestClient->SetLoginInfo("ClientTPTest", "ClientTPTest", "0001", 999);
                // The client's reference goes before the session is worked on further; pSession
                // keeps the session itself alive.
                pTestClient.Reset();
            }
            pSession->CommitLoginSuccess();
            pSession->SetOpt("SetBestHost");
            // Ends the retries in OnTimer and lets the next SendRequest start a new test on the
            // same client.
            m_bRunning.store(false);
        }
    }
}

// Repeats Connect while a test is running, so a failed attempt is tried again without the caller.
// Another timer's number is ignored.
void CTPConTestSvc::OnTimer(uint32_t nTimerId) {
    {
        CAutoLock lock(&m_csLock);
        if (nTimerId != m_nTimerId) return;
    }
    if (!m_bRunning.load()) return;
    if (const ISessionPtr pSession = TakeTestSession()) pSession->Connect();
}

// ---- User location --------------------------------------------------------

namespace {
const ServiceClassRecord kCacheUserInfoRecord = {"CCacheUserInfo", "CacheUserInfo",
                                                 &CreateServiceOf<CCacheUserInfo>};
}  // namespace

const ServiceClassRecord* CCacheUserInfo::GetClassRecord() {
    return &kCacheUserInfoRecord;
}

// As in the error service, the client is ignored and the lock is made before the hook, since a
// login may call Reload as soon as the hook is in place.
CCacheUserInfo::CCacheUserInfo(IMBClient*, IAppCore* pAppCore)
    : CDataServiceBase(nullptr, pAppCore, "CacheUserInfo", kServiceHookFirst) {
    clibInitCriticalSection(TRUE, &m_csLock);
    if (pAppCore != nullptr) pAppCore->AddGlobalEventHook(this);
}

CCacheUserInfo::~CCacheUserInfo() {
    if (GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
    DeleteCriticalSection(&m_csLock);
}

// Reads the location into local buffers first and takes the lock only for the copy, so a reader in
// GetOptV never waits for the file and never sees a half-written text. If the cache cannot be
// opened, the old values stay.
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
    // Each limit is the local buffer's size less one (7 of 8, 23 of 24, 63 of 64); CopyCut also
    // keeps to the size of the member.
    CopyCut(m_szCountry, sizeof(m_szCountry), szCountry, 7);
    CopyCut(m_szRegion, sizeof(m_szRegion), szRegion, 23);
    CopyCut(m_szCity, sizeof(m_szCity), szCity, 63);
    CopyCut(m_szISP, sizeof(m_szISP), szISP, 63);
}

// Any session's login reloads the location; 0 lets the other hooks see the login too.
int CCacheUserInfo::OnSessionLoginSuccess(ISession*) {
    Reload();
    return 0;
}

// Copies one location text into the caller's buffer (char*, int size) and returns 1. The arguments
// are read only after the key is known, so the base gets an untouched list for other keys.
int CCacheUserInfo::GetOptV(const char* pszKey, va_list args) {
    const char* pszValue = nullptr;
    CAutoLock lock(&m_csLock);
    if (std::strcmp(pszKey, "Country") == 0)
        pszValue = m_szCountry;
    else if (std::strcmp(pszKey, "Region") == 0)
        pszValue = m_szRegion;
    else if (std::strcmp(pszKey, "City") == 0)
        pszValue = m_szCity;
    else if (std::strcmp(pszKey, "ISP") == 0)
        pszValue = m_szISP;
    else
        return CDataServiceBase::GetOptV(pszKey, args);
    char* pszOut = va_arg(args, char*);
    const int nSize = va_arg(args, int);
    // The size serves as both limits, so the text is cut at nSize - 1 bytes, and a null buffer is
    // skipped by CopyCut.
    CopyCut(pszOut, nSize, pszValue, nSize);
    return 1;
}

// ---- Quote rights ---------------------------------------------------------

namespace {
const ServiceClassRecord kHQRightRecord = {"CHQRightCtrl", "HQRightCtrl",
                                           &CreateServiceOf<CHQRightCtrl>};

// Fills a rule from its JSON object. Missing texts become empty and a missing "Target" becomes 0;
// longer texts are cut, so "Right" keeps two bytes at most and "Range" three.
void ReadRule(JsonNode* hRule, HQRightInfo* pRule) {
    std::memset(pRule, 0, sizeof(*pRule));
    CopyCut(pRule->szRight, sizeof(pRule->szRight), MemberText(hRule, "Right").c_str(), 2);
    pRule->nTarget = MemberInt(hRule, "Target");
    CopyCut(pRule->szSetCodes, sizeof(pRule->szSetCodes), MemberText(hRule, "SetCodes").c_str(),
            23);
    CopyCut(pRule->szRange, sizeof(pRule->szRange), MemberText(hRule, "Range").c_str(), 3);
    CopyCut(pRule->szTipInfo, sizeof(pRule->szTipInfo), MemberText(hRule, "TipInfo").c_str(), 63);
    CopyCut(pRule->szDoMains, sizeof(pRule->szDoMains), MemberText(hRule, "DoMains").c_str(), 255);
    CopyCut(pRule->szUnCodes, sizeof(pRule->szUnCodes), MemberText(hRule, "UnCodes").c_str(), 1023);
}

// Copied byte by byte because the offset need not be aligned for a 16-bit read. There is no length
// check: the caller must know that nOffset + 2 bytes are there.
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

// Hooks itself in only when the system configuration has a rights section; without one, sends are
// not looked at by this service.
CHQRightCtrl::CHQRightCtrl(IMBClient*, IAppCore* pAppCore)
    : CDataServiceBase(nullptr, pAppCore, "HQRightCtrl", kServiceHookMiddle) {
    clibInitCriticalSection(TRUE, &m_csLock);
    ILocalCfg* pCfg = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    if (pCfg != nullptr) {
        TClibStr strText = pCfg->GetCfgText();
        // LoadRules also succeeds for a section that holds no rules; the hook is then in place and
        // finds nothing to refuse until a rule applies.
        if (LoadRules(strText.Str(), strText.GetLength()) && pAppCore != nullptr) {
            pAppCore->AddGlobalEventHook(this);
            m_bHooked = true;
        }
    }
    // May stay null. Check then leaves the country empty, and the region comparison is skipped.
    if (pAppCore != nullptr) m_pLocation = pAppCore->CreateService(nullptr, "CacheUserInfo");
}

CHQRightCtrl::~CHQRightCtrl() {
    // The flag keeps an instance that was never hooked from removing a hook it did not add.
    if (m_bHooked && GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
    DeleteCriticalSection(&m_csLock);
}

// Reads the rights of targets 0 and 1 and then the rules, and builds two lookups for Check: by
// target and market, and by domain text. Returns false for empty or unreadable text and for a
// missing section.
bool CHQRightCtrl::LoadRules(const char* pszText, int nLength) {
    CJson json;
    if (pszText == nullptr || nLength <= 0 ||
        !json.LoadFromBuffer(pszText, nLength, CP_GBK, CP_GBK))
        return false;
    CJsonRef hSection(JsonGetChild(json.GetRoot(), "HQRightCtrl", FALSE));
    if (!hSection.HasValue()) return false;
    CAutoLock lock(&m_csLock);
    CJsonRef hTargets(JsonGetChild(hSection, "TargetRight", FALSE));
    static const char* const kTargetNames[] = {"0", "1"};
    for (int i = 0; i < 2; ++i) {
        CJsonRef hTarget(JsonGetChild(hTargets, kTargetNames[i], FALSE));
        if (hTarget.HasValue()) {
            TargetRight& target = m_aTargets[i];
            target.bConfigured = true;
            CopyCut(target.szRight, sizeof(target.szRight), MemberText(hTarget, "Right").c_str(),
                    7);
            // An absent "Relation" means 1, while an explicit 0 must stay 0; MemberInt alone could
            // not tell the two apart.
            target.nRelation = HasValue(hTarget, "Relation") ? MemberInt(hTarget, "Relation") : 1;
        }
    }
    hTargets.Reset();
    CJsonRef hRules(JsonGetChild(hSection, "RightToSetCode", FALSE));
    // Anything but an array counts as no rules.
    const int nRules = JsonGetType(hRules) == JT_ARRAY ? JsonGetCount(hRules) : 0;
    for (int i = 0; i < nRules; ++i) {
        HQRightInfo rule;
        {
            CJsonRef hRule(JsonGetChildAt(hRules, i, FALSE));
            if (hRule == nullptr || JsonGetType(hRule) != JT_OBJECT) continue;
            ReadRule(hRule, &rule);
        }
        char szKey[32];
        // The key joins right and target: right "1" for target 0 gives "1_0".
        clibSafeSprintf(szKey, sizeof(szKey), "%s_%d", rule.szRight, rule.nTarget);
        if (m_mapRules.count(szKey) != 0) continue;  // the first rule wins
        // m_aMarkets and m_mapDomains keep pointers to this stored rule, so an entry must not be
        // removed or moved while Check can run.
        const HQRightInfo* pRule = &m_mapRules.emplace(szKey, rule).first->second;
        TClibArray<TClibStr> parts;
        SplitString(pRule->szSetCodes, ",", parts);
        for (int k = 0; k < parts.GetSize(); ++k) {
            const char* pszPart = parts[k].Str();
            if (pszPart[0] == '\0') continue;
            const int nMarket = std::atoi(pszPart);
            // Both indexes are checked before the write into the table. Where two rules name the
            // same market for one target, the later one takes the cell.
            if (nMarket >= 0 && nMarket < kMarkets && pRule->nTarget >= 0 &&
                pRule->nTarget < kTargets)
                m_aMarkets[pRule->nTarget][nMarket] = pRule;
        }
        SplitString(pRule->szDoMains, ",", parts);
        for (int k = 0; k < parts.GetSize(); ++k) {
            std::string strDomain = parts[k].Str();
            // The same form as the key Check builds for function 4652: domain "3" with target 1 is
            // stored as "3_1".
            strDomain += "_" + std::to_string(pRule->nTarget);
            m_mapDomains[strDomain] = pRule;
        }
    }
    return true;
}

// "SetHQRight" gives one right to the targets from 3 upward and marks them configured; targets 0
// and 1 keep what the configuration gave them, and target 2 is not touched.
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

// Judges one redirect request. An empty result lets it pass; otherwise the result is the text of
// the refusal. The market (or the domain) is read from the body, a rule is found for it, and then
// right, region and exempt codes decide in that order.
std::string CHQRightCtrl::Check(int nTarget, int nFuncID, const BYTE* pBody, int nLength) {
    if (nTarget < 0 || nTarget >= kTargets || pBody == nullptr) return "";
    std::string strCode;
    int nMarket = 0;
    char szKey[64];
    const HQRightInfo* pRule = nullptr;
    // Held to the end, because pRule points into the rule map and the target's right can be
    // rewritten by SetOptV.
    CAutoLock lock(&m_csLock);
    switch (nFuncID) {
        case 4650:
        case 4653:
        case 4654:
        case 4655:
        case 4670:
        case 4671:
            // Two bytes of market at offset 2 and the code from offset 4; a body too short for the
            // market is let through.
            if (nLength < 4) return "";
            nMarket = Int16At(pBody, 2);
            strCode = CodeAt(pBody, nLength, 4);
            break;
        case 4651:
            // This request names a security only if the 16-bit value at offset 22 is 1; the market
            // then stands at 24 and the code starts at 26. The length is tested before each read.
            if (nLength >= 24 && Int16At(pBody, 22) == 1 && nLength >= 26) {
                nMarket = Int16At(pBody, 24);
                strCode = CodeAt(pBody, nLength, 26);
            }
            break;
        case 4652: {
            if (nLength < 4) return "";
            nMarket = Int16At(pBody, 2);
            // For this function the value at offset 2 is looked up as a domain together with the
            // target, for example "3_1". The rule comes straight from that map, not from the
            // market table.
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
        // Here the key serves the message alone: code "600000" in market 1 gives "600000_1". A
        // target without a configured right is not restricted.
        clibSafeSprintf(szKey, sizeof(szKey), "%s_%d", strCode.c_str(), nMarket);
        if (!m_aTargets[nTarget].bConfigured || nMarket < 0 || nMarket >= kMarkets) return "";
        pRule = m_aMarkets[nTarget][nMarket];
    }
    if (pRule == nullptr) return "";
    char szCountry[32] = "";
    // The location service fills this from its cached "Country" text; it stays empty if nothing is
    // known.
    if (m_pLocation != nullptr) m_pLocation->GetOpt("Country", szCountry, 32);
    szCountry[31] = '\0';
    const TargetRight& target = m_aTargets[nTarget];
    bool bRefuse = false;
    // Relation 0 refuses when the rule's right contains the target's, relation 1 when it does not.
    // With the rule's right "12" and the target's "1", relation 0 refuses and relation 1 passes.
    // Another relation leaves the decision to the region.
    if (target.nRelation == 0)
        bRefuse = std::strstr(pRule->szRight, target.szRight) != nullptr;
    else if (target.nRelation == 1)
        bRefuse = std::strstr(pRule->szRight, target.szRight) == nullptr;
    // A region counts as different only when both sides are known; case is ignored, so "CN" and
    // "cn" match.
    const bool bRegionDiffers = pRule->szRange[0] != '\0' && szCountry[0] != '\0' &&
                                strcasecmp(pRule->szRange, szCountry) != 0;
    if (!bRefuse) bRefuse = bRegionDiffers;
    if (!bRefuse) return "";
    // The rule's list of exempt codes is looked at last, so it also lifts a refusal made because
    // of the region.
    if (pRule->szUnCodes[0] != '\0' && std::strstr(pRule->szUnCodes, strCode.c_str()) != nullptr)
        return "";
    char szMessage[512];
    // A region refusal puts its own words between the tip and the key; otherwise the message is
    // just the tip with the key in brackets, as in "tip[600000_1]".
    if (bRegionDiffers)
        clibSafeSprintf(szMessage, sizeof(szMessage), "%s:%s[%s]", pRule->szTipInfo,
                        "\xc7\xf8\xd3\xf2\xb4\xed\xce\xf3", szKey);  // 区域错误
    else
        clibSafeSprintf(szMessage, sizeof(szMessage), "%s[%s]", pRule->szTipInfo, szKey);
    return szMessage;
}

// Looks at redirect jobs only. A refused job is not sent: it gets the error fields and is posted
// to its session as if the answer had arrived, and 1 tells the caller that it has been taken.
int CHQRightCtrl::OnSendBefore(ISession* pSession, HookEvent* pEvent) {
    IJob* pJob = pEvent != nullptr ? pEvent->pJob : nullptr;
    CORE_VERIFY_TEXT(pJob != nullptr, "pEvent->pIJob != NULL");
    if (pJob == nullptr) return 0;
    if (pSession == nullptr || std::strcmp(JobText(pJob, "ObjClsName"), "CTAJob_Redirect") != 0)
        return 0;
    // Keeps the session alive until the answer is posted.
    const ISessionPtr held = ISessionPtr::Share(pSession);
    const int nTarget = JobInt(pJob, "Target");
    const int nFuncID = JobInt(pJob, "ReqNo");
    const BYTE* pBody = nullptr;
    int nLength = 0;
    pJob->Get("Body", &pBody, &nLength);
    const std::string strMessage = Check(nTarget, nFuncID, pBody, nLength);
    if (strMessage.empty()) return 0;
    // The application is told once per target, even if two threads are refused together, because
    // exchange returns false to just one of them. The index is in range: Check gives no message
    // for a target outside the table.
    if (!m_aTargets[nTarget].bNotified.exchange(true)) {
        IAppCore* pAppCore = GetAppCore();
        IAppInfo* pInfo = pAppCore != nullptr ? pAppCore->GetAppInfo() : nullptr;
        if (pInfo != nullptr) pInfo->NotifyApp(kNotifyRightsTip, strMessage.c_str());
    }
    pJob->Set("ErrType", kRightsRefusedErrType);
    pJob->Set("ErrCode", kRightsRefusedCode);
    pJob->Set("ErrInfo", strMessage.c_str());
    SessionMsg msg{};
    msg.nKind = SMK_JobAnswer;
    msg.pSession = pSession;
    msg.pJob = pJob;
    pSession->PostMsg(msg, 0);
    return 1;
}

// ---- Short links ----------------------------------------------------------

namespace {

constexpr int kShortLinkJobType = 5;
// ErrCode of a request cancelled while still waiting in the queue; one that fails after it was
// given to a link gets the code below.
constexpr int kCancelCode = 20001;
constexpr int kShortLinkFailCode = 20004;
// The service recognises the balance link's connect message by this session name, so Create and
// OnTPLinkAns must use the same one.
constexpr char kBalanceSession[] = "ShortLink_Balance";
constexpr char kCancelText[] = "\xc7\xeb\xc7\xf3\xb3\xb7\xcf\xfa!";   // 请求撤销!
constexpr char kLinkExitText[] = "\xc1\xb4\xbd\xd3\xcd\xcb\xb3\xf6";  // 链接退出

// Whole seconds, used for idle and balance times; request times are measured with NowMs instead.
int64_t NowSec() {
    return platform::CurrentClock().WallSeconds();
}

// Hands the job to the session's message queue as an answer, so the receiver treats a locally made
// result like one from the network.
void PostAnswer(ISession* pSession, IJob* pJob) {
    SessionMsg msg{};
    msg.nKind = SMK_JobAnswer;
    msg.pSession = pSession;
    msg.pJob = pJob;
    pSession->PostMsg(msg, 0);
}

}  // namespace

// The owner is a plain pointer without a reference: the service calls DetachOwner before it goes,
// and a null owner must be expected afterwards.
CShortLink::CShortLink(CMoreLinkSvc* pOwner, IAppCore* pAppCore)
    : m_pOwner(pOwner), m_pAppCore(pAppCore) {
    clibInitCriticalSection(TRUE, &m_csLock);
    m_tCreated = m_tLastUse = NowSec();
}

// A source request still held is answered first, then the session is destroyed by name. The lock
// goes last because AnswerPendingError and Settle use it.
CShortLink::~CShortLink() {
    if (m_pSession != nullptr) {
        AnswerPendingError(
            "\xb4\xa6\xc0\xed\xd2\xec\xb3\xa3,\xb6\xd4\xcf\xf3\xce\xf6\xb9\xb9");  // 处理异常,对象析构
        ISessionManager* pManager =
            m_pAppCore != nullptr ? m_pAppCore->GetSessionManager() : nullptr;
        if (pManager != nullptr) pManager->DestroySession(m_strSessionName.c_str());
        m_pSession.Reset();
    }
    m_pPending.Reset();
    m_pSource.Reset();
    DeleteCriticalSection(&m_csLock);
}

int CShortLink::AddRef() {
    return m_nRef.fetch_add(1) + 1;
}

int CShortLink::Release() {
    // fetch_sub returns the old count, so exactly one caller arrives at 0 and deletes. After that
    // no member may be touched, which is why the local n is returned.
    const int n = m_nRef.fetch_sub(1) - 1;
    if (n == 0) delete this;
    return n;
}

// Must come before Create, which copies the cluster and the host once.
void CShortLink::SetNames(const char* pszHostID, const char* pszName, const char* pszClusterID) {
    CAutoLock lock(&m_csLock);
    m_strHostID = pszHostID != nullptr ? pszHostID : "";
    m_strName = pszName != nullptr ? pszName : "";
    m_strClusterID = pszClusterID != nullptr ? pszClusterID : "";
}

CMoreLinkSvc* CShortLink::TakeOwner() {
    CAutoLock lock(&m_csLock);
    return m_pOwner;
}

// From here on Settle no longer forgets the job or posts an answer; it only releases the
// references.
void CShortLink::DetachOwner() {
    CAutoLock lock(&m_csLock);
    m_pOwner = nullptr;
}

// The caller gets its own reference and can call the session without the link's lock.
ISessionPtr CShortLink::TakeSession() {
    CAutoLock lock(&m_csLock);
    return m_pSession;
}

std::string CShortLink::GetSessionName() {
    CAutoLock lock(&m_csLock);
    return m_strSessionName;
}

// Makes and sets up the link's session without connecting it. A second call returns whether the
// first one finished: after a failed Init the session is there but m_bCreated is false, so it
// returns false and does not try again.
bool CShortLink::Create(int nIndex, int nLazyTimeOut, bool bBalance, bool bExtOpen) {
    // The session is set up outside the link's lock: a session calls the
    // link (OnMsgNotify) holding locks of its own.
    std::string strName, strClusterID, strHostID;
    {
        CAutoLock lock(&m_csLock);
        if (m_bCreated || m_pSession != nullptr) return m_bCreated;
        m_nIndex = nIndex;
        m_bBalance = bBalance;
        strName = m_strName;
        strClusterID = m_strClusterID;
        strHostID = m_strHostID;
    }
    ISessionManager* pManager = m_pAppCore != nullptr ? m_pAppCore->GetSessionManager() : nullptr;
    if (pManager == nullptr) return false;
    char szName[64];
    if (bBalance)
        clibSafeSprintf(szName, sizeof(szName), "%s", kBalanceSession);
    else
        clibSafeSprintf(szName, sizeof(szName), "XXXXXX_ShortLink_%d", nIndex);
    ISession* pSession = pManager->CreateSession(szName, false);
    if (pSession == nullptr) return false;
    {
        // Stored before Init, since Init registers this link as the listener and OnMsgNotify finds
        // the session through the member.
        CAutoLock lock(&m_csLock);
        m_pSession.Assign(pSession);
        m_strSessionName = szName;
    }
    const std::string strField = MachineInfoField(m_pAppCore, kClientVersionField);
    const TClibStr strDevice = m_pAppCore->GetDeviceName();
    pSession->SetOpt("OpenJobName", bBalance || bExtOpen ? "CTAJob_OpenEx" : "CTAJob_Open");
    // The balance link uses a fixed 3 here; the others use the configured value.
    pSession->SetOpt("LazyTimeOut", bBalance ? 3 : nLazyTimeOut);
    pSession->SetOpt("UseJobCache", 0);
    pSession->SetOpt("PushQueueTag", 1);
    pSession->SetOpt("ClientInfo", "ShortLink", strDevice.Str(), 44, strField.c_str(), 0, "", "",
                     "", 0);
    const bool bInit = pSession->Init(this, kLazyConnect, strClusterID.c_str());
    // The result of Init is looked at only for ordinary links; the balance link counts as created
    // either way.
    if (bBalance) {
        pSession->SetOpt("UseBalance", 1);
    } else {
        if (!bInit) {
            XLOG(XLOG_NOTICE, 0,
                 "CShortLink \xb4\xb4\xbd\xa8\xb6\xcc\xc1\xb4\xbd\xd3\xca\xa7\xb0\xdc(Name=%s,"
                 "ClusterID=%s,HostID=%s,ShortPoint=%p,SessionPoint=%p)",  // 创建短链接失败
                 strName.c_str(), strClusterID.c_str(), strHostID.c_str(), static_cast<void*>(this),
                 static_cast<void*>(pSession));
            // The session stays in m_pSession, so the destructor still destroys it.
            return false;
        }
        pSession->SetOpt("ShortLink", 1);
        if (qim::verav::IClient* pClient = pSession->GetNetClient()) pClient->Set("HaveBalance", 0);
        // Ties the link to the host the service chose, in SetUpPool or from the balance link's
        // last connection.
        pSession->SetOpt("HostID", strHostID.c_str());
    }
    CAutoLock lock(&m_csLock);
    m_bCreated = true;
    m_bConnectPending = false;
    return true;
}

// A retired link is not connected again. The pending mark is set before the call, so that the
// messages that follow can clear it.
void CShortLink::Connect() {
    ISessionPtr pSession;
    {
        CAutoLock lock(&m_csLock);
        if (m_bRetired) return;
        m_bConnectPending = true;
        pSession = m_pSession;
    }
    if (pSession == nullptr) return;
    pSession->Connect();
}

void CShortLink::SetConnectPending() {
    CAutoLock lock(&m_csLock);
    m_bConnectPending = true;
}

// The session is told first; Retire then answers what is still held. The caller needs its own
// reference, as the link's reference to itself is dropped here.
void CShortLink::Exit() {
    if (const ISessionPtr pSession = TakeSession()) pSession->Exit(true);
    Retire(kLinkExitText);
}

// Ends the link's use for good. The mark comes first: ClaimPendingSend and TryClaim refuse from
// then on, so no new request slips in behind the answer below.
void CShortLink::Retire(const char* pszText) {
    {
        CAutoLock lock(&m_csLock);
        m_bRetired = true;
    }
    // A request set before the mark is answered here, one set after it by
    // SetPending: no answer of the session would ever reach it.
    AnswerPendingError(pszText);
    DropSelfRef();
}

void CShortLink::DropSelfRef() {
    // Declared outside the locked block on purpose: if this is the last reference, the link and
    // its lock are deleted after the lock has been left.
    CShortLinkPtr self;
    {
        CAutoLock lock(&m_csLock);
        self = std::move(m_self);
    }
}

// Creates a job of the source's class on the link's session and readies the link for it. An empty
// result means no source, no session or no job; when the job could not be made, the claim on the
// link is given back.
IJobPtr CShortLink::CreateLinkJob(IJob* pSource) {
    if (pSource == nullptr) return {};
    const std::string strClass = JobText(pSource, "ObjClsName");
    ISessionPtr pSession = TakeSession();
    if (pSession == nullptr) return {};
    IJobPtr pJob = IJobPtr::Adopt(pSession->CreateJob(
        strClass.c_str(), reinterpret_cast<uintptr_t>(this), kShortLinkJobType));
    pSession.Reset();
    if (pJob == nullptr) {
        SetBusy(false);
        return {};
    }
    if (strClass == "CTAJob_Redirect") pJob->Set("NoTouch", 1);
    // A request still held here is answered, never dropped.
    AnswerPendingError(
        "\xd7\xb4\xcc\xac\xd2\xec\xb3\xa3,\xc7\xe5\xc0\xed\xd3\xa6\xb4\xf0");  // 状态异常,清理应答
    // The send mark is cleared only after the old request has been answered, so that
    // ClaimPendingSend will accept the new one.
    CAutoLock lock(&m_csLock);
    m_bSendPending = false;
    m_tLastUse = NowSec();
    ++m_nJobCount;
    return pJob;
}

// Copies what the class needs: target and function for a redirect, the name for a call, and the
// body for both. A null body is written with length 0.
void CShortLink::CopyJobReq(IJob* pFrom, IJob* pTo) {
    if (pFrom == nullptr || pTo == nullptr) return;
    const std::string strClass = JobText(pFrom, "ObjClsName");
    if (strClass == "CTAJob_Redirect") {
        pTo->Set("Target", JobInt(pFrom, "Target"));
        pTo->Set("ReqNo", JobInt(pFrom, "ReqNo"));
    } else if (strClass == "CTAJob_InetTQL") {
        pTo->Set("Name", JobText(pFrom, "Name"));
    }
    const BYTE* pBody = nullptr;
    int nLength = 0;
    pFrom->Get("Body", &pBody, &nLength);
    pTo->Set("Body", pBody, pBody != nullptr ? nLength : 0);
}

// Either error value being nonzero makes it a failure: the three error fields are copied and the
// body is emptied, so no partial data goes with an error. A success copies the body alone.
void CShortLink::CopyJobAns(IJob* pFrom, IJob* pTo) {
    if (pFrom == nullptr || pTo == nullptr) return;
    const std::string strInfo = JobText(pFrom, "ErrInfo");
    const int nErrCode = JobInt(pFrom, "ErrCode");
    const int nErrType = JobInt(pFrom, "ErrType");
    if (nErrType != 0 || nErrCode != 0) {
        pTo->Set("ErrInfo", strInfo.c_str());
        pTo->Set("ErrCode", nErrCode);
        pTo->Set("ErrType", nErrType);
        pTo->Set("Body", "", 0);
        return;
    }
    const BYTE* pBody = nullptr;
    int nLength = 0;
    pFrom->Get("Body", &pBody, &nLength);
    pTo->Set("Body", pBody, pBody != nullptr ? nLength : 0);
}

// Gives the link a request to send as soon as it can. The link job is filled before it is stored,
// because from then on another thread may claim and execute it.
void CShortLink::SetPending(IJobPtr pLinkJob, IJob* pSource) {
    AnswerPendingError(
        "\xd7\xb4\xcc\xac\xd2\xec\xb3\xa3,\xc7\xe5\xc0\xed\xd3\xa6\xb4\xf0");  // 状态异常,清理应答
    CopyJobReq(pSource, pLinkJob.Get());
    IJobPtr source = IJobPtr::Share(pSource);
    bool bRetired = false;
    {
        CAutoLock lock(&m_csLock);
        m_pPending = std::move(pLinkJob);
        m_pSource = std::move(source);
        // Read in the same locked step that stores the request. Either Retire set its mark earlier
        // and the request is answered here, or it sets it later and finds the request itself.
        bRetired = m_bRetired;
    }
    if (bRetired) AnswerPendingError(kLinkExitText);
}

// For a session that is already working. If another thread has claimed the request in between, the
// claim comes back empty and nothing is sent twice.
void CShortLink::SendPending(IJobPtr pLinkJob, IJob* pSource) {
    SetPending(std::move(pLinkJob), pSource);
    if (const IJobPtr pJob = ClaimPendingSend()) pJob->Execute();
}

IJobPtr CShortLink::ClaimPendingSend() {
    CAutoLock lock(&m_csLock);
    // The connect notice on the engine's thread and a send on the caller's
    // may both find the request: the first one sends it.
    if (m_pPending == nullptr || m_bSendPending || m_bRetired) return {};
    m_bSendPending = true;
    // The link holds itself while a request is in flight, so it survives being dropped from the
    // pool. DropSelfRef breaks the circle on answer, exit or retirement.
    if (!m_self) m_self = CShortLinkPtr::Share(this);
    return m_pPending;
}

void CShortLink::OnMsgNotify() {
    // Handling the message may drop the link's reference to itself; this one keeps the object
    // alive until the function returns.
    const CShortLinkPtr self = CShortLinkPtr::Share(this);
    if (const ISessionPtr pSession = TakeSession()) {
        SessionMsg msg{};
        if (pSession->GetMsg(&msg) && msg.pJob != nullptr) {
            const IJobPtr job = IJobPtr::Adopt(msg.pJob);
            OnTPLinkAns(msg);
        }
    }
}

void CShortLink::OnTPLinkAns(const SessionMsg& msg) {
    switch (msg.nKind) {
        case SMK_Connected:
        case SMK_Reconnected: {
            {
                const ISessionPtr pSession = TakeSession();
                // The login is committed before the parked request is executed.
                if (pSession != nullptr) pSession->CommitLoginSuccess();
                const IJobPtr pJob = ClaimPendingSend();
                {
                    CAutoLock lock(&m_csLock);
                    m_bConnectPending = false;
                }
                if (pJob != nullptr) {
                    if (pSession != nullptr) pSession->SetOpt("LastExecTime");
                    pJob->Execute();
                }
            }
            // The service is told after the request has gone out; it resets its error count and,
            // for the balance link, notes the host.
            if (CMoreLinkSvc* pOwner = TakeOwner()) pOwner->OnTPLinkAns(this, msg);
            break;
        }
        case SMK_ExitComplete: {
            {
                CAutoLock lock(&m_csLock);
                m_bConnectPending = false;
            }
            // The answer for a request still held cannot come any more, so its source gets the
            // error, and the link then lets go of itself.
            AnswerPendingError(kLinkExitText);
            DropSelfRef();
            break;
        }
        case SMK_JobAnswer: {
            // The service hears of the answer before the link finishes the job: it may refill its
            // send window, and it drops the link from its map.
            if (CMoreLinkSvc* pOwner = TakeOwner()) pOwner->OnTPLinkAns(this, msg);
            // An answer of a job this link no longer holds (it was answered
            // with an error meanwhile) belongs to no request.
            if (FinishJob(msg.pJob)) DropSelfRef();
            break;
        }
        case SMK_Disconnected: {
            if (CMoreLinkSvc* pOwner = TakeOwner()) pOwner->OnTPLinkAns(this, msg);
            {
                CAutoLock lock(&m_csLock);
                // Not cleared again in this class: CheckLinks treats the link as dead and removes
                // it on its next pass.
                m_bConnectFailed = true;
                m_bConnectPending = false;
            }
            AnswerPendingError(
                "\xb6\xcc\xc1\xb4\xbd\xd3\xc1\xac\xbd\xd3\xca\xa7\xb0\xdc");  // 短链接连接失败
            break;
        }
        default:
            break;
    }
}

void CShortLink::AnswerPendingError(const char* pszText) {
    // The link's job is the engine's until its answer is delivered: nothing
    // of it is written here. The error goes into the source, which this
    // call takes from the link; the answer, if it comes, finds none.
    IJobPtr pPending, pSource;
    std::string strClusterID, strHostID;
    {
        CAutoLock lock(&m_csLock);
        // Both references are moved out in one locked step, as in FinishJob. Whichever of the two
        // comes first gets the pair, so a request is answered once.
        pPending = std::move(m_pPending);
        pSource = std::move(m_pSource);
        strClusterID = m_strClusterID;
        strHostID = m_strHostID;
    }
    // Nothing held, nothing to do; callers may therefore call this at any time.
    if (pPending == nullptr && pSource == nullptr) return;
    XLOG(XLOG_WARN, 0,
         "CShortLink \xb4\xed\xce\xf3\xd3\xa6\xb4\xf0(ClusterID=%s,HostID=%s,ShortPoint=%p,"
         "JobPending=%p,JobOrg=%p)",  // CShortLink 错误应答
         strClusterID.c_str(), strHostID.c_str(), static_cast<void*>(this),
         static_cast<void*>(pPending.Get()), static_cast<void*>(pSource.Get()));
    if (pSource != nullptr) {
        pSource->Set("ErrInfo", pszText);
        pSource->Set("ErrType", kCancelErrType);
        pSource->Set("ErrCode", kShortLinkFailCode);
        pSource->Set("Body", "", 0);
    }
    // false: the link job has not been answered, so Settle leaves a link with a sent job claimed.
    Settle(pPending, pSource, false);
}

// Accepts an answer only for the job the link holds now and returns false for another or a null
// one. On success the result is copied into the source, which goes back to the main session.
bool CShortLink::FinishJob(IJob* pAnswer) {
    IJobPtr pPending, pSource;
    {
        CAutoLock lock(&m_csLock);
        if (pAnswer == nullptr || m_pPending != pAnswer) return false;
        pPending = std::move(m_pPending);
        pSource = std::move(m_pSource);
    }
    // The delivery thread holds the answered job: the engine is done with it.
    if (pSource != nullptr) CopyJobAns(pAnswer, pSource.Get());
    Settle(pPending, pSource, true);
    return true;
}

// The common end of a request, answered or not. The service forgets the job, the source is posted
// to the main session, and only then may the link be claimed again.
void CShortLink::Settle(IJobPtr& pPending, IJobPtr& pSource, bool bAnswered) {
    CMoreLinkSvc* pOwner = TakeOwner();
    // Whichever way it ended, the service must not keep this link for it.
    if (pOwner != nullptr && pPending != nullptr) pOwner->ForgetLinkJob(pPending.Get());
    // Without an owner or a main session there is nobody to deliver to; the source is just
    // released.
    if (const ISessionPtr pMain = pOwner != nullptr ? pOwner->TakeMainSession() : ISessionPtr()) {
        if (pSource != nullptr) PostAnswer(pMain.Get(), pSource.Get());
    }
    {
        CAutoLock lock(&m_csLock);
        if (bAnswered) {
            ++m_nAnswerCount;
            m_bSendPending = false;
            m_bBusy = false;
        } else if (!m_bSendPending) {
            m_bBusy = false;
        }
    }
    pPending.Reset();
    pSource.Reset();
}

// Claiming also restarts the idle time that CheckLinks looks at; giving the link back does not.
void CShortLink::SetBusy(bool bBusy) {
    CAutoLock lock(&m_csLock);
    m_bBusy = bBusy;
    if (bBusy) m_tLastUse = NowSec();
}

// Test and mark in one locked step, so two threads cannot both get the link.
bool CShortLink::TryClaim() {
    CAutoLock lock(&m_csLock);
    if (m_bBusy || m_bRetired) return false;
    m_bBusy = true;
    m_tLastUse = NowSec();
    return true;
}

bool CShortLink::IsBusy() {
    CAutoLock lock(&m_csLock);
    return m_bBusy;
}

// True from the moment a request is claimed for sending until its answer is settled or a new link
// job is made.
bool CShortLink::IsSendPending() {
    CAutoLock lock(&m_csLock);
    return m_bSendPending;
}

bool CShortLink::IsConnectFailed() {
    CAutoLock lock(&m_csLock);
    return m_bConnectFailed;
}

int64_t CShortLink::GetLastUse() {
    CAutoLock lock(&m_csLock);
    return m_tLastUse;
}

int CShortLink::GetAnswerCount() {
    CAutoLock lock(&m_csLock);
    return m_nAnswerCount;
}

// ---- Link service ---------------------------------------------------------

namespace {
const ServiceClassRecord kMoreLinkRecord = {"CMoreLinkSvc", "MoreLinkSvc",
                                            &CreateServiceOf<CMoreLinkSvc>};
constexpr char kLinkSection[] = "HQ/ShortLink";

// Only 0, or no configuration, gives the default; a negative value passes through. A setting of 0
// therefore cannot be told from a missing one.
int PositiveOr(ILocalCfg* pCfg, const char* pszKey, int nDefault) {
    const int n = pCfg != nullptr ? pCfg->GetIntDef(kLinkSection, pszKey, 0, -1, FALSE) : 0;
    return n != 0 ? n : nDefault;
}

// An empty setting counts as missing. Up to 1023 bytes are read.
std::string TextOr(ILocalCfg* pCfg, const char* pszKey, const char* pszDefault) {
    char szValue[1024] = "";
    if (pCfg != nullptr) pCfg->GetString(kLinkSection, pszKey, szValue, sizeof(szValue), -1, FALSE);
    return szValue[0] != '\0' ? szValue : pszDefault;
}
}  // namespace

const ServiceClassRecord* CMoreLinkSvc::GetClassRecord() {
    return &kMoreLinkRecord;
}

CMoreLinkSvc::CMoreLinkSvc(IMBClient*, IAppCore* pAppCore)
    : CDataServiceBase(nullptr, pAppCore, "MoreLinkSvc", kServiceHookLast) {
    clibInitCriticalSection(TRUE, &m_csListLock);
    clibInitCriticalSection(TRUE, &m_csLock);
    ILocalCfg* pCfg = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    // Only the value 1 switches short links on, and short links bring the request limit with them
    // even when "UseReqLimit" is not set.
    m_bUseShortLink = pCfg != nullptr && pCfg->GetIntDef("HQ", "UseHQShortLink", 0, -1, FALSE) == 1;
    m_bUseReqLimit = m_bUseShortLink ||
                     (pCfg != nullptr && pCfg->GetIntDef("HQ", "UseReqLimit", 0, -1, FALSE) == 1);
    if (m_bUseReqLimit) {
        m_strClusterID = TextOr(pCfg, "DefClusterID", "1000");
        m_nAverageUseTime = PositiveOr(pCfg, "AverageUseTime", 250);
        m_nOneReqMaxUseTime = PositiveOr(pCfg, "OneReqMaxUseTime", 350);
        m_nMaxConnect = PositiveOr(pCfg, "ShortLinkMaxConnect", 15);
        m_nFreeDisCon = PositiveOr(pCfg, "ShortLinkFreeDisCon", 5);
        m_nDelayJobTime = PositiveOr(pCfg, "DelayJobTime", 3000);
        m_nWindowSize = PositiveOr(pCfg, "SendPendingNumMax", 5);
        m_strMainName = TextOr(pCfg, "HQSessionName", "HQSession");
        m_bConnectTouch = PositiveOr(pCfg, "ConnectTouch", 0) == 1;
        TClibArray<TClibStr> parts;
        SplitString(TextOr(pCfg, "ShortLinkFuncName", "").c_str(), ",", parts);
        for (int i = 0; i < parts.GetSize(); ++i)
            if (parts[i].GetLength() > 0) m_arrCalls.emplace_back(parts[i].Str());
    }
    // The ring starts 10 below the limit, so with 250 each slot holds 240 and the service does not
    // begin in weak mode because of its own start values.
    for (int64_t& t : m_aUseTime)
        t = m_nAverageUseTime - 10;
    // Without the limit the service has no hook and no timer; the page options then return 1.
    if (!m_bUseReqLimit) return;
    // Sessions' threads and the timers reach the service once it is hooked
    // and its timers run: everything they read is set up first.
    if (m_bUseShortLink) SetUpPool();
    const uint32_t nMonitor = SetServiceTimer(1, this);
    {
        // OnTimer may already be running on another thread and reads the number under this lock.
        CAutoLock lock(&m_csLock);
        m_nMonitorTimer = nMonitor;
    }
    if (pAppCore != nullptr) pAppCore->AddGlobalEventHook(this);
}

CMoreLinkSvc::~CMoreLinkSvc() {
    // First, while the main session is still held and can take the cancelled requests' answers.
    ClearLastPageReq();
    if (m_bUseReqLimit && GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
    if (m_nCleanupTimer != 0) KillServiceTimer(m_nCleanupTimer);
    if (m_nMonitorTimer != 0) KillServiceTimer(m_nMonitorTimer);
    // The links are collected here and released outside the lock, since the end of a link destroys
    // its session.
    std::vector<CShortLinkPtr> links;
    {
        CAutoLock lock(&m_csLock);
        links.swap(m_arrLinks);
        if (m_pBalanceLink != nullptr) links.push_back(std::move(m_pBalanceLink));
        for (auto& entry : m_mapLinkJobs)
            links.push_back(std::move(entry.second));
        m_mapLinkJobs.clear();
    }
    // Detach each link before one of them can die: a link's destructor answers through its owner,
    // which is on its way out here.
    for (const CShortLinkPtr& pLink : links)
        pLink->DetachOwner();
    // A request still in flight on a link would keep it, its session and so
    // the engine alive after the core stops: its answer has nowhere to go.
    for (const CShortLinkPtr& pLink : links)
        pLink->DropSelfRef();
    links.clear();
    m_pMainSession.Reset();
    m_listPriority.clear();
    m_listNormal.clear();
    DeleteCriticalSection(&m_csLock);
    DeleteCriticalSection(&m_csListLock);
}

// Makes the balance link and chooses a first host for the pool: the session manager's best host,
// else a random host of the cluster in the engine configuration, else 0. The balance link replaces
// it later with the host it connected to.
void CMoreLinkSvc::SetUpPool() {
    CShortLinkPtr pBalance = CShortLinkPtr::Share(new CShortLink(this, GetAppCore()));
    pBalance->SetNames("", "", m_strClusterID.c_str());
    pBalance->Create(0, m_nFreeDisCon, true, false);
    int nHost = 0;
    IAppCore* pAppCore = GetAppCore();
    ISessionManager* pManager = pAppCore != nullptr ? pAppCore->GetSessionManager() : nullptr;
    if (pManager != nullptr)
        pManager->GetOpt("GetBestHost", std::atoi(m_strClusterID.c_str()), &nHost);
    ILocalCfg* pVerav = pAppCore != nullptr ? pAppCore->GetVERAVCfg() : nullptr;
    if (nHost == 0 && pVerav != nullptr) {
        TClibStr strText = pVerav->GetCfgText();
        CXML xml("TAEngine", CP_GBK);
        HXMLITEM hGroup = nullptr;
        if (strText.GetLength() > 0 &&
            xml.LoadFromBuffer(strText.Str(), strText.GetLength(), CP_GBK))
            hGroup = xml.FindPath(nullptr, "TAEngine/ClusterGroup");
        // Walks the groups for the one whose ID is the configured cluster. The search ends at the
        // first match, even if it lists no hosts.
        for (HXMLITEM hCluster = hGroup != nullptr ? hGroup->m_pChild : nullptr;
             hCluster != nullptr; hCluster = hCluster->m_pNext) {
            const char* pszName = xml.ItemName(hCluster);
            const char* pszID = xml.GetAttribute(hCluster, "ID");
            if (pszName == nullptr || std::strcmp(pszName, "Cluster") != 0 || pszID == nullptr ||
                m_strClusterID != pszID)
                continue;
            std::vector<HXMLITEM> hosts;
            for (HXMLITEM hHost = hCluster->m_pChild; hHost != nullptr; hHost = hHost->m_pNext) {
                const char* pszHostName = xml.ItemName(hHost);
                if (pszHostName != nullptr && std::strcmp(pszHostName, "Host") == 0)
                    hosts.push_back(hHost);
            }
            if (!hosts.empty()) {
                // Seeded with the time, so different runs need not pick the same host.
                std::srand(static_cast<unsigned>(NowSec()));
                const char* pszHost =
                    xml.GetAttribute(hosts[static_cast<size_t>(std::rand()) % hosts.size()], "ID");
                nHost = pszHost != nullptr ? std::atoi(pszHost) : 0;
            }
            break;
        }
    }
    const uint32_t nCleanup = SetServiceTimer(5, this);
    // Published in one step at the end; until then nothing else uses these values, as the hook is
    // not yet in place.
    CAutoLock lock(&m_csLock);
    m_pBalanceLink = std::move(pBalance);
    m_strHostID = std::to_string(nHost);
    m_nCleanupTimer = nCleanup;
}

// "OneStockStart" and "OneStockEnd" (code, market) mark the page of one security. Both cancel what
// the previous page left waiting or in flight on links; the start also empties the window count.
int CMoreLinkSvc::SetOptV(const char* pszKey, va_list args) {
    const bool bStart = std::strcmp(pszKey, "OneStockStart") == 0;
    if (bStart || std::strcmp(pszKey, "OneStockEnd") == 0) {
        if (!m_bUseReqLimit) return 1;
        const char* pszCode = va_arg(args, const char*);
        const int nSetcode = va_arg(args, int);
        ClearLastPageReq();
        if (bStart) {
            CAutoLock lock(&m_csLock);
            m_strPageCode = pszCode != nullptr ? pszCode : "";
            m_nPageSetcode = nSetcode;
            // The start time is stored before the active mark, and the end clears them in the
            // opposite order, so a thread that sees the mark does not pair it with an unset time.
            m_tPageStart.store(NowMs());
            m_bPageActive.store(true);
            // Requests still out no longer count against the new page's window. Their answers may
            // still lower the count, which is why Account stops at 0.
            m_dwSendPendingNum = 0;
        } else {
            // Outside the lock, because it tells and destroys sessions.
            CheckLinks();
            CAutoLock lock(&m_csLock);
            m_bPageActive.store(false);
            m_tPageStart.store(0);
            m_strPageCode.clear();
            m_nPageSetcode = 0;
        }
        return 0;
    }
    if (std::strcmp(pszKey, "OID") == 0) {
        const char* psz = va_arg(args, const char*);
        CAutoLock lock(&m_csLock);
        m_strOID = psz != nullptr ? psz : "";
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

int CMoreLinkSvc::GetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "WeakNetworkFlag") == 0) {
        bool* pb = va_arg(args, bool*);
        if (pb != nullptr) *pb = m_bWeakNetwork.load();
        return 0;
    }
    return CDataServiceBase::GetOptV(pszKey, args);
}

ISessionPtr CMoreLinkSvc::TakeMainSession() {
    CAutoLock lock(&m_csLock);
    return m_pMainSession;
}

int CMoreLinkSvc::GetSendPendingNum() {
    CAutoLock lock(&m_csLock);
    return m_dwSendPendingNum;
}

int CMoreLinkSvc::GetWaitingCount() {
    CAutoLock lock(&m_csListLock);
    return static_cast<int>(m_listPriority.size() + m_listNormal.size());
}

int CMoreLinkSvc::GetLinkCount() {
    CAutoLock lock(&m_csLock);
    return static_cast<int>(m_arrLinks.size());
}

int CMoreLinkSvc::GetLastAverage() {
    CAutoLock lock(&m_csLock);
    return m_nLastAverage;
}

std::string CMoreLinkSvc::GetHostID() {
    CAutoLock lock(&m_csLock);
    return m_strHostID;
}

// Whether a call may go by short link. Colons become dots and the part before the first dot also
// makes a group pattern: "HQ:Quote" matches the entries "HQ.Quote" and "HQ.*". The match is
// case-sensitive.
bool CMoreLinkSvc::IsListedCall(IJob* pJob) {
    if (std::strcmp(JobText(pJob, "ObjClsName"), "CTAJob_InetTQL") != 0 || m_arrCalls.empty())
        return false;
    std::string name = JobText(pJob, "Name");
    for (char& c : name)
        if (c == ':') c = '.';
    const std::string prefix = name.substr(0, name.find('.')) + ".*";
    for (const std::string& entry : m_arrCalls)
        if (entry == name || entry == prefix) return true;
    return false;
}

// Takes the main session's jobs into the queue and returns 1; jobs of other sessions, link jobs,
// raw jobs and the user check return 0 and go their own way.
int CMoreLinkSvc::OnSendBefore(ISession* pSession, HookEvent* pEvent) {
    if (!m_bUseReqLimit || pSession == nullptr || pEvent == nullptr || pEvent->pJob == nullptr)
        return 0;
    IJob* pJob = pEvent->pJob;
    // The main session is looked up outside this service's lock: the core's
    // and the manager's locks come before it elsewhere.
    if (TakeMainSession() == nullptr) {
        ISessionManager* pManager =
            GetAppCore() != nullptr ? GetAppCore()->GetSessionManager() : nullptr;
        ISession* pFound =
            pManager != nullptr ? pManager->FindSession(m_strMainName.c_str()) : nullptr;
        CAutoLock lock(&m_csLock);
        // Tested again under the lock, as another thread may have set it during the search.
        if (pFound != nullptr && m_pMainSession == nullptr) m_pMainSession.Assign(pFound);
    }
    {
        CAutoLock lock(&m_csLock);
        // The hook is global and sees the links' own jobs too. Without this test a copy made for a
        // link could be taken for new work.
        if (m_mapLinkJobs.count(pJob) != 0) return 0;
        if (pSession != m_pMainSession) return 0;
    }
    const std::string strClass = JobText(pJob, "ObjClsName");
    if (strClass == "CTAJob_RAW") return 0;
    if (strClass == "CTAJob_InetTQL") {
        const char* pszName = JobText(pJob, "Name");
        // The user check goes past the queue in both spellings, so neither the window nor a page
        // change can hold it back or cancel it.
        if (strcasecmp(pszName, "ACL:checkuser") == 0 || strcasecmp(pszName, "ACL.checkuser") == 0)
            return 0;
    }
    Queue(pJob);
    TrySend(pSession);
    return 1;
}

// Puts the job into one of two lists. The priority list is used only on a weak network in the
// first m_nDelayJobTime milliseconds of a page, and only for requests that belong to that page.
// Too long a queue is cancelled as a whole.
void CMoreLinkSvc::Queue(IJob* pJob) {
    bool bPriority = false;
    const std::string strClass = JobText(pJob, "ObjClsName");
    if (m_bWeakNetwork.load() && m_bPageActive.load() &&
        NowMs() - m_tPageStart.load() < m_nDelayJobTime && strClass == "CTAJob_Redirect") {
        const int nFunc = JobInt(pJob, "ReqNo");
        // This function goes first without a look at its body; the ones below must name the page's
        // code and market.
        if (nFunc == 4652) {
            bPriority = true;
        } else if (nFunc == 4650 || nFunc == 4651 || nFunc == 4653 || nFunc == 4654 ||
                   nFunc == 4655 || nFunc == 4670 || nFunc == 4679 || nFunc == 4680) {
            const BYTE* pBody = nullptr;
            int nLength = 0;
            pJob->Get("Body", &pBody, &nLength);
            char szCode[23] = "";
            int nSetcode = 0;
            if (GetHQReqStockCode(nFunc, pBody, nLength, szCode, sizeof(szCode), &nSetcode) == 1) {
                CAutoLock lock(&m_csLock);
                bPriority = m_strPageCode == szCode && m_nPageSetcode == nSetcode;
            }
        }
    }
    bool bOverflow = false;
    size_t nWaiting = 0;
    {
        // The newest priority request goes to the front and the others keep their order of
        // arrival.
        CAutoLock lock(&m_csListLock);
        if (bPriority)
            m_listPriority.push_front(IJobPtr::Share(pJob));
        else
            m_listNormal.push_back(IJobPtr::Share(pJob));
        nWaiting = m_listPriority.size() + m_listNormal.size();
        // Three windows of waiting jobs are allowed: with a window of 5, the 16th triggers the
        // clearing, which then cancels the job just queued as well.
        bOverflow = nWaiting > static_cast<size_t>(3 * m_nWindowSize);
    }
    // Done after the list lock has been left, because the clearing posts answers and ends links.
    if (bOverflow) {
        XLOG(
            XLOG_WARN, 0,
            "CMoreLinkSvc \xbb\xfd\xc0\xdb\xce\xaa\xb7\xa2\xcb\xcd\xc7\xeb\xc7\xf3\xcc\xab\xb6\xe0,"
            "\xc7\xe5\xbf\xd5\xd2\xbb\xb4\xce\xb4\xb0\xbf\xda(%d)",  // 积累为发送请求太多,清空一次窗口
            static_cast<int>(nWaiting));
        ClearLastPageReq();
    }
}

// Takes the front of the priority list, else of the normal one. Early in a page on a weak network
// normal jobs are held back unless bAll is set, so the result can be empty although jobs are
// waiting.
IJobPtr CMoreLinkSvc::TakeNext(bool bAll) {
    // TrySend already holds this lock when it calls, so the lock must allow the same thread to
    // enter twice.
    CAutoLock lock(&m_csListLock);
    const bool bOnlyPriority = m_bWeakNetwork.load() && m_bPageActive.load() && !bAll &&
                               NowMs() - m_tPageStart.load() < m_nDelayJobTime;
    std::deque<IJobPtr>* pList = !m_listPriority.empty() ? &m_listPriority
                                 : bOnlyPriority         ? nullptr
                                                         : &m_listNormal;
    if (pList == nullptr || pList->empty()) return {};
    IJobPtr pJob = std::move(pList->front());
    pList->pop_front();
    return pJob;
}

// Sends until the window is full or no job may go. It is called after a new job, after an answer
// and by the monitor timer, so held-back jobs leave once their delay is over.
void CMoreLinkSvc::TrySend(ISession*) {
    for (;;) {
        IJobPtr pJob;
        {
            // The window check, the take and the count as one step.
            CAutoLock listLock(&m_csListLock);
            // The state lock comes second here. Code that held it and then took the list lock
            // could block against this thread for ever.
            CAutoLock lock(&m_csLock);
            if (m_dwSendPendingNum >= m_nWindowSize) return;
            pJob = TakeNext(false);
            if (pJob == nullptr) return;
            ++m_dwSendPendingNum;
            ++m_nDispatched;
            // Noted before the job is executed, so that even an immediate answer finds its entry
            // and gives the window slot back.
            m_mapSentTime[pJob.Get()] = NowMs();
        }
        const std::string strClass = JobText(pJob.Get(), "ObjClsName");
        const int nTarget = strClass == "CTAJob_Redirect" ? JobInt(pJob.Get(), "Target") : 0;
        bool bMain = true;
        {
            const ISessionPtr pMain = TakeMainSession();
            // Only redirects to targets 0 and 1 and the listed calls may use a short link; the
            // rest stays on the main session.
            if ((strClass == "CTAJob_Redirect" && nTarget < 2) || IsListedCall(pJob.Get())) {
                const bool bNormal =
                    !m_bWeakNetwork.load() && pMain != nullptr && pMain->IsConnected();
                // On a weak network, or without a connected main session, a link is tried first.
                // If none can be had, bMain stays true and the main session sends the job after
                // all.
                if (!bNormal && SendOnShortLink(pJob.Get())) bMain = false;
            }
        }
        if (bMain) pJob->Execute();
    }
}

// Makes the mode visible to others through the memory configuration. Called outside the service's
// lock.
void CMoreLinkSvc::WriteWeakNetwork(int nValue) {
    IAppCore* pAppCore = GetAppCore();
    ILocalCfg* pCfg = pAppCore != nullptr ? pAppCore->GetMemCacheCfg() : nullptr;
    if (pCfg != nullptr) pCfg->SetInt("Network", "WeakNetwork", nValue, -1, TRUE);
}

// Closes the books on a dispatched job: frees its window slot and, for a redirect, feeds its time
// into the average that switches the weak-network mode.
void CMoreLinkSvc::Account(IJob* pJob) {
    // -1 writes nothing, 1 enters weak mode, 0 leaves it; the write itself waits until the lock is
    // free.
    int nWrite = -1;
    {
        CAutoLock lock(&m_csLock);
        auto it = m_mapSentTime.find(pJob);
        // A job not sent through the window, or already counted, has no entry and changes nothing,
        // so a second report frees no second slot.
        if (it != m_mapSentTime.end()) {
            const int64_t nUseTime = NowMs() - it->second;
            m_mapSentTime.erase(it);
            if (m_dwSendPendingNum > 0) --m_dwSendPendingNum;
            // Answers within 30 ms free their slot but do not enter the average.
            if (nUseTime > 30 && std::strcmp(JobText(pJob, "ObjClsName"), "CTAJob_Redirect") == 0) {
                m_aUseTime[m_nUseTimeIndex % kUseTimeSlots] = nUseTime;
                m_nUseTimeIndex = (m_nUseTimeIndex + 1) % kUseTimeSlots;
                int64_t nSum = 0;
                for (int64_t t : m_aUseTime)
                    nSum += t;
                const int nAverage = static_cast<int>(nSum / kUseTimeSlots);
                m_nLastAverage = nAverage;
                XLOG(XLOG_INFO, 0,
                     "CMoreLinkSvc \xd2\xb5\xce\xf1\xba\xc4\xca\xb1(%d),\xc6\xbd\xbe\xf9\xba\xc4"
                     "\xca\xb1(%d),m_dwAverageUseTime=%d,m_dwOneReqMaxUseTime=%d,bWeakNetwork=%d",
                     static_cast<int>(nUseTime), nAverage, m_nAverageUseTime, m_nOneReqMaxUseTime,
                     m_bWeakNetwork.load() ? 1 : 0);
                // One slow answer is enough: with limits 250 and 350, a time of 400 switches to
                // weak mode even at an average of 200. To get back, both values must be within
                // their limits.
                if (nAverage > m_nAverageUseTime || nUseTime > m_nOneReqMaxUseTime) {
                    // exchange returns the old mode, so the log and the write happen only on a
                    // real change.
                    if (!m_bWeakNetwork.exchange(true)) {
                        XLOG(XLOG_WARN, 0,
                             "CMoreLinkSvc \xc7\xd0\xbb\xbb\xb5\xbd\xc8\xf5\xcd\xf8\xc2\xe7\xc4"
                             "\xa3\xca\xbd(%d)",  // 切换到弱网络模式
                             nAverage);
                        nWrite = 1;
                    }
                } else if (m_bWeakNetwork.exchange(false)) {
                    XLOG(XLOG_INFO, 0,
                         "CMoreLinkSvc \xbb\xd6\xb8\xb4\xcd\xf8\xc2\xe7\xc1\xac\xbd\xd3\xc4\xa3"
                         "\xca\xbd(%d)",  // 恢复网络连接模式
                         nAverage);
                    nWrite = 0;
                }
            }
        }
    }
    if (nWrite >= 0) WriteWeakNetwork(nWrite);
}

int CMoreLinkSvc::OnRecvAfter(ISession* pSession, HookEvent* pEvent) {
    if (!m_bUseReqLimit || pEvent == nullptr || pEvent->pJob == nullptr) return 0;
    // Before TrySend, so that the slot just freed can be used at once.
    Account(pEvent->pJob);
    TrySend(pSession);
    // Declared outside the locked block: if this is the last reference, the link is destroyed
    // after the lock has been left.
    CShortLinkPtr pLink;
    {
        CAutoLock lock(&m_csLock);
        auto it = m_mapLinkJobs.find(pEvent->pJob);
        if (it != m_mapLinkJobs.end()) {
            pLink = std::move(it->second);
            m_mapLinkJobs.erase(it);
        }
    }
    // 0 passes the answer on; it has only been counted here.
    return 0;
}

void CMoreLinkSvc::OnTimer(uint32_t nTimerId) {
    uint32_t nCleanup = 0, nMonitor = 0;
    {
        CAutoLock lock(&m_csLock);
        nCleanup = m_nCleanupTimer;
        nMonitor = m_nMonitorTimer;
    }
    // 0 stands for "no timer", so a timer that was never set cannot match.
    if (nTimerId != 0 && nTimerId == nCleanup) CheckLinks();
    if (nTimerId != 0 && nTimerId == nMonitor) Monitor();
}

// Notices a weak network while the answer is still missing, which Account cannot do. It then tries
// to send, because jobs held back by the page delay have no other event to wake them.
void CMoreLinkSvc::Monitor() {
    bool bWrite = false;
    {
        CAutoLock lock(&m_csLock);
        const int64_t nNow = NowMs();
        for (const auto& entry : m_mapSentTime) {
            const int64_t nAge = nNow - entry.second;
            // With a limit of 350, a redirect out for more than 700 ms switches the mode. After
            // three failed links this is off, so the monitor does not push traffic back onto links
            // that do not work.
            if (nAge > 2 * static_cast<int64_t>(m_nOneReqMaxUseTime) &&
                m_dwShortLinkErrorCount <= 2 &&
                std::strcmp(JobText(entry.first, "ObjClsName"), "CTAJob_Redirect") == 0) {
                XLOG(XLOG_WARN, 0,
                     "CMoreLinkSvc \xb6\xa8\xca\xb1\xc6\xf7\xbc\xe0\xbf\xd8\xc8\xf5\xcd\xf8\xc2"
                     "\xe7\xc7\xe9\xbf\xf6 UseTime=%d, pIJob=%p",  // 定时器监控弱网络情况
                     static_cast<int>(nAge), static_cast<void*>(entry.first));
                m_bWeakNetwork.store(true);
                bWrite = true;
                break;
            }
        }
    }
    if (bWrite) WriteWeakNetwork(1);
    const ISessionPtr pMain = TakeMainSession();
    TrySend(pMain.Get());
}

// Cancels what belongs to the page being left: waiting jobs get a cancel answer on the main
// session, and requests out on links get an error in their source. Redirects already sent on the
// main session are not touched.
void CMoreLinkSvc::ClearLastPageReq() {
    std::vector<IJobPtr> waiting;
    {
        // The lists are emptied in one locked step and answered afterwards. These jobs had not
        // been dispatched, so they hold no window slot.
        CAutoLock lock(&m_csListLock);
        for (IJobPtr& pJob : m_listPriority)
            waiting.push_back(std::move(pJob));
        for (IJobPtr& pJob : m_listNormal)
            waiting.push_back(std::move(pJob));
        m_listPriority.clear();
        m_listNormal.clear();
    }
    {
        const ISessionPtr pMain = TakeMainSession();
        for (IJobPtr& pJob : waiting) {
            XLOG(
                XLOG_WARN, 0,
                "CMoreLinkSvc \xc7\xe5\xc0\xed\xce\xb4\xb7\xa2\xcb\xcd\xbb\xba\xb4\xe6Job=%p",  // 清理未发送缓存
                static_cast<void*>(pJob.Get()));
            // Without a main session there is nowhere to post, and the job is only released.
            if (pMain != nullptr) {
                pJob->Set("ErrType", kCancelErrType);
                pJob->Set("ErrCode", kCancelCode);
                pJob->Set("ErrInfo", kCancelText);
                PostAnswer(pMain.Get(), pJob.Get());
            }
            pJob.Reset();
        }
    }
    std::vector<CShortLinkPtr> links;
    {
        // The map is emptied first, so the ForgetLinkJob call made while each link settles finds
        // nothing left to do.
        CAutoLock lock(&m_csLock);
        for (auto& entry : m_mapLinkJobs)
            links.push_back(std::move(entry.second));
        m_mapLinkJobs.clear();
    }
    for (CShortLinkPtr& pLink : links) {
        XLOG(XLOG_WARN, 0,
             "CMoreLinkSvc \xc7\xe5\xc0\xed\xd2\xd1\xb7\xa2\xcb\xcd\xb4\xfd\xbd\xd3\xca\xd5\xbb\xba"
             "\xb4\xe6 pShortLinPtr=%p",  // 清理已发送待接收缓存
             static_cast<void*>(pLink.Get()));
        const bool bSendPending = pLink->IsSendPending();
        pLink->AnswerPendingError(
            "\xd2\xb3\xc3\xe6\xc7\xd0\xbb\xbb,\xc7\xeb\xc7\xf3\xb3\xb7\xcf\xfa");  // 页面切换,请求撤销
        if (const ISessionPtr pSession = pLink->TakeSession()) {
            // A link whose request was already sent is closed if it is connected, as its answer
            // has no request any more. A link that had not sent yet stays in the pool.
            if (pSession->IsConnected() && bSendPending) pLink->Exit();
        }
        pLink.Reset();
    }
}

// ---- Short-link pool ------------------------------------------------------

int CMoreLinkSvc::OnSessionLoginSuccess(ISession* pSession) {
    if (pSession == nullptr || strcasecmp(pSession->GetName(), "HQSession") != 0) return 0;
    CShortLinkPtr pBalance;
    {
        CAutoLock lock(&m_csLock);
        if (m_pMainSession != pSession) m_pMainSession.Assign(pSession);
        const int64_t nNow = NowSec();
        // The balance link connects at the first login and then at most once in 600 seconds. The
        // time is set under the lock, so two logins at once cause one connection.
        if (m_pBalanceLink != nullptr &&
            (m_tLastBalance.load() == 0 || nNow - m_tLastBalance.load() > 600)) {
            m_tLastBalance.store(nNow);
            pBalance = m_pBalanceLink;
        }
    }
    if (pBalance != nullptr) pBalance->Connect();
    return 0;
}

// Sends a copy of the job on a pooled link. false means that nothing was sent and the caller must
// use the main session; after true the source is answered through the link.
bool CMoreLinkSvc::SendOnShortLink(IJob* pJob) {
    if (!m_bUseShortLink) return false;
    const CShortLinkPtr pLink = GetFreeShortLink();
    if (pLink == nullptr) return false;
    IJobPtr pLinkJob = pLink->CreateLinkJob(pJob);
    if (pLinkJob == nullptr) return false;
    {
        // Registered before the copy can be sent: OnSendBefore knows the links' own jobs by this
        // map, and the entry keeps the link alive until the answer.
        CAutoLock lock(&m_csLock);
        m_mapLinkJobs[pLinkJob.Get()] = pLink;
    }
    const ISessionPtr pSession = pLink->TakeSession();
    // A working session sends at once. Otherwise the request is parked in the link first and then
    // connected, so the connect message finds it there.
    if (pSession != nullptr && pSession->IsConnected() && pSession->GetState() == SS_Working) {
        pSession->SetOpt("LastExecTime");
        pLink->SendPending(std::move(pLinkJob), pJob);
    } else {
        pLink->SetPending(std::move(pLinkJob), pJob);
        pLink->Connect();
    }
    return true;
}

// Returns a link already claimed for the caller, a free one or a new one; empty if too many are
// connected or a link has no session.
CShortLinkPtr CMoreLinkSvc::GetFreeShortLink() {
    CShortLinkPtr pChosen;
    int nNewIndex = 0;
    std::string strHostID, strOID;
    {
        CAutoLock lock(&m_csLock);
        CShortLink* pFree = nullptr;
        int nConnected = 0;
        for (const CShortLinkPtr& pLink : m_arrLinks) {
            const ISessionPtr pSession = pLink->TakeSession();
            if (pSession == nullptr) {
                XLOG(XLOG_WARN, 0,
                     "CMoreLinkSvc "
                     "\xca\xfd\xbe\xdd\xd6\xb8\xd5\xeb\xb4\xed\xce\xf3(ShortLinkPoint=%p)",
                     static_cast<void*>(pLink.Get()));  // 数据指针错误
                // The search is given up, so a link claimed earlier in the loop has to be freed
                // again.
                if (pFree != nullptr) pFree->SetBusy(false);
                return {};
            }
            // Links still connecting are neither chosen nor counted.
            if (!pSession->IsConnected() || pSession->GetState() != SS_Working) continue;
            ++nConnected;
            // Claimed at once: two callers must not both take one link.
            if (pFree == nullptr && pLink->TryClaim()) pFree = pLink.Get();
        }
        // The limit matters only when no link is free. With 15, a new link is still made at 15
        // connected ones and refused at 16.
        if (nConnected <= m_nMaxConnect) {
            if (pFree == nullptr) {
                // Made below, outside the lock: its session calls back into
                // this service holding the session's locks.
                nNewIndex = m_nLinkCounter++;
                strHostID = m_strHostID;
                strOID = m_strOID;
            }
        } else if (pFree == nullptr) {
            XLOG(XLOG_WARN, 0,
                 "CMoreLinkSvc \xb2\xa2\xb7\xa2\xc1\xb4\xbd\xd3\xcc\xab\xb6\xe0,\xca\xb9\xd3\xc3"
                 "\xd6\xf7\xc1\xac\xbd\xd3(%d)",  // 并发链接太多,使用主连接
                 nConnected);
            return {};
        }
        pChosen.Assign(pFree);
    }
    if (pChosen == nullptr) {
        CShortLinkPtr pNew = CShortLinkPtr::Share(new CShortLink(this, GetAppCore()));
        pNew->SetNames(strHostID.c_str(), strOID.c_str(), m_strClusterID.c_str());
        pNew->Create(nNewIndex, m_nFreeDisCon, false, m_bConnectTouch);
        // Marked busy before it enters the list, so no other thread can claim it in between.
        pNew->SetBusy(true);
        pChosen = pNew;  // the caller's
        CAutoLock lock(&m_csLock);
        m_arrLinks.push_back(std::move(pNew));
    }
    return pChosen;
}

// Receives the messages of a link. A connection clears the error count, a lost one may switch the
// mode back to normal, and an answer takes the same way as one of the main session.
void CMoreLinkSvc::OnTPLinkAns(CShortLink* pLink, const SessionMsg& msg) {
    switch (msg.nKind) {
        case SMK_Connected:
        case SMK_Reconnected: {
            // The host the balance link ended up on becomes the host of the links made from now
            // on.
            if (msg.pSession != nullptr &&
                std::strcmp(msg.pSession->GetName(), kBalanceSession) == 0) {
                char szHost[64] = "";
                msg.pSession->GetOpt("HostID", szHost, static_cast<int>(sizeof(szHost)));
                CAutoLock lock(&m_csLock);
                if (szHost[0] != '\0') m_strHostID = szHost;
            }
            CAutoLock lock(&m_csLock);
            m_dwShortLinkErrorCount = 0;
            break;
        }
        case SMK_Disconnected: {
            const ISessionPtr pMain = TakeMainSession();
            ISessionPtr pSession = pLink != nullptr ? pLink->TakeSession() : ISessionPtr();
            bool bForce = false;
            // Counts only failures of links that never connected while the main session is up:
            // then the links are at fault, not the network.
            if (pMain != nullptr && pMain->IsConnected() && pSession != nullptr &&
                !pSession->IsConnedOnce()) {
                CAutoLock lock(&m_csLock);
                ++m_dwShortLinkErrorCount;
                // At the fourth such failure the main session is used again. The ring is zeroed so
                // that old slow times do not push the average over its limit at the next answer.
                if (m_dwShortLinkErrorCount >= 4 && pMain->IsConnected()) {
                    XLOG(XLOG_NOTICE, 0,
                         "CMoreLinkSvc "
                         "\xc7\xbf\xd6\xc6\xc7\xd0\xbb\xbb\xcd\xf8\xc2\xe7\xc4\xa3\xca\xbd"
                         "(m_dwShortLinkErrorCount =%d,SessionPoint=%p)",  // 强制切换网络模式
                         static_cast<int>(m_dwShortLinkErrorCount),
                         static_cast<void*>(pSession.Get()));
                    m_bWeakNetwork.store(false);
                    for (int64_t& t : m_aUseTime)
                        t = 0;
                    bForce = true;
                }
            }
            pSession.Reset();
            if (bForce) WriteWeakNetwork(0);
            // The window slot is freed before TrySend looks for the next job.
            if (msg.pJob != nullptr) Account(msg.pJob);
            TrySend(pMain.Get());
            break;
        }
        case SMK_JobAnswer: {
            const ISessionPtr pMain = TakeMainSession();
            // The event is built by hand so that the link's answer runs through OnRecvAfter and
            // loses its map entry there.
            HookEvent event{SMK_JobAnswer, pMain.Get(), msg.pJob};
            OnRecvAfter(pMain.Get(), &event);
            break;
        }
        default:
            break;
    }
}

void CMoreLinkSvc::ForgetLinkJob(IJob* pLinkJob) {
    // Moved out and released after the lock, as the end of a link takes this lock and destroys a
    // session.
    CShortLinkPtr pLink;
    {
        CAutoLock lock(&m_csLock);
        auto it = m_mapLinkJobs.find(pLinkJob);
        if (it == m_mapLinkJobs.end()) return;
        pLink = std::move(it->second);
        m_mapLinkJobs.erase(it);
    }
}

// Sorts out the pool on the cleanup timer and at the end of a page. Dead links leave the list at
// once; idle ones are told to exit and stay listed until a later pass finds them dead.
void CMoreLinkSvc::CheckLinks() {
    std::vector<CShortLinkPtr> idle, dead;
    {
        CAutoLock lock(&m_csLock);
        const int64_t nNow = NowSec();
        for (auto it = m_arrLinks.begin(); it != m_arrLinks.end();) {
            const CShortLinkPtr& pLink = *it;
            ISessionPtr pSession = pLink->TakeSession();
            const bool bConnected = pSession != nullptr && pSession->IsConnected();
            // Idle means connected, no request in flight and unused for more than five times the
            // setting: with 5, more than 25 seconds.
            if (bConnected &&
                nNow - pLink->GetLastUse() > 5 * static_cast<int64_t>(m_nFreeDisCon) &&
                !pLink->IsSendPending())
                idle.push_back(pLink);
            // A link that never got a session is dead too.
            const bool bDead = pSession == nullptr || (!bConnected && pSession->IsLogined()) ||
                               pLink->IsConnectFailed() || pSession->IsExit();
            void* const pSessionAddr = pSession.Get();
            // Dropped here so that this reference does not keep the session alive when the link is
            // cleaned up below.
            pSession.Reset();
            if (bDead) {
                XLOG(XLOG_INFO, 0,
                     "CMoreLinkSvc \xc9\xbe\xb3\xfd\xc1\xac\xbd\xd3 "
                     "ShortLinkPoint=%p,SissionPoint=%p",
                     static_cast<void*>(pLink.Get()), pSessionAddr);  // 删除连接
                // pLink refers to this very list entry and is empty after the move, so the log
                // line has to come first.
                dead.push_back(std::move(*it));
                it = m_arrLinks.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Sessions are told and destroyed outside the lock.
    ISessionManager* pManager =
        GetAppCore() != nullptr ? GetAppCore()->GetSessionManager() : nullptr;
    for (CShortLinkPtr& pLink : dead) {
        const std::string strName = pLink->GetSessionName();
        if (pManager != nullptr && !strName.empty()) pManager->DestroySession(strName.c_str());
        // The destroyed session tells the link nothing more.
        pLink->Retire(kLinkExitText);
        pLink.Reset();
    }
    for (CShortLinkPtr& pLink : idle) {
        // A link claimed since the pass above is covered too: Exit marks it retired, and a request
        // set on it gets an error answer instead of waiting for ever.
        pLink->Exit();
        pLink.Reset();
    }
}

}  // namespace qim::mobile
