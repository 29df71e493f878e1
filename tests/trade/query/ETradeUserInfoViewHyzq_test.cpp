// The contract extension's policy texts read from the trading centre's
// cache file (the fixtures: a 37-byte binary prefix, none with "[TOTAL]",
// a policy count of 2), and the designated-contract repayment handed to the
// page; headless on the fake clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "tests/trade/query/QueryViewFixture.h"
#include "trade/query/TradeHyzqPolicy.h"
#include "ui/config/CustomSetting.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/util/QimUtil.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const char* pszName) {
    return std::string(QIM_SOURCE_ROOT) + "/tests/trade/query/fixtures/" + pszName;
}

class HyzqViewTest : public QueryViewTest {
protected:
    // A credit session of broker 999, branch 7, whose cache file is the
    // fixture (none: no file).
    QimTC50ClientInfoPtr CreditSession(int32_t nSession, const char* pszFixture) {
        const fs::path dir = fs::path(QimUtil::GetHomePath()) / "TcApi_Cache";
        fs::create_directories(dir);
        const fs::path file = dir / "999-BRANCH-00000007-2.TCS";
        fs::remove(file);
        if (pszFixture != nullptr) fs::copy_file(Fixture(pszFixture), file);
        QimTC50ClientInfoPtr client = Login(1, nSession);
        client->qsid = 999;
        ZHInfo main = *client->mainzjzh();
        main.branchId = "7";
        client->setMainzjzh(main);
        return client;
    }
};

// The policy texts once per credit session: the text's offset found (37)
// and saved, the count read without its blanks, "@@" and "@" as line
// breaks; a count of 2, a file without "[TOTAL]" or no file leave them
// unset and save no offset.
TEST_F(HyzqViewTest, PolicyTextsFromTheCacheFile) {
    struct Case {
        const char* fixture;
        const char* info1;
        const char* info2;
        int32_t nOffset;
    } const cases[] = {
        {"ccf_policy.tcs", "合约到期前可申请展期", "展期一次\n最长六个月\n逾期不予展期", 37},
        {"ccf_policy_two.tcs", "", "", 37},
        {"ccf_no_total.tcs", "", "", -1},
        {nullptr, "", "", -1},
    };
    int32_t nSession = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture != nullptr ? c.fixture : "no file");
        m_custom->setM_nccfOffset(-1);
        QimTC50ClientInfoPtr client = CreditSession(nSession++, c.fixture);
        tk::TRef<ETradeUserInfoView> view = View(193, 193, 1);
        ASSERT_EQ(view->m_pclient, client);
        EXPECT_TRUE(client->breadflag2);
        EXPECT_EQ(client->m_strxyhyzqinfo1, c.info1);
        EXPECT_EQ(client->m_strxyhyzqinfo2, c.info2);
        EXPECT_EQ(m_custom->m_nccfOffset(), c.nOffset);
        // The contract list's bar shows them.
        view->toolbarShowFlag = true;
        view->viewDidAppear();
        ASSERT_TRUE(view->barView && view->barView->rmbInfoLabel && view->barView->myInfoLabel);
        view->barView->resetbarView();
        EXPECT_EQ(view->barView->rmbInfoLabel->text(), c.info1);
        EXPECT_EQ(view->barView->myInfoLabel->text(), c.info2);
        // Read once per session: a later login of the view reads nothing.
        client->m_strxyhyzqinfo1 = "kept";
        view->GetServerTradeCCf();
        EXPECT_EQ(client->m_strxyhyzqinfo1, "kept");
        m_core->QuitClientRecord(client, false);
    }
    // The ordinary account reads nothing.
    QimTC50ClientInfoPtr ordinary = Login(0, 90);
    tk::TRef<ETradeUserInfoView> view = View(193, 193, 0);
    EXPECT_FALSE(ordinary->breadflag2);
}

