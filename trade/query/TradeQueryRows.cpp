/*
 * Turns parsed trading answers into list rows, column positions, quotas, currency sums and
 * priority texts. BuildQueryRows filters an answer row, converts its visible cells, then appends
 * the items the answer builds for it. BuildFundsRows leaves the cells to the answer and passes the
 * summary record through it; AddHoldingsToSummary updates the same kind of record, whose slots 0
 * to 2 are currencies. The Yxj functions read back the editable first cells that BuildQueryRows
 * made. RowCount and Text bound the direct reads of answer rows, so a short row gives empty text.
 */
#include "trade/query/TradeQueryRows.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"

namespace {

using Pos = int32_t TradeColumnPositions::*;

// The cells the parser's item builder adds after a row's texts, for most
// queries (the row grows past it for the few that add more).
constexpr size_t kRowItemRoom = 4;

// A field id that replaces the looked-up one for some brokers (and host).
struct Swap {
    // Null in the slots a rule leaves unfilled, which is why the lookup tests the pointer before
    // comparing it with the broker code.
    const char* pszBroker;
    int32_t nHost;  // -1 any
    int32_t nField;
};

// A field id looked up when the column is still absent.
struct Fallback {
    const char* pszBroker;
    int32_t nTag;  // -1 any
    int32_t nField;
};

// One column's lookup. The first matching swap decides the field id; the fallbacks are then tried
// in order while the result is still negative.
struct PositionRule {
    Pos pPos;
    int32_t nField;
    // Six is the length of the longest list in the table, that of m_nxgsg_sgjgindex; a longer one
    // needs a larger array.
    std::array<Swap, 6> swaps;
    std::array<Fallback, 2> fallbacks;
};

constexpr int32_t kTagXgsg = 124;

// clang-format off
const PositionRule kRules[] = {
    {&TradeColumnPositions::m_zqdmindex, 140, {}, {{{"BRKB", kTagXgsg, 5603}}}},
    {&TradeColumnPositions::m_nxwdmindex, 173, {}, {}},
    {&TradeColumnPositions::m_ncbjindex, 202, {}, {}},
    {&TradeColumnPositions::m_nptgddmindex, 123, {}, {}},
    {&TradeColumnPositions::m_nzhlbindex, 125, {}, {}},
    {&TradeColumnPositions::m_nsclbindex, 101, {}, {}},
    {&TradeColumnPositions::m_nkmslindex, 201, {}, {}},
    {&TradeColumnPositions::m_nhybhindex, 759, {{{"BRKG", -1, 377}, {"BRKA", -1, 146}}}, {}},
    {&TradeColumnPositions::m_nkcrqindex, 522, {{{"BRKB", -1, 142}}}, {}},
    {&TradeColumnPositions::m_nxgsg_nameindex, 141, {}, {{{"BRKB", kTagXgsg, 5602}}}},
    {&TradeColumnPositions::m_nxgsg_sgjgindex, 418,
     {{{"BRKE", -1, 145}, {"BRKG", -1, 145}, {"BRKJ", -1, 145}, {"BRKI", -1, 145},
       {"BRKC", -1, 145}, {"BRKQ", -1, 145}}},
     {{{"BRKB", kTagXgsg, 5609}}}},
    {&TradeColumnPositions::m_nxgsg_sgxxindex, 962, {{{"BRKF", 1, 187}}},
     {{{"BRKB", kTagXgsg, 5607}}}},
    {&TradeColumnPositions::m_nxgsg_msgsindex, 133, {}, {}},
    {&TradeColumnPositions::m_nxgsg_sgsxindex, 961, {}, {{{"BRKB", kTagXgsg, 5608}}}},
    {&TradeColumnPositions::m_nxgsg_zdksindex, 131, {{{"BRKF", 1, 223}}}, {}},
    {&TradeColumnPositions::m_nxgsg_kcbxgsgedindex, 965, {}, {}},
    {&TradeColumnPositions::m_nxgsg_jgxxindex, 769, {}, {{{"BRKJ", kTagXgsg, 10015}}}},
    {&TradeColumnPositions::m_nxgsg_jgsxindex, 770, {},
     {{{"BRKJ", kTagXgsg, 788}, {"BRKJ", kTagXgsg, 10014}}}},
    {&TradeColumnPositions::m_nxgsg_fxztindex, 147, {}, {}},
    {&TradeColumnPositions::m_nxgsg_fxrqindex, 142, {}, {{{"BRKJ", -1, 10013}}}},
    {&TradeColumnPositions::m_nxgsg_ksrqindex, 126, {}, {}},
    {&TradeColumnPositions::m_nxgsg_zzrqindex, 127, {}, {}},
    {&TradeColumnPositions::m_nzdhy_hylxindex, 1177, {}, {}},
    {&TradeColumnPositions::m_nzdhy_fzslindex, 5669, {}, {}},
    {&TradeColumnPositions::m_nzdhy_fzjeindex, 5670, {}, {}},
    {&TradeColumnPositions::m_nzdhy_kcrqindex, 522, {}, {}},
    {&TradeColumnPositions::m_nzdhy_lshindex, 146, {}, {}},
    {&TradeColumnPositions::m_nzdhy_nameindex, 141, {}, {}},
    {&TradeColumnPositions::m_nfdykindex, 204, {}, {}},
    {&TradeColumnPositions::m_nzxszindex, 205, {}, {}},
    {&TradeColumnPositions::m_nykblindex, 230, {}, {}},
    {&TradeColumnPositions::m_nmmbzindex, 131, {}, {}},
    {&TradeColumnPositions::m_nbzindex, 132, {}, {}},
};

// The interest and fee summary's columns, looked up for its tag only.
const std::pair<Pos, int32_t> kFeeRules[] = {
    {&TradeColumnPositions::m_nzslxfy_xycpindex, 5522},
    {&TradeColumnPositions::m_nzslxfy_wjwflxindex, 5524},
    {&TradeColumnPositions::m_nzslxfy_wjwfyqfxindex, 5529},
    {&TradeColumnPositions::m_nzslxfy_wjwfhzfxindex, 5530},
    {&TradeColumnPositions::m_nzslxfy_yjwflxindex, 5526},
    {&TradeColumnPositions::m_nzslxfy_yjwfyqfxindex, 5546},
    {&TradeColumnPositions::m_nzslxfy_yjwfhzfxindex, 5547},
};
// clang-format on

constexpr int32_t kTagZslxfy = 228;
constexpr int32_t kQueryRowsTagXgsgList = 232;
constexpr int32_t kQueryZjcx = 10;
constexpr int32_t kQueryRowsQuerySgxe = 131;
constexpr int32_t kQueryYxj = 151;
constexpr int32_t kQueryXwcx = 100;
constexpr int32_t kQueryBzcx = 60;
constexpr int32_t kQueryWtcx = 211;
// As the bar's choice this turns the currency tests off; other values are compared with the row's
// currency code.
constexpr int32_t kAllCurrencies = 3;

// Gives the cell at a position, or a shared empty string when the position is negative (an absent
// column) or past the end of a short row. The result is a reference, valid no longer than the row
// it came from.
const std::string& Text(const std::vector<std::string>& row, int64_t nPos) {
    static const std::string s_empty;
    return nPos >= 0 && static_cast<size_t>(nPos) < row.size() ? row[static_cast<size_t>(nPos)]
                                                               : s_empty;
}

// Rows a builder reads: below both the row count and the rows present.
size_t RowCount(const ParseRecv& answer) {
    // A negative count has to stop here: cast to size_t it would turn huge, and the minimum below
    // would let through every row present.
    if (!answer.sData || answer.nrownum <= 0) return 0;
    return std::min(static_cast<size_t>(answer.nrownum), answer.sData->size());
}

// The length test comes first because the subtraction would wrap around for a tail longer than the
// text.
bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// "\s" (either case) becomes one blank.
std::string BlankMarkers(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // The bound on i + 1 keeps a backslash at the very end as it is. The text a\sb becomes "a
        // b".
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 's' || s[i + 1] == 'S')) {
            out.push_back(' ');
            ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Moves the items behind the cells already in the row, keeping their order. The items are left
// moved-from, so callers hand over a vector they no longer need.
void AppendItems(QueryRow& row, std::vector<JyCellItem>&& items) {
    for (JyCellItem& item : items) {
        if (auto* p = std::get_if<std::string>(&item))
            row.emplace_back(std::move(*p));
        else
            row.emplace_back(std::get<tk::CColor>(item));
    }
}

int32_t MeasureWithToolkit(const std::string& text) {
    return static_cast<int32_t>(tk::TextMeasurer().MeasureLine(text, tk::SystemFont(20)).width);
}

// Whether the ordinary filters drop answer row i (lowering the total).
bool Filtered(const ParseRecv& answer, const TradeRowContext& ctx,
              const std::vector<std::string>& texts, int64_t i) {
    // With the bar at 1, a row whose field 132 reads 0 is dropped. An absent column also reads as
    // 0, so it matches only a bar currency of 0.
    if (ctx.qsjc == "BRKD" && ctx.bBarCurrency && ctx.nBarCurrency != kAllCurrencies &&
        TradeTextInteger(Text(texts, answer.getQimIdIndex(132))) != ctx.nBarCurrency)
        return true;
    if (ctx.nQueryIndex == kQueryWtcx &&
        (TradeTextInteger(answer.getFieldData(i, 167)) == 1 ||
         TradeTextInteger(answer.getFieldData(i, 152)) < 0 ||
         TradeTextNumber(Text(texts, answer.getQimIdIndex(146))) < 0))
        return true;
    // Quantities are compared as numbers, so two texts that cannot be read both count as 0 and the
    // row is treated as filled.
    if (ctx.bDropDoneAfterHours && (TradeTextInteger(answer.getFieldData(i, 167)) == 1 ||
                                    TradeTextInteger(answer.getFieldData(i, 144)) ==
                                        TradeTextInteger(answer.getFieldData(i, 152))))
        return true;
    if (ctx.bNewShareOnly && !(answer.getFieldData(i, 131) == "新股配售" &&
                               TradeTextInteger(answer.getFieldData(i, 130)) == 0))
        return true;
    // With the filter set but no IsZqCode given, no row passes.
    if (ctx.bFilterZq && !(ctx.IsZqCode && ctx.IsZqCode(answer.getFieldData(i, 140)))) return true;
    return false;
}

// The failure text of a row builder: the position text of a failed answer.
std::string PositionText(const ParseRecv& answer) {
    // Row 0 may be read only once a row is known to exist; RowCount also covers an answer without
    // data.
    if (!answer.bsucflag || RowCount(answer) == 0) return std::string();
    return answer.getFieldData(0, 1286);
}

}  // namespace

