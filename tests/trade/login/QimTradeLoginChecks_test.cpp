// The login form's input checks in their order with each alert and focus,
// the virtual branch number of the brokers' rules, and the security modes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/ui/controls/Workspace.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "ui/config/CustomSetting.h"

namespace {

// The first broker is the current one (its security modes are the form's).
constexpr const char* kBrokers = R"(<?xml version="1.0" encoding="UTF-8"?>
<Root><Classification Name="A">
  <ITEM QsTag="Modes" QsId="999" PtjySite="700" XyjySite="701">
    <Branch><ITEM ID="0" Name="Zero" HostType="0"/></Branch>
    <SecurityMode>
      <ITEM SecurityType="0" Prompt="验 证 码"/>
      <ITEM SecurityType="3" Prompt="通讯密码"/>
      <ITEM SecurityType="3" Prompt="second"/>
    </SecurityMode>
    <Dlxy><ITEM ID="SQS" Name="授权协议" Url="https://127.0.0.1/sqs"/>
      <ITEM ID="YSBHTK" Name="" Url="file:///etc/passwd"/><ITEM ID="YSBHTK" Url="https://127.0.0.1/ys2"/></Dlxy>
  </ITEM>
  <ITEM QsTag="Four" QsId="4"><Branch><ITEM ID="12" Name="B12" HostType="0"/></Branch></ITEM>
  <ITEM QsTag="Eighteen" QsId="18">
    <Branch><ITEM ID="5" Name="普通交易" HostType="0"/><ITEM ID="6" Name="other" HostType="0"/></Branch>
    <BranchMap MAXACCOUNTLEN="8" MUSTACCOUNTLEN="0" HEADLEN="3">
      <yybs><ITEM ID="7" Prefix="100-199;"/><ITEM ID="0" Prefix="30-40;"/></yybs>
    </BranchMap>
  </ITEM>
  <ITEM QsTag="TwentySeven" QsId="27"/>
  <ITEM QsTag="Must" QsId="30"><BranchMap MAXACCOUNTLEN="12" MUSTACCOUNTLEN="10" HEADLEN="2"/></ITEM>
</Classification></Root>
)";

// The form's checks are run against a broker file written by the test, so the lengths, prefixes
// and modes expected below all come from kBrokers. No login is sent: the page gets a null bridge,
// and each test sets the page's selection and text fields directly, then calls one check.
class TradeLoginChecksTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // The folder must exist before the broker file is written into it, and the file before
        // LoadTradeXMLFile. A failed ASSERT here ends SetUp and gtest skips the test body, so no
        // test runs on a half-built page; TearDown still runs, and resetting null pointers is
        // harmless.
        mkdir((Home() + "jycfg").c_str(), 0700);
        ASSERT_TRUE(ScratchDir::Write(Home() + "jycfg/eTrade.xml", kBrokers));
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        ASSERT_TRUE(core->LoadTradeXMLFile());
        custom = std::make_shared<CustomSetting>();
        // Core and page are given the same settings object, so a test changes the broker code for
        // both with one setM_qsjc call.
        core->setM_custom(custom);
        page = std::make_unique<QimTradeLoginControllerV2>(core.get(), nullptr, custom);
    }
    // The page goes first because it was built on a raw pointer to the core; the base fixture is
    // torn down last.
    void TearDown() override {
        page.reset();
        core.reset();
        custom.reset();
        BridgeTest::TearDown();
    }

    ScratchDir m_docs;
    std::unique_ptr<QimJyCoreV2> core;
    std::shared_ptr<CustomSetting> custom;
    std::unique_ptr<QimTradeLoginControllerV2> page;
};

