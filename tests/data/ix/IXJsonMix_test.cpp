#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/str/ClibStr.h"
#include "data/ix/IXCommon.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "tests/data/ix/IXFormFixtures.h"
#include "tests/support/IconvOracle.h"

namespace {

// As the writer puts it: members with a blank after the colon.
const char kRequestExample[] =
    R"([{"@PRONAME": "1122","code": "A1","qty": "5","@FIELDSEQ": ["code","qty"]},)"
    R"({"@PRONAME": "1122","code": "A2","qty": "7","@FIELDSEQ": ["code","qty"]}])";
const char kAnswerExample[] = R"([[0,"ok",2,"",""],["code","qty"],[],["A1","5"],["A2","7"]])";

std::string SaveJson(CIXCommon& ix, bool bRequest, const char* pszName) {
    TClibStr str;
    if (!ix.SaveToJSONMIX(bRequest, pszName, str)) return "<failed>";
    return str.Str();
}

bool LoadJson(CIXCommon& ix, bool bRequest, const std::string& text, const char* pszName = "9") {
    return ix.LoadFromJSONMIX(bRequest, pszName, text.data(), static_cast<DWORD>(text.size()));
}

TEST(IXJsonMix, WorkedExampleIsWrittenInBothForms) {
    CIXCommon request;
    ASSERT_TRUE(BuildRequest(request, "1122", {"code", "qty"}, {{"A1", "5"}, {"A2", "7"}}));
    EXPECT_EQ(SaveJson(request, true, "1122"), kRequestExample);

    CIXCommon answer;
    ASSERT_TRUE(BuildAnswer(answer, "1122", {"code", "qty"}, {{"A1", "5"}, {"A2", "7"}}, 0, "ok"));
    EXPECT_EQ(SaveJson(answer, false, nullptr), kAnswerExample);
}

TEST(IXJsonMix, WorkedExampleIsReadInBothForms) {
    CIXCommon request;
    ASSERT_TRUE(
        LoadJson(request, true,
                 R"([{"@PRONAME":"1122","code":"A1","qty":"5","@FIELDSEQ":["code","qty"]},)"
                 R"({"@PRONAME":"1122","code":"A2","qty":"7","@FIELDSEQ":["code","qty"]}])"));
    EXPECT_EQ(std::string(request.GetStructName()), "1122");
    EXPECT_EQ(request.GetStyle() & IXSTYLE_MODEMASK, DWORD{IXSTYLE_READ});
    EXPECT_EQ(KeysOf(request), (std::vector<std::string>{"code", "qty"}));
    EXPECT_EQ(RowsOf(request), (Rows{{"A1", "5"}, {"A2", "7"}}));
    // And written again as it came.
    EXPECT_EQ(SaveJson(request, true, "1122"), kRequestExample);

    CIXCommon answer;
    ASSERT_TRUE(LoadJson(answer, false, kAnswerExample, "1122"));
    EXPECT_EQ(KeysOf(answer), (std::vector<std::string>{"code", "qty"}));
    EXPECT_EQ(RowsOf(answer), (Rows{{"A1", "5"}, {"A2", "7"}}));
    EXPECT_EQ(SummaryOf(answer), (Summary{0, "ok", 2, "", ""}));
    EXPECT_EQ(SaveJson(answer, false, nullptr), kAnswerExample);
}

TEST(IXJsonMix, RequestFieldsComeFromInfosSequenceOrFirstRow) {
    struct Case {
        const char* pszText;
        std::vector<std::string> keys;
        Rows rows;
        const char* pszName;
    } cases[] = {
        // Neither member: the first row's members, "@PRONAME" among them,
        // which stays empty because such members are never values.
        {R"([{"@PRONAME":"77","a":"1","b":"2"},{"b":"3"}])",
         {"@PRONAME", "a", "b"},
         {{"", "1", "2"}, {"", "", "3"}},
         "77"},
        // A name that is no string is ignored.
        {R"([{"@PRONAME":5,"@FIELDSEQ":["x"],"x":"v"}])", {"x"}, {{"v"}}, "dflt"},
        // "@FIELDSEQ" names the fields and their order.
        {R"([{"y":"2","x":"1","@FIELDSEQ":["x","y"]}])", {"x", "y"}, {{"1", "2"}}, "dflt"},
        // Member names are compared without regard to case.
        {R"([{"@fieldseq":["x"],"x":"1","@ProName":"q"}])",
         {"@fieldseq", "x", "@ProName"},
         {{"", "1", ""}},
         "dflt"},
        // An empty array: a closed request without fields and rows.
        {"[]", {}, {}, "dflt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CIXCommon ix;
        ASSERT_TRUE(LoadJson(ix, true, c.pszText, "dflt"));
        EXPECT_EQ(std::string(ix.GetStructName()), c.pszName);
        EXPECT_EQ(KeysOf(ix), c.keys);
        EXPECT_EQ(RowsOf(ix), c.rows);
    }
}

TEST(IXJsonMix, FieldInfosCarryTheirEightItems) {
    const char kText[] =
        R"([{"@FIELDINFO":[[12,"code","abcdefghijklmnopqrstuvwxy",10,2,300,1,1,99],)"
        R"([null,null,"q"]],"@FIELDSEQ":["a","qty"],"code":"A1","qty":"5"}])";
    CIXCommon ix;
    ASSERT_TRUE(LoadJson(ix, true, kText));
    ASSERT_TRUE(ix.GetPkgOpt() & IXPKGOPT_FIELDINFOS);
    EXPECT_EQ(KeysOf(ix), (std::vector<std::string>{"code", "qty"}));
    EXPECT_EQ(IDsOf(ix), (std::vector<int>{12, 2}));
    const IXFieldInfo* pInfo = ix.GetFieldInfoAt(0);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_STREQ(pInfo->m_szCaption, "abcdefghijklmnopqrst");  // 20 bytes kept
    EXPECT_EQ(pInfo->m_cDataType, 10);
    EXPECT_EQ(pInfo->m_cDisplay, 2);
    EXPECT_EQ(static_cast<int>(pInfo->m_wWidth), 44);  // 300 as its low byte
    EXPECT_EQ(pInfo->m_cHidden, 1);
    EXPECT_EQ(pInfo->m_cCache, 1);
    EXPECT_STREQ(ix.GetFieldInfoAt(1)->m_szCaption, "q");
    EXPECT_EQ(RowsOf(ix), (Rows{{"A1", "5"}}));

    // Written back with the descriptions on every row object.
    std::string text = SaveJson(ix, true, nullptr);
    EXPECT_NE(text.find(R"("@FIELDINFO": [[12,"code","abcdefghijklmnopqrst",10,2,44,1,1],)"
                        R"([2,"qty","q",0,0,0,0,0]])"),
              std::string::npos)
        << text;
}

TEST(IXJsonMix, AnswerKeysFromInfosWhenTheKeyArrayIsEmpty) {
    CIXCommon ix;
    ASSERT_TRUE(LoadJson(ix, false, R"([[0],[],[[5,"k5"],[6,"k6"]],["a","b"]])"));
    EXPECT_EQ(KeysOf(ix), (std::vector<std::string>{"k5", "k6"}));
    EXPECT_EQ(IDsOf(ix), (std::vector<int>{5, 6}));
    EXPECT_EQ(RowsOf(ix), (Rows{{"a", "b"}}));
    // Keys beyond the key array read as the null text.
    CIXCommon short_keys;
    ASSERT_TRUE(LoadJson(short_keys, false, R"([[0],["x"],[[5],[6]]])"));
    EXPECT_EQ(KeysOf(short_keys), (std::vector<std::string>{"x", "<null>"}));
}

TEST(IXJsonMix, AnswerHeaderDefaults) {
    struct Case {
        const char* pszText;
        Summary summary;
    } cases[] = {
        {R"([[3,"fine"]])", {3, "fine", 0, "", ""}},
        {R"([[0]])", {0, G("处理成功"), 0, "", ""}},
        {R"([[-4,null,7,"1=a","12"]])", {-4, G("未知错误"), 7, "1=a", "P12"}},
        {R"([[]])", {-1, G("未知错误"), 0, "", ""}},
        {"[]", {-1, G("未知错误"), 0, "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CIXCommon ix;
        ASSERT_TRUE(LoadJson(ix, false, c.pszText));
        EXPECT_EQ(SummaryOf(ix), c.summary);
        EXPECT_EQ(ix.GetFieldNum(), 0);
        EXPECT_TRUE(RowsOf(ix).empty());
    }
}

TEST(IXJsonMix, AnswerWriterHeader) {
    struct Case {
        int nReturnNo;
        const char* pszMessage;
        const char* pszNextPage;
        std::string header;
    } cases[] = {
        {-3, "", nullptr, "[[-3,\"" + G("未知错误") + "\",0,\"c=1\",\"\"],"},
        {0, "ok", "12", R"([[0,"ok",0,"c=1","12"],)"},
        {0, "ok", "", R"([[0,"ok",0,"c=1",""],)"},
    };
    for (const auto& c : cases) {
        CIXCommon ix;
        ASSERT_TRUE(
            BuildAnswer(ix, "1", {"k"}, {}, c.nReturnNo, c.pszMessage, "c=1", c.pszNextPage));
        std::string text = SaveJson(ix, false, nullptr);
        EXPECT_EQ(text.rfind(c.header, 0), 0U) << text;
        // No rows: only the header, the keys and the descriptions.
        EXPECT_EQ(text.substr(text.find("],") + 2), R"(["k"],[]])");
    }
    // A stored identifier without the "P" marker stays whole.
    const char kQ[] = "IX,SPEC=2850,STRUCT=1\r\n0|ok|0||Q12|\r\n1,k|\r\n";
    Received received(kQ);
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToNodeRead("1", received.Data(), received.Size()));
    EXPECT_EQ(SaveJson(ix, false, nullptr), R"([[0,"ok",0,"","Q12"],["k"],[]])");
}

TEST(IXJsonMix, RowCountIsTheRowsNotTheTotal) {
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB22));
    ASSERT_TRUE(ix.AddField("k"));
    ASSERT_TRUE(ix.AddItemValue("a"));
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.SetReturn3(0, "ok", 99, nullptr, 0, nullptr));
    std::string text = SaveJson(ix, false, nullptr);
    EXPECT_EQ(text.rfind(R"([[0,"ok",1,)", 0), 0U) << text;
}

