#include "ui/shell/WfAppStoreWindow.h"

#include "platform/ui/Application.h"
#include "ui/shell/WfBottomBarView.h"
#include "ui/shell/WfTitlebarView.h"
#include "ui/shell/WfWindowButton.h"

class WfAppStoreWindowDelegateProxy {};

WfMovableByBackgroundContainerView::WfMovableByBackgroundContainerView(const tk::CRect& frame)
    : tk::CView(frame) {}

void WfMovableByBackgroundContainerView::MouseDown(const tk::CEvent& e) {
    tk::CView::MouseDown(e);
}

void WfMovableByBackgroundContainerView::MouseDragged(const tk::CEvent& e) {
    tk::CView::MouseDragged(e);
}

void WfMovableByBackgroundContainerView::MouseUp(const tk::CEvent& e) {
    tk::CView::MouseUp(e);
}

WfAppStoreWindowContentView::WfAppStoreWindowContentView(const tk::CRect& frame)
    : tk::CView(frame) {}

WfAppStoreWindow::WfAppStoreWindow(const tk::CRect& rContent, QimAppDelegate* pAppDelegate,
                                   bool bFull)
    : tk::CWindow(rContent, tk::kStyleUndecorated | tk::kStyleClosable | tk::kStyleMiniaturizable |
                                tk::kStyleResizable),
      m_appDelegate(pAppDelegate) {
    (void)bFull;
    _doInitialWindowSetup();
}

WfAppStoreWindow::~WfAppStoreWindow() = default;

void WfAppStoreWindow::_doInitialWindowSetup() {
    tk::CView* pRoot = themeFrameView();
    m_pTitleContainer = tk::MakeRef<WfMovableByBackgroundContainerView>(tk::CRect(0, 0, 100, 20));
    m_pBottomContainer = tk::MakeRef<WfMovableByBackgroundContainerView>(tk::CRect(0, 0, 100, 20));
    pRoot->AddSubview(m_pTitleContainer.get());
    pRoot->AddSubview(m_pBottomContainer.get());
    setTitleBarView(tk::MakeRef<WfTitlebarView>(tk::CRect(), m_appDelegate).get());
    setBottomBarView(tk::MakeRef<WfBottomBarView>(tk::CRect(), m_appDelegate).get());
    setContentView(tk::MakeRef<WfAppStoreWindowContentView>().get());
    AutoRefresh();
}

void WfAppStoreWindow::setContentView(tk::CView* pView) {
    if (m_pContent) m_pContent->RemoveFromSuperview();
    m_pContent = pView;
    if (pView) themeFrameView()->AddSubview(pView);
    _repositionContentView();
}

tk::CRect WfAppStoreWindow::contentViewFrame() const {
    tk::CSize size = ContentSize();
    return tk::CRect(0, m_fBottomBarHeight, size.width,
                     size.height - m_fTitleBarHeight - m_fBottomBarHeight);
}

void WfAppStoreWindow::SetWindowTitle(const std::string& strTitle) {
    if (auto* p = dynamic_cast<WfTitlebarView*>(m_pTitleBarView.get())) p->setStrtitle(strTitle);
    tk::CWindow::SetTitle(std::string());
}

void WfAppStoreWindow::setTitle(const std::string& strTitle) {
    (void)strTitle;
    tk::CWindow::SetTitle(std::string());
    AutoRefresh();
}

void WfAppStoreWindow::setTitleBarHeight(double f, bool bAdjustWindowFrame) {
    (void)bAdjustWindowFrame;
    if (f == m_fTitleBarHeight) return;
    m_fTitleBarHeight = f;
    m_cachedTitleBarHeight = f;
    AutoRefresh();
}

void WfAppStoreWindow::setTitleBarView(WfWindowBackgroundView* pView) {
    if (!pView || pView == m_pTitleBarView.get()) return;
    if (m_pTitleBarView) m_pTitleBarView->RemoveFromSuperview();
    m_pTitleBarView = pView;
    pView->SetFrame(m_pTitleContainer->Bounds());
    pView->SetAutoresizingMask(tk::kResizeWidth | tk::kResizeHeight);
    m_pTitleContainer->AddSubview(pView);
}

void WfAppStoreWindow::setBottomBarHeight(double f) {
    m_fBottomBarHeight = f;
    AutoRefresh();
}

void WfAppStoreWindow::setBottomBarView(WfWindowBackgroundView* pView) {
    if (!pView || pView == m_pBottomBarView.get()) return;
    if (m_pBottomBarView) m_pBottomBarView->RemoveFromSuperview();
    m_pBottomBarView = pView;
    pView->SetFrame(m_pBottomContainer->Bounds());
    pView->SetAutoresizingMask(tk::kResizeWidth | tk::kResizeHeight);
    m_pBottomContainer->AddSubview(pView);
}

