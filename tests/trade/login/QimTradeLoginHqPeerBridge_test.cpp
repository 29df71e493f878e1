// The end of the quote login's start on the real bridge: the information
// session's guest check (cluster "500") and the service login of StartCp
// (cluster "200"), each against a usersvc_peer of its own, and the retry
// rule over the peer's refusals.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/support/UsersvcPeer.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/login/QimTradeLoginFace.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/config/CustomSetting.h"

namespace {

class BridgeShell : public FakeSdkDelegate {
public:
    SessionMgrBridge* GetSessionMgr() override { return pBridge; }
    SessionMgrBridge* pBridge = nullptr;
};

class MainFace : public IQimTradeLoginFace {
public:
    void SetTipsText(const std::string& s) override { tips.push_back(s); }
    void ClearLoginInfo() override { ++nCleared; }
    void logoutsys() override {}
    void OnLoginPass() override { ++nPass; }
    bool m_bmainlogin() const override { return true; }
    uint64_t selectQsid() const override { return 999; }
    std::vector<std::string> tips;
    int nPass = 0;
    int nCleared = 0;
};

// The first row of a named request of the journal, field by field.
std::map<std::string, std::string> RequestRow(const peer::JournalEntry& e) {
    std::map<std::string, std::string> row;
    const std::string name = e.option.substr(0, e.option.find('\0'));
    std::vector<char> text(e.body.begin(), e.body.end());
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    const DWORD n = static_cast<DWORD>(text.size());
    text.push_back('\0');
    CIXCommon ix;
    if (!ix.CreateStructToHostRead(name.c_str(), text.data(), n) || !ix.MoveToLine(1)) return row;
    std::vector<char> value(4096);
    for (WORD w = 0; w < ix.GetFieldNum(); ++w) {
        const char* pszKey = ix.GetFieldKeyAt(w);
        const char* pszValue =
            ix.GetItemValueByExtIndex(w, value.data(), static_cast<WORD>(value.size()));
        if (pszKey != nullptr) row[pszKey] = pszValue != nullptr ? pszValue : "";
    }
    return row;
}

std::vector<peer::JournalEntry> Checks(const UsersvcPeer& p) {
    std::vector<peer::JournalEntry> out;
    for (const peer::JournalEntry& e : p.Journal()) {
        if (e.option.substr(0, e.option.find('\0')) == "ACL.checkuser") out.push_back(e);
    }
    return out;
}

class LoginBridgeTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        ASSERT_TRUE(m_ser.Start({std::string("--packet-key=") + szKey}));
        ASSERT_TRUE(m_zx.Start({std::string("--packet-key=") + szKey}));
        StartPeer("cluster 1\n");
        ASSERT_TRUE(
            ScratchDir::Write(Home() + "syscfg/verav.xml",
                              "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
                              "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                                  m_peer.ClusterElements() + m_ser.ClusterElement("200") +
                                  m_zx.ClusterElement("500") + "</ClusterGroup></TAEngine>\n"));
        WriteConfig("[Frame]\n");
        ASSERT_TRUE(m_bridge->Init("7.05"));
        m_shell.pBridge = m_bridge.get();
        m_hq = std::make_unique<QimTradeLoginHq>(&m_shell, &m_face, nullptr);
        m_hq->SetCustomSetting(&m_custom);
        QimTradeLoginHq::ResetRetryDelaysForTest();
    }
    void TearDown() override {
        m_hq.reset();
        BridgeTest::TearDown();
        m_ser.Stop();
        m_zx.Stop();
    }
    static void ExpectGuestRow(const peer::JournalEntry& e) {
        std::map<std::string, std::string> row = RequestRow(e);
        EXPECT_EQ(row["InputZH"], "guest");
        EXPECT_EQ(row["LoginType"], "99");
        EXPECT_EQ(row["SSOMode"], "2");
        EXPECT_EQ(row["CHANNEL"], "2");
    }

    UsersvcPeer m_ser, m_zx;
    BridgeShell m_shell;
    MainFace m_face;
    CustomSetting m_custom;
    std::unique_ptr<QimTradeLoginHq> m_hq;
};

