// The trade account's binding to the phone account end to end: the token
// request 5010 to trading_peer's demo centre, its token carried into the
// binding "PUL.jyzh_bd" that reaches usersvc_peer on the user-service
// session (type 6), and the service's answer read into the completion.
#include <gtest/gtest.h>

#include "net/engine/base/PacketKey.h"
#include "tests/support/UsersvcPeer.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"

namespace {

using tradecore_test::LastRequest;
constexpr const char* kBindingMarketDict = "trading_market_dict.xml";
constexpr const char* kBinding = "PUL.jyzh_bd";

class BindingPeerTest : public ClientInfoPeerTest {
protected:
    void SetUp() override {
        ClientInfoPeerTest::SetUp();
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        ASSERT_TRUE(m_users.Start({std::string("--packet-key=") + szKey}));
    }
    void TearDown() override {
        ClientInfoPeerTest::TearDown();
        m_users.Stop();
    }
    std::string ExtraClusters() override { return m_users.ClusterElement("60"); }

    // The demo account logged in and the user-service session (cluster 60)
    // logged in beside it.
    void StartBoth(std::vector<std::string> options = {}) {
        Start(std::move(options));
        auto login = std::make_shared<bridge_fixture::Recorder>();
        CValue dict = CValue::Dictionary();
        dict.Set("MMINFO", CValue::Text("mm"));
        ASSERT_EQ(m_bridge->TPSerLoginWithDict(dict, bridge_fixture::RecordTo(login), "60"), 6);
        ASSERT_TRUE(RunUntil([&] { return !login->calls.empty(); }));
        ASSERT_EQ(login->calls[0].first.Get("ERR_CODE").AsInteger(), 0);
    }
    // The bodies of the binding calls usersvc_peer received, in order.
    std::vector<std::string> Bindings() {
        std::vector<std::string> out;
        for (const peer::JournalEntry& e : m_users.Journal()) {
            if (e.option.substr(0, e.option.find('\0')) == kBinding)
                out.push_back(e.body.substr(0, e.body.find('\0')));
        }
        return out;
    }
    // Functions of trading_peer's journal after the login, in order.
    std::vector<int> TradingFunctions() {
        std::vector<int> out;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand || e.option.size() < 4) continue;
            out.push_back(peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data()) + 2));
        }
        return out;
    }
    // What both peers received, for a failure's message.
    std::string Journals() {
        std::string out = "trading:";
        for (int n : TradingFunctions())
            out += " " + std::to_string(n);
        out += "\nusers:";
        for (const peer::JournalEntry& e : m_users.Journal())
            out += " " + e.option.substr(0, e.option.find('\0'));
        return out;
    }
    // A call on the user-service session answered after every earlier one.
    void UserBarrier() {
        auto rec = std::make_shared<bridge_fixture::Recorder>();
        ASSERT_EQ(
            m_bridge->CallTQL("PUL:update_device_info", "[]", 6, bridge_fixture::RecordTo(rec)), 1);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    }
    // The binding's JSON for the demo client, written out member by member.
    std::string DemoBindJson(const std::string& token, bool bBind) const {
        return "[  {    \"TYPE\" : \"1020\",    \"TOKENTYPE\" : \"QIMSSO\",    \"TOKEN\" : \"" +
               token + "\",    \"RYYB\" : \"7\",    \"ACCOUNT\" : \"" + customer.number +
               "\",    \"QSID\" : \"999\",    \"OPT\" : \"" + (bBind ? "1" : "0") +
               "\",    \"LOGININFO\" : {      \"QSID\" : \"999\",      \"DLZH\" : \"" +
               tradingpeer::kAccount +
               "\",      \"ZHLB\" : \"0\",      \"JYLX\" : \"0\",      \"LOGINYYB\" : \"\"    },  "
               "  \"ACCLIST\" : {      \"ID\" : \"" +
               customer.number + "\",      \"TYPE\" : \"9\"    }  }]";
    }

    UsersvcPeer m_users;
};

