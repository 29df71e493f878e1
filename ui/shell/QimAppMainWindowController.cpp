/*
 * Builds the main window on first request, keeps one page per tab, and turns requests from menus,
 * keys and pages into tab selections. A switch looks its item up in the shell's frame items and
 * selects that tab; OnTabChanged then takes the old page out and puts the new one in. A stock
 * request also leaves its parameters in m_dict, and a delayed step hands a copy to the page in
 * front. Pop-ups and the keyboard genie share three reusable windows, while notifications feed the
 * recent-stock list and the appearance change. Index lookups rest on FrameItemCount, which is 0
 * without a shell or configuration.
 */
#include "ui/shell/QimAppMainWindowController.h"

#include <cstdlib>
#include <utility>

#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/WindowHost.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/IConfigServices.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/WfAppStoreWindow.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimMasterPages.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/QimWindowController.h"

namespace {

// The item IDs below are compared character for character with itemID(), so they have to match the
// spelling used in the interface configuration.
constexpr const char* kHqCombo = "HQCOMBO";
constexpr const char* kGgCombo = "GGCOMBO";
constexpr const char* kZxCombo = "ZXCOMBO";
constexpr const char* kPtJyCombo = "PTJYCOMBO";
constexpr const char* kXyJyCombo = "XYJYCOMBO";
constexpr const char* kTab = "TAB";
constexpr const char* kZxgSubtitle = "ZXG";
constexpr const char* kZxgTitle = "自选";
constexpr const char* kWebPageClass = "QimWebViewController";
constexpr const char* kKeyGuyTitle = "Qim键盘精灵";

// Keys of the stock parameters and of a pop-up request.
constexpr const char* kZqCode = "ZQCODE";
constexpr const char* kZqSetCode = "ZQSETCODE";
constexpr const char* kTarget = "TARGET";
constexpr const char* kRelations = "RELATIONS";
constexpr const char* kMsgType = "MSGTYPE";
constexpr const char* kOpenUrl = "OpenUrl";
constexpr const char* kOpenType = "OpenType";
constexpr const char* kOpenName = "OpenName";
constexpr const char* kOpenWidth = "OpenWidth";
constexpr const char* kOpenHeight = "OpenHeight";
constexpr const char* kParam2 = "PARAM2";

// The line drawn along a bar, in points.
constexpr double kBarLineHeight = 0.1;

// The integer value of a request entry: a number as it is, a text by its
// leading digits, 0 otherwise.
int64_t IntOf(const platform::CValue& v) {
    // Parsing stops at the first character that is no digit: "800px" gives 800, "-5" gives -5, and
    // an empty text gives 0. A number too large for the type is held at its limit by strtoll.
    if (v.Kind() == platform::ValueKind::kText)
        return std::strtoll(v.AsText().c_str(), nullptr, 10);
    return v.AsInteger();
}

// A text of the notification: its user information first, then its data
// dictionary.
std::string NoteText(const tk::CNotification& n, const char* pszKey) {
    // An entry present in the user information wins even when its text is empty; the data
    // dictionary is then not consulted.
    if (n.Has(pszKey)) return n.Text(pszKey);
    if (!n.data.IsDictionary()) return std::string();
    const platform::CValue& v = n.data.Get(pszKey);
    if (v.Kind() == platform::ValueKind::kText) return v.AsText();
    // Senders may give a set code as a number, so 1 and "1" both come out as "1" from the data
    // dictionary. Other kinds count as missing.
    if (v.Kind() == platform::ValueKind::kInteger) return std::to_string(v.AsInteger());
    return std::string();
}

// The bars of the main window: a gradient of the scheme's grid background
// (as main window) or of light greys, and a thin line along the bar.
void DrawBar(tk::IDrawContext& ctx, bool bMain, const tk::CRect& rect, const WfClippingPath* pClip,
             const tk::CColor& back) {
    // The saved state confines the clip and fill colour set below to this bar, so they don't carry
    // over into whatever is drawn next with the same context.
    tk::CSaveGState saved(ctx);
    // Without a clipping path the whole rectangle is painted.
    if (pClip != nullptr) {
        ctx.BeginPath();
        pClip->AddTo(ctx, false);
        ctx.Clip(tk::kFillWinding);
    }
    tk::CGradient gradient;
    tk::CColor line;
    if (bMain) {
        // Both stops carry the same colour, so the main window's bar comes out flat although it
        // goes through the gradient call like the grey one.
        gradient.stops = {{0, back}, {1, back}};
        line = tk::CColor::White(1.0 / 3.0);  // dark grey
    } else {
        gradient.stops = {{0, tk::CColor::White(0.851)}, {1, tk::CColor::White(0.929)}};
        line = tk::CColor::White(0.6);
    }
    ctx.FillRectWithGradient(rect, gradient, 90);
    ctx.SetFillColor(line);
    // The line starts one line height above the rectangle's origin: for a bar at y 0 it covers 0.1
    // to 0.2. It is drawn after the gradient, which would otherwise cover it.
    ctx.FillRect(
        tk::CRect(rect.origin.x, rect.origin.y + kBarLineHeight, rect.Width(), kBarLineHeight));
}

}  // namespace

