// The manager's group calls through the real core bridge, started on a
// scratch home: the group file gains and loses the security's line, the
// notifications arrive, and membership is what "ExistZXG" answers.
#include <string>
#include <vector>

#include "platform/NotificationPost.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "ui/config/IConfigServices.h"
#include "ui/config/IZxgBridge.h"
#include "ui/config/QIMZXGMgr.h"

namespace {

// The shell's service object: the bridge's own-stock calls forwarded, and
// membership through "ExistZXG".
class BridgeServices : public IConfigServices, public IZxgBridge {
public:
    // Keeps a borrowed pointer: the bridge has to outlive this object. The test makes it as a
    // local, which is gone before TearDown() runs.
    explicit BridgeServices(SessionMgrBridge* pBridge) : m_pBridge(pBridge) {}
    SessionMgrBridge* GetSessionMgr() override { return m_pBridge; }
    CValue OperateZXG(const CValue& req) override { return m_pBridge->OperateZXG(req); }
    std::string GetZxgPath() override { return m_pBridge->GetZxgPath(); }
    // Asks through the same OperateZXG() entry that makes the changes, so the answer reflects the
    // bridge's state and nothing is remembered here.
    bool isInZXG(const std::string& code, int32_t nSetcode, const std::string& group) override {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text("ExistZXG"));
        req.Set("GroupName", CValue::Text(group));
        req.Set("ZQCODE", CValue::Text(code));
        req.Set("ZQSETCODE", CValue::Integer(nSetcode));
        return m_pBridge->OperateZXG(req).AsBool();
    }

private:
    SessionMgrBridge* m_pBridge;
};

struct Posts : platform::INotificationPoster {
    // Records names in order of arrival, but keeps the contents of the latest
    // Notification_ZXGChange alone, as a deep copy independent of the sender's value.
    void PostNotification(const std::string& name, const CValue& info) override {
        names.push_back(name);
        if (name == "Notification_ZXGChange") last = info.DeepCopy();
    }
    std::vector<std::string> names;
    CValue last;
};

class ZxgBridgeTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        m_pOld = platform::SetNotificationPoster(&m_posts);
        Start("cluster 1\n");
    }
    void TearDown() override {
        // The poster is global while m_posts dies with the fixture, so the old one is put back
        // before anything else is torn down.
        platform::SetNotificationPoster(m_pOld);
        BridgeTest::TearDown();
    }
    Posts m_posts;
    platform::INotificationPoster* m_pOld = nullptr;
};

TEST_F(ZxgBridgeTest, GroupCallsChangeTheGroupFileAndMembershipFollows) {
    BridgeServices sdk(m_bridge.get());
    QIMZXGMgr mgr(m_home / "cache/", m_home / "home/");
    const std::string file = sdk.GetZxgPath() + "/zxg.blk";
    CValue args = CValue::Dictionary();
    args.Set("Name", CValue::Text("浦发银行"));
    args.Set("GroupName", CValue::Text(""));
    args.Set("ZQCODE", CValue::Text("600000"));
    args.Set("ZQSETCODE", CValue::Integer(1));
    EXPECT_FALSE(mgr.IsInZXG3(args, &sdk));

    EXPECT_TRUE(mgr.AddZXG3(args, &sdk));
    // A line in the group file is the market number followed by the code, 1 and 600000, ended by
    // CR LF.
    EXPECT_NE(ScratchDir::Read(file).find("1600000\r\n"), std::string::npos);
    // The bridge's own message arrives first, then the manager's. Exact equality also means that
    // starting the bridge posted nothing.
    EXPECT_EQ(m_posts.names, (std::vector<std::string>{"MSG_ZXG_ADD", "Notification_ZXGChange"}));
    // The empty GroupName in args has been replaced by the default group.
    EXPECT_EQ(m_posts.last.Get("groupName").AsText(), "zxg");
    EXPECT_EQ(m_posts.last.Get("data"), args);
    EXPECT_TRUE(mgr.IsInZXG3(args, &sdk));

    EXPECT_TRUE(mgr.DelZXG3(args, &sdk));
    // Searched without the line ending, so a partly removed line would fail as well.
    EXPECT_EQ(ScratchDir::Read(file).find("1600000"), std::string::npos);
    EXPECT_FALSE(mgr.IsInZXG3(args, &sdk));
    EXPECT_EQ(m_posts.names.back(), "MSG_ZXG_DEL");
}

}  // namespace
