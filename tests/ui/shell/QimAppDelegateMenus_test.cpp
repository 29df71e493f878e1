// The shell's menu bar, its commands with the quit questions, and the global
// key table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ApplicationDelegate.h"

#include "platform/ui/KeyCodes.h"
#include "platform/ui/controls/Menu.h"
#include "tests/ui/shell/ShellMenusFixture.h"

namespace {

using Lines = std::vector<std::string>;

// A menu as lines: "title tag" per item, "-" per separator, a submenu's
// lines indented under its item.
void Describe(const tk::CMenu* pMenu, const std::string& indent, Lines* pOut) {
    // Items come out in menu order, and a submenu calls this again with two more spaces of indent.
    // A submenu therefore reads "界面风格:" and then "  经典黑 7112", which is the form the expected
    // lists below are written in.
    for (const tk::TRef<tk::CMenuItem>& p : pMenu->Items()) {
        if (p->IsSeparator()) {
            pOut->push_back(indent + "-");
            continue;
        }
        // An item with a submenu is written with a colon and without its tag, so these lines
        // cannot show what tag such an item carries. The tags of its children are shown.
        if (p->HasSubmenu()) {
            pOut->push_back(indent + p->Title() + ":");
            Describe(p->Submenu(), indent + "  ", pOut);
        } else {
            pOut->push_back(indent + p->Title() + " " + std::to_string(p->Tag()));
        }
    }
}

// A null menu gives no lines here, so a missing menu fails a comparison with its expected lines
// instead of crashing. The recursive form above dereferences its menu at once and needs a real
// one.
Lines Describe(const tk::CMenu* pMenu) {
    Lines out;
    if (pMenu != nullptr) Describe(pMenu, "", &out);
    return out;
}

// The titles of the menu bar's items.
Lines BarTitles(const tk::CMenu* pMenu) {
    // The menu is dereferenced without a check, so the bar must have been built before this is
    // called.
    Lines out;
    for (const tk::TRef<tk::CMenuItem>& p : pMenu->Items())
        out.push_back(p->Title());
    return out;
}

const Lines kFuncMenu = {"行情 7000", "自选 7003",           "个股 7001",
                         "公式管理:", "  主图公式管理 7114", "  副图公式管理 7115"};
const Lines kSysMenu = {"系统设置 7100", "消息中心 7105", "系统状态 7109", "主站测速 7110",
                        "数据维护 7111", "界面风格:",     "  经典黑 7112", "  圣洁白 7113"};
// Tag 7100 is also that of "系统设置" in the system menu. A tag names an item only within its own
// menu, so look an item up in the right menu or by its title.
const Lines kTradeBeforeLogin = {"登录账户 7100"};

using ShellMenus = ShellMenusTest;

TEST_F(ShellMenus, PreLoginBarThenTheFullBarOncePerBroker) {
    struct Case {
        const char* pszBroker;
        Lines help;  // empty: no help menu
    };
    const Case cases[] = {
        {"BRKF", {"免责申明 7106", "防范非法网站 7107", "密码安全提示 7108"}},
        {"BRKJ", {"帮助说明书 7117"}},
        {"BRKC", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszBroker);
        SetBroker(c.pszBroker);
        // Each broker needs a shell of its own. The full bar is built once per shell, so a shared
        // one would keep the first broker's help menu for the cases after it.
        RecordingShell s(&log);
        s.MakeApplicationMenu();
        ASSERT_EQ(tk::MainMenu(), s.MainMenu());
        EXPECT_EQ(Describe(s.MainMenu()), (Lines{"qim:", "  退出 0"}));
        s.OnInitPreSysMenu();
        // The system menu before login holds the speed test alone. The full build must replace it
        // and not add a second one: later the bar has a single "系统", at position 3 instead of 1,
        // with the whole of kSysMenu under it.
        EXPECT_EQ(Describe(s.MainMenu()), (Lines{"qim:", "  退出 0", "系统:", "  主站测速 7110"}));

        // Before the full menu the trading menu is not rebuilt.
        s.dealTradeMenu();
        EXPECT_EQ(BarTitles(s.MainMenu()), (Lines{"qim", "系统"}));
        // The index of the trading menu stays -1 until the full bar exists. That is the state in
        // which dealTradeMenu has nothing to replace and must leave the bar as it is.
        EXPECT_EQ(s.m_njymenuindex(), -1);

        s.initFuncMenu();
        Lines titles = {"qim", "功能", "交易", "系统"};
        // Help comes last and only for brokers that have help items, so positions 1 to 3 hold for
        // every broker. BRKF gives five titles, BRKC four.
        if (!c.help.empty()) titles.push_back("帮助");
        // This stops the test on a wrong bar, because the lines below dereference the items at
        // fixed positions.
        ASSERT_EQ(BarTitles(s.MainMenu()), titles);
        EXPECT_EQ(Describe(s.MainMenu()->ItemAtIndex(1)->Submenu()), kFuncMenu);
        EXPECT_EQ(Describe(s.MainMenu()->ItemAtIndex(2)->Submenu()), kTradeBeforeLogin);
        EXPECT_EQ(Describe(s.MainMenu()->ItemAtIndex(3)->Submenu()), kSysMenu);
        if (!c.help.empty()) {
            EXPECT_EQ(Describe(s.MainMenu()->ItemAtIndex(4)->Submenu()), c.help);
        }
        EXPECT_TRUE(s.m_bmenuflag());
        // Position 2 is that of "交易" in the titles, counted from 0. dealTradeMenu puts its rebuilt
        // menu back at the same place.
        EXPECT_EQ(s.m_njymenuindex(), 2);

        // A second build changes nothing, even with an account logged in.
        const Lines before = Describe(s.MainMenu());
        // The account makes a wrongly repeated build visible. A rebuilt trading menu would now
        // read "登录多账户 7100" and so on, while with no account it would come out the same as before.
        core.clients = {TestTradeCore::Account("1001", 0, "1001")};
        s.initFuncMenu();
        EXPECT_EQ(Describe(s.MainMenu()), before);
        // The trade core belongs to the fixture and outlives this round. With the account left in
        // it, the next broker's first build would not match kTradeBeforeLogin.
        core.clients.clear();
    }
}

TEST_F(ShellMenus, FullBarShowsTheLoginStateOfTheTradeCore) {
    // Here initFuncMenu alone must read the trade core, as dealTradeMenu is never called. One
    // account is enough for the logged-in items, whatever its kind, but not for the submenu that
    // quits single accounts.
    core.clients = {TestTradeCore::Account("9001", 1, "9001")};  // a credit account only
    shell.MakeApplicationMenu();
    shell.initFuncMenu();
    EXPECT_EQ(Describe(shell.MainMenu()->ItemAtIndex(2)->Submenu()),
              (Lines{"登录多账户 7100", "锁定交易 7103", "退出交易 7101"}));
}

// Ends the process with status 3 when the program terminates.
class ExitOnTerminate : public tk::IApplicationDelegate {
public:
    // _Exit leaves at once, without running destructors or exit handlers, so the status is 3
    // exactly when termination got as far as this call.
    void ApplicationWillTerminate() override { std::_Exit(3); }
};

// This is a plain TEST, so the child process builds its own loop, headless scope and shell. The
// application keeps a pointer to the local delegate, which stays alive because the block is left
// only through _Exit.
TEST(ShellMenusDeathTest, QuitItemTerminatesTheProgram) {
    // The threadsafe style starts the test program anew for the child instead of only forking it,
    // so the child does not inherit a process in which other threads may have been running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Status 3 can only come from ExitOnTerminate. If the quit item is missing, or Perform returns
    // without ending the program, the block runs on to _Exit(1) and the expectation fails.
    EXPECT_EXIT(
        {
            FakeMainLoop loop;
            HeadlessScope headless;
            ExitOnTerminate life;
            tk::CApplication::Shared().SetApplicationDelegate(&life);
            QimAppDelegate s(QimAppDelegateConfig{});
            s.MakeApplicationMenu();
            tk::CMenuItem* pQuit = s.MainMenu()->ItemAtIndex(0)->Submenu()->ItemWithTitle("退出");
            if (pQuit != nullptr) pQuit->Perform();
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(3), "");
}

// The same shell goes through all the account lists in turn, so each rebuild must also remove what
// the previous list left in the menu.
TEST_F(ShellMenus, TradeMenuFollowsTheLoggedInAccounts) {
    using A = TestTradeCore;
    struct Case {
        const char* pszName;
        std::vector<QimJyClientInfo> clients;
        Lines menu;
    };
    const Lines kLoggedIn = {"登录多账户 7100", "锁定交易 7103"};
    // Puts the lines of the account submenu between the fixed items, as the quit-all item always
    // comes last. with({}) gives the three lines of a single account.
    auto with = [&](Lines middle) {
        Lines out = kLoggedIn;
        out.insert(out.end(), middle.begin(), middle.end());
        out.push_back("退出交易 7101");
        return out;
    };
    // An account's tag is its position in core.clients, not in the menu: "普通 1002" stands second
    // but has tag 2, because the credit account between them is number 1. Ordinary accounts come
    // first, then the credit ones, with a separator after each group that has items. An account
    // without display text gets no item, yet it still counts towards the two accounts that bring
    // up the submenu.
    const Case cases[] = {
        {"none", {}, kTradeBeforeLogin},
        {"one account", {A::Account("1001", 0, "普通 1001")}, with({})},
        {"two ordinary and one credit",
         {A::Account("1001", 0, "普通 1001"), A::Account("9001", 1, "信用 9001"),
          A::Account("1002", 0, "普通 1002")},
         with({"退出账户:", "  普通 1001 0", "  普通 1002 2", "  -", "  信用 9001 1", "  -"})},
        {"an account without display text",
         {A::Account("1001", 0, "普通 1001"), A::Account("1003", 0, "")},
         with({"退出账户:", "  普通 1001 0", "  -"})},
        {"credit accounts only",
         {A::Account("9001", 1, "信用 9001"), A::Account("9002", 1, "信用 9002")},
         with({"退出账户:", "  信用 9001 0", "  信用 9002 1", "  -"})},
    };
    shell.MakeApplicationMenu();
    shell.initFuncMenu();
    int nChanges = 0;
    // The observer stands for a backend that keeps its own copy of the menu and must hear of each
    // rebuild. It holds nChanges by reference.
    tk::SetMainMenuObserver([&nChanges] { ++nChanges; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        core.clients = c.clients;
        const int nBefore = nChanges;
        shell.dealTradeMenu();
        // Only an increase is asked for, so a rebuild may report itself once or several times.
        EXPECT_GT(nChanges, nBefore);  // the backend rebuilds its copy
        // The count of four shows that the old trading menu was replaced and not joined by a
        // second one.
        ASSERT_EQ(shell.MainMenu()->NumberOfItems(), 4);
        EXPECT_EQ(shell.MainMenu()->ItemAtIndex(2)->Title(), "交易");
        EXPECT_EQ(Describe(shell.MainMenu()->ItemAtIndex(2)->Submenu()), c.menu);
    }
    // The observer is process-wide and refers to a local of this test, so it is taken off while
    // nChanges still exists.
    tk::SetMainMenuObserver(nullptr);
}

// Clicks the item with the tag in the trading menu (or its quit submenu).
tk::CMenuItem* TradeItem(QimAppDelegate& s, const std::string& title) {
    // The search goes by title, first in the trading menu itself and then in its "退出账户" submenu,
    // and gives null if neither has it. It performs nothing: the caller calls Perform on the
    // result. Position 2 requires the full bar.
    tk::CMenu* pTrade = s.MainMenu()->ItemAtIndex(2)->Submenu();
    if (tk::CMenuItem* p = pTrade->ItemWithTitle(title)) return p;
    tk::CMenuItem* pQuit = pTrade->ItemWithTitle("退出账户");
    return pQuit != nullptr ? pQuit->Submenu()->ItemWithTitle(title) : nullptr;
}

TEST_F(ShellMenus, MenuCommandsReportActivityAndReachTheirTargets) {
    shell.MakeApplicationMenu();
    shell.initFuncMenu();
    tk::CMenu* pFunc = shell.MainMenu()->ItemAtIndex(1)->Submenu();
    for (const char* pszTitle : {"行情", "自选", "个股"})
        ASSERT_TRUE(pFunc->ItemWithTitle(pszTitle)->Perform());
    // The function menu has no item with this tag, so one is made by hand. This shows that
    // menuClick goes by the tag of the item it is given and not by the item's place in a menu.
    shell.menuClick(tk::MakeRef<tk::CMenuItem>("资讯", nullptr, QimAppDelegate::kTagInfo).get());
    shell.menuClick(tk::MakeRef<tk::CMenuItem>("其他", nullptr, 7999).get());
    EXPECT_EQ(log, (Lines{"SwitchHq", "SWitchZxg", "SWitchGg2", "SwitchInfo"}));
    // Three menu items and two made by hand give 5. The unknown tag 7999 has no entry in the log
    // but is activity all the same.
    EXPECT_EQ(core.nActivity, 5);

    // Locking, with an account logged in.
    log.clear();
    core.clients = {TestTradeCore::Account("1001", 0, "1001")};
    // The lock item exists only while an account is logged in, so the menu must be rebuilt after
    // the list of accounts changes and before the item is looked up.
    shell.dealTradeMenu();
    ASSERT_TRUE(TradeItem(shell, "锁定交易")->Perform());
    EXPECT_EQ(log, (Lines{"post MSG_JY_LOCKED"}));

    // The trade login window in mode 0, run modally until it ends.
    log.clear();
    TestLogin login(&log);
    SetQimTradeLoginWindowController(&login);
    bool bRanModally = false;
    // Scheduled before Perform, because Perform does not return while the login window runs
    // modally. This callback both looks at the modal window and ends it; without it the test would
    // hang there.
    Later(1, [&] {
        bRanModally = tk::CApplication::Shared().ModalWindow() == login.window();
        tk::CApplication::Shared().StopModal();
    });
    ASSERT_TRUE(TradeItem(shell, "登录多账户")->Perform());
    EXPECT_TRUE(bRanModally);
    EXPECT_EQ(log, (Lines{"SetLoginMode 0"}));
}

TEST_F(ShellMenus, QuitQuestionsPassTheAnswerWithTheirTag) {
    using A = TestTradeCore;
    // The credit account stands between the ordinary ones on purpose. "普通 1002" is the second item
    // of the submenu but number 2 of the list, so passing on the menu position instead would give
    // "OnQuitJy2 1" and fail.
    core.clients = {A::Account("1001", 0, "普通 1001"), A::Account("9001", 1, "信用 9001"),
                    A::Account("1002", 0, "普通 1002")};
    shell.MakeApplicationMenu();
    shell.initFuncMenu();
    shell.dealTradeMenu();
    struct Case {
        const char* pszItem;  // in the trading menu or its quit submenu
        uint16_t nAnswer;
        Lines effect;
    };
    const Case cases[] = {
        {"退出交易", tk::kKeyReturn, {"OnQuitJy"}},
        {"退出交易", tk::kKeyEscape, {}},
        {"信用 9001", tk::kKeyReturn, {"OnQuitJy2 1"}},
        {"普通 1002", tk::kKeyReturn, {"OnQuitJy2 2"}},
        {"普通 1002", tk::kKeyEscape, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszItem) + (c.nAnswer == tk::kKeyReturn ? " 确定" : " 取消"));
        log.clear();
        tk::CMenuItem* pItem = TradeItem(shell, c.pszItem);
        ASSERT_NE(pItem, nullptr);
        // The answer is arranged before the item is performed, as the question is modal and
        // Perform returns only once it is answered. Return confirms, Escape cancels and must leave
        // the log empty.
        AnswerAlert(c.nAnswer);
        ASSERT_TRUE(pItem->Perform());
        EXPECT_EQ(log, c.effect);
    }

    // The quit-all tag on an account item asks the quit-all question.
    log.clear();
    AnswerAlert(tk::kKeyReturn);
    shell.OnQuitJyZh(tk::MakeRef<tk::CMenuItem>("x", nullptr, QimAppDelegate::kAlertQuitAll).get());
    EXPECT_EQ(log, (Lines{"OnQuitJy"}));

    // A position no longer in the list asks nothing (the watchdog would
    // catch a question left open).
    log.clear();
    // Three accounts have the positions 0 to 2, so 3 is the first one past the end.
    shell.OnQuitJyZh(tk::MakeRef<tk::CMenuItem>("x", nullptr, 3).get());
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);
    EXPECT_TRUE(log.empty());

    // Only the first button's answer acts.
    shell.handleResult(nullptr, 0, QimAppDelegate::kAlertQuitAll);
    // The first button with a tag that belongs to neither question does nothing either.
    shell.handleResult(nullptr, 1, 999);
    EXPECT_TRUE(log.empty());
    // handleResult is told which question was answered but not which account was meant: the shell
    // keeps that itself. The expected 0 shows that position 2 of the cases above has not stayed
    // behind.
    shell.handleResult(nullptr, 1, QimAppDelegate::kAlertQuitOne);
    EXPECT_EQ(log, (Lines{"OnQuitJy2 0"}));
}

TEST_F(ShellMenus, KeyTable) {
    using namespace tk;
    struct Case {
        const char* pszName;
        uint16_t nKey;
        const char* pszChars;
        // With 1, letters, digits and, off the stock tab, the page keys do nothing, while Enter
        // still posts its message. With 2, F10 closes the other window but no longer opens the F10
        // page.
        int32_t nFlag;
        bool bGgTab;
        bool bFxt;       // candlestick view on screen
        bool bFxtCross;  // ... with a cross-hair
        bool bZst;       // intraday view on screen
        bool bZstCross;  // ... with a cross-hair
        Lines effect;
    };
    // Both the key and its character count: key 8 typing "8" would call the genie, but "*" does
    // not. Chart state matters only on the stock tab, so "Up in a list" posts the plain arrow
    // message although bFxt is set. Esc that closes a cross-hair leaves the log empty because it
    // must go no further to CloseOtherWindow.
    const Case cases[] = {
        {"letter A", kKeyA, "a", 0, false, false, false, false, false, {"PopKeyGuy(0,,a)"}},
        {"letter M, quote list",
         kKeyM,
         "m",
         2,
         false,
         false,
         false,
         false,
         false,
         {"PopKeyGuy(0,,m)"}},
        {"letter T on the stock tab",
         kKeyT,
         "T",
         0,
         true,
         true,
         false,
         false,
         false,
         {"PopKeyGuy(0,,T)"}},
        {"letter Q, trade table", kKeyQ, "q", 1, false, false, false, false, false, {}},
        {"digit 1", kKey1, "1", 0, false, false, false, false, false, {"PopKeyGuy(0,,1)"}},
        {"digit 0", kKey0, "0", 0, false, false, false, false, false, {"PopKeyGuy(0,,0)"}},
        {"keypad 9", kKeyPad9, "9", 0, false, false, false, false, false, {"PopKeyGuy(0,,9)"}},
        {"keypad 0", kKeyPad0, "0", 2, false, false, false, false, false, {"PopKeyGuy(0,,0)"}},
        {"shift 8 types *", kKey8, "*", 0, false, false, false, false, false, {}},
        {"keypad 5, trade table", kKeyPad5, "5", 1, false, false, false, false, false, {}},
        {"Return", kKeyReturn, "\r", 0, false, false, false, false, false, {"post MSG_HQ_ENTER"}},
        {"keypad Enter",
         kKeyPadEnter,
         "\x03",
         1,
         false,
         false,
         false,
         false,
         false,
         {"post MSG_HQ_ENTER"}},
        {"Esc", kKeyEscape, "\x1b", 0, false, false, false, false, false, {"CloseOtherWindow"}},
        {"Esc closes the candlestick cross-hair",
         kKeyEscape,
         "\x1b",
         0,
         true,
         true,
         true,
         false,
         false,
         {}},
        {"Esc, candlestick without cross-hair",
         kKeyEscape,
         "\x1b",
         0,
         true,
         true,
         false,
         false,
         false,
         {"CloseOtherWindow"}},
        {"Esc closes the intraday cross-hair",
         kKeyEscape,
         "\x1b",
         0,
         true,
         false,
         false,
         true,
         true,
         {}},
        {"Esc, intraday without cross-hair",
         kKeyEscape,
         "\x1b",
         0,
         true,
         false,
         false,
         true,
         false,
         {"CloseOtherWindow"}},
        {"Esc off the stock tab leaves cross-hairs",
         kKeyEscape,
         "\x1b",
         0,
         false,
         true,
         true,
         true,
         true,
         {"CloseOtherWindow"}},
        {"F10",
         kKeyF10,
         "",
         0,
         false,
         false,
         false,
         false,
         false,
         {"CloseOtherWindow", "SWitchGg_F10", "post ACTION_F10"}},
        {"F10, quote list",
         kKeyF10,
         "",
         2,
         false,
         false,
         false,
         false,
         false,
         {"CloseOtherWindow"}},
        {"Page Up", kKeyPageUp, "", 0, false, false, false, false, false, {"post MSG_HQ_PAGEUP"}},
        {"Page Up, trade table", kKeyPageUp, "", 1, false, false, false, false, false, {}},
        {"Page Up on the stock tab",
         kKeyPageUp,
         "",
         1,
         true,
         false,
         false,
         false,
         false,
         {"post MSG_HQ_ARROWUP"}},
        {"Page Down",
         kKeyPageDown,
         "",
         2,
         false,
         false,
         false,
         false,
         false,
         {"post MSG_HQ_PAGEDOWN"}},
        {"Page Down, trade table", kKeyPageDown, "", 1, false, false, false, false, false, {}},
        {"Page Down on the stock tab",
         kKeyPageDown,
         "",
         0,
         true,
         true,
         false,
         false,
         false,
         {"post MSG_HQ_ARROWDOWN"}},
        {"Down on the candlestick view",
         kKeyDownArrow,
         "",
         0,
         true,
         true,
         false,
         false,
         false,
         {"post MSG_FXT_INIT_DOWN chart ARROWKEY=2"}},
        {"Up on the candlestick view",
         kKeyUpArrow,
         "",
         1,
         true,
         true,
         false,
         false,
         false,
         {"post MSG_FXT_INIT_UP chart ARROWKEY=1"}},
        {"Down on the stock tab's intraday view",
         kKeyDownArrow,
         "",
         0,
         true,
         false,
         false,
         true,
         false,
         {"post MSG_HQ_ARROWDOWN"}},
        {"Up in a list",
         kKeyUpArrow,
         "",
         0,
         false,
         true,
         false,
         false,
         false,
         {"post MSG_HQ_ARROWUP"}},
        {"Tab", kKeyTab, "\t", 0, false, false, false, false, false, {}},
        {"F1", kKeyF1, "", 0, false, false, false, false, false, {}},
        {"Left", kKeyLeftArrow, "", 0, true, true, false, false, false, {}},
    };
    double fNow = 1000;
    int nActivity = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        log.clear();
        main->bGgTab = c.bGgTab;
        chart.bFxt = c.bFxt;
        chart.bFxtCross = c.bFxtCross;
        chart.bZst = c.bZst;
        chart.bZstCross = c.bZstCross;
        // A whole second between keys keeps each of them clear of the rule that drops keys less
        // than a tenth of a second apart.
        fNow += 1;
        shell.ProcesskeyDown(Key(c.nKey, c.pszChars, fNow), c.nFlag);
        EXPECT_EQ(log, c.effect);
        EXPECT_EQ(core.nActivity, ++nActivity);  // every key is activity
    }

