#include "ui/quote/EComm.h"

#include <zlib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/peers/common/QuoteChannelFrame.h"
#include "tests/support/ThreadChecks.h"
#include "tests/ui/quote/ChannelFixture.h"

namespace {

using channel_fixture::Recorder;

constexpr char kScenario[] = "cluster 100 hosts=3 channel\ncluster 101 channel\n";

// A body of n bytes that compresses well but is not all one byte.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>("quote channel"[i % 13] + (i / 997) % 5);
    return s;
}

class EComm_Channel : public ChannelTest {};

TEST_F(EComm_Channel, MainRoadFramesGatesDeliversOnMainThreadAndQueues) {
    StartPeer(std::string(kScenario) + "chan 4650 text=answer-one delay=300\n");
    MakeHosts();
    Recorder r;
    const int32_t nObj = Main()->areceiver()->SetWinobjs(&r);
    ASSERT_EQ(nObj, 1);
    const std::string body = Body4650();

    // The gated entry refuses before the login and nothing goes out.
    EXPECT_FALSE(Main()->AsyncSendData(body.data(), body.size(), 1, 4650));
    RunFor(0.2);
    EXPECT_TRUE(Journal().empty());

    // The ungated entry connects to the cluster's first host and writes.
    EXPECT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), static_cast<int16_t>(nObj), 4650));
    // A second request while the first is in flight waits for its answer.
    Main()->setM_bloginflag(true);
    EXPECT_TRUE(Main()->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nObj), 14650));
    ASSERT_TRUE(WaitJournal(1));
    EXPECT_EQ(Journal().size(), 1u) << "the second request went out before the first answer";
    ASSERT_TRUE(RunUntil([&] { return r.got.size() >= 2; }));

    std::vector<peer::JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(Hex(journal[0].header),
              "000100"
              "2a12"
              "01"
              "2a00"
              "2a00");
    EXPECT_EQ(journal[0].body, body);
    EXPECT_EQ(Hex(journal[1].header),
              "000100"
              "3a39"
              "01"
              "2a00"
              "2a00");
    EXPECT_EQ(journal[0].nListener, 0);
    EXPECT_EQ(journal[0].nConnection, journal[1].nConnection);

    ASSERT_EQ(r.got.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.got[i].nStat, 1);
        EXPECT_EQ(r.got[i].nFirst, 4650);
        EXPECT_EQ(r.got[i].data, "answer-one");
        EXPECT_EQ(r.got[i].nLength, 10);
        EXPECT_TRUE(r.got[i].bMainThread);
    }
    EXPECT_EQ(r.got[0].nSecond, 4650);
    EXPECT_EQ(r.got[1].nSecond, 14650);
    RunFor(0.2);
    EXPECT_EQ(r.got.size(), 2u) << "an answer was delivered twice";
    EXPECT_EQ(Main()->getAnsData().size(), 16u + 10u);
}

TEST_F(EComm_Channel, RefusesBodiesTheLengthFieldsCannotCarry) {
    StartPeer(kScenario);
    MakeHosts();
    Recorder r;
    int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    Main()->setM_bloginflag(true);
    std::string big(65536, 'x');
    EXPECT_FALSE(Main()->AsyncSendData(big.data(), big.size(), nObj, 1));
    EXPECT_FALSE(Main()->AsyncSendData2(big.data(), big.size(), nObj, 1));
    RunFor(0.2);
    EXPECT_TRUE(Journal().empty());
    // The largest body that fits goes out whole.
    std::string fits(65535, 'y');
    fits[0] = static_cast<char>(4650 & 0xFF);
    fits[1] = static_cast<char>(4650 >> 8);
    EXPECT_TRUE(Main()->AsyncSendData(fits.data(), fits.size(), nObj, 7));
    ASSERT_TRUE(WaitJournal(1));
    EXPECT_EQ(Journal()[0].body, fits);
}

// Answers of every shape the assembly must take, each made by the peer's
// coder and sent in the pieces the rule says.
struct AssemblyCase {
    const char* pszName;
    std::string rule;  // the "chan 4650 ..." words
    int nStat;         // of the first delivery
    std::string data;  // expected body (status 1)
    int nFirst;        // function number delivered
    int nSecond;       // request index delivered
    int nDeliveries;   // to the receiver in all
};

