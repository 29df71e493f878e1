// The watch panel made by the shell's factory for an "Observe" item over the
// shipped zone file, shown in a headless window: which children become
// sections and with which column layouts, the stacked layout, expanding and
// folding by the sections' buttons, and the one selection across sections
// with quote_peer answering the sections' ranking requests on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/lists/ListsFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimObserveViewController.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageItem.h"

using platform::CValue;

namespace {

constexpr double kWidth = 800;
constexpr double kHeight = 400;  // less than three sections: the panel scrolls

// A child item of the panel; no zones when zone is null, an empty zone list
// when it is "".
CValue Child(const std::string& title, const char* pszZone) {
    CValue child = Dict({{qimitem::kType, T("HQMG")}, {qimitem::kTitle, T(title)}});
    if (pszZone != nullptr) {
        CValue zones = CValue::Array();
        if (*pszZone != '\0') zones.Append(T(pszZone));
        child.Set(qimitem::kZones, zones);
    }
    return child;
}

// n securities of both A lists, 600100 on, falling in price.
std::string ObserveMarket(int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) {
        lines += "list 1 " + std::to_string(600100 + i) + " name=观察" + std::to_string(i) +
                 " CLOSE=10 NOW=" + std::to_string(11 - 0.1 * i) + "\n";
    }
    return lines;
}

int RowsAsked(const peer::JournalEntry& e) {
    int16_t n = 0;
    std::memcpy(&n, e.body.data() + 21, 2);
    return n;
}

class ObserveTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        QimMacCore::QimMacCore_Init(shell.get(), CValue());
    }
    void TearDown() override {
        if (page) page->View()->RemoveFromSuperview();
        page = nullptr;
        ListsTest::TearDown();
    }

    // The panel of the children, filling the window.
    void Show(const std::vector<CValue>& children) {
        CValue item = Dict({{qimitem::kType, T("Observe")}, {qimitem::kItemID, T("OBSERVE_T")}});
        CValue list = CValue::Array();
        for (const CValue& child : children)
            list.Append(child);
        item.Set(qimitem::kChildItems, list);
        tk::TRef<tk::CViewController> made = shell->CreatePage(item, CValue());
        page =
            tk::TRef<QimObserveViewController>(dynamic_cast<QimObserveViewController*>(made.get()));
        ASSERT_TRUE(page) << "no watch panel for an Observe item";
        page->setVcdelegate(&container);
        page->View()->SetFrame(tk::CRect(0, 0, kWidth, kHeight));
        window->ContentView()->AddSubview(page->View());
    }
    // Three sections of the shipped zones, with a child without zones and
    // one whose zone the file lacks among them.
    void ShowFive() {
        Show({Child("涨幅榜", "hs_gg_zfb"), Child("空", ""), Child("5分钟跌速", "hs_gg_5fzdsb"),
              Child("缺", "hs_gg_none"), Child("量比", "hs_gg_lbb")});
    }
    QimObserveCellView* Cell(size_t i) { return page->m_viewarr()[i].get(); }
    QimMultiStockViewController* Table(size_t i) { return Cell(i)->stockView(); }
    // Waits until every section's table has its answer.
    bool AwaitSections() {
        return Await([&] {
            for (const auto& pCell : page->m_viewarr()) {
                if (pCell->Superview() == nullptr) continue;
                QimMultiStockViewController* p = pCell->stockView();
                if (p->m_bfetchflag || !p->multiStockItems()->m_bsysfetchedflag()) return false;
            }
            return true;
        });
    }
    // The sections' refresh: each asks again and selects its row when it
    // may (the table selects at a fetch, over the rows it holds).
    bool Refresh() {
        const size_t n = Journal().size();
        Tick(static_cast<double>(
            QimCore::sharedInstanceios(shell.get())->GetCustomSetting()->nHQReflushTime()));
        return AwaitJournal(n + page->m_viewarr().size()) && AwaitSections();
    }
    void Click(tk::CView* pView, const tk::CRect& r) {
        const tk::CRect w = pView->ConvertRectToView(r, nullptr);
        window.Host().MouseDown({w.X() + 20, w.MidY()});
        window.Host().MouseUp({w.X() + 20, w.MidY()});
        loop.Loop().RunPending();
    }
    void PressButton(size_t i) { PressCellButton(Cell(i)); }
    void PressCellButton(QimObserveCellView* pCell) {
        QimFlatButton* pButton = pCell->rightButton();
        const tk::CRect w = pButton->ConvertRectToView(pButton->Bounds(), nullptr);
        window.Host().MouseDown({w.MidX(), w.MidY()});
        window.Host().MouseUp({w.MidX(), w.MidY()});
        loop.Loop().RunPending();
    }
    void ClickRow(size_t i, int nRow) { ClickCellRow(Cell(i), nRow); }
    void ClickCellRow(QimObserveCellView* pCell, int nRow) {
        NSRightClickSelTableView* pTable = pCell->stockView()->tableView();
        Click(pTable, pTable->RectOfRow(nRow));
    }
    // The row shows the selection colour.
    bool Highlighted(size_t i, int nRow) {
        auto* pRow = dynamic_cast<TableRow*>(Table(i)->tableView()->RowViewAtRow(nRow, true));
        return pRow != nullptr && Table(i)->tableView()->IsRowSelected(nRow) && pRow->m_selcolor &&
               pRow->m_selcolor->a > 0;
    }
    std::vector<std::string> ColumnTitles(size_t i) {
        std::vector<std::string> titles;
        for (const auto& pColumn : Table(i)->tableView()->TableColumns())
            titles.push_back(pColumn->Title());
        return titles;
    }

    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{tk::CRect(0, 0, kWidth, kHeight)};
    PageContainer container;
    tk::TRef<QimObserveViewController> page;
};

