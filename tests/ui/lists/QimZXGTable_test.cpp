// The own-stock page and table on the real bridge and own-stock store of a
// scratch home, with quote_peer on 127.0.0.1 answering the quotes, in a
// headless window: the page the class table makes for "ZXG" filled with
// the group bar and a real table per store group, their rows and
// add-record columns from the side file, the restore replacing the bar;
// and the table's editing
// through its menu, sheets and drag operations, every change read back
// from the store and the side files (by plistlib).
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/Pasteboard.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/config/PlistlibRun.h"
#include "tests/ui/lists/ListsFixture.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"
#include "ui/config/ConfigValues.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/lists/QimZXGTableViewController.h"
#include "ui/lists/QimZXGViewController.h"
#include "ui/lists/RegisterListsClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

using platform::CValue;

// Expected colours are looked up in the shared colour set at run time, so the checks hold no
// colour values of their own.
tk::CColor Colour(const char* pszItem, const char* pszAttr) {
    return QimColorSet::sharedInstance().GetColor(pszItem, pszAttr);
}

// Fixture for a single table (table, set by ShowTable or by the test) or a whole page (page).
// Store requests go through m_services, the quotes come from the peer script given to StartHub,
// and mouse input goes in through the window's host.
class ZxgTableTest : public HubQuoteTest {
protected:
    void SetUp() override {
        HubQuoteTest::SetUp();
        // With this wall time an add made through the menus is recorded under 20260615, which the
        // copy test looks for in the side file.
        m_wall.nWall = 1781488800;
    }
    void TearDown() override {
        // The controllers were built with m_services and hold a raw pointer to container. They are
        // taken off the window and released here, before the base fixture is torn down and before
        // container, the last member and so the first destroyed, goes away.
        if (table) table->View()->RemoveFromSuperview();
        table = nullptr;
        if (page) page->View()->RemoveFromSuperview();
        page = nullptr;
        HubQuoteTest::TearDown();
    }

    CValue Op(const std::string& type, const std::string& group, const CValue& extra = CValue()) {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text(type));
        req.Set("GroupName", CValue::Text(group));
        // A call without extra passes a default-made value, which this test skips, so the request
        // then carries MSGTYPE and GroupName alone.
        if (extra.IsDictionary()) {
            for (size_t i = 0; i < extra.Count(); ++i)
                req.Set(extra.KeyAt(i), extra.ValueAt(i));
        }
        return m_services->OperateZXG(req);
    }
    // Replaces a group's whole list in the given order. The store takes an array of [market, code]
    // pairs, so {"600000"} becomes [[1, "600000"]]; the market is fixed at 1 here. Add records are
    // not made: a test that needs them writes them with SaveSideFile or AddZxgDict.
    void StoreGroup(const std::string& group, const std::vector<std::string>& codes) {
        CValue pairs = CValue::Array();
        for (const std::string& code : codes) {
            CValue pair = CValue::Array();
            pair.Append(CValue::Integer(1));
            pair.Append(CValue::Text(code));
            pairs.Append(pair);
        }
        CValue extra = CValue::Dictionary();
        extra.Set("SECUARR", pairs);
        Op("SetAllZXG", group, extra);
    }
    // Reads the codes back in store order. Each entry is a [market, code] pair and the market is
    // dropped, so a check of the market needs another source, such as the .blk file.
    std::vector<std::string> Stored(const std::string& group) {
        const CValue list = Op("GetAllZXG", group);
        std::vector<std::string> codes;
        for (size_t i = 0; i < list.Count(); ++i)
            codes.push_back(list.At(i).At(1).AsText());
        return codes;
    }
    // Creates a group by its display name and returns its storage key, which the other requests
    // need. In the CreateGroup request "GroupName" is the display name, while in the GetAllGroup
    // answer it is the key and "Name" holds the display name. An empty result means the group was
    // not found.
    std::string MakeGroup(const std::string& name) {
        EXPECT_TRUE(Op("CreateGroup", name).AsBool());
        const CValue groups = Op("GetAllGroup", "");
        for (size_t i = 0; i < groups.Count(); ++i) {
            if (groups.At(i).Get("Name").AsText() == name)
                return groups.At(i).Get("GroupName").AsText();
        }
        return {};
    }
    // The group's add records as text, one "key=date|price" line each, with the market in front of
    // the code in the key: 600000 of market 1 is "1600000=...".
    std::string SideFile(const std::string& group) {
        return plistlibrun::ShowTextDict(m_services->GetZxgPath() +
                                         QimZXGManager::SideFileName(group));
    }
    // The table of the group on screen, its first answer in.
    void ShowTable(const std::string& group, const std::string& title) {
        table = tk::MakeRef<QimZXGTableViewController>(m_services.get(), group, false, title);
        table->vcdelegate = &container;
        table->View()->SetFrame(tk::CRect(0, 0, 1000, 600));
        window->ContentView()->AddSubview(table->View());
        // The "+" row counts as a row, so more than one row means at least one security is listed.
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(RunUntil([&] { return Table()->NumberOfRows() > 1 || Journal().empty(); }));
        RunFor(0.1);
    }
    NSRightClickSelTableView* Table() { return table->tableView(); }
    // Selects from code, without the mouse events that ClickRow sends.
    void Select(int nRow) { Table()->SelectRowIndexes(tk::CIndexSet(nRow), false); }
    // Asks for the menu anew on each call, for the table's current selectRow, so the entries
    // follow the groups and the selection of that moment. With sub it goes one level down, as in
    // "复制到" and then "other".
    tk::CMenuItem* Item(const std::string& title, const std::string& sub = "") {
        tk::CMenu* pMenu = table->menuWithRow(table->selectRow);
        tk::CMenuItem* pItem = pMenu->ItemWithTitle(title);
        if (pItem != nullptr && !sub.empty()) pItem = pItem->Submenu()->ItemWithTitle(sub);
        EXPECT_NE(pItem, nullptr) << title << " " << sub;
        return pItem;
    }
    // Finds a column by the start of its title, because sorting adds an arrow: "涨幅" finds "涨幅%" as
    // well as "涨幅%↓". The first match wins, so pass a text that no earlier column starts with.
    // With no match the test is marked failed and -1 comes back.
    int Column(const std::string& title) {
        const auto& columns = Table()->TableColumns();
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i]->Title().rfind(title, 0) == 0) return static_cast<int>(i);
        }
        ADD_FAILURE() << "no column " << title;
        return -1;
    }
    // Presses the middle of the column's header. The rectangle is converted from the header view
    // to window coordinates, which is what the host's mouse calls take, and the short run lets the
    // press be handled.
    void ClickHeader(const std::string& title) {
        tk::CTableHeaderView* pHeader = Table()->HeaderView();
        const tk::CRect r =
            pHeader->ConvertRectToView(pHeader->HeaderRectOfColumn(Column(title)), nullptr);
        window.Host().MouseDown({r.MidX(), r.MidY()});
        window.Host().MouseUp({r.MidX(), r.MidY()});
        RunFor(0.05);
    }
    // A real press and release in the middle of the row's height, at a fixed x of 150. It may be
    // aimed at the "+" row too, which is the row after the last security.
    void ClickRow(int nRow) {
        const tk::CRect r = Table()->ConvertRectToView(Table()->RectOfRow(nRow), nullptr);
        window.Host().MouseDown({150, r.MidY()});
        window.Host().MouseUp({150, r.MidY()});
        RunFor(0.05);
    }
    // Presses on a row, drags to just below the top of another and lets go.
    void DragRow(int nFrom, int nTo) {
        const tk::CRect from = Table()->ConvertRectToView(Table()->RectOfRow(nFrom), nullptr);
        // In the table's own coordinates: just below the row's top edge.
        const tk::CRect row = Table()->RectOfRow(nTo);
        // Two points below the top edge lies in the upper part of row nTo, so letting go there
        // drops above that row and not after it.
        const double y =
            Table()->ConvertPointToView(tk::CPoint{row.MidX(), row.Y() + 2}, nullptr).y;
        window.Host().MouseDown({150, from.MidY()});
        window.Host().MouseDragged({150, (from.MidY() + y) / 2});
        window.Host().MouseDragged({150, y});
        window.Host().MouseUp({150, y});
        RunFor(0.05);
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (const auto& c : Table()->TableColumns())
            titles.push_back(c->Title());
        return titles;
    }
    // Null when the view in that place is no label, so a test that expects an empty place can
    // compare with nullptr.
    NSLabelEx* Cell(const std::string& title, int nRow) {
        return dynamic_cast<NSLabelEx*>(Table()->ViewAtColumn(Column(title), nRow, true));
    }

    // The order of these members matters: the headless scope and the text measurer have to exist
    // before the window is made, and they outlive it because members are destroyed in reverse.
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{tk::CRect(0, 0, 1000, 600)};
    tk::TRef<QimZXGTableViewController> table;
    tk::TRef<QimMacBaseViewController> page;
    PageContainer container;
};

