// The bookkeeping of the trading sessions: logins recorded on the sessions'
// clients, the branch of a broker trading session, quits, the numbered
// multi trading sessions addressed by the caller's session names, and the
// trade caches handed to the interface's data sets.
#include "SessionManager/XLog.h"
#include "SessionManager/bridge/BridgeMultiSessions.h"
#include "SessionManager/bridge/BridgeShared.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

namespace {

constexpr int kMultiTradingBase = 1000;

std::string MultiTradingName(int64_t nType) {
    return "TPMultiJYSession" + std::to_string(nType - kMultiTradingBase);
}

}  // namespace

SessionMgrBridge::MultiSessions& SessionMgrBridge::Multi() {
    if (m_pMulti == nullptr) m_pMulti = std::make_shared<MultiSessions>();
    return *m_pMulti;
}

void SessionMgrBridge::JYLoginSuccess(const std::string& strUser, const std::string& strUserID,
                                      const std::string& strBranch, uint64_t nQSID, int nType) {
    TK_CHECK_MAIN_THREAD();
    if (nType != 3 && nType != 4) return;
    Mgr().LoginSuccess(nType == 3 ? "JY5xHSession" : "XY5xHSession", strUser.c_str(),
                       strUserID.c_str(), strBranch.c_str(), static_cast<uint32_t>(nQSID));
}

void SessionMgrBridge::JYSetBranchID(uint64_t nBranch, int nType) {
    TK_CHECK_MAIN_THREAD();
    if (nType != 3 && nType != 4) return;
    Mgr().SetBranchID(nType == 3 ? "JY5xHSession" : "XY5xHSession", static_cast<int>(nBranch));
}

void SessionMgrBridge::JYQuit(int nType) {
    TK_CHECK_MAIN_THREAD();
    if (nType != 3 && nType != 4) return;
    QuitFixed(nType);
}

void SessionMgrBridge::TQLoginSuccess(const std::string& strUser, const std::string& strUserID,
                                      const std::string& strBranch, uint64_t nQSID) {
    TK_CHECK_MAIN_THREAD();
    Mgr().LoginSuccess("TQSession", strUser.c_str(), strUserID.c_str(), strBranch.c_str(),
                       static_cast<uint32_t>(nQSID));
}

void SessionMgrBridge::TQQuit() {
    TK_CHECK_MAIN_THREAD();
    QuitFixed(2);
}

long SessionMgrBridge::TPJYLogin(const std::string& strName, const std::string& strOption,
                                 SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return LoginTQLGBK(strName, strOption, 5, std::move(cb));
}

void SessionMgrBridge::TPJYSerLoginSuccess(const std::string& strUser, const std::string& strUserID,
                                           const std::string& strBranch, uint64_t nQSID) {
    TK_CHECK_MAIN_THREAD();
    Mgr().LoginSuccess("TPJYSession", strUser.c_str(), strUserID.c_str(), strBranch.c_str(),
                       static_cast<uint32_t>(nQSID));
}

void SessionMgrBridge::TPJYQuit() {
    TK_CHECK_MAIN_THREAD();
    QuitFixed(5);
}

CWtCache* SessionMgrBridge::GetTPJYCData(int32_t nType, int64_t) {
    TK_CHECK_MAIN_THREAD({});
    return Mgr().GetTradeCache(nType);
}

void SessionMgrBridge::ResetTPJYCData(int nType) {
    TK_CHECK_MAIN_THREAD();
    Mgr().ResetTradeCache(nType);
}

int64_t SessionMgrBridge::GetTPMultiSessionTyppe() const {
    TK_CHECK_MAIN_THREAD({});
    if (m_pMulti == nullptr) return kMultiTradingBase;
    return FirstFreeId(m_pMulti->m_dictTPMultiJYLoginCB, kMultiTradingBase);
}

int64_t SessionMgrBridge::GetSessionID_M(const std::string& strSessionName) const {
    TK_CHECK_MAIN_THREAD({});
    if (m_pMulti == nullptr) return -1;
    for (const auto& [nType, rec] : m_pMulti->m_dictTPMultiJYLoginCB) {
        if (rec.strSessionName == strSessionName) return nType;
    }
    return -1;
}

