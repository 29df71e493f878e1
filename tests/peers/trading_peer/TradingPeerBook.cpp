/*
 * Plays the trading centre's side of an order: a request is checked against a private copy of the
 * demo account, entered in the book and, when a market walk runs, filled against that walk.
 * Requests come in through Answer, while time comes in through Step, which moves the walk and the
 * clock and then matches resting orders. Both paths end in the same fill routine, which moves
 * funds and positions and records the fill. Public methods that touch changing state take m_lock
 * once; helpers ending in Locked expect it to be held already, because the mutex is not recursive.
 * StartFills has to come before StartDemo, since pricing a demo order reads the walk.
 */
#include "tests/peers/trading_peer/TradingPeerBook.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tradingpeer {

namespace {

// Digits alone pass, so a sign, a space or a decimal point is refused. Twelve digits stay below
// 10^12, which int64_t holds, so atoll cannot overflow. *pn is written on success alone.
bool IsWhole(const std::string& text, int64_t* pn) {
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *pn = std::atoll(text.c_str());
    return true;
}

constexpr const char* kFillDate = "20240315";  // the day of the day's lists
constexpr int kSecondsOfDay = 24 * 3600;

}  // namespace

DemoBook::DemoBook(const DemoCentre& centre) : m_centre(centre) {}

DemoBook::~DemoBook() = default;

// Runs under the lock that Answer holds. Reasons are returned as UTF-8 and converted by the
// caller. *pOrder is written after the last rule has passed, so a refusal leaves it untouched.
std::string DemoBook::Check(uint16_t nFunction, RequestSet* pRequest, BookOrder* pOrder) const {
    const DemoCustomer& customer = m_centre.Customer();
    const peer::MarketSecurity* s = m_centre.Find(pRequest->Get(140));
    if (s == nullptr) return "证券代码不存在";
    int64_t nQuantity = 0;
    if (!IsWhole(pRequest->Get(144), &nQuantity) || nQuantity <= 0) return "委托数量错误";
    const std::string holder = pRequest->Get(123);
    // The credit side follows from fund account and holder together. The loop below then wants a
    // holder with this code on this same side, so a code that exists on the other side alone is
    // refused.
    const int nCredit = m_centre.CreditOf(pRequest->Get(121), holder);
    bool bHolder = false;
    for (const DemoHolder& h : customer.holders)
        bHolder = bHolder || (h.code == holder && h.nCredit == nCredit);
    if (!bHolder) return "股东代码不存在";
    const int nFlag = std::atoi(pRequest->Get(130).c_str());
    // 204 counts as a sale whatever field 130 says, which also exempts it from the whole-lot rule.
    const bool bSell = nFunction == 204 || DemoCentre::IsSellFlag(nFlag);
    if (!bSell && nQuantity % DemoCentre::Lot(*s) != 0) return "委托数量必须是整手";
    const std::string method = pRequest->Get(166);
    const bool bLimit = nFunction == 204 || method.empty() || method == "0";
    // A market order's price field is read too, but the else branch below overwrites it.
    int64_t nPrice = PriceHundredths(pRequest->Get(145));
    if (bLimit) {
        if (nPrice < DemoCentre::LimitDown(*s) || nPrice > DemoCentre::LimitUp(*s))
            return "委托价格超出涨跌停限制";
    } else {
        // A market order has no price of its own, so the checks use the limit price on its side. A
        // buy with limit-up 1100 and quantity 100 must therefore find 110000 hundredths free, even
        // if it later fills lower.
        nPrice = bSell ? DemoCentre::LimitDown(*s) : DemoCentre::LimitUp(*s);
    }
    // The demo account has taken what open orders hold from the account.
    if (!bSell) {
        // Without the demo account, open orders are not taken from the account, so what they hold
        // is summed afresh for each check. With it, HoldLocked has already lowered the available
        // funds, and summing here would count them twice.
        int64_t nHeld = 0;
        for (const BookOrder& o : m_orders)
            if (!m_bDemo && o.Open() && !o.bSell && o.nCredit == nCredit)
                nHeld += o.nPrice * o.nQuantity;
        const int64_t nFunds = m_centre.FundOf(pRequest->Get(121), nCredit).nAvailable;
        if (nPrice * nQuantity > nFunds - nHeld) return "可用资金不足";
    } else {
        // The same split as for buys: with the demo account the sellable quantity is already
        // lowered, so nHeld stays 0.
        int64_t nHeld = 0;
        for (const BookOrder& o : m_orders)
            if (!m_bDemo && o.Open() && o.bSell && o.code == s->code && o.holder == holder)
                nHeld += o.nQuantity;
        const int64_t nSellable =
            DemoCentre::Sellable(m_centre.PositionsOf(nCredit), s->code, holder);
        if (nQuantity > nSellable - nHeld) return "可用股份不足";
    }
    *pOrder = BookOrder{};
    pOrder->nFunction = nFunction;
    pOrder->code = s->code;
    pOrder->holder = holder;
    pOrder->nCredit = nCredit;
    pOrder->nFlag = nFlag;
    pOrder->bSell = bSell;
    pOrder->nPrice = nPrice;
    pOrder->nQuantity = nQuantity;
    pOrder->fund = pRequest->Get(121);
    pOrder->bMarket = !bLimit;
    pOrder->bAfterHours = nFunction == 1384;
    return "";
}

