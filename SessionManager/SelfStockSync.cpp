// The own-stock service's synchronisation runs: one task per item (the list
// "zxg", the group index, each group's list, the formula files), version
// queries, and per item a download, an upload or nothing, one job in
// flight at a time; one local answer when the run ends.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/HQHelpers.h"
#include "SessionManager/JobFields.h"
#include "SessionManager/SelfStockLimits.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/Base64.h"
#include "base/clib/DateTime.h"
#include "base/clib/Md5.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextSplit.h"
#include "base/sys/Lock.h"
#include "data/ix/IXCommon.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/Clock.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

// 添加同步任务(FileName=%s,GroupName=%s)
constexpr char kLogAddTask[] =
    "\xcc\xed\xbc\xd3\xcd\xac\xb2\xbd\xc8\xce\xce\xf1(FileName=%s,GroupName=%s)";
// 任务初始化(GroupName=%s,File=%s,ForceUp=%d,Change=%d,Merge=%d)
constexpr char kLogTaskInit[] =
    "\xc8\xce\xce\xf1\xb3\xf5\xca\xbc\xbb\xaf(GroupName=%s,File=%s,ForceUp=%d,Change=%d,Merge=%d)";
// 版本查询QueryVer(FileName=%s,Req=%s)
constexpr char kLogQueryVer[] = "\xb0\xe6\xb1\xbe\xb2\xe9\xd1\xafQueryVer(FileName=%s,Req=%s)";
// 自选股服务异常,请退出重试
constexpr char kMsgServiceBroken[] =
    "\xd7\xd4\xd1\xa1\xb9\xc9\xb7\xfe\xce\xf1\xd2\xec\xb3\xa3,"
    "\xc7\xeb\xcd\xcb\xb3\xf6\xd6\xd8\xca\xd4";
// 同步任务QueryAns(FuncName=%s,Ans=%s)
constexpr char kLogQueryAns[] = "\xcd\xac\xb2\xbd\xc8\xce\xce\xf1QueryAns(FuncName=%s,Ans=%s)";
// 账户异常
constexpr char kMsgAccount[] = "\xd5\xcb\xbb\xa7\xd2\xec\xb3\xa3";
// 版本号对比(LocalVer=%s,ServerVer=%s,LocalChange=%d,FroceUp=%d,MergeDown=%d,Size=%d)
constexpr char kLogCompare[] =
    "\xb0\xe6\xb1\xbe\xba\xc5\xb6\xd4\xb1\xc8(LocalVer=%s,ServerVer=%s,LocalChange=%d,FroceUp=%d,"
    "MergeDown=%d,Size=%d)";
// 版本数据为空,上传本地数据
constexpr char kLogNoServerVer[] =
    "\xb0\xe6\xb1\xbe\xca\xfd\xbe\xdd\xce\xaa\xbf\xd5,"
    "\xc9\xcf\xb4\xab\xb1\xbe\xb5\xd8\xca\xfd\xbe\xdd";
// 自选股版本相同,不需要更新
constexpr char kMsgSameVersion[] =
    "\xd7\xd4\xd1\xa1\xb9\xc9\xb0\xe6\xb1\xbe\xcf\xe0\xcd\xac,"
    "\xb2\xbb\xd0\xe8\xd2\xaa\xb8\xfc\xd0\xc2";
// 服务器最后修改时间(%s)本地最新修改时间(%s)nChange =%d,SYNC=%d
constexpr char kLogSyncTimes[] =
    "\xb7\xfe\xce\xf1\xc6\xf7\xd7\xee\xba\xf3\xd0\xde\xb8\xc4\xca\xb1\xbc\xe4(%s)"
    "\xb1\xbe\xb5\xd8\xd7\xee\xd0\xc2\xd0\xde\xb8\xc4\xca\xb1\xbc\xe4(%s)nChange =%d,SYNC=%d";
// 服务器最后修改时间(%s)大于本地最新修改时间(%s),自动判断为下载服务器数据覆盖本地
constexpr char kLogServerNewer[] =
    "\xb7\xfe\xce\xf1\xc6\xf7\xd7\xee\xba\xf3\xd0\xde\xb8\xc4\xca\xb1\xbc\xe4(%s)"
    "\xb4\xf3\xd3\xda\xb1\xbe\xb5\xd8\xd7\xee\xd0\xc2\xd0\xde\xb8\xc4\xca\xb1\xbc\xe4(%s),"
    "\xd7\xd4\xb6\xaf\xc5\xd0\xb6\xcf\xce\xaa\xcf\xc2\xd4\xd8\xb7\xfe\xce\xf1\xc6\xf7\xca\xfd\xbe"
    "\xdd\xb8\xb2\xb8\xc7\xb1\xbe\xb5\xd8";
// 服务器最后修改时间(%s)小于本地最新修改时间(%s),自动判断为上传本地数据
constexpr char kLogLocalNewer[] =
    "\xb7\xfe\xce\xf1\xc6\xf7\xd7\xee\xba\xf3\xd0\xde\xb8\xc4\xca\xb1\xbc\xe4(%s)"
    "\xd0\xa1\xd3\xda\xb1\xbe\xb5\xd8\xd7\xee\xd0\xc2\xd0\xde\xb8\xc4\xca\xb1\xbc\xe4(%s),"
    "\xd7\xd4\xb6\xaf\xc5\xd0\xb6\xcf\xce\xaa\xc9\xcf\xb4\xab\xb1\xbe\xb5\xd8\xca\xfd\xbe\xdd";
// 本地没修改,或自选股为空,判断为下载
constexpr char kLogDownDefault[] =
    "\xb1\xbe\xb5\xd8\xc3\xbb\xd0\xde\xb8\xc4,\xbb\xf2\xd7\xd4\xd1\xa1\xb9\xc9\xce\xaa\xbf\xd5,"
    "\xc5\xd0\xb6\xcf\xce\xaa\xcf\xc2\xd4\xd8";
// 下载(FileName=%s,Data=%s)
constexpr char kLogDownload[] = "\xcf\xc2\xd4\xd8(FileName=%s,Data=%s)";
// 您的自选股数量超过限制，请删除部分后重试
constexpr char kMsgTooMany[] =
    "\xc4\xfa\xb5\xc4\xd7\xd4\xd1\xa1\xb9\xc9\xca\xfd\xc1\xbf\xb3\xac\xb9\xfd\xcf\xde\xd6\xc6\xa3"
    "\xac\xc7\xeb\xc9\xbe\xb3\xfd\xb2\xbf\xb7\xd6\xba\xf3\xd6\xd8\xca\xd4";
// 分组为空,不需要上传
constexpr char kMsgEmptyGroup[] =
    "\xb7\xd6\xd7\xe9\xce\xaa\xbf\xd5,\xb2\xbb\xd0\xe8\xd2\xaa\xc9\xcf\xb4\xab";
