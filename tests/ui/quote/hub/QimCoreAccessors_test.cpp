// The hub's accessors and fixed answers, what it passes to the shell, the
// registry of shared objects, the own-stock questions through the real
// own-stock service and the login kind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/quote/hub/support/HubFixture.h"
#include "ui/config/QIMLastedReviewImp.h"
#include "ui/config/QIMZXGMgr.h"
#include "ui/config/QimUserInfo.h"
#include "ui/config/ZbxxInfo.h"

namespace {

TEST_F(HubTest, AccessorsAndFixedAnswers) {
    QimCore& hub = MakeHub();
    struct Row {
        const char* pszName;
        std::function<bool()> holds;
    };
    const Row rows[] = {
        {"GetColorInfo", [&] { return hub.GetColorInfo() == hub.colorInfo(); }},
        {"GetColorInfo_Black", [&] { return hub.GetColorInfo_Black() == hub.colorInfo_black(); }},
        {"GetPosInfo", [&] { return hub.GetPosInfo() == hub.posInfo(); }},
        {"GetCustomSetting", [&] { return hub.GetCustomSetting() == hub.customsetting(); }},
        {"GetZXGProtocol", [&] { return hub.GetZXGProtocol() == hub.zxgmgr(); }},
        {"GetMultiHqXmlUtil", [&] { return hub.GetMultiHqXmlUtil() == hub.multiHQXmlUtil(); }},
        {"GetQimUserInfo", [&] { return hub.GetQimUserInfo() == hub.qimuserinfo(); }},
        {"GetLastReviewProtocol",
         [&] { return hub.GetLastReviewProtocol() == hub.lastedReview(); }},
        {"GetFxtColorData", [&] { return hub.GetFxtColorData() == hub.m_colordata(); }},
        {"GetFxtColorData_Black",
         [&] { return hub.GetFxtColorData_Black() == hub.m_colordata_black(); }},
        {"GetTimeCfgInfo", [&] { return hub.GetTimeCfgInfo() == hub.m_timecfginfos(); }},
        {"GetZbxxInfo", [&] { return hub.GetZbxxInfo() == hub.m_zbxxs(); }},
        {"GetZbmx", [&] { return hub.GetZbmx(1) == hub.m_zbxxs()->getZbmxfromZbType(1); }},
        {"GetColorStyle", [&] { return hub.GetColorStyle() == 0; }},
        {"IsBackGround", [&] { return !hub.IsBackGround(); }},
        {"GetEGetData", [&] { return hub.GetEGetData() == nullptr; }},
        {"GetMainToolBarProtocol", [&] { return hub.GetMainToolBarProtocol() == nullptr; }},
        {"GetCurTabController", [&] { return hub.GetCurTabController() == nullptr; }},
        {"GetQimRegisterViewControllorClassName",
         [&] { return !hub.GetQimRegisterViewControllorClassName("HQCOMBO"); }},
        {"GetBindPhone", [&] { return !hub.GetBindPhone(); }},
        {"CreateViewController",
         [&] { return hub.CreateViewController(CValue::Dictionary()) == nullptr; }},
        {"GetParms", [&] { return !hub.GetParms(CValue::Dictionary()); }},
        {"getSessionType", [&] { return hub.getSessionType() == 0; }},
        {"isConnectionAvailable", [&] { return hub.isConnectionAvailable(); }},
        {"isHuShenStock", [&] { return !hub.isHuShenStock(CValue::Text("600000")); }},
        {"isQiHuoStock", [&] { return !hub.isQiHuoStock(CValue::Text("IF2401")); }},
        {"isHKStock", [&] { return !hub.isHKStock(CValue::Text("00700")); }},
        {"isUSStock", [&] { return !hub.isUSStock(CValue::Text("AAPL")); }},
        {"GetReleaseDate", [&] { return hub.GetReleaseDate() == "2020-05-28 09:18"; }},
        {"GetZoneInfo nil", [&] { return hub.GetZoneInfo(std::nullopt) == nullptr; }},
        {"GetZoneInfo absent", [&] { return hub.GetZoneInfo("nosuchzone") == nullptr; }},
        {"getAllZXG new and empty",
         [&] {
             CValue a = hub.getAllZXG();
             const CValue b = hub.getAllZXG();
             a.Append(CValue::Integer(1));
             return b.IsArray() && b.Count() == 0 && !a.SameContainer(b);
         }},
        {"GetZsFxtHeriFlag after a set",
         [&] {
             hub.SetZsFxtHeriFlag(true);
             return !hub.GetZsFxtHeriFlag();
         }},
        {"L2 flags apart",
         [&] {
             hub.SetL2Hqflag(true);
             const bool bFirst = hub.GetL2Hqflag() && !hub.GetGgL2Hqflag();
             hub.SetL2Hqflag(false);
             hub.SetGgL2Hqflag(true);
             return bFirst && !hub.GetL2Hqflag() && hub.GetGgL2Hqflag();
         }},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(row.holds()) << row.pszName;

    // Passed to the service object with the arguments as given.
    m_services->asked.clear();
    EXPECT_EQ(hub.GetSessionMgr(), m_bridge.get());
    EXPECT_EQ(hub.GetQimSkinImg("logo"), nullptr);
    EXPECT_EQ(hub.GetQimSkinImg2("toolbar", "zoom"), nullptr);
    EXPECT_EQ(m_services->asked, (std::vector<std::string>{"GetSessionMgr", "GetQimSkinImg:logo",
                                                           "GetQimSkinImg2:toolbar/zoom"}));
    // Without a service object the forwards answer none.
    hub.setMaccoresdk(nullptr);
    EXPECT_EQ(hub.GetSessionMgr(), nullptr);
    EXPECT_EQ(hub.GetQimSkinImg("logo"), nullptr);
    EXPECT_EQ(hub.IsRealInZxgWithGroup("600000", 1, "zxg"), 0);
    EXPECT_FALSE(hub.IsRealInZxg("600000", 1));
    EXPECT_TRUE(hub.OperateZXG(CValue::Dictionary()).IsNull());
    EXPECT_EQ(hub.GetZxgPath(), "");
}

// A toolkit object that waits for answers.
class Probe : public tk::CRefObject, public IQimCoreReceiver {
public:
    bool RespondsTo(std::string_view) const override { return false; }
};

TEST_F(HubTest, RegistryHoldsValuesObjectsAndTheHub) {
    QimCore& hub = MakeHub();
    tk::TRef<Probe> probe = tk::MakeRef<Probe>();
    hub.CenterSetObject(probe, "QimTickView_7");
    EXPECT_EQ(probe->RefCount(), 2);  // the registry keeps it alive
    hub.CenterSetObject(CValue::Text("marks"), "TradeMarks");

    QimObject got;
    ASSERT_TRUE(hub.CenterobjectForKey("QimTickView_7", &got));
    EXPECT_EQ(got.As<IQimCoreReceiver>(), static_cast<IQimCoreReceiver*>(probe.get()));
    EXPECT_EQ(got.As<QimCore>(), nullptr);
    // The configuration's value form answers value entries only.
    IConfigServices& config = hub;
    EXPECT_EQ(config.CenterobjectForKey("TradeMarks"), CValue::Text("marks"));
    EXPECT_FALSE(config.CenterobjectForKey("QimTickView_7"));
    EXPECT_FALSE(config.CenterobjectForKey(""));

    // A nil object or a nil key leaves the entry alone.
    hub.CenterSetObject(QimObject(), "QimTickView_7");
    hub.CenterSetObject(CValue::Text("x"), "");
    ASSERT_TRUE(hub.CenterobjectForKey("QimTickView_7", &got));
    EXPECT_TRUE(got.SameAs(QimObject(probe)));
    EXPECT_FALSE(hub.CenterobjectForKey("", &got));
    EXPECT_TRUE(got.IsNil());

    hub.CenterRemoveObjectForKey("");
    hub.CenterRemoveObjectForKey("absent");
    got = QimObject();
    hub.CenterRemoveObjectForKey("QimTickView_7");
    EXPECT_EQ(probe->RefCount(), 1);
    EXPECT_FALSE(hub.CenterobjectForKey("QimTickView_7", &got));
    ASSERT_TRUE(hub.CenterobjectForKey("QimCoreHqProtocol", &got));
    EXPECT_EQ(got.service(), static_cast<IConfigServices*>(&hub));

    // The own-stock page's controller is held like the registry's objects.
    tk::TRef<tk::CViewController> page = tk::MakeRef<tk::CViewController>();
    hub.setZxgvc(page.get());
    EXPECT_EQ(page->RefCount(), 2);
    EXPECT_EQ(hub.zxgvc(), page.get());
    hub.setZxgvc(nullptr);
    EXPECT_EQ(page->RefCount(), 1);
}

TEST_F(HubTest, LoginKindFromTheUserRecord) {
    QimCore& hub = MakeHub();
    using Text = std::optional<std::string>;
    struct Row {
        Text qimid, token, uid;
        int32_t nKind;
    };
    const Row rows[] = {
        {std::nullopt, Text("t"), Text("u"), 0}, {Text(""), Text("t"), Text("u"), 0},
        {Text("q"), std::nullopt, Text("u"), 1}, {Text("q"), Text(""), Text("u"), 1},
        {Text("q"), Text("t"), std::nullopt, 1}, {Text("q"), Text("t"), Text(""), 1},
        {Text("q"), Text("t"), Text("u"), 2},
    };
    for (const Row& row : rows) {
        hub.GetQimUserInfo()->setM_qimid(row.qimid);
        hub.GetQimUserInfo()->setM_token(row.token);
        hub.GetQimUserInfo()->setM_uid(row.uid);
        EXPECT_EQ(hub.getLoginType(), row.nKind)
            << row.qimid.value_or("nil") << "/" << row.token.value_or("nil") << "/"
            << row.uid.value_or("nil");
    }
}

class OwnStockTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Start("cluster 1\n");
    }
    void Operate(const char* pszType, const std::string& group, const std::string& code = "",
                 int32_t nSetcode = 0) {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text(pszType));
        req.Set("GroupName", CValue::Text(group));
        if (!code.empty()) {
            req.Set("ZQCODE", CValue::Text(code));
            req.Set("ZQSETCODE", CValue::Integer(nSetcode));
            req.Set("NOMESSAGE", CValue::Integer(1));
        }
        m_bridge->OperateZXG(req);
    }
    // The group code the service gave the group of that name.
    std::string CodeOf(const std::string& name) {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text("GetAllGroup"));
        const CValue groups = m_bridge->OperateZXG(req);
        for (size_t i = 0; i < groups.Count(); ++i) {
            if (groups.At(i).Get("Name").AsText() == name)
                return groups.At(i).Get("GroupName").AsText();
        }
        return "";
    }
};

