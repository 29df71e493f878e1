// The login form built for each broker (rows, pitch, controls and their
// frames and tags), its looks, its choices, focus and keys, the checks run
// by the login button as the form shows them, and the login window around
// it for the start-up login and later ones.
#include "trade/login/QimTradeLoginForm.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainThread.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "trade/login/QimTradeLoginHq.h"
#include "trade/login/QimTradeLoginWindowController.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/util/QimUtil.h"
#include "ui/web/LoginSDXWindowController.h"
#include "ui/web/QimWebViewController_fxcp.h"
#include "ui/widgets/QimWindowController.h"

namespace {

// Records what the form and the window ask of the shell; the skin pictures
// named in `pictures` exist.
class LoginShell : public FakeSdkDelegate {
public:
    std::vector<std::string> calls;
    std::vector<std::string> asked;
    std::vector<std::string> pictures;
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& set, const std::string& name) override {
        asked.push_back(set + "/" + name);
        for (const std::string& p : pictures)
            if (p == name) return tk::MakeRef<tk::CImage>(4, 4);
        return nullptr;
    }
    void SwitchJy() override { calls.push_back("SwitchJy"); }
    void SwitchXyJy() override { calls.push_back("SwitchXyJy"); }
    void ShowMainWindow() override { calls.push_back("ShowMainWindow"); }
    void CheckPopUpInfo() override { calls.push_back("CheckPopUpInfo"); }
    void TerminateApplication() override { calls.push_back("terminate"); }
    void onTeleSet() override { calls.push_back("onTeleSet"); }
    void setM_brestartflag(bool b) override { calls.push_back(b ? "restart" : "norestart"); }
};

std::string Brokers(const std::string& item) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Classification Name=\"A\">" + item +
           "</Classification></Root>\n";
}

constexpr const char* kOneCode =
    R"(<ITEM QsTag="One" QsId="999" PtjySite="700" XyjySite="701">
    <LoginMode><ITEM AccountType="8" Prompt="资金账号" HostType="0"/>
      <ITEM AccountType="9" Prompt="客户号" HostType="0,1"/></LoginMode>
    <SecurityMode><ITEM SecurityType="0" Prompt="验证码"/></SecurityMode></ITEM>)";
constexpr const char* kThreeModes =
    R"(<ITEM QsTag="Three" QsId="998"><LoginMode><ITEM AccountType="8" Prompt="资金账号" HostType="0"/></LoginMode>
    <SecurityMode><ITEM SecurityType="0" Prompt="验证码"/><ITEM SecurityType="3" Prompt="通讯密码"/>
      <ITEM SecurityType="4" Prompt="动态口令"/></SecurityMode></ITEM>)";
constexpr const char* kSecretOnly =
    R"(<ITEM QsTag="Secret" QsId="997"><SecurityMode><ITEM SecurityType="3" Prompt="通讯密码"/></SecurityMode></ITEM>)";
constexpr const char* kNoModes = R"(<ITEM QsTag="Bare" QsId="996"/>)";
constexpr const char* kBranches =
    R"(<ITEM QsTag="Branches" QsId="995"><LoginMode><ITEM AccountType="8" Prompt="资金账号" HostType="0"/></LoginMode>
    <Branch><ITEM ID="7" Name="演示营业部" HostType="0"/><ITEM ID="9" Name="信用营业部" HostType="1"/></Branch></ITEM>)";
constexpr const char* kAgreements =
    R"(<ITEM QsTag="E" QsId="994"><Dlxy><ITEM ID="SQS" Name="授权协议" UpdateDate="20261201" Url="https://127.0.0.1/sqs"/>
      <ITEM ID="YSBHTK" Name="" UpdateDate="20261210" Url="https://127.0.0.1/ys"/></Dlxy></ITEM>)";

class LoginFormTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        mkdir((Home() + "jycfg").c_str(), 0700);
        tk::SetDarkAppearance(false);
    }
    void TearDown() override {
        form = nullptr;
        if (window) window->Close();
        // The broker list's window was made under this test's backend.
        QimWindowRunner::ResetSharedInstances();
        window = nullptr;
        page.reset();
        core.reset();
        custom.reset();
        tk::SetDarkAppearance(false);
        BridgeTest::TearDown();
    }
    // The trade core over the broker file (its first broker is current) and
    // the form in a shown window.
    void Make(const std::string& item, const std::string& brokerCode = "QIM",
              bool bSaveAccounts = false) {
        ASSERT_TRUE(MakeOnFile(Brokers(item), brokerCode, bSaveAccounts));
    }
    // The same over the broker file's text (none: no file); false when the
    // core read no broker list.
    bool MakeOnFile(const std::optional<std::string>& file, const std::string& brokerCode = "QIM",
                    bool bSaveAccounts = false) {
        // The form goes before the page half it drives.
        form = nullptr;
        if (window) window->Close();
        std::filesystem::remove(Home() + "jycfg/eTrade.xml");
        if (file) {
            EXPECT_TRUE(ScratchDir::Write(Home() + "jycfg/eTrade.xml", *file));
        }
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        const bool bLoaded = core->LoadTradeXMLFile();
        custom = std::make_shared<CustomSetting>();
        custom->setM_qsjc(brokerCode);
        custom->setM_bsavejyzh(bSaveAccounts ? 1 : 0);
        core->setM_custom(custom);
        if (m_bHist && bLoaded) {
            core->AddHistAccountInfo(core->GetCurrentQSInfoRecord()->qsid, "60001", 0, 9, "7",
                                     "K1");
        }
        page = std::make_unique<QimTradeLoginControllerV2>(core.get(), nullptr, custom);
        form = tk::MakeRef<QimTradeLoginForm>(&shell, page.get(), core.get(), nullptr, custom);
        window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 500, 320));
        window->ContentView()->AddSubview(form->View());
        window->MakeKeyAndOrderFront();
        page->window = window.get();
        return bLoaded;
    }
    tk::CResponder* Focused() { return window->FirstResponder(); }
    static tk::CRect FrameOf(const tk::CView* p) {
        return p ? p->Frame() : tk::CRect(-1, -1, 0, 0);
    }

    HeadlessScope headless;
    ScratchDir m_docs;
    LoginShell shell;
    bool m_bHist = false;
    std::unique_ptr<QimJyCoreV2> core;
    std::shared_ptr<CustomSetting> custom;
    std::unique_ptr<QimTradeLoginControllerV2> page;
    tk::TRef<QimTradeLoginForm> form;
    tk::TRef<tk::CWindow> window;
};

