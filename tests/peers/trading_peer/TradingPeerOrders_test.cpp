// The market mode's order-entry functions: the demo customer's generator
// against its own book and the market, the answers of 102, 1114, 110 and
// 1386 and of the security lookup's 178 and 1124 (with --dual and --risk)
// read through the peer's own request reader, and over loopback the
// functions with the scenario options (a late answer overtaken, the
// time-out, no rows, an empty field, another code).
#include "tests/peers/trading_peer/TradingPeerOrders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "tests/peers/common/TradingClient.h"
#include "tests/peers/trading_peer/TradingPeerBook.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/peers/trading_peer/TradingPeerLookup.h"
#include "tests/peers/trading_peer/TradingPeerQueries.h"
#include "tests/peers/trading_peer/TradingPeerTestSets.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TradingPeer.h"

namespace {

using namespace tradingpeer;
using namespace tradingpeer_test;
using Fields = std::vector<std::pair<WORD, std::string>>;

// A request data set of the function as a client writes it, with its NUL.
std::string RequestData(WORD wFunction, const Fields& fields) {
    // The pairs go over in the order given and with duplicates kept, so a test controls the exact
    // field sequence of the request. The third element is false for every field here.
    std::vector<std::tuple<WORD, std::string, bool>> all;
    for (const auto& [id, value] : fields)
        all.emplace_back(id, value, false);
    return RequestText(*MarketDict().pDict, wFunction, all);
}

// What one call filled in. Both members start fresh for each call, so a summary never carries a
// page or total over from an earlier request.
struct Answer {
    std::vector<Row> rows;
    Summary summary;
};

// Sends the fields through the same encode and parse path a client's request takes, then hands the
// parsed set to AnswerOrderFunction. The function must be 102, 1114, 110 or 1386, since the answer
// is expected to be true. The checks are EXPECT because a value is returned: after a failure the
// Answer may be empty, so callers assert the row count before they index a row.
Answer Ask(const DemoCentre& centre, uint16_t nFunction, const Fields& fields) {
    Answer a;
    RequestSet request(MarketDict().pDict.get(), nFunction, RequestData(nFunction, fields));
    EXPECT_TRUE(request.IsOpen());
    EXPECT_TRUE(AnswerOrderFunction(centre, nFunction, &request, &a.rows, &a.summary));
    return a;
}

// The first renminbi fund account (currency 0) with that credit flag. Without a match it falls
// back to the customer's first fund account, so the customer must have at least one. The result
// refers into the customer, which has to outlive it.
const DemoFundAccount& Account(const DemoCustomer& c, int nCredit) {
    for (const DemoFundAccount& f : c.funds)
        if (f.nCredit == nCredit && f.nCurrency == 0) return f;
    return c.funds.front();
}

// Linear search by holder code; null when the customer has no such holder, which the caller
// asserts before it reads the kind and seat. The pointer is into the customer's own list.
const DemoHolder* HolderOf(const DemoCustomer& c, const std::string& code) {
    for (const DemoHolder& h : c.holders)
        if (h.code == code) return &h;
    return nullptr;
}

// Checks the generated customer for consistency from three sides: against the market and its
// rules, against the maximum quantity (110), and against the holdings list (1114). A change to the
// generator that breaks the agreement between any two of them shows up here.
TEST(TradingPeerOrders, TheCustomerAgreesWithItsBookAndMarket) {
    // Several seeds, so that the counts and relations below are properties of the generator and
    // not of one draw.
    for (uint64_t nSeed : {kMarketDefaultSeed, uint64_t{7}, uint64_t{20261218}}) {
        SCOPED_TRACE(nSeed);
        const DemoCentre centre(nSeed);
        const DemoCustomer& c = centre.Customer();
        EXPECT_GE(c.positions.size(), 18u);
        EXPECT_LE(c.positions.size(), 22u);
        // Filled from the ordinary positions alone, so a code held in both the ordinary and the
        // credit account does not count as shared between holders.
        std::map<std::string, std::set<std::string>> holdersOfCode;
        int nBelow = 0, nFrozen = 0;
        std::set<std::string> units;
        for (const DemoPosition& p : c.positions) {
            SCOPED_TRACE(p.code);
            // Every position is a security of the centre's market, in its
            // market, with its name, under a holder of that market's kind.
            const peer::MarketSecurity* s = centre.Find(p.code, p.nMarket);
            // Fatal, since the next check reads through the pointer; the trace names the
            // position's code.
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(p.nameGb, s->nameGb);
            const DemoHolder* h = HolderOf(c, p.holder);
            ASSERT_NE(h, nullptr);
            // The holder's kind and the position's market use the same numbers, 0 for Shenzhen and
            // 1 for Shanghai, so they can be compared directly.
            EXPECT_EQ(h->nKind, p.nMarket);
            EXPECT_EQ(h->nCredit, p.nCredit);
            EXPECT_EQ(p.seat, h->seat);
            EXPECT_EQ(p.fund, Account(c, p.nCredit).account);
            const DemoRule* pRule = FindDemoRule(p.code, p.nMarket);
            ASSERT_NE(pRule, nullptr);
            EXPECT_EQ(pRule->nKind, p.nMarket);
            // Units are collected for rules with nBond of 0 or more. The check after the loop then
            // demands that the positions include securities of both units, hands and sheets.
            if (pRule->nBond >= 0) units.insert(pRule->pszUnit);
            EXPECT_GT(p.nQuantity, 0);
            EXPECT_GE(p.nSellable, 0);
            EXPECT_LE(p.nSellable, p.nQuantity);
            // Counts positions of which a part cannot be sold. The frozen one is left out because
            // it is counted on its own below; the bool adds 0 or 1.
            nBelow += p.nSellable < p.nQuantity && !p.bFrozen;
            nFrozen += p.bFrozen;
            if (p.nCredit == 0) holdersOfCode[p.code].insert(p.holder);
            // The book's sellable quantity is the maximum a sale is offered.
            const Answer sell =
                Ask(centre, 110, {{121, p.fund}, {123, p.holder}, {130, "1"}, {140, p.code}});
            ASSERT_EQ(sell.rows.size(), 1u);
            // A frozen position answers 0 here whatever its nSellable says, while the holdings row
            // below shows the frozen text for it. The two functions express the same state
            // differently.
            EXPECT_EQ(sell.rows[0].at(201), std::to_string(p.bFrozen ? 0 : p.nSellable));
            // The holdings row says the same.
            bool bListed = false;
            // One page is enough: it holds 200 rows and the customer has at most 22 positions. The
            // range is a member of the returned temporary, and binding to it keeps the whole
            // Answer alive through the loop.
            for (const Row& row : Ask(centre, 1114, {{121, p.fund}, {1207, "P"}}).rows) {
                // Code and holder together pick out the position, because one code lies under two
                // ordinary holders and matching on the code alone would compare against the wrong
                // row.
                if (row.at(140) != p.code || row.at(123) != p.holder) continue;
                bListed = true;
                EXPECT_EQ(row.at(121), p.fund);
                EXPECT_EQ(row.at(173), p.seat);
                // Row texts are GB18030, so the UTF-8 constant is converted before the comparison.
                EXPECT_EQ(row.at(201),
                          p.bFrozen ? peer::ToGb18030(kFrozenText) : std::to_string(p.nSellable));
            }
            EXPECT_TRUE(bListed);
        }
        // At least three positions are partly sellable and exactly one is frozen, so tests that
        // need such a case can find one in the generated customer.
        EXPECT_GE(nBelow, 3);
        EXPECT_EQ(nFrozen, 1);
        EXPECT_EQ(units, (std::set<std::string>{"手", "张"}));
        int nShared = 0;
        for (const auto& [code, holders] : holdersOfCode)
            nShared += holders.size() == 2;
        // Exactly one code lies under two ordinary holders, which makes the holder field matter
        // when a sellable quantity is asked for.
        EXPECT_EQ(nShared, 1);
        // The ordinary holders a collateral transfer offers: kinds 0, 1, 0
        // and 0, the counterpart account the ordinary main account.
        std::vector<int> kinds;
        // Holders of other kinds are skipped. The list is compared as a vector, so the order of
        // the holders is part of the check as well as their number.
        for (const DemoHolder& h : c.holders)
            if (h.nCredit == 0 && (h.nKind == 0 || h.nKind == 1)) kinds.push_back(h.nKind);
        EXPECT_EQ(kinds, (std::vector<int>{0, 1, 0, 0}));
        EXPECT_EQ(c.counterpart, Account(c, 0).account);
        // Funds in fen: the buying maximum is the largest whole lot the
        // available funds cover.
        for (const DemoFundAccount& f : {Account(c, 0), Account(c, 1)}) {
            // The checks below step by 100, so the first position has to be a security with a lot
            // of 100.
            const peer::MarketSecurity& s = *centre.Find(c.positions[0].code);
            const std::string price = DemoCentre::PriceText(s, s.nClose);
            const Answer buy =
                Ask(centre, 110, {{121, f.account}, {130, "0"}, {140, s.code}, {949, price}});
            ASSERT_EQ(buy.rows.size(), 1u);
            // The answer n must satisfy n × price ≤ funds < (n + 100) × price. Shares times
            // hundredths of a yuan give fen, the unit of nAvailable, so no scaling is needed. With
            // 1,000,000 fen and a close of 1050, 952 shares are covered and n is 900: 945,000 fits
            // and 1,050,000 does not.
            const int64_t n = std::stoll(buy.rows[0].at(201));
            EXPECT_EQ(n % 100, 0);
            EXPECT_LE(n * s.nClose, f.nAvailable);
            EXPECT_GT((n + 100) * s.nClose, f.nAvailable);
            // For a buying flag the public offering field and the ordinary maximum are the same
            // number.
            EXPECT_EQ(buy.rows[0].at(961), buy.rows[0].at(201));
        }
    }
}

// Ties the peer's rule table to the rule file the application ships, then checks how a code and
// market select a rule. The peer may have more rules than the file, but it must contain all of the
// file's.
TEST(TradingPeerOrders, RulesMatchTheShippedFileAndTheBoards) {
    // Every rule of the shipped file is the peer's, word for word.
    const std::string text = MarketRulesText();
    std::string shipped = ScratchDir::Read(QIM_SOURCE_ROOT "/resources/home/jycfg/scinfo2.ini");
    ASSERT_FALSE(shipped.empty());
    std::istringstream lines(shipped);
    int nRules = 0;
    for (std::string line; std::getline(lines, line);) {
        // getline leaves the carriage return of a CRLF line in place; without this step it would
        // become part of the rule text searched for.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Keeps the numbered rule lines; the count line SC_NUM does not match this prefix.
        if (!line.starts_with("SC_0")) continue;
        ++nRules;
        // The search text starts at the equals sign, so a rule may stand under another number in
        // the peer's table as long as its content is identical.
        EXPECT_NE(text.find(line.substr(line.find('='))), std::string::npos) << line;
    }
    // Without this count the loop would pass on a file in which no line matched.
    EXPECT_EQ(nRules, 16);
    // The count line is checked against the peer's own table. The line end is part of the search
    // text so that a count of 1 cannot match a text that says 16.
    EXPECT_NE(text.find("SC_NUM=" + std::to_string(DemoRules().size()) + "\r\n"),
              std::string::npos);
    // The cases cover a rule per board, a rule whose prefix is a whole code (090001 matches, its
    // neighbour 090002 does not), a code asked for in the wrong market (600000 in 0), and market
    // -1, which accepts any.
    struct Case {
        const char* pszCode;
        int nMarket;
        const char* pszPrefix;  // null: none
    } cases[] = {{"600000", 1, "60"},     {"688001", 1, "688"},   {"000001", 0, "00"},
                 {"300001", 0, "30"},     {"113601", 1, "11"},    {"128801", 0, "12"},
                 {"090001", 1, "090001"}, {"090002", 1, nullptr}, {"600000", 0, nullptr},
                 {"204001", -1, "204"}};
    for (const Case& k : cases) {
        const DemoRule* pRule = FindDemoRule(k.pszCode, k.nMarket);
        if (k.pszPrefix == nullptr) {
            EXPECT_EQ(pRule, nullptr) << k.pszCode;
        } else {
            ASSERT_NE(pRule, nullptr) << k.pszCode;
            // Compares the characters; EXPECT_EQ would compare the two pointers.
            EXPECT_STREQ(pRule->pszPrefix, k.pszPrefix);
        }
    }
}

// Recomputes the limits and the best prices from the security itself and compares the texts of the
// row, so both the arithmetic and the number of decimals are checked.
TEST(TradingPeerOrders, CodeCheckAndQuote) {
    const DemoCentre centre(kMarketDefaultSeed);
    const peer::MarketSecurity* stock = nullptr;
    const peer::MarketSecurity* growth = nullptr;
    for (const peer::MarketSecurity& s : centre.Securities()) {
        // Indexes are passed over because 102 answers no rows for them.
        if (s.bIndex) continue;
        if (stock == nullptr && s.nMarket == 1 && s.code.starts_with("60")) stock = &s;
        if (growth == nullptr && s.code.starts_with("30")) growth = &s;
    }
    ASSERT_TRUE(stock && growth);
    const peer::MarketSecurity& bond = CentreBonds()[1];
    // An empty pszMarket means field 100 is left out of the request, so that the search over any
    // market is covered beside the one over a given market. nPercent is the width of the price
    // limit: 10 for the main board stock, 20 for the growth stock and the bond.
    struct Case {
        const peer::MarketSecurity* s;
        const char* pszMarket;
        int nPercent;
        const char* pszKind;
    } cases[] = {
        {stock, "", 10, "1"}, {stock, "1", 10, "1"}, {growth, "0", 20, "0"}, {&bond, "", 20, "0"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.s->code);
        Fields fields = {{140, k.s->code}};
        if (*k.pszMarket != '\0') fields.push_back({100, k.pszMarket});
        const Answer a = Ask(centre, 102, fields);
        ASSERT_EQ(a.rows.size(), 1u);
        const Row& row = a.rows[0];
        // Adding 50 before dividing by 100 rounds half up to the hundredth. A close of 1055 at 10%
        // gives 116,050 + 50 = 116,100, so 1161 up, and 94,950 + 50 = 95,000, so 950 down.
        const int64_t nUp = (k.s->nClose * (100 + k.nPercent) + 50) / 100;
        const int64_t nDown = (k.s->nClose * (100 - k.nPercent) + 50) / 100;
        EXPECT_EQ(row.at(140), k.s->code);
        EXPECT_EQ(row.at(100), std::to_string(k.s->nMarket));
        EXPECT_EQ(row.at(125), k.pszKind);
        EXPECT_EQ(row.at(226), DemoCentre::PriceText(*k.s, nUp));
        EXPECT_EQ(row.at(227), DemoCentre::PriceText(*k.s, nDown));
        EXPECT_EQ(row.at(949), DemoCentre::PriceText(*k.s, k.s->nLast));
        EXPECT_EQ(row.at(946), DemoCentre::PriceText(*k.s, k.s->nClose));
        // No clamping is expected here, so the chosen securities need a last price at least one
        // hundredth inside both limits when the centre starts.
        EXPECT_EQ(row.at(910), DemoCentre::PriceText(*k.s, k.s->nLast - 1));
        EXPECT_EQ(row.at(930), DemoCentre::PriceText(*k.s, k.s->nLast + 1));
    }
    // Decimals by the rule: two for a stock, three for a bond.
    EXPECT_EQ(DemoCentre::PriceText(*stock, 1050), "10.50");
    // Prices are held in hundredths, so the third decimal of a bond's text is a zero that is
    // appended.
    EXPECT_EQ(DemoCentre::PriceText(bond, 10489), "104.890");
    // No rows: a code of another market, an unknown code, an index.
    for (const Fields& fields : {Fields{{140, stock->code}, {100, "0"}}, Fields{{140, "999998"}},
                                 Fields{{140, "999999"}}}) {
        EXPECT_TRUE(Ask(centre, 102, fields).rows.empty()) << fields[0].second;
    }
}

// Covers the branches of 110 in turn (buying, selling, transfer in and out), then the second
// quantity that 1386 adds. Expected values are computed from the customer's own funds and
// positions, not written down as constants.
TEST(TradingPeerOrders, MaximaByFlagPriceAndTransfer) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoCustomer& c = centre.Customer();
    const DemoFundAccount& main = Account(c, 0);
    // The expectations use nSellable as it stands and ask under the ordinary account, so this
    // position has to be an ordinary one that is not frozen.
    const DemoPosition& held = c.positions[1];
    const peer::MarketSecurity& s = *centre.Find(held.code);
    // Gives the field's text, or "none" when no row came back, so that a missing answer can be
    // told from a quantity of 0.
    auto max = [&](uint16_t nFunction, const Fields& fields, WORD wField = 201) {
        const Answer a = Ask(centre, nFunction, fields);
        return a.rows.empty() ? std::string("none") : a.rows[0].at(wField);
    };
    // Dividing by 100 and multiplying again drops the odd shares. With 1,000,000 fen and a
    // limit-up price of 1155, 865 shares become 800; at a close of 1050, 952 become 900.
    const std::string up = std::to_string(main.nAvailable / DemoCentre::LimitUp(s) / 100 * 100);
    const std::string atClose = std::to_string(main.nAvailable / s.nClose / 100 * 100);
    const std::string close = DemoCentre::PriceText(s, s.nClose);
    // A buy at a price; a market-order method or no price: the limit-up.
    EXPECT_EQ(max(110, {{121, main.account}, {130, "0"}, {140, s.code}, {949, close}}), atClose);
    // Field 166 names a market-order method, so the price of 1.000 must be ignored. Were it used,
    // the quantity would come out far larger than the limit-up price allows.
    EXPECT_EQ(
        max(110, {{121, main.account}, {130, "67"}, {140, s.code}, {949, "1.000"}, {166, "1"}}),
        up);
    EXPECT_EQ(max(110, {{121, main.account}, {130, "0"}, {140, s.code}}), up);
    // The funds field of the form is not the centre's.
    EXPECT_EQ(
        max(110,
            {{121, main.account}, {130, "0"}, {140, s.code}, {949, close}, {301, "12345678.900"}}),
        atClose);
    // Sells: the sellable quantity of the holder; an unknown code buys 0.
    for (const char* pszFlag : {"1", "68", "76", "103"}) {
        EXPECT_EQ(
            max(110, {{121, main.account}, {123, held.holder}, {130, pszFlag}, {140, held.code}}),
            std::to_string(held.nSellable))
            << pszFlag;
    }
    // Unlike 102, which answers no rows for an unknown code, 110 still answers a row with quantity
    // 0.
    EXPECT_EQ(max(110, {{121, main.account}, {130, "0"}, {140, "999998"}, {949, "10"}}), "0");

