/*
 * Builds wide test rows in pages and one fixed refusal with percent signs. Each row value is
 * computed from its row and column alone, so pages need no state between requests and a test can
 * recompute any cell.
 */
#include "tests/peers/trading_peer/TradingPeerMix.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tradingpeer {

// Row 12, column 4 gives "w12%4-" padded with 'e' to the fixed size; columns 4, 9, 14 and 19 carry
// the '%'.
std::string WideValue(int nRow, int nColumn) {
    // A '%' in some values: the MIX text carries it as it stands.
    std::string value(1, 'w');
    value.append(std::to_string(nRow))
        .append(1, nColumn % 5 == 4 ? '%' : 'c')
        .append(std::to_string(nColumn))
        .append(1, '-');
    value.resize(kWideValueSize, static_cast<char>('a' + nColumn));
    return value;
}

bool AnswerMixFunction(uint16_t nFunction, RequestSet* pRequest,
                       std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary) {
    if (nFunction == kPercentFunction) {
        pSummary->nReturnNo = kPercentReturnNo;
        pSummary->message = kPercentText;
        pSummary->nTotal = 0;
        return true;
    }
    if (nFunction != kWideFunction) return false;
    const std::string asked = pRequest->Get(2001);
    const int nRows =
        asked.empty() ? kWideDefaultRows : std::clamp(std::atoi(asked.c_str()), 0, kWideMaxRows);
    std::string position = pRequest->Get(1207);
    if (!position.empty() && position[0] == 'P') position.erase(0, 1);
    // Clamping to the row count makes a position past the end an empty page.
    const int nStart = std::clamp(std::atoi(position.c_str()), 0, nRows);
    const int nEnd = std::min(nRows, nStart + kWidePageRows);
    for (int r = nStart; r < nEnd; ++r) {
        std::map<WORD, std::string> row;
        for (int c = 0; c < 20; ++c)
            row[static_cast<WORD>(2001 + c)] = WideValue(r, c);
        pRows->push_back(std::move(row));
    }
    // With 250 rows the pages name 100, 200 and 250; the request at 250 gets no rows and no next
    // page, which ends the paging.
    if (nEnd > nStart) pSummary->nextPage = std::to_string(nEnd);
    pSummary->nTotal = 0;
    return true;
}

}  // namespace tradingpeer