TEST(IXJsonMix, FieldsWithoutKeysGoByNumber) {
    // Without keys, or with an empty key, a field goes by its number, so
    // that its values come back: both with and without the keys option.
    for (DWORD dwPkgOpt : {0x912, 0xB12}) {
        CIXCommon ix;
        ASSERT_TRUE(ix.CreateStructAs("5", nullptr, 0, 0, 0x12, dwPkgOpt));
        ASSERT_TRUE(ix.SetItemValue(WORD{7}, "x"));
        ASSERT_TRUE(ix.AddEOL());
        ASSERT_TRUE(ix.SetEOR());
        std::string text = SaveJson(ix, true, nullptr);
        EXPECT_EQ(text, R"([{"7": "x","@FIELDSEQ": ["7"]}])");
        CIXCommon back;
        ASSERT_TRUE(LoadJson(back, true, text));
        EXPECT_EQ(IDsOf(back), (std::vector<int>{7}));
        EXPECT_EQ(RowsOf(back), (Rows{{"x"}}));
    }
}

TEST(IXJsonMix, BufferWriterNeedsRoomForTheTerminator) {
    CIXCommon ix;
    ASSERT_TRUE(BuildAnswer(ix, "1122", {"code", "qty"}, {{"A1", "5"}, {"A2", "7"}}, 0, "ok"));
    const DWORD dwLength = sizeof(kAnswerExample) - 1;
    std::vector<char> buffer(dwLength + 1, 'x');
    IXTraceCapture trace;
    DWORD dwSize = dwLength;
    EXPECT_FALSE(ix.SaveToJSONMIX(false, nullptr, buffer.data(), &dwSize));
    EXPECT_TRUE(trace.Saw("CIXCommon::SaveToJSONMIX:缓冲区不足"));
    dwSize = dwLength + 1;
    ASSERT_TRUE(ix.SaveToJSONMIX(false, nullptr, buffer.data(), &dwSize));
    EXPECT_EQ(dwSize, dwLength);
    EXPECT_STREQ(buffer.data(), kAnswerExample);
}