// The rows by the number of security modes and the broker, with the frames
// of the controls in the box (y upwards from the box's lower edge).
TEST_F(LoginFormTest, RowsAndGeometryByBroker) {
    struct Case {
        const char* pszName;
        const char* pszItem;
        const char* pszCode;
        double fQ;
        int32_t nRows;
        double fModeWidth;    // the login-mode box
        const char* pszRow2;  // the account's label
        const char* pszRow4;  // the fourth row's label
        double fYzY;          // the code field's y (-1: not in the box)
        double fAuthY;        // the extra secret's y (-1: not in the box)
        double fSecureY;      // the security-mode box (-1: none)
        double fBottomY;      // the bottom buttons
        uint64_t nSecure;     // the chosen security type
    } cases[] = {
        {"one code mode", kOneCode, "QIM", 40, 4, 200, "资金账号", "验证码", 44, -1, -1, 10, 0},
        {"three modes", kThreeModes, "QIM", 30, 5, 200, "资金账号", "安全方式", 54, -1, 84, 15, 0},
        {"one secret mode", kSecretOnly, "QIM", 40, 4, 200, "帐    号:", "通讯密码", -1, 44, -1, 10,
         3},
        {"no modes", kNoModes, "QIM", 40, 4, 200, "帐    号:", "验 证 码", 44, -1, -1, 10, 0},
        {"branches", kBranches, "QIM", 40, 4, 80, "资金账号", "验 证 码", 44, -1, -1, 10, 0},
        {"BRKE without modes", kAgreements, "BRKE", 30, 4, 200, "帐    号:", "验 证 码", 84, -1, -1,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Make(c.pszItem, c.pszCode);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(form->RowPitch(), c.fQ);
        EXPECT_EQ(form->RowCount(), c.nRows);
        EXPECT_EQ(page->selectSecureType, c.nSecure);
        // The box and the rows' labels and controls.
        EXPECT_EQ(FrameOf(form->tradeBox.get()), tk::CRect(10, 10, 480, 260));
        tk::CView* pRow1 = form->View()->ViewWithTag(1910);
        EXPECT_EQ(FrameOf(pRow1), tk::CRect(20, 260 - 60 - c.fQ - 3, 120, 30));
        EXPECT_EQ(FrameOf(form->zhlx_Combobox.get()),
                  tk::CRect(150, 260 - 60 - c.fQ + 4, c.fModeWidth, 26));
        EXPECT_EQ(FrameOf(form->account_Combobox.get()),
                  tk::CRect(150, 260 - 60 - 2 * c.fQ + 4, 200, 26));
        EXPECT_EQ(FrameOf(form->saveAccount.get()),
                  tk::CRect(355, 260 - 60 - 2 * c.fQ + 4, 80, 26));
        EXPECT_EQ(FrameOf(form->password_Text.get()),
                  tk::CRect(150, 260 - 60 - 3 * c.fQ + 4, 195, 26));
        EXPECT_EQ(form->loginTypeLabel->StringValue(), c.pszRow2);
        auto* pRow4 = dynamic_cast<tk::CControl*>(form->View()->ViewWithTag(1912));
        ASSERT_NE(pRow4, nullptr);
        EXPECT_EQ(pRow4->StringValue(), c.pszRow4);
        auto inBox = [&](tk::CView* p) { return p && p->Superview() == form->tradeBox.get(); };
        EXPECT_EQ(inBox(form->yz_Text.get()) ? form->yz_Text->Frame().origin.y : -1, c.fYzY);
        EXPECT_EQ(inBox(form->m_yzmview.get()) ? form->m_yzmview->Frame().origin.y : -1, c.fYzY);
        if (inBox(form->m_yzmview.get())) {
            EXPECT_EQ(form->m_yzmview->Frame().origin.x, 355);
        }
        EXPECT_EQ(inBox(form->authpass_Text.get()) ? form->authpass_Text->Frame().origin.y : -1,
                  c.fAuthY);
        EXPECT_EQ(form->aqfs_Combobox ? form->aqfs_Combobox->Frame().origin.y : -1, c.fSecureY);
        for (tk::CButton* p :
             {form->txSetButton.get(), form->m_loginbutton.get(), form->cancelButton.get()}) {
            EXPECT_EQ(p->Frame().origin.y, c.fBottomY);
            EXPECT_EQ(p->Frame().size, (tk::CSize{80, 30}));
        }
        EXPECT_EQ(form->txSetButton->Frame().origin.x, 26);
        EXPECT_EQ(form->m_loginbutton->Frame().origin.x, 150);
        EXPECT_EQ(form->cancelButton->Frame().origin.x, 265);
        EXPECT_EQ(FrameOf(form->View()->ViewWithTag(1930)), tk::CRect(355, c.fBottomY, 115, 20));
        // The indicator left of the login button, hidden while idle.
        EXPECT_LT(form->m_indicator->Frame().MaxX(), 150);
        EXPECT_TRUE(form->m_indicator->IsHidden());
        // The mode buttons, the broker label and the tips line.
        EXPECT_EQ(FrameOf(form->tradeButtonnew.get()), tk::CRect(120, 200, 80, 30));
        EXPECT_EQ(FrameOf(form->hqButton.get()), tk::CRect(280, 200, 80, 30));
        EXPECT_EQ(form->tradeButtonnew->State(), tk::kStateOn);
        EXPECT_EQ(FrameOf(form->selQsLabel.get()), tk::CRect(10, 200, 100, 26));
        EXPECT_EQ(FrameOf(form->showTips.get()), tk::CRect(0, 0, 500, 20));
        EXPECT_EQ(form->showTips->Superview(), form->View());
        EXPECT_EQ(FrameOf(form->View()->ViewWithTag(2191)), tk::CRect(0, 280, 500, 40));
        const bool bBranches = std::string(c.pszName) == "branches";
        ASSERT_EQ(form->yyb_Combobox != nullptr, bBranches);
        if (bBranches) {
            EXPECT_EQ(FrameOf(form->yyb_Combobox.get()), tk::CRect(230, 164, 150, 26));
            EXPECT_EQ(form->yyb_Combobox->StringValue(), "演示营业部");
            EXPECT_EQ(page->selectBranchID, "7");
        }
        form = nullptr;
        window->Close();
    }
}

// Broker "BRKE": both agreement rows under the last row, ticked only when
// accepted after the agreement's update (the day of the update is not).
TEST_F(LoginFormTest, AgreementRowsOfBrke) {
    struct Case {
        int32_t nSqs, nYsbh;
        bool bSqs, bYsbh;
    } cases[] = {
        {0, 0, false, false},
        {20261201, 20261210, false, false},
        {20261202, 20261211, true, true},
        {20261202, 20261209, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nSqs) + " " + std::to_string(c.nYsbh));
        ASSERT_TRUE(ScratchDir::Write(Home() + "jycfg/eTrade.xml", Brokers(kAgreements)));
        Make(kAgreements, "BRKE");
        custom->setM_ndlxydate_sqs(c.nSqs);
        custom->setM_ndlxydate_ysbhtk(c.nYsbh);
        form = tk::MakeRef<QimTradeLoginForm>(&shell, page.get(), core.get(), nullptr, custom);
        window->ContentView()->AddSubview(form->View());
        ASSERT_TRUE(form->saveSqs && form->saveYsbhtk && form->sqsLabel && form->ysbhLabel);
        EXPECT_EQ(FrameOf(form->saveSqs.get()), tk::CRect(150, 260 - 60 - 120 + 4 - 30, 100, 26));
        EXPECT_EQ(FrameOf(form->saveYsbhtk.get()),
                  tk::CRect(150, 260 - 60 - 120 - 55 + 4, 100, 26));
        EXPECT_EQ(FrameOf(form->sqsLabel.get()), tk::CRect(250, 54, 150, 26));
        EXPECT_EQ(form->sqsLabel->text(), "《授权协议》");
        EXPECT_EQ(form->ysbhLabel->text(), "《隐私保护条款》");
        // The links take clicks.
        EXPECT_TRUE(form->sqsLabel->userInteractionEnabled());
        EXPECT_TRUE(form->ysbhLabel->userInteractionEnabled());
        EXPECT_EQ(form->saveSqs->State() == tk::kStateOn, c.bSqs);
        EXPECT_EQ(form->saveYsbhtk->State() == tk::kStateOn, c.bYsbh);
        EXPECT_EQ(page->saveSqs, c.bSqs);
        EXPECT_EQ(page->saveYsbhtk, c.bYsbh);
        // Ticking stores today's date; unticking 0.
        form->saveSqs->PerformClick();
        EXPECT_EQ(custom->m_ndlxydate_sqs() > 20260000, !c.bSqs);
        EXPECT_EQ(page->saveSqs, !c.bSqs);
        form = nullptr;
        window->Close();
    }
}

