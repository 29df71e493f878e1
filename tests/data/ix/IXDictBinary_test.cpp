// The dictionary's binary form: export and import of every version, the
// raw form of trading centres, truncated trailers and refused buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/ix/IXDict.h"
#include "tests/data/ix/IXDictFixtures.h"
#include "tests/data/ix/IXTraceCapture.h"

namespace {

// Each table gets one entry: field 900 derived from field 6, a field order for structure 20, and
// an extensible structure 22 with one field. The IDs must fit those registered in FillRich.
constexpr char kMapperText[] =
    "<?xml version=\"1.0\"?>\n"
    "<IXMapper>\n"
    " <Compatible>\n"
    "  <NamesMapper><Mapper StructID=\"0\" ID=\"900\" DeriveFromID=\"6\" Name=\"Derived\"/>"
    "</NamesMapper>\n"
    "  <OrdersMapper><Mapper ID=\"20\" Seq=\"8,5\"/></OrdersMapper>\n"
    " </Compatible>\n"
    " <Extensible><Struct ID=\"22\" Seq=\"5\"><Field ID=\"5\" Desc=\"Ext5\"/></Struct>"
    "</Extensible>\n"
    "</IXMapper>\n";

// Fields of every kind of owner, three structures and every mapper table.
void FillRich(CIXDict& dict) {
    // ID 7 exists twice, as a common field and as one owned by structure 20, while 8 and 9 exist
    // just with an owner. The folding tests depend on this mix.
    std::vector<IXFieldInfo> fields = {MakeField(0, 5, "Five"),  MakeField(0, 6, "Six"),
                                       MakeField(0, 7, "Seven"), MakeField(20, 7, "Own7"),
                                       MakeField(20, 8, "Own8"), MakeField(21, 9, "Own9")};
    fields[5].m_abyReserved[0] = 0xAB;  // copied unchanged
    ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), static_cast<int>(fields.size()), false));
    // A reference names owner, field and mapped ID. Field 8 sits at position 2 and field 5 at
    // position 0, the two that the mapper's order "8,5" picks.
    auto s20 = Refs({{0, 5, 0}, {20, 7, 0}, {20, 8, 0}, {0, 6, 0}});
    // The mapped ID 3 is the one nonzero value here, so a round trip that loses mapped IDs shows
    // up.
    auto s21 = Refs({{21, 9, 3}});
    auto s22 = Refs({{0, 5, 0}});
    ASSERT_TRUE(dict.RegisterStructAndFields(20, s20.data(), 4, false, false));
    ASSERT_TRUE(dict.RegisterStructAndFields(21, s21.data(), 1, false, false));
    ASSERT_TRUE(dict.RegisterStructAndFields(22, s22.data(), 1, false, false));
    TempFile file("rich_mapper.xml", kMapperText);
    ASSERT_TRUE(dict.LoadMapperFromFile(file.Path(), true));
    // These counts make sure that the mapper text was really taken in. Otherwise later comparisons
    // would pass on empty tables.
    ASSERT_EQ(dict.GetMappedFieldCount(), 1);
    ASSERT_EQ(dict.GetMappedStructCount(), 1);
    ASSERT_EQ(dict.GetExtStructCount(), 1);
}

std::vector<BYTE> Export(const CIXDict& dict, WORD wOption) {
    std::vector<BYTE> buffer(1 << 16);
    DWORD dwUsed = 0;
    // The check is an EXPECT because a fatal ASSERT can't be used in a function that returns a
    // value.
    EXPECT_TRUE(
        dict.ExportToBuf(buffer.data(), static_cast<DWORD>(buffer.size()), wOption, &dwUsed));
    buffer.resize(dwUsed);
    return buffer;
}

template <class T>
bool SameBytes(const T* a, const T* b, int n) {
    // An empty table may have a null pointer, so n == 0 is answered before memcmp is reached.
    return n == 0 || std::memcmp(a, b, sizeof(T) * static_cast<size_t>(n)) == 0;
}

