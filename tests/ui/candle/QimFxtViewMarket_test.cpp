// The candlestick container end to end against quote_peer's generated
// market: every period and adjustment brings the peer's bars into the
// chart, the older-bars road pages back to the first of the 250 day bars
// and stops, the live bar follows the market five minutes on, and the MA and
// MACD panes equal the same formulas computed here from the bars. The
// expected bars are read from the peer's answer journal at the answer's
// offsets, never through the container's reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "tests/ui/candle/FxtMarketFixture.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "tests/ui/quote/PeerHosts.h"
#include "ui/candle/QimFxtView.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

using namespace fxtmarket;

TEST_F(FxtMarketTest, EveryPeriodAndAdjustmentFromThePeersMarket) {
    StartMarket();
    tk::TRef<QimFxtView> p = MakeFxt();
    EQimFxtView& v = *p->m_efxt;
    p->InitWithGGInfos(ListOf(Secu(1, "999999", "上证指数")));
    AwaitAnswer(0, v);

    struct Case {
        int32_t nPeriod, nMul;
        bool bHundreds;
    };
    const Case cases[] = {{0, 1, false}, {1, 1, false}, {2, 1, false}, {3, 1, false},
                          {4, 1, false}, {5, 1, true},  {6, 1, true},  {7, 1, false},
                          {8, 3, false}, {9, 5, false}, {10, 1, true}, {11, 1, true}};
    for (const Case& c : cases)
        for (int32_t nFq : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "period " << c.nPeriod << " fq " << nFq);
            const size_t nBefore = peer.ChannelAnswers(4654).size();
            v.periodIndex = c.nPeriod;
            v.m_nmulnum = c.nMul;
            v.cleanDataAndZb();
            v.setfqFlagx(nFq);
            ASSERT_TRUE(p->FetchFxtInfo());
            const std::string body = AwaitAnswer(nBefore, v);
            const int16_t n = CountOf(body);
            ASSERT_GT(n, 0);
            ASSERT_EQ(v.m_AnalyseData.size(), static_cast<size_t>(n));
            EXPECT_EQ(At<uint16_t>(peer.ChannelRequests(4654).back().body, 26), c.nPeriod);
            for (const size_t i : {size_t{0}, static_cast<size_t>(n - 1)}) {
                const WireBar w = BarOf(body, i);
                const Analyse_Unit& u = v.m_AnalyseData[i];
                EXPECT_EQ(u.date, w.nDate) << i;
                EXPECT_EQ(u.time, w.nTime) << i;
                EXPECT_EQ(u.openp, w.fOpen) << i;
                EXPECT_EQ(u.closep, w.fClose) << i;
                EXPECT_FLOAT_EQ(u.volumn, c.bHundreds ? w.fVolume * 100 : w.fVolume) << i;
            }
        }
}

