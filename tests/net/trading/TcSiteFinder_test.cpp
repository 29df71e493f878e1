// The trading site finders: how many answers a search waits for and how an
// answer is weighed, the load probes against trading_peer's scripted
// listeners (site and branch probes, refusals, compressed and short
// answers), the HTTP probe against trade_http_peer, and the preparations
// that leave the search without sites.
#include "net/trading/TcSiteFinder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/clib/DateTime.h"
#include "net/trading/TcClient.h"
#include "tests/net/trading/TradingModel.h"
#include "tests/support/TradeHttpPeer.h"
#include "tests/support/TradingPeer.h"

namespace {

constexpr DWORD kFinderGroup = 7;

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

class TcSiteFinderTest : public TradingModelTest {
protected:
    // A group of sites on 127.0.0.1 at the ports, in order, site IDs from 1.
    void AddGroup(CTcCliModel* pModel, const std::vector<unsigned short>& ports,
                  DWORD dwWeight = 0) {
        ASSERT_TRUE(pModel->AddGroup(kFinderGroup, "trade", 1, nullptr, 0, 0));
        for (size_t i = 0; i < ports.size(); ++i) {
            TcSiteRecord site;
            site.dwSiteID = static_cast<DWORD>(i + 1);
            std::snprintf(site.szLabel, sizeof(site.szLabel), "site%zu", i + 1);
            std::snprintf(site.szAddress, sizeof(site.szAddress), "127.0.0.1");
            site.wPort = ports[i];
            site.dwValue2 = dwWeight;
            ASSERT_TRUE(pModel->AddSite(kFinderGroup, site));
        }
    }
    template <typename Finder>
    int Search(Finder* pFinder) {
        pFinder->m_nDeadline = clibGetTimeMs() + 15000;
        pFinder->m_nMinWaitMs = 1000;
        TClibStr report;
        return pFinder->FindNearSite(report);
    }
};

TEST(TcSiteFinderRules, AnswersToWaitFor) {
    const int cases[][2] = {{0, 0}, {1, 1},  {2, 2},  {3, 2},  {5, 3},   {7, 4},
                            {8, 4}, {10, 5}, {17, 8}, {18, 6}, {56, 18}, {100, 18}};
    for (const auto& c : cases)
        EXPECT_EQ(TcSiteWantCount(c[0]), c[1]) << c[0] << " sites";
}

TEST(TcSiteFinderRules, HostValues) {
    struct Case {
        const char* pszAddress;
        WORD wPort;
        const char* pszValue;
    };
    const Case cases[] = {{"::1", 443, "[::1]:443"},
                          {"10.0.0.1", 443, "10.0.0.1:443"},
                          {"fe80::1%eth0", 7708, "[fe80::1%eth0]:7708"},
                          {"trade.example", 80, "trade.example:80"},
                          {nullptr, 1, ":1"}};
    for (const Case& c : cases)
        EXPECT_EQ(TcHostValue(c.pszAddress, c.wPort), c.pszValue);
}

TEST(TcSiteFinderRules, WeightOfAnAnswer) {
    struct Case {
        DWORD dwWeight, dwBackend, dwDelay, dwCur, dwMax, dwMetric;
        const char* pszWhy;
    };
    const Case cases[] = {
        {0, 40, 10, 85, 100, 130, "usage 85, C 50: u + 9x"},
        {0, 90, 10, 85, 100, 250, "usage 85, C 100: the band follows C"},
        {0, 40, 10, 95, 100, 320, "usage 95: 3u + 7x"},
        {30 << 8, 15, 5, 50, 100, 50, "a delay allowance of 30 takes C 20 to 0"},
        {150, 40, 10, 85, 100, 0, "W1 150 counts as 100"},
        {50 | (50 << 16), 0, 0, 100, 100, 75, "W1 and W2 halve 300 twice"},
        {0, 0, 0, 3, 0, 900, "a maximum of 0 counts as 1: usage 300"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TcSiteWeight(c.dwWeight, c.dwBackend, c.dwDelay, c.dwCur, c.dwMax), c.dwMetric)
            << c.pszWhy;
    }
}

TEST_F(TcSiteFinderTest, SiteProbesFindTheLeastLoadedSite) {
    TradingPeer peerProcess;
    // 0 busy, 1 refused by its flags, 2 refused by its back-end delay,
    // 3 idle with a compressed answer, 4 an answer of 8 body bytes.
    ASSERT_TRUE(peerProcess.Start({"--site=0,cur=60,max=100", "--site=1,cur=0,flags=1",
                                   "--site=2,cur=0,size=93,delay=0xFFFFFFFF",
                                   "--site=3,cur=0,max=100,zlib", "--site=4,size=8"},
                                  5));
    CTcCliModel* pModel = NewModel();
    std::vector<unsigned short> ports;
    for (size_t i = 0; i < 5; ++i)
        ports.push_back(peerProcess.Port(i));
    AddGroup(pModel, ports);
    CTcClient* pClient = pModel->CreateClient(0);
    pClient->SetIDGroup(kFinderGroup);
    pClient->SetChannelText("channel");

    auto* pFinder = new CTcSiteFinder;
    ASSERT_TRUE(pFinder->InitializeFinder(pModel, pClient));
    EXPECT_EQ(pFinder->GetSiteCount(), 5);
    EXPECT_EQ(pFinder->GetGroupID(), kFinderGroup);
    EXPECT_FALSE(pFinder->IsBranchProbe());
    EXPECT_EQ(Search(pFinder), 3);

    FIND_INFO info = pFinder->GetFindInfo(0);
    EXPECT_EQ(info.nCurLoad, 60);
    EXPECT_EQ(info.nBackendDelay, 0);  // a body of 89 bytes carries no delay
    EXPECT_EQ(pFinder->GetFindInfo(1).bFrontException, 1);
    info = pFinder->GetFindInfo(2);
    EXPECT_EQ(info.bBackException, 1);
    EXPECT_EQ(info.nBackendDelay, -1);
    info = pFinder->GetFindInfo(3);
    EXPECT_EQ(info.nError, 0u);
    EXPECT_EQ(info.nMaxLoad, 100);
    EXPECT_EQ(info.nCurLoad, 0);
    info = pFinder->GetFindInfo(4);
    EXPECT_EQ(info.nError, kTcProbeTooLong);
    EXPECT_EQ(info.nResult, 0);
    char szTable[8192];
    pFinder->FormatResultTable(szTable, sizeof(szTable));
    EXPECT_NE(std::string(szTable).find("127.0.0.1,"), std::string::npos);
    pFinder->SafeClose();

    // Each listener got one 60-byte site probe with the tunnel mode of the
    // group (1) at body offset 40.
    std::vector<peer::JournalEntry> journal = peerProcess.Journal();
    ASSERT_EQ(journal.size(), 5u);
    for (const peer::JournalEntry& entry : journal) {
        EXPECT_EQ(Hex(entry.header), "0e000000000030003000b80b");
        EXPECT_EQ(entry.Command(), kTcCmdSiteLoad);
        ASSERT_EQ(entry.body.size(), 48u);
        EXPECT_EQ(Hex(entry.body), std::string(80, '0') + "01000000" + "01000000");
    }
    pModel->ReleaseClient(pClient);
}

TEST_F(TcSiteFinderTest, BranchProbesAskForTheBranchLoad) {
    TradingPeer peerProcess;
    ASSERT_TRUE(peerProcess.Start(
        {"--site=0,cur=10,max=100,delay=40", "--site=1,cur=0,max=100,delay=0xFFFFFFFF"}, 2));
    CTcCliModel* pModel = NewModel();
    pModel->Options().cSiteFinderMode = 1;
    AddGroup(pModel, {peerProcess.Port(0), peerProcess.Port(1)});
    clibTextParam text;
    clibInitTextParam(&text);
    clibPairParam pair;
    clibInitPairParam(&pair);

    auto* pFinder = new CTcSiteFinder;
    ASSERT_TRUE(pFinder->InitializeFinder(pModel, kFinderGroup, &text, &pair, 0x1234));
    EXPECT_TRUE(pFinder->IsBranchProbe());
    EXPECT_EQ(Search(pFinder), 0);  // the idle one refuses by its back-end delay
    FIND_INFO info = pFinder->GetFindInfo(0);
    EXPECT_EQ(info.nBackendDelay, 40);
    EXPECT_EQ(info.nCurLoad, 10);
    EXPECT_EQ(pFinder->GetFindInfo(1).bBackException, 1);
    pFinder->SafeClose();

    std::vector<peer::JournalEntry> journal = peerProcess.Journal();
    ASSERT_EQ(journal.size(), 2u);
    for (const peer::JournalEntry& entry : journal) {
        EXPECT_EQ(entry.Command(), kTcCmdBranchLoad);
        EXPECT_EQ(Hex(entry.header), "0e000000000030003000c20b");
        EXPECT_EQ(Hex(entry.body.substr(0, 2)), "3412");
    }
}

TEST_F(TcSiteFinderTest, PreparationsWithoutGroupOrChannelFindNothing) {
    CTcCliModel* pModel = NewModel();
    AddGroup(pModel, {1, 2});
    CTcClient* pNoText = pModel->CreateClient(0);
    pNoText->SetIDGroup(kFinderGroup);
    CTcClient* pOtherGroup = pModel->CreateClient(0);
    pOtherGroup->SetIDGroup(kFinderGroup + 1);
    pOtherGroup->SetChannelText("channel");
    struct Case {
        CTcClient* pClient;
        const char* pszWhy;
    };
    const Case cases[] = {{pNoText, "no channel text"},
                          {pOtherGroup, "a group the model does not know"},
                          {nullptr, "no client"}};
    for (const Case& c : cases) {
        auto* pFinder = new CTcSiteFinder;
        EXPECT_FALSE(pFinder->InitializeFinder(pModel, c.pClient)) << c.pszWhy;
        EXPECT_STREQ(pFinder->m_strError.Str(), "InitializeFinder Error") << c.pszWhy;
        EXPECT_EQ(pFinder->GetSiteCount(), 0) << c.pszWhy;
        EXPECT_EQ(Search(pFinder), -1) << c.pszWhy;
        pFinder->SafeClose();
    }
    auto* pWeb = new CTWebSiteFinder;
    EXPECT_FALSE(pWeb->InitializeFinder(pModel, "/ng/apis/SiteInfo", "GET", nullptr,
                                        kFinderGroup + 1, nullptr, nullptr));
    EXPECT_STREQ(pWeb->m_strError.Str(), "InitializeFinder Error");
    EXPECT_EQ(Search(pWeb), -1);
    pWeb->SafeClose();
    CTWebSiteAccess access;
    EXPECT_FALSE(access.Initialize(pModel, "127.0.0.1", 1, 1, nullptr, nullptr, nullptr,
                                   kFinderGroup + 1, nullptr, nullptr));
    EXPECT_STREQ(access.m_strError.Str(), "InitializeAccess Error");
    EXPECT_EQ(access.GetGroupID(), -1);
    EXPECT_TRUE(access.Initialize(pModel, "127.0.0.1", 1, 1, nullptr, nullptr, nullptr,
                                  kFinderGroup, nullptr, nullptr));
    EXPECT_EQ(access.GetGroupID(), static_cast<int>(kFinderGroup));
    pModel->ReleaseClient(pNoText);
    pModel->ReleaseClient(pOtherGroup);
}

TEST_F(TcSiteFinderTest, HttpProbesReadMaxAndNow) {
    TradeHttpPeer peerProcess;
    ASSERT_TRUE(peerProcess.Start({"max=100,now=90", "max=100,now=5"}));
    CTcCliModel* pModel = NewModel();
    AddGroup(pModel, {peerProcess.Port(0), peerProcess.Port(1)});
    auto* pFinder = new CTWebSiteFinder;
    ASSERT_TRUE(pFinder->InitializeFinder(pModel, "/ng/apis/SiteInfo", "GET", nullptr, kFinderGroup,
                                          nullptr, nullptr));
    EXPECT_EQ(pFinder->GetGroupID(), static_cast<int>(kFinderGroup));
    EXPECT_EQ(Search(pFinder), 1);
    EXPECT_EQ(pFinder->GetFindInfo(0).nCurLoad, 90);
    EXPECT_EQ(pFinder->GetFindInfo(1).nMaxLoad, 100);
    pFinder->SafeClose();
}

TEST_F(TcSiteFinderTest, HttpAnswersThatAreNoLoadStillCount) {
    TradeHttpPeer peerProcess;
    ASSERT_TRUE(peerProcess.Start({"text", "max=1,now=1", "max=-5,now=0", "max=,now="}));
    CTcCliModel* pModel = NewModel();
    AddGroup(pModel,
             {peerProcess.Port(0), peerProcess.Port(1), peerProcess.Port(2), peerProcess.Port(3)});
    auto* pFinder = new CTWebSiteFinder;
    ASSERT_TRUE(pFinder->InitializeFinder(pModel, "/ng/apis/SiteInfo", "GET", nullptr, kFinderGroup,
                                          nullptr, nullptr));
    EXPECT_GE(Search(pFinder), 0);
    struct Expect {
        int nMax, nCur;
        const char* pszWhy;
    };
    const Expect expects[] = {{100, 0, "no JSON data set: maximum 100, current 0"},
                              {2, 1, "a maximum of 1 counts as 2"},
                              {-5, 0, "a negative maximum stays"},
                              {2, 0, "empty fields"}};
    for (size_t i = 0; i < std::size(expects); ++i) {
        FIND_INFO info = pFinder->GetFindInfo(static_cast<int>(i));
        EXPECT_EQ(info.nResult, 1) << expects[i].pszWhy;
        EXPECT_EQ(info.nMaxLoad, expects[i].nMax) << expects[i].pszWhy;
        EXPECT_EQ(info.nCurLoad, expects[i].nCur) << expects[i].pszWhy;
    }
    pFinder->SafeClose();
}

}  // namespace