// The banner (or BRKO's background) in the light and dark looks, with the
// light picture when the dark one is missing; text colours and the inputs'
// backgrounds follow the look when it changes.
TEST_F(LoginFormTest, LightAndDarkLooks) {
    struct Case {
        const char* pszCode;
        bool bDark;
        std::vector<std::string> pictures;
        int nTag;
        std::vector<std::string> asked;  // the names tried last
        bool bImage;
    } cases[] = {
        {"QIM", false, {"logo", "logo_dark"}, 2191, {"QimCore/logo"}, true},
        {"QIM", true, {"logo", "logo_dark"}, 2191, {"QimCore/logo_dark"}, true},
        {"QIM", true, {"logo"}, 2191, {"QimCore/logo_dark", "QimCore/logo"}, true},
        {"BRKO", true, {"login_bg"}, 1909, {"QimCore/login_bg_dark", "QimCore/login_bg"}, true},
        {"BRKO", false, {}, 1909, {"QimCore/login_bg"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszCode) + (c.bDark ? " dark" : " light"));
        tk::SetDarkAppearance(false);
        shell.pictures = c.pictures;
        Make(kOneCode, c.pszCode);
        shell.asked.clear();
        if (c.bDark)
            tk::SetDarkAppearance(true);
        else
            form->ProcessDarkMode();
        EXPECT_EQ(shell.asked, c.asked);
        auto* pPicture = dynamic_cast<tk::CImageView*>(form->View()->ViewWithTag(c.nTag));
        ASSERT_NE(pPicture, nullptr);
        EXPECT_EQ(pPicture->Image() != nullptr, c.bImage);
        if (c.nTag == 1909) {
            EXPECT_EQ(pPicture->Frame(), tk::CRect(0, 0, 500, 320));
        }
        const tk::CColor text = c.bDark ? tk::CColor::White(1) : tk::CColor::Black();
        for (int nTag : {1910, 1911, 1912, 1930}) {
            auto* p = dynamic_cast<tk::CControl*>(form->View()->ViewWithTag(nTag));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->TextColor(), text) << nTag;
        }
        EXPECT_EQ(form->loginTypeLabel->TextColor(), text);
        EXPECT_EQ(form->showTips->TextColor(), text);
        EXPECT_EQ(form->zhlx_Combobox->tk::CView::BackgroundColor(),
                  c.bDark ? tk::CColor::White(0.5) : tk::CColor::Clear());
        EXPECT_EQ(form->password_Text->tk::CView::BackgroundColor(),
                  c.bDark ? tk::CColor::White(1) : tk::CColor::Clear());
        form = nullptr;
        window->Close();
    }
}

