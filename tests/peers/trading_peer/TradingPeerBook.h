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
// quantity, contract) for the life of the process. Without fills (the
// default) orders are never filled and the customer's funds and positions
// stay as the centre made them; what open orders hold is held until they are
// cancelled.
//
// Fills (--fills, StartFills): the book runs quote_peer's walk of the same
// seed from its start on a clock of its own (seconds of the day; Step moves
// it, a second a step, wrapping at midnight into the next trading day).
// Orders of 202 and 1384 fill whole; 204's conversions and put-backs never:
//   - a limit order of 202, at each step before 15:00 (kCloseSecond): a buy
//     when the walk's last price is at or below its price, a sell at or
//     above; at its own price;
//   - a market order (166 neither empty nor "0"), at once on entry at the
//     last price;
//   - an after-hours order (1384), at the first step from 15:00 on, at the
//     close (the last prices of the step that reached 15:00) when the
//     close is within its price (a buy at or below it, a sell at or above);
//   - a fill moves the order's fund account (balance and available, by
//     price × quantity) and the position of the code under the holder: a
//     buy adds to the quantity, the cost price the mean of old and new, the
//     sellable quantity unchanged until the next trading day; a sale takes
//     from the quantity and the sellable quantity (the position goes at 0);
//   - the fill joins the day's fills, which 1110 lists (kQueryFills' columns:
//     150 date, 151 time, 140, 141, 131, 152 quantity, 154 price, 155
//     amount, 146 contract, 123 holder).
// Checks 8 and 9 then read the funds and positions after the fills, less
// what the open orders hold.
//
// The demo account (StartDemo, the run command's centre) trades as a centre
// does on the same walk, with fills on:
//   - at entry a limit buy at or above the ask (DemoCentre::Ask) fills at
//     once at the ask, a limit sell at or below the bid at the bid, and a
//     market order at the ask or the bid;
//   - an order that rests freezes what it may need: a buy lowers the
//     available funds of its fund account by price × quantity, a sell the
//     sellable quantity of its position; its fill or its cancel gives the
//     rest back (checks 8 and 9 then read the account as it stands);
//   - resting orders fill at every step whatever the hour (the local walk
//     never closes), at their own price; after-hours orders as above;
//   - each order keeps the clock at its entry; the day's lists carry the
//     account's day (YYYYMMDD) instead of the fixed date;
//   - after every change (an order, a fill, a cancel) the book hands its
//     state (DemoState) to the function StartDemo was given, which keeps it.
// OpenDay fills a fresh account's day with orders and fills of its own
// positions at the walk's prices: a buy filled in the morning, a sell
// partly filled whose rest is open, an open buy below the market and a
// cancelled sell, numbered from 1; later orders count on from them.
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
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/peers/quote_peer/QuotePeerMarket.h"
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
    std::string fund;          // field 121 as the request gave it
    bool bMarket = false;      // a market order (166 neither empty nor "0")
    bool bAfterHours = false;  // 1384: fills at the close
    int64_t nFilled = 0;
    bool bCancelled = false;
    int nSecond = -1;  // of the book's day at entry (the demo account's; -1 none)

    // Open orders hold funds or holdings, and may fill or be cancelled.
    bool Open() const { return !bCancelled && nFilled < nQuantity; }
};

struct BookFill {
    std::string contract;
    std::string code;
    std::string holder;
    bool bSell = false;
    int64_t nPrice = 0;  // hundredths
    int64_t nQuantity = 0;
    int nSecond = 0;  // of the book's day
};

// The end of continuous trading and the close, seconds of the day.
constexpr int kCloseSecond = 15 * 3600;

// What the demo account keeps between runs: its day, the funds and
// positions as they stand (what open orders hold already taken from the
// available funds and sellable quantities), the day's orders and fills, and
// the next contract number.
struct DemoState {
    std::string day;  // YYYYMMDD
    int64_t nNextContract = 1;
    std::vector<DemoFundAccount> funds;
    std::vector<DemoPosition> positions;
    std::vector<BookOrder> orders;
    std::vector<BookFill> fills;
    // Bought today by code and holder: sellable from the next trading day.
    std::map<std::pair<std::string, std::string>, int64_t> boughtToday;
};

class DemoBook {
public:
    // Copies the centre: its customer is where the fills go.
    explicit DemoBook(const DemoCentre& centre);
    ~DemoBook();
    DemoBook(const DemoBook&) = delete;
    DemoBook& operator=(const DemoBook&) = delete;

