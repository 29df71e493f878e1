// QimComboBuyPage: what the two composite order pages share
// (QimComboBuyController2 and QimComboBuyController3): the order page
// sized from the trade kind of the item's run tag, the query-tab containers
// named by the run tag or by the account kind, the page messages of the
// bid/ask panel relayed to the order page, the query refresh every 60
// seconds while the page is shown and after every order sent, and the
// market panes cleared when the active account of the page's kind logs out.
//
// The panes are pinned to the page by the toolkit's layout rules, so they
// follow every frame change of the page.
//
// On every appearance the order page is given the upper tabs' first query
// view, again on the next turn of the run loop (the tabs make their first
// page when they appear, after this page).
//
// Observed from LoadView on, with any sender: "MSG_WT_SEND" and
// "MSG_LOGIN_QUIT"; the observations end with the page. The refresh timer
// holds the page weakly and is cancelled when the page goes.
//
// Ownership: the page owns the order page, the panes and the tab
// containers; the service object is not owned.
//
// clang-format off
// Selector                                Method
// initWithDelegate:qimItem:param:         constructor
// loadView, viewDidLoad                   LoadView, ViewDidLoad
// viewDidAppear, viewDidDisappear         ViewDidAppear, ViewDidDisappear
// OnWebTime, OnWtSend, OnQuitJy:          OnWebTime, OnWtSend, OnQuitJy
// OnPushVC:, changeScheme                 OnPushVC, changeScheme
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
#include "platform/ui/RunLoop.h"
#include "trade/order/TradeKinds.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

class QimTabViewController;
class QimTradeController;

class QimComboBuyPage : public QimMacBaseViewController {
public:
    static constexpr double kRefreshSeconds = 60.0;
    // A clicked price must be above this to reach the order page.
    static constexpr float kMinClickPrice = 0.503F;

    ~QimComboBuyPage() override;

    static void ActiveController() {}

    void changeScheme() override;
    void OnPushVC(const platform::CValue& msg) override;

    // The refresh of the query tables: the current tab of each container.
    void OnWebTime();
    void OnWtSend();
    // "MSG_LOGIN_QUIT": the object text and the user information's "CURFLAG".
    void OnQuitJy(const tk::CNotification& n);

    // The order page's size for the kind (the base height is "TradeComponent"
    // "ConfirmHeight" × 7 + 110).
    static float BaseHeight();
    // The page's view asks before each layout pass.
    void WillLayOutView(const tk::CRect& bounds) { WillLayOut(bounds); }

    QimTradeController* m_buyvc() const { return m_pBuy.get(); }
    QimTabViewController* m_uptab() const { return m_pUpTab.get(); }
    QimTabViewController* m_downtab() const { return m_pDownTab.get(); }
    const platform::CValue& m_ggdict() const { return m_ggDict; }
    int32_t m_nhosttype() const { return m_nHostType; }
    // The running refresh timer; null while stopped.
    const tk::CTimer* m_timer() const { return m_pTimer.get(); }

protected:
    explicit QimComboBuyPage(const QimPageInit& init);

    void LoadView() override;
    void ViewDidLoad() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;

    // The order page's width and height for the run tag.
    virtual void OrderSize(const CWtRunTag& tag, float* pfWidth, float* pfHeight) const = 0;
    // The panes after the order page.
    virtual void BuildPanes(const CWtRunTag& tag) = 0;
    // A security of the order form; the limit prices of its security; the
    // market panes emptied.
    virtual void ShowSecurity(const platform::CValue& arr) = 0;
    virtual void UpdateZdxPrice(const platform::CValue& dict) = 0;
    virtual void CleanPanes() = 0;
    // The market panes, for the scheme change.
    virtual std::vector<QimMacBaseViewController*> MarketPanes() const = 0;

    // Run-tag component n (3: the upper tab item, 4: the lower) as text.
    std::string RunTagText(size_t n) const;
    // The query-tab item's name: the run tag's component, else the default
    // of the account kind.
    std::string TabName(size_t nComponent, const char* pszOrdinary, const char* pszCredit) const;
    // The interface configuration's item of the name, or null.
    platform::CValue TabItem(const std::string& name) const;
    // A loaded tab container for the item, this page its message parent.
    tk::TRef<QimTabViewController> MakeTabs(const platform::CValue& item);
    // The order page given the upper tabs' first query view, if any.
    void LinkQueryView();
    // Called by the page's view before each layout pass, with its bounds.
    virtual void WillLayOut(const tk::CRect& bounds) { (void)bounds; }

    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    int32_t m_nHostType = 0;
    tk::TRef<QimTradeController> m_pBuy;
    tk::TRef<QimTabViewController> m_pUpTab;
    tk::TRef<QimTabViewController> m_pDownTab;
    platform::CValue m_ggDict;

private:
    void StartTimer();
    void StopTimer();

    std::shared_ptr<tk::CTimer> m_pTimer;
    std::vector<uint64_t> m_observerTokens;
};