TEST_F(EComm_Channel, AssemblesAnswersFromAnyPieces) {
    const std::string small = "0123456789abcdefghij";  // 20 bytes
    const std::string big = Pattern(3000);
    const std::vector<AssemblyCase> cases = {
        {"whole", "text=" + small, 1, small, 4650, 77, 1},
        {"split after 3", "text=" + small + " split=3", 1, small, 4650, 77, 1},
        {"split after 9", "text=" + small + " split=9", 1, small, 4650, 77, 1},
        {"split after 10", "text=" + small + " split=10", 1, small, 4650, 77, 1},
        {"split after 15", "text=" + small + " split=15", 1, small, 4650, 77, 1},
        {"split after 16", "text=" + small + " split=16", 1, small, 4650, 77, 1},
        {"split after 17", "text=" + small + " split=17", 1, small, 4650, 77, 1},
        {"one byte at a time",
         "text=" + small +
             " split=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,"
             "25,26,27,28,29,30,31,32,33,34,35 pause=5",
         1, small, 4650, 77, 1},
        {"compressed", "hex=" + Hex(big) + " zip split=7,500", 1, big, 4650, 77, 1},
        {"packed length 0", "empty", 1, "", 4650, 77, 1},
        {"does not inflate", "text=" + small + " badzip", -1, "", 4650, 77, 1},
        {"wrong raw length", "text=" + small + " zip rawlen=19", -1, "", 4650, 77, 1},
        {"function number of its own", "text=" + small + " func=4651", 1, small, 4651, 77, 1},
    };
    StartPeer(kScenario);
    MakeHosts();
    Main()->setM_bloginflag(true);
    for (const AssemblyCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        Recorder r;
        int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
        ASSERT_EQ(m_peer.Command("chan 4650 " + c.rule), "ok");
        const std::string body = Body4650();
        ASSERT_TRUE(Main()->AsyncSendData(body.data(), body.size(), nObj, 77));
        ASSERT_TRUE(RunUntil([&] { return static_cast<int>(r.got.size()) >= c.nDeliveries; }));
        // The next request goes out after every kind of answer.
        ASSERT_EQ(m_peer.Command("chan 4650 text=next"), "ok");
        ASSERT_TRUE(Main()->AsyncSendData(body.data(), body.size(), nObj, 78));
        ASSERT_TRUE(RunUntil([&] { return static_cast<int>(r.got.size()) >= c.nDeliveries + 1; }));
        ASSERT_EQ(static_cast<int>(r.got.size()), c.nDeliveries + 1);
        EXPECT_EQ(r.got[0].nStat, c.nStat);
        EXPECT_EQ(r.got[0].data, c.data);
        EXPECT_EQ(r.got[0].nLength, static_cast<int>(c.data.size()));
        EXPECT_EQ(r.got[0].nFirst, c.nFirst);
        EXPECT_EQ(r.got[0].nSecond, c.nSecond);
        for (int i = 1; i < c.nDeliveries; ++i)
            EXPECT_EQ(r.got[static_cast<size_t>(i)].data, c.data);
        EXPECT_EQ(r.got.back().data, "next");
        EXPECT_EQ(r.got.back().nSecond, 78);
    }
}

// A host that states a wrong length, or writes more behind an answer: the
// buffer received is the answer, and no byte of it ever answers the next
// request. Requests 1 to 3 are queued at once; only the answer to 1 is
// misframed, and each request ends in exactly its own answer.
TEST_F(EComm_Channel, WrongLengthsKeepTheStreamInStep) {
    const std::string small = "0123456789abcdefghij";  // 20 bytes
    const std::string big = Pattern(3000);
    const std::string whole = std::to_string(EComm::kAnswerHeaderSize + small.size());
    StartPeer(std::string(kScenario) + "chan 4650 text=next\n");
    MakeHosts();
    Recorder r;
    const int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    peer::ChannelAnswer second;
    second.nObj = static_cast<uint16_t>(nObj);
    second.nReq = 1;
    second.nFunction = 4650;
    second.body = small;
    struct Case {
        const char* pszName;
        std::string rule;  // the answer to request 1
        std::string data;  // delivered for it
    };
    const std::vector<Case> cases = {
        // In the read that completes the answer: every byte behind the header.
        {"packed length 5 short", "text=" + small + " short=5", small},
        {"20 surplus bytes", "text=" + small + " surplus=20", small + std::string(20, '\0')},
        {"a second answer in the same write", "text=" + small + " twice",
         small + peer::BuildChannelAnswer(second)},
        // Behind a compressed answer they are not part of its body.
        {"20 surplus bytes behind a compressed answer", "hex=" + Hex(big) + " zip surplus=20", big},
        // In a later read, with request 2 in flight: dropped.
        {"packed length 5 short, the 5 written later",
         "text=" + small + " short=5 split=" + std::to_string(EComm::kAnswerHeaderSize + 15) +
             " pause=300",
         small.substr(0, 15)},
        {"20 surplus bytes written later",
         "text=" + small + " surplus=20 split=" + whole + " pause=300", small},
        {"a second answer written later", "text=" + small + " twice split=" + whole + " pause=300",
         small},
    };
    const std::string body = Body4650();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        r.got.clear();
        const size_t nJournal = Journal().size();
        ASSERT_EQ(m_peer.Command("chan 4650@1 " + c.rule), "ok");
        for (int16_t nReq : {1, 2, 3})
            ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, nReq));
        ASSERT_TRUE(RunUntil([&] { return r.got.size() >= 3; }, 5.0))
            << "notices: " << r.got.size();
        RunFor(0.5);
        ASSERT_EQ(r.got.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r.got[i].nStat, 1);
            EXPECT_EQ(r.got[i].nFirst, 4650);
            EXPECT_EQ(r.got[i].nSecond, static_cast<int>(i + 1));
            EXPECT_EQ(r.got[i].data, i == 0 ? c.data : "next");
        }
        // Each request went out once, on the connection of the first.
        const std::vector<peer::JournalEntry> journal = Journal();
        ASSERT_EQ(journal.size(), nJournal + 3);
        EXPECT_EQ(journal[nJournal + 2].nConnection, journal[0].nConnection);
    }
}

