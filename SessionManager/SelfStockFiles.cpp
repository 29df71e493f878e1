// The own-stock service's files: names, list lines, the group index and the
// file cache with its whole-file writer.
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <set>

#include "SessionManager/AppInfo.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/SelfStockLimits.h"
#include "SessionManager/XLog.h"
#include "base/clib/AtomicFile.h"
#include "base/clib/FolderTree.h"
#include "base/sys/Lock.h"

namespace qim::mobile {

namespace {

// 自选股
constexpr char kTitleZxg[] = "\xd7\xd4\xd1\xa1\xb9\xc9";
// 创建分组(%s)失败, 超过最大限制, 请清理分组重试
constexpr char kLogGroupLimit[] =
    "\xb4\xb4\xbd\xa8\xb7\xd6\xd7\xe9(%s)\xca\xa7\xb0\xdc, \xb3\xac\xb9\xfd\xd7\xee\xb4\xf3\xcf"
    "\xde\xd6\xc6, \xc7\xeb\xc7\xe5\xc0\xed\xb7\xd6\xd7\xe9\xd6\xd8\xca\xd4";
// 创建分组失败, 超过最大限制, 请清理分组重试
constexpr char kTipGroupLimit[] =
    "\xb4\xb4\xbd\xa8\xb7\xd6\xd7\xe9\xca\xa7\xb0\xdc, \xb3\xac\xb9\xfd\xd7\xee\xb4\xf3\xcf\xde"
    "\xd6\xc6, \xc7\xeb\xc7\xe5\xc0\xed\xb7\xd6\xd7\xe9\xd6\xd8\xca\xd4";
// 分组(%s)添加失败, 超过最大限制, 请清理数据重试
constexpr char kLogItemLimit[] =
    "\xb7\xd6\xd7\xe9(%s)\xcc\xed\xbc\xd3\xca\xa7\xb0\xdc, \xb3\xac\xb9\xfd\xd7\xee\xb4\xf3\xcf"
    "\xde\xd6\xc6, \xc7\xeb\xc7\xe5\xc0\xed\xca\xfd\xbe\xdd\xd6\xd8\xca\xd4";
// 分组 [%s] 添加失败, 超过最大限制, 请清理数据重试
constexpr char kTipItemLimit[] =
    "\xb7\xd6\xd7\xe9 [%s] \xcc\xed\xbc\xd3\xca\xa7\xb0\xdc, \xb3\xac\xb9\xfd\xd7\xee\xb4\xf3\xcf"
    "\xde\xd6\xc6, \xc7\xeb\xc7\xe5\xc0\xed\xca\xfd\xbe\xdd\xd6\xd8\xca\xd4";
// 自选股同步失败, 超过最大限制, 请清理数据重试
constexpr char kTipSyncLimit[] =
    "\xd7\xd4\xd1\xa1\xb9\xc9\xcd\xac\xb2\xbd\xca\xa7\xb0\xdc, \xb3\xac\xb9\xfd\xd7\xee\xb4\xf3"
    "\xcf\xde\xd6\xc6, \xc7\xeb\xc7\xe5\xc0\xed\xca\xfd\xbe\xdd\xd6\xd8\xca\xd4";

constexpr int kMaxItemName = 49;
constexpr int kMergeKeySize = 16;

bool Contains(const std::string& text, const char* pszPart) {
    return text.find(pszPart) != std::string::npos;
}

bool IsListPath(const std::string& path) {
    return Contains(path, ".blk") || Contains(path, ".BLK");
}

bool IsIndexPath(const std::string& path) {
    return Contains(path, "blocknew.cfg") || Contains(path, "BLOCKNEW.CFG");
}

std::string ReadDisk(const std::string& path) {
    TClibArray<BYTE> data;
    if (!ReadWholeFile(data, path.c_str()) || data.GetSize() == 0) return {};
    return std::string(reinterpret_cast<const char*>(data.GetData()),
                       static_cast<size_t>(data.GetSize()));
}

std::string CaseOf(std::string text, bool bUpper) {
    for (char& c : text)
        c = static_cast<char>(bUpper ? std::toupper(static_cast<unsigned char>(c))
                                     : std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsOwnList(const char* pszGroup) {
    return strcasecmp(pszGroup, "zjll") == 0 || strcasecmp(pszGroup, "JY_WDCC") == 0 ||
           strcasecmp(pszGroup, "hqggzjll") == 0;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& data) {
    CAtomicFile file;
    if (!file.Create(path.c_str(), 0600)) return false;
    if (!file.Write(data.data(), data.size())) {
        file.Abandon();
        return false;
    }
    return file.Commit() != FALSE;
}

std::atomic<bool> CSelfStockDS::s_bCacheInvalid{false};

bool IsSafeItemName(const char* pszName) {
    if (pszName == nullptr) return false;
    const size_t nLength = std::strlen(pszName);
    if (nLength == 0 || nLength > static_cast<size_t>(kMaxItemName)) return false;
    if (std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0) return false;
    for (size_t i = 0; i < nLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(pszName[i]);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    }
    return true;
}

bool IsSafeItemName(const std::string& strName) {
    return strName.find('\0') == std::string::npos && IsSafeItemName(strName.c_str());
}

std::string MakeDataKey(const char* pszName) {
    std::string name = pszName != nullptr ? pszName : "";
    if (name.find('_') != std::string::npos) return name;
    if (name == "zxg") return "zxg_1";
    if (name == "blocknew.cfg") return "blocknew.cfg_2";
    return name + "_3";
}

std::string MakeListLine(int nMarket, const char* pszCode) {
    const char* pszText = pszCode != nullptr ? pszCode : "";
    // Only markets 0 and 1 take the short form (an unsigned test).
    if (static_cast<unsigned>(nMarket) > 1) return std::to_string(nMarket) + "#" + pszText + "\r\n";
    return std::to_string(nMarket) + pszText + "\r\n";
}

bool HasLine(const std::string& strText, const std::string& strLine) {
    std::string text = strText;
    const size_t n = text.size();
    if (n > 10 && text[n - 2] != '\r' && text[n - 1] != '\n') text += "\r\n";
    if (text.compare(0, strLine.size(), strLine) == 0) return true;
    return text.find("\r\n" + strLine) != std::string::npos;
}

void RemoveDuplicateGroups(std::string& data) {
    if (data.size() < static_cast<size_t>(kGroupRecordSize)) {
        data.clear();
        return;
    }
    const size_t nRecords = data.size() / kGroupRecordSize;
    std::set<std::string> codes;
    std::string kept;
    bool bDropped = false;
    for (size_t i = 0; i < nRecords; ++i) {
        const char* pRecord = data.data() + i * kGroupRecordSize;
        std::string code(pRecord + kGroupNameSize,
                         strnlen(pRecord + kGroupNameSize, kGroupCodeSize));
        if (!codes.insert(code).second) {
            bDropped = true;
            continue;
        }
        kept.append(pRecord, kGroupRecordSize);
    }
    if (bDropped) data = kept;
}

std::string CSelfStockDS::UserFolder() {
    IAppInfo* pInfo = GetAppCore() != nullptr ? GetAppCore()->GetAppInfo() : nullptr;
    if (pInfo == nullptr) return {};
    TClibStr str = pInfo->GetUserPath();
    std::string folder = str.Str();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string CSelfStockDS::ReadFileData(const std::string& strPath) {
    CAutoLock lock(&m_csFileLock);
    TClibStr strDevice = GetAppCore() != nullptr ? GetAppCore()->GetDeviceName() : TClibStr();
    const bool bAlwaysDisk =
        std::strcmp(strDevice.Str(), "qimcloud") == 0 || std::strcmp(strDevice.Str(), "QIMW") == 0;
    if (s_bCacheInvalid.exchange(false) || bAlwaysDisk) m_mapFileCache.clear();
    std::string& entry = m_mapFileCache[strPath];
    if (entry.empty()) {
        if (IsListPath(strPath)) {
            // The title varies in case between writers: upper case first,
            // then as given, then lower case; only the file name changes.
            const size_t nSlash = strPath.rfind('/');
            const std::string folder =
                nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
            const std::string name = strPath.substr(folder.size());
            const size_t nDot = name.rfind('.');
            const std::string title = name.substr(0, nDot);
            const std::string ext = nDot == std::string::npos ? std::string() : name.substr(nDot);
            for (const std::string& candidate : {folder + CaseOf(title, true) + ext, strPath,
                                                 folder + CaseOf(title, false) + ext}) {
                entry = ReadDisk(candidate);
                if (!entry.empty()) break;
            }
            if (entry.size() > 1 && entry.back() != '\n') {
                std::string completed = entry + "\r\n";
                if (WriteWholeFile(strPath, completed)) {
                    entry = completed;
                } else {
                    // The file stays as it is; the caller still gets whole lines.
                    XLOG(XLOG_WARN, 0, "rewrite of %s failed", strPath.c_str());
                    std::string out = completed;
                    entry.clear();
                    return out;
                }
            }
        } else {
            entry = ReadDisk(strPath);
        }
    }
    std::string out = entry;
    if (IsIndexPath(strPath)) RemoveDuplicateGroups(out);
    return out;
}

bool CSelfStockDS::WriteFileData(const std::string& strPath, std::string& data) {
    CAutoLock lock(&m_csFileLock);
    const size_t nSlash = strPath.rfind('/');
    if (nSlash != std::string::npos) {
        const std::string folder = strPath.substr(0, nSlash + 1);
        struct stat st;
        if (stat(folder.c_str(), &st) != 0) clibCreateDirectories(folder.c_str());
    }
    if (IsIndexPath(strPath)) RemoveDuplicateGroups(data);
    if (data.size() > 2 && IsListPath(strPath) && data.back() != '\n' && data.back() != '\r')
        data += "\r\n";
    if (!WriteWholeFile(strPath, data)) {
        XLOG(XLOG_ERROR, 0, "write of %s failed", strPath.c_str());
        return false;
    }
    m_mapFileCache[strPath] = data;
    return true;
}

bool CSelfStockDS::MergeListLines(const std::string& strText, std::string& bytes) {
    std::string text = strText;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    text += "\r\n";
    if (bytes.size() > 1 && bytes.back() != '\n') bytes += "\r\n";
    std::string old = bytes;
    for (size_t n = old.find("\r\r"); n != std::string::npos; n = old.find("\r\r", n))
        old.erase(n, 1);
    auto forEachLine = [](const std::string& s, auto&& fn) {
        size_t nAt = 0;
        for (size_t nEnd = s.find("\r\n"); nEnd != std::string::npos;
             nAt = nEnd + 2, nEnd = s.find("\r\n", nAt)) {
            fn(s.substr(nAt, nEnd + 2 - nAt).substr(0, kMergeKeySize));
        }
    };
    std::set<std::string> keys;
    forEachLine(old, [&](const std::string& key) { keys.insert(key); });
    bool bAdded = false;
    forEachLine(text, [&](const std::string& key) {
        if (keys.count(key) == 0 && key.find("\r\n") != std::string::npos) {
            bytes += key;
            bAdded = true;
        }
    });
    const size_t nNul = bytes.find('\0');
    if (nNul != std::string::npos) bytes.resize(nNul);
    if (old.empty()) return false;
    if (!m_bMergedAfterUp) return bAdded;
    auto stripped = [](std::string s) {
        std::string out;
        for (char c : s)
            if (c != '\r' && c != '\n') out += c;
        return out;
    };
    return bAdded || stripped(old) != stripped(text);
}

std::string CSelfStockDS::GetGroupTitle(const char* pszCode) {
    if (pszCode == nullptr) return {};
    if (strcasecmp(pszCode, "zxg") == 0) return kTitleZxg;
    const std::string index = ReadDisk(IndexPath());
    const size_t nRecords = index.size() / kGroupRecordSize;
    for (size_t i = 0; i < nRecords; ++i) {
        const char* pRecord = index.data() + i * kGroupRecordSize;
        std::string code(pRecord + kGroupNameSize,
                         strnlen(pRecord + kGroupNameSize, kGroupCodeSize));
        if (strcasecmp(code.c_str(), pszCode) == 0)
            return std::string(pRecord, strnlen(pRecord, kGroupNameSize));
    }
    return pszCode;
}

int CSelfStockDS::CheckCountLimit(const char* pszOperation, const char* pszGroup, int nCount) {
    ILocalCfg* pSys = GetAppCore() != nullptr ? GetAppCore()->GetSystemCfg() : nullptr;
    if (pSys == nullptr || pSys->GetInt("Public", "ShowSyncTip", -1, FALSE) == 0) return 0;
    IAppInfo* pInfo = GetAppCore()->GetAppInfo();
    auto tip = [pInfo](const std::string& text) {
        if (pInfo != nullptr) pInfo->NotifyApp(kNotifyRightsTip, text.c_str());
    };
    const std::string op = pszOperation != nullptr ? pszOperation : "";
    const char* pszName = pszGroup != nullptr ? pszGroup : "";
    if (op == "CreateGroup" || op == "SetAllGroup") {
        int nMax = pSys->GetInt("Public", "MaxGroupNum", -1, FALSE);
        if (nMax == 0) nMax = kDefaultMaxGroups;
        if (nCount <= nMax) return 0;
        XLOG(XLOG_WARN, 0, kLogGroupLimit, pszName);
        tip(kTipGroupLimit);
        return 1;
    }
    if (op != "AddZXG" && op != "AddZxgArr" && op != "UPZXG") return 0;
    if (IsOwnList(pszName)) return 0;
    int nMax = pSys->GetInt("Public", "MaxBlockItemNum", -1, FALSE);
    if (nMax == 0) nMax = kDefaultMaxItems;
    if (nCount <= nMax) return 0;
    XLOG(XLOG_WARN, 0, kLogItemLimit, pszName);
    if (op == "UPZXG") {
        tip(kTipSyncLimit);
    } else {
        char szTip[512];
        std::snprintf(szTip, sizeof(szTip), kTipItemLimit, GetGroupTitle(pszName).c_str());
        tip(szTip);
    }
    return 1;
}

}  // namespace qim::mobile
