#include "net/engine/families/TAInetJobs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/families/TAClientMC.h"
#include "net/transport/skep/SkepPeer.h"
#include "tests/net/engine/InetEngineTest.h"
#include "tests/peers/inet_peer/InetPeerCalls.h"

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
    IJob* pThree = Call("three");
    EXPECT_EQ(ErrCode(pThree), 0) << ErrText(pThree);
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
    TearDown();
    m_pClient = nullptr;
    m_pSync = nullptr;
    m_pFacade = nullptr;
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

TEST_F(InetJobsTest, AFailedStepClosesTheConnection) {
    StartPeer({"--touch=badsig"});
    m_pMC->Connect();
    EXPECT_EQ(WaitForSteps(), CTAClientMC::kStepClosed);
    EXPECT_FALSE(m_pMC->IsSecured());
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

// The server's signature of its key: the touch fails closed.
TEST_F(InetJobsTest, TouchChecksTheServerSignature) {
    struct Case {
        const char* pszTouch;
        const char* pszOEM;
        int nVerify;
        int nCode;
    } const cases[] = {
        {"normal", "qim", 1, 0},
        {"nosig", "qim", 1, kTACodeWrongServer},
        {"badsig", "qim", 1, kTACodeWrongServer},
        {"normal", "other", 1, kTACodeWrongServer},  // no root of that name
        {"badsig", "qim", 0, 0},                     // the check switched off
        {"short40", "qim", 1, kTACodeMalformed},
        {"short30", "qim", 1, kTACodeMalformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszTouch) + " " + c.pszOEM);
        StartPeer({std::string("--touch=") + c.pszTouch});
        m_pClient->Set("OEMName", c.pszOEM);
        m_pClient->Set("VerifySignOfServ", c.nVerify);
        ASSERT_EQ(RunCode("CTAJob_Open"), 0);
        IJob* pTouch = Run("CTAJob_InetTouch");
        EXPECT_EQ(ErrCode(pTouch), c.nCode) << ErrText(pTouch);
        int nNow = 0;
        pTouch->Get("ServerNow", &nNow);
        if (c.nCode == 0) {
            EXPECT_GT(nNow, 1700000000);
        }
        pTouch->Release();
        TearDown();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pFacade = nullptr;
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
        TearDown();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pFacade = nullptr;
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
        TearDown();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pFacade = nullptr;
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
        TearDown();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pFacade = nullptr;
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
        TearDown();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pFacade = nullptr;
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

}  // namespace