// An answer whose header names another object or another request is not
// the answer of the request in flight: it reaches nobody, and the request
// ends in its time-out.
TEST_F(EComm_Channel, AnswerOfAnotherObjectOrRequestIsNoAnswer) {
    StartPeer(kScenario);
    MakeHosts();
    Recorder mine, theirs;
    const int16_t nMine = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&mine));
    ASSERT_EQ(Main()->areceiver()->SetWinobjs(&theirs), 2);
    const std::string body = Body4650();
    for (const char* pszRule : {"obj=2", "req=555", "obj=0 req=0"}) {
        SCOPED_TRACE(pszRule);
        mine.got.clear();
        ASSERT_EQ(m_peer.Command(std::string("chan 4650@1 text=theirs ") + pszRule), "ok");
        ASSERT_EQ(m_peer.Command("chan 4650 text=mine"), "ok");
        const size_t nJournal = Journal().size();
        ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nMine, 1));
        ASSERT_TRUE(WaitJournal(nJournal + 1));
        RunFor(0.3);
        EXPECT_TRUE(mine.got.empty());
        ASSERT_TRUE(TimeOut(mine, 0));
        ASSERT_EQ(mine.got.size(), 1u);
        EXPECT_EQ(mine.got[0].nStat, 0);
        EXPECT_EQ(mine.got[0].nFirst, 1);
        // The next request is answered.
        ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nMine, 2));
        ASSERT_TRUE(RunUntil([&] { return mine.got.size() >= 2; }));
        EXPECT_EQ(mine.got[1].nStat, 1);
        EXPECT_EQ(mine.got[1].nSecond, 2);
        EXPECT_EQ(mine.got[1].data, "mine");
    }
    RunFor(0.2);
    EXPECT_TRUE(theirs.got.empty());
}

TEST_F(EComm_Channel, TimeOutTellsOnlyTheRequestInFlightAndDropsTheQueue) {
    StartPeer(std::string(kScenario) + "chan 4650 silent\n");
    MakeHosts();
    Recorder first, second;
    int16_t n1 = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&first));
    int16_t n2 = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&second));
    const std::string body = Body4650();
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), n1, 31));
    ASSERT_TRUE(WaitJournal(1));
    Main()->AsyncSendData2(body.data(), body.size(), n2, 32);
    ASSERT_TRUE(TimeOut(first, 0));
    ASSERT_EQ(first.got.size(), 1u);
    EXPECT_EQ(first.got[0].nStat, 0);
    EXPECT_EQ(first.got[0].nFirst, 31);
    EXPECT_EQ(first.got[0].nSecond, 0);
    EXPECT_EQ(first.got[0].nLength, 0);
    EXPECT_FALSE(Main()->connFlag());
    EXPECT_EQ(Main()->ntimeoutnum(), 1);
    RunFor(0.3);
    EXPECT_TRUE(second.got.empty()) << "a queued request was told";
    EXPECT_EQ(Journal().size(), 1u) << "a dropped request went out";

    // A complete answer resets the count.
    ASSERT_EQ(m_peer.Command("chan 4650 text=ok"), "ok");
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), n1, 33));
    ASSERT_TRUE(RunUntil([&] { return first.got.size() >= 2; }));
    EXPECT_EQ(first.got[1].nStat, 1);
    EXPECT_EQ(Main()->ntimeoutnum(), 0);
}

TEST_F(EComm_Channel, ReceiverGoneWhileItsRequestIsInFlightIsNeverTouched) {
    StartPeer(std::string(kScenario) + "chan 4650 text=late delay=300\n");
    MakeHosts();
    auto pGone = std::make_unique<Recorder>();
    Recorder other;
    int16_t nGone = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(pGone.get()));
    int16_t nOther = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&other));
    const std::string body = Body4650();
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nGone, 1));
    ASSERT_TRUE(WaitJournal(1));
    pGone.reset();
    // Its answer reaches nobody (ASan would report a call into the freed
    // receiver); the next request goes out after it all the same.
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nOther, 2));
    ASSERT_TRUE(RunUntil([&] { return !other.got.empty(); }));
    EXPECT_EQ(other.got[0].nSecond, 2);
    // And a time-out of a request of a receiver that went reaches nobody.
    ASSERT_EQ(m_peer.Command("chan 4650 silent"), "ok");
    auto pSecond = std::make_unique<Recorder>();
    int16_t nSecond = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(pSecond.get()));
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nSecond, 3));
    ASSERT_TRUE(WaitJournal(3));
    pSecond.reset();
    m_clock.Advance(EComm::kJobTimeout + 1);
    ASSERT_TRUE(RunUntil([&] { return Main()->ntimeoutnum() == 1; }));
    EXPECT_EQ(other.got.size(), 1u);
}

