// The order of two list cells (the cases table of the fixtures) and of two
// rows: the field, the editable cells, the short rows, the direction and the
// stability of equal rows.
#include "trade/query/TradeQuerySort.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of the cases table: two texts, the digits handed to the comparison, and the expected
// result -1, 0 or 1 for ascending order.
struct TextCase {
    std::string a, b;
    int32_t nDigits = 0;
    int nExpected = 0;
};

// Reads tab-separated lines of four columns. A file that can't be opened yields no cases, which
// the caller catches by asking for at least 20.
std::vector<TextCase> ReadCases() {
    std::ifstream in(QIM_SOURCE_ROOT "/tests/trade/query/fixtures/sort_cases.tsv");
    std::vector<TextCase> cases;
    std::string line;
    // An empty text is written as <empty> in the table, so that it stays visible between the tabs.
    auto cell = [](const std::string& s) { return s == "<empty>" ? std::string() : s; };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string a, b, digits, expected;
        std::getline(fields, a, '\t');
        std::getline(fields, b, '\t');
        std::getline(fields, digits, '\t');
        std::getline(fields, expected, '\t');
        // std::stoi throws on a missing or non-numeric column, so a broken line fails the test
        // instead of being skipped.
        cases.push_back({cell(a), cell(b), std::stoi(digits), std::stoi(expected)});
    }
    return cases;
}

QueryRow Row(std::initializer_list<std::string> texts) {
    QueryRow row;
    for (const std::string& s : texts)
        row.emplace_back(s);
    // The closing colour is part of a row's shape: the comparison takes the last cell as the
    // colour and not as a field to sort by.
    row.emplace_back(tk::CColor::Black());
    return row;
}

// Reads row[n] unchecked, so each row must have more than n cells.
std::vector<std::string> Column(const std::vector<QueryRow>& rows, size_t n) {
    std::vector<std::string> out;
    for (const QueryRow& row : rows)
        out.push_back(TradeCellText(row[n]));
    return out;
}

}  // namespace

TEST(TradeQuerySort, TextCasesOfTheTableInBothDirections) {
    const std::vector<TextCase> cases = ReadCases();
    ASSERT_GE(cases.size(), 20u);
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b + " | " + std::to_string(c.nDigits));
        EXPECT_EQ(TradeCompareTexts(c.a, c.b, c.nDigits), c.nExpected);
        TradeSortKey sortKey;
        sortKey.nField = 0;
        sortKey.nDigits = c.nDigits;
        const QueryRow a = Row({c.a}), b = Row({c.b});
        EXPECT_EQ(TradeCompareRows(a, b, sortKey, EQuerySortType::kAscending), c.nExpected);
        // Swapping the direction just flips the sign, so equal texts stay 0 both ways.
        EXPECT_EQ(TradeCompareRows(a, b, sortKey, EQuerySortType::kDescending), -c.nExpected);
        EXPECT_EQ(TradeCompareRows(a, b, sortKey, EQuerySortType::kNone), 0);
    }
}

TEST(TradeQuerySort, RowsTooShortOrFieldNegativeAreEqual) {
    struct Case {
        int32_t nField;
        QueryRow a, b;
    };
    // A field counts only if it lies before the last cell in both rows. In the third case field 1
    // is "5" in a but the colour in b; in the last the single cell is itself the last one, so
    // field 0 is out of reach.
    const Case cases[] = {
        {-1, Row({"1"}), Row({"2"})},
        {1, Row({"1"}), Row({"2"})},                                  // field 1 is the colour
        {1, Row({"1", "5"}), Row({"2"})},                             // b too short
        {0, QueryRow{}, Row({"2"})},                                  // empty row
        {0, QueryRow{std::string("1")}, QueryRow{std::string("2")}},  // no colour
    };
    for (const Case& c : cases) {
        TradeSortKey sortKey;
        sortKey.nField = c.nField;
        EXPECT_EQ(TradeCompareRows(c.a, c.b, sortKey, EQuerySortType::kAscending), 0);
        // The rows are swapped as well, so the short row is tried on either side.
        EXPECT_EQ(TradeCompareRows(c.b, c.a, sortKey, EQuerySortType::kDescending), 0);
    }
}

