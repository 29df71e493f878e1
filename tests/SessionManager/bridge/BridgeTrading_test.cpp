// Trading calls: the parameter text into parameters (field, text, flag) and
// the request road's checks.
#include <gtest/gtest.h>

#include "tests/SessionManager/bridge/BridgeFixture.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

using TP = SessionMgr::TradeParam;

TEST(TradeParams, PiecesBecomeParametersByTheFieldRules) {
    struct Case {
        const char* pszName;
        std::string text;
        uint16_t nFunc;
        std::vector<TP> params;
    };
    const Case cases[] = {
        {"two plain fields", "F120=5&F121=abc", 204, {{120, "5", 0}, {121, "abc", 0}}},
        {"flagged field", "F134=xyz", 204, {{134, "xyz", 1}}},
        // A credential goes protected whatever its value holds.
        {"flagged value holding =", "F134=a=b", 204, {{134, "a=b", 1}}},
        // The mobile text form's escapes are undone after the split; any
        // other "%" stays.
        {"escaped values",
         "F120=p%26w%3D1%25x&F121=%0D%0a&F122=100%&F123=%2541&F124=%41&F125=%2",
         204,
         {{120, "p&w=1%x", 0},
          {121, "\r\n", 0},
          {122, "100%", 0},
          {123, "%41", 0},
          {124, "%41", 0},
          {125, "%2", 0}}},
        {"escaped credential", "F134=p%26w%3D1%25x", 204, {{134, "p&w=1%x", 1}}},
        {"plain value holding =", "F120=a=b", 204, {}},
        {"1227 on 106", "F1227=p", 106, {{1227, "p", 1}}},
        {"1227 elsewhere", "F1227=p", 204, {{1227, "p", 0}}},
        {"digits without F", "120=x", 204, {{120, "x", 0}}},
        {"another letter", "G120=x", 204, {{0, "x", 0}}},
        {"leading &", "&F120=x", 204, {{120, "x", 0}}},
        {"flagged without =", "F134", 204, {}},
        {"empty value", "F120=", 204, {{120, "", 0}}},
        {"every flagged field",
         "F135=a&F136=b&F137=c&F158=d&F229=e&F1104=f&F1211=g",
         1,
         {{135, "a", 1},
          {136, "b", 1},
          {137, "c", 1},
          {158, "d", 1},
          {229, "e", 1},
          {1104, "f", 1},
          {1211, "g", 1}}},
        {"number cut to 16 bits", "F65656=x", 1, {{120, "x", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(SessionMgr::ParseTradeParams(c.text, c.nFunc), c.params);
    }
}

TEST_F(BridgeTest, TradingCallsTakeANumberOnlyPastTheirChecks) {
    Start("cluster 100\n");
    auto rec = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->Call5xHJob(204, "", 3, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->Call5xHCheck(100, "", 3, RecordTo(rec), 1), 0);
    EXPECT_EQ(m_bridge->LastJobIndex(), 0u);
    // No trading session open: the number is used up, nothing is kept.
    EXPECT_EQ(m_bridge->Call5xHJob(204, "F120=5", 3, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->Call5xhSSLShake(3, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->LastJobIndex(), 2u);
    EXPECT_EQ(m_bridge->PendingCount(), 0u);
}

}  // namespace
