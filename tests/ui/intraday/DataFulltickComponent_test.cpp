/*
 * Feeds order-book and tick panels through their intake methods and checks the state they keep,
 * the protective limit they work out and the messages they post. The fixture's MakePanel builds
 * each panel with a tick flag, which fixes the click areas it starts with. Order-form values enter
 * through UpdateZdxPrice and levels through showMmp; it is the levels that bring the limit message
 * to the page. Clock, market and futures tick texts come from static helpers checked against
 * tables. The intake test reuses its panels from step to step, so the order of its calls matters.
 */
#include "ui/intraday/DataFulltickComponent.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/ui/intraday/FulltickFixture.h"
#include "ui/config/CustomSetting.h"

namespace {

using platform::CValue;

// Flags 1 and 4 give the ten rows of a five-level book, 8 and 9 the twenty of a ten-level one, and
// 99 adds five order-form rows to the ten. Flag 0 has no rows but the more link; the remaining
// flags tried give neither.
TEST_F(FulltickTest, TickFlagChoosesTheClickAreasMadeAtCreation) {
    // The row counts below expect a volume area inside each row, and they are stated for this
    // setting switched on. The assertion stops the test early if the configuration differs.
    ASSERT_NE(ZstTestCore()->GetCustomSetting()->bmmpvolswitch(), 0);
    struct Case {
        int32_t nFlag;
        int nRows;
        bool bMoreLink;
    };
    const Case cases[] = {{0, 0, true},   {1, 10, false},  {4, 10, false}, {8, 20, false},
                          {9, 20, false}, {99, 15, false}, {2, 0, false},  {3, 0, false},
                          {5, 0, false},  {7, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFlag);
        tk::TRef<DataFulltickComponent> panel = MakePanel(200, 310, c.nFlag);
        int nRows = 0;
        for (const tk::TRef<tk::CView>& pView : panel->Subviews()) {
            // Subviews tagged below the first row are not rows; counting them would shift nRows,
            // which doubles as the offset of the next expected tag.
            if (pView->Tag() < DataFulltickComponent::kTagFirstRow) continue;
            // Counting up from the first tag checks order and gaps together: the third row found
            // must carry kTagFirstRow + 2.
            EXPECT_EQ(pView->Tag(), DataFulltickComponent::kTagFirstRow + nRows);
            // Each row carries its volume area 1000 higher.
            ASSERT_EQ(pView->Subviews().size(), 1u);
            EXPECT_EQ(pView->Subviews()[0]->Tag(), pView->Tag() + 1000);
            ++nRows;
        }
        EXPECT_EQ(nRows, c.nRows);
        EXPECT_EQ(static_cast<bool>(panel->m_morelabel), c.bMoreLink);
        EXPECT_EQ(panel->tickrect, tk::CRect(0, 5, 200, 305));
        // A value of -1 means no tooltip rectangle is registered; two decimals apply until data
        // brings others.
        EXPECT_EQ(panel->nbhxjtip1, -1);
        EXPECT_EQ(panel->dataPre, 2);
    }
}

// The order form's entries as the order-entry page hands them.
CValue OrderForm(int32_t nSide, float fZtj, float fDtj, int nRate1, int nRate2, int nUdunit,
                 double fRate) {
    CValue dict = CValue::Dictionary();
    dict.Set("BHXJFLAG", CValue::Integer(nSide));
    // The limit-up price goes in as text and the limit-down price as a number, so both forms are
    // read. A zero becomes "0.000000" and must count as no cap.
    dict.Set("ZTJ", CValue::Text(std::to_string(fZtj)));
    dict.Set("DTJ", CValue::Real(fDtj));
    dict.Set("KV_RANGERATE1", CValue::Integer(nRate1));
    dict.Set("KV_RANGERATE2", CValue::Integer(nRate2));
    dict.Set("JGLZ_UDUNIT", CValue::Integer(nUdunit));
    dict.Set("JGLZ_RATE", CValue::Real(fRate));
    return dict;
}

// The limit starts from the best opposite price, else from another known price, moves by the cage
// and is then held within the day's limits. A message goes out when the result differs from the
// limit held before.
TEST_F(FulltickTest, ProtectiveLimitPriceAndItsMessage) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* pszName;
        int16_t nMarket;
        const char* pszCode;
        // 1 buys and limits upwards, 2 sells and limits downwards, 0 leaves the limit alone.
        int32_t nSide;
        std::vector<MmpInfo> levels;
        float fNow, fClose;
        float fZtj, fDtj;
        // In the table nRate1 = 1 goes with a distance of nUdunit ticks and nRate2 = 1 with the
        // rate fRate.
        int nRate1, nRate2, nUdunit;
        double fRate;
        float fLimit;           // m_fbhxj afterwards
        const char* pszPosted;  // "WTJG" of the message, or none
    };
    const std::vector<MmpInfo> none;
    const std::vector<MmpInfo> book = {Level(10.01F, 100, 10.00F, 200)};
    const std::vector<MmpInfo> bidOnly = {Level(0, 0, 20.00F, 100)};
    // Worked rows: a buy at close 10 with 2 % gives 10 × 1.02 = 10.20, cut to 10.10 when that is
    // the limit-up price. From the ask 10.01 it is 10.2102, written 10.21. A sell from the bid
    // 10.00 gives 9.80, raised to 9.90 by the limit-down price. Fifty ticks of 0.01 make 10.50.
    // Beijing shares move 5 % although the form says 0.02. A close of 30000000 is 3000000000 even
    // in hundredths, past the signed 32-bit maximum of 2147483647.
    const Case cases[] = {
        {"buy, empty book, the close", 1, "600000", 1, none, 0, 10, 0, 0, 0, 0, 10, 0.02, 10.20F,
         "10.20"},
        {"capped by the limit-up price", 1, "600000", 1, none, 0, 10, 10.1F, 0, 0, 0, 10, 0.02,
         10.1F, "10.10"},
        {"buy from the best ask", 1, "600000", 1, book, 10, 9.5F, 0, 0, 0, 0, 10, 0.02, 10.21F,
         "10.21"},
        {"sell from the best bid", 1, "600000", 2, book, 10, 9.5F, 0, 0, 0, 0, 10, 0.02, 9.80F,
         "9.80"},
        {"sell raised to the limit-down price", 1, "600000", 2, book, 10, 9.5F, 0, 9.9F, 0, 0, 10,
         0.02, 9.9F, "9.90"},
        {"buy with only a bid", 1, "600000", 1, bidOnly, 0, 19, 0, 0, 0, 0, 10, 0.02, 20.40F,
         "20.40"},
        {"the cage rate", 1, "600000", 1, none, 0, 10, 0, 0, 0, 1, 10, 0.05, 10.50F, "10.50"},
        {"the cage distance in ticks", 1, "600000", 1, none, 0, 10, 0, 0, 1, 0, 50, 0.02, 10.50F,
         "10.50"},
        {"convertible bond in thousandths", 1, "113001", 2, none, 0, 100, 0, 0, 0, 0, 10, 0.02,
         98.0F, "98.00"},
        {"Beijing share up", 2, "430001", 1, none, 0, 10, 0, 0, 0, 0, 10, 0.02, 10.50F, "10.50"},
        {"Beijing share down", 2, "430001", 2, none, 0, 10, 0, 0, 0, 0, 10, 0.02, 9.50F, "9.50"},
        {"no side: the order form's value stays", 1, "600000", 0, none, 0, 10, 0, 0, 0, 0, 10, 0.02,
         1, nullptr},
        {"nothing to go by: the limit drops to 0", 1, "600000", 1, none, 0, 0, 0, 0, 0, 0, 10, 0.02,
         0, "0.00"},
        // Scaled beyond 32 bits, or not finite: no limit and no message.
        {"a price beyond 32 bits", 1, "600000", 1, none, 0, 30000000, 0, 0, 0, 0, 10, 0.02, 0,
         nullptr},
        {"an infinite ask",
         1,
         "600000",
         1,
         {Level(kInf, 1, 10, 1)},
         0,
         10,
         0,
         0,
         0,
         0,
         10,
         0.02,
         0,
         nullptr},
        {"an infinite bid on the sell side",
         1,
         "600000",
         2,
         {Level(10, 1, kInf, 1)},
         0,
         10,
         0,
         0,
         0,
         0,
         10,
         0.02,
         0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        tk::TRef<DataFulltickComponent> panel = MakePanel(200, 310, 1);
        MessagePage page;
        panel->vcdelegate = &page;
        panel->mySetcode = c.nMarket;
        panel->m_zqdm = c.pszCode;
        panel->closep = c.fClose;
        panel->nowp = c.fNow;
        CValue form = OrderForm(c.nSide, c.fZtj, c.fDtj, c.nRate1, c.nRate2, c.nUdunit, c.fRate);
        // An earlier limit the new one is compared with.
        form.Set("BHXJ", CValue::Real(1.0));
        // The form must come before the book: showMmp works with the side, caps and cage that this
        // call stores.
        panel->UpdateZdxPrice(form);
        EXPECT_TRUE(page.messages.empty());  // the order form's values alone post nothing
        panel->showMmp(c.levels, 2);
        // Tells apart two ways to reach 0: with no price at all the limit falls from 1 to 0 and is
        // posted as "0.00", while an unusable price gives 0 silently.
        EXPECT_FLOAT_EQ(panel->m_fbhxj, c.fLimit);
        if (c.pszPosted == nullptr) {
            EXPECT_TRUE(page.messages.empty());
            continue;
        }
        // Fatal on purpose, since the next line indexes the first message.
        ASSERT_EQ(page.messages.size(), 1u);
        const CValue& msg = page.messages[0];
        EXPECT_EQ(msg.Get("MSGTYPE").AsText(), "GGMMP_BHXJ");
        EXPECT_EQ(msg.Get("WTJG").AsText(), c.pszPosted);
        EXPECT_EQ(msg.Get("ZQCODE").AsText(), c.pszCode);
        EXPECT_EQ(msg.Get("ZQSETCODE").AsText(), std::to_string(c.nMarket));
        // The same book again: the limit did not move, nothing more is said.
        panel->showMmp(c.levels, 2);
        EXPECT_EQ(page.messages.size(), 1u);
    }
}

