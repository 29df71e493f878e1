// The block ranking page on the real road: the zone quote page made by the
// shell's factory for the shipped block zone ("hs_hybk" with its shipped
// layout), shown in a headless window; the block ranking and the member
// lists journalled byte for byte by quote_peer on 127.0.0.1 and its answers
// (faulty ones from its fault knobs) shown in the two tables; selection,
// double clicks and header clicks by injected mouse events; the refresh
// timer on the fake clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/lists/ZonePageFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimMGViewController.h"
#include "ui/lists/QimMultiStockBlockViewController.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageItem.h"

using platform::CValue;

namespace {

constexpr int kMainListener = 0;
constexpr int kBlockWidth = 350;  // the default table width and its scroller

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

int Int16At(const std::string& s, size_t n) {
    int16_t v = 0;
    if (s.size() >= n + 2) std::memcpy(&v, s.data() + n, 2);
    return v;
}

// Two industry blocks (type 2) with their leading stocks and members, and
// one block of another type, which the shipped zone does not ask for.
constexpr const char* kBlocks =
    "list 1 600036 name=招商银行 domain=20471 CLOSE=30 NOW=33\n"
    "list 1 601398 name=工商银行 domain=20471 CLOSE=5 NOW=5.1\n"
    "list 1 601088 name=中国神华 domain=20472 CLOSE=20 NOW=20.2\n"
    "listblock 1 880471 name=银行 type=2 close=1000 now=1020 speed=0.5 domain=20471 "
    "lead=1,600036\n"
    "listblock 1 880472 name=煤炭 type=2 close=1000 now=990 speed=-0.25 domain=20472 "
    "lead=1,601088\n"
    "listblock 1 880900 name=概念 type=3 close=1000 now=1100 lead=1,600036\n";

// n industry blocks 881000 on, falling in change, each led by 600036.
std::string ManyBlocks(int n) {
    std::string lines = "list 1 600036 name=招商银行 CLOSE=30 NOW=33\n";
    for (int i = 0; i < n; ++i) {
        lines += "listblock 1 " + std::to_string(881000 + i) + " name=板块" + std::to_string(i) +
                 " type=2 close=1000 now=" + std::to_string(1100 - i) + " lead=1,600036\n";
    }
    return lines;
}

// The shell recording the stock pages it is asked to open.
class OpeningShell : public ListShell {
public:
    void SWitchGg(const std::string& code, int32_t nSetcode) override {
        opened.push_back(code + "/" + std::to_string(nSetcode));
    }
    std::vector<std::string> opened;
};

class BlockTest : public ZonePageTest<OpeningShell> {
protected:
    // The zone quote page of the shipped block zone, filling the window.
    void Show(const std::string& itemID = "HQMG_BK") {
        ShowPage("hs_hybk", itemID, "板块");
        if (HasFatalFailure()) return;
        ASSERT_NE(Block(), nullptr) << "the block zone shows the block ranking page";
    }
    QimMultiStockBlockViewController* Block() { return page ? page->m_blockView() : nullptr; }
    NSRightClickSelTableView* View() override { return Block()->tableView(); }
    QimMultiStockDataSource* Source() { return Block()->multiStockItems(); }
    QimMultiStockViewController* Members() { return Block()->rightView(); }
    std::vector<peer::JournalEntry> BlockAsks() { return peer.ChannelRequests(4657); }
    std::vector<peer::JournalEntry> MemberAsks() { return peer.ChannelRequests(4652); }
    // Waits for the n-th block ranking request and its answer.
    bool AwaitBlocks(size_t n) {
        return Await([&] { return BlockAsks().size() >= n; }) &&
               Await([&] { return Source()->m_bsysfetchedflag(); });
    }
    bool AwaitMembers(size_t n) {
        return Await([&] { return MemberAsks().size() >= n; }) &&
               Await([&] { return !Members()->m_bfetchflag; });
    }
    std::string Cell(const std::string& title, int nRow) {
        auto* pLabel = dynamic_cast<NSLabelEx*>(View()->ViewAtColumn(Column(title), nRow, true));
        return pLabel ? pLabel->text() : std::string("(none)");
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int r = 0; r < View()->NumberOfRows(); ++r)
            names.push_back(Cell("名称", r));
        return names;
    }
    void Click(NSRightClickSelTableView* pTable, int nRow, int nClicks = 1) {
        const tk::CRect r = pTable->ConvertRectToView(pTable->RectOfRow(nRow), nullptr);
        const tk::CPoint pt{r.X() + 40, r.MidY()};
        window.Host().MouseDown(pt, nClicks);
        window.Host().MouseUp(pt, nClicks);
        loop.Loop().RunPending();
    }
    void ClickRow(int nRow, int nClicks = 1) { Click(View(), nRow, nClicks); }
    std::vector<std::string>& Opened() { return static_cast<OpeningShell*>(shell.get())->opened; }
};

