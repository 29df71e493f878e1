// The pages of the shipped interface configuration on a real display
// (Xvfb), opened as a user opens them: the frame item's page made by the
// shell's page factory with every module's page types registered, shown in
// a window, and each tab on the way clicked through XTEST. The page that
// shows at the end is the real page of its item (no stand-in), inside the
// window, and the screen over it is the headless drawing of the same
// window (web pages aside: the screen shows what the browser engine drew
// there). Pages that hold the stock information page show it in the
// arrangement their kind asks for, with its information tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/controls/WebView.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "trade/order/QimComboBuyController3.h"
#include "trade/order/QimMacTradePluginPlus.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/lists/QimObserveViewController.h"
#include "ui/pages/QimGgComboController.h"
#include "ui/pages/QimGgInfoComboController.h"
#include "ui/pages/QimHqComboController.h"
#include "ui/pages/QimJyComboController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/pages/QimViewLayoutViewController.h"
#include "ui/pages/QimZxComboController.h"
#include "ui/pages/QimZxgComboController.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewController.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CRect;

constexpr double kWidth = 1200;
constexpr double kHeight = 800;
constexpr int kSameColour = 2;
// Share of a page's pixels the screen may differ in from the headless
// drawing (text edges of the two renderers).
constexpr double kDifferingShare = 0.001;
constexpr int kInkDistance = 40;

// The shell on the shipped interface configuration. Its trading pages
// offer the trade login when they show with no account; that window would
// run modally, so the offer is declined.
class ShippedShell : public QimAppDelegate {
public:
    ShippedShell() : QimAppDelegate(QimAppDelegateConfig{}) {}
    FrameConfigInfo* fci() override { return &frame; }
    bool PopTradeLoginWindow2() override { return false; }
    FrameConfigInfo frame;
};

// Where a page is opened: the main window's tab (by its title), then the
// titles of the tabs clicked on the way down.
struct CPlace {
    const char* pszFrameTitle;
    std::vector<std::string> tabs;
    const char* pszItemID;  // the item of the page that shows
    const char* pszClass;   // its page class
    int nInfoMode;          // its stock information page's arrangement; -1 none
};

constexpr const char* kOrder2 = "QimComboBuyController2";
constexpr const char* kOrder3 = "QimComboBuyController3";
constexpr const char* kCancel = "QimCancelController";
constexpr const char* kQuery = "QimQueryController";

// clang-format off
const CPlace kPlaces[] = {
    // The stock information page beside the quotes tab's zone tabs.
    {"行情", {}, "HQCOMBO", "QimHqComboController", 0},
    {"资讯", {}, "ZXCOMBO", "QimZxComboController", -1},
    {"资讯", {"资讯"}, "ZXHOME", "QimWebViewController", -1},
    {"自选", {"自选综合"}, "ZXGCOMBO", "QimZxgComboController", 0},
    {"行情", {"观察"}, "Observe", "QimObserveViewController", -1},
    {"标签页", {"K线图"}, "FXTZH", "QimFxtZhViewController", -1},
    {"标签页", {"个股信息"}, "GGINFOCOMBO", "QimGgInfoComboController", 3},
    {"标签页", {"多股同列"}, "DGTLCOMBO", "QimDgtlController", -1},
    {"标签页", {"多窗看盘"}, "DWKPLAYOUT", "QimViewLayoutViewController", -1},
    {"普通交易", {"新股申购", "申购委托"}, "ComboJY_XGSGWT", kCancel, -1},
    {"普通交易", {"更多下单", "限价买入"}, "ComboJY_Buy_XJWT2", kOrder2, -1},
    {"普通交易", {"更多下单", "限价卖出"}, "ComboJY_Sell_XJWT2", kOrder2, -1},
    {"普通交易", {"更多下单", "个股限价买入"}, "ComboJY_Buy_XJWT3", kOrder3, 2},
    {"普通交易", {"更多下单", "个股限价买入", "资金股份"}, "ComboJY_Query_Up", kQuery, -1},
    {"普通交易", {"更多下单", "个股限价卖出"}, "ComboJY_Sell_XJWT3", kOrder3, 2},
    {"普通交易", {"更多下单", "个股卖出"}, "ComboJY_Sell3", kOrder3, 2},
    {"普通交易", {"更多下单", "个股盘后买入"}, "ComboJY_Buy_KCBPHDJWT3", kOrder3, 2},
    {"普通交易", {"更多下单", "个股盘后卖出"}, "ComboJY_Sell_KCBPHDJWT3", kOrder3, 2},
    {"普通交易", {"更多撤单", "盘后撤单"}, "ComboJY_PHCancel", kCancel, -1},
    {"普通交易", {"更多撤单", "创业板盘后撤单"}, "ComboJY_CybPHCancel", kCancel, -1},
    {"普通交易", {"更多撤单", "沪港通撤单"}, "ComboJY_HGTCancel", kCancel, -1},
    {"普通交易", {"更多撤单", "深港通撤单"}, "ComboJY_SGTCancel", kCancel, -1},
    {"普通交易", {"更多撤单", "股转撤单"}, "ComboJY_XSBCancel", kCancel, -1},
    {"普通交易", {"更多撤单", "北交所撤单"}, "ComboJY_BJSCancel", kCancel, -1},
    {"普通交易", {"更多撤单", "盘后委托"}, "ComboJY_PHDRWT", kCancel, -1},
    {"普通交易", {"更多撤单", "创业板盘后委托"}, "ComboJY_CybPHDRWT", kCancel, -1},
    {"普通交易", {"更多撤单", "沪港通委托"}, "ComboJY_HGTDRWT", kCancel, -1},
    {"普通交易", {"更多撤单", "深港通委托"}, "ComboJY_SGTDRWT", kCancel, -1},
    {"普通交易", {"更多撤单", "股转委托"}, "ComboJY_XSBDRWT", kCancel, -1},
    {"普通交易", {"更多撤单", "北交所委托"}, "ComboJY_BJSDRWT", kCancel, -1},
    {"信用交易", {"更多", "个股担保品卖出"}, "ComboJY_XySell3", kOrder3, 2},
    {"信用交易", {"更多", "个股担保品卖出", "资金股份"}, "ComboJY_Query_Up", kQuery, -1},
    {"信用交易", {"更多", "划转撤单"}, "ComboJY_DBPHZCancel", kCancel, -1},
    {"港股通交易", {}, "GGTJYCOMBO", "QimJyComboController", -1},
    {"港股通交易", {"沪港通撤单"}, "ComboJY_HGTCancel", kCancel, -1},
    {"港股通交易", {"深港通撤单"}, "ComboJY_SGTCancel", kCancel, -1},
    {"港股通交易", {"沪港通委托"}, "ComboJY_HGTDRWT", kCancel, -1},
    {"港股通交易", {"深港通委托"}, "ComboJY_SGTDRWT", kCancel, -1},
    {"港股通交易", {"资金股份"}, "ComboJY_Query", kQuery, -1},
    {"港股通交易", {"资金"}, "ComboJY_Query", kQuery, -1},
};
// clang-format on