    // The collateral transfer: into the credit account from the ordinary
    // holder of 244, out of it from the credit holder.
    const DemoPosition* pCredit = nullptr;
    // Takes the first credit position, which is also the one whose holder is named in the transfer
    // out of the credit account below.
    for (const DemoPosition& p : c.positions)
        if (p.nCredit == 1 && pCredit == nullptr) pCredit = &p;
    ASSERT_NE(pCredit, nullptr);
    // The presence of field 514 turns the request into a transfer, and 166 is then the direction
    // and no longer an order method. The quantity comes from the holder in 244 because shares
    // moving into the credit account leave an ordinary holder.
    EXPECT_EQ(max(110, {{130, "74"},
                        {140, held.code},
                        {166, "0"},
                        {514, "-1"},
                        {244, held.holder},
                        {298, c.counterpart}}),
              std::to_string(held.nSellable));
    // The same request with a different account in 298: the transfer is not offered, and the
    // answer is a row with 0, not an empty set.
    EXPECT_EQ(max(110, {{130, "74"},
                        {140, held.code},
                        {166, "0"},
                        {514, "-1"},
                        {244, held.holder},
                        {298, "another"}}),
              "0");
    // In the other direction the shares leave the credit account, so the credit holder goes in 123
    // and neither 244 nor 298 is given.
    EXPECT_EQ(max(110, {{121, Account(c, 1).account},
                        {123, pCredit->holder},
                        {130, "74"},
                        {140, pCredit->code},
                        {166, "1"},
                        {514, "-1"}}),
              std::to_string(pCredit->nSellable));

