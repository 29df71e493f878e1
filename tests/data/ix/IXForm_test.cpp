#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "tests/data/ix/IXFormFixtures.h"

namespace {

constexpr WORD kRequestStruct = 200;   // 133, 134, 136
constexpr WORD kAnswerStruct = 201;    // 5, 6
constexpr WORD kShuffledStruct = 501;  // 103, 102, 101, 104

const CIXDict& Dict() {
    static CIXDict s_Dict(1, 1);
    static const bool s_bFilled = [] {
        std::vector<IXFieldInfo> fields;
        for (WORD wID : {5, 6, 101, 102, 103, 104, 133, 134, 136}) {
            char szCaption[16];
            std::snprintf(szCaption, sizeof(szCaption), "C%d", wID);
            fields.push_back(MakeField(0, wID, szCaption, QIM_DT_STRING, 6));
        }
        s_Dict.RegisterFieldInfos(fields.data(), static_cast<int>(fields.size()), false);
        const WORD awRequest[] = {133, 134, 136};
        const WORD awAnswer[] = {5, 6};
        const WORD awShuffled[] = {103, 102, 101, 104};
        return s_Dict.RegisterStruct(kRequestStruct, awRequest, 3, false) &&
               s_Dict.RegisterStruct(kAnswerStruct, awAnswer, 2, false) &&
               s_Dict.RegisterStruct(kShuffledStruct, awShuffled, 4, false);
    }();
    EXPECT_TRUE(s_bFilled);
    return s_Dict;
}

std::string SaveIX(CIXCommon& ix, bool bRequest, WORD wStructNo, DWORD dwCapacity = 1 << 16) {
    return Written(
        [&](char* p, DWORD* pdw) { return ix.SaveToIX(bRequest, &Dict(), wStructNo, p, pdw); },
        dwCapacity);
}

TEST(IXForm, RequestProtectedFieldsRoundTrip) {
    Received text("a|pw|id|\r\nb|pw2|id2|\r\n");
    CIXCommon ix;
    ASSERT_TRUE(ix.LoadFromIX(true, &Dict(), kRequestStruct, text.Data(), text.Size()));
    EXPECT_EQ(std::string(ix.GetStructName()), "200");
    EXPECT_EQ(ix.GetStyle() & IXSTYLE_MODEMASK, DWORD{IXSTYLE_READ});
    EXPECT_EQ(IDsOf(ix), (std::vector<int>{133, 134, 136}));
    // The protected fields hold their values protected.
    std::string own = TextOf(ix);
    EXPECT_EQ(own.find("|pw|"), std::string::npos) << own;
    EXPECT_EQ(own.find("id"), std::string::npos) << own;
    ASSERT_TRUE(ix.MoveToLine(1));
    EXPECT_EQ(WholeValue(ix, 0), "a");
    EXPECT_EQ(WholeValue(ix, 1, true), "pw");
    EXPECT_EQ(WholeValue(ix, 2, true), "id");

    // Saved again, they are read protected and written plain.
    EXPECT_EQ(SaveIX(ix, true, kRequestStruct), "a|pw|id|\r\nb|pw2|id2|\r\n");
}

TEST(IXForm, AnswerCarriesFieldInfosAndSummary) {
    Received text("0|ok|2|c=1|P5|\r\nx|y|\r\nz|w|\r\n");
    CIXCommon ix;
    ASSERT_TRUE(ix.LoadFromIX(false, &Dict(), kAnswerStruct, text.Data(), text.Size()));
    ASSERT_TRUE(ix.GetPkgOpt() & IXPKGOPT_FIELDINFOS);
    EXPECT_EQ(IDsOf(ix), (std::vector<int>{5, 6}));
    EXPECT_STREQ(ix.GetFieldInfoAt(1)->m_szCaption, "C6");
    EXPECT_EQ(static_cast<int>(ix.GetFieldInfoAt(1)->m_wWidth), 6);
    EXPECT_EQ(RowsOf(ix), (Rows{{"x", "y"}, {"z", "w"}}));
    EXPECT_EQ(SummaryOf(ix), (Summary{0, "ok", 2, "c=1", "P5"}));
    // And back: the next page 5 is stored again as P5.
    EXPECT_EQ(SaveIX(ix, false, kAnswerStruct), "0|ok|2|c=1|P5|\r\nx|y|\r\nz|w|\r\n");
}

TEST(IXForm, AnswerWithErrorWritesNoRows) {
    CIXCommon ix;
    ASSERT_TRUE(BuildAnswer(ix, "1", {"5", "6"}, {{"x", "y"}}, -1, "bad"));
    EXPECT_EQ(SaveIX(ix, false, kAnswerStruct), "-1|bad|1|||\r\n");
    CIXCommon ok;
    ASSERT_TRUE(BuildAnswer(ok, "1", {"5", "6"}, {{"x", "y"}}, 0, "fine"));
    EXPECT_EQ(SaveIX(ok, false, kAnswerStruct), "0|fine|1|||\r\nx|y|\r\n");
}

TEST(IXForm, SavedFieldsFollowTheStructure) {
    // Fields the structure lacks are left out; its own order holds.
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructAs("9", nullptr, 0, 0, 0x12, 0xB12));
    ASSERT_TRUE(ix.SetItemValue(WORD{999}, "gone"));
    ASSERT_TRUE(ix.SetItemValue(WORD{133}, "kept"));
    ASSERT_TRUE(ix.SetItemValue(WORD{134}, "pw", true));
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.SetEOR());
    EXPECT_EQ(SaveIX(ix, true, kRequestStruct), "kept|pw||\r\n");
}

