// The book's fills (--fills) on its own walk, stepped by the test: limit
// orders when the walk reaches their price, market orders at once, after-hours
// orders at the close, the funds and positions after them, today's purchases
// not sellable until the next day, the day's orders and cancels following the
// book, and nothing filled without fills.
#include "tests/peers/trading_peer/TradingPeerBook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "data/ix/IXDict.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "tests/peers/trading_peer/TradingPeerCancel.h"
#include "tests/peers/trading_peer/TradingPeerTestSets.h"

namespace {

using namespace tradingpeer;
using namespace tradingpeer_test;
using Fields = std::vector<std::pair<WORD, std::string>>;
using BookRows = std::vector<std::map<WORD, std::string>>;

constexpr int kMorning = 10 * 3600;

struct BookAnswer {
    BookRows rows;
    Summary summary;
};

template <typename Answerer>
BookAnswer Ask(Answerer&& answerer, uint16_t nFunction, const Fields& fields) {
    std::vector<std::tuple<WORD, std::string, bool>> all;
    for (const auto& [id, value] : fields)
        all.emplace_back(id, value, false);
    RequestSet request(MarketDict().pDict.get(), nFunction,
                       RequestText(*MarketDict().pDict, nFunction, all));
    EXPECT_TRUE(request.IsOpen());
    BookAnswer a;
    EXPECT_TRUE(answerer(nFunction, &request, &a.rows, &a.summary));
    return a;
}

// The book's answer to an order: its contract, or "" with the refusal traced.
std::string Place(DemoBook* pBook, uint16_t nFunction, const Fields& fields) {
    const BookAnswer a =
        Ask([pBook](uint16_t n, RequestSet* pRequest, BookRows* pRows,
                    Summary* pSummary) { return pBook->Answer(n, pRequest, pRows, pSummary, {}); },
            nFunction, fields);
    EXPECT_EQ(a.summary.nReturnNo, 0) << a.summary.message;
    return a.rows.size() == 1 ? a.rows[0].at(146) : "";
}

const BookOrder* OrderOf(const std::vector<BookOrder>& orders, const std::string& contract) {
    for (const BookOrder& o : orders)
        if (o.contract == contract) return &o;
    return nullptr;
}

const DemoPosition* PositionOf(const DemoCustomer& c, const std::string& code,
                               const std::string& holder) {
    for (const DemoPosition& p : c.positions)
        if (p.code == code && p.holder == holder && p.nCredit == 0) return &p;
    return nullptr;
}

// The last price of the code in the walk after each step, from step 1.
std::vector<int64_t> WalkOf(const std::string& code, int nSteps) {
    quotepeer::MarketWalk walk(kMarketDefaultSeed, quotepeer::MarketWalk::kDefaultCount);
    std::vector<int64_t> out;
    for (int i = 0; i < nSteps; ++i) {
        walk.Step();
        for (const peer::MarketSecurity& s : walk.Securities())
            if (s.code == code && !s.bIndex) out.push_back(s.nLast);
    }
    return out;
}

class FillsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const DemoPosition& q : m_centre.Customer().positions) {
            if (m_p == nullptr && q.nCredit == 0 && !q.bFrozen && q.nSellable >= 100 &&
                q.nMarket == 1 && q.code.starts_with("6") && !q.code.starts_with("688"))
                m_p = &q;
        }
        ASSERT_NE(m_p, nullptr);
        m_s = m_centre.Find(m_p->code, m_p->nMarket);
        ASSERT_NE(m_s, nullptr);
    }
    std::string Price(int64_t n) const { return DemoCentre::PriceText(*m_s, n); }
    Fields Order(const char* pszFlag, const std::string& price, const std::string& quantity,
                 const char* pszMethod = "0") const {
        return {{123, m_p->holder}, {130, pszFlag},  {140, m_p->code},
                {145, price},       {144, quantity}, {166, pszMethod}};
    }

    const DemoCentre m_centre{kMarketDefaultSeed};
    const DemoPosition* m_p = nullptr;
    const peer::MarketSecurity* m_s = nullptr;
};

