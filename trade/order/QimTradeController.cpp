/*
 * Hosts one order form and decides what reaches it. LoadView makes the bare view and starts the
 * observations; ViewDidLoad then builds the form from the run tag and, for one kind of trade, a
 * lock screen that covers it. Codes arrive by direct call or by notification, pass checks on
 * visibility or on the item, and end in the form's SetZqInfo. The form's alpha is shared state: 0
 * means covered by the lock screen, and the code checks read it. Most relays test the form for
 * null, since they can be called before the view has loaded.
 */
#include "trade/order/QimTradeController.h"

#include "trade/order/TradeKinds.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr const char* kNotifyZqdmChange = "NOTIFY_ZQDM_CHANGE";
constexpr const char* kNotifyZjgfZqdmChange = "NOTIFY_ZJGF_ZQDM_CHANGE";
constexpr const char* kNotifyZjgfTabZqdmChange = "NOTIFY_ZJGF_TAB_ZQDM_CHANGE";
constexpr const char* kMenuFeatureIdKey = "menuFeatureID";
// The host type a run tag of fewer than three components compares with.
constexpr int32_t kNoHostType = -999;

// A parent or a window is enough, so a page inside a detached parent still counts.
bool InTree(const tk::CView* pView) {
    return pView != nullptr && (pView->Superview() != nullptr || pView->Window() != nullptr);
}

}  // namespace

QimTradeController::QimTradeController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param), m_appDelegate(init.sdk) {}

// The observer callbacks hold a bare pointer to this page, so they must be removed before it goes.
// The form's own observations are removed by its address while the page still holds it.
QimTradeController::~QimTradeController() {
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    for (uint64_t nToken : m_observerTokens)
        center.Remove(nToken);
    if (m_pWtView) center.RemoveObserver(m_pWtView.get());
}

// The width and height are read here and in ViewDidLoad, so setM_fwtwidth and setM_fwtheight
// affect the initial size only if called before the view loads.
void QimTradeController::LoadView() {
    auto view = tk::MakeRef<tk::CView>(tk::CRect(0, 0, m_fwidth, m_fheight));
    view->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("TradeBar", "BackColor"));
    SetView(view.get());
    m_pWtView = nullptr;
    if (m_appDelegate != nullptr) {
        if (QimCore* pHub = QimCore::sharedInstanceios(m_appDelegate)) {
            // Stays null without a delegate or hub. Qsjc() then gives an empty text, which matches
            // no broker code, so the lock screen is used in its ordinary, typed form.
            m_custom = pHub->GetCustomSetting();
        }
    }
    m_bappearflag = false;
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    auto add = [&](const char* pszName, void (QimTradeController::*fn)(const tk::CNotification&)) {
        m_observerTokens.push_back(center.AddObserver(
            this, pszName, nullptr, [this, fn](const tk::CNotification& n) { (this->*fn)(n); }));
    };
    add(qimnote::kLoginOk, &QimTradeController::OnLoginSuc);
    add(kNotifyZqdmChange, &QimTradeController::OnNotifyChangeZqdm);
    add(kNotifyZjgfZqdmChange, &QimTradeController::OnNotifyChangeZqdm1);
    add(kNotifyZjgfTabZqdmChange, &QimTradeController::OnNotifyChangeZqdm1);
}

CWtRunTag QimTradeController::RunTag() const {
    return ReadWtRunTag(qimitem::Text(m_item, qimitem::kRunTag));
}

// The prefix depends on a flag of the form, so this is called after the form is made; earlier it
// would give "MAC". A feature id "12" becomes "PC.12" or "MAC.12".
std::string QimTradeController::MenuFeatureID() const {
    const std::string& feature = qimitem::Text(m_item, kMenuFeatureIdKey);
    if (feature.empty()) return "";
    const bool bPc = m_appDelegate != nullptr && m_pWtView &&
                     m_appDelegate->IsPcKcbMode(m_pWtView->IsBjsOrXsbFlag());
    return std::string(bPc ? "PC" : "MAC") + "." + feature;
}