// Two consecutive time-outs at a local time: outside 08:31-08:59 the next
// request reaches the next host of cluster 100, inside it stays.
TEST_F(EComm_Channel, SecondTimeOutRotatesOutsideTheMorningWindow) {
    struct Case {
        int nHour, nMinute;
        bool bRotates;
    };
    const Case cases[] = {{8, 30, true},  {8, 31, false}, {8, 45, false},
                          {8, 59, false}, {9, 0, true},   {10, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nHour) + ":" + std::to_string(c.nMinute));
        m_hosts.reset();
        m_peer.Stop();
        StartPeer(std::string(kScenario) + "chan 4650 silent\n");
        MakeHosts();
        // As after the login window's fastest-host search: without the flag
        // every host question goes back to the default host.
        m_hosts->m_bfindbestflag = true;
        m_clock.SetWallMs(WallMsAt(c.nHour, c.nMinute));
        Recorder r;
        int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
        const std::string body = Body4650();
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(
                Main()->AsyncSendData2(body.data(), body.size(), nObj, static_cast<int16_t>(i)));
            ASSERT_TRUE(WaitJournal(static_cast<size_t>(i) + 1));
            ASSERT_TRUE(TimeOut(r, r.got.size()));
            // Back to the same minute: the window is judged at each time-out.
            m_clock.SetWallMs(WallMsAt(c.nHour, c.nMinute));
        }
        EXPECT_EQ(m_hosts->m_ncurhqsite, c.bRotates ? 1 : 0);
        ASSERT_EQ(m_peer.Command("chan 4650 text=ok"), "ok");
        ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 9));
        ASSERT_TRUE(WaitJournal(3));
        std::vector<peer::JournalEntry> journal = Journal();
        EXPECT_EQ(journal[0].nListener, 0);
        EXPECT_EQ(journal[1].nListener, 0);
        EXPECT_EQ(journal[2].nListener, c.bRotates ? 1 : 0);
        EXPECT_EQ(Main()->initFlag(), !c.bRotates);
    }
}

TEST_F(EComm_Channel, RotationWrapsFromTheLastHostAndOneHostReconnectsToItself) {
    StartPeer("cluster 100 hosts=3 channel\ncluster 101 channel\nchan 4650 silent\n");
    MakeHosts();
    m_hosts->m_bfindbestflag = true;
    m_hosts->m_ncurhqsite = 2;
    Recorder r;
    int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    const std::string body = Body4650();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 1));
        ASSERT_TRUE(WaitJournal(static_cast<size_t>(i) + 1));
        ASSERT_TRUE(TimeOut(r, r.got.size()));
    }
    EXPECT_EQ(m_hosts->m_ncurhqsite, 0);
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 1));
    ASSERT_TRUE(WaitJournal(3));
    EXPECT_EQ(Journal()[2].nListener, 0);

    // Cluster 101 has one host: the sf channel closes and comes back to it.
    EComm* pSf = m_hosts->GetsfHqHostComm2();
    Recorder s;
    int16_t nSf = static_cast<int16_t>(pSf->areceiver()->SetWinobjs(&s));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pSf->AsyncSendData2(body.data(), body.size(), nSf, 1));
        ASSERT_TRUE(WaitJournal(4 + static_cast<size_t>(i)));
        ASSERT_TRUE(TimeOut(s, s.got.size()));
    }
    EXPECT_EQ(m_hosts->m_ncursfhqsite, 0);
    ASSERT_TRUE(pSf->AsyncSendData2(body.data(), body.size(), nSf, 1));
    ASSERT_TRUE(WaitJournal(6));
    std::vector<peer::JournalEntry> journal = Journal();
    EXPECT_EQ(journal[5].nListener, 3);
    EXPECT_NE(journal[5].nConnection, journal[4].nConnection);
}

TEST_F(EComm_Channel, ConnectionFailures) {
    StartPeer("cluster 100 hosts=2 channel closed=1\ncluster 101 channel\nchan 4650 silent\n");
    MakeHosts();
    Recorder r;
    int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    const std::string body = Body4650();

    // A refused port: -2 at once, 0 once the attempt's 8 seconds are over.
    EXPECT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 5));
    ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }));
    EXPECT_EQ(r.got[0].nStat, -2);
    EXPECT_EQ(r.got[0].nFirst, 5);
    EXPECT_TRUE(Main()->bconnflag());
    RunFor(0.2);
    EXPECT_EQ(r.got.size(), 1u);
    ASSERT_TRUE(TimeOut(r, 1));
    EXPECT_EQ(r.got[1].nStat, 0);
    EXPECT_FALSE(Main()->bconnflag());

    // The peer closing with a request in flight: -2 at once, and no
    // time-out after it (the request ended with its connection).
    m_hosts->m_bfindbestflag = true;
    m_hosts->m_ncurhqsite = 1;
    ASSERT_EQ(m_peer.Command("chan 4650 close"), "ok");
    Recorder c;
    int16_t nC = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&c));
    EXPECT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nC, 6));
    ASSERT_TRUE(RunUntil([&] { return !c.got.empty(); }));
    EXPECT_EQ(c.got[0].nStat, -2);
    EXPECT_EQ(c.got[0].nFirst, 6);
    // Counted after the refused attempt's time-out, as its own time-out
    // would have been.
    EXPECT_EQ(Main()->ntimeoutnum(), 2);
    m_clock.Advance(EComm::kJobTimeout + 1);
    RunFor(0.3);
    EXPECT_EQ(c.got.size(), 1u);
}