TEST_F(ObserveTest, OneSectionPerChildWhoseZoneTheFileHas) {
    StartPeer(ObserveMarket(8));
    ShowFive();
    ASSERT_EQ(page->m_array().size(), 3u) << "no section without zones or without the zone";
    ASSERT_EQ(page->m_viewarr().size(), 3u);
    EXPECT_FALSE(page->m_bExtend());
    EXPECT_EQ(page->m_extendIndex(), -1);

    struct Section {
        const char* title;
        const char* layout;
        const char* sortCol;  // from the zone file
        std::vector<std::string> columns;
        bool bAutoSelect;
    };
    const Section sections[] = {
        {"涨幅榜", "AB_OB", "14", {"名称", "最新", "涨幅%"}, true},
        {"5分钟跌速", "AB_OB_ZS", "46", {"名称", "最新", "涨速%"}, false},
        {"量比", "AB_OB_LB", "35", {"名称", "最新", "量比"}, false},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(sections[i].title);
        const QimStockSectionCellPtr& zone = page->m_array()[i];
        EXPECT_EQ(zone->title(), sections[i].title);
        EXPECT_EQ(zone->name(), sections[i].layout);
        EXPECT_EQ(zone->showNum(), "6");
        EXPECT_EQ(zone->domain(), "4");
        EXPECT_EQ(zone->sortColID(), sections[i].sortCol);
        EXPECT_EQ(Table(i)->cellData(), zone) << "the table shows the section's record";
        EXPECT_EQ(ColumnTitles(i), sections[i].columns);
        EXPECT_EQ(Cell(i)->titleTextField()->StringValue(), sections[i].title);
        EXPECT_EQ(Cell(i)->rightButton()->Title(), "展开");
        EXPECT_EQ(Cell(i)->rightButton()->Tag(), static_cast<int>(i));
        EXPECT_EQ(Table(i)->m_bautoselflag, sections[i].bAutoSelect);
        EXPECT_TRUE(Table(i)->IsFixedSize());
        EXPECT_EQ(Table(i)->vcdelegate, &container);
        EXPECT_EQ(Table(i)->m_obdelegate, page.get());
        EXPECT_EQ(Cell(i)->Frame(), tk::CRect(0, 160.0 * i, kWidth, 160));
    }
    EXPECT_EQ(page->documentView()->Frame(), tk::CRect(0, 0, kWidth, 480));
    EXPECT_EQ(page->m_scrollview()->Frame(), tk::CRect(0, 0, kWidth, kHeight));

    // Each section asks for its six rows and shows them.
    ASSERT_TRUE(AwaitJournal(3));
    ASSERT_TRUE(AwaitSections());
    for (const peer::JournalEntry& e : Journal()) {
        EXPECT_EQ(ReqIndexOf(e), 4652);
        EXPECT_EQ(RowsAsked(e), 6);
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Table(i)->tableView()->NumberOfRows(), 6);
    ASSERT_TRUE(Refresh());
    EXPECT_TRUE(Highlighted(0, 0)) << "the first section selects its first row";
    for (size_t i : {1, 2})
        EXPECT_FALSE(Highlighted(i, 0)) << i;
}

