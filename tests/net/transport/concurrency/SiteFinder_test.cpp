// The fastest-site finder over real sockets against http_peer: one thread
// per site, so these run under ThreadSanitizer too.
#include "net/transport/SiteFinder.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "data/lang/MLangMngr.h"
#include "net/transport/SockApi.h"
#include "tests/net/support/HttpPeer.h"

namespace {

// Reads "load=N" from the probe's answer; the metric is the load.
class CLoadFinder : public CWebSiteFinder {
public:
    // The wanted number only passes through to GetWantAckNum; the probe request is set here,
    // before any site is added.
    explicit CLoadFinder(int nWant) : CWebSiteFinder(0), m_nWant(nWant) {
        SetRequest("/probe", nullptr, nullptr);
    }
    int GetWantAckNum() override { return m_nWant; }
    BOOL ParseProbeAnswer(const char* pAnswer, int nLength, FIND_INFO* pInfo) override {
        // The answer comes as a pointer and a length, so it is copied into a string before it is
        // searched.
        std::string text(pAnswer, nLength);
        size_t nPos = text.find("load=");
        if (nPos == std::string::npos) return FALSE;
        // The 5 skips the characters of "load=" itself: for "load=2" atoi starts at the digit and
        // gives 2. An answer without that text was refused above and leaves no load behind.
        SetLoads(pInfo, 0, std::atoi(text.c_str() + nPos + 5), 100);
        return TRUE;
    }
    // Relies on ParseProbeAnswer having stored the load through SetLoads. The lowest metric wins
    // the search, so a site with load 2 beats one with load 5.
    DWORD GetSiteMetric(const SITE_RECORD*, FIND_INFO* pInfo) override {
        return static_cast<DWORD>(pInfo->nCurLoad);
    }

private:
    int m_nWant;
};

// The order must match the list given to HttpPeer::Start, because the values serve as indices for
// Port: LOAD9 is 2 and picks the third entry, "load=9".
enum { LOAD5, LOAD2, LOAD9, CLOSED, LOAD2B, SLOW };

class SiteFinderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pLang = new CMLangMngr();
        // A current language is needed before the tests run, since a failed connect is compared
        // with a text from MLangGetString.
        MLangSetCurrent(s_pLang, nullptr, "verav", 10240);
        MLangSetResFile(s_pLang, QIM_LANG_PACK);
        s_pPeer = new HttpPeer();
        ASSERT_TRUE(s_pPeer->Start(
            {"load=5", "load=2", "load=9", "closed", "load=2", "delay=1500,load=1"}));
    }
    static void TearDownTestSuite() {
        delete s_pPeer;
        // The current language is cleared before its manager is deleted, so that it does not go on
        // pointing at a freed object.
        MLangSetCurrent(nullptr, nullptr, nullptr, 0);
        delete s_pLang;
    }
    static WORD Port(int n) { return s_pPeer->Port(n); }
    // Waits until every socket of the transport is closed again.
    static bool SocketsBackTo(int nCount) {
        // At most 1000 rounds of 10 ms, so about ten seconds before the wait gives up.
        for (int i = 0; i < 1000 && SockGetContextCount() > nCount; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The count is read afresh, so a socket closed during the last sleep still counts. Fewer
        // sockets than at the start are accepted too.
        return SockGetContextCount() <= nCount;
    }

    static CMLangMngr* s_pLang;
    static HttpPeer* s_pPeer;
};

CMLangMngr* SiteFinderTest::s_pLang = nullptr;
HttpPeer* SiteFinderTest::s_pPeer = nullptr;

TEST_F(SiteFinderTest, TheLeastLoadedSiteWinsAndFailuresAreRecorded) {
    // Five answers are wanted but only four can come, because CLOSED refuses and the SSL site is
    // not supported. The search must therefore end without reaching its wanted number.
    CLoadFinder* pFinder = new CLoadFinder(5);
    for (int n : {LOAD5, LOAD2, LOAD9, CLOSED, LOAD2B})
        ASSERT_TRUE(pFinder->AddSite("127.0.0.1", Port(n), 0x0200, 0));
    // This site shares the port of LOAD5, which does answer, so its failure can only come from its
    // kind.
    pFinder->AddSite("127.0.0.1", Port(LOAD5), 0, kSiteKindSsl);
    TClibStr report;
    // Two equal metrics: the lower index wins.
    EXPECT_EQ(pFinder->FindNearSite(report), 1) << report.Str();
    // Sites are numbered in the order they were added, so 3 is CLOSED and 5 is the SSL site.
    FIND_INFO closed = pFinder->GetFindInfo(3);
    EXPECT_EQ(closed.nError, static_cast<DWORD>(ECONNREFUSED));
    EXPECT_STREQ(closed.szStatus, MLangGetString(nullptr, TEXT_DIRECTIO_CONNECT_HOST));
    FIND_INFO ssl = pFinder->GetFindInfo(5);
    EXPECT_EQ(ssl.bFound, 0);
    EXPECT_STREQ(ssl.szStatus, "ssl not support");
    std::string log = report.Str();
    EXPECT_NE(log.find("Found=4,Want=5,DelayCloseNum=0,Total=6!"), std::string::npos) << log;
    EXPECT_NE(log.find("CloseAllSockets Done!"), std::string::npos);
    char szTable[8192];
    pFinder->FormatResultTable(szTable, sizeof(szTable));
    std::string table = szTable;
    EXPECT_EQ(table.find(" ID CR|WT|CO|DT  DELAY  IDELAY METRIC FIN"), 0u) << table;
    EXPECT_NE(table.find("ssl not support"), std::string::npos);
    EXPECT_NE(table.find("      2   Y"), std::string::npos) << table;  // IDELAY 2, metric 2
    pFinder->SafeClose();
}

