// The own-stock service of the user data ("SelfStockDS"): the user's own
// stock lists ("<code>.blk", GBK, one "<market><code>" or "<market>#<code>"
// line per security, CR LF ends, newest first), the group index
// "blocknew.cfg" (120-byte records: name, code, 20 reserved bytes that other
// writers use for the group's cloud id) and the formula files, all in the
// user folder; the options that edit them; and the synchronisation runs that
// bring each item into step with the user-service servers (named calls
// "ZXG:..." on the service's session, one job in flight at a time).
//
// Files go through one cache per service (path -> last content read or
// written). Writes replace a file whole (CAtomicFile): a failed write leaves
// the old file and the cache as they were and is reported as a failure.
// Every code or file name that becomes a path passes IsSafeItemName first.
//
// Threads: options and SendRequest (the run) come from the main thread and
// from the cloud service; the run's answers arrive on engine threads.
// m_csOptLock serialises the setter options; m_csRunLock guards the run
// (tasks, current index) and is held through each answer's handling;
// m_csFileLock guards the file cache. Lock order: run, option, file.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SelfStockLimits.h"
#include "base/sys/SysApi.h"

class CIXCommon;

namespace qim::mobile {

// Replaces the whole file (a temporary file renamed over it) or changes
// nothing; false on failure.
bool WriteWholeFile(const std::string& path, const std::string& data);

// The group index's record.
constexpr int kGroupRecordSize = 120;
constexpr int kGroupNameSize = 50;
constexpr int kGroupCodeSize = 50;
constexpr int kGroupReservedOffset = 100;
constexpr int kGroupReservedSize = 20;

// A code or file name that may become a path below its folder: 1 to 49
// bytes, no "/", "\\", NUL or control character, not "." or "..".
bool IsSafeItemName(const char* pszName);
bool IsSafeItemName(const std::string& strName);

// The data key of an item's state section "PriChange/Status/<key>": a name
// holding "_" is its own key; "zxg" -> "zxg_1"; "blocknew.cfg" ->
// "blocknew.cfg_2"; any other name + "_3".
std::string MakeDataKey(const char* pszName);

// The list line of a security: "<market><code>\r\n" for markets 0 and 1,
// "<market>#<code>\r\n" above.
std::string MakeListLine(int nMarket, const char* pszCode);

// Whether the list text holds the line (with its CR LF) as a whole line.
bool HasLine(const std::string& strText, const std::string& strLine);

// Drops the later records that repeat a code exactly; an index shorter
// than one record becomes empty.
void RemoveDuplicateGroups(std::string& data);

// An answer of the "ZXG:" functions read in either form: an IX data set,
// or the "[[" JSON form. Every read is bounded by the bytes received.
class CZxgAnswer {
public:
    CZxgAnswer();
    ~CZxgAnswer();
    CZxgAnswer(const CZxgAnswer&) = delete;
    CZxgAnswer& operator=(const CZxgAnswer&) = delete;

    // False when the text is neither form of the function's answer.
    bool Load(const char* pszName, const char* pszAnswer, int nLength);
    int ReturnNo() const;  // -1 before a load
    std::string Message();
    DWORD Rows() const;
    bool Row(DWORD nRow);  // from 1
    // The field's text (at most nSize - 1 bytes); *pbFound whether the row
    // has it.
    std::string Field(const char* pszKey, int nSize, bool* pbFound = nullptr);

private:
    std::vector<char> m_text;
    std::unique_ptr<::CIXCommon> m_ix;
};

// The downloaded data of an item made plain: a list is compressed when
// "IFZip" is 1 or its first 15 characters hold no line end, the index and
// formula files always; compressed data is Base64 of zlib bytes, at most
// 65,536 bytes each way (1 MiB inflated for "PriCS.dat"). 0, or -1 with
// the data unchanged when it does not decode or inflate within that.
int DecodeDownloadData(int nType, const char* pszItem, int nIfZip, std::string& data);

class CSelfStockDS;

// One item of a synchronisation run.
class CSelfStockSyncTask {
public:
    enum Type { kList = 0, kIndex = 1, kFormula = 2 };

