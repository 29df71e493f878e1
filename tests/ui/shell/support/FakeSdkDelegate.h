// A stand-in for the shell's service object (QIMCoreSDKDelegate) in tests of
// pages and of the shell's parts: every operation answers none (null, NO, 0,
// empty) and changes nothing, except that the key handling and the message
// routing are recorded. Tests derive from it and override what they need.
//
// Header only. Main thread, as the interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RefObject.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"

// Implements the service interface with fixed answers, so code under test can call its service
// object with no shell running. The three public vectors are the object's only state:
// ProcesskeyDown, ConvergeMsg and DeliverMsg append to them, and the test reads them afterwards.
// No method here clears them, so a test that counts from some point on clears the vector first. An
// override of a recording method in a derived class must call this one as well, or its vector
// stays empty.
class FakeSdkDelegate : public QIMCoreSDKDelegate {
public:
    // One ProcesskeyDown call: the event's key code and the flag.
    struct CKey {
        // Copied out of the event, so an entry stays valid after the event is gone.
        int nKeyCode;
        int32_t nFlag;
    };
    // One entry per call, in call order, with repeats kept: key code 36 sent twice with flag 0
    // leaves {36, 0} twice.
    std::vector<CKey> keys;
    // ConvergeMsg and DeliverMsg calls, in order: the target and the message.
    std::vector<std::pair<tk::CViewController*, platform::CValue>> converged;
    // The targets are plain pointers that keep no controller alive; once a controller may be gone,
    // compare its address only. Converged and delivered messages sit in separate vectors, so the
    // order between the two kinds of call is not recorded.
    std::vector<std::pair<tk::CViewController*, platform::CValue>> delivered;