// The host dropping the connection once, with a request in flight: that
// request is told once (-2); the requests sent after it, and one queued
// behind it, are answered on a new connection, also after the 8 seconds the
// time-out would have taken; two drops in a row move to the next host.
TEST_F(EComm_Channel, ADroppedConnectionLetsTheNextRequestsThrough) {
    StartPeer(std::string(kScenario) + "chan 4650 close\n");
    MakeHosts();
    m_hosts->m_bfindbestflag = true;
    Recorder dropped, queued, after;
    const int16_t nDropped = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&dropped));
    const int16_t nQueued = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&queued));
    const int16_t nAfter = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&after));
    const std::string body = Body4650();
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nDropped, 1));
    ASSERT_TRUE(WaitJournal(1));
    // Queued behind the request in flight before its connection drops.
    Main()->AsyncSendData2(body.data(), body.size(), nQueued, 2);
    ASSERT_TRUE(RunUntil([&] { return !dropped.got.empty(); }));
    EXPECT_EQ(dropped.got[0].nStat, -2);
    EXPECT_EQ(dropped.got[0].nFirst, 1);

    ASSERT_EQ(m_peer.Command("chan 4650 text=ok"), "ok");
    ASSERT_TRUE(RunUntil([&] { return !queued.got.empty(); }, 3.0))
        << "the request queued behind the dropped one never went out";
    EXPECT_EQ(queued.got[0].nStat, 1);
    EXPECT_EQ(queued.got[0].nSecond, 2);
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nAfter, 3));
    ASSERT_TRUE(RunUntil([&] { return !after.got.empty(); }, 3.0));
    EXPECT_EQ(after.got[0].nStat, 1);
    EXPECT_EQ(Main()->ntimeoutnum(), 0) << "an answer resets the count";

    // The time-out's 8 seconds pass: the dropped request is not told again
    // and the channel keeps answering.
    m_clock.Advance(EComm::kJobTimeout + 1);
    RunFor(0.2);
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nAfter, 4));
    ASSERT_TRUE(RunUntil([&] { return after.got.size() >= 2; }, 3.0));
    EXPECT_EQ(after.got[1].nStat, 1);
    EXPECT_EQ(after.got[1].nSecond, 4);
    EXPECT_EQ(dropped.got.size(), 1u);
    EXPECT_EQ(queued.got.size(), 1u);

    // Two drops in a row count as two failures: the channel moves to the
    // next host of cluster 100, as after two time-outs.
    ASSERT_EQ(m_peer.Command("chan 4650 close"), "ok");
    const int nListener = Journal().back().nListener;
    for (int16_t nReq : {5, 6}) {
        const size_t nBefore = after.got.size();
        ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nAfter, nReq));
        ASSERT_TRUE(RunUntil([&] { return after.got.size() > nBefore; }, 3.0));
        EXPECT_EQ(after.got.back().nStat, -2);
    }
    EXPECT_EQ(Main()->ntimeoutnum(), 2);
    ASSERT_EQ(m_peer.Command("chan 4650 text=ok"), "ok");
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nAfter, 7));
    ASSERT_TRUE(RunUntil([&] { return after.got.size() >= 5; }, 3.0));
    EXPECT_EQ(after.got.back().nStat, 1);
    EXPECT_NE(Journal().back().nListener, nListener);
}

TEST_F(EComm_Channel, NoHostInTheClusterTimesOut) {
    StartPeer(kScenario);
    MakeHosts("<Cluster ID=\"100\" Name=\"empty\"/>");
    Recorder r;
    int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    const std::string body = Body4650();
    EXPECT_FALSE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 8));
    EXPECT_TRUE(Main()->errorFlag());
    RunFor(0.2);
    EXPECT_TRUE(r.got.empty());
    ASSERT_TRUE(TimeOut(r, 0));
    EXPECT_EQ(r.got[0].nStat, 0);
    EXPECT_EQ(r.got[0].nFirst, 8);
}

// The first bytes of an answer given up by a time-out arrive after it, on
// the old connection; the next request goes out on a new one, and its
// answer must be read from its own first byte, not glued to them.
TEST_F(EComm_Channel, BytesOfAnAnswerGivenUpNeverPrefixTheNextConnection) {
    StartPeer(std::string(kScenario) +
              "chan 4650@1 text=0123456789abcdefghij delay=1500 split=12 pause=5000\n"
              "chan 4650 text=0123456789abcdefghij\n");
    MakeHosts();
    Recorder r;
    int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    const std::string body = Body4650();
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 1));
    ASSERT_TRUE(WaitJournal(1));
    ASSERT_TRUE(TimeOut(r, 0));
    ASSERT_EQ(r.got[0].nStat, 0);
    // The time-out thread's first look comes about a second after the
    // channel was made; the 12 bytes come in on the old connection later.
    RunFor(2.0);
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 2));
    ASSERT_TRUE(RunUntil([&] { return r.got.size() >= 2; }));
    EXPECT_EQ(r.got[1].nStat, 1);
    EXPECT_EQ(r.got[1].nSecond, 2);
    EXPECT_EQ(r.got[1].data, "0123456789abcdefghij");
}

