// The own-stock group bars on the real bridge and own-stock store of a
// scratch home: the segment bar's buttons and menu, the group bar's pages
// per group (made through the page class table), adding a group through
// the sheet up to the limit, deleting through the confirmation, the
// notifications every bar follows, a store record that gets no page, a
// deletion the store refuses, the bar made anew on restore, and the
// speed-test variant's labels.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"
#include "ui/config/QIMZXGProtocol.h"
#include "ui/lists/QimZXGGroupView.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/shell/sdk/QimPageClasses.h"

namespace {

using platform::CValue;

// A table page as the bar makes it: what it was made for and what it was
// asked.
class TablePage : public QimMacBaseViewController, public IQimXtcsPage {
public:
    explicit TablePage(const QimPageInit& init)
        : QimMacBaseViewController(init.sdk, init.item, init.param) {}
    void OnKscs() override { ++nKscs; }
    void OnUseSelZz() override { ++nUseSel; }
    void changeScheme() override { ++nSchemes; }
    std::string Key() const { return GetItem().Get("GroupName").AsText(); }
    int nKscs = 0, nUseSel = 0, nSchemes = 0;
};

class Recorder : public QimZXGSegmentCtrDelegate {
public:
    void segmentControlClick(QimFlatButton*, int64_t n) override { clicks.push_back(n); }
    void segmentControlRightClickIndex(int64_t n) override { deletes.push_back(n); }
    std::vector<int64_t> clicks, deletes;
};

// The bar built from titles: pitch, frames, tags, corner radius; the
// additions and removals; the delete menu and the clicks.
TEST(ZXGSegmentControl, ButtonsMenuAndSelection) {
    FakeMainLoop loop;
    Recorder recorder;
    auto bar = tk::MakeRef<QimZXGSegmentControl>(tk::CSize{400, 25},
                                                 std::vector<std::string>{"a", "b", "c", "d"});
    bar->setDelegate(&recorder);
    auto frames = [&] {
        std::vector<std::pair<int, tk::CRect>> out;
        for (const auto& p : bar->Subviews())
            out.push_back({p->Tag(), p->Frame()});
        return out;
    };
    using Frames = std::vector<std::pair<int, tk::CRect>>;
    EXPECT_EQ(bar->btnWidth(), 100);
    EXPECT_EQ(frames(), (Frames{{0, {0, 0, 90, 25}},
                                {1, {100, 0, 90, 25}},
                                {2, {200, 0, 90, 25}},
                                {3, {300, 0, 90, 25}}}));
    EXPECT_DOUBLE_EQ(bar->ButtonWithTag(1)->CornerRadius(), 25.0 / 3);
    bar->addItem("");
    bar->addItem("e");
    EXPECT_EQ(frames().back(), (std::pair<int, tk::CRect>{4, {400, 0, 90, 25}}));

    bar->setSelectedIndex(3);
    bar->removeItemAtIndex(-1);
    bar->removeItemAtIndex(5);
    EXPECT_EQ(bar->titles().size(), 5u);
    bar->removeItemAtIndex(1);
    EXPECT_EQ(bar->titles(), (std::vector<std::string>{"a", "c", "d", "e"}));
    EXPECT_EQ(frames(), (Frames{{0, {0, 0, 90, 25}},
                                {1, {100, 0, 90, 25}},
                                {2, {200, 0, 90, 25}},
                                {3, {300, 0, 90, 25}}}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar->ButtonWithTag(i)->State(), tk::kStateOff) << i;
    EXPECT_EQ(bar->selectedIndex(), 3);

    // Right clicks: none on the default group's button.
    bar->ButtonWithTag(0)->RightMouseDown(tk::CEvent());
    EXPECT_EQ(bar->popMenu(), nullptr);
    EXPECT_EQ(bar->popMenuIndex(), -1);
    bar->ButtonWithTag(2)->RightMouseDown(tk::CEvent());
    ASSERT_NE(bar->popMenu(), nullptr);
    ASSERT_EQ(bar->popMenu()->NumberOfItems(), 1);
    bar->popMenu()->ItemWithTitle("删除分组")->Perform();
    EXPECT_EQ(recorder.deletes, std::vector<int64_t>{2});

    bar->ButtonWithTag(1)->PerformClick();
    EXPECT_EQ(recorder.clicks, std::vector<int64_t>{1});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar->ButtonWithTag(i)->State(), i == 1 ? tk::kStateOn : tk::kStateOff) << i;

    auto empty = tk::MakeRef<QimZXGSegmentControl>(tk::CSize{400, 25}, std::vector<std::string>{});
    EXPECT_TRUE(empty->Subviews().empty());
    EXPECT_EQ(empty->btnWidth(), 0);
    bar->setDelegate(nullptr);
}

class GroupBarTest : public HubQuoteTest {
protected:
    void SetUp() override {
        HubQuoteTest::SetUp();
        StartHub();
        IConfigServices::SetHub(m_hub.get());
        QimPageClassTable::Shared().ResetForTests();
        QimPageClassTable::Shared().RegisterClass(
            QimZXGGroupView::kTablePageClass, {},
            [this](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
                if (init.item.Get("GroupName").AsText() == m_refused) return nullptr;
                return tk::MakeRef<TablePage>(init);
            });
        for (const char* pszName : {"ADDZXGROUP", "ADDZXGROUP2", "DELZXGROUP", "ZXGIMAGE"}) {
            tk::CNotificationCenter::Default().AddObserver(
                this, pszName, nullptr, [this](const tk::CNotification& n) {
                    const bool bText = n.data.Kind() == platform::ValueKind::kText;
                    posted.push_back(n.name + (bText ? " " + n.data.AsText() : ""));
                });
        }
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        for (auto& p : bars)
            p->RemoveFromSuperview();
        bars.clear();
        QimPageClassTable::Shared().ResetForTests();
        if (IConfigServices::Hub() == m_hub.get()) IConfigServices::SetHub(nullptr);
        HubQuoteTest::TearDown();
    }

