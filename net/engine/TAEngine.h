// The network engine: the one object that owns the session model (its I/O
// threads and its timer thread, which also carries the heartbeat), the
// clusters of hosts, the pools of clients, identities and jobs, the named
// completion queues with the default queue, and the engine-wide callbacks.
// The core reaches it only through the facade qim::verav::Engine, made by
// CTAEngine::CreateInstance.
//
// Locks (recursive, never two at once): the queue lock (queue map), the
// cluster lock, the timer-job lock. Callbacks run without any of them held.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/sys/SysApi.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TASkepJobQueue.h"

class CTAEngine;
class CTAClient;
class CTAJob;
class CTcCliModel;
struct TcEventArgs;
class CTAClientGroup;
class CXML;
struct XmlNode;

// Whether the path (relative paths from the folder) names a regular file
// in the folder or below it that neither the file nor any folder on the way
// from the folder may be written by anyone but its owner (the running user
// or root). The resolved path into pszResolved (PATH_MAX bytes).
bool TAIsTrustedFile(const char* pszPath, const char* pszFolder, char* pszResolved);

namespace qim::verav {

// The facade: one reference to its engine.
class Engine final : public IEngine {
public:
    explicit Engine(CTAEngine* pEngine) : m_pEngine(pEngine) {}
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void _release() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    bool StartupEx(char* pszError, int nSize) override;
    void ShutDown(int nWaitSeconds) override;
    void ClearupEx() override;
    IClient* QueryClient(const char* pszGroup) override;
    IClient* CreateClient(const char* pszType, int nClusterId) override;
    IJob* CreateJob(IClient* pClient, const char* pszClass, int nJobType, int nFlags,
                    void* pUserValue, IJobQueue* pQueue) override;
    IJobQueue* QueryJobQueue(const char* pszName) override;
    IJobQueue* CreateJobQueue(const char* pszName, PFN_JOBNOTIFY pfnNotify, void* pUserValue,
                              unsigned char bMerge, int nSync) override;
    IObject* CreateRpcUser(const char* pszVUserData, const char* pszDevice,
                           const char* pszBuildName, const char* pszEthernetIp,
                           const char* pszInternetIp, const char* pszMac,
                           unsigned short wClientType, const char* pszClientVer,
                           unsigned int nServerID, unsigned int nAPSessionID) override;
    void RemoveRpcUser(unsigned int nVUserID) override;
    void ClearRpcUser() override;

    CTAEngine* GetEngine() const { return m_pEngine; }

private:
    ~Engine() = default;
    CTAEngine* m_pEngine;
};

}  // namespace qim::verav

typedef int (*PFN_CHECKPOINT)(void* pUserValue, qim::verav::IJob* pJob);
typedef void (*PFN_CLIENTNOTIFY)(void* pEngine, int nZero, const char* pszEvent, void* pObject);

constexpr int kTAEngineVersion = 10100010;
constexpr DWORD kTABufferUnit = 65536;

class CTAEngine : public CTAEngineBase {
public:
    // The facade over a new engine made from the configuration text (nLength
    // bytes; none when 0), or null. The text reaches the log only with its
    // passwords masked.
    static qim::verav::IEngine* CreateInstance(const char* pszConfig, int nLength,
                                               const char* pszHome, const char* pszLogPrefix);
    // The proxy password the program keeps in the user's keychain, above
    // the engine: it wins over a "Password" still in the configuration,
    // which serves only while the keychain gives none (an older file the
    // keychain could not take). Empty function: none. Asked on whatever
    // thread reads the configuration.
    using ProxyPasswordProvider = std::function<std::string()>;
    static void SetProxyPasswordProvider(ProxyPasswordProvider fn);

    CTAEngine(const char* pszConfig, const char* pszSection, const char* pszHome,
              const char* pszLogPrefix);
    ~CTAEngine() override;

    void _set(const char* pszKey, va_list args);
    void _get(const char* pszKey, va_list args);
    bool StartupEx(char* pszError, int nSize);
    void ShutdownEx(int nWaitSeconds);
    // The facade's release: nobody can collect from the queues any more.
    // Stops the engine and frees every job it still holds (queued, timed,
    // opening) with the references those jobs keep on clients, peers and
    // so on this engine, which could otherwise never reach its destruction.
    void ReleaseQueuedJobs();
    bool IsStarted() const { return m_bStarted.load(); }

    // Factories (null on failure).
    CTAClient* CreateClient(const char* pszType, int nClusterId);
    // Engine jobs and trading call jobs alike (both are CTAJob).
    CTAJob* CreateJob(CTAClient* pClient, const char* pszClass, int nJobType, int nFlags,
                      DWORD_PTR nUserValue, qim::verav::CTASkepJobQueue* pQueue);
    // The event callback of the trading client model: ends a trading login
    // job early at the job event its transaction range names. Returns 0.
    static int OnTcCliModelEvent(CTcCliModel* pModel, void* pObject, int nEvent, DWORD dwUser,
                                 const TcEventArgs* pArgs);
    qim::verav::CTASkepJobQueue* CreateJobQueue(const char* pszName,
                                                qim::verav::PFN_JOBNOTIFY pfnNotify,
                                                void* pUserValue, bool bMerge, bool bSync);
    CTAClient* NewClient(const TARuntimeClass* pClass);