TEST_F(ObserveTest, EveryChildWithoutASectionOrNoZoneFile) {
    {
        // The shipped file without the zones: nothing to show, nothing asked.
        const HomeFile file("config/hqzoneinfo2.xml", "");
        StartPeer(ObserveMarket(2));
        ShowFive();
        EXPECT_TRUE(page->m_array().empty());
        EXPECT_TRUE(page->m_viewarr().empty());
        EXPECT_EQ(page->documentView()->Frame().Height(), 0);
        Tick(5);
        EXPECT_TRUE(Journal().empty());
    }
    page->View()->RemoveFromSuperview();
    Show({Child("空", nullptr), Child("缺", "hs_gg_none")});
    EXPECT_TRUE(page->m_array().empty());
}

TEST_F(ObserveTest, SectionsAreRankingsWhateverTheFileSays) {
    // A zone the file gives another list kind: the section still ranks.
    const HomeFile file("config/hqzoneinfo2.xml",
                        "<ProfileOfSystem><Zone ID=\"hs_gg_5fzzsb\" ColType=\"QIM_HISTORY_STOCK\" "
                        "Domain=\"4\" HostType=\"0\" SortColID=\"46\" SortType=\"1\" "
                        "shownum=\"30\"/><Zone ID=\"x_other\" ColType=\"QIM_XGSG_STOCK\" "
                        "Domain=\"4\"/></ProfileOfSystem>");
    StartPeer(ObserveMarket(3));
    Show({Child("5分钟涨速", "hs_gg_5fzzsb"), Child("其他", "x_other")});
    ASSERT_EQ(page->m_array().size(), 2u);
    EXPECT_EQ(page->m_array()[0]->name(), "AB_OB_ZS");
    EXPECT_EQ(page->m_array()[1]->name(), "AB_OB");
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(Table(i)->multiStockItems()->nStockType(), 0) << "a ranking list";
    ASSERT_TRUE(AwaitJournal(2));
    EXPECT_EQ(ReqIndexOf(Journal()[0]), 4652);
}

TEST_F(ObserveTest, ExpandsOneSectionAndFoldsBack) {
    StartPeer(ObserveMarket(30));
    ShowFive();
    ASSERT_TRUE(AwaitJournal(3));
    ASSERT_TRUE(AwaitSections());
    page->m_scrollview()->ContentView()->ScrollToPoint({0, 80});
    ASSERT_EQ(page->m_scrollview()->DocumentVisibleRect().Y(), 80);

    PressButton(1);
    EXPECT_TRUE(page->m_bExtend());
    EXPECT_EQ(page->m_extendIndex(), 1);
    EXPECT_EQ(page->m_scrollview()->DocumentVisibleRect().Y(), 0) << "back to the top";
    EXPECT_EQ(Cell(1)->Superview(), page->documentView());
    EXPECT_EQ(Cell(1)->Frame(), tk::CRect(0, 0, kWidth, 480)) << "the whole document";
    EXPECT_EQ(Cell(1)->rightButton()->Title(), "折叠");
    EXPECT_EQ(Cell(1)->Alpha(), 1);
    EXPECT_TRUE(Table(1)->m_bautoselflag);
    for (size_t i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Cell(i)->Superview(), nullptr);
        EXPECT_EQ(Cell(i)->Alpha(), 0);
        EXPECT_FALSE(Table(i)->m_bautoselflag);
        EXPECT_EQ(Table(i)->refreshTimer(), nullptr) << "off screen: no refresh";
    }
    // The expanded table asks for as many rows as fit its section: the
    // table 480 - 24 + 2 high, less 10 and the margin of 10, rows of 26.
    const size_t nBefore = Journal().size();
    Tick(QimMultiStockViewController::kExpandDelay);
    ASSERT_TRUE(AwaitJournal(nBefore + 1));
    ASSERT_TRUE(AwaitSections());
    EXPECT_FALSE(Table(1)->IsFixedSize());
    EXPECT_EQ(RowsAsked(Journal().back()), 16);
    EXPECT_EQ(Table(1)->tableView()->NumberOfRows(), 16);

    PressButton(1);
    EXPECT_FALSE(page->m_bExtend());
    EXPECT_EQ(page->m_extendIndex(), -1);
    const auto& subviews = page->documentView()->Subviews();
    ASSERT_EQ(subviews.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(subviews[i].get(), Cell(i)) << "in their former order";
        EXPECT_EQ(Cell(i)->Frame(), tk::CRect(0, 160.0 * i, kWidth, 160));
        EXPECT_EQ(Cell(i)->Alpha(), 1);
        EXPECT_EQ(Cell(i)->rightButton()->Title(), "展开");
        EXPECT_TRUE(Table(i)->IsFixedSize());
    }
    Tick(QimMultiStockViewController::kExpandDelay);
    ASSERT_TRUE(AwaitSections());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Table(i)->tableView()->NumberOfRows(), 6);
    EXPECT_NE(Table(0)->refreshTimer(), nullptr) << "back on screen, refreshing";

    // Expanding the last section of three and folding it again.
    PressButton(2);
    EXPECT_EQ(page->m_extendIndex(), 2);
    EXPECT_EQ(Cell(0)->Superview(), nullptr);
    EXPECT_EQ(Cell(2)->Frame(), tk::CRect(0, 0, kWidth, 480));
    PressButton(2);
    EXPECT_EQ(page->documentView()->Subviews().size(), 3u);
    EXPECT_EQ(page->documentView()->Subviews()[0].get(), Cell(0));

    // Only the sections' buttons expand.
    auto stray = tk::MakeRef<QimFlatButton>();
    stray->SetTag(0);
    page->btnExtendClick(stray.get());
    page->btnExtendClick(nullptr);
    EXPECT_FALSE(page->m_bExtend());
}

