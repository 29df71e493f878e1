// The answers of cloud deletes and incremental uploads: a delete drops the
// item's state; an incremental answer carries the item's cloud content,
// which becomes the local file and the base of the next difference.
#include <strings.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "SessionManager/AppInfo.h"
#include "SessionManager/CloudJson.h"
#include "SessionManager/CloudTexts.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/XLog.h"
#include "base/clib/Base64.h"

namespace qim::mobile {

namespace {

// 增量上传数据应答(FileName=%s,Req=%s)
constexpr char kLogIncrementalAns[] =
    "\xd4\xf6\xc1\xbf\xc9\xcf\xb4\xab\xca\xfd\xbe\xdd\xd3\xa6\xb4\xf0(FileName=%s,Req=%s)";
// 增量同步后,通知界面更新 (%s)
constexpr char kLogNotice[] =
    "\xd4\xf6\xc1\xbf\xcd\xac\xb2\xbd\xba\xf3,\xcd\xa8\xd6\xaa\xbd\xe7\xc3\xe6\xb8\xfc\xd0\xc2 "
    "(%s)";

// Sizes the buffer for unpacking: 100 characters of Base64 allow 100 * 30 + 64 = 3064 bytes. From
// about 34,950 characters on, the fixed limit below takes over.
constexpr size_t kCloudInflateFactor = 30;
constexpr size_t kInflateLimit = 1 << 20;

}  // namespace

// Standard Base64 to bytes; false when the text holds no decodable bytes
// though it is not empty.
bool CloudDecodeBase64(const std::string& text, std::string* pOut) {
    // Four characters carry three bytes, so 8 characters need 6 bytes and get 10. The slack covers
    // lengths that are not a multiple of four.
    std::string bytes(text.size() * 3 / 4 + 4, '\0');
    const int n = clibBase64Decode(text.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    if (n < 0 || (n == 0 && !text.empty())) return false;
    bytes.resize(static_cast<size_t>(n));
    // Swapped in only after success, so a failed call leaves *pOut as it was.
    pOut->swap(bytes);
    return true;
}

// Base64 of zlib bytes to the plain text, bounded; false when either step
// fails. An empty plain text is a valid result.
bool CloudDecodeZipBase64(const std::string& text, std::string* pOut) {
    std::string packed;
    // An empty text is refused too, since no zlib stream is empty. Callers for whom "no data" is
    // valid must test for it first, as OnIncrementalAns does.
    if (!CloudDecodeBase64(text, &packed) || packed.empty()) return false;
    std::string plain(std::min(kInflateLimit, text.size() * kCloudInflateFactor + 64), '\0');
    // Goes in as the room available and comes back as the length written. Content that does not
    // fit makes uncompress fail, so a cut text is never returned.
    uLongf nPlain = plain.size();
    if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &nPlain,
                   reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK)
        return false;
    plain.resize(nPlain);
    pOut->swap(plain);
    return true;
}

// Rebuilds "PriChange/Status" from copies of every member except strKey, then puts the new object
// in place of the old one. Without a state file there is nothing to do.
void CCloudSvc::RemoveItemState(const std::string& strKey) {
    if (m_pILocalCfgInfo == nullptr) return;
    // One edit under the state's lock: this runs on an engine thread, and a
    // change the main thread records meanwhile (the renamed group's list
    // marked for upload) must not be written over by an older text.
    m_pILocalCfgInfo->EditCfgText([&](std::string& text) {
        CJsonRef doc(JsonParseText(text.c_str(), kCloudCodePage, kCloudCodePage));
        // Both false returns come before text is assigned, so a state that does not parse or has
        // no "Status" object stays as it was.
        if (doc.Get() == nullptr || JsonGetType(doc.Get()) != JT_OBJECT) return false;
        XLOG(XLOG_NOTICE, 0, kLogDropCache, strKey.c_str());
        CJsonRef pri(JsonGetChild(doc.Get(), "PriChange", FALSE));
        CJsonRef status(JsonGetChild(pri.Get(), "Status", FALSE));
        if (status.Get() == nullptr || JsonGetType(status.Get()) != JT_OBJECT) return false;
        CJsonRef kept(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
        TClibPosition pos = JsonGetFirstPos(status.Get());
        while (pos != nullptr) {
            // Moves pos on as it fetches, which is why the continue below cannot loop on one
            // member. The key comparison is exact, including case.
            CJsonRef member(JsonGetNext(status.Get(), pos));
            const char* pszName = JsonGetKey(member.Get());
            if (member.Get() == nullptr || pszName == nullptr || strKey == pszName) continue;
            // Duplicated because the original still belongs to the tree whose "Status" is about to
            // be replaced.
            CloudSetMember(kept.Get(), pszName, JsonDuplicate(member.Get()));
        }
        JsonSetChild(pri.Get(), "Status", kept.Get());
        text = CloudCompact(doc.Get());
        return true;
    });
}

// The task counts as finished whatever the answer says. An answer that is null or cannot be read
// is handled as a refusal with code -1.
int CCloudSyncTask::OnDeleteAns(const char* pszName, const char* pszAnswer, int nLength) {
    m_bFinished = true;
    // A refused delete keeps the state, so the delete is sent again later.
    CZxgAnswer reader;
    const bool bRead = pszAnswer != nullptr && reader.Load(pszName, pszAnswer, nLength);
    const int nReturn = bRead ? reader.ReturnNo() : -1;
    if (nReturn != 0) {
        RecordRefusal(reader, bRead, nReturn);
        return 0;
    }
    m_pDataSvc->RemoveItemState(m_strKey);
    return 0;
}

int CCloudSyncTask::OnIncrementalAns(const char* pszName, const char* pszAnswer, int nLength) {
    // A null pointer or a length of zero or less becomes an empty text, so the code below needs no
    // further null checks.
    const std::string answer(
        pszAnswer != nullptr && nLength > 0 ? pszAnswer : "",
        pszAnswer != nullptr && nLength > 0 ? static_cast<size_t>(nLength) : 0);
    XLOG(XLOG_INFO, 0, kLogIncrementalAns, "PData.SynchCloud", answer.c_str());
    const std::string fileName = InfoText("FileName");
    m_pDataSvc->SetPriInfo(m_strKey.c_str(), 0, 1, fileName.c_str());
    CZxgAnswer reader;
    const bool bRead = reader.Load(pszName, answer.data(), static_cast<int>(answer.size()));
    const int nReturn = bRead ? reader.ReturnNo() : -1;
    if (nReturn != 0) {
        const std::string message = RecordRefusal(reader, bRead, nReturn);
        XLOG(XLOG_WARN, 0, kLogUploadFailed, m_strResult.c_str(), InfoJson().c_str());
        m_pDataSvc->PostTaskNotify("{}", nullptr, "", nReturn, message.c_str(), true);
        m_pDataSvc->SetUpAllErr(message);
    } else {
        // Rows count from 1, and only the first one is read here.
        reader.Row(1);
        const std::string id = reader.Field("DataID", 64);
        // Without an ID there is nothing to record: this return skips the files, the state and the
        // two SetOpt calls at the end.
        if (id.empty()) {
            m_bFinished = true;
            return 0;
        }
        m_strDataID = id;
        const std::string version = reader.Field("Version", 32);
        bool bHasStorage = false;
        const std::string storage = reader.Field("StorageType", 32, &bHasStorage);
        const std::string content = reader.Field("Content", 16384);
        std::string data;
        // Own stocks travel as the bare content. The other kinds wrap theirs in a JSON object
        // under "Data".
        if (m_nDataType == kCloudOwnStocks) {
            data = content;
        } else {
            CJsonRef parsed(JsonParseText(content.c_str(), kCloudCodePage, kCloudCodePage));
            data = CloudMemberText(parsed.Get(), "Data");
        }
        const std::string user = m_pDataSvc->UserFolder();
        // Only the item's own file is ever written.
        const bool bNameOk =
            m_nDataType == kCloudIndicator ||
            strcasecmp(fileName.c_str(), CloudFileName(m_nDataType, m_strTitle).c_str()) == 0;
        bool bDecoded = true;
        std::string bytes = data;
        // Storage type 4 is zlib data in Base64. Empty data must skip this step, because the
        // decoder would report it as a failure and the row would be dropped.
        if (bHasStorage && std::atoi(storage.c_str()) == 4 && !data.empty())
            bDecoded = CloudDecodeZipBase64(data, &bytes);
        // The group index has a further Base64 layer inside whatever the first step produced.
        // After a failure bytes holds no usable data, and bDecoded keeps it from being written.
        if (bDecoded && m_nDataType == kCloudGroups && !bytes.empty()) {
            std::string raw;
            bDecoded = CloudDecodeBase64(bytes, &raw);
            bytes.swap(raw);
        }
        if (!bNameOk || fileName.empty() || user.empty()) {
            XLOG(XLOG_WARN, 0, kLogBadFile, m_strKey.c_str(), fileName.c_str());
        } else if (!bDecoded) {
            // Never written over the local data: the row is skipped.
            XLOG(XLOG_WARN, 0, kLogUndecodable, m_strKey.c_str());
        } else {
            const std::string dataPath = user + fileName;
            // An answer without data brings no new content, so the present local file becomes the
            // base of the next difference. No download time is set and no notice is sent.
            if (data.empty()) {
                bytes = m_pDataSvc->ReadUserFile(dataPath);
            } else {
                m_pDataSvc->SetDownTime(m_strKey);
                if (m_nDataType == kCloudOwnStocks || m_nDataType == kCloudBlock ||
                    m_nDataType == kCloudGroups) {
                    // The MD5 is taken from the very string handed to the write, after it, and is
                    // recorded only when the write succeeded.
                    std::string copy = bytes;
                    if (m_pDataSvc->WriteUserFile(dataPath, copy))
                        m_pDataSvc->SetDownContent(m_strKey, dataPath, CloudMd5Hex(copy));
                }
                CJsonRef notice(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
                CloudSetMember(notice.Get(), "TotalItem",
                               JsonCreateInt(static_cast<int>(reader.Rows())));
                CloudSetMember(notice.Get(), "DataType", JsonCreateInt(m_nDataType));
                CloudSetMember(notice.Get(), "Title", JsonCreateString(m_strTitle.c_str()));
                CloudSetMember(notice.Get(), "TipInfo",
                               JsonCreateString(GetDoneText(m_nDataType).c_str()));
                const std::string text = CloudCompact(notice.Get());
                XLOG(XLOG_INFO, 0, kLogNotice, text.c_str());
                IAppInfo* pInfo = m_pIAppCore != nullptr ? m_pIAppCore->GetAppInfo() : nullptr;
                if (pInfo != nullptr) pInfo->NotifyApp(kNotifyCloudSync, text.c_str());
            }
            ::mkdir((user + "LastSync").c_str(), 0700);
            // The base is stored for kinds whose local file is not written above as well, so the
            // next difference has something to compare with. The mkdir result is ignored because
            // the folder usually exists already.
            m_pDataSvc->WriteUserFile(user + "LastSync/" + fileName, bytes);
            SetStateText("DataID", id.c_str(), false);
            SetStateText("serverver", version.c_str(), false);
            SetStateText("CurServerVer", version.c_str(), false);
            SetStateText("LastSyncMD5", m_szMD5.c_str(), true);
        }
    }
    // Reached after a refusal too, in which case m_strDataID still holds its earlier value.
    m_pDataSvc->SetOpt("PutSyncDataKey", InfoText("Title").c_str(), m_nDataType,
                       m_strDataID.c_str());
    m_pDataSvc->SetOpt("SetRunFirstSyncCmpl", m_strTitle.c_str());
    m_bFinished = true;
    return 0;
}

}  // namespace qim::mobile