// Works through the rule table once, writing each result through its member pointer. Adding a
// column takes a field in the struct and a line in the table, with no change here.
TradeColumnPositions LookColumnPositions(const ParseRecv& answer, const std::string& qsjc,
                                         int32_t nTag, int32_t nHostType) {
    TradeColumnPositions pos;
    for (const PositionRule& rule : kRules) {
        int32_t nField = rule.nField;
        for (const Swap& s : rule.swaps) {
            // For m_nxgsg_sgxxindex, BRKF on host type 1 looks up 187 instead of 962; on host type
            // 0 the 962 stays.
            if (s.pszBroker != nullptr && qsjc == s.pszBroker &&
                (s.nHost < 0 || s.nHost == nHostType)) {
                nField = s.nField;
                break;
            }
        }
        int32_t n = answer.getQimIdIndex2(nField);
        for (const Fallback& f : rule.fallbacks) {
            // A found column ends the search. For BRKJ with tag 124 and no field 770, field 788 is
            // tried and then 10014; if both are missing the position stays negative.
            if (n >= 0) break;
            if (f.pszBroker != nullptr && qsjc == f.pszBroker && (f.nTag < 0 || f.nTag == nTag))
                n = answer.getQimIdIndex2(f.nField);
        }
        pos.*rule.pPos = n;
    }
    // For other tags the fee positions keep the -1 they were initialised with.
    if (nTag == kTagZslxfy) {
        for (const auto& [pPos, nField] : kFeeRules)
            pos.*pPos = answer.getQimIdIndex2(nField);
    }
    pos.m_nxgsg_xtparamindex = -2;
    return pos;
}

