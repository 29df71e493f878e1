// The host speed test against quote_peer's listeners on 127.0.0.1: probe
// delays per host, a refusing port, a host that never answers, one that
// closes early, plain listeners for the hosts that are only connected; the
// engine's host file and host settings through the real bridge on the
// binary's scratch home; the main loop on a fake clock (the 6-second timer
// steps with it). Threads are waited for by their test's counter, so every
// case ends with no host thread left and no socket left open.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "tests/ui/lists/ListsFixture.h"
#include "ui/lists/QimXtcsDataSource.h"
#include "ui/lists/QimZXGTableViewController.h"
#include "ui/lists/QimZXGViewController.h"
#include "ui/lists/RegisterListsClasses.h"
#include "ui/pages/QimZxgComboController.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/widgets/QimWindowController.h"

namespace {

using platform::CValue;

class CountingListener : public XtcsDelegate {
public:
    void OnXtcsResult() override { ++nResults; }
    int nResults = 0;
};

// Sockets open in this process. Only sockets: the core's own threads open
// their files, polls and wake-up descriptors when they get to it, which on
// a busy machine may be while a test runs; the host threads open sockets
// only, and the core opens none here (no session is started).
int OpenSockets() {
    int n = 0;
    if (DIR* p = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(p)) {
            char szLink[64] = {};
            const std::string path = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t nLen = readlink(path.c_str(), szLink, sizeof(szLink) - 1);
            if (nLen > 0 && std::string_view(szLink, size_t(nLen)).starts_with("socket:")) ++n;
        }
        closedir(p);
    }
    return n;
}

int32_t Count(const std::shared_ptr<QimXtcsTest>& p) {
    CMutexLock guard(p->lock);
    return p->_threadCount;
}

TradeSite Site(const char* pszAddr, int32_t nPort, bool bStarted, double fConnect, double fProbe) {
    TradeSite s;
    s.setIp(pszAddr);
    s.setNport(nPort);
    s.setBfindbest(bStarted);
    s.setNtime(fConnect);
    s.setStime(fProbe);
    return s;
}

