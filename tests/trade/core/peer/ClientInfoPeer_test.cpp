// The logged-in account's requests against trading_peer's demo trading
// centre (--market) through the real bridge: the holder query read into the
// demo holder rows by the answer parser, the suitability check 140 with
// each of the centre's answers, and the token request 5010.
#include <gtest/gtest.h>

#include "platform/ui/NotificationCenter.h"
#include "tests/SessionManager/bridge/TradingFixture.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/trade/core/peer/PeerJournal.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/util/IXCommon.h"

namespace {

using tradecore_test::LastRequest;
constexpr const char* kMarketDict = "trading_market_dict.xml";

class ClientInfoPeerTest : public BridgeTradingTest {
protected:
    void TearDown() override {
        for (uint64_t n : m_tokens)
            tk::CNotificationCenter::Default().Remove(n);
        client.reset();
        core.reset();
        BridgeTradingTest::TearDown();
    }
    // The demo centre started and the account logged in on a TC session.
    void Start(std::vector<std::string> options, const std::string& syscfg = "{\"Public\":{}}") {
        options.push_back("--market");
        StartTradingPeer(options, syscfg);
        ASSERT_TRUE(ConnectAndLogInTC(&m_nSession));
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        core->SetSysSessionMgr(m_bridge.get());
        client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = static_cast<int32_t>(m_nSession);
        client->qsid = 999;
        client->inputsave.account = tradingpeer::kAccount;
        client->inputsave.setPassword(tradingpeer::kPassword);
        ZHInfo khh;
        khh.account = customer.number;
        khh.branchId = "7";
        client->setKhh(khh);
        ZHInfo main;
        main.account = customer.funds[0].account;
        client->setMainzjzh(main);
        client->curptzjzh = customer.funds[0].account;
        ASSERT_TRUE(core->AddClient(client));
        for (const char* pszName : {"MSG_FXCP_NOEVALUATE", "MSG_FXCP_EXPIRED", "MSG_POPUP_INFO"}) {
            m_tokens.push_back(tk::CNotificationCenter::Default().AddObserver(
                this, pszName, nullptr, [this](const tk::CNotification& n) {
                    posted.push_back(n.name + (n.data.IsNull() ? "" : ":" + n.data.AsText()));
                }));
        }
    }
    // One more call on the session, answered after the one before it: its
    // answer's arrival means the earlier answer has been handled.
    void Barrier() {
        std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
        ix->SetItemValue2(1207, std::string("P"), 0);
        EXPECT_EQ(Send(1122, std::move(ix)).Get("ERR_CODE").AsInteger(), 0);
    }
    // The fixture torn down and set up again, for a table of starts.
    void Restart() {
        TearDown();
        posted.clear();
        m_tokens.clear();
        BridgeTradingTest::SetUp();
    }
    CValue Send(uint64_t nFunction, std::unique_ptr<IXCommon> ix) {
        EXPECT_TRUE(ix);
        if (!ix) return CValue();
        ix->AddEOL();
        ix->SetEOR();
        const OptText text = ix->GetMobIXStr();
        return Call([&](SessionCallParamPtr cb) {
            return m_bridge->TCJYCall5xHJob(nFunction, text.value_or(""),
                                            static_cast<int>(m_nSession), std::move(cb));
        });
    }

