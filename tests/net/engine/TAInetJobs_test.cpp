#include "net/engine/families/TAInetJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/families/TAClientMC.h"
#include "net/transport/skep/SkepPeer.h"
#include "tests/net/engine/InetEngineTest.h"
#include "tests/net/engine/ProgramFolder.h"
#include "tests/net/support/ProxyPeer.h"
#include "tests/peers/inet_peer/InetPeerCalls.h"
#include "tests/support/InetPeer.h"
#include "tests/support/ScratchDir.h"

using namespace inetpeer;
using namespace inettest;

namespace {

TEST_F(InetJobsTest, ConnectsThroughAllStepsAndRunsNamedCalls) {
    StartPeer({});
    EXPECT_FALSE(m_pMC->IsReady());  // a new client is closing and starts nothing
    m_pMC->Connect();
    ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
    EXPECT_TRUE(m_pMC->IsReady());
    EXPECT_TRUE(m_pMC->IsSecured());
    // "Secured" needs the key exchange and the checked touch signature.
    int nSecured = -1;
    m_pMC->Get("Secured", &nSecured);
    EXPECT_EQ(nSecured, 1);
    m_pMC->Set("VerifySignOfServ", 0);
    m_pMC->Get("Secured", &nSecured);
    EXPECT_EQ(nSecured, 0);
    m_pMC->Set("VerifySignOfServ", 1);

    // The touch body as it went out.
    std::string touch;
    std::string account;
    for (const peer::JournalEntry& e : m_pPeer->Journal()) {
        if (e.Command() == kCmdTouch) touch = e.body;
        if (e.Command() == kCmdCall) account = e.body;
    }
    ASSERT_EQ(touch.size(), 82u);
    std::string expected(82, '\0');
    std::memcpy(&expected[0], "dev1", 4);
    std::memcpy(&expected[38], "build7", 6);
    const DWORD nVer = m_pMC->GetIdentity()->m_nClientVer;
    const BYTE abTail[] = {40,
                           0,
                           static_cast<BYTE>(nVer),
                           static_cast<BYTE>(nVer >> 8),
                           static_cast<BYTE>(nVer >> 16),
                           static_cast<BYTE>(nVer >> 24),
                           7,
                           0,
                           1};
    std::memcpy(&expected[54], abTail, sizeof(abTail));
    expected[80] = 2;  // EncryptLv
    EXPECT_EQ(touch.substr(0, 16), expected.substr(0, 16));
    EXPECT_EQ(touch.substr(38, 25), expected.substr(38, 25));
    EXPECT_EQ(touch.substr(79), expected.substr(79));
    for (int i = 63; i < 79; ++i)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(touch[i]))) << i;
    EXPECT_EQ(account,
              "{'BTYPE':1 ,'ATYPE':2,'AID':'alice','SID':'sid9','PSWD':'secret','RYYB':'ry',"
              "'LYYB':'ly'}");

    // Named calls under the session cipher.
    IJob* pEcho = Call("echo", "hello inet");
    EXPECT_EQ(ErrCode(pEcho), 0) << ErrText(pEcho);
    EXPECT_EQ(BodyOf(pEcho), "hello inet");
    pEcho->Release();
    std::vector<std::string> seen;
    IJob* pThree = Run("CTAJob_InetTQL", [&seen](IJob* p) {
        p->Set("Name", "three");
        p->Set("JobNotify", &NoteFragment, static_cast<void*>(&seen));
    });
    EXPECT_EQ(ErrCode(pThree), 0) << ErrText(pThree);
    // The progress callback comes after each fragment is in the body.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:6", "2:13", "100:18"}));
    EXPECT_EQ(BodyOf(pThree), std::string(kThreeParts[0]) + kThreeParts[1] + kThreeParts[2]);
    pThree->Release();
    IJob* pBig = Call("big");
    EXPECT_EQ(ErrCode(pBig), 0) << ErrText(pBig);
    std::string big;
    for (int i = 0; i < kBigFragments; ++i)
        big += BigPart(i);
    EXPECT_TRUE(BodyOf(pBig) == big) << BodyOf(pBig).size();
    pBig->Release();

    // A dropped client comes back when readiness is asked for.
    m_pMC->Disconnect();
    EXPECT_FALSE(m_pMC->IsReady());
    // A close on request is not a step: its jobs reach the default queue.
    IJobQueue* pDefault = m_pFacade->QueryJobQueue(nullptr);
    for (bool bClosed = false; !bClosed;) {
        int nError = 0;
        IJob* pJob = pDefault->GetQueuedCompletionJob(5000, &nError);
        ASSERT_NE(pJob, nullptr) << nError;
        const char* pszClass = nullptr;
        pJob->Get("ObjClsName", &pszClass);
        bClosed = std::string(pszClass) == "CTAJob_Closed";
        pJob->Release();
    }
    ASSERT_EQ(m_pMC->GetState(), kTAStateClosed);
    m_pMC->Connect();
    ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
    IJob* pAgain = Call("echo", "again");
    EXPECT_EQ(BodyOf(pAgain), "again");
    pAgain->Release();

    // Shut down, and a new engine on the same peer.
    EndCase();
    StartPeer({});
    m_pMC->Connect();
    ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
    IJob* pAfter = Call("echo", "after restart");
    EXPECT_EQ(BodyOf(pAfter), "after restart");
    pAfter->Release();
}