// The values of the current row by field ID.
std::vector<std::string> ValuesByID(CIXCommon& ix, std::initializer_list<WORD> ids) {
    std::vector<std::string> values;
    char buf[256];
    for (WORD wID : ids) {
        const char* p = ix.GetItemValueFromID(wID, buf, sizeof(buf));
        values.emplace_back(p != nullptr ? p : "<null>");
    }
    return values;
}

TEST(IXForm, ValuesFollowTheStructureOrderBothWays) {
    // Fields 101-104 in the data set's order; the structure declares them
    // as 103, 102, 101, 104. Values keep their blanks at both ends.
    const Rows rows = {{"a", " b ", "c", "d"}, {" ", "f", "g ", " h"}};
    const std::vector<std::string> kDeclared[] = {{"c", " b ", "a", "d"}, {"g ", "f", " ", " h"}};
    const std::string kRows = "c| b |a|d|\r\ng |f| | h|\r\n";
    for (bool bRequest : {true, false}) {
        SCOPED_TRACE(bRequest ? "request" : "answer");
        CIXCommon ix;
        if (bRequest) {
            ASSERT_TRUE(ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB12));
            for (const auto& row : rows) {
                for (WORD i = 0; i < 4; ++i)
                    ASSERT_TRUE(ix.SetItemValue(static_cast<WORD>(101 + i), row[i].c_str()));
                ASSERT_TRUE(ix.AddEOL());
            }
            ASSERT_TRUE(ix.SetEOR());
        } else {
            ASSERT_TRUE(BuildAnswer(ix, "1", {"101", "102", "103", "104"}, rows, 0, "ok"));
        }
        ASSERT_EQ(IDsOf(ix), (std::vector<int>{101, 102, 103, 104}));
        std::string text = SaveIX(ix, bRequest, kShuffledStruct);
        EXPECT_EQ(text, bRequest ? kRows : "0|ok|2|||\r\n" + kRows);

        CIXCommon back;
        Received received(text);
        ASSERT_TRUE(
            back.LoadFromIX(bRequest, &Dict(), kShuffledStruct, received.Data(), received.Size()));
        EXPECT_EQ(IDsOf(back), (std::vector<int>{103, 102, 101, 104}));
        EXPECT_EQ(RowsOf(back), (Rows{kDeclared[0], kDeclared[1]}));
        ASSERT_TRUE(back.MoveToLine(1));
        EXPECT_EQ(ValuesByID(back, {101, 102, 103, 104}), rows[0]);
        EXPECT_EQ(SaveIX(back, bRequest, kShuffledStruct), text);
    }
}

