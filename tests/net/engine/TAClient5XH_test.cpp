// Trading over HTTP against trade_http_peer: the load query, key parameters,
// key exchange, trading calls and heartbeats as they travel, the session id
// moving between answers, client and connection, the server-key pin, and the
// peer's faults as failures of the step they hit.
#include "net/engine/families/TAClient5XH.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "crypto/pki/Pki.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAErrors.h"
#include "tests/net/engine/JobFields.h"
#include "tests/support/KeyedPeer.h"
#include "tests/support/PlainSocket.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TradeHttpPeer.h"

using qim::verav::IClient;
using qim::verav::IJob;
using qim::verav::IJobQueue;
using namespace jobfields;

namespace {

const char kTextUnsupported[] = "\xca\xfd\xbe\xdd\xb0\xfc\xb2\xbb\xd6\xa7\xb3\xd6";  // 数据包不支持
const char kTextTouchFailed[] = "SSLTouch\xb4\xed\xce\xf3";  // SSLTouch错误
constexpr uint64_t kPeerFirstSession = 0x1122334455667788ULL;

std::string Hex(const std::string& s) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string HttpKeyText() {
    char sz[64];
    TAGetHttpDesKeyText(sz, sizeof(sz));
    return sz;
}

// The server pair the peer hands out for key type 0, made before the peer.
peer::KeyPair ServerPair() {
    peer::KeyPair pair;
    peer::LoadOrMakeKeyPair(KeyedPeer::KeyFolder(), "http_server_0", 0,
                            PkiSizeTableOf(0).nDefaultIndex, &pair);
    return pair;
}

std::string Md5Hex(const std::string& data) {
    unsigned char ab[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), ab, &n, EVP_md5(), nullptr);
    return Hex(std::string(reinterpret_cast<char*>(ab), n));
}

// One peer request as recorded: path, binary header and plain body (hex).
struct Recorded {
    std::string path, header, body, head;
};