    // A client of the named group for the next call, with one caller
    // reference added; null when the group is unknown or has no ready client.
    CTAClient* QueryClient(const char* pszGroup);

    // Clusters: adds one (replacing an existing one of the id when asked);
    // the existing or new cluster.
    CTACluster* AddCluster(int nId, bool bReplace);
    CTACluster* FindFirstCluster();
    // Asks a quote host how it sees this terminal (command 4072) through
    // the engine's proxies; false with both outputs zero on any failure.
    static bool QueryHostAddress(CTAEngine* pEngine, CTAClient* pClient, const char* pszHost,
                                 WORD nPort, clibIPAddr* pAddr, WORD* pnPort);

    // Configuration: the settings of the "TAEngine" element (at
    // construction), its structured parts (clusters, log, certificates,
    // routes, the relation module) and the option "ConfigXml" (clusters
    // again, replacing those of the same id, the proxies and the trading
    // model's two safety checks of the "TCAPI" element).
    void LoadConfig(const char* pszText, int nLength);
    void ApplyConfigXml(const char* pszText, int nLength);
    // The first route whose call pattern matches: its key text (null for
    // none) and maximum age in seconds (900 for none).
    const char* FindJobRoute(const char* pszCall, int* pnExpire) override;
    int GetCheckConnect() const { return m_nCheckConnect; }
    bool HasClientNotify() const { return m_pfnClientNotify.load() != nullptr; }

    // The time chain's sweep at nNowSec (seconds since 1970): due jobs go to
    // the default queue. Called by the heartbeat; tests give explicit times.
    void SweepTimerJobs(int64_t nNowSec);
    int CallCheckPoint(CTAOriginJob* pJob) override;
    void CallClientNotify(const char* pszEvent, void* pObject) override;

    // Virtual users (see TARpcUser.h).
    CTARpcUserInfo* CreateRpcUser(const char* pszVUserData, const char* pszDevice,
                                  const char* pszBuildName, const char* pszEthernetIp,
                                  const char* pszInternetIp, const char* pszMac, WORD wClientType,
                                  const char* pszClientVer, DWORD nServerID, DWORD nAPSessionID);
    void RemoveRpcUser(DWORD nVUserID);
    void ClearRpcUser();

    // A client group of the configuration by its unique name, or null.
    CTAClientGroup* FindClientGroup(const char* pszGroup);
    // A new client of the same class sharing the client's identity.
    CTAClient* CloneClient(CTAClient* pClient);
    // The job class made for the server pushes of (family, message type,
    // command); family 65535 stands for any family. False when that exact
    // key has a class already. Filled before the engine starts, read only
    // after.
    bool RegisterPushingJobClass(DWORD nFamily, BYTE bSubType, WORD wCommand,
                                 const TARuntimeClass* pClass);
    // Releases the groups' clients and clusters (engine clean-up).
    void ClearClientGroups();

    // CTAEngineBase.
    qim::verav::IEngine* GetFacade() override { return m_pFacade; }
    void FreeRTObject(CRTObject* pObject) override;
    CTAPeer* NewPeer(CTAClient* pClient) override;
    CTAOriginJob* NewJobOfClass(CTAClient* pClient, const TARuntimeClass* pClass,
                                int nFlags) override;
    const TARuntimeClass* FindPushingJobClass(DWORD nFamily, BYTE bSubType, WORD wCommand) override;
    qim::verav::CTASkepJobQueue* GetDefaultQueue() override { return &m_DefaultQueue; }
    qim::verav::CTASkepJobQueue* QueryJobQueue(const char* pszName) override;
    void RemoveJobQueue(qim::verav::CTASkepJobQueue* pQueue) override;
    void PostCompletionJobNoFilter(CSkepJob* pJob) override;
    int FilterJob(CSkepJob* pJob) override;
    bool AddTimerJob(CTAOriginJob* pJob) override;
    void AddOpenJob(CTAOriginJob* pJob) override;
    void RemoveOpenJob(CTAOriginJob* pJob) override;
    void TrackOpenChain(CTAClient* pClient, bool bOpen) override;
    // The open-job sweep at nNowSec: jobs past their balance time get 1102.
    void SweepOpenJobs(int64_t nNowSec);
    const TARuntimeClass* FindJobClass(const char* pszName) override;
    CTACluster* FindCluster(int nId) override;
    int GetJobTimeoutMs() override { return static_cast<int>(m_nJobTimeoutMs); }

    // The session model's hooks.
    void OnHeartBeat(void* pArg) override;
    void CheckJobTimeouts(TClibList<CSkepJob*>* pList) override;

