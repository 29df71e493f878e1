/*
 * Answers requests from a SQLite store where it can, and fills that store from the answers the
 * network brings. OnSendBefore decides whether a job is answered from the store, joined to an
 * equal one under way, or sent; a sent job is noted in m_mapJob2CInfo, and OnJobAns finds it
 * there, saves the answer and serves the joined jobs. The time answers take, averaged over a batch
 * of requests, switches the weak network mode, in which stale data is handed out first and
 * refreshed afterwards. m_csDb guards the database and its statements, m_csBook the maps and
 * counters, and no method here takes one while holding the other. Database errors are mostly
 * logged and treated as a miss, so requests still go out without a usable store.
 */
#include "SessionManager/DataCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "SessionManager/HQHelpers.h"
#include "SessionManager/HQRecords.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/WallClock.h"
#include "base/clib/DateTime.h"
#include "base/clib/FolderTree.h"
#include "base/clib/Md5.h"
#include "base/clib/SafeFormat.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/Clock.h"

using ::platform::CSQLiteException;
using ::platform::CSQLiteResetGuard;
using ::platform::CSQLiteStmt;
using qim::verav::IJob;

namespace qim::mobile {

namespace {

constexpr int kRefreshJobType = 5;
constexpr int kMaskCountAt = 24;    // 16-bit stock count of a field-mask answer
constexpr int kMaskRecordsAt = 26;  // its records start here
constexpr int kMaskRecordExtra = 68;
// An answer with exactly one record: the 26 bytes before the records plus the 68 fixed bytes of a
// record. The bytes of the masked fields come on top in both sizes.
constexpr int kMaskSingleExtra = 94;
// In milliseconds, like the table below; it applies to functions without an entry and to entries
// of 0.
constexpr int64_t kDefaultTimeout = 2000;
constexpr int kMaxHandOut = 11;
constexpr int kSQLiteConstraint = 19;  // SQLITE_CONSTRAINT, the primary key taken
constexpr int kSQLiteCantOpen = 14;    // SQLITE_CANTOPEN
// Result codes that say the file is no usable database.
constexpr int kSQLiteCorrupt = 11;  // SQLITE_CORRUPT
constexpr int kSQLiteNotADb = 26;   // SQLITE_NOTADB
constexpr char kDbName[] = "CacheData.db";
constexpr char kDamagedSuffix[] = ".damaged-";
// The companions SQLite keeps beside a database, moved with it.
const char* const kDbCompanions[] = {"-journal", "-wal", "-shm"};

const char kSelectKey[] = "SELECT Key,Data FROM t_key_cache WHERE Key=:Key AND Type=:Type;";
const char kInsertKey[] = "INSERT INTO t_key_cache(Key,Type,Data) values (:Key,:Type,:Data);";
const char kUpdateKey[] = "UPDATE t_key_cache SET Data=:Data WHERE Key=:Key AND Type=:Type;";
// SelectRow reads these columns by position, 0 to 3, and serves kSelectByCode as well, so both
// statements must keep the same order.
const char kSelectByKey[] =
    "SELECT AnsData,ReqData,UpdateTime,FullUpdateTime FROM t_defcacheNewEx WHERE MD5=:MD5 AND "
    "ReqNo=:ReqNo;";
// Several requests for one stock can share a CodeKey. SelectRow takes a single step, so the
// descending order makes it return the row updated last.
const char kSelectByCode[] =
    "SELECT AnsData,ReqData,UpdateTime,FullUpdateTime FROM t_defcacheNewEx WHERE "
    "CodeKey=:CodeKey AND ReqNo=:ReqNo ORDER BY UpdateTime DESC;";
// Leaves the answer and the times at their defaults; the row waits for UpdateCache to fill it when
// the answer arrives.
const char kInsertRequest[] =
    "INSERT INTO t_defcacheNewEx(MD5,ReqNo,ReqData,CodeKey,ReqLen) values "
    "(:MD5,:ReqNo,:ReqData,:CodeKey,:ReqLen);";
const char kInsertFull[] =
    "INSERT INTO t_defcacheNewEx(MD5,ReqNo,ReqData,CodeKey,AnsData,UpdateTime,FullUpdateTime, "
    "ReqLen,AnsLen) "
    "values(:MD5,:ReqNo,:ReqData,:CodeKey,:AnsData,:UpdateTime,:FullUpdateTime,:ReqLen,:AnsLen);";
const char kUpdateAnswer[] =
    "UPDATE t_defcacheNewEx SET "
    "AnsData=:AnsData,UpdateTime=:UpdateTime,FullUpdateTime=:FullUpdateTime,AnsLen=:AnsLen  WHERE "
    "MD5=:MD5 AND ReqNo=:ReqNo;";

struct TableDef {
    const char* pszName;
    const char* pszCreate;
};
// The tables of earlier files that are this program's too.
const char* const kLegacyTables[] = {"t_defcache"};
// What the statements need of the tables a file brings along.
struct ColumnProbe {
    const char* pszTable;
    const char* pszSelect;
};
// Preparing such a statement fails if a column is missing, which is the whole test; it is not run.
// A column that a statement above comes to use has to be added here too, or an older file without
// it passes the check.
const ColumnProbe kColumnProbes[] = {
    {"t_defcacheNewEx",
     "SELECT MD5,ReqNo,CodeKey,UpdateTime,FullUpdateTime,ReqData,AnsData,ReqLen,AnsLen FROM "
     "t_defcacheNewEx LIMIT 0;"},
    {"t_key_cache", "SELECT Key,Type,Data FROM t_key_cache LIMIT 0;"},
};

// The names also tell CheckStore which tables belong here. The primary key of t_defcacheNewEx is
// what makes a second insert of the same request fail, and InsertSingleRow relies on that.
const TableDef kTables[] = {
    {"t_defcacheNewEx",
     "CREATE TABLE t_defcacheNewEx(MD5 TEXT NOT NULL,ReqNo TEXT NOT NULL,CodeKey TEXT DEFAULT "
     "'',UpdateTime INTEGER DEFAULT 0,FullUpdateTime INTEGER DEFAULT 0,UsesTimes INTEGER "
     "DEFAULT 1,ReqData BLOB,AnsData BLOB,ReqLen INTEGER DEFAULT 0,AnsLen INTEGER DEFAULT "
     "0,PRIMARY KEY(MD5,ReqNo));"
     "CREATE INDEX index_md5_reqnoEx ON t_defcacheNewEx(MD5 ASC,ReqNo ASC);"
     "CREATE INDEX index_CodeKey_reqnoEx ON t_defcacheNewEx(CodeKey ASC,ReqNo ASC);"},
    {"t_defcacheNew",
     "CREATE TABLE t_defcacheNew(MD5 TEXT NOT NULL,ReqNo TEXT NOT NULL,UpdateTime TEXT DEFAULT "
     "'',FullUpdateTime TEXT DEFAULT '',UsesTimes INTEGER DEFAULT 1,ReqData BLOB,AnsData "
     "BLOB,PRIMARY KEY(MD5,ReqNo));"
     "CREATE INDEX index_md5_reqno ON t_defcacheNew(MD5 ASC,ReqNo ASC);"},
    {"t_key_cache",
     "CREATE TABLE t_key_cache(Key TEXT NOT NULL,Type TEXT DEFAULT '1',Data BLOB,PRIMARY "
     "KEY(Key,Type));"
     "CREATE INDEX index_key_type ON t_key_cache(Key ASC,Type ASC);"},
};

// How long a stored answer counts as fresh, in milliseconds: 600000 is ten minutes. The NeedCache
// setting can replace rows and add new ones.
const struct {
    const char* pszName;
    int64_t nTimeout;
} kDefaultCacheTimes[] = {
    {"CTAJob_Redirect.*", 2000},
    {"4630", 600000},
    {"4631", 600000},
    {"4632", 10000},
    {"4633", 600000},
    {"4640", 30000},
    {"4641", 30000},
    {"4650", 3000},
    {"4651", 4000},
    {"4652", 5000},
    {"4653", 5000},
    {"4654", 30000},
    {"4655", 3000},
    {"4657", 30000},
    {"4658", 600000},
    {"4659", 600000},
    {"4669", 5000},
    {"4670", 30000},
    {"4668", 120000},
};

// Function names may carry colons while the names in the time table use dots, so "A:B" is looked
// up as "A.B".
std::string Dotted(const std::string& strKey) {
    std::string str = strKey;
    for (char& c : str)
        if (c == ':') c = '.';
    return str;
}

// Puts the value together byte by byte, lowest first, so the pointer needs no alignment: 01 02 00
// 00 gives 513.
uint32_t U32At(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// Code "ABC" with setcode 1 and target 0 gives "ABC,1,0". GetHQCacheData searches for exactly this
// text, so its callers must build the key in the same form.
std::string CodeKeyOf(const char* pszCode, int nSetcode, int nTarget) {
    char szCodeKey[96];
    clibSafeSprintf(szCodeKey, sizeof(szCodeKey), "%s,%d,%d", pszCode, nSetcode, nTarget);
    return szCodeKey;
}

// The 32 hex digits of the body's MD5, an underscore and the target. The same body sent to two
// targets thus has two rows, and its answers are not mixed up.
std::string RequestKeyOf(const BYTE* pBody, int nLength, int nTarget) {
    char szHex[33] = {};
    clibMD5HexOfBuffer(pBody, nLength, szHex);
    char szKey[64];
    clibSafeSprintf(szKey, sizeof(szKey), "%s_%d", szHex, nTarget);
    return szKey;
}

const ServiceClassRecord kDataCacheRecord = {"CDataCache", "DataCache",
                                             &CreateServiceOf<CDataCache>};

}  // namespace

const ServiceClassRecord* CDataCache::GetClassRecord() {
    return &kDataCacheRecord;
}

// ---- Construction ------------------------------------------------------------

CDataCache::CDataCache(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "DataCache", kServiceHookLast) {
    // Both times start as now, so requests within the first second still belong to the initial
    // batch number.
    m_nBatchCreate = m_nLastHandOut = NowMs();
    ILocalCfg* pSysCfg = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    int nLogLevel = pSysCfg != nullptr ? pSysCfg->GetInt("Public", "LogLevel", -1, FALSE) : 0;
    if (pAppCore != nullptr)
        m_log.Open(nLogLevel, pAppCore->GetLogPath().Str(), "DataCache.log", false, 0);
    m_bUseNewCache =
        pSysCfg != nullptr && pSysCfg->GetInt("Public", "UserNewCache", -1, FALSE) == 1;

    // Must come before PrepareAnswerStatements, whose statements can be prepared only against an
    // open database that has its tables.
    OpenDatabase();

    // The hooks and the answer statements are set up just for the new cache. The key data works
    // without it, because OpenStore prepares the statements for that.
    if (m_bUseNewCache && pAppCore != nullptr) {
        pAppCore->AddGlobalEventHook(this);
        if (ILocalCfg* pMem = pAppCore->GetMemCacheCfg()) pMem->RegCfgHook(&m_cfgHook);
        PrepareAnswerStatements();
    }
    int nAverage =
        pSysCfg != nullptr ? pSysCfg->GetInt("HQ/ShortLink", "AverageUseTime", -1, FALSE) : 0;
    m_nAverageUseTime = nAverage != 0 ? static_cast<uint32_t>(nAverage) : kDefaultAverageUseTime;
    char szNeedCache[1024] = {};
    if (pSysCfg != nullptr)
        pSysCfg->GetString("Public", "NeedCache", szNeedCache, sizeof(szNeedCache), -1, FALSE);
    BuildCacheTimeTable(szNeedCache);
    HQDataMaintainSvr();
}

// Takes the hooks off first, so that events stop arriving before the maps are emptied and the
// store is closed.
CDataCache::~CDataCache() {
    IAppCore* pAppCore = GetAppCore();
    if (pAppCore != nullptr) {
        pAppCore->DelGlobalEventHook(this);
        if (ILocalCfg* pMem = pAppCore->GetMemCacheCfg()) pMem->UnRegCfgHook(&m_cfgHook);
    }
    {
        CRecursiveMutexLock lock(m_csBook);
        m_mapMerge.clear();
        m_mapJob2CInfo.clear();
        m_mapFrame.clear();
    }
    CRecursiveMutexLock lock(m_csDb);
    CloseStore();
}

void CDataCache::LogSQLite(const CSQLiteException& e) {
    // SQLite操作异常(%s,%d)
    XLOG(XLOG_WARN, e.Code(), "SQLite\xb2\xd9\xd7\xf7\xd2\xec\xb3\xa3(%s,%d)", e.what(), e.Code());
    XLOG_TO(m_log, XLOG_WARN, e.Code(), "SQLite\xb2\xd9\xd7\xf7\xd2\xec\xb3\xa3(%s,%d)", e.what(),
            e.Code());
}

// Opens the store, and if the file turns out damaged, moves it aside and tries once more with a
// new one. Other failures, such as a file that cannot be opened, are logged by OpenStore and leave
// the file where it is, since its content may be good.
void CDataCache::OpenDatabase() {
    IAppCore* pAppCore = GetAppCore();
    std::string strTmp = pAppCore != nullptr ? pAppCore->GetTmpPath().Str() : "";
    // The path is made by plain joining, so the slash has to be there; MoveStoreAside later cuts
    // the file name off again to get the folder.
    if (!strTmp.empty() && strTmp.back() != '/') strTmp += '/';
    m_strDbPath = strTmp + kDbName;
    CRecursiveMutexLock lock(m_csDb);
    // Without a temporary folder there is no place for the file: never the
    // working folder.
    if (strTmp.empty()) {
        LogSQLite(CSQLiteException("no temporary folder", kSQLiteCantOpen));
        return;
    }
    platform::SQLiteUseSerialized();
    std::string strWhy;
    if (OpenStore(strTmp, &strWhy) != StoreOpen::kDamaged) return;
    // A cache: what it held can be fetched again, a store that stays off
    // cannot serve at all.
    const std::string strAside = MoveStoreAside();
    if (strAside.empty()) {
        // 应答缓存%s损坏(%s),无法移走
        XLOG(XLOG_ERROR, 0,
             "\xd3\xa6\xb4\xf0\xbb\xba\xb4\xe6%s\xcb\xf0\xbb\xb5(%s),"
             "\xce\xde\xb7\xa8\xd2\xc6\xd7\xdf",
             m_strDbPath.c_str(), strWhy.c_str());
        return;
    }
    // 应答缓存%s损坏(%s),已移至%s并重建
    XLOG(XLOG_ERROR, 0,
         "\xd3\xa6\xb4\xf0\xbb\xba\xb4\xe6%s\xcb\xf0\xbb\xb5(%s),"
         "\xd2\xd1\xd2\xc6\xd6\xc1%s\xb2\xa2\xd6\xd8\xbd\xa8",
         m_strDbPath.c_str(), strWhy.c_str(), strAside.c_str());
    // Just the damaged case is logged here, because OpenStore has already logged any other
    // failure.
    if (OpenStore(strTmp, &strWhy) == StoreOpen::kDamaged)
        LogSQLite(CSQLiteException(strWhy, kSQLiteCorrupt));
}

// Checks the file before changing anything in it, so that a file that is not this cache's own is
// moved aside as it was found. After kDamaged the database is closed, which MoveStoreAside needs
// before it renames the file.
CDataCache::StoreOpen CDataCache::OpenStore(const std::string& strTmpDir, std::string* pWhy) {
    try {
        m_db.Open(m_strDbPath, kCacheBusyTimeoutMs);
        *pWhy = CheckStore();
        if (!pWhy->empty()) {
            CloseStore();
            return StoreOpen::kDamaged;
        }
        // With this setting SQLite does not wait for data to reach the disk. Writes are quick, but
        // a power failure can damage the file; CheckStore finds that at the next start and the
        // cache begins anew.
        m_db.Exec("PRAGMA synchronous = OFF; ");
        UseTempFolder(strTmpDir);
        CreateTables();
        m_stmtKeySelect.Prepare(m_db, kSelectKey);
        m_stmtKeyInsert.Prepare(m_db, kInsertKey);
        m_stmtKeyUpdate.Prepare(m_db, kUpdateKey);
        return StoreOpen::kReady;
    } catch (const CSQLiteException& e) {
        // Extended SQLite codes carry the primary code in their low byte: 267, a kind of
        // corruption, gives 11 here.
        const int nCode = e.Code() & 0xff;
        if (nCode == kSQLiteCorrupt || nCode == kSQLiteNotADb) {
            *pWhy = e.what();
            CloseStore();
            return StoreOpen::kDamaged;
        }
        LogSQLite(e);
        return StoreOpen::kFailed;
    }
}

// Returns an empty text for a usable store and the reason otherwise. It tests the file's
// structure, then looks for tables that do not belong here, then for missing columns. A newly
// created file has no tables and passes.
std::string CDataCache::CheckStore() {
    {
        CSQLiteStmt check;
        check.Prepare(m_db, "PRAGMA quick_check;");
        const std::string strResult = check.Step() ? check.ColumnText(0) : "";
        if (strResult != "ok") return "quick_check: " + strResult;
    }
    CSQLiteStmt tables;
    tables.Prepare(m_db, "SELECT name FROM sqlite_master WHERE type='table';");
    while (tables.Step()) {
        const std::string strName = tables.ColumnText(0);
        if (strName.rfind("sqlite_", 0) == 0) continue;  // SQLite's own
        bool bOwn = false;
        for (const TableDef& table : kTables)
            bOwn = bOwn || strName == table.pszName;
        for (const char* pszLegacy : kLegacyTables)
            bOwn = bOwn || strName == pszLegacy;
        // One unknown table is enough to have the whole file moved aside. A table added to the
        // program must therefore be listed in kTables, and one that is given up in kLegacyTables,
        // or existing files are discarded at the next start.
        if (!bOwn) return "table " + strName;
    }
    for (const ColumnProbe& probe : kColumnProbes) {
        // A missing table is no defect, as CreateTables adds it later; a table that is there must
        // have the expected columns.
        if (!m_db.TableExists(probe.pszTable)) continue;
        try {
            CSQLiteStmt stmt;
            stmt.Prepare(m_db, probe.pszSelect);
        } catch (const CSQLiteException& e) {
            return e.what();
        }
    }
    return "";
}

void CDataCache::UseTempFolder(const std::string& strTmpDir) {
    // The folder is quoted: a home whose name holds a quote must not break
    // the statement.
    std::string strDir = strTmpDir;
    // The folder is passed without its closing slash, except for the root folder, where the slash
    // is the whole name.
    if (strDir.size() > 1 && strDir.back() == '/') strDir.pop_back();
    try {
        m_db.Exec("PRAGMA temp_store_directory = '" + platform::SQLiteQuote(strDir) + "'");
    } catch (const CSQLiteException& e) {
        // A folder that takes no files: SQLite's default temp store, and no
        // journal file beside the database either.
        LogSQLite(e);
        try {
            m_db.Exec("PRAGMA journal_mode = MEMORY;");
        } catch (const CSQLiteException& eJournal) {
            LogSQLite(eJournal);
        }
    }
}

// Renames the database to its own name with ".damaged-" and the current date, and returns that
// path, or an empty text if the file could not be moved. The database must be closed by then.
std::string CDataCache::MoveStoreAside() {
    const int nDate = clibTimeToDate(static_cast<time_t>(::platform::CurrentClock().WallSeconds()));
    const std::string strAside = m_strDbPath + kDamagedSuffix + std::to_string(nDate);
    // One generation: an earlier one goes, with its companions.
    const std::string strFolder = m_strDbPath.substr(0, m_strDbPath.size() - std::strlen(kDbName));
    // The companions of an earlier damaged file begin with the same name, so this one pattern
    // removes them too.
    clibDeleteFiles(strFolder.c_str(), (std::string(kDbName) + kDamagedSuffix + "*").c_str());
    if (std::rename(m_strDbPath.c_str(), strAside.c_str()) != 0) return "";
    // A journal left beside the new store would be played into it.
    for (const char* pszCompanion : kDbCompanions) {
        const std::string strFrom = m_strDbPath + pszCompanion;
        // A companion that cannot be renamed is deleted instead. If it does not exist, both calls
        // fail without consequence.
        if (std::rename(strFrom.c_str(), (strAside + pszCompanion).c_str()) != 0)
            std::remove(strFrom.c_str());
    }
    return strAside;
}

// The statements go before the connection, because SQLite does not fully close a database that
// still has unfinalized statements. A new statement member has to be added to this list. Callers
// hold m_csDb or, like OpenStore, run under a caller that does.
void CDataCache::CloseStore() {
    for (CSQLiteStmt* pStmt :
         {&m_stmtKeySelect, &m_stmtKeyInsert, &m_stmtKeyUpdate, &m_stmtSelectByKey,
          &m_stmtSelectByCode, &m_stmtInsertRequest, &m_stmtInsertFull, &m_stmtUpdateAnswer})
        pStmt->Finalize();
    m_db.Close();
}

void CDataCache::PrepareAnswerStatements() {
    CRecursiveMutexLock lock(m_csDb);
    try {
        m_stmtSelectByKey.Prepare(m_db, kSelectByKey);
        m_stmtSelectByCode.Prepare(m_db, kSelectByCode);
        m_stmtInsertRequest.Prepare(m_db, kInsertRequest);
        m_stmtInsertFull.Prepare(m_db, kInsertFull);
        m_stmtUpdateAnswer.Prepare(m_db, kUpdateAnswer);
    } catch (const CSQLiteException& e) {
        LogSQLite(e);
    }
}

bool CDataCache::CreateTables() {
    // OpenDatabase already holds this lock when it gets here through OpenStore, which works
    // because the mutex is recursive.
    CRecursiveMutexLock lock(m_csDb);
    for (const TableDef& table : kTables)
        if (!m_db.TableExists(table.pszName)) m_db.Exec(table.pszCreate);
    return true;
}

// Starts from the built-in rows, then applies the setting, so the setting wins. "4651,1500;4700"
// sets 4651 to 1500 ms and adds 4700 with 0, which makes 4700 cacheable and which IsCacheTimeOut
// reads as the default of 2000 ms.
void CDataCache::BuildCacheTimeTable(const char* pszNeedCache) {
    for (const auto& row : kDefaultCacheTimes)
        m_mapCacheTime[row.pszName] = row.nTimeout;
    if (pszNeedCache == nullptr) return;
    TClibArray<TClibStr> items;
    SplitString(pszNeedCache, ";", items);
    for (int i = 0; i < items.GetSize(); ++i) {
        std::string strItem = items[i].Str();
        // An empty item ends the list, and items behind it are not read.
        if (strItem.empty()) break;
        if (strItem.size() > 63) strItem.resize(63);
        size_t nComma = strItem.find(',');
        std::string strName = strItem.substr(0, nComma);
        int64_t nTimeout = nComma != std::string::npos
                               ? std::strtoll(strItem.c_str() + nComma + 1, nullptr, 10)
                               : 0;
        m_mapCacheTime[strName] = nTimeout;
    }
}

// The service is created on first use and its pointer kept. A failed creation is not remembered,
// so the next call tries again.
IDataService* CDataCache::HQDataMaintainSvr() {
    IDataService* pService = m_pHQDataMaintainSvr.load();
    if (pService != nullptr) return pService;
    IAppCore* pAppCore = GetAppCore();
    pService =
        pAppCore != nullptr ? pAppCore->CreateService(nullptr, "HQDataMaintainSvr") : nullptr;
    CORE_VERIFY(m_pHQDataMaintainSvr != NULL || pService != nullptr);
    if (pService != nullptr) m_pHQDataMaintainSvr.store(pService);
    return pService;
}

// ---- Store operations ----------------------------------------------------------

bool CDataCache::SelectRow(CSQLiteStmt& stmt, const char* pszKeyParam, const std::string& strKey,
                           const std::string& strFuncKey, CCacheItem& item) {
    CRecursiveMutexLock lock(m_csDb);
    // The statements are shared by all calls, so each has to be reset on every way out, including
    // exceptions. The column pointers below do not outlive that reset, which is why the data is
    // copied into the item.
    CSQLiteResetGuard reset(stmt);
    try {
        stmt.BindText(pszKeyParam, strKey);
        stmt.BindText(":ReqNo", strFuncKey);
        if (!stmt.Step()) return item.bFound;
        const uint8_t* pData = nullptr;
        int nLength = stmt.ColumnBlobInto(0, &pData);
        // An empty column leaves the item's data alone. A row that InsertRequest made and no
        // answer has filled yet is therefore found, but with an empty ansData.
        if (nLength > 0) item.ansData.assign(pData, pData + nLength);
        nLength = stmt.ColumnBlobInto(1, &pData);
        if (nLength > 0) item.reqData.assign(pData, pData + nLength);
        item.nUpdateTime = stmt.ColumnInt64(2);
        item.nFullUpdateTime = stmt.ColumnInt64(3);
        item.bFound = true;
    } catch (const CSQLiteException& e) {
        LogSQLite(e);
    }
    return item.bFound;
}

// The key and function are noted in the item even if no row is found, because UpdateCache uses
// them to address the row later.
bool CDataCache::QueryCache(CCacheItem& item, const std::string& strKey,
                            const std::string& strFuncKey) {
    item.pCache = this;
    item.strKey = strKey;
    item.strFuncKey = strFuncKey;
    CRecursiveMutexLock lock(m_csDb);
    return SelectRow(m_stmtSelectByKey, ":MD5", strKey, strFuncKey, item);
}

// Finds the latest answer for a stock whatever the exact request was. The item's strKey is not
// filled here, so such an item does not say which row UpdateCache would have to write.
bool CDataCache::QueryCacheByCodeKey(CCacheItem& item, const std::string& strCodeKey,
                                     const std::string& strFuncKey) {
    item.pCache = this;
    item.strFuncKey = strFuncKey;
    CRecursiveMutexLock lock(m_csDb);
    return SelectRow(m_stmtSelectByCode, ":CodeKey", strCodeKey, strFuncKey, item);
}

// Notes the request before its answer is known. UpdateCache changes existing rows and adds none,
// so without this row the answer of a new request would not be kept.
bool CDataCache::InsertRequest(CCacheItem& item, const CCacheInfo& info,
                               const std::string& strFuncKey, const BYTE* pBody, int nLength) {
    item.pCache = this;
    std::string strCodeKey = CodeKeyOf(info.szCode, info.nSetcode, info.nTarget);
    CRecursiveMutexLock lock(m_csDb);
    CSQLiteResetGuard reset(m_stmtInsertRequest);
    try {
        m_stmtInsertRequest.BindText(":MD5", info.szKey);
        m_stmtInsertRequest.BindText(":ReqNo", strFuncKey);
        m_stmtInsertRequest.BindBlob(":ReqData", pBody, nLength);
        m_stmtInsertRequest.BindText(":CodeKey", strCodeKey);
        m_stmtInsertRequest.BindInt(":ReqLen", nLength);
        m_stmtInsertRequest.Execute();
        return m_db.Changes() > 0;
    } catch (const CSQLiteException& e) {
        LogSQLite(e);
        return false;
    }
}

// Writes request and answer in one row with both times set to now. If the key is already taken,
// the insert fails, the error is logged and the result is false.
bool CDataCache::InsertFullData(CCacheItem& item, const std::string& strKey,
                                const std::string& strCodeKey, const std::string& strFuncKey,
                                const std::vector<uint8_t>& reqData,
                                const std::vector<uint8_t>& ansData) {
    item.pCache = this;
    item.nUpdateTime = item.nFullUpdateTime = NowMs();
    CRecursiveMutexLock lock(m_csDb);
    CSQLiteResetGuard reset(m_stmtInsertFull);
    try {
        m_stmtInsertFull.BindText(":MD5", strKey);
        m_stmtInsertFull.BindText(":ReqNo", strFuncKey);
        m_stmtInsertFull.BindBlob(":ReqData", reqData.data(), static_cast<int>(reqData.size()));
        m_stmtInsertFull.BindText(":CodeKey", strCodeKey);
        m_stmtInsertFull.BindBlob(":AnsData", ansData.data(), static_cast<int>(ansData.size()));
        m_stmtInsertFull.BindInt64(":UpdateTime", item.nUpdateTime);
        m_stmtInsertFull.BindInt64(":FullUpdateTime", item.nFullUpdateTime);
        m_stmtInsertFull.BindInt(":ReqLen", static_cast<int>(reqData.size()));
        m_stmtInsertFull.BindInt(":AnsLen", static_cast<int>(ansData.size()));
        m_stmtInsertFull.Execute();
        return m_db.Changes() > 0;
    } catch (const CSQLiteException& e) {
        LogSQLite(e);
        return false;
    }
}

// Returns false just when the row already exists, which tells StoreSplitAnswer to update it. Other
// errors are passed on, so that the caller gives up the remaining records too. The item must
// already carry its strKey and strFuncKey.
bool CDataCache::InsertSingleRow(CCacheItem& item, const std::string& strCodeKey,
                                 const std::vector<uint8_t>& reqData,
                                 const std::vector<uint8_t>& ansData) {
    item.nUpdateTime = item.nFullUpdateTime = NowMs();
    CRecursiveMutexLock lock(m_csDb);
    CSQLiteResetGuard reset(m_stmtInsertFull);
    m_stmtInsertFull.BindText(":MD5", item.strKey);
    m_stmtInsertFull.BindText(":ReqNo", item.strFuncKey);
    m_stmtInsertFull.BindBlob(":ReqData", reqData.data(), static_cast<int>(reqData.size()));
    m_stmtInsertFull.BindText(":CodeKey", strCodeKey);
    m_stmtInsertFull.BindBlob(":AnsData", ansData.data(), static_cast<int>(ansData.size()));
    m_stmtInsertFull.BindInt64(":UpdateTime", item.nUpdateTime);
    m_stmtInsertFull.BindInt64(":FullUpdateTime", item.nFullUpdateTime);
    m_stmtInsertFull.BindInt(":ReqLen", static_cast<int>(reqData.size()));
    m_stmtInsertFull.BindInt(":AnsLen", static_cast<int>(ansData.size()));
    try {
        m_stmtInsertFull.Execute();
    } catch (const CSQLiteException& e) {
        // Masked to the primary code, since a taken primary key may be reported as the extended
        // code 1555, which is 6 * 256 + 19.
        if ((e.Code() & 0xff) == kSQLiteConstraint) return false;  // the row is there
        throw;
    }
    return true;
}

// Writes the item's answer into the row of its key and function; the result is false if there is
// no such row. The full update time is kept if the caller has set one, and otherwise becomes the
// update time.
bool CDataCache::UpdateCache(CCacheItem& item) {
    item.nUpdateTime = NowMs();
    if (item.nFullUpdateTime == 0) item.nFullUpdateTime = item.nUpdateTime;
    CRecursiveMutexLock lock(m_csDb);
    CSQLiteResetGuard reset(m_stmtUpdateAnswer);
    try {
        m_stmtUpdateAnswer.BindBlob(":AnsData", item.ansData.data(),
                                    static_cast<int>(item.ansData.size()));
        m_stmtUpdateAnswer.BindInt64(":UpdateTime", item.nUpdateTime);
        m_stmtUpdateAnswer.BindInt64(":FullUpdateTime", item.nFullUpdateTime);
        m_stmtUpdateAnswer.BindInt(":AnsLen", static_cast<int>(item.ansData.size()));
        m_stmtUpdateAnswer.BindText(":MD5", item.strKey);
        m_stmtUpdateAnswer.BindText(":ReqNo", item.strFuncKey);
        m_stmtUpdateAnswer.Execute();
        return m_db.Changes() > 0;
    } catch (const CSQLiteException& e) {
        LogSQLite(e);
        return false;
    }
}

// Splits an answer for several stocks into rows that look like answers for one stock each, so that
// a later request for one of them is found in the store. For that, the request built here must
// equal, byte for byte, the one a client would send, because the row's key is the MD5 of those
// bytes.
void CDataCache::StoreSplitAnswer(CCacheItem& item, const BYTE* pAnswer, int nLength,
                                  const CCacheInfo& info) {
    const int nFunc = std::atoi(item.strFuncKey.c_str());
    if (nFunc != 4651 && nFunc != 4652) return;
    // The masks and the count lie in the first 26 bytes: nothing is read
    // before they are there.
    if (pAnswer == nullptr || nLength < kMaskRecordsAt) return;
    const int nCount = pAnswer[kMaskCountAt] | pAnswer[kMaskCountAt + 1] << 8;
    // An answer for one stock is not split; OnJobAns stores it whole under its own key.
    if (nCount < 2) return;
    const uint32_t nMaskLow = U32At(pAnswer);
    const uint32_t nMaskHigh = U32At(pAnswer + 4);
    // The masks decide how long a record is. With 40 bytes of fields, a record has 108 bytes and a
    // single answer 134, and record i begins at 26 + 108 * i.
    const int nValueBytes = CountMaskFieldBytes(nMaskLow, nMaskHigh);
    const int nRecord = nValueBytes + kMaskRecordExtra;

    std::vector<uint8_t> single(nValueBytes + kMaskSingleExtra, 0);
    tabytes::Put32(single.data(), nMaskLow);
    tabytes::Put32(single.data() + 4, nMaskHigh);
    tabytes::Put32(single.data() + 20, 1);
    tabytes::Put16(single.data() + 24, 1);
    // The parts that are the same for each stock are filled in once; the loop replaces just the 24
    // bytes that name the stock and the record in the single answer.
    std::vector<uint8_t> request(kHQReqMaskSize, 0);
    tabytes::Put16(request.data(), 4651);
    tabytes::Put32(request.data() + kHQReqMaskLow, nMaskLow);
    tabytes::Put32(request.data() + kHQReqMaskLow + 4, nMaskHigh);
    tabytes::Put16(request.data() + kHQReqMaskCount, 1);

    CRecursiveMutexLock lock(m_csDb);
    try {
        // One transaction covers the whole answer, so the rows appear together or not at all, and
        // SQLite commits once instead of once for each stock.
        platform::CSQLiteTransaction transaction(m_db);
        for (int i = 0; i < nCount; ++i) {
            // The answer's own count is not relied on: each record must lie completely within
            // nLength before it is read. With 3 records of 108 bytes, 350 bytes are needed; at 300
            // the first two fit, the third does not, and the rollback takes back the two rows
            // already written.
            if (static_cast<int64_t>(nLength) <
                kMaskRecordsAt + static_cast<int64_t>(i + 1) * nRecord) {
                transaction.Rollback();
                // 批量数据插入缓存错误,数据回滚 BatchID=%d Key=%s FuncName=%s
                XLOG(XLOG_WARN, 0,
                     "\xc5\xfa\xc1\xbf\xca\xfd\xbe\xdd\xb2\xe5\xc8\xeb\xbb\xba\xb4\xe6\xb4\xed\xce"
                     "\xf3,\xca\xfd\xbe\xdd\xbb\xd8\xb9\xf6 BatchID=%d Key=%s FuncName=%s",
                     info.nBatchID, info.szKey, item.strFuncKey.c_str());
                return;
            }
            const BYTE* pRecord = pAnswer + kMaskRecordsAt + static_cast<int64_t>(i) * nRecord;
            std::memcpy(single.data() + kMaskRecordsAt, pRecord, nRecord);
            std::memcpy(request.data() + kHQReqMaskMarket, pRecord, 24);
            char szCode[kHQCodeSize + 1] = {};
            int nSetcode = 0;
            // The code is read back from the request just built by the function that GetKey also
            // uses, so split rows and ordinary rows get the same form of CodeKey.
            GetHQReqStockCode(4651, request.data(), kHQReqMaskSize, szCode, sizeof(szCode),
                              &nSetcode);
            std::string strKey = RequestKeyOf(request.data(), kHQReqMaskSize, info.nTarget);
            // Inserted as a new row; a row of the same key is updated instead,
            // which is what a lookup first would decide, at the cost of one
            // statement instead of two for the usual new row.
            CCacheItem one;
            one.strKey = strKey;
            one.strFuncKey = "4651";
            if (!InsertSingleRow(one, CodeKeyOf(szCode, nSetcode, info.nTarget), request, single)) {
                one.ansData = single;
                one.nFullUpdateTime = NowMs();
                UpdateCache(one);
            }
        }
        transaction.Commit();
    } catch (const CSQLiteException& e) {
        LogSQLite(e);
    }
}

// ---- Options ---------------------------------------------------------------

void CDataCache::ClearCache() {
    static const char* const kClearTables[] = {"t_defcache", "t_defcacheNew", "t_defcacheNewEx",
                                               "t_key_cache"};
    CRecursiveMutexLock lock(m_csDb);
    for (const char* pszTable : kClearTables) {
        // Each table has its own try block, so an error in one does not keep the others from being
        // emptied. The tables themselves stay, and the prepared statements remain usable.
        try {
            if (m_db.TableExists(pszTable)) m_db.Exec(std::string("delete from ") + pszTable + ";");
        } catch (const CSQLiteException& e) {
            LogSQLite(e);
        }
    }
}

// Looks the pair of key and type up first and then updates or inserts. The inner block resets the
// select before the write begins. Null arguments count as empty texts, and the value is stored
// without its closing zero.
void CDataCache::SetKeyData(const char* pszKey, const char* pszType, const char* pszData) {
    std::string strKey = pszKey != nullptr ? pszKey : "";
    std::string strType = pszType != nullptr ? pszType : "";
    const char* pszValue = pszData != nullptr ? pszData : "";
    CRecursiveMutexLock lock(m_csDb);
    try {
        bool bFound;
        {
            CSQLiteResetGuard reset(m_stmtKeySelect);
            m_stmtKeySelect.BindText(":Key", strKey);
            m_stmtKeySelect.BindText(":Type", strType);
            bFound = m_stmtKeySelect.Step();
        }
        CSQLiteStmt& stmt = bFound ? m_stmtKeyUpdate : m_stmtKeyInsert;
        CSQLiteResetGuard reset(stmt);
        stmt.BindText(":Key", strKey);
        stmt.BindText(":Type", strType);
        stmt.BindBlob(":Data", pszValue, static_cast<int>(std::strlen(pszValue)));
        stmt.Execute();
    } catch (const CSQLiteException& e) {
        LogSQLite(e);
    }
}

// Copies at most nSize raw bytes and adds no closing zero. For an unknown key the buffer is left
// untouched, so the caller has to clear it beforehand to tell the cases apart.
void CDataCache::GetKeyData(const char* pszKey, const char* pszType, char* pBuffer, int nSize) {
    CRecursiveMutexLock lock(m_csDb);
    CSQLiteResetGuard reset(m_stmtKeySelect);
    try {
        m_stmtKeySelect.BindText(":Key", pszKey != nullptr ? pszKey : "");
        m_stmtKeySelect.BindText(":Type", pszType != nullptr ? pszType : "");
        if (!m_stmtKeySelect.Step() || pBuffer == nullptr || nSize <= 0) return;
        const uint8_t* pData = nullptr;
        int nLength = m_stmtKeySelect.ColumnBlobInto(1, &pData);
        if (nLength > nSize) nLength = nSize;
        if (nLength > 0) std::memcpy(pBuffer, pData, nLength);
    } catch (const CSQLiteException& e) {
        LogSQLite(e);
    }
}

// On entry *pnLength is the room in the buffer, on success the size of the answer. A result of 1
// means that nothing was found, a pointer is null or the room is too small, and *pnLength then
// keeps its value. Success with length 0 is possible for a request still without an answer.
int CDataCache::GetHQCacheData(int nFuncID, const char* pszCodeKey, BYTE* pBuffer,
                               uint32_t* pnLength) {
    CCacheItem item;
    QueryCacheByCodeKey(item, pszCodeKey != nullptr ? pszCodeKey : "", std::to_string(nFuncID));
    if (!item.bFound || pnLength == nullptr || pBuffer == nullptr ||
        *pnLength < item.ansData.size())
        return 1;
    if (!item.ansData.empty()) std::memcpy(pBuffer, item.ansData.data(), item.ansData.size());
    *pnLength = static_cast<uint32_t>(item.ansData.size());
    return 0;
}

// The arguments are read by type and order and cannot be checked, so a caller's list must match
// the branch of its key. "GetKeyDataCache" returns 1 whether or not the key was found.
int CDataCache::GetOptV(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return 0;
    if (std::strcmp(pszKey, "GetBatchID") == 0) {
        int32_t* pnBatch = va_arg(args, int32_t*);
        uint32_t nBatch = GenerateBatchID();
        if (pnBatch != nullptr) *pnBatch = static_cast<int32_t>(nBatch);
        return 0;
    }
    if (std::strcmp(pszKey, "GetKeyDataCache") == 0) {
        const char* pszKeyText = va_arg(args, const char*);
        const char* pszType = va_arg(args, const char*);
        char* pBuffer = va_arg(args, char*);
        int nSize = va_arg(args, int);
        GetKeyData(pszKeyText, pszType, pBuffer, nSize);
        return 1;
    }
    if (std::strcmp(pszKey, "GetHQCacheData") == 0) {
        int nFuncID = va_arg(args, int);
        const char* pszCodeKey = va_arg(args, const char*);
        BYTE* pBuffer = va_arg(args, BYTE*);
        uint32_t* pnLength = va_arg(args, uint32_t*);
        return GetHQCacheData(nFuncID, pszCodeKey, pBuffer, pnLength);
    }
    return 0;
}

int CDataCache::SetOptV(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return 0;
    if (std::strcmp(pszKey, "ClearCache") == 0) {
        ClearCache();
        return 0;
    }
    if (std::strcmp(pszKey, "SetKeyDataCache") == 0) {
        const char* pszKeyText = va_arg(args, const char*);
        const char* pszType = va_arg(args, const char*);
        const char* pszData = va_arg(args, const char*);
        SetKeyData(pszKeyText, pszType, pszData);
        return 0;
    }
    return 0;
}

// ---- Request handling --------------------------------------------------------

std::string CDataCache::GetJobFuncKey(IJob* pJob) {
    // The result is the function's name in the store and in the time table; an empty one means
    // that the job is not cached. Redirect jobs give their request number, except kHQFuncRefresh,
    // and InetTQL jobs their name.
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    if (pszClass == nullptr) return "";
    if (std::strcmp(pszClass, "CTAJob_Redirect") == 0) {
        int nReqNo = 0;
        pJob->Get("ReqNo", &nReqNo);
        return nReqNo == kHQFuncRefresh ? "" : std::to_string(nReqNo);
    }
    if (std::strcmp(pszClass, "CTAJob_InetTQL") == 0) {
        const char* pszName = nullptr;
        pJob->Get("Name", &pszName);
        return pszName != nullptr ? pszName : "";
    }
    return "";
}

// A function is cached if the table has its name or a pattern for the part before the first dot:
// "A:B.C" is tried as "A.B.C" and then as "A.*".
bool CDataCache::NeedCacheFunc(const std::string& strFuncKey) {
    std::string strKey = Dotted(strFuncKey);
    if (m_mapCacheTime.count(strKey) != 0) return true;
    return m_mapCacheTime.count(strKey.substr(0, strKey.find('.')) + ".*") != 0;
}

// Takes the function's own time first, then that of its pattern, then the default. With 4000 ms
// for 4651, an answer 4000 ms old is still fresh and one of 4001 ms is stale. For Redirect jobs
// the pattern is the common "CTAJob_Redirect.*" row.
bool CDataCache::IsCacheTimeOut(const char* pszClass, const std::string& strFuncKey,
                                const CCacheItem& item, const CCacheInfo&) {
    std::string strKey = Dotted(strFuncKey);
    std::string strPattern;
    if (pszClass != nullptr && std::strcmp(pszClass, "CTAJob_Redirect") == 0)
        strPattern = "CTAJob_Redirect.*";
    else if (strKey.find('.', 1) != std::string::npos)
        strPattern = strKey.substr(0, strKey.find('.')) + ".*";
    else
        strPattern = strKey;
    int64_t nTimeout = kDefaultTimeout;
    auto it = m_mapCacheTime.find(strKey);
    if (it == m_mapCacheTime.end()) it = m_mapCacheTime.find(strPattern);
    if (it != m_mapCacheTime.end()) nTimeout = it->second;
    if (nTimeout == 0) nTimeout = kDefaultTimeout;
    return nTimeout < NowMs() - item.nUpdateTime;
}

// Fills in the target, the stock and the row key that the later steps use; info.szFuncKey must be
// set before, since it selects how the stock is read from the body. The returned text is just the
// MD5 part, without the target.
std::string CDataCache::GetKey(CCacheInfo& info, HookEvent* pEvent, const BYTE* pBody,
                               int nLength) {
    IJob* pJob = pEvent->pJob;
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    int nTarget = 0;
    if (pszClass != nullptr && std::strcmp(pszClass, "CTAJob_Redirect") == 0)
        pJob->Get("Target", &nTarget);
    info.nTarget = nTarget;
    const int nFunc = std::atoi(info.szFuncKey);
    int nSetcode = 0;
    if (GetHQReqStockCode(nFunc, pBody, nLength, info.szCode, sizeof(info.szCode), &nSetcode))
        info.nSetcode = static_cast<int16_t>(nSetcode);
    std::string strKey = RequestKeyOf(pBody, nLength, nTarget);
    clibSafeSprintf(info.szKey, sizeof(info.szKey), "%s", strKey.c_str());
    return strKey.substr(0, 32);
}

// Requests close together in time share a number. It is kept while the batch is at most 1000 ms
// old or the last request at most 200 ms back, for up to 11 requests. With a batch begun at 0 and
// requests at 900 and 1050, the second still belongs to it, being 150 ms later; one at 1300 starts
// a new batch.
uint32_t CDataCache::GenerateBatchID() {
    CRecursiveMutexLock lock(m_csBook);
    const int64_t nNow = NowMs();
    if ((nNow - m_nBatchCreate <= 1000 || nNow - m_nLastHandOut <= 200) &&
        m_nHandOutCount < kMaxHandOut) {
        m_nLastHandOut = nNow;
        ++m_nHandOutCount;
        return m_nBatchID;
    }
    auto it = m_mapFrame.find(m_nBatchID);
    // The frame of the finished batch goes now if all its sent jobs are answered; otherwise
    // OnJobAns removes it with the last answer.
    if (it != m_mapFrame.end() && it->second->SendNum == it->second->RevcNum) m_mapFrame.erase(it);
    m_nBatchCreate = nNow;
    ++m_nBatchID;
    XLOG_TO(m_log, XLOG_DEBUG, 0, "\xc9\xfa\xb3\xc9\xc5\xfa\xb4\xce\xba\xc5(%d)", m_nBatchID);
    m_nLastHandOut = nNow;
    m_nHandOutCount = 1;
    return m_nBatchID;
}

// A request that names no stock does not count as hidden, nor does any request while the service
// that knows the pages is not available; both then take the normal course.
bool CDataCache::IsHidePageReq(const char*, const CCacheInfo& info, const std::string&) {
    if (info.szCode[0] == '\0') return false;
    IDataService* pService = HQDataMaintainSvr();
    if (pService == nullptr) return false;
    char szStock[64];
    clibSafeSprintf(szStock, sizeof(szStock), "%s,%d", info.szCode, info.nSetcode);
    return pService->GetOpt("IfSubscribeStock", szStock) == 0 &&
           pService->GetOpt("IfCurPageStock", szStock) != 0;
}

// Returns 3 for the first request of its kind, which the caller sends, and 1 for an equal one that
// now waits for the same answer. The batch number is part of the key, so requests of different
// batches are not joined.
int CDataCache::MergeRequest(HookEvent* pEvent, const CCacheInfo& info) {
    char szMerge[160];
    clibSafeSprintf(szMerge, sizeof(szMerge), "%s_%s_%d", info.szKey, info.szFuncKey,
                    static_cast<int>(info.nBatchID));
    CRecursiveMutexLock lock(m_csBook);
    std::shared_ptr<CMergeReqInfo>& pMerge = m_mapMerge[szMerge];
    if (!pMerge) {
        pMerge = std::make_shared<CMergeReqInfo>();
        pMerge->nBatchID = info.nBatchID;
    }
    if (pMerge->bInFlight != 0 && pMerge->nBatchID == info.nBatchID) {
        // The waiting job and its session are held by references of their own, as the caller may
        // let go of both before ProcessAnswer hands out the answer.
        pMerge->jobs.emplace_back(IJobPtr::Share(pEvent->pJob),
                                  ISessionPtr::Share(pEvent->pSession));
        return 1;
    }
    pMerge->bInFlight = 1;
    return 3;
}

// Makes a job that repeats the client's request, so that the client's own job can be answered at
// once with stored data. The caller takes over the reference to the result, which is null if the
// session cannot create the job.
IJob* CDataCache::CreateRefreshJob(ISession* pSession, const std::string& strFuncKey,
                                   const char* pszClass, IJob* pClientJob, const BYTE* pBody,
                                   int nLength) {
    if (pSession == nullptr || pszClass == nullptr) return nullptr;
    IJob* pJob = pSession->CreateJob(pszClass, 0, kRefreshJobType);
    if (pJob == nullptr) return nullptr;
    if (std::strcmp(pszClass, "CTAJob_Redirect") == 0) {
        int nTarget = 0;
        pClientJob->Get("Target", &nTarget);
        pJob->Set("Target", nTarget);
        pJob->Set("ReqNo", std::atoi(strFuncKey.c_str()));
    } else if (std::strcmp(pszClass, "CTAJob_InetTQL") == 0) {
        pJob->Set("Name", strFuncKey.c_str());
    } else {
        CORE_VERIFY(FALSE);
    }
    pJob->Set("Body", pBody, nLength);
    pJob->Set("JobDataString", "{\"CacheReq\":1}");
    return pJob;
}

// Marks the job as answered from the cache. Members already in its JobDataString are kept if that
// is a JSON object; any other text is replaced.
void CDataCache::SetCacheFlag(IJob* pJob) {
    const char* pszData = nullptr;
    pJob->Get("JobDataString", &pszData);
    CJsonRef hData((pszData != nullptr && pszData[0] != '\0')
                       ? JsonParseText(pszData, CP_GBK, CP_GBK)
                       : nullptr);
    if (hData != nullptr && JsonGetType(hData) == JT_OBJECT) {
        JsonSetChild(hData, "CacheFlag", CJsonRef(JsonCreateInt(1)));
        TClibStr strText;
        JsonToText(hData, TRUE, strText);
        pJob->Set("JobDataString", strText.Str());
    } else {
        pJob->Set("JobDataString", "{\"CacheFlag\":1}");
    }
}

void CDataCache::PostAnswer(ISession* pSession, IJob* pJob) {
    SessionMsg msg;
    msg.nKind = SMK_JobAnswer;
    msg.pSession = pSession;
    msg.pJob = pJob;
    pSession->PostMsg(msg, 0);
}

// A result of 0 lets the job go out to the network; 1 means that it has been dealt with here,
// whether answered, joined to another or replaced by a refresh job.
int CDataCache::OnSendBefore(ISession* pSession, HookEvent* pEvent) {
    if (pSession == nullptr) return 0;
    CORE_VERIFY(pEvent != NULL && pEvent->pJob != NULL);
    if (pEvent == nullptr || pEvent->pJob == nullptr) return 0;
    IJob* pJob = pEvent->pJob;
    {
        CRecursiveMutexLock lock(m_csBook);
        if (m_mapJob2CInfo.count(pJob) != 0) return 0;  // our own refresh job
    }
    std::string strFuncKey = GetJobFuncKey(pJob);
    if (strFuncKey.empty() || !m_bUseNewCache || !NeedCacheFunc(strFuncKey)) return 0;
    // Keeps the session alive until the end of the method, which still posts and sends through it
    // after the job has been answered.
    const ISessionPtr sessionRef = ISessionPtr::Share(pSession);

    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    const BYTE* pBodyRaw = nullptr;
    int nLength = 0;
    pJob->Get("Body", &pBodyRaw, &nLength);
    // A copy, because setting the job's Body to the stored answer further down may release the
    // bytes that pBodyRaw points to. A null body or a length below 1 gives an empty one.
    std::vector<uint8_t> body(pBodyRaw,
                              pBodyRaw + (pBodyRaw != nullptr && nLength > 0 ? nLength : 0));
    const BYTE* pBody = body.data();
    nLength = static_cast<int>(body.size());

    CCacheInfo info;
    info.nStartTime = NowMs();
    info.nBatchID = GenerateBatchID();
    clibSafeSprintf(info.szFuncKey, sizeof(info.szFuncKey), "%s", strFuncKey.c_str());
    GetKey(info, pEvent, pBody, nLength);

    const std::shared_ptr<CPageFrameInfo> pFrame = CountInFrame(info);

    CCacheItem item;
    QueryCache(item, info.szKey, strFuncKey);
    item.reqData = body;
    const bool bHidden = IsHidePageReq(pszClass, info, strFuncKey);
    const bool bStale = IsCacheTimeOut(pszClass, strFuncKey, item, info);
    const int nStored = static_cast<int>(item.ansData.size());
    const bool bConnected = pSession->IsConnected();
    const bool bWeak = m_nWeakNetwork.load() == 1;

    // Stored data is the final answer while it is fresh, and also when it is stale but there is no
    // connection to fetch anything newer.
    if (nStored > 0 && !(bStale && bConnected))
        return AnswerFromCache(pSession, pJob, item, bHidden, pFrame.get());

    IJob* pSend = pJob;
    IJobPtr refresh;  // a refresh job made here goes on every road
    bool bRefresh = false;
    // In the weak network mode a page that is not shown does not use the network; it gets the
    // stored data, or an error if there is none.
    if (bHidden && bWeak) return AnswerFromCache(pSession, pJob, item, bHidden, pFrame.get());
    // Reached with stored data just when it is stale, the session is connected and the network is
    // weak. The client gets the stale answer at once, and a refresh job fetches the new one for
    // the store.
    if (!(!bWeak && bConnected) && nStored > 0) {
        if (bConnected)
            refresh = IJobPtr::Adopt(
                CreateRefreshJob(pSession, strFuncKey, pszClass, pJob, pBody, nLength));
        pJob->Set("Body", item.ansData.data(), nStored);
        SetCacheFlag(pJob);
        PostAnswer(pSession, pJob);
        // If no refresh job could be made, the client still has its answer and nothing is left to
        // send.
        if (!refresh) return 1;
        pSend = refresh.Get();
        bRefresh = true;
    }

    HookEvent sendEvent = *pEvent;
    // From here on the event stands for the job that really goes out, so it is the refresh job
    // that is joined or registered and not the client's job, which is already answered.
    sendEvent.pJob = pSend;
    if (MergeRequest(&sendEvent, info) == 1) {
        CRecursiveMutexLock lock(m_csBook);
        ++pFrame->MergeReqNum;
        return 1;
    }
    if (!item.bFound) InsertRequest(item, info, strFuncKey, pBody, nLength);
    {
        CRecursiveMutexLock lock(m_csBook);
        if (bRefresh) ++pFrame->CacheDirectRetNum;
        ++pFrame->SendNum;
        // Registered before the job is sent: the first check of this method then recognises a
        // refresh job that SendJob brings back here, and an early answer already finds its entry.
        m_mapJob2CInfo[pSend] = info;
    }
    if (!bRefresh) return 0;
    if (pSession->SendJob(pSend) != 0) {
        // Never sent: no answer will come to end its bookkeeping.
        CRecursiveMutexLock lock(m_csBook);
        m_mapJob2CInfo.erase(pSend);
        --pFrame->SendNum;
    }
    return 1;
}

// The frame is returned as a shared pointer because OnJobAns may take it out of the map while the
// caller still counts in it.
std::shared_ptr<CPageFrameInfo> CDataCache::CountInFrame(const CCacheInfo& info) {
    CRecursiveMutexLock lock(m_csBook);
    std::shared_ptr<CPageFrameInfo>& slot = m_mapFrame[info.nBatchID];
    if (!slot) {
        slot = std::make_shared<CPageFrameInfo>();
        slot->StartRefresh = static_cast<uint64_t>(info.nStartTime);
        slot->BatchID = info.nBatchID;
    }
    ++slot->JobTotalNum;
    return slot;
}

// Answers the job with what the item holds. A hidden page without stored data gets an error, so
// that the client can tell this from an empty answer. The result is 1, which OnSendBefore passes
// on as dealt with.
int CDataCache::AnswerFromCache(ISession* pSession, IJob* pJob, const CCacheItem& item,
                                bool bHidden, CPageFrameInfo* pFrame) {
    const int nStored = static_cast<int>(item.ansData.size());
    if (bHidden && nStored == 0) {
        // 隐藏页面请求,且无缓存数据
        pJob->Set("ErrInfo",
                  "\xd2\xfe\xb2\xd8\xd2\xb3\xc3\xe6\xc7\xeb\xc7\xf3,\xc7\xd2\xce\xde\xbb\xba"
                  "\xb4\xe6\xca\xfd\xbe\xdd");
        pJob->Set("ErrCode", 200002);
        pJob->Set("ErrType", 102);
    } else {
        pJob->Set("Body", item.ansData.data(), nStored);
    }
    SetCacheFlag(pJob);
    PostAnswer(pSession, pJob);
    CRecursiveMutexLock lock(m_csBook);
    ++pFrame->CacheTimeInRetNum;
    return 1;
}

// ---- Answers -----------------------------------------------------------------

void CDataCache::ProcessAnswer(CCacheItem& item, HookEvent* pEvent, const CCacheInfo& info,
                               const BYTE* pBody, int nLength) {
    // An empty answer leaves the stored data in the item, so jobs waiting for an answer without an
    // error still receive the earlier data.
    if (nLength > 0) {
        item.ansData.assign(pBody, pBody + nLength);
        item.nFullUpdateTime = NowMs();
    }
    int nErrType = 0, nErrCode = 0;
    const char* pszErrInfo = nullptr;
    pEvent->pJob->Get("ErrType", &nErrType);
    pEvent->pJob->Get("ErrCode", &nErrCode);
    pEvent->pJob->Get("ErrInfo", &pszErrInfo);
    std::string strErrInfo = pszErrInfo != nullptr ? pszErrInfo : "";

    // The waiting jobs are taken out of the map under the lock and answered after it is released,
    // so no session is called while m_csBook is held. With the entry erased, the next equal
    // request is sent again.
    std::vector<std::pair<IJobPtr, ISessionPtr>> waiting;
    {
        char szMerge[160];
        // This text must have the same form as the one in MergeRequest, or the waiting jobs are
        // not found and stay without an answer.
        clibSafeSprintf(szMerge, sizeof(szMerge), "%s_%s_%d", info.szKey, info.szFuncKey,
                        static_cast<int>(info.nBatchID));
        CRecursiveMutexLock lock(m_csBook);
        auto it = m_mapMerge.find(szMerge);
        if (it != m_mapMerge.end()) {
            it->second->bInFlight = 0;
            waiting.swap(it->second->jobs);
            m_mapMerge.erase(it);
        }
    }
    for (auto& [pWaiting, pOwner] : waiting) {
        if (nErrType != 0 || nErrCode != 0) {
            pWaiting->Set("ErrType", nErrType);
            pWaiting->Set("ErrCode", nErrCode);
            pWaiting->Set("ErrInfo", strErrInfo.c_str());
        } else {
            pWaiting->Set("Body", item.ansData.data(), static_cast<int>(item.ansData.size()));
        }
        // Each job is answered through the session it came from, which can differ from the one
        // that received this answer.
        PostAnswer(pOwner ? pOwner.Get() : pEvent->pSession, pWaiting.Get());
        pWaiting.Reset();
        pOwner.Reset();
    }
    if (nLength > 0) StoreSplitAnswer(item, pBody, nLength, info);
}

// Handles just the jobs that OnSendBefore registered; others pass untouched. The result is 0 on
// every path, so the client's job goes on its normal way with its answer.
int CDataCache::OnJobAns(ISession* pSession, HookEvent* pEvent) {
    CORE_VERIFY(pEvent != NULL && pEvent->pJob != NULL);
    if (pSession == nullptr || pEvent == nullptr || pEvent->pJob == nullptr) return 0;
    IJob* pJob = pEvent->pJob;
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    if (pszClass == nullptr || (std::strcmp(pszClass, "CTAJob_InetTQL") != 0 &&
                                std::strcmp(pszClass, "CTAJob_Redirect") != 0))
        return 0;
    CCacheInfo info;
    std::shared_ptr<CPageFrameInfo> pFrame;
    {
        CRecursiveMutexLock lock(m_csBook);
        auto it = m_mapJob2CInfo.find(pJob);
        if (it == m_mapJob2CInfo.end()) return 0;
        info = it->second;
        // The entry is removed at once: an answer is counted a single time, and a later job that
        // happens to get the same address is not mistaken for this one.
        m_mapJob2CInfo.erase(it);
        auto frame = m_mapFrame.find(info.nBatchID);
        if (frame != m_mapFrame.end()) pFrame = frame->second;
    }
    if (!m_bUseNewCache) return 0;
    const ISessionPtr sessionRef = ISessionPtr::Share(pSession);
    int nErrType = 0, nErrCode = 0;
    pJob->Get("ErrType", &nErrType);
    pJob->Get("ErrCode", &nErrCode);
    const BYTE* pBody = nullptr;
    int nLength = 0;
    // The body is read just from an answer without an error, so an error neither replaces stored
    // data nor gets split into rows.
    if (nErrType == 0 && nErrCode == 0) pJob->Get("Body", &pBody, &nLength);
    if (pBody == nullptr) nLength = 0;
    const int64_t nNow = NowMs();

    CCacheItem item;
    QueryCache(item, info.szKey, info.szFuncKey);
    ProcessAnswer(item, pEvent, info, pBody, nLength);
    // Must follow ProcessAnswer, which has put the new data and its time into the item.
    if (nLength > 0 && nErrType == 0 && nErrCode == 0) UpdateCache(item);

    if (pFrame) {
        CRecursiveMutexLock lock(m_csBook);
        ++pFrame->RevcNum;
        pFrame->AllReqUseTime += static_cast<uint64_t>(nNow - info.nStartTime);
        // The average runs over the answers of this batch so far: 300, 500 and 700 ms give 1500 /
        // 3 = 500. With a limit of 400 that switches to weak. The division is sound because
        // RevcNum has just been raised.
        const int64_t nAverage = static_cast<int64_t>(pFrame->AllReqUseTime / pFrame->RevcNum);
        const int64_t nLimit = m_nAverageUseTime;
        if (nLimit < nAverage) {
            m_nWeakNetwork.store(1);
            // 请求平均数据超时，切换为弱网络模式(AverageUseTime=%d,BatchID=%d)
            XLOG_TO(
                m_log, XLOG_NOTICE, 0,
                "\xc7\xeb\xc7\xf3\xc6\xbd\xbe\xf9\xca\xfd\xbe\xdd\xb3\xac\xca\xb1\xa3\xac\xc7"
                "\xd0\xbb\xbb\xce\xaa\xc8\xf5\xcd\xf8\xc2\xe7\xc4\xa3\xca\xbd(AverageUseTime=%d,"
                "BatchID=%d)",
                static_cast<int>(m_nAverageUseTime), static_cast<int>(info.nBatchID));
        }
        // All jobs sent so far are answered, so the frame leaves the map; pFrame keeps the object
        // alive for the lines below.
        if (pFrame->RevcNum == pFrame->SendNum) {
            pFrame->RefreshCpl = static_cast<uint64_t>(nNow);
            m_mapFrame.erase(info.nBatchID);
        }
        // Signed: a limit below 50 must not switch the mode off at once.
        if (nLimit - 50 >= nAverage) {
            if (m_nWeakNetwork.load() == 1)
                // 请求平均数据正常，模式恢复正常(AverageUseTime=%d,BatchID=%d)
                XLOG_TO(m_log, XLOG_NOTICE, 0,
                        "\xc7\xeb\xc7\xf3\xc6\xbd\xbe\xf9\xca\xfd\xbe\xdd\xd5\xfd\xb3\xa3\xa3\xac"
                        "\xc4\xa3\xca\xbd\xbb\xd6\xb8\xb4\xd5\xfd\xb3\xa3(AverageUseTime=%d,"
                        "BatchID=%d)",
                        static_cast<int>(m_nAverageUseTime), static_cast<int>(info.nBatchID));
            m_nWeakNetwork.store(0);
        }
    }
    return 0;
}

int CDataCache::OnSessionLoginSuccess(ISession* pSession) {
    // A new login of the session named "HQSession", in upper or lower case, ends the weak mode;
    // the averages measured from then on decide again.
    if (pSession != nullptr && pSession->GetName() != nullptr &&
        strcasecmp(pSession->GetName(), "HQSession") == 0)
        m_nWeakNetwork.store(0);
    return 0;
}

// Lets other parts of the program set the mode through the key "WeakNetwork" in the section
// "Network". The value 1 turns it on, and a null value counts as 0. The next measured average in
// OnJobAns may change it again.
void CDataCache::OnCfgSetValue(ILocalCfg*, const char* pszSection, const char* pszKey,
                               const char* pszValue) {
    if (pszSection == nullptr || pszKey == nullptr) return;
    if (std::strcmp(pszSection, "Network") != 0 || std::strcmp(pszKey, "WeakNetwork") != 0) return;
    CRecursiveMutexLock lock(m_csBook);
    // 通知更改网络模式(WeakNetwork=%s)
    XLOG_TO(m_log, XLOG_NOTICE, 0,
            "\xcd\xa8\xd6\xaa\xb8\xfc\xb8\xc4\xcd\xf8\xc2\xe7\xc4\xa3\xca\xbd(WeakNetwork=%s)",
            pszValue != nullptr ? pszValue : "");
    m_nWeakNetwork.store(pszValue != nullptr ? std::atoi(pszValue) : 0);
}

}  // namespace qim::mobile