// An engine with one cluster per trade_http_peer listener (cluster i + 1 on
// listener i, with the listener's extra cluster attributes) and a "CT_5XH"
// client on the first.
class Http5XHTest : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& scripts = {"max=1,now=1"},
               const std::vector<std::string>& clusterExtras = {},
               const std::string& engineExtra = "") {
        ASSERT_FALSE(KeyedPeer::KeyFolder().empty());
        ASSERT_GT(ServerPair().nPublic, 0);
        m_pPeer = std::make_unique<TradeHttpPeer>();
        ASSERT_TRUE(m_pPeer->Start(
            scripts, {"--keys=" + KeyedPeer::KeyFolder(), "--des-key=" + HttpKeyText()}));
        std::string config = "<TAEngine>" + engineExtra + "<ClusterGroup>";
        for (size_t i = 0; i < scripts.size(); ++i) {
            config += "<Cluster ID=\"" + std::to_string(i + 1) + "\"" +
                      (i < clusterExtras.size() ? clusterExtras[i] : "") +
                      "><Host ID=\"1\" Name=\"http\" Addr=\"127.0.0.1\" Port=\"" +
                      std::to_string(m_pPeer->Port(i)) + "\"/></Cluster>";
        }
        config += "</ClusterGroup></TAEngine>";
        m_pFacade =
            CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
        ASSERT_NE(m_pFacade, nullptr);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        UseListener(0);
    }
    // A fresh client on the listener's cluster in place of the current one.
    void UseListener(size_t nListener) {
        if (m_pClient != nullptr) m_pClient->Release();
        m_pClient = m_pFacade->CreateClient("CT_5XH", static_cast<int>(nListener) + 1);
        ASSERT_NE(m_pClient, nullptr);
        m_pHttp = dynamic_cast<CTAClient5XH*>(m_pClient);
        ASSERT_NE(m_pHttp, nullptr);
        m_nListener = nListener;
    }
    void TearDown() override {
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        if (m_pFacade != nullptr) {
            m_pFacade->ShutDown(5);
            m_pFacade->ClearupEx();
            DrainDefault();
            m_pFacade->Release();
        }
        if (m_pPeer != nullptr) m_pPeer->Stop();
    }
    void DrainDefault() { ReleaseQueuedJobs(m_pFacade->QueryJobQueue(nullptr)); }
    IJob* Run(const char* pszClass, const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, pszClass, 0, 0, nullptr, m_pSync);
        EXPECT_NE(pJob, nullptr) << pszClass;
        if (pJob == nullptr) return nullptr;
        if (setup) setup(pJob);
        pJob->Execute();
        return pJob;
    }
    // Runs a job; its error type, code and text as one text for messages.
    std::string Outcome(const char* pszClass, const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = Run(pszClass, setup);
        if (pJob == nullptr) return "no job";
        std::string s = std::to_string(ErrType(pJob)) + "/" + std::to_string(ErrCode(pJob)) + "/" +
                        ErrText(pJob);
        pJob->Release();
        return s;
    }
    IJob* Call(int nType, int nID, const std::string& request) {
        return Run("CTAJob_5xHttp", [&](IJob* p) {
            p->Set("FuncType", nType);
            p->Set("FuncID", nID);
            if (!request.empty()) p->Set("Body", request.data(), static_cast<int>(request.size()));
        });
    }
    std::vector<Recorded> Records() {
        std::vector<Recorded> out;
        const std::string text = PlainSocket::Connect(m_pPeer->RecordPort()).RecvAll();
        size_t nAt = 0;
        while (nAt < text.size()) {
            size_t nEnd = text.find('\n', nAt);
            if (nEnd == std::string::npos) nEnd = text.size();
            const std::string line = text.substr(nAt, nEnd - nAt);
            nAt = nEnd + 1;
            size_t nPost = line.find(" POST ");
            if (nPost == std::string::npos || line.substr(0, nPost) != std::to_string(m_nListener))
                continue;
            size_t nH = line.find(" H="), nB = line.find(" B="), nA = line.find(" A=");
            out.push_back({line.substr(nPost + 6, nH - nPost - 6), line.substr(nH + 3, nB - nH - 3),
                           line.substr(nB + 3, nA - nB - 3), line.substr(nA + 3)});
        }
        return out;
    }
    // The failed heartbeat's report from the default queue, or null. The
    // report is posted while the heartbeat's answer is read, before the
    // heartbeat job completes.
    IJob* KeepAliveReport() {
        IJobQueue* pDefault = m_pFacade->QueryJobQueue(nullptr);
        for (;;) {
            int nError = 0;
            IJob* pJob = pDefault->GetQueuedCompletionJob(0, &nError);
            if (pJob == nullptr) return nullptr;
            const char* pszClass = nullptr;
            pJob->Get("ObjClsName", &pszClass);
            if (pszClass != nullptr && std::string(pszClass) == "CTAJob_5xhKeepAlive") return pJob;
            pJob->Release();
        }
    }
    bool WaitForClosed() {
        IJobQueue* pDefault = m_pFacade->QueryJobQueue(nullptr);
        for (int i = 0; i < 20; ++i) {
            int nError = 0;
            IJob* pJob = pDefault->GetQueuedCompletionJob(250, &nError);
            if (pJob == nullptr) continue;
            const char* pszClass = nullptr;
            pJob->Get("ObjClsName", &pszClass);
            bool bClosed = pszClass != nullptr && std::string(pszClass) == "CTAJob_Closed";
            pJob->Release();
            if (bClosed) return true;
        }
        return false;
    }
    // Open, touch and shake; false with a failure recorded.
    void Session() {
        ASSERT_EQ(Outcome("CTAJob_Open"), "0/0/");
        ASSERT_EQ(Outcome("CTAJob_5xhSSLTouch"), "0/0/");
        ASSERT_EQ(Outcome("CTAJob_5xhSSLShake"), "0/0/");
        ASSERT_TRUE(m_pHttp->IsSecured());
    }

    std::unique_ptr<TradeHttpPeer> m_pPeer;
    qim::verav::IEngine* m_pFacade = nullptr;
    IJobQueue* m_pSync = nullptr;
    IClient* m_pClient = nullptr;
    CTAClient5XH* m_pHttp = nullptr;
    size_t m_nListener = 0;
};