// The cast gives null when the application's delegate is of another type or not set; the
// controller then works as a bare frame until SetAppDelegate supplies the shell.
QimAppMainWindowController::QimAppMainWindowController()
    : QimAppMainWindowController(
          dynamic_cast<QimAppDelegate*>(tk::CApplication::Shared().ApplicationDelegate())) {}

QimAppMainWindowController::QimAppMainWindowController(QimAppDelegate* pAppDelegate)
    : m_appDelegate(pAppDelegate) {
    // Both handlers capture this, so they are registered under this as the observer and the
    // destructor removes them by the same key.
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    center.AddObserver(this, kOperSystemNotification, nullptr,
                       [this](const tk::CNotification& n) { OnSysMsg(n); });
    center.AddObserver(this, tk::kAppearanceChangedNotification, nullptr,
                       [this](const tk::CNotification&) { ProcessDarkMode(); });
}

// Whatever could call back into the controller is detached first: the observers, the pending
// delayed steps, then the tab column's and the window's delegate. Tab column and window are
// reference-counted and may outlive this object if someone else holds them, so they must not keep
// a pointer to it.
QimAppMainWindowController::~QimAppMainWindowController() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    tk::CRunLoop::Main().CancelPerforms(this);
    if (m_tabbar) m_tabbar->setDelegate(nullptr);
    if (m_pWindow) {
        // Hidden, not closed: a close of the last window would end the
        // program, and the controller goes only when it ends anyway.
        m_pWindow->setDelegate(nullptr);
        m_pWindow->OrderOut();
    }
    for (CPopup& popup : m_popups) {
        if (popup.pWindow) popup.pWindow->OrderOut();
    }
    m_dict = platform::CValue();
}

void QimAppMainWindowController::SetAppDelegate(QimAppDelegate* pAppDelegate) {
    // The window and the tab column receive the shell when they are built, and m_VCArr is sized
    // from its frame items. A shell given after that would not reach them, hence the test for a
    // window.
    if (m_appDelegate == nullptr && !m_pWindow) m_appDelegate = pAppDelegate;
}

// --- Window -----------------------------------------------------------------------------

tk::CWindow* QimAppMainWindowController::window() {
    // BuildWindow assigns m_pWindow in its first statement, so a call of window() from within the
    // building gets the unfinished window instead of starting a second one.
    if (!m_pWindow) BuildWindow();
    return m_pWindow.get();
}

void QimAppMainWindowController::ShowWindow() {
    window()->MakeKeyAndOrderFront();
}

std::shared_ptr<ColourInfo> QimAppMainWindowController::ColorInfo() const {
    // The cast also covers a missing hub, since casting null gives null; callers must be ready for
    // a null table.
    auto* pHub = dynamic_cast<QIMCoreSDKDelegateios*>(IConfigServices::Hub());
    return pHub != nullptr ? pHub->GetColorInfo() : nullptr;
}