void ExpectSameTables(const CIXDict& a, const CIXDict& b) {
    // The counts are fatal checks ahead of each comparison, because the number of compared bytes
    // comes from the first dictionary and would overrun a shorter table in the second.
    ASSERT_EQ(a.GetFieldCount(), b.GetFieldCount());
    EXPECT_TRUE(SameBytes(a.GetFieldInfos(), b.GetFieldInfos(), a.GetFieldCount()));
    ASSERT_EQ(a.GetStructCount(), b.GetStructCount());
    // Structures are compared member by member, since they hold pointers. Comparing their raw
    // bytes would compare addresses that differ between two equal dictionaries.
    for (int i = 0; i < a.GetStructCount(); ++i) {
        const IXStructInfo& sa = a.GetStructInfos()[i];
        const IXStructInfo& sb = b.GetStructInfos()[i];
        EXPECT_EQ(+sa.m_wStructID, sb.m_wStructID);
        ASSERT_EQ(+sa.m_wFieldNum, sb.m_wFieldNum);
        EXPECT_TRUE(SameBytes(sa.m_pFieldRefs, sb.m_pFieldRefs, sa.m_wFieldNum));
    }
    ASSERT_EQ(a.GetMappedFieldCount(), b.GetMappedFieldCount());
    EXPECT_TRUE(
        SameBytes(a.GetMappedFieldInfos(), b.GetMappedFieldInfos(), a.GetMappedFieldCount()));
    ASSERT_EQ(a.GetMappedStructCount(), b.GetMappedStructCount());
    for (int i = 0; i < a.GetMappedStructCount(); ++i) {
        const IXStructReloc& ra = a.GetMappedStructs()[i];
        const IXStructReloc& rb = b.GetMappedStructs()[i];
        EXPECT_EQ(+ra.m_Info.m_wStructID, rb.m_Info.m_wStructID);
        ASSERT_EQ(+ra.m_Info.m_wFieldNum, rb.m_Info.m_wFieldNum);
        EXPECT_TRUE(
            SameBytes(ra.m_Info.m_pFieldRefs, rb.m_Info.m_pFieldRefs, ra.m_Info.m_wFieldNum));
        // The positions run parallel to the references, so the same field number bounds both
        // arrays.
        EXPECT_TRUE(SameBytes(ra.m_pFieldIdx, rb.m_pFieldIdx, ra.m_Info.m_wFieldNum));
    }
    ASSERT_EQ(a.GetExtStructCount(), b.GetExtStructCount());
    EXPECT_TRUE(SameBytes(a.GetExtStructs(), b.GetExtStructs(), a.GetExtStructCount()));
    ASSERT_EQ(a.GetExtSeqCount(), b.GetExtSeqCount());
    EXPECT_TRUE(SameBytes(a.GetExtSeq(), b.GetExtSeq(), a.GetExtSeqCount()));
    ASSERT_EQ(a.GetExtFieldCount(), b.GetExtFieldCount());
    EXPECT_TRUE(SameBytes(a.GetExtFields(), b.GetExtFields(), a.GetExtFieldCount()));
}

// The 16-byte raw buffer: no fields, no structures, version, build number,
// stamp and a mapper section of two zero counts.
ByteImage MinimalRaw() {
    ByteImage image;
    // Offsets, useful for the cuts tested below: field count at 0, structure count at 2, version
    // at 4, build number at 6, stamp at 8, and the mapper counts at 12 and 14.
    image.W16(0).W16(0).W16(0x0304).W16(7).W32(0x01020304).W16(0).W16(0);
    return image;
}

