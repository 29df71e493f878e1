// DBPHZLockScreen: the counterpart-account lock screen of collateral
// transfer on a credit account. It covers the order page until the trading
// centre has confirmed the customer's ordinary account by a holder lookup
// (1122), or runs that lookup without input for the brokers that need none
// (BRKF first asks for the counterpart account list, 140). The verified
// holder records with the account and password go to the order page
// (DbpTradeDelegate), which hands them to the form and takes the screen
// away. The screen has no cancel: the customer can only leave the page.
//
// The password is typed into a secure field that is emptied after each
// lookup; between the steps of one lookup it lives only in saveDate's
// protected holder. No text or value of a request or answer is logged.
//
// An unflipped plain view; main thread only.
//
// clang-format off
// Selector                                  Method
// initWithData:sdk:                         constructor
// setFrame:                                 SetFrame
// doneButtonClick, doneButtonClick2         doneButtonClick, doneButtonClick2
// sendTradeQueryData:                       sendTradeQueryData
// OnReceiveData:Option:, OnReceiveData1:    OnReceiveData, OnReceiveData1
// OnUserLogin, OnQuitJy:, cleanscreen3      OnUserLogin, OnQuitJy, cleanscreen3
// changeScheme, ProcessDarkMode             changeScheme, ProcessDarkMode
// tradeDelegate / setTradeDelegate:         tradeDelegate / setTradeDelegate
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrProtocol.h"
#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/core/TradePageRecords.h"
#include "trade/order/WtTradeDelegate.h"
#include "ui/widgets/CustonInputs.h"
#include "ui/widgets/getFocusDelegate.h"

class CustomSetting;
class QIMCoreSDKDelegate;

class DBPHZLockScreen : public tk::CView, public getFocusDelegate {
public:
    static constexpr int16_t kHolderLookup = 125;   // 1122
    static constexpr int16_t kAccountLookup = 230;  // 140, 113 "5"

    // Builds the screen (settings from the hub, the active credit client).
    DBPHZLockScreen(const tk::CRect& data, QIMCoreSDKDelegate* sdk);
    ~DBPHZLockScreen() override;
    DBPHZLockScreen(const DBPHZLockScreen&) = delete;
    DBPHZLockScreen& operator=(const DBPHZLockScreen&) = delete;

    bool IsFlipped() const override { return false; }
    void SetFrame(const tk::CRect& frame) override;

    // OK: BRKG requires both inputs; every other broker sends what is typed.
    void doneButtonClick();
    // The lookup without input.
    void doneButtonClick2();
    // One query (125 or 230); nothing without the active, logged-in credit
    // client it was made for.
    void sendTradeQueryData(int16_t nIndex);
    void OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnReceiveData1(const tk::CNotification& n);
    void OnUserLogin();
    void OnQuitJy(const tk::CNotification& n);
    // "MSG_LOGIN_QUIT" for every account (its object text, or the data's
    // "OBJECT", is "退出所有账户").
    static bool IsQuitOfAllAccounts(const tk::CNotification& n);
    void cleanscreen3();
    void changeScheme();
    void ProcessDarkMode();

    void getFocus(int) override {}
    void getEnter(int nTag) override;
    void getPrev(int) override {}
    void getEsc(int) override {}
    void getKeyUp(const tk::CEvent&) override {}

    DbpTradeDelegate* tradeDelegate() const { return m_pTradeDelegate; }
    void setTradeDelegate(DbpTradeDelegate* p) { m_pTradeDelegate = p; }
    void setMenuFeatureID(const std::string& s) { menuFeatureID = s; }
    void setM_pclient(QimTC50ClientInfoPtr p) { m_pclient = std::move(p); }

    // The boxes shown, in order (message texts only), and the one showing.
    const std::vector<std::string>& Alerts() const { return m_alerts; }
    tk::CAlert* ShownAlert() const { return m_pShownAlert.get(); }

    QIMCoreSDKDelegate* m_sdkdelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    QimTC50ClientInfoPtr m_pclient;
    qim::bridge::SessionMgrProtocol* m_SessionMgrPro = nullptr;  // not owned
    std::unique_ptr<DateSave> saveDate;
    std::string menuFeatureID;
    tk::TRef<tk::CTextField> nameLabel1;
    tk::TRef<CustonTextField> ptGDDMText;
    tk::TRef<tk::CTextField> nameLabel2;
    tk::TRef<CustomSecureTextField> passwordText;
    tk::TRef<tk::CButton> doneButton;
    tk::TRef<tk::CTextField> tf_info;  // none for BRKF and BRKG

private:
    std::string Qsjc() const;
    void ShowAlert(const std::string& text);

    DbpTradeDelegate* m_pTradeDelegate = nullptr;  // not owned
    std::vector<std::string> m_alerts;
    tk::TRef<tk::CAlert> m_pShownAlert;
};
