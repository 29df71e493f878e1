// What the quote login sees of the login page: the status line, the two mode
// buttons, the trade box, the page's window, and the answers the page gives
// when the quotes are ready or the login is left. The start-up face stands
// in until the trade login installs the page: it has no controls, so steps
// that touch one skip it; it logs every status text as one line and keeps
// the last (tests read it).
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ThreadCheck.h"
#include "platform/ui/Geometry.h"

class CustomSetting;
class QIMCoreSDKDelegate;
class QimTC50ClientInfo;
class QimVCProtocol;
namespace tk {
class CWindow;
}

enum EQimTipsAlign : int { kQimTipsAlignLeft = 0, kQimTipsAlignCenter = 1 };

class IQimTradeLoginFace {
public:
    virtual ~IQimTradeLoginFace() = default;

    // The status line `showTips`: its text, and its frame and alignment.
    virtual void SetTipsText(const std::string& strText) = 0;
    virtual void SetTipsFrame(const tk::CRect& rFrame, EQimTipsAlign nAlign) {
        (void)rFrame;
        (void)nAlign;
    }
    // The mode buttons `tradeButtonnew` and `hqButton` (on / off).
    virtual void SetTradeButtonState(bool bOn) { (void)bOn; }
    virtual void SetHqButtonState(bool bOn) { (void)bOn; }
    // Shows or hides `tradeBox`.
    virtual void SetTradeBoxHidden(bool bHidden) { (void)bHidden; }
    // The page's window frame; false (and nothing set) without a window.
    virtual bool GetWindowFrame(tk::CRect* pFrame) {
        (void)pFrame;
        return false;
    }
    virtual void SetWindowFrame(const tk::CRect& rFrame) { (void)rFrame; }
    // Empties the password, verification-code and extra secret fields.
    virtual void ClearSecretFields() {}
    // Clears what the form holds of the login just made.
    virtual void ClearLoginInfo() {}
    // Leaves the login (the page's logoutsys).
    virtual void logoutsys() = 0;
    // The window controller's OnLoginPass: the quotes are ready.
    virtual void OnLoginPass() = 0;
    // The page is the start-up login.
    virtual bool m_bmainlogin() const = 0;
    // The broker id chosen on the page.
    virtual uint64_t selectQsid() const = 0;
    // The risk assessment's opener: the page that takes the window's end
    // message, the account being logged in and the page's window (null:
    // none).
    virtual QimVCProtocol* SdxCheckOpener() { return nullptr; }
    virtual std::shared_ptr<QimTC50ClientInfo> SdxCheckAccount() { return nullptr; }
    virtual tk::CWindow* LoginWindow() { return nullptr; }
};

// The start-up face: logoutsys ends a start-up login by terminating the
// application (a later one does nothing); OnLoginPass sets the login mode
// off and shows the main window for the start-up login, and always checks
// the pop-up information; selectQsid is the settings' m_ncurqsid (999
// without settings). The login mode goes through the installed login window
// (QimTradeSeams.h), whose flag this face mirrors.
class QimStartupLoginFace : public IQimTradeLoginFace {
public:
    // pShell is not owned and outlives the face (null: the shell's steps
    // are skipped).
    explicit QimStartupLoginFace(QIMCoreSDKDelegate* pShell);

    void SetShell(QIMCoreSDKDelegate* pShell) {
        TK_CHECK_MAIN_THREAD();
        m_pShell = pShell;
    }
    void SetCustomSetting(std::shared_ptr<CustomSetting> p) {
        TK_CHECK_MAIN_THREAD();
        m_custom = std::move(p);
    }

    void SetTipsText(const std::string& strText) override;
    void logoutsys() override;
    void OnLoginPass() override;
    // No trade box to show or hide: the state asked for is kept.
    void SetTradeBoxHidden(bool bHidden) override { m_bTradeBoxHidden = bHidden; }
    bool TradeBoxHidden() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bTradeBoxHidden;
    }
    bool m_bmainlogin() const override { return m_bMainLogin; }
    void setM_bmainlogin(bool b) {
        TK_CHECK_MAIN_THREAD();
        m_bMainLogin = b;
    }
    uint64_t selectQsid() const override;

    // The last status text and every one so far.
    const std::string& LastTips() const {
        TK_CHECK_MAIN_THREAD(m_strLastTips);
        return m_strLastTips;
    }
    const std::vector<std::string>& Tips() const {
        TK_CHECK_MAIN_THREAD(m_tips);
        return m_tips;
    }

private:
    QIMCoreSDKDelegate* m_pShell;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    bool m_bMainLogin = false;
    bool m_bTradeBoxHidden = false;
    std::string m_strLastTips;
    std::vector<std::string> m_tips;
};