TEST(IXDictBinary, MinimalRawBuffer) {
    ByteImage image = MinimalRaw();
    ASSERT_EQ(image.Size(), 16u);
    CIXDict dict(0, 0);
    DWORD dwUsed = 0;
    ASSERT_TRUE(dict.ImportFromBuf(image.Data(), image.Size(), true, &dwUsed));
    EXPECT_EQ(dwUsed, 16u);
    EXPECT_EQ(dict.GetFormat(), 0);
    EXPECT_EQ(dict.GetVersion(), 0x0304);
    EXPECT_EQ(dict.GetBuildNo(), 7);
    EXPECT_EQ(dict.GetStamp(), 0x01020304u);
    EXPECT_EQ(dict.GetFieldCount(), 0);
    EXPECT_EQ(dict.GetStructCount(), 0);
    EXPECT_TRUE(dict.IsMappingEnabled());
}

TEST(IXDictBinary, TruncationsOfTheMinimalRawBuffer) {
    // The raw form may end early after the structure count, the version or the build number, and a
    // value cut in half is ignored: 5 bytes use 4, and 9 bytes use 8. Once the stamp is complete
    // the mapper section is required, so 12, 13 and 15 bytes fail.
    struct Case {
        DWORD dwLength;
        bool bOk;
        DWORD dwUsed;
        const char* pszMessage;
    } cases[] = {
        {0, false, 0, "CIXDict::ImportFromBuf:缓冲区参数无效"},
        {1, false, 0, "CIXDict::ImportFromBuf:缓冲区不足"},
        {3, false, 0, "CIXDict::ImportFromBuf:缓冲区不足"},
        {4, true, 4, nullptr},  // after the structure count
        {5, true, 4, nullptr},
        {6, true, 6, nullptr},                                        // after the version
        {9, true, 8, nullptr},                                        // after the build number
        {12, false, 0, "CIXDict::ImportFromBuf:数据映射表导入失败"},  // after the stamp
        {13, false, 0, "CIXDict::ImportMapperAndGetUsed:缓冲区不足"},
        {15, false, 0, "CIXDict::ImportFromBuf:数据映射表导入失败"},
        {16, true, 16, nullptr},
    };
    ByteImage image = MinimalRaw();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwLength);
        IXTraceCapture trace;
        CIXDict dict(0, 0);
        // The preset 99 shows that the import sets the used length on failure as well, to 0.
        DWORD dwUsed = 99;
        EXPECT_EQ(
            dict.ImportFromBuf(c.dwLength ? image.Data() : nullptr, c.dwLength, true, &dwUsed),
            c.bOk);
        EXPECT_EQ(dwUsed, c.dwUsed);
        if (c.pszMessage) {
            EXPECT_TRUE(trace.Saw(c.pszMessage));
        }
        // The mapping switch changes only when a mapper section was read.
        EXPECT_EQ(dict.IsMappingEnabled(), c.dwLength == 16);
    }
}

TEST(IXDictBinary, ShortPackagesWithOptionWord) {
    CIXDict dict(0, 0);
    // One byte is too short for the option word. With the option word expected this counts as an
    // import of nothing, which succeeds with 0 bytes used, whereas a raw buffer of one byte is
    // refused.
    BYTE abyOne[1] = {4};
    DWORD dwUsed = 5;
    EXPECT_TRUE(dict.ImportFromBuf(abyOne, 1, false, &dwUsed));
    EXPECT_EQ(dwUsed, 0u);
    EXPECT_EQ(dict.GetFormat(), 0);
}

TEST(IXDictBinary, CurrentVersionRoundTrip) {
    CIXDict source(0x0403, 99);
    FillRich(source);
    std::vector<BYTE> image = Export(source, 4);

    CIXDict copy(0, 0);
    DWORD dwUsed = 0;
    ASSERT_TRUE(copy.ImportFromBuf(image.data(), static_cast<DWORD>(image.size()), false, &dwUsed));
    // Version 4 is read to its last byte, including the extension block that older forms leave
    // over.
    EXPECT_EQ(dwUsed, image.size());
    EXPECT_EQ(copy.GetFormat(), 4);
    EXPECT_EQ(copy.GetVersion(), 0x0403);
    EXPECT_EQ(copy.GetBuildNo(), 99);
    EXPECT_TRUE(copy.IsMappingEnabled());
    ExpectSameTables(source, copy);
    EXPECT_EQ(+copy.GetFieldInfo(21, 9)->m_abyReserved[0], 0xAB);
    EXPECT_EQ(+copy.GetStructInfo(21)->m_pFieldRefs[0].m_wMappedID, 3);
    // Exporting the copy gives the same bytes.
    EXPECT_EQ(Export(copy, 4), image);
}