// The focus when the form shows, the hints of the fields, and Enter and Up
// moving through them; Enter in the last field logs in (the checks run).
TEST_F(LoginFormTest, FocusHintsAndKeys) {
    Make(kOneCode);
    form->ViewDidAppear();
    EXPECT_EQ(Focused(), form->account_Combobox.get());
    EXPECT_EQ(form->showTips->StringValue(), "请输入资金账号信息");
    struct Step {
        const char* pszName;
        void (QimTradeLoginForm::*fn)(int);
        EQimLoginControl eFrom;
        tk::CView* pTo;
        const char* pszTips;
    } steps[] = {
        {"enter in the account", &QimTradeLoginForm::getEnter, EQimLoginControl::kAccount,
         form->password_Text.get(), "请输入交易密码"},
        {"enter in the password", &QimTradeLoginForm::getEnter, EQimLoginControl::kPassword,
         form->yz_Text.get(), "请输入图片中的4个数字"},
        {"up in the code", &QimTradeLoginForm::getPrev, EQimLoginControl::kYz,
         form->password_Text.get(), "请输入交易密码"},
        {"up in the password", &QimTradeLoginForm::getPrev, EQimLoginControl::kPassword,
         form->account_Combobox.get(), "请输入资金账号信息"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszName);
        (form.get()->*s.fn)(static_cast<int>(s.eFrom));
        EXPECT_EQ(Focused(), s.pTo);
        EXPECT_EQ(form->showTips->StringValue(), s.pszTips);
    }
    // Enter in the code field runs the login button: no account yet.
    form->getEnter(static_cast<int>(EQimLoginControl::kYz));
    ASSERT_EQ(page->Alerts().size(), 1u);
    EXPECT_EQ(page->Alerts().back(), "请输入账号");
    EXPECT_EQ(Focused(), form->account_Combobox.get());
}

// An account used before fills the form and takes the focus to the password.
TEST_F(LoginFormTest, AccountUsedBeforeFillsTheForm) {
    struct Case {
        bool bSave;
        const char* pszAccount;
        uint64_t nAccountType;
        const char* pszMode;
    } cases[] = {{true, "60001", 9, "客户号"}, {false, "", 8, "资金账号"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bSave);
        m_bHist = true;
        Make(kOneCode, "QIM", c.bSave);
        EXPECT_EQ(form->account_Combobox->StringValue(), c.pszAccount);
        EXPECT_EQ(page->accountText, c.pszAccount);
        EXPECT_EQ(page->selectAccountType, c.nAccountType);
        EXPECT_EQ(form->zhlx_Combobox->StringValue(), c.pszMode);
        EXPECT_EQ(form->saveAccount->State() == tk::kStateOn, c.bSave);
        form->ViewDidAppear();
        EXPECT_EQ(Focused(), c.bSave ? static_cast<tk::CView*>(form->password_Text.get())
                                     : form->account_Combobox.get());
        // The account box lists the accounts used before of the host type.
        EXPECT_EQ(form->NumberOfItems(form->account_Combobox.get()), 1);
        EXPECT_EQ(form->ObjectValueForItem(form->account_Combobox.get(), 0), "60001");
        form = nullptr;
        window->Close();
    }
    // Unticking "记住帐号" forgets them.
    Make(kOneCode, "QIM", true);
    form->saveAccount->PerformClick();
    EXPECT_EQ(custom->m_bsavejyzh(), 0);
    EXPECT_EQ(form->NumberOfItems(form->account_Combobox.get()), 0);
    // An account set to be shown goes into the field and the login's copy.
    form->setShowAccount("70002");
    EXPECT_EQ(form->showAccount(), "70002");
    EXPECT_EQ(form->account_Combobox->StringValue(), "70002");
    EXPECT_EQ(page->accountText, "70002");
}

// The combo boxes' lists and selections by tag.
TEST_F(LoginFormTest, ComboBoxChoices) {
    Make(kBranches);
    EXPECT_EQ(form->NumberOfItems(form->zhlx_Combobox.get()), 1);
    EXPECT_EQ(form->NumberOfItems(form->yyb_Combobox.get()), 2);
    EXPECT_EQ(form->ObjectValueForItem(form->yyb_Combobox.get(), 1), "信用营业部");
    EXPECT_EQ(form->ObjectValueForItem(form->yyb_Combobox.get(), 2), "");
    form->yyb_Combobox->SelectItemAtIndex(1);
    EXPECT_EQ(page->selectBranchID, "9");
    EXPECT_EQ(page->selectHostType, 1u);
    EXPECT_EQ(form->yyb_Combobox->StringValue(), "信用营业部");

    // Login modes: the chosen mode's account type and label.
    Make(kOneCode);
    EXPECT_EQ(form->NumberOfItems(form->zhlx_Combobox.get()), 2);
    form->zhlx_Combobox->SelectItemAtIndex(1);
    EXPECT_EQ(page->selectAccountType, 9u);
    EXPECT_EQ(form->loginTypeLabel->StringValue(), "客户号");
    auto other = tk::MakeRef<tk::CComboBox>();
    other->SetTag(99);
    EXPECT_EQ(form->NumberOfItems(other.get()), 0);
    EXPECT_EQ(form->ObjectValueForItem(other.get(), 0), "");

    // Accounts used before: one of a known account type fills the form, one
    // whose type has no login mode leaves the mode and the label empty.
    m_bHist = true;
    Make(kOneCode, "QIM", true);
    core->AddHistAccountInfo(999, "60002", 0, 5, "7", "K2");
    ASSERT_EQ(form->NumberOfItems(form->account_Combobox.get()), 2);
    for (int n = 0; n < 2; ++n) {
        const std::string account = form->ObjectValueForItem(form->account_Combobox.get(), n);
        SCOPED_TRACE(account);
        form->account_Combobox->SelectItemAtIndex(n);
        EXPECT_EQ(form->account_Combobox->StringValue(), account);
        EXPECT_EQ(page->accountText, account);
        const bool bKnown = account == "60001";
        EXPECT_EQ(page->selectAccountType, bKnown ? 9u : 0u);
        EXPECT_EQ(form->zhlx_Combobox->StringValue(), bKnown ? "客户号" : "");
        EXPECT_EQ(form->loginTypeLabel->StringValue(), bKnown ? "客户号" : "");
    }
    m_bHist = false;

    // Security modes: switching to a secret brings its field; back to the
    // code brings the code field emptied and focused, the picture's code kept.
    Make(kThreeModes);
    EXPECT_EQ(form->NumberOfItems(form->aqfs_Combobox.get()), 3);
    EXPECT_EQ(form->ObjectValueForItem(form->aqfs_Combobox.get(), 2), "动态口令");
    auto inBox = [&](tk::CView* p) { return p->Superview() == form->tradeBox.get(); };
    EXPECT_TRUE(inBox(form->yz_Text.get()));
    EXPECT_FALSE(inBox(form->authpass_Text.get()));
    const std::string code = page->YzmCode();
    form->yz_Text->SetStringValue("12");
    form->aqfs_Combobox->SelectItemAtIndex(1);
    EXPECT_EQ(page->selectSecureType, 3u);
    EXPECT_TRUE(inBox(form->authpass_Text.get()));
    EXPECT_FALSE(inBox(form->yz_Text.get()));
    EXPECT_FALSE(inBox(form->m_yzmview.get()));
    EXPECT_EQ(Focused(), form->authpass_Text.get());
    auto* pRow5 = dynamic_cast<tk::CControl*>(form->View()->ViewWithTag(2029));
    EXPECT_EQ(pRow5->StringValue(), "通讯密码");
    form->aqfs_Combobox->SelectItemAtIndex(0);
    EXPECT_EQ(page->selectSecureType, 0u);
    EXPECT_TRUE(inBox(form->yz_Text.get()));
    EXPECT_TRUE(inBox(form->m_yzmview.get()));
    EXPECT_EQ(form->yz_Text->StringValue(), "");
    EXPECT_EQ(Focused(), form->yz_Text.get());
    EXPECT_EQ(form->m_yzmview->m_yzmstr(), code);
}

