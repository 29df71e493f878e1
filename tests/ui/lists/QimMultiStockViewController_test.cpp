// The zone quote page and its quote table on the real road: the page made
// by the shell's factory for an "HQMG" item, shown in a headless window,
// its requests journalled byte for byte by quote_peer on 127.0.0.1 and the
// peer's answers shown in the table; the refresh timer on the fake clock;
// paging by notification and wheel, sorting and selection by injected
// mouse events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/lists/ZonePageFixture.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimMGViewController.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimSizeSet.h"

using platform::CValue;

namespace {

constexpr int kMainListener = 0;
constexpr int kSfListener = 1;

// The zones of the cases; the layout "AB" is the shipped one.
constexpr const char* kZones =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProfileOfSystem>"
    "<Zone ID=\"t_rank\" ColType=\"AB\" Domain=\"1\" SubCode=\"\" HostType=\"0\" "
    "SortColID=\"14\" SortType=\"0\" shownum=\"30\"/>"
    "<Zone ID=\"t_ext\" ColType=\"AB\" Domain=\"1\" SubCode=\"\" HostType=\"1\" "
    "SortColID=\"14\" SortType=\"0\" shownum=\"30\"/>"
    "</ProfileOfSystem>";

int Int16At(const std::string& s, size_t n) {
    int16_t v = 0;
    std::memcpy(&v, s.data() + n, 2);
    return v;
}

int Int32At(const std::string& s, size_t n) {
    int32_t v = 0;
    std::memcpy(&v, s.data() + n, 4);
    return v;
}

// What a ranking request asks: sort column, first row, rows, sort type.
struct Ask {
    int nCol;
    int nStart;
    int nWant;
    int nType;
    bool operator==(const Ask&) const = default;
};

Ask AskOf(const peer::JournalEntry& e) {
    return {Int16At(e.body, 15), Int32At(e.body, 17), Int16At(e.body, 21), Int16At(e.body, 23)};
}

std::ostream& operator<<(std::ostream& os, const Ask& a) {
    return os << "{col " << a.nCol << " start " << a.nStart << " want " << a.nWant << " type "
              << a.nType << "}";
}

// The market of the cases: n securities of domain 1, codes 600100 on, the
// first up, then flat, then down, and so on.
std::string Market(int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) {
        const double fNow = i % 3 == 0 ? 10.5 : i % 3 == 1 ? 10 : 9.5;
        lines += "list 1 " + std::to_string(600100 + i) + " name=测试" + std::to_string(i) +
                 " domain=1 CLOSE=10 NOW=" + std::to_string(fNow) + "\n";
    }
    return lines;
}

// The shell recording the stock pages it is asked to open.
class OpeningShell : public ListShell {
public:
    void SWitchGg2(const std::string& code, int32_t nSetcode, const CValue&) override {
        opened.push_back(code + "/" + std::to_string(nSetcode));
    }
    std::vector<std::string> opened;
};

class TableTest : public ZonePageTest<OpeningShell> {
protected:
    // The page of an "HQMG" item for the zone, shown filling the window.
    void Show(const std::string& zone, const std::string& itemID = "HQMG_T") {
        ShowPage(zone, itemID, "沪A");
    }
    std::vector<std::string>& Opened() { return static_cast<OpeningShell*>(shell.get())->opened; }
    QimMultiStockViewController* Table() { return page ? page->m_multiStockView() : nullptr; }
    NSRightClickSelTableView* View() override { return Table()->tableView(); }
    QimMultiStockDataSource* Source() { return Table()->multiStockItems(); }
    // Waits for the n-th request and its answer on the table.
    bool AwaitAnswers(size_t n) {
        return AwaitJournal(n) &&
               Await([&] { return !Table()->m_bfetchflag && Source()->m_bsysfetchedflag(); });
    }
    NSLabelEx* Cell(const std::string& title, int nRow) {
        return dynamic_cast<NSLabelEx*>(View()->ViewAtColumn(Column(title), nRow, true));
    }
    void ClickRow(int nRow, int nClicks = 1) {
        const tk::CRect r = View()->ConvertRectToView(View()->RectOfRow(nRow), nullptr);
        window.Host().MouseDown({150, r.MidY()}, nClicks);
        window.Host().MouseUp({150, r.MidY()}, nClicks);
        loop.Loop().RunPending();
    }

