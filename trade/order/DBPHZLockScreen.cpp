/*
 * Asks the trading centre to confirm a counterpart account and hands the verified holder records
 * to the order page. A click on the button or Enter in a field stores the input in saveDate and
 * sends a holder lookup; for BRKF the lookup without input first fetches an account list, whose
 * answer starts the holder lookup. An answer comes back through the session bridge, is checked
 * against the bound client, parsed, and posted as a notification that the screen itself observes.
 * Requests and answers both depend on m_pclient, so a client must be bound before anything is
 * sent, and dropping it also silences late answers.
 */
#include "trade/order/DBPHZLockScreen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/LogFile.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Font.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/WtAnswerParams.h"
#include "trade/order/OrderViewShared.h"
#include "trade/order/TradeKinds.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/IXCommon.h"
#include "ui/util/skin/QimColorSet.h"

using namespace order_view;

namespace {

// OnReceiveData posts under this name and the constructor observes it, so the two halves of the
// answer path meet only through this constant.
constexpr const char* kMsgRecvDbp = "MSG_RECV_DBP";
constexpr const char* kAllAccounts = qimnote::kQuitAllAccountsText;
constexpr double kLabelFont = 16;

tk::TRef<tk::CTextField> MakeLabel(tk::CView& parent, const tk::CRect& frame,
                                   const std::string& text) {
    auto label = tk::MakeRef<tk::CTextField>(frame);
    label->SetEditable(false);
    label->SetBordered(false);
    label->SetDrawsBackground(false);
    label->SetFont(tk::SystemFont(kLabelFont));
    label->SetAlignment(tk::kAlignCenter);
    label->SetStringValue(text);
    parent.AddSubview(label.get());
    return label;
}

// Empties a password field so that the typed bytes do not stay behind in
// the field's buffer: the same number of zeros is written over them first.
void WipeField(tk::CTextField& field) {
    const size_t nTyped = field.StringValue().size();
    if (nTyped > 0) field.SetStringValue(std::string(nTyped, '\0'));
    field.SetStringValue("");
}

}  // namespace

