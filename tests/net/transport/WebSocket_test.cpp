/*
 * Runs the HTTP client against a local peer and, in the last tests, the cookie session on its own.
 * The fixture's tests share one peer, while each has its own socket model and client. The peer's
 * records grow from test to test, so a test notes their number first and later looks only at what
 * Since returns. Calls give 0 for success and a negative code otherwise; an HTTP status comes back
 * as -(11000 + status), so 404 gives -11404.
 */
#include "net/transport/WebSocket.h"

#include <gtest/gtest.h>

#include <chrono>

#include <memory>
#include <string>
#include <vector>

#include "base/rsm/SysRSManager.h"
#include "tests/net/support/HttpPeer.h"
#include "tests/net/support/LoopbackNames.h"

namespace {

// Uses the stored size, so zero bytes inside an answer do not cut the text short.
std::string Text(const TClibArray<BYTE>& answer) {
    return std::string(reinterpret_cast<const char*>(answer.GetData()), answer.GetSize());
}

// Percent-encodes a value so that it can travel inside the query of /set, where a raw "&" or "="
// could be taken for a separator. A semicolon, 0x3B, becomes "%3B": the high half is 3 and the low
// half 11, the digit B.
std::string Encode(const std::string& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would give a negative index into kDigits and is
    // not a valid argument for isalnum.
    for (unsigned char c : text) {
        if (isalnum(c) || c == '.' || c == '-' || c == '_' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

class WebSocketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pPeer = new HttpPeer();
        ASSERT_TRUE(s_pPeer->Start());
    }
    static void TearDownTestSuite() {
        delete s_pPeer;
        s_pPeer = nullptr;
    }
    void SetUp() override {
        // The client works through the model, so the model is created and started first.
        m_pModel = std::make_unique<CPlexSockModel>(&m_manager, 1);
        ASSERT_TRUE(m_pModel->Startup());
        m_pWeb = std::make_unique<CWebSocket>(m_pModel.get(), 5, 5, 5);
    }
    void TearDown() override {
        // The client holds a pointer to the model and therefore goes before the model is shut
        // down.
        m_pWeb.reset();
        m_pModel->Shutdown();
    }
    static std::string Url(const char* pszHost = "127.0.0.1") {
        return std::string("http://") + pszHost + ":" + std::to_string(s_pPeer->Port(0));
    }
    int Get(const std::string& path, TClibArray<BYTE>& answer, CWebSession* pSession = nullptr,
            const char* pszHost = "127.0.0.1") {
        return m_pWeb->Get(pSession, Url(pszHost).c_str(), path.c_str(), nullptr, answer);
    }
    // The request lines the peer recorded since nFrom.
    static std::vector<std::string> Since(size_t nFrom) {
        // nFrom has to be a record count taken earlier in the same test; a larger number would put
        // the start behind the end.
        std::vector<std::string> all = s_pPeer->Records(0);
        return std::vector<std::string>(all.begin() + static_cast<long>(nFrom), all.end());
    }

    static HttpPeer* s_pPeer;
    LoopbackNames m_names;
    // Members are destroyed in reverse order, so the manager, to which the model holds a pointer,
    // outlives the model and the client.
    CSysRSManager m_manager{nullptr};
    std::unique_ptr<CPlexSockModel> m_pModel;
    std::unique_ptr<CWebSocket> m_pWeb;
};

HttpPeer* WebSocketTest::s_pPeer = nullptr;

TEST_F(WebSocketTest, AnswersOfEveryFramingAreRead) {
    struct Case {
        const char* pszPath;
        int nCode;
        // Empty stands for the long answer, where only the size of 200000 bytes is compared.
        std::string body;
    };
    // An error status such as 404 keeps the server's body, and so does a redirect without a
    // location. For the other failures the client puts its own message in the answer, written here
    // as escaped bytes.
    const Case cases[] = {
        {"/hello", 0, "hello"},
        {"/lower", 0, "hello"},
        {"/chunked", 0, "Wikipedia"},
        {"/close", 0, "until the close"},
        {"/len/200000", 0, std::string()},
        {"/404", -11404, "not here"},
        {"/short", HTTP_TRUNCATED, "\xd3\xa6\xb4\xf0\xca\xfd\xbe\xdd\xb2\xbb\xcd\xea\xd5\xfb!"},
        {"/badchunk", HTTP_BAD_CHUNK,
         "\xb7\xd6\xbf\xe9\xca\xfd\xbe\xdd\xb8\xf1\xca\xbd\xb4\xed\xce\xf3![A]"},
        {"/badsize", HTTP_BAD_CHUNK,
         "\xb7\xd6\xbf\xe9\xca\xfd\xbe\xdd\xb8\xf1\xca\xbd\xb4\xed\xce\xf3![A]"},
        {"/hugesize", HTTP_BAD_CHUNK,
         "\xb7\xd6\xbf\xe9\xca\xfd\xbe\xdd\xb8\xf1\xca\xbd\xb4\xed\xce\xf3![A]"},
        {"/badlen", HTTP_NO_HEADER,
         "\xbb\xf1\xc8\xa1\xcd\xb7\xb2\xbf\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc!"},
        {"/huge", HTTP_TOO_LARGE, "\xd3\xa6\xb4\xf0\xca\xfd\xbe\xdd\xb9\xfd\xb6\xe0!"},
        {"/noloc", HTTP_NO_LOCATION, "moved"},
    };
    for (const Case& c : cases) {
        TClibArray<BYTE> answer;
        EXPECT_EQ(Get(c.pszPath, answer), c.nCode) << c.pszPath;
        if (c.body.empty()) {
            EXPECT_EQ(answer.GetSize(), 200000) << c.pszPath;
        } else {
            EXPECT_EQ(Text(answer), c.body) << c.pszPath;
        }
    }
}

TEST_F(WebSocketTest, RequestBytesAreWhatTheServerSees) {
    size_t nFrom = s_pPeer->Records(0).size();
    TClibArray<BYTE> answer;
    // The fourth argument is an empty string and not null, and the request then carries an empty
    // "Refer:" line.
    ASSERT_EQ(m_pWeb->Post(nullptr, Url("example.test").c_str(), "/echo", "", "a=1&b=2", answer),
              0);
    std::string echoed = Text(answer);
    // rfind with position 0 only tests the start of the text, so the request line and Host have to
    // come first and in this order.
    EXPECT_EQ(echoed.rfind("POST /echo HTTP/1.1\r\nHost: example.test:", 0), 0u) << echoed;
    EXPECT_NE(echoed.find("\r\nContent-Length: 7\r\n"), std::string::npos);
    EXPECT_NE(echoed.find("\r\nRefer: \r\n"), std::string::npos);
    EXPECT_NE(echoed.find("User-Agent: Mozilla/5.0 (Windows NT 5.1; rv:5.0)"), std::string::npos);
    // The last 11 characters are the four of the blank line and the seven of the body, the same
    // seven that Content-Length states.
    EXPECT_EQ(echoed.substr(echoed.size() - 11), "\r\n\r\na=1&b=2");
    ASSERT_EQ(m_pWeb->GetPlain(nullptr, Url().c_str(), "/echo", nullptr, answer), 0);
    EXPECT_EQ(Text(answer).find("User-Agent"), std::string::npos);
    EXPECT_EQ(Text(answer).find("Refer:"), std::string::npos);
    std::vector<std::string> lines = Since(nFrom);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "REQ POST /echo HTTP/1.1");
    EXPECT_EQ(m_pWeb->Get(nullptr, "https://127.0.0.1", "/", nullptr, answer), HTTP_BAD_SCHEME);
    // The answer still held the echoed request before this call, so size 0 shows that a failing
    // call empties it.
    EXPECT_EQ(answer.GetSize(), 0);
}

TEST_F(WebSocketTest, RedirectsAreFollowedAndBounded) {
    size_t nFrom = s_pPeer->Records(0).size();
    TClibArray<BYTE> answer;
    // An absolute location with another host name; the second case below uses a bare path, which
    // has to be resolved against the current host.
    std::string absolute = "http://localhost:" + std::to_string(s_pPeer->Port(0)) + "/hello";
    EXPECT_EQ(Get("/set?loc=" + Encode(absolute), answer), 0);
    EXPECT_EQ(Text(answer), "hello");
    EXPECT_EQ(Get("/set?loc=/chunked", answer), 0);
    EXPECT_EQ(Text(answer), "Wikipedia");
    std::vector<std::string> lines = Since(nFrom);
    // Set when a followed request names the path it was redirected from.
    bool bReferred = false;
    for (const std::string& line : lines)
        bReferred = bReferred || line.rfind("Refer: /set?loc=", 0) == 0;
    EXPECT_TRUE(bReferred);
    // A loop stops after ten redirects with the last 302 and its body.
    nFrom = s_pPeer->Records(0).size();
    EXPECT_EQ(Get("/loop", answer), -11302);
    EXPECT_EQ(Text(answer), "again");
    size_t nRequests = 0;
    for (const std::string& line : Since(nFrom))
        nRequests += line == "REQ GET /loop HTTP/1.1";
    // The first request plus one for each redirect followed: with ten redirects the peer sees 11.
    EXPECT_EQ(nRequests, 1u + kWebMaxRedirects);
    EXPECT_EQ(m_pWeb->Request(nullptr, Url().c_str(), "/loop", nullptr, nullptr, answer, FALSE),
              -11302);
}

TEST_F(WebSocketTest, TextResultsCarryBodiesAndErrors) {
    TClibStr result;
    EXPECT_EQ(m_pWeb->HttpGet(nullptr, Url().c_str(), "/404", nullptr, result), -11404);
    EXPECT_STREQ(result.Str(), "not here");
    // An empty body counts as an error in this call, and the result then holds a message.
    EXPECT_EQ(m_pWeb->HttpGet(nullptr, Url().c_str(), "/len/0", nullptr, result), HTTP_EMPTY);
    EXPECT_STREQ(result.Str(), "\xbd\xd3\xca\xd5\xca\xfd\xbe\xdd\xce\xaa\xbf\xd5!");
    // Nothing is expected to listen on port 1. A failed connect comes back as the negated system
    // error, outside the range used for HTTP statuses.
    EXPECT_EQ(m_pWeb->HttpGet(nullptr, "http://127.0.0.1:1", "/", nullptr, result), -ECONNREFUSED);
    EXPECT_STREQ(result.Str(), "\xc1\xac\xbd\xd3\xba\xf3\xcc\xa8\xca\xa7\xb0\xdc!");
}

// A server that trickles its header a byte at a time holds the call no
// longer than the request's one deadline, though each byte comes well within
// the receive time-out; a header past the cap is refused.
TEST_F(WebSocketTest, OneDeadlineCoversTheRequestAndHeadersAreCapped) {
    TClibArray<BYTE> answer;
    // Two seconds for the whole request. Time-outs that start again with each byte would not stop
    // this server.
    m_pWeb->SetRequestTimeout(2);
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_EQ(Get("/trickle", answer), HTTP_TIMED_OUT);
    const auto nSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - tStart)
            .count();
    EXPECT_LT(nSeconds, 30);  // without the deadline: two minutes
    EXPECT_EQ(Get("/bigheader", answer), HTTP_BIG_HEADER);
    // 128u << 10 is 131072 bytes. The same answer is accepted under this limit, so its header size
    // was the only reason for the refusal before.
    m_pWeb->SetHeaderLimit(128u << 10);
    EXPECT_EQ(Get("/bigheader", answer), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.GetData()), answer.GetSize()),
              "big");
}