TEST_F(BlockTest, BlockZoneAsksForTheRankingAndShowsItBesideAnEmptyMemberList) {
    StartPeer(kBlocks);
    Show();
    EXPECT_EQ(page->m_multiStockView(), nullptr);
    ASSERT_TRUE(AwaitBlocks(1));
    const std::vector<peer::JournalEntry> asks = BlockAsks();
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].nListener, kMainListener);
    EXPECT_EQ(ReqIndexOf(asks[0]), 4657);
    EXPECT_EQ(ObjIndexOf(asks[0]), Source()->nwindindex());
    // Function, 300, industry blocks, descending, by change, the layout
    // shows rise speeds, the constant 1.
    EXPECT_EQ(asks[0].body,
              Bytes({0x31, 0x12, 0x2C, 0x01, 2, 0, 0, 1, 0, 0, 1}) + std::string(9, '\0'));

    EXPECT_EQ(Names(), (std::vector<std::string>{"银行", "煤炭"}));
    const struct {
        const char* column;
        const char* texts[2];
    } cells[] = {
        {"涨幅", {"2.00", "-1.00"}},
        {"涨速", {"0.50", "-0.25"}},
        {"领涨股", {"招商银行", "中国神华"}},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(Cell(c.column, 0), c.texts[0]);
        EXPECT_EQ(Cell(c.column, 1), c.texts[1]);
    }
    // The block table's scroll view beside the member list, which has no
    // zone and asks nothing until a block is chosen.
    ASSERT_NE(Block()->scrollView(), nullptr);
    EXPECT_EQ(Block()->scrollView()->Frame(), tk::CRect(0, 0, kBlockWidth, 600));
    EXPECT_EQ(Block()->memberFrame()->Frame(), tk::CRect(kBlockWidth, 0, 800 - kBlockWidth, 600));
    EXPECT_EQ(Members()->View()->Superview(), Block()->memberFrame());
    EXPECT_EQ(Members()->cellData(), nullptr);
    EXPECT_TRUE(MemberAsks().empty());
    EXPECT_TRUE(posted.empty());

    // The timer asks again while on screen, never off it.
    Tick(5);
    ASSERT_TRUE(AwaitBlocks(2));
    page->View()->RemoveFromSuperview();
    EXPECT_EQ(View()->NumberOfRows(), 0);
    Tick(20);
    EXPECT_EQ(BlockAsks().size(), 2u);
}

TEST_F(BlockTest, ComesOnScreenBeforeItIsSizedAndNarrowerThanItsBlockTable) {
    // Containers add a page before they size it: the member list beside
    // the block table starts narrower than nothing, which must neither
    // tile its scroll view without end nor lose the rows once sized.
    StartPeer(ManyBlocks(31));
    CValue item = Dict({{qimitem::kType, T("HQMG")}, {qimitem::kItemID, T("HQMG_BK")}});
    CValue zones = CValue::Array();
    zones.Append(T("hs_hybk"));
    item.Set(qimitem::kZones, zones);
    tk::TRef<tk::CViewController> made = shell->CreatePage(item, CValue());
    page = tk::TRef<QimMGViewController>(dynamic_cast<QimMGViewController*>(made.get()));
    ASSERT_TRUE(page);
    window->ContentView()->AddSubview(page->View());
    ASSERT_NE(Block(), nullptr);
    EXPECT_LT(Members()->View()->Frame().Width(), 0);
    ASSERT_TRUE(AwaitBlocks(1));
    for (double w : {200.0, 800.0}) {
        SCOPED_TRACE(w);
        page->View()->SetFrame(tk::CRect(0, 0, w, 600));
        EXPECT_EQ(Block()->scrollView()->Frame().Width(), kBlockWidth);
        EXPECT_EQ(View()->NumberOfRows(), 31);
    }
    EXPECT_EQ(Block()->scrollView()->DocumentVisibleRect().Y(), 0);
    ClickRow(0);
    EXPECT_EQ(Members()->cellData()->domain(), "21000");
}

