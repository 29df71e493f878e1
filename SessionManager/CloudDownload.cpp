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
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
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
// 数据解码失败,忽略(Key=%s)
constexpr char kLogUndecodable[] =
    "\xca\xfd\xbe\xdd\xbd\xe2\xc2\xeb\xca\xa7\xb0\xdc,\xba\xf6\xc2\xd4(Key=%s)";
// 文件名异常,忽略(Key=%s,FileName=%s)
constexpr char kLogBadFile[] =
    "\xce\xc4\xbc\xfe\xc3\xfb\xd2\xec\xb3\xa3,\xba\xf6\xc2\xd4(Key=%s,FileName=%s)";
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

constexpr int kContentSize = 32768;
constexpr size_t kLineKeyShort = 14;
constexpr size_t kLineKeySize = 16;

const char* const kSkippedTitles[] = {"zjll", "JY_WDCC", "hqggzjll"};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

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

std::string GroupCode(const std::string& records, size_t nIndex) {
    const char* p = records.data() + nIndex * kGroupRecordSize + kGroupNameSize;
    return std::string(p, strnlen(p, kGroupCodeSize));
}

// The repair of a "Content" that does not parse: indicator separators made
// "|", quotes around embedded objects removed.
std::string RepairContent(const std::string& text, int nType) {
    std::string fixed = nType == kCloudIndicator ? ReplaceAll(text, "\\s", "|") : text;
    std::string out;
    for (size_t i = 0; i < fixed.size(); ++i) {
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
    return line.size() - 2 < kLineKeyShort ? line : line.substr(0, kLineKeySize);
}

template <typename F>
void ForEachLine(std::string_view text, F f) {
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        f(text.substr(start, at + 2 - start));
        start = at + 2;
    }
}

}  // namespace

int64_t CloudTimeOf(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return 0;
    struct tm tmLocal {};
    tmLocal.tm_year = y - 1900;
    tmLocal.tm_mon = mo - 1;
    tmLocal.tm_mday = d;
    tmLocal.tm_hour = h;
    tmLocal.tm_min = mi;
    tmLocal.tm_sec = s;
    tmLocal.tm_isdst = -1;
    const time_t t = mktime(&tmLocal);
    return t == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

bool MergeLines(const std::string& text, std::string& local) {
    // What follows a NUL is no list; cut first so the added lines stay.
    const size_t nul = local.find('\0');
    if (nul != std::string::npos) local.resize(nul);
    std::string server = text;
    while (!server.empty() && (server.back() == '\r' || server.back() == '\n'))
        server.pop_back();
    server += "\r\n";
    // A one-line list without its line end would glue the first added line to it.
    if (!local.empty() && local.back() != '\n') local += "\r\n";
    // The keys are views into localLines, which outlives them.
    const std::string localLines = ReplaceAll(local, "\r\r", "\r");
    std::unordered_set<std::string_view> keys;
    ForEachLine(localLines, [&](std::string_view line) { keys.insert(LineKey(line)); });
    bool bAdded = false;
    ForEachLine(server, [&](std::string_view line) {
        const std::string_view key = LineKey(line);
        if (keys.count(key) == 0 && key.size() == line.size() && line.size() - 2 < kLineKeyShort) {
            local += key;
            bAdded = true;
        }
    });
    return bAdded;
}

int CCloudSvc::EndFirstSync(bool bSucceeded) {
    if (bSucceeded) m_bLoginSyncCmp.store(true);
    CAutoLock lock(&m_csLock);
    m_nFirstSyncTimes = bSucceeded ? 0 : m_nFirstSyncTimes + 1;
    return m_nFirstSyncTimes;
}

void CCloudSvc::CompleteLocalGroups(bool bFirstRun, int nForceDown,
                                    const std::set<std::string>& keys) {
    if (!bFirstRun && nForceDown != 1) return;
    const std::string records = ReadUserFile(UserFolder() + "blocknew.cfg");
    ILocalCfg* pCfg = m_pILocalCfgInfo;
    if (pCfg != nullptr) pCfg->GetInt("Public", "FistRun", -1, TRUE);  // reload
    for (size_t i = 0; i < records.size() / kGroupRecordSize; ++i) {
        const std::string code = GroupCode(records, i);
        const std::string key = MakeItemKey(code.c_str(), kCloudBlock);
        const std::string file = code + ".blk";
        char sz[260] = "";
        const std::string path = "PriChange/Status/" + key;
        if (pCfg != nullptr) pCfg->GetString(path.c_str(), "file", sz, sizeof(sz), -1, FALSE);
        if (sz[0] == '\0') {
            SetSyncOwnChange(code.c_str(), file.c_str());
            XLOG(XLOG_WARN, 0, kLogGroupNoState, file.c_str());
        }
        if (keys.count(key) == 0) {
            SetSyncOwnChange(code.c_str(), file.c_str());
            XLOG(XLOG_WARN, 0, kLogGroupUnknown, file.c_str());
        }
    }
}

void CCloudSvc::CleanUpCloudData(CZxgAnswer& reader, bool bKeepState) {
    XLOG(XLOG_NOTICE, 0, kLogCleanUp, bKeepState ? 1 : 0);
    if (reader.Rows() == 0 || m_pILocalCfgInfo == nullptr) return;
    // The states kept, in order: the own stocks, then the server's items.
    std::vector<std::string> keptKeys{"zxg_1"};
    // The server's groups first, so every block row is checked against
    // them in one pass.
    std::string groups;
    bool bGroupsLoaded = false;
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
        if (!CloudDecodeZipBase64(CloudMemberText(parsed.Get(), "Data"), &text) ||
            !CloudDecodeBase64(text, &groups) || groups.size() < kGroupRecordSize)
            return;
        bGroupsLoaded = true;
    }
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
        const bool bStatus = status.Get() != nullptr && JsonGetType(status.Get()) == JT_OBJECT;
        CJsonRef kept(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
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

int CCloudSyncTask::OnQueryDetailAns(const char* pszName, const char* pszAnswer, int nLength) {
    const std::string answer(
        pszAnswer != nullptr && nLength > 0 ? pszAnswer : "",
        pszAnswer != nullptr && nLength > 0 ? static_cast<size_t>(nLength) : 0);
    const int nForceDown = InfoInt("FroceDownAll");
    ILocalCfg* pCfg = m_pDataSvc->StateCfg();
    const bool bFirstRun = pCfg == nullptr || pCfg->GetInt("Public", "FistRun", -1, FALSE) == 0;
    XLOG(XLOG_NOTICE, 0, kLogDownAns, "SHARE:queryclouddetail", nForceDown, bFirstRun ? 1 : 0,
         answer.substr(0, 512).c_str());
    std::set<std::string> keys;
    CZxgAnswer reader;
    const bool bRead = reader.Load(pszName, answer.data(), static_cast<int>(answer.size()));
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
            m_pDataSvc->UpAllData(false, true);
        }
    }
    m_pDataSvc->PostTaskNotify("{}", "CloudDownAll", "0", nReturn, message.c_str(), false);
    if (pCfg != nullptr) pCfg->SetInt("Public", "FistRun", 1, -1, TRUE);
    m_pDataSvc->CompleteLocalGroups(bFirstRun, nForceDown, keys);
    m_bFinished = true;
    return 0;
}

