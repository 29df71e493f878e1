#include "SessionManager/bridge/SessionMgr.h"

#include <algorithm>
#include <cctype>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "SessionManager/LocalCfg.h"
#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/GlobalDirs.h"
#include "base/clib/WipeText.h"
#include "data/ix/WtCache.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/MainThread.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/TextCodec.h"

namespace qim::bridge {

using platform::TextEncoding;
using qim::mobile::IJobPtr;
using qim::mobile::IMBClient;
using qim::mobile::IMBClientPtr;
using qim::mobile::ISession;
using qim::verav::IJob;

namespace {

std::unique_ptr<SessionMgr>& InstanceSlot() {
    static std::unique_ptr<SessionMgr> s_pInstance;
    return s_pInstance;
}

std::string CfgText(const char* pszSection, const char* pszKey, const char* pszDefault,
                    TextEncoding eEncoding) {
    return QimQsCfg::sharedInstance().GetValueKey(
        pszSection, pszKey,
        pszDefault != nullptr ? std::optional<std::string>(pszDefault) : std::nullopt, eEncoding);
}

int CfgInt(const char* pszSection, const char* pszKey, const char* pszDefault = nullptr) {
    return std::atoi(CfgText(pszSection, pszKey, pszDefault, TextEncoding::kUtf8).c_str());
}

// Cut to what a field of nSize bytes (with its terminating zero) holds.
std::string Fit(std::string str, size_t nSize) {
    if (str.size() >= nSize) str.resize(nSize - 1);
    return str;
}

}  // namespace

void CMsgNotify::OnMsgNotify() {
    platform::IMainThread* pMain = platform::GetMainThread();
    if (pMain == nullptr) return;
    // Only the signal crosses: the handler drains the session's queue. Made
    // here, the reference is safe: the listener outlives every engine thread
    // in this call (QuitSession).
    pMain->Post([weak = platform::TWeakPtr<CMsgNotify>(this)] {
        const CMsgNotify* p = weak.Get();
        if (p == nullptr) return;
        // Held: the handler may quit the session, and the listener with it.
        const std::shared_ptr<SessionMgrBridge> pTarget = p->m_pTarget;
        ((*pTarget).*(p->m_pfnHandler))(p->m_nType);
    });
}

bool DescribeSessionType(int nType, SessionTypeInfo* pInfo) {
    SessionTypeInfo info;
    char sz[48];
    auto named = [&](const char* pszFormat, int n) {
        std::snprintf(sz, sizeof(sz), pszFormat, n);
        info.strName = sz;
    };
    switch (nType) {
        case 0:
            info.strName = "HQSession";
            info.pszCluster = "100";
            break;
        case 2:
            info.strName = "TQSession";
            info.pszCluster = "101";
            break;
        case 3:
        case 4:
            info.strName = nType == 3 ? "JY5xHSession" : "XY5xHSession";
            info.pszCluster = nType == 3 ? "102" : "103";
            info.pszOpenJob = "CTAJob_Open";
            info.pszClassName = "CT_5X";
            break;
        case 5:
            info.strName = "TPJYSession";
            info.pszCluster = "202";
            info.bTradeCache = true;
            break;
        case 6:
            info.strName = "TPSerSession";
            break;
        case 7:
            info.strName = "TPSer2Session";
            break;
        case 8:
            info.strName = "CTPSession";
            info.pszCluster = "203";
            info.pszOpenJob = "CTAJob_Open";
            info.pszClassName = "CT_CTP";
            break;
        case 9:
            info.strName = "ZXSession";
            info.pszCluster = "500";
            break;
        default:
            if (nType >= 1000 && nType < 2000) {
                named("TPMultiJYSession%d", nType - 1000);
                info.bTradeCache = true;
            } else if (nType >= 2000 && nType < 3000) {
                named("TCMultiJYSession%d", nType - 2000);
                info.pszOpenJob = "CTAJob_Open";
                info.pszClassName = "CT_5X";
            } else if (nType >= 3000 && nType < 4000) {
                named("TPSer2MultiSession%d", nType - 3000);
            } else if (nType >= 4000 && nType < 5000) {
                named("TPSerMultiSession%d", nType - 4000);
            } else if (nType >= 5000) {
                named("QimMultiSession%d", nType - 5000);
            } else {
                return false;
            }
    }
    if (pInfo != nullptr) *pInfo = info;
    return true;
}

SessionMgr& SessionMgr::Instance() {
    std::unique_ptr<SessionMgr>& slot = InstanceSlot();
    if (slot == nullptr) slot = std::make_unique<SessionMgr>();
    return *slot;
}

void SessionMgr::CreateInstance() {
    InstanceSlot() = std::make_unique<SessionMgr>();
}

void SessionMgr::DestroyInstance() {
    InstanceSlot().reset();
}

SessionMgr::SessionMgr() = default;

SessionMgr::~SessionMgr() {
    while (!m_mapSession.empty())
        QuitSession(m_mapSession.begin()->first);
    m_mapWtCache.clear();
    m_arrFuncType1.reset();
}

bool SessionMgr::Init(const std::string& strVersion) {
    if (m_pSessionManager != nullptr) return true;
    // The program's name fixes its folders (the home folder is the data
    // home's "qim/home/"); set before the engine could choose one.
    if (clibGetAppName()[0] == '\0') clibSetAppName("qim");
    const bool bHadModel = m_appCore.GetDataModel() != nullptr;
    qim::mobile::RegisterFWServices(&m_appCore);
    qim::mobile::RegisterHQServices(&m_appCore);
    if (m_appCore.Init(&m_appInfo) != 0) {
        XLOG(qim::mobile::XLOG_WARN, 0, "AppCore \xb3\xf5\xca\xbc\xbb\xaf\xca\xa7\xb0\xdc");
        return false;
    }
    // The registry exists once the core has started; register into it then
    // when it did not exist before (registering a record again changes
    // nothing).
    if (!bHadModel) {
        qim::mobile::RegisterFWServices(&m_appCore);
        qim::mobile::RegisterHQServices(&m_appCore);
    }
    m_strClientVer = strVersion;
    m_pSessionManager = m_appCore.GetSessionManager();
    m_b134Sec = CfgInt("Frame", "134SEC") > 0;
    const int nCount = CfgInt("Frame", "SCNTR_NUM");
    for (int i = 1; i <= nCount; ++i) {
        char szKey[32];
        std::snprintf(szKey, sizeof(szKey), "SCNTR%04d", i);
        std::optional<std::string> value =
            QimQsCfg::sharedInstance().GetValue("Frame", szKey, TextEncoding::kUtf8);
        if (!value) continue;
        if (m_arrFuncType1 == nullptr)
            m_arrFuncType1 = std::make_unique<std::vector<std::string>>();
        m_arrFuncType1->push_back(*value);
    }
    return true;
}

bool SessionMgr::IsFuncType1(const std::string& strFunc) const {
    if (m_arrFuncType1 == nullptr) return false;
    // Compared as numbers ("0804" lists 804); a text without digits names
    // no function.
    auto numberOf = [](const std::string& s, unsigned long long* pn) {
        const char* p = s.c_str();
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p < '0' || *p > '9') return false;
        *pn = std::strtoull(p, nullptr, 10);
        return true;
    };
    unsigned long long nFunc = 0;
    if (!numberOf(strFunc, &nFunc)) return false;
    for (const std::string& s : *m_arrFuncType1) {
        unsigned long long n = 0;
        if (numberOf(s, &n) && n == nFunc) return true;
    }
    return false;
}

