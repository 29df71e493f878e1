// The seams to the trade side as the shell uses it: the trade core
// (accounts, the idle clock of the trading lock, the loads at start-up),
// the trade login window and the system settings dialog. The trade
// libraries lie above the shell's SDK; they install their objects here at
// start, and until then every getter answers null (callers then do
// nothing).
//
// Ownership: the installed core and login window controller are not owned
// (each must stay until replaced or cleared). The settings dialog is made
// anew for each run through the installed factory; the caller owns it.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QIMCoreSDKDelegate;
namespace tk {
class CWindow;
}

// One fund account of a client (the main one is the client's mainzjzh).
struct QimJyZjzhInfo {
    std::string zjzh;         // the fund account number
    std::string accountname;  // the account's name
    int32_t xyjyflag = 0;     // 0 ordinary, else credit
};

// One logged-in trading client (QimTC50ClientInfo). No password crosses the
// seam: the lock screen asks CheckTradePassword.
struct QimJyClientInfo {
    QimJyZjzhInfo mainzjzh;
    std::vector<QimJyZjzhInfo> subzjzh;  // the further fund accounts
    std::string khh;                     // the customer number
    std::string khhname;                 // the customer's name
    // The login input: host type (8 any), account type, login account and
    // virtual branch.
    int32_t hostType = 0;
    int32_t accoutType = 0;
    std::string account;
    std::string virtualbranchId;
    uint64_t qsid = 0;  // the broker
    // The current ordinary and credit fund accounts.
    std::string curptzjzh;
    std::string curxyzjzh;
    std::string sessionid;
    // What GetFormatComboZjzh shows of the account (the core may answer
    // more); may be empty.
    std::string displayText;
};

// The broker entry the trade login has chosen (QSInfo): its id and the ids
// of its ordinary and credit trade host clusters (empty: none).
struct QimJyQSInfo {
    int32_t qsid = 0;
    std::string ptjysite;
    std::string xyjysite;
};

// The trade core singleton (QimJyCoreV2). Every operation answers a
// default (nothing, NO, null, empty) unless the core overrides it.
class IQimJyCoreV2 {
public:
    virtual ~IQimJyCoreV2() = default;

    // The shell as system delegate (not owned); the core takes its session
    // manager from it.
    virtual void SetSysSdkDelegate(QIMCoreSDKDelegate* pSdk) { (void)pSdk; }
    // Called once each, in this order, at configuration: market trading
    // rules, broker list, accounts used before.
    virtual void LoadSCinfo() {}
    virtual void LoadTradeXML() {}
    virtual void LoadHistAccountInfo() {}
    // Records now as the user's last operation (restarts the trade idle
    // clock).
    virtual void UpdateOperTime() {}