TEST_F(TradeLoginChecksTest, CheckInputInItsOrder) {
    // How the code field is filled: kRight types the page's current code, kWrong the same code
    // with a 9 added, which is longer and so can never match, and kEmpty nothing.
    enum Yz { kRight, kWrong, kEmpty };
    // Each failing row satisfies the checks before the one it names, so the alert also shows the
    // order. Broker 30 requires 10 characters: its 12-character account is refused for account
    // type 9 and passes for type 3. With security type 3 the extra secret stands in for the code,
    // so an empty code field passes.
    struct Case {
        const char* pszName;
        uint64_t nQsid;
        uint64_t nAccountType;
        const char* pszAccount;
        const char* pszPassword;
        uint64_t nSecure;
        Yz eYz;
        const char* pszAuthpass;
        const char* pszBroker;
        bool bSqs, bYsbhtk;
        const char* pszAlert;  // "": passes
        // kNone does not mean success by itself: the two agreement refusals also leave the focus
        // unset.
        EQimLoginControl eFocus;
    } cases[] = {
        {"no account", 999, 8, "", "pw", 0, kRight, "", "QIM", false, false, "请输入账号",
         EQimLoginControl::kAccount},
        {"broker 27, ten characters", 27, 8, "1234567890", "pw", 0, kRight, "", "QIM", false, false,
         "帐号不能少于11位", EQimLoginControl::kAccount},
        {"broker 27, eleven", 27, 8, "12345678901", "pw", 0, kRight, "", "QIM", false, false, "",
         EQimLoginControl::kNone},
        {"required length", 30, 9, "123456789012", "pw", 0, kRight, "", "QIM", false, false,
         "必须输入10位帐号!", EQimLoginControl::kAccount},
        {"required length, other account type", 30, 3, "123456789012", "pw", 0, kRight, "", "QIM",
         false, false, "", EQimLoginControl::kNone},
        {"no password", 999, 8, "A1", "", 0, kRight, "", "QIM", false, false, "请输入交易密码!",
         EQimLoginControl::kPassword},
        {"no extra secret", 999, 8, "A1", "pw", 3, kRight, "", "QIM", false, false,
         "请输入通讯密码", EQimLoginControl::kAuthpass},
        {"extra secret given", 999, 8, "A1", "pw", 3, kEmpty, "tx", "QIM", false, false, "",
         EQimLoginControl::kNone},
        {"no code", 999, 8, "A1", "pw", 0, kEmpty, "", "QIM", false, false, "请输入验证码",
         EQimLoginControl::kYz},
        {"wrong code", 999, 8, "A1", "pw", 0, kWrong, "", "QIM", false, false,
         "验证码校验错误，请重新输入验证码", EQimLoginControl::kYz},
        {"BRKE, first agreement off", 999, 8, "A1", "pw", 0, kRight, "", "BRKE", false, true,
         "请您阅读《授权协议》，如不同意《授权协议》请退出登录界面，取消交易登录!",
         EQimLoginControl::kNone},
        {"BRKE, second agreement off", 999, 8, "A1", "pw", 0, kRight, "", "BRKE", true, false,
         "请您阅读《隐私保护条款》，如不同意《隐私保护条款》请退出登录界面，取消交易登录!",
         EQimLoginControl::kNone},
        {"BRKE, both on", 999, 8, "A1", "pw", 0, kRight, "", "BRKE", true, true, "",
         EQimLoginControl::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new page for each row starts with no alerts, no focus and no redraws, which the exact
        // counts below depend on.
        page = std::make_unique<QimTradeLoginControllerV2>(core.get(), nullptr, custom);
        custom->setM_qsjc(c.pszBroker);
        page->selectQsid = c.nQsid;
        page->selectAccountType = c.nAccountType;
        page->accountText = c.pszAccount;
        page->SetPasswordText(c.pszPassword);
        page->selectSecureType = c.nSecure;
        page->SetAuthpassText(c.pszAuthpass);
        // The code belongs to this page, so it is read after the page is built and before the
        // field is filled.
        const std::string code = page->YzmCode();
        page->SetYzText(c.eYz == kRight ? code : c.eYz == kWrong ? code + "9" : "");
        page->saveSqs = c.bSqs;
        page->saveYsbhtk = c.bYsbhtk;
        const bool bPassed = page->CheckInput();
        EXPECT_EQ(bPassed, std::string(c.pszAlert).empty());
        if (!bPassed) {
            ASSERT_EQ(page->Alerts().size(), 1u);
            EXPECT_EQ(page->Alerts()[0], c.pszAlert);
        } else {
            EXPECT_TRUE(page->Alerts().empty());
        }
        EXPECT_EQ(page->FocusedControl(), c.eFocus);
        if (c.eYz == kWrong) {
            // The field emptied and a new code drawn; the next check uses it.
            EXPECT_EQ(page->YzText(), "");
            EXPECT_EQ(page->YzmDraws(), 1u);
            // The code must be read again here, since the copy taken before the check is out of
            // date after the redraw.
            page->SetYzText(page->YzmCode());
            EXPECT_TRUE(page->CheckInput());
        }
    }
}

TEST_F(TradeLoginChecksTest, VirtualBranchNumber) {
    // Broker 4 fills the gap between branch and account with zeros up to ten characters: 12 and
    // 12345 give 1200012345. Broker 18 brings seven characters up to its maximum of eight, so
    // 3571234 becomes 03571234; its first three, 035, fall in 30-40, whose record has ID 0, and
    // the result is 1. For 15012345 the head 150 falls in 100-199 and gives 7. Six characters are
    // left as typed and give 3.
    struct Case {
        const char* pszName;
        uint64_t nQsid;
        const char* pszBranch;
        uint64_t nAccountType;
        const char* pszAccount;
        const char* pszBroker;
        int32_t nResult;
        const char* pszAccountAfter;
    } cases[] = {
        {"broker 4 pads", 4, "12", 8, "12345", "QIM", 12, "1200012345"},
        {"broker 4, account type 9", 4, "12", 9, "12345", "QIM", 12, "12345"},
        {"broker 4, eight characters", 4, "12", 8, "12345678", "QIM", 12, "12345678"},
        {"broker 18, leading zero, prefix 35", 18, "5", 8, "3571234", "QIM", 1, "03571234"},
        {"broker 18, prefix in the first record", 18, "5", 8, "15012345", "QIM", 7, "15012345"},
        {"broker 18, short account", 18, "5", 8, "123456", "QIM", 3, "123456"},
        {"broker 18, another branch", 18, "6", 8, "15012345", "QIM", 6, "15012345"},
        {"branch 0", 999, "0", 8, "A1", "QIM", 1, "A1"},
        {"branch 0, BRKK", 999, "0", 8, "A1", "BRKK", 0, "A1"},
        {"no branch, QIM", 27, "", 8, "A1", "QIM", 0, "A1"},
        {"no branch, other broker code", 27, "", 8, "A1", "BRKA", 1, "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        custom->setM_qsjc(c.pszBroker);
        // One page serves all rows, so every input is set again; the account above all, because
        // the call may have rewritten it in the row before.
        page->selectQsid = c.nQsid;
        page->selectBranchID = c.pszBranch;
        // Matches the HostType of every branch in the broker file.
        page->selectHostType = 0;
        page->selectAccountType = c.nAccountType;
        page->accountText = c.pszAccount;
        // The call must come before the account is compared, as it returns the number and pads
        // accountText in the same step.
        EXPECT_EQ(page->SetVirtualYybID(), c.nResult);
        EXPECT_EQ(page->accountText, c.pszAccountAfter);
    }
}

TEST_F(TradeLoginChecksTest, SecurityModes) {
    // No broker is selected here; the three modes are those of the file's first broker, two of
    // them of type 3.
    EXPECT_EQ(page->GetSecureTypeCount(), 3);
    EXPECT_EQ(page->GetSecureType(1), 3);
    // Indexes run from 0 to 2, so these are the nearest values outside each end; they give zero,
    // an empty prompt and null.
    for (int32_t nIndex : {-1, 3}) {
        EXPECT_EQ(page->GetSecureType(nIndex), 0);
        EXPECT_EQ(page->GetSecurePrompt(nIndex), "");
        EXPECT_EQ(page->GetSecureMode(nIndex), nullptr);
    }
    EXPECT_EQ(page->GetSecurePromptFromType(3), "通讯密码");  // the first of the type
    EXPECT_EQ(page->GetSecurePromptFromType(7), "");

    // Type 3: the extra secret field, emptied and focused; back to 0: the
    // code field, emptied, with the view's code kept.
    const std::string code = page->YzmCode();
    page->SetAuthpassText("old");
    page->AutoChangeSecure(3);
    EXPECT_EQ(page->selectSecureType, 3u);
    EXPECT_TRUE(page->AuthpassShown());
    EXPECT_EQ(page->SecurePromptShown(), "通讯密码");
    EXPECT_EQ(page->FocusedControl(), EQimLoginControl::kAuthpass);
    // Typed so that the emptying by the next switch can be seen.
    page->SetYzText("12");
    page->AutoChangeSecure(0);
    EXPECT_FALSE(page->AuthpassShown());
    EXPECT_EQ(page->YzText(), "");
    // Unlike a wrong code in CheckInput, a change of mode draws no new code.
    EXPECT_EQ(page->YzmCode(), code);
    EXPECT_EQ(page->FocusedControl(), EQimLoginControl::kYz);
    // A type the broker does not offer changes nothing.
    page->AutoChangeSecure(9);
    EXPECT_EQ(page->selectSecureType, 0u);
}

// The agreement pages: a web address goes to the default browser; any other
// address (a local file, an application's handler) is not opened.
TEST_F(TradeLoginChecksTest, AgreementLinksOpenOnlyWebAddresses) {
    std::vector<std::string> opened;
    // The opener is process-wide and this one holds a reference to a local vector, so it is taken
    // out again before the test returns. It records the address and reports success without
    // starting a browser.
    tk::SetDefaultAppOpener([&](const std::string& uri) {
        opened.push_back(uri);
        return true;
    });
    page->selectQsid = 999;
    EXPECT_TRUE(page->OnSqsLabelClick());
    // The second YSBHTK entry has a web address, but the search does not go on to it.
    EXPECT_FALSE(page->OnYhtkLabelClick());  // the first YSBHTK entry is a file
    page->selectQsid = 4;                    // no agreements
    EXPECT_FALSE(page->OnSqsLabelClick());
    tk::SetDefaultAppOpener(nullptr);
    // The exact list shows that the refused address never reached the opener, beyond the false
    // result.
    EXPECT_EQ(opened, std::vector<std::string>{"https://127.0.0.1/sqs"});
}

}  // namespace
