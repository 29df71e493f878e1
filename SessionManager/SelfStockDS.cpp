// The own-stock service: construction, the option table and the edits of
// lists and groups.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/HQHelpers.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "data/json/JsonTree.h"

namespace qim::mobile {

namespace {

// 不支持Key-->%s
constexpr char kLogNoGetKey[] = "\xb2\xbb\xd6\xa7\xb3\xd6Key-->%s";
// 创建分组(Name=%s,KeyGuyCode=%s)
constexpr char kLogCreateGroup[] = "\xb4\xb4\xbd\xa8\xb7\xd6\xd7\xe9(Name=%s,KeyGuyCode=%s)";
// 创建分组(%s)异常
constexpr char kLogCreateBad[] = "\xb4\xb4\xbd\xa8\xb7\xd6\xd7\xe9(%s)\xd2\xec\xb3\xa3";
// 创建分组(%s)失败,分组重名
constexpr char kLogCreateDup[] =
    "\xb4\xb4\xbd\xa8\xb7\xd6\xd7\xe9(%s)\xca\xa7\xb0\xdc,\xb7\xd6\xd7\xe9\xd6\xd8\xc3\xfb";
// 删除分组(KeyGuyCode=%s)
constexpr char kLogDelGroup[] = "\xc9\xbe\xb3\xfd\xb7\xd6\xd7\xe9(KeyGuyCode=%s)";
// 获取所有分组(All=%s)
constexpr char kLogGetAllGroup[] = "\xbb\xf1\xc8\xa1\xcb\xf9\xd3\xd0\xb7\xd6\xd7\xe9(All=%s)";
// 设置所有分组(All=%s)
constexpr char kLogSetAllGroup[] = "\xc9\xe8\xd6\xc3\xcb\xf9\xd3\xd0\xb7\xd6\xd7\xe9(All=%s)";
// 自定义板块
constexpr char kOwnGroupsName[] = "\xd7\xd4\xb6\xa8\xd2\xe5\xb0\xe5\xbf\xe9";
// 复制自选股(GruopName=%s,GruopName2=%s)
constexpr char kLogCopyGroup[] =
    "\xb8\xb4\xd6\xc6\xd7\xd4\xd1\xa1\xb9\xc9(GruopName=%s,GruopName2=%s)";
// 分组重命名异常(%s)
constexpr char kLogRenameBad[] = "\xb7\xd6\xd7\xe9\xd6\xd8\xc3\xfc\xc3\xfb\xd2\xec\xb3\xa3(%s)";
// 重命名分组(%s)失败,分组重名
constexpr char kLogRenameDup[] =
    "\xd6\xd8\xc3\xfc\xc3\xfb\xb7\xd6\xd7\xe9(%s)\xca\xa7\xb0\xdc,\xb7\xd6\xd7\xe9\xd6\xd8\xc3\xfb";
// 重命名分组(Old=%s,New=%s)
constexpr char kLogRename[] = "\xd6\xd8\xc3\xfc\xc3\xfb\xb7\xd6\xd7\xe9(Old=%s,New=%s)";
// 添加自选股(GruopName=%s,StockCode=%s)
constexpr char kLogAdd[] = "\xcc\xed\xbc\xd3\xd7\xd4\xd1\xa1\xb9\xc9(GruopName=%s,StockCode=%s)";
// 批量添加自选股(GruopName=%s,StockList=%s)
constexpr char kLogAddArr[] =
    "\xc5\xfa\xc1\xbf\xcc\xed\xbc\xd3\xd7\xd4\xd1\xa1\xb9\xc9(GruopName=%s,StockList=%s)";
// 删除自选股(GruopName=%s,StockCode=%s)
constexpr char kLogDel[] = "\xc9\xbe\xb3\xfd\xd7\xd4\xd1\xa1\xb9\xc9(GruopName=%s,StockCode=%s)";
// 删除所有自选股(GruopName=%s)
constexpr char kLogDelAll[] =
    "\xc9\xbe\xb3\xfd\xcb\xf9\xd3\xd0\xd7\xd4\xd1\xa1\xb9\xc9(GruopName=%s)";
// 自选股是否存在(GruopName=%s,StockCode=%s)
constexpr char kLogExist[] =
    "\xd7\xd4\xd1\xa1\xb9\xc9\xca\xc7\xb7\xf1\xb4\xe6\xd4\xda(GruopName=%s,StockCode=%s)";
// 获取所有(GruopName=%s,ZXGList=%s)
constexpr char kLogGetAll[] = "\xbb\xf1\xc8\xa1\xcb\xf9\xd3\xd0(GruopName=%s,ZXGList=%s)";
// 获取自选股时有重复数据,重新设置(GruopName=%s,ZXGList=%s)
constexpr char kLogGetAllDup[] =
    "\xbb\xf1\xc8\xa1\xd7\xd4\xd1\xa1\xb9\xc9\xca\xb1\xd3\xd0\xd6\xd8\xb8\xb4\xca\xfd\xbe\xdd,"
    "\xd6\xd8\xd0\xc2\xc9\xe8\xd6\xc3(GruopName=%s,ZXGList=%s)";
// 重新设置自选股(GruopName=%s,StockList=%s)
constexpr char kLogSetAll[] =
    "\xd6\xd8\xd0\xc2\xc9\xe8\xd6\xc3\xd7\xd4\xd1\xa1\xb9\xc9(GruopName=%s,StockList=%s)";

// Bytes of a list line that are looked at. EntryPairsText and OptGetGroupItemNum cut at the same
// length, so listing and counting work on the same text.
constexpr int kLineCut = 64;
// Size in bytes above which OptAddZXG shortens the two recent lists; kTrimBack is how far before
// the end it starts to look for the line end to cut at.
constexpr int kTrimListSize = 500;
constexpr int kTrimBack = 18;
// Bytes of a name or code that a group record keeps. Codes are cut to this length before they are
// compared with stored ones, so a long code still meets its own record.
constexpr int kNameCut = 49;
// Result for a group code or list name that cannot be used; kDuplicateCode is the result for one
// that is reserved or already taken.
constexpr int kUnusableCode = -2;
constexpr int kDuplicateCode = -1;

// Null and empty text give a null node, which ElementsOf turns into an empty list, so callers need
// no check of their own.
JsonNode* ParseGbk(const char* pszJson) {
    if (pszJson == nullptr || *pszJson == '\0') return nullptr;
    return JsonParseText(pszJson, CP_GBK, CP_GBK);
}

// The elements of a JSON array or object in order (each with a reference).
std::vector<CJsonRef> ElementsOf(JsonNode* h) {
    std::vector<CJsonRef> out;
    // A null node or a plain value yields no elements. Callers therefore see malformed input as an
    // empty array.
    if (h == nullptr || (JsonGetType(h) != JT_ARRAY && JsonGetType(h) != JT_OBJECT)) return out;
    TClibPosition pos = JsonGetFirstPos(h);
    while (pos != nullptr) {
        CJsonRef e(JsonGetNext(h, pos));
        if (e != nullptr) out.push_back(std::move(e));
    }
    return out;
}

// A null node and a JSON null both read as empty text, so a missing field and an explicit null
// look the same to callers.
std::string TextOf(JsonNode* h) {
    if (h == nullptr || JsonGetType(h) == JT_NULL) return {};
    const char* psz = JsonGetText(h, TRUE);
    return psz != nullptr ? psz : "";
}

std::string ChildText(JsonNode* h, const char* pszName) {
    CJsonRef child(JsonGetChild(h, pszName, FALSE));
    return TextOf(child.Get());
}

// Returns empty text for a null node and also when the writer fails; the two cannot be told apart
// from the result.
std::string CompactText(JsonNode* h) {
    TClibStr str;
    if (h == nullptr || !JsonToText(h, TRUE, str)) return {};
    return str.Str();
}

// The text cut to the caller's buffer, NUL-terminated.
void CopyOut(const std::string& text, char* pszOut, int nOutSize) {
    if (pszOut == nullptr || nOutSize <= 0) return;
    // One byte is kept for the terminator: a buffer of 8 takes at most 7 bytes of text. The cut
    // counts bytes, not GBK characters, and is not reported to the caller.
    const size_t n = std::min(text.size(), static_cast<size_t>(nOutSize - 1));
    std::memcpy(pszOut, text.data(), n);
    pszOut[n] = '\0';
}

void PutField(char* pField, int nSize, const std::string& text) {
    // Clearing the whole field first keeps the tail of a longer old value from surviving behind a
    // shorter new one when a record is rewritten in place.
    std::memset(pField, 0, static_cast<size_t>(nSize));
    // nSize must be larger than kNameCut: then the copy fits and at least one zero byte ends the
    // field.
    std::memcpy(pField, text.data(), std::min(text.size(), static_cast<size_t>(kNameCut)));
}

std::string RecordField(const char* pRecord, int nOffset, int nSize) {
    // strnlen stops at the field's size, so a field filled to its last byte without a terminator
    // does not run on into the next one.
    return std::string(pRecord + nOffset, strnlen(pRecord + nOffset, static_cast<size_t>(nSize)));
}

// These codes name lists outside the group index. OptCreateGroup refuses them as duplicates, in
// upper or lower case, so that a user's group cannot share their file.
bool IsReservedCode(const char* pszCode) {
    return strcasecmp(pszCode, "ZXG") == 0 || strcasecmp(pszCode, "zjll") == 0 ||
           strcasecmp(pszCode, "JY_WDCC") == 0 || strcasecmp(pszCode, "hqggzjll") == 0;
}

// Every CR LF line of the text, without its line end.
std::vector<std::string> ListLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t nAt = 0;
    // Text after the last CR LF is not returned: "1600000\r\n0000" gives the single line
    // "1600000". Empty lines are returned, and callers skip them.
    for (size_t nEnd = text.find("\r\n"); nEnd != std::string::npos;
         nAt = nEnd + 2, nEnd = text.find("\r\n", nAt)) {
        lines.push_back(text.substr(nAt, nEnd - nAt));
    }
    return lines;
}

// The text before a zero byte, as a node made from it would hold it.
JsonTextView NodeText(std::string_view text) {
    const void* pZero = std::memchr(text.data(), 0, text.size());
    const size_t n = pZero != nullptr
                         ? static_cast<size_t>(static_cast<const char*>(pZero) - text.data())
                         : text.size();
    return JsonTextView{text.data(), static_cast<int>(n)};
}

// Whether the JSON writer copies the text between its quotes as it stands
// (printable ASCII but for the bytes it escapes): most codes are.
constexpr std::array<bool, 256> kPlainJsonBytes = [] {
    std::array<bool, 256> a{};
    // Bytes from 0x80 up stay false, so GBK characters send a text to the JSON writer and are not
    // copied byte by byte.
    for (int c = 0x20; c <= 0x7F; ++c)
        a[c] = c != '"' && c != '/' && c != '\\';
    return a;
}();
bool IsPlainJsonText(std::string_view text) {
    // The loop has no early exit: the flags are combined over the full length, which is short for
    // codes. Empty text counts as plain.
    bool bPlain = true;
    for (unsigned char c : text)
        bPlain &= kPlainJsonBytes[c];
    return bPlain;
}

// The lines already seen, by their bytes: open addressing over the
// caller's views, sized once for all of them.
class CLineSet {
public:
    // Sized so that a free slot remains after every line is in, which is what ends the probing in
    // Insert. For 500 lines, 1002 is rounded up to 1024 slots; for none there are 2.
    explicit CLineSet(size_t nLines) : m_slots(std::bit_ceil(2 * nLines + 2)) {}
    // False when an equal line was inserted before.
    bool Insert(std::string_view line) {
        // The mask replaces a division and works only because the slot count is a power of two.
        const size_t nMask = m_slots.size() - 1;
        for (size_t i = Hash(line) & nMask;; i = (i + 1) & nMask) {
            // A null data pointer marks a free slot, so inserted views must point at real text.
            // The set keeps views, not copies: the text behind them has to outlive it unchanged.
            if (m_slots[i].data() == nullptr) {
                m_slots[i] = line;
                return true;
            }
            if (m_slots[i] == line) return false;
        }
    }

private:
    // Eight bytes at a time: a line is a market and a six-digit code.
    static size_t Hash(std::string_view line) {
        constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
        // The length goes in first because the tail below is padded with zeros: one byte 'a' and
        // 'a' followed by a zero byte give the same nTail and differ only in length.
        uint64_t nHash = line.size() * kMix;
        const char* p = line.data();
        size_t n = line.size();
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t nWord;
            // memcpy reads the word at whatever alignment the line happens to have; a cast pointer
            // would not be valid for that.
            std::memcpy(&nWord, p, sizeof(nWord));
            nHash = (nHash ^ nWord) * kMix;
            nHash ^= nHash >> 32;
        }
        // The last bytes as two loads of four that may overlap (equal lines
        // still hash alike); byte by byte below four.
        uint64_t nTail = 0;
        // For the 7 bytes of "1600000" the loads cover bytes 0 to 3 and 3 to 6, with byte 3 in
        // both. Neither reads outside the line.
        if (n >= 4) {
            uint32_t nHead;
            uint32_t nLast;
            std::memcpy(&nHead, p, sizeof(nHead));
            std::memcpy(&nLast, p + n - 4, sizeof(nLast));
            nTail = nHead | static_cast<uint64_t>(nLast) << 32;
        } else {
            for (size_t i = 0; i < n; ++i)
                nTail |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        }
        // Every byte reaches the low bits the table uses (the final mix of
        // MurmurHash3): codes differ in their last digits.
        nHash ^= nTail;
        nHash ^= nHash >> 33;
        nHash *= 0xFF51AFD7ED558CCDull;
        nHash ^= nHash >> 33;
        nHash *= 0xC4CEB9FE1A85EC53ull;
        return static_cast<size_t>(nHash ^ (nHash >> 33));
    }
    std::vector<std::string_view> m_slots;  // a power of two, at most half full
};

