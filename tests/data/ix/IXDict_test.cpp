#include "data/ix/IXDict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/data/ix/IXDictFixtures.h"
#include "tests/data/ix/IXTraceCapture.h"

namespace {

TEST(IXDictConstruct, StartsEmptyWithDefaults) {
    CIXDict dict(0x0403, 17);
    EXPECT_EQ(dict.GetFormat(), 4);
    EXPECT_EQ(dict.GetVersion(), 0x0403);
    EXPECT_EQ(dict.GetBuildNo(), 17);
    EXPECT_EQ(dict.GetStamp(), 0u);
    EXPECT_EQ(dict.GetCodePage(), 936u);
    EXPECT_EQ(dict.GetTransCodePage(), 936u);
    EXPECT_FALSE(dict.IsMappingEnabled());
    EXPECT_EQ(dict.GetFieldCount(), 0);
    EXPECT_EQ(dict.GetStructCount(), 0);
    for (int i = 0; i < kIXDictExtensionSize; ++i)
        EXPECT_EQ(dict.GetExtension()[i], 0);
}

TEST(IXDictConstruct, VersionAndBuildFromLocalTime) {
    auto dwExpected = static_cast<DWORD>(LocalSeconds(2024, 3, 5, 9, 30, 15));

    CIXDict fromBuild("Mar  5 2024", "09:30:15");
    EXPECT_EQ(fromBuild.GetVersion(), static_cast<WORD>(dwExpected >> 16));
    EXPECT_EQ(fromBuild.GetBuildNo(), static_cast<WORD>(dwExpected));
    CIXDict fromStamp("2024-03-05 09:30:15");
    EXPECT_EQ(fromStamp.GetVersion(), fromBuild.GetVersion());
    EXPECT_EQ(fromStamp.GetBuildNo(), fromBuild.GetBuildNo());
    CIXDict fromBadStamp("2024-03-05T09:30:15");
    EXPECT_EQ(fromBadStamp.GetVersion(), 0);
    EXPECT_EQ(fromBadStamp.GetBuildNo(), 0);
}

TEST(IXDictRegisterFields, RefusesEmptyArguments) {
    IXTraceCapture trace;
    CIXDict dict(0, 0);
    IXFieldInfo info = MakeField(0, 1);
    EXPECT_FALSE(dict.RegisterFieldInfos(nullptr, 1, false));
    EXPECT_FALSE(dict.RegisterFieldInfos(&info, 0, false));
    EXPECT_TRUE(trace.Saw("CIXDict::RegisterFieldInfos:字段参数无效"));
    EXPECT_EQ(dict.GetFieldCount(), 0);
}

TEST(IXDictRegisterFields, FewRecordsKeepCallOrderAndStopAtDuplicate) {
    CIXDict dict(0, 0);
    std::vector<IXFieldInfo> first = {MakeField(0, 30, "C"), MakeField(0, 10, "A"),
                                      MakeField(20, 10, "A20")};
    ASSERT_TRUE(dict.RegisterFieldInfos(first.data(), 3, false));
    EXPECT_EQ(FieldKeys(dict), (std::vector<std::pair<int, int>>{{0, 30}, {0, 10}, {20, 10}}));

    IXTraceCapture trace;
    std::vector<IXFieldInfo> second = {MakeField(0, 40, "D"), MakeField(0, 10, "Dup"),
                                       MakeField(0, 50, "E")};
    EXPECT_FALSE(dict.RegisterFieldInfos(second.data(), 3, false));
    EXPECT_TRUE(trace.Saw("CIXDict::RegisterFieldInfos:第1个字段被重载,字段ID:10,字段:Dup"));
    // The record before the duplicate stays; the one after is not reached.
    EXPECT_EQ(FieldKeys(dict),
              (std::vector<std::pair<int, int>>{{0, 30}, {0, 10}, {20, 10}, {0, 40}}));
    EXPECT_STREQ(dict.GetFieldInfo(0, 10)->m_szCaption, "A");

    // With bOverride the found record is overwritten where it stands,
    // including one added earlier in the same call.
    std::vector<IXFieldInfo> third = {MakeField(0, 10, "New"), MakeField(0, 60, "G"),
                                      MakeField(0, 60, "G2")};
    ASSERT_TRUE(dict.RegisterFieldInfos(third.data(), 3, true));
    EXPECT_EQ(dict.FindFieldIndex(0, 10), 1);
    EXPECT_STREQ(dict.GetFieldInfo(0, 10)->m_szCaption, "New");
    EXPECT_STREQ(dict.GetFieldInfo(0, 60)->m_szCaption, "G2");
    EXPECT_EQ(dict.GetFieldCount(), 5);
}

TEST(IXDictRegisterFields, RepeatedCallFailsOnItsFirstRecord) {
    for (int nCount : {100, 101}) {
        SCOPED_TRACE(nCount);
        CIXDict dict(0, 0);
        auto fields = CommonFields(1, nCount);
        ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), nCount, false));
        IXTraceCapture trace;
        EXPECT_FALSE(dict.RegisterFieldInfos(fields.data(), nCount, false));
        EXPECT_TRUE(trace.Saw("第0个字段被重载,字段ID:1,字段:F1"));
        EXPECT_EQ(dict.GetFieldCount(), nCount);
    }
}