// 文件方式同步(TFSParam:RoutePaht=%s,LocalPath=%s)
constexpr char kLogFileTransfer[] =
    "\xce\xc4\xbc\xfe\xb7\xbd\xca\xbd\xcd\xac\xb2\xbd(TFSParam:RoutePaht=%s,LocalPath=%s)";
// 上传(FileName=%s,Req=%s)
constexpr char kLogListUpload[] = "\xc9\xcf\xb4\xab(FileName=%s,Req=%s)";
// 自选股设置下载时间
constexpr char kLogSetDownTime[] =
    "\xd7\xd4\xd1\xa1\xb9\xc9\xc9\xe8\xd6\xc3\xcf\xc2\xd4\xd8\xca\xb1\xbc\xe4";
// 有历史数据上传未完成,放弃同步,下载(FileName=%s,Data=%s)
constexpr char kLogPendingUp[] =
    "\xd3\xd0\xc0\xfa\xca\xb7\xca\xfd\xbe\xdd\xc9\xcf\xb4\xab\xce\xb4\xcd\xea\xb3\xc9,"
    "\xb7\xc5\xc6\xfa\xcd\xac\xb2\xbd,\xcf\xc2\xd4\xd8(FileName=%s,Data=%s)";
// 有历史数据上传未完成,放弃同步
constexpr char kMsgPendingUp[] =
    "\xd3\xd0\xc0\xfa\xca\xb7\xca\xfd\xbe\xdd\xc9\xcf\xb4\xab\xce\xb4\xcd\xea\xb3\xc9,"
    "\xb7\xc5\xc6\xfa\xcd\xac\xb2\xbd";
// 解压失败
constexpr char kMsgInflateFailed[] = "\xbd\xe2\xd1\xb9\xca\xa7\xb0\xdc";
// 数据同步完成
constexpr char kMsgSyncDone[] = "\xca\xfd\xbe\xdd\xcd\xac\xb2\xbd\xcd\xea\xb3\xc9";
// 上传(FileName=%s,Ans=%s)
constexpr char kLogListUploadAns[] = "\xc9\xcf\xb4\xab(FileName=%s,Ans=%s)";
// 自选股上传失败次数(%d)
constexpr char kLogUploadFails[] =
    "\xd7\xd4\xd1\xa1\xb9\xc9\xc9\xcf\xb4\xab\xca\xa7\xb0\xdc\xb4\xce\xca\xfd(%d)";
// 同步任务(FileName=%s,Code=%d,Msg=%s)完成
constexpr char kLogSyncTaskDone[] =
    "\xcd\xac\xb2\xbd\xc8\xce\xce\xf1(FileName=%s,Code=%d,Msg=%s)\xcd\xea\xb3\xc9";
// 同步任务(FileName=%s,Code=%d,Msg=%s)失败
constexpr char kLogTaskFailed[] =
    "\xcd\xac\xb2\xbd\xc8\xce\xce\xf1(FileName=%s,Code=%d,Msg=%s)\xca\xa7\xb0\xdc";

constexpr DWORD kQueryBuffer = 1024;
constexpr DWORD kUploadBuffer = 8192;
constexpr size_t kPlainLimit = 1023;     // lists up to this size go plain
constexpr size_t kUploadLimit = 6145;    // from here: refused or transferred
constexpr int kDecodeBuffer = 65536;     // Base64 and inflated bytes
constexpr int kFormulaBuffer = 1048576;  // inflated "PriCS.dat"
constexpr int kValueSize = 65536;

std::string Md5Hex(const std::string& data) {
    char sz[33] = "";
    clibMD5HexOfBuffer(data.data(), static_cast<int>(data.size()), sz);
    return sz;
}

bool IsCloudAccount(const std::string& user) {
    return !(user == "guest" || user.rfind('E', 0) == 0 || user.rfind('G', 0) == 0 ||
             user.find("QimAssistantDefaultCloudUser") != std::string::npos ||
             user.rfind("NA:", 0) == 0);
}

std::string ClibTimeText(time_t t) {
    char sz[32] = "";
    clibTimeToStr(t, sz, sizeof(sz));
    return sz;
}

const char* FuncName(int nType, const char* pszStep) {
    if (std::strcmp(pszStep, "QueryVer") == 0)
        return nType == 0 ? "ZXG:QueryVer" : "ZXG:QueryPersonalizedVer";
    if (std::strcmp(pszStep, "Down") == 0)
        return nType == 0 ? "ZXG:DownSelfStock" : "ZXG:DownPersonalized";
    return nType == 0 ? "ZXG:UpSelfStock" : "ZXG:UpPersonalized";
}

std::string RemarkMember(const std::string& remark, const char* pszName, bool* pbPresent) {
    *pbPresent = false;
    if (remark.empty()) return {};
    CJsonRef hRoot(JsonParseText(remark.c_str(), CP_GBK, CP_GBK));
    if (hRoot == nullptr) return {};
    CJsonRef h(JsonGetChild(hRoot, pszName, FALSE));
    std::string out;
    if (h.HasValue()) {
        *pbPresent = true;
        const char* psz = JsonGetText(h, TRUE);
        out = psz != nullptr ? psz : "";
    }
    return out;
}

}  // namespace

// ---- Answers ----------------------------------------------------------------

bool CZxgAnswer::Load(const char* pszName, const char* pszAnswer, int nLength) {
    if (pszAnswer == nullptr || nLength <= 0) return false;
    size_t n = static_cast<size_t>(nLength);
    while (n > 0 && pszAnswer[n - 1] == '\0')
        --n;
    m_text.assign(pszAnswer, pszAnswer + n);
    m_text.push_back('\0');
    m_ix = std::make_unique<CIXCommon>();
    if (n >= 2 && pszAnswer[0] == '[' && pszAnswer[1] == '[')
        return m_ix->LoadFromJSONMIX(false, pszName, m_text.data(), static_cast<DWORD>(n));
    return m_ix->CreateStructToNodeRead(pszName, m_text.data(), static_cast<DWORD>(n));
}

CZxgAnswer::CZxgAnswer() = default;
CZxgAnswer::~CZxgAnswer() = default;

int CZxgAnswer::ReturnNo() const {
    return m_ix != nullptr ? m_ix->GetReturnNo() : -1;
}

std::string CZxgAnswer::Message() {
    char sz[128] = "";
    if (m_ix != nullptr) m_ix->GetErrmsg(sz, sizeof(sz));
    return sz;
}

DWORD CZxgAnswer::Rows() const {
    return m_ix != nullptr ? m_ix->GetRowCount() : 0;
}

