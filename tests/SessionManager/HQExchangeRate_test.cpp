// The exchange rates against quote_peer: the fall-backs, the rates of the
// rate securities after a quote login, the source keys, the "111010"
// answer alone, a too-short rate answer, and one refresh per 1800 seconds
// across a restart ("LastRefresh" in "datacache.json").
#include <gtest/gtest.h>

#include <string>

#include "SessionManager/HQDataMaintain.h"
#include "SessionManager/LocalCfg.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/peers/common/TestBytes.h"

namespace {

using namespace qim::mobile;
using testbytes::QuoteRequest;

constexpr int64_t kWallNow = 1700000000;  // FakeClockScope's wall time
constexpr char kRates[] =
    "stock 10 111000 now=7.0\nstock 10 111010 now=7.8\nstock 101 HKDCNY now=0.91\n"
    "stock 38 5_RMBHK now=0.92\nstock 1 600000 now=10\n";

class ExchangeRateTest : public CoreRoadTest {
protected:
    // Peer, files, core; the service before any login.
    void Start(const std::string& scenario, const std::string& syscfg,
               const std::string& datacache = std::string()) {
        StartPeer("cluster 1\n" + scenario);
        if (!datacache.empty()) {
            ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json", datacache));
        }
        RegisterHQServices(&m_core);
        StartCore(syscfg);
        m_pSvc = dynamic_cast<CExchangeRateSvc*>(m_core.CreateService(nullptr, "ExchangeRateSvc"));
        ASSERT_NE(m_pSvc, nullptr);
    }
    float Rate() {
        float f = 0;
        EXPECT_EQ(m_pSvc->GetOpt("GetHK2RMBRate", &f), 0);
        return f;
    }
    // Logs the quote session in; a quote request after the login is the
    // barrier: the rate requests, if any, went before it.
    void LogInQuote() {
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        m_pSession->SetOpt("TimingReConn", 0);
        LogIn(m_pSession);
        qim::verav::IJob* pJob = Redirect(m_pSession, 4650, QuoteRequest(4650, 1, "600000", 42));
        ASSERT_EQ(m_pSession->SendJob(pJob), 0);
        pJob->Release();
        ASSERT_TRUE(WaitUntil([&] { return Reached("600000", 1) == 1; }));
        WaitQuoteAnswer();
    }
    // The answer of the last quote request: the answers before it have left
    // the engine's queue too, so that none is left there at the end.
    void WaitQuoteAnswer() {
        TakenMsg answer;
        while (WaitMsg(m_pSession, SMK_JobAnswer, &answer))
            if (answer.strClass == "CTAJob_Redirect") return;
        ADD_FAILURE() << "no quote answer";
    }
    int Reached(const char* pszCode, int nMarket) {
        const std::string head = QuoteRequest(4650, static_cast<int16_t>(nMarket), pszCode, 26);
        int n = 0;
        for (const peer::JournalEntry& e : m_peer.Journal())
            if (e.body.find(head) != std::string::npos) ++n;
        return n;
    }
    float Cached(const char* pszKey) {
        ILocalCfg* pCfg =
            m_core.OpenCfg("datacache.json", CfgType_Json, m_core.GetTmpPath().Str(), FALSE);
        return pCfg != nullptr ? pCfg->GetFloatDef("ExchangeRate", pszKey, 0.0f, -1, FALSE) : 0;
    }

