/*
 * Runs a session peer over real loopback sockets against a helper process and checks which
 * deliveries come back, with what state and error. A test normally opens a peer with Connected(),
 * queues a request with Send(), which gives back its id, and reads the outcome by that id with
 * Answer(). Outcomes of connects, listens and requests land in the shared recorder m_pCaller,
 * while unmatched packets and the loss of a connection land in the recorder behind the peer's
 * Own(). Deliveries can come from other threads, so the tests poll for them before checking.
 */
#include "net/transport/skep/SkepPeer.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/clib/DateTime.h"
#include "base/clib/LogFile.h"
#include "base/sys/Lock.h"
#include "net/transport/HostAddress.h"
#include "net/transport/SockApi.h"
#include "tests/net/support/TestEngine.h"
#include "tests/peers/skep_peer/SkepFrame.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/PlainSocket.h"
#include "tests/support/ScratchDir.h"

namespace {

int NoNames(const char*, clibIPAddr*, BYTE*, int) {
    return 0;
}

// The helper process and the resolver hook are shared by the whole suite, while the model,
// recorder and peers are new for each test. Counts in the recorder therefore start at zero in each
// test but add up within it.
class SkepPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pServer = new PeerProcess();
        ASSERT_TRUE(s_pServer->Start(QIM_SKEP_PEER));
        // The hook is process-wide, so the earlier resolver is kept and put back in
        // TearDownTestSuite for the suites that run afterwards.
        s_pfnResolver = SetHostResolver(&NoNames);
    }
    static void TearDownTestSuite() {
        SetHostResolver(s_pfnResolver);
        delete s_pServer;
        s_pServer = nullptr;
    }
    void SetUp() override {
        m_pModel = std::make_unique<TestModel>(m_resources.Get(), 2, false);
        // The model exists at this point but is not running, so an override may use m_pModel to
        // change limits before any engine work begins.
        Configure();
        ASSERT_TRUE(m_pModel->Start());
        m_pCaller = new CTestRecorder();
    }
    void TearDown() override {
        // The model goes first, while the peers and the recorder still exist for whatever it does
        // on its way out. Dropping the recorder's reference comes last.
        m_pModel.reset();
        for (CTestPeer* pPeer : m_peers)
            pPeer->Release(nullptr, 0);
        m_pCaller->DelRefCaller();
    }
    // Settings before the model starts.
    virtual void Configure() {}

    CTestPeer* NewPeer() {
        CTestPeer* pPeer = new CTestPeer(m_pModel->Get());
        // TearDown releases what is listed here, so a test must not release its peers itself.
        m_peers.push_back(pPeer);
        return pPeer;
    }
    // A peer connected to skep_peer.
    CTestPeer* Connected() {
        CTestPeer* pPeer = NewPeer();
        // Earlier connects in the same test stay in the recorder. Waiting for one more than the
        // present count makes repeated calls work: with two already recorded, the third call waits
        // for three.
        size_t nBefore = m_pCaller->OfKind(SKEPK_CONNECT).size();
        EXPECT_TRUE(pPeer->ConnectTo("site", "127.0.0.1", s_pServer->Port(), 0, m_pCaller));
        EXPECT_TRUE(WaitKind(SKEPK_CONNECT, nBefore + 1));
        EXPECT_EQ(pPeer->GetState(), SKEPPEER_CONNECTED);
        return pPeer;
    }
    // Polls up to 1000 times with 5 ms between, so about five seconds before giving up. The number
    // n is the total recorded since the recorder was made, not the number of new deliveries. The
    // default is null because a member such as m_pCaller cannot be a default argument.
    bool WaitKind(DWORD nKind, size_t n, CTestRecorder* pRecorder = nullptr) {
        CTestRecorder* p = pRecorder != nullptr ? pRecorder : m_pCaller;
        for (int i = 0; i < 1000; ++i) {
            if (p->OfKind(nKind).size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Sends the request and returns its id (0 when it could not be sent).
    DWORD Send(CTestPeer* pPeer, const std::string& body, WORD nFlags = 0) {
        SKEP_TRANSACTION* pTrans = pPeer->MakeRequest(body, nFlags);
        if (pTrans == nullptr) return 0;
        // The id is copied before SendRequest takes the record over, and pTrans is not touched
        // after that call.
        DWORD nId = pTrans->nTransId;
        // The result is ignored because a request that is turned down is also reported as a
        // delivery under its id, which Answer() picks up.
        pPeer->SendRequest(pTrans, m_pCaller);
        return nId;
    }
    // Counts deliveries from 1, so nNth 2 is element 1 of the list. When too few arrive the
    // expectation fails and a blank delivery is returned, so the caller's checks go on without
    // reading past the end.
    TestDelivery Answer(DWORD nId, size_t nNth = 1) {
        EXPECT_TRUE(m_pCaller->WaitForId(nId, nNth));
        std::vector<TestDelivery> all = m_pCaller->ForId(nId);
        return all.size() >= nNth ? all[nNth - 1] : TestDelivery();
    }

    static PeerProcess* s_pServer;
    static PFN_HOSTRESOLVER s_pfnResolver;
    TestLanguagePack m_pack;
    TestResources m_resources;
    std::unique_ptr<TestModel> m_pModel;
    CTestRecorder* m_pCaller = nullptr;
    std::vector<CTestPeer*> m_peers;
};

PeerProcess* SkepPeerTest::s_pServer = nullptr;
PFN_HOSTRESOLVER SkepPeerTest::s_pfnResolver = nullptr;

TEST_F(SkepPeerTest, ConnectsAndCarriesRequests) {
    CTestPeer* pPeer = Connected();
    TestDelivery connect = m_pCaller->OfKind(SKEPK_CONNECT).front();
    EXPECT_EQ(connect.nState, static_cast<DWORD>(SKEPS_DONE));
    EXPECT_TRUE(connect.bThreadCtx);
    std::string text = pPeer->GetAddressText();
    std::string remote = "-127.0.0.1," + std::to_string(s_pServer->Port());
    // Must stop the test on failure: the sizes are unsigned, so with a shorter text the
    // subtraction below would wrap to a huge offset and substr would throw.
    ASSERT_GT(text.size(), remote.size());
    EXPECT_EQ(text.substr(text.size() - remote.size()), remote);
    EXPECT_EQ(text.rfind("127.0.0.1,", 0), 0u);
    // A local port of 0 would mean that the port the system chose was not read back after the
    // connect.
    EXPECT_NE(text, "127.0.0.1,0" + remote);
    char sz[64];
    EXPECT_STREQ(clibIPAddrToStr(pPeer->GetLocalAddress(), sz, sizeof(sz)), "127.0.0.1");

    DWORD nId = Send(pPeer, "echo\nhello");
    TestDelivery answer = Answer(nId);
    EXPECT_EQ(answer.nKind, static_cast<DWORD>(SKEPK_REQUEST));
    EXPECT_EQ(answer.nState, static_cast<DWORD>(SKEPS_DONE));
    ASSERT_EQ(answer.answers.size(), 1u);
    EXPECT_EQ(answer.answers[0].first, kSkepFinalStep);
    EXPECT_EQ(answer.answers[0].second, "echo\nhello");
    // The sent total is polled because a send's completion may be counted after the answer has
    // already come in. The received total needs no wait, as the answer is here.
    EXPECT_TRUE(WaitUntil([&] { return m_pModel->Get()->GetTotalSent() > 0; }));
    EXPECT_GT(m_pModel->Get()->GetTotalReceived(), 0u);
}

TEST_F(SkepPeerTest, ConnectionsThatDoNotComeAbout) {
    unsigned short nClosedPort;
    {
        // Listening and then closing at the end of the block gives a port number with no listener
        // behind it, so the connect is refused at once.
        PlainSocket closed = PlainSocket::Listen();
        nClosedPort = closed.Port();
    }
    struct Case {
        const char* pszHost;
        WORD nPort;
        int nType;
        DWORD nErrType;
        DWORD nErrCode;
        const char* pszText;
    };
    // The last case names the helper's live port, so it fails for its connection type alone and
    // not for the network.
    const Case cases[] = {
        {"127.0.0.1", nClosedPort, 0, SKEPE_SYSTEM, ECONNREFUSED, ""},
        {"no.such.host.test", 80, 0, SKEPE_SYSTEM, SOCKERR_UNRESOLVED, ""},
        {"127.0.0.1", s_pServer->Port(), kSkepConnSsl, SKEPE_SESSION, SKEPC_NO_SSL_SESSION,
         "ssl not support"},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        CTestPeer* pPeer = NewPeer();
        // A true result only means that the attempt was accepted. The failure itself comes later
        // as a SKEPK_CONNECT delivery.
        ASSERT_TRUE(pPeer->Connect("site", c.pszHost, c.nPort, c.nType, nullptr, nullptr, nullptr,
                                   0, m_pCaller));
        // The recorder keeps the earlier cases, so the count to wait for grows by one each time
        // and back() is then the delivery of this case.
        ASSERT_TRUE(WaitKind(SKEPK_CONNECT, ++n)) << c.pszHost;
        TestDelivery d = m_pCaller->OfKind(SKEPK_CONNECT).back();
        EXPECT_EQ(d.nState, static_cast<DWORD>(SKEPS_FAILED_SENDING)) << c.pszHost;
        EXPECT_EQ(d.nErrType, c.nErrType) << c.pszHost;
        EXPECT_EQ(d.nErrCode, c.nErrCode) << c.pszHost;
        EXPECT_EQ(d.strErrText, c.pszText) << c.pszHost;
        // A peer that never got a connection ends as closed. The broken state is what the other
        // tests see after an established connection is lost.
        EXPECT_EQ(pPeer->GetState(), SKEPPEER_CLOSED);
        EXPECT_EQ(pPeer->GetSocket(), INVALID_SOCKET);
    }
}

TEST_F(SkepPeerTest, ConnectOnAnOpenPeerLeavesTheConnectionAlone) {
    CTestPeer* pPeer = Connected();
    // The second connect is accepted by the call and turned down by a delivery. The echo at the
    // end proves that the first stream still carries requests.
    ASSERT_TRUE(pPeer->ConnectTo("site", "127.0.0.1", s_pServer->Port(), 0, m_pCaller));
    ASSERT_TRUE(WaitKind(SKEPK_CONNECT, 2));
    TestDelivery d = m_pCaller->OfKind(SKEPK_CONNECT).back();
    EXPECT_EQ(d.nState, static_cast<DWORD>(SKEPS_FAILED_SENDING));
    EXPECT_EQ(d.nErrType, static_cast<DWORD>(SKEPE_SESSION));
    EXPECT_EQ(d.nErrCode, static_cast<DWORD>(SKEPC_SOCKET_OPEN));
    EXPECT_EQ(pPeer->GetState(), SKEPPEER_CONNECTED);
    EXPECT_EQ(Answer(Send(pPeer, "echo")).nState, static_cast<DWORD>(SKEPS_DONE));
}

TEST_F(SkepPeerTest, PartialDelayedAndPushedAnswersReachTheRightRecord) {
    CTestPeer* pPeer = Connected();
    // Asks for two partial answers before the final one. Without SKEPF_STEPWISE a partial answer
    // breaks the connection, as BrokenStreamsBreakThePeer checks.
    DWORD nParts = Send(pPeer, "part 2", SKEPF_STEPWISE);
    DWORD nDelay = Send(pPeer, "delay 50\nlater");
    DWORD nPush = Send(pPeer, "push\nmine");
    ASSERT_TRUE(m_pCaller->WaitForId(nPush));
    // The stepwise request: its partial and final answers, in order, and a
    // notice when sent unless the final answer overtook the send completion
    // (an answered request is then only released).
    ASSERT_TRUE(m_pCaller->WaitForStep(nParts, kSkepFinalStep));
    std::vector<TestDelivery> parts = m_pCaller->ForId(nParts);
    EXPECT_TRUE(parts.size() == 3u || parts.size() == 4u) << parts.size();
    // Steps are gathered over all deliveries because a sent notice carries no answers. Three
    // deliveries with one answer each, or four of which one is empty, both give 1, 2, final.
    std::vector<DWORD> steps;
    for (const TestDelivery& d : parts) {
        for (const auto& answer : d.answers)
            steps.push_back(answer.first);
    }
    EXPECT_EQ(steps, (std::vector<DWORD>{1, 2, kSkepFinalStep}));
    std::string last;
    for (const TestDelivery& d : parts) {
        if (!d.answers.empty()) last = d.answers.back().second;
    }
    EXPECT_EQ(last, "final");
    EXPECT_EQ(FirstAnswerBody(Answer(nDelay)), "delay 50\nlater");
    EXPECT_EQ(FirstAnswerBody(Answer(nPush)), "push\nmine");
    // The pushed packet matched nothing: it reaches the peer itself.
    ASSERT_TRUE(WaitKind(SKEPK_UNMATCHED, 1, pPeer->Own()));
    TestDelivery pushed = pPeer->Own()->OfKind(SKEPK_UNMATCHED).front();
    EXPECT_EQ(FirstAnswerBody(pushed), "pushed");
    EXPECT_EQ(pushed.nState, static_cast<DWORD>(SKEPS_DONE));
}

TEST_F(SkepPeerTest, AnAnswerThatOvertakesItsSendIsDeliveredOnce) {
    CTestPeer* pPeer = Connected();
    // A body of 1 << 20 bytes, 1048576, keeps the send busy long enough for the answer to arrive
    // before the send has completed.
    SKEP_TRANSACTION* pTrans = pPeer->MakeSizedRequest("early", 1 << 20);
    ASSERT_NE(pTrans, nullptr);
    DWORD nEarly = pTrans->nTransId;
    pPeer->SendRequest(pTrans, m_pCaller);
    // This request can only be framed correctly if the rest of the large body was still sent after
    // its answer had come, so it also checks that the send was not cut short.
    DWORD nNext = Send(pPeer, "echo\nafter");
    EXPECT_EQ(FirstAnswerBody(Answer(nEarly)), "early");
    EXPECT_EQ(FirstAnswerBody(Answer(nNext)), "echo\nafter");
    // The late send completion must not produce a second delivery for a request that is already
    // answered.
    EXPECT_EQ(m_pCaller->ForId(nEarly).size(), 1u);
    EXPECT_EQ(pPeer->GetState(), SKEPPEER_CONNECTED);
}

TEST_F(SkepPeerTest, AnswerAndCloseInOneGoDeliverTheAnswerFirst) {
    CTestPeer* pPeer = Connected();
    // This request gets no answer, so it is still open when the helper closes the connection and
    // must be failed by the break.
    DWORD nSilent = Send(pPeer, "silent");
    DWORD nLast = Send(pPeer, "closewith\nbye");
    TestDelivery last = Answer(nLast);
    EXPECT_EQ(last.nState, static_cast<DWORD>(SKEPS_DONE));
    EXPECT_EQ(FirstAnswerBody(last), "closewith\nbye");
    TestDelivery silent = Answer(nSilent);
    EXPECT_EQ(silent.nErrType, static_cast<DWORD>(SKEPE_SYSTEM));
    EXPECT_EQ(silent.nErrCode, static_cast<DWORD>(SOCKERR_PEER_CLOSED));
    // The first one waiting fails as not sent, unless a send was still under
    // way at the break: the last request's completion may come after its
    // answer and the close (a busy machine), and then it fails as waiting.
    EXPECT_TRUE(silent.nState == static_cast<DWORD>(SKEPS_FAILED_SENDING) ||
                silent.nState == static_cast<DWORD>(SKEPS_FAILED_WAITING))
        << silent.nState;
    // The loss of an established connection is reported to the peer's own recorder, as a
    // SKEPK_ESTABLISHED delivery with a failure state.
    ASSERT_TRUE(WaitKind(SKEPK_ESTABLISHED, 1, pPeer->Own()));
    TestDelivery established = pPeer->Own()->OfKind(SKEPK_ESTABLISHED).front();
    EXPECT_EQ(established.nState, static_cast<DWORD>(SKEPS_FAILED_SENDING));
    EXPECT_EQ(established.nErrType, static_cast<DWORD>(SKEPE_SYSTEM));
    EXPECT_EQ(established.nErrCode, static_cast<DWORD>(SOCKERR_PEER_CLOSED));
    EXPECT_EQ(pPeer->GetState(), SKEPPEER_BROKEN);
}

TEST_F(SkepPeerTest, BrokenStreamsBreakThePeer) {
    struct Case {
        const char* pszCommand;
        DWORD nErrType;
        DWORD nErrCode;
    };
    const Case cases[] = {
        {"reset", SKEPE_SYSTEM, ECONNRESET},
        {"size0", SKEPE_SESSION, SKEPC_MALFORMED},
        {"sizebig", SKEPE_SESSION, SKEPC_MALFORMED},
        {"part 1", SKEPE_SESSION, SKEPC_BAD_REQUEST},  // a partial answer for a plain request
    };
    for (const Case& c : cases) {
        // A broken peer is not used again, so each case connects a new one. Its own recorder
        // starts empty, which is why the wait below is for one delivery and does not grow with the
        // cases.
        CTestPeer* pPeer = Connected();
        DWORD nId = Send(pPeer, c.pszCommand);
        TestDelivery d = Answer(nId);
        ASSERT_TRUE(WaitKind(SKEPK_ESTABLISHED, 1, pPeer->Own())) << c.pszCommand;
        TestDelivery established = pPeer->Own()->OfKind(SKEPK_ESTABLISHED).front();
        EXPECT_EQ(established.nErrType, c.nErrType) << c.pszCommand;
        EXPECT_EQ(established.nErrCode, c.nErrCode) << c.pszCommand;
        if (c.nErrCode != SKEPC_BAD_REQUEST) {  // that one's record was consumed by the answer
            EXPECT_EQ(d.nErrType, c.nErrType) << c.pszCommand;
            EXPECT_EQ(d.nErrCode, c.nErrCode) << c.pszCommand;
        }
        EXPECT_EQ(pPeer->GetState(), SKEPPEER_BROKEN) << c.pszCommand;
    }
}

TEST_F(SkepPeerTest, ACancelledStepwiseRequestsLateAnswersArriveOnceUnmatched) {
    CTestPeer* pPeer = Connected();
    DWORD nId = Send(pPeer, "part 1 200", SKEPF_STEPWISE);
    ASSERT_TRUE(m_pCaller->WaitForId(nId, 1));  // sent
    EXPECT_TRUE(pPeer->CancelRequest(nId));
    // The first call has already taken the record out, so a second cancel of the same id finds
    // nothing and reports false.
    EXPECT_FALSE(pPeer->CancelRequest(nId));
    // Asks for the second delivery because the first under this id is the sent notice.
    TestDelivery cancelled = Answer(nId, 2);
    EXPECT_EQ(cancelled.nState, static_cast<DWORD>(SKEPS_CANCELLED));
    EXPECT_EQ(cancelled.nErrType, static_cast<DWORD>(SKEPE_SESSION));
    EXPECT_EQ(cancelled.nErrCode, static_cast<DWORD>(SKEPC_CANCELLED));
    // The partial and the final answer each come once, to the peer itself.
    ASSERT_TRUE(WaitKind(SKEPK_UNMATCHED, 2, pPeer->Own()));
    // Shows that the peer is still usable after the cancel, and the round trip gives a duplicate
    // unmatched packet time to show up before the count is taken.
    EXPECT_EQ(Answer(Send(pPeer, "echo")).nState, static_cast<DWORD>(SKEPS_DONE));
    std::vector<TestDelivery> unmatched = pPeer->Own()->OfKind(SKEPK_UNMATCHED);
    ASSERT_EQ(unmatched.size(), 2u);
    EXPECT_EQ(FirstAnswerBody(unmatched[0]), "part 1");
    EXPECT_EQ(FirstAnswerBody(unmatched[1]), "final");
    // The two are the sent notice and the cancellation. The late answers must not reach the caller
    // that cancelled.
    EXPECT_EQ(m_pCaller->ForId(nId).size(), 2u);
}

TEST_F(SkepPeerTest, ASendCompletionOfNoBytesBreaksThePeer) {
    CTestPeer* pPeer = Connected();
    // A large request whose body skep_peer reads only later keeps the send
    // in flight; a completion of 0 bytes then arrives for it.
    SKEP_TRANSACTION* pTrans = pPeer->MakeSizedRequest("early", 4 << 20);
    ASSERT_NE(pTrans, nullptr);
    DWORD nId = pTrans->nTransId;
    pPeer->SendRequest(pTrans, m_pCaller);
    {
        // Engine threads work on the same peer meanwhile, so the completion is handed in with the
        // peer's lock held.
        CAutoLock lock(pPeer->GetLock());
        // Reports success with 0 bytes, which the peer must treat as the other side having closed.
        pPeer->OnSendDone(TRUE, 0, 0);
    }
    ASSERT_TRUE(WaitKind(SKEPK_ESTABLISHED, 1, pPeer->Own()));
    TestDelivery established = pPeer->Own()->OfKind(SKEPK_ESTABLISHED).front();
    EXPECT_EQ(established.nErrType, static_cast<DWORD>(SKEPE_SYSTEM));
    EXPECT_EQ(established.nErrCode, static_cast<DWORD>(SOCKERR_PEER_CLOSED));
    TestDelivery d = Answer(nId);
    // The exact state is left open, because the helper's early answer may race with the break. It
    // only matters that the caller hears an outcome.
    EXPECT_NE(d.nState, static_cast<DWORD>(SKEPS_NONE));
}

TEST_F(SkepPeerTest, RequestsTheLayerRefuses) {
    CTestPeer* pIdle = NewPeer();
    SKEP_TRANSACTION* pTrans = pIdle->MakeRequest("echo");
    DWORD nNotConnected = pTrans->nTransId;
    // Sending on a peer that is not connected still returns true; the failure is found only in the
    // delivery.
    EXPECT_TRUE(pIdle->SendRequest(pTrans, m_pCaller));
    TestDelivery d = Answer(nNotConnected);
    EXPECT_EQ(d.nState, static_cast<DWORD>(SKEPS_FAILED_SENDING));
    EXPECT_EQ(d.nErrCode, static_cast<DWORD>(SKEPC_NOT_CONNECTED));

    CTestPeer* pPeer = Connected();
    pTrans = pPeer->MakeRequest("refuse");
    DWORD nRefused = pTrans->nTransId;
    // A request that is refused outright returns false and yet is delivered as failed too, so a
    // caller must not report it a second time. The connection stays up.
    EXPECT_FALSE(pPeer->SendRequest(pTrans, m_pCaller));
    d = Answer(nRefused);
    EXPECT_EQ(d.nState, static_cast<DWORD>(SKEPS_FAILED_SENDING));
    EXPECT_EQ(d.nErrType, static_cast<DWORD>(SKEPE_SESSION));
    EXPECT_EQ(d.nErrCode, static_cast<DWORD>(SKEPC_REFUSED));
    EXPECT_EQ(pPeer->GetState(), SKEPPEER_CONNECTED);
}

TEST_F(SkepPeerTest, WaitingRequestsTimeOut) {
    CTestPeer* pPeer = Connected();
    DWORD nId = Send(pPeer, "silent");
    // The record has to be among the waiting ones before the clock is moved on. The loop allows
    // about one second, 200 rounds of 5 ms.
    for (int i = 0; i < 200 && pPeer->GetWaitingCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pPeer->CheckTimeouts(clibGetTimeMs());  // not yet
    // The time is passed in, so a minute can be skipped without sleeping. The single delivery
    // checked at the end shows that only one of the two calls expired the request.
    pPeer->CheckTimeouts(clibGetTimeMs() + 60000);
    TestDelivery d = Answer(nId);
    EXPECT_EQ(d.nState, static_cast<DWORD>(SKEPS_TIMED_OUT));
    EXPECT_EQ(d.nErrCode, static_cast<DWORD>(SKEPC_TIMED_OUT));
    EXPECT_EQ(m_pCaller->ForId(nId).size(), 1u);
}

class SkepQueueDepthTest : public SkepPeerTest {
protected:
    // With room for one request, further plain requests stay queued while the first awaits its
    // answer, which makes the queue's order visible.
    void Configure() override { m_pModel->Get()->m_nMaxQueueDepth = 1; }
};

TEST_F(SkepQueueDepthTest, UrgentRequestsGoFirstAndPlainOnesWaitForRoom) {
    CTestPeer* pPeer = Connected();
    pPeer->SetSerialDelivery(TRUE);  // deliveries in the order of their answers
    DWORD nDelay = Send(pPeer, "delay 200");
    // The delayed request must have left the queue and hold the only place before the others are
    // added, or an urgent one could go ahead of it.
    for (int i = 0; i < 200 && pPeer->GetWaitingCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    DWORD nA = Send(pPeer, "echo\na");
    DWORD nB = Send(pPeer, "echo\nb");
    EXPECT_EQ(pPeer->GetQueuedCount(), 2);
    // Urgent requests pass the plain ones but keep their own order, so u1 and u2 are expected
    // ahead of a and b although they were added later.
    DWORD nU1 = Send(pPeer, "echo\nu1", SKEPF_URGENT);
    DWORD nU2 = Send(pPeer, "echo\nu2", SKEPF_URGENT);
    for (DWORD nId : {nA, nB, nU1, nU2, nDelay})
        ASSERT_TRUE(m_pCaller->WaitForId(nId));
    std::vector<DWORD> order;
    for (const TestDelivery& d : m_pCaller->Deliveries()) {
        // The recorder also holds the connect delivery, which has to be left out of the order.
        if (d.nKind == SKEPK_REQUEST) order.push_back(d.nTransId);
    }
    // skep_peer answers in the order the requests reached it.
    EXPECT_EQ(order, (std::vector<DWORD>{nDelay, nU1, nU2, nA, nB}));
}

TEST_F(SkepPeerTest, ListeningTakesOneConnectionAndCarriesTrafficBothWays) {
    unsigned short nPort;
    {
        // Borrows a port number from the system and frees it at the end of the block, so that the
        // peer can listen on it.
        PlainSocket probe = PlainSocket::Listen();
        nPort = probe.Port();
    }
    CTestPeer* pServer = NewPeer();
    // The 5 is the caller's own value, which comes back as nUserValue in the listen delivery.
    ASSERT_TRUE(pServer->Listen("127.0.0.1", nPort, 0, 5, m_pCaller));
    PlainSocket client = PlainSocket::Connect(nPort);
    ASSERT_TRUE(client.IsOpen());
    ASSERT_TRUE(WaitKind(SKEPK_LISTEN, 1));
    TestDelivery listen = m_pCaller->OfKind(SKEPK_LISTEN).front();
    EXPECT_EQ(listen.nState, static_cast<DWORD>(SKEPS_DONE));
    EXPECT_EQ(listen.nUserValue, 5u);
    EXPECT_EQ(pServer->GetState(), SKEPPEER_CONNECTED);

    skepframe::Header h;
    // The peer has sent nothing yet, so this id belongs to no request and the packet goes to the
    // peer itself.
    h.nTransId = 77;
    ASSERT_TRUE(client.SendAll(skepframe::Packet(h, "from the client")));
    ASSERT_TRUE(WaitKind(SKEPK_UNMATCHED, 1, pServer->Own()));
    EXPECT_EQ(FirstAnswerBody(pServer->Own()->OfKind(SKEPK_UNMATCHED).front()), "from the client");

    DWORD nId = Send(pServer, "from the server");
    // The body "from the server" is 15 bytes long, so this reads exactly one packet.
    std::string packet = client.RecvExactly(skepframe::kHeaderSize + 15);
    ASSERT_EQ(packet.size(), skepframe::kHeaderSize + 15);
    skepframe::Header got;
    ASSERT_TRUE(skepframe::Read(reinterpret_cast<const uint8_t*>(packet.data()), &got));
    EXPECT_EQ(got.nTransId, nId);
    EXPECT_EQ(packet.substr(skepframe::kHeaderSize), "from the server");
    // The header is sent back with its id unchanged, which matches the answer to the request, and
    // with the final step, which completes it.
    got.nStep = skepframe::kFinalStep;
    ASSERT_TRUE(client.SendAll(skepframe::Packet(got, "answered")));
    EXPECT_EQ(FirstAnswerBody(Answer(nId)), "answered");

    client.Close();
    ASSERT_TRUE(WaitKind(SKEPK_ESTABLISHED, 1, pServer->Own()));
    EXPECT_EQ(pServer->Own()->OfKind(SKEPK_ESTABLISHED).front().nErrCode,
              static_cast<DWORD>(SOCKERR_PEER_CLOSED));
}

TEST_F(SkepPeerTest, ShutdownDeliversEveryRecordOnce) {
    CTestPeer* pPeer = Connected();
    DWORD nA = Send(pPeer, "silent");
    DWORD nB = Send(pPeer, "silent");
    // Both requests must be waiting for answers first, so that the shutdown meets two open
    // records.
    for (int i = 0; i < 200 && pPeer->GetWaitingCount() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Nothing is polled after this call: the records must have been delivered by the time it
    // returns. Unlike the connect delivery in the first test, these have bThreadCtx false.
    m_pModel->Get()->Shutdown();
    for (DWORD nId : {nA, nB}) {
        std::vector<TestDelivery> all = m_pCaller->ForId(nId);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].nErrType, static_cast<DWORD>(SKEPE_SESSION));
        EXPECT_EQ(all[0].nErrCode, static_cast<DWORD>(SKEPC_SHUTDOWN));
        EXPECT_FALSE(all[0].bThreadCtx);
    }
    EXPECT_EQ(pPeer->Own()->OfKind(SKEPK_ESTABLISHED).size(), 1u);
    EXPECT_EQ(m_pModel->Get()->GetInFlightCount(), 0);
    EXPECT_EQ(m_pModel->Get()->GetActivePeerCount(), 0);
    EXPECT_EQ(pPeer->GetState(), SKEPPEER_BROKEN);
}

}  // namespace
