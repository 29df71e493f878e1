// The candlestick page ("FXTHERI") and the company-information page ("F10"):
// made by the shell's page factory from their page types, the candlestick
// container's stock-page flag by the page's modes, and the company
// information asked for again whenever the page is given a security.
#include <gtest/gtest.h>

#include <string>

#include "tests/peers/common/RequestJournal.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/stock/StockFixture.h"
#include "ui/candle/QimFxtView.h"
#include "ui/candle/RegisterCandleClasses.h"
#include "ui/config/QimItemInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/stock/QimF10ViewController.h"
#include "ui/stock/QimFxtViewController.h"

using platform::CValue;

namespace {

// The stock fixture's set-up runs first, since it puts the clock, the main thread and the shared
// objects in place before the candlestick classes are registered.
class ShellPagesTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        RegisterCandleClasses();
    }
    // Makes the page by class name and casts it to T. A page of another type gives a null
    // reference, which the cases dereference without a check, so the name and T have to belong
    // together.
    template <class T>
    tk::TRef<T> Page(const char* pszClass) {
        tk::TRef<QimMacBaseViewController> p = MakePage(pszClass);
        return tk::TRef<T>(dynamic_cast<T*>(p.get()));
    }
};

TEST_F(ShellPagesTest, FactoryMakesTheCandlestickAndCompanyPagesByType) {
    ScratchDir folder;
    // The folder is declared before the delegate, so it is destroyed after it and the path handed
    // over stays valid for the delegate's whole life.
    QimAppDelegate app{QimAppDelegateConfig{{"1.0.0", 1, ""}, folder.Path(), "", {}}};
    QimMacCore::QimMacCore_Init(&app, CValue());
    QimMacGG::QimMacGG_Init(&app, CValue());
    struct Row {
        CValue item;
        const char* pszClass;
    };
    // Two ways to name a page: the template "Custom" with the page in the item ID, or the type
    // alone. The second row has the item ID "x", so only its type "FXT" can lead to the
    // candlestick page.
    const Row rows[] = {
        {PageItem("Custom", "", "FXTHERI"), QimFxtViewController::kClassName},
        {PageItem("", "FXT", "x"), QimFxtViewController::kClassName},
        {PageItem("Custom", "", "F10"), QimF10ViewController::kClassName},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qimitem::Text(row.item, qimitem::kType) + "/" +
                     qimitem::Text(row.item, qimitem::kItemID));
        tk::TRef<tk::CViewController> p = app.CreatePage(row.item, CValue());
        auto* pPage = dynamic_cast<QimMacBaseViewController*>(p.get());
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(pPage->ClassName(), row.pszClass);
        // The table can hold a placeholder under a class name, so a matching name alone would not
        // show that the real page was made.
        EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder(row.pszClass));
        pPage->View();
        if (auto* pFxt = dynamic_cast<QimFxtViewController*>(pPage)) {
            // The container in mode 1, as the page's view.
            ASSERT_NE(FxtChart(pFxt->m_efxt), nullptr);
            EXPECT_EQ(pPage->View(), pFxt->m_efxt.get());
            EXPECT_TRUE(FxtChart(pFxt->m_efxt)->m_efxt->m_bqimvertmode);
        } else {
            auto* pF10 = dynamic_cast<QimF10ViewController*>(pPage);
            ASSERT_NE(pF10, nullptr);
            EXPECT_EQ(pPage->View(), pF10->m_f10.get());
        }
    }
}

TEST_F(ShellPagesTest, CandlestickStockFlagOnlyOutsideTheMultiModes) {
    struct Case {
        bool bGg, bDwkp, bDgtl, bFlag;
    };
    // The flag is expected only with bGg set and both other modes off: the second and third rows
    // each turn on one of them and lose it, and the last row has no mode at all.
    const Case cases[] = {{true, false, false, true},
                          {true, false, true, false},
                          {true, true, false, false},
                          {false, false, false, false}};
    for (const Case& c : cases) {
        // Each bool prints as a digit, so the second row is traced as "101".
        SCOPED_TRACE(std::to_string(c.bGg) + std::to_string(c.bDwkp) + std::to_string(c.bDgtl));
        auto p = Page<QimFxtViewController>(QimFxtViewController::kClassName);
        // The modes are set before View() is first called, and each row takes a new page, so no
        // container made under another row's modes is looked at.
        p->m_bgggnflag = c.bGg;
        p->m_bdwkpflag = c.bDwkp;
        p->m_bdgtlflag = c.bDgtl;
        p->View();
        ASSERT_NE(FxtChart(p->m_efxt), nullptr);
        EXPECT_EQ(FxtChart(p->m_efxt)->m_bggflag, c.bFlag);
    }
}

TEST_F(ShellPagesTest, CompanyPageAsksAgainForEverySecurity) {
    StartPeer("f10 0 000001\n");
    auto p = Page<QimF10ViewController>(QimF10ViewController::kClassName);
    Show(*p, tk::CRect(0, 0, 900, 600));
    EXPECT_EQ(p->m_zqdm, "");
    p->InitWithGGInfos(Security(0, "000001"));
    // The answer arrives through the run loop, so the case waits for its ten titles before it goes
    // on.
    ASSERT_TRUE(Await([&] { return p->m_f10->titleValue().size() == 10; }));
    EXPECT_EQ(p->m_zqdm, "000001");
    // The same security again: the titles are asked for again.
    p->InitWithGGInfos(Security(0, "000001"));
    // The titles are already filled from the first answer and could not show a second request, so
    // the requests that reached the peer are counted instead.
    ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4611).size() == 2; }));
    // An empty list changes nothing; a first entry without a code asks
    // with an empty one.
    p->InitWithGGInfos(CValue::Array());
    EXPECT_EQ(p->m_zqdm, "000001");
    CValue noCode = CValue::Array();
    CValue d = CValue::Dictionary();
    d.Set("ZQSETCODE", CValue::Integer(1));
    noCode.Append(d);
    p->InitWithGGInfos(noCode);
    ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4611).size() == 3; }));
    const std::string body = peer.ChannelRequests(4611).back().body;
    // The length 12 is given explicitly because the literal holds zero bytes: without it the
    // string would end after its first byte.
    EXPECT_EQ(body.substr(2, 12), std::string("\1\0\0\0\0\0\0\0\0\0\0\1", 12));
    EXPECT_EQ(p->m_setcode, 1);

    // The view's registry entry follows the page's visibility.
    QimObject o;
    // The key is read while the view is still in the window, and both lookups use this one value.
    const std::string key = p->m_f10->RegistryKey();
    EXPECT_TRUE(Hub().CenterobjectForKey(key, &o));
    // The page is still held by p here, so the entry has to go because the view left the window
    // and not because the page was destroyed.
    p->View()->RemoveFromSuperview();
    EXPECT_FALSE(Hub().CenterobjectForKey(key, &o));
}

}  // namespace
