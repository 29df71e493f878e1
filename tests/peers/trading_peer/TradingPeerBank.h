// trading_peer's market mode: the bank accounts of the demo customer and
// the bank list functions 908 and 922 (answered alike, structures 909 and
// 923). Two banks, one per currency: a renminbi account bound to the main
// fund account and a US-dollar account bound to the sub fund account, with
// the password rules 0 to 3 spread over transfer in, transfer out and the
// balance query. The answer carries every account of the customer whatever
// the request's currency. The peer's general scenarios act on these
// functions as on any other: --late=908:MS holds the answer back (a silent
// centre), --fail=908:number refuses it, --timeout=908 answers with the
// centre's time-out and --norows=908 succeeds without rows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"

namespace tradingpeer {

struct DemoBank {
    const char* pszCode;     // field 1101
    const char* pszName;     // field 1102 (UTF-8; GB18030 on the wire)
    const char* pszAccount;  // field 1103
    int nCurrency;           // field 132
    int nFund;               // the fund account (field 121): index into DemoCustomer::funds
    int nInRule;             // field 1120: password for a transfer in
    int nOutRule;            // field 1121: password for a transfer out
    int nBalanceRule;        // field 1123: password for the balance query
};

inline const std::vector<DemoBank>& DemoBanks() {
    static const std::vector<DemoBank> banks = {
        {"0101", "示例银行", "6222000011112222", 0, 0, 0, 1, 2},
        {"0202", "演示外币银行", "6222000033334444", 1, 1, 3, 2, 1},
    };
    return banks;
}

// Rows of 908 and 922; false for any other function.
bool AnswerBankFunction(const DemoCustomer& customer, uint16_t nFunction, RequestSet* pRequest,
                        std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

}  // namespace tradingpeer