bool CZxgAnswer::Row(DWORD n) {
    return m_ix != nullptr && m_ix->MoveToLine(n);
}

std::string CZxgAnswer::Field(const char* pszKey, int nSize, bool* pbFound) {
    if (pbFound != nullptr) *pbFound = false;
    if (m_ix == nullptr) return {};
    std::vector<char> buffer(static_cast<size_t>(nSize) + 1, '\0');
    const char* psz =
        m_ix->GetItemValueFromKey(pszKey, buffer.data(), static_cast<WORD>(std::min(nSize, 65535)));
    if (pbFound != nullptr) *pbFound = psz != nullptr;
    return psz != nullptr ? std::string(psz) : std::string();
}

int DecodeDownloadData(int nType, const char* pszItem, int nIfZip, std::string& data) {
    bool bCompressed = nType != CSelfStockSyncTask::kList;
    if (nType == CSelfStockSyncTask::kList) {
        if (data.size() > 15)
            bCompressed = data.substr(0, 15).find("\r\n") == std::string::npos || nIfZip == 1;
        else
            bCompressed = nIfZip == 1;
    }
    if (!bCompressed || data.empty()) return 0;
    // Every step bounded by its buffer: a payload that decodes or inflates
    // beyond it is refused.
    std::vector<char> decoded(kDecodeBuffer + 1, '\0');
    const int nDecoded = clibBase64DecodeStr(data.c_str(), decoded.data(), kDecodeBuffer + 1);
    const int nLimit = pszItem != nullptr && std::strcmp(pszItem, "PriCS.dat") == 0 ? kFormulaBuffer
                                                                                    : kDecodeBuffer;
    std::vector<Bytef> plain(static_cast<size_t>(nLimit), 0);
    uLongf nPlain = static_cast<uLongf>(nLimit);
    if (nDecoded <= 0 || nDecoded > kDecodeBuffer ||
        uncompress(plain.data(), &nPlain, reinterpret_cast<const Bytef*>(decoded.data()),
                   static_cast<uLong>(nDecoded)) != Z_OK)
        return -1;
    data.assign(reinterpret_cast<const char*>(plain.data()), nPlain);
    return 0;
}

// ---- The task -------------------------------------------------------------

void CSelfStockSyncTask::Init(int nType, CSelfStockDS* pService, const std::string& strPath,
                              const char* pszName, bool bForceUp, bool bChange, int nMergeDown) {
    m_nType = nType;
    m_pSelfStockDS = pService;
    m_strPath = strPath;
    m_bForceUp = bForceUp;
    m_bChange = bChange;
    m_nMergeDown = nMergeDown;
    clibSafeSprintf(m_szCurentGroup, sizeof(m_szCurentGroup), "%s", pszName);
    const size_t nSlash = strPath.rfind('/');
    m_strFileName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
    m_pIAppCore = pService->GetAppCore();
    m_pISession = pService->TakeSession();
    m_strStatusPath = "PriChange/Status/" + MakeDataKey(m_szCurentGroup);
    XLOG(XLOG_NOTICE, 0, kLogTaskInit, m_szCurentGroup, m_strFileName.c_str(), bForceUp, bChange,
         nMergeDown);
    CORE_VERIFY_TEXT(m_pIAppCore != nullptr && m_pISession != nullptr,
                     "m_pIAppCore != NULL&&m_pISession != NULL");
}

std::string CSelfStockSyncTask::StatusText(const char* pszKey, int nSize) {
    ILocalCfg* pCfg = m_pSelfStockDS->StateCfg();
    if (pCfg == nullptr) return {};
    std::vector<char> sz(static_cast<size_t>(nSize) + 1, '\0');
    return pCfg->GetString(m_strStatusPath.c_str(), pszKey, sz.data(), static_cast<WORD>(nSize), -1,
                           FALSE);
}

int CSelfStockSyncTask::StatusInt(const char* pszKey) {
    ILocalCfg* pCfg = m_pSelfStockDS->StateCfg();
    return pCfg != nullptr ? pCfg->GetInt(m_strStatusPath.c_str(), pszKey, -1, FALSE) : 0;
}

void CSelfStockSyncTask::SetStatus(const char* pszKey, const char* pszValue) {
    if (ILocalCfg* pCfg = m_pSelfStockDS->StateCfg())
        pCfg->SetString(m_strStatusPath.c_str(), pszKey, pszValue, -1, TRUE);
}

void CSelfStockSyncTask::SetStatusInt(const char* pszKey, int nValue) {
    if (ILocalCfg* pCfg = m_pSelfStockDS->StateCfg())
        pCfg->SetInt(m_strStatusPath.c_str(), pszKey, nValue, -1, TRUE);
}

void CSelfStockSyncTask::Done(int nCode, const char* pszMessage) {
    m_pSelfStockDS->OnTaskDone(this, nCode, pszMessage);
}

void CSelfStockSyncTask::BeginRequest(CIXCommon& ix, const char* pszFunc,
                                      std::vector<char>& buffer) {
    ix.CreateStructToNodeWrite(pszFunc, buffer.data(), static_cast<DWORD>(buffer.size()));
    ix.ModifyPkgOpt(kPkgOptNode, 0);
    ix.InitBuffer();
}

bool CSelfStockSyncTask::SendTQL(const char* pszFunc, const std::string& strBody) {
    const IJobPtr pJob = IJobPtr::Adopt(
        m_pISession != nullptr ? m_pISession->CreateJob("CTAJob_InetTQL", 0, kJobTypeRequest)
                               : nullptr);
    if (pJob == nullptr) return false;
    pJob->Set("Name", pszFunc);
    std::vector<char> body(strBody.begin(), strBody.end());
    body.push_back('\0');
    pJob->Set("Body", body.data(), static_cast<int>(body.size()));
    return m_pSelfStockDS->SendTaskJob(pJob.Get());
}

