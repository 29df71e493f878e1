// The base-information panel over the case's hub and the shipped layouts:
// value texts and colours by item key, the label grid per mode and class,
// the layout's row count and height message, tags to positions, the note
// texts and the status marks, the industry pair and click, and the
// option's underlying price.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/stock/StockFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGgPzxx.h"
#include "ui/config/PositionInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/stock/EQimBaseInfoView.h"
#include "ui/stock/EQimBaseInfoView_mini.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

// A snapshot with data (a date), the decimals and the prices given.
EQimSinHqInfo Snap(float fClose, float fNow, int32_t nDecimals = 2) {
    // A nonzero date or time is what marks a snapshot as holding data; with both at 0 showValue
    // returns empty text even for the price. The decimals travel in xsflag.
    EQimSinHqInfo s;
    s.hqdate = 20261217;
    s.hqtime = 93000;
    s.closeP = fClose;
    s.nowP = fNow;
    s.xsflag = nDecimals;
    s.setcode = 1;
    return s;
}

EQimGgPzxx Item(int32_t nKey, int32_t nPos = 7, const std::string& name = "x") {
    EQimGgPzxx item;
    item.setIndex(nKey);
    item.setPos(nPos);
    item.setName(name);
    return item;
}

// Stands in for the page host and keeps the pushed messages in order, so a test can count them and
// read the last one.
class Messages : public QimVCProtocol {
public:
    void OnPushVC(const CValue& msg) override { msgs.push_back(msg); }
    std::vector<CValue> msgs;
};

class BaseInfoViewTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // Set before any Make call, because Make hands this shell to the view as it is built, and
        // the own-stock button test compares real skin pictures.
        shell.bSkinImages = true;
    }
    void TearDown() override {
        if (m_bLayoutChanged) {
            // Back to the shipped layouts for the cases after this one.
            std::filesystem::copy_file(
                std::string(QIM_SOURCE_ROOT) + "/resources/home/config/breedhq.xml",
                QimUtil::GetHomePath() + "config/breedhq.xml",
                std::filesystem::copy_options::overwrite_existing);
            // Copying the file back is not enough: the hub works from the layouts it has parsed,
            // so it must read the restored file again.
            Hub().LoadPzxx();
        }
        // The custom settings belong to the hub, not to the view, so a mode switched on by one
        // test would otherwise carry over. They are reset whether or not the test touched them.
        if (auto c = Hub().GetCustomSetting()) {
            c->setM_bxcssxsflag(0);
            c->setNssxs_style(0);
            c->setBggzxgflag(1);
        }
        // The base teardown runs last because the restoring steps above still need the hub.
        StockTest::TearDown();
    }
    tk::TRef<EQimBaseInfoView> Make(int64_t nMarket, const std::string& code, double w = 320,
                                    int32_t defnum = 0) {
        // The view takes the code before the market, the reverse of Make's own order. A defnum of
        // 0 leaves the row count to the layout.
        return tk::MakeRef<EQimBaseInfoView>(tk::CRect(0, 0, w, 600), &Hub(), code, nMarket, defnum,
                                             0, nullptr, &shell);
    }
    // Layouts of the test's own in place of the shipped ones.
    void UseLayouts(const std::string& xml) {
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before LoadPzxx reads it.
        std::ofstream(QimUtil::GetHomePath() + "config/breedhq.xml") << xml;
        Hub().LoadPzxx();
        m_bLayoutChanged = true;
    }
    // Set by UseLayouts and read by TearDown, so only tests that replaced the layout file pay for
    // the copy and the reload.
    bool m_bLayoutChanged = false;
};