// A rotation closes the socket and connects again at once; the old
// socket's disconnected notice must leave the new connection alone.
TEST_F(EComm_Channel, StaleDisconnectNoticeLeavesTheNewConnectionAlone) {
    StartPeer(std::string(kScenario) + "chan 4650 text=ok delay=200\n");
    MakeHosts();
    m_hosts->m_bfindbestflag = true;
    Recorder r;
    int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    const std::string body = Body4650();
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 1));
    ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }));
    // Rotate while connected, and send at once on the new connection.
    m_hosts->dealChangeNextHqSite();
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 2));
    ASSERT_TRUE(RunUntil([&] { return r.got.size() >= 2; }));
    RunFor(0.3);
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[1].nStat, 1);
    EXPECT_EQ(r.got[1].nSecond, 2);
    EXPECT_EQ(Journal().back().nListener, 1);
}

// A host source with no network until a test says otherwise; the hosts come
// from the host table.
class NoNetwork : public getdataDelegate_new {
public:
    explicit NoNetwork(QimQuoteHosts* p) : m_pHosts(p) {}
    TradeSiteHqPtr GetHqLoginSite(int n) override { return m_pHosts->GetHqLoginSite(n); }
    TradeSiteHqPtr GetsfHqLoginSite(int n) override { return m_pHosts->GetsfHqLoginSite(n); }
    TradeSiteHqPtr getNextHqLoginSite() override { return m_pHosts->getNextHqLoginSite(); }
    TradeSiteHqPtr getNextsfHqLoginSite() override { return m_pHosts->getNextsfHqLoginSite(); }
    void dealChangeNextHqSite() override { m_pHosts->dealChangeNextHqSite(); }
    void dealChangeNextsfHqSite() override { m_pHosts->dealChangeNextsfHqSite(); }
    bool IsNetWorkOk() override { return bNetwork.load(); }

    std::atomic<bool> bNetwork{false};

private:
    QimQuoteHosts* m_pHosts;
};

TEST_F(EComm_Channel, NoNetworkAlertFromTheSecondTimeOutWithoutRotation) {
    tk::CHeadlessBackend backend;
    tk::SetBackend(&backend);
    StartPeer(std::string(kScenario) + "chan 4650 silent\n");
    MakeHosts();
    m_hosts->m_bfindbestflag = true;
    NoNetwork source(m_hosts.get());
    Main()->setMygetDataDelegate(&source);
    Recorder r;
    int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    const std::string body = Body4650();
    // No network counts as a time-out at once, without waiting 8 seconds.
    Main()->AsyncSendData2(body.data(), body.size(), nObj, 1);
    ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }));
    EXPECT_EQ(r.got[0].nStat, 0);
    EXPECT_FALSE(Main()->balertflag());

    int nAlertsSeen = 0;
    std::string text, button;
    bool bFlagWhileShowing = false;
    std::function<void()> look = [&] {
        tk::CAlert* pAlert = Main()->CurrentAlert();
        if (pAlert == nullptr) {
            platform::GetMainThread()->PostAfterDelay(0.05, look);
            return;
        }
        ++nAlertsSeen;
        text = pAlert->MessageText() + "|" + pAlert->InformativeText();
        button = pAlert->Buttons().empty() ? "" : pAlert->Buttons()[0]->Title();
        bFlagWhileShowing = Main()->balertflag();
        // Time goes on while it shows: no second alert, no rotation.
        m_clock.Advance(EComm::kJobTimeout + 1);
        platform::GetMainThread()->PostAfterDelay(0.3, [&] {
            tk::CWindow* pKey = tk::CApplication::Shared().KeyWindow();
            ASSERT_NE(pKey, nullptr);
            tk::CHeadlessWindowHost::Of(pKey)->KeyDown(tk::kKeyReturn, "\r");
        });
    };
    platform::GetMainThread()->PostAfterDelay(0.05, look);
    Main()->AsyncSendData2(body.data(), body.size(), nObj, 2);
    ASSERT_TRUE(RunUntil([&] { return nAlertsSeen > 0 && !Main()->balertflag(); }));
    EXPECT_EQ(nAlertsSeen, 1);
    EXPECT_EQ(text, "提示|未检测到可用网络,请检查网络设置");
    EXPECT_EQ(button, "确定");
    EXPECT_TRUE(bFlagWhileShowing);
    EXPECT_EQ(m_hosts->m_ncurhqsite, 0);
    EXPECT_EQ(Main()->CurrentAlert(), nullptr);
    Main()->setMygetDataDelegate(m_hosts.get());
    m_hosts.reset();
    tk::SetBackend(nullptr);
}

// A connect attempt that a time-out gave up (no network) comes to its end
// only afterwards: the receiver, told of the time-out already, hears no
// more of that request; nothing is sent on the late connection, and a
// refused attempt adds no disconnect. The main loop is held until the
// time-out thread has given the attempt up, so its notice always comes
// second.
TEST_F(EComm_Channel, AConnectAttemptGivenUpEndsWithItsTimeOut) {
    struct Case {
        const char* pszName;
        const char* pszScenario;
        bool bAccepted;  // the host takes the connection
    } cases[] = {
        {"connects late", "cluster 100 channel\ncluster 101 channel\nchan 4650 text=late\n", true},
        {"refused late", "cluster 100 channel closed=1\ncluster 101 channel\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        StartPeer(c.pszScenario);
        MakeHosts();
        NoNetwork source(m_hosts.get());
        Main()->setMygetDataDelegate(&source);
        Recorder r;
        const int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
        const std::string body = Body4650();
        ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 1));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Main()->bconnflag() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(Main()->bconnflag());
        if (c.bAccepted) {
            // The connection is made; its notice waits on the main loop.
            while (m_peer.Command("stats 100.1").find("accepted=1") == std::string::npos &&
                   std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        source.bNetwork.store(true);
        ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }));
        RunFor(0.3);
        ASSERT_EQ(r.got.size(), 1u) << "second delivery: status " << r.got.back().nStat;
        EXPECT_EQ(r.got[0].nStat, 0);
        EXPECT_EQ(Main()->ntimeoutnum(), 1);
        EXPECT_TRUE(Journal().empty());
        Main()->setMygetDataDelegate(m_hosts.get());
        m_hosts.reset();
        m_peer.Stop();
        m_loop.RunPending();
    }
}

