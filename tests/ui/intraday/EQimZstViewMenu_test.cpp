// The chart's context menu on the real bridge and own-stock store of a
// scratch home (the quote hub fetching the adding price from quote_peer):
// the groups with their check marks, adding to the own-stock list and the
// rebuild on the change notification, the new-group sheet (blank name,
// cancel, the group limit, a name the store refuses), a group deleted after
// the menu was built, the window-count submenu of the single-stock page and
// the jump of a docked chart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/lists/QimZXGManager.h"

namespace {

using platform::CValue;

class ZstMenuTest : public HubQuoteTest {
protected:
    void SetUp() override {
        HubQuoteTest::SetUp();
        peer::SecurityData d;
        d.quote.key = {1, "600000"};
        d.quote.fClose = 10.0f;
        d.quote.fNow = 10.5f;
        StartHub("chan 4650 hex=" + HexOf(peer::CombinedQuoteAnswer(d)) + "\n");
        m_pOldHub = IConfigServices::Hub();
        IConfigServices::SetHub(m_hub.get());
        for (const char* pszName : {QimZXGManager::kChangeNotification, "ADDZXGROUP2"}) {
            tk::CNotificationCenter::Default().AddObserver(
                this, pszName, nullptr,
                [this](const tk::CNotification& n) { posted.push_back(n.name); });
        }
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        if (view) view->RemoveFromSuperview();
        view = nullptr;
        IConfigServices::SetHub(m_pOldHub);
        HubQuoteTest::TearDown();
    }

    // A chart of 1/600000 in the window (bGg: of the single-stock page).
    void Show(bool bGg = false, const std::string& code = "600000") {
        if (view) view->RemoveFromSuperview();
        view = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, 800, 500), 15, 12, 12, nullptr, m_hub.get(),
                                        code, 1, false, false, bGg);
        window->ContentView()->AddSubview(view);
    }
    CValue Op(const std::string& type, const std::string& group = "") {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text(type));
        if (!group.empty()) req.Set("GroupName", CValue::Text(group));
        if (type == "ExistZXG") {
            req.Set("ZQCODE", CValue::Text("600000"));
            req.Set("ZQSETCODE", CValue::Integer(1));
        }
        return m_services->OperateZXG(req);
    }
    std::string KeyOf(const std::string& name) {
        const CValue groups = Op("GetAllGroup");
        for (size_t i = 0; i < groups.Count(); ++i)
            if (groups.At(i).Get("Name").AsText() == name)
                return groups.At(i).Get("GroupName").AsText();
        return {};
    }
    void MakeGroups(int nFrom, int nTo) {
        for (int i = nFrom; i <= nTo; ++i)
            ASSERT_TRUE(Op("CreateGroup", "g" + std::to_string(i)).AsBool());
    }
    // Titles of a menu ("-" a separator, "*" a check mark, ">" a submenu).
    static std::vector<std::string> Titles(const tk::CMenu* pMenu) {
        std::vector<std::string> titles;
        for (const auto& pItem : pMenu->Items()) {
            titles.push_back(pItem->IsSeparator()
                                 ? "-"
                                 : pItem->Title() + (pItem->State() == tk::kStateOn ? "*" : "") +
                                       (pItem->HasSubmenu() ? ">" : ""));
        }
        return titles;
    }
    tk::CMenu* Groups() { return view->m_menu->ItemWithTitle("添加到分组")->Submenu(); }
    void AnswerSheet(const std::string& name, int nButton) {
        ASSERT_TRUE(view->m_alertsheet);
        if (view->m_groupfield) view->m_groupfield->SetStringValue(name);
        view->m_alertsheet->Finish(nButton);
    }
    std::string SheetText() {
        return view->m_alertsheet ? view->m_alertsheet->MessageText() : std::string();
    }

    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{tk::CRect(0, 0, 800, 600)};
    tk::TRef<EQimZstView> view;
    std::vector<std::string> posted;
    IConfigServices* m_pOldHub = nullptr;
};

TEST_F(ZstMenuTest, GroupsWithCheckMarksUpToTheLimit) {
    Show();
    EXPECT_EQ(Titles(view->m_menu.get()),
              std::vector<std::string>({"添加到自选股", "添加到分组>"}));
    EXPECT_EQ(Titles(Groups()), std::vector<std::string>({"新建分组"}));

    MakeGroups(1, 7);
    // The bar announces a new group; the menu follows.
    tk::CNotificationCenter::Default().Post("ADDZXGROUP");
    EXPECT_EQ(Titles(Groups()), std::vector<std::string>(
                                    {"g1", "g2", "g3", "g4", "g5", "g6", "g7", "-", "新建分组"}));
    MakeGroups(8, 8);
    tk::CNotificationCenter::Default().Post("DELZXGROUP");
    EXPECT_EQ(Titles(Groups()),
              std::vector<std::string>({"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8"}));
    // At the limit the sheet names it, for no other edition.
    EXPECT_FALSE(view->AddNewGroup());
    EXPECT_EQ(SheetText(), "目前只支持8组自定义分组!");
    ASSERT_EQ(view->m_alertsheet->Buttons().size(), 1u);
    EXPECT_EQ(view->m_alertsheet->Buttons()[0]->Title(), "确定");
}

