#include "net/engine/TAEngine.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "base/clib/Alloc.h"
#include "base/clib/AtomicFile.h"
#include "base/clib/DateTime.h"
#include "base/clib/FolderTree.h"
#include "base/clib/GlobalDirs.h"
#include "base/clib/IpAddr.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/ValueText.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "data/lang/MLangMngr.h"
#include "net/engine/TA5xhKeepAlive.h"
#include "net/engine/TAClientGroup.h"
#include "net/engine/TATimeJobs.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TACluster.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TA5XHJobs.h"
#include "net/engine/families/TAClient5X.h"
#include "net/engine/families/TAClient5XH.h"
#include "net/engine/families/TAClientMC.h"
#include "net/engine/families/TAClientRPC.h"
#include "net/engine/families/TAConnJobs.h"
#include "net/engine/families/TAFileJobs.h"
#include "net/engine/families/TAHostFinder.h"
#include "net/engine/families/TAInetJobs.h"
#include "net/engine/families/TAOpenEx.h"
#include "net/engine/families/TAPushJobs.h"
#include "net/engine/families/TARpcJobs.h"
#include "net/engine/families/TATc50Jobs.h"
#include "net/trading/TcCliModel.h"
#include "net/transport/HostFiles.h"
#include "net/transport/skep/SkepKeyStore.h"

using qim::verav::CTASkepJobQueue;

namespace {

constexpr mode_t kKeyFileMode = 0600;

// Copies a private-key file to a file of the owner alone (mode 0600, a link
// at the target replaced, never followed), whole or not at all.
bool CopyOwnerOnly(const char* pszFrom, const char* pszTo) {
    int nLength = 0;
    BYTE* pData = ReadFileToBuffer(pszFrom, &nLength);
    if (pData == nullptr) return false;
    struct stat st;
    bool bOk = lstat(pszTo, &st) != 0 || !S_ISREG(st.st_mode) || chmod(pszTo, kKeyFileMode) == 0;
    CAtomicFile file;
    bOk = bOk && file.Create(pszTo, kKeyFileMode, CAtomicFile::kReplaceLinks) &&
          file.Write(pData, static_cast<size_t>(nLength)) && file.Commit();
    clibSecureZero(pData, static_cast<size_t>(nLength));
    FreeFileBuffer(pData);
    return bOk;
}

constexpr int kIoThreads = 2;
constexpr int kHeartBeatSeconds = 1;
constexpr int kLangCacheSize = 10240;
constexpr size_t kPoolBytesPerBlock = 1048576;
constexpr int kMaxPoolBlocks = 10000;
constexpr char kTextPoolsFailed[] =
    "\xb3\xf5\xca\xbc\xbb\xaf\xd6\xd0\xbf\xd8\xc4\xa3\xbf\xe9\xca\xa7\xb0\xdc\xa1\xa3";  // 初始化中控模块失败。
constexpr char kTextDaemonFailed[] =
    "\xc6\xf4\xb6\xaf\xd6\xd0\xbf\xd8\xbd\xf8\xb3\xcc\xca\xa7\xb0\xdc";  // 启动中控进程失败

// The creatable job classes, searched in this order. Classes of the table
// that are not built yet are missing here: CreateJob reports them as unknown.
struct JobClassEntry {
    const char* pszName;
    const TARuntimeClass* (*pfnRecord)();
};
const JobClassEntry kJobClasses[] = {
    {"CTAJob_Open", &CTAJob_Open::ClassRecord},
    {"CTAJob_HeartBeat", &CTAJob_HeartBeat::ClassRecord},
    {"CTAJob_Pushing", &CTAJob_Pushing::ClassRecord},
    {"CTAJob_Close", &CTAJob_Close::ClassRecord},
    {"CTAJob_CloseEx", &CTAJob_CloseEx::ClassRecord},
    {"CTAJob_Closed", &CTAJob_Closed::ClassRecord},
    {"CTAJob_RAW", &CTAJob_RAW::ClassRecord},
    {"CTAJob_Time", &CTAJob_Time::ClassRecord},
    {"CTAJob_Null", &CTAJob_Null::ClassRecord},
    {"CTAJob_InetTouch", &CTAJob_InetTouch::ClassRecord},
    {"CTAJob_InetSSLShake", &CTAJob_InetSSLShake::ClassRecord},
    {"CTAJob_InetTQL", &CTAJob_InetTQL::ClassRecord},
    {"CTAJob_InetTJS", &CTAJob_InetTJS::ClassRecord},
    {"CTAJob_IX", &CTAJob_IX::ClassRecord},
    {"CTAJob_CheckACC", &CTAJob_CheckACC::ClassRecord},
    {"CTAJob_Redirect", &CTAJob_Redirect::ClassRecord},
    {"CTAJob_Version", &CTAJob_Version::ClassRecord},
    {"CTAJob_Patch", &CTAJob_Patch::ClassRecord},
    {"CTAJob_Download", &CTAJob_Download::ClassRecord},
    {"CTAJob_Publish", &CTAJob_Publish::ClassRecord},
    {"CTAJob_OpenEx", &CTAJob_OpenEx::ClassRecord},
    {"CTAJob_TFSDelete", &CTAJob_TFSDelete::ClassRecord},
    {"CTAJob_TFSDownLoad", &CTAJob_TFSDownLoad::ClassRecord},
    {"CTAJob_TFSDownLoadEx", &CTAJob_TFSDownLoadEx::ClassRecord},
    {"CTAJob_TFSUpLoadEx", &CTAJob_TFSUpLoadEx::ClassRecord},
    {"CTAJob_TFSUpLoad", &CTAJob_TFSUpLoad::ClassRecord},
    {"CTAJob_RPCTouch", &CTAJob_RPCTouch::ClassRecord},
    {"CTAJob_RPCSessionKey", &CTAJob_RPCSessionKey::ClassRecord},
    {"CTAJob_RPCLogin", &CTAJob_RPCLogin::ClassRecord},
    {"CTAJob_RPCInvoke", &CTAJob_RPCInvoke::ClassRecord},
    {"CTAJob_OpenRPCEx", &CTAJob_OpenRPCEx::ClassRecord},
    {"CTAJob_PushingX7ByRoute", &CTAJob_PushingX7ByRoute::ClassRecord},
    {"CTAJob_PushingX7ByRoam", &CTAJob_PushingX7ByRoam::ClassRecord},
    {"CTAJob_PushingX7ByChain", &CTAJob_PushingX7ByChain::ClassRecord},
    {"CTAJob_5xhSSLTouch", &CTAJob_5xhSSLTouch::ClassRecord},
    {"CTAJob_5xhSSLShake", &CTAJob_5xhSSLShake::ClassRecord},
    {"CTAJob_5xHttp", &CTAJob_5xHttp::ClassRecord},
    {"CTAJob_5xhKeepAlive", &CTAJob_5xhKeepAlive::ClassRecord},
    {"CTAJob_TC50_Login", &CTAJob_TC50_Login::ClassRecord},
    {"CTAJob_TC50_RawCall", &CTAJob_TC50_RawCall::ClassRecord},
    {"CTAJob_TC50_SimpCall", &CTAJob_TC50_SimpCall::ClassRecord},
    {"CTAJob_TC50_FuncCall", &CTAJob_TC50_FuncCall::ClassRecord},
    {"CTAJob_TC50_MultiPageCall", &CTAJob_TC50_MultiPageCall::ClassRecord},
    {"CTAJob_TC50_Login_MOBIX", &CTAJob_TC50_Login_MOBIX::ClassRecord},
    {"CTAJob_TC50_SimpCall_MOBIX", &CTAJob_TC50_SimpCall_MOBIX::ClassRecord},
    {"CTAJob_TC50_MOBIX", &CTAJob_TC50_MOBIX::ClassRecord},
    {"CTAJob_TC50_MultiPageMOBIX", &CTAJob_TC50_MultiPageMOBIX::ClassRecord},
};

// Server pushes: (family, message type, command) to the pushing class.
struct PushingClassEntry {
    DWORD nFamily;
    BYTE bSubType;
    WORD wCommand;
    const TARuntimeClass* (*pfnRecord)();
    const char* pszCheck;  // reported when the key is taken twice
};
const PushingClassEntry kPushingClasses[] = {
    {11, 2, 200, &CTAJob_PushingX7ByRoute::ClassRecord,
     "RegisterPushingJobClass(CTAJob_PushingX7ByRoute::VERSION,(MSGTYPE)CTAJob_PushingX7ByRoute::"
     "TYPE,CTAJob_PushingX7ByRoute::CMD,RTCLASS(CTAJob_PushingX7ByRoute))"},
    {11, 2, 201, &CTAJob_PushingX7ByRoam::ClassRecord,
     "RegisterPushingJobClass(CTAJob_PushingX7ByRoam::VERSION,(MSGTYPE)CTAJob_PushingX7ByRoam::"
     "TYPE,CTAJob_PushingX7ByRoam::CMD,RTCLASS(CTAJob_PushingX7ByRoam))"},
    {11, 2, 202, &CTAJob_PushingX7ByChain::ClassRecord,
     "RegisterPushingJobClass(CTAJob_PushingX7ByChain::VERSION,(MSGTYPE)CTAJob_PushingX7ByChain::"
     "TYPE,CTAJob_PushingX7ByChain::CMD,RTCLASS(CTAJob_PushingX7ByChain))"},
};
// The family that stands for any family in a pushing key.
constexpr DWORD kAnyPushFamily = 0xFFFF;

// Client types to client classes.
struct ClientTypeEntry {
    const char* pszType;
    const TARuntimeClass* (*pfnRecord)();
};
const ClientTypeEntry kClientTypes[] = {
    {"CT_INET", &CTAClientMC::ClassRecord},
    {"CT_5X", &CTAClient5X::ClassRecord},
    {"CT_RPC", &CTAClientRPC::ClassRecord},
    {"CT_5XH", &CTAClient5XH::ClassRecord},
};

bool IsKey(const char* pszKey, const char* pszName) {
    return std::strcmp(pszKey, pszName) == 0;
}

CMLangMngr& EngineTexts() {
    static CMLangMngr s_mngr;
    return s_mngr;
}

}  // namespace