TEST_F(BaseInfoViewTest, ValueTextsFollowTheirUnitsAndFormats) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    // The class is forced, so the suspension texts in the table do not depend on how the view
    // classifies the code.
    v->m_gglb = "AGG";
    struct Case {
        int32_t nKey;
        // Changes the base snapshot for one case; whatever it leaves alone stays at close 10 and
        // now 10.5.
        std::function<void(EQimSinHqInfo&)> fill;
        const char* pszText;
    };
    // Large numbers are divided by 1e4 (万), 1e8 (亿) or 1e12 (万亿), with fewer decimals as the
    // integer part grows. An amount of 98765432 is 9876.54万 and shows as 9877万. 999999 is 99.9999万
    // and shows as 100.00万, so the two decimals are chosen before rounding. ActiveCapital is
    // already counted in 万: 52345.6 becomes 5.23亿. The range of item 15 is taken against the
    // close: (11 - 9.5) / 10 gives 15.00%. Item 110 divides the price by J_jzc: 10.5 / 5.25 gives
    // 2.00.
    const Case cases[] = {
        {10, [](EQimSinHqInfo& s) { s.amount = 123456789012.0f; }, "1235亿"},
        {10, [](EQimSinHqInfo& s) { s.amount = 98765432; }, "9877万"},
        {10, [](EQimSinHqInfo& s) { s.amount = 1234567; }, "123.5万"},
        {10, [](EQimSinHqInfo& s) { s.amount = 999999; }, "100.00万"},
        {10, [](EQimSinHqInfo& s) { s.amount = 2.5e12f; }, "2.50万亿"},
        {37, [](EQimSinHqInfo& s) { s.ActiveCapital = 52345.6f; }, "5.23亿"},
        {37, [](EQimSinHqInfo& s) { s.ActiveCapital = 8000; }, "8000万"},
        {39, [](EQimSinHqInfo& s) { s.J_zsz = 2.5e12f; }, "2.5万亿"},
        {39, [](EQimSinHqInfo& s) { s.J_zsz = 9999; }, "9999.0"},
        {9, [](EQimSinHqInfo& s) { s.volume = 250000000; }, "2.5亿"},
        {9, [](EQimSinHqInfo& s) { s.volume = 123456; }, "12.3万"},
        {9, [](EQimSinHqInfo& s) { s.volume = 0; }, "0"},
        {11, [](EQimSinHqInfo& s) { s.nowVol = 0; }, "0"},
        {6, [](EQimSinHqInfo& s) { s.nowP = 0; }, "10.00"},
        {6, [](EQimSinHqInfo& s) { s.nowP = 0, s.closeP = 0; }, "--"},
        // Decimals 3 in every price item, the change too; percent keeps 2.
        {12, [](EQimSinHqInfo& s) { s.xsflag = 3, s.nowP = 10.5f; }, "0.500"},
        {14, [](EQimSinHqInfo& s) { s.xsflag = 3, s.nowP = 10.5f; }, "5.00%"},
        // Decimals outside 0 to 5 are 2, never part of a format.
        {6, [](EQimSinHqInfo& s) { s.xsflag = 40; }, "10.50"},
        // The call auction: no trade yet, bid 1 above the close.
        {12, [](EQimSinHqInfo& s) { s.nowP = 0, s.buyP = {"10.20"}; }, "0.20"},
        {14, [](EQimSinHqInfo& s) { s.nowP = 0, s.buyP = {"10.20"}; }, "2.00%"},
        {12, [](EQimSinHqInfo& s) { s.nowP = 0; }, "0.00"},
        {14, [](EQimSinHqInfo& s) { s.nowP = 0; }, "0.00%"},
        {12, [](EQimSinHqInfo& s) { s.zqflag = 0x1000; }, "停牌"},
        {12, [](EQimSinHqInfo& s) { s.zqflag = 0x2000; }, "临时停牌"},
        {14, [](EQimSinHqInfo& s) { s.zqflag = 0x1000; }, ""},
        {15, [](EQimSinHqInfo& s) { s.maxP = 11, s.minP = 9.5f; }, "15.00%"},
        {15, [](EQimSinHqInfo& s) { s.closeP = 0; }, "0.00%"},
        {17, [](EQimSinHqInfo& s) { s.J_syl = -5; }, "--"},
        {17, [](EQimSinHqInfo& s) { s.J_syl = 12.345f; }, "12.35"},
        {17, [](EQimSinHqInfo& s) { s.setcode = 13, s.volInstock = 4321; }, "4321"},
        {17, [](EQimSinHqInfo& s) { s.setcode = 5, s.volInstock = 7; }, "7"},
        {23, [](EQimSinHqInfo& s) { s.buyV = {"123456"}; }, "12.3万"},
        {23, [](EQimSinHqInfo& s) { s.buyV = {}; }, ""},
        {25, [](EQimSinHqInfo& s) { s.buyP = {"10.490000"}; }, "10.49"},
        {36, [](EQimSinHqInfo& s) { s.ActiveCapital = 0, s.hsl = 3; }, "0.00%"},
        {53, [](EQimSinHqInfo& s) { s.fztj = 0; }, "--"},
        {58, [](EQimSinHqInfo& s) { s.fjj = 1.02f, s.fiopv = 1.0f; }, "2 BP"},
        {85, [](EQimSinHqInfo& s) { s.J_jzc = 3.456f; }, "3.46"},
        {110, [](EQimSinHqInfo& s) { s.J_jzc = 0; }, "--"},
        {110, [](EQimSinHqInfo& s) { s.J_jzc = 5.25f; }, "2.00"},
        {103, [](EQimSinHqInfo&) {}, "欧式"},
        {1004, [](EQimSinHqInfo& s) { s.hyzaf = -1.234f; }, "-1.23%"},
        {1006, [](EQimSinHqInfo& s) { s.J_syl_sta = 0; }, "--"},
        {9999, [](EQimSinHqInfo&) {}, ""},
        // No date and time: no data yet, every item empty.
        {6, [](EQimSinHqInfo& s) { s.hqdate = 0, s.hqtime = 0; }, ""},
    };
    for (const Case& c : cases) {
        // A fresh snapshot for each case keeps one fill from leaking into the next. Unchanged, it
        // is a rise of 0.50, or 5%.
        EQimSinHqInfo s = Snap(10.0f, 10.5f);
        c.fill(s);
        // All cases share one expectation, so the trace is what tells which key and text failed.
        SCOPED_TRACE(std::to_string(c.nKey) + " " + c.pszText);
        EXPECT_EQ(v->showValue(Item(c.nKey), s), std::string(c.pszText));
    }
    // Suspension texts only for the five classes.
    v->m_gglb = "FUND";
    // With the same suspension flag a FUND still shows its number, 10.5 - 10 = 0.50, while HKGG
    // below replaces the change by the text and empties the percent.
    EQimSinHqInfo s = Snap(10.0f, 10.5f);
    s.zqflag = 0x1000;
    EXPECT_EQ(v->showValue(Item(12), s), std::string("0.50"));
    v->m_gglb = "HKGG";
    EXPECT_EQ(v->showValue(Item(12), s), std::string("停牌"));
    EXPECT_EQ(v->showValue(Item(14), s), std::string(""));
    // The after-hours items of the STAR classes keep their units unconverted.
    v->m_gglb = "KCB";
    s = Snap(10, 10);
    // The expected texts follow from 25000000 as 250000, a hundredth of it, for item 61, and as
    // 250000000, ten times it at a price of 10, for item 62.
    s.fphvol = 25000000;
    EXPECT_EQ(v->showValue(Item(61), s), std::string("25.0万"));
    EXPECT_EQ(v->showValue(Item(62), s), std::string("2.50亿"));
}