TEST(IXDictBinary, RawFormFoldsOwnersAndSkipsTheExtensionBlock) {
    CIXDict source(0x0403, 99);
    FillRich(source);
    std::vector<BYTE> image = Export(source, 0);

    CIXDict copy(0, 0);
    DWORD dwUsed = 0;
    ASSERT_TRUE(copy.ImportFromBuf(image.data(), static_cast<DWORD>(image.size()), true, &dwUsed));
    // The export writes the extension block for the raw form too, but the import stops ahead of
    // it, so the used length falls short by just that size.
    EXPECT_EQ(dwUsed + kIXDictExtensionSize, image.size());
    // One common record per field ID: 7 keeps its common definition, 8 and
    // 9 lose their owners.
    EXPECT_EQ(FieldKeys(copy),
              (std::vector<std::pair<int, int>>{{0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}}));
    EXPECT_STREQ(copy.GetFieldInfo(0, 7)->m_szCaption, "Seven");
    EXPECT_STREQ(copy.GetFieldInfo(0, 8)->m_szCaption, "Own8");
    const IXStructInfo* pStruct = copy.GetStructInfo(20);
    ASSERT_NE(pStruct, nullptr);
    ASSERT_EQ(+pStruct->m_wFieldNum, 4);
    for (int i = 0; i < 4; ++i) {
        // Folded fields no longer have an owner, so the references must lose theirs as well or
        // they would point at records that are gone. The mapped IDs are dropped too.
        EXPECT_EQ(+pStruct->m_pFieldRefs[i].m_wStructID, 0);
        EXPECT_EQ(+pStruct->m_pFieldRefs[i].m_wMappedID, 0);
    }
    // Position 2 still holds field 8: folding rewrites owners but keeps the order within the
    // structure.
    EXPECT_EQ(+pStruct->m_pFieldRefs[2].m_wFieldID, 8);
    // The mapper section of v 0 has no extensible part; the copy's own
    // extensible tables (none) stay.
    EXPECT_EQ(copy.GetMappedFieldCount(), 1);
    EXPECT_EQ(copy.GetMappedStructCount(), 1);
    EXPECT_EQ(copy.GetExtStructCount(), 0);
}

