#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "data/ix/IXFormat.h"
#include "data/ix/WtCache.h"
#include "tests/data/ix/IXCommonFixtures.h"

namespace {

// Structure 7 of the single field 5.
void FillDict7(CIXDict& dict) {
    std::vector<IXFieldInfo> fields = CommonFields(5, 1);
    dict.RegisterFieldInfos(fields.data(), 1, false);
    const WORD wID = 5;
    dict.RegisterStruct(7, &wID, 1, false);
}

TEST(IXCommonRead, RowsMapToLinesByFormAndKind) {
    CIXDict dict(1, 1);
    FillDict7(dict);
    struct Case {
        const char* pszText;
        DWORD dwOpenAs;  // kind given to the reader
        DWORD dwFirstRowLine;
    } cases[] = {
        {"IX,SPEC=2338,STRUCT=7\r\n0||2|||\r\n5|\r\nr1|\r\nr2|\r\n", IXPKGTYPE_ANSWER, 3},
        {"IX,SPEC=2322,STRUCT=7\r\n5|\r\nr1|\r\nr2|\r\n", IXPKGTYPE_REQUEST, 2},
        {"0||2|||\r\nr1|\r\nr2|\r\n", IXPKGTYPE_ANSWER, 1},
        {"r1|\r\nr2|\r\n", IXPKGTYPE_REQUEST, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        Received text(c.pszText);
        CIXCommon ix(&dict);
        ASSERT_TRUE(c.dwOpenAs == IXPKGTYPE_ANSWER
                        ? ix.CreateStructToNodeRead(7, text.Data(), text.Size())
                        : ix.CreateStructToHostRead(7, text.Data(), text.Size()));
        EXPECT_EQ(ix.GetHeaderLineCount(), c.dwFirstRowLine);
        EXPECT_EQ(ix.GetRowCount(), 2u);
        EXPECT_EQ(ix.GetLineCount(), c.dwFirstRowLine + 2);
        char sz[8];
        ASSERT_TRUE(ix.MoveToLine(1));
        EXPECT_EQ(ix.GetCurLineOffset(), ix.GetLineOffset(c.dwFirstRowLine));
        EXPECT_STREQ(ix.GetItemValueFromID(5, sz, sizeof(sz)), "r1");
        ASSERT_TRUE(ix.MoveToLine(2));
        EXPECT_STREQ(ix.GetItemValueFromID(5, sz, sizeof(sz)), "r2");
        EXPECT_FALSE(ix.MoveNext());
        EXPECT_FALSE(ix.HasMoreData());
        EXPECT_FALSE(ix.MoveToLine(3));
        ASSERT_TRUE(ix.MoveToLine(0));
        EXPECT_EQ(ix.GetCurLineOffset(), 0u);
        // A row given by its offset, whatever the current row.
        EXPECT_STREQ(
            ix.GetItemValueFromID(5, sz, sizeof(sz), false, ix.GetLineOffset(c.dwFirstRowLine + 1)),
            "r2");
    }

    Received summaryOnly("IX,SPEC=2338,STRUCT=7\r\n0||0|||\r\n5|\r\n");
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToNodeRead(7, summaryOnly.Data(), summaryOnly.Size()));
    EXPECT_EQ(ix.GetRowCount(), 0u);
    EXPECT_FALSE(ix.HasMoreData());
}

TEST(IXCommonRead, GettersByPositionIDAndKey) {
    Received text(HeaderLine(2834, "7") + "5,Code|6|7,Name|\r\n600000|300|" + G("浦发") +
                  "|\r\n000001||x|\r\n");
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToHostRead(7, text.Data(), text.Size()));
    ASSERT_EQ(ix.GetFieldNum(), 3);
    char sz[32];
    EXPECT_STREQ(ix.GetItemValueByExtIndex(0, sz, sizeof(sz)), "600000");
    EXPECT_STREQ(ix.GetItemValueFromKey("code", sz, sizeof(sz)), "600000");
    EXPECT_EQ(std::string(ix.GetItemValueFromKey("NAME", sz, sizeof(sz))), G("浦发"));
    EXPECT_EQ(ix.GetItemLongValueFromID(6), 300);
    EXPECT_EQ(ix.GetItemFlagValueFromKey("Code"), static_cast<BYTE>(600000));
    EXPECT_EQ(ix.FindFieldIndexByKey("name"), 2);
    EXPECT_EQ(ix.FindFieldIndexByID(8), kIXNoField);
    // Missing fields: no text, 255, -1.
    IXTraceCapture trace;
    EXPECT_EQ(ix.GetItemValueFromID(8, sz, sizeof(sz)), nullptr);
    EXPECT_EQ(ix.GetItemValueFromKey("none", sz, sizeof(sz)), nullptr);
    EXPECT_EQ(ix.GetItemFlagValueFromID(8), 255);
    EXPECT_EQ(ix.GetItemLongValueFromKey("none"), -1);
    EXPECT_EQ(trace.Text(), "");
    EXPECT_STREQ(ix.GetItemValue4XFromID(8, sz, sizeof(sz), true), "");