void WfAppStoreWindow::setCenterFullScreenButton(bool b) {
    m_bCenterFullScreenButton = b;
}
void WfAppStoreWindow::setCenterTrafficLightButtons(bool b) {
    m_bCenterTrafficLightButtons = b;
}
void WfAppStoreWindow::setVerticalTrafficLightButtons(bool b) {
    m_bVerticalTrafficLightButtons = b;
}
void WfAppStoreWindow::setVerticallyCenterTitle(bool b) {
    m_bVerticallyCenterTitle = b;
}
void WfAppStoreWindow::setShowsBaselineSeparator(bool b) {
    m_bShowsBaselineSeparator = b;
}
void WfAppStoreWindow::setShowsBottomBarSeparator(bool b) {
    m_bShowsBottomBarSeparator = b;
}
void WfAppStoreWindow::setShowsTitle(bool b) {
    m_bShowsTitle = b;
    m_bShowsTitleInFullscreen = b;
}
void WfAppStoreWindow::setShowsDocumentProxyIcon(bool b) {
    m_bShowsDocumentProxyIcon = b;
}
void WfAppStoreWindow::setTrafficLightButtonsLeftMargin(double f) {
    m_fLeftMargin = f;
}
void WfAppStoreWindow::setFullScreenButtonRightMargin(double f) {
    m_fFullScreenRightMargin = f;
    m_setFullScreenButtonRightMargin = true;
}
void WfAppStoreWindow::setTrafficLightSeparation(double f) {
    m_fSeparation = f;
}
double WfAppStoreWindow::mouseDragDetectionThreshold() const {
    return m_pTitleContainer ? m_pTitleContainer->mouseDragDetectionThreshold() : 0;
}
void WfAppStoreWindow::setMouseDragDetectionThreshold(double f) {
    if (m_pTitleContainer) m_pTitleContainer->setMouseDragDetectionThreshold(f);
}

void WfAppStoreWindow::setCloseButton(WfWindowButton* p) {
    m_pClose = p;
}
void WfAppStoreWindow::setMinimizeButton(WfWindowButton* p) {
    m_pMinimize = p;
}
void WfAppStoreWindow::setZoomButton(WfWindowButton* p) {
    m_pZoom = p;
}
void WfAppStoreWindow::setFullScreenButton(WfWindowButton* p) {
    m_pFullScreen = p;
}
tk::CView* WfAppStoreWindow::LaidOutButton(int nKind) const {
    (void)nKind;
    return nullptr;
}

tk::CGradient WfAppStoreWindow::defaultTitleBarGradient(bool bActive) {
    (void)bActive;
    return {};
}
tk::CGradient WfAppStoreWindow::defaultBottomBarGradient(bool bActive) {
    (void)bActive;
    return {};
}
tk::CColor WfAppStoreWindow::defaultBaselineSeparatorColor(bool bActive) {
    (void)bActive;
    return tk::CColor::Black();
}
tk::CColor WfAppStoreWindow::defaultTitleTextColor(bool bActive) {
    (void)bActive;
    return tk::CColor::Black();
}

void WfAppStoreWindow::KeyDown(const tk::CEvent& e) {
    tk::CWindow::KeyDown(e);
}
void WfAppStoreWindow::changeScheme() {}
void WfAppStoreWindow::ProcessDarkMode() {}

void WfAppStoreWindow::AutoRefresh() {
    _updateTitlebarView();
    _updateBottomBarView();
    _layoutTrafficLightsAndContent();
    _displayWindowAndTitlebar();
}

void WfAppStoreWindow::performClose1() {
    PerformClose();
}
void WfAppStoreWindow::setStyleMask(tk::TFlags<tk::EWindowStyle> nStyle) {
    SetStyleMask(nStyle);
}
void WfAppStoreWindow::setFrame(const tk::CRect& rContent, bool bDisplay) {
    (void)bDisplay;
    SetContentRect(rContent);
}
void WfAppStoreWindow::setDelegate(tk::IWindowDelegate* pDelegate) {
    SetDelegate(pDelegate);
}
tk::IWindowDelegate* WfAppStoreWindow::delegate() const {
    return Delegate();
}
bool WfAppStoreWindow::IsActiveForDrawing() const {
    return IsMainWindow();
}

void WfAppStoreWindow::_layoutTrafficLightsAndContent() {
    tk::CSize size = ContentSize();
    if (m_pTitleContainer)
        m_pTitleContainer->SetFrame(
            tk::CRect(0, size.height - m_fTitleBarHeight, size.width, m_fTitleBarHeight));
    if (m_pBottomContainer)
        m_pBottomContainer->SetFrame(tk::CRect(0, 0, size.width, m_fBottomBarHeight));
    _repositionContentView();
}

void WfAppStoreWindow::_repositionContentView() {
    if (m_pContent) m_pContent->SetFrame(contentViewFrame());
}

void WfAppStoreWindow::_updateTitlebarView() {
    if (m_pTitleBarView) m_pTitleBarView->SetNeedsDisplay();
}
void WfAppStoreWindow::_updateBottomBarView() {
    if (m_pBottomBarView) m_pBottomBarView->SetNeedsDisplay();
}
void WfAppStoreWindow::_displayWindowAndTitlebar() {
    if (m_pTitleBarView) m_pTitleBarView->SetNeedsDisplay();
}
void WfAppStoreWindow::windowWillEnterFullScreen() {}
void WfAppStoreWindow::windowWillExitFullScreen() {}
void WfAppStoreWindow::windowDidExitFullScreen() {}
void WfAppStoreWindow::OnGgHqTitle(const platform::CValue& userInfo) {
    if (auto* p = dynamic_cast<WfTitlebarView*>(m_pTitleBarView.get())) p->OnGgHqTitle(userInfo);
}