TEST(IXDictRegisterFields, ManyRecordsRegisterNothingWhenOneIsRepeated) {
    CIXDict dict(0, 0);
    auto existing = CommonFields(500, 3);
    ASSERT_TRUE(dict.RegisterFieldInfos(existing.data(), 3, false));
    // 101 new records, the last one repeating a field already in the table.
    auto fields = CommonFields(1, 100);
    fields.push_back(MakeField(0, 501, "Again"));
    IXTraceCapture trace;
    EXPECT_FALSE(dict.RegisterFieldInfos(fields.data(), 101, false));
    EXPECT_TRUE(trace.Saw("第100个字段被重载,字段ID:501,字段:Again"));
    EXPECT_EQ(dict.GetFieldCount(), 3);
    EXPECT_EQ(dict.FindFieldIndex(0, 1), -1);
}

TEST(IXDictRegisterFields, ManyRecordsStandSortedAndTheLastOfEqualKeysWins) {
    CIXDict dict(0, 0);
    std::vector<IXFieldInfo> before = {MakeField(0, 9000, "Old"), MakeField(7, 1, "Owned")};
    ASSERT_TRUE(dict.RegisterFieldInfos(before.data(), 2, false));

    std::vector<IXFieldInfo> fields;
    for (int i = 150; i >= 3; --i)  // 148 records in falling order
        fields.push_back(MakeField(static_cast<WORD>(i % 2), static_cast<WORD>(i), "x"));
    fields.push_back(MakeField(1, 77, "first"));
    fields.push_back(MakeField(1, 77, "later"));  // equal to the record of i = 77 too
    fields.push_back(MakeField(0, 9000, "Replaced"));
    ASSERT_EQ(fields.size(), 151u);
    ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), 151, true));

    // Existing records keep their places; the new ones follow, sorted by
    // owner and field ID, each key once.
    EXPECT_EQ(dict.GetFieldCount(), 2 + 148);
    EXPECT_EQ(dict.FindFieldIndex(0, 9000), 0);
    EXPECT_STREQ(dict.GetFieldInfo(0, 9000)->m_szCaption, "Replaced");
    EXPECT_STREQ(dict.GetFieldInfo(1, 77)->m_szCaption, "later");
    auto keys = FieldKeys(dict);
    std::vector<std::pair<int, int>> added(keys.begin() + 2, keys.end());
    EXPECT_TRUE(std::is_sorted(added.begin(), added.end()));
    EXPECT_EQ(std::adjacent_find(added.begin(), added.end()), added.end());
}

