// The quotes tab of the running program under a display server (Xvfb):
// scripts/run.sh with this build's qim and quote_peer on scratch folders.
// The Shanghai A ranking on the screen equals, at chosen cells, the
// headless rendering of the same quotes page fed the 4652 answer the peer
// journalled; an XTEST click on the "涨幅" header asks for the ranking
// sorted (sort type 1 in the peer's journal), Page Down asks for the next
// page, and a right click on a row opens the own-stock menu whose
// "添加到自选股" adds that security to "zxg" (its side file read back).
// The own-stock tab of a new user shows the two indices as the headless
// page fed the journalled 4651 answers; the keyboard genie adds and opens a
// security; the System menu's speed test probes both quote listeners.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/lists/QimMGViewController.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/lists/QimZXGTableViewController.h"
#include "ui/lists/QimZXGViewController.h"
#include "ui/pages/QimHqComboController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/shell/sdk/QimPageItem.h"

// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include <X11/keysym.h>

#include "tests/trade/login/gtk/LoginOnScreen.h"
#include "tests/ui/shell/support/RunGtk.h"

using platform::CValue;

namespace {

namespace fs = std::filesystem;
using runtest::ChannelEntries;
using runtest::ChannelEntry;
using runtest::Clock;
using runtest::HeadlessFrame;
using runtest::HeadlessMasterPage;
using runtest::MenuTitles;
using runtest::PixelsOf;
using runtest::PressMenuItem;
using runtest::ScriptRun;
using runtest::TopLevelOfWidth;
using runtest::TopLevels;
using runtest::UserFolders;
using runtest::WaitFor;
using runtest::XScreen;
using shelltest::CWindowImage;
using shelltest::Distance;

const ::testing::Environment* const g_pHubEnvironment =
    ::testing::AddGlobalTestEnvironment(new runtest::ShippedHubEnvironment);

constexpr uint16_t kRanking = 4652;
constexpr int kChangeColumn = 14;  // "涨幅", the shipped zone's sort column
constexpr int kHeldRow = 2;        // the row the cells and the menu are taken from

int Int16At(const std::string& s, size_t n) {
    int16_t v = 0;
    if (s.size() >= n + 2) std::memcpy(&v, s.data() + n, 2);
    return v;
}

int Int32At(const std::string& s, size_t n) {
    int32_t v = 0;
    if (s.size() >= n + 4) std::memcpy(&v, s.data() + n, 4);
    return v;
}

// What a ranking request asks: sort column, first row, sort type.
struct Ask {
    int nCol;
    int nStart;
    int nType;
};

Ask AskOf(const ChannelEntry& e) {
    return {Int16At(e.body, 15), Int32At(e.body, 17), Int16At(e.body, 23)};
}

std::vector<ChannelEntry> OfFunction(const std::vector<ChannelEntry>& entries, uint16_t nFunc) {
    std::vector<ChannelEntry> out;
    for (const ChannelEntry& e : entries)
        if (e.nFunc == nFunc) out.push_back(e);
    return out;
}

// The text of the bytes (the codes in a request body).
bool Holds(const std::string& body, const std::string& text) {
    return body.find(text) != std::string::npos;
}

// The quotes page of the shipped configuration made headless in the main
// window frame where the program places its master page, its list fed the
// answers by hand (the shell has no channel).
class HeadlessQuotes {
public:
    HeadlessQuotes(int nWidth, int nHeight) : m_page(nWidth, nHeight, "HQCOMBO") {}

