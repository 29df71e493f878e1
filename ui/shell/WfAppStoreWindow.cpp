#include "ui/shell/WfAppStoreWindow.h"

#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/Control.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/IConfigServices.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/WfBottomBarView.h"
#include "ui/shell/WfTitlebarView.h"
#include "ui/shell/WfWindowButton.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr double kContainerWidth = 100;
constexpr double kContainerHeight = 20;
constexpr double kTitleFontSize = 18;
constexpr const char* kStockTitleMessage = "MSG_GGHQ_TITLE";

tk::CColor SchemeBackColor() {
    return QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor");
}

// A notification's user information as a dictionary value: texts and
// numbers; other values are left out.
platform::CValue UserInfoValue(const tk::CNotification& n) {
    if (!n.data.IsNull()) return n.data;
    platform::CValue dict = platform::CValue::Dictionary();
    for (const auto& [key, value] : n.userInfo) {
        if (value.type() == typeid(std::string) || value.type() == typeid(const char*))
            dict.Set(key, platform::CValue::Text(n.Text(key)));
        else if (value.type() == typeid(int) || value.type() == typeid(int64_t))
            dict.Set(key, platform::CValue::Integer(int64_t(n.Number(key))));
        else if (value.type() == typeid(double))
            dict.Set(key, platform::CValue::Real(n.Number(key)));
    }
    return dict;
}

tk::CGradient TwoStops(double f0, double f1) {
    return tk::CGradient{{{0, tk::CColor::White(f0)}, {1, tk::CColor::White(f1)}}};
}

}  // namespace

// Stands between the window and the caller's delegate: forwards every call,
// and answers the sheet position itself when the delegate does not.
class WfAppStoreWindowDelegateProxy : public tk::IWindowDelegate {
public:
    explicit WfAppStoreWindowDelegateProxy(WfAppStoreWindow* pWindow) : m_pWindow(pWindow) {}

    tk::IWindowDelegate* secondaryDelegate = nullptr;  // not owned

    bool WindowShouldClose(tk::CWindow* p) override {
        return secondaryDelegate ? secondaryDelegate->WindowShouldClose(p) : true;
    }
    void WindowWillClose(tk::CWindow* p) override {
        if (secondaryDelegate) secondaryDelegate->WindowWillClose(p);
    }
    void WindowDidResize(tk::CWindow* p) override {
        if (secondaryDelegate) secondaryDelegate->WindowDidResize(p);
    }
    void WindowDidBecomeKey(tk::CWindow* p) override {
        if (secondaryDelegate) secondaryDelegate->WindowDidBecomeKey(p);
    }
    void WindowDidResignKey(tk::CWindow* p) override {
        if (secondaryDelegate) secondaryDelegate->WindowDidResignKey(p);
    }
    std::optional<tk::CRect> WindowWillPositionSheet(tk::CWindow* p, tk::CWindow* pSheet,
                                                     const tk::CRect& rDefault) override {
        if (secondaryDelegate) {
            if (std::optional<tk::CRect> r =
                    secondaryDelegate->WindowWillPositionSheet(p, pSheet, rDefault))
                return r;
        }
        tk::CRect r = rDefault;
        r.origin.y = m_pWindow->ContentSize().height - m_pWindow->titleBarHeight() -
                     m_pWindow->toolbarHeight();
        return r;
    }

private:
    WfAppStoreWindow* m_pWindow;  // owns this proxy
};

// The window's root: keeps the content view in the content area whenever
// something else moves it.
class WfThemeFrameView : public tk::CView {
public:
    explicit WfThemeFrameView(WfAppStoreWindow* pWindow) : m_pWindow(pWindow) {}
    void SubviewFrameDidChange(tk::CView* pSubview) override {
        if (pSubview == m_pWindow->contentView() && !m_pWindow->m_bRepositioning)
            m_pWindow->_repositionContentView();
    }

private:
    WfAppStoreWindow* m_pWindow;  // not owned; the window holds this view
};