// The settings are fetched before Qsjc() is first asked, because the broker code decides whether
// the hint label is made. With a null sdk the screen is still built, but m_SessionMgrPro stays
// null and sendTradeQueryData then sends nothing.
DBPHZLockScreen::DBPHZLockScreen(const tk::CRect& data, QIMCoreSDKDelegate* sdk) : tk::CView(data) {
    m_sdkdelegate = sdk;
    if (sdk != nullptr) {
        if (QimCore* pHub = QimCore::sharedInstanceios(sdk)) {
            m_custom = pHub->GetCustomSetting();
            m_SessionMgrPro = pHub->GetSessionMgr();
        }
    }
    OnUserLogin();
    saveDate = std::make_unique<DateSave>();
    SetBackgroundColor(tk::CColor::Clear());

    const double w = data.size.width, h = data.size.height;
    // The view is unflipped, so y grows upwards and smaller values lie lower. For h = 400, y0 is
    // 280: the account row sits at 280, the password row below it at 240, the button at 200 and
    // the hint at 100. SetFrame later places the same rows from 0.6 of the height.
    const double y0 = 0.7 * h;
    nameLabel1 = MakeLabel(*this, tk::CRect(w / 2 - 130, y0, 120, 20), "普通资金账号: ");
    ptGDDMText = tk::MakeRef<CustonTextField>(tk::CRect(w / 2, y0, 130, 30));
    ptGDDMText->SetEditable(true);
    ptGDDMText->SetDrawsBackground(false);
    ptGDDMText->SetBordered(true);
    ptGDDMText->SetTextColor(tk::CColor::Black());
    ptGDDMText->setFocusDelegate(this);
    AddSubview(ptGDDMText.get());
    nameLabel2 = MakeLabel(*this, tk::CRect(w / 2 - 130, y0 - 40, 120, 20), "普通账号密码: ");
    passwordText = tk::MakeRef<CustomSecureTextField>(tk::CRect(w / 2, y0 - 40, 130, 30));
    passwordText->SetEditable(true);
    passwordText->SetDrawsBackground(true);
    passwordText->SetBackgroundColor(tk::CColor::White(1));
    passwordText->SetBordered(true);
    passwordText->SetTextColor(tk::CColor::Black());
    passwordText->setFocusDelegate(this);
    AddSubview(passwordText.get());
    doneButton = tk::MakeRef<tk::CButton>(tk::CRect(w / 2, y0 - 80, 80, 30), "确定");
    doneButton->SetBordered(true);
    doneButton->SetAction([this](tk::CControl*) { doneButtonClick(); });
    AddSubview(doneButton.get());
    const std::string qsjc = Qsjc();
    // The hint says that both inputs may be left empty, which doneButtonClick refuses for BRKG. An
    // empty broker code, as without settings, does get the hint.
    if (qsjc != "BRKF" && qsjc != "BRKG") {
        tf_info = MakeLabel(*this, tk::CRect(w / 2 - 120, y0 - 180, 240, 60),
                            "可以无需输入账号和密码，直接点击确定进入下一步操作");
        tf_info->SetTextColor(tk::CColor::Rgb(1, 0, 0));
    }

    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    static const std::string kAppearance = tk::kAppearanceChangedNotification;
    static const std::string kRecv = kMsgRecvDbp;
    static const std::string kQuit = qimnote::kLoginQuit;
    center.AddObserver(this, kAppearance, nullptr,
                       [this](const tk::CNotification&) { ProcessDarkMode(); });
    // The observer above reports only later appearance changes, so the colours are applied once
    // here for the current state.
    changeScheme();
    ProcessDarkMode();
    center.AddObserver(this, kRecv, this,
                       [this](const tk::CNotification& n) { OnReceiveData1(n); });
    // Registered without a sender object, unlike the answer observer; OnQuitJy decides by the
    // content of the notification.
    center.AddObserver(this, kQuit, nullptr, [this](const tk::CNotification& n) { OnQuitJy(n); });
}

DBPHZLockScreen::~DBPHZLockScreen() {
    // The observer callbacks capture a bare this, so they are withdrawn before any member goes.
    tk::CNotificationCenter::Default().RemoveObserver(this);
    // The controls may outlive the screen in a view tree someone else holds.
    if (ptGDDMText) ptGDDMText->setFocusDelegate(nullptr);
    if (passwordText) {
        passwordText->setFocusDelegate(nullptr);
        WipeField(*passwordText);
    }
    // The button's action also captures a bare this; a click after the screen is gone would
    // otherwise call into freed memory.
    if (doneButton) doneButton->SetAction(nullptr);
}

std::string DBPHZLockScreen::Qsjc() const {
    // Without settings the code is empty and matches no broker, so callers take their general
    // branch: no required input, and field 298 for the account.
    return m_custom ? m_custom->m_qsjc() : std::string();
}

void DBPHZLockScreen::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    const double w = frame.size.width, h = frame.size.height;
    const double y1 = 0.6 * h;
    // The inputs start at the middle and keep 10 points free on the right: w = 240 gives min(130,
    // 110) = 110, while w = 400 gives the full 130.
    const double fInput = std::min(130.0, w / 2 - 10);
    if (nameLabel1) nameLabel1->SetFrame(tk::CRect(w / 2 - 120, y1, 120, 25));
    if (ptGDDMText) ptGDDMText->SetFrame(tk::CRect(w / 2, y1, fInput, 30));
    if (nameLabel2) nameLabel2->SetFrame(tk::CRect(w / 2 - 120, y1 - 40, 120, 25));
    if (passwordText) passwordText->SetFrame(tk::CRect(w / 2, y1 - 40, fInput, 30));
    if (doneButton) doneButton->SetFrame(tk::CRect(w / 2 + 25, y1 - 80, 80, 30));
    if (tf_info) tf_info->SetFrame(tk::CRect(w / 2 - 120, y1 - 180, std::min(240.0, w - 10), 60));
}