TEST_F(InetJobsTest, WithoutALoginTheClientIsReadyAfterTheKeyExchange) {
    StartPeer({});
    m_pClient->Set("LoginID", "");
    m_pMC->Connect();
    ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
    EXPECT_EQ(CountRequests(kCmdCall), 0);
}

// With no home and no registry folder the key store goes to the user's own
// data folder; nothing is written beside the program.
TEST_F(InetJobsTest, AnEmptyHomeWritesNothingBesideTheProgram) {
    ScratchDir users;
    EmptyHomeDirs dirs(users.Path());
    const auto before = ProgramFolder::Snapshot();
    StartPeer({});
    m_pClient->Set("LoginID", "");
    m_pMC->Connect();
    ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
    EXPECT_EQ(ProgramFolder::Snapshot(), before);
    EXPECT_FALSE(std::filesystem::is_empty(users.Path()));
}

// Answers that leave the client's reading out of step with the packets:
// the call times out, the connection is dropped (a close that gets no
// answer closes it all the same), and the next connect succeeds.
TEST_F(InetJobsTest, ADesynchronisedConnectionEndsAndTheNextConnectSucceeds) {
    for (const char* pszHow : {"stall", "longer", "shorter", "garbage", "trickle"}) {
        SCOPED_TRACE(pszHow);
        StartPeer({}, "<CoreTimeout JobTimeout=\"1500\"/>");
        m_pClient->Set("LoginID", "");
        m_pMC->Connect();
        ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
        // "shorter" answers its own call with a cut body.
        IJob* pBroken = Call(pszHow);
        if (std::string(pszHow) != "shorter") {
            EXPECT_NE(ErrCode(pBroken), 0);
        }
        pBroken->Release();
        // After "shorter" the rest of its body is read as the next packet.
        IJob* pAfter = Call("echo", "after");
        pAfter->Release();
        // The close that Disconnect sends, waited for: answered or not, the
        // connection ends.
        IJob* pClose = Run("CTAJob_Close");
        pClose->Release();
        auto* pTA = dynamic_cast<CTAClient*>(m_pClient);
        for (int i = 0; i < 1000 && pTA->GetState() != kTAStateClosed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(pTA->GetState(), kTAStateClosed);
        m_pMC->Connect();
        ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
        IJob* pEcho = Call("echo", "again");
        EXPECT_EQ(ErrCode(pEcho), 0) << ErrText(pEcho);
        EXPECT_EQ(BodyOf(pEcho), "again");
        pEcho->Release();
        EndCase();
        m_pPeer.reset();
    }
}

// A proxy that accepts and never answers: each connect ends at its time-out
// (the job's, which a direct connect sets on its peer) with its socket
// closed, so that retries pile up no sockets.
TEST_F(InetJobsTest, ASilentProxyEndsEachConnectAndLeavesNoSocket) {
    ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start({"socks5,silent"}));
    StartPeer({}, "<Proxy Type=\"4\" Server=\"127.0.0.1\" Port=\"" + std::to_string(proxy.Port(0)) +
                      "\"/>");
    auto descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto nBefore = descriptors();
    for (int i = 0; i < 5; ++i) {
        IJob* pOpen = Run("CTAJob_Open", [](IJob* p) { p->Set("ConnectTimeout", 1000); });
        EXPECT_NE(ErrCode(pOpen), 0);
        pOpen->Release();
    }
    for (int i = 0; i < 500 && descriptors() > nBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(descriptors(), nBefore);
    EXPECT_GE(proxy.Records(0).size(), 5u);
}

TEST_F(InetJobsTest, AFailedStepClosesTheConnection) {
    StartPeer({"--touch=badsig"});
    m_pMC->Connect();
    EXPECT_EQ(WaitForSteps(), CTAClientMC::kStepClosed);
    EXPECT_FALSE(m_pMC->IsSecured());
    int nSecured = -1;
    m_pMC->Get("Secured", &nSecured);
    EXPECT_EQ(nSecured, 0);
}

// A touch naming an address-query listener: the terminal learns its address
// there once per process, and every connection gets it as its probed
// address. (The only case of this binary with such a touch.)
TEST_F(InetJobsTest, TouchLearnsTheProbedAddressOnce) {
    StartPeer({"--touch-query", "--query=56", "--query-port=4321"});
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        m_pMC->Connect();
        ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
        CSkepPeer* pPeer = m_pMC->GetPeer(nullptr);
        ASSERT_NE(pPeer, nullptr);
        char sz[64] = "";
        clibIPAddrToStr(pPeer->GetReportedAddress3(), sz, sizeof(sz));
        EXPECT_STREQ(sz, "127.0.0.1");
        EXPECT_EQ(pPeer->GetReportedPort3(), 4321);
        pPeer->Release(nullptr, 0);
        m_pMC->Disconnect();
        for (int i = 0; i < 500 && m_pMC->GetState() != kTAStateClosed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int nQueries = 0;
    for (const peer::JournalEntry& e : m_pPeer->Journal())
        nQueries += e.Command() == 4072 ? 1 : 0;
    EXPECT_EQ(nQueries, 1);
}

// The server's signature of its key: the touch fails closed at every
// encryption level, also where no key exchange follows (the quote sessions
// run at level 0).
TEST_F(InetJobsTest, TouchChecksTheServerSignatureAtEveryLevel) {
    struct Case {
        const char* pszTouch;
        const char* pszOEM;
        int nVerify;
        int nCode;
    } const cases[] = {
        {"normal", "qim", 1, 0},
        {"nosig", "qim", 1, kTACodeWrongServer},
        {"badsig", "qim", 1, kTACodeWrongServer},
        {"otherkey", "qim", 1, kTACodeWrongServer},  // signed by a root not trusted
        {"normal", "other", 1, kTACodeWrongServer},  // no root of that name
        {"badsig", "qim", 0, 0},                     // the check switched off
        {"short40", "qim", 1, kTACodeMalformed},
        {"short30", "qim", 1, kTACodeMalformed},
    };
    for (int nLevel : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pszTouch) + " " + c.pszOEM + " level " +
                         std::to_string(nLevel));
            StartPeer({std::string("--touch=") + c.pszTouch});
            m_pClient->Set("OEMName", c.pszOEM);
            m_pClient->Set("VerifySignOfServ", c.nVerify);
            m_pClient->Set("EncryptLv", nLevel);
            ASSERT_EQ(RunCode("CTAJob_Open"), 0);
            IJob* pTouch = Run("CTAJob_InetTouch");
            EXPECT_EQ(ErrCode(pTouch), c.nCode) << ErrText(pTouch);
            int nNow = 0;
            pTouch->Get("ServerNow", &nNow);
            if (c.nCode == 0) {
                EXPECT_GT(nNow, 1700000000);
            }
            pTouch->Release();
            EndCase();
        }
    }
}

