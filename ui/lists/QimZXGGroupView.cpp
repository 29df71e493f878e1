/*
 * Builds a bar made of a selector on top and a tab view below, with one page per selector entry.
 * In group mode entry 0 is the default own-stock group and custom group i of m_groupArray sits at
 * entry i + 1; the selector is a row of segments, or a combo when m_bGg is set. In the MakeXtcs
 * mode the entries are a fixed list of server kinds and two labels drive the speed test of the
 * current page. Adding and deleting go to the store through IZxgBridge and then come back as
 * notifications, on which a bar changes its arrays, selector and tabs together.
 */
#include "ui/lists/QimZXGGroupView.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/NotificationCenter.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/config/IZxgBridge.h"
#include "ui/lists/QimListHeader.h"
#include "ui/lists/QimListKeys.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimColorSet.h"

using namespace qimlist::keys;

namespace {

using platform::CValue;

constexpr const char* kAddImageGroup = "NavBar";
constexpr const char* kAddImage = "zxgadd";
constexpr const char* kOk = "确定";
constexpr const char* kCancel = "取消";
constexpr double kFieldWidth = 200;
constexpr double kFieldHeight = 24;
constexpr double kComboWidth = 150;
constexpr int kComboVisible = 10;
constexpr double kAddGap = 20;
constexpr double kGroupViewLabelWidth = 80;
constexpr double kLabelGap = 10;
constexpr double kLabelFont = 14;

struct CKind {
    const char* pszName;
    const char* pszKey;
};
// The order here is the tab order. The first text labels the segment, the second becomes the
// page's "GroupName".
constexpr CKind kXtcsKinds[] = {
    {"行情主站", "HQZZCS"},       {"扩展行情主站", "KZSCHQZZCS"},
    {"普通交易主站", "PTJYZZCS"}, {"信用交易主站", "XYJYZZCS"},
    {"资讯TP", "ZXTP"},           {"资讯CloudTP", "ZXCLOUDTP"},
};

// Has the shape the store uses for its own groups: "Name" is the text shown, "GroupName" the key
// that identifies the group. The two may differ, so look a group up by the field that matches what
// you hold.
CValue Record(const std::string& name, const std::string& key) {
    CValue d = CValue::Dictionary();
    d.Set("Name", CValue::Text(name));
    d.Set("GroupName", CValue::Text(key));
    return d;
}

// A value of another kind gives an empty string, which AddGroupPage and OnDelGroup both turn away,
// so a notification posted without a text changes nothing.
std::string TextValue(const CValue& v) {
    return v.Kind() == platform::ValueKind::kText ? v.AsText() : std::string();
}

CValue Request(const char* pszType) {
    CValue req = CValue::Dictionary();
    req.Set(qimmsg::kMsgType, CValue::Text(pszType));
    return req;
}

// Counts the ASCII space alone as blank; an empty string also gives true, since there is no
// character to fail the test.
bool OnlySpaces(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

tk::CColor Grey() {
    return tk::CColor::White(0.5);
}

// The combo of stock-page mode: its right click goes to the bar.
class QimZXGGroupCombo : public tk::CComboBox {
public:
    QimZXGGroupCombo(const tk::CRect& frame, QimZXGGroupView* pBar)
        : tk::CComboBox(frame), m_pBar(pBar) {}
    // The base handler is not called, so the bar alone decides whether a menu appears.
    void RightMouseDown(const tk::CEvent& e) override {
        if (m_pBar != nullptr) m_pBar->OnComboRightClick(e);
    }
    // Called by the bar's destructor, because a combo that someone else still retains could
    // outlive the bar and call into it.
    void Detach() { m_pBar = nullptr; }

private:
    QimZXGGroupView* m_pBar;  // not owned: the superview
};

}  // namespace

// --- creation --------------------------------------------------------------------

QimZXGGroupView::QimZXGGroupView(QIMCoreSDKDelegate* pAppDelegate, QimVCProtocol* pMsgDelegate,
                                 bool bGgFlag, bool bDwkpFlag)
    : m_appDelegate(pAppDelegate), m_vcdelegate(pMsgDelegate), m_bGg(bGgFlag), m_bDwkp(bDwkpFlag) {
    SetUp();
    InitZxgGroup();
    // Observing comes last: the handlers use m_pTabView without a null check, so no notification
    // may arrive before the views are built.
    Observe();
}

QimZXGGroupView::QimZXGGroupView(QIMCoreSDKDelegate* pAppDelegate, QimVCProtocol* pMsgDelegate,
                                 XtcsTag)
    : m_appDelegate(pAppDelegate), m_vcdelegate(pMsgDelegate), m_bXtcs(true) {
    SetUp();
    InitXtcsGroup();
    Observe();
}

tk::TRef<QimZXGGroupView> QimZXGGroupView::MakeXtcs(QIMCoreSDKDelegate* pAppDelegate,
                                                    QimVCProtocol* pMsgDelegate) {
    return tk::MakeRef<QimZXGGroupView>(pAppDelegate, pMsgDelegate, XtcsTag{});
}

// The controls and the notification centre hold callbacks with a plain pointer to this bar. They
// are cut here one by one, since a control may still be retained elsewhere after the bar is gone.
QimZXGGroupView::~QimZXGGroupView() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    if (m_pSegment) m_pSegment->setDelegate(nullptr);
    if (auto* p = dynamic_cast<QimZXGGroupCombo*>(m_comboCtrl.get())) {
        p->Detach();
        p->SetDataSource(nullptr);
        p->SetComboDelegate(nullptr);
    }
    if (m_kscsLabel) m_kscsLabel->initWithTarget(nullptr, nullptr);
    if (m_usezzLabel) m_usezzLabel->initWithTarget(nullptr, nullptr);
    if (m_pAddButton) m_pAddButton->SetAction(nullptr);
}

