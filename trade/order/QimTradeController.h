// QimTradeController: the order page. It hosts exactly one order form,
// built when its view loads from the item's run tag (tag, trade type, host
// type, subscription flag) and menu feature id, and relays to the form the
// page's life cycle, the colour scheme, logins and the codes other pages
// choose. It is never registered under a page-type name of its own: the
// composite order pages and the stock information page's quick-order panes
// make it by class name through the page class table.
//
// Observed from LoadView on, with any sender: "MSG_LOGIN_OK",
// "NOTIFY_ZQDM_CHANGE", "NOTIFY_ZJGF_ZQDM_CHANGE" and
// "NOTIFY_ZJGF_TAB_ZQDM_CHANGE"; the observations end with the page, and
// the form's with it.
//
// Ownership: the page owns the form; the service object and vcdelegate are
// not owned.
//
// clang-format off
// Selector                                 Method
// ActiveController                         ActiveController (class)
// initWithDelegate:qimItem:param:          constructor
// loadView, viewDidLoad                    LoadView, ViewDidLoad
// viewDidAppear, viewDidDisappear          ViewDidAppear, ViewDidDisappear
// changeScheme, OnPushVC:                  changeScheme, OnPushVC
// InitWithGGInfos:, InitWithGGInfos1:      InitWithGGInfos, InitWithGGInfos1
// IsSdmmFlag, SetQueryDelegate:            IsSdmmFlag, SetQueryDelegate
// ChangeWtPrice:, UpdateBhxj:              ChangeWtPrice, UpdateBhxj
// cleanscreen, UpdateHostType:             cleanscreen, UpdateHostType
// OnLoginSuc:, OnNotifyChangeZqdm:         OnLoginSuc, OnNotifyChangeZqdm
// OnNotifyChangeZqdm1:                     OnNotifyChangeZqdm1
// m_fwtwidth, setM_fwtwidth: (and height)  m_fwtwidth, setM_fwtwidth (and height)
// clang-format on
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "trade/order/DBPHZLockScreen.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/TradeKinds.h"
#include "trade/order/WtTradeDelegate.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimTradePage.h"

class CustomSetting;

class QimTradeController : public QimMacBaseViewController,
                           public IQimTradePage,
                           public DbpTradeDelegate {
public:
    static constexpr const char* kClassName = "QimTradeController";
    static constexpr float kDefaultSize = 310;

    explicit QimTradeController(const QimPageInit& init);
    ~QimTradeController() override;

    // Makes sure the class is known before it is named; nothing else.
    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    // --- Page life cycle ----------------------------------------------------------
    void ViewDidLoad() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
    void changeScheme() override;
    void OnPushVC(const platform::CValue& msg) override;

    // --- What other pages call ------------------------------------------------------
    void InitWithGGInfos(const platform::CValue& arr) override;
    virtual void InitWithGGInfos1(const platform::CValue& arr);
    // A quick buy or quick sell pane ("QIM_SDMR", "QIM_SDMC").
    bool IsSdmmFlag() const;
    // The query view of the page's query tabs (not owned); for bond
    // conversion and put-back its filter becomes "ZQ".
    void SetQueryDelegate(WtTradeDelegate* pView);
    void ChangeWtPrice(const std::string& price);
    void UpdateBhxj(const platform::CValue& msg);
    void cleanscreen() override;
    void UpdateHostType(int32_t nHostType) override;
    void OnLoginSuc(const tk::CNotification& n);
    void OnNotifyChangeZqdm(const tk::CNotification& n);
    void OnNotifyChangeZqdm1(const tk::CNotification& n);

    float m_fwtwidth() const { return m_fwidth; }
    void setM_fwtwidth(float f) override { m_fwidth = f; }
    float m_fwtheight() const { return m_fheight; }
    void setM_fwtheight(float f) override { m_fheight = f; }

    // The lock screen's verified counterpart, and putting the screen back
    // (or rerunning the input-free lookup) or taking it away.
    void tradeDBPHZunlockscreen(const platform::CValue& gddms, const std::string& ptzh,
                                const JySecretText& ptmm) override;
    void SwitchDbpLockScreen() override;
    void SwitchDbpLockScreen2() override;
    DBPHZLockScreen* m_dbphzlockview_() const { return m_dbphzlockview.get(); }
    // The form, once the view has loaded; null before.
    ETradeWTView* m_wtview() const { return m_pWtView.get(); }
    // The run tag of the item as the page reads it.
    CWtRunTag RunTag() const;
    bool m_bappearflag = false;

protected:
    void LoadView() override;

private:
    // The feature id the form sends: "" for an item without one, else the
    // platform prefix, a point and the item's feature id.
    std::string MenuFeatureID() const;
    bool IsShownForCodes() const;

    tk::TRef<ETradeWTView> m_pWtView;  // owned
    // The counterpart-account lock screen (collateral transfer on a credit
    // account, not BRKC); owned.
    tk::TRef<DBPHZLockScreen> m_dbphzlockview;
    std::string Qsjc() const;
    bool IsInputFreeBroker() const;
    void CoverWithLockScreen();
    std::shared_ptr<CustomSetting> m_custom;
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    float m_fwidth = kDefaultSize;
    float m_fheight = kDefaultSize;
    std::vector<uint64_t> m_observerTokens;
};
