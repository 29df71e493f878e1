// The candlestick chart's context menu on the real bridge and own-stock
// store of a scratch home (the quote hub fetching the adding price from
// quote_peer): the groups with their check marks up to the limit, a group
// whose title differs from its key, the new-group sheet, the single-stock
// page's window count saved in the settings, the right click, and the
// page-level queries of the key handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

using platform::CValue;

class FxtMenuTest : public HubQuoteTest {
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
                this, pszName, nullptr, [this](const tk::CNotification& n) {
                    posted.push_back(n.name +
                                     (n.name == "ADDZXGROUP2" ? " " + n.data.AsText() : ""));
                });
        }
        CustomSetting& custom = *m_hub->GetCustomSetting();
        nSavedGgNum = custom.nftnum_ggfxt();
    }
    void TearDown() override {
        m_hub->GetCustomSetting()->setNftnum_ggfxt(nSavedGgNum);
        tk::CNotificationCenter::Default().RemoveObserver(this);
        if (view) view->RemoveFromSuperview();
        view = nullptr;
        IConfigServices::SetHub(m_pOldHub);
        HubQuoteTest::TearDown();
    }

    // A chart of 1/600000 in the window (bGg: of the single-stock page); a
    // change of security builds the menu.
    void Show(bool bGg = false, const std::string& code = "600000") {
        if (view) view->RemoveFromSuperview();
        view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 500), 13.0F, 12.0F, 30.0F, 12.0F,
                                        12.0F, true, m_hub->GetFxtColorData(), false, m_hub.get(),
                                        "", 0, false, false, bGg);
        window->ContentView()->AddSubview(view);
        view->ReInitInfo(code, "浦发银行", 1);
    }
    CValue Op(const std::string& type, const std::string& group = "") {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text(type));
        if (!group.empty()) req.Set("GroupName", CValue::Text(group));
        if (type == "ExistZXG" || type == "DelZXG") {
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
    tk::TRef<EQimFxtView> view;
    std::vector<std::string> posted;
    IConfigServices* m_pOldHub = nullptr;
    int32_t nSavedGgNum = 2;
};

TEST_F(FxtMenuTest, GroupsWithSeparatorUpToTheLimit) {
    Show();
    // Off the single-stock page: two items; no group: only "新建分组".
    EXPECT_EQ(Titles(view->m_menu.get()),
              std::vector<std::string>({"添加到自选股", "添加到分组>"}));
    EXPECT_EQ(Titles(Groups()), std::vector<std::string>({"新建分组"}));

    MakeGroups(1, 3);
    tk::CNotificationCenter::Default().Post("ADDZXGROUP");
    EXPECT_EQ(Titles(Groups()), std::vector<std::string>({"g1", "g2", "g3", "-", "新建分组"}));
    MakeGroups(4, 8);
    tk::CNotificationCenter::Default().Post("DELZXGROUP");
    EXPECT_EQ(Titles(Groups()),
              std::vector<std::string>({"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8"}));
    // Reached anyway at the limit: the sheet names it, for no other edition.
    EXPECT_FALSE(view->AddNewGroup());
    EXPECT_EQ(SheetText(), "目前只支持8组自定义分组!");
    ASSERT_EQ(view->m_alertsheet->Buttons().size(), 1u);
    EXPECT_EQ(view->m_alertsheet->Buttons()[0]->Title(), "确定");
}

