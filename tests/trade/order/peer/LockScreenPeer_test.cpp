// The counterpart-account lock screen through a real bridge session to
// trading_peer's demo centre: the holder lookup 1122 with what was typed
// (or nothing), BRKE's field 243, BRKF's account list 140 first, BRKG's
// required inputs, the centre's refusal, the rows kept (ordinary kinds 0
// and 1), the password out of the field, the log and the home; and the
// order page covering the form and handing the answer on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/clib/LogFile.h"
#include "platform/ui/RunLoop.h"
#include "tests/trade/order/peer/HomeTexts.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "trade/order/DBPHZLockScreen.h"
#include "trade/order/TradeKinds.h"

namespace {

// The order page's side: what the screen handed on.
class PageDouble : public DbpTradeDelegate {
public:
    // Runs on the main run loop while a test waits. Each answer overwrites the last one, so a test
    // reads the fields before it sets off another lookup; only the count accumulates.
    void tradeDBPHZunlockscreen(const platform::CValue& gddms, const std::string& ptzh,
                                const JySecretText& ptmm) override {
        ++nCalls;
        records = gddms;
        account = ptzh;
        password = ptmm.Get().value_or("<none>");
    }
    int nCalls = 0;
    platform::CValue records;
    std::string account, password;
};

// Closes the screen's boxes as they show (they run modally), until it goes.
class AlertCloser {
public:
    // Holds the screen by reference, so the screen must outlive the closer. Declare the closer
    // before the click that raises a box, because nothing else here would finish a modal one.
    explicit AlertCloser(DBPHZLockScreen& screen) : m_screen(screen) { Arm(); }
    // The pending call captures this; without the cancel it would fire on a destroyed closer.
    ~AlertCloser() { tk::CRunLoop::Main().CancelPerforms(this); }
    AlertCloser(const AlertCloser&) = delete;
    AlertCloser& operator=(const AlertCloser&) = delete;

private:
    void Arm() {
        // One shot of 5 ms that arms itself again after each look, so boxes shown one after
        // another are all finished.
        tk::CRunLoop::Main().PerformAfterDelay(0.005, this, [this] {
            if (tk::CAlert* p = m_screen.ShownAlert()) p->Finish(1);
            Arm();
        });
    }
    DBPHZLockScreen& m_screen;
};

class LockScreenPeerTest : public OrderFormPeerTest {
protected:
    // The screens hold raw pointers to the bridge, the SDK object and the page, so they are
    // released before the base fixture takes the session down.
    void TearDown() override {
        m_screens.clear();
        OrderFormPeerTest::TearDown();
    }
    // Makes the demo client pass as a logged-in credit client. Call it inside
    // ASSERT_NO_FATAL_FAILURE, since a failed ASSERT in here only leaves this function.
    void StartCredit(const std::string& broker) {
        ASSERT_NO_FATAL_FAILURE(StartForms({}, broker));
        // The main account is copied, flagged as credit and set back, which keeps its other fields
        // as the login left them.
        ZHInfo main = *client->mainzjzh();
        main.xyjyflag = 1;
        client->setMainzjzh(main);
        client->m_bconlogflag = true;
        // Precondition of the tests below: the core gives this very client when asked for the
        // active one of kind 1.
        ASSERT_EQ(core->GetActiveClient(1), client);
    }
    // Builds a screen with the current broker setting, so a test that changes the broker does so
    // before this call. The extra reference in m_screens keeps the screen alive until TearDown.
    tk::TRef<DBPHZLockScreen> Screen() {
        auto screen = tk::MakeRef<DBPHZLockScreen>(tk::CRect(0, 0, 400, 400), &m_sdk);
        screen->m_SessionMgrPro = m_bridge.get();
        screen->setTradeDelegate(&page);
        screen->setMenuFeatureID("MAC.Credit.Dbphz");
        m_screens.push_back(screen);
        return screen;
    }
    // The ordinary holders of kinds 0 and 1, in the centre's order.
    std::vector<std::string> OrdinaryHolders() const {
        std::vector<std::string> out;
        for (const tradingpeer::DemoHolder& h : customer.holders)
            if (h.nCredit == 0 && (h.nKind == 0 || h.nKind == 1)) out.push_back(h.code);
        return out;
    }
    static std::vector<std::string> Codes(const platform::CValue& records) {
        std::vector<std::string> out;
        for (size_t i = 0; i < records.Count(); ++i)
            out.push_back(records.At(i).Get("gddm").AsText());
        return out;
    }
    // A lookup of the screen's among the centre's calls (the trade core
    // asks 1122 for its own holders too).
    bool ScreenLookupSent() {
        // Looks at the latest 1122 only; field 113 holding "1" marks it as the screen's. With no
        // 1122 in the journal the result is false.
        auto set = LastOf(1122);
        return set && set->Get(113) == "1";
    }
    // The count n is the total since the test began, not per screen: a second lookup waits for 2.
    bool AwaitPage(int n) {
        return RunUntil([&] { return page.nCalls >= n; });
    }
    PageDouble page;
    std::vector<tk::TRef<DBPHZLockScreen>> m_screens;
};

TEST_F(LockScreenPeerTest, LookupWithTypedOrEmptyInput) {
    ASSERT_NO_FATAL_FAILURE(StartCredit("QIM"));
    tk::TRef<DBPHZLockScreen> screen = Screen();
    ASSERT_TRUE(screen->tf_info);
    EXPECT_EQ(screen->tf_info->StringValue(), "可以无需输入账号和密码，直接点击确定进入下一步操作");

    // Both fields empty: the lookup goes with empty values.
    screen->doneButtonClick();
    ASSERT_TRUE(AwaitPage(1));
    auto set = LastOf(1122);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Get(113), "1");
    EXPECT_EQ(set->Get(298), "");
    EXPECT_EQ(set->Get(158, true), "");
    EXPECT_EQ(set->Get(362), "MAC.Credit.Dbphz");
    EXPECT_EQ(Codes(page.records), OrdinaryHolders());
    for (size_t i = 0; i < page.records.Count(); ++i) {
        const platform::CValue& r = page.records.At(i);
        EXPECT_TRUE(r.Get("zhlb").AsText() == "0" || r.Get("zhlb").AsText() == "1");
        EXPECT_FALSE(r.Get("xw").AsText().empty());
    }

