// The stock title bar: the quote text and colour of the hub's answers (the
// decimals taken only within 0 to 5), the answers it refuses, its layout
// by title mode, the keyboard genie its name label opens in the page's
// modes, and its refresh every nGGReflushTime seconds from the hub's
// bid/ask answers against quote_peer through the real channels.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/stock/StockFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/RegisterListsClasses.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimMasterPages.h"
#include "ui/stock/QimGpTitleView.h"

using platform::CValue;

namespace {

// An answer as the hub builds it from a bid/ask snapshot: eleven entries.
QimObjectDict TitleAnswer(const std::string& code, const std::string& name, const std::string& now,
                          const std::string& close, const std::string& decimals) {
    QimObjectDict d;
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"ZQCODE", code},
                                     {"ZQNAME", name},
                                     {"NOW", now},
                                     {"CLOSE", close},
                                     {"XSFLAG", decimals},
                                     {"SETCODE", "1"},
                                     {"ZQSETCODE", "1"},
                                     {"TOP", "0"},
                                     {"LOW", "0"},
                                     {"MMP", ""},
                                     {"option", ""}})
        d[key] = QimObject(CValue::Text(value));
    return d;
}

tk::CColor PriceColour(const ColourInfo& colours, int32_t nFlag) {
    const ColourInfo::Colour c = colours.GetUpDownColor("GGHQ1_PriceColor", nFlag);
    return c ? *c : tk::CColor::Black();
}

class TitleViewTest : public StockTest {
protected:
    tk::TRef<QimGpTitleView> Make(double w = 600, double h = 40) {
        auto pBar = tk::MakeRef<QimGpTitleView>(tk::CRect(), &shell);
        pBar->SetFrame(tk::CRect(0, 0, w, h));
        return pBar;
    }
    // Requests the peer has journalled for the bid/ask function.
    size_t Requests() { return peer.ChannelRequests(4650).size(); }
};

TEST_F(TitleViewTest, QuoteTextAndColourFollowTheAnswer) {
    tk::TRef<QimGpTitleView> pBar = Make();
    pBar->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    const ColourInfo& colours = *Hub().GetColorInfo();
    struct Case {
        const char *pszNow, *pszClose, *pszDecimals;
        const char* pszText;
        int32_t nColourFlag;
    };
    const Case cases[] = {
        {"10.50", "10.00", "2", "10.50    0.50  5.00%", 0},
        {"10.500", "10.000", "3", "10.500    0.500  5.00%", 0},
        {"9.50", "10.00", "2", "9.50    -0.50  -5.00%", 3},
        {"10.00", "10.00", "2", "10.00    0.00  0.00%", 2},
        // Decimals outside 0 to 5 are two, never a format of their own.
        {"10.50", "10.00", "-1", "10.50    0.50  5.00%", 0},
        {"10.50", "10.00", "40", "10.50    0.50  5.00%", 0},
        // No previous close: change and per cent 0, coloured by the rise.
        {"10.50", "0", "2", "10.50    0.00  0.00%", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszNow) + "/" + c.pszClose + "/" + c.pszDecimals);
        ASSERT_TRUE(pBar->ApplyAnswer(
            TitleAnswer("600000", "浦发银行", c.pszNow, c.pszClose, c.pszDecimals)));
        EXPECT_EQ(pBar->m_gghqlabel()->text(), c.pszText);
        EXPECT_EQ(pBar->m_gghqlabel()->getTextColor(), PriceColour(colours, c.nColourFlag));
    }
    EXPECT_NE(PriceColour(colours, 0), PriceColour(colours, 3));
    EXPECT_EQ(pBar->m_gginfolabel()->text(), "600000  浦发银行");
}

