// The logins of the multi trading sessions: when a session's link comes up
// the login request goes out, its answer is read through the session's
// trade cache, request 112 fetches the cache data, and the login is
// committed on the session's client. A lost link after a committed login is
// ridden out and the next link logs in again with the re-login token.
#include "SessionManager/XLog.h"
#include "SessionManager/bridge/BridgeMultiSessions.h"
#include "SessionManager/bridge/BridgeShared.h"
#include "platform/ThreadCheck.h"
#include "ui/util/IXCommon.h"

namespace qim::bridge {

namespace {

// 登录请求发送失败
constexpr char kLoginNotSent[] =
    "\xe7\x99\xbb\xe5\xbd\x95\xe8\xaf\xb7\xe6\xb1\x82\xe5\x8f\x91\xe9\x80\x81\xe5\xa4\xb1\xe8\xb4"
    "\xa5";

// The terminal-information field of the login: 1235 when the core's
// MachInfo setting is 2 or 3, else 1292.
int64_t TerminalField() {
    const int n = Mgr().AppCore().GetMachInfoFlag();
    return n == 2 || n == 3 ? 1235 : 1292;
}

int SessionOf(const CValue* pParam) {
    return pParam != nullptr ? static_cast<int>(pParam->AsInteger()) : 0;
}

bool IsCleanAnswer(const CValue* pAnswer) {
    return pAnswer != nullptr && pAnswer->Get("ERR_CODE").AsInteger() == 0;
}

std::string KeyData(const CValue* pAnswer) {
    const CValue* p = pAnswer != nullptr ? pAnswer->Find("KEY_DATA") : nullptr;
    return p != nullptr ? p->AsText() : std::string();
}

}  // namespace

void SessionMgrBridge::OnTPMultiJYConnected(CValue* pError, int nSession) {
    TK_CHECK_MAIN_THREAD();
    if (pError == nullptr) {
        // The link is up, first or again: a fresh cache for a fresh login.
        Mgr().ResetTradeCache(nSession);
        if (TPJYLoginSend_M(nSession)) return;
        // The login could not go out: reported as a failed connection, and
        // the session is not left connected without a login.
        auto& records = Multi().m_dictTPMultiJYLoginCB;
        auto it = records.find(nSession);
        if (it == records.end()) return;
        CValue dict = CValue::Dictionary();
        dict.Set("ERR_INFO", CValue::Text(kLoginNotSent));
        dict.Set("CON_ERR", CValue::Integer(nSession));
        dict.Set("KEY_SESSIONID", CValue::Integer(nSession));
        if (!it->second.strSessionName.empty())
            dict.Set("KEY_SESSIONNAME", CValue::Text(it->second.strSessionName));
        SessionCallParamPtr cb = it->second.cb;
        CallRecord(cb, dict);
        if (Mgr().IsLoginOnce(nSession)) {
            Mgr().AbortLoginOperatorSession(nSession);
        } else {
            TPJYQuit_M2(nSession);
        }
        return;
    }
    if (Mgr().IsLoginOnce(nSession)) return;
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    auto it = records.find(nSession);
    if (it != records.end()) {
        it->second.loginedZJZH.reset();
        CValue dict = CValue::Dictionary();
        dict.Set("ERR_INFO", CValue::Text(pError->AsText()));
        dict.Set("CON_ERR", CValue::Integer(nSession));
        dict.Set("KEY_SESSIONID", CValue::Integer(nSession));
        if (!it->second.strSessionName.empty())
            dict.Set("KEY_SESSIONNAME", CValue::Text(it->second.strSessionName));
        CallRecord(it->second.cb, dict);
    }
    TPJYQuit_M2(nSession);
}

bool SessionMgrBridge::TPJYLoginSend_M(int nSession) {
    TK_CHECK_MAIN_THREAD({});
    XLOG(qim::mobile::XLOG_INFO, 0, "SessionMgrBridge _TPJYLogin_M Sessionid=%d", nSession);
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    auto it = records.find(nSession);
    if (it == records.end()) return false;
    MultiSessions::TPMultiJYLoginRecord& rec = it->second;
    rec.loginedZJZH.reset();
    std::string strOption = WithLoginAddress(rec.strOption, nSession);
    const CValue id = CValue::Integer(nSession);
    if (rec.strPrefix.find(":login") != std::string::npos) {
        return LoginTQLGBK(rec.strPrefix, strOption, nSession,
                           SelfCall(&SessionMgrBridge::OnTPMultiJYQQLogin, id)) != 0;
    }
    if (!rec.strReloginToken.empty()) {
        // The stored option again, with the account the last login answered,
        // the re-login flag and the token.
        IXCommon reader;
        std::vector<std::pair<int64_t, std::string>> fields;
        if (reader.ReadInitIXStr("100", strOption) != 0) {
            const int64_t nFields = reader.GetFieldNum();
            std::vector<int64_t> ids;
            for (int64_t i = 0; i < nFields; ++i)
                ids.push_back(reader.GetFieldIDAt(i));
            reader.MoveToLine(1);
            for (int64_t nId : ids) {
                OptText v = reader.GetItemValue2(nId, 0, platform::TextEncoding::kUtf8, 2048);
                if (v && !v->empty()) fields.emplace_back(nId, *v);
            }
        }
        IXCommon writer;
        writer.WriteInit("100", strOption.size() + 2048);
        for (const auto& [nId, value] : fields)
            writer.SetItemValue2(nId, value, 0);
        if (std::optional<std::string> acct = GetResultZJZH(nSession))
            writer.SetItemValue2(120, *acct, 0);
        writer.SetItemValue2(1214, std::string("1"), 0);
        writer.SetItemValue2(1248, rec.strReloginToken, 0);
        writer.AddEOL();
        writer.SetEOR();
        strOption = writer.GetIXStr(platform::TextEncoding::kUtf8).value_or("");
    }
    const std::string strName =
        rec.strPrefix.find(':') != std::string::npos ? rec.strPrefix : rec.strPrefix + ":100";
    if (strName.find(":100") == std::string::npos) rec.bNo112 = true;
    return LoginTQLGBK(strName, strOption, nSession,
                       SelfCall(&SessionMgrBridge::OnTPMultiJYLogin, id)) != 0;
}

namespace {

void AddSessionKeys(CValue& dict, int nSession, const std::string& strName) {
    dict.Set("KEY_SESSIONID", CValue::Integer(nSession));
    if (!strName.empty()) dict.Set("KEY_SESSIONNAME", CValue::Text(strName));
}

}  // namespace

void SessionMgrBridge::OnTPMultiJYLogin(CValue* pAnswer, CValue* pParam) {
    TK_CHECK_MAIN_THREAD();
    const int nSession = SessionOf(pParam);
    XLOG(qim::mobile::XLOG_INFO, 0, "SessionMgrBridge OnTPMultiJYLogin Sessionid=%d", nSession);
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    auto it = records.find(nSession);
    if (it == records.end() || pAnswer == nullptr) return;
    bool bFailed = !IsCleanAnswer(pAnswer);
    std::optional<std::string> acct;
    if (!bFailed) {
        const CValue* pData = pAnswer->Find("KEY_DATA");
        if (pData != nullptr) it->second.loginResult = pData->AsText();
        IXCommon ix(this, nSession);
        ix.ReadInitIXStr("100", KeyData(pAnswer));
        if (ix.GetReturnNo() != 0) {
            bFailed = true;
        } else {
            ix.MoveToLine(1);
            OptText token = ix.GetItemValue2(1248, 0, platform::TextEncoding::kUtf8, 1048);
            acct = ix.GetItemValue2(120, 0, platform::TextEncoding::kGb18030, 256);
            if (token && !token->empty()) it->second.strReloginToken = *token;
        }
    }
    MultiSessions::TPMultiJYLoginRecord& rec = it->second;
    if (!bFailed && rec.strPrefix.find(':') != std::string::npos && rec.bNo112) {
        CValue dict = pAnswer->DeepCopy();
        AddSessionKeys(dict, nSession, rec.strSessionName);
        CallRecord(rec.cb, dict);
        return;
    }
    if (!bFailed) {
        IXCommon ix(this, nSession);
        ix.WriteInit("112", 2048);
        if (acct && !acct->empty()) ix.SetItemValue2(120, *acct, 0);
        ix.SetItemValue2(125, std::string("9"), 0);
        if (std::optional<std::string> pwd = GetLoginPwd(nSession)) ix.SetItemValue2(134, *pwd, 0);
        std::optional<std::string> term = GetLogin1292(nSession);
        if (term && !term->empty())
            ix.SetItemValue2(TerminalField(), WithLoginAddress(*term, nSession), 0);
        std::optional<std::string> mode = GetLogin1210(nSession);
        if (mode && !mode->empty()) ix.SetItemValue2(1210, *mode, 0);
        if (rec.param112.IsDictionary()) {
            for (size_t i = 0; i < rec.param112.Count(); ++i) {
                const CValue& v = rec.param112.ValueAt(i);
                ix.SetItemValue2(std::atoll(rec.param112.KeyAt(i).data()),
                                 v.Kind() == platform::ValueKind::kText
                                     ? v.AsText()
                                     : std::to_string(v.AsInteger()),
                                 0);
            }
        }
        ix.AddEOL();
        ix.SetEOR();
        const std::string strBody = ix.GetIXStr(platform::TextEncoding::kUtf8).value_or("");
        const std::string strBase = rec.strPrefix.substr(0, rec.strPrefix.find(':'));
        if (LoginTQLGBK(strBase + ":112", strBody, nSession,
                        SelfCall(&SessionMgrBridge::OnTPMultiJYFetchCacheData,
                                 CValue::Integer(nSession))) != 0)
            return;
        // Request 112 could not go out: the login cannot complete.
        CValue dict = CValue::Dictionary();
        dict.Set("ERR_INFO", CValue::Text(kLoginNotSent));
        dict.Set("CON_ERR", CValue::Integer(nSession));
        AddSessionKeys(dict, nSession, rec.strSessionName);
        SessionCallParamPtr cb = rec.cb;
        CallRecord(cb, dict);
    } else {
        CValue dict = pAnswer->DeepCopy();
        AddSessionKeys(dict, nSession, rec.strSessionName);
        SessionCallParamPtr cb = rec.cb;
        CallRecord(cb, dict);
    }
    if (Mgr().IsLoginOnce(nSession)) {
        Mgr().AbortLoginOperatorSession(nSession);
    } else {
        TPJYQuit_M2(nSession);
    }
}

void SessionMgrBridge::OnTPMultiJYQQLogin(CValue* pAnswer, CValue* pParam) {
    TK_CHECK_MAIN_THREAD();
    const int nSession = SessionOf(pParam);
    XLOG(qim::mobile::XLOG_INFO, 0, "SessionMgrBridge OnTPMultiJYQQLogin Sessionid=%d", nSession);
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    auto it = records.find(nSession);
    if (it == records.end() || pAnswer == nullptr) return;
    bool bOk = false;
    if (IsCleanAnswer(pAnswer)) {
        IXCommon ix;
        ix.ReadInitIXStr("0", KeyData(pAnswer));
        if (ix.GetReturnNo() == 0) {
            bOk = true;
            if (std::optional<std::string> user = GetLoginUserID(nSession))
                it->second.loginedZJZH = *user;
            TPJYSerLoginSuccess_M(nSession, "guest", "guest", "guest", 0);
        }
    }
    CValue dict = pAnswer->DeepCopy();
    AddSessionKeys(dict, nSession, it->second.strSessionName);
    SessionCallParamPtr cb = it->second.cb;
    CallRecord(cb, dict);
    if (bOk) return;
    if (Mgr().IsLoginOnce(nSession)) {
        Mgr().AbortLoginOperatorSession(nSession);
    } else {
        TPJYQuit_M2(nSession);
    }
}

void SessionMgrBridge::OnTPMultiJYFetchCacheData(CValue* pAnswer, CValue* pParam) {
    TK_CHECK_MAIN_THREAD();
    const int nSession = SessionOf(pParam);
    XLOG(qim::mobile::XLOG_INFO, 0, "SessionMgrBridge OnTPMultiJYFetchCacheData Sessionid=%d",
         nSession);
    if (pAnswer == nullptr) return;
    CValue dict = pAnswer->DeepCopy();
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    bool bComplete = false;
    if (IsCleanAnswer(pAnswer)) {
        IXCommon ix(this, nSession);
        ix.ReadInitIXStr("112", KeyData(pAnswer));
        if (ix.GetReturnNo() == 0) {
            bComplete = true;
            auto it = records.find(nSession);
            if (it != records.end()) {
                if (it->second.loginResult)
                    dict.Set("KEY_DATA", CValue::Text(*it->second.loginResult));
                if (std::optional<std::string> acct = GetResultZJZH(nSession))
                    it->second.loginedZJZH = *acct;
                TPJYSerLoginSuccess_M(nSession, "guest", "guest", "guest", 0);
            }
        }
    }
    auto it = records.find(nSession);
    if (it == records.end()) return;
    AddSessionKeys(dict, nSession, it->second.strSessionName);
    SessionCallParamPtr cb = it->second.cb;
    CallRecord(cb, dict);
    if (bComplete) return;
    if (Mgr().IsLoginOnce(nSession)) {
        Mgr().AbortLoginOperatorSession(nSession);
    } else {
        TPJYQuit_M2(nSession);
    }
}

namespace {

// Reads one field of line 1 of the text, as the getters of the login
// record do.
std::optional<std::string> FieldOf(IXCommon& ix, const std::string& strStruct,
                                   const std::string& strText, int64_t nField, const char* pszNamed,
                                   int64_t nMax) {
    if (strText.empty() || ix.ReadInitIXStr(strStruct, strText) == 0) return std::nullopt;
    ix.MoveToLine(1);
    OptText v = pszNamed != nullptr
                    ? ix.GetItemValue(pszNamed, 0, platform::TextEncoding::kGb18030, nMax)
                    : ix.GetItemValue2(nField, 0, platform::TextEncoding::kGb18030, nMax);
    if (!v || v->empty()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::string> SessionMgrBridge::GetLoginZJZH(int nSession) {
    TK_CHECK_MAIN_THREAD({});
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    auto it = records.find(nSession);
    if (it == records.end()) return std::nullopt;
    IXCommon ix(this, nSession);
    return FieldOf(ix, "100", it->second.strOption, 120, nullptr, 256);
}

std::optional<std::string> SessionMgrBridge::GetResultZJZH(int nSession) {
    TK_CHECK_MAIN_THREAD({});
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    auto it = records.find(nSession);
    if (it == records.end() || !it->second.loginResult) return std::nullopt;
    IXCommon ix(this, nSession);
    return FieldOf(ix, "100", *it->second.loginResult, 120, nullptr, 256);
}

std::optional<std::string> SessionMgrBridge::GetLoginUserID(int nSession) {
    TK_CHECK_MAIN_THREAD({});
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    auto it = records.find(nSession);
    if (it == records.end()) return std::nullopt;
    IXCommon ix;
    return FieldOf(ix, "0", it->second.strOption, 0, "user_id", 256);
}

std::optional<std::string> SessionMgrBridge::GetLoginPwd(int nSession) {
    TK_CHECK_MAIN_THREAD({});
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    auto it = records.find(nSession);
    if (it == records.end()) return std::nullopt;
    IXCommon ix(this, nSession);
    return FieldOf(ix, "100", it->second.strOption, 134, nullptr, 1024);
}

std::optional<std::string> SessionMgrBridge::GetLogin1292(int nSession) {
    TK_CHECK_MAIN_THREAD({});
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    auto it = records.find(nSession);
    if (it == records.end()) return std::nullopt;
    IXCommon ix(this, nSession);
    return FieldOf(ix, "100", it->second.strOption, TerminalField(), nullptr, 2048);
}

std::optional<std::string> SessionMgrBridge::GetLogin1210(int nSession) {
    TK_CHECK_MAIN_THREAD({});
    auto& records = Multi().m_dictTPMultiJYLoginCB;
    auto it = records.find(nSession);
    if (it == records.end()) return std::nullopt;
    IXCommon ix(this, nSession);
    return FieldOf(ix, "100", it->second.strOption, 1210, nullptr, 2048);
}

}  // namespace qim::bridge
