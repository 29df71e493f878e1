/*
 * Opens CIXCommon data sets for reading and writing, then checks their options, fields, rows, line
 * offsets and traced refusal messages. The openers settle the package options from the dictionary,
 * the caller's request or the parent, and those options decide whether the text carries a header
 * with SPEC, a field line and a summary line. Reading tests open a finished text and query it.
 * Writing tests open a buffer and then add fields or values. Each IXTraceCapture is created ahead
 * of the call whose message it is asked for.
 */
#include "data/ix/IXCommon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ix/IXDict.h"
#include "data/ix/WtCache.h"
#include "tests/data/ix/IXCommonFixtures.h"

namespace {

// A dictionary whose format word is the binary form's version (0: the raw
// form without option word).
void MakeOldFormatDict(CIXDict& source, WORD wVersion, CIXDict* pTarget) {
    // The detour through a binary image is what gives the target its format: the source is filled
    // normally, exported as wVersion and imported into a second dictionary.
    FillTestDict(source);
    std::vector<BYTE> image(1 << 16);
    DWORD dwUsed = 0;
    ASSERT_TRUE(
        source.ExportToBuf(image.data(), static_cast<DWORD>(image.size()), wVersion, &dwUsed));
    // The last argument must match the image. Format 0 has no leading option word, so reading it
    // as an ordinary image would shift every following value by two bytes.
    ASSERT_TRUE(pTarget->ImportFromBuf(image.data(), dwUsed, wVersion == 0));
    ASSERT_EQ(pTarget->GetFormat(), wVersion);
}

TEST(IXCommon, ConstructionAndResetLeaveAnEmptyDataSet) {
    CIXDict dict(1, 1);
    CWtCache cache;
    CIXCommon ix(nullptr, &cache, 0);
    EXPECT_EQ(ix.GetBufferPtr(), nullptr);
    EXPECT_STREQ(ix.GetStructName(), "0");
    EXPECT_EQ(ix.GetStyle(), 0u);
    EXPECT_EQ(ix.GetPkgOpt(), 0u);
    EXPECT_EQ(ix.GetFieldInfoAt(0), nullptr);

    // A caller's buffer is only forgotten; the surroundings stay.
    std::vector<char> buffer(256, 'x');
    ASSERT_TRUE(ix.CreateStructToNodeWrite(1108, buffer.data(), 256));
    // The value lands at offset 0 of the buffer, which is why the check after Reset can look for
    // "v|" in the first two bytes.
    ASSERT_TRUE(ix.SetItemValue(7, "v"));
    ix.SetDict(&dict);
    ix.Reset();
    EXPECT_EQ(ix.GetBufferPtr(), nullptr);
    EXPECT_EQ(ix.GetDataLength(), 0u);
    EXPECT_STREQ(ix.GetStructName(), "0");
    EXPECT_EQ(ix.GetFatalError(), 0u);
    EXPECT_EQ(ix.GetDict(), &dict);
    EXPECT_EQ(std::string(buffer.data(), 2), "v|");  // the caller's, untouched by Reset

    // An owned (grown) buffer is freed by Reset; AddressSanitizer would
    // report the leak otherwise.
    ix.SetDict(nullptr);
    // The style must be set before opening, because a null buffer of size 0 is accepted just for
    // growable data sets. The same opening without this style is refused in
    // RefusedTextsNameTheReason.
    ix.ModifyStyle(IXSTYLE_GROWABLE, 0);
    ASSERT_TRUE(ix.CreateStructToNodeWrite(1108, nullptr, 0));
    ASSERT_TRUE(ix.SetItemValue(7, "v"));
    EXPECT_NE(ix.GetBufferPtr(), nullptr);
    ix.Reset();
    EXPECT_EQ(ix.GetBufferPtr(), nullptr);
}

TEST(IXCommon, OpenersDerivePackageOptions) {
    CIXDict current(1, 1);
    FillTestDict(current);
    CIXDict source(1, 1);
    CIXDict version2(0, 0);
    MakeOldFormatDict(source, 2, &version2);
    CIXDict rawSource(1, 1);
    CIXDict raw(0, 0);
    MakeOldFormatDict(rawSource, 0, &raw);
    CIXDict source4(1, 1);
    CIXDict version4(0, 0);
    MakeOldFormatDict(source4, 4, &version4);

    // Opening without explicit options falls back on the dictionary. A format 2 dictionary counts
    // as none and gives the headed form 0x912 (SPEC=2322), while formats 0 and 4 and a dictionary
    // filled directly give the dictionary form 0x11.
    struct NodeCase {
        const CIXDict* pDict;
        DWORD dwExpected;
    } nodeCases[] = {
        {nullptr, 0x912}, {&current, 0x11}, {&version2, 0x912}, {&raw, 0x11}, {&version4, 0x11}};
    for (const auto& c : nodeCases) {
        CIXCommon ix(c.pDict);
        char sz[64];
        ASSERT_TRUE(ix.CreateStructToNodeWrite(100, sz, sizeof(sz)));
        EXPECT_EQ(ix.GetPkgOpt(), c.dwExpected);
        EXPECT_EQ(ix.GetStyle() & IXSTYLE_MODEMASK, IXSTYLE_WRITE);
    }

    // An answer turns the 0x10 digit of the request into 0x20. For 0x912 the strict opening also
    // replaces 0x800 by 0x400 (0x522), and the other one keeps 0x800 beside 0x400 (0xD22). The
    // dictionary form 0x11 gains neither bit.
    struct HostCase {
        DWORD dwRequest;
        bool bStrict;
        DWORD dwExpected;
    } hostCases[] = {{0x912, true, 0x522}, {0x912, false, 0xD22}, {0x11, false, 0x21}};
    for (const auto& c : hostCases) {
        CIXCommon ix(&current);
        char sz[64];
        ASSERT_TRUE(ix.CreateStructToHostWrite(101, sz, sizeof(sz), c.dwRequest, c.bStrict));
        EXPECT_EQ(ix.GetPkgOpt(), c.dwExpected);
    }

    // A record set takes its options from the parent, with 0x30 in place of 0x10 and 0x800 set. So
    // 0x11 becomes 0x831, and 0x612 loses 0x400 but keeps 0x200, giving 0xA32.
    struct RecordSetCase {
        DWORD dwParent;
        DWORD dwExpected;
    } rsCases[] = {{0x912, 0x932}, {0x11, 0x831}, {0x612, 0xA32}};
    for (const auto& c : rsCases) {
        CIXCommon parent(&current);
        char szParent[64];
        ASSERT_TRUE(parent.CreateStruct(100, szParent, 0, sizeof(szParent), IXSTYLE_WRITE,
                                        c.dwParent | IXPKGOPT_NODICT));
        CIXCommon child;
        char sz[64];
        ASSERT_TRUE(child.CreateStructToRSWrite(101, sz, sizeof(sz), true, &parent));
        EXPECT_EQ(child.GetPkgOpt(), c.dwExpected) << std::hex << c.dwParent;
    }

    IXTraceCapture trace;
    CIXCommon orphan;
    char sz[8] = "x";
    // The options can't be derived without a parent, so both record set openers fail and trace it
    // under their own name.
    EXPECT_FALSE(orphan.CreateStructToRSRead(7, sz, 1, false, nullptr));
    EXPECT_TRUE(trace.Saw("CIXCommon::CreateStructToRSRead:创建结构失败,父对象为空"));
    EXPECT_FALSE(orphan.CreateStructToRSWrite(7, sz, sizeof(sz), false, nullptr));
    EXPECT_TRUE(trace.Saw("CIXCommon::CreateStructToRSWrite:创建结构失败,父对象为空"));
}

// The headed request of the text format, read and written back.
TEST(IXCommon, HeadedRequestReadAndWrittenBackByteForByte) {
    // SPEC is the decimal form of the package options: 2322 is 0x912 and 6418 is 0x1912. The extra
    // 0x1000 stands for lines that end in LF alone.
    const char* apszTexts[] = {
        "IX,SPEC=2322,STRUCT=1108\r\n12|34|\r\na|b|\r\n",
        "IX,SPEC=6418,STRUCT=1108\n12|34|\na|b|\n",  // 0x1912: LF line ends
    };
    for (const char* pszText : apszTexts) {
        SCOPED_TRACE(pszText);
        Received text(pszText);
        CIXCommon reader;
        // The structure ID passed here is 1, yet the name read back is "1108": the STRUCT entry of
        // the header wins over the argument.
        ASSERT_TRUE(reader.CreateStructToHostRead(1, text.Data(), text.Size()));
        EXPECT_STREQ(reader.GetStructName(), "1108");
        ASSERT_EQ(reader.GetFieldNum(), 2);
        EXPECT_EQ(reader.GetFieldIDAt(0), 12);
        EXPECT_EQ(reader.GetFieldIDAt(1), 34);
        EXPECT_EQ(reader.GetRowCount(), 1u);
        EXPECT_EQ(ReadRows(reader), (std::vector<std::vector<std::string>>{{"a", "b"}}));

        char szOut[256];
        CIXCommon writer;
        // Passing on the reader's options makes the writer repeat both the SPEC number and the
        // line ends, without which the comparison of bytes would fail.
        ASSERT_TRUE(
            writer.CreateStruct(1108, szOut, 0, sizeof(szOut), IXSTYLE_WRITE, reader.GetPkgOpt()));
        // ReadRows has already walked the rows, so the reader must go back. MoveToLine counts data
        // rows from 1, unlike HardSeekTo, which counts text lines from 0 and includes the header.
        ASSERT_TRUE(reader.MoveToLine(1));
        for (WORD i = 0; i < reader.GetFieldNum(); ++i) {
            char sz[64];
            // No field was added to the writer beforehand. The line "12|34|" of the result comes
            // from the IDs given here, in the order of the calls.
            ASSERT_TRUE(writer.SetItemValue(reader.GetFieldIDAt(i),
                                            reader.GetItemValueByExtIndex(i, sz, sizeof(sz))));
        }
        ASSERT_TRUE(writer.AddEOL());
        ASSERT_TRUE(writer.SetEOR());
        EXPECT_EQ(TextOf(writer), pszText);
    }

    // The text decides the line ends, whatever SPEC says.
    Received lf("IX,SPEC=2322,STRUCT=1108\n12|34|\na|b|\n");
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToHostRead(1, lf.Data(), lf.Size()));
    // SPEC=2322 alone would be 0x912. The LF after the header adds 0x1000.
    EXPECT_EQ(reader.GetPkgOpt(), 0x1912u);
}