// The facade.

namespace qim::verav {

void Engine::_release() {
    CTAEngine* pEngine = m_pEngine;
    delete this;
    pEngine->ReleaseQueuedJobs();
    pEngine->Release();
}

void Engine::_set(const char* pszKey, va_list args) {
    m_pEngine->_set(pszKey, args);
}

void Engine::_get(const char* pszKey, va_list args) {
    m_pEngine->_get(pszKey, args);
}

bool Engine::StartupEx(char* pszError, int nSize) {
    return m_pEngine->StartupEx(pszError, nSize);
}

void Engine::ShutDown(int nWaitSeconds) {
    m_pEngine->CallClientNotify("ShutDown", this);
    m_pEngine->ShutdownEx(nWaitSeconds);
}

void Engine::ClearupEx() {
    TALogPrintf(kTALogDebug, "CTAEngine::ClearupEx");
    m_pEngine->ClearRpcUser();
    m_pEngine->Shutdown();
    m_pEngine->ClearClientGroups();
}

IClient* Engine::QueryClient(const char* pszGroup) {
    return m_pEngine->QueryClient(pszGroup);
}

IObject* Engine::CreateRpcUser(const char* pszVUserData, const char* pszDevice,
                               const char* pszBuildName, const char* pszEthernetIp,
                               const char* pszInternetIp, const char* pszMac,
                               unsigned short wClientType, const char* pszClientVer,
                               unsigned int nServerID, unsigned int nAPSessionID) {
    return m_pEngine->CreateRpcUser(pszVUserData, pszDevice, pszBuildName, pszEthernetIp,
                                    pszInternetIp, pszMac, wClientType, pszClientVer, nServerID,
                                    nAPSessionID);
}

void Engine::RemoveRpcUser(unsigned int nVUserID) {
    m_pEngine->RemoveRpcUser(nVUserID);
}

void Engine::ClearRpcUser() {
    m_pEngine->ClearRpcUser();
}

IClient* Engine::CreateClient(const char* pszType, int nClusterId) {
    return m_pEngine->CreateClient(pszType, nClusterId);
}

IJob* Engine::CreateJob(IClient* pClient, const char* pszClass, int nJobType, int nFlags,
                        void* pUserValue, IJobQueue* pQueue) {
    CTAJob* pJob = m_pEngine->CreateJob(dynamic_cast<CTAClient*>(pClient), pszClass, nJobType,
                                        nFlags, reinterpret_cast<DWORD_PTR>(pUserValue),
                                        dynamic_cast<CTASkepJobQueue*>(pQueue));
    return pJob != nullptr ? pJob->ToIJob() : nullptr;
}

IJobQueue* Engine::QueryJobQueue(const char* pszName) {
    return m_pEngine->QueryJobQueue(pszName);
}

IJobQueue* Engine::CreateJobQueue(const char* pszName, PFN_JOBNOTIFY pfnNotify, void* pUserValue,
                                  unsigned char bMerge, int nSync) {
    return m_pEngine->CreateJobQueue(pszName, pfnNotify, pUserValue, bMerge != 0, nSync != 0);
}

}  // namespace qim::verav

// Creation and destruction.

qim::verav::IEngine* CTAEngine::CreateInstance(const char* pszConfig, int nLength,
                                               const char* pszHome, const char* pszLogPrefix) {
    MLangSetCurrent(&EngineTexts(), nullptr, "verav", kLangCacheSize);
    // The application names itself first (its folders hang on the name);
    // the engine only names a process that has not.
    if (clibGetAppName()[0] == '\0') clibSetAppName("QIM");
    if (pszHome != nullptr && pszHome[0] != '\0') clibSetRegistryDir(pszHome);
    std::string config;
    if (pszConfig != nullptr && nLength > 0) config.assign(pszConfig, static_cast<size_t>(nLength));
    CTAEngine* pEngine =
        new (std::nothrow) CTAEngine(config.c_str(), "TAEngine", pszHome, pszLogPrefix);
    if (pEngine == nullptr) return nullptr;
    auto* pFacade = new (std::nothrow) qim::verav::Engine(pEngine);
    if (pFacade == nullptr) {
        pEngine->Release();
        return nullptr;
    }
    TALogPrintf(kTALogDebug, "CTAEngine::CreateInstance OK");
    if (!config.empty()) pEngine->LoadConfig(config.data(), static_cast<int>(config.size()));
    pEngine->m_pFacade = pFacade;
    TALogPrintf(kTALogDebug, "XML Content.0x%p", static_cast<void*>(pFacade));
    if (TALogEnabled(kTALogDebug) && !config.empty()) {
        std::string masked = TAMaskConfigText(config.data(), config.size());
        TALogWrite(kTALogDebug, masked.data(), masked.size());
    }
    return pFacade;
}

