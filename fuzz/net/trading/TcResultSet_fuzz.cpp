// Answer pages from arbitrary bytes merged into one result set, as a paged
// call collects them: each page read on the test centre's dictionary (the
// paged query's answer, structure 1123) and appended, then every row
// walked and every column read. Nothing may read outside the pages or the
// merged content.
//
// Pages are separated by the byte 0xFE; the first byte chooses whether
// pages carry their summary and whether the call pages.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "net/trading/TcResultSet.h"
#include "tests/net/trading/TradingFixtures.h"

namespace {

constexpr WORD kPagedQuery = 1122;
constexpr WORD kPagedAnswer = 1123;
constexpr int kMaxPages = 8;
constexpr int kMaxRows = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t cMode = data[0];
    CTcResultSet set;
    set.Reset(18, 2, kPagedQuery, nullptr);
    set.SetNoPaging((cMode & 2) != 0);
    size_t nAt = 1;
    for (int nPage = 0; nPage < kMaxPages && nAt <= size; ++nPage) {
        const uint8_t* pEnd =
            static_cast<const uint8_t*>(std::memchr(data + nAt, 0xFE, size - nAt));
        size_t nLength = pEnd != nullptr ? static_cast<size_t>(pEnd - (data + nAt)) : size - nAt;
        // The page in a block of exactly its size.
        std::vector<char> page(data + nAt, data + nAt + nLength);
        page.shrink_to_fit();
        CIXCommon answer(&FixtureDict());
        if (answer.CreateStructToNodeRead(kPagedAnswer, page.data(),
                                          static_cast<DWORD>(page.size()))) {
            int nRows = 0;
            set.AppendAnswer(&answer, (cMode & 1) != 0, &nRows);
        }
        nAt += nLength + 1;
    }
    char szText[300];
    set.GetNextPosition(szText, sizeof(szText));
    set.HasMorePages();
    int nRows = 0;
    while (nRows < kMaxRows && set.MoveNext()) {
        for (WORD wPos = 0; wPos < set.GetFieldNum(); ++wPos) {
            set.GetItemValueByExtIndex(wPos, szText, sizeof(szText));
            set.GetItemInt(static_cast<WORD>(2001 + wPos));
        }
        ++nRows;
    }
    return 0;
}
