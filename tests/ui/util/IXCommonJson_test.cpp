#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "data/ix/IXCommon.h"
#include "tests/ui/util/IXFixtures.h"
#include "ui/util/IXCommon.h"

namespace {

using platform::TextEncoding;

// The JSON table parsed by an independent parser; fails the test when it is
// no JSON.
rapidjson::Document Parse(const OptText& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(text);
    if (!text) return doc;
    doc.Parse(text->c_str());
    EXPECT_FALSE(doc.HasParseError()) << *text;
    return doc;
}

std::string At(const rapidjson::Value& array, rapidjson::SizeType i) {
    return array[i].IsString() ? array[i].GetString() : "<not a string>";
}

TEST(IXCommonJson, AnswerTableRoundTrip) {
    AnswerPlan plan;
    plan.fields = {{120, "acct", "A"}, {7, nullptr, "Seven"}};
    plan.rows = {{"1001", "a\r\nb"}, {"1002", ""}, {"1003", "x\\ny"}};
    plan.message = "done";
    rapidjson::Document doc = Parse(IXCommon::GetJsonStr(WriteAnswer(plan)));
    ASSERT_TRUE(doc.IsArray());
    ASSERT_EQ(doc.Size(), 6u);  // head, keys, descriptions, three rows
    const rapidjson::Value& head = doc[0];
    ASSERT_EQ(head.Size(), 5u);
    EXPECT_EQ(At(head, 0), "0");
    EXPECT_EQ(At(head, 1), "done");
    EXPECT_EQ(At(head, 2), "3");
    EXPECT_EQ(At(head, 3), "");
    EXPECT_EQ(At(head, 4), "done");
    ASSERT_EQ(doc[1].Size(), 2u);
    EXPECT_EQ(At(doc[1], 0), "acct");
    EXPECT_EQ(At(doc[1], 1), "F7");  // a field without key
    ASSERT_EQ(doc[2].Size(), 2u);
    const char* kInfo[] = {"0", "120", "A", "1", "", "0", "0", ""};
    for (rapidjson::SizeType i = 0; i < 8; ++i)
        EXPECT_EQ(At(doc[2][0], i), kInfo[i]);
    EXPECT_EQ(At(doc[3], 0), "1001");
    // Line breaks of values become "<br>", raw or escaped.
    EXPECT_EQ(At(doc[3], 1), "a<br>b");
    EXPECT_EQ(At(doc[4], 1), "");
    EXPECT_EQ(At(doc[5], 1), "x<br>y");

    // And a JSON object becomes a one-row request.
    OptText ix = IXCommon::GetIXFromJsonStr(
        "0",
        "{\"acct\": \"1001\", \"n\": 12, \"r\": 1.50, \"t\": true, \"f\": false, "
        "\"list\": [1, \"a\"], \"none\": null}");
    ASSERT_TRUE(ix);
    CReopened reopened(WithoutNul(*ix));
    ASSERT_TRUE(reopened.bOpen);
    CIXCommon& back = reopened.ix;
    struct Case {
        const char* pszKey;
        const char* pszValue;  // nullptr: empty
    } cases[] = {{"acct", "1001"},          {"n", "12"},      {"r", "1.5"}, {"t", "1"}, {"f", "0"},
                 {"list", "[  1,  \"a\"]"}, {"none", nullptr}};
    EXPECT_EQ(back.GetFieldNum(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(back.GetFieldKeyAt(static_cast<WORD>(i)), cases[i].pszKey);
        char sz[256] = {};
        const char* p = back.GetItemValueFromKey(cases[i].pszKey, sz, sizeof(sz));
        EXPECT_EQ(std::string(p ? p : ""), cases[i].pszValue ? cases[i].pszValue : "")
            << cases[i].pszKey;
    }
    // Not an object: no fields.
    OptText empty = IXCommon::GetIXFromJsonStr("0", "[1,2]");
    ASSERT_TRUE(empty);
}

// The exact text of a small table: the writer's indentation without its line
// ends, escapes, "<br>" for every form of line break, an undecodable value
// as an empty text, a field without key named by its ID, and a value cut
// to the cell size followed by short ones.
TEST(IXCommonJson, SmallTableExactText) {
    AnswerPlan plan;
    plan.fields = {{120, "acct", "A"}, {7, nullptr, "Seven"}, {9, "Note", "N"}};
    plan.rows = {{"1001", "q\"b\\s/e", "\xE4\xB8\xAD\xE6\x96\x87"},
                 {"", "t\tab", "\xB0\xA1"},
                 {"r\rn\nrn\r\n", "\\r\\n\\R\\N", "\\\\r\\\\n"},
                 {std::string(5000, 'x'), "s", "u"}};
    plan.message = "ok";
    OptText text = IXCommon::GetJsonStr(WriteAnswer(plan));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              "[  [    \"0\",    \"ok\",    \"4\",    \"\",    \"ok\"  ],"
              "  [    \"acct\",    \"F7\",    \"Note\"  ],"
              "  [    [      \"0\",      \"120\",      \"A\",      \"1\",      \"\",      \"0\",   "
              "   \"0\",      \"\"    ],"
              "    [      \"0\",      \"7\",      \"Seven\",      \"1\",      \"\",      \"0\",    "
              "  \"0\",      \"\"    ],"
              "    [      \"0\",      \"9\",      \"N\",      \"1\",      \"\",      \"0\",      "
              "\"0\",      \"\"    ]  ],"
              "  [    \"1001\",    \"q\\\"b\\\\s\\/e\",    \"\xE4\xB8\xAD\xE6\x96\x87\"  ],"
              "  [    \"\",    \"t\\tab\",    \"\"  ],"
              "  [    \"r<br>n<br>rn<br>\",    \"<br><br><br><br>\",    \"\\\\<br>\\\\<br>\"  ],"
              "  [    \"" +
                  std::string(4095, 'x') + "\",    \"s\",    \"u\"  ]]");
}

// Every cell is what GetItemValue3 reads (none as ""), in each encoding,
// whether the value is taken in place or decoded: plain values, quotes and
// slashes, escapes, UTF-8 and GBK bytes, values past the cell size and
// rows shorter than the fields.
TEST(IXCommonJson, CellsAreTheValuesRead) {
    AnswerPlan plan;
    plan.fields = {{1, "a", "A"}, {2, "b", "B"}, {3, "c", "C"}};
    plan.rows = {{"plain", "say \"hi\"/now", "\xE4\xB8\xAD"},
                 {"\xB0\xA1", "x\\y", std::string(4100, 'z')},
                 {"a|b", "", std::string(4095, 'w') + "\xE4\xB8\xAD"},
                 {"short"}};
    std::string ixText = WriteAnswer(plan);
    ASSERT_FALSE(ixText.empty());
    for (TextEncoding eEncoding : {TextEncoding::kUtf8, TextEncoding::kGbk}) {
        SCOPED_TRACE(static_cast<int>(eEncoding));
        IXCommon ix;
        ix.ReadInitIXStr("0", ixText);
        rapidjson::Document doc = Parse(IXCommon::GetJsonStrFromIXCommon(&ix, eEncoding));
        ASSERT_TRUE(doc.IsArray());
        ASSERT_EQ(doc.Size(), 3 + plan.rows.size());
        ASSERT_TRUE(ix.MoveToFirst());
        for (rapidjson::SizeType r = 0; r < plan.rows.size(); ++r) {
            const rapidjson::Value& row = doc[3 + r];
            ASSERT_EQ(row.Size(), 3u);
            for (rapidjson::SizeType f = 0; f < 3; ++f) {
                OptText value = ix.GetItemValue3(f, 0, eEncoding, 4096);
                EXPECT_EQ(At(row, f), value ? *value : "") << r << " " << f;
            }
            ix.MoveNext();
        }
    }
}

TEST(IXCommonJson, ErrorAnswerHasTheHeadAlone) {
    AnswerPlan plan;
    plan.fields = {{1, "a", "A"}};
    plan.rows = {{"x"}};
    plan.nReturn = -1;
    plan.message = "err";
    rapidjson::Document doc = Parse(IXCommon::GetJsonStr(WriteAnswer(plan)));
    ASSERT_TRUE(doc.IsArray());
    ASSERT_EQ(doc.Size(), 3u);
    const char* kHead[] = {"-1", "err", "0", "", "err"};
    for (rapidjson::SizeType i = 0; i < 5; ++i)
        EXPECT_EQ(At(doc[0], i), kHead[i]);
    EXPECT_EQ(doc[1].Size(), 0u);
    EXPECT_EQ(doc[2].Size(), 0u);
    EXPECT_FALSE(IXCommon::GetJsonStrFromIXCommon(nullptr, TextEncoding::kUtf8));
}

TEST(IXCommonJson, ClaimedRowsStopAtTheRowsHeld) {
    // The summary claims two thousand million rows; three are there.
    AnswerPlan plan;
    plan.fields = {{1, "a", "A"}};
    plan.rows = {{"1"}, {"2"}, {"3"}};
    plan.nTotal = 2000000000;
    OptText claimed = IXCommon::GetJsonStr(WriteAnswer(plan));
    rapidjson::Document doc = Parse(claimed);
    ASSERT_TRUE(doc.IsArray());
    ASSERT_EQ(doc.Size(), 6u);
    EXPECT_EQ(At(doc[0], 2), "3");
    EXPECT_EQ(At(doc[5], 0), "3");
    // The same text as the answer that claims the three rows it holds.
    plan.nTotal = 3;
    EXPECT_EQ(claimed, IXCommon::GetJsonStr(WriteAnswer(plan)));

    // A total below the rows held: the total counts.
    plan.nTotal = 2;
    doc = Parse(IXCommon::GetJsonStr(WriteAnswer(plan)));
    ASSERT_EQ(doc.Size(), 5u);
    EXPECT_EQ(At(doc[0], 2), "2");
}

TEST(IXCommonJson, JsonMixOfAnIXText) {
    OptText ix = OneRowRequest("acct", "1001", false);
    ASSERT_TRUE(ix);
    rapidjson::Document doc = Parse(IXCommon::GetJsonMIXStr(ix->substr(0, ix->size() - 1)));
    ASSERT_TRUE(doc.IsArray());
    ASSERT_GE(doc.Size(), 1u);
    ASSERT_TRUE(doc[0].IsObject());
    ASSERT_TRUE(doc[0].HasMember("acct"));
    EXPECT_STREQ(doc[0]["acct"].GetString(), "1001");
    EXPECT_FALSE(IXCommon::GetJsonMIXStr(""));
}

}  // namespace
