// The bank form and page headless: the run tag and feature ids of the page,
// the password rule of a flag and the units, the rows of each kind and
// password rule with the focus and the button's place, the balance polls and
// their time-out, answers of other sessions, the maximum transferable amount,
// the credit panel, the pages made by class name, and the capital numerals
// in broker BRKB's confirmation.
#include "trade/account/ETradeBankView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/SharedObjects.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/FormAlerts.h"
#include "tests/support/ScratchHome.h"
#include "tests/trade/core/AnswerWriter.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/account/QimBankController.h"
#include "trade/account/QimPasswordController.h"
#include "trade/account/TradeAccountClasses.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/ZHInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageItem.h"

namespace {

// Plays the centre's part in front of a bank form placed in a headless window. The BankPage tests
// call static and free functions and need no set-up, while BankFormTest builds a trade core with
// one logged-in client and publishes it before a form is made. Form() creates the form and hands
// it a bank list; after that, Deliver() or the form's own receive methods feed it answers marked
// with an index and a session number. Both work on m_form, so Form() has to come first. Delayed
// steps run when a test advances the fake clock and runs the loop, and an alert needs its answerer
// in place beforehand.
TEST(BankPage, RunTagAndFeatureIds) {
    // The number before the comma picks the kind and the one after it the host type: "13,1" gives
    // the balance kind with host 1. A missing second number counts as 0, as in "5", and a text
    // that is no number, such as "x", falls back to a transfer in.
    const struct {
        const char* pszTag;
        EBankKind nKind;
        int nHost;
    } tags[] = {{"", EBankKind::kIn, 0},       {"0", EBankKind::kIn, 0},
                {"x", EBankKind::kIn, 0},      {"1,1", EBankKind::kOut, 1},
                {"5", EBankKind::kBalance, 0}, {"13,1", EBankKind::kBalance, 1}};
    for (const auto& t : tags) {
        const QimBankController::CRunTag tag = QimBankController::ReadRunTag(t.pszTag);
        EXPECT_EQ(tag.nKind, t.nKind) << t.pszTag;
        EXPECT_EQ(tag.nHostType, t.nHost) << t.pszTag;
    }
    auto ids = QimBankController::FeatureIdsOf(EBankKind::kIn, "A,B", "MAC");
    EXPECT_EQ(ids.first, "MAC.A");
    EXPECT_EQ(ids.second, "MAC.B");
    // A transfer out swaps the two ids, so the id of the page's own direction comes first: "A,B"
    // gives MAC.B and then MAC.A.
    ids = QimBankController::FeatureIdsOf(EBankKind::kOut, "A,B", "MAC");
    EXPECT_EQ(ids.first, "MAC.B");
    EXPECT_EQ(ids.second, "MAC.A");
    // The balance kind has no opposite direction, so the text is not split at the comma and stays
    // one id behind the prefix.
    ids = QimBankController::FeatureIdsOf(EBankKind::kBalance, "A,B", "PC");
    EXPECT_EQ(ids.first, "PC.A,B");
    EXPECT_EQ(ids.second, "");
    ids = QimBankController::FeatureIdsOf(EBankKind::kIn, "", "MAC");
    EXPECT_EQ(ids.first, "");
}

TEST(BankPage, PasswordRuleOfAFlag) {
    EXPECT_EQ(BankPwRule(0), EBankPwRule::kNone);
    EXPECT_EQ(BankPwRule(1), EBankPwRule::kFund);
    EXPECT_EQ(BankPwRule(2), EBankPwRule::kBank);
    EXPECT_EQ(BankPwRule(3), EBankPwRule::kBoth);
    // The flag is compared as a number and not as a bit mask: -4 has both low bits clear, so a
    // mask would give kNone, yet every value tested here outside 0 to 2 asks for both passwords.
    EXPECT_EQ(BankPwRule(-4), EBankPwRule::kBoth);
}

TEST(BankPage, UnitsAndIndexes) {
    // Two currencies get a unit that differs from their name, 元 for 人民币 and 港元 for 港币; 美元 and 欧元
    // come back unchanged.
    EXPECT_EQ(ETradeBankView::GetBzDesc("人民币"), "元");
    EXPECT_EQ(ETradeBankView::GetBzDesc("美元"), "美元");
    EXPECT_EQ(ETradeBankView::GetBzDesc("港币"), "港元");
    EXPECT_EQ(ETradeBankView::GetBzDesc("欧元"), "欧元");
}

// The password rules of the form's one bank entry: transfer in, out, balance.
struct CRules {
    // The rules are texts because they go into the answer's columns 1120, 1121 and 1123 as they
    // are.
    const char* pszIn = "0";
    // A transfer out asks for the fund password unless a test says otherwise, so a default kOut
    // form has one row more than a default kIn form.
    const char* pszOut = "1";
    const char* pszBalance = "0";
};

// A form of a logged-in client whose answers are handed in directly: the
// centre's part is played by written answers, the clock is the fake one.
class BankFormTest : public ::testing::Test {
protected:
    // The client gets its session number and login flag before it is added, and the core is
    // published last, so a form made afterwards finds a complete login. A failed AddClient leaves
    // SetUp at once and the core stays unpublished.
    void SetUp() override {
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_custom = QimCore::sharedInstanceios(&m_sdk)->GetCustomSetting();
        m_core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{m_home.Home(), m_home.Path()});
        m_client = std::make_shared<QimTC50ClientInfo>();
        m_client->sessionid = kSession;
        m_client->m_bconlogflag = true;
        ASSERT_TRUE(m_core->AddClient(m_client));
        QimJyCoreV2::SetSharedInstance(m_core.get());
    }
    // Takes things down from the outside in: the form leaves its window before the window closes,
    // and the shared core pointer is cleared before the core is destroyed, so that nothing reaches
    // a dead core through it. Form and window may be null, as in the test that makes pages by
    // class name.
    void TearDown() override {
        if (m_form) m_form->RemoveFromSuperview();
        m_form = nullptr;
        if (m_window) m_window->Close();
        m_window = nullptr;
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_core.reset();
        m_custom.reset();
        // Steps still queued are run off here, while the shared objects exist; m_pShared therefore
        // goes last.
        m_loop.Loop().RunPending();
        m_pShared.reset();
    }

