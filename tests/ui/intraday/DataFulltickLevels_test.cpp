/*
 * Draws order-book panels into a recorder and checks the texts, colours and positions that come
 * out, together with the click areas placed by the same pass. Book makes a ladder of levels,
 * BookPanel a panel set to show the book alone, and showMmp hands over the levels before Draw lays
 * them out. Row frames, hidden rows and tooltip rectangles are results of drawing, so a test must
 * draw before it looks at them. Expected positions are computed from the fixture's text widths and
 * metrics, not written as pixels.
 */
#include <string>
#include <vector>

#include "tests/ui/intraday/FulltickFixture.h"

namespace {

using platform::CValue;

// With height 310 the drawing area runs from 5 to 305, which gives ten rows an even 30 each.
constexpr double kLevelsWidth = 200;
constexpr double kLevelsHeight = 310;
// Holds 10.02 already rounded to float, so the cast back in BookPanel loses nothing and the level
// at the close can compare as equal.
constexpr double kClose = 10.02F;

// Five levels around the close 10.02: asks 10.01 (below), 10.02 (equal),
// 10.03 ... (above); bids 10.00, 9.99 ... (below); volumes 100 × level.
std::vector<MmpInfo> Book(int nLevels) {
    // The first entry is level 1, nearest the spread. Level 5 comes to ask 10.05 with 500 and bid
    // 9.96 with 1000, which makes "1000" the widest volume of a five-level book. Zero levels give
    // an empty list.
    std::vector<MmpInfo> levels;
    for (int l = 1; l <= nLevels; ++l) {
        MmpInfo m;
        m.sellp = 10.00F + 0.01F * static_cast<float>(l);
        m.sellv = 100U * static_cast<unsigned>(l);
        m.buyp = 10.01F - 0.01F * static_cast<float>(l);
        m.buyv = 200U * static_cast<unsigned>(l);
        levels.push_back(m);
    }
    return levels;
}

class FulltickLevelsTest : public FulltickTest {
protected:
    // The tick flag must suit the number of levels, because it decides which rows exist: 1 makes
    // ten, 8 twenty, 99 fifteen.
    tk::TRef<DataFulltickComponent> BookPanel(int16_t nMarket, const char* pszCode,
                                              int32_t nTickflag = 1) {
        tk::TRef<DataFulltickComponent> panel = MakePanel(kLevelsWidth, kLevelsHeight, nTickflag);
        // Set before any data arrives, since showMmp and showTick act by this mode.
        panel->bonlymmpflag = true;
        panel->mySetcode = nMarket;
        panel->m_zqdm = pszCode;
        panel->closep = static_cast<float>(kClose);
        return panel;
    }
    static double Font() { return Metrics().GGKPanKou_Font(); }
    static double Edge() { return Metrics().GGKPanKou_Edge(); }
};

TEST_F(FulltickLevelsTest, FiveLevelsDrawnWithPriceAndVolumeColours) {
    // If two of the three colours were the same, a price coloured by the wrong branch would still
    // pass.
    ASSERT_NE(UpDown(0), UpDown(1));
    ASSERT_NE(UpDown(1), UpDown(2));
    tk::TRef<DataFulltickComponent> panel = BookPanel(1, "600000");
    panel->showMmp(Book(5), 2);
    // Volume or amount is chosen while drawing, so the flag may follow showMmp but has to come
    // before Draw. Setting it here keeps the test independent of the default.
    panel->m_bpkvolflag = true;
    const std::vector<DrawnText> texts = Texts(Draw(*panel));
    const tk::CColor txt = Colours().GGKPanKou_TxtColor().value();
    const tk::CColor vol = Colours().GGKPanKou_VolumeColor().value();
    const tk::CColor up = UpDown(0), down = UpDown(1), level = UpDown(2);
    struct Expect {
        const char* pszText;
        tk::CColor colour;
    };
    // Drawing goes from the top row down: asks 5 to 1, then bids 1 to 5, each as name, price,
    // volume. Colour follows the price against the close 10.02, not the side, so ask 10.01 is
    // drawn as down and ask 10.02 as level.
    const Expect expected[] = {
        {"卖五", txt},    {"10.05", up},   {"500", vol},   {"卖四", txt},   {"10.04", up},
        {"400", vol},     {"卖三", txt},   {"10.03", up},  {"300", vol},    {"卖二", txt},
        {"10.02", level}, {"200", vol},    {"卖一", txt},  {"10.01", down}, {"100", vol},
        {"买一", txt},    {"10.00", down}, {"200", vol},   {"买二", txt},   {"9.99", down},
        {"400", vol},     {"买三", txt},   {"9.98", down}, {"600", vol},    {"买四", txt},
        {"9.97", down},   {"800", vol},    {"买五", txt},  {"9.96", down},  {"1000", vol},
    };
    // Fatal, because the loop indexes expected by the position in texts.
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].text, expected[i].pszText);
        EXPECT_EQ(texts[i].colour, expected[i].colour);
    }
    // Names left, prices centred, volumes right.
    EXPECT_EQ(texts[0].nAlign, tk::kAlignLeft);
    EXPECT_EQ(texts[1].nAlign, tk::kAlignCenter);
    EXPECT_EQ(texts[2].nAlign, tk::kAlignRight);
}

