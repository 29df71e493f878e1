// CAppCore: start and stop, paths and configurations, clients, options of
// the interface, request numbers and the service calls. Timers and host
// policies are in CoreTimers.cpp.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SessionManager/AppCore.h"
#include "SessionManager/AppInfo.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/FolderTree.h"
#include "base/clib/PathFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "base/sys/Profile.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "net/engine/base/TAInterfaces.h"

namespace qim::mobile {

namespace {

constexpr int kDefaultMaxLogSize = 1073741824;  // 1 GiB
constexpr char kEngineLogSection[] = "Log";     // TAEngine/Log
// In bytes, the ending zero included. Command gives GetCfgData a buffer of at least this size.
constexpr int kMinConfigBuffer = 131073;
constexpr int kTimerThreadType = 2;
constexpr int kTimerStopWaitSeconds = 5;
// Counts the ending zero, so 31 characters of an id fit. It must not exceed the size of
// m_szCurQIMID, which SetCurQIMID formats into.
constexpr int kCurQIMIDSize = 32;

// The request numbers of the process: one counter for every core.
std::atomic<int> g_nReqNo{0};

// The process-wide services that Init creates, in their order; "HQRightCtrl"
// joins between the third and the fourth when configured.
const char* const kStartServices[] = {"HQDataMaintainSvr", "ExchangeRateSvc", "PushMsgBackSvc"};
const char* const kLaterServices[] = {"DataCache", "PageReqPartitionSvc", "MoreLinkSvc"};

// Whether the member exists and is not the JSON null.
bool HasMember(JsonNode* hParent, const char* pszName) {
    // The type is checked first, so a root that is a list or a plain value simply has no members.
    if (hParent == nullptr || JsonGetType(hParent) != JT_OBJECT) return false;
    return CJsonRef(JsonGetChild(hParent, pszName, FALSE)).HasValue();
}

// The integer of Public/<key> when present.
bool ReadPublicInt(JsonNode* hRoot, const char* pszKey, int* pnValue) {
    if (!HasMember(hRoot, "Public")) return false;
    CJsonRef hPublic(JsonGetChild(hRoot, "Public", FALSE));
    bool bPresent = HasMember(hPublic, pszKey);
    // When the key is absent the caller's variable stays untouched. Init relies on this:
    // m_nMachInfo and nMaxLogSize are replaced only by a value that is really there.
    if (bPresent) *pnValue = JsonAsInteger(CJsonRef(JsonGetChild(hPublic, pszKey, FALSE)));
    return bPresent;
}

}  // namespace

CAppCore::CAppCore() : m_thdTimer(kTimerThreadType, "Timer") {
    // Init calls Uninit while it holds m_startLock, and GetCurClient calls FindClientByQIMID while
    // it holds m_lock, so these locks must let their own thread in again.
    clibInitCriticalSection(TRUE, &m_startLock);
    clibInitCriticalSection(TRUE, &m_lock);
    clibInitCriticalSection(TRUE, &m_textLock);
    clibInitCriticalSection(TRUE, &m_netLock);
    clibInitCriticalSection(TRUE, &m_hostLock);
    clibInitCriticalSection(TRUE, &m_mainTimers.lock);
    clibInitCriticalSection(TRUE, &m_threadTimers.lock);
    // The model exists from construction on, so calls such as RegCfgHook find it before Init. Init
    // makes a new one only after Uninit has deleted this one.
    m_pIDataModel = new CDataModel(this);
}

CAppCore::~CAppCore() {
    bool bStarted = false;
    {
        CAutoLock lock(&m_lock);
        // The model alone is enough to count, so Uninit also runs for a core that was never
        // initialised. After an earlier Uninit both pointers are null and it is skipped.
        bStarted = m_pISessionMag != nullptr || m_pIDataModel != nullptr;
    }
    // Uninit takes m_startLock and m_lock itself, so it has to run before the locks are deleted
    // below.
    if (bStarted) Uninit();
    DeleteCriticalSection(&m_threadTimers.lock);
    DeleteCriticalSection(&m_mainTimers.lock);
    DeleteCriticalSection(&m_hostLock);
    DeleteCriticalSection(&m_netLock);
    DeleteCriticalSection(&m_textLock);
    DeleteCriticalSection(&m_lock);
    DeleteCriticalSection(&m_startLock);
}

// ---- Start and stop -------------------------------------------------------

int CAppCore::Init(IAppInfo* pAppInfo) {
    // Not m_lock: the data model and the services it makes are called here.
    CAutoLock lock(&m_startLock);
    // Set first, because the path methods used below go through it. The core never deletes the
    // object and Uninit keeps the pointer, so it must outlive the path calls made on the core.
    m_pAppInfo = pAppInfo;
    if (m_pIDataModel == nullptr) m_pIDataModel = new CDataModel(this);
    // Uninit leaves this flag set, so a new start has to clear it.
    m_bExiting.store(false);
    RegisterUtilServices(this);
    TClibStr strHome = GetHomePath();
    TClibStr strJson = strHome + "syscfg.json";
    int nMaxLogSize = 0;
    m_bHQRightCtrl = false;
    // The choice depends on whether syscfg.json can be read, not on whether it parses. qscfg.ini
    // is used only when the JSON file cannot be read, and MachInfo and HQRightCtrl are taken from
    // the JSON file alone.
    if (clibCanReadFile(strJson.Str())) {
        CJson json;
        if (json.LoadFromFile(strJson.Str(), CP_GBK, CP_GBK)) {
            JsonNode* hRoot = json.GetRoot();
            int nValue = 0;
            if (ReadPublicInt(hRoot, "MachInfo", &nValue)) m_nMachInfo.store(nValue);
            if (ReadPublicInt(hRoot, "MaxLogSize", &nValue)) nMaxLogSize = nValue;
            m_bHQRightCtrl = HasMember(hRoot, "HQRightCtrl");
        }
        m_pSystemCfg = m_pIDataModel.load()->OpenCfg(strJson.Str(), CfgType_Json, FALSE);
    } else {
        TClibStr strIni = strHome + "syscfg/qscfg.ini";
        nMaxLogSize = GetPrivateProfileInt("Public", "MaxLogSize", 0, strIni.Str());
        m_pSystemCfg = m_pIDataModel.load()->OpenCfg(strIni.Str(), CfgType_INI, FALSE);
    }
    CORE_VERIFY(m_pSystemCfg != NULL);
    // Has to happen before GetVERAVCfg, which opens verav.dax when CfgEncrypt is 1 and verav.xml
    // for any other value or none.
    if (m_pSystemCfg != nullptr)
        m_bVERAVEncrypted.store(m_pSystemCfg.load()->GetInt("Public", "CfgEncrypt", -1, FALSE) ==
                                1);
    m_pVERAVCfg = GetVERAVCfg();
    if (m_pVERAVCfg != nullptr) {
        // Sections of an XML configuration are element paths below its root
        // element ("TAEngine"), so the engine's log element is "Log".
        TClibStr strLog = GetLogPath() + "verav.log";
        // These settings must be written before pManager->Init below: the text it receives is
        // taken from this configuration, unless the application supplies its own through
        // GetVERAVText.
        m_pVERAVCfg->SetString(kEngineLogSection, "Path", strLog.Str(), -1, FALSE);
        m_pVERAVCfg->SetString(kEngineLogSection, "On", "1", -1, FALSE);
        m_pVERAVCfg->SetString(kEngineLogSection, "Level", "0", -1, FALSE);
        m_pVERAVCfg->SetString(kEngineLogSection, "Flush", "YES", -1, FALSE);
        // 0 stands for no configured size: without MaxLogSize the engine gets 1073741824, while a
        // configured 5000000 is passed on as it is.
        m_pVERAVCfg->SetInt(kEngineLogSection, "MaxSize",
                            nMaxLogSize != 0 ? nMaxLogSize : kDefaultMaxLogSize, -1, FALSE);
    }
    CORE_VERIFY(m_pVERAVCfg != NULL);
    CQIMSSManager* pManager = nullptr;
    {
        // The lock covers only the pointer, which other threads read under it. The manager's own
        // Init runs further down with m_lock free, so it can call back into the core.
        CAutoLock managerLock(&m_lock);
        if (m_pISessionMag == nullptr) m_pISessionMag = new CQIMSSManager(this);
        pManager = m_pISessionMag;
    }
    TClibStr strConfig = m_pAppInfo != nullptr ? m_pAppInfo->GetVERAVText() : TClibStr();
    if (strConfig.GetLength() == 0 && m_pVERAVCfg != nullptr) strConfig = m_pVERAVCfg->GetCfgText();
    int nResult = pManager->Init(strConfig.Str());
    if (nResult != 0) {
        XLOG(
            XLOG_ERROR, nResult,
            "\xbb\xd8\xbb\xb0\xb9\xdc\xc0\xed\xc6\xf7\xb3\xf5\xca\xbc\xbb\xaf\xca\xa7\xb0\xdc");  // 回话管理器初始化失败
        // Takes down what has been built so far, the model included. The manager's code was kept
        // in nResult, so the caller still gets the reason.
        Uninit();
        return nResult;
    }
    for (const char* pszName : kStartServices) {
        IDataService* pIDataService = CreateService(nullptr, pszName);
        CORE_VERIFY(pIDataService != NULL);
    }
    if (m_bHQRightCtrl) {
        IDataService* pIDataService = CreateService(nullptr, "HQRightCtrl");
        CORE_VERIFY(pIDataService != NULL);
    }
    for (const char* pszName : kLaterServices) {
        IDataService* pIDataService = CreateService(nullptr, pszName);
        CORE_VERIFY(pIDataService != NULL);
    }
    LoadHostSets();
    // The option is handed back through a plain pointer. If it is not filled in, it stays null,
    // and the timer thread below is then not started.
    void* pRSManager = nullptr;
    pManager->GetOpt("RSManager", &pRSManager);
    m_pRSManager = static_cast<CSysRSManager*>(pRSManager);
    if (m_pSystemCfg != nullptr &&
        m_pSystemCfg.load()->GetInt("Public", "RunThreadTime", -1, FALSE) == 1) {
        // Raised before Start, so the flag is already up when the new thread begins to run and
        // StopTimerThread will act on it.
        m_bTimerThread.store(true);
        IDataService* pIDataService = CreateService(nullptr, "CacheUserInfo");
        CORE_VERIFY(pIDataService != NULL);
        if (m_pRSManager == nullptr ||
            !m_thdTimer.Start(reinterpret_cast<ISysRSManager*>(m_pRSManager),
                              &CAppCore::TimerThreadProc, this)) {
            XLOG(
                XLOG_ERROR, 0,
                "\xb6\xa8\xca\xb1\xc6\xf7\xcf\xdf\xb3\xcc\xc6\xf4\xb6\xaf\xca\xa7\xb0\xdc");  // 定时器线程启动失败
            Uninit();
            return -1;
        }
    }
    // Set last, so it is true only after a complete start; both failing paths go through Uninit,
    // which sets it to false.
    m_bInitialised.store(true);
    return 0;
}

// Takes things down against the direction of use: the timer thread, the client list, the model
// with its services, then the manager. Parts that are not there are passed over, so it can follow
// a half-finished Init or be called twice: deleting a null model does nothing, and the manager's
// steps are skipped without a manager.
int CAppCore::Uninit() {
    CAutoLock startLock(&m_startLock);
    m_bExiting.store(true);
    // Comes before the model and the manager go, since the thread works on this core, and Stop
    // still needs m_pRSManager, which is cleared only at the end.
    StopTimerThread();
    CQIMSSManager* pManager = nullptr;
    CDataModel* pModel = nullptr;
    {
        CAutoLock lock(&m_lock);
        // Only the pointers are copied under m_lock; the slow work on the objects follows without
        // it, so that they can call the core's locking methods from other threads too.
        pManager = m_pISessionMag;
        pModel = m_pIDataModel;
        m_arrClients.clear();
    }
    // No delivery may reach a service's hook while the services go.
    if (pManager != nullptr) pManager->SetExiting();
    // The model stays reachable while its services' destructors run (they
    // take their hooks and timers off through the core).
    delete pModel;
    {
        // The two configurations came from the model's OpenCfg, so their pointers are cleared
        // together with the model's.
        CAutoLock lock(&m_lock);
        m_pIDataModel = nullptr;
        m_pSystemCfg = nullptr;
        m_pVERAVCfg = nullptr;
    }
    if (pManager != nullptr) {
        pManager->Uninit();
        // The pointer is cleared before the manager is deleted, so GetSessionManager cannot hand
        // out an object that is already gone.
        CAutoLock lock(&m_lock);
        m_pISessionMag = nullptr;
        // Without this the guard would hold m_lock to the end of the block, and so during the
        // whole delete.
        lock.Unlock();
        delete pManager;
    }
    m_pRSManager = nullptr;
    m_bInitialised.store(false);
    return 0;
}

void CAppCore::StopTimerThread() {
    // The exchange lets just one caller see true, so two calls in a row or at once stop the thread
    // only once.
    if (!m_bTimerThread.exchange(false)) return;
    m_thdTimer.Stop(reinterpret_cast<ISysRSManager*>(m_pRSManager), kTimerStopWaitSeconds);
}

// ---- Paths and configurations ---------------------------------------------

TClibStr CAppCore::GetHomePath() {
    return m_pAppInfo != nullptr ? m_pAppInfo->GetHomePath() : TClibStr();
}

TClibStr CAppCore::GetTmpPath() {
    return m_pAppInfo != nullptr ? m_pAppInfo->GetTmpPath() : TClibStr();
}

TClibStr CAppCore::GetWorkPath() {
    return m_pAppInfo != nullptr ? m_pAppInfo->GetWorkPath() : TClibStr();
}

TClibStr CAppCore::GetLogPath() {
    return m_pAppInfo != nullptr ? m_pAppInfo->GetLogPath() : TClibStr();
}

// The caller must hold m_textLock, which guards the cached text and its flag. A call without a
// system configuration caches nothing, so a later one tries again.
TClibStr CAppCore::CachedText(TClibStr& strCache, bool& bCached, const char* pszKey, int nMax) {
    if (bCached) return strCache;
    ILocalCfg* pCfg = m_pSystemCfg.load();
    CORE_VERIFY(pCfg != NULL);
    if (pCfg == nullptr) return TClibStr();
    char szValue[260] = "";
    // One more than nMax for the ending zero: 127 asks for 128 bytes, 7 for 8. nMax + 1 must stay
    // within the 260 bytes of szValue.
    pCfg->GetString("Public", pszKey, szValue, static_cast<WORD>(nMax + 1), -1, FALSE);
    strCache = szValue;
    // A flag and not the length of the text marks the cache as filled, so an empty value is also
    // read just once.
    bCached = true;
    return strCache;
}

// Follows the same rules as CachedText, and stores the finished path: home "/h/" and the value
// "data" give "/h/data/".
TClibStr CAppCore::CachedFolder(TClibStr& strCache, bool& bCached, const char* pszKey) {
    if (bCached) return strCache;
    ILocalCfg* pCfg = m_pSystemCfg.load();
    CORE_VERIFY(pCfg != NULL);
    if (pCfg == nullptr) return TClibStr();
    char szName[256] = "";
    pCfg->GetString("Public", pszKey, szName, sizeof(szName), -1, FALSE);
    char szPath[256];
    // The limit of 256 bytes covers home folder, name, "/" and ending zero together, not the name
    // alone.
    clibSafeSprintf(szPath, sizeof(szPath), "%s%s/", GetHomePath().Str(), szName);
    strCache = szPath;
    bCached = true;
    return strCache;
}

// Not the folder that IAppInfo::GetUserPath answers: this one comes from the system configuration,
// does not depend on the user id and is not created here.
TClibStr CAppCore::GetUserPath() {
    CAutoLock lock(&m_textLock);
    return CachedFolder(m_strUserPath, m_bUserPath, "UserPath");
}

TClibStr CAppCore::GetHQCfgPath() {
    CAutoLock lock(&m_textLock);
    return CachedFolder(m_strHQCfgPath, m_bHQCfgPath, "hqcfg");
}

TClibStr CAppCore::GetSystemFilePath() {
    CAutoLock lock(&m_textLock);
    return CachedFolder(m_strSystemFilePath, m_bSystemFilePath, "SystemFilePath");
}

TClibStr CAppCore::GetAppTitle() {
    CAutoLock lock(&m_textLock);
    return CachedText(m_strAppTitle, m_bAppTitle, "AppTitle", 127);
}

TClibStr CAppCore::GetAppName() {
    CAutoLock lock(&m_textLock);
    return CachedText(m_strAppName, m_bAppName, "AppName", 127);
}

TClibStr CAppCore::GetDeviceName() {
    CAutoLock lock(&m_textLock);
    if (m_bDeviceName) return m_strDeviceName;
    TClibStr strName = CachedText(m_strDeviceName, m_bDeviceName, "DeviceName_IMAC", 127);
    if (strName.GetLength() == 0) {
        // The call above has just marked the empty value as cached. Unless the flag is taken back,
        // the next call would return that empty text and never read "DeviceName".
        m_bDeviceName = false;
        strName = CachedText(m_strDeviceName, m_bDeviceName, "DeviceName", 127);
    }
    return strName;
}

long CAppCore::GetQSID() {
    CAutoLock lock(&m_textLock);
    // The text is cached and converted at each call; atol gives 0 for a text that is empty or does
    // not start with a number.
    return std::atol(CachedText(m_strQSID, m_bQSID, "QSID", 7).Str());
}

ILocalCfg* CAppCore::GetSystemCfg() {
    ILocalCfg* pCfg = m_pSystemCfg.load();
    CORE_VERIFY(pCfg != NULL);
    return pCfg;
}

ILocalCfg* CAppCore::GetVERAVCfg() {
    return OpenCfg(m_bVERAVEncrypted.load() ? "syscfg/verav.dax" : "syscfg/verav.xml", CfgType_Xml,
                   nullptr, FALSE);
}

ILocalCfg* CAppCore::GetMemCacheCfg() {
    return OpenCfg("memcache.json", CfgType_MemCache, nullptr, FALSE);
}

ILocalCfg* CAppCore::OpenCfg(const char* pszName, int nType, const char* pszBase, BOOL bNoSave) {
    IDataModel* pModel = GetDataModel();
    if (pModel == nullptr || pszName == nullptr) return nullptr;
    // No separator is added, so a base must end in "/" as the home folder does: "/b/" and
    // "memcache.json" give "/b/memcache.json".
    TClibStr strPath = pszBase != nullptr ? TClibStr(pszBase) : GetHomePath();
    strPath += pszName;
    return pModel->OpenCfg(strPath.Str(), nType, bNoSave);
}

void CAppCore::CloseCfg(const char* pszName, const char* pszBase) {
    IDataModel* pModel = GetDataModel();
    if (pModel == nullptr || pszName == nullptr) return;
    // Has to build the path exactly as OpenCfg does, because the model is given nothing but the
    // path to find the configuration by.
    TClibStr strPath = pszBase != nullptr ? TClibStr(pszBase) : GetHomePath();
    strPath += pszName;
    pModel->CloseCfg(strPath.Str());
}

IDataModel* CAppCore::GetDataModel() {
    // Read without m_lock. During the delete in Uninit the pointer is still set, so services on
    // their way out can reach the model through here.
    CDataModel* pModel = m_pIDataModel.load();
    CORE_VERIFY(pModel != NULL);
    return pModel;
}

ISessionManager* CAppCore::GetSessionManager() {
    CAutoLock lock(&m_lock);
    CORE_VERIFY(m_pISessionMag != NULL);
    return m_pISessionMag;
}

// ---- Hooks and services ---------------------------------------------------

int CAppCore::AddGlobalEventHook(IEventHook* pHook) {
    ISessionManager* pManager = GetSessionManager();
    CORE_VERIFY(pHook != NULL);
    if (pManager != nullptr && pHook != nullptr) pManager->AddEventHook(pHook);
    return 0;
}

int CAppCore::DelGlobalEventHook(IEventHook* pHook) {
    CQIMSSManager* pManager = nullptr;
    {
        // Reads the pointer itself: PurgeEventHook is called on the CQIMSSManager type, and
        // GetSessionManager would run CORE_VERIFY on a manager that may rightly be gone.
        CAutoLock lock(&m_lock);
        pManager = m_pISessionMag;
    }
    // Also from sessions on their way out: the hook's owner may be going.
    if (pManager != nullptr && pHook != nullptr) pManager->PurgeEventHook(pHook);
    return 0;
}

int CAppCore::AddClientEventHook(IEventHook* pHook, IMBClient* pClient) {
    if (pClient != nullptr) pClient->AddEventHook(pHook);
    return 0;
}

int CAppCore::DelClientEventHook(IEventHook* pHook, IMBClient* pClient) {
    if (pClient != nullptr) pClient->DelEventHook(pHook);
    return 0;
}

int CAppCore::RegCfgHook(ICfgHook* pHook) {
    IDataModel* pModel = GetDataModel();
    // 1 reports that there is no model; otherwise the result is the model's own.
    return pModel != nullptr ? pModel->RegCfgHook(pHook) : 1;
}

int CAppCore::UnRegCfgHook(ICfgHook* pHook) {
    IDataModel* pModel = GetDataModel();
    return pModel != nullptr ? pModel->UnRegCfgHook(pHook) : 1;
}

IDataService* CAppCore::CreateService(IMBClient* pClient, const char* pszName) {
    IDataModel* pModel = GetDataModel();
    return pModel != nullptr ? pModel->CreateService(pClient, pszName) : nullptr;
}

IDataService* CAppCore::CreateServiceBySession(ISession* pSession, const char* pszName) {
    // A session of no listed client gives a null client, the same value Init passes for the
    // process-wide services.
    return CreateService(FindClientBySession(pSession), pszName);
}

// ---- Clients --------------------------------------------------------------

IMBClient* CAppCore::CreateClient(int nFlags, const char* pszSessionName) {
    // The client reaches the manager and its session; they never wait for
    // this lock, but the list is changed under it.
    auto* pClient = new CMBClient(this, nFlags, pszSessionName);
    CAutoLock lock(&m_lock);
    // Names are not checked for duplicates. New clients go to the end, so of two with the same
    // name GetClient and DestroyClient take the older one.
    m_arrClients.push_back(pClient);
    return pClient;
}

void CAppCore::DestroyClient(const char* pszSessionName) {
    if (pszSessionName == nullptr) return;
    CAutoLock lock(&m_lock);
    for (auto it = m_arrClients.begin(); it != m_arrClients.end(); ++it) {
        if (std::strcmp((*it)->GetSessionName().Str(), pszSessionName) == 0) {
            // erase makes the iterator invalid, so the loop has to end here; a second client of
            // the same name would stay in the list.
            m_arrClients.erase(it);
            return;
        }
    }
}

// Callers walk the copy without m_lock, so they can call into clients and sessions, and the list
// may change meanwhile.
std::vector<IMBClient*> CAppCore::ClientsSnapshot() {
    CAutoLock lock(&m_lock);
    return m_arrClients;
}

IMBClient* CAppCore::FindClientByUserID(const char* pszUserID) {
    if (pszUserID == nullptr) return nullptr;
    CAutoLock lock(&m_lock);
    for (IMBClient* pClient : m_arrClients) {
        if (std::strcmp(pClient->GetUserID().Str(), pszUserID) == 0) return pClient;
    }
    return nullptr;
}

IMBClient* CAppCore::FindClientByQIMID(const char* pszQIMID) {
    if (pszQIMID == nullptr) return nullptr;
    CAutoLock lock(&m_lock);
    for (IMBClient* pClient : m_arrClients) {
        if (std::strcmp(pClient->GetQIMID().Str(), pszQIMID) == 0) return pClient;
    }
    return nullptr;
}

IMBClient* CAppCore::FindClientBySession(ISession* pSession) {
    // Without this test a null session would match the first client that has no session.
    if (pSession == nullptr) return nullptr;
    CAutoLock lock(&m_lock);
    for (IMBClient* pClient : m_arrClients) {
        if (pClient->GetSession() == pSession) return pClient;
    }
    return nullptr;
}

IMBClient* CAppCore::GetClient(const char* pszSessionName) {
    if (pszSessionName == nullptr) return nullptr;
    CAutoLock lock(&m_lock);
    for (IMBClient* pClient : m_arrClients) {
        if (std::strcmp(pClient->GetSessionName().Str(), pszSessionName) == 0) return pClient;
    }
    return nullptr;
}

int CAppCore::GetClients(IMBClient** ppClients, int nCapacity) {
    CAutoLock lock(&m_lock);
    int nCount = static_cast<int>(m_arrClients.size());
    for (int i = 0; i < nCount && i < nCapacity && ppClients != nullptr; ++i)
        ppClients[i] = m_arrClients[static_cast<size_t>(i)];
    // The result is the full count and can exceed what was written: with 5 clients and a capacity
    // of 3, three pointers are stored and 5 is returned. A null array just asks for the count, but
    // the list may change before the next call.
    return nCount;
}

void CAppCore::SetCurQIMID(const char* pszQIMID) {
    CORE_VERIFY(pszQIMID != NULL && *pszQIMID != '\0');
    CAutoLock lock(&m_lock);
    // A null id is stored as the empty text, after which GetCurClient answers null.
    clibSafeSprintf(m_szCurQIMID, kCurQIMIDSize, "%s", pszQIMID != nullptr ? pszQIMID : "");
}

TClibStr CAppCore::GetCurQIMID() {
    CAutoLock lock(&m_lock);
    return TClibStr(m_szCurQIMID);
}

IMBClient* CAppCore::GetCurClient() {
    CAutoLock lock(&m_lock);
    // An empty id must not reach the search, where it would match the first client whose own id is
    // still empty.
    if (m_szCurQIMID[0] == '\0') return nullptr;
    return FindClientByQIMID(m_szCurQIMID);
}

// ---- Options --------------------------------------------------------------

void CAppCore::GetNetworkStatus(int* pnType, TClibStr* pstrName) {
    CAutoLock lock(&m_netLock);
    if (pnType != nullptr) *pnType = m_nNetType;
    if (pstrName != nullptr) *pstrName = m_strNetName;
}

void CAppCore::SetChangeNetOnSessions(int nNetType) {
    // Runs on a copy of the list, so no SetOpt is called under m_lock. Clients without a session
    // are passed over.
    for (IMBClient* pClient : ClientsSnapshot()) {
        if (ISession* pSession = pClient->GetSession()) pSession->SetOpt("ChangeNet", nNetType);
    }
}

void CAppCore::SetNetType(int nNetType) {
    XLOG(XLOG_NOTICE, 0, "CAppCore_SetNetworkStatus NetType=%d", nNetType);
    {
        CAutoLock lock(&m_netLock);
        // Changes the type only; the network name keeps its last text until SetOpt sets both.
        m_nNetType = nNetType;
    }
    SetChangeNetOnSessions(nNetType);
}

int CAppCore::GetNetType() {
    CAutoLock lock(&m_netLock);
    return m_nNetType;
}

qim::verav::IClient* CAppCore::MachineInfoClient(const char* pszSessionName) {
    IMBClient* pClient = nullptr;
    {
        CAutoLock lock(&m_lock);
        if (m_arrClients.empty()) return nullptr;
        if (pszSessionName != nullptr && *pszSessionName != '\0') {
            for (IMBClient* p : m_arrClients) {
                if (std::strcmp(p->GetSessionName().Str(), pszSessionName) == 0) {
                    pClient = p;
                    break;
                }
            }
        }
        // A null, empty or unknown session name falls back to the current client, so a mistyped
        // name is answered for that client and not refused.
        if (pClient == nullptr) pClient = GetCurClient();
    }
    ISession* pSession = pClient != nullptr ? pClient->GetSession() : nullptr;
    return pSession != nullptr ? pSession->GetNetClient() : nullptr;
}

// The key decides which arguments must follow, and nothing checks them. SetNetworkStatus takes an
// int and a text, SetLogLevel an int, and the two machine-information keys a value and a session
// name. The result is 0 in every case, also for an unknown key.
int CAppCore::SetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 0;
    XLOG(XLOG_INFO, 0, "CAppCore SetOpt Key=%s", pszKey);
    va_list args;
    va_start(args, pszKey);
    if (std::strcmp(pszKey, "SetNetworkStatus") == 0) {
        int nType = va_arg(args, int);
        const char* pszName = va_arg(args, const char*);
        {
            CAutoLock lock(&m_netLock);
            m_nNetType = nType;
            m_strNetName = pszName != nullptr ? pszName : "";
            // Types 3, 4 and 5 put a fixed name in place of the one passed in; for another type,
            // such as 2, the caller's name stays.
            if (nType == 3) m_strNetName = "ChinaMobile";
            if (nType == 4) m_strNetName = "ChinaUnicom";
            if (nType == 5) m_strNetName = "ChinaTelecom";
            XLOG(XLOG_NOTICE, 0, "SetNetworkStatus NetType=%d, NetName=%s", nType,
                 m_strNetName.Str());
        }
        // Called after the block above has released m_netLock, so a session that asks the core for
        // the network type is not held up.
        SetChangeNetOnSessions(nType);
    } else if (std::strcmp(pszKey, "SetLogLevel") == 0) {
        int nLevel = va_arg(args, int);
        XLogSetLevel(nLevel);
        // The manager gets just two values: level 1 becomes 0, while 2 and above become 4.
        if (ISessionManager* pManager = GetSessionManager())
            pManager->SetOpt("SetLogLevel", nLevel < 2 ? 0 : 4);
    } else if (std::strcmp(pszKey, "MachineInfoItem") == 0 ||
               std::strcmp(pszKey, "MobMachineInfo") == 0) {
        const char* pszValue = va_arg(args, const char*);
        const char* pszSession = va_arg(args, const char*);
        if (qim::verav::IClient* pClient = MachineInfoClient(pszSession)) {
            // The engine knows the second key under another name, so "MobMachineInfo" is passed on
            // as "MobileMachineInfo".
            pClient->Set(std::strcmp(pszKey, "MachineInfoItem") == 0 ? "MachineInfoItem"
                                                                     : "MobileMachineInfo",
                         pszValue);
        }
    } else {
        XLOG(XLOG_NOTICE, 0, "\xce\xde\xd0\xa7Key=%s", pszKey);  // 无效Key=%s
    }
    // The branches must not return on their own, since va_end has to run in the function that
    // called va_start.
    va_end(args);
    return 0;
}