// Replaces this bar by a new one made with the same arguments. Groups and selection are not
// copied: the new bar reads them again from the store and the settings. The caller must switch to
// the returned bar; without a superview the new one is returned unattached.
tk::TRef<QimZXGGroupView> QimZXGGroupView::Remake() {
    tk::TRef<QimZXGGroupView> pNew =
        m_bXtcs ? MakeXtcs(m_appDelegate, m_vcdelegate)
                : tk::MakeRef<QimZXGGroupView>(m_appDelegate, m_vcdelegate, m_bGg, m_bDwkp);
    // RemoveFromSuperview may drop the last reference to this bar, so one is held until the
    // function returns.
    tk::TRef<QimZXGGroupView> keep(this);
    pNew->SetFrame(Frame());
    if (tk::CView* pSuper = Superview()) {
        pSuper->AddSubview(pNew.get(), tk::kPlaceAbove, this);
    }
    // The old bar is done: it follows no notification any more.
    tk::CNotificationCenter::Default().RemoveObserver(this);
    RemoveFromSuperview();
    return pNew;
}

void QimZXGGroupView::SetUp() {
    SetBackgroundColor(QimColorSet::sharedInstance().GetColor(qimlist::kZxgGridItem, "BackColor"));
}

void QimZXGGroupView::Observe() {
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    // The two modes follow separate sets of notifications. Here the sender's page arrives as the
    // notification's object and serves only for comparison, whereas the group notifications below
    // carry a text value.
    if (m_bXtcs) {
        center.AddObserver(this, "MSG_HQ_XTCSRESULT", nullptr,
                           [this](const tk::CNotification& n) { OnXtcsResult(n.object); });
        center.AddObserver(this, "MSG_HQ_XTCSStart", nullptr,
                           [this](const tk::CNotification& n) { OnXtcsStart(n.object); });
        return;
    }
    // Names travel as the notification's value.
    center.AddObserver(this, "ADDZXGROUP", nullptr,
                       [this](const tk::CNotification& n) { OnAddGroup(TextValue(n.data)); });
    center.AddObserver(this, "ADDZXGROUP2", nullptr,
                       [this](const tk::CNotification& n) { OnAddGroup2(TextValue(n.data)); });
    center.AddObserver(this, "DELZXGROUP", nullptr,
                       [this](const tk::CNotification& n) { OnDelGroup(n.data); });
    center.AddObserver(this, "ZXGIMAGE", nullptr,
                       [this](const tk::CNotification&) { OnZxgImage(); });
}

// --- building --------------------------------------------------------------------

CValue QimZXGGroupView::loadZXGGroups() const {
    IZxgBridge* pBridge = IZxgBridge::Of(m_appDelegate);
    CValue groups = pBridge != nullptr ? pBridge->OperateZXG(Request("GetAllGroup")) : CValue();
    // A missing bridge or a reply that is not an array becomes an empty array, so callers can loop
    // over the result without a check.
    return groups.IsArray() ? groups : CValue::Array();
}

CValue QimZXGGroupView::loadXtcsGroups() {
    CValue groups = CValue::Array();
    for (const CKind& kind : kXtcsKinds)
        groups.Append(Record(kind.pszName, kind.pszKey));
    return groups;
}

// Asks the store afresh rather than m_groupArray, because OnDelGroup needs to know what the store
// holds after its request.
bool QimZXGGroupView::GroupListed(const std::string& key) const {
    const CValue groups = loadZXGGroups();
    for (size_t i = 0; i < groups.Count(); ++i) {
        if (TextOf(groups.At(i), "GroupName") == key) return true;
    }
    return false;
}

