#include "net/transport/SiteAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/lang/MLangMngr.h"
#include "tests/net/support/HttpPeer.h"
#include "tests/net/support/LoopbackNames.h"
#include "tests/net/support/ProxyPeer.h"

namespace {

class SiteAccessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pPeer = new HttpPeer();
        ASSERT_TRUE(s_pPeer->Start());
        s_pProxy = new ProxyPeer();
        ASSERT_TRUE(s_pProxy->Start({"http"}));
    }
    static void TearDownTestSuite() {
        delete s_pProxy;
        delete s_pPeer;
    }
    void SetUp() override {
        m_access.SetSite("127.0.0.1", s_pPeer->Port(0), 0);
        m_access.m_nRecvTimeout = 3;
    }
    void TearDown() override { m_access.CloseSocket(); }
    // Records since nFrom.
    static std::vector<std::string> Since(size_t nFrom) {
        std::vector<std::string> all = s_pPeer->Records(0);
        return std::vector<std::string>(all.begin() + static_cast<long>(nFrom), all.end());
    }
    bool Get(const char* pszPath, std::string* pBody = nullptr) {
        m_access.SetRequest(pszPath, nullptr, nullptr);
        TClibStr header;
        TClibArray<BYTE> body;
        BOOL bOk = m_access.Request(nullptr, nullptr, 0, header, &body, m_strError);
        if (pBody != nullptr)
            pBody->assign(reinterpret_cast<const char*>(body.GetData()), body.GetSize());
        return bOk != FALSE;
    }

    static HttpPeer* s_pPeer;
    static ProxyPeer* s_pProxy;
    LoopbackNames m_names;
    CWebSiteAccess m_access{0};
    TClibStr m_strError;
};

HttpPeer* SiteAccessTest::s_pPeer = nullptr;
ProxyPeer* SiteAccessTest::s_pProxy = nullptr;

TEST_F(SiteAccessTest, AnAnswerIsReadToItsContentLength) {
    size_t nFrom = s_pPeer->Records(0).size();
    std::string body;
    ASSERT_TRUE(Get("/len/10", &body)) << m_strError.Str();
    EXPECT_EQ(body, "0123456789");
    EXPECT_FALSE(m_access.IsConnected());  // no keep-alive
    std::vector<std::string> lines = Since(nFrom);
    ASSERT_EQ(lines.size(), 2u);  // no Host line without a Host value
    EXPECT_EQ(lines[1], "REQ GET /len/10 HTTP/1.1");
    m_access.SetRequest("/echo", "GET", "example.test");
    TClibStr header;
    TClibArray<BYTE> echoed;
    ASSERT_TRUE(m_access.Request(nullptr, nullptr, 4096, header, &echoed, m_strError));
    std::string request(reinterpret_cast<const char*>(echoed.GetData()), echoed.GetSize());
    EXPECT_EQ(request.rfind("GET /echo HTTP/1.1\r\nHost: example.test\r\nUser-Agent: Mozilla/5.0 "
                            "(Windows NT 6.1; Win64; x64)",
                            0),
              0u)
        << request;
}

TEST_F(SiteAccessTest, KeepAliveReusesTheConnectionUntilTheServerCloses) {
    m_access.m_bKeepAlive = 1;
    size_t nFrom = s_pPeer->Records(0).size();
    ASSERT_TRUE(Get("/hello"));
    ASSERT_TRUE(Get("/hello"));
    ASSERT_TRUE(Get("/closeconn"));
    EXPECT_FALSE(m_access.IsConnected());
    ASSERT_TRUE(Get("/hello"));
    size_t nConnections = 0;
    for (const std::string& line : Since(nFrom))
        nConnections += line == "CONN";
    EXPECT_EQ(nConnections, 2u);
}

TEST_F(SiteAccessTest, FailuresLeaveNoSocket) {
    struct Case {
        const char* pszPath;
        const char* pszError;
    };
    const Case cases[] = {
        {"/close", "Socket Recv Error: 17007"},  // no Content-Length: read to the close
        {"/len/70000", "Socket Recv Error: 21019"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Get(c.pszPath)) << c.pszPath;
        EXPECT_STREQ(m_strError.Str(), c.pszError);
        EXPECT_FALSE(m_access.IsConnected());
    }
    m_access.SetSite("127.0.0.1", s_pPeer->Port(0), kSiteKindSsl);
    EXPECT_FALSE(Get("/hello"));
    EXPECT_STREQ(m_strError.Str(), "ssl not support");
    EXPECT_FALSE(m_access.IsConnected());
}

TEST_F(SiteAccessTest, ThroughAProxyAndWithAHook) {
    m_access.SetProxy(PROXYKIND_HTTP, "127.0.0.1", s_pProxy->Port(0), FALSE, nullptr, nullptr);
    std::string body;
    ASSERT_TRUE(Get("/hello", &body)) << m_strError.Str();
    EXPECT_EQ(body, "hello");
    auto refuse = [](CSiteAccess*, void*, TClibArray<BYTE>&, TClibStr& strError) -> BOOL {
        strError = "refused by the hook";
        return FALSE;
    };
    m_access.SetRequest("/hello", nullptr, nullptr);
    TClibStr header;
    EXPECT_FALSE(m_access.Request(nullptr, nullptr, 0, header, nullptr, m_strError, refuse));
    EXPECT_STREQ(m_strError.Str(), "refused by the hook");
    EXPECT_TRUE(m_access.IsConnected());  // a refusing hook leaves the connection
}

TEST(HTTPHeadersTest, StartLinesAreRead) {
    CHTTPHeaders answer;
    EXPECT_TRUE(answer.Parse(FALSE, "HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n"));
    EXPECT_EQ(answer.m_nStatus, 404);
    EXPECT_STREQ(answer.m_strReason.Str(), "Not Found");
    CHTTPHeaders request;
    EXPECT_TRUE(request.Parse(TRUE, "POST /a/b HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_STREQ(request.m_strMethod.Str(), "POST");
    EXPECT_STREQ(request.m_strPath.Str(), "/a/b");
}

}  // namespace
