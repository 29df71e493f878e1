// The login exchange: the account record, the connect, the channel shake
// and login request 100.
#include <cstdlib>
#include <random>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/Alert.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "trade/login/QimTradeLoginIx.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/QimHqProbe.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using qim::bridge::SessionCallParam;

QimTradeLoginControllerV2::QimTradeLoginControllerV2(QimJyCoreV2* pCore,
                                                     qim::bridge::SessionMgrBridge* pBridge,
                                                     std::shared_ptr<CustomSetting> custom)
    : shortVersion(QimHqProbe::ClientVersionText()),
      m_pCore(pCore),
      m_pBridge(pBridge),
      m_custom(std::move(custom)) {
    // A code must exist before a view shows it, because IsValidYzm refuses any input while the
    // code is empty. GenYzm is not called: no view has hooked in yet.
    NewYzmCode();
}

QimTradeLoginControllerV2::~QimTradeLoginControllerV2() = default;

std::string QimTradeLoginControllerV2::BrokerCode() const {
    return m_custom ? m_custom->m_qsjc() : std::string();
}

QimTC50ClientInfoPtr QimTradeLoginControllerV2::ClientOf(int64_t nSession) const {
    QimTC50ClientInfoPtr p =
        m_pCore ? m_pCore->GetClientInfo(static_cast<uint64_t>(nSession)) : nullptr;
    return p ? p : m_pClient;
}

// Both flags are written before BusyChanged runs, because the form reads them back inside that
// call.
void QimTradeLoginControllerV2::SetBusy(bool bBusy) {
    m_bIndicatorShown = bBusy;
    m_bLoginEnabled = !bBusy;
    if (BusyChanged) BusyChanged();
}

void QimTradeLoginControllerV2::NewYzmCode() {
    // Four random digits, drawn anew each time.
    static std::mt19937 s_random{std::random_device{}()};
    // The digits are joined as text, so leading zeros count: 0, 7, 3, 5 gives "0735", and typing
    // "735" does not match it.
    std::uniform_int_distribution<int> digit(0, 9);
    m_strYzmCode.clear();
    for (int i = 0; i < 4; ++i)
        m_strYzmCode += static_cast<char>('0' + digit(s_random));
}

void QimTradeLoginControllerV2::DrawYzm() {
    ++m_nYzmDraws;
    // The new code is drawn before the hook runs, since the hook copies YzmCode into the picture.
    NewYzmCode();
    if (GenYzm) GenYzm();
}

void QimTradeLoginControllerV2::PostPopup(const std::string& text) {
    // Shown as text by the broker message window; never an address to open.
    tk::CNotificationCenter::Default().Post(qimnote::kPopupInfo, nullptr, CValue::Text(text));
}

void QimTradeLoginControllerV2::ShowLoginAlert(const std::string& text) {
    TK_CHECK_MAIN_THREAD();
    const std::string shown = QimUtil::F(text).value_or(text);
    // Recorded before the window test, so Alerts() also holds texts that had no window to be shown
    // on.
    m_alerts.push_back(shown);
    if (window == nullptr) return;
    tk::TRef<tk::CAlert> alert = tk::MakeRef<tk::CAlert>();
    alert->SetMessageText(QimUtil::F(m_strappname).value_or(m_strappname));
    alert->SetInformativeText(shown);
    alert->SetAlertStyle(tk::kAlertStyleCritical);
    alert->AddButton(QimUtil::F(std::string("确定")).value_or("确定"));
    alert->BeginSheetModalForWindow(window, [](int) {});
}

void QimTradeLoginControllerV2::TipLoginedZh() {
    TK_CHECK_MAIN_THREAD();
    ShowLoginAlert("此账号已登录！");
}

