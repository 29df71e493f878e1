// The main window's frame: a window without system decoration whose root
// view stands for the frame. The root holds the title-bar container at the
// top, the bottom-bar container at the bottom and the caller's content view
// between them (the content area); the program's own close, minimise and
// zoom buttons sit in the title bar at fixed places. The background and the
// content view take the scheme colour "SCGrid"/"BackColor"; key presses go
// to the service hub; the frame follows the appearance (dark mode).
//
// Properties keep their names: a setter that changes a value relayouts,
// redisplays or only stores as each says.
//
// Coordinates: the theme frame (the window's root view) is unflipped, origin
// at the bottom left. The window buttons sit in the title-bar container,
// their frames in its coordinates.
//
// The frame has no toolbar, document icon, versions button or title
// divider; the buttons are its own (close, minimise, zoom), or replacements
// set through the button setters.
//
// Threads: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "ui/shell/WfWindowBackgroundView.h"

class QimAppDelegate;
class CustomSetting;
class WfWindowButton;
class WfTitlebarView;
class WfBottomBarView;
class WfAppStoreWindowDelegateProxy;
class WfThemeFrameView;

// A bar's drawing block: (context, draws as main, rectangle, edge, clipping
// path or null). The bars always pass true for the second argument.
using WfBarDrawingBlock =
    std::function<void(tk::IDrawContext&, bool, const tk::CRect&, EWfEdge, const WfClippingPath*)>;

// A text shadow: offset, blur and colour.
struct WfShadow {
    tk::CSize offset;
    double fBlur = 0;
    tk::CColor color;
};

// A bar's container; a drag on it (or on a bar inside that leaves the press
// to it) moves the window: the movements are summed between press and
// release, and each time the sum reaches the threshold in x or y the window
// moves by it (CWindow::DragMoveBy) and the sum starts again. In full
// screen a drag does nothing.
class WfMovableByBackgroundContainerView : public tk::CView {
public:
    explicit WfMovableByBackgroundContainerView(const tk::CRect& frame);
    double mouseDragDetectionThreshold() const { return m_fThreshold; }
    void setMouseDragDetectionThreshold(double f) { m_fThreshold = f; }
    void MouseDown(const tk::CEvent& e) override;
    void MouseDragged(const tk::CEvent& e) override;
    void MouseUp(const tk::CEvent& e) override;

private:
    double m_fThreshold = 1.0;
    tk::CSize m_accumulated;
    tk::CPoint m_ptLast;  // screen coordinates of the last press or drag
    bool m_bTracking = false;
};

// The default content view. Any content view of the frame is kept in the
// content area whatever frame it is given; this one does not even take the
// frame for a moment.
class WfAppStoreWindowContentView : public tk::CView {
public:
    explicit WfAppStoreWindowContentView(const tk::CRect& frame = tk::CRect());
    void SetFrame(const tk::CRect& frame) override;
};

class WfAppStoreWindow : public tk::CWindow {
public:
    // The full set-up: delegate and settings from the service hub, title
    // shown, bold 18-point title font, scheme background, the stock-title
    // observer ("MSG_GGHQ_TITLE": its data value, or else its user
    // information's texts and numbers, go to the title bar). bFull false:
    // only the frame's own set-up.
    WfAppStoreWindow(const tk::CRect& rContent, QimAppDelegate* pAppDelegate, bool bFull = true);
    ~WfAppStoreWindow() override;

    // The minimum title-bar height of this system (22).
    static constexpr double kMinimumTitleBarHeight = 22;
    // The buttons' fixed frames: x of the close button, step to the next,
    // size; the y used once the frame was laid out in dark appearance.
    static constexpr double kButtonX = 7;
    static constexpr double kButtonStep = 20;
    static constexpr double kButtonWidth = 14;
    static constexpr double kButtonHeight = 16;
    static constexpr double kDarkButtonY = 3;
    // The settings' platform version from which the dark look applies.
    static constexpr double kDarkModeVersion = 10.14;

    // --- content ---
    tk::CView* themeFrameView() const { return ContentView(); }
    tk::CView* contentView() const { return m_pContent.get(); }
    void setContentView(tk::CView* pView);
    tk::CRect _contentViewFrame() const;  // the content area, theme-frame coordinates
    double toolbarHeight() const { return 0; }

    // --- titles ---
    void SetWindowTitle(const std::string& strTitle);
    // The system title stays empty whatever the argument.
    void setTitle(const std::string& strTitle);

