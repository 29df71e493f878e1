// The trading lock screen in a headless window on a fake clock, with a test
// trade core holding two logged-in accounts: the tries left, the re-login
// after the fifth wrong password, the resets of the count, the quit question,
// cancel, Enter as OK, every alert answered through CAlert::Finish; the
// refocus 0.1 s after an alert; the check through the seam's one function;
// and the typed text never printed.
#include "ui/widgets/LockScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "ui/shell/sdk/QimTradeSeams.h"

namespace {

using tk::CRect;

constexpr const char* kPassA = "A-pass#17";
constexpr const char* kPassB = "b-pass 29";
constexpr const char* kWrong = "wrong-Zq8";

// Two accounts; the password check counts its calls and sees the typed
// texts (only here, in the test).
class TestTradeCore : public IQimJyCoreV2 {
public:
    TestTradeCore() {
        for (const char* p : {kPassA, kPassB}) {
            QimJyClientInfo c;
            c.mainzjzh.zjzh = std::string("zj-") + p;
            clients.push_back(c);
            passwords.push_back(p);
        }
    }
    std::vector<QimJyClientInfo> GetAllClientInfo() override { return clients; }
    const QimJyClientInfo* GetActiveClientInfo(int32_t) override { return &clients.front(); }
    bool CheckTradePassword(const std::string& typed) override {
        ++nChecks;
        bool bMatch = false;
        for (const std::string& password : passwords)
            bMatch |= password == typed;
        return bMatch;
    }
    std::vector<QimJyClientInfo> clients;
    std::vector<std::string> passwords;
    int nChecks = 0;
};

class LockScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetQimJyCoreV2(&core);
        lock = tk::MakeRef<LockScreen>(CRect(0, 0, 600, 400), nullptr, 0);
        window->SetContentView(lock);
        lock->onviewWillAppear();
        tk::CNotificationCenter::Default().AddObserver(this, "", nullptr,
                                                       [this](const tk::CNotification& n) {
                                                           if (n.name.rfind("MSG_UNLOCK", 0) == 0)
                                                               posts.push_back(n.name);
                                                       });
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        window->SetContentView(nullptr);
        lock = nullptr;
        SetQimJyCoreV2(nullptr);
    }

    // Answers the next alert with nResult one second from now, noting its
    // text.
    void AnswerNextAlert(int nResult) {
        loop.Loop().PerformAfterDelay(1, nullptr, [this, nResult] {
            tk::CAlert* p = lock->CurrentAlert();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->MessageText(), "提示");
            alerts.push_back(p->InformativeText());
            p->Finish(nResult);
        });
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(100, 100, 600, 400)};
    TestTradeCore core;
    tk::TRef<LockScreen> lock;
    std::vector<std::string> posts;
    std::vector<std::string> alerts;
};

std::string TriesLeft(int n) {
    return "交易密码输入错误,请重新输入(您还有" + std::to_string(n) + "次尝试机会)!";
}

TEST_F(LockScreenTest, UnlockQuitAndCancelFollowTheCountOfWrongTries) {
    enum EAct { kOk, kEnter, kClose, kCancel };
    struct Step {
        EAct nAct;
        const char* pszTyped;
        int nAnswer;        // the alert's answer (-2: no alert expected)
        std::string alert;  // its text
        std::vector<std::string> posted;
        int nErrorsAfter;
    };
    const std::string kRelogin = "您输入交易密码的错误次数超过5次,请重新登录!";
    const std::string kQuestion = "你确定要退出交易系统吗？";
    const std::vector<Step> steps = {
        {kOk, "", 1, "请输入交易密码解锁!", {}, 0},
        {kOk, kWrong, 1, TriesLeft(4), {}, 1},
        {kOk, kWrong, 1, TriesLeft(3), {}, 2},
        {kOk, kWrong, 1, TriesLeft(2), {}, 3},
        // The second account's password after three wrong ones.
        {kOk, kPassB, -2, "", {"MSG_UNLOCK_OK"}, 0},
        {kOk, kWrong, 1, TriesLeft(4), {}, 1},
        {kEnter, kWrong, 1, TriesLeft(3), {}, 2},
        {kOk, kWrong, 1, TriesLeft(2), {}, 3},
        {kOk, kWrong, 1, TriesLeft(1), {}, 4},
        {kOk, "", 1, "请输入交易密码解锁!", {}, 4},
        // The fifth: back to the login on "确定", the count from 0 again.
        {kOk, kWrong, 1, kRelogin, {"MSG_UNLOCK_QUIT"}, 0},
        {kOk, kWrong, 1, TriesLeft(4), {}, 1},
        // The quit question declined changes nothing; accepted, it quits.
        {kClose, "", 0, kQuestion, {}, 1},
        {kClose, "", 1, kQuestion, {"MSG_UNLOCK_QUIT"}, 0},
        {kCancel, "", -2, "", {"MSG_UNLOCK_CANCEL"}, 0},
        // Enter in the field with the first account's password.
        {kEnter, kPassA, -2, "", {"MSG_UNLOCK_OK"}, 0},
    };
    int nExpectedChecks = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        posts.clear();
        alerts.clear();
        lock->passwordText()->SetStringValue(s.pszTyped);
        if (s.nAnswer != -2) AnswerNextAlert(s.nAnswer);
        switch (s.nAct) {
            case kOk:
                lock->doneButtonClick();
                break;
            case kEnter:
                window->MakeFirstResponder(lock->passwordText());
                window.Host().KeyDown(tk::kKeyReturn, "\r");
                window.Host().KeyUp(tk::kKeyReturn, "\r");
                break;
            case kClose:
                lock->closeButtonClick();
                break;
            case kCancel:
                lock->cancelButtonClick();
                break;
        }
        if ((s.nAct == kOk || s.nAct == kEnter) && *s.pszTyped != '\0') ++nExpectedChecks;
        EXPECT_EQ(alerts,
                  s.nAnswer == -2 ? std::vector<std::string>{} : std::vector<std::string>{s.alert});
        EXPECT_EQ(posts, s.posted);
        EXPECT_EQ(lock->nerrornum(), s.nErrorsAfter);
        EXPECT_EQ(lock->CurrentAlert(), nullptr);
        loop.Loop().RunOnce(loop.Loop().Now() + 1);
    }
    // Every password went to the trade core's one check, once.
    EXPECT_EQ(core.nChecks, nExpectedChecks);
    // A right password and a wrong one below five leave the field empty.
    EXPECT_EQ(lock->passwordText()->StringValue(), "");
}