    HeadlessFrame& Frame() { return m_page.Frame(); }
    QimMultiStockViewController* List() const {
        auto* pCombo = dynamic_cast<QimHqComboController*>(m_page.Page());
        auto* pTab =
            pCombo != nullptr ? dynamic_cast<QimTabViewController*>(pCombo->m_tabvc()) : nullptr;
        auto* pZone =
            pTab != nullptr ? dynamic_cast<QimMGViewController*>(pTab->m_curVC()) : nullptr;
        return pZone != nullptr ? pZone->m_multiStockView() : nullptr;
    }
    // The list shows the answer as the program's does.
    void Feed(const std::string& body) {
        HqResultData result;
        result.resultStat = 1;
        result.receiveLen = static_cast<int32_t>(body.size());
        result.resultData = body;
        List()->multiStockItems()->OnReceiveData(kRanking, kRanking, result);
    }
    // The code of a row of the rows shown.
    std::string CodeOf(int nRow) const {
        const std::vector<CValue>& rows = List()->multiStockItems()->array();
        return nRow < static_cast<int>(rows.size()) ? rows[size_t(nRow)].Get("ZQCODE").AsText()
                                                    : std::string();
    }
    int Column(int64_t nColID) const {
        const auto& columns = List()->multiStockItems()->columnArray();
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].colid == nColID) return static_cast<int>(i);
        return -1;
    }

private:
    HeadlessMasterPage m_page;
};

// The own-stock page of the shipped configuration made headless where the
// program places its master page, its default group's table given the two
// indices and fed the answers by hand (the shell has no store and no
// channel).
class HeadlessOwnStock {
public:
    // The first "TAB" item is the shipped own-stock tab; its first tab the
    // own-stock list.
    HeadlessOwnStock(int nWidth, int nHeight) : m_page(nWidth, nHeight, "TAB") {
        if (QimZXGTableViewController* pTable = Table()) {
            std::vector<CValue> rows;
            for (const auto& [code, nMarket] : {std::pair<const char*, int>{"999999", 1},
                                                std::pair<const char*, int>{"399001", 0}}) {
                CValue row = CValue::Dictionary();
                row.Set("TARGET", CValue::Integer(0));
                row.Set("ZQCODE", CValue::Text(code));
                row.Set("ZQSETCODE", CValue::Integer(nMarket));
                rows.push_back(row);
            }
            pTable->zxgItems()->setOriginArray(rows);
            pTable->zxgItems()->setArray(rows);
            pTable->tableView()->ReloadData();
        }
    }
    HeadlessOwnStock(const HeadlessOwnStock&) = delete;
    HeadlessOwnStock& operator=(const HeadlessOwnStock&) = delete;

    tk::CWindow* Window() { return m_page.Frame().Window(); }
    QimZXGTableViewController* Table() const {
        auto* pTab = dynamic_cast<QimTabViewController*>(m_page.Page());
        auto* pPage =
            pTab != nullptr ? dynamic_cast<QimZXGViewController*>(pTab->m_curVC()) : nullptr;
        QimZXGGroupView* pBar = pPage != nullptr ? pPage->groupView() : nullptr;
        if (pBar == nullptr || pBar->vcArray().empty()) return nullptr;
        return dynamic_cast<QimZXGTableViewController*>(pBar->vcArray()[0].get());
    }
    // The table shows the answer as the program's does.
    void Feed(const std::string& body) {
        HqResultData result;
        result.resultStat = 1;
        result.receiveLen = static_cast<int32_t>(body.size());
        result.resultData = body;
        Table()->zxgItems()->OnReceiveData(kOwnStockFunction, kOwnStockFunction, result);
        Table()->tableView()->ReloadData();
    }
    int Column(int64_t nColID) const {
        const auto& columns = Table()->zxgItems()->columnArray();
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].colid == nColID) return static_cast<int>(i);
        return -1;
    }
    static constexpr uint16_t kOwnStockFunction = 4651;

private:
    HeadlessMasterPage m_page;
};