    // The next row; an empty value is 0, not missing.
    ASSERT_TRUE(ix.MoveNext());
    EXPECT_EQ(ix.GetItemLongValueFromID(6), 0);
    EXPECT_STREQ(ix.GetItemValueFromID(7, sz, sizeof(sz)), "x");

    // The byte getters zero the whole buffer; the text getters end the text
    // in a buffer that held something else.
    BYTE abyWide[8];
    std::memset(abyWide, 0xAA, sizeof(abyWide));
    WORD wLength = 0;
    ASSERT_TRUE(
        ix.GetItemRawBinaryValueFromID(7, sizeof(abyWide), abyWide, &wLength, false, false));
    EXPECT_EQ(wLength, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(abyWide), sizeof(abyWide)),
              std::string("x\0\0\0\0\0\0\0", 8));
    std::memset(sz, 'Z', sizeof(sz));
    EXPECT_STREQ(ix.GetItemValueFromID(7, sz, sizeof(sz)), "x");
    EXPECT_STREQ(ix.GetItemValueByExtIndex(2, sz, sizeof(sz)), "x");

    // Values longer than the buffer: bytes are cut, texts too.
    BYTE aby[3];
    ASSERT_TRUE(ix.GetItemRawBinaryValueFromID(5, sizeof(aby), aby, &wLength, false, false));
    EXPECT_EQ(wLength, 3);
    EXPECT_STREQ(ix.GetItemValueFromID(5, sz, 4), "000");

    // Bad arguments.
    EXPECT_FALSE(ix.GetItemRawBinaryValueByExtIndex(0, 0, aby, &wLength, false, false));
    EXPECT_EQ(ix.GetLastErrorCode(), IXERR_BAD_ARGUMENT);
    EXPECT_FALSE(ix.GetItemRawBinaryValueByExtIndex(9, sizeof(aby), aby, &wLength, false, false));
    EXPECT_EQ(ix.GetLastErrorCode(), IXERR_COLUMN_MISSING);
    EXPECT_TRUE(trace.Saw("CIXCommon::ExtIndex2PhyIndex:数据列不存在"));
    EXPECT_EQ(ix.GetItemValueByExtIndex(0, nullptr, 8), nullptr);
}

// A structure wide enough for the ID index, naming field 5 twice: the first
// column answers for it, every other ID for its own column, an unknown one
// for none.
TEST(IXCommonRead, WideStructureWithARepeatedID) {
    std::string fields, values;
    std::vector<WORD> ids;
    for (int i = 0; i < 24; ++i) {
        WORD wID = i == 3 || i == 17 ? 5 : static_cast<WORD>(100 + 256 * i);
        ids.push_back(wID);
        fields += std::to_string(wID) + "|";
        values += "v" + std::to_string(i) + "|";
    }
    // Headed, a request written without dictionary, CR LF line ends.
    char szHeader[kIXHeaderSize];
    ASSERT_GT(IXFormatHeader(szHeader, sizeof(szHeader), 0x912, "7"), 0);
    Received text(szHeader + fields + "\r\n" + values + "\r\n");
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToHostRead(7, text.Data(), text.Size()));
    ASSERT_EQ(ix.GetFieldNum(), 24);
    char sz[32];
    for (int i = 0; i < 24; ++i) {
        const int nColumn = ids[i] == 5 ? 3 : i;
        EXPECT_EQ(ix.FindFieldIndexByID(ids[i]), nColumn);
        ASSERT_NE(ix.GetItemValueFromID(ids[i], sz, sizeof(sz)), nullptr) << i;
        EXPECT_EQ(std::string(sz), "v" + std::to_string(nColumn));
    }
    EXPECT_EQ(ix.FindFieldIndexByID(6), kIXNoField);
    EXPECT_EQ(ix.GetItemValueFromID(6, sz, sizeof(sz)), nullptr);
}