// Returns null when the class table makes no page, and callers then skip the group. The flags
// travel twice: in the page item, which is there during creation, and through the setters, which
// run after it but before AppendPage asks for the view.
tk::TRef<QimMacBaseViewController> QimZXGGroupView::MakePage(const std::string& key,
                                                             const std::string& name) {
    CValue pageItem = Record(name, key);
    pageItem.Set("dwkpflag", CValue::Bool(m_bDwkp));
    pageItem.Set("xtcsflag", CValue::Bool(m_bXtcs));
    tk::TRef<QimMacBaseViewController> pPage = QimPageClassTable::Shared().Create(
        kTablePageClass, QimPageInit{m_appDelegate, pageItem, pageItem, {}});
    if (!pPage) return nullptr;
    pPage->setM_bgggnflag(m_bGg);
    pPage->setM_bdwkpflag(m_bDwkp);
    pPage->setVcdelegate(m_vcdelegate);
    return pPage;
}

// m_vcArray and the tab view grow together, so one index names the same page in both. Code that
// removes a page must remove it from both, as OnDelGroup does.
void QimZXGGroupView::AppendPage(QimMacBaseViewController* pPage) {
    m_vcArray.push_back(tk::TRef<QimMacBaseViewController>(pPage));
    auto pItem = tk::MakeRef<tk::CTabViewItem>();
    pItem->SetView(pPage->View());
    m_pTabView->AddTabViewItem(pItem.get());
}

void QimZXGGroupView::BuildTabView() {
    m_pTabView = tk::MakeRef<tk::CTabView>(tk::CRect());
    m_pTabView->SetDrawsBackground(false);
    m_pTabView->SetBackgroundColor(
        QimColorSet::sharedInstance().GetColor(qimlist::kZxgGridItem, "BackColor"));
    AddSubview(m_pTabView.get());
    // The tab view hangs from the bottom edge of whichever selector exists, so the combo or the
    // segments must be made before this is called.
    tk::CView* pSelector =
        m_comboCtrl ? static_cast<tk::CView*>(m_comboCtrl.get()) : m_pSegment.get();
    m_pTabView->AddLayoutRule(tk::kEdgeLeft, this, tk::kEdgeLeft, 0);
    m_pTabView->AddLayoutRule(tk::kEdgeRight, this, tk::kEdgeRight, 0);
    m_pTabView->AddLayoutRule(tk::kEdgeTop, pSelector, tk::kEdgeBottom, 0);
    m_pTabView->AddLayoutRule(tk::kEdgeBottom, this, tk::kEdgeBottom, 0);
}

// The width is fixed from the number of names: with five names it is five times itemWidth. When
// the count changes later, UpdateSelectorWidth has to set it again.
void QimZXGGroupView::BuildSelector(const std::vector<std::string>& names, int64_t nSelected) {
    const double fWidth = itemWidth * static_cast<double>(names.size());
    m_pSegment = tk::MakeRef<QimZXGSegmentControl>(tk::CSize{fWidth, itemHeight}, names);
    m_pSegment->setDelegate(this);
    m_pSegment->setSelectedIndex(nSelected);
    AddSubview(m_pSegment.get());
    m_pSegment->AddLayoutRule(tk::kEdgeTop, this, tk::kEdgeTop, 0);
    m_pSegment->AddLayoutRule(tk::kEdgeLeft, this, tk::kEdgeLeft, 0);
    m_pSegment->SetLayoutSize(tk::kEdgeWidth, fWidth);
    m_pSegment->SetLayoutSize(tk::kEdgeHeight, itemHeight);
}