TEST_F(BlockTest, SelectingABlockGivesTheMemberListItsZoneOnce) {
    StartPeer(kBlocks);
    Show();
    ASSERT_TRUE(AwaitBlocks(1));
    struct Step {
        int nRow;
        const char* domain;       // the member list's zone afterwards
        size_t nMemberAsks;       // member list requests so far
        size_t nHistory;          // history entries so far
        const char* firstMember;  // the member list's first name
    };
    const std::vector<Step> steps = {
        {0, "20471", 1, 1, "招商银行"},
        {0, "20471", 1, 1, "招商银行"},  // the same block again
        {1, "20472", 2, 2, "中国神华"},
        {0, "20471", 3, 3, "招商银行"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("row " + std::to_string(step.nRow) + " → " + step.domain);
        ClickRow(step.nRow);
        ASSERT_TRUE(AwaitMembers(step.nMemberAsks));
        EXPECT_EQ(MemberAsks().size(), step.nMemberAsks);
        EXPECT_EQ(Block()->selectRow, step.nRow);
        ASSERT_NE(Members()->cellData(), nullptr);
        EXPECT_EQ(Members()->cellData()->domain(), step.domain);
        EXPECT_EQ(posted.size(), step.nHistory);
        ASSERT_GT(Members()->tableView()->NumberOfRows(), 0);
        auto* pName = dynamic_cast<NSLabelEx*>(Members()->tableView()->ViewAtColumn(0, 0, true));
        ASSERT_NE(pName, nullptr);
        EXPECT_EQ(pName->text(), step.firstMember);
    }
    EXPECT_EQ(posted, (std::vector<std::string>{"MSG_OPER_SYSTEM MSG_HISTORY 880471/1",
                                                "MSG_OPER_SYSTEM MSG_HISTORY 880472/1",
                                                "MSG_OPER_SYSTEM MSG_HISTORY 880471/1"}));
    // The member zone: sorted by change, descending, 30 rows, the block
    // zone's host; the request asks domain 20471 sorted by column 14.
    const QimStockSectionCellPtr& zone = Members()->cellData();
    EXPECT_EQ(zone->name(), "QimCfgZS");
    EXPECT_EQ(zone->hostType(), "0");
    EXPECT_EQ(zone->sortColID(), "14");
    EXPECT_EQ(zone->sortType(), "1");
    EXPECT_EQ(zone->mask(), "2147597567");
    EXPECT_EQ(zone->showNum(), "30");
    const peer::JournalEntry last = MemberAsks().back();
    EXPECT_EQ(last.nListener, kMainListener);
    EXPECT_EQ(Int16At(last.body, 2), 20471);
    EXPECT_EQ(Int16At(last.body, 15), 14);
    EXPECT_EQ(Int16At(last.body, 23), 1);

    // The block page announces nothing; a member clicked is announced to
    // the same container.
    EXPECT_TRUE(GgViews().empty());
    Click(Members()->tableView(), 0);
    EXPECT_EQ(GgViews(), std::vector<std::string>{"600036"});

    // A refresh keeps the selected block and gives no new zone.
    const size_t nMembers = MemberAsks().size();
    Tick(5);
    ASSERT_TRUE(AwaitBlocks(2));
    EXPECT_EQ(Block()->selectRow, 0);
    EXPECT_EQ(Block()->m_strzqdm_mssel, "880471");
    EXPECT_EQ(Members()->cellData(), zone);
    // The member list refreshed itself on the same tick, on its own zone.
    ASSERT_TRUE(AwaitMembers(nMembers + 1));
    EXPECT_EQ(Int16At(MemberAsks().back().body, 2), 20471);
}

TEST_F(BlockTest, MultiWindowModeBroadcastsTheBlock) {
    StartPeer(kBlocks);
    Show("HQ_DWKP");
    ASSERT_TRUE(AwaitBlocks(1));
    EXPECT_TRUE(Block()->m_bdwkpflag);
    EXPECT_TRUE(Members()->m_bdwkpflag);
    ClickRow(1);
    EXPECT_EQ(posted, (std::vector<std::string>{"MSG_HQ_DWKP MSG_DWKP 880472/1 1",
                                                "MSG_OPER_SYSTEM MSG_HISTORY 880472/1"}));
    EXPECT_TRUE(GgViews().empty());
}

TEST_F(BlockTest, DoubleClickOpensTheBlockAndLeavesTheMemberList) {
    StartPeer(kBlocks);
    Show();
    ASSERT_TRUE(AwaitBlocks(1));
    ClickRow(0);
    ASSERT_TRUE(AwaitMembers(1));
    const QimStockSectionCellPtr zone = Members()->cellData();
    ClickRow(1, 2);
    EXPECT_EQ(Opened(), std::vector<std::string>{"880472/1"});
    ASSERT_TRUE(AwaitMembers(2));
    // The first press selected the block: one history entry, none from
    // the double click itself.
    EXPECT_EQ(posted.size(), 2u);
    EXPECT_EQ(Members()->cellData()->domain(), "20472");

    // A double click below the last row names no row: nothing opens.
    const tk::CRect last = View()->ConvertRectToView(View()->RectOfRow(1), nullptr);
    const tk::CPoint below{last.X() + 40, last.MaxY() + 100};
    window.Host().MouseDown(below, 1);
    window.Host().MouseUp(below, 1);
    window.Host().MouseDown(below, 2);
    window.Host().MouseUp(below, 2);
    loop.Loop().RunPending();
    EXPECT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Members()->cellData()->domain(), "20472");
    (void)zone;
}