TEST_F(BaseInfoViewTest, OptionItemsWaitForTheUnderlyingAndAreGuarded) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "10000001");
    v->m_gglb = "QQGG";
    EQimSinHqInfo s = Snap(0.3f, 0.25f, 3);
    // The type of the option is read from its name: 沽 makes it a put and 购 a call, as the two
    // checks of item 102 show.
    s.gpname = "50ETF沽3月3000";
    s.qq_xqj = 3.0f;
    // Before the first answer the price is -1: nothing is computed from it.
    for (int32_t k : {1013, 1014, 1015, 1016})
        EXPECT_EQ(v->showValue(Item(k), s), std::string());
    // For this put with strike 3.0, price 0.25 and underlying 2.8: item 1014 is 3.0 - 2.8 = 0.200,
    // and item 1015 is what remains of the price, 0.25 - 0.200 = 0.050. Item 1016 is the distance
    // to the break-even of 2.75, (2.8 - 2.75) / 2.8 = 1.79 percent. Item 1013 is 2.8 / 0.25 =
    // 11.20.
    v->SetBdPrice(2.8f);
    EXPECT_EQ(v->showValue(Item(1014), s), std::string("0.200"));
    EXPECT_EQ(v->showValue(Item(1015), s), std::string("0.050"));
    EXPECT_EQ(v->showValue(Item(1016), s), std::string("1.79"));
    EXPECT_EQ(v->showValue(Item(1013), s), std::string("11.20"));
    EXPECT_EQ(v->showValue(Item(102), s), std::string("认沽"));
    // Only the name changes here, which is enough to turn the put into a call.
    s.gpname = "50ETF购3月3000";
    EXPECT_EQ(v->showValue(Item(102), s), std::string("认购"));
    // Another security: the old underlying's price is gone.
    v->ReInit("10000002", 1, 0, 0);
    EXPECT_EQ(v->showValue(Item(1013), s), std::string());
}

TEST_F(BaseInfoViewTest, ColoursFollowTheDirectionOfTheChange) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    const ColourInfo& c = *Hub().GetColorInfo();
    // In the rows below, flag 0 goes with a rise, 3 with a fall and 2 with no change.
    auto up = [&](const char* key, int flag) { return c.GetUpDownColor(key, flag); };
    struct Case {
        int32_t nKey;
        float fClose, fNow;
        const char* pszBid;
        // The header colour is compared with GetTextColor and the other one with GetTextColor2;
        // the two differ for items such as 3, 1001 and 1002.
        std::optional<tk::CColor> header, other;
    };
    // A now price of 0 does not count as a fall. Item 6 then takes the unchanged colour, and item
    // 12 with a bid of 10.20 over a close of 10 takes the rising one. Items 1001 and 1002 keep a
    // fixed rising and falling colour in the second variant, even though their price here equals
    // the close.
    const Case cases[] = {
        {6, 10, 10.5f, "", up("GGHQ1_PriceColor", 0), up("GGHQ1_PriceColor", 0)},
        {6, 10, 9.5f, "", up("GGHQ1_PriceColor", 3), up("GGHQ1_PriceColor", 3)},
        {6, 10, 0, "", up("GGHQ1_PriceColor", 2), up("GGHQ1_PriceColor", 2)},
        {12, 10, 0, "10.20", up("GGHQ1_UpDownColor", 0), up("GGHQ1_UpDownColor", 0)},
        {14, 10, 0, "", up("GGHQ1_UpDownColor", 2), up("GGHQ1_UpDownColor", 2)},
        {1001, 10, 10, "", c.GGHQ2_NumColor(), up("GGHQ22_UpDownColor", 0)},
        {1002, 10, 10, "", c.GGHQ2_NumColor(), up("GGHQ22_UpDownColor", 3)},
        {3, 10, 10.5f, "", c.GGHQ2_NumColor(), c.GGHQ3_NumColor()},
        {25, 10, 10.5f, "", c.Default_Level(), c.Default_Level()},
        {173, 10, 10.5f, "", c.GGHQ2_NumColor(), c.GGHQ2_NumColor()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nKey);
        EQimSinHqInfo s = Snap(k.fClose, k.fNow);
        // An empty string in the table means no bid at all, so buyP is left as the snapshot has
        // it.
        if (*k.pszBid) s.buyP = {k.pszBid};
        EXPECT_EQ(v->GetTextColor(Item(k.nKey), s), k.header);
        EXPECT_EQ(v->GetTextColor2(Item(k.nKey), s), k.other);
    }
    // A NaN is neither above, below nor equal to zero in a comparison. It must still give a usable
    // flag, and that is the falling one, 3.
    EXPECT_EQ(EQimBaseInfoView::DirectionFlag(std::nanf("")), 3);
}

TEST_F(BaseInfoViewTest, MarketGroupsAndTradingStatusTexts) {
    // Each pair is a market and its expected group. Several markets share a group, and a negative
    // market number is accepted and gives 0.
    const std::pair<int16_t, int32_t> groups[] = {{0, 1},  {2, 0},   {4, 12},  {8, 12}, {13, 3},
                                                  {31, 2}, {71, 2},  {74, 13}, {76, 3}, {77, 0},
                                                  {-1, 0}, {38, 10}, {12, 5},  {58, 9}};
    for (auto [m, g] : groups)
        EXPECT_EQ(EQimBaseInfoView::GetBigSCType(m), g) << m;
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    // The text depends on market and status together: status 8 has one in market 1 and none in
    // market 31. Status 0 gives an empty text in both markets tried, 0 and 31.
    EXPECT_EQ(v->getOpenStatus(1, 8), "停牌/临时停牌");
    EXPECT_EQ(v->getOpenStatus(1, 13), "盘中休市");
    EXPECT_EQ(v->getOpenStatus(31, 3), "盘前竞价/美股盘前交易");
    EXPECT_EQ(v->getOpenStatus(31, 8), "");
    EXPECT_EQ(v->getOpenStatus(0, 0), "");
    EXPECT_EQ(v->getOpenStatus(31, 0), "");
}

