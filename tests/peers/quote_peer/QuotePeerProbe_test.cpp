// quote_peer's channel hosts over loopback: the fastest-host search's probe
// answered each host's way, the session start's answers on the wire, and
// both journals (requests, and answers with their bodies). Every read ends
// at the peer's close or after a byte count, never after a pause.
#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include "tests/peers/common/QuoteChannelFrame.h"
#include "tests/peers/common/QuoteLoginAnswers.h"
#include "tests/peers/common/TestBytes.h"
#include "tests/peers/quote_peer/QuotePeerLogin.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"
#include "tests/support/PlainSocket.h"
#include "tests/support/QuotePeer.h"

namespace {

using namespace testbytes;

constexpr char kScenario[] =
    "cluster 100 hosts=4 channel\n"
    "securities 0 1234\n"
    "securities 1 600\n"
    "base major=7 minor=5 date=20261215 time=93000\n"
    "file dngueg/QimMac_eTrade.xml size=45000\n";

class QuotePeerProbe : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_peer.Start(kScenario, {"--answers=" + AnswersPath()})); }
    std::string AnswersPath() const { return m_scratch / "answers.txt"; }

    // A connection to the host whose reads give up after ten seconds, so
    // that a fault of the peer fails the test instead of hanging it.
    PlainSocket Connect(const std::string& host) {
        PlainSocket s = PlainSocket::Connect(m_peer.Port(host));
        timeval bound = {10, 0};
        setsockopt(s.Fd(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
        return s;
    }
    // The request header and body of the quote channel.
    static std::string Request(const std::string& body, uint16_t nReq) {
        return ChannelRequest(body, 5, nReq);
    }

    ScratchDir m_scratch;
    QuotePeer m_peer;
};

TEST_F(QuotePeerProbe, EachHostAnswersTheProbeItsWay) {
    quotepeer::LoginScenario login;
    for (const char* psz : {"securities 0 1234", "securities 1 600",
                            "base major=7 minor=5 date=20261215 time=93000"}) {
        std::string why;
        ASSERT_TRUE(login.Apply(quotepeer::SplitWords(psz), &why)) << why;
    }
    const std::string base = login.BaseData();
    ASSERT_EQ(base.size(), 87u);

    struct Case {
        const char* pszHost;
        const char* pszWords;  // the host line's words
        size_t nReceived;      // bytes before the peer's end
        int nAnnounced;        // the length at 12; -1: no header
        std::string body;      // what follows the header (of nReceived)
    } const cases[] = {
        {"100.1", "probe=answer", 16 + 87, 87, base},
        {"100.2", "probedelay=20", 16 + 87, 87, base},
        {"100.3", "probe=never", 0, -1, ""},
        {"100.4", "probe=short", 16 + 43, 87, base.substr(0, 43)},
        {"100.1", "probe=long", 16 + 87 + 16, 87, base + std::string(16, '\x55')},
        {"100.2", "probe=zero probedelay=0", 16, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWords);
        ASSERT_EQ(m_peer.Command(std::string("host ") + c.pszHost + " " + c.pszWords), "ok");
        PlainSocket s = Connect(c.pszHost);
        ASSERT_TRUE(s.IsOpen());
        ASSERT_TRUE(s.SendAll(peer::ProbeRequestBytes("999", 7050)));
        // A host that closes early ends by itself; every other one ends when
        // the probe's side ends: what came before is all it sent.
        if (std::string(c.pszWords) != "probe=short") shutdown(s.Fd(), SHUT_WR);
        const std::string got = s.RecvAll();
        ASSERT_EQ(got.size(), c.nReceived);
        if (c.nAnnounced >= 0) {
            EXPECT_EQ(U16At(got, 12), c.nAnnounced);
            EXPECT_EQ(U16At(got, 10), 4623);
            EXPECT_EQ(U16At(got, 5), 1);  // the probe's object index
            EXPECT_EQ(U16At(got, 7), 1);  // and request index
            EXPECT_EQ(got.substr(16), c.body);
        }
    }

    // The probes in the journal byte for byte; the answers with their bodies.
    std::vector<peer::JournalEntry> requests = m_peer.Journal();
    ASSERT_EQ(requests.size(), 6u);
    for (const peer::JournalEntry& e : requests)
        EXPECT_EQ(e.header + e.body, peer::ProbeRequestBytes("999", 7050));
    std::vector<peer::JournalEntry> answers = peer::ReadJournal(AnswersPath());
    ASSERT_EQ(answers.size(), 5u);  // the silent host wrote none
    EXPECT_EQ(answers[0].body, base);
    EXPECT_EQ(answers[0].header.size(), 16u);
    EXPECT_EQ(answers[2].body, base.substr(0, 43));
    EXPECT_EQ(answers[4].body, "");
    EXPECT_EQ(answers[4].header.size(), 16u);
}

TEST_F(QuotePeerProbe, ProbeBehaviourKeepsToItsFirstConnections) {
    ASSERT_EQ(m_peer.Command("host 100.3 probe=never probes=1"), "ok");
    std::string got[2];
    for (std::string& g : got) {
        PlainSocket s = Connect("100.3");
        ASSERT_TRUE(s.SendAll(peer::ProbeRequestBytes("999", 7050)));
        shutdown(s.Fd(), SHUT_WR);
        g = s.RecvAll();
    }
    EXPECT_EQ(got[0].size(), 0u);
    EXPECT_EQ(got[1].size(), 16u + 87);
    // Other requests of a silent prober are answered.
    ASSERT_EQ(m_peer.Command("host 100.4 probe=never"), "ok");
    PlainSocket s = Connect("100.4");
    std::string page(15, '\0');
    PutU16(&page, 0, 4682);
    PutU32(&page, 3, 1000);
    PutU32(&page, 7, 500);
    ASSERT_TRUE(s.SendAll(Request(page, 2)));
    const std::string answer = s.RecvExactly(16 + 8 + 234 * 35);
    ASSERT_EQ(answer.size(), 16u + 8 + 234 * 35);
    EXPECT_EQ(U16At(answer, 10), 4682);
    EXPECT_EQ(U32At(answer, 16 + 4), 234u);

    // A probe way goes before a rule that keeps the base data silent.
    ASSERT_EQ(m_peer.Command("chan 4623 silent"), "ok");
    ASSERT_EQ(m_peer.Command("host 100.2 probe=short"), "ok");
    PlainSocket shortHost = Connect("100.2");
    ASSERT_TRUE(shortHost.SendAll(peer::ProbeRequestBytes("999", 7050)));
    EXPECT_EQ(shortHost.RecvAll().size(), 16u + 43);
}

TEST_F(QuotePeerProbe, SessionStartIsAnsweredAndJournalled) {
    PlainSocket s = Connect("100.1");
    const std::string requests[] = {
        Request(peer::BaseDataRequestBody("999", 7050), 1),
        [] {
            std::string r(106, '\0');
            PutU16(&r, 0, 4629);
            r.replace(6, 24, "dngueg/QimMac_eTrade.xml");
            return Request(r, 2);
        }(),
        [] {
            std::string r(114, '\0');
            PutU16(&r, 0, 4631);
            PutU16(&r, 2, 1);
            PutU32(&r, 6, 30000);
            PutU32(&r, 10, 15000);
            r.replace(14, 24, "dngueg/QimMac_eTrade.xml");
            return Request(r, 2);
        }(),
    };
    const size_t sizes[] = {87, 9 + 33, 8 + 15000};
    std::string bodies[3];
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(s.SendAll(requests[i]));
        const std::string answer = s.RecvExactly(16 + sizes[i]);
        ASSERT_EQ(answer.size(), 16 + sizes[i]);
        EXPECT_EQ(U16At(answer, 12), sizes[i]);
        EXPECT_EQ(U16At(answer, 7), i == 0 ? 1 : 2);  // the echoed request index
        bodies[i] = answer.substr(16);
    }
    EXPECT_EQ(U32At(bodies[0], 79), 1234u);
    EXPECT_EQ(U32At(bodies[1], 4), 45000u);
    EXPECT_EQ(U32At(bodies[2], 4), 15000u);
    EXPECT_EQ(bodies[2].substr(8, 3), "wxy");  // byte 30,000 is 'a' + 30000 mod 26

    std::vector<peer::JournalEntry> answers = peer::ReadJournal(AnswersPath());
    ASSERT_EQ(answers.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(answers[i].body, bodies[i]);
        EXPECT_EQ(answers[i].nConnection, m_peer.Journal().at(i).nConnection);
    }
}

