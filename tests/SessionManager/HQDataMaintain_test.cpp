// The quote maintenance service on the real engine against quote_peer:
// repeats of the current security's quote requests answered from kept data
// (and the requests that must still reach the server), push mode with its
// subscription rows, merged pushes and the switch to refresh mode, the
// refresh modes' own requests, malformed pushes consumed without effect,
// and the list views' push subscriptions and forwarded pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "SessionManager/HQDataMaintain.h"
#include "SessionManager/HQRecords.h"
#include "platform/Clock.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/peers/common/TestBytes.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;
using testbytes::FloatAt;
using testbytes::QuoteRequest;
using testbytes::U16At;

constexpr int64_t kWallNow = 1700000000;  // FakeClockScope's wall time

int LocalDateOf(int64_t t) {
    time_t tt = static_cast<time_t>(t);
    struct tm tmv {};
    localtime_r(&tt, &tmv);
    return (tmv.tm_year + 1900) * 10000 + (tmv.tm_mon + 1) * 100 + tmv.tm_mday;
}

// A delivered message with what the views read of it.
struct Delivered {
    int nKind = 0;
    std::string strBody;
    std::string strData;  // JobDataString
};

class HQDataMaintainTest : public CoreRoadTest {
protected:
    // Peer, core (with the system configuration) and a logged-in quote
    // session; the service.
    void Start(const std::string& scenario, const std::string& syscfg) {
        StartPeer("cluster 1\n" + scenario);
        RegisterHQServices(&m_core);  // as the bridge does before the start
        StartCore(syscfg);
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        m_pSession->SetOpt("TimingReConn", 0);
        LogIn(m_pSession);
        m_pSvc =
            dynamic_cast<CHQDataMaintainSvr*>(m_core.CreateService(nullptr, "HQDataMaintainSvr"));
        ASSERT_NE(m_pSvc, nullptr);
        m_taken.clear();
    }
    static std::string Syscfg(const std::string& mode) {
        return "{\"Public\":{\"UseHQDataMaintain\":1},\"HQ\":{" +
               (mode.empty() ? std::string() : "\"HQMaintainMode\":" + mode) + "}}";
    }
    // The scenario's security with today's date (of the fake or real clock).
    static std::string Stock(int64_t tNow) {
        return "stock 1 600000 now=10.5 close=10 open=10.1 high=10.6 low=9.9 vol=1000 "
               "minutes=20 firstminute=570 ticks=30 bars=5 date=" +
               std::to_string(LocalDateOf(tNow)) + "\n";
    }

    // Sends a redirect and waits for its answer message: the answer body.
    std::string Ask(int nFunction, const std::string& body, const char* pszData = nullptr) {
        IJob* pJob = Redirect(m_pSession, nFunction, body);
        EXPECT_NE(pJob, nullptr);
        if (pJob == nullptr) return std::string();
        if (pszData != nullptr) pJob->Set("JobDataString", pszData);
        EXPECT_EQ(m_pSession->SendJob(pJob), 0);
        pJob->Release();
        return NextAnswer();
    }
    // The next quote answer (local notifications pass by as answers too).
    std::string NextAnswer() {
        TakenMsg answer;
        while (WaitMsg(m_pSession, SMK_JobAnswer, &answer)) {
            if (answer.strClass == "CTAJob_Redirect") return answer.strBody;
        }
        ADD_FAILURE() << "no quote answer";
        return std::string();
    }
    // Requests for the function and security that reached the peer.
    int Reached(int nFunction, int nMarket = 1, const char* pszCode = "600000") {
        const std::string head = QuoteRequest(static_cast<uint16_t>(nFunction),
                                              static_cast<int16_t>(nMarket), pszCode, 26);
        int n = 0;
        for (const peer::JournalEntry& e : m_peer.Journal())
            if (e.body.find(head) != std::string::npos) ++n;
        return n;
    }
    std::vector<peer::JournalRow> Rows() { return m_peer.Rows(); }
    bool WaitRows(size_t nCount) {
        return WaitUntil([&] { return m_peer.Rows().size() >= nCount; });
    }
    std::string KeptHQInfo(const char* pszCode = "600000", int nMarket = 1) {
        const CMaintainDataPtr pStock = m_pSvc->FindStock(pszCode, nMarket);
        if (pStock == nullptr) return std::string();
        TClibArray<BYTE> a;
        const int n = pStock->GetHQInfo(a);
        return std::string(reinterpret_cast<const char*>(a.GetData()), n);
    }
    template <class Fn>
    auto WithStock(Fn fn) {
        const CMaintainDataPtr pStock = m_pSvc->FindStock("600000", 1);
        EXPECT_NE(pStock.Get(), nullptr);
        return fn(pStock.Get());
    }
    // Takes delivered messages of the session (pushes and answers) for
    // their job data strings.
    std::vector<Delivered> TakeDelivered() {
        std::vector<Delivered> out;
        ISessionManager* pManager = m_core.GetSessionManager();
        for (;;) {
            SessionMsg msg{};
            msg.nKind = 0;
            pManager->PopMsg(&msg);
            if (msg.nKind == 0) break;
            Delivered d;
            d.nKind = msg.nKind;
            if (msg.pJob != nullptr) {
                const char* psz = nullptr;
                msg.pJob->Get("JobDataString", &psz);
                d.strData = psz != nullptr ? psz : "";
                const BYTE* p = nullptr;
                int n = 0;
                msg.pJob->Get("Body", &p, &n);
                if (p != nullptr) d.strBody.assign(reinterpret_cast<const char*>(p), n);
                msg.pJob->Release();
            }
            out.push_back(d);
        }
        return out;
    }