TEST_F(BlockTest, RightClickOpensTheOwnStockMenuForTheBlock) {
    StartPeer(kBlocks);
    Show();
    ASSERT_TRUE(AwaitBlocks(1));
    std::vector<std::string> titles;
    loop.Loop().PerformAfterDelay(0, nullptr, [&] {
        if (tk::CMenu* pMenu = tk::CMenu::TrackedMenu()) {
            for (const auto& pItem : pMenu->Items())
                titles.push_back(pItem->Title());
        }
        tk::CMenu::CancelTracking();
    });
    const tk::CRect r = View()->ConvertRectToView(View()->RectOfRow(1), nullptr);
    window.Host().RightMouseDown({r.X() + 40, r.MidY()});
    window.Host().RightMouseUp({r.X() + 40, r.MidY()});
    loop.Loop().RunPending();
    EXPECT_EQ(titles, (std::vector<std::string>{"添加到自选股", "添加到分组"}));
    // The menu adds the rows selected: the right-clicked block is one, but
    // a right click chooses no block for the member list.
    EXPECT_EQ(View()->SelectedRowIndexes().Indexes(), std::vector<int>{1});
    EXPECT_EQ(Members()->cellData(), nullptr);
    EXPECT_TRUE(posted.empty());
}

TEST_F(BlockTest, HeaderClicksAlternateTheSortAndSkipTextColumns) {
    StartPeer(kBlocks);
    Show();
    ASSERT_TRUE(AwaitBlocks(1));
    struct Click {
        const char* column;
        size_t nAsks;       // block requests afterwards
        int nAscending;     // request byte 5
        int nBySpeed;       // request byte 6
        const char* first;  // the first block afterwards
        const char* title;  // the clicked column's title afterwards
    };
    const std::vector<Click> clicks = {
        {"涨幅", 2, 1, 0, "煤炭", "涨幅%↑"},   {"涨幅", 3, 0, 0, "银行", "涨幅%↓"},
        {"涨幅", 4, 1, 0, "煤炭", "涨幅%↑"},   {"涨速", 5, 0, 1, "银行", "涨速%↓"},
        {"涨速", 6, 1, 1, "煤炭", "涨速%↑"},   {"名称", 6, 1, 1, "煤炭", "名称"},
        {"领涨股", 6, 1, 1, "煤炭", "领涨股"},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(std::string(click.column) + " → " + click.title);
        ClickHeader(click.column);
        ASSERT_TRUE(AwaitBlocks(click.nAsks));
        ASSERT_EQ(BlockAsks().size(), click.nAsks);
        const std::string body = BlockAsks().back().body;
        EXPECT_EQ(body[5], click.nAscending);
        EXPECT_EQ(body[6], click.nBySpeed);
        EXPECT_EQ(Cell("名称", 0), click.first);
        EXPECT_EQ(View()->TableColumns()[Column(click.column)]->Title(), click.title);
    }
    EXPECT_EQ(View()->TableColumns()[Column("涨幅")]->Title(), "涨幅%");
}