// Code 0 and a text that reads as 0 both end in the last case.
std::string TradeBzStr(int64_t nBz) {
    if (nBz == 1) return "美元";
    if (nBz == 2) return "港币";
    return "人民币";
}

// The result is always 0, 1 or 2, which lets callers index the three-slot currency arrays without
// a further check. Kind 13 gives 1, kind 14 gives 2 and kind 5 gives 0.
int32_t TradeBzFromZhlb(int64_t nZhlb) {
    if (nZhlb == 2 || nZhlb == 14) return 2;
    if (nZhlb == 3 || nZhlb == 13) return 1;
    return 0;
}

// Each surviving answer row passes through three steps: the ordinary filters, the conversion of
// visible cells, and the items the answer appends. Rows are added behind what the caller's vector
// already holds.
std::string BuildQueryRows(ParseRecv& answer, const TradeRowContext& ctx,
                           std::vector<QueryRow>& rows) {
    if (!answer.bsucflag) return std::string();
    const std::string strPos = PositionText(answer);
    const size_t nRows = RowCount(answer);
    if (ctx.nQueryIndex == kQueryRowsQuerySgxe || nRows == 0) return strPos;
    // The conditional makes a copy of the vector, but its pointers are shared, so the maxwidth
    // written below still reaches the answer's own columns.
    const auto& header =
        answer.sFieldColstr ? *answer.sFieldColstr : std::vector<std::shared_ptr<RecvField>>();
    // Looked up once for the whole answer. A negative index is harmless, since Text turns it into
    // an empty string.
    const int32_t n131 = answer.getQimIdIndex(131);
    const int32_t n146 = answer.getQimIdIndex(146);
    std::map<std::string, int32_t> widths;  // a currency name is measured once
    auto measure = [&](const std::string& name) {
        auto it = widths.find(name);
        if (it == widths.end())
            it = widths
                     .emplace(name,
                              ctx.MeasureName ? ctx.MeasureName(name) : MeasureWithToolkit(name))
                     .first;
        return it->second;
    };
    for (size_t i = 0; i < nRows; ++i) {
        const std::vector<std::string>& texts = (*answer.sData)[i];
        const auto nRow = static_cast<int64_t>(i);
        // The filters run before any cell is built, and the answer's total drops with the row so
        // that the two stay in step.
        if (Filtered(answer, ctx, texts, nRow)) {
            --answer.ntotalnum;
            continue;
        }
        bool bDrop = false;
        QueryRow row;
        // Headers and texts can differ in number; 12 headers over 10 texts give 10 columns to
        // walk.
        const size_t nCols = std::min(header.size(), texts.size());
        row.reserve(nCols + kRowItemRoom);
        for (size_t c = 0; c < nCols && !bDrop; ++c) {
            const RecvField* pField = header[c].get();
            // A hidden column adds no cell, so row.size() is the position of the next cell among
            // the visible columns. The index tests further down depend on this.
            if (pField == nullptr || !pField->m_bvisible) continue;
            const int32_t nId = pField->m_dwFieldId;
            const std::string& text = texts[c];
            if (ctx.nQueryIndex == kQueryBzcx) {
                if (nId != 132) {
                    row.emplace_back(text);
                    continue;
                }
                const int64_t nBz = TradeTextInteger(text);
                // A currency other than the bar's blanks this cell but keeps the row: with the bar
                // at 2, a row of code 1 shows an empty currency beside its other cells.
                if (ctx.nBarCurrency != kAllCurrencies && ctx.nBarCurrency != nBz)
                    row.emplace_back(std::string());
                else
                    row.emplace_back(std::string(nBz == 1 ? "美元" : nBz == 0 ? "人民币" : "港币"));
            } else if (ctx.nQueryIndex == kQueryWtcx) {
                const std::string& mmbz = Text(texts, n131);
                // Ends the cell loop and discards the row. The test looks at the whole row, so the
                // first visible column already settles it.
                bDrop = mmbz == "撤卖" || mmbz == "撤买" || TradeTextNumber(Text(texts, n146)) < 0;
                row.emplace_back(text);
            } else if (nId == 132 || nId == 277) {
                std::string name = TradeBzStr(TradeTextInteger(text));
                // Widens the column to fit the name in place of the code and never narrows it: 40
                // against a measured 52 becomes 52, while 60 stays 60. The currency query 60 and
                // query 211 are handled by earlier branches and do not get here.
                header[c]->maxwidth = std::max(header[c]->maxwidth, measure(name));
                row.emplace_back(std::move(name));
            } else if (nId == 1217) {
                row.emplace_back(BlankMarkers(text));
            } else if (ctx.nQueryIndex == kQueryYxj && row.empty()) {
                // The empty row marks the first visible cell, the place where PriorityCell later
                // looks for the edit cell.
                std::string param =
                    ctx.nXtparamIndex >= 0 ? Text(texts, ctx.nXtparamIndex) : std::string();
                // Old and new value start out equal, so YxjSaveText sees a change only after
                // newvalue has been altered.
                row.emplace_back(QueryEditCell{text, text, std::move(param)});
            } else if (ctx.nQueryIndex == kQueryXwcx && nId == 173 && ctx.nHostType == 1) {
                // Leaves the cell out altogether, so the cells after it move one place to the
                // left.
                continue;
            } else if (ctx.nTag == kQueryRowsTagXgsgList && ctx.nZdksIndex >= 0 &&
                       row.size() == static_cast<size_t>(ctx.nZdksIndex)) {
                // The cell count matches nZdksIndex just before that column is added, hence the
                // position must count visible columns. A negative index means there is no editable
                // quantity.
                row.emplace_back(QueryEditCell{text, text, std::string()});
            } else {
                row.emplace_back(text);
            }
        }
        // A row without any visible column is dropped too, before items are built for it.
        if (bDrop || row.empty()) continue;
        if (ctx.nQueryIndex == kQueryWtcx && !(n146 >= 0 && static_cast<size_t>(n146) < row.size()))
            continue;
        std::vector<JyCellItem> items;
        // Takes the row's number in the answer, which differs from its place in rows once a row
        // has been dropped. The items go last, so positions of the visible cells do not move.
        answer.getItemData(items, nRow, ctx.nQueryIndex);
        AppendItems(row, std::move(items));
        rows.push_back(std::move(row));
    }
    return strPos;
}

