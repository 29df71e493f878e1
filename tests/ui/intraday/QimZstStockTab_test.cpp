// The shipped stock tab: "GGCOMBO" of the shipped interface configuration
// is the single-stock page, made by the shell's factory: the analysis page
// (its intraday chart shown first) beside the stock information column with
// the order-book page beside the tick page, set up by the column; the main
// window's stock reaches the intraday chart and both panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/intraday/QimPanelPage.h"
#include "ui/intraday/QimTickViewController.h"
#include "ui/intraday/QimZstView.h"
#include "ui/pages/QimGgComboController.h"
#include "ui/pages/QimGgInfoComboController.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/stock/QimBaseInfoViewController.h"
#include "ui/stock/QimFxZstViewController.h"

using platform::CValue;

namespace {

class StockTabShell : public QimAppDelegate {
public:
    StockTabShell() : QimAppDelegate(QimAppDelegateConfig{}) {}
    QimQuoteHosts* hosts = nullptr;  // not owned
    FrameConfigInfo frame;
    EComm* pHqComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* psfHqComm() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    EComm* GetsfHqHostComm() override { return psfHqComm(); }
    FrameConfigInfo* fci() override { return &frame; }
};

class ZstStockTabTest : public ZstContainerTest {};

TEST_F(ZstStockTabTest, ShippedStockTabShowsTheIntradayChartBesideTheOrderBook) {
    StartPeer("zstday 1 600000 gen=5\n");
    const std::string shipped =
        ScratchDir::Read(std::string(QIM_SOURCE_ROOT) + "/resources/home/syscfg/UIConfig.xml");
    ASSERT_TRUE(ScratchDir::Write(FrameConfigInfo::UIConfigPath(), shipped));
    StockTabShell s;
    s.hosts = hosts.get();
    QimMacCore::QimMacCore_Init(&s, CValue());
    QimMacGG::QimMacGG_Init(&s, CValue());
    s.frame.loadxml();
    const QimItemRef pItem = s.frame.GetFrameItem("GGCOMBO");
    ASSERT_TRUE(pItem);
    EXPECT_EQ(qimitem::Text(qimitem::ToValue(*pItem), qimitem::kType), "");
    tk::TRef<tk::CViewController> pPage = s.CreatePage(qimitem::ToValue(*pItem), CValue());
    auto* pGg = dynamic_cast<QimGgComboController*>(pPage.get());
    ASSERT_NE(pGg, nullptr);
    HeadlessWindow window{tk::CRect(0, 0, 1400, 900)};
    window->ContentView()->AddSubview(pPage->View());
    pPage->View()->SetFrame(tk::CRect(0, 0, 1400, 800));
    pPage->View()->Layout();
    // The left tabs of "ZXZJLL", the chart page, the bottom tabs of "GGINFO"
    // and the stock information column at the right.
    ASSERT_NE(pGg->m_tabvc2(), nullptr);
    EXPECT_EQ(qimitem::Text(pGg->m_tabvc2()->GetItem(), qimitem::kItemID), "ZXZJLL");
    ASSERT_NE(pGg->m_tabvc(), nullptr);
    EXPECT_EQ(qimitem::Text(pGg->m_tabvc()->GetItem(), qimitem::kItemID), "GGINFO");
    EXPECT_EQ(pGg->m_tabvc4(), nullptr);
    auto* pChart = dynamic_cast<QimFxZstViewController*>(pGg->m_zsfxtvc());
    ASSERT_NE(pChart, nullptr);
    auto* pInfo = dynamic_cast<QimGgInfoComboController*>(pGg->m_gginfovc());
    ASSERT_NE(pInfo, nullptr);
    // The column was built on its first appearance, in the window.
    EXPECT_TRUE(pInfo->m_bloadflag());
    // The intraday chart is the one shown.
    QimZstView* pZst = pChart->m_ezst.get();
    ASSERT_NE(pZst, nullptr);
    EXPECT_EQ(pZst->AlphaValue(), 1);
    ASSERT_TRUE(pChart->m_efxt);
    EXPECT_EQ(pChart->m_efxt->AlphaValue(), 0);
    // The order book beside the tick page in the information column, right
    // of the chart.
    ASSERT_NE(pInfo->m_mmpvc(), nullptr);
    ASSERT_NE(pInfo->m_tickvc(), nullptr);
    EXPECT_EQ(pInfo->m_mmpvc()->ClassName(), "QimMmpViewController");
    EXPECT_EQ(pInfo->m_tickvc()->ClassName(), "QimTickViewController");
    EXPECT_EQ(pInfo->m_mmpvc()->View()->Frame().Y(), pInfo->m_tickvc()->View()->Frame().Y());
    EXPECT_LT(pInfo->m_mmpvc()->View()->Frame().X(), pInfo->m_tickvc()->View()->Frame().X());
    EXPECT_EQ(pChart->View()->Frame().MaxX(), pInfo->View()->Frame().X());
    // The column set its panels up: the order book's menu with the quick
    // trades (mode 1), the ticks without dividers and told the decimals by
    // the base-information panel.
    auto* pMmp = dynamic_cast<QimPanelPage*>(pInfo->m_mmpvc());
    auto* pTick = dynamic_cast<QimTickViewController*>(pInfo->m_tickvc());
    auto* pBase = dynamic_cast<QimBaseInfoViewController*>(pInfo->m_baseinfo());
    ASSERT_TRUE(pMmp != nullptr && pMmp->m_etick && pTick != nullptr && pTick->m_etick);
    ASSERT_NE(pMmp->m_etick->Menu(), nullptr);
    std::vector<std::string> menu;
    for (const auto& pItem : pMmp->m_etick->Menu()->Items())
        menu.push_back(pItem->Title());
    ASSERT_GE(menu.size(), 3u);
    EXPECT_EQ(menu[0], "闪电买入");
    EXPECT_EQ(menu[1], "闪电卖出");
    EXPECT_TRUE(pTick->m_etick->m_bnotickdividflag);
    ASSERT_NE(pBase, nullptr);
    EXPECT_EQ(pBase->m_tickdelegate.Get().get(), pTick);

    // A security opened elsewhere reaches the intraday chart and both panels.
    pGg->OnSwitchGg(Secu(1, "600000", "浦发银行"));
    EXPECT_EQ(pZst->m_zqdm, "600000");
    ASSERT_TRUE(Await([&] { return pZst->m_ezst->m_MinuteData.size() == 5; }));
    for (QimMacBaseViewController* pPanel : {pInfo->m_mmpvc(), pInfo->m_tickvc()}) {
        auto* pPanelPage = dynamic_cast<QimPanelPage*>(pPanel);
        ASSERT_NE(pPanelPage, nullptr);
        EXPECT_EQ(pPanelPage->m_zqdm, "600000");
    }
    pPage->View()->RemoveFromSuperview();
}

}  // namespace