// The step machine: a forged or missing signature at level 0 closes the
// connection; a signed host gets ready. An identity naming no root (the
// core's short links and push link) has nothing to check below level 2, and
// fails closed at level 2.
TEST_F(InetJobsTest, UnsignedHostsNeverBecomeReady) {
    struct Case {
        const char* pszTouch;
        const char* pszOEM;
        int nLevel;
        int nStep;
    } const cases[] = {
        {"normal", "qim", 0, CTAClientMC::kStepReady},
        {"badsig", "qim", 0, CTAClientMC::kStepClosed},
        {"nosig", "qim", 0, CTAClientMC::kStepClosed},
        {"nosig", "", 0, CTAClientMC::kStepReady},
        {"normal", "", 2, CTAClientMC::kStepClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszTouch) + " '" + c.pszOEM + "' level " +
                     std::to_string(c.nLevel));
        StartPeer({std::string("--touch=") + c.pszTouch});
        m_pClient->Set("IdentityInfo", "dev1", "build7", 40, "1.2.3", 7, 1, c.nLevel, 1, 0,
                       c.pszOEM, "", "");
        m_pMC->Connect();
        EXPECT_EQ(WaitForSteps(), c.nStep);
        EndCase();
    }
}

TEST_F(InetJobsTest, MalformedKeyExchangeAnswersAreRefused) {
    for (const char* pszVariant : {"empty", "overflow"}) {
        SCOPED_TRACE(pszVariant);
        StartPeer({std::string("--exchange=") + pszVariant});
        ASSERT_EQ(RunCode("CTAJob_Open"), 0);
        ASSERT_EQ(RunCode("CTAJob_InetTouch"), 0);
        EXPECT_EQ(RunCode("CTAJob_InetSSLShake"), kTACodeMalformed);
        EXPECT_FALSE(m_pMC->IsSecured());
        EndCase();
    }
}