// The login button runs the checks; the form shows their outcome: the
// alert's field focused, a wrong code renewed in the picture and emptied.
TEST_F(LoginFormTest, LoginButtonShowsTheChecks) {
    Make(kOneCode);
    form->account_Combobox->SetStringValue("");
    window->MakeFirstResponder(form->account_Combobox.get());
    form->account_Combobox->InsertTyped("A1");
    EXPECT_EQ(page->accountText, "A1");
    form->m_loginbutton->PerformClick();
    EXPECT_EQ(page->Alerts().back(), "请输入交易密码!");
    EXPECT_EQ(Focused(), form->password_Text.get());
    form->password_Text->InsertTyped("pw");
    EXPECT_EQ(page->PasswordText(), "pw");
    window->MakeFirstResponder(form->yz_Text.get());
    const std::string code = page->YzmCode();
    const std::string wrong = code == "0000" ? "1111" : "0000";
    form->yz_Text->InsertTyped(wrong);
    form->m_loginbutton->PerformClick();
    EXPECT_EQ(page->Alerts().back(), "验证码校验错误，请重新输入验证码");
    EXPECT_EQ(form->yz_Text->StringValue(), "");
    EXPECT_EQ(form->m_yzmview->m_yzmstr(), page->YzmCode());
    EXPECT_EQ(Focused(), form->yz_Text.get());
    // A click on the picture draws a new code in the page too.
    const uint32_t nDraws = page->YzmDraws();
    form->m_yzmview->MouseUp(tk::CEvent());
    EXPECT_EQ(page->YzmDraws(), nDraws + 1);
    EXPECT_EQ(form->m_yzmview->m_yzmstr(), page->YzmCode());
    // No secret reached the tips line or the picture.
    EXPECT_EQ(form->showTips->StringValue().find("pw"), std::string::npos);
}

// The other buttons and the page messages.
TEST_F(LoginFormTest, ButtonsAndPageMessages) {
    struct Quit : QimTradeLoginVCUIDelegate {
        int nQuit = 0;
        void OnLoginOK(int32_t) override {}
        void OnLoginQuit() override { ++nQuit; }
    } quit;
    Make(kOneCode);
    form->uiDelegate = &quit;
    form->txSetButton->PerformClick();
    EXPECT_EQ(shell.calls, std::vector<std::string>{"onTeleSet"});
    window->MakeFirstResponder(form->password_Text.get());
    form->password_Text->InsertTyped("secret");
    form->cancelButton->PerformClick();
    EXPECT_EQ(quit.nQuit, 1);
    EXPECT_EQ(form->password_Text->StringValue(), "");
    EXPECT_EQ(page->PasswordText(), "");
    // "qimSDXCheckErr" leaves the login; other messages do nothing more.
    auto message = [](const char* pszType) {
        platform::CValue msg = platform::CValue::Dictionary();
        msg.Set("MSGTYPE", platform::CValue::Text(pszType));
        return msg;
    };
    form->OnPushVC(message("other"));
    EXPECT_EQ(quit.nQuit, 1);
    form->OnPushVC(message("qimSDXCheckErr"));
    EXPECT_EQ(quit.nQuit, 2);
}

// The broker-change question from the label "选择券商": the page's alert
// flag is up while the question shows; "确定" (Return) runs the broker list
// once after the page's short delay, "取消" (Escape) runs nothing; either
// answer lowers the flag.
TEST_F(LoginFormTest, BrokerChangeQuestionAndEachAnswer) {
    struct Case {
        const char* pszName;
        tk::EKeyCode nKey;
        const char* pszChars;
        int nLists;
    } cases[] = {
        {"确定", tk::kKeyReturn, "\r", 1},
        {"取消", tk::kKeyEscape, "\x1b", 0},
    };
    Make(kOneCode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        bool bFlagWhileShowing = false;
        std::vector<std::string> texts;
        bool bAnswered = false;
        std::function<void()> answer = [&] {
            tk::CWindow* pKey = tk::CApplication::Shared().KeyWindow();
            if (pKey == nullptr || pKey == window.get()) {
                platform::GetMainThread()->PostAfterDelay(0.02, answer);
                return;
            }
            bFlagWhileShowing = page->alertFlag;
            std::function<void(tk::CView*)> collect = [&](tk::CView* pView) {
                if (auto* pControl = dynamic_cast<tk::CControl*>(pView))
                    texts.push_back(pControl->StringValue());
                for (tk::CView* pSub : pView->Subviews())
                    collect(pSub);
            };
            collect(pKey->ContentView());
            bAnswered = true;
            tk::CHeadlessWindowHost::Of(pKey)->KeyDown(c.nKey, c.pszChars);
        };
        platform::GetMainThread()->PostAfterDelay(0.02, answer);
        // The label acts a moment after the click.
        form->selQsLabel->MouseUp(tk::CEvent());
        ASSERT_TRUE(RunUntil([&] { return bAnswered; }));
        EXPECT_TRUE(bFlagWhileShowing);
        EXPECT_FALSE(page->alertFlag);
        for (const char* psz : {"您是否要选择其它的券商?", "确定", "取消"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), psz), texts.end()) << psz;
        // The list comes from a timer: give it time either way.
        m_loop.RunUntil([&] { return window->AttachedSheet() != nullptr; }, m_loop.Now() + 0.2);
        EXPECT_EQ(window->AttachedSheet() != nullptr ? 1 : 0, c.nLists);
        if (form->m_selqsview) form->m_selqsview->OnClickCancel();
        EXPECT_EQ(window->AttachedSheet(), nullptr);
    }
}