    // --- Channels, bridge, settings -------------------------------------------
    EComm* GetHqHostComm() override { return nullptr; }
    EComm* GetsfHqHostComm() override { return nullptr; }
    EComm* GetsfHqHostComm2() override { return nullptr; }
    EComm* GetHqHostComms(int32_t) override { return nullptr; }
    QimYHTUserInfo* GetQimYHTUserInfo() override { return nullptr; }
    ControllerCustomSetting* GetControllerCustomSetting() override { return nullptr; }
    tk::CWindow* GetMainWindow() override { return nullptr; }
    // An empty reference, so code that draws with the skin image takes its no-image path unless a
    // derived class supplies one.
    tk::TRef<tk::CImage> GetQimSkinImg(const std::string&) override { return nullptr; }
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string&, const std::string&) override {
        return nullptr;
    }

    // --- Pages -------------------------------------------------------------------
    bool QimRegisterViewControllor(const std::string&, const std::string&,
                                   const platform::CValue&) override {
        return false;
    }
    std::optional<std::string> GetQimRegisterViewControllorClassName(const std::string&) override {
        // No value at all, which a caller can tell apart from a registered but empty class name.
        return std::nullopt;
    }
    tk::CViewController* CreateViewController(const platform::CValue&,
                                              const platform::CValue&) override {
        return nullptr;
    }
    void SetParms(const platform::CValue&) override {}
    std::string GetBindPhone() override { return ""; }
    tk::CWindow* GetTradeLoginWindow() override { return nullptr; }
    bool PopTradeLoginWindow() override { return false; }
    void PopSfHqLoginWindow() override {}
    bool PopTradeLoginWindow2() override { return false; }
    void SwitchJy() override {}
    void SwitchXyJy() override {}
    void SWitchGg(const std::string&, int32_t) override {}
    void SWitchGg2(const std::string&, int32_t, const platform::CValue&) override {}
    bool IsQimMacGGViewController(tk::CViewController*) override { return false; }
    // Records the call; passes nothing (the routing is the shell's).
    bool ConvergeMsg(tk::CViewController*, tk::CViewController* pTarget,
                     const platform::CValue& msg) override {
        // The first controller is left unnamed and is not recorded; only the target and the
        // message can be checked.
        converged.emplace_back(pTarget, msg);
        // The answer is false although the call was recorded; a test of the path after a true
        // answer overrides this method.
        return false;
    }
    void DeliverMsg(tk::CViewController* pTarget, const platform::CValue& msg) override {
        delivered.emplace_back(pTarget, msg);
    }
    void PopKeyGuy(int32_t, const std::string&, const std::string&) override {}
    void SetKeyGuyGroup(const std::string&) override {}
    void CloseKeyGuy() override {}
    bool GetL2Hqflag() override { return false; }
    // The flag is dropped: after SetGgL2Hqflag(true), GetGgL2Hqflag still answers false.
    void SetGgL2Hqflag(bool) override {}
    bool GetGgL2Hqflag() override { return false; }
    float GetGgTitlex() override { return 0; }
    void onTeleSet() override {}
    void closeSysConfig() override {}

    // --- Further operations pages call ---------------------------------------------
    using QIMCoreSDKDelegate::CenterobjectForKey;
    // An override declared here hides the base's other overloads of the same name; the using
    // declaration keeps them callable through this class. The QimObject is left as the caller
    // passed it, so only the false result tells that nothing was found.
    bool CenterobjectForKey(const std::string&, QimObject*) override { return false; }
    // Nothing is stored, so a lookup of the same key afterwards still answers false.
    void CenterSetObject(const QimObject&, const std::string&) override {}
    void CenterRemoveObjectForKey(const std::string&) override {}
    float GetMainViewHeight() override { return 0; }
    tk::CRect GetMainViewFrame() override { return tk::CRect(); }
    bool IsJyGnTab() override { return false; }
    float GetBottomBarHeight() override { return 0; }
    void SWitchZxg() override {}
    void ChangeKeyGuyScheme() override {}
    void PopDetailWebView(const platform::CValue&) override {}
    bool IsPcKcbMode(bool) override { return false; }
    bool IsPtXYOneFlag() override { return false; }
    bool IsHsjSc(int32_t) override { return false; }
    bool IsHsSBSc(int32_t) override { return false; }
    void popAlertInfo_zqxz(const std::string&, const std::string&, int64_t) override {}
    void popAlertInfo_zqqz(const std::string&, const std::string&, int64_t) override {}
    void CheckPopUpInfo() override {}
    void OnLogin(const platform::CValue&, const platform::CValue&) override {}
    void ShowMainWindow() override {}
    // Returns to the caller and the test process runs on, so code after the call is executed too.
    void TerminateApplication() override {}

    // --- Field accessors ---------------------------------------------------------------
    SessionMgrBridge* sessionmgrPro() override { return nullptr; }
    // Independent of GetHqHostComm: a test that supplies a channel through one of them overrides
    // the other too if the code under test uses both.
    EComm* pHqComm() override { return nullptr; }
    EComm* psfHqComm() override { return nullptr; }
    FrameConfigInfo* fci() override { return nullptr; }
    QimUserInfo* qimuserinfo() override { return nullptr; }
    std::string buildName() override { return ""; }
    uint64_t verMajor() override { return 0; }
    uint64_t verMinor() override { return 0; }
    std::string m_strcloudTp() override { return ""; }
    // A fresh value on each call, so a change made to one result does not show in the next.
    platform::CValue m_hspydict() override { return platform::CValue(); }
    bool m_bwillexitflag() override { return false; }
    // Has no effect on GetGgTitlex, which goes on answering 0.
    void setM_fGgtitlex(float) override {}
    // The pointer is not kept, so the object passed need not outlive the call.
    void setM_ggfxtDelegate(IQimGgChartKeys*) override {}
    void setM_ggzstDelegate(IQimGgChartKeys*) override {}
    void setM_brestartflag(bool) override {}
    void setM_bdmlflag(bool) override {}
    void setM_bfindbestflag(bool) override {}
    void setM_ncurhqsite(int32_t) override {}
    void setM_ncursfhqsite(int32_t) override {}

    // --- Keys --------------------------------------------------------------------------
    void ProcesskeyDown(const tk::CEvent& event, int32_t nFlag) override {
        // The braces fill CKey in the order its fields are declared: key code 36 with flag 1
        // appends {36, 1}. Both are integers, so reordering the fields would swap the values
        // without a compile error.
        keys.push_back({event.nKeyCode, nFlag});
    }
};