TEST(IXDictBinary, OlderVersionsCarryNoStructures) {
    CIXDict source(0x0403, 99);
    FillRich(source);
    // Versions 1 and 2 fold owned fields into common ones, which gives five IDs. Version 3 leaves
    // owned fields out, so just 5, 6 and 7 remain, but it is the first of the three to carry the
    // extensible structures.
    struct Case {
        WORD wOption;
        std::vector<std::pair<int, int>> fields;
        int nExtStructs;
    } cases[] = {
        {1, {{0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}}, 0},
        {2, {{0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}}, 0},
        {3, {{0, 5}, {0, 6}, {0, 7}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wOption);
        std::vector<BYTE> image = Export(source, c.wOption);
        CIXDict copy(0, 0);
        DWORD dwUsed = 0;
        ASSERT_TRUE(
            copy.ImportFromBuf(image.data(), static_cast<DWORD>(image.size()), false, &dwUsed));
        EXPECT_EQ(copy.GetFormat(), c.wOption);
        EXPECT_EQ(FieldKeys(copy), c.fields);
        EXPECT_EQ(copy.GetStructCount(), 0);
        EXPECT_EQ(copy.GetExtStructCount(), c.nExtStructs);
        // The extension block is read from v 3 on.
        EXPECT_EQ(dwUsed + (c.wOption < 3 ? kIXDictExtensionSize : 0), image.size());
    }
}

TEST(IXDictBinary, FoldedExportWritesOneRecordPerFieldID) {
    CIXDict dict(0, 0);
    // The owned field 7 is registered ahead of the common one, so the test shows that the common
    // definition wins whatever the order of registration.
    std::vector<IXFieldInfo> fields = {MakeField(20, 7, "Own7"), MakeField(0, 7, "Common7"),
                                       MakeField(20, 8, "Own8"), MakeField(21, 8, "Other8")};
    ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), 4, false));
    for (WORD wOption : {1, 3}) {
        SCOPED_TRACE(wOption);
        std::vector<BYTE> image = Export(dict, wOption);
        // Bytes 0 and 1 hold the option word, and the field count follows with its low byte first.
        // Version 1 writes IDs 7 and 8, version 3 just the common 7.
        WORD nCount = static_cast<WORD>(image[2] | image[3] << 8);
        EXPECT_EQ(nCount, wOption == 3 ? 1 : 2);
        IXFieldInfo first;
        // The record starts behind the two leading words, at byte 4. Copying it out avoids reading
        // a structure through a pointer that may not be aligned for it.
        std::memcpy(&first, image.data() + 4, sizeof(first));
        EXPECT_STREQ(first.m_szCaption, "Common7");
        if (wOption == 1) {
            IXFieldInfo second;
            std::memcpy(&second, image.data() + 4 + sizeof(first), sizeof(second));
            EXPECT_EQ(+second.m_wFieldID, 8);
            // ID 8 has no common definition. One of its two owned records is used, here that of
            // structure 20, and its owner is rewritten to 0.
            EXPECT_EQ(+second.m_wStructID, 0);
            EXPECT_STREQ(second.m_szCaption, "Own8");
        }
    }
}

TEST(IXDictBinary, RepeatedRecordsFailUnlessRaw) {
    ByteImage image;
    // The option word is 0 here, so both halves of the test import format 0. What separates them
    // is the last argument: with an option word a repeated record is an error, in the raw form the
    // later record replaces the earlier one.
    image.W16(0).W16(2).Record(MakeField(0, 5, "first")).Record(MakeField(0, 5, "later"));
    image.W16(0).W16(1).W16(2).W32(3).W16(0).W16(0);
    {
        IXTraceCapture trace;
        CIXDict dict(0, 0);
        EXPECT_FALSE(dict.ImportFromBuf(image.Data(), image.Size(), false));
        EXPECT_TRUE(trace.Saw("CIXDict::ImportFromBuf:导入字段表失败"));
    }
    ByteImage raw;
    raw.W16(2).Record(MakeField(0, 5, "first")).Record(MakeField(0, 5, "later"));
    raw.W16(0).W16(1).W16(2).W32(3).W16(0).W16(0);
    CIXDict dict(0, 0);
    ASSERT_TRUE(dict.ImportFromBuf(raw.Data(), raw.Size(), true));
    EXPECT_EQ(dict.GetFieldCount(), 1);
    EXPECT_STREQ(dict.GetFieldInfo(0, 5)->m_szCaption, "later");
}

TEST(IXDictBinary, CaptionsAreTerminatedOnImport) {
    IXFieldInfo info = MakeField(0, 5);
    // Every byte of the caption is filled, so the record holds no NUL. The import must put one in,
    // which leaves 20 letters; otherwise reading the caption would run into the next member.
    std::memset(info.m_szCaption, 'A', sizeof(info.m_szCaption));
    ByteImage raw;
    raw.W16(1).Record(info).W16(0).W16(0).W16(0).W32(0).W16(0).W16(0);
    CIXDict dict(0, 0);
    ASSERT_TRUE(dict.ImportFromBuf(raw.Data(), raw.Size(), true));
    EXPECT_EQ(std::string(dict.GetFieldInfo(0, 5)->m_szCaption), std::string(20, 'A'));
}