    // The first logged-in client whose credit flag matches kind (0 ordinary,
    // 1 credit, 8 any); null for none. Valid until the client list changes.
    virtual const QimJyClientInfo* GetActiveClientInfo(int32_t nKind) {
        (void)nKind;
        return nullptr;
    }
    // The logged-in clients in order, possibly none.
    virtual std::vector<QimJyClientInfo> GetAllClientInfo() { return {}; }
    // The current broker entry; a default one before a broker is chosen.
    virtual QimJyQSInfo GetCurrentQSInfo() { return {}; }
    // The display text of the client's account for the broker; may be empty.
    virtual std::string GetFormatComboZjzh(const std::string& brokerCode,
                                           const QimJyClientInfo& client) {
        (void)brokerCode;
        return client.displayText;
    }
    // The display text of one of the client's fund accounts for the broker;
    // empty when the core does not know the client.
    virtual std::string GetFormatComboZjzh(const std::string& brokerCode,
                                           const QimJyClientInfo& client,
                                           const QimJyZjzhInfo& account) {
        (void)brokerCode;
        (void)client;
        (void)account;
        return {};
    }
    // The client one of whose fund accounts has the display text for the
    // broker (main accounts before further ones, clients in order); none
    // when no client has it.
    virtual std::optional<QimJyClientInfo> GetClientInfo2(const std::string& line,
                                                          const std::string& qsjc) {
        (void)line;
        (void)qsjc;
        return std::nullopt;
    }
    // Makes the fund account of the display text its client's current one
    // of the account's kind; nothing when no client has it.
    virtual void ResetClientInfo_Curzjzh(const std::string& line, const std::string& qsjc) {
        (void)line;
        (void)qsjc;
    }
    // Makes the client of the login key the active one (first in the list),
    // and with bPop returns the trading pages to their root; false when no
    // client has the key.
    virtual bool SetActiveClientInfo(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                                     uint64_t nAccountType, const std::string& branch, bool bPop) {
        (void)nQsid;
        (void)account;
        (void)nHostType;
        (void)nAccountType;
        (void)branch;
        (void)bPop;
        return false;
    }
    // Logs every client out and empties the list.
    virtual void QuitAllClient() {}
    // Logs the client out (matched by its session id) and removes it.
    virtual void QuitClient(const QimJyClientInfo& client) { (void)client; }
    // Whether the typed text is the trading password of a logged-in client
    // (the lock screen's check, the only way the interface asks about a
    // password); NO without clients. The core compares in constant time
    // for texts of the same length (every client's password is compared,
    // the first match does not end the loop early) and neither keeps nor
    // logs the typed text; the caller wipes its own copy afterwards.
    virtual bool CheckTradePassword(const std::string& typed) {
        (void)typed;
        return false;
    }
};

// The shell's trade menu, which the application delegate keeps; a trading
// page that changes the active account asks it to bring the menu up to date.
class IQimTradeMenu {
public:
    virtual ~IQimTradeMenu() = default;
    virtual void dealTradeMenu() = 0;
};

// The trade login window controller (QimTradeLoginWindowController).
class IQimTradeLoginWindowController {
public:
    virtual ~IQimTradeLoginWindowController() = default;

    // 1 at start-up (the main login), 0 for later logins.
    virtual void SetLoginMode(int32_t nMode) { (void)nMode; }
    // Whether a trading login is in effect.
    virtual bool IsJyLogin() { return false; }
    // Prepares the extended-market quote login.
    virtual void LoginSfHq() {}
    // Forgets the trading login.
    virtual void ResetLoginflag() {}
    // The login window (not owned); null when it has none.
    virtual tk::CWindow* window() { return nullptr; }
    // Brings the window to the front as key and main window.
    virtual void ShowAtStart() {}
};

// The system settings dialog (SysConfigWindowController with its mainView).
class ISysConfigWindowController {
public:
    virtual ~ISysConfigWindowController() = default;

    // The window to fill (not owned) and the shell (not owned).
    virtual void initWithMyWindow(tk::CWindow* pWindow, QIMCoreSDKDelegate* pSdk) {
        (void)pWindow;
        (void)pSdk;
    }
    // Puts the settings view into the settings window.
    virtual void initPara2() {}
    // The settings view's m_btwflag.
    virtual void SetMainViewTwFlag(bool bFlag) { (void)bFlag; }
    virtual bool MainViewTwFlag() const { return false; }
    // Fills the dialog: host lists per cluster, default hosts, balance, times.
    virtual void mainViewShowInfo() {}
    // The dialog's window (not owned); null when it has none.
    virtual tk::CWindow* window() { return nullptr; }
};

using QimSysConfigFactory = std::function<std::unique_ptr<ISysConfigWindowController>()>;

// Installs the object (null clears it); not owned.
void SetQimJyCoreV2(IQimJyCoreV2* pCore);
IQimJyCoreV2* GetQimJyCoreV2();
void SetQimTradeLoginWindowController(IQimTradeLoginWindowController* pController);
IQimTradeLoginWindowController* GetQimTradeLoginWindowController();

// Installs the settings dialog's maker (an empty function clears it).
void SetSysConfigWindowControllerFactory(QimSysConfigFactory factory);
// A new settings dialog, owned by the caller; null without a factory or
// when the factory answers null.
std::unique_ptr<ISysConfigWindowController> MakeSysConfigWindowController();