// The section reader alone: the saved offset used as it is, and a key
// without its line end giving no text.
TEST(HyzqPolicyText, SectionReader) {
    std::ifstream in(Fixture("ccf_policy.tcs"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    int32_t nFound = 0;
    TradeHyzqPolicy p = ReadHyzqPolicy(bytes, 37, &nFound);
    EXPECT_EQ(nFound, -1);
    EXPECT_EQ(p.info1.value_or("?"), "合约到期前可申请展期");
    p = ParseHyzqPolicy("[XYHYZQ]\r\nPOLICY_NUM=4\r\nPolicy1=a\r\nPolicy2=b@@c");
    EXPECT_EQ(p.info1.value_or("?"), "a");
    EXPECT_FALSE(p.info2);
    p = ParseHyzqPolicy("POLICY_NUM=4\r\nPolicy1=a\r\n[XYHYZQ]\r\n");
    EXPECT_FALSE(p.info1);
}

// A page that records the messages it is given.
class RecordingPage : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg); }
    std::vector<platform::CValue> messages;
};

// The repayment of a designated contract: the confirmation names the debt
// amount on trade types 20 and 22 and the quantity on others; "确定"
// hands the row to the page 0.021 s later with the market by account kind;
// "取消" hands nothing.
TEST_F(HyzqViewTest, DesignatedContractRepayment) {
    Login(1, 80);
    struct Case {
        int32_t nTradeType;
        const char* zhlb;
        int nAnswer;
        const char* debt;    // the confirmation's third line
        const char* market;  // "" nothing handed on
    } const cases[] = {
        {20, "0", 1, "负债金额: 1234.50", "0"}, {22, "3", 1, "负债金额: 1234.50", "1"},
        {21, "1", 1, "负债数量: 300", "1"},     {21, "2", 1, "负债数量: 300", "0"},
        {21, "7", 1, "负债数量: 300", "-1"},    {20, "0", 0, "负债金额: 1234.50", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nTradeType) + "/" + c.zhlb);
        tk::TRef<ETradeUserInfoView> view = View(195, 195, 1);
        RecordingPage page;
        view->vcdelegate = &page;
        view->m_nzdhy_tradetype = c.nTradeType;
        view->m_nzdhy_nameindex = 0;
        view->m_zqdmindex = 1;
        view->m_nzdhy_hylxindex = 2;
        view->m_nzdhy_fzslindex = 3;
        view->m_nzdhy_fzjeindex = 4;
        view->m_nzdhy_kcrqindex = 5;
        view->m_nzdhy_lshindex = 6;
        view->m_nzhlbindex = 7;
        view->showDataArray = {
            {std::string("甲股"), std::string("600001"), std::string("融券"), std::string("100"),
             std::string("1.00"), std::string("20240101"), std::string("L1"), std::string("1")},
            {std::string("乙股"), std::string("600002"), std::string("融资"), std::string("300"),
             std::string("1234.50"), std::string("20240311"), std::string("L2"),
             std::string(c.zhlb)}};
        std::string shown;
        tk::CRunLoop::Main().PerformAfterDelay(0, nullptr, [&] {
            if (tk::CAlert* p = view->ShownAlert()) {
                shown = p->InformativeText();
                p->Finish(c.nAnswer);
            }
        });
        EXPECT_TRUE(view->ShowZdhyConfirm(1));
        EXPECT_EQ(shown, std::string("证券名称: 乙股\n合约类型: 融资\n") + c.debt +
                             "\n开仓日期: 20240311\n流水号: L2\n\n");
        EXPECT_TRUE(page.messages.empty());
        m_loop.Clock().Advance(0.021);
        m_loop.Loop().RunPending();
        if (*c.market == '\0') {
            EXPECT_TRUE(page.messages.empty());
            continue;
        }
        ASSERT_EQ(page.messages.size(), 1u);
        const platform::CValue& m = page.messages[0];
        EXPECT_EQ(m.Get("MSGTYPE").AsText(), "MSG_ZDHYHK");
        EXPECT_EQ(m.Get("WTBH").AsText(), "L2");
        EXPECT_EQ(m.Get("KCRQ").AsText(), "20240311");
        EXPECT_EQ(m.Get("ZQCODE").AsText(), "600002");
        EXPECT_EQ(m.Get("ZQNAME").AsText(), "乙股");
        EXPECT_EQ(m.Get("ZQSETCODE").AsText(), c.market);
        // Not a row: no confirmation.
        EXPECT_FALSE(view->ShowZdhyConfirm(2));
    }
}

}  // namespace
