// QimComboBuyController2: the composite order page of the page types ending
// in "2": the order page at the top left, the bid/ask panel (180 wide) to
// its right, the intraday chart below both, and the upper and lower query
// tabs on the right, each half the page's height. IPO subscription and
// contract extension pages have the upper tabs alone beside the order page;
// a cash repayment page holds the order page alone.
//
// The market panes follow the order form's security ("GGVIEW") and its
// limit prices ("MMP_ZDX"); they are emptied when the active account of
// the page's kind, or every account, logs out. Shared rules:
// QimComboBuyPage.h.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "trade/order/QimComboBuyPage.h"

class QimMmpViewController;
class QimZstViewController;

class QimComboBuyController2 : public QimComboBuyPage {
public:
    static constexpr const char* kClassName = "QimComboBuyController2";
    static constexpr float kOrderWidth = 310;
    static constexpr float kHyzqWidth = 230;
    static constexpr double kMmpWidth = 180;

    explicit QimComboBuyController2(const QimPageInit& init);
    ~QimComboBuyController2() override;

    std::string ClassName() const override { return ClassNameOr(kClassName); }

    QimMmpViewController* m_mmpvc() const { return m_pMmp.get(); }
    QimZstViewController* m_zstvc() const { return m_pZst.get(); }

protected:
    void OrderSize(const CWtRunTag& tag, float* pfWidth, float* pfHeight) const override;
    void BuildPanes(const CWtRunTag& tag) override;
    void ShowSecurity(const platform::CValue& arr) override;
    void UpdateZdxPrice(const platform::CValue& dict) override;
    void CleanPanes() override;
    std::vector<QimMacBaseViewController*> MarketPanes() const override;
    void WillLayOut(const tk::CRect& bounds) override;

private:
    tk::TRef<QimMmpViewController> m_pMmp;
    tk::TRef<QimZstViewController> m_pZst;
};
