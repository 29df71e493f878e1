// CDataCache: the data service "DataCache", one process-wide answer cache.
// It keeps the answers of the quote requests that the core's sessions send
// in the SQLite file "CacheData.db" of the temporary folder, answers a
// request that comes again from that file (at once while the stored answer
// is fresh, and also without a connection), holds identical requests of one
// page batch behind the first, stores multi-stock answers as single-stock
// rows, switches weak-network mode by the pages' average answer times, and
// keeps a small key/value store in the same file.
//
// The answer cache works only with "Public"/"UserNewCache" 1; the key store
// and "ClearCache" always work.
//
// A file that is no store of this program (SQLite does not take it as a
// database, "PRAGMA quick_check" finds it damaged, or it holds tables of
// another schema) is moved aside at the start as
// "CacheData.db.damaged-YYYYMMDD" (local date; one such file is kept, an
// earlier one is removed) and the store is made anew, with one error line
// in the core's log. A temporary folder that takes no files leaves SQLite
// its default temp store and keeps the rollback journal in memory, so that
// the store still works there.
//
// Threads: OnSendBefore runs on whichever thread submits a job, OnJobAns on
// engine completion threads, the options on the bridge's callers' threads,
// OnCfgSetValue on the thread that sets the value. Two recursive locks, never
// held together: m_csDb serialises the database and its statements,
// m_csBook the batch counter, the frame, job and merge maps. The
// weak-network flag is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/XLog.h"
#include "base/sys/ThreadSafety.h"
#include "platform/sqlite/SQLiteDb.h"

namespace qim::mobile {

class CDataCache;

// The in-memory image of one row of the answer store.
struct CCacheItem {
    std::string strKey;      // request key: MD5 hex of the body, "_", target
    std::string strFuncKey;  // function key
    int64_t nUpdateTime = 0;
    int64_t nFullUpdateTime = 0;
    std::vector<uint8_t> reqData;
    std::vector<uint8_t> ansData;
    CDataCache* pCache = nullptr;
    bool bFound = false;
};

// The key information of one request.
struct CCacheInfo {
    char szKey[64] = {};
    char szFuncKey[64] = {};
    char szCode[32] = {};
    int16_t nSetcode = 0;
    uint32_t nBatchID = 0;
    int64_t nStartTime = 0;
    uint8_t bBackground = 0;
    int32_t nTarget = 0;
};

// The statistics of one page batch.
struct CPageFrameInfo {
    uint64_t StartRefresh = 0;
    uint64_t RefreshCpl = 0;
    uint32_t CacheDirectRetNum = 0;
    uint32_t CacheTimeInRetNum = 0;
    uint32_t JobTotalNum = 0;
    uint32_t SendNum = 0;
    uint32_t RevcNum = 0;
    uint32_t MergeReqNum = 0;
    uint32_t BatchID = 0;
    uint64_t AllReqUseTime = 0;
};

// Identical requests of one batch waiting for the first one's answer, each
// with the session that sent it (it is answered there, whichever session
// the first request went out on).
struct CMergeReqInfo {
    std::vector<std::pair<IJobPtr, ISessionPtr>> jobs;
    uint8_t bInFlight = 0;
    uint32_t nBatchID = 0;
};

constexpr int kCacheBusyTimeoutMs = 60000;
constexpr uint32_t kDefaultAverageUseTime = 300;

class CDataCache : public CDataServiceBase {
public:
    CDataCache(IMBClient* pClient, IAppCore* pAppCore);
    ~CDataCache() override;

    static const ServiceClassRecord* GetClassRecord();

    // Options: "GetBatchID", "GetKeyDataCache", "GetHQCacheData";
    // "ClearCache", "SetKeyDataCache". Other keys do nothing and give 0.
    int GetOptV(const char* pszKey, va_list args) override;
    int SetOptV(const char* pszKey, va_list args) override;

