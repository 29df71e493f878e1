// The broker message page on the headless backend with a fake clock: the
// text rules of pushed messages and their time prefix, the counter and the
// previous/next bounds, the window opening before and after the main
// window, its place, the three one-off notices with their buttons, and the
// new-window requests a message makes.
#include "ui/shell/MessageCenter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/Workspace.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/sdk/QimTradeSeams.h"

namespace {

using tk::CRect;

// Stands in for the host the page asks for the main view's frame. The frame is a plain public
// field, so a test can change it before the page reads it.
class Sdk : public FakeSdkDelegate {
public:
    // The right edge is at x = 100 + 1200 = 1300, so a window 590 wide belongs at x = 710. The y
    // of 50 is the lowest place the window may take.
    CRect mainFrame = CRect(100, 50, 1200, 800);
    tk::CRect GetMainViewFrame() override { return mainFrame; }
};

// Counts activity reports. The fixture installs it as the trade core, so a click handler that
// reports activity raises nActivity.
class ActivityCore : public IQimJyCoreV2 {
public:
    void UpdateOperTime() override { ++nActivity; }
    int nActivity = 0;
};

// Pushes a message as the trade side does: the text under "OBJECT" of the
// notification's data, "MSGTYPE" beside it when given.
void Push(const std::string& text, const std::string& type = std::string()) {
    platform::CValue data = platform::CValue::Dictionary();
    data.Set(MessageCenter::kObject, platform::CValue::Text(text));
    // The key is left out, not set to an empty text, so an untyped push looks like a message that
    // carries no type at all.
    if (!type.empty()) data.Set(MessageCenter::kMsgType, platform::CValue::Text(type));
    // The tests read the page's state as soon as Push returns, so they rely on the page handling
    // the notification inside Post.
    tk::CNotificationCenter::Default().Post(
        tk::CNotification("MSG_POPUP_INFO", nullptr, {}, std::move(data)));
}

// Searches the direct subviews only and returns the first button with that exact title, or null.
// The view keeps ownership; the pointer is good only while the button stays in it.
tk::CButton* FindButton(tk::CView* pView, const std::string& title) {
    for (const tk::TRef<tk::CView>& p : pView->Subviews()) {
        auto* pButton = dynamic_cast<tk::CButton*>(p.get());
        if (pButton != nullptr && pButton->Title() == title) return pButton;
    }
    return nullptr;
}

class MessageCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The page takes its arrival times from the current clock, so the fake one goes in before
        // any message can arrive.
        platform::SetCurrentClock(&loop.Clock());
        SetQimJyCoreV2(&core);
        // Records each address instead of starting a browser, and answers true as if the opening
        // had worked.
        tk::SetDefaultAppOpener([this](const std::string& s) {
            opened.push_back(s);
            return true;
        });
        runner = QimWindowController::initModalWindow();
        page = tk::MakeRef<MessageCenter>(&sdk);
        // The page is handed a bare pointer; the fixture's own reference keeps the window
        // controller alive.
        page->setM_window(runner.get());
    }
    void TearDown() override {
        // The window closes while the page still exists, then the page goes before the controller
        // it points to. The globals are reset last because they refer to members of this fixture,
        // which end with the test.
        runner->CloseWindow();
        page = nullptr;
        runner = nullptr;
        tk::SetDefaultAppOpener(nullptr);
        SetQimJyCoreV2(nullptr);
        platform::SetCurrentClock(nullptr);
    }
    bool Shown() { return runner->myWindow()->IsVisible(); }
    std::string Counter() { return page->m_numtip()->StringValue(); }

    // Members are built from the top down and destroyed in reverse, so the loop and its clock
    // outlive the headless backend and everything below.
    FakeMainLoop loop;
    HeadlessScope headless;
    Sdk sdk;
    ActivityCore core;
    std::vector<std::string> opened;
    tk::TRef<QimWindowController> runner;
    tk::TRef<MessageCenter> page;
};

