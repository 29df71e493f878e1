// QimCancelController: the page of the cancel list and of today's orders
// (sixteen page types, "ComboJY_Cancel" … "ComboJY_XGSGWT"). It builds its
// one ETradeWTCancelView from the item's run tag ("tag,host type", missing
// parts 0) and item ID (today's-orders mode, after-hours lists, collateral
// transfers, growth board, new-share orders), pins it to the page and
// relays the page's life cycle, refreshes, login and colour scheme to it.
//
// Observed from LoadView on: "MSG_LOGIN_OK"; the observation ends with the
// page.
//
// Ownership: the page owns its view; the service object and vcdelegate are
// not owned.
//
// clang-format off
// Selector                                 Method
// ActiveController                         ActiveController (class)
// loadView, viewDidLoad                    LoadView, ViewDidLoad
// viewDidAppear, viewDidDisappear          ViewDidAppear, ViewDidDisappear
// RefreshView, RefreshView2                RefreshView, RefreshView2
// OnLoginSuc:, OnPushVC:, changeScheme     OnLoginSuc, OnPushVC, changeScheme
// isFlipped                                IsFlipped
// clang-format on
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "trade/query/ETradeWTCancelView.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimTradeListPage.h"

// The run tag of a cancel page: "tag,host type"; missing parts read 0.
struct CCancelRunTag {
    int32_t nTag = 0;
    int32_t nHostType = 0;
};
CCancelRunTag ReadCancelRunTag(std::string_view runTag);

// What a page type sets on its view.
struct CCancelPageSettings {
    bool bDrwt = false;    // today's orders
    bool bXgsg = false;    // new-share orders only
    bool bPhDrwt = false;  // after-hours today's orders
    ECancelType eType = ECancelType::kOrdinary;
    bool bCybPh = false;  // the growth board's after-hours lists
};
CCancelPageSettings CancelPageSettings(std::string_view itemID);

class QimCancelController : public QimMacBaseViewController, public IQimTradeListPage {
public:
    static constexpr const char* kClassName = "QimCancelController";
    static constexpr double kInitialSize = 100;

    explicit QimCancelController(const QimPageInit& init);
    ~QimCancelController() override;

    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    void ViewDidLoad() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
    void changeScheme() override;
    // Page messages do not change the list.
    void OnPushVC(const platform::CValue& msg) override;

    // The page's cancel list; null before the view is loaded.
    tk::CView* GetQueryView() override { return m_pCancelView.get(); }
    // refreshpage while the page is on screen.
    void RefreshView() override;
    // refreshpage3 while the page is on screen.
    void RefreshView2() override;

    void OnLoginSuc(const tk::CNotification& n);

    ETradeWTCancelView* m_cancelview() const { return m_pCancelView.get(); }
    bool m_bappearflag = false;

protected:
    void LoadView() override;

private:
    std::string MenuFeatureID() const;

    tk::TRef<ETradeWTCancelView> m_pCancelView;   // owned
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    std::vector<uint64_t> m_observerTokens;
};
