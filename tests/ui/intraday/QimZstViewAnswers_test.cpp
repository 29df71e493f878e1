// The container's answers as quote_peer sends them: minutes and quote,
// statuses, empty days, the volume cap, counts beyond the body, another
// security, decimals, the multi-day rebuild, the call-auction chain, the
// index look-ups, and a container released with an answer in flight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/peers/common/IntradayAnswers.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QimCore.h"

using platform::CValue;

namespace {

class ZstAnswersTest : public ZstContainerTest {
protected:
    // A container showing 1/600000 once the scenario's lines hold; true
    // when the peer answered a 4653 for it and the answer had its time to
    // arrive.
    tk::TRef<QimZstView> ShowAfter(const std::vector<std::string>& lines) {
        EXPECT_EQ(peer.Command("zstclear"), "ok");
        for (const std::string& line : lines)
            EXPECT_EQ(peer.Command(line), "ok") << line;
        const size_t nBefore = peer.ChannelAnswers(4653).size();
        tk::TRef<QimZstView> p = MakeContainer();
        p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
        EXPECT_TRUE(Await([&] { return peer.ChannelAnswers(4653).size() > nBefore; }));
        Settle(200);
        return p;
    }
};

TEST_F(ZstAnswersTest, DayAnswersAsTheChartTakesThem) {
    StartPeer("");
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool bQuote;        // the view got a quote
        size_t nMinutes;    // the view's minutes
        int32_t nDecimals;  // of the quote block; -1: none (the quote as made)
        uint32_t nLastVol;  // of the last minute
    };
    const Case cases[] = {
        {"day with quote",
         {"zstday 1 600000 gen=62", "zstquote 1 600000 close=10 decimals=3"},
         true,
         62,
         3,
         161},
        {"no minutes: an empty day and the quote",
         {"zstday 1 600000 gen=0", "zstquote 1 600000 close=10"},
         true,
         0,
         2,
         0},
        {"volume cap",
         {"zstday 1 600000 m=570,10,10,3999999999 m=571,10,10,4000000000"},
         true,
         2,
         2,
         0},
        {"count beyond the body",
         {"zstday 1 600000 gen=5", "zstquote 1 600000 none", "zstfault 4653 count=32767"},
         true,
         5,
         -1,
         104},
        {"negative count",
         {"zstday 1 600000 gen=5", "zstquote 1 600000 none", "zstfault 4653 count=-1"},
         true,
         0,
         -1,
         0},
        {"decimals -3",
         {"zstday 1 600000 gen=3", "zstquote 1 600000 close=10 decimals=-3"},
         true,
         3,
         2,
         102},
        {"decimals 99",
         {"zstday 1 600000 gen=3", "zstquote 1 600000 close=10 decimals=99"},
         true,
         3,
         2,
         102},
        {"status -1", {"zstday 1 600000 gen=3", "zstfault 4653 status=-1"}, false, 0, 0, 0},
        {"empty body", {"zstday 1 600000 gen=3", "zstfault 4653 empty"}, false, 0, 0, 0},
        {"another code", {"zstday 1 600000 gen=3", "zstfault 4653 code=600001"}, false, 0, 0, 0},
        {"another market", {"zstday 1 600000 gen=3", "zstfault 4653 market=0"}, false, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tk::TRef<QimZstView> pZst = ShowAfter(k.lines);
        EQimZstView& v = *pZst->m_ezst;
        EXPECT_EQ(v.currInfo.has_value(), k.bQuote);
        ASSERT_EQ(v.m_MinuteData.size(), k.nMinutes);
        if (k.bQuote && k.nDecimals >= 0) {
            EXPECT_EQ(v.currInfo->xsflag, k.nDecimals);
            EXPECT_EQ(v.currInfo->dataPreMac, k.nDecimals);
            EXPECT_EQ(v.currInfo->gpcode.value_or(""), "600000");
        }
        // No minute of price 0 from bytes the body does not have.
        for (const Minute_Unit& m : v.m_MinuteData)
            EXPECT_GT(m.now, 0.0F);
        if (k.nMinutes > 0) {
            EXPECT_EQ(v.m_MinuteData.back().nowvol, k.nLastVol);
        }
    }
    // A status of 0 (no answer) leaves the chart as it was.
    tk::TRef<QimZstView> pZst = ShowAfter({"zstday 1 600000 gen=4"});
    ASSERT_EQ(pZst->m_ezst->m_MinuteData.size(), 4u);
    ASSERT_EQ(peer.Command("zstday 1 600000 gen=9"), "ok");
    ASSERT_EQ(peer.Command("zstfault 4653 status=-2"), "ok");
    pZst->OnRefZst();
    Settle(300);
    EXPECT_EQ(pZst->m_ezst->m_MinuteData.size(), 4u);
}

// A level-2 page of market 71 asks as 31; the answer carrying 31 is the
// page's own.
TEST_F(ZstAnswersTest, Level2MarketAnsweredAsSent) {
    StartPeer("zstday 31 00700 gen=6\n");
    auto* pCore = dynamic_cast<QimCore*>(ZstTestCore());
    ASSERT_NE(pCore, nullptr);
    std::shared_ptr<CustomSetting> pCustom = pCore->GetCustomSetting();
    const bool bOldL2 = pCore->m_bGgl2hqflag();
    const int8_t nOldBrkf = pCustom->bbrkfflag();
    pCore->setM_bGgl2hqflag(true);
    pCustom->setBbrkfflag(0);
    tk::TRef<QimZstView> pZst = MakeContainer();
    pZst->InitWithGGInfos(ListOf(Secu(71, "00700", "腾讯控股")));
    const bool bShown = Await([&] { return pZst->m_ezst->m_MinuteData.size() == 6; });
    pCore->setM_bGgl2hqflag(bOldL2);
    pCustom->setBbrkfflag(nOldBrkf);
    ASSERT_TRUE(bShown);
    peer::IntradayRequest r;
    ASSERT_FALSE(Requests(4653).empty());
    ASSERT_TRUE(peer::ReadIntradayRequest(Requests(4653)[0].body, &r));
    EXPECT_EQ(r.nMarket, 31);
}

// Index look-ups: 10000 under its own key, 10001 under the key of −4652
// (nothing), both read as the day of the security shown now.
TEST_F(ZstAnswersTest, IndexesAtTheCurrentDayLimit) {
    StartPeer("");
    tk::TRef<QimZstView> pZst = ShowAfter({"zstday 1 600000 gen=2"});
    peer::DayMinutes d;
    d.key = {1, "600000"};
    for (int i = 0; i < 7; ++i)
        d.minutes.push_back({peer::SessionMinute(static_cast<size_t>(i)), 11.0F, 11.0F, 10, 0, 0});
    HqResultData r;
    r.resultStat = 1;
    r.resultData = peer::DayMinutesAnswer(d);
    r.receiveLen = static_cast<int32_t>(r.resultData.size());
    for (int32_t nIndex : {10000, 10001}) {
        SCOPED_TRACE(nIndex);
        pZst->m_ezst->CleanScreen();
        pZst->OnReceiveData(4653, nIndex, r);
        EXPECT_EQ(pZst->m_ezst->m_MinuteData.size(), 7u);
        EXPECT_EQ(pZst->m_ezst->ndate, 0);
    }
}

// The multi-day answer rebuilt: a day length of 0 with 480 records gives
// two days; the day with close 0 goes first, the first two of the rest
// stay.
TEST_F(ZstAnswersTest, MultiDayRebuild) {
    StartPeer("");
    tk::TRef<QimZstView> pZst =
        ShowAfter({"zstfive 1 600000 day=20260612,0 day=20260611,10.4 day=20260610,10.3 "
                   "day=20260609,10.2 day=20260608,10.1 daylen=0 gen=480"});
    const size_t nBefore = peer.ChannelAnswers(4670).size();
    pZst->SwitchZst(true);
    pZst->OnRefZst();
    ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4670).size() > nBefore; }));
    ASSERT_TRUE(Await([&] { return pZst->m_ezst->m_MinuteData.size() == 480; }));
    // Packed fields, read by value.
    const mp_5zst_ans a = pZst->m_ezst->m_5zstans;
    // The view keeps the days oldest first, and a day of 240 minutes for
    // none named.
    EXPECT_EQ(int{a.recentnum}, 2);
    EXPECT_EQ(int{a.ldate[0]}, 20260610);
    EXPECT_EQ(int{a.ldate[1]}, 20260611);
    EXPECT_EQ(int{a.ldate[2]}, 0);
    EXPECT_FLOAT_EQ(float{a.fClose[0]}, 10.3F);
    EXPECT_EQ(int{a.num}, 480);
    EXPECT_EQ(int{a.jyminlen}, 240);
    EXPECT_STREQ(a.code, "600000");
    // The request took the view out of history mode.
    EXPECT_FALSE(pZst->m_ezst->m_bhisflag);
}