    // 1386: 201 by whole lots, 211 the STAR quantity share by share.
    const DemoPosition* pStar = nullptr;
    // With no break, the last STAR position wins. The sale below names the ordinary fund account,
    // so that position has to be an ordinary one.
    for (const DemoPosition& p : c.positions)
        if (p.code.starts_with("688")) pStar = &p;
    ASSERT_NE(pStar, nullptr);
    const peer::MarketSecurity& star = *centre.Find(pStar->code);
    const std::string starClose = DemoCentre::PriceText(star, star.nClose);
    const Fields starBuy = {{121, main.account}, {130, "0"}, {140, star.code}, {949, starClose}};
    EXPECT_EQ(max(1386, starBuy), std::to_string(main.nAvailable / star.nClose / 100 * 100));
    const int64_t nShares = main.nAvailable / star.nClose;
    // 211 counts single shares but has a floor of 200. Funds for 352 shares give 300 in 201 and
    // 352 in 211; funds for 150 give 100 in 201 and 0 in 211.
    EXPECT_EQ(max(1386, starBuy, 211), std::to_string(nShares >= 200 ? nShares : 0));
    const Fields starSell = {
        {121, main.account}, {123, pStar->holder}, {130, "1"}, {140, star.code}};
    // When selling, neither lots nor the floor of 200 apply: both fields carry the sellable
    // quantity.
    EXPECT_EQ(max(1386, starSell, 211), std::to_string(pStar->nSellable));
    EXPECT_EQ(max(1386, starSell), std::to_string(pStar->nSellable));
    const Fields mainBuy = {{121, main.account}, {130, "0"}, {140, s.code}, {949, close}};
    // For a code outside the STAR board the second field repeats the first, whole lots included.
    EXPECT_EQ(max(1386, mainBuy, 211), atClose);
}