void QimAppMainWindowController::BuildWindow() {
    // Without the shell only the frame's own set-up: the rest reads its
    // settings from the shell.
    m_pWindow = tk::MakeRef<WfAppStoreWindow>(tk::MainScreenVisibleFrame(), m_appDelegate,
                                              m_appDelegate != nullptr);
    m_pWindow->setDelegate(this);
    m_pWindow->setTitleBarHeight(kTitleBarHeight);
    m_pWindow->setTrafficLightButtonsLeftMargin(kButtonsLeftMargin);
    m_pWindow->setCenterTrafficLightButtons(true);

    m_colorInfo = ColorInfo();
    // The block outlives nothing it captures: the colour table is shared.
    auto pColors = std::make_shared<std::shared_ptr<ColourInfo>>(m_colorInfo);
    // The blocks share one cell that holds the table pointer. OnChangeScheme writes the new table
    // into the cell, so the blocks set here draw in new colours without being replaced. This
    // member only observes the cell, which lives as long as a block does.
    m_pBarColors = pColors;
    WfBarDrawingBlock block = [pColors](tk::IDrawContext& ctx, bool bMain, const tk::CRect& rect,
                                        EWfEdge, const WfClippingPath* pClip) {
        DrawBar(ctx, bMain, rect, pClip, BarColor(pColors->get()));
    };
    m_pWindow->titleBarDrawingBlock = block;
    m_pWindow->bottomBarDrawingBlock = block;
    // Reads back the height set above, so both bars stay equal when kTitleBarHeight changes. The
    // title bar height must therefore be set first.
    m_pWindow->setBottomBarHeight(m_pWindow->titleBarHeight());

    configWindowFrameSize();
    setWindowIcon();

    tk::CView* pContent = m_pWindow->contentView();
    const tk::CRect rContent = pContent != nullptr ? pContent->Bounds() : tk::CRect();
    m_tabbar =
        tk::MakeRef<QimMacTabBar>(tk::CRect(0, 0, kTabBarWidth, rContent.Height()), m_appDelegate);
    m_tabbar->setDelegate(this);
    m_tabbar->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("TOPBAR", "BackColor"));
    // One empty slot per frame item, sized once here. OnTabChanged fills a slot when its tab is
    // first shown and checks the size before it does.
    m_VCArr.assign(FrameItemCount(), nullptr);
    if (pContent == nullptr) return;
    pContent->AddSubview(m_tabbar.get());
    // Pinned to the top, left and bottom with a fixed width, the column follows the window's
    // height while its width stays as it is. The rules refer to the content view, so the column is
    // added to it first.
    m_tabbar->AddLayoutRule(tk::kEdgeTop, pContent, tk::kEdgeTop, 0);
    m_tabbar->AddLayoutRule(tk::kEdgeLeft, pContent, tk::kEdgeLeft, 0);
    m_tabbar->AddLayoutRule(tk::kEdgeBottom, pContent, tk::kEdgeBottom, 0);
    m_tabbar->SetLayoutSize(tk::kEdgeWidth, kTabBarWidth);

    // The first page is placed here directly and not through OnTabChanged. The switches count on
    // this: after window() the selected tab already has its page, if one could be made.
    const uint64_t nIndex = m_tabbar->selecteIndex();
    if (tk::TRef<QimMacBaseViewController> pPage = CreateMasterVC(nIndex)) {
        // The slot exists: CreateMasterVC gives a page just for an index below FrameItemCount(),
        // and m_VCArr was given that many slots above.
        m_VCArr[nIndex] = pPage;
        m_curVC = pPage;
        PlacePage(pPage.get());
    }
    pContent->LayoutIfNeeded();
}

tk::CColor QimAppMainWindowController::BarColor(const ColourInfo* pColors) {
    // The table's colour may itself be unset, which is why it is tested as well as the table
    // before it is read.
    if (pColors != nullptr && pColors->SCGrid_BackColor()) return *pColors->SCGrid_BackColor();
    return QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor");
}

void QimAppMainWindowController::PlacePage(QimMacBaseViewController* pPage) {
    tk::CView* pContent = m_pWindow ? m_pWindow->contentView() : nullptr;
    // Asking for the view may create it; a page without one is left unplaced and nothing is
    // reported.
    tk::CView* pView = pPage->View();
    if (pContent == nullptr || pView == nullptr) return;
    pContent->AddSubview(pView);
    // A page shown again keeps no rules of its last showing.
    pView->RemoveLayoutRules();
    pView->AddLayoutRule(tk::kEdgeTop, pContent, tk::kEdgeTop, 0);
    pView->AddLayoutRule(tk::kEdgeRight, pContent, tk::kEdgeRight, 0);
    pView->AddLayoutRule(tk::kEdgeBottom, pContent, tk::kEdgeBottom, 0);
    // The left edge is inset by the tab column's width, so page and column lie side by side
    // without overlapping.
    pView->AddLayoutRule(tk::kEdgeLeft, pContent, tk::kEdgeLeft, kTabBarWidth);
    pContent->LayoutIfNeeded();
}

void QimAppMainWindowController::configWindowFrameSize() {
    if (!m_pWindow) return;
    m_pWindow->setFrame(tk::MainScreenVisibleFrame(), true);
}

float QimAppMainWindowController::GetBottomBarHeight() {
    return m_pWindow ? static_cast<float>(m_pWindow->bottomBarHeight()) : 0;
}

float QimAppMainWindowController::GetMainViewHeight() {
    return static_cast<float>(GetMainViewFrame().size.height);
}