// Reads quotas by account kind and by market name, the second able to overwrite the first within a
// row. Later rows overwrite earlier ones, and a quota no row mentions keeps the caller's value.
void ReadSgQuotas(const ParseRecv& answer, const std::string& qsjc, TradeSgQuotas& quotas) {
    static const std::pair<const char*, int32_t> kQuotaFields[] = {
        {"BRKG", 10064}, {"BRKK", 5771},  {"BRKL", 5771}, {"BRKJ", 5718},
        {"BRKC", 5564},  {"BRKI", 10006}, {"BRKB", 5601}, {"BRKM", 5801},
        {"BRKF", 5543},  {"BRKD", 5685},  {"BRKA", 5685},
    };
    // Field 5774 is preferred; the broker's own field is looked up only when it is absent.
    int32_t nQuota = answer.getQimIdIndex3(5774);
    if (nQuota < 0) {
        for (const auto& [pszBroker, nField] : kQuotaFields)
            if (qsjc == pszBroker) {
                nQuota = answer.getQimIdIndex3(nField);
                break;
            }
    }
    const bool bHasZhlb = answer.getQimIdIndex3(125) >= 0;
    const bool bHas965 = answer.getQimIdIndex3(965) >= 0;
    int32_t nMarketField = 101;
    // Without field 101, BRKG takes the market name from 5909; for other brokers -1 skips the
    // market name step.
    if (answer.getQimIdIndex3(101) < 0) nMarketField = qsjc == "BRKG" ? 5909 : -1;
    // Field 5562 is used only for BRKF, and only when the answer has no 965.
    const int32_t nKcbField = bHas965 ? 965 : (qsjc == "BRKF" ? 5562 : 965);
    const size_t nRows = RowCount(answer);
    for (size_t i = 0; i < nRows; ++i) {
        const auto nRow = static_cast<int64_t>(i);
        const std::vector<std::string>& texts = (*answer.sData)[i];
        const std::string quota = Text(texts, nQuota);
        if (bHasZhlb && nQuota >= 0) {
            const int64_t nKind = TradeTextInteger(answer.getFieldData(nRow, 125));
            if (nKind == 1) {
                quotas.sh = quota;
                if (bHas965) quotas.shkcb = answer.getFieldData(nRow, 965);
            } else if (nKind == 0) {
                quotas.sz = quota;
            }
        }
        if (nMarketField < 0) continue;
        const std::string market = answer.getFieldData(nRow, nMarketField);
        if (nQuota < 0) continue;
        if (EndsWith(market, "科创板")) {
            quotas.shkcb = quota;
        } else if (EndsWith(market, "创业板")) {
            quotas.szcyb = quota;
            // Set but never cleared here, so a caller that reuses the record keeps an earlier
            // true.
            quotas.bCyb = true;
        } else if (market == "深圳A股" || EndsWith(market, "深圳")) {
            quotas.sz = quota;
        } else if (market == "上海A股" || EndsWith(market, "上海")) {
            quotas.sh = quota;
            quotas.shkcb = answer.getFieldData(nRow, nKcbField);
        }
    }
}