// Returns true when the rows or the refusal have been set here, and false to leave the request to
// the caller. The two early branches lock inside their own block and return from it, so the lock
// further down is never taken twice.
bool DemoBook::Answer(uint16_t nFunction, RequestSet* pRequest,
                      std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary,
                      const std::map<uint16_t, std::string>& refusals,
                      const std::string& riskText) {
    if (nFunction == 1122 && pRequest->Get(113) == "1") {
        // The counterpart holder lookup: a named account must be the
        // customer's ordinary one; the rows are the login's holder rows.
        std::string account = pRequest->Get(298);
        // Field 298 wins; 243 is read when 298 is empty. With both empty no account was named, and
        // nothing is refused here.
        if (account.empty()) account = pRequest->Get(243);
        std::lock_guard<std::mutex> lock(m_lock);
        if (!account.empty() && account != m_centre.Customer().counterpart) {
            pSummary->nReturnNo = kRefusedNo;
            pSummary->message = peer::ToGb18030("资金账号或密码错误");
            pSummary->nTotal = 0;
            return true;
        }
        return false;
    }
    const std::string flag = pRequest->Get(130);
    // The flag separates a repayment from an ordinary 202 order. It has to be settled before
    // Check, which would refuse a repayment for its missing security code.
    const bool bRepay = (nFunction == 110 || nFunction == 202) && (flag == "75" || flag == "66");
    const bool bSide =
        (nFunction == 140 && !pRequest->Get(113).empty()) || nFunction == 198 || nFunction == 170;
    if (nFunction == 1110) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_pWalk == nullptr) return false;
        FillRowsLocked(pRows);
        return true;
    }
    // Leaves before locking for functions the book does not handle.
    if (nFunction != 202 && nFunction != 204 && nFunction != 1384 && !bSide && !bRepay)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    const auto refuse = [pSummary](const std::string& reason) {
        pSummary->nReturnNo = kRefusedNo;
        pSummary->message = peer::ToGb18030(reason);
        pSummary->nTotal = 0;
        return true;
    };
    // Standing ahead of the side requests, repayments and orders, a configured refusal overrides
    // all of these and changes no state.
    if (auto it = refusals.find(nFunction); it != refusals.end()) return refuse(it->second);
    if (bRepay) return AnswerRepayment(nFunction, pRequest, pRows, pSummary);
    if (nFunction == 140 && pRequest->Get(113) == "5") {
        pRows->push_back({{113, "5"}, {149, m_centre.Customer().counterpart + ","}});
        return true;
    }
    if (nFunction == 140) {
        pRows->push_back({{113, "1"}, {1172, kMaintenanceRatio}});
        return true;
    }
    if (nFunction == 198) {
        pRows->push_back({{1223, riskText.empty() ? "0" : "1"}, {149, peer::ToGb18030(riskText)}});
        return true;
    }
    if (nFunction == 170) {
        pRows->push_back({{149, ""}});
        return true;
    }
    BookOrder order;
    const std::string reason = Check(nFunction, pRequest, &order);
    if (!reason.empty()) return refuse(reason);
    // The number is drawn after the checks, so a refused order leaves no gap. Repayments draw from
    // the same counter: an order, a repayment and an order in a fresh book get 1, 2 and 3.
    order.contract = std::to_string(m_nNextContract++);
    if (m_bDemo) order.nSecond = std::max(m_nClock, 0);
    m_orders.push_back(order);
    // The reference points into m_orders and holds as long as nothing is appended. Filling and
    // holding change the order in place but add none.
    BookOrder& placed = m_orders.back();
    if (m_bDemo) {
        // The quote as it stands: the centre's limits, the walk's last.
        peer::MarketSecurity s = *m_centre.Find(placed.code);
        // The copy of the centre's security gets the walk's last price before bid and ask are
        // worked out, so they follow the walk. LastLocked reads m_pWalk here, so the walk must
        // exist.
        s.nLast = LastLocked(placed.code, false);
        const int64_t nAsk = DemoCentre::Ask(s), nBid = DemoCentre::Bid(s);
        // With a bid of 1000 and an ask of 1001, a buy at 1003 crosses and fills at 1001, while a
        // buy at 1000 rests.
        const bool bCrosses = placed.bSell ? placed.nPrice <= nBid : placed.nPrice >= nAsk;
        // An order is either filled or held on entry, never both: FillLocked takes the full amount
        // itself. A 204 order goes to the hold, which freezes the quantity it would convert.
        if (nFunction != 204 && (placed.bMarket || (!placed.bAfterHours && bCrosses)))
            FillLocked(&placed, placed.bSell ? nBid : nAsk);
        else
            HoldLocked(placed, -1);
        // Comes after the fill or hold, so the state handed on has the order and the account in
        // step.
        ChangedLocked();
    } else if (m_pWalk != nullptr && order.bMarket && nFunction != 204) {
        // Fills at the last price, while the order keeps the limit price it was checked with as
        // nPrice.
        FillLocked(&placed, LastLocked(order.code, false));
    }
    pRows->push_back({{146, order.contract}, {149, ""}});
    return true;
}