// The list's entries as the compact GBK JSON array of [market, code] pairs,
// each line cut to kLineCut bytes, empty lines skipped and repeated ones
// dropped (bRepeated then set). No tree: plain texts are copied between
// their quotes, the others written by the JSON writer, so the bytes are
// the tree's. Empty when the writer fails, as the tree's text would be.
std::string EntryPairsText(const std::string& list, bool& bRepeated) {
    std::vector<std::string_view> lines;
    // A guess that avoids regrowth for usual entries: 100 lines such as "1600000" with their line
    // ends are 900 bytes and reserve 113 places. Shorter lines only make the vector grow.
    lines.reserve(list.size() / 8 + 1);
    size_t nAt = 0;
    for (size_t nEnd = list.find("\r\n"); nEnd != std::string::npos;
         nAt = nEnd + 2, nEnd = list.find("\r\n", nAt)) {
        // The views point into list, which therefore must not change until the text is built.
        std::string_view line(list.data() + nAt, nEnd - nAt);
        // The cut comes before the test for repeats, so two lines that differ only after byte 64
        // count as the same entry.
        if (line.size() > static_cast<size_t>(kLineCut)) line = line.substr(0, kLineCut);
        if (!line.empty()) lines.push_back(line);
    }
    // A pair of plain texts takes its line's bytes and eight more (brackets,
    // quotes and comma); one the writer escapes takes at most six bytes for
    // each of its own ("\u00XX"), made room for when it comes.
    constexpr size_t kPairFrame = 8;
    constexpr size_t kEscapedByte = 6;
    size_t nRoom = 2;
    // The line "1600000" becomes ["1","600000"], which is 14 bytes, plus a comma between pairs:
    // 15, or 8 more than its own 7. The 2 above are the outer brackets.
    for (std::string_view line : lines)
        nRoom += kPairFrame + line.size();
    std::string text(nRoom, '\0');
    size_t nPos = 0;
    text[nPos++] = '[';
    CLineSet seen(lines.size());
    bool bFirst = true;
    for (std::string_view line : lines) {
        // The first of equal lines stays in its place and later ones are dropped, so the order of
        // the list is kept.
        if (!seen.Insert(line)) {
            bRepeated = true;
            continue;
        }
        // With a '#' the market is what stands before it: "31#00700" gives "31" and "00700".
        // Without one the market is the first byte: "1600000" gives "1" and "600000". OptSetAllZXG
        // writes lines by the matching rule.
        const size_t nHash = line.find('#');
        const std::string_view market =
            nHash == std::string_view::npos ? line.substr(0, 1) : line.substr(0, nHash);
        const std::string_view code =
            nHash == std::string_view::npos ? line.substr(1) : line.substr(nHash + 1);
        if (!bFirst) text[nPos++] = ',';
        bFirst = false;
        if (IsPlainJsonText(market) && IsPlainJsonText(code)) {
            // The pointer is taken anew for each pair and the position is kept as an index, since
            // the resize below may move the buffer.
            char* pOut = text.data() + nPos;
            *pOut++ = '[';
            *pOut++ = '"';
            std::memcpy(pOut, market.data(), market.size());
            pOut += market.size();
            std::memcpy(pOut, "\",\"", 3);
            pOut += 3;
            std::memcpy(pOut, code.data(), code.size());
            pOut += code.size();
            *pOut++ = '"';
            *pOut++ = ']';
            nPos = static_cast<size_t>(pOut - text.data());
            continue;
        }
        // Adds the worst case for this line on top of the room already planned, so the plain lines
        // that follow still have theirs.
        const size_t nNeed = nRoom + kEscapedByte * line.size();
        // The writer takes sizes as int; a larger buffer could not be described to it.
        if (nNeed > static_cast<size_t>(INT_MAX)) return {};
        if (text.size() < nNeed) text.resize(nNeed);
        nRoom = nNeed;
        const JsonTextView texts[2] = {NodeText(market), NodeText(code)};
        // Goes in as the position to write at and comes back as the new end of the text.
        int nWritten = static_cast<int>(nPos);
        if (!JsonWriteTextsLayout(texts, 2, 1, JSON_LAYOUT_COMPACT, text.data(),
                                  static_cast<int>(text.size()), &nWritten, CP_GBK))
            return {};
        nPos = static_cast<size_t>(nWritten);
    }
    text[nPos++] = ']';
    // The buffer was sized for the worst case; this drops the unused zero bytes behind the closing
    // bracket.
    text.resize(nPos);
    return text;
}