// An amount is price × volume, times 100 where the volume counts lots, shown with three
// significant digits in units of 10,000 (万) or 100,000,000 (亿).
TEST_F(FulltickLevelsTest, AmountsInWanAndYi) {
    struct Case {
        int16_t nMarket;
        const char* pszCode;
        float fPrice;
        uint64_t nVolume;
        bool bVolumes;
        const char* pszText;  // the side's third text; null: none
    };
    // First row: 10.50 × 2000 × 100 = 2,100,000, that is 210万. Without lots it is 21,000, or
    // 2.10万. In the fourth, 10 × 200000 × 100 = 200,000,000 crosses into 亿 and gives 2.00亿.
    const Case cases[] = {
        {1, "600000", 10.50F, 2000, false, "210万"},   // type 100 counts lots of 100
        {2, "830001", 10.50F, 2000, false, "2.10万"},  // other types do not
        {1, "600000", 10.00F, 500, false, "50.0万"},
        {1, "600000", 10.00F, 200000, false, "2.00亿"},
        {1, "600000", 20.00F, 3000000, false, "60.0亿"},
        {1, "600000", 100.0F, 5000000, false, "500亿"},
        {1, "600000", 10.50F, 2300, true, "2300"},
        {1, "600000", 0, 2300, true, "2300"},    // no price: the volume alone
        {1, "600000", 0, 2300, false, nullptr},  // no price, no amount
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fPrice) + " " + std::to_string(c.nVolume));
        tk::TRef<DataFulltickComponent> panel = BookPanel(c.nMarket, c.pszCode);
        // The bid is left at zero price and volume, so its row adds nothing but its name.
        panel->showMmp({Level(c.fPrice, c.nVolume, 0, 0)}, 2);
        panel->m_bpkvolflag = c.bVolumes;
        const std::vector<std::string> texts = Strings(Texts(Draw(*panel)));
        // The ask's name, price (when there is one) and volume, then the
        // bid's name.
        std::vector<std::string> expected = {"卖一"};
        // A zero price is left out of the drawing altogether, not written as "0.00".
        if (c.fPrice > 0) expected.push_back(panel->PriceText(c.fPrice));
        if (c.pszText != nullptr) expected.push_back(c.pszText);
        expected.push_back("买一");
        EXPECT_EQ(texts, expected);
    }
}