TEST(IXJsonMix, Utf8DataSetsWriteUtf8AnswersAndDescriptions) {
    CIXCommon ix;
    ASSERT_TRUE(
        ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB22 | IXPKGOPT_FIELDINFOS | IXPKGOPT_UTF8));
    IXFieldInfo info{};
    info.m_wFieldID = 3;
    IXSetCaption(info, G("名称").c_str());
    ASSERT_TRUE(ix.AddField(&info, G("键").c_str(), 0));
    ASSERT_TRUE(ix.AddItemValue(G("中文").c_str()));
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.SetReturn3(0, "ok", 1, nullptr, 0, nullptr));
    // The key array keeps the key as it is; descriptions and values go UTF-8.
    EXPECT_EQ(SaveJson(ix, false, nullptr), "[[0,\"ok\",1,\"\",\"\"],[\"" + G("键") +
                                                "\"],[[3,\"键\",\"名称\",0,0,0,0,0]],[\"中文\"]]");
}

TEST(IXJsonMix, Utf8FormHoldsOnlyValidUtf8) {
    // 0x80 and 0xFF start no GBK character, alone or after a broken pair. The
    // description goes to UTF-8 as it is; values are kept in UTF-8 and read
    // back as GBK ("?") before they are written.
    CIXCommon ix;
    ASSERT_TRUE(
        ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB22 | IXPKGOPT_FIELDINFOS | IXPKGOPT_UTF8));
    IXFieldInfo info{};
    info.m_wFieldID = 3;
    IXSetCaption(info, "c\x80");
    ASSERT_TRUE(ix.AddField(&info, "k", 0));
    for (const char* pszValue : {"A\x80!", "A\xFF!", "\x81\xFF!"}) {
        ASSERT_TRUE(ix.AddItemValue(pszValue));
        ASSERT_TRUE(ix.AddEOL());
    }
    ASSERT_TRUE(ix.SetReturn3(0, "ok", 3, nullptr, 0, nullptr));
    const std::string text = SaveJson(ix, false, nullptr);
    EXPECT_EQ(text,
              "[[0,\"ok\",3,\"\",\"\"],[\"k\"],[[3,\"k\",\"c\xEF\xBF\xBD\",0,0,0,0,0]],"
              "[\"A?!\"],[\"A?!\"],[\" ?!\"]]");
    EXPECT_TRUE(iconvoracle::IsValidUtf8(text));
}

