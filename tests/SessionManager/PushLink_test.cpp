// The push link service: its login record and answer, and the service on
// the real core against usersvc_peer and push_peer (PushLinkFixture.h).
#include <string>
#include <vector>

#include "SessionManager/XLog.h"
#include "tests/SessionManager/PushLinkFixture.h"
#include "tests/support/LogText.h"

using qim::mobile::CTPMSvc;
using qim::mobile::ISession;

TEST(PushLoginAnswer, ReadsTokenAndFlagOnlyFromAWholeAnswer) {
    struct Case {
        const char* pszWhat;
        size_t nSize;
        int nFlag;
        bool bRead;
        bool bRegister;
    } cases[] = {
        {"empty", 0, 1, false, false},          {"one short of the flag", 73, 1, false, false},
        {"flag 1", 74, 1, true, true},          {"flag 0", 80, 0, true, false},
        {"flag 2 is no 1", 80, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        std::string body(c.nSize, '\0');
        for (size_t i = 0; i < 8 && i < c.nSize; ++i)
            body[i] = static_cast<char>(0xF0 + i);
        if (c.nSize > 73) body[73] = static_cast<char>(c.nFlag);
        // Read from a buffer of exactly the answer's size, so that a read
        // past it is caught.
        std::vector<char> exact(body.begin(), body.end());
        const auto answer = qim::mobile::ReadPushLoginAnswer(exact.empty() ? nullptr : exact.data(),
                                                             static_cast<int>(exact.size()));
        EXPECT_EQ(answer.bRead, c.bRead);
        EXPECT_EQ(answer.bRegister, c.bRegister);
        EXPECT_EQ(answer.nDeviceToken, c.bRead ? 0xF7F6F5F4F3F2F1F0ULL : 0u);
    }
}

TEST(PushLoginRecord, CutsTheTextsAndEndsThemWithAZero) {
    const std::string machine(40, 'm'), sso(80, 's');
    const std::string record = qim::mobile::PushLoginRecord(machine.c_str(), 1, 2, 3, sso.c_str());
    ASSERT_EQ(record.size(), 114u);
    EXPECT_EQ(record.substr(0, 33), std::string(32, 'm') + '\0');
    EXPECT_EQ(record.substr(49), std::string(64, 's') + '\0');
}

TEST_F(PushLinkTest, RunWithoutAListenerOpensNothing) {
    StartAll();
    CTPMSvc* p = Service();
    ASSERT_NE(p, nullptr);
    ISession* pUnchanged = reinterpret_cast<ISession*>(0x1);
    EXPECT_EQ(p->GetOpt("GetPushSession", &pUnchanged), 0);
    EXPECT_EQ(pUnchanged, reinterpret_cast<ISession*>(0x1));
    EXPECT_EQ(p->Run(nullptr), 1);
    EXPECT_EQ(m_core.GetClient("TPMLink"), nullptr);
    EXPECT_EQ(m_core.GetClient("BackstageTP"), nullptr);
    EXPECT_EQ(p->GetDeviceToken(), 0u);
    EXPECT_EQ(p->GetMachineID(), kMachineId);
}

// Back-stage check, push connect and touch, single sign-on, the raw login;
// the device token stored and registered; pushes reach the queue.
TEST_F(PushLinkTest, LinksUpInOrderAndHandsPushesToTheQueue) {
    StartAll();
    Run();
    ISession* pLink = LinkSession();
    ASSERT_NE(pLink, nullptr);
    ASSERT_TRUE(WaitState(pLink, qim::mobile::SS_Working));
    EXPECT_EQ(Service()->Run(&m_target), 0);  // running: nothing opened twice
    EXPECT_STREQ(m_core.GetClient("TPMLink")->GetQIMID().Str(), "u1001");

    std::vector<uint16_t> commands;
    std::string record;
    for (const peer::JournalEntry& e : m_push.Journal()) {
        if (e.Command() == kTouch || e.Command() == kLogin) commands.push_back(e.Command());
        if (e.Command() == kLogin) record = e.body;
    }
    EXPECT_EQ(commands, (std::vector<uint16_t>{kTouch, kLogin}));
    EXPECT_EQ(Hex(record), Hex(ExpectedRecord(0)));
    EXPECT_EQ(DeviceTokenInCache(), kPeerTokenText);
    EXPECT_EQ(Service()->GetDeviceToken(), kPeerToken);

    ASSERT_TRUE(WaitUntil([&] { return Count(m_users, "count PUL:update_device_info") == 1; }));
    EXPECT_EQ(BackstageCalls(), (std::vector<std::string>{"ACL.checkuser", "SSO:applysso",
                                                          "PUL:update_device_info"}));
    std::string registration;
    for (const peer::JournalEntry& e : m_users.Journal())
        if (e.option.rfind("PUL:", 0) == 0) registration = e.body;
    rapidjson::Document doc;
    doc.Parse(registration.c_str());
    ASSERT_FALSE(doc.HasParseError()) << registration;
    ASSERT_TRUE(doc.IsArray() && doc.Size() == 1u && doc[0].IsObject()) << registration;
    const rapidjson::Value& item = doc[0];
    EXPECT_STREQ(item["QIMID"].GetString(), "u1001");
    EXPECT_STREQ(item["OID"].GetString(), "oid-9");
    EXPECT_EQ(item["PTYPE"].GetInt(), 2);
    EXPECT_STREQ(item["PTOKEN"].GetString(), kPeerTokenText);

    ISession* pQueue = nullptr;
    EXPECT_EQ(Service()->GetOpt("GetPushSession", &pQueue), 0);
    ASSERT_NE(pQueue, nullptr);
    const int nNotified = m_target.Calls();
    ASSERT_EQ(m_push.Command("push 1234 " + Hex("pushed text")), "ok 1");
    int nType = 0;
    std::string body;
    ASSERT_TRUE(WaitQueuedPush(pLink, &nType, &body));
    EXPECT_EQ(nType, 1234);
    EXPECT_EQ(body, "pushed text");
    EXPECT_GT(m_target.Calls(), nNotified);
}

TEST_F(PushLinkTest, FlagZeroStoresTheTokenAndRegistersNothing) {
    CheckLoginAnswer("flag0", true, kPeerTokenText);
}

// The token and the flag lie at offsets 0 and 73: a 73-byte answer is a
// failed login that keeps nothing.
TEST_F(PushLinkTest, ShortLoginAnswerFailsTheLoginAndKeepsNothing) {
    CheckLoginAnswer("short", false, "18446744073709551615");
}

TEST_F(PushLinkTest, RefusedSingleSignOnFailsThePushLoginBeforeItIsSent) {
    StartAll();
    ASSERT_EQ(m_users.Command("fault SSO:applysso return=-7 no sso"), "ok");
    Run();
    ISession* pLink = LinkSession();
    ASSERT_NE(pLink, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Count(m_users, "count SSO:applysso") == 1; }));
    ASSERT_TRUE(WaitState(pLink, qim::mobile::SS_Closed));
    EXPECT_EQ(Count(m_push, "count"), 0);
    EXPECT_EQ(DeviceTokenInCache(), "-");
}

