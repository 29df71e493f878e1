// The application's main window: the frame (WfAppStoreWindow) filling the
// main screen's visible area, with a 30-point title bar and a bottom bar of
// the same height drawn in the scheme's "SCGrid_BackColor", the tab column
// (QimMacTabBar) down the left edge with one tab per frame item of the
// interface configuration, and one master page per frame item, made by the
// page factory on its tab's first selection and kept for the window's life.
// It also owns the three pop-up web windows, the keyboard genie, the list of
// the 40 stocks viewed last, and the switches through which menus, keys and
// pages bring a kind of master page to the front.
//
// Frame items and the master page kinds the switches look for:
//   HQCOMBO quotes (SwitchHq), GGCOMBO single stock (SWitchGg2, SWitchGg,
//   SWitchGg3), ZXCOMBO information (SwitchInfo), PTJYCOMBO trading
//   (SwitchJy), XYJYCOMBO credit trading (SwitchXyJy), TAB with title
//   "自选" and subtitle "ZXG" own stocks (SWitchZxg).
// A switch whose kind is not configured changes nothing. Master pages are
// asked for their extra operations through IQimMasterPage
// (ui/shell/sdk/QimMasterPages.h).
//
// The shell (QimAppDelegate) makes one controller on first use and shows it
// after the login; every operation is virtual so that tests put a
// controller of their own in its place (QimAppDelegate::
// SetAppMainWindowController) to see what the shell passes on.
//
// Ownership: the controller holds its window, tab column, pages, pop-up
// windows and genie; the application delegate is not owned (it owns the
// controller). The controller is the main window's delegate and the tab
// column's. Threads: main thread only; the delayed steps are one-shot
// run-loop timers of 0.021 s, cancelled when the controller goes.
//
// clang-format off
// Selector                               Method
// init                                   the constructors
// windowDidLoad                          window (on first request)
// configWindowFrameSize, setWindowIcon   configWindowFrameSize, setWindowIcon
// CreateMasterVC:                        CreateMasterVC
// OnTabChanged:Index:,                   OnTabChanged, OnTabTouchSelectTabAtIndex
//   OnTabTouchSelectTabAtIndex:Index:
// SWitchGg:setcode:                      SWitchGg
// SWitchGg3:setcode:relaarr:             SWitchGg3
// SwitchHq_Zfb:, OnSwitchgg:, OnSwitchF10  SwitchHq_Zfb, OnSwitchgg, OnSwitchF10
// PopDetailWebView:, PopKeyGuy:gname:chars:, SetKeyGuyGroup:  the same names
// OnSysMsg:, darkModeChanged:            OnSysMsg, ProcessDarkMode
// windowShouldClose:, windowWillClose:   WindowShouldClose, WindowWillClose
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/WindowController.h"
#include "ui/shell/QimMacTabBar.h"

class ColourInfo;
class QimAppDelegate;
class QimMacBaseViewController;
class WfAppStoreWindow;

class QimAppMainWindowController : public tk::IWindowDelegate, public QimMacTabBarDelegate {
public:
    static constexpr double kTitleBarHeight = 30;
    static constexpr double kButtonsLeftMargin = 13;
    static constexpr double kTabBarWidth = QimMacTabBar::kItemSize;
    static constexpr size_t kMaxHistoryStocks = 40;
    static constexpr double kSwitchDelay = 0.021;  // seconds
    // The pop-up web windows' content at first.
    static constexpr double kPopWidth = 1024;
    static constexpr double kPopHeight = 622;
    // The keyboard genie's size.
    static constexpr double kKeyGuyWidth = 350;
    static constexpr double kKeyGuyHeight = 430;
    // The notification of the recent stocks and its message type.
    static constexpr const char* kOperSystemNotification = "MSG_OPER_SYSTEM";
    static constexpr const char* kHistoryMsgType = "MSG_HISTORY";