TEST_F(FxtMarketTest, OlderBarsPageBackToTheFirstDayThenStop) {
    StartMarket();
    tk::TRef<QimFxtView> p = MakeFxt();
    EQimFxtView& v = *p->m_efxt;
    p->InitWithGGInfos(ListOf(Secu(1, "999999", "上证指数")));
    const std::string first = AwaitAnswer(0, v);
    ASSERT_GT(CountOf(first), 0);
    // Pages of 100 (five of 20) from the newest until the first day, then
    // an empty page.
    v.m_PerReadNum = 20;
    v.m_DrawNum = 20;
    std::vector<int16_t> expected;
    for (int nLeft = 250 - CountOf(first); nLeft > 0; nLeft -= 100)
        expected.push_back(static_cast<int16_t>(std::min(nLeft, 100)));
    expected.push_back(0);
    std::vector<int16_t> pages;
    for (size_t k = 0; k < expected.size(); ++k) {
        const size_t nBefore = peer.ChannelAnswers(4654).size();
        const size_t nHeld = v.m_AnalyseData.size();
        const int32_t nOldest = v.m_AnalyseData.front().date;
        const size_t nRequests = peer.ChannelRequests(4654).size();
        ASSERT_TRUE(p->SendOlderBars());
        ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4654).size() > nRequests; }));
        const peer::JournalEntry r = peer.ChannelRequests(4654).back();
        EXPECT_EQ(At<uint32_t>(r.body, 30), nHeld) << "start: the bars held";
        const std::string body = AwaitAnswer(nBefore, v, nHeld, k + 1 == expected.size());
        pages.push_back(CountOf(body));
        if (CountOf(body) > 0) {
            EXPECT_EQ(v.m_AnalyseData.front().date, BarOf(body, 0).nDate);
            EXPECT_EQ(v.m_AnalyseData[static_cast<size_t>(CountOf(body))].date, nOldest)
                << "the page lies before the bars held";
        }
        EXPECT_EQ(v.m_ReadNum, static_cast<int32_t>(v.m_AnalyseData.size()));
    }
    EXPECT_EQ(pages, expected);
    EXPECT_GE(pages.size(), 2u);
    ASSERT_EQ(v.m_AnalyseData.size(), 250u);
    for (size_t i = 1; i < v.m_AnalyseData.size(); ++i)
        ASSERT_LT(v.m_AnalyseData[i - 1].date, v.m_AnalyseData[i].date) << i;
    // No further request of its own after the empty page.
    const size_t nRequests = peer.ChannelRequests(4654).size();
    Settle(200);
    EXPECT_EQ(peer.ChannelRequests(4654).size(), nRequests);

    // The panes through the engine against MA and MACD computed here.
    const tag_INDEXINFO* pMa = v.m_tcalc->FindFormula(0, "MA");
    const tag_INDEXINFO* pMacd = v.m_tcalc->FindFormula(0, "MACD");
    ASSERT_NE(pMa, nullptr);
    ASSERT_NE(pMacd, nullptr);
    v.m_ntopzbindex = pMa->nIndexNo;
    v.m_nbotzbindex = pMacd->nIndexNo;
    ASSERT_TRUE(v.calZBFromTcalc());
    const size_t n = v.m_AnalyseData.size();
    ASSERT_EQ(v.m_ZbDataTop.size(), n);
    ASSERT_EQ(v.m_ZbData.size(), n);
    std::vector<double> close(n);
    for (size_t i = 0; i < n; ++i)
        close[i] = v.m_AnalyseData[i].closep;
    auto Near = [](double a, double b) { return std::fabs(a - b) <= 1e-3 * std::fabs(b) + 1e-3; };
    const int anMa[] = {5, 10, 20, 60};
    for (size_t L = 0; L < 4; ++L) {
        const size_t N = static_cast<size_t>(anMa[L]);
        double fSum = 0;
        for (size_t i = 0; i < n; ++i) {
            fSum += close[i];
            if (i >= N) fSum -= close[i - N];
            if (i + 1 < N) continue;
            const float f = v.m_ZbDataTop[i].GetValue(static_cast<int32_t>(L + 1));
            ASSERT_TRUE(Near(f, fSum / static_cast<double>(N))) << "MA" << N << " at " << i;
        }
    }
    // DIF = EMA12 - EMA26, DEA = EMA9 of DIF, MACD = 2 (DIF - DEA); each
    // EMA starting at its first value.
    double e12 = close[0], e26 = close[0], dea = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            e12 = (2 * close[i] + 11 * e12) / 13;
            e26 = (2 * close[i] + 25 * e26) / 27;
        }
        const double dif = e12 - e26;
        dea = i == 0 ? dif : (2 * dif + 8 * dea) / 10;
        ASSERT_TRUE(Near(v.m_ZbData[i].GetValue(1), dif)) << "DIF at " << i;
        ASSERT_TRUE(Near(v.m_ZbData[i].GetValue(2), dea)) << "DEA at " << i;
        ASSERT_TRUE(Near(v.m_ZbData[i].GetValue(3), 2 * (dif - dea))) << "MACD at " << i;
    }
}

TEST_F(FxtMarketTest, TheLiveBarFollowsTheMarketFiveMinutesOn) {
    StartMarket();
    tk::TRef<QimFxtView> p = MakeFxt();
    EQimFxtView& v = *p->m_efxt;
    v.periodIndex = 0;  // five minutes
    p->InitWithGGInfos(ListOf(Secu(1, "999999", "上证指数")));
    const std::string first = AwaitAnswer(0, v);
    const int16_t n = CountOf(first);
    ASSERT_GT(n, 0);
    const WireBar last = BarOf(first, static_cast<size_t>(n - 1));
    EXPECT_EQ(v.m_AnalyseData.back().time, last.nTime);

    // Five minutes on the market; the refresh timer asks every 5 s, and a
    // loaded chart takes a refresh 10 s after the last one: its snapshot
    // only, the bars held staying.
    ASSERT_EQ(peer.Command("marketstep 300"), "ok");
    const size_t nHeld = v.m_AnalyseData.size();
    size_t nBefore = peer.ChannelAnswers(4654).size();
    for (int k = 0; k < 2; ++k) {
        loop.Clock().Advance(5);
        ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4654).size() > nBefore; }));
        nBefore = peer.ChannelAnswers(4654).size();
    }
    // The refresh answer the chart took: the one whose price it shows.
    std::string later;
    ASSERT_TRUE(Await([&] {
        for (const peer::JournalEntry& e : peer.ChannelAnswers(4654)) {
            const int16_t k = CountOf(e.body);
            const WireBar b = k > 0 ? BarOf(e.body, static_cast<size_t>(k - 1)) : WireBar();
            if (k > 0 && b.nTime > last.nTime && b.fClose == v.currInfo.nowP) later = e.body;
        }
        return !later.empty();
    }));
    const int16_t nLater = CountOf(later);
    const WireBar now = BarOf(later, static_cast<size_t>(nLater - 1));
    const uint32_t nTime = At<uint32_t>(later, kHead + kRow * static_cast<size_t>(nLater) + 60);
    EXPECT_EQ(v.m_AnalyseData.size(), nHeld);

    // The live update by the snapshot's clock opens the peer's newest
    // 5-minute bar with the snapshot's price.
    ASSERT_TRUE(v.refreshAnalyse(v.currInfo, v.currInfo.hqdate, static_cast<int32_t>(nTime / 10000),
                                 static_cast<int32_t>(nTime / 100 % 100)));
    EXPECT_EQ(v.m_AnalyseData.back().time, now.nTime);
    EXPECT_EQ(v.m_AnalyseData.back().closep, now.fClose);
    EXPECT_EQ(v.m_AnalyseData.size(), nHeld + 1);
}

}  // namespace