// A call-auction answer of another security ends the chain; one of the
// shown security leads on to the day's minutes.
TEST_F(ZstAnswersTest, CallAuctionChain) {
    StartPeer("");
    for (bool bOther : {true, false}) {
        SCOPED_TRACE(bOther ? "another security" : "the shown one");
        tk::TRef<QimZstView> pZst =
            ShowAfter({"zstday 1 600000 gen=3", "zstjhjj 1 600000 gen=4",
                       bOther ? "zstfault 4669 code=600001" : "zstfault 4669 clear"});
        const size_t nDays = Requests(4653).size();
        const size_t nAuction = peer.ChannelAnswers(4669).size();
        ASSERT_TRUE(pZst->FetchJhjjInfo(pZst->m_cur_fxzst_secu));
        ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4669).size() > nAuction; }));
        Settle(300);
        EXPECT_EQ(Requests(4653).size(), nDays + (bOther ? 0 : 1));
        EXPECT_EQ(pZst->m_ezst->m_JhjjData.size(), bOther ? 0u : 4u);
    }
}

// Released with the timer running and a request in flight: it leaves the
// channels' registries, the late answer reaches nothing and the clock
// moving asks for nothing more.
TEST_F(ZstAnswersTest, ReleasedWithAnAnswerInFlight) {
    StartPeer("zstday 1 600000 gen=3\nzstfault 4653 delay=400\n");
    AsyncRecver* pMain = hosts->GetHqHostComm()->areceiver();
    AsyncRecver* pExt = hosts->GetsfHqHostComm2()->areceiver();
    const size_t nMain = pMain->Count();
    const size_t nExt = pExt->Count();
    {
        tk::TRef<QimZstView> pZst = MakeContainer();
        EXPECT_EQ(pMain->Count(), nMain + 1);
        EXPECT_EQ(pExt->Count(), nExt + 1);
        EXPECT_TRUE(pZst->TimerRunning());
        pZst->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
        ASSERT_TRUE(Await([&] { return Requests(4653).size() == 1; }));
    }
    EXPECT_EQ(pMain->Count(), nMain);
    EXPECT_EQ(pExt->Count(), nExt);
    ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4653).size() == 1; }));
    Settle(300);
    loop.Clock().Advance(30);
    Settle(100);
    EXPECT_EQ(Requests(4653).size(), 1u);
}

}  // namespace