tk::CRect QimAppMainWindowController::GetMainViewFrame() {
    tk::CView* pContent = m_pWindow ? m_pWindow->contentView() : nullptr;
    return pContent != nullptr ? pContent->Frame() : tk::CRect();
}

void QimAppMainWindowController::OnChangeScheme() {
    m_colorInfo = ColorInfo();
    // The cell is refreshed before the window's changeScheme at the end, so a redraw started there
    // already finds the new table. The lock fails when no window was built, and then there is
    // nothing to recolour.
    if (auto pColors = m_pBarColors.lock()) *pColors = m_colorInfo;
    if (m_tabbar) {
        m_tabbar->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("TOPBAR", "BackColor"));
        m_tabbar->OnChangeScheme();
    }
    for (const tk::TRef<QimMacBaseViewController>& pPage : m_VCArr) {
        // Pages that are hidden but already made are recoloured too, because OnTabChanged shows
        // them again without a scheme call. Empty slots belong to tabs not shown yet.
        if (pPage) pPage->changeScheme();
    }
    if (m_pWindow) m_pWindow->changeScheme();
}

void QimAppMainWindowController::ProcessDarkMode() {
    if (m_pWindow) m_pWindow->ProcessDarkMode();
}

bool QimAppMainWindowController::WindowShouldClose(tk::CWindow* pWindow) {
    (void)pWindow;
    // WindowWillClose does the same, so one closing of the main window can run this twice;
    // CloseOtherWindow has to stand being repeated.
    CloseOtherWindow();
    return true;
}

void QimAppMainWindowController::WindowWillClose(tk::CWindow* pWindow) {
    (void)pWindow;
    CloseOtherWindow();
}

// --- Frame items ---------------------------------------------------------------------------

size_t QimAppMainWindowController::FrameItemCount() const {
    // A result above 0 proves that the shell, its configuration and the item list exist. The
    // functions below dereference that chain without further tests, so they must compare their
    // index with this count first.
    FrameConfigInfo* pFci = m_appDelegate != nullptr ? m_appDelegate->fci() : nullptr;
    return pFci != nullptr && pFci->frameItems() ? pFci->frameItems()->size() : 0;
}

std::string QimAppMainWindowController::FrameItemID(uint64_t nIndex) const {
    // An empty ID stands for an index out of range as well as for an empty entry, and it matches
    // none of the item IDs above.
    if (nIndex >= FrameItemCount()) return std::string();
    const QimItemRef& item = (*m_appDelegate->fci()->frameItems())[nIndex];
    return item ? item->itemID() : std::string();
}

int64_t QimAppMainWindowController::FindItem(const std::string& itemID) const {
    const size_t nCount = FrameItemCount();
    for (size_t i = 0; i < nCount; ++i) {
        const QimItemRef& item = (*m_appDelegate->fci()->frameItems())[i];
        // Several items may share the ID "TAB". With the items HQCOMBO, a TAB titled otherwise and
        // the own-stock TAB, a search for "TAB" passes over index 1 and returns 2. For other IDs
        // the first match is returned.
        if (!item || item->itemID() != itemID) continue;
        // The own-stock tab is a TAB item with its own title and subtitle.
        if (itemID == kTab && (item->title() != kZxgTitle || item->subtitle() != kZxgSubtitle))
            continue;
        return static_cast<int64_t>(i);
    }
    return -1;
}

void QimAppMainWindowController::SelectFirst(const std::string& itemID) {
    const int64_t nIndex = FindItem(itemID);
    if (nIndex < 0) return;
    // The tab column is made together with the window, so the window has to exist before m_tabbar
    // is used. An item that isn't configured returns earlier and builds nothing.
    window();
    m_tabbar->setSelecteIndex(static_cast<uint64_t>(nIndex));
}

std::string QimAppMainWindowController::SelectedItemID() const {
    if (!m_tabbar) return std::string();
    return FrameItemID(m_tabbar->selecteIndex());
}

QimMacBaseViewController* QimAppMainWindowController::PageAt(size_t nIndex) const {
    return nIndex < m_VCArr.size() ? m_VCArr[nIndex].get() : nullptr;
}

// --- Tabs and pages ---------------------------------------------------------------------------

