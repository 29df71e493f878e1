// The own-stock data source without a store: its columns from the shipped
// layouts (the add-record columns after the turnover rate, the stock-page
// layout without them), each column id's text and colour as a table, and the
// sort as a table and over several hundred rows with values that are no
// numbers and codes that mix digits and letters, run under ASan: a total
// order, stable in both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/ui/lists/ListsFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/NSZXGArrayDataSource.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"

using platform::CValue;

namespace {

// The case table names colours by these values and ColourOf looks them up in the skin only when a
// cell is compared, so the expectations follow the skin and not fixed colour values.
enum ColourName { kUp, kDown, kLevel, kName, kOther, kCode, kNone };

// Gives nullopt for kNone alone. Compared with a cell's TextColor, that demands that no colour was
// set, which differs from the neutral kOther.
std::optional<tk::CColor> ColourOf(ColourName n) {
    switch (n) {
        case kUp:
            return Colour("Default", "Up");
        case kDown:
            return Colour("Default", "Down");
        case kLevel:
            return Colour("Default", "Level");
        case kName:
            return Colour("ZXGrid", "NameColor");
        case kOther:
            return Colour("ZXGrid", "OtherColor");
        case kCode:
            return Colour("ZXGrid", "CodeColor");
        case kNone:
            break;
    }
    return std::nullopt;
}

// Each test gets its own data source, but the settings object belongs to the shared hub and
// outlives the test, so what a test changes there has to be put back.
class ZxgCellsTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        // No service object: no store, no channels; the shared hub's settings.
        source = std::make_unique<NSZXGArrayDataSource>(nullptr, "zxg", false);
    }
    // The broker setting is restored first, so later tests don't inherit the one set here. The
    // source is destroyed before the base fixture takes down what it set up.
    void TearDown() override {
        Settings().setM_qsjc(m_oldBroker);
        source.reset();
        ListsTest::TearDown();
    }
    static CustomSetting& Settings() {
        return *QimCore::sharedInstanceios(nullptr)->GetCustomSetting();
    }
    std::unique_ptr<NSZXGArrayDataSource> source;
    // Runs when the fixture is constructed, before SetUp and the test body, so it holds the value
    // from before the test changed anything.
    std::string m_oldBroker = Settings().m_qsjc();
};

TEST_F(ZxgCellsTest, ColumnsOfBothLayouts) {
    std::vector<std::string> names;
    std::vector<int64_t> ids;
    for (const ZXGColumn& c : source->columnArray()) {
        names.push_back(c.name);
        ids.push_back(c.colid);
    }
    // Column 14 is preselected, but sort type 0 means unsorted, so the list starts in its stored
    // order.
    EXPECT_EQ(source->getSortColID(), 14);
    EXPECT_EQ(source->getSortType(), 0);
    // The three add-record columns 9996 to 9998 stand directly after 36, the turnover rate. The
    // position matters for the checks below: index 3 is column 14, index 7 is column 36, and
    // indexes 8 to 10 are the add-record columns.
    const std::vector<int64_t> expected = {1,    9999, 6,    14, 12, 9,  10, 36,
                                           9996, 9997, 9998, 15, 35, 46, 17, 38};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(names[3], "涨幅%");
    EXPECT_EQ(names[7], "换手率%");
    EXPECT_EQ(names[8], "自选日");
    EXPECT_EQ(source->columnArray()[8].width, 100);
    EXPECT_EQ(names[9], "自选价格");
    EXPECT_EQ(names[10], "自选收益%");
    EXPECT_EQ(source->columnArray()[10].width, 80);

    // The last argument selects the stock-page layout, which has five columns and gets no
    // add-record columns.
    NSZXGArrayDataSource stockPage(nullptr, "zxg", true);
    std::vector<int64_t> stockIds;
    for (const ZXGColumn& c : stockPage.columnArray())
        stockIds.push_back(c.colid);
    EXPECT_EQ(stockIds, (std::vector<int64_t>{1, 6, 14, 12, 9}));

    // A layout file without the element: no columns.
    const HomeFile none("config/domaincol2.xml", "<Nodes><NodesCol ID=\"AB\"/></Nodes>");
    // A new source is needed here, built after the replacement file exists. The result must be
    // entirely empty: the add-record columns are not put in on their own when the layout gives
    // none.
    NSZXGArrayDataSource empty(nullptr, "zxg", false);
    EXPECT_TRUE(empty.columnArray().empty());
}

