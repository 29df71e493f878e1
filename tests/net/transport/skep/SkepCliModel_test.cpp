/*
 * Exercises CSkepCliModel through its public calls: the texts it makes of error codes, the
 * references and messages of its transaction records, its timer and I/O threads, and its count of
 * clients. Tests of records, texts and clients use a TestModel on the fixture's resources; those
 * about startup build a model by hand and must end it with Shutdown and then Release. What other
 * threads do is polled for with a time limit, as it happens on their own schedule.
 */
#include "net/transport/skep/SkepCliModel.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "data/lang/MLangMngr.h"
#include "net/transport/SockApi.h"
#include "net/transport/skep/SkepClient.h"
#include "tests/net/support/TestEngine.h"
#include "tests/support/ProcessThreads.h"

namespace {

class SkepCliModelTest : public ::testing::Test {
protected:
    TestLanguagePack m_pack;
    TestResources m_resources;
};

// The string is built before sz goes out of scope, so the result stays valid even if the returned
// text lies in that buffer.
std::string Format(CSkepCliModel* pModel, DWORD nType, DWORD nCode, const char* pszText = nullptr) {
    char sz[256];
    return pModel->FormatErrorText(nType, nCode, pszText, sz, sizeof(sz));
}

TEST_F(SkepCliModelTest, ErrorTexts) {
    TestModel model(m_resources.Get(), 1, false);
    CSkepCliModel* p = model.Get();
    // The SSL text shows the code less 1000, so 1005 gives 5.
    EXPECT_EQ(Format(p, SKEPE_SESSION, 1005), "SSLError=5");
    EXPECT_EQ(Format(p, SKEPE_SESSION, 2500), "ssl not support");
    EXPECT_EQ(Format(p, SKEPE_SYSTEM, 61), "<SYS:61>");
    // A text passed in is used instead of a looked-up one, followed by the type and the code;
    // SKEPE_SESSION prints as 2.
    EXPECT_EQ(Format(p, SKEPE_SESSION, 3, "proxy kind 9"), "proxy kind 9(2,3)");
    EXPECT_EQ(Format(p, SKEPE_JOB, 3), "");
    // Session codes go through the language pack.
    struct Case {
        DWORD nCode;
        WORD nTextId;
    };
    // Ids are not a fixed distance from the codes: 19 is at 20261 + 19 = 20280, but 23 and 24 are
    // crossed (20285 and 20284), and 999 falls back on 20291, the text of 29.
    for (const Case& c :
         {Case{0, 20261}, Case{19, 20280}, Case{20, 20281}, Case{23, 20285}, Case{24, 20284},
          Case{27, 20289}, Case{28, 20290}, Case{29, 20291}, Case{999, 20291}}) {
        EXPECT_EQ(Format(p, SKEPE_SESSION, c.nCode), MLangGetString(nullptr, c.nTextId)) << c.nCode;
        // Keeps the comparison above from passing on two empty strings.
        EXPECT_NE(Format(p, SKEPE_SESSION, c.nCode), "") << c.nCode;
    }
    EXPECT_EQ(Format(p, SKEPE_SESSION, 19), "The request was cancelled");

    // Ranges: replaced, removed, added.
    auto Custom = [](DWORD nCode, char* psz, int nSize) -> BOOL {
        snprintf(psz, static_cast<size_t>(nSize), "custom %u", nCode);
        return TRUE;
    };
    // Takes over from the SSL text seen above. The hook is given the code less the start of its
    // range, so 1007 arrives as 7.
    EXPECT_TRUE(p->RegisterErrorTextRange(1000, 2000, Custom));
    EXPECT_EQ(Format(p, SKEPE_SESSION, 1007), "custom 7");
    // A null hook removes the range, and the SSL text does not come back: 1007 gets the general
    // session text.
    EXPECT_TRUE(p->RegisterErrorTextRange(1000, 2000, nullptr));
    EXPECT_EQ(Format(p, SKEPE_SESSION, 1007), MLangGetString(nullptr, 20291));
    EXPECT_TRUE(p->RegisterErrorTextRange(5000, 5010, Custom));
    EXPECT_EQ(Format(p, SKEPE_SESSION, 5009), "custom 9");
    // The end of a range is exclusive: 5009 is inside, 5010 is not.
    EXPECT_EQ(Format(p, SKEPE_SESSION, 5010), MLangGetString(nullptr, 20291));
    char szShort[6];
    // Six bytes hold five characters and the end zero, so the text is cut, not refused.
    p->FormatErrorText(SKEPE_SESSION, 2500, nullptr, szShort, sizeof(szShort));
    EXPECT_STREQ(szShort, "ssl n");
}

// Counts the references a caller is given and takes back.
class CountingCaller : public CSkepCaller {
public:
    LONG AddRefCaller() override { return ++m_nRefs; }
    LONG DelRefCaller() override { return --m_nRefs; }
    void Delete() override {}
    // Starts at one for the test's own reference, so 2 means that the record holds one.
    std::atomic<LONG> m_nRefs{1};
};

TEST_F(SkepCliModelTest, ABoundRecordReleasesItsCallerAtTheLastUnbind) {
    TestModel model(m_resources.Get());
    CSkepCliModel* p = model.Get();
    CTestPeer* pPeer = new CTestPeer(p);
    CountingCaller caller;
    SKEP_TRANSACTION* pTrans = p->NewTransaction(0, SKEPK_REQUEST, 0);
    ASSERT_NE(pTrans, nullptr);
    EXPECT_NE(pTrans->nTransId, 0u);
    for (int i = 0; i < 3; ++i)
        p->BindTransaction(pTrans, pPeer, &caller);
    // Three binds to the same peer and caller take one caller reference and count one active peer.
    EXPECT_EQ(caller.m_nRefs, 2);
    EXPECT_EQ(p->GetActivePeerCount(), 1);
    // With the reference it was made with, the record now has three, as many as there are unbinds
    // to come.
    p->AddRefMessage(pTrans);
    p->AddRefMessage(pTrans);
    p->UnbindTransaction(pTrans);
    p->UnbindTransaction(pTrans);
    EXPECT_EQ(caller.m_nRefs, 2);
    EXPECT_EQ(pPeer->GetBoundRecordCount(), 1);
    p->UnbindTransaction(pTrans);  // releases the record as well
    EXPECT_EQ(caller.m_nRefs, 1);
    EXPECT_EQ(p->GetActivePeerCount(), 0);
    pPeer->Release(nullptr, 0);
}

TEST_F(SkepCliModelTest, RecordsCarryTheChainsOfTheirKind) {
    TestModel model(m_resources.Get());
    CSkepCliModel* p = model.Get();
    // bBuffer is about the request message where the kind has one, otherwise about the answer; bId
    // tells whether a transaction id is given.
    struct Case {
        DWORD nKind;
        bool bRequest, bAnswer, bBuffer, bId;
    };
    const Case cases[] = {
        {SKEPK_PLAIN, false, false, false, false},   {SKEPK_CONNECT, true, true, true, true},
        {SKEPK_LISTEN, true, true, true, true},      {SKEPK_RECEIVE, false, true, true, false},
        {SKEPK_REQUEST, true, true, false, true},    {SKEPK_SSL_OUTPUT, true, false, false, true},
        {SKEPK_UNMATCHED, false, true, false, true}, {SKEPK_ESTABLISHED, false, false, false, true},
    };
    for (const Case& c : cases) {
        SKEP_TRANSACTION* pTrans = p->NewTransaction(7, c.nKind, 3);
        ASSERT_NE(pTrans, nullptr) << c.nKind;
        EXPECT_EQ(pTrans->m_pReqMsg != nullptr, c.bRequest) << c.nKind;
        EXPECT_EQ(pTrans->m_pAnsMsg != nullptr, c.bAnswer) << c.nKind;
        SKEP_MSG* pMsg = c.bRequest ? pTrans->m_pReqMsg : pTrans->m_pAnsMsg;
        if (pMsg != nullptr) {
            EXPECT_EQ(pMsg->m_pBuf != nullptr, c.bBuffer) << c.nKind;
            EXPECT_EQ(pMsg->nStep, kSkepFinalStep);
        }
        EXPECT_EQ(pTrans->nTransId != 0, c.bId) << c.nKind;
        EXPECT_EQ(pTrans->nConnSerial, 7u);
        EXPECT_EQ(pTrans->nUserValue, 3u);
        if (pTrans->m_pAnsMsg != nullptr) {
            // SKEPK_UNMATCHED starts without a buffer, so growing must also work from nothing. The
            // capacity may exceed what was asked for.
            ASSERT_TRUE(p->GrowMsgBuffer(pTrans->m_pAnsMsg, 100000, 0));
            EXPECT_GE(pTrans->m_pAnsMsg->nCapacity, 100000u);
        }
        p->ReleaseMessage(pTrans);
    }
    EXPECT_EQ(p->NewTransaction(0, SKEPK_SIGNAL, 0), nullptr);
    EXPECT_EQ(p->NewTransaction(0, 10, 0), nullptr);
}

// Counts heartbeats.
class HeartModel : public CSkepCliModel {
public:
    using CSkepCliModel::CSkepCliModel;
    // Runs on the model's timer thread while the test reads the count, hence the atomic.
    void OnHeartBeat(void* pArg) override {
        ++m_nBeats;
        CSkepCliModel::OnHeartBeat(pArg);
    }
    std::atomic<int> m_nBeats{0};
};

TEST_F(SkepCliModelTest, TheTimerThreadBeatsFirstOnItsFirstTick) {
    HeartModel* pModel = new HeartModel(m_resources.Get(), nullptr, 1);
    pModel->m_bTimerThread = TRUE;
    pModel->m_nHeartBeatSec = 60;
    char szError[128];
    ASSERT_TRUE(pModel->Startup(szError, sizeof(szError)));
    // Waits about 2 seconds at most (200 times 10 ms), far less than the 60-second interval, so
    // the one beat counted must be the first tick's.
    for (int i = 0; i < 200 && pModel->m_nBeats == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pModel->m_nBeats, 1);
    pModel->Shutdown();
    pModel->Release();
}

TEST_F(SkepCliModelTest, AFailingPortEndsStartupWithNothingRunning) {
    CSkepCliModel* p = new CSkepCliModel(m_resources.Get(), nullptr, 3);
    p->m_bPortPerThread = TRUE;
    int nThreads = ProcessThreadCount();
    // dup returns the lowest free number, which shows where the next descriptors will be taken
    // from.
    int fdProbe = dup(0);
    close(fdProbe);
    // Room for the first port's two descriptors only.
    struct rlimit old, tight;
    getrlimit(RLIMIT_NOFILE, &old);
    tight = old;
    // The limit is one above the highest number allowed: with fdProbe 5 it is 7, and only 5 and 6
    // can still be opened.
    tight.rlim_cur = static_cast<rlim_t>(fdProbe + 2);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    char szError[128];
    BOOL bStarted = p->Startup(szError, sizeof(szError));
    // Restored before anything is checked, so that neither the checks nor the second startup run
    // short of descriptors.
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(bStarted);
    std::string expected = "The completion port could not be created (error " +
                           std::to_string(SOCKERR_NO_KQUEUE) + ")";
    EXPECT_EQ(std::string(szError), expected);
    EXPECT_EQ(p->GetRunningThreads(), 0);
    // The first port had its descriptors, so this shows that it was taken down again when a later
    // one failed.
    EXPECT_EQ(p->GetPort(0), nullptr);
    // A joined thread can stay listed a moment after its exit.
    EXPECT_TRUE(WaitUntil([&] { return ProcessThreadCount() <= nThreads; }))
        << ProcessThreadCount();
    // It starts once the descriptors are there.
    ASSERT_TRUE(p->Startup(szError, sizeof(szError)));
    EXPECT_EQ(p->GetRunningThreads(), 3);
    p->Shutdown();
    EXPECT_TRUE(WaitUntil([&] { return ProcessThreadCount() <= nThreads; }))
        << ProcessThreadCount();
    p->Release();
}

TEST_F(SkepCliModelTest, ClientsWithAPeerAreCounted) {
    TestModel model(m_resources.Get());
    CSkepCliModel* p = model.Get();
    CSkepClient* pClient = new CSkepClient(p);
    pClient->m_nId = 5;
    CTestPeer* pFirst = new CTestPeer(p);
    CTestPeer* pSecond = new CTestPeer(p);
    pClient->AttachPeer(pFirst, nullptr);
    EXPECT_EQ(p->GetClientCount(), 1);
    EXPECT_EQ(pFirst->m_nId, 5);
    CSkepClient* pLinked = pFirst->GetClient();
    EXPECT_EQ(pLinked, pClient);
    // GetClient and GetPeer hand out a reference that the caller has to give back.
    pLinked->Release(nullptr, 0);
    CSkepPeer* pCurrent = pClient->GetPeer(nullptr);
    EXPECT_EQ(pCurrent, pFirst);
    pCurrent->Release(nullptr, 0);
    // Replacing the peer takes the client out of the map; the old peer
    // loses its client.
    pClient->AttachPeer(pSecond, nullptr);
    EXPECT_EQ(p->GetClientCount(), 0);
    EXPECT_EQ(pFirst->GetClient(), nullptr);
    // The client already left the map when its peer was replaced; detaching must not count it out
    // a second time.
    pClient->DetachPeer();
    EXPECT_EQ(p->GetClientCount(), 0);
    pCurrent = pClient->GetPeer(nullptr);
    EXPECT_EQ(pCurrent, nullptr);
    pFirst->Release(nullptr, 0);
    pSecond->Release(nullptr, 0);
    pClient->Release(nullptr, 0);
}

}  // namespace
