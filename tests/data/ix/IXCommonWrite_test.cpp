#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "data/ix/ixfunc.h"
#include "tests/data/ix/IXCommonFixtures.h"

namespace {

// A request written without dictionary into a caller's buffer.
class Request : public ::testing::Test {
protected:
    void Open(DWORD dwPkgOpt = 0x912, DWORD dwCapacity = 4096, WORD wStructNo = 1108) {
        m_Buffer.assign(dwCapacity, '\0');
        ASSERT_TRUE(
            m_Ix.CreateStruct(wStructNo, m_Buffer.data(), 0, dwCapacity, IXSTYLE_WRITE, dwPkgOpt));
    }
    std::vector<char> m_Buffer;
    CIXCommon m_Ix;
};

TEST_F(Request, SettingAFieldTwiceKeepsTheLastValue) {
    Open();
    ASSERT_TRUE(m_Ix.SetItemValue(12, "first"));
    ASSERT_TRUE(m_Ix.SetItemValue(34, "b"));
    ASSERT_TRUE(m_Ix.SetItemValue(12, "a"));
    ASSERT_TRUE(m_Ix.SetItemValue(34, nullptr));  // a null text is an empty value
    EXPECT_EQ(TextOf(m_Ix), "a||");
    ASSERT_TRUE(m_Ix.AddEOL());
    ASSERT_TRUE(m_Ix.SetItemValue(34, "y"));
    ASSERT_TRUE(m_Ix.SetItemValue(12, "x"));
    ASSERT_TRUE(m_Ix.AddEOL());
    EXPECT_EQ(TextOf(m_Ix), "a||\r\nx|y|\r\n");
}

// Wide rows: fields named by ID in any order, values replaced by longer,
// shorter, empty and escaped ones, and an unknown ID, against the text of
// the same final values written once each in column order.
TEST_F(Request, WideRowsSetByIDInAnyOrder) {
    constexpr int kFields = 40;
    std::vector<WORD> ids;
    for (int i = 0; i < kFields / 2; ++i) {
        ids.push_back(static_cast<WORD>(7 + 256 * i));  // sparse IDs
        ids.push_back(static_cast<WORD>(1000 + i));     // a run of IDs
    }
    auto value = [](int nRow, int nField, int nRound) {
        switch ((nField + nRound) % 4) {
            case 0:
                return std::string();
            case 1:
                return "r" + std::to_string(nRow) + "f" + std::to_string(nField);
            case 2:
                return std::string(static_cast<size_t>(nField % 7 + 1), 'x') + "|a\\b";
            default:
                return std::string("\r\n") + std::to_string(nField * nRound);
        }
    };
    Open(0x912, 1 << 16);
    std::vector<char> expectedBuffer(1 << 16);
    CIXCommon expected;
    ASSERT_TRUE(
        expected.CreateStruct(1108, expectedBuffer.data(), 0, 1 << 16, IXSTYLE_WRITE, 0x912));
    for (int r = 0; r < 3; ++r) {
        // Three rounds over the fields, each in another order; the last
        // value of a field stands.
        for (int round = 0; round < 3; ++round) {
            for (int k = 0; k < kFields; ++k) {
                int f = r == 0 && round == 0 ? k : (k * 7 + round * 11) % kFields;
                ASSERT_TRUE(m_Ix.SetItemValue(ids[f], value(r, f, round).c_str())) << f;
            }
        }
        if (r > 0) {
            const std::string before = TextOf(m_Ix);
            EXPECT_FALSE(m_Ix.SetItemValue(4, "unknown"));
            EXPECT_EQ(TextOf(m_Ix), before);
        }
        ASSERT_TRUE(m_Ix.AddEOL());
        for (int f = 0; f < kFields; ++f) {
            int nLastRound = 2;
            ASSERT_TRUE(expected.SetItemValue(ids[f], value(r, f, nLastRound).c_str()));
        }
        ASSERT_TRUE(expected.AddEOL());
    }
    EXPECT_EQ(m_Ix.GetFieldNum(), kFields);
    for (int f = 0; f < kFields; ++f)
        EXPECT_EQ(m_Ix.FindFieldIndexByID(ids[f]), f);
    EXPECT_EQ(m_Ix.FindFieldIndexByID(4), kIXNoField);
    EXPECT_EQ(TextOf(m_Ix), TextOf(expected));
}

TEST_F(Request, NoDictionaryAddsFieldsWhileTheFirstRowIsWritten) {
    Open(0x912 | IXPKGOPT_FIELDKEYS);
    ASSERT_TRUE(m_Ix.SetItemValue(12, "a"));
    ASSERT_TRUE(m_Ix.SetItemValue("Name", "n"));  // by key: ID = position + 1
    EXPECT_EQ(m_Ix.GetFieldIDAt(1), 2);
    EXPECT_STREQ(m_Ix.GetFieldKeyAt(1), "Name");
    ASSERT_TRUE(m_Ix.SetItemValue("NAME", "m"));  // keys match in any case
    ASSERT_TRUE(m_Ix.AddEOL());

    IXTraceCapture trace;
    EXPECT_FALSE(m_Ix.SetItemValue(99, "late"));
    EXPECT_EQ(m_Ix.GetLastErrorCode(), IXERR_FIELD_MISSING);
    EXPECT_TRUE(trace.Saw("CIXCommon::SetItemRawBinaryValueByID:字段不存在"));
    EXPECT_FALSE(m_Ix.SetItemValue("late", "x"));
    EXPECT_TRUE(trace.Saw("CIXCommon::SetItemRawBinaryValueByKey:字段太多"));
    ASSERT_TRUE(m_Ix.SetItemValue(12, "b"));
    ASSERT_TRUE(m_Ix.AddEOL());
    ASSERT_TRUE(m_Ix.SetEOR());
    EXPECT_EQ(TextOf(m_Ix), "IX,SPEC=2834,STRUCT=1108\r\n12|2,Name|\r\na|m|\r\nb||\r\n");
}

TEST_F(Request, FieldsKnownBeforeTheRowKeepTheirSeparators) {
    Open();
    ASSERT_TRUE(m_Ix.AddField(1, nullptr, 0));
    ASSERT_TRUE(m_Ix.AddField(2, nullptr, 0));
    ASSERT_TRUE(m_Ix.SetItemValue(3, "c"));
    ASSERT_TRUE(m_Ix.SetItemValue(1, "a"));
    EXPECT_EQ(TextOf(m_Ix), "a||c|");
}

TEST_F(Request, StructureLimitOfTheFirstRow) {
    Open();
    for (int i = 1; i <= kIXMaxStructFields; ++i)
        ASSERT_TRUE(m_Ix.SetItemLongValue(static_cast<WORD>(i), i));
    IXTraceCapture trace;
    EXPECT_FALSE(m_Ix.SetItemValue(999, "x"));
    EXPECT_EQ(m_Ix.GetLastErrorCode(), IXERR_FIELD_MISSING);
    // 128 fields are written but cannot be described in the headed form.
    ASSERT_TRUE(m_Ix.AddEOL());
    EXPECT_FALSE(m_Ix.SetEOR());
    EXPECT_EQ(m_Ix.GetLastErrorCode(), IXERR_NOT_ALLOWED);
    EXPECT_TRUE(trace.Saw("CIXCommon::AddFieldTag:字段数太多"));
}

TEST_F(Request, DictionaryFormWithoutDictionaryGivesNewFieldsNoColumn) {
    CIXDict dict(1, 1);
    FillTestDict(dict);
    m_Ix.SetDict(&dict);
    Open(0x811, 4096, 100);
    ASSERT_EQ(m_Ix.GetFieldNum(), 3);
    IXTraceCapture trace;
    EXPECT_FALSE(m_Ix.SetItemValue(5, "x"));
    EXPECT_EQ(m_Ix.GetLastErrorCode(), IXERR_COLUMN_MISSING);
    EXPECT_TRUE(trace.Saw("CIXCommon::SetItemRawBinaryValueByExtIndex:字段不存在"));
    EXPECT_EQ(TextOf(m_Ix), "|||");
}

TEST_F(Request, RefusedCallsAndTheirCodes) {
    Open(0x912);
    IXTraceCapture trace;
    struct Case {
        bool bResult;
        DWORD dwCode;
        const char* pszTrace;
    } cases[] = {
        {m_Ix.SetItemValue(WORD{0}, "x"), IXERR_NOT_ALLOWED,
         "CIXCommon::SetItemRawBinaryValueByID:字段ID为0"},
        {m_Ix.SetItemValue(static_cast<const char*>(nullptr), "x"), IXERR_NOT_ALLOWED,
         "CIXCommon::SetItemRawBinaryValueByKey:参数不正确"},
        {m_Ix.SetItemValue("key", "x"), IXERR_NOT_ALLOWED,
         "CIXCommon::SetItemRawBinaryValueByKey:对应类型的数据集不支持该方法"},
        {m_Ix.AddItemValue("x"), IXERR_NOT_ALLOWED,
         "CIXCommon::AddItemRawBinaryValue:对应类型的数据集不支持该方法"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.bResult);
        EXPECT_TRUE(trace.Saw(c.pszTrace)) << c.pszTrace;
    }
    EXPECT_EQ(m_Ix.GetLastErrorCode(), IXERR_NOT_ALLOWED);

    // A setter on an answer.
    char sz[64];
    CIXCommon answer;
    ASSERT_TRUE(answer.CreateStructToHostWrite(7, sz, sizeof(sz), 0x912, false));
    EXPECT_FALSE(answer.SetItemValue(5, "x"));
    EXPECT_EQ(answer.GetLastErrorCode(), IXERR_NOT_ALLOWED);
    // Any writer on a text being read.
    Received text("IX,SPEC=2322,STRUCT=7\r\n5|\r\nx|\r\n");
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToHostRead(7, text.Data(), text.Size()));
    EXPECT_FALSE(reader.SetItemValue(5, "y"));
    EXPECT_FALSE(reader.AddEOL());
    EXPECT_FALSE(reader.InitBuffer());
    EXPECT_EQ(reader.GetLastErrorCode(), IXERR_NOT_ALLOWED);
    EXPECT_EQ(std::string(text.Data(), text.Size()), "IX,SPEC=2322,STRUCT=7\r\n5|\r\nx|\r\n");
}