tk::TRef<QimMacBaseViewController> QimAppMainWindowController::CreateMasterVC(uint64_t nIndex) {
    if (nIndex >= FrameItemCount()) return nullptr;
    const QimItemRef& item = (*m_appDelegate->fci()->frameItems())[nIndex];
    if (!item) return nullptr;
    // The cast below yields null for a controller that is no QimMacBaseViewController; the caller
    // sees that as no page, and the controller is released with this reference.
    tk::TRef<tk::CViewController> pPage =
        m_appDelegate->CreatePage(qimitem::ToValue(*item), platform::CValue());
    return tk::TRef<QimMacBaseViewController>(dynamic_cast<QimMacBaseViewController*>(pPage.get()));
}

void QimAppMainWindowController::OnTabChanged(QimMacTabBar* pTabBar, uint64_t nIndex) {
    (void)pTabBar;
    // The loaded test comes first so that no view is created merely to be removed.
    if (m_curVC && m_curVC->IsViewLoaded()) m_curVC->View()->RemoveFromSuperview();
    // Cleared before the new page is looked up: if none can be made, no page counts as current and
    // the switches have nothing to send to.
    m_curVC = nullptr;
    tk::TRef<QimMacBaseViewController> pPage = PageAt(nIndex);
    if (!pPage) {
        pPage = CreateMasterVC(nIndex);
        // A page that could not be made leaves its slot empty, so the next selection of the tab
        // tries again.
        if (pPage && nIndex < m_VCArr.size()) m_VCArr[nIndex] = pPage;
    }
    if (pPage) {
        m_curVC = pPage;
        // Tells the page, before it is placed, that a stock request brought it up and that
        // parameters will follow.
        pPage->setM_bchangeggflag(m_btabchangeggflag);
        PlacePage(pPage.get());
        if (m_btabchangeggflag && FrameItemID(nIndex) == kGgCombo)
            StartSwitchTimer(m_dict.DeepCopy());
    }
    // The flag serves one tab change. Left set, a later plain click on the single-stock tab would
    // send the old stock again.
    m_btabchangeggflag = false;
}

void QimAppMainWindowController::OnTabTouchSelectTabAtIndex(QimMacTabBar* pTabBar,
                                                            uint64_t nIndex) {
    (void)pTabBar;
    (void)nIndex;
}

void QimAppMainWindowController::StartSwitchTimer(platform::CValue dict) {
    // The step holds its own copy of the parameters, so a later request that changes m_dict
    // doesn't alter one already waiting. It is registered under this, which lets the destructor
    // cancel it.
    tk::CRunLoop::Main().PerformAfterDelay(kSwitchDelay, this, [this, dict] { OnSwitchgg(dict); });
}

void QimAppMainWindowController::OnSwitchgg(const platform::CValue& dict) {
    // The page is looked up when the delay ends, not when it began; without a page, or with one
    // lacking IQimMasterPage, the parameters are dropped.
    if (auto* pPage = dynamic_cast<IQimMasterPage*>(m_curVC.get())) pPage->OnSwitchGg(dict);
}

// --- Switches
// -------------------------------------------------------------------------------------

void QimAppMainWindowController::SwitchHq() {
    SelectFirst(kHqCombo);
}
void QimAppMainWindowController::SWitchZxg() {
    SelectFirst(kTab);
}
void QimAppMainWindowController::SwitchInfo() {
    SelectFirst(kZxCombo);
}
void QimAppMainWindowController::SWitchGg2() {
    SelectFirst(kGgCombo);
}
void QimAppMainWindowController::SwitchJy() {
    SelectFirst(kPtJyCombo);
}
void QimAppMainWindowController::SwitchXyJy() {
    SelectFirst(kXyJyCombo);
}

void QimAppMainWindowController::StoreStock(const std::string& code, int32_t nSetcode) {
    // Entries are overwritten in place, and RELATIONS isn't touched here. TARGET is 0 for a set
    // code that IsHsjSc accepts, and 1 otherwise, also when there is no shell to ask.
    m_dict.Set(kZqCode, platform::CValue::Text(code));
    m_dict.Set(kZqSetCode, platform::CValue::Integer(nSetcode));
    const bool bHsj = m_appDelegate != nullptr && m_appDelegate->IsHsjSc(nSetcode);
    m_dict.Set(kTarget, platform::CValue::Integer(bHsj ? 0 : 1));
}

void QimAppMainWindowController::SWitchGg(const std::string& code, int32_t nSetcode) {
    SWitchGg3(code, nSetcode, platform::CValue());
}