void QimTradeController::ViewDidLoad() {
    const CWtRunTag tag = RunTag();
    tk::CView* pPage = View();
    // If the view loads again, the former form leaves the page before its replacement is added.
    if (m_pWtView) m_pWtView->RemoveFromSuperview();
    m_pWtView = tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, m_fwidth, m_fheight), m_appDelegate,
                                          tag.ntag, tag.tradeTypes, tag.hostType,
                                          qimitem::Text(m_item, qimitem::kItemID), tag.zqsgflag);
    m_pWtView->setVcdelegate(vcdelegate);
    m_pWtView->setMenuFeatureID(MenuFeatureID());
    m_pWtView->setM_dbpDelegate(this);
    pPage->AddSubview(m_pWtView.get());
    m_pWtView->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
    m_pWtView->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, 0);
    m_pWtView->AddLayoutRule(tk::kEdgeWidth, pPage, tk::kEdgeWidth, 0);
    m_pWtView->AddLayoutRule(tk::kEdgeHeight, pPage, tk::kEdgeHeight, 0);

    // Collateral transfer on a credit account asks for the counterpart.
    m_dbphzlockview = nullptr;
    const std::string qsjc = Qsjc();
    // All three conditions must hold for a lock screen to exist; otherwise m_dbphzlockview stays
    // null, and the lock screen methods test for that.
    if (tag.tradeTypes != wtkind::kTypeDbphz || tag.hostType != 1 || qsjc == "BRKC") return;
    m_dbphzlockview = tk::MakeRef<DBPHZLockScreen>(tk::CRect(), m_appDelegate);
    m_dbphzlockview->setTradeDelegate(this);
    m_dbphzlockview->setMenuFeatureID(m_pWtView->menuFeatureID);
    // For these brokers the screen is never put on the page: it only runs the lookup, and the form
    // stays visible. The delegate and feature id are set first because the lookup can start here.
    if (IsInputFreeBroker()) {
        m_dbphzlockview->doneButtonClick2();
    } else {
        CoverWithLockScreen();
    }
}

std::string QimTradeController::Qsjc() const {
    return m_custom ? m_custom->m_qsjc() : std::string();
}

bool QimTradeController::IsInputFreeBroker() const {
    const std::string qsjc = Qsjc();
    for (const char* psz : {"BRKB", "BRKE", "BRKA", "BRKD", "BRKF"})
        if (qsjc == psz) return true;
    return false;
}

// Hides the form and lays the lock screen over the page. Calling it while the screen is already up
// adds no second set of layout rules.
void QimTradeController::CoverWithLockScreen() {
    if (!m_dbphzlockview || !m_pWtView) return;
    tk::CView* pPage = View();
    // Besides hiding the form, alpha 0 makes IsShownForCodes false, so NOTIFY_ZQDM_CHANGE is
    // ignored while the screen is up.
    m_pWtView->SetAlpha(0);
    // The covered form lets the keys go, so that the screen's fields get them.
    if (tk::CWindow* pWindow = pPage->Window()) {
        // The first responder need not be a view; the cast then gives null and the focus is left
        // alone.
        auto* pFirst = dynamic_cast<tk::CView*>(pWindow->FirstResponder());
        if (pFirst != nullptr && pFirst->IsDescendantOf(m_pWtView.get()))
            pWindow->MakeFirstResponder(nullptr);
    }
    if (m_dbphzlockview->Superview() == pPage) return;
    m_dbphzlockview->RemoveFromSuperview();
    pPage->AddSubview(m_dbphzlockview.get());
    m_dbphzlockview->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
    m_dbphzlockview->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, 0);
    m_dbphzlockview->AddLayoutRule(tk::kEdgeWidth, pPage, tk::kEdgeWidth, 0);
    m_dbphzlockview->AddLayoutRule(tk::kEdgeHeight, pPage, tk::kEdgeHeight, 0);
}

// The form receives the counterpart's data before it is shown again. For input-free brokers the
// method ends there, as nothing was covered.
void QimTradeController::tradeDBPHZunlockscreen(const platform::CValue& gddms,
                                                const std::string& ptzh, const JySecretText& ptmm) {
    if (Qsjc() == "BRKC" || !m_pWtView) return;
    m_pWtView->getDBPHZGDDMData(gddms, ptzh, ptmm);
    if (IsInputFreeBroker()) return;
    m_pWtView->SetAlpha(1);
    if (m_dbphzlockview) m_dbphzlockview->RemoveFromSuperview();
}

void QimTradeController::SwitchDbpLockScreen() {
    if (Qsjc() == "BRKC" || !m_dbphzlockview) return;
    if (IsInputFreeBroker()) {
        m_dbphzlockview->doneButtonClick2();
        return;
    }
    CoverWithLockScreen();
}

// Uncovers the form without giving it counterpart data; does nothing unless the screen is in a
// view.
void QimTradeController::SwitchDbpLockScreen2() {
    if (!m_dbphzlockview || !m_pWtView || m_dbphzlockview->Superview() == nullptr) return;
    m_pWtView->SetAlpha(1);
    m_dbphzlockview->RemoveFromSuperview();
}

void QimTradeController::ViewDidAppear() {
    m_bappearflag = true;
    // The lock screen's appearing does nothing of its own.
    if (m_pWtView) m_pWtView->viewDidAppear();
}

void QimTradeController::ViewDidDisappear() {
    m_bappearflag = false;
    if (m_pWtView) m_pWtView->viewDidDisappear();
}

void QimTradeController::changeScheme() {
    // A page not yet loaded needs nothing here, since LoadView reads the current colour itself.
    if (IsViewLoaded()) {
        View()->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("TradeBar", "BackColor"));
    }
    if (m_dbphzlockview) m_dbphzlockview->changeScheme();
    if (m_pWtView) m_pWtView->changeScheme();
}

