// The stock information page (QimGgInfoComboController): a scrolling column
// of one security's panels, all made through the page class table by class
// name for the frame item "ZXGUNIT": the base-information panel, the bid/ask
// and tick panels, one or two chart pages and a tab page of information
// tabs, in four arrangements chosen by the mode:
//   0  base; bid/ask and ticks side by side (210 high); chart (350); tabs
//   1  base; bid/ask and ticks; tabs (also any mode other than 0, 2, 3)
//   2  one row: bid/ask (180), ticks (180), base (320), chart (the rest)
//   3  base; intraday chart (250); candlestick chart (250); tabs
// The column is built at the first appearance, its panels set up through
// the pane interfaces (QimMarketPane.h, IQimFxZstPage): the bid/ask panel's
// menu takes the mode (no quick trades in mode 2), the base panel tells the
// tick panel the price decimals, the tick panel draws no dividers; in mode 2
// the bid/ask and base panels update no title (tick flag 99) and the chart
// docks its intraday chart for the broker "BRKE"; in mode 3 the base panel
// is its head only, from the layout metrics, with a fixed base line, and the
// two charts get period bars of their own (intraday: day, five days;
// candlestick: day, week, month, 60, 30, 15, 5 minutes).
// The tabs take the rest of the main window's content height, at least the
// larger of 502 and 17 times the "SCGrid" size "Height"; a taller column
// scrolls. The column is 10 points narrower than the page (the scroller's
// width), except in mode 2.
//
// An index or block index (breed "JYSZS", "HYBKZS", "BKZS") hides the
// bid/ask panel and the ticks take its place across the column.
//
// Quick orders: a page made with a mode (the second initialiser) observes
// "ACTION_SDMR" and "ACTION_SDMC" (a dictionary with "HOSTFLAG" and "PRICE"
// as the notification's data) and, while on screen, shows the quick-buy or
// quick-sell order page ("闪电买入", "闪电卖出") in the shared window runner
// for the trade core's active client of the kind, or offers the trade login
// on the next turn of the run loop when there is none. The order pages are
// made through the class table (QimTradeController) for items made here.
//
// Ownership and threads: QimComboPage.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/pages/QimComboPage.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/widgets/QimWndDelegate.h"

class CustomSetting;
class SkinScrollView;

class QimGgInfoComboController : public QimComboPage,
                                 public IQimGgInfoComboPage,
                                 public QimWndDelegate {
public:
    static constexpr const char* kClassName = "QimGgInfoComboController";
    static constexpr double kBaseHeight = 230;
    static constexpr double kTabHeight = 300;
    static constexpr double kPanelHeight = 210;
    static constexpr double kPanelWidth = 180;
    static constexpr double kChartHeight = 350;
    static constexpr double kChartHeight3 = 250;
    static constexpr double kRowBaseWidth = 320;
    static constexpr double kScrollerWidth = 10;
    static constexpr double kTabMinimum = 502;

    explicit QimGgInfoComboController(const QimPageInit& init);
    ~QimGgInfoComboController() override;

    std::string ClassName() const override;
    void OnPushVC(const platform::CValue& msg) override;
    void InitWithGGInfos(const platform::CValue& arr) override;
    void ProcessGGInfo();
    void UpdateTick(bool bIndex);
    void changeScheme() override;
    // The order pages' limit prices, to the bid/ask panel; the clearing, to
    // the bid/ask panel and the chart pages (those that are market panes).
    void UpdateZdxPrice(const platform::CValue& dict);
    void cleanscreen();

    // The tab height rule: for the running height y, the content height H
    // and the "SCGrid" "Height" g.
    static double TabHeight(double y, double H, double g);
    // Quick orders (the notifications' handlers) and the order views.
    void OnSdMR(const platform::CValue& order) { OnQuickOrder(order, true); }
    void OnSdMC(const platform::CValue& order) { OnQuickOrder(order, false); }
    void GenBuyView(bool bCredit) { GenOrderView(true, bCredit); }
    void GenSellView(bool bCredit) { GenOrderView(false, bCredit); }
    void OnPopTradeLogin();
    void OnCloseWindowController() override {}
    QimMacBaseViewController* m_sdmrvc() const { return m_pBuy.get(); }
    QimMacBaseViewController* m_sdmcvc() const { return m_pSell.get(); }

    // Lays the column out for the page's size.
    void LayOutColumn();

    int32_t m_bggmode() const { return m_nMode; }
    int32_t GetGgMode() const override { return m_nMode; }
    float m_fbaseheight() const { return static_cast<float>(m_fBase); }
    float m_ftabheight() const { return static_cast<float>(m_fTab); }
    float m_fdocheight() const { return static_cast<float>(m_fDoc); }
    bool m_bloadflag() const { return m_bLoaded; }
    const std::string& m_strzqdm() const { return m_code; }
    int32_t m_nsetcode() const { return m_nSetcode; }
    bool IsIndex() const { return m_bIndex; }
    QimMacBaseViewController* m_baseinfo() const { return m_pBase.get(); }
    QimMacBaseViewController* m_mmpvc() const { return m_pMmp.get(); }
    QimMacBaseViewController* m_tickvc() const { return m_pTick.get(); }
    QimMacBaseViewController* m_zsfxtvc() const { return m_pChart.get(); }
    QimMacBaseViewController* m_zsfxtvc2() const { return m_pChart2.get(); }
    QimMacBaseViewController* m_tabvc() const { return m_pTab.get(); }
    SkinScrollView* m_scrollview() const { return m_pScroll.get(); }
    tk::CView* Column() const { return m_pColumn.get(); }

protected:
    void LoadView() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
    std::vector<QimMacBaseViewController*> SubPages() const override;

private:
    void Build();
    // A chart page of mode 3: its period bar (titles, period numbers, not
    // stretching the last item), intraday mode 0, candlestick mode 5.
    static void SetUpChart(QimMacBaseViewController& page, std::vector<std::string> titles,
                           std::vector<int32_t> periods);
    // Mode 3's base panel: the head of the panel only (its name and price
    // rows), from the layout metrics; the height held without them.
    double HeadOnlyBaseHeight() const;
    // The user settings' broker code; empty without settings.
    std::string Broker() const;
    double MainHeight() const;
    double GridHeight() const;
    // The tab page's new height placed and told to its tabs.
    void ResizeTabs(double fHeight);
    void OnQuickOrder(const platform::CValue& order, bool bBuy);
    void GenOrderView(bool bBuy, bool bCredit);

    int32_t m_nMode = 1;
    double m_fBase = kBaseHeight;
    double m_fTab = kTabHeight;
    double m_fDoc = 0;
    bool m_bLoaded = false;
    bool m_bapearflag = false;  // on screen: between appearing and disappearing
    bool m_bIndex = false;
    platform::CValue m_dict;
    std::string m_code;
    int32_t m_nSetcode = 0;
    tk::TRef<SkinScrollView> m_pScroll;
    tk::TRef<tk::CView> m_pColumn;
    tk::TRef<QimMacBaseViewController> m_pBase, m_pMmp, m_pTick, m_pChart, m_pChart2, m_pTab;
    tk::TRef<QimMacBaseViewController> m_pBuy, m_pSell;
    bool m_bObserving = false;
    // Taken from the quote hub by the page made with a mode; else none.
    std::shared_ptr<CustomSetting> m_custom;
};