TEST(IXDictRegisterFields, LookupsAgreeWithTheTableOrder) {
    // Random registrations through both paths, then every lookup against a
    // scan of the table.
    std::mt19937 rng(7);
    CIXDict dict(0, 0);
    for (int round = 0; round < 40; ++round) {
        int n = round % 3 == 0 ? 150 : 20;
        std::vector<IXFieldInfo> fields;
        for (int i = 0; i < n; ++i)
            fields.push_back(
                MakeField(static_cast<WORD>(rng() % 4), static_cast<WORD>(rng() % 900)));
        dict.RegisterFieldInfos(fields.data(), n, round % 2 == 0);
    }
    const IXFieldInfo* pFields = dict.GetFieldInfos();
    for (int owner = 0; owner < 4; ++owner) {
        for (int id = 0; id < 900; ++id) {
            int nExpected = -1;
            for (int i = 0; i < dict.GetFieldCount() && nExpected < 0; ++i) {
                if (pFields[i].m_wStructID == owner && pFields[i].m_wFieldID == id) nExpected = i;
            }
            ASSERT_EQ(dict.FindFieldIndex(static_cast<WORD>(owner), static_cast<WORD>(id)),
                      nExpected);
        }
    }
    for (int id = 0; id < 900; ++id) {
        const IXFieldInfo* pExpected = nullptr;
        for (int i = 0; i < dict.GetFieldCount() && !pExpected; ++i) {
            if (pFields[i].m_wFieldID == id) pExpected = &pFields[i];
        }
        ASSERT_EQ(dict.GetFieldInfoByID(static_cast<WORD>(id)), pExpected);
    }
}

TEST(IXDictLookup, CommonAndOwnedDefinitionsShareAnID) {
    CIXDict dict(0, 0);
    std::vector<IXFieldInfo> fields = {MakeField(20, 7, "Owned"), MakeField(0, 7, "Common")};
    ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), 2, false));
    EXPECT_STREQ(dict.GetFieldInfo(20, 7)->m_szCaption, "Owned");
    EXPECT_STREQ(dict.GetFieldInfo(0, 7)->m_szCaption, "Common");
    EXPECT_EQ(dict.GetFieldInfo(21, 7), nullptr);
    EXPECT_STREQ(dict.GetFieldInfoByID(7)->m_szCaption, "Owned");  // first in table order
    EXPECT_EQ(dict.GetFieldInfoByID(8), nullptr);
}

TEST(IXDictLookup, FindsCommonFieldsAlike) {
    CIXDict dict(0, 0);
    std::vector<IXFieldInfo> fields = {MakeField(5, 1, "Price"), MakeField(0, 2, "Code"),
                                       MakeField(0, 3, "PRICE"), MakeField(0, 4, "Price")};
    ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), 4, false));
    IXFieldInfo probe = MakeField(9, 99, "price");
    EXPECT_EQ(dict.FindCommonFieldLike(&probe), 2);  // owned record 0 is not common
    probe.m_wWidth = 9;
    EXPECT_EQ(dict.FindCommonFieldLike(&probe), -1);
    EXPECT_EQ(dict.FindCommonFieldLike(nullptr), -1);
}

class IXDictStructs : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<IXFieldInfo> fields = {MakeField(0, 5), MakeField(0, 6), MakeField(0, 7),
                                           MakeField(20, 7, "Own")};
        ASSERT_TRUE(m_Dict.RegisterFieldInfos(fields.data(), 4, false));
    }
    CIXDict m_Dict{0, 0};
};

TEST_F(IXDictStructs, RefusesReservedIDsAndEmptyArguments) {
    IXTraceCapture trace;
    auto refs = Refs({{0, 5, 0}});
    for (WORD wID : {0, 1, 2})
        EXPECT_FALSE(m_Dict.RegisterStructAndFields(wID, refs.data(), 1, false, false));
    EXPECT_TRUE(trace.Saw("CIXDict::RegisterStructAndFields:wStructID(2)无效"));
    EXPECT_TRUE(m_Dict.RegisterStructAndFields(3, refs.data(), 1, false, false));

    EXPECT_FALSE(m_Dict.RegisterStructAndFields(10, nullptr, 1, false, false));
    EXPECT_FALSE(m_Dict.RegisterStructAndFields(10, refs.data(), 0, false, false));
    EXPECT_TRUE(trace.Saw("CIXDict::RegisterStructAndFields:参数无效"));
    EXPECT_EQ(m_Dict.GetStructInfo(10), nullptr);

    EXPECT_TRUE(m_Dict.RegisterStructAndFields(10, nullptr, 0, false, true));
    ASSERT_NE(m_Dict.GetStructInfo(10), nullptr);
    EXPECT_EQ(+m_Dict.GetStructInfo(10)->m_wFieldNum, 0);
    EXPECT_EQ(m_Dict.GetStructInfo(10)->m_pFieldRefs, nullptr);
}