void DBPHZLockScreen::changeScheme() {
    const tk::CColor text = QimColorSet::sharedInstance().GetColor("GGBAR", "BtnTxtColor");
    for (tk::CTextField* p : {nameLabel1.get(), nameLabel2.get()})
        if (p != nullptr) p->SetTextColor(text);
    if (doneButton) {
        doneButton->SetTextColor(tk::CColor::Rgb255(115, 149, 194));
        doneButton->SetAlignment(tk::kAlignCenter);
    }
}

void DBPHZLockScreen::ProcessDarkMode() {
    const bool bDark = tk::IsDarkAppearance();
    for (tk::CTextField* p : {static_cast<tk::CTextField*>(ptGDDMText.get()),
                              static_cast<tk::CTextField*>(passwordText.get())}) {
        if (p == nullptr) continue;
        // The text of both inputs is black, so a dark appearance needs a white background behind
        // it. In light mode the account field goes transparent again, while the password field
        // keeps drawing its background.
        p->SetDrawsBackground(bDark || p == passwordText.get());
        if (bDark) p->SetBackgroundColor(tk::CColor::White(1));
    }
}

// The tag is ignored: Enter in either input counts as a click on the button. The focus leaves the
// field first, provided the button is in a window.
void DBPHZLockScreen::getEnter(int) {
    if (doneButton && doneButton->Window() != nullptr)
        doneButton->Window()->MakeFirstResponder(doneButton.get());
    doneButtonClick();
}

void DBPHZLockScreen::ShowAlert(const std::string& text) {
    m_alerts.push_back(text);
    tk::TRef<tk::CAlert> alert = tk::CAlert::AlertWithMessage("提示", "确定", "", "", text);
    // RunModal returns only when the box is closed, and another box may open meanwhile. If B opens
    // over A, outer holds A during B and is put back afterwards; when A closes, the member returns
    // to null.
    tk::TRef<tk::CAlert> outer = m_pShownAlert;
    m_pShownAlert = alert;
    alert->RunModal();
    m_pShownAlert = outer;
}

void DBPHZLockScreen::doneButtonClick() {
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) pCore->UpdateOperTime();
    const std::string account = ptGDDMText ? ptGDDMText->StringValue() : std::string();
    const bool bPassword = passwordText && !passwordText->StringValue().empty();
    // Only BRKG is stopped for missing input. For the other brokers empty texts go on to the
    // lookup.
    if (Qsjc() == "BRKG") {
        if (account.empty()) {
            ShowAlert("请输入普通资金账号!");
            return;
        }
        if (!bPassword) {
            ShowAlert("请输入普通账号密码!");
            return;
        }
    }
    saveDate->DBPHZ_dfkhh = account;
    // Sealed straight from the field (no plain copy); the typed password is
    // not kept in the field once it is taken.
    if (passwordText) {
        saveDate->setDBPHZ_dfmm(std::string_view(passwordText->StringValue()));
        // Wiped only after saveDate has taken the password. If the lookup is refused, the password
        // must be typed again, while the account text stays in its field.
        WipeField(*passwordText);
    } else {
        saveDate->setDBPHZ_dfmm("");
    }
    sendTradeQueryData(kHolderLookup);
}

void DBPHZLockScreen::doneButtonClick2() {
    saveDate->DBPHZ_dfkhh = "";
    saveDate->setDBPHZ_dfmm("");
    // Binds the client that is active now, since sendTradeQueryData refuses one that differs from
    // the active one.
    OnUserLogin();
    sendTradeQueryData(Qsjc() == "BRKF" ? kAccountLookup : kHolderLookup);
}