// Answers that misstate their length: the bytes on the wire for the
// channel's tests of a host that does so.
TEST_F(QuotePeerProbe, AnswersMisstateTheirLengthAsTheRuleSays) {
    struct Case {
        const char* pszWords;  // the rule's words after the body
        int nAnnounced;        // the length at 12
        std::string tail;      // what follows the header
    } const cases[] = {
        {"short=4", 6, "0123456789"},
        {"surplus=3", 10, std::string("0123456789") + std::string(3, '\0')},
        {"short=4 surplus=2", 6, std::string("0123456789") + std::string(2, '\0')},
        {"short=20", 0, "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWords);
        ASSERT_EQ(m_peer.Command(std::string("chan 4650 text=0123456789 ") + c.pszWords), "ok");
        PlainSocket s = Connect("100.1");
        std::string body(42, '\0');
        PutU16(&body, 0, 4650);
        ASSERT_TRUE(s.SendAll(Request(body, 9)));
        shutdown(s.Fd(), SHUT_WR);
        const std::string got = s.RecvAll();
        ASSERT_EQ(got.size(), 16 + c.tail.size());
        EXPECT_EQ(U16At(got, 12), c.nAnnounced);
        EXPECT_EQ(U16At(got, 7), 9);
        EXPECT_EQ(got.substr(16), c.tail);
    }
}

}  // namespace
