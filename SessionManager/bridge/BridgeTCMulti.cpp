// The TC multi trading sessions: one trading-centre session per account,
// numbered from 2000, connected, logged in and called by that number. The
// trade login window drives the login; the bridge keeps the connect
// callbacks and hands the calls to the sessions.
#include "SessionManager/bridge/BridgeMultiSessions.h"
#include "SessionManager/bridge/BridgeShared.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

namespace {

constexpr int kTCMultiBase = 2000;
// The ids above belong to other session kinds.
constexpr int kTCMultiEnd = 3000;

std::string TCName(SessionMgrBridge::TCSessionId nSession) {
    return "TCMultiJYSession" + std::to_string(nSession - kTCMultiBase);
}

}  // namespace

int64_t SessionMgrBridge::GetTCMultiSessionType() const {
    TK_CHECK_MAIN_THREAD({});
    if (m_pMulti == nullptr) return kTCMultiBase;
    return FirstFreeId(m_pMulti->m_dictTCMultiConnectCB, kTCMultiBase);
}

int64_t SessionMgrBridge::TCJYConnectSession(SessionCallParamPtr cb,
                                             const std::string& strClusterID) {
    TK_CHECK_MAIN_THREAD({});
    const TCSessionId nSession = static_cast<TCSessionId>(GetTCMultiSessionType());
    if (nSession >= kTCMultiEnd) return 0;
    // Kept when the connect fails: the id stays in use until it is quit.
    Multi().m_dictTCMultiConnectCB[nSession] = std::move(cb);
    return Mgr().ConnectSession(shared_from_this(), &SessionMgrBridge::OnTCMultiJYNotify, nSession,
                                strClusterID)
               ? nSession
               : 0;
}

long SessionMgrBridge::TCJYCall5xHCheck(uint64_t nFuncID, const std::string& strData,
                                        TCSessionId nSession, SessionCallParamPtr cb, int nStage) {
    TK_CHECK_MAIN_THREAD({});
    if (m_pMulti == nullptr || m_pMulti->m_dictTCMultiConnectCB.count(nSession) == 0) return 0;
    return Call5xHCheck(nFuncID, strData, nSession, std::move(cb), nStage);
}

long SessionMgrBridge::TCJYCall5xHJob(uint64_t nFuncID, const std::string& strData,
                                      TCSessionId nSession, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (m_pMulti == nullptr || m_pMulti->m_dictTCMultiConnectCB.count(nSession) == 0) return 0;
    return Call5xHJob(nFuncID, strData, nSession, std::move(cb));
}

void SessionMgrBridge::TCJYLoginSuccess(const std::optional<std::string>& strUser,
                                        const std::string& strUserID, const std::string& strBranch,
                                        uint64_t nQSID, TCSessionId nSession) {
    TK_CHECK_MAIN_THREAD();
    if (m_pMulti == nullptr || m_pMulti->m_dictTCMultiConnectCB.count(nSession) == 0) return;
    Mgr().LoginSuccess(TCName(nSession), strUser ? strUser->c_str() : nullptr, strUserID.c_str(),
                       strBranch.c_str(), static_cast<uint32_t>(nQSID));
}

void SessionMgrBridge::TCJYSetBranchID(uint64_t nBranch, TCSessionId nSession) {
    TK_CHECK_MAIN_THREAD();
    if (m_pMulti == nullptr || m_pMulti->m_dictTCMultiConnectCB.count(nSession) == 0) return;
    Mgr().SetBranchID(TCName(nSession), static_cast<int>(nBranch));
}

void SessionMgrBridge::TCJYSetCliType(const std::string& strCliType, TCSessionId nSession) {
    TK_CHECK_MAIN_THREAD();
    if (m_pMulti == nullptr || m_pMulti->m_dictTCMultiConnectCB.count(nSession) == 0) return;
    Mgr().SetCliType(TCName(nSession), std::atoi(strCliType.c_str()));
}

void SessionMgrBridge::TCJYSessionQuit(TCSessionId nSession) {
    TK_CHECK_MAIN_THREAD();
    if (m_pMulti == nullptr || m_pMulti->m_dictTCMultiConnectCB.erase(nSession) == 0) return;
    Mgr().QuitSession(nSession);
}

void SessionMgrBridge::TCMultiConnectEvent(CValue* pError, TCSessionId nSession) {
    TK_CHECK_MAIN_THREAD();
    if (m_pMulti == nullptr) return;
    auto it = m_pMulti->m_dictTCMultiConnectCB.find(nSession);
    if (it == m_pMulti->m_dictTCMultiConnectCB.end() || it->second == nullptr) return;
    SessionCallParamPtr cb = it->second;
    CValue id = CValue::Integer(nSession);
    if (cb->Sel) cb->Sel(pError, &id);
}

}  // namespace qim::bridge