int64_t SessionMgrBridge::TPJYLogin_M(const std::string& strPrefix, const std::string& strOption,
                                      SessionCallParamPtr cb, const std::string& strClusterID,
                                      const std::string& strSessionName,
                                      const CValue& fetchCacheParam) {
    TK_CHECK_MAIN_THREAD({});
    if (strSessionName.empty() || GetSessionID_M(strSessionName) >= 0) return 0;
    const int nType = static_cast<int>(GetTPMultiSessionTyppe());
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    // Multi trading sessions are numbered below the TC range.
    if (records.count(nType) != 0 || nType >= 2000) return 0;
    XLOG(qim::mobile::XLOG_INFO, 0, "SessionMgrBridge TPJYLogin_M SessionName=%s",
         strSessionName.c_str());
    MultiSessions::TPMultiJYLoginRecord rec;
    rec.strPrefix = strPrefix;
    rec.strOption = strOption;
    rec.cb = std::move(cb);
    rec.strSessionName = strSessionName;
    if (fetchCacheParam.IsDictionary()) rec.param112 = fetchCacheParam.DeepCopy();
    records[nType] = std::move(rec);
    // The record stays when the connect fails: the id is not handed out
    // again until the session is quit.
    return Mgr().ConnectSession(shared_from_this(), &SessionMgrBridge::OnTPMultiJYNotify, nType,
                                strClusterID)
               ? nType
               : 0;
}

void SessionMgrBridge::TPJYSerLoginSuccess_M(int64_t nType, const std::string& strUser,
                                             const std::string& strUserID,
                                             const std::string& strBranch, uint64_t nQSID) {
    TK_CHECK_MAIN_THREAD();
    Mgr().LoginSuccess(MultiTradingName(nType), strUser.c_str(), strUserID.c_str(),
                       strBranch.c_str(), static_cast<uint32_t>(nQSID));
}

std::optional<std::string> SessionMgrBridge::GetZJZH_M2(int64_t nType) const {
    TK_CHECK_MAIN_THREAD({});
    if (m_pMulti == nullptr) return std::nullopt;
    auto it = m_pMulti->m_dictTPMultiJYLoginCB.find(static_cast<int>(nType));
    if (it == m_pMulti->m_dictTPMultiJYLoginCB.end()) return std::nullopt;
    return it->second.loginedZJZH;
}

std::optional<std::string> SessionMgrBridge::GetZJZH_M(const std::string& strSessionName) const {
    TK_CHECK_MAIN_THREAD({});
    return GetZJZH_M2(GetSessionID_M(strSessionName));
}

CWtCache* SessionMgrBridge::GetTPJYCData2(const std::string& strSessionName, int64_t) {
    TK_CHECK_MAIN_THREAD({});
    const int64_t nType = GetSessionID_M(strSessionName);
    return nType < 0 ? nullptr : Mgr().GetTradeCache(static_cast<int>(nType));
}

void SessionMgrBridge::TPJYQuit_M2(int64_t nType) {
    TK_CHECK_MAIN_THREAD();
    XLOG(qim::mobile::XLOG_INFO, 0, "SessionMgrBridge TPJYQuit_M2 SessionName=%d",
         static_cast<int>(nType));
    if (nType < kMultiTradingBase) return;
    if (m_pMulti != nullptr) m_pMulti->m_dictTPMultiJYLoginCB.erase(static_cast<int>(nType));
    Mgr().QuitSession(static_cast<int>(nType));
}

void SessionMgrBridge::TPJYQuit_M(const std::string& strSessionName) {
    TK_CHECK_MAIN_THREAD();
    TPJYQuit_M2(GetSessionID_M(strSessionName));
}

long SessionMgrBridge::CallTQL_M(const std::string& strName, const std::string& strOption,
                                 const std::string& strSessionName, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (!strName.empty())
        XLOG(qim::mobile::XLOG_INFO, 0, "SessionMgrBridge CallTQL_M name=%s", strName.c_str());
    const int64_t nType = GetSessionID_M(strSessionName);
    return nType < 0 ? 0 : CallTQL(strName, strOption, static_cast<int>(nType), std::move(cb));
}

long SessionMgrBridge::CallTQLGBK_M(const std::string& strName, const std::string& strOption,
                                    const std::string& strSessionName, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (!strName.empty())
        XLOG(qim::mobile::XLOG_INFO, 0, "SessionMgrBridge CallTQLGBK_M name=%s", strName.c_str());
    const int64_t nType = GetSessionID_M(strSessionName);
    return nType < 0 ? 0 : CallTQLGBK(strName, strOption, static_cast<int>(nType), std::move(cb));
}

}  // namespace qim::bridge