    // A last quote request answered: the answers of the requests the timers
    // sent have left the engine's queue before the core stops.
    void TearDown() override {
        if (m_pSession != nullptr && m_pSvc != nullptr && !HasFatalFailure()) {
            Ask(4650, QuoteRequest(4650, 0, "000099", 42));
            Drain();
        }
        CoreRoadTest::TearDown();
    }

    ISession* m_pSession = nullptr;
    CHQDataMaintainSvr* m_pSvc = nullptr;
};

std::string Ticks(int nCount, int nDate = 0) {
    std::string r = QuoteRequest(4655, 1, "600000", 46);
    testbytes::PutU32(&r, 26, static_cast<uint32_t>(nDate));
    testbytes::PutU16(&r, 34, static_cast<uint16_t>(nCount));
    return r;
}
std::string Minutes(int nDate = 0) {
    std::string r = QuoteRequest(4653, 1, "600000", 40);
    testbytes::PutU32(&r, 26, static_cast<uint32_t>(nDate));
    return r;
}

// A list view's wants: market 1 for 600000, 0 for the others.
std::string List(const std::vector<std::string>& codes) {
    std::string s = "[";
    for (const std::string& c : codes)
        s += (s.size() > 1 ? "," : "") + std::string("{\"CODE\":\"") + c + "\",\"SC\":\"" +
             (c == "600000" ? "1" : "0") + "\",\"LX\":2}";
    return s + "]";
}

TEST_F(HQDataMaintainTest, WithoutTheSwitchNothingIsKept) {
    Start(Stock(time(nullptr)), "{\"Public\":{}}");
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    EXPECT_EQ(m_pSvc->GetOpt("SubsrcibeNum"), 0);
    EXPECT_EQ(m_pSvc->GetOpt("IfSubscribeStock", "600000,1"), 1);
    const std::string comb = QuoteRequest(4650, 1, "600000", 42);
    EXPECT_EQ(Ask(4650, comb), Ask(4650, comb));
    EXPECT_EQ(Reached(4650), 2);
}