TEST_F(TitleViewTest, RefusesShortAnswersAndAnotherSecuritysAnswer) {
    tk::TRef<QimGpTitleView> pBar = Make();
    pBar->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    ASSERT_TRUE(pBar->ApplyAnswer(TitleAnswer("600000", "浦发银行", "10.5", "10", "2")));
    const std::string shown = pBar->m_gghqlabel()->text();

    QimObjectDict shortAnswer = TitleAnswer("600000", "别名", "11", "10", "2");
    while (shortAnswer.size() > QimGpTitleView::kLeastAnswerEntries - 1)
        shortAnswer.erase(shortAnswer.begin());
    EXPECT_FALSE(pBar->ApplyAnswer(shortAnswer));
    // A late answer for the security shown before.
    EXPECT_FALSE(pBar->ApplyAnswer(TitleAnswer("000001", "平安银行", "11", "10", "2")));
    EXPECT_EQ(pBar->m_gghqlabel()->text(), shown);
    EXPECT_EQ(pBar->m_zqname(), "浦发银行");
    // The hub's answer callback applies it the same way.
    pBar->OnHQMmpRecive(TitleAnswer("600000", "浦发", "9", "10", "2"), QimObject());
    EXPECT_EQ(pBar->m_gginfolabel()->text(), "600000  浦发");

    pBar->cleanscreen();
    EXPECT_EQ(pBar->m_zqcode(), "");
    EXPECT_EQ(pBar->m_gginfolabel()->text(), "");
    EXPECT_EQ(pBar->m_gghqlabel()->text(), "");
}

TEST_F(TitleViewTest, LayoutFollowsTheTitleMode) {
    tk::TRef<QimGpTitleView> pBar = Make(600, 40);
    pBar->InitWithGGInfos(Security(1, "600000", "浦"));
    ASSERT_TRUE(pBar->ApplyAnswer(TitleAnswer("600000", "浦", "10.5", "10", "2")));
    // After an answer the quote starts at the title's width + 20, below
    // 200 for a short name; after the next layout at 200.
    const double x = pBar->m_gghqlabel()->Frame().X();
    EXPECT_LT(x, QimGpTitleView::kNameWidth);
    EXPECT_GT(x, QimGpTitleView::kNamePadding);
    EXPECT_EQ(pBar->m_gghqlabel()->Frame(), tk::CRect(x, 0, 600 - x, 40));
    pBar->SetFrame(tk::CRect(0, 0, 600, 40));
    EXPECT_EQ(pBar->m_gghqlabel()->Frame(), tk::CRect(200, 0, 400, 40));
    EXPECT_EQ(pBar->m_gginfolabel()->Frame(), tk::CRect(0, 0, 330, 40));

    // Another mode: no name, the quote from 5, and no genie.
    RegisterListsClasses();
    pBar->setM_ntitlemode(2);
    pBar->setM_bdwkpflag(true);
    pBar->SetFrame(tk::CRect(0, 0, 600, 20));
    EXPECT_TRUE(pBar->m_gginfolabel()->Frame().IsEmpty());
    EXPECT_EQ(pBar->m_gghqlabel()->Frame(), tk::CRect(5, 0, 595, 20));
    ASSERT_TRUE(pBar->ApplyAnswer(TitleAnswer("600000", "浦", "10.5", "10", "2")));
    EXPECT_EQ(pBar->m_gginfolabel()->text(), "");
    EXPECT_EQ(pBar->m_gghqlabel()->Frame(), tk::CRect(5, 0, 595, 20));
    pBar->OnKeyGuy();
    EXPECT_EQ(pBar->m_keyguy(), nullptr);
}