TEST_F(BaseInfoViewTest, GridGeometryAndLabelsByMode) {
    PositionInfo& p = *Hub().GetPosInfo();
    // The position settings are shared through the hub and TearDown does not reset them, so the
    // old edge is kept and put back at the end.
    const float fOldEdge = p.GGHQ1_Edge();
    p.setGGHQ1_Edge(10);
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    // At width 320 and edge 10 there are 300 points to share. Two halves give L = 150, X1 = 150 +
    // 10 = 160 and R = 150.
    EQimBaseInfoView::Geometry g = v->ComputeGeometry(false);
    EXPECT_EQ(std::make_tuple(g.L, g.X1, g.R), std::make_tuple(150, 160, 150));
    // The header-only split is one third to two thirds: L = 100, X1 = 110 and R = 200.
    g = v->ComputeGeometry(true);
    EXPECT_EQ(std::make_tuple(g.L, g.X1, g.R), std::make_tuple(100, 110, 200));
    // 101 labels whatever the layout holds; the industry layout of "AGG".
    ASSERT_EQ(v->labelarr.size(), 101u);
    EXPECT_TRUE(v->IsHaveYpFlag());
    ASSERT_NE(v->ViewWithTag(EQimBaseInfoView::kTagIndustryImage), nullptr);
    // With an industry layout these header labels give up their space, and tags 8 and 10 carry the
    // industry name and its change.
    for (int t : {3, 4, 5, 6, 7, 9})
        EXPECT_EQ(v->LabelWithTag(t)->Frame(), tk::CRect()) << t;
    const tk::CRect img = v->ViewWithTag(EQimBaseInfoView::kTagIndustryImage)->Frame();
    // The name label starts half an image width to the left of the image's centre; the tolerance
    // of 1 leaves room for rounding.
    EXPECT_NEAR(v->LabelWithTag(8)->Frame().X() + p.GGHQ22_ImgWidth() / 2,
                img.X() + img.Width() / 2, 1.0);
    // The grid: position p in row (p-7)/3, column (p-7)%3, caption and value
    // in one frame.
    g = v->ComputeGeometry(false);
    // Position 7 owns tags 11 and 12, the first pair of the grid. Position 30 lies in row 23 / 3 =
    // 7, column 2, and position 51 in row 14, column 2, which makes 15 rows.
    for (int pos : {7, 8, 9, 10, 30, 51}) {
        const tk::CRect f = v->LabelWithTag(2 * pos - 3)->Frame();
        EXPECT_EQ(f, v->LabelWithTag(2 * pos - 2)->Frame());
        EXPECT_EQ(f.X(), g.c[(pos - 7) % 3]) << pos;
        EXPECT_EQ(f.Y(), g.rows[(pos - 7) / 3]) << pos;
    }
    // The more label comes with a row count.
    EXPECT_EQ(Make(1, "600000", 320, 3)->labelarr.size(), 102u);

    // Header-only: 15 labels and the button, a third column at XR + 2R/4.
    Hub().GetCustomSetting()->setM_bxcssxsflag(1);
    // Three rows are asked for here too, yet no more label appears: header-only mode stays at 15.
    tk::TRef<EQimBaseInfoView> h = Make(1, "600000", 320, 3);
    EXPECT_EQ(h->labelarr.size(), 15u);
    EXPECT_NE(h->ViewWithTag(EQimBaseInfoView::kTagHeaderButton), nullptr);
    g = h->ComputeGeometry(true);
    EXPECT_EQ(h->LabelWithTag(11)->Frame().X(), g.XR + 2.0 * g.R / 4);
    EXPECT_EQ(h->LabelWithTag(14)->Frame().Width(), g.R / 4.0);
    p.setGGHQ1_Edge(fOldEdge);
}

TEST_F(BaseInfoViewTest, ExtraColumnAndOwnStockButtonByLayout) {
    // Each node covers one form of ColIdEx: more pairs than are kept, the NOICON word, and a
    // malformed pair ahead of a good one. One class is left out on purpose for the last check.
    UseLayouts(R"(<Nodes>
<NodesLx ID="AGG" ColIdEx="A:1,B:2,C:3"><Item Name="n" ColID="6" Pos="0"/><Item Name="h" ColID="3" Pos="3"/></NodesLx>
<NodesLx ID="JYSZS" ColIdEx="NOICON"><Item Name="n" ColID="6" Pos="0"/></NodesLx>
<NodesLx ID="JYSJJ" ColIdEx="bad,V:169"><Item Name="i" ColID="1003" Pos="-5"/></NodesLx>
</Nodes>)");
    tk::TRef<EQimBaseInfoView> a = Make(1, "600000");
    // Names and ids are numbered from 1, and only two pairs are kept, so C:3 is dropped.
    EXPECT_EQ(a->m_dictex,
              (std::map<std::string, std::string>{
                  {"colname1", "A"}, {"colid1", "1"}, {"colname2", "B"}, {"colid2", "2"}}));
    // The extra column and the own-stock button exclude each other: this layout has the column, so
    // the button flag is off.
    EXPECT_FALSE(a->m_bzxgflag);
    // The two pairs add four labels to the usual 101.
    EXPECT_EQ(a->labelarr.size(), 105u);
    EXPECT_NE(a->LabelWithTag(EQimBaseInfoView::kTagExtraLast), nullptr);
    // NOICON: no column and no button, with bggzxgflag on.
    tk::TRef<EQimBaseInfoView> z = Make(1, "000001");
    ASSERT_EQ(z->m_gglb, "JYSZS");
    EXPECT_TRUE(z->m_dictex.empty());
    EXPECT_FALSE(z->m_bzxgflag);
    // A fund's item at -5 is no industry layout; a malformed item is skipped.
    tk::TRef<EQimBaseInfoView> f = Make(0, "159901");
    ASSERT_EQ(f->m_gglb, "JYSJJ");
    EXPECT_FALSE(f->IsHaveYpFlag());
    // The numbering counts the pairs that were accepted, so V becomes number 1 although it stands
    // second in the text.
    EXPECT_EQ(f->m_dictex.at("colname1"), "V");
    EXPECT_EQ(f->m_dictex.at("colid1"), "169");
    // A layout class without a layout: the labels are built and stay empty.
    tk::TRef<EQimBaseInfoView> b = Make(0, "200001");
    EXPECT_EQ(b->labelarr.size(), 101u);
    EXPECT_TRUE(b->pzxxdict.empty());
}