// Sums holdings by currency on a copy of the summary. Total assets take the new market value in
// place of the last one: assets of 1000 containing 300 become 1050 when the holdings now sum to
// 350. The profits and zsz have no such exchange and add onto what the caller passes in.
void AddHoldingsToSummary(const ParseRecv& answer, const TradeSummaryContext& ctx,
                          st_zjgfinfo& summary) {
    const size_t nRows = RowCount(answer);
    // Leaves before the last market value is taken out, so an empty or failed answer does not
    // lower the total assets.
    if (!answer.bsucflag || nRows == 0) return;
    st_zjgfinfo s = summary;
    double sums[3] = {0, 0, 0};
    for (size_t k = 0; k < 3; ++k)
        s.zzc[k] -= s.lastzsz[k];
    const bool bBrkp = ctx.qsjc == "BRKP";
    for (size_t i = 0; i < nRows; ++i) {
        const auto r = static_cast<int64_t>(i);
        const std::string zjzh = answer.getFieldData(r, 121);
        // A missing account or a lone dash counts as the current account. Rows of other accounts
        // are skipped for two broker codes only; for the rest they are summed as well.
        const bool bOwn = zjzh.empty() || zjzh == "－" || zjzh == ctx.curZjzh;
        if (!bOwn && (ctx.qsjc == "BRKH" || ctx.qsjc == "BrKN")) continue;
        const double v = TradeTextNumber(answer.getFieldData(r, 205));
        const double p = TradeTextNumber(answer.getFieldData(r, bBrkp ? 327 : 204));
        const double d = TradeTextNumber(answer.getFieldData(r, 1094));
        const std::string kind = answer.getFieldData(r, 125);
        // The kind in the answer wins; the holder code is consulted only when that text is empty,
        // and without a lookup function the kind is 0.
        const int64_t nKind =
            kind.empty() ? (ctx.ZhlbFromGddm ? ctx.ZhlbFromGddm(answer.getFieldData(r, 123)) : 0)
                         : TradeTextInteger(kind);
        const auto k = static_cast<size_t>(TradeBzFromZhlb(nKind));
        s.fdyk[k] += p;
        s.drfdyk[k] += d;
        s.zsz[k] += v;
        // A row whose field 213 is 10 counts against the assets though zsz still adds it: a value
        // of 500 gives zsz +500 and assets -500.
        sums[k] += TradeTextInteger(answer.getFieldData(r, 213)) == 10 ? -v : v;
        if (bBrkp)
            sums[k] = sums[k] - TradeTextNumber(answer.getFieldData(r, 630)) +
                      TradeTextNumber(answer.getFieldData(r, 632));
    }
    for (size_t k = 0; k < 3; ++k) {
        s.zzc[k] += sums[k];
        // Remembered so that the next call can take exactly this amount out again.
        s.lastzsz[k] = sums[k];
    }
    summary = s;
}

