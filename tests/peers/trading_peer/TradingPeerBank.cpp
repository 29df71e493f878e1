/*
 * Turns the fixed list of demo banks into answer rows, one per bank, and takes from the customer
 * only the fund account each bank is bound to.
 */
#include "tests/peers/trading_peer/TradingPeerBank.h"

#include "tests/peers/common/MarketGenerator.h"

namespace tradingpeer {

bool AnswerBankFunction(const DemoCustomer& customer, uint16_t nFunction, RequestSet* /*pRequest*/,
                        std::vector<std::map<WORD, std::string>>* pRows, Summary* /*pSummary*/) {
    if (nFunction != 908 && nFunction != 922) return false;
    for (const DemoBank& b : DemoBanks()) {
        // As an unsigned value a negative index becomes huge, so the one comparison below catches
        // it too; field 121 is then sent empty.
        const auto nFund = static_cast<size_t>(b.nFund);
        pRows->push_back({{1101, b.pszCode},
                          {1102, peer::ToGb18030(b.pszName)},
                          {1103, b.pszAccount},
                          {132, std::to_string(b.nCurrency)},
                          {121, nFund < customer.funds.size() ? customer.funds[nFund].account : ""},
                          {1120, std::to_string(b.nInRule)},
                          {1121, std::to_string(b.nOutRule)},
                          {1123, std::to_string(b.nBalanceRule)}});
    }
    return true;
}

}  // namespace tradingpeer
