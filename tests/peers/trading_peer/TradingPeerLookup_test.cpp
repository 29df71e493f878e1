// The market mode's security lookup: 178 and 1124 read through the peer's
// own request reader, against the centre's market, rules and funds, with
// the --dual and --risk scenarios.
#include "tests/peers/trading_peer/TradingPeerLookup.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/peers/trading_peer/TradingPeerTestSets.h"

namespace {

using namespace tradingpeer;
using namespace tradingpeer_test;
using LookupRows = std::vector<std::map<WORD, std::string>>;

// Loaded on first use and then shared. It is static because each request set is given a raw
// pointer to the dictionary, which must outlive it.
const PeerDict& LookupDict() {
    static PeerDict s_dict;
    if (!s_dict.pDict) {
        EXPECT_TRUE(LoadPeerDict(QIM_PEER_FIXTURES "/trading_market_dict.xml", &s_dict));
    }
    return s_dict;
}

// Writes the fields as request text and reads them back through RequestSet, as a real call would.
// It expects the function to be taken, so it suits 178 and 1124 only; an unknown code still
// passes, with empty rows.
LookupRows AskLookup(const DemoCentre& centre, const LookupScenario& scenario, uint16_t nFunction,
                     const std::vector<std::pair<WORD, std::string>>& fields) {
    std::vector<std::tuple<WORD, std::string, bool>> all;
    for (const auto& [id, value] : fields)
        all.emplace_back(id, value, false);
    RequestSet request(LookupDict().pDict.get(), nFunction,
                       RequestText(*LookupDict().pDict, nFunction, all));
    EXPECT_TRUE(request.IsOpen());
    LookupRows rows;
    EXPECT_TRUE(AnswerLookupFunction(centre, scenario, nFunction, &request, &rows));
    return rows;
}

TEST(TradingPeerLookup, MarketInformationRows) {
    const DemoCentre centre(kMarketDefaultSeed);
    LookupScenario scenario;
    // The positions come from the seed's market, so the codes are searched for by prefix instead
    // of being written down here; the last match stays.
    const DemoPosition* star = nullptr;
    const DemoPosition* main = nullptr;
    for (const DemoPosition& p : centre.Customer().positions) {
        if (p.nMarket == 1 && p.code.starts_with("688")) star = &p;
        if (p.nMarket == 1 && p.code.starts_with("60")) main = &p;
    }
    ASSERT_NE(star, nullptr);
    ASSERT_NE(main, nullptr);
    // Only the main-board code is made dual, so the STAR code below still answers a single row.
    ASSERT_TRUE(ParseLookupOption("--dual", main->code, &scenario));

    LookupRows rows = AskLookup(centre, scenario, 178, {{140, star->code}, {130, "-1"}});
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
    // Uses count because [] would add the missing field with an empty value.
    EXPECT_EQ(rows[0].count(166), 0u);

    // A repurchase code from its rule; a code nobody knows: no rows.
    rows = AskLookup(centre, scenario, 178, {{140, "204001"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][958], "3");
    // The call itself still succeeds inside AskLookup; just the rows are missing.
    EXPECT_TRUE(AskLookup(centre, scenario, 178, {{140, "999999"}}).empty());
}

TEST(TradingPeerLookup, SecurityInformationRow) {
    const DemoCentre centre(kMarketDefaultSeed);
    const DemoPosition& p = centre.Customer().positions.front();
    LookupScenario scenario;
    // CODE:FLAG without a second colon is refused before anything is stored.
    EXPECT_FALSE(ParseLookupOption("--risk", "600000:2", &scenario));
    // Only the first two colons separate, so the one inside the text has to come back with it.
    ASSERT_TRUE(ParseLookupOption("--risk", p.code + ":2:a{T}b:c", &scenario));

    LookupRows rows = AskLookup(centre, scenario, 1124, {{140, p.code}});
    ASSERT_EQ(rows.size(), 1u);
    const int64_t nFunds = centre.Customer().funds[0].nAvailable;
    // The amount is in cents, and a rest below 10 needs a zero in front: 1234505 gives 12345 and
    // 5, so "12345.05". It is put together by hand here to check YuanText independently.
    const std::string cents = std::to_string(nFunds % 100);
    EXPECT_EQ(rows[0][301],
              std::to_string(nFunds / 100) + "." + (cents.size() == 1 ? "0" : "") + cents);
    const peer::MarketSecurity& s = *centre.Find(p.code, p.nMarket);
    EXPECT_EQ(rows[0][145], DemoCentre::PriceText(s, s.nLast));
    EXPECT_EQ(rows[0][1223], "2");
    EXPECT_EQ(rows[0][149], "a{T}b:c");
    EXPECT_EQ(rows[0][1284], LookupDisclosureId(p.code));
    EXPECT_EQ(rows[0][187], std::to_string(DemoCentre::Lot(s)));
    // The days field belongs to repurchase codes, so it must be absent here, not empty.
    EXPECT_EQ(rows[0].count(1092), 0u);

    // This code has no --risk entry, so its flag stays "0" although the scenario still holds one
    // for the other code.
    rows = AskLookup(centre, scenario, 1124, {{140, "204007"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1092], "7");
    EXPECT_EQ(rows[0][1223], "0");
}

}  // namespace