// --- The credit account's debts ------------------------------------------------------

namespace {

// Writes hundredths as text with two places: 123456 gives "1234.56" and 75 gives "0.75". n must
// not be negative, since a negative remainder would not map to a digit; callers pass amounts held
// at 0 or above.
std::string Hundredths(int64_t n) {
    std::string text = std::to_string(n / 100) + ".";
    text += static_cast<char>('0' + n % 100 / 10);
    text += static_cast<char>('0' + n % 10);
    return text;
}

}  // namespace

// Called by Answer with m_lock held. Figures and repayments share the funds worked out at the top,
// so the amount shown by 110 is the one a cash repayment by 202 is tested against.
bool DemoBook::AnswerRepayment(uint16_t nFunction, RequestSet* pRequest,
                               std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary) {
    const bool bCash = pRequest->Get(130) == "75";
    int64_t nPaid = 0;
    // Repayments do not touch the fund account itself, so cash ones are summed and subtracted
    // here. Those with flag "66" do not lower the funds.
    for (const auto& [flag, nAmount] : m_repayments)
        if (flag == "75") nPaid += nAmount;
    // Held at 0 because fills can lower the account after a repayment was accepted.
    const int64_t nFunds = std::max<int64_t>(m_centre.FundOf("", 1).nAvailable - nPaid, 0);
    if (nFunction == 110) {
        if (bCash) {
            pRows->push_back({{301, Hundredths(nFunds)},
                              {201, Hundredths(kRepayDebt - m_nRepaidDebt)},
                              {1182, Hundredths(kRepayOverdue)}});
        } else {
            pRows->push_back({{1171, Hundredths(kRepayFees - m_nRepaidFees)},
                              {1170, Hundredths(kRepayInterest - m_nRepaidInterest)}});
        }
        return true;
    }
    const auto refuse = [pSummary](const char* pszReason) {
        pSummary->nReturnNo = kRefusedNo;
        pSummary->message = peer::ToGb18030(pszReason);
        pSummary->nTotal = 0;
        return true;
    };
    const int64_t nAmount = PriceHundredths(pRequest->Get(144));
    if (nAmount <= 0) return refuse("还款金额错误");
    if (bCash) {
        if (nAmount > nFunds) return refuse("可用资金不足");
        // Capped at the debt: 200000 paid against 123456 leaves 0 due, not a negative amount.
        m_nRepaidDebt = std::min(kRepayDebt, m_nRepaidDebt + nAmount);
    } else {
        // Fees are settled first and the remainder goes to interest. With nothing repaid yet, 1250
        // covers the 1230 of fees and puts 20 towards interest, leaving 55 due.
        const int64_t nFees = std::min(kRepayFees - m_nRepaidFees, nAmount);
        m_nRepaidFees += nFees;
        m_nRepaidInterest = std::min(kRepayInterest, m_nRepaidInterest + nAmount - nFees);
    }
    m_repayments.emplace_back(bCash ? "75" : "66", nAmount);
    pRows->push_back({{146, std::to_string(m_nNextContract++)}, {149, ""}});
    return true;
}