void CSelfStockSyncTask::Start() {
    const std::string user = m_pSelfStockDS->GetUserID();
    if (!IsCloudAccount(user)) {
        m_pSelfStockDS->ReportPriChange(m_szCurentGroup, 0, 1, m_strFileName.c_str());
        Done(0, kMsgAccount);
        return;
    }
    const std::string cur = StatusText("CurServerVer", 127);
    const std::string local = StatusText("serverver", 127);
    const bool bQueryVer = m_pSelfStockDS->QueryVer();
    m_bZip = bQueryVer ? StatusInt("Zip") == 1 : m_pSelfStockDS->ZipDefault();
    m_data = m_pSelfStockDS->ReadFileData(m_strPath);
    m_strMD5 = Md5Hex(m_data);
    if (m_nType == kFormula &&
        strcasecmp(StatusText("LastSyncMD5", 32).c_str(), m_strMD5.c_str()) != 0)
        m_bChange = true;
    XLOG(XLOG_NOTICE, 0, kLogCompare, local.c_str(), cur.c_str(), m_bChange, m_bForceUp,
         m_nMergeDown, static_cast<int>(m_data.size()));
    if (cur.empty() && bQueryVer) {
        XLOG(XLOG_NOTICE, 0, "%s", kLogNoServerVer);
        m_bForceUp = true;
    }
    const bool bAuto = m_pSelfStockDS->AutoSync();
    if (!bAuto || m_nMergeDown != 0 || m_bForceUp) {
        if (local == cur && !local.empty()) {
            if (m_nMergeDown != 0) {
                Download();
            } else if (m_bChange || m_bForceUp) {
                Upload();
            } else if (m_data.empty() || !bAuto) {
                Download();
            } else {
                m_pSelfStockDS->ReportPriChange(m_szCurentGroup, 0, 1, m_strFileName.c_str());
                Done(0, kMsgSameVersion);
            }
        } else if (m_bForceUp) {
            Upload();
        } else {
            Download();
        }
        return;
    }
    const std::string strLocalTime = StatusText("LastChangeTime", 31);
    const time_t tLocal = static_cast<time_t>(std::strtoll(strLocalTime.c_str(), nullptr, 10));
    const std::string svc = StatusText("CurSvcUpdateTime", 31);
    const time_t tServer = clibStrToTime(svc.c_str());
    const int nChange = StatusInt("Change");
    const int nSync = StatusInt("Sync");
    XLOG(XLOG_NOTICE, 0, kLogSyncTimes, svc.c_str(), ClibTimeText(tLocal).c_str(), nChange, nSync);
    if (tLocal < tServer && cur != local && tServer != 0) {
        XLOG(XLOG_NOTICE, 0, kLogServerNewer, svc.c_str(), ClibTimeText(tLocal).c_str());
        m_nMergeDown = 0;
        Download();
        return;
    }
    if (nChange == 1 && nSync == 0) {
        const std::string file = m_pSelfStockDS->UserFolder() + m_strFileName;
        if (FileExists(file.c_str()) && !m_data.empty()) {
            XLOG(XLOG_NOTICE, 0, kLogLocalNewer, svc.c_str(), ClibTimeText(tLocal).c_str());
            Upload();
            return;
        }
    } else if (nChange == 0 && nSync == 1 && cur == local) {
        m_pSelfStockDS->ReportPriChange(m_szCurentGroup, 0, 1, m_strFileName.c_str());
        Done(0, kMsgSameVersion);
        return;
    }
    XLOG(XLOG_NOTICE, 0, "%s", kLogDownDefault);
    Download();
}

void CSelfStockSyncTask::Download() {
    const char* pszFunc = FuncName(m_nType, "Down");
    std::vector<char> buffer(kQueryBuffer, '\0');
    CIXCommon ix;
    BeginRequest(ix, pszFunc, buffer);
    ix.SetItemValue("QIMID", m_pSelfStockDS->GetUserID().c_str());
    ix.SetItemValue("GroupName", m_szCurentGroup);
    const bool bWhole =
        StatusInt("Change") != 0 && (m_pIAppCore == nullptr || m_pIAppCore->GetQSID() != 15);
    ix.SetItemValue("Version", bWhole ? "" : StatusText("serverver", 63).c_str());
    if (!m_pSelfStockDS->AppendParam().empty())
        ix.SetItemValue("AppendParam", m_pSelfStockDS->AppendParam().c_str());
    ix.AddEOL();
    ix.SetEOR();
    const std::string text(ix.GetBufferPtr(), ix.GetTextLength());
    XLOG(XLOG_NOTICE, 0, kLogDownload, m_strFileName.c_str(), text.c_str());
    if (!SendTQL(pszFunc, text)) m_pSelfStockDS->OnTaskDone(this, -1, kMsgServiceBroken);
}

void CSelfStockSyncTask::Upload() {
    if (m_data.size() <= kPlainLimit) m_bZip = false;
    if (m_bZip || m_nType != kList) {
        m_bZip = true;
        uLongf nPacked = static_cast<uLongf>((m_data.size() + 12) * 101 / 100 + 1);
        std::vector<Bytef> packed(nPacked);
        if (compress(packed.data(), &nPacked, reinterpret_cast<const Bytef*>(m_data.data()),
                     static_cast<uLong>(m_data.size())) != Z_OK) {
            m_bZip = false;
        } else {
            std::vector<char> text(static_cast<size_t>(nPacked) * 4 / 3 + 8, '\0');
            const int n = clibBase64Encode(packed.data(), static_cast<int>(nPacked), text.data(),
                                           static_cast<int>(text.size()));
            if (n < 0) {
                m_bZip = false;
            } else {
                m_data.assign(text.data(), static_cast<size_t>(n));
                m_data.push_back('\0');
            }
        }
    }
    int nCount = 0;
    m_pSelfStockDS->SetOpt("GetGroupItemNum", "zxg", "[]", &nCount);
    if (m_pSelfStockDS->CheckCountLimit("UPZXG", "zxg", nCount) == 1) {
        Done(0, kMsgTooMany);
        return;
    }
    if (m_data.size() < kUploadLimit) {
        if (m_data.empty() && !m_pSelfStockDS->AllowUpEmpty()) {
            m_pSelfStockDS->ReportPriChange(m_szCurentGroup, 0, 1, m_strFileName.c_str());
            Done(0, kMsgEmptyGroup);
            return;
        }
        SendUpload();
        return;
    }
    if (m_nType == kList) {
        if (m_pSelfStockDS->AutoSync()) {
            m_pSelfStockDS->ReportPriChange(m_szCurentGroup, 0, 1, m_strFileName.c_str());
            if (ILocalCfg* pCfg = m_pSelfStockDS->StateCfg())
                pCfg->SetInt("PriChange/Status/zxg_1", "ExceedMax", 1, -1, TRUE);
        }
        Done(0, kMsgTooMany);
        return;
    }
    // Large index and formula data go as a file first; its answer sends the
    // upload naming it.
    IJobPtr pJob = IJobPtr::Adopt(
        m_pISession != nullptr ? m_pISession->CreateJob("CTAJob_TFSUpLoadEx", 0, kJobTypeRequest)
                               : nullptr);
    if (pJob == nullptr) {
        Done(-1, kMsgServiceBroken);
        return;
    }
    TClibStr strTmp = m_pIAppCore != nullptr ? m_pIAppCore->GetTmpPath() : TClibStr();
    const std::string local = std::string(strTmp.Str()) + m_strFileName;
    std::remove(local.c_str());
    bool bWritten = false;
    if (FILE* f = std::fopen(local.c_str(), "wb")) {
        bWritten = std::fwrite(m_data.data(), 1, m_data.size(), f) == m_data.size();
        bWritten = std::fclose(f) == 0 && bWritten;
    }
    char szRemote[260];
    clibSafeSprintf(szRemote, sizeof(szRemote), "memtrans|%s_%s.dat",
                    m_pSelfStockDS->GetUserID().c_str(), m_szCurentGroup);
    if (!bWritten) {
        pJob.Reset();
        Done(-1, kMsgServiceBroken);
        return;
    }
    pJob->Set("TFSParam", szRemote, local.c_str(), 0);
    const bool bSent = m_pSelfStockDS->SendTaskJob(pJob.Get());
    pJob.Reset();
    XLOG(XLOG_NOTICE, 0, kLogFileTransfer, szRemote, local.c_str());
    if (!bSent) Done(-1, kMsgServiceBroken);
}