TEST_F(Request, TextLimitAndStickyFatalError) {
    Open(0x912, 0x30000);
    std::string longest(kIXMaxValueLength, 'v');
    ASSERT_TRUE(m_Ix.SetItemValue(1, longest.c_str()));
    IXTraceCapture trace;
    std::string tooLong(kIXMaxValueLength + 1, 'v');
    EXPECT_FALSE(m_Ix.SetItemValue(1, tooLong.c_str()));
    EXPECT_EQ(m_Ix.GetFatalError(), IXFATAL_TOO_LONG);
    EXPECT_TRUE(trace.Saw("CIXCommon::SetItemValue:字段太长"));
    // Every later write is refused until the error is cleared.
    EXPECT_FALSE(m_Ix.SetItemValue(2, "x"));
    EXPECT_FALSE(m_Ix.AddEOL());
    EXPECT_TRUE(trace.Saw("CIXCommon::AddEOL:数据集对象已经存在一个致命错误"));
    EXPECT_FALSE(m_Ix.InitBuffer());
    EXPECT_TRUE(trace.Saw("CIXCommon::InitBuffer:数据集对象已经存在一个致命错误"));
    EXPECT_FALSE(m_Ix.SetEOR());
    EXPECT_EQ(m_Ix.GetRestorePoint(), kIXNoOffset);
    EXPECT_TRUE(m_Ix.IsBufferFull());
    m_Ix.ClearContent();
    EXPECT_EQ(m_Ix.GetFatalError(), 0u);
    EXPECT_EQ(m_Ix.GetDataLength(), 0u);
    EXPECT_TRUE(m_Ix.InitBuffer());
    EXPECT_TRUE(m_Ix.SetItemValue(2, "x"));
}

