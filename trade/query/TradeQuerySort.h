// TradeQuerySort: the typed row of the trade lists and the one order of two
// rows that the lists sort by when a column header is clicked.
//
// A row holds the visible values of an answer row in answer order, then the
// trailing values of the trade core's item builder; its last element is the
// colour of its texts. A value is a text, an editable cell (the value as
// received and as the user changed it) or a colour.
//
// Order of two values: each text is tested for being a number by looking at
// every character but the last (so "12%" is the number 12): digits, at most
// one "." and at most one "-"; a text of fewer than two characters passes.
// The digit and point marks are shared by the two texts of one comparison.
// A text that passes is a number only when a point was seen or it is shorter
// than the list's length limit (14 characters on the query lists, 9 on the
// cancel list), so long digit runs such as account numbers sort as texts.
// Two numbers are compared as doubles when a digit and a point were seen,
// else as 64-bit integers; anything else is compared as plain text. Money
// is never narrowed to a 32-bit float: 10000000.1 sorts before 10000000.4.
//
// Everything here is a pure function of its arguments; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ui/Color.h"

// An editable cell: the repayment priority of the margin contracts (with the
// contract's system parameter) and the quantity of the new-share list.
struct QueryEditCell {
    std::string oldvalue;
    std::string newvalue;
    std::string xtparam;

    bool operator==(const QueryEditCell&) const = default;
};

using QueryCell = std::variant<std::string, QueryEditCell, tk::CColor>;
using QueryRow = std::vector<QueryCell>;

// The shown text of a cell: the text, an editable cell's new value, the
// empty text for a colour.
const std::string& TradeCellText(const QueryCell& cell);

// A list text read as a number: leading blanks, an optional sign and the
// leading digits (saturating at the 64-bit limits), or the leading decimal
// number; 0 when there is none.
int64_t TradeTextInteger(std::string_view text);
double TradeTextNumber(std::string_view text);

// The sort state of a list column: 1 descending ("↓"), -1 ascending ("↑"),
// 0 unsorted.
enum class EQuerySortType : int32_t {
    kAscending = -1,
    kNone = 0,
    kDescending = 1,
};

// The length limit of the numeric test.
inline constexpr int32_t kQuerySortDigits = 14;
inline constexpr int32_t kCancelSortDigits = 9;

// What one sort compares: the row position, the length limit of the numeric
// test, and the cells whose editable value is meant (the priority column 0
// of tag 151, the quantity column of tag 232).
struct TradeSortKey {
    int32_t nField = 1;
    int32_t nTag = 0;
    int32_t nAutoCol = 1;
    int32_t nDigits = kQuerySortDigits;
};

// Ascending order of two texts: -1, 0 or 1.
int TradeCompareTexts(std::string_view a, std::string_view b, int32_t nDigits);

// Order of two rows under the sort type: -1, 0 or 1 (0 for kNone). Rows
// too short for the field (the last element, the colour, is never compared)
// are equal to every row.
int TradeCompareRows(const QueryRow& a, const QueryRow& b, const TradeSortKey& sortKey,
                     EQuerySortType eType);

// The positions of the rows in sorted order, stable (equal rows keep
// answer order); kNone gives answer order.
std::vector<size_t> TradeSortOrder(const std::vector<QueryRow>& rows, const TradeSortKey& sortKey,
                                   EQuerySortType eType);

// Sorts the rows stably (equal rows keep answer order); kNone leaves them.
void TradeSortRows(std::vector<QueryRow>& rows, const TradeSortKey& sortKey, EQuerySortType eType);