std::vector<std::pair<std::string, int64_t>> DemoBook::Repayments() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_repayments;
}

std::vector<BookOrder> DemoBook::Orders() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_orders;
}

// Skips filled and already cancelled orders, so a second cancel of the same contract returns false
// and cannot give its hold back twice.
bool DemoBook::Cancel(const std::string& contract) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (BookOrder& o : m_orders) {
        if (o.contract != contract || !o.Open()) continue;
        // Gives back the unfilled rest: a sell of 200 with 100 filled frees 100. Without the demo
        // account the flag below is enough, since Check sums open orders only.
        if (m_bDemo) HoldLocked(o, 1);
        o.bCancelled = true;
        ChangedLocked();
        return true;
    }
    return false;
}

// --- Fills ---------------------------------------------------------------------------

void DemoBook::StartFills(uint64_t nSeed, int nClock) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pWalk = std::make_unique<quotepeer::MarketWalk>(nSeed, quotepeer::MarketWalk::kDefaultCount);
    // Keeps the clock between 0 and 86399, so that Step meets the midnight value exactly when
    // counting up.
    m_nClock = std::clamp(nClock, 0, kSecondsOfDay - 1);
    m_close.clear();
    // A start at or after 15:00 never passes through the close, so the walk's opening prices stand
    // in for it. Otherwise m_close stays empty, which MatchLocked reads as the market being open.
    if (m_nClock >= kCloseSecond) m_close = m_pWalk->Securities();
}

bool DemoBook::Filling() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pWalk != nullptr;
}

int DemoBook::Clock() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nClock;
}

std::vector<BookFill> DemoBook::Fills() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fills;
}

// The walk's prices go into the returned copy; m_centre is not changed.
DemoCentre DemoBook::Centre() const {
    std::lock_guard<std::mutex> lock(m_lock);
    DemoCentre centre = m_centre;
    if (m_pWalk != nullptr) centre.FollowMarket(m_pWalk->Securities());
    return centre;
}

