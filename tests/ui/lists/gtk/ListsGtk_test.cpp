// The quotes tab of the running program under a display server (Xvfb):
// scripts/run.sh with this build's qim and quote_peer on scratch folders.
// The Shanghai A ranking on the screen equals, at chosen cells, the
// headless rendering of the same quotes page fed the 4652 answer the peer
// journalled; an XTEST click on the "涨幅" header asks for the ranking
// sorted (sort type 1 in the peer's journal), Page Down asks for the next
// page, and a right click on a row opens the own-stock menu whose
// "添加到自选股" adds that security to "zxg" (its side file read back).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/config/ConfigValues.h"
#include "ui/lists/QimMGViewController.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/pages/QimHqComboController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/shell/sdk/QimPageItem.h"

// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include <X11/keysym.h>

#include "tests/ui/shell/support/RunGtk.h"

using platform::CValue;

namespace {

namespace fs = std::filesystem;
using runtest::ChannelEntries;
using runtest::ChannelEntry;
using runtest::Clock;
using runtest::HeadlessFrame;
using runtest::ScriptRun;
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

// A rectangle of the view as pixels of its window's content (top-left
// origin).
tk::CRect PixelsOf(tk::CView* pView, const tk::CRect& r) {
    const tk::CRect w = pView->ConvertRectToView(r, nullptr);
    const double fHeight = pView->Window()->ContentSize().height;
    return tk::CRect(w.MinX(), fHeight - w.MaxY(), w.Width(), w.Height());
}

// The shell as the quotes page sees it: the real bridge (its record builders
// and parser only), the shipped interface configuration, no channel.
class PageShell : public QimAppDelegate {
public:
    PageShell() : QimAppDelegate(QimAppDelegateConfig{}) {}
    std::shared_ptr<SessionMgrBridge> bridge = std::make_shared<SessionMgrBridge>();
    FrameConfigInfo frame;
    SessionMgrBridge* GetSessionMgr() override { return bridge.get(); }
    SessionMgrBridge* sessionmgrPro() override { return bridge.get(); }
    FrameConfigInfo* fci() override { return &frame; }
};

// The quotes page of the shipped configuration made headless in the main
// window frame where the program places its master page, its list fed the
// answers by hand (the shell has no channel).
class HeadlessQuotes {
public:
    HeadlessQuotes(int nWidth, int nHeight) : m_frame(nWidth, nHeight) {
        QimAppDelegate::QimMacCore_Init(&m_shell, CValue());
        m_shell.frame.loadxml();
        const QimItemRef pItem = m_shell.frame.GetFrameItem("HQCOMBO");
        if (!pItem || m_frame.Window() == nullptr) return;
        m_page = m_shell.CreatePage(qimitem::ToValue(*pItem), CValue());
        tk::CView* pContent = m_frame.Window()->contentView();
        if (!m_page || pContent == nullptr) return;
        tk::CView* pView = m_page->View();
        pContent->AddSubview(pView);
        pView->AddLayoutRule(tk::kEdgeTop, pContent, tk::kEdgeTop, 0);
        pView->AddLayoutRule(tk::kEdgeRight, pContent, tk::kEdgeRight, 0);
        pView->AddLayoutRule(tk::kEdgeBottom, pContent, tk::kEdgeBottom, 0);
        pView->AddLayoutRule(tk::kEdgeLeft, pContent, tk::kEdgeLeft,
                             QimAppMainWindowController::kTabBarWidth);
        pContent->LayoutIfNeeded();
    }
    ~HeadlessQuotes() {
        if (m_page) m_page->View()->RemoveFromSuperview();
        m_page = nullptr;
    }
    HeadlessQuotes(const HeadlessQuotes&) = delete;
    HeadlessQuotes& operator=(const HeadlessQuotes&) = delete;

    HeadlessFrame& Frame() { return m_frame; }
    QimMultiStockViewController* List() const {
        auto* pCombo = dynamic_cast<QimHqComboController*>(m_page.get());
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
    HeadlessFrame m_frame;
    PageShell m_shell;
    tk::TRef<tk::CViewController> m_page;
};

TEST(ListsGtk, QuotesTabRankingSortPageAndAddToOwnStock) {
    (void)g_pHubEnvironment;
    UserFolders user;
    const std::string journal = user.dir / "journal";
    fs::create_directories(journal);
    const std::string requests = journal + "/requests.txt";
    const std::string answers = journal + "/answers.txt";
    std::vector<std::string> env = user.Env(QIM_RUN_BUILD);
    env.push_back("QIM_RUN_JOURNAL=" + journal);
    ScriptRun run;
    ASSERT_TRUE(run.Start({}, env, {"QIM_RESOURCE_DIR"}, user.dir / "run.txt"));
    auto rankingAnswers = [&] { return OfFunction(ChannelEntries(answers, true), kRanking); };
    auto rankingAsks = [&] { return OfFunction(ChannelEntries(requests, false), kRanking); };

    // The quotes tab is the first: its list asks once the quote login is
    // done (qim under the sanitizers starts slowly).
    ASSERT_TRUE(WaitFor([&] { return !rankingAnswers().empty(); }, 300)) << run.Output();
    XScreen x;
    ASSERT_TRUE(x.IsOpen());
    std::optional<XScreen::Frame> win;
    ASSERT_TRUE(WaitFor([&] { return (win = x.MainWindow()).has_value(); }, 60));
    HeadlessQuotes quotes(win->w, win->h);
    ASSERT_NE(quotes.List(), nullptr);
    tk::CWindow* pWindow = quotes.Frame().Window();
    const int nMenu =
        runtest::MenuBarHeight(x, *win, pWindow, int(quotes.Frame().Window()->titleBarHeight()));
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

}  // namespace
