// QIMCoreSDKDelegate: the shell's service interface, which pages hold (their
// m_sdkdelegate) and which the quote hub asks for the session manager and
// the skin images. QimAppDelegate implements it; every operation is
// required. A page appears here as tk::CViewController.
//
// clang-format off
// Selectors and methods (the method is the selector's first keyword):
//   GetHqHostComm, GetsfHqHostComm, GetsfHqHostComm2, GetSessionMgr,
//   GetQimYHTUserInfo, GetControllerCustomSetting, GetMainWindow,
//   GetBindPhone, GetTradeLoginWindow, PopTradeLoginWindow,
//   PopSfHqLoginWindow, PopTradeLoginWindow2, SwitchJy, SwitchXyJy,
//   CloseKeyGuy, GetL2Hqflag, GetGgL2Hqflag, GetGgTitlex, onTeleSet,
//   closeSysConfig, GetMainViewHeight, GetMainViewFrame, IsJyGnTab,
//   GetBottomBarHeight, SWitchZxg, ChangeKeyGuyScheme, IsPtXYOneFlag,
//   CheckPopUpInfo, ShowMainWindow and the field accessors
//   terminate:                             TerminateApplication
//                                          the same names
//   GetHqHostComms:                        GetHqHostComms
//   GetQimSkinImg:, GetQimSkinImg2:Name:   GetQimSkinImg, GetQimSkinImg2
//   QimRegisterViewControllor:VCClassName:Param:
//                                          QimRegisterViewControllor
//   GetQimRegisterViewControllorClassName: GetQimRegisterViewControllorClassName
//   CreateViewController:param:            CreateViewController
//   SetParms:, GetParms:                   SetParms, GetParms
//   SWitchGg:setcode:                      SWitchGg
//   SWitchGg2:setcode:relaarr:             SWitchGg2
//   IsQimMacGGViewController:              IsQimMacGGViewController
//   ConvergeMsg:Delegate:Msg:              ConvergeMsg
//   DeliverMsg:Msg:                        DeliverMsg
//   PopKeyGuy:gname:chars:                 PopKeyGuy
//   SetKeyGuyGroup:, SetGgL2Hqflag:        SetKeyGuyGroup, SetGgL2Hqflag
//   CenterobjectForKey:                    CenterobjectForKey (object form with
//                                          an out argument, as the hub's)
//   CenterSetObject:Forkey:                CenterSetObject
//   CenterRemoveObjectForKey:              CenterRemoveObjectForKey
//   PopDetailWebView:, IsPcKcbMode:        PopDetailWebView, IsPcKcbMode
//   IsHsjSc:, IsHsSBSc:                    IsHsjSc, IsHsSBSc
//   popAlertInfo_zqxz:title:view:          popAlertInfo_zqxz
//   popAlertInfo_zqqz:title:view:          popAlertInfo_zqqz
//   OnLogin:Option:                        OnLogin
//   setM_fGgtitlex: ... setM_ncursfhqsite: setM_fGgtitlex ... setM_ncursfhqsite
//   ProcesskeyDown:flag:                   ProcesskeyDown
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RefObject.h"
#include "ui/config/IConfigServices.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

class ControllerCustomSetting;
class EComm;
class FrameConfigInfo;
class QimUserInfo;
class QimYHTUserInfo;
namespace tk {
class CViewController;
class CWindow;
}  // namespace tk

// The current stock chart views as the key handling asks them: whether each
// is the view on screen, and closing its cross-hair (true when one was
// closed).
class IQimGgChartKeys {
public:
    virtual ~IQimGgChartKeys() = default;
    virtual bool IsNowFxtGn() { return false; }
    virtual bool CloseGgFxtCross() { return false; }
    virtual bool IsNowZstGn() { return false; }
    virtual bool CloseGgZstCross() { return false; }
};

class QIMCoreSDKDelegate : public IConfigServices {
public:
    ~QIMCoreSDKDelegate() override = default;