void CSelfStockSyncTask::SendUpload() {
    const char* pszFunc = FuncName(m_nType, "UP");
    std::vector<char> buffer(kUploadBuffer, '\0');
    CIXCommon ix;
    BeginRequest(ix, pszFunc, buffer);
    ix.SetItemValue("QIMID", m_pSelfStockDS->GetUserID().c_str());
    ix.SetItemValue("GroupName", m_szCurentGroup);
    TClibStr strDevice = m_pIAppCore != nullptr ? m_pIAppCore->GetDeviceName() : TClibStr();
    ix.SetItemValue("DeviceName", strDevice.Str());
    ix.SetItemLongValue("IFZip", m_bZip ? 1 : 0);
    if (!m_pSelfStockDS->OID().empty() && m_pIAppCore != nullptr && m_pIAppCore->GetQSID() == 16) {
        ix.SetItemValue("OID", m_pSelfStockDS->OID().c_str());
        IAppInfo* pInfo = m_pIAppCore->GetAppInfo();
        TClibStr strMachine = pInfo != nullptr ? pInfo->GetMachineInfo() : TClibStr();
        ix.SetItemValue("MachineInfo", strMachine.Str());
    }
    if (!m_pSelfStockDS->AppendParam().empty())
        ix.SetItemValue("AppendParam", m_pSelfStockDS->AppendParam().c_str());
    {
        CJson remark(JT_OBJECT);
        JsonSetChild(remark.GetRoot(), "FileName",
                     CJsonRef(JsonCreateString(m_strFileName.c_str())));
        const time_t tChange = static_cast<time_t>(
            std::strtoll(StatusText("LastChangeTime", 31).c_str(), nullptr, 10));
        JsonSetChild(remark.GetRoot(), "LastChangeTime",
                     CJsonRef(JsonCreateString(ClibTimeText(tChange).c_str())));
        TClibStr str;
        JsonToText(remark.GetRoot(), TRUE, str);
        ix.SetItemValue("Remark", str.Str());
    }
    const int nChange = StatusInt("Change");
    if (nChange == 0 || m_pIAppCore == nullptr || m_pIAppCore->GetQSID() != 55) {
        ix.SetItemValue("Version", StatusText("serverver", 63).c_str());
        ix.SetItemLongValue("Change", nChange != 0 ? 1 : 0);
    } else {
        ix.SetItemValue("Version", "");
    }
    const char* pszData = m_nType == kList ? "SelfStock" : "Personalized";
    if (m_data.size() < kUploadLimit) {
        const std::string value(m_data.c_str());
        if (!ix.SetItemValue(pszData, value.c_str())) {
            m_pSelfStockDS->ReportPriChange(m_szCurentGroup, 0, 1, m_strFileName.c_str());
            if (ILocalCfg* pCfg = m_pSelfStockDS->StateCfg())
                pCfg->SetInt("PriChange/Status/zxg_1", "OutOffMax", 1, -1, TRUE);
            Done(0, kMsgTooMany);
            return;
        }
    } else {
        char szFid[300];
        clibSafeSprintf(szFid, sizeof(szFid), "memtrans|%s_%s.dat",
                        m_pSelfStockDS->GetUserID().c_str(), m_szCurentGroup);
        ix.SetItemValue("FID", szFid);
    }
    ix.AddEOL();
    ix.SetEOR();
    const std::string text(ix.GetBufferPtr(), ix.GetTextLength());
    XLOG(XLOG_NOTICE, 0, kLogListUpload, m_strFileName.c_str(), text.c_str());
    if (IDataService* pCloud = m_pSelfStockDS->CloudSvc()) {
        XLOG(XLOG_NOTICE, 0, "%s", kLogSetDownTime);
        pCloud->SetOpt("SetSyncDataKey", m_szCurentGroup, 1);
    }
    if (!SendTQL(pszFunc, text)) Done(-1, kMsgServiceBroken);
}

void CSelfStockSyncTask::OnDownloadAns(const char* pszName, const char* pszAnswer, int nLength) {
    XLOG(XLOG_NOTICE, 0, kLogDownload, m_strFileName.c_str(),
         pszAnswer != nullptr ? pszAnswer : "");
    ILocalCfg* pCfg = m_pSelfStockDS->StateCfg();
    const bool bAuto = m_pSelfStockDS->AutoSync();
    if (bAuto && pCfg != nullptr &&
        pCfg->GetInt("PriChange/Status/zxg_1", "ExceedMax", -1, FALSE) != 0) {
        XLOG(XLOG_NOTICE, 0, kLogPendingUp, m_strFileName.c_str(), "");
        Done(-1, kMsgPendingUp);
        return;
    }
    CZxgAnswer ans;
    if (!ans.Load(pszName, pszAnswer, nLength)) {
        Done(-1, kMsgInflateFailed);
        return;
    }
    if (ans.ReturnNo() != 0) {
        Done(ans.ReturnNo(), ans.Message().c_str());
        return;
    }
    if (ans.Rows() == 0 || !ans.Row(1)) {
        if (bAuto && m_nMergeDown != 0) {
            m_data = m_pSelfStockDS->ReadFileData(m_strPath);
            if (!m_data.empty()) {
                m_strMD5 = Md5Hex(m_data);
                Upload();
                return;
            }
        }
        Done(0, kMsgSyncDone);
        return;
    }
    const char* pszData = m_nType == kList ? "SelfStock" : "Personalized";
    std::string data = ans.Field(pszData, kValueSize - 1);
    const std::string version = ans.Field("Version", 127);
    const std::string device = ans.Field("DeviceName", 127);
    std::string group = ans.Field("GroupName", 31);
    if (group.empty()) group = m_szCurentGroup;
    const std::string remark = ans.Field("Remark", 255);
    bool bZipFound = false;
    const std::string zipText = ans.Field("IFZip", 16, &bZipFound);
    const int nIfZip = bZipFound && !zipText.empty() ? std::atoi(zipText.c_str()) : -1;
    if (DecodeDownloadData(m_nType, m_szCurentGroup, nIfZip, data) != 0) {
        Done(-1, kMsgInflateFailed);
        return;
    }
    SetStatus("DeviceName", device.c_str());
    SetStatus("serverver", version.c_str());
    if (m_nType != kList) {
        if (!ApplyDownloadedFile(data, remark)) return;
    } else if (!ApplyDownloadedList(data, group, bAuto)) {
        return;
    }
    SetStatus("LastSyncMD5", m_strMD5.c_str());
    if (IAppInfo* pInfo = m_pIAppCore != nullptr ? m_pIAppCore->GetAppInfo() : nullptr)
        pInfo->NotifyApp(kNotifyCloudSync, "{\"DataType\":1}");
    Done(0, kMsgSyncDone);
}

