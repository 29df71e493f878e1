// The upload preparations of the cloud tasks: each completes the task's
// description from the local data (whole, or as a list difference against
// the last synchronised copy) and refuses what may not or cannot go up.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "SessionManager/CloudJson.h"
#include "SessionManager/CloudTexts.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/HQHelpers.h"
#include "SessionManager/SelfStockLimits.h"
#include "SessionManager/XLog.h"
#include "base/clib/Base64.h"

namespace qim::mobile {

namespace {

// 指标acCode为空(Data=%s)
constexpr char kLogNoAcCode[] =
    "\xd6\xb8\xb1\xea"
    "acCode\xce\xaa\xbf\xd5(Data=%s)";
// 指标[%s]传输失败, 数据太大,请修改重试
constexpr char kTipIndicatorTooLarge[] =
    "\xd6\xb8\xb1\xea[%s]\xb4\xab\xca\xe4\xca\xa7\xb0\xdc, "
    "\xca\xfd\xbe\xdd\xcc\xab\xb4\xf3,\xc7\xeb\xd0\xde\xb8\xc4\xd6\xd8\xca\xd4";
// 不允许空数据上传(GroupName=%s,DataLen=%d,path=%s)
constexpr char kLogNoEmptyGroups[] =
    "\xb2\xbb\xd4\xca\xd0\xed\xbf\xd5\xca\xfd\xbe\xdd\xc9\xcf\xb4\xab(GroupName=%s,DataLen=%d,path="
    "%s)";
// 不允许空数据上传(GroupName=%s,Data=%s,path=%s)
constexpr char kLogNoEmptyList[] =
    "\xb2\xbb\xd4\xca\xd0\xed\xbf\xd5\xca\xfd\xbe\xdd\xc9\xcf\xb4\xab(GroupName=%s,Data=%s,path=%"
    "s)";
// 非板块数据同步,任务异常(GroupName= %s,Data=%s)
constexpr char kLogNotBlock[] =
    "\xb7\xc7\xb0\xe5\xbf\xe9\xca\xfd\xbe\xdd\xcd\xac\xb2\xbd,\xc8\xce\xce\xf1\xd2\xec\xb3\xa3("
    "GroupName= %s,Data=%s)";
// 板块数据增量同步信息 (GroupName= %s)
constexpr char kLogGroupsDelta[] =
    "\xb0\xe5\xbf\xe9\xca\xfd\xbe\xdd\xd4\xf6\xc1\xbf\xcd\xac\xb2\xbd\xd0\xc5\xcf\xa2 (GroupName= "
    "%s)";
// 板块数据数据增量同步信息 (GroupName= %s)
constexpr char kLogBlockDelta[] =
    "\xb0\xe5\xbf\xe9\xca\xfd\xbe\xdd\xca\xfd\xbe\xdd\xd4\xf6\xc1\xbf\xcd\xac\xb2\xbd\xd0\xc5\xcf"
    "\xa2 (GroupName= %s)";
// 板块数据Cur Item=%s
constexpr char kLogCurItem[] =
    "\xb0\xe5\xbf\xe9\xca\xfd\xbe\xdd"
    "Cur Item=%s";
// 板块数据Last Item=%s
constexpr char kLogLastItem[] = "\xb0\xe5\xbf\xe9\xca\xfd\xbe\xddLast Item=%s";
// 同步信息 (Data= %s)
constexpr char kLogDelta[] = "\xcd\xac\xb2\xbd\xd0\xc5\xcf\xa2 (Data= %s)";
// 数据压缩失败(GroupName= %s)
constexpr char kLogBadEncoding[] =
    "\xca\xfd\xbe\xdd\xd1\xb9\xcb\xf5\xca\xa7\xb0\xdc(GroupName= %s)";
// 板块分组信息
constexpr char kGroupsExplain[] = "\xb0\xe5\xbf\xe9\xb7\xd6\xd7\xe9\xd0\xc5\xcf\xa2";
// 板块信息
constexpr char kBlockExplain[] = "\xb0\xe5\xbf\xe9\xd0\xc5\xcf\xa2";

// StorageType of content that goes up unpacked. The delta preparations and PrepareBlockFull set it
// first and raise it to kStoreZipped only when the size calls for it, so the value must stay in
// step with what is put in Data.
constexpr int kStorePlain = 1;

// The separator goes only between items: none gives "", and one item gives just that item, with
// nothing trailing.
std::string Joined(const std::vector<std::string>& items, const char* pszSep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += pszSep;
        out += items[i];
    }
    return out;
}

// "[" + the items' JSON texts + "]".
std::string JsonArray(const std::vector<std::string>& items) {
    // The items are pasted in as they are, without quoting or escaping, so each must already be
    // valid JSON text, as GroupIndexItems makes them. No items give "[]".
    std::string list = "[";
    list += Joined(items, ",");
    list += ']';
    return list;
}

// JsonArray, "" for none.
std::string JsonList(const std::vector<std::string>& items) {
    // An empty add or del part of a delta is thus "" and not "[]", while the sort part is built
    // with JsonArray and keeps the brackets.
    return items.empty() ? std::string() : JsonArray(items);
}

// The zipped form of a text; "" when the text is not empty but its zipped
// form could not be made (never sent: it would empty the cloud copy).
std::string Zipped(const std::string& text, bool* pbFailed) {
    // Only a C string is handed over, so binary data has to be made text first; PrepareGroupsFull
    // turns its index into Base64 before it calls this.
    TClibStr z = ZipBase64Encode(text.c_str());
    *pbFailed = !text.empty() && *z.Str() == '\0';
    return z.Str();
}

}  // namespace