TEST_F(LoginBridgeTest, EndOfStartConnectsTheInformationSessionAsGuest) {
    m_hq->OnHqSuccess();
    EXPECT_EQ(m_face.nPass, 1);
    EXPECT_EQ(m_face.nCleared, 1);
    EXPECT_EQ(m_face.tips.front(), "正在连接资讯服务器...");
    ASSERT_TRUE(RunUntil([&] { return !Checks(m_zx).empty(); }));
    ExpectGuestRow(Checks(m_zx)[0]);
    EXPECT_TRUE(Checks(m_ser).empty());
}

TEST_F(LoginBridgeTest, StartCpLogsInAsGuestOnClusterTwoHundred) {
    m_hq->StartCp();
    EXPECT_TRUE(m_hq->m_bcpflag_());
    ASSERT_TRUE(RunUntil([&] { return !Checks(m_ser).empty(); }));
    ASSERT_EQ(Checks(m_ser).size(), 1u);
    ExpectGuestRow(Checks(m_ser)[0]);
    EXPECT_TRUE(Checks(m_zx).empty());
    // The good answer moves the delay on all the same.
    ASSERT_TRUE(RunUntil([&] { return QimTradeLoginHq::LoginSerDelay() == 11.0; }));
}

// The service login's link dropped by the host ("ERR_CODE" not 0): the
// login is made again and answered well; every answer moves the delay on.
// (A refusal inside the answer's data, return -5, keeps "ERR_CODE" 0 and is
// no failure for this rule.)
TEST_F(LoginBridgeTest, DroppedServiceLoginIsMadeAgain) {
    ASSERT_EQ(m_ser.Command("fault ACL.checkuser drop"), "ok");
    EXPECT_EQ(QimTradeLoginHq::LoginSerDelay(), 1.0);
    m_hq->LoginTPSer();
    ASSERT_TRUE(RunUntil([&] { return QimTradeLoginHq::LoginSerDelay() == 11.0; }));
    ASSERT_EQ(Checks(m_ser).size(), 1u);
    ASSERT_EQ(m_ser.Command("fault ACL.checkuser none"), "ok");
    // The next login is answered well.
    ASSERT_TRUE(RunUntil([&] { return QimTradeLoginHq::LoginSerDelay() == 21.0; }));
    ASSERT_EQ(Checks(m_ser).size(), 2u);
    ExpectGuestRow(Checks(m_ser)[1]);
}

// The information session's host refuses connections ("CON_ERR"): the guest
// check is tried again after the delay.
TEST_F(LoginBridgeTest, UnreachableInformationHostIsRetried) {
    m_zx.Stop();
    m_hq->OnHqSuccess();
    ASSERT_TRUE(RunUntil([&] { return QimTradeLoginHq::LoginZxDelay() >= 11.0; }));
    EXPECT_EQ(m_face.nPass, 1);
}

// The page goes while its service logins wait for their answers (the
// information session's connection and guest check, the service login):
// the answers reach nobody, and nothing of the gone page is asked again.
// The core's callback records keep only the page's liveness flag.
TEST_F(LoginBridgeTest, AnswersAfterThePageIsGoneReachNobody) {
    m_hq->OnHqSuccess();
    m_hq->LoginTPSer();
    ASSERT_GT(m_bridge->PendingCount(), 0u);
    m_hq.reset();
    ASSERT_TRUE(RunUntil([&] { return m_bridge->PendingCount() == 0; }))
        << m_bridge->PendingCount();
    EXPECT_EQ(QimTradeLoginHq::LoginZxDelay(), 1.0);
    EXPECT_EQ(QimTradeLoginHq::LoginSerDelay(), 1.0);
}

}  // namespace