// The output pointers and sizes depend on the key, as in SetOpt. The result is 0 whether or not
// something was written, so a caller has to preset its buffer to tell the two apart.
int CAppCore::GetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 0;
    XLOG(XLOG_INFO, 0, "CAppCore GetOpt Key=%s", pszKey);
    va_list args;
    va_start(args, pszKey);
    if (std::strcmp(pszKey, "GetNetworkStatus") == 0) {
        int* pnType = va_arg(args, int*);
        char* pszName = va_arg(args, char*);
        // Only the low 16 bits of the size count: 256 stays 256, while 65540 is taken as 4.
        int nSize = va_arg(args, int) & 0xFFFF;
        // Held for the log line as well, so type and name belong together in the answer and in the
        // log.
        CAutoLock lock(&m_netLock);
        if (pnType != nullptr) *pnType = m_nNetType;
        if (pszName != nullptr && nSize > 0)
            clibSafeSprintf(pszName, nSize, "%s", m_strNetName.Str());
        XLOG(XLOG_INFO, 0, "GetNetworkStatus NetType=%d, NetName=%s", m_nNetType,
             m_strNetName.Str());
    } else if (std::strcmp(pszKey, "MachineInfo") == 0 ||
               std::strcmp(pszKey, "MobMachineInfo") == 0 ||
               std::strcmp(pszKey, "MobileMachineInfoFmt") == 0) {
        char* pszBuffer = va_arg(args, char*);
        int nSize = va_arg(args, int) & 0xFFFF;
        const char* pszSession = va_arg(args, const char*);
        const char* pszEngineKey = std::strcmp(pszKey, "MachineInfo") == 0 ? "MachineInfo"
                                   : std::strcmp(pszKey, "MobMachineInfo") == 0
                                       ? "MobileMachineInfo"
                                       : "MobileMachineInfoFmt";
        if (qim::verav::IClient* pClient = MachineInfoClient(pszSession)) {
            if (pszBuffer != nullptr && nSize > 0) pClient->Get(pszEngineKey, pszBuffer, nSize);
        }
    } else {
        XLOG(XLOG_NOTICE, 0, "\xce\xde\xd0\xa7Key=%s", pszKey);  // 无效Key=%s
    }
    va_end(args);
    return 0;
}