    // The session hooks.
    int OnSendBefore(ISession* pSession, HookEvent* pEvent) override;
    int OnJobAns(ISession* pSession, HookEvent* pEvent) override;
    int OnSessionLoginSuccess(ISession* pSession) override;
    void OnCfgSetValue(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                       const char* pszValue);

    // The store (database lock inside; false or not found on a SQLite
    // failure, which is logged).
    bool CreateTables();
    bool QueryCache(CCacheItem& item, const std::string& strKey, const std::string& strFuncKey);
    bool QueryCacheByCodeKey(CCacheItem& item, const std::string& strCodeKey,
                             const std::string& strFuncKey);
    bool InsertRequest(CCacheItem& item, const CCacheInfo& info, const std::string& strFuncKey,
                       const BYTE* pBody, int nLength);
    bool InsertFullData(CCacheItem& item, const std::string& strKey, const std::string& strCodeKey,
                        const std::string& strFuncKey, const std::vector<uint8_t>& reqData,
                        const std::vector<uint8_t>& ansData);
    bool UpdateCache(CCacheItem& item);
    // Stores every stock of a 4651/4652 answer of at least two stocks as a
    // single-stock row, all in one transaction; nothing when the answer is
    // shorter than 26 bytes or than its records.
    void StoreSplitAnswer(CCacheItem& item, const BYTE* pAnswer, int nLength,
                          const CCacheInfo& info);

    // Request handling.
    std::string GetJobFuncKey(qim::verav::IJob* pJob);
    bool NeedCacheFunc(const std::string& strFuncKey);
    std::string GetKey(CCacheInfo& info, HookEvent* pEvent, const BYTE* pBody, int nLength);
    uint32_t GenerateBatchID();
    bool IsHidePageReq(const char* pszClass, const CCacheInfo& info, const std::string& strFuncKey);
    bool IsCacheTimeOut(const char* pszClass, const std::string& strFuncKey, const CCacheItem& item,
                        const CCacheInfo& info);
    int MergeRequest(HookEvent* pEvent, const CCacheInfo& info);
    qim::verav::IJob* CreateRefreshJob(ISession* pSession, const std::string& strFuncKey,
                                       const char* pszClass, qim::verav::IJob* pClientJob,
                                       const BYTE* pBody, int nLength);
    void SetCacheFlag(qim::verav::IJob* pJob);
    void ProcessAnswer(CCacheItem& item, HookEvent* pEvent, const CCacheInfo& info,
                       const BYTE* pBody, int nLength);

    // State seen by tests and the bridge.
    int GetWeakNetwork() const { return m_nWeakNetwork.load(); }
    bool IsAnswerCacheOn() const { return m_bUseNewCache; }
    std::string GetDbPath() const { return m_strDbPath; }

private:
    class CacheCfgHook : public CCfgHookBase {
    public:
        explicit CacheCfgHook(CDataCache* pOwner) : CCfgHookBase("DataCache"), m_pOwner(pOwner) {}
        void OnCfgSetValue(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                           const char* pszValue) override {
            m_pOwner->OnCfgSetValue(pCfg, pszSection, pszKey, pszValue);
        }

    private:
        CDataCache* m_pOwner;
    };