// A limit buy fills at the step where the walk first falls to its price, a
// limit sell where it first rises to its price, each at its own price, and the
// day's fills (1110) list both.
TEST_F(FillsTest, LimitOrdersFillWhenTheWalkReachesTheirPrice) {
    constexpr int kSteps = 600;
    const std::vector<int64_t> lasts = WalkOf(m_p->code, kSteps);
    ASSERT_EQ(lasts.size(), static_cast<size_t>(kSteps));
    const auto low = std::min_element(lasts.begin(), lasts.end());
    const auto high = std::max_element(lasts.begin(), lasts.end());
    ASSERT_LT(*low, m_s->nLast);
    ASSERT_GT(*high, m_s->nLast);
    struct Case {
        const char* name;
        const char* pszFlag;
        int64_t nPrice;
        int nReachedAt;  // steps until the walk reaches it
    };
    const Case cases[] = {
        {"buy", "0", *low, static_cast<int>(low - lasts.begin()) + 1},
        {"sell", "1", *high, static_cast<int>(high - lasts.begin()) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoBook book(m_centre);
        book.StartFills(kMarketDefaultSeed, kMorning);
        const std::string contract = Place(&book, 202, Order(c.pszFlag, Price(c.nPrice), "100"));
        ASSERT_FALSE(contract.empty());
        book.Step(c.nReachedAt - 1);
        EXPECT_TRUE(OrderOf(book.Orders(), contract)->Open());
        book.Step(1);
        EXPECT_EQ(book.Clock(), kMorning + c.nReachedAt);
        EXPECT_FALSE(OrderOf(book.Orders(), contract)->Open());
        ASSERT_EQ(book.Fills().size(), 1u);
        EXPECT_EQ(book.Fills()[0].nPrice, c.nPrice);
        EXPECT_EQ(book.Fills()[0].contract, contract);
        const BookAnswer fills = Ask(
            [&book](uint16_t n, RequestSet* pRequest, BookRows* pRows, Summary* pSummary) {
                return book.Answer(n, pRequest, pRows, pSummary, {});
            },
            1110, {});
        ASSERT_EQ(fills.rows.size(), 1u);
        EXPECT_EQ(fills.rows[0].at(146), contract);
        EXPECT_EQ(fills.rows[0].at(152), "100");
        EXPECT_EQ(fills.rows[0].at(154), YuanText(c.nPrice));
        EXPECT_EQ(fills.rows[0].at(155), YuanText(c.nPrice * 100));
    }
}

// A market buy fills at once at the last price: the funds fall by its cost,
// the position grows with the mean cost price, and the shares bought today
// stay unsellable until the clock passes midnight; the holdings (1114) and the
// quote (102) of the book's centre show the fill and the walk.
TEST_F(FillsTest, MarketBuyMovesFundsAndPositionsNotSellableToday) {
    DemoBook book(m_centre);
    book.StartFills(kMarketDefaultSeed, kMorning);
    const int64_t nFunds = m_centre.FundOf("", 0).nAvailable;
    const std::string contract = Place(&book, 202, Order("0", Price(m_s->nLast), "200", "4"));
    ASSERT_FALSE(contract.empty());
    EXPECT_FALSE(OrderOf(book.Orders(), contract)->Open());
    ASSERT_EQ(book.Fills().size(), 1u);
    EXPECT_EQ(book.Fills()[0].nPrice, m_s->nLast);
    const int64_t nCost = m_s->nLast * 200;
    const DemoCentre after = book.Centre();
    EXPECT_EQ(after.FundOf("", 0).nAvailable, nFunds - nCost);
    EXPECT_EQ(after.FundOf("", 0).nBalance, m_centre.FundOf("", 0).nBalance - nCost);
    const DemoPosition* p = PositionOf(after.Customer(), m_p->code, m_p->holder);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nQuantity, m_p->nQuantity + 200);
    EXPECT_EQ(p->nCost, (m_p->nCost * m_p->nQuantity + nCost + p->nQuantity / 2) / p->nQuantity);
    EXPECT_EQ(p->nSellable, m_p->nSellable);
    // Selling more than the old shares is refused today.
    const std::string more = std::to_string(m_p->nSellable + 100);
    const BookAnswer refused =
        Ask([&book](uint16_t n, RequestSet* pRequest, BookRows* pRows,
                    Summary* pSummary) { return book.Answer(n, pRequest, pRows, pSummary, {}); },
            202, Order("1", Price(m_s->nLast), more));
    EXPECT_EQ(refused.summary.nReturnNo, kRefusedNo);
    EXPECT_EQ(refused.summary.message, peer::ToGb18030("可用股份不足"));
    // The holdings and the quote of the book's centre.
    const auto centreAnswer = [&book](uint16_t n, RequestSet* pRequest, BookRows* pRows,
                                      Summary* pSummary) {
        return AnswerOrderFunction(book.Centre(), n, pRequest, pRows, pSummary);
    };
    bool bListed = false;
    for (const auto& row : Ask(centreAnswer, 1114, {}).rows) {
        if (row.at(140) != m_p->code || row.at(123) != m_p->holder) continue;
        bListed = true;
        EXPECT_EQ(row.at(200), std::to_string(m_p->nQuantity + 200));
        EXPECT_EQ(row.at(201), std::to_string(m_p->nSellable));
    }
    EXPECT_TRUE(bListed);
    book.Step(1);
    const BookAnswer quote = Ask(centreAnswer, 102, {{140, m_p->code}});
    ASSERT_EQ(quote.rows.size(), 1u);
    EXPECT_EQ(quote.rows[0].at(949), Price(WalkOf(m_p->code, 1)[0]));
    // The next trading day.
    book.Step(24 * 3600 - kMorning);
    EXPECT_EQ(book.Clock(), 1);
    const DemoCentre tomorrow = book.Centre();
    p = PositionOf(tomorrow.Customer(), m_p->code, m_p->holder);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nSellable, m_p->nSellable + 200);
    EXPECT_FALSE(Place(&book, 202, Order("1", Price(m_s->nLast), more)).empty());
}