namespace {

// The answer of the period asked for (its header's period field).
std::string AnswerOfPeriod(const std::vector<peer::JournalEntry>& answers, uint16_t nPeriod) {
    for (auto it = answers.rbegin(); it != answers.rend(); ++it)
        if (At<uint16_t>(it->body, 24) == nPeriod && CountOf(it->body) > 0) return it->body;
    return {};
}

TEST_F(FxtMarketTest, ADroppedConnectionKeepsTheBars) {
    StartMarket();
    tk::TRef<QimFxtView> p = MakeFxt();
    EQimFxtView& v = *p->m_efxt;
    p->InitWithGGInfos(ListOf(Secu(1, "999999", "上证指数")));
    const std::string first = AwaitAnswer(0, v);
    const std::vector<Analyse_Unit> held = v.m_AnalyseData;

    // The connection drops instead of answering: the chart keeps its bars.
    ASSERT_EQ(peer.Command("zstfault 4654 status=-2 times=1"), "ok");
    const size_t nRequests = Requests(4654).size();
    ASSERT_TRUE(p->FetchFxtInfo());
    ASSERT_TRUE(Await([&] { return Requests(4654).size() > nRequests; }));
    Settle(300);
    ASSERT_EQ(v.m_AnalyseData.size(), held.size());
    EXPECT_EQ(v.m_AnalyseData.back().date, held.back().date);
    EXPECT_EQ(v.m_AnalyseData.front().date, held.front().date);
}

// The latest price of an answer's quote block as the peer sent it.
float QuoteNowOf(const std::string& body) {
    return At<float>(body,
                     kHead + kRow * static_cast<size_t>(std::max<int16_t>(CountOf(body), 0)) + 80);
}

// Every fault form of the peer's 4654 answers, one after another on a chart
// that holds the day bars of 999999: the bars stay as they were; a status
// (silence, a body that does not inflate, a dropped connection) leaves the
// request's record, an answer refused (empty, another code or market)
// leaves the snapshot; the next request's answer reaches the chart again.
TEST_F(FxtMarketTest, EveryFaultFormKeepsTheBarsAndTheNextRequestRecovers) {
    StartMarket();
    tk::TRef<QimFxtView> p = MakeFxt();
    p->ProcessTimer(false);
    EQimFxtView& v = *p->m_efxt;
    p->InitWithGGInfos(ListOf(Secu(1, "999999", "上证指数")));
    p->ProcessTimer(false);
    AwaitAnswer(0, v);
    const std::vector<Analyse_Unit> held = v.m_AnalyseData;
    ASSERT_GT(held.size(), 100u);
    constexpr float kUntouched = -1;

    enum class EWait { kAnswer, kRequest, kTimeOut, kTwoAnswers };
    struct Case {
        const char* name;
        const char* fault;
        EWait wait;
        bool bRecordKept;  // a status: the answer never reached the parser
        bool bRefused;     // the snapshot stays
    };
    const Case cases[] = {
        {"silence", "status=0", EWait::kTimeOut, true, true},
        {"a body that does not inflate", "status=-1", EWait::kAnswer, true, true},
        {"a dropped connection", "status=-2", EWait::kRequest, true, true},
        {"an empty body", "empty", EWait::kAnswer, false, true},
        {"a body cut short", "cut=500", EWait::kAnswer, false, false},
        {"a body cut inside the head", "length=20", EWait::kAnswer, false, false},
        {"a count above the body", "count=3000", EWait::kAnswer, false, false},
        {"a negative count", "count=-5", EWait::kAnswer, false, false},
        {"another code", "code=000001", EWait::kAnswer, false, true},
        {"another market", "market=0", EWait::kAnswer, false, true},
        {"an answer delayed past the next request", "delay=1500", EWait::kTwoAnswers, false, false},
    };
    EComm* pComm = hosts->GetHqHostComm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(peer.Command(std::string("zstfault 4654 ") + c.fault + " times=1"), "ok");
        const size_t nAnswers = peer.ChannelAnswers(4654).size();
        const size_t nRequests = Requests(4654).size();
        const size_t nRecords = p->m_lsdatearr.Count();
        v.currInfo.nowP = kUntouched;
        ASSERT_TRUE(p->FetchFxtInfo());
        switch (c.wait) {
            case EWait::kAnswer:
                ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4654).size() > nAnswers; }));
                break;
            case EWait::kRequest:
                ASSERT_TRUE(Await([&] { return Requests(4654).size() > nRequests; }));
                break;
            case EWait::kTimeOut: {
                ASSERT_TRUE(Await([&] { return Requests(4654).size() > nRequests; }));
                const int32_t nTimeouts = pComm->ntimeoutnum();
                Advance(EComm::kJobTimeout + 1);
                ASSERT_TRUE(Await([&] { return pComm->ntimeoutnum() > nTimeouts; }));
                break;
            }
            case EWait::kTwoAnswers:
                // The next request goes out while the first is answered late.
                ASSERT_TRUE(p->FetchFxtInfo());
                ASSERT_TRUE(
                    Await([&] { return peer.ChannelAnswers(4654).size() >= nAnswers + 2; }));
                break;
        }
        Settle(200);
        ASSERT_EQ(v.m_AnalyseData.size(), held.size());
        for (size_t i = 0; i < held.size(); ++i)
            ASSERT_EQ(v.m_AnalyseData[i].date, held[i].date) << i;
        EXPECT_EQ(p->m_lsdatearr.Count(), nRecords + (c.bRecordKept ? 1 : 0));
        if (c.bRefused) {
            EXPECT_EQ(v.currInfo.nowP, kUntouched);
        }
        if (c.wait == EWait::kTwoAnswers) {
            EXPECT_EQ(v.currInfo.nowP, QuoteNowOf(peer.ChannelAnswers(4654).back().body));
        }

        // The next request: answered and taken.
        const size_t nNext = peer.ChannelAnswers(4654).size();
        v.currInfo.nowP = kUntouched;
        ASSERT_TRUE(p->FetchFxtInfo());
        ASSERT_TRUE(Await([&] {
            return peer.ChannelAnswers(4654).size() > nNext && v.currInfo.nowP != kUntouched;
        })) << "no answer after the fault";
        EXPECT_EQ(v.currInfo.nowP, QuoteNowOf(peer.ChannelAnswers(4654).back().body));
        EXPECT_EQ(v.m_AnalyseData.size(), held.size());
        EXPECT_EQ(p->m_lsdatearr.Count(), nRecords + (c.bRecordKept ? 1 : 0));
    }
}