// Within a second the order matters: the walk moves, the clock follows, midnight is handled, the
// close is captured, and then orders are matched. The lock is held for the whole run, so other
// callers see the book before or after all nSeconds.
void DemoBook::Step(long nSeconds) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pWalk == nullptr) return;
    for (long i = 0; i < nSeconds; ++i) {
        m_pWalk->Step();
        if (++m_nClock == kSecondsOfDay) {
            // The next trading day: today's purchases become sellable.
            m_nClock = 0;
            m_close.clear();
            for (DemoPosition& p : m_centre.MutableCustomer()->positions) {
                // Frozen positions gain nothing, yet their entry is dropped with the rest when the
                // map is cleared.
                const auto it = m_boughtToday.find({p.code, p.holder});
                if (it != m_boughtToday.end() && !p.bFrozen) p.nSellable += it->second;
            }
            m_boughtToday.clear();
        }
        // An empty m_close makes this happen once a day, at the step reaching 15:00. It must
        // precede matching so that after-hours orders can fill in that same step.
        if (m_nClock >= kCloseSecond && m_close.empty()) m_close = m_pWalk->Securities();
        MatchLocked();
    }
}

// Index entries are passed over because an index may carry the same code as a stock. Returns 0 for
// an unknown code, which MatchLocked takes as no price. With bClose false the walk must exist.
int64_t DemoBook::LastLocked(const std::string& code, bool bClose) const {
    for (const peer::MarketSecurity& s : bClose ? m_close : m_pWalk->Securities())
        if (s.code == code && !s.bIndex) return s.nLast;
    // The centre's bonds do not walk.
    const peer::MarketSecurity* s = m_centre.Find(code);
    return s != nullptr ? s->nLast : 0;
}

void DemoBook::MatchLocked() {
    const bool bClosed = !m_close.empty();
    bool bChanged = false;
    for (BookOrder& o : m_orders) {
        // 204 orders stay open until cancelled; they are never matched.
        if (!o.Open() || o.nFunction == 204) continue;
        // The demo account's walk trades at any hour.
        if (o.bAfterHours ? !bClosed : bClosed && !m_bDemo) continue;
        // An after-hours order gets this far only once m_close is filled, so it is judged by the
        // close however far the walk has moved on since.
        const int64_t nLast = LastLocked(o.code, o.bAfterHours);
        // A buy at 1000 fills with the last price at 1000 or below, a sell at 1000 with it at 1000
        // or above.
        if (nLast <= 0 || (o.bSell ? nLast < o.nPrice : nLast > o.nPrice)) continue;
        // The hold must be returned before the fill. FillLocked takes the full amount again, and
        // it sets nFilled, after which the rest to give back would be 0. A buy of 100 at 1000 gets
        // 100000 back, then pays 100000 from balance and available alike.
        if (m_bDemo) HoldLocked(o, 1);
        // A limit order trades at its own price, the after-hours one at the close.
        FillLocked(&o, o.bAfterHours ? nLast : o.nPrice);
        bChanged = true;
    }
    // One notice covers all fills of a step.
    if (bChanged && m_bDemo) ChangedLocked();
}