bool CSelfStockSyncTask::ApplyDownloadedFile(const std::string& data, const std::string& remark) {
    std::string fileName;
    bool bPresent = false;
    fileName = RemarkMember(remark, "FileName", &bPresent).substr(0, 47);
    if (m_nType == kIndex) {
        const size_t nRecords = data.size() / kGroupRecordSize;
        for (size_t i = 0; i < nRecords; ++i) {
            const char* pRecord = data.data() + i * kGroupRecordSize;
            const std::string name(pRecord, strnlen(pRecord, kGroupNameSize));
            const std::string code(pRecord + kGroupNameSize,
                                   strnlen(pRecord + kGroupNameSize, kGroupCodeSize));
            if (!IsSafeItemName(code)) {
                XLOG(XLOG_WARN, 0, "refused group record (%s)", code.c_str());
                continue;
            }
            m_pSelfStockDS->CreateGroupFromServer(name.c_str(), code.c_str());
        }
    } else {
        // A formula file is only ever its own task's file.
        if (fileName != m_szCurentGroup) {
            XLOG(XLOG_WARN, 0, "refused formula file name (%s)", fileName.c_str());
            Done(-1, kMsgInflateFailed);
            return false;
        }
        std::string copy = data;
        if (!m_pSelfStockDS->WriteFileData(m_strPath, copy)) {
            Done(-1, kMsgServiceBroken);
            return false;
        }
    }
    m_pSelfStockDS->ReportPriChange(fileName.c_str(), 0, 1, fileName.c_str());
    return true;
}

bool CSelfStockSyncTask::ApplyDownloadedList(std::string& data, const std::string& group,
                                             bool bAuto) {
    const std::string fileName = group + ".blk";
    if (!data.empty()) {
        for (size_t n = data.find("\r\r"); n != std::string::npos; n = data.find("\r\r", n + 2))
            data.replace(n, 2, "\r\n");
        const size_t nNul = data.find('\0');
        if (nNul != std::string::npos) data.resize(nNul);
        const std::string text = data;
        if (m_nMergeDown == 1) {
            TClibArray<BYTE> disk;
            data.clear();
            if (ReadWholeFile(disk, m_strPath.c_str()) && disk.GetSize() > 0)
                data.assign(reinterpret_cast<const char*>(disk.GetData()),
                            static_cast<size_t>(disk.GetSize()));
            m_pSelfStockDS->SetMergeChanged(m_pSelfStockDS->MergeListLines(text, data));
        }
        const bool bChanged = m_pSelfStockDS->MergeChanged();
        m_pSelfStockDS->ReportPriChange(group.c_str(), bChanged ? 1 : 0, bChanged ? 0 : 1,
                                        fileName.c_str());
        if (IDataService* pCloud = m_pSelfStockDS->CloudSvc()) {
            XLOG(XLOG_NOTICE, 0, "%s", kLogSetDownTime);
            pCloud->SetOpt("SetDownTime", group.c_str());
        }
        if (!m_pSelfStockDS->WriteFileData(m_strPath, data)) {
            Done(-1, kMsgServiceBroken);
            return false;
        }
        if (IAppInfo* pInfo = m_pIAppCore != nullptr ? m_pIAppCore->GetAppInfo() : nullptr)
            pInfo->NotifyApp(kNotifyCloudSync, "{\"DataType\":1}");
        if (m_nMergeDown == 1 && m_pSelfStockDS->MergedAfterUp() && !bAuto) {
            m_data = data;
            m_strMD5 = Md5Hex(m_data);
            Upload();
            return false;
        }
    }
    return true;
}

void CSelfStockSyncTask::OnUploadAns(const char* pszName, const char* pszAnswer, int nLength) {
    XLOG(XLOG_NOTICE, 0, kLogListUploadAns, m_strFileName.c_str(),
         pszAnswer != nullptr ? pszAnswer : "");
    CZxgAnswer ans;
    const bool bRead = ans.Load(pszName, pszAnswer, nLength);
    std::string group, version;
    if (!bRead || ans.ReturnNo() != 0) {
        const int nFails = StatusInt("SyncFailTimes") + 1;
        SetStatusInt("SyncFailTimes", nFails);
        IDataService* pCloud = m_pSelfStockDS->CloudSvc();
        Done(bRead ? ans.ReturnNo() : -1, bRead ? ans.Message().c_str() : kMsgServiceBroken);
        XLOG(XLOG_NOTICE, 0, kLogUploadFails, nFails);
        if (pCloud != nullptr) pCloud->SetOpt("PutSyncDataKey", "", 1, "");
        return;
    }
    if (ans.Rows() > 0 && ans.Row(1)) {
        version = ans.Field("Version", 127);
        group = ans.Field("GroupName", 31);
    }
    SetStatus("serverver", version.c_str());
    SetStatus("LastSyncMD5", m_strMD5.c_str());
    if (m_nType != kList)
        m_pSelfStockDS->ReportPriChange(m_strFileName.c_str(), 0, 1, m_strFileName.c_str());
    else
        m_pSelfStockDS->ReportPriChange(group.c_str(), 0, 1, m_strFileName.c_str());
    IDataService* pCloud = m_pSelfStockDS->CloudSvc();
    Done(0, kMsgSyncDone);
    if (pCloud != nullptr) {
        XLOG(XLOG_NOTICE, 0, "%s", kLogSetDownTime);
        pCloud->SetOpt("PutSyncDataKey", group.c_str(), 1, version.c_str());
    }
}

void CSelfStockSyncTask::OnJobSuccess(const char* pszClassName, const char* pszName,
                                      const char* pszAnswer, int nLength) {
    const std::string cls = pszClassName != nullptr ? pszClassName : "";
    const std::string name = pszName != nullptr ? pszName : "";
    if (cls == "CTAJob_TFSUpLoadEx") {
        SendUpload();
    } else if (name == "ZXG:DownSelfStock" || name == "ZXG:DownPersonalized") {
        OnDownloadAns(pszName, pszAnswer, nLength);
    } else if (name == "ZXG:UpSelfStock" || name == "ZXG:UpPersonalized") {
        OnUploadAns(pszName, pszAnswer, nLength);
    }
}