// Without a key exchange (EncryptLv 1) the password would go out under the
// fixed packet key: refused unless the setting allows it.
TEST_F(InetJobsTest, AccountCheckNeedsAKeyedSession) {
    struct Case {
        const char* pszExtra;
        int nCode;
        int nSent;
    } const cases[] = {
        {"", kTACodeInsecure, 0},
        {"<Channel PlainCheckACC=\"1\"/>", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszExtra);
        StartPeer({}, c.pszExtra);
        m_pClient->Set("EncryptLv", 1);
        ASSERT_EQ(RunCode("CTAJob_Open"), 0);
        ASSERT_EQ(RunCode("CTAJob_InetTouch"), 0);
        EXPECT_EQ(RunCode("CTAJob_InetSSLShake"), 0);  // skipped below level 2
        EXPECT_FALSE(m_pMC->IsSecured());
        IJob* pCheck = Run("CTAJob_CheckACC", [](IJob* p) {
            TAAccountText text = {"1", "2", "alice", "s", "secret", "r", "l"};
            dynamic_cast<CTAJob_CheckACC*>(p)->SetAccount(text);
        });
        EXPECT_EQ(ErrCode(pCheck), c.nCode) << ErrText(pCheck);
        pCheck->Release();
        EXPECT_EQ(CountRequests(kCmdCall), c.nSent);
        EndCase();
    }
}

TEST_F(InetJobsTest, AccountTextsAreEscapedAndChecked) {
    StartPeer({"--password=se'c\\r"});
    ASSERT_EQ(RunCode("CTAJob_Open"), 0);
    ASSERT_EQ(RunCode("CTAJob_InetTouch"), 0);
    ASSERT_EQ(RunCode("CTAJob_InetSSLShake"), 0);
    auto check = [&](const TAAccountText& text) {
        return RunCode("CTAJob_CheckACC",
                       [&](IJob* p) { dynamic_cast<CTAJob_CheckACC*>(p)->SetAccount(text); });
    };
    EXPECT_EQ(check({"1", "2", "alice", "s", "se'c\\r", "r", "l"}), 0);
    EXPECT_EQ(check({"1", "2", "alice", "s", "wrong", "r", "l"}), kTACodeMalformed);
    const int nBefore = CountRequests(kCmdCall);
    EXPECT_EQ(check({"1 ,'X':1", "2", "alice", "s", "se'c\\r", "r", "l"}), kTACodeTooLarge);
    EXPECT_EQ(check({"1", "", "alice", "s", "se'c\\r", "r", "l"}), kTACodeTooLarge);
    EXPECT_EQ(CountRequests(kCmdCall), nBefore);
}