TEST_F(ZxgCellsTest, TextsAndColoursOfEveryColumn) {
    struct Case {
        const char* pszWhat;
        int64_t nColID;
        // Holds just the fields the case is about, and a missing field is often the point: without
        // XSFLAG a price of 12.3456 shows as "12", and without ZDF it takes the level colour.
        CValue row;
        const char* pszText;  // null: no text
        // For price, change and ratio the colour follows the sign of ZDF, while open, high and low
        // are compared with CLOSE: 10.5 against 10 is up, 9 is down. A suspended row shows its
        // word but keeps the colour of its ZDF.
        ColourName colour;
    };
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Kept outside the table because the same row is read again at the end under another broker
    // setting.
    const CValue growth = Dict({{"ZQNAME", T("宁德时代")},
                                {"ZQCODE", T("300750")},
                                {"ZQSETCODE", I(0)},
                                {"ZQFLAG", I(0x2)},
                                {"SPECTYPE", I(50000)}});
    // Units differ by field. ZDF is a fraction, so 0.01234 shows as 1.23. ZGB, LTGB and LTSZ count
    // in 万: a ZGB of 2500000 is 2500000 × 10000 = 2.5e10, shown as 250亿. ZSZ is in single units,
    // so 2.5e9 gives 25.00亿. XSFLAG values of 9 and -3 fall back to two decimals, and a NOWVOL of
    // 1e12 is held at the largest 32-bit integer.
    const Case cases[] = {
        {"three decimals", 6, Dict({{"XSFLAG", I(3)}, {"NOW", R(12.3456)}}), "12.346", kLevel},
        {"no decimals field", 6, Dict({{"NOW", R(12.3456)}}), "12", kLevel},
        {"decimals out of range", 6, Dict({{"XSFLAG", I(9)}, {"NOW", R(1.5)}}), "1.50", kLevel},
        {"negative decimals", 6, Dict({{"XSFLAG", I(-3)}, {"NOW", R(1.5)}}), "1.50", kLevel},
        {"price up", 6, Dict({{"XSFLAG", I(2)}, {"NOW", R(10.5)}, {"ZDF", R(0.05)}}), "10.50", kUp},
        {"change", 12, Dict({{"XSFLAG", I(2)}, {"ZD", R(-0.5)}, {"ZDF", R(-0.05)}}), "-0.50",
         kDown},
        {"ratio up", 14, Dict({{"ZDF", R(0.01234)}}), "1.23", kUp},
        {"ratio flat as written", 14, Dict({{"ZDF", R(-0.00004)}}), "-0.00", kLevel},
        {"suspended", 14, Dict({{"ZDF", R(0.05)}, {"ZQFLAG", I(0x1000)}}), "停牌", kUp},
        {"halted", 14, Dict({{"ZQFLAG", I(0x2000)}}), "临停", kLevel},
        {"close neutral", 2, Dict({{"XSFLAG", I(2)}, {"CLOSE", R(10)}, {"ZDF", R(0.05)}}), "10.00",
         kOther},
        {"open above close", 3, Dict({{"XSFLAG", I(2)}, {"OPEN", R(10.5)}, {"CLOSE", R(10)}}),
         "10.50", kUp},
        {"high at close", 4, Dict({{"XSFLAG", I(2)}, {"MAX", R(10)}, {"CLOSE", R(10)}}), "10.00",
         kLevel},
        {"low below close", 5, Dict({{"XSFLAG", I(2)}, {"MIN", R(9)}, {"CLOSE", R(10)}}), "9.00",
         kDown},
        {"volume 亿", 9, Dict({{"VOL", R(234567890)}}), "2.3亿", kOther},
        {"volume 万", 9, Dict({{"VOL", R(56789)}}), "5.7万", kOther},
        {"volume", 9, Dict({{"VOL", R(1234)}}), "1234", kOther},
        {"no volume", 9, Dict({}), "0.00", kOther},
        {"amount 万亿", 10, Dict({{"AMOUNT", R(1.5e12)}}), "1.50万亿", kOther},
        {"amount 2500亿", 10, Dict({{"AMOUNT", R(2.5e11)}}), "2500亿", kOther},
        {"amount 34.56亿", 10, Dict({{"AMOUNT", R(3.456e9)}}), "34.56亿", kOther},
        {"amount 5.00亿", 10, Dict({{"AMOUNT", R(5.0e8)}}), "5.00亿", kOther},
        {"amount 1200万", 10, Dict({{"AMOUNT", R(1.2e7)}}), "1200万", kOther},
        {"amount 100.5万", 10, Dict({{"AMOUNT", R(1.005e6)}}), "100.5万", kOther},
        {"amount 100.00万", 10, Dict({{"AMOUNT", R(1.0e6)}}), "100.00万", kOther},
        {"last volume beyond 32 bits", 11, Dict({{"NOWVOL", R(1e12)}}), "2147483647", kOther},
        {"range", 15, Dict({{"ZF", R(3.456)}}), "3.46", kOther},
        {"volume ratio", 35, Dict({{"LB", R(1.2)}}), "1.20", kOther},
        {"turnover rate", 36, Dict({{"HSL", R(0.5)}}), "0.50", kOther},
        {"negative earnings ratio", 17, Dict({{"SYL", R(-5)}}), "--", kOther},
        {"earnings ratio", 17, Dict({{"SYL", R(12.5)}}), "12.50", kOther},
        {"total shares 250亿", 52, Dict({{"ZGB", R(2500000)}}), "250亿", kOther},
        {"total shares 5.00亿", 52, Dict({{"ZGB", R(50000)}}), "5.00亿", kOther},
        {"tradable shares 8000万", 37, Dict({{"LTGB", R(8000)}}), "8000万", kOther},
        {"tradable value", 38, Dict({{"LTSZ", R(123456)}}), "12.35亿", kOther},
        {"market value", 39, Dict({{"ZSZ", R(2.5e9)}}), "25.00亿", kOther},
        {"rise speed none", 46, Dict({}), "0.00", kOther},
        {"rise speed up", 46, Dict({{"ZANGSU", R(0.5)}}), "0.50", kUp},
        {"rise speed down", 46, Dict({{"ZANGSU", R(-0.5)}}), "-0.50", kDown},
        {"earnings per share", 83, Dict({{"MGSY", R(0.123)}}), "0.12", kOther},
        {"price to book", 110, Dict({{"SJING", R(2)}}), "2.00", kOther},
        {"code keeps its colour", 9999, Dict({{"ZQCODE", T("600000")}, {"ZDF", R(0.05)}}), "600000",
         kCode},
        {"new listing", 1,
         Dict({{"ZQNAME", T("新股")},
               {"ZQCODE", T("600999")},
               {"ZQSETCODE", I(1)},
               {"ZQFLAG", I(0x800)}}),
         "新股 N", kName},
        {"new listing named N", 1,
         Dict({{"ZQNAME", T("N新股")},
               {"ZQCODE", T("600999")},
               {"ZQSETCODE", I(1)},
               {"ZQFLAG", I(0x800)}}),
         "N新股", kName},
        {"growth board, special type, margin", 1, growth, "宁德时代 C R z", kName},
        {"neither name nor code", 1, Dict({}), "", kName},
        {"a price that is no number", 6, Dict({{"XSFLAG", I(2)}, {"NOW", R(kNaN)}}), "0.00",
         kLevel},
        {"a change that is no number", 14, Dict({{"ZDF", R(kNaN)}}), "0.00", kLevel},
        {"no rule", 12345, Dict({{"NOW", R(1)}}), nullptr, kNone},
        {"the add columns are the table's", 9997, Dict({{"NOW", R(1)}}), nullptr, kNone},
    };
    // The growth row's expected text includes the C mark, which depends on this setting, so it
    // must be set before the loop.
    Settings().setM_qsjc("QIM");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszWhat) + " (column " + std::to_string(c.nColID) + ")");
        const QimCellValue cell = source->getValueForeColID(c.nColID, c.row);
        if (c.pszText != nullptr) {
            EXPECT_EQ(cell.Text, c.pszText);
        } else if (c.colour == kNone) {
            // No text at all is different from empty text: the row with neither name nor code
            // expects "", while a column without a rule expects the value to be absent.
            EXPECT_FALSE(cell.Text);
        }
        EXPECT_EQ(cell.TextColor, ColourOf(c.colour));
    }
    // The broker that leaves out the growth board's mark.
    Settings().setM_qsjc("BRKB");
    // The source is not rebuilt after the setting changed, so the setting has to take effect on
    // the next call. Only the C goes; the other marks stay in their order.
    EXPECT_EQ(source->getValueForeColID(1, growth).Text, "宁德时代 R z");
}