TEST_F(IXDictStructs, OwnerRulesOfReferences) {
    struct Case {
        IXFieldRef ref;
        bool bOk;
        const char* pszMessage;
    } cases[] = {
        {{20, 7, 0}, true, nullptr},
        {{0, 7, 0}, true, nullptr},
        {{21, 7, 0}, false, "结构20定义中字段7(21)不合法"},
        {{20, 5, 0}, false, "结构20定义中字段5(20)未定义"},
        {{0, 99, 0}, false, "结构20定义中字段99(0)未定义"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref.m_wFieldID);
        IXTraceCapture trace;
        EXPECT_EQ(m_Dict.RegisterStructAndFields(20, &c.ref, 1, true, false), c.bOk);
        if (c.pszMessage) {
            EXPECT_TRUE(trace.Saw(c.pszMessage));
        }
    }
    // The last good definition stands: {0, 7}.
    const IXStructInfo* pStruct = m_Dict.GetStructInfo(20);
    ASSERT_NE(pStruct, nullptr);
    ASSERT_EQ(+pStruct->m_wFieldNum, 1);
    EXPECT_EQ(+pStruct->m_pFieldRefs[0].m_wStructID, 0);
}

TEST_F(IXDictStructs, RefusedStructureLeavesNoTrace) {
    auto good = Refs({{0, 5, 0}, {0, 6, 0}});
    ASSERT_TRUE(m_Dict.RegisterStructAndFields(100, good.data(), 2, false, false));

    auto bad = Refs({{0, 5, 0}, {0, 99, 0}, {0, 6, 0}});
    // A new structure that fails is not registered at all ...
    EXPECT_FALSE(m_Dict.RegisterStructAndFields(101, bad.data(), 3, false, false));
    EXPECT_EQ(m_Dict.GetStructInfo(101), nullptr);
    EXPECT_EQ(m_Dict.GetStructCount(), 1);
    // ... and a redefinition that fails keeps the old definition.
    EXPECT_FALSE(m_Dict.RegisterStructAndFields(100, bad.data(), 3, true, false));
    const IXStructInfo* pStruct = m_Dict.GetStructInfo(100);
    ASSERT_NE(pStruct, nullptr);
    ASSERT_EQ(+pStruct->m_wFieldNum, 2);
    EXPECT_EQ(+pStruct->m_pFieldRefs[1].m_wFieldID, 6);
    // The failed ID can then be registered normally.
    EXPECT_TRUE(m_Dict.RegisterStructAndFields(101, good.data(), 2, false, false));
}

TEST_F(IXDictStructs, DuplicatesNeedOverride) {
    auto refs = Refs({{0, 5, 0}});
    ASSERT_TRUE(m_Dict.RegisterStructAndFields(40, refs.data(), 1, false, false));
    IXTraceCapture trace;
    EXPECT_FALSE(m_Dict.RegisterStructAndFields(40, refs.data(), 1, false, false));
    EXPECT_TRUE(trace.Saw("CIXDict::RegisterStructAndFields:结构40被重复注册"));
    auto longer = Refs({{0, 6, 0}, {0, 7, 0}});
    EXPECT_TRUE(m_Dict.RegisterStructAndFields(40, longer.data(), 2, true, false));
    EXPECT_EQ(m_Dict.GetStructCount(), 1);
    EXPECT_EQ(+m_Dict.GetStructInfo(40)->m_wFieldNum, 2);
}

TEST_F(IXDictStructs, RegisterStructByFieldIDs) {
    WORD awIDs[] = {7, 5};
    ASSERT_TRUE(m_Dict.RegisterStruct(50, awIDs, 2, false));
    const IXStructInfo* pStruct = m_Dict.GetStructInfo(50);
    ASSERT_NE(pStruct, nullptr);
    ASSERT_EQ(+pStruct->m_wFieldNum, 2);
    EXPECT_EQ(+pStruct->m_pFieldRefs[0].m_wStructID, 0);
    EXPECT_EQ(+pStruct->m_pFieldRefs[0].m_wFieldID, 7);
    EXPECT_EQ(+pStruct->m_pFieldRefs[0].m_wMappedID, 0);
    EXPECT_EQ(+pStruct->m_pFieldRefs[1].m_wFieldID, 5);

    IXTraceCapture trace;
    EXPECT_FALSE(m_Dict.RegisterStruct(51, static_cast<const WORD*>(nullptr), 2, false));
    EXPECT_TRUE(trace.Saw("CIXDict::RegisterStruct:段ID参数为空,但个数非0"));
    EXPECT_FALSE(m_Dict.RegisterStruct(51, awIDs, 0, false));
    EXPECT_TRUE(trace.Saw("CIXDict::RegisterStructAndFields:参数无效"));
}