TEST_F(WebSocketTest, CookiesFollowTheirHostsAndPaths) {
    CWebSession session;
    TClibArray<BYTE> answer;
    // Four cookies from example.test: two bound to /app, one for a foreign domain, which is
    // dropped, and one for the whole domain. That leaves the three counted below.
    const std::string set = "/set?c=" + Encode("sid=1; Path=/app; HttpOnly") + "&c=" +
                            Encode("exp=2; expires=Wed, 21 Oct 2037 07:28:00 GMT; Path=/app") +
                            "&c=" + Encode("foreign=3; Domain=other.test") +
                            "&c=" + Encode("wide=4; Domain=example.test");
    ASSERT_EQ(Get(set, answer, &session, "example.test"), 0);
    // The expires date keeps the Path behind it, and no attribute is a cookie.
    EXPECT_EQ(session.GetCookieCount(), 3);
    EXPECT_STREQ(session.GetCookie("example.test", "exp").Str(), "2");
    // A name that is not stored gives an empty string.
    EXPECT_STREQ(session.GetCookie("example.test", "expires").Str(), "");
    EXPECT_STREQ(session.GetCookie("other.test", "foreign").Str(), "");
    size_t nFrom = s_pPeer->Records(0).size();
    // The peer has no such pages, hence the 404 codes; what counts is the Cookie line that each
    // request carried.
    ASSERT_EQ(Get("/app/x", answer, &session, "example.test"), -11404);
    ASSERT_EQ(Get("/other", answer, &session, "example.test"), -11404);
    ASSERT_EQ(Get("/app/x", answer, &session, "a.example.test"), -11404);
    std::vector<std::string> lines = Since(nFrom);
    std::vector<std::string> cookies;
    for (const std::string& line : lines) {
        // Every request opens an entry, which stays empty if no Cookie line follows. That keeps
        // the indexes below in step with the three requests.
        if (line.rfind("REQ ", 0) == 0) cookies.push_back("");
        if (line.rfind("Cookie:", 0) == 0 && !cookies.empty()) cookies.back() = line;
    }
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0], "Cookie: sid=1; exp=2; wide=4;");
    // /other lies outside /app, so only the cookie without a path limit is sent.
    EXPECT_EQ(cookies[1], "Cookie: wide=4;");
    EXPECT_EQ(cookies[2], "Cookie: wide=4;");  // host-only cookies stay with their host
}