void SessionMgr::SetMultiQsInfo(const std::string& strTag, int nQSID) {
    m_bMultiQs = true;
    m_strQSTag = strTag.empty() ? "QIM" : strTag;
    m_nQSID = nQSID;
}

std::string SessionMgr::BuildClientName(int nCluster) {
    std::string strName = CfgText("Public", "BuildName_IOS", nullptr, TextEncoding::kUtf8);
    if (strName.empty()) strName = CfgText("Public", "BuildName", nullptr, TextEncoding::kUtf8);
    // A long configured name is cut so that the whole fits the field,
    // the "#L2" mark included.
    const std::string strMark = nCluster == 400 ? "#L2" : "";
    const size_t nRoom = kBuildNameSize - 1 - 4 - strMark.size();
    if (strName.size() > nRoom) strName.resize(nRoom);
    return "iMac" + strName + strMark;
}

std::vector<std::string> SessionMgr::SplitText(const std::string& strText,
                                               const std::string& strSeparator) {
    std::vector<std::string> pieces;
    if (strSeparator.empty()) return {strText};
    const std::string str = strText + strSeparator;
    size_t i = 0;
    while (i < str.size()) {
        size_t at = str.find(strSeparator, i);
        pieces.push_back(str.substr(i, at - i));
        i = at + strSeparator.size();
    }
    return pieces;
}

