// User-service logins: the account check "ACL.checkuser" sent as the login
// job of the user-service sessions right after they connect, the token
// re-login after a reconnection, the guest logins of the quote and news
// sessions, the logout, and the internet address the logins carry. Two
// kinds share one road: the first (type 6 and the numbered 4000 + n) logs
// in with the caller's request, the second (type 7 and 3000 + n) with one
// built from the device identifier.
#include <arpa/inet.h>

#include <cstdlib>
#include <string>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/BridgeMultiSessions.h"
#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/Clock.h"
#include "platform/NotificationPost.h"
#include "platform/ThreadCheck.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimKeychain.h"

namespace qim::bridge {

namespace {

constexpr uint64_t kLoginBuffer = 2048;
constexpr int64_t kLoginText = 256;
constexpr int64_t kLoginInfoText = 1024;

std::string Text(const CValue& dict, const char* pszKey) {
    const CValue* p = dict.Find(pszKey);
    return p != nullptr && p->Kind() == platform::ValueKind::kText ? p->AsText() : std::string();
}

// The push device fields: kind 2 and the token, or -1 and nothing.
void SetPushFields(IXCommon& ix, const std::string& token) {
    ix.SetItemValue("PTYPE", token.empty() ? "-1" : "2", 0);
    ix.SetItemValue("PTOKEN", token, 0);
}

std::string Finish(IXCommon& ix) {
    ix.AddEOL();
    ix.SetEOR();
    OptText text = ix.GetIXStr(TextEncoding::kUtf8);
    return text ? *text : std::string();
}

int64_t Now() {
    return platform::CurrentClock().WallSeconds();
}

constexpr int kTPSer2MultiBase = 3000;
constexpr int kTPSerMultiBase = 4000;
constexpr int kMultiSpan = 1000;

bool IsFirstMulti(int nType) {
    return nType >= kTPSerMultiBase && nType < kTPSerMultiBase + kMultiSpan;
}
bool IsSecondMulti(int nType) {
    return nType >= kTPSer2MultiBase && nType < kTPSer2MultiBase + kMultiSpan;
}
// The first kind logs in with its caller's request, the second with one
// built from the device identifier.
bool IsFirstKind(int nType) {
    return nType == 6 || IsFirstMulti(nType);
}

const std::initializer_list<const char*> kFirstInfoKeys = {
    "InputZH", "InputZHLB", "MachineInfo", "SSOMode", "MobileMachineInfo", "PTOKEN"};
const std::initializer_list<const char*> kSecondInfoKeys = {"MobileMachineInfo", "PTOKEN",
                                                            "CHANNEL", "OID", "SSOMode"};

// The token login of the first kind, from the first request's fields.
std::string FirstKindTokenRequest(const std::string& token, const std::string& oid,
                                  const CValue& info, bool bReconnect) {
    IXCommon ix;
    ix.WriteInit("ACL.checkuser", kLoginBuffer);
    ix.SetItemValue("InputZH", info.At(0).AsText(), 0);
    ix.SetItemValue("Token", token, 0);
    if (!info.At(1).AsText().empty()) ix.SetItemValue("InputZHLB", info.At(1).AsText(), 0);
    ix.SetItemValue("MachineInfo", info.At(2).AsText(), 0);
    ix.SetItemValue("SSOMode", "2", 0);
    ix.SetItemValue("LoginType", "2", 0);
    if (!oid.empty()) ix.SetItemValue("OID", oid, 0);
    ix.SetItemValue("MobileMachineInfo", info.At(4).AsText(), 0);
    SetPushFields(ix, info.At(5).AsText());
    ix.SetItemValue("CHANNEL", "2", 0);
    if (bReconnect) ix.SetItemValue("Reconnect", "1", 0);
    return Finish(ix);
}

// The second kind's login: the device as the account, the kept token (a
// guest login before the first one) and the first request's fields.
std::string SecondKindRequest(const std::string& token, const std::string& keptOID,
                              const CValue& info) {
    IXCommon ix;
    ix.WriteInit("ACL.checkuser", kLoginBuffer);
    ix.SetItemValue("InputZH", QimKeychain::getQimIDFV(), 0);
    ix.SetItemValue("InputZHLB", "0", 0);
    ix.SetItemValue("MachineInfo", info.At(0).AsText(), 0);
    if (!token.empty()) {
        ix.SetItemValue("Token", token, 0);
        ix.SetItemValue("LoginType", "2", 0);
    } else {
        ix.SetItemValue("LoginType", "99", 0);
    }
    ix.SetItemValue("MobileMachineInfo", info.At(0).AsText(), 0);
    SetPushFields(ix, info.At(1).AsText());
    ix.SetItemValue("CHANNEL", info.At(2).AsText(), 0);
    const std::string oid = !keptOID.empty() ? keptOID : info.At(3).AsText();
    if (!oid.empty()) ix.SetItemValue("OID", oid, 0);
    if (!info.At(4).AsText().empty()) ix.SetItemValue("SSOMode", info.At(4).AsText(), 0);
    return Finish(ix);
}

void PostNotice(const char* pszName) {
    if (platform::INotificationPoster* pPoster = platform::GetNotificationPoster())
        pPoster->PostNotification(pszName, CValue());
}

}  // namespace

std::string SessionMgrBridge::AddressLiteral(const std::string& strReported) {
    const std::string first = strReported.substr(0, strReported.find(','));
    unsigned char abAddress[16];
    if (!first.empty() && (inet_pton(AF_INET, first.c_str(), abAddress) == 1 ||
                           inet_pton(AF_INET6, first.c_str(), abAddress) == 1))
        return first;
    if (!strReported.empty()) {
        static bool s_bLogged = false;
        if (!s_bLogged) {
            s_bLogged = true;
            XLOG(qim::mobile::XLOG_WARN, 0, "internet address is no address literal; left empty");
        }
    }
    return {};
}

std::string SessionMgrBridge::InternetAddressOf(int nType) {
    return AddressLiteral(Mgr().GetInternetIP(nType));
}

std::string SessionMgrBridge::GetInternetIP(int nType) {
    TK_CHECK_MAIN_THREAD({});
    return InternetAddressOf(nType);
}

// --- Type 6 -------------------------------------------------------------------

int64_t SessionMgrBridge::TPSerLogin(const std::string& strFunc, const std::string& strOption,
                                     SessionCallParamPtr cb, const std::string& strClusterID) {
    TK_CHECK_MAIN_THREAD({});
    if (m_dictTPSerLoginCB != nullptr) return 0;
    m_dictTPSerLoginCB = std::make_unique<UserLoginRecord>();
    m_dictTPSerLoginCB->info = strFunc;
    m_dictTPSerLoginCB->option = strOption;
    m_dictTPSerLoginCB->cb = std::move(cb);
    return Mgr().ConnectSession(shared_from_this(), &SessionMgrBridge::OnTPSerNotify, 6,
                                strClusterID)
               ? 6
               : 0;
}

int64_t SessionMgrBridge::TPSerLoginWithDict(const CValue& dict, SessionCallParamPtr cb,
                                             const std::string& strClusterID) {
    TK_CHECK_MAIN_THREAD({});
    IXCommon ix;
    ix.WriteInit("ACL.checkuser", kLoginBuffer);
    ix.SetItemValue("LoginType", "2", 0);
    ix.SetItemValue("Token", Text(dict, "TOKEN"), 0);
    ix.SetItemValue("MobileMachineInfo", Text(dict, "MMINFO"), 0);
    ix.SetItemValue("OID", Text(dict, "OID"), 0);
    SetPushFields(ix, Text(dict, "DEVICETOKEN"));
    ix.SetItemValue("CHANNEL", "2", 0);
    return TPSerLogin("ACL.checkuser", Finish(ix), std::move(cb), strClusterID);
}

void SessionMgrBridge::TPSerLogoutWithDict(const CValue& dict, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD();
    // Written by the JSON writer: a token is the server's text, not ours.
    CValue item = CValue::Dictionary();
    item.Set("Token", CValue::Text(Text(dict, "Token")));
    item.Set("OID", CValue::Text(Text(dict, "OID")));
    CValue body = CValue::Array();
    body.Append(item);
    CallTQL("ACL.logout", ValueToJsonText(body), 6, std::move(cb));
}

void SessionMgrBridge::TPSerLoginSuccess(const std::string& strQimID, const std::string& strUserID,
                                         const std::string& strBranchID, uint64_t nQSID) {
    TK_CHECK_MAIN_THREAD();
    Mgr().CommitSessionLogin(Mgr().GetSession(6), strQimID.c_str(), strUserID.c_str(),
                             strBranchID.c_str(), static_cast<int>(nQSID));
    Mgr().SetCloudSyncType(m_cloudSyncType);
    m_lastTPSerLoginOKTime = Now();
}

void SessionMgrBridge::TPSerQuit() {
    TK_CHECK_MAIN_THREAD();
    m_dictTPSerLoginCB.reset();
    // The session goes first: until its client is destroyed, a late answer
    // on it lets a detached service adopt that client again.
    Mgr().QuitSession(6);
    Mgr().ClearUserServiceClients();
    Mgr().SetCloudSyncType(0);
}

void SessionMgrBridge::SetCloudSyncType(int nType) {
    TK_CHECK_MAIN_THREAD();
    m_cloudSyncType = nType;
    Mgr().SetCloudSyncType(nType);
}

CValue SessionMgrBridge::GetToken(int nType) {
    TK_CHECK_MAIN_THREAD({});
    const UserLoginRecord* p = nType == 6   ? m_dictTPSerLoginCB.get()
                               : nType == 7 ? m_dictTPSer2LoginCB.get()
                                            : nullptr;
    return p != nullptr && !p->token.empty() ? CValue::Text(p->token) : CValue();
}

CValue SessionMgrBridge::GetLoginRetData(int nType) {
    TK_CHECK_MAIN_THREAD({});
    const UserLoginRecord* p = nType == 6   ? m_dictTPSerLoginCB.get()
                               : nType == 7 ? m_dictTPSer2LoginCB.get()
                                            : nullptr;
    return p != nullptr && !p->retData.empty() ? CValue::Text(p->retData) : CValue();
}

CValue SessionMgrBridge::LoginInfo(const UserLoginRecord* pRecord,
                                   std::initializer_list<const char*> keys,
                                   const char* pszDefault2) {
    CValue out = CValue::Array();
    IXCommon ix;
    const bool bRead =
        pRecord != nullptr && ix.ReadInitIXStr("", pRecord->option) != 0 && ix.MoveToLine(1) != 0;
    size_t n = 0;
    for (const char* pszKey : keys) {
        std::string value;
        if (bRead) {
            const bool bLong = std::string(pszKey).find("MachineInfo") != std::string::npos;
            OptText v = ix.GetItemValue(pszKey, 0, TextEncoding::kGb18030,
                                        bLong ? kLoginInfoText : kLoginText);
            if (v) value = *v;
        }
        if (value.empty() && n == 2 && pszDefault2 != nullptr) value = pszDefault2;
        out.Append(CValue::Text(value));
        ++n;
    }
    return out;
}

CValue SessionMgrBridge::GetTPLoginInfo() {
    TK_CHECK_MAIN_THREAD({});
    return LoginInfo(m_dictTPSerLoginCB.get(), kFirstInfoKeys, nullptr);
}

void SessionMgrBridge::OnTPSerConnected(CValue* pText) {
    TK_CHECK_MAIN_THREAD();
    UserServiceConnected(6, pText);
}

void SessionMgrBridge::OnTPSerLogin(CValue* pAnswer, CValue*) {
    TK_CHECK_MAIN_THREAD();
    UserServiceAnswer(6, pAnswer);
}

// --- Type 7 -------------------------------------------------------------------

int64_t SessionMgrBridge::TPSer2Login(const std::string& strOption, SessionCallParamPtr cb,
                                      const std::string& strClusterID) {
    TK_CHECK_MAIN_THREAD({});
    if (m_dictTPSer2LoginCB != nullptr) return 0;
    m_dictTPSer2LoginCB = std::make_unique<UserLoginRecord>();
    m_dictTPSer2LoginCB->option = strOption;
    m_dictTPSer2LoginCB->cb = std::move(cb);
    return Mgr().ConnectSession(shared_from_this(), &SessionMgrBridge::OnTPSer2Notify, 7,
                                strClusterID)
               ? 7
               : 0;
}

void SessionMgrBridge::TPSer2Quit() {
    TK_CHECK_MAIN_THREAD();
    m_dictTPSer2LoginCB.reset();
    Mgr().QuitSession(7);
}

CValue SessionMgrBridge::GetTPLogin2Info() {
    TK_CHECK_MAIN_THREAD({});
    return LoginInfo(m_dictTPSer2LoginCB.get(), kSecondInfoKeys, "0");
}

void SessionMgrBridge::OnTPSer2Connected(CValue* pText) {
    TK_CHECK_MAIN_THREAD();
    UserServiceConnected(7, pText);
}

void SessionMgrBridge::OnTPSer2Login(CValue* pAnswer, CValue*) {
    TK_CHECK_MAIN_THREAD();
    UserServiceAnswer(7, pAnswer);
}

// --- Numbered kinds -------------------------------------------------------------

int64_t SessionMgrBridge::GetTPSerMultiSessionTyppe() const {
    TK_CHECK_MAIN_THREAD({});
    const int n = FirstFreeId(m_dictTPSerMultiConnectCB, kTPSerMultiBase);
    return n < kTPSerMultiBase + kMultiSpan ? n : 0;
}

int64_t SessionMgrBridge::GetTPSer2MultiSessionTyppe() const {
    TK_CHECK_MAIN_THREAD({});
    const int n = FirstFreeId(m_dictTPSer2MultiConnectCB, kTPSer2MultiBase);
    return n < kTPSer2MultiBase + kMultiSpan ? n : 0;
}

int64_t SessionMgrBridge::UserMultiLogin(int nBase, const std::string& strFunc,
                                         const std::string& strOption, SessionCallParamPtr cb,
                                         const std::string& strClusterID) {
    const bool bFirst = nBase == kTPSerMultiBase;
    const int nType =
        static_cast<int>(bFirst ? GetTPSerMultiSessionTyppe() : GetTPSer2MultiSessionTyppe());
    if (nType == 0) return 0;
    auto& records = bFirst ? m_dictTPSerMultiConnectCB : m_dictTPSer2MultiConnectCB;
    UserLoginRecord& record = records[nType];
    record.info = strFunc;
    record.option = strOption;
    record.cb = std::move(cb);
    return Mgr().ConnectSession(shared_from_this(),
                                bFirst ? &SessionMgrBridge::OnTPSerMultiNotify
                                       : &SessionMgrBridge::OnTPSer2MultiNotify,
                                nType, strClusterID)
               ? nType
               : 0;
}

int64_t SessionMgrBridge::TPSerMultiLogin(const std::string& strFunc, const std::string& strOption,
                                          SessionCallParamPtr cb, const std::string& strClusterID) {
    TK_CHECK_MAIN_THREAD({});
    return UserMultiLogin(kTPSerMultiBase, strFunc, strOption, std::move(cb), strClusterID);
}

int64_t SessionMgrBridge::TPSer2MultiLogin(const std::string& strOption, SessionCallParamPtr cb,
                                           const std::string& strClusterID) {
    TK_CHECK_MAIN_THREAD({});
    return UserMultiLogin(kTPSer2MultiBase, "", strOption, std::move(cb), strClusterID);
}

CValue SessionMgrBridge::GetTPSerMultiLoginInfo(int64_t nType) {
    TK_CHECK_MAIN_THREAD({});
    const int n = static_cast<int>(nType);
    return LoginInfo(IsFirstMulti(n) ? UserRecord(n) : nullptr, kFirstInfoKeys, nullptr);
}

CValue SessionMgrBridge::GetTPSer2MutilLoginInfo(int64_t nType) {
    TK_CHECK_MAIN_THREAD({});
    const int n = static_cast<int>(nType);
    return LoginInfo(IsSecondMulti(n) ? UserRecord(n) : nullptr, kSecondInfoKeys, "0");
}

void SessionMgrBridge::TPSerMultiLoginSuccess(int64_t nType, const std::string& strQimID,
                                              const std::string& strUserID,
                                              const std::string& strBranchID, uint64_t nQSID) {
    TK_CHECK_MAIN_THREAD();
    Mgr().LoginSuccess("TPSerMultiSession" + std::to_string(nType - kTPSerMultiBase),
                       strQimID.c_str(), strUserID.c_str(), strBranchID.c_str(),
                       static_cast<uint32_t>(nQSID));
}

void SessionMgrBridge::TPSerMultiQuit(int64_t nType) {
    TK_CHECK_MAIN_THREAD();
    const int n = static_cast<int>(nType);
    if (!IsFirstMulti(n) || m_dictTPSerMultiConnectCB.erase(n) == 0) return;
    Mgr().QuitSession(n);
}

void SessionMgrBridge::TPSer2MultiQuit(int64_t nType) {
    TK_CHECK_MAIN_THREAD();
    const int n = static_cast<int>(nType);
    if (!IsSecondMulti(n) || m_dictTPSer2MultiConnectCB.erase(n) == 0) return;
    Mgr().QuitSession(n);
}

void SessionMgrBridge::OnTPSerMultiConnected(CValue* pText, int nSession) {
    TK_CHECK_MAIN_THREAD();
    UserServiceConnected(nSession, pText);
}

void SessionMgrBridge::OnTPSer2MultiConnected(CValue* pText, int nSession) {
    TK_CHECK_MAIN_THREAD();
    UserServiceConnected(nSession, pText);
}

void SessionMgrBridge::OnTPSerMultiLogin(CValue* pAnswer, CValue* pParam) {
    TK_CHECK_MAIN_THREAD();
    if (pParam != nullptr) UserServiceAnswer(static_cast<int>(pParam->AsInteger()), pAnswer);
}

void SessionMgrBridge::OnTPSer2MultiLogin(CValue* pAnswer, CValue* pParam) {
    TK_CHECK_MAIN_THREAD();
    if (pParam != nullptr) UserServiceAnswer(static_cast<int>(pParam->AsInteger()), pAnswer);
}

// --- The steps every kind shares ---------------------------------------------------

SessionMgrBridge::UserLoginRecord* SessionMgrBridge::UserRecord(int nType) {
    if (nType == 6) return m_dictTPSerLoginCB.get();
    if (nType == 7) return m_dictTPSer2LoginCB.get();
    auto* pRecords = IsFirstMulti(nType)    ? &m_dictTPSerMultiConnectCB
                     : IsSecondMulti(nType) ? &m_dictTPSer2MultiConnectCB
                                            : nullptr;
    if (pRecords == nullptr) return nullptr;
    auto it = pRecords->find(nType);
    return it != pRecords->end() ? &it->second : nullptr;
}

CValue SessionMgrBridge::UserLoginInfo(int nType) {
    if (IsFirstKind(nType)) return LoginInfo(UserRecord(nType), kFirstInfoKeys, nullptr);
    return LoginInfo(UserRecord(nType), kSecondInfoKeys, "0");
}

void SessionMgrBridge::UserServiceQuit(int nType) {
    if (nType == 6)
        TPSerQuit();
    else if (nType == 7)
        TPSer2Quit();
    else if (IsFirstMulti(nType))
        TPSerMultiQuit(nType);
    else
        TPSer2MultiQuit(nType);
}

void SessionMgrBridge::UserServiceConnected(int nType, CValue* pText) {
    UserLoginRecord* pRecord = UserRecord(nType);
    if (pRecord == nullptr) return;
    const bool bLoggedBefore = Mgr().IsLoginOnce(nType);
    if (pText != nullptr) {
        // A failed reconnection: the session keeps trying by itself.
        if (bLoggedBefore) return;
        SessionCallParamPtr cb = pRecord->cb;
        CValue error = CValue::Dictionary();
        error.Set("ERR_INFO", *pText);
        error.Set("CON_ERR", CValue::Integer(nType));
        CallRecord(cb, error);
        UserServiceQuit(nType);
        return;
    }
    const CValue info = UserLoginInfo(nType);
    std::string text;
    std::string function = "ACL.checkuser";
    void (SessionMgrBridge::*pfnAnswer)(CValue*, CValue*) = nullptr;
    if (IsFirstKind(nType)) {
        function = pRecord->info;
        // Only type 6 marks a token login after a reconnection, and not on a
        // new day when the broker asks for that.
        const bool bReconnect =
            nType == 6 && bLoggedBefore && ReconnectAllowed(m_lastTPSerLoginOKTime);
        text = pRecord->token.empty()
                   ? pRecord->option
                   : FirstKindTokenRequest(pRecord->token, pRecord->oid, info, bReconnect);
        pfnAnswer =
            nType == 6 ? &SessionMgrBridge::OnTPSerLogin : &SessionMgrBridge::OnTPSerMultiLogin;
    } else {
        text = SecondKindRequest(pRecord->token, pRecord->oid, info);
        pfnAnswer =
            nType == 7 ? &SessionMgrBridge::OnTPSer2Login : &SessionMgrBridge::OnTPSer2MultiLogin;
    }
    // Types 6 and 7 take no parameter; the numbered kinds their type.
    const CValue param = nType == 6 || nType == 7 ? CValue() : CValue::Integer(nType);
    std::weak_ptr<SessionMgrBridge> wSelf = weak_from_this();
    auto internal = std::make_shared<SessionCallParam>();
    internal->CallBackObj = std::make_shared<int>(0);
    internal->Param = param;
    internal->Sel = [wSelf, pfnAnswer, param](CValue* pAnswer, CValue*) {
        CValue copy = param;
        if (auto p = wSelf.lock()) ((*p).*pfnAnswer)(pAnswer, copy.IsNull() ? nullptr : &copy);
    };
    LoginTQLGBK(function, WithLoginAddress(text, nType), nType, internal);
}

void SessionMgrBridge::UserServiceAnswer(int nType, CValue* pAnswer) {
    UserLoginRecord* pRecord = UserRecord(nType);
    if (pRecord == nullptr) return;
    const bool bLoggedBefore = Mgr().IsLoginOnce(nType);
    const bool bFirst = IsFirstKind(nType);
    std::optional<std::map<std::string, std::string>> fields =
        pAnswer != nullptr ? ReadCheckUserAnswer(*pAnswer) : std::nullopt;
    const bool bOk = fields.has_value();
    auto Field = [&fields](const char* pszKey) {
        auto it = fields->find(pszKey);
        return it != fields->end() ? it->second : std::string();
    };
    if (bOk) {
        const std::string yyb = Field("YYB");
        const std::string qsid = Field("QSID");
        if (bFirst) {
            const std::string account = UserLoginInfo(nType).At(0).AsText();
            const uint64_t nQSID = std::strtoull(qsid.c_str(), nullptr, 10);
            if (nType == 6)
                TPSerLoginSuccess(Field("QIMID"), account, yyb, nQSID);
            else
                TPSerMultiLoginSuccess(nType, Field("QIMID"), account, yyb, nQSID);
        } else {
            std::string qimid = Field("QIMID");
            if (qimid.empty()) qimid = QimKeychain::getQimIDFV();
            SessionTypeInfo described;
            DescribeSessionType(nType, &described);
            Mgr().LoginSuccess(described.strName, qimid.c_str(), "", yyb.c_str(),
                               static_cast<uint32_t>(std::strtoul(qsid.c_str(), nullptr, 10)));
            if (nType == 7) Mgr().SetCloudSyncType(0);
        }
        if (nType == 6 && bLoggedBefore) {
            // A re-login after a reconnection: the record keeps what the first
            // login returned and the caller is not called again.
            if (m_bEnterBackground) EnterBackground();
            SetBehaviorLogininfo("1", "", "");
            PostNotice("MSG_TPSER_LOGIN_OK");
            return;
        }
        const std::string token = Field("Token");
        const std::string oid = Field("OID");
        if (!token.empty()) pRecord->token = token;
        if (!oid.empty()) {
            pRecord->oid = oid;
            if (nType == 6) Mgr().SetCloudOID(oid);
        }
        pRecord->retData = Text(*pAnswer, "KEY_DATA");
        if (bFirst && m_bEnterBackground) EnterBackground();
        if (nType == 6 || nType == 7) SetBehaviorLogininfo("1", "", "");
    }
    // The callback may quit the session and drop the record: nothing of the
    // record is read after it.
    SessionCallParamPtr cb = pRecord->cb;
    if (pAnswer != nullptr && cb != nullptr && cb->RespondsToSelector()) {
        if (IsSecondMulti(nType)) {
            CValue pair = CValue::Array();
            pair.Append(CValue::Integer(nType));
            pair.Append(cb->Param);
            cb->Sel(pAnswer, &pair);
        } else {
            cb->Sel(pAnswer, &cb->Param);
        }
    }
    if (!bOk) {
        UserServiceQuit(nType);
        return;
    }
    if (nType == 6) PostNotice("MSG_TPSER_LOGIN_OK");
    if (nType == 7) PostNotice("MSG_TPSER2_LOGIN_OK");
}

// --- Guests -------------------------------------------------------------------

int64_t SessionMgrBridge::GuestLogin(int nType, SessionCallParamPtr cb) {
    IXCommon ix;
    ix.WriteInit("ACL.checkuser", kLoginBuffer);
    ix.SetItemValue("InputZH", "guest", 0);
    ix.SetItemValue("LoginType", "99", 0);
    ix.SetItemValue("SSOMode", "2", 0);
    ix.SetItemValue("CHANNEL", "2", 0);
    return LoginTQLGBK("ACL.checkuser", WithLoginAddress(Finish(ix), nType), nType, std::move(cb));
}

int64_t SessionMgrBridge::TPHqLogin(SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return GuestLogin(0, std::move(cb));
}

int64_t SessionMgrBridge::TPZxLogin(SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return GuestLogin(9, std::move(cb));
}

}  // namespace qim::bridge