    // The returned form is owned by m_form and m_window, and the next call replaces both. A test
    // that calls this twice detaches the old form first and stops using the old reference.
    ETradeBankView& Form(const std::string& broker, EBankKind kind, int32_t nHost = 0,
                         CRules rules = {}) {
        // The broker is set before the form is built, so construction, layout and the handling of
        // the bank list all run under the same broker.
        m_custom->setM_qsjc(broker);
        // The flag is set for a nonzero host and not taken back by a later call with 0, so a test
        // that needs both an ordinary and a credit form has to build the ordinary one first.
        if (nHost != 0) {
            // A credit account: its main fund account carries the flag.
            ZHInfo main;
            main.xyjyflag = nHost;
            m_client->setMainzjzh(main);
        }
        m_form = tk::MakeRef<ETradeBankView>(tk::CRect(0, 0, 800, 400), &m_sdk, nHost);
        // The kind has to be known before SetFrame and the bank list, because it decides which
        // rows are shown and which of the three rule columns applies.
        m_form->nzztype = kind;
        m_window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 800, 400));
        m_window->ContentView()->AddSubview(m_form.get());
        m_window->MakeKeyAndOrderFront();
        m_form->SetFrame(tk::CRect(0, 0, 800, 400));
        // One bank with one account. The currency code "0" is 人民币, the same code that selects the
        // 人民币 figure in the test of the maximum transferable amount.
        Deliver(EBankRequest::kBankList,
                tradecore_test::Answer({{1101, "代码"},
                                        {1102, "银行"},
                                        {1103, "账号"},
                                        {132, "币种"},
                                        {121, "资金账号"},
                                        {1120, "转入"},
                                        {1121, "转出"},
                                        {1123, "余额"}},
                                       {{"0101", "示例银行", "6222", "0", "F1", rules.pszIn,
                                         rules.pszOut, rules.pszBalance}}));
        return *m_form;
    }

    // Hands an answer to OnReceiveData directly, with the index and session number as texts, as
    // the form reads them. The answer is taken by value because the form receives a pointer it may
    // write through.
    void Deliver(EBankRequest nIndex, platform::CValue answer, int nSession = kSession) {
        platform::CValue option = platform::CValue::Dictionary();
        option.AppendTextEntry("INDEX", std::to_string(static_cast<int>(nIndex)));
        option.AppendTextEntry("SESSIONID", std::to_string(nSession));
        m_form->OnReceiveData(&answer, &option);
    }
    // Status "1" means the bank is still working and S1 is the serial number the form keeps for
    // its polls; a status of "0" together with field 1109 brings the balance.
    static platform::CValue Pending() {
        return tradecore_test::Answer({{113, "状态"}, {1106, "流水号"}}, {{"1", "S1"}});
    }

    // Tests pass 99 where they need an answer that belongs to some other session.
    static constexpr int kSession = 7;
    // Members are destroyed in reverse order, so the folders, the fake loop and the headless scope
    // outlive the core, the form and the window that were built on them.
    ScratchHome m_home;
    FakeMainLoop m_loop;
    HeadlessScope m_headless;
    FakeSdkDelegate m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::shared_ptr<CustomSetting> m_custom;
    std::unique_ptr<QimJyCoreV2> m_core;
    QimTC50ClientInfoPtr m_client;
    tk::TRef<ETradeBankView> m_form;
    tk::TRef<tk::CWindow> m_window;
};

