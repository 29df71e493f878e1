// The full tick window against quote_peer on 127.0.0.1 through the real
// channels: its request byte for byte, 1000 rows scrolled to the end, the
// rows' texts and colours over the market classes, the loading mark and its
// release by the channel's failure notices (a time-out on the fake clock),
// answers of another security, bad answers and decimals, and the tab bar
// laid out once the window has its size.
#include "ui/intraday/EMFullTickController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/intraday/TickPagesFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/widgets/IndicatorTabBar.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/SkinScrollView.h"

namespace {

using platform::CValue;

// The pages' fixture with the hub's application delegate the test shell,
// so that the window finds its channels as it would in the program.
class FullTickTest : public TickPagesTest {
protected:
    void SetUp() override {
        TickPagesTest::SetUp();
        m_pOldApp = Hub().maccoresdk();
        Hub().setMaccoresdk(&shell);
    }
    void TearDown() override {
        Hub().setMaccoresdk(m_pOldApp);
        Hub().GetCustomSetting()->setM_bfulltick_l2zbcjmx(0);
        TickPagesTest::TearDown();
    }

    // A window for the security, its view sized as the runner sizes it.
    tk::TRef<EMFullTickController> Window(int32_t nMarket, const std::string& code) {
        auto p = tk::MakeRef<EMFullTickController>(&Hub());
        p->InitWithGGInfos(Security(nMarket, code, "name"));
        p->View()->SetFrame(tk::CRect(0, 0, 325, 800));
        p->SetWindowFrame(tk::CRect(0, 0, 325, 800));
        return p;
    }
    size_t Requests() { return peer.ChannelRequests(4655).size(); }
    // The window's price key answering rising, falling and level apart.
    static std::shared_ptr<ColourInfo> DirectionColours() {
        auto p = std::make_shared<ColourInfo>(*Hub().GetColorInfo());
        p->SetColour(ColourInfo::kColour_GGKPanKou_PriceColor, std::nullopt);
        return p;
    }
    static NSLabelEx* Label(EMFullTickController& w, int nRow, int nTag) {
        tk::CView* pCell = w.m_etick->ViewAtColumn(0, nRow, true);
        return pCell ? dynamic_cast<NSLabelEx*>(pCell->ViewWithTag(nTag)) : nullptr;
    }

private:
    QIMCoreSDKDelegate* m_pOldApp = nullptr;
};

TEST_F(FullTickTest, ThousandRowsScrolledToTheEnd) {
    StartPeer("zsttick 1 600000 gen=1200\n");
    auto w = Window(1, "600000");
    w->viewDidAppear(false);
    ASSERT_TRUE(Await([&] { return w->m_tickarr.size() == 1000; }));
    EXPECT_FALSE(w->m_bloading);
    EXPECT_EQ(w->m_ncurpagenum, 1000);
    // The request: market 1, the code, first tick 0, 1000 ticks, attach 0.
    std::string want(46, '\0');
    want[0] = static_cast<char>(4655 & 0xFF);
    want[1] = static_cast<char>(4655 >> 8);
    want[2] = 1;
    std::memcpy(&want[4], "600000", 6);
    want[34] = static_cast<char>(1000 & 0xFF);
    want[35] = static_cast<char>(1000 >> 8);
    EXPECT_EQ(peer.ChannelRequests(4655).front().body, want);

    // One table, its rows reused under the row identifier, the last row
    // on show at the bottom.
    tk::CTableView& table = *w->m_etick;
    EXPECT_EQ(table.Tag(), EMFullTickController::kListTag);
    EXPECT_EQ(table.NumberOfRows(), 1000);
    ASSERT_EQ(table.NumberOfColumns(), 1);
    EXPECT_EQ(table.TableColumns()[0]->Identifier(), "Column0");
    const tk::CRect visible = w->m_scroll->DocumentVisibleRect();
    EXPECT_NEAR(visible.MaxY(), table.RectOfRow(999).MaxY(), 0.5);
    ASSERT_NE(table.RowViewAtRow(999), nullptr);
    EXPECT_EQ(table.RowViewAtRow(0), nullptr);
    EXPECT_EQ(table.ViewAtColumn(0, 999)->Identifier(), "Column0_TickData");
    // The newest tick of the 1200 is the last row: k = 1199.
    EXPECT_EQ(Label(*w, 999, EMFullTickController::kTagTime)->text(),
              EMFullTickController::getTimeFromSecond(34200 + 3 * 1199));
    EXPECT_EQ(Label(*w, 999, EMFullTickController::kTagVolume)->text(), "1209");

    // Registered in the hub while shown.
    const std::string key = "QimTickView_" + std::to_string(w->m_nlockindex);
    QimObject held;
    EXPECT_TRUE(Hub().CenterobjectForKey(key, &held));
    w->viewDidDisappear(false);
    EXPECT_FALSE(Hub().CenterobjectForKey(key, &held));
}

// The volume texts and the marks of every kind of row, from the peer's
// answers through the window: one tick a case.
TEST_F(FullTickTest, RowsOverTheMarketClasses) {
    StartPeer("stock 1 600000\n");
    struct Case {
        const char* what;
        int nMarket;
        const char* code;
        const char* tick;  // SECOND,PRICE,VOLUME,CHANGE,FLAG
        const char* volume;
        bool bPurple;
        const char* mark;  // nullptr: hidden
        int nMarkColour;   // up/down flag
    };
    const Case cases[] = {
        {"Shanghai 499: volume colour", 1, "600000", "34200,10,499,0,0", "499", false, "B", 0},
        {"Shanghai 500: purple", 1, "600000", "34200,10,500,0,1", "500", true, "S", 1},
        {"12,345 in 万 without decimals", 1, "600000", "34200,10,12345,0,0", "1万", true, "B", 0},
        {"123,456,789 in 亿", 1, "600000", "34200,10,123456789,0,0", "1.2亿", true, "B", 0},
        {"direction 2: no mark", 1, "600000", "34200,10,10,0,2", "10", false, nullptr, 0},
        {"index 50: in hundreds", 1, "000001", "34200,3000,50,0,0", "5000", false, nullptr, 0},
        {"index 2,000,000", 1, "000001", "34200,3000,2000000,0,0", "2.0亿", false, nullptr, 0},
        {"Hong Kong direction 3: no mark", 31, "00700", "34200,80,12345,0,768", "1万", false,
         nullptr, 0},
        {"Hong Kong sell", 31, "00700", "34200,80,100,0,256", "100", false, "S", 1},
        {"futures opening both", 28, "IF2406", "34200,3500,10,10,0", "10", false, "双开", 0},
        {"futures closing both", 28, "IF2406", "34200,3500,10,-10,0", "10", false, "双平", 0},
        {"futures short opening", 28, "IF2406", "34200,3500,10,4,15000", "10", false, "空开", 1},
        {"futures turnover, neither side", 28, "IF2406", "34200,3500,10,0,-20000", "10", false,
         "换手", 2},
        {"futures turnover, short side", 28, "IF2406", "34200,3500,10,0,25000", "10", false, "换手",
         1},
        {"futures 123,456", 28, "IF2406", "34200,3500,123456,0,0", "12万", false, "多换", 0},
    };
    const std::shared_ptr<ColourInfo> colours = DirectionColours();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(peer.Command(std::string("zsttick ") + std::to_string(c.nMarket) + " " + c.code +
                               " t=" + c.tick),
                  "ok");
        auto w = Window(c.nMarket, c.code);
        w->m_ColourInfo = colours;
        w->OnTime();
        ASSERT_TRUE(Await([&] { return w->m_tickarr.size() == 1; }));
        NSLabelEx* pVolume = Label(*w, 0, EMFullTickController::kTagVolume);
        NSLabelEx* pMark = Label(*w, 0, EMFullTickController::kTagMark);
        ASSERT_NE(pVolume, nullptr);
        ASSERT_NE(pMark, nullptr);
        EXPECT_EQ(pVolume->text(), c.volume);
        EXPECT_EQ(pVolume->getTextColor(),
                  c.bPurple ? std::optional(kSystemPurple) : colours->GGKPanKou_VolumeColor());
        if (c.mark == nullptr) {
            EXPECT_EQ(pMark->AlphaValue(), 0.0);
            EXPECT_EQ(pMark->text(), "");
        } else {
            EXPECT_EQ(pMark->AlphaValue(), 1.0);
            EXPECT_EQ(pMark->text(), c.mark);
            EXPECT_EQ(pMark->getTextColor(),
                      colours->GetUpDownColor("GGKPanKou_PriceColor", c.nMarkColour));
        }
        EXPECT_EQ(Label(*w, 0, EMFullTickController::kTagTime)->text(), "09:30");
    }
}

