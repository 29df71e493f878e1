// The trading login's fixture against trading_peer's demo trading centre
// (--market) through the real bridge: the centre on clusters "700" and
// "701", the broker file naming them, the trade core, the page's trading
// half with a recording window, and the announcements it posts.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/SessionManager/bridge/TradingFixture.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"
#include "tests/trade/core/peer/PeerJournal.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "ui/config/CustomSetting.h"

namespace tradelogin_test {

// The same number stands as literal text in StartCentre's certificate name, QSID setting and QsId
// attribute, so a change here has to be made there too.
constexpr uint64_t kQsid = 8001;

// Keeps one entry per OnLoginOK call, in call order, so a test can check how often the page
// reported success as well as the value it passed.
class RecordingWindow : public QimTradeLoginVCUIDelegate {
public:
    void OnLoginOK(int32_t nCredit) override { credits.push_back(nCredit); }
    std::vector<int32_t> credits;
};

// A case calls StartCentre before it touches page or core, which are null until then; Login
// dereferences page without a check.
class TradeLoginPeerTest : public BridgeTradingTest {
protected:
    void TearDown() override {
        // The observers go first: their callbacks capture this fixture and append to its vectors.
        for (uint64_t n : m_tokens)
            tk::CNotificationCenter::Default().Remove(n);
        // The page was built on raw pointers to the core and the bridge, so it is dropped before
        // the core, and both before the base class's own teardown.
        page.reset();
        core.reset();
        custom.reset();
        BridgeTradingTest::TearDown();
    }
    // Ends this case's centre and page and starts a fresh bridge for the
    // next case of a table.
    void NextCase() {
        TearDown();
        loginOk.clear();
        popups.clear();
        // TearDown leaves the removed tokens in the list; without this the next TearDown would
        // remove them a second time.
        m_tokens.clear();
        BridgeTradingTest::SetUp();
    }
    // The demo centre on clusters "700" and "701", the broker file naming
    // them, the trade core and the page; tcApi: more attributes of the
    // engine's TCAPI element.
    void StartCentre(std::vector<std::string> options = {},
                     const std::string& syscfg = "{\"Public\":{}}", const std::string& tcApi = "") {
        // The fixed site option goes ahead of the caller's and the rest after them:
        // {"--account=a,b"} becomes site, account, market, packet key.
        options.insert(options.begin(), "--site=*,mode=1,sw=100");
        options.push_back("--market");
        options.push_back(PacketKeyOption());
        // A failed ASSERT returns from this function only, so the caller goes on with page
        // possibly still null.
        ASSERT_TRUE(m_trading.Start(options));
        const std::string root = ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx");
        ASSERT_FALSE(root.empty());
        // mkdir makes one level at a time, hence parent before child.
        mkdir((Home() + "tc").c_str(), 0700);
        mkdir((Home() + "tc/Certificate").c_str(), 0700);
        mkdir((Home() + "jycfg").c_str(), 0700);
        ASSERT_TRUE(ScratchDir::Write(Home() + "tc/Certificate/8001.pfx", root));
        // Both clusters lead to the one centre's port. tcApi is joined straight after WorkPath's
        // closing quote, so it has to begin with a space.
        WriteHosts(ClusterXml("700", m_trading.Port()) + ClusterXml("701", m_trading.Port()),
                   "<TCAPI Enable=\"1\" HomePath=\"" + Home() + "tc\" WorkPath=\"" + Home() +
                       "tcwork\"" + tcApi + "/>");
        WriteConfig("[Frame]\nQSID=8001\n", syscfg);
        ASSERT_TRUE(ScratchDir::Write(
            Home() + "jycfg/eTrade.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Classification Name=\"A\">"
            "<ITEM QsTag=\"演示证券\" QsId=\"8001\" JyFlag=\"3\" PtjySite=\"700\" "
            "XyjySite=\"701\"/></Classification></Root>\n"));
        ASSERT_TRUE(m_bridge->Init("7.05"));
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        core->SetSysSessionMgr(m_bridge.get());
        ASSERT_TRUE(core->LoadTradeXMLFile());
        custom = std::make_shared<CustomSetting>();
        core->setM_custom(custom);
        page = std::make_unique<QimTradeLoginControllerV2>(core.get(), m_bridge.get(), custom);
        page->selectQsid = kQsid;
        page->selectAccountType = 8;
        page->m_qimvirtbranchid = 7;
        // window is declared after page and so is destroyed before it; TearDown's reset of page
        // keeps this pointer from outliving its target.
        page->uiDelegate = &window;
        m_tokens.push_back(tk::CNotificationCenter::Default().AddObserver(
            this, "MSG_LOGIN_OK", nullptr,
            [this](const tk::CNotification& n) { loginOk.push_back(n.data); }));
        m_tokens.push_back(tk::CNotificationCenter::Default().AddObserver(
            this, "MSG_POPUP_INFO", nullptr,
            [this](const tk::CNotification& n) { popups.push_back(n.data.AsText()); }));
    }
    // The last login request the centre took, read with its own reader.
    std::unique_ptr<tradingpeer::RequestSet> LastLogin() {
        const std::vector<peer::JournalEntry> journal = m_trading.Journal();
        // Walks from the newest entry back, passing over logins too short to read; null when none
        // is left.
        for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
            if (it->Command() != tradingpeer::kLoginCommand || it->body.size() < 4) continue;
            const auto* pOption = reinterpret_cast<const uint8_t*>(it->option.data());
            // The 16-bit value read at offset 7 takes up bytes 7 and 8, so nine bytes are needed.
            if (it->option.size() < 9) continue;
            // The body opens with a 32-bit length, which is capped at what arrived: a 20-byte body
            // claiming 50 yields the 16 bytes after the length.
            const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(it->body.data()));
            return std::make_unique<tradingpeer::RequestSet>(
                tradecore_test::PeerDictionary("trading_market_login_dict.xml").pDict.get(),
                static_cast<WORD>(peer::Get16(pOption + 7)),
                it->body.substr(4, std::min(nLength, it->body.size() - 4)));
        }
        return nullptr;
    }
    // Counts login requests received, whatever their outcome, including ones LastLogin would skip
    // as too short.
    size_t LoginCount() {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_trading.Journal())
            n += e.Command() == tradingpeer::kLoginCommand ? 1 : 0;
        return n;
    }
    bool Login(const std::string& password = tradingpeer::kPassword) {
        page->toDoLogin(tradingpeer::kAccount, password);
        if (!page->IsBusy()) return false;
        return RunUntil([&] { return !page->IsBusy(); });
    }

    const tradingpeer::DemoCustomer customer =
        tradingpeer::MakeDemoCustomer(tradingpeer::kMarketDefaultSeed);
    ScratchDir m_docs;
    std::unique_ptr<QimJyCoreV2> core;
    std::shared_ptr<CustomSetting> custom;
    std::unique_ptr<QimTradeLoginControllerV2> page;
    RecordingWindow window;
    std::vector<platform::CValue> loginOk;
    std::vector<std::string> popups;
    std::vector<uint64_t> m_tokens;
};

}  // namespace tradelogin_test
