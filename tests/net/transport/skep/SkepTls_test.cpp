// The TLS provider behind the session peer, against tls_peer with
// certificates made at test time.
#include "net/transport/skep/SkepTls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/transport/skep/SkepPeer.h"
#include "tests/net/support/LoopbackNames.h"
#include "tests/net/support/TestEngine.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestCerts.h"

namespace {

// Each value is the index of a listener in the helper and must keep the order of the names in
// SetUpTestSuite. OTHERNAME is 3, so its certificate and key are arguments 6 and 7.
enum { GOOD, UNTRUSTED, EXPIRED, OTHERNAME };

// The certificates and the helper process are made once and shared. Each test gets its own
// provider and model, so switching checks off or removing the provider does not carry over to the
// next test.
class SkepTlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pDir = new ScratchDir();
        // The files have to exist before the helper starts, since their paths are its arguments.
        ASSERT_TRUE(TestCerts::Make(s_pDir->Path()));
        std::vector<std::string> args;
        for (const char* pszName : {"good", "untrusted", "expired", "othername"}) {
            args.push_back(*s_pDir / (std::string(pszName) + ".pem"));
            args.push_back(*s_pDir / (std::string(pszName) + ".key"));
        }
        s_pServer = new PeerProcess();
        ASSERT_TRUE(s_pServer->Start(QIM_TLS_PEER, args));
    }
    static void TearDownTestSuite() {
        // The helper goes before the directory that holds its certificate and key files.
        delete s_pServer;
        delete s_pDir;
        s_pServer = nullptr;
        s_pDir = nullptr;
    }
    void SetUp() override {
        // Trust is limited to the test authority in ca.pem, so the outcome of the checks does not
        // depend on the certificates installed on the machine.
        ASSERT_TRUE(m_provider.SetTrustStore((*s_pDir / "ca.pem").c_str()));
        m_pModel = std::make_unique<TestModel>(m_resources.Get(), 2);
        m_pModel->Get()->InstallSSLProvider(&m_provider);
        m_pCaller = new CTestRecorder();
    }
    void TearDown() override {
        // The model and then the peers go here, before the members are destroyed, so the provider
        // is still there while sessions are taken down.
        m_pModel.reset();
        for (CTestPeer* pPeer : m_peers)
            pPeer->Release(nullptr, 0);
        m_pCaller->DelRefCaller();
    }
    CTestPeer* NewPeer() {
        m_peers.push_back(new CTestPeer(m_pModel->Get()));
        return m_peers.back();
    }
    // Waits up to about ten seconds for one more connect delivery than before and returns a blank
    // one if none comes. SKEPS_DONE means only that the connection was made: the certificate is
    // judged later, so a refused one still gives a successful result here.
    TestDelivery Connect(CTestPeer* pPeer, int nListener, const char* pszSite,
                         const char* pszHost = "127.0.0.1") {
        size_t nBefore = m_pCaller->OfKind(SKEPK_CONNECT).size();
        EXPECT_TRUE(pPeer->Connect(pszSite, pszHost, s_pServer->Port(nListener), kSkepConnSsl,
                                   nullptr, nullptr, nullptr, 0, m_pCaller));
        for (int i = 0; i < 2000 && m_pCaller->OfKind(SKEPK_CONNECT).size() <= nBefore; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<TestDelivery> all = m_pCaller->OfKind(SKEPK_CONNECT);
        return all.size() > nBefore ? all.back() : TestDelivery();
    }
    // Sends one plain request and returns its first delivery, or a blank one if the request could
    // not be made or nothing arrived.
    TestDelivery Request(CTestPeer* pPeer, const std::string& body) {
        SKEP_TRANSACTION* pTrans = pPeer->MakeRequest(body);
        if (pTrans == nullptr) return TestDelivery();
        DWORD nId = pTrans->nTransId;
        pPeer->SendRequest(pTrans, m_pCaller);
        EXPECT_TRUE(m_pCaller->WaitForId(nId));
        std::vector<TestDelivery> all = m_pCaller->ForId(nId);
        return all.empty() ? TestDelivery() : all.front();
    }

    static ScratchDir* s_pDir;
    static PeerProcess* s_pServer;
    LoopbackNames m_names;
    TestLanguagePack m_pack;
    TestResources m_resources;
    CTlsProvider m_provider;  // outlives the model's peers
    std::unique_ptr<TestModel> m_pModel;
    CTestRecorder* m_pCaller = nullptr;
    std::vector<CTestPeer*> m_peers;
};

ScratchDir* SkepTlsTest::s_pDir = nullptr;
PeerProcess* SkepTlsTest::s_pServer = nullptr;