TEST(ListsGtk, QuotesTabRankingSortPageAndAddToOwnStock) {
    (void)g_pHubEnvironment;
    UserFolders user;
    const std::string requests = user.Requests();
    const std::string answers = user.Answers();
    ScriptRun run;
    ASSERT_TRUE(user.StartJournalled(run, QIM_RUN_BUILD));
    auto rankingAnswers = [&] { return OfFunction(ChannelEntries(answers, true), kRanking); };
    auto rankingAsks = [&] { return OfFunction(ChannelEntries(requests, false), kRanking); };
    {
        // The login window comes first: the quotes-only way in.
        XScreen login;
        ASSERT_TRUE(logintest::EnterQuotesOnly(login, 300)) << run.Output();
    }

    // The quotes tab is the first: its list asks once the quote login is
    // done (qim under the sanitizers starts slowly).
    ASSERT_TRUE(WaitFor([&] { return !rankingAnswers().empty(); }, 300)) << run.Output();
    XScreen x;
    ASSERT_TRUE(x.IsOpen());
    std::optional<XScreen::Frame> win;
    ASSERT_TRUE((win = logintest::WaitMainWindow(x)).has_value());
    HeadlessQuotes quotes(win->w, win->h);
    ASSERT_NE(quotes.List(), nullptr);
    tk::CWindow* pWindow = quotes.Frame().Window();
    const int nMenu = runtest::WaitMenuBarHeight(x, *win, pWindow,
                                                 int(quotes.Frame().Window()->titleBarHeight()));
    ASSERT_GE(nMenu, 0) << "no title bar on the screen";

    // The cells of a few rows against the headless page given the answers
    // journalled, in order (a page past the end keeps the rows before it);
    // the list refreshes every 5 s, so each last answer is given until the
    // next is journalled, and a few answers in a row.
    const int nName = quotes.Column(1), nCode = quotes.Column(9999), nPrice = quotes.Column(6);
    const int nChange = quotes.Column(kChangeColumn);
    ASSERT_TRUE(nName >= 0 && nCode >= 0 && nPrice >= 0 && nChange >= 0);
    size_t nFed = 0;
    std::string strLastDiff;
    auto screenShowsLastAnswer = [&] {
        bool bSame = false;
        for (int nTried = 0; !bSame && nTried < 8; ++nTried) {
            const std::vector<ChannelEntry> told = rankingAnswers();
            for (; nFed < told.size(); ++nFed)
                quotes.Feed(told[nFed].body);
            NSRightClickSelTableView* table = quotes.List()->tableView();
            if (table->NumberOfRows() <= kHeldRow + 1) return false;
            table->LayoutIfNeeded();
            CWindowImage image(pWindow);
            std::vector<tk::CRect> cells;
            for (int nRow = 1; nRow <= kHeldRow + 1; ++nRow)
                for (int nColumn : {nName, nCode, nPrice, nChange})
                    cells.push_back(PixelsOf(table, table->FrameOfCellAtColumn(nColumn, nRow)));
            const unsigned long back =
                image.Pixel(int(cells[0].MinX()) + 1, int(cells[0].MinY()) + 1);
            WaitFor(
                [&] {
                    std::unique_ptr<XScreen::Shot> shot =
                        x.Grab(win->x, win->y + nMenu, win->w, win->h - nMenu);
                    if (!shot->IsValid()) return false;
                    int nCompared = 0, nDiffer = 0, nInk = 0;
                    for (const tk::CRect& r : cells) {
                        for (int py = int(r.MinY()); py < int(r.MaxY()); ++py)
                            for (int px = int(r.MinX()); px < int(r.MaxX()); ++px) {
                                const unsigned long want = image.Pixel(px, py);
                                ++nCompared;
                                nInk += Distance(want, back) > 32 ? 1 : 0;
                                nDiffer += Distance(shot->Pixel(px, py), want) > 2 ? 1 : 0;
                            }
                    }
                    strLastDiff = std::to_string(nDiffer) + " of " + std::to_string(nCompared) +
                                  " pixels differ; " + std::to_string(nInk) + " drawn";
                    bSame = nDiffer == 0 && nInk > 300;
                    return bSame || rankingAnswers().size() > told.size();
                },
                15);
        }
        return bSame;
    };
    ASSERT_TRUE(screenShowsLastAnswer()) << strLastDiff;

    // A click on the "涨幅" header: the same column, now descending.
    NSRightClickSelTableView* table = quotes.List()->tableView();
    const size_t nAsked = rankingAsks().size();
    EXPECT_EQ(AskOf(rankingAsks().back()).nType, 0);
    tk::CTableHeaderView* pHeader = table->HeaderView();
    ASSERT_NE(pHeader, nullptr);
    const tk::CRect head = PixelsOf(pHeader, pHeader->HeaderRectOfColumn(nChange));
    x.Click(win->x + int(head.MidX()), win->y + nMenu + int(head.MidY()));
    auto sorted = [&] {
        const std::vector<ChannelEntry> asked = rankingAsks();
        for (size_t i = nAsked; i < asked.size(); ++i) {
            const Ask a = AskOf(asked[i]);
            if (a.nCol == kChangeColumn && a.nType == 1 && a.nStart == 0) return true;
        }
        return false;
    };
    ASSERT_TRUE(WaitFor(sorted, 30)) << "no sorted request after the header click";

    // Page Down (over the list, where the keys go): the next page, still
    // sorted. A key while the sorted page is still on its way is refused by
    // the list, so it is pressed again until the list asks.
    const tk::CRect row = PixelsOf(table, table->RectOfRow(kHeldRow));
    const int nRowX = win->x + int(head.MidX()), nRowY = win->y + nMenu + int(row.MidY());
    XTestFakeMotionEvent(x.XDisplay(), -1, nRowX, nRowY, CurrentTime);
    XFlush(x.XDisplay());
    const size_t nBeforePage = rankingAsks().size();
    auto paged = [&] {
        const std::vector<ChannelEntry> asked = rankingAsks();
        for (size_t i = nBeforePage; i < asked.size(); ++i) {
            const Ask a = AskOf(asked[i]);
            if (a.nStart > 0 && a.nType == 1 && a.nCol == kChangeColumn) return true;
        }
        return false;
    };
    bool bPaged = false;
    for (int nPress = 0; !bPaged && nPress < 10; ++nPress) {
        x.Key(XK_Next);
        bPaged = WaitFor(paged, 3);
    }
    ASSERT_TRUE(bPaged) << "no next page after Page Down";
    // The next page on the screen (the channel answers in order).
    ASSERT_TRUE(WaitFor([&] { return rankingAnswers().size() >= rankingAsks().size(); }, 30));
    ASSERT_TRUE(screenShowsLastAnswer()) << "the next page: " << strLastDiff;

    // A right click on a row opens the menu; its first item adds the row's
    // security to "zxg".
    // The store's file of "zxg" and the side file with the adding date and
    // price (written once the price came).
    const std::string folder = user.Market() + "/documents/qim/user_guest/";
    auto stored = [&] { return ScratchDir::Read(folder + "zxg.blk"); };
    // The menu opens at the pointer; a press that comes before it takes
    // input is lost, so the item is pressed again while the menu is open,
    // and the menu opened again once it closed without an add.
    std::string strMenus;
    for (int nTry = 0; nTry < 5 && stored().empty(); ++nTry) {
        std::vector<XScreen::Frame> popUps = x.PopUps();
        if (popUps.empty()) {
            x.Click(nRowX, nRowY, 3);
            WaitFor([&] { return !(popUps = x.PopUps()).empty(); }, 10);
        }
        for (const XScreen::Frame& f : popUps)
            strMenus += std::to_string(f.w) + "x" + std::to_string(f.h) + "+" +
                        std::to_string(f.x) + "+" + std::to_string(f.y) + " ";
        if (popUps.empty()) continue;
        const XScreen::Frame menu = popUps.front();
        x.Click(menu.x + menu.w / 2, menu.y + runtest::kMenuFirstItemY);
        WaitFor([&] { return !stored().empty(); }, 5);
    }
    ASSERT_FALSE(stored().empty()) << "nothing added to zxg; menus seen: " << strMenus;
    const std::string line = stored();
    ASSERT_EQ(line.find("\r\n"), line.size() - 2) << "one security: " << line;
    const std::string key = line.substr(0, line.size() - 2);
    std::optional<CValue> entries;
    ASSERT_TRUE(WaitFor(
        [&] {
            entries =
                qimcfg::ReadPlistFile(folder + "zxg.blkdict", platform::ValueKind::kDictionary);
            return entries && entries->Count() > 0;
        },
        30));
    ASSERT_EQ(entries->Count(), 1u);
    EXPECT_EQ(entries->KeyAt(0), key);
    EXPECT_NE(entries->ValueAt(0).AsText().find('|'), std::string::npos);
    // The security is one the right-clicked row showed, from the page on the
    // screen at the click on.
    const std::vector<ChannelEntry> told = rankingAnswers();
    std::set<std::string> shown = {QimZXGManager::SecurityKey(quotes.CodeOf(kHeldRow), 1)};
    for (; nFed < told.size(); ++nFed) {
        quotes.Feed(told[nFed].body);
        shown.insert(QimZXGManager::SecurityKey(quotes.CodeOf(kHeldRow), 1));
    }
    std::string strShown;
    for (const std::string& k : shown)
        strShown += k + " ";
    EXPECT_EQ(shown.count(key), 1u) << key << " not among " << strShown;

    // The run ends with its window's program.
    kill(run.Pid(), SIGTERM);
    const std::optional<int> status = run.Wait(120);
    ASSERT_TRUE(status.has_value()) << run.Output();
    EXPECT_FALSE(run.GroupAlive());
}

