// The cloud service of the user data ("CloudSvc"): keeps the own-stock
// list, the group index, the group lists and the indicators in step with
// the cloud store of the user-service servers. Each request to synchronise
// one item becomes a task (CCloudSyncTask) of one kind: upload, download of
// one item, download by data types, or delete. The service queues the
// tasks and runs them one after another on its client's session; every
// answer finds its task again by the task's request number, which travels
// as the job's value.
//
// The state of every item (changed, in step, its cloud id and version, the
// MD5 of the last upload, failures) lives in "datacache.json" of the core's
// temporary folder under "PriChange/Status/<item key>". Local files are
// read and written only through the own-stock service's cache
// (ReadFileData/WriteFileData).
//
// Threads: options and Run come from the main thread; answers arrive on
// engine threads. m_csLock (recursive) guards the queue, the task map and
// the key maps; it is held while RunTasks starts a task, so a task's first
// request goes out under it. The flags are atomics, read without the lock.
// The task record itself has no lock: one step of a task runs at a time.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/LocalCfg.h"
#include "base/sys/SysApi.h"
#include "data/json/JsonRef.h"

struct JsonNode;

namespace qim::mobile {

// Task kinds.
enum CloudTaskKind {
    kCloudUpload = 0,
    kCloudDownloadOne = 1,
    kCloudDownloadTypes = 2,
    kCloudDelete = 3,
};

// Data types of the cloud items.
enum CloudDataType {
    kCloudIndicator = 0,
    kCloudOwnStocks = 1,
    kCloudGroups = 2,
    kCloudBlock = 3,
    kCloudTypeCount = 7,  // 4 to 6 have no local source here
};

// Seconds after an item's download in which its change is taken for the
// download's own write.
constexpr int64_t kCloudJustDownSeconds = 3;

// The limits of an upload's "Data" and of the texts sent plain.
constexpr size_t kCloudDataLimit = 6144;
constexpr size_t kCloudPlainLimit = 1024;

// The key of an item: a name whose next-to-last character is "_" (and a
// type other than 0) is already one; "zxg" -> "zxg_1", "blocknew.cfg" ->
// "blocknew.cfg_2" whatever the type; type -1 -> "<name>_3"; else
// "<name>_<type>".
std::string MakeItemKey(const char* pszName, int nType);

// Whether the user may use the cloud: not "guest", not an id starting with
// "E", "G" or "NA:", none holding "QimAssistantDefaultCloudUser".
bool IsCloudUser(const char* pszUserID);

// The display name of a data type (GBK); "" outside 0 to 6.
const char* CloudTypeName(int nType);

// The local file an item of a server-given title may use: "zxg.blk" for
// "zxg", "blocknew.cfg" for the groups, "<title>.blk" for a block,
// "ZBSJXXXXXX<title>.blk" for an indicator. "" (refused) when the title
// fails IsSafeItemName or the type has no local file.
std::string CloudFileName(int nType, const std::string& strTitle);

// The outcome of comparing a list with its last synchronised copy.
struct CItemListDiff {
    bool bReordered = false;           // the surviving items changed order
    bool bFrontAdd = false;            // the added items lie in front of the surviving ones
    std::vector<std::string> added;    // in the current list's order; none when reordered
    std::vector<std::string> removed;  // in the last list's order
};

// Compares the last list with the current one, items as exact bytes
// (empty items are ignored).
CItemListDiff CompareItemLists(const std::vector<std::string>& last,
                               const std::vector<std::string>& current);

// The group index's records as block-group items: the compact JSON array
// [code, name, cloud id] of each whole 120-byte record, in order.
std::vector<std::string> GroupIndexItems(const std::string& index);

// The CR LF lines of a list text (pieces of SplitString; a text without
// lines gives none).
std::vector<std::string> ListTextLines(const std::string& text);

// Base64 to bytes, and Base64 of zlib bytes to the plain text (bounded);
// false when a step fails. An empty result is valid data.
bool CloudDecodeBase64(const std::string& text, std::string* pOut);
bool CloudDecodeZipBase64(const std::string& text, std::string* pOut);

// Appends to the local bytes the short lines (under 14 bytes) of the text
// that they do not hold, in the text's order; true when one was added.
bool MergeLines(const std::string& text, std::string& local);

// Seconds of a "YYYY-MM-DD HH:MM:SS" text read as local time; 0 when it
// has another shape.
int64_t CloudTimeOf(const std::string& text);

// What a cloud push of the user's other clients names.
struct CCloudPushItem {
    bool bNamed = false;  // it has a "content" object
    int nDataType = 0;
    bool bDelete = false;  // "DeleteFlag" 1
    std::string title;     // the item's title ("zxg" for the own stocks' group)
    std::string key;       // its state key
    std::string fileName;  // its own file in the user folder; "" when the title names none
    std::string content;   // the push's "content", compact
    std::string version;   // the store's version of the item ("" when not given)
};

// The push's "type" (0 when the body does not parse); a cloud push (4)
// fills *pItem.
int ReadCloudPush(const char* pszBody, int nLength, CCloudPushItem* pItem);

class CCloudSvc;
class CSelfStockDS;
class CZxgAnswer;

// One synchronisation of one item in one direction. Steps return 0 when
// the task was accepted or a job was sent (the task waits for its answer)
// and 1 when it was refused or nothing could be sent (the task is dropped).
class CCloudSyncTask {
public:
    // The client gets a reference, released by the destructor.
    CCloudSyncTask(CCloudSvc* pDataSvc, IMBClient* pClient, IAppCore* pAppCore, uint64_t dwReqNo);
    ~CCloudSyncTask();
    CCloudSyncTask(const CCloudSyncTask&) = delete;
    CCloudSyncTask& operator=(const CCloudSyncTask&) = delete;

