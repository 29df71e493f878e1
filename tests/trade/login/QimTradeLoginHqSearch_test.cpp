// The fastest quote-host search: probes against the test's own hosts on
// 127.0.0.1, the winner's choice, balancing, the completion with the core's
// host policy, the probe's bytes, the answer assembly, and searches that
// outlive their entry or their page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/trade/login/SearchFixture.h"

namespace {

using EMode = ProbeHost::EMode;
// Stored as the answer time of a probe that connected but did not get a complete answer. It lies
// far above the 10000 s bound that WinnerChoiceOverRecords pins down, so such a record can't win,
// and it is assigned rather than computed, so exact comparison works.
constexpr double kFailed = 9999999999.0;

// What a record shows once every probe of its search has ended.
enum class EEnd { kUnconnected, kFailed, kComplete };

// Checks one record, and is meaningful only after WaitEnded, since a running probe also shows
// stime -1. The two times tell the ends apart: without a connection both stay at -1, a failure
// keeps its real connect time, and a complete probe has both times, with the answer in under 10 s.
void ExpectEnd(const TradeSiteHq& s, EEnd end, size_t nIndex) {
    SCOPED_TRACE("site " + std::to_string(nIndex));
    EXPECT_TRUE(s.bfindbest);
    switch (end) {
        case EEnd::kUnconnected:
            EXPECT_EQ(s.ntime, -1.0);
            EXPECT_EQ(s.stime, -1.0);
            break;
        case EEnd::kFailed:
            EXPECT_GE(s.ntime, 0.0);
            EXPECT_EQ(s.stime, kFailed);
            break;
        case EEnd::kComplete:
            EXPECT_GE(s.ntime, 0.0);
            EXPECT_GE(s.stime, 0.0);
            EXPECT_LT(s.stime, 10.0);
            break;
    }
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    for (const std::string& x : v)
        if (x == s) return true;
    return false;
}

// Two hosts each: the first probe to end decides, so the second host is held
// until the decision; an address text replaces 127.0.0.1 where given.
TEST_F(SearchTest, TwoHostsTheFirstProbeToEndDecides) {
    // One host of a case. The end is what its record shows after all probes have finished, not at
    // the decision: a held host that lost still ends kComplete, because its answer is released
    // before the records are read.
    struct Host {
        EMode mode;
        bool bHeld;
        std::string addr;  // empty: 127.0.0.1
        EEnd end;
    };
    struct Case {
        const char* pszName;
        Host hosts[2];
        int32_t nWinner;
        const char* pszFailLookup;  // a name the resolver does not answer
        std::vector<std::string> refused;
    } cases[] = {
        {"an answer first wins",
         {{EMode::kAnswer, false, "", EEnd::kComplete},
          {EMode::kAnswer, true, "", EEnd::kComplete}},
         0,
         nullptr,
         {}},
        {"a refusal first decides with no winner",
         {{EMode::kRefuse, false, "", EEnd::kUnconnected},
          {EMode::kAnswer, true, "", EEnd::kComplete}},
         -1,
         nullptr,
         {}},
        {"a host that never answers loses",
         {{EMode::kNever, true, "", EEnd::kFailed}, {EMode::kAnswer, false, "", EEnd::kComplete}},
         1,
         nullptr,
         {}},
        {"closing before the announced total fails",
         {{EMode::kCloseEarly, false, "", EEnd::kFailed},
          {EMode::kAnswer, true, "", EEnd::kComplete}},
         -1,
         nullptr,
         {}},
        {"more than announced fails",
         {{EMode::kSendMore, false, "", EEnd::kFailed},
          {EMode::kAnswer, true, "", EEnd::kComplete}},
         -1,
         nullptr,
         {}},
        {"an answer announcing 0 bytes is complete after 16",
         {{EMode::kZeroBody, false, "", EEnd::kComplete},
          {EMode::kAnswer, true, "", EEnd::kComplete}},
         0,
         nullptr,
         {}},
        {"a literal the resolver does not answer: NAT64 refused, then IPv4",
         {{EMode::kAnswer, false, "", EEnd::kComplete},
          {EMode::kAnswer, true, "", EEnd::kComplete}},
         0,
         "127.0.0.1",
         {"64:ff9b::7f00:1"}},
        {"10.1.2.3 unresolved: NAT64, then IPv4, both refused by the filter",
         {{EMode::kAnswer, false, "10.1.2.3", EEnd::kUnconnected},
          {EMode::kAnswer, true, "", EEnd::kComplete}},
         -1,
         nullptr,
         {"64:ff9b::a01:203", "10.1.2.3"}},
        {"four dots are no literal",
         {{EMode::kAnswer, false, "127.0.0.1.1", EEnd::kUnconnected},
          {EMode::kAnswer, true, "", EEnd::kComplete}},
         -1,
         nullptr,
         {}},
        {"a letter is no literal",
         {{EMode::kAnswer, false, "127.0.a.1", EEnd::kUnconnected},
          {EMode::kAnswer, true, "", EEnd::kComplete}},
         -1,
         nullptr,
         {}},
        {"a name with IPv4 addresses only stays unconnected",
         {{EMode::kAnswer, false, "quote.test", EEnd::kUnconnected},
          {EMode::kAnswer, true, "", EEnd::kComplete}},
         -1,
         nullptr,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        begun.clear();
        m_shell.hqSites.clear();
        m_face.tips.clear();
        // The resolver table and the filter live for one pass, so a failed lookup or a refusal of
        // one case is not meant to count in the next. They are declared ahead of the hosts and set
        // up before the page starts probing.
        ResolverTable names;
        LoopbackOnly filter;
        if (c.pszFailLookup) ResolverTable::Fail(c.pszFailLookup);
        // The hosts come before the page because their ports go into the cluster XML.
        ProbeHost h0(c.hosts[0].mode, c.hosts[0].bHeld);
        ProbeHost h1(c.hosts[1].mode, c.hosts[1].bHeld);
        auto addr = [](const Host& h) { return h.addr.empty() ? "127.0.0.1" : h.addr; };
        MakePage(
            ClusterXml("100", "YES", "1",
                       {{"1", addr(c.hosts[0]), h0.Port()}, {"2", addr(c.hosts[1]), h1.Port()}}));
        m_page->initHQPara();
        // No loop has run yet at this point, so the flag and the status text must be set by
        // initHQPara itself, before it returns.
        EXPECT_TRUE(m_page->bfindbesthq());
        ASSERT_EQ(m_face.tips, std::vector<std::string>{"正在查找最快行情主站......"});
        ASSERT_TRUE(RunUntil([&] { return !begun.empty(); }));
        EXPECT_EQ(begun[0].nWinner, c.nWinner);
        EXPECT_FALSE(begun[0].bExtended);
        EXPECT_FALSE(m_page->bfindbesthq());
        // The shell hears of the outcome once, and a search without a winner is reported too, as
        // -1.
        EXPECT_EQ(m_shell.hqSites, std::vector<int32_t>{c.nWinner});
        EXPECT_EQ(m_hosts->m_ncurhqsite, c.nWinner);
        EXPECT_TRUE(m_hosts->m_bfindbestflag);

        // The search goes on after its decision, so it is picked up here to follow the remaining
        // probe. The releases have to come before WaitEnded: a held host would keep its probe open
        // and the wait could not succeed.
        std::shared_ptr<QimHqSearch> pSearch = m_page->CurrentSearch(false);
        h0.ReleaseAll();
        h1.ReleaseAll();
        ASSERT_TRUE(WaitEnded(pSearch));
        const std::vector<TradeSiteHq> sites = pSearch->Snapshot();
        ASSERT_EQ(sites.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
            ExpectEnd(sites[i], c.hosts[i].end, i);
        const std::vector<std::string> refused = LoopbackOnly::RefusedAddresses();
        for (const std::string& r : c.refused)
            EXPECT_TRUE(Contains(refused, r)) << r;
        if (c.refused.empty()) {
            EXPECT_TRUE(refused.empty()) << refused.front();
        }
        // The second host is connected to once in every case, even where the first probe decides
        // straight away, so the probes do not wait for one another. The first host is not checked
        // this way, as some cases never reach it.
        EXPECT_EQ(h1.Connections(), 1u);
        // The page goes before the hosts, the filter and the resolver table leave scope at the end
        // of the pass.
        m_page.reset();
    }
}

// No probe ends: the 6-second timer wakes the result thread past the
// 4-second rule, and the decision finds no winner.
TEST_F(SearchTest, TimerDecidesWhenNoProbeEnds) {
    // Both hosts hold their answers, which leaves the timer as the one thing that can bring a
    // decision.
    ProbeHost h0(EMode::kAnswer, true), h1(EMode::kAnswer, true);
    MakePage(ClusterXml("100", "YES", "1",
                        {{"1", "127.0.0.1", h0.Port()}, {"2", "127.0.0.1", h1.Port()}}));
    m_page->initHQPara();
    // Both probes must be at their hosts before the clock moves; otherwise the time would pass
    // while the search was still connecting.
    ASSERT_TRUE(RunUntil([&] { return h0.Probes() == 1 && h1.Probes() == 1; }));
    // Half of the 6 seconds: the pending work is run so that a decision made too early would show
    // up in begun. The second step of 3 s then reaches 6 s and the timer fires.
    m_clock.Advance(3.0);
    m_loop.RunPending();
    EXPECT_TRUE(begun.empty());
    m_clock.Advance(3.0);
    ASSERT_TRUE(RunUntil([&] { return !begun.empty(); }));
    EXPECT_EQ(begun[0].nWinner, -1);
    EXPECT_EQ(m_hosts->m_ncurhqsite, -1);
    std::shared_ptr<QimHqSearch> pSearch = m_page->CurrentSearch(false);
    // The answers arrive after the decision. The probes still run to their end, but begun must
    // stay at one entry.
    h0.ReleaseAll();
    h1.ReleaseAll();
    ASSERT_TRUE(WaitEnded(pSearch));
    // Complete probes after the decision are not read any more.
    EXPECT_EQ(begun.size(), 1u);
}

// Calls the choice directly on made-up records, without hosts or threads. The rows fix its rules:
// the record was started and connected in this search, its answer time is not negative and lies
// strictly below 10000 s, and a later site must be strictly faster to replace an earlier one.
TEST_F(SearchTest, WinnerChoiceOverRecords) {
    // The arguments are whether the probe was started, the connect time and the answer time; -1
    // stands for a time not yet reached.
    auto site = [](bool bStarted, double fConnect, double fAnswer) {
        TradeSiteHq s;
        s.bfindbest = bStarted;
        s.ntime = fConnect;
        s.stime = fAnswer;
        return s;
    };
    struct Case {
        const char* pszName;
        std::vector<TradeSiteHq> sites;
        int32_t nWinner;
    } cases[] = {
        {"no sites", {}, -1},
        {"equal times: the earlier site", {site(true, 0.1, 0.5), site(true, 0.01, 0.5)}, 0},
        {"a faster later site", {site(true, 0.1, 0.5), site(true, 0.3, 0.2)}, 1},
        {"10000 s never wins", {site(true, 0.1, 10000.0)}, -1},
        {"just below 10000 s wins", {site(true, 0.1, 9999.5)}, 0},
        {"a failed probe", {site(true, 0.1, kFailed)}, -1},
        {"a probe still running", {site(true, 0.1, -1.0)}, -1},
        {"not started in this search", {site(false, 0.1, 0.2)}, -1},
        {"not connected in this search", {site(true, -1.0, 0.2)}, -1},
        {"the connect time does not decide", {site(true, 5.0, 0.2), site(true, 0.0, 0.3)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QimTradeLoginHq::ChooseFastest(c.sites), c.nWinner) << c.pszName;
}

// Balancing: the cluster's "Balance", the host settings' entry of the
// cluster, and the host count. Without a search the start begins at once.
TEST_F(SearchTest, BalancingDecidesWhetherASearchRuns) {
    // The settings entry of the cluster takes precedence over the cluster's own "Balance": it
    // turns a NO into a search, and an entry that lacks "Balance" turns a YES off. An entry for
    // cluster 101 leaves cluster 100 as it was. Fewer than two hosts means no search whatever the
    // settings say.
    struct Case {
        const char* pszName;
        const char* pszBalance;
        const char* pszHostSet;  // "VeravSet" member of the host settings file; null: none
        int nHosts;
        bool bSearch;
    } cases[] = {
        {"balancing on, two hosts", "YES", nullptr, 2, true},
        {"cluster NO", "NO", nullptr, 2, false},
        {"one host", "YES", nullptr, 1, false},
        {"no hosts", "YES", nullptr, 0, false},
        {"cluster NO, host set Balance 1", "NO", "{\"HostSet\":{\"100\":{\"Balance\":1}}}", 2,
         true},
        {"host set without Balance", "YES", "{\"HostSet\":{\"100\":{\"DefHost\":\"2\"}}}", 2,
         false},
        {"host set of another cluster", "NO", "{\"HostSet\":{\"101\":{\"Balance\":1}}}", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        begun.clear();
        m_shell.findBest.clear();
        // The settings file outlasts a pass, so every case either writes it or removes it; without
        // the removal a later case with null would run on the entry of an earlier one.
        const std::string path = Home() + "tmp/datacache.json";
        if (c.pszHostSet)
            ASSERT_TRUE(
                ScratchDir::Write(path, std::string("{\"VeravSet\":") + c.pszHostSet + "}"));
        else
            std::remove(path.c_str());
        // The first host answers at once and the second is held, so a search that runs has to end
        // with winner 0.
        ProbeHost h0(EMode::kAnswer), h1(EMode::kAnswer, true);
        std::vector<HostSpec> hosts = {{"1", "127.0.0.1", h0.Port()},
                                       {"2", "127.0.0.1", h1.Port()}};
        // Cuts the list to the first nHosts entries; both test hosts listen in any case, and the
        // unlisted ones are simply not in the page's cluster.
        hosts.resize(static_cast<size_t>(c.nHosts));
        MakePage(ClusterXml("100", c.pszBalance, "1", hosts));
        m_page->initHQPara();
        EXPECT_TRUE(m_page->initHQFlag());
        ASSERT_TRUE(RunUntil([&] { return !begun.empty(); }));
        EXPECT_EQ(m_shell.findBest, std::vector<bool>{c.bSearch});
        // -2 marks a start begun without a search, as distinct from -1, a search that found no
        // winner.
        EXPECT_EQ(begun[0].nWinner, c.bSearch ? 0 : -2);
        EXPECT_EQ(m_page->m_tradesites().size(), static_cast<size_t>(c.nHosts));
        // The start's own status follows either way; the search's only with
        // a search.
        EXPECT_EQ(Contains(m_face.tips, "正在查找最快行情主站......"), c.bSearch);
        m_face.tips.clear();
        // A second entry while the start is in progress does nothing.
        m_page->initHQPara();
        // The extended-market entry is held off as well while the main start is in progress, so
        // begun keeps its single entry.
        m_page->OnConSfHq();
        EXPECT_EQ(begun.size(), 1u);
        h1.ReleaseAll();
        if (c.bSearch) {
            ASSERT_TRUE(WaitEnded(m_page->CurrentSearch(false)));
        }
        m_page.reset();
    }
}

// The completion: the winner stored, the core's policy only for a winner
// that is not the default host, the start begun in every case.
TEST_F(SearchTest, CompletionSetsHostAndPolicy) {
    // Reads the default host back from the stored settings, giving "none" when there is no HostSet
    // or no entry for cluster 100. The value is kept in a local because the pointers found below
    // lead into it.
    auto defHost = [&]() -> std::string {
        const platform::CValue set = m_bridge->GetVeravSetJson();
        const platform::CValue* pSets = set.IsDictionary() ? set.Find("HostSet") : nullptr;
        const platform::CValue* p = pSets != nullptr ? pSets->Find("100") : nullptr;
        return p != nullptr ? p->Get("DefHost").AsText() : "none";
    };
    struct Case {
        const char* pszName;
        bool bSecondFirst;  // the second host answers, the first is held
        int32_t nWinner;
        // The policy names the host by its id in the cluster, not by its index: winner 1 is the
        // second host, whose id is "2".
        std::string defHost;  // the policy's default host afterwards
    } cases[] = {
        {"the default host wins: no policy", false, 0, "none"},
        {"another host wins: the policy names it", true, 1, "2"},
    };
    // The order of the cases matters, since the settings carry over from one to the next. The case
    // that expects "none" has to run before the one that stores a default host.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        begun.clear();
        ProbeHost h0(EMode::kAnswer, c.bSecondFirst), h1(EMode::kAnswer, !c.bSecondFirst);
        MakePage(ClusterXml("100", "YES", "1",
                            {{"1", "127.0.0.1", h0.Port()}, {"2", "127.0.0.1", h1.Port()}}));
        m_page->initHQPara();
        ASSERT_TRUE(RunUntil([&] { return !begun.empty(); }));
        EXPECT_EQ(begun[0].nWinner, c.nWinner);
        EXPECT_EQ(m_hosts->m_ncurhqsite, c.nWinner);
        EXPECT_EQ(defHost(), c.defHost);
        std::shared_ptr<QimHqSearch> pSearch = m_page->CurrentSearch(false);
        h0.ReleaseAll();
        h1.ReleaseAll();
        ASSERT_TRUE(WaitEnded(pSearch));
        m_page.reset();
    }
    // No winner: -1 stored, no policy call, the start still begins.
    MakePage(ClusterXml("100", "YES", "2", {{"1", "127.0.0.1", 1}, {"2", "127.0.0.1", 2}}));
    begun.clear();
    // Calls the completion directly, with the winner as text, so no probe goes to ports 1 and 2.
    // The start begins within the call, which is why begun is checked without running the loop.
    m_page->DoAfterFindHqBest("-1");
    EXPECT_EQ(m_hosts->m_ncurhqsite, -1);
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].nWinner, -1);
    // Still the value left by the second case above: a search without a winner does not touch it.
    EXPECT_EQ(defHost(), "2");
}

// The extended-market kind: cluster "101", its texts, the page's look.
TEST_F(SearchTest, ExtendedMarketKind) {
    // The first host is held so that index 1 wins, which can't be confused with a default of 0.
    ProbeHost h0(EMode::kAnswer, true), h1(EMode::kAnswer);
    MakePage(ClusterXml("101", "YES", "1",
                        {{"1", "127.0.0.1", h0.Port()}, {"2", "127.0.0.1", h1.Port()}}));
    m_page->OnConSfHq();
    EXPECT_TRUE(m_page->m_bsfhqflag());
    EXPECT_TRUE(m_face.bTradeBoxHidden);
    // The window keeps its origin and shrinks to 300 by 60, with the status text as wide as the
    // window. OnQuitSfHq below must bring back 520 by 400 and the left-aligned text.
    EXPECT_EQ(m_face.window, tk::CRect(100, 200, 300, 60));
    EXPECT_EQ(m_face.tipsFrame, tk::CRect(0, 0, 300, 35));
    EXPECT_EQ(m_face.tipsAlign, kQimTipsAlignCenter);
    EXPECT_EQ(m_face.tips, std::vector<std::string>{"正在查找最快扩展市场行情主站......"});
    ASSERT_TRUE(RunUntil([&] { return !begun.empty(); }));
    EXPECT_TRUE(begun[0].bExtended);
    EXPECT_EQ(begun[0].nWinner, 1);
    EXPECT_EQ(m_shell.sfSites, std::vector<int32_t>{1});
    // The two kinds keep separate results: the extended winner goes to sfSites and m_ncursfhqsite,
    // and the main quote list stays empty.
    EXPECT_TRUE(m_shell.hqSites.empty());
    EXPECT_EQ(m_hosts->m_ncursfhqsite, 1);
    h0.ReleaseAll();
    ASSERT_TRUE(WaitEnded(m_page->CurrentSearch(true)));

    m_page->OnQuitSfHq();
    EXPECT_FALSE(m_page->m_bsfhqflag());
    EXPECT_FALSE(m_face.bTradeBoxHidden);
    EXPECT_EQ(m_face.window, tk::CRect(100, 200, 520, 400));
    EXPECT_EQ(m_face.tipsFrame, tk::CRect(0, 0, 520, 20));
    EXPECT_EQ(m_face.tipsAlign, kQimTipsAlignLeft);
    EXPECT_EQ(m_face.nSecretsCleared, 1);
    // The cancel buttons clear the start flag.
    EXPECT_TRUE(m_page->initHQFlag());
    // Leaving the extended market did not end the start, as the check above shows; it takes this
    // call to clear the flag.
    m_page->CancelQuoteLogin();
    EXPECT_FALSE(m_page->initHQFlag());
}

// The probe on the wire, byte for byte, and the body's broker id field.
TEST_F(SearchTest, ProbeBytes) {
    ProbeHost h0(EMode::kAnswer), h1(EMode::kAnswer, true);
    m_face.nQsid = 4321;
    MakePage(ClusterXml("100", "YES", "1",
                        {{"1", "127.0.0.1", h0.Port()}, {"2", "127.0.0.1", h1.Port()}}));
    m_page->initHQPara();
    // The first host's answer can bring the decision before the second host has read its request,
    // so the second probe is waited for as well.
    ASSERT_TRUE(RunUntil([&] { return !begun.empty() && h1.Probes() == 1; }));
    const int32_t nVersion = QimTradeLoginHq::ClientVersionNumber(QIM_TEST_SHORT_VERSION);
    // Numbers are little-endian: 4600 is 0x0046 = 70, the body length, given twice. The 10 header
    // bytes and the 70 body bytes make the 80 of the probe. The id 4321 is sent as the digits 34
    // 33 32 31, zero-filled to 11 bytes.
    std::string want =
        "00"
        "0100"
        "0100"
        "01"
        "4600"
        "4600"  // header
        "0f12"
        "0400"
        "3433323100000000000000"
        "27";
    // Appends the version as four bytes, lowest first; the buffer takes two hex digits and the
    // terminator.
    for (int i = 0; i < 4; ++i) {
        char sz[3];
        std::snprintf(sz, sizeof(sz), "%02x", (static_cast<uint32_t>(nVersion) >> (8 * i)) & 0xFF);
        want += sz;
    }
    // 100 hex digits are the 50 zero bytes that end the body.
    want += std::string(100, '0');
    EXPECT_EQ(Hex(h0.Received(0)), want);
    EXPECT_EQ(h1.Received(0), h0.Received(0));
    h1.ReleaseAll();
    ASSERT_TRUE(WaitEnded(m_page->CurrentSearch(false)));
}

// The version number is the leading decimal times 1000: "7.05" gives 7050, while "1.0.3" counts as
// 1.0 and gives 1000. An empty text gives 0.
TEST(BaseDataBody, BrokerIdAndVersion) {
    EXPECT_EQ(QimTradeLoginHq::ClientVersionNumber("7.05"), 7050);
    EXPECT_EQ(QimTradeLoginHq::ClientVersionNumber("1.0.3"), 1000);
    EXPECT_EQ(QimTradeLoginHq::ClientVersionNumber(""), 0);
    struct {
        uint64_t nQsid;
        // The field holds at most 10 digits and a closing zero, so 9999999999 is the largest id
        // that fits. One more needs 11 digits and yields an empty body, from which
        // MakeProbeRequest makes an empty request instead of a bare header.
        std::string field;  // the 11 bytes at offset 4; empty: refused
    } cases[] = {
        {0, std::string("0") + std::string(10, '\0')},
        {999, std::string("999") + std::string(8, '\0')},
        {9999999999ULL, std::string("9999999999") + '\0'},
        {10000000000ULL, ""},
        {UINT64_MAX, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nQsid);
        const std::vector<uint8_t> body = QimTradeLoginHq::MakeBaseDataBody(c.nQsid, "7.05");
        if (c.field.empty()) {
            EXPECT_TRUE(body.empty());
            EXPECT_TRUE(QimTradeLoginHq::MakeProbeRequest(body).empty());
            continue;
        }
        ASSERT_EQ(body.size(), 70u);
        EXPECT_EQ(std::string(body.begin() + 4, body.begin() + 15), c.field);
        EXPECT_EQ(body[15], 39);
        // 7050 is 0x1B8A, so byte 16 holds 0x8A and byte 17 holds 0x1B.
        EXPECT_EQ(body[16] | (body[17] << 8), 7050);
        EXPECT_EQ(std::vector<uint8_t>(body.begin() + 20, body.end()), std::vector<uint8_t>(50, 0));
        EXPECT_EQ(QimTradeLoginHq::MakeProbeRequest(body).size(), 80u);
    }
}

// A broker id of more than 10 digits: no probe goes out, no winner, the
// start still begins (and refuses it in turn).
TEST_F(SearchTest, OversizedBrokerIdSendsNoProbe) {
    ProbeHost h0(EMode::kAnswer), h1(EMode::kAnswer);
    m_face.nQsid = 12345678901ULL;
    MakePage(ClusterXml("100", "YES", "1",
                        {{"1", "127.0.0.1", h0.Port()}, {"2", "127.0.0.1", h1.Port()}}));
    EXPECT_TRUE(m_page->getHostBaseDataReqEx2().empty());
    m_page->initHQPara();
    ASSERT_TRUE(RunUntil([&] { return !begun.empty(); }));
    EXPECT_EQ(begun[0].nWinner, -1);
    ASSERT_TRUE(WaitEnded(m_page->CurrentSearch(false)));
    // Checked after all probes have ended, so a late connection would be counted. The id is
    // refused before any connection is made, not after.
    EXPECT_EQ(h0.Connections() + h1.Connections(), 0u);
}

TEST(ProbeAnswer, Assembly) {
    // A 16-byte answer header that announces nBody further bytes, low byte at offset 12 and high
    // byte at 13. For 20000, which is 0x4E20, these are 0x20 and 0x4E. The length is therefore
    // known once 14 bytes are in.
    auto header = [](uint16_t nBody) {
        std::vector<uint8_t> h(16, 0);
        h[12] = static_cast<uint8_t>(nBody & 0xFF);
        h[13] = static_cast<uint8_t>(nBody >> 8);
        return h;
    };
    using E = QimHqProbeAnswer::EState;
    struct Case {
        const char* pszName;
        std::vector<uint8_t> bytes;
        // Each length is one call of Add; a length of 0 stands for the host closing the
        // connection.
        std::vector<size_t> reads;  // lengths of the reads, in order
        E state;
        // Bytes held at the end, header included. Failed answers keep what they took: the one that
        // announces 4 and sends 21 bytes in one read is over its total of 20 and still reports 21.
        size_t nSize;
    } cases[] = {
        {"0 bytes announced: complete after 16", header(0), {16}, E::kComplete, 16},
        {"in small pieces",
         [&] {
             auto h = header(4);
             h.resize(20, 7);
             return h;
         }(),
         {3, 3, 3, 3, 3, 5},
         E::kComplete,
         20},
        {"ten short reads, then the rest",
         header(0),
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6},
         E::kComplete,
         16},
        {"the 11th read still short of 14 bytes",
         header(0),
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         E::kFailed,
         11},
        {"more than announced in one read",
         [&] {
             auto h = header(4);
             h.resize(21, 7);
             return h;
         }(),
         {21},
         E::kFailed,
         21},
        {"the host closes", header(8), {16, 0}, E::kFailed, 16},
        {"an answer larger than the buffer",
         [&] {
             // 16 + 20000 bytes can't fit, so the answer fails when 10240 bytes are in, although
             // more was announced. The next case announces 16 + 10223 = 10239 and completes, which
             // puts the limit between the two.
             auto h = header(20000);
             h.resize(10240, 1);
             return h;
         }(),
         {16, 10224},
         E::kFailed,
         10240},
        {"one byte short of the buffer is fine",
         [&] {
             auto h = header(10223);
             h.resize(10239, 1);
             return h;
         }(),
         {10239},
         E::kComplete,
         10239},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        QimHqProbeAnswer answer;
        size_t nAt = 0;
        E state = E::kNeedMore;
        // Feeds the bytes in the given pieces and keeps the last state, so a case checks how the
        // answer ends and not the states on the way.
        for (size_t nRead : c.reads) {
            ASSERT_LE(nAt + nRead, c.bytes.size());
            state = answer.Add(c.bytes.data() + nAt, nRead);
            nAt += nRead;
        }
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(answer.Size(), c.nSize);
        // An ended answer takes nothing more.
        if (state != E::kNeedMore) {
            const uint8_t b = 0;
            EXPECT_EQ(answer.Add(&b, 1), state);
        }
    }
}

// A new entry while probes of the first search still run: the old probes
// end on their own search and leave the new one's counter and decision
// alone.
TEST_F(SearchTest, SecondEntryLeavesTheNewSearchAlone) {
    ProbeHost h0(EMode::kAnswer), h1(EMode::kNever, true);
    MakePage(ClusterXml("100", "YES", "1",
                        {{"1", "127.0.0.1", h0.Port()}, {"2", "127.0.0.1", h1.Port()}}));
    m_page->initHQPara();
    ASSERT_TRUE(RunUntil([&] { return begun.size() == 1; }));
    std::shared_ptr<QimHqSearch> pFirst = m_page->CurrentSearch(false);
    // The counter runs below zero, one for each probe still open: -1 here, and -2 further down
    // while both probes of the second search are open.
    EXPECT_EQ(Count(pFirst), -1);  // the probe of the host that never answers

    // The first start is still in progress, and an entry during a start does nothing, so it has to
    // be cancelled before the next one.
    m_page->CancelQuoteLogin();
    // From here on the first host holds its answers, so the second search can't be decided while
    // the first one's last probe ends.
    h0.SetHeld(true);
    m_page->initHQPara();
    std::shared_ptr<QimHqSearch> pSecond = m_page->CurrentSearch(false);
    ASSERT_NE(pSecond, pFirst);
    // The hosts count probes over both searches, hence 2 each. Waiting for them also fixes the
    // order: probe 0 of the second host belongs to the first search, and that is the one released
    // next.
    ASSERT_TRUE(RunUntil([&] { return h0.Probes() == 2 && h1.Probes() == 2; }));
    // The first search's last probe ends now.
    h1.Release(0);
    ASSERT_TRUE(WaitEnded(pFirst));
    // Gives a decision wrongly raised by the old probe the chance to arrive before the counts are
    // checked.
    m_loop.RunPending();
    EXPECT_EQ(Count(pSecond), -2);
    EXPECT_EQ(begun.size(), 1u);
    EXPECT_TRUE(m_page->bfindbesthq());
    const std::vector<TradeSiteHq> first = pFirst->Snapshot();
    EXPECT_EQ(first[1].stime, kFailed);
    for (const TradeSiteHq& s : pSecond->Snapshot())
        EXPECT_EQ(s.stime, -1.0);

    // Now the second search gets its first answer and decides by itself, with winner 0.
    h0.ReleaseAll();
    ASSERT_TRUE(RunUntil([&] { return begun.size() == 2; }));
    EXPECT_EQ(begun[1].nWinner, 0);
    h1.ReleaseAll();
    ASSERT_TRUE(WaitEnded(pSecond));
}

// The page goes while its search runs: the timer and the decision still
// come and reach nobody.
TEST_F(SearchTest, DecisionDoesNotReachAGonePage) {
    ProbeHost h0(EMode::kAnswer, true), h1(EMode::kAnswer, true);
    MakePage(ClusterXml("100", "YES", "1",
                        {{"1", "127.0.0.1", h0.Port()}, {"2", "127.0.0.1", h1.Port()}}));
    m_page->initHQPara();
    // Taken before the page goes, as it is reached through the page; holding it lets the test
    // watch the search afterwards.
    std::shared_ptr<QimHqSearch> pSearch = m_page->CurrentSearch(false);
    // The page is dropped while both probes are waiting for their answers, so the search is in
    // full progress.
    ASSERT_TRUE(RunUntil([&] { return h0.Probes() == 1 && h1.Probes() == 1; }));
    m_page.reset();
    m_clock.Advance(6.0);
    // The search itself still finishes with -1 when its timer fires; what must be absent are the
    // entries in begun and hqSites below.
    ASSERT_TRUE(RunUntil([&] { return !pSearch->bRunning.load(); }));
    EXPECT_EQ(pSearch->nWinner.load(), -1);
    h0.ReleaseAll();
    h1.ReleaseAll();
    ASSERT_TRUE(WaitEnded(pSearch));
    // Runs whatever the decision and the ended probes have queued, so that a call to the page or
    // the shell would be seen.
    m_loop.RunPending();
    EXPECT_TRUE(begun.empty());
    EXPECT_TRUE(m_shell.hqSites.empty());
}

}  // namespace