// The network goes as the answer of request nOffAfter arrives.
class NetworkOffAfter : public Recorder {
public:
    NetworkOffAfter(NoNetwork* pSource, int32_t nOffAfter)
        : m_pSource(pSource), m_nOffAfter(nOffAfter) {}
    void OnReceiveData(int32_t nFirst, int32_t nSecond, const HqResultData& result) override {
        Recorder::OnReceiveData(nFirst, nSecond, result);
        if (result.resultStat == 1 && nSecond == m_nOffAfter) m_pSource->bNetwork.store(false);
    }

private:
    NoNetwork* m_pSource;
    int32_t m_nOffAfter;
};

void AppendLe16(std::string* p, uint16_t n) {
    p->push_back(static_cast<char>(n & 0xFF));
    p->push_back(static_cast<char>(n >> 8));
}

// A body whose answer, read from its byte 12 on, is a whole answer of its
// own to the object and request with the body "wrong".
std::string BodyHidingAnAnswer(int16_t nObj, int16_t nReq) {
    std::string body(1, '\0');
    AppendLe16(&body, static_cast<uint16_t>(nObj));
    AppendLe16(&body, static_cast<uint16_t>(nReq));
    body.push_back('\0');
    AppendLe16(&body, 4650);
    AppendLe16(&body, 5);
    AppendLe16(&body, 5);
    return body + "wrong";
}

// The rule that answers request nReq with that body twice in one write, the
// second answer cut 12 bytes in and its rest written 3 seconds later: the
// next request is in flight when that rest comes, which read from its start
// is an answer to it.
std::string TwiceCutRule(int16_t nReq, const std::string& body) {
    return "chan 4650@" + std::to_string(nReq) + " hex=" + Hex(body) +
           " twice split=" + std::to_string(EComm::kAnswerHeaderSize + body.size() + 12) +
           " pause=3000";
}

// The 12 bytes of the second answer of TwiceCutRule that come in the read
// of the first: behind an uncompressed answer, part of its body.
std::string SecondAnswerStart(int16_t nObj, int16_t nReq, const std::string& body) {
    peer::ChannelAnswer second;
    second.nObj = static_cast<uint16_t>(nObj);
    second.nReq = static_cast<uint16_t>(nReq);
    second.nFunction = 4650;
    second.body = body;
    return peer::BuildChannelAnswer(second).substr(0, 12);
}

std::vector<std::string> Seen(const Recorder& r) {
    std::vector<std::string> seen;
    for (const Recorder::Delivery& d : r.got)
        seen.push_back(std::to_string(d.nStat) + " " + std::to_string(d.nFirst) + " " +
                       std::to_string(d.nSecond) + " " + (d.nStat == 1 ? d.data : ""));
    return seen;
}

// After a time-out the connection is left open until the next request; the
// rest of the answer given up that arrives there meanwhile is no answer.
// (The host closes after its answer, so the channel's -2 shows it is all in.)
TEST_F(EComm_Channel, AnswerGivenUpIsNotReadFromTheConnectionLeftOpen) {
    StartPeer(std::string(kScenario) + "host 100.1 once\nchan 4650 silent\n");
    MakeHosts();
    m_hosts->m_bfindbestflag = true;
    Recorder r;
    const int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    const std::string hiding = BodyHidingAnAnswer(nObj, 2);
    ASSERT_EQ(m_peer.Command(TwiceCutRule(1, hiding)), "ok");
    const std::string body = Body4650();
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 1));
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 2));
    ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }));
    ASSERT_TRUE(TimeOut(r, 1));
    ASSERT_TRUE(RunUntil([&] { return r.got.back().nStat == -2; }));
    const std::vector<std::string> expected = {
        "1 4650 1 " + hiding + SecondAnswerStart(nObj, 1, hiding), "0 2 0 ", "-2 2 0 "};
    EXPECT_EQ(Seen(r), expected);
}