// The 20-byte header as the client writes it, in hex.
std::string HeaderHex(const std::string& transHex, uint64_t nSession, char chSep = '|') {
    std::string session;
    for (int i = 0; i < 8; ++i)
        session += static_cast<char>(nSession >> (8 * i));
    return "0001000100" + transHex + Hex(session) + Hex(std::string(1, chSep)) + "0000";
}

TEST_F(Http5XHTest, RunsTheWholeSessionByteExact) {
    Start();
    Session();
    const std::string request = "account=12345&amount=16777217";
    IJob* pCall = Call(2, 1100, request);
    ASSERT_EQ(ErrType(pCall), 0) << ErrText(pCall);
    EXPECT_EQ(BodyOf(pCall), "0|FUNCID=1100|FUNCTYPE=2&FUNCID=1100&BRANCHID=1&" + request);
    uint64_t nJobSession = 0, nClientSession = 0;
    pCall->Get("SessionID", &nJobSession);
    m_pClient->Get("SessionID", &nClientSession);
    EXPECT_EQ(nJobSession, kPeerFirstSession);
    EXPECT_EQ(nClientSession, kPeerFirstSession);
    pCall->Release();

    // The address texts join the query without names of their own.
    m_pClient->Set("HttpReqIP", "10.1.2.3");
    IJob* pSecond = Call(2, 1101, "x=1");
    ASSERT_EQ(ErrType(pSecond), 0) << ErrText(pSecond);
    pSecond->Release();
    IJob* pBeat = Run("CTAJob_HeartBeat");
    EXPECT_EQ(ErrType(pBeat), 0) << ErrText(pBeat);
    pBeat->Release();

    const std::vector<Recorded> records = Records();
    ASSERT_EQ(records.size(), 6u);
    const char* const kPaths[] = {"/Session.dll?CMD=sslbalance",
                                  "/Session.dll?CMD=ssltouch",
                                  "/Session.dll?CMD=sslshake",
                                  "/Trade.dll?",
                                  "/Trade.dll?",
                                  "/Trade.dll?FUNCTYPE=0&FUNCID=0"};
    const uint64_t kSessions[] = {0, 0, 0, 0, kPeerFirstSession, kPeerFirstSession + 1};
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].path, kPaths[i]);
        ASSERT_EQ(records[i].header.size(), 40u);
        EXPECT_EQ(records[i].header, HeaderHex(records[i].header.substr(10, 8), kSessions[i]));
    }
    EXPECT_EQ(records[0].body, "");
    EXPECT_EQ(records[1].body, "");
    // The key-exchange text under the family's key, zero-padded to 24-byte units.
    EXPECT_EQ(records[2].body.rfind(Hex("skey="), 0), 0u);
    EXPECT_EQ(records[2].body.size() % 48, 0u);
    // A call under the session key: query, request text, zeros to 24-byte units.
    std::string plain = "FUNCTYPE=2&FUNCID=1100&BRANCHID=1&" + request;
    plain.resize((plain.size() + 23) / 24 * 24, '\0');
    EXPECT_EQ(records[3].body, Hex(plain));
    std::string second = "FUNCTYPE=2&FUNCID=1101&BRANCHID=1&10.1.2.3&x=1";
    second.resize((second.size() + 23) / 24 * 24, '\0');
    EXPECT_EQ(records[4].body, Hex(second));
    EXPECT_EQ(records[5].body, "");
    // Every head names the path, the host and port, keep-alive and the length.
    for (const Recorded& r : records) {
        EXPECT_EQ(r.head, Hex("POST " + r.path +
                              " HTTP/1.1\r\nHOST:127.0.0.1:" + std::to_string(m_pPeer->Port()) +
                              "\r\nConnection:Keep-Alive\r\nContent-Length:" +
                              std::to_string(20 + r.body.size() / 2) + "\r\n\r\n"));
    }
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Base64Of(const std::string& data) {
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// A whole session with the engine log at level 5: no key text, server key,
// key-exchange text, session key or trading request in it, in clear or in hex.
TEST_F(Http5XHTest, LogsNoKeyMaterialNorRequests) {
    ScratchDir dir;
    const std::string log = dir / "engine.log";
    const std::string secret = "password=s3cret-call";
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            Start({"max=1,now=1"}, {},
                  "<Log On=\"1\" Level=\"5\" Flush=\"1\" Path=\"" + log + "\"/>");
            bool bOk = Outcome("CTAJob_Open") == "0/0/" &&
                       Outcome("CTAJob_5xhSSLTouch") == "0/0/" &&
                       Outcome("CTAJob_5xhSSLShake") == "0/0/";
            IJob* pCall = Call(2, 9, secret);
            bOk = bOk && ErrType(pCall) == 0;
            pCall->Release();
            bOk = bOk && Outcome("CTAJob_HeartBeat") == "0/0/";
            TearDown();
            const std::string data = ScratchDir::Read(log);
            const std::string key = Base64Of(ServerPair().PublicBlob()).substr(0, 40);
            for (const std::string& banned :
                 {HttpKeyText(), key, std::string("skey="), std::string("Key="), secret}) {
                if (data.find(banned) != std::string::npos ||
                    data.find(Upper(Hex(banned))) != std::string::npos) {
                    bOk = false;
                }
            }
            std::_Exit(bOk && data.find("CTAClient5XH()") != std::string::npos ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Http5XHHead, FormatsHostConnectionAndLength) {
    struct Case {
        const char* pszHost;
        WORD wPort;
        bool bKeepAlive;
        const char* pszExpected;
    } const cases[] = {
        {"::1", 7708, true,
         "POST /p "
         "HTTP/1.1\r\nHOST:[::1]:7708\r\nConnection:Keep-Alive\r\nContent-Length:44\r\n\r\n"},
        {"127.0.0.1", 80, false,
         "POST /p HTTP/1.1\r\nHOST:127.0.0.1:80\r\nConnection:Close\r\nContent-Length:44\r\n\r\n"},
        {"trade.example", 443, true,
         "POST /p HTTP/1.1\r\nHOST:trade.example:443\r\nConnection:Keep-Alive\r\nContent-Length:44"
         "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        char sz[256];
        int n =
            CTAClient5XH::FormatHead(sz, sizeof(sz), "/p", c.pszHost, c.wPort, c.bKeepAlive, 44);
        EXPECT_EQ(std::string(sz, n > 0 ? static_cast<size_t>(n) : 0), c.pszExpected);
    }
    // A head that does not fit reports its whole length.
    char szSmall[16];
    EXPECT_GT(CTAClient5XH::FormatHead(szSmall, sizeof(szSmall), "/p", "::1", 1, true, 20), 15);
}

TEST_F(Http5XHTest, SessionIdReturnsToZeroWithTheConnection) {
    Start({"fault=call-close"});
    Session();
    IJob* pCall = Call(2, 7, "a=1");
    ASSERT_EQ(ErrType(pCall), 0) << ErrText(pCall);
    pCall->Release();
    // The peer closes after this answer; the client forgets the session.
    ASSERT_TRUE(WaitForClosed());
    EXPECT_EQ(m_pHttp->GetSessionID(), 0u);
    EXPECT_FALSE(m_pHttp->IsSecured());
    // The next connection starts with id 0 (the peer refuses any other).
    ASSERT_EQ(Outcome("CTAJob_Open"), "0/0/");
    EXPECT_EQ(Outcome("CTAJob_5xhSSLTouch"), "0/0/");
    const std::vector<Recorded> records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().header.substr(18, 16), std::string(16, '0'));
}

TEST_F(Http5XHTest, TheServerKeyPinDecidesWhichKeyIsTaken) {
    const std::string pin = Md5Hex(ServerPair().PublicBlob());
    struct Case {
        const char* pszName;
        std::string clientPin;
        std::string clusterPin;
        std::string outcome;
    };
    const std::string wrong(32, 'a');
    const Case cases[] = {
        {"no pin: any key", "", "", "0/0/"},
        {"client pin matches", pin, "", "0/0/"},
        {"client pin differs", wrong, "", std::string("4/10014/") + kTextTouchFailed},
        {"cluster pin matches", "", pin, "0/0/"},
        {"cluster pin differs", "", wrong, std::string("4/10014/") + kTextTouchFailed},
        {"client pin over cluster pin", pin, wrong, "0/0/"},
    };
    std::vector<std::string> scripts, clusters;
    for (const Case& c : cases) {
        scripts.push_back("max=1,now=1");
        clusters.push_back(c.clusterPin.empty() ? "" : " ServerKeyPin=\"" + c.clusterPin + "\"");
    }
    Start(scripts, clusters);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pszName);
        UseListener(i);
        if (!c.clientPin.empty()) m_pClient->Set("ServerKeyPin", c.clientPin.c_str());
        ASSERT_EQ(Outcome("CTAJob_Open"), "0/0/");
        EXPECT_EQ(Outcome("CTAJob_5xhSSLTouch"), c.outcome);
        if (c.outcome == "0/0/") {
            EXPECT_EQ(Outcome("CTAJob_5xhSSLShake"), "0/0/");
        }
    }
}