// Script lines for the peer, one quote per code in market 1, such as "list 1 600000 name=股0
// CLOSE=10 NOW=10.5". Each security is thus 5 % up on its close.
std::string Lines(const std::vector<std::string>& codes) {
    std::string lines;
    for (size_t i = 0; i < codes.size(); ++i)
        lines += "list 1 " + codes[i] + " name=股" + std::to_string(i) + " CLOSE=10 NOW=10.5\n";
    return lines;
}

// In ascending order, so the list read backwards is what sorting by code in descending order must
// give.
const std::vector<std::string> kFive = {"600000", "600001", "600002", "600003", "600004"};

// One page is followed from the class table through the first group, the second group and a
// restore; then two more pages are made from the same init with other item ids, which select the
// stock-page layout and the speed test.
TEST_F(ZxgTableTest, PageOfTheClassTableShowsTheGroupBarAndIsRebuiltOnRestore) {
    StartHub(Lines(kFive));
    RegisterListsClasses();
    // Both classes have to be registered for real: the page itself, and the table page that the
    // group bar makes for each group.
    ASSERT_FALSE(QimPageClassTable::Shared().IsPlaceholder(QimZXGViewController::kClassName));
    ASSERT_FALSE(QimPageClassTable::Shared().IsPlaceholder(QimZXGGroupView::kTablePageClass));
    StoreGroup("zxg", {"600000", "600001", "600002"});
    const std::string longKey = MakeGroup("长线");
    ASSERT_FALSE(longKey.empty());
    StoreGroup(longKey, {"600003", "600004"});
    // Add records: a price the change is taken from, a price of 0, one
    // that is no number.
    CValue dates = CValue::Dictionary();
    // From this record the change is (10.50 - 10.00) / 10.00 = 5.00 %, the value checked below.
    dates.Set("1600000", CValue::Text("20200101|10.00"));
    dates.Set("1600001", CValue::Text("20200102|0.00"));
    dates.Set("1600002", CValue::Text("20200103|abc"));
    // Written before the page is made, so the records are there when the default group's table
    // first reads its side file.
    ASSERT_TRUE(QimZXGManager::SaveSideFile(
        m_services->GetZxgPath() + QimZXGManager::SideFileName("zxg"), dates));

    QimPageInit init;
    init.sdk = m_services.get();
    init.item = CValue::Dictionary();
    init.item.Set(qimitem::kType, CValue::Text("ZXG"));
    init.item.Set(qimitem::kItemID, CValue::Text("ZXG_MAIN"));
    page = QimPageClassTable::Shared().Create(QimZXGViewController::kClassName, init);
    auto* pPage = dynamic_cast<QimZXGViewController*>(page.get());
    ASSERT_NE(pPage, nullptr);
    // Set before View() is first asked for. The loop over vcArray below checks that this same
    // delegate has reached each table of the bar.
    page->setVcdelegate(&container);
    page->View()->SetFrame(tk::CRect(0, 0, 1000, 600));
    window->ContentView()->AddSubview(page->View());
    ASSERT_TRUE(pPage->groupView());
    QimZXGGroupView* pGroupView = pPage->groupView();
    ASSERT_EQ(pGroupView->Superview(), page->View());
    // The group bar: the default group and the store's group, each with a
    // real table of its own.
    EXPECT_EQ(pGroupView->segmentControl()->titles(), (std::vector<std::string>{"自选股", "长线"}));
    ASSERT_EQ(pGroupView->vcArray().size(), 2u);
    std::vector<std::string> keys;
    for (const auto& p : pGroupView->vcArray()) {
        auto* pTable = dynamic_cast<QimZXGTableViewController*>(p.get());
        ASSERT_NE(pTable, nullptr);
        EXPECT_FALSE(pTable->m_bxtcsflag);
        EXPECT_EQ(pTable->vcdelegate, &container);
        keys.push_back(pTable->groupName);
    }
    // The tables carry storage keys, not the titles shown in the bar: the default group is "zxg"
    // and the other one has the key the store gave it.
    EXPECT_EQ(keys, (std::vector<std::string>{"zxg", longKey}));

    // The default group's table inside, its first answer in.
    auto findTable = [&]() -> NSRightClickSelTableView* {
        // Searches the view tree with an explicit stack and returns the first table met. It starts
        // from whatever page holds at the time of the call, so after page is given another
        // controller further down it searches that one.
        std::vector<tk::CView*> todo = {page->View()};
        while (!todo.empty()) {
            tk::CView* p = todo.back();
            todo.pop_back();
            if (auto* t = dynamic_cast<NSRightClickSelTableView*>(p)) return t;
            for (const auto& sub : p->Subviews())
                todo.push_back(sub.get());
        }
        return nullptr;
    };
    // Three securities and the "+" row make 4 rows, and a journal entry shows that a request has
    // reached the peer. The table may not be in the tree on the first rounds, hence the null test.
    ASSERT_TRUE(RunUntil([&] {
        NSRightClickSelTableView* t = findTable();
        return t != nullptr && t->NumberOfRows() == 4 && !Journal().empty();
    }));
    RunFor(0.1);
    NSRightClickSelTableView* pTable = findTable();
    // Does the work of Cell() for a table inside a page; the fixture's own table member is not set
    // in this test.
    auto cell = [&](const std::string& title, int nRow) {
        const auto& columns = pTable->TableColumns();
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i]->Title().rfind(title, 0) == 0)
                return dynamic_cast<NSLabelEx*>(
                    pTable->ViewAtColumn(static_cast<int>(i), nRow, true));
        }
        return static_cast<NSLabelEx*>(nullptr);
    };
    ASSERT_NE(cell("名称", 0), nullptr);
    EXPECT_EQ(cell("名称", 0)->text(), "股0");
    EXPECT_EQ(cell("最新", 0)->text(), "10.50");
    EXPECT_EQ(cell("自选日", 0)->text(), "20200101");
    EXPECT_EQ(cell("自选价格", 0)->text(), "10.00");
    // The latest price 10.50 against the add price 10.00 of the side file gives 5.00, a rise, so
    // the text takes the Up colour.
    EXPECT_EQ(cell("自选收益", 0)->text(), "5.00");
    EXPECT_EQ(cell("自选收益", 0)->getTextColor(), Colour("Default", "Up"));
    // An add price of 0 or no number: no change.
    EXPECT_EQ(cell("自选价格", 1)->text(), "0.00");
    EXPECT_EQ(cell("自选收益", 1)->text(), "");
    EXPECT_EQ(cell("自选收益", 2)->text(), "");
    // The "+" row.
    auto* pPlus = dynamic_cast<NSLabelEx*>(pTable->ViewAtColumn(0, 3, true));
    ASSERT_NE(pPlus, nullptr);
    EXPECT_EQ(pPlus->text(), "+");
    // The "+" label stands in the first column alone; the next cell of that row holds no label.
    EXPECT_EQ(dynamic_cast<NSLabelEx*>(pTable->ViewAtColumn(1, 3, true)), nullptr);
    EXPECT_FALSE(pPage->IsSpeedTest());

    // The second group's page: its own rows from the peer.
    pGroupView->segmentControlClick(nullptr, 1);
    auto* pLong = dynamic_cast<QimZXGTableViewController*>(pGroupView->vcArray()[1].get());
    // Two securities and the "+" row make 3 rows. The list is there before its quotes, so the wait
    // also asks for a NOW value in the first row.
    ASSERT_TRUE(RunUntil([&] {
        return pLong->IsOnScreen() && pLong->tableView()->NumberOfRows() == 3 &&
               pLong->zxgItems()->array().size() == 2 &&
               pLong->zxgItems()->array()[0].Get("NOW").Kind() != platform::ValueKind::kNull;
    }));
    RunFor(0.1);
    auto* pName = dynamic_cast<NSLabelEx*>(pLong->tableView()->ViewAtColumn(
        pLong->tableView()->ColumnWithIdentifier("Column0"), 0, true));
    ASSERT_NE(pName, nullptr);
    EXPECT_FALSE(pName->text().empty());

    // A restore: a new group view in place of the old one.
    const tk::TRef<QimZXGGroupView> oldBar(pGroupView);
    // The post is handled before it returns, so the new bar can be checked at once. oldBar keeps
    // the old view alive meanwhile: pGroupView stays usable, and the new view cannot land on the
    // old address, which would spoil the comparison.
    tk::CNotificationCenter::Default().Post(QimZXGViewController::kRestoreNotification);
    ASSERT_TRUE(pPage->groupView());
    EXPECT_NE(pPage->groupView(), pGroupView);
    EXPECT_EQ(pPage->groupView()->Superview(), page->View());
    EXPECT_EQ(pGroupView->Superview(), nullptr);
    ASSERT_EQ(pPage->groupView()->vcArray().size(), 2u);
    EXPECT_NE(pPage->groupView()->vcArray()[0].get(), pGroupView->vcArray()[0].get());
    // The new bar takes the place of the old one; with both left in the page there would be two
    // subviews.
    EXPECT_EQ(page->View()->Subviews().size(), 1u);

    // Inside a stock page: the stock-page layout at fixed widths.
    init.item.Set(qimitem::kItemID, CValue::Text("ZXG_GG"));
    tk::TRef<QimMacBaseViewController> inStock =
        QimPageClassTable::Shared().Create(QimZXGViewController::kClassName, init);
    // The flag is set before the view is first asked for, so the layout is chosen with it in
    // place.
    inStock->setM_bgggnflag(true);
    inStock->View()->SetFrame(tk::CRect(0, 0, 1000, 600));
    page->View()->RemoveFromSuperview();
    window->ContentView()->AddSubview(inStock->View());
    // From here page holds the stock-page variant: findTable searches it and TearDown removes it.
    // The first page may be destroyed by this assignment, so pPage must not be used any more.
    page = inStock;
    ASSERT_TRUE(RunUntil([&] {
        NSRightClickSelTableView* t = findTable();
        return t != nullptr && t->NumberOfColumns() > 0;
    }));
    std::vector<double> widths;
    for (const auto& c : findTable()->TableColumns())
        widths.push_back(c->Width());
    // Five columns, the first 130 wide and the rest 80.
    EXPECT_EQ(widths, (std::vector<double>{130, 80, 80, 80, 80}));

    // The speed-test item ignores restores.
    init.item.Set(qimitem::kItemID, CValue::Text("XTCSCOMBO"));
    tk::TRef<QimMacBaseViewController> speed =
        QimPageClassTable::Shared().Create(QimZXGViewController::kClassName, init);
    auto* pSpeed = dynamic_cast<QimZXGViewController*>(speed.get());
    ASSERT_NE(pSpeed, nullptr);
    // Asking for the view is enough here; this page is never put into the window or given a
    // delegate.
    speed->View();
    EXPECT_TRUE(pSpeed->IsSpeedTest());
    const QimZXGGroupView* pOld = pSpeed->groupView();
    tk::CNotificationCenter::Default().Post(QimZXGViewController::kRestoreNotification);
    // The same address before and after the post shows that the bar was left in place and not made
    // anew.
    EXPECT_EQ(pSpeed->groupView(), pOld);
}