// ---- Commands and service calls -------------------------------------------

unsigned CAppCore::Command(int nKind, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
    // fetch_add returns the old value, so 1 is added again: the first number is 1, and two threads
    // never get the same one from one step of the counter.
    if (nKind == 2) return static_cast<unsigned>(g_nReqNo.fetch_add(1) + 1);
    if (nKind != 1) return 0;
    // Kind 1 hands the engine its configuration again, with the same preference as Init: the
    // application's own text first, then the configuration file.
    TClibStr strText = m_pAppInfo != nullptr ? m_pAppInfo->GetVERAVText() : TClibStr();
    if (strText.GetLength() == 0) {
        ILocalCfg* pCfg = GetVERAVCfg();
        if (pCfg != nullptr) {
            TClibStr strWhole = pCfg->GetCfgText();
            // The whole text is read only to measure it. A length of 1000 gives 1001, raised to
            // 131073; a length of 200000 gives 200001.
            int nSize = strWhole.GetLength() + 1;
            if (nSize < kMinConfigBuffer) nSize = kMinConfigBuffer;
            // Filled with zeros, so strText ends properly, or stays empty, even when GetCfgData
            // writes little or nothing.
            std::vector<char> buffer(static_cast<size_t>(nSize), '\0');
            pCfg->GetCfgData(buffer.data(), nSize);
            strText = buffer.data();
        }
    }
    CQIMSSManager* pManager = nullptr;
    {
        // Just the pointer is fetched under the lock; the engine takes the new configuration
        // without it.
        CAutoLock lock(&m_lock);
        pManager = m_pISessionMag;
    }
    qim::verav::IEngine* pEngine = pManager != nullptr ? pManager->GetEngine() : nullptr;
    if (pEngine != nullptr) pEngine->Set("ConfigXml", strText.Str(), strText.GetLength());
    return 0;
}

