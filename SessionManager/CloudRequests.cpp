// The requests of the cloud tasks ("SHARE:clouddata", "PData.SynchCloud",
// "SHARE:queryclouddetail", "SHARE:deleteclouddata", file transfers) and
// the handling of the whole-upload answer.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/CloudJson.h"
#include "SessionManager/CloudTexts.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/JobFields.h"
#include "SessionManager/SelfStockLimits.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/sys/Lock.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/TAInterfaces.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

// 开始上传板块(%s)
constexpr char kLogUploadStart[] = "\xbf\xaa\xca\xbc\xc9\xcf\xb4\xab\xb0\xe5\xbf\xe9(%s)";
// 上传文件(FileName=%s)
constexpr char kLogUploadFile[] = "\xc9\xcf\xb4\xab\xce\xc4\xbc\xfe(FileName=%s)";
// 根据时间自动判断 Change=%d,Sync=%d,AutoSyncPriData=%d,FroceUpAll=%d
constexpr char kLogDecide[] =
    "\xb8\xf9\xbe\xdd\xca\xb1\xbc\xe4\xd7\xd4\xb6\xaf\xc5\xd0\xb6\xcf "
    "Change=%d,Sync=%d,AutoSyncPriData=%d,FroceUpAll=%d";
// 强制上传数据,手动调用时生效
constexpr char kLogForced[] =
    "\xc7\xbf\xd6\xc6\xc9\xcf\xb4\xab\xca\xfd\xbe\xdd,"
    "\xca\xd6\xb6\xaf\xb5\xf7\xd3\xc3\xca\xb1\xc9\xfa\xd0\xa7";
// 判断时间 Now=%s,LastChangeTime=%s,DataID=%s
constexpr char kLogTimes[] = "\xc5\xd0\xb6\xcf\xca\xb1\xbc\xe4 Now=%s,LastChangeTime=%s,DataID=%s";
// 版本数据修改后,15s 内没有上传成功,则判定先查版本,在上传
constexpr char kLogQueryFirst[] =
    "\xb0\xe6\xb1\xbe\xca\xfd\xbe\xdd\xd0\xde\xb8\xc4\xba\xf3,15s "
    "\xc4\xda\xc3\xbb\xd3\xd0\xc9\xcf\xb4\xab\xb3\xc9\xb9\xa6,"
    "\xd4\xf2\xc5\xd0\xb6\xa8\xcf\xc8\xb2\xe9\xb0\xe6\xb1\xbe,\xd4\xda\xc9\xcf\xb4\xab";
// 本地修改初次上传
constexpr char kLogFirstUpload[] =
    "\xb1\xbe\xb5\xd8\xd0\xde\xb8\xc4\xb3\xf5\xb4\xce\xc9\xcf\xb4\xab";
// 直接上传
constexpr char kLogDirect[] = "\xd6\xb1\xbd\xd3\xc9\xcf\xb4\xab";
// 上传数据(FileName=%s,Req=%s)
constexpr char kLogUpload[] = "\xc9\xcf\xb4\xab\xca\xfd\xbe\xdd(FileName=%s,Req=%s)";
// 增量同步 数据类型错误(Data=%s)
constexpr char kLogBadType[] =
    "\xd4\xf6\xc1\xbf\xcd\xac\xb2\xbd \xca\xfd\xbe\xdd\xc0\xe0\xd0\xcd\xb4\xed\xce\xf3(Data=%s)";
// 增量同步开始(FileName=%s,Req=%s)
constexpr char kLogIncremental[] =
    "\xd4\xf6\xc1\xbf\xcd\xac\xb2\xbd\xbf\xaa\xca\xbc(FileName=%s,Req=%s)";
// 数据下载(FileName=%s,Req=%s)
constexpr char kLogQuery[] = "\xca\xfd\xbe\xdd\xcf\xc2\xd4\xd8(FileName=%s,Req=%s)";
// 删除数据(Req=%s,Data=%s)
constexpr char kLogDelete[] = "\xc9\xbe\xb3\xfd\xca\xfd\xbe\xdd(Req=%s,Data=%s)";
// 上传数据应答(FileName=%s,Req=%s)
constexpr char kLogUploadAns[] =
    "\xc9\xcf\xb4\xab\xca\xfd\xbe\xdd\xd3\xa6\xb4\xf0(FileName=%s,Req=%s)";