    // The running application's delegate when it is the shell (null
    // otherwise; SetAppDelegate may give it later).
    QimAppMainWindowController();
    explicit QimAppMainWindowController(QimAppDelegate* pAppDelegate);
    ~QimAppMainWindowController() override;
    QimAppMainWindowController(const QimAppMainWindowController&) = delete;
    QimAppMainWindowController& operator=(const QimAppMainWindowController&) = delete;

    // Gives the controller its application delegate when it has none and
    // its window is not made yet; otherwise nothing.
    void SetAppDelegate(QimAppDelegate* pAppDelegate);
    QimAppDelegate* appDelegate() const { return m_appDelegate; }

    // The main window, built on first request (see the header's top).
    virtual tk::CWindow* window();
    // The same as the frame; null until window() built it.
    WfAppStoreWindow* mainWindow() const { return m_pWindow.get(); }
    // Shows the window (front, key and main window).
    virtual void ShowWindow();

    // --- Switches of the master page --------------------------------------
    virtual void SwitchHq();
    virtual void SWitchZxg();
    virtual void SwitchInfo();
    virtual void SWitchGg2();
    virtual void SwitchJy();
    virtual void SwitchXyJy();
    // Shows a stock on the single-stock page: at once (after 0.021 s) when
    // that tab is selected, else after selecting it. Without a GGCOMBO
    // item the parameters are stored and no tab changes.
    virtual void SWitchGg(const std::string& code, int32_t nSetcode);
    // The same with the related stocks (an array; null keeps what an
    // earlier request stored).
    virtual void SWitchGg3(const std::string& code, int32_t nSetcode,
                           const platform::CValue& relaarr);
    virtual void SwitchHq_Zfb(const std::string& zone);
    virtual void SWitchGg_F10();
    // The selected item is GGCOMBO; false outside the frame items.
    virtual bool IsGgGnTab();
    // The selected item is XYJYCOMBO, PTJYCOMBO or ZXCOMBO.
    virtual bool IsJyGnTab();
    virtual void UpdateGgTitlex();

    // --- Layout -----------------------------------------------------------
    virtual float GetBottomBarHeight();
    // The frame's content view (the area between the bars); zero before
    // the window is built.
    virtual float GetMainViewHeight();
    virtual tk::CRect GetMainViewFrame();

    // --- Pop-ups and the keyboard genie ---------------------------------------
    // A web page in one of the three pop-up windows, chosen by its address.
    virtual void PopDetailWebView(const platform::CValue& page);
    // The keyboard genie in the first pop-up window; nothing opens while no
    // genie class is registered (IQimKeyGuyView::kClassName).
    virtual void PopKeyGuy(int32_t nFlag, const std::string& gname, const std::string& chars);
    virtual void SetKeyGuyGroup(const std::string& group);
    virtual void ChangeKeyGuyScheme();
    // Closes the three pop-up windows.
    virtual void CloseKeyGuy();
    // Closes the shared window runners (QimWindowController2,
    // QimWindowController, QimWindowController3), then CloseKeyGuy.
    virtual void CloseOtherWindow();

    // --- Tabs and pages -----------------------------------------------------------
    // A new page of frame item nIndex from the page factory; null past the
    // frame items or when the factory makes none.
    tk::TRef<QimMacBaseViewController> CreateMasterVC(uint64_t nIndex);
    void OnTabChanged(QimMacTabBar* pTabBar, uint64_t nIndex) override;
    // A click on the selected tab: nothing.
    void OnTabTouchSelectTabAtIndex(QimMacTabBar* pTabBar, uint64_t nIndex) override;
    // Sends the pending stock parameters to the current page.
    void OnSwitchgg(const platform::CValue& dict);
    void OnSwitchF10();
    QimMacTabBar* tabbar() const { return m_tabbar.get(); }
    // The page shown now; null when none.
    QimMacBaseViewController* curVC() const { return m_curVC.get(); }
    // The page of a tab; null while the tab was never shown (or out of range).
    QimMacBaseViewController* PageAt(size_t nIndex) const;
    // The pending stock parameters (ZQCODE, ZQSETCODE, TARGET, RELATIONS).
    const platform::CValue& pendingStock() const { return m_dict; }