TEST_F(BlockTest, HostileAnswersGiveNoRowsOrOnlyTheWholeOnes) {
    // Two blocks of 160 bytes after a 4-byte head.
    struct Case {
        const char* fault;
        std::vector<std::string> names;  // rows on show
        int64_t nTotal;                  // totalNum afterwards (0: dropped)
    };
    const std::vector<Case> cases = {
        {"count=-1", {}, 0},
        {"count=0", {}, 0},
        {"head=0", {}, 0},
        {"tail", {}, 0},
        {"count=7", {"银行", "煤炭"}, 7},
        {"count=30000", {"银行", "煤炭"}, 30000},
        {"cut=80", {"银行"}, 2},   // the second leading stock cut off
        {"cut=100", {"银行"}, 2},  // the second block cut in its name
        {"cut=320", {}, 2},        // the head only
        {"names=empty", {}, 2},
        {"names=bad", {}, 2},
    };
    StartPeer(kBlocks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        peer.Command(std::string("listfault 4657 ") + c.fault);
        const size_t nAsked = BlockAsks().size();
        Show();
        ASSERT_TRUE(AwaitBlocks(nAsked + 1));
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Source()->totalNum(), c.nTotal);
        // A click on what is left selects nothing past the rows.
        ClickRow(0);
        EXPECT_EQ(Members()->cellData() != nullptr, !c.names.empty());
        peer.Command("listfault 4657 clear");
        page->View()->RemoveFromSuperview();
        page = nullptr;
    }
    // A sound answer after them all.
    Show();
    ASSERT_TRUE(Await([&] { return View()->NumberOfRows() == 2; }));
}

TEST_F(BlockTest, ScrollingAsksAgainOnlyOnScreen) {
    StartPeer(ManyBlocks(60));
    Show();
    ASSERT_TRUE(AwaitBlocks(1));
    ASSERT_EQ(View()->NumberOfRows(), 60);
    tk::CClipView* pClip = Block()->scrollView()->ContentView();
    struct Move {
        const char* what;
        std::function<void()> act;
        size_t nAsks;  // block requests afterwards
    };
    const std::vector<Move> moves = {
        {"down",
         [&] {
             pClip->ScrollToPoint({0, 300});
         },
         2},
        {"no movement",
         [&] {
             pClip->ScrollToPoint({0, 300});
         },
         2},
        {"to the bottom",
         [&] {
             pClip->ScrollToPoint({0, 100000});
         },
         3},
        {"up",
         [&] {
             pClip->ScrollToPoint({0, 40});
         },
         4},
        {"the wheel scrolls, never pages",
         [&] {
             const tk::CRect r = View()->ConvertRectToView(View()->RectOfRow(5), nullptr);
             window.Host().ScrollWheel({100, r.MidY()}, 0, -3);
         },
         5},
        {"another table's scroll is not ours",
         [&] {
             Members()->scrollView()->ContentView()->ScrollToPoint({0, 50});
         },
         5},
        {"keys and pages are not the block table's",
         [&] {
             for (const char* pszName :
                  {"MSG_HQ_PAGEDOWN", "MSG_HQ_PAGEUP", "MSG_HQ_ARROWDOWN", "MSG_HQ_ENTER"})
                 tk::CNotificationCenter::Default().Post(pszName);
         },
         5},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        move.act();
        ASSERT_TRUE(AwaitBlocks(move.nAsks));
        loop.Loop().RunPending();
        EXPECT_EQ(BlockAsks().size(), move.nAsks);
        // The block list is always asked from its start.
        EXPECT_EQ(Source()->startIndex(), 0);
    }
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(posted.empty());

    // Going off screen scrolled down empties the rows, which moves the
    // scroll position: that asks nothing for a page no longer on show.
    pClip->ScrollToPoint({0, 500});
    ASSERT_TRUE(AwaitBlocks(6));
    ASSERT_GT(pClip->DocumentVisibleRect().Y(), 0);
    page->View()->RemoveFromSuperview();
    EXPECT_EQ(pClip->DocumentVisibleRect().Y(), 0);
    // A request would have cleared the answer flag at once.
    EXPECT_TRUE(Source()->m_bsysfetchedflag());
    Tick(1);
    EXPECT_EQ(BlockAsks().size(), 6u);
    EXPECT_TRUE(Source()->array().empty());
}

}  // namespace