    // --- bars ---
    double titleBarHeight() const { return m_fTitleBarHeight; }
    void setTitleBarHeight(double f) { setTitleBarHeight(f, true); }
    // Nothing when unchanged. bAdjustWindowFrame: the window grows downwards
    // by the difference (its top stays), so the content keeps its height.
    void setTitleBarHeight(double f, bool bAdjustWindowFrame);
    WfWindowBackgroundView* titleBarView() const { return m_pTitleBarView.get(); }
    void setTitleBarView(WfWindowBackgroundView* pView);
    double bottomBarHeight() const { return m_fBottomBarHeight; }
    void setBottomBarHeight(double f);
    WfWindowBackgroundView* bottomBarView() const { return m_pBottomBarView.get(); }
    void setBottomBarView(WfWindowBackgroundView* pView);
    WfMovableByBackgroundContainerView* titleBarContainer() const {
        return _titleBarContainer.get();
    }
    WfMovableByBackgroundContainerView* bottomBarContainer() const {
        return _bottomBarContainer.get();
    }

    // --- flags ---
    bool centerFullScreenButton() const { return m_bCenterFullScreenButton; }
    void setCenterFullScreenButton(bool b);
    bool centerTrafficLightButtons() const { return m_bCenterTrafficLightButtons; }
    void setCenterTrafficLightButtons(bool b);
    bool verticalTrafficLightButtons() const { return m_bVerticalTrafficLightButtons; }
    void setVerticalTrafficLightButtons(bool b);
    bool verticallyCenterTitle() const { return m_bVerticallyCenterTitle; }
    void setVerticallyCenterTitle(bool b);
    bool hideTitleBarInFullScreen() const { return m_bHideTitleBarInFullScreen; }
    void setHideTitleBarInFullScreen(bool b) { m_bHideTitleBarInFullScreen = b; }
    bool showsBaselineSeparator() const { return m_bShowsBaselineSeparator; }
    void setShowsBaselineSeparator(bool b);
    bool showsBottomBarSeparator() const { return m_bShowsBottomBarSeparator; }
    void setShowsBottomBarSeparator(bool b);
    bool showsTitle() const { return m_bShowsTitle; }
    void setShowsTitle(bool b);
    bool showsTitleInFullscreen() const { return m_bShowsTitleInFullscreen; }
    void setShowsTitleInFullscreen(bool b) { m_bShowsTitleInFullscreen = b; }
    bool showsDocumentProxyIcon() const { return m_bShowsDocumentProxyIcon; }
    void setShowsDocumentProxyIcon(bool b);
    // Stored only: no pattern is ever laid over the bars.
    bool drawsTitlePatternOverlay() const { return m_bDrawsTitlePatternOverlay; }
    void setDrawsTitlePatternOverlay(bool b) { m_bDrawsTitlePatternOverlay = b; }

    // --- margins ---
    double trafficLightButtonsLeftMargin() const { return m_fLeftMargin; }
    void setTrafficLightButtonsLeftMargin(double f);
    double trafficLightButtonsTopMargin() const { return m_fTopMargin; }
    void setTrafficLightButtonsTopMargin(double f) { m_fTopMargin = f; }
    double fullScreenButtonRightMargin() const { return m_fFullScreenRightMargin; }
    void setFullScreenButtonRightMargin(double f);
    double fullScreenButtonTopMargin() const { return m_fFullScreenTopMargin; }
    void setFullScreenButtonTopMargin(double f) { m_fFullScreenTopMargin = f; }
    double trafficLightSeparation() const { return m_fSeparation; }
    void setTrafficLightSeparation(double f);
    double mouseDragDetectionThreshold() const;
    void setMouseDragDetectionThreshold(double f);

    // --- buttons (the frame's own when none is set) ---
    // A replacement takes the action of its kind (close: performClose1,
    // minimise: Miniaturize, zoom: Zoom, full screen: ToggleFullScreen) and
    // the place of the frame's own button, which is then hidden. Null
    // brings the frame's own back. The full-screen button is laid out only
    // when one is set.
    WfWindowButton* closeButton() const { return m_pClose.get(); }
    void setCloseButton(WfWindowButton* p);
    WfWindowButton* minimizeButton() const { return m_pMinimize.get(); }
    void setMinimizeButton(WfWindowButton* p);
    WfWindowButton* zoomButton() const { return m_pZoom.get(); }
    void setZoomButton(WfWindowButton* p);
    WfWindowButton* fullScreenButton() const { return m_pFullScreen.get(); }
    void setFullScreenButton(WfWindowButton* p);
    // The buttons laid out: the replacements when set, else the frame's own.
    tk::CView* LaidOutButton(int nKind) const;  // 0 close, 1 minimise, 2 zoom, 7 full screen
    // The group identifier of the frame's own buttons.
    static constexpr const char* kButtonGroup = "com.qim.shell.frame-buttons";