    HomeFile zones{"config/hqzoneinfo2.xml", kZones};
};

// The rows that fit 600 points: (600 - 10 - 10 - 2 × header) / row, with
// header and row 26 high in the shipped metrics.
constexpr int kRowsThatFit = 20;

TEST_F(TableTest, RankingZoneRequestsAndShowsTheAnswer) {
    StartPeer(Market(3));
    Show("t_rank");
    ASSERT_TRUE(AwaitAnswers(1));
    const std::vector<peer::JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].nListener, kMainListener);
    EXPECT_EQ(ReqIndexOf(journal[0]), 4652);
    EXPECT_EQ(ObjIndexOf(journal[0]), Source()->nwindindex());
    // Function, domain 1, sub-code (11), sort column 14, first row 0, the
    // rows that fit, no sort, the two masks, 11 zeros, NoGGT 0.
    const std::string expected = Bytes({0x2C, 0x12, 1, 0}) + std::string(11, '\0') +
                                 Bytes({14, 0, 0, 0, 0, 0, kRowsThatFit, 0, 0, 0, 0xFF, 0xFC, 0xE1,
                                        0xCC, 0x3F, 0x08, 0x00, 0x02}) +
                                 std::string(12, '\0');
    ASSERT_EQ(expected.size(), 45u);
    EXPECT_EQ(journal[0].body, expected);

    ASSERT_EQ(View()->NumberOfRows(), 3);
    const std::vector<std::string> codes = {"600100", "600101", "600102"};
    const std::vector<std::string> prices = {"10.50", "10.00", "9.50"};
    std::vector<tk::CColor> colours;
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Cell("代码", r)->text(), codes[r]);
        EXPECT_EQ(Cell("名称", r)->text(), "测试" + std::to_string(r));
        EXPECT_EQ(Cell("最新", r)->text(), prices[r]);
        ASSERT_TRUE(Cell("最新", r)->getTextColor());
        colours.push_back(*Cell("最新", r)->getTextColor());
    }
    // Up, flat and down each in a colour of its own.
    EXPECT_NE(colours[0], colours[1]);
    EXPECT_NE(colours[1], colours[2]);
    EXPECT_NE(colours[0], colours[2]);
    EXPECT_EQ(Table()->emptyLabel()->alpha(), 0);
}

TEST_F(TableTest, RefreshesEveryPeriodOnlyWhileOnScreen) {
    std::shared_ptr<CustomSetting> custom =
        QimCore::sharedInstanceios(shell.get())->GetCustomSetting();
    const uint64_t nOld = custom->nHQReflushTime();
    custom->setNHQReflushTime(7);
    StartPeer(Market(3));
    Show("t_rank");
    ASSERT_TRUE(AwaitAnswers(1));
    Tick(6.9);
    EXPECT_EQ(Journal().size(), 1u);
    Tick(0.1);
    ASSERT_TRUE(AwaitAnswers(2));
    Tick(7);
    ASSERT_TRUE(AwaitAnswers(3));

    // Off screen: no timer, the rows gone, nothing asked.
    page->View()->RemoveFromSuperview();
    EXPECT_EQ(Table()->refreshTimer(), nullptr);
    EXPECT_TRUE(Source()->array().empty());
    Tick(30);
    EXPECT_EQ(Journal().size(), 3u);

    // Back: asks at once, then every period again.
    ShowAgain();
    ASSERT_TRUE(AwaitAnswers(4));
    EXPECT_EQ(View()->NumberOfRows(), 3);
    Tick(7);
    ASSERT_TRUE(AwaitAnswers(5));
    custom->setNHQReflushTime(nOld);
}