TEST_F(FxtMarketTest, ALateAnswerOfAnotherPeriodIsNotTaken) {
    StartMarket();
    tk::TRef<QimFxtView> p = MakeFxt();
    EQimFxtView& v = *p->m_efxt;
    p->InitWithGGInfos(ListOf(Secu(1, "999999", "上证指数")));
    AwaitAnswer(0, v);

    // Weeks asked for and answered late, months asked for meanwhile: the
    // chart shows the months, the late weeks are not taken.
    ASSERT_EQ(peer.Command("zstfault 4654 delay=1500 times=1"), "ok");
    const size_t nBefore = peer.ChannelAnswers(4654).size();
    v.periodIndex = 5;
    v.cleanDataAndZb();
    v.setfqFlagx(0);
    ASSERT_TRUE(p->FetchFxtInfo());
    v.periodIndex = 6;
    v.cleanDataAndZb();
    v.setfqFlagx(0);
    ASSERT_TRUE(p->FetchFxtInfo());
    ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4654).size() >= nBefore + 2; }));
    Settle(300);
    const std::vector<peer::JournalEntry> answers = peer.ChannelAnswers(4654);
    const std::string months = AnswerOfPeriod(answers, 6);
    ASSERT_FALSE(AnswerOfPeriod(answers, 5).empty());
    ASSERT_FALSE(months.empty());
    ASSERT_EQ(v.m_AnalyseData.size(), static_cast<size_t>(CountOf(months)));
    EXPECT_EQ(v.m_AnalyseData.front().date, BarOf(months, 0).nDate);
    EXPECT_EQ(v.m_AnalyseData.back().date, BarOf(months, v.m_AnalyseData.size() - 1).nDate);
}

}  // namespace
