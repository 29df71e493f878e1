/*
 * Hosts one query list view, configured from the comma-separated run tag and the item ID,
 * optionally with a clickable label above it that shows or hides the list. LoadView resets the
 * state and registers two observers; ViewDidLoad parses the tag, builds the list and picks one of
 * two layouts. The mode m_nshbtflag drives the label: 1 means the list is hidden, 2 that it is
 * shown, and other values give no label. Refresh requests pass through only while m_bappearflag is
 * set, except that a click which shows the list refreshes it directly.
 */
#include "trade/query/QimQueryController.h"

#include "ui/config/ConfigValues.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

namespace {

constexpr const char* kNotifyDbpHzfxChange = "NOTIFY_DBP_HZFX_CHANGE";
constexpr const char* kMenuFeatureIdKey = "menuFeatureID";
constexpr const char* kHideListText = "隐藏列表";
constexpr const char* kShowListText = "显示列表";
// RefreshView2 does nothing on a page whose second tag has this value, while RefreshView still
// works there.
constexpr int32_t kNoRefresh2Tag = 157;

// A text entry as it is, a number in decimal; "" otherwise.
std::string EntryText(const platform::CValue& v) {
    if (v.Kind() == platform::ValueKind::kText) return v.AsText();
    if (qimcfg::IsNumberEntry(v)) return std::to_string(qimcfg::EntryInteger(v));
    return "";
}

}  // namespace

// Splits at commas and counts the parts in nComponents, including empty ones and those beyond
// kPositions, whose values are not stored. "5,,3" gives n[0] = 5, n[2] = 3 and a count of 3, while
// "5," counts 2. Empty text returns early because the loop would count it as one part.
CQueryRunTag ReadQueryRunTag(std::string_view runTag) {
    CQueryRunTag tag;
    if (runTag.empty()) return tag;
    size_t nStart = 0;
    size_t i = 0;
    while (true) {
        const size_t nComma = runTag.find(',', nStart);
        const std::string_view part = runTag.substr(
            nStart, nComma == std::string_view::npos ? std::string_view::npos : nComma - nStart);
        if (i < CQueryRunTag::kPositions) tag.n[i] = qimcfg::TextInt32(part);
        ++i;
        if (nComma == std::string_view::npos) break;
        nStart = nComma + 1;
    }
    tag.nComponents = static_cast<int32_t>(i);
    return tag;
}

QimQueryController::QimQueryController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param), m_appDelegate(init.sdk) {}

// The callbacks registered in LoadView capture a plain this, so they must be removed here before
// the object is gone.
QimQueryController::~QimQueryController() {
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    for (uint64_t nToken : m_observerTokens)
        center.Remove(nToken);
}

// Puts the page back to its starting state, so a parameter that OnPushVC stored in m_ggdict before
// the view was loaded is lost here.
void QimQueryController::LoadView() {
    auto view = tk::MakeRef<tk::CView>(tk::CRect());
    view->SetFlipped(true);
    view->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    SetView(view.get());
    m_pQueryView = nullptr;
    m_nwttag2 = 0;
    m_ggdict = platform::CValue();
    m_nshbtflag = 0;
    m_bappearflag = false;
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    // Takes the handler as a member pointer, so that both registrations keep their token in
    // m_observerTokens for the destructor.
    auto add = [&](const char* pszName, void (QimQueryController::*fn)(const tk::CNotification&)) {
        m_observerTokens.push_back(center.AddObserver(
            this, pszName, nullptr, [this, fn](const tk::CNotification& n) { (this->*fn)(n); }));
    };
    add(qimnote::kLoginOk, &QimQueryController::OnLoginSuc);
    add(kNotifyDbpHzfxChange, &QimQueryController::OnDBPHzfxChange);
}

// The mode depends on the list's IsBjsOrXsbFlag, so ViewDidLoad calls this only after creating the
// list. Without a list or a service object the prefix is "MAC", and an empty feature yields an
// empty result.
std::string QimQueryController::MenuFeatureID() const {
    const std::string& feature = qimitem::Text(m_item, kMenuFeatureIdKey);
    if (feature.empty()) return "";
    const bool bPc = m_appDelegate != nullptr && m_pQueryView &&
                     m_appDelegate->IsPcKcbMode(m_pQueryView->IsBjsOrXsbFlag());
    return std::string(bPc ? "PC" : "MAC") + "." + feature;
}