TEST_F(TableTest, ExtendedHostZoneAndLoggedOutChannels) {
    StartPeer(Market(2), true, true);
    Show("t_ext");
    ASSERT_TRUE(AwaitAnswers(1));
    EXPECT_EQ(Journal()[0].nListener, kSfListener);
    EXPECT_EQ(ReqIndexOf(Journal()[0]), 4652) << "only the recently viewed request adds 10,000";
    EXPECT_EQ(ObjIndexOf(Journal()[0]), Source()->nsfwindindex());
    EXPECT_EQ(View()->NumberOfRows(), 2);

    // Logged out of both: nothing sent, the extended prompt asked for again.
    hosts->GetHqHostComm()->setM_bloginflag(false);
    hosts->GetsfHqHostComm2()->setM_bloginflag(false);
    const int nFetches = shell->nSfFetches;
    Tick(5);
    EXPECT_GT(shell->nSfFetches, nFetches);
    page->View()->RemoveFromSuperview();
    page = nullptr;
    Show("t_rank");
    Tick(5);
    Tick(5);
    loop.Loop().RunPending();
    EXPECT_EQ(Journal().size(), 1u);
}

TEST_F(TableTest, PagingByNotificationAndWheel) {
    StartPeer(Market(45));
    Show("t_rank");
    ASSERT_TRUE(AwaitAnswers(1));
    auto post = [&](const char* pszName, const void* pObject = nullptr) {
        tk::CNotificationCenter::Default().Post(pszName, pObject);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        size_t nRequests;  // journal length afterwards
        int nStart;        // the source's start index afterwards
        int nRows;         // rows on show afterwards
    };
    const std::vector<Step> steps = {
        {"page down", [&] { post("MSG_HQ_PAGEDOWN"); }, 2, 20, 20},
        {"another table's page is not ours", [&] { post("MSG_HQ_PAGEDOWN", this); }, 2, 20, 20},
        {"wheel down pages",
         [&] {
             const tk::CRect r = View()->ConvertRectToView(View()->RectOfRow(1), nullptr);
             window.Host().ScrollWheel({150, r.MidY()}, 0, -3);
         },
         3, 40, 5},
        {"past the end keeps the last page", [&] { post("MSG_HQ_PAGEDOWN"); }, 4, 40, 5},
        {"then page down is refused", [&] { post("MSG_HQ_PAGEDOWN"); }, 4, 40, 5},
        {"page up clears the tail", [&] { post("MSG_HQ_PAGEUP"); }, 5, 20, 20},
        {"page up from 3 goes to 0",
         [&] {
             Source()->setStartIndex(3);
             post("MSG_HQ_PAGEUP");
         },
         6, 0, 20},
        {"page up at 0 asks nothing", [&] { post("MSG_HQ_PAGEUP"); }, 6, 0, 20},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_TRUE(AwaitAnswers(step.nRequests));
        EXPECT_EQ(Journal().size(), step.nRequests);
        EXPECT_EQ(Source()->startIndex(), step.nStart);
        EXPECT_EQ(View()->NumberOfRows(), step.nRows);
        EXPECT_EQ(AskOf(Journal().back()).nWant, kRowsThatFit);
    }
    EXPECT_EQ(AskOf(Journal()[3]).nStart, 45);
}

TEST_F(TableTest, HeaderClicksCycleTheSort) {
    StartPeer(Market(6));
    Show("t_rank");
    ASSERT_TRUE(AwaitAnswers(1));
    struct Click {
        const char* column;
        Ask ask;
        const char* price;  // the first row's price afterwards
        const char* title;  // the clicked column's title afterwards
        const char* other;  // "涨幅%"'s title afterwards
    };
    const std::vector<Click> clicks = {
        {"涨幅", {14, 0, kRowsThatFit, 1}, "10.50", "涨幅%↓", "涨幅%↓"},
        {"涨幅", {14, 0, kRowsThatFit, 2}, "9.50", "涨幅%↑", "涨幅%↑"},
        {"涨幅", {14, 0, kRowsThatFit, 0}, "10.50", "涨幅%", "涨幅%"},
        {"涨幅", {14, 0, kRowsThatFit, 1}, "10.50", "涨幅%↓", "涨幅%↓"},
        {"最新", {6, 0, kRowsThatFit, 1}, "10.50", "最新↓", "涨幅%"},
        {"最新", {6, 0, kRowsThatFit, 2}, "9.50", "最新↑", "涨幅%"},
    };
    size_t n = 1;
    for (const Click& click : clicks) {
        SCOPED_TRACE(std::string(click.column) + " → " + click.title);
        ClickHeader(click.column);
        ASSERT_TRUE(AwaitAnswers(++n));
        EXPECT_EQ(AskOf(Journal().back()), click.ask);
        EXPECT_EQ(Cell("最新", 0)->text(), click.price);
        EXPECT_EQ(View()->TableColumns()[Column(click.column)]->Title(), click.title);
        EXPECT_EQ(View()->TableColumns()[Column("涨幅")]->Title(), click.other);
    }
}