TEST_F(BaseInfoViewTest, RowCountAndHeightMessage) {
    UseLayouts(R"(<Nodes>
<NodesLx ID="AGG"><Item Name="a" ColID="6" Pos="0"/><Item Name="b" ColID="3" Pos="30"/></NodesLx>
<NodesLx ID="BGG"><Item Name="a" ColID="6" Pos="6"/></NodesLx>
<NodesLx ID="CYB"><Item Name="a" ColID="6" Pos="-5"/></NodesLx>
</Nodes>)");
    // Declared before the view, so that it is destroyed after the view that points to it.
    Messages msgs;
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    // The highest position decides: 30 lies in row (30 - 7) / 3 = 7, counted from 0, which makes 8
    // rows.
    EXPECT_EQ(v->m_nbaseline, 8);
    // Attached after construction, so the counts below cover only the messages that ReInit sends.
    v->vcdelegate = &msgs;
    struct Case {
        int64_t nMarket;
        const char* pszCode;
        int32_t nRows;
    };
    // A highest position of 6 still gives one row, and a layout with only a negative position
    // gives -1. The stock with 8 rows must stay last, because the height check after the loop
    // reads the last message.
    for (const Case& c : {Case{0, "200001", 1}, Case{0, "300001", -1}, Case{1, "600001", 8}}) {
        const size_t nBefore = msgs.msgs.size();
        v->ReInit(c.pszCode, c.nMarket, 0, 0);
        EXPECT_EQ(v->m_nbaseline, c.nRows) << c.pszCode;
        EXPECT_EQ(v->m_ndefaultnum, c.nRows);
        ASSERT_EQ(msgs.msgs.size(), nBefore + 1);
        EXPECT_EQ(msgs.msgs.back().Get("MSGTYPE").AsText(), "RESET_HEIGHT");
    }
    const PositionInfo& p = *Hub().GetPosInfo();
    const EQimBaseInfoView::Geometry g = v->ComputeGeometry(false);
    // The height is the top of the first grid row plus 8 rows of font height and spacing, cut to
    // an integer.
    EXPECT_EQ(msgs.msgs.back().Get("HEIGHT").AsInteger(),
              static_cast<int64_t>(g.rows[0] + 8 * (p.GGHQ3_FontNameHeight() + p.GGHQ3_Space1())));
    // A fixed row count: no message.
    v->SetBaseLine(4);
    v->ReInit("200001", 0, 0, 0);
    EXPECT_EQ(v->m_nbaseline, 4);
    EXPECT_EQ(msgs.msgs.size(), 3u);
}

TEST_F(BaseInfoViewTest, TagsMapToPositions) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    ASSERT_TRUE(v->IsHaveYpFlag());
    // Outside the special cases the position is (t + 3) / 2 in integer division, the inverse of
    // tags 2p - 3 and 2p - 2: tag 11 gives 7, and 99 and 100 both give 51. With an industry
    // layout, tags 7 to 10 go to -5 and -6 instead. Tags outside 0 to 100 give -1.
    const std::pair<int, int> cases[] = {{0, 0},   {2, 2},    {3, 3},    {4, 3},   {5, 4},
                                         {7, -5},  {8, -5},   {9, -6},   {10, -6}, {11, 7},
                                         {99, 51}, {100, 51}, {101, -1}, {-1, -1}, {3598, -1}};
    for (auto [t, p] : cases)
        EXPECT_EQ(v->GetPosFromIndex(t), p) << t;
    tk::TRef<EQimBaseInfoView> f = Make(0, "159901");
    // A fund has no industry pair, so tag 7 follows the plain rule: (7 + 3) / 2 = 5.
    EXPECT_EQ(f->GetPosFromIndex(7), 5);
    // In the grid the odd tag of a pair is the caption and the even one the value.
    EXPECT_TRUE(v->IsGetLableInfo(99));
    EXPECT_FALSE(v->IsGetLableInfo(100));
}

TEST_F(BaseInfoViewTest, NoteTexts) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    EXPECT_EQ(v->GetSpecCDRStr(0), " ");
    // The trailing space is part of some of these texts, and 0 yields a single space rather than
    // an empty text, so callers cannot test for emptiness alone.
    EXPECT_EQ(v->GetSpecCDRStr(20203), "注册制 沪伦CDR 尚未盈利 表决权有差异 VIE架构");
    EXPECT_EQ(v->GetSpecCDRStr(10100), "注册制 普CDR 已盈利 ");
    v->m_gglb = "KCB";
    // The same number as before, but class KCB leaves out the word for the CDR kind.
    EXPECT_EQ(v->GetSpecCDRStr(10100), "注册制 已盈利 ");
    EXPECT_EQ(EQimBaseInfoView::GetGDRDesByFlag(0x4000), "含GDR");
    EXPECT_EQ(EQimBaseInfoView::GetGDRDesByFlag(0x2000), "");
    EQimSinHqInfo s = Snap(5.2f, 0);
    EXPECT_EQ(EQimBaseInfoView::GetSpecStr(4, 1, s), "基础-做市转让 挂牌  可协议转让");
    EXPECT_EQ(EQimBaseInfoView::GetSpecStr(1, 0, s), "创新-协议转让");
    EXPECT_EQ(EQimBaseInfoView::GetSpecStr(5, 7, s), "创新-竞价转让 挂牌 停牌不可申报 ");
    // An unknown first argument empties the whole text, although a second argument of 1 adds 挂牌
    // elsewhere.
    EXPECT_EQ(EQimBaseInfoView::GetSpecStr(99, 1, s), "");
}

