// The answer cache on "HQSession" of the real core against quote_peer: what
// goes out (the peer's journal), what comes back from the file, merged
// requests, page batches and the weak-network switch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/DataCache.h"
#include "SessionManager/HQRecords.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/SessionManager/DataCacheFixture.h"

using namespace qim::mobile;
using qim::verav::IJob;

namespace {

// Set by CreateFakeMaintain each time the core builds the service, so a test reaches the fake
// through it only after StartCached has run.
FakeMaintainSvr* g_pMaintain = nullptr;

IDataService* CreateFakeMaintain(IMBClient*, IAppCore*) {
    g_pMaintain = new FakeMaintainSvr;
    return g_pMaintain;
}
// The second name is the one services are looked up by; it equals the real service's name, so
// registering this record makes the core hand out the fake instead.
const ServiceClassRecord kFakeMaintainRecord = {"CFakeMaintain", "HQDataMaintainSvr",
                                                CreateFakeMaintain};

// A single-stock field-mask request (two mask bits).
std::string MaskRequest(const std::string& code, int nMarket = 1) {
    // 48 bytes are a 24-byte head and one 24-byte stock key. The head holds the function at 0, the
    // low mask at 2, the high mask at 6 (left zero) and the stock count at 22; the key holds the
    // market at its byte 0 and the code from its byte 2. Mask 0x3 has two bits of 4 value bytes
    // each, so the answer for one stock is 26 + 68 + 8 = 102 bytes.
    std::string req(48, '\0');
    uint16_t nFunc = 4651, nOne = 1;
    uint32_t nLow = 0x3;
    std::memcpy(&req[0], &nFunc, 2);
    std::memcpy(&req[2], &nLow, 4);
    std::memcpy(&req[22], &nOne, 2);
    req[24] = static_cast<char>(nMarket);
    std::memcpy(&req[26], code.data(), code.size());
    return req;
}

// Same idea for 4680, with another layout: 37 bytes, function at 0 and the code from byte 4.
std::string RefreshRequest(const std::string& code) {
    std::string req(37, '\0');
    uint16_t nFunc = 4680;
    std::memcpy(&req[0], &nFunc, 2);
    req[2] = 1;
    std::memcpy(&req[4], code.data(), code.size());
    return req;
}

class DataCacheRoad : public CoreRoadTest {
protected:
    // Call it first in each test: it fills m_pCache and m_pSession. The order matters. The peer
    // must be listening before the login, and the json file and the service records must be in
    // place before StartCore. It uses ASSERT, which only returns from this helper, so a failed
    // start does not by itself stop the calling test.
    void StartCached(const std::string& scenario,
                     const std::string& syscfg = "{\"Public\":{\"UserNewCache\":1}}") {
        // The peer's masks 3,0 are the low and high mask that MaskRequest sends. The scenario text
        // comes last, so a test can add stocks, delays or errors.
        StartPeer("cluster 1\nstock 1 600000 mask=3,0\nstock 1 600036 mask=3,0\n" + scenario);
        // The exchange rates were just refreshed: their requests after the
        // login would otherwise join the cache's rows and batches.
        ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json",
                                      "{\"ExchangeRate\":{\"LastRefresh\":4000000000}}"));
        // The fake after the list: a later record replaces one of the same name.
        RegisterHQServices(&m_core);
        m_core.GetDataModel()->RegisterService(&kFakeMaintainRecord);
        StartCore(syscfg);
        m_pCache = dynamic_cast<CDataCache*>(m_core.CreateService(nullptr, "DataCache"));
        ASSERT_NE(m_pCache, nullptr);
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        m_pSession->SetOpt("TimingReConn", 0);
        LogIn(m_pSession);
    }
    // Redirects of the function the peer received.
    int Sent(int nFunc) {
        // The function number is the first two bytes of the entry's option, low byte first: 0x2B,
        // 0x12 gives 43 + 18 * 256 = 4651. The casts to uint8_t keep a byte of 0x80 or more from
        // turning negative before the shift. Entries under two bytes are skipped.
        int n = 0;
        for (const peer::JournalEntry& e : m_peer.Journal())
            if (e.option.size() >= 2 && (static_cast<uint8_t>(e.option[0]) |
                                         static_cast<uint8_t>(e.option[1]) << 8) == nFunc)
                ++n;
        return n;
    }
    // Sends the request and waits for its answer; *pbCached gets the job's
    // "CacheFlag" mark.
    TakenMsg Ask(int nFunc, const std::string& body, bool* pbCached = nullptr) {
        IJob* pJob = Redirect(m_pSession, nFunc, body);
        EXPECT_NE(pJob, nullptr);
        TakenMsg answer;
        if (pJob == nullptr) return answer;
        // The extra reference keeps the job alive after the caller's own is released, so that its
        // "JobDataString" can still be read once the answer has come. The last Release follows
        // that read, because pszData is not copied.
        pJob->Set("AddRef");
        EXPECT_EQ(m_pSession->SendJob(pJob), 0);
        pJob->Release();
        EXPECT_TRUE(WaitMsg(m_pSession, SMK_JobAnswer, &answer));
        const char* pszData = nullptr;
        pJob->Get("JobDataString", &pszData);
        if (pbCached != nullptr)
            *pbCached = pszData != nullptr && std::strstr(pszData, "\"CacheFlag\"") != nullptr;
        pJob->Release();
        return answer;
    }
    // A job that the cache sees go out but that is never sent: its answer is
    // handed to the cache by the test.
    IJob* SeenGoingOut(const std::string& body) {
        // OnSendBefore is called directly and SendJob is not, so the peer sees nothing and the
        // test alone decides when the answer comes. Result 0 is required here. The caller keeps
        // the job until AnswerNow releases it.
        IJob* pJob = Redirect(m_pSession, 4651, body);
        HookEvent event{SMK_JobAnswer, m_pSession, pJob};
        EXPECT_EQ(m_pCache->OnSendBefore(m_pSession, &event), 0);
        return pJob;
    }
    // The time the cache measures is whatever the test's clock moved between SeenGoingOut and this
    // call. The job must not be used afterwards.
    void AnswerNow(IJob* pJob) {
        HookEvent event{SMK_JobAnswer, m_pSession, pJob};
        m_pCache->OnJobAns(m_pSession, &event);
        pJob->Release();
    }
    // Puts the switch in the memory configuration, where GetWeakNetwork finds it, to give a test a
    // known starting state whatever earlier answers did to it.
    void SetWeak(const char* pszValue) {
        m_core.GetMemCacheCfg()->SetString("Network", "WeakNetwork", pszValue, -1, FALSE);
    }

    // Both stay null until StartCached has succeeded.
    CDataCache* m_pCache = nullptr;
    ISession* m_pSession = nullptr;
};