// Fills everything still open at nAt and moves fund account, position, order and fill list
// together. Any hold on the order must already be released, and the caller passes on the change.
void DemoBook::FillLocked(BookOrder* pOrder, int64_t nAt) {
    DemoCustomer& customer = *m_centre.MutableCustomer();
    const int64_t nQuantity = pOrder->nQuantity - pOrder->nFilled;
    const int64_t nAmount = nAt * nQuantity;
    // The fund account of the order, as the checks chose it.
    const DemoFundAccount& chosen = m_centre.FundOf(pOrder->fund, pOrder->nCredit);
    for (DemoFundAccount& f : customer.funds) {
        if (f.account != chosen.account || f.nCredit != chosen.nCredit) continue;
        f.nBalance += pOrder->bSell ? nAmount : -nAmount;
        f.nAvailable += pOrder->bSell ? nAmount : -nAmount;
        break;
    }
    auto it = std::find_if(customer.positions.begin(), customer.positions.end(),
                           [pOrder](const DemoPosition& p) {
                               // The credit side is part of the key, so ordinary and credit
                               // holdings of one code stay separate.
                               return p.code == pOrder->code && p.holder == pOrder->holder &&
                                      p.nCredit == pOrder->nCredit;
                           });
    if (pOrder->bSell) {
        if (it != customer.positions.end()) {
            it->nQuantity -= nQuantity;
            // Held at 0 so that a sale cannot leave a negative sellable quantity.
            it->nSellable = std::max<int64_t>(it->nSellable - nQuantity, 0);
            if (it->nQuantity <= 0) customer.positions.erase(it);
        }
    } else if (it != customer.positions.end()) {
        const int64_t nHeld = it->nQuantity + nQuantity;
        // Mean cost weighted by quantity; adding nHeld / 2 rounds to the nearest hundredth. 100
        // held at 1000 plus 200 bought at 1010 gives (100000 + 202000 + 150) / 300 = 1007, where
        // plain division would give 1006.
        it->nCost = (it->nCost * it->nQuantity + nAmount + nHeld / 2) / nHeld;
        it->nQuantity = nHeld;
        // nSellable is left alone: the shares wait in this map until Step passes midnight.
        m_boughtToday[{pOrder->code, pOrder->holder}] += nQuantity;
    } else {
        const peer::MarketSecurity* s = m_centre.Find(pOrder->code);
        DemoPosition p;
        p.nMarket = s != nullptr ? s->nMarket : 0;
        p.code = pOrder->code;
        p.nameGb = s != nullptr ? s->nameGb : "";
        p.nQuantity = nQuantity;
        p.nCost = nAt;
        p.holder = pOrder->holder;
        p.fund = chosen.account;
        for (const DemoHolder& h : customer.holders) {
            if (h.code == pOrder->holder && h.nCredit == pOrder->nCredit) {
                p.seat = h.seat;
                // The holder's own fund account replaces the order's, unless it is empty or "0".
                if (!h.fund.empty() && h.fund != "0") p.fund = h.fund;
            }
        }
        p.nCredit = pOrder->nCredit;
        customer.positions.push_back(std::move(p));
        m_boughtToday[{pOrder->code, pOrder->holder}] += nQuantity;
    }
    pOrder->nFilled = pOrder->nQuantity;
    m_fills.push_back(BookFill{pOrder->contract, pOrder->code, pOrder->holder, pOrder->bSell, nAt,
                               nQuantity, std::max(m_nClock, 0)});
}

void DemoBook::FillRowsLocked(std::vector<std::map<WORD, std::string>>* pRows) const {
    for (const BookFill& f : m_fills) {
        const peer::MarketSecurity* s = m_centre.Find(f.code);
        char szTime[16];
        // 35460 seconds become 09:51:00.
        std::snprintf(szTime, sizeof(szTime), "%02d:%02d:%02d", f.nSecond / 3600,
                      f.nSecond / 60 % 60, f.nSecond % 60);
        pRows->push_back({{150, m_bDemo ? m_day : kFillDate},
                          {151, szTime},
                          {140, f.code},
                          {141, s != nullptr ? s->nameGb : ""},
                          {131, peer::ToGb18030(f.bSell ? "卖出" : "买入")},
                          {152, std::to_string(f.nQuantity)},
                          {154, YuanText(f.nPrice)},
                          {155, YuanText(f.nPrice * f.nQuantity)},
                          {146, f.contract},
                          {123, f.holder}});
    }
}

// --- The demo account ----------------------------------------------------------------