TEST_F(MessageCenterTest, PushedTextsGetOneBreakPerLineEndAndAfterEveryFullStop) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    // A doubled backslash here is one backslash in the text. An escaped or a real CR LF pair gives
    // one break, not two, so the text with one of each gives two. In the last case two backslashes
    // stand before the n: the first stays as text, the second joins the n to make the break.
    const Case cases[] = {
        {"a\\r\\nb", "a<br>b"},  // the four characters backslash r backslash n
        {"a\\rb\\nc", "a<br>b<br>c"},
        {"a\r\nb", "a<br>b"},
        {"a\nb\rc", "a<br>b<br>c"},
        {"a\n\nb", "a<br><br>b"},
        {"x\\r\\n\r\ny", "x<br><br>y"},
        {"第一条。第二条。", "第一条。<br>第二条。<br>"},
        {"<b>粗</b>。\n", "<b>粗</b>。<br><br>"},
        {"a\\\\nb", "a\\<br>b"},
    };
    // No time prefix in the extension-notice mode.
    page->setM_bkfxyzqflag(true);
    // One page serves all cases and its list keeps growing, so each round looks at the last entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszIn);
        page->ShowQsNotify(c.pszIn);
        ASSERT_FALSE(page->m_infoarr().empty());
        EXPECT_EQ(page->m_infoarr().back().INFO, c.pszOut);
        EXPECT_EQ(page->m_infoarr().back().MSGTYPE, "CONTENT");
    }
    // An empty text must add no entry by either route, so the count stays as it was.
    const size_t nCount = page->m_infoarr().size();
    page->ShowQsNotify("");
    page->ShowQsNotify_http("");
    EXPECT_EQ(page->m_infoarr().size(), nCount);
}