TEST_F(BaseInfoViewTest, NoteLineShowsTradingStatusAndListing) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "688001");
    ASSERT_EQ(v->m_gglb, "KCB");
    EQimSinHqInfo s = Snap(10, 10.5f);
    s.ksszt = 3;
    s.dspectype = 100;
    v->showBase(s, v->m_gglb, v->m_zqlb);
    // Without the client's CDR setting the special type adds nothing.
    EXPECT_EQ(v->pyslabel->text(), "连续竞价");
    EXPECT_EQ(v->pyslabel->Alpha(), 1.0f);
    // The same view is filled again, which shows that the old status text is cleared and the line
    // hidden through its alpha.
    s.ksszt = 0;
    v->showBase(s, v->m_gglb, v->m_zqlb);
    EXPECT_EQ(v->pyslabel->text(), "");
    EXPECT_EQ(v->pyslabel->Alpha(), 0.0f);
}

TEST_F(BaseInfoViewTest, StatusMarksInBothPriceStyles) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    EQimSinHqInfo s = Snap(10, 10.5f);
    // Two bits are set, and two of the three marks light up.
    s.zqflag = 0x6;
    v->showBase(s, v->m_gglb, v->m_zqlb);
    const PositionInfo& p = *Hub().GetPosInfo();
    // These pointers are borrowed from the view. They are used only until reloadData rebuilds its
    // contents, after which the mark is looked up by its tag again.
    tk::CView* A = v->ViewWithTag(EQimBaseInfoView::kTagMarkA);
    tk::CView* B = v->ViewWithTag(EQimBaseInfoView::kTagMarkB);
    const double S = B->Frame().Height();
    ASSERT_GT(S, 0);
    EXPECT_EQ(A->Alpha(), 1.0f);
    EXPECT_EQ(B->Alpha(), 1.0f);
    EXPECT_EQ(v->ViewWithTag(EQimBaseInfoView::kTagMarkC)->Alpha(), 0.0f);
    EXPECT_EQ(B->Frame().X(), p.GGHQ1_Edge());
    // In style 0 the marks are stacked at the left edge, with A one mark height plus 5 below B.
    EXPECT_EQ(A->Frame().Y(), B->Frame().Y() + S + 5);
    EXPECT_TRUE(v->m_bgqrflag);

    // In style 1 they stand in a row ending one edge before the middle: A on the right, B to its
    // left, and the price ends before B. A new showBase is enough to move them.
    Hub().GetCustomSetting()->setNssxs_style(1);
    v->showBase(s, v->m_gglb, v->m_zqlb);
    const double fMiddle = v->Frame().Width() * 0.5;
    EXPECT_EQ(A->Frame().MaxX(), fMiddle - p.GGHQ1_Edge());
    EXPECT_EQ(B->Frame().MaxX(), A->Frame().X() - p.GGHQ1_Edge());
    EXPECT_NEAR(v->LabelWithTag(0)->Frame().MaxX(), B->Frame().X() - p.GGHQ1_Edge(), 0.01);

    Hub().GetCustomSetting()->setM_bxcssxsflag(1);
    // Header-only mode needs a different set of labels, so a refill will not do and the view has
    // to be rebuilt.
    v->reloadData();
    EXPECT_EQ(v->labelarr.size(), 15u);
    EXPECT_EQ(v->ViewWithTag(EQimBaseInfoView::kTagMarkA)->Alpha(), 0.0f);
    EXPECT_FALSE(v->m_bgqrflag);
}

TEST_F(BaseInfoViewTest, FilledLabelsOfTheStockLayout) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    EQimSinHqInfo s = Snap(10, 10.5f);
    s.belonghy = 1;
    s.hyzaf = 1.5f;
    s.amount = 98765432;
    v->showBase(s, v->m_gglb, v->m_zqlb);
    EXPECT_EQ(v->LabelWithTag(0)->text(), "10.50");
    // The plus signs are added when the label is filled; showValue itself returns 0.50 without
    // one. Change and percent share this label, which is why label 1 stays empty.
    EXPECT_EQ(v->LabelWithTag(2)->text(), "+0.50  +5.00%");
    EXPECT_EQ(v->LabelWithTag(1)->text(), "");
    // The industry pair over its image.
    EXPECT_EQ(v->LabelWithTag(8)->text(), "科技");
    EXPECT_EQ(v->LabelWithTag(10)->text(), "+1.50%");
    EXPECT_EQ(v->ViewWithTag(EQimBaseInfoView::kTagIndustryImage)->Alpha(), 1.0f);
    // Every grid item of the layout has its caption and a value.
    for (const auto& [pos, item] : v->pzxxdict) {
        // The formulas for the tags hold for the grid only: the industry item at -5 would give tag
        // -13.
        if (pos < 7) continue;
        EXPECT_EQ(v->LabelWithTag(2 * pos - 3)->text(), *item->name()) << pos;
        EXPECT_FALSE(v->LabelWithTag(2 * pos - 2)->text().empty()) << pos;
    }
    EXPECT_EQ(v->LabelWithTag(2 * 12 - 2)->text(), "9877万");  // the amount at position 12
    // Without a name for the industry the image hides and the change empties.
    s.belonghy = 77;
    v->showBase(s, v->m_gglb, v->m_zqlb);
    EXPECT_EQ(v->LabelWithTag(10)->text(), "");
    EXPECT_EQ(v->ViewWithTag(EQimBaseInfoView::kTagIndustryImage)->Alpha(), 0.0f);
}

TEST_F(BaseInfoViewTest, BoardIndexShowsRisersAndFallers) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "880301");
    // Either board class will do, because both use the header pair for the counts.
    ASSERT_TRUE(v->m_gglb == "BKZS" || v->m_gglb == "HYBKZS") << v->m_gglb;
    EQimSinHqInfo s = Snap(1000, 1010);
    // For a board index the first bid and ask volumes carry the numbers of rising and falling
    // stocks, shown in the tags that hold the industry pair for a stock.
    s.buyV = {"12"};
    s.sellV = {"30"};
    v->showBase(s, v->m_gglb, v->m_zqlb);
    EXPECT_EQ(v->LabelWithTag(8)->text(), "涨 12");
    EXPECT_EQ(v->LabelWithTag(10)->text(), "跌 30");
}