void QimZXGGroupView::InitZxgGroup() {
    // Only records with a name and a key, and only those whose page was
    // made, become groups: page i stays group i.
    std::vector<std::string> names = {kDefaultName};
    // Pages are collected first and attached further down, because the tab view needs the selector
    // and the selector needs the full list of names.
    std::vector<tk::TRef<QimMacBaseViewController>> pages;
    // A new user's default group starts with the local own-stock list.
    QimZXGManager::SeedDefaultGroup(m_appDelegate);
    tk::TRef<QimMacBaseViewController> pDefault = MakePage(kDefaultKey, kDefaultName);
    const CValue groups = loadZXGGroups();
    for (size_t i = 0; i < groups.Count(); ++i) {
        const std::string name = TextOf(groups.At(i), "Name");
        const std::string key = TextOf(groups.At(i), "GroupName");
        if (name.empty() || key.empty()) continue;
        tk::TRef<QimMacBaseViewController> pPage = MakePage(key, name);
        if (!pPage) continue;
        m_groupArray.push_back(Record(name, key));
        names.push_back(name);
        pages.push_back(pPage);
    }
    std::string current = kDefaultKey;
    if (m_appDelegate != nullptr) {
        // The saved selection is a group key, not an index. With nothing saved, or no settings
        // object, the default key stands.
        if (ControllerCustomSetting* pSettings = m_appDelegate->GetControllerCustomSetting())
            current = pSettings->selectedZXGGroup().value_or(kDefaultKey);
    }
    // Turns the key into a selector index. If it matches m_groupArray[1], nCurrent becomes 2, as
    // entry 0 is the default group; a key that matches no group, such as one deleted since, leaves
    // 0.
    int64_t nCurrent = 0;
    for (size_t i = 0; i < m_groupArray.size(); ++i) {
        if (TextOf(m_groupArray[i], "GroupName") == current) {
            nCurrent = static_cast<int64_t>(i) + 1;
            break;
        }
    }

    if (m_bGg) {
        auto pCombo = tk::MakeRef<QimZXGGroupCombo>(tk::CRect(0, 0, kComboWidth, itemHeight), this);
        pCombo->SetTag(kComboTag);
        pCombo->SetEditable(false);
        pCombo->SetDataSource(this);
        pCombo->SetComboDelegate(this);
        pCombo->SetNumberOfVisibleItems(kComboVisible);
        // The index is in range: names holds the default plus one name per group, so its size is
        // one more than the largest nCurrent.
        pCombo->SetStringValue(names[static_cast<size_t>(nCurrent)]);
        m_comboCtrl = pCombo;
        AddSubview(m_comboCtrl.get());
        m_comboCtrl->AddLayoutRule(tk::kEdgeTop, this, tk::kEdgeTop, 0);
        m_comboCtrl->AddLayoutRule(tk::kEdgeLeft, this, tk::kEdgeLeft, 0);
        m_comboCtrl->SetLayoutSize(tk::kEdgeWidth, kComboWidth);
        m_comboCtrl->SetLayoutSize(tk::kEdgeHeight, itemHeight);
    } else {
        BuildSelector(names, nCurrent);
    }
    BuildTabView();
    m_pAddButton = tk::MakeRef<tk::CButton>(tk::CRect());
    m_pAddButton->SetBordered(false);
    m_pAddButton->SetAction([this](tk::CControl*) { btnAddZXGClick(); });
    AddButtonImage();
    AddSubview(m_pAddButton.get());
    tk::CView* pSelector =
        m_comboCtrl ? static_cast<tk::CView*>(m_comboCtrl.get()) : m_pSegment.get();
    m_pAddButton->AddLayoutRule(tk::kEdgeTop, pSelector, tk::kEdgeTop, 0);
    m_pAddButton->AddLayoutRule(tk::kEdgeBottom, pSelector, tk::kEdgeBottom, 0);
    m_pAddButton->AddLayoutRule(tk::kEdgeLeft, pSelector, tk::kEdgeRight, kAddGap);
    m_pAddButton->SetLayoutSize(tk::kEdgeWidth, itemHeight);

    if (pDefault) AppendPage(pDefault.get());
    for (const tk::TRef<QimMacBaseViewController>& pPage : pages)
        AppendPage(pPage.get());
    if (static_cast<size_t>(nCurrent) < PageCount()) {
        m_nCurSelIndex = static_cast<int32_t>(nCurrent);
        m_pTabView->SelectTabViewItemAtIndex(static_cast<int>(nCurrent));
    }
    SetNeedsLayout();
}