TEST(IXCommon, RefusedTextsNameTheReason) {
    // The cases stop at successive stages: an unsupported option number (2323 is 0x913), a header
    // without line end, SPEC without a value, no field line behind the summary, a field ID of 0,
    // and a text without header when no dictionary is set.
    struct Case {
        const char* pszText;
        const char* pszReason;
    } cases[] = {
        {"IX,SPEC=2323,STRUCT=7\r\n12|\r\n", "CIXCommon::CreateStructAs:数据版本不支持"},
        {"IX,SPEC=2322,STRUCT=7", "CIXCommon::CreateStructAs:版本标记不存在"},
        {"IX,SPEC,STRUCT=7\r\n", "CIXCommon::CreateStructAs:头信息定义(SPEC)错误"},
        {"IX,SPEC=2338,STRUCT=7\r\n0|ok|0|||", "CIXCommon::CreateStructAs:字段定义信息错误"},
        {"IX,SPEC=2322,STRUCT=7\r\n0|\r\n", "CIXCommon::CreateStructAs:字段定义错误,ID为空"},
        // Dictionary form without dictionary.
        {"0|ok|0|||\r\n", "CIXCommon::CreateStructAs:当前正在使用2X数据集,但字典未定义"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        IXTraceCapture trace;
        Received text(c.pszText);
        CIXCommon ix;
        EXPECT_FALSE(ix.CreateStructToNodeRead(7, text.Data(), text.Size()));
        EXPECT_TRUE(trace.Saw(c.pszReason));
        // One failure leaves two messages, the reason from CreateStructAs and then the name of the
        // opener that gave up.
        EXPECT_TRUE(trace.Saw("CIXCommon::CreateStructToNodeRead:创建结构失败"));
    }
    // No buffer at all.
    IXTraceCapture trace;
    CIXCommon ix;
    EXPECT_FALSE(ix.CreateStructToNodeWrite(7, nullptr, 0));
    EXPECT_TRUE(trace.Saw("CIXCommon::CreateStructAs:缓冲区太小"));
}

TEST(IXCommon, HeadedAnswerOpensOnItsFirstRow) {
    Received text("IX,SPEC=2338,STRUCT=7\r\n0|ok|2|||\r\n5|6|\r\nx|y|\r\nz|w|\r\n");
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToNodeRead(7, text.Data(), text.Size()));
    EXPECT_EQ(ix.GetPkgOpt(), 0x922u);
    EXPECT_EQ(ix.GetCurLineOffset(), ix.GetLineOffset(3));
    EXPECT_EQ(ix.GetReturnNo(), 0);
    EXPECT_EQ(ix.GetRowCount(), 2u);

    Received empty("IX,SPEC=2338,STRUCT=7\r\n-5|failed|0|||\r\n5|6|\r\n");
    CIXCommon none;
    ASSERT_TRUE(none.CreateStructToNodeRead(7, empty.Data(), empty.Size()));
    EXPECT_TRUE(none.IsContentEmpty());
    // With no row to stand on, the cursor stays at offset 0, while the return number can still be
    // read from the summary.
    EXPECT_EQ(none.GetCurLineOffset(), 0u);
    EXPECT_EQ(none.GetReturnNo(), -5);
    EXPECT_EQ(none.GetRowCount(), 0u);
}