    int SetTaskInfo(const char* pszInfo, int nTaskType, bool bIncremental);
    int RunTask();
    // "<type name>[<Title>]同步成功" of the type (-1: the task's own).
    std::string GetDoneText(int nType);

    // --- Upload preparation ---------------------------------------------
    int PrepareIndicator(const char* pszInfo);
    int PrepareGroupsFull();
    int PrepareGroupsDelta();
    int PrepareBlockFull();
    int PrepareBlockDelta();

    // --- Requests and the upload answer ---------------------------------
    int UploadStep();
    // The next file transfer after one was answered.
    int NextFile();
    int SendCloudData();
    int SendIncremental();
    int QueryDetail(bool bVersionFirst);
    int DeleteCloud();
    int OnCloudDataAns(const char* pszName, const char* pszAnswer, int nLength);

    // --- The delete and incremental answers ------------------------------
    // Drops the item's state when the server took the delete; finishes the
    // task.
    int OnDeleteAns(const char* pszName, const char* pszAnswer, int nLength);
    // Applies the item's cloud content to its own file and the last
    // synchronised copy (content that does not decode, or a file other than
    // the item's own, writes nothing); finishes the task.
    int OnIncrementalAns(const char* pszName, const char* pszAnswer, int nLength);

    // --- The download answer ---------------------------------------------
    // Takes, merges or outvotes each item of a detail-query answer; rows
    // whose data does not decode or whose file name is not the item's own
    // change nothing. Finishes the task.
    int OnQueryDetailAns(const char* pszName, const char* pszAnswer, int nLength);

    // The request bodies as sent (also what the tests compare).
    std::string CloudDataBody(bool* pbFits);
    std::string IncrementalBody();
    std::string QueryDetailBody(bool bVersionFirst, bool* pbFits);
    std::string DeleteBody();

    // The description's member as text ("" when missing or null).
    std::string InfoText(const char* pszKey);
    int InfoInt(const char* pszKey);
    std::string InfoJson();  // the description, compact