// Starts one attempt. The choices are copied into a new record, so later changes on the form do
// not alter an attempt under way. Without a core or a bridge nothing happens and no alert is
// shown.
void QimTradeLoginControllerV2::toDoLogin(const std::string& account, const std::string& password) {
    TK_CHECK_MAIN_THREAD();
    if (!m_pCore || !m_pBridge) return;
    JYQSInfoPtr qs = m_pCore->GetQSInfo(selectQsid);
    auto client = std::make_shared<QimTC50ClientInfo>();
    client->qsid = qs ? qs->qsid : 0;
    JYInputSave& in = client->inputsave;
    in.accoutType = static_cast<int16_t>(selectAccountType);
    in.account = account;
    in.setPassword(password);
    in.hostType = static_cast<int16_t>(selectHostType);
    in.secureType = static_cast<int16_t>(selectSecureType);
    {
        std::optional<std::string> authpass = m_authpass.Get();
        TWipeOnExit wipe(authpass);
        // A missing extra secret is stored as an empty text. The plain copy lives only in this
        // block and is wiped when the block ends.
        in.setTxpassword(authpass ? std::string_view(*authpass) : std::string_view());
    }
    in.virtualbranchId = std::to_string(m_qimvirtbranchid);
    // Set before the connect is asked for, because ClientOf falls back to this record when the
    // core has none for the session.
    m_pClient = client;

    if (m_pCore->IsClientLogined(in)) {
        // An account already logged in gets no second connection. With canSameAcount it becomes
        // the active one first; the notice is shown in both cases.
        if (m_pCore->canSameAcount) {
            m_pCore->SetActiveClientInfo(client->qsid, account, static_cast<uint64_t>(in.hostType),
                                         static_cast<uint64_t>(in.accoutType),
                                         in.virtualbranchId.value_or(""), false);
        }
        TipLoginedZh();
        return;
    }
    if (selectHostType != 0 && selectHostType != 1) {
        ShowLoginAlert("不支持该交易类型!");
        return;
    }
    std::string cluster;
    // Host type 0 connects to the broker's ptjysite and 1 to its xyjysite, which is why other
    // types were refused above. An unknown broker leaves the name empty.
    if (qs) cluster = selectHostType == 0 ? qs->ptjysite : qs->xyjysite;
    platform::TWeakPtr<QimTradeLoginControllerV2> alive(this);
    auto cb = SessionCallParam::MakeCall([this, alive](CValue* pError, CValue* pSession) {
        if (alive.Get()) OnConnected(pError, pSession ? *pSession : CValue());
    });
    const int64_t nId = m_pBridge->TCJYConnectSession(cb, cluster);
    if (nId > 0) {
        // The number ties the record to its session; Send100Login looks the account up by it. The
        // page turns busy only here, so a refused connect leaves the login button enabled.
        client->sessionid = static_cast<int32_t>(nId);
        SetBusy(true);
        return;
    }
    ShowLoginAlert("交易连接失败！");
}

// Serves the first connect as well as later drops and returns of the same link. An error on a
// session the core does not hold ends the attempt; on a held session it only informs the user.
void QimTradeLoginControllerV2::OnConnected(const CValue* pError, const CValue& session) {
    TK_CHECK_MAIN_THREAD();
    if (!m_pBridge || !m_pCore) return;
    const int64_t nSession = session.AsInteger();
    QimTC50ClientInfoPtr client = ClientOf(nSession);
    if (pError != nullptr) {
        const std::string error = pError->AsText();
        if (!m_pCore->HaveThisClient(static_cast<uint64_t>(nSession))) {
            m_pBridge->TCJYSessionQuit(static_cast<int>(nSession));
            SetBusy(false);
            ShowLoginAlert(error);
        } else if (client && client->m_bconlogflag) {
            // Cleared before posting, so repeated errors of one drop give a single message until
            // the flag is set again.
            client->m_bconlogflag = false;
            const std::string zjzh =
                client->mainzjzh() ? client->GetFormatComboZjzh(BrokerCode(), *client->mainzjzh())
                                   : std::string();
            PostPopup(zjzh + "的交易连接已断开!\r错误信息:" + error);
        }
        return;
    }
    if (!client) return;
    const std::string ip = m_pBridge->GetInternetIP(static_cast<int>(nSession));
    if (!ip.empty()) {
        if (m_custom) m_custom->setStrinternetip(ip);
        m_pBridge->SetInterNetIp(ip);
    }
    // With the shake switched on, request 100 waits for OnSSLShake; otherwise it is sent at once.
    if (m_custom && m_custom->m_bjysslShake() != 0) {
        platform::TWeakPtr<QimTradeLoginControllerV2> alive(this);
        auto cb = SessionCallParam::MakeCall(
            [this, alive](CValue* pAnswer, CValue* pSession) {
                if (alive.Get())
                    OnSSLShake(pAnswer ? *pAnswer : CValue(), pSession ? *pSession : CValue());
            },
            CValue::Integer(nSession));
        if (m_pBridge->Call5xhSSLTouch(static_cast<int>(nSession), cb) <= 0) {
            // No answer will come: the attempt ends here instead of staying busy.
            DoLoginFail(client);
            ShowLoginAlert("交易连接失败！");
        }
        return;
    }
    if (!Send100Login(client, CValue::Integer(nSession),
                      static_cast<uint64_t>(EQimLoginStage::kLogin))) {
        DoLoginFail(client);
        ShowLoginAlert("交易连接失败！");
    }
}

void QimTradeLoginControllerV2::OnSSLShake(const CValue& answer, const CValue& session) {
    TK_CHECK_MAIN_THREAD();
    const int64_t nSession = session.AsInteger();
    QimTC50ClientInfoPtr client = ClientOf(nSession);
    if (!client) return;
    // A nonzero ERR_CODE ends the attempt with the text from the answer; only after a good shake
    // is request 100 sent.
    if (answer.Get("ERR_CODE").AsInteger() != 0) {
        DoLoginFail(client);
        ShowLoginAlert(answer.Get("ERR_INFO").AsText());
        return;
    }
    if (!Send100Login(client, CValue::Integer(nSession),
                      static_cast<uint64_t>(EQimLoginStage::kLogin))) {
        DoLoginFail(client);
        ShowLoginAlert("交易连接失败！");
    }
}

