// The quote table's own-stock menu on the real bridge and own-stock store of
// a scratch home (the quote hub fetching the adding price from quote_peer):
// the group list with its limit, check marks, the add through the helper
// with its one change notification, the new-group sheet's refusals and
// success, and the new-share rows that carry nothing to add.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimZXGManager.h"

namespace {

using platform::CValue;

CValue Text(const std::string& s) {
    return CValue::Text(s);
}

class MenuTest : public HubQuoteTest {
protected:
    void SetUp() override {
        HubQuoteTest::SetUp();
        peer::SecurityData d;
        d.quote.key = {1, "600000"};
        d.quote.fClose = 10.0f;
        d.quote.fNow = 10.5f;
        StartHub("chan 4650 hex=" + HexOf(peer::CombinedQuoteAnswer(d)) + "\n");
        IConfigServices::SetHub(m_hub.get());
        for (const char* pszName : {QimZXGManager::kChangeNotification, "ADDZXGROUP2"}) {
            tk::CNotificationCenter::Default().AddObserver(
                this, pszName, nullptr, [this](const tk::CNotification& n) {
                    const bool bText = n.data.Kind() == platform::ValueKind::kText;
                    posted.push_back(n.name + (bText ? " " + n.data.AsText() : ""));
                });
        }
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        if (page) page->View()->RemoveFromSuperview();
        page = nullptr;
        if (IConfigServices::Hub() == m_hub.get()) IConfigServices::SetHub(nullptr);
        HubQuoteTest::TearDown();
    }

    // A table of the zone on screen holding the rows, row 0 selected.
    void Show(const std::string& layout, std::vector<CValue> rows) {
        auto zone = std::make_shared<QimStockSectionCell>();
        zone->setName(layout);
        zone->setDomain("-1");  // asks nothing
        zone->setShowNum("20");
        page = tk::MakeRef<QimMultiStockViewController>(m_services.get(), zone);
        page->View()->SetFrame(tk::CRect(0, 0, 800, 600));
        window->ContentView()->AddSubview(page->View());
        page->multiStockItems()->setArray(std::move(rows));
        page->tableView()->ReloadData();
        page->tableView()->SelectRowIndexes(tk::CIndexSet(0), false);
    }
    void ShowBank() {
        CValue row = CValue::Dictionary();
        row.Set("ZQCODE", Text("600000"));
        row.Set("ZQSETCODE", CValue::Integer(1));
        row.Set("ZQNAME", Text("浦发银行"));
        Show("AB", {row});
    }
    CValue Op(const std::string& type, const std::string& group = "") {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", Text(type));
        if (!group.empty()) req.Set("GroupName", Text(group));
        if (type == "ExistZXG") {
            req.Set("ZQCODE", Text("600000"));
            req.Set("ZQSETCODE", CValue::Integer(1));
        }
        return m_services->OperateZXG(req);
    }
    // The internal name of the group shown as name; "" when none.
    std::string GroupNamed(const std::string& name) {
        const CValue groups = Op("GetAllGroup");
        for (size_t i = 0; i < groups.Count(); ++i) {
            if (groups.At(i).Get("Name").AsText() == name)
                return groups.At(i).Get("GroupName").AsText();
        }
        return {};
    }
    // The submenu's titles ("-" for a separator) and check marks ("*").
    std::vector<std::string> GroupItems(tk::CMenu* pMenu) {
        std::vector<std::string> titles;
        tk::CMenu* pSub = pMenu->ItemWithTitle("添加到分组")->Submenu();
        for (const auto& pItem : pSub->Items()) {
            titles.push_back(pItem->IsSeparator()
                                 ? "-"
                                 : pItem->Title() + (pItem->State() == tk::kStateOn ? "*" : ""));
        }
        return titles;
    }
    // Types the name into the sheet and presses the button.
    void AnswerSheet(const std::string& name, int nButton) {
        ASSERT_NE(page->alertSheet(), nullptr);
        page->newGroupField()->SetStringValue(name);
        page->alertSheet()->Finish(nButton);
    }
    std::string SheetText() {
        return page->alertSheet() ? page->alertSheet()->MessageText() : std::string();
    }

    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{tk::CRect(0, 0, 800, 600)};
    tk::TRef<QimMultiStockViewController> page;
    std::vector<std::string> posted;
};

TEST_F(MenuTest, GroupListUpToTheLimit) {
    ShowBank();
    struct Case {
        int nGroups;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        {0, {"新建分组"}},
        {7, {"g1", "g2", "g3", "g4", "g5", "g6", "g7", "-", "新建分组"}},
        {8, {"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8"}},
    };
    int nMade = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nGroups);
        for (; nMade < c.nGroups; ++nMade) {
            CValue req = CValue::Dictionary();
            req.Set("MSGTYPE", Text("CreateGroup"));
            req.Set("GroupName", Text("g" + std::to_string(nMade + 1)));
            ASSERT_TRUE(m_services->OperateZXG(req).AsBool());
        }
        EXPECT_EQ(GroupItems(page->menuWithRow(0)), c.items);
    }
    // The sheet, if reached, names the limit without another edition.
    EXPECT_FALSE(page->AddNewGroup());
    EXPECT_EQ(SheetText(), "目前只支持8组自定义分组!");
    ASSERT_EQ(page->alertSheet()->Buttons().size(), 1u);
    EXPECT_EQ(page->alertSheet()->Buttons()[0]->Title(), "确定");
}

