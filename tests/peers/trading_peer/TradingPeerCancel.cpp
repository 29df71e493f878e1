/*
 * Builds a customer's list of the day's orders and answers the queries that show it and the
 * requests that cancel from it. The constructor generates a fixed mix of open, partly filled,
 * filled and cancelled orders, unless the book is the demo account's, which has a day of its own.
 * For each request these are joined with the orders placed in the book, so a cancel has to be
 * recorded where the order came from: in the generated list or in the book. One mutex covers the
 * generated list and the count of cancels, and the command line options choose how cancels go
 * wrong.
 */
#include "tests/peers/trading_peer/TradingPeerCancel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/peers/common/MarketGenerator.h"

namespace tradingpeer {
namespace {

constexpr size_t kPageRows = 200;

// Hours wrap at 24, so the text stays eight characters long: 34200 gives 09:30:00 and 90000 gives
// 01:00:00.
std::string TimeText(int nSecond) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%02d:%02d:%02d", nSecond / 3600 % 24, nSecond / 60 % 60,
                  nSecond % 60);
    return sz;
}

// The first holder of that kind outside credit trading, or null if the customer has none. The
// pointer goes into the customer's own list.
const DemoHolder* HolderOfKind(const DemoCustomer& c, int nKind) {
    for (const DemoHolder& h : c.holders)
        if (h.nKind == nKind && h.nCredit == 0) return &h;
    return nullptr;
}

}  // namespace

// False stands both for a key that is not one of these and for a bad value. The scenario may
// already have been changed by then, so it is not to be used after a false.
bool ParseCancelOption(const std::string& key, const std::string& value,
                       CancelScenario* pScenario) {
    if (key == "--cancel-keep") {
        pScenario->bKeep = true;
        return value.empty();
    }
    if (key == "--cancel-orders" || key == "--cancel-filled") {
        int& n = key == "--cancel-orders" ? pScenario->nExtraOrders : pScenario->nFilledOrders;
        // atoi gives 0 for text that is no number, so the test for a positive value refuses that
        // as well as 0 and negative counts.
        n = std::atoi(value.c_str());
        return n > 0;
    }
    if (key != "--cancel-refuse") return false;
    const size_t nColon = value.find(':');
    if (nColon == std::string::npos || nColon == 0) return false;
    // The value is "N:text". In "3:closed" atoi stops at the colon and gives 3, and everything
    // after the first colon is the text, so it may have colons of its own.
    pScenario->nRefuseNth = std::atoi(value.c_str());
    pScenario->refuseText = peer::ToGb18030(value.substr(nColon + 1));
    return pScenario->nRefuseNth > 0;
}

