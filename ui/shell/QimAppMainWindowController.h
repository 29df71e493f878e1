// The main window controller as the shell sees it: the window it owns and
// the switches, pop-ups and keyboard-genie requests the shell forwards to
// it. This plain controller owns the program's plain main window (content
// 1024 x 622, centred) and answers every other request with nothing; the
// full main window replaces it. Tests put a controller of their own in its
// place (QimAppDelegate::SetAppMainWindowController) to see what the shell
// passes on.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/Window.h"

class QimAppMainWindowController {
public:
    static constexpr double kMainWidth = 1024;
    static constexpr double kMainHeight = 622;

    QimAppMainWindowController();
    virtual ~QimAppMainWindowController();
    QimAppMainWindowController(const QimAppMainWindowController&) = delete;
    QimAppMainWindowController& operator=(const QimAppMainWindowController&) = delete;

    // The main window, made on first request (titled "qim", centred).
    virtual tk::CWindow* window();
    // Shows the window (front, key and main window).
    virtual void ShowWindow();

    // --- Switches of the master page --------------------------------------
    virtual void SwitchHq() {}
    virtual void SWitchZxg() {}
    virtual void SwitchInfo() {}
    virtual void SWitchGg2() {}
    virtual void SwitchJy() {}
    virtual void SwitchXyJy() {}
    virtual void SWitchGg(const std::string& code, int32_t nSetcode) {
        (void)code;
        (void)nSetcode;
    }
    virtual void SWitchGg3(const std::string& code, int32_t nSetcode,
                           const platform::CValue& relaarr) {
        (void)code;
        (void)nSetcode;
        (void)relaarr;
    }
    virtual void SwitchHq_Zfb(const std::string& zone) { (void)zone; }
    virtual void SWitchGg_F10() {}
    virtual bool IsGgGnTab() { return false; }
    virtual bool IsJyGnTab() { return false; }
    virtual void UpdateGgTitlex() {}

    // --- Layout -----------------------------------------------------------
    virtual float GetBottomBarHeight() { return 0; }
    virtual float GetMainViewHeight();
    virtual tk::CRect GetMainViewFrame();

    // --- Pop-ups and the keyboard genie ---------------------------------------
    virtual void PopDetailWebView(const platform::CValue& page) { (void)page; }
    virtual void PopKeyGuy(int32_t nFlag, const std::string& gname, const std::string& chars) {
        (void)nFlag;
        (void)gname;
        (void)chars;
    }
    virtual void SetKeyGuyGroup(const std::string& group) { (void)group; }
    virtual void ChangeKeyGuyScheme() {}
    virtual void CloseKeyGuy() {}
    virtual void CloseOtherWindow() {}

private:
    tk::TRef<tk::CWindow> m_pWindow;
};