// A null name is treated as empty. The buffer limits the result to 127 bytes, and new codes are
// cut further to kNameCut before they are stored.
std::string Pinyin(const char* pszName, bool bStrict) {
    char sz[128];
    GBKToPinyinInitials(pszName != nullptr ? pszName : "", sz, sizeof(sz), bStrict);
    return sz;
}

}  // namespace

CSelfStockDS::CSelfStockDS(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "SelfStockDS", kServiceHookFirst) {
    clibInitCriticalSection(TRUE, &m_csRunLock);
    clibInitCriticalSection(TRUE, &m_csOptLock);
    clibInitCriticalSection(TRUE, &m_csFileLock);
    if (pAppCore != nullptr) {
        TClibStr strTmp = pAppCore->GetTmpPath();
        // SelfStockList looks up stored file names in this configuration and tests the pointer
        // first, as it may be null.
        m_pILocalCfgInfo = pAppCore->OpenCfg("datacache.json", 0, strTmp.Str(), FALSE);
    }
    CORE_VERIFY(m_pILocalCfgInfo != NULL);
    ILocalCfg* pSys = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    // Only an explicit 1 in the system configuration allows this; a missing key reads as -1 and
    // leaves it off.
    m_bAllowUpEmpty = pSys != nullptr && pSys->GetInt("Public", "AllowUpEmpty", -1, FALSE) == 1;
    // This QSID has the option on whatever the configuration says, until an option call changes
    // it.
    if (pAppCore != nullptr && pAppCore->GetQSID() == 1) m_bAllowUpEmpty = true;
    // The hook is added last, when the locks and options that event handling may need are in
    // place.
    if (pClient != nullptr) pClient->AddEventHook(this);
}

CSelfStockDS::~CSelfStockDS() {
    {
        // The inner scope gives the lock back before it is deleted below; deleting a critical
        // section that is still held is undefined.
        CAutoLock lock(&m_csRunLock);
        ClearTasks();
    }
    DeleteCriticalSection(&m_csFileLock);
    DeleteCriticalSection(&m_csOptLock);
    DeleteCriticalSection(&m_csRunLock);
}

const ServiceClassRecord* CSelfStockDS::GetClassRecord() {
    // The record is static, so the returned pointer stays valid after the call and the same one is
    // returned to each caller.
    static const ServiceClassRecord record = {"CSelfStockDS", "SelfStockDS",
                                              &CreateServiceOf<CSelfStockDS>};
    return &record;
}

std::string CSelfStockDS::GetUserID() {
    CAutoLock lock(&m_csOptLock);
    // Asks the client once and keeps the answer. Without a client the field stays empty and the
    // next call tries again; the "UserID" option replaces it, and setting it to empty text makes
    // the next call ask afresh.
    if (m_szUserID[0] == '\0') {
        if (const IMBClientPtr pClient = TakeClient()) {
            TClibStr str = pClient->GetUserID();
            clibSafeSprintf(m_szUserID, sizeof(m_szUserID), "%s", str.Str());
        }
    }
    return m_szUserID;
}

// May return null, for instance without an app core. Callers test the result and carry on, since
// local edits do not depend on the cloud service.
IDataService* CSelfStockDS::CloudSvc() {
    return GetAppCore() != nullptr ? GetAppCore()->CreateService(nullptr, "CloudSvc") : nullptr;
}