TEST_F(TableTest, RowHeightZeroCountsRowsOfTwenty) {
    // A size table without a row height: the count would divide by 0.
    std::string sizes = *qimcfg::ReadFileText(QimUtil::GetHomePath() + "syscfg/size_set.xml");
    const std::string row =
        "<Node name=\"Height\" Ivalue=\"26\" IFem=\"1\"/>\n      <Node name=\"Edge\" IFem=\"1\"/>";
    const size_t nAt = sizes.find(row);
    ASSERT_NE(nAt, std::string::npos);
    sizes.replace(nAt, row.size(),
                  "<Node name=\"Height\" Ivalue=\"0\" Ivalue3=\"0\" IFem=\"1\"/>\n      <Node "
                  "name=\"Edge\" IFem=\"1\"/>");
    {
        const HomeFile file("syscfg/size_set.xml", sizes);
        QimSizeSet::sharedInstance().ReLoad(false);
        ASSERT_EQ(QimSizeSet::sharedInstance().GetSize("SCGrid", "Height"), 0);
        StartPeer(Market(3));
        Show("t_rank");
        ASSERT_TRUE(AwaitJournal(1));
        // (600 - 10 - 10 - 2 × 26) / 20.
        EXPECT_EQ(AskOf(Journal()[0]).nWant, 26);
    }
    QimSizeSet::sharedInstance().ReLoad(false);
}

TEST_F(TableTest, SelectionAnnouncesOnceAndWritesHistoryOnce) {
    StartPeer(Market(4));
    Show("t_rank");
    ASSERT_TRUE(AwaitAnswers(1));
    ClickRow(1);
    ClickRow(1);
    EXPECT_EQ(GgViews(), std::vector<std::string>({"600101"})) << "one GGVIEW per change of row";
    EXPECT_EQ(posted, std::vector<std::string>({"MSG_OPER_SYSTEM MSG_HISTORY 600101/1"}));
    ClickRow(2);
    ClickRow(1);
    EXPECT_EQ(GgViews(), std::vector<std::string>({"600101", "600102", "600101"}));
    EXPECT_EQ(posted.size(), 3u);

    // Off screen and back: the same row is announced again, not written again.
    page->View()->RemoveFromSuperview();
    ShowAgain();
    ASSERT_TRUE(AwaitAnswers(2));
    ClickRow(1);
    EXPECT_EQ(GgViews().size(), 4u);
    EXPECT_EQ(posted.size(), 3u);
    // A refresh keeps the selection on its security.
    Tick(5);
    ASSERT_TRUE(AwaitAnswers(3));
    EXPECT_EQ(Table()->selectRow, 1);
    EXPECT_EQ(Table()->m_strzqdm_mssel, "600101");
}