// Rows from the top, one letter each: D direction, B bank, F fund password,
// K bank password, C currency, Z maximum transferable (29 points high), A
// amount, Y balance, _ an empty row. Every other row control is hidden; the
// button lies under the last row.
TEST_F(BankFormTest, RowsFollowTheKindAndThePasswordRule) {
    enum class EFocus { kFund, kBank, kAmount, kNoInput };
    // A broker and a kind can each add a row: BRKA with rule 1 gives DBFCZA for a transfer out and
    // DBFCA for a transfer in, where Z is missing.
    const struct {
        const char* pszBroker;
        EBankKind nKind;
        const char* pszRule;
        const char* pszRows;
        EFocus nFocus;
    } cases[] = {
        {"QIM", EBankKind::kIn, "0", "DBA", EFocus::kAmount},
        {"QIM", EBankKind::kIn, "1", "DBFA", EFocus::kFund},
        {"QIM", EBankKind::kIn, "2", "DBKA", EFocus::kBank},
        {"QIM", EBankKind::kIn, "3", "DBFKA", EFocus::kFund},
        {"QIM", EBankKind::kOut, "0", "DBA", EFocus::kAmount},
        {"QIM", EBankKind::kOut, "1", "DBFA", EFocus::kFund},
        {"QIM", EBankKind::kOut, "2", "DBKA", EFocus::kBank},
        {"QIM", EBankKind::kOut, "3", "DBFKA", EFocus::kFund},
        {"QIM", EBankKind::kBalance, "0", "BY", EFocus::kNoInput},
        {"QIM", EBankKind::kBalance, "1", "BFY", EFocus::kFund},
        {"QIM", EBankKind::kBalance, "2", "BKY", EFocus::kBank},
        {"QIM", EBankKind::kBalance, "3", "BFKY", EFocus::kFund},
        // Any rule above 3 asks for both.
        {"QIM", EBankKind::kIn, "7", "DBFKA", EFocus::kFund},
        // The currency row of the brokers who choose it.
        {"BRKB", EBankKind::kIn, "3", "DBFKCA", EFocus::kFund},
        {"BRKB", EBankKind::kBalance, "0", "BCY", EFocus::kNoInput},
        // The maximum transferable amount, kind 11 only.
        {"BRKA", EBankKind::kOut, "1", "DBFCZA", EFocus::kFund},
        {"BRKA", EBankKind::kIn, "1", "DBFCA", EFocus::kFund},
        // The balance row stays empty for broker BRKD.
        {"BRKD", EBankKind::kBalance, "2", "BKC_", EFocus::kBank},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszBroker) + " kind " +
                     std::to_string(static_cast<int>(c.nKind)) + " rule " + c.pszRule);
        // Each case gets a new form and window, so that focus, frames and hidden states of the
        // case before cannot make a check pass.
        if (m_form) m_form->RemoveFromSuperview();
        if (m_window) m_window->Close();
        // The same rule stands in all three columns, so the case holds whichever column its kind
        // reads. That each kind reads its own column is not checked here.
        ETradeBankView& f = Form(c.pszBroker, c.nKind, 0, {c.pszRule, c.pszRule, c.pszRule});
        const std::pair<char, std::pair<tk::CView*, tk::CView*>> rows[] = {
            {'D', {f.zzfsLabel.get(), f.zzfsComboBox.get()}},
            {'B', {f.xzyhLabel.get(), f.xzyhComboBox.get()}},
            {'F', {f.zjmmLabel.get(), f.zjmmText.get()}},
            {'K', {f.yhmmLabel.get(), f.yhmmText.get()}},
            {'C', {f.xzbzLabel.get(), f.xzbzComboBox.get()}},
            {'Z', {f.zdkzLabel.get(), f.zdkzValueLabel.get()}},
            {'A', {f.zzjeLabel.get(), f.zzjeText.get()}},
            {'Y', {f.yhyeLabel.get(), f.yhyeText.get()}},
        };
        const std::string wanted = c.pszRows;
        // The origin is at the bottom left, so rows go down as y falls. The first row is at 400 -
        // 15 - 25 = 360. For DBFCZA the rows stand at 360, 335, 310, 285, 260 and 231, which
        // leaves y at 206 and the button at 201.
        double y = 400 - 15 - 25;
        for (char ch : wanted) {
            for (const auto& [letter, views] : rows) {
                // The letter _ matches no row, so nothing is compared for it, but y still moves
                // down by 25. In BKC_ the button is thus placed as if the balance row were there.
                if (letter != ch) continue;
                EXPECT_EQ(views.first->Frame(), tk::CRect(30, y, 70, 25)) << ch;
                EXPECT_EQ(views.second->Frame(), tk::CRect(100, y, 300, 25)) << ch;
                // The capital numerals belong to the amount row and start 10 points right of its
                // input, which ends at 100 + 300 = 400.
                if (ch == 'A') {
                    EXPECT_EQ(f.zzjehzText->Frame(), tk::CRect(410, y, 600, 25));
                }
            }
            y -= ch == 'Z' ? 29 : 25;
        }
        // A row that is not wanted shows itself by empty frames and not by a hidden flag. For BRKD
        // this also covers Y, since its list has _ in that place.
        for (const auto& [letter, views] : rows) {
            if (wanted.find(letter) != std::string::npos) continue;
            EXPECT_EQ(views.first->Frame(), tk::CRect()) << letter;
            EXPECT_EQ(views.second->Frame(), tk::CRect()) << letter;
        }
        if (wanted.find('A') == std::string::npos) {
            EXPECT_EQ(f.zzjehzText->Frame(), tk::CRect());
        }
        // The value of the maximum is the one row control whose hidden flag is checked besides its
        // frame.
        EXPECT_EQ(f.zdkzValueLabel->IsHidden(), wanted.find('Z') == std::string::npos);
        // The button ends at x = 400, flush with the inputs, and its top lies 5 points under the
        // last row.
        EXPECT_EQ(f.doneButton->Frame(), tk::CRect(330, y - 5, 70, 25));
        EXPECT_EQ(f.doneButton->text(), c.nKind == EBankKind::kBalance ? "查 询" : "转 账");

        const tk::CResponder* pFocus = m_window->FirstResponder();
        switch (c.nFocus) {
            case EFocus::kFund:
                EXPECT_EQ(pFocus, f.zjmmText.get());
                break;
            case EFocus::kBank:
                EXPECT_EQ(pFocus, f.yhmmText.get());
                break;
            case EFocus::kAmount:
                EXPECT_EQ(pFocus, f.zzjeText.get());
                break;
            // With no password and no amount row there is nothing to type into, so the check is
            // that none of the three inputs has the focus; what else may hold it is left open.
            case EFocus::kNoInput:
                EXPECT_NE(pFocus, f.zjmmText.get());
                EXPECT_NE(pFocus, f.yhmmText.get());
                EXPECT_NE(pFocus, f.zzjeText.get());
                break;
        }
    }
}