TEST_F(BaseInfoViewTest, IndustryClickOpensTheBoard) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    Messages msgs;
    EQimSinHqInfo s = Snap(10, 10.5f);
    s.belonghy = 3;
    v->showBase(s, v->m_gglb, v->m_zqlb);
    std::vector<CValue> posted;
    // The callback writes to the local vector by reference, so the observer has to be removed
    // before the test returns.
    tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_OPER_SYSTEM", nullptr,
        [&](const tk::CNotification& n) { posted.push_back(n.data); });
    v->OnclickHy();  // no page host: nothing
    EXPECT_TRUE(posted.empty());
    // The host only has to be present: the click is expected on the notification centre, not as a
    // pushed message.
    v->vcdelegate = &msgs;
    v->OnclickHy();
    ASSERT_EQ(posted.size(), 1u);
    // The board code is 880300 plus the line of business, here 3.
    EXPECT_EQ(posted[0].Get("ZQCODE").AsText(), "880303");
    EXPECT_EQ(posted[0].Get("ZQSETCODE").AsText(), "1");
    EXPECT_EQ(posted[0].Get("MSGTYPE").AsText(), "MSG_HISTORY");
    // For this class the click does nothing, so the count stays at one.
    v->m_gglb = "HKGG";
    v->OnclickHy();
    EXPECT_EQ(posted.size(), 1u);
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

TEST_F(BaseInfoViewTest, UnderlyingAnswerRefreshesOnlyOptionLabels) {
    // Position 7 puts item 1013 in tags 11 and 12, and position 8 puts item 1011 in tags 13 and
    // 14.
    UseLayouts(R"(<Nodes><NodesLx ID="QQGG">
<Item Name="n" ColID="6" Pos="0"/><Item Name="杠杆" ColID="1013" Pos="7"/><Item Name="价" ColID="1011" Pos="8"/>
</NodesLx></Nodes>)");
    tk::TRef<EQimBaseInfoView> v = Make(1, "10000001");
    v->m_gglb = "QQGG";
    // Setting the class alone leaves the old layout in place; this call takes up the one for QQGG
    // and finds that item 1013 needs the price of the underlying.
    v->LoadPzxx();
    ASSERT_TRUE(v->m_bneedbdprice);
    EQimSinHqInfo s = Snap(0.3f, 0.25f, 3);
    s.gpname = "50ETF沽";
    s.qq_xqj = 3;
    v->showBase(s, "QQGG", "NONE");
    EXPECT_EQ(v->LabelWithTag(12)->text(), "");
    // A marker text: a full refill would overwrite it, so finding it unchanged later proves that
    // only the dependent labels were touched.
    v->LabelWithTag(14)->setText("untouched");
    QimObjectDict answer;
    // All eight keys are present even where their text is empty; taking A away at the end makes
    // the view refuse the answer.
    for (const char* k : {"ZQCODE", "ZQNAME", "NOW", "CLOSE", "XSFLAG", "SETCODE", "A", "B"})
        answer[k] = QimObject(CValue::Text(""));
    answer["NOW"] = QimObject(CValue::Text("2.800"));
    answer["ZQCODE"] = QimObject(CValue::Text(v->m_bdcode));
    EXPECT_TRUE(v->TakeUnderlying(answer));
    // The new price takes effect at once: 2.8 / 0.25 = 11.20.
    EXPECT_EQ(v->LabelWithTag(12)->text(), "11.20");
    EXPECT_EQ(v->LabelWithTag(14)->text(), "untouched");
    answer.erase("A");
    EXPECT_FALSE(v->TakeUnderlying(answer));
}

}  // namespace

namespace {

TEST_F(BaseInfoViewTest, CompactPanelShowsItsEightItemsForEveryClass) {
    const char* const kCaptions[] = {"涨停", "跌停", "换手", "总值",
                                     "总量", "总额", "市盈", "市净"};
    struct Case {
        int64_t nMarket;
        const char* pszCode;
    };
    for (const Case& c : {Case{1, "600000"}, Case{0, "159901"}, Case{1, "000001"}}) {
        SCOPED_TRACE(c.pszCode);
        auto m = tk::MakeRef<EQimBaseInfoView_mini>(tk::CRect(0, 0, 300, 30), &Hub(), c.pszCode,
                                                    c.nMarket, 0, 0, nullptr, &shell);
        // Eight pairs, with the caption at 2k and the value at 2k + 1, so the parity is the
        // opposite of the large panel's grid.
        ASSERT_EQ(m->labelarr.size(), 16u);
        EXPECT_EQ(m->m_ftop, c.nMarket == 0 ? 14.0f : 0.0f);
        EXPECT_EQ(m->labelarr[1]->Frame().Y(), m->m_ftop);
        // Two items stand side by side, so label 4 opens the second row.
        EXPECT_EQ(m->labelarr[4]->Frame().Y(), m->m_ftop + 10);
        EQimSinHqInfo s = Snap(10, 10.5f);
        s.fztj = 11;
        s.volume = 123456;
        m->showBase(s, m->m_gglb, m->m_zqlb);
        // Kept only to compare identity: a rebuild would put another label object at this index.
        const NSLabelEx* pFirst = m->labelarr[0].get();
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(m->labelarr[2 * k]->text(), kCaptions[k]);
        EXPECT_EQ(m->labelarr[1]->text(), "11.00");
        EXPECT_EQ(m->labelarr[9]->text(), "12.3万");
        // Same classes: refilled, not rebuilt.
        m->showBase(s, m->m_gglb, m->m_zqlb);
        EXPECT_EQ(m->labelarr[0].get(), pFirst);
    }
    auto m = tk::MakeRef<EQimBaseInfoView_mini>(tk::CRect(0, 0, 300, 30), &Hub(), "600000", 1, 0, 0,
                                                nullptr, &shell);
    EXPECT_FALSE(m->IsGetLableInfo(15));
    EXPECT_TRUE(m->IsGetLableInfo(14));
    EXPECT_EQ(m->GetPosFromIndex(16), -1);
    // A value index is brought back to the index of its caption, so 15 gives 14.
    EXPECT_EQ(m->GetPosFromIndex(15), 14);
    // Rows of 10 at height 30, of 20 at 80; SetTop then setFrame moves them.
    m->SetFrame(tk::CRect(0, 0, 300, 80));
    // Label 14 is in the fourth row: 3 * 20 = 60 with a top of 0.
    EXPECT_EQ(m->labelarr[14]->Frame().Y(), 60);
    EXPECT_EQ(m->labelarr[14]->Frame().Height(), 20);
    m->SetTop(14);
    m->SetFrame(tk::CRect(0, 0, 300, 30));
    EXPECT_EQ(m->labelarr[0]->Frame().Y(), 14);
    EXPECT_EQ(m->labelarr[2]->Frame().Y(), 14);
    EXPECT_EQ(m->labelarr[4]->Frame().Y(), 24);
    const double E = Hub().GetPosInfo()->GGKPanKou_Edge();
    // The width inside both edges, less a gap of 5, is halved into two columns; the second one
    // starts after the first column and the gap.
    EXPECT_EQ(m->labelarr[3]->Frame().X(), E + (300 - 2 * E - 5) / 2 + 5);
}

}  // namespace