TEST_F(HQDataMaintainTest, RepeatsAreAnsweredFromKeptDataAndTheRestReachesTheServer) {
    Start(Stock(time(nullptr)), Syscfg(""));
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    EXPECT_EQ(m_pSvc->GetOpt("SubsrcibeNum"), 1);
    EXPECT_EQ(m_pSvc->GetOpt("IfSubscribeStock", "600000,1"), 0);
    EXPECT_EQ(m_pSvc->GetOpt("IfCurPageStock", "600000,1"), 0);
    EXPECT_EQ(m_pSvc->GetOpt("GetCurSetCode"), 1);

    // An answer marked as coming from the answer cache is never kept.
    Ask(4653, Minutes(), "{\"CacheFlag\":\"1\"}");
    EXPECT_EQ(Reached(4653), 1);

    const std::string comb = QuoteRequest(4650, 1, "600000", 42);
    const std::string first = Ask(4650, comb);
    ASSERT_EQ(first.size(),
              static_cast<size_t>(CombHQLength(reinterpret_cast<const BYTE*>(first.data()))));
    const std::string minutes = Ask(4653, Minutes());
    const std::string ticks = Ask(4655, Ticks(20));
    EXPECT_EQ(Reached(4650), 1);
    EXPECT_EQ(Reached(4653), 2);
    EXPECT_EQ(Reached(4655), 1);

    // The repeats never reach the peer and carry the kept bytes.
    EXPECT_EQ(Ask(4650, comb), first);
    EXPECT_EQ(Ask(4653, Minutes()), minutes);
    EXPECT_EQ(Ask(4655, Ticks(20)), ticks);
    // Fewer ticks than kept: the newest ones under the kept head.
    const std::string five = Ask(4655, Ticks(5));
    ASSERT_EQ(five.size(), 39u + 5 * 18);
    EXPECT_EQ(U16At(five, 29), 5);
    EXPECT_EQ(five.substr(39), ticks.substr(39 + 15 * 18, 5 * 18));
    EXPECT_EQ(Reached(4650), 1);
    EXPECT_EQ(Reached(4653), 2);
    EXPECT_EQ(Reached(4655), 1);

    struct Case {
        const char* pszName;
        int nFunction;
        std::string body;
        const char* pszData;
    } const cases[] = {
        {"cache request", 4650, comb, "{\"CacheReq\":\"1\"}"},
        {"no update", 4650, comb, "{\"NoUpdate\":1}"},
        {"minutes of another day", 4653, Minutes(20231010), nullptr},
        {"ticks of another day", 4655, Ticks(20, 20231010), nullptr},
        {"100 ticks", 4655, Ticks(100), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const int nBefore = Reached(c.nFunction);
        Ask(c.nFunction, c.body, c.pszData);
        EXPECT_EQ(Reached(c.nFunction), nBefore + 1);
    }
    // 99 ticks come from kept data.
    const int nTicks = Reached(4655);
    Ask(4655, Ticks(99));
    EXPECT_EQ(Reached(4655), nTicks);

    // The kept data of the option readers; a small buffer learns the length.
    BYTE small[16];
    int nLen = sizeof small;
    EXPECT_EQ(m_pSvc->GetOpt("GetHQInfo", reinterpret_cast<const BYTE*>(comb.data()), small, &nLen),
              0);
    EXPECT_EQ(nLen, static_cast<int>(first.size()));

    // Another security's combined quote is not kept.
    m_pSvc->SetOpt("UnSubscribeStock", "600000", 1);
    EXPECT_EQ(m_pSvc->GetOpt("SubsrcibeNum"), 0);
    EXPECT_EQ(m_pSvc->GetOpt("IfCurPageStock", "600000,1"), 1);
    Ask(4650, comb);
    EXPECT_EQ(Reached(4650), 4);
}

TEST_F(HQDataMaintainTest, MismatchedCombinedQuoteIsSwallowedAndNotKept) {
    Start(Stock(time(nullptr)) + "fault 4650 1 600000 set=1:02 times=1\n", Syscfg(""));
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    const std::string comb = QuoteRequest(4650, 1, "600000", 42);
    IJob* pJob = Redirect(m_pSession, 4650, comb);
    ASSERT_EQ(m_pSession->SendJob(pJob), 0);
    pJob->Release();
    // The next one reaches the peer: nothing was kept; only its answer
    // arrives.
    ASSERT_TRUE(WaitUntil([&] { return Reached(4650) == 1; }));
    const std::string good = Ask(4650, comb);
    EXPECT_EQ(Reached(4650), 2);
    EXPECT_EQ(good, KeptHQInfo());
    Drain();
    int nAnswers = 0;
    for (const TakenMsg& m : m_taken)
        nAnswers += m.nKind == SMK_JobAnswer && m.strClass == "CTAJob_Redirect" ? 1 : 0;
    EXPECT_EQ(nAnswers, 1);
}

TEST_F(HQDataMaintainTest, PushModeSubscribesMergesAndFallsBackToRefresh) {
    FakeClockScope& clock = FakeClock();
    Start(Stock(kWallNow), Syscfg("2"));
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    Ask(4650, QuoteRequest(4650, 1, "600000", 42));
    EXPECT_TRUE(Rows().empty());  // no ticks kept yet
    Ask(4653, Minutes());
    Ask(4655, Ticks(20));
    ASSERT_TRUE(WaitRows(1));
    std::vector<peer::JournalRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Get("CODE"), "600000");
    EXPECT_EQ(rows[0].Get("SC"), "1");
    EXPECT_EQ(rows[0].Get("LX"), "2");
    EXPECT_EQ(rows[0].Get("OperType"), "1");
    EXPECT_EQ(rows[0].Get("PushType"), "3");
    // Asked again within 55 s: not sent.
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);

    // A push with more volume is merged: a derived tick of 100 hands.
    ASSERT_EQ(m_peer.Command("push * quote market=1 code=600000 now=10.8 vol=1100"), "ok 1");
    ASSERT_TRUE(WaitUntil([&] {
        const std::string a = KeptHQInfo();
        return a.size() > 124 && FloatAt(a, 96 + 28) == 10.8f;
    }));
    const std::string ticks = Ask(4655, Ticks(99));
    ASSERT_EQ(U16At(ticks, 29), 21);
    EXPECT_EQ(testbytes::U32At(ticks, 39 + 20 * 18 + 8), 100u);
    EXPECT_EQ(FloatAt(ticks, 39 + 20 * 18 + 4), 10.8f);

    // A push with Now 0 keeps the kept Now; malformed pushes change nothing.
    const std::string before = KeptHQInfo();
    for (const char* pszPush : {"push * quote market=1 code=600000 vol=5000 length=60",
                                "push * queue market=1 code=600000 bids=5,5,5 length=41"}) {
        SCOPED_TRACE(pszPush);
        ASSERT_EQ(m_peer.Command(pszPush), "ok 1");
    }
    // The barrier: a good queue push, kept once the malformed ones are gone.
    ASSERT_EQ(m_peer.Command("push * queue market=1 code=600000 bid=10.7 bids=3"), "ok 1");
    ASSERT_TRUE(WaitUntil([&] {
        return WithStock([](CMaintainData* p) {
                   TClibArray<BYTE> q;
                   return p->GetQueue(q);
               }) == 42;
    }));
    EXPECT_EQ(KeptHQInfo(), before);
    EXPECT_EQ(m_pSvc->GetOpt("SubsrcibeNum"), 1);

    // With a push every 9 seconds the subscription is renewed once its
    // 60 seconds are over, and only then.
    for (int i = 0; i < 7; ++i) {
        const int nVol = 1200 + i;
        ASSERT_EQ(m_peer.Command("push * quote market=1 code=600000 vol=" + std::to_string(nVol)),
                  "ok 1");
        ASSERT_TRUE(WaitUntil([&] {
            const std::string a = KeptHQInfo();
            return a.size() > 136 && testbytes::U32At(a, 96 + 36) == static_cast<uint32_t>(nVol);
        }));
        clock.Advance(9);
        m_core.RunMainTimers();
        if (i < 6) {
            EXPECT_EQ(Rows().size(), 1u) << "after " << 9 * (i + 1) << " s";
        }
    }
    ASSERT_TRUE(WaitRows(2));
    EXPECT_EQ(Rows().back().Get("OperType"), "1");
    EXPECT_EQ(WithStock([](CMaintainData* p) { return p->GetMode(); }), 2);

    // 11 seconds without a push: refresh mode, the minute and tick requests
    // sent again, the subscription cancelled.
    const int nMinutes = Reached(4653);
    const int nTicks = Reached(4655);
    clock.Advance(11);
    m_core.RunMainTimers();
    EXPECT_EQ(WithStock([](CMaintainData* p) { return p->GetMode(); }), 0);
    ASSERT_TRUE(WaitUntil([&] { return Reached(4653) == nMinutes + 1; }));
    ASSERT_TRUE(WaitUntil([&] { return Reached(4655) == nTicks + 1; }));
    ASSERT_TRUE(WaitRows(3));
    rows = Rows();
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back().Get("OperType"), "0");
    EXPECT_EQ(rows.back().Get("CODE"), "600000");
    // The refresh timer now asks for the quote record every 2 seconds.
    const int nRefresh = Reached(4680);
    clock.Advance(3);
    m_core.RunMainTimers();
    EXPECT_TRUE(WaitUntil([&] { return Reached(4680) == nRefresh + 1; }));
}