    CSelfStockSyncTask() = default;
    ~CSelfStockSyncTask() = default;
    CSelfStockSyncTask(const CSelfStockSyncTask&) = delete;
    CSelfStockSyncTask& operator=(const CSelfStockSyncTask&) = delete;

    void Init(int nType, CSelfStockDS* pService, const std::string& strPath, const char* pszName,
              bool bForceUp, bool bChange, int nMergeDown);
    // Decides for the item: download, upload or done.
    void Start();
    void Download();
    void Upload();
    void SendUpload();
    void OnDownloadAns(const char* pszName, const char* pszAnswer, int nLength);
    void OnUploadAns(const char* pszName, const char* pszAnswer, int nLength);
    void OnJobSuccess(const char* pszClassName, const char* pszName, const char* pszAnswer,
                      int nLength);

    const char* Name() const { return m_szCurentGroup; }
    int Type() const { return m_nType; }

private:
    // OnDownloadAns's last step for the item's kind: a group index or a
    // formula file written, or a list merged, written and noticed; false
    // when the task has ended, or gone on to an upload, on the way.
    bool ApplyDownloadedFile(const std::string& data, const std::string& remark);
    bool ApplyDownloadedList(std::string& data, const std::string& group, bool bAuto);
    // Ends the item (the service goes on with the next).
    void Done(int nCode, const char* pszMessage);
    bool SendTQL(const char* pszFunc, const std::string& strBody);
    std::string StatusText(const char* pszKey, int nSize);
    int StatusInt(const char* pszKey);
    void SetStatus(const char* pszKey, const char* pszValue);
    void SetStatusInt(const char* pszKey, int nValue);
    void BeginRequest(::CIXCommon& ix, const char* pszFunc, std::vector<char>& buffer);

    CSelfStockDS* m_pSelfStockDS = nullptr;  // the owner
    std::string m_strPath;
    std::string m_strFileName;
    bool m_bForceUp = false;
    bool m_bChange = false;
    char m_szCurentGroup[32] = "";
    std::string m_data;
    int m_nMergeDown = 0;
    bool m_bZip = false;
    IAppCore* m_pIAppCore = nullptr;
    ISessionPtr m_pISession;
    int m_nType = kList;
    std::string m_strMD5;
    std::string m_strStatusPath;
};

class CSelfStockDS : public CDataServiceBase, public IMBTimer {
public:
    CSelfStockDS(IMBClient* pClient, IAppCore* pAppCore);
    // Ends a run still in progress (its tasks go) before the base goes.
    ~CSelfStockDS() override;

    // "IfSyncPending" (int*: the run's task count), "SelfStockList" (group,
    // out, size); others: the warning and 1.
    int GetOpt(const char* pszKey, ...) override;
    // Starts a synchronisation run: -1 while one runs, else 0.
    int SendRequest(uint64_t nJobData, const char* pszText, int nFlag) override;
    int SetOptV(const char* pszKey, va_list args) override;
    void OnJobData(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                   const BYTE* pBody, int nLength, uint64_t nValue) override;
    bool OnJobError(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                    int nErrType, const char* pszErrInfo, uint64_t nValue) override;
    void OnTimer(uint32_t nTimerId) override;
    static const ServiceClassRecord* GetClassRecord();