namespace {

// What OpenDay gives a fresh account: a sell 2% above the market, a buy 3%
// below it.
constexpr int64_t kDaySellPercent = 102, kDayBuyPercent = 97;
constexpr int kDayStart = 9 * 3600 + 31 * 60;  // the first order's time
// With four orders the times are 09:31, 09:48, 10:05 and 10:22.
constexpr int kDayEvery = 17 * 60;             // between the orders

}  // namespace

// From here on holds live in the account instead of being summed by Check, so this belongs before
// the first order. One accepted earlier was never frozen, yet its fill or cancel would give
// something back.
void DemoBook::StartDemo(const std::string& day, std::function<void(const DemoState&)> onChange) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bDemo = true;
    m_day = day;
    m_onChange = std::move(onChange);
}

bool DemoBook::Demo() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bDemo;
}

std::string DemoBook::Day() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bDemo ? m_day : kFillDate;
}

std::string DemoBook::NameOf(const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const peer::MarketSecurity* s = m_centre.Find(code);
    return s != nullptr ? s->nameGb : "";
}

DemoState DemoBook::State() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return StateLocked();
}

// Kept apart from State so that ChangedLocked can build the state while the lock is already held.
DemoState DemoBook::StateLocked() const {
    DemoState state;
    state.day = m_day;
    state.nNextContract = m_nNextContract;
    state.funds = m_centre.Customer().funds;
    state.positions = m_centre.Customer().positions;
    state.orders = m_orders;
    state.fills = m_fills;
    state.boughtToday = m_boughtToday;
    return state;
}

// Funds are copied into accounts the customer already has, matched by number and credit side;
// accounts without a match keep their figures. Positions, orders and fills are replaced whole. No
// hold is applied for the open orders, because the saved figures already have it taken off.
void DemoBook::Restore(const DemoState& state) {
    std::lock_guard<std::mutex> lock(m_lock);
    DemoCustomer& customer = *m_centre.MutableCustomer();
    for (DemoFundAccount& f : customer.funds) {
        for (const DemoFundAccount& kept : state.funds) {
            if (kept.account != f.account || kept.nCredit != f.nCredit) continue;
            f.nBalance = kept.nBalance;
            f.nAvailable = kept.nAvailable;
        }
    }
    customer.positions = state.positions;
    m_orders = state.orders;
    m_fills = state.fills;
    m_boughtToday = state.boughtToday;
    m_nNextContract = state.nNextContract;
    ChangedLocked();
}