void CSelfStockDS::ReportPriChange(const char* pszName, int nChange, int nSync,
                                   const char* pszFileName) {
    IDataService* pCloud = CloudSvc();
    if (pCloud == nullptr) return;
    // SetOpt takes its values as variable arguments, so strings go as plain pointers and null is
    // replaced by empty text. The temporary key lives until the call has returned.
    pCloud->SetOpt("SetPriInfo", MakeDataKey(pszName).c_str(), nChange, nSync,
                   pszFileName != nullptr ? pszFileName : "");
}

void CSelfStockDS::OnGroupRemoved(const char* pszCode) {
    if (IDataService* pCloud = CloudSvc()) {
        int nAuto = 0;
        // The task is added only if the service both answers the query and reports 1; a failed
        // query leaves nAuto at 0 and counts as off.
        if (pCloud->GetOpt("AutoSyncPriData", &nAuto) == 0 && nAuto == 1) {
            CJsonRef task(JsonParseText("{}", CP_GBK, CP_GBK));
            JsonSetChild(task.Get(), "Title", CJsonRef(JsonCreateString(pszCode)).Get());
            JsonSetChild(task.Get(), "DataType", CJsonRef(JsonCreateInt(3)).Get());
            pCloud->SetOpt("AddSyncTask", CompactText(task.Get()).c_str(), 3);
        }
    }
    // Exactly the code's own file, in its three cases: never a pattern.
    if (!IsSafeItemName(pszCode)) return;
    const std::string folder = UserFolder();
    std::string code = pszCode;
    std::string upper = code, lower = code;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // For the code "Abc" this tries "Abc.blk", "ABC.blk" and "abc.blk". Codes are compared without
    // regard to case, while a file system may tell the spellings apart.
    for (const std::string& name : {code, upper, lower}) {
        const std::string path = folder + name + ".blk";
        // The result is ignored because a missing file is normal here: spellings may coincide, and
        // OptDelGroup has already removed one of them.
        std::remove(path.c_str());
        CAutoLock lock(&m_csFileLock);
        // The cached text goes together with the file, so that the removed list is not kept in
        // memory under this path.
        m_mapFileCache.erase(path);
    }
}

// Turns a group's code into the path of its list and is the one place where the name is checked
// for that. Empty means refused, and callers test for it: edits return kUnusableCode, OptExistZXG
// says 0, OptGetAllZXG 1, and OptGetGroupItemNum counts nothing.
std::string CSelfStockDS::ListPath(const char* pszGroup) {
    if (!IsSafeItemName(pszGroup)) {
        XLOG(XLOG_WARN, 0, "refused list name (%s)", pszGroup != nullptr ? pszGroup : "");
        return {};
    }
    return UserFolder() + pszGroup + ".blk";
}

// This getter and those below copy one option under m_csOptLock, the lock SetOptV holds while it
// writes them, so other threads do not see a half-made change.
bool CSelfStockDS::AutoSync() {
    CAutoLock lock(&m_csOptLock);
    return m_bAutoSync;
}

bool CSelfStockDS::QueryVer() {
    CAutoLock lock(&m_csOptLock);
    return m_bQueryVer;
}

bool CSelfStockDS::ZipDefault() {
    CAutoLock lock(&m_csOptLock);
    return m_bZipDefault;
}

bool CSelfStockDS::AllowUpEmpty() {
    CAutoLock lock(&m_csOptLock);
    return m_bAllowUpEmpty;
}

bool CSelfStockDS::MergedAfterUp() {
    CAutoLock lock(&m_csOptLock);
    return m_bMergedAfterUp;
}

bool CSelfStockDS::SyncPri() {
    CAutoLock lock(&m_csOptLock);
    return m_bSyncPri;
}

// Returned by value: the caller's copy stays valid after the lock is released, even if the option
// is set again.
std::string CSelfStockDS::OID() {
    CAutoLock lock(&m_csOptLock);
    return m_strOID;
}

std::string CSelfStockDS::AppendParam() {
    CAutoLock lock(&m_csOptLock);
    return m_strAppendParam;
}

// ---- Options --------------------------------------------------------------

int CSelfStockDS::SetOptV(const char* pszKey, va_list args) {
    // Held over the whole option, file edits and reports to the cloud service included, so option
    // calls on one object run one after the other.
    CAutoLock lock(&m_csOptLock);
    const std::string key = pszKey;
    // An empty optional means the key is unknown there and no argument has been read, so the same
    // args can be handed to the next candidate.
    if (const std::optional<int> nDone = SetGroupOptV(key, args)) return *nDone;
    if (const std::optional<int> nDone = SetSyncOptV(key, args)) return *nDone;
    return CDataServiceBase::SetOptV(pszKey, args);
}

std::optional<int> CSelfStockDS::SetGroupOptV(const std::string& key, va_list args) {
    // Captures args by reference: each call moves on to the next argument. A null string becomes
    // empty text, so the functions below receive valid pointers for their strings.
    auto text = [&args]() {
        const char* psz = va_arg(args, const char*);
        return psz != nullptr ? psz : "";
    };
    if (key == "GroupName") {
        // The name is read and thrown away; it has to be consumed to reach the int behind it.
        text();
        m_bLocalChanged = va_arg(args, int) != 0;
        return 0;
    }
    if (key == "CreateGroup") {
        // Read into locals one by one. C++ does not fix the order in which function arguments are
        // evaluated, so two text() calls inside one call could swap name and code.
        const char* pszName = text();
        const char* pszCode = text();
        return OptCreateGroup(pszName, pszCode);
    }
    if (key == "DelGroup") return OptDelGroup(text());
    if (key == "GetAllGroup") {
        char* pszOut = va_arg(args, char*);
        const int nSize = va_arg(args, int);
        return OptGetAllGroup(pszOut, nSize);
    }
    if (key == "ResetZxgData") {
        // The cache and the mark that it is invalid are reset together under the lock that guards
        // the cache.
        CAutoLock fileLock(&m_csFileLock);
        m_mapFileCache.clear();
        s_bCacheInvalid.store(false);
        return 0;
    }
    if (key == "GetGroupNum") {
        int* pnCount = va_arg(args, int*);
        const std::string index = ReadFileData(IndexPath());
        // Counts whole records. When there is not even one, *pnCount keeps the value the caller
        // gave it, so callers should preset it.
        if (pnCount != nullptr && index.size() >= static_cast<size_t>(kGroupRecordSize))
            *pnCount = static_cast<int>(index.size() / kGroupRecordSize);
        return 0;
    }
    if (key == "SetAllGroup") return OptSetAllGroup(text());
    if (key == "CopyGroup") {
        const char* pszGroup = text();
        const char* pszFrom = text();
        return OptCopyGroup(pszGroup, pszFrom);
    }
    if (key == "ReNameGroup") {
        const char* pszOld = text();
        const char* pszNew = text();
        return OptReNameGroup(pszOld, pszNew);
    }
    // The three keys share one argument layout (group, code, market), so it is read once and the
    // key then picks the function.
    if (key == "AddZXG" || key == "DelZXG" || key == "ExistZXG") {
        const char* pszGroup = text();
        const char* pszCode = text();
        const int nMarket = va_arg(args, int);
        if (key == "AddZXG") return OptAddZXG(pszGroup, pszCode, nMarket);
        if (key == "DelZXG") return OptDelZXG(pszGroup, pszCode, nMarket);
        return OptExistZXG(pszGroup, pszCode, nMarket);
    }
    if (key == "AddZxgArr" || key == "SetAllZXG") {
        const char* pszGroup = text();
        const char* pszJson = text();
        return key == "AddZxgArr" ? OptAddZxgArr(pszGroup, pszJson)
                                  : OptSetAllZXG(pszGroup, pszJson);
    }
    if (key == "DelAllZXG") {
        const char* pszGroup = text();
        return OptDelAllZXG(pszGroup, va_arg(args, int));
    }
    if (key == "GetAllZXG") {
        const char* pszGroup = text();
        char* pszOut = va_arg(args, char*);
        const int nSize = va_arg(args, int);
        return OptGetAllZXG(pszGroup, pszOut, nSize);
    }
    if (key == "GetGroupItemNum") {
        const char* pszGroup = text();
        const char* pszMarkets = text();
        return OptGetGroupItemNum(pszGroup, pszMarkets, va_arg(args, int*));
    }
    return std::nullopt;
}

