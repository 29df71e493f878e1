// The generic multi-sessions: further core sessions to any cluster, each
// logged in with the server's user check. Every outcome (refused rights,
// kick-outs, lost links) goes to the login callback with the session id; a
// session whose link comes back checks the user again with the stored token.
#include "SessionManager/XLog.h"
#include "SessionManager/bridge/BridgeMultiSessions.h"
#include "SessionManager/bridge/BridgeShared.h"
#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "ui/util/IXCommon.h"

namespace qim::bridge {

namespace {

constexpr int kQimMultiBase = 5000;

}  // namespace

int64_t SessionMgrBridge::GetQimMultiSessionTyppe() const {
    TK_CHECK_MAIN_THREAD({});
    if (m_pMulti == nullptr) return kQimMultiBase;
    return FirstFreeId(m_pMulti->m_dictQimMultiConnectCB, kQimMultiBase);
}

int64_t SessionMgrBridge::QimMultiSessionLogin(const CValue& option, SessionCallParamPtr cb,
                                               const std::string& strClusterID) {
    TK_CHECK_MAIN_THREAD({});
    const int nSession = static_cast<int>(GetQimMultiSessionTyppe());
    MultiSessions::QimMultiSessionRecord rec;
    rec.option = option.IsDictionary() ? option.DeepCopy() : CValue::Dictionary();
    rec.cb = std::move(cb);
    Multi().m_dictQimMultiConnectCB[nSession] = std::move(rec);
    // The record stays when the connect fails, so the id is not given out
    // again until the session is quit.
    return Mgr().ConnectSession(shared_from_this(), &SessionMgrBridge::OnQimMultiSessionNotify,
                                nSession, strClusterID)
               ? nSession
               : 0;
}

int64_t SessionMgrBridge::QimMultiSessionLogin2(const CValue& option, SessionCallParamPtr cb,
                                                const std::string& strClusterID, int32_t nSession) {
    TK_CHECK_MAIN_THREAD({});
    if (Multi().m_dictQimMultiConnectCB.count(nSession) != 0) return nSession;
    return QimMultiSessionLogin(option, std::move(cb), strClusterID);
}

void SessionMgrBridge::OnQimMultiSessionConnected(CValue* pError, int nSession) {
    TK_CHECK_MAIN_THREAD();
    if (pError == nullptr) {
        QimMultiSessionSendCheckUser(nSession);
        return;
    }
    auto& records = Multi().m_dictQimMultiConnectCB;
    auto it = records.find(nSession);
    SessionCallParamPtr cb = it != records.end() ? it->second.cb : nullptr;
    const std::string strText = pError->AsText();
    CValue dict;
    bool bQuit = true;
    if (strText == "E_PKickout") {
        dict = OutcomeDict(kKickedOut, strText);
    } else if (Mgr().IsLoginOnce(nSession)) {
        dict = OutcomeDict(kLinkLost, strText);
        bQuit = false;
    } else {
        dict = OutcomeDict(kConnectFailed, strText);
        dict.Set("CON_ERR", CValue::Integer(0));
    }
    dict.Set("KEY_SESSIONID", CValue::Integer(nSession));
    CallRecord(cb, dict);
    if (bQuit) QimMultiSessionQuit(nSession);
}

bool SessionMgrBridge::QimMultiSessionSendCheckUser(int nSession) {
    TK_CHECK_MAIN_THREAD({});
    auto& records = Multi().m_dictQimMultiConnectCB;
    auto it = records.find(nSession);
    if (it == records.end()) return false;
    CheckUserInput in;
    in.pOption = &it->second.option;
    in.strStoredToken = it->second.strToken;
    in.strStoredOID = it->second.strOID;
    in.bReconnect = ReconnectAllowed(it->second.loginTime);
    const std::string strBody = WithLoginAddress(BuildCheckUser(in), nSession);
    return LoginTQLGBK(
               "ACL.checkuser", strBody, nSession,
               SelfCall(&SessionMgrBridge::OnQimMultiSessionLogin, CValue::Integer(nSession))) != 0;
}

void SessionMgrBridge::OnQimMultiSessionLogin(CValue* pAnswer, CValue* pParam) {
    TK_CHECK_MAIN_THREAD();
    const int nSession = pParam != nullptr ? static_cast<int>(pParam->AsInteger()) : 0;
    if (pAnswer == nullptr) return;
    auto& records = Multi().m_dictQimMultiConnectCB;
    auto it = records.find(nSession);
    if (it == records.end()) return;
    CValue dict = pAnswer->DeepCopy();
    bool bFailed = true;
    if (auto fields = ReadCheckUserAnswer(*pAnswer)) {
        if (auto found = fields->find("Token"); found != fields->end())
            it->second.strToken = found->second;
        if (auto found = fields->find("OID"); found != fields->end())
            it->second.strOID = found->second;
        // Rights before the commit: a user without them gets no user
        // folder and does not become the current user.
        if (HasCheckRights(OptionText(it->second.option, "LOGINTYPE"), (*fields)["RightEx"])) {
            const std::string strQimID = (*fields)["QIMID"];
            const std::string strQSID = fields->count("QSID") != 0 ? (*fields)["QSID"] : "0";
            QimMultiSessionLoginSuccess(nSession, strQimID, strQimID, (*fields)["YYB"],
                                        static_cast<uint32_t>(std::atoll(strQSID.c_str())));
            it->second.loginTime = platform::CurrentClock().WallSeconds();
            bFailed = false;
        } else {
            SetNoRights(&dict);
        }
    }
    dict.Set("KEY_SESSIONID", CValue::Integer(nSession));
    SessionCallParamPtr cb = it->second.cb;
    CallRecord(cb, dict);
    if (bFailed) QimMultiSessionQuit(nSession);
}

void SessionMgrBridge::QimMultiSessionLoginSuccess(int nSession, const std::string& strQimID,
                                                   const std::string& strUserID,
                                                   const std::string& strBranch, uint32_t nQSID) {
    TK_CHECK_MAIN_THREAD();
    Mgr().LoginSuccess("QimMultiSession" + std::to_string(nSession - kQimMultiBase),
                       strQimID.c_str(), strUserID.c_str(), strBranch.c_str(), nQSID);
}

void SessionMgrBridge::QimMultiSessionQuit(int nSession) {
    TK_CHECK_MAIN_THREAD();
    if (m_pMulti == nullptr || m_pMulti->m_dictQimMultiConnectCB.erase(nSession) == 0) return;
    Mgr().QuitSession(nSession);
}

void SessionMgrBridge::QimMultiSessionAuthCheck(int nSession, const CValue& answer) {
    TK_CHECK_MAIN_THREAD();
    const std::string strInfo = answer.Get("ERR_INFO").AsText();
    if (strInfo.find(kUserNoRightsText) == std::string::npos) return;
    auto& records = Multi().m_dictQimMultiConnectCB;
    auto it = records.find(nSession);
    if (it != records.end()) {
        CValue dict = OutcomeDict(kNoRights, strInfo);
        dict.Set("KEY_SESSIONID", CValue::Integer(nSession));
        SessionCallParamPtr cb = it->second.cb;
        CallRecord(cb, dict);
    }
    QimMultiSessionQuit(nSession);
}

}  // namespace qim::bridge
