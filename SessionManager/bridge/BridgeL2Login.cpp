// The level-2 quote login: the quote session connected to a level-2 cluster
// and authorised by the server's user check. One login at a time; its
// outcomes reach the caller's one callback.
#include "SessionManager/bridge/BridgeMultiSessions.h"
#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "ui/util/IXCommon.h"
#include "ui/util/TextCodec.h"

namespace qim::bridge {

bool SessionMgrBridge::HQL2Login(const CValue& option, SessionCallParamPtr cb,
                                 const std::string& strClusterID) {
    TK_CHECK_MAIN_THREAD({});
    MultiSessions& multi = Multi();
    if (multi.m_dictHQL2LoginCB || !option.IsDictionary()) return false;
    // A quote session that already has a connect callback would never send
    // the check: refuse instead of leaving a login that blocks later ones.
    if (m_dictConnectCB.count("0") != 0) return false;
    MultiSessions::HQL2LoginRecord rec;
    rec.option = option.DeepCopy();
    rec.cb = std::move(cb);
    multi.m_dictHQL2LoginCB = std::move(rec);
    SessionCallParamPtr connected = SelfCall(&SessionMgrBridge::OnHQL2Connected);
    return ConnectSession(0, connected, strClusterID);
}

void SessionMgrBridge::OnHQL2Connected(CValue* pError, CValue*) {
    TK_CHECK_MAIN_THREAD();
    if (pError == nullptr) {
        HQL2SendCheckUser();
        return;
    }
    MultiSessions& multi = Multi();
    SessionCallParamPtr cb = multi.m_dictHQL2LoginCB ? multi.m_dictHQL2LoginCB->cb : nullptr;
    const std::string strText = pError->AsText();
    if (strText == "E_PKickout") {
        CValue dict = OutcomeDict(kKickedOut, strText);
        CallRecord(cb, dict);
        HQL2Quit();
    } else if (SessionMgr::Instance().IsLoginOnce(0)) {
        CValue dict = OutcomeDict(kLinkLost, strText);
        CallRecord(cb, dict);
    } else {
        CValue dict = OutcomeDict(kConnectFailed, strText);
        dict.Set("CON_ERR", CValue::Integer(0));
        CallRecord(cb, dict);
        HQL2Quit();
    }
}

long SessionMgrBridge::HQL2SendCheckUser() {
    TK_CHECK_MAIN_THREAD({});
    MultiSessions& multi = Multi();
    if (!multi.m_dictHQL2LoginCB) return 0;
    CheckUserInput in;
    in.pOption = &multi.m_dictHQL2LoginCB->option;
    in.strStoredToken = multi.m_dictHQL2LoginCB->token.value_or("");
    in.strStoredOID = multi.m_dictHQL2LoginCB->oid.value_or("");
    in.bReconnect = ReconnectAllowed(multi.m_lastHQL2LoginOKTime);
    const std::string strBody = WithLoginAddress(BuildCheckUser(in), 0);
    if (strBody.empty()) return 0;
    // As a named call of the quote session, marked: it carries the token.
    const uint32_t nReqNo = NextJobIndex();
    if (!SessionMgr::Instance().CallTQLSensitive("ACL.checkuser", strBody, nReqNo, 0, 5)) return 0;
    Store(nReqNo, SelfCall(&SessionMgrBridge::OnHQL2Login, CValue()));
    return 1;
}

void SessionMgrBridge::OnHQL2Login(CValue* pAnswer, CValue*) {
    TK_CHECK_MAIN_THREAD();
    MultiSessions& multi = Multi();
    if (!multi.m_dictHQL2LoginCB || pAnswer == nullptr) return;
    SessionCallParamPtr cb = multi.m_dictHQL2LoginCB->cb;
    const std::string strLoginType = OptionText(multi.m_dictHQL2LoginCB->option, "LOGINTYPE");
    CValue dict = pAnswer->DeepCopy();
    bool bEnd = true;
    if (auto fields = ReadCheckUserAnswer(*pAnswer)) {
        if (auto it = fields->find("Token"); it != fields->end())
            multi.m_dictHQL2LoginCB->token = it->second;
        if (auto it = fields->find("OID"); it != fields->end())
            multi.m_dictHQL2LoginCB->oid = it->second;
        if (HasCheckRights(strLoginType, (*fields)["RightEx"])) {
            multi.m_lastHQL2LoginOKTime = platform::CurrentClock().WallSeconds();
            bEnd = false;
        } else {
            SetNoRights(&dict);
        }
    }
    CallRecord(cb, dict);
    if (bEnd) HQL2Quit();
}

void SessionMgrBridge::HQL2Quit() {
    TK_CHECK_MAIN_THREAD();
    Multi().m_dictHQL2LoginCB.reset();
    HQQuit();
}

}  // namespace qim::bridge
