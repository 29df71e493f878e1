#include "trade/query/TradeQueryCatalogue.h"

#include <gtest/gtest.h>

#include "tests/trade/query/CatalogueFixture.h"

namespace {

using tradequery::BuildQueryRequest;
using tradequery::QueryIndexFromTag;
using tradequery::QueryRequest;

// Every line of the hand-written table against the catalogue: the function
// and exactly the fields it names (a holder start counts as the holder code
// and kind the data set starts with).
TEST(TradeQueryCatalogueTest, RequestsMatchTheHandWrittenTable) {
    std::vector<querytest::CatalogueCase> cases;
    std::string error;
    ASSERT_TRUE(querytest::ReadCatalogueCases(
        QIM_SOURCE_ROOT "/tests/trade/query/fixtures/query_catalogue.txt", &cases, &error))
        << error;
    ASSERT_GT(cases.size(), 150u);
    for (const querytest::CatalogueCase& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.nLine) + ": " + c.text);
        const QueryRequest r = BuildQueryRequest(c.input);
        EXPECT_EQ(r.nFunction, c.nFunction);
        std::map<int32_t, std::string> got;
        if (r.nFunction != 0) {
            for (const tradequery::QueryField& f : r.fields) {
                EXPECT_EQ(got.count(f.nField), 0u) << "field " << f.nField << " set twice";
                got[f.nField] = f.value;
            }
            if (r.beginHolder) {
                got[123] = *r.beginHolder;
                got[125] = std::to_string(r.nBeginZhlb);
            }
        }
        EXPECT_EQ(got, c.fields);
    }
}

// The page marker comes first and the page's feature id last, so a field of
// the table never overrides either.
TEST(TradeQueryCatalogueTest, MarkerFirstFeatureIdLast) {
    tradequery::QueryInput in;
    in.nIndex = 137;
    in.featureId = "MAC.77";
    const QueryRequest r = BuildQueryRequest(in);
    ASSERT_GE(r.fields.size(), 3u);
    EXPECT_EQ(r.fields.front(), (tradequery::QueryField{1207, "P"}));
    // 362 was set by the table before the page's id replaced it in place.
    EXPECT_EQ(r.Get(362), "MAC.77");
    EXPECT_EQ(r.fields[1], (tradequery::QueryField{362, "MAC.77"}));
}

TEST(TradeQueryCatalogueTest, CreditRemapping) {
    struct Case {
        JyHostType eHost;
        int32_t nTag, nTradeType;
        const char* pszBroker;
        int32_t nIndex;
        bool bZeroDates;
    } const cases[] = {
        {JyHostType::kNormal, 146, 29, "BRKB", 146, false},
        {JyHostType::kNormal, 57, 20, "", 57, false},
        {JyHostType::kCredit, 2, 2, "", 157, false},
        {JyHostType::kCredit, 3, 3, "", 109, false},
        {JyHostType::kCredit, 8, 8, "", 111, false},
        {JyHostType::kCredit, 9, 9, "", 102, false},
        {JyHostType::kCredit, 10, 10, "", 105, false},
        {JyHostType::kCredit, 11, 11, "", 121, false},
        {JyHostType::kCredit, 12, 12, "", 103, false},
        {JyHostType::kCredit, 13, 13, "", 104, false},
        {JyHostType::kCredit, 14, 14, "", 107, false},
        {JyHostType::kCredit, 15, 15, "", 108, false},
        {JyHostType::kCredit, 20, 20, "", 110, true},
        {JyHostType::kCredit, 21, 21, "", 112, true},
        {JyHostType::kCredit, 23, 23, "", 114, true},
        {JyHostType::kCredit, 22, 22, "", 22, false},
        {JyHostType::kCredit, 29, 29, "BRKB", 167, false},
        {JyHostType::kCredit, 29, 29, "BRKF", 164, false},
        {JyHostType::kCredit, 29, 29, "", 164, false},
        {JyHostType::kCredit, 30, 30, "BRKB", 165, false},
        {JyHostType::kCredit, 146, 146, "", 146, false},
        // The trade type decides, not the tag.
        {JyHostType::kCredit, 6, 20, "", 110, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nTradeType) + " " + c.pszBroker);
        bool bZero = !c.bZeroDates;
        EXPECT_EQ(QueryIndexFromTag(c.nTag, c.eHost, c.nTradeType, c.pszBroker, &bZero), c.nIndex);
        EXPECT_EQ(bZero, c.bZeroDates);
    }
}

}  // namespace