    // Every letter and digit key of both keyboards, and no other key, asks
    // for the genie.
    std::set<uint16_t> genie;
    for (char ch = 'a'; ch <= 'z'; ++ch)
        genie.insert(KeyCodeForCharacter(ch));
    for (char ch = '0'; ch <= '9'; ++ch)
        genie.insert(KeyCodeForCharacter(ch));
    for (uint16_t n : {kKeyPad0, kKeyPad1, kKeyPad2, kKeyPad3, kKeyPad4, kKeyPad5, kKeyPad6,
                       kKeyPad7, kKeyPad8, kKeyPad9})
        genie.insert(n);
    // 26 letters, 10 digits and 10 keypad digits make 46. Two characters mapped to the same key
    // code would merge in the set and show up here as a smaller count.
    ASSERT_EQ(genie.size(), 46u);
    // The last case of the table left the stock tab on, where arrows and Esc depend on the chart.
    main->bGgTab = false;
    for (uint16_t n = 0; n < 128; ++n) {
        log.clear();
        fNow += 1;
        shell.ProcesskeyDown(Key(n, "x", fNow), 0);
        // Compares two truths, so it fails for a genie key that does not ask as well as for
        // another key that does. Return, for example, logs its own message, which makes both sides
        // false.
        EXPECT_EQ(log == Lines{"PopKeyGuy(0,,x)"}, genie.count(n) == 1) << "key code " << n;
    }
}

