// The new-share list and the orders the query pages send from their rows,
// in trading_peer's market mode:
//
// 1380, the new-share list: one row per issue (140 code, 141 name, 418
//   issue price, 131 the customer's quota for it, 125 the account kind of
//   its market, 101 the market's name). Three issues: a Shanghai one with
//   the Shanghai quota (kNewShareQuotaSh), a Shenzhen growth-board one with
//   the Shenzhen quota (kNewShareQuotaSz) and a Shenzhen one whose quota is
//   0; --new-shares=N lists N issues (at least 3), the further ones
//   alternating between the two markets with their quotas.
// 202 with 1302 "39" naming an issue of the list in 140, a subscription
//   (any other 202 is the order book's, TradingPeerBook.h): the account
//   kind (125) is the issue's, else "股东代码不存在"; the quantity (144) is a
//   whole number from 1 to the issue's quota, else "超过申购额度".
//   Accepted: 146 the next contract number (from 1), 149 empty.
// 202 with 130 "93" or "8", a contract (146) and no other code in 140, a
//   contract extension: accepted as a subscription is.
// Both kinds count as the orders of a batch (1, 2, ... in the order
// received):
//   --batch-refuse=N:TEXT   the N-th is refused with TEXT (repeatable)
//   --batch-timeout=N       the N-th gets the centre's time-out answer
// Refusals carry return number kRefusedNo and no rows.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerData.h"

namespace tradingpeer {

constexpr int64_t kNewShareQuotaSh = 5000;
constexpr int64_t kNewShareQuotaSz = 3000;

struct NewShareIssue {
    std::string code;
    std::string name;  // UTF-8
    std::string price;
    int nKind = 0;
    std::string market;  // UTF-8
    int64_t nQuota = 0;
};

struct CreditScenario {
    int nIssues = 3;
    std::map<int, std::string> refusals;  // by ordinal, UTF-8
    std::set<int> timeouts;
};
// Reads one option into the scenario; false for another option or a
// malformed value.
bool ParseCreditOption(const std::string& key, const std::string& value, CreditScenario* pScenario);

// The issues of a list of n (at least 3).
std::vector<NewShareIssue> NewShareIssues(int nIssues);

class DemoCredit {
public:
    explicit DemoCredit(CreditScenario scenario);
    enum class EResult { kNotMine, kAnswered, kTimeOut };
    // 1380 and the two kinds of 202 by the rules above; kNotMine for any
    // other call.
    EResult Answer(uint16_t nFunction, RequestSet* pRequest,
                   std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

private:
    const CreditScenario m_scenario;
    const std::vector<NewShareIssue> m_issues;
    std::mutex m_lock;
    int m_nOrders = 0;        // guarded by m_lock
    int64_t m_nContract = 1;  // guarded by m_lock
};

}  // namespace tradingpeer