// The delays shown and the choice, over records as the host threads leave
// them.
TEST(XtcsChoice, DelaysShownAndTheBestOfEachKindOfGroup) {
    const char* A = "127.0.0.1";
    struct Case {
        const char* pszName;
        const char* pszGroup;
        std::vector<TradeSite> sites;
        int32_t nBest;
        std::vector<std::string> texts;  // column 9993 of ports 1, 2, 3...
    } const cases[] = {
        {"50/30/30 ms probes: the first of the equal times",
         "HQZZCS",
         {Site(A, 1, true, 0.001, 0.050), Site(A, 2, true, 0.001, 0.030),
          Site(A, 3, true, 0.001, 0.030)},
         1,
         {"50", "30", "30"}},
        {"a trade host's 0.1204 s connect shows 120; its probe time is never read",
         "PTJYZZCS",
         {Site(A, 1, true, 0.1204, -1.0), Site(A, 2, true, 0.3, 0.001)},
         0,
         {"120", "300"}},
        {"connected without a complete answer: '-' and never chosen",
         "KZSCHQZZCS",
         {Site(A, 1, true, 0.002, -1.0), Site(A, 2, true, 0.004, 0.020)},
         1,
         {"-", "20"}},
        {"a probe time of an earlier test without a fresh connect counts not",
         "HQZZCS",
         {Site(A, 1, true, -1.0, 0.010), Site(A, 2, false, 0.001, 0.005)},
         -1,
         {"-", "-"}},
        {"no host: -1", "ZXTP", {}, -1, {}},
        {"10,000 s or more never wins", "ZXTP", {Site(A, 1, true, 10000.0, -1)}, -1, {"10000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(
            QimXtcsDataSource::ChooseFastest(QimXtcsDataSource::IsProbeGroup(c.pszGroup), c.sites),
            c.nBest);
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(
                QimXtcsDataSource::DelayText(c.pszGroup, c.sites, A, static_cast<int32_t>(i + 1)),
                c.texts[i]);
    }
    // Records of one address and port: the last valid one is shown.
    const std::vector<TradeSite> twice = {Site(A, 7, true, 0.001, 0.040),
                                          Site(A, 7, true, 0.001, 0.060),
                                          Site(A, 7, true, 0.001, -1.0)};
    EXPECT_EQ(QimXtcsDataSource::DelayText("HQZZCS", twice, A, 7), "60");
}

class XtcsTest : public ListsTest {
protected:
    void TearDown() override {
        m_source = nullptr;
        loop.Loop().RunPending();
        m_verav.reset();
        m_cache.reset();
        if (m_bCore) qim::bridge::SessionMgr::DestroyInstance();
        shell->bridge.reset();
        ListsTest::TearDown();
    }

    // quote_peer with the scenario; the engine's host file holds its
    // clusters and the extra elements; the core reads it.
    void StartHosts(const std::string& scenario, const std::string& extra = "") {
        ASSERT_TRUE(peer.Start(scenario));
        WriteHostFile(peer.ClusterElements() + extra);
    }
    void WriteHostFile(const std::string& clusters) {
        m_verav =
            std::make_unique<HomeFile>("syscfg/verav.xml",
                                       "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<TAEngine>"
                                       "<ClusterGroup>" +
                                           clusters + "</ClusterGroup></TAEngine>\n");
        m_cache = std::make_unique<HomeFile>("tmp/datacache.json", "{\"VeravSet\":{}}");
        qim::bridge::SessionMgr::CreateInstance();
        m_bCore = true;
        shell->bridge = std::make_shared<SessionMgrBridge>();
        ASSERT_TRUE(shell->bridge->Init("7.05"));
        // The host table the cloud host text lives in.
        hosts =
            std::make_unique<QimQuoteHosts>([] { return std::string(); }, [] { return CValue(); });
        QimQuoteHosts::SetShared(hosts.get());
    }
    void Make(const std::string& group, double fWait = QimHqProbe::kWaitSeconds) {
        m_source = tk::MakeRef<QimXtcsDataSource>(shell.get(), group);
        m_source->setDelegate(&m_listener);
        m_source->SetWaitBound(fWait);
    }
    // Every host thread of the test has reported.
    bool AwaitThreads(const std::shared_ptr<QimXtcsTest>& p) {
        return Await([&] { return Count(p) == 0; });
    }
    std::vector<std::string> Delays() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < m_source->array().size(); ++i)
            out.push_back(m_source->CellText(i, 9993));
        return out;
    }
    static int Millis(const std::string& text) { return std::atoi(text.c_str()); }

    CountingListener m_listener;
    tk::TRef<QimXtcsDataSource> m_source;
    std::unique_ptr<HomeFile> m_verav, m_cache;
    bool m_bCore = false;
};