TEST(IXCommon, ReturnNumberOfRequestsAndBrokenSummaries) {
    IXTraceCapture trace;
    // A request has no summary line, so the -5 in its row is plain data. GetReturnNo gives -1
    // without a trace.
    Received request("IX,SPEC=2322,STRUCT=7\r\n5|\r\n-5|\r\n");
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToHostRead(7, request.Data(), request.Size()));
    EXPECT_EQ(ix.GetReturnNo(), -1);
    EXPECT_EQ(trace.Text(), "");

    // The summary "-5" lacks the closing "|", so no column is found. The result is again -1, and
    // the trace is what tells this case from a request.
    Received noColumn("IX,SPEC=2338,STRUCT=7\r\n-5\r\n5|\r\n");
    CIXCommon answer;
    ASSERT_TRUE(answer.CreateStructToNodeRead(7, noColumn.Data(), noColumn.Size()));
    EXPECT_EQ(answer.GetReturnNo(), -1);
    EXPECT_TRUE(trace.Saw("CIXCommon::GetReturnNo:返回值字段不存在"));
}

TEST(IXCommon, LinesAndSeeking) {
    Received text("IX,SPEC=2338,STRUCT=7\r\n0|ok|2|||\r\n5|\r\nx|\r\ntail|");
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToNodeRead(7, text.Data(), text.Size()));
    struct Case {
        DWORD dwLine;
        DWORD dwOffset;
        DWORD dwLength;
    } cases[] = {
        {0, 0, 21}, {1, 23, 9}, {2, 34, 2}, {3, 38, 2}, {4, 42, 0}, {5, kIXNoOffset, kIXNoOffset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwLine);
        EXPECT_EQ(ix.GetLineOffset(c.dwLine), c.dwOffset);
        EXPECT_EQ(ix.GetLineLength(c.dwLine), c.dwLength);
        const char* p = ix.GetLinePtr(c.dwLine);
        EXPECT_EQ(p, c.dwOffset == kIXNoOffset ? nullptr : text.Data() + c.dwOffset);
    }
    EXPECT_EQ(ix.GetHeaderLineCount(), 3u);
    EXPECT_EQ(ix.GetFieldLineNo(), 2u);
    EXPECT_EQ(ix.GetSummaryLineNo(), 1u);

    IXTraceCapture trace;
    EXPECT_TRUE(ix.HardSeekTo(0));
    EXPECT_EQ(ix.GetCurLineOffset(), 0u);
    EXPECT_TRUE(ix.HardSeekTo(4));  // the last line has no line end but holds text
    EXPECT_FALSE(ix.HardSeekTo(5));
    EXPECT_TRUE(trace.Saw("CIXCommon::HardSeekTo:已经移动到了数据集尾部"));

    CIXCommon nothing;
    EXPECT_FALSE(nothing.HardSeekTo(0));
    EXPECT_TRUE(trace.Saw("CIXCommon::HardSeekTo:缓冲区为空"));
}