void QimAppMainWindowController::SWitchGg3(const std::string& code, int32_t nSetcode,
                                           const platform::CValue& relaarr) {
    // The search comes before the storing, but its result is tested after it, so that
    // pendingStock() holds the request even when no single-stock tab is configured.
    const int64_t nIndex = FindItem(kGgCombo);
    StoreStock(code, nSetcode);
    if (!relaarr.IsNull()) m_dict.Set(kRelations, relaarr);
    if (nIndex < 0) return;
    window();
    // Compared after window(), since a first build may already select this tab. Then no tab change
    // will come, and the timer is started here; otherwise OnTabChanged starts it when it finds the
    // flag set.
    if (m_tabbar->selecteIndex() == static_cast<uint64_t>(nIndex)) {
        m_btabchangeggflag = false;
        StartSwitchTimer(m_dict.DeepCopy());
    } else {
        // The flag must be set before the selection, because OnTabChanged reads and clears it.
        m_btabchangeggflag = true;
        m_tabbar->setSelecteIndex(static_cast<uint64_t>(nIndex));
    }
}

void QimAppMainWindowController::SwitchHq_Zfb(const std::string& zone) {
    SwitchHq();
    // SwitchHq does nothing when no quotes item is configured; without this test the zone would go
    // to whatever page is in front.
    if (SelectedItemID() != kHqCombo) return;
    if (auto* pPage = dynamic_cast<IQimMasterPage*>(m_curVC.get()))
        pPage->SwithViewWithZoneID(zone);
}

void QimAppMainWindowController::SWitchGg_F10() {
    SWitchGg2();
    // The delay gives the tab change time to finish. OnSwitchF10 then checks the selection again,
    // as the user may have moved on or the item may be missing.
    tk::CRunLoop::Main().PerformAfterDelay(kSwitchDelay, this, [this] { OnSwitchF10(); });
}

void QimAppMainWindowController::OnSwitchF10() {
    if (SelectedItemID() != kGgCombo) return;
    if (auto* pPage = dynamic_cast<IQimMasterPage*>(m_curVC.get())) pPage->SWitchGg_F10();
}

bool QimAppMainWindowController::IsGgGnTab() {
    return SelectedItemID() == kGgCombo;
}

bool QimAppMainWindowController::IsJyGnTab() {
    const std::string itemID = SelectedItemID();
    return itemID == kXyJyCombo || itemID == kPtJyCombo || itemID == kZxCombo;
}

void QimAppMainWindowController::UpdateGgTitlex() {
    const std::string itemID = SelectedItemID();
    if (itemID.empty()) return;
    bool bZxgTab = false;
    if (itemID == kTab) {
        // The direct access is covered by the test above: a non-empty ID means that the shell, the
        // list and this index are valid.
        const QimItemRef& item = (*m_appDelegate->fci()->frameItems())[m_tabbar->selecteIndex()];
        // A TAB item other than the own-stock one matches neither branch below and changes
        // nothing.
        bZxgTab = item && item->subtitle() == kZxgSubtitle;
    }
    if (itemID == kGgCombo || itemID == kHqCombo || bZxgTab) {
        if (m_curVC) m_curVC->UpdateGgTitlex();
    } else if (itemID == kZxCombo || itemID == kPtJyCombo || itemID == kXyJyCombo) {
        m_appDelegate->setM_fGgtitlex(0);
    }
}

// --- Pop-ups
// ----------------------------------------------------------------------------------------

tk::CWindow* QimAppMainWindowController::PopupWindow(CPopup& popup) {
    if (!popup.pWindow) {
        popup.pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kPopWidth, kPopHeight),
                                                 tk::kStyleTitled | tk::kStyleClosable);
        popup.pWindow->SetTitle(std::string());
        // The window is stored before its controller is made, so the nested PopupWindow call finds
        // it and returns at once. Making the controller first would recurse without end.
        PopupController(popup);
    }
    return popup.pWindow.get();
}

tk::CWindowController* QimAppMainWindowController::PopupController(CPopup& popup) {
    if (!popup.pController) {
        popup.pController = tk::MakeRef<tk::CWindowController>(PopupWindow(popup));
    }
    return popup.pController.get();
}

tk::CWindow* QimAppMainWindowController::webWindow() {
    return PopupWindow(m_popups[0]);
}
tk::CWindow* QimAppMainWindowController::webWindow2() {
    return PopupWindow(m_popups[1]);
}
tk::CWindow* QimAppMainWindowController::webWindow3() {
    return PopupWindow(m_popups[2]);
}
tk::CWindowController* QimAppMainWindowController::webWindowController() {
    return PopupController(m_popups[0]);
}
tk::CWindowController* QimAppMainWindowController::webWindowController2() {
    return PopupController(m_popups[1]);
}
tk::CWindowController* QimAppMainWindowController::webWindowController3() {
    return PopupController(m_popups[2]);
}