// Refreshes of the page on show: an answer of as many rows shows its values
// in the cells on show (the cells are set again in place), one whose texts
// need wider columns rebuilds them, and one of fewer rows drops the rest;
// the selection stays on its row throughout.
TEST_F(TableTest, RefreshShowsTheNewValuesAndKeepsTheSelection) {
    StartPeer(Market(3));
    Show("t_rank");
    ASSERT_TRUE(AwaitAnswers(1));
    ClickRow(1);
    ASSERT_TRUE(View()->IsRowSelected(1));
    const tk::CColor up = *Cell("最新", 0)->getTextColor();
    const tk::CColor flat = *Cell("最新", 1)->getTextColor();
    const double fNameWidth = View()->TableColumns()[static_cast<size_t>(Column("名称"))]->Width();

    struct Step {
        const char* pszLine;  // the peer's change before the refresh
        int nRows;
        const char* pszPrice;  // row 1's latest price afterwards
        bool bUp;              // in the up colour, else flat
        bool bWider;           // the name column grew
    } steps[] = {
        {"list 1 600101 NOW=10.8", 3, "10.80", true, false},
        {"list 1 600101 NOW=10", 3, "10.00", false, false},
        {"list 1 600101 name=一个名字很长很长的测试品种 NOW=10.4", 3, "10.40", true, true},
        {"list 1 600102 domain=9", 2, "10.40", true, true},
    };
    size_t nAnswers = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszLine);
        ASSERT_EQ(peer.Command(step.pszLine), "ok");
        Tick(5);
        ASSERT_TRUE(AwaitAnswers(++nAnswers));
        ASSERT_EQ(View()->NumberOfRows(), step.nRows);
        EXPECT_EQ(Cell("代码", 1)->text(), "600101");
        EXPECT_EQ(Cell("最新", 1)->text(), step.pszPrice);
        EXPECT_EQ(*Cell("最新", 1)->getTextColor(), step.bUp ? up : flat);
        EXPECT_EQ(Cell("最新", 0)->text(), "10.50");
        const double fWidth = View()->TableColumns()[static_cast<size_t>(Column("名称"))]->Width();
        EXPECT_EQ(fWidth > fNameWidth, step.bWider);
        EXPECT_TRUE(View()->IsRowSelected(1));
        EXPECT_EQ(View()->SelectedRowIndexes().Count(), 1);
    }
    EXPECT_EQ(Cell("名称", 1)->text(), "一个名字很长很长的测试品种");
    EXPECT_EQ(View()->ViewAtColumn(0, 2), nullptr);
}

TEST_F(TableTest, ArrowKeysStayWithinTheRowsHeld) {
    StartPeer(Market(3));
    Show("t_rank");
    ASSERT_TRUE(AwaitAnswers(1));
    Table()->selectRow = -1;
    struct Key {
        const char* name;
        int64_t nRow;       // selectRow afterwards
        size_t nAnnounced;  // GGVIEW messages so far
    };
    const std::vector<Key> keys = {
        {"MSG_HQ_ARROWDOWN", 0, 1}, {"MSG_HQ_ARROWDOWN", 1, 2}, {"MSG_HQ_ARROWDOWN", 2, 3},
        {"MSG_HQ_ARROWDOWN", 2, 3}, {"MSG_HQ_ARROWUP", 1, 4},   {"MSG_HQ_ARROWUP", 0, 5},
        {"MSG_HQ_ARROWUP", 0, 5},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(std::string(key.name) + " to " + std::to_string(key.nRow));
        tk::CNotificationCenter::Default().Post(key.name);
        EXPECT_EQ(Table()->selectRow, key.nRow);
        EXPECT_EQ(GgViews().size(), key.nAnnounced);
        EXPECT_TRUE(View()->IsRowSelected(static_cast<int>(key.nRow)));
    }
    EXPECT_TRUE(posted.empty()) << "arrows write no history";
    EXPECT_EQ(Journal().size(), 1u) << "arrows never turn a page";
}

TEST_F(TableTest, DoubleClickAndEnterOpenTheStockPage) {
    StartPeer(Market(3));
    Show("t_rank");
    ASSERT_TRUE(AwaitAnswers(1));
    ClickRow(2);
    ClickRow(2, 2);
    EXPECT_EQ(Opened(), std::vector<std::string>({"600102/1"}));
    tk::CNotificationCenter::Default().Post("MSG_HQ_ARROWUP");
    tk::CNotificationCenter::Default().Post("MSG_HQ_ENTER");
    EXPECT_EQ(Opened(), std::vector<std::string>({"600102/1", "600101/1"}));
    // Another table's Enter is not ours.
    tk::CNotificationCenter::Default().Post("MSG_HQ_ENTER", this);
    EXPECT_EQ(Opened().size(), 2u);
    // The click wrote 600102 once; opening 600101 writes it.
    EXPECT_EQ(posted, std::vector<std::string>({"MSG_OPER_SYSTEM MSG_HISTORY 600102/1",
                                                "MSG_OPER_SYSTEM MSG_HISTORY 600101/1"}));
}

TEST_F(TableTest, MultiWindowItemBroadcastsInsteadOfAnnouncing) {
    StartPeer(Market(2));
    Show("t_rank", "HQ_DWKP");
    ASSERT_TRUE(AwaitAnswers(1));
    EXPECT_TRUE(Table()->m_bdwkpflag);
    ClickRow(1);
    EXPECT_TRUE(GgViews().empty());
    EXPECT_EQ(posted, std::vector<std::string>({"MSG_HQ_DWKP MSG_DWKP 600101/1 1",
                                                "MSG_OPER_SYSTEM MSG_HISTORY 600101/1"}));
}

