// The shell's service object as the hub's tests hand it to the hub: the
// seam through which the hub reaches the shell (QIMCoreSDKDelegate), made
// over the real core bridge and the real host table with its two channels
// (the process-wide one when none is given: the program makes it after the
// hub).
// What the shell alone can do (windows, pages, menus, keys) answers none
// and is counted, so a test sees that the hub asked.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/config/IZxgBridge.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"

class QimQuoteHosts;

class HubServices : public QIMCoreSDKDelegate, public IZxgBridge {
public:
    HubServices(std::shared_ptr<SessionMgrBridge> pBridge, QimQuoteHosts* pHosts);
    ~HubServices() override;

    // What the hub asked of the shell, in order: "GetSessionMgr",
    // "GetQimSkinImg:<name>", "GetQimSkinImg2:<folder>/<name>".
    std::vector<std::string> asked;

    // --- IConfigServices / IZxgBridge ------------------------------------------
    SessionMgrBridge* GetSessionMgr() override;
    std::optional<platform::CValue> CenterobjectForKey(const std::string& key) override;
    bool isInZXG(const std::string& code, int32_t nSetcode, const std::string& group) override;
    platform::CValue OperateZXG(const platform::CValue& req) override;
    std::string GetZxgPath() override;

    // --- QIMCoreSDKDelegate -------------------------------------------------------
    EComm* GetHqHostComm() override;
    EComm* GetsfHqHostComm() override;
    EComm* GetsfHqHostComm2() override;
    EComm* GetHqHostComms(int32_t nMarket) override;
    QimYHTUserInfo* GetQimYHTUserInfo() override { return nullptr; }
    ControllerCustomSetting* GetControllerCustomSetting() override { return nullptr; }
    tk::CWindow* GetMainWindow() override { return nullptr; }
    tk::TRef<tk::CImage> GetQimSkinImg(const std::string& name) override;
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override;
    bool QimRegisterViewControllor(const std::string&, const std::string&,
                                   const platform::CValue&) override {
        return false;
    }
    std::optional<std::string> GetQimRegisterViewControllorClassName(const std::string&) override {
        return std::nullopt;
    }
    tk::CViewController* CreateViewController(const platform::CValue&,
                                              const platform::CValue&) override {
        return nullptr;
    }
    void SetParms(const platform::CValue&) override {}
    std::string GetBindPhone() override { return ""; }
    tk::CWindow* GetTradeLoginWindow() override { return nullptr; }
    bool PopTradeLoginWindow() override { return true; }
    void PopSfHqLoginWindow() override;
    bool PopTradeLoginWindow2() override { return true; }
    void SwitchJy() override {}
    void SwitchXyJy() override {}
    void SWitchGg(const std::string&, int32_t) override {}
    void SWitchGg2(const std::string&, int32_t, const platform::CValue&) override {}
    bool IsQimMacGGViewController(tk::CViewController*) override { return false; }
    bool ConvergeMsg(tk::CViewController*, tk::CViewController*, const platform::CValue&) override {
        return false;
    }
    void DeliverMsg(tk::CViewController*, const platform::CValue&) override {}
    void PopKeyGuy(int32_t, const std::string&, const std::string&) override {}
    void SetKeyGuyGroup(const std::string&) override {}
    void CloseKeyGuy() override {}
    bool GetL2Hqflag() override { return false; }
    void SetGgL2Hqflag(bool) override {}
    bool GetGgL2Hqflag() override { return false; }
    float GetGgTitlex() override { return 0; }
    void onTeleSet() override {}
    void closeSysConfig() override {}
    bool CenterobjectForKey(const std::string& key, QimObject* pObject) override;
    void CenterSetObject(const QimObject& object, const std::string& key) override;
    void CenterRemoveObjectForKey(const std::string& key) override;
    float GetMainViewHeight() override { return fMainViewHeight; }
    tk::CRect GetMainViewFrame() override { return tk::CRect(); }
    bool IsJyGnTab() override { return false; }
    float GetBottomBarHeight() override { return 0; }
    void SWitchZxg() override {}
    void ChangeKeyGuyScheme() override {}
    void PopDetailWebView(const platform::CValue&) override {}
    bool IsPcKcbMode(bool bFlag) override { return bFlag; }
    bool IsPtXYOneFlag() override { return true; }
    bool IsHsjSc(int32_t nMarket) override;
    bool IsHsSBSc(int32_t nMarket) override;
    void popAlertInfo_zqxz(const std::string&, const std::string&, int64_t) override {}
    void popAlertInfo_zqqz(const std::string&, const std::string&, int64_t) override {}
    void CheckPopUpInfo() override {}
    void OnLogin(const platform::CValue&, const platform::CValue&) override {}
    void ShowMainWindow() override {}
    void TerminateApplication() override {}
    SessionMgrBridge* sessionmgrPro() override { return m_pBridge.get(); }
    EComm* pHqComm() override { return GetHqHostComm(); }
    EComm* psfHqComm() override { return GetsfHqHostComm2(); }
    FrameConfigInfo* fci() override { return nullptr; }
    QimUserInfo* qimuserinfo() override { return nullptr; }
    std::string buildName() override { return "test"; }
    uint64_t verMajor() override { return 7; }
    uint64_t verMinor() override { return 5; }
    std::string m_strcloudTp() override;
    platform::CValue m_hspydict() override { return platform::CValue::Dictionary(); }
    bool m_bwillexitflag() override { return false; }
    void setM_fGgtitlex(float f) override { fGgtitlex = f; }
    void setM_ggfxtDelegate(IQimGgChartKeys*) override {}
    void setM_ggzstDelegate(IQimGgChartKeys*) override {}
    void setM_brestartflag(bool) override {}
    void setM_bdmlflag(bool) override {}
    void setM_bfindbestflag(bool) override {}
    void setM_ncurhqsite(int32_t) override {}
    void setM_ncursfhqsite(int32_t) override {}
    void ProcesskeyDown(const tk::CEvent&, int32_t) override {}

    // How often the extended-market prompt was asked for.
    int nSfPrompts = 0;
    // The page area's height the pages are told; the title's x set last
    // (-1: none).
    float fMainViewHeight = 0;
    float fGgtitlex = -1;

private:
    // The host table given, else the process-wide one of the moment.
    QimQuoteHosts* Hosts() const;

    std::shared_ptr<SessionMgrBridge> m_pBridge;
    QimQuoteHosts* m_pHosts;
    std::map<std::string, QimObject> m_registry;
};