// A row's stored texts are taken in place where the text getter gives them
// as they stand, and left to the getter where it unescapes, cuts, stops at
// a zero or finds no value; nothing is traced.
TEST(IXCommonRead, RowStoredTextsAreWhatTheGetterGives) {
    const std::string kZero("ab\0cd", 5);
    Received text(HeaderLine(2834, "7") + "5,Code|6|7,Name|\r\n600000|a\"b/c|" + G("浦发") +
                  "|\r\nx\\\\y|" + kZero + "|123456789|\r\n|\r\n");
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToHostRead(7, text.Data(), text.Size()));
    // Per row, the texts taken in place ("-": left to the getter).
    const std::vector<std::vector<std::string>> rows = {
        {"600000", "a\"b/c", G("浦发")}, {"-", "-", "-"}, {"", "-", "-"}};
    const WORD kSize = 8;
    IXTraceCapture trace;
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        if (r > 0) {
            ASSERT_TRUE(ix.MoveNext());
        }
        const char* apText[4];
        int anLength[4];
        ASSERT_TRUE(ix.GetRowStoredTexts(kSize, 4, apText, anLength));
        EXPECT_EQ(apText[3], nullptr);  // no such position
        for (WORD wPos = 0; wPos < 3; ++wPos) {
            if (rows[r][wPos] == "-") {
                EXPECT_EQ(apText[wPos], nullptr) << wPos;
                continue;
            }
            ASSERT_NE(apText[wPos], nullptr) << wPos;
            std::string stored(apText[wPos], static_cast<size_t>(anLength[wPos]));
            EXPECT_EQ(stored, rows[r][wPos]) << wPos;
            char sz[kSize];
            const char* pszRead = ix.GetItemValueByExtIndex(wPos, sz, kSize);
            EXPECT_EQ(stored, pszRead != nullptr ? pszRead : "<none>") << wPos;
        }
    }
    EXPECT_EQ(trace.Text(), "");
    // A buffer of one byte holds no text: left to the getter.
    const char* apText[3];
    int anLength[3];
    EXPECT_FALSE(ix.GetRowStoredTexts(1, 3, apText, anLength));
    EXPECT_EQ(apText[0], nullptr);
}

TEST(IXCommonRead, GettersNeedReadingMode) {
    char sz[64];
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToNodeWrite(7, sz, sizeof(sz)));
    ASSERT_TRUE(ix.SetItemValue(5, "v"));
    IXTraceCapture trace;
    char szValue[8];
    const char* pText = nullptr;
    int nLength = 0;
    EXPECT_FALSE(ix.GetRowStoredTexts(sizeof(szValue), 1, &pText, &nLength));
    EXPECT_EQ(pText, nullptr);
    EXPECT_EQ(ix.GetItemValueFromID(5, szValue, sizeof(szValue)), nullptr);
    EXPECT_EQ(ix.GetLastErrorCode(), IXERR_NOT_ALLOWED);
    EXPECT_TRUE(trace.Saw("CIXCommon::GetItemRawBinaryValueByExtIndex:当前数据集禁止读取"));
}

