// quote_peer's push subscriptions without the process: a request data set
// written as a subscriber writes it (fields by key, no dictionary, the
// package option 0x200) reads back row by row, the answer carries only its
// return number, and the rows leave the right securities subscribed.
#include "tests/peers/quote_peer/QuotePeerSubscribe.h"

#include <gtest/gtest.h>

#include "data/ix/IXCommon.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"
#include "tests/peers/quote_peer/SubscribeRequest.h"

namespace {

using quotepeer::kSubscribeCall;

using quotepeer::SubscribeRequest;
using quotepeer::SubscribeRow;

std::string RowField(const peer::DataRow& row, const std::string& key) {
    for (const auto& [k, v] : row) {
        if (k == key) return v;
    }
    return "(none)";
}

TEST(QuotePeerSubscribe, RequestRowsReadBackByKey) {
    const std::vector<SubscribeRow> wants = {
        {"600000", 1, 1}, {"000001", 0, 1}, {"HKDCNY", 101, 0}};
    for (const bool bNul : {false, true}) {
        SCOPED_TRACE(bNul);
        std::string body = SubscribeRequest(wants);
        if (bNul) body.push_back('\0');  // as sent, with its NUL
        std::vector<peer::DataRow> rows;
        uint32_t nOpt = 0;
        ASSERT_TRUE(quotepeer::ReadRequestRows(kSubscribeCall, body, &rows, &nOpt));
        EXPECT_EQ(nOpt & 0x200, 0x200u);
        ASSERT_EQ(rows.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(RowField(rows[i], "CODE"), wants[i].code);
            EXPECT_EQ(RowField(rows[i], "SC"), std::to_string(wants[i].nMarket));
            EXPECT_EQ(RowField(rows[i], "LX"), "2");
            EXPECT_EQ(RowField(rows[i], "PkgType"), "0");
            EXPECT_EQ(RowField(rows[i], "OperType"), std::to_string(wants[i].nOperType));
            EXPECT_EQ(RowField(rows[i], "PushType"), "1");
        }
    }
    // A long list view's request: every row arrives.
    std::vector<SubscribeRow> many;
    for (int i = 0; i < 500; ++i)
        many.push_back({std::to_string(600000 + i), 1});
    std::vector<peer::DataRow> rows;
    uint32_t nOpt = 0;
    ASSERT_TRUE(quotepeer::ReadRequestRows(kSubscribeCall, SubscribeRequest(many), &rows, &nOpt));
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(RowField(rows[499], "CODE"), "600499");
    // What is no data set is refused.
    for (const std::string& bad : {std::string(), std::string("garbage"), std::string(5, '\0')})
        EXPECT_FALSE(quotepeer::ReadRequestRows(kSubscribeCall, bad, &rows, &nOpt));
    EXPECT_EQ(quotepeer::AnswerReturnNo("garbage"), quotepeer::kNoReturn);
}

TEST(QuotePeerSubscribe, AnswersCarryTheReturnNumber) {
    for (const int nReturn : {0, -3}) {
        std::string answer = quotepeer::ReturnAnswer(kSubscribeCall, quotepeer::kDefaultRequestOpt,
                                                     nReturn, nReturn == 0 ? "" : "refused");
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(quotepeer::AnswerReturnNo(answer), nReturn);
        CIXCommon ix;
        ASSERT_TRUE(ix.CreateStructToNodeRead(kSubscribeCall, answer.data(),
                                              static_cast<DWORD>(answer.size())));
        EXPECT_EQ(ix.GetRowCount(), 0u);
    }
}

TEST(QuotePeerSubscribe, RowsLeaveTheirSecuritiesSubscribed) {
    quotepeer::Subscriptions subscribed;
    const auto Row = [](const char* pszCode, const char* pszMarket, const char* pszOper) {
        return peer::DataRow{{"CODE", pszCode}, {"SC", pszMarket}, {"OperType", pszOper}};
    };
    subscribed.Take({Row("600000", "1", "1"), Row("000001", "0", "1"), Row("600036", "1", "1")});
    // A cancel, a repeat, a row of another operation and a cancel of what
    // was never subscribed.
    subscribed.Take({Row("600000", "1", "0"), Row("000001", "0", "1"), Row("300750", "0", "2"),
                     Row("000002", "0", "0")});
    EXPECT_EQ(subscribed.Keys(), (std::vector<std::string>{"000001,0", "600036,1"}));
    // The same code in another market is another security.
    subscribed.Take({Row("000001", "1", "1"), Row("000001", "0", "0")});
    EXPECT_EQ(subscribed.Keys(), (std::vector<std::string>{"000001,1", "600036,1"}));
}

}  // namespace
