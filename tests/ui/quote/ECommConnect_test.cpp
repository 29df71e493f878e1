#include "tests/net/support/ProxyPeer.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "ui/quote/QuoteAddress.h"

namespace {

using channel_fixture::Recorder;

constexpr char kConnectScenario[] =
    "cluster 100 hosts=2 channel ipv6=2\ncluster 101 channel\nchan 4650 text=ok\n";

std::string OneHost(const std::string& addr, const std::string& port) {
    return "<Cluster ID=\"100\" DefHost=\"1\"><Host ID=\"1\" Name=\"q\" Addr=\"" + addr +
           "\" Port=\"" + port + "\"/></Cluster>";
}

class ECommConnect : public ChannelTest {};

TEST_F(ECommConnect, ChoosesTheAddressOrRefusesATextThatIsNone) {
    StartPeer(kConnectScenario);
    const std::string v4 = std::to_string(m_peer.Port("100.1"));
    const unsigned short nV6 = m_peer.Port("100.2");
    struct Case {
        const char* pszName;
        std::string addr, port;
        int nResult;          // of connectToServer
        int nListener;        // that gets the request; -1 none
        std::string refused;  // what the connect filter refused first
    };
    std::vector<Case> cases = {
        {"a name by its dotted IPv4 text", "quote.test", v4, 1, 0, ""},
        {"a literal whose look-up fails: NAT64 first", "127.0.0.1", v4, 1, 0, "64:ff9b::7f00:1"},
        {"a part over 255", "300.1.1.1", v4, -1, -1, ""},
        {"a part that is no number", "1.2.3.x", v4, -1, -1, ""},
        {"a port over 65,535", "127.0.0.1", "70000", -1, -1, ""},
        {"no port", "127.0.0.1", "", -1, -1, ""},
    };
    if (nV6 != 0) cases.push_back({"an IPv6 answer", "v6only.test", std::to_string(nV6), 1, 1, ""});
    size_t nJournal = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // From the literal case on, the literal has no answer.
        if (c.refused.size() > 0) ResolverTable::Fail("127.0.0.1");
        m_hosts.reset();
        MakeHosts(OneHost(c.addr, c.port));
        LoopbackOnly filter;
        Recorder r;
        int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
        const std::string body = Body4650();
        EXPECT_EQ(Main()->AsyncSendData2(body.data(), body.size(), nObj, 1), c.nResult == 1);
        if (c.nListener >= 0) {
            ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }));
            EXPECT_EQ(r.got[0].nStat, 1);
            ASSERT_EQ(Journal().size(), ++nJournal);
            EXPECT_EQ(Journal().back().nListener, c.nListener);
        } else {
            RunFor(0.2);
            EXPECT_TRUE(r.got.empty());
            EXPECT_EQ(Journal().size(), nJournal);
        }
        std::vector<std::string> refused = LoopbackOnly::RefusedAddresses();
        if (c.refused.empty()) {
            EXPECT_TRUE(refused.empty());
        } else {
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(refused[0], c.refused);
        }
    }
}

TEST_F(ECommConnect, SecondConnectDuringAnAttemptLeavesItAlone) {
    StartPeer(kConnectScenario);
    MakeHosts();
    Recorder r;
    int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    const std::string body = Body4650();
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 1));
    EXPECT_TRUE(Main()->bconnflag());
    EXPECT_EQ(Main()->connectToServer(), -1);
    ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }));
    EXPECT_EQ(r.got[0].nStat, 1);
    EXPECT_EQ(Journal().size(), 1u);
}

TEST(QuoteAddress, LiteralTestAndNat64Text) {
    EXPECT_TRUE(IsDottedIPv4Literal("192.0.2.1"));
    EXPECT_TRUE(IsDottedIPv4Literal("1.2.3.x"));  // the last character is not examined
    EXPECT_FALSE(IsDottedIPv4Literal("1.2.3.4.5"));
    EXPECT_FALSE(IsDottedIPv4Literal("a.b.c.d"));
    EXPECT_FALSE(IsDottedIPv4Literal("1.2.3"));
    std::string text;
    ASSERT_TRUE(MakeNat64Text("192.0.2.1", &text));
    EXPECT_EQ(text, "64:ff9b::c000:0201");
    EXPECT_FALSE(MakeNat64Text("300.1.1.1", &text));
    EXPECT_FALSE(MakeNat64Text("1.2.3.x", &text));
    EXPECT_FALSE(MakeNat64Text("1..3.4", &text));
}