    CExchangeRateSvc* m_pSvc = nullptr;
    ISession* m_pSession = nullptr;
};

TEST_F(ExchangeRateTest, FallBacksGiveTheDefaultRate) {
    Start(kRates, "{\"Public\":{}}");
    EXPECT_FLOAT_EQ(Rate(), 0.8763f);
    EXPECT_FLOAT_EQ(Cached("HK2RMB"), 0.8763f);
    EXPECT_EQ(m_pSvc->GetOpt("SomethingElse"), 0);
}

TEST_F(ExchangeRateTest, TheSystemConfigurationsRatesComeNext) {
    Start(kRates, "{\"Public\":{\"USD_RATE\":7.0,\"HKD_RATE\":7.8}}");
    EXPECT_FLOAT_EQ(Rate(), 0.8974f);
}

TEST_F(ExchangeRateTest, ALoginAsksForBothRatesAndComputesTheYuanRate) {
    FakeClock();
    Start(kRates, "{\"Public\":{}}");
    LogInQuote();
    EXPECT_EQ(Reached("111000", 10), 1);
    EXPECT_EQ(Reached("111010", 10), 1);
    EXPECT_EQ(Reached("HKDCNY", 101), 0);
    ASSERT_TRUE(WaitUntil([&] { return Rate() > 0.897f && Rate() < 0.898f; }));
    EXPECT_FLOAT_EQ(Rate(), 0.8974f);
    EXPECT_FLOAT_EQ(Cached("USD_RATE"), 7.0f);
    EXPECT_FLOAT_EQ(Cached("HKD_RATE"), 7.8f);
    EXPECT_FLOAT_EQ(Cached("LastRefresh"), static_cast<float>(kWallNow));
}

TEST_F(ExchangeRateTest, TheDollarRateAloneChangesNothingAndAShortAnswerNeitherCounts) {
    FakeClock();
    Start(std::string(kRates) + "fault 4650 10 111000 length=50\n", "{\"Public\":{}}");
    LogInQuote();
    ASSERT_TRUE(WaitUntil([&] { return Cached("HKD_RATE") > 7.7f; }));
    EXPECT_FLOAT_EQ(Rate(), 0.8763f);
    EXPECT_FLOAT_EQ(m_pSvc->GetUSDRate(), 6.8f);
    EXPECT_FLOAT_EQ(m_pSvc->GetHKDRate(), 7.8f);
}

TEST_F(ExchangeRateTest, WithBothSourceKeysOnlyTheYuanSecurityIsAskedFor) {
    FakeClock();
    Start(kRates, "{\"Public\":{\"UserRMBHKExchange\":1,\"UserHKDCNYExchange\":1}}");
    LogInQuote();
    EXPECT_EQ(Reached("5_RMBHK", 38), 1);
    EXPECT_EQ(Reached("111000", 10), 0);
    EXPECT_EQ(Reached("HKDCNY", 101), 0);
    ASSERT_TRUE(WaitUntil([&] { return Rate() == 0.92f; }));
}

TEST_F(ExchangeRateTest, TheHongKongDollarSourceKey) {
    FakeClock();
    Start(kRates, "{\"Public\":{\"UserHKDCNYExchange\":1}}");
    LogInQuote();
    EXPECT_EQ(Reached("HKDCNY", 101), 1);
    EXPECT_EQ(Reached("111000", 10), 0);
    ASSERT_TRUE(WaitUntil([&] { return Rate() == 0.91f; }));
}

TEST_F(ExchangeRateTest, ARefreshWithin1800SecondsOfTheLastIsSkippedAcrossARestart) {
    FakeClock();
    Start(kRates, "{\"Public\":{}}",
          "{\"ExchangeRate\":{\"USD_RATE\":7.1,\"HKD_RATE\":7.8,\"HK2RMB\":0.9103,"
          "\"LastRefresh\":" +
              std::to_string(kWallNow - 1000) + "}}");
    EXPECT_FLOAT_EQ(Rate(), 0.9103f);  // kept, not computed
    LogInQuote();
    EXPECT_EQ(Reached("111000", 10), 0);
    EXPECT_EQ(Reached("111010", 10), 0);
}

TEST_F(ExchangeRateTest, AnOlderRefreshIsRepeated) {
    FakeClock();
    Start(kRates, "{\"Public\":{}}",
          "{\"ExchangeRate\":{\"LastRefresh\":" + std::to_string(kWallNow - 2000) + "}}");
    LogInQuote();
    EXPECT_EQ(Reached("111000", 10), 1);
}

}  // namespace