// Checks two things at once: which account a request selects from fields 121 and 123, and where a
// page starts and what it names as its successor.
TEST(TradingPeerOrders, HoldingsComeInPagesOfTheAccount) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoCustomer& c = centre.Customer();
    size_t nOrdinary = 0, nCredit = 0;
    for (const DemoPosition& p : c.positions)
        (p.nCredit == 1 ? nCredit : nOrdinary)++;
    const Answer first = Ask(centre, 1114, {{121, Account(c, 0).account}, {1207, "P"}});
    EXPECT_EQ(first.rows.size(), nOrdinary);
    // The summary gives the next row as a bare number; a client puts the "P" in front when it asks
    // for that page. A page with rows names a successor even when it was the last one.
    EXPECT_EQ(first.summary.nextPage, std::to_string(nOrdinary));
    // Starting just past the last row gives an empty page without a successor, which is what ends
    // the paging. With neither 121 nor 123 the ordinary account is used.
    const Answer after = Ask(centre, 1114, {{1207, "P" + std::to_string(nOrdinary)}});
    EXPECT_TRUE(after.rows.empty());
    EXPECT_TRUE(after.summary.nextPage.empty());
    const Answer credit = Ask(centre, 1114, {{121, Account(c, 1).account}, {1207, ""}});
    EXPECT_EQ(credit.rows.size(), nCredit);
    for (const Row& row : credit.rows)
        EXPECT_EQ(row.at(121), Account(c, 1).account);
    // The holder decides before field 121, which may hold the trading
    // stack's cached value.
    const Answer byHolder = Ask(centre, 1114, {{121, "cache-121"}, {123, c.holders[3].code}});
    EXPECT_EQ(byHolder.rows.size(), nCredit);
    // With an unknown text in 121 and no holder, nothing points to the credit account, so the
    // ordinary one answers.
    EXPECT_EQ(Ask(centre, 1114, {{121, "cache-121"}}).rows.size(), nOrdinary);
    const Answer tail = Ask(centre, 1114, {{1207, "P3"}});
    // The count is unsigned, so the subtraction needs at least three ordinary positions. Row 3 of
    // the first page must be row 0 of this one, as row numbers start at 0.
    ASSERT_EQ(tail.rows.size(), nOrdinary - 3);
    EXPECT_EQ(tail.rows[0].at(140), first.rows[3].at(140));
}

// --holding-rows: the account's positions repeated to N rows, in the same
// pages of 200.
TEST(TradingPeerOrders, HoldingRowsRepeatThePositionsInPages) {
    DemoCentre centre(kMarketDefaultSeed);
    // 450 rows make two full pages and a partial one, so both kinds of page boundary are crossed.
    centre.SetHoldingRows(450);
    const DemoCustomer& c = centre.Customer();
    std::vector<const DemoPosition*> ordinary;
    for (const DemoPosition& p : c.positions)
        if (p.nCredit == 0) ordinary.push_back(&p);
    ASSERT_FALSE(ordinary.empty());
    std::string page = "P";
    std::vector<size_t> sizes;
    std::vector<std::string> codes;
    // Five rounds are one more than the four requests expected (P, P200, P400, P450), so a
    // successor that never becomes empty fails the size check instead of looping for ever.
    for (int i = 0; i < 5; ++i) {
        const Answer a = Ask(centre, 1114, {{121, Account(c, 0).account}, {1207, page}});
        sizes.push_back(a.rows.size());
        for (const Row& row : a.rows)
            codes.push_back(row.at(140));
        if (a.summary.nextPage.empty()) break;
        page = "P" + a.summary.nextPage;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{200, 200, 50, 0}));
    ASSERT_EQ(codes.size(), 450u);
    // A step of 37 samples all three pages without checking each row. Row i must be position i
    // modulo the count: with 17 positions, row 37 is position 3.
    for (size_t i = 0; i < codes.size(); i += 37)
        EXPECT_EQ(codes[i], ordinary[i % ordinary.size()]->code) << i;
}

// Exercises ApplyRowScenario directly, without a peer: fields changed for one function, rows
// removed for another, and a function the scenario does not name.
TEST(TradingPeerOrders, RowScenarios) {
    RowScenario scenario;
    scenario.noRows = {1114};
    scenario.empty = {{102, 910}, {102, 949}};
    scenario.echoCode = {{102, "600001"}};
    std::vector<Row> rows = {{{140, "600000"}, {910, "1"}, {930, "2"}, {949, "3"}}};
    Summary summary;
    ApplyRowScenario(scenario, 102, &rows, &summary);
    // The emptied fields stay in the row with an empty text; they are not removed. Both fields
    // registered for 102 are affected and 930 keeps its value.
    EXPECT_EQ(rows[0], (Row{{140, "600001"}, {910, ""}, {930, "2"}, {949, ""}}));
    rows = {{{140, "600000"}}};
    summary.nextPage = "1";
    // Removing the rows must also clear the total and the next page, since a client that still saw
    // a successor would go on asking for pages.
    ApplyRowScenario(scenario, 1114, &rows, &summary);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(summary.nTotal, 0);
    EXPECT_TRUE(summary.nextPage.empty());
    rows = {{{140, "600000"}}};
    // 110 has no entry in the scenario, so its row passes through unchanged.
    ApplyRowScenario(scenario, 110, &rows, &summary);
    EXPECT_EQ(rows[0].at(140), "600000");
}