TEST_F(ShellMenus, KeysWithinATenthOfASecondAreIgnoredButChartArrows) {
    // Near 2,000,000 s of uptime (23 days), where single precision steps by
    // 0.125 s: kept in a float, this first key would count as 2,000,000.0
    // and the key 0.05 s later would pass.
    const double t0 = 2000000.06;
    struct Step {
        double fAfter;  // seconds after t0
        uint16_t nKey;
        const char* pszChars;
        bool bGgTab;
        bool bFxt;
        Lines effect;
    };
    // Dropped keys do not restart the interval: if the key at 0.05 did, the one at 0.1 would come
    // only 0.05 s later and be dropped too. Handled chart arrows do restart it, although they are
    // exempt from it. The key at 0.27 passes because it comes 0.1 s after the arrow at 0.17.
    const Step steps[] = {
        {0, tk::kKeyA, "a", false, false, {"PopKeyGuy(0,,a)"}},
        {0.05, tk::kKeyS, "s", false, false, {}},  // 0.05 s after the last handled key
        {0.1, tk::kKeyD, "d", false, false, {"PopKeyGuy(0,,d)"}},
        {0.15, tk::kKeyDownArrow, "", true, false, {}},  // no candlestick view: the rule holds
        {0.16, tk::kKeyDownArrow, "", true, true, {"post MSG_FXT_INIT_DOWN chart ARROWKEY=2"}},
        {0.17, tk::kKeyUpArrow, "", true, true, {"post MSG_FXT_INIT_UP chart ARROWKEY=1"}},
        {0.18, tk::kKeyPageDown, "", true, true, {}},  // not an arrow
        {0.2, tk::kKeyF, "f", false, false, {}},       // 0.03 s after the last arrow
        {0.27, tk::kKeyG, "g", false, false, {"PopKeyGuy(0,,g)"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fAfter);
        log.clear();
        main->bGgTab = s.bGgTab;
        chart.bFxt = s.bFxt;
        shell.ProcesskeyDown(Key(s.nKey, s.pszChars, t0 + s.fAfter), 0);
        EXPECT_EQ(log, s.effect);
    }
    // Nine steps were sent, of which four were dropped, and the count includes them all.
    EXPECT_EQ(core.nActivity, 9);  // ignored keys are activity too
}

}  // namespace