DemoDayOrders::DemoDayOrders(const DemoCustomer& customer, DemoBook& book, CancelScenario scenario)
    : m_customer(customer), m_book(book), m_scenario(std::move(scenario)) {
    // The demo account's day is the book's own (DemoBook::OpenDay).
    if (m_book.Demo()) return;
    int nContract = 7001;
    int nSecond = 9 * 3600 + 30 * 60;
    // Numbers and times follow the order of the calls: the first order is 7001 at 09:30:00, the
    // second 7002 at 09:31:37. Adding a new kind of order in the middle shifts the contract
    // numbers of all later ones.
    auto add = [&](DayOrder o) {
        o.contract = std::to_string(nContract++);
        o.nSecond = nSecond;
        nSecond += 97;
        m_generated.push_back(std::move(o));
    };
    std::vector<const DemoPosition*> ordinary;
    for (const DemoPosition& p : customer.positions)
        if (p.nCredit == 0 && (p.nMarket == 0 || p.nMarket == 1)) ordinary.push_back(&p);
    // The position's index alone decides side, quantity and state, so the same customer gets the
    // same orders on each start.
    for (size_t i = 0; i < ordinary.size(); ++i) {
        const DemoPosition& p = *ordinary[i];
        DayOrder o;
        o.code = p.code;
        o.nameGb = p.nameGb;
        o.holder = p.holder;
        o.nKind = p.nMarket;
        o.bSell = i % 2 == 1;
        o.nPrice = p.nCost;
        o.nQuantity = 100 * static_cast<int64_t>(1 + i % 5);
        switch (i % 4) {
            case 1:  // partly filled
                o.nFilled = 100;
                // The extra 100 keeps the order partly filled even where the base quantity is 100:
                // index 5 gives 100, becomes 200 and has 100 filled.
                o.nQuantity += 100;
                break;
            case 2:  // filled
                o.nFilled = o.nQuantity;
                break;
            case 3:
                o.bCancelled = true;
                break;
            default:
                break;
        }
        add(std::move(o));
    }
    const DemoHolder* pSh = HolderOfKind(customer, 1);
    const DemoHolder* pSz = HolderOfKind(customer, 0);
    if (pSh != nullptr) {
        DayOrder share;
        share.code = "732001";
        share.nameGb = peer::ToGb18030("新股申购");
        share.holder = pSh->code;
        share.nKind = 1;
        share.bNewShare = true;
        share.nPrice = 1288;
        share.nQuantity = 1000;
        add(share);
        // In each after-hours pair the first order is open and the second filled, so the list has
        // one that can be cancelled and one that cannot.
        for (int i = 0; i < 2; ++i) {
            DayOrder o;
            o.code = i == 0 ? "688001" : "688002";
            o.nameGb = peer::ToGb18030(i == 0 ? "科创一号" : "科创二号");
            o.holder = pSh->code;
            o.nKind = 1;
            o.nPrice = 4520 + 100 * i;
            o.nQuantity = 200;
            o.nFilled = i == 0 ? 0 : 200;
            o.eBoard = DayBoard::kKcbAfterHours;
            add(std::move(o));
        }
    }
    if (pSz != nullptr) {
        for (int i = 0; i < 2; ++i) {
            DayOrder o;
            o.code = i == 0 ? "300001" : "300002";
            o.nameGb = peer::ToGb18030(i == 0 ? "创业一号" : "创业二号");
            o.holder = pSz->code;
            o.nKind = 0;
            o.nPrice = 1830 + 100 * i;
            o.nQuantity = 300;
            o.nFilled = i == 0 ? 0 : 300;
            o.eBoard = DayBoard::kCybAfterHours;
            add(std::move(o));
        }
    }
    const int nExtra = m_scenario.nExtraOrders + m_scenario.nFilledOrders;
    // Goes round the ordinary positions as often as needed, the open orders first and then the
    // filled ones. With 2 extra and 1 filled, indexes 0 and 1 stay open and 2 is filled. Without
    // ordinary positions none are made.
    for (int i = 0; i < nExtra && !ordinary.empty(); ++i) {
        const DemoPosition& p = *ordinary[static_cast<size_t>(i) % ordinary.size()];
        DayOrder o;
        o.code = p.code;
        o.nameGb = p.nameGb;
        o.holder = p.holder;
        o.nKind = p.nMarket;
        o.nPrice = p.nCost;
        o.nQuantity = 100;
        o.nFilled = i < m_scenario.nExtraOrders ? 0 : o.nQuantity;
        add(std::move(o));
    }
}

// The caller must hold m_lock. The result is a copy, generated orders first and then the book's,
// so changes to it do not reach either source.
std::vector<DayOrder> DemoDayOrders::OrdersLocked() const {
    std::vector<DayOrder> out = m_generated;
    int nSecond = 14 * 3600;
    for (const BookOrder& b : m_book.Orders()) {
        if (b.nCredit != 0 || (b.nFunction != 202 && b.nFunction != 1384)) continue;
        DayOrder o;
        o.contract = b.contract;
        o.code = b.code;
        o.holder = b.holder;
        for (const DemoPosition& p : m_customer.positions)
            if (p.code == b.code) o.nameGb = p.nameGb;
        if (o.nameGb.empty()) o.nameGb = m_book.NameOf(b.code);
        for (const DemoHolder& h : m_customer.holders)
            if (h.code == b.holder) o.nKind = h.nKind;
        o.bSell = b.bSell;
        o.nPrice = b.nPrice;
        o.nQuantity = b.nQuantity;
        o.eBoard = b.nFunction == 1384 ? DayBoard::kKcbAfterHours : DayBoard::kNormal;
        o.nFilled = b.nFilled;
        o.bCancelled = b.bCancelled;
        // Book orders without a time are given one from 14:00:00 on, a second apart, counted
        // afresh on each call.
        o.nSecond = b.nSecond >= 0 ? b.nSecond : nSecond++;
        out.push_back(std::move(o));
    }
    return out;
}

// Takes the lock for outside callers. Answer holds it already and must use OrdersLocked, as a
// std::mutex cannot be locked twice by one thread.
std::vector<DayOrder> DemoDayOrders::Orders() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return OrdersLocked();
}

std::map<WORD, std::string> DemoDayOrders::Row(const DayOrder& o, bool bDate) const {
    // The texts test for cancelled first, so an order that was partly filled and then cancelled
    // shows as cancelled.
    const bool bFilled = o.nFilled >= o.nQuantity;
    std::string status = o.bCancelled    ? "已撤"
                         : bFilled       ? "已成交"
                         : o.nFilled > 0 ? "部分成交"
                                         : "已报";
    std::string cdStatus = o.bCancelled ? "已撤单" : bFilled ? "全部成交" : "未成交";
    std::map<WORD, std::string> row = {
        {151, TimeText(o.nSecond)},
        {140, o.code},
        {141, o.nameGb},
        {131, peer::ToGb18030(o.bNewShare ? "新股配售"
                              : o.bSell   ? "卖出"
                                          : "买入")},
        {144, std::to_string(o.nQuantity)},
        {145, YuanText(o.nPrice)},
        {152, std::to_string(o.nFilled)},
        {146, o.contract},
        {123, o.holder},
        {125, std::to_string(o.nKind)},
        {132, "0"},
        {168, peer::ToGb18030(status)},
        {163, peer::ToGb18030(cdStatus)},
        {167, o.bCancelled ? "1" : "0"},
        {100, std::to_string(o.nKind)},
        {130, o.bSell ? "1" : "0"},
        {234, "0"},
        {5503, peer::ToGb18030(o.bSell ? "证券卖出" : "证券买入")},
    };
    if (bDate) row[150] = m_book.Day();
    return row;
}