TEST(TradeQuerySort, EditableCellsCompareTheirNewValue) {
    auto edit = [](std::string oldv, std::string newv) {
        QueryRow row;
        row.emplace_back(QueryEditCell{oldv, newv, "P"});
        row.emplace_back(std::string("x"));
        row.emplace_back(tk::CColor::Black());
        return row;
    };
    TradeSortKey sortKey;
    sortKey.nField = 0;
    sortKey.nTag = 151;
    // Received 1 and 9, edited to 10 and 2: the edited values decide.
    EXPECT_EQ(
        TradeCompareRows(edit("1", "10"), edit("9", "2"), sortKey, EQuerySortType::kAscending), 1);
    // A colour cell reads as the empty text, which sorts before a text.
    QueryRow colour{tk::CColor::Black(), std::string("x"), tk::CColor::Black()};
    EXPECT_EQ(TradeCompareRows(colour, Row({"ab", "x"}), sortKey, EQuerySortType::kAscending), -1);
}

TEST(TradeQuerySort, SortIsStableAndDirected) {
    // Text order would put 9.50 after 10.00. F and G differ by 0.05 at twenty million, a gap that
    // a float can't hold but a double can.
    std::vector<QueryRow> rows = {
        Row({"A", "10.00"}), Row({"B", "9.50"}),        Row({"C", "10.0"}),       Row({"D", "-1"}),
        Row({"E", "10"}),    Row({"F", "20000000.45"}), Row({"G", "20000000.4"}),
    };
    TradeSortKey sortKey;
    sortKey.nField = 1;
    std::vector<QueryRow> up = rows;
    TradeSortRows(up, sortKey, EQuerySortType::kAscending);
    // Equal amounts keep answer order (A, C, E) in both directions.
    EXPECT_EQ(Column(up, 0), (std::vector<std::string>{"D", "B", "A", "C", "E", "G", "F"}));
    std::vector<QueryRow> down = rows;
    TradeSortRows(down, sortKey, EQuerySortType::kDescending);
    // Not the ascending list read backwards: A, C, E keep their order, as they would not if the
    // sorted rows were simply reversed.
    EXPECT_EQ(Column(down, 0), (std::vector<std::string>{"F", "G", "A", "C", "E", "B", "D"}));
    std::vector<QueryRow> none = rows;
    TradeSortRows(none, sortKey, EQuerySortType::kNone);
    EXPECT_EQ(Column(none, 0), Column(rows, 0));
}

TEST(TradeQuerySort, ShortRowsStayInPlaceAmongEqualsWithoutOutOfBounds) {
    // Rows of every length, some with texts that mix number and text
    // orders; the sort keeps every row exactly once.
    std::vector<QueryRow> rows;
    const char* texts[] = {"12", "9%", "abc", "1.5", "12345678901234", "9--1", "-3", "", "x"};
    for (int i = 0; i < 200; ++i) {
        // Every seventh row is empty and equals any other row, even two rows that differ from each
        // other. Equality is then not transitive, which breaks the ordering std::sort requires, so
        // the test checks that no row is lost or doubled and leaves the final order open.
        if (i % 7 == 0)
            rows.push_back(QueryRow{});
        else
            rows.push_back(Row({std::to_string(i), texts[i % 9]}));
    }
    TradeSortKey sortKey;
    sortKey.nField = 1;
    TradeSortRows(rows, sortKey, EQuerySortType::kDescending);
    ASSERT_EQ(rows.size(), 200u);
    std::vector<int> seen(200, 0);
    int nEmpty = 0;
    for (const QueryRow& row : rows) {
        if (row.empty())
            ++nEmpty;
        else
            ++seen[static_cast<size_t>(std::stoi(TradeCellText(row[0])))];
    }
    // The multiples of 7 from 0 to 196 make 29 empty rows; the other numbers must each turn up
    // once.
    EXPECT_EQ(nEmpty, 29);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], i % 7 == 0 ? 0 : 1) << i;
}