TEST_F(LockScreenTest, WithoutTradeCoreEveryPasswordIsWrong) {
    SetQimJyCoreV2(nullptr);
    lock->passwordText()->SetStringValue(kPassA);
    AnswerNextAlert(1);
    lock->doneButtonClick();
    EXPECT_EQ(alerts, std::vector<std::string>{TriesLeft(4)});
    EXPECT_TRUE(posts.empty());
}

TEST_F(LockScreenTest, FocusReturnsToThePasswordFieldATenthOfASecondAfterTheAlert) {
    auto other = tk::MakeRef<tk::CTextField>(CRect(0, 0, 50, 20));
    lock->AddSubview(other);
    lock->passwordText()->SetStringValue(kWrong);
    AnswerNextAlert(1);
    lock->doneButtonClick();
    ASSERT_EQ(alerts.size(), 1U);
    const double fClosed = loop.Loop().Now();
    window->MakeFirstResponder(other.get());
    loop.Loop().RunOnce(fClosed + 0.09);
    EXPECT_EQ(window->FirstResponder(), other.get());
    loop.Loop().RunOnce(fClosed + 0.1);
    EXPECT_EQ(window->FirstResponder(), lock->passwordText());

    // Declined alerts (the quit question's "取消") refocus nothing.
    window->MakeFirstResponder(other.get());
    AnswerNextAlert(0);
    lock->closeButtonClick();
    loop.Loop().RunOnce(loop.Loop().Now() + 1);
    EXPECT_EQ(window->FirstResponder(), other.get());
}

TEST_F(LockScreenTest, TypedPasswordsAreNeverPrinted) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const char* p : {kWrong, kPassA}) {
        lock->passwordText()->SetStringValue(p);
        if (p == kWrong) AnswerNextAlert(1);
        lock->doneButtonClick();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* p : {kWrong, kPassA}) {
        EXPECT_EQ(out.find(p), std::string::npos);
        EXPECT_EQ(err.find(p), std::string::npos);
    }
    EXPECT_EQ(posts, std::vector<std::string>{"MSG_UNLOCK_OK"});
}

TEST_F(LockScreenTest, LayoutFollowsTheFrame) {
    struct Case {
        double w, h;
    };
    for (const Case& c : {Case{600, 400}, Case{1000, 500}}) {
        lock->SetFrame(CRect(0, 0, c.w, c.h));
        EXPECT_EQ(lock->tipsLabel()->Frame(), CRect(0, 0.6 * c.h, c.w, 30));
        EXPECT_EQ(lock->passwordText()->Frame(), CRect(c.w / 2 - 100, 0.6 * c.h - 30, 200, 30));
        const double y2 = 0.6 * c.h - 70;
        EXPECT_EQ(lock->doneButton()->Frame(), CRect(c.w / 2 - 100, y2, 60, 30));
        EXPECT_EQ(lock->cancelButton()->Frame(), CRect(c.w / 2 - 30, y2, 60, 30));
        EXPECT_EQ(lock->closeButton()->Frame(), CRect(c.w / 2 + 40, y2, 60, 30));
    }
    EXPECT_EQ(lock->tipsLabel()->text(), "交易界面已锁定，请输入交易密码解锁。");
}

}  // namespace