TEST_F(HQDataMaintainTest, APushTwoHandsBelowTheKeptVolumeSwitchesToRefresh) {
    FakeClock();
    Start(Stock(kWallNow), Syscfg("2"));
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    Ask(4650, QuoteRequest(4650, 1, "600000", 42));
    Ask(4655, Ticks(20));
    ASSERT_TRUE(WaitRows(1));
    ASSERT_EQ(m_peer.Command("push * quote market=1 code=600000 vol=998"), "ok 1");
    EXPECT_TRUE(
        WaitUntil([&] { return WithStock([](CMaintainData* p) { return p->GetMode(); }) == 0; }));
}

TEST_F(HQDataMaintainTest, ARefusedSubscriptionSwitchesToRefresh) {
    FakeClock();
    Start(Stock(kWallNow) + "call FastHQ.Subscribe ix=-5\n", Syscfg("2"));
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    Ask(4650, QuoteRequest(4650, 1, "600000", 42));
    Ask(4655, Ticks(20));
    ASSERT_TRUE(WaitRows(1));
    EXPECT_TRUE(
        WaitUntil([&] { return WithStock([](CMaintainData* p) { return p->GetMode(); }) == 0; }));
}

struct RefreshCase {
    const char* pszMode;
    int nFunction;
    int nAdvance;
};