    // Settings read from the configuration.
    int m_nHeartBeatTimeSpan = 20;
    int m_nMinUnit = 16;
    int m_nMaxPeer = -1;
    int m_nMemoryLimit = 375;
    int m_nPeriMemoryLimit = 1500;

private:
    struct JobRoute {
        std::string strCall;
        std::string strKey;
        int nExpire;
    };
    // Empties the queue map: each queue forgets the engine and loses the
    // jobs it holds (which hold it in turn).
    void DropNamedQueues();
    void ReadSettings(const char* pszText);
    // The trading client model of the "TCAPI" section (on by default),
    // with its safety checks on unless the section turns them off.
    void CreateTcCliModel(const char* pszText);
    // The proxy settings of the profile section, read again by "ConfigXml".
    void ReadProxySettings(const char* pszText, int nLength);
    // One hop of the model's proxy settings, which new peers copy.
    void SetProxyHop(int nHop, int nType, const char* pszServer, int nPort, bool bAuth,
                     const char* pszUser, const char* pszPassword, const char* pszDomain,
                     bool bResolve, const char* pszExclude);
    // Loads the library named by the configuration only from the program's
    // own folder, never from a folder or file others may write.
    void LoadRelationModule(const char* pszPath);
    // "ClusterPKIKey": one key pair of the type and size, generated once,
    // copied to the home folder's file of every cluster (its id) that has
    // none yet, or to every cluster's with bForce; the files are the
    // owner's alone.
    void WriteClusterKeys(int nKeyType, BYTE bSizeIndex, bool bForce);
    // The default queue's filter.
    static int JobQueueFilter(CTAEngineBase* pEngine, CSkepJob* pJob);
    void RegisterClasses();
    bool RegisterClassPool(std::map<const TARuntimeClass*, THeapList*>& pools,
                           const TARuntimeClass* pClass);
    // A virtual-user class with its pool.
    bool RegisterPoolsClass(const TARuntimeClass* pClass) {
        return RegisterClassPool(m_mapUserPools, pClass);
    }
    CRTObject* NewFromPool(std::map<const TARuntimeClass*, THeapList*>& pools,
                           const TARuntimeClass* pClass);

    qim::verav::Engine* m_pFacade = nullptr;  // not owned: it owns a reference to this
    CRITICAL_SECTION m_csQueues;
    std::map<std::string, qim::verav::CTASkepJobQueue*> m_mapQueues
        GUARDED_BY(m_csQueues);  // no reference
    qim::verav::CTASkepJobQueue m_DefaultQueue;
    std::atomic<qim::verav::PFN_JOBNOTIFY> m_pfnJobNotify{nullptr};
    std::atomic<void*> m_pJobNotifyValue{nullptr};
    std::atomic<PFN_CHECKPOINT> m_pfnCheckPoint{nullptr};
    std::atomic<void*> m_pCheckPointValue{nullptr};
    std::atomic<PFN_CLIENTNOTIFY> m_pfnClientNotify{nullptr};
    std::map<const TARuntimeClass*, THeapList*> m_mapIdentityPools;
    std::map<const TARuntimeClass*, THeapList*> m_mapClientPools;
    std::map<const TARuntimeClass*, THeapList*> m_mapJobPools;
    THeapList* m_pPeerPool = nullptr;  // "skep-peers"
    CRITICAL_SECTION m_csClusters;
    std::vector<CTACluster*> m_clusters GUARDED_BY(m_csClusters);  // owned
    std::atomic<unsigned> m_nClientId{0};
    CRITICAL_SECTION m_csGroups;
    // Filled while the configuration loads, emptied at clean-up; walked by
    // the heartbeat without the lock.
    std::map<std::string, CTAClientGroup*> m_groups;  // owned
    CRITICAL_SECTION m_csTimerJobs;
    std::list<CTAOriginJob*> m_timerJobs GUARDED_BY(m_csTimerJobs);  // one reference each
    CRITICAL_SECTION m_csOpenJobs;
    std::list<CTAOriginJob*> m_openJobs GUARDED_BY(m_csOpenJobs);  // one reference each
    // Clients with an open connect chain; each lives while its chain does.
    std::set<CTAClient*> m_openChains GUARDED_BY(m_csOpenJobs);
    std::atomic<bool> m_bStarted{false};
    int m_nCheckConnect = 10;
    bool m_bLoadByEntryPoint = false;  // Balance/ByEPID: trading load queries by entry point
    std::vector<JobRoute> m_routes;
    std::map<const TARuntimeClass*, THeapList*> m_mapUserPools;
    // (family, message type, command) to the pushing job class.
    std::map<std::tuple<DWORD, BYTE, WORD>, const TARuntimeClass*> m_mapPushingClasses;
    // One Host element of the remote-call group into the group.
    bool LoadRpcHost(CTAClientGroup* pGroup, CXML& xml, XmlNode* hHost);
    // Unloaded with the engine, once no call into it can start or is running.
    void UnloadRelationModule();
    HMODULE m_hRelationModule = nullptr;
    std::atomic<int> m_nNotifying{0};  // calls of m_pfnClientNotify in flight
    std::string m_strHome;
    std::string m_strLogPrefix;
};

// The configuration text with the values of its password fields (attributes
// or elements named Password, LoginPass or PSWD, any case) replaced by
// asterisks: the form in which it may be logged.
std::string TAMaskConfigText(const char* pszText, size_t nLength);