TEST_F(BankFormTest, ThirtyPendingPollsEndInTheTimeOut) {
    ETradeBankView& f = Form("BRKC", EBankKind::kBalance);
    ASSERT_TRUE(f.m_pyhmx());
    // Stands in for the button click: it makes the form busy without going through the checks and
    // the confirmation, so the answers reach a form that is waiting.
    f.startanimate();
    Deliver(EBankRequest::kBalance, Pending());
    EXPECT_EQ(f.stryhlsh(), "S1");
    EXPECT_FALSE(f.m_yhyeWaitLabel->IsHidden());
    EXPECT_EQ(f.m_yhyeWaitLabel->text(), "正在查询，请稍候60秒!");
    // The wait label is 250 wide and centred on the button's left edge: with the button at x = 330
    // it runs from 205 to 455.
    const tk::CPoint o = f.doneButton->Frame().origin;
    EXPECT_EQ(f.m_yhyeWaitLabel->Frame(), tk::CRect(o.x - 125, o.y - 30, 250, 110));
    // The alert comes up inside a Deliver call, so its answer has to be lined up before the polls
    // begin.
    FormAlertAnswerer<ETradeBankView> answerer(f, {1});
    // The first answer was no poll, so counting starts at 1 and stops one short of kPolls; the
    // delivery after the loop is the poll that times out. Each poll takes two seconds off the
    // text: 58 after the first, 56 after the second.
    for (int i = 1; i < ETradeBankView::kPolls; ++i) {
        Deliver(EBankRequest::kPoll, Pending());
        ASSERT_EQ(f.m_yhyeWaitLabel->text(),
                  "正在查询，请稍候" + std::to_string(60 - 2 * i) + "秒!");
        ASSERT_TRUE(f.IsBusy());
    }
    Deliver(EBankRequest::kPoll, Pending());
    ASSERT_EQ(f.Alerts().size(), 1u);
    EXPECT_EQ(f.Alerts()[0].text, "银行余额查询超时");
    EXPECT_FALSE(f.IsBusy());
    EXPECT_TRUE(f.m_yhyeWaitLabel->IsHidden());
    EXPECT_TRUE(f.stryhlsh().empty());
    // A late answer changes nothing.
    Deliver(EBankRequest::kPoll,
            tradecore_test::Answer({{113, "状态"}, {1109, "余额"}}, {{"0", "12.00"}}));
    // The late answer has the right session and a finished status with a balance, so what keeps it
    // out is that the query has already ended.
    EXPECT_TRUE(f.yhyeText->text().empty());
    EXPECT_EQ(f.Alerts().size(), 1u);
}