class HQRefreshModeTest : public HQDataMaintainTest,
                          public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(HQRefreshModeTest, SendsItsOwnRequests) {
    const RefreshCase& c = GetParam();
    FakeClockScope& clock = FakeClock();
    Start(Stock(kWallNow), Syscfg(c.pszMode));
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    Ask(4650, QuoteRequest(4650, 1, "600000", 42));
    const int nBefore = Reached(c.nFunction);
    clock.Advance(c.nAdvance);
    m_core.RunMainTimers();
    EXPECT_TRUE(WaitUntil([&] { return Reached(c.nFunction) > nBefore; }));
}

// Mode 0 (and 5, read as 0): the quote record every refresh tick and the
// combined quote every 10 s; mode 1: the combined quote every 2 s.
INSTANTIATE_TEST_SUITE_P(Modes, HQRefreshModeTest,
                         ::testing::Values(RefreshCase{"0", 4680, 2}, RefreshCase{"5", 4680, 2},
                                           RefreshCase{"1", 4650, 3}, RefreshCase{"0", 4650, 11}));

struct ClockCase {
    const char* pszName;
    int nDate;  // 0: the server's local date
    int nTime;
    int nOffset;
};

// 10:00 of the market's day (UTC+8) on the core's clock; the server 100 s
// ahead.
constexpr int64_t kClockLocal = 1699920000 + 2 * 3600;

class HQClockTest : public HQDataMaintainTest, public ::testing::WithParamInterface<ClockCase> {
protected:
    HQClockTest() : m_clock(1000.0, kClockLocal * 1000) {
        m_pOld = platform::SetCurrentClock(&m_clock);
    }
    ~HQClockTest() override { platform::SetCurrentClock(m_pOld); }

    platform::CFakeClock m_clock;
    platform::IClock* m_pOld;
};

TEST_P(HQClockTest, TheMarketClockComesFromTheServerTimeAndTheSnapshot) {
    const ClockCase& c = GetParam();
    const int nDate = c.nDate != 0 ? c.nDate : LocalDateOf(kClockLocal + 100);
    Start("servertime " + std::to_string(kClockLocal + 100) + "\nstock 1 600000 now=10 date=" +
              std::to_string(nDate) + " time=" + std::to_string(c.nTime) + "\n",
          Syscfg(""));
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    Ask(4650, QuoteRequest(4650, 1, "600000", 42));
    EXPECT_EQ(m_pSvc->GetClockOffset(), c.nOffset);
}

INSTANTIATE_TEST_SUITE_P(Snapshots, HQClockTest,
                         ::testing::Values(
                             // The snapshot of another day: the server's offset.
                             ClockCase{"another day", 20231010, 100110, 100},
                             // Today's snapshot within a minute of the server's time: its time.
                             ClockCase{"today", 0, 100110, 70},
                             // Today's, but more than 59 s behind: the server's offset.
                             ClockCase{"today, late snapshot", 0, 100000, 100}));