// A request without an answer above status 0 releases the loading mark, so
// the next fetch goes out; while one is outstanding a fetch sends nothing.
TEST_F(FullTickTest, LoadingMarkReleasedByTheChannelsFailures) {
    StartPeer("zsttick 1 600000 gen=5\nzstfault 4655 status=0 times=1\n");
    hosts->GetHqHostComm()->SetTimeoutPoll(0.02);
    auto w = Window(1, "600000");
    w->OnTime();
    ASSERT_TRUE(Await([&] { return Requests() == 1; }));
    EXPECT_TRUE(w->m_bloading);
    w->OnTime();  // a second click while the request is out
    Advance(EComm::kJobTimeout - 1);
    ASSERT_TRUE(w->m_bloading);
    EXPECT_EQ(Requests(), 1u);
    Advance(2);
    ASSERT_TRUE(Await([&] { return !w->m_bloading; })) << "the time-out";
    EXPECT_TRUE(w->m_tickarr.empty());
    w->OnTime();
    ASSERT_TRUE(Await([&] { return w->m_tickarr.size() == 5; })) << "the next fetch went out";
    EXPECT_EQ(Requests(), 2u);

    // The other failure notices as the channel delivers them.
    for (int nStat : {0, -1, -2}) {
        w->m_bloading = true;
        HqResultData result;
        result.resultStat = nStat;
        w->OnReceiveData(4655, 0, result);
        EXPECT_FALSE(w->m_bloading) << nStat;
        EXPECT_EQ(w->m_tickarr.size(), 5u) << nStat;
    }
    // Another request's notice is not the window's.
    w->m_bloading = true;
    HqResultData other;
    w->OnReceiveData(4650, 0, other);
    EXPECT_TRUE(w->m_bloading);
}