// --- the bar containers ---

WfMovableByBackgroundContainerView::WfMovableByBackgroundContainerView(const tk::CRect& frame)
    : tk::CView(frame) {}

void WfMovableByBackgroundContainerView::MouseDown(const tk::CEvent& e) {
    tk::CWindow* pWindow = Window();
    if (!pWindow) return;
    m_bTracking = true;
    m_accumulated = tk::CSize();
    m_ptLast = pWindow->ConvertPointToScreen(e.ptWindow);
}

void WfMovableByBackgroundContainerView::MouseDragged(const tk::CEvent& e) {
    tk::CWindow* pWindow = Window();
    if (!m_bTracking || !pWindow || pWindow->IsFullScreen()) return;
    tk::CPoint pt = pWindow->ConvertPointToScreen(e.ptWindow);
    m_accumulated.width += pt.x - m_ptLast.x;
    m_accumulated.height += pt.y - m_ptLast.y;
    m_ptLast = pt;
    if (std::abs(m_accumulated.width) >= m_fThreshold ||
        std::abs(m_accumulated.height) >= m_fThreshold) {
        tk::CSize offset = m_accumulated;
        m_accumulated = tk::CSize();
        pWindow->DragMoveBy(offset);
    }
}

void WfMovableByBackgroundContainerView::MouseUp(const tk::CEvent& e) {
    (void)e;
    if (!m_bTracking) return;
    m_bTracking = false;
    if (tk::CWindow* pWindow = Window()) pWindow->EndDragMove();
}

// --- the default content view ---

WfAppStoreWindowContentView::WfAppStoreWindowContentView(const tk::CRect& frame)
    : tk::CView(frame) {}

void WfAppStoreWindowContentView::SetFrame(const tk::CRect& frame) {
    auto* pWindow = dynamic_cast<WfAppStoreWindow*>(Window());
    if (pWindow && pWindow->contentView() == this && Superview() == pWindow->themeFrameView()) {
        tk::CView::SetFrame(pWindow->_contentViewFrame());
        return;
    }
    tk::CView::SetFrame(frame);
}

// --- the window ---

WfAppStoreWindow::WfAppStoreWindow(const tk::CRect& rContent, QimAppDelegate* pAppDelegate,
                                   bool bFull)
    : tk::CWindow(rContent, tk::kStyleUndecorated | tk::kStyleClosable | tk::kStyleMiniaturizable |
                                tk::kStyleResizable),
      m_appDelegate(pAppDelegate) {
    if (auto* pHub = dynamic_cast<QimCore*>(IConfigServices::Hub()))
        m_custom = pHub->GetCustomSetting();
    _doInitialWindowSetup();
    if (!bFull) return;
    setShowsTitle(true);
    setTitleFont(QimNSFont::qimFontOfSize(kTitleFontSize, true));
    SetBackgroundColor(SchemeBackColor());
    tk::CNotificationCenter::Default().AddObserver(
        this, kStockTitleMessage, nullptr,
        [this](const tk::CNotification& n) { OnGgHqTitle(UserInfoValue(n)); });
}

WfAppStoreWindow::~WfAppStoreWindow() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    SetDelegate(nullptr);  // the proxy goes before the base window
}