int CAppCore::CallService(IMBClient* pClient, const char* pszName, const char* pszData, int nLength,
                          char* pszOut, int nOutSize, uintptr_t nUserValue) {
    // 0 is also the answer for a null or unknown name and for a service that could not be made, so
    // it does not show that a request was sent.
    if (pszName == nullptr) return 0;
    if (std::strcmp(pszName, "CfgService") == 0) {
        IDataService* pService = CreateService(pClient, "CfgService");
        return pService != nullptr ? pService->GetOpt("CfgData", pszData, nLength, pszOut, nOutSize)
                                   : 0;
    }
    if (std::strcmp(pszName, "HQDataService") == 0) {
        IDataService* pService = CreateService(pClient, "HQDataService");
        if (pService == nullptr) return 0;
        // The data must be set before the request goes out, and a result other than 0 stops the
        // call there and is returned. Of the three services this is the one that receives
        // nUserValue.
        int nResult = pService->SetOpt("RedirectData", 0, pszData);
        if (nResult == 0) nResult = pService->SendRequest(nUserValue, "", 0);
        return nResult;
    }
    if (std::strcmp(pszName, "SelfStockDS") == 0) {
        CJson json;
        // The data is checked before the service is created: null, text that does not parse and a
        // bare JSON null all return 1 and leave the service alone.
        if (pszData == nullptr || !json.LoadFromBuffer(pszData, nLength, CP_GBK, CP_GBK) ||
            json.GetRoot() == nullptr || JsonGetType(json.GetRoot()) == JT_NULL) {
            return 1;
        }
        IDataService* pService = CreateService(pClient, "SelfStockDS");
        if (pService == nullptr) return 0;
        TClibStr strGroup;
        JsonGetTextInto(CJsonRef(JsonGetChild(json.GetRoot(), "GroupName", FALSE)), strGroup);
        int nLocal =
            JsonAsBool(CJsonRef(JsonGetChild(json.GetRoot(), "LocalChange", FALSE))) ? 1 : 0;
        // The group and the local-change mark, as 1 or 0, are set first; the request that follows
        // carries no data of its own.
        int nResult = pService->SetOpt("GroupName", strGroup.Str(), nLocal);
        if (nResult == 0) nResult = pService->SendRequest(0, "", 0);
        return nResult;
    }
    return 0;
}