    CValue Op(const std::string& type, const std::string& group = "") {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text(type));
        if (!group.empty()) req.Set("GroupName", CValue::Text(group));
        return m_services->OperateZXG(req);
    }
    void Create(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            ASSERT_TRUE(Op("CreateGroup", name).AsBool()) << name;
    }
    std::vector<std::string> StoreKeys() {
        std::vector<std::string> out;
        const CValue groups = Op("GetAllGroup");
        for (size_t i = 0; i < groups.Count(); ++i)
            out.push_back(groups.At(i).Get("GroupName").AsText());
        return out;
    }
    // A bar in the window, laid out.
    QimZXGGroupView* Bar(bool bXtcs = false) {
        tk::TRef<QimZXGGroupView> p =
            bXtcs ? QimZXGGroupView::MakeXtcs(m_services.get(), nullptr)
                  : tk::MakeRef<QimZXGGroupView>(m_services.get(), nullptr, false, false);
        p->SetFrame(tk::CRect(0, 0, 900, 500));
        window->ContentView()->AddSubview(p.get());
        p->LayoutIfNeeded();
        bars.push_back(p);
        return p.get();
    }
    static std::vector<std::string> Names(QimZXGGroupView* p) {
        std::vector<std::string> out;
        for (const CValue& r : p->groupArray())
            out.push_back(r.Get("Name").AsText());
        return out;
    }
    static std::vector<std::string> PageKeys(QimZXGGroupView* p) {
        std::vector<std::string> out;
        for (const auto& page : p->vcArray())
            out.push_back(dynamic_cast<TablePage&>(*page).Key());
        return out;
    }
    static std::string SheetText(QimZXGGroupView* p) {
        return p->alertSheet() ? p->alertSheet()->MessageText() : std::string();
    }
    static void Answer(QimZXGGroupView* p, const std::string& name, int nButton) {
        ASSERT_NE(p->alertSheet(), nullptr);
        if (p->groupNameField() != nullptr) p->groupNameField()->SetStringValue(name);
        p->alertSheet()->Finish(nButton);
    }
    std::string SideFile(const std::string& key) {
        return QimZXGManager::SideFilePath(m_services.get(), key);
    }

    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{tk::CRect(0, 0, 1000, 600)};
    std::vector<tk::TRef<QimZXGGroupView>> bars;
    std::vector<std::string> posted;
    std::string m_refused = "-";
};