void WfAppStoreWindow::_doInitialWindowSetup() {
    m_fTitleBarHeight = _cachedTitleBarHeight = kMinimumTitleBarHeight;
    _delegateProxy = std::make_unique<WfAppStoreWindowDelegateProxy>(this);
    SetDelegate(_delegateProxy.get());
    SetContentView(tk::MakeRef<WfThemeFrameView>(this));

    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    auto fnLayout = [this](const tk::CNotification&) { _layoutTrafficLightsAndContent(); };
    center.AddObserver(this, tk::kWindowDidResizeNotification, this, fnLayout);
    center.AddObserver(this, tk::kWindowDidMoveNotification, this, fnLayout);
    center.AddObserver(this, tk::kWindowDidEndSheetNotification, this, fnLayout);
    center.AddObserver(this, tk::kWindowWillEnterFullScreenNotification, this,
                       [this](const tk::CNotification&) { windowWillEnterFullScreen(); });
    center.AddObserver(this, tk::kWindowWillExitFullScreenNotification, this,
                       [this](const tk::CNotification&) { windowWillExitFullScreen(); });
    center.AddObserver(this, tk::kWindowDidExitFullScreenNotification, this,
                       [this](const tk::CNotification&) { windowDidExitFullScreen(); });
    // Becoming or ceasing to be the key (and so main) window changes the
    // bars' looks and the buttons' images.
    auto fnRefresh = [this](const tk::CNotification&) { AutoRefresh(); };
    center.AddObserver(this, tk::kWindowDidBecomeKeyNotification, this, fnRefresh);
    center.AddObserver(this, tk::kWindowDidResignKeyNotification, this, fnRefresh);

    tk::CView* pRoot = themeFrameView();
    tk::CRect rSmall(0, 0, kContainerWidth, kContainerHeight);
    _titleBarContainer = tk::MakeRef<WfMovableByBackgroundContainerView>(rSmall);
    _bottomBarContainer = tk::MakeRef<WfMovableByBackgroundContainerView>(rSmall);
    pRoot->AddSubview(_titleBarContainer);
    setTitleBarView(tk::MakeRef<WfTitlebarView>(tk::CRect(), m_appDelegate));
    pRoot->AddSubview(_bottomBarContainer);
    setBottomBarView(tk::MakeRef<WfBottomBarView>(tk::CRect(), m_appDelegate));

    tk::CSize size{kButtonWidth, kButtonHeight};
    m_pOwnClose = WfWindowButton::standardButton(kWfButtonClose, size, kButtonGroup);
    m_pOwnMinimize = WfWindowButton::standardButton(kWfButtonMinimize, size, kButtonGroup);
    m_pOwnZoom = WfWindowButton::standardButton(kWfButtonZoom, size, kButtonGroup);
    m_pOwnClose->SetAction([this](tk::CControl*) { performClose1(); });
    m_pOwnMinimize->SetAction([this](tk::CControl*) { Miniaturize(); });
    m_pOwnZoom->SetAction([this](tk::CControl*) { Zoom(); });
    for (WfWindowButton* p : {m_pOwnClose.get(), m_pOwnMinimize.get(), m_pOwnZoom.get()})
        _titleBarContainer->AddSubview(p);

    setContentView(tk::MakeRef<WfAppStoreWindowContentView>());
    AutoRefresh();
}

// --- content ---

void WfAppStoreWindow::setContentView(tk::CView* pView) {
    if (pView == m_pContent.get()) return;
    if (m_pContent) m_pContent->RemoveFromSuperview();
    m_pContent = pView;
    if (!pView) return;
    pView->SetBackgroundColor(SchemeBackColor());
    // Below the bars and the buttons.
    themeFrameView()->AddSubview(pView, tk::kPlaceBelow, nullptr);
    _repositionContentView();
}

tk::CRect WfAppStoreWindow::_contentViewFrame() const {
    tk::CSize size = ContentSize();
    double h = size.height - m_fTitleBarHeight - toolbarHeight() - m_fBottomBarHeight;
    return tk::CRect(0, m_fBottomBarHeight, size.width, std::max(0.0, h));
}

void WfAppStoreWindow::_repositionContentView() {
    if (!m_pContent) return;
    tk::CRect r = _contentViewFrame();
    if (r == m_pContent->Frame()) return;
    m_bRepositioning = true;
    m_pContent->SetFrame(r);
    m_bRepositioning = false;
    m_pContent->SetNeedsDisplay();
}

// --- titles ---

void WfAppStoreWindow::SetWindowTitle(const std::string& strTitle) {
    if (auto* p = dynamic_cast<WfTitlebarView*>(m_pTitleBarView.get())) p->setStrtitle(strTitle);
    tk::CWindow::SetTitle(std::string());
}