    // How an open of the store ended.
    enum class StoreOpen { kReady, kDamaged, kFailed };
    void OpenDatabase();
    // Opens the file and, when it is this program's store (or empty), sets
    // it up and prepares the key statements. kDamaged with the reason when
    // it is no store of this program; kFailed when SQLite fails otherwise
    // (logged, the rest undone). Under m_csDb.
    StoreOpen OpenStore(const std::string& strTmpDir, std::string* pWhy) REQUIRES(m_csDb);
    // "" when the open file is this program's store or empty, else why not.
    std::string CheckStore() REQUIRES(m_csDb);
    void UseTempFolder(const std::string& strTmpDir) REQUIRES(m_csDb);
    // Moves the closed file and its journals aside (see above); the name it
    // went to, or "" when it could not be moved.
    std::string MoveStoreAside();
    // Every statement finalized and the file closed. Under m_csDb.
    void CloseStore() REQUIRES(m_csDb);
    void PrepareAnswerStatements();
    void BuildCacheTimeTable(const char* pszNeedCache);
    void LogSQLite(const ::platform::CSQLiteException& e);
    void ClearCache();
    void SetKeyData(const char* pszKey, const char* pszType, const char* pszData);
    void GetKeyData(const char* pszKey, const char* pszType, char* pBuffer, int nSize);
    int GetHQCacheData(int nFuncID, const char* pszCodeKey, BYTE* pBuffer, uint32_t* pnLength);
    // The row of the key and function through the statement, into the item;
    // whether the item holds a row.
    bool SelectRow(::platform::CSQLiteStmt& stmt, const char* pszKeyParam,
                   const std::string& strKey, const std::string& strFuncKey, CCacheItem& item);
    // The insert full statement for the item's keys without logging a taken
    // key: false when a row of those keys exists; other failures throw.
    bool InsertSingleRow(CCacheItem& item, const std::string& strCodeKey,
                         const std::vector<uint8_t>& reqData, const std::vector<uint8_t>& ansData);
    IDataService* HQDataMaintainSvr();
    void PostAnswer(ISession* pSession, qim::verav::IJob* pJob);
    // OnSendBefore's steps: the job counted in its batch's frame (made when
    // new), and the job answered from the kept answer (or, for a hidden
    // page with none kept, refused) and counted as such (OnSendBefore's 1).
    std::shared_ptr<CPageFrameInfo> CountInFrame(const CCacheInfo& info);
    int AnswerFromCache(ISession* pSession, qim::verav::IJob* pJob, const CCacheItem& item,
                        bool bHidden, CPageFrameInfo* pFrame);

    XLog m_log;  // the cache's own log "DataCache.log"
    bool m_bUseNewCache = false;
    uint32_t m_nAverageUseTime = kDefaultAverageUseTime;
    std::map<std::string, int64_t> m_mapCacheTime;  // set at construction, then read-only
    std::string m_strDbPath;
    CacheCfgHook m_cfgHook{this};
    std::atomic<IDataService*> m_pHQDataMaintainSvr{nullptr};  // not owned

    CRecursiveMutex m_csDb;  // the database and every statement
    ::platform::CSQLiteDb m_db GUARDED_BY(m_csDb);
    ::platform::CSQLiteStmt m_stmtKeySelect GUARDED_BY(m_csDb), m_stmtKeyInsert GUARDED_BY(m_csDb),
        m_stmtKeyUpdate GUARDED_BY(m_csDb);
    ::platform::CSQLiteStmt m_stmtSelectByKey GUARDED_BY(m_csDb),
        m_stmtSelectByCode GUARDED_BY(m_csDb), m_stmtInsertRequest GUARDED_BY(m_csDb),
        m_stmtInsertFull GUARDED_BY(m_csDb), m_stmtUpdateAnswer GUARDED_BY(m_csDb);

    CRecursiveMutex m_csBook;  // the batch counter and the three maps
    uint32_t m_nBatchID GUARDED_BY(m_csBook) = 1;
    int64_t m_nBatchCreate GUARDED_BY(m_csBook) = 0;
    int64_t m_nLastHandOut GUARDED_BY(m_csBook) = 0;
    int m_nHandOutCount GUARDED_BY(m_csBook) = 0;
    std::map<uint32_t, std::shared_ptr<CPageFrameInfo>> m_mapFrame GUARDED_BY(m_csBook);
    std::map<qim::verav::IJob*, CCacheInfo> m_mapJob2CInfo GUARDED_BY(m_csBook);
    std::map<std::string, std::shared_ptr<CMergeReqInfo>> m_mapMerge GUARDED_BY(m_csBook);

    std::atomic<int> m_nWeakNetwork{1};
};

}  // namespace qim::mobile