// Over loopback: the market mode answers the functions, and the scenario
// options change them.
class TradingPeerOrdersLoopback : public testing::Test {
protected:
    // May be called again within one test to restart the peer with other options. The old client
    // goes first, then the old peer is destroyed when the new object is assigned, and only after
    // that does the new one start. Connect runs only if the start succeeded.
    bool Start(const std::vector<std::string>& options) {
        m_pClient.reset();
        m_pPeer = std::make_unique<TradingPeer>();
        m_pClient = std::make_unique<peer::TradingClient>();
        std::vector<std::string> all = {"--market"};
        all.insert(all.end(), options.begin(), options.end());
        return m_pPeer->Start(all) && m_pClient->Connect(m_pPeer->Port());
    }
    // Writes the function number at byte 2 of an otherwise zero option block and the request text,
    // with its length, as the body. It returns the transaction number without waiting, so several
    // requests can be outstanding at once.
    uint32_t Send(uint16_t nFunction, const Fields& fields) {
        std::string option(kFunctionOption, '\0');
        peer::Put16(reinterpret_cast<uint8_t*>(option.data()) + 2, nFunction);
        const std::string text = RequestData(nFunction, fields);
        return m_pClient->Send(kFunctionCallCommand, option, WithLength(text));
    }
    // The next answer: its transaction, command, return code and rows.
    struct Got {
        uint32_t nTransId = 0;
        uint16_t nCommand = 0;
        // Stays 0 unless an error answer long enough to hold the code arrives.
        int32_t nErrorCode = 0;
        std::string errorText;
        std::vector<Row> rows;
    };
    // Reads whatever answer comes next on the connection. nFunction does not select an answer, it
    // only tells how to read the rows, so a test with requests outstanding must know the expected
    // order and compare transaction numbers.
    Got Receive(uint16_t nFunction) {
        Got got;
        peer::TradingAnswer answer;
        EXPECT_TRUE(m_pClient->Receive(&answer));
        got.nTransId = answer.header.nTransId;
        got.nCommand = answer.header.nCommand;
        const std::string& b = answer.body;
        if (got.nCommand == peer::kF14ErrorCommand) {
            // The code is a 32-bit value at byte 16 and the text runs from byte 22 to its NUL; a
            // shorter body leaves both at their defaults.
            if (b.size() > 22) {
                got.nErrorCode = static_cast<int32_t>(CallsAt32(b, 16));
                got.errorText = b.c_str() + 22;
            }
            return got;
        }
        // A body this short holds no data set, so the result has no rows and the caller's row
        // check fails.
        if (b.size() < 8) return got;
        // The answer set is looked up under the request's number plus one (102 is read as 103),
        // and it begins after the first four bytes of the body.
        const ReadAnswer set =
            ReadSet(*MarketDict().pDict, static_cast<WORD>(nFunction + 1), b.substr(4));
        EXPECT_TRUE(set.bOpen);
        got.rows = set.rows;
        return got;
    }

    // Members are destroyed in reverse order, so the client goes before the peer it is connected
    // to. Both are null until Start.
    std::unique_ptr<TradingPeer> m_pPeer;
    std::unique_ptr<peer::TradingClient> m_pClient;
};

TEST_F(TradingPeerOrdersLoopback, FunctionsAndScenarios) {
    // A second centre of the default seed, built in the test: it gives the same customer as the
    // peer's, so the expected codes and quantities can be taken from it.
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoPosition& p = centre.Customer().positions[0];
    const std::string other = centre.Customer().positions[1].code;
    ASSERT_TRUE(Start({"--late=102:400", "--timeout=1386", "--norows=1114", "--empty=110:961",
                       "--echo-code=110:" + other}));
    // The first 102 is answered late: the second overtakes it.
    const uint32_t nLate = Send(102, {{140, p.code}});
    // Sent before anything is received, so both requests are outstanding when the delayed one is
    // due. The transaction numbers then show that the order was reversed.
    const uint32_t nNext = Send(102, {{140, other}});
    Got a = Receive(102);
    EXPECT_EQ(a.nTransId, nNext);
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].at(140), other);
    a = Receive(102);
    EXPECT_EQ(a.nTransId, nLate);
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].at(140), p.code);
    // One delay per option: the next 102 comes at once, in order.
    const uint32_t nThird = Send(102, {{140, p.code}});
    EXPECT_EQ(Receive(102).nTransId, nThird);

    Send(1386, {{140, p.code}, {130, "0"}});
    a = Receive(1386);
    // A time-out reaches the client as an error answer with a code and a text, whereas the missing
    // rows of 1114 below come as an ordinary successful answer.
    EXPECT_EQ(a.nCommand, peer::kF14ErrorCommand);
    EXPECT_EQ(a.nErrorCode, kTimeOutCode);
    EXPECT_EQ(a.errorText, kTimeOutSign);

    Send(1114, {{1207, "P"}});
    a = Receive(1114);
    EXPECT_EQ(a.nCommand, kFunctionCallCommand);
    EXPECT_TRUE(a.rows.empty());

    Send(110, {{121, p.fund}, {123, p.holder}, {130, "1"}, {140, p.code}});
    a = Receive(110);
    ASSERT_EQ(a.rows.size(), 1u);
    // The scenario changes the finished row: field 140 names the other code while 201 is still the
    // sellable quantity of the code that was asked for.
    EXPECT_EQ(a.rows[0].at(140), other);
    EXPECT_EQ(a.rows[0].at(961), "");
    EXPECT_EQ(a.rows[0].at(201), std::to_string(p.nSellable));

    // The calls are journalled as they came.
    size_t nCalls = 0;
    for (const peer::JournalEntry& e : m_pPeer->Journal())
        nCalls += e.Command() == kFunctionCallCommand;
    // Three calls of 102 and one each of 1386, 1114 and 110. The delayed and the refused call
    // count too, and the filter on the command leaves out any other message.
    EXPECT_EQ(nCalls, 6u);
}