bool SessionMgr::ConnectSession(std::shared_ptr<SessionMgrBridge> pTarget, NotifyHandler pfnHandler,
                                int nType, const std::string& strClusterID) {
    if (m_pSessionManager == nullptr) return false;
    if (m_mapSession.count(nType) != 0) return true;
    const int nSer2LongCon = CfgInt("Frame", "TPSer2LongCon");
    SessionTypeInfo info;
    if (!DescribeSessionType(nType, &info)) return false;
    auto pNotify = std::make_unique<CMsgNotify>(std::move(pTarget), pfnHandler, nType);
    const bool bSer2 = nType == 7 || (nType >= 3000 && nType < 4000);
    const int nFlags = bSer2 && nSer2LongCon <= 0 ? 64 : 16;
    m_appCore.CreateClient(nFlags, info.strName.c_str());
    IMBClient* pClient = m_appCore.GetClient(info.strName.c_str());
    if (info.bTradeCache) {
        m_mapWtCache[nType].reset();
        m_mapWtCache[nType] = std::make_unique<CWtCache>();
    }
    const std::string strCluster = Fit(strClusterID, kMaxClusterIdLength + 1);
    const std::string strBuild = BuildClientName(std::atoi(strCluster.c_str()));
    if (pClient == nullptr) {
        XLOG(qim::mobile::XLOG_ERROR, 0, "IMBClient \xb4\xb4\xbd\xa8\xca\xa7\xb0\xdc");
        return false;
    }
    ISession* pSession = pClient->GetSession();
    if (pSession == nullptr) return false;
    IMBClientPtr client = IMBClientPtr::Share(pClient);
    pSession->SetOpt("OpenJobName", Fit(info.pszOpenJob, kMaxOpenJobLength + 1).c_str());
    pSession->SetOpt("LazyTimeOut", 30);
    pSession->SetOpt("UseJobCache", 0);
    pSession->SetOpt("PushQueueTag", 1);
    qim::mobile::ILocalCfg* pSys = m_appCore.GetSystemCfg();
    auto sysInt = [&](const char* pszKey) {
        return pSys != nullptr ? pSys->GetIntDef("Public", pszKey, 0, -1, FALSE) : 0;
    };
    if (nType == 0 || nType == 9) {
        const int nTimeOut = sysInt("HQJobTimeOut");
        pSession->SetOpt("JobTimeOut", nTimeOut < 1 ? 8000 : nTimeOut);
        const int nMax = sysInt("HQMaxTimeOutTimes");
        pSession->SetOpt("MaxTimeOutTimes", nMax < 1 ? 1 : nMax);
        pSession->SetOpt("ClientInfo", "iMac", strBuild.c_str(), 39, m_strClientVer.c_str(), 0,
                         "HQ", "", "", 0);
    } else {
        pSession->SetOpt("ClientInfo", "iMac", strBuild.c_str(), 39, m_strClientVer.c_str(), 0,
                         "QIM", "", "", 2);
    }
    if (info.pszClassName != nullptr) pSession->SetOpt("ClassName", info.pszClassName);
    if (bSer2) pSession->SetOpt("UseJobCache", 1);
    if (!pSession->Init(pNotify.get(), bSer2 ? nFlags : 16, strCluster.c_str())) {
        // No engine client for the session (a family the engine lacks, or a
        // cluster it does not know): it could never connect, so it is not
        // kept and the open reports the failure.
        pSession->SetOpt("DelIMsgNotify");
        pSession->Exit(true);
        m_appCore.DestroyClient(info.strName.c_str());
        return false;
    }
    pSession->SetOpt("UseBGBalance", sysInt("NoUseBGBalance") == 0 ? 1 : 0);
    std::string strQSID = CfgText("Frame", "QSID", "999", TextEncoding::kUtf8);
    std::string strQSTag = CfgText("Frame", "QSTag", "Qim", TextEncoding::kGb18030);
    std::string strPName = CfgText("Frame", "QimPName", "BRKT", TextEncoding::kGb18030);
    if (m_bMultiQs) {
        strQSID = std::to_string(m_nQSID);
        strQSTag = m_strQSTag;
        strPName = "ALL#MAC";
    }
    if (qim::verav::IClient* pEngineClient = pSession->GetNetClient()) {
        pEngineClient->Set("QimPName", UTF8ToGBK(strPName).c_str());
        std::string strTagGb;
        if (!platform::EncodeText(strQSTag, TextEncoding::kGb18030, &strTagGb)) strTagGb.clear();
        pEngineClient->Set("QSID", std::atoi(strQSID.c_str()), strTagGb.c_str());
        pEngineClient->Set("TradeVer", CfgInt("Frame", "TradeVer", "2"));
        if (nType == 0) {
            // The server's signature check stays on unless the broker
            // configuration switches it off in so many words.
            std::optional<std::string> noSign =
                QimQsCfg::sharedInstance().GetValue("HQ", "HQ2NOSIGN", TextEncoding::kUtf8);
            if (noSign && std::atoi(noSign->c_str()) > 0) {
                XLOG(qim::mobile::XLOG_WARN, 0, "%s: server signature check off (HQ2NOSIGN)",
                     info.strName.c_str());
                pEngineClient->Set("VerifySignOfServ", 0);
            }
        }
    }
    pSession->Connect();
    SessionEntry& entry = m_mapSession[nType];
    entry.pSession = pSession;
    entry.pClient = std::move(client);
    entry.pNotify = std::move(pNotify);
    return true;
}