TEST(IXCommon, AddFieldNamesFieldsByTextOrNumber) {
    char sz[256];
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStruct(7, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x912 | IXPKGOPT_FIELDKEYS));
    ASSERT_TRUE(ix.AddField("12"));
    ASSERT_TRUE(ix.AddField("x"));
    ASSERT_TRUE(ix.AddFieldAsKey(77));
    ASSERT_TRUE(ix.AddField(40, "Key40", 400));
    ASSERT_EQ(ix.GetFieldNum(), 4);
    struct Expect {
        WORD wID;
        const char* pszKey;
        // A numeric text becomes the ID itself. Other text gets the position counted from 1, so
        // "x" as second field gets 2. AddFieldAsKey keeps its number as key text and also numbers
        // by position, so 77 becomes ID 3.
        WORD wMapped;
    } expected[] = {{12, "12", 12}, {2, "x", 2}, {3, "77", 3}, {40, "Key40", 400}};
    for (WORD i = 0; i < 4; ++i) {
        EXPECT_EQ(ix.GetFieldIDAt(i), expected[i].wID);
        EXPECT_STREQ(ix.GetFieldKeyAt(i), expected[i].pszKey);
        EXPECT_EQ(ix.GetFieldMappedIDAt(i), expected[i].wMapped);
    }
    // The field was added as "Key40", so the key search ignores case.
    EXPECT_EQ(ix.FindFieldIndexByKey("KEY40"), 3);
    // A position past the last field yields 0 instead of failing.
    EXPECT_EQ(ix.GetFieldMappedIDAt(9), 0);

    // The same ID again updates the field in place.
    ASSERT_TRUE(ix.AddField(12, "again", 99));
    EXPECT_EQ(ix.GetFieldNum(), 4);
    EXPECT_STREQ(ix.GetFieldKeyAt(0), "again");
    EXPECT_EQ(ix.GetFieldMappedIDAt(0), 99);

    // Refused by kind: records needed, or records not carried.
    IXTraceCapture trace;
    CIXCommon infos;
    ASSERT_TRUE(
        infos.CreateStruct(7, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x912 | IXPKGOPT_FIELDINFOS));
    EXPECT_FALSE(infos.AddField("12"));
    EXPECT_EQ(infos.GetLastErrorCode(), IXERR_NOT_ALLOWED);
    EXPECT_TRUE(trace.Saw("CIXCommon::AddField:当前数据集支持字段信息,不支持当前操作"));
    EXPECT_FALSE(infos.AddFieldAsKey(3));
    EXPECT_TRUE(trace.Saw("CIXCommon::AddFieldAsKey:当前数据集支持字段信息,不支持当前操作"));
    IXFieldInfo info = MakeField(0, 5, "Five");
    ASSERT_TRUE(infos.AddField(&info, nullptr, 0));
    // The unary plus hands the macro a temporary value instead of a reference to the member, which
    // a packed structure would not allow.
    EXPECT_EQ(+infos.GetFieldInfoAt(0)->m_wWidth, 8);
    EXPECT_FALSE(ix.AddField(&info, nullptr, 0));
    EXPECT_TRUE(trace.Saw("CIXCommon::AddField:当前数据集不支持字段信息,不支持当前操作"));

    // Writing is needed.
    Received text("IX,SPEC=2322,STRUCT=7\r\n5|\r\n");
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToHostRead(7, text.Data(), text.Size()));
    EXPECT_FALSE(reader.AddField(6, nullptr, 0));
    EXPECT_EQ(reader.GetLastErrorCode(), IXERR_NOT_ALLOWED);
    EXPECT_TRUE(trace.Saw("CIXCommon::AddFieldDynamic:数据集禁止写入"));
}