void WfAppStoreWindow::setTitle(const std::string& strTitle) {
    (void)strTitle;  // the visible title is the title bar's own text
    tk::CWindow::SetTitle(std::string());
    AutoRefresh();
}

// --- bars ---

void WfAppStoreWindow::setTitleBarHeight(double f, bool bAdjustWindowFrame) {
    if (f == m_fTitleBarHeight) return;
    tk::CRect r = ContentRect();
    if (bAdjustWindowFrame) {
        double d = f - m_fTitleBarHeight;
        r = tk::CRect(r.X(), r.Y() - d, r.Width(), r.Height() + d);
    }
    m_fTitleBarHeight = f;
    _cachedTitleBarHeight = f;
    setFrame(r, true);
    AutoRefresh();
}

void WfAppStoreWindow::setTitleBarView(WfWindowBackgroundView* pView) {
    if (!pView || pView == m_pTitleBarView.get()) return;
    if (m_pTitleBarView) m_pTitleBarView->RemoveFromSuperview();
    m_pTitleBarView = pView;
    pView->SetFrame(_titleBarContainer->Bounds());
    pView->SetAutoresizingMask(tk::kResizeWidth | tk::kResizeHeight);
    // Below the buttons.
    _titleBarContainer->AddSubview(pView, tk::kPlaceBelow, nullptr);
}

void WfAppStoreWindow::setBottomBarHeight(double f) {
    if (f == m_fBottomBarHeight) return;
    m_fBottomBarHeight = f;
    AutoRefresh();
    if (StyleMask().Has(tk::kStyleTexturedBackground) && m_pContent) m_pContent->SetNeedsDisplay();
}

void WfAppStoreWindow::setBottomBarView(WfWindowBackgroundView* pView) {
    if (!pView || pView == m_pBottomBarView.get()) return;
    if (m_pBottomBarView) m_pBottomBarView->RemoveFromSuperview();
    m_pBottomBarView = pView;
    pView->SetFrame(_bottomBarContainer->Bounds());
    pView->SetAutoresizingMask(tk::kResizeWidth | tk::kResizeHeight);
    _bottomBarContainer->AddSubview(pView);
}

// --- flags and margins ---

void WfAppStoreWindow::setCenterFullScreenButton(bool b) {
    if (b == m_bCenterFullScreenButton) return;
    m_bCenterFullScreenButton = b;
    AutoRefresh();
}
void WfAppStoreWindow::setCenterTrafficLightButtons(bool b) {
    if (b == m_bCenterTrafficLightButtons) return;
    m_bCenterTrafficLightButtons = b;
    AutoRefresh();
}
void WfAppStoreWindow::setVerticalTrafficLightButtons(bool b) {
    if (b == m_bVerticalTrafficLightButtons) return;
    m_bVerticalTrafficLightButtons = b;
    AutoRefresh();
}
void WfAppStoreWindow::setVerticallyCenterTitle(bool b) {
    if (b == m_bVerticallyCenterTitle) return;
    m_bVerticallyCenterTitle = b;
    _displayWindowAndTitlebar();
}
void WfAppStoreWindow::setShowsBaselineSeparator(bool b) {
    if (b == m_bShowsBaselineSeparator) return;
    m_bShowsBaselineSeparator = b;
    if (m_pTitleBarView) m_pTitleBarView->SetNeedsDisplay();
}
void WfAppStoreWindow::setShowsBottomBarSeparator(bool b) {
    if (b == m_bShowsBottomBarSeparator) return;
    m_bShowsBottomBarSeparator = b;
    if (m_pBottomBarView) m_pBottomBarView->SetNeedsDisplay();
}
void WfAppStoreWindow::setShowsTitle(bool b) {
    if (b == m_bShowsTitle) return;
    m_bShowsTitle = b;
    m_bShowsTitleInFullscreen = b;
    _displayWindowAndTitlebar();
}
void WfAppStoreWindow::setShowsDocumentProxyIcon(bool b) {
    if (b == m_bShowsDocumentProxyIcon) return;
    m_bShowsDocumentProxyIcon = b;
    _displayWindowAndTitlebar();
}
void WfAppStoreWindow::setTrafficLightButtonsLeftMargin(double f) {
    if (f == m_fLeftMargin) return;
    m_fLeftMargin = f;
    AutoRefresh();
}
void WfAppStoreWindow::setFullScreenButtonRightMargin(double f) {
    _setFullScreenButtonRightMargin = true;
    if (f == m_fFullScreenRightMargin) return;
    m_fFullScreenRightMargin = f;
    AutoRefresh();
}
void WfAppStoreWindow::setTrafficLightSeparation(double f) {
    if (f == m_fSeparation) return;
    m_fSeparation = f;
    AutoRefresh();
}
double WfAppStoreWindow::mouseDragDetectionThreshold() const {
    return _titleBarContainer ? _titleBarContainer->mouseDragDetectionThreshold() : 0;
}
void WfAppStoreWindow::setMouseDragDetectionThreshold(double f) {
    if (_titleBarContainer) _titleBarContainer->setMouseDragDetectionThreshold(f);
}