    // --- Files (any thread) ------------------------------------------------
    // The file's content through the cache ("" when missing). A ".blk" path
    // is looked up with its title upper-cased, as given, then lower-cased;
    // a list without its final CR LF gets one (and the file is rewritten).
    std::string ReadFileData(const std::string& strPath);
    // Writes the whole file (an index de-duplicated, a list completed with
    // CR LF) and then the cache; false, with file and cache unchanged, when
    // the file could not be replaced.
    bool WriteFileData(const std::string& strPath, std::string& data);
    // Appends to bytes the CR LF lines of text that it lacks; whether that
    // counts as a change.
    bool MergeListLines(const std::string& strText, std::string& bytes);
    // 1 when the count passes the configured limit (the tip has been sent).
    int CheckCountLimit(const char* pszOperation, const char* pszGroup, int nCount);
    // The display name of a group code.
    std::string GetGroupTitle(const char* pszCode);

    std::string GetUserID();
    void ReportPriChange(const char* pszName, int nChange, int nSync, const char* pszFileName);
    void OnGroupRemoved(const char* pszCode);
    std::string UserFolder();
    // Whether a process-wide read should empty the caches.
    static void InvalidateCaches() { s_bCacheInvalid.store(true); }

    // --- The run (used by its tasks) -----------------------------------------
    void OnTaskDone(CSelfStockSyncTask* pTask, int nCode, const char* pszMessage);
    ILocalCfg* StateCfg() const { return m_pILocalCfgInfo; }
    IDataService* CloudSvc();
    // Sends the job (the service keeps it pending); false when refused.
    bool SendTaskJob(qim::verav::IJob* pJob);
    // The options a run reads (under the option lock).
    bool AutoSync();
    bool QueryVer();
    bool ZipDefault();
    bool AllowUpEmpty();
    bool MergedAfterUp();
    bool SyncPri();
    std::string OID();
    std::string AppendParam();
    // The run's merge flag; they take the (recursive) run lock themselves.
    void SetMergeChanged(bool b);
    bool MergeChanged();
    // Creates a group from a downloaded index record (the option, nested).
    int CreateGroupFromServer(const char* pszName, const char* pszCode);

private:
    struct Args;
    // SetOptV's keys (under m_csOptLock) in two groups: the groups and their
    // stocks, and the synchronisation settings; each answers nothing for a
    // key not its own, leaving args unread.
    std::optional<int> SetGroupOptV(const std::string& key, va_list args);
    std::optional<int> SetSyncOptV(const std::string& key, va_list args) REQUIRES(m_csOptLock);
    int OptCreateGroup(const char* pszName, const char* pszCode);
    int OptDelGroup(const char* pszCode);
    int OptGetAllGroup(char* pszOut, int nOutSize);
    int OptSetAllGroup(const char* pszJson);
    int OptCopyGroup(const char* pszGroup, const char* pszFrom);
    int OptReNameGroup(const char* pszOld, const char* pszNew);
    int OptAddZXG(const char* pszGroup, const char* pszCode, int nMarket);
    int OptAddZxgArr(const char* pszGroup, const char* pszJson);
    int OptDelZXG(const char* pszGroup, const char* pszCode, int nMarket);
    int OptDelAllZXG(const char* pszGroup, int nNotify);
    int OptExistZXG(const char* pszGroup, const char* pszCode, int nMarket);
    int OptGetAllZXG(const char* pszGroup, char* pszOut, int nOutSize);
    int OptGetGroupItemNum(const char* pszGroup, const char* pszMarkets, int* pnCount);
    int OptSetAllZXG(const char* pszGroup, const char* pszJson);
    void SyncIMBClient(IMBClient* pClient);
    int SelfStockList(const char* pszGroup, char* pszOut, int nSize);
    // The list path of a group; "" (with the warning) when the code is
    // refused.
    std::string ListPath(const char* pszGroup);
    std::string IndexPath() { return BlockNewPath(UserFolder()); }

    // Run steps, under m_csRunLock.
    void AddItemTask(int nType, const std::string& strFolder, const std::string& strFileName,
                     const char* pszName) REQUIRES(m_csRunLock);
    void QueryZxgVersion(int nFlag) REQUIRES(m_csRunLock);
    void OnZxgVersionAns(const char* pszName, const char* pszAnswer, int nLength)
        REQUIRES(m_csRunLock);
    // Ends the run at once with a failure local answer.
    void AbortRun(int nCode, const char* pszMessage) REQUIRES(m_csRunLock);
    void ClearTasks() REQUIRES(m_csRunLock);