// A new user: the local own-stock list seeds the store's default group
// once, so the tab first shows the two indices with their quotes. A list
// the user emptied stays empty when the bar is made again; a list the
// store already holds is left as it is (the case above).
TEST_F(ZxgTableTest, ANewUsersTabStartsWithTheTwoIndices) {
    StartHub(
        "list 1 999999 name=上证指数 CLOSE=3000 NOW=3030\n"
        "list 0 399001 name=深证成指 CLOSE=10000 NOW=9900\n");
    RegisterListsClasses();
    // The program's hub, whose local own-stock list the seed is.
    struct HubScope {
        explicit HubScope(IConfigServices* p) { IConfigServices::SetHub(p); }
        // Resets the global hub pointer on any way out of the test, including the early return of
        // a failed ASSERT, so no later test finds a pointer to a hub that is gone.
        ~HubScope() { IConfigServices::SetHub(nullptr); }
    } hub(m_hub.get());
    // The two conditions for seeding: the local list is there and the store has no file for the
    // default group yet. If either failed, the rows checked below would prove nothing about a new
    // user.
    ASSERT_TRUE(std::filesystem::exists(QimUtil::GetUnZipPath() + "zxg_local.plist"));
    const std::string folder = m_services->GetZxgPath();
    ASSERT_FALSE(std::filesystem::exists(folder + "zxg.blk"));

    QimPageInit init;
    init.sdk = m_services.get();
    init.item = CValue::Dictionary();
    init.item.Set(qimitem::kType, CValue::Text("ZXG"));
    init.item.Set(qimitem::kItemID, CValue::Text("ZXG_MAIN"));
    page = QimPageClassTable::Shared().Create(QimZXGViewController::kClassName, init);
    auto* pPage = dynamic_cast<QimZXGViewController*>(page.get());
    ASSERT_NE(pPage, nullptr);
    page->setVcdelegate(&container);
    page->View()->SetFrame(tk::CRect(0, 0, 1000, 600));
    window->ContentView()->AddSubview(page->View());
    ASSERT_TRUE(pPage->groupView());
    auto defaultTable = [&] {
        return dynamic_cast<QimZXGTableViewController*>(pPage->groupView()->vcArray().at(0).get());
    };
    ASSERT_NE(defaultTable(), nullptr);
    EXPECT_EQ(defaultTable()->groupName, "zxg");
    // The store's list, written as the store writes its lists.
    EXPECT_EQ(Stored("zxg"), (std::vector<std::string>{"999999", "399001"}));
    // Each line is the market, the code and a CR LF: market 1 and 999999 give "1999999", market 0
    // and 399001 give "0399001". This also checks the markets, which Stored() leaves out.
    EXPECT_EQ(qimcfg::ReadFileText(folder + "zxg.blk").value_or(""), "1999999\r\n0399001\r\n");
    // The rows: markets and channels of the two indices, quotes from the
    // peer.
    ASSERT_TRUE(RunUntil([&] {
        // The rows exist before their quotes do, so the wait asks for a NOW value in the second
        // row too.
        const auto& rows = defaultTable()->zxgItems()->array();
        return rows.size() == 2 && rows[1].Get("NOW").Kind() != platform::ValueKind::kNull;
    }));
    const auto& rows = defaultTable()->zxgItems()->array();
    EXPECT_EQ(rows[0].Get("ZQCODE").AsText(), "999999");
    EXPECT_EQ(rows[0].Get("ZQSETCODE").AsInteger(), 1);
    EXPECT_EQ(rows[0].Get("TARGET").AsInteger(), 0);
    EXPECT_EQ(rows[0].Get("ZQNAME").AsText(), "上证指数");
    EXPECT_EQ(rows[1].Get("ZQCODE").AsText(), "399001");
    EXPECT_EQ(rows[1].Get("ZQSETCODE").AsInteger(), 0);
    EXPECT_EQ(rows[1].Get("ZQNAME").AsText(), "深证成指");

    // Emptied by the user, then the bar made anew: nothing comes back.
    Op("DelAllZXG", "zxg");
    // The bar is replaced during this call. defaultTable() looks the table up again each time,
    // whereas the rows reference taken above belongs to the old table and must not be used after
    // this.
    tk::CNotificationCenter::Default().Post(QimZXGViewController::kRestoreNotification);
    ASSERT_NE(defaultTable(), nullptr);
    EXPECT_TRUE(defaultTable()->zxgItems()->array().empty());
    EXPECT_TRUE(Stored("zxg").empty());
}

