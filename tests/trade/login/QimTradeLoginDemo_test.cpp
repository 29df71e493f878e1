// The run command's demo trading: the shipped broker file and broker
// configuration (demo broker 999 on clusters "700" and "701") against
// trading_peer's demo centre started as scripts/run.sh starts it, with a
// demo account of its own: the printed account and password log in, a
// wrong password does not.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/SessionManager/bridge/TradingFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "ui/config/CustomSetting.h"

namespace {

constexpr char kDemoAccount[] = "8123456789";
constexpr char kDemoPassword[] = "246802";

class DemoLogin : public QimTradeLoginVCUIDelegate {
public:
    void OnLoginOK(int32_t nCredit) override { credits.push_back(nCredit); }
    std::vector<int32_t> credits;
};

class TradeLoginDemoTest : public BridgeTradingTest {
protected:
    void TearDown() override {
        page.reset();
        core.reset();
        BridgeTradingTest::TearDown();
    }
    // The centre with run.sh's options, the home as run.sh writes it.
    void Start() {
        const std::string account = TradingPeer::AccountFileOption(
            m_home.DataHome() + "trading-demo", kDemoAccount, kDemoPassword);
        ASSERT_FALSE(account.empty());
        ASSERT_TRUE(m_trading.Start({"--site=*,mode=1,sw=100", "--market", PacketKeyOption(),
                                     account, "--idle=2147483647"}));
        for (const char* psz : {"tc", "tc/Certificate", "tcwork", "jycfg"})
            mkdir((Home() + psz).c_str(), 0700);
        ASSERT_TRUE(ScratchDir::Write(Home() + "tc/Certificate/999.pfx",
                                      ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx")));
        WriteHosts(ClusterXml("700", m_trading.Port()) + ClusterXml("701", m_trading.Port()),
                   "<TCAPI Enable=\"1\" HomePath=\"" + Home() + "tc\" WorkPath=\"" + Home() +
                       "tcwork\"/>");
        const std::string shipped = std::string(QIM_SOURCE_ROOT) + "/resources/home/";
        ASSERT_TRUE(ScratchDir::Write(Home() + "jycfg/eTrade.xml",
                                      ScratchDir::Read(shipped + "jycfg/eTrade.xml")));
        WriteConfig(ScratchDir::Read(shipped + "syscfg/qscfg.ini"));
        ASSERT_TRUE(m_bridge->Init("7.05"));
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        core->SetSysSessionMgr(m_bridge.get());
        ASSERT_TRUE(core->LoadTradeXMLFile());
        auto custom = std::make_shared<CustomSetting>();
        core->setM_custom(custom);
        page = std::make_unique<QimTradeLoginControllerV2>(core.get(), m_bridge.get(), custom);
        page->selectQsid = 999;
        page->selectAccountType = 8;  // 资金账号
        page->m_qimvirtbranchid = 7;  // 演示营业部
        page->uiDelegate = &window;
    }
    bool Login(const std::string& password) {
        page->toDoLogin(kDemoAccount, password);
        if (!page->IsBusy()) return false;
        return RunUntil([&] { return !page->IsBusy(); });
    }

    ScratchDir m_docs;
    std::unique_ptr<QimJyCoreV2> core;
    std::unique_ptr<QimTradeLoginControllerV2> page;
    DemoLogin window;
};

TEST_F(TradeLoginDemoTest, TheDemoAccountLogsInToTheShippedBroker) {
    Start();
    // The shipped broker file names the demo broker and its clusters.
    JYQSInfoPtr qs = core->GetQSInfo(999);
    ASSERT_TRUE(qs);
    EXPECT_EQ(qs->qstag, "演示证券");
    EXPECT_EQ(qs->ptjysite, "700");
    EXPECT_EQ(qs->xyjysite, "701");

    ASSERT_TRUE(Login("135790"));
    ASSERT_EQ(page->Alerts().size(), 1u);
    // The centre's answer, or the bridge's text when the trading stack
    // closes the refused link first.
    const std::string& refused = page->Alerts().front();
    EXPECT_TRUE(refused == "用户名或密码错误" || refused.find("(2:6)") != std::string::npos)
        << refused;
    EXPECT_TRUE(core->clientinfos().empty());

    ASSERT_TRUE(Login(kDemoPassword));
    EXPECT_EQ(page->Alerts().size(), 1u) << page->Alerts().back();
    ASSERT_EQ(core->clientinfos().size(), 1u);
    EXPECT_EQ(core->clientinfos().front()->inputsave.account, kDemoAccount);
    EXPECT_EQ(window.credits, std::vector<int32_t>{0});
}

}  // namespace