TEST(IXCommonRead, Utf8TextsComeBackInGbk) {
    char sz[256];
    CIXCommon writer;
    ASSERT_TRUE(writer.CreateStruct(7, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x4912));
    ASSERT_TRUE(writer.SetItemValue(5, G("中文").c_str()));
    ASSERT_TRUE(writer.SetItemValue(6, G("密码").c_str(), true));
    ASSERT_TRUE(writer.AddEOL());
    ASSERT_TRUE(writer.SetEOR());
    Received text(TextOf(writer));
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToHostRead(7, text.Data(), text.Size()));
    char szValue[16];
    EXPECT_EQ(std::string(reader.GetItemValueFromID(5, szValue, sizeof(szValue))), G("中文"));
    // The text form with flags hands the stored bytes over.
    EXPECT_STREQ(
        reader.GetItemTextValueFromID(5, szValue, sizeof(szValue), false, kIXNoOffset, false),
        "中文");
    EXPECT_EQ(std::string(reader.GetItemValueFromID(6, szValue, sizeof(szValue), true)), G("密码"));
    // The GBK text is 4 bytes: 5 bytes of room are needed, not the 7 of the
    // stored text; with less the text is refused, not cut.
    EXPECT_EQ(std::string(reader.GetItemValueFromID(5, szValue, 5)), G("中文"));
    EXPECT_EQ(reader.GetItemValueFromID(5, szValue, 4), nullptr);
    // Converted texts are never taken in place.
    const char* apText[2];
    int anLength[2];
    EXPECT_FALSE(reader.GetRowStoredTexts(sizeof(szValue), 2, apText, anLength));
    EXPECT_EQ(apText[0], nullptr);
}

// A message longer than the buffer (a centre's refusal runs to thousands of
// bytes) is cut between two characters, read as stored or unescaped.
TEST(IXCommonRead, LongMessageIsCutBetweenCharacters) {
    std::string gbk, four;
    for (int i = 0; i < 2011; ++i)
        gbk += "\xd6\xd0";
    for (int i = 0; i < 300; ++i)
        four += "\x81\x30\x81\x30";
    const struct {
        const char* pszName;
        std::string message;
        WORD wSize;
        std::string kept;
    } cases[] = {
        {"GBK into 1024", gbk + "A", 1024, gbk.substr(0, 1022)},
        {"GBK into 260", gbk, 260, gbk.substr(0, 258)},
        {"GBK behind an escape", "\\s" + gbk, 1024, "|" + gbk.substr(0, 1022)},
        {"GB18030 four-byte", four, 1024, four.substr(0, 1020)},
        {"fits", "\xd6\xd0", 3, "\xd6\xd0"},
        {"no room for the character", "\xd6\xd0", 2, ""},
        {"the largest buffer", std::string(66000, 'e'), 0xFFFF, std::string(65531, 'e')},
    };
    // Headed, an answer of CR LF line ends, as the centres send them.
    char szHeader[kIXHeaderSize];
    ASSERT_GT(IXFormatHeader(szHeader, sizeof(szHeader), 0x922, "99"), 0);
    CIXDict dict(1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        Received text(szHeader + ("-1|" + c.message + "|0|||\r\n5|\r\n"));
        CIXCommon ix(&dict);
        ASSERT_TRUE(ix.CreateStructToNodeRead(99, text.Data(), text.Size()));
        std::vector<char> buffer(c.wSize, 'x');
        ASSERT_EQ(ix.GetErrmsg(buffer.data(), c.wSize), buffer.data());
        EXPECT_TRUE(std::string(buffer.data()) == c.kept) << std::strlen(buffer.data());
    }
}