TEST_F(WebSocketTest, ARedirectsCookiesAreNotSentToAnotherHost) {
    CWebSession session;
    TClibArray<BYTE> answer;
    std::string target = "http://localhost:" + std::to_string(s_pPeer->Port(0)) + "/hello";
    size_t nFrom = s_pPeer->Records(0).size();
    // The answer both sets the cookie and redirects to localhost. Both names lead to the same
    // peer, so one record list shows all the requests.
    ASSERT_EQ(Get("/set?c=" + Encode("moved=1") + "&loc=" + Encode(target), answer, &session,
                  "example.test"),
              0);
    ASSERT_EQ(Get("/hello", answer, &session, "example.test"), 0);
    std::vector<std::string> lines = Since(nFrom);
    std::vector<std::string> requests;
    for (const std::string& line : lines) {
        if (line.rfind("REQ ", 0) == 0) requests.push_back(line);
        // Relies on the peer recording the request line before the headers that belong to it.
        if (line.rfind("Cookie:", 0) == 0) requests.back() += " | " + line;
    }
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1], "REQ GET /hello HTTP/1.1");  // on localhost: no cookie
    // Back on example.test the cookie is sent, which shows that it was stored although it came
    // with a redirect.
    EXPECT_EQ(requests[2], "REQ GET /hello HTTP/1.1 | Cookie: moved=1;");
}