// The tabs a page shows: its own, or those of the tab page it holds.
QimTabViewController* TabsOf(QimMacBaseViewController* pPage) {
    if (auto* p = dynamic_cast<QimTabViewController*>(pPage)) return p;
    if (auto* p = dynamic_cast<QimHqComboController*>(pPage))
        return dynamic_cast<QimTabViewController*>(p->m_tabvc());
    if (auto* p = dynamic_cast<QimJyComboController*>(pPage))
        return dynamic_cast<QimTabViewController*>(p->m_tabvc());
    if (auto* p = dynamic_cast<QimZxComboController*>(pPage))
        return dynamic_cast<QimTabViewController*>(p->m_tabvc());
    if (auto* p = dynamic_cast<QimComboBuyPage*>(pPage)) return p->m_uptab();
    return nullptr;
}

// The stock information page the page is or holds; null without one.
QimGgInfoComboController* InfoPage(QimMacBaseViewController* pPage) {
    QimMacBaseViewController* pInfo = pPage;
    if (auto* p = dynamic_cast<QimHqComboController*>(pPage)) pInfo = p->m_gginfovc();
    if (auto* p = dynamic_cast<QimZxgComboController*>(pPage)) pInfo = p->m_gginfovc();
    if (auto* p = dynamic_cast<QimComboBuyController3*>(pPage)) pInfo = p->m_gginfovc();
    return dynamic_cast<QimGgInfoComboController*>(pInfo);
}

// The arrangement of the stock information page the page is or holds; -1
// without one.
int InfoMode(QimMacBaseViewController* pPage) {
    const QimGgInfoComboController* pGgInfo = InfoPage(pPage);
    return pGgInfo != nullptr ? pGgInfo->m_bggmode() : -1;
}

// The information tabs of a stock information page: every arrangement but
// the order pages' row holds the tabs of the shipped "HQGGINFO", the first
// of them shown in the window.
void CheckInfoTabs(const QimGgInfoComboController& info, const tk::CWindow* pWindow) {
    auto* pTabs = dynamic_cast<QimTabViewController*>(info.m_tabvc());
    if (info.m_bggmode() == 2) {
        EXPECT_EQ(pTabs, nullptr);
        return;
    }
    ASSERT_NE(pTabs, nullptr) << "no information tabs";
    ASSERT_NE(pTabs->m_segment(), nullptr);
    EXPECT_EQ(*pTabs->m_segment()->sectionTitles(), (std::vector<std::string>{"资料", "资讯"}));
    ASSERT_NE(pTabs->m_curVC(), nullptr) << "an empty information tab";
    EXPECT_EQ(pTabs->m_curVC()->ClassName(), "QimF10ViewController");
    EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder(pTabs->m_curVC()->ClassName()));
    EXPECT_EQ(pTabs->m_curVC()->View()->Window(), pWindow);
    EXPECT_GT(pTabs->m_curVC()->View()->Frame().Height(), 0);
}