// ---- List helpers -------------------------------------------------------------------

CItemListDiff CompareItemLists(const std::vector<std::string>& last,
                               const std::vector<std::string>& current) {
    // The result describes how to get from the last synchronised list to the current one: items
    // gone, items new, and whether the kept items still follow each other unbroken. Empty items
    // are left out of both lookups and so are never reported as added or removed.
    CItemListDiff diff;
    // Views into the two lists, which outlive them.
    std::unordered_map<std::string_view, size_t> curIndex;
    // Maps an item to its place in the current list. For a duplicate, emplace keeps the first
    // place.
    std::unordered_set<std::string_view> lastItems;
    for (size_t i = 0; i < current.size(); ++i)
        if (!current[i].empty()) curIndex.emplace(current[i], i);
    for (const std::string& item : last)
        if (!item.empty()) lastItems.insert(item);
    // Order is only judged when both lists have items. With either one empty both flags stay
    // false, and the difference is purely all added or all removed.
    if (!last.empty() && !current.empty()) {
        size_t k = 0;
        bool bAnchor = false;
        // Walks the old list while k points at the next expected place in the current one. Old
        // A,B,C against new X,A,C: A is found at 1, so k starts there and bFrontAdd is set as 0 <
        // 1; B is gone and is passed over; C matches at 2. Removed is B, added is X, nothing
        // reordered.
        for (size_t i = 0; i < last.size(); ++i) {
            const std::string& item = last[i];
            auto found = item.empty() ? curIndex.end() : curIndex.find(item);
            // The first old item that still exists fixes the starting point; everything before it
            // in the current list is left out of the order check.
            if (!bAnchor && found != curIndex.end()) {
                k = found->second;
                bAnchor = true;
                if (i < k) diff.bFrontAdd = true;
            }
            if (bAnchor && k < current.size() && current[k] == item) {
                ++k;
                continue;
            }
            // The item still exists but not where expected, so the order cannot be rebuilt from
            // additions and removals. An insertion between kept items counts too: old A,B against
            // new A,X,B expects B at 1, finds X and sets bReordered.
            if (found != curIndex.end()) {
                diff.bReordered = true;
                break;
            }
        }
    }
    // Removals are collected even after a reorder, since PrepareGroupsDelta also needs them to
    // drop the blocks of groups that are gone.
    for (const std::string& item : last)
        if (!item.empty() && curIndex.count(item) == 0) diff.removed.push_back(item);
    // After a reorder the callers send the whole current list as sort, which already holds the new
    // items, so added stays empty.
    if (!diff.bReordered) {
        for (const std::string& item : current)
            if (!item.empty() && lastItems.count(item) == 0) diff.added.push_back(item);
    }
    return diff;
}