TEST_F(BankFormTest, BalanceOnTheFifthPoll) {
    ETradeBankView& f = Form("BRKC", EBankKind::kBalance);
    f.startanimate();
    Deliver(EBankRequest::kBalance, Pending());
    // Four pending polls take 4 * 2 seconds off the 60, hence the 52 below; the fifth poll brings
    // the balance.
    for (int i = 0; i < 4; ++i)
        Deliver(EBankRequest::kPoll, Pending());
    EXPECT_EQ(f.m_yhyeWaitLabel->text(), "正在查询，请稍候52秒!");
    Deliver(EBankRequest::kPoll,
            tradecore_test::Answer({{113, "状态"}, {1109, "余额"}}, {{"0", "321.50"}}));
    // The balance is shown as the text that came, without being parsed or formatted again.
    EXPECT_EQ(f.yhyeText->text(), "321.50");
    EXPECT_FALSE(f.IsBusy());
    EXPECT_TRUE(f.m_yhyeWaitLabel->IsHidden());
    EXPECT_TRUE(f.Alerts().empty());
}

TEST_F(BankFormTest, AnswersOfAnotherSessionOrWithoutMessageEndBusySilently) {
    ETradeBankView& f = Form("QIM", EBankKind::kIn);
    f.startanimate();
    // The answer does carry a message, "done", but session 99 is not the client's 7: the wait ends
    // and the message is not shown.
    Deliver(EBankRequest::kTransfer, tradecore_test::Answer({{149, "信息"}}, {{"done"}}), 99);
    EXPECT_FALSE(f.IsBusy());
    EXPECT_TRUE(f.Alerts().empty());
    // A later bank list without rows keeps the entries.
    Deliver(EBankRequest::kBankList, tradecore_test::Answer({{1101, "代码"}}, {}));
    EXPECT_EQ(f.m_yhxxarr().size(), 1u);
}