QimMacBaseViewController* QimAppMainWindowController::popweb(int nWindow) const {
    switch (nWindow) {
        case 0:
            return m_popweb.get();
        case 1:
            return m_popweb2.get();
        case 2:
            return m_popweb3.get();
        default:
            return nullptr;
    }
}

tk::TRef<QimMacBaseViewController>& QimAppMainWindowController::PopupPage(int nWindow) {
    // Numbers other than 1 and 2 fall to the first window's page, so callers have to pass 0 to 2.
    return nWindow == 1 ? m_popweb2 : nWindow == 2 ? m_popweb3 : m_popweb;
}

void QimAppMainWindowController::PopDetailWebView(const platform::CValue& page) {
    if (!page.IsDictionary()) return;
    const std::string& url = page.Get(kOpenUrl).AsText();
    auto item = QimItemInfo::Make();
    item->setRunTag(url);
    item->setType(page.Get(kOpenType).AsText());
    item->setStrencode(page.Get(kParam2).AsText());
    item->setTitle(page.Get(kOpenName).AsText());
    const double fWidth = static_cast<double>(IntOf(page.Get(kOpenWidth)));
    const double fHeight = static_cast<double>(IntOf(page.Get(kOpenHeight)));

    // The address picks the window, and requests for the same window replace each other's content.
    // An address containing "/MobInfo/html/cjzx.html" gives 2, the third window with m_popweb3;
    // one matching no pattern uses the first.
    int nWindow = 0;
    if (url.find("/xuangu/xgstock.html") != std::string::npos ||
        url.find("/ztgnevent/ztgn_zx.html") != std::string::npos) {
        nWindow = 1;
    } else if (url.find("/MobInfo/html/cjzx.html") != std::string::npos) {
        nWindow = 2;
    }
    CPopup& popup = m_popups[nWindow];
    tk::TRef<QimMacBaseViewController>& pPage = PopupPage(nWindow);
    const platform::CValue itemValue = qimitem::ToValue(*item);
    // A page made earlier is reused and merely given the new item, so each window keeps a single
    // web page.
    if (pPage) {
        if (auto* pWeb = dynamic_cast<IQimWebPage*>(pPage.get())) pWeb->ReInitItem(itemValue);
    } else {
        pPage = QimPageClassTable::Shared().Create(
            kWebPageClass, QimPageInit{m_appDelegate, itemValue, platform::CValue(), std::nullopt});
        // Nothing has been shown or stored yet, so a later request simply tries again.
        if (!pPage) return;
    }
    tk::CWindow* pWindow = PopupWindow(popup);
    // A kept window still has the size of its last request, or the initial one, so the size is set
    // each time.
    pWindow->SetContentRect(tk::CRect(0, 0, fWidth, fHeight));
    pWindow->SetContentView(pPage->View());
    pWindow->SetTitle(item->title());
    pWindow->MakeKeyAndOrderFront();
    pWindow->Center();
    if (auto* pWeb = dynamic_cast<IQimWebPage*>(pPage.get())) {
        platform::CValue arr = platform::CValue::Array();
        // The page takes a list of requests; this one is wrapped as its single element and sent
        // after the view is in the window.
        arr.Append(page);
        pWeb->InitWithGGInfos2(arr);
    }
}

void QimAppMainWindowController::MakeKeyGuy(const std::string& gname) {
    if (!m_keyguy) {
        if (!QimPageClassTable::Shared().HasClass(IQimKeyGuyView::kClassName)) return;
        tk::TRef<QimMacBaseViewController> pPage = QimPageClassTable::Shared().Create(
            IQimKeyGuyView::kClassName,
            QimPageInit{m_appDelegate, platform::CValue(), platform::CValue(), std::nullopt});
        auto* pGuy = dynamic_cast<IQimKeyGuyView*>(pPage.get());
        // A class registered under the genie's name but lacking its interface is discarded here.
        // Since m_keyguy is set only after this test, the unchecked cast at the end cannot give
        // null.
        if (pGuy == nullptr) return;
        if (pPage->View() != nullptr)
            pPage->View()->SetFrame(tk::CRect(0, 0, kKeyGuyWidth, kKeyGuyHeight));
        pGuy->setGroupName(gname);
        m_keyguy = pPage;
        return;
    }
    // An empty name keeps the group set earlier; only a genie just made takes the name as it is.
    if (!gname.empty()) dynamic_cast<IQimKeyGuyView*>(m_keyguy.get())->setGroupName(gname);
}

