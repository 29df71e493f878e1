// The answer of a cloud detail query: for each item the server's copy
// replaces the local file, is merged with it, or loses against a newer
// local change that goes up once more; then the state is recorded.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/CloudJson.h"
#include "SessionManager/CloudTexts.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/SelfStockLimits.h"
#include "SessionManager/XLog.h"
#include "base/sys/Lock.h"

namespace qim::mobile {

namespace {

// 数据下载应答(FileName=%s,ForceDown=%d,FirstRun=%d,Ans=%s)
constexpr char kLogDownAns[] =
    "\xca\xfd\xbe\xdd\xcf\xc2\xd4\xd8\xd3\xa6\xb4\xf0(FileName=%s,ForceDown=%d,FirstRun=%d,Ans=%s)";
// 数据下载失败(%s)[%s]
constexpr char kLogDownFailed[] = "\xca\xfd\xbe\xdd\xcf\xc2\xd4\xd8\xca\xa7\xb0\xdc(%s)[%s]";
// 初始同步失败[Times=%d]
constexpr char kLogFirstFailed[] = "\xb3\xf5\xca\xbc\xcd\xac\xb2\xbd\xca\xa7\xb0\xdc[Times=%d]";
// 初始同步成功
constexpr char kLogFirstDone[] = "\xb3\xf5\xca\xbc\xcd\xac\xb2\xbd\xb3\xc9\xb9\xa6";
// 手动模式下, 合并下载后,上传一次[iFroceDownAll =%d]
constexpr char kLogManualUp[] =
    "\xca\xd6\xb6\xaf\xc4\xa3\xca\xbd\xcf\xc2, "
    "\xba\xcf\xb2\xa2\xcf\xc2\xd4\xd8\xba\xf3,\xc9\xcf\xb4\xab\xd2\xbb\xb4\xce[iFroceDownAll =%d]";
// 有历史数据上传未完成,放弃同步,下载(FileName=%s,Data=%s)
constexpr char kLogExceedMax[] =
    "\xd3\xd0\xc0\xfa\xca\xb7\xca\xfd\xbe\xdd\xc9\xcf\xb4\xab\xce\xb4\xcd\xea\xb3\xc9,"
    "\xb7\xc5\xc6\xfa\xcd\xac\xb2\xbd,\xcf\xc2\xd4\xd8(FileName=%s,Data=%s)";
// 数据解析失败(Data=%s)
constexpr char kLogBadContent[] = "\xca\xfd\xbe\xdd\xbd\xe2\xce\xf6\xca\xa7\xb0\xdc(Data=%s)";
// 数据下载Item(Title=%s,strKey=%s,SvrUpdateTime=%s,LastChangeTime=%s,Change=%d,Sunc=%d)
constexpr char kLogItem[] =
    "\xca\xfd\xbe\xdd\xcf\xc2\xd4\xd8Item(Title=%s,strKey=%s,SvrUpdateTime=%s,LastChangeTime=%s,"
    "Change=%d,Sunc=%d)";
// 合并下载,上传一次(Change=%d,Sync=%d,FirstRun=%d,FroceDownAll=%d)
constexpr char kLogBlockMergeUp[] =
    "\xba\xcf\xb2\xa2\xcf\xc2\xd4\xd8,\xc9\xcf\xb4\xab\xd2\xbb\xb4\xce(Change=%d,Sync=%d,FirstRun=%"
    "d,FroceDownAll=%d)";
// 板块数据从云端合并更新(%s)
constexpr char kLogBlockMerged[] =
    "\xb0\xe5\xbf\xe9\xca\xfd\xbe\xdd\xb4\xd3\xd4\xc6\xb6\xcb\xba\xcf\xb2\xa2\xb8\xfc\xd0\xc2(%s)";
// 板块数据从云端覆盖更新(%s)
constexpr char kLogBlockTaken[] =
    "\xb0\xe5\xbf\xe9\xca\xfd\xbe\xdd\xb4\xd3\xd4\xc6\xb6\xcb\xb8\xb2\xb8\xc7\xb8\xfc\xd0\xc2(%s)";
// 在和服务器同步之前,本地修改了数据,且是最后修改的,则上传一次
constexpr char kLogBlockLocalWins[] =
    "\xd4\xda\xba\xcd\xb7\xfe\xce\xf1\xc6\xf7\xcd\xac\xb2\xbd\xd6\xae\xc7\xb0,"
    "\xb1\xbe\xb5\xd8\xd0\xde\xb8\xc4\xc1\xcb\xca\xfd\xbe\xdd,"
    "\xc7\xd2\xca\xc7\xd7\xee\xba\xf3\xd0\xde\xb8\xc4\xb5\xc4,"
    "\xd4\xf2\xc9\xcf\xb4\xab\xd2\xbb\xb4\xce";
// 分组数据合并,则上传一次(Change=%d,Sync=%d,FirstRun=%d,FroceDownAll=%d)
constexpr char kLogGroupsMergeUp[] =
    "\xb7\xd6\xd7\xe9\xca\xfd\xbe\xdd\xba\xcf\xb2\xa2,\xd4\xf2\xc9\xcf\xb4\xab\xd2\xbb\xb4\xce("
    "Change=%d,Sync=%d,FirstRun=%d,FroceDownAll=%d)";
// 分组数据本地和云端合并更新(bMerge=%d)
constexpr char kLogGroupsMerged[] =
    "\xb7\xd6\xd7\xe9\xca\xfd\xbe\xdd\xb1\xbe\xb5\xd8\xba\xcd\xd4\xc6\xb6\xcb\xba\xcf\xb2\xa2\xb8"
    "\xfc\xd0\xc2(bMerge=%d)";
// 分组数据从云端更新
constexpr char kLogGroupsTaken[] =
    "\xb7\xd6\xd7\xe9\xca\xfd\xbe\xdd\xb4\xd3\xd4\xc6\xb6\xcb\xb8\xfc\xd0\xc2";
// 在和服务器同步之前,本地修改了数据, 且是最后修改的,则上传一次
constexpr char kLogGroupsLocalWins[] =
    "\xd4\xda\xba\xcd\xb7\xfe\xce\xf1\xc6\xf7\xcd\xac\xb2\xbd\xd6\xae\xc7\xb0,"
    "\xb1\xbe\xb5\xd8\xd0\xde\xb8\xc4\xc1\xcb\xca\xfd\xbe\xdd, "
    "\xc7\xd2\xca\xc7\xd7\xee\xba\xf3\xd0\xde\xb8\xc4\xb5\xc4,"
    "\xd4\xf2\xc9\xcf\xb4\xab\xd2\xbb\xb4\xce";
// 分组数据从云端更新Ex
constexpr char kLogGroupsTakenEx[] =
    "\xb7\xd6\xd7\xe9\xca\xfd\xbe\xdd\xb4\xd3\xd4\xc6\xb6\xcb\xb8\xfc\xd0\xc2"
    "Ex";
// 在和服务器同步之前,本地修改了数据, 且是最后修改的,则上传一次(Title=%s)
constexpr char kLogIndicatorLocalWins[] =
    "\xd4\xda\xba\xcd\xb7\xfe\xce\xf1\xc6\xf7\xcd\xac\xb2\xbd\xd6\xae\xc7\xb0,"
    "\xb1\xbe\xb5\xd8\xd0\xde\xb8\xc4\xc1\xcb\xca\xfd\xbe\xdd, "
    "\xc7\xd2\xca\xc7\xd7\xee\xba\xf3\xd0\xde\xb8\xc4\xb5\xc4,"
    "\xd4\xf2\xc9\xcf\xb4\xab\xd2\xbb\xb4\xce(Title=%s)";
// 更新指标数据(Title=%s)
constexpr char kLogIndicatorTaken[] = "\xb8\xfc\xd0\xc2\xd6\xb8\xb1\xea\xca\xfd\xbe\xdd(Title=%s)";
// 分组(%s)状态异常,补全一次
constexpr char kLogGroupNoState[] =
    "\xb7\xd6\xd7\xe9(%s)\xd7\xb4\xcc\xac\xd2\xec\xb3\xa3,\xb2\xb9\xc8\xab\xd2\xbb\xb4\xce";
// 本地有分组数据,服务器没有,上传补全一次(%s)
constexpr char kLogGroupUnknown[] =
    "\xb1\xbe\xb5\xd8\xd3\xd0\xb7\xd6\xd7\xe9\xca\xfd\xbe\xdd,"
    "\xb7\xfe\xce\xf1\xc6\xf7\xc3\xbb\xd3\xd0,\xc9\xcf\xb4\xab\xb2\xb9\xc8\xab\xd2\xbb\xb4\xce(%s)";
// 执行数据清理逻辑(%d)
constexpr char kLogCleanUp[] =
    "\xd6\xb4\xd0\xd0\xca\xfd\xbe\xdd\xc7\xe5\xc0\xed\xc2\xdf\xbc\xad(%d)";
// 板块信息
constexpr char kBlockInfo[] = "\xb0\xe5\xbf\xe9\xd0\xc5\xcf\xa2";

// Size limit for the "Content" field, shared by the clean-up pass and the download of a row so
// that both read the same text.
constexpr int kContentSize = 32768;
// Counts the text without CR LF, while the size below counts bytes of the whole line. A short key
// therefore has at most 13 + 2 = 15 bytes and can never equal a long key of 16.
constexpr size_t kLineKeyShort = 14;
constexpr size_t kLineKeySize = 16;

// Rows with these titles are counted as known to the server but never downloaded. They are
// compared without regard to case, since a block title may have been upper-cased first.
const char* const kSkippedTitles[] = {"zjll", "JY_WDCC", "hqggzjll"};

// The search goes on behind the inserted text, so replacements are not scanned again: three CRs
// with "two become one" end as two. The text to find must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Used for the log line of an item only; comparisons work on the number itself. A time of 0 prints
// as the epoch in local time.
std::string LocalTimeText(int64_t t) {
    const time_t tt = static_cast<time_t>(t);
    struct tm tmLocal {};
    localtime_r(&tt, &tmLocal);
    char sz[64];
    std::snprintf(sz, sizeof(sz), "%04d-%02d-%02d %02d:%02d:%02d", tmLocal.tm_year + 1900,
                  tmLocal.tm_mon + 1, tmLocal.tm_mday, tmLocal.tm_hour, tmLocal.tm_min,
                  tmLocal.tm_sec);
    return sz;
}

// nIndex must be below records.size() / kGroupRecordSize. The code follows the name within the
// record.
std::string GroupCode(const std::string& records, size_t nIndex) {
    const char* p = records.data() + nIndex * kGroupRecordSize + kGroupNameSize;
    // A code that fills its field has no closing NUL, so the length is bounded by the field size.
    return std::string(p, strnlen(p, kGroupCodeSize));
}

// The repair of a "Content" that does not parse: indicator separators made
// "|", quotes around embedded objects removed.
std::string RepairContent(const std::string& text, int nType) {
    // The separator is the two characters backslash and "s", not white space. Only indicators use
    // it, so other kinds keep such text.
    std::string fixed = nType == kCloudIndicator ? ReplaceAll(text, "\\s", "|") : text;
    std::string out;
    for (size_t i = 0; i < fixed.size(); ++i) {
        // A quote goes when "{" follows it or "}" precedes it: {"Data":"{"a":1}"} becomes
        // {"Data":{"a":1}}. Neighbours are looked up in the unchanged text, so one removal does
        // not affect the next.
        if (fixed[i] == '"' &&
            ((i + 1 < fixed.size() && fixed[i + 1] == '{') || (i > 0 && fixed[i - 1] == '}')))
            continue;
        out += fixed[i];
    }
    return out;
}

// The key of a line ending in CR LF: the line with it when short, else its
// first 16 bytes.
std::string_view LineKey(std::string_view line) {
    // The line must include its CR LF, or the subtraction would wrap around. "600000" plus line
    // end has 8 bytes, and 6 < 14 makes all 8 the key. A line of 22 bytes is known by its first
    // 16.
    return line.size() - 2 < kLineKeyShort ? line : line.substr(0, kLineKeySize);
}

// Passes on lines with their CR LF. Text behind the last line end is not passed at all, so
// "a\r\nb" yields only "a\r\n"; MergeLines closes both lists for this reason.
template <typename F>
void ForEachLine(std::string_view text, F f) {
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        f(text.substr(start, at + 2 - start));
        start = at + 2;
    }
}

}  // namespace