// Presses on one header go round three states: descending, ascending and the stored order again.
// The selection checks that follow rely on the order the last header press leaves, descending by
// code.
TEST_F(ZxgTableTest, HeaderSortingSelectionAndKeys) {
    // Changes of +1 %, -1 %, +3 %, 0 and +2 %.
    const double kNow[] = {10.1, 9.9, 10.3, 10, 10.2};
    std::string lines;
    for (size_t i = 0; i < kFive.size(); ++i)
        lines += "list 1 " + kFive[i] + " name=股" + std::to_string(i) +
                 " CLOSE=10 NOW=" + std::to_string(kNow[i]) + "\n";
    StartHub(lines);
    StoreGroup("zxg", kFive);
    std::vector<std::string> posted;
    // Collects the security code of each history report. The lambda writes to the local posted, so
    // the observer has to be removed before that list goes out of scope.
    tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_OPER_SYSTEM", nullptr,
        [&](const tk::CNotification& n) { posted.push_back(n.Text("ZQCODE")); });
    ShowTable("zxg", "自选股");
    auto codes = [&] {
        std::vector<std::string> out;
        // One row less than the table has, because the last is the "+" row and holds no security.
        for (int r = 0; r < Table()->NumberOfRows() - 1; ++r)
            out.push_back(Cell("代码", r)->text());
        return out;
    };
    auto title = [&](const std::string& t) { return Titles()[static_cast<size_t>(Column(t))]; };
    ASSERT_EQ(codes(), kFive);

    struct Step {
        const char* pszHeader;
        const char* pszTitle;  // the header's title after the press
        std::vector<std::string> order;
    };
    // Descending by change: 600002 (+3), 600004 (+2), 600000 (+1), 600003 (0), 600001 (-1). The
    // second press turns this round, the third gives back the stored order, and the fourth shows
    // that the round begins again.
    const std::vector<Step> steps = {
        {"涨幅", "涨幅%↓", {"600002", "600004", "600000", "600003", "600001"}},
        {"涨幅", "涨幅%↑", {"600001", "600003", "600000", "600004", "600002"}},
        {"涨幅", "涨幅%", kFive},
        {"涨幅", "涨幅%↓", {"600002", "600004", "600000", "600003", "600001"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszTitle);
        ClickHeader(step.pszHeader);
        // The arrow is there as soon as the press has been handled, while the rows may come later
        // and are waited for.
        EXPECT_EQ(title(step.pszHeader), step.pszTitle);
        ASSERT_TRUE(RunUntil([&] { return codes() == step.order; }));
    }
    // Another column starts descending; the first loses its arrow.
    ClickHeader("代码");
    EXPECT_EQ(title("代码"), "代码↓");
    EXPECT_EQ(title("涨幅"), "涨幅%");
    ASSERT_TRUE(RunUntil(
        [&] { return codes() == std::vector<std::string>(kFive.rbegin(), kFive.rend()); }));

    // A mouse selection: one page message and one history report, even
    // when the same row is chosen again.
    container.messages.clear();
    ClickRow(1);
    ClickRow(1);
    EXPECT_EQ(table->selectRow, 1);
    ASSERT_EQ(container.messages.size(), 1u);
    // In descending order by code row 1 holds 600003, so the message must name the security shown
    // in the row and not the one stored at that index, 600001.
    EXPECT_EQ(container.messages[0].Get("PARAM0").Get("ZQCODE").AsText(), "600003");
    EXPECT_EQ(posted, std::vector<std::string>{"600003"});
    // The "+" row is never selected.
    ClickRow(5);
    // Five securities fill rows 0 to 4, so the press on row 5 hits the "+" row and the selection
    // stays at 1.
    EXPECT_EQ(table->selectRow, 1);
    // Arrows: down to the last row, and no further.
    for (int i = 0; i < 5; ++i)
        tk::CNotificationCenter::Default().Post("MSG_HQ_ARROWDOWN");
    // From row 1 the five arrows go 2, 3, 4 and then stay at 4. That row holds 600000, the lowest
    // code.
    EXPECT_EQ(table->selectRow, 4);
    EXPECT_EQ(container.messages.back().Get("PARAM0").Get("ZQCODE").AsText(), "600000");
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

TEST_F(ZxgTableTest, AStoreChangeReloadsAndFindsTheSelectionAgain) {
    StartHub(Lines(kFive));
    StoreGroup("zxg", {"600000", "600001"});
    ShowTable("zxg", "自选股");
    ClickRow(1);
    ASSERT_EQ(table->selectRow, 1);
    // An add elsewhere (the store puts it first) reaches the table through
    // the change notification; the selected security is found again.
    ASSERT_TRUE(QimZXGManager::AddZXG(m_services.get(), "600002", 1, "", "zxg"));
    // Three securities and the "+" row.
    ASSERT_TRUE(RunUntil([&] { return Table()->NumberOfRows() == 4; }));
    // The list is now 600002, 600000, 600001, so the selected 600001 has moved from row 1 to row
    // 2. Keeping the row number would have selected 600000 instead.
    ASSERT_TRUE(RunUntil([&] { return table->selectRow == 2; }));
    EXPECT_EQ(Cell("代码", 2)->text(), "600001");
    EXPECT_EQ(Cell("代码", 0)->text(), "600002");
    // The selected security deleted elsewhere: row 0.
    QimZXGManager::deleteZXGFromGroup(m_services.get(), {"zxg"}, "600001", 1);
    // Posted by hand and without data, so the reload has to work without the group name or the
    // request that an add sends along.
    tk::CNotificationCenter::Default().Post(QimZXGManager::kChangeNotification);
    ASSERT_TRUE(RunUntil([&] { return Table()->NumberOfRows() == 3; }));
    ASSERT_TRUE(RunUntil([&] { return table->selectRow == 0; }));
    // The remembered code is cleared as well when its security is gone.
    EXPECT_EQ(table->m_strzqdm_mssel, "");
}

TEST_F(ZxgTableTest, DeleteMoveToTopAndDeleteAll) {
    StartHub(Lines(kFive));
    StoreGroup("zxg", kFive);
    // One add record per security, dated 20200101 at 10.00, so that the deletions below have
    // something to take out of the side file.
    for (const std::string& code : kFive)
        QimZXGManager::AddZxgDict(
            "10.00",
            [&] {
                CValue d = CValue::Dictionary();
                d.Set("GroupName", CValue::Text("zxg"));
                d.Set("ZQCODE", CValue::Text(code));
                d.Set("ZQSETCODE", CValue::Integer(1));
                d.Set("DATE", CValue::Text("20200101"));
                return d;
            }(),
            m_services.get());
    ShowTable("zxg", "自选股");
    ASSERT_EQ(Table()->NumberOfRows(), 6);

    // Delete the second: gone from the store and from the side file.
    Select(1);
    ASSERT_TRUE(Item("删除")->Perform());
    EXPECT_EQ(Stored("zxg"), (std::vector<std::string>{"600000", "600002", "600003", "600004"}));
    // The searched text is the whole key, market 1 before code 600001, up to the equals sign.
    EXPECT_EQ(SideFile("zxg").find("1600001="), std::string::npos);

    // Move the third to the top.
    Select(2);
    // After the deletion index 2 is 600003. selectRow is set directly because Item() builds the
    // menu from it.
    table->selectRow = 2;
    ASSERT_TRUE(Item("置顶")->Perform());
    EXPECT_EQ(Stored("zxg"), (std::vector<std::string>{"600003", "600000", "600002", "600004"}));
    // The selection goes with the moved security, so it ends on row 0.
    ASSERT_TRUE(RunUntil([&] { return table->selectRow == 0; }));

    // Sorted: no move to the top, the sheet says why.
    table->zxgItems()->setSortType(1);
    Select(3);
    Item("置顶")->Perform();
    ASSERT_NE(table->alertSheet(), nullptr);
    EXPECT_EQ(table->alertSheet()->MessageText(), "排序模式下不支持置顶");
    table->alertSheet()->Finish(1000);
    // Still the order from before, after the sheet has been closed too: the refusal does no
    // delayed move.
    EXPECT_EQ(Stored("zxg"), (std::vector<std::string>{"600003", "600000", "600002", "600004"}));
    // Back to the stored order, so that the steps after this run on an unsorted table.
    table->zxgItems()->setSortType(0);

    // Delete all: cancelled, nothing; confirmed, the group and its side
    // file emptied and the page told of an empty list.
    Item("全部删除")->Perform();
    ASSERT_NE(table->alertSheet(), nullptr);
    EXPECT_EQ(table->alertSheet()->MessageText(), "提示");
    EXPECT_EQ(table->alertSheet()->InformativeText(),
              "你确定要删除【自选股】分组中的所有自选股吗?");
    // 1001 is the sheet's cancel answer and 1000 its confirm answer; nothing may be deleted before
    // the answer is in.
    table->alertSheet()->Finish(1001);
    EXPECT_EQ(Stored("zxg").size(), 4u);
    // Cleared so that the last message read below can only come from the confirmed deletion.
    container.messages.clear();
    Item("全部删除")->Perform();
    table->alertSheet()->Finish(1000);
    EXPECT_TRUE(Stored("zxg").empty());
    EXPECT_EQ(SideFile("zxg"), "");
    ASSERT_FALSE(container.messages.empty());
    const CValue& last = container.messages.back();
    EXPECT_EQ(last.Get("MSGTYPE").AsText(), "GGVIEW");
    EXPECT_EQ(last.Get("PARAM0").Get("ZQCODE").AsText(), "");
    // What is left is the "+" row.
    EXPECT_EQ(Table()->NumberOfRows(), 1);
    // Nothing left: delete and delete all do nothing.
    Item("全部删除")->Perform();
    // A null sheet also shows that the one finished above is no longer held.
    EXPECT_EQ(table->alertSheet(), nullptr);
}

TEST_F(ZxgTableTest, CopyAndMoveBetweenGroupsAndAFullGroupKeepsThem) {
    StartHub(Lines(kFive));
    const std::string mine = MakeGroup("mine");
    const std::string other = MakeGroup("other");
    ASSERT_FALSE(mine.empty());
    StoreGroup(mine, {"600000", "600001", "600002"});
    ShowTable(mine, "mine");

    // The menus of a user group's table: the default group first, this
    // group left out.
    std::vector<std::string> titles;
    // A separator is written as "-" so that its place in the menu is compared along with the
    // titles.
    for (const auto& p : Item("复制到")->Submenu()->Items())
        titles.push_back(p->IsSeparator() ? "-" : p->Title());
    EXPECT_EQ(titles, (std::vector<std::string>{"自选股", "other", "-", "新建分组"}));

    Select(0);
    ASSERT_TRUE(Item("复制到", "other")->Perform());
    EXPECT_EQ(Stored(other), std::vector<std::string>{"600000"});
    EXPECT_EQ(Stored(mine).size(), 3u);
    // The copy gets a record of its own in the target group, dated by the fixture's clock. The
    // text ends at the bar, so the price is left open.
    EXPECT_NE(SideFile(other).find("1600000=20260615|"), std::string::npos) << SideFile(other);

    Select(1);
    ASSERT_TRUE(Item("移动到", "other")->Perform());
    // (The store puts an added security first.)
    EXPECT_EQ(Stored(other), (std::vector<std::string>{"600001", "600000"}));
    // Only the moved 600001 has left this group; 600000, which was copied before, is still here.
    EXPECT_EQ(Stored(mine), (std::vector<std::string>{"600000", "600002"}));

    // A move to a full group: the store refuses the add, the security stays.
    std::vector<std::string> full;
    for (int i = 0; i < 700; ++i)
        full.push_back(std::to_string(601000 + i));
    StoreGroup("zxg", full);
    ASSERT_EQ(Stored("zxg").size(), 700u);
    // Row 1 now holds 600002. The full group has the codes 601000 to 601699, so the add is refused
    // for lack of room and not because the security is already there.
    Select(1);
    table->selectRow = 1;
    Item("移动到", "自选股")->Perform();
    // A move has to add to the target first and delete from the source only once that worked. The
    // other order would lose the security here.
    EXPECT_EQ(Stored(mine), (std::vector<std::string>{"600000", "600002"}));
    EXPECT_EQ(Stored("zxg").size(), 700u);

    // At the group limit the dialog says so; no "新建分组" in the menu.
    for (int i = 0; i < 6; ++i)
        MakeGroup("g" + std::to_string(i));
    // "mine", "other" and the six groups just made are 8, the number the sheet names.
    EXPECT_EQ(Item("复制到")->Submenu()->ItemWithTitle("新建分组"), nullptr);
    EXPECT_FALSE(table->AddNewGroup());
    ASSERT_NE(table->alertSheet(), nullptr);
    EXPECT_EQ(table->alertSheet()->MessageText(), "目前只支持8组自定义分组!");
}

TEST_F(ZxgTableTest, MoveToANewGroupThroughTheSheet) {
    StartHub(Lines(kFive));
    StoreGroup("zxg", {"600000", "600001"});
    ShowTable("zxg", "自选股");
    Select(0);
    // Choosing the entry only opens the sheet. The group is made and the security moved when the
    // sheet is answered, so the name has to be in the field before Finish.
    Item("移动到", "新建分组")->Perform();
    ASSERT_NE(table->alertSheet(), nullptr);
    EXPECT_EQ(table->alertSheet()->MessageText(), "请输入分组名称");
    table->newGroupField()->SetStringValue("new one");
    table->alertSheet()->Finish(1000);
    const CValue groups = Op("GetAllGroup", "");
    // One group: the default group is not part of this answer. The key is read from it because the
    // group was made by the table and not by MakeGroup.
    ASSERT_EQ(groups.Count(), 1u);
    const std::string key = groups.At(0).Get("GroupName").AsText();
    EXPECT_EQ(Stored(key), std::vector<std::string>{"600000"});
    EXPECT_EQ(Stored("zxg"), std::vector<std::string>{"600001"});
}

// A drop row names the gap above that row, counted before the dragged row is taken out. Moving
// down therefore ends one index lower than the drop row, and moving up ends exactly on it.
TEST_F(ZxgTableTest, DragReorderAndDropsThatAreRefused) {
    StartHub(Lines(kFive));
    const std::string other = MakeGroup("other");
    StoreGroup("zxg", kFive);
    // The other group gets the same five securities, so a text dragged from it can match this
    // table in row count, row, market and code and differ in the group key alone.
    StoreGroup(other, kFive);
    ShowTable("zxg", "自选股");
    // A named pasteboard for the direct calls to WriteRows, ValidateDrop and AcceptDrop, which can
    // then be given any text.
    tk::CPasteboard& pb = tk::CPasteboard::WithName("zxg-drag-test");

    // With the mouse: the second of five onto row 4, fourth; and back.
    ClickRow(1);
    // Row 1 dropped above row 4 ends at index 3, because taking it out moves the rows behind it up
    // by one.
    DragRow(1, 4);
    EXPECT_EQ(Stored("zxg"),
              (std::vector<std::string>{"600000", "600002", "600003", "600001", "600004"}));
    ASSERT_TRUE(RunUntil([&] { return Cell("代码", 3)->text() == "600001"; }));
    ClickRow(3);
    // Moving up shifts nothing before the target: dropped above row 1, the security ends at index
    // 1 and the first order is back.
    DragRow(3, 1);
    EXPECT_EQ(Stored("zxg"), kFive);
    // Sorted: the mouse drag starts nothing.
    table->zxgItems()->setSortType(1);
    ClickRow(1);
    DragRow(1, 4);
    EXPECT_EQ(Stored("zxg"), kFive);
    table->zxgItems()->setSortType(0);

    // The first of five onto row 3: third.
    ASSERT_TRUE(table->WriteRows(Table(), tk::CIndexSet(0), pb));
    EXPECT_EQ(pb.Types(), std::vector<std::string>{QimZXGTableViewController::kDragType});
    EXPECT_NE(table->ValidateDrop(Table(), pb, 3, tk::kDropAbove), tk::kDragOperationNone);
    // Index 0 dropped above row 3 ends at index 3 - 1 = 2.
    ASSERT_TRUE(table->AcceptDrop(Table(), pb, 3, tk::kDropAbove));
    EXPECT_EQ(Stored("zxg"),
              (std::vector<std::string>{"600001", "600002", "600000", "600003", "600004"}));
    // The fifth onto row 0: first.
    ASSERT_TRUE(table->WriteRows(Table(), tk::CIndexSet(4), pb));
    ASSERT_TRUE(table->AcceptDrop(Table(), pb, 0, tk::kDropAbove));
    const std::vector<std::string> order = {"600004", "600001", "600002", "600000", "600003"};
    EXPECT_EQ(Stored("zxg"), order);

    // Drops that change nothing: each refused, the store as it was.
    tk::TRef<QimZXGTableViewController> foreign =
        tk::MakeRef<QimZXGTableViewController>(m_services.get(), other, false, "other");
    // This table is never shown, so its list is asked for before DragText reads a row from it.
    foreign->zxgItems();
    const std::string fromOther = foreign->DragText(tk::CIndexSet(1));
    // Row 1 of the present order is 600001 in a table of five. The text is kept until the table
    // has changed, when neither the row count nor the row holds any more.
    std::string stale = table->DragText(tk::CIndexSet(1));
    const std::string good = table->DragText(tk::CIndexSet(1));
    struct Case {
        const char* pszWhat;
        std::string text;
        int nRow;
    };
    // The drag text is "ZXGROWS", the table's number of securities and the number of dragged rows;
    // then a line with row, market and code for each; then the group key without a line end. A
    // good one here is "ZXGROWS 5 1", "1 1 600001", "zxg". Each text built by hand below departs
    // from this form or from the table's real rows.
    const std::string head = "ZXGROWS 5 1\n";
    const Case cases[] = {
        {"another group's rows", fromOther, 0},
        {"a row past the end", head + "5 1 600004\nzxg", 0},
        {"a negative row", head + "-1 1 600004\nzxg", 0},
        {"a row holding another security", head + "1 1 600000\nzxg", 0},
        {"a row count of another table", "ZXGROWS 6 1\n1 1 600001\nzxg", 0},
        {"the same row twice", "ZXGROWS 5 2\n1 1 600001\n1 1 600001\nzxg", 0},
        {"no rows", "ZXGROWS 5 0\nzxg", 0},
        {"a cut text", "ZXGROWS 5 1\n1 1 600001", 0},
        {"leading zeros", head + "01 1 600001\nzxg", 0},
        {"a number past 32 bits", head + "99999999999 1 600001\nzxg", 0},
        {"extra spaces", "ZXGROWS  5 1\n1 1 600001\nzxg", 0},
        {"random bytes", std::string("\xff\x00\x01ZXG", 6), 0},
        {"empty", "", 0},
        {"a good text dropped past the end", good, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        pb.DeclareTypes({QimZXGTableViewController::kDragType}, nullptr);
        pb.SetData(c.text, QimZXGTableViewController::kDragType);
        EXPECT_FALSE(table->AcceptDrop(Table(), pb, c.nRow, tk::kDropAbove));
        EXPECT_EQ(Stored("zxg"), order);
    }
    // A stale drag: the table changed after the drag began.
    Select(1);
    // Takes out 600001. Four securities are left and row 1 holds 600002, so the kept text is wrong
    // in its count and in its row.
    Item("删除")->Perform();
    pb.DeclareTypes({QimZXGTableViewController::kDragType}, nullptr);
    pb.SetData(stale, QimZXGTableViewController::kDragType);
    EXPECT_FALSE(table->AcceptDrop(Table(), pb, 0, tk::kDropAbove));
    EXPECT_EQ(Stored("zxg"), (std::vector<std::string>{"600004", "600002", "600000", "600003"}));
    // Another type only: refused.
    pb.DeclareTypes({tk::kPasteboardTypeString}, nullptr);
    pb.SetData(good, tk::kPasteboardTypeString);
    EXPECT_FALSE(table->AcceptDrop(Table(), pb, 0, tk::kDropAbove));

    // Sorted: no drag starts, and a drop changes nothing.
    table->zxgItems()->setSortType(2);
    EXPECT_FALSE(table->WriteRows(Table(), tk::CIndexSet(0), pb));
    table->zxgItems()->setSortType(0);
    ASSERT_TRUE(table->WriteRows(Table(), tk::CIndexSet(0), pb));
    // The drag starts unsorted and sorting is switched on before the drop, so AcceptDrop has to
    // test the sort state itself and cannot rely on WriteRows having done so.
    table->zxgItems()->setSortType(2);
    EXPECT_FALSE(table->AcceptDrop(Table(), pb, 3, tk::kDropAbove));
    EXPECT_EQ(Stored("zxg"), (std::vector<std::string>{"600004", "600002", "600000", "600003"}));
}

// Calls AddRecordCell directly with a made-up row and record, without a window, so each case
// depends on its own entry and latest price alone.
TEST_F(ZxgTableTest, ChangeSinceTheAddAsATable) {
    StartHub();
    StoreGroup("zxg", {"600000"});
    table = tk::MakeRef<QimZXGTableViewController>(m_services.get(), "zxg", false, "自选股");
    NSZXGArrayDataSource* pSource = table->zxgItems();
    struct Case {
        const char* pszWhat;
        const char* pszEntry;
        // Without a value the row gets no NOW field at all, which is a different case from a NOW
        // that is not a number.
        std::optional<double> fNow;
        const char* pszDate;
        const char* pszPrice;
        const char* pszChange;
        const char* pszColour;  // "Up", "Down", "Level" or "" (the default)
    };
    // In "unchanged" the exact change would be 0.04 %, yet 0.00 and the Level colour are expected,
    // so 10.004 has to count as 10.00. A price that cannot be used is still shown as it stands,
    // with an empty change. An entry that ends at the bar keeps its date but sets no colour, and
    // one without a bar shows nothing.
    const Case cases[] = {
        {"rise", "20200101|10.00", 10.5, "20200101", "10.00", "5.00", "Up"},
        {"fall", "20200101|10.00", 9.5, "20200101", "10.00", "-5.00", "Down"},
        {"unchanged", "20200101|10.00", 10.004, "20200101", "10.00", "0.00", "Level"},
        {"add price 0.00", "20200101|0.00", 10.5, "20200101", "0.00", "", "Level"},
        {"add price no number", "20200101|abc", 10.5, "20200101", "abc", "", "Level"},
        {"add price negative", "20200101|-3", 10.5, "20200101", "-3", "", "Level"},
        {"add price with trailing text", "20200101|10x", 10.5, "20200101", "10x", "", "Level"},
        {"no latest price", "20200101|10.00", std::nullopt, "20200101", "10.00", "", "Level"},
        {"a latest price that is no number", "20200101|10.00",
         std::numeric_limits<double>::quiet_NaN(), "20200101", "10.00", "", "Level"},
        {"no price", "20200101|", 10.5, "20200101", "", "", ""},
        {"no bar", "20200101", 10.5, "", "", "", ""},
        {"no entry", nullptr, 10.5, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CValue row = CValue::Dictionary();
        row.Set("ZQCODE", CValue::Text("600000"));
        row.Set("ZQSETCODE", CValue::Integer(1));
        if (c.fNow) row.Set("NOW", CValue::Real(*c.fNow));
        // A reference into the table's own data source: writing to it replaces the records that
        // AddRecordCell looks up, and a new dictionary per case keeps no entry of the case before.
        CValue& map = pSource->m_zxgdatearr();
        map = CValue::Dictionary();
        // The key has to match the row above, market 1 followed by code 600000.
        if (c.pszEntry != nullptr) map.Set("1600000", CValue::Text(c.pszEntry));
        // Column 9996 shows the date, 9997 the add price and 9998 the change.
        EXPECT_EQ(table->AddRecordCell(9996, row).text, c.pszDate);
        const auto price = table->AddRecordCell(9997, row);
        const auto change = table->AddRecordCell(9998, row);
        EXPECT_EQ(price.text, c.pszPrice);
        EXPECT_EQ(change.text, c.pszChange);
        // An empty name stands for a cell that sets no colour of its own, which is compared as
        // nullopt and not as some default colour.
        const std::optional<tk::CColor> colour =
            *c.pszColour != '\0' ? std::optional<tk::CColor>(Colour("Default", c.pszColour))
                                 : std::nullopt;
        EXPECT_EQ(change.colour, colour);
        // The add price takes the colour of the change, also where the change itself has no text.
        EXPECT_EQ(price.colour, colour);
    }
}

}  // namespace
