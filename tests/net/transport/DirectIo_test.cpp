#include "net/transport/DirectIo.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/clib/Base64.h"
#include "base/clib/DateTime.h"
#include "data/lang/MLangMngr.h"
#include "net/transport/SockApi.h"
#include "tests/net/support/LoopbackNames.h"
#include "tests/net/support/ProxyPeer.h"
#include "tests/support/PlainSocket.h"

#ifndef QIM_LANG_PACK
#error "QIM_LANG_PACK names the project's language pack"
#endif

namespace {

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string PackText(WORD nId) {
    return MLangGetString(nullptr, nId);
}

// One proxy_peer for the whole suite; listener 0 is the echo destination.
class DirectIoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pLang = new CMLangMngr();
        MLangSetCurrent(s_pLang, nullptr, "verav", 10240);
        MLangSetResFile(s_pLang, QIM_LANG_PACK);
        s_pPeer = new ProxyPeer();
        ASSERT_TRUE(s_pPeer->Start(Modes()));
    }
    static void TearDownTestSuite() {
        delete s_pPeer;
        s_pPeer = nullptr;
        MLangSetCurrent(nullptr, nullptr, nullptr, 0);
        delete s_pLang;
    }
    static std::vector<std::string> Modes() {
        return {"echo",
                "http",
                "http,status=200_CONNECTION_ESTABLISHED",
                "http,status=200_OK",
                "http,auth=alice:s3cret",
                "socks4",
                "socks4,reply=91",
                "socks4,reply=91,user=bob",
                "socks4a",
                "socks5",
                "socks5,auth=alice:s3cret",
                "socks5,method=255",
                "socks5,reply=5",
                "socks5,bound=4",
                "socks5,bound=3",
                "tunnel",
                "relay,block",
                "relay,nohttp",
                "socks4,extra=005a000000000000",
                "socks4,noreply",
                "socks4,reply=91,user=bob",
                "http,status=200_OK",
                "echo,v6",
                "http,status=407_200_Connection_established",
                "socks5,ver=4",
                "socks5,rsv=1",
                "socks5,bound=7",
                "socks5,auth=alice:s3cret,authver=5"};
    }
    enum {
        ECHO,
        HTTP,
        HTTP_CASE,
        HTTP_OK,
        HTTP_AUTH,
        SOCKS4,
        SOCKS4_91,
        SOCKS4_USER,
        SOCKS4A,
        SOCKS5,
        SOCKS5_AUTH,
        SOCKS5_FF,
        SOCKS5_FAIL,
        SOCKS5_BOUND4,
        SOCKS5_BOUND3,
        TUNNEL,
        RELAY_BLOCK,
        RELAY_NOHTTP,
        SOCKS4_EXTRA,
        SOCKS4_NOREPLY,
        SOCKS4_USER_QUIET,  // for the refused-host cases only
        HTTP_QUIET,
        ECHO_V6,  // port 0 where the machine has no IPv6 loopback
        HTTP_407_PHRASE,
        SOCKS5_VER4,
        SOCKS5_RSV,
        SOCKS5_TYPE7,
        SOCKS5_AUTHVER,
    };

    void SetUp() override {
        DWORD nError;
        m_s = SockCreate(AF_INET, TRUE, 0, &nError);
        ASSERT_NE(m_s, INVALID_SOCKET);
        m_pIo = std::make_unique<CDirectIo>(0);
        m_pIo->m_nConnectTimeout = 2;
        m_pIo->m_nRecvTimeout = 3;
    }
    void TearDown() override {
        if (m_s != INVALID_SOCKET) SockClose(m_s);
        m_s = INVALID_SOCKET;
    }
    // A fresh socket and connector for the next case of a table.
    void Reset() {
        TearDown();
        SetUp();
    }
    static unsigned short Port(int nListener) { return s_pPeer->Port(nListener); }

    bool Connect(const char* pszHost, WORD nPort) {
        m_szText[0] = '\0';
        return m_pIo->ConnectViaProxies(&m_s, pszHost, nPort, &m_nError, m_szText,
                                        sizeof(m_szText)) != FALSE;
    }
    // The connection reaches the echo destination.
    bool Echoes(const std::string& text) {
        DWORD nError;
        if (SockSendAll(m_s, text.data(), static_cast<int>(text.size()), 0, &nError) < 0)
            return false;
        char buf[256] = {};
        int n =
            SockRecvUntil(m_s, buf, sizeof(buf), 0, static_cast<int>(text.size()), 3, 0, &nError);
        return n == static_cast<int>(text.size()) && text == std::string(buf, n);
    }

    static CMLangMngr* s_pLang;
    static ProxyPeer* s_pPeer;
    LoopbackNames m_names;
    SOCKET m_s = INVALID_SOCKET;
    std::unique_ptr<CDirectIo> m_pIo;
    DWORD m_nError = 0;
    char m_szText[260] = {};
};