void QimQueryController::ViewDidLoad() {
    TK_CHECK_MAIN_THREAD();
    QimMacBaseViewController::ViewDidLoad();
    const CQueryRunTag tag = ReadQueryRunTag(qimitem::Text(m_item, qimitem::kRunTag));
    m_nwttag2 = tag.Tag2();
    m_nshbtflag = tag.ShowHideMode();
    if (m_pQueryView) m_pQueryView->RemoveFromSuperview();
    m_pQueryView =
        tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, kInitialSize, kInitialSize), m_appDelegate,
                                        tag.WithTag(), tag.Tag2(), tag.HostType(), tag.CheckFlag());
    if (tag.CostPriceEdit()) m_pQueryView->m_bxgcbjflag = true;
    // The part count tells a missing part from one that reads 0: a tag with fewer than 6 parts
    // leaves the list's own value of this member alone, and the next line does the same below 9
    // parts.
    if (tag.nComponents >= 6) m_pQueryView->m_nzdhy_tradetype = tag.ZdhyTradeType();
    if (tag.nComponents >= 9) m_pQueryView->m_bbsflag = tag.BsFlag();
    m_pQueryView->setMenuFeatureID(MenuFeatureID());
    m_pQueryView->vcdelegate = this;
    // Reads m_nzdhy_tradetype back from the list, so this test must stay below the assignment from
    // the run tag. Either condition is enough.
    if (qimitem::Text(m_item, qimitem::kItemID) == kUpItemID ||
        m_pQueryView->m_nzdhy_tradetype >= 1) {
        m_pQueryView->m_bupview = true;
    }
    m_pQueryView->toolbarShowFlag = true;
    // Transparency hides the list without removing it, so it keeps its place in the page and its
    // layout rules. Mode 0 leaves the alpha untouched.
    if (m_nshbtflag > 0) m_pQueryView->SetAlpha(m_nshbtflag == 2 ? 1.F : 0.F);
    View()->AddSubview(m_pQueryView.get());
    if (m_nshbtflag == 1 || m_nshbtflag == 2) {
        LayOutWithLabel();
    } else {
        LayOutWithoutLabel();
    }
}

// Also drops a label left from an earlier load, then clears the list's old rules before pinning it
// to all sides of the page.
void QimQueryController::LayOutWithoutLabel() {
    if (m_pShowHide) {
        m_pShowHide->RemoveFromSuperview();
        m_pShowHide = nullptr;
    }
    tk::CView* pPage = View();
    m_pQueryView->RemoveLayoutRules();
    m_pQueryView->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
    m_pQueryView->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, 0);
    m_pQueryView->AddLayoutRule(tk::kEdgeWidth, pPage, tk::kEdgeWidth, 0);
    m_pQueryView->AddLayoutRule(tk::kEdgeBottom, pPage, tk::kEdgeBottom, 0);
}

void QimQueryController::LayOutWithLabel() {
    tk::CView* pPage = View();
    m_pQueryView->SetAlpha(m_nshbtflag == 2 ? 1.F : 0.F);
    if (m_pShowHide) m_pShowHide->RemoveFromSuperview();
    const QimColorSet& colors = QimColorSet::sharedInstance();
    m_pShowHide = tk::MakeRef<NSLabel>(tk::CRect());
    m_pShowHide->setBackgroundColor(colors.GetColor("GGHQ4", "LabBackColor"));
    m_pShowHide->setTextColor(colors.GetColor("GGHQ4", "LabTxtColor"));
    m_pShowHide->setFont(tk::SystemFont(QimSizeSet::sharedInstance().GetSize("GGBAR", "Font")));
    m_pShowHide->setAlignment(2);
    ShowHideText();
    m_pShowHide->SetTag(kLabelTag);
    m_pShowHide->setUserInteractionEnabled(true);
    // The page holds the label and the label holds this handler, so a strong reference would keep
    // both alive for good. The weak one is turned into a strong one for the length of the click,
    // or the click does nothing if the page is gone.
    tk::TWeakRef<QimQueryController> weak(this);
    m_pShowHide->initWithTarget(this, [weak](tk::CView*) {
        if (tk::TRef<QimQueryController> p = weak.Get()) p->OnShowHideClick();
    });
    pPage->AddSubview(m_pShowHide.get());
    m_pShowHide->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, kLabelTop);
    m_pShowHide->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, kLabelLeft);
    m_pShowHide->SetLayoutSize(tk::kEdgeWidth, kLabelWidth);
    m_pShowHide->SetLayoutSize(tk::kEdgeHeight, kLabelHeight);
    m_pQueryView->RemoveLayoutRules();
    // The list's top hangs on the label's bottom edge and its bottom on the page, so the list
    // takes the height that remains under the label.
    m_pQueryView->AddLayoutRule(tk::kEdgeTop, m_pShowHide.get(), tk::kEdgeBottom, kLabelGap);
    m_pQueryView->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, 0);
    m_pQueryView->AddLayoutRule(tk::kEdgeWidth, pPage, tk::kEdgeWidth, 0);
    m_pQueryView->AddLayoutRule(tk::kEdgeBottom, pPage, tk::kEdgeBottom, 0);
}

// The text names what the next click will do, not the present state: in mode 2 the list is visible
// and the label offers to hide it.
void QimQueryController::ShowHideText() {
    if (m_pShowHide) m_pShowHide->setText(m_nshbtflag == 2 ? kHideListText : kShowListText);
}