// Route information: an answer's "RI" goes into the next call's option;
// -7430 clears it (the next call asks with "RIR"), -7428 does not.
TEST_F(InetJobsTest, NamedCallsCarryRouteInformation) {
    StartPeer({"--route=r-42"},
              "<JobOptionRIGroup><Route Call=\"*\" Cluster=\"quotes\"/></JobOptionRIGroup>");
    m_pClient->Set("LoginID", "");
    m_pMC->Connect();
    ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
    auto lastOption = [&] {
        std::string option;
        for (const peer::JournalEntry& e : m_pPeer->Journal())
            if (e.Command() == kCmdCall) option = e.option;
        return option;
    };
    IJob* pRoute = Call("route", "x");
    ASSERT_EQ(ErrCode(pRoute), 0) << ErrText(pRoute);
    EXPECT_EQ(lastOption(), std::string("route") + '\0' + "{\"RIR\": \"1\"}" + '\0');
    const BYTE* pOption = nullptr;
    int nOption = 0;
    pRoute->Get("Option", &pOption, &nOption);  // read after the packets went
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pOption), nOption),
              std::string("{\"RI\":\"r-42\"}\0", 14));
    pRoute->Release();
    struct Step {
        const char* pszName;
        int nCode;
        const char* pszNextOption;
    } const steps[] = {
        {"echo", 0, "{\"RI\": \"r-42\"}"},
        {"err7428", -7428, "{\"RI\": \"r-42\"}"},
        {"err7430", -7430, "{\"RIR\": \"1\"}"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszName);
        IJob* pJob = Call(step.pszName, "y");
        EXPECT_EQ(ErrCode(pJob), step.nCode);
        pJob->Release();
        IJob* pNext = Call("echo", "z");
        EXPECT_EQ(ErrCode(pNext), 0);
        pNext->Release();
        EXPECT_EQ(lastOption(), std::string("echo") + '\0' + step.pszNextOption + '\0');
    }
}

TEST_F(InetJobsTest, LoadAnswersWeighTheHost) {
    struct Case {
        const char* pszLoad;
        bool bOk;
    } const cases[] = {
        {"normal", true}, {"compressed", true}, {"short24", true}, {"short8", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLoad);
        StartPeer({std::string("--load=") + c.pszLoad},
                  "<Balance TimeLimit=\"300\" ReachLimit=\"1\"/><Timeout Balance=\"1000\"/>");
        m_pClient->Set("HaveBalance", 1);
        IJob* pOpen = Run("CTAJob_Open", [](IJob* p) { p->Set("UseBalance", 1); });
        EXPECT_EQ(ErrCode(pOpen) == 0, c.bOk) << ErrText(pOpen);
        pOpen->Release();
        EXPECT_EQ(CountRequests(9900), 1);
        EndCase();
    }
}