// An after-hours order (1384) waits through continuous trading and fills at
// the first step from 15:00 at that step's last price, the close; a new
// position is opened for a code the holder had none of.
TEST_F(FillsTest, AfterHoursOrderFillsAtTheClose) {
    const peer::MarketSecurity* pNew = nullptr;
    for (const peer::MarketSecurity& s : m_centre.Securities()) {
        if (pNew == nullptr && !s.bIndex && s.nMarket == 1 && s.code.starts_with("60") &&
            PositionOf(m_centre.Customer(), s.code, m_p->holder) == nullptr)
            pNew = &s;
    }
    ASSERT_NE(pNew, nullptr);
    constexpr int kBefore = 60;  // steps from 14:59:00 to the close
    DemoBook book(m_centre);
    book.StartFills(kMarketDefaultSeed, kCloseSecond - kBefore);
    const std::string up = DemoCentre::PriceText(*pNew, DemoCentre::LimitUp(*pNew));
    const std::string contract = Place(
        &book, 1384,
        {{123, m_p->holder}, {130, "0"}, {140, pNew->code}, {145, up}, {144, "300"}, {166, "0"}});
    ASSERT_FALSE(contract.empty());
    book.Step(kBefore - 1);
    EXPECT_TRUE(OrderOf(book.Orders(), contract)->Open());
    book.Step(1);
    EXPECT_EQ(book.Clock(), kCloseSecond);
    const int64_t nClose = WalkOf(pNew->code, kBefore).back();
    ASSERT_EQ(book.Fills().size(), 1u);
    EXPECT_EQ(book.Fills()[0].nPrice, nClose);
    const DemoCentre after = book.Centre();
    EXPECT_EQ(after.FundOf("", 0).nAvailable, m_centre.FundOf("", 0).nAvailable - nClose * 300);
    const DemoPosition* p = PositionOf(after.Customer(), pNew->code, m_p->holder);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nQuantity, 300);
    EXPECT_EQ(p->nCost, nClose);
    EXPECT_EQ(p->nSellable, 0);
    // A limit order after the close waits for the next day.
    const std::string late = Place(&book, 202, Order("0", Price(DemoCentre::LimitUp(*m_s)), "100"));
    book.Step(60);
    EXPECT_TRUE(OrderOf(book.Orders(), late)->Open());
}