// Switches between modes 1 and 2 and ignores other values. The mode has to change before
// ShowHideText, which reads it. Only showing the list refreshes it, after stopanimate; hiding just
// makes it transparent.
void QimQueryController::OnShowHideClick() {
    TK_CHECK_MAIN_THREAD();
    if (!m_pQueryView) return;
    if (m_nshbtflag == 2) {
        m_nshbtflag = 1;
        ShowHideText();
        m_pQueryView->SetAlpha(0);
    } else if (m_nshbtflag == 1) {
        m_nshbtflag = 2;
        ShowHideText();
        m_pQueryView->SetAlpha(1);
        m_pQueryView->stopanimate();
        m_pQueryView->refreshpage();
    }
}

void QimQueryController::ViewDidAppear() {
    TK_CHECK_MAIN_THREAD();
    QimMacBaseViewController::ViewDidAppear();
    m_bappearflag = true;
    if (m_pQueryView) m_pQueryView->viewDidAppear();
}

void QimQueryController::ViewDidDisappear() {
    TK_CHECK_MAIN_THREAD();
    QimMacBaseViewController::ViewDidDisappear();
    m_bappearflag = false;
    if (m_pQueryView) m_pQueryView->viewDidDisappear();
}

// More than a getter: asking for the list also sets its m_bquerydflag, so call it only where that
// mark is wanted.
tk::CView* QimQueryController::GetQueryView() {
    TK_CHECK_MAIN_THREAD(nullptr);
    if (!m_pQueryView) return nullptr;
    m_pQueryView->m_bquerydflag = true;
    return m_pQueryView.get();
}

void QimQueryController::RefreshView() {
    TK_CHECK_MAIN_THREAD();
    if (m_pQueryView && m_bappearflag) m_pQueryView->refreshpage();
}

void QimQueryController::RefreshView2() {
    TK_CHECK_MAIN_THREAD();
    if (m_pQueryView && m_bappearflag && m_nwttag2 != kNoRefresh2Tag) {
        m_pQueryView->refreshpage3();
    }
}

// Clearing depends on the notification carrying user info or data and comes before OnUserLogin, so
// the refresh that may follow starts after both. Off screen, the list learns of the login but is
// not refreshed.
void QimQueryController::OnLoginSuc(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    const bool bHasInfo = !n.userInfo.empty() || !n.data.IsNull();
    if (bHasInfo && m_pQueryView) m_pQueryView->cleardsdata2();
    if (!m_pQueryView) return;
    m_pQueryView->OnUserLogin();
    if (m_bappearflag) m_pQueryView->refreshpage();
}

// Applies only to a list whose IsDBPHzflag is set. The new values are stored even while the page
// is off screen, and an entry that is neither text nor number overwrites the former text with "".
void QimQueryController::OnDBPHzfxChange(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (!m_pQueryView || !m_pQueryView->IsDBPHzflag()) return;
    const platform::CValue& info = n.data;
    m_pQueryView->SetHzfx(qimcfg::EntryInt32(info.Get("HZFX")));
    m_pQueryView->dbphz_ptgddm = EntryText(info.Get("PTGDDM"));
    m_pQueryView->dbphz_zhlb = EntryText(info.Get("PTZHLB"));
    m_pQueryView->dbphz_zjzh = EntryText(info.Get("PTZJZH"));
    // Asks IsViewLoaded first because View() would load the view. The refresh then needs a page
    // that has appeared, sits in a parent view and is not fully transparent; otherwise the stored
    // values wait for a later refresh.
    tk::CView* pPage = IsViewLoaded() ? View() : nullptr;
    if (pPage != nullptr && pPage->AlphaValue() != 0 && pPage->Superview() != nullptr &&
        m_bappearflag && m_pQueryView->IsDBPHzflag()) {
        RefreshView();
    }
}

// Handles two message types and ignores the rest: one stores its first parameter in m_ggdict, the
// other goes unchanged to vcdelegate, if there is one.
void QimQueryController::OnPushVC(const platform::CValue& msg) {
    TK_CHECK_MAIN_THREAD();
    const std::string type = EntryText(msg.Get(qimmsg::kMsgType));
    if (type == qimmsg::kGgView) {
        m_ggdict = msg.Get(qimmsg::kParam0);
    } else if (type == qimmsg::kZdhyhk) {
        if (vcdelegate != nullptr) vcdelegate->OnPushVC(msg);
    }
}

void QimQueryController::changeScheme() {
    TK_CHECK_MAIN_THREAD();
    // Recolours the background only if the view exists, so that a scheme change does not load it
    // early. The list, once created, takes the new scheme by itself.
    if (IsViewLoaded()) {
        View()->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    }
    if (m_pQueryView) m_pQueryView->changeScheme();
}
