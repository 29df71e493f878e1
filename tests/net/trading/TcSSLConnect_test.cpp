// The model's operations for the secure-socket provider, called as the
// provider calls them, against trade_http_peer: the site an HTTP probe
// chooses and its reuse for 600 seconds, the request hook that sees and
// replaces the bytes sent, and the failures reported in the caller's
// buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"
#include "net/transport/ProxyProtocol.h"
#include "tests/net/support/ProxyPeer.h"
#include "tests/net/trading/TradingFixtures.h"
#include "tests/net/trading/TradingModel.h"
#include "tests/support/PlainSocket.h"
#include "tests/support/TradeHttpPeer.h"

namespace {

constexpr int kSslGroup = 7;
using SSL_REQUEST = ISSLProviderCore::SSL_REQUEST;
using SSL_RESPONSE = ISSLProviderCore::SSL_RESPONSE;

std::vector<std::string>* g_pLog = nullptr;
int LogHook(CTcCliModel*, void*, int, DWORD, const TcEventArgs* pArgs) {
    if (g_pLog != nullptr && pArgs != nullptr && pArgs->pszText != nullptr) {
        g_pLog->push_back(pArgs->pszText);
    }
    return 0;
}

// What the request hook saw and what it does.
struct HookScript {
    int nCalls = 0;
    std::string seen;
    std::string terminal;
    std::string replacement;  // empty: keep the bytes
    const char* pszRefusal = nullptr;
};
HookScript* g_pHook = nullptr;

BOOL RequestHook(ISSLProviderAPI* pProvider, void* pConnect,
                 ISSLProviderCore::ISSLRequestHookCtx* pCtx, const char*) {
    HookScript& script = *g_pHook;
    ++script.nCalls;
    EXPECT_NE(pProvider, nullptr);
    EXPECT_NE(pConnect, nullptr);
    EXPECT_EQ(pCtx->GetContextVersion(), 1);
    script.seen.assign(reinterpret_cast<const char*>(pCtx->GetRequestData()),
                       static_cast<size_t>(pCtx->GetRequestLength()));
    char szTerminal[4096];
    EXPECT_TRUE(pCtx->GetTerminalInfo(szTerminal, sizeof(szTerminal)));
    script.terminal = szTerminal;
    if (script.pszRefusal != nullptr) {
        pCtx->SetErrorText(script.pszRefusal);
        return FALSE;
    }
    if (!script.replacement.empty()) {
        EXPECT_TRUE(pCtx->SetRequestData(reinterpret_cast<const BYTE*>(script.replacement.data()),
                                         static_cast<int>(script.replacement.size())));
    }
    return TRUE;
}

class TcSSLConnectTest : public TradingModelTest {
protected:
    void SetUp() override {
        TradingModelTest::SetUp();
        g_pLog = &m_log;
        g_pHook = &m_hook;
    }
    void TearDown() override {
        g_pLog = nullptr;
        g_pHook = nullptr;
        TradingModelTest::TearDown();
    }
    // A model with one group of sites on 127.0.0.1 at the ports (site IDs
    // from 1), and a connect object aimed at it.
    CTcCliModel* Prepare(const std::vector<unsigned short>& ports) {
        CTcCliModel* pModel = NewModel();
        pModel->SetLogHook(&LogHook, 0);
        EXPECT_TRUE(pModel->AddGroup(kSslGroup, "web", 0, nullptr, 0, 0));
        for (size_t i = 0; i < ports.size(); ++i) {
            TcSiteRecord site;
            site.dwSiteID = static_cast<DWORD>(i + 1);
            std::snprintf(site.szAddress, sizeof(site.szAddress), "127.0.0.1");
            site.wPort = ports[i];
            EXPECT_TRUE(pModel->AddSite(kSslGroup, site));
        }
        return pModel;
    }
    void* Connect(ISSLProviderCore* pCore) {
        void* pConnect = pCore->NewSSLConnect();
        clibTextParam text;
        clibInitTextParam(&text);
        clibPairParam pair;
        clibInitPairParam(&pair);
        EXPECT_TRUE(pCore->SetSSLConnectTarget(pConnect, kSslGroup, &text, &pair, 0));
        return pConnect;
    }
    // One request; the body text of the answer, or "" on failure with the
    // error in m_szError.
    bool Send(ISSLProviderCore* pCore, void* pConnect, const SSL_REQUEST* pRequest,
              DWORD nCapacity = sizeof(m_szBody)) {
        std::memset(&m_response, 0, sizeof(m_response));
        m_response.nSize = sizeof(m_response);
        m_response.pBody = m_szBody;
        m_response.nCapacity = nCapacity;
        m_szError[0] = '\0';
        return pCore->PreSSLRequest(pConnect, pRequest, 5, &m_response, m_szError,
                                    sizeof(m_szError)) != FALSE;
    }
    std::string Body() const { return std::string(m_szBody, m_response.nBodyLength); }

