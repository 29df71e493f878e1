// The address query against inet_peer's address-query listener. This binary
// lives in a folder of its own: its "connect.cfg" cases write the file
// beside it, where the query reads it.
#include "net/engine/base/TAHostQuery.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/clib/PathFunc.h"
#include "net/transport/DirectIo.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/support/InetPeer.h"
#include "tests/support/ScratchDir.h"

namespace {

// The port inet_peer names inside its answers, not the one the queries connect to, so 4321 in an
// output must have come out of an answer.
constexpr WORD kNamedPort = 4321;

std::string AddressText(const clibIPAddr& addr) {
    char sz[64] = "";
    clibIPAddrToStr(addr, sz, sizeof(sz));
    return sz;
}

// "connect.cfg" beside this binary, removed again when the case ends.
class ConnectCfg {
public:
    // Written() keeps the result of the write, since a constructor returns none; without the file
    // a query would go to the host it was given.
    explicit ConnectCfg(const std::string& text) : m_path(TAConnectCfgPath().Str()) {
        m_bWritten = ScratchDir::Write(m_path, text);
    }
    // The path is the same for the whole process, so a file left behind would redirect the private
    // hosts of later queries.
    ~ConnectCfg() { unlink(m_path.c_str()); }
    bool Written() const { return m_bWritten; }

private:
    std::string m_path;
    bool m_bWritten = false;
};

// PrimaryHost counts from 0 while the entry keys count from 01: nPrimary 1 selects IPAddress02 and
// Port02. Entries go in verbatim and are not checked against nHosts, so a case can leave keys out.
std::string CfgText(int nHosts, int nPrimary, const std::vector<std::string>& entries) {
    std::string text = "[HQHOST]\nHostNum=" + std::to_string(nHosts) +
                       "\nPrimaryHost=" + std::to_string(nPrimary) + "\n";
    for (const std::string& e : entries)
        text += e + "\n";
    return text;
}

class HostQueryTest : public ::testing::Test {
protected:
    bool StartPeer(const std::string& variant) {
        return m_peer.Start({"--query=" + variant, "--query-port=" + std::to_string(kNamedPort)});
    }
    // Each call connects through a fresh CDirectIo, with a short time-out so that a dead address
    // does not hold the test up. The next call overwrites m_addr and m_port.
    bool Query(const char* pszHost, WORD nPort) {
        CDirectIo io(0);
        io.m_nConnectTimeout = 2;
        return TAQueryHostAddress(&io, pszHost, nPort, &m_addr, &m_port);
    }

