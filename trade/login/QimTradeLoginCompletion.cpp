// The holder accounts (1122), the login's completion and its failure path,
// and the page's handler of its modal alerts.
#include <cstdlib>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/GdInfoAnswer.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "trade/login/QimTradeLoginIx.h"
#include "ui/config/CustomSetting.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;
using qim::bridge::SessionCallParam;
using qimlogin::IntOf;

namespace {

constexpr int kSelQsTag = 630;

}  // namespace

std::string QimTradeLoginControllerV2::Build1122Text(const QimTC50ClientInfo& a) const {
    const JYInputSave& in = a.inputsave;
    IXCommon ix;
    ix.WriteInit("0", 2048);
    std::optional<std::string> password = in.password();
    TWipeOnExit wipe(password);
    ix.SetItemValue2(120, in.account, 0);
    ix.SetItemValue2(134, password, 0);
    if (BrokerCode() == "BRKE" && a.mainzjzh()) ix.SetItemValue2(121, a.mainzjzh()->account, 0);
    ix.SetItemValue2(125, std::to_string(in.accoutType), 0);
    ix.SetItemValue2(123, in.account, 0);
    const int32_t nMach = m_pBridge ? m_pBridge->GetMachFlag2() : 3;
    ix.SetItemValue2(nMach == 2 || nMach == 3 ? 1235 : 1292, std::string(qimlogin::kTerminalTag),
                     0);
    ix.SetItemValue2(110, std::to_string(a.khh() ? a.khh()->wtfs : 0), 0);
    ix.SetItemValue2(361, std::string(qimlogin::kCapabilities), 0);
    ix.SetItemValue2(1207, std::string("P"), 0);
    ix.AddEOL();
    ix.SetEOR();
    return ix.GetMobIXStr().value_or("");
}

bool QimTradeLoginControllerV2::FetchGDDM(const CValue& session) {
    TK_CHECK_MAIN_THREAD(false);
    if (!m_pBridge) return false;
    const int64_t nSession = session.AsInteger();
    QimTC50ClientInfoPtr a = ClientOf(nSession);
    if (!a) return false;
    platform::TWeakPtr<QimTradeLoginControllerV2> alive(this);
    auto cb = SessionCallParam::MakeCall(
        [this, alive](CValue* pAnswer, CValue* pSession) {
            if (alive.Get()) OnGDDM(pAnswer ? *pAnswer : CValue(), pSession ? *pSession : CValue());
        },
        CValue::Integer(nSession));
    std::string text = Build1122Text(*a);
    TWipeOnExit wipe(text);
    return m_pBridge->TCJYCall5xHJob(1122, text, static_cast<int>(nSession), cb) > 0;
}

void QimTradeLoginControllerV2::OnGDDM(const CValue& d, const CValue& session) {
    TK_CHECK_MAIN_THREAD();
    QimTC50ClientInfoPtr a = ClientOf(session.AsInteger());
    if (!a) return;
    if (d.Get("ERR_CODE").AsInteger() != 0) {
        DoLoginFail(a);
        ShowLoginAlert(d.Get("ERR_INFO").AsText());
        return;
    }
    IXCommon ix;
    ix.ReadInitHttp5XStr("0", d.Get("KEY_DATA").AsText());
    if (ix.GetReturnNo() != 0) {
        DoLoginFail(a);
        ShowLoginAlert(ix.GetErrInfo(TextEncoding::kGb18030).value_or(""));
        return;
    }
    GdInfoAnswer rows = ReadGdInfoAnswer(ix);
    if (!rows.ordinary.empty())
        a->gdinfo = std::make_shared<std::vector<GDInfoPtr>>(std::move(rows.ordinary));
    if (!rows.credit.empty())
        a->xygdinfo = std::make_shared<std::vector<GDInfoPtr>>(std::move(rows.credit));
    OnEndedLogin(a);
}

void QimTradeLoginControllerV2::OnEndedLogin(const QimTC50ClientInfoPtr& client) {
    TK_CHECK_MAIN_THREAD();
    if (!m_pCore || !client) return;
    if (m_pCore->AddClient(client)) {
        DoLoginOK(client);
        return;
    }
    // The session is listed for another account: leave the busy state
    // without touching that account's session, and drop this record.
    XLOG(qim::mobile::XLOG_INFO, 0, "trade login: session %d already listed, login dropped",
         client->sessionid);
    if (m_pClient == client) m_pClient.reset();
    SetBusy(false);
    DrawYzm();
}