TEST(IXCommon, FieldAndKeyPoolLimits) {
    char sz[256];
    IXTraceCapture trace;
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStruct(7, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x912));
    for (int i = 1; i <= kIXMaxStructFields; ++i)
        ASSERT_TRUE(ix.AddField(static_cast<WORD>(i), nullptr, 0));
    // 129 is an ID not used so far, so the call asks for a new field and not for an update in
    // place.
    EXPECT_FALSE(ix.AddField(129, nullptr, 0));
    EXPECT_TRUE(trace.Saw("CIXCommon::AddFieldDynamic:字段数太多"));
    EXPECT_EQ(ix.GetFieldNum(), kIXMaxStructFields);

    // 2048 bytes of keys with their NULs fit: 16 keys of 127 characters.
    CIXCommon keyed;
    ASSERT_TRUE(keyed.CreateStruct(7, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x912 | 0x200));
    std::string key(127, 'k');
    for (int i = 1; i <= 16; ++i) {
        // Changing the first letter, from 'b' to 'q', keeps the 16 keys distinct without changing
        // their length. Each takes 127 + 1 bytes, and 16 * 128 is exactly 2048.
        key[0] = static_cast<char>('a' + i);
        ASSERT_TRUE(keyed.AddField(static_cast<WORD>(i), key.c_str(), 0)) << i;
    }
    EXPECT_FALSE(keyed.AddField(17, "", 0));  // one byte more
    EXPECT_TRUE(trace.Saw("CIXCommon::AddFieldDynamic:字段信息太长"));
    EXPECT_EQ(keyed.GetFieldNum(), 16);
    // A null key differs from an empty one: the empty key needs a byte for its NUL, a null key
    // takes nothing from the full pool.
    EXPECT_TRUE(keyed.AddField(17, nullptr, 0));  // no key, no byte
}