// Turns the binary group index into one JSON array text per record, so that records can be
// compared as plain strings. The whole text is compared: a change in any of the three fields shows
// up as one item removed and another added.
std::vector<std::string> GroupIndexItems(const std::string& index) {
    std::vector<std::string> items;
    // The division rounds down, so an incomplete record at the end is ignored and never read past.
    const size_t nRecords = index.size() / kGroupRecordSize;
    for (size_t i = 0; i < nRecords; ++i) {
        const char* pRecord = index.data() + i * kGroupRecordSize;
        // A field that fills its whole width has no terminating zero; strnlen keeps the read
        // inside the field.
        auto field = [pRecord](int nOffset, int nSize) {
            return std::string(pRecord + nOffset, strnlen(pRecord + nOffset, nSize));
        };
        // The order is code, name, reserved, unlike the record, where the name comes first.
        // PrepareGroupsDelta reads the code back from position 0, so the order must not change.
        CJsonRef item(JsonParseText("[]", kCloudCodePage, kCloudCodePage));
        for (const std::string& text :
             {field(kGroupNameSize, kGroupCodeSize), field(0, kGroupNameSize),
              field(kGroupReservedOffset, kGroupReservedSize)}) {
            CJsonRef value(JsonCreateString(text.c_str()));
            JsonAppendChild(item.Get(), value.Get());
        }
        items.push_back(CloudCompact(item.Get()));
    }
    return items;
}

std::vector<std::string> ListTextLines(const std::string& text) {
    std::vector<std::string> lines;
    // Empty text must give no lines at all rather than one empty line, because the callers and
    // CompareItemLists test the list with empty().
    if (text.empty()) return lines;
    TClibArray<TClibStr> pieces;
    SplitString(text.c_str(), "\r\n", pieces);
    for (int i = 0; i < pieces.GetSize(); ++i)
        lines.push_back(pieces[i].Str());
    return lines;
}

// ---- The preparations ----------------------------------------------------------------

void CCloudSyncTask::RefuseTooLarge(const std::string& strFileName) {
    // Outside automatic synchronisation nothing is recorded and the caller just returns its
    // refusal. The record goes under m_strKey, so the callers run SetKeys beforehand.
    if (m_pDataSvc->AutoSync()) {
        SetStateInt("ExceedMax", 1, true);
        m_pDataSvc->SetPriInfo(m_strKey.c_str(), 0, 1, strFileName.c_str());
    }
}