TEST(IXCommonRead, SummaryColumns) {
    Received text("IX,SPEC=2338,STRUCT=99\r\n-1|bad\\sthing|0|1=a|Pnext|\r\n5|\r\n");
    CIXDict dict(1, 1);
    dict.SetCodePages(936, 950);
    CIXCommon ix(&dict);
    ASSERT_TRUE(ix.CreateStructToNodeRead(99, text.Data(), text.Size()));
    char sz[32];
    EXPECT_STREQ(ix.GetErrmsg(sz, sizeof(sz)), "bad|thing");
    EXPECT_STREQ(ix.GetCookies(sz, sizeof(sz)), "1=a");
    EXPECT_STREQ(ix.GetNextPageID(sz, sizeof(sz)), "Pnext");
    EXPECT_EQ(ix.GetTotalReturn(), 0);
    EXPECT_EQ(ix.GetErrmsg(sz, 0), nullptr);

    // A dictionary-form answer stating no total counts its one row.
    CIXDict dict7(1, 1);
    FillDict7(dict7);
    Received dictForm("0||0|||\r\nrow|\r\n");
    CIXCommon answer(&dict7);
    ASSERT_TRUE(answer.CreateStructToNodeRead(7, dictForm.Data(), dictForm.Size()));
    EXPECT_EQ(answer.GetTotalReturn(), 1);

    // Requests have no summary.
    Received request("IX,SPEC=2322,STRUCT=7\r\n5|\r\nx|\r\n");
    CIXCommon req;
    ASSERT_TRUE(req.CreateStructToHostRead(7, request.Data(), request.Size()));
    IXTraceCapture trace;
    EXPECT_EQ(req.GetErrmsg(sz, sizeof(sz)), nullptr);
    EXPECT_EQ(req.GetNextPageID(sz, sizeof(sz)), nullptr);
    EXPECT_EQ(req.GetTotalReturn(), 0);
    EXPECT_EQ(trace.Text(), "");
    EXPECT_EQ(req.GetCookies(sz, sizeof(sz)), nullptr);
    EXPECT_TRUE(trace.Saw("CIXCommon::GetCookies:摘要信息不存在"));
}

// A request carrying structure 33 (fields 5, 6, 7) both in the special
// form and in field 50.
std::string NestedRequest(const char* pszIDsOverride = nullptr) {
    char szChild[256];
    CIXCommon parent;
    CIXCommon child;
    std::vector<char> buffer(1024);
    EXPECT_TRUE(parent.CreateStructToNodeWrite(1108, buffer.data(), 1024));
    EXPECT_TRUE(child.CreateStructToRSWrite(33, szChild, sizeof(szChild), true, &parent));
    for (const char* pszField : {"5", "6", "7"})
        child.AddField(pszField);
    for (const char* pszRow : {"a", "b"}) {
        child.AddItemValue(pszRow);
        child.AddItemValue("|");
        child.AddItemValue("");
        child.AddEOL();
    }
    EXPECT_TRUE(child.SetReturn(0, "ok", 2));
    EXPECT_TRUE(parent.SetItemIXCommonValue(1242, &child));
    EXPECT_TRUE(parent.SetItemIXCommonValue(50, &child));
    if (pszIDsOverride != nullptr) {
        EXPECT_TRUE(parent.SetItemValue(1241, pszIDsOverride));
    }
    EXPECT_TRUE(parent.AddEOL());
    EXPECT_TRUE(parent.SetEOR());
    return TextOf(parent);
}

TEST(IXCommonRead, NestedDataSetsOpenFromTheirValue) {
    Received text(NestedRequest());
    CIXCommon parent;
    ASSERT_TRUE(parent.CreateStructToHostRead(1108, text.Data(), text.Size()));
    for (WORD wFieldID : {WORD{1242}, WORD{0}, WORD{777}}) {
        SCOPED_TRACE(wFieldID);
        CIXCommon child;
        ASSERT_TRUE(parent.GetItemIXCommonValueFromID(wFieldID, 0, true, &child));
        EXPECT_STREQ(child.GetStructName(), "33");
        EXPECT_EQ(child.GetPkgOpt() & IXPKGOPT_TYPEMASK, IXPKGTYPE_RECORDSET);
        EXPECT_EQ(child.GetReturnNo(), 0);
        EXPECT_EQ(ReadRows(child),
                  (std::vector<std::vector<std::string>>{{"a", "|", ""}, {"b", "|", ""}}));
        parent.FreeItemIXCommonValue(&child);
        EXPECT_EQ(child.GetBufferPtr(), nullptr);
        EXPECT_STREQ(child.GetStructName(), "");
    }
    // By position: the structure number is the caller's.
    CIXCommon child;
    ASSERT_TRUE(parent.GetItemIXCommonValueFromID(50, 34, false, &child));
    EXPECT_STREQ(child.GetStructName(), "33");  // the header names it
    // The child keeps its copy after the parent has gone.
    parent.Reset();
    char sz[8];
    ASSERT_TRUE(child.MoveToLine(2));
    EXPECT_STREQ(child.GetItemValueFromID(5, sz, sizeof(sz)), "b");
}