void QimZXGGroupView::InitXtcsGroup() {
    std::vector<std::string> names;
    std::vector<tk::TRef<QimMacBaseViewController>> pages;
    const CValue kinds = loadXtcsGroups();
    for (size_t i = 0; i < kinds.Count(); ++i) {
        const std::string name = TextOf(kinds.At(i), "Name");
        const std::string key = TextOf(kinds.At(i), "GroupName");
        tk::TRef<QimMacBaseViewController> pPage = MakePage(key, name);
        if (!pPage) continue;
        m_groupArray.push_back(kinds.At(i));
        names.push_back(name);
        pages.push_back(pPage);
    }
    m_fxtcswidth = static_cast<float>(itemWidth * static_cast<double>(names.size()));
    BuildSelector(names, 0);

    // Makes a label that acts as a button. It starts grey and disabled, and EnableCsBut changes
    // that once the current page reports a result. The caller adds the horizontal rule, since the
    // two labels are placed differently.
    auto makeLabel = [this](const char* pszText, std::function<void()> fn) {
        auto p = tk::MakeRef<NSLabel>(tk::CRect(0, 0, kGroupViewLabelWidth, itemHeight));
        p->setText(pszText);
        p->setBackgroundColor(
            QimColorSet::sharedInstance().GetColor(qimlist::kZxgGridItem, "BackColor"));
        p->setTextColor(Grey());
        p->SetEnabled(false);
        p->setFont(tk::SystemFont(kLabelFont));
        p->setAlignment(tk::kAlignCenter);
        p->setUserInteractionEnabled(true);
        p->initWithTarget(this, [fn = std::move(fn)](tk::CView*) { fn(); });
        AddSubview(p.get());
        p->AddLayoutRule(tk::kEdgeTop, this, tk::kEdgeTop, 0);
        p->SetLayoutSize(tk::kEdgeWidth, kGroupViewLabelWidth);
        p->SetLayoutSize(tk::kEdgeHeight, itemHeight);
        return p;
    };
    m_usezzLabel = makeLabel("使用所选", [this] { OnUseZz(); });
    m_usezzLabel->AddLayoutRule(tk::kEdgeRight, this, tk::kEdgeRight, 0);
    m_kscsLabel = makeLabel("开始测速", [this] { OnKscs(); });
    // Placed from the other label's left edge, so that label must exist first. In a bar 400 wide,
    // "使用所选" spans 320 to 400 and this one 230 to 310, with the gap of 10 between them.
    m_kscsLabel->AddLayoutRule(tk::kEdgeRight, m_usezzLabel.get(), tk::kEdgeLeft, -kLabelGap);

    BuildTabView();
    for (const tk::TRef<QimMacBaseViewController>& pPage : pages)
        AppendPage(pPage.get());
    if (PageCount() > 0) m_pTabView->SelectTabViewItemAtIndex(0);
    m_nCurSelIndex = 0;
    SetNeedsLayout();
}

void QimZXGGroupView::AddButtonImage() {
    if (!m_pAddButton || m_appDelegate == nullptr) return;
    tk::TRef<tk::CImage> pImage = m_appDelegate->GetQimSkinImg2(kAddImageGroup, kAddImage);
    m_pAddButton->SetImage(pImage.get());
}

// Call it after m_groupArray has changed, since the width comes from its size plus one for the
// default group. The rules are dropped and all four set again, because RemoveLayoutRules takes the
// position along with the old width.
void QimZXGGroupView::UpdateSelectorWidth() {
    if (m_bGg || m_bXtcs || !m_pSegment) return;
    m_pSegment->RemoveLayoutRules();
    m_pSegment->AddLayoutRule(tk::kEdgeTop, this, tk::kEdgeTop, 0);
    m_pSegment->AddLayoutRule(tk::kEdgeLeft, this, tk::kEdgeLeft, 0);
    m_pSegment->SetLayoutSize(tk::kEdgeWidth,
                              itemWidth * static_cast<double>(m_groupArray.size() + 1));
    m_pSegment->SetLayoutSize(tk::kEdgeHeight, itemHeight);
    AddButtonImage();
    SetNeedsLayout();
}

// --- page hooks ------------------------------------------------------------------

void QimZXGGroupView::changeScheme() {
    const tk::CColor back =
        QimColorSet::sharedInstance().GetColor(qimlist::kZxgGridItem, "BackColor");
    SetBackgroundColor(back);
    if (m_pTabView) m_pTabView->SetBackgroundColor(back);
    if (!m_bGg && m_pSegment) m_pSegment->changeScheme();
    for (const tk::TRef<QimMacBaseViewController>& pPage : m_vcArray)
        pPage->changeScheme();
}

void QimZXGGroupView::viewDidDisappear() {
    // The pages follow their views out of the window themselves.
}

// --- selection -------------------------------------------------------------------

void QimZXGGroupView::segmentControlClick(QimFlatButton*, int64_t nIndex) {
    QimReportUserActivity();
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= PageCount()) return;
    // The speed-test handlers find their page through m_nCurSelIndex, so it has to change together
    // with the selected tab.
    m_nCurSelIndex = static_cast<int32_t>(nIndex);
    m_pTabView->SelectTabViewItemAtIndex(static_cast<int>(nIndex));
    if (m_bXtcs && m_kscsLabel) {
        m_kscsLabel->SetEnabled(false);
        m_kscsLabel->setTextColor(Grey());
        m_kscsLabel->myDisplay();
    }
}

int QimZXGGroupView::NumberOfItems(tk::CComboBox* pCombo) {
    if (pCombo == nullptr || pCombo->Tag() != kComboTag) return 0;
    // One more than the custom groups, for the default entry at index 0. ObjectValueForItem uses
    // the same shift, so item 3 reads m_groupArray[2].
    return static_cast<int>(m_groupArray.size()) + 1;
}