    ILocalCfg* m_pILocalCfgInfo = nullptr;            // "datacache.json"; the data model's
    bool m_bForceUp GUARDED_BY(m_csOptLock) = false;  // the options' fields: under m_csOptLock
    char m_szUserID[128] = "";
    int m_nMergeDown = 1;
    bool m_bMergeChanged GUARDED_BY(m_csRunLock) = false;
    bool m_bSyncPri = false;
    std::string m_strPriPath;
    bool m_bAutoSync = false;
    int m_nSyncInterval = 60;
    uint32_t m_nTimerID = 0;
    bool m_bHasGroups GUARDED_BY(m_csRunLock) = false;
    bool m_bAllowUpEmpty = false;
    bool m_bLocalChanged = false;
    bool m_bMergedAfterUp = true;
    std::string m_strOID;
    std::string m_strAppendParam;
    bool m_bQueryVer = true;
    bool m_bZipDefault = true;

    std::vector<std::unique_ptr<CSelfStockSyncTask>> m_arSyncTask GUARDED_BY(m_csRunLock);
    std::map<std::string, CSelfStockSyncTask*> m_mapSyncTask GUARDED_BY(m_csRunLock);
    int m_nCurPost GUARDED_BY(m_csRunLock) = 0;
    std::atomic<int> m_nTaskCount{0};  // m_arSyncTask's size, for readers without the lock

    std::map<std::string, std::string> m_mapFileCache GUARDED_BY(m_csFileLock);

    // All three recursive.
    CRITICAL_SECTION m_csRunLock ACQUIRED_BEFORE(m_csOptLock, m_csFileLock);
    CRITICAL_SECTION m_csOptLock ACQUIRED_BEFORE(m_csFileLock);
    CRITICAL_SECTION m_csFileLock;

    static std::atomic<bool> s_bCacheInvalid;
};

// The code of an upload answer of the statistics ("[[code,text]]"): the
// first element of its first row, read from at most its first 1,024 bytes;
// false when that is no number.
bool ReadUploadAnswerCode(const BYTE* pBody, int nLength, int* pnCode);

// One entry of a recently viewed list, [market, code, name, "HH:MM", count]:
// its key "market#code#name", time and count.
struct RecentEntry {
    std::string strKey;
    std::string strTime;
    int nCount = 0;
};
// The entries of a recently viewed list (a GBK JSON array; elements that
// are no arrays read as empty entries); false when the text is no JSON.
bool ReadRecentEntries(const char* pszText, int nLength, std::vector<RecentEntry>* pEntries);

// The behaviour statistics: page visits, commands and start-ups kept as rows
// of "t_behavior_analysis" in "CacheData2.db" of the temporary folder,
// uploaded in compressed batches of at most 200 finished rows, login records
// and recently viewed stocks sent as they come, page rankings answered from
// the same rows. Everything is off (no database, hook or timer) unless the
// system configuration turns "BehaviorAnalysisSync" or "PugCount" on.
// Threads: options and timers on the main thread, upload answers on engine
// threads; m_csStatLock serialises the database work.
class CBehaviorAnalysisSvc : public CDataServiceBase, public IMBTimer {
public:
    CBehaviorAnalysisSvc(IMBClient* pClient, IAppCore* pAppCore);
    // Stops both timers and leaves the sessions before the database goes.
    ~CBehaviorAnalysisSvc() override;
    static const ServiceClassRecord* GetClassRecord();