std::optional<int> CSelfStockDS::SetSyncOptV(const std::string& key, va_list args) {
    auto text = [&args]() {
        const char* psz = va_arg(args, const char*);
        return psz != nullptr ? psz : "";
    };
    if (key == "IfSyncPri") {
        // Only 1 turns this on, while the flags below take any non-zero value as on.
        m_bSyncPri = va_arg(args, int) == 1;
        return 0;
    }
    if (key == "SyncIMBClient") {
        SyncIMBClient(va_arg(args, IMBClient*));
        return 0;
    }
    if (key == "InvalidZXGCacheData") {
        InvalidateCaches();
        return 0;
    }
    if (key == "SetPriPath") {
        m_strPriPath = text();
        return 0;
    }
    if (key == "FroceUp") {
        m_bForceUp = va_arg(args, int) != 0;
        // Forced upload and merging down exclude each other: turning one on clears the other, here
        // and at "MergeDown". Turning one off leaves the other as it is.
        if (m_bForceUp) m_nMergeDown = 0;
        return 0;
    }
    if (key == "UserID") {
        clibSafeSprintf(m_szUserID, sizeof(m_szUserID), "%s", text());
        return 0;
    }
    if (key == "MergeDown") {
        m_nMergeDown = va_arg(args, int);
        if (m_nMergeDown != 0) m_bForceUp = false;
        return 0;
    }
    if (key == "AllowUpEmpty") {
        m_bAllowUpEmpty = va_arg(args, int) != 0;
        return 0;
    }
    if (key == "AutoSyncPriData") {
        m_bAutoSync = va_arg(args, int) != 0;
        ILocalCfg* pSys = GetAppCore() != nullptr ? GetAppCore()->GetSystemCfg() : nullptr;
        // Turning automatic sync on withdraws the permission to upload empty lists unless the
        // system configuration grants it. Turning sync off does not bring it back; a later
        // "AllowUpEmpty" call can.
        if (m_bAutoSync &&
            (pSys == nullptr || pSys->GetInt("Public", "AllowUpEmpty", -1, FALSE) != 1))
            m_bAllowUpEmpty = false;
        return 0;
    }
    if (key == "MergedAfterUp") {
        m_bMergedAfterUp = va_arg(args, int) != 0;
        return 0;
    }
    if (key == "OID") {
        m_strOID = text();
        return 0;
    }
    if (key == "AppendParam") {
        m_strAppendParam = text();
        return 0;
    }
    if (key == "QueryVer") {
        m_bQueryVer = va_arg(args, int) != 0;
        return 0;
    }
    if (key == "Zip") {
        m_bZipDefault = va_arg(args, int) != 0;
        return 0;
    }
    return std::nullopt;
}

int CSelfStockDS::GetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 1;
    va_list args;
    va_start(args, pszKey);
    int nResult = 1;
    if (std::strcmp(pszKey, "IfSyncPending") == 0) {
        // The answer is the return value itself, the number of tasks. The counter is loaded
        // atomically, without the option lock.
        nResult = m_nTaskCount.load();
    } else if (std::strcmp(pszKey, "SelfStockList") == 0) {
        const char* pszGroup = va_arg(args, const char*);
        char* pszOut = va_arg(args, char*);
        // The size is taken as 16 bits, so 65535 is the largest buffer size that arrives
        // unchanged.
        const int nSize = static_cast<uint16_t>(va_arg(args, int));
        nResult = SelfStockList(pszGroup, pszOut, nSize);
    } else {
        XLOG(XLOG_WARN, 0, kLogNoGetKey, pszKey);
    }
    va_end(args);
    return nResult;
}

// Copies the list text the client has stored, then sends a request and returns that request's
// result. What lands in pszOut is therefore the content from before the request. Without a client
// it returns -1 and sends nothing.
int CSelfStockDS::SelfStockList(const char* pszGroup, char* pszOut, int nSize) {
    const std::string group = pszGroup != nullptr ? pszGroup : "";
    std::string fileName;
    if (m_pILocalCfgInfo != nullptr) {
        char sz[48];
        const std::string section = "PriChange/Status/" + MakeDataKey(group.c_str());
        fileName = m_pILocalCfgInfo->GetString(section.c_str(), "file", sz, sizeof(sz), -1, FALSE);
    }
    // A stored name that could lead elsewhere is ignored.
    if (fileName.empty() || !IsSafeItemName(fileName)) fileName = group + ".blk";
    {
        // The scope lets go of the client before the request is sent below.
        const IMBClientPtr pClient = TakeClient();
        if (pClient == nullptr) return -1;
        // Checked again because the fallback name is built from the group, which has not been
        // tested up to here. A refused name skips the copy, but the request still goes out.
        if (IsSafeItemName(fileName)) {
            if (ILocalCfg* pCfg = pClient->OpenUserCfg(fileName.c_str(), 5, FALSE)) {
                if (pszOut != nullptr && nSize > 0) {
                    TClibStr str = pCfg->GetCfgText();
                    CopyOut(str.Str(), pszOut, nSize);
                }
            }
        }
    }
    return SendRequest(0, "", 0);
}

void CSelfStockDS::SyncIMBClient(IMBClient* pClient) {
    // Unlike "SetCurClient", no hook is added; a null client keeps the
    // session.
    ReplaceClient(pClient);
}

// ---- Groups ---------------------------------------------------------------