std::string QimZXGGroupView::ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) {
    if (pCombo == nullptr || pCombo->Tag() != kComboTag) return "";
    if (nIndex == 0) return kDefaultName;
    if (nIndex >= 1 && static_cast<size_t>(nIndex) <= m_groupArray.size())
        return TextOf(m_groupArray[static_cast<size_t>(nIndex) - 1], "Name");
    return "";
}

void QimZXGGroupView::SelectionDidChange(tk::CComboBox* pCombo) {
    if (pCombo == nullptr || pCombo->Tag() != kComboTag) return;
    QimReportUserActivity();
    const int n = pCombo->IndexOfSelectedItem();
    if (n < 0) return;
    // The combo's text is more than display: OnComboRightClick and deleteClick read it to learn
    // which group is meant.
    pCombo->SetStringValue(ObjectValueForItem(pCombo, n));
    if (static_cast<size_t>(n) < PageCount()) m_pTabView->SelectTabViewItemAtIndex(n);
}

// --- adding ----------------------------------------------------------------------

void QimZXGGroupView::ShowSheet(const std::string& message, const std::vector<std::string>& buttons,
                                std::function<void(int)> fnDone, tk::CView* pAccessory) {
    m_pAlert = tk::MakeRef<tk::CAlert>();
    m_pAlert->SetMessageText(message);
    for (const std::string& title : buttons)
        m_pAlert->AddButton(title);
    if (pAccessory != nullptr) {
        m_pAlert->SetAccessoryView(pAccessory);
        m_pAlert->SetInitialFirstResponder(pAccessory);
    }
    // A second reference, held by the local and by the handler, because the handler may clear
    // m_pAlert while the alert is still in use.
    tk::TRef<tk::CAlert> pAlert = m_pAlert;
    // The sheet can end after the bar has gone. The handler then finds no bar and drops the
    // result; otherwise pBar keeps the bar alive while fnDone, which may have captured a plain
    // this, runs.
    tk::TWeakRef<QimZXGGroupView> weak(this);
    auto done = [weak, pAlert, fnDone = std::move(fnDone)](int nResult) {
        tk::TRef<QimZXGGroupView> pBar = weak.Get();
        if (!pBar) return;
        // Cleared before fnDone runs, since fnDone may open the next sheet and store it in
        // m_pAlert, as OnGroupNameEntered does for its error texts. The comparison leaves a newer
        // alert in place.
        if (pBar->m_pAlert == pAlert) pBar->m_pAlert = nullptr;
        if (fnDone) fnDone(nResult);
    };
    if (tk::CWindow* pWindow = Window()) {
        pAlert->BeginSheetModalForWindow(pWindow, std::move(done));
    } else {
        // Without a window the alert runs modally, so fnDone has already finished when ShowSheet
        // returns; with a window ShowSheet does not wait for it here.
        done(pAlert->RunModal());
    }
}

void QimZXGGroupView::btnAddZXGClick() {
    QimReportUserActivity();
    auto postImage = [] { tk::CNotificationCenter::Default().Post("ZXGIMAGE"); };
    // The limit counts custom groups; the default group is not in m_groupArray.
    if (m_groupArray.size() >= static_cast<size_t>(kMaxGroups)) {
        // In UTF-8 the fixed text takes 34 bytes and an int at most 11 more, so with the
        // terminator 64 is enough.
        char sz[64];
        std::snprintf(sz, sizeof(sz), "目前只支持%i组自定义分组!", kMaxGroups);
        ShowSheet(sz, {kOk}, nullptr);
        postImage();
        return;
    }
    // Kept as a member because OnGroupNameEntered reads the typed name from it after the sheet has
    // ended.
    m_pNameField = tk::MakeRef<tk::CTextField>(tk::CRect(0, 0, kFieldWidth, kFieldHeight));
    m_pNameField->SetPlaceholderString("请输入中文或者英文");
    ShowSheet(
        "请输入分组名称", {kOk, kCancel}, [this](int nResult) { OnGroupNameEntered(nResult); },
        m_pNameField.get());
}

// Runs when the name sheet ends. Each way out that creates no group posts "ZXGIMAGE", on which the
// group bars set the add button's image again; success gets there through AddGroupPage instead.
void QimZXGGroupView::OnGroupNameEntered(int nResult) {
    auto postImage = [] { tk::CNotificationCenter::Default().Post("ZXGIMAGE"); };
    const std::string name = m_pNameField ? m_pNameField->StringValue() : std::string();
    if (nResult != kOkResult) {
        postImage();
        return;
    }
    if (name.empty() || OnlySpaces(name)) {
        ShowSheet("输入不合规范，添加分组失败!", {kOk}, nullptr);
        postImage();
        return;
    }
    IZxgBridge* pBridge = IZxgBridge::Of(m_appDelegate);
    CValue req = Request("CreateGroup");
    req.Set("GroupName", CValue::Text(name));
    // A missing bridge and a refusal by the store end in the same message, and no page is added.
    if (pBridge == nullptr || !pBridge->OperateZXG(req).AsBool()) {
        ShowSheet("添加失败，已有相同组名或拼音首字母相同!", {kOk}, nullptr);
        postImage();
        return;
    }
    // The page is not added directly: this bar observes the notification too, so a direct call
    // would add it twice. Other group bars get the new group the same way.
    tk::CNotificationCenter::Default().Post("ADDZXGROUP", nullptr, CValue::Text(name));
}