TEST_F(Http5XHTest, HeartBeatFailuresReachTheCoreAsReports) {
    std::string big = "E|-9|";
    while (big.size() < 8192)
        big += "word and blank ";
    struct Case {
        const char* pszFault;
        int nCode;
        std::string text;
    } const cases[] = {
        {"fault=beat-byte0", kTACodeMalformed, "Alive"},
        {"fault=beat-error", 12, "beat refused, try later"},
        {"fault=beat-bigmsg", -9, big.substr(5, 1023)},
    };
    std::vector<std::string> scripts;
    for (const Case& c : cases)
        scripts.push_back(c.pszFault);
    Start(scripts);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pszFault);
        UseListener(i);
        ASSERT_EQ(Outcome("CTAJob_Open"), "0/0/");
        IJob* pBeat = Run("CTAJob_HeartBeat");
        EXPECT_EQ(ErrType(pBeat), 0);
        pBeat->Release();
        IJob* pReport = KeepAliveReport();
        ASSERT_NE(pReport, nullptr);
        EXPECT_EQ(ErrType(pReport), 0);
        EXPECT_EQ(ErrCode(pReport), c.nCode);
        EXPECT_EQ(ErrText(pReport), c.text);
        pReport->Release();
    }
}

TEST_F(Http5XHTest, PeerFaultsFailTheStepTheyHit) {
    struct Case {
        const char* pszScript;
        int nStage;           // 0 open, 1 touch, 2 shake, 3 call
        std::string outcome;  // empty: only a failure of the open is checked
    };
    const std::string malformed = std::string("4/10014/") + kTATextMalformed;
    const Case cases[] = {
        {"fault=balance-byte0", 0, ""},
        {"fault=balance-byte3", 0, ""},
        {"fault=balance-short", 0, ""},
        {"fault=touch-byte0", 1, "4/10014/\x01\x01"},
        {"fault=touch-byte3", 1, std::string("4/10014/") + kTextUnsupported},
        {"fault=touch-short", 1, malformed},
        {"fault=touch-code", 1, std::string("4/10014/") + kTextTouchFailed},
        {"fault=touch-badkey", 1, malformed},
        {"fault=touch-nokey", 1, malformed},
        {"fault=shake-error", 2, "4/-7/shake refused here"},
        {"fault=shake-badkey", 2, malformed},
        {"fault=shake-byte3", 2, std::string("4/10014/") + kTextUnsupported},
        {"fault=call-byte0", 3, "4/10014/\x01\x01"},
        {"fault=call-short", 3, malformed},
        {"fault=call-plain", 3, "0/0/"},
        {"max=1,now=1", 4, "4/-100/refused|by peer"},
    };
    std::vector<std::string> scripts;
    for (const Case& c : cases)
        scripts.push_back(c.pszScript);
    Start(scripts);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pszScript);
        UseListener(i);
        if (c.nStage == 0) {
            IJob* pOpen = Run("CTAJob_Open");
            EXPECT_NE(ErrType(pOpen), 0);
            pOpen->Release();
            continue;
        }
        ASSERT_EQ(Outcome("CTAJob_Open"), "0/0/");
        const char* const kSteps[] = {"CTAJob_5xhSSLTouch", "CTAJob_5xhSSLShake"};
        for (int i = 1; i < c.nStage && i <= 2; ++i)
            ASSERT_EQ(Outcome(kSteps[i - 1]), "0/0/");
        if (c.nStage <= 2) {
            EXPECT_EQ(Outcome(kSteps[c.nStage - 1]), c.outcome);
            if (c.nStage == 2) {
                EXPECT_FALSE(m_pHttp->IsSecured());
            }
            continue;
        }
        ASSERT_EQ(Outcome("CTAJob_5xhSSLTouch"), "0/0/");
        ASSERT_EQ(Outcome("CTAJob_5xhSSLShake"), "0/0/");
        EXPECT_EQ(Outcome("CTAJob_5xHttp",
                          [&](IJob* p) {
                              p->Set("FuncType", 2);
                              p->Set("FuncID", c.nStage == 4 ? 1 : 5);
                              p->Set("Body", "q=1", 3);
                          }),
                  c.outcome);
    }
}