// The chained open: one job through connect, touch, key exchange and (when
// asked) the account check; a failed step ends it with that step's error.
TEST_F(InetJobsTest, ChainedOpenRunsTheStepsItself) {
    struct Case {
        const char* pszTouch;
        bool bCheck;
        int nCode;
        int nCalls;  // account checks sent
    } const cases[] = {
        {"normal", false, 0, 0},
        {"normal", true, 0, 1},
        {"badsig", true, kTACodeWrongServer, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszTouch) + (c.bCheck ? " check" : ""));
        StartPeer({std::string("--touch=") + c.pszTouch});
        IJob* pOpen = Run("CTAJob_OpenEx", [&](IJob* p) {
            if (c.bCheck) p->Set("HasCheckACC", "1", "2", "bob", "s", "secret", "r", "l");
        });
        EXPECT_EQ(ErrCode(pOpen), c.nCode) << ErrText(pOpen);
        int nNow = 0;
        pOpen->Get("ServerNow", &nNow);
        if (c.nCode == 0) {
            EXPECT_GT(nNow, 1700000000);
            EXPECT_TRUE(m_pMC->IsSecured());
        }
        pOpen->Release();
        EXPECT_EQ(CountRequests(kCmdCall), c.nCalls);
        if (c.nCode != 0) {
            // Closed when the job went; the close completes on an I/O thread.
            for (int i = 0; i < 500 && m_pMC->GetState() != kTAStateClosed; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_EQ(m_pMC->GetState(), kTAStateClosed);
        } else {
            IJob* pEcho = Call("echo", "chained");  // not the chain's: its own road
            EXPECT_EQ(BodyOf(pEcho), "chained");
            pEcho->Release();
        }
        EndCase();
    }
}

TEST(InetAnswerReaders, AccountCheckAnswers) {
    auto answer = [](uint32_t nLength, const std::string& text) {
        std::string s(4, '\0');
        std::memcpy(&s[0], &nLength, 4);
        return s + text;
    };
    struct Case {
        std::string body;
        const char* pszFailure;
    } const cases[] = {
        {answer(10, "[[0, 'ab]]"), nullptr},
        {answer(11, "[[0, 'ab]]"), kTATextBadLength},
        {answer(0xFFFFFFFC, "[[0, 'ab]]"), kTATextBadLength},
        {answer(9, "[[1, 'x']]"), kTATextBadLength},
        {answer(10, "[[1, 'x']]"), kTATextCheckAccFailed},
        {answer(3, "[[0"), kTATextCheckAccFailed},
        {"", kTATextBadPacket},
        {"ab", kTATextBadLength},
    };
    for (const Case& c : cases) {
        const char* psz = CTAJob_CheckACC::CheckAnswer(reinterpret_cast<const BYTE*>(c.body.data()),
                                                       static_cast<int>(c.body.size()));
        EXPECT_STREQ(psz, c.pszFailure) << c.body.size();
    }
}

TEST(InetAnswerReaders, OptionAreaLimits) {
    BYTE area[CTAJob_InetTQL::kOptionArea];
    EXPECT_EQ(CTAJob_InetTQL::BuildOption(std::string(200, 'n').c_str(),
                                          std::string(60, 'd').c_str(), area),
              -1);
    EXPECT_EQ(CTAJob_InetTQL::BuildOption(std::string(254, 'n').c_str(), "", area), -1);
    EXPECT_EQ(CTAJob_InetTQL::BuildOption(std::string(252, 'n').c_str(), "", area), 254);
    EXPECT_EQ(CTAJob_InetTQL::BuildOption("echo", "{\"a\":1}", area), 13);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area), 13), std::string("echo\0{\"a\":1}\0", 13));
}

// What the CheckPoint callback saw of the connection's end.
struct CheckPoints {
    std::mutex lock;
    std::vector<std::string> classes;
    int nType = -1;
    int nCode = -1;
};

int RecordCheckPoint(void* pValue, IJob* pJob) {
    auto* p = static_cast<CheckPoints*>(pValue);
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    std::lock_guard<std::mutex> lock(p->lock);
    p->classes.push_back(pszClass != nullptr ? pszClass : "");
    pJob->Get("ErrType", &p->nType);
    pJob->Get("ErrCode", &p->nCode);
    return 1;
}

