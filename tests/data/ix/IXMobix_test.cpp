#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "tests/data/ix/IXFormFixtures.h"

namespace {

std::string SaveMobix(CIXCommon& ix, bool bRequest) {
    return Written([&](char* p, DWORD* pdw) { return ix.SaveToMIX(bRequest, nullptr, p, pdw); });
}

bool LoadMobix(CIXCommon& ix, bool bRequest, const std::string& text) {
    return ix.LoadFromMOBIX(bRequest, "7", text.data(), static_cast<DWORD>(text.size()));
}

// A request of fields by number, one row per map of values.
bool BuildNumberedRequest(CIXCommon& ix,
                          const std::vector<std::vector<std::pair<WORD, std::string>>>& rows) {
    if (!ix.CreateStructAs("7", nullptr, 0, 0, 0x12, 0xB12)) return false;
    for (const auto& row : rows) {
        for (const auto& [wID, value] : row) {
            if (!ix.SetItemValue(wID, value.c_str())) return false;
        }
        if (!ix.AddEOL()) return false;
    }
    return ix.SetEOR();
}

TEST(IXMobix, RequestLinesAreRead) {
    struct Case {
        const char* pszText;
        std::vector<int> ids;
        Rows rows;
    } cases[] = {
        {"F1=a&F2=b%26c&", {1, 2}, {{"a", "b&c"}}},
        // Blanks around the name, after the letter and around the value.
        {"F 3 = x ", {3}, {{"x"}}},
        {"\t F4=%41%2f%2F", {4}, {{"A//"}}},
        // Runs of line ends, lines without items, items without a name or "=".
        // (The first row, written before field 2 was known, has no column for it.)
        {"F1=a\r\n\r\n\n=x&F=y&F2\r\nF2=q&F1=p", {1, 2}, {{"a", "<null>"}, {"", ""}, {"p", "q"}}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CIXCommon ix;
        ASSERT_TRUE(LoadMobix(ix, true, c.pszText));
        EXPECT_EQ(IDsOf(ix), c.ids);
        EXPECT_EQ(RowsOf(ix), c.rows);
    }
}

TEST(IXMobix, RequestValuesCannotAddOrOverrideFields) {
    // A value holding the separators of the line form goes as escapes, so
    // that the trading request keeps exactly its fields.
    CIXCommon ix;
    ASSERT_TRUE(BuildNumberedRequest(
        ix, {{{1, "100"}, {2, "5&F1=999999"}, {3, "x\r\nF9=1"}, {4, "50%=half"}, {5, "tail&"}}}));
    std::string text = SaveMobix(ix, true);
    EXPECT_EQ(text, "F1=100&F2=5%26F1%3D999999&F3=x%0D%0AF9%3D1&F4=50%25%3Dhalf&F5=tail%26\r\n");
    CIXCommon back;
    ASSERT_TRUE(LoadMobix(back, true, text));
    EXPECT_EQ(IDsOf(back), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(RowsOf(back), (Rows{{"100", "5&F1=999999", "x\r\nF9=1", "50%=half", "tail&"}}));
}

TEST(IXMobix, RequestRowsAreWrittenOnePerLine) {
    CIXCommon ix;
    ASSERT_TRUE(BuildNumberedRequest(ix, {{{12, "abc"}, {13, "5"}}, {{13, "6"}}}));
    EXPECT_EQ(SaveMobix(ix, true), "F12=abc&F13=5\r\nF12=&F13=6\r\n");
}

TEST(IXMobix, TooManyItemsOnALine) {
    std::string line;
    for (int i = 1; i <= 129; ++i)
        line += "F" + std::to_string(i) + "=v&";
    IXTraceCapture trace;
    CIXCommon ix;
    EXPECT_FALSE(LoadMobix(ix, true, line));
    EXPECT_TRUE(trace.Saw("CIXCommon::LoadFromMOBIX:字段数太多"));
    // The field line of a headed request describes at most 127 fields.
    CIXCommon most;
    EXPECT_TRUE(LoadMobix(most, true, line.substr(0, line.rfind("F128"))));
    EXPECT_EQ(most.GetFieldNum(), 127);
}

TEST(IXMobix, AnswerStatusLines) {
    struct Case {
        const char* pszText;
        int nReturnNo;
        const char* pszMessage;
        int nTotal;
        int nFields;
        Rows rows;
    } cases[] = {
        {"E|-7|bad|", -7, "bad", 0, 0, {}},
        {"E|7|bad", -7, "bad", 0, 0, {}},
        {"I|0|none|P2", 0, "none", 0, 0, {}},
        {"0|2|ok|\r\nF1|code|1|F2|name|0|\r\na|b|\r\nc||\r\n",
         0,
         "ok",
         2,
         2,
         {{"a", "b"}, {"c", ""}}},
        // Blanks before an item go; a non-empty text after the last "|" is a value.
        {"0|1|ok|\r\nF1|x|0|F2|y|0|\r\n  lead|  tail", 0, "ok", 1, 2, {{"lead", "tail"}}},
        // An incomplete three of the description adds no field.
        {"3|0|fine\r\nF1|x|0|F2|y|", 3, "fine", 0, 1, {}},
        {"", 0, "", 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CIXCommon ix;
        ASSERT_TRUE(LoadMobix(ix, false, c.pszText));
        Summary s = SummaryOf(ix);
        EXPECT_EQ(s.nReturnNo, c.nReturnNo);
        EXPECT_EQ(s.message, c.pszMessage);
        EXPECT_EQ(s.nTotal, c.nTotal);
        EXPECT_EQ(s.nextPage, "");
        EXPECT_EQ(ix.GetFieldNum(), c.nFields);
        EXPECT_EQ(RowsOf(ix), c.rows);
    }
}

TEST(IXMobix, AnswerFieldDescriptions) {
    CIXCommon ix;
    ASSERT_TRUE(LoadMobix(
        ix, false, "0|1|ok|\r\nF1|code|1| sKHH|cust|0|F2|abcdefghijklmnopqrstuvwxyz|0|\r\na|b|c|"));
    EXPECT_EQ(IDsOf(ix), (std::vector<int>{1, 120, 2}));
    ASSERT_TRUE(ix.GetPkgOpt() & IXPKGOPT_FIELDINFOS);
    EXPECT_STREQ(ix.GetFieldInfoAt(0)->m_szCaption, "code");
    EXPECT_EQ(ix.GetFieldInfoAt(0)->m_cHidden, 1);
    EXPECT_STREQ(ix.GetFieldInfoAt(2)->m_szCaption, "abcdefghijklmnopqrst");
    EXPECT_EQ(RowsOf(ix), (Rows{{"a", "b", "c"}}));
}

TEST(IXMobix, AnswerIsWrittenAndReadBack) {
    const char kText[] = "0|2|ok|P9\r\nF1|code|1|F2|name|0|\r\na|b|\r\nc||\r\n";
    CIXCommon ix;
    ASSERT_TRUE(LoadMobix(ix, false, kText));
    // The next page is not read back; the rest is written as it came.
    EXPECT_EQ(SaveMobix(ix, false), "0|2|ok|\r\nF1|code|1|F2|name|0|\r\na|b|\r\nc||\r\n");

    struct Case {
        int nReturnNo;
        bool bFields;
        const char* pszNextPage;
        const char* pszText;
    } cases[] = {
        {-7, true, "3", "E|7|msg|P3"},
        {0, false, nullptr, "I|0|msg|"},
        // A positive return number with fields, or any but 0 without.
        {4, false, nullptr, "0|0|msg|\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CIXCommon answer;
        ASSERT_TRUE(BuildAnswer(
            answer, "1", c.bFields ? std::vector<std::string>{"k"} : std::vector<std::string>{}, {},
            c.nReturnNo, "msg", "", c.pszNextPage));
        EXPECT_EQ(SaveMobix(answer, false), c.pszText);
    }
    // Read back, a positive return number is 0.
    CIXCommon positive;
    ASSERT_TRUE(LoadMobix(positive, false, "0|0|msg|\r\n\r\n"));
    EXPECT_EQ(positive.GetReturnNo(), 0);
}

TEST(IXMobix, AnswerValuesTravelEscaped) {
    const std::string kValues[] = {"a|b", "back\\slash", "line\r\nend", " lead", G("中文")};
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB22 | IXPKGOPT_FIELDINFOS));
    IXFieldInfo info{};
    info.m_wFieldID = 5;
    IXSetCaption(info, "v");
    ASSERT_TRUE(ix.AddField(&info, nullptr, 0));
    for (const auto& value : kValues) {
        ASSERT_TRUE(ix.AddItemValue(value.c_str()));
        ASSERT_TRUE(ix.AddEOL());
    }
    ASSERT_TRUE(ix.SetReturn3(0, "ok", 5, nullptr, 0, nullptr));
    // The rows go as the IX text holds them, escapes and all.
    std::string text = SaveMobix(ix, false);
    EXPECT_EQ(text,
              "0|5|ok|\r\nF5|v|0|\r\n" + std::string(ix.GetContentPtr(), ix.GetContentLength()));
    EXPECT_NE(text.find("a\\sb|\r\n"), std::string::npos);
    CIXCommon back;
    ASSERT_TRUE(LoadMobix(back, false, text));
    // Blanks before a value are dropped by the line form.
    EXPECT_EQ(RowsOf(back),
              (Rows{{"a|b"}, {"back\\slash"}, {"line\r\nend"}, {"lead"}, {G("中文")}}));
}

TEST(IXMobix, CustomerFieldIsWrittenAs120) {
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB22 | IXPKGOPT_FIELDINFOS));
    IXFieldInfo info{};
    info.m_wFieldID = 7;
    IXSetCaption(info, "sKHH");
    ASSERT_TRUE(ix.AddField(&info, nullptr, 0));
    ASSERT_TRUE(ix.AddItemValue("c1"));
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.SetReturn3(0, "", 1, nullptr, 0, nullptr));
    EXPECT_EQ(SaveMobix(ix, false), "0|1||\r\nF120|sKHH|0|\r\nc1|\r\n");
    EXPECT_EQ(static_cast<int>(ix.GetFieldInfoAt(0)->m_wFieldID), 120);
}