TEST_F(Request, Utf8LimitCountsTheConvertedBytes) {
    Open(0x912 | IXPKGOPT_UTF8, 0x30000);
    // 30000 GBK characters of two bytes are 90000 bytes in UTF-8.
    std::string gbk;
    for (int i = 0; i < 30000; ++i)
        gbk += G("中");
    EXPECT_FALSE(m_Ix.SetItemValue(1, gbk.c_str()));
    EXPECT_EQ(m_Ix.GetFatalError(), IXFATAL_TOO_LONG);
    m_Ix.ClearContent();
    ASSERT_TRUE(m_Ix.InitBuffer());
    ASSERT_TRUE(m_Ix.SetItemValue(1, G("中文").c_str()));
    EXPECT_EQ(TextOf(m_Ix), "中文|");
    // Protected values are never converted; they are Base64 text.
    ASSERT_TRUE(m_Ix.SetItemValue(2, G("中文").c_str(), true));
    EXPECT_EQ(TextOf(m_Ix).find("中文|"), 0u);
}

TEST_F(Request, FixedBufferOverflowIsRestored) {
    Open(0x912, 64);
    DWORD dwPoint = m_Ix.GetRestorePoint();
    ASSERT_TRUE(m_Ix.SetItemValue(1, "first"));
    ASSERT_TRUE(m_Ix.SetItemValue(2, "row"));
    ASSERT_TRUE(m_Ix.AddEOL());
    EXPECT_FALSE(m_Ix.CommitOrRestore(dwPoint));  // fewer than 1024 bytes left
    dwPoint = m_Ix.GetRestorePoint();
    EXPECT_EQ(dwPoint, 12u);
    ASSERT_TRUE(m_Ix.SetItemValue(1, "second"));
    EXPECT_FALSE(m_Ix.SetItemValue(2, std::string(60, 'z').c_str()));
    EXPECT_EQ(m_Ix.GetFatalError(), IXFATAL_BUFFER_FULL);
    EXPECT_FALSE(m_Ix.CommitOrRestore(dwPoint));
    EXPECT_EQ(m_Ix.GetFatalError(), 0u);
    EXPECT_EQ(TextOf(m_Ix), "first|row|\r\n");
    // The next row is written from its skeleton.
    ASSERT_TRUE(m_Ix.SetItemValue(2, "b"));
    ASSERT_TRUE(m_Ix.AddEOL());
    EXPECT_EQ(TextOf(m_Ix), "first|row|\r\n|b|\r\n");

    IXTraceCapture trace;
    EXPECT_FALSE(m_Ix.SetItemValue(2, std::string(60, 'z').c_str()));
    EXPECT_FALSE(m_Ix.CommitOrRestore(kIXNoOffset));
    EXPECT_TRUE(trace.Saw("CIXCommon::CommitOrRestore:还原点不正确"));
    EXPECT_EQ(m_Ix.GetFatalError(), IXFATAL_BUFFER_FULL);
}