    bool m_bFinished = false;
    std::string m_strResult;
    std::string m_strDataID;
    int m_nDataType = 0;
    int m_nTaskType = 0;
    std::string m_strTitle;
    std::string m_strKey;
    std::string m_strStatusPath;
    int m_nFileIndex = 0;
    uint64_t ReqNo() const { return m_dwReqNo; }

private:
    int CheckLimits();
    int SetUpDownload();
    int SetUpDelete();
    void ResetRun();
    // A refused answer: m_strResult = "<message>(<number>)"; the message (at
    // most 63 characters).
    std::string RecordRefusal(CZxgAnswer& reader, bool bRead, int nReturn);
    void Tip(const std::string& text);
    // Records a size refusal: "ExceedMax" under automatic synchronisation
    // and the item as in step.
    void RefuseTooLarge(const std::string& strFileName);
    // The difference object of an incremental upload into "Content"."Data".
    int FinishDelta(const std::string& sort, const std::string& add, const std::string& del,
                    bool bFrontAdd);
    void SetKeys(const std::string& strTitle, int nType);
    // One row of a download answer (the reader stands on it).
    void DownloadItem(CZxgAnswer& reader, std::set<std::string>& keys, int nForceDown,
                      bool bFirstRun, bool bDownCase);
    std::string StateText(const char* pszKey, int nSize = 64);
    int StateInt(const char* pszKey);
    void SetStateText(const char* pszKey, const char* pszValue, bool bFlush);
    void SetStateInt(const char* pszKey, int nValue, bool bFlush);
    std::string UserID();
    // "Files" and "LastChangeTime" put into "Content"; its compact text.
    std::string ContentText();
    bool SendNamed(const char* pszFunc, const std::string& strBody);
    void SetInfoText(const char* pszKey, const std::string& value);
    void SetInfoInt(const char* pszKey, int nValue);
    void SetInfoBool(const char* pszKey, bool bValue);
    JsonNode* Content();  // the description's "Content" object (created), no reference

    CJsonRef m_jsonDataInfo;
    CJsonRef m_jsonUpFiles;
    CJsonRef m_jsonCloudFiles;
    CCloudSvc* m_pDataSvc;  // the owner
    IMBClientPtr m_pIMBClient;
    IAppCore* m_pIAppCore;  // not owned
    uint64_t m_dwReqNo;
    std::string m_szMD5;
    bool m_bIncremental = false;
    bool m_bForceUpAll = false;
};

class CCloudSvc : public CDataServiceBase, public IMBTimer {
public:
    CCloudSvc(IMBClient* pClient, IAppCore* pAppCore);
    // Stops the timer and destroys the tasks still queued.
    ~CCloudSvc() override;
    static const ServiceClassRecord* GetClassRecord();

    // "AutoSyncPriData", "LoginSyncCmp", "LocalChange", "OnTimeBatchCmp"
    // (int*), "LastSyncTime" (buffer, size), "AllowUpEmpty" (int, sets);
    // 0 for every key.
    int GetOpt(const char* pszKey, ...) override;
    int SetOptV(const char* pszKey, va_list args) override;
    // Run: the job data; then the queue unless the text is "DirectRet".
    int SendRequest(uint64_t nJobData, const char* pszText, int nFlag) override;
    int OnJobAns(ISession* pSession, HookEvent* pEvent) override;
    void OnJobData(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                   const BYTE* pBody, int nLength, uint64_t nValue) override;
    bool OnJobError(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                    int nErrType, const char* pszErrInfo, uint64_t nValue) override;
    int OnSessionLoginSuccess(ISession* pSession) override;
    void OnTimer(uint32_t nTimerId) override;

    // 0 queued, 1 refused.
    int AddSyncTask(const char* pszInfo, int nTaskType);

    // --- What starts a synchronisation (0 started, 1 refused) -------------
    // Queues the download of every item (after the uploads of the groups
    // and own stocks in incremental mode); refused while a batch runs.
    int DownAllData(bool bDownZXG, int nForceDown, const char* pszDataTypes);
    // Queues the upload of the own stocks, the groups and every block; one
    // "UpAllData" local answer ends the run.
    int UpAllData(bool bUpZXG, bool bForce);
    int FirstLoginSync(int nValue);
    // One tick's rescan of "datacache.json": queues at most 11 counted
    // uploads of items changed more than 2 seconds ago, and deletes still
    // pending; the number of counted uploads.
    int RescanItemStates();
    // The same over a state text.
    int RescanStateText(const char* pszText);
    // A push of the user's other clients: 4 for a cloud push (taken or
    // ignored), 0 when it does not parse, else its "type".
    int OnCloudPush(const char* pszBody, int nLength);
    // Takes up the pushes held back while this client's own download or
    // upload of the item was recent (see OnCloudPush); the timer calls it.
    // The number taken up.
    int RetryDeferredPushes();
    // Before a forced download: the state of items the server no longer has
    // is dropped (the own stocks' kept), blocks gone from the server's
    // groups are queued for deletion. The state is rewritten in one locked
    // edit, after the deletes are queued (queuing takes m_csLock).
    void CleanUpCloudData(CZxgAnswer& reader, bool bKeepState);
    void RunTasks();
    void OnTaskAns(uint64_t nReqNo, const char* pszClassName, const char* pszName,
                   const char* pData, int nLength, int nErrCode, const char* pszErrInfo);