// With the engine's load switch off the load query is the plain heartbeat
// path and whatever it answers leaves the host good, keyed with the family's
// key text all the same.
TEST_F(Http5XHTest, LoadSwitchOffTakesAnyAnswer) {
    Start({"fault=balance-byte0"}, {}, "<Balance SSLBalance=\"0\"/>");
    ASSERT_EQ(Outcome("CTAJob_Open"), "0/0/");
    IJob* pCall = Call(2, 3, "q=1");
    EXPECT_EQ(ErrType(pCall), 0) << ErrText(pCall);
    pCall->Release();
    const std::vector<Recorded> records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().path, "/Trade.dll?FUNCTYPE=0&FUNCID=0");
}

TEST_F(Http5XHTest, RequestsThatCannotBeMadeFailBeforeSending) {
    Start();
    // A job of the family on a client of another family.
    IClient* pInet = m_pFacade->CreateClient("CT_INET", 1);
    ASSERT_NE(pInet, nullptr);
    IJob* pWrong = m_pFacade->CreateJob(pInet, "CTAJob_5xhSSLTouch", 0, 0, nullptr, m_pSync);
    ASSERT_NE(pWrong, nullptr);
    pWrong->Execute();
    EXPECT_NE(ErrType(pWrong), 0);
    pWrong->Release();
    pInet->Release();

    ASSERT_EQ(Outcome("CTAJob_Open"), "0/0/");
    // A call without request text.
    IJob* pEmpty = Call(2, 5, "");
    EXPECT_EQ(ErrType(pEmpty), kTAErrClient);
    EXPECT_EQ(ErrCode(pEmpty), kTACodeTooLarge);
    pEmpty->Release();
    // The separator follows every request; a load answer read with another
    // separator is no load at all, a heartbeat answer still is good.
    m_pClient->Set("Separator", static_cast<int>(','));
    IJob* pBeat = Run("CTAJob_HeartBeat");
    EXPECT_EQ(ErrType(pBeat), 0);
    pBeat->Release();
    EXPECT_EQ(KeepAliveReport(), nullptr);
    const std::vector<Recorded> records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().header.substr(34, 2), "2c");
}