CMLangMngr* DirectIoTest::s_pLang = nullptr;
ProxyPeer* DirectIoTest::s_pPeer = nullptr;

TEST_F(DirectIoTest, ConnectsStraightWithoutProxyAndLeavesTheInitialCode) {
    ASSERT_TRUE(Connect("127.0.0.1", Port(ECHO))) << m_szText;
    EXPECT_EQ(m_nError, static_cast<DWORD>(PROXYERR_FAILED));
    EXPECT_TRUE(Echoes("plain"));
}

TEST_F(DirectIoTest, EveryKindReachesTheDestination) {
    struct Case {
        int nKind;
        int nListener;
        const char* pszHost;
        BOOL bAuth;
        const char* pszRecord;  // the first line the proxy recorded
    };
    const std::string echo = std::to_string(Port(ECHO));
    const Case cases[] = {
        {PROXYKIND_HTTP, HTTP, "127.0.0.1", FALSE, "HTTP CONNECT 127.0.0.1:"},
        {PROXYKIND_HTTP, HTTP_CASE, "localhost", FALSE, "HTTP CONNECT localhost:"},
        {PROXYKIND_HTTP, HTTP_OK, "localhost", FALSE, "HTTP CONNECT localhost:"},
        {PROXYKIND_HTTP, HTTP_AUTH, "example.test", TRUE, "HTTP CONNECT example.test:"},
        {PROXYKIND_SOCKS4, SOCKS4, "example.test", FALSE, "SOCKS4 127.0.0.1 "},
        {PROXYKIND_SOCKS4A, SOCKS4A, "example.test", FALSE, "SOCKS4A example.test "},
        {PROXYKIND_SOCKS5, SOCKS5, "127.0.0.1", FALSE, "SOCKS5 methods=00"},
        {PROXYKIND_SOCKS5, SOCKS5_AUTH, "127.0.0.1", TRUE, "SOCKS5 methods=0002"},
        {PROXYKIND_SOCKS5, SOCKS5_BOUND3, "127.0.0.1", FALSE, "SOCKS5 methods=00"},
        {PROXYKIND_TUNNEL, TUNNEL, "127.0.0.1", FALSE, "HTTP CONNECT 127.0.0.1:"},
        {PROXYKIND_RELAY, RELAY_BLOCK, "127.0.0.1", FALSE, "HTTP PROXYTO 127.0.0.1:"},
        {PROXYKIND_RELAY, RELAY_NOHTTP, "127.0.0.1", FALSE, "HTTP PROXYTO 127.0.0.1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszRecord);
        Reset();
        m_pIo->SetProxy(c.nKind, "127.0.0.1", Port(c.nListener), c.bAuth, "alice", "s3cret");
        size_t nBefore = s_pPeer->Records(c.nListener).size();
        ASSERT_TRUE(Connect(c.pszHost, Port(ECHO))) << m_szText;
        EXPECT_TRUE(Echoes("through " + std::to_string(c.nListener)));
        std::vector<std::string> records = s_pPeer->Records(c.nListener);
        ASSERT_GT(records.size(), nBefore);
        EXPECT_EQ(records[nBefore].rfind(c.pszRecord, 0), 0u) << records[nBefore];
    }
}

TEST_F(DirectIoTest, RefusalsGiveTheirCodesAndTexts) {
    struct Case {
        int nKind;
        int nListener;
        BOOL bAuth;
        const char* pszPassword;
        DWORD nCode;
        WORD nText;
    };
    const Case cases[] = {
        {PROXYKIND_HTTP, HTTP_407_PHRASE, FALSE, "", PROXYERR_REFUSED, TEXT_DIRECTIO_HTTP},
        {PROXYKIND_HTTP, HTTP_AUTH, TRUE, "wrong", PROXYERR_REFUSED, TEXT_DIRECTIO_HTTP},
        {PROXYKIND_SOCKS5, SOCKS5_VER4, FALSE, "", PROXYERR_REFUSED, TEXT_DIRECTIO_SOCKS5},
        {PROXYKIND_SOCKS5, SOCKS5_RSV, FALSE, "", PROXYERR_REFUSED, TEXT_DIRECTIO_SOCKS5},
        {PROXYKIND_SOCKS5, SOCKS5_TYPE7, FALSE, "", PROXYERR_REFUSED, TEXT_DIRECTIO_SOCKS5},
        {PROXYKIND_SOCKS5, SOCKS5_AUTHVER, TRUE, "s3cret", PROXYERR_AUTH, TEXT_DIRECTIO_SOCKS5},
        {PROXYKIND_SOCKS4, SOCKS4_91, FALSE, "", PROXYERR_REFUSED, TEXT_DIRECTIO_SOCKS4},
        {PROXYKIND_SOCKS4, SOCKS4_USER, FALSE, "", PROXYERR_REFUSED, TEXT_DIRECTIO_SOCKS4},
        {PROXYKIND_SOCKS5, SOCKS5_FF, FALSE, "", PROXYERR_METHOD, TEXT_DIRECTIO_SOCKS5},
        {PROXYKIND_SOCKS5, SOCKS5_AUTH, FALSE, "", PROXYERR_NO_AUTH, TEXT_DIRECTIO_SOCKS5},
        {PROXYKIND_SOCKS5, SOCKS5_AUTH, TRUE, "wrong", PROXYERR_AUTH, TEXT_DIRECTIO_SOCKS5},
        {PROXYKIND_SOCKS5, SOCKS5_FAIL, FALSE, "", PROXYERR_REFUSED, TEXT_DIRECTIO_SOCKS5},
        {PROXYKIND_SOCKS5, SOCKS5_BOUND4, FALSE, "", PROXYERR_KIND, TEXT_DIRECTIO_SOCKS5},
        {9, HTTP, FALSE, "", PROXYERR_KIND, TEXT_DIRECTIO_KIND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nListener);
        Reset();
        m_pIo->SetProxy(c.nKind, "127.0.0.1", Port(c.nListener), c.bAuth, "alice", c.pszPassword);
        EXPECT_FALSE(Connect("127.0.0.1", Port(ECHO)));
        EXPECT_EQ(m_nError, c.nCode);
        EXPECT_EQ(m_szText, PackText(c.nText));
        EXPECT_EQ(std::string(m_szText).find(c.pszPassword[0] ? c.pszPassword : "s3cret"),
                  std::string::npos);
    }
}

TEST_F(DirectIoTest, ConnectFailuresNameTheFirstHop) {
    const PlainSocket closed = PlainSocket::Refusing();
    const unsigned short nClosed = closed.Port();
    struct Case {
        int nKind;
        WORD nText;
    };
    const Case cases[] = {
        {PROXYKIND_NONE, TEXT_DIRECTIO_CONNECT_HOST},
        {PROXYKIND_HTTP, TEXT_DIRECTIO_CONNECT_PROXY},
        {PROXYKIND_TUNNEL, TEXT_DIRECTIO_CONNECT_TUNNEL},
    };
    for (const Case& c : cases) {
        Reset();
        m_pIo->SetProxy(c.nKind, "127.0.0.1", nClosed, FALSE, nullptr, nullptr);
        EXPECT_FALSE(Connect("127.0.0.1", nClosed));
        EXPECT_EQ(m_nError, static_cast<DWORD>(ECONNREFUSED));
        EXPECT_EQ(m_szText, PackText(c.nText));
    }
    CDirectIo io(0);
    SOCKET sNone = INVALID_SOCKET;
    DWORD nError = 1;
    char szText[64];
    EXPECT_FALSE(io.ConnectViaProxies(&sNone, "127.0.0.1", 80, &nError, szText, sizeof(szText)));
    EXPECT_EQ(nError, 0u);
    EXPECT_EQ(szText, PackText(TEXT_DIRECTIO_BAD_SOCKET));
}

TEST_F(DirectIoTest, AConnectThatIsNeverAnsweredTimesOut) {
    // A listener whose backlog is full leaves further SYNs unanswered.
    PlainSocket full = PlainSocket::Listen(0);
    std::vector<PlainSocket> fillers;
    for (int i = 0; i < 3; ++i) {
        PlainSocket s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        sockaddr_in addr = PlainSocket::Loopback(full.Port());
        connect(s.Fd(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        fillers.push_back(std::move(s));
    }
    m_pIo->m_nConnectTimeout = 1;
    EXPECT_FALSE(Connect("127.0.0.1", full.Port()));
    EXPECT_EQ(m_nError, static_cast<DWORD>(SOCKERR_WOULDBLOCK));
    EXPECT_EQ(m_szText, PackText(TEXT_DIRECTIO_CONNECT_HOST));
}

TEST_F(DirectIoTest, TwoHopsNameTheSecondHopThenTheTarget) {
    m_pIo->SetProxy(PROXYKIND_SOCKS5, "127.0.0.1", Port(SOCKS5_AUTH), TRUE, "alice", "s3cret");
    m_pIo->SetQimProxy(PROXYKIND_HTTP, "localhost", Port(HTTP));
    size_t nFirst = s_pPeer->Records(SOCKS5_AUTH).size();
    size_t nSecond = s_pPeer->Records(HTTP).size();
    ASSERT_TRUE(Connect("example.test", Port(ECHO))) << m_szText;
    EXPECT_TRUE(Echoes("two hops"));
    std::vector<std::string> first = s_pPeer->Records(SOCKS5_AUTH);
    std::vector<std::string> second = s_pPeer->Records(HTTP);
    ASSERT_EQ(first.size(), nFirst + 3);
    EXPECT_EQ(first[nFirst + 1], "SOCKS5AUTH alice");
    EXPECT_EQ(first[nFirst + 2], "SOCKS5 CONNECT type=1 127.0.0.1 " + std::to_string(Port(HTTP)));
    ASSERT_GT(second.size(), nSecond);
    EXPECT_EQ(second[nSecond],
              "HTTP CONNECT example.test:" + std::to_string(Port(ECHO)) + " HTTP/1.1");
}

TEST_F(DirectIoTest, AnIPv6DestinationIsBracketedInTheRequestLine) {
    if (Port(ECHO_V6) == 0) GTEST_SKIP() << "no IPv6 loopback";
    m_pIo->SetProxy(PROXYKIND_HTTP, "127.0.0.1", Port(HTTP), FALSE, nullptr, nullptr);
    size_t nBefore = s_pPeer->Records(HTTP).size();
    ASSERT_TRUE(Connect("::1", Port(ECHO_V6))) << m_szText;
    EXPECT_TRUE(Echoes("six"));
    std::vector<std::string> records = s_pPeer->Records(HTTP);
    ASSERT_GT(records.size(), nBefore);
    EXPECT_EQ(records[nBefore],
              "HTTP CONNECT [::1]:" + std::to_string(Port(ECHO_V6)) + " HTTP/1.1");
    // Straight to ::1 without a proxy: an IPv6 socket is needed.
    TearDown();
    DWORD nError;
    m_s = SockCreate(AF_INET6, TRUE, 0, &nError);
    m_pIo = std::make_unique<CDirectIo>(0);
    ASSERT_TRUE(Connect("::1", Port(ECHO_V6))) << m_szText;
    EXPECT_TRUE(Echoes("direct six"));
}

TEST_F(DirectIoTest, BytesBehindOneHopsAnswerAreTheNextHopsAnswer) {
    // The first proxy sends the second one's grant right behind its own; the
    // second proxy never answers by itself.
    m_pIo->SetProxy(PROXYKIND_SOCKS4, "127.0.0.1", Port(SOCKS4_EXTRA), FALSE, nullptr, nullptr);
    m_pIo->SetQimProxy(PROXYKIND_SOCKS4, "127.0.0.1", Port(SOCKS4_NOREPLY));
    ASSERT_TRUE(Connect("127.0.0.1", Port(ECHO))) << m_szText;
    EXPECT_TRUE(Echoes("carried"));
}

TEST_F(DirectIoTest, ADomainNameBoundAddressIsReadWhole) {
    // Read as 10 bytes, the rest of the name would be taken for the second
    // hop's reply.
    m_pIo->SetProxy(PROXYKIND_SOCKS5, "127.0.0.1", Port(SOCKS5_BOUND3), FALSE, nullptr, nullptr);
    m_pIo->SetQimProxy(PROXYKIND_SOCKS4, "127.0.0.1", Port(SOCKS4));
    ASSERT_TRUE(Connect("127.0.0.1", Port(ECHO))) << m_szText;
    EXPECT_TRUE(Echoes("bound name"));
}

TEST_F(DirectIoTest, HostTextsWithControlsOrBlanksAreRefusedBeforeAnythingIsSent) {
    const char* hosts[] = {"evil.test\r\nX-Injected: 1", "evil.test\n", "evil test", "\t", ""};
    for (int nKind : {PROXYKIND_HTTP, PROXYKIND_SOCKS4A, PROXYKIND_SOCKS5, PROXYKIND_RELAY}) {
        int nListener = nKind == PROXYKIND_HTTP ? HTTP_QUIET : SOCKS4_USER_QUIET;
        for (const char* pszHost : hosts) {
            Reset();
            m_pIo->SetProxy(nKind, "127.0.0.1", Port(nListener), FALSE, nullptr, nullptr);
            EXPECT_FALSE(Connect(pszHost, Port(ECHO))) << pszHost;
            EXPECT_EQ(m_nError, static_cast<DWORD>(PROXYERR_TOO_LONG));
        }
    }
    // The same check guards the second hop's server in the first request.
    Reset();
    m_pIo->SetProxy(PROXYKIND_HTTP, "127.0.0.1", Port(HTTP_QUIET), FALSE, nullptr, nullptr);
    m_pIo->SetQimProxy(PROXYKIND_HTTP, "bad host", 80);
    EXPECT_FALSE(Connect("127.0.0.1", Port(ECHO)));
    EXPECT_EQ(m_nError, static_cast<DWORD>(PROXYERR_TOO_LONG));
    EXPECT_TRUE(s_pPeer->Records(HTTP_QUIET).empty());
    EXPECT_TRUE(s_pPeer->Records(SOCKS4_USER_QUIET).empty());
}

TEST_F(DirectIoTest, BasicCredentialsGoOnlyToTheProxy) {
    m_pIo->SetProxy(PROXYKIND_HTTP, "127.0.0.1", Port(HTTP_AUTH), TRUE, "alice", "s3cret");
    size_t nBefore = s_pPeer->Records(HTTP_AUTH).size();
    ASSERT_TRUE(Connect("127.0.0.1", Port(ECHO))) << m_szText;
    char szBase64[64];
    clibBase64Encode("alice:s3cret", -1, szBase64, sizeof(szBase64));
    std::vector<std::string> records = s_pPeer->Records(HTTP_AUTH);
    ASSERT_GE(records.size(), nBefore + 2);
    EXPECT_EQ(records[nBefore + 1], std::string("HDR Proxy-Authorization: Basic ") + szBase64);
}

TEST_F(DirectIoTest, SendAllWithoutDeadlineEndsWhenNothingMoves) {
    PlainSocket listener = PlainSocket::Listen();
    ASSERT_TRUE(Connect("127.0.0.1", listener.Port()));
    PlainSocket stuck = listener.Accept();  // never reads
    std::string block(8 << 20, 'x');
    DWORD nError = 0;
    EXPECT_EQ(SockSendAll(m_s, block.data(), static_cast<int>(block.size()), 0, &nError, 1), -1);
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_DEADLINE));
    // With a deadline already passed the same send stops at once.
    EXPECT_EQ(SockSendAll(m_s, block.data(), static_cast<int>(block.size()), clibGetTimeMs() - 1,
                          &nError),
              -1);
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_DEADLINE));
}

