// The panel's own-stock button on the real bridge and own-stock store of a
// scratch home (the quote hub's test set-up, with quote_peer answering the
// adding price): the picture follows the store through the change
// notification, a click adds to the user's group or removes from every
// group, header-only mode hides the button; the trading-status texts as a
// table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/stock/EQimBaseInfoView.h"

namespace {

using platform::CValue;

class BaseInfoZxgTest : public HubQuoteTest {
protected:
    void SetUp() override {
        HubQuoteTest::SetUp();
        peer::SecurityData d;
        d.quote.key = {1, "600000"};
        d.quote.fClose = 10.0f;
        d.quote.fNow = 10.5f;
        StartHub("chan 4650 hex=" + HexOf(peer::CombinedQuoteAnswer(d)) + "\n");
        m_pOldHub = IConfigServices::Hub();
        IConfigServices::SetHub(m_hub.get());
        tk::CNotificationCenter::Default().AddObserver(
            this, EQimBaseInfoView::kZxgChange, nullptr,
            [this](const tk::CNotification&) { ++nChanges; });
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        view = nullptr;
        if (auto c = m_hub->GetCustomSetting()) {
            c->setM_bxcssxsflag(0);
            c->setM_zxgGroupName("zxg");
        }
        IConfigServices::SetHub(m_pOldHub);
        HubQuoteTest::TearDown();
    }

    // The panel of 1/600000 with a snapshot shown, so the button stands.
    void ShowPanel() {
        view = tk::MakeRef<EQimBaseInfoView>(tk::CRect(0, 0, 320, 600), m_hub.get(), "600000", 1, 0,
                                             0, nullptr, m_services.get());
        EQimSinHqInfo s;
        s.hqdate = 20261217;
        s.closeP = 10;
        s.nowP = 10.5f;
        s.xsflag = 2;
        s.setcode = 1;
        view->showBase(s, view->m_gglb, view->m_zqlb);
    }
    // The picture the button asked the shell for last ("" for none).
    std::string Picture() const {
        for (auto it = m_services->asked.rbegin(); it != m_services->asked.rend(); ++it) {
            for (const char* psz : {"ggadd", "ggcancel"})
                if (*it == std::string("GetQimSkinImg2:QimCore/") + psz) return psz;
        }
        return "";
    }
    // A mouse-up on the button's picture, as the window delivers it.
    void Click() {
        tk::CView* p = view->ViewWithTag(EQimBaseInfoView::kTagZxgImage);
        ASSERT_NE(p, nullptr);
        tk::CEvent up;
        up.nType = tk::kEventLeftMouseUp;
        p->MouseUp(up);
    }
    CValue Op(const std::string& type, const std::string& group = "zxg") {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text(type));
        req.Set("GroupName", CValue::Text(group));
        req.Set("ZQCODE", CValue::Text("600000"));
        req.Set("ZQSETCODE", CValue::Integer(1));
        req.Set("DATE", CValue::Text("20261217"));
        return m_services->OperateZXG(req);
    }
    // The storage key of a group made in the store under the name.
    std::string MakeGroup(const std::string& name) {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text("CreateGroup"));
        req.Set("GroupName", CValue::Text(name));
        if (!m_services->OperateZXG(req).AsBool()) return "";
        req.Set("MSGTYPE", CValue::Text("GetAllGroup"));
        const CValue groups = m_services->OperateZXG(req);
        for (size_t i = 0; i < groups.Count(); ++i)
            if (groups.At(i).Get("Name").AsText() == name)
                return groups.At(i).Get("GroupName").AsText();
        return "";
    }
    bool InGroup(const std::string& key) { return m_hub->isInZXG("600000", 1, key); }

    HeadlessScope headless;
    FakeMeasurerScope measurer;
    tk::TRef<EQimBaseInfoView> view;
    int nChanges = 0;
    IConfigServices* m_pOldHub = nullptr;
};