// The own-stock tab, the keyboard genie and the speed test of the running
// program: the tab ("功能" > "自选") asks the quotes of the two indices a new
// user's default group starts with; "600" typed into the main window opens
// the genie, whose add cell adds its first security to the group and whose
// Enter opens it (the history of opened securities names it) and closes
// it; "系统" > "主站测速" opens the speed test, which probes both quote
// listeners of the run.
TEST(ListsGtk, OwnStockTabGenieAndSpeedTest) {
    (void)g_pHubEnvironment;
    UserFolders user;
    const std::string requests = user.Requests();
    const std::string answers = user.Answers();
    ScriptRun run;
    ASSERT_TRUE(user.StartJournalled(run, QIM_RUN_BUILD));
    {
        // The login window comes first: the quotes-only way in.
        XScreen login;
        ASSERT_TRUE(logintest::EnterQuotesOnly(login, 300)) << run.Output();
    }
    auto asked = [&](uint16_t nFunc) { return OfFunction(ChannelEntries(requests, false), nFunc); };
    auto told = [&](uint16_t nFunc) { return OfFunction(ChannelEntries(answers, true), nFunc); };
    ASSERT_TRUE(WaitFor([&] { return !told(kRanking).empty(); }, 300)) << run.Output();
    XScreen x;
    ASSERT_TRUE(x.IsOpen());
    std::optional<XScreen::Frame> win;
    ASSERT_TRUE((win = logintest::WaitMainWindow(x)).has_value());
    HeadlessQuotes quotes(win->w, win->h);
    const int nMenu = runtest::WaitMenuBarHeight(x, *win, quotes.Frame().Window(),
                                                 int(quotes.Frame().Window()->titleBarHeight()));
    ASSERT_GE(nMenu, 0) << "no title bar on the screen";
    // The menu bar: the program's menu, "功能", "交易", "系统".
    ASSERT_GE(MenuTitles(x, *win, nMenu).size(), 4u);

    // The own-stock tab: the default group holds the two indices (the
    // store's file as the store writes it) and their quotes are asked.
    const std::string folder = user.Market() + "/documents/qim/user_guest/";
    auto stored = [&] { return ScratchDir::Read(folder + "zxg.blk"); };
    constexpr uint16_t kOwnStock = 4651;
    auto indicesAsked = [&] {
        for (const ChannelEntry& e : asked(kOwnStock))
            if (Holds(e.body, "999999") && Holds(e.body, "399001")) return true;
        return false;
    };
    // The tab column: "行情", "个股", "资讯", "自选", ...
    constexpr size_t kOwnStockTab = 3;
    const int nTitle = int(quotes.Frame().Window()->titleBarHeight());
    std::vector<int> tabs;
    for (int nTry = 0; nTry < 5 && stored().empty(); ++nTry) {
        tabs = TabItems(x, *win, nMenu + nTitle);
        if (tabs.size() <= kOwnStockTab) break;
        x.Click(win->x + 35, win->y + tabs[kOwnStockTab]);
        WaitFor([&] { return !stored().empty(); }, 10);
    }
    std::string strTabs;
    for (int t : tabs)
        strTabs += std::to_string(t) + " ";
    ASSERT_FALSE(stored().empty()) << "no own-stock tab; tab items at " << strTabs;
    auto blockFiles = [&] {
        std::string out;
        for (const auto& e : fs::recursive_directory_iterator(user.dir / ""))
            if (e.path().extension() == ".blk") out += e.path().string() + " ";
        return out;
    };
    EXPECT_EQ(stored(), "1999999\r\n0399001\r\n") << blockFiles();
    ASSERT_TRUE(WaitFor(indicesAsked, 30));
    ASSERT_TRUE(WaitFor([&] { return !told(kOwnStock).empty(); }, 30));
    // Their names, codes and prices on the screen against the headless
    // page given the answers journalled, in order (the table refreshes
    // every 5 s). The screen may trail the journal on a busy machine, so
    // it may show any of the renderings of the last three answers.
    {
        HeadlessOwnStock own(win->w, win->h);
        ASSERT_NE(own.Table(), nullptr);
        const int nName = own.Column(1), nCode = own.Column(9999), nPrice = own.Column(6);
        ASSERT_TRUE(nName >= 0 && nCode >= 0 && nPrice >= 0);
        size_t nFed = 0;
        std::deque<std::unique_ptr<CWindowImage>> images;
        std::vector<tk::CRect> cells;
        std::string strDiff;
        bool bSame = false;
        for (int nTried = 0; !bSame && nTried < 8; ++nTried) {
            const std::vector<ChannelEntry> answered = told(kOwnStock);
            for (; nFed < answered.size(); ++nFed) {
                own.Feed(answered[nFed].body);
                NSRightClickSelTableView* table = own.Table()->tableView();
                table->LayoutIfNeeded();
                images.push_back(std::make_unique<CWindowImage>(own.Window()));
                if (images.size() > 3) images.pop_front();
                cells.clear();
                for (int nRow = 0; nRow < 2; ++nRow)
                    for (int nColumn : {nName, nCode, nPrice})
                        cells.push_back(PixelsOf(table, table->FrameOfCellAtColumn(nColumn, nRow)));
            }
            WaitFor(
                [&] {
                    std::unique_ptr<XScreen::Shot> shot =
                        x.Grab(win->x, win->y + nMenu, win->w, win->h - nMenu);
                    if (!shot->IsValid()) return false;
                    strDiff.clear();
                    for (const std::unique_ptr<CWindowImage>& image : images) {
                        const unsigned long back =
                            image->Pixel(int(cells[0].MinX()) + 1, int(cells[0].MinY()) + 1);
                        int nCompared = 0, nDiffer = 0, nInk = 0;
                        for (const tk::CRect& r : cells)
                            for (int py = int(r.MinY()); py < int(r.MaxY()); ++py)
                                for (int px = int(r.MinX()); px < int(r.MaxX()); ++px) {
                                    const unsigned long want = image->Pixel(px, py);
                                    ++nCompared;
                                    nInk += Distance(want, back) > 32 ? 1 : 0;
                                    nDiffer += Distance(shot->Pixel(px, py), want) > 2 ? 1 : 0;
                                }
                        strDiff += std::to_string(nDiffer) + " of " + std::to_string(nCompared) +
                                   " pixels differ, " + std::to_string(nInk) + " drawn; ";
                        if (nDiffer == 0 && nInk > 100) bSame = true;
                    }
                    return bSame || told(kOwnStock).size() > answered.size();
                },
                15);
        }
        ASSERT_TRUE(bSame) << "the own-stock table: " << strDiff;
    }

    // "600" into the main window: the first key opens the genie's window
    // with it, the others go where the pointer is (there is no window
    // manager to move the focus), into the genie's field.
    XTestFakeMotionEvent(x.XDisplay(), -1, win->x + win->w / 2, win->y + win->h / 2, CurrentTime);
    XFlush(x.XDisplay());
    constexpr int kGenieWidth = 350, kGenieHeight = 430;
    auto windows = [&] {
        std::string out;
        for (const XScreen::Frame& f : TopLevels(x))
            out += std::to_string(f.w) + "x" + std::to_string(f.h) + "+" + std::to_string(f.x) +
                   "+" + std::to_string(f.y) + " ";
        return out;
    };
    std::optional<XScreen::Frame> genie;
    for (int nTry = 0; nTry < 5 && !genie; ++nTry) {
        x.Key(XK_6);
        // Placed at the screen's right edge once shown.
        WaitFor(
            [&] {
                genie = TopLevelOfWidth(x, kGenieWidth);
                if (genie && genie->x + genie->w != win->x + win->w) genie.reset();
                return genie.has_value();
            },
            10);
    }
    ASSERT_TRUE(genie.has_value()) << "no genie window after typing 6: " << windows();
    // The first row's add cell ("操作", the fourth column: 110, 70 and 40
    // points before it, 60 wide) below the 30-point field, rows 25 high;
    // the window's content is its lowest part.
    const int nTop = genie->y + genie->h - kGenieHeight;
    const int nAddX = genie->x + 110 + 70 + 40 + 32, nRowY = nTop + 30 + 12;
    XTestFakeMotionEvent(x.XDisplay(), -1, genie->x + genie->w / 2, nTop + 15, CurrentTime);
    XFlush(x.XDisplay());
    for (unsigned long key : {XK_0, XK_0})
        x.Key(key);
    auto added = [&] {
        const std::string lines = stored();
        return lines.rfind("1600", 0) == 0 &&
               lines.find("1999999\r\n0399001\r\n") != std::string::npos;
    };
    for (int nTry = 0; nTry < 5 && !added(); ++nTry) {
        x.Click(nAddX, nRowY);
        WaitFor(added, 5);
    }
    ASSERT_TRUE(added()) << "nothing added from the genie: " << stored() << " at " << nAddX << ","
                         << nRowY << " in " << windows();
    const std::string code = stored().substr(1, stored().find("\r\n") - 1);

    // Enter: the first row opens (the history of opened securities, in the
    // tab settings file, names it) and the genie closes.
    std::optional<fs::path> tabFile;
    auto opened = [&] {
        if (!tabFile) {
            for (const auto& e : fs::recursive_directory_iterator(user.Market()))
                if (e.path().filename() == "tabPersistent.plist") tabFile = e.path();
        }
        if (!tabFile) return false;
        std::optional<CValue> tabs =
            qimcfg::ReadPlistFile(*tabFile, platform::ValueKind::kDictionary);
        if (!tabs) return false;
        const CValue* pHistory = tabs->Find(FrameConfigInfo::kHistoryStockKey);
        if (pHistory == nullptr) return false;
        for (size_t i = 0; i < pHistory->Count(); ++i)
            if (pHistory->At(i).Get("ZQCODE").AsText() == code) return true;
        return false;
    };
    for (int nTry = 0; nTry < 5 && !opened(); ++nTry) {
        XTestFakeMotionEvent(x.XDisplay(), -1, nAddX, nRowY, CurrentTime);
        XFlush(x.XDisplay());
        x.Key(XK_Return);
        WaitFor(opened, 5);
    }
    EXPECT_TRUE(opened()) << code << " not in the history";
    EXPECT_TRUE(WaitFor([&] { return !TopLevelOfWidth(x, kGenieWidth).has_value(); }, 30))
        << "the genie stayed open";

    // "系统" > "主站测速": the speed test probes both quote listeners.
    constexpr uint16_t kProbe = 4623;
    const size_t nProbesBefore = asked(kProbe).size();
    std::string strSeen;
    auto probedBoth = [&] {
        std::set<int> listeners;
        const std::vector<ChannelEntry> probes = asked(kProbe);
        for (size_t i = nProbesBefore; i < probes.size(); ++i)
            listeners.insert(probes[i].nListener);
        return listeners.size() >= 2;
    };
    ASSERT_TRUE(PressMenuItem(x, *win, nMenu, 3, 3, probedBoth, &strSeen))
        << "the speed test probed not both quote listeners: " << strSeen << " windows " << windows()
        << " probes " << asked(kProbe).size() << " from " << nProbesBefore;

    kill(run.Pid(), SIGTERM);
    const std::optional<int> status = run.Wait(120);
    ASSERT_TRUE(status.has_value()) << run.Output();
    EXPECT_FALSE(run.GroupAlive());
}

}  // namespace