TEST(IXMobix, BufferWriterNeedsRoomForTheTerminator) {
    CIXCommon ix;
    ASSERT_TRUE(BuildNumberedRequest(ix, {{{1, "a"}}}));
    std::vector<char> buffer(16, 'x');
    IXTraceCapture trace;
    DWORD dwSize = 6;  // "F1=a\r\n"
    EXPECT_FALSE(ix.SaveToMIX(true, nullptr, buffer.data(), &dwSize));
    EXPECT_TRUE(trace.Saw("CIXCommon::SaveToMIX:缓冲区不足"));
    dwSize = 7;
    ASSERT_TRUE(ix.SaveToMIX(true, nullptr, buffer.data(), &dwSize));
    EXPECT_EQ(dwSize, 6U);
    EXPECT_STREQ(buffer.data(), "F1=a\r\n");
}

TEST(IXMobix, LoaderFailures) {
    struct Case {
        bool bRequest;
        const char* pszText;
        const char* pszTrace;
    } cases[] = {
        // A field the first line did not have cannot be set in a later row
        // when the field itself is refused: field 0 is no field.
        {true, "F0=x", "CIXCommon::LoadFromMOBIX:设置字段失败"},
        {false, "0|1|ok|\r\nF1|a|0|F1|b|0|\r\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        IXTraceCapture trace;
        CIXCommon ix;
        bool bLoaded = LoadMobix(ix, c.bRequest, c.pszText);
        if (c.pszTrace != nullptr) {
            EXPECT_FALSE(bLoaded);
            EXPECT_TRUE(trace.Saw(c.pszTrace)) << trace.Text();
        } else {
            // A field described twice is one field with the later description.
            EXPECT_TRUE(bLoaded);
            EXPECT_EQ(ix.GetFieldNum(), 1);
            EXPECT_STREQ(ix.GetFieldInfoAt(0)->m_szCaption, "b");
        }
    }
}

// Lines are split as C strings: a zero byte inside the text would hide the
// rest of its line, so such a text is refused; zeros that only end it are
// no part of it.
TEST(IXMobix, ZeroBytesInsideTheTextAreRefused) {
    for (bool bRequest : {true, false}) {
        std::string text = bRequest ? std::string("F5=ab\0cd&F6=x\r\n", 15)
                                    : std::string("0|1|ok|\r\nF5|a|0|F6|b|0|\r\nab\0cd|x|\r\n", 35);
        SCOPED_TRACE(testing::PrintToString(text));
        IXTraceCapture trace;
        CIXCommon ix;
        EXPECT_FALSE(LoadMobix(ix, bRequest, text));
        EXPECT_TRUE(trace.Saw("CIXCommon::LoadFromMOBIX:读取源缓冲区失败")) << trace.Text();
    }
    CIXCommon ix;
    ASSERT_TRUE(LoadMobix(ix, true, std::string("F5=a&F6=x\r\n\0\0", 13)));
    EXPECT_EQ(RowsOf(ix), (Rows{{"a", "x"}}));
}

}  // namespace
