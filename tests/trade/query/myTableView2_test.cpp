// The shared trade table classes: the sort cycle, the header arrows loaded
// from the current skin and shown by state, and the table that hands every
// key to the application.
#include "trade/query/myTableView2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/cairo/PngImage.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/util/skin/SkinFixture.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

class KeyRecorder : public IAppKeyHook {
public:
    void ProcesskeyDown(const tk::CEvent& e, EProcessKeyFlag nFlag) override {
        keys.push_back({e.nKeyCode, nFlag});
    }
    struct Key {
        uint16_t nKeyCode;
        EProcessKeyFlag nFlag;
    };
    std::vector<Key> keys;
};

class TradeTables : public SkinHome {
protected:
    void SetUp() override {
        SkinHome::SetUp();
        SetSkins({"white", "black"});
        QimUtil::SetSkinScheme(1);
        // The arrows of the current skin: two sizes, so each is told apart.
        WriteImage("up_quick.png", 8, 10);
        WriteImage("down_quick.png", 9, 11);
    }
    static void WriteImage(const std::string& name, int nWidth, int nHeight) {
        const std::string path = QimUtil::GetHomePath() + "skin/black/QimJyPlugin_Resource/" + name;
        QimUtil::CreatePath(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(tk::WritePngImage(*tk::MakeRef<tk::CImage>(nWidth, nHeight), path)) << path;
    }

    FakeMainLoop m_loop;
    FakeMeasurerScope m_measurer;
};

TEST_F(TradeTables, ClicksOnTheSortedColumnCycleItsState) {
    struct Case {
        int32_t nFrom, nTo;
    };
    for (const Case& c : {Case{0, 1}, Case{1, -1}, Case{-1, 0}, Case{2, 0}, Case{-7, 0}})
        EXPECT_EQ(NextSortState(c.nFrom), c.nTo) << c.nFrom;
}

TEST_F(TradeTables, ColumnShowsTheArrowOfItsState) {
    auto table = tk::MakeRef<myTableView2>(tk::CRect(0, 0, 300, 200));
    auto column = tk::MakeRef<MyNSTableColumn>("Column1");
    auto other = tk::MakeRef<MyNSTableColumn>("Column2");
    EXPECT_EQ(column->ncoltype, 0);
    EXPECT_EQ(column->nsorttype, 0);
    EXPECT_EQ(column->ncolindex, 0);
    ASSERT_TRUE(column->psortUp() && column->psortDown());
    EXPECT_EQ(column->psortUp()->PixelWidth(), 8);
    EXPECT_EQ(column->psortDown()->PixelWidth(), 9);

    // Outside a table nothing is shown and nothing fails.
    column->ShowSortInfo(1);
    EXPECT_EQ(column->tableView(), nullptr);

    table->AddTableColumn(column);
    table->AddTableColumn(other);
    EXPECT_EQ(column->tableView(), table.get());
    struct Step {
        int32_t nState;
        tk::CImage* pExpected;
    };
    const std::vector<Step> steps = {
        {1, column->psortDown()},
        {2, column->psortDown()},
        {-1, column->psortUp()},
        {5, column->psortUp()},
        {0, nullptr},
        {2, nullptr},
    };
    for (const Step& s : steps) {
        column->ShowSortInfo(s.nState);
        EXPECT_EQ(table->IndicatorImage(column), s.pExpected) << s.nState;
        EXPECT_EQ(table->IndicatorImage(other), nullptr);
    }
}

TEST_F(TradeTables, TableHandsEveryKeyToTheApplication) {
    KeyRecorder hook;
    SetAppKeyHook(&hook);
    auto table = tk::MakeRef<myTableView2>(tk::CRect(0, 0, 300, 200));
    table->AddTableColumn(tk::MakeRef<MyNSTableColumn>("Column1"));
    const int nBefore = table->SelectedRow();
    for (uint16_t nKey : {tk::kKeyDownArrow, tk::kKeyUpArrow, tk::kKeyReturn, tk::kKeyPageDown}) {
        tk::CEvent e;
        e.nType = tk::kEventKeyDown;
        e.nKeyCode = nKey;
        table->KeyDown(e);
    }
    SetAppKeyHook(nullptr);
    ASSERT_EQ(hook.keys.size(), 4u);
    EXPECT_EQ(hook.keys[0].nKeyCode, tk::kKeyDownArrow);
    EXPECT_EQ(hook.keys[3].nKeyCode, tk::kKeyPageDown);
    for (const KeyRecorder::Key& k : hook.keys)
        EXPECT_EQ(k.nFlag, EProcessKeyFlag::kNoPageKeys);
    EXPECT_EQ(table->SelectedRow(), nBefore);
}

}  // namespace