    // --- looks (none: the defaults of the bar background) ---
    const tk::CFontDesc& titleFont() const { return m_titleFont; }
    void setTitleFont(const tk::CFontDesc& f) { m_titleFont = f; }
    std::optional<tk::CGradient> titleBarGradient, bottomBarGradient, inactiveTitleBarGradient,
        inactiveBottomBarGradient;
    std::optional<tk::CColor> baselineSeparatorColor, inactiveBaselineSeparatorColor;
    std::optional<tk::CColor> titleTextColor, inactiveTitleTextColor;
    std::optional<WfShadow> titleTextShadow, inactiveTitleTextShadow;
    WfBarDrawingBlock titleBarDrawingBlock, bottomBarDrawingBlock;

    static tk::CGradient defaultTitleBarGradient(bool bActive);
    static tk::CGradient defaultBottomBarGradient(bool bActive);
    static tk::CColor defaultBaselineSeparatorColor(bool bActive);
    static tk::CColor defaultTitleTextColor(bool bActive);

    // --- behaviour ---
    // Keys nothing else took go to the shell (ProcesskeyDown, flag 0).
    void KeyDown(const tk::CEvent& e) override;
    void changeScheme();
    void ProcessDarkMode();
    void AutoRefresh();
    void performClose1();
    // Applies a style mask. Frame changes asked for while the mask is being
    // applied are dropped; later ones take effect.
    void setStyleMask(tk::TFlags<tk::EWindowStyle> nStyle);
    // The window's rectangle in screen coordinates (CWindow::SetContentRect).
    void setFrame(const tk::CRect& rContent, bool bDisplay);
    // The delegate (not owned) gets every delegate call through the frame's
    // proxy; sheets open at the title bar's lower edge unless it places them.
    void setDelegate(tk::IWindowDelegate* pDelegate);
    tk::IWindowDelegate* delegate() const;
    // The window is main and the application is active.
    bool IsActiveForDrawing() const;
    // The traffic lights were once laid out in dark appearance (y 3 since).
    bool bonedarkflag() const { return m_bonedarkflag; }
    QimAppDelegate* appDelegate() const { return m_appDelegate; }

private:
    friend class WfThemeFrameView;
    // Implementation helpers (see the .cpp).
    void _doInitialWindowSetup();
    void _installButton(tk::TRef<WfWindowButton>& slot, WfWindowButton* p, int nKind);
    bool IsDarkForLayout() const;
    void _layoutTrafficLightsAndContent();
    void _repositionContentView();
    void _updateTitlebarView();
    void _updateBottomBarView();
    void _displayWindowAndTitlebar();
    void windowWillEnterFullScreen();
    void windowWillExitFullScreen();
    void windowDidExitFullScreen();
    void OnGgHqTitle(const platform::CValue& userInfo);

    QimAppDelegate* m_appDelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;  // the hub's settings; null without a hub
    std::unique_ptr<WfAppStoreWindowDelegateProxy> _delegateProxy;
    tk::TRef<WfMovableByBackgroundContainerView> _titleBarContainer, _bottomBarContainer;
    tk::TRef<WfWindowBackgroundView> m_pTitleBarView, m_pBottomBarView;
    tk::TRef<tk::CView> m_pContent;
    tk::TRef<WfWindowButton> m_pClose, m_pMinimize, m_pZoom, m_pFullScreen;  // replacements
    tk::TRef<WfWindowButton> m_pOwnClose, m_pOwnMinimize, m_pOwnZoom;        // the frame's own
    tk::CFontDesc m_titleFont;
    double m_fTitleBarHeight = kMinimumTitleBarHeight;
    double _cachedTitleBarHeight = kMinimumTitleBarHeight;
    double m_fBottomBarHeight = 0;
    double m_fLeftMargin = 7;
    double m_fTopMargin = 3;
    double m_fFullScreenRightMargin = 0;
    double m_fFullScreenTopMargin = 3;
    double m_fSeparation = 6;
    bool _setFullScreenButtonRightMargin = false;
    bool _preventWindowFrameChange = false;
    bool m_bonedarkflag = false;
    bool m_bCenterFullScreenButton = false;
    bool m_bCenterTrafficLightButtons = true;
    bool m_bVerticalTrafficLightButtons = false;
    bool m_bVerticallyCenterTitle = false;
    bool m_bHideTitleBarInFullScreen = false;
    bool m_bShowsBaselineSeparator = true;
    bool m_bShowsBottomBarSeparator = true;
    bool m_bShowsTitle = false;
    bool m_bShowsTitleInFullscreen = false;
    bool m_bShowsDocumentProxyIcon = false;
    bool m_bDrawsTitlePatternOverlay = true;
    bool m_bRepositioning = false;  // _repositionContentView is setting the frame
};