TEST_F(MessageCenterTest, TextsArePrefixedWithTheLocalArrivalTime) {
    const char* pszTz = getenv("TZ");
    // Copied at once, since setenv may invalidate the text getenv returned. Afterwards the pointer
    // is only tested for null.
    const std::string oldTz = pszTz != nullptr ? pszTz : "";
    setenv("TZ", "UTC-8", 1);  // eight hours east, without a zone database
    tzset();
    // 22:13:20 plus eight hours is 06:13:20 on the next day, so the date must roll over too. The
    // 61 seconds added later carry into the minute: 06:14:21.
    loop.Clock().SetWallMs(1700000000000LL);  // 2023-11-14 22:13:20 UTC
    page->ShowQsNotify("委托已成交。");
    loop.Clock().Advance(61);
    Push("撤单");
    // Restored before the first ASSERT, which would leave the function on failure and let the
    // changed zone leak into later tests. An unset variable is removed again, not set to empty.
    if (pszTz != nullptr) {
        setenv("TZ", oldTz.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    ASSERT_EQ(page->m_infoarr().size(), 2U);
    // The prefix brings its own break. The first text ends in a full stop and so gains a closing
    // break; the second has none.
    EXPECT_EQ(page->m_infoarr()[0].INFO, "2023-11-15 06:13:20<br>委托已成交。<br>");
    EXPECT_EQ(page->m_infoarr()[1].INFO, "2023-11-15 06:14:21<br>撤单");
}

TEST_F(MessageCenterTest, CounterStaysInsideTheListAndButtonsReportActivity) {
    page->setM_bmainframeflag(true);
    Push("one");
    Push("http://127.0.0.1:1/页 a", "HTTPREQUEST");
    Push("three");
    ASSERT_TRUE(Shown());
    // The newest message is the one shown. The index counts from zero and the counter from one, so
    // index 2 of three entries reads "3/3".
    EXPECT_EQ(page->m_nmsgindex(), 2);
    EXPECT_EQ(Counter(), "3/3");

    struct Step {
        bool bNext;
        const char* pszCounter;
        int nIndex;
    };
    // Starts at the last entry: next stays at 2, previous goes to 1, then 0, then stays at 0, and
    // next returns to 1. The walk must end on index 1, the address entry, for the checks after the
    // loop.
    const Step steps[] = {{true, "3/3", 2},
                          {false, "2/3", 1},
                          {false, "1/3", 0},
                          {false, "1/3", 0},
                          {true, "2/3", 1}};
    const int nBefore = core.nActivity;
    for (const Step& s : steps) {
        if (s.bNext) {
            page->nextButtonClick();
        } else {
            page->preButtonClick();
        }
        EXPECT_EQ(Counter(), s.pszCounter);
        EXPECT_EQ(page->m_nmsgindex(), s.nIndex);
    }
    // Five clicks were made, two of them at an end of the list where nothing moved, and the total
    // must still reach five.
    EXPECT_GE(core.nActivity - nBefore, 5);

    // The address entry loads as a web page (escaped), scripts on; a text
    // entry loads with the page's scripts off.
    EXPECT_TRUE(page->m_webView()->ScriptsEnabled());
    // The Chinese character becomes its three UTF-8 bytes, E9 A1 B5, and the space becomes %20.
    EXPECT_EQ(page->m_webView()->Url(), "http://127.0.0.1:1/%E9%A1%B5%20a");
    page->ShowInfo(99);  // out of range: the last
    EXPECT_EQ(Counter(), "3/3");
    EXPECT_FALSE(page->m_webView()->ScriptsEnabled());
}

TEST_F(MessageCenterTest, WindowOpensWhenTheMainWindowShowsOrAtOnceAfter) {
    Push("");  // empty: ignored
    EXPECT_TRUE(page->m_infoarr().empty());
    EXPECT_FALSE(page->m_bnewmsgflag());

    // The main window has not been reported yet, so the message is stored and only the flag
    // remembers that a window is due.
    Push("before the main window");
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(page->m_bnewmsgflag());
    page->MainFrameShown();
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(page->m_bnewmsgflag());
    EXPECT_EQ(runner->myWindow()->Title(), "消息中心");
    EXPECT_EQ(Counter(), "1/1");

    // Closing the window does not empty the list: the next push opens it again and counts 2/2.
    runner->CloseWindow();
    ASSERT_FALSE(Shown());
    Push("after it");
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(page->m_bnewmsgflag());
    EXPECT_EQ(Counter(), "2/2");
}

TEST_F(MessageCenterTest, WindowGoesToTheMainViewsRightEdge) {
    struct Case {
        double fWindowY;
        double fExpectedY;
    };
    // A y of 300 is above the main view's bottom at 50 and is kept; 20 is below it and is raised
    // to 50. The x is 710 whatever it was before.
    for (const Case& c : {Case{300, 300}, Case{20, 50}}) {
        runner->SetWindowFrame(CRect(0, c.fWindowY, 590, 400));
        EXPECT_EQ(page->GetWindowFrame(), CRect(100 + 1200 - 590, c.fExpectedY, 590, 400));
    }
    // The window still has y = 20 from the last case, so showing it must apply the same
    // correction.
    page->ShowNotify();
    EXPECT_EQ(runner->myWindow()->ContentRect(), CRect(710, 50, 590, 400));
}

// One-off notices: what the modal window holds while it runs, and what
// closing it posts.
class NoticeTest : public MessageCenterTest {
protected:
    void SetUp() override {
        MessageCenterTest::SetUp();
        // Registered under this fixture's address, which is also the key that removes it in
        // TearDown. Without the removal the handler would write to a destroyed vector.
        tk::CNotificationCenter::Default().AddObserver(
            this, "MSG_JY_BRKFXYZQ", nullptr,
            [this](const tk::CNotification& n) { posted.push_back(n); });
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        MessageCenterTest::TearDown();
    }
    // Runs fn inside the notice's modal run, one second in.
    void During(std::function<void(tk::CWindow*, tk::CView*)> fn) {
        // Call this before RunNotice, which does not return until its modal run ends. The callback
        // is copied because it runs after During has returned, and it has to end the run itself by
        // closing the window or clicking a closing button.
        loop.Loop().PerformAfterDelay(1, nullptr, [fn] {
            tk::CWindow* p = tk::CApplication::Shared().ModalWindow();
            ASSERT_NE(p, nullptr);
            fn(p, p->ContentView());
        });
    }
    std::vector<tk::CNotification> posted;
};

TEST_F(NoticeTest, ThreeModesPlaceTheirButtons) {
    struct Case {
        MessageCenter::ENotice nKind;
        const char* pszTitle;  // expected
        double fW, fH;
        CRect ok;
        bool bOkEnabled;
        bool bBox, bCancel, bWebShown;
    };
    // The plain notice centres OK: (590 - 80) / 2 = 255. With a cancel button OK moves left of it,
    // to width - 180: 585 gives 405 and 304 gives 124.
    const Case cases[] = {
        {MessageCenter::ENotice::kPlain, "提示", 590, 400, CRect(255, 10, 80, 28), true, false,
         false, true},
        {MessageCenter::ENotice::kZqxz, "展期", 585, 407, CRect(405, 10, 80, 28), false, true, true,
         true},
        {MessageCenter::ENotice::kZqqz, "展期", 304, 193, CRect(124, 10, 80, 28), true, false, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fW);
        // Shows that the checks inside the callback really ran; otherwise a notice that never
        // opened would pass.
        bool bRan = false;
        During([&](tk::CWindow* pWindow, tk::CView* pView) {
            bRan = true;
            EXPECT_EQ(pWindow->Title(), c.pszTitle);
            EXPECT_EQ(pWindow->ContentSize(), (tk::CSize{c.fW, c.fH}));
            tk::CButton* pOk = FindButton(pView, "确定");
            ASSERT_NE(pOk, nullptr);
            EXPECT_EQ(pOk->Frame(), c.ok);
            EXPECT_EQ(pOk->IsEnabled(), c.bOkEnabled);
            for (const char* psz : {"上一条", "下一条"}) {
                tk::CButton* p = FindButton(pView, psz);
                ASSERT_NE(p, nullptr);
                EXPECT_TRUE(p->IsHidden());
                EXPECT_FALSE(p->IsEnabled());
            }
            auto* pBox = dynamic_cast<tk::CButton*>(pView->ViewWithTag(1224));
            auto* pCancel = dynamic_cast<tk::CButton*>(pView->ViewWithTag(1225));
            EXPECT_EQ(pBox != nullptr, c.bBox);
            EXPECT_EQ(pCancel != nullptr, c.bCancel);
            if (pBox != nullptr) {
                EXPECT_EQ(pBox->Frame(), CRect(10, 10, 292.5, 28));
            }
            if (pCancel != nullptr) {
                // Cancel keeps 10 points from the right edge: its 80 plus 10 make the 90.
                EXPECT_EQ(pCancel->Frame(), CRect(c.fW - 90, 10, 80, 28));
            }
            for (const tk::TRef<tk::CView>& p : pView->Subviews()) {
                if (dynamic_cast<tk::CWebView*>(p.get()) != nullptr) {
                    // The web view may be present yet hidden, as in the kZqqz case.
                    EXPECT_EQ(!p->IsHidden(), c.bWebShown);
                }
            }
            pWindow->Close();
        });
        MessageCenter::RunNotice(&sdk, c.nKind, "须知。", "展期", 77);
        EXPECT_TRUE(bRan);
    }
    // Closing the window directly, without OK, counts as no acceptance in all three modes.
    EXPECT_TRUE(posted.empty());
    // An empty text shows nothing (no modal run to end).
    MessageCenter::RunNotice(&sdk, MessageCenter::ENotice::kZqxz, "", "展期", 77);
}

TEST_F(NoticeTest, AcceptanceNeedsTheCheckboxAndOnlyOkPosts) {
    const int64_t nView = 0x5150;
    // Cancel: nothing posted, even with the box ticked.
    During([](tk::CWindow*, tk::CView* pView) {
        auto* pBox = dynamic_cast<tk::CButton*>(pView->ViewWithTag(1224));
        ASSERT_NE(pBox, nullptr);
        pBox->PerformClick();
        dynamic_cast<tk::CButton*>(pView->ViewWithTag(1225))->PerformClick();
    });
    MessageCenter::RunNotice(&sdk, MessageCenter::ENotice::kZqxz, "须知", "展期", nView);
    EXPECT_TRUE(posted.empty());

    // OK follows the box; accepting posts with the asking view.
    During([](tk::CWindow*, tk::CView* pView) {
        tk::CButton* pOk = FindButton(pView, "确定");
        auto* pBox = dynamic_cast<tk::CButton*>(pView->ViewWithTag(1224));
        ASSERT_TRUE(pOk != nullptr && pBox != nullptr);
        EXPECT_FALSE(pOk->IsEnabled());
        // Three clicks tick, untick and tick the box again, so OK is seen to follow it both ways
        // and is enabled when clicked.
        pBox->PerformClick();
        EXPECT_TRUE(pOk->IsEnabled());
        pBox->PerformClick();
        EXPECT_FALSE(pOk->IsEnabled());
        pBox->PerformClick();
        pOk->PerformClick();
    });
    MessageCenter::RunNotice(&sdk, MessageCenter::ENotice::kZqxz, "须知", "展期", nView);
    ASSERT_EQ(posted.size(), 1U);
    // The view's id travels twice: as the notification's object, cast to a pointer that must not
    // be dereferenced, and as a number in its data.
    EXPECT_EQ(posted[0].object, reinterpret_cast<const void*>(static_cast<intptr_t>(nView)));
    EXPECT_EQ(posted[0].Number(MessageCenter::kViewId), double(nView));

    // The confirmation's OK posts nothing.
    posted.clear();
    During([](tk::CWindow*, tk::CView* pView) { FindButton(pView, "确定")->PerformClick(); });
    MessageCenter::RunNotice(&sdk, MessageCenter::ENotice::kZqqz, "确认", "提示", nView);
    EXPECT_TRUE(posted.empty());
}

TEST_F(MessageCenterTest, OnlyWebLinksOpenAndNothingLoadsInPlace) {
    struct Case {
        const char* pszUrl;
        bool bOpened;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8/a", true},   {"https://127.0.0.1:8/b", true},
        {"file:///etc/passwd", false},    {"javascript:alert(1)", false},
        {"qim-frame:OpenUrl?x=1", false}, {"HTTP:x", false},
    };
    page->setM_bmainframeflag(true);
    Push("<a href='http://127.0.0.1:8/a' target='_blank'>link</a>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszUrl);
        opened.clear();
        // The answer is to ignore the request even for a web link, which goes to the recording
        // opener instead of a new web view. The scheme check refuses "HTTP:x".
        EXPECT_EQ(page->DecidePolicyForNewWindow(page->m_webView(), c.pszUrl, "_blank"),
                  tk::kWebPolicyIgnore);
        EXPECT_EQ(opened,
                  c.bOpened ? std::vector<std::string>{c.pszUrl} : std::vector<std::string>{});
    }
    // The message stays shown.
    EXPECT_EQ(Counter(), "1/1");
}

// The shell's standing page: made in the third shared runner, and opened by
// the main window's showing when a message came before it.
TEST(MessageCenterShell, ShowingTheMainWindowOpensAWaitingMessage) {
    FakeMainLoop loop;
    HeadlessScope headless;
    // The runners are shared across the process, so they are reset before and after. The inner
    // block destroys the shell before the second reset.
    QimWindowRunner::ResetSharedInstances();
    {
        QimAppDelegate shell(QimAppDelegateConfig{});
        shell.GenMsgCener();
        MessageCenter* pPage = shell.m_pMsgCenter();
        ASSERT_NE(pPage, nullptr);
        QimWindowController3* pRunner = QimWindowController3::sharedInstance();
        EXPECT_EQ(pPage->m_window(), pRunner);
        EXPECT_EQ(pRunner->m_delegate(), pPage);
        EXPECT_EQ(pRunner->myWindow()->Title(), "消息中心");

        Push("开盘前的消息");
        EXPECT_FALSE(pRunner->myWindow()->IsVisible());
        shell.ShowMainWindow();
        EXPECT_TRUE(pRunner->myWindow()->IsVisible());
        EXPECT_EQ(pPage->m_numtip()->StringValue(), "1/1");
        // Empty notices show nothing and return at once.
        shell.popAlertInfo_zqxz("", "展期", 1);
        shell.popAlertInfo_zqqz("", "展期", 1);
        // Both windows are closed while the shell that set them up still exists.
        pRunner->CloseWindow();
        shell.appMainWindowController()->window()->Close();
    }
    QimWindowRunner::ResetSharedInstances();
}

}  // namespace