// Reads "Y-M-D h:m:s" as local time into seconds since the epoch. 0 means "no usable time", and
// callers test for > 0 before they trust a comparison.
int64_t CloudTimeOf(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // The extra %c catches anything behind the seconds: "05" gives 6 conversions, "05Z" gives 7
    // and is rejected. Even a trailing blank counts.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return 0;
    struct tm tmLocal {};
    tmLocal.tm_year = y - 1900;
    tmLocal.tm_mon = mo - 1;
    tmLocal.tm_mday = d;
    tmLocal.tm_hour = h;
    tmLocal.tm_min = mi;
    tmLocal.tm_sec = s;
    // Lets mktime work out whether daylight saving applied at that time. With 0 left here, summer
    // times could be an hour off.
    tmLocal.tm_isdst = -1;
    const time_t t = mktime(&tmLocal);
    return t == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

// Appends to local the server's short lines it lacks; its own lines keep their order. Local "A",
// "B" and server "B", "C" give "A", "B", "C" and true. False means that nothing was added.
bool MergeLines(const std::string& text, std::string& local) {
    // What follows a NUL is no list; cut first so the added lines stay.
    const size_t nul = local.find('\0');
    if (nul != std::string::npos) local.resize(nul);
    std::string server = text;
    // Any run of closing line ends is cut to exactly one, so blank lines at the end of the
    // server's list are not taken for entries.
    while (!server.empty() && (server.back() == '\r' || server.back() == '\n'))
        server.pop_back();
    server += "\r\n";
    // A one-line list without its line end would glue the first added line to it.
    if (!local.empty() && local.back() != '\n') local += "\r\n";
    // The keys are views into localLines, which outlives them.
    const std::string localLines = ReplaceAll(local, "\r\r", "\r");
    // Built from a separate copy because local grows in the second pass, and a reallocation would
    // leave views into it dangling.
    std::unordered_set<std::string_view> keys;
    ForEachLine(localLines, [&](std::string_view line) { keys.insert(LineKey(line)); });
    bool bAdded = false;
    ForEachLine(server, [&](std::string_view line) {
        const std::string_view key = LineKey(line);
        // Only lines with fewer than 14 characters of text are added. Longer ones are never
        // appended, whether or not local has them.
        if (keys.count(key) == 0 && key.size() == line.size() && line.size() - 2 < kLineKeyShort) {
            local += key;
            bAdded = true;
        }
    });
    return bAdded;
}

// Returns the number of failures in a row: two failures give 1 and 2, and a success sets the count
// back to 0. The count is changed and read under the lock, so the result belongs to this call.
int CCloudSvc::EndFirstSync(bool bSucceeded) {
    if (bSucceeded) m_bLoginSyncCmp.store(true);
    CAutoLock lock(&m_csLock);
    m_nFirstSyncTimes = bSucceeded ? 0 : m_nFirstSyncTimes + 1;
    return m_nFirstSyncTimes;
}

// Marks local groups for upload when they have no recorded state or when the server's answer did
// not mention them. keys holds the item keys DownloadItem gathered from that answer.
void CCloudSvc::CompleteLocalGroups(bool bFirstRun, int nForceDown,
                                    const std::set<std::string>& keys) {
    if (!bFirstRun && nForceDown != 1) return;
    const std::string records = ReadUserFile(BlockNewPath(UserFolder()));
    ILocalCfg* pCfg = m_pILocalCfgInfo;
    if (pCfg != nullptr) pCfg->GetInt("Public", "FistRun", -1, TRUE);  // reload
    // The division drops an incomplete record at the end of the file, so GroupCode never reads
    // past the data.
    for (size_t i = 0; i < records.size() / kGroupRecordSize; ++i) {
        const std::string code = GroupCode(records, i);
        const std::string key = MakeItemKey(code.c_str(), kCloudBlock);
        const std::string file = code + ".blk";
        char sz[260] = "";
        const std::string path = "PriChange/Status/" + key;
        if (pCfg != nullptr) pCfg->GetString(path.c_str(), "file", sz, sizeof(sz), -1, FALSE);
        // An empty "file" entry is taken as a group without state.
        if (sz[0] == '\0') {
            SetSyncOwnChange(code.c_str(), file.c_str());
            XLOG(XLOG_WARN, 0, kLogGroupNoState, file.c_str());
        }
        // Tested independently of the state above: a group with a complete state still goes up
        // when the server does not list it.
        if (keys.count(key) == 0) {
            SetSyncOwnChange(code.c_str(), file.c_str());
            XLOG(XLOG_WARN, 0, kLogGroupUnknown, file.c_str());
        }
    }
}

// Works in two passes over the answer: first it finds the server's group index, then it queues
// deletes for untitled rows and for blocks missing from that index. With bKeepState it finally
// reduces the local states to the items the server listed.
void CCloudSvc::CleanUpCloudData(CZxgAnswer& reader, bool bKeepState) {
    XLOG(XLOG_NOTICE, 0, kLogCleanUp, bKeepState ? 1 : 0);
    if (reader.Rows() == 0 || m_pILocalCfgInfo == nullptr) return;
    // The states kept, in order: the own stocks, then the server's items.
    std::vector<std::string> keptKeys{"zxg_1"};
    // The server's groups first, so every block row is checked against
    // them in one pass.
    std::string groups;
    bool bGroupsLoaded = false;
    // Rows start at 1, hence the <= comparison. The search stops at the first titled group index.
    for (DWORD nRow = 1; nRow <= reader.Rows() && !bGroupsLoaded; ++nRow) {
        reader.Row(nRow);
        if (std::atoi(reader.Field("DataType", 128).c_str()) != kCloudGroups ||
            reader.Field("Title", 64).empty())
            continue;
        const std::string content = reader.Field("Content", kContentSize);
        CJsonRef parsed(JsonParseText(content.c_str(), kCloudCodePage, kCloudCodePage));
        if (parsed.Get() == nullptr || JsonGetType(parsed.Get()) != JT_OBJECT) {
            XLOG(XLOG_WARN, 0, kLogBadContent, content.c_str());
            return;
        }
        std::string text;
        // An index that cannot be decoded, or holds less than one record, ends the whole clean-up.
        // Going on with an empty list would make every block look unknown and queue it for
        // deletion.
        if (!CloudDecodeZipBase64(CloudMemberText(parsed.Get(), "Data"), &text) ||
            !CloudDecodeBase64(text, &groups) || groups.size() < kGroupRecordSize)
            return;
        bGroupsLoaded = true;
    }
    // Only queues a task; the server's copy goes when that task runs. The item is identified by
    // its DataID, as the title may be empty.
    auto queueDelete = [&](const std::string& title, const std::string& id) {
        CJsonRef task(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
        CloudSetMember(task.Get(), "Title", JsonCreateString(title.c_str()));
        CloudSetMember(task.Get(), "DataType", JsonCreateInt(kCloudBlock));
        CloudSetMember(task.Get(), "DataID", JsonCreateString(id.c_str()));
        SetOpt("AddSyncTask", CloudCompact(task.Get()).c_str(),
               static_cast<unsigned>(kCloudDelete));
    };
    for (DWORD nRow = 1; nRow <= reader.Rows(); ++nRow) {
        reader.Row(nRow);
        const int nType = std::atoi(reader.Field("DataType", 128).c_str());
        const std::string id = reader.Field("DataID", 64);
        const std::string title = reader.Field("Title", 64);
        if (title.empty()) {
            queueDelete(title, id);
            continue;
        }
        if (bKeepState) keptKeys.push_back(MakeItemKey(title.c_str(), nType));
        // Without a group index in the answer there is nothing to check blocks against, so none is
        // deleted for being unknown.
        if (nType != kCloudBlock || !bGroupsLoaded) continue;
        bool bKnown = false;
        for (size_t i = 0; i < groups.size() / kGroupRecordSize && !bKnown; ++i)
            bKnown = strcasecmp(GroupCode(groups, i).c_str(), title.c_str()) == 0;
        // Deleted on another client: its copy on the server goes too.
        if (!bKnown) queueDelete(title, id);
    }
    if (!bKeepState) return;
    // One edit under the state's lock, so that what other threads record
    // meanwhile is not written over by an older text.
    m_pILocalCfgInfo->EditCfgText([&](std::string& text) {
        CJsonRef doc(JsonParseText(text.c_str(), kCloudCodePage, kCloudCodePage));
        if (doc.Get() == nullptr || JsonGetType(doc.Get()) != JT_OBJECT) return false;
        CJsonRef pri(JsonGetChild(doc.Get(), "PriChange", TRUE));
        if (pri.Get() == nullptr || JsonGetType(pri.Get()) != JT_OBJECT) return false;
        CJsonRef status(JsonGetChild(pri.Get(), "Status", FALSE));
        // A missing or malformed "Status" is treated as empty and replaced by a new object rather
        // than ending the edit.
        const bool bStatus = status.Get() != nullptr && JsonGetType(status.Get()) == JT_OBJECT;
        CJsonRef kept(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
        // Copies only states that exist already. A server item without a local state gets none
        // here; RecordRow creates it later.
        for (const std::string& key : keptKeys) {
            CJsonRef member(bStatus ? JsonGetChild(status.Get(), key.c_str(), FALSE) : nullptr);
            if (member.Get() != nullptr)
                CloudSetMember(kept.Get(), key.c_str(), JsonDuplicate(member.Get()));
        }
        JsonSetChild(pri.Get(), "Status", kept.Get());
        text = CloudCompact(doc.Get());
        return true;
    });
}

// Runs in a fixed order: check the answer, clean up, handle the rows, notify, store the first-run
// mark, then complete the local groups. DownloadItem fills keys on the way, and the last step
// needs the finished set.
int CCloudSyncTask::OnQueryDetailAns(const char* pszName, const char* pszAnswer, int nLength) {
    const std::string answer(
        pszAnswer != nullptr && nLength > 0 ? pszAnswer : "",
        pszAnswer != nullptr && nLength > 0 ? static_cast<size_t>(nLength) : 0);
    const int nForceDown = InfoInt("FroceDownAll");
    ILocalCfg* pCfg = m_pDataSvc->StateCfg();
    // Without a state file every run counts as the first, so local data is merged rather than
    // replaced.
    const bool bFirstRun = pCfg == nullptr || pCfg->GetInt("Public", "FistRun", -1, FALSE) == 0;
    // Logs only the first 512 bytes, since an answer carries the content of many items.
    XLOG(XLOG_NOTICE, 0, kLogDownAns, "SHARE:queryclouddetail", nForceDown, bFirstRun ? 1 : 0,
         answer.substr(0, 512).c_str());
    std::set<std::string> keys;
    CZxgAnswer reader;
    const bool bRead = reader.Load(pszName, answer.data(), static_cast<int>(answer.size()));
    // An answer that cannot be read gets -1 and takes the same path as a refusal by the server.
    const int nReturn = bRead ? reader.ReturnNo() : -1;
    std::string message = bRead ? reader.Message() : std::string();
    if (nReturn != 0) {
        message = RecordRefusal(reader, bRead, nReturn);
        XLOG(XLOG_WARN, 0, kLogDownFailed, message.c_str(), InfoJson().c_str());
        if (m_nTaskType == kCloudDownloadTypes) {
            const int nTimes = m_pDataSvc->EndFirstSync(false);
            XLOG(XLOG_WARN, 0, kLogFirstFailed, nTimes);
        }
    } else {
        m_pDataSvc->IsBlockCode("", true);
        // Comes before the rows, so the states are reduced first and the loop below writes its
        // results into the reduced set. The clean-up moves the reader, but the loop selects each
        // row anew.
        if (nForceDown != 0) m_pDataSvc->CleanUpCloudData(reader, true);
        const bool bDownCase = nForceDown != 0 || bFirstRun;
        for (DWORD nRow = 1; nRow <= reader.Rows(); ++nRow) {
            reader.Row(nRow);
            DownloadItem(reader, keys, nForceDown, bFirstRun, bDownCase);
        }
        if (m_nTaskType == kCloudDownloadTypes) {
            m_pDataSvc->EndFirstSync(true);
            XLOG(XLOG_WARN, 0, "%s", kLogFirstDone);
        }
        // Without automatic synchronisation nothing else would take the
        // merged groups and blocks up.
        if (nForceDown == 1 && !m_pDataSvc->AutoSync()) {
            XLOG(XLOG_WARN, 0, kLogManualUp, nForceDown);
            // Placed after the loop because the merged files must have been written before they
            // are sent. RecordRow leaves these uploads to this call when automatic synchronisation
            // is off.
            m_pDataSvc->UpAllData(false, true);
        }
    }
    m_pDataSvc->PostTaskNotify("{}", "CloudDownAll", "0", nReturn, message.c_str(), false);
    // Written with TRUE, unlike the values RecordRow stores, and before CompleteLocalGroups, which
    // reads the state with a reload. Keep this order, so the reload finds what the rows recorded.
    if (pCfg != nullptr) pCfg->SetInt("Public", "FistRun", 1, -1, TRUE);
    m_pDataSvc->CompleteLocalGroups(bFirstRun, nForceDown, keys);
    m_bFinished = true;
    return 0;
}

namespace {

// One row of a download answer as the rules of its kind read it.
struct CloudRow {
    // Decides which Take function handles the row and which storage rules apply.
    int nType = 0;
    std::string title;
    std::string explain;
    std::string fileName;  // the item's own file ("" when the server names none)
    std::string decoded;   // the server's data, decoded
    // Both times are seconds since the epoch, and 0 stands for unknown.
    int64_t serverTime = 0;
    int64_t localTime = 0;
    int nChange = 0;
    int nSync = 0;
    // 0 means not forced. 1 merges, creates missing groups and may upload afterwards; other values
    // take the server's copy unless another reason to merge applies.
    int nForceDown = 0;
    bool bFirstRun = false;
    bool bDownCase = false;
    bool bServerNewer = false;
    bool bLocalNewer = false;
    bool bVersionDiffers = false;
    bool bMerge = false;
};

// What taking a row did.
struct CloudRowTaken {
    // Set when the local side has something the server lacks. RecordRow then marks an upload
    // instead of recording a download.
    bool bUploadOnce = false;  // the local copy goes up once more
    std::string md5;           // of the bytes taken
    std::string writtenPath;   // "" when nothing was written
};

bool IsJsonObject(JsonNode* h) {
    return h != nullptr && JsonGetType(h) == JT_OBJECT;
}

// The row's "Content" object into *pContent, repaired once when it does
// not parse; false when neither parses to an object.
bool ParseRowContent(const std::string& content, int nType, CJsonRef* pContent) {
    // The strict parse comes first because the repair drops quotes by position and could damage a
    // text that was already valid.
    pContent->Reset(JsonParseText(content.c_str(), kCloudCodePage, kCloudCodePage));
    if (!IsJsonObject(pContent->Get()))
        pContent->Reset(
            JsonParseText(RepairContent(content, nType).c_str(), kCloudCodePage, kCloudCodePage));
    return IsJsonObject(pContent->Get());
}

// Only the item's own file: a title without one, or a server name that
// maps elsewhere, is refused.
bool TakeOwnFileName(const CloudRow& row, JsonNode* pContent, const std::string& key,
                     std::string* pFileName) {
    std::string fileName = CloudMemberText(pContent, "FileName");
    const int nType = row.nType;
    // The expected name is computed from kind and title, so the server's name only has to agree
    // with it. Where it differs in case alone, our own spelling is used.
    const std::string own = CloudFileName(nType, row.title);
    // These kinds must map to a file name. For other kinds an empty name is accepted as long as
    // the server names no file either.
    const bool bHasFile = nType == kCloudIndicator || nType == kCloudGroups || nType == kCloudBlock;
    if ((bHasFile && own.empty()) ||
        (!fileName.empty() && strcasecmp(own.c_str(), fileName.c_str()) != 0)) {
        XLOG(XLOG_WARN, 0, kLogBadFile, key.c_str(), fileName.c_str());
        return false;
    }
    *pFileName = fileName.empty() ? fileName : own;
    return true;
}

// Data that does not decode is never written over the local copy.
// Zipped data must decode (even to nothing); plain data is used as it is.
bool DecodeRowData(int nType, int nStorage, const std::string& data, std::string* pDecoded) {
    std::string decoded = data;
    bool bDecoded = true;
    // The group index is unpacked whatever its storage type says; blocks and indicators only with
    // type 4. Empty group data fails here, because the decoder accepts no empty input.
    if (nType == kCloudGroups ||
        ((nType == kCloudBlock || nType == kCloudIndicator) && nStorage == 4))
        bDecoded = CloudDecodeZipBase64(data, &decoded);
    // Groups carry a second Base64 layer inside the zipped text. An index that unpacks to nothing
    // is valid and skips it.
    if (bDecoded && nType == kCloudGroups && !decoded.empty()) {
        std::string raw;
        bDecoded = CloudDecodeBase64(decoded, &raw);
        decoded.swap(raw);
    }
    // On failure the caller's text stays untouched, and the row is given up before any file or
    // state changes.
    if (bDecoded) pDecoded->swap(decoded);
    return bDecoded;
}

void TakeBytes(CCloudSvc& svc, const std::string& filePath, std::string bytes,
               CloudRowTaken* pTaken) {
    // The path is set only after a successful write, and RecordRow uses it to decide whether there
    // is downloaded content to record.
    if (svc.WriteUserFile(filePath, bytes)) pTaken->writtenPath = filePath;
    pTaken->md5 = CloudMd5Hex(bytes);
}

// A block: merged with the local list, taken, or outvoted by a newer local
// change; a merged block of a forced download gets its group.
void TakeBlockRow(CCloudSvc& svc, const CloudRow& row, const std::string& filePath,
                  CloudRowTaken* pTaken) {
    // Read before any write, since both the merge and the question of who wins depend on the old
    // local list.
    const std::string localBytes = svc.ReadUserFile(filePath);
    // A forced download or first run skips the comparison of times and versions. It merges when
    // bMerge is set and otherwise replaces the local list with the server's.
    if (row.bDownCase) {
        std::string result = row.decoded;
        if (row.bMerge) {
            const std::string serverText = ReplaceAll(row.decoded, "\\r\\n\\r\\n", "\\r\\n");
            result = localBytes;
            // Decided before the merge: the server needs an upload when the local list is not
            // empty and differs. An empty local list just receives the server's lines and has
            // nothing to send back.
            if (!result.empty() && serverText != result) {
                XLOG(XLOG_NOTICE, 0, kLogBlockMergeUp, row.nChange, row.nSync,
                     row.bFirstRun ? 1 : 0, row.nForceDown);
                pTaken->bUploadOnce = true;
            }
            MergeLines(serverText, result);
        }
        TakeBytes(svc, filePath, result, pTaken);
        XLOG(XLOG_NOTICE, 0, kLogBlockMerged, row.title.c_str());
        if (row.nForceDown == 1 && !svc.IsBlockCode(row.title.c_str(), false)) {
            // The generic text in kBlockInfo would give several groups the same name, so the title
            // is used in its place.
            const std::string name = row.explain == kBlockInfo ? row.title : row.explain;
            if (CSelfStockDS* pSelf = svc.SelfStock())
                pSelf->SetOpt("CreateGroup", name.c_str(), "");
        }
    } else if (row.bServerNewer) {
        // The newer server copy wins even over an unsent local change, because this branch comes
        // before the local one.
        TakeBytes(svc, filePath, row.decoded, pTaken);
        XLOG(XLOG_NOTICE, 0, kLogBlockTaken, row.title.c_str());
    } else if (row.bLocalNewer && !localBytes.empty()) {
        XLOG(XLOG_WARN, 0, "%s", kLogBlockLocalWins);
        // The local file stays as it is. An empty local list never gets here, so it cannot
        // overwrite the server's copy.
        pTaken->bUploadOnce = true;
    } else if (row.bVersionDiffers) {
        // Last resort: the versions differ, but neither the times nor a pending local change
        // settle it, so the server's copy is taken.
        TakeBytes(svc, filePath, row.decoded, pTaken);
        XLOG(XLOG_NOTICE, 0, kLogBlockTaken, row.title.c_str());
    }
}

// The group index: the server's records the local index lacks are added
// (by code), or the server's index is taken, or a newer local one wins.
void TakeGroupsRow(CCloudSvc& svc, const CloudRow& row, const std::string& filePath,
                   CloudRowTaken* pTaken) {
    std::string localBytes = svc.ReadUserFile(filePath);
    const std::string& decoded = row.decoded;
    if (row.bDownCase && row.bMerge) {
        bool bMerged = decoded != localBytes;
        if (bMerged)
            XLOG(XLOG_NOTICE, 0, kLogGroupsMergeUp, row.nChange, row.nSync, row.bFirstRun ? 1 : 0,
                 row.nForceDown);
        // Fixed before the loop, so the server's records are compared only with the original local
        // ones and not with those just appended.
        const size_t nLocal = localBytes.size() / kGroupRecordSize;
        const size_t nServer = decoded.size() / kGroupRecordSize;
        if (nServer > 0) {
            for (size_t i = 0; i < nServer; ++i) {
                const std::string code = GroupCode(decoded, i);
                bool bFound = false;
                // Records are matched by code without regard to case; names play no part. A group
                // renamed on one side is found, and the local record stays.
                for (size_t j = 0; j < nLocal && !bFound; ++j)
                    bFound = strcasecmp(GroupCode(localBytes, j).c_str(), code.c_str()) == 0;
                if (bFound) continue;
                // Copies the whole record, name included. Local A, B and server B, C end as A, B,
                // C, which differs from the server's index and goes up. Local A and server A, B
                // end equal to the server's and do not.
                localBytes.append(decoded, i * kGroupRecordSize, kGroupRecordSize);
                if (nLocal > 0) bMerged = true;
            }
        }
        // A merge that ends with the server's own records (nothing here
        // before) has nothing to send back: uploading it would only make
        // a new version that every other client downloads again.
        if (localBytes == decoded) bMerged = false;
        XLOG(XLOG_NOTICE, 0, kLogGroupsMerged, bMerged ? 1 : 0);
        TakeBytes(svc, filePath, localBytes, pTaken);
        pTaken->bUploadOnce = bMerged;
    } else if (row.bDownCase || row.bServerNewer) {
        // Reached by a forced download without a merge, or by a server copy that is newer in an
        // ordinary run.
        XLOG(XLOG_NOTICE, 0, "%s", kLogGroupsTaken);
        TakeBytes(svc, filePath, decoded, pTaken);
    } else if (row.bLocalNewer && !localBytes.empty()) {
        XLOG(XLOG_WARN, 0, "%s", kLogGroupsLocalWins);
        pTaken->bUploadOnce = true;
    } else if (row.bVersionDiffers) {
        XLOG(XLOG_NOTICE, 0, "%s", kLogGroupsTakenEx);
        TakeBytes(svc, filePath, decoded, pTaken);
    }
}

// An indicator has no file here: the notice carries its data and its
// market ("<title>_<nSet>"), unless a newer local change wins.
void TakeIndicatorRow(const CloudRow& row, JsonNode* pNotice, std::string* pNoticeTitle,
                      CloudRowTaken* pTaken) {
    const std::string& title = row.title;
    // Needs more than the pending change: the server's time must be known and earlier. A server
    // copy without a usable time therefore never loses to the local one.
    if (row.bLocalNewer && row.serverTime > 0 && row.serverTime < row.localTime) {
        XLOG(XLOG_NOTICE, 0, kLogIndicatorLocalWins, title.c_str());
        pTaken->bUploadOnce = true;
        return;
    }
    // The last underscore separates the market: "A_B_2" gives title "A_B" and nSet "2". A title
    // without one keeps its name and gets "0".
    const size_t cut = title.rfind('_');
    // The temporary text from substr lives until the end of this whole statement, so its c_str()
    // stays valid during the call.
    CloudSetMember(
        pNotice, "nSet",
        JsonCreateString(cut == std::string::npos ? "0" : title.substr(cut + 1).c_str()));
    CloudSetMember(pNotice, "Data", JsonCreateString(row.decoded.c_str()));
    if (cut != std::string::npos) *pNoticeTitle = title.substr(0, cut);
    XLOG(XLOG_NOTICE, 0, kLogIndicatorTaken, title.c_str());
}

// The row's outcome in the item's state: the server's id, version and
// the MD5 taken; then either the upload the local copy still owes or the
// download's time and content.
void RecordRow(CCloudSvc& svc, const CloudRow& row, const CloudRowTaken& taken,
               const std::string& key, const std::string& id, const std::string& version) {
    ILocalCfg* pCfg = svc.StateCfg();
    const std::string path = "PriChange/Status/" + key;
    if (pCfg != nullptr) {
        // These three are stored with FALSE, that is unflushed. A later write or FlushCfg carries
        // them to the file.
        pCfg->SetString(path.c_str(), "DataID", id.c_str(), -1, FALSE);
        pCfg->SetString(path.c_str(), "serverver", version.c_str(), -1, FALSE);
        pCfg->SetString(path.c_str(), "LastSyncMD5", taken.md5.c_str(), -1, FALSE);
    }
    // The two outcomes exclude each other. With an upload still owed, no download time or content
    // is recorded, as the server's copy was not simply adopted.
    if (taken.bUploadOnce) {
        // If the change is not marked for upload here, the values stored above are at least
        // flushed.
        if (svc.AutoSync() && (row.nForceDown == 0 || row.nForceDown == 1))
            svc.SetSyncOwnChange(key.c_str(), row.fileName.c_str());
        else if (pCfg != nullptr)
            pCfg->FlushCfg(TRUE);
    } else {
        svc.SetPriInfo(key.c_str(), 0, 1, row.fileName.c_str());
        svc.SetDownTime(key);
        // Skipped for indicators, which write no file, and for rows where nothing was taken.
        if (!taken.writtenPath.empty()) svc.SetDownContent(key, taken.writtenPath, taken.md5);
    }
}

}  // namespace

// Handles one row in three stages: read and check it, let the function for its kind decide, then
// notify and record. All early returns lie in the first stage, so a rejected row changes neither
// local files nor the item's state.
void CCloudSyncTask::DownloadItem(CZxgAnswer& reader, std::set<std::string>& keys, int nForceDown,
                                  bool bFirstRun, bool bDownCase) {
    CloudRow row;
    row.nType = std::atoi(reader.Field("DataType", 128).c_str());
    const int nType = row.nType;
    const std::string content = reader.Field("Content", kContentSize);
    const std::string id = reader.Field("DataID", 64);
    const std::string version = reader.Field("Version", 32);
    std::string& title = row.title;
    title = reader.Field("Title", 64);
    row.explain = reader.Field("Explain", 256);
    bool bHasStorage = false;
    const std::string storage = reader.Field("StorageType", 32, &bHasStorage);
    // -1 keeps "no such field" apart from a value of 0. Only 4 has a meaning for the decoding.
    const int nStorage = bHasStorage ? std::atoi(storage.c_str()) : -1;
    const std::string cloudDate = reader.Field("CloudDate", 32);

    // A block title without any capital letter is upper-cased: "ab1" becomes "AB1", while "Ab1"
    // stays. It must happen before the key is made, because title refers to row.title and feeds
    // key, file name and notice.
    if (nType == kCloudBlock &&
        std::none_of(title.begin(), title.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        for (char& c : title)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string key = MakeItemKey(title.c_str(), nType);
    const std::string path = "PriChange/Status/" + key;
    m_strDataID = id;
    // Done before the first return, so a row that is skipped or cannot be read still counts as
    // present on the server. Otherwise CompleteLocalGroups would send the local copy up as
    // missing.
    keys.insert(key);
    for (const char* pszSkip : kSkippedTitles)
        if (strcasecmp(title.c_str(), pszSkip) == 0) return;
    ILocalCfg* pCfg = m_pDataSvc->StateCfg();
    auto stateInt = [&](const char* pszKey) {
        return pCfg != nullptr ? pCfg->GetInt(path.c_str(), pszKey, -1, FALSE) : 0;
    };
    auto stateText = [&](const char* pszKey) {
        char sz[32] = "";
        if (pCfg != nullptr) pCfg->GetString(path.c_str(), pszKey, sz, sizeof(sz), -1, FALSE);
        return std::string(sz);
    };
    // Under automatic synchronisation a row with this mark is left alone, so the server's copy
    // cannot replace local data that has not gone up.
    if (m_pDataSvc->AutoSync() && stateInt("ExceedMax") != 0) {
        XLOG(XLOG_NOTICE, 0, kLogExceedMax, title.c_str(), content.c_str());
        return;
    }
    CJsonRef parsed;
    if (!ParseRowContent(content, nType, &parsed)) {
        XLOG(XLOG_WARN, 0, kLogBadContent, content.c_str());
        return;
    }
    JsonNode* pContent = parsed.Get();
    const std::string data = CloudMemberText(pContent, "Data");
    const std::string changeTime = CloudMemberText(pContent, "LastChangeTime");
    // The time inside the content is preferred; the row's own date serves only when the content
    // has none.
    const std::string dateText = changeTime.empty() ? cloudDate : changeTime;
    row.serverTime = CloudTimeOf(dateText);
    // The local state keeps the time as a decimal number, unlike the server's formatted date. A
    // missing entry reads as 0, so any dated server copy counts as later.
    row.localTime = std::strtoll(stateText("LastChangeTime").c_str(), nullptr, 10);
    const std::string localVersion = stateText("serverver");
    row.nChange = stateInt("Change");
    row.nSync = stateInt("Sync");
    XLOG(XLOG_NOTICE, 0, kLogItem, title.c_str(), key.c_str(), dateText.c_str(),
         LocalTimeText(row.localTime).c_str(), row.nChange, row.nSync);
    if (!TakeOwnFileName(row, pContent, key, &row.fileName)) return;
    if (!DecodeRowData(nType, nStorage, data, &row.decoded)) {
        XLOG(XLOG_WARN, 0, kLogUndecodable, key.c_str());
        return;
    }

    row.nForceDown = nForceDown;
    row.bFirstRun = bFirstRun;
    row.bDownCase = bDownCase;
    // Needs three things: a known server time, a later one than the local, and a different
    // version. Local 100 and server 200 with the same version do not count, since that copy is
    // already here.
    row.bServerNewer =
        row.localTime < row.serverTime && row.serverTime > 0 && version != localVersion;
    // Rests on the change marks alone and not on the times. The block and group rules test
    // bServerNewer first, and the indicator rule adds its own time check.
    row.bLocalNewer = row.nChange == 1 && row.nSync == 0;
    // Versions are compared as texts for equality only; nothing here assumes that they grow.
    row.bVersionDiffers = version != localVersion;
    // Used only together with bDownCase. In an ordinary run a pending change does not merge; there
    // one side wins.
    row.bMerge = (m_pDataSvc->AutoSync() && row.nChange == 1) || bFirstRun || nForceDown == 1;
    CloudRowTaken taken;
    CJsonRef notice(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    CloudSetMember(notice.Get(), "DataType", JsonCreateInt(nType));
    // Starts as the full title. The indicator rule shortens it by the market part, while key and
    // row keep the full form.
    std::string noticeTitle = title;
    const std::string user = m_pDataSvc->UserFolder();
    if (nType == kCloudBlock && !row.fileName.empty() && !user.empty())
        TakeBlockRow(*m_pDataSvc, row, user + row.fileName, &taken);
    else if (nType == kCloudGroups && !user.empty())
        TakeGroupsRow(*m_pDataSvc, row, BlockNewPath(user), &taken);
    else if (nType == kCloudIndicator)
        TakeIndicatorRow(row, notice.Get(), &noticeTitle, &taken);
    // The number of rows in the whole answer, the same in the notice of every row.
    CloudSetMember(notice.Get(), "TotalItem", JsonCreateInt(static_cast<int>(reader.Rows())));
    CloudSetMember(notice.Get(), "Title", JsonCreateString(noticeTitle.c_str()));
    CloudSetMember(notice.Get(), "TipInfo", JsonCreateString(GetDoneText(nType).c_str()));
    // An indicator whose local copy wins has put no data into its notice, so none is sent. Blocks
    // and groups are announced even when their local copy was kept.
    if (nType != kCloudIndicator || !taken.bUploadOnce) {
        IAppInfo* pInfo = m_pIAppCore != nullptr ? m_pIAppCore->GetAppInfo() : nullptr;
        if (pInfo != nullptr)
            pInfo->NotifyApp(kNotifyCloudSync, CloudCompact(notice.Get()).c_str());
    }
    // Comes last, because it needs the final md5, path and upload mark from the Take functions.
    RecordRow(*m_pDataSvc, row, taken, key, id, version);
}

}  // namespace qim::mobile