// Adds the page, record and selector entry for a group the store already has. bShow also selects
// it: "ADDZXGROUP" passes true, "ADDZXGROUP2" false, which leaves the current tab alone.
void QimZXGGroupView::AddGroupPage(const std::string& name, bool bShow) {
    if (m_bXtcs || name.empty()) return;
    // The notification carries only the name, so the key is looked up in the store; if no record
    // has that name, the name itself serves as the key. A record with an empty key adds nothing.
    std::string key = name;
    const CValue groups = loadZXGGroups();
    for (size_t i = 0; i < groups.Count(); ++i) {
        if (TextOf(groups.At(i), "Name") == name) {
            key = TextOf(groups.At(i), "GroupName");
            break;
        }
    }
    if (key.empty()) return;
    tk::TRef<QimMacBaseViewController> pPage = MakePage(key, name);
    if (!pPage) return;
    m_groupArray.push_back(Record(name, key));
    AppendPage(pPage.get());
    // Taken after the push, this is the new group's selector and tab index. Going from two groups
    // to three gives 3, the last of four pages.
    const int64_t nGroups = static_cast<int64_t>(m_groupArray.size());
    if (m_bGg) {
        if (bShow && m_comboCtrl) m_comboCtrl->SetStringValue(name);
    } else if (m_pSegment) {
        m_pSegment->addItem(name);
        UpdateSelectorWidth();
        if (bShow) m_pSegment->setSelectedIndex(nGroups);
    }
    if (bShow && static_cast<size_t>(nGroups) < PageCount())
        m_pTabView->SelectTabViewItemAtIndex(static_cast<int>(nGroups));
}

void QimZXGGroupView::OnAddGroup(const std::string& name) {
    AddGroupPage(name, true);
}

void QimZXGGroupView::OnAddGroup2(const std::string& name) {
    AddGroupPage(name, false);
}

void QimZXGGroupView::OnZxgImage() {
    AddButtonImage();
}

// --- deleting --------------------------------------------------------------------

void QimZXGGroupView::segmentControlRightClickIndex(int64_t nIndex) {
    // Index 0 is the default group, which cannot be deleted. Index 2 stands for m_groupArray[1].
    if (m_bXtcs || nIndex <= 0 || static_cast<size_t>(nIndex) > m_groupArray.size()) return;
    const std::string name = TextOf(m_groupArray[static_cast<size_t>(nIndex) - 1], "Name");
    const std::string text = "你确定要删除分组 " + name + " 吗?";
    // Captures the index alone and posts it as text, for example "2". The deletion itself happens
    // in OnDelGroup, in this bar and in other group bars that observe it.
    ShowSheet(text, {kOk, kCancel}, [nIndex](int nResult) {
        if (nResult != kOkResult) return;
        tk::CNotificationCenter::Default().Post("DELZXGROUP", nullptr,
                                                CValue::Text(std::to_string(nIndex)));
    });
}

void QimZXGGroupView::OnComboRightClick(const tk::CEvent& e) {
    // While the combo shows the default group there is nothing to delete, so no menu opens.
    if (!m_comboCtrl || m_comboCtrl->StringValue() == kDefaultName) return;
    m_pComboMenu = tk::MakeRef<tk::CMenu>();
    m_pComboMenu->AddItem(QimZXGSegmentControl::kDeleteTitle,
                          [this](tk::CMenuItem*) { deleteClick(); });
    if (Window() != nullptr) tk::CMenu::PopUpContextMenu(m_pComboMenu.get(), e, m_comboCtrl.get());
}

// Finds the group by the name the combo shows, then takes the same confirmation path as a right
// click on a segment. The first group with that name wins; an unmatched name does nothing.
void QimZXGGroupView::deleteClick() {
    if (!m_comboCtrl) return;
    const std::string title = m_comboCtrl->StringValue();
    for (size_t i = 0; i < m_groupArray.size(); ++i) {
        if (TextOf(m_groupArray[i], "Name") == title) {
            segmentControlRightClickIndex(static_cast<int64_t>(i) + 1);
            return;
        }
    }
}