TEST(IXJsonMix, ValuesTravelWholeBothWays) {
    // Blanks at both ends, 淺 (GBK 9C 5C) and a backslash after it.
    const std::string kTrail = G("淺");
    const Rows rows = {{" x ", "  "}, {kTrail, kTrail + "\\" + kTrail + "a"}};

    CIXCommon answer;
    ASSERT_TRUE(BuildAnswer(answer, "7", {"code", "qty"}, rows, 0, " ok ", " c=1 "));
    std::string text = SaveJson(answer, false, nullptr);
    CIXCommon answerBack;
    ASSERT_TRUE(LoadJson(answerBack, false, text)) << text;
    EXPECT_EQ(RowsOf(answerBack), rows) << text;
    EXPECT_EQ(SummaryOf(answerBack), (Summary{0, " ok ", 2, " c=1 ", ""})) << text;
    EXPECT_EQ(SaveJson(answerBack, false, nullptr), text);

    CIXCommon request;
    ASSERT_TRUE(BuildRequest(request, "7", {"code", "qty"}, rows));
    text = SaveJson(request, true, "7");
    CIXCommon requestBack;
    ASSERT_TRUE(LoadJson(requestBack, true, text)) << text;
    EXPECT_EQ(RowsOf(requestBack), rows) << text;
    EXPECT_EQ(SaveJson(requestBack, true, "7"), text);
}

TEST(IXJsonMix, Utf8ValuesAreEscapedByteByByte) {
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB22 | IXPKGOPT_UTF8));
    ASSERT_TRUE(ix.AddField("k"));
    // 中 (E4 B8 AD in UTF-8) and a backslash: read as GBK, AD would hide it.
    ASSERT_TRUE(ix.AddItemValue((G("中") + "\\").c_str()));
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.SetReturn3(0, "ok", 1, nullptr, 0, nullptr));
    EXPECT_EQ(SaveJson(ix, false, nullptr), "[[0,\"ok\",1,\"\",\"\"],[\"k\"],[],[\"中\\\\\"]]");
}

TEST(IXJsonMix, LoaderFailures) {
    struct Case {
        bool bRequest;
        std::string text;
        const char* pszTrace;
    } cases[] = {
        {true, "[{\"a\":", "CIXCommon::LoadFromJSONMIX:读取源缓冲区失败"},
        {false, "", "CIXCommon::LoadFromJSONMIX:读取源缓冲区失败"},
        // A key the first row did not have cannot be added later.
        {true, R"([{"a":"1"},{"b":"2"}])", "CIXCommon::LoadFromJSONMIX:设置字段失败"},
        // Keys beyond the room for keys.
        {false, R"([[0],[],[[1,")" + std::string(3000, 'k') + R"("]]])",
         "CIXCommon::AddFieldInfosFromJson:添加字段失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        IXTraceCapture trace;
        CIXCommon ix;
        EXPECT_FALSE(LoadJson(ix, c.bRequest, c.text));
        EXPECT_TRUE(trace.Saw(c.pszTrace)) << trace.Text();
    }
}

TEST(IXJsonMix, AddFieldKeysFromJsonTakesArraysAndObjects) {
    CJson doc;
    const char kText[] = R"({"keys":["1200","name"],"obj":{"m":1,"n":2}})";
    ASSERT_TRUE(doc.LoadFromBuffer(kText, sizeof(kText) - 1, 936, 936));
    CJsonRef hKeys(JsonGetChild(doc.GetRoot(), "keys", FALSE));
    CJsonRef hObject(JsonGetChild(doc.GetRoot(), "obj", FALSE));
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB12));
    EXPECT_TRUE(ix.AddFieldKeysFromJson(hKeys));
    EXPECT_TRUE(ix.AddFieldKeysFromJson(hObject));
    EXPECT_TRUE(ix.AddFieldKeysFromJson(nullptr));
    EXPECT_EQ(KeysOf(ix), (std::vector<std::string>{"1200", "name", "m", "n"}));
    EXPECT_EQ(IDsOf(ix), (std::vector<int>{1200, 2, 3, 4}));
}

}  // namespace