int CSelfStockDS::OptCreateGroup(const char* pszName, const char* pszCode) {
    XLOG(XLOG_NOTICE, 0, kLogCreateGroup, pszName, pszCode);
    std::string code = pszCode;
    // Without a code from the caller, the code is made from the initials of the name.
    if (code.empty()) code = Pinyin(pszName, true);
    if (code.empty()) {
        XLOG(XLOG_WARN, 0, kLogCreateBad, pszName);
        return kUnusableCode;
    }
    // Cut before the checks below, so that the code tested for duplicates is the one the record
    // will hold.
    if (code.size() > static_cast<size_t>(kNameCut)) code.resize(kNameCut);
    // The code becomes the name of the list's file, so it has to pass the check that ListPath
    // makes later; a group with another code could not be used.
    if (!IsSafeItemName(code)) {
        XLOG(XLOG_WARN, 0, "refused group code (%s)", code.c_str());
        return kUnusableCode;
    }
    if (IsReservedCode(code.c_str())) {
        XLOG(XLOG_WARN, 0, kLogCreateDup, pszName);
        return kDuplicateCode;
    }
    std::string index = ReadFileData(IndexPath());
    const int nRecords = static_cast<int>(index.size() / kGroupRecordSize);
    if (nRecords > 0) {
        // The limit is asked about the count as it would be after the creation.
        if (CheckCountLimit("CreateGroup", pszName, nRecords + 1) == 1) return 0;
        for (int i = 0; i < nRecords; ++i) {
            const char* pRecord = index.data() + i * kGroupRecordSize;
            // Compared without regard to case: with "ABC" in the index, "abc" is a duplicate.
            if (strcasecmp(RecordField(pRecord, kGroupNameSize, kGroupCodeSize).c_str(),
                           code.c_str()) == 0) {
                XLOG(XLOG_WARN, 0, kLogCreateDup, pszName);
                return kDuplicateCode;
            }
        }
    }
    // Starts out as zeros, so the reserved bytes of a new group are zero, as OptSetAllGroup leaves
    // them for new codes.
    char record[kGroupRecordSize] = {};
    PutField(record, kGroupNameSize, pszName);
    PutField(record + kGroupNameSize, kGroupCodeSize, code);
    index.append(record, kGroupRecordSize);
    // Stored first and reported second: a failed write returns 1, and the cloud service does not
    // hear of a change that was not kept.
    if (!WriteFileData(IndexPath(), index)) return 1;
    ReportPriChange("blocknew.cfg", 1, 0, "blocknew.cfg");
    return 0;
}

int CSelfStockDS::CreateGroupFromServer(const char* pszName, const char* pszCode) {
    return SetOpt("CreateGroup", pszName, pszCode);
}

int CSelfStockDS::OptDelGroup(const char* pszCode) {
    XLOG(XLOG_NOTICE, 0, kLogDelGroup, pszCode);
    std::string index = ReadFileData(IndexPath());
    const int nRecords = static_cast<int>(index.size() / kGroupRecordSize);
    for (int i = 0; i < nRecords; ++i) {
        const char* pRecord = index.data() + i * kGroupRecordSize;
        const std::string code = RecordField(pRecord, kGroupNameSize, kGroupCodeSize);
        if (strcasecmp(code.c_str(), pszCode) != 0) continue;
        if (IsSafeItemName(code)) {
            // Uses the spelling from the index, not the caller's. With "ABc" stored and "abc"
            // passed, this removes "ABc.blk", which the three spellings tried by OnGroupRemoved
            // would miss.
            const std::string path = UserFolder() + code + ".blk";
            std::remove(path.c_str());
            CAutoLock lock(&m_csFileLock);
            m_mapFileCache.erase(path);
        }
        // Later records move down by one, so nRecords and pRecord no longer fit the index; the
        // loop has to end here.
        index.erase(static_cast<size_t>(i) * kGroupRecordSize, kGroupRecordSize);
        break;
    }
    // Also reached when no record matched: the index is then written back unchanged, and
    // OnGroupRemoved still clears files of that code.
    if (!WriteFileData(IndexPath(), index)) return 1;
    ReportPriChange("blocknew.cfg", 1, 0, "blocknew.cfg");
    OnGroupRemoved(pszCode);
    return 0;
}

int CSelfStockDS::OptGetAllGroup(char* pszOut, int nOutSize) {
    std::string index = ReadFileData(IndexPath());
    const int nRecords = static_cast<int>(index.size() / kGroupRecordSize);
    // Without groups the result is 0 and pszOut is not written, not even with an empty array.
    if (nRecords == 0) return 0;
    CJson doc(JT_ARRAY);
    bool bRewrite = false;
    for (int i = 0; i < nRecords; ++i) {
        char* pRecord = index.data() + i * kGroupRecordSize;
        const std::string name = RecordField(pRecord, 0, kGroupNameSize);
        std::string code = RecordField(pRecord, kGroupNameSize, kGroupCodeSize);
        bool bPrintable = true;
        // Holds whether char is signed or not: a byte from 0x80 up is either negative or above
        // 126. An empty code passes as printable and is kept.
        for (char c : code)
            bPrintable = bPrintable && c >= 32 && c <= 126;
        if (!bPrintable) {
            code = Pinyin(name.c_str(), false);
            if (code.size() > static_cast<size_t>(kNameCut)) code.resize(kNameCut);
            // The repaired code is put into the index copy in memory as well, so the caller's list
            // and the stored record agree once the index is written below.
            PutField(pRecord + kGroupNameSize, kGroupCodeSize, code);
            bRewrite = true;
        }
        CJsonRef item(JsonCreateChild(doc.GetRoot(), nullptr, JT_OBJECT));
        JsonSetChild(item.Get(), "Name", CJsonRef(JsonCreateString(name.c_str())).Get());
        JsonSetChild(item.Get(), "GroupName", CJsonRef(JsonCreateString(code.c_str())).Get());
    }
    const std::string text = CompactText(doc.GetRoot());
    CopyOut(text, pszOut, nOutSize);
    // Written once after the loop, however many codes were repaired. The result is not checked,
    // since the caller already has its list.
    if (bRewrite) WriteFileData(IndexPath(), index);
    XLOG(XLOG_INFO, 0, kLogGetAllGroup, pszOut != nullptr ? pszOut : "");
    return 0;
}

int CSelfStockDS::OptSetAllGroup(const char* pszJson) {
    std::string index = ReadFileData(IndexPath());
    CJsonRef root(ParseGbk(pszJson));
    std::vector<CJsonRef> items = ElementsOf(root.Get());
    int nResult = 0;
    // Empty or unreadable JSON changes nothing and returns 0, so this call cannot be used to clear
    // the index.
    if (!items.empty()) {
        const int n = static_cast<int>(items.size());
        // The new array replaces the index as a whole, so the limit is asked about its size alone
        // and not about old and new groups together.
        if (CheckCountLimit("SetAllGroup", kOwnGroupsName, n) == 1) {
            return 1;
        }
        // The reserved bytes (the group's cloud id) go with the record of the
        // same code, whatever its new place; new codes get zeros.
        std::map<std::string, std::string> reserved;
        const int nOld = static_cast<int>(index.size() / kGroupRecordSize);
        for (int i = 0; i < nOld; ++i) {
            const char* pRecord = index.data() + i * kGroupRecordSize;
            std::string code = RecordField(pRecord, kGroupNameSize, kGroupCodeSize);
            for (char& c : code)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // emplace keeps the first record if two share a code, in line with the searches
            // elsewhere, which stop at the first match.
            reserved.emplace(code, std::string(pRecord + kGroupReservedOffset, kGroupReservedSize));
        }
        std::string out(static_cast<size_t>(n) * kGroupRecordSize, '\0');
        for (int i = 0; i < n; ++i) {
            char* pRecord = out.data() + static_cast<size_t>(i) * kGroupRecordSize;
            const std::string name = ChildText(items[i], "Name");
            const std::string code = ChildText(items[i], "GroupName");
            PutField(pRecord, kGroupNameSize, name);
            PutField(pRecord + kGroupNameSize, kGroupCodeSize, code);
            // Cut as PutField cuts it: a code of 60 bytes is stored with 49, and looking up all 60
            // would miss the reserved bytes of its old record.
            std::string lower = code.substr(0, kNameCut);
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto it = reserved.find(lower);
            if (it != reserved.end())
                std::memcpy(pRecord + kGroupReservedOffset, it->second.data(), kGroupReservedSize);
        }
        // Groups absent from the array lose their record here, but their list files stay, as
        // OnGroupRemoved is not called for them.
        if (WriteFileData(IndexPath(), out)) {
            ReportPriChange("blocknew.cfg", 1, 0, "blocknew.cfg");
        } else {
            nResult = 1;
        }
    }
    items.clear();
    XLOG(XLOG_NOTICE, 0, kLogSetAllGroup, pszJson);
    return nResult;
}