TEST_F(GroupBarTest, PagesPerGroupAndTheButtonsPlaces) {
    Create({"g1", "g2", "g3"});
    QimZXGGroupView* bar = Bar();
    EXPECT_EQ(bar->segmentControl()->titles(),
              (std::vector<std::string>{"自选股", "g1", "g2", "g3"}));
    EXPECT_EQ(Names(bar), (std::vector<std::string>{"g1", "g2", "g3"}));
    const std::vector<std::string> keys = StoreKeys();
    EXPECT_EQ(PageKeys(bar), (std::vector<std::string>{"zxg", keys[0], keys[1], keys[2]}));
    EXPECT_EQ(bar->tabView()->NumberOfTabViewItems(), 4);
    EXPECT_EQ(bar->tabView()->IndexOfSelectedTabViewItem(), 0);
    EXPECT_EQ(bar->segmentControl()->Frame(), (tk::CRect{0, 0, 400, 25}));
    EXPECT_EQ(bar->buttonAddZXG()->Frame(), (tk::CRect{420, 0, 25, 25}));
    EXPECT_EQ(bar->tabView()->Frame(), (tk::CRect{0, 25, 900, 475}));
    EXPECT_NE(std::find(m_services->asked.begin(), m_services->asked.end(),
                        "GetQimSkinImg2:NavBar/zxgadd"),
              m_services->asked.end());

    // A click shows the page; the bar marks the button.
    bar->segmentControl()->ButtonWithTag(2)->PerformClick();
    EXPECT_EQ(bar->tabView()->IndexOfSelectedTabViewItem(), 2);
    EXPECT_EQ(bar->m_ncurSelIndex(), 2);
    EXPECT_EQ(bar->segmentControl()->ButtonWithTag(2)->State(), tk::kStateOn);
}

// The local list seeds only a user whose store has no default list: a
// list the store holds already is the user's, and a user without a local
// list starts empty.
TEST_F(GroupBarTest, TheLocalListSeedsOnlyANewStore) {
    auto codes = [&] {
        std::vector<std::string> out;
        const CValue list = Op("GetAllZXG", "zxg");
        for (size_t i = 0; i < list.Count(); ++i)
            out.push_back(list.At(i).At(1).AsText());
        return out;
    };
    CValue add = CValue::Dictionary();
    add.Set("MSGTYPE", CValue::Text("AddZXG"));
    add.Set("GroupName", CValue::Text("zxg"));
    add.Set("ZQCODE", CValue::Text("600000"));
    add.Set("ZQSETCODE", CValue::Integer(1));
    ASSERT_TRUE(m_services->OperateZXG(add).AsBool());
    Bar();
    EXPECT_EQ(codes(), std::vector<std::string>{"600000"});
    EXPECT_FALSE(QimZXGManager::SeedDefaultGroup(m_services.get()));

    // No store list and an empty local list: nothing to hand over.
    std::filesystem::remove(m_services->GetZxgPath() + "zxg.blk");
    Op("ResetZxgData");
    // (Replacing answers NO without a listener; the list is empty all the
    // same.)
    m_hub->GetZXGProtocol()->ReplaceZXG(CValue::Array());
    ASSERT_EQ(m_hub->GetZXGProtocol()->GetAllZXG().Count(), 0u);
    EXPECT_FALSE(QimZXGManager::SeedDefaultGroup(m_services.get()));
    EXPECT_TRUE(codes().empty());
}