CTAEngine::CTAEngine(const char* pszConfig, const char*, const char* pszHome,
                     const char* pszLogPrefix)
    : CTAEngineBase(kIoThreads),
      m_DefaultQueue(this, qim::verav::kDefaultQueueName, nullptr, nullptr, false, false),
      m_strHome(pszHome != nullptr ? pszHome : ""),
      m_strLogPrefix(pszLogPrefix != nullptr ? pszLogPrefix : "") {
    clibInitCriticalSection(TRUE, &m_csQueues);
    clibInitCriticalSection(TRUE, &m_csClusters);
    clibInitCriticalSection(TRUE, &m_csTimerJobs);
    clibInitCriticalSection(TRUE, &m_csOpenJobs);
    clibInitCriticalSection(TRUE, &m_csGroups);
    TALogPrintf(kTALogDebug, "CTAEngine(),0x%p", static_cast<void*>(this));
    // Each I/O thread checks the time-outs of its own jobs; the timer thread
    // carries the heartbeat once a second.
    m_bPortPerThread = TRUE;
    m_bTimerThread = TRUE;
    m_nHeartBeatSec = kHeartBeatSeconds;
    ReadSettings(pszConfig);
    CollectMachineInfo(&m_MachineValues);
    CreateTcCliModel(pszConfig);
    size_t nPeersPerBlock =
        std::min<size_t>(static_cast<size_t>(std::max(1, m_nMinUnit)),
                         std::max<size_t>(1, kPoolBytesPerBlock / sizeof(CTAPeer)));
    m_pPeerPool = CreateHeapList("skep-peers", 1, 1, static_cast<int>(nPeersPerBlock),
                                 static_cast<int>(sizeof(CTAPeer)), m_nMaxPeer);
    CLIB_VERIFY_TEXT(m_pPeerPool != nullptr, "m_pPeerPool!=NULL");
    RegisterClasses();
}

CTAEngine::~CTAEngine() {
    TALogPrintf(kTALogDebug, "~CTAEngine(),0x%p", static_cast<void*>(this));
    m_RpcUsers.Clear();
    ClearClientGroups();
    DropNamedQueues();
    Shutdown();
    for (CTAOriginJob* pJob : m_timerJobs)
        pJob->CSkepJob::Release(nullptr, 0);
    m_timerJobs.clear();
    for (CTAOriginJob* pJob : m_openJobs)
        pJob->CSkepJob::Release(nullptr, 0);
    m_openJobs.clear();
    // Queued jobs go back to their pools before the pools go.
    m_DefaultQueue.ClearQueue();
    for (auto* pPools : {&m_mapJobPools, &m_mapClientPools, &m_mapIdentityPools, &m_mapUserPools}) {
        for (auto& entry : *pPools)
            DestroyHeapList(entry.second);
        pPools->clear();
    }
    DestroyHeapList(m_pPeerPool);
    m_pPeerPool = nullptr;
    if (m_pTcModel != nullptr) {
        m_pTcModel->Close();
        m_pTcModel->Release();
        m_pTcModel = nullptr;
    }
    for (CTACluster* pCluster : m_clusters)
        delete pCluster;
    // Threads stopped, users and clients gone: nothing calls the module now.
    UnloadRelationModule();
    DeleteCriticalSection(&m_csGroups);
    DeleteCriticalSection(&m_csOpenJobs);
    DeleteCriticalSection(&m_csTimerJobs);
    DeleteCriticalSection(&m_csClusters);
    DeleteCriticalSection(&m_csQueues);
}

void CTAEngine::DropNamedQueues() {
    std::map<std::string, CTASkepJobQueue*> queues;
    {
        CAutoLock lock(&m_csQueues);
        queues.swap(m_mapQueues);
        for (auto& entry : queues)
            entry.second->AddRef();
    }
    for (auto& entry : queues) {
        CTASkepJobQueue* pQueue = entry.second;
        // The map holds no reference: a queue the core still holds stays
        // the core's to release, and no longer reaches the engine.
        pQueue->DetachEngine();
        // Its jobs hold references to it; freeing them ends that cycle.
        pQueue->ClearQueue();
        pQueue->DelRef();
    }
}

void CTAEngine::ReleaseQueuedJobs() {
    if (IsStarted()) ShutdownEx(5);
    // Peers closed and detached, jobs in flight delivered.
    Shutdown();
    std::list<CTAOriginJob*> jobs;
    {
        CAutoLock lock(&m_csTimerJobs);
        jobs.swap(m_timerJobs);
    }
    {
        CAutoLock lock(&m_csOpenJobs);
        jobs.splice(jobs.end(), m_openJobs);
    }
    for (CTAOriginJob* pJob : jobs)
        pJob->CSkepJob::Release(nullptr, 0);
    // A chain whose step was in flight at the stop waits for a completion
    // that never comes; its client is held for it by the client's own
    // first job.
    std::vector<CTAClient*> chained;
    {
        CAutoLock lock(&m_csOpenJobs);
        for (CTAClient* pClient : m_openChains) {
            pClient->CSkepClient::AddRef(nullptr, 0);
            chained.push_back(pClient);
        }
    }
    for (CTAClient* pClient : chained) {
        pClient->AbandonChain();
        pClient->CSkepClient::Release(nullptr, 0);
    }
    m_DefaultQueue.ClearQueue();
    DropNamedQueues();
}

// Runtime classes and pools.

bool CTAEngine::RegisterClassPool(std::map<const TARuntimeClass*, THeapList*>& pools,
                                  const TARuntimeClass* pClass) {
    if (pClass == nullptr || pools.count(pClass) != 0) return false;
    size_t nPerBlock = std::max<size_t>(1, kPoolBytesPerBlock / pClass->nObjectSize);
    nPerBlock = std::min<size_t>(static_cast<size_t>(std::max(1, m_nMinUnit)), nPerBlock);
    THeapList* pList = CreateHeapList(pClass->pszClassName, 1, 1, static_cast<int>(nPerBlock),
                                      static_cast<int>(pClass->nObjectSize), -1);
    CLIB_VERIFY_TEXT(pList != nullptr, "pHeapList!=NULL");
    pools[pClass] = pList;
    return true;
}

bool CTAEngine::RegisterPushingJobClass(DWORD nFamily, BYTE bSubType, WORD wCommand,
                                        const TARuntimeClass* pClass) {
    return m_mapPushingClasses.emplace(std::make_tuple(nFamily, bSubType, wCommand), pClass).second;
}

void CTAEngine::RegisterClasses() {
    for (const JobClassEntry& entry : kJobClasses) {
        bool bOk = RegisterClassPool(m_mapJobPools, entry.pfnRecord());
        CLIB_VERIFY_TEXT(bOk, "RegisterJob(job_rtclass->cls)");
    }
    for (const PushingClassEntry& entry : kPushingClasses) {
        bool bOk = RegisterPushingJobClass(entry.nFamily, entry.bSubType, entry.wCommand,
                                           entry.pfnRecord());
        CLIB_VERIFY_TEXT(bOk, entry.pszCheck);
    }
    bool bOk = RegisterClassPool(m_mapIdentityPools, RTCLASS(CTAIdentityMC));
    CLIB_VERIFY_TEXT(bOk, "RegisterIdentity(RTCLASS(CTAIdentityMC))");
    bOk = RegisterClassPool(m_mapClientPools, RTCLASS(CTAClientMC));
    CLIB_VERIFY_TEXT(bOk, "RegisterClient(RTCLASS(CTAClientMC))");
    bOk = RegisterClassPool(m_mapIdentityPools, RTCLASS(CTAIdentity5X));
    CLIB_VERIFY_TEXT(bOk, "RegisterIdentity(RTCLASS(CTAIdentity5X))");
    bOk = RegisterClassPool(m_mapClientPools, RTCLASS(CTAClient5X));
    CLIB_VERIFY_TEXT(bOk, "RegisterClient(RTCLASS(CTAClient5X))");
    bOk = RegisterClassPool(m_mapIdentityPools, RTCLASS(CTAIdentityRPC));
    CLIB_VERIFY_TEXT(bOk, "RegisterIdentity(RTCLASS(CTAIdentityRPC))");
    bOk = RegisterClassPool(m_mapClientPools, RTCLASS(CTAClientRPC));
    CLIB_VERIFY_TEXT(bOk, "RegisterClient(RTCLASS(CTAClientRPC))");
    bOk = RegisterPoolsClass(RTCLASS(CTARpcUserInfo));
    CLIB_VERIFY_TEXT(bOk, "RegisterVirtualUser(RTCLASS(CTARpcUserInfo))");
    bOk = RegisterClassPool(m_mapIdentityPools, RTCLASS(CTAIdentity5XH));
    CLIB_VERIFY_TEXT(bOk, "RegisterIdentity(RTCLASS(CTAIdentity5XH))");
    bOk = RegisterClassPool(m_mapClientPools, RTCLASS(CTAClient5XH));
    CLIB_VERIFY_TEXT(bOk, "RegisterClient(RTCLASS(CTAClient5XH))");
}