void QimTradeLoginControllerV2::DoLoginOK(const QimTC50ClientInfoPtr& client) {
    TK_CHECK_MAIN_THREAD();
    if (!m_pCore || !client) return;
    SetBusy(false);
    if (m_custom && m_custom->m_bsavejyzh() != 0) m_pCore->AddHistAccountInfo(*client);
    const JYInputSave& in = client->inputsave;
    m_pCore->SetActiveClientInfo(
        client->qsid, in.account.value_or(""), static_cast<uint64_t>(in.hostType),
        static_cast<uint64_t>(in.accoutType), in.virtualbranchId.value_or(""), false);
    QimTC50ClientInfoPtr a =
        m_pCore->GetClientInfo(static_cast<uint64_t>(static_cast<int64_t>(client->sessionid)));
    if (!a) a = client;
    const uint64_t nFlag = m_pCore->jyFxcpFlag;
    if ((in.hostType == 0 || in.hostType == 8) && nFlag != 0)
        a->FetchFXCPflag(*m_pCore, m_pBridge, 0);
    else if (in.hostType == 1 && nFlag >= 2)
        a->FetchFXCPflag(*m_pCore, m_pBridge, 1);
    if (uiDelegate) uiDelegate->OnLoginOK(a->mainzjzh() ? a->mainzjzh()->xyjyflag : 0);
    SendLoginOKMsg(*a);
    if (m_bmainlogin) {
        if (initHQPara) initHQPara();
    } else {
        ClearLoginInfo();
    }
}

void QimTradeLoginControllerV2::SendLoginOKMsg(const QimTC50ClientInfo& a) {
    TK_CHECK_MAIN_THREAD();
    CValue info = CValue::Dictionary(8);
    if (a.khh() && !a.khh()->account.value_or("").empty()) {
        info.Set("KHH", CValue::Text(*a.khh()->account));
    }
    if (a.khh() && !a.khh()->accountname.value_or("").empty()) {
        info.Set("Name", CValue::Text(*a.khh()->accountname));
    }
    CValue zjzh = CValue::Array();
    if (a.mainzjzh() && !a.mainzjzh()->account.value_or("").empty())
        zjzh.Append(CValue::Text(*a.mainzjzh()->account));
    if (a.subzjzh) {
        for (const ZHInfoPtr& z : *a.subzjzh)
            if (z && !z->account.value_or("").empty()) zjzh.Append(CValue::Text(*z->account));
    }
    if (zjzh.Count() > 0) info.Set("ZJZH", std::move(zjzh));
    const JYInputSave& in = a.inputsave;
    info.Set("HostType", CValue::Text(std::to_string(in.hostType)));
    info.Set("SessionID", CValue::Text(std::to_string(a.sessionid)));
    info.Set("QSID", CValue::Text(std::to_string(a.qsid)));
    info.Set("AccontType", CValue::Text(std::to_string(in.accoutType)));
    if (!in.virtualbranchId.value_or("").empty())
        info.Set("BranchID", CValue::Text(*in.virtualbranchId));
    tk::CNotificationCenter::Default().Post(qimnote::kLoginOk, nullptr, std::move(info));
}

void QimTradeLoginControllerV2::ClearLoginInfo() {
    TK_CHECK_MAIN_THREAD();
    m_password.Set(std::nullopt);
    m_strYz.clear();
    DrawYzm();
    ++m_nPasswordFocus;
    m_eFocus = EQimLoginControl::kPassword;
}

void QimTradeLoginControllerV2::DoLoginFail(const QimTC50ClientInfoPtr& client) {
    TK_CHECK_MAIN_THREAD();
    m_password.Set(std::nullopt);
    m_strYz.clear();
    if (m_pCore && client) m_pCore->QuitClientRecord(client, false);
    SetBusy(false);
    DrawYzm();
}

void QimTradeLoginControllerV2::handleResult(int32_t nResult, int32_t nTag) {
    TK_CHECK_MAIN_THREAD();
    alertFlag = false;
    if (nResult != 1) return;
    platform::TWeakPtr<QimTradeLoginControllerV2> alive(this);
    if (nTag == kSelQsTag) {
        tk::CRunLoop::Main().ScheduleTimer(0.021, false, [this, alive](tk::CTimer&) {
            if (alive.Get() && SelQsButtonClick2) SelQsButtonClick2();
        });
        return;
    }
    const std::string tag = std::to_string(nTag);
    tk::CRunLoop::Main().ScheduleTimer(0.1, false, [this, alive, tag](tk::CTimer&) {
        if (alive.Get()) dealErrorFocus(tag);
    });
}

void QimTradeLoginControllerV2::dealErrorFocus(const std::string& tag) {
    TK_CHECK_MAIN_THREAD();
    const int32_t n = IntOf(tag);
    if (n == 10 && logoutsys) logoutsys();
    if (n == 11 && GetStockChain) GetStockChain();
}