TEST(IXCommonRead, NestedFieldListMustMatch) {
    // Base64 of the IDs 5 and 6 only.
    Received text(NestedRequest("BQAGAA=="));
    CIXCommon parent;
    ASSERT_TRUE(parent.CreateStructToHostRead(1108, text.Data(), text.Size()));
    IXTraceCapture trace;
    CIXCommon child;
    EXPECT_FALSE(parent.GetItemIXCommonValueFromID(1242, 0, true, &child));
    EXPECT_TRUE(trace.Saw("CIXCommon::GetItemIXCommonValue:子数据集字段序列冲突"));
    EXPECT_EQ(child.GetBufferPtr(), nullptr);

    Received odd(NestedRequest("BQ=="));
    CIXCommon oddParent;
    ASSERT_TRUE(oddParent.CreateStructToHostRead(1108, odd.Data(), odd.Size()));
    EXPECT_FALSE(oddParent.GetItemIXCommonValueFromID(1242, 0, true, &child));
    EXPECT_TRUE(trace.Saw("CIXCommon::GetItemIXCommonValue:读取子数据集字段标识失败"));
}

// Received texts are outside input.
TEST(IXCommonRead, TrailersAreRecognisedOnlyWhenTheirCountFits) {
    CIXDict dict(1, 1);
    FillDict7(dict);
    const std::string rows = "0||1|||\r\nrow|\r\n";
    struct Case {
        std::string text;
        DWORD dwAttach;
        DWORD dwTextLength;
        DWORD dwRows;
    } cases[] = {
        // A count far beyond the text: no trailer.
        {rows + std::string("\0\xff\xff\xff\x7f\x0c", 6), 0, 21, 1},
        // A count one byte more than the text holds, and one that fits.
        {std::string("\0ab\x03\0\0\0\x0c", 8), 0, 8, 0},
        {std::string("\0ab\x02\0\0\0\x0c", 8), 2, 0, 0},
        // The attachment's line ends are no rows.
        {rows + std::string("\0a\r\n\x03\0\0\0\x0c", 9), 3, 15, 1},
        {std::string("\0\r\n\r\n\x04\0\0\0\x0c", 10), 4, 0, 0},
        // Too short to hold a trailer.
        {std::string("\0\0\0\0\x0c", 5), 0, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        Received text(c.text);
        CIXCommon ix(&dict);
        ASSERT_TRUE(ix.CreateStructToNodeRead(7, text.Data(), text.Size()));
        EXPECT_EQ(ix.GetAttachSize(), c.dwAttach);
        EXPECT_EQ(ix.GetAttachPtr() != nullptr, c.dwAttach > 0);
        EXPECT_EQ(ix.GetTextLength(), c.dwTextLength);
        EXPECT_EQ(ix.GetRowCount(), c.dwRows);
        EXPECT_LE(ix.GetContentLength(), c.dwTextLength);
        char sz[8];
        ix.MoveToLine(1);
        ix.GetItemValueFromID(5, sz, sizeof(sz));
        ix.GetErrmsg(sz, sizeof(sz));
    }
}

TEST(IXCommonRead, ReadsStayWithinTheReceivedBytes) {
    CIXDict dict(1, 1);
    FillDict7(dict);
    // Texts that end anywhere: inside an item, after a backslash, without
    // separators or line ends.
    const std::string full = "IX,SPEC=2338,STRUCT=7\r\n0|m\\s|2|c|P|\r\n5|6,k|\r\nab\\r|c|\r\nx";
    for (size_t n = 0; n <= full.size(); ++n) {
        Received text(full.substr(0, n));
        CIXCommon ix(&dict);
        if (!ix.CreateStructToNodeRead(7, text.Data(), text.Size())) continue;
        char sz[16];
        for (DWORD dwRow = 0; dwRow < 4; ++dwRow) {
            ix.MoveToLine(dwRow);
            for (WORD i = 0; i < 3; ++i) {
                ix.GetItemValueByExtIndex(i, sz, sizeof(sz));
                ix.GetItemLongValueByExtIndex(i);
            }
        }
        ix.GetErrmsg(sz, sizeof(sz));
        ix.GetCookies(sz, sizeof(sz));
        ix.GetNextPageID(sz, sizeof(sz));
        ix.GetTotalReturn();
        ix.GetReturnNo();
        ix.GetRowCount();
        ix.GetContentLength();
    }
    // The whole text reads as written.
    Received text(full);
    CIXCommon ix(&dict);
    ASSERT_TRUE(ix.CreateStructToNodeRead(7, text.Data(), text.Size()));
    char sz[16];
    EXPECT_STREQ(ix.GetItemValueFromID(5, sz, sizeof(sz)), "ab\r");
    EXPECT_STREQ(ix.GetErrmsg(sz, sizeof(sz)), "m|");
    EXPECT_EQ(ix.GetRowCount(), 1u);
    ASSERT_TRUE(ix.MoveNext());  // the last line holds bytes but no item
    EXPECT_EQ(ix.GetItemValueFromID(5, sz, sizeof(sz)), nullptr);
}

// Values of every kind written into an answer and read back: plain ones
// take the short paths, the rest (escaped bytes, a buffer too small, little
// room left) the general ones, and both give the same text.
TEST(IXCommonRead, ValuesComeBackAsWrittenOnEveryPath) {
    const std::string values[] = {"",
                                  "a",
                                  "1234567",
                                  "12345678",
                                  "123456789",
                                  "abcdefghijklmnop",
                                  "abcdefghijklmnopq",
                                  "a|b",
                                  "12345678\\",
                                  "\\",
                                  std::string("t\x01\x0f\x10|"),
                                  "\x81\x5c\x81\x5c\x81\x5c\x81\x5c\x81\x5c"};
    constexpr DWORD kCapacity = 4096;
    std::vector<char> buffer(kCapacity);
    CIXCommon writer;
    ASSERT_TRUE(writer.CreateStruct(7, buffer.data(), 0, kCapacity, IXSTYLE_WRITE, 0x922));
    ASSERT_TRUE(writer.AddField(100, nullptr, 0));
    for (const std::string& value : values) {
        ASSERT_TRUE(writer.AddItemValue(value.c_str())) << value;
        ASSERT_TRUE(writer.AddEOL());
    }
    ASSERT_TRUE(writer.SetReturn(0, "ok", 12));
    // The received text ends where the last row does: reads stay inside it.
    Received text(std::string(buffer.data(), writer.GetDataLength()));
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToNodeRead(7, text.Data(), text.Size()));
    char sz[64];
    auto text_of = [](const char* psz) { return std::string(psz != nullptr ? psz : "<null>"); };
    DWORD dwRow = 1;
    for (const std::string& value : values) {
        ASSERT_TRUE(reader.MoveToLine(dwRow++));
        // A buffer of one byte has no room for a value (refused).
        const WORD wFits = static_cast<WORD>(value.size() < 1 ? 2 : value.size() + 1);
        EXPECT_EQ(text_of(reader.GetItemValueByExtIndex(0, sz, wFits)), value);
        EXPECT_EQ(text_of(reader.GetItemValueFromID(100, sz, sizeof(sz))), value);
        if (value.size() > 1) {  // one byte short: cut
            EXPECT_EQ(text_of(reader.GetItemValueByExtIndex(0, sz, wFits - 1)),
                      value.substr(0, value.size() - 1));
        }
    }
    // A value with room for its bytes but not for each of them escaped is
    // still written whole.
    const std::string last = "abcdefghij";
    CIXCommon probe;
    std::vector<char> large(kCapacity);
    ASSERT_TRUE(probe.CreateStruct(7, large.data(), 0, kCapacity, IXSTYLE_WRITE, 0x922));
    ASSERT_TRUE(probe.AddField(100, nullptr, 0));
    const DWORD dwBefore = probe.GetDataLength();
    ASSERT_TRUE(probe.AddItemValue(last.c_str()));
    const DWORD dwTight = dwBefore + static_cast<DWORD>(last.size()) + 3;
    std::vector<char> tight(dwTight);
    CIXCommon small;
    ASSERT_TRUE(small.CreateStruct(7, tight.data(), 0, dwTight, IXSTYLE_WRITE, 0x922));
    ASSERT_TRUE(small.AddField(100, nullptr, 0));
    ASSERT_TRUE(small.AddItemValue(last.c_str()));
    EXPECT_EQ(small.GetFatalError(), 0u);
    EXPECT_EQ(std::string(tight.data(), small.GetDataLength()),
              std::string(large.data(), probe.GetDataLength()));
}