// Out-of-range decimals fall back to two and are not clamped to the nearest bound: 6 gives
// "10.50", not five places.
TEST_F(FulltickTest, DecimalsOutsideZeroToFiveWriteTwo) {
    struct Case {
        int32_t nDecimals;
        const char* pszText;
    };
    const Case cases[] = {{-3, "10.50"}, {99, "10.50"}, {6, "10.50"},
                          {1, "10.5"},   {3, "10.500"}, {5, "10.50000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nDecimals);
        tk::TRef<DataFulltickComponent> panel = MakePanel(200, 310, 1);
        panel->showMmp({}, c.nDecimals);
        EXPECT_EQ(panel->PriceText(10.5), c.pszText);
        // The tick side takes decimals the same way.
        tk::TRef<DataFulltickComponent> ticks = MakePanel(200, 310, 0);
        // UpdateXsflag is a separate way in for decimals, so the fallback has to hold there as
        // well as in showMmp.
        ticks->UpdateXsflag(c.nDecimals);
        EXPECT_EQ(ticks->PriceText(10.5), c.pszText);
    }
}

TEST_F(FulltickTest, ClockAndMarketTexts) {
    EXPECT_EQ(DataFulltickComponent::getTimeFromMinute(570), "09:30");
    EXPECT_EQ(DataFulltickComponent::getTimeFromMinute(605), "10:05");
    EXPECT_EQ(DataFulltickComponent::getTimeFromMinute(780), "13:00");
    // 1500 minutes is 25:00; the hour wraps at 24 and gives 01:00.
    EXPECT_EQ(DataFulltickComponent::getTimeFromMinute(1500), "01:00");
    EXPECT_EQ(DataFulltickComponent::getTimeFromSecond(34200), "09:30");
    // Seconds are cut off, not rounded: 15:02:59 stays 15:02.
    EXPECT_EQ(DataFulltickComponent::getTimeFromSecond(15 * 3600 + 2 * 60 + 59), "15:02");

    // Market codes map to four types, and codes without a type of their own, such as -1, land in
    // 103. The type later decides lot size and how many levels are shown.
    const std::pair<int16_t, int16_t> types[] = {
        {0, 100},  {1, 100},  {9, 100},  {58, 100}, {31, 101}, {71, 101}, {22, 101},
        {47, 102}, {13, 102}, {76, 102}, {2, 103},  {77, 103}, {-1, 103}, {12, 103}};
    for (const auto& [nMarket, nType] : types)
        EXPECT_EQ(DataFulltickComponent::getMarketTypeFromSetCode(nMarket), nType) << nMarket;

    struct Tick {
        int64_t nDif;
        int32_t nInOut;
        const char* pszText;
    };
    // The change in open interest is compared with the tick's volume first: ±10 on a volume of 10
    // means both sides opened or closed. Otherwise its sign picks the group and inOutFlag / 10000,
    // truncated towards zero, picks the side: -9999 gives 0, 19999 gives 1, and 30000 or -20000
    // fall to the neutral text.
    const Tick ticks[] = {{10, 0, "双开"},     {-10, 0, "双平"},    {0, 0, "多换"},
                          {0, 10000, "空换"},  {0, 20000, "换手"},  {3, -9999, "多开"},
                          {3, 19999, "空开"},  {3, 30000, "开仓"},  {-3, 5, "空平"},
                          {-3, 15000, "多平"}, {-3, -20000, "平仓"}};
    for (const Tick& t : ticks) {
        TickInfo tick;
        // Kept at 10 for the whole table, so that the first two rows alone equal the volume in
        // size.
        tick.nowVol = 10;
        tick.volinstock_dif = t.nDif;
        tick.inOutFlag = t.nInOut;
        EXPECT_EQ(DataFulltickComponent::GetQHTickDescription(tick, 47), t.pszText)
            << t.nDif << " " << t.nInOut;
    }
}

// Prices, the side and m_bzczflag belong to one security and must not leak into the next; the
// breed flags are worked out afresh from market and code together.
TEST_F(FulltickTest, SecuritySetUpZeroesPricesAndSetsBreedFlags) {
    struct Case {
        int16_t nMarket;
        const char* pszCode;
        bool bKcb, bCyb, bBj, bKzz, bIndex;
    };
    const Case cases[] = {
        {1, "688001", true, false, false, false, false},
        {0, "300750", false, true, false, false, false},
        {2, "430001", false, false, true, false, false},
        {1, "113001", false, false, false, true, false},
        {0, "399001", false, false, false, false, true},
        {1, "600000", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCode);
        tk::TRef<DataFulltickComponent> panel = MakePanel(200, 310, 1);
        // Non-zero values first, so that the zeros checked below can come from InitWithGGInfos
        // alone.
        panel->closep = panel->nowp = 5;
        panel->m_fbhxj = panel->m_fztj = 7;
        panel->m_nbhxjflag = 1;
        panel->m_bzczflag = 1;
        panel->m_njglz_udunit = 30;
        CValue info = CValue::Dictionary();
        info.Set("ZQCODE", CValue::Text(c.pszCode));
        // The market is handed over as text here, so the set-up has to read a number out of a
        // string.
        info.Set("ZQSETCODE", CValue::Text(std::to_string(c.nMarket)));
        CValue infos = CValue::Array();
        infos.Append(info);
        panel->InitWithGGInfos(infos);
        EXPECT_EQ(panel->closep, 0);
        EXPECT_EQ(panel->nowp, 0);
        EXPECT_EQ(panel->m_fbhxj, 0);
        EXPECT_EQ(panel->m_fztj, 0);
        EXPECT_EQ(panel->m_nbhxjflag, 0);
        EXPECT_EQ(panel->m_bzczflag, 0);
        EXPECT_EQ(panel->m_njglz_udunit, 30);  // the cage is kept
        EXPECT_EQ(panel->m_bkcbflag, c.bKcb);
        EXPECT_EQ(panel->m_bcybflag, c.bCyb);
        EXPECT_EQ(panel->m_bbjagflag, c.bBj);
        EXPECT_EQ(panel->m_bkzzflag, c.bKzz);
        EXPECT_EQ(panel->zsFlag, c.bIndex);
        // An empty list changes nothing.
        panel->closep = 3;
        // With no first entry there is no security to switch to, hence the close set just before
        // must survive.
        panel->InitWithGGInfos(CValue::Array());
        EXPECT_EQ(panel->closep, 3);
    }
}

TEST_F(FulltickTest, IntakeReplacesTheDataAndRedrawsByMode) {
    const std::vector<MmpInfo> book = {Level(10.01F, 100, 10.00F, 200), Level(10.02F, 1, 9.99F, 1)};
    // Three default ticks are enough, as the number kept is what gets compared.
    const std::vector<TickInfo> ticks(3);

    // A panel beside a chart: levels are kept for the next pass.
    tk::TRef<DataFulltickComponent> beside = MakePanel(200, 310, 1);
    // Cleared by hand before the call under test, otherwise a mark left from creation would hide
    // whether the call asks for a redraw.
    beside->SetNeedsDisplay(false);
    beside->showMmp(book, 3);
    EXPECT_EQ(beside->m_mmpData.size(), 2u);
    EXPECT_EQ(beside->dataPre, 3);
    EXPECT_FALSE(beside->NeedsDisplay());
    // Ticks on it drop the row click areas 1000 to 1009.
    beside->showTick(ticks);
    EXPECT_EQ(beside->m_tickData.size(), 3u);
    EXPECT_TRUE(beside->NeedsDisplay());
    EXPECT_EQ(beside->ViewWithTag(1000), nullptr);
    EXPECT_EQ(beside->ViewWithTag(1009), nullptr);
    // showTick2 empties the tick data, as showMmp2 does for the levels.
    beside->showTick2();
    EXPECT_TRUE(beside->m_tickData.empty());

    // An order-book-only panel redraws at once and ignores ticks.
    tk::TRef<DataFulltickComponent> alone = MakePanel(200, 310, 1);
    // This flag turns the panel into an order book alone: ticks are dropped, so the rows stay
    // available for clicks.
    alone->bonlymmpflag = true;
    alone->SetNeedsDisplay(false);
    alone->showMmp(book, 2);
    EXPECT_TRUE(alone->NeedsDisplay());
    alone->showTick(ticks);
    EXPECT_TRUE(alone->m_tickData.empty());
    EXPECT_NE(alone->ViewWithTag(1000), nullptr);
    // Clearing the levels still takes the decimals passed along.
    alone->showMmp2(4);
    EXPECT_TRUE(alone->m_mmpData.empty());
    EXPECT_EQ(alone->dataPre, 4);

    // The decimals held already: no redraw; others redraw a panel with ticks.
    beside->showTick(ticks);
    // Settles the decimals at 3 first, so the repeat after the flag is cleared is a true no-op.
    beside->UpdateXsflag(3);
    beside->SetNeedsDisplay(false);
    beside->UpdateXsflag(3);
    EXPECT_FALSE(beside->NeedsDisplay());
    beside->UpdateXsflag(1);
    EXPECT_TRUE(beside->NeedsDisplay());
    EXPECT_EQ(beside->dataPre, 1);

    // The queue only on a queue panel.
    mp_queue_ans ans;
    ans.buy1num = 2;
    beside->showMmpQueue({5, 6}, ans);
    EXPECT_TRUE(beside->m_mmpQueueData.empty());
    // The mode is looked at when the queue arrives. What came before the switch was discarded, so
    // the same queue is sent again.
    beside->bonlymmpQueue = true;
    beside->showMmpQueue({5, 6}, ans);
    EXPECT_EQ(beside->m_mmpQueueData, (std::vector<int64_t>{5, 6}));
    EXPECT_EQ(beside->m_Queueans.buy1num, 2);
    // Both halves of the queue data have to go together, the volumes and the answer with its
    // counts.
    beside->clearMmpQueue();
    EXPECT_TRUE(beside->m_mmpQueueData.empty());
    EXPECT_EQ(beside->m_Queueans.buy1num, 0);
}

}  // namespace