TEST_F(DirectIoTest, RecvUntilStopsAtWhatIsWanted) {
    PlainSocket listener = PlainSocket::Listen();
    ASSERT_TRUE(Connect("127.0.0.1", listener.Port()));
    PlainSocket other = listener.Accept();
    char buf[16] = {'a', 'b', 'c'};
    DWORD nError = 0;
    // Held already reaches wanted: no read at all.
    EXPECT_EQ(SockRecvUntil(m_s, buf, sizeof(buf), 3, 2, 1, 0, &nError), 3);
    // Nothing arrives: the time-out ends the wait.
    EXPECT_EQ(SockRecvUntil(m_s, buf, sizeof(buf), 0, 1, 1, 0, &nError), -1);
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_DEADLINE));
    ASSERT_TRUE(other.SendAll("hello"));
    // Wanted 0: back after the first read, behind what was held.
    EXPECT_EQ(SockRecvUntil(m_s, buf, sizeof(buf), 3, 0, 2, 0, &nError), 8);
    EXPECT_EQ(std::string(buf, 8), "abchello");
    other.Close();
    EXPECT_EQ(SockRecvUntil(m_s, buf, sizeof(buf), 0, 4, 2, 0, &nError), -1);
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_PEER_CLOSED));
}

TEST(ProxyMessagesTest, BuildersLayOutTheirBytes) {
    BYTE ab[512];
    int n = Socks5UserPassRequest(ab, sizeof(ab), "", nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ab), n), std::string("\x01\x00\x00", 3));
    // Names, users and passwords over 255 bytes are refused, never cut.
    std::string name255(255, 'n'), name256(256, 'n');
    clibIPAddr zero = {};
    n = Socks5ConnectRequest(ab, sizeof(ab), 1, kSocks5AddrName, zero, name255.c_str(), 443);
    ASSERT_EQ(n, 255 + 7);
    EXPECT_EQ(ab[4], 255);
    EXPECT_EQ(ab[n - 2], 0x01);
    EXPECT_EQ(ab[n - 1], 0xBB);
    EXPECT_EQ(Socks5ConnectRequest(ab, sizeof(ab), 1, kSocks5AddrName, zero, name256.c_str(), 443),
              0);
    BYTE abWide[1024];
    EXPECT_EQ(Socks5UserPassRequest(abWide, sizeof(abWide), name255.c_str(), name255.c_str()),
              3 + 2 * 255);
    EXPECT_EQ(Socks5UserPassRequest(ab, sizeof(ab), name256.c_str(), "pw"), 0);
    EXPECT_EQ(Socks5UserPassRequest(ab, sizeof(ab), "user", name256.c_str()), 0);
    n = Socks4aRequest(ab, sizeof(ab), 1, 80, "example.test", "id");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ab), n),
              std::string("\x04\x01\x00\x50\x00\x00\x00\x01id\0example.test\0", 24));
    n = Socks4Request(ab, sizeof(ab), 1, 8080, clibStrToIPAddr("10.1.2.3"), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ab), n),
              std::string("\x04\x01\x1f\x90\x0a\x01\x02\x03\0", 9));
    EXPECT_EQ(Socks4Request(ab, 9, 1, 80, zero, nullptr), 0);  // must be smaller than the size
    char sz[128];
    ASSERT_GT(ProxyRequestLine(sz, sizeof(sz), "CONNECT", "2001:db8::1", 443), 0);
    EXPECT_STREQ(sz, "CONNECT [2001:db8::1]:443 HTTP/1.1\r\n");
}