constexpr DWORD kCloudBuffer = 16384;
constexpr DWORD kDeleteBuffer = 8192;
constexpr int64_t kQueryAfterSeconds = 15;
constexpr int kCloudIdField = 8;  // 7 characters and a NUL

// The list a whole upload carried, as its file holds it (the groups' data
// is zlib and Base64 of the Base64 records); false when it does not decode.
bool UploadedList(int nType, int nStorage, const std::string& data, std::string* pOut) {
    if (nType == kCloudGroups) {
        std::string text;
        return CloudDecodeZipBase64(data, &text) && CloudDecodeBase64(text, pOut);
    }
    if (nStorage == kStoreZipped) return CloudDecodeZipBase64(data, pOut);
    *pOut = data;
    return true;
}

std::string TimeText(time_t t) {
    struct tm tmLocal {};
    localtime_r(&t, &tmLocal);
    char sz[80];
    std::snprintf(sz, sizeof(sz), "%04d-%02d-%02d %02d:%02d:%02d", tmLocal.tm_year + 1900,
                  tmLocal.tm_mon + 1, tmLocal.tm_mday, tmLocal.tm_hour, tmLocal.tm_min,
                  tmLocal.tm_sec);
    return sz;
}

// Starts a request data set of the function in the buffer.
void BeginCloudRequest(CIXCommon& ix, const char* pszFunc, std::vector<char>& buffer) {
    ix.CreateStructToNodeWrite(pszFunc, buffer.data(), static_cast<DWORD>(buffer.size()));
    ix.ModifyPkgOpt(kPkgOptNode, 0);
    ix.InitBuffer();
}

// The data set's text with its terminating NUL.
std::string EndCloudRequest(CIXCommon& ix) {
    ix.AddEOL();
    ix.SetEOR();
    return std::string(ix.GetBufferPtr(), ix.GetBufferSize());
}

}  // namespace

std::string CCloudSyncTask::ContentText() {
    JsonNode* hContent = Content();
    CloudSetMember(hContent, "Files",
                   m_jsonCloudFiles != nullptr
                       ? JsonDuplicate(m_jsonCloudFiles)
                       : JsonParseText("[]", kCloudCodePage, kCloudCodePage));
    const time_t tChange =
        static_cast<time_t>(std::strtoll(StateText("LastChangeTime", 32).c_str(), nullptr, 10));
    CloudSetMember(hContent, "LastChangeTime", JsonCreateString(TimeText(tChange).c_str()));
    return CloudCompact(hContent);
}

bool CCloudSyncTask::SendNamed(const char* pszFunc, const std::string& strBody) {
    ISession* pSession = m_pIMBClient != nullptr ? m_pIMBClient->GetSession() : nullptr;
    const IJobPtr pJob = IJobPtr::Adopt(
        pSession != nullptr ? pSession->CreateJob("CTAJob_InetTQL", m_dwReqNo, kJobTypeRequest)
                            : nullptr);
    if (pJob == nullptr) return false;
    pJob->Set("Name", pszFunc);
    pJob->Set("Body", strBody.data(), static_cast<int>(strBody.size()));
    return m_pDataSvc->SendTaskJob(pJob.Get(), m_dwReqNo) == 0;
}