// --- buttons ---

void WfAppStoreWindow::_installButton(tk::TRef<WfWindowButton>& slot, WfWindowButton* p,
                                      int nKind) {
    if (p == slot.get()) return;
    // The new button takes the place of the one laid out so far, if any.
    tk::CView* pOld = LaidOutButton(nKind);
    if (slot) slot->RemoveFromSuperview();
    slot = p;
    WfWindowButton* pOwn = nKind == kWfButtonClose      ? m_pOwnClose.get()
                           : nKind == kWfButtonMinimize ? m_pOwnMinimize.get()
                           : nKind == kWfButtonZoom     ? m_pOwnZoom.get()
                                                        : nullptr;
    if (pOwn) pOwn->SetHidden(p != nullptr || IsFullScreen());
    if (!p) {
        AutoRefresh();
        return;
    }
    switch (nKind) {
        case kWfButtonClose:
            p->SetAction([this](tk::CControl*) { performClose1(); });
            break;
        case kWfButtonMinimize:
            p->SetAction([this](tk::CControl*) { Miniaturize(); });
            break;
        case kWfButtonZoom:
            p->SetAction([this](tk::CControl*) { Zoom(); });
            break;
        default:
            p->SetAction([this](tk::CControl*) { ToggleFullScreen(); });
            break;
    }
    if (pOld) p->SetFrameOrigin(pOld->Frame().origin);
    _titleBarContainer->AddSubview(p);
    AutoRefresh();
}

void WfAppStoreWindow::setCloseButton(WfWindowButton* p) {
    _installButton(m_pClose, p, kWfButtonClose);
}
void WfAppStoreWindow::setMinimizeButton(WfWindowButton* p) {
    _installButton(m_pMinimize, p, kWfButtonMinimize);
}
void WfAppStoreWindow::setZoomButton(WfWindowButton* p) {
    _installButton(m_pZoom, p, kWfButtonZoom);
}
void WfAppStoreWindow::setFullScreenButton(WfWindowButton* p) {
    _installButton(m_pFullScreen, p, kWfButtonFullScreen);
}

tk::CView* WfAppStoreWindow::LaidOutButton(int nKind) const {
    switch (nKind) {
        case kWfButtonClose:
            return m_pClose ? m_pClose.get() : m_pOwnClose.get();
        case kWfButtonMinimize:
            return m_pMinimize ? m_pMinimize.get() : m_pOwnMinimize.get();
        case kWfButtonZoom:
            return m_pZoom ? m_pZoom.get() : m_pOwnZoom.get();
        case kWfButtonFullScreen:
            return m_pFullScreen.get();
        default:
            return nullptr;
    }
}

// --- default looks ---