// ---- The run ----------------------------------------------------------------

int CSelfStockDS::SendRequest(uint64_t nJobData, const char* pszText, int) {
    CAutoLock lock(&m_csRunLock);
    SetRunText(pszText);
    SetJobData(nJobData);
    if (!m_arSyncTask.empty()) return -1;
    const std::string folder = UserFolder();
    AddItemTask(CSelfStockSyncTask::kList, folder, "zxg.blk", "zxg");
    const bool bSyncPri = SyncPri();
    const std::string index = BlockNewPath(folder);
    if (FileExists(index.c_str()) && bSyncPri) {
        AddItemTask(CSelfStockSyncTask::kIndex, folder, "blocknew.cfg", "blocknew.cfg");
        TClibArray<BYTE> disk;
        ReadWholeFile(disk, index.c_str());
        const int nRecords = disk.GetSize() / kGroupRecordSize;
        for (int i = 0; i < nRecords; ++i) {
            const char* pRecord =
                reinterpret_cast<const char*>(disk.GetData()) + i * kGroupRecordSize;
            const std::string code(pRecord + kGroupNameSize,
                                   strnlen(pRecord + kGroupNameSize, kGroupCodeSize));
            if (!IsSafeItemName(code)) {
                XLOG(XLOG_WARN, 0, "refused group record (%s)", code.c_str());
                continue;
            }
            AddItemTask(CSelfStockSyncTask::kList, folder, code + ".blk", code.c_str());
        }
        if (nRecords > 0) m_bHasGroups = true;
    }
    if (bSyncPri) {
        std::string pri;
        {
            CAutoLock optLock(&m_csOptLock);
            if (m_strPriPath.empty()) m_strPriPath = folder;
            pri = m_strPriPath;
        }
        if (!pri.empty() && pri.back() != '/') pri += '/';
        AddItemTask(CSelfStockSyncTask::kFormula, pri, "PriGS.dat", "PriGS.dat");
        AddItemTask(CSelfStockSyncTask::kFormula, pri, "PriCS.dat", "PriCS.dat");
    }
    m_nCurPost = 0;
    if (QueryVer()) {
        QueryZxgVersion(0);
    } else if (!m_arSyncTask.empty()) {
        m_arSyncTask[0]->Start();
    }
    return 0;
}

void CSelfStockDS::AddItemTask(int nType, const std::string& strFolder,
                               const std::string& strFileName, const char* pszName) {
    XLOG(XLOG_NOTICE, 0, kLogAddTask, strFileName.c_str(), pszName);
    int nChange = 0;
    if (m_pILocalCfgInfo != nullptr) {
        const std::string section = "PriChange/Status/" + MakeDataKey(pszName);
        nChange = m_pILocalCfgInfo->GetInt(section.c_str(), "Change", -1, FALSE);
    }
    bool bForceUp = false;
    int nMergeDown = 0;
    {
        CAutoLock optLock(&m_csOptLock);
        if (!m_bAutoSync && !m_bLocalChanged) nChange = 0;
        bForceUp = m_bForceUp;
        nMergeDown = m_nMergeDown;
    }
    if (m_mapSyncTask.count(pszName) != 0) return;
    auto task = std::make_unique<CSelfStockSyncTask>();
    task->Init(nType, this, strFolder + strFileName, pszName, bForceUp, nChange != 0, nMergeDown);
    m_mapSyncTask[pszName] = task.get();
    m_arSyncTask.push_back(std::move(task));
    m_nTaskCount.store(static_cast<int>(m_arSyncTask.size()));
}

void CSelfStockDS::QueryZxgVersion(int nFlag) {
    const char* pszFunc = FuncName(nFlag, "QueryVer");
    std::vector<char> buffer(kQueryBuffer, '\0');
    CIXCommon ix;
    ix.CreateStructToNodeWrite(pszFunc, buffer.data(), static_cast<DWORD>(buffer.size()));
    ix.ModifyPkgOpt(kPkgOptNode, 0);
    ix.InitBuffer();
    ix.SetItemValue("QIMID", GetUserID().c_str());
    if (nFlag == 0) ix.SetItemValue("GroupName", "zxg");
    const std::string append = AppendParam();
    if (!append.empty()) ix.SetItemValue("AppendParam", append.c_str());
    char szVer[64] = "";
    if (m_pILocalCfgInfo != nullptr)
        m_pILocalCfgInfo->GetString("PriChange/Status/zxg_1", "serverver", szVer, sizeof(szVer), -1,
                                    FALSE);
    ix.SetItemValue("Version", szVer);
    ix.AddEOL();
    ix.SetEOR();
    const std::string text(ix.GetBufferPtr(), ix.GetTextLength());
    bool bSent = false;
    {
        const ISessionPtr pSession = TakeSession();
        IMBClient* pOwner = pSession != nullptr && GetAppCore() != nullptr
                                ? GetAppCore()->FindClientBySession(pSession.Get())
                                : nullptr;
        if (pOwner != nullptr) {
            XLOG(XLOG_NOTICE, 0, kLogQueryVer, pszFunc, text.c_str());
            if (const IJobPtr pJob =
                    IJobPtr::Adopt(pSession->CreateJob("CTAJob_InetTQL", 0, kJobTypeRequest))) {
                pJob->Set("Name", pszFunc);
                std::vector<char> body(text.begin(), text.end());
                body.push_back('\0');
                pJob->Set("Body", body.data(), static_cast<int>(body.size()));
                bSent = SendTaskJob(pJob.Get());
            }
        }
    }
    // Nothing in flight: the run ends here, so later runs are not refused.
    if (!bSent) AbortRun(-1, kMsgServiceBroken);
}

bool CSelfStockDS::SendTaskJob(IJob* pJob) {
    return SendJob(pJob, 0) == 0;
}