TEST(Http5XHClient, GetsCopyTextsWithoutTerminator) {
    const std::string config =
        "<TAEngine><ClusterGroup><Cluster ID=\"1\"/></ClusterGroup></TAEngine>";
    qim::verav::IEngine* pFacade =
        CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
    ASSERT_NE(pFacade, nullptr);
    IClient* pClient = pFacade->CreateClient("CT_5XH", 1);
    ASSERT_NE(pClient, nullptr);
    pClient->Set("HttpReqIP", "0123456789");
    char sz[8] = "zzzzzzz";
    int n = 4;
    pClient->Get("HttpReqIP", sz, &n);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(sz, 5), "0123z");
    int nSep = 0, nBranch = 0;
    pClient->Set("Separator", 0x17C);
    pClient->Get("Separator", &nSep);
    pClient->Get("BranchID", &nBranch);
    EXPECT_EQ(nSep, '|');
    EXPECT_EQ(nBranch, 1);
    pClient->Release();
    pFacade->Release();
}

// The answer readers on texts: the scans, their separators and bounds.
TEST(Http5XHReaders, ScanLoadAndMessageTexts) {
    struct LoadCase {
        const char* pszText;
        char chSep;
        int nRead;
    } const loads[] = {
        {"I|0|now=5&max=100", '|', 4},
        {"I|0|now=5&max=100", ',', 1},
        {"I,0,now=5&max=100", ',', 4},
        {"I|0|now=5", '|', 3},
        {"I|x|now=5&max=1", '|', 1},
        {"", '|', 0},
        {"I|-3|now=-1&max=99999999999", '|', 4},
    };
    for (const LoadCase& c : loads) {
        SCOPED_TRACE(c.pszText);
        char chKind = 0;
        int nCode = 0, nNow = 0, nMax = 0;
        EXPECT_EQ(CTAClient5XH::ScanLoad(c.pszText, std::strlen(c.pszText), c.chSep, &chKind,
                                         &nCode, &nNow, &nMax),
                  c.nRead);
    }
    char chKind = 0;
    int nCode = 0, nNow = 0, nMax = 0;
    const char kLoad[] = "I|0|now=5&max=100";
    ASSERT_EQ(CTAClient5XH::ScanLoad(kLoad, sizeof(kLoad) - 1, '|', &chKind, &nCode, &nNow, &nMax),
              4);
    EXPECT_EQ(nNow, 5);
    EXPECT_EQ(nMax, 100);
    // The text ends at its length even without a terminator.
    EXPECT_EQ(CTAClient5XH::ScanLoad(kLoad, 12, '|', &chKind, &nCode, &nNow, &nMax), 3);

    const std::string message = "E|-5|a message with blanks";
    TA5xhText text = CTAClient5XH::ScanText(message.data(), message.size(), '|', 9);
    EXPECT_EQ(text.nRead, 3);
    EXPECT_EQ(text.chKind, 'E');
    EXPECT_EQ(text.nCode, -5);
    EXPECT_EQ(text.strRest, "a message");

    TA5xhTouch touch;
    const std::string answer = "I|0|type=512&spki=0&pkey=AB%2BC&other=1";
    ASSERT_TRUE(CTAClient5XH::ReadTouchText(answer.data(), answer.size(), &touch));
    EXPECT_EQ(touch.chKind, 'I');
    EXPECT_EQ(touch.nCode, 0);
    EXPECT_EQ(touch.nType, 512u);
    EXPECT_EQ(touch.nSpki, 0u);
    EXPECT_EQ(touch.strKey, "AB%2BC");
    EXPECT_FALSE(CTAClient5XH::ReadTouchText("I|0", 3, &touch));
}