// The target comes first and the source second. The source's lines are merged into the target's
// list; the source itself is only read.
int CSelfStockDS::OptCopyGroup(const char* pszGroup, const char* pszFrom) {
    XLOG(XLOG_NOTICE, 0, kLogCopyGroup, pszGroup, pszFrom);
    const std::string from = ListPath(pszFrom);
    const std::string to = ListPath(pszGroup);
    if (from.empty() || to.empty()) return kUnusableCode;
    const std::string fromText = ReadFileData(from);
    // An empty source counts as done and leaves the target file untouched.
    if (fromText.empty()) return 0;
    std::string list = ReadFileData(to);
    MergeListLines(fromText, list);
    return WriteFileData(to, list) ? 0 : 1;
}

int CSelfStockDS::OptReNameGroup(const char* pszOld, const char* pszNew) {
    const std::string oldCode = Pinyin(pszOld, true);
    std::string newCode = Pinyin(pszNew, true);
    if (newCode.size() > 127) newCode.resize(127);
    if (newCode.empty()) {
        XLOG(XLOG_WARN, 0, kLogRenameBad, newCode.c_str());
        return kUnusableCode;
    }
    if (newCode.size() > static_cast<size_t>(kNameCut)) newCode.resize(kNameCut);
    std::string index = ReadFileData(IndexPath());
    const int nRecords = static_cast<int>(index.size() / kGroupRecordSize);
    if (nRecords > 0) {
        // The whole index is searched before anything is changed. The record to be renamed takes
        // part too, so a new name whose code equals the present one is refused as well.
        for (int i = 0; i < nRecords; ++i) {
            const char* pRecord = index.data() + i * kGroupRecordSize;
            if (strcasecmp(RecordField(pRecord, kGroupNameSize, kGroupCodeSize).c_str(),
                           newCode.c_str()) == 0) {
                XLOG(XLOG_WARN, 0, kLogRenameDup, pszNew);
                return kDuplicateCode;
            }
        }
        for (int i = 0; i < nRecords; ++i) {
            char* pRecord = index.data() + i * kGroupRecordSize;
            // Both must fit: the code made from the old name, without regard to case, and the
            // stored name, byte for byte. Different names can share the same initials.
            if (strcasecmp(RecordField(pRecord, kGroupNameSize, kGroupCodeSize).c_str(),
                           oldCode.c_str()) != 0 ||
                RecordField(pRecord, 0, kGroupNameSize) != pszOld) {
                continue;
            }
            const std::string oldPath = ListPath(oldCode.c_str());
            const std::string newPath = ListPath(newCode.c_str());
            if (oldPath.empty() || newPath.empty()) return kUnusableCode;
            std::string list = ReadFileData(oldPath);
            // The order keeps the list from being lost: it is stored under the new code, then the
            // index points to it, and only then are the old files removed. If either write fails,
            // the old list file is still there.
            if (!WriteFileData(newPath, list)) return 1;
            PutField(pRecord, kGroupNameSize, pszNew);
            PutField(pRecord + kGroupNameSize, kGroupCodeSize, newCode);
            if (!WriteFileData(IndexPath(), index)) return 1;
            OnGroupRemoved(oldCode.c_str());
            // Two things changed for the cloud service, the index and the list under its new code,
            // so both are reported.
            ReportPriChange("blocknew.cfg", 1, 0, "blocknew.cfg");
            ReportPriChange(newCode.c_str(), 1, 0, (newCode + ".blk").c_str());
            break;
        }
    }
    XLOG(XLOG_NOTICE, 0, kLogRename, pszOld, pszNew);
    return 0;
}

// ---- Lists ----------------------------------------------------------------

int CSelfStockDS::OptAddZXG(const char* pszGroup, const char* pszCode, int nMarket) {
    XLOG(XLOG_NOTICE, 0, kLogAdd, pszGroup, pszCode);
    const std::string path = ListPath(pszGroup);
    if (path.empty()) return kUnusableCode;
    std::string list = ReadFileData(path);
    int nCount = 0;
    // An empty array of markets means no filter, so this counts the entries of every market.
    OptGetGroupItemNum(pszGroup, "[]", &nCount);
    if (CheckCountLimit("AddZXG", pszGroup, nCount + 1) == 1) return 1;
    const std::string line = MakeListLine(nMarket, pszCode);
    // An entry already present is success without a write or a report. The limit is asked before
    // this test, so at the limit even a repeated entry returns 1.
    if (HasLine(list, line)) return 0;
    // New entries go to the front, which is why trimming below takes away the oldest ones at the
    // end.
    list.insert(0, line);
    const bool bRecent = strcasecmp(pszGroup, "zjll") == 0 || strcasecmp(pszGroup, "hqggzjll") == 0;
    if (bRecent && list.size() > static_cast<size_t>(kTrimListSize)) {
        const size_t nCut = list.find("\r\n", list.size() - kTrimBack);
        // The line end itself is kept, because readers ignore a last line without one.
        if (nCut != std::string::npos) list.resize(nCut + 2);
    }
    if (!WriteFileData(path, list)) return 1;
    // The two recent lists and JY_WDCC stay local: their changes are not reported to the cloud
    // service.
    if (!bRecent && strcasecmp(pszGroup, "JY_WDCC") != 0)
        ReportPriChange(pszGroup, 1, 0, (std::string(pszGroup) + ".blk").c_str());
    return 0;
}

int CSelfStockDS::OptAddZxgArr(const char* pszGroup, const char* pszJson) {
    XLOG(XLOG_NOTICE, 0, kLogAddArr, pszGroup, pszJson);
    const std::string path = ListPath(pszGroup);
    if (path.empty()) return kUnusableCode;
    const std::string list = ReadFileData(path);
    CJsonRef root(ParseGbk(pszJson));
    std::vector<CJsonRef> items = ElementsOf(root.Get());
    int nCount = 0;
    OptGetGroupItemNum(pszGroup, "[]", &nCount);
    // Counts each element of the array, including entries that are already in the list, so the
    // limit can refuse a call that would add fewer.
    if (CheckCountLimit("AddZxgArr", pszGroup, nCount + static_cast<int>(items.size())) == 1) {
        return 1;
    }
    std::string added;
    for (JsonNode* h : items) {
        std::vector<CJsonRef> pair = ElementsOf(h);
        // Elements with fewer than two values are skipped, and the rest of the array is still
        // added.
        if (pair.size() >= 2) {
            const std::string line = MakeListLine(JsonAsInteger(pair[0]), TextOf(pair[1]).c_str());
            // New lines are compared with the stored list and not with one another; repeats inside
            // the array go when OptGetAllZXG next reads the list.
            if (line.size() > 1 && !HasLine(list, line)) added += line;
        }
        pair.clear();
    }
    items.clear();
    // The additions stand before the old entries in the order of the array: adding B and C to a
    // list holding A gives B, C, A.
    std::string out = added + list;
    if (!WriteFileData(path, out)) return 1;
    ReportPriChange(pszGroup, 1, 0, (std::string(pszGroup) + ".blk").c_str());
    return 0;
}