TEST(IXCommon, DictionaryFormTakesTheStructureFromTheDictionary) {
    CIXDict dict(1, 1);
    FillTestDict(dict);
    char sz[256];
    CIXCommon ix(&dict);
    ASSERT_TRUE(ix.CreateStructToNodeWrite(102, sz, sizeof(sz)));
    ASSERT_EQ(ix.GetFieldNum(), 2);
    // The structure's own definition comes before the common one.
    EXPECT_STREQ(ix.GetFieldInfoAt(0)->m_szCaption, "Own10");
    EXPECT_STREQ(ix.GetFieldInfoByID(11)->m_szCaption, "F11");
    EXPECT_EQ(ix.GetFieldInfoByID(12), nullptr);
    // The dictionary form has no field line in its text, so there is no line number to report.
    EXPECT_EQ(ix.GetFieldLineNo(), kIXNoOffset);

    IXTraceCapture trace;
    EXPECT_FALSE(ix.CreateStructToNodeWrite(555, sz, sizeof(sz)));
    EXPECT_TRUE(trace.Saw("CIXCommon::CreateStructAs:映射字典结构失败"));

    // A structure whose field the dictionary does not describe.
    CIXDict loose(1, 1);
    std::vector<IXFieldInfo> fields = CommonFields(1, 2);
    loose.RegisterFieldInfos(fields.data(), 2, false);
    const WORD awIDs[] = {1, 2};
    loose.RegisterStruct(9, awIDs, 2, false);
    CIXCommon headed(&loose);
    // Option 0x12 also takes the fields from the dictionary: both are present right after opening,
    // before any AddField.
    ASSERT_TRUE(headed.CreateStruct(9, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x12));
    EXPECT_EQ(headed.GetFieldNum(), 2);
    // Reading and writing exclude each other, so the two mode bits together are refused.
    EXPECT_FALSE(headed.CreateStruct(9, sz, 0, sizeof(sz), IXSTYLE_READ | IXSTYLE_WRITE, 0x12));
    EXPECT_TRUE(trace.Saw("CIXCommon::CreateStructAs:打开模式不正确"));
}

TEST(IXCommon, OldDictionariesCannotServeTheDictionaryForm) {
    CIXDict source(1, 1);
    CIXDict version2(0, 0);
    MakeOldFormatDict(source, 2, &version2);
    IXTraceCapture trace;
    char sz[64];
    CIXCommon ix(&version2);
    // The openers avoid this by choosing 0x912 for such a dictionary. CreateStruct takes the
    // options as given, so the format 2 dictionary is refused, for 0x11 with the same message as a
    // missing one.
    EXPECT_FALSE(ix.CreateStruct(100, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x11));
    EXPECT_TRUE(trace.Saw("CIXCommon::CreateStructAs:当前正在使用2X数据集,但字典未定义"));
    EXPECT_FALSE(ix.CreateStruct(100, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x12));
    EXPECT_TRUE(trace.Saw("CIXCommon::CreateStructAs:字典定义为空"));
}

TEST(IXCommon, ModifyTouchesOnlyItsBits) {
    char sz[64];
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToNodeWrite(7, sz, sizeof(sz)));
    // The first argument names bits to set, the second bits to clear. WRITE goes, HEXVALUES
    // arrives, and the rest of the requested 0xFFFF00 is dropped.
    ix.ModifyStyle(0xFFFF00 | IXSTYLE_HEXVALUES, IXSTYLE_WRITE);
    EXPECT_EQ(ix.GetStyle(), IXSTYLE_HEXVALUES);
    // The low byte 0x12 can't be changed this way, and bits above 0xFFFF are dropped. Clearing
    // comes before setting: 0x912 without 0x900 is 0x12, and adding 0xFF00 gives 0xFF12. The
    // reverse order would end in 0xF612.
    ix.ModifyPkgOpt(0xFFFFFF, 0x0900);
    EXPECT_EQ(ix.GetPkgOpt(), 0xFF12u);
}

}  // namespace
