// The system settings dialog: for the main and extended-market quote hosts,
// the broker's ordinary and credit trading hosts and the information host,
// which host of its cluster the client uses (or the fastest, found by the
// engine); the engine's HTTP proxy; the automatic refresh of quote pages
// with its interval; the trading lock time; the trading model's two safety
// checks (the server key's signature, logins only on an enciphered channel).
//
// The host lists come from the engine configuration the core holds, read
// by the shared cluster reader with the core's host settings laid over it;
// a choice goes back as a session policy. The proxy goes back into the
// configuration's "Proxy" element, which the engine then reads again; the
// safety checks into its "TCAPI" element ("VerifyServerKey",
// "RequireSecureChannel"), which the engine reads again for the next login.
// Both checks are on unless the file says "0", "NO" or "FALSE" (the engine's
// rule), so that only the user's unticking turns one off.
//
// Secrets: the proxy password is shown in a secure field and kept in the
// user's keychain (QimKeychain); the configuration's "Password" attribute is
// written empty. A password found there (written before) is still shown and
// moves into the keychain at the next save. It never reaches a log.
//
// clang-format off
// Selector table (selector -> member):
//   initWithNibName:bundle:sdk:          EUSysConfig (constructor)
//   showInfo, LoadVeRAVXml, SaveVeRAVXml_Proxy, AutoSaveDef, saveRefreshPara   same names
//   (no selector)                         SaveVeRAVXml_TcApi
//   changeAutoRefresh:, changeFindBest:, changeHttpAgentFlag:   same names
//   doneButtonClick:, cancelButtonClick:  doneButtonClick, cancelButtonClick
//   controlTextDidChange:, controlTextDidEndEditing:   ControlTextDidChange, ControlTextDidEndEditing
//   numberOfItemsInComboBox:              NumberOfItems
//   comboBox:objectValueForItemAtIndex:   ObjectValueForItem
//   comboBoxSelectionDidChange:           SelectionDidChange
//   initWithMyWindow:sdk:                 SysConfigWindowController::initWithMyWindow
//   initPara, initPara2, keyDown:, CloseWindow   same names
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/ViewController.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/util/QimKeychain.h"
#include "ui/widgets/customTextFieldFormatter.h"

class CustomSetting;
class QIMCoreSDKDelegate;
namespace qim::bridge {
class SessionMgrBridge;
}

// The dialog's controls by their tags (the host boxes and the two fields).
enum class ESysConfigTag : int32_t {
    kHqSite = 1,
    kJySite = 2,
    kRefreshCount = 3,
    kLockSpan = 4,
    kXyjySite = 5,
    kSfhqSite = 6,
    kZxtpSite = 7,
};