bool SessionMgr::QuitSession(int nType) {
    auto it = m_mapSession.find(nType);
    if (it == m_mapSession.end()) return false;
    {
        const SessionEntry entry = std::move(it->second);
        m_mapSession.erase(it);
        if (entry.pSession != nullptr) {
            // Off the listener first: once this returns, no engine thread is
            // in or enters the notification object, so it may go at once.
            entry.pSession->SetOpt("DelIMsgNotify");
            std::string strName = entry.pSession->GetName();
            entry.pSession->Exit(true);
            if (!strName.empty()) m_appCore.DestroyClient(strName.c_str());
        }
    }  // the listener, then the client's reference
    auto itCache = m_mapWtCache.find(nType);
    if (itCache != m_mapWtCache.end()) {
        m_mapWtCache.erase(itCache);
    }
    return true;
}

ISession* SessionMgr::GetSession(int nType) const {
    auto it = m_mapSession.find(nType);
    return it == m_mapSession.end() ? nullptr : it->second.pSession;
}

IMBClient* SessionMgr::GetClientOf(int nType) const {
    auto it = m_mapSession.find(nType);
    return it == m_mapSession.end() ? nullptr : it->second.pClient.Get();
}

CWtCache* SessionMgr::GetTradeCache(int nType) const {
    auto it = m_mapWtCache.find(nType);
    return it == m_mapWtCache.end() ? nullptr : it->second.get();
}

bool SessionMgr::DisConnectSession(int nType) {
    ISession* pSession = GetSession(nType);
    if (pSession == nullptr) return false;
    const IJobPtr pJob = IJobPtr::Adopt(pSession->CreateJob("CTAJob_CloseEx", 0, 5));
    if (pJob == nullptr) return false;
    return pSession->SendJob(pJob.Get()) == 0;
}

bool SessionMgr::ActivationSession(int nType) {
    ISession* pSession = GetSession(nType);
    if (pSession == nullptr) return false;
    pSession->Active();
    return true;
}

bool SessionMgr::ReConnectSession(int nType) {
    ISession* pSession = GetSession(nType);
    if (pSession == nullptr) return false;
    pSession->SetOpt("DisConnect");
    return true;
}

int SessionMgr::GetCurentConnectID(int nType) {
    ISession* pSession = GetSession(nType);
    qim::verav::IClient* pClient = pSession != nullptr ? pSession->GetNetClient() : nullptr;
    if (pClient == nullptr) return -1;
    int nHost = -1;
    pClient->Get("HostID", &nHost);
    return nHost;
}