CRTObject* CTAEngine::NewFromPool(std::map<const TARuntimeClass*, THeapList*>& pools,
                                  const TARuntimeClass* pClass) {
    auto it = pools.find(pClass);
    if (it == pools.end() || it->second == nullptr) return nullptr;
    void* pMemory = it->second->Alloc();
    if (pMemory == nullptr) return nullptr;
    std::memset(pMemory, 0, pClass->nObjectSize);
    CRTObject* pObject = pClass->pfnConstructObject(pMemory);
    if (pObject == nullptr) it->second->Free(pMemory);
    return pObject;
}

void CTAEngine::FreeRTObject(CRTObject* pObject) {
    if (pObject == nullptr) return;
    if (IsKindOf(pObject, RTCLASS(CTAPeer))) {
        if (pObject->GetRuntimeClass() != RTCLASS(CTAPeer) || m_pPeerPool == nullptr) {
            pObject->CRTObject::Delete();
            return;
        }
        void* pMemory = pObject->Destruct();
        if (pMemory != nullptr) m_pPeerPool->Free(pMemory);
        return;
    }
    std::map<const TARuntimeClass*, THeapList*>* pPools = nullptr;
    if (IsKindOf(pObject, RTCLASS(CTAIdentity))) {
        pPools = &m_mapIdentityPools;
    } else if (IsKindOf(pObject, RTCLASS(CTAClient))) {
        pPools = &m_mapClientPools;
    } else if (IsKindOf(pObject, RTCLASS(CTAJob))) {
        pPools = &m_mapJobPools;
    } else if (IsKindOf(pObject, RTCLASS(CTARpcUserInfo))) {
        pPools = &m_mapUserPools;
    }
    auto it = pPools != nullptr ? pPools->find(pObject->GetRuntimeClass()) : m_mapJobPools.end();
    if (pPools == nullptr || it == pPools->end() || it->second == nullptr) {
        // A class without a pool never comes from one: the object was made
        // on the heap by its record.
        pObject->CRTObject::Delete();
        return;
    }
    void* pMemory = pObject->Destruct();
    if (pMemory != nullptr) it->second->Free(pMemory);
}

int CTAEngine::OnTcCliModelEvent(CTcCliModel*, void* pObject, int nEvent, DWORD,
                                 const TcEventArgs*) {
    // Only the login hooks' job events (5 after the key exchange, 6 before
    // the end) concern the engine; their object is a trading job.
    if ((nEvent != 5 && nEvent != 6) || pObject == nullptr) return 0;
    auto* pLogin = dynamic_cast<CTAJob_TC50_Login*>(static_cast<CTcJob*>(pObject));
    if (pLogin != nullptr) pLogin->OnLoginHook(nEvent);
    return 0;
}

const TARuntimeClass* CTAEngine::FindJobClass(const char* pszName) {
    if (pszName == nullptr) return nullptr;
    for (const JobClassEntry& entry : kJobClasses) {
        if (std::strcmp(entry.pszName, pszName) == 0) return entry.pfnRecord();
    }
    return nullptr;
}

CTAJob* CTAEngine::CreateJob(CTAClient* pClient, const char* pszClass, int nJobType, int nFlags,
                             DWORD_PTR nUserValue, CTASkepJobQueue* pQueue) {
    if (pClient == nullptr) return nullptr;
    const TARuntimeClass* pClass = FindJobClass(pszClass);
    if (pClass == nullptr) {
        TALogPrintf(kTALogDebug, "CTAEngine::CreateJob Job Is Not Exist %s",
                    pszClass != nullptr ? pszClass : "");
        return nullptr;
    }
    // A trading call job is a CTAJob without being a CTAOriginJob.
    CTAJob* pJob = dynamic_cast<CTAJob*>(NewFromPool(m_mapJobPools, pClass));
    if (pJob == nullptr) {
        TALogPrintf(kTALogDebug, "CTAEngine::CreateJob Job Failed %s", pszClass);
        return nullptr;
    }
    pJob->DelayConstruct(this, pClient, nJobType, nFlags, nUserValue);
    if (pQueue != nullptr) pJob->SetJobQueue(pQueue);
    return pJob;
}

CTAClient* CTAEngine::NewClient(const TARuntimeClass* pClass) {
    CTAClient* pClient = dynamic_cast<CTAClient*>(NewFromPool(m_mapClientPools, pClass));
    if (pClient == nullptr) return nullptr;
    pClient->AttachEngine(this, static_cast<int>(++m_nClientId));
    CTAIdentity* pIdentity =
        dynamic_cast<CTAIdentity*>(NewFromPool(m_mapIdentityPools, pClient->IdentityClass()));
    if (pIdentity == nullptr) {
        FreeRTObject(pClient);
        return nullptr;
    }
    pIdentity->m_pEngine = this;
    pClient->SetIdentity(pIdentity);
    return pClient;
}

CTAClient* CTAEngine::QueryClient(const char* pszGroup) {
    if (pszGroup == nullptr) return nullptr;
    CAutoLock lock(&m_csGroups);
    auto it = m_groups.find(pszGroup);
    CTAClient* pClient = it != m_groups.end() ? it->second->SelectClient() : nullptr;
    if (pClient == nullptr) return nullptr;
    TALogPrintf(kTALogDebug, "CTAEngine::QueryClient(%s) %s->AddRefCaller(), %u", pszGroup,
                pClient->GetRuntimeClass()->pszClassName, static_cast<unsigned>(pClient->m_nId));
    pClient->AddRefCaller();
    return pClient;
}

CTAClient* CTAEngine::CreateClient(const char* pszType, int nClusterId) {
    const TARuntimeClass* pClass = nullptr;
    for (const ClientTypeEntry& entry : kClientTypes) {
        if (pszType != nullptr && std::strcmp(entry.pszType, pszType) == 0) {
            pClass = entry.pfnRecord();
            break;
        }
    }
    if (pClass == nullptr) {
        TALogPrintf(kTALogDebug, "CTAEngine::CreateClient Client Is Not Exist %s",
                    pszType != nullptr ? pszType : "");
        return nullptr;
    }
    CTACluster* pCluster = FindCluster(nClusterId);
    if (pCluster == nullptr) pCluster = FindFirstCluster();
    if (pCluster == nullptr) return nullptr;
    CTAClient* pClient = NewClient(pClass);
    if (pClient == nullptr) {
        TALogPrintf(kTALogDebug, "CTAEngine::CreateClient FAILED %s", pszType);
        return nullptr;
    }
    pClient->SetCluster(pCluster);
    if (auto* p5X = dynamic_cast<CTAClient5X*>(pClient))
        p5X->SetLoadByEntryPoint(m_bLoadByEntryPoint);
    return pClient;
}

CTAPeer* CTAEngine::NewPeer(CTAClient* pClient) {
    if (pClient == nullptr || m_pPeerPool == nullptr) return nullptr;
    void* pMemory = m_pPeerPool->Alloc();
    if (pMemory == nullptr) return nullptr;
    std::memset(pMemory, 0, sizeof(CTAPeer));
    auto* pPeer = dynamic_cast<CTAPeer*>(RTCLASS(CTAPeer)->pfnConstructObject(pMemory));
    if (pPeer == nullptr) {
        m_pPeerPool->Free(pMemory);
        return nullptr;
    }
    pPeer->AttachCliModel(this);
    pPeer->SetFamily(pClient->GetFamily(), pClient->GetFamilyParam(), pClient->GetKind());
    pPeer->m_nId = pClient->m_nId.load();
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    pPeer->SetBlowfishKey(szKey);
    clibSecureZero(szKey, sizeof(szKey));
    return pPeer;
}