    // The counterpart account and a password typed.
    const std::string secret = "Pt#Pw|88";
    screen->ptGDDMText->SetStringValue(customer.counterpart);
    screen->passwordText->SetStringValue(secret);
    screen->doneButtonClick();
    // Checked straight after the click, before the run loop turns for the answer: the field is
    // emptied on sending, not on success.
    EXPECT_EQ(screen->passwordText->StringValue(), "");
    ASSERT_TRUE(AwaitPage(2));
    set = LastOf(1122);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Get(298), customer.counterpart);
    EXPECT_EQ(set->Get(158, true), secret);
    EXPECT_EQ(page.account, customer.counterpart);
    EXPECT_EQ(page.password, secret);
}

TEST_F(LockScreenPeerTest, RefusalAndNoRows) {
    ASSERT_NO_FATAL_FAILURE(StartCredit("QIM"));
    tk::TRef<DBPHZLockScreen> screen = Screen();
    screen->ptGDDMText->SetStringValue("not-the-account");
    screen->passwordText->SetStringValue("x");
    // Has to exist before the click, as the refusal comes up in a modal box.
    AlertCloser closer(*screen);
    screen->doneButtonClick();
    ASSERT_TRUE(RunUntil([&] { return !screen->Alerts().empty(); }));
    EXPECT_EQ(screen->Alerts()[0], "资金账号或密码错误");
    // A refused lookup stops at the screen; the page hears nothing.
    EXPECT_EQ(page.nCalls, 0);
}

TEST_F(LockScreenPeerTest, InputFreeLookupsByBroker) {
    struct Case {
        const char* broker;
        bool bAccountList;  // 140 first
        int nAccountField;
    };
    // BRKF stays last: the journal is never emptied between cases, so its 140 with "5" in field
    // 113 would still be found by LastOf in a later case that expects none.
    const Case cases[] = {{"BRKB", false, 298}, {"BRKE", false, 243}, {"BRKF", true, 298}};
    ASSERT_NO_FATAL_FAILURE(StartCredit("QIM"));
    int nPage = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broker);
        // Set before the screen is made, because the hint tf_info already depends on the broker.
        m_custom->setM_qsjc(c.broker);
        tk::TRef<DBPHZLockScreen> screen = Screen();
        EXPECT_EQ(screen->tf_info != nullptr, std::string(c.broker) != "BRKF");
        screen->doneButtonClick2();
        // The page is shared by the three cases, so the awaited totals run 1, 2, 3.
        ASSERT_TRUE(AwaitPage(++nPage));
        auto set = LastOf(1122);
        ASSERT_TRUE(set);
        // Nothing is typed in any case. For BRKF the account can only come from the list, so the
        // demo counterpart is expected; the others send an empty value.
        const std::string expected = c.bAccountList ? customer.counterpart : "";
        EXPECT_EQ(set->Get(static_cast<WORD>(c.nAccountField)), expected);
        // For BRKE the account has moved to 243, and 298 must not carry it too.
        if (c.nAccountField == 243) {
            EXPECT_EQ(set->Get(298), "");
        }
        auto list = LastOf(140);
        EXPECT_EQ(list && list->Get(113) == "5", c.bAccountList);
        EXPECT_EQ(page.account, expected);
        EXPECT_EQ(Codes(page.records), OrdinaryHolders());
    }
}