// The peer delays the answer for the first security past a change of
// security: it changes no row, and the security shown is fetched.
TEST_F(FullTickTest, AnswerForThePreviousSecurity) {
    StartPeer("zsttick 1 600000 gen=5\nzsttick 1 600001 gen=3\nzstfault 4655 delay=300 times=1\n");
    auto w = Window(1, "600000");
    w->OnTime();
    ASSERT_TRUE(Await([&] { return Requests() == 1; }));
    w->InitWithGGInfos(Security(1, "600001", "name"));
    w->OnTime();  // blocked by the outstanding request
    ASSERT_TRUE(Await([&] { return Requests() == 2; }));
    EXPECT_NE(w->m_tickarr.size(), 5u) << "the first security's rows were never shown";
    EXPECT_EQ(peer.ChannelRequests(4655)[1].body.substr(4, 6), "600001");
    ASSERT_TRUE(Await([&] { return w->m_tickarr.size() == 3; }));
    EXPECT_FALSE(w->m_bloading);
}

// Bad answers: the rows stay unless the answer is the window's, and only
// the records wholly inside the body become rows.
TEST_F(FullTickTest, BadAnswersAndDecimals) {
    StartPeer("zsttick 1 600000 gen=50\nzsttick 1 600001 gen=2\n");
    auto w = Window(1, "600000");
    w->OnTime();
    ASSERT_TRUE(Await([&] { return w->m_tickarr.size() == 50; }));
    struct Case {
        const char* fault;
        long nRows;  // -1: unchanged
    };
    const Case cases[] = {
        {"cut=9", 49},    {"count=32767", 50}, {"count=-1", 0}, {"code=600001", -1},
        {"market=0", -1}, {"length=38", -1},   {"empty", -1},   {"status=-1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        w->m_tickarr.assign(1, TickInfo{});
        const size_t nBefore = Requests();
        ASSERT_EQ(peer.Command(std::string("zstfault 4655 ") + c.fault + " times=1").substr(0, 2),
                  "ok");
        w->OnTime();
        ASSERT_TRUE(Await([&] { return !w->m_bloading; }));
        EXPECT_EQ(Requests(), nBefore + 1) << "no fetch of its own after a foreign answer";
        EXPECT_EQ(w->m_tickarr.size(), c.nRows < 0 ? 1u : static_cast<size_t>(c.nRows));
    }

    // Decimals from outside 0 to 5 write two.
    w->m_tickarr.assign(1, TickInfo{});
    w->m_tickarr[0].nowPrice = 12.3456F;
    w->m_etick->ReloadData();
    for (const auto& [nDecimals, pszText] :
         {std::pair{3, "12.346"}, {-1, "12.35"}, {12, "12.35"}, {0, "12"}}) {
        w->UpdateXsflag(nDecimals);
        w->m_etick->ReloadData();
        EXPECT_EQ(Label(*w, 0, EMFullTickController::kTagPrice)->text(), pszText) << nDecimals;
    }
}

// With the level-2 tab bar wanted, the bar made on a zero frame finds its
// band once the window has its size; the second tab sends nothing.
TEST_F(FullTickTest, TabBarLaidOutWhenTheWindowIsSized) {
    StartPeer("zsttick 31 00700 gen=4\n");
    Hub().SetGgL2Hqflag(true);
    Hub().GetCustomSetting()->setM_bfulltick_l2zbcjmx(1);
    auto w = tk::MakeRef<EMFullTickController>(&Hub());
    w->InitWithGGInfos(Security(31, "00700", "name"));
    ASSERT_TRUE(w->m_tickseg) << "made while the view had a zero frame";

    w->View()->SetFrame(tk::CRect(0, 0, 325, 800));
    const double fBand = w->TabBandHeight(800 - 64);
    EXPECT_GT(fBand, 0.0);
    EXPECT_GE(fBand, Hub().GetPosInfo()->GGBAR_Height());
    EXPECT_EQ(w->m_tickseg->Frame(), tk::CRect(0, 0, 325, fBand));
    EXPECT_EQ(w->m_scroll->Frame(), tk::CRect(0, fBand, 325, 800 - fBand));
    ASSERT_TRUE(w->m_tickseg->sectionTitles().has_value());
    EXPECT_EQ(*w->m_tickseg->sectionTitles(), (std::vector<std::string>{"分笔成交", "逐笔成交"}));

    w->OnTime();
    ASSERT_TRUE(Await([&] { return w->m_tickarr.size() == 4; }));
    w->m_tickseg->setSelectedIndex(1);  // the tab's action fetches
    EXPECT_FALSE(w->m_bloading);
    w->OnTime2();
    EXPECT_TRUE(w->m_bloading) << "the first tab's fetch directly";
    ASSERT_TRUE(Await([&] { return !w->m_bloading; }));
    EXPECT_EQ(Requests(), 2u);
}

// Rows are reused across answers: each takes its own volume colour again.
TEST_F(FullTickTest, ReusedRowsTakeTheirOwnColours) {
    StartPeer("zsttick 1 600000 t=34200,10,500,0,0 t=34203,10,600,0,1\n");
    auto w = Window(1, "600000");
    w->OnTime();
    ASSERT_TRUE(Await([&] { return w->m_tickarr.size() == 2; }));
    ASSERT_EQ(Label(*w, 1, EMFullTickController::kTagVolume)->getTextColor(), kSystemPurple);
    ASSERT_EQ(peer.Command("zsttick 1 600000 t=34200,10,5,0,0 t=34203,10,6,0,7"), "ok");
    w->OnTime();
    ASSERT_TRUE(Await([&] { return w->m_tickarr.size() == 2 && w->m_tickarr[1].nowVol == 6; }));
    for (int nRow : {0, 1}) {
        EXPECT_EQ(Label(*w, nRow, EMFullTickController::kTagVolume)->getTextColor(),
                  Hub().GetColorInfo()->GGKPanKou_VolumeColor())
            << nRow;
    }
    EXPECT_EQ(Label(*w, 1, EMFullTickController::kTagMark)->AlphaValue(), 0.0) << "flag 7: hidden";
}

TEST(FullTickTexts, TimesAndDescriptions) {
    EXPECT_EQ(EMFullTickController::getTimeFromMinute(1445), "00:05");
    EXPECT_EQ(EMFullTickController::getTimeFromMinute(570), "09:30");
    EXPECT_EQ(EMFullTickController::getTimeFromSecond(34259), "09:30");
    TickInfo t;
    t.second = 15 * 3600 + 3 * 60;
    EXPECT_TRUE(EMFullTickController::isKCBPHFlag(t));
    t.second = 15 * 3600 + 2 * 60;
    EXPECT_FALSE(EMFullTickController::isKCBPHFlag(t));
}

}  // namespace