// With --fills a market buy fills at once: the day's fills (1110), the
// holdings (1114) and the funds (104) show it, and "marketstep N" steps the
// book's clock; without it 1110 is the catalogue's.
TEST_F(TradingPeerOrdersLoopback, FillsOptionFillsAndMovesTheAccount) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoPosition* p = nullptr;
    // Takes the first ordinary Shanghai position that is not frozen and not on the STAR board. An
    // existing position lets the test compare its quantity before and after the purchase.
    for (const DemoPosition& q : centre.Customer().positions) {
        if (p == nullptr && q.nCredit == 0 && !q.bFrozen && q.nMarket == 1 &&
            !q.code.starts_with("688"))
            p = &q;
    }
    ASSERT_NE(p, nullptr);
    const peer::MarketSecurity* s = centre.Find(p->code, p->nMarket);
    ASSERT_NE(s, nullptr);
    for (const bool bFills : {true, false}) {
        SCOPED_TRACE(bFills);
        ASSERT_TRUE(Start(bFills ? std::vector<std::string>{"--fills=10:00:00"}
                                 : std::vector<std::string>{}));
        // Field 166 names a market-order method and no price is sent, so the order can fill at
        // once.
        Send(202, {{123, p->holder}, {130, "0"}, {140, p->code}, {166, "4"}, {144, "100"}});
        Got a = Receive(202);
        ASSERT_EQ(a.rows.size(), 1u);
        const std::string contract = a.rows[0].at(146);
        Send(1110, {});
        a = Receive(1110);
        if (!bFills) {
            // Without the option the fills list has its fixed number of rows whatever was ordered,
            // and the account checks that follow do not apply.
            EXPECT_EQ(a.rows.size(), static_cast<size_t>(QueryRowCount(1110)));
            continue;
        }
        ASSERT_EQ(a.rows.size(), 1u);
        EXPECT_EQ(a.rows[0].at(146), contract);
        // The walk may have stepped before the order came: the fill's price.
        const int64_t nAt = PriceHundredths(a.rows[0].at(154));
        EXPECT_GE(nAt, DemoCentre::LimitDown(*s));
        EXPECT_LE(nAt, DemoCentre::LimitUp(*s));
        Send(1114, {{1207, "P"}});
        a = Receive(1114);
        bool bListed = false;
        for (const Row& row : a.rows) {
            if (row.at(140) != p->code || row.at(123) != p->holder) continue;
            bListed = true;
            // The purchase raises the quantity by 100 but leaves the sellable quantity alone:
            // shares bought today cannot be sold today.
            EXPECT_EQ(row.at(200), std::to_string(p->nQuantity + 100));
            EXPECT_EQ(row.at(201), std::to_string(p->nSellable));
        }
        EXPECT_TRUE(bListed);
        Send(104, {});
        a = Receive(104);
        ASSERT_FALSE(a.rows.empty());
        // The empty account name selects the first renminbi fund account. The funds text is in
        // yuan with two decimals, so the price parser turns it into fen.
        const int64_t nMoved = centre.FundOf("", 0).nAvailable - PriceHundredths(a.rows[0].at(301));
        // 100 shares at nAt hundredths cost nAt × 100 fen, without fees: a fill at 10.50 moves
        // 1050 × 100 = 105,000 fen.
        EXPECT_EQ(nMoved, nAt * 100);
        std::string reply;
        EXPECT_TRUE(m_pPeer->Command("marketstep 10", &reply));
        EXPECT_EQ(reply, "ok");
        // A step count of 0 is refused, while the command itself still gets a reply.
        EXPECT_TRUE(m_pPeer->Command("marketstep 0", &reply));
        EXPECT_NE(reply, "ok");
    }
}

// --demo-state: a fresh account's day of its own; the account as the last
// run left it on the same day (the position bought, the day's orders, the
// numbers counting on); the next day from the last one's positions, every
// share sellable; a broken file put aside for a fresh account.
TEST_F(TradingPeerOrdersLoopback, DemoStateKeepsTheAccountBetweenRuns) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoPosition* p = nullptr;
    for (const DemoPosition& q : centre.Customer().positions) {
        // At least 100 sellable shares are asked for in addition to the conditions of the fills
        // test.
        if (p == nullptr && q.nCredit == 0 && !q.bFrozen && q.nMarket == 1 && q.nSellable >= 100 &&
            !q.code.starts_with("688"))
            p = &q;
    }
    ASSERT_NE(p, nullptr);
    ScratchDir dir;
    const std::string path = dir / "trading-state";
    // Every start uses the same state file and differs in the day alone, so what changes between
    // two starts comes from the file and the date.
    auto start = [&](const char* pszDay) {
        return Start({"--demo-state=" + path, std::string("--date=") + pszDay, "--fills=10:00:00"});
    };
    auto orders = [&] {
        Send(1102, {});
        return Receive(1102).rows;
    };
    // Returns an empty row when the position is not listed; callers assert that it is not empty
    // before they read a field with at().
    auto holding = [&]() -> Row {
        Send(1114, {{1207, "P"}});
        for (const Row& row : Receive(1114).rows)
            if (row.at(140) == p->code && row.at(123) == p->holder) return row;
        return {};
    };
    ASSERT_TRUE(start("20260105"));
    const std::vector<Row> fresh = orders();
    ASSERT_EQ(fresh.size(), 4u);
    Send(202, {{123, p->holder}, {130, "0"}, {140, p->code}, {166, "4"}, {144, "100"}});
    Got a = Receive(202);
    ASSERT_EQ(a.rows.size(), 1u);
    // A fresh account starts with four orders of its own, so the first order placed gets number 5.
    EXPECT_EQ(a.rows[0].at(146), "5");
    const Row bought = holding();
    ASSERT_FALSE(bought.empty());

    ASSERT_TRUE(start("20260105"));
    const std::vector<Row> again = orders();
    ASSERT_EQ(again.size(), 5u);
    for (const Row& row : again)
        EXPECT_EQ(row.at(150), "20260105");
    EXPECT_EQ(again.back().at(146), "5");
    // Whole rows are compared, so the prices and profits must survive the restart along with the
    // quantity.
    EXPECT_EQ(holding(), bought);
    Send(202, {{123, p->holder}, {130, "0"}, {140, p->code}, {166, "4"}, {144, "100"}});
    a = Receive(202);
    ASSERT_EQ(a.rows.size(), 1u);
    // The numbering goes on from the stored orders; starting over would give a number already in
    // use that day.
    EXPECT_EQ(a.rows[0].at(146), "6");

    ASSERT_TRUE(start("20260106"));
    EXPECT_TRUE(orders().empty());
    const Row tomorrow = holding();
    ASSERT_FALSE(tomorrow.empty());
    // The row in bought was read after the first purchase; the extra 100 are the second one,
    // placed after the restart.
    EXPECT_EQ(tomorrow.at(200), std::to_string(std::stoll(bought.at(200)) + 100));
    // On the new day the shares bought the day before have become sellable, so both quantities
    // agree.
    EXPECT_EQ(tomorrow.at(201), tomorrow.at(200));

    // The day is cut short, so the file cannot be read as a state.
    ASSERT_TRUE(ScratchDir::Write(path, "qim-demo-state 1\nday 2026\n"));
    ASSERT_TRUE(start("20260106"));
    // Four orders again show that a fresh account was made, since the account carried over to this
    // day had none.
    EXPECT_EQ(orders().size(), 4u);
    // The unreadable file is kept byte for byte under another name and is not lost when the new
    // state is written.
    EXPECT_EQ(ScratchDir::Read(path + ".broken"), "qim-demo-state 1\nday 2026\n");
}

// --logout-after=N: the connection closes once its N-th call is answered,
// refusals and late answers counted alike; another connection starts its
// own count.
TEST_F(TradingPeerOrdersLoopback, LogoutAfterEndsTheSessionOnItsNthAnswer) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoPosition& p = centre.Customer().positions[0];
    // The options are chosen so that the three counted calls end in three ways: a normal answer, a
    // refusal and a delayed answer.
    ASSERT_TRUE(Start({"--logout-after=3", "--timeout=1386", "--late=1114:200"}));
    Send(102, {{140, p.code}});
    Got a = Receive(102);
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].at(140), p.code);
    Send(1386, {{140, p.code}, {130, "0"}});
    EXPECT_EQ(Receive(1386).nErrorCode, kTimeOutCode);
    // The third call is answered late: the answer comes, then the end.
    const uint32_t nLast = Send(1114, {{1207, "P"}});
    a = Receive(1114);
    EXPECT_EQ(a.nTransId, nLast);
    EXPECT_EQ(a.nCommand, kFunctionCallCommand);
    EXPECT_FALSE(a.rows.empty());
    EXPECT_TRUE(m_pClient->SeesEnd());

    // Only the client is replaced and the peer keeps running, so the three further answers show
    // that the count belongs to the connection.
    m_pClient = std::make_unique<peer::TradingClient>();
    ASSERT_TRUE(m_pClient->Connect(m_pPeer->Port()));
    for (int i = 0; i < 3; ++i) {
        Send(102, {{140, p.code}});
        EXPECT_EQ(Receive(102).rows.size(), 1u) << i;
    }
    EXPECT_TRUE(m_pClient->SeesEnd());
}