// At the highest log level, the user's token, the single-sign-on token and
// the device token stay out of the logs.
TEST_F(PushLinkTest, NoTokenInTheLog) {
    StartAll();
    const int nOldLevel = qim::mobile::g_XLog.GetLevel();
    m_core.SetOpt("SetLogLevel", 5);
    Run();
    ISession* pLink = LinkSession();
    ASSERT_NE(pLink, nullptr);
    ASSERT_TRUE(WaitState(pLink, qim::mobile::SS_Working));
    ASSERT_TRUE(WaitUntil([&] { return Count(m_users, "count PUL:update_device_info") == 1; }));
    // The engine writes its lines a little later: wait for those of the
    // three calls of the back-stage link and their answers, and of the
    // login answer.
    std::string text;
    const bool bLogged = WaitUntil([&] {
        text.clear();
        int nFiles = 0;
        ReadLogFolder(Home() + "log/", &text, &nFiles);
        ReadOpenLogs(&text);
        int nCalls = 0;
        for (size_t n = text.find("Job CTAJob_InetTQL, Data len="); n != std::string::npos;
             n = text.find("Job CTAJob_InetTQL, Data len=", n + 1))
            ++nCalls;
        return nCalls >= 6 && text.find("Job CTAJob_RAW, Data len=80") != std::string::npos;
    });
    m_core.SetOpt("SetLogLevel", nOldLevel);
    ASSERT_TRUE(bLogged);
    for (const char* psz : {"tok-u1001", "sso-MACHINE", kPeerTokenText}) {
        SCOPED_TRACE(psz);
        EXPECT_EQ(text.find(psz), std::string::npos);
    }
}

// The receipt service sits on every session, the queue's too: a push that
// asks for a receipt is acknowledged once, on the link it came by, and the
// queue never opens a connection of its own for it.
TEST_F(PushLinkTest, ReceiptOfALinkPushIsSentOnceOnTheLink) {
    StartAll();
    ASSERT_NE(m_core.CreateService(nullptr, "PushMsgBackSvc"), nullptr);
    Run();
    ISession* pLink = LinkSession();
    ASSERT_NE(pLink, nullptr);
    ASSERT_TRUE(WaitState(pLink, qim::mobile::SS_Working));
    ISession* pQueue = nullptr;
    Service()->GetOpt("GetPushSession", &pQueue);
    ASSERT_NE(pQueue, nullptr);
    const int nQueueState = pQueue->GetState();
    ASSERT_EQ(m_push.Command("push 105 " + Hex("{\"recv_type\":1,\"content\":\"abc\"}")), "ok 1");
    int nType = 0;
    std::string body;
    ASSERT_TRUE(WaitQueuedPush(pLink, &nType, &body));
    EXPECT_EQ(nType, 105);
    auto receipts = [&] {
        int n = 0;
        for (const peer::JournalEntry& e : m_push.Journal())
            n += e.option.rfind("CMS.1040", 0) == 0 ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return receipts() >= 1; }));
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(pQueue->GetState(), nQueueState);
    EXPECT_FALSE(pQueue->IsConnected());
}