TEST_F(TableTest, GroupedTablesShareOneHighlight) {
    StartPeer(Market(3));
    std::vector<tk::TRef<QimMultiStockViewController>> tables;
    for (int i = 0; i < 2; ++i) {
        auto table =
            tk::MakeRef<QimMultiStockViewController>(shell.get(), ZoneOf("AB", "1", "0", "6"));
        table->setM_bzhsortflag(true);
        table->disableScroll();
        table->setM_bautoselflag(false);
        table->hideHeader();
        table->vcdelegate = &container;
        table->View()->SetFrame(tk::CRect(400 * i, 0, 400, 300));
        window->ContentView()->AddSubview(table->View());
        tables.push_back(table);
    }
    ASSERT_TRUE(AwaitJournal(2));
    ASSERT_TRUE(
        Await([&] { return tables[0]->m_bsysfetchedflag && tables[1]->m_bsysfetchedflag; }));
    auto click = [&](QimMultiStockViewController* pTable, int nRow) {
        NSRightClickSelTableView* pView = pTable->tableView();
        const tk::CRect r = pView->ConvertRectToView(pView->RectOfRow(nRow), nullptr);
        // The table is as wide as its columns; its left part is on show.
        window.Host().MouseDown({r.X() + 100, r.MidY()});
        window.Host().MouseUp({r.X() + 100, r.MidY()});
        loop.Loop().RunPending();
    };
    auto highlight = [](QimMultiStockViewController* pTable, int nRow) {
        auto* pRow = dynamic_cast<TableRow*>(pTable->tableView()->RowViewAtRow(nRow, true));
        return pRow != nullptr && pRow->m_selcolor && pRow->m_selcolor->a > 0;
    };
    EXPECT_FALSE(highlight(tables[0].get(), 0));
    click(tables[0].get(), 1);
    EXPECT_TRUE(tables[0]->m_bautoselflag);
    EXPECT_EQ(tables[0]->selectRow, 1) << "the clicked row, not the one selected before";
    EXPECT_TRUE(tables[0]->tableView()->IsRowSelected(1));
    EXPECT_TRUE(highlight(tables[0].get(), 1));
    click(tables[1].get(), 2);
    EXPECT_FALSE(tables[0]->m_bautoselflag) << "the other table drops its highlight";
    EXPECT_EQ(tables[0]->selectRow, 1) << "and keeps its row";
    EXPECT_FALSE(highlight(tables[0].get(), 1));
    EXPECT_TRUE(highlight(tables[1].get(), 2));
    EXPECT_TRUE(GgViews().empty()) << "grouped tables announce nothing";
    // Fixed size: rows 20 high whatever the metrics, and no paging.
    EXPECT_EQ(tables[0]->tableView()->RectOfRow(1).Height(), 20);
    const size_t nAsked = Journal().size();
    tk::CNotificationCenter::Default().Post("MSG_HQ_PAGEDOWN");
    loop.Loop().RunPending();
    EXPECT_EQ(Journal().size(), nAsked);
    EXPECT_EQ(tables[0]->multiStockItems()->startIndex(), 0);
    for (auto& table : tables)
        table->View()->RemoveFromSuperview();
}

TEST_F(TableTest, ZonesWithoutRankingRequestOrFile) {
    StartPeer(Market(2));
    // A zone the file lacks: a table without a zone, which asks nothing.
    Show("no_such_zone");
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(Table()->cellData(), nullptr);
    Tick(5);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Table()->emptyLabel()->alpha(), 0) << "no text before an answer";
    // No zones at all: no table.
    CValue item = Dict({{qimitem::kType, T("HQMG")}, {qimitem::kItemID, T("X")}});
    tk::TRef<tk::CViewController> made = shell->CreatePage(item, CValue());
    auto* pBare = dynamic_cast<QimMGViewController*>(made.get());
    ASSERT_NE(pBare, nullptr);
    pBare->View();
    EXPECT_EQ(pBare->m_multiStockView(), nullptr);
}

}  // namespace