TEST_F(BaseInfoZxgTest, AddGoesToTheUsersGroupAndTurnsTheButton) {
    const std::string mine = MakeGroup("mine");
    ASSERT_FALSE(mine.empty());
    m_hub->GetCustomSetting()->setM_zxgGroupName(mine);
    ShowPanel();
    EXPECT_EQ(Picture(), "ggadd");
    Click();
    // The store adds after the price fetch and announces it; the button
    // follows the announcement.
    ASSERT_TRUE(RunUntil([&] { return Picture() == "ggcancel"; }));
    EXPECT_TRUE(InGroup(mine));
    EXPECT_FALSE(InGroup("zxg"));
    EXPECT_GE(nChanges, 1);
    EXPECT_FALSE(view->ViewWithTag(EQimBaseInfoView::kTagZxgImage)->IsHidden());
}

TEST_F(BaseInfoZxgTest, CancelLeavesEveryGroup) {
    const std::string a = MakeGroup("a");
    const std::string b = MakeGroup("b");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // In another group than "zxg" alone: still in the lists.
    ASSERT_TRUE(Op("AddZXG", b).AsBool());
    ShowPanel();
    EXPECT_EQ(Picture(), "ggcancel");
    ASSERT_TRUE(Op("AddZXG", "zxg").AsBool());
    ASSERT_TRUE(Op("AddZXG", a).AsBool());
    Click();
    ASSERT_TRUE(RunUntil([&] { return Picture() == "ggadd"; }));
    for (const std::string& key : {std::string("zxg"), a, b})
        EXPECT_FALSE(InGroup(key)) << key;
    EXPECT_EQ(nChanges, 1);
    // Nothing in any group: a second removal changes nothing and still
    // announces.
    view->OnDelZxg();
    EXPECT_EQ(nChanges, 2);
    EXPECT_EQ(Picture(), "ggadd");
}

TEST_F(BaseInfoZxgTest, HeaderOnlyHidesTheButtonAndItsClicks) {
    ShowPanel();
    auto* pImage = dynamic_cast<QimNSImageView*>(view->ViewWithTag(EQimBaseInfoView::kTagZxgImage));
    auto* pClick = dynamic_cast<NSLabelEx*>(view->ViewWithTag(EQimBaseInfoView::kTagZxgClick));
    ASSERT_NE(pImage, nullptr);
    ASSERT_NE(pClick, nullptr);
    EXPECT_FALSE(pImage->IsHidden());
    m_hub->GetCustomSetting()->setM_bxcssxsflag(1);
    // The store's announcement re-reads the mode.
    tk::CNotificationCenter::Default().Post(EQimBaseInfoView::kZxgChange);
    EXPECT_TRUE(pImage->IsHidden());
    EXPECT_TRUE(pClick->IsHidden());
    EXPECT_FALSE(pImage->userInteractionEnabled());
    EXPECT_FALSE(pClick->userInteractionEnabled());
    // A click on the hidden button adds nothing.
    Click();
    m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.2);
    EXPECT_FALSE(InGroup("zxg"));
}

TEST_F(BaseInfoZxgTest, TradingStatusTexts) {
    ShowPanel();
    const std::vector<std::string> mainland = {"",
                                               "开盘前",
                                               "开盘集合竞价",
                                               "连续竞价",
                                               "收盘集合竞价",
                                               "闭市阶段",
                                               "连续竞价闭市",
                                               "盘后连续撮合",
                                               "停牌/临时停牌",
                                               "可恢复熔断",
                                               "不可恢复熔断",
                                               "盘后停牌",
                                               "波动中断",
                                               "盘中休市",
                                               ""};
    const std::vector<std::string> other = {"",
                                            "未开盘",
                                            "已收盘",
                                            "盘前竞价/美股盘前交易",
                                            "收盘竞价/美股盘后交易",
                                            "盘中休市",
                                            "休市",
                                            "停牌",
                                            "",
                                            ""};
    for (int nMarket : {0, 1, 2}) {
        for (int s = 0; s < static_cast<int>(mainland.size()); ++s)
            EXPECT_EQ(view->getOpenStatus(nMarket, s), mainland[static_cast<size_t>(s)])
                << nMarket << " " << s;
        EXPECT_EQ(view->getOpenStatus(nMarket, -1), "");
    }
    for (int nMarket : {31, 71, 74}) {
        for (int s = 0; s < static_cast<int>(other.size()); ++s)
            EXPECT_EQ(view->getOpenStatus(nMarket, s), other[static_cast<size_t>(s)])
                << nMarket << " " << s;
    }
}

}  // namespace
