/*
 * Each test builds a panel through the fixture, hands it ticks or queue entries, draws it and
 * compares the recorded texts with the expected strings, colours and places. The texts come back
 * as one flat list in drawing order, so the checks find a row by counting: time, price, volume
 * and, where there is one, a mark. The tick tests share one panel set-up around a reference price
 * of 10.00, while the order queue test makes its own panel.
 */
#include <string>
#include <vector>

#include "tests/ui/intraday/FulltickFixture.h"

namespace {

constexpr double kListsWidth = 240;

// Fields not set here keep TickInfo's defaults; a test that needs nphflag or hkinoutflag sets it
// on the returned copy.
TickInfo Tick(int64_t nSecond, float fPrice, uint32_t nVolume, int32_t nInOut) {
    TickInfo t;
    t.second = nSecond;
    t.nowPrice = fPrice;
    t.nowVol = nVolume;
    t.inOutFlag = nInOut;
    return t;
}

class FulltickListsTest : public FulltickTest {
protected:
    // The tick page's panel: small tick-only layout in the vertical mode.
    tk::TRef<DataFulltickComponent> TickPanel(int16_t nMarket, const char* pszCode,
                                              double fHeight = 310) {
        tk::TRef<DataFulltickComponent> panel = MakePanel(kListsWidth, fHeight, 0);
        panel->bonlytickflag = true;
        panel->bsmallonlytickflag = true;
        panel->m_bqimvertmode = true;
        panel->mySetcode = nMarket;
        panel->m_zqdm = pszCode;
        // The reference for price colours: 10.10 is drawn rising, 9.90 falling and 10.00 level.
        panel->closep = 10.00F;
        return panel;
    }
    static double Font() { return Metrics().GGKPanKou_Font(); }
};

TEST_F(FulltickListsTest, MarksByMarketAndTheHongKongClass) {
    const tk::CColor up = UpDown(0), down = UpDown(1), level = UpDown(2);
    const tk::CColor vol = Colours().GGKPanKou_VolumeColor().value();
    // Without a colour of its own for large volumes, the plain volume colour is expected instead.
    const tk::CColor big = Colours().GGKPanKou_BigMountColor().value_or(vol);
    struct Mark {
        const char* pszText;  // null: no mark
        tk::CColor colour;
    };
    // marks runs parallel to ticks: marks[i] belongs to ticks[i], so both lists must have the same
    // length.
    struct Case {
        const char* pszName;
        int16_t nMarket;
        const char* pszCode;
        bool bIndex;
        std::vector<TickInfo> ticks;
        std::vector<Mark> marks;
    };
    // 15:10 with nphflag set expects "P"; the plain tick at 10:00 has the same direction 2 but no
    // flag, and expects no mark.
    TickInfo after = Tick(15 * 3600 + 10 * 60, 10.00F, 300, 2);
    after.nphflag = 1;
    const TickInfo plain = Tick(10 * 3600, 10.00F, 300, 2);
    // The copies are taken before hkinoutflag is set. hkSell therefore keeps inOutFlag 0, which
    // marks "B" in Shanghai, and its expected "S" can only come from hkinoutflag.
    TickInfo hkBuy = Tick(10 * 3600, 10.1F, 300, 0), hkSell = hkBuy, hkNone = hkBuy;
    hkSell.hkinoutflag = 1;
    hkNone.hkinoutflag = 2;
    hkNone.inOutFlag = 1;  // not read on the Hong Kong class
    const Case cases[] = {
        {"Shanghai",
         1,
         "600000",
         false,
         {Tick(34200, 10.10F, 499, 0), Tick(34260, 9.90F, 500, 1), after, plain},
         {{"B", up}, {"S", down}, {"P", level}, {nullptr, up}}},
        {"Hong Kong class",
         31,
         "00700",
         false,
         {hkBuy, hkSell, hkNone},
         {{"B", up}, {"S", down}, {nullptr, up}}},
        {"an index has no marks", 1, "000001", true, {Tick(34200, 10.1F, 5, 0)}, {{nullptr, up}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        tk::TRef<DataFulltickComponent> panel = TickPanel(c.nMarket, c.pszCode);
        panel->zsFlag = c.bIndex;
        panel->showTick(c.ticks);
        const std::vector<DrawnText> texts = Texts(Draw(*panel));
        // n is the next unread text. It moves by three for a tick without a mark and by four for
        // one with a mark, so the four Shanghai ticks use 4 * 3 + 3 = 15 texts.
        size_t n = 0;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            SCOPED_TRACE(i);
            const TickInfo& t = c.ticks[i];
            ASSERT_LT(n + 2, texts.size());
            EXPECT_EQ(texts[n].text, DataFulltickComponent::getTimeFromSecond(t.second));
            EXPECT_EQ(texts[n + 1].text, panel->PriceText(t.nowPrice));
            EXPECT_EQ(texts[n + 1].colour,
                      t.nowPrice > 10.0F ? up : (t.nowPrice < 10.0F ? down : level));
            // An index volume is written times 100, so 5 reads "500", yet it stays in the plain
            // colour. Plain digits suffice here because the volumes stay below 10000.
            EXPECT_EQ(texts[n + 2].text, std::to_string(c.bIndex ? t.nowVol * 100 : t.nowVol));
            // Large volumes of a Shanghai or Shenzhen share stand out.
            const bool bBig = c.nMarket == 1 && !c.bIndex && t.nowVol >= 500;
            EXPECT_EQ(texts[n + 2].colour, bBig ? big : vol);
            n += 3;
            if (c.marks[i].pszText == nullptr) continue;
            ASSERT_LT(n, texts.size());
            EXPECT_EQ(texts[n].text, c.marks[i].pszText);
            EXPECT_EQ(texts[n].colour, c.marks[i].colour);
            ++n;
        }
        // Catches surplus texts, such as a mark drawn on a last tick that should have none.
        EXPECT_EQ(n, texts.size());
    }
}

TEST_F(FulltickListsTest, VolumeTexts) {
    struct Case {
        int16_t nMarket;
        const char* pszCode;
        bool bIndex;
        uint32_t nVolume;
        const char* pszText;
    };
    // 99999999 stays in 万 and rounds up to 10000, since 亿 starts at 100000000. The index on market
    // 1 is multiplied by 100 first (12345 gives 1234500, "123万"), the one on market 47 is not. The
    // last case needs more than 32 bits: 4000000000 * 100 is 4000.0亿.
    const Case cases[] = {
        {1, "600000", false, 12345, "1万"},           {1, "000001", true, 12345, "123万"},
        {1, "600000", false, 99999999, "10000万"},    {1, "600000", false, 100000000, "1.0亿"},
        {1, "600000", false, 9999, "9999"},           {47, "IF2406", true, 12345, "1.2万"},
        {1, "000001", true, 4000000000U, "4000.0亿"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nVolume);
        tk::TRef<DataFulltickComponent> panel = TickPanel(c.nMarket, c.pszCode);
        panel->zsFlag = c.bIndex;
        panel->showTick({Tick(34200, 10, c.nVolume, 0)});
        const std::vector<DrawnText> texts = Texts(Draw(*panel));
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[2].text, c.pszText);
    }
}

TEST_F(FulltickListsTest, ListShowsTheLastTicksThatFit) {
    // Room for twelve rows of 15: the twelfth row's bottom lies within the
    // slack, the thirteenth's beyond it.
    const double fText = Height("1123", Font());
    const double fDrawing = 11 * 15 + 5 + fText + 2 - 6 + 10;
    // The panel is 5 higher than its drawing area, as with 145 for 140 below.
    tk::TRef<DataFulltickComponent> panel = TickPanel(1, "600000", fDrawing + 5);
    std::vector<TickInfo> ticks;
    for (int i = 0; i < 100; ++i)
        ticks.push_back(Tick(34200 + 60 * i, 10, 100, 0));
    panel->showTick(ticks);
    const std::vector<DrawnText> texts = Texts(Draw(*panel));
    // Every tick has direction 0 and so a "B", which makes four texts a row. Of the 100 ticks the
    // first 88 are left out: the top row is tick 88 at 10:58, the bottom one tick 99 at 11:09.
    ASSERT_EQ(texts.size(), 12u * 4);
    const double fShift = Metrics().GGKPanKou_MMPSpanLine() + 1.5;
    for (size_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(texts[4 * k].text,
                  DataFulltickComponent::getTimeFromSecond(34200 + 60 * (88 + k)));
        // The first row stands at 5; the later ones are all moved up by the same shift, which does
        // not add up from row to row.
        EXPECT_EQ(texts[4 * k].rect.Y(), static_cast<double>(k) * 15 + 5 - (k > 0 ? fShift : 0));
        EXPECT_EQ(texts[4 * k].rect.Height(), 15);
    }

    // Rows 15 high on a 140-high drawing area, 16 with a wide volume.
    tk::TRef<DataFulltickComponent> small = TickPanel(1, "600000", 145);
    small->showTick({Tick(34200, 10, 9999, 0)});
    EXPECT_EQ(Texts(Draw(*small)).front().rect.Height(), 15);
    // 10000 is the first volume written in 万. One such tick is enough to raise the height of the
    // first row too, whose own volume is 9999.
    small->showTick({Tick(34200, 10, 9999, 0), Tick(34260, 10, 10000, 0)});
    EXPECT_EQ(Texts(Draw(*small)).front().rect.Height(), 16);
}

TEST_F(FulltickListsTest, OrderQueueEntriesAndTotals) {
    tk::TRef<DataFulltickComponent> panel = MakePanel(kListsWidth, 310, 2);
    panel->bonlymmpQueue = true;
    panel->mySetcode = 1;
    panel->m_zqdm = "600000";
    // 53 entries: positions 0 to 49 hold 100 to 149 for the buy side, positions 50 to 52 hold 500,
    // 499 and 0 for the sell side.
    std::vector<int64_t> entries;
    for (int i = 0; i < 50; ++i)
        entries.push_back(100 + i);
    entries.push_back(500);
    entries.push_back(499);
    entries.push_back(0);
    mp_queue_ans ans;
    // More than the 50 positions of the buy side, so the drawing has to stop at 50 and not run on
    // into the sell entries.
    ans.buy1num = 120;
    ans.sell1num = 4;  // one more than the entries hold
    panel->showMmpQueue(entries, ans);
    const std::vector<DrawnText> first = Texts(Draw(*panel));
    const tk::CColor up = UpDown(0), down = UpDown(1), level = UpDown(2);
    const tk::CColor big =
        Colours().GGKPanKou_BigMountColor().value_or(Colours().GGKPanKou_VolumeColor().value());
    // Eight header texts, then four sell entries at 8 to 11, then fifty buy entries at 12 to 61.
    ASSERT_EQ(first.size(), 8u + 4 + 50);
    // Header: empty averages and totals, the totals level at first.
    EXPECT_EQ(first[0].text, "卖均");
    EXPECT_EQ(first[1].text, "");
    EXPECT_EQ(first[3].colour, level);
    // The sell side reads from position 50 on; "--" past the entries.
    const std::vector<std::string> sell = {first[8].text, first[9].text, first[10].text,
                                           first[11].text};
    // An entry of 0 is a real value and reads "0"; only the position past the end reads "--".
    EXPECT_EQ(sell, (std::vector<std::string>{"500", "499", "0", "--"}));
    EXPECT_EQ(first[8].colour, big);
    EXPECT_EQ(first[9].colour, down);
    EXPECT_EQ(first[10].colour, down);
    EXPECT_EQ(first[11].colour, down);
    // At most 50 buy entries, from position 0, in the rising colour.
    EXPECT_EQ(first[12].text, "100");
    EXPECT_EQ(first[12].colour, up);
    EXPECT_EQ(first.back().text, "149");

    // A sell total of 10, 12, 12, 11: rising, rising, rising, falling.
    const tk::CColor expected[] = {up, up, up, down};
    const uint32_t totals[] = {10, 12, 12, 11};
    // Each drawing is judged against the total of the one before, so the order of the totals
    // matters and the same panel must be kept. The repeated 12 keeps the rising colour and does
    // not go back to level.
    for (size_t i = 0; i < 4; ++i) {
        panel->m_selltotal = totals[i];
        const std::vector<DrawnText> texts = Texts(Draw(*panel));
        EXPECT_EQ(texts[3].text, " " + std::to_string(totals[i]));
        EXPECT_EQ(texts[3].colour, expected[i]) << i;
    }
}

}  // namespace