TEST_F(TitleViewTest, NameLabelOpensTheGenieInTheMultiWindowMode) {
    RegisterListsClasses();
    auto pHost = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 300, 500));
    tk::TRef<QimGpTitleView> pBar = Make(300, 40);
    pHost->AddSubview(pBar.get());
    pBar->InitWithGGInfos(Security(1, "600000", "浦发银行"));

    // Outside the page's modes a click opens nothing.
    pBar->m_gginfolabel()->OnAction();
    Advance(0.01);
    EXPECT_EQ(pBar->m_keyguy(), nullptr);

    Hub().GetCustomSetting()->setM_zxgGroupName("mine");
    pBar->setM_bdwkpflag(true);
    pBar->m_gginfolabel()->OnAction();
    Advance(0.01);
    QimMacBaseViewController* pGuy = pBar->m_keyguy();
    ASSERT_NE(pGuy, nullptr);
    EXPECT_EQ(pGuy->ClassName(), IQimKeyGuyView::kClassName);
    EXPECT_TRUE(pGuy->m_bdwkpflag);
    EXPECT_FALSE(pGuy->m_bdgtlflag);
    EXPECT_EQ(dynamic_cast<IQimKeyGuyView*>(pGuy)->groupName(), "mine");
    // Above the charts, in the bar's superview: 20 narrower than the bar.
    EXPECT_EQ(pGuy->View()->Superview(), pHost.get());
    EXPECT_EQ(pGuy->View()->Frame(), tk::CRect(0, 5, 280, 300));
    EXPECT_EQ(pGuy->View()->Alpha(), 1.0F);

    // The timer's end closes it; the next click opens the same genie.
    pBar->ProcessTimer(true);
    pBar->ProcessTimer(false);
    EXPECT_EQ(pGuy->View()->Superview(), nullptr);
    EXPECT_EQ(pGuy->View()->Alpha(), 0.0F);
    pBar->setM_bdwkpflag(false);
    pBar->setM_bdgtlflag(true);
    pBar->OnKeyGuy();
    EXPECT_EQ(pBar->m_keyguy(), pGuy);
    EXPECT_TRUE(pGuy->m_bdgtlflag);
    EXPECT_EQ(pGuy->View()->Superview(), pHost.get());
    pBar->viewWillDisappear();
    EXPECT_EQ(pGuy->View()->Superview(), nullptr);
}

TEST_F(TitleViewTest, RefreshesEveryReflushTimeFromTheHubsAnswers) {
    StartPeer("stock 1 600000 name=PFYH close=10 now=10.5 decimals=2\n");
    Hub().GetCustomSetting()->setNGGReflushTime(3);
    const ColourInfo& colours = *Hub().GetColorInfo();
    tk::TRef<QimGpTitleView> pBar = Make(600, 40);

    // No code: nothing is asked.
    pBar->FetchBaseInfo();
    pBar->InitWithGGInfos(Security(1, "600000"));
    ASSERT_TRUE(Await([&] { return pBar->m_gghqlabel()->text() == "10.50    0.50  5.00%"; }));
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(pBar->m_gginfolabel()->text(), "600000  PFYH");
    EXPECT_EQ(pBar->m_gghqlabel()->getTextColor(), PriceColour(colours, 0));

    // The price falls; the decimals the peer now gives are out of range.
    ASSERT_EQ(peer.Command("stock 1 600000 now=9.5 decimals=40"), "ok");
    pBar->ProcessTimer(true);
    EXPECT_TRUE(pBar->TimerRunning());
    pBar->ProcessTimer(true);  // one timer, however often started
    Advance(2.9);
    EXPECT_EQ(Requests(), 1u);
    Advance(0.1);
    ASSERT_TRUE(Await([&] { return pBar->m_gghqlabel()->text() == "9.50    -0.50  -5.00%"; }));
    EXPECT_EQ(Requests(), 2u);
    EXPECT_EQ(pBar->m_gghqlabel()->getTextColor(), PriceColour(colours, 3));
    Advance(3);
    ASSERT_TRUE(Await([&] { return Requests() == 3u; }));

    // Stopped: no tick asks again.
    pBar->ProcessTimer(false);
    EXPECT_FALSE(pBar->TimerRunning());
    Advance(10);
    loop.RunUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(Requests(), 3u);
}

}  // namespace