void DBPHZLockScreen::sendTradeQueryData(int16_t nIndex) {
    if (!m_pclient) return;
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const QimTC50ClientInfoPtr active =
        pCore != nullptr ? pCore->GetActiveClient(kCreditHost) : QimTC50ClientInfoPtr();
    // No active client at all drops the binding. If another client is active, the binding stays
    // but nothing is sent, so a lookup cannot go out under a different login.
    if (!active) {
        m_pclient.reset();
        return;
    }
    if (active != m_pclient || !active->m_bconlogflag || m_SessionMgrPro == nullptr) return;
    if (nIndex != kHolderLookup && nIndex != kAccountLookup) return;
    const auto nSession = static_cast<uint64_t>(m_pclient->sessionid);
    // pCore needs no test here: active is non-null only when it came from pCore.
    std::unique_ptr<IXCommon> ix = pCore->Create5XCommon2(nSession, kCreditHost);
    if (!ix) return;
    uint64_t nFunction = 0;
    if (nIndex == kHolderLookup) {
        nFunction = 1122;
        ix->SetItemValue2(113, std::string("1"), 0);
        ix->SetItemValue2(110, std::string("7"), 0);
        ix->SetItemValue2(Qsjc() == "BRKE" ? 243 : 298, saveDate->DBPHZ_dfkhh.value_or(""), 0);
        std::optional<std::string> password = saveDate->DBPHZ_dfmm();
        // A missing password is sent as an empty text, so field 158 is written in either case.
        if (!password) password.emplace();
        // Field 158 is a password field: the trading stack protects it.
        ix->SetItemValue2(158, password, 0);
        clibWipe(*password);
    } else {
        nFunction = 140;
        ix->SetItemValue2(113, std::string("5"), 0);
    }
    if (!menuFeatureID.empty()) ix->SetItemValue2(362, menuFeatureID, 0);
    ix->AddEOL();
    ix->SetEOR();
    OptText text = ix->GetMobIXStr();
    if (!text) return;
    platform::CValue param = platform::CValue::Dictionary();
    // Both entries come back as pOption with the answer: INDEX tells OnReceiveData1 which lookup
    // was answered, for example "125" for the holder lookup, and SESSIONID lets OnReceiveData
    // match the client.
    param.AppendTextEntry("INDEX", std::to_string(nIndex));
    param.AppendTextEntry("SESSIONID", std::to_string(m_pclient->sessionid));
    // The record keeps the screen alive until its answer is delivered.
    tk::TRef<DBPHZLockScreen> self(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [self](platform::CValue* pAnswer, platform::CValue* pOption) {
            self->OnReceiveData(pAnswer, pOption);
        },
        std::move(param));
    clibLogFile("lock screen: function %llu, tag %d, session %d\n",
                static_cast<unsigned long long>(nFunction), nIndex, m_pclient->sessionid);
    m_SessionMgrPro->TCJYCall5xHJob(nFunction, *text, m_pclient->sessionid, std::move(cb));
    // The request text holds the password in the clear.
    clibWipe(*text);
}

void DBPHZLockScreen::OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption) {
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    int64_t nSession = 0;
    // The session must still resolve to the bound client, so an answer arriving after a logout or
    // a change of client is dropped without a message. The sign is tested before the cast, because
    // -1 would turn into a huge unsigned id.
    if (pCore == nullptr || !m_pclient ||
        !wtanswer::ReadInt(wtanswer::ParamText(pOption, "SESSIONID"), &nSession) || nSession < 0 ||
        pCore->GetClientInfo(static_cast<uint64_t>(nSession)) != m_pclient)
        return;
    auto parsed = std::make_shared<ParseRecv>();
    parsed->parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    // A timed-out answer ends here: no box is shown and the customer can start the lookup again.
    if (wtanswer::IsTimeOutAnswer(*parsed)) return;
    tk::CUserInfo info;
    info["RESULT"] = std::move(parsed);
    info["INDEX"] = wtanswer::ParamText(pOption, "INDEX");
    tk::CNotificationCenter::Default().Post(kMsgRecvDbp, this, std::move(info));
}

