/*
 * Checks the quote host table: how it is read from the host file and the host sets, which host is
 * current or next, which channel serves a market, and when the extended-market login prompt
 * appears. Load builds a fresh table for each scenario, shares it and makes its channels. The
 * tests then set the public index, flag and time fields directly and watch how the queries use or
 * change them. The prompt runs on the main loop, so its test has to pump that loop and move the
 * clock.
 */
#include "ui/quote/QimQuoteHosts.h"

#include "tests/ui/quote/ChannelFixture.h"

namespace {

// The header declares gb2312 by default, while the names are the plain bytes of this source's
// literals. The tests expect those names back unchanged.
std::string HostFile(const std::string& clusters, const std::string& encoding = "gb2312") {
    return "<?xml version=\"1.0\" encoding=\"" + encoding +
           "\"?><Optional><TAEngine><ClusterGroup>" + clusters +
           "</ClusterGroup></TAEngine></Optional>";
}

// Each cluster has its own twist. In 100 the default is the second host and the third has no Port;
// in 101 the default "9" matches no host; 501 uses letters as host IDs, and its default "b"
// supplies the cloud address.
const char kThree[] =
    "<Cluster ID=\"100\" Name=\"主站\" DefHost=\"2\" Balance=\"YES\">"
    "<Host ID=\"1\" Name=\"一\" Addr=\"10.0.0.1\" Port=\"7709\"/>"
    "<Host ID=\"2\" Name=\"二\" Addr=\"10.0.0.2\" Port=\"7710\"/>"
    "<Host ID=\"3\" Name=\"三\" Addr=\"10.0.0.3\"/></Cluster>"
    "<Cluster ID=\"101\" DefHost=\"9\"><Host ID=\"1\" Addr=\"10.1.0.1\" Port=\"1\"/></Cluster>"
    "<Cluster ID=\"501\" DefHost=\"b\"><Host ID=\"a\" Addr=\"10.5.0.1\" Port=\"80\"/>"
    "<Host ID=\"b\" Addr=\"cloud.test\" Port=\"8080\"/></Cluster>";

// A null balance leaves the key out, which is a different case from a balance of 0: without the
// key the file's value stays, with 0 it becomes "NO".
platform::CValue HostSet(const std::string& cluster, const std::string& defHost,
                         platform::CValue balance) {
    platform::CValue set = platform::CValue::Dictionary();
    set.Set("DefHost", platform::CValue::Text(defHost));
    if (!balance.IsNull()) set.Set("Balance", balance);
    platform::CValue sets = platform::CValue::Dictionary();
    sets.Set(cluster, set);
    platform::CValue root = platform::CValue::Dictionary();
    root.Set("HostSet", sets);
    return root;
}

class QimQuoteHostsTest : public ChannelTest {
protected:
    void Load(const std::string& xml, platform::CValue sets = platform::CValue()) {
        // The old table goes first, because its callback reads m_hostSets, which the next line
        // replaces.
        m_hosts.reset();
        m_hostSets = std::move(sets);
        // The host file text is captured by value, so the callback does not depend on the argument
        // outliving Load. The host sets are read through the fixture at each call and handed out
        // as a deep copy, so the table cannot alter the fixture's own.
        m_hosts = std::make_unique<QimQuoteHosts>([xml] { return xml; },
                                                  [this] { return m_hostSets.DeepCopy(); });
        QimQuoteHosts::SetShared(m_hosts.get());
        // The host sets are handed over before the file is loaded; the cases below expect their
        // DefHost and Balance to show up in the loaded clusters.
        m_hosts->setDicServerConfig(m_hostSets.DeepCopy());
        m_hosts->LoadVeRAVXml();
        m_hosts->MakeChannels();
    }
};

TEST_F(QimQuoteHostsTest, ReadsClustersHostsAndHostSets) {
    struct Case {
        const char* pszName;
        std::string xml;
        platform::CValue sets;
        std::string defHost, balance;  // of cluster 100
        std::string ip;                // of GetHqLoginSite
        int nIndex;
    };
    // A non-empty DefHost in the host set wins over the file's, an empty one leaves it; Balance 1
    // reads "YES" and 0 reads "NO". A repeated cluster ID replaces the whole earlier cluster and
    // merges nothing, so its Balance is empty instead of "YES".
    std::vector<Case> cases = {
        {"attributes, gb2312 rewritten", HostFile(kThree), {}, "2", "YES", "10.0.0.2", 1},
        {"GB2312 in capitals", HostFile(kThree, "GB2312"), {}, "2", "YES", "10.0.0.2", 1},
        {"host set naming a host", HostFile(kThree),
         HostSet("100", "3", platform::CValue::Integer(1)), "3", "YES", "10.0.0.3", 2},
        {"host set with empty DefHost and Balance 0", HostFile(kThree),
         HostSet("100", "", platform::CValue::Integer(0)), "2", "NO", "10.0.0.2", 1},
        {"host set without Balance", HostFile(kThree), HostSet("100", "", platform::CValue()), "2",
         "YES", "10.0.0.2", 1},
        {"a later cluster replaces the earlier",
         HostFile(std::string(kThree) +
                  "<Cluster ID=\"100\" DefHost=\"7\"><Host ID=\"7\" Addr=\"10.9.9.9\" "
                  "Port=\"1\"/></Cluster>"),
         {},
         "7",
         "",
         "10.9.9.9",
         0},
        {"default host missing: the first", HostFile(kThree), HostSet("100", "nope", {}), "nope",
         "YES", "10.0.0.1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Load(c.xml, c.sets);
        const auto& clusters = m_hosts->m_dicClusterGroup();
        ASSERT_EQ(clusters.count("100"), 1u);
        EXPECT_EQ(clusters.at("100").DefHost, c.defHost);
        EXPECT_EQ(clusters.at("100").Balance, c.balance);
        TradeSiteHqPtr p = m_hosts->GetHqLoginSite(1);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->ip, c.ip);
        // DefHost is a host's ID, while m_ncurhqsite is a position in the array: DefHost "2" gives
        // index 1. With "nope" no ID matches, so the index is 0 although DefHost still reads
        // "nope".
        EXPECT_EQ(m_hosts->m_ncurhqsite, c.nIndex);
    }
    Load(HostFile(kThree));
    const QuoteCluster& main = m_hosts->m_dicClusterGroup().at("100");
    ASSERT_EQ(main.hosts.size(), 3u);
    EXPECT_EQ(main.Name, "主站");
    EXPECT_EQ(main.hosts[0].NamePort, "一(10.0.0.1:7709)");
    // A host without "Port": an empty text and port 0.
    EXPECT_EQ(main.hosts[2].Port, "");
    EXPECT_EQ(main.hosts[2].NamePort, "三(10.0.0.3:)");
    EXPECT_EQ(MakeTradeSite(main.hosts[2])->nport, 0);
    EXPECT_EQ(MakeTradeSite(main.hosts[0])->sname, "一");
    m_hosts->LoadCloudTp();
    EXPECT_EQ(m_hosts->m_strcloudTp, "cloud.test:8080");
    // Cluster 101 names a default host it lacks: its first host.
    EXPECT_EQ(m_hosts->GetsfHqLoginSite(1)->ip, "10.1.0.1");
}

// The three texts are XML that breaks off, no text at all, and well-formed XML without clusters.
// With no hosts the queries return null, and rotation must leave the index at 0.
TEST_F(QimQuoteHostsTest, BrokenHostFileLeavesTheTableEmpty) {
    for (const std::string& xml : {std::string("<Optional><TAEngine>"), std::string(),
                                   std::string("<Optional><TAEngine/></Optional>")}) {
        Load(xml);
        EXPECT_TRUE(m_hosts->m_dicClusterGroup().empty());
        EXPECT_FALSE(m_hosts->GetHqLoginSite(1));
        EXPECT_FALSE(m_hosts->getNextHqLoginSite());
        EXPECT_FALSE(m_hosts->getCurHqLoginSite());
        m_hosts->dealChangeNextHqSite();
        EXPECT_EQ(m_hosts->m_ncurhqsite, 0);
    }
}

TEST_F(QimQuoteHostsTest, CurrentNextAndRotation) {
    Load(HostFile(kThree));
    // With the flag set and an index inside the array, GetHqLoginSite keeps that host. Otherwise
    // it goes back to the default host, ID "2", and stores its index 1. From index 2, the last of
    // three, the next host wraps to index 0.
    struct Case {
        bool bFindBest;
        int nIndex;
        std::string current;  // GetHqLoginSite
        int nAfter;           // m_ncurhqsite after it
        std::string next;     // getNextHqLoginSite
        std::string cur;      // getCurHqLoginSite
    } cases[] = {
        {true, 0, "10.0.0.1", 0, "10.0.0.2", "10.0.0.1"},
        {true, 2, "10.0.0.3", 2, "10.0.0.1", "10.0.0.3"},
        // Outside the array the flag counts for nothing.
        {true, 3, "10.0.0.2", 1, "10.0.0.3", "10.0.0.2"},
        {true, -1, "10.0.0.2", 1, "10.0.0.3", "10.0.0.2"},
        {false, 2, "10.0.0.2", 1, "10.0.0.3", "10.0.0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bFindBest) + " " + std::to_string(c.nIndex));
        m_hosts->m_bfindbestflag = c.bFindBest;
        m_hosts->m_ncurhqsite = c.nIndex;
        // This call must come first: it may rewrite m_ncurhqsite, and the next and current hosts
        // below are worked out from the value it leaves.
        EXPECT_EQ(m_hosts->GetHqLoginSite(1)->ip, c.current);
        EXPECT_EQ(m_hosts->m_ncurhqsite, c.nAfter);
        EXPECT_EQ(m_hosts->getNextHqLoginSite()->ip, c.next);
        EXPECT_EQ(m_hosts->m_ncurhqsite, c.nAfter) << "asking for the next host moved the index";
        EXPECT_EQ(m_hosts->getCurHqLoginSite()->ip, c.cur);
    }
    // Index -1 (a search result stored as it is): current and next are host
    // 0, rotation moves to host 0.
    m_hosts->m_ncurhqsite = -1;
    EXPECT_EQ(m_hosts->getCurHqLoginSite()->ip, "10.0.0.1");
    EXPECT_EQ(m_hosts->getNextHqLoginSite()->ip, "10.0.0.1");
    m_hosts->dealChangeNextHqSite();
    EXPECT_EQ(m_hosts->m_ncurhqsite, 0);
    // Unlike getNextHqLoginSite, dealChangeNextHqSite does move the index: from 2 it wraps to 0,
    // then steps to 1.
    m_hosts->m_ncurhqsite = 2;
    m_hosts->dealChangeNextHqSite();
    EXPECT_EQ(m_hosts->m_ncurhqsite, 0);
    m_hosts->dealChangeNextHqSite();
    EXPECT_EQ(m_hosts->m_ncurhqsite, 1);
    // Cluster 101 has one host: rotation stays on it.
    m_hosts->dealChangeNextsfHqSite();
    EXPECT_EQ(m_hosts->m_ncursfhqsite, 0);
}

TEST_F(QimQuoteHostsTest, ChannelsForMarketsAndMarketTests) {
    Load(HostFile(kThree));
    EComm* pMain = m_hosts->GetHqHostComm();
    EComm* pSf = m_hosts->GetsfHqHostComm2();
    ASSERT_NE(pMain, nullptr);
    ASSERT_NE(pSf, nullptr);
    EXPECT_NE(pMain, pSf);
    // Markets up to 1 go to the main channel, including -1, and those from 2 on in this table to
    // the other one. The two market tests are not interchangeable: 0 and 1 pass both, 2 passes
    // only IsHsjSc and 44 only IsHsSBSc.
    struct Case {
        int nMarket;
        EComm* pChannel;
        bool bHsj, bHsSB;
    } cases[] = {{-1, pMain, false, false}, {0, pMain, true, true}, {1, pMain, true, true},
                 {2, pSf, true, false},     {44, pSf, false, true}, {71, pSf, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMarket);
        EXPECT_EQ(m_hosts->GetHqHostComms(c.nMarket), c.pChannel);
        EXPECT_EQ(QimQuoteHosts::IsHsjSc(c.nMarket), c.bHsj);
        EXPECT_EQ(QimQuoteHosts::IsHsSBSc(c.nMarket), c.bHsSB);
    }
    EXPECT_EQ(pMain->mygetDataDelegate(), m_hosts.get());
    EXPECT_EQ(pSf->appDelegate(), m_hosts.get());
}

TEST_F(QimQuoteHostsTest, ExtendedMarketPromptAtMostOnceInFiveMinutes) {
    Load(HostFile(kThree));
    int nShown = 0;
    // The callback refers to this test's locals but is set through a static function; setting
    // nullptr further down takes it away again.
    QimQuoteHosts::SetSfLoginPrompt([&] {
        ++nShown;
        EXPECT_TRUE(QimQuoteHosts::IsSfPromptShowing());
        // Asked again while it shows: nothing more.
        m_hosts->m_lastPopsfTime = 0;
        // With the time put back to 0 the interval cannot be what stops this nested call; only the
        // showing flag can.
        m_hosts->PopSfHqLoginWindow();
    });
    m_hosts->m_lastPopsfTime = 0;
    // Returns the same channel as GetsfHqHostComm2 and, as a side effect, queues the prompt, which
    // is why the test uses it as the trigger.
    EComm* pSf = m_hosts->GetsfHqHostComm();
    EXPECT_EQ(pSf, m_hosts->GetsfHqHostComm2());
    EXPECT_EQ(nShown, 0) << "the prompt must come later, on the main loop";
    ASSERT_TRUE(RunUntil([&] { return nShown > 0; }));
    EXPECT_FALSE(QimQuoteHosts::IsSfPromptShowing());
    // Counted from here, calls at 0 and 299 seconds bring no prompt, and the one at 299 + 2 = 301
    // seconds does.
    m_hosts->m_lastPopsfTime = m_clock.WallSeconds();
    m_hosts->GetsfHqHostComm();
    m_clock.Advance(299);
    m_hosts->GetsfHqHostComm();
    // The prompt comes through the main loop, so the loop must run for a while before an unchanged
    // count proves anything.
    RunFor(0.8);
    EXPECT_EQ(nShown, 1);
    m_clock.Advance(2);
    m_hosts->GetsfHqHostComm();
    ASSERT_TRUE(RunUntil([&] { return nShown == 2; }));
    // Logged in by now: no prompt.
    m_clock.Advance(QimQuoteHosts::kPromptInterval + 1);
    // The interval has passed again, so the login flag alone holds the prompt back.
    pSf->setM_bloginflag(true);
    m_hosts->PopSfHqLoginWindow();
    EXPECT_EQ(nShown, 2);
    // Without a window function the prompt shows nothing and clears its flag.
    QimQuoteHosts::SetSfLoginPrompt(nullptr);
    pSf->setM_bloginflag(false);
    m_clock.Advance(QimQuoteHosts::kPromptInterval + 1);
    m_hosts->PopSfHqLoginWindow();
    // The flag has to clear here too, since a flag left set would hold back later prompts as if
    // one were still showing.
    EXPECT_FALSE(QimQuoteHosts::IsSfPromptShowing());
}

}  // namespace