    std::vector<std::string> m_log;
    HookScript m_hook;
    SSL_RESPONSE m_response{};
    char m_szBody[8192] = "";
    char m_szError[512] = "";
};

SSL_REQUEST Request(const char* pszPath, const char* pszBody = nullptr,
                    ISSLProviderCore::PFN_SSLREQUESTHOOK pfnHook = nullptr) {
    SSL_REQUEST request{};
    request.nSize = sizeof(request);
    request.pszMethod = "POST";
    request.pszPath = pszPath;
    request.pszHeaders = "X-Trace: 1\r\n";
    request.pszBody = pszBody;
    request.pfnHook = pfnHook;
    return request;
}

TEST_F(TcSSLConnectTest, RequestsGoToTheProbedSiteWhichIsKeptFor600Seconds) {
    TradeHttpPeer peerProcess;
    ASSERT_TRUE(peerProcess.Start({"max=100,now=90", "max=100,now=5"}));
    CTcCliModel* pModel = Prepare({peerProcess.Port(0), peerProcess.Port(1)});
    ISSLProviderCore* pCore = pModel;
    EXPECT_EQ(pCore->GetSiteCount(kSslGroup), 2);
    EXPECT_EQ(pCore->GetSiteCount(kSslGroup + 1), 0);
    void* pConnect = Connect(pCore);

    SSL_REQUEST request = Request("/echo/a", "hello");
    ASSERT_TRUE(Send(pCore, pConnect, &request)) << m_szError;
    EXPECT_EQ(m_response.nStatus, 200u);
    EXPECT_STREQ(m_response.szStatus, "Echoed");
    std::string echoed = Body();
    std::string host = "Host: 127.0.0.1:" + std::to_string(peerProcess.Port(1)) + "\r\n";
    EXPECT_EQ(echoed.rfind("POST /echo/a HTTP/1.1\r\n" + host, 0), 0u) << echoed;
    EXPECT_NE(echoed.find("\r\nX-Trace: 1\r\n"), std::string::npos);
    EXPECT_NE(echoed.find("\r\nContent-Length: 5\r\n"), std::string::npos);
    EXPECT_EQ(echoed.substr(echoed.size() - 9), "\r\n\r\nhello");
    EXPECT_EQ(m_szBody[m_response.nBodyLength], '\0');
    // The socket stays open: the next request needs no probe.
    ASSERT_TRUE(Send(pCore, pConnect, &request)) << m_szError;
    std::string all;
    for (const std::string& text : m_log)
        all += text;
    EXPECT_EQ(Count(all, "FindNearSite Launching,GrpId=7,Optional=2,Filted=2...\r\n"), 1u);
    EXPECT_EQ(Count(all, "FindNearSite Completed,Optional=2,Filted=2,Selected=1.\r\n"), 1u);

    // The chosen site is reused for 600 seconds, then probed again.
    TcGroupRecord record;
    ASSERT_TRUE(pModel->GetGroup(kSslGroup, &record, nullptr));
    EXPECT_EQ(record.nChosenSite, 2);
    struct Case {
        long long llAge;
        size_t nProbes;  // site-info requests seen by then
    };
    for (const Case& c : {Case{599, 2}, Case{600, 2}, Case{601, 4}}) {
        TcSiteRecord site;
        ASSERT_TRUE(pModel->FindNearSite(kSslGroup, nullptr, nullptr, &site, 0, m_szError,
                                         sizeof(m_szError), record.llChosenTime + c.llAge));
        EXPECT_EQ(site.dwSiteID, 2u);
        EXPECT_EQ(site.dwTunnelMode, 1u);  // the group's
        std::string seen = PlainSocket::Connect(peerProcess.RecordPort()).RecvAll();
        EXPECT_EQ(Count(seen, "REQ GET /ng/apis/SiteInfo"), c.nProbes) << c.llAge;
        EXPECT_EQ(Count(seen, "1 REQ POST /echo/a"), 2u);
    }
    pCore->DeleteSSLConnect(pConnect);
}

TEST_F(TcSSLConnectTest, TheHookSeesAndReplacesTheRequest) {
    TradeHttpPeer peerProcess;
    ASSERT_TRUE(peerProcess.Start({"max=100,now=5"}));
    CTcCliModel* pModel = Prepare({peerProcess.Port(0)});
    ISSLProviderCore* pCore = pModel;
    void* pConnect = Connect(pCore);

    m_hook.replacement = "GET /echo/replaced HTTP/1.1\r\nHost: elsewhere\r\n\r\n";
    SSL_REQUEST request = Request("/echo/hooked", "body", &RequestHook);
    ASSERT_TRUE(Send(pCore, pConnect, &request)) << m_szError;
    EXPECT_EQ(m_hook.nCalls, 1);
    EXPECT_EQ(m_hook.seen.rfind("POST /echo/hooked HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(m_hook.seen.substr(m_hook.seen.size() - 4), "body");
    EXPECT_EQ(Body(), m_hook.replacement);
    // The terminal identity: 29 items; the local address and the socket
    // name of the access's connection.
    const std::string& terminal = m_hook.terminal;
    EXPECT_EQ(std::count(terminal.begin(), terminal.end(), ';'), 28) << terminal;
    EXPECT_EQ(terminal.rfind("127.0.0.1;", 0), 0u) << terminal;
    std::string socketName = "-127.0.0.1," + std::to_string(peerProcess.Port(0)) + ";";
    EXPECT_NE(terminal.find(socketName), std::string::npos) << terminal;

    // A record shorter than 52 bytes runs no hook.
    m_hook = HookScript();
    request.nSize = 48;
    ASSERT_TRUE(Send(pCore, pConnect, &request)) << m_szError;
    EXPECT_EQ(m_hook.nCalls, 0);
    EXPECT_EQ(Body().rfind("POST /echo/hooked HTTP/1.1\r\n", 0), 0u);

    // A refusing hook stops the request with its text.
    request.nSize = sizeof(request);
    m_hook.pszRefusal = "refused by the provider";
    EXPECT_FALSE(Send(pCore, pConnect, &request));
    EXPECT_STREQ(m_szError, "refused by the provider");
    pCore->DeleteSSLConnect(pConnect);
}

// The probe and the request both go through the model's proxy, which the
// terminal identity names.
TEST_F(TcSSLConnectTest, RequestsGoThroughTheModelsProxy) {
    TradeHttpPeer peerProcess;
    ASSERT_TRUE(peerProcess.Start({"max=100,now=5"}));
    ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start({"http"}));
    CTcCliModel* pModel = Prepare({peerProcess.Port(0)});
    pModel->SetProxy(PROXYKIND_HTTP, "127.0.0.1", proxy.Port(0), FALSE, nullptr, nullptr, nullptr,
                     FALSE, nullptr);
    ISSLProviderCore* pCore = pModel;
    void* pConnect = Connect(pCore);
    SSL_REQUEST request = Request("/echo/proxied", nullptr, &RequestHook);
    ASSERT_TRUE(Send(pCore, pConnect, &request)) << m_szError;
    EXPECT_EQ(Body().rfind("POST /echo/proxied HTTP/1.1\r\n", 0), 0u);
    std::vector<std::string> records = proxy.Records(0);
    std::string target = "127.0.0.1:" + std::to_string(peerProcess.Port(0));
    ASSERT_EQ(records.size(), 2u);  // the probe's connection and the request's
    for (const std::string& record : records)
        EXPECT_NE(record.find(target), std::string::npos) << record;
    // Item 22 of the terminal identity: the proxy's server.
    std::vector<std::string> items;
    std::string terminal = m_hook.terminal + ";";
    for (size_t nAt = 0, nEnd; (nEnd = terminal.find(';', nAt)) != std::string::npos;
         nAt = nEnd + 1) {
        items.push_back(terminal.substr(nAt, nEnd - nAt));
    }
    ASSERT_EQ(items.size(), 29u);
    EXPECT_EQ(items[21], "127.0.0.1");
    EXPECT_EQ(items[25], "0");  // InternetPort
    pCore->DeleteSSLConnect(pConnect);
}

TEST_F(TcSSLConnectTest, FailuresAreReportedInTheCallersBuffer) {
    TradeHttpPeer peerProcess;
    ASSERT_TRUE(peerProcess.Start({"max=100,now=5", "closed"}));
    CTcCliModel* pModel = Prepare({peerProcess.Port(0)});
    ISSLProviderCore* pCore = pModel;
    void* pConnect = Connect(pCore);
    SSL_REQUEST request = Request("/echo/size", "x");
    ASSERT_TRUE(Send(pCore, pConnect, &request)) << m_szError;
    const DWORD nEcho = m_response.nBodyLength;

    // A body exactly as long as the buffer, or no response record.
    EXPECT_FALSE(Send(pCore, pConnect, &request, nEcho));
    EXPECT_STREQ(m_szError, "Bad response pointer or size");
    ASSERT_TRUE(Send(pCore, pConnect, &request, nEcho + 1)) << m_szError;
    EXPECT_EQ(m_response.nBodyLength, nEcho);
    m_szError[0] = '\0';
    EXPECT_FALSE(pCore->PreSSLRequest(pConnect, &request, 5, nullptr, m_szError, 8));
    EXPECT_STREQ(m_szError, "Bad res");  // cut to the buffer

    // A group the model does not know; a group whose only site never
    // answers the probe and that never had a chosen site.
    ASSERT_TRUE(pModel->AddGroup(kSslGroup + 1, "closed", 0, nullptr, 0, 0));
    TcSiteRecord closed;
    closed.dwSiteID = 1;
    std::snprintf(closed.szAddress, sizeof(closed.szAddress), "127.0.0.1");
    closed.wPort = peerProcess.Port(1);
    ASSERT_TRUE(pModel->AddSite(kSslGroup + 1, closed));
    for (int nGroup : {kSslGroup + 1, kSslGroup + 2}) {
        clibTextParam text;
        clibInitTextParam(&text);
        ASSERT_TRUE(pCore->SetSSLConnectTarget(pConnect, nGroup, &text, nullptr, 0));
        EXPECT_FALSE(Send(pCore, pConnect, &request)) << nGroup;
        EXPECT_STREQ(m_szError, kTcTextConnectFailed) << nGroup;
    }
    pCore->DeleteSSLConnect(pConnect);
}

TEST_F(TcSSLConnectTest, SitesClientsAndTheChosenSite) {
    CTcCliModel* pModel = Prepare({7001, 7002, 7003});
    ISSLProviderCore* pCore = pModel;
    char szAddress[16];
    WORD wPort = 0;
    EXPECT_TRUE(pCore->GetSite(kSslGroup, 2, szAddress, sizeof(szAddress), &wPort));
    EXPECT_STREQ(szAddress, "127.0.0.1");
    EXPECT_EQ(wPort, 7003);
    EXPECT_TRUE(pCore->GetSite(kSslGroup, 0, szAddress, 4, &wPort));
    EXPECT_STREQ(szAddress, "127");
    EXPECT_FALSE(pCore->GetSite(kSslGroup, 3, szAddress, sizeof(szAddress), &wPort));
    EXPECT_FALSE(pCore->GetSite(kSslGroup, -1, szAddress, sizeof(szAddress), &wPort));
    EXPECT_FALSE(pCore->GetSite(kSslGroup + 1, 0, szAddress, sizeof(szAddress), &wPort));

    // A chosen site that left the list gives the first site; the chosen one
    // itself when it is there.
    TcSiteRecord site;
    ASSERT_TRUE(pModel->SetChosenSite(kSslGroup, 99));
    ASSERT_TRUE(
        pModel->FindNearSite(kSslGroup, nullptr, nullptr, &site, 0, m_szError, sizeof(m_szError)));
    EXPECT_EQ(site.dwSiteID, 1u);
    ASSERT_TRUE(pModel->SetChosenSite(kSslGroup, 3));
    ASSERT_TRUE(
        pModel->FindNearSite(kSslGroup, nullptr, nullptr, &site, 0, m_szError, sizeof(m_szError)));
    EXPECT_EQ(site.wPort, 7003);

    // A client target takes the client's channel text; none, none.
    void* pConnect = pCore->NewSSLConnect();
    CTcClient* pClient = pModel->CreateClient(0);
    EXPECT_FALSE(pCore->SetSSLConnectClient(pConnect, kSslGroup, pClient, nullptr, 0));
    EXPECT_FALSE(pCore->SetSSLConnectClient(pConnect, kSslGroup, nullptr, nullptr, 0));
    pClient->SetChannelText("channel-of-client");
    ASSERT_TRUE(pCore->SetSSLConnectClient(pConnect, kSslGroup, pClient, nullptr, 0));
    auto* pObject = static_cast<CTcCliModel::CSSLConnect*>(pConnect);
    EXPECT_EQ(pObject->nTarget, 1);
    EXPECT_EQ(pObject->nGroupID, kSslGroup);
    EXPECT_STREQ(pObject->text.szText, "channel-of-client");
    pCore->ResetSSLConnect(pConnect);
    EXPECT_EQ(pObject->nTarget, 0);
    EXPECT_EQ(pObject->nGroupID, -1);
    EXPECT_STREQ(pObject->text.szText, "");
    pCore->DeleteSSLConnect(pConnect);
    pCore->DeleteSSLConnect(nullptr);
    pModel->ReleaseClient(pClient);

    // The installation identifier stays the same within the model.
    char szId[64] = "", szAgain[64] = "";
    ASSERT_TRUE(pCore->GetInstallId(szId, sizeof(szId)));
    ASSERT_TRUE(pCore->GetInstallId(szAgain, sizeof(szAgain)));
    EXPECT_EQ(std::strlen(szId), 36u);
    EXPECT_STREQ(szId, szAgain);
}

}  // namespace