TEST_F(GroupBarTest, AddingThroughTheSheetUpToTheLimit) {
    Create({"g1"});
    QimZXGGroupView* bar = Bar();
    QimZXGGroupView* other = Bar();
    bar->segmentControl()->ButtonWithTag(1)->PerformClick();

    struct Step {
        const char* pszTyped;
        int nButton;
        const char* pszSheetAfter;  // "" when none
        std::vector<std::string> posted;
    } const steps[] = {
        {"   ", 1000, "输入不合规范，添加分组失败!", {"ZXGIMAGE"}},
        {"abc", 1001, "", {"ZXGIMAGE"}},
        {"g1", 1000, "添加失败，已有相同组名或拼音首字母相同!", {"ZXGIMAGE"}},
        {"my list", 1000, "", {"ADDZXGROUP my list"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszTyped);
        posted.clear();
        bar->btnAddZXGClick();
        EXPECT_EQ(SheetText(bar), "请输入分组名称");
        Answer(bar, s.pszTyped, s.nButton);
        EXPECT_EQ(SheetText(bar), s.pszSheetAfter);
        if (bar->alertSheet()) bar->alertSheet()->Finish(1000);
        EXPECT_EQ(posted, s.posted);
    }
    // Every bar adds the page and shows it.
    for (QimZXGGroupView* p : {bar, other}) {
        p->LayoutIfNeeded();
        EXPECT_EQ(Names(p), (std::vector<std::string>{"g1", "my list"}));
        EXPECT_EQ(p->tabView()->IndexOfSelectedTabViewItem(), 2);
        EXPECT_EQ(p->segmentControl()->selectedIndex(), 2);
        EXPECT_EQ(p->segmentControl()->Frame().size.width, 300);
    }
    // "ADDZXGROUP2" adds at the end and keeps the page shown.
    Create({"copied"});
    tk::CNotificationCenter::Default().Post("ADDZXGROUP2", nullptr, CValue::Text("copied"));
    EXPECT_EQ(Names(bar), (std::vector<std::string>{"g1", "my list", "copied"}));
    EXPECT_EQ(bar->tabView()->IndexOfSelectedTabViewItem(), 2);
    EXPECT_EQ(bar->tabView()->NumberOfTabViewItems(), 4);

    // Up to 8 groups: then only the limit, with one button.
    Create({"g4", "g5", "g6", "g7", "g8"});
    for (const char* psz : {"g4", "g5", "g6", "g7", "g8"})
        tk::CNotificationCenter::Default().Post("ADDZXGROUP2", nullptr, CValue::Text(psz));
    ASSERT_EQ(bar->groupArray().size(), 8u);
    posted.clear();
    bar->btnAddZXGClick();
    EXPECT_EQ(SheetText(bar), "目前只支持8组自定义分组!");
    ASSERT_EQ(bar->alertSheet()->Buttons().size(), 1u);
    EXPECT_EQ(bar->alertSheet()->Buttons()[0]->Title(), "确定");
    EXPECT_EQ(posted, std::vector<std::string>{"ZXGIMAGE"});
    bar->alertSheet()->Finish(1000);
}

TEST_F(GroupBarTest, DeletingThroughTheConfirmation) {
    Create({"g1", "g2", "g3"});
    const std::vector<std::string> keys = StoreKeys();
    ASSERT_TRUE(ScratchDir::Write(SideFile(keys[1]), "side"));
    QimZXGGroupView* bar = Bar();
    QimZXGGroupView* other = Bar();
    bar->segmentControl()->ButtonWithTag(3)->PerformClick();

    // Cancelled: nothing. (The bar's menu asks this; in a window it would
    // be tracked modally.)
    bar->segmentControlRightClickIndex(2);
    EXPECT_EQ(SheetText(bar), "你确定要删除分组 g2 吗?");
    bar->alertSheet()->Finish(1001);
    EXPECT_EQ(Names(bar).size(), 3u);

    posted.clear();
    bar->segmentControlRightClickIndex(2);
    bar->alertSheet()->Finish(1000);
    EXPECT_EQ(posted, std::vector<std::string>{"DELZXGROUP 2"});
    EXPECT_EQ(StoreKeys(), (std::vector<std::string>{keys[0], keys[2]}));
    EXPECT_FALSE(std::filesystem::exists(SideFile(keys[1])));
    for (QimZXGGroupView* p : {bar, other}) {
        EXPECT_EQ(Names(p), (std::vector<std::string>{"g1", "g3"}));
        EXPECT_EQ(PageKeys(p), (std::vector<std::string>{"zxg", keys[0], keys[2]}));
        EXPECT_EQ(p->segmentControl()->titles(), (std::vector<std::string>{"自选股", "g1", "g3"}));
        EXPECT_EQ(p->tabView()->IndexOfSelectedTabViewItem(), 0);
        EXPECT_EQ(p->segmentControl()->selectedIndex(), 0);
    }
    // Indexes out of range, the default list and texts that are no number.
    for (const char* psz : {"0", "3", "-1", "x", "1x", ""})
        tk::CNotificationCenter::Default().Post("DELZXGROUP", nullptr, CValue::Text(psz));
    EXPECT_EQ(StoreKeys().size(), 2u);
    EXPECT_EQ(Names(bar).size(), 2u);
}

// A store record without a name gets no page and no place in groupArray,
// so the index of a page still names its group; a group whose page the
// class table does not make is left out the same way.
TEST_F(GroupBarTest, RecordsWithoutAPageAreLeftOut) {
    Create({"g1", "g2", "g3", "g4"});
    const std::vector<std::string> keys = StoreKeys();
    // The name field of g2's record emptied in the store's index file.
    const std::string index = m_services->GetZxgPath() + "blocknew.cfg";
    std::string bytes = ScratchDir::Read(index);
    ASSERT_EQ(bytes.size(), 4u * 120);
    std::fill(bytes.begin() + 120, bytes.begin() + 170, '\0');
    ASSERT_TRUE(ScratchDir::Write(index, bytes));
    Op("ResetZxgData");
    m_refused = keys[3];

    QimZXGGroupView* bar = Bar();
    EXPECT_EQ(Names(bar), (std::vector<std::string>{"g1", "g3"}));
    EXPECT_EQ(PageKeys(bar), (std::vector<std::string>{"zxg", keys[0], keys[2]}));
    bar->segmentControlRightClickIndex(2);
    EXPECT_EQ(SheetText(bar), "你确定要删除分组 g3 吗?");
    bar->alertSheet()->Finish(1000);
    const std::vector<std::string> left = StoreKeys();
    EXPECT_EQ(std::count(left.begin(), left.end(), keys[2]), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), keys[1]), 1);
    EXPECT_EQ(Names(bar), std::vector<std::string>{"g1"});
}