TEST_F(DataCacheRoad, RepeatWithinTimeOutIsAnsweredFromTheFileAnd4680NeverCached) {
    StartCached("");
    EXPECT_EQ(m_pCache->GetWeakNetwork(), 0);  // the HQSession login cleared it
    // Starts as true so that the EXPECT_FALSE below shows that Ask really wrote it.
    bool bCached = true;
    TakenMsg first = Ask(4651, MaskRequest("600000"), &bCached);
    EXPECT_FALSE(bCached);
    // 26 bytes are the answer's head alone; more means that at least some record data came.
    ASSERT_GT(first.strBody.size(), 26u);
    TakenMsg second = Ask(4651, MaskRequest("600000"), &bCached);
    EXPECT_TRUE(bCached);
    EXPECT_EQ(second.strBody, first.strBody);
    EXPECT_EQ(Sent(4651), 1);

    // Two identical refresh requests in a row must both reach the peer, whereas the repeated 4651
    // above was sent once.
    Ask(4680, RefreshRequest("600000"));
    Ask(4680, RefreshRequest("600000"));
    EXPECT_EQ(Sent(4680), 2);
}

TEST_F(DataCacheRoad, MultiStockAnswerServesLaterSingleRequestsFromTheFile) {
    StartCached("stock 1 601318 mask=3,0\n");
    // Keeps the 24-byte head of a single request and raises its count from 1 to 3. Three 24-byte
    // keys follow, so the request is 24 + 72 = 96 bytes.
    std::string multi = MaskRequest("600000").substr(0, 24);
    multi[22] = 3;
    for (const char* pszCode : {"600000", "600036", "601318"}) {
        std::string key(24, '\0');
        key[0] = 1;
        std::memcpy(&key[2], pszCode, 6);
        multi += key;
    }
    TakenMsg all = Ask(4651, multi);
    // Three records without values would end at 26 + 3 * 68 = 230 bytes. With 8 value bytes each
    // the whole answer is 254.
    ASSERT_GT(all.strBody.size(), 26u + 3 * 68);
    for (const char* pszCode : {"600036", "601318"}) {
        bool bCached = false;
        TakenMsg one = Ask(4651, MaskRequest(pszCode), &bCached);
        EXPECT_TRUE(bCached) << pszCode;
        EXPECT_EQ(one.strBody.size(), 94u + 8u) << pszCode;
    }
    EXPECT_EQ(Sent(4651), 1);
}