int CSelfStockDS::OptDelZXG(const char* pszGroup, const char* pszCode, int nMarket) {
    XLOG(XLOG_NOTICE, 0, kLogDel, pszGroup, pszCode);
    const std::string path = ListPath(pszGroup);
    if (path.empty()) return kUnusableCode;
    std::string list = ReadFileData(path);
    const std::string line = MakeListLine(nMarket, pszCode);
    size_t nAt = std::string::npos;
    // The entry must start at the beginning or right after a line end, or the tail of a longer
    // line could match. In "21600000\r\n1600000\r\n" the entry "1600000\r\n" is found through the
    // line end at 8, so nAt is 10.
    if (list.compare(0, line.size(), line) == 0) {
        nAt = 0;
    } else {
        const size_t n = list.find("\r\n" + line);
        if (n != std::string::npos) nAt = n + 2;
    }
    // An entry that is not in the list counts as deleted: 0, without a write or a report.
    if (nAt == std::string::npos) return 0;
    list.erase(nAt, line.size());
    if (!WriteFileData(path, list)) return 1;
    ReportPriChange(pszGroup, 1, 0, (std::string(pszGroup) + ".blk").c_str());
    return 0;
}

// Empties the list but keeps the group in the index. A list that is already empty returns 0 before
// anything is written, and the cloud service is told only when nNotify is 1.
int CSelfStockDS::OptDelAllZXG(const char* pszGroup, int nNotify) {
    XLOG(XLOG_NOTICE, 0, kLogDelAll, pszGroup);
    const std::string path = ListPath(pszGroup);
    if (path.empty()) return kUnusableCode;
    if (ReadFileData(path).empty()) return 0;
    std::string empty;
    if (!WriteFileData(path, empty)) return 1;
    if (nNotify == 1) ReportPriChange(pszGroup, 1, 0, (std::string(pszGroup) + ".blk").c_str());
    return 0;
}

int CSelfStockDS::OptExistZXG(const char* pszGroup, const char* pszCode, int nMarket) {
    XLOG(XLOG_INFO, 0, kLogExist, pszGroup, pszCode);
    const std::string path = ListPath(pszGroup);
    // The return value is the answer here, 1 for present and 0 for not, so a refused name reads as
    // not present and not as an error code.
    if (path.empty()) return 0;
    return HasLine(ReadFileData(path), MakeListLine(nMarket, pszCode)) ? 1 : 0;
}

int CSelfStockDS::OptGetAllZXG(const char* pszGroup, char* pszOut, int nOutSize) {
    // Sent before the list is read, even if the name is refused afterwards.
    if (IDataService* pCloud = CloudSvc()) pCloud->SetOpt("SetRunFirstSync", pszGroup);
    const std::string path = ListPath(pszGroup);
    if (path.empty()) return 1;
    const std::string list = ReadFileData(path);
    // A refused name and an empty or unreadable list both return 1 and leave pszOut unwritten.
    if (list.empty()) return 1;
    bool bRepeated = false;
    const std::string text = EntryPairsText(list, bRepeated);
    CopyOut(text, pszOut, nOutSize);
    XLOG(XLOG_INFO, 0, kLogGetAll, pszGroup, text.c_str());
    if (bRepeated) {
        XLOG(XLOG_NOTICE, 0, kLogGetAllDup, pszGroup, text.c_str());
        // Stores the list without its repeats, from the full text and not from the caller's
        // possibly cut buffer. "1600000", "0000001", "1600000" is rewritten as "1600000",
        // "0000001". This also reports the list as changed.
        OptSetAllZXG(pszGroup, text.c_str());
    }
    return 0;
}

// Counts the lines whose market is in the JSON array pszMarkets, or every non-blank line if that
// array is empty or unreadable. Repeated lines count each time. A refused name counts as an empty
// list, and the result is 0 in either case.
int CSelfStockDS::OptGetGroupItemNum(const char* pszGroup, const char* pszMarkets, int* pnCount) {
    int nCount = 0;
    std::set<int> markets;
    {
        CJsonRef root(ParseGbk(pszMarkets));
        std::vector<CJsonRef> items = ElementsOf(root.Get());
        for (JsonNode* h : items)
            markets.insert(JsonAsInteger(h));
        items.clear();
    }
    const std::string path = ListPath(pszGroup);
    const std::string list = path.empty() ? std::string() : ReadFileData(path);
    for (std::string line : ListLines(list)) {
        if (line.size() > static_cast<size_t>(kLineCut)) line.resize(kLineCut);
        // Spaces and tabs are dropped first, so a line of blanks is not counted and blanks before
        // the market do not hide it.
        std::string kept;
        for (char c : line)
            if (c != ' ' && c != '\t') kept += c;
        if (kept.empty()) continue;
        if (markets.empty()) {
            ++nCount;
            continue;
        }
        const size_t nHash = kept.find('#');
        const std::string market =
            nHash == std::string::npos ? kept.substr(0, 1) : kept.substr(0, nHash);
        // Same split as in EntryPairsText: with [31], "31#00700" counts and "1600000" does not. A
        // market that is not a number reads as 0.
        if (markets.count(std::atoi(market.c_str())) != 0) ++nCount;
    }
    if (pnCount != nullptr) *pnCount = nCount;
    XLOG(XLOG_INFO, 0, "GetGroupItemNum(GruopName=%s,Item=%d)", pszGroup, nCount);
    return 0;
}

// Replaces the whole list with the pairs of the array, in their order. Repeats are written as
// given, and no count limit is asked.
int CSelfStockDS::OptSetAllZXG(const char* pszGroup, const char* pszJson) {
    XLOG(XLOG_NOTICE, 0, kLogSetAll, pszGroup, pszJson);
    const std::string path = ListPath(pszGroup);
    if (path.empty()) return kUnusableCode;
    CJsonRef root(ParseGbk(pszJson));
    std::vector<CJsonRef> items = ElementsOf(root.Get());
    // An empty or unreadable array returns 1 and leaves the stored list alone; clearing a list is
    // left to OptDelAllZXG.
    if (items.empty()) return 1;
    std::string list;
    for (JsonNode* h : items) {
        std::vector<CJsonRef> pair = ElementsOf(h);
        if (pair.size() >= 2) {
            list += TextOf(pair[0]);
            // Readers take a single byte as the market when there is no '#', so larger markets
            // need the separator. [1,"600000"] is written as "1600000" and [31,"00700"] as
            // "31#00700"; without the '#' the latter would read as market 3 and code "100700".
            if (JsonAsInteger(pair[0]) > 1) list += "#";
            list += TextOf(pair[1]);
            list += "\r\n";
        }
        pair.clear();
    }
    items.clear();
    // As with the other edits, the list is stored before it is reported, so a failed write returns
    // 1 without a report.
    if (!WriteFileData(path, list)) return 1;
    ReportPriChange(pszGroup, 1, 0, (std::string(pszGroup) + ".blk").c_str());
    return 0;
}

}  // namespace qim::mobile