// --- The broker change ------------------------------------------------------------------

// "选择券商" after the question: the shared window titled "选择券商" holds
// the broker list as a sheet on the login window. Another broker confirmed:
// the settings and the core name it, the form is built again for it (its
// tag, rows and modes) and nothing restarts; cancel, or the broker in use,
// leaves the form as it was.
TEST_F(LoginFormTest, BrokerListChangesTheFormsBroker) {
    Make(std::string(kOneCode) + kThreeModes);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(form->qsTagLabel);
    EXPECT_EQ(form->qsTagLabel->StringValue(), "One");
    auto open = [&] {
        form->SelQsButtonClick2();
        tk::CWindow* pSheet = window->AttachedSheet();
        if (pSheet == nullptr || !form->m_selqsview) return false;
        EXPECT_EQ(pSheet->Title(), "选择券商");
        EXPECT_EQ(pSheet->ContentView(), form->m_selqsview.get());
        EXPECT_EQ(pSheet->ContentSize(), (tk::CSize{500, 350}));
        EXPECT_EQ(form->m_selqsview->NumberOfRows(form->m_selqsview->tableView()), 2);
        return true;
    };
    auto select = [&](int nRow) {
        form->m_selqsview->tableView()->SelectRowIndexes(tk::CIndexSet(nRow), false);
    };
    const tk::TRef<tk::CView> pBox = form->tradeBox;  // kept to see it leave

    // Cancel, then OK on the broker in use: the sheet goes, nothing changes.
    for (bool bCancel : {true, false}) {
        SCOPED_TRACE(bCancel ? "cancel" : "the broker in use");
        ASSERT_TRUE(open());
        select(bCancel ? 1 : 0);
        // The labels act a moment after the click.
        (bCancel ? form->m_selqsview->cancelLabel() : form->m_selqsview->okLabel())
            ->MouseUp(tk::CEvent());
        ASSERT_TRUE(RunUntil([&] { return window->AttachedSheet() == nullptr; }));
        m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.1);
        EXPECT_EQ(form->tradeBox.get(), pBox.get());
        EXPECT_EQ(form->qsTagLabel->StringValue(), "One");
        EXPECT_EQ(page->selectQsid, 999u);
        EXPECT_EQ(custom->m_ncurqsid(), 999);
    }

    // Another broker: its form after the short timer.
    window->MakeFirstResponder(form->password_Text.get());
    form->password_Text->InsertTyped("secret");
    ASSERT_TRUE(open());
    select(1);
    form->m_selqsview->OnClickOk();
    EXPECT_EQ(window->AttachedSheet(), nullptr);
    EXPECT_FALSE(form->m_selqsview->Window() && form->m_selqsview->Window()->IsVisible());
    ASSERT_TRUE(RunUntil([&] { return form->tradeBox.get() != pBox.get(); }));
    EXPECT_EQ(custom->m_ncurqsid(), 998);
    EXPECT_EQ(core->GetCurrentQSInfoRecord()->qstag, "Three");
    EXPECT_EQ(form->qsTagLabel->StringValue(), "Three");
    EXPECT_EQ(page->selectQsid, 998u);
    EXPECT_EQ(form->RowPitch(), 30);  // three security modes
    EXPECT_EQ(form->RowCount(), 5);
    ASSERT_TRUE(form->aqfs_Combobox);
    EXPECT_EQ(form->aqfs_Combobox->Superview(), form->tradeBox.get());
    EXPECT_EQ(form->zhlx_Combobox->StringValue(), "资金账号");
    // The old controls are off the page; the secret went with them.
    EXPECT_EQ(pBox->Superview(), nullptr);
    EXPECT_EQ(form->View()->Subviews().size(), 3u);  // the banner, the box, the tips
    EXPECT_EQ(form->password_Text->StringValue(), "");
    EXPECT_EQ(page->PasswordText(), "");
    EXPECT_TRUE(std::find(shell.calls.begin(), shell.calls.end(), "restart") == shell.calls.end());
    // The list marks the new broker; a second change goes back.
    ASSERT_TRUE(open());
    select(0);
    form->m_selqsview->doubleClickRow();
    ASSERT_TRUE(RunUntil([&] { return form->qsTagLabel->StringValue() == "One"; }));
    EXPECT_EQ(page->selectQsid, 999u);
    EXPECT_EQ(form->RowPitch(), 40);
    EXPECT_FALSE(form->aqfs_Combobox);
}