// The main road: six quote hosts each answering its way; the result comes
// when the last host has reported, and every socket is closed by then.
TEST_F(XtcsTest, QuoteHostsTimedByTheProbe) {
    StartHosts("cluster 100 hosts=6 channel closed=4\n");
    for (const char* psz :
         {"host 100.1 probedelay=50", "host 100.2 probedelay=30", "host 100.3 probedelay=30",
          "host 100.5 probe=never", "host 100.6 probe=short"})
        ASSERT_EQ(peer.Command(psz), "ok") << psz;
    // The host that never answers is given up after 1 s here (10 s in use).
    Make("HQZZCS", 1.0);
    ASSERT_EQ(m_source->array().size(), 6u);
    EXPECT_EQ(m_source->CellText(0, 9991), "quote-100.1");
    EXPECT_EQ(Delays(), std::vector<std::string>(6, "-"));
    const std::vector<ZXGColumn>& columns = m_source->columns();
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[2].name, "网络延时(ms)");
    EXPECT_EQ(columns[3].name, "主站负载(%)");
    EXPECT_EQ(m_source->m_sortColID(), 9993);

    const int nBefore = OpenSockets();
    m_source->OnKscs();
    EXPECT_TRUE(m_source->IsTestingFlag());
    std::shared_ptr<QimXtcsTest> pTest = m_source->CurrentTest();
    ASSERT_TRUE(Await([&] { return m_listener.nResults == 1; }));
    EXPECT_FALSE(m_source->IsTestingFlag());
    EXPECT_EQ(Count(pTest), 0);
    // The peer's delays, measured: each at least what the peer waits. The
    // host chosen is the one measured fastest; which one that is depends
    // on how the threads were scheduled (on a busy machine a host of 30 ms
    // may measure longer than the one of 50), so the order of equal and
    // unequal times is the choice table's case above.
    const std::vector<std::string> delays = Delays();
    EXPECT_GE(Millis(delays[0]), 50);
    EXPECT_GE(Millis(delays[1]), 30);
    EXPECT_GE(Millis(delays[2]), 30);
    const std::vector<TradeSite> sites = m_source->Records();
    int32_t nFastest = 0;
    for (int32_t i = 1; i < 3; ++i)
        if (sites[i].stime() < sites[nFastest].stime()) nFastest = i;
    EXPECT_EQ(m_source->nLastBest(), nFastest);
    // Refused, never answered, closed early.
    EXPECT_EQ(delays[3], "-");
    EXPECT_EQ(delays[4], "-");
    EXPECT_EQ(delays[5], "-");
    EXPECT_EQ(sites[3].ntime(), -1.0);
    EXPECT_GE(sites[4].ntime(), 0.0);
    EXPECT_EQ(sites[4].stime(), -1.0);
    EXPECT_GE(sites[5].ntime(), 0.0);
    EXPECT_EQ(sites[5].stime(), -1.0);
    EXPECT_EQ(OpenSockets(), nBefore);
    // Every probe is the 80-byte base-data request of the broker entry.
    EXPECT_EQ(peer.ChannelRequests(4623).size(), 5u);
}

// Hosts that are only connected: no probe, the connect's time.
TEST_F(XtcsTest, InformationHostsAreOnlyConnected) {
    StartHosts("cluster 500 hosts=2\ncluster 501 hosts=2 closed=2\n");
    for (const char* pszGroup : {"ZXTP", "ZXCLOUDTP"}) {
        SCOPED_TRACE(pszGroup);
        Make(pszGroup);
        m_listener.nResults = 0;
        m_source->OnKscs();
        ASSERT_TRUE(Await([&] { return m_listener.nResults == 1; }));
        const std::vector<TradeSite> sites = m_source->Records();
        ASSERT_EQ(sites.size(), 2u);
        EXPECT_GE(sites[0].ntime(), 0.0);
        EXPECT_EQ(sites[0].stime(), -1.0);
        EXPECT_NE(Delays()[0], "-");
        EXPECT_GE(m_source->nLastBest(), 0);
    }
    EXPECT_EQ(Delays()[1], "-");  // 501.2 refuses
    EXPECT_EQ(m_source->nLastBest(), 0);
}

// An IPv4 literal the resolver does not answer: its NAT64 form, then the
// literal, both through the connect filter (which refuses them here).
TEST_F(XtcsTest, UnresolvedLiteralTriedAsNat64First) {
    ASSERT_TRUE(peer.Start("cluster 500\n"));
    WriteHostFile("<Cluster ID=\"500\"><Host ID=\"1\" Name=\"far\" Addr=\"10.1.2.3\" Port=\"" +
                  std::to_string(peer.Port("500.1")) + "\"/></Cluster>");
    Make("ZXTP");
    m_source->OnKscs();
    ASSERT_TRUE(Await([&] { return m_listener.nResults == 1; }));
    EXPECT_EQ(LoopbackOnly::RefusedAddresses(),
              (std::vector<std::string>{"64:ff9b::a01:203", "10.1.2.3"}));
    EXPECT_EQ(m_source->nLastBest(), -1);
    EXPECT_EQ(Delays(), std::vector<std::string>{"-"});
}