TEST(IXForm, ProtectedFieldNotSetProtectedFailsTheSave) {
    // Field 136 holds a plain value: reading it protected fails, and the
    // save says so rather than leave the value out.
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructAs("9", nullptr, 0, 0, 0x12, 0xB12));
    ASSERT_TRUE(ix.SetItemValue(WORD{136}, "plain"));
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.SetEOR());
    IXTraceCapture trace;
    EXPECT_EQ(SaveIX(ix, true, kRequestStruct), "<failed>");
    EXPECT_TRUE(trace.Saw("CIXCommon::SaveToIX:读取字段失败"));
}

TEST(IXForm, Failures) {
    {
        IXTraceCapture trace;
        Received text("a|b|c|\r\n");
        CIXCommon ix;
        EXPECT_FALSE(ix.LoadFromIX(true, nullptr, kRequestStruct, text.Data(), text.Size()));
        EXPECT_TRUE(trace.Saw("CIXCommon::LoadFromIX:字典参数为空"));
        EXPECT_EQ(ix.GetBufferPtr(), nullptr);
        EXPECT_EQ(std::string(ix.GetStructName()), "0");
    }
    {
        // A headed answer whose fields come without descriptions.
        IXTraceCapture trace;
        Received text("IX,SPEC=546,STRUCT=201\r\n0|ok|1|||\r\n5|6|\r\na|b|\r\n");
        CIXCommon ix;
        EXPECT_FALSE(ix.LoadFromIX(false, &Dict(), kAnswerStruct, text.Data(), text.Size()));
        EXPECT_TRUE(trace.Saw("CIXCommon::LoadFromIX:字段不存在定义"));
    }
    {
        IXTraceCapture trace;
        Received text("a|b|\r\n");
        CIXCommon ix;
        EXPECT_FALSE(ix.LoadFromIX(true, &Dict(), 77, text.Data(), text.Size()));
        EXPECT_TRUE(trace.Saw("CIXCommon::LoadFromIX:创建结构失败"));
    }
    {
        // A buffer exactly as long as the text.
        CIXCommon ix;
        ASSERT_TRUE(BuildAnswer(ix, "1", {"5", "6"}, {{"x", "y"}}, 0, "fine"));
        const std::string kText = "0|fine|1|||\r\nx|y|\r\n";
        IXTraceCapture trace;
        EXPECT_EQ(SaveIX(ix, false, kAnswerStruct, static_cast<DWORD>(kText.size())), "<failed>");
        EXPECT_TRUE(trace.Saw("CIXCommon::SaveToIX:缓冲区不足"));
        EXPECT_EQ(SaveIX(ix, false, kAnswerStruct, static_cast<DWORD>(kText.size() + 1)), kText);
    }
}

TEST(IXForm, AttachmentsTravelBothWays) {
    std::string text = "0|ok|1|||\r\nx|y|\r\n";
    const char kAttach[] = "att\r\n";
    text += '\0';
    text += kAttach;
    text += std::string("\x05\x00\x00\x00\x0c", 5);
    Received received(text);
    CIXCommon ix;
    ASSERT_TRUE(ix.LoadFromIX(false, &Dict(), kAnswerStruct, received.Data(), received.Size()));
    EXPECT_EQ(RowsOf(ix), (Rows{{"x", "y"}}));
    ASSERT_EQ(ix.GetAttachSize(), 5U);
    EXPECT_EQ(std::memcmp(ix.GetAttachPtr(), kAttach, 5), 0);
    EXPECT_EQ(SaveIX(ix, false, kAnswerStruct), text);
}

}  // namespace