void QimZXGGroupView::OnDelGroup(const CValue& object) {
    if (m_bXtcs) return;
    const std::string text = TextValue(object);
    char* pEnd = nullptr;
    const long nIndex = std::strtol(text.c_str(), &pEnd, 10);
    // The whole text must be a number from 1 to the group count: "2x", "0" and "" are refused.
    // Empty text needs its own test because strtol stops at its terminator, which looks like a
    // full parse. A number too large for long comes back as the largest one and fails the count
    // test.
    if (text.empty() || *pEnd != '\0' || nIndex < 1 ||
        static_cast<size_t>(nIndex) > m_groupArray.size())
        return;
    const size_t i = static_cast<size_t>(nIndex);
    // The key is copied before the record is erased, because the store request, the check and the
    // side file path need it.
    const std::string key = TextOf(m_groupArray[i - 1], "GroupName");
    IZxgBridge* pBridge = IZxgBridge::Of(m_appDelegate);
    if (pBridge == nullptr) return;
    CValue req = Request("DelGroup");
    req.Set("GroupName", CValue::Text(key));
    pBridge->OperateZXG(req);
    // A group the store still lists keeps its page and its side file.
    if (GroupListed(key)) return;
    const std::string path = QimZXGManager::SideFilePath(m_appDelegate, key);
    struct stat st;
    // Removes the file only if it exists and is not a directory; a failed unlink does not stop the
    // group from leaving the bar.
    if (!path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path.c_str());
    m_groupArray.erase(m_groupArray.begin() + static_cast<std::ptrdiff_t>(i - 1));
    // Pages are shifted by one against the records: for index 2 the record erased above was
    // m_groupArray[1], while the page is m_vcArray[2] and tab 2.
    if (i < PageCount()) {
        m_pTabView->RemoveTabViewItem(m_pTabView->TabViewItemAtIndex(static_cast<int>(i)));
        m_vcArray.erase(m_vcArray.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_bGg) {
        if (m_comboCtrl) m_comboCtrl->SetStringValue(kDefaultName);
    } else if (m_pSegment) {
        // Segments count from the default entry like the tabs, so i is used unshifted. The width
        // is set next, from the group array already shortened above.
        m_pSegment->removeItemAtIndex(static_cast<int64_t>(i));
        UpdateSelectorWidth();
        m_pSegment->setSelectedIndex(0);
    }
    if (PageCount() > 0) m_pTabView->SelectTabViewItemAtIndex(0);
}

// --- the speed test ----------------------------------------------------------------

void QimZXGGroupView::OnKscs() {
    if (m_nCurSelIndex < 0 || static_cast<size_t>(m_nCurSelIndex) >= PageCount()) return;
    // Pages are held by their base type, so the cast finds out whether this one offers the speed
    // test; a page that does not is left alone.
    if (auto* p = dynamic_cast<IQimXtcsPage*>(m_vcArray[static_cast<size_t>(m_nCurSelIndex)].get()))
        p->OnKscs();
}

void QimZXGGroupView::OnUseZz() {
    if (m_nCurSelIndex < 0 || static_cast<size_t>(m_nCurSelIndex) >= PageCount()) return;
    if (auto* p = dynamic_cast<IQimXtcsPage*>(m_vcArray[static_cast<size_t>(m_nCurSelIndex)].get()))
        p->OnUseSelZz();
}

// Switches both labels together. The colour is set by hand with the state: "NameColor" when
// enabled, grey when not.
void QimZXGGroupView::EnableCsBut(bool bFlag) {
    for (NSLabel* p : {m_kscsLabel.get(), m_usezzLabel.get()}) {
        if (p == nullptr) continue;
        p->SetEnabled(bFlag);
        p->setTextColor(
            bFlag ? QimColorSet::sharedInstance().GetColor(qimlist::kZxgGridItem, "NameColor")
                  : Grey());
        p->myDisplay();
    }
}

void QimZXGGroupView::OnXtcsStart(const void* pPage) {
    if (!m_bXtcs || m_nCurSelIndex < 0 || static_cast<size_t>(m_nCurSelIndex) >= PageCount())
        return;
    // Reports from pages in other tabs are ignored. This compares plain addresses, so the sender
    // must post its QimMacBaseViewController pointer; a pointer to another base class of the same
    // page may differ and would not match.
    if (pPage == m_vcArray[static_cast<size_t>(m_nCurSelIndex)].get()) EnableCsBut(false);
}

void QimZXGGroupView::OnXtcsResult(const void* pPage) {
    if (!m_bXtcs || m_nCurSelIndex < 0 || static_cast<size_t>(m_nCurSelIndex) >= PageCount())
        return;
    if (pPage == m_vcArray[static_cast<size_t>(m_nCurSelIndex)].get()) EnableCsBut(true);
}