// No host reports: the 6-second timer on the fake clock ends the wait,
// with -1 and every delay "-". A second start meanwhile changes nothing.
TEST_F(XtcsTest, NoHostReportingEndsAtTheTimer) {
    StartHosts("cluster 101 hosts=2 channel\n");
    ASSERT_EQ(peer.Command("host 101.1 probe=never"), "ok");
    ASSERT_EQ(peer.Command("host 101.2 probe=never"), "ok");
    Make("KZSCHQZZCS");
    m_source->OnKscs();
    std::shared_ptr<QimXtcsTest> pTest = m_source->CurrentTest();
    // Both hosts connected and waiting for their answers.
    ASSERT_TRUE(Await([&] {
        const std::vector<TradeSite> s = pTest->Snapshot();
        return s[0].ntime() >= 0 && s[1].ntime() >= 0;
    }));
    m_source->OnKscs();
    EXPECT_EQ(m_source->CurrentTest(), pTest);
    // Under five whole seconds nothing may decide, even on a wake-up of the
    // collector's own (a condition may wake without a signal).
    Tick(3.9);
    loop.Loop().RunPending();
    EXPECT_EQ(m_listener.nResults, 0);
    EXPECT_TRUE(m_source->IsTestingFlag());
    Tick(2.1);
    ASSERT_TRUE(Await([&] { return m_listener.nResults == 1; }));
    EXPECT_EQ(m_source->nLastBest(), -1);
    EXPECT_EQ(Delays(), (std::vector<std::string>{"-", "-"}));
    EXPECT_LT(Count(pTest), 0);
    // The hosts go away: their threads end.
    peer.Stop();
    EXPECT_TRUE(AwaitThreads(pTest));
    EXPECT_EQ(m_listener.nResults, 1);
}

// A reload during a test gives new records; the test's threads keep
// writing their own, and its result still reaches the page once. The
// page itself may go before the result: nothing reaches it then.
TEST_F(XtcsTest, ReloadAndReleaseDuringATest) {
    StartHosts("cluster 100 hosts=3 channel\n");
    ASSERT_EQ(peer.Command("host 100.1 probedelay=40"), "ok");
    Make("HQZZCS");
    m_source->OnKscs();
    std::shared_ptr<QimXtcsTest> pTest = m_source->CurrentTest();
    m_source->reloadData();
    EXPECT_NE(m_source->CurrentTest(), pTest);
    EXPECT_TRUE(m_source->IsTestingFlag());
    ASSERT_TRUE(Await([&] { return m_listener.nResults == 1; }));
    EXPECT_TRUE(AwaitThreads(pTest));
    EXPECT_EQ(Delays(), std::vector<std::string>(3, "-"));
    EXPECT_GE(pTest->nWinner.load(), 0);
    // A new test on the new records.
    m_source->OnKscs();
    pTest = m_source->CurrentTest();
    m_source = nullptr;
    EXPECT_TRUE(Await([&] { return !pTest->bRunning.load(); }));
    EXPECT_TRUE(AwaitThreads(pTest));
    loop.Loop().RunPending();
    EXPECT_EQ(m_listener.nResults, 1);
}

// The choice: the cluster's policy in the core's host settings file, the
// current host index, the cloud host text; a row outside the table
// changes nothing.
TEST_F(XtcsTest, SelectionSetsThePolicyOfTheCluster) {
    StartHosts("cluster 100 hosts=2 channel\ncluster 501 hosts=2\n");
    auto policyOf = [&](const char* pszCluster) {
        const CValue set = shell->bridge->GetVeravSetJson();
        const CValue* pSets = set.IsDictionary() ? set.Find("HostSet") : nullptr;
        const CValue* p = pSets != nullptr ? pSets->Find(pszCluster) : nullptr;
        return p != nullptr ? *p : CValue();
    };
    Make("HQZZCS");
    m_source->OnSelZz(2);
    m_source->OnSelZz(-1);
    EXPECT_TRUE(policyOf("100").IsNull());
    m_source->OnSelZz(1);
    CValue policy = policyOf("100");
    ASSERT_TRUE(policy.IsDictionary());
    EXPECT_EQ(policy.Get("DefHost").AsText(), "2");
    EXPECT_EQ(policy.Get("Balance").AsInteger(), 0);

    Make("ZXCLOUDTP");
    m_source->OnSelZz(1);
    EXPECT_EQ(hosts->m_strcloudTp, "127.0.0.1:" + std::to_string(peer.Port("501.2")));
    policy = policyOf("501");
    ASSERT_TRUE(policy.IsDictionary());
    EXPECT_EQ(policy.Get("DefHost").AsText(), "2");
}