std::string CCloudSyncTask::CloudDataBody(bool* pbFits) {
    IAppCore* pCore = m_pIAppCore;
    const long nQsid = pCore != nullptr ? pCore->GetQSID() : 0;
    std::vector<char> buffer(kCloudBuffer, '\0');
    CIXCommon ix;
    BeginCloudRequest(ix, "SHARE:clouddata", buffer);
    const std::string useRange = InfoText("UseRange");
    ix.SetItemValue("DataType", InfoText("DataType").c_str());
    ix.SetItemValue("Title", InfoText("Title").c_str());
    ix.SetItemValue("Explain", InfoText("Explain").c_str());
    ix.SetItemValue("DetailType", InfoText("DetailType").c_str());
    ix.SetItemValue("Application", useRange.empty() ? "0" : useRange.c_str());
    ix.SetItemValue("QIMID", UserID().c_str());
    ix.SetItemValue("PrivateFlag", InfoText("PrivateFlag").c_str());
    ix.SetItemValue("StorageType", InfoText("StorageType").c_str());
    ix.SetItemValue("DataID", InfoText("DataID").c_str());
    if (nQsid == 1 && InfoText("Title") == m_pDataSvc->UpAllLastTitle())
        ix.SetItemValue("Application", "End");
    const std::string oid = m_pDataSvc->OID();
    if (!oid.empty() && nQsid == 16) {
        ix.SetItemValue("OID", oid.c_str());
        IAppInfo* pInfo = pCore->GetAppInfo();
        TClibStr strMachine = pInfo != nullptr ? pInfo->GetMachineInfo() : TClibStr();
        ix.SetItemValue("MachineInfo", strMachine.Str());
    }
    const std::string append = m_pDataSvc->AppendParam();
    if (!append.empty()) ix.SetItemValue("AppendParam", append.c_str());
    const int nChange = StateInt("Change");
    if (nChange != 0 && nQsid == 55) {
        ix.SetItemValue("Version", "");
    } else {
        ix.SetItemValue("Version", StateText("serverver").c_str());
        ix.SetItemValue("Change", nChange != 0 ? "1" : "0");
    }
    ix.SetItemValue("FroceUpAll", InfoText("FroceUpAll").c_str());
    const bool bFits = ix.SetItemValue("Content", ContentText().c_str());
    if (pbFits != nullptr) *pbFits = bFits;
    return EndCloudRequest(ix);
}

