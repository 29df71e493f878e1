// TradeQueryRows: a parsed trading answer turned into the rows of the query
// list, the positions of the columns the view acts on, the subscription
// quotas of the new-share quota answer and the funds summary by currency of
// the holdings and funds answers.
//
// A row holds one value per visible column in answer order (the currency
// codes as names, the "\s" markers of field 1217 as blanks, an editable cell
// where the user may change a quantity), then what the trade core's item
// builder appends for the query, the colour last. A column position is used
// only where it lies within the row; a text that is not a number reads as
// 0; money is summed as doubles.
//
// These functions keep no state; they run on the main thread (the item
// builders and the text measurer do).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "trade/core/ParseRecv.h"
#include "trade/core/ZjgfInfoClass.h"
#include "trade/query/TradeQuerySort.h"

// The positions of the named columns among an answer's visible columns, -1
// when absent; named as the view's fields.
struct TradeColumnPositions {
    int32_t m_zqdmindex = -1;
    int32_t m_nxwdmindex = -1;
    int32_t m_ncbjindex = -1;
    int32_t m_nptgddmindex = -1;
    int32_t m_nzhlbindex = -1;
    int32_t m_nsclbindex = -1;
    int32_t m_nkmslindex = -1;
    int32_t m_nhybhindex = -1;
    int32_t m_nkcrqindex = -1;
    int32_t m_nxgsg_nameindex = -1;
    int32_t m_nxgsg_sgjgindex = -1;
    int32_t m_nxgsg_sgxxindex = -1;
    int32_t m_nxgsg_msgsindex = -1;
    int32_t m_nxgsg_sgsxindex = -1;
    int32_t m_nxgsg_zdksindex = -1;
    int32_t m_nxgsg_kcbxgsgedindex = -1;
    int32_t m_nxgsg_jgxxindex = -1;
    int32_t m_nxgsg_jgsxindex = -1;
    int32_t m_nxgsg_fxztindex = -1;
    int32_t m_nxgsg_fxrqindex = -1;
    int32_t m_nxgsg_ksrqindex = -1;
    int32_t m_nxgsg_zzrqindex = -1;
    int32_t m_nxgsg_xtparamindex = -1;
    int32_t m_nzdhy_hylxindex = -1;
    int32_t m_nzdhy_fzslindex = -1;
    int32_t m_nzdhy_fzjeindex = -1;
    int32_t m_nzdhy_kcrqindex = -1;
    int32_t m_nzdhy_lshindex = -1;
    int32_t m_nzdhy_nameindex = -1;
    int32_t m_nfdykindex = -1;
    int32_t m_nzxszindex = -1;
    int32_t m_nykblindex = -1;
    int32_t m_nmmbzindex = -1;
    int32_t m_nbzindex = -1;
    int32_t m_nzslxfy_xycpindex = -1;
    int32_t m_nzslxfy_wjwflxindex = -1;
    int32_t m_nzslxfy_wjwfyqfxindex = -1;
    int32_t m_nzslxfy_wjwfhzfxindex = -1;
    int32_t m_nzslxfy_yjwflxindex = -1;
    int32_t m_nzslxfy_yjwfyqfxindex = -1;
    int32_t m_nzslxfy_yjwfhzfxindex = -1;

    bool operator==(const TradeColumnPositions&) const = default;
};

// The positions as the grid looks them up for a first page: broker code,
// the view's query tag (WTtag2) and host type (1 credit) select the per-broker
// field ids and fallbacks; m_nxgsg_xtparamindex is always -2.
TradeColumnPositions LookColumnPositions(const ParseRecv& answer, const std::string& qsjc,
                                         int32_t nTag, int32_t nHostType);

// Currency name of a code: 1 "美元", 2 "港币", any other "人民币".
std::string TradeBzStr(int64_t nBz);
// Currency index of an account kind: 2 for kinds 2 and 14, 1 for 3 and 13,
// else 0.
int32_t TradeBzFromZhlb(int64_t nZhlb);

// What the ordinary row builder needs of its view.
struct TradeRowContext {
    std::string qsjc;           // broker code
    int32_t nQueryIndex = 0;    // the query the rows are for
    int32_t nTag = 0;           // the view's query tag (WTtag2)
    int32_t nHostType = 0;      // 1 credit
    bool bBarCurrency = false;  // the bar offers a currency choice
    int32_t nBarCurrency = 3;   // the bar's saved currency, 3 all
    bool bFilterZq = false;     // the order form's "ZQ" filter is set
    int32_t nZdksIndex = -1;    // editable quantity column of tag 232
    int32_t nXtparamIndex = -2;
    // Whether a security's market rule exists with a non-negative ngzbz;
    // required when bFilterZq is set.
    std::function<bool(const std::string& code)> IsZqCode;
    // The cancel list's filters: the cancellable after-hours lists leave out
    // a cancelled row (167 is 1) and a filled one (144 equals 152); the
    // new-share orders page keeps only "新股配售" rows whose 130 is 0.
    bool bDropDoneAfterHours = false;
    bool bNewShareOnly = false;
    // Width of a currency name as the column shows it; when empty the
    // toolkit's measurer with the system font at 20.
    std::function<int32_t(const std::string& text)> MeasureName;
};

// Appends the rows of a successful answer (nothing for a failed one, none
// for the quota answer 131) and returns the position text (field 1286 of
// the first row, "" when there is none). The filters lower the answer's
// ntotalnum by one per dropped row; currency columns may widen.
std::string BuildQueryRows(ParseRecv& answer, const TradeRowContext& ctx,
                           std::vector<QueryRow>& rows);

// The new-share subscription quotas of the function bar.
struct TradeSgQuotas {
    std::string sh = "0";
    std::string sz = "0";
    std::string shkcb = "0";
    std::string szcyb = "0";
    bool bCyb = false;  // a growth-board line was present

    bool operator==(const TradeSgQuotas&) const = default;
};

// Reads the quota answer into the quotas (stored over what they hold).
void ReadSgQuotas(const ParseRecv& answer, const std::string& qsjc, TradeSgQuotas& quotas);

// What the summary sums need of the view.
struct TradeSummaryContext {
    std::string qsjc;
    std::string curZjzh;  // the client's current fund account
    int32_t nHostType = 0;
    int32_t nQsid = 0;
    // The account kind of a holder code (0 when unknown).
    std::function<int32_t(const std::string& gddm)> ZhlbFromGddm;
};

// Adds a holdings answer into the raw funds summary: profit, today's
// profit and market value per currency, the last market value replaced in
// the total assets.
void AddHoldingsToSummary(const ParseRecv& answer, const TradeSummaryContext& ctx,
                          st_zjgfinfo& summary);

// Builds the funds rows of a funds answer (query 10) into rows and the
// summary record (which starts as the raw summary and ends as the shown
// one); returns the position text. A failed answer changes nothing.
std::string BuildFundsRows(ParseRecv& answer, const TradeSummaryContext& ctx, st_zjgfinfo& summary,
                           std::vector<QueryRow>& rows);

// The repayment-priority texts of the shown rows (whose first cell is the
// editable priority): entries of the row's system parameter followed by a
// number, joined by ";". Save: the released holders of a new number, ";",
// the changes ("" when nothing changed); clear: every set priority to 0;
// number in order: every row released, ";", numbered 1, 2, 3 in order.
std::string YxjSaveText(const std::vector<QueryRow>& rows);
std::string YxjClearText(const std::vector<QueryRow>& rows);
std::string YxjNumberText(const std::vector<QueryRow>& rows);
// Whether a priority text may be sent as field 1285: not empty, only the
// digits and ";".
bool IsYxjText(const std::string& text);