TEST(ProxyMessagesTest, AnswerChecksFindTheirEnds) {
    struct Case {
        int nKind;  // 1 connect, 2 tunnel, 4 SOCKS4, 5 SOCKS5, 6 its choice, 7 its auth status
        std::string answer;
        int nResult;
        DWORD nLength;
    };
    const Case cases[] = {
        {1, "HTTP/1.0 200 Connection Established\r\n\r\nrest", PROXYANS_OK, 39},
        // The status line decides, whatever the reason phrase says.
        {1, "HTTP/1.1 200 OK\r\n\r\n", PROXYANS_OK, 19},
        {1, "HTTP/1.1 407 200 Connection established\r\n\r\n", PROXYANS_REFUSED, 43},
        {1, "HTTP/1.1 403 Forbidden\r\nX: 200 connection established\r\n\r\n", PROXYANS_REFUSED,
         57},
        {1, "HTTP/1.1 2000 OK\r\n\r\n", PROXYANS_REFUSED, 20},
        {1, "200 connection established\r\n\r\n", PROXYANS_REFUSED, 30},
        {2, "HTTP/1.1 407 200 connection established\r\n\r\n", PROXYANS_REFUSED, 43},
        {1, "HTTP/1.1 200 Connection established\r\n", PROXYANS_MORE, 38},
        {2, "HTTP/1.1 200 connection established\r\n\r\nIP: 1.2.3.4\r\n\r\nX", PROXYANS_OK, 54},
        {2, "200 Connection established\r\n\r\n12345Z", PROXYANS_OK, 35},
        {2, "200 Connection established\r\n\r\n12", PROXYANS_MORE, 35},
        {4, std::string("\0\x5b\0\0\0\0\0\0", 8), PROXYANS_REFUSED, 8},
        {4, std::string("\0\x5a\0\0", 4), PROXYANS_MORE, 8},
        {5,
         std::string("\5\0\0\3\4"
                     "abcd\0\x50",
                     11),
         PROXYANS_OK, 11},
        {5,
         std::string("\5\0\0\3\x10"
                     "abcdabcd",
                     13),
         PROXYANS_MORE, 23},
        {5, std::string("\5\0\0\4", 4) + std::string(18, '\0'), PROXYANS_UNSUPPORTED, 22},
        {5, std::string("\5\1\0\4", 4) + std::string(18, '\0'), PROXYANS_REFUSED, 22},
        {5, std::string("\5\0\0\1\x7f\0\0\1\0\x50", 10), PROXYANS_OK, 10},
        // Version, reserved byte and address type are checked.
        {5, std::string("\4\0\0\1\x7f\0\0\1\0\x50", 10), PROXYANS_REFUSED, 10},
        {5, std::string("\5\0\1\1\x7f\0\0\1\0\x50", 10), PROXYANS_REFUSED, 10},
        {5, std::string("\5\0\0\7\x7f\0\0\1\0\x50", 10), PROXYANS_REFUSED, 10},
        {5, std::string("\4\0", 2), PROXYANS_MORE, 10},
        {6, std::string("\5\2", 2), PROXYANS_OK, 2},
        {6, std::string("\4\0", 2), PROXYANS_REFUSED, 2},
        {6, std::string("\5", 1), PROXYANS_MORE, 2},
        {7, std::string("\1\0", 2), PROXYANS_OK, 2},
        {7, std::string("\5\0", 2), PROXYANS_REFUSED, 2},
        {7, std::string("\1\1", 2), PROXYANS_REFUSED, 2},
    };
    for (const Case& c : cases) {
        const BYTE* p = reinterpret_cast<const BYTE*>(c.answer.data());
        DWORD nHeld = static_cast<DWORD>(c.answer.size());
        DWORD nLength = 0, nBlock, nBlockLength;
        int nResult = c.nKind == 1 ? ProxyCheckConnectAnswer(p, nHeld, &nLength)
                      : c.nKind == 2
                          ? ProxyCheckTunnelAnswer(p, nHeld, &nLength, &nBlock, &nBlockLength)
                      : c.nKind == 4 ? ProxyCheckSocks4Reply(p, nHeld, &nLength)
                      : c.nKind == 6 ? ProxyCheckSocks5Choice(p, nHeld, &nLength)
                      : c.nKind == 7 ? ProxyCheckSocks5AuthStatus(p, nHeld, &nLength)
                                     : ProxyCheckSocks5Reply(p, nHeld, &nLength);
        EXPECT_EQ(nResult, c.nResult) << Hex(c.answer);
        EXPECT_EQ(nLength, c.nLength) << Hex(c.answer);
    }
    char szIp[64];
    WORD nPort;
    const char kBlock[] = "ip : 10.0.0.9 \r\nPORT:8443\r\n\r\n";
    ASSERT_TRUE(ProxyReadAddressBlock(reinterpret_cast<const BYTE*>(kBlock), sizeof(kBlock) - 1,
                                      szIp, sizeof(szIp), &nPort));
    EXPECT_STREQ(szIp, "10.0.0.9");
    EXPECT_EQ(nPort, 8443);
}

}  // namespace
