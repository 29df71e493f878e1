/*
 * Hosts one cancel list view and configures it from the page's item: the run tag supplies two
 * numbers and the item ID selects a row of settings in a fixed table. LoadView makes the bare page
 * and starts observing logins, and ViewDidLoad then creates the list, hands it its settings and
 * stretches it over the page. From there on the page mostly relays events. The flag m_bappearflag,
 * set between appearing and disappearing, decides whether a refresh request reaches the list.
 */
#include "trade/query/QimCancelController.h"

#include "ui/config/ConfigValues.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr const char* kMenuFeatureIdKey = "menuFeatureID";

// The settings in the table are filled by position, in the order bDrwt, bXgsg, bPhDrwt, eType,
// bCybPh. Reordering the bool members of CCancelPageSettings would still compile but silently
// change what the rows mean.
struct PageRow {
    const char* pszItem;
    CCancelPageSettings settings;
};

// Page types with settings of their own; every other cancel page is the
// ordinary cancel list.
const PageRow kPages[] = {
    {"ComboJY_DBPHZCancel", {false, false, false, ECancelType::kCollateral, false}},
    {"ComboJY_PHCancel", {false, false, false, ECancelType::kAfterHours, false}},
    {"ComboJY_CybPHCancel", {false, false, false, ECancelType::kAfterHours, true}},
    {"ComboJY_DRWT", {true, false, false, ECancelType::kOrdinary, false}},
    {"ComboJY_PHDRWT", {true, false, true, ECancelType::kAfterHours, false}},
    {"ComboJY_CybPHDRWT", {true, false, true, ECancelType::kAfterHours, true}},
    {"ComboJY_HGTDRWT", {true, false, false, ECancelType::kOrdinary, false}},
    {"ComboJY_SGTDRWT", {true, false, false, ECancelType::kOrdinary, false}},
    {"ComboJY_XSBDRWT", {true, false, false, ECancelType::kOrdinary, false}},
    {"ComboJY_BJSDRWT", {true, false, false, ECancelType::kOrdinary, false}},
    {"ComboJY_XGSGWT", {true, true, false, ECancelType::kOrdinary, false}},
};

}  // namespace

// "12,3,7" gives nTag 12 and nHostType 3, and whatever follows a second comma is dropped. Without
// a comma the whole text is the tag and nHostType keeps its 0.
CCancelRunTag ReadCancelRunTag(std::string_view runTag) {
    CCancelRunTag tag;
    const size_t nComma = runTag.find(',');
    tag.nTag = qimcfg::TextInt32(runTag.substr(0, nComma));
    if (nComma != std::string_view::npos) {
        std::string_view rest = runTag.substr(nComma + 1);
        tag.nHostType = qimcfg::TextInt32(rest.substr(0, rest.find(',')));
    }
    return tag;
}

// The match is exact and case-sensitive. An ID without a row gets the default settings and no
// error, so a new page type with special settings needs its own row.
CCancelPageSettings CancelPageSettings(std::string_view itemID) {
    for (const PageRow& row : kPages)
        if (itemID == row.pszItem) return row.settings;
    return CCancelPageSettings{};
}

QimCancelController::QimCancelController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param), m_appDelegate(init.sdk) {}

// The observer's callback captures a plain this, so its token has to be removed before the object
// goes away.
QimCancelController::~QimCancelController() {
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    for (uint64_t nToken : m_observerTokens)
        center.Remove(nToken);
}

void QimCancelController::LoadView() {
    auto view = tk::MakeRef<tk::CView>(tk::CRect());
    view->SetFlipped(true);
    view->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    SetView(view.get());
    m_pCancelView = nullptr;
    // Registration comes before the list exists. A login that arrives between LoadView and
    // ViewDidLoad finds m_pCancelView null and is ignored by OnLoginSuc.
    m_observerTokens.push_back(tk::CNotificationCenter::Default().AddObserver(
        this, qimnote::kLoginOk, nullptr, [this](const tk::CNotification& n) { OnLoginSuc(n); }));
}