int SessionMgr::GetGroupID(int nType) {
    int nCluster = -1;
    int nHost = -1;
    GetConnectHost(nType, &nCluster, &nHost);
    return nCluster;
}

bool SessionMgr::GetConnectHost(int nType, int* pnClusterID, int* pnHostID) {
    ISession* pSession = GetSession(nType);
    qim::verav::IClient* pClient = pSession != nullptr ? pSession->GetNetClient() : nullptr;
    if (pClient == nullptr) return false;
    pClient->Get("ClusterID", pnClusterID);
    pClient->Get("HostID", pnHostID);
    return true;
}

bool SessionMgr::SetGroupID(int nType, int nClusterID) {
    ISession* pSession = GetSession(nType);
    if (pSession == nullptr) return false;
    pSession->SetOpt("ClusterID", std::to_string(nClusterID).c_str());
    return true;
}

std::string SessionMgr::GetInternetIP(int nType) {
    ISession* pSession = GetSession(nType);
    if (pSession == nullptr) return std::string();
    TClibStr str = pSession->GetInternetIp();
    return str.GetLength() > 0 ? std::string(str.Str()) : m_strInternetIP;
}

bool SessionMgr::GetMsg(int nType, qim::mobile::SessionMsg* pMsg) {
    ISession* pSession = GetSession(nType);
    if (pSession == nullptr || pMsg == nullptr) return false;
    std::memset(static_cast<void*>(pMsg), 0, sizeof(*pMsg));
    return pSession->GetMsg(pMsg);
}

bool SessionMgr::CommitSessionLogin(ISession* pSession, const char* pszUser, const char* pszName,
                                    const char* pszBranch, int nValue) {
    if (pSession == nullptr) return false;
    IMBClient* pClient = m_appCore.FindClientBySession(pSession);
    if (pClient != nullptr && pszUser != nullptr)
        pClient->SetLoginInfo(pszUser, pszName, pszBranch, nValue);
    pSession->CommitLoginSuccess();
    return true;
}

bool SessionMgr::SendJobOnSession(ISession* pSession, IJob* pJob) {
    if (pSession == nullptr || pJob == nullptr) return false;
    if (!pSession->IsConnected()) pSession->Connect();
    return pSession->SendJob(pJob) == 0;
}

qim::mobile::IDataService* SessionMgr::GetSZSDK2Source() {
    IMBClient* pClient = m_appCore.GetClient("HQSession");
    if (pClient == nullptr) return nullptr;
    // The one instance on the job road: the process-wide one the quote
    // maintenance service made. A second instance of the client would hook
    // every session too and never see the vendor jobs the first one took.
    return m_appCore.CreateService(nullptr, "ProtocolSZSDK2QIMSrc");
}

IJobPtr SessionMgr::NewJob(int nType, const char* pszClass, unsigned nReqNo, int nJobType,
                           ISession** ppSession) {
    ISession* pSession = GetSession(nType);
    if (pSession == nullptr) return {};
    IJobPtr pJob = IJobPtr::Adopt(pSession->CreateJob(pszClass, nReqNo, nJobType));
    if (pJob == nullptr) return {};
    // Login jobs carry credentials: the engine logs their lengths only.
    if (nJobType == 2) pJob->Set("Sensitive", 1);
    *ppSession = pSession;
    return pJob;
}

bool SessionMgr::SendAndRelease(ISession* pSession, IJobPtr pJob) {
    const bool bSent = SendJobOnSession(pSession, pJob.Get());
    pJob.Reset();
    return bSent;
}

namespace {
void SetBody(IJob* pJob, const std::string& strBody) {
    if (strBody.empty()) {
        pJob->Set("Body", "0", 1);
    } else {
        pJob->Set("Body", strBody.data(), static_cast<int>(strBody.size()));
    }
}
}  // namespace

bool SessionMgr::CallTQL(const std::string& strName, const std::string& strBody, unsigned nReqNo,
                         int nType, int nJobType) {
    ISession* pSession = nullptr;
    IJobPtr pJob = NewJob(nType, "CTAJob_InetTQL", nReqNo, nJobType, &pSession);
    if (pJob == nullptr) return false;
    pJob->Set("Name", strName.c_str());
    // The logout carries the server's token: logged by its length only.
    if (strName == "ACL.logout") pJob->Set("Sensitive", 1);
    SetBody(pJob.Get(), strBody);
    return SendAndRelease(pSession, std::move(pJob));
}