TEST_F(Request, ProtectedAndBinaryValuesReadBack) {
    Open();
    const BYTE abyRaw[] = {0, 1, '|', '\\', 0x0D, 0x0A, 0xFF};
    ASSERT_TRUE(m_Ix.SetItemValue(1, "secret", true));
    ASSERT_TRUE(m_Ix.SetItemBinaryValue(2, abyRaw, sizeof(abyRaw), false, false));
    ASSERT_TRUE(m_Ix.SetItemBinaryValue(3, abyRaw, sizeof(abyRaw), false, true));
    ASSERT_TRUE(m_Ix.SetItemBinaryValue(4, abyRaw, sizeof(abyRaw), true, true));
    ASSERT_TRUE(m_Ix.SetItemValue4X(5, "4x", true));
    ASSERT_TRUE(m_Ix.SetItemFlagValue(6, 300));
    ASSERT_TRUE(m_Ix.AddEOL());
    ASSERT_TRUE(m_Ix.SetEOR());
    std::string text = TextOf(m_Ix);
    EXPECT_EQ(text.find("secret"), std::string::npos);

    Received received(text);
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToHostRead(1, received.Data(), received.Size()));
    char sz[64];
    EXPECT_STREQ(reader.GetItemValueFromID(1, sz, sizeof(sz), true), "secret");
    for (auto [wID, bEncipher, bBase64] :
         {std::tuple{2, false, false}, {3, false, true}, {4, true, true}}) {
        BYTE aby[64];
        WORD wLength = 0;
        ASSERT_TRUE(reader.GetItemRawBinaryValueFromID(static_cast<WORD>(wID), sizeof(aby), aby,
                                                       &wLength, bEncipher, bBase64));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(aby), wLength),
                  std::string(reinterpret_cast<const char*>(abyRaw), sizeof(abyRaw)));
    }
    EXPECT_STREQ(reader.GetItemValue4XFromID(5, sz, sizeof(sz), true), "4x");
    EXPECT_EQ(reader.GetItemFlagValueFromID(6), 44);  // 300 cut to 8 bits
    EXPECT_EQ(reader.GetItemLongValueFromID(6), 300);
}

