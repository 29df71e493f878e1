// The query page: its class entry, the run tag read position by position,
// the view it builds, the show/hide label, the feature id, the page
// messages and the collateral-transfer direction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/trade/query/QueryViewFixture.h"
#include "trade/query/QimQueryController.h"
#include "trade/query/TradeQueryClasses.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;

namespace {

CValue Item(const std::string& itemID, const std::string& runTag, const std::string& feature = "") {
    CValue item = CValue::Dictionary();
    item.Set(qimitem::kItemID, CValue::Text(itemID));
    item.Set(qimitem::kRunTag, CValue::Text(runTag));
    if (!feature.empty()) item.Set("menuFeatureID", CValue::Text(feature));
    return item;
}

class CMessageSpy : public QimVCProtocol {
public:
    std::vector<std::string> types;
    void OnPushVC(const CValue& msg) override { types.push_back(msg.Get("MSGTYPE").AsText()); }
};

}  // namespace

class QueryPageTest : public QueryViewTest {
protected:
    tk::TRef<QimQueryController> Page(const CValue& item) {
        auto page = tk::MakeRef<QimQueryController>(QimPageInit{&m_sdk, item, CValue(), {}});
        page->View()->SetFrame(tk::CRect(0, 0, 600, 400));
        page->View()->LayoutIfNeeded();
        return page;
    }
};

TEST_F(QueryPageTest, RegisteredUnderItsClassName) {
    QimPageClassTable::Shared().ResetForTests();
    RegisterTradeQueryClasses();
    EXPECT_TRUE(QimPageClassTable::Shared().HasClass("QimQueryController"));
    EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder("QimQueryController"));
    tk::TRef<QimMacBaseViewController> page = QimPageClassTable::Shared().Create(
        "QimQueryController", QimPageInit{&m_sdk, Item("ComboJY_Query", "2,146,0"), CValue(), {}});
    ASSERT_TRUE(page);
    auto* pList = dynamic_cast<IQimTradeListPage*>(page.get());
    ASSERT_NE(pList, nullptr);
    page->View();
    auto* pView = dynamic_cast<ETradeUserInfoView*>(pList->GetQueryView());
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(pView->m_bquerydflag);
    EXPECT_EQ(pView->WTtag2, 146);
    QimPageClassTable::Shared().ResetForTests();
}

// Positions missing read 0; 5, 7 and 8 only when the tag reaches them;
// the cost-price flag only on holdings.
TEST_F(QueryPageTest, RunTagPositions) {
    struct Case {
        const char* runTag;
        int32_t tag, tag2, host, shbt, zdhy;
        bool cbj, check, bs;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 0, 0, false, false, false},
        {"2,146,1,1,2", 2, 146, 1, 2, 0, true, false, false},
        {"2,146,0,1,0,3", 2, 146, 0, 0, 3, true, false, false},
        {"2,10,0,1,0,3,9,1", 2, 10, 0, 0, 3, false, true, false},
        {"2,221,0,0,0,0,0,1,1", 2, 221, 0, 0, 0, false, true, true},
        {"2,221,0,0,0,0,0,0,0", 2, 221, 0, 0, 0, false, false, false},
        // Leading digits of each text, 0 for none, saturating.
        {" 2x,abc,1,,", 2, 0, 1, 0, 0, false, false, false},
        {"2,99999999999,0", 2, 2147483647, 0, 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runTag);
        tk::TRef<QimQueryController> page = Page(Item("ComboJY_Query", c.runTag));
        ETradeUserInfoView* v = page->m_queryview();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->WTtag, c.tag);
        EXPECT_EQ(v->WTtag2, c.tag2);
        EXPECT_EQ(v->tradeType, c.tag2);
        EXPECT_EQ(page->m_nwttag2, c.tag2);
        EXPECT_EQ(v->m_nhostype, c.host);
        EXPECT_EQ(page->m_nshbtflag, c.shbt);
        EXPECT_EQ(v->m_nzdhy_tradetype, c.zdhy);
        EXPECT_EQ(v->m_bxgcbjflag, c.cbj);
        EXPECT_EQ(v->m_bhascheckbox, c.check);
        EXPECT_EQ(v->m_bbsflag, c.bs);
        EXPECT_TRUE(v->toolbarShowFlag);
        EXPECT_EQ(v->vcdelegate, page.get());
        EXPECT_EQ(v->Superview(), page->View());
        EXPECT_EQ(v->m_bupview, c.zdhy >= 1);
    }
    EXPECT_TRUE(Page(Item("ComboJY_Query_Up", "2,146,0"))->m_queryview()->m_bupview);
}