bool DemoDayOrders::Answer(uint16_t nFunction, RequestSet* pRequest,
                           std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary) {
    // Function 1384 both places and cancels after-hours orders. It counts as a cancel only with a
    // contract number in 146 and no quantity in 144; otherwise false is returned and the request
    // is left to others.
    const bool bCancel = nFunction == 200 || (nFunction == 1384 && !pRequest->Get(146).empty() &&
                                              pRequest->Get(144).empty());
    if (nFunction != 1100 && nFunction != 1102 && nFunction != 1544 && nFunction != 1560 &&
        !bCancel)
        return false;
    // Held to the end, so that counting, finding and marking a cancel are one step for requests
    // arriving together.
    std::lock_guard<std::mutex> lock(m_lock);
    if (!bCancel) {
        std::string position = pRequest->Get(1207);
        // Accepts "P200" and "200" alike; an empty, unreadable or negative position starts at the
        // first order.
        if (!position.empty() && position[0] == 'P') position.erase(0, 1);
        const size_t nStart = static_cast<size_t>(std::max(0, std::atoi(position.c_str())));
        size_t nIndex = 0;
        for (const DayOrder& o : OrdersLocked()) {
            const bool bShow =
                (nFunction == 1100 && o.eBoard == DayBoard::kNormal && o.Cancellable()) ||
                (nFunction == 1102 && o.eBoard == DayBoard::kNormal) ||
                (nFunction == 1544 && o.eBoard == DayBoard::kKcbAfterHours) ||
                (nFunction == 1560 && o.eBoard == DayBoard::kCybAfterHours);
            if (!bShow) continue;
            // The next position is set only when one more matching order exists. With 250 orders
            // the first page has 200 rows and names "200"; with exactly 200 it names none. nIndex
            // counts the orders shown, not those filtered out.
            if (nIndex >= nStart + kPageRows) {
                pSummary->nextPage = std::to_string(nStart + kPageRows);
                break;
            }
            if (nIndex++ >= nStart) pRows->push_back(Row(o, nFunction == 1102));
        }
        pSummary->nTotal = 0;
        return true;
    }
    const std::string contract = pRequest->Get(146);
    // A refusal is still an answer, so each caller of this returns true after it.
    auto refuse = [pSummary](const std::string& text) {
        pSummary->nReturnNo = kRefusedNo;
        pSummary->message = text;
        pSummary->nTotal = 0;
    };
    // Each cancel request counts, even one for an unknown contract, and the chosen one is refused
    // before its contract is looked at.
    if (++m_nCancels == m_scenario.nRefuseNth) {
        refuse(m_scenario.refuseText);
        return true;
    }
    // Points into m_generated itself, since marking the order in the copy made below would be
    // lost. Null means that a found order belongs to the book.
    DayOrder* pGenerated = nullptr;
    for (DayOrder& o : m_generated)
        if (o.contract == contract) pGenerated = &o;
    std::vector<DayOrder> all = OrdersLocked();
    const DayOrder* pOrder = nullptr;
    for (const DayOrder& o : all)
        if (o.contract == contract) pOrder = &o;
    if (pOrder == nullptr) {
        refuse(peer::ToGb18030("委托不存在"));
        return true;
    }
    // Tested before Cancellable so that a second cancel of the same order gets its own text, not
    // the one for filled orders.
    if (pOrder->bCancelled) {
        refuse(peer::ToGb18030("该委托已撤单"));
        return true;
    }
    if (!pOrder->Cancellable()) {
        refuse(peer::ToGb18030("该委托已全部成交"));
        return true;
    }
    // The client is told that the cancel succeeded while the order remains cancellable in the next
    // query.
    if (m_scenario.bKeep) {
        // the order stays open
    } else if (pGenerated != nullptr) {
        pGenerated->bCancelled = true;
    } else if (!m_book.Cancel(contract)) {
        // Filled by the walk since the list was read.
        refuse(peer::ToGb18030("该委托已全部成交"));
        return true;
    }
    pRows->push_back({{146, contract}, {149, ""}});
    return true;
}

}  // namespace tradingpeer