void CCloudSyncTask::DownloadItem(CZxgAnswer& reader, std::set<std::string>& keys, int nForceDown,
                                  bool bFirstRun, bool bDownCase) {
    const int nType = std::atoi(reader.Field("DataType", 128).c_str());
    const std::string content = reader.Field("Content", kContentSize);
    const std::string id = reader.Field("DataID", 64);
    const std::string version = reader.Field("Version", 32);
    std::string title = reader.Field("Title", 64);
    const std::string explain = reader.Field("Explain", 256);
    bool bHasStorage = false;
    const std::string storage = reader.Field("StorageType", 32, &bHasStorage);
    const int nStorage = bHasStorage ? std::atoi(storage.c_str()) : -1;
    const std::string cloudDate = reader.Field("CloudDate", 32);

    if (nType == kCloudBlock &&
        std::none_of(title.begin(), title.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        for (char& c : title)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string key = MakeItemKey(title.c_str(), nType);
    const std::string path = "PriChange/Status/" + key;
    m_strDataID = id;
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
    if (m_pDataSvc->AutoSync() && stateInt("ExceedMax") != 0) {
        XLOG(XLOG_NOTICE, 0, kLogExceedMax, title.c_str(), content.c_str());
        return;
    }
    auto isObject = [](JsonNode* h) { return h != nullptr && JsonGetType(h) == JT_OBJECT; };
    CJsonRef parsed(JsonParseText(content.c_str(), kCloudCodePage, kCloudCodePage));
    CJsonRef repaired(isObject(parsed.Get()) ? nullptr
                                             : JsonParseText(RepairContent(content, nType).c_str(),
                                                             kCloudCodePage, kCloudCodePage));
    JsonNode* pContent = isObject(parsed.Get()) ? parsed.Get() : repaired.Get();
    if (!isObject(pContent)) {
        XLOG(XLOG_WARN, 0, kLogBadContent, content.c_str());
        return;
    }
    const std::string data = CloudMemberText(pContent, "Data");
    const std::string changeTime = CloudMemberText(pContent, "LastChangeTime");
    const std::string dateText = changeTime.empty() ? cloudDate : changeTime;
    const int64_t serverTime = CloudTimeOf(dateText);
    const int64_t localTime = std::strtoll(stateText("LastChangeTime").c_str(), nullptr, 10);
    const std::string localVersion = stateText("serverver");
    const int nChange = stateInt("Change");
    const int nSync = stateInt("Sync");
    XLOG(XLOG_NOTICE, 0, kLogItem, title.c_str(), key.c_str(), dateText.c_str(),
         LocalTimeText(localTime).c_str(), nChange, nSync);

    // Only the item's own file: a title without one, or a server name that
    // maps elsewhere, is refused.
    std::string fileName = CloudMemberText(pContent, "FileName");
    const std::string own = CloudFileName(nType, title);
    const bool bHasFile = nType == kCloudIndicator || nType == kCloudGroups || nType == kCloudBlock;
    if ((bHasFile && own.empty()) ||
        (!fileName.empty() && strcasecmp(own.c_str(), fileName.c_str()) != 0)) {
        XLOG(XLOG_WARN, 0, kLogBadFile, key.c_str(), fileName.c_str());
        return;
    }
    if (!fileName.empty()) fileName = own;
    // Data that does not decode is never written over the local copy.
    // Zipped data must decode (even to nothing); plain data is used as it is.
    std::string decoded = data;
    bool bDecoded = true;
    if (nType == kCloudGroups ||
        ((nType == kCloudBlock || nType == kCloudIndicator) && nStorage == 4))
        bDecoded = CloudDecodeZipBase64(data, &decoded);
    if (bDecoded && nType == kCloudGroups && !decoded.empty()) {
        std::string raw;
        bDecoded = CloudDecodeBase64(decoded, &raw);
        decoded.swap(raw);
    }
    if (!bDecoded) {
        XLOG(XLOG_WARN, 0, kLogUndecodable, key.c_str());
        return;
    }

    const bool bServerNewer = localTime < serverTime && serverTime > 0 && version != localVersion;
    const bool bLocalNewer = nChange == 1 && nSync == 0;
    const bool bVersionDiffers = version != localVersion;
    const bool bMerge = (m_pDataSvc->AutoSync() && nChange == 1) || bFirstRun || nForceDown == 1;
    bool bUploadOnce = false;
    std::string md5;
    CJsonRef notice(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    CloudSetMember(notice.Get(), "DataType", JsonCreateInt(nType));
    std::string noticeTitle = title;
    const std::string user = m_pDataSvc->UserFolder();
    std::string writtenPath;
    auto take = [&](const std::string& filePath, std::string bytes) {
        if (m_pDataSvc->WriteUserFile(filePath, bytes)) writtenPath = filePath;
        md5 = CloudMd5Hex(bytes);
    };
    if (nType == kCloudBlock && !fileName.empty() && !user.empty()) {
        const std::string filePath = user + fileName;
        const std::string localBytes = m_pDataSvc->ReadUserFile(filePath);
        if (bDownCase) {
            std::string result = decoded;
            if (bMerge) {
                const std::string serverText = ReplaceAll(decoded, "\\r\\n\\r\\n", "\\r\\n");
                result = localBytes;
                if (!result.empty() && serverText != result) {
                    XLOG(XLOG_NOTICE, 0, kLogBlockMergeUp, nChange, nSync, bFirstRun ? 1 : 0,
                         nForceDown);
                    bUploadOnce = true;
                }
                MergeLines(serverText, result);
            }
            take(filePath, result);
            XLOG(XLOG_NOTICE, 0, kLogBlockMerged, title.c_str());
            if (nForceDown == 1 && !m_pDataSvc->IsBlockCode(title.c_str(), false)) {
                const std::string name = explain == kBlockInfo ? title : explain;
                if (CSelfStockDS* pSelf = m_pDataSvc->SelfStock())
                    pSelf->SetOpt("CreateGroup", name.c_str(), "");
            }
        } else if (bServerNewer) {
            take(filePath, decoded);
            XLOG(XLOG_NOTICE, 0, kLogBlockTaken, title.c_str());
        } else if (bLocalNewer && !localBytes.empty()) {
            XLOG(XLOG_WARN, 0, "%s", kLogBlockLocalWins);
            bUploadOnce = true;
        } else if (bVersionDiffers) {
            take(filePath, decoded);
            XLOG(XLOG_NOTICE, 0, kLogBlockTaken, title.c_str());
        }
    } else if (nType == kCloudGroups && !user.empty()) {
        const std::string filePath = user + "blocknew.cfg";
        std::string localBytes = m_pDataSvc->ReadUserFile(filePath);
        if (bDownCase && bMerge) {
            bool bMerged = decoded != localBytes;
            if (bMerged)
                XLOG(XLOG_NOTICE, 0, kLogGroupsMergeUp, nChange, nSync, bFirstRun ? 1 : 0,
                     nForceDown);
            const size_t nLocal = localBytes.size() / kGroupRecordSize;
            const size_t nServer = decoded.size() / kGroupRecordSize;
            if (nServer > 0) {
                for (size_t i = 0; i < nServer; ++i) {
                    const std::string code = GroupCode(decoded, i);
                    bool bFound = false;
                    for (size_t j = 0; j < nLocal && !bFound; ++j)
                        bFound = strcasecmp(GroupCode(localBytes, j).c_str(), code.c_str()) == 0;
                    if (bFound) continue;
                    localBytes.append(decoded, i * kGroupRecordSize, kGroupRecordSize);
                    if (nLocal > 0) bMerged = true;
                }
            }
            // A merge that ends with the server's own records (nothing here
            // before) has nothing to send back: uploading it would only make
            // a new version that every other client downloads again.
            if (localBytes == decoded) bMerged = false;
            XLOG(XLOG_NOTICE, 0, kLogGroupsMerged, bMerged ? 1 : 0);
            take(filePath, localBytes);
            bUploadOnce = bMerged;
        } else if (bDownCase || bServerNewer) {
            XLOG(XLOG_NOTICE, 0, "%s", kLogGroupsTaken);
            take(filePath, decoded);
        } else if (bLocalNewer && !localBytes.empty()) {
            XLOG(XLOG_WARN, 0, "%s", kLogGroupsLocalWins);
            bUploadOnce = true;
        } else if (bVersionDiffers) {
            XLOG(XLOG_NOTICE, 0, "%s", kLogGroupsTakenEx);
            take(filePath, decoded);
        }
    } else if (nType == kCloudIndicator) {
        if (bLocalNewer && serverTime > 0 && serverTime < localTime) {
            XLOG(XLOG_NOTICE, 0, kLogIndicatorLocalWins, title.c_str());
            bUploadOnce = true;
        } else {
            const size_t cut = title.rfind('_');
            CloudSetMember(
                notice.Get(), "nSet",
                JsonCreateString(cut == std::string::npos ? "0" : title.substr(cut + 1).c_str()));
            CloudSetMember(notice.Get(), "Data", JsonCreateString(decoded.c_str()));
            if (cut != std::string::npos) noticeTitle = title.substr(0, cut);
            XLOG(XLOG_NOTICE, 0, kLogIndicatorTaken, title.c_str());
        }
    }
    CloudSetMember(notice.Get(), "TotalItem", JsonCreateInt(static_cast<int>(reader.Rows())));
    CloudSetMember(notice.Get(), "Title", JsonCreateString(noticeTitle.c_str()));
    CloudSetMember(notice.Get(), "TipInfo", JsonCreateString(GetDoneText(nType).c_str()));
    if (nType != kCloudIndicator || !bUploadOnce) {
        IAppInfo* pInfo = m_pIAppCore != nullptr ? m_pIAppCore->GetAppInfo() : nullptr;
        if (pInfo != nullptr)
            pInfo->NotifyApp(kNotifyCloudSync, CloudCompact(notice.Get()).c_str());
    }
    if (pCfg != nullptr) {
        pCfg->SetString(path.c_str(), "DataID", id.c_str(), -1, FALSE);
        pCfg->SetString(path.c_str(), "serverver", version.c_str(), -1, FALSE);
        pCfg->SetString(path.c_str(), "LastSyncMD5", md5.c_str(), -1, FALSE);
    }
    if (bUploadOnce) {
        if (m_pDataSvc->AutoSync() && (nForceDown == 0 || nForceDown == 1))
            m_pDataSvc->SetSyncOwnChange(key.c_str(), fileName.c_str());
        else if (pCfg != nullptr)
            pCfg->FlushCfg(TRUE);
    } else {
        m_pDataSvc->SetPriInfo(key.c_str(), 0, 1, fileName.c_str());
        m_pDataSvc->SetDownTime(key);
        if (!writtenPath.empty()) m_pDataSvc->SetDownContent(key, writtenPath, md5);
    }
}

}  // namespace qim::mobile
