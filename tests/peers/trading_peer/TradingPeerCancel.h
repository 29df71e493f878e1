// The demo account's orders of the day in trading_peer's market mode, and
// their cancellation.
//
// With the book's demo account (DemoBook::StartDemo, before this is made)
// the day's orders are the book's alone, at the times they came. Otherwise
// the day's orders are made at start from the customer's ordinary
// positions (each cycling through open, partly filled, filled and cancelled;
// one new-share subscription "新股配售"), two after-hours orders of the
// science board (Shanghai holder; one open, one filled: 144 equal to 152)
// and two of the growth board (Shenzhen holder; one open, one filled), and
// --cancel-orders=N more open orders and --cancel-filled=N more filled
// ones; every order the book took by 202
// (ordinary) or 1384 (science board after hours) joins them, filled when
// the book filled it (TradingPeerBook.h's fills).
//
// Lists (fields 151 time, 140 code, 141 name, 131 direction text, 144
// quantity, 145 price, 152 filled, 146 contract, 123 holder, 125 account
// kind, 132 currency, 168 status, 163 cancel status, 167 cancelled flag,
// 100 market, 130 flag, 234 order kind, 5503 business name):
// Lists come in pages of 200 rows: 1207 "P" (or empty) for the first, the
// answer naming the next page's start while rows are left.
//   1100  the cancellable orders (open or partly filled, not cancelled)
//   1102  all of the day's orders (150 the date as well)
//   1544  the science board's after-hours orders, 1560 the growth board's
// Cancels:
//   200, or 1384 naming a contract (146) without a quantity (144): an open
//   or partly filled order becomes cancelled (leaves 1100, shows "已撤" in
//   1102); a filled or cancelled order, or an unknown contract, is refused
//   with a reason (return number kRefusedNo). The answer row is 146 and an
//   empty 149.
//   --cancel-refuse=N:TEXT  the N-th cancel request of the process (counted
//   from 1) is refused with TEXT and changes nothing.
//   --cancel-keep  a cancel is accepted as above but the order stays open
//   (for runs repeated over the same orders).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerBook.h"
#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"

namespace tradingpeer {

struct CancelScenario {
    int nRefuseNth = 0;  // 0: none
    std::string refuseText;
    int nExtraOrders = 0;
    int nFilledOrders = 0;
    bool bKeep = false;
};
// Reads --cancel-refuse, --cancel-orders, --cancel-filled or --cancel-keep; false for a malformed
// value or another option.
bool ParseCancelOption(const std::string& key, const std::string& value, CancelScenario* pScenario);

// Board of an order: ordinary hours, or after hours on the science or the
// growth board.
enum class DayBoard { kNormal, kKcbAfterHours, kCybAfterHours };

struct DayOrder {
    std::string contract;
    std::string code;
    std::string nameGb;
    std::string holder;
    int nKind = 0;  // account kind and market flag
    bool bSell = false;
    bool bNewShare = false;
    int64_t nPrice = 0;  // hundredths
    int64_t nQuantity = 0;
    int64_t nFilled = 0;
    bool bCancelled = false;
    DayBoard eBoard = DayBoard::kNormal;
    int nSecond = 0;  // of the day, for 151

    bool Cancellable() const { return !bCancelled && nFilled < nQuantity; }
};

class DemoDayOrders {
public:
    // The book is not owned; a cancel of one of its orders reaches it.
    DemoDayOrders(const DemoCustomer& customer, DemoBook& book, CancelScenario scenario);

    // Answers the lists and cancels above; false for any other request.
    bool Answer(uint16_t nFunction, RequestSet* pRequest,
                std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);
    // The day's orders as they stand (the book's included).
    std::vector<DayOrder> Orders() const;

private:
    std::vector<DayOrder> OrdersLocked() const;
    std::map<WORD, std::string> Row(const DayOrder& o, bool bDate) const;

    const DemoCustomer& m_customer;
    DemoBook& m_book;
    CancelScenario m_scenario;
    mutable std::mutex m_lock;
    std::vector<DayOrder> m_generated;
    int m_nCancels = 0;
};

}  // namespace tradingpeer
