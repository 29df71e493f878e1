// The bridge with trading_peer as the broker's trading server (cluster 102):
// the trading model's certificate folder and the broker's root key, the
// registry and shared folders in the scratch home, and one call through the
// bridge with its answer. Define QIM_TRADING_PEER (TradingPeer.h).
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/support/TradingPeer.h"

class BridgeTradingTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        m_savedRegistry = clibGetRegistryDir();
        m_savedShared = clibGetSharedDir();
        mkdir((Home() + "registry").c_str(), 0700);
        clibSetRegistryDir((Home() + "registry/").c_str());
        clibSetSharedDir((Home() + "shared/").c_str());
    }
    void TearDown() override {
        SessionMgr::DestroyInstance();
        m_trading.Stop();
        clibSetRegistryDir(m_savedRegistry.c_str());
        clibSetSharedDir(m_savedShared.c_str());
        BridgeTest::TearDown();
    }
    // The broker 8001 with functions 104 and 804 (written "0804") in its
    // list of functions of type 1 (not 1200, which has no such form).
    static constexpr const char* kTypeOneQsCfg =
        "[Frame]\nQSID=8001\nSCNTR_NUM=2\nSCNTR0001=104\nSCNTR0002=0804\n";
    // trading_peer on cluster 102 and the bridge started. syscfg: the system
    // settings file the bridge reads at its start; qscfg: the broker's
    // settings (kTypeOneQsCfg unless given).
    void StartTradingPeer(std::vector<std::string> options = {},
                          const std::string& syscfg = "{\"Public\":{}}",
                          const std::string& qscfg = kTypeOneQsCfg) {
        options.insert(options.begin(), "--site=*,mode=1,sw=100");
        options.push_back(PacketKeyOption());
        ASSERT_TRUE(m_trading.Start(options));
        const std::string root = ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx");
        ASSERT_FALSE(root.empty());
        mkdir((Home() + "tc").c_str(), 0700);
        mkdir((Home() + "tc/Certificate").c_str(), 0700);
        ASSERT_TRUE(ScratchDir::Write(Home() + "tc/Certificate/8001.pfx", root));
        WriteHosts(ClusterXml("102", m_trading.Port()) + ExtraClusters(),
                   "<TCAPI Enable=\"1\" HomePath=\"" + Home() + "tc\" WorkPath=\"" + Home() +
                       "tcwork\"/>");
        WriteConfig(qscfg, syscfg);
        ASSERT_TRUE(m_bridge->Init("7.05"));
    }
    // Further "Cluster" elements of verav.xml beside the trading cluster.
    virtual std::string ExtraClusters() { return ""; }
    // The same with the trading session (type 3) connected.
    void StartTrading(std::vector<std::string> options = {}) {
        StartTradingPeer(std::move(options));
        auto rec = std::make_shared<bridge_fixture::Recorder>();
        ASSERT_TRUE(m_bridge->ConnectSession(3, bridge_fixture::RecordTo(rec)));
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        ASSERT_TRUE(rec->calls[0].bNil);
    }
    // A TC session on the trading cluster, connected (its callback given
    // nil and the id), its branch set and its login stage answered and
    // recorded; a failure names the step that failed and when.
    ::testing::AssertionResult ConnectAndLogInTC(int64_t* pnId) {
        const double tStart = m_loop.Now();
        auto failed = [&](const std::string& step) {
            return ::testing::AssertionFailure()
                   << step << " (" << m_loop.Now() - tStart << " s after the connect)";
        };
        auto errorOf = [](const CValue& v) {
            return "ERR_CODE " + std::to_string(v.Get("ERR_CODE").AsInteger()) + " " +
                   v.Get("ERR_INFO").AsText();
        };
        auto connected = std::make_shared<bridge_fixture::Recorder>();
        const int64_t nId =
            m_bridge->TCJYConnectSession(bridge_fixture::RecordTo(connected), "102");
        *pnId = nId;
        if (nId == 0) return failed("no TC session made");
        // The session's first connection does the key exchange, which a
        // loaded machine under the sanitizers can take long over.
        if (!m_loop.RunUntil([&] { return !connected->calls.empty(); }, tStart + 60.0))
            return failed("the connect callback never came");
        if (!connected->calls[0].bNil || connected->calls[0].second.AsInteger() != nId)
            return failed("the connect failed: " + errorOf(connected->calls[0].first));
        m_bridge->TCJYSetBranchID(tradingpeer::kBranchId, static_cast<int>(nId));
        m_bridge->TCJYSetCliType("1", static_cast<int>(nId));
        const std::string login = std::string("F120=") + tradingpeer::kAccount +
                                  "&F134=" + tradingpeer::kPassword + "&F125=0";
        CValue answer = Call([&](SessionCallParamPtr cb) {
            return m_bridge->TCJYCall5xHCheck(0, login, static_cast<int>(nId), std::move(cb));
        });
        if (answer.Get("ERR_TYPE").AsInteger() != 0)
            return failed("the login check failed: " + errorOf(answer));
        m_bridge->TCJYLoginSuccess(std::string(tradingpeer::kAccount), "", "7", 0,
                                   static_cast<int>(nId));
        if (!SessionMgr::Instance().IsLoginOnce(static_cast<int>(nId)))
            return failed("the session is not logged in");
        return ::testing::AssertionSuccess();
    }
    // One call through the bridge and its answer dictionary.
    template <class Send>
    CValue Call(Send send) {
        auto rec = std::make_shared<bridge_fixture::Recorder>();
        EXPECT_EQ(send(bridge_fixture::RecordTo(rec)), 1);
        EXPECT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        return rec->calls.empty() ? CValue() : rec->calls[0].first;
    }

    TradingPeer m_trading;
    std::string m_savedRegistry, m_savedShared;
};