bool SessionMgr::CallTQLData(const std::string& strName, const std::string& strData,
                             unsigned nReqNo, int nType) {
    return CallTQLEx(strName, strData, "CallINetDataJob", nReqNo, nType);
}

bool SessionMgr::CallTQLEx(const std::string& strName, const std::string& strBody,
                           const std::string& strJobData, unsigned nReqNo, int nType) {
    ISession* pSession = nullptr;
    IJobPtr pJob = NewJob(nType, "CTAJob_InetTQL", nReqNo, 5, &pSession);
    if (pJob == nullptr) return false;
    pJob->Set("Name", strName.c_str());
    SetBody(pJob.Get(), strBody);
    pJob->Set("JobDataString", strJobData.c_str());
    return SendAndRelease(pSession, std::move(pJob));
}

bool SessionMgr::CallRaw(uint64_t nCmdNo, const std::string& strEntry, const std::string& strData,
                         unsigned nReqNo, int nType) {
    ISession* pSession = nullptr;
    IJobPtr pJob = NewJob(nType, "CTAJob_RAW", nReqNo, 5, &pSession);
    if (pJob == nullptr) return false;
    pJob->Set("CmdNo", static_cast<int>(nCmdNo & 0xFFFF));
    SetBody(pJob.Get(), strData);
    unsigned char option[51] = {};
    if (!strEntry.empty() && strEntry.size() <= 47)
        std::memcpy(option + 3, strEntry.data(), strEntry.size());
    pJob->Set("Option", option, static_cast<int>(sizeof(option)));
    return SendAndRelease(pSession, std::move(pJob));
}

bool SessionMgr::DownLoadFile(const std::string& strLocal, const std::string& strRemote,
                              unsigned nReqNo, int nType) {
    ISession* pSession = nullptr;
    IJobPtr pJob = NewJob(nType, "CTAJob_TFSDownLoadEx", nReqNo, 5, &pSession);
    if (pJob == nullptr) return false;
    pJob->Set("TFSParam", strRemote.c_str(), strLocal.c_str());
    return SendAndRelease(pSession, std::move(pJob));
}

bool SessionMgr::UpLoadFile(const std::string& strLocal, const std::string& strRemote, int nCover,
                            unsigned nReqNo, int nType) {
    ISession* pSession = nullptr;
    IJobPtr pJob = NewJob(nType, "CTAJob_TFSUpLoadEx", nReqNo, 5, &pSession);
    if (pJob == nullptr) return false;
    pJob->Set("TFSParam", strRemote.c_str(), strLocal.c_str(), nCover & 0xFF);
    pJob->Set("RateControl", 37);
    pJob->Set("TFSParamFlag", 1);
    return SendAndRelease(pSession, std::move(pJob));
}

bool SessionMgr::IsFlaggedField(uint16_t nField, uint16_t nFuncID) {
    // A current password (1227) is a credential only in a password change.
    if (nField == 1227) return nFuncID == 106;
    return IXCommon::IsCredentialField(nField);
}