TEST_F(MenuTest, AddToDefaultListChecksItAndNotifiesOnce) {
    ShowBank();
    tk::CMenuItem* pAdd = page->menuWithRow(0)->ItemWithTitle("添加到自选股");
    ASSERT_NE(pAdd, nullptr);
    EXPECT_EQ(pAdd->State(), tk::kStateOff);
    EXPECT_TRUE(pAdd->Perform());
    ASSERT_TRUE(RunUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(posted, std::vector<std::string>({"Notification_ZXGChange"}));
    EXPECT_EQ(Op("ExistZXG", "zxg").AsInteger(), 1);
    EXPECT_EQ(page->menuWithRow(0)->ItemWithTitle("添加到自选股")->State(), tk::kStateOn);
    // Again: already there, nothing more.
    page->menuWithRow(0)->ItemWithTitle("添加到自选股")->Perform();
    RunFor(0.2);
    EXPECT_EQ(posted.size(), 1u);
}

// The list refreshes while the menu is open: the security it was opened on
// may leave the page and the selection fall back to row 0; the add is still
// for the security right-clicked.
TEST_F(MenuTest, AddIsForTheRowTheMenuWasOpenedOn) {
    auto row = [](const std::string& code, const std::string& name) {
        CValue r = CValue::Dictionary();
        r.Set("ZQCODE", Text(code));
        r.Set("ZQSETCODE", CValue::Integer(1));
        r.Set("ZQNAME", Text(name));
        return r;
    };
    Show("AB", {row("600000", "浦发银行"), row("600004", "白云机场")});
    page->tableView()->SelectRowIndexes(tk::CIndexSet(1), false);
    tk::CMenu* pMenu = page->menuWithRow(1);
    page->multiStockItems()->setArray({row("600000", "浦发银行")});
    page->tableView()->ReloadData();
    page->tableView()->SelectRowIndexes(tk::CIndexSet(0), false);
    ASSERT_TRUE(pMenu->ItemWithTitle("添加到自选股")->Perform());
    auto exists = [&](const std::string& code) {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", Text("ExistZXG"));
        req.Set("GroupName", Text("zxg"));
        req.Set("ZQCODE", Text(code));
        req.Set("ZQSETCODE", CValue::Integer(1));
        return m_services->OperateZXG(req).AsInteger();
    };
    EXPECT_EQ(exists("600004"), 1);
    EXPECT_EQ(exists("600000"), 0);
}

TEST_F(MenuTest, NewGroupSheet) {
    ShowBank();
    // Only spaces: refused, nothing created.
    page->menuWithRow(0)
        ->ItemWithTitle("添加到分组")
        ->Submenu()
        ->ItemWithTitle("新建分组")
        ->Perform();
    EXPECT_EQ(SheetText(), "请输入分组名称");
    EXPECT_EQ(page->newGroupField()->PlaceholderString(), "请输入中文或者英文");
    AnswerSheet("   ", 1000);
    EXPECT_EQ(SheetText(), "输入不合规范，添加分组失败!");
    page->alertSheet()->Finish(1000);
    EXPECT_EQ(Op("GetAllGroup").Count(), 0u);

    // Cancel: nothing.
    page->copyZXGToNewGroup();
    AnswerSheet("abc", 1001);
    EXPECT_EQ(page->alertSheet(), nullptr);
    EXPECT_EQ(Op("GetAllGroup").Count(), 0u);

    // Inner spaces go as typed; the row is added to the new group.
    page->copyZXGToNewGroup();
    AnswerSheet("my list", 1000);
    const std::string group = GroupNamed("my list");
    ASSERT_FALSE(group.empty());
    ASSERT_TRUE(RunUntil([&] { return posted.size() >= 2; }));
    EXPECT_EQ(posted, std::vector<std::string>({"ADDZXGROUP2 my list", "Notification_ZXGChange"}));
    EXPECT_EQ(Op("ExistZXG", group).AsInteger(), 1);
    EXPECT_EQ(GroupItems(page->menuWithRow(0)),
              std::vector<std::string>({"my list*", "-", "新建分组"}));

    // The same name again: the store refuses it.
    page->copyZXGToNewGroup();
    AnswerSheet("my list", 1000);
    EXPECT_EQ(SheetText(), "添加失败，已有相同组名或拼音首字母相同!");
}

TEST_F(MenuTest, NewShareRowsHaveNothingToAdd) {
    CValue row = CValue::Array();
    for (const char* psz : {"732001", "732001", "新股", "1000", "20.5", "1"})
        row.Append(Text(psz));
    Show("QIM_XGSG_STOCK", {row});
    tk::CMenu* pMenu = page->menuWithRow(0);
    EXPECT_FALSE(pMenu->ItemWithTitle("添加到自选股")->IsEnabled());
    page->addToZXG();
    RunFor(0.2);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(Op("GetAllZXG", "zxg").Count(), 0u);
}

}  // namespace