class EUSysConfig : public tk::CViewController,
                    public tk::IComboBoxDataSource,
                    public tk::IComboBoxDelegate,
                    public tk::ITextFieldDelegate {
public:
    // The keychain item of the proxy password.
    static constexpr const char* kProxyPasswordKey = kQimProxyPasswordKey;

    // What the dialog talks to (none owned). closeSysConfig ends the sheet
    // over the login window; closeWindow closes the dialog's own window.
    struct Services {
        qim::bridge::SessionMgrBridge* pBridge = nullptr;
        IQimJyCoreV2* pCore = nullptr;
        std::shared_ptr<CustomSetting> custom;
        std::function<void()> closeSysConfig;
        std::function<void()> closeWindow;
    };

    explicit EUSysConfig(Services services);
    ~EUSysConfig() override;

    void showInfo();
    void LoadVeRAVXml();
    // False when nothing was written (no proxy element, a text that does not
    // parse, or a password the keychain did not take).
    bool SaveVeRAVXml_Proxy();
    // Writes the two safety checks into the "TCAPI" element (made when the
    // configuration has none); false when nothing was written.
    bool SaveVeRAVXml_TcApi();
    void AutoSaveDef();
    void saveRefreshPara();

    void changeAutoRefresh();
    void changeFindBest();
    void changeHttpAgentFlag();
    void doneButtonClick();
    void cancelButtonClick();
    void OnCloseWindowController() {}
    // Keys no control took (the window controller's keyDown).
    std::function<void(const tk::CEvent&)> keyHandler;
    void KeyDown(const tk::CEvent& e) override;

    // tk::ITextFieldDelegate
    void ControlTextDidChange(tk::CTextField* pField) override;
    void ControlTextDidEndEditing(tk::CTextField* pField) override;
    // tk::IComboBoxDataSource, tk::IComboBoxDelegate
    int NumberOfItems(tk::CComboBox* pBox) override;
    std::string ObjectValueForItem(tk::CComboBox* pBox, int nIndex) override;
    void SelectionDidChange(tk::CComboBox* pBox) override;

    // --- State and controls, as the Parts name them ---------------------------
    const std::map<std::string, QuoteCluster>& m_dicClusterGroup() const { return m_clusters; }
    const platform::CValue& dicServerConfig() const { return m_hostSets; }
    const QimJyQSInfo& jyQSInfos() const { return m_qsinfo; }
    bool m_btwflag = false;
    // Every alert text shown, as shown.
    const std::vector<std::string>& Alerts() const { return m_alerts; }
    std::string m_proxy_type, m_proxy_server, m_proxy_port, m_proxy_auth, m_proxy_user,
        m_proxy_pass;

    tk::CComboBox* hqSiteComboBox();
    tk::CComboBox* sfhqSiteComboBox();
    tk::CComboBox* jySiteComboBox();
    tk::CComboBox* xyjySiteComboBox();
    tk::CComboBox* zxtpSiteComboBox();
    tk::CButton* autoFindbest();
    tk::CButton* autoRefresh();
    tk::CButton* httpAgentFlag();
    tk::CButton* verifyServerKeyFlag();
    tk::CButton* secureChannelFlag();
    tk::CTextField* refreshCountText();
    tk::CTextField* lockspanText();
    tk::CTextField* agentAddressText();
    tk::CTextField* agentPortText();
    tk::CTextField* agentUserText();
    tk::CTextField* agentPasswordText();
    tk::CButton* doneButton();
    tk::CButton* cancelButton();

protected:
    void LoadView() override;

private:
    // The cluster id a box shows (by its tag); empty for another control.
    std::string ClusterOfTag(int nTag) const;
    const std::vector<QuoteHostEntry>* HostsOfTag(int nTag) const;
    tk::CComboBox* BoxOfTag(int nTag);
    void EnableBoxes(bool bEnabled);
    void EnableProxyFields(bool bEnabled);
    // Takes the refresh or lock field over with its bounds; an empty field
    // changes nothing.
    void TakeOverField(tk::CTextField* pField);
    void Close();
    void ShowAlert(const std::string& text);
    void ReportActivity();
    // Hands the edited configuration to the core (and so to the engine);
    // false when it cannot be written out.
    bool WriteVerav(const platform::CXmlDocument& doc);
    tk::CControl::Action Bound(void (EUSysConfig::*fn)());

    Services m_services;
    QimJyQSInfo m_qsinfo;
    platform::CValue m_hostSets;
    std::map<std::string, QuoteCluster> m_clusters;
    customTextFieldFormatter m_refreshFormatter;
    customTextFieldFormatter m_lockFormatter;
    std::vector<std::string> m_alerts;
    // The safety checks as the configuration has them.
    bool m_bVerifyServerKey = true;
    bool m_bSecureChannel = true;

    tk::TRef<tk::CComboBox> m_pBoxes[5];  // tags 1, 6, 2, 5, 7
    tk::TRef<tk::CButton> m_pFindBest, m_pAutoRefresh, m_pHttpAgent, m_pVerifyKey, m_pSecure,
        m_pDone, m_pCancel;
    tk::TRef<tk::CTextField> m_pRefresh, m_pLock, m_pAddress, m_pPort, m_pUser, m_pPassword;
    // Fixed captions: of the boxes of tags 6, 2, 5 and 7, and of the lock time.
    tk::TRef<tk::CLabel> sfhqlabelText, jylabelText, xyjylabelText, zxtplabelText, jylockLabel1;
};

// The dialog's window controller, made once by the program's start through
// the settings dialog's factory.
class SysConfigWindowController : public ISysConfigWindowController {
public:
    // The services the dialog uses; by default taken from the shell.
    using ServicesOf = std::function<EUSysConfig::Services(QIMCoreSDKDelegate*)>;

    explicit SysConfigWindowController(ServicesOf servicesOf = {});
    ~SysConfigWindowController() override;

    void initWithMyWindow(tk::CWindow* pWindow, QIMCoreSDKDelegate* pSdk) override;
    void initPara();
    void initPara2() override;
    void SetMainViewTwFlag(bool bFlag) override;
    bool MainViewTwFlag() const override;
    void mainViewShowInfo() override;
    tk::CWindow* window() override { return m_pWindow; }
    // Escape closes the window; other keys go to the shell's key handler.
    void keyDown(const tk::CEvent& event);
    void CloseWindow();

    EUSysConfig* mainView() const { return m_pMainView.get(); }

private:
    ServicesOf m_servicesOf;
    tk::CWindow* m_pWindow = nullptr;      // not owned
    QIMCoreSDKDelegate* m_pSdk = nullptr;  // not owned
    tk::TRef<EUSysConfig> m_pMainView;
};

// The proxy password the dialog keeps in the keychain; empty when none.
std::string QimProxyPasswordFromKeychain();
// Installs the settings dialog's factory and gives the engine the keychain's
// proxy password (the program's start calls it).
void QimInstallSysConfigWindowController();