// Builds the text without sending it. bHeld says that the core already holds the session, as after
// a link that came back, and adds field 1214.
std::string QimTradeLoginControllerV2::Build100Text(const QimTC50ClientInfo& c, bool bHeld) const {
    const JYInputSave& in = c.inputsave;
    IXCommon ix;
    ix.WriteInit("0", 2048);
    std::optional<std::string> password = in.password();
    // Security type 0 gives no value, so field 1211 is left out; with any other type it is
    // written, even when the secret is empty.
    std::optional<std::string> txpassword =
        selectSecureType != 0 ? std::optional<std::string>(in.txpassword().value_or(""))
                              : std::nullopt;
    TWipeOnExit wipe(password, txpassword);
    ix.SetItemValue2(120, in.account, 0);
    ix.SetItemValue2(134, password, 0);
    ix.SetItemValue2(125, std::to_string(in.accoutType), 0);
    ix.SetItemValue2(123, in.account, 0);
    // The same choice is made for TCJYSetCliType in Send100Login; change both together.
    ix.SetItemValue2(1206, std::string(BrokerCode() == "BRW" ? "20" : "39"), 0);
    if (bHeld) ix.SetItemValue2(1214, std::string("1"), 0);
    const int32_t nMach = m_pBridge ? m_pBridge->GetMachFlag2() : 3;
    // Flags 2 and 3 put the tag into field 1235, others into 1292. Without a bridge 3 is assumed,
    // hence 1235.
    ix.SetItemValue2(nMach == 2 || nMach == 3 ? 1235 : 1292, std::string(qimlogin::kTerminalTag),
                     0);
    const std::string& version = shortVersion;
    // An empty version leaves field 1203 out, while field 1300 below is written in either case.
    if (!version.empty()) ix.SetItemValue2(1203, version, 0);
    ix.SetItemValue2(1210, std::to_string(in.secureType), 0);
    if (txpassword) ix.SetItemValue2(1211, txpassword, 0);
    ix.SetItemValue2(138, std::string(), 0);
    ix.SetItemValue2(1300, version, 0);
    ix.SetItemValue2(361, std::string(qimlogin::kCapabilities), 0);
    ix.AddEOL();
    ix.SetEOR();
    return ix.GetMobIXStr().value_or("");
}

bool QimTradeLoginControllerV2::Send100Login(const QimTC50ClientInfoPtr& client,
                                             const CValue& session, uint64_t nStage) {
    TK_CHECK_MAIN_THREAD(false);
    if (!client || !m_pBridge || !m_pCore) return false;
    const int nSession = static_cast<int>(session.AsInteger());
    // Looked up before sending, as the answer's handler must know whether the session was held
    // when the request left.
    QimTC50ClientInfoPtr held =
        m_pCore->GetClientInfo(static_cast<uint64_t>(static_cast<int64_t>(client->sessionid)));
    CValue param = CValue::Array(4);
    // OnLoginJy receives these by position: session, stage, held flag, branch of the held account.
    // Keep the order when adding a value.
    param.Append(CValue::Integer(nSession));
    param.Append(CValue::Integer(static_cast<int64_t>(nStage)));
    param.Append(CValue::Bool(held != nullptr));
    param.Append(CValue::Text(held && held->khh() ? held->khh()->branchId.value_or("") : ""));
    platform::TWeakPtr<QimTradeLoginControllerV2> alive(this);
    auto cb = SessionCallParam::MakeCall(
        [this, alive](CValue* pAnswer, CValue* pParam) {
            if (alive.Get()) OnLoginJy(pAnswer ? *pAnswer : CValue(), pParam ? *pParam : CValue());
        },
        param);

    // Branch and client type are set on the session before request 100 goes out on it. A branch
    // text of "1" gives 1, an empty one 0.
    m_pBridge->TCJYSetBranchID(
        static_cast<uint64_t>(std::atoll(client->inputsave.virtualbranchId.value_or("").c_str())),
        nSession);
    m_pBridge->TCJYSetCliType(BrokerCode() == "BRW" ? "20" : "39", nSession);
    // The terminal information is asked for as the login's; the request
    // carries only the tag.
    (void)m_pCore->GetJY1292(client->qsid, static_cast<uint64_t>(nSession));
    std::string text = Build100Text(*client, held != nullptr);
    // The text contains the passwords, so it is wiped on leaving, whether or not the bridge took
    // the request.
    TWipeOnExit wipe(text);
    return m_pBridge->TCJYCall5xHCheck(100, text, nSession, cb) > 0;
}