// Clicks are resolved through these views, so their frames must match the rows as drawn and move
// when the layout changes.
TEST_F(FulltickLevelsTest, ClickAreasFollowTheRowsDrawn) {
    tk::TRef<DataFulltickComponent> panel = BookPanel(1, "600000");
    panel->showMmp(Book(5), 2);
    panel->m_bpkvolflag = true;
    Draw(*panel);
    // Rows of (305 - 5) / 10 from 5 + 3; the widest price "10.05" and volume
    // "1000" set the columns.
    const double r = 30, t = 8, fs = Font(), e = Edge();
    const double wl = Width("买一", fs), wp = Width("10.05", fs), wv = Width("1000", fs);
    // The space left after both edges and the three columns is split into two equal gaps; the
    // volume area then starts at its column and reaches the right border.
    const double g = (kLevelsWidth - 2 * e - wl - wp - wv) / 2;
    const double xv = e + wl + g + wp + g;
    for (int l = 1; l <= 5; ++l) {
        SCOPED_TRACE(l);
        tk::CView* pAsk = panel->ViewWithTag(999 + l);
        tk::CView* pBid = panel->ViewWithTag(1004 + l);
        ASSERT_NE(pAsk, nullptr);
        ASSERT_NE(pBid, nullptr);
        // Asks count upwards from the middle: level 1 lies at 4 × 30 + 8 = 128 and level 5 at 8.
        // Bid 1 lies at 5 × 30 + 8 + 4 = 162, the extra 4 leaving room between the two sides.
        EXPECT_EQ(pAsk->Frame(), tk::CRect(0, (5 - l) * r + t, kLevelsWidth, r));
        EXPECT_EQ(pBid->Frame(), tk::CRect(0, (l + 4) * r + t + 4, kLevelsWidth, r));
        // Volume areas are children of their row, hence y is 0 and the tag is the row's plus 1000.
        EXPECT_EQ(pAsk->ViewWithTag(1999 + l)->Frame(), tk::CRect(xv, 0, kLevelsWidth - xv, r));
        EXPECT_EQ(pBid->ViewWithTag(2004 + l)->Frame(), tk::CRect(xv, 0, kLevelsWidth - xv, r));
    }

    // Ten levels in one column: bids 1009 + L, rows of (305 - 6) / 20 from 5.
    tk::TRef<DataFulltickComponent> ten = BookPanel(1, "600000", 8);
    ten->bLevel2 = true;
    ten->showMmp(Book(10), 2);
    ten->m_bpkvolflag = true;
    const std::vector<std::string> texts = Strings(Texts(Draw(*ten)));
    ASSERT_EQ(texts.size(), 60u);
    EXPECT_EQ(texts.front(), "卖十");  // the top row
    EXPECT_EQ(texts[57], "买十");      // the bottom row
    // 14.95 per row, so bid 1 starts at 10 × 14.95 + 7 = 156.5. Its tag is 1010 here but 1005 in a
    // five-level book, since ten ask rows come first.
    const double r10 = 299.0 / 20;
    for (int l = 1; l <= 10; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(ten->ViewWithTag(999 + l)->Frame(),
                  tk::CRect(0, (10 - l) * r10 + 5, kLevelsWidth, r10));
        EXPECT_EQ(ten->ViewWithTag(1009 + l)->Frame(),
                  tk::CRect(0, (l + 9) * r10 + 5 + 2, kLevelsWidth, r10));
        EXPECT_EQ(ten->ViewWithTag(1009 + l)->ViewWithTag(2009 + l)->Frame().Y(), 0);
    }

    // Two columns: level 1 heads both, bids to the right of the middle.
    ten->m_bdraw10flag = true;
    const std::vector<DrawnText> columns = Texts(Draw(*ten));
    ASSERT_EQ(columns.size(), 60u);
    // Asks are still drawn from level 10 to 1 with three texts each, which puts ask 1 at 9 × 3 =
    // 27 and bid 1 right after it at 30.
    EXPECT_EQ(columns[27].text, "卖一");
    EXPECT_EQ(columns[30].text, "买一");
    EXPECT_EQ(columns[27].rect.X(), e / 2);
    EXPECT_EQ(columns[30].rect.X(), kLevelsWidth / 2 + e / 2);
    EXPECT_EQ(columns[27].rect.Y(), columns[30].rect.Y());
    EXPECT_EQ(ten->ViewWithTag(1010)->Frame().X(), kLevelsWidth / 2);

    // More than ten levels: only the line.
    ten->m_bdraw10flag = false;
    ten->showMmp(Book(11), 2);
    const tk::CDrawRecorder eleven = Draw(*ten);
    EXPECT_TRUE(Texts(eleven).empty());
    EXPECT_EQ(eleven.StringsOf("DrawPath").size(), 1u);
}

TEST_F(FulltickLevelsTest, FirstLevelOnlyMarketsHideTheOtherRows) {
    // Market 2 (type 103) shows level 1 alone, wherever five arrived.
    tk::TRef<DataFulltickComponent> panel = BookPanel(2, "830001");
    panel->showMmp(Book(5), 2);
    panel->m_bpkvolflag = true;
    Draw(*panel);
    // The texts are taken from a second pass, run when the first has already emptied the frames of
    // the hidden rows.
    const std::vector<std::string> texts = Strings(Texts(Draw(*panel)));
    EXPECT_EQ(texts, (std::vector<std::string>{"卖一", "10.01", "100", "买一", "10.00", "200"}));
    for (int l = 2; l <= 5; ++l) {
        auto* pAsk = dynamic_cast<NSLabelEx*>(panel->ViewWithTag(999 + l));
        ASSERT_NE(pAsk, nullptr);
        EXPECT_EQ(pAsk->Frame(), tk::CRect());
        EXPECT_EQ(pAsk->alpha(), 0);
        EXPECT_EQ(panel->ViewWithTag(1004 + l)->Frame(), tk::CRect());
    }
    // Level 1 keeps the place it has in a full book, at 128; the rows are not spread out to fill
    // the space.
    EXPECT_EQ(panel->ViewWithTag(1000)->Frame(), tk::CRect(0, 4 * 30 + 8, kLevelsWidth, 30));

    // Futures name their first levels apart.
    tk::TRef<DataFulltickComponent> futures = BookPanel(47, "IF2406");
    futures->showMmp(Book(5), 2);
    const std::vector<std::string> names = Strings(Texts(Draw(*futures)));
    EXPECT_EQ(names.front(), "卖出");
    // Index 3 is the next row's name after name, price and volume. With all five levels drawn, the
    // first name would belong to level 5.
    EXPECT_EQ(names[3], "买入");

    // Nothing arrived: the background and the lines only.
    tk::TRef<DataFulltickComponent> empty = BookPanel(1, "600000");
    const tk::CDrawRecorder drawn = Draw(*empty);
    EXPECT_TRUE(Texts(drawn).empty());
    EXPECT_EQ(drawn.StringsOf("FillRect").size(), 1u);
    EXPECT_EQ(drawn.StringsOf("DrawPath").size(), 2u);
}