// "drop" cuts the connections being served (each has had an answer, so it
// is served) and counts them; a connection made after it is served, and a
// second drop counts only that one. Other lines are refused.
TEST_F(TradingPeerOrdersLoopback, DropCutsTheServedConnections) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoPosition& p = centre.Customer().positions[0];
    ASSERT_TRUE(Start({}));
    auto other = std::make_unique<peer::TradingClient>();
    ASSERT_TRUE(other->Connect(m_pPeer->Port()));
    // Swapping after each round sends one request on each connection, and the two swaps leave both
    // where they started.
    for (int i = 0; i < 2; ++i) {
        Send(102, {{140, p.code}});
        EXPECT_EQ(Receive(102).rows.size(), 1u) << i;
        std::swap(m_pClient, other);
    }
    std::string reply;
    ASSERT_TRUE(m_pPeer->Command("drop", &reply));
    EXPECT_EQ(reply, "ok 2");
    EXPECT_TRUE(m_pClient->SeesEnd());
    EXPECT_TRUE(other->SeesEnd());

    m_pClient = std::make_unique<peer::TradingClient>();
    ASSERT_TRUE(m_pClient->Connect(m_pPeer->Port()));
    Send(102, {{140, p.code}});
    EXPECT_EQ(Receive(102).rows.size(), 1u);
    ASSERT_TRUE(m_pPeer->Command("drop", &reply));
    // The two connections cut before are no longer counted.
    EXPECT_EQ(reply, "ok 1");
    EXPECT_TRUE(m_pClient->SeesEnd());
    // An argument after drop, a market step on a peer started without fills, and a word that
    // merely begins with drop. Command returns true for them because a reply came; the refusal is
    // in its text.
    for (const char* pszLine : {"drop all", "marketstep 1", "dropped"}) {
        ASSERT_TRUE(m_pPeer->Command(pszLine, &reply));
        EXPECT_EQ(reply.rfind("error", 0), 0u) << pszLine << ": " << reply;
    }
}

TEST_F(TradingPeerOrdersLoopback, BadScenarioOptionsAreRefused) {
    // Each value breaks its option in one way: a missing part, a zero where a positive number is
    // needed, an hour or month out of range, a word for a number, an empty path, or a date with
    // dashes.
    for (const char* pszOption :
         {"--late=102", "--late=102:0", "--empty=110", "--echo-code=110", "--fills=25:00:00",
          "--fills=noon", "--logout-after=0", "--logout-after=x",
          "--demo-state=", "--date=2026-01-05", "--date=20261305"}) {
        TradingPeer peer;
        // Either a failed start or a peer without a port counts as a refusal.
        EXPECT_FALSE(peer.Start({"--market", pszOption}) && peer.Port() != 0) << pszOption;
    }
}

// The rows of the security lookup's functions for a request of the fields.
std::vector<Row> AskLookup(const DemoCentre& centre, const LookupScenario& scenario,
                           uint16_t nFunction, const Fields& fields) {
    // As for the order functions, the fields pass through the request reader first; the lookup
    // scenario is handed in by the caller.
    RequestSet request(MarketDict().pDict.get(), nFunction, RequestData(nFunction, fields));
    EXPECT_TRUE(request.IsOpen());
    std::vector<Row> rows;
    EXPECT_TRUE(AnswerLookupFunction(centre, scenario, nFunction, &request, &rows));
    return rows;
}