TEST_F(SiteFinderTest, ASearchOverNoSitesWaitsOutTheMinimumWait) {
    // Three answers are wanted from no sites at all, and the report must show Want=0.
    CLoadFinder* pFinder = new CLoadFinder(3);
    TClibStr report;
    auto tStart = std::chrono::steady_clock::now();
    EXPECT_EQ(pFinder->FindNearSite(report), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(290));
    std::string log = report.Str();
    for (const char* pszLine :
         {"Ready,SiteNum=0", "AllSocketsCreated", "AllThreadsCreated", "Waiting for Finished...",
          "Found=0,Want=0,DelayCloseNum=0,Total=0!", "CloseAllSockets...", "AllClosed!"}) {
        EXPECT_NE(log.find(pszLine), std::string::npos) << pszLine;
    }
    // The search above added nothing, so exactly kMaxSites additions fit and the next is refused.
    // No search follows, so port 1 is not contacted.
    for (int i = 0; i < kMaxSites; ++i)
        ASSERT_TRUE(pFinder->AddSite("127.0.0.1", 1, 0, 0));
    EXPECT_FALSE(pFinder->AddSite("127.0.0.1", 1, 0, 0));
    pFinder->SafeClose();
}

TEST_F(SiteFinderTest, AHundredSitesAreAllJoined) {
    int nBefore = SockGetContextCount();
    CLoadFinder* pFinder = new CLoadFinder(100);
    for (int i = 0; i < 100; ++i)
        pFinder->AddSite("127.0.0.1", Port(i % 2 == 0 ? LOAD5 : LOAD9), 0, 0);
    // The search and each probe end once answered; the bounds only catch a
    // fault (under ThreadSanitizer on a loaded machine the hundred threads
    // take many seconds to start, and the late ones' probes wait for the
    // peer meanwhile).
    pFinder->m_nTimeoutSec = 120;
    pFinder->m_nConnectTimeout = 60;
    pFinder->m_nRecvTimeout = 60;
    TClibStr report;
    // Even indices have load 5 and odd ones load 9, so fifty sites tie for the best metric and the
    // lowest index, 0, wins.
    EXPECT_EQ(pFinder->FindNearSite(report), 0);
    std::string log = report.Str();
    EXPECT_NE(log.find("Found=100,Want=100,DelayCloseNum=0,Total=100!"), std::string::npos) << log;
    EXPECT_TRUE(pFinder->CanSafeClose());
    pFinder->SafeClose();
    EXPECT_TRUE(SocketsBackTo(nBefore));
}

TEST_F(SiteFinderTest, ASecondSearchWhileProbesRemainIsRefused) {
    int nBefore = SockGetContextCount();
    CLoadFinder* pFinder = new CLoadFinder(1);
    pFinder->AddSite("127.0.0.1", Port(SLOW), 0, 0);
    pFinder->AddSite("127.0.0.1", Port(SLOW), 0, 0);
    // The slow peer answers only after this limit has passed, so both probes are still running
    // when the search returns.
    pFinder->m_nTimeoutSec = 1;
    TClibStr report;
    EXPECT_EQ(pFinder->FindNearSite(report), -1);
    EXPECT_NE(std::string(report.Str()).find("DelayCloseNum=2"), std::string::npos) << report.Str();
    EXPECT_FALSE(pFinder->CanSafeClose());
    // The same report is passed again, and the refusal must show up in it while the two probes are
    // alive.
    EXPECT_EQ(pFinder->FindNearSite(report), -1);
    EXPECT_NE(std::string(report.Str()).find("refused"), std::string::npos);
    pFinder->SafeClose();  // the delayed close joins the probes, then deletes
    EXPECT_TRUE(SocketsBackTo(nBefore));
}

TEST_F(SiteFinderTest, AnAbortTextStopsTheSearch) {
    CLoadFinder* pFinder = new CLoadFinder(1);
    pFinder->AddSite("127.0.0.1", Port(LOAD2), 0, 0);
    // The text is set before the search starts. LOAD2 would have answered, so the -1 comes from
    // the abort alone, and the text also becomes the site's status.
    pFinder->m_strError = "stopped by the user";
    TClibStr report;
    EXPECT_EQ(pFinder->FindNearSite(report), -1);
    EXPECT_NE(std::string(report.Str()).find("Abort:stopped by the user"), std::string::npos);
    EXPECT_STREQ(pFinder->GetFindInfo(0).szStatus, "stopped by the user");
    pFinder->SafeClose();
}

}  // namespace