namespace {

// The field number of a piece's name ("F134" or "134"): its leading digits,
// cut to 16 bits.
uint16_t FieldOf(std::string_view name) {
    if (!name.empty() && name[0] == 'F') name.remove_prefix(1);
    unsigned long n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') break;
        n = n * 10 + static_cast<unsigned long>(c - '0');
        n &= 0xFFFFFFFFul;
    }
    return static_cast<uint16_t>(n & 0xFFFF);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The value with the escapes the mobile text form writes for "%", "&", "=",
// CR and LF undone (one rule on both sides); any other "%" stays. Made in
// one block of the value's size, never moved, so that a credential's text
// leaves no copy behind.
std::string DecodeValue(std::string_view value) {
    static const char kEscaped[] = {'%', '&', '=', '\r', '\n'};
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const int nHigh = HexValue(value[i + 1]);
            const int nLow = HexValue(value[i + 2]);
            const char c = static_cast<char>(nHigh * 16 + nLow);
            if (nHigh >= 0 && nLow >= 0 &&
                std::find(std::begin(kEscaped), std::end(kEscaped), c) != std::end(kEscaped)) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

}  // namespace

std::vector<SessionMgr::TradeParam> SessionMgr::ParseTradeParams(const std::string& strGbk,
                                                                 uint16_t nFuncID) {
    // The pieces are read in place: the text holds credentials, and every
    // copy of it would be one more block to wipe.
    const std::string_view text(strGbk);
    std::vector<TradeParam> params;
    params.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '&')) + 1);
    for (size_t nAt = 0; nAt <= text.size();) {
        size_t nEnd = text.find('&', nAt);
        if (nEnd == std::string_view::npos) nEnd = text.size();
        const std::string_view piece = text.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        if (piece.empty()) continue;
        const size_t nEq = piece.find('=');
        const uint16_t nField = FieldOf(piece.substr(0, nEq));
        if (IsFlaggedField(nField, nFuncID)) {
            // A credential is always sent protected, whatever its value
            // holds; without any "=" it adds nothing.
            if (nEq != std::string_view::npos)
                params.push_back({nField, DecodeValue(piece.substr(nEq + 1)), 1});
        } else if (nEq != std::string_view::npos &&
                   piece.find('=', nEq + 1) == std::string_view::npos) {
            params.push_back({nField, DecodeValue(piece.substr(nEq + 1)), 0});
        }
    }
    return params;
}

bool SessionMgr::TradeCall(const char* pszClass, uint16_t nFuncID, const std::string& strGbk,
                           unsigned nReqNo, int nType, int nJobType, int nStage) {
    ISession* pSession = nullptr;
    IJobPtr pJob = NewJob(nType, pszClass, nReqNo, nJobType, &pSession);
    if (pJob == nullptr) return false;
    pJob->Set("FuncID", static_cast<int>(nFuncID));
    if (IsFuncType1(std::to_string(nFuncID))) pJob->Set("FuncType", 1);
    bool bSensitive = false;
    std::vector<TradeParam> params = ParseTradeParams(strGbk, nFuncID);
    for (TradeParam& p : params) {
        pJob->Set("ParamString", static_cast<int>(p.nField), p.strValue.c_str(), p.nFlag);
        if (IsFlaggedField(p.nField, nFuncID)) {
            bSensitive = true;
            clibWipe(p.strValue);
        }
    }
    // A credential field: the engine logs the job by its lengths only.
    if (bSensitive) pJob->Set("Sensitive", 1);
    if (nStage == 3) pJob->Set("TransRang", 3, 0);
    if (nStage == 1) pJob->Set("TransRang", 0, 2);
    return SendAndRelease(pSession, std::move(pJob));
}

bool SessionMgr::Call5xHCheck(uint16_t nFuncID, const std::string& strGbk, unsigned nReqNo,
                              int nType, int nJobType, int nStage) {
    return TradeCall(nStage == 2 ? "CTAJob_TC50_SimpCall" : "CTAJob_TC50_Login", nFuncID, strGbk,
                     nReqNo, nType, nJobType, nStage);
}

bool SessionMgr::Call5xHJob(uint16_t nFuncID, const std::string& strGbk, unsigned nReqNo, int nType,
                            int nJobType) {
    const bool bPaged = strGbk.find("&F1207=") != std::string::npos;
    return TradeCall(bPaged ? "CTAJob_TC50_MultiPageCall" : "CTAJob_TC50_FuncCall", nFuncID, strGbk,
                     nReqNo, nType, nJobType, -1);
}

bool SessionMgr::Call5xhSSLShake(unsigned nReqNo, int nType) {
    ISession* pSession = nullptr;
    IJobPtr pJob = NewJob(nType, "CTAJob_5xhSSLShake", nReqNo, 2, &pSession);
    return pJob != nullptr && SendAndRelease(pSession, std::move(pJob));
}

bool SessionMgr::Call5xhSSLTouch(unsigned nReqNo, int nType) {
    ISession* pSession = nullptr;
    IJobPtr pJob = NewJob(nType, "CTAJob_5xhSSLTouch", nReqNo, 2, &pSession);
    return pJob != nullptr && SendAndRelease(pSession, std::move(pJob));
}

}  // namespace qim::bridge
