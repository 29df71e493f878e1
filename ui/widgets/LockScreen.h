// LockScreen: the view that covers the trading page while trading is
// locked. It says so, takes the trading password and ends in one of three
// ways, each a notification without object or user information:
// "MSG_UNLOCK_OK" (a logged-in account's password was typed),
// "MSG_UNLOCK_CANCEL" (the user left it locked; the view stays) or
// "MSG_UNLOCK_QUIT" (the quit question answered "确定", or the fifth wrong
// password in a row, which sends the user back to the login).
//
// The password check is one call of the trade core's seam
// (IQimJyCoreV2::CheckTradePassword, which compares in constant time); no
// request goes to the broker and no password is read here. The view's copy
// of the typed text is wiped right after the check, and the text is never
// logged. Without an installed trade core every password is wrong.
//
// The count of wrong tries survives between showings and is reset only by
// a right password, the fifth wrong one or a quit. Every alert runs modally
// at once ("提示" as message, the text as informative text, "确定" as
// default button) and its result goes to handleResult; while it runs,
// CurrentAlert names it.
//
// Layout (W × H the frame's size, y up from the bottom): the message at
// (0, 0.6 H, W, 30); the password field 30 below it, 200 wide and centred;
// the labels "确定", "取消" and "退出" (60 × 30) 40 below the field at
// x W/2 − 100, W/2 − 30 and W/2 + 40. SetFrame lays them out again.
//
// Ownership: the controls are subviews (held by the view); the service
// object is not owned. The view observes the appearance change from its
// building to its destruction, and cancels its pending refocus when it goes.
// Main thread only.
//
// clang-format off
// Selector                          Method
// initWithFrame:sdk:hosttype:       the constructor with three arguments
// initWithFrame:                    the constructor with one argument
// setFrame:                         SetFrame
// getEnter: getFocus: getPrev: getEsc: getKeyUp:   the same names
// handleResult:withResult:withTag:  handleResult
// dealErrorFocus:  darkModeChanged: dealErrorFocus  darkModeChanged
// (the others keep their names)
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "ui/widgets/CustonInputs.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/getFocusDelegate.h"

class QIMCoreSDKDelegate;
struct QimJyClientInfo;

class LockScreen : public tk::CView, public getFocusDelegate {
public:
    static constexpr const char* kLockText = "交易界面已锁定，请输入交易密码解锁。";
    static constexpr const char* kEmptyText = "请输入交易密码解锁!";
    // printf format with the number of tries left.
    static constexpr const char* kWrongText = "交易密码输入错误,请重新输入(您还有%i次尝试机会)!";
    static constexpr const char* kReloginText = "您输入交易密码的错误次数超过5次,请重新登录!";
    static constexpr const char* kQuitText = "你确定要退出交易系统吗？";
    static constexpr int kMaxTries = 5;
    // Alert tags: back to the password field, and quitting.
    static constexpr int kTagRefocus = 1;
    static constexpr int kTagQuit = 8;
    // Seconds from a closed alert to the refocus.
    static constexpr double kRefocusDelay = 0.1;

    // An empty view.
    explicit LockScreen(const tk::CRect& frame);
    // The lock view: pSdk (not owned; may be null), the trading page's host
    // type, whose active client it notes.
    LockScreen(const tk::CRect& frame, QIMCoreSDKDelegate* pSdk, int nHostType);
    ~LockScreen() override;

    void SetFrame(const tk::CRect& frame) override;
    // Puts the password field first in the window's responder chain.
    void onviewWillAppear();

    // getFocusDelegate: Enter in the password field acts as "确定".
    void getFocus(int nTag) override { (void)nTag; }
    void getEnter(int nTag) override;
    void getPrev(int nTag) override { (void)nTag; }
    void getEsc(int nTag) override { (void)nTag; }
    void getKeyUp(const tk::CEvent& e) override { (void)e; }

    void doneButtonClick();
    void cancelButtonClick();
    void closeButtonClick();
    // Only the default button (result 1) counts: tag 8 quits, any other tag
    // refocuses (dealErrorFocus) 0.1 s later.
    void handleResult(tk::CAlert* pAlert, int nResult, int nTag);
    // Text "1": the password field becomes first responder.
    void dealErrorFocus(const std::string& text);
    void changeScheme();
    void ProcessDarkMode();
    void darkModeChanged();
    void SetPassFocus() {}
    void unlock() {}
    void quitjy() {}
    void onCancel() {}

    // --- Fields ---
    NSLabel* tipsLabel() const { return m_pTips.get(); }
    CustomSecureTextField* passwordText() const { return m_pPassword.get(); }
    NSLabel* doneButton() const { return m_pDone.get(); }
    NSLabel* cancelButton() const { return m_pCancel.get(); }
    NSLabel* closeButton() const { return m_pClose.get(); }
    int nerrornum() const { return m_nErrors; }
    // Held, never used by the screen.
    bool m_bfirstflag = false;
    double m_width = 0;
    double m_height = 0;
    int m_nhostype() const { return m_nHostType; }
    void setM_nhostype(int n) { m_nHostType = n; }
    // The trade core's active client of the host type when built (valid
    // until the core's client list changes; never read here).
    const QimJyClientInfo* m_pclient() const { return m_pClient; }
    QIMCoreSDKDelegate* m_sdkdelegate() const { return m_pSdk; }
    // The alert running now, null when none.
    tk::CAlert* CurrentAlert() const { return m_pAlert.get(); }

private:
    void Layout() override;
    void Alert(const std::string& text, const std::string& strAlternate, int nTag);
    // Asks the trade core and wipes the copy; false without a core.
    bool IsTradePassword(std::string* pTyped);
    static void Post(const char* pszName);

    QIMCoreSDKDelegate* m_pSdk = nullptr;  // not owned
    int m_nHostType = 0;
    const QimJyClientInfo* m_pClient = nullptr;  // not owned; see m_pclient
    int m_nErrors = 0;
    bool m_bBuilt = false;
    uint64_t m_nObserver = 0;
    tk::TRef<NSLabel> m_pTips;
    tk::TRef<CustomSecureTextField> m_pPassword;
    tk::TRef<NSLabel> m_pDone;
    tk::TRef<NSLabel> m_pCancel;
    tk::TRef<NSLabel> m_pClose;
    tk::TRef<tk::CAlert> m_pAlert;
};