void DBPHZLockScreen::OnReceiveData1(const tk::CNotification& n) {
    if (n.object != this) return;
    const std::shared_ptr<ParseRecv> parsed = RelayedResult(n);
    if (!parsed) return;
    int64_t nIndex = 0;
    if (!wtanswer::ReadInt(n.Text("INDEX"), &nIndex)) return;
    if (nIndex == kAccountLookup) {
        // The list holds accounts separated by commas and the first is taken: "111,222" gives
        // "111", and a text without a comma is taken whole. A failed or empty list leaves the
        // account as it was, and the holder lookup follows all the same.
        if (parsed->bsucflag && parsed->nrownum > 0) {
            const std::string list = parsed->getFieldData(0, 149);
            const std::string first = list.substr(0, list.find(','));
            if (!list.empty()) saveDate->DBPHZ_dfkhh = first;
        }
        sendTradeQueryData(kHolderLookup);
        return;
    }
    if (nIndex != kHolderLookup) return;
    if (!parsed->bsucflag) {
        ShowAlert(parsed->psErrorData.value_or(""));
        return;
    }
    // Success without rows is a case of its own, because psErrorData is shown only for a refusal.
    // Either way the delegate is not called and the screen stays.
    if (parsed->nrownum <= 0) {
        ShowAlert("没有查到对应的股东代码,请重新输入账户和密码");
        return;
    }
    platform::CValue records = platform::CValue::Array();
    for (int32_t i = 0; i < parsed->nrownum; ++i) {
        const int64_t nKind = WtLeadingInt(parsed->getFieldData(i, 125));
        // A row is kept when field 125 reads 0 or 1 and field 281 reads 0. Of the pairs (0, 0),
        // (1, 0), (2, 0) and (0, 1), the first two pass. If no row passes, the delegate still gets
        // an empty array.
        if ((nKind != 0 && nKind != 1) || WtLeadingInt(parsed->getFieldData(i, 281)) != 0) continue;
        platform::CValue record = platform::CValue::Dictionary();
        record.AppendTextEntry("gddm", parsed->getFieldData(i, 123));
        record.AppendTextEntry("zjzh", parsed->getFieldData(i, 121));
        record.AppendTextEntry("zhlb", parsed->getFieldData(i, 125));
        record.AppendTextEntry("xw", parsed->getFieldData(i, 173));
        records.Append(std::move(record));
    }
    // Tested before the password is unsealed, so no plain copy is made when nobody would receive
    // it.
    if (m_pTradeDelegate == nullptr) return;
    // A sealed copy for the order page; the holder's plain text goes at once.
    std::optional<std::string> plain = saveDate->DBPHZ_dfmm();
    const JySecretText password(plain);
    if (plain) clibWipe(*plain);
    // Kept as the last step, because the order page may take the screen away during this call.
    m_pTradeDelegate->tradeDBPHZunlockscreen(records, saveDate->DBPHZ_dfkhh.value_or(""), password);
}

// The binding becomes null when there is no trade core or no active credit client;
// sendTradeQueryData then returns at its first test.
void DBPHZLockScreen::OnUserLogin() {
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    m_pclient = pCore != nullptr ? pCore->GetActiveClient(kCreditHost) : QimTC50ClientInfoPtr();
}

bool DBPHZLockScreen::IsQuitOfAllAccounts(const tk::CNotification& n) {
    // The text may be the notification's data itself or its "OBJECT" entry. The kind is tested
    // before AsText, so data of another shape counts as no match.
    const platform::CValue& v =
        n.data.Kind() == platform::ValueKind::kText ? n.data : n.data.Get("OBJECT");
    return v.Kind() == platform::ValueKind::kText && v.AsText() == kAllAccounts;
}

void DBPHZLockScreen::OnQuitJy(const tk::CNotification& n) {
    // The logout of a single account leaves the input and the binding untouched.
    if (IsQuitOfAllAccounts(n)) cleanscreen3();
}

void DBPHZLockScreen::cleanscreen3() {
    if (ptGDDMText) ptGDDMText->SetStringValue("");
    if (passwordText) WipeField(*passwordText);
    saveDate->setDBPHZ_dfmm(std::nullopt);
    // From here on requests are not sent and answers still under way are dropped, until
    // OnUserLogin or setM_pclient binds a client again.
    m_pclient.reset();
}