std::string CCloudSyncTask::IncrementalBody() {
    IAppCore* pCore = m_pIAppCore;
    const long nQsid = pCore != nullptr ? pCore->GetQSID() : 0;
    const std::string useRange = InfoText("UseRange");
    const std::string title = InfoText("Title");
    CJsonRef item(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    JsonNode* h = item.Get();
    auto text = [h](const char* pszKey, const std::string& value) {
        CloudSetMember(h, pszKey, JsonCreateString(value.c_str()));
    };
    CloudSetMember(h, "DataType", JsonCreateInt(m_nDataType));
    text("Title", title);
    text("Explain", InfoText("Explain"));
    text("DetailType", InfoText("DetailType"));
    text("Application", useRange.empty() ? "0" : useRange);
    text("QIMID", UserID());
    text("PrivateFlag", InfoText("PrivateFlag"));
    text("Password", "");
    text("Nick", "");
    text("DataID", InfoText("DataID"));
    text("OpFlag", "1");
    CloudSetMember(h, "QSID", JsonCreateInt(static_cast<int>(nQsid)));
    text("PhoneNum", "");
    text("StorageType", InfoText("StorageType"));
    const std::string oid = m_pDataSvc->OID();
    if (!oid.empty() && nQsid == 16) {
        text("OID", oid);
        IAppInfo* pInfo = pCore->GetAppInfo();
        text("MachineInfo", pInfo != nullptr ? pInfo->GetMachineInfo().Str() : "");
    }
    text("CustID", m_pDataSvc->UserIDOption());
    text("CustName", "");
    text("GroupName", title);
    text("DeviceName", pCore != nullptr ? pCore->GetDeviceName().Str() : "");
    const std::string append = m_pDataSvc->AppendParam();
    if (!append.empty()) text("AppendParam", append);
    const bool bUpAll =
        JsonAsBool(CJsonRef(JsonGetChild(m_jsonDataInfo, "CallUpAllData", FALSE)).Get()) != FALSE;
    text("Version", bUpAll ? std::string() : StateText("serverver"));
    CloudSetMember(h, "Change", JsonCreateBool(StateInt("Change") != 0 ? TRUE : FALSE));
    text("Content", ContentText());
    text("AddType", JsonAsBool(CJsonRef(JsonGetChild(m_jsonDataInfo, "frontAdd", FALSE)).Get())
                        ? "true"
                        : "false");
    CJsonRef array(JsonParseText("[]", kCloudCodePage, kCloudCodePage));
    JsonAppendChild(array.Get(), h);
    return CloudCompact(array.Get());
}

std::string CCloudSyncTask::QueryDetailBody(bool bVersionFirst, bool* pbFits) {
    std::vector<char> buffer(kCloudBuffer, '\0');
    CIXCommon ix;
    BeginCloudRequest(ix, "SHARE:queryclouddetail", buffer);
    ix.SetItemValue("QIMID", UserID().c_str());
    const std::string append = m_pDataSvc->AppendParam();
    if (!append.empty()) ix.SetItemValue("AppendParam", append.c_str());
    bool bFits = true;
    if (m_nTaskType == kCloudDownloadTypes && !bVersionFirst) {
        ix.SetItemValue("DataType", InfoText("DataTypes").c_str());
        ix.SetItemValue("QueryType", "1");
        bFits = ix.SetItemValue("Condition", InfoText("DataVers").c_str());
    } else {
        ix.SetItemValue("DataID", InfoText("DataID").c_str());
        ix.SetItemValue("QueryType", "0");
        ix.SetItemValue("DataType", InfoText("DataType").c_str());
    }
    if (pbFits != nullptr) *pbFits = bFits;
    return EndCloudRequest(ix);
}

std::string CCloudSyncTask::DeleteBody() {
    std::vector<char> buffer(kDeleteBuffer, '\0');
    CIXCommon ix;
    BeginCloudRequest(ix, "SHARE:deleteclouddata", buffer);
    ix.SetItemValue("DataID", InfoText("DataID").c_str());
    ix.SetItemValue("QIMID", UserID().c_str());
    const std::string append = m_pDataSvc->AppendParam();
    if (!append.empty()) ix.SetItemValue("AppendParam", append.c_str());
    return EndCloudRequest(ix);
}

int CCloudSyncTask::UploadStep() {
    XLOG(XLOG_NOTICE, 0, kLogUploadStart, m_strTitle.c_str());
    const int nFiles = m_jsonUpFiles != nullptr ? JsonGetCount(m_jsonUpFiles) : 0;
    if (nFiles > 0 && m_nFileIndex != nFiles) {
        if (!IsCloudUser(UserID().c_str())) return 1;
        CJsonRef entry(JsonGetChildAt(m_jsonUpFiles, m_nFileIndex, FALSE));
        std::string local = entry.Get() != nullptr ? JsonGetText(entry.Get(), TRUE) : "";
        XLOG(XLOG_NOTICE, 0, kLogUploadFile, local.c_str());
        if (local.size() > 259) local.resize(259);
        if (local.empty()) return SendCloudData();
        ISession* pSession = m_pIMBClient != nullptr ? m_pIMBClient->GetSession() : nullptr;
        const IJobPtr pJob =
            IJobPtr::Adopt(pSession != nullptr ? pSession->CreateJob("CTAJob_TFSUpLoadEx",
                                                                     m_dwReqNo, kJobTypeRequest)
                                               : nullptr);
        if (pJob == nullptr) return 1;
        const size_t nSlash = local.find_last_of('/');
        const std::string base = nSlash == std::string::npos ? local : local.substr(nSlash + 1);
        const size_t nDot = base.find_last_of('.');
        const std::string title = nDot == std::string::npos ? base : base.substr(0, nDot);
        const std::string ext = nDot == std::string::npos ? "" : base.substr(nDot + 1);
        const std::string cloudName =
            "CloudSource|" + std::string(m_pIMBClient->GetUserID().Str()) + "|" + title + "." + ext;
        while (JsonGetCount(m_jsonCloudFiles) <= m_nFileIndex) {
            CJsonRef empty(JsonCreateString(""));
            JsonAppendChild(m_jsonCloudFiles, empty.Get());
        }
        CJsonRef name(JsonCreateString(cloudName.c_str()));
        JsonSetChildAt(m_jsonCloudFiles, m_nFileIndex, name.Get());
        pJob->Set("TFSParam", cloudName.c_str(), local.c_str(), 0);
        return m_pDataSvc->SendTaskJob(pJob.Get(), m_dwReqNo) == 0 ? 0 : 1;
    }
    const int nChange = StateInt("Change");
    const int nSync = StateInt("Sync");
    const bool bForce =
        JsonAsBool(CJsonRef(JsonGetChild(m_jsonDataInfo, "FroceUpAll", FALSE)).Get()) != FALSE;
    XLOG(XLOG_NOTICE, 0, kLogDecide, nChange, nSync, m_pDataSvc->AutoSync() ? 1 : 0,
         bForce ? 1 : 0);
    if (bForce) {
        XLOG(XLOG_NOTICE, 0, "%s", kLogForced);
        return SendCloudData();
    }
    if (nChange == 1 && nSync == 0 && m_pDataSvc->AutoSync()) {
        const int64_t tLast = std::strtoll(StateText("LastChangeTime", 32).c_str(), nullptr, 10);
        const int64_t tNow = m_pDataSvc->GetServerNow();
        const std::string dataId = InfoText("DataID");
        XLOG(XLOG_NOTICE, 0, kLogTimes, TimeText(static_cast<time_t>(tNow)).c_str(),
             TimeText(static_cast<time_t>(tLast)).c_str(), dataId.c_str());
        if (tNow - tLast > kQueryAfterSeconds && !dataId.empty()) {
            XLOG(XLOG_NOTICE, 0, "%s", kLogQueryFirst);
            return QueryDetail(true);
        }
        XLOG(XLOG_NOTICE, 0, "%s", kLogFirstUpload);
        return SendCloudData();
    }
    XLOG(XLOG_NOTICE, 0, "%s", kLogDirect);
    return SendCloudData();
}

int CCloudSyncTask::NextFile() {
    ++m_nFileIndex;
    return UploadStep();
}

int CCloudSyncTask::SendCloudData() {
    if (!IsCloudUser(UserID().c_str())) return 1;
    bool bFits = true;
    const std::string body = CloudDataBody(&bFits);
    if (!bFits) {
        m_pDataSvc->SetOpt("PutSyncDataKey", m_strTitle.c_str(), m_nDataType, m_strDataID.c_str());
        XLOG(XLOG_WARN, 0, kLogTooLong, m_strKey.c_str(), CloudCompact(Content()).c_str());
        RefuseTooLarge(InfoText("FileName"));
        m_bFinished = true;
        return 1;
    }
    XLOG(XLOG_NOTICE, 0, kLogUpload, InfoText("FileName").c_str(), body.c_str());
    m_pDataSvc->SetOpt("SetSyncDataKey", m_strTitle.c_str(), m_nDataType);
    return SendNamed("SHARE:clouddata", body) ? 0 : 1;
}

int CCloudSyncTask::SendIncremental() {
    if (!IsCloudUser(UserID().c_str())) return 1;
    if (strcasecmp(m_strTitle.c_str(), "zxg") == 0 && m_nDataType != kCloudOwnStocks) {
        XLOG(XLOG_ERROR, 0, kLogBadType, InfoJson().c_str());
        m_nDataType = kCloudOwnStocks;
    }
    const std::string body = IncrementalBody();
    XLOG(XLOG_INFO, 0, kLogIncremental, InfoText("FileName").c_str(), body.c_str());
    m_pDataSvc->SetOpt("SetSyncDataKey", m_strTitle.c_str(), m_nDataType);
    return SendNamed("PData.SynchCloud", body + std::string(1, '\0')) ? 0 : 1;
}

int CCloudSyncTask::QueryDetail(bool bVersionFirst) {
    if (!IsCloudUser(UserID().c_str())) return 1;
    bool bFits = true;
    const std::string body = QueryDetailBody(bVersionFirst, &bFits);
    if (!bFits) return 1;
    XLOG(XLOG_NOTICE, 0, kLogQuery, InfoText("FileName").c_str(), body.c_str());
    return SendNamed("SHARE:queryclouddetail", body) ? 0 : 1;
}

int CCloudSyncTask::DeleteCloud() {
    if (!IsCloudUser(UserID().c_str())) return 1;
    const std::string body = DeleteBody();
    XLOG(XLOG_NOTICE, 0, kLogDelete, body.c_str(), InfoJson().c_str());
    return SendNamed("SHARE:deleteclouddata", body) ? 0 : 1;
}

std::string CCloudSyncTask::RecordRefusal(CZxgAnswer& reader, bool bRead, int nReturn) {
    std::string message = bRead ? reader.Message() : std::string();
    if (message.size() > 63) message.resize(63);
    char sz[128];
    std::snprintf(sz, sizeof(sz), "%s(%d)", message.c_str(), nReturn);
    m_strResult = sz;
    return message;
}

int CCloudSyncTask::OnCloudDataAns(const char* pszName, const char* pszAnswer, int nLength) {
    const std::string answer(
        pszAnswer != nullptr && nLength > 0 ? pszAnswer : "",
        pszAnswer != nullptr && nLength > 0 ? static_cast<size_t>(nLength) : 0);
    XLOG(XLOG_NOTICE, 0, kLogUploadAns, InfoText("FileName").c_str(), answer.c_str());
    CZxgAnswer reader;
    const bool bRead = reader.Load(pszName, answer.data(), static_cast<int>(answer.size()));
    const int nReturn = bRead ? reader.ReturnNo() : -1;
    if (nReturn != 0) {
        const std::string message = RecordRefusal(reader, bRead, nReturn);
        XLOG(XLOG_WARN, 0, kLogUploadFailed, InfoJson().c_str(), message.c_str());
        m_pDataSvc->PostTaskNotify("{}", nullptr, "", nReturn, message.c_str(), true);
        m_pDataSvc->SetUpAllErr(message);
        m_pDataSvc->SetPriInfo(m_strKey.c_str(), 0, 1, InfoText("FileName").c_str());
    } else {
        reader.Row(1);
        const std::string id = reader.Field("DataID", 64);
        std::string version = reader.Field("Verson", 32);
        if (version.empty()) version = reader.Field("Version", 32);
        m_strDataID = id;
        SetStateText("DataID", id.c_str(), false);
        SetStateText("serverver", version.c_str(), false);
        SetStateText("LastSyncMD5", m_szMD5.c_str(), false);
        // What went up is the store's list now, and so the base of the next
        // difference: an older copy would keep items removed since in the
        // store, and the answer to that difference would bring them back.
        const std::string fileName = InfoText("FileName");
        const std::string user = m_pDataSvc->UserFolder();
        std::string uploaded;
        if (!user.empty() &&
            (m_nDataType == kCloudOwnStocks || m_nDataType == kCloudGroups ||
             m_nDataType == kCloudBlock) &&
            !fileName.empty() &&
            strcasecmp(fileName.c_str(), CloudFileName(m_nDataType, m_strTitle).c_str()) == 0 &&
            UploadedList(m_nDataType, InfoInt("StorageType"), CloudMemberText(Content(), "Data"),
                         &uploaded)) {
            const std::string lastPath = user + "LastSync/" + fileName;
            if (m_pDataSvc->ReadUserFile(lastPath) != uploaded)
                m_pDataSvc->WriteUserFile(lastPath, uploaded);
        }
        m_pDataSvc->SetPriInfo(m_strKey.c_str(), 0, 1, fileName.c_str());
        if (m_pIAppCore != nullptr && m_pIAppCore->GetQSID() == 1) {
            const std::string path = BlockNewPath(m_pDataSvc->UserFolder());
            std::string index = m_pDataSvc->ReadUserFile(path);
            const size_t nRecords = index.size() / kGroupRecordSize;
            for (size_t i = 0; i < nRecords; ++i) {
                char* pRecord = index.data() + i * kGroupRecordSize;
                const std::string code(pRecord + kGroupNameSize,
                                       strnlen(pRecord + kGroupNameSize, kGroupCodeSize));
                if (strcasecmp(code.c_str(), m_strTitle.c_str()) != 0) continue;
                char* pId = pRecord + kGroupReservedOffset;
                std::memset(pId, 0, kCloudIdField);
                std::memcpy(pId, id.data(), std::min(id.size(), size_t{kCloudIdField - 1}));
                if (m_pDataSvc->WriteUserFile(path, index)) {
                    if (ILocalCfg* pCfg = m_pDataSvc->StateCfg())
                        pCfg->SetString("PriChange/Status/blocknew.cfg_2", "LastSyncMD5",
                                        CloudMd5Hex(m_pDataSvc->ReadUserFile(path)).c_str(), -1,
                                        TRUE);
                    m_pDataSvc->SetDownTime(m_strKey);
                }
                break;
            }
        }
    }
    m_pDataSvc->SetOpt("PutSyncDataKey", m_strTitle.c_str(), m_nDataType, m_strDataID.c_str());
    m_bFinished = true;
    return 0;
}

}  // namespace qim::mobile