void DemoBook::OpenDay() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pWalk == nullptr) return;
    DemoCustomer& customer = *m_centre.MutableCustomer();
    // Ordinary stocks of the walk with 200 shares to sell.
    std::vector<size_t> picks;
    for (size_t i = 0; i < customer.positions.size() && picks.size() < 4; ++i) {
        const DemoPosition& p = customer.positions[i];
        // 200 is what the half-sold order below needs: 100 sold and 100 held.
        if (p.nCredit != 0 || p.bFrozen || p.nSellable < 200) continue;
        const auto& walk = m_pWalk->Securities();
        if (std::none_of(walk.begin(), walk.end(), [&p](const peer::MarketSecurity& s) {
                return !s.bIndex && s.code == p.code && s.nMarket == p.nMarket;
            }))
            continue;
        picks.push_back(i);
    }
    int nSecond = kDayStart;
    // Appends an order without checking it or moving the account, with its price brought inside
    // the day's limits. Entry times are capped at the clock: at 09:40 the first order keeps 09:31
    // and the later ones get 09:40. The returned reference lasts until the next append, so each
    // case finishes with its order first.
    auto add = [&](const DemoPosition& p, bool bSell, int64_t nPrice,
                   int64_t nQuantity) -> BookOrder& {
        const peer::MarketSecurity& s = *m_centre.Find(p.code, p.nMarket);
        BookOrder o;
        o.contract = std::to_string(m_nNextContract++);
        o.nFunction = 202;
        o.code = p.code;
        o.holder = p.holder;
        o.nFlag = bSell ? 1 : 0;
        o.bSell = bSell;
        o.nPrice = std::clamp(nPrice, DemoCentre::LimitDown(s), DemoCentre::LimitUp(s));
        o.nQuantity = nQuantity;
        o.fund = p.fund;
        // Before the clock when the day has begun.
        o.nSecond = std::min(nSecond, std::max(m_nClock, 0));
        nSecond += kDayEvery;
        m_orders.push_back(std::move(o));
        return m_orders.back();
    };
    // Records the fill on the order and in the list only. The cases below adjust the position
    // themselves, and the funds are left as they are.
    auto filled = [&](BookOrder& o, int64_t nQuantity) {
        o.nFilled = nQuantity;
        m_fills.push_back(
            BookFill{o.contract, o.code, o.holder, o.bSell, o.nPrice, nQuantity, o.nSecond});
    };
    // The position in the list decides the kind of order, so with fewer than four picks the later
    // kinds are left out.
    for (size_t k = 0; k < picks.size(); ++k) {
        DemoPosition& p = customer.positions[picks[k]];
        const int64_t nLast = LastLocked(p.code, false);
        switch (k) {
            case 0: {  // bought this morning: in the holdings, sellable tomorrow
                filled(add(p, false, nLast, 100), 100);
                // The quantity stays, since these 100 shares count as already held; they merely
                // move from sellable to bought today.
                p.nSellable -= 100;
                m_boughtToday[{p.code, p.holder}] += 100;
                break;
            }
            case 1: {  // half sold, the rest open above the market
                BookOrder& o = add(p, true, nLast * kDaySellPercent / 100, 200);
                filled(o, 100);
                p.nQuantity -= 100;
                p.nSellable -= 100;
                // Must follow the fill, because the hold covers the unfilled rest. From 200
                // sellable, the sale takes 100 and the hold 100, leaving 0.
                HoldLocked(o, -1);
                break;
            }
            case 2:  // open below the market
                // Whole-number division rounds down: a last price of 1005 gives 974, which freezes
                // 97400 of the available funds if within the limits.
                HoldLocked(add(p, false, nLast * kDayBuyPercent / 100, 100), -1);
                break;
            default:  // cancelled
                // Nothing was held for this order, so marking it cancelled leaves nothing to give
                // back.
                add(p, true, nLast, 100).bCancelled = true;
                break;
        }
    }
    ChangedLocked();
}

// The pointer leads into the customer's own fund list, so changes through it reach the account.
DemoFundAccount* DemoBook::FundLocked(const BookOrder& order) {
    const DemoFundAccount& chosen = m_centre.FundOf(order.fund, order.nCredit);
    for (DemoFundAccount& f : m_centre.MutableCustomer()->funds)
        if (f.account == chosen.account && f.nCredit == chosen.nCredit) return &f;
    return nullptr;
}

// Acts on the unfilled rest and reads nFilled as it stands, so callers must release before a fill
// and hold after one. The balance is never touched; buys move available funds and sells move the
// sellable quantity. If the fund account or position is not found, nothing changes.
void DemoBook::HoldLocked(const BookOrder& order, int nSign) {
    const int64_t nRest = order.nQuantity - order.nFilled;
    if (!order.bSell) {
        if (DemoFundAccount* f = FundLocked(order)) f->nAvailable += nSign * order.nPrice * nRest;
        return;
    }
    for (DemoPosition& p : m_centre.MutableCustomer()->positions) {
        if (p.code != order.code || p.holder != order.holder || p.nCredit != order.nCredit)
            continue;
        p.nSellable = std::max<int64_t>(p.nSellable + nSign * nRest, 0);
        return;
    }
}

// The callback runs with m_lock held, so calling a locking method of the book from it would block
// on the same mutex. Without a callback no state is built.
void DemoBook::ChangedLocked() const {
    if (m_onChange) m_onChange(StateLocked());
}

}  // namespace tradingpeer