    // --- Channels, bridge, settings -----------------------------------------
    // GetSessionMgr and GetParms: IConfigServices.
    virtual EComm* GetHqHostComm() = 0;
    // Schedules the extended-market login prompt while that channel is not
    // logged in.
    virtual EComm* GetsfHqHostComm() = 0;
    virtual EComm* GetsfHqHostComm2() = 0;
    virtual EComm* GetHqHostComms(int32_t nMarket) = 0;
    virtual QimYHTUserInfo* GetQimYHTUserInfo() = 0;
    virtual ControllerCustomSetting* GetControllerCustomSetting() = 0;
    virtual tk::CWindow* GetMainWindow() = 0;
    virtual tk::TRef<tk::CImage> GetQimSkinImg(const std::string& name) = 0;
    virtual tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                                const std::string& name) = 0;

    // --- Pages ----------------------------------------------------------------
    virtual bool QimRegisterViewControllor(const std::string& name, const std::string& className,
                                           const platform::CValue& param) = 0;
    virtual std::optional<std::string> GetQimRegisterViewControllorClassName(
        const std::string& name) = 0;
    // A new page (the caller takes over its first reference) or null.
    virtual tk::CViewController* CreateViewController(const platform::CValue& item,
                                                      const platform::CValue& param) = 0;
    virtual void SetParms(const platform::CValue& params) = 0;
    virtual std::string GetBindPhone() = 0;
    virtual tk::CWindow* GetTradeLoginWindow() = 0;
    virtual bool PopTradeLoginWindow() = 0;
    virtual void PopSfHqLoginWindow() = 0;
    virtual bool PopTradeLoginWindow2() = 0;
    virtual void SwitchJy() = 0;
    virtual void SwitchXyJy() = 0;
    virtual void SWitchGg(const std::string& code, int32_t nSetcode) = 0;
    virtual void SWitchGg2(const std::string& code, int32_t nSetcode,
                           const platform::CValue& relaarr) = 0;
    virtual bool IsQimMacGGViewController(tk::CViewController* pPage) = 0;
    virtual bool ConvergeMsg(tk::CViewController* pSender, tk::CViewController* pTarget,
                             const platform::CValue& msg) = 0;
    virtual void DeliverMsg(tk::CViewController* pTarget, const platform::CValue& msg) = 0;
    virtual void PopKeyGuy(int32_t nFlag, const std::string& gname, const std::string& chars) = 0;
    virtual void SetKeyGuyGroup(const std::string& group) = 0;
    virtual void CloseKeyGuy() = 0;
    virtual bool GetL2Hqflag() = 0;
    virtual void SetGgL2Hqflag(bool bFlag) = 0;
    virtual bool GetGgL2Hqflag() = 0;
    virtual float GetGgTitlex() = 0;
    virtual void onTeleSet() = 0;
    virtual void closeSysConfig() = 0;

    // --- Further operations pages call ----------------------------------------
    using IConfigServices::CenterobjectForKey;
    virtual bool CenterobjectForKey(const std::string& key, QimObject* pObject) = 0;
    virtual void CenterSetObject(const QimObject& object, const std::string& key) = 0;
    virtual void CenterRemoveObjectForKey(const std::string& key) = 0;
    virtual float GetMainViewHeight() = 0;
    virtual tk::CRect GetMainViewFrame() = 0;
    virtual bool IsJyGnTab() = 0;
    virtual float GetBottomBarHeight() = 0;
    virtual void SWitchZxg() = 0;
    virtual void ChangeKeyGuyScheme() = 0;
    virtual void PopDetailWebView(const platform::CValue& page) = 0;
    virtual bool IsPcKcbMode(bool bFlag) = 0;
    virtual bool IsPtXYOneFlag() = 0;
    virtual bool IsHsjSc(int32_t nMarket) = 0;
    virtual bool IsHsSBSc(int32_t nMarket) = 0;
    virtual void popAlertInfo_zqxz(const std::string& text, const std::string& title,
                                   int64_t nViewId) = 0;
    virtual void popAlertInfo_zqqz(const std::string& text, const std::string& title,
                                   int64_t nViewId) = 0;
    virtual void CheckPopUpInfo() = 0;
    virtual void OnLogin(const platform::CValue& data, const platform::CValue& option) = 0;
    virtual void ShowMainWindow() = 0;
    // Ends the program through its termination steps (the quit item's way).
    virtual void TerminateApplication() = 0;

    // --- Field accessors ------------------------------------------------------
    virtual SessionMgrProtocol* sessionmgrPro() = 0;
    virtual EComm* pHqComm() = 0;
    virtual EComm* psfHqComm() = 0;
    virtual FrameConfigInfo* fci() = 0;
    virtual QimUserInfo* qimuserinfo() = 0;
    virtual std::string buildName() = 0;
    virtual uint64_t verMajor() = 0;
    virtual uint64_t verMinor() = 0;
    virtual std::string m_strcloudTp() = 0;
    virtual platform::CValue m_hspydict() = 0;
    virtual bool m_bwillexitflag() = 0;
    virtual void setM_fGgtitlex(float fValue) = 0;
    virtual void setM_ggfxtDelegate(IQimGgChartKeys* pView) = 0;
    virtual void setM_ggzstDelegate(IQimGgChartKeys* pView) = 0;
    virtual void setM_brestartflag(bool bFlag) = 0;
    virtual void setM_bdmlflag(bool bFlag) = 0;
    virtual void setM_bfindbestflag(bool bFlag) = 0;
    virtual void setM_ncurhqsite(int32_t nSite) = 0;
    virtual void setM_ncursfhqsite(int32_t nSite) = 0;

    // --- Keys -------------------------------------------------------------------
    // The global key handler: flag 0 pages, 1 trade tables, 2 quote lists.
    virtual void ProcesskeyDown(const tk::CEvent& event, int32_t nFlag) = 0;
};