TEST_F(Request, HexValuesStyle) {
    Open();
    m_Ix.ModifyStyle(IXSTYLE_HEXVALUES, 0);
    ASSERT_TRUE(m_Ix.SetItemValue(1, "a\\0Ab"));
    EXPECT_EQ(TextOf(m_Ix), "a\\nb|");
}

TEST(IXCommonWrite, AnswersAppendValuesInColumnOrder) {
    char sz[256];
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStruct(7, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x922));
    for (const char* pszField : {"10", "20"})
        ASSERT_TRUE(ix.AddField(pszField));
    ASSERT_TRUE(ix.AddItemValue("a|b"));
    ASSERT_TRUE(ix.AddItemLongValue(-5));
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.AddItemFlagValue(7));
    ASSERT_TRUE(ix.AddItemBinaryValue("\r\n", 2, false, false));
    ASSERT_TRUE(ix.AddEOL());
    EXPECT_EQ(TextOf(ix), "a\\sb|-5|\r\n7|\\r\\n|\r\n");
}

TEST(IXCommonWrite, FixedAnswerBufferOverflowIsRestored) {
    char sz[40];
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStruct(7, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x922));
    ASSERT_TRUE(ix.AddField("1"));
    std::vector<std::string> written;
    for (const char* pszValue : {"aaaa", "bbbb", "cccccccc||||||||cccc", "dd"}) {
        DWORD dwPoint = ix.GetRestorePoint();
        ix.AddItemValue(pszValue);
        ix.AddEOL();
        if (ix.GetFatalError() == 0) written.emplace_back(pszValue);
        ix.CommitOrRestore(dwPoint);
        EXPECT_EQ(ix.GetFatalError(), 0u);
    }
    EXPECT_EQ(written, (std::vector<std::string>{"aaaa", "bbbb", "dd"}));
    EXPECT_EQ(std::string(sz, ix.GetDataLength()), "aaaa|\r\nbbbb|\r\ndd|\r\n");
}

TEST(IXCommonWrite, GrowableBufferStopsAtOneMebibyte) {
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStruct(7, nullptr, 0, 0, IXSTYLE_WRITE | IXSTYLE_GROWABLE, 0x922));
    ASSERT_TRUE(ix.AddField("1"));
    std::string value(60000, 'v');
    int nRows = 0;
    while (ix.AddItemValue(value.c_str()) && ix.AddEOL())
        ++nRows;
    EXPECT_EQ(ix.GetFatalError(), IXFATAL_BUFFER_FULL);
    EXPECT_GE(ix.GetBufferCapacity(), kIXGrowLimit);
    EXPECT_LT(ix.GetBufferCapacity(), kIXGrowLimit + 0x40000);
    EXPECT_GE(nRows, 16);
    // Growable buffers have nothing to restore.
    EXPECT_TRUE(ix.CommitOrRestore(0));
}