    // --- The state of the items (any thread) ----------------------------
    void SetPriInfo(const char* pszKey, int nChange, int nSync, const char* pszFileName);
    // A change a download answer records itself (a merged list or a group
    // the store lacks, to go up): made by the running task, not during it,
    // so no pending mark keeps the item changed after its upload.
    void SetSyncOwnChange(const char* pszKey, const char* pszFileName);
    bool IsBlockCode(const char* pszName, bool bReload);
    std::string GetGroupName(const char* pszCode);
    std::string ReadUserFile(const std::string& strPath);
    bool WriteUserFile(const std::string& strPath, std::string& data);
    int64_t GetServerNow();
    // The end of a download by data types: resets the failure count when
    // it succeeded, else counts one more failure (returned).
    int EndFirstSync(bool bSucceeded);
    // After a first or forced download: every local group without a state
    // file, or unknown to the answer, is marked changed.
    void CompleteLocalGroups(bool bFirstRun, int nForceDown, const std::set<std::string>& keys);
    // Removes the item's member of "PriChange/Status" in one locked edit of
    // the state (EditCfgText), so other threads' changes made meanwhile stay.
    void RemoveItemState(const std::string& strKey);
    std::string UserFolder();
    std::string TmpFolder();
    ILocalCfg* StateCfg() const { return m_pILocalCfgInfo; }
    CSelfStockDS* SelfStock();

    // --- What the tasks read and record ----------------------------------
    // Local clock seconds of the item's last download or write-back, and
    // of this client's own last upload (0 when none).
    int64_t DownTime(const std::string& strKey);
    // Also forgets what the download wrote: its content is unknown.
    void SetDownTime(const std::string& strKey);
    // What the download wrote to the item's file (its path and MD5): a
    // change notice that finds the file so is the write's own echo.
    void SetDownContent(const std::string& strKey, const std::string& strPath,
                        const std::string& strMd5);
    // The item's file differs from what its last download wrote.
    bool EditedSinceDownload(const std::string& strKey);
    int64_t SyncDataKeyTime(const std::string& strKey);
    // Local clock seconds of the last delete of the item pushed here.
    int64_t DeletePushedTime(const std::string& strKey);
    std::string UserIDOption();
    std::string OID();
    std::string AppendParam();
    std::string UpAllLastTitle();
    void SetUpAllErr(const std::string& text);
    bool AutoSync() const { return m_bAutoSyncPriData.load(); }
    bool AllowUpEmpty() const { return m_bAllowUpEmpty.load(); }
    bool TaskRunning() const { return m_bTaskRunning.load(); }
    bool AnonyClient() const { return m_bAnonyClient.load(); }
    uint32_t TimerID() const { return m_nTimerID.load(); }
    size_t QueuedTasks();
    int SendTaskJob(qim::verav::IJob* pJob, uint64_t nReqNo) { return SendJob(pJob, nReqNo); }
    void PostTaskNotify(const char* pszBody, const char* pszName, const char* pszContentType,
                        int nCode, const char* pszErrInfo, bool bSetError) {
        PostLocalNotify(pszBody, pszName, pszContentType, nCode, pszErrInfo, bSetError);
    }
    // The local clock in whole seconds.
    static int64_t LocalNow();

private:
    // SetOptV's keys in three groups: the items' queue and states, the
    // account's identity, and the synchronisation runs; each answers
    // nothing for a key not its own, leaving args unread.
    std::optional<int> SetItemOptV(const char* pszKey, va_list args);
    std::optional<int> SetAccountOptV(const char* pszKey, va_list args);
    std::optional<int> RunSyncOptV(const char* pszKey, va_list args);
    // SetPriInfo's steps; a pending mark only when allowed.
    void RecordState(const char* pszKey, int nChange, int nSync, const char* pszFileName,
                     bool bMayMarkPending);
    void SetAutoSync(int nValue);
    void ConnectExit();
    int SetDataInfo(const char* pszText, bool bMB);
    int SetRunFirstSync(const char* pszCode);
    // Ends the task whose answer came (under m_csLock); resumes the queue.
    void EndTask(uint64_t nReqNo) REQUIRES(m_csLock);
    // A client and not anonymous.
    bool HasCloudClient();
    // The own-stock service's synchronisation run: an upload, or for a push
    // the download of the other client's list.
    void RunOwnStockSync(bool bPushed);
    // The "UpAllData" local answer; the run's last title cleared.
    void EndUpAllRun();
    // Unlinks the block's own file of the user folder, in any case.
    void RemovePushedBlockFile(const std::string& strTitle);
    // The batch-complete marks when the queue ran empty (under m_csLock).
    void MarkBatchDoneIfEmpty() REQUIRES(m_csLock);
    // What one item's state asks of a rescan: nothing, a task queued, or an
    // upload queued that counts against the tick's limit.
    enum class RescanStep { kNone, kQueued, kCounted };
    // One member of "PriChange/Status" rescanned; *pbPending is set when
    // the item holds a change not yet synchronised.
    RescanStep RescanItem(JsonNode* pMember, int64_t tNow, bool bIncremental, int64_t nDelay,
                          bool* pbPending);