// The web views in the window, as rects of the window's pixels (top left
// origin).
void WebAreas(const tk::CView* pView, double fHeight, std::vector<CRect>* pAreas) {
    if (dynamic_cast<const tk::CWebView*>(pView) != nullptr) {
        const CRect r = pView->ConvertRectToView(pView->Bounds(), nullptr);
        pAreas->push_back(CRect(r.MinX(), fHeight - r.MaxY(), r.Width(), r.Height()));
        return;
    }
    for (const tk::TRef<tk::CView>& p : pView->Subviews())
        WebAreas(p.get(), fHeight, pAreas);
}

// The frame item (main window tab) of the title.
QimItemRef FrameItem(const FrameConfigInfo& frame, const std::string& title) {
    for (const QimItemRef& p : *frame.frameItems())
        if (p->title() == title) return p;
    return nullptr;
}

// Opens the place's page as a user does and checks what shows.
void OpenAndCheck(ShippedShell& shell, XServer& x, const CPlace& place) {
    std::string trace = place.pszFrameTitle;
    for (const std::string& t : place.tabs)
        trace += " > " + t;
    SCOPED_TRACE(trace);
    const QimItemRef pItem = FrameItem(shell.frame, place.pszFrameTitle);
    ASSERT_TRUE(pItem);
    tk::TRef<tk::CViewController> made =
        shell.CreatePage(qimitem::ToValue(*pItem), platform::CValue());
    tk::TRef<QimMacBaseViewController> page(dynamic_cast<QimMacBaseViewController*>(made.get()));
    ASSERT_TRUE(page);
    tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(CRect(20, 20, kWidth, kHeight));
    // Closed however the case ends.
    struct CClose {
        tk::CWindow* p;
        ~CClose() {
            p->Close();
            RunUntil([] { return false; }, 0.05);
        }
    } close{window.get()};
    window->SetContentView(page->View());
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));

    // Each tab on the way clicked in its bar.
    QimMacBaseViewController* pShown = page.get();
    for (const std::string& title : place.tabs) {
        QimTabViewController* tab = nullptr;
        ASSERT_TRUE(RunUntil(
            [&] {
                tab = TabsOf(pShown);
                return tab != nullptr && tab->m_segment() != nullptr &&
                       tab->m_segment()->segmentWidth > 0;
            },
            10))
            << "no tabs to click " << title;
        IndicatorTabBar* bar = tab->m_segment();
        const std::vector<std::string>& titles = *bar->sectionTitles();
        size_t nIndex = 0;
        while (nIndex < titles.size() && titles[nIndex] != title)
            ++nIndex;
        ASSERT_LT(nIndex, titles.size()) << "no tab " << title;
        const tk::CPoint w = bar->ConvertPointToView(
            {(double(nIndex) + 0.5) * bar->segmentWidth, bar->Bounds().MidY()}, nullptr);
        x.Click(ox + int(std::floor(w.x)), oy + int(std::floor(kHeight - w.y)));
        ASSERT_TRUE(RunUntil(
            [&] {
                return bar->selectedIndex() == int64_t(nIndex) && tab->m_curVC() != nullptr &&
                       tab->m_curVC()->View()->Window() == window.get();
            },
            10));
        pShown = tab->m_curVC();
    }

    EXPECT_EQ(pShown->GetItem().IsNull() ? "" : qimitem::Text(pShown->GetItem(), qimitem::kItemID),
              place.pszItemID);
    EXPECT_EQ(pShown->ClassName(), place.pszClass);
    EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder(pShown->ClassName()));
    EXPECT_EQ(InfoMode(pShown), place.nInfoMode);
    ASSERT_TRUE(WaitPainted(window));
    if (const QimGgInfoComboController* pInfo = InfoPage(pShown)) {
        ASSERT_TRUE(RunUntil([&] { return pInfo->m_bloadflag(); }, 10)) << "column not built";
        CheckInfoTabs(*pInfo, window.get());
    }
    if (auto* pWeb = dynamic_cast<QimWebViewController*>(pShown)) {
        // Our news page, from the home's web pages, in the window.
        EXPECT_NE(pWeb->webView()->Url().find("/webApp/app/zx/index.html?"), std::string::npos)
            << pWeb->webView()->Url();
        EXPECT_EQ(pWeb->webView()->Window(), window.get());
    }
    if (auto* pSplit = dynamic_cast<QimViewLayoutViewController*>(pShown)) {
        // The multi-window split: the list above the stock page, both of
        // that mode, the stock page with its lists and chart only.
        ASSERT_EQ(pSplit->m_viewcontrollers().size(), 2u);
        const auto& panes = pSplit->m_viewcontrollers();
        EXPECT_EQ(qimitem::Text(panes[0]->GetItem(), qimitem::kItemID), "HQ_DWKP");
        EXPECT_EQ(panes[0]->ClassName(), "QimMGViewController");
        EXPECT_EQ(qimitem::Text(panes[1]->GetItem(), qimitem::kItemID), "GGCOMBO_DWKP");
        auto* pStock = dynamic_cast<QimGgComboController*>(panes[1].get());
        ASSERT_NE(pStock, nullptr);
        EXPECT_NE(pStock->m_tabvc2(), nullptr);
        EXPECT_NE(pStock->m_zsfxtvc(), nullptr);
        EXPECT_EQ(pStock->m_gginfovc(), nullptr);
        for (const auto& p : panes) {
            EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder(p->ClassName()));
            EXPECT_EQ(p->View()->Window(), window.get());
            EXPECT_GT(p->View()->Frame().Height(), 100);
        }
    }
    if (auto* pObserve = dynamic_cast<QimObserveViewController*>(pShown)) {
        // One section per zone item, each with its title.
        EXPECT_EQ(pObserve->m_viewarr().size(), 7u);
    }

    // The screen over the page is the headless drawing of the window.
    tk::CView* pView = pShown->View();
    const CRect r = pView->ConvertRectToView(pView->Bounds(), nullptr);
    // Its part inside the window (a trading page's tabs reach below it).
    const int x0 = std::max(0, int(std::ceil(r.MinX())));
    const int x1 = std::min(int(kWidth), int(std::floor(r.MaxX())));
    const int y0 = std::max(0, int(std::ceil(kHeight - r.MaxY())));
    const int y1 = std::min(int(kHeight), int(std::floor(kHeight - r.MinY())));
    ASSERT_TRUE(x1 > x0 && y1 > y0);
    std::vector<CRect> web;
    WebAreas(window->ContentView(), kHeight, &web);
    auto inWeb = [&](int px, int py) {
        for (const CRect& rWeb : web)
            if (rWeb.Contains(tk::CPoint(px + 0.5, py + 0.5))) return true;
        return false;
    };
    ASSERT_TRUE(WaitPainted(window));
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, int(kWidth), int(kHeight), &shot));
    shelltest::CWindowImage image(window);
    // Ink: pixels far from the page's top left one (its background).
    const unsigned long back = image.Pixel(x0, y0);
    long nPixels = 0, nDiffering = 0, nInk = 0;
    int dx0 = x1, dy0 = y1, dx1 = x0, dy1 = y0;  // the differing pixels' bounds
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            if (inWeb(px, py)) continue;
            ++nPixels;
            nInk += shelltest::Distance(image.Pixel(px, py), back) > kInkDistance;
            if (shelltest::Distance(shot.Pixel(px, py), image.Pixel(px, py)) <= kSameColour)
                continue;
            ++nDiffering;
            dx0 = std::min(dx0, px), dy0 = std::min(dy0, py);
            dx1 = std::max(dx1, px), dy1 = std::max(dy1, py);
        }
    }
    EXPECT_LE(double(nDiffering), kDifferingShare * double(nPixels))
        << nDiffering << " of " << nPixels << ", within " << dx0 << "," << dy0 << " to " << dx1
        << "," << dy1;
    // An empty stand-in is one fill; a real page draws its parts (a web
    // page's are the browser engine's).
    if (nPixels > 0) {
        EXPECT_GT(nInk, 0);
    }
}

TEST(ShippedPagesGtk, EveryPageOpensFromItsTab) {
    std::string strError;
    ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);
    std::unique_ptr<ScratchHome> home = MakeShippedHome();
    EXPECT_EQ(UseShippedSkins(0), 2u);
    {
        platform::CSharedObjects shared;
        ShippedShell shell;
        QimCore::sharedInstanceios(&shell)->ChangeScheme(0);
        QimMacCore::QimMacCore_Init(&shell, platform::CValue());
        QimMacGG::QimMacGG_Init(&shell, platform::CValue());
        QimMacTradePluginPlus::QimMacTradePluginPlus_Init(&shell, platform::CValue());
        const std::string shipped =
            ScratchDir::Read(std::string(QIM_STAGED_HOME) + "/syscfg/UIConfig.xml");
        ASSERT_FALSE(shipped.empty());
        shell.frame.LoadXmlText(shipped);
        XServer x;
        ASSERT_TRUE(x.IsOpen());

        for (const CPlace& place : kPlaces)
            OpenAndCheck(shell, x, place);
    }
    platform::SetMainThread(pOldMain);
}

}  // namespace
