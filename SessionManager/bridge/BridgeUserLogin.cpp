// User-service logins: the account check "ACL.checkuser" sent as the login
// job of the user-service sessions (types 6 and 7) right after they connect,
// the token re-login after a reconnection, the guest logins of the quote and
// news sessions, the logout, and the internet address the logins carry.
#include <arpa/inet.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/Clock.h"
#include "platform/NotificationPost.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimKeychain.h"
#include "ui/util/QimQsCfg.h"

namespace qim::bridge {

namespace {

constexpr uint64_t kLoginBuffer = 2048;
constexpr int64_t kLoginText = 256;
constexpr int64_t kLoginInfoText = 1024;

SessionMgr& Mgr() {
    return SessionMgr::Instance();
}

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

// Every marker replaced by the address of the session type.
std::string WithAddress(std::string text, int nType) {
    const std::string address = SessionMgrBridge::InternetAddressOf(nType);
    const std::string marker = qim::mobile::kInternetIPPlaceholder;
    for (size_t n = text.find(marker); n != std::string::npos;
         n = text.find(marker, n + address.size()))
        text.replace(n, marker.size(), address);
    return text;
}

// The answer of an account check, when it succeeded: its first row.
bool ReadCheckUser(CValue* pAnswer, IXCommon& ix) {
    if (pAnswer == nullptr) return false;
    const CValue* pCode = pAnswer->Find("ERR_CODE");
    const int64_t nCode = pCode == nullptr ? -1
                          : pCode->Kind() == platform::ValueKind::kText
                              ? std::atoll(pCode->AsText().c_str())
                              : pCode->AsInteger();
    if (nCode != 0) return false;
    const std::string data = Text(*pAnswer, "KEY_DATA");
    if (ix.ReadInitIXStr("", data) == 0 || ix.GetReturnNo() != 0) return false;
    ix.MoveToLine(1);
    return true;
}

std::string Field(IXCommon& ix, const char* pszKey) {
    OptText v = ix.GetItemValue(pszKey, 0, TextEncoding::kUtf8, kLoginInfoText);
    return v ? *v : std::string();
}

int DayOfMonth(int64_t nSeconds) {
    const time_t t = static_cast<time_t>(nSeconds);
    struct tm local = {};
    localtime_r(&t, &local);
    return local.tm_mday;
}

int64_t Now() {
    return platform::CurrentClock().WallSeconds();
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
    return InternetAddressOf(nType);
}

// --- Type 6 -------------------------------------------------------------------

int64_t SessionMgrBridge::TPSerLogin(const std::string& strFunc, const std::string& strOption,
                                     SessionCallParamPtr cb, const std::string& strClusterID) {
    if (m_pTPSerLogin != nullptr) return 0;
    m_pTPSerLogin = std::make_unique<UserLoginRecord>();
    m_pTPSerLogin->info = strFunc;
    m_pTPSerLogin->option = strOption;
    m_pTPSerLogin->cb = std::move(cb);
    return Mgr().ConnectSession(shared_from_this(), &SessionMgrBridge::OnTPSerNotify, 6,
                                strClusterID)
               ? 6
               : 0;
}

int64_t SessionMgrBridge::TPSerLoginWithDict(const CValue& dict, SessionCallParamPtr cb,
                                             const std::string& strClusterID) {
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
    Mgr().CommitSessionLogin(Mgr().GetSession(6), strQimID.c_str(), strUserID.c_str(),
                             strBranchID.c_str(), static_cast<int>(nQSID));
    Mgr().SetCloudSyncType(m_cloudSyncType);
    m_lastTPSerLoginOKTime = Now();
}

void SessionMgrBridge::TPSerQuit() {
    m_pTPSerLogin.reset();
    Mgr().ClearUserServiceClients();
    Mgr().QuitSession(6);
    Mgr().SetCloudSyncType(0);
}

void SessionMgrBridge::SetCloudSyncType(int nType) {
    m_cloudSyncType = nType;
    Mgr().SetCloudSyncType(nType);
}

CValue SessionMgrBridge::GetToken(int nType) {
    const UserLoginRecord* p = nType == 6   ? m_pTPSerLogin.get()
                               : nType == 7 ? m_pTPSer2Login.get()
                                            : nullptr;
    return p != nullptr && !p->token.empty() ? CValue::Text(p->token) : CValue();
}

CValue SessionMgrBridge::GetLoginRetData(int nType) {
    const UserLoginRecord* p = nType == 6   ? m_pTPSerLogin.get()
                               : nType == 7 ? m_pTPSer2Login.get()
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
    return LoginInfo(
        m_pTPSerLogin.get(),
        {"InputZH", "InputZHLB", "MachineInfo", "SSOMode", "MobileMachineInfo", "PTOKEN"}, nullptr);
}

void SessionMgrBridge::OnTPSerConnected(CValue* pText) {
    if (m_pTPSerLogin == nullptr) return;
    qim::mobile::ISession* pSession = Mgr().GetSession(6);
    const bool bLoggedBefore = pSession != nullptr && pSession->IsLogined();
    if (pText != nullptr) {
        // A failed reconnection: the session keeps trying by itself.
        if (bLoggedBefore) return;
        SessionCallParamPtr cb = m_pTPSerLogin->cb;
        CValue error = CValue::Dictionary();
        error.Set("ERR_INFO", *pText);
        error.Set("CON_ERR", CValue::Integer(6));
        if (cb != nullptr && cb->Sel) cb->Sel(&error, &cb->Param);
        TPSerQuit();
        return;
    }
    std::string text;
    if (!m_pTPSerLogin->token.empty()) {
        const CValue info = GetTPLoginInfo();
        IXCommon ix;
        ix.WriteInit("ACL.checkuser", kLoginBuffer);
        ix.SetItemValue("InputZH", info.At(0).AsText(), 0);
        ix.SetItemValue("Token", m_pTPSerLogin->token, 0);
        if (!info.At(1).AsText().empty()) ix.SetItemValue("InputZHLB", info.At(1).AsText(), 0);
        ix.SetItemValue("MachineInfo", info.At(2).AsText(), 0);
        ix.SetItemValue("SSOMode", "2", 0);
        ix.SetItemValue("LoginType", "2", 0);
        if (!m_pTPSerLogin->oid.empty()) ix.SetItemValue("OID", m_pTPSerLogin->oid, 0);
        ix.SetItemValue("MobileMachineInfo", info.At(4).AsText(), 0);
        SetPushFields(ix, info.At(5).AsText());
        ix.SetItemValue("CHANNEL", "2", 0);
        if (bLoggedBefore) {
            const bool bNewDay = CfgReconnectReset() && m_lastTPSerLoginOKTime &&
                                 DayOfMonth(*m_lastTPSerLoginOKTime) != DayOfMonth(Now());
            if (!bNewDay) ix.SetItemValue("Reconnect", "1", 0);
        }
        text = Finish(ix);
    } else {
        text = m_pTPSerLogin->option;
    }
    std::weak_ptr<SessionMgrBridge> wSelf = weak_from_this();
    auto internal = std::make_shared<SessionCallParam>();
    internal->CallBackObj = std::make_shared<int>(0);
    internal->Sel = [wSelf](CValue* pAnswer, CValue* pParam) {
        if (auto p = wSelf.lock()) p->OnTPSerLogin(pAnswer, pParam);
    };
    LoginTQLGBK(m_pTPSerLogin->info, WithAddress(text, 6), 6, internal);
}

bool SessionMgrBridge::CfgReconnectReset() {
    std::optional<std::string> value =
        QimQsCfg::sharedInstance().GetValue("Frame", "UseResetReconnectFlag", TextEncoding::kUtf8);
    return value && std::atoi(value->c_str()) > 0;
}

void SessionMgrBridge::OnTPSerLogin(CValue* pAnswer, CValue*) {
    if (m_pTPSerLogin == nullptr) return;
    qim::mobile::ISession* pSession = Mgr().GetSession(6);
    const bool bLoggedBefore = pSession != nullptr && pSession->IsLogined();
    IXCommon ix;
    const bool bOk = ReadCheckUser(pAnswer, ix);
    if (bOk) {
        const CValue info = GetTPLoginInfo();
        TPSerLoginSuccess(Field(ix, "QIMID"), info.At(0).AsText(), Field(ix, "YYB"),
                          std::strtoull(Field(ix, "QSID").c_str(), nullptr, 10));
        if (bLoggedBefore) {
            // A re-login after a reconnection: the caller is not called again.
            if (m_bEnterBackground) EnterBackground();
            PostNotice("MSG_TPSER_LOGIN_OK");
            return;
        }
        const std::string token = Field(ix, "Token");
        const std::string oid = Field(ix, "OID");
        if (!token.empty()) m_pTPSerLogin->token = token;
        if (!oid.empty()) {
            m_pTPSerLogin->oid = oid;
            Mgr().SetCloudOID(oid);
        }
        m_pTPSerLogin->retData = Text(*pAnswer, "KEY_DATA");
        if (m_bEnterBackground) EnterBackground();
    }
    SessionCallParamPtr cb = m_pTPSerLogin->cb;
    if (cb != nullptr && cb->Sel && pAnswer != nullptr) cb->Sel(pAnswer, &cb->Param);
    if (!bOk) {
        TPSerQuit();
        return;
    }
    PostNotice("MSG_TPSER_LOGIN_OK");
}

// --- Type 7 -------------------------------------------------------------------

int64_t SessionMgrBridge::TPSer2Login(const std::string& strOption, SessionCallParamPtr cb,
                                      const std::string& strClusterID) {
    if (m_pTPSer2Login != nullptr) return 0;
    m_pTPSer2Login = std::make_unique<UserLoginRecord>();
    m_pTPSer2Login->option = strOption;
    m_pTPSer2Login->cb = std::move(cb);
    return Mgr().ConnectSession(shared_from_this(), &SessionMgrBridge::OnTPSer2Notify, 7,
                                strClusterID)
               ? 7
               : 0;
}

void SessionMgrBridge::TPSer2Quit() {
    m_pTPSer2Login.reset();
    Mgr().QuitSession(7);
}

CValue SessionMgrBridge::GetTPLogin2Info() {
    return LoginInfo(m_pTPSer2Login.get(),
                     {"MobileMachineInfo", "PTOKEN", "CHANNEL", "OID", "SSOMode"}, "0");
}

void SessionMgrBridge::OnTPSer2Connected(CValue* pText) {
    if (m_pTPSer2Login == nullptr) return;
    qim::mobile::ISession* pSession = Mgr().GetSession(7);
    if (pText != nullptr) {
        if (pSession != nullptr && pSession->IsLogined()) return;
        SessionCallParamPtr cb = m_pTPSer2Login->cb;
        CValue error = CValue::Dictionary();
        error.Set("ERR_INFO", *pText);
        error.Set("CON_ERR", CValue::Integer(7));
        if (cb != nullptr && cb->Sel) cb->Sel(&error, &cb->Param);
        TPSer2Quit();
        return;
    }
    const CValue info = GetTPLogin2Info();
    IXCommon ix;
    ix.WriteInit("ACL.checkuser", kLoginBuffer);
    ix.SetItemValue("InputZH", QimKeychain::getQimIDFV(), 0);
    ix.SetItemValue("InputZHLB", "0", 0);
    ix.SetItemValue("MachineInfo", info.At(0).AsText(), 0);
    if (!m_pTPSer2Login->token.empty()) {
        ix.SetItemValue("Token", m_pTPSer2Login->token, 0);
        ix.SetItemValue("LoginType", "2", 0);
    } else {
        ix.SetItemValue("LoginType", "99", 0);
    }
    ix.SetItemValue("MobileMachineInfo", info.At(0).AsText(), 0);
    SetPushFields(ix, info.At(1).AsText());
    ix.SetItemValue("CHANNEL", info.At(2).AsText(), 0);
    const std::string oid =
        !m_pTPSer2Login->oid.empty() ? m_pTPSer2Login->oid : info.At(3).AsText();
    if (!oid.empty()) ix.SetItemValue("OID", oid, 0);
    if (!info.At(4).AsText().empty()) ix.SetItemValue("SSOMode", info.At(4).AsText(), 0);
    std::weak_ptr<SessionMgrBridge> wSelf = weak_from_this();
    auto internal = std::make_shared<SessionCallParam>();
    internal->CallBackObj = std::make_shared<int>(0);
    internal->Sel = [wSelf](CValue* pAnswer, CValue* pParam) {
        if (auto p = wSelf.lock()) p->OnTPSer2Login(pAnswer, pParam);
    };
    LoginTQLGBK("ACL.checkuser", WithAddress(Finish(ix), 7), 7, internal);
}

void SessionMgrBridge::OnTPSer2Login(CValue* pAnswer, CValue*) {
    if (m_pTPSer2Login == nullptr) return;
    IXCommon ix;
    const bool bOk = ReadCheckUser(pAnswer, ix);
    if (bOk) {
        std::string qimid = Field(ix, "QIMID");
        if (qimid.empty()) qimid = QimKeychain::getQimIDFV();
        Mgr().CommitSessionLogin(Mgr().GetSession(7), qimid.c_str(), "", Field(ix, "YYB").c_str(),
                                 std::atoi(Field(ix, "QSID").c_str()));
        Mgr().SetCloudSyncType(0);
        const std::string token = Field(ix, "Token");
        const std::string oid = Field(ix, "OID");
        if (!token.empty()) m_pTPSer2Login->token = token;
        if (!oid.empty()) m_pTPSer2Login->oid = oid;
        m_pTPSer2Login->retData = Text(*pAnswer, "KEY_DATA");
    }
    SessionCallParamPtr cb = m_pTPSer2Login->cb;
    if (cb != nullptr && cb->Sel && pAnswer != nullptr) cb->Sel(pAnswer, &cb->Param);
    if (!bOk) {
        TPSer2Quit();
        return;
    }
    PostNotice("MSG_TPSER2_LOGIN_OK");
}

// --- Guests -------------------------------------------------------------------

int64_t SessionMgrBridge::GuestLogin(int nType, SessionCallParamPtr cb) {
    IXCommon ix;
    ix.WriteInit("ACL.checkuser", kLoginBuffer);
    ix.SetItemValue("InputZH", "guest", 0);
    ix.SetItemValue("LoginType", "99", 0);
    ix.SetItemValue("SSOMode", "2", 0);
    ix.SetItemValue("CHANNEL", "2", 0);
    return LoginTQLGBK("ACL.checkuser", WithAddress(Finish(ix), nType), nType, std::move(cb));
}

int64_t SessionMgrBridge::TPHqLogin(SessionCallParamPtr cb) {
    return GuestLogin(0, std::move(cb));
}

int64_t SessionMgrBridge::TPZxLogin(SessionCallParamPtr cb) {
    return GuestLogin(9, std::move(cb));
}

}  // namespace qim::bridge
