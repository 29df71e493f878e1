#include "tests/peers/trading_peer/TradingPeerQueries.h"

#include <cstdio>
#include <cstdlib>

#include "tests/peers/common/MarketGenerator.h"

namespace tradingpeer {
namespace {

constexpr int kQueryDefaultDate = 20240315;

// Column sets of the tables, by the kind of list.
const std::vector<WORD> kQueryOrders = {150, 151, 140, 141, 131, 144, 145, 146, 152, 168, 123, 125};
const std::vector<WORD> kQueryFills = {150, 151, 140, 141, 131, 152, 154, 155, 146, 123};
const std::vector<WORD> kQueryFlows = {150, 151, 277, 155, 303, 168, 1217};
const std::vector<WORD> kBankQueryFlows = {150, 151, 1101, 1102, 132, 155, 168};
const std::vector<WORD> kQueryCredit = {150, 140, 141, 131, 144, 152, 155, 132, 168};
const std::vector<WORD> kQueryQuotas = {123, 125, 101, 5774, 965};
const std::vector<WORD> kQueryCancellable = {150, 151, 140, 141, 131, 144,
                                             145, 146, 152, 167, 132, 123};
const std::vector<WORD> kQueryPlain = {150, 140, 141, 155, 168, 1217};
const std::vector<WORD> kQueryFunds = {132, 300, 301, 302, 280, 161, 205, 310};
// The new-share list (answered by TradingPeerCredit.h).
const std::vector<WORD> kQueryNewShares = {140, 141, 418, 131, 125, 101};
const std::vector<WORD> kQueryContracts = {150, 140, 141, 146, 144, 155, 168};
// The margin contracts of the extension lists (contract number, account
// kind, opening date) and the designated contracts (kind, debt quantity and
// amount, opening date, account kind).
const std::vector<WORD> kQueryExtension = {150, 140, 141, 146, 144, 155, 168, 759, 125, 522};
const std::vector<WORD> kQueryDesignate = {150, 140,  141,  146,  144, 155,
                                           168, 1177, 5669, 5670, 522, 125};

int QueryDateOr(const std::string& text) {
    const int n = std::atoi(text.c_str());
    return n >= 19000101 && n <= 29991231 ? n : 0;
}

// One value of a table row: i is the row, the dates are the request's range.
std::string QueryCell(const DemoCustomer& c, WORD wField, int i, uint16_t nFunction, int nStart,
                      int nEnd) {
    const DemoPosition* p =
        c.positions.empty() ? nullptr : &c.positions[static_cast<size_t>(i) % c.positions.size()];
    const int64_t nSeed = nFunction * 37 + i * 11;
    switch (wField) {
        case 150:
            return std::to_string(i % 2 == 0 ? nStart : nEnd);
        case 151: {
            char sz[16];
            std::snprintf(sz, sizeof(sz), "%02d:%02d:%02d", 9 + i % 6, (i * 7) % 60, (i * 13) % 60);
            return sz;
        }
        case 140:
            return p != nullptr ? p->code : "";
        case 141:
            return p != nullptr ? p->nameGb : "";
        case 123:
            return p != nullptr ? p->holder : "";
        case 125:
            return p != nullptr ? std::to_string(p->nMarket == 1 ? 1 : 0) : "0";
        case 131:
            return peer::ToGb18030(i % 2 == 0 ? "买入" : "卖出");
        case 132:
        case 277:
            return std::to_string(i % 3);
        case 144:
            return std::to_string(100 * (1 + i % 9));
        case 145:
        case 154:
            return p != nullptr ? YuanText(p->nCost) : "1.00";
        case 146:
            return std::to_string(100000 + nFunction * 100 + i);
        case 152:
            return std::to_string(100 * (i % 3));
        case 155:
        case 303:
            return YuanText(10000 + nSeed * 101);
        case 167:
            return i == 2 ? "1" : "0";
        case 168:
            return peer::ToGb18030(i % 3 == 0 ? "已成交" : i % 3 == 1 ? "已报" : "部分成交");
        case 1217:
            return "A\\sB" + std::to_string(i);
        case 759: {
            char sz[16];
            std::snprintf(sz, sizeof(sz), "HY%06d", nFunction * 10 + i);
            return sz;
        }
        case 522:
            return std::to_string(20240101 + i % 28);
        case 1177:
            return peer::ToGb18030(i % 2 == 0 ? "融资" : "融券");
        case 5669:
            return std::to_string(100 * (1 + i % 9));
        case 5670:
            return YuanText(50000 + nSeed * 7);
        case 1101:
            return i % 2 == 0 ? "0102" : "0105";
        case 1102:
            return peer::ToGb18030(i % 2 == 0 ? "工商银行" : "建设银行");
        case 101:
            return peer::ToGb18030(i % 4 == 0   ? "上海A股"
                                   : i % 4 == 1 ? "深圳A股"
                                   : i % 4 == 2 ? "科创板"
                                                : "创业板");
        case 5774:
            return std::to_string(5000 * (1 + i));
        case 965:
            return std::to_string(2000 * (1 + i));
        default:
            return std::to_string(nSeed);
    }
}

void AnswerQueryFunds(const DemoCustomer& c, RequestSet* pRequest,
                      std::vector<std::map<WORD, std::string>>* pRows,
                      std::optional<int64_t> nStockValue) {
    const bool bCredit = pRequest->Get(1228) == "2";
    for (int nCurrency = 0; nCurrency <= 2; ++nCurrency) {
        int64_t nBalance = 0, nAvailable = 0;
        for (const DemoFundAccount& f : c.funds) {
            if (f.nCredit != (bCredit ? 1 : 0)) continue;
            if (f.nCurrency == nCurrency) {
                nBalance += f.nBalance;
                nAvailable += f.nAvailable;
            }
        }
        // No Hong Kong dollar account: a tenth of the renminbi one.
        if (nCurrency == 2 && !c.funds.empty()) {
            nBalance = c.funds[0].nBalance / 10;
            nAvailable = c.funds[0].nAvailable / 10;
        }
        const int64_t nFrozen = nBalance - nAvailable;
        const int64_t nTransit = nAvailable / 20;
        const int64_t nValue = nCurrency == 0 && nStockValue
                                   ? *nStockValue
                                   : 500000 * (nCurrency + 1) + (bCredit ? 300000 : 0);
        pRows->push_back({{132, std::to_string(nCurrency)},
                          {300, YuanText(nBalance)},
                          {301, YuanText(nAvailable)},
                          {302, YuanText(nAvailable - nTransit)},
                          {280, YuanText(nTransit)},
                          {161, YuanText(nFrozen)},
                          {205, YuanText(nValue)},
                          {310, YuanText(nBalance + nTransit + nValue)}});
    }
}

}  // namespace

const std::map<uint16_t, std::vector<WORD>>& QueryFunctionColumns() {
    static const std::map<uint16_t, std::vector<WORD>> s_columns = {
        {104, kQueryFunds},      {1104, kQueryOrders},    {1110, kQueryFills},
        {1138, kQueryPlain},     {1118, kQueryFlows},     {514, kQueryFlows},
        {1116, kQueryFills},     {1340, kQueryQuotas},    {1156, kQueryQuotas},
        {3274, kQueryCredit},    {3204, kQueryDesignate}, {3276, kQueryCredit},
        {3210, kQueryCredit},    {3216, kQueryCredit},    {3220, kQueryCredit},
        {1126, kQueryOrders},    {3232, kQueryCredit},    {3226, kQueryContracts},
        {3202, kQueryCredit},    {3234, kQueryContracts}, {3248, kQueryContracts},
        {1230, kQueryContracts}, {3240, kQueryCredit},    {3244, kQueryCredit},
        {3242, kQueryCredit},    {3238, kQueryContracts}, {1370, kQueryPlain},
        {1372, kQueryPlain},     {1548, kQueryFills},     {1550, kQueryFills},
        {1546, kQueryOrders},    {1120, kQueryFlows},     {902, kBankQueryFlows},
        {952, kBankQueryFlows},  {1132, kQueryFlows},     {1176, kQueryFlows},
        {3286, kQueryContracts}, {1174, kQueryPlain},     {3316, kQueryContracts},
        {3318, kQueryExtension}, {1564, kQueryFills},     {1566, kQueryFills},
        {1562, kQueryOrders},    {3214, kQueryCredit},    {3206, kQueryCredit},
        {3208, kQueryCredit},    {1418, kQueryQuotas},    {3212, kQueryCredit},
        {1184, kQueryPlain},     {3324, kQueryExtension}, {1376, kQueryPlain},
        {3284, kQueryCredit},    {3228, kQueryCredit},    {1108, kQueryCancellable},
        {1424, kQueryPlain},     {1426, kQueryPlain},     {3256, kQueryCredit},
        {3260, kQueryCredit},    {1408, kQueryPlain},     {1404, kQueryPlain},
        {1726, kQueryOrders},    {1730, kQueryPlain},     {1728, kQueryPlain},
        {1398, kQueryPlain},     {3262, kQueryCredit},    {3326, kQueryExtension},
        {1380, kQueryNewShares}, {122, kQueryFlows},
    };
    return s_columns;
}

int QueryRowCount(uint16_t nFunction) {
    return 3 + nFunction % 18;
}

bool AnswerQueryFunction(const DemoCustomer& customer, uint16_t nFunction, RequestSet* pRequest,
                         std::vector<std::map<WORD, std::string>>* pRows, Summary* /*pSummary*/,
                         std::optional<int64_t> nStockValue) {
    if (nFunction == 140) {
        // The contract-extension list shares the suitability check's answer
        // items: the contract in 149, its kind in 113.
        if (pRequest->Get(1217) != "HYZQCXZG") return false;
        for (int i = 0; i < 3; ++i) {
            pRows->push_back({{1223, "0"},
                              {149, QueryCell(customer, 146, i, nFunction, 0, 0)},
                              {113, "3"},
                              {1172, "1.5"}});
        }
        return true;
    }
    const auto& columns = QueryFunctionColumns();
    const auto it = columns.find(nFunction);
    if (it == columns.end()) return false;
    if (nFunction == 104) {
        AnswerQueryFunds(customer, pRequest, pRows, nStockValue);
        return true;
    }
    int nStart = QueryDateOr(pRequest->Get(126)), nEnd = QueryDateOr(pRequest->Get(127));
    if (nStart == 0 || nEnd == 0 || nEnd < nStart) nStart = nEnd = kQueryDefaultDate;
    for (int i = 0; i < QueryRowCount(nFunction); ++i) {
        std::map<WORD, std::string> row;
        for (WORD w : it->second)
            row[w] = QueryCell(customer, w, i, nFunction, nStart, nEnd);
        pRows->push_back(std::move(row));
    }
    return true;
}

bool ParseQueryOption(const std::string& key, const std::string& value, QueryScenario* pScenario) {
    if (key == "--holders-extra") {
        pScenario->bExtraHolders = true;
        return value.empty();
    }
    const size_t nColon = value.find(':');
    if (nColon == std::string::npos || nColon == 0) return false;
    const auto nFunction = static_cast<uint16_t>(std::atoi(value.c_str()));
    const std::string rest = value.substr(nColon + 1);
    if (key == "--query-refuse") {
        pScenario->refusals[nFunction] = peer::ToGb18030(rest);
        return true;
    }
    const int n = std::atoi(rest.c_str());
    if (n <= 0) return false;
    if (key == "--query-total") {
        pScenario->totals[nFunction] = n;
        return true;
    }
    if (key == "--query-rows") {
        pScenario->rows[nFunction] = n;
        return true;
    }
    return false;
}

void ApplyQueryScenario(const QueryScenario& scenario, const DemoCustomer& customer,
                        uint16_t nFunction, std::vector<std::map<WORD, std::string>>* pRows,
                        Summary* pSummary) {
    if (const auto it = scenario.refusals.find(nFunction); it != scenario.refusals.end()) {
        pRows->clear();
        pSummary->nReturnNo = kQueryRefusalNo;
        pSummary->message = it->second;
        pSummary->nTotal = 0;
        pSummary->nextPage.clear();
        return;
    }
    if (nFunction == 1122 && scenario.bExtraHolders && !pRows->empty()) {
        const std::string main = customer.funds.empty() ? "" : customer.funds[0].account;
        pRows->push_back({{123, "2000000761"},
                          {124, customer.nameGb},
                          {125, "2"},
                          {121, main},
                          {173, "000761"},
                          {281, "0"},
                          {246, "1"},
                          {1213, ""}});
        pRows->push_back({{123, "C000000952"},
                          {124, customer.nameGb},
                          {125, "3"},
                          {121, "(null)"},
                          {173, "(null)"},
                          {281, "0"},
                          {246, "1"},
                          {1213, "(null)"}});
        pRows->push_back({{123, "H000000040"},
                          {124, customer.nameGb},
                          {125, "40"},
                          {121, main},
                          {173, ""},
                          {281, "0"},
                          {246, "1"},
                          {1213, ""}});
    }
    if (const auto it = scenario.rows.find(nFunction); it != scenario.rows.end()) {
        const size_t nHave = pRows->size();
        for (size_t i = nHave; nHave > 0 && i < static_cast<size_t>(it->second); ++i)
            pRows->push_back((*pRows)[i % nHave]);
        pSummary->nextPage.clear();
    }
    if (const auto it = scenario.totals.find(nFunction); it != scenario.totals.end())
        pSummary->nTotal = it->second;
}

}  // namespace tradingpeer