tk::CGradient WfAppStoreWindow::defaultTitleBarGradient(bool bActive) {
    if (!bActive) return TwoStops(225 / 255.0, 250 / 255.0);
    return tk::CGradient{{{0, tk::CColor::White(180 / 255.0)},
                          {0.25, tk::CColor::White(195 / 255.0)},
                          {0.5, tk::CColor::White(210 / 255.0)},
                          {1, tk::CColor::White(235 / 255.0)}}};
}
tk::CGradient WfAppStoreWindow::defaultBottomBarGradient(bool bActive) {
    return bActive ? TwoStops(180 / 255.0, 210 / 255.0) : TwoStops(225 / 255.0, 235 / 255.0);
}
tk::CColor WfAppStoreWindow::defaultBaselineSeparatorColor(bool bActive) {
    return tk::CColor::White((bActive ? 104 : 167) / 255.0);
}
tk::CColor WfAppStoreWindow::defaultTitleTextColor(bool bActive) {
    return tk::CColor::White(56 / 255.0, bActive ? 1 : 0.5);
}

// --- behaviour ---

void WfAppStoreWindow::KeyDown(const tk::CEvent& e) {
    if (m_appDelegate)
        m_appDelegate->ProcesskeyDown(e, 0);
    else
        tk::CWindow::KeyDown(e);
}

void WfAppStoreWindow::changeScheme() {
    tk::CColor color = SchemeBackColor();
    SetBackgroundColor(color);
    if (m_pContent) m_pContent->SetBackgroundColor(color);
    _updateTitlebarView();
    _updateBottomBarView();
}

void WfAppStoreWindow::ProcessDarkMode() {
    AutoRefresh();
    if (auto* p = dynamic_cast<WfBottomBarView*>(m_pBottomBarView.get())) p->ProcessDarkMode();
}

void WfAppStoreWindow::AutoRefresh() {
    _updateTitlebarView();
    _updateBottomBarView();
    _layoutTrafficLightsAndContent();
    // Tracking areas follow the buttons' frames (CView::SetFrame).
    _displayWindowAndTitlebar();
}

void WfAppStoreWindow::performClose1() {
    PerformClose();
}

void WfAppStoreWindow::setStyleMask(tk::TFlags<tk::EWindowStyle> nStyle) {
    // Frame changes the mask change itself causes are dropped; the guard
    // ends with it, so the window can still be resized and restored later.
    _preventWindowFrameChange = true;
    SetStyleMask(nStyle);
    _preventWindowFrameChange = false;
    _displayWindowAndTitlebar();
    if (m_pContent) m_pContent->SetNeedsDisplay();
}

void WfAppStoreWindow::setFrame(const tk::CRect& rContent, bool bDisplay) {
    if (_preventWindowFrameChange) return;
    SetContentRect(rContent);
    if (bDisplay) Invalidate(tk::CRect(tk::CPoint(), ContentSize()));
}

void WfAppStoreWindow::setDelegate(tk::IWindowDelegate* pDelegate) {
    _delegateProxy->secondaryDelegate = pDelegate;
}

tk::IWindowDelegate* WfAppStoreWindow::delegate() const {
    return _delegateProxy->secondaryDelegate;
}

bool WfAppStoreWindow::IsActiveForDrawing() const {
    return IsMainWindow() && tk::CApplication::Shared().IsActive();
}

bool WfAppStoreWindow::IsDarkForLayout() const {
    double fVersion = m_custom ? m_custom->fiosversion() : qimcfg::kPlatformVersion;
    return tk::IsDarkAppearance() && fVersion >= kDarkModeVersion;
}

