// First-screen partitioning on "HQSession" of the real core against
// quote_peer: the page-all request in the peer's journal, the page's
// requests held and answered from the page-all answer, cancellation,
// malformed answers, a page replaced by another stock's, and the resend.
#include "SessionManager/PageReqPartition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/DataCache.h"
#include "SessionManager/PageAllAnswer.h"
#include "tests/SessionManager/CoreFixture.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/SessionManager/PageAllBuilder.h"

using namespace qim::mobile;
using qim::verav::IJob;

namespace {

// Builds a request of nLength zero bytes: the function number low byte first (4650 is 0x122A, so
// 0x2A then 0x12), the market in byte 2 and the code from byte 4. nLength has to leave room for
// the code after those four bytes; whatever is not written here stays zero.
std::string HeadA(int nFunc, const std::string& code, size_t nLength, int nMarket = 1) {
    std::string req(nLength, '\0');
    req[0] = static_cast<char>(nFunc);
    req[1] = static_cast<char>(nFunc >> 8);
    req[2] = static_cast<char>(nMarket);
    std::memcpy(&req[4], code.data(), code.size());
    return req;
}

// The 4651 request has its own layout: the two lowest mask bits are set from byte 2, and the code
// sits at byte 26, not at byte 4 as in HeadA.
std::string MaskRequest(const std::string& code) {
    std::string req(48, '\0');
    uint16_t nFunc = 4651, nOne = 1;
    uint32_t nLow = 0x3;
    std::memcpy(&req[0], &nFunc, 2);
    std::memcpy(&req[2], &nLow, 4);
    std::memcpy(&req[22], &nOne, 2);
    req[24] = 1;
    std::memcpy(&req[26], code.data(), code.size());
    return req;
}

// The first-screen request of a function for the stock.
std::string FirstScreen(int nFunc, const std::string& code, uint16_t nPeriod = 0) {
    // The lengths differ by function, 48 bytes for 4651 and 4654, 42 for 4650 and 46 for the rest,
    // and bytes 26 and 27 of a 4654 request carry the period. That period decides whether an open
    // page holds the request, as PageEndCancelsHeldRequests shows with 5 against 6.
    switch (nFunc) {
        case 4651:
            return MaskRequest(code);
        case 4650:
            return HeadA(nFunc, code, 42);
        case 4654: {
            std::string req = HeadA(nFunc, code, 48);
            req[26] = static_cast<char>(nPeriod);
            req[27] = static_cast<char>(nPeriod >> 8);
            return req;
        }
        default:
            return HeadA(nFunc, code, 46);
    }
}

// The page-all request written apart from the service, from its table.
std::string ExpectedRequest(const std::string& code, int nPageType, int nLevels) {
    // Written out by hand so that an error in the service's own table cannot hide in the expected
    // bytes. The page type picks which flags and parameters are set; the remaining bytes of the
    // 184 must be zero, so a stray write by the service fails the comparison too.
    std::string r(184, '\0');
    r[0] = static_cast<char>(4679 & 0xff);
    r[1] = static_cast<char>(4679 >> 8);
    r[2] = 1;
    std::memcpy(&r[4], code.data(), code.size());
    r[26] = r[27] = r[29] = r[30] = r[32] = 1;
    // 5 or 10, following the server type given to OneStockStart: type 0 asks for 5 levels, type 1
    // for 10.
    r[31] = static_cast<char>(nLevels);
    if (nPageType == 0) {
        r[33] = r[35] = 1;
        r[34] = 1;   // has_auction
        r[90] = 0;   // auction_close
        r[91] = 30;  // ticks wanted by default
        r[89] = 1;   // zst_gzhgtime
    } else if (nPageType == 1) {
        r[37] = 1;
        r[89] = 1;
        r[104] = 9;  // zst5_recentnum
    } else {
        r[36] = 1;
        r[93] = 5;                              // fxt_linetype
        r[95] = 2;                              // fxt_mulnum
        // 240 fits in one byte (0xF0), so the byte after it stays zero.
        r[97] = static_cast<char>(240 & 0xff);  // fxt_wantnum 0 gives 240
        r[99] = 1;                              // fxt_TQFlag
        r[101] = 1;
        r[103] = 1;
    }
    return r;
}

// Runs the partition service in a real core with UsePageAllHQ switched on, logged in to the peer
// over "HQSession". A test opens a page with SetOpt, sends the page's requests, then compares what
// the session got back (Answers) with what the peer was asked (SentOf).
class PageAllRoad : public CoreRoadTest {
protected:
    // The peer is up and the services registered before the core starts, and the service is
    // fetched before the session exists. A failed ASSERT in here leaves just this helper, not the
    // test that called it.
    void StartPaged(const std::string& scenario, bool bCache = false) {
        StartPeer("cluster 1\nstock 1 600000\nstock 1 600036\n" + scenario);
        RegisterHQServices(&m_core);
        // bCache adds UserNewCache, which HeldFirstScreenRequestsAreAnsweredWithTheirSplits needs
        // for its repeated request to be answered without a second send.
        StartCore(bCache ? "{\"Public\":{\"UserNewCache\":1},\"HQ\":{\"UsePageAllHQ\":1}}"
                         : "{\"Public\":{},\"HQ\":{\"UsePageAllHQ\":1}}");
        m_pSvc = dynamic_cast<CPageReqPartitionSvc*>(
            m_core.CreateService(nullptr, "PageReqPartitionSvc"));
        ASSERT_NE(m_pSvc, nullptr);
        ASSERT_TRUE(m_pSvc->IsEnabled());
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        m_pSession->SetOpt("TimingReConn", 0);
        LogIn(m_pSession);
    }
    // Picks the journal entries whose option starts with this function number, low byte first. The
    // size check keeps entries shorter than two bytes out, and the uint8_t casts stop a byte of
    // 0x80 or more from spreading its sign over the result.
    std::vector<peer::JournalEntry> SentOf(int nFunc) {
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : m_peer.Journal())
            if (e.option.size() >= 2 && (static_cast<uint8_t>(e.option[0]) |
                                         static_cast<uint8_t>(e.option[1]) << 8) == nFunc)
                out.push_back(e);
        return out;
    }
    // A first-screen request as the page sends it (target 0), kept for the
    // test with a reference.
    IJob* SendPageRequest(int nFunc, const std::string& body, uint64_t nJobData) {
        // nJobData is what the test later finds the answer by, so requests awaited together need
        // different values. The function, target and body are set before SendJob, since the job is
        // dispatched from there.
        IJob* pJob = m_pSession->CreateJob("CTAJob_Redirect", nJobData, 1);
        pJob->Set("ReqNo", nFunc);
        pJob->Set("Target", 0);
        pJob->Set("Body", body.data(), static_cast<int>(body.size()));
        EXPECT_EQ(m_pSession->SendJob(pJob), 0);
        pJob->Release();
        return pJob;
    }
    // The answers of kind 16 of the session (local notifications left out),
    // by job data, until n have come.
    std::map<uint64_t, TakenMsg> Answers(size_t n) {
        // Polls for up to 1500 rounds of 10 ms, about 15 seconds, and then returns what has come,
        // so a caller must check the size or the entry: operator[] on a missing key yields an
        // empty message with default values. Messages of other kinds or classes are taken off the
        // queue and dropped, and a second answer with the same job data replaces the first.
        std::map<uint64_t, TakenMsg> got;
        for (int i = 0; i < 1500 && got.size() < n; ++i) {
            TakenMsg taken;
            while (PopOne(&taken))
                if (taken.nKind == SMK_JobAnswer && taken.strClass == "CTAJob_Redirect")
                    got[taken.nJobData] = taken;
            if (got.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return got;
    }
    // Gives the expected answer by running the service's own split functions over the record.
    // Tests using it therefore prove that the right split reached the right job;
    // SplitsEqualThePeersSingleAnswers checks the split bytes themselves against the peer.
    static std::string Split(int nFunc, const std::string& rec, uint16_t nLineType = 0) {
        TClibArray<BYTE> ans;
        const BYTE* p = reinterpret_cast<const BYTE*>(rec.data());
        const int n = static_cast<int>(rec.size());
        switch (nFunc) {
            case 4650:
                SplitPageAll4650Ans(p, n, ans);
                break;
            case 4651:
                SplitPageAll4651Ans(p, n, ans);
                break;
            case 4653:
                SplitPageAll4653Ans(p, n, ans);
                break;
            case 4654:
                SplitPageAll4654Ans(p, n, ans);
                break;
            case 4655:
                SplitPageAll4655Ans(p, n, ans);
                break;
            case 4669:
                SplitPageAll4669Ans(p, n, ans);
                break;
            case 4670:
                SplitPageAll4670Ans(p, n, ans);
                break;
            case 4668: {
                const BYTE* pSection = nullptr;
                // Function 4668 has no split function: its answer is section 6 as it stands. With
                // FullCounts that is 7 bytes at offset 1272, holding 0x61 to 0x67.
                int nLen = FindPageAllSection(p, n, 6, &pSection);
                return std::string(reinterpret_cast<const char*>(pSection), nLen);
            }
        }
        std::string out(reinterpret_cast<const char*>(ans.GetData()), ans.GetSize());
        if (nFunc == 4654 && out.size() >= 26) {
            out[24] = static_cast<char>(nLineType);
            out[25] = static_cast<char>(nLineType >> 8);
        }
        return out;
    }

    // The page's 3-second window never runs out on a slow machine.
    FakeClockScope m_clock;
    // Null until StartPaged, or the test itself, has filled them.
    CPageReqPartitionSvc* m_pSvc = nullptr;
    ISession* m_pSession = nullptr;
};

TEST_F(PageAllRoad, RequestRecordForEachPageTypeByteForByte) {
    StartPaged("func 4679 silent\n");
    struct Case {
        const char* pszParam;
        int nServerType;
        int nPageType;
        int nLevels;
    } cases[] = {
        {"{\"PageType\":0,\"has_auction\":1,\"zst_gzhgtime\":1}", 0, 0, 5},
        {"{\"PageType\":1,\"zst_gzhgtime\":1,\"zst5_recentnum\":9}", 1, 1, 10},
        {"{\"PageType\":2,\"fxt_linetype\":5,\"fxt_mulnum\":2,\"fxt_TQFlag\":1,"
         "\"fxt_floatvolume\":1,\"fxt_has_ltgb\":1}",
         0, 2, 5},
    };
    // The journal keeps growing over the cases, so every round waits for one entry more than were
    // seen before and compares the last one.
    size_t nSeen = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(m_pSvc->SetOpt("OneStockStart", "600000", 1, c.nServerType, c.pszParam), 0);
        ASSERT_TRUE(WaitUntil([&] { return SentOf(4679).size() > nSeen; }));
        std::vector<peer::JournalEntry> sent = SentOf(4679);
        EXPECT_EQ(sent.back().body, ExpectedRequest("600000", c.nPageType, c.nLevels))
            << c.pszParam;
        nSeen = sent.size();
        // Closes the page so that the next case, which uses the same stock, opens a new one.
        EXPECT_EQ(m_pSvc->SetOpt("OneStockEnd", "600000", 1), 0);
    }
    // An empty parameter is the default stock page.
    EXPECT_EQ(m_pSvc->SetOpt("OneStockStart", "600036", 1, 0, ""), 0);
    ASSERT_TRUE(WaitUntil([&] { return SentOf(4679).size() > nSeen; }));
    std::string expected = ExpectedRequest("600036", 0, 5);
    // ExpectedRequest sets has_auction and zst_gzhgtime for page type 0; with no parameter text
    // both are off.
    expected[34] = expected[89] = 0;
    EXPECT_EQ(SentOf(4679).back().body, expected);
}

TEST_F(PageAllRoad, HeldFirstScreenRequestsAreAnsweredWithTheirSplits) {
    const std::string rec = pageall::BuildRecord(pageall::FullCounts());
    // The 800 ms delay keeps the page-all answer away until the six requests have been sent, so
    // that they are held rather than answered from a page already there.
    StartPaged("func 4679 hex=" + pageall::Hex(rec) + " delay=800\n", true);
    ASSERT_EQ(m_pSvc->SetOpt("OneStockStart", "600000", 1, 0, "{\"PageType\":0}"), 0);
    const int funcs[] = {4650, 4651, 4653, 4655, 4668, 4669};
    for (int i = 0; i < 6; ++i)
        SendPageRequest(funcs[i], FirstScreen(funcs[i], "600000"), 10 + i);
    // Another stock's request and a function of another page type pass.
    SendPageRequest(4650, FirstScreen(4650, "600036"), 30);
    // Six held requests plus the one for 600036, which goes to the peer by itself.
    std::map<uint64_t, TakenMsg> got = Answers(7);
    ASSERT_EQ(got.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(got[10 + i].nErrType, 0) << funcs[i];
        EXPECT_EQ(got[10 + i].strBody, Split(funcs[i], rec)) << funcs[i];
    }
    // 4650 is left out here because the request for 600036 does reach the peer; it is counted on
    // its own below.
    for (int nFunc : {4651, 4653, 4655, 4668, 4669})
        EXPECT_TRUE(SentOf(nFunc).empty()) << nFunc;
    EXPECT_EQ(SentOf(4650).size(), 1u);  // only the other stock's
    // The answer cache stored the split answers: the same request again is
    // answered from it, nothing goes out.
    SendPageRequest(4651, FirstScreen(4651, "600000"), 40);
    got = Answers(1);
    ASSERT_EQ(got.count(40), 1u);
    EXPECT_EQ(got[40].strBody, Split(4651, rec));
    EXPECT_TRUE(SentOf(4651).empty());
    EXPECT_EQ(m_pSvc->GetHeldCount(), 0);
}

// The peer answers the page-all request from its security data; each split
// must equal the peer's own answer of the single function (sent with target
// 1, which is never held) byte for byte.
TEST_F(PageAllRoad, SplitsEqualThePeersSingleAnswers) {
    StartPaged("stock 1 600000 levels=5 s80=1 s240=1,1,1 minutes=6 ticks=4 bars=3\n");
    struct Case {
        const char* pszParam;
        int nFunc;
        std::string request;
    } cases[] = {
        {"{\"PageType\":0}", 4650, FirstScreen(4650, "600000")},
        // Minutes of date 0 with the attach block.
        {"{\"PageType\":0}", 4653,
         [] {
             std::string r = FirstScreen(4653, "600000");
             // Cuts the 46-byte request to 40 and switches the attach block on in byte 30, so the
             // split has to build that block as the peer does.
             r.resize(40);
             r[30] = 1;
             return r;
         }()},
        {"{\"PageType\":2,\"fxt_linetype\":4}", 4654, FirstScreen(4654, "600000", 4)},
    };
    uint64_t nJobData = 1;
    for (const Case& c : cases) {
        ASSERT_EQ(m_pSvc->SetOpt("OneStockStart", "600000", 1, 0, c.pszParam), 0);
        SendPageRequest(c.nFunc, c.request, nJobData);
        // The same request goes out twice under paired job data, 1 and 101, then 2 and 102, then 3
        // and 103: one is held for the split, the other goes straight to the peer.
        IJob* pDirect = Redirect(m_pSession, c.nFunc, c.request, nJobData + 100);
        ASSERT_EQ(m_pSession->SendJob(pDirect), 0);
        pDirect->Release();
        std::map<uint64_t, TakenMsg> got = Answers(2);
        ASSERT_EQ(got.size(), 2u) << c.nFunc;
        EXPECT_EQ(got[nJobData].nErrType, 0) << c.nFunc;
        // Keeps two answers that are both empty or nearly so from passing as equal.
        EXPECT_GT(got[nJobData].strBody.size(), 120u) << c.nFunc;
        EXPECT_EQ(pageall::Hex(got[nJobData].strBody), pageall::Hex(got[nJobData + 100].strBody))
            << c.nFunc;
        EXPECT_EQ(m_pSvc->SetOpt("OneStockEnd", "600000", 1), 0);
        ++nJobData;
    }
    EXPECT_EQ(SentOf(4650).size(), 1u);  // only the direct one
}

TEST_F(PageAllRoad, PageEndCancelsHeldRequests) {
    StartPaged("func 4679 silent\n");
    ASSERT_EQ(
        m_pSvc->SetOpt("OneStockStart", "600000", 1, 0, "{\"PageType\":2,\"fxt_linetype\":5}"), 0);
    SendPageRequest(4654, FirstScreen(4654, "600000", 5), 1);
    SendPageRequest(4650, FirstScreen(4650, "600000"), 2);
    // The silent peer never completes the page, so both requests stay held until OneStockEnd
    // cancels them with type 101 and code 20001.
    ASSERT_TRUE(WaitUntil([&] { return m_pSvc->GetHeldCount() == 2; }));
    // A bar request of another period is not held.
    SendPageRequest(4654, FirstScreen(4654, "600000", 6), 3);
    EXPECT_EQ(m_pSvc->SetOpt("OneStockEnd", "600000", 1), 0);
    std::map<uint64_t, TakenMsg> got = Answers(3);
    EXPECT_EQ(got[1].nErrType, 101);
    EXPECT_EQ(got[1].nErrCode, 20001);
    EXPECT_EQ(got[2].nErrCode, 20001);
    EXPECT_EQ(got[3].nErrType, 0);  // went to the peer
    // The one entry is the period 6 request; the cancelled period 5 one is not sent on to the
    // peer.
    EXPECT_EQ(SentOf(4654).size(), 1u);
}

TEST_F(PageAllRoad, MalformedPageAllAnswersFailThePage) {
    std::vector<int32_t> beyond = pageall::FullCounts();
    std::string beyondRec = pageall::BuildRecord(beyond);
    // 5000 items of 36 bytes claim 180000 bytes for section 10, far past the 1551-byte record. The
    // first case also cuts the record down to its header.
    int32_t nMany = 5000;
    std::memcpy(&beyondRec[88 + 4 * 10], &nMany, 4);
    std::vector<int32_t> shortCounts = pageall::FullCounts();
    // BuildRecord writes just 10 bytes for this section, so the record agrees with its own counts
    // and is refused for the count itself, not for missing data.
    shortCounts[3] = 10;
    std::vector<int32_t> negative = pageall::FullCounts();
    negative[7] = -4;
    const std::string cases[] = {
        beyondRec.substr(0, 252),
        beyondRec,
        pageall::BuildRecord(shortCounts),
        pageall::BuildRecord(negative),
    };
    StartPaged("func 4679 silent\n");
    uint64_t nJobData = 1;
    for (const std::string& rec : cases) {
        // The new rule is set before the page opens, and the one-second delay leaves time for the
        // 4651 request to be held before the malformed answer arrives.
        m_peer.Command("func 4679 hex=" + pageall::Hex(rec) + " delay=1000");
        ASSERT_EQ(m_pSvc->SetOpt("OneStockStart", "600000", 1, 0, ""), 0);
        SendPageRequest(4651, FirstScreen(4651, "600000"), nJobData);
        std::map<uint64_t, TakenMsg> got = Answers(1);
        ASSERT_EQ(got.count(nJobData), 1u);
        EXPECT_EQ(got[nJobData].nErrType, -1);
        EXPECT_EQ(got[nJobData].nErrCode, -1);
        EXPECT_EQ(m_pSvc->SetOpt("OneStockEnd", "600000", 1), 0);
        ++nJobData;
    }
    // An error answer's own codes reach the held requests.
    m_peer.Command("func 4679 error=7 delay=1000");
    ASSERT_EQ(m_pSvc->SetOpt("OneStockStart", "600000", 1, 0, ""), 0);
    SendPageRequest(4650, FirstScreen(4650, "600000"), 99);
    std::map<uint64_t, TakenMsg> got = Answers(1);
    EXPECT_NE(got[99].nErrType, 0);
    // -1 is the code of a malformed answer, so another non-zero value shows that the peer's own
    // error came through.
    EXPECT_NE(got[99].nErrType, -1);
}

TEST_F(PageAllRoad, AnotherStocksStartCancelsTheOpenPageAndServesItsOwnData) {
    // The two records differ just in the code, so an answer split from the wrong page shows up in
    // the comparison.
    const std::string recA = pageall::BuildRecord(pageall::FullCounts(), "600000");
    const std::string recB = pageall::BuildRecord(pageall::FullCounts(), "600036");
    StartPaged("func 4679 hex=" + pageall::Hex(recA) + " delay=1500\n");
    ASSERT_EQ(m_pSvc->SetOpt("OneStockStart", "600000", 1, 0, ""), 0);
    SendPageRequest(4650, FirstScreen(4650, "600000"), 1);
    ASSERT_TRUE(WaitUntil([&] { return m_pSvc->GetHeldCount() == 1; }));
    m_peer.Command("func 4679 hex=" + pageall::Hex(recB) + " delay=300");
    EXPECT_EQ(m_pSvc->SetOpt("OneStockStart", "600036", 1, 0, ""), 0);
    SendPageRequest(4650, FirstScreen(4650, "600036"), 2);
    std::map<uint64_t, TakenMsg> got = Answers(2);
    EXPECT_EQ(got[1].nErrCode, 20001);
    EXPECT_EQ(got[2].nErrType, 0);
    EXPECT_EQ(got[2].strBody, Split(4650, recB));
    // The first page's late answer is dropped: nothing more is answered.
    ASSERT_TRUE(WaitUntil([&] { return SentOf(4679).size() == 2; }));
    // Waits out the first page's 1500 ms delay, so that its answer has fallen due before the queue
    // is searched for a further redirect answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Drain();
    for (const TakenMsg& m : m_taken)
        EXPECT_NE(m.strClass, "CTAJob_Redirect");
    EXPECT_EQ(m_pSvc->SetOpt("OneStockStart", "600036", 1, 0, ""), 1);  // same page: stands
}

TEST_F(PageAllRoad, NothingHeldWhenNoPageAllRequestWentOut) {
    // Set up by hand instead of through StartPaged, because the page must be started before any
    // session exists. That start returns 1 and leaves no page open, so the later request goes to
    // the peer as usual.
    StartPeer("cluster 1\nstock 1 600000\n");
    RegisterHQServices(&m_core);
    StartCore("{\"Public\":{},\"HQ\":{\"UsePageAllHQ\":1}}");
    m_pSvc =
        dynamic_cast<CPageReqPartitionSvc*>(m_core.CreateService(nullptr, "PageReqPartitionSvc"));
    ASSERT_NE(m_pSvc, nullptr);
    // No "HQSession" yet: nothing can be sent.
    EXPECT_EQ(m_pSvc->SetOpt("OneStockStart", "600000", 1, 0, ""), 1);
    m_pSession = NewSession("HQSession");
    m_pSession->SetOpt("TimingReConn", 0);
    LogIn(m_pSession);
    SendPageRequest(4650, FirstScreen(4650, "600000"), 5);
    std::map<uint64_t, TakenMsg> got = Answers(1);
    EXPECT_EQ(got[5].nErrType, 0);
    EXPECT_EQ(m_pSvc->GetHeldCount(), 0);
}

TEST_F(PageAllRoad, WeakNetworkResendStopsAfterThreeSends) {
    StartPaged("func 4679 silent\n");
    m_core.GetMemCacheCfg()->SetString("Network", "WeakNetwork", "1", -1, FALSE);
    ASSERT_EQ(m_pSvc->SetOpt("OneStockStart", "600000", 1, 0, ""), 0);
    for (int i = 0; i < 5; ++i)
        m_pSvc->OnTimer(0);  // a foreign id: nothing
    EXPECT_EQ(m_pSvc->GetSendPageAllCount(), 1u);
    // OneStockStart made the first send; the first two of these five ticks add a second and a
    // third, and the rest send nothing.
    for (int i = 0; i < 5; ++i)
        m_pSvc->OnTimer(m_pSvc->GetTimerId());
    EXPECT_EQ(m_pSvc->GetSendPageAllCount(), 3u);
    EXPECT_TRUE(WaitUntil([&] { return SentOf(4679).size() == 3; }));
}

TEST(PageAllService, DisabledServiceRefusesEveryKey) {
    // Without UsePageAllHQ switched on the service stays disabled, and both keys return 1.
    FakeAppCore core;
    CPageReqPartitionSvc svc(nullptr, &core);
    EXPECT_FALSE(svc.IsEnabled());
    EXPECT_EQ(svc.SetOpt("OneStockStart", "600000", 1, 0, ""), 1);
    EXPECT_EQ(svc.SetOpt("OneStockEnd", "600000", 1), 1);
}

}  // namespace