// Prefixes the item's feature with the mode, so "X" becomes "PC.X" or "MAC.X". A missing service
// object counts as "MAC", and an empty feature gives an empty result without a prefix.
std::string QimCancelController::MenuFeatureID() const {
    const std::string& feature = qimitem::Text(m_item, kMenuFeatureIdKey);
    if (feature.empty()) return "";
    const bool bPc = m_appDelegate != nullptr && m_appDelegate->IsPcKcbMode(false);
    return std::string(bPc ? "PC" : "MAC") + "." + feature;
}

void QimCancelController::ViewDidLoad() {
    TK_CHECK_MAIN_THREAD();
    QimMacBaseViewController::ViewDidLoad();
    const CCancelRunTag tag = ReadCancelRunTag(qimitem::Text(m_item, qimitem::kRunTag));
    // Should the view be loaded again, the former list leaves the page first, so two lists never
    // lie on top of each other.
    if (m_pCancelView) m_pCancelView->RemoveFromSuperview();
    m_pCancelView = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, kInitialSize, kInitialSize),
                                                    m_appDelegate, tag.nTag, tag.nHostType);
    m_pCancelView->vcdelegate = this;
    m_pCancelView->toolbarShowFlag = true;
    m_pCancelView->menuFeatureID = MenuFeatureID();
    const CCancelPageSettings s = CancelPageSettings(qimitem::Text(m_item, qimitem::kItemID));
    m_pCancelView->m_bdrwtcx = s.bDrwt;
    m_pCancelView->m_bxgsgflag = s.bXgsg;
    m_pCancelView->m_bphdrwtcx = s.bPhDrwt;
    m_pCancelView->m_ncdType = s.eType;
    m_pCancelView->m_bcybphwtflag = s.bCybPh;
    tk::CView* pPage = View();
    pPage->AddSubview(m_pCancelView.get());
    // Top, left, width and bottom all follow the page with offset 0, so the list fills it and the
    // initial 100 by 100 frame is only a starting size.
    m_pCancelView->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
    m_pCancelView->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, 0);
    m_pCancelView->AddLayoutRule(tk::kEdgeWidth, pPage, tk::kEdgeWidth, 0);
    m_pCancelView->AddLayoutRule(tk::kEdgeBottom, pPage, tk::kEdgeBottom, 0);
}

void QimCancelController::ViewDidAppear() {
    TK_CHECK_MAIN_THREAD();
    QimMacBaseViewController::ViewDidAppear();
    m_bappearflag = true;
    if (m_pCancelView) m_pCancelView->viewDidAppear();
}

// The flag is cleared before the list is told, so a RefreshView or RefreshView2 call made from
// then on is dropped.
void QimCancelController::ViewDidDisappear() {
    TK_CHECK_MAIN_THREAD();
    QimMacBaseViewController::ViewDidDisappear();
    m_bappearflag = false;
    if (m_pCancelView) m_pCancelView->viewDidDisappear();
}

void QimCancelController::RefreshView() {
    TK_CHECK_MAIN_THREAD();
    if (m_pCancelView && m_bappearflag) m_pCancelView->refreshpage();
}

void QimCancelController::RefreshView2() {
    TK_CHECK_MAIN_THREAD();
    if (m_pCancelView && m_bappearflag) m_pCancelView->refreshpage3();
}

// Old data is cleared only when the notification carries user info or data, and this happens
// before the list handles the login. A page that is off screen still passes the login on but does
// not refresh.
void QimCancelController::OnLoginSuc(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (!m_pCancelView) return;
    const bool bHasInfo = !n.userInfo.empty() || !n.data.IsNull();
    if (bHasInfo) m_pCancelView->cleardsdata2();
    m_pCancelView->OnUserLogin();
    if (m_bappearflag) m_pCancelView->refreshpage();
}

void QimCancelController::OnPushVC(const platform::CValue& /*msg*/) {}

void QimCancelController::changeScheme() {
    TK_CHECK_MAIN_THREAD();
    // View() loads the view when there is none, so the check keeps a scheme change from building a
    // page that has not been opened.
    if (IsViewLoaded()) {
        View()->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    }
    if (m_pCancelView) m_pCancelView->changeScheme();
}