TEST_F(BankFormTest, MaximumTransferableOfTheFormsCurrency) {
    ETradeBankView& f = Form("BRKA", EBankKind::kOut);
    EXPECT_TRUE(f.m_bzdkzflag());
    EXPECT_FALSE(f.zdkzValueLabel->IsHidden());
    // The 美元 row (code 1) stands before the 人民币 row (code 0), so taking the first row or going by
    // position would show the wrong figure.
    const platform::CValue answer =
        tradecore_test::Answer({{132, "币种"}, {302, "可取"}}, {{"1", "800.00"}, {"0", "1234.50"}});
    // 港币 has no row in the answer and comes last, so a figure left over from the currency before
    // it would be noticed.
    for (const auto& [pszCurrency, pszValue] :
         {std::pair{"人民币", "1234.50"}, std::pair{"美元", "800.00"}, std::pair{"港币", ""}}) {
        f.xzbzComboBox->SetStringValue(pszCurrency);
        // OnReceiveData1 gets a pointer it may write through, so each currency works on a fresh
        // copy of the same answer. The option is built by hand because Deliver() feeds
        // OnReceiveData instead.
        platform::CValue copy = answer;
        platform::CValue option = platform::CValue::Dictionary();
        option.AppendTextEntry("INDEX", "10");
        option.AppendTextEntry("SESSIONID", std::to_string(kSession));
        f.OnReceiveData1(&copy, &option);
        EXPECT_EQ(f.zdkzValueLabel->text(), pszValue) << pszCurrency;
    }
}

TEST_F(BankFormTest, CreditPanelOfBrokerFOnACreditAccount) {
    ETradeBankView& plain = Form("BRKF", EBankKind::kIn);
    EXPECT_FALSE(plain.HasCreditPanel());
    EXPECT_EQ(plain.zzfsComboBox->Frame().origin.y, 400 - 15 - 25);
    // From here on plain must not be used: the next Form() replaces m_form, which owned it.
    m_form->RemoveFromSuperview();

    ETradeBankView& f = Form("BRKF", EBankKind::kIn, 1);
    ASSERT_TRUE(f.HasCreditPanel());
    // The rows start 100 points lower; the four figures share the width.
    EXPECT_EQ(f.zzfsComboBox->Frame().origin.y, 400 - 15 - 125);
    // The width without the 30 points on either side is split into four columns of 185, so the
    // last column starts at 585 and ends at 770.
    const double C = (800 - 60) / 4.0;
    EXPECT_EQ(f.m_kqzjValue->Frame(), tk::CRect(30 + C, 400 - 65, C, 50));
    EXPECT_EQ(f.m_bzjkyLabel->Frame(), tk::CRect(30 + 3 * C, 400 - 77.5, C, 25));
    EXPECT_EQ(f.m_reflabel->Frame(), tk::CRect(30, 400 - 77.5, 40, 25));
    EXPECT_EQ(f.m_wcdbblLabel->text(), "维持担保比例:");

    // The panel's two answers arrive through separate methods, so the method is passed in as a
    // member pointer. The answer is taken by value, which lets the same funds be delivered three
    // times.
    auto deliver = [&](int nIndex, platform::CValue answer, int nSession,
                       void (ETradeBankView::*fn)(platform::CValue*, platform::CValue*)) {
        platform::CValue option = platform::CValue::Dictionary();
        option.AppendTextEntry("INDEX", std::to_string(nIndex));
        option.AppendTextEntry("SESSIONID", std::to_string(nSession));
        (f.*fn)(&answer, &option);
    };
    const auto funds =
        tradecore_test::Answer({{301, "可用"}, {302, "可取"}}, {{"1500.00", "900.00"}});
    const auto ratio =
        tradecore_test::Answer({{1172, "比例"}, {1173, "可用余额"}}, {{"245.10%", "3300.00"}});
    // Another session's answer and another index show nothing.
    deliver(10, funds, 99, &ETradeBankView::OnZjYeRecv);
    // The session is right here and the index is the ratio's, so this delivery tests the index
    // alone, as the one before tested the session alone.
    deliver(155, funds, kSession, &ETradeBankView::OnZjYeRecv);
    EXPECT_TRUE(f.m_kyzjValue->text().empty());
    deliver(10, funds, kSession, &ETradeBankView::OnZjYeRecv);
    deliver(155, ratio, kSession, &ETradeBankView::OnWcDbblRecv);
    // Fields 301 and 302 fill the two fund figures, 1172 and 1173 the ratio and the margin
    // balance; the percent sign is part of the text received.
    EXPECT_EQ(f.m_kyzjValue->text(), "1500.00");
    EXPECT_EQ(f.m_kqzjValue->text(), "900.00");
    EXPECT_EQ(f.m_wcdbblValue->text(), "245.10%");
    EXPECT_EQ(f.m_bzjkyValue->text(), "3300.00");
    // A refresh empties the figures until the answers come.
    f.QueryOtherZjInfo();
    // No loop run comes in between, so the figures have to be emptied inside the call itself.
    EXPECT_TRUE(f.m_wcdbblValue->text().empty());
}