TEST(WebSessionTest, DomainsMatchOnlyAtADotBoundary) {
    struct Case {
        const char* pszSetter;  // the answering host
        const char* pszLine;
        const char* pszHost;  // the host of a later request
        bool bSent;
    };
    // A Domain of example.test covers a.example.test but not badexample.test, which merely ends in
    // the same letters. With a leading dot the bare domain itself is left out: ".example.test"
    // reaches b.example.test and not example.test.
    const Case cases[] = {
        {"example.test", "a=1", "example.test", true},
        {"example.test", "a=1", "a.example.test", false},  // host-only
        {"example.test", "a=1; Domain=example.test", "a.example.test", true},
        {"example.test", "a=1; Domain=example.test", "badexample.test", false},
        {"a.example.test", "a=1; Domain=.example.test", "b.example.test", true},
        {"a.example.test", "a=1; Domain=.example.test", "example.test", false},
        {"example.test", "a=1; Domain=other.test", "other.test", false},  // foreign: dropped
        {"example.test", "a=1; Domain=ample.test", "ample.test", false},
        {"b.example.test", "a=1; Domain=a.example.test", "a.example.test", false},
        // An address as the host: the cookie is that address's alone.
        {"127.0.0.1", "a=1; Domain=0.0.1", "x.0.0.1", false},
        {"127.0.0.1", "a=1; Domain=0.0.1", "127.0.0.1", false},  // foreign: dropped
        {"127.0.0.1", "a=1; Domain=127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "a=1; Domain=127.0.0.1", "x.127.0.0.1", false},
        {"127.0.0.1", "a=1; Domain=.0.0.1", "8.0.0.1", false},
        {"127.0.0.1", "a=1", "x.127.0.0.1", false},
    };
    for (const Case& c : cases) {
        CWebSession session;
        session.ParseCookieLine(TRUE, c.pszSetter, c.pszLine);
        TClibStr request;
        // The port is part of the URL but must not take part in the comparison of hosts.
        std::string url = std::string("http://") + c.pszHost + ":80";
        session.BuildCookieHeader(url.c_str(), "/", request);
        // Each session saw one cookie line, so any header text at all means that this cookie was
        // sent.
        EXPECT_EQ(request.GetLength() > 0, c.bSent) << c.pszLine << " to " << c.pszHost;
    }
}

TEST(WebSessionTest, HeaderLinesAreCutAtTheirFirstColon) {
    CWebSession session;
    // The date contains a comma and colons, and Path comes after it, so a wrong cut would lose the
    // path. The ASPSessionID line is kept apart as a session item and does not count as a cookie.
    session.TakeCookies("http://example.test", nullptr,
                        "HTTP/1.1 200 OK\r\nSet-Cookie: t=1; Expires=Thu, 01 Jan 2037 10:20:30 "
                        "GMT; Max-Age=60; Secure; SameSite=Lax; Path=/p\r\nASPSessionID: s=9\r\n");
    EXPECT_EQ(session.GetCookieCount(), 1);
    TClibStr request;
    session.BuildCookieHeader("http://example.test", "/q", request);
    EXPECT_EQ(request.GetLength(), 0);  // Path survived the date's colons
    session.BuildCookieHeader("http://example.test", "/p/1", request);
    // The text is a complete header line with its line end, and holds the name and value without
    // the attributes.
    EXPECT_STREQ(request.Str(), "Cookie: t=1;\r\n");
    EXPECT_STREQ(session.GetSessionItem("s").Str(), "9");
}

}  // namespace