// No broker to choose (the broker file missing, not XML, or naming none):
// a message in place of the list, and the form stays usable.
TEST_F(LoginFormTest, NoBrokerListGivesAMessage) {
    const struct {
        const char* pszName;
        const char* pszFile;  // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"not XML", "<Root><Classification>"},
        {"no broker", "<?xml version=\"1.0\"?><Root><Other/></Root>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_FALSE(c.pszFile ? MakeOnFile(std::string(c.pszFile)) : MakeOnFile(std::nullopt));
        EXPECT_EQ(form->qsTagLabel->StringValue(), "");
        form->SelQsButtonClick2();
        ASSERT_FALSE(page->Alerts().empty());
        EXPECT_EQ(page->Alerts().back(), "券商列表为空或无法读取(jycfg/eTrade.xml),无法选择券商!");
        EXPECT_FALSE(form->m_selqsview);
        // The message is the sheet; no broker list came.
        tk::CWindow* pSheet = window->AttachedSheet();
        EXPECT_TRUE(pSheet == nullptr || pSheet->ContentView() != form->m_selqsview.get());
        if (pSheet != nullptr) window->EndSheet(pSheet, 0);
        EXPECT_TRUE(form->m_loginbutton);
    }
}

// --- The login window ------------------------------------------------------------------

class LoginWindowControllerTest : public LoginFormTest {
protected:
    void MakeWindow() {
        ASSERT_TRUE(ScratchDir::Write(Home() + "jycfg/eTrade.xml", Brokers(kOneCode)));
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        ASSERT_TRUE(core->LoadTradeXMLFile());
        custom = std::make_shared<CustomSetting>();
        m_pOld = GetQimTradeLoginWindowController();
        login = QimInstallTradeLoginWindow(&shell, core.get(), nullptr, custom);
    }
    void TearDown() override {
        login.reset();
        SetQimTradeLoginWindowController(m_pOld);
        LoginFormTest::TearDown();
    }
    std::unique_ptr<QimTradeLoginWindowController> login;
    IQimTradeLoginWindowController* m_pOld = nullptr;
};

// StartCp on the login page: the assessment window opens over the login
// window in a modal session with the page as its opener; the page's end of
// the assessment completes the login, the customer's close leaves it.
TEST_F(LoginWindowControllerTest, AssessmentWindowAnswersThePage) {
    struct Quit : QimTradeLoginVCUIDelegate {
        int nQuit = 0;
        void OnLoginOK(int32_t) override {}
        void OnLoginQuit() override { ++nQuit; }
    } quit;
    FakeMeasurerScope measurer;
    std::error_code ec;
    const std::string pageFolder = QimUtil::GetHomePath() + "webApp/app/sdx";
    ASSERT_FALSE(QimUtil::GetHomePath().empty());
    std::filesystem::create_directories(pageFolder, ec);
    ASSERT_TRUE(ScratchDir::Write(pageFolder + "/fxcp.html", "<p>ours</p>"));
    QimQuoteHosts hosts([] { return std::string(); }, [] { return platform::CValue(); });
    QimQuoteHosts* pOldHosts = QimQuoteHosts::SetShared(&hosts);
    MakeWindow();
    tk::CWindow* pLoginWindow = login->window();
    QimTradeLoginForm* pForm = login->LoginForm();
    ASSERT_NE(pForm, nullptr);
    pForm->uiDelegate = &quit;
    QimTradeLoginHq* pHq = login->QuoteHalf();
    ASSERT_NE(pHq, nullptr);
    for (bool bPageEnds : {true, false}) {
        SCOPED_TRACE(bPageEnds ? "page ends" : "customer closes");
        pHq->StartCp();
        LoginSDXWindowController* pSdx = pHq->sdxWindow();
        ASSERT_NE(pSdx, nullptr);
        EXPECT_EQ(pSdx->vcdelegate, static_cast<QimVCProtocol*>(pForm));
        EXPECT_EQ(pSdx->Window()->ParentWindow(), pLoginWindow);
        EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), pSdx->Window());
        EXPECT_TRUE(pHq->m_bcpflag_());
        // While the check runs, the page's own leave does nothing.
        pForm->logoutsys();
        EXPECT_EQ(quit.nQuit, 0);
        if (bPageEnds) {
            EXPECT_FALSE(
                pSdx->fxcpvc()->urlCall("qim-frame:WebCall;;f;;qimCloseMacDialog;;%7B%7D;;cb"));
            EXPECT_EQ(quit.nQuit, 0);
        } else {
            pSdx->Window()->PerformClose();
            ASSERT_NE(pSdx->closeQuestion(), nullptr);
            pSdx->closeQuestion()->Finish(tk::kAlertSecondButtonReturn);
            EXPECT_EQ(quit.nQuit, 1);
        }
        EXPECT_FALSE(pSdx->Window()->IsVisible());
        EXPECT_FALSE(pHq->m_bcpflag_());
        EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);
    }
    pForm->uiDelegate = nullptr;
    login.reset();
    QimQuoteHosts::SetShared(pOldHosts);
}

// The window: installed in the seam, made with its page on first use,
// titled, closable, not resizable, 500 x 320; the page fills it.
TEST_F(LoginWindowControllerTest, WindowAndInstallation) {
    MakeWindow();
    EXPECT_EQ(GetQimTradeLoginWindowController(), login.get());
    EXPECT_EQ(QimTradeLoginWindowController::sharedInstance(nullptr), login.get());
    EXPECT_EQ(QimTradeLoginWindowController::sharedInstance(&shell), login.get());
    // The login mode given before the window exists reaches the page made later.
    login->SetLoginMode(1);
    EXPECT_FALSE(login->IsLoaded());
    login->setM_bmainlogin(false);
    EXPECT_FALSE(login->m_bmainlogin());
    login->SetLoginMode(1);
    tk::CWindow* pWindow = login->window();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(login->IsLoaded());
    EXPECT_TRUE(login->LoginForm()->bmainlogin);
    EXPECT_TRUE(login->TradingHalf()->m_bmainlogin);
    EXPECT_EQ(login->TradingHalf()->window, pWindow);
    EXPECT_EQ(pWindow->ContentSize(), (tk::CSize{500, 320}));
    EXPECT_EQ(pWindow->Title(), login->TradingHalf()->m_strappname);
    EXPECT_TRUE(pWindow->StyleMask().Has(tk::kStyleTitled));
    EXPECT_TRUE(pWindow->StyleMask().Has(tk::kStyleClosable));
    EXPECT_FALSE(pWindow->StyleMask().Has(tk::kStyleResizable));
    EXPECT_EQ(login->LoginForm()->View()->Frame(), tk::CRect(0, 0, 500, 320));
    EXPECT_EQ(login->window(), pWindow);  // made once
    login->ShowAtStart();
    EXPECT_TRUE(pWindow->IsVisible());
    EXPECT_TRUE(pWindow->IsKeyWindow());
    EXPECT_EQ(pWindow->FirstResponder(), login->LoginForm()->account_Combobox.get());
    // Gone from the seam with its owner.
    login.reset();
    EXPECT_EQ(GetQimTradeLoginWindowController(), nullptr);
    EXPECT_EQ(QimTradeLoginWindowController::sharedInstance(), nullptr);
}