TEST_F(IXDictStructs, ReferencesKeepTheirThirdWord) {
    IXFieldRef ref = {0, 5, 1234};
    ASSERT_TRUE(m_Dict.RegisterStruct(60, &ref, 1, false));
    EXPECT_EQ(+m_Dict.GetStructInfo(60)->m_pFieldRefs[0].m_wMappedID, 1234);
}

TEST(IXDictPurge, KeepsCompleteRequestAnswerPairs) {
    CIXDict dict(0, 0);
    std::vector<IXFieldInfo> fields = {MakeField(0, 1), MakeField(0, 2),  MakeField(0, 3),
                                       MakeField(0, 4), MakeField(31, 4), MakeField(0, 5),
                                       MakeField(0, 0)};
    ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), 7, false));
    auto r1 = Refs({{0, 1, 0}});
    auto r2 = Refs({{0, 2, 0}});
    auto r3 = Refs({{31, 4, 0}});
    auto r5 = Refs({{0, 5, 0}});
    ASSERT_TRUE(dict.RegisterStructAndFields(10, r1.data(), 1, false, false));  // pair 10/11
    ASSERT_TRUE(dict.RegisterStructAndFields(11, r2.data(), 1, false, false));
    ASSERT_TRUE(dict.RegisterStructAndFields(20, r5.data(), 1, false, false));  // no answer
    ASSERT_TRUE(dict.RegisterStructAndFields(30, nullptr, 0, false, true));     // empty request
    ASSERT_TRUE(dict.RegisterStructAndFields(31, r3.data(), 1, false, false));
    ASSERT_TRUE(dict.RegisterStructAndFields(40, r5.data(), 1, false, false));  // empty answer
    ASSERT_TRUE(dict.RegisterStructAndFields(41, nullptr, 0, false, true));
    ASSERT_TRUE(dict.RegisterStructAndFields(51, r5.data(), 1, false, false));  // no request

    dict.PurgeUnused();
    std::vector<int> structs;
    for (int i = 0; i < dict.GetStructCount(); ++i)
        structs.push_back(int{dict.GetStructInfos()[i].m_wStructID});
    EXPECT_EQ(structs, (std::vector<int>{10, 11, 30, 31}));
    // Fields of every owner whose ID is referenced stay; field 0 goes.
    EXPECT_EQ(FieldKeys(dict), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 4}, {31, 4}}));
    EXPECT_EQ(dict.FindStructIndex(31), 3);
    EXPECT_EQ(dict.FindFieldIndex(31, 4), 3);
    EXPECT_EQ(dict.GetStructInfo(20), nullptr);
}

TEST(IXDictClear, KeepsWordsAndCodePages) {
    CIXDict dict(3, 4);
    dict.SetCodePages(936, 950);
    dict.EnableMapping(true);
    auto fields = CommonFields(1, 3);
    ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), 3, false));
    WORD awIDs[] = {1, 2};
    ASSERT_TRUE(dict.RegisterStruct(10, awIDs, 2, false));
    dict.Clear(false);
    EXPECT_EQ(dict.GetFieldCount(), 0);
    EXPECT_EQ(dict.GetStructCount(), 0);
    EXPECT_EQ(dict.GetFieldInfo(0, 1), nullptr);
    EXPECT_EQ(dict.GetStructInfo(10), nullptr);
    EXPECT_EQ(dict.GetVersion(), 3);
    EXPECT_EQ(dict.GetTransCodePage(), 950u);
    EXPECT_TRUE(dict.IsMappingEnabled());
    // Registration works again after a clear.
    ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), 3, false));
    EXPECT_EQ(dict.FindFieldIndex(0, 3), 2);
}

}  // namespace