    // "QueryPugByTime" / "QueryPugByOpNum" (prefix, out, size): the ranking
    // as a JSON array, cut to size - 1 bytes and NUL-ended; 0.
    int GetOpt(const char* pszKey, ...) override;
    int SetOptV(const char* pszKey, va_list args) override;
    void OnJobData(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                   const BYTE* pBody, int nLength, uint64_t nValue) override;
    // A failed upload changes nothing: the rows are collected again later.
    bool OnJobError(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                    int nErrType, const char* pszErrInfo, uint64_t nValue) override;
    int OnSessionLoginSuccess(ISession* pSession) override;
    void OnTimer(uint32_t nTimerId) override;

    bool IsOn() const { return m_bSync.load() || m_bPugCount; }
    uint32_t UploadTimerId() const { return m_nUploadTimer.load(); }
    uint32_t CountTimerId() const { return m_nCountTimer.load(); }
    // Collects and uploads the next batch (the upload timer's work without
    // its interval check).
    void CollectBatch();
    // The next batch as the upload sends it: the finished rows (at most
    // 200, oldest first) as a JSON array of objects, zlib-compressed into
    // *pZipped. The number of rows; 0 (nothing) when none is finished; -1
    // (nothing) when there is no database or reading or compressing
    // failed. The batch's first and last row are kept for the server's
    // answer, which deletes them.
    int BuildBatch(std::string* pZipped);
    // The count timer's work: rows left long enough are finished, the
    // table trimmed.
    void CountPass();
    static std::string DbFileName() { return "CacheData2.db"; }

private:
    void SetUpTable();
    void AddClientOperInfo(const char* pszFuncType, const char* pszPageID, const char* pszPageName,
                           const char* pszFuncID, const char* pszOper, const char* pszParam,
                           int nAction, const char* pszOtherParam, int nPugCount);
    void ClientOperInfo(const char* pszPageID, const char* pszPageName, const char* pszFuncID,
                        const char* pszFuncName, const char* pszOper, const char* pszParam,
                        int nAction, const char* pszOtherParam, int nPugCount);
    void PCClientOperInfo(const char* pszJson);
    void LoginRecord(const char* pszPageID, const char* pszFuncID, const char* pszParam);
    int RecentBrowsing(const char* pszText, int nLength);
    void Ranking(bool bByTime, const char* pszPrefix, char* pszOut, int nSize);
    void UploadBatch(const std::string& json);
    void SendUbaJob(const char* pszName, const std::string& body);
    void OnUploadAnswer(const BYTE* pBody, int nLength);
    void ClearTable();
    std::string Account();
    std::string DeviceID();
    std::string LoginName();
    void SetState(const char* pszKey, int nValue);

    CRITICAL_SECTION m_csStatLock;  // recursive; the database and the fields below
    std::unique_ptr<struct BehaviorDb> m_pDb PT_GUARDED_BY(m_csStatLock);
    int m_iCurMaxIndex GUARDED_BY(m_csStatLock) = 1;
    int m_nBatchStart GUARDED_BY(m_csStatLock) = 0;
    int m_nBatchEnd GUARDED_BY(m_csStatLock) = 0;
    int m_nLastPost GUARDED_BY(m_csStatLock) = 0;
    // Read on the main thread, changed by answers on engine threads too.
    std::atomic<uint32_t> m_nUploadTimer{0};
    std::atomic<uint32_t> m_nCountTimer{0};
    std::atomic<int64_t> m_nLastSyncTime{0};
    ILocalCfg* m_pState = nullptr;  // "datacache.json" of the temporary folder
    std::string m_strAccount;
    // The last "ClientOperInfo" page: PageID, PageName, FuncID, FuncName,
    // Oper, Param, OtherParam and the page id it was recorded under.
    std::string m_aLastPage[8];
    std::atomic<bool> m_bSync{false};
    bool m_bPugCount = false;
    bool m_bHooked = false;
    unsigned m_nCountGap = 1;
    unsigned m_nUpGap = 480;
    std::atomic<int> m_nReConnect{0};
    std::map<std::string, std::string> m_mapLastDesktopPage;  // FuncType -> text
};

}  // namespace qim::mobile