CTAOriginJob* CTAEngine::NewJobOfClass(CTAClient* pClient, const TARuntimeClass* pClass,
                                       int nFlags) {
    if (pClient == nullptr || pClass == nullptr) return nullptr;
    auto* pJob = dynamic_cast<CTAOriginJob*>(NewFromPool(m_mapJobPools, pClass));
    if (pJob != nullptr) pJob->DelayConstruct(this, pClient, 0, nFlags, 0);
    return pJob;
}

const TARuntimeClass* CTAEngine::FindPushingJobClass(DWORD nFamily, BYTE bSubType, WORD wCommand) {
    for (DWORD nWanted : {nFamily, kAnyPushFamily}) {
        auto it = m_mapPushingClasses.find(std::make_tuple(nWanted, bSubType, wCommand));
        if (it != m_mapPushingClasses.end()) return it->second;
    }
    return FindJobClass("CTAJob_Pushing");
}

CTAClient* CTAEngine::CloneClient(CTAClient* pClient) {
    if (pClient == nullptr || pClient->GetIdentity() == nullptr) return nullptr;
    auto* pClone =
        dynamic_cast<CTAClient*>(NewFromPool(m_mapClientPools, pClient->GetRuntimeClass()));
    if (pClone == nullptr) return nullptr;
    pClone->AttachEngine(this, static_cast<int>(++m_nClientId));
    ++pClient->GetIdentity()->m_nRef;
    pClone->SetIdentity(pClient->GetIdentity());
    return pClone;
}

CTAClientGroup* CTAEngine::FindClientGroup(const char* pszGroup) {
    if (pszGroup == nullptr) return nullptr;
    CAutoLock lock(&m_csGroups);
    auto it = m_groups.find(pszGroup);
    return it != m_groups.end() ? it->second : nullptr;
}

void CTAEngine::ClearClientGroups() {
    std::map<std::string, CTAClientGroup*> groups;
    {
        CAutoLock lock(&m_csGroups);
        groups.swap(m_groups);
    }
    for (auto& entry : groups)
        delete entry.second;
}

// Virtual users.

CTARpcUserInfo* CTAEngine::CreateRpcUser(const char* pszVUserData, const char* pszDevice,
                                         const char* pszBuildName, const char* pszEthernetIp,
                                         const char* pszInternetIp, const char* pszMac,
                                         WORD wClientType, const char* pszClientVer,
                                         DWORD nServerID, DWORD nAPSessionID) {
    auto* pUser =
        dynamic_cast<CTARpcUserInfo*>(NewFromPool(m_mapUserPools, RTCLASS(CTARpcUserInfo)));
    if (pUser == nullptr) return nullptr;
    pUser->m_pEngine = this;
    pUser->Set("VUserData", pszVUserData != nullptr ? pszVUserData : "");
    std::snprintf(pUser->m_szDevice, sizeof(pUser->m_szDevice), "%s",
                  pszDevice != nullptr ? pszDevice : "");
    std::snprintf(pUser->m_szBuildName, sizeof(pUser->m_szBuildName), "%s",
                  pszBuildName != nullptr ? pszBuildName : "");
    clibIPAddr ethernet = clibStrToIPAddr(pszEthernetIp), internet = clibStrToIPAddr(pszInternetIp);
    std::memcpy(pUser->m_abEthernetIp, ethernet.b, 16);
    std::memcpy(pUser->m_abInternetIp, internet.b, 16);
    clibMacAddr mac = clibStrToMac(pszMac);
    std::memcpy(pUser->m_abMac, mac.b, 6);
    pUser->m_nClientVer = pszClientVer != nullptr ? clibStrToVersionEx(pszClientVer) : 0;
    pUser->m_wClientType = wClientType;
    // Entered with its fields complete: another thread may find it at once.
    pUser->m_nServerID = nServerID;
    const DWORD nId = m_RpcUsers.Insert(pUser, nAPSessionID, [](CTARpcUserInfo* p, DWORD n) {
        p->m_nVUserID = p->m_nSessionID = p->m_nAPSocketID = n;
        p->AddRef();  // the caller's
    });
    if (nId == 0) {
        FreeRTObject(pUser);
        return nullptr;
    }
    TALogPrintf(kTALogDebug, "CreateRpcUser(), %u, %s, %s, %s", nId, pUser->m_szVUserData,
                pUser->m_szDevice, pUser->m_szBuildName);
    TALogPrintf(kTALogDebug, "CreateRpcUser(), %s, %s, %s, %u, %u",
                pszEthernetIp != nullptr ? pszEthernetIp : "",
                pszInternetIp != nullptr ? pszInternetIp : "", pszMac != nullptr ? pszMac : "",
                nServerID, nId);
    return pUser;
}

void CTAEngine::RemoveRpcUser(DWORD nVUserID) {
    CTARpcUserInfo* pUser = m_RpcUsers.Take(nVUserID);
    if (pUser == nullptr) {
        TALogPrintf(kTALogDebug, "RemoveRpcUser() , not found! VUID=%u", nVUserID);
        return;
    }
    TALogPrintf(kTALogDebug, "RemoveRpcUser() , VUID=%u, VUData=%s", nVUserID,
                pUser->m_szVUserData);
    CallClientNotify("CreateUser", static_cast<qim::IObject*>(pUser));
    // The table's reference, then the one CreateRpcUser gave its caller.
    pUser->DelRef("CTAEngine::RemoveRpcUser");
    pUser->DelRef("CTAEngine::RemoveRpcUser");
}

void CTAEngine::ClearRpcUser() {
    TALogPrintf(kTALogDebug, "CTAEngine::ClearRpcUser()");
    m_RpcUsers.Clear();
}

// Clusters.

CTACluster* CTAEngine::AddCluster(int nId, bool bReplace) {
    CAutoLock lock(&m_csClusters);
    for (CTACluster* pCluster : m_clusters) {
        if (pCluster->GetId() != nId) continue;
        if (!bReplace) return nullptr;
        pCluster->m_nId = -1;  // retired: stays, found by id no more
        break;
    }
    m_clusters.push_back(new CTACluster(nId));
    return m_clusters.back();
}

CTACluster* CTAEngine::FindCluster(int nId) {
    CAutoLock lock(&m_csClusters);
    for (CTACluster* pCluster : m_clusters) {
        if (pCluster->GetId() == nId) return pCluster;
    }
    return nullptr;
}

CTACluster* CTAEngine::FindFirstCluster() {
    CAutoLock lock(&m_csClusters);
    for (CTACluster* pCluster : m_clusters) {
        if (pCluster->GetId() != -1) return pCluster;
    }
    return nullptr;
}

bool CTAEngine::QueryHostAddress(CTAEngine* pEngine, CTAClient* pClient, const char* pszHost,
                                 WORD nPort, clibIPAddr* pAddr, WORD* pnPort) {
    return CTAHostFinder::QueryHostAddress(pEngine, pClient, pszHost, nPort, pAddr, pnPort);
}

// Queues and delivery.

CTASkepJobQueue* CTAEngine::QueryJobQueue(const char* pszName) {
    if (pszName == nullptr) return &m_DefaultQueue;
    CAutoLock lock(&m_csQueues);
    auto it = m_mapQueues.find(pszName);
    if (it == m_mapQueues.end()) return nullptr;
    it->second->AddRef();
    return it->second;
}

CTASkepJobQueue* CTAEngine::CreateJobQueue(const char* pszName, qim::verav::PFN_JOBNOTIFY pfnNotify,
                                           void* pUserValue, bool bMerge, bool bSync) {
    if (pszName == nullptr) return nullptr;
    CAutoLock lock(&m_csQueues);
    auto it = m_mapQueues.find(pszName);
    if (it != m_mapQueues.end()) {
        it->second->AddRef();
        return it->second;
    }
    auto* pQueue =
        new (std::nothrow) CTASkepJobQueue(this, pszName, pfnNotify, pUserValue, bMerge, bSync);
    if (pQueue == nullptr) return nullptr;
    m_mapQueues[pszName] = pQueue;
    return pQueue;
}