TEST_F(OwnStockTest, MembershipAskedOfEveryGroup) {
    Operate("CreateGroup", "长线");
    Operate("CreateGroup", "短线");
    const std::string longTerm = CodeOf("长线");
    const std::string shortTerm = CodeOf("短线");
    ASSERT_FALSE(longTerm.empty() || shortTerm.empty() || longTerm == shortTerm);
    Operate("AddZXG", "zxg", "000001", 0);
    Operate("AddZXG", shortTerm, "600000", 1);
    QimCore& hub = MakeHub();

    // An empty group or code asks nothing.
    m_services->asked.clear();
    EXPECT_EQ(hub.IsRealInZxgWithGroup("600000", 1, ""), 0);
    EXPECT_EQ(hub.IsRealInZxgWithGroup("", 1, shortTerm), 0);
    EXPECT_TRUE(m_services->asked.empty());

    EXPECT_EQ(hub.IsRealInZxgWithGroup("600000", 1, "zxg"), 0);
    EXPECT_EQ(hub.IsRealInZxgWithGroup("600000", 1, shortTerm), 1);
    EXPECT_EQ(hub.IsRealInZxgWithGroup("600000", 0, shortTerm), 0);
    EXPECT_TRUE(hub.IsRealInZxg("000001", 0));
    m_services->asked.clear();
    EXPECT_TRUE(hub.IsRealInZxg("600000", 1));  // found after the group list was asked
    EXPECT_GE(m_services->asked.size(), 3u);
    EXPECT_FALSE(hub.IsRealInZxg("600036", 1));

    // The configuration's membership question and the bridge's own-stock
    // calls, as the configuration objects reach them through the hub.
    IConfigServices* pConfig = &hub;
    EXPECT_TRUE(pConfig->isInZXG("600000", 1, shortTerm));
    EXPECT_FALSE(pConfig->isInZXG("600000", 1, longTerm));
    IZxgBridge* pZxg = IZxgBridge::Of(pConfig);
    ASSERT_NE(pZxg, nullptr);
    EXPECT_EQ(pZxg->GetZxgPath(), m_bridge->GetZxgPath());
    QIMZXGMgr mgr;
    CValue args = CValue::Dictionary();
    args.Set("Name", CValue::Text("招商银行"));
    args.Set("GroupName", CValue::Text(longTerm));
    args.Set("ZQCODE", CValue::Text("600036"));
    args.Set("ZQSETCODE", CValue::Integer(1));
    EXPECT_TRUE(mgr.AddZXG3(args, pConfig));
    EXPECT_TRUE(hub.IsRealInZxg("600036", 1));
}

}  // namespace
