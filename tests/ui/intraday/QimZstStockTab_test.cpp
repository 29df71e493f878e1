// The shipped stock tab: "GGCOMBO" of the shipped interface configuration
// is a split page of the analysis page (its intraday chart shown first) and
// a second split of the order-book page over the tick page, made by the
// shell's factory; the main window's stock reaches the intraday chart and
// both panels.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScratchDir.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/intraday/QimPanelPage.h"
#include "ui/intraday/QimZstView.h"
#include "ui/pages/QimViewLayoutViewController.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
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
    QimAppDelegate::QimMacCore_Init(&s, CValue());
    QimAppDelegate::QimMacGG_Init(&s, CValue());
    s.frame.loadxml();
    const QimItemRef pItem = s.frame.GetFrameItem("GGCOMBO");
    ASSERT_TRUE(pItem);
    EXPECT_EQ(qimitem::Text(qimitem::ToValue(*pItem), qimitem::kType), "");
    tk::TRef<tk::CViewController> pPage = s.CreatePage(qimitem::ToValue(*pItem), CValue());
    auto* pSplit = dynamic_cast<QimViewLayoutViewController*>(pPage.get());
    ASSERT_NE(pSplit, nullptr);
    HeadlessWindow window{tk::CRect(0, 0, 1000, 700)};
    window->ContentView()->AddSubview(pPage->View());
    pPage->View()->SetFrame(tk::CRect(0, 0, 1000, 600));
    ASSERT_EQ(pSplit->m_viewcontrollers().size(), 2u);
    auto* pChart = dynamic_cast<QimFxZstViewController*>(pSplit->m_viewcontrollers()[0].get());
    ASSERT_NE(pChart, nullptr);
    // The intraday chart is the one shown.
    QimZstView* pZst = pChart->m_ezst.get();
    ASSERT_NE(pZst, nullptr);
    EXPECT_EQ(pZst->AlphaValue(), 1);
    ASSERT_TRUE(pChart->m_efxt);
    EXPECT_EQ(pChart->m_efxt->AlphaValue(), 0);
    auto* pPanels =
        dynamic_cast<QimViewLayoutViewController*>(pSplit->m_viewcontrollers()[1].get());
    ASSERT_NE(pPanels, nullptr);
    ASSERT_EQ(pPanels->m_viewcontrollers().size(), 2u);
    EXPECT_EQ(pPanels->m_viewcontrollers()[0]->ClassName(), "QimMmpViewController");
    EXPECT_EQ(pPanels->m_viewcontrollers()[1]->ClassName(), "QimTickViewController");
    // One above the other, the book taking at least 0.35 of the height.
    EXPECT_FALSE(pPanels->m_splitView()->IsVertical());
    EXPECT_GE(pPanels->m_viewcontrollers()[0]->View()->Frame().Height(), 600 * 0.35);

    pSplit->OnSwitchGg(Secu(1, "600000", "浦发银行"));
    EXPECT_EQ(pZst->m_zqdm, "600000");
    ASSERT_TRUE(Await([&] { return pZst->m_ezst->m_MinuteData.size() == 5; }));
    for (const auto& pPanel : pPanels->m_viewcontrollers()) {
        auto* pPage = dynamic_cast<QimPanelPage*>(pPanel.get());
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(pPage->m_zqdm, "600000");
    }
    pPage->View()->RemoveFromSuperview();
}

}  // namespace
