// The order book of trading_peer's market mode: the order functions 202
// (orders of every request type), 204 (bond conversion and put-back) and
// 1384 (STAR-board orders of an ordinary account) of the demo customer
// (TradingPeerMarket.h) over the demo centre (TradingPeerOrders.h).
//
// Each order is checked against the customer's account, in this order;
// the first failing rule refuses it with its reason as the answer's error
// text (return number kRefusedNo, no rows):
//   1. --refuse=ID:TEXT given for the function: TEXT.
//   2. The code (140) is a security of the market: else "证券代码不存在".
//   3. The quantity (144) is a whole number above 0: else "委托数量错误".
//   4. The holder (123) is one of the customer's holders of the request's
//      account (credit when 123 names a credit holder): else
//      "股东代码不存在".
//   5. The direction (130): a selling flag (DemoCentre::IsSellFlag, and 1
//      for 204's put-back) sells, every other flag buys; 204's conversion
//      (130 "0") is a sale of the bond.
//   6. Buying: the quantity is whole lots (DemoCentre::Lot): else
//      "委托数量必须是整手".
//   7. A limit order (166 empty or "0"; 204 always): the price (145, to
//      the hundredth) lies within the day's limits (DemoCentre::LimitUp,
//      LimitDown): else "委托价格超出涨跌停限制". A market order is priced
//      at the limit-up price when buying and at the limit-down price when
//      selling.
//   8. Buying: the cost (quantity × price) is at most the fund account's
//      available funds less what the book's earlier buys hold: else
//      "可用资金不足".
//   9. Selling: the quantity is at most the sellable quantity of the code
//      under the holder less what the book's earlier sells hold: else
//      "可用股份不足".
//  10. Accepted: the order enters the book with the next contract number
//      (146, from 1 upwards, as text); field 149 is empty. The row is 146
//      and 149.
// The book keeps every accepted order (code, holder, flag, price,
// quantity, contract) for the life of the process; orders are not filled.
//
// The side requests of the order form (--refuse applies to them too):
//   140 with field 113 "1" (the maintenance ratio of the credit account;
//     140 without 113 stays the login's suitability check): 113 "1" and
//     1172 kMaintenanceRatio.
//   198 (the product-risk check): 1223 "0" and an empty 149; with
//     --risk-text=TEXT, 1223 "1" and 149 TEXT.
//   170 (the stock risk agreement): 149 empty.
//
// The counterpart of a collateral transfer:
//   1122 with 113 "1" (the lock screen's holder lookup; its 110 is the
//     session value the trading stack writes): an
//     account named in 298 (243 for BRKE) other than the customer's
//     counterpart account is refused "资金账号或密码错误"; otherwise the
//     login's holder rows answer (the screen keeps the ordinary ones).
//   140 with 113 "5": 149 the counterpart account list ("<account>,").
//
// The credit account's debts (repayments; --refuse applies to them too):
//   110 with 130 "75" (cash repayment figures): 301 the credit fund
//     account's available funds less what was repaid, 201 the amount due
//     (kRepayDebt less what was repaid), 1182 the overdue interest and fees
//     (kRepayOverdue); with 130 "66" (short-fee figures): 1171 the fees due
//     (kRepayFees), 1170 the interest due (kRepayInterest), each less what
//     was repaid of it (fees first). Amounts are texts with two places.
//   202 with 130 "75" or "66" (a repayment; 140 and 123 absent): 144 the
//     amount (to the hundredth). Refused "还款金额错误" when it is not above
//     0; for "75" "可用资金不足" above the available funds; otherwise
//     accepted with the next contract number (146) and the debts lowered
//     (never below 0). The book keeps repayments apart from the orders.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/peers/trading_peer/TradingPeerOrders.h"

namespace tradingpeer {

constexpr int kRefusedNo = -30;  // return number of a refused order
constexpr const char* kMaintenanceRatio = "287.50";
// The demo credit account's debts, in hundredths.
constexpr int64_t kRepayDebt = 123456;
constexpr int64_t kRepayOverdue = 1234;
constexpr int64_t kRepayFees = 1230;
constexpr int64_t kRepayInterest = 75;

struct BookOrder {
    std::string contract;
    uint16_t nFunction = 0;
    std::string code;
    std::string holder;
    int nCredit = 0;
    int nFlag = 0;
    bool bSell = false;
    int64_t nPrice = 0;  // hundredths
    int64_t nQuantity = 0;
};

class DemoBook {
public:
    explicit DemoBook(const DemoCentre& centre) : m_centre(centre) {}

    // Answers 202, 204, 1384 and the side requests by the rules above;
    // false for any other function. refusals: the --refuse texts by
    // function, riskText: --risk-text (UTF-8).
    bool Answer(uint16_t nFunction, RequestSet* pRequest,
                std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary,
                const std::map<uint16_t, std::string>& refusals, const std::string& riskText = "");
    std::vector<BookOrder> Orders() const;
    // The repayments accepted: flag ("75" or "66") and amount (hundredths).
    std::vector<std::pair<std::string, int64_t>> Repayments() const;

private:
    // The reason of a refusal; "" when the order is accepted into *pOrder.
    std::string Check(uint16_t nFunction, RequestSet* pRequest, BookOrder* pOrder) const;

    // The repayment figures (110) and repayments (202) of the debts.
    bool AnswerRepayment(uint16_t nFunction, RequestSet* pRequest,
                         std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

    const DemoCentre& m_centre;
    std::vector<std::pair<std::string, int64_t>> m_repayments;
    int64_t m_nRepaidDebt = 0, m_nRepaidFees = 0, m_nRepaidInterest = 0;
    mutable std::mutex m_lock;
    std::vector<BookOrder> m_orders;
    int64_t m_nNextContract = 1;
};

}  // namespace tradingpeer