    // --- Window -------------------------------------------------------------------
    // The window frame becomes the main screen's visible frame.
    void configWindowFrameSize();
    // Nothing on this system: no document icon in the title bar.
    void setWindowIcon() {}
    // Recolours the tab column, every page made and the window.
    void OnChangeScheme();
    // Passes the appearance change to the window.
    virtual void ProcessDarkMode();
    bool WindowShouldClose(tk::CWindow* pWindow) override;
    void WindowWillClose(tk::CWindow* pWindow) override;

    // --- Recent stocks --------------------------------------------------------------
    // MSG_OPER_SYSTEM: a MSG_HISTORY entry with non-empty ZQCODE and
    // ZQSETCODE texts moves to the front of the list (at most 40) kept as
    // "QIM_HISTORY_STOCK" in the per-tab store, flushed at once.
    void OnSysMsg(const tk::CNotification& n);

    // --- Pop-up windows, made on first request -------------------------------------
    tk::CWindow* webWindow();
    tk::CWindow* webWindow2();
    tk::CWindow* webWindow3();
    tk::CWindowController* webWindowController();
    tk::CWindowController* webWindowController2();
    tk::CWindowController* webWindowController3();
    // The pages shown in them; null until made.
    QimMacBaseViewController* popweb(int nWindow) const;
    // The keyboard genie's page; null while none was made.
    QimMacBaseViewController* keyguy() const { return m_keyguy.get(); }

private:
    struct CPopup {
        tk::TRef<tk::CWindow> pWindow;
        tk::TRef<tk::CWindowController> pController;
    };

    void BuildWindow();
    // Adds the page's view to the content view, pinned right of the column.
    void PlacePage(QimMacBaseViewController* pPage);
    // The frame items' IDs of interest; empty when there are none.
    size_t FrameItemCount() const;
    std::string FrameItemID(uint64_t nIndex) const;
    // The first frame item of the kind; -1 when none.
    int64_t FindItem(const std::string& itemID) const;
    // Selects the first tab whose item satisfies the test.
    void SelectFirst(const std::string& itemID);
    // The selected frame item's ID; empty outside the frame items.
    std::string SelectedItemID() const;
    void StartSwitchTimer(platform::CValue dict);
    void StoreStock(const std::string& code, int32_t nSetcode);
    std::shared_ptr<ColourInfo> ColorInfo() const;
    // The bars' colour: the table's SCGrid_BackColor, else the colour set's.
    static tk::CColor BarColor(const ColourInfo* pColors);
    tk::CWindow* PopupWindow(CPopup& popup);
    tk::CWindowController* PopupController(CPopup& popup);
    // The page field of pop-up window nWindow (0 to 2).
    tk::TRef<QimMacBaseViewController>& PopupPage(int nWindow);
    // Makes the genie (when its class is registered) or sets its group.
    void MakeKeyGuy(const std::string& gname);

    QimAppDelegate* m_appDelegate = nullptr;  // not owned
    tk::TRef<WfAppStoreWindow> m_pWindow;
    tk::TRef<QimMacTabBar> m_tabbar;
    tk::TRef<QimMacBaseViewController> m_curVC;
    std::vector<tk::TRef<QimMacBaseViewController>> m_VCArr;  // null: never shown
    bool m_btabchangeggflag = false;
    platform::CValue m_dict = platform::CValue::Dictionary();
    CPopup m_popups[3];
    // The web pages shown in the three pop-up windows.
    tk::TRef<QimMacBaseViewController> m_popweb, m_popweb2, m_popweb3;
    tk::TRef<QimMacBaseViewController> m_keyguy;
    std::shared_ptr<ColourInfo> m_colorInfo;
    // The colour table the bars' drawing block reads: the block owns it by
    // std::shared_ptr, so std::weak_ptr observes it.
    std::weak_ptr<std::shared_ptr<ColourInfo>> m_pBarColors;
};