// A time-out while the no-network alert shows keeps the queue and takes no
// host rotation; the rest of the answer it gave up must still never be read
// as an answer. The network goes as answer 3 arrives, so request 4 is given
// up with the start of an answer read.
TEST_F(EComm_Channel, AnswerGivenUpWhileTheAlertShowsNeverReachesAReceiver) {
    tk::CHeadlessBackend backend;
    tk::SetBackend(&backend);
    StartPeer(std::string(kScenario) + "chan 4650 silent\nchan 4650@5 text=right\n");
    MakeHosts();
    m_hosts->m_bfindbestflag = true;
    NoNetwork source(m_hosts.get());
    Main()->setMygetDataDelegate(&source);
    NetworkOffAfter r(&source, 3);
    const int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    const std::string wrong = BodyHidingAnAnswer(nObj, 4);
    ASSERT_EQ(m_peer.Command(TwiceCutRule(3, wrong)), "ok");
    // The first time-out with the network there, the second without: each
    // request is written before it is given up.
    source.bNetwork.store(true);
    const std::string body = Body4650();
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 1));
    ASSERT_TRUE(WaitJournal(1));
    ASSERT_TRUE(TimeOut(r, 0));

    auto told = [&](int32_t nStat, int32_t nFirst, int32_t nSecond) {
        for (const Recorder::Delivery& d : r.got)
            if (d.nStat == nStat && d.nFirst == nFirst && d.nSecond == nSecond) return true;
        return false;
    };
    // The alert runs a loop of its own: the steps run there, posted.
    int nStep = 0;
    const double fGiveUp = m_loop.Now() + 30.0;
    std::function<void()> step = [&] {
        bool bEnd = m_loop.Now() > fGiveUp;
        if (bEnd) {
            ADD_FAILURE() << "stuck at step " << nStep;
        } else if (nStep == 0 && Main()->CurrentAlert() != nullptr) {
            source.bNetwork.store(true);
            Main()->AsyncSendData2(body.data(), body.size(), nObj, 3);
            Main()->AsyncSendData2(body.data(), body.size(), nObj, 4);
            nStep = 1;
        } else if (nStep == 1 && told(0, 4, 0)) {
            source.bNetwork.store(true);
            Main()->AsyncSendData2(body.data(), body.size(), nObj, 5);
            nStep = 2;
        } else if (nStep == 2 && told(1, 4650, 5)) {
            bEnd = true;
        }
        if (!bEnd) {
            platform::GetMainThread()->PostAfterDelay(0.02, step);
            return;
        }
        nStep = 3;
        tk::CWindow* pKey = tk::CApplication::Shared().KeyWindow();
        ASSERT_NE(pKey, nullptr);
        tk::CHeadlessWindowHost::Of(pKey)->KeyDown(tk::kKeyReturn, "\r");
    };
    platform::GetMainThread()->PostAfterDelay(0.02, step);
    ASSERT_TRUE(Main()->AsyncSendData2(body.data(), body.size(), nObj, 2));
    ASSERT_TRUE(WaitJournal(2));
    source.bNetwork.store(false);
    ASSERT_TRUE(RunUntil([&] { return nStep == 3 && !Main()->balertflag(); }, 40.0));

    const std::vector<std::string> expected = {
        "0 1 0 ", "0 2 0 ", "1 4650 3 " + wrong + SecondAnswerStart(nObj, 3, wrong), "0 4 0 ",
        "1 4650 5 right"};
    EXPECT_EQ(Seen(r), expected);
    EXPECT_EQ(m_hosts->m_ncurhqsite, 0);
    // Request 5 went out on a connection of its own.
    int nConnection3 = -1, nConnection5 = -1;
    for (const peer::JournalEntry& e : Journal()) {
        if (e.header.size() < 5) continue;
        const int nReq = static_cast<uint8_t>(e.header[3]) | static_cast<uint8_t>(e.header[4]) << 8;
        if (nReq == 3) nConnection3 = e.nConnection;
        if (nReq == 5) nConnection5 = e.nConnection;
    }
    EXPECT_NE(nConnection3, -1);
    EXPECT_NE(nConnection5, nConnection3);
    Main()->setMygetDataDelegate(m_hosts.get());
    m_hosts.reset();
    tk::SetBackend(nullptr);
}

// A channel's entries belong to the main thread: from a worker they stop
// where failed checks stop; the flag accessors (atomic) stay open to any
// thread.
using EComm_ChannelDeathTest = EComm_Channel;

TEST_F(EComm_ChannelDeathTest, EntriesStopOffTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EComm channel;
    const std::string body = Body4650();
    struct Entry {
        const char* name;
        std::function<void()> call;
    } entries[] = {
        {"AsyncSendData2", [&] { channel.AsyncSendData2(body.data(), body.size(), 1, 4650); }},
        {"connectToServer", [&] { channel.connectToServer(); }},
        {"ProcessMainThread", [&] { channel.ProcessMainThread("bytes"); }},
        {"areceiver", [&] { (void)channel.areceiver(); }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_DEATH(StopOnWorker(e.call), StoppedOffMainThread(e.name));
    }
}

TEST_F(EComm_Channel, SendsOffTheMainThreadAreRefusedAndFlagsAreNot) {
    StartPeer(kScenario);
    MakeHosts();
    Recorder r;
    const int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    const std::string body = Body4650();
    {
        CheckActionScope refuse(platform::kThreadCheckRefuse);
        bool bQueued = true;
        RunOnWorker([&] {
            Main()->setM_bloginflag(true);
            bQueued = Main()->AsyncSendData(body.data(), body.size(), nObj, 4650);
        });
        EXPECT_FALSE(bQueued);
        EXPECT_TRUE(Main()->m_bloginflag());
    }
    RunFor(0.2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(Main()->AsyncSendData(body.data(), body.size(), nObj, 4650));
    ASSERT_TRUE(WaitJournal(1));
}

}  // namespace