// The day's orders follow the book: a filled order leaves the cancel list
// (1100), shows filled in 1102 and cannot be cancelled; a cancelled one
// never fills.
TEST_F(FillsTest, DayOrdersFollowTheFills) {
    DemoBook book(m_centre);
    book.StartFills(kMarketDefaultSeed, kMorning);
    DemoDayOrders day(m_centre.Customer(), book, CancelScenario{});
    const std::string up = Price(DemoCentre::LimitUp(*m_s));
    const std::string filled = Place(&book, 202, Order("0", up, "100"));
    const std::string cancelled = Place(&book, 202, Order("0", up, "100"));
    const auto dayAnswer = [&day](uint16_t n, RequestSet* pRequest, BookRows* pRows,
                                  Summary* pSummary) {
        return day.Answer(n, pRequest, pRows, pSummary);
    };
    EXPECT_EQ(Ask(dayAnswer, 200, {{146, cancelled}}).summary.nReturnNo, 0);
    book.Step(1);
    EXPECT_FALSE(OrderOf(book.Orders(), filled)->Open());
    EXPECT_EQ(OrderOf(book.Orders(), cancelled)->nFilled, 0);
    EXPECT_EQ(book.Fills().size(), 1u);
    for (const auto& row : Ask(dayAnswer, 1100, {}).rows) {
        EXPECT_NE(row.at(146), filled);
        EXPECT_NE(row.at(146), cancelled);
    }
    bool bListed = false;
    for (const auto& row : Ask(dayAnswer, 1102, {}).rows) {
        if (row.at(146) != filled) continue;
        bListed = true;
        EXPECT_EQ(row.at(152), "100");
        EXPECT_EQ(row.at(168), peer::ToGb18030("已成交"));
    }
    EXPECT_TRUE(bListed);
    const BookAnswer again = Ask(dayAnswer, 200, {{146, filled}});
    EXPECT_EQ(again.summary.nReturnNo, kRefusedNo);
    EXPECT_EQ(again.summary.message, peer::ToGb18030("该委托已全部成交"));
}

// Without fills (the default) nothing fills, however the book is stepped:
// market and limit orders stay open, funds and positions stay as the centre
// made them, and 1110 is not the book's.
TEST_F(FillsTest, WithoutFillsNothingFills) {
    DemoBook book(m_centre);
    const std::string market = Place(&book, 202, Order("0", Price(m_s->nLast), "100", "4"));
    const std::string limit =
        Place(&book, 202, Order("0", Price(DemoCentre::LimitUp(*m_s)), "100"));
    book.Step(3600);
    EXPECT_FALSE(book.Filling());
    EXPECT_EQ(book.Clock(), -1);
    EXPECT_TRUE(OrderOf(book.Orders(), market)->Open());
    EXPECT_TRUE(OrderOf(book.Orders(), limit)->Open());
    EXPECT_TRUE(book.Fills().empty());
    const DemoCentre after = book.Centre();
    EXPECT_EQ(after.FundOf("", 0).nAvailable, m_centre.FundOf("", 0).nAvailable);
    EXPECT_EQ(PositionOf(after.Customer(), m_p->code, m_p->holder)->nQuantity, m_p->nQuantity);
    EXPECT_EQ(after.Find(m_p->code, m_p->nMarket)->nLast, m_s->nLast);
    std::vector<std::tuple<WORD, std::string, bool>> none;
    RequestSet request(MarketDict().pDict.get(), 1110,
                       RequestText(*MarketDict().pDict, 1110, none));
    BookRows rows;
    Summary summary;
    EXPECT_FALSE(book.Answer(1110, &request, &rows, &summary, {}));
}

// --- The demo account ----------------------------------------------------------------

constexpr const char* kDemoDay = "20260105";

// A book with the demo account on at 10:00 (its changes counted), and the
// walk's quote of the fixture's stock as the book sees it.
class DemoAccountTest : public FillsTest {
protected:
    void SetUp() override {
        FillsTest::SetUp();
        m_book.StartFills(kMarketDefaultSeed, kMorning);
        m_book.StartDemo(kDemoDay, [this](const DemoState& state) {
            ++m_nChanges;
            m_last = state;
        });
    }
    int64_t Last() const { return m_book.Centre().Find(m_p->code, m_p->nMarket)->nLast; }
    int64_t Available() const { return m_book.Centre().FundOf("", 0).nAvailable; }
    const DemoPosition& Position() const {
        m_after = m_book.Centre();
        return *PositionOf(m_after.Customer(), m_p->code, m_p->holder);
    }
    BookAnswer AskBook(uint16_t nFunction, const Fields& fields = {}) {
        return Ask(
            [this](uint16_t n, RequestSet* pRequest, BookRows* pRows, Summary* pSummary) {
                return m_book.Answer(n, pRequest, pRows, pSummary, {});
            },
            nFunction, fields);
    }

    DemoBook m_book{m_centre};
    int m_nChanges = 0;
    DemoState m_last;
    mutable DemoCentre m_after{kMarketDefaultSeed};
};