TEST_F(DataCacheRoad, StaleAnswerGoesOutWhenConnected) {
    FakeClockScope& clock = FakeClock();
    StartCached("");
    Ask(4651, MaskRequest("600036"));
    // 4.5 s is 4500 ms, so the stored row is too old to be used while the network is normal.
    clock.Advance(4.5);  // past the 4000 ms of 4651
    bool bCached = true;
    Ask(4651, MaskRequest("600036"), &bCached);
    EXPECT_FALSE(bCached);
    EXPECT_EQ(Sent(4651), 2);
}

TEST_F(DataCacheRoad, IdenticalRequestsOfOneBatchGoOutOnceAndShareTheAnswer) {
    FakeClockScope clock;  // one batch, however slow the machine
    // The delay holds back the first answer, so the second and third request find an identical one
    // still under way and wait for it.
    StartCached("func 4651 quote delay=1000\n");
    std::vector<IJob*> jobs;
    for (int i = 0; i < 3; ++i) {
        IJob* pJob = Redirect(m_pSession, 4651, MaskRequest("600000"), 100 + i);
        ASSERT_EQ(m_pSession->SendJob(pJob), 0);
        pJob->Release();
    }
    std::vector<uint64_t> order;
    std::string body;
    for (int i = 0; i < 3; ++i) {
        TakenMsg answer;
        ASSERT_TRUE(WaitMsg(m_pSession, SMK_JobAnswer, &answer));
        order.push_back(answer.nJobData);
        // The first answer to arrive sets the text that the later ones must equal, whichever job
        // it belongs to.
        if (i == 0) body = answer.strBody;
        EXPECT_EQ(answer.strBody, body);
    }
    // The merged jobs are posted while the first one's answer passes the
    // hooks, in merge order; the first one then goes on to its owner.
    EXPECT_EQ(order, (std::vector<uint64_t>{101, 102, 100}));
    EXPECT_EQ(Sent(4651), 1);
}

TEST_F(DataCacheRoad, MergedRequestOfAnotherSessionIsAnsweredOnItsOwnSession) {
    FakeClockScope clock;  // one batch, however slow the machine
    StartCached("func 4651 quote delay=1000\n");
    ISession* pOther = NewSession("HQSession2");
    ASSERT_NE(pOther, nullptr);
    pOther->SetOpt("TimingReConn", 0);
    LogIn(pOther);
    IJob* pFirst = Redirect(m_pSession, 4651, MaskRequest("600000"), 1);
    ASSERT_EQ(m_pSession->SendJob(pFirst), 0);
    pFirst->Release();
    IJob* pSecond = Redirect(pOther, 4651, MaskRequest("600000"), 2);
    ASSERT_EQ(pOther->SendJob(pSecond), 0);
    pSecond->Release();
    // Job data 2 must come out on the second session although only the first session's request was
    // sent; an answer posted to the sender's session would leave this wait without a message.
    TakenMsg answer;
    ASSERT_TRUE(WaitMsg(pOther, SMK_JobAnswer, &answer));
    EXPECT_EQ(answer.nJobData, 2u);
    ASSERT_TRUE(WaitMsg(m_pSession, SMK_JobAnswer, &answer));
    EXPECT_EQ(answer.nJobData, 1u);
    EXPECT_EQ(Sent(4651), 1);
}