TEST(Http5XHReaders, LoadAnswerSetsTheAttempt) {
    auto body = [](BYTE b0, BYTE b3, const std::string& text) {
        std::string s(20, '\0');
        s[0] = static_cast<char>(b0);
        s[1] = 1;
        s[3] = static_cast<char>(b3);
        return s + text;
    };
    struct Case {
        std::string body;
        bool bSuccess;
        DWORD nCurrent, nCapacity;
    } const cases[] = {
        {body(0, 0, "I|0|now=5&max=100"), true, 5, 100},
        {body(1, 0, "I|0|now=5&max=100"), false, 0, 0},
        {body(0, 1, "I|0|now=5&max=100"), false, 0, 0},
        {body(0, 0, "I|"), false, 0, 0},
        {body(0, 0, "I|1|now=5&max=100"), false, 0, 0},
        {std::string(), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.body));
        TAConnectAttempt attempt{};
        CTAClient5XH::ReadLoadAnswer(reinterpret_cast<const BYTE*>(c.body.data()),
                                     static_cast<DWORD>(c.body.size()), '|', true, &attempt);
        EXPECT_EQ(attempt.bSuccess, c.bSuccess);
        if (c.bSuccess) {
            EXPECT_EQ(attempt.nCurrent, c.nCurrent);
            EXPECT_EQ(attempt.nCapacity, c.nCapacity);
            EXPECT_EQ(attempt.nMetric, 100);
        } else {
            EXPECT_EQ(attempt.nErrType, kTAErrClient);
            EXPECT_EQ(attempt.nErrCode, kTACodeUnpack);
        }
    }
    // Without the load switch every answer is a good host.
    TAConnectAttempt attempt{};
    CTAClient5XH::ReadLoadAnswer(nullptr, 0, '|', false, &attempt);
    EXPECT_TRUE(attempt.bSuccess);
    EXPECT_EQ(attempt.nCapacity, 100u);
}

}  // namespace