// --- Cookie fields of an answer ---------------------------------------------

const char kCookieAnswer[] = "IX,SPEC=546,STRUCT=1\r\n0|ok|0|12=ab&7=x&junk||\r\n5|\r\n";

std::string CachedText(const CWtCache& cache, WORD wFieldID) {
    char sz[64];
    WORD wLength = 0;
    if (!cache.GetField(wFieldID, sizeof(sz), sz, &wLength)) return "<none>";
    return std::string(sz, wLength);
}

std::vector<BYTE> CookieRecord(WORD wID, const std::string& value) {
    std::vector<BYTE> out = {static_cast<BYTE>(wID), static_cast<BYTE>(wID >> 8),
                             static_cast<BYTE>(value.size()), 0};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

TEST(IXCommonRead, CookiePairsGoToTheCacheWhenAnAnswerOpens) {
    Received text(kCookieAnswer);
    CWtCache cache;
    CIXCommon ix(nullptr, &cache);
    ASSERT_TRUE(ix.CreateStructToNodeRead("1", text.Data(), text.Size()));
    // The piece without "=" is skipped.
    EXPECT_EQ(cache.GetCount(), 2);
    EXPECT_EQ(CachedText(cache, 12), "ab");
    EXPECT_EQ(CachedText(cache, 7), "x");
    // An empty cookie column stores nothing.
    Received empty("IX,SPEC=546,STRUCT=1\r\n0|ok|0|||\r\n5|\r\n");
    CWtCache none;
    CIXCommon quiet(nullptr, &none);
    ASSERT_TRUE(quiet.CreateStructToNodeRead("1", empty.Data(), empty.Size()));
    EXPECT_TRUE(quiet.SaveCookiesFields());
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(IXCommonRead, CookiePairsGoToTheCookieBuffer) {
    Received text(kCookieAnswer);
    std::vector<BYTE> expected = CookieRecord(12, "ab");
    std::vector<BYTE> seven = CookieRecord(7, "x");
    expected.insert(expected.end(), seven.begin(), seven.end());
    BYTE abyBuffer[64] = {};
    CIXCommon ix(nullptr, abyBuffer, sizeof(abyBuffer), 0, 0);
    ASSERT_TRUE(ix.CreateStructToNodeRead("1", text.Data(), text.Size()));
    ASSERT_TRUE(ix.SaveCookiesFields());
    ASSERT_EQ(ix.GetCookiesBufferUsed(), expected.size());
    EXPECT_EQ(std::vector<BYTE>(abyBuffer, abyBuffer + expected.size()), expected);

    // Field 7 already buffered: the save fails after field 12, unless
    // duplicates are ignored, when the other pieces still go.
    struct Case {
        bool bIgnore;
        bool bResult;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        BYTE aby[64] = {};
        std::memcpy(aby, seven.data(), seven.size());
        CIXCommon dup(nullptr, aby, sizeof(aby), static_cast<DWORD>(seven.size()), 0);
        ASSERT_TRUE(dup.CreateStructToNodeRead("1", text.Data(), text.Size()));
        IXTraceCapture trace;
        EXPECT_EQ(dup.SaveCookiesFields(c.bIgnore), c.bResult);
        EXPECT_TRUE(trace.Saw("CIXCommon::SaveCookiesFields:缓存字段ID重复"));
        std::vector<BYTE> held = seven;
        std::vector<BYTE> twelve = CookieRecord(12, "ab");
        held.insert(held.end(), twelve.begin(), twelve.end());
        ASSERT_EQ(dup.GetCookiesBufferUsed(), held.size());
        EXPECT_EQ(std::vector<BYTE>(aby, aby + held.size()), held);
    }
}

}  // namespace