// A deletion the store refuses (its index file cannot be replaced) leaves
// the page and the side file.
TEST_F(GroupBarTest, ARefusedDeletionKeepsPageAndSideFile) {
    Create({"g1", "g2"});
    const std::vector<std::string> keys = StoreKeys();
    ASSERT_TRUE(ScratchDir::Write(SideFile(keys[1]), "side"));
    const std::string index = m_services->GetZxgPath() + "blocknew.cfg";
    ASSERT_EQ(chmod(index.c_str(), 0444), 0);
    QimZXGGroupView* bar = Bar();
    tk::CNotificationCenter::Default().Post("DELZXGROUP", nullptr, CValue::Text("2"));
    chmod(index.c_str(), 0600);
    EXPECT_EQ(StoreKeys(), keys);
    EXPECT_TRUE(std::filesystem::exists(SideFile(keys[1])));
    EXPECT_EQ(Names(bar), (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(bar->tabView()->NumberOfTabViewItems(), 3);
}

// "RESTOREZXG": the page puts a new bar in the old one's place, read from
// the store anew.
TEST_F(GroupBarTest, RemadeOnRestore) {
    Create({"g1"});
    QimZXGGroupView* bar = Bar();
    Create({"g2"});
    tk::TRef<QimZXGGroupView> fresh = bar->Remake();
    EXPECT_EQ(bar->Superview(), nullptr);
    EXPECT_EQ(fresh->Superview(), window->ContentView());
    EXPECT_EQ(fresh->Frame(), (tk::CRect{0, 0, 900, 500}));
    EXPECT_EQ(Names(fresh.get()), (std::vector<std::string>{"g1", "g2"}));
    bars.push_back(fresh);
    // The old bar follows no more notifications.
    posted.clear();
    Create({"g3"});
    tk::CNotificationCenter::Default().Post("ADDZXGROUP2", nullptr, CValue::Text("g3"));
    EXPECT_EQ(Names(bar).size(), 1u);
    EXPECT_EQ(Names(fresh.get()).size(), 3u);
}

TEST_F(GroupBarTest, SpeedTestVariant) {
    QimZXGGroupView* bar = Bar(true);
    EXPECT_EQ(bar->segmentControl()->titles(),
              (std::vector<std::string>{"行情主站", "扩展行情主站", "普通交易主站", "信用交易主站",
                                        "资讯TP", "资讯CloudTP"}));
    EXPECT_EQ(PageKeys(bar), (std::vector<std::string>{"HQZZCS", "KZSCHQZZCS", "PTJYZZCS",
                                                       "XYJYZZCS", "ZXTP", "ZXCLOUDTP"}));
    EXPECT_EQ(bar->GetXtcsWidth(), 790.0F);
    EXPECT_EQ(bar->buttonAddZXG(), nullptr);
    EXPECT_EQ(bar->usezzLabel()->Frame(), (tk::CRect{820, 0, 80, 25}));
    EXPECT_EQ(bar->kscsLabel()->Frame(), (tk::CRect{730, 0, 80, 25}));
    EXPECT_FALSE(bar->kscsLabel()->IsEnabled());

    bar->segmentControl()->ButtonWithTag(3)->PerformClick();
    EXPECT_EQ(bar->m_ncurSelIndex(), 3);
    auto& page = dynamic_cast<TablePage&>(*bar->vcArray()[3]);
    tk::CNotificationCenter::Default().Post("MSG_HQ_XTCSRESULT", bar->vcArray()[2].get());
    EXPECT_FALSE(bar->usezzLabel()->IsEnabled());
    tk::CNotificationCenter::Default().Post("MSG_HQ_XTCSRESULT", &page);
    EXPECT_TRUE(bar->usezzLabel()->IsEnabled());
    EXPECT_TRUE(bar->kscsLabel()->IsEnabled());
    tk::CNotificationCenter::Default().Post("MSG_HQ_XTCSStart", &page);
    EXPECT_FALSE(bar->kscsLabel()->IsEnabled());
    bar->OnKscs();
    bar->OnUseZz();
    EXPECT_EQ(page.nKscs, 1);
    EXPECT_EQ(page.nUseSel, 1);
    // No deletions here.
    bar->segmentControlRightClickIndex(2);
    EXPECT_EQ(bar->alertSheet(), nullptr);
    bar->changeScheme();
    EXPECT_EQ(page.nSchemes, 1);
}

}  // namespace

namespace {

// Stock-page mode: a combo box of the groups in place of the segment bar.
TEST_F(GroupBarTest, StockPageModeChoosesByCombo) {
    Create({"g1", "g2"});
    // Outside a window: the combo's menu is built but not tracked.
    auto bar = tk::MakeRef<QimZXGGroupView>(m_services.get(), nullptr, true, false);
    tk::CComboBox* combo = bar->comboCtrl();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(bar->segmentControl(), nullptr);
    EXPECT_EQ(combo->Tag(), 997);
    EXPECT_EQ(combo->StringValue(), "自选股");
    EXPECT_EQ(bar->NumberOfItems(combo), 3);
    const std::vector<std::string> values = {
        bar->ObjectValueForItem(combo, 0), bar->ObjectValueForItem(combo, 1),
        bar->ObjectValueForItem(combo, 2), bar->ObjectValueForItem(combo, 3)};
    EXPECT_EQ(values, (std::vector<std::string>{"自选股", "g1", "g2", ""}));
    // No menu while the default list is shown.
    bar->OnComboRightClick(tk::CEvent());
    EXPECT_EQ(bar->comboMenu(), nullptr);
    combo->SelectItemAtIndex(2);
    EXPECT_EQ(combo->StringValue(), "g2");
    EXPECT_EQ(bar->tabView()->IndexOfSelectedTabViewItem(), 2);
    bar->OnComboRightClick(tk::CEvent());
    ASSERT_NE(bar->comboMenu(), nullptr);
    EXPECT_NE(bar->comboMenu()->ItemWithTitle("删除分组"), nullptr);
    // A deletion elsewhere: the combo shows the default list again.
    tk::CNotificationCenter::Default().Post("DELZXGROUP", nullptr, CValue::Text("2"));
    EXPECT_EQ(combo->StringValue(), "自选股");
    EXPECT_EQ(bar->NumberOfItems(combo), 2);
}

}  // namespace