    CRITICAL_SECTION m_csLock;  // recursive

    std::atomic<bool> m_bTaskRunning{false};
    std::atomic<bool> m_bFirstSyncStarted{false};
    std::atomic<bool> m_bLocalChange{false};
    std::atomic<bool> m_bAutoSyncPriData{false};
    std::atomic<bool> m_bLoginSyncCmp{true};
    std::atomic<bool> m_bAnonyClient{true};
    std::atomic<bool> m_bOnTimeBatchCmp{true};
    std::atomic<bool> m_bAllowUpEmpty{false};
    std::atomic<bool> m_bUseIncrementalSync{false};
    std::atomic<uint32_t> m_nTimerID{0};
    std::atomic<uint32_t> m_nChangeDelay{2};

    CJsonRef m_jsonSetDataInfo GUARDED_BY(m_csLock);
    std::deque<uint64_t> m_lstTaskReqNo GUARDED_BY(m_csLock);  // new at the front
    std::map<uint64_t, std::unique_ptr<CCloudSyncTask>> m_mapTask GUARDED_BY(m_csLock);
    std::map<std::string, int64_t> m_mapDownTime GUARDED_BY(m_csLock);
    std::map<std::string, int64_t> m_mapSyncDataKey GUARDED_BY(m_csLock);
    std::map<std::string, int> m_mapPending GUARDED_BY(m_csLock);
    std::map<std::string, int> m_mapFirstSync GUARDED_BY(m_csLock);
    std::string m_arrBlockGroups GUARDED_BY(m_csLock);
    std::string m_szUserID GUARDED_BY(m_csLock);
    std::string m_strOID GUARDED_BY(m_csLock);
    std::string m_strAppendParam GUARDED_BY(m_csLock);
    std::string m_strUpAllLastTitle GUARDED_BY(m_csLock);
    std::string m_strUpAllErr GUARDED_BY(m_csLock);
    std::string m_strBeforeGroup GUARDED_BY(m_csLock);
    int m_nFirstSyncTimes GUARDED_BY(m_csLock) = 0;
    // Item key to the path and MD5 its last download wrote; m_csLock.
    std::map<std::string, std::pair<std::string, std::string>> m_mapDownContent;
    std::map<std::string, int64_t> m_mapDeletePushed GUARDED_BY(m_csLock);
    // Item key to the last push held back by the echo rules; m_csLock.
    std::map<std::string, std::string> m_mapDeferredPush;

    ILocalCfg* m_pILocalCfgInfo = nullptr;  // "datacache.json"; the data model's
};

}  // namespace qim::mobile
