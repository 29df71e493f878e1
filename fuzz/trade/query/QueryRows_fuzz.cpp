// Arbitrary answers through the query list's row builders with the column
// positions: the ordinary builder for a chosen query, broker and view
// state, the quota reader, the holdings and funds sums and the sort of the
// built rows. Input: byte 0 the broker, byte 1 the query, byte 2 flags
// (bit 0 credit host, bit 1 the bar's currency choice, bit 2 the "ZQ"
// filter, bit 3 tag 232, bits 4-5 the bar's currency), bytes 3-4 a mask of
// the sixteen fields present, then rows separated by '\n' with cells
// separated by '\t'. No builder adds more rows than the answer holds, no
// row is empty, and a position found lies among the visible columns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/TextMeasurer.h"
#include "tests/ui/util/IXFixtures.h"
#include "trade/query/TradeQueryRows.h"
#include "ui/quote/hub/QimPageScript.h"

namespace {

constexpr WORD kRowIds[] = {140, 141, 125, 123, 121, 132,  131,  146,
                            152, 167, 204, 205, 213, 1217, 5774, 101};
const char* const kBrokers[] = {"", "BRKA", "BRKB", "BRKD", "BRKF", "BRKG", "BRKH", "BRKJ", "BRKP"};
constexpr int32_t kQueries[] = {57, 60, 100, 124, 131, 146, 151, 211, 228, 10};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > 8192) return 0;
    static tk::CFakeTextMeasurer s_measurer;
    // The scheme colours the item builders read live in the shared objects.
    static platform::CSharedObjects* s_pShared = new platform::CSharedObjects;  // for the run
    (void)s_pShared;
    tk::SetTextMeasurer(&s_measurer);
    const std::string qsjc = kBrokers[data[0] % std::size(kBrokers)];
    const int32_t nQuery = kQueries[data[1] % std::size(kQueries)];
    const uint8_t nFlags = data[2];
    const unsigned nMask = data[3] | (unsigned{data[4]} << 8);
    AnswerPlan plan;
    for (size_t i = 0; i < std::size(kRowIds); ++i)
        if ((nMask & (1u << i)) != 0) plan.fields.push_back({kRowIds[i], nullptr, "F"});
    if (plan.fields.empty()) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 5, size - 5);
    for (const std::string& line : qimpage::SplitText(body, "\n")) {
        std::vector<std::string> cells = qimpage::SplitText(line, "\t");
        cells.resize(plan.fields.size());
        for (std::string& cell : cells)
            if (cell.find('\0') != std::string::npos) return 0;
        plan.rows.push_back(std::move(cells));
    }
    std::optional<platform::CValue> answer = MobixAnswer(plan);
    if (!answer) return 0;
    ParseRecv parser;
    parser.m_qsjc = qsjc;
    if (parser.parseit(*answer) != 0) return 0;

    const int32_t nTag = (nFlags & 8) != 0 ? 232 : nQuery;
    const int32_t nHost = nFlags & 1;
    const TradeColumnPositions pos = LookColumnPositions(parser, qsjc, nTag, nHost);
    int32_t nVisible = 0;
    if (parser.sFieldColstr)
        for (const auto& f : *parser.sFieldColstr)
            nVisible += f && f->m_bvisible ? 1 : 0;
    for (int32_t n : {pos.m_zqdmindex, pos.m_nzhlbindex, pos.m_nxgsg_zdksindex, pos.m_nbzindex,
                      pos.m_nmmbzindex, pos.m_nfdykindex}) {
        if (n < -1 || n >= nVisible) std::abort();
    }

    TradeRowContext ctx;
    ctx.qsjc = qsjc;
    ctx.nQueryIndex = nQuery;
    ctx.nTag = nTag;
    ctx.nHostType = nHost;
    ctx.bBarCurrency = (nFlags & 2) != 0;
    ctx.nBarCurrency = (nFlags >> 4) & 3;
    ctx.bFilterZq = (nFlags & 4) != 0;
    ctx.nZdksIndex = pos.m_nxgsg_zdksindex;
    ctx.nXtparamIndex = pos.m_nxgsg_xtparamindex;
    ctx.IsZqCode = [](const std::string& code) { return !code.empty() && code[0] == '6'; };
    ctx.MeasureName = [](const std::string& s) { return static_cast<int32_t>(s.size()); };
    std::vector<QueryRow> rows;
    BuildQueryRows(parser, ctx, rows);
    const size_t nAnswerRows = parser.sData ? parser.sData->size() : 0;
    if (rows.size() > nAnswerRows) std::abort();
    for (const QueryRow& row : rows)
        if (row.empty()) std::abort();

    TradeSgQuotas quotas;
    ReadSgQuotas(parser, qsjc, quotas);

    TradeSummaryContext sum;
    sum.qsjc = qsjc;
    sum.nHostType = nHost;
    sum.curZjzh = "F1";
    sum.ZhlbFromGddm = [](const std::string& gddm) { return gddm.size() % 15; };
    st_zjgfinfo s{};
    AddHoldingsToSummary(parser, sum, s);
    std::vector<QueryRow> funds;
    BuildFundsRows(parser, sum, s, funds);
    if (funds.size() > nAnswerRows) std::abort();

    for (int32_t nField = -1; nField < 4; ++nField) {
        TradeSortKey sortKey;
        sortKey.nField = nField;
        sortKey.nTag = nTag;
        sortKey.nAutoCol = pos.m_nxgsg_zdksindex;
        std::vector<QueryRow> sorted = rows;
        TradeSortRows(sorted, sortKey,
                      nField % 2 == 0 ? EQuerySortType::kAscending : EQuerySortType::kDescending);
        if (sorted.size() != rows.size()) std::abort();
    }
    tk::SetTextMeasurer(nullptr);
    return 0;
}