// --- Sorting --------------------------------------------------------------------------

CValue Row(int nIndex, const std::string& code, double fNow, const std::string& name = "") {
    // IDX records the row's place in the original list. The tests read it back after sorting to
    // see where each row went and whether equal rows kept their order.
    CValue row = Dict({{"IDX", I(nIndex)}, {"ZQCODE", T(code)}, {"NOW", R(fNow)}});
    // An empty name leaves ZQNAME unset, which gives the sort a missing field and not an empty
    // text.
    if (!name.empty()) row.Set("ZQNAME", T(name));
    return row;
}

std::vector<int64_t> Indexes(const std::vector<CValue>& rows) {
    std::vector<int64_t> out;
    for (const CValue& r : rows)
        out.push_back(r.Get("IDX").AsInteger());
    return out;
}

TEST(ZxgSort, OrdersAsTables) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Rows 3 and 6 both have the code value 700 and must stay in that order in both directions, so
    // descending is not simply the ascending list reversed. By price, rows 1 and 5 count as 0 and
    // tie with row 3, giving 1, 3, 5 after the -1 of row 2.
    const std::vector<CValue> rows = {
        Row(0, "HSI", 2, "b"),   Row(1, "20", kNaN, "a"), Row(2, "1A", -1, "c"),
        Row(3, "00700", 0, "a"), Row(4, "100", 2, ""),    Row(5, "", kNaN, "d"),
        Row(6, "700", 5, "b"),
    };
    struct Case {
        const char* pszWhat;
        int64_t nColID;
        // 1 is descending, 2 is ascending and 0 leaves the list alone.
        int64_t nSortType;
        std::vector<int64_t> order;
    };
    const Case cases[] = {
        {"codes ascending: digits by value first, equal values in list order",
         9999,
         2,
         {5, 1, 4, 3, 6, 2, 0}},
        {"codes descending: the mirror, equal values in list order",
         9999,
         1,
         {0, 2, 3, 6, 4, 1, 5}},
        {"prices ascending: no number is 0", 6, 2, {2, 1, 3, 5, 0, 4, 6}},
        {"prices descending", 6, 1, {6, 0, 4, 1, 3, 5, 2}},
        {"names ascending, a missing name first", 1, 2, {4, 1, 3, 0, 6, 2, 5}},
        {"an unsorted column keeps the list", 2, 1, {0, 1, 2, 3, 4, 5, 6}},
        {"the add date keeps the list", 9996, 2, {0, 1, 2, 3, 4, 5, 6}},
        {"sort type 0 keeps the list", 9999, 0, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // SortRows works in place, so each case starts from a fresh copy.
        std::vector<CValue> sorted = rows;
        NSZXGArrayDataSource::SortRows(&sorted, c.nColID, c.nSortType);
        EXPECT_EQ(Indexes(sorted), c.order);
    }
}