    InetPeer m_peer;
    clibIPAddr m_addr{};
    WORD m_port = 0;
};

TEST_F(HostQueryTest, AnswerKindsAgainstThePeer) {
    struct Case {
        const char* pszVariant;
        bool bOk;
        const char* pszAddress;
        WORD nPort;
    } const cases[] = {
        {"56", true, "127.0.0.1", kNamedPort},
        {"34", true, "127.0.0.1", 0},
        {"other", false, "0.0.0.0", 0},
        {"huge", false, "0.0.0.0", 0},  // a packed length of 40000 is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszVariant);
        // Each case needs its own peer: the variant is fixed at start, and the journal must hold
        // this case's request alone for the size check of 1.
        InetPeer peer;
        ASSERT_TRUE(peer.Start({std::string("--query=") + c.pszVariant,
                                "--query-port=" + std::to_string(kNamedPort)}));
        CDirectIo io(0);
        clibIPAddr addr;
        std::memset(addr.b, 0xAB, sizeof(addr.b));
        WORD nPort = 99;
        EXPECT_EQ(TAQueryHostAddress(&io, "127.0.0.1", peer.QueryPort(), &addr, &nPort), c.bOk);
        EXPECT_EQ(AddressText(addr), c.pszAddress);
        EXPECT_EQ(nPort, c.nPort);
        std::vector<peer::JournalEntry> journal = peer.Journal();
        ASSERT_EQ(journal.size(), 1u);
        const std::string request = journal[0].header + journal[0].body;
        // The request is the same 16 bytes for each variant, as only the answer differs; e8 0f is
        // 4072 with the low byte first.
        EXPECT_EQ(peer::ToHex(request), "0c000000000006000600e80f01000000");
    }
}

TEST_F(HostQueryTest, NoConnectionGivesFalseWithZeroOutputs) {
    ASSERT_TRUE(StartPeer("56"));
    const WORD nClosed = m_peer.Port();  // a family-11 listener: never answers a 4072 query
    // The port has to be read while the peer runs; after Stop the connect itself fails.
    m_peer.Stop();
    EXPECT_FALSE(Query("127.0.0.1", nClosed));
    EXPECT_EQ(AddressText(m_addr), "0.0.0.0");
    EXPECT_EQ(m_port, 0);
    EXPECT_FALSE(TAQueryHostAddress(nullptr, "127.0.0.1", nClosed, &m_addr, &m_port));
}

TEST(HostQueryAnswer, ParsesOnlyWholeKnownAnswers) {
    auto answer = [](WORD wKind, const std::string& body, int nPacked = -1) {
        peer::F14Answer h;
        h.nCommand = kHostQueryCommand;
        h.nRaw = wKind;
        h.nPacked = static_cast<uint16_t>(nPacked < 0 ? body.size() : nPacked);
        return peer::F14AnswerPacket(h, body);
    };
    // Kind 56 is text split at commas, where a missing port gives 0. Kind 34 is an address alone,
    // read up to the first NUL, so the junk behind it is ignored. Kind 12 is refused even with a
    // well-formed body.
    struct Case {
        const char* pszName;
        std::string packet;
        bool bOk;
        const char* pszAddress;
        WORD nPort;
    } const cases[] = {
        {"text with port", answer(56, "1.2.3.4,80"), true, "1.2.3.4", 80},
        {"third field ignored", answer(56, "1.2.3.4,81,x"), true, "1.2.3.4", 81},
        {"no port field", answer(56, "1.2.3.4"), true, "1.2.3.4", 0},
        {"address only", answer(34, "5.6.7.8"), true, "5.6.7.8", 0},
        {"address only, NUL inside", answer(34, std::string("5.6.7.8\0junk", 12)), true, "5.6.7.8",
         0},
        {"ipv6", answer(34, "2001:db8::1"), true, "2001:db8::1", 0},
        {"unknown kind", answer(12, "1.2.3.4,80"), false, "0.0.0.0", 0},
        {"body shorter than said", answer(56, "1.2.3.4,80", 40), false, "0.0.0.0", 0},
        {"length above the buffer", answer(56, std::string(32804, '1')), false, "0.0.0.0", 0},
        {"header cut", answer(56, "1.2.3.4,80").substr(0, 15), false, "0.0.0.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        clibIPAddr addr;
        // No case expects port 7, so a refusal has to write the 0 that is compared below.
        WORD nPort = 7;
        EXPECT_EQ(TAParseHostQueryAnswer(reinterpret_cast<const BYTE*>(c.packet.data()),
                                         static_cast<DWORD>(c.packet.size()), &addr, &nPort),
                  c.bOk);
        EXPECT_EQ(AddressText(addr), c.pszAddress);
        EXPECT_EQ(nPort, c.nPort);
    }
    // The largest body the buffer holds is still read.
    std::string edge = answer(34, std::string(32803, '\0'));
    clibIPAddr addr;
    WORD nPort;
    // 32803 bytes pass where 32804 were refused above, which pins the limit from both sides. The
    // body is all NUL and names no address, so only the return value is checked.
    EXPECT_TRUE(TAParseHostQueryAnswer(reinterpret_cast<const BYTE*>(edge.data()),
                                       static_cast<DWORD>(edge.size()), &addr, &nPort));
}

// A PrimaryHost outside 0 to HostNum - 1 leaves the choice to nRandom modulo HostNum: 5 % 3 = 2
// picks entry 03, and 9 % 3 = 0 picks entry 01. A missing port becomes 7709. A chosen entry
// without an address fails outright, even though IPAddress01 is there.
TEST(ConnectCfg, PicksTheEntry) {
    struct Case {
        const char* pszName;
        std::string text;
        unsigned nRandom;
        bool bOk;
        const char* pszHost;
        WORD nPort;
    } const cases[] = {
        {"primary in range", CfgText(3, 1, {"IPAddress02=127.0.0.3", "Port02=12"}), 0, true,
         "127.0.0.3", 12},
        {"primary past the count: random", CfgText(3, 5, {"IPAddress03=127.0.0.2", "Port03=13"}), 5,
         true, "127.0.0.2", 13},
        {"negative primary: random", CfgText(3, -1, {"IPAddress01=127.0.0.3", "Port01=11"}), 9,
         true, "127.0.0.3", 11},
        {"default port", CfgText(1, 0, {"IPAddress01=127.0.0.2"}), 0, true, "127.0.0.2", 7709},
        {"no hosts", CfgText(0, 0, {"IPAddress01=127.0.0.2"}), 0, false, "", 0},
        {"empty address", CfgText(2, 1, {"IPAddress01=127.0.0.2"}), 0, false, "", 0},
        {"no section", "[OTHER]\nHostNum=1\nIPAddress01=127.0.0.2\n", 0, false, "", 0},
    };
    ScratchDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string path = dir / ("c" + std::to_string(++n) + ".cfg");
        ASSERT_TRUE(ScratchDir::Write(path, c.text));
        TClibStr host;
        WORD nPort = 0;
        EXPECT_EQ(TAReadConnectCfgHost(path.c_str(), c.nRandom, &host, &nPort), c.bOk);
        EXPECT_STREQ(host.Str(), c.pszHost);
        EXPECT_EQ(nPort, c.nPort);
    }
    TClibStr host;
    WORD nPort = 0;
    EXPECT_FALSE(TAReadConnectCfgHost((dir / "missing.cfg").c_str(), 0, &host, &nPort));
}

// A private host text goes to the quote host of "connect.cfg"; nothing
// listens on 127.0.0.2 or 127.0.0.3, so only the file's entry can answer.
TEST_F(HostQueryTest, PrivateHostReplacedByConnectCfg) {
    ASSERT_TRUE(StartPeer("56"));
    const std::string port = std::to_string(m_peer.QueryPort());
    {
        // Only entry 02 names a live address, and PrimaryHost 1 selects it. The query below passes
        // port 1, so its success shows that host and port both came from the file.
        ConnectCfg cfg(CfgText(3, 1,
                               {"IPAddress01=127.0.0.3", "Port01=" + port, "IPAddress02=127.0.0.1",
                                "Port02=" + port, "IPAddress03=127.0.0.3", "Port03=" + port}));
        ASSERT_TRUE(cfg.Written());
        EXPECT_TRUE(Query("127.0.0.2", 1));
        EXPECT_EQ(AddressText(m_addr), "127.0.0.1");
        EXPECT_EQ(m_port, kNamedPort);
    }
    {
        // Every entry reaches the peer: the random pick must too.
        ConnectCfg cfg(CfgText(3, 5,
                               {"IPAddress01=127.0.0.1", "Port01=" + port, "IPAddress02=127.0.0.1",
                                "Port02=" + port, "IPAddress03=127.0.0.1", "Port03=" + port}));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Query("127.0.0.3", 1));
    }
    {
        // HostNum 0: the private host is used as it is.
        ConnectCfg cfg(CfgText(0, 0, {"IPAddress01=127.0.0.1", "Port01=" + port}));
        // The port is the live one this time, so the host alone decides: had entry 01 been used,
        // this query would have succeeded.
        EXPECT_FALSE(Query("127.0.0.2", m_peer.QueryPort()));
        EXPECT_TRUE(Query("127.0.0.1", m_peer.QueryPort()));
    }
    // Without the file as well.
    EXPECT_FALSE(Query("127.0.0.2", m_peer.QueryPort()));
    EXPECT_TRUE(Query("127.0.0.1", m_peer.QueryPort()));
    EXPECT_EQ(m_port, kNamedPort);
}

}  // namespace