// Like the other preparations, returns 0 when the task description is ready to go up and 1 when
// the task is refused. The indicator found under Content is replaced by a wrapper object that
// carries it as Data.
int CCloudSyncTask::PrepareIndicator(const char* pszInfo) {
    CJsonRef indicator(JsonGetChild(m_jsonDataInfo, "Content", FALSE));
    if (indicator.Get() == nullptr || JsonGetType(indicator.Get()) == JT_NULL) return 1;
    // A missing title is made from the indicator's code and set number: acCode "KDJ" with nSet 2
    // gives "KDJ_2". Without a code there is nothing to name the item by, so the task is refused.
    if (InfoText("Title").empty()) {
        const std::string code = CloudMemberText(indicator.Get(), "acCode");
        if (code.empty()) {
            XLOG(XLOG_WARN, 0, kLogNoAcCode, InfoJson().c_str());
            return 1;
        }
        SetInfoText("Title", code + "_" + CloudMemberText(indicator.Get(), "nSet"));
    }
    // A given explanation is kept, whereas DetailType and UseRange below are overwritten from the
    // indicator each time.
    if (InfoText("Explain").empty())
        SetInfoText("Explain", CloudMemberText(indicator.Get(), "lpszHelp"));
    SetInfoText("DetailType", CloudMemberText(indicator.Get(), "nType"));
    SetInfoText("UseRange", CloudMemberText(indicator.Get(), "nDrawMode"));
    m_strTitle = InfoText("Title");
    // The title names a file of the temporary folder.
    const std::string fileName = CloudFileName(kCloudIndicator, m_strTitle);
    SetKeys(m_strTitle, kCloudIndicator);
    if (fileName.empty()) return 1;
    m_pDataSvc->SetPriInfo(m_strKey.c_str(), 1, 0, fileName.c_str());
    CJsonRef indicatorCopy(JsonDuplicate(indicator.Get()));
    // Taken before Content is replaced further down; both the zipped form and the file in the
    // temporary folder are made from this text.
    const std::string indicatorText = CloudCompact(indicator.Get());
    CJsonRef content(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    // The size that decides on zipping is that of the whole task text passed in, not of the
    // indicator alone. A null pointer counts as 0 and takes the plain branch.
    const size_t nInfo = pszInfo != nullptr ? std::strlen(pszInfo) : 0;
    if (nInfo <= kCloudDataLimit) {
        // Here Data is the indicator as a JSON node; in the zipped branch it is a string, and
        // StorageType is then written inside the content as well as in the description.
        CloudSetMember(content.Get(), "Data", JsonDuplicate(indicatorCopy.Get()));
        SetInfoInt("StorageType", kStorePlain);
    } else {
        bool bFailed = false;
        const std::string z = Zipped(indicatorText, &bFailed);
        // The limit is tested again on the zipped text, which is what would be sent.
        if (bFailed || z.size() > kCloudDataLimit) {
            RefuseTooLarge(fileName);
            XLOG(XLOG_WARN, 0, kLogTooLong, m_strKey.c_str(), InfoJson().c_str());
            char szTip[512];
            // snprintf cuts a long title to fit the buffer, so the tip may be shortened but is
            // always terminated.
            std::snprintf(szTip, sizeof(szTip), kTipIndicatorTooLarge, m_strTitle.c_str());
            Tip(szTip);
            return 1;
        }
        CloudSetMember(content.Get(), "Data", JsonCreateString(z.c_str()));
        CloudSetMember(content.Get(), "StorageType", JsonCreateInt(kStoreZipped));
        SetInfoInt("StorageType", kStoreZipped);
    }
    m_jsonUpFiles.Reset(JsonDuplicate(CJsonRef(JsonGetChild(m_jsonDataInfo, "Files", FALSE))));
    CloudSetMember(content.Get(), "FileName", JsonCreateString(fileName.c_str()));
    CloudSetMember(m_jsonDataInfo, "Content", JsonDuplicate(content.Get()));
    SetInfoText("FileName", fileName);
    // A formula text, not a list: written as it is, never completed by the
    // list writer.
    WriteWholeFile(m_pDataSvc->TmpFolder() + fileName, indicatorText);
    SetInfoText("DataID", StateText("DataID"));
    return 0;
}

int CCloudSyncTask::PrepareGroupsFull() {
    SetInfoText("Title", "blocknew.cfg");
    SetInfoText("Explain", kGroupsExplain);
    CloudSetMember(m_jsonDataInfo, "Content", JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    m_strTitle = "blocknew.cfg";
    SetKeys(m_strTitle, kCloudGroups);
    const std::string path = BlockNewPath(m_pDataSvc->UserFolder());
    const std::string index = m_pDataSvc->ReadUserFile(path);
    // The digest covers the raw file bytes, before Base64 and zipping, so it does not depend on
    // how the data is packed.
    m_szMD5 = CloudMd5Hex(index);
    // An empty index goes up only when the service allows it; otherwise the refusal is noted under
    // the item's key and the task ends before anything is encoded.
    if (index.empty() && !m_pDataSvc->AllowUpEmpty()) {
        XLOG(XLOG_WARN, 0, kLogNoEmptyGroups, m_strKey.c_str(), 0, path.c_str());
        m_pDataSvc->SetPriInfo(m_strKey.c_str(), 0, 1, "blocknew.cfg");
        return 1;
    }
    // Room for Base64 with padding and a terminator, rounded up generously: 100 bytes give (33 +
    // 2) * 4 + 1 = 141, where the encoded text takes 136. The string is cut to the real length
    // afterwards.
    std::string base64(static_cast<size_t>(index.size() / 3 + 2) * 4 + 1, '\0');
    const int nBase64 = clibBase64Encode(index.data(), static_cast<int>(index.size()),
                                         base64.data(), static_cast<int>(base64.size()));
    base64.resize(nBase64 > 0 ? static_cast<size_t>(nBase64) : 0);
    bool bFailed = false;
    const std::string data = Zipped(base64, &bFailed);
    // Both a failed packing and an oversized result end here; only the logged reason differs.
    if (bFailed || data.size() > kCloudDataLimit) {
        XLOG(XLOG_WARN, 0, bFailed ? kLogBadEncoding : kLogTooLong, m_strKey.c_str(),
             InfoJson().c_str());
        RefuseTooLarge("blocknew.cfg");
        return 1;
    }
    JsonNode* hContent = Content();
    CloudSetMember(hContent, "Data", JsonCreateString(data.c_str()));
    CloudSetMember(hContent, "FileName", JsonCreateString("blocknew.cfg"));
    SetInfoText("FileName", "blocknew.cfg");
    // The full index is zipped whatever its size, unlike a block file, which stays plain while it
    // is small.
    SetInfoInt("StorageType", kStoreZipped);
    SetInfoInt("PrivateFlag", 1);
    SetInfoText("DataID", StateText("DataID"));
    return 0;
}

// Shared last step of both delta preparations. It expects Content to exist, and FileName and the
// plain StorageType to be set already. An empty sort means that add and del describe the change; a
// filled one carries the complete current list.
int CCloudSyncTask::FinishDelta(const std::string& sort, const std::string& add,
                                const std::string& del, bool bFrontAdd) {
    CJsonRef delta(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    CloudSetMember(delta.Get(), "sort", JsonCreateString(sort.c_str()));
    CloudSetMember(delta.Get(), "add", JsonCreateString(add.c_str()));
    CloudSetMember(delta.Get(), "del", JsonCreateString(del.c_str()));
    std::string text = CloudCompact(delta.Get());
    XLOG(XLOG_INFO, 0, kLogDelta, text.c_str());
    // A delta of exactly kCloudPlainLimit bytes still goes plain; one byte more is zipped, and
    // StorageType is switched along with it.
    if (text.size() > kCloudPlainLimit) {
        SetInfoInt("StorageType", kStoreZipped);
        bool bFailed = false;
        text = Zipped(text, &bFailed);
        if (bFailed || text.size() > kCloudDataLimit) {
            XLOG(XLOG_WARN, 0, bFailed ? kLogBadEncoding : kLogTooLong, m_strKey.c_str(),
                 InfoJson().c_str());
            RefuseTooLarge(InfoText("FileName"));
            return 1;
        }
    }
    CloudSetMember(Content(), "Data", JsonCreateString(text.c_str()));
    SetInfoBool("frontAdd", bFrontAdd);
    return 0;
}

int CCloudSyncTask::PrepareGroupsDelta() {
    m_strTitle = "blocknew.cfg";
    SetKeys(m_strTitle, kCloudGroups);
    XLOG(XLOG_INFO, 0, kLogGroupsDelta, m_strKey.c_str());
    SetInfoText("Title", "blocknew.cfg");
    SetInfoText("Explain", kGroupsExplain);
    CloudSetMember(m_jsonDataInfo, "Content", JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    CloudSetMember(Content(), "FileName", JsonCreateString("blocknew.cfg"));
    SetInfoText("FileName", "blocknew.cfg");
    SetInfoInt("StorageType", kStorePlain);
    SetInfoInt("PrivateFlag", 1);
    SetInfoText("DataID", StateText("DataID"));
    const std::string index = m_pDataSvc->ReadUserFile(BlockNewPath(m_pDataSvc->UserFolder()));
    // The digest is that of the complete current index, even though only the differences may be
    // sent.
    m_szMD5 = CloudMd5Hex(index);
    const std::vector<std::string> current = GroupIndexItems(index);
    for (const std::string& item : current)
        XLOG(XLOG_INFO, 0, kLogCurItem, item.c_str());
    // Starts as the complete list and is cleared below only when a comparison shows the order
    // unchanged. An up-all run skips the comparison, so it sends everything here with add and del
    // empty.
    std::string sort = JsonArray(current);
    std::string add, del;
    bool bFrontAdd = false;
    // The flag is accepted as a number or as a boolean; CloudListUploadTask writes it as the
    // number 1.
    if (InfoInt("CallUpAllData") == 0 &&
        !JsonAsBool(CJsonRef(JsonGetChild(m_jsonDataInfo, "CallUpAllData", FALSE)).Get())) {
        const std::string lastIndex =
            m_pDataSvc->ReadUserFile(m_pDataSvc->UserFolder() + "LastSync/blocknew.cfg");
        const std::vector<std::string> last = GroupIndexItems(lastIndex);
        for (const std::string& item : last)
            XLOG(XLOG_INFO, 0, kLogLastItem, item.c_str());
        const CItemListDiff diff = CompareItemLists(last, current);
        add = JsonList(diff.added);
        del = JsonList(diff.removed);
        bFrontAdd = diff.bFrontAdd;
        ILocalCfg* pState = m_pDataSvc->StateCfg();
        // The stored state tells which items have a status entry. Without a state configuration
        // the handle stays null and the lookups start from that.
        CJsonRef state(pState != nullptr ? JsonParseText(pState->GetCfgText().Str(), kCloudCodePage,
                                                         kCloudCodePage)
                                         : nullptr);
        CJsonRef pri(JsonGetChild(state.Get(), "PriChange", FALSE));
        CJsonRef status(JsonGetChild(pri.Get(), "Status", FALSE));
        // A group gone from the index leaves its block behind in the cloud, so a separate delete
        // task is queued for each one that has an entry under PriChange/Status; the others are
        // passed over.
        for (const std::string& removed : diff.removed) {
            CJsonRef item(JsonParseText(removed.c_str(), kCloudCodePage, kCloudCodePage));
            const std::string code =
                JsonGetText(CJsonRef(JsonGetChildAt(item.Get(), 0, FALSE)).Get(), TRUE);
            XLOG(XLOG_NOTICE, 0, kLogDropCache, code.c_str());
            CJsonRef member(
                JsonGetChild(status.Get(), MakeItemKey(code.c_str(), 3).c_str(), FALSE));
            if (member.Get() == nullptr) continue;
            CJsonRef task(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
            CloudSetMember(task.Get(), "Title", JsonCreateString(code.c_str()));
            CloudSetMember(task.Get(), "DataType", JsonCreateInt(kCloudBlock));
            CloudSetMember(task.Get(), "DataID", JsonCreateString(""));
            m_pDataSvc->SetOpt("AddSyncTask", CloudCompact(task.Get()).c_str(),
                               static_cast<unsigned>(kCloudDelete));
        }
        // With the order kept, add and del are enough. Old groups G1,G2 and new G1,G2,G3 give only
        // G3 in add, with sort and del empty.
        if (!diff.bReordered) sort.clear();
        // Nothing now and nothing at the last synchronisation leaves all three parts empty, so the
        // task is marked as an up-all one.
        if (current.empty() && lastIndex.empty()) SetInfoInt("CallUpAllData", 1);
    }
    return FinishDelta(sort, add, del, bFrontAdd);
}

int CCloudSyncTask::PrepareBlockFull() {
    m_strTitle = InfoText("Title");
    SetKeys(m_strTitle, m_nDataType);
    // Only a warning: a title that is not a block code is still prepared.
    if (m_nDataType == kCloudBlock && !m_pDataSvc->IsBlockCode(m_strTitle.c_str(), true))
        XLOG(XLOG_WARN, 0, kLogNotBlock, m_strKey.c_str(), InfoJson().c_str());
    // This one block is never uploaded in full, however its name is capitalised.
    if (strcasecmp(m_strTitle.c_str(), "JY_WDCC") == 0) return 1;
    const std::string groupName = m_pDataSvc->GetGroupName(m_strTitle.c_str());
    SetInfoText("Explain", groupName.empty() ? std::string(kBlockExplain) : groupName);
    CloudSetMember(m_jsonDataInfo, "Content", JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    SetInfoInt("StorageType", kStorePlain);
    // Only the item's own file: a description naming another is refused.
    const std::string fileName = InfoText("FileName");
    if (fileName != CloudFileName(m_nDataType, m_strTitle) &&
        strcasecmp(fileName.c_str(), CloudFileName(m_nDataType, m_strTitle).c_str()) != 0)
        return 1;
    const std::string path = m_pDataSvc->UserFolder() + fileName;
    const std::string bytes = m_pDataSvc->ReadUserFile(path);
    m_szMD5 = CloudMd5Hex(bytes);
    // The text ends at the first zero byte, while the digest above and the size test below use all
    // the bytes read. A file that starts with a zero byte therefore counts as empty.
    std::string text(bytes.c_str());
    if (text.empty() && !m_pDataSvc->AllowUpEmpty()) {
        XLOG(XLOG_WARN, 0, kLogNoEmptyList, m_strKey.c_str(), InfoJson().c_str(), path.c_str());
        m_pDataSvc->SetPriInfo(m_strKey.c_str(), 0, 1, fileName.c_str());
        return 1;
    }
    bool bFailed = false;
    // From kCloudPlainLimit bytes upward the text is zipped; the check that follows applies to
    // whichever form will be sent.
    if (bytes.size() >= kCloudPlainLimit) {
        SetInfoInt("StorageType", kStoreZipped);
        text = Zipped(text, &bFailed);
    }
    if (bFailed || text.size() > kCloudDataLimit) {
        XLOG(XLOG_WARN, 0, bFailed ? kLogBadEncoding : kLogTooLong, m_strKey.c_str(),
             InfoJson().c_str());
        RefuseTooLarge(fileName);
        return 1;
    }
    JsonNode* hContent = Content();
    CloudSetMember(hContent, "Data", JsonCreateString(text.c_str()));
    CloudSetMember(hContent, "FileName", JsonCreateString(fileName.c_str()));
    SetInfoInt("PrivateFlag", 1);
    SetInfoText("DataID", StateText("DataID"));
    return 0;
}

int CCloudSyncTask::PrepareBlockDelta() {
    m_strTitle = InfoText("Title");
    SetKeys(m_strTitle, m_nDataType);
    XLOG(XLOG_INFO, 0, kLogBlockDelta, m_strKey.c_str());
    const std::string groupName = m_pDataSvc->GetGroupName(m_strTitle.c_str());
    SetInfoText("Explain", groupName.empty() ? std::string(kBlockExplain) : groupName);
    CloudSetMember(m_jsonDataInfo, "Content", JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    SetInfoInt("StorageType", kStorePlain);
    SetInfoText("DataID", StateText("DataID"));
    const std::string fileName = InfoText("FileName");
    // The name must be that of the item's own file, apart from upper and lower case, and must not
    // be empty, before it is joined to a folder path here and again for the LastSync copy.
    if (strcasecmp(fileName.c_str(), CloudFileName(m_nDataType, m_strTitle).c_str()) != 0 ||
        fileName.empty())
        return 1;
    const std::string bytes = m_pDataSvc->ReadUserFile(m_pDataSvc->UserFolder() + fileName);
    m_szMD5 = CloudMd5Hex(bytes);
    const std::string text(bytes.c_str());
    CloudSetMember(Content(), "FileName", JsonCreateString(fileName.c_str()));
    SetInfoInt("PrivateFlag", 1);
    // As with the groups, the whole text is the starting value and stays in place for an up-all
    // run or a changed order.
    std::string sort = text;
    std::string add, del;
    bool bFrontAdd = false;
    if (!JsonAsBool(CJsonRef(JsonGetChild(m_jsonDataInfo, "CallUpAllData", FALSE)).Get())) {
        const std::string lastText(
            m_pDataSvc->ReadUserFile(m_pDataSvc->UserFolder() + "LastSync/" + fileName).c_str());
        const std::vector<std::string> current = ListTextLines(text);
        // The old list comes first; swapping the arguments would exchange additions and removals.
        // Old lines A,B and new lines A,B,C give add "C", with del and sort empty.
        const CItemListDiff diff = CompareItemLists(ListTextLines(lastText), current);
        add = Joined(diff.added, "\r\n");
        del = Joined(diff.removed, "\r\n");
        bFrontAdd = diff.bFrontAdd;
        if (!diff.bReordered) sort.clear();
        if (current.empty() && lastText.empty()) SetInfoInt("CallUpAllData", 1);
    }
    return FinishDelta(sort, add, del, bFrontAdd);
}

}  // namespace qim::mobile