// A comparison that treats NaN as neither less nor greater, or mixes numeric and text order, can
// contradict itself, and a library sort may then misorder rows or run out of bounds. Short ranges
// often take a simpler path inside such sorts, hence the several hundred rows.
TEST(ZxgSort, HundredsOfRowsFormATotalStableOrder) {
    // Rows whose values cycle through the troublesome kinds: no number,
    // equal values, digit codes of differing length and codes with letters.
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The code of 23 nines doesn't fit in a 64-bit integer, so comparing digit codes by value must
    // cope with that length.
    const char* const kCodes[] = {
        "100", "1A", "20", "HSI", "00700", "", "99999999999999999999999", "600000", "0", "A1"};
    const double kPrices[] = {kNaN, 1.5, -2, 0, kNaN, 1.5, 1e30, -0.0, 7};
    std::vector<CValue> rows;
    for (int i = 0; i < 600; ++i) {
        // The steps 7 and 5 share no factor with the lengths 10 and 9, so 90 consecutive rows meet
        // each pairing of code and price once, and 600 rows repeat them often enough to produce
        // many ties.
        CValue row = Row(i, kCodes[(i * 7) % 10], kPrices[(i * 5) % 9]);
        // NaN in each 13th row, otherwise -0.08 to 0.08 in steps of 0.01.
        row.Set("ZDF", R(i % 13 == 0 ? kNaN : (i % 17) * 0.01 - 0.08));
        rows.push_back(row);
    }
    // Columns 1 and 2 test ties: no row here has a name, and column 2 has no sort order, so the
    // list must come out unchanged.
    for (int64_t nColID : {9999, 6, 14, 1, 2}) {
        for (int64_t nType : {1, 2}) {
            SCOPED_TRACE("column " + std::to_string(nColID) + " type " + std::to_string(nType));
            std::vector<CValue> sorted = rows;
            NSZXGArrayDataSource::SortRows(&sorted, nColID, nType);
            ASSERT_EQ(sorted.size(), rows.size());
            std::vector<int64_t> seen = Indexes(sorted);
            // Sorted, the indexes must read 0 to 599, so a lost or doubled row shows up as a gap
            // or a repeat.
            std::sort(seen.begin(), seen.end());
            for (size_t i = 0; i < seen.size(); ++i)
                ASSERT_EQ(seen[i], static_cast<int64_t>(i)) << "every row once";
            for (size_t i = 1; i < sorted.size(); ++i) {
                // This checks the result against the comparison itself; what that order should be
                // is fixed by the table test above. Descending flips the sign.
                const int n = NSZXGArrayDataSource::CompareRows(sorted[i - 1], sorted[i], nColID);
                EXPECT_LE(nType == 2 ? n : -n, 0) << "at " << i;
                if (n == 0) {
                    // Ties must rise in list order for both sort types.
                    EXPECT_LT(sorted[i - 1].Get("IDX").AsInteger(),
                              sorted[i].Get("IDX").AsInteger())
                        << "equal rows in list order, at " << i;
                }
            }
        }
    }
}

}  // namespace
