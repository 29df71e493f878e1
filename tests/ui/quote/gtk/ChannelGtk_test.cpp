// The quote channel on the GTK backend's run loop, inside the GLib main
// context, against quote_peer: an answer reaches its receiver on the main
// thread; the no-network alert is a real window that a Return key, sent
// through the display server, closes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/Application.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/ui/quote/ChannelFixture.h"

// After the value tree: X11's headers define "Bool".
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using channel_fixture::Recorder;

// Starts the peer and builds the host table from the peer's own cluster elements, so that the
// channels connect to it. Each test gets the toolkit's run loop as main thread, and the previous
// one is put back afterward.
class ChannelOnGtk : public ::testing::Test {
protected:
    void SetUp() override {
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        ASSERT_TRUE(
            m_peer.Start("cluster 100 hosts=2 channel\ncluster 101 channel\n"
                         "chan 4650 text=from-gtk\nchan 4651 silent\n"));
        std::string xml = "<Optional><TAEngine><ClusterGroup>" + m_peer.ClusterElements() +
                          "</ClusterGroup></TAEngine></Optional>";
        // The lambda keeps its own copy of the text, since the local string ends with SetUp while
        // the host table lives on.
        m_hosts = std::make_unique<QimQuoteHosts>([xml] { return xml; },
                                                  [] { return platform::CValue(); });
        QimQuoteHosts::SetShared(m_hosts.get());
        m_hosts->LoadVeRAVXml();
        m_hosts->MakeChannels();
        m_hosts->GetHqHostComm()->SetTimeoutPoll(0.02);
    }
    void TearDown() override {
        // The host table goes first, while the peer still runs and the main thread its channels
        // were made with is still installed.
        m_hosts.reset();
        m_peer.Stop();
        platform::SetMainThread(m_pOldMain);
    }

    ResolverTable m_names;
    LoopbackOnly m_filter;
    tk::CRunLoopMainThread m_mainThread;
    platform::IMainThread* m_pOldMain = nullptr;
    QuotePeer m_peer;
    std::unique_ptr<QimQuoteHosts> m_hosts;
};

TEST_F(ChannelOnGtk, AnswerArrivesOnTheMainThread) {
    EComm* pMain = m_hosts->GetHqHostComm();
    Recorder r;
    int16_t nObj = static_cast<int16_t>(pMain->areceiver()->SetWinobjs(&r));
    const std::string body = Body4650();
    ASSERT_TRUE(pMain->AsyncSendData2(body.data(), body.size(), nObj, 4650));
    ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }, 20));
    EXPECT_EQ(r.got[0].nStat, 1);
    EXPECT_EQ(r.got[0].data, "from-gtk");
    EXPECT_TRUE(r.got[0].bMainThread);
}

// Passes every site question on to the host table and alters one answer: the network is reported
// as down. The pointer is borrowed, so the table must outlive this object.
class NoNetwork : public getdataDelegate_new {
public:
    explicit NoNetwork(QimQuoteHosts* p) : m_pHosts(p) {}
    TradeSiteHqPtr GetHqLoginSite(int n) override { return m_pHosts->GetHqLoginSite(n); }
    TradeSiteHqPtr GetsfHqLoginSite(int n) override { return m_pHosts->GetsfHqLoginSite(n); }
    TradeSiteHqPtr getNextHqLoginSite() override { return m_pHosts->getNextHqLoginSite(); }
    TradeSiteHqPtr getNextsfHqLoginSite() override { return m_pHosts->getNextsfHqLoginSite(); }
    void dealChangeNextHqSite() override { m_pHosts->dealChangeNextHqSite(); }
    void dealChangeNextsfHqSite() override { m_pHosts->dealChangeNextsfHqSite(); }
    bool IsNetWorkOk() override { return false; }

private:
    QimQuoteHosts* m_pHosts;
};

TEST_F(ChannelOnGtk, NoNetworkAlertClosedByReturnThroughTheDisplayServer) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    EComm* pMain = m_hosts->GetHqHostComm();
    NoNetwork source(m_hosts.get());
    pMain->setMygetDataDelegate(&source);
    Recorder r;
    int16_t nObj = static_cast<int16_t>(pMain->areceiver()->SetWinobjs(&r));
    // Function 4651, which the peer leaves unanswered.
    std::string body = Body4650();
    // Only the low byte changes: 4650 is 0x122A and 4651 is 0x122B.
    body[0] = static_cast<char>(4651 & 0xFF);
    pMain->AsyncSendData2(body.data(), body.size(), nObj, 1);
    ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }, 20));

    bool bShown = false, bFlag = false;
    // Posts itself again every 0.1 seconds until the alert exists and is painted, since a key sent
    // earlier would find no window. Being a named std::function lets it refer to itself.
    std::function<void()> press = [&] {
        tk::CAlert* pAlert = pMain->CurrentAlert();
        if (pAlert == nullptr || !WaitPainted(pAlert->Window())) {
            platform::GetMainThread()->PostAfterDelay(0.1, press);
            return;
        }
        bShown = pAlert->Window()->IsVisible();
        bFlag = pMain->balertflag();
        int ox = 0, oy = 0;
        if (x.AreaOrigin(pAlert->Window(), &ox, &oy)) x.Click(ox + 5, oy + 5);
        x.Key(XK_Return);
    };
    // Posted ahead of the send, so the key press is already pending even if the send does not
    // return until the alert closes.
    platform::GetMainThread()->PostAfterDelay(0.1, press);
    pMain->AsyncSendData2(body.data(), body.size(), nObj, 2);
    // The flag alone could also be down before the alert appears, so bShown is required as well.
    ASSERT_TRUE(RunUntil([&] { return bShown && !pMain->balertflag(); }, 30));
    EXPECT_TRUE(bFlag);
    EXPECT_EQ(pMain->CurrentAlert(), nullptr);
    EXPECT_EQ(m_hosts->m_ncurhqsite, 0);
    // The local source ends with this test, so the channel is pointed back at the host table,
    // which lives until TearDown.
    pMain->setMygetDataDelegate(m_hosts.get());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment());
    // The run owns the shared objects the tests make (the skin's sets, ...).
    platform::CSharedObjects owner;
    // The shared objects are declared before this call and so outlive every test; they are
    // released after the result is computed.
    return RUN_ALL_TESTS();
}