TEST_F(DataCacheRoad, ErrorAnswerReachesWaitingJobsAndStoresNothing) {
    FakeClockScope clock;  // one batch, however slow the machine
    StartCached("func 4651 error=5 delay=1000\n");
    for (int i = 0; i < 2; ++i) {
        IJob* pJob = Redirect(m_pSession, 4651, MaskRequest("600000"), 200 + i);
        ASSERT_EQ(m_pSession->SendJob(pJob), 0);
        pJob->Release();
    }
    for (int i = 0; i < 2; ++i) {
        TakenMsg answer;
        ASSERT_TRUE(WaitMsg(m_pSession, SMK_JobAnswer, &answer));
        EXPECT_NE(answer.nErrType, 0);
    }
    EXPECT_EQ(Sent(4651), 1);
    // Rows that hold only a request may exist, so the query counts rows with answer bytes instead
    // of all rows.
    DbReader db(m_pCache->GetDbPath());
    EXPECT_EQ(db.Int("SELECT count(*) FROM t_defcacheNewEx WHERE AnsLen > 0"), 0);
}

TEST_F(DataCacheRoad, BatchNumbersEleventhHandOutEndsTheBatch) {
    FakeClockScope& clock = FakeClock();
    StartCached("");
    std::vector<int32_t> ids;
    // Leaves any batch begun during the login behind, so that ids[0] opens a new one.
    clock.Advance(2.0);
    for (int i = 0; i < 12; ++i) {
        int32_t nId = 0;
        m_pCache->GetOpt("GetBatchID", &nId);
        ids.push_back(nId);
        clock.Advance(0.05);
    }
    for (int i = 1; i < 11; ++i)
        EXPECT_EQ(ids[i], ids[0]);
    // ids[0] to ids[10] are eleven hand-outs of one number, and the twelfth gets the next. It
    // comes only 12 - 1 = 11 steps of 50 ms, 0.55 s, after the first, so the count ends this batch
    // and not the time.
    EXPECT_EQ(ids[11], ids[0] + 1);
    // 1.1 s after the batch began but 150 ms after the last hand-out: kept.
    int32_t nStart = 0, nLater = 0, nLast = 0;
    clock.Advance(2.0);
    m_pCache->GetOpt("GetBatchID", &nStart);
    for (int i = 0; i < 7; ++i) {
        clock.Advance(0.15);
        m_pCache->GetOpt("GetBatchID", &nLater);
    }
    EXPECT_EQ(nLater, nStart);
    // Now the gap since the last hand-out is 250 ms as well. This is the ninth hand-out of the
    // batch, below the limit of eleven, so here it is the time that ends it.
    clock.Advance(0.25);
    m_pCache->GetOpt("GetBatchID", &nLast);
    EXPECT_EQ(nLast, nStart + 1);
}