// Binding and unbinding against the service's answers: accepted (head code
// 0), refused with a code, and an empty body; binding first fetches the
// centre's token and sends it, unbinding sends "OPT" 0 with no token and no
// token request.
TEST_F(BindingPeerTest, BindingThroughTheUserServiceReachesTheCompletion) {
    StartBoth();
    struct Case {
        const char* pszName;
        bool bBind;
        const char* pszFault;  // usersvc_peer's fault command; nullptr: none
        bool bAccepted;
    } cases[] = {
        {"bind accepted", true, nullptr, true},
        {"unbind accepted", false, nullptr, true},
        {"bind refused", true, "fault PUL.jyzh_bd return=-3 not bound", false},
        {"unbind refused", false, "fault PUL.jyzh_bd return=7 busy", false},
        {"bind empty answer", true, "fault PUL.jyzh_bd raw=", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(m_users.Command(c.pszFault != nullptr ? c.pszFault : "fault PUL.jyzh_bd none"),
                  "ok");
        const size_t nBindings = Bindings().size();
        const size_t nFunctions = TradingFunctions().size();
        std::vector<bool> results;
        client->tradeAccountBindToPUL(*core, m_bridge.get(), c.bBind,
                                      [&](bool b) { results.push_back(b); });
        ASSERT_TRUE(RunUntil([&] { return !results.empty(); })) << Journals();
        EXPECT_EQ(results, std::vector<bool>{c.bAccepted});

        const std::vector<std::string> bodies = Bindings();
        ASSERT_EQ(bodies.size(), nBindings + 1);
        EXPECT_EQ(bodies.back(), DemoBindJson(c.bBind ? tradingpeer::kMarketToken : "", c.bBind));
        const std::vector<int> functions = TradingFunctions();
        if (c.bBind) {
            ASSERT_EQ(functions.size(), nFunctions + 1);
            EXPECT_EQ(functions.back(), 5010);
            int nFunction = 0;
            auto set = LastRequest(m_trading, &nFunction, kBindingMarketDict);
            ASSERT_TRUE(set);
            EXPECT_EQ(set->Get(1227), client->TokenRequestJson());
        } else {
            EXPECT_EQ(functions.size(), nFunctions);
        }
    }
    // The completion stays stored: a later answer of the same flow still
    // reaches it, and only once per answer.
    std::vector<bool> late;
    client->completion = [&](bool b) { late.push_back(b); };
    ASSERT_EQ(m_users.Command("fault PUL.jyzh_bd none"), "ok");
    client->BindPhone("again", m_bridge.get(), true);
    ASSERT_TRUE(RunUntil([&] { return !late.empty(); }));
    EXPECT_EQ(late, std::vector<bool>{true});
    EXPECT_EQ(Bindings().back(), DemoBindJson("again", true));
}

// The link dropped instead of the binding's answer: a transport error,
// reported as NO.
TEST_F(BindingPeerTest, ADroppedLinkReportsNo) {
    StartBoth();
    ASSERT_EQ(m_users.Command("fault PUL.jyzh_bd drop"), "ok");
    std::vector<bool> results;
    client->tradeAccountBindToPUL(*core, m_bridge.get(), false,
                                  [&](bool b) { results.push_back(b); });
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); })) << Journals();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(Bindings().size(), 1u);
}

// Simulated trading (host type 99) binds nothing: the token is still asked
// for when binding, no binding reaches the service and the completion is
// never called.
TEST_F(BindingPeerTest, SimulatedTradingBindsNothing) {
    StartBoth();
    bool bCalled = false;
    client->inputsave.hostType = 99;
    client->tradeAccountBindToPUL(*core, m_bridge.get(), false, [&](bool) { bCalled = true; });
    client->tradeAccountBindToPUL(*core, m_bridge.get(), true, [&](bool) { bCalled = true; });
    Barrier();
    UserBarrier();
    const std::vector<int> functions = TradingFunctions();
    ASSERT_GE(functions.size(), 2u);
    EXPECT_EQ(functions[functions.size() - 2], 5010);
    EXPECT_EQ(m_users.Command("count PUL.jyzh_bd"), "ok 0");
    EXPECT_FALSE(bCalled);
}

// A token request the centre refuses (a non-zero return code, or a non-zero
// return number of its data set) ends the flow silently: no binding.
TEST_F(BindingPeerTest, ARefusedTokenEndsTheFlow) {
    for (const char* pszFail : {"--fail=5010:code", "--fail=5010:number"}) {
        SCOPED_TRACE(pszFail);
        StartBoth({pszFail});
        bool bCalled = false;
        client->tradeAccountBindToPUL(*core, m_bridge.get(), true, [&](bool) { bCalled = true; });
        Barrier();
        UserBarrier();
        EXPECT_EQ(m_users.Command("count PUL.jyzh_bd"), "ok 0");
        EXPECT_FALSE(bCalled);
        Restart();
    }
}

}  // namespace
