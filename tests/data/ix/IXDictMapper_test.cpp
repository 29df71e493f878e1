// Mapper tables: the mapper file, structure mapping and extensible
// remapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ix/IXDict.h"
#include "tests/data/ix/IXDictFixtures.h"
#include "tests/data/ix/IXTraceCapture.h"

namespace {

std::string Mapper(const std::string& compatible, const std::string& extensible = "") {
    std::string text = "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<IXMapper>\n";
    if (!compatible.empty()) text += "<Compatible>" + compatible + "</Compatible>\n";
    if (!extensible.empty()) text += "<Extensible>" + extensible + "</Extensible>\n";
    return text + "</IXMapper>\n";
}

struct Mapped {
    std::vector<int> ids;
    std::vector<int> positions;
    bool operator==(const Mapped&) const = default;
};

// Structure 20 with fields 5, 6, 7 (positions 0, 1, 2).
class IXDictMapper : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<IXFieldInfo> fields = {MakeField(0, 5, "Five"), MakeField(0, 6, "Six"),
                                           MakeField(0, 7, "Seven")};
        ASSERT_TRUE(m_Dict.RegisterFieldInfos(fields.data(), 3, false));
        WORD awIDs[] = {5, 6, 7};
        ASSERT_TRUE(m_Dict.RegisterStruct(20, awIDs, 3, false));
    }

    bool Load(const std::string& text, bool bEnable = true) {
        TempFile file("mapper_test.xml", text);
        return m_Dict.LoadMapperFromFile(file.Path(), bEnable);
    }

    Mapped StructWithMap(WORD wStructID, bool bUseMap = true) {
        IXFieldRef aRefs[kIXMaxStructFields];
        WORD awPositions[kIXMaxStructFields];
        WORD wCount = 0;
        Mapped m;
        if (!m_Dict.GetStructInfoWithMap(wStructID, kIXMaxStructFields, aRefs, awPositions, &wCount,
                                         bUseMap)) {
            return m;
        }
        for (int i = 0; i < wCount; ++i) {
            m.ids.push_back(aRefs[i].m_wFieldID);
            m.positions.push_back(awPositions[i]);
        }
        return m;
    }

    CIXDict m_Dict{0, 0};
};

