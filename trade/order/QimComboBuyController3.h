// QimComboBuyController3: the composite order page of the page types ending
// in "3": the order page at the top left, the stock information page (mode
// 2) to its right as high as the order page, and the query tabs below both.
// Contract extension pages have the tabs to the right of the order page;
// IPO subscription and short-fee repayment pages the tabs alone below it;
// a cash repayment page holds the order page alone.
//
// Before its tabs are made, every tab of the query-tab item without a menu
// feature id takes this page's item's one (when it has one), in the
// configuration itself, so later pages see it too.
//
// The stock information page follows the order form's security
// ("GGVIEW"); it is emptied when the active account of the page's kind, or
// every account, logs out. Shared rules: QimComboBuyPage.h.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "trade/order/QimComboBuyPage.h"

class CustomSetting;
class QimGgInfoComboController;

class QimComboBuyController3 : public QimComboBuyPage {
public:
    static constexpr const char* kClassName = "QimComboBuyController3";
    static constexpr float kOrderWidth = 280;
    static constexpr float kWideWidth = 560;
    static constexpr float kMqhkExtraHeight = 20;
    static constexpr int32_t kGgInfoMode = 2;

    explicit QimComboBuyController3(const QimPageInit& init);
    ~QimComboBuyController3() override;

    std::string ClassName() const override { return ClassNameOr(kClassName); }

    QimGgInfoComboController* m_gginfovc() const { return m_pGgInfo.get(); }

    // The order page's size for a run tag and broker code.
    static void OrderSizeFor(const CWtRunTag& tag, const std::string& qsjc, float* pfWidth,
                             float* pfHeight);

protected:
    void ViewDidLoad() override;
    void OrderSize(const CWtRunTag& tag, float* pfWidth, float* pfHeight) const override;
    void BuildPanes(const CWtRunTag& tag) override;
    void ShowSecurity(const platform::CValue& arr) override;
    void UpdateZdxPrice(const platform::CValue& dict) override;
    void CleanPanes() override;
    std::vector<QimMacBaseViewController*> MarketPanes() const override;

private:
    std::string BrokerCode() const;
    // The query-tab item of the name, its tabs given this page's feature id.
    platform::CValue FeaturedTabItem(const std::string& name) const;

    std::shared_ptr<CustomSetting> m_custom;
    tk::TRef<QimGgInfoComboController> m_pGgInfo;
};