void CAppCore::ClearCache() {
    // The DataCache service is cleared before the files go, and this part also works without an
    // application object.
    if (IDataService* pCache = CreateService(nullptr, "DataCache")) pCache->SetOpt("ClearCache");
    if (m_pAppInfo == nullptr) return;
    TClibStr strCache = m_pAppInfo->GetCachePath();
    if (strCache.GetLength() != 0) {
        // Two patterns, because file names may be case-sensitive and "*.zip" would then miss
        // "A.ZIP".
        clibDeleteFiles(strCache.Str(), "*.zip");
        clibDeleteFiles(strCache.Str(), "*.ZIP");
    }
    TClibStr strTmp = GetTmpPath();
    // With an empty folder text the names below would be relative, and files in the current
    // directory would be deleted.
    if (strTmp.GetLength() == 0) return;
    TClibStr strQuoteFiles = strTmp + "HQFileCache/";
    clibDeleteFolderContents(strQuoteFiles.Str(), TRUE);
    TClibStr strInfo = strTmp + "HQFileInfo.json";
    TClibStr strHosts = strTmp + "datacache.json";
    // The results are ignored on purpose of the cleanup: a file that does not exist is already in
    // the wanted state.
    std::remove(strInfo.Str());
    std::remove(strHosts.Str());
}

}  // namespace qim::mobile