    const tradingpeer::DemoCustomer customer =
        tradingpeer::MakeDemoCustomer(tradingpeer::kMarketDefaultSeed);
    int64_t m_nSession = 0;
    ScratchDir m_docs;
    std::unique_ptr<QimJyCoreV2> core;
    QimTC50ClientInfoPtr client;
    std::vector<std::string> posted;
    std::vector<uint64_t> m_tokens;
    FakeMeasurerScope m_measurer;  // the parser's column widths
};

// The demo login as the run command will set it: an account of its own and
// a password with "&", "=" and "%", sent escaped; the answer's rows are the
// customer number's and the three fund accounts'.
TEST_F(ClientInfoPeerTest, DemoLoginGivesTheDemoAccounts) {
    StartTradingPeer({"--market=58", "--market-account=DEMO01,p&w=1%x"});
    auto connected = std::make_shared<bridge_fixture::Recorder>();
    const int64_t nId = m_bridge->TCJYConnectSession(bridge_fixture::RecordTo(connected), "102");
    ASSERT_NE(nId, 0);
    ASSERT_TRUE(RunUntil([&] { return !connected->calls.empty(); }));
    m_bridge->TCJYSetBranchID(tradingpeer::kBranchId, static_cast<int>(nId));
    m_bridge->TCJYSetCliType("1", static_cast<int>(nId));
    const CValue answer = Call([&](SessionCallParamPtr cb) {
        return m_bridge->TCJYCall5xHCheck(0, "F120=DEMO01&F134=p%26w%3D1%25x&F125=0",
                                          static_cast<int>(nId), std::move(cb));
    });
    ParseRecv parsed;
    ASSERT_EQ(parsed.parseit(answer), 0) << parsed.psErrorData.value_or("");
    ASSERT_EQ(parsed.nrownum, 4);
    EXPECT_EQ(parsed.getFieldData(0, 120), customer.number);
    EXPECT_EQ(parsed.getFieldData(0, 125), "9");
    EXPECT_EQ(parsed.getFieldData(0, 281), "2");
    for (int i = 1; i < 4; ++i) {
        const tradingpeer::DemoFundAccount& f = customer.funds[static_cast<size_t>(i - 1)];
        EXPECT_EQ(parsed.getFieldData(i, 120), f.account);
        EXPECT_EQ(parsed.getFieldData(i, 1224), std::to_string(f.nCurrency));
        EXPECT_EQ(parsed.getFieldData(i, 281), std::to_string(f.nCredit));
    }
}

TEST_F(ClientInfoPeerTest, HolderQueryGivesTheDemoHolders) {
    Start({});
    std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
    ASSERT_TRUE(ix);
    ix->SetItemValue2(1207, std::string("P"), 0);
    const CValue answer = Send(1122, std::move(ix));
    ASSERT_EQ(answer.Get("ERR_CODE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    ParseRecv parsed;
    ASSERT_EQ(parsed.parseit(answer), 0) << parsed.psErrorData.value_or("");
    ASSERT_EQ(static_cast<size_t>(parsed.nrownum), customer.holders.size());
    for (size_t i = 0; i < customer.holders.size(); ++i) {
        SCOPED_TRACE(i);
        const tradingpeer::DemoHolder& h = customer.holders[i];
        const auto nRow = static_cast<int64_t>(i);
        EXPECT_EQ(parsed.getFieldData(nRow, 123), h.code);
        EXPECT_EQ(parsed.getFieldData(nRow, 125), std::to_string(h.nKind));
        EXPECT_EQ(parsed.getFieldData(nRow, 121), h.fund);
        EXPECT_EQ(parsed.getFieldData(nRow, 173), h.seat);
        EXPECT_EQ(parsed.getFieldData(nRow, 281), std::to_string(h.nCredit));
        EXPECT_EQ(parsed.getFieldData(nRow, 246), h.bound);
    }
}

// Each answer of the centre against the jump switch; the popup's text is the
// tip between the markers.
TEST_F(ClientInfoPeerTest, SuitabilityCheckAnswers) {
    struct Case {
        const char* pszRisk;
        bool bJump;
        int64_t nFlag;
        std::vector<std::string> posts;
    } cases[] = {
        {"0", true, 2, {"MSG_FXCP_NOEVALUATE"}},
        {"3", true, 1, {"MSG_FXCP_EXPIRED"}},
        {"1", true, 0, {}},
        {"T", false, 0, {std::string("MSG_POPUP_INFO:") + tradingpeer::kMarketRiskTip}},
        {"1", false, 0, {}},  // a short 149 without the markers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszRisk) + (c.bJump ? " jump" : ""));
        Start({std::string("--market-risk=") + c.pszRisk});
        core->isFxcpJump = c.bJump;
        client->FetchFXCPflag(*core, m_bridge.get(), 0);
        int nFunction = 0;
        ASSERT_TRUE(RunUntil([&] {
            auto set = LastRequest(m_trading, &nFunction, kMarketDict);
            return set && nFunction == 140;
        }));
        auto set = LastRequest(m_trading, &nFunction, kMarketDict);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Get(1217),
                  "SDX.CHECK_RISK_ACCOUNT,SDX.CHECK_EFT_CERT,SDX.CHECK_RISK_PRODUCTCODE,SDX.CHECK_"
                  "AUTO_EVALUATION,");
        EXPECT_EQ(set->Get(134, true), tradingpeer::kPassword);
        Barrier();
        EXPECT_EQ(client->fxcpflag, c.nFlag);
        EXPECT_EQ(posted, c.posts);
        Restart();
    }
}

TEST_F(ClientInfoPeerTest, TokenRequestCarriesTheAccount) {
    Start({});
    client->inputsave.hostType = 99;  // the token request only, no binding
    bool bCompleted = false;
    client->tradeAccountBindToPUL(*core, m_bridge.get(), true, [&](bool) { bCompleted = true; });
    int nFunction = 0;
    ASSERT_TRUE(RunUntil([&] {
        auto set = LastRequest(m_trading, &nFunction, kMarketDict);
        return set && nFunction == 5010;
    }));
    auto set = LastRequest(m_trading, &nFunction, kMarketDict);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Get(1202), "SSO:applysso");
    EXPECT_EQ(set->Get(1228), "2");
    EXPECT_EQ(set->Get(1227), client->TokenRequestJson());
    EXPECT_NE(set->Get(1227).find("\"QIMID\" : \"" + customer.number + "\""), std::string::npos);
    // Host type 99 binds nothing: the completion is never called.
    Barrier();
    EXPECT_FALSE(bCompleted);
}

// The machine-information switch of the system settings, as the bridge
// reads it at its start: the terminal tag in 1235 for 2 and 3, in 1292
// otherwise; the terminal information of the account's session in the
// forms of 0 and 1, the bridge's own text for 2 and 3, the tag alone for 4,
// never with the address marker left in it.
TEST_F(ClientInfoPeerTest, MachineInformationSwitch) {
    struct Case {
        int nMachInfo;
        WORD wTagField;
        const char* pszPrefix;  // of GetJY1292's text; nullptr: not checked
    } cases[] = {
        {0, 1292, "5;"},    {1, 1292, "7;"},    {2, 1235, nullptr},
        {3, 1235, nullptr}, {4, 1292, "verav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMachInfo);
        Start({}, "{\"Public\":{\"MachInfo\":" + std::to_string(c.nMachInfo) + "}}");
        ASSERT_EQ(m_bridge->GetMachFlag2(), c.nMachInfo);
        const CValue answer = Send(1297, core->Create5XCommon3(m_nSession));
        EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
        int nFunction = 0;
        auto set = LastRequest(m_trading, &nFunction, kMarketDict);
        ASSERT_TRUE(set);
        EXPECT_EQ(nFunction, 1297);
        EXPECT_EQ(set->Get(c.wTagField), "verav");
        EXPECT_NE(set->Get(c.wTagField == 1235 ? 1292 : 1235), "verav");

        const std::string text = core->GetJY1292(999, static_cast<uint64_t>(m_nSession));
        EXPECT_EQ(text.find("***wwipreplaceflag****"), std::string::npos) << text;
        if (c.pszPrefix != nullptr) {
            EXPECT_EQ(text.rfind(c.pszPrefix, 0), 0u) << text;
        }
        Restart();
    }
}

}  // namespace