TEST_F(ZstMenuTest, AddToTheOwnListAndTheRebuiltMark) {
    Show();
    tk::CMenuItem* pAdd = view->m_menu->ItemWithTitle("添加到自选股");
    EXPECT_EQ(pAdd->State(), tk::kStateOff);
    EXPECT_TRUE(pAdd->Perform());
    ASSERT_TRUE(RunUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(Op("ExistZXG", "zxg").AsInteger(), 1);
    // The change notification rebuilt the menu.
    EXPECT_EQ(view->m_menu->ItemWithTitle("添加到自选股")->State(), tk::kStateOn);

    // No security shown: no marks, nothing added.
    Show(false, "");
    EXPECT_EQ(view->m_menu->ItemWithTitle("添加到自选股")->State(), tk::kStateOff);
    posted.clear();
    view->m_menu->ItemWithTitle("添加到自选股")->Perform();
    RunFor(0.2);
    EXPECT_TRUE(posted.empty());
}

TEST_F(ZstMenuTest, GroupByItsKeyAndADeletedGroup) {
    MakeGroups(1, 2);
    Show();
    const std::string key = KeyOf("g2");
    ASSERT_FALSE(key.empty());
    ASSERT_TRUE(Groups()->ItemWithTitle("g2")->Perform());
    ASSERT_TRUE(RunUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(Op("ExistZXG", key).AsInteger(), 1);
    EXPECT_EQ(Titles(Groups()), std::vector<std::string>({"g1", "g2*", "-", "新建分组"}));

    // g1 goes after the menu was built: its item adds to the own list.
    tk::TRef<tk::CMenuItem> pG1 = Groups()->ItemWithTitle("g1");
    Op("DelGroup", KeyOf("g1"));
    ASSERT_TRUE(KeyOf("g1").empty());
    posted.clear();
    ASSERT_TRUE(pG1->Perform());
    ASSERT_TRUE(RunUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(Op("ExistZXG", "zxg").AsInteger(), 1);
}

TEST_F(ZstMenuTest, NewGroupSheet) {
    Show();
    // Only spaces: refused, nothing made.
    ASSERT_TRUE(Groups()->ItemWithTitle("新建分组")->Perform());
    EXPECT_EQ(SheetText(), "请输入分组名称");
    ASSERT_TRUE(view->m_groupfield);
    EXPECT_EQ(view->m_groupfield->PlaceholderString(), "请输入中文或者英文");
    AnswerSheet("   ", 1000);
    EXPECT_EQ(SheetText(), "输入不合规范，添加分组失败!");
    view->m_alertsheet->Finish(1000);
    EXPECT_EQ(Op("GetAllGroup").Count(), 0u);

    // Cancel: nothing made, nothing shown.
    view->copyZXGToNewGroup();
    AnswerSheet("abc", 1001);
    EXPECT_FALSE(view->m_alertsheet);
    EXPECT_EQ(Op("GetAllGroup").Count(), 0u);

    // A name with inner spaces is made as typed and gets the security.
    view->copyZXGToNewGroup();
    AnswerSheet("my list", 1000);
    const std::string key = KeyOf("my list");
    ASSERT_FALSE(key.empty());
    ASSERT_TRUE(RunUntil([&] { return posted.size() >= 2; }));
    EXPECT_EQ(posted, std::vector<std::string>({"ADDZXGROUP2", "Notification_ZXGChange"}));
    EXPECT_EQ(Op("ExistZXG", key).AsInteger(), 1);

    // The store refuses the same name again.
    view->copyZXGToNewGroup();
    AnswerSheet("my list", 1000);
    EXPECT_EQ(SheetText(), "添加失败，已有相同组名或拼音首字母相同!");
}

TEST_F(ZstMenuTest, WindowCountOnTheSingleStockPageOnly) {
    Show(false);
    EXPECT_EQ(view->m_menu->ItemWithTitle("指标窗口个数"), nullptr);
    EXPECT_EQ(view->m_menu->ItemWithTitle("跳转到个股"), nullptr);

    CustomSetting& custom = *m_hub->GetCustomSetting();
    const int32_t nOld = custom.nftnum_ggzst();
    custom.setNftnum_ggzst(2);
    Show(true);
    tk::CMenuItem* pCount = view->m_menu->ItemWithTitle("指标窗口个数");
    ASSERT_NE(pCount, nullptr);
    EXPECT_EQ(Titles(pCount->Submenu()),
              std::vector<std::string>(
                  {"1个窗口", "2个窗口", "3个窗口*", "4个窗口", "5个窗口", "6个窗口"}));
    EXPECT_EQ(pCount->Submenu()->ItemAtIndex(5)->Tag(), 6);
    // A docked chart ends with the jump.
    view->SetZstDckFlag(true);
    view->ResetMenu();
    EXPECT_EQ(Titles(view->m_menu.get()).back(), "跳转到个股");
    std::vector<std::string> jumps;
    tk::CNotificationCenter::Default().AddObserver(
        &jumps, "MSG_OPER_SYSTEM", nullptr, [&jumps](const tk::CNotification& n) {
            jumps.push_back(n.Text("MSGTYPE") + " " + n.Text("ZQCODE") + " " + n.Text("ZQSETCODE"));
        });
    EXPECT_TRUE(view->m_menu->ItemWithTitle("跳转到个股")->Perform());
    tk::CNotificationCenter::Default().RemoveObserver(&jumps);
    EXPECT_EQ(jumps, std::vector<std::string>({"MSG_HISTORY 600000 1"}));
    custom.setNftnum_ggzst(nOld);
}

TEST_F(ZstMenuTest, RightClickShowsTheMenu) {
    Show();
    std::vector<std::string> titles;
    m_loop.PerformAfterDelay(0, nullptr, [&titles] {
        if (tk::CMenu* pMenu = tk::CMenu::TrackedMenu()) titles = Titles(pMenu);
        tk::CMenu::CancelTracking();
    });
    const tk::CPoint pt = view->ConvertPointToView({400, 250}, nullptr);
    window.Host().RightMouseDown(pt);
    window.Host().RightMouseUp(pt);
    m_loop.RunPending();
    EXPECT_EQ(titles, std::vector<std::string>({"添加到自选股", "添加到分组>"}));
}

}  // namespace