void CSelfStockDS::OnZxgVersionAns(const char* pszName, const char* pszAnswer, int nLength) {
    XLOG(XLOG_NOTICE, 0, kLogQueryAns, pszName,
         nLength > 0 && pszAnswer != nullptr ? pszAnswer : "");
    const std::string name = pszName != nullptr ? pszName : "";
    CZxgAnswer ans;
    if (nLength > 0 && ans.Load(pszName, pszAnswer, nLength) && ans.ReturnNo() == 0) {
        const std::string folder = UserFolder();
        for (DWORD n = 1; n <= ans.Rows(); ++n) {
            if (!ans.Row(n)) break;
            std::string group = ans.Field("GroupName", 31);
            if (group.empty() && m_nCurPost < static_cast<int>(m_arSyncTask.size()))
                group = m_arSyncTask[static_cast<size_t>(m_nCurPost)]->Name();
            if (!IsSafeItemName(group)) {
                XLOG(XLOG_WARN, 0, "refused version row (%s)", group.c_str());
                continue;
            }
            std::string update = ans.Field("UpdateTime", 63);
            bool bPresent = false;
            const std::string remarkTime =
                RemarkMember(ans.Field("Remark", 511), "LastChangeTime", &bPresent);
            if (bPresent) update = remarkTime;
            if (m_pILocalCfgInfo != nullptr) {
                const std::string section = "PriChange/Status/" + MakeDataKey(group.c_str());
                m_pILocalCfgInfo->SetInt(section.c_str(), "Zip", ZipDefault() ? 1 : 0, -1, TRUE);
                m_pILocalCfgInfo->SetString(section.c_str(), "CurServerVer",
                                            ans.Field("Version", 127).c_str(), -1, TRUE);
                m_pILocalCfgInfo->SetString(section.c_str(), "CurSvcUpdateTime", update.c_str(), -1,
                                            TRUE);
            }
            if (m_mapSyncTask.count(group) != 0) continue;
            if (name == "ZXG:QueryVer")
                AddItemTask(CSelfStockSyncTask::kList, folder, group + ".blk", group.c_str());
            else if (group == "blocknew.cfg")
                AddItemTask(CSelfStockSyncTask::kIndex, folder, "blocknew.cfg", "blocknew.cfg");
        }
    }
    if (m_arSyncTask.empty()) return;
    if (name == "ZXG:QueryVer" && (m_bHasGroups || SyncPri()) && m_arSyncTask.size() > 1) {
        QueryZxgVersion(2);
        return;
    }
    if (m_nCurPost < static_cast<int>(m_arSyncTask.size()))
        m_arSyncTask[static_cast<size_t>(m_nCurPost)]->Start();
}

void CSelfStockDS::OnJobData(IJob*, const char* pszClassName, const char* pszName,
                             const BYTE* pBody, int nLength, uint64_t) {
    CAutoLock lock(&m_csRunLock);
    const char* pszText = reinterpret_cast<const char*>(pBody);
    const std::string name = pszName != nullptr ? pszName : "";
    if (name == "ZXG:QueryVer" || name == "ZXG:QueryPersonalizedVer") {
        OnZxgVersionAns(pszName, pszText, pBody != nullptr ? nLength : 0);
        return;
    }
    if (m_nCurPost < static_cast<int>(m_arSyncTask.size()))
        m_arSyncTask[static_cast<size_t>(m_nCurPost)]->OnJobSuccess(pszClassName, pszName, pszText,
                                                                    pBody != nullptr ? nLength : 0);
}

bool CSelfStockDS::OnJobError(IJob*, const char*, const char* pszName, int, const char*, uint64_t) {
    CAutoLock lock(&m_csRunLock);
    const std::string name = pszName != nullptr ? pszName : "";
    if (name == "ZXG.DeleteStockGroup") return true;
    if (name == "ZXG:QueryVer" || name == "ZXG:QueryPersonalizedVer") {
        OnZxgVersionAns(pszName, "", 0);
        return true;
    }
    if (m_pILocalCfgInfo != nullptr) {
        for (const auto& task : m_arSyncTask) {
            const std::string section = "PriChange/Status/" + MakeDataKey(task->Name());
            const int n = m_pILocalCfgInfo->GetInt(section.c_str(), "SyncFailTimes", -1, FALSE);
            m_pILocalCfgInfo->SetInt(section.c_str(), "SyncFailTimes", n + 1, -1, TRUE);
        }
    }
    ClearTasks();
    return false;
}

void CSelfStockDS::SetMergeChanged(bool b) {
    CAutoLock lock(&m_csRunLock);
    m_bMergeChanged = b;
}

bool CSelfStockDS::MergeChanged() {
    CAutoLock lock(&m_csRunLock);
    return m_bMergeChanged;
}

void CSelfStockDS::ClearTasks() {
    m_mapSyncTask.clear();
    m_arSyncTask.clear();
    m_nCurPost = 0;
    m_nTaskCount.store(0);
}

void CSelfStockDS::AbortRun(int nCode, const char* pszMessage) {
    ClearTasks();
    m_bMergeChanged = false;
    PostLocalNotify("{}", "SelfStockDS", "0", nCode, pszMessage, true);
}

void CSelfStockDS::OnTaskDone(CSelfStockSyncTask* pTask, int nCode, const char* pszMessage) {
    CAutoLock lock(&m_csRunLock);
    const bool bCurrent = m_nCurPost < static_cast<int>(m_arSyncTask.size()) &&
                          m_arSyncTask[static_cast<size_t>(m_nCurPost)].get() == pTask;
    CORE_VERIFY_TEXT(bCurrent, "pTask == m_arSyncTask[m_nCurPost]");
    XLOG(XLOG_NOTICE, 0, kLogSyncTaskDone, pTask->Name(), nCode, pszMessage);
    if (nCode != 0) XLOG(XLOG_WARN, 0, kLogTaskFailed, pTask->Name(), nCode, pszMessage);
    ++m_nCurPost;
    if (m_nCurPost < static_cast<int>(m_arSyncTask.size())) {
        m_arSyncTask[static_cast<size_t>(m_nCurPost)]->Start();
        return;
    }
    const bool bOne = m_arSyncTask.size() == 1;
    const std::string message = pszMessage != nullptr ? pszMessage : "";
    // The tasks go only after the answer is built: pTask may be one of them.
    ClearTasks();
    m_bMergeChanged = false;
    if (bOne)
        PostLocalNotify("{}", "SelfStockDS", "0", nCode, message.c_str(), true);
    else
        PostLocalNotify("{}", "SelfStockDS", "0", 0, kMsgSyncDone, true);
}

void CSelfStockDS::OnTimer(uint32_t nTimerId) {
    if (nTimerId != m_nTimerID || m_pILocalCfgInfo == nullptr) return;
    char sz[64] = "";
    m_pILocalCfgInfo->GetString("PriChange", "LastChangeTime", sz, sizeof(sz), -1, FALSE);
    const int64_t tLast = std::strtoll(sz, nullptr, 10);
    const int nSync = m_pILocalCfgInfo->GetInt("PriChange", "Sync", -1, FALSE);
    const int64_t tNow = static_cast<int64_t>(platform::CurrentClock().WallSeconds());
    if (tNow - tLast > m_nSyncInterval && nSync != 1) {
        SetOpt("FroceUp", 0);
        SetOpt("MergeDown", 1);
        SendRequest(0, "", 0);
    }
}

}  // namespace qim::mobile