void QimTradeController::OnPushVC(const platform::CValue&) {}

bool QimTradeController::IsSdmmFlag() const {
    const std::string& id = qimitem::Text(m_item, qimitem::kItemID);
    return id == "QIM_SDMR" || id == "QIM_SDMC";
}

// Takes the first element only; the rest of the array is ignored. Quick panes skip the visibility
// test, while other pages drop the code when hidden, fully transparent or out of the view tree.
void QimTradeController::InitWithGGInfos(const platform::CValue& arr) {
    if (!IsSdmmFlag()) {
        if (!IsViewLoaded() || View()->AlphaValue() == 0 || !InTree(View())) return;
    }
    if (!m_pWtView || !arr.IsArray() || arr.Count() == 0) return;
    m_pWtView->SetZqInfo(arr.At(0));
}

// The same without the visibility test, so a page in the background takes the code too.
void QimTradeController::InitWithGGInfos1(const platform::CValue& arr) {
    if (!m_pWtView || !arr.IsArray() || arr.Count() == 0) return;
    m_pWtView->SetZqInfo(arr.At(0));
}

// Requires the page loaded, in the tree, appeared and not transparent, and the form not covered.
// The const_cast is needed because View() is not const.
bool QimTradeController::IsShownForCodes() const {
    if (!IsViewLoaded() || !m_pWtView) return false;
    tk::CView* pPage = const_cast<QimTradeController*>(this)->View();
    return pPage->AlphaValue() != 0 && InTree(pPage) && m_bappearflag &&
           m_pWtView->AlphaValue() != 0;
}

// The visibility test comes first for quick panes as well; their exemption in InitWithGGInfos
// helps direct callers only. The data is wrapped because that method expects an array.
void QimTradeController::OnNotifyChangeZqdm(const tk::CNotification& n) {
    if (!IsShownForCodes()) return;
    platform::CValue arr = platform::CValue::Array();
    arr.Append(n.data);
    InitWithGGInfos(arr);
}

// Accepts a code only on the two sell pages, and only if host type and sell tag both match.
// Visibility plays no part.
void QimTradeController::OnNotifyChangeZqdm1(const tk::CNotification& n) {
    const std::string& id = qimitem::Text(m_item, qimitem::kItemID);
    if (id != "ComboJY_Sell2" && id != "ComboJY_Sell3") return;
    const platform::CValue& info = n.data;
    const CWtRunTag tag = RunTag();
    // A run tag of two components compares as -999, so a message with host type 0 does not match
    // it by accident.
    const int32_t nHost = tag.nComponents >= 3 ? tag.hostType : kNoHostType;
    if (qimcfg::EntryInt32(info.Get("hosttype")) != nHost) return;
    // HGTFLAG is tested first: with both flags 1 the wanted tag is kTagHgtSell, with only SGTFLAG
    // set kTagSgtSell, with neither kTagSell.
    const int32_t nWanted = qimcfg::EntryInteger(info.Get("HGTFLAG")) != 0   ? wtkind::kTagHgtSell
                            : qimcfg::EntryInteger(info.Get("SGTFLAG")) != 0 ? wtkind::kTagSgtSell
                                                                             : wtkind::kTagSell;
    if (tag.ntag != nWanted) return;
    platform::CValue arr = platform::CValue::Array();
    arr.Append(info);
    InitWithGGInfos1(arr);
}

// Has an effect only once the form exists, so callers must load this page's view first. Other
// trade types leave the query view's filter as it was.
void QimTradeController::SetQueryDelegate(WtTradeDelegate* pView) {
    if (!m_pWtView || pView == nullptr) return;
    m_pWtView->setM_queryDelegate(pView);
    if (m_pWtView->tradeTypes == wtkind::kTypeKzzzg || m_pWtView->tradeTypes == wtkind::kTypeZqhs) {
        pView->SetFilterStr("ZQ");
    }
}

void QimTradeController::ChangeWtPrice(const std::string& price) {
    if (m_pWtView) m_pWtView->ChangeWtPrice(price);
}

void QimTradeController::UpdateBhxj(const platform::CValue& msg) {
    if (m_pWtView) m_pWtView->UpdateBhxj(msg);
}

void QimTradeController::cleanscreen() {
    if (m_pWtView) m_pWtView->cleanscreen();
}

// The new host type is stored before OnUserLogin runs, so the form's login handling sees it. The
// item's run tag is not changed, and OnNotifyChangeZqdm1 goes on comparing with that.
void QimTradeController::UpdateHostType(int32_t nHostType) {
    if (!m_pWtView) return;
    m_pWtView->setM_nhostype(nHostType);
    m_pWtView->OnUserLogin();
}

void QimTradeController::OnLoginSuc(const tk::CNotification&) {
    if (m_dbphzlockview) m_dbphzlockview->OnUserLogin();
    if (m_pWtView) m_pWtView->OnUserLogin();
}