// Heartbeats every second: a peer that falls silent is dead after three.
TEST_F(InetJobsTest, HeartbeatsCloseASilentConnection) {
    StartPeer({}, "<HeartBeat TimeSpan=\"1\"/>");
    CheckPoints seen;
    m_pFacade->Set("CheckPoint", &RecordCheckPoint, static_cast<void*>(&seen));
    m_pMC->Connect();
    ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
    // Answered heartbeats keep the connection.
    for (int i = 0; i < 500 && CountRequests(kCmdHeartBeat) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(CountRequests(kCmdHeartBeat), 2);
    EXPECT_EQ(m_pMC->GetStepState(), CTAClientMC::kStepReady);

    IJobQueue* pQuiet = m_pFacade->CreateJobQueue("Quiet", nullptr, nullptr, 0, 0);
    IJob* pSilent = m_pFacade->CreateJob(m_pClient, "CTAJob_InetTQL", 0, 0, nullptr, pQuiet);
    pSilent->Set("Name", "silent");
    pSilent->Execute();
    int nError = 0;
    IJob* pGot = pQuiet->GetQueuedCompletionJob(10000, &nError);
    ASSERT_EQ(pGot, pSilent) << nError;
    EXPECT_EQ(ErrType(pGot), 2);
    EXPECT_EQ(ErrCode(pGot), 21);
    pGot->Release();
    pSilent->Release();
    pQuiet->Release();
    // The closed notice reaches the client on an I/O thread after the call's
    // own completion: wait for the step machine to take it.
    for (int i = 0; i < 500 && m_pMC->GetStepState() != CTAClientMC::kStepClosed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(m_pMC->GetStepState(), CTAClientMC::kStepClosed);
    EXPECT_EQ(m_pMC->GetState(), kTAStateClosed);
    for (int i = 0; i < 500 && seen.nCode < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> lock(seen.lock);
    EXPECT_EQ(seen.classes, std::vector<std::string>{"CTAJob_Closed"});
    EXPECT_EQ(seen.nType, 2);
    EXPECT_EQ(seen.nCode, 21);
}

// An engine whose first heartbeat job cannot be made (one failure: a second
// would leave the connection silent long enough to count as dead).
class HeartBeatFailingEngine : public CTAEngine {
public:
    HeartBeatFailingEngine(const char* pszConfig) : CTAEngine(pszConfig, "TAEngine", "", "") {}
    CTAOriginJob* NewJobOfClass(CTAClient* pClient, const TARuntimeClass* pClass,
                                int nFlags) override {
        if (pClass == FindJobClass("CTAJob_HeartBeat") && m_nFailures.fetch_sub(1) > 0)
            return nullptr;
        return CTAEngine::NewJobOfClass(pClient, pClass, nFlags);
    }
    std::atomic<int> m_nFailures{1};
};

class HeartBeatFailureTest : public InetJobsTest {
protected:
    qim::verav::IEngine* MakeEngine(const std::string& config) override {
        m_pFailing = new HeartBeatFailingEngine(config.c_str());
        m_pFailing->LoadConfig(config.c_str(), static_cast<int>(config.size()));
        return new qim::verav::Engine(m_pFailing);
    }
    HeartBeatFailingEngine* m_pFailing = nullptr;
};

TEST_F(HeartBeatFailureTest, HeartbeatsGoOnAfterAFailedJobCreation) {
    StartPeer({}, "<HeartBeat TimeSpan=\"1\"/>");
    m_pMC->Connect();
    ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
    for (int i = 0; i < 800 && CountRequests(kCmdHeartBeat) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(m_pFailing->m_nFailures.load(), 0);
    EXPECT_GE(CountRequests(kCmdHeartBeat), 2);
    EXPECT_EQ(m_pMC->GetStepState(), CTAClientMC::kStepReady);
}

// The engine log is opened once per process: these cases run in a child of
// their own with a level-5 log, and end it with the number of the first
// check that failed (0: none).
#define CHILD_CHECK(n, cond)                                         \
    do {                                                             \
        if (!(cond)) {                                               \
            std::fprintf(stderr, "check %d failed: %s\n", n, #cond); \
            std::_Exit(n);                                           \
        }                                                            \
    } while (0)

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

class InetJobsLogTest : public InetJobsTest {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        ASSERT_FALSE(m_dir.Path().empty());
    }
    std::string LogConfig() const {
        return "<Log On=\"1\" Level=\"5\" Flush=\"1\" Path=\"" + m_dir / "engine.log" + "\"/>";
    }
    std::string LogText() const { return ScratchDir::Read(m_dir / "engine.log"); }
    void RunInChild(const std::function<void()>& body) {
        EXPECT_EXIT(
            {
                body();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
    ScratchDir m_dir;
};

// Jobs left in the queues hold their peers, and the peers the engine: the
// facade's release frees them, and the engine with them.
TEST_F(InetJobsLogTest, AReleasedEngineFreesTheJobsItsQueuesHold) {
    RunInChild([&] {
        StartPeer({}, LogConfig());
        m_pMC->Connect();
        CHILD_CHECK(1, WaitForSteps() == CTAClientMC::kStepReady);
        IJobQueue* pDefault = m_pFacade->QueryJobQueue(nullptr);
        IJobQueue* pHeld = m_pFacade->CreateJobQueue("Held", nullptr, nullptr, 0, 0);
        auto waitFor = [](IJobQueue* pQueue) {
            for (int i = 0; i < 500; ++i) {
                if (IJob* pPeek = pQueue->PeekQueuedCompletionJob()) {
                    pPeek->Release();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return false;
        };
        for (IJobQueue* pQueue : {static_cast<IJobQueue*>(nullptr), pHeld}) {
            IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_InetTQL", 0, 0, nullptr, pQueue);
            CHILD_CHECK(2, pJob != nullptr);
            pJob->Set("Name", "echo");
            pJob->Execute();
            pJob->Release();
        }
        CHILD_CHECK(3, waitFor(pDefault) && waitFor(pHeld));
        IJob* pTime = m_pFacade->CreateJob(m_pClient, "CTAJob_Time", 0, 0, nullptr, pHeld);
        pTime->Set("Time", 1000);
        pTime->Execute();
        pTime->Release();
        pHeld->Release();
        m_pClient->Release();
        m_pSync->Release();
        m_pFacade->ShutDown(5);
        m_pFacade->Release();
        CHILD_CHECK(4, LogText().find("~CTAEngine(),0x") != std::string::npos);
    });
}

// Neither the packet key nor the account check's body (the password) ever
// reaches the log, even at its most detailed level.
TEST_F(InetJobsLogTest, NoSecretReachesTheLogAtLevelFive) {
    const std::string password = "pw-Zq81xK";
    RunInChild([&] {
        StartPeer({"--password=" + password}, LogConfig());
        m_pClient->Set("IdentityInfo", "dev1", "build7", 40, "1.2.3", 7, 1, 2, 1, 0, "qim", "alice",
                       password.c_str());
        m_pMC->Connect();
        CHILD_CHECK(1, WaitForSteps() == CTAClientMC::kStepReady);
        CHILD_CHECK(2, CountRequests(kCmdCall) == 1);
        // An account check of the core's own, delivered through a queue.
        IJob* pCheck = Run("CTAJob_CheckACC", [&](IJob* p) {
            TAAccountText text = {"1", "2", "alice", "s", password.c_str(), "r", "l"};
            dynamic_cast<CTAJob_CheckACC*>(p)->SetAccount(text);
        });
        CHILD_CHECK(3, ErrCode(pCheck) == 0);
        pCheck->Release();
        IJob* pEcho = Call("echo", "visible-body");
        CHILD_CHECK(4, ErrCode(pEcho) == 0);
        pEcho->Release();
        std::string log = LogText();
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        const std::string key = szKey;
        CHILD_CHECK(5, log.find("visible-body") != std::string::npos);  // bodies are logged
        CHILD_CHECK(6, log.find("CTAJob_CheckACC") != std::string::npos);
        CHILD_CHECK(7, log.find(password) == std::string::npos);
        CHILD_CHECK(8, log.find(Hex(password)) == std::string::npos);
        CHILD_CHECK(9, log.find("PSWD") == std::string::npos);
        CHILD_CHECK(10, log.find(key) == std::string::npos);
        CHILD_CHECK(11, log.find(Hex(key)) == std::string::npos);
        TearDown();
    });
}

}  // namespace