TEST(QuoteAddress, ProxyReplyIsJudgedByItsStatusLineOnceTheHeaderEnds) {
    struct Case {
        std::string reply;
        EProxyReply judged;
    } cases[] = {
        {"HTTP/1.1 200 Connection established\r\n\r\n", EProxyReply::kOpen},
        {"HTTP/1.0 200 OK\r\n\r\n", EProxyReply::kOpen},
        {"HTTP/1.1 200 Connection established\r\n", EProxyReply::kNeedMore},
        {"HTTP/1.1 20", EProxyReply::kNeedMore},
        {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", EProxyReply::kRefused},
        {"HTTP/1.1 403 Forbidden 200\r\n\r\n", EProxyReply::kRefused},
        {"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 200\r\n\r\n", EProxyReply::kRefused},
        {"HTTP/1.1 2000 Odd\r\n\r\n", EProxyReply::kRefused},
        {"200 OK\r\n\r\n", EProxyReply::kRefused},
        {"HTTP/1.1 200 OK\r\nX: " + std::string(9000, 'x'), EProxyReply::kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 40));
        size_t nHeader = 0;
        EXPECT_EQ(JudgeProxyReply(c.reply, &nHeader), c.judged);
    }
    size_t nHeader = 0;
    ASSERT_EQ(JudgeProxyReply("HTTP/1.1 200 OK\r\n\r\nrest", &nHeader), EProxyReply::kOpen);
    EXPECT_EQ(nHeader, 19u);
}

// A host source of the test that reports a proxy; the hosts come from the
// host table.
class ProxySource : public getdataDelegate_new {
public:
    ProxySource(QimQuoteHosts* p, std::string address, std::string port, std::string user,
                std::string password)
        : m_pHosts(p), m_address(address), m_port(port), m_user(user), m_password(password) {}
    TradeSiteHqPtr GetHqLoginSite(int n) override { return m_pHosts->GetHqLoginSite(n); }
    TradeSiteHqPtr GetsfHqLoginSite(int n) override { return m_pHosts->GetsfHqLoginSite(n); }
    TradeSiteHqPtr getNextHqLoginSite() override { return m_pHosts->getNextHqLoginSite(); }
    TradeSiteHqPtr getNextsfHqLoginSite() override { return m_pHosts->getNextsfHqLoginSite(); }
    void dealChangeNextHqSite() override { m_pHosts->dealChangeNextHqSite(); }
    void dealChangeNextsfHqSite() override { m_pHosts->dealChangeNextsfHqSite(); }
    bool IsHttpProxyWork() override { return true; }
    std::string getHttpProxyAddress() override { return m_address; }
    std::string getHttpProxyPort() override { return m_port; }
    std::string getHttpProxyUsername() override { return m_user; }
    std::string getHttpProxyPassword() override { return m_password; }

private:
    QimQuoteHosts* m_pHosts;
    std::string m_address, m_port, m_user, m_password;
};

TEST_F(ECommConnect, TunnelThroughAnHttpProxy) {
    StartPeer(kConnectScenario);
    ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start({"http", "http,status=407_Proxy_Authentication_Required",
                             "http,status=403_Forbidden_200"}));
    const std::string quotePort = std::to_string(m_peer.Port("100.1"));
    struct Case {
        const char* pszName;
        size_t nListener;
        std::string user, password;
        int nStat;
    } cases[] = {
        {"200 with a user", 0, "user", "pass", 1},
        {"200 without a user", 0, "", "ignored", 1},
        {"407", 1, "", "", 0},
        {"a refusal whose text holds 200", 2, "", "", 0},
    };
    size_t nRecords[3] = {0, 0, 0};
    size_t nJournal = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_hosts.reset();
        MakeHosts();
        ProxySource source(m_hosts.get(), "127.0.0.1", std::to_string(proxy.Port(c.nListener)),
                           c.user, c.password);
        Main()->setMygetDataDelegate(&source);
        Recorder r;
        int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
        const std::string body = Body4650();
        EXPECT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 3));
        ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }));
        EXPECT_EQ(r.got[0].nStat, c.nStat);
        if (c.nStat == 1) {
            EXPECT_EQ(r.got[0].data, "ok");
            EXPECT_TRUE(Main()->isHttpProxyConn());
            ASSERT_EQ(Journal().size(), ++nJournal);
        } else {
            EXPECT_EQ(r.got[0].nFirst, 3);
            EXPECT_EQ(r.got[0].nSecond, 0);
            EXPECT_FALSE(Main()->isHttpProxyConn());
            EXPECT_EQ(Journal().size(), nJournal);
        }
        std::vector<std::string> records = proxy.Records(c.nListener);
        std::vector<std::string> fresh(records.begin() + static_cast<long>(nRecords[c.nListener]),
                                       records.end());
        nRecords[c.nListener] = records.size();
        std::vector<std::string> expected = {"HTTP CONNECT 127.0.0.1:" + quotePort + " HTTP/1.1",
                                             "HDR User-Agent: Mozilla/4.0",
                                             "HDR Connection: Keep-Alive"};
        if (!c.user.empty()) expected.push_back("HDR Proxy-Authorization:Basic dXNlcjpwYXNz");
        EXPECT_EQ(fresh, expected);
        Main()->setMygetDataDelegate(m_hosts.get());
        m_hosts.reset();
    }
}

TEST_F(ECommConnect, EmptyProxyAddressIsReportedAtOnce) {
    StartPeer(kConnectScenario);
    MakeHosts();
    ProxySource source(m_hosts.get(), "", "", "", "");
    Main()->setMygetDataDelegate(&source);
    EXPECT_EQ(Main()->connectToServer(), -2);
    EXPECT_FALSE(Main()->bconnflag());
    Main()->setMygetDataDelegate(m_hosts.get());
}

}  // namespace