void QimAppMainWindowController::PopKeyGuy(int32_t nFlag, const std::string& gname,
                                           const std::string& chars) {
    (void)nFlag;
    MakeKeyGuy(gname);
    if (!m_keyguy) return;
    auto* pGuy = dynamic_cast<IQimKeyGuyView*>(m_keyguy.get());
    // No group was given now or before: the own-stock group of the user's settings stands in, when
    // there is a hub to supply them.
    if (pGuy->groupName().empty()) {
        auto* pHub = dynamic_cast<QIMCoreSDKDelegateios*>(IConfigServices::Hub());
        std::shared_ptr<CustomSetting> pCustom = pHub ? pHub->GetCustomSetting() : nullptr;
        if (pCustom) pGuy->setGroupName(pCustom->m_zxgGroupName());
    }
    // The genie borrows the first pop-up window and replaces the content of a web page shown
    // there. That page stays in m_popweb and is put back by the next request for this window.
    tk::CWindow* pWindow = webWindow();
    pWindow->SetContentRect(tk::CRect(0, 0, kKeyGuyWidth, kKeyGuyHeight));
    pWindow->SetContentView(m_keyguy->View());
    pWindow->SetTitle(kKeyGuyTitle);
    pWindow->MakeKeyAndOrderFront();
    // At the screen's right edge, level with the main window's bottom.
    const tk::CRect rScreen = tk::MainScreenVisibleFrame();
    const double fBottom = m_pWindow ? m_pWindow->ContentRect().origin.y : rScreen.origin.y;
    pWindow->SetFrameOrigin(tk::CPoint{rScreen.Width() - kKeyGuyWidth, fBottom});
    // The characters typed so far are handed over last, when the genie is in a visible key window.
    pGuy->readyinput(chars);
}

void QimAppMainWindowController::SetKeyGuyGroup(const std::string& group) {
    // Makes the genie if need be but opens no window; PopKeyGuy with an empty name later uses this
    // group.
    MakeKeyGuy(group);
}

void QimAppMainWindowController::ChangeKeyGuyScheme() {
    if (auto* pGuy = dynamic_cast<IQimKeyGuyView*>(m_keyguy.get())) pGuy->changeschme();
}

void QimAppMainWindowController::CloseKeyGuy() {
    // Windows never made have nothing to close.
    for (CPopup& popup : m_popups) {
        // The references stay, so a closed window and its page are used again by the next request.
        if (popup.pWindow) popup.pWindow->Close();
    }
}

void QimAppMainWindowController::CloseOtherWindow() {
    QimWindowController2::sharedInstance()->CloseWindow();
    QimWindowController::sharedInstance()->CloseWindow();
    QimWindowController3::sharedInstance()->CloseWindow();
    CloseKeyGuy();
}

// --- Recent stocks
// ---------------------------------------------------------------------------------

void QimAppMainWindowController::OnSysMsg(const tk::CNotification& n) {
    if (NoteText(n, kMsgType) != kHistoryMsgType) return;
    const std::string code = NoteText(n, kZqCode);
    const std::string setcode = NoteText(n, kZqSetCode);
    // Both parts identify a stock, so an entry lacking one is ignored and the stored list stays
    // untouched.
    if (code.empty() || setcode.empty()) return;
    FrameConfigInfo* pFci = m_appDelegate != nullptr ? m_appDelegate->fci() : nullptr;
    if (pFci == nullptr) return;

    const platform::CValue stored = pFci->getTabPersistents(FrameConfigInfo::kHistoryStockKey);
    platform::CValue list = platform::CValue::Array();
    platform::CValue entry = platform::CValue::Dictionary();
    entry.Set(kZqCode, platform::CValue::Text(code));
    entry.Set(kZqSetCode, platform::CValue::Text(setcode));
    // The new stock goes in first and the old ones follow in their order. With 40 stored and a new
    // stock, 39 are copied and the last drops out; if the stock was already stored, its old entry
    // is skipped below and the count stays 40.
    list.Append(entry);
    for (size_t i = 0; i < stored.Count() && list.Count() < kMaxHistoryStocks; ++i) {
        const platform::CValue& old = stored.At(i);
        // Entries of another shape (a damaged file) are dropped.
        if (!old.IsDictionary()) continue;
        // Code and set code must both match, so the same code under another set code remains a
        // separate entry.
        if (old.Get(kZqCode).AsText() == code && old.Get(kZqSetCode).AsText() == setcode) continue;
        list.Append(old.DeepCopy());
    }
    pFci->setTabPersistents(FrameConfigInfo::kHistoryStockKey, list);
    pFci->flushPersistents();
}