// Follows the limit row through its life: tip set, rectangles registered by drawing, kept on a
// redraw, removed with the tip, and finally the row itself hidden.
TEST_F(FulltickLevelsTest, OrderFormRowsAndTheLimitRowToolTips) {
    tk::TRef<DataFulltickComponent> panel = BookPanel(1, "688001", 99);
    panel->nowp = 10.10F;
    CValue form = CValue::Dictionary();
    form.Set("ZTJ", CValue::Real(11.02));
    form.Set("DTJ", CValue::Real(9.02));
    form.Set("BHXJFLAG", CValue::Integer(1));
    form.Set("BHXJTIP", CValue::Text("保护限价"));
    panel->UpdateZdxPrice(form);
    // With flag 99 the tags 1010 to 1014 are close, last price, limit-up, limit-down and
    // protective limit, and 2014 is the volume area within the last.
    tk::CView* pRow = panel->ViewWithTag(1014);
    ASSERT_NE(pRow, nullptr);
    tk::CView* pVolume = pRow->ViewWithTag(2014);
    ASSERT_NE(pVolume, nullptr);
    EXPECT_EQ(pRow->ToolTip(), "保护限价");
    EXPECT_EQ(pVolume->ToolTip(), "保护限价");
    EXPECT_EQ(panel->nbhxjtip1, -1);  // registered by the drawing

    panel->showMmp(Book(5), 2);
    ASSERT_GT(panel->m_fbhxj, 0);
    const std::vector<std::string> texts = Strings(Texts(Draw(*panel)));
    // The last five rows have a name and a value but no volume, hence ten texts.
    const std::vector<std::string> form5(texts.end() - 10, texts.end());
    EXPECT_EQ(form5,
              (std::vector<std::string>{"昨收", "10.02", "现价", "10.10", "涨停", "11.02", "跌停",
                                        "9.02", "限价", panel->PriceText(panel->m_fbhxj)}));
    ASSERT_GE(panel->nbhxjtip1, 0);
    ASSERT_GE(panel->nbhxjtip2, 0);
    EXPECT_EQ(pRow->ToolTipRectCount(), 1);
    EXPECT_EQ(pVolume->ToolTipRectCount(), 1);
    std::string tip;
    int nTag = 0;
    // The registered rectangles cover the views themselves.
    const tk::CPoint inside{pRow->Bounds().Width() / 2, pRow->Bounds().Height() / 2};
    // Clears the view's own tip, so the answer below must come from the registered rectangle.
    pRow->SetToolTip("");
    ASSERT_TRUE(pRow->ToolTipAt(inside, &tip, &nTag));
    EXPECT_EQ(tip, "保护限价");
    EXPECT_EQ(nTag, panel->nbhxjtip1);

    // Drawn again: the same registrations.
    const int32_t nFirst = panel->nbhxjtip1;
    Draw(*panel);
    EXPECT_EQ(panel->nbhxjtip1, nFirst);
    EXPECT_EQ(pRow->ToolTipRectCount(), 1);

    // The tip goes: both registrations are removed.
    form.Set("BHXJTIP", CValue::Text(""));
    // Removal happens in this call without waiting for a drawing, and the tags return to -1 so
    // that a later tip can be registered afresh.
    panel->UpdateZdxPrice(form);
    EXPECT_EQ(panel->nbhxjtip1, -1);
    EXPECT_EQ(panel->nbhxjtip2, -1);
    EXPECT_EQ(pRow->ToolTipRectCount(), 0);
    EXPECT_EQ(pVolume->ToolTipRectCount(), 0);
    EXPECT_EQ(pVolume->ToolTip(), "");

    // A security off the board with no tip: the row does not show and its
    // click areas leave.
    panel->m_zqdm = "600000";
    panel->UpdateZdxPrice(form);
    panel->showMmp(Book(5), 2);
    const std::vector<std::string> plain = Strings(Texts(Draw(*panel)));
    EXPECT_EQ(plain.back(), "9.02");
    EXPECT_EQ(pRow->Frame(), tk::CRect());
}

}  // namespace