TEST_F(LockScreenPeerTest, BrkgRequiresBothInputs) {
    ASSERT_NO_FATAL_FAILURE(StartCredit("BRKG"));
    tk::TRef<DBPHZLockScreen> screen = Screen();
    EXPECT_FALSE(screen->tf_info);
    AlertCloser closer(*screen);
    // The first round stops at the missing account. The second passes that check with "A1" and
    // stops at the password, which is still empty, so the two texts arrive in this order.
    for (const char* account : {"", "A1"}) {
        screen->ptGDDMText->SetStringValue(account);
        screen->doneButtonClick();
    }
    EXPECT_EQ(screen->Alerts(),
              std::vector<std::string>({"请输入普通资金账号!", "请输入普通账号密码!"}));
    // Absence is judged only after the barrier, since a call still on its way would not be in the
    // journal yet.
    Barrier();
    EXPECT_FALSE(ScreenLookupSent());
}

TEST_F(LockScreenPeerTest, NothingSentWithoutTheLoggedInCreditClient) {
    ASSERT_NO_FATAL_FAILURE(StartCredit("QIM"));
    tk::TRef<DBPHZLockScreen> screen = Screen();
    // With this broker empty inputs are enough for a lookup, so the silence after the click comes
    // from the flag alone.
    client->m_bconlogflag = false;
    screen->doneButtonClick();
    // Set back so that the second click is held up by the dropped client and not by this flag.
    client->m_bconlogflag = true;
    // Every account logged out: the inputs emptied and the client dropped.
    screen->ptGDDMText->SetStringValue("A1");
    // Posted by hand; the session itself stays up, so only the screen's own handling of the notice
    // is tested.
    tk::CNotificationCenter::Default().Post("MSG_LOGIN_QUIT", nullptr,
                                            platform::CValue::Text("退出所有账户"));
    EXPECT_EQ(screen->ptGDDMText->StringValue(), "");
    EXPECT_FALSE(screen->m_pclient);
    screen->doneButtonClick();
    Barrier();
    EXPECT_FALSE(ScreenLookupSent());
}

TEST_F(LockScreenPeerTest, Layout) {
    ASSERT_NO_FATAL_FAILURE(StartCredit("QIM"));
    tk::TRef<DBPHZLockScreen> screen = Screen();
    screen->SetFrame(tk::CRect(0, 0, 400, 400));
    // Coordinates are within the screen. At a width of 400 the field spans 200 to 330, and the
    // password field sits 40 below it in y.
    EXPECT_EQ(screen->ptGDDMText->Frame().origin.x, 200);
    EXPECT_EQ(screen->ptGDDMText->Frame().origin.y, 240);
    EXPECT_EQ(screen->ptGDDMText->Frame().size.width, 130);
    EXPECT_EQ(screen->passwordText->Frame().origin.y, 200);
    EXPECT_EQ(screen->doneButton->Frame().origin.x, 225);
    // The narrow case: halving the width to 200 brings the fields from 130 to 90, not to half.
    screen->SetFrame(tk::CRect(0, 0, 200, 400));
    EXPECT_EQ(screen->ptGDDMText->Frame().size.width, 90);
    EXPECT_EQ(screen->passwordText->Frame().size.width, 90);
    EXPECT_EQ(screen->tf_info->Frame().size.width, 190);
}

TEST_F(LockScreenPeerTest, PasswordStaysOutOfTheLogAndTheHome) {
    ASSERT_NO_FATAL_FAILURE(StartCredit("QIM"));
    // The log is placed inside the data home, so the single walk of ReadTree covers both the log
    // and the stored files.
    const std::string logPath = m_home.DataHome() + "lock.log";
    char szOld[512] = {};
    // The path in use is kept for the end of the test, as the log file is shared by the whole
    // process.
    clibGetLogFilePath(szOld, sizeof szOld);
    clibLogFile(("open:" + logPath).c_str());
    const std::string secret = "Lock#Pw|51";
    tk::TRef<DBPHZLockScreen> screen = Screen();
    screen->ptGDDMText->SetStringValue(customer.counterpart);
    screen->passwordText->SetStringValue(secret);
    screen->doneButtonClick();
    ASSERT_TRUE(AwaitPage(1));
    // The form takes the answer and remembers it.
    tk::TRef<ETradeWTView> form = Form(0, wtkind::kTypeDbphz, 1);
    // Passes the same password on to the form, so whatever the form stores is searched as well.
    form->getDBPHZGDDMData(page.records, page.account, JySecretText(std::string_view(secret)));
    Barrier();
    std::vector<std::string> texts;
    ReadTree(m_home.DataHome(), &texts);
    bool bLogged = false;
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find(secret), std::string::npos);
        // Proof that the lookup was logged to a file that was read; without it an empty log would
        // satisfy the search for the secret.
        bLogged = bLogged || text.find("lock screen: function 1122, tag 125") != std::string::npos;
    }
    EXPECT_TRUE(bLogged);
    // Puts the log back where it was; with no earlier path there is nothing to reopen.
    if (szOld[0] != '\0') clibLogFile((std::string("open:") + szOld).c_str());
}

}  // namespace