TEST_F(ObserveTest, ClickInOneSectionClearsTheOthersSelection) {
    StartPeer(ObserveMarket(8));
    ShowFive();
    ASSERT_TRUE(AwaitJournal(3));
    ASSERT_TRUE(AwaitSections());
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(Highlighted(0, 0));

    // The third section is below the window until the panel scrolls.
    page->m_scrollview()->ContentView()->ScrollToPoint({0, 80});
    ClickRow(2, 3);
    EXPECT_TRUE(Table(2)->m_bautoselflag);
    EXPECT_EQ(Table(2)->selectRow, 3);
    EXPECT_TRUE(Highlighted(2, 3));
    EXPECT_FALSE(Table(0)->m_bautoselflag) << "section 1 drops its selection";
    EXPECT_FALSE(Highlighted(0, 0)) << "and is redrawn without it";
    EXPECT_FALSE(Table(1)->m_bautoselflag);
    ASSERT_FALSE(container.messages.empty());
    const CValue& last = container.messages.back();
    EXPECT_EQ(last.Get("MSGTYPE").AsText(), "GGVIEW");
    EXPECT_EQ(last.Get("PARAM0").Get("ZQCODE").AsText(),
              Table(2)->multiStockItems()->array()[3].Get("ZQCODE").AsText());

    // Back to the first section: the third drops its selection in turn.
    page->m_scrollview()->ContentView()->ScrollToPoint({0, 0});
    ClickRow(0, 1);
    EXPECT_TRUE(Highlighted(0, 1));
    EXPECT_FALSE(Table(2)->m_bautoselflag);
    EXPECT_FALSE(Highlighted(2, 3));
}

TEST_F(ObserveTest, SectionsOutlivingThePanelReachItNoMore) {
    StartPeer(ObserveMarket(8));
    ShowFive();
    ASSERT_TRUE(AwaitJournal(3));
    ASSERT_TRUE(AwaitSections());
    // The window still holds the panel's view and with it the sections.
    tk::TRef<tk::CView> view(page->View());
    tk::TRef<QimObserveCellView> first(Cell(0));
    page = nullptr;
    EXPECT_EQ(first->stockView()->m_obdelegate, nullptr);
    ClickCellRow(first.get(), 1);
    EXPECT_EQ(first->stockView()->selectRow, 1);
    PressCellButton(first.get());
    EXPECT_EQ(first->rightButton()->Title(), "展开") << "nothing expands";
    view->RemoveFromSuperview();
}

}  // namespace