// The record travels inside info, which the item builder receives by pointer, and is read back at
// the end. BRKH is the special case: it shows rows of the current account only, yet totals the
// assets of all rows.
std::string BuildFundsRows(ParseRecv& answer, const TradeSummaryContext& ctx, st_zjgfinfo& summary,
                           std::vector<QueryRow>& rows) {
    if (!answer.bsucflag) return std::string();
    const std::string strPos = PositionText(answer);
    const size_t nRows = RowCount(answer);
    if (nRows == 0) return strPos;
    ZjgfInfoClass info;
    info.setStzjgf(summary);
    answer.m_nqsid = ctx.nQsid;
    const bool bCredit = ctx.nHostType == 1;
    const bool bBrkh = ctx.qsjc == "BRKH";
    double totals[3] = {0, 0, 0};
    auto build = [&](int64_t r) {
        std::vector<JyCellItem> items;
        answer.getItemData2(items, r, kQueryZjcx, bCredit, &info, ctx.nQsid, false);
        QueryRow row;
        AppendItems(row, std::move(items));
        rows.push_back(std::move(row));
    };
    for (size_t i = 0; i < nRows; ++i) {
        const auto r = static_cast<int64_t>(i);
        const std::vector<std::string>& texts = (*answer.sData)[i];
        const int64_t c = TradeTextInteger(Text(texts, 1));
        // Guards the three-slot arrays: a row with currency 3 or -1 can still be shown, but is not
        // totalled.
        const bool bSlot = c >= 0 && c <= 2;
        if (!bBrkh) {
            build(r);
            continue;
        }
        // Runs before the account test, so rows of other accounts count too. Totals of 100 and 50
        // in currency 0 end as assets of 150.
        if (bSlot) totals[c] += TradeTextNumber(Text(texts, 8));
        if (ctx.curZjzh.size() > 1 && ctx.curZjzh == Text(texts, 0)) {
            build(r);
            const double fMarket = TradeTextNumber(Text(texts, 7));
            // A zero or tiny market value does not replace the zsz already in the record.
            if (bSlot && fMarket > 0.001) {
                // Fetched after build, so that whatever the item builder left in the record is
                // kept.
                st_zjgfinfo s = info.stzjgf();
                s.zsz[c] = fMarket;
                s.zzc[c] = totals[c];
                info.setStzjgf(s);
            }
        }
    }
    // The loop may have stored a partial total, so the full ones are written once all rows are
    // read. A currency without rows gets 0.
    if (bBrkh) {
        st_zjgfinfo s = info.stzjgf();
        for (size_t k = 0; k < 3; ++k)
            s.zzc[k] = totals[k];
        info.setStzjgf(s);
    }
    summary = info.stzjgf();
    return strPos;
}