TEST_F(QueryPageTest, FeatureIdPrefix) {
    struct Case {
        const char* qsjc;
        const char* feature;
        const char* sent;
    };
    const Case cases[] = {{"QIM", "Query.Holdings", "MAC.Query.Holdings"},
                          {"BRKC", "Query.Holdings", "PC.Query.Holdings"},
                          {"BRKE", "Q", "MAC.Q"},
                          {"QIM", "", ""}};
    for (const Case& c : cases) {
        Broker(c.qsjc);
        EXPECT_EQ(Page(Item("ComboJY_Query", "2,146,0", c.feature))->m_queryview()->menuFeatureID,
                  c.sent)
            << c.qsjc;
    }
}

// Mode 0 has no label and the view fills the page; modes 1 and 2 put the
// label at the top left and the view 2 below it, hidden in mode 1.
TEST_F(QueryPageTest, ShowHideLabelInItsThreeModes) {
    struct Case {
        const char* runTag;
        int32_t mode;
        const char* label;
        float alpha;
        const char* view;
    };
    const Case cases[] = {
        {"2,10,0,0,0", 0, nullptr, 1.F, "{0, 0, 600, 400}"},
        {"2,10,0,0,1", 1, "显示列表", 0.F, "{0, 25, 600, 375}"},
        {"2,10,0,0,2", 2, "隐藏列表", 1.F, "{0, 25, 600, 375}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        tk::TRef<QimQueryController> page = Page(Item("ComboJY_Query", c.runTag));
        ETradeUserInfoView* v = page->m_queryview();
        EXPECT_EQ(v->Alpha(), c.alpha);
        EXPECT_EQ(ViewFrameText(v->Frame()), c.view);
        NSLabel* pLabel = page->showhideButton();
        if (c.label == nullptr) {
            EXPECT_EQ(pLabel, nullptr);
            page->OnShowHideClick();
            EXPECT_EQ(page->m_nshbtflag, 0);
            EXPECT_EQ(v->Alpha(), 1.F);
            continue;
        }
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(pLabel->text(), c.label);
        EXPECT_EQ(pLabel->Tag(), 2);
        EXPECT_EQ(pLabel->alignment(), 2);
        EXPECT_EQ(ViewFrameText(pLabel->Frame()), "{5, 2, 95, 21}");
        // A click through the label switches the mode.
        pLabel->OnAction();
        m_loop.Clock().Advance(0.05);
        m_loop.Loop().RunPending();
        EXPECT_EQ(page->m_nshbtflag, c.mode == 1 ? 2 : 1);
        EXPECT_EQ(pLabel->text(), c.mode == 1 ? "隐藏列表" : "显示列表");
        EXPECT_EQ(v->Alpha(), c.mode == 1 ? 1.F : 0.F);
        if (c.mode == 1) {
            EXPECT_FALSE(v->m_bbusy) << "shown again: the spinner stops";
        }
        page->OnShowHideClick();
        EXPECT_EQ(page->m_nshbtflag, c.mode);
        EXPECT_EQ(v->Alpha(), c.alpha);
    }
}

TEST_F(QueryPageTest, PageLifeCycleReachesTheView) {
    tk::TRef<QimQueryController> page = Page(Item("ComboJY_Query", "2,146,0"));
    ETradeUserInfoView* v = page->m_queryview();
    page->ViewDidAppear();
    EXPECT_TRUE(page->m_bappearflag);
    EXPECT_TRUE(v->m_bappearflag);
    EXPECT_TRUE(v->m_bloadflag);
    EXPECT_TRUE(v->barView);
    page->ViewDidDisappear();
    EXPECT_FALSE(page->m_bappearflag);
    EXPECT_FALSE(v->m_bappearflag);
}

TEST_F(QueryPageTest, PageMessages) {
    tk::TRef<QimQueryController> page = Page(Item("ComboJY_Query", "2,195,1,0,0,3"));
    CMessageSpy spy;
    CValue gg = CValue::Dictionary();
    gg.Set("MSGTYPE", CValue::Text("GGVIEW"));
    CValue param = CValue::Dictionary();
    param.Set("ZQCODE", CValue::Text("600000"));
    gg.Set("PARAM0", param);
    page->OnPushVC(gg);
    EXPECT_EQ(page->m_ggdict.Get("ZQCODE").AsText(), "600000");
    CValue zdhy = CValue::Dictionary();
    zdhy.Set("MSGTYPE", CValue::Text("MSG_ZDHYHK"));
    page->OnPushVC(zdhy);  // no delegate: nothing
    page->setVcdelegate(&spy);
    page->OnPushVC(zdhy);
    CValue other = CValue::Dictionary();
    other.Set("MSGTYPE", CValue::Text("OTHER"));
    page->OnPushVC(other);
    EXPECT_EQ(spy.types, std::vector<std::string>{"MSG_ZDHYHK"});
}

// The direction of a collateral transfer reaches only its own page.
TEST_F(QueryPageTest, CollateralTransferDirection) {
    tk::TRef<QimQueryController> dbp = Page(Item("ComboJY_Query", "2,111,1"));
    tk::TRef<QimQueryController> other = Page(Item("ComboJY_Query", "2,146,1"));
    CValue info = CValue::Dictionary();
    info.Set("HZFX", CValue::Text("1"));
    info.Set("PTGDDM", CValue::Text("A000000001"));
    info.Set("PTZHLB", CValue::Text("1"));
    info.Set("PTZJZH", CValue::Text("100001"));
    tk::CNotificationCenter::Default().Post("NOTIFY_DBP_HZFX_CHANGE", nullptr, info);
    EXPECT_EQ(dbp->m_queryview()->m_nHZFX, 1);
    EXPECT_EQ(dbp->m_queryview()->dbphz_ptgddm, "A000000001");
    EXPECT_EQ(dbp->m_queryview()->dbphz_zhlb, "1");
    EXPECT_EQ(dbp->m_queryview()->dbphz_zjzh, "100001");
    EXPECT_EQ(other->m_queryview()->m_nHZFX, 0);
    EXPECT_EQ(other->m_queryview()->dbphz_ptgddm, "");
}

// A login with user information clears the rows before the view takes the
// new client.
TEST_F(QueryPageTest, LoginClearsAndTakesTheClient) {
    tk::TRef<QimQueryController> page = Page(Item("ComboJY_Query", "2,146,0"));
    ETradeUserInfoView* v = page->m_queryview();
    v->rawDataArray.assign(2, QueryRow{std::string("1")});
    QimTC50ClientInfoPtr client = Login(0, 41);
    tk::CNotificationCenter::Default().Post(qimnote::kLoginOk, nullptr);
    EXPECT_EQ(v->rawDataArray.size(), 2U) << "no user information: rows kept";
    EXPECT_EQ(v->m_pclient, client);
    tk::CNotificationCenter::Default().Post(qimnote::kLoginOk, nullptr, CValue::Text("100001"));
    EXPECT_TRUE(v->rawDataArray.empty());
}