// What the page's answers do in the start-up login and in later ones.
TEST_F(LoginWindowControllerTest, AnswersOfStartupAndLaterLogins) {
    struct Case {
        const char* pszName;
        int32_t nMode;
        void (*fn)(QimTradeLoginWindowController&);
        std::vector<std::string> calls;
        bool bVisible;
        bool bJyLogin;
        bool bMainAfter;
    } cases[] = {
        {"quit at start-up",
         1,
         [](QimTradeLoginWindowController& w) { w.OnLoginQuit(); },
         {"terminate"},
         false,
         false,
         true},
        {"quit later",
         0,
         [](QimTradeLoginWindowController& w) { w.OnLoginQuit(); },
         {},
         false,
         false,
         false},
        {"login at start-up",
         1,
         [](QimTradeLoginWindowController& w) { w.OnLoginOK(0); },
         {},
         true,
         true,
         true},
        {"ordinary login later",
         0,
         [](QimTradeLoginWindowController& w) { w.OnLoginOK(0); },
         {"SwitchJy"},
         false,
         true,
         false},
        {"credit login later",
         0,
         [](QimTradeLoginWindowController& w) { w.OnLoginOK(1); },
         {"SwitchXyJy"},
         false,
         true,
         false},
        {"quotes ready at start-up",
         1,
         [](QimTradeLoginWindowController& w) { w.OnLoginPass(); },
         {"ShowMainWindow", "CheckPopUpInfo"},
         false,
         false,
         false},
        {"quotes ready later",
         0,
         [](QimTradeLoginWindowController& w) { w.OnLoginPass(); },
         {"CheckPopUpInfo"},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        MakeWindow();
        login->SetLoginMode(c.nMode);
        login->window()->MakeKeyAndOrderFront();
        shell.calls.clear();
        c.fn(*login);
        EXPECT_EQ(shell.calls, c.calls);
        EXPECT_EQ(login->window()->IsVisible(), c.bVisible);
        EXPECT_EQ(login->IsJyLogin(), c.bJyLogin);
        EXPECT_EQ(login->m_bmainlogin(), c.bMainAfter);
        login->ResetLoginflag();
        EXPECT_FALSE(login->IsJyLogin());
        login.reset();
    }
}

// A later login runs the window modally; closing it ends the run.
TEST_F(LoginWindowControllerTest, ModalRunEndsWithTheWindow) {
    MakeWindow();
    login->SetLoginMode(0);
    tk::CWindow* pWindow = login->window();
    tk::CRunLoop::Main().ScheduleTimer(0.01, false, [&](tk::CTimer&) {
        EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), pWindow);
        login->LoginForm()->cancelButton->PerformClick();
    });
    tk::CApplication::Shared().RunModalForWindow(pWindow);
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);
    EXPECT_FALSE(pWindow->IsVisible());
    EXPECT_TRUE(shell.calls.empty());
}

// The extended-market prompt through the installed window: login mode 0,
// the quote half's extended start begun, the window run modally, the
// prompt flag up meanwhile; the cancel ends the run and nothing else. While
// the window is on the screen the prompt shows nothing and does not count;
// with the window gone the prompt is gone too.
TEST_F(LoginWindowControllerTest, ExtendedMarketPromptRunsTheWindowModally) {
    QimQuoteHosts hosts([] { return std::string(); }, [] { return platform::CValue(); });
    QimQuoteHosts* pOldHosts = QimQuoteHosts::SetShared(&hosts);
    MakeWindow();
    tk::CWindow* pWindow = login->window();
    QimTradeLoginHq* pHq = login->QuoteHalf();
    ASSERT_NE(pHq, nullptr);
    std::vector<bool> begun;
    pHq->m_fnStartBegun = [&](bool bExtended, int32_t) { begun.push_back(bExtended); };

    // The start-up login on the screen: the prompt leaves it alone.
    login->SetLoginMode(1);
    pWindow->MakeKeyAndOrderFront();
    hosts.PopSfHqLoginWindow();
    EXPECT_TRUE(begun.empty());
    EXPECT_TRUE(login->m_bmainlogin());
    EXPECT_EQ(hosts.m_lastPopsfTime, 0) << "a refused prompt counted";
    pWindow->Close();

    bool bModal = false, bShowing = false, bMainLogin = true;
    tk::CRunLoop::Main().ScheduleTimer(0.01, false, [&](tk::CTimer&) {
        bModal = tk::CApplication::Shared().ModalWindow() == pWindow;
        bShowing = QimQuoteHosts::IsSfPromptShowing();
        bMainLogin = login->m_bmainlogin();
        login->LoginForm()->cancelButton->PerformClick();
    });
    hosts.PopSfHqLoginWindow();
    EXPECT_TRUE(bModal);
    EXPECT_TRUE(bShowing);
    EXPECT_FALSE(bMainLogin);
    EXPECT_EQ(begun, std::vector<bool>{true});
    EXPECT_FALSE(QimQuoteHosts::IsSfPromptShowing());
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);
    EXPECT_FALSE(pWindow->IsVisible());
    EXPECT_TRUE(shell.calls.empty()) << shell.calls.front();
    EXPECT_NE(hosts.m_lastPopsfTime, 0);

    pHq->m_fnStartBegun = nullptr;
    login.reset();
    hosts.m_lastPopsfTime = 0;
    hosts.PopSfHqLoginWindow();
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);
    QimQuoteHosts::SetShared(pOldHosts);
}

}  // namespace