TEST_F(BankFormTest, PagesMadeByClassNameFollowTheirRunTags) {
    // Registration has to come before the checks and Create() calls below, which expect the real
    // pages under both names and not placeholders.
    RegisterTradeAccountClasses();
    QimPageClassTable& classes = QimPageClassTable::Shared();
    auto item = [](const char* pszRunTag, const char* pszFeature) {
        platform::CValue v = platform::CValue::Dictionary();
        v.AppendTextEntry(qimitem::kRunTag, pszRunTag);
        v.AppendTextEntry("menuFeatureID", pszFeature);
        return v;
    };
    for (const char* pszClass : {"QimBankController", "QimPasswordController"})
        EXPECT_FALSE(classes.IsPlaceholder(pszClass)) << pszClass;

    // "1,0" is a transfer out, so the features arrive swapped in the view: B is its own id and A
    // the second one.
    tk::TRef<QimMacBaseViewController> bank =
        classes.Create("QimBankController", QimPageInit{&m_sdk, item("1,0", "A,B"), {}, {}});
    auto* pBank = dynamic_cast<QimBankController*>(bank.get());
    ASSERT_NE(pBank, nullptr);
    ASSERT_NE(pBank->View(), nullptr);
    ASSERT_NE(pBank->m_bankview(), nullptr);
    EXPECT_EQ(pBank->m_bankview()->nzztype, EBankKind::kOut);
    EXPECT_EQ(pBank->m_bankview()->menuFeatureID, "MAC.B");
    EXPECT_EQ(pBank->m_bankview()->menuFeatureID2, "MAC.A");

    // In "0,1" the second number becomes the host type of the password form, and its single
    // feature gets the same MAC prefix.
    tk::TRef<QimMacBaseViewController> pass =
        classes.Create("QimPasswordController", QimPageInit{&m_sdk, item("0,1", "P"), {}, {}});
    auto* pPass = dynamic_cast<QimPasswordController*>(pass.get());
    ASSERT_NE(pPass, nullptr);
    ASSERT_NE(pPass->View(), nullptr);
    ASSERT_NE(pPass->m_passview(), nullptr);
    EXPECT_EQ(pPass->m_passview()->m_nhostype(), 1);
    EXPECT_EQ(pPass->m_passview()->menuFeatureID, "MAC.P");
    // A stock page message keeps its PARAM0.
    platform::CValue msg = platform::CValue::Dictionary();
    msg.AppendTextEntry("MSGTYPE", "GGVIEW");
    msg.AppendTextEntry("PARAM0", "x");
    pPass->OnPushVC(msg);
    EXPECT_EQ(pPass->m_ggdict().AsText(), "x");
}

TEST_F(BankFormTest, ConfirmationOfBrokerBCarriesTheCapitalNumerals) {
    ETradeBankView& f = Form("BRKB", EBankKind::kIn);
    ASSERT_TRUE(f.m_bselbz());
    EXPECT_EQ(f.xzbzComboBox->StringValue(), "人民币");
    f.zzjeText->SetStringValue("100");
    // The text was set by code, so the change notice that fills in the numerals is given by hand,
    // as typing would cause it.
    f.ControlTextDidChange(f.zzjeText.get());
    EXPECT_EQ(f.zzjehzText->StringValue(), "元 (壹佰元)");
    // The answer 0 is "取消", so the test ends at the confirmation and no transfer follows.
    FormAlertAnswerer<ETradeBankView> answerer(f, {0});
    f.doneButtonClick();
    // The confirmation is put off to a later step of the loop; without moving the clock and
    // running the loop, the list of alerts would still be empty.
    m_loop.Clock().Advance(0.01);  // the step after the checks
    m_loop.Loop().RunPending();
    ASSERT_EQ(f.Alerts().size(), 1u);
    EXPECT_EQ(f.Alerts()[0].title, "确认提示");
    // The unit stands twice: once after the amount, once in the numerals.
    EXPECT_EQ(f.Alerts()[0].text, "你确定要转入资金100元元 (壹佰元)吗?");
    EXPECT_FALSE(f.IsBusy());  // "取消"
}

}  // namespace