// At entry a buy at or above the ask fills at once at the ask, a sell at or
// below the bid at the bid, a market order at the ask or bid; every other
// limit order rests. The day's fill carries the account's day.
TEST_F(DemoAccountTest, OrdersThatMeetTheQuoteFillAtOnceAtTheQuote) {
    const int64_t nLast = Last();
    const int64_t nAsk = DemoCentre::Ask(*m_s), nBid = DemoCentre::Bid(*m_s);
    ASSERT_EQ(nAsk, nLast + 1);
    ASSERT_EQ(nBid, nLast - 1);
    struct Case {
        const char* name;
        const char* pszFlag;
        int64_t nPrice;
        const char* pszMethod;
        int64_t nAt;  // the fill's price; 0: it rests
    };
    const Case cases[] = {
        {"buy at the ask", "0", nAsk, "0", nAsk},
        {"buy above the ask", "0", nAsk + 5, "0", nAsk},
        {"buy at the last", "0", nLast, "0", 0},
        {"sell at the bid", "1", nBid, "0", nBid},
        {"sell below the bid", "1", nBid - 5, "0", nBid},
        {"sell at the last", "1", nLast, "0", 0},
        {"market buy", "0", nLast, "4", nAsk},
        {"market sell", "1", nLast, "4", nBid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoBook book(m_centre);
        book.StartFills(kMarketDefaultSeed, kMorning);
        book.StartDemo(kDemoDay, {});
        const std::string contract =
            Place(&book, 202, Order(c.pszFlag, Price(c.nPrice), "100", c.pszMethod));
        ASSERT_FALSE(contract.empty());
        EXPECT_EQ(OrderOf(book.Orders(), contract)->Open(), c.nAt == 0);
        if (c.nAt == 0) {
            EXPECT_TRUE(book.Fills().empty());
            continue;
        }
        ASSERT_EQ(book.Fills().size(), 1u);
        EXPECT_EQ(book.Fills()[0].nPrice, c.nAt);
        const BookAnswer fills = Ask(
            [&book](uint16_t n, RequestSet* pRequest, BookRows* pRows, Summary* pSummary) {
                return book.Answer(n, pRequest, pRows, pSummary, {});
            },
            1110, {});
        ASSERT_EQ(fills.rows.size(), 1u);
        EXPECT_EQ(fills.rows[0].at(150), kDemoDay);
        EXPECT_EQ(fills.rows[0].at(151), "10:00:00");
    }
}

// The account's market value is its positions at the walk's prices: a buy
// that fills adds its shares at the last price.
TEST_F(DemoAccountTest, MarketValueFollowsThePositions) {
    const int64_t nBefore = m_book.Centre().StockValue(0);
    EXPECT_GT(nBefore, 0);
    const int64_t nHeld = Position().nQuantity;
    ASSERT_FALSE(Place(&m_book, 202, Order("0", Price(DemoCentre::Ask(*m_s)), "100")).empty());
    ASSERT_EQ(Position().nQuantity, nHeld + 100);
    EXPECT_EQ(m_book.Centre().StockValue(0), nBefore + 100 * Last());
    EXPECT_EQ(m_book.Centre().StockValue(1), m_centre.StockValue(1));
}

// A resting buy takes its cost from the available funds (the balance
// stays) and a cancel gives it back; a resting sell takes its shares from
// the sellable quantity until it fills on the walk at its price, which
// moves the funds by the sale alone. Each change is handed on.
TEST_F(DemoAccountTest, RestingOrdersHoldTheirFundsAndSharesUntilFilledOrCancelled) {
    const int64_t nFunds = Available();
    const int64_t nBalance = m_centre.FundOf("", 0).nBalance;
    const int64_t nBelow = DemoCentre::LimitDown(*m_s);
    const std::string buy = Place(&m_book, 202, Order("0", Price(nBelow), "200"));
    ASSERT_FALSE(buy.empty());
    EXPECT_EQ(Available(), nFunds - nBelow * 200);
    EXPECT_EQ(m_book.Centre().FundOf("", 0).nBalance, nBalance);
    EXPECT_EQ(m_nChanges, 1);
    // What is held counts once: the next buy sees the lowered funds only.
    const int64_t nMost = DemoCentre::BuyMaximum(*m_s, Available(), nBelow);
    const std::string most = Place(&m_book, 202, Order("0", Price(nBelow), std::to_string(nMost)));
    ASSERT_FALSE(most.empty());
    const BookAnswer refused = AskBook(202, Order("0", Price(nBelow), "100"));
    EXPECT_EQ(refused.summary.message, peer::ToGb18030("可用资金不足"));
    ASSERT_TRUE(m_book.Cancel(buy));
    EXPECT_EQ(Available(), nFunds - nBelow * nMost);
    EXPECT_FALSE(m_book.Cancel(buy));
    ASSERT_TRUE(m_book.Cancel(most));
    EXPECT_EQ(Available(), nFunds);

    // A sell above the market: it rests until the walk rises to its price.
    constexpr int kSteps = 600;
    const std::vector<int64_t> lasts = WalkOf(m_p->code, kSteps);
    const auto high = std::max_element(lasts.begin(), lasts.end());
    ASSERT_GT(*high, DemoCentre::Ask(*m_s));
    const int64_t nSellable = m_p->nSellable;
    const std::string sell = Place(&m_book, 202, Order("1", Price(*high), "100"));
    ASSERT_FALSE(sell.empty());
    EXPECT_EQ(Position().nSellable, nSellable - 100);
    const int64_t nBefore = Available();
    m_book.Step(high - lasts.begin());
    EXPECT_TRUE(OrderOf(m_book.Orders(), sell)->Open());
    m_book.Step(1);
    EXPECT_FALSE(OrderOf(m_book.Orders(), sell)->Open());
    EXPECT_EQ(Available(), nBefore + *high * 100);
    EXPECT_EQ(Position().nSellable, nSellable - 100);
    EXPECT_EQ(Position().nQuantity, m_p->nQuantity - 100);
    // The state handed on is the book's.
    EXPECT_EQ(m_last.orders.size(), m_book.Orders().size());
    EXPECT_EQ(m_last.fills.size(), 1u);
    EXPECT_EQ(m_last.day, kDemoDay);
}

// A resting order fills whatever the hour: the local walk never closes.
TEST_F(DemoAccountTest, RestingOrdersFillAfterTheClose) {
    DemoBook book(m_centre);
    book.StartFills(kMarketDefaultSeed, kCloseSecond + 3600);
    book.StartDemo(kDemoDay, {});
    const std::vector<int64_t> lasts = WalkOf(m_p->code, 600);
    const auto low = std::min_element(lasts.begin(), lasts.end());
    ASSERT_LT(*low, DemoCentre::Bid(*m_s));
    const std::string contract = Place(&book, 202, Order("0", Price(*low), "100"));
    book.Step(low - lasts.begin() + 1);
    EXPECT_FALSE(OrderOf(book.Orders(), contract)->Open());
}

// A fresh account's day: orders of its own positions at the walk's prices
// numbered from 1 with their fills, what the open ones hold taken from the
// account, the day's lists dated the account's day and in order of time;
// the next order counts on from the day's last.
TEST_F(DemoAccountTest, AFreshDayHasOrdersAndFillsOfItsOwnAndNumbersOnFromThem) {
    m_book.OpenDay();
    const std::vector<BookOrder> orders = m_book.Orders();
    ASSERT_EQ(orders.size(), 4u);
    int64_t nHeld = 0;
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        const BookOrder& o = orders[i];
        EXPECT_EQ(o.contract, std::to_string(i + 1));
        const peer::MarketSecurity* s = m_centre.Find(o.code);
        ASSERT_NE(s, nullptr);
        // Near the market: within 3% (and the cent rounded off) of the walk's price.
        EXPECT_LE(std::abs(o.nPrice - s->nLast) * 100, s->nLast * 3 + 100);
        EXPECT_LE(o.nSecond, kMorning);
        if (o.Open() && !o.bSell) nHeld += o.nPrice * (o.nQuantity - o.nFilled);
    }
    EXPECT_TRUE(orders[1].Open() && orders[1].nFilled > 0);
    EXPECT_TRUE(orders[2].Open());
    EXPECT_TRUE(orders[3].bCancelled);
    EXPECT_EQ(m_book.Fills().size(), 2u);
    const DemoFundAccount& before = m_centre.FundOf("", 0);
    EXPECT_EQ(Available(), before.nAvailable - nHeld);
    const std::string next = Place(&m_book, 202, Order("0", Price(m_s->nLast), "100"));
    EXPECT_EQ(next, "5");

    DemoDayOrders day(m_centre.Customer(), m_book, CancelScenario{});
    const BookAnswer all =
        Ask([&day](uint16_t n, RequestSet* pRequest, BookRows* pRows,
                   Summary* pSummary) { return day.Answer(n, pRequest, pRows, pSummary); },
            1102, {});
    ASSERT_EQ(all.rows.size(), 5u);
    for (const auto& row : all.rows) {
        EXPECT_EQ(row.at(150), kDemoDay);
        EXPECT_FALSE(row.at(141).empty()) << row.at(140);
    }
    EXPECT_EQ(all.rows.back().at(151), "10:00:00");
}

}  // namespace