TEST(IXCommonWrite, NestedDataSetIntoTheSpecialField) {
    char szChild[128];
    CIXCommon parent;
    char sz[512];
    ASSERT_TRUE(parent.CreateStructToNodeWrite(1108, sz, sizeof(sz)));
    CIXCommon child;
    ASSERT_TRUE(child.CreateStructToRSWrite(33, szChild, sizeof(szChild), true, &parent));
    for (const char* pszField : {"5", "6", "7"})
        ASSERT_TRUE(child.AddField(pszField));
    ASSERT_TRUE(child.AddItemValue("x"));
    ASSERT_TRUE(child.AddEOL());
    ASSERT_TRUE(child.SetReturn(0, "ok", 1));

    ASSERT_TRUE(parent.SetItemIXCommonValue(1242, &child));
    ASSERT_EQ(parent.GetFieldNum(), 3);
    EXPECT_EQ(parent.GetFieldIDAt(0), 1240);
    EXPECT_EQ(parent.GetFieldIDAt(1), 1241);
    EXPECT_EQ(parent.GetFieldIDAt(2), 1242);
    ASSERT_TRUE(parent.SetItemIXCommonValue(50, &child));
    ASSERT_EQ(parent.GetFieldNum(), 4);
    ASSERT_TRUE(parent.AddEOL());
    ASSERT_TRUE(parent.SetEOR());

    // Field 1241: Base64 of the three IDs as 16-bit little-endian numbers.
    const BYTE abyIDs[] = {5, 0, 6, 0, 7, 0};
    char szIDs[16];
    IXBase64Encode(abyIDs, sizeof(abyIDs), szIDs, sizeof(szIDs));
    std::string childText = TextOf(child);
    std::string escaped(childText.size() * 2 + 1, '\0');
    escaped.resize(
        static_cast<size_t>(IXEscape(childText.data(), static_cast<int>(childText.size()),
                                     escaped.data(), static_cast<int>(escaped.size()))));
    EXPECT_EQ(TextOf(parent), "IX,SPEC=2322,STRUCT=1108\r\n1240|1241|1242|50|\r\n33|" +
                                  std::string(szIDs) + "|" + escaped + "|" + escaped + "|\r\n");

    IXTraceCapture trace;
    EXPECT_FALSE(parent.SetItemIXCommonValue(1, nullptr));
    EXPECT_EQ(parent.GetFatalError(), IXFATAL_TOO_LONG);
    EXPECT_TRUE(trace.Saw("CIXCommon::SetItemIXCommonValue:数据为空"));
}

TEST(IXCommonWrite, PrimitivesRefuseNullData) {
    char sz[64];
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToNodeWrite(1, sz, sizeof(sz)));
    EXPECT_FALSE(ix.InsertToBuffer(0, nullptr, 1));
    EXPECT_EQ(ix.GetFatalError(), IXFATAL_NULL_DATA);
    ix.ClearContent();
    EXPECT_FALSE(ix.ReplaceToBuffer(0, 5, "x", 1));  // beyond the text
    ix.ClearContent();
    ASSERT_TRUE(ix.InsertToBuffer(0, "ab", 2));
    ASSERT_TRUE(ix.InsertToBuffer(99, "cd", 2));  // clamped to the end
    ASSERT_TRUE(ix.ReplaceToBuffer(1, 3, "XYZ", 3));
    EXPECT_EQ(TextOf(ix), "aXYZd");
    EXPECT_EQ(sz[5], '\0');
    EXPECT_FALSE(ix.InsertToBuffer(0, std::string(60, 'x').c_str(), 60));
    EXPECT_EQ(ix.GetFatalError(), IXFATAL_BUFFER_FULL);
}

}  // namespace