TEST_F(DataCacheRoad, WeakNetworkFollowsPageAverages) {
    FakeClockScope& clock = FakeClock();
    StartCached("");
    // Two limits make a band: above 300 ms turns the switch on, 250 ms or less turns it off, and
    // in between it stays. The third and fourth step show this from both sides: 260 leaves 1 at 1
    // and 290 leaves 0 at 0.
    struct Step {
        const char* pszBefore;  // flag set first (null: as it is)
        double fAnswerSeconds;
        int nAfter;
    } steps[] = {
        {"0", 0.301, 1},      // above 300: weak
        {nullptr, 0.250, 0},  // at 250: normal
        {"1", 0.260, 1},      // between: unchanged
        {"0", 0.290, 0},
    };
    int n = 0;
    for (const Step& s : steps) {
        if (s.pszBefore != nullptr) SetWeak(s.pszBefore);
        clock.Advance(3.0);  // a new page batch
        // Each step asks for another stock, 600010 to 600013, so no request can be merged with an
        // earlier one or answered from its row.
        IJob* pJob = SeenGoingOut(MaskRequest("6000" + std::to_string(10 + n++)));
        clock.Advance(s.fAnswerSeconds);
        AnswerNow(pJob);
        EXPECT_EQ(m_pCache->GetWeakNetwork(), s.nAfter) << s.fAnswerSeconds;
    }
    // A value other than 0 and 1 is given back as it is.
    SetWeak("2");
    EXPECT_EQ(m_pCache->GetWeakNetwork(), 2);
}

TEST_F(DataCacheRoad, AverageLimitBelowFiftyKeepsWeakModeOn) {
    FakeClockScope& clock = FakeClock();
    StartCached("",
                "{\"Public\":{\"UserNewCache\":1},\"HQ\":{\"ShortLink\":{\"AverageUseTime\":40}}}");
    SetWeak("0");
    clock.Advance(3.0);
    IJob* pJob = SeenGoingOut(MaskRequest("600077"));
    // 41 ms is just above the configured 40, which here takes the place of the 300 in the test
    // before.
    clock.Advance(0.041);
    AnswerNow(pJob);
    EXPECT_EQ(m_pCache->GetWeakNetwork(), 1);
}

TEST_F(DataCacheRoad, WeakModeServesStoredAnswerAndRefreshesInBackground) {
    FakeClockScope& clock = FakeClock();
    StartCached("");
    Ask(4651, MaskRequest("600000"));
    clock.Advance(5.0);  // stale
    SetWeak("1");
    bool bCached = false;
    TakenMsg answer = Ask(4651, MaskRequest("600000"), &bCached);
    EXPECT_TRUE(bCached);
    EXPECT_GT(answer.strBody.size(), 26u);
    // The refresh job goes out marked "CacheReq".
    EXPECT_TRUE(WaitUntil([&] { return Sent(4651) == 2; }));
}

TEST_F(DataCacheRoad, HiddenPageRequestInWeakModeIsAnsweredFromTheFileOrRefused) {
    FakeClockScope& clock = FakeClock();
    StartCached("");
    ASSERT_NE(g_pMaintain, nullptr);
    // Matches the "CODE,MARKET" text of the request below. With the hidden flag the fake then
    // gives 0 for "IfSubscribeStock" and 1 for "IfCurPageStock".
    g_pMaintain->m_strKept = "600036,1";
    g_pMaintain->m_bHidden = true;
    SetWeak("1");
    // The file holds nothing for this stock yet, so there is nothing to fall back on: the job gets
    // an error answer and the peer gets no request.
    TakenMsg refused = Ask(4651, MaskRequest("600036"));
    EXPECT_EQ(refused.nErrType, 102);
    EXPECT_EQ(refused.nErrCode, 200002);
    EXPECT_EQ(Sent(4651), 0);

    SetWeak("0");
    Ask(4651, MaskRequest("600036"));  // goes out and is stored
    EXPECT_EQ(Sent(4651), 1);
    // A minute is far past the 4000 ms, yet the row is still served, and unlike a stock on the
    // current page it causes no refresh: the count stays at 1.
    clock.Advance(60.0);
    SetWeak("1");
    bool bCached = false;
    TakenMsg stale = Ask(4651, MaskRequest("600036"), &bCached);
    EXPECT_TRUE(bCached);
    EXPECT_EQ(stale.nErrType, 0);
    EXPECT_EQ(Sent(4651), 1);
}

}  // namespace
