// QimQueryController: the page of one trade query (page types
// "ComboJY_Query" and "ComboJY_Query_Up"). It reads its whole configuration
// from the item's run tag, builds its one query view with it, lays the view
// out (under a small show/hide label in modes 1 and 2), relays the page's
// life cycle, the login, the collateral-transfer direction and the colour
// scheme to the view, and answers two page messages.
//
// Run tag: comma-separated integers, each read as the configuration reads an
// integer text (leading digits, 0 for none, saturating at the 32-bit
// range); missing positions read 0.
//   0 query tag            WTtag of the view
//   1 second tag           WTtag2 and tradeType of the view; m_nwttag2
//   2 host type            0 ordinary, 1 credit
//   3 cost-price edit      > 0 with position 1 = 146: m_bxgcbjflag
//   4 show/hide mode       m_nshbtflag: 0 no label, 1 list hidden, 2 shown
//   5 extension type       m_nzdhy_tradetype (read with six positions or more)
//   6 reserved
//   7 check-box flag       (read with eight positions or more)
//   8 buy/sell flag        m_bbsflag (read with nine positions or more)
//
// Observed from LoadView on, with any sender: "MSG_LOGIN_OK" and
// "NOTIFY_DBP_HZFX_CHANGE"; the observations end with the page.
//
// Ownership: the page owns its view and label; the service object and
// vcdelegate are not owned.
//
// clang-format off
// Selector                                 Method
// ActiveController                         ActiveController (class)
// initWithDelegate:qimItem:param:          constructor
// loadView, viewDidLoad                    LoadView, ViewDidLoad
// viewDidAppear, viewDidDisappear          ViewDidAppear, ViewDidDisappear
// RefreshView, RefreshView2, GetQueryView  RefreshView, RefreshView2, GetQueryView
// OnLoginSuc:, OnDBPHzfxChange:            OnLoginSuc, OnDBPHzfxChange
// OnPushVC:, changeScheme                  OnPushVC, changeScheme
// OnShowHideClick, isFlipped               OnShowHideClick, IsFlipped
// clang-format on
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimTradeListPage.h"
#include "ui/widgets/NSLabel.h"

// The run tag of a query page, read position by position.
struct CQueryRunTag {
    static constexpr size_t kPositions = 9;
    std::array<int32_t, kPositions> n{};  // 0 where missing
    int32_t nComponents = 0;

    int32_t WithTag() const { return n[0]; }
    int32_t Tag2() const { return n[1]; }
    int32_t HostType() const { return n[2]; }
    bool CostPriceEdit() const { return n[3] > 0 && n[1] == 146; }
    int32_t ShowHideMode() const { return n[4]; }
    // Positions 5, 7 and 8 count only when the run tag reaches them.
    int32_t ZdhyTradeType() const { return nComponents >= 6 ? n[5] : 0; }
    bool CheckFlag() const { return nComponents >= 8 && n[7] != 0; }
    bool BsFlag() const { return nComponents >= 9 && n[8] != 0; }
};
CQueryRunTag ReadQueryRunTag(std::string_view runTag);

class QimQueryController : public QimMacBaseViewController, public IQimTradeListPage {
public:
    static constexpr const char* kClassName = "QimQueryController";
    static constexpr const char* kUpItemID = "ComboJY_Query_Up";
    static constexpr double kInitialSize = 100;
    // The show/hide label: top 2, left 5, 95 by 21; the view 2 below it.
    static constexpr double kLabelTop = 2;
    static constexpr double kLabelLeft = 5;
    static constexpr double kLabelWidth = 95;
    static constexpr double kLabelHeight = 21;
    static constexpr double kLabelGap = 2;
    static constexpr int kLabelTag = 2;

    explicit QimQueryController(const QimPageInit& init);
    ~QimQueryController() override;

    // Makes sure the class is known before it is named; nothing else.
    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    // --- Page life cycle ----------------------------------------------------------
    void ViewDidLoad() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
    void changeScheme() override;
    void OnPushVC(const platform::CValue& msg) override;

    // --- Trade list page ------------------------------------------------------------
    // Marks the view as borrowed (its rows survive a disappearance) and
    // returns it; null before the view is loaded.
    tk::CView* GetQueryView() override;
    // refreshpage while the page is on screen.
    void RefreshView() override;
    // refreshpage3 while on screen, except on the second tag 157.
    void RefreshView2() override;

    void OnLoginSuc(const tk::CNotification& n);
    void OnDBPHzfxChange(const tk::CNotification& n);
    // The show/hide label's action: mode 2 hides the list, mode 1 shows and
    // refreshes it, mode 0 does nothing.
    void OnShowHideClick();

    ETradeUserInfoView* m_queryview() const { return m_pQueryView.get(); }
    int32_t m_nwttag2 = 0;
    platform::CValue m_ggdict;
    int32_t m_nshbtflag = 0;
    bool m_bappearflag = false;
    NSLabel* showhideButton() const { return m_pShowHide.get(); }

protected:
    void LoadView() override;

private:
    // Feature id the view sends: "" without one, else "PC." or "MAC." and
    // the item's.
    std::string MenuFeatureID() const;
    void LayOutWithoutLabel();
    void LayOutWithLabel();
    void ShowHideText();

    tk::TRef<ETradeUserInfoView> m_pQueryView;    // owned
    tk::TRef<NSLabel> m_pShowHide;                // owned; modes 1 and 2 only
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    std::vector<uint64_t> m_observerTokens;
};