namespace {

TEST_F(BaseInfoViewTest, OwnStockButtonFollowsTheListsAndTheMode) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    // The setting is on and the shipped stock layout has no extra column, so the button is
    // allowed; it is still only created by the first snapshot.
    ASSERT_TRUE(v->m_bzxgflag);
    // No snapshot yet: no button.
    EXPECT_EQ(v->ViewWithTag(EQimBaseInfoView::kTagZxgImage), nullptr);
    v->showBase(Snap(10, 10.5f), v->m_gglb, v->m_zqlb);
    auto* pImage = dynamic_cast<QimNSImageView*>(v->ViewWithTag(EQimBaseInfoView::kTagZxgImage));
    ASSERT_NE(pImage, nullptr);
    EXPECT_FALSE(pImage->IsHidden());
    EXPECT_TRUE(v->m_bsubviewflag);
    // The list is asked instead of assumed, so the test holds whether or not this stock happens to
    // be in it.
    const bool bInList = Hub().IsRealInZxg("600000", 1);
    tk::TRef<tk::CImage> want =
        QimSkinImages::GetQimSkinImg2("QimCore", bInList ? "ggcancel" : "ggadd");
    ASSERT_TRUE(want);
    // The same picture (the skin cache may hand out another copy).
    ASSERT_TRUE(pImage->Image());
    const tk::CImage& got = *pImage->Image();
    ASSERT_EQ(got.PixelWidth(), want->PixelWidth());
    EXPECT_TRUE(std::equal(got.Pixels(), got.Pixels() + got.PixelWidth() * got.PixelHeight(),
                           want->Pixels()));
    EXPECT_EQ(pImage->Frame().Width(), 16);
    // Header-only: hidden whatever else holds.
    Hub().GetCustomSetting()->setM_bxcssxsflag(1);
    // The button is hidden and not removed, so the image pointer taken earlier can still be used.
    v->OnSubViewZxg();
    EXPECT_TRUE(pImage->IsHidden());
    EXPECT_TRUE(v->ViewWithTag(EQimBaseInfoView::kTagZxgClick)->IsHidden());
}

TEST_F(BaseInfoViewTest, ShippedLayoutsCoverTheClassesAndTheirValues) {
    tk::TRef<EQimBaseInfoView> v = Make(1, "600000");
    EQimSinHqInfo s = Snap(10, 10.5f);
    // The fields filled here feed items that would otherwise come out empty, such as the bid
    // volume of item 23.
    s.buyP = s.sellP = {"10.490000"};
    s.buyV = s.sellV = {"100"};
    s.belonghy = 1;
    s.zkts = 3;
    s.J_jzc = 2;
    const CValue hy = Hub().GetGgHyDict();
    for (const char* c : {"AGG", "BGG", "KCB", "CYB", "JYSZS", "BKZS", "HYBKZS", "ABOTHER",
                          "ZQOTHER", "FUND", "JYSJJ", "HKGG", "MGGG", "QQGG"}) {
        SCOPED_TRACE(c);
        QimGgPzxxList list = Hub().GetGgPzxxDict(c);
        ASSERT_TRUE(list);
        // One view serves all classes: showValue goes by the class set here, while the items come
        // from the hub's list for it.
        v->m_gglb = c;
        v->m_zqlb = std::string(c) == "ZQOTHER" ? "ZQOTHER" : "NONE";
        // Without an underlying price the option items stay empty and would fail the check below.
        v->SetBdPrice(2.8f);
        s.setcode = 0;
        s.gpname = "50ETF购";
        for (const auto& item : *list) {
            // Every column id is one the panel knows: a text for a snapshot
            // with data (the industry name comes from the dictionary).
            const std::optional<std::string> text = v->showValue(*item, s);
            // Asserted before the text is dereferenced on the next line.
            ASSERT_TRUE(text.has_value()) << item->index();
            // This is the check that catches an unknown column id: showValue answers a key such as
            // 9999 with an empty text.
            EXPECT_FALSE(text->empty()) << item->index();
        }
    }
    // Every line of business of the generated market has a name and a board.
    for (int k = 1; k <= 12; ++k) {
        char key[16];
        std::snprintf(key, sizeof(key), "T%04i", k);
        EXPECT_FALSE(hy.Get(key).AsText().empty()) << key;
        EXPECT_EQ(hy.Get(std::string(key) + "_code").AsText(), std::to_string(880300 + k));
    }
}

}  // namespace