namespace {

// Null when the row is empty or its first cell is not editable. The pointer refers into the row
// and must not outlive a change to it.
const QueryEditCell* PriorityCell(const QueryRow& row) {
    return row.empty() ? nullptr : std::get_if<QueryEditCell>(&row[0]);
}

std::string JoinEntries(const std::vector<std::string>& entries) {
    std::string s;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) s += ';';
        s += entries[i];
    }
    return s;
}

}  // namespace

// Pairs each changed row with the other rows that held its new number. If parameters 70 and 80
// swap priorities 1 and 2, the result is "800;700;702;801": both are set to 0 before either gets
// its new number.
std::string YxjSaveText(const std::vector<QueryRow>& rows) {
    std::vector<std::string> changes, releases;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QueryEditCell* r = PriorityCell(rows[i]);
        if (r == nullptr || r->newvalue == r->oldvalue) continue;
        changes.push_back(r->xtparam + r->newvalue);
        for (size_t j = 0; j < rows.size(); ++j) {
            const QueryEditCell* o = PriorityCell(rows[j]);
            if (j != i && o != nullptr && o->oldvalue == r->newvalue)
                releases.push_back(o->xtparam + "0");
        }
    }
    // A release arises only from a change, so without changes there is nothing to join.
    if (changes.empty()) return std::string();
    return releases.empty() ? JoinEntries(changes)
                            : JoinEntries(releases) + ";" + JoinEntries(changes);
}

std::string YxjClearText(const std::vector<QueryRow>& rows) {
    std::vector<std::string> entries;
    for (const QueryRow& row : rows) {
        const QueryEditCell* p = PriorityCell(row);
        // Tests the old value, so an edit not yet saved has no effect, and a row already at 0 gets
        // no entry.
        if (p != nullptr && TradeTextInteger(p->oldvalue) != 0) entries.push_back(p->xtparam + "0");
    }
    return JoinEntries(entries);
}

// Parameters 10 and 20 give "100;200;101;202". Present priorities are not looked at, so rows
// already at 0 are released as well.
std::string YxjNumberText(const std::vector<QueryRow>& rows) {
    std::vector<std::string> numbers, releases;
    for (const QueryRow& row : rows) {
        const QueryEditCell* p = PriorityCell(row);
        const std::string param = p ? p->xtparam : std::string();
        // The size is read before the push, so the first row gets 1. A row without a priority cell
        // still uses up a number.
        numbers.push_back(param + std::to_string(numbers.size() + 1));
        releases.push_back(param + "0");
    }
    if (numbers.empty()) return std::string();
    return JoinEntries(releases) + ";" + JoinEntries(numbers);
}

// Checks characters, not the form of the entries. An empty text passes the loop, hence the test at
// the end.
bool IsYxjText(const std::string& text) {
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != ';') return false;
    return !text.empty();
}