TEST(TradingPeerLookup, MarketInformationRows) {
    const DemoCentre centre(kMarketDefaultSeed);
    LookupScenario scenario;
    const DemoPosition* star = nullptr;
    const DemoPosition* main = nullptr;
    // The last match wins for both pointers, and the two prefixes exclude each other, so star and
    // main are different codes.
    for (const DemoPosition& p : centre.Customer().positions) {
        if (p.nMarket == 1 && p.code.starts_with("688")) star = &p;
        if (p.nMarket == 1 && p.code.starts_with("60")) main = &p;
    }
    ASSERT_NE(star, nullptr);
    ASSERT_NE(main, nullptr);
    // From here on the scenario lists this code in both markets; the STAR code is not named and
    // keeps its single row.
    ASSERT_TRUE(ParseLookupOption("--dual", main->code, &scenario));

    std::vector<Row> rows = AskLookup(centre, scenario, 178, {{140, star->code}, {130, "-1"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][100], "1");
    EXPECT_EQ(rows[0][1099], "1");
    EXPECT_EQ(rows[0][1098], "range=10,ratio=2");
    EXPECT_EQ(rows[0][166], "0,1,2,10,");
    EXPECT_EQ(rows[0][1228], "2");
    EXPECT_EQ(rows[0][958], "-1");

    rows = AskLookup(centre, scenario, 178, {{140, main->code}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][100], "0");
    EXPECT_EQ(rows[1][100], "1");
    EXPECT_EQ(rows[0][141], rows[1][141]);
    // Uses count because the index operator would insert the missing field and hide its absence.
    EXPECT_EQ(rows[0].count(166), 0u);

    // A repurchase code from its rule; a code nobody knows: no rows.
    rows = AskLookup(centre, scenario, 178, {{140, "204001"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][958], "3");
    EXPECT_TRUE(AskLookup(centre, scenario, 178, {{140, "999999"}}).empty());
}

TEST(TradingPeerLookup, SecurityInformationRow) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoPosition& p = centre.Customer().positions.front();
    LookupScenario scenario;
    // The option needs three parts, code, level and text, so one without a text is refused.
    EXPECT_FALSE(ParseLookupOption("--risk", "600000:2", &scenario));
    // Only the first two colons separate; the text keeps its own colon and its braces, as the
    // check of field 149 shows.
    ASSERT_TRUE(ParseLookupOption("--risk", p.code + ":2:a{T}b:c", &scenario));

    std::vector<Row> rows = AskLookup(centre, scenario, 1124, {{140, p.code}});
    ASSERT_EQ(rows.size(), 1u);
    const int64_t nFunds = centre.Customer().funds[0].nAvailable;
    // The fen are padded to two digits: 1,234,505 fen must read 12345.05, where plain joining
    // would give 12345.5.
    const std::string cents = std::to_string(nFunds % 100);
    EXPECT_EQ(rows[0][301],
              std::to_string(nFunds / 100) + "." + (cents.size() == 1 ? "0" : "") + cents);
    const peer::MarketSecurity& s = *centre.Find(p.code, p.nMarket);
    EXPECT_EQ(rows[0][145], DemoCentre::PriceText(s, s.nLast));
    EXPECT_EQ(rows[0][1223], "2");
    EXPECT_EQ(rows[0][149], "a{T}b:c");
    EXPECT_EQ(rows[0][1284], LookupDisclosureId(p.code));
    EXPECT_EQ(rows[0][187], std::to_string(DemoCentre::Lot(s)));
    // Present for the repurchase code asked for below and absent for an ordinary security.
    EXPECT_EQ(rows[0].count(1092), 0u);

    rows = AskLookup(centre, scenario, 1124, {{140, "204007"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1092], "7");
    // The risk level was set for one code, so another code answers 0.
    EXPECT_EQ(rows[0][1223], "0");
}

// The book's rules as one table, in order on one book: each order's answer
// (a contract number or the reason of its rule), the book holding funds
// and holdings for the orders it took, the scenario's refusal and the side
// requests.
TEST(TradingPeerBook, OrdersCheckedAgainstTheAccount) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoCustomer& customer = centre.Customer();
    const DemoPosition* p = nullptr;
    for (const DemoPosition& q : customer.positions) {
        if (q.nCredit == 0 && !q.bFrozen && q.nSellable >= 100 && q.nMarket == 1 &&
            q.code.starts_with("6") && !q.code.starts_with("688") && p == nullptr)
            p = &q;
    }
    ASSERT_NE(p, nullptr);
    const peer::MarketSecurity* s = centre.Find(p->code, p->nMarket);
    ASSERT_NE(s, nullptr);
    const std::string last = DemoCentre::PriceText(*s, s->nLast);
    const std::string up = DemoCentre::PriceText(*s, DemoCentre::LimitUp(*s));
    const int64_t nFunds = centre.FundOf(p->fund, 0).nAvailable;
    // Whole lots the funds cover at the limit-up price, and one lot more.
    const int64_t nTooMany = DemoCentre::BuyMaximum(*s, nFunds, DemoCentre::LimitUp(*s)) + 100;
    // One book serves all the cases below, so an accepted order changes what the later ones meet.
    DemoBook book(centre);
    struct Case {
        const char* name;
        uint16_t nFunction;
        Fields fields;
        std::string reason;    // "" accepted
        std::string contract;  // the accepted order's number
    };
    const std::string sellable = std::to_string(p->nSellable);
    // The order matters. The refused orders come first and must leave no trace, so the first
    // accepted one is number 1. The sale of everything sellable then makes a further sale of a
    // single share fail, and a conversion (204) fails the same way although its flag 130 says 0.
    const Case cases[] = {
        {"unknown code",
         202,
         {{123, p->holder}, {130, "0"}, {140, "999999"}, {145, last}, {144, "100"}},
         "证券代码不存在",
         ""},
        {"quantity 0",
         202,
         {{123, p->holder}, {130, "0"}, {140, p->code}, {145, last}, {144, "0"}},
         "委托数量错误",
         ""},
        {"another holder",
         202,
         {{123, "X1"}, {130, "0"}, {140, p->code}, {145, last}, {144, "100"}},
         "股东代码不存在",
         ""},
        {"odd lot buy",
         202,
         {{123, p->holder}, {130, "0"}, {140, p->code}, {145, last}, {144, "150"}},
         "委托数量必须是整手",
         ""},
        {"below the limits",
         202,
         {{123, p->holder}, {130, "0"}, {140, p->code}, {145, "0.01"}, {144, "100"}},
         "委托价格超出涨跌停限制",
         ""},
        {"market order priced at the limit, beyond the funds",
         202,
         {{123, p->holder},
          {130, "0"},
          {140, p->code},
          {166, "4"},
          {144, std::to_string(nTooMany)}},
         "可用资金不足",
         ""},
        {"accepted buy",
         202,
         {{123, p->holder}, {130, "0"}, {140, p->code}, {145, up}, {144, "100"}},
         "",
         "1"},
        {"accepted sell of all",
         202,
         {{123, p->holder}, {130, "1"}, {140, p->code}, {145, last}, {144, sellable}},
         "",
         "2"},
        {"the book holds the holdings",
         202,
         {{123, p->holder}, {130, "1"}, {140, p->code}, {145, last}, {144, "1"}},
         "可用股份不足",
         ""},
        {"conversion is a sale",
         204,
         {{123, p->holder}, {130, "0"}, {140, p->code}, {145, last}, {144, "1"}},
         "可用股份不足",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestSet request(MarketDict().pDict.get(), c.nFunction,
                           RequestData(c.nFunction, c.fields));
        ASSERT_TRUE(request.IsOpen());
        std::vector<Row> rows;
        Summary summary;
        // The empty last argument means no refusals from the scenario, so every reason seen here
        // comes from the book's own checks.
        ASSERT_TRUE(book.Answer(c.nFunction, &request, &rows, &summary, {}));
        if (c.reason.empty()) {
            EXPECT_EQ(summary.nReturnNo, 0);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0][146], c.contract);
        } else {
            // A refusal is an answered call: Answer returns true, and the return number and
            // message carry the reason in place of rows.
            EXPECT_EQ(summary.nReturnNo, kRefusedNo);
            EXPECT_EQ(summary.message, peer::ToGb18030(c.reason));
            EXPECT_TRUE(rows.empty());
        }
    }
    // Only the two accepted orders are stored.
    EXPECT_EQ(book.Orders().size(), 2u);
    // The scenario's refusal and the side requests.
    const std::map<uint16_t, std::string> refusals = {{1384, "暂停交易"}};
    // Works on the same book as the table above, now with one function refused by the scenario and
    // a risk text supplied.
    const auto ask = [&](uint16_t nFunction, const Fields& fields, Summary* pSummary) {
        RequestSet request(MarketDict().pDict.get(), nFunction, RequestData(nFunction, fields));
        std::vector<Row> rows;
        EXPECT_TRUE(book.Answer(nFunction, &request, &rows, pSummary, refusals, "风险提示"));
        return rows;
    };
    Summary summary;
    EXPECT_TRUE(ask(1384, {{123, p->holder}, {140, p->code}}, &summary).empty());
    EXPECT_EQ(summary.message, peer::ToGb18030("暂停交易"));
    std::vector<Row> rows = ask(140, {{113, "1"}}, &summary);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1172], kMaintenanceRatio);
    rows = ask(198, {{391, p->code}}, &summary);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1223], "1");
    EXPECT_EQ(rows[0][149], peer::ToGb18030("风险提示"));
    // The login's suitability check (140 without 113) is not the book's.
    RequestSet login(MarketDict().pDict.get(), 140, RequestData(140, {{1217, "x"}}));
    std::vector<Row> none;
    // False with no answer given leaves the request to another handler; field 113 is what makes
    // 140 the book's.
    EXPECT_FALSE(book.Answer(140, &login, &none, &summary, {}));
}

}  // namespace