// The form the System menu's "主站测速" shows: the own-stock combo's
// speed-test page made through the class table, six host kinds in the bar,
// the quote hosts' table testing as it appears, "开始测速" testing again,
// "使用所选" making the selected host the cluster's default.
TEST_F(XtcsTest, SpeedTestFormThroughShowTestView) {
    StartHosts("cluster 100 hosts=2 channel\n");
    ASSERT_EQ(peer.Command("host 100.2 probedelay=30"), "ok");
    RegisterListsClasses();
    CValue item = CValue::Dictionary();
    item.Set(qimitem::kItemID, CValue::Text(QimZXGViewController::kSpeedTestItem));
    auto combo = tk::MakeRef<QimZxgComboController>(QimPageInit{shell.get(), item, CValue(), {}});
    QimWindowController* runner = QimWindowController::sharedInstance();
    combo->setM_window(runner);
    combo->ShowTestView();
    EXPECT_EQ(runner->myWindow()->ContentRect().size, (tk::CSize{790, 400}));

    auto* list = dynamic_cast<QimZXGViewController*>(combo->m_zxgvc());
    ASSERT_NE(list, nullptr);
    QimZXGGroupView* bar = list->groupView();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->vcArray().size(), 6u);
    auto* table = dynamic_cast<QimZXGTableViewController*>(bar->vcArray()[0].get());
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->m_bxtcsflag);
    EXPECT_EQ(table->groupName, QimXtcsDataSource::kGroupHq);
    for (size_t i = 1; i < bar->vcArray().size(); ++i) {
        auto* other = dynamic_cast<QimZXGTableViewController*>(bar->vcArray()[i].get());
        ASSERT_NE(other, nullptr) << i;
        EXPECT_TRUE(other->m_bxtcsflag) << i;
    }
    auto delays = [&] {
        std::vector<std::string> out;
        NSRightClickSelTableView* pTable = table->tableView();
        for (int nRow = 0; nRow < pTable->NumberOfRows(); ++nRow) {
            auto* pCell = dynamic_cast<NSLabelEx*>(pTable->ViewAtColumn(2, nRow, true));
            out.push_back(pCell != nullptr ? pCell->text() : "?");
        }
        return out;
    };
    auto ended = [&] {
        return table->xtcsItems()->nLastBest() != -2 && !table->xtcsItems()->IsTestingFlag();
    };

    // Shown: the hosts listed, a test running with both labels off.
    ASSERT_TRUE(table->IsOnScreen());
    ASSERT_EQ(table->tableView()->NumberOfRows(), 2);
    EXPECT_EQ(dynamic_cast<NSLabelEx*>(table->tableView()->ViewAtColumn(0, 0, true))->text(),
              "quote-100.1");
    ASSERT_TRUE(Await(ended));
    EXPECT_TRUE(bar->kscsLabel()->IsEnabled());
    std::vector<std::string> shown = delays();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GE(std::atoi(shown[1].c_str()), 30) << shown[1];
    EXPECT_NE(shown[0], "-");

    // "开始测速" tests again; the labels are off until the result.
    const std::shared_ptr<QimXtcsTest> first = table->xtcsItems()->CurrentTest();
    bar->OnKscs();
    EXPECT_TRUE(table->xtcsItems()->IsTestingFlag());
    EXPECT_FALSE(bar->usezzLabel()->IsEnabled());
    EXPECT_NE(table->xtcsItems()->CurrentTest(), first);
    ASSERT_TRUE(Await(ended));
    EXPECT_TRUE(bar->usezzLabel()->IsEnabled());

    // "使用所选": the second host becomes the cluster's default.
    table->tableView()->SelectRowIndexes(tk::CIndexSet(1), false);
    bar->OnUseZz();
    const CValue set = shell->bridge->GetVeravSetJson();
    const CValue* pSets = set.IsDictionary() ? set.Find("HostSet") : nullptr;
    const CValue* pPolicy = pSets != nullptr ? pSets->Find("100") : nullptr;
    ASSERT_NE(pPolicy, nullptr);
    EXPECT_EQ(pPolicy->Get("DefHost").AsText(), "2");
    runner->CloseWindow();
    QimWindowRunner::ResetSharedInstances();
}

}  // namespace