TEST_F(SkepTlsTest, RequestsAndAnswersTravelThroughTheSession) {
    struct Case {
        const char* pszSite;
        const char* pszHost;
    };
    // The address is checked as an address; a site name as a name.
    for (const Case& c :
         {Case{"", "127.0.0.1"}, Case{"localhost", "127.0.0.1"}, Case{"", "localhost"}}) {
        SCOPED_TRACE(c.pszHost);
        CTestPeer* pPeer = NewPeer();
        TestDelivery connected = Connect(pPeer, GOOD, c.pszSite, c.pszHost);
        ASSERT_EQ(connected.nState, static_cast<DWORD>(SKEPS_DONE));
        // The model's total runs on across the three peers, so each case measures from its own
        // start. The bodies are 8, 8 and 300000 bytes, 300016 together, and the total sent must
        // exceed that.
        uint64_t nSentBefore = m_pModel->Get()->GetTotalSent();
        // A TLS record holds at most 16384 bytes of data, so this body needs at least 19 records
        // each way and tests that they are joined again correctly.
        std::string big(300000, 'b');
        for (const std::string& body : {std::string("echo one"), std::string("echo two"), big}) {
            TestDelivery d = Request(pPeer, body);
            EXPECT_EQ(d.nState, static_cast<DWORD>(SKEPS_DONE)) << d.strErrText;
            EXPECT_EQ(FirstAnswerBody(d), body);
        }
        // Handshake records and record framing went out beside the requests
        // (the last send's completion may be counted after the echo arrived).
        EXPECT_TRUE(WaitUntil(
            [&] { return m_pModel->Get()->GetTotalSent() - nSentBefore > big.size() + 16; }));
        EXPECT_EQ(pPeer->GetState(), SKEPPEER_CONNECTED);
    }
}

TEST_F(SkepTlsTest, RefusedCertificatesBreakTheConnectionBeforeAnyRequest) {
    struct Case {
        int nListener;
        const char* pszSite;
        const char* pszWhy;
    };
    // OTHERNAME appears twice because an empty site has the host address checked, while a given
    // site is checked as a name. The two mismatches have different texts.
    const Case cases[] = {
        {UNTRUSTED, "", "unable to get local issuer certificate"},
        {EXPIRED, "", "certificate has expired"},
        {OTHERNAME, "", "IP address mismatch"},
        {OTHERNAME, "localhost", "hostname mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhy);
        CTestPeer* pPeer = NewPeer();
        ASSERT_EQ(Connect(pPeer, c.nListener, c.pszSite).nState, static_cast<DWORD>(SKEPS_DONE));
        // Sent before or after the handshake failed, the request never
        // goes out: it fails with the session's error or finds the peer gone.
        TestDelivery d = Request(pPeer, "echo secret request");
        EXPECT_EQ(d.nState, static_cast<DWORD>(SKEPS_FAILED_SENDING));
        EXPECT_TRUE(d.nErrCode == kTlsErrorBase + 134 || d.nErrCode == SKEPC_NOT_CONNECTED)
            << d.nErrCode;
        EXPECT_TRUE(d.answers.empty());
        // The break is reported apart from the request's own failure and may come after it, so it
        // is polled for about five seconds.
        for (int i = 0; i < 1000 && pPeer->Own()->OfKind(SKEPK_ESTABLISHED).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(pPeer->Own()->OfKind(SKEPK_ESTABLISHED).size(), 1u);
        TestDelivery broken = pPeer->Own()->OfKind(SKEPK_ESTABLISHED).front();
        EXPECT_EQ(broken.nErrType, static_cast<DWORD>(SKEPE_SESSION));
        EXPECT_EQ(broken.nErrCode, static_cast<DWORD>(kTlsErrorBase + 134));
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix. The reason for the refusal follows it in the same text.
        EXPECT_EQ(broken.strErrText.rfind("SSLError=134 ", 0), 0u) << broken.strErrText;
        EXPECT_NE(broken.strErrText.find(c.pszWhy), std::string::npos) << broken.strErrText;
        char szText[512];
        // From the code alone only the number can be rebuilt, so this text lacks the reason that
        // the delivery carried.
        pPeer->ErrorText(SKEPE_SESSION, broken.nErrCode, nullptr, szText, sizeof(szText));
        EXPECT_STREQ(szText, "SSLError=134");
        EXPECT_EQ(pPeer->GetState(), SKEPPEER_BROKEN);
    }
}

TEST_F(SkepTlsTest, ChecksGoOffOnlyWhenSwitchedOff) {
    // The change is made on the provider already installed and before the peer connects. The same
    // listener is refused in the test above, so the answer shows that the switch made the
    // difference.
    m_provider.SetVerify(FALSE);
    CTestPeer* pPeer = NewPeer();
    ASSERT_EQ(Connect(pPeer, UNTRUSTED, "").nState, static_cast<DWORD>(SKEPS_DONE));
    EXPECT_EQ(FirstAnswerBody(Request(pPeer, "echo unchecked")), "echo unchecked");
}

TEST_F(SkepTlsTest, ABareModelSupportsNoSsl) {
    // Takes out the provider that SetUp installed. The good listener is used below, so the failure
    // cannot come from a certificate.
    m_pModel->Get()->InstallSSLProvider(nullptr);
    CTestPeer* pPeer = NewPeer();
    TestDelivery d = Connect(pPeer, GOOD, "");
    EXPECT_EQ(d.nState, static_cast<DWORD>(SKEPS_FAILED_SENDING));
    EXPECT_EQ(d.nErrCode, static_cast<DWORD>(SKEPC_NO_SSL_SESSION));
    EXPECT_EQ(d.strErrText, "ssl not support");
    // The model must still hand back a provider object after null was installed, as it is used
    // here without a check. That object has no error text, hence the length 0.
    EXPECT_EQ(m_pModel->Get()->GetSSLProvider()->GetLastErrorText(nullptr, 0), 0);
}

}  // namespace