void WfAppStoreWindow::_layoutTrafficLightsAndContent() {
    tk::CSize size = ContentSize();
    _titleBarContainer->SetFrame(
        tk::CRect(0, size.height - m_fTitleBarHeight, size.width, m_fTitleBarHeight));
    _bottomBarContainer->SetFrame(tk::CRect(0, 0, size.width, m_fBottomBarHeight));

    // A replaced button of the frame's own stays hidden (a full screen's end
    // shows the buttons again).
    if (m_pClose) m_pOwnClose->SetHidden(true);
    if (m_pMinimize) m_pOwnMinimize->SetHidden(true);
    if (m_pZoom) m_pOwnZoom->SetHidden(true);
    // The buttons live in the title-bar container: y in its coordinates.
    tk::CView* pClose = LaidOutButton(kWfButtonClose);
    tk::CView* pMinimize = LaidOutButton(kWfButtonMinimize);
    tk::CView* pZoom = LaidOutButton(kWfButtonZoom);
    double h = m_fTitleBarHeight;
    double fCloseHeight = pClose ? pClose->Frame().Height() : 0;
    double y;
    if (m_bVerticalTrafficLightButtons) {
        double fStack = 2 * (m_fSeparation - 2);
        for (tk::CView* p : {pClose, pMinimize, pZoom})
            if (p) fStack += p->Frame().Height();
        y = m_bCenterTrafficLightButtons ? std::round(h / 2 - fStack / 2)
                                         : h - fStack - m_fTopMargin;
    } else {
        y = m_bCenterTrafficLightButtons ? std::round(h / 2 - fCloseHeight / 2)
                                         : h - fCloseHeight - m_fTopMargin;
    }
    if (IsDarkForLayout()) m_bonedarkflag = true;
    y = m_bonedarkflag ? kDarkButtonY : double(float(y));
    int i = 0;
    for (tk::CView* p : {pClose, pMinimize, pZoom}) {
        if (p) p->SetFrame(tk::CRect(kButtonX + kButtonStep * i, y, kButtonWidth, kButtonHeight));
        ++i;
    }

    if (tk::CView* pFull = LaidOutButton(kWfButtonFullScreen)) {
        tk::CRect f = pFull->Frame();
        double w = size.width;
        if (!_setFullScreenButtonRightMargin) {
            m_fFullScreenRightMargin = w - (f.X() + f.Width());
            _setFullScreenButtonRightMargin = true;
        }
        double fy = m_bCenterFullScreenButton ? std::floor(h / 2 - f.Height() / 2)
                                              : h - f.Height() - m_fFullScreenTopMargin;
        pFull->SetFrameOrigin(tk::CPoint{w - f.Width() - m_fFullScreenRightMargin, fy});
    }
    _repositionContentView();
}

void WfAppStoreWindow::_updateTitlebarView() {
    if (!m_pTitleBarView) return;
    m_pTitleBarView->SetNeedsDisplay();
    bool bActive = IsActiveForDrawing();
    for (const tk::TRef<tk::CView>& p : m_pTitleBarView->Subviews()) {
        if (auto* pControl = dynamic_cast<tk::CControl*>(p.get())) pControl->SetEnabled(bActive);
    }
}

void WfAppStoreWindow::_updateBottomBarView() {
    if (m_pBottomBarView) m_pBottomBarView->SetNeedsDisplay();
}

void WfAppStoreWindow::_displayWindowAndTitlebar() {
    if (m_pTitleBarView) m_pTitleBarView->SetNeedsDisplay();
}

void WfAppStoreWindow::windowWillEnterFullScreen() {
    if (!m_bHideTitleBarInFullScreen) return;
    m_fTitleBarHeight = 0;
    AutoRefresh();
    if (m_pTitleBarView) m_pTitleBarView->SetHidden(true);
}

void WfAppStoreWindow::windowWillExitFullScreen() {
    if (!m_bHideTitleBarInFullScreen) return;
    m_fTitleBarHeight = _cachedTitleBarHeight;
    AutoRefresh();
    if (m_pTitleBarView) m_pTitleBarView->SetHidden(false);
}

void WfAppStoreWindow::windowDidExitFullScreen() {
    AutoRefresh();
}

void WfAppStoreWindow::OnGgHqTitle(const platform::CValue& userInfo) {
    if (auto* p = dynamic_cast<WfTitlebarView*>(m_pTitleBarView.get())) p->OnGgHqTitle(userInfo);
}