TEST_F(IXDictMapper, OrdersPickAndReorderFields) {
    struct Case {
        const char* pszMapper;
        Mapped expected;
    } cases[] = {
        {R"(<OrdersMapper><Mapper ID="20" Seq="7,5"/></OrdersMapper>)", {{7, 5, 6}, {2, 0, 1}}},
        {R"(<OrdersMapper><Mapper ID="20" Seq=" 7, 5" HideOther="1"/></OrdersMapper>)",
         {{7, 5}, {2, 0}}},
        {R"(<OrdersMapper><Mapper ID="20" Seq="7,99,7,5"/></OrdersMapper>)",
         {{7, 5, 6}, {2, 0, 1}}},
        // Only empty elements named Mapper count, from the first one on.
        {R"(<OrdersMapper><Mapper ID="20" Seq="6"></Mapper><Other ID="20" Seq="7"/>)"
         R"(<Mapper ID="20" Seq="7"/></OrdersMapper>)",
         {{7, 5, 6}, {2, 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszMapper);
        ASSERT_TRUE(Load(Mapper(c.pszMapper)));
        EXPECT_EQ(StructWithMap(20), c.expected);
        EXPECT_EQ(StructWithMap(20, false), (Mapped{{5, 6, 7}, {0, 1, 2}}));
    }
}

TEST_F(IXDictMapper, HiddenOwnedFieldsStayUnderHideOther) {
    IXFieldInfo hidden = MakeField(20, 6, "Hidden6");
    hidden.m_cHidden = 1;
    ASSERT_TRUE(m_Dict.RegisterFieldInfos(&hidden, 1, false));
    ASSERT_TRUE(
        Load(Mapper(R"(<OrdersMapper><Mapper ID="20" Seq="7" HideOther="1"/></OrdersMapper>)")));
    EXPECT_EQ(StructWithMap(20), (Mapped{{7, 6}, {2, 1}}));
}

TEST_F(IXDictMapper, DerivedNamesPlaceTheirBaseField) {
    ASSERT_TRUE(Load(Mapper(
        R"(<NamesMapper><Mapper StructID="20" ID="900" DeriveFromID="6" Name="Nine hundred" Hidden="1"/>)"
        R"(<Mapper ID="901" DeriveFromID="404"/></NamesMapper>)"
        R"(<OrdersMapper><Mapper ID="20" Seq="900"/></OrdersMapper>)")));
    EXPECT_EQ(StructWithMap(20), (Mapped{{900, 5, 7}, {1, 0, 2}}));
    // The derived record: a copy of the common field 6 under ID 900, owner
    // 20, with the new caption and hidden mark. Field 404 does not exist,
    // so its mapper is skipped without failing.
    ASSERT_EQ(m_Dict.GetMappedFieldCount(), 1);
    const IXFieldInfo* pInfo = m_Dict.GetMappedFieldInfo(20, 900);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_STREQ(pInfo->m_szCaption, "Nine hundred");
    EXPECT_EQ(+pInfo->m_cHidden, 1);
    EXPECT_EQ(+pInfo->m_cDataType, QIM_DT_STRING);
    EXPECT_EQ(m_Dict.GetFieldInfoWithMap(20, 900, true), pInfo);
    EXPECT_EQ(m_Dict.GetFieldInfoWithMap(20, 900, false), nullptr);
    EXPECT_STREQ(m_Dict.GetFieldInfoWithMap(0, 6, true)->m_szCaption, "Six");
    // With mapping off the name mapper is not consulted.
    m_Dict.EnableMapping(false);
    EXPECT_EQ(m_Dict.GetMappedFieldInfo(20, 900), nullptr);
    EXPECT_EQ(StructWithMap(20), (Mapped{{5, 6, 7}, {0, 1, 2}}));
}

TEST_F(IXDictMapper, ExtensibleOnlyLeavesPlainStructures) {
    ASSERT_TRUE(Load(Mapper("", R"(<Struct ID="20" Seq="7"/>)")));
    EXPECT_EQ(m_Dict.GetMappedFieldCount(), 0);
    EXPECT_EQ(m_Dict.GetMappedStructCount(), 0);
    EXPECT_EQ(m_Dict.GetExtStructCount(), 1);
    IXTraceCapture trace;
    EXPECT_EQ(StructWithMap(20), (Mapped{{5, 6, 7}, {0, 1, 2}}));
    EXPECT_TRUE(trace.Saw("CIXDict::MapMappedStructInfo:结构未定义映射"));
}

TEST_F(IXDictMapper, RemapPicksOrdersAndRedefinesFields) {
    ASSERT_TRUE(
        Load(Mapper("", R"(<Struct ID="20" Seq="7,99,5"><Field ID="5" Desc="Ext five" Type="3"/>)"
                        R"(<Skip ID="6"/><Field ID="7"></Field></Struct>)"
                        R"(<Struct ID="21" Seq="6" HideOther="1"/>)")));
    ASSERT_EQ(m_Dict.GetExtFieldCount(), 1);
    const IXFieldInfo& extra = m_Dict.GetExtFields()[0];
    EXPECT_EQ(+extra.m_cDisplay, QIM_DISP_RIGHT);
    EXPECT_EQ(+extra.m_wWidth, 32);
    EXPECT_EQ(+extra.m_wStructID, 0);

    IXFieldRef aRefs[4] = {{0, 5, 0}, {0, 6, 0}, {0, 7, 0}};
    WORD awPositions[4] = {0, 1, 2};
    IXFieldInfo aInfos[4] = {MakeField(0, 5, "A"), MakeField(0, 6, "B"), MakeField(0, 7, "C")};
    WORD wCount = 3;
    ASSERT_TRUE(m_Dict.RemapStructInfo(20, 4, aRefs, awPositions, aInfos, &wCount));
    ASSERT_EQ(wCount, 3);
    EXPECT_EQ(+aRefs[0].m_wFieldID, 7);
    EXPECT_EQ(+aRefs[1].m_wFieldID, 5);
    EXPECT_EQ(+aRefs[2].m_wFieldID, 6);
    EXPECT_EQ(awPositions[0], 2);
    EXPECT_EQ(awPositions[1], 0);
    EXPECT_STREQ(aInfos[0].m_szCaption, "C");
    EXPECT_STREQ(aInfos[1].m_szCaption, "Ext five");  // redefined by the extra field
    EXPECT_EQ(+aInfos[1].m_cDataType, 3);
    EXPECT_STREQ(aInfos[2].m_szCaption, "B");

    // Hide-others keeps only the sequence; a structure without record is
    // left alone.
    IXFieldRef aRefs21[2] = {{0, 5, 0}, {0, 6, 0}};
    WORD awPositions21[2] = {0, 1};
    wCount = 2;
    ASSERT_TRUE(m_Dict.RemapStructInfo(21, 2, aRefs21, awPositions21, nullptr, &wCount));
    EXPECT_EQ(wCount, 1);
    EXPECT_EQ(+aRefs21[0].m_wFieldID, 6);
    wCount = 2;
    EXPECT_TRUE(m_Dict.RemapStructInfo(22, 2, aRefs21, awPositions21, nullptr, &wCount));
    EXPECT_EQ(wCount, 2);
}

TEST_F(IXDictMapper, RemapRefusals) {
    ASSERT_TRUE(
        Load(Mapper("", R"(<Struct ID="20" Seq="7,5"/><Struct ID="21" Seq="9" HideOther="1"/>)")));
    IXFieldRef aRefs[3] = {{0, 5, 0}, {0, 6, 0}, {0, 7, 0}};
    WORD awPositions[3] = {0, 1, 2};
    WORD wCount = 3;
    {
        IXTraceCapture trace;
        EXPECT_FALSE(m_Dict.RemapStructInfo(20, 2, aRefs, awPositions, nullptr, &wCount));
        EXPECT_TRUE(trace.Saw("CIXDict::RemapMappedStructInfo:字段总数过多"));
        EXPECT_EQ(wCount, 3);  // nothing changed
    }
    {
        IXTraceCapture trace;
        EXPECT_FALSE(m_Dict.RemapStructInfo(21, 3, aRefs, awPositions, nullptr, &wCount));
        EXPECT_TRUE(trace.Saw("CIXDict::RemapMappedStructInfo:字段数为0"));
        EXPECT_EQ(wCount, 0);
    }
    {
        // Positions index the records given, one per field.
        IXTraceCapture trace;
        IXFieldInfo aInfos[3] = {};
        WORD awBad[3] = {0, 1, 9};
        wCount = 3;
        EXPECT_FALSE(m_Dict.RemapStructInfo(20, 3, aRefs, awBad, aInfos, &wCount));
        EXPECT_TRUE(trace.Saw("CIXDict::RemapMappedStructInfo:字段总数过多"));
    }
    m_Dict.EnableMapping(false);
    wCount = 3;
    EXPECT_TRUE(m_Dict.RemapStructInfo(21, 3, aRefs, awPositions, nullptr, &wCount));
    EXPECT_EQ(wCount, 3);
}

TEST_F(IXDictMapper, RemapRefusesOversizedSequences) {
    // 129 sequence IDs can only come from a binary mapper section.
    ByteImage section;
    section.W16(0).W16(0).W32(1).W16(20).W32(0).W32(129).W32(0).W32(0).Bytes("\0", 1).W32(129);
    for (int i = 0; i < 129; ++i)
        section.W16(5);
    section.W32(0);
    ASSERT_TRUE(m_Dict.ImportMapperAndGetUsed(section.Data(), section.Size(), 4, nullptr));
    IXFieldRef aRefs[3] = {{0, 5, 0}, {0, 6, 0}, {0, 7, 0}};
    WORD awPositions[3] = {0, 1, 2};
    WORD wCount = 3;
    IXTraceCapture trace;
    EXPECT_FALSE(m_Dict.RemapStructInfo(20, 3, aRefs, awPositions, nullptr, &wCount));
    EXPECT_TRUE(trace.Saw("CIXDict::RemapMappedStructInfo:字段数过多"));
}

TEST_F(IXDictMapper, LoadingTwiceKeepsTheFirstExtensibleRecordInForce) {
    std::string text = Mapper("", R"(<Struct ID="20" Seq="6"/>)");
    ASSERT_TRUE(Load(text));
    ASSERT_TRUE(Load(Mapper("", R"(<Struct ID="20" Seq="7"/>)")));
    EXPECT_EQ(m_Dict.GetExtStructCount(), 2);
    IXFieldRef aRefs[3] = {{0, 5, 0}, {0, 6, 0}, {0, 7, 0}};
    WORD awPositions[3] = {0, 1, 2};
    WORD wCount = 3;
    ASSERT_TRUE(m_Dict.RemapStructInfo(20, 3, aRefs, awPositions, nullptr, &wCount));
    EXPECT_EQ(+aRefs[0].m_wFieldID, 6);
}

TEST_F(IXDictMapper, LoadFailures) {
    std::string fields128;
    for (int i = 0; i < 129; ++i)
        fields128 += "<Field ID=\"" + std::to_string(i + 1) + "\"/>";
    std::string seq129;
    for (int i = 0; i < 129; ++i)
        seq129 += std::to_string(i + 1) + ",";
    std::string bases513 = "<NamesMapper>";
    for (int i = 0; i < 513; ++i)
        bases513 += "<Mapper ID=\"" + std::to_string(1000 + i) + "\" DeriveFromID=\"5\"/>";
    bases513 += "</NamesMapper>";
    struct Case {
        std::string text;
        const char* pszMessage;
    } cases[] = {
        {"<IXMapper><Compatible></IXMapper>", "CIXDict::LoadMapperFromFile:装载TinyXML文件失败"},
        {Mapper("", R"(<Struct ID="0" Seq="5"/>)"), "CIXDict::LoadMapperFromFile:字段ID为0"},
        {Mapper("", R"(<Struct ID="20" Seq="0, x"/>)"), "CIXDict::LoadMapperFromFile:字段数为0"},
        {Mapper("", R"(<Struct ID="20" Seq="5"><Field ID="0"/></Struct>)"),
         "CIXDict::LoadMapperFromFile:字段ID为0"},
        {Mapper("", "<Struct ID=\"20\" Seq=\"" + seq129 + "\"/>"),
         "CIXDict::LoadMapperFromFile:字段数目过多"},
        {Mapper("", "<Struct ID=\"20\" Seq=\"5\">" + fields128 + "</Struct>"),
         "CIXDict::LoadMapperFromFile:字段数目过多"},
        {Mapper(bases513), "CIXDict::LoadMapperFromFile:基类定义字典数过多"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszMessage);
        IXTraceCapture trace;
        EXPECT_FALSE(Load(c.text));
        EXPECT_TRUE(trace.Saw(c.pszMessage));
        EXPECT_FALSE(m_Dict.IsMappingEnabled());
    }
    IXTraceCapture trace;
    EXPECT_FALSE(m_Dict.LoadMapperFromFile("no_such_mapper.xml", true));
    EXPECT_TRUE(trace.Saw("装载TinyXML文件失败"));
    // A null path only clears.
    EXPECT_TRUE(m_Dict.LoadMapperFromFile(nullptr, true));
    EXPECT_FALSE(m_Dict.IsMappingEnabled());
}

TEST_F(IXDictMapper, OrdersOfWideStructuresFail) {
    std::vector<IXFieldInfo> fields = CommonFields(100, 128);
    ASSERT_TRUE(m_Dict.RegisterFieldInfos(fields.data(), 128, false));
    std::vector<WORD> ids;
    for (int i = 0; i < 128; ++i)
        ids.push_back(static_cast<WORD>(100 + i));
    ASSERT_TRUE(m_Dict.RegisterStruct(30, ids.data(), 128, false));
    IXTraceCapture trace;
    EXPECT_FALSE(Load(Mapper(R"(<NamesMapper><Mapper ID="901" DeriveFromID="5"/></NamesMapper>)"
                             R"(<OrdersMapper><Mapper ID="20" Seq="6"/><Mapper ID="30" Seq="100"/>)"
                             R"(</OrdersMapper>)")));
    EXPECT_TRUE(trace.Saw("CIXDict::LoadMapperFromFile:字段数过多"));
    // What was added before the failure stays.
    EXPECT_EQ(m_Dict.GetMappedFieldCount(), 1);
    EXPECT_EQ(m_Dict.GetMappedStructCount(), 1);
}

TEST_F(IXDictMapper, StructureMappingMessages) {
    IXFieldRef aRefs[kIXMaxStructFields];
    WORD awPositions[kIXMaxStructFields];
    WORD wCount = 0;
    {
        IXTraceCapture trace;
        EXPECT_FALSE(m_Dict.MapMappedStructInfo(20, 128, aRefs, awPositions, &wCount));
        EXPECT_TRUE(trace.Saw("CIXDict::MapMappedStructInfo:当前字典禁止映射"));
        EXPECT_FALSE(m_Dict.GetStructInfoWithMap(21, 128, aRefs, awPositions, &wCount, false));
        EXPECT_TRUE(trace.Saw("CIXDict::GetStructInfoWithMap:结构定义不存在"));
        EXPECT_FALSE(m_Dict.GetStructInfoWithMap(20, 2, aRefs, awPositions, &wCount, false));
        EXPECT_TRUE(trace.Saw("CIXDict::GetStructInfoWithMap:字段数太多"));
        EXPECT_EQ(wCount, 3);
    }
    ASSERT_TRUE(Load(Mapper(R"(<OrdersMapper><Mapper ID="20" Seq="7"/></OrdersMapper>)")));
    IXTraceCapture trace;
    EXPECT_FALSE(m_Dict.MapMappedStructInfo(20, 2, aRefs, awPositions, &wCount));
    EXPECT_TRUE(trace.Saw("CIXDict::MapMappedStructInfo:字段数过多"));
    EXPECT_TRUE(m_Dict.MapMappedStructInfo(20, 3, aRefs, awPositions, &wCount));
    EXPECT_FALSE(m_Dict.GetStructInfoWithMap(20, 3, nullptr, awPositions, &wCount, true));
}

TEST_F(IXDictMapper, ClearWithMapperKeepsExtensibleTables) {
    ASSERT_TRUE(Load(Mapper(R"(<NamesMapper><Mapper ID="900" DeriveFromID="5"/></NamesMapper>)"
                            R"(<OrdersMapper><Mapper ID="20" Seq="7"/></OrdersMapper>)",
                            R"(<Struct ID="20" Seq="7"/>)")));
    m_Dict.Clear(false);
    EXPECT_EQ(m_Dict.GetMappedFieldCount(), 1);
    EXPECT_EQ(m_Dict.GetMappedStructCount(), 1);
    m_Dict.Clear(true);
    EXPECT_EQ(m_Dict.GetMappedFieldCount(), 0);
    EXPECT_EQ(m_Dict.GetMappedStructCount(), 0);
    EXPECT_EQ(m_Dict.GetExtStructCount(), 1);
    EXPECT_EQ(m_Dict.GetExtSeqCount(), 1);
    EXPECT_TRUE(m_Dict.IsMappingEnabled());
}

TEST_F(IXDictMapper, AddedRecordsAndRelocations) {
    m_Dict.AddMappedFieldInfo(nullptr);
    IXFieldInfo info = MakeField(3, 44, "x");
    m_Dict.AddMappedFieldInfo(&info);
    WORD awIDs[] = {44, 5};
    WORD awPositions[] = {1, 0};
    m_Dict.AddMappedStruct(20, awIDs, nullptr, 2);
    m_Dict.AddMappedStruct(20, awIDs, awPositions, 2);
    EXPECT_EQ(m_Dict.GetMappedFieldCount(), 1);
    ASSERT_EQ(m_Dict.GetMappedStructCount(), 1);
    m_Dict.EnableMapping(true);
    EXPECT_EQ(StructWithMap(20), (Mapped{{44, 5}, {1, 0}}));
}

}  // namespace