void CTAEngine::RemoveJobQueue(CTASkepJobQueue* pQueue) {
    CAutoLock lock(&m_csQueues);
    auto it = m_mapQueues.find(pQueue->GetName());
    if (it != m_mapQueues.end() && it->second == pQueue) m_mapQueues.erase(it);
}

void CTAEngine::PostCompletionJobNoFilter(CSkepJob* pJob) {
    TALogPrintf(kTALogDebug, "CTAEngine::PostCompletionJobNoFilter");
    m_DefaultQueue.PostToList(pJob);
    if (qim::verav::PFN_JOBNOTIFY pfn = m_pfnJobNotify.load()) {
        TALogPrintf(kTALogDebug, "CTAEngine::PostCompletionJobNoFilter JobNotify");
        pfn(m_pJobNotifyValue.load());
    }
    TALogPrintf(kTALogDebug, "CTAEngine::PostCompletionJobNoFilter Leave");
}

int CTAEngine::JobQueueFilter(CTAEngineBase* pEngine, CSkepJob* pJob) {
    TALogPrintf(kTALogDebug, "CTAEngine::JobQueueFilter()");
    if (pEngine == nullptr) {
        TALogPrintf(kTALogDebug, "CTAEngine::JobQueueFilter() Leave. NULL == pCTAEngine");
        return 0;
    }
    int nResult = pEngine->FilterJob(pJob);
    TALogPrintf(kTALogDebug, "CTAEngine::JobQueueFilter() Leave. JobQueueFilter Return %u",
                static_cast<unsigned>(nResult));
    return nResult;
}

int CTAEngine::FilterJob(CSkepJob* pJob) {
    CTAOriginJob* pOrigin = dynamic_cast<CTAOriginJob*>(pJob);
    if (pOrigin == nullptr) {
        // Trading-protocol jobs stay in the default queue.
        PostCompletionJobNoFilter(pJob);
        return 1;
    }
    pOrigin->PrepareResult();
    CTAClient* pClient = pOrigin->GetTAClient();
    if (pClient == nullptr) {
        TALogPrintf(kTALogDebug, "CTAEngine::jobQueueFilter() NULL == pCTAClient");
        return 0;
    }
    if (pClient->FilterCompletionJob(pOrigin)) {
        TALogPrintf(kTALogDebug, "CTAEngine::jobQueueFilter() FilterCompletionJob == TRUE");
        return 1;
    }
    TALogPrintf(kTALogDebug, "CTAEngine::jobQueueFilter() pOriginJob->GetJobQueue()");
    if (!pOrigin->HasJobQueue()) {
        PostCompletionJobNoFilter(pJob);
        TALogPrintf(kTALogDebug, "CTAEngine::jobQueueFilter() Leave");
        return 0;
    }
    CTASkepJobQueue* pQueue = QueryJobQueue(pOrigin->GetJobQueueName());
    if (pQueue != nullptr) {
        pQueue->PostQueuedCompletionJob(pJob);
        pQueue->DelRef();
        TALogPrintf(kTALogDebug, "CTAEngine::jobQueueFilter() pOriginJob->PostQueuedCompletionJob");
        return 1;
    }
    // The engine no longer knows the queue (it is going away): nobody can
    // collect the job there; the creator's reference stays the creator's.
    if (pOrigin->IsJobQueueMerge()) {
        TALogPrintf(kTALogDebug,
                    "CTAEngine::jobQueueFilter() pCTASkepJobQueue->DidMerge() == TRUE");
        return 0;
    }
    TALogPrintf(kTALogDebug, "CTAEngine::jobQueueFilter() Leave");
    return 0;
}

// Options.

void CTAEngine::_set(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    if (IsKey(pszKey, "ConfigXml")) {
        const char* pszText = va_arg(args, const char*);
        ApplyConfigXml(pszText, va_arg(args, int));
    } else if (IsKey(pszKey, "JobNotify")) {
        auto pfn = va_arg(args, qim::verav::PFN_JOBNOTIFY);
        void* pValue = va_arg(args, void*);
        if (pfn == nullptr || m_pfnJobNotify.load() != nullptr) return;
        m_pJobNotifyValue.store(pValue);
        m_pfnJobNotify.store(pfn);
    } else if (IsKey(pszKey, "CheckPoint")) {
        auto pfn = va_arg(args, PFN_CHECKPOINT);
        void* pValue = va_arg(args, void*);
        if (pfn == nullptr || m_pfnCheckPoint.load() != nullptr) return;
        m_pCheckPointValue.store(pValue);
        m_pfnCheckPoint.store(pfn);
    } else if (IsKey(pszKey, "ProXY") || IsKey(pszKey, "ProXYEx")) {
        int nType = va_arg(args, int);
        const char* pszServer = va_arg(args, const char*);
        int nPort = va_arg(args, int) & 0xFFFF;
        bool bAuth = va_arg(args, int) != 0;
        const char* pszUser = va_arg(args, const char*);
        const char* pszPassword = va_arg(args, const char*);
        const char* pszDomain = IsKey(pszKey, "ProXYEx") ? va_arg(args, const char*) : nullptr;
        bool bResolve = va_arg(args, int) != 0;
        const char* pszExclude = va_arg(args, const char*);
        SetProxyHop(0, nType, pszServer, nPort, bAuth, pszUser, pszPassword,
                    IsKey(pszKey, "ProXYEx") ? pszDomain : m_PeerOpt.m_szProxyDomain, bResolve,
                    pszExclude);
    } else if (IsKey(pszKey, "QIMProXY")) {
        int nType = va_arg(args, int);
        const char* pszServer = va_arg(args, const char*);
        int nPort = va_arg(args, int) & 0xFFFF;
        SetProxyHop(1, nType, pszServer, nPort, false, nullptr, nullptr, nullptr, false, nullptr);
    } else if (IsKey(pszKey, "ClusterSiteFilter")) {
        int nId = va_arg(args, int);
        PFN_SITEFILTER pfn = va_arg(args, PFN_SITEFILTER);
        void* pUser1 = va_arg(args, void*);
        void* pUser2 = va_arg(args, void*);
        CAutoLock lock(&m_csClusters);
        CTACluster* pCluster = FindCluster(nId);
        if (pCluster == nullptr) {
            TALogPrintf(kTALogInfo, "CTAEngine::_set ClusterSiteFilter NOT FOUND %d", nId);
            return;
        }
        pCluster->m_pfnSiteFilter = pfn;
        pCluster->m_pFilterUser1 = pUser1;
        pCluster->m_pFilterUser2 = pUser2;
    } else if (IsKey(pszKey, "ClusterPKIKey")) {
        int nKeyType = va_arg(args, int);
        BYTE bSizeIndex = static_cast<BYTE>(va_arg(args, int));
        WriteClusterKeys(nKeyType, bSizeIndex, va_arg(args, int) != 0);
    } else if (IsKey(pszKey, "LogLv")) {
        TALogSetLevel(va_arg(args, int));
    } else if (IsKey(pszKey, "ClientNotify")) {
        m_pfnClientNotify.store(va_arg(args, PFN_CLIENTNOTIFY));
    } else {
        TALogPrintf(kTALogInfo, "CTAEngine::_set NOT FOUND %s", pszKey);
    }
}