TEST_F(HQDataMaintainTest, ListViewsSubscribeTheirDifferencesAndGetTheirPushes) {
    FakeClockScope& clock = FakeClock();
    Start(Stock(kWallNow) + "stock 0 000001 now=12\nstock 0 000002 now=13\nstock 0 000003 now=14\n",
          Syscfg("1"));
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    Ask(4650, QuoteRequest(4650, 1, "600000", 42));  // the service takes its session
    // Two lists within a second: one request after the second.
    m_pSvc->SetOpt("MoreSubscribeStock", "List1", List({"000001", "000002"}).c_str());
    m_core.RunMainTimers();
    m_pSvc->SetOpt("MoreSubscribeStock", "List1", List({"000002", "000003", "600000"}).c_str());
    m_pSvc->SetOpt("MoreSubscribeStock", "List10", List({"000002"}).c_str());
    clock.Advance(2);
    m_core.RunMainTimers();
    ASSERT_TRUE(WaitRows(2));
    std::vector<peer::JournalRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);  // 000002 once, 000003; never the current security
    EXPECT_EQ(rows[0].nRequest, rows[1].nRequest);
    EXPECT_EQ(m_peer.Command("subscribed"), "ok 000002,0 000003,0");
    EXPECT_EQ(rows[0].Get("PushType"), "1");

    // List1 moves to 000001 and 000002: 000003 cancelled, 000001 added;
    // List10's want of 000002 is its own.
    m_pSvc->SetOpt("MoreSubscribeStock", "List1", List({"000001", "000002"}).c_str());
    clock.Advance(2);
    m_core.RunMainTimers();
    ASSERT_TRUE(WaitRows(4));
    EXPECT_EQ(m_peer.Command("subscribed"), "ok 000001,0 000002,0");
    // A push of 000002 reaches both views with their ids; the push itself
    // goes no further. (Answers to the refresh timer's requests may come
    // meanwhile.)
    TakeDelivered();
    ASSERT_EQ(m_peer.Command("push * quote market=0 code=000002 now=13.5"), "ok 1");
    std::vector<Delivered> delivered;
    ASSERT_TRUE(WaitUntil([&] {
        for (const Delivered& d : TakeDelivered())
            if (d.nKind != SMK_JobAnswer) delivered.push_back(d);
        return delivered.size() >= 2;
    }));
    std::vector<std::string> views;
    for (const Delivered& d : delivered) {
        EXPECT_EQ(d.nKind, SMK_Push);
        std::string data = d.strData;
        data.erase(std::remove(data.begin(), data.end(), ' '), data.end());
        views.push_back(data);
    }
    EXPECT_EQ(views,
              (std::vector<std::string>{"{\"ViewID\":\"List1\"}", "{\"ViewID\":\"List10\"}"}));

    // Dropping 000002 from List1 writes nothing: List10 still wants it.
    const size_t nKept = Rows().size();
    m_pSvc->SetOpt("MoreSubscribeStock", "List1", List({"000001"}).c_str());
    clock.Advance(2);
    m_core.RunMainTimers();
    Ask(4650, QuoteRequest(4650, 1, "600000", 42));  // after the timer's request, if any
    EXPECT_EQ(Rows().size(), nKept);
    m_pSvc->SetOpt("MoreSubscribeStock", "GGVIEW1", List({"000009"}).c_str());
    EXPECT_EQ(m_pSvc->GetOpt("IfCurPageStock", "000009,0"), 0);
    EXPECT_EQ(m_pSvc->GetOpt("IfCurPageStock", "000001,0"), 1);

    // A new login writes every sent subscription again.
    const size_t nRows = Rows().size();
    m_pSvc->OnSessionLoginSuccess(m_pSession);
    ASSERT_TRUE(WaitRows(nRows + 2));
    rows = Rows();
    EXPECT_EQ(rows.back().Get("OperType"), "1");

    // A 500-security list is subscribed row by row.
    std::vector<std::string> many;
    for (int i = 0; i < 500; ++i)
        many.push_back(std::to_string(300000 + i));
    m_pSvc->SetOpt("MoreSubscribeStock", "ListBig", List(many).c_str());
    clock.Advance(2);
    m_core.RunMainTimers();
    ASSERT_TRUE(WaitRows(nRows + 2 + 500));
    EXPECT_EQ(Rows().back().Get("CODE"), "300499");
}

// A row as "CODE,OperType,PushType" with where it arrived (same or other
// host than the first row).
std::vector<std::string> RowTexts(const std::vector<peer::JournalRow>& rows, size_t nFrom,
                                  int nFirstListener) {
    std::vector<std::string> out;
    for (size_t i = nFrom; i < rows.size(); ++i)
        out.push_back((rows[i].nListener == nFirstListener ? "old " : "new ") +
                      rows[i].Get("CODE") + "," + rows[i].Get("OperType") + "," +
                      rows[i].Get("PushType"));
    std::sort(out.begin(), out.end());
    return out;
}