TEST_F(FxtMenuTest, AddToTheOwnListAndAGroupByItsKey) {
    MakeGroups(1, 2);
    Show();
    EXPECT_EQ(view->m_menu->ItemWithTitle("添加到自选股")->State(), tk::kStateOff);
    ASSERT_TRUE(view->m_menu->ItemWithTitle("添加到自选股")->Perform());
    ASSERT_TRUE(RunUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(Op("ExistZXG", "zxg").AsInteger(), 1);
    // The change notification rebuilt the menu with its mark.
    EXPECT_EQ(view->m_menu->ItemWithTitle("添加到自选股")->State(), tk::kStateOn);

    // The store keys a group apart from its title: the item's title finds
    // the key, and the security lands in that group.
    const std::string key = KeyOf("g2");
    ASSERT_FALSE(key.empty());
    ASSERT_NE(key, "g2");
    posted.clear();
    ASSERT_TRUE(Groups()->ItemWithTitle("g2")->Perform());
    ASSERT_TRUE(RunUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(Op("ExistZXG", key).AsInteger(), 1);
    EXPECT_EQ(Titles(Groups()), std::vector<std::string>({"g1", "g2*", "-", "新建分组"}));

    // g1 goes after the menu was built: its item adds to the own list.
    tk::TRef<tk::CMenuItem> pG1 = Groups()->ItemWithTitle("g1");
    Op("DelZXG", "zxg");
    Op("DelGroup", KeyOf("g1"));
    posted.clear();
    ASSERT_TRUE(pG1->Perform());
    ASSERT_TRUE(RunUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(Op("ExistZXG", "zxg").AsInteger(), 1);

    // No security shown: no marks, nothing added.
    Show(false, "");
    EXPECT_EQ(view->m_menu->ItemWithTitle("添加到自选股")->State(), tk::kStateOff);
    posted.clear();
    view->m_menu->ItemWithTitle("添加到自选股")->Perform();
    RunFor(0.2);
    EXPECT_TRUE(posted.empty());
}

TEST_F(FxtMenuTest, NewGroupSheet) {
    Show();
    ASSERT_TRUE(Groups()->ItemWithTitle("新建分组")->Perform());
    EXPECT_EQ(SheetText(), "请输入分组名称");
    ASSERT_TRUE(view->m_groupfield);
    EXPECT_EQ(view->m_groupfield->PlaceholderString(), "请输入中文或者英文");
    // Three spaces: refused, nothing sent.
    AnswerSheet("   ", 1000);
    EXPECT_EQ(SheetText(), "输入不合规范，添加分组失败!");
    view->m_alertsheet->Finish(1000);
    EXPECT_EQ(Op("GetAllGroup").Count(), 0u);

    // Cancel: nothing made, nothing shown.
    view->copyZXGToNewGroup();
    AnswerSheet("abc", 1001);
    EXPECT_FALSE(view->m_alertsheet);
    EXPECT_EQ(Op("GetAllGroup").Count(), 0u);

    // One letter between spaces is made as typed; the group bars are told
    // its name and the security goes into it.
    view->copyZXGToNewGroup();
    AnswerSheet(" a ", 1000);
    const std::string key = KeyOf(" a ");
    ASSERT_FALSE(key.empty());
    ASSERT_TRUE(RunUntil([&] { return posted.size() >= 2; }));
    EXPECT_EQ(posted, std::vector<std::string>({"ADDZXGROUP2  a ", "Notification_ZXGChange"}));
    EXPECT_EQ(Op("ExistZXG", key).AsInteger(), 1);

    // The store refuses the same name again.
    view->copyZXGToNewGroup();
    AnswerSheet(" a ", 1000);
    EXPECT_EQ(SheetText(), "添加失败，已有相同组名或拼音首字母相同!");
}

TEST_F(FxtMenuTest, WindowCountSavedOnTheSingleStockPage) {
    CustomSetting& custom = *m_hub->GetCustomSetting();
    custom.setNftnum_ggfxt(2);
    Show(true);
    ASSERT_EQ(view->m_nftnum, 2);
    tk::CMenuItem* pCount = view->m_menu->ItemWithTitle("指标窗口个数");
    ASSERT_NE(pCount, nullptr);
    EXPECT_EQ(Titles(pCount->Submenu()),
              std::vector<std::string>(
                  {"1个窗口", "2个窗口", "3个窗口*", "4个窗口", "5个窗口", "6个窗口"}));
    EXPECT_EQ(pCount->Submenu()->ItemAtIndex(5)->Tag(), 6);

    struct Row {
        const char* title;
        int32_t stored;
    };
    for (const Row& r : {Row{"1个窗口", 0}, Row{"4个窗口", 3}, Row{"6个窗口", 5}}) {
        custom.setNftnum_ggfxt(-7);
        ASSERT_TRUE(view->m_menu->ItemWithTitle("指标窗口个数")
                        ->Submenu()
                        ->ItemWithTitle(r.title)
                        ->Perform());
        EXPECT_EQ(custom.nftnum_ggfxt(), r.stored) << r.title;
        // Saved: a fresh read of the user's settings file has it.
        CustomSetting reread;
        reread.LoadConfig3(CustomSetting::SavedFilePath());
        EXPECT_EQ(reread.nftnum_ggfxt(), r.stored) << r.title;
    }
}

TEST_F(FxtMenuTest, RightClickShowsTheMenu) {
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

TEST_F(FxtMenuTest, KeyHandlingQueries) {
    Show(true);
    auto cross = tk::MakeRef<EQimCrossView>(tk::CRect(0, 0, 800, 500), 20.0F, view->eGetData,
                                            m_hub.get(), false);
    view->fxtCross = cross;
    EXPECT_TRUE(view->IsGgFlag());
    EXPECT_TRUE(view->IsNowFxtGn());
    EXPECT_FALSE(view->IsCrossShowFlag());
    // Hidden cross-hair: no, nothing changes.
    view->cursor = 7;
    EXPECT_FALSE(view->CloseGgFxtCross());
    EXPECT_EQ(view->cursor, 7);
    cross->showFlag = true;
    EXPECT_TRUE(view->IsCrossShowFlag());
    IQimGgChartKeys& keys = *view;
    EXPECT_TRUE(keys.CloseGgFxtCross());
    EXPECT_FALSE(cross->showFlag);
    // Behind another page, or off the single-stock page.
    window->ContentView()->SetAlphaValue(0.5);
    EXPECT_FALSE(view->IsNowFxtGn());
    window->ContentView()->SetAlphaValue(1);
    Show(false);
    EXPECT_FALSE(view->IsNowFxtGn());
}

}  // namespace