void CTAEngine::_get(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    TALogPrintf(kTALogDebug, "CTAEngine::_get, %s", pszKey);
    if (IsKey(pszKey, "Version")) {
        if (int* p = va_arg(args, int*)) *p = kTAEngineVersion;
    } else if (IsKey(pszKey, "ReqBufSize") || IsKey(pszKey, "AnsBufSize")) {
        if (int* p = va_arg(args, int*)) *p = static_cast<int>(GetBufferSize());
    } else if (IsKey(pszKey, "Status")) {
        if (int* p = va_arg(args, int*)) *p = m_bStarted.load() ? 1 : 0;
    } else if (IsKey(pszKey, "ObjClsName")) {
        if (const char** p = va_arg(args, const char**)) *p = "CTAEngine";
    } else if (IsKey(pszKey, "UserCount")) {
        if (int* p = va_arg(args, int*)) *p = 0;
    } else if (IsKey(pszKey, "RSManager")) {
        if (void** p = va_arg(args, void**)) *p = static_cast<CSysRSManager*>(this);
    } else if (IsKey(pszKey, "BytesSend")) {
        if (int* p = va_arg(args, int*)) *p = static_cast<int>(GetTotalSent());
    } else if (IsKey(pszKey, "BytesRecv")) {
        if (int* p = va_arg(args, int*)) *p = static_cast<int>(GetTotalReceived());
    } else if (IsKey(pszKey, "CertByName")) {
        const char* pszName = va_arg(args, const char*);
        void** ppEntry = va_arg(args, void**);
        int* pnLength = va_arg(args, int*);
        const void** ppData = va_arg(args, const void**);
        const SKEP_ROOTCERT* pCert = pszName != nullptr ? FindRootCert(pszName) : nullptr;
        if (pCert == nullptr) return;
        if (ppEntry != nullptr) *ppEntry = const_cast<SKEP_ROOTCERT*>(pCert);
        if (pnLength != nullptr) *pnLength = pCert->nLength;
        if (ppData != nullptr) *ppData = pCert->abKey;
    } else {
        TALogPrintf(kTALogInfo, "CTAEngine::_get NOT FOUND %s", pszKey);
    }
}

void CTAEngine::SetProxyHop(int nHop, int nType, const char* pszServer, int nPort, bool bAuth,
                            const char* pszUser, const char* pszPassword, const char* pszDomain,
                            bool bResolve, const char* pszExclude) {
    auto text = [](const char* psz) { return psz != nullptr ? psz : ""; };
    CAutoLock lock(GetLock());
    SKEP_PEEROPT& opt = m_PeerOpt;
    opt.m_naProxyType[nHop] = nType;
    clibSafeSprintf(opt.m_szaProxyServer[nHop], kProxyServerSize, "%s", text(pszServer));
    opt.m_waProxyPort[nHop] = static_cast<WORD>(nPort);
    if (nHop != 0) return;
    opt.m_baProxyAuth[0] = bAuth ? 1 : 0;
    clibSafeSprintf(opt.m_szaProxyUser[0], kProxyCredentialSize, "%s", text(pszUser));
    clibSafeSprintf(opt.m_szaProxyPassword[0], kProxyCredentialSize, "%s", text(pszPassword));
    if (pszDomain != opt.m_szProxyDomain) {
        clibSafeSprintf(opt.m_szProxyDomain, sizeof(opt.m_szProxyDomain), "%s", text(pszDomain));
    }
    opt.bProxyResolves = bResolve ? 1 : 0;
    clibSafeSprintf(opt.m_szProxyExclude, sizeof(opt.m_szProxyExclude), "%s", text(pszExclude));
}

// Start and stop.

bool CTAEngine::StartupEx(char* pszError, int nSize) {
    SetBufferSize(kTABufferUnit);
    SetPoolParams(0, kMaxPoolBlocks);
    SetHeapQuota(m_nMemoryLimit);
    SetSpreadHeapQuota(m_nPeriMemoryLimit);
    if (!RebuildPools()) {
        if (pszError != nullptr && nSize > 0)
            clibSafeSprintf(pszError, nSize, "%s", kTextPoolsFailed);
        Shutdown();
        return false;
    }
    char szError[256] = "";
    if (!Startup(szError, sizeof(szError))) {
        if (pszError != nullptr && nSize > 0) clibSafeSprintf(pszError, nSize, "%s", szError);
        return false;
    }
    if (!StartDaemon()) {
        if (pszError != nullptr && nSize > 0)
            clibSafeSprintf(pszError, nSize, "%s", kTextDaemonFailed);
        Shutdown();
        return false;
    }
    // The trading model's root certificates check the servers' keys.
    if (m_pTcModel != nullptr && !m_pTcModel->IsStarted() &&
        !m_pTcModel->Startup(szError, sizeof(szError))) {
        TALogPrintf(kTALogError, "CTAEngine::StartupEx CTcCliModel %s", szError);
    }
    TALogPrintf(kTALogDebug, "CTAEngine::StartupEx");
    m_pCompletionQueue = &m_DefaultQueue;
    // The filter first: the groups' first connect steps may finish at once,
    // and only the filter hands them back to their clients.
    m_DefaultQueue.SetFilter(this, &CTAEngine::JobQueueFilter);
    for (auto& entry : m_groups)
        entry.second->ConnectAll();
    m_bStarted.store(true);
    return true;
}

void CTAEngine::ShutdownEx(int nWaitSeconds) {
    for (auto& entry : m_groups)
        entry.second->DisconnectAll();
    StopDaemon(nWaitSeconds);
    std::list<CTAOriginJob*> jobs;
    {
        CAutoLock lock(&m_csTimerJobs);
        jobs.swap(m_timerJobs);
    }
    for (CTAOriginJob* pJob : jobs) {
        auto* pTime = dynamic_cast<CTAJob_Time*>(pJob);
        if (pTime == nullptr || pTime->TakeForDelivery())
            m_DefaultQueue.PostQueuedCompletionJob(pJob);
        pJob->CSkepJob::Release(nullptr, 0);
    }
    std::list<CTAOriginJob*> open;
    {
        CAutoLock lock(&m_csOpenJobs);
        open.swap(m_openJobs);
    }
    for (CTAOriginJob* pJob : open)
        pJob->CSkepJob::Release(nullptr, 0);
    m_pCompletionQueue = nullptr;
    StopThreads(nWaitSeconds);
    m_bStarted.store(false);
    TALogPrintf(kTALogDebug, "CTAEngine::ShutdownEx");
}

// Cluster key files.

void CTAEngine::WriteClusterKeys(int nKeyType, BYTE bSizeIndex, bool bForce) {
    CAutoLock lock(&m_csClusters);
    // Without a home the keys go to the user's own data folder.
    std::string folder = m_strHome;
    if (folder.empty()) {
        clibCreatePrivateDirectories(clibGetUsersDir());
        folder = clibGetUsersDir();
    }
    const std::string generated = folder + "ClusterPKIKey";
    bool bGenerated = false;
    for (CTACluster* pCluster : m_clusters) {
        const std::string target = folder + std::to_string(pCluster->GetId());
        struct stat st;
        if (!bForce && stat(target.c_str(), &st) == 0 && st.st_size > 0) continue;
        if (!bGenerated) {
            CTAClient* pClient = NewClient(RTCLASS(CTAClientMC));
            CTAPeer* pPeer = pClient != nullptr ? NewPeer(pClient) : nullptr;
            if (pPeer != nullptr) {
                pPeer->SetSecurity(nKeyType, bSizeIndex, 0, 0, 0, 0, 0, generated.c_str());
                pPeer->Release(nullptr, 0);
            }
            if (pClient != nullptr) pClient->_release();
            if (pPeer == nullptr) return;
            bGenerated = true;
        }
        if (!CopyOwnerOnly(generated.c_str(), target.c_str()))
            TALogPrintf(kTALogWarning, "ClusterPKIKey %d not written", pCluster->GetId());
    }
    if (bGenerated) unlink(generated.c_str());
}

// The time chain, heartbeat and time-outs.

bool CTAEngine::AddTimerJob(CTAOriginJob* pJob) {
    if (pJob == nullptr) return false;
    pJob->CSkepJob::AddRef(nullptr, 0);
    CAutoLock lock(&m_csTimerJobs);
    m_timerJobs.push_back(pJob);
    return true;
}

