#include "ui/util/QimJsonDataRecv.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

using platform::CValue;

// The six-element text: head, names, descriptions and three rows.
const char kSixElements[] =
    R"([[-3,"部分成功",9,"c=1","12"],["code","name","price"],[["c",1],["n",1],["p",2]],)"
    R"(["600000","浦发银行",7.5],["000001","平安银行",11.25],["300750","宁德时代",180]])";

rapidjson::Document ReadBack(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

TEST(JsonAnswerTable, UnpacksHeadNamesAndRows) {
    auto pTable = QimJsonDataRecv::unpackJsonDataRecvArray(kSixElements);
    ASSERT_TRUE(pTable);
    const QimJsonHeadInfo& head = pTable->headInfo();
    EXPECT_EQ(head.errorCode(), -3);
    EXPECT_EQ(head.errorInfo(), "部分成功");
    EXPECT_EQ(head.Num(), 9);
    EXPECT_EQ(head.cookies(), "c=1");
    EXPECT_EQ(head.pos(), 12);
    EXPECT_EQ(head.posStr(), "12");
    EXPECT_EQ(pTable->fieldNames().Count(), 3u);
    EXPECT_EQ(pTable->fieldInfos().Count(), 3u);
    ASSERT_EQ(pTable->data().Count(), 3u);

    struct Case {
        int64_t nRow;
        const char* pszField;
        std::optional<CValue> expected;
    };
    const Case cases[] = {
        {0, "code", CValue::Text("600000")}, {1, "name", CValue::Text("平安银行")},
        {1, "price", CValue::Real(11.25)},   {2, "price", CValue::Integer(180)},
        {0, "volume", std::nullopt},  // no such field
        {3, "code", std::nullopt},           {-1, "code", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pTable->getValue(c.nRow, c.pszField), c.expected) << c.nRow << " " << c.pszField;

    // The one-element form takes the entries of element 3 and ignores the rest.
    auto pOne = QimJsonDataRecv::unpackJsonDataRecv(kSixElements);
    ASSERT_TRUE(pOne);
    ASSERT_EQ(pOne->data().Count(), 3u);
    EXPECT_EQ(pOne->data().At(1), CValue::Text("浦发银行"));
    EXPECT_FALSE(pOne->getValue(0, "code"));  // a row that is no array has no columns
}

TEST(JsonAnswerTable, ShapesOfTheElements) {
    struct Case {
        const char* pszText;
        bool bRowPerElement;
        bool bTable;
        size_t nRows;
        int32_t nErrorCode;
    };
    const Case cases[] = {
        // A head of four entries leaves the head empty, names and rows set.
        {R"([[5,"x",1,"c"],["a"],[],[["1"]]])", true, true, 1, 0},
        {R"([[5,"x",1,"c",0],["a"],[],[]])", true, true, 0, 5},  // empty element 3: no rows
        {R"([[5,"x",1,"c",0],["a"],[],["1","2"]])", true, true, 1, 5},
        {R"([[5,"x",1,"c",0],["a"],[],["1","2"]])", false, true, 2, 5},
        {R"([[5,"x",1,"c",0]])", true, true, 0, 5},
        {R"([[5,"x",1,"c",0],"names",{"a":1}])", true, true, 0, 5},
        {R"([["7","x","1","c","3"]])", true, true, 0, 7},  // numbers as texts
        {"[]", true, false, 0, 0},
        {R"({"a":1})", true, false, 0, 0},
        {"", true, false, 0, 0},
        {"[[1,2", true, false, 0, 0},
        {"[1,]", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        auto pTable = c.bRowPerElement ? QimJsonDataRecv::unpackJsonDataRecvArray(c.pszText)
                                       : QimJsonDataRecv::unpackJsonDataRecv(c.pszText);
        ASSERT_EQ(pTable != nullptr, c.bTable) << c.pszText;
        if (!pTable) continue;
        EXPECT_EQ(pTable->data().Count(), c.nRows) << c.pszText;
        EXPECT_EQ(pTable->headInfo().errorCode(), c.nErrorCode) << c.pszText;
        EXPECT_TRUE(pTable->fieldNames().IsArray());
    }
}

TEST(JsonAnswerTable, WritesTheTableBackAsJson) {
    QimJsonDataRecv fresh;
    const std::string freshText = fresh.toString();
    EXPECT_EQ(freshText.find('\n'), std::string::npos);
    rapidjson::Document doc = ReadBack(freshText);
    ASSERT_TRUE(doc.IsArray());
    ASSERT_EQ(doc.Size(), 4u);
    const rapidjson::Value& head = doc[0];
    ASSERT_EQ(head.Size(), 5u);
    EXPECT_EQ(head[0].GetInt(), 0);
    EXPECT_STREQ(head[1].GetString(), "");
    EXPECT_EQ(head[2].GetInt(), 0);
    EXPECT_STREQ(head[3].GetString(), "");
    EXPECT_STREQ(head[4].GetString(), "0");
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(doc[i].IsArray() && doc[i].Empty()) << i;

    // Filled by hand: a text after a row is ignored, rows become elements.
    QimJsonDataRecv table;
    table.headInfo().setErrorCode(-1);
    table.headInfo().setErrorInfo("错误\n\"x\"");
    table.headInfo().setPos(42);
    table.AddColumn("code");
    table.AddColumn("");
    table.AddColumn("price");
    CValue row = CValue::Array();
    row.Append(CValue::Text("600000"));
    row.Append(CValue::Real(7.5));
    table.AddRowData(row);
    table.AddRowData(CValue::Text("late text"));
    table.AddRowData(CValue::Integer(3));
    table.AddRowData(row);
    doc = ReadBack(table.toString());
    ASSERT_EQ(doc.Size(), 5u);
    EXPECT_EQ(doc[0][0].GetInt(), -1);
    EXPECT_STREQ(doc[0][1].GetString(), "错误\n\"x\"");
    EXPECT_EQ(doc[0][2].GetInt(), 2);  // the rows held, not the stated count
    EXPECT_STREQ(doc[0][4].GetString(), "42");
    ASSERT_EQ(doc[1].Size(), 2u);
    EXPECT_STREQ(doc[3][0].GetString(), "600000");
    EXPECT_DOUBLE_EQ(doc[4][1].GetDouble(), 7.5);

    // It reads back as the same table.
    auto pBack = QimJsonDataRecv::unpackJsonDataRecvArray(table.toString());
    ASSERT_TRUE(pBack);
    EXPECT_EQ(pBack->getValue(1, "price"), CValue::Real(7.5));
    EXPECT_EQ(pBack->headInfo().errorInfo(), "错误\n\"x\"");

    // Where the rows go: each an element of its own, or all in one.
    struct Shape {
        const char* pszName;
        std::vector<CValue> rows;
        int nFields;
        rapidjson::Type eFirstOfElement3;
    };
    CValue dict = CValue::Dictionary();
    dict.Set("k", CValue::Integer(1));
    const Shape shapes[] = {
        {"one row, one field", {row}, 1, rapidjson::kArrayType},  // [[row]]
        {"one row, two fields", {row}, 2, rapidjson::kStringType},
        {"dictionary rows", {dict, dict}, 1, rapidjson::kObjectType},
        {"a text row", {CValue::Text("t")}, 1, rapidjson::kStringType},
    };
    for (const Shape& s : shapes) {
        QimJsonDataRecv t;
        for (int i = 0; i < s.nFields; ++i)
            t.AddColumn("f" + std::to_string(i));
        for (const CValue& r : s.rows)
            t.AddRowData(r);
        doc = ReadBack(t.toString());
        ASSERT_EQ(doc.Size(), 4u) << s.pszName;
        ASSERT_TRUE(doc[3].IsArray() && !doc[3].Empty()) << s.pszName;
        EXPECT_EQ(doc[3][0].GetType(), s.eFirstOfElement3) << s.pszName;
    }
}

}  // namespace