// The service moved to another client: every sent subscription cancelled
// on the old session, the current security given up (its own row
// cancelled), and the list views' subscriptions written again on the new
// session, which the service then uses.
TEST_F(HQDataMaintainTest, SetCurClientMovesTheSubscriptionsToTheNewSession) {
    FakeClockScope& clock = FakeClock();
    Start("cluster 2\n" + Stock(kWallNow) + "stock 0 000001 now=12\nstock 0 000002 now=13\n",
          Syscfg("2"));
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    Ask(4650, QuoteRequest(4650, 1, "600000", 42));
    Ask(4653, Minutes());
    Ask(4655, Ticks(20));
    ASSERT_TRUE(WaitRows(1));  // the current security's own row
    m_pSvc->SetOpt("MoreSubscribeStock", "List1", List({"000001", "000002"}).c_str());
    clock.Advance(2);
    m_core.RunMainTimers();
    ASSERT_TRUE(WaitRows(3));
    std::vector<peer::JournalRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    const int nOld = rows[0].nListener;
    EXPECT_EQ(RowTexts(rows, 0, nOld),
              (std::vector<std::string>{"old 000001,1,1", "old 000002,1,1", "old 600000,1,3"}));

    ISession* pSecond = NewSession("HQSession2", 0, "2");
    ASSERT_NE(pSecond, nullptr);
    pSecond->SetOpt("TimingReConn", 0);
    LogIn(pSecond);
    ASSERT_EQ(m_pSvc->SetOpt("SetCurClient", ClientOf(pSecond)), 0);
    ASSERT_TRUE(WaitRows(8));
    rows = Rows();
    EXPECT_EQ(rows.size(), 8u);
    EXPECT_EQ(RowTexts(rows, 3, nOld),
              (std::vector<std::string>{"new 000001,1,1", "new 000002,1,1", "old 000001,0,1",
                                        "old 000002,0,1", "old 600000,0,3"}));
    EXPECT_EQ(m_pSvc->GetOpt("SubsrcibeNum"), 0);
    EXPECT_EQ(m_pSvc->FindStock("600000", 1).Get(), nullptr);
    EXPECT_EQ(m_pSvc->TakeHQSession().Get(), pSecond);
    m_pSession = pSecond;  // the teardown's last request goes where the service is
}

// A real second login of the service's session (the peer drops the
// connection, the session logs in again): kept data waits for fresh
// answers and the list views' subscriptions are written again.
TEST_F(HQDataMaintainTest, ASecondLoginClearsKeptDataAndSubscribesTheListsAgain) {
    FakeClockScope& clock = FakeClock();
    Start(Stock(kWallNow) + "stock 0 000001 now=12\n", Syscfg(""));
    m_pSvc->SetOpt("SubscribeStock", "600000", 1, 2);
    const std::string comb = QuoteRequest(4650, 1, "600000", 42);
    Ask(4650, comb);
    Ask(4650, comb);
    EXPECT_EQ(Reached(4650), 1);
    m_pSvc->SetOpt("MoreSubscribeStock", "List1", List({"000001"}).c_str());
    clock.Advance(2);
    m_core.RunMainTimers();
    ASSERT_TRUE(WaitRows(1));

    EXPECT_EQ(m_peer.Command("drop *"), "ok 1");
    ASSERT_TRUE(WaitMsg(m_pSession, SMK_Reconnected));
    EXPECT_EQ(Rows().size(), 1u);  // nothing written before the login
    m_pSession->CommitLoginSuccess();
    ASSERT_TRUE(WaitState(m_pSession, SS_Working));
    ASSERT_TRUE(WaitRows(2));
    const std::vector<peer::JournalRow> rows = Rows();
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.back().Get("CODE"), "000001");
    EXPECT_EQ(rows.back().Get("OperType"), "1");
    EXPECT_NE(rows.back().nRequest, rows.front().nRequest);
    EXPECT_EQ(m_peer.Command("subscribed"), "ok 000001,0");
    // The kept answer is stale after the login: the repeat reaches the peer.
    Ask(4650, comb);
    EXPECT_EQ(Reached(4650), 2);
}

}  // namespace