void CTAEngine::SweepTimerJobs(int64_t nNowSec) {
    std::list<CTAOriginJob*> jobs;
    {
        CAutoLock lock(&m_csTimerJobs);
        jobs.swap(m_timerJobs);
    }
    std::list<CTAOriginJob*> waiting;
    for (CTAOriginJob* pJob : jobs) {
        auto* pTime = dynamic_cast<CTAJob_Time*>(pJob);
        bool bDue = pTime == nullptr || pTime->IsDue(nNowSec);
        if (!bDue && !pJob->IsCompleted()) {
            waiting.push_back(pJob);
            continue;
        }
        // A cancelled job took its one completion already and was delivered
        // that way: the chain only lets go of it.
        if (pTime == nullptr || pTime->TakeForDelivery())
            m_DefaultQueue.PostQueuedCompletionJob(pJob);
        pJob->CSkepJob::Release(nullptr, 0);
    }
    if (waiting.empty()) return;
    CAutoLock lock(&m_csTimerJobs);
    m_timerJobs.splice(m_timerJobs.end(), waiting);
}

void CTAEngine::AddOpenJob(CTAOriginJob* pJob) {
    if (pJob == nullptr) return;
    pJob->CSkepJob::AddRef(nullptr, 0);
    CAutoLock lock(&m_csOpenJobs);
    m_openJobs.push_back(pJob);
}

void CTAEngine::RemoveOpenJob(CTAOriginJob* pJob) {
    CAutoLock lock(&m_csOpenJobs);
    auto it = std::find(m_openJobs.begin(), m_openJobs.end(), pJob);
    if (it == m_openJobs.end()) return;
    m_openJobs.erase(it);
    lock.Unlock();
    pJob->CSkepJob::Release(nullptr, 0);
}

void CTAEngine::TrackOpenChain(CTAClient* pClient, bool bOpen) {
    if (pClient == nullptr) return;
    CAutoLock lock(&m_csOpenJobs);
    if (bOpen)
        m_openChains.insert(pClient);
    else
        m_openChains.erase(pClient);
}

void CTAEngine::SweepOpenJobs(int64_t nNowSec) {
    std::vector<CTAOriginJob*> due;
    {
        CAutoLock lock(&m_csOpenJobs);
        for (auto it = m_openJobs.begin(); it != m_openJobs.end();) {
            int64_t nStart = (*it)->GetBalanceStart();
            if (nStart + m_Balance.nTimeLimit / 1000 + 1 < nNowSec) {
                due.push_back(*it);
                it = m_openJobs.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (CTAOriginJob* pJob : due) {
        pJob->PostMessage(kTAMsgBalanceDue, 0, 0);  // tracked since its Execute
        pJob->CSkepJob::Release(nullptr, 0);
    }
}

void CTAEngine::OnHeartBeat(void* pArg) {
    TALogPrintf(kTALogDebug, "CTAEngine::OnHeartBeatTimer Enter");
    CSkepCliModel::OnHeartBeat(pArg);
    SweepTimerJobs(static_cast<int64_t>(std::time(nullptr)));
    SweepOpenJobs(static_cast<int64_t>(std::time(nullptr)));
    // The map is filled at configuration time and emptied at clean-up.
    for (auto& entry : m_groups)
        entry.second->CheckConnect(static_cast<int64_t>(std::time(nullptr)), m_nCheckConnect);
    TALogPrintf(kTALogDebug, "CTAEngine::OnHeartBeatTimer Leave");
}

void CTAEngine::CheckJobTimeouts(TClibList<CSkepJob*>* pList) {
    if (pList == nullptr) return;
    std::vector<CSkepJob*> expired;
    {
        CAutoLock lock(GetLock());
        int64_t nNow = clibGetTimeMs();
        TClibPosition pos = pList->GetHeadPosition();
        while (pos != nullptr) {
            TClibPosition posThis = pos;
            CSkepJob* pJob = pList->GetNext(pos);
            auto* pOrigin = dynamic_cast<CTAOriginJob*>(pJob);
            int64_t nOwn = pOrigin != nullptr ? pOrigin->GetJobTimeOut() : m_nJobTimeoutMs;
            if (pJob->m_tTracked >= nNow - nOwn &&
                pJob->m_tTracked >= nNow - static_cast<int64_t>(m_nJobTimeoutMs)) {
                continue;
            }
            pList->RemoveAt(posThis);
            pJob->m_posActive = nullptr;
            expired.push_back(pJob);
        }
    }
    for (CSkepJob* pJob : expired) {
        pJob->OnTimeout();
        pJob->Release(nullptr, 0);
    }
}

// Callbacks.

int CTAEngine::CallCheckPoint(CTAOriginJob* pJob) {
    PFN_CHECKPOINT pfn = m_pfnCheckPoint.load();
    if (pfn == nullptr) return 1;
    try {
        return pfn(m_pCheckPointValue.load(), pJob->ToIJob());
    } catch (...) {
        return 1;
    }
}

void CTAEngine::CallClientNotify(const char* pszEvent, void* pObject) {
    // Counted before the function is read: the unload waits for every call
    // that read it before it was cleared.
    m_nNotifying.fetch_add(1);
    PFN_CLIENTNOTIFY pfn = m_pfnClientNotify.load();
    if (pfn != nullptr) {
        TALogPrintf(kTALogDebug, "RelationModule(0x%p) CallBack, %s:0x%p",
                    reinterpret_cast<void*>(pfn), pszEvent, pObject);
        try {
            pfn(this, 0, pszEvent, pObject);
        } catch (...) {
        }
    }
    m_nNotifying.fetch_sub(1);
}

void CTAEngine::UnloadRelationModule() {
    if (m_hRelationModule == nullptr) return;
    m_pfnClientNotify.store(nullptr);
    while (m_nNotifying.load() != 0)
        std::this_thread::yield();
    FreeLibrary(m_hRelationModule);
    m_hRelationModule = nullptr;
}

// The configuration text as it may be logged.

std::string TAMaskConfigText(const char* pszText, size_t nLength) {
    static const char* const kSecretNames[] = {"password", "loginpass", "pswd"};
    constexpr char kMask[] = "******";
    std::string text(pszText != nullptr ? pszText : "", pszText != nullptr ? nLength : 0);
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string out;
    size_t at = 0;
    auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (at < text.size()) {
        size_t best = std::string::npos, bestLength = 0;
        for (const char* pszName : kSecretNames) {
            for (size_t found = lower.find(pszName, at); found != std::string::npos;
                 found = lower.find(pszName, found + 1)) {
                size_t end = found + std::strlen(pszName);
                if ((found > 0 && isName(lower[found - 1])) ||
                    (end < lower.size() && isName(lower[end]))) {
                    continue;
                }
                if (found < best) {
                    best = found;
                    bestLength = std::strlen(pszName);
                }
                break;
            }
        }
        if (best == std::string::npos) break;
        size_t end = best + bestLength;
        out.append(text, at, end - at);
        at = end;
        size_t p = end;
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
            ++p;
        if (p < text.size() && text[p] == '=') {
            // An attribute: name = "value".
            ++p;
            while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
                ++p;
            if (p < text.size() && (text[p] == '"' || text[p] == '\'')) {
                size_t close = text.find(text[p], p + 1);
                if (close == std::string::npos) close = text.size();
                out.append(text, at, p + 1 - at);
                out += kMask;
                at = close;
            }
        } else if (best > 0 && text[best - 1] == '<') {
            // An element: <name ...>value</name>.
            size_t open = text.find('>', p);
            if (open != std::string::npos && text[open - 1] != '/') {
                size_t close = text.find('<', open + 1);
                if (close == std::string::npos) close = text.size();
                out.append(text, at, open + 1 - at);
                out += kMask;
                at = close;
            }
        }
    }
    out.append(text, at, std::string::npos);
    return out;
}