namespace {

// The address query runs through a site finder of the client's group, to
// trading_peer's address-query listener (a loopback host, which no
// "connect.cfg" beside this test replaces).
TEST_F(TcSiteFinderTest, HostAddressQueryReadsTheAnswer) {
    constexpr WORD kNamedPort = 7715;
    struct Case {
        const char* pszVariant;
        bool bFound;
        const char* pszAddress;
        WORD wPort;
    };
    const Case cases[] = {{"56", true, "127.0.0.1", kNamedPort},
                          {"34", true, "127.0.0.1", 0},
                          {"other", false, "0.0.0.0", 0},
                          {"huge", false, "0.0.0.0", 0}};
    CTcCliModel* pModel = NewModel();
    AddGroup(pModel, {1});
    CTcClient* pClient = pModel->CreateClient(0);
    pClient->SetIDGroup(kFinderGroup);
    pClient->SetChannelText("channel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszVariant);
        TradingPeer peerProcess;
        ASSERT_TRUE(peerProcess.Start({std::string("--query=") + c.pszVariant,
                                       "--query-port=" + std::to_string(kNamedPort)}));
        BYTE abAddress[16];
        std::memset(abAddress, 0xEE, sizeof(abAddress));
        WORD wPort = 0xEEEE;
        EXPECT_EQ(pModel->QueryHostAddress(pClient, "127.0.0.1", peerProcess.QueryPort(), abAddress,
                                           &wPort),
                  c.bFound);
        clibIPAddr addr;
        std::memcpy(addr.b, abAddress, sizeof(addr.b));
        char szText[64];
        EXPECT_STREQ(clibIPAddrToStr(addr, szText, sizeof(szText)), c.pszAddress);
        EXPECT_EQ(wPort, c.wPort);
        std::vector<peer::JournalEntry> journal = peerProcess.Journal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].Command(), kTcCmdAddressQuery);
    }
    // A closed port, and no client: false with zero outputs.
    TradingPeer closed;
    ASSERT_TRUE(closed.Start({}));
    unsigned short nPort = closed.QueryPort();
    closed.Stop();
    BYTE abAddress[16] = {1};
    WORD wPort = 1;
    EXPECT_FALSE(pModel->QueryHostAddress(nullptr, "127.0.0.1", nPort, abAddress, &wPort));
    EXPECT_EQ(abAddress[0], 0);
    EXPECT_EQ(wPort, 0);
    pModel->ReleaseClient(pClient);
}

}  // namespace