    // Answers 202, 204, 1384, the side requests and, with fills, 1110 by
    // the rules above; false for any other function. refusals: the --refuse texts by
    // function, riskText: --risk-text (UTF-8).
    bool Answer(uint16_t nFunction, RequestSet* pRequest,
                std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary,
                const std::map<uint16_t, std::string>& refusals, const std::string& riskText = "");
    std::vector<BookOrder> Orders() const;
    // Marks the open order of the contract cancelled (it holds nothing
    // more and never fills); false when there is no such open order.
    bool Cancel(const std::string& contract);

    // Turns fills on: the walk of quote_peer's market of nSeed from its
    // start, the clock at nClock (seconds of the day).
    void StartFills(uint64_t nSeed, int nClock);
    bool Filling() const;
    // nSeconds seconds of the walk, each a step and then the fills it
    // brings; nothing without fills. Any thread.
    void Step(long nSeconds);
    // The clock, seconds of the day (-1 without fills).
    int Clock() const;
    std::vector<BookFill> Fills() const;

    // Turns the demo account on (after StartFills): the rules above, the
    // day's lists dated day. onChange (may be empty) is called under the
    // book's lock after every change, with the state as it stands: it must
    // not call the book.
    void StartDemo(const std::string& day, std::function<void(const DemoState&)> onChange);
    bool Demo() const;
    // The account's day (the fixed date without the demo account).
    std::string Day() const;
    DemoState State() const;
    // The account as state has it: funds by account, positions, orders,
    // fills and numbering, handed on as a change; nothing is checked here
    // (the reader did).
    void Restore(const DemoState& state);
    // The day's orders and fills of a fresh account, as above.
    void OpenDay();
    // The name of a security of the centre (GB18030); "" for none.
    std::string NameOf(const std::string& code) const;
    // The centre as the fills left it: the customer's funds and positions
    // after them and, with fills, the walk's last prices.
    DemoCentre Centre() const;
    // The repayments accepted: flag ("75" or "66") and amount (hundredths).
    std::vector<std::pair<std::string, int64_t>> Repayments() const;

private:
    // The reason of a refusal; "" when the order is accepted into *pOrder.
    std::string Check(uint16_t nFunction, RequestSet* pRequest, BookOrder* pOrder) const;

    // The repayment figures (110) and repayments (202) of the debts.
    bool AnswerRepayment(uint16_t nFunction, RequestSet* pRequest,
                         std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

    // Under m_lock: the fills of a step, and of one order at nAt.
    void MatchLocked();
    void FillLocked(BookOrder* pOrder, int64_t nAt);
    // Under m_lock: the last price of the code now, or at the close.
    int64_t LastLocked(const std::string& code, bool bClose) const;
    // Under m_lock: the 1110 rows of the fills.
    void FillRowsLocked(std::vector<std::map<WORD, std::string>>* pRows) const;
    // Under m_lock, the demo account's: what an open order holds (funds in
    // fen of a buy, shares of a sell) taken from the account (nSign -1) or
    // given back (+1); the state handed on.
    void HoldLocked(const BookOrder& order, int nSign);
    void ChangedLocked() const;
    DemoState StateLocked() const;
    // The fund account of the customer's an order moves (null for none).
    DemoFundAccount* FundLocked(const BookOrder& order);

    mutable std::mutex m_lock;
    DemoCentre m_centre;  // guarded by m_lock: its customer moves with the fills
    std::vector<std::pair<std::string, int64_t>> m_repayments;            // guarded by m_lock
    int64_t m_nRepaidDebt = 0, m_nRepaidFees = 0, m_nRepaidInterest = 0;  // guarded by m_lock
    std::vector<BookOrder> m_orders;                                      // guarded by m_lock
    int64_t m_nNextContract = 1;                                          // guarded by m_lock
    // Fills (guarded by m_lock): null walk while off.
    std::unique_ptr<quotepeer::MarketWalk> m_pWalk;
    int m_nClock = -1;
    std::vector<peer::MarketSecurity> m_close;  // the walk at 15:00; empty before
    std::vector<BookFill> m_fills;
    // Bought today by code and holder: sellable from the next trading day.
    std::map<std::pair<std::string, std::string>, int64_t> m_boughtToday;
    // The demo account (guarded by m_lock): off while m_bDemo is false.
    bool m_bDemo = false;
    std::string m_day;
    std::function<void(const DemoState&)> m_onChange;
};

}  // namespace tradingpeer
