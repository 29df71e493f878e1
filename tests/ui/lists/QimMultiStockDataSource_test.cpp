// The data source's object: the list kind of a zone, the zone switch, the
// paging and sort state shared with the zone record, and the columns read
// from the layout file by the data source's rules.
#include <gtest/gtest.h>

#include "tests/ui/lists/ListsFixture.h"
#include "ui/config/MultiHqXmlUtil.h"
#include "ui/lists/QimMultiStockDataSource.h"

using platform::CValue;

namespace {

using DS = QimMultiStockDataSource;

// The match is case-sensitive and accepts more than the exact name: "QimBKZS2" is a block list,
// while "qimbkzs" falls through to a ranking like an empty or unknown name.
TEST_F(ListsTest, ListKindFollowsTheZoneName) {
    const struct {
        const char* pszName;
        int64_t nKind;
    } kCases[] = {
        {"QimBKZS", DS::kKindBlock},
        {"QimBKZS2", DS::kKindBlock},
        {"QIM_HISTORY_STOCK", DS::kKindHistory},
        {"QIM_XGSG_STOCK", DS::kKindNewShares},
        {"HQ_RANK", DS::kKindRanking},
        {"qimbkzs", DS::kKindRanking},
        {"", DS::kKindRanking},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(DS(shell.get(), ZoneOf(c.pszName)).nStockType(), c.nKind);
    }
    // A source may be built without a zone; it then counts as a ranking.
    EXPECT_EQ(DS(shell.get(), nullptr).nStockType(), DS::kKindRanking);
}

// A switch clears the row count and start index but leaves the kind, so a block source given the
// history zone still behaves as a block list. Code that needs the kind of the new zone has to
// build a new source.
TEST_F(ListsTest, ZoneSwitchKeepsTheKindOfASourceThatHadAZone) {
    DS had(shell.get(), ZoneOf("QimBKZS"));
    had.setTotalNum(3);
    had.setCellData(ZoneOf("QIM_HISTORY_STOCK"));
    EXPECT_EQ(had.nStockType(), DS::kKindBlock);
    EXPECT_EQ(had.totalNum(), 0);
    EXPECT_EQ(had.startIndex(), 0);
    EXPECT_EQ(had.cellData()->name(), "QIM_HISTORY_STOCK");

    // Without a zone at construction the kind is still open, and the first zone set decides it.
    DS none(shell.get(), nullptr);
    none.setCellData(ZoneOf("QIM_XGSG_STOCK"));
    EXPECT_EQ(none.nStockType(), DS::kKindNewShares);
}

// For the other three kinds setStartIndex has no effect and the index stays at 0, so callers may
// set it without asking for the kind first.
TEST_F(ListsTest, OnlyARankingPages) {
    for (const char* pszName : {"HQ_RANK", "QimBKZS", "QIM_HISTORY_STOCK", "QIM_XGSG_STOCK"}) {
        SCOPED_TRACE(pszName);
        DS source(shell.get(), ZoneOf(pszName));
        source.setStartIndex(40);
        EXPECT_EQ(source.startIndex(), source.nStockType() == DS::kKindRanking ? 40 : 0);
    }
}

// Rows are rebuilt when a positive count differs from the present one. Each needs a dictionary of
// its own, because copies of a value share it.
TEST_F(ListsTest, TotalNumMakesIndependentPlaceholderRows) {
    DS source(shell.get(), ZoneOf("HQ_RANK"));
    source.setTotalNum(3);
    ASSERT_EQ(source.array().size(), 3u);
    // A row filled in place (as the recently viewed answer does) is that
    // row alone.
    CValue first = source.array()[0];
    // This writes through the copy into the source's first row, as the check after the second
    // setTotalNum confirms. Had the rows been copies of one dictionary, all three would now have
    // the code.
    first.Set("ZQCODE", T("600000"));
    EXPECT_TRUE(source.array()[1].Get("ZQCODE").IsNull());
    EXPECT_TRUE(source.array()[2].Get("ZQCODE").IsNull());
    // The same count keeps the rows; 0 and below keep them too.
    source.setTotalNum(3);
    EXPECT_EQ(source.array()[0].Get("ZQCODE").AsText(), "600000");
    // The count drops to 0 while the three rows stay, so the size of the array is not a substitute
    // for totalNum.
    source.setTotalNum(0);
    EXPECT_EQ(source.array().size(), 3u);
    EXPECT_EQ(source.totalNum(), 0);
    // Going from three rows to two makes new rows instead of cutting the last one off, so the code
    // written above is gone.
    source.setTotalNum(2);
    EXPECT_EQ(source.array().size(), 2u);
    EXPECT_TRUE(source.array()[0].Get("ZQCODE").IsNull());
}

// A wanted number above 0 overrides the zone's page size of 25; -1, the initial value, and 0 both
// fall back to it. The sort state is stored in the zone record as text, so 2 becomes "2", and
// sources on one zone share it.
TEST_F(ListsTest, PageSizeAndSortStateLiveInTheZone) {
    const QimStockSectionCellPtr zone = ZoneOf("HQ_RANK", "6", "0", "25");
    DS source(shell.get(), zone);
    EXPECT_EQ(source.m_nwantnum(), -1);
    EXPECT_EQ(source.GetPageSie(), 25);
    source.setM_nwantnum(12);
    EXPECT_EQ(source.GetPageSie(), 12);
    source.setM_nwantnum(0);
    EXPECT_EQ(source.GetPageSie(), 25);

    EXPECT_EQ(source.getSortType(), 0) << "an empty sort type is unsorted";
    source.setSortType(2);
    source.setSortColID(46);
    EXPECT_EQ(zone->sortType(), "2");
    EXPECT_EQ(zone->sortColID(), "46");
    // A second source on the same zone sees the same state.
    DS other(shell.get(), zone);
    EXPECT_EQ(other.getSortType(), 2);
}

// The text holds the awkward cases on purpose: a child that is not called Node, a title that
// already ends in "%", a second layout with the same ID, a width smaller than the 10 points taken
// off, and a layout nested one level too deep.
const char kLayouts[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Nodes>\n"
    "  <NodesCol ID=\"RANK\">\n"
    "    <Node Name=\"名称\" Width=\"90\" ColID=\"1\"/>\n"
    "    <Node Name=\"涨幅\" Width=\"70\" ColID=\"14\"/>\n"
    "    <Column Name=\"涨速\" Width=\"60\" ColID=\"46\"/>\n"
    "    <Node Name=\"换手率\" Width=\"70\" ColID=\"36\"/>\n"
    "    <Node Name=\"振幅\" Width=\"70\" ColID=\"15\"/>\n"
    "    <Node Name=\"涨幅%\" Width=\"70\" ColID=\"14\"/>\n"
    "  </NodesCol>\n"
    "  <NodesCol ID=\"RANK\"><Node Name=\"SECOND\" Width=\"1\" ColID=\"1\"/></NodesCol>\n"
    "  <NodesCol ID=\"THREE\">\n"
    "    <Node Name=\"名称\" Width=\"90\" ColID=\"1\"/>\n"
    "    <Node Name=\"最新\" Width=\"70\" ColID=\"6\"/>\n"
    "    <Node Name=\"涨幅\" Width=\"5\" ColID=\"14\"/>\n"
    "  </NodesCol>\n"
    "  <Group><NodesCol ID=\"INNER\"><Node Name=\"x\" Width=\"1\" "
    "ColID=\"1\"/></NodesCol></Group>\n"
    "</Nodes>\n";

// Takes the platform version as an argument, which lets a test ask for widths that a source built
// in this program would not give. The first layout with the ID is used, and an unknown ID gives an
// empty list.
std::vector<ZXGColumn> Columns(const char* pszID, float fVersion) {
    MultiHqXmlUtil::LayoutRules rules;
    rules.bRootLayoutsOnly = true;
    rules.bEveryChildAColumn = true;
    for (const multiHqInfoPtr& layout : MultiHqXmlUtil::ParseLayouts(kLayouts, rules)) {
        if (layout->nodeName() == pszID)
            return QimMultiStockDataSource::ColumnsOfLayout(*layout, fVersion);
    }
    return {};
}

TEST_F(ListsTest, ColumnsOfTheZoneLayout) {
    const HomeFile file("config/domaincol2.xml", kLayouts);
    DS source(shell.get(), ZoneOf("RANK"));
    // Every child element is a column; the percentage titles get "%".
    const std::vector<ZXGColumn> expected = {{"名称", 90, 1},   {"涨幅%", 70, 14},
                                             {"涨速%", 60, 46}, {"换手率%", 70, 36},
                                             {"振幅%", 70, 15}, {"涨幅%", 70, 14}};
    // The title "涨幅%" does not get a second sign, and the column called SECOND is absent because
    // the first of the two RANK layouts wins.
    EXPECT_EQ(source.columnArray(), expected);

    // A three-column layout is 10 points narrower each on 11 and later
    // (this program's platform version); the widths of the file on 10.15.
    DS three(shell.get(), ZoneOf("THREE"));
    // The subtraction has no lower limit: 90 becomes 80 and 70 becomes 60, but 5 becomes -5.
    const std::vector<ZXGColumn> narrow = {{"名称", 80, 1}, {"最新", 60, 6}, {"涨幅%", -5, 14}};
    EXPECT_EQ(three.columnArray(), narrow);
    EXPECT_EQ(Columns("THREE", 10.15f),
              (std::vector<ZXGColumn>{{"名称", 90, 1}, {"最新", 70, 6}, {"涨幅%", 5, 14}}));
    EXPECT_EQ(Columns("RANK", 11.0f), expected) << "more than three columns keep their widths";

    // Layouts below /Nodes/NodesCol only.
    EXPECT_TRUE(DS(shell.get(), ZoneOf("INNER")).columnArray().empty());
    EXPECT_TRUE(DS(shell.get(), ZoneOf("NONE")).columnArray().empty());

    // Read anew on a zone switch.
    const HomeFile changed("config/domaincol2.xml",
                           "<Nodes><NodesCol ID=\"RANK\"><Node Name=\"代码\" Width=\"70\" "
                           "ColID=\"9999\"/></NodesCol></Nodes>");
    // The new zone has the same name as the old one, so the reload does not depend on the name
    // changing.
    source.setCellData(ZoneOf("RANK"));
    EXPECT_EQ(source.columnArray(), (std::vector<ZXGColumn>{{"代码", 70, 9999}}));
}

// Damage costs the whole layout: the cut-off text has already opened RANK and begun a column, yet
// no partial column comes out. The last text starts with two bytes that are not valid UTF-8.
TEST_F(ListsTest, NoColumnsFromAMissingOrDamagedLayoutFile) {
    for (const char* pszText :
         {"", "<Nodes><NodesCol ID=\"RANK\"><Node Name=\"x\"", "\xff\xfe<Nodes/>"}) {
        SCOPED_TRACE(pszText);
        const HomeFile file("config/domaincol2.xml", pszText);
        EXPECT_TRUE(DS(shell.get(), ZoneOf("RANK")).columnArray().empty());
    }
}

}  // namespace
