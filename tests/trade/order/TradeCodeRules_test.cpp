// The code-to-market rules as tables: the lists and prefixes without market
// rules, the trade core's rules taking precedence where they say so, and
// the account kinds.
#include "trade/order/TradeCodeRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextConv.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "tests/support/ScratchDir.h"
#include "trade/core/QimJyCoreV2.h"

namespace {

ScStrucInfoPtr Rule(int32_t nSetcode, const std::string& prefix, int32_t nZhlb) {
    auto rule = std::make_shared<ScStrucInfo>();
    rule->setcode = nSetcode;
    rule->zqdm = prefix;
    rule->nzhlb = nZhlb;
    return rule;
}

struct DomainCase {
    const char* pszCode;
    int32_t nGiven;
    int32_t nMarket;
};

TEST(TradeCodeRules, MarketByListsPrefixesAndFirstCharacter) {
    const std::vector<ScStrucInfoPtr> none;
    const DomainCase cases[] = {
        {"600000", -1, 1},
        {"000001", -1, 0},
        {"300750", -1, 0},
        {"688001", -1, 1},
        {"204001", -1, 1},
        {"159915", -1, 2},
        {"830799", -1, 1},
        {"430047", -1, 0},
        // "120": the exact list, then the given market (0 or 1 only).
        {"120003", -1, 0},
        {"120003", 1, 0},
        {"120010", 0, 0},
        {"120010", 1, 1},
        {"120010", -1, 1},
        {"120010", 2, 1},
        // Exact codes against their prefixes.
        {"100115", -1, 0},
        {"100116", -1, 1},
        {"000696", -1, 1},
        {"000697", -1, 0},
        {"111016", -1, 0},
        {"111020", -1, 1},
        {"009704", -1, 1},
        // The given market changes nothing else.
        {"600000", 0, 1},
        {"000001", 1, 0},
        // Prefix order and the first-character rule.
        {"184001", -1, 0},
        {"181001", -1, 1},
        {"180001", -1, 2},
        {"129001", -1, 1},
        {"125001", -1, 0},
        {"102001", -1, 2},
        {"101001", -1, 0},
        {"160001", -1, 0},
        {"162001", -1, 2},
        {"080001", -1, 0},
        {"070001", -1, 2},
        {"510050", -1, 1},
        {"900901", -1, 1},
        {"870001", -1, 1},
        {"200002", -1, 0},
        {"201001", -1, 1},
        // Short, empty and odd texts; exact lists need the whole text.
        {"12", 0, 2},
        {"6", -1, 1},
        {"", -1, 1},
        {"A00001", -1, 1},
        {"0006960", -1, 0},
        {"10011", -1, 1},
    };
    for (const DomainCase& c : cases) {
        EXPECT_EQ(GetDomainFromCode(none, c.pszCode, c.nGiven), c.nMarket)
            << c.pszCode << " given " << c.nGiven;
    }
}

TEST(TradeCodeRules, MarketRulesOfTheCoreComeFirstWhereTheySay) {
    const std::vector<ScStrucInfoPtr> rules = {
        Rule(0, "600000", 0),  // a rule naming exactly the code
        Rule(0, "000696", 0), Rule(1, "00", 1), Rule(1, "120", 1), Rule(0, "10", 0),
    };
    const DomainCase cases[] = {
        // A rule with exactly the code wins over every list.
        {"600000", -1, 0},
        {"000696", -1, 0},
        // Only for that rule's market: asked for Shanghai, the list decides.
        {"000696", 1, 1},
        // A prefix rule comes after the exact lists...
        {"000001", -1, 1},
        {"100009", -1, 1},
        {"100115", -1, 0},
        // ...and before the given-market test and the prefixes.
        {"120010", -1, 1},
        {"100200", -1, 0},
        // A rule of another market than the given one is not consulted.
        {"120010", 0, 0},
        {"000001", 0, 0},
    };
    for (const DomainCase& c : cases) {
        EXPECT_EQ(GetDomainFromCode(rules, c.pszCode, c.nGiven), c.nMarket)
            << c.pszCode << " given " << c.nGiven;
    }
}

TEST(TradeCodeRules, AccountKinds) {
    const std::vector<ScStrucInfoPtr> none;
    const std::vector<ScStrucInfoPtr> rules = {Rule(1, "60", 5), Rule(0, "00", 0)};
    struct Case {
        const std::vector<ScStrucInfoPtr>* pRules;
        const char* pszCode;
        int32_t nGiven;
        int16_t nZhlb;
    } cases[] = {
        {&none, "900901", 1, kZhlbShB},
        {&none, "900901", -1, kZhlbShB},
        {&none, "200002", 0, kZhlbSzB},
        {&none, "420001", -1, kZhlbGzHkd},
        {&none, "410001", -1, kZhlbGzUsd},
        {&none, "400001", -1, kZhlbGzRmb},
        {&none, "430047", -1, kZhlbGzRmb},
        {&none, "870001", -1, kZhlbGzRmb},
        {&none, "830799", -1, kZhlbGzRmb},
        {&none, "880001", -1, kZhlbGzRmb},
        {&none, "810001", -1, kZhlbShA},
        {&none, "159915", -1, kZhlbNone},
        {&none, "600000", -1, kZhlbShA},
        {&none, "000001", -1, kZhlbSzA},
        {&none, "300750", 0, kZhlbSzA},
        {&none, "", -1, kZhlbShA},
        {&none, "4", -1, kZhlbGzRmb},
        // A rule for (code, market) gives its kind; on another market the
        // code's own market decides.
        {&rules, "600000", 1, 5},
        {&rules, "600000", -1, 5},
        {&rules, "600000", 0, kZhlbShA},
        {&rules, "000001", 0, kZhlbSzA},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetScNoZS_FromCode(*c.pRules, c.pszCode, c.nGiven), c.nZhlb)
            << c.pszCode << " given " << c.nGiven;
    }
}

TEST(TradeCodeRules, ShippedRulesPlaceTheLocalMarket) {
    std::string text;
    std::vector<ScStrucInfoPtr> rules;
    ASSERT_TRUE(
        platform::DecodeText(ScratchDir::Read(QIM_SOURCE_ROOT "/resources/home/jycfg/scinfo2.ini"),
                             platform::TextEncoding::kGb18030, &text));
    ASSERT_TRUE(QimJyCoreV2::ParseSCinfo(text, &rules));
    const quotepeer::MarketWalk market(quotepeer::MarketWalk::kDefaultSeed,
                                       quotepeer::MarketWalk::kDefaultCount);
    size_t nChecked = 0;
    for (const quotepeer::MarketSecurity& s : market.Securities()) {
        if (s.bIndex) continue;
        SCOPED_TRACE(s.code);
        EXPECT_EQ(GetDomainFromCode(rules, s.code, -1), s.nMarket);
        EXPECT_EQ(GetDomainFromCode(rules, s.code, s.nMarket), s.nMarket);
        EXPECT_EQ(GetScNoZS_FromCode(rules, s.code, s.nMarket),
                  s.nMarket == 1 ? kZhlbShA : kZhlbSzA);
        ++nChecked;
    }
    EXPECT_GT(nChecked, 100u);
}

}  // namespace