// Buffers whose references or positions break the tables they index are
// refused, and the dictionary keeps what it held.
TEST(IXDictBinary, RefusedBuffersLeaveTheDictionaryAsItWas) {
    // Builds a version 4 image, despite the lambda's name, up to and including the stamp: fields 5
    // (common) and 7 (owned by 20), then one structure with the given references. Each case
    // appends its own mapper section.
    auto Raw = [](std::initializer_list<IXFieldRef> refs, WORD wStruct) {
        ByteImage image;
        image.W16(4).W16(2).Record(MakeField(0, 5)).Record(MakeField(20, 7));
        image.W16(1).W16(static_cast<WORD>(refs.size())).W16(wStruct);
        for (const IXFieldRef& r : refs)
            image.Bytes(&r, sizeof(r));
        image.W16(1).W16(2).W32(3);
        return image;
    };
    // A structure may refer to common fields and its own, so 21 can't use a field of 20. Positions
    // count from 0: with two fields, 2 is too far. Structure 30 is not in the dictionary, so the
    // general limit applies and 128 is refused. For the wrapping range, 0xFFFFFFFF + 2 is 1 in 32
    // bits, which would pass a plain check against the one sequence entry.
    struct Case {
        const char* pszName;
        ByteImage image;
        const char* pszMessage;
    } cases[] = {
        {"undefined field", Raw({{0, 5, 0}, {0, 99, 0}}, 20).W16(0).W16(0),
         "CIXDict::ImportFromBuf:结构20定义中字段99(0)未定义"},
        {"foreign owner", Raw({{20, 7, 0}}, 21).W16(0).W16(0),
         "CIXDict::ImportFromBuf:结构21定义中字段7(20)不合法"},
        {"position past the structure",
         Raw({{0, 5, 0}, {20, 7, 0}}, 20).W16(0).W16(1).W16(1).W16(20).W16(5).W16(2),
         "CIXDict::ImportMapperAndGetUsed:结构20的字段位置2越界"},
        {"position past a data set",
         Raw({{0, 5, 0}}, 20).W16(0).W16(1).W16(1).W16(30).W16(5).W16(128),
         "CIXDict::ImportMapperAndGetUsed:结构30的字段位置128越界"},
        {"sequence range wraps",
         Raw({{0, 5, 0}}, 20)
             .W16(0)
             .W16(0)
             .W32(1)
             .W16(20)
             .W32(0xFFFFFFFF)
             .W32(2)
             .W32(0)
             .W32(0)
             .Bytes("\0", 1)
             .W32(1)
             .W16(5)
             .W32(0),
         "CIXDict::ImportMapperAndGetUsed:扩展结构20的字段范围越界"},
        {"field range past the table",
         Raw({{0, 5, 0}}, 20)
             .W16(0)
             .W16(0)
             .W32(1)
             .W16(20)
             .W32(0)
             .W32(1)
             .W32(0)
             .W32(1)
             .Bytes("\0", 1)
             .W32(1)
             .W16(5)
             .W32(0),
         "CIXDict::ImportMapperAndGetUsed:扩展结构20的字段范围越界"},
        {"records cut short", ByteImage().W16(4).W16(3).Record(MakeField(0, 5)),
         "CIXDict::ImportFromBuf:缓冲区不足"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CIXDict dict(0x0102, 3);
        FillRich(dict);
        // The exported bytes serve as a full snapshot, so a partial change to any table would be
        // noticed after the refusal.
        std::vector<BYTE> before = Export(dict, 4);
        IXTraceCapture trace;
        DWORD dwUsed = 7;
        EXPECT_FALSE(dict.ImportFromBuf(c.image.Data(), c.image.Size(), false, &dwUsed));
        EXPECT_TRUE(trace.Saw(c.pszMessage)) << trace.Text();
        EXPECT_EQ(dwUsed, 0u);
        EXPECT_EQ(dict.GetFormat(), 4);
        EXPECT_EQ(dict.GetVersion(), 0x0102);
        EXPECT_EQ(Export(dict, 4), before);
        // The export shows the tables; this lookup shows that finding a field by owner and ID
        // still works after the failed import.
        EXPECT_NE(dict.GetFieldInfo(20, 8), nullptr);  // lookups still answer
    }
}

TEST(IXDictBinary, MapperSectionAlone) {
    CIXDict source(0, 0);
    FillRich(source);
    std::vector<BYTE> section(4096);
    DWORD dwUsed = 0;
    ASSERT_TRUE(source.ExportMapperAndGetUsed(section.data(), 4096, 4, &dwUsed));
    CIXDict target(0, 0);
    FillRich(target);
    // Fields and structures stay while the mapper tables are emptied, and mapping is switched off.
    // What the comparison finds afterwards must therefore come from the section, as must the
    // switch being on again.
    target.ClearMapper();
    target.EnableMapping(false);
    DWORD dwRead = 0;
    ASSERT_TRUE(target.ImportMapperAndGetUsed(section.data(), dwUsed, 4, &dwRead));
    EXPECT_EQ(dwRead, dwUsed);
    EXPECT_TRUE(target.IsMappingEnabled());
    ExpectSameTables(source, target);

    IXTraceCapture trace;
    EXPECT_FALSE(target.ImportMapperAndGetUsed(nullptr, 10, 4, &dwRead));
    EXPECT_TRUE(trace.Saw("CIXDict::ImportMapperAndGetUsed:缓冲区参数无效"));
    // Cut inside the extensible part: refused, tables untouched.
    EXPECT_FALSE(target.ImportMapperAndGetUsed(section.data(), dwUsed - 1, 4, &dwRead));
    ExpectSameTables(source, target);
}

TEST(IXDictBinary, ExportNeedsRoom) {
    CIXDict dict(0, 0);
    FillRich(dict);
    std::vector<BYTE> full = Export(dict, 4);
    DWORD dwUsed = 5;
    {
        IXTraceCapture trace;
        EXPECT_FALSE(dict.ExportToBuf(nullptr, 100, 4, &dwUsed));
        EXPECT_TRUE(trace.Saw("CIXDict::ExportToBuf:缓冲区参数无效"));
        EXPECT_EQ(dwUsed, 0u);
    }
    std::vector<BYTE> buffer(full.size());
    // The sizes make the export stop at different points, from the first word to the last byte.
    // The reason differs with the point, so just the common start of the message is checked.
    for (DWORD dwSize : {DWORD{1}, DWORD{40}, static_cast<DWORD>(full.size() - 33),
                         static_cast<DWORD>(full.size() - 1)}) {
        SCOPED_TRACE(dwSize);
        IXTraceCapture trace;
        EXPECT_FALSE(dict.ExportToBuf(buffer.data(), dwSize, 4, &dwUsed));
        EXPECT_TRUE(trace.Saw("CIXDict::ExportToBuf:"));
    }
    {
        IXTraceCapture trace;
        // At 40 bytes short, the room runs out in the mapper section. The inner function traces
        // the overflow and the outer one traces the failed mapper export.
        EXPECT_FALSE(
            dict.ExportToBuf(buffer.data(), static_cast<DWORD>(full.size() - 40), 4, &dwUsed));
        EXPECT_TRUE(trace.Saw("CIXDict::ExportToBuf:导出字段映射表错误"));
        EXPECT_TRUE(trace.Saw("CIXDict::ExportMapperAndGetUsed:缓冲区不足,数据溢出"));
    }
    // A buffer of exactly the needed size is enough, so the size checks must not ask for a spare
    // byte.
    EXPECT_TRUE(dict.ExportToBuf(buffer.data(), static_cast<DWORD>(full.size()), 4, &dwUsed));
    EXPECT_EQ(dwUsed, full.size());
}

}  // namespace
