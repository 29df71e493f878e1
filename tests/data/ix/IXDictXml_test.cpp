#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXDict.h"
#include "tests/data/ix/IXDictFixtures.h"
#include "tests/data/ix/IXTraceCapture.h"

namespace {

constexpr char kTables[] =
    "<types><type id=\"10\" name=\"QIM_DT_STRING\"/><type id=\"3\" name=\"QIM_DT_LONG\"/></types>"
    "<aligns><align id=\"2\" name=\"QIM_DISP_RIGHT\"/></aligns>";

std::string Document(const std::string& fields, const std::string& sessions,
                     const std::string& version = "3.04") {
    return "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<root>\n<version>" + version +
           "</version>\n<buildno>77</buildno>\n" + kTables + "\n<fields>\n" + fields +
           "</fields>\n<sessions>\n" + sessions + "</sessions>\n</root>\n";
}

std::string Field(int nID, const std::string& type, int nOwner = 0) {
    return "  <field id=\"" + std::to_string(nID) + "\" name=\"\" desc=\"F" + std::to_string(nID) +
           "\" type=\"" + type +
           "\" align=\"QIM_DISP_RIGHT\" width=\"8\" hidden=\"0\" cache=\"1\" "
           "structid=\"" +
           std::to_string(nOwner) + "\"/>\n";
}

std::string Session(int nRequest, const std::vector<int>& request, int nResponse,
                    const std::vector<int>& response) {
    auto Part = [](const char* pszTag, int nID, const std::vector<int>& items) {
        if (nID < 0) return std::string();
        std::string text =
            std::string("  <") + pszTag + " id=\"" + std::to_string(nID) + "\" name=\"\">";
        for (int nItem : items)
            text += "<item id=\"" + std::to_string(nItem) + "\"/>";
        return text + "</" + pszTag + ">\n";
    };
    return "<session>\n" + Part("request", nRequest, request) +
           Part("response", nResponse, response) + "</session>\n";
}

const IXFieldInfo* FieldOf(const CIXDict& dict, WORD wID) {
    return dict.GetFieldInfo(0, wID);
}

TEST(IXDictXml, ImportsFieldsStructuresAndVersion) {
    TempFile file("ixdictxml_import.xml",
                  Document(Field(1, "QIM_DT_STRING") + Field(2, "qim_dt_long") +
                               Field(3, "QIM_DT_NONE") + Field(4, "10") + Field(5, "12") +
                               // Written with an end tag: not counted.
                               "<field id=\"6\" type=\"10\"></field>\n",
                           Session(100, {1, 2}, 101, {3, 4, 5}) + Session(-1, {}, 103, {1}) +
                               Session(104, {}, -1, {})));
    CIXDict dict(1, 1);
    ASSERT_TRUE(dict.ImportFromXML(file.Path()));
    EXPECT_EQ(dict.GetVersion(), 3 | 4 << 8);
    EXPECT_EQ(dict.GetBuildNo(), 77);
    EXPECT_EQ(dict.GetFormat(), kIXDictFormat);
    ASSERT_EQ(dict.GetFieldCount(), 5);
    struct Expect {
        WORD wID;
        int nType;
    } expected[] = {{1, 10}, {2, 3}, {3, 0}, {4, 10}, {5, 12}};
    for (const auto& e : expected) {
        const IXFieldInfo* pInfo = FieldOf(dict, e.wID);
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(pInfo->m_cDataType, e.nType) << e.wID;
        EXPECT_EQ(pInfo->m_cDisplay, QIM_DISP_RIGHT);
        EXPECT_EQ(+pInfo->m_wWidth, 8);
        EXPECT_EQ(pInfo->m_cCache, 1);
    }
    EXPECT_STREQ(FieldOf(dict, 2)->m_szCaption, "F2");
    EXPECT_EQ(FieldOf(dict, 6), nullptr);

    ASSERT_EQ(dict.GetStructCount(), 4);
    const IXStructInfo* p101 = dict.GetStructInfo(101);
    ASSERT_NE(p101, nullptr);
    ASSERT_EQ(p101->m_wFieldNum, 3);
    EXPECT_EQ(+p101->m_pFieldRefs[2].m_wFieldID, 5);
    EXPECT_NE(dict.GetStructInfo(103), nullptr);  // a response alone
    EXPECT_EQ(dict.GetStructInfo(102), nullptr);
    ASSERT_NE(dict.GetStructInfo(104), nullptr);  // a request without items
    EXPECT_EQ(dict.GetStructInfo(104)->m_wFieldNum, 0);
}

TEST(IXDictXml, VersionTexts) {
    struct Case {
        const char* pszVersion;
        WORD wVersion;
    } cases[] = {{"3.04", 3 | 4 << 8}, {"3.4", 3 | 40 << 8}, {"2", 2}, {"1.5x", 1 | 50 << 8}};
    for (const auto& c : cases) {
        TempFile file("ixdictxml_version.xml", Document("", "", c.pszVersion));
        CIXDict dict(9, 9);
        ASSERT_TRUE(dict.ImportFromXML(file.Path()));
        EXPECT_EQ(dict.GetVersion(), c.wVersion) << c.pszVersion;
    }
}

TEST(IXDictXml, RefusedFiles) {
    std::string twoFields = Field(1, "10") + Field(2, "10");
    struct Case {
        std::string text;
        const char* pszMessage;  // nullptr: fails without a message
    } cases[] = {
        {Document(Field(1, "10") + Field(1, "3"), ""),
         "CIXDict::ImportFromXML:登记字段结构发生异常"},
        {Document(twoFields, "<session><request id=\"100\"><item id=\"x\"/></request></session>\n"),
         "CIXDict::ImportFromXML:至少有一个功能引用了不存在的字段ID"},
        {Document(twoFields, "<session><request id=\"100\"><item/></request></session>\n"),
         "CIXDict::ImportFromXML:至少有一个功能引用了不存在的字段ID"},
        {Document(twoFields, Session(100, {1, 9}, -1, {})),
         "CIXDict::ImportFromXML:注册请求的字段集异常"},
        {Document(twoFields, Session(0, {1}, -1, {})), nullptr},
        {"<root><version>1.0</version>", "CIXDict::ImportFromXML:装载TinyXML文件失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TempFile file("ixdictxml_refused.xml", c.text);
        IXTraceCapture trace;
        CIXDict dict(1, 1);
        EXPECT_FALSE(dict.ImportFromXML(file.Path()));
        if (c.pszMessage != nullptr) {
            EXPECT_TRUE(trace.Saw(c.pszMessage));
        } else {
            EXPECT_EQ(trace.Text(), "");
        }
    }
    IXTraceCapture trace;
    CIXDict dict(1, 1);
    EXPECT_FALSE(dict.ImportFromXML("no_such_dictionary.xml"));
    EXPECT_TRUE(trace.Saw("CIXDict::ImportFromXML:装载TinyXML文件失败"));
}

TEST(IXDictXml, ItemsOtherThanItemElements) {
    // An element names its field by its own name, a text by its text.
    TempFile file("ixdictxml_items.xml",
                  Document(Field(1, "10") + Field(2, "10"),
                           "<session><request id=\"100\"><item id=\"1\"/><2/></request>"
                           "<response id=\"101\">2</response></session>\n"));
    CIXDict dict(1, 1);
    ASSERT_TRUE(dict.ImportFromXML(file.Path()));
    ASSERT_EQ(dict.GetStructInfo(100)->m_wFieldNum, 2);
    EXPECT_EQ(+dict.GetStructInfo(100)->m_pFieldRefs[1].m_wFieldID, 2);
    ASSERT_EQ(dict.GetStructInfo(101)->m_wFieldNum, 1);
}

TEST(IXDictXml, LimitsOfTablesAndStructures) {
    std::string types = "<types>";
    for (int i = 0; i <= 256; ++i)
        types += "<type id=\"1\" name=\"T" + std::to_string(i) + "\"/>";
    types += "</types>";
    TempFile tooManyTypes("ixdictxml_types.xml", "<root>" + types + "</root>");
    IXTraceCapture trace;
    CIXDict dict(1, 1);
    EXPECT_FALSE(dict.ImportFromXML(tooManyTypes.Path()));
    EXPECT_TRUE(trace.Saw("CIXDict::ImportFromXML:定义的类型太多"));

    std::vector<int> items(1025, 1);
    TempFile tooManyItems("ixdictxml_items1025.xml",
                          Document(Field(1, "10"), Session(100, items, -1, {})));
    EXPECT_FALSE(dict.ImportFromXML(tooManyItems.Path()));
    items.resize(1024);
    TempFile fullStruct("ixdictxml_items1024.xml",
                        Document(Field(1, "10"), Session(100, items, -1, {})));
    EXPECT_TRUE(dict.ImportFromXML(fullStruct.Path()));
}

TEST(IXDictXml, ExportAndImportRoundTrip) {
    CIXDict source(0x0403, 77);
    std::vector<IXFieldInfo> fields = CommonFields(1, 6);
    fields[1] = MakeField(0, 2, "a&b<c>\"d\"", QIM_DT_LONG, 12);
    fields[2].m_cHidden = 1;
    fields[3].m_cCache = 1;
    fields[4].m_cDisplay = QIM_DISP_CENTER | QIM_DISP_VCENTER;
    fields.push_back(MakeField(105, 3, "Own3", QIM_DT_DOUBLE));
    ASSERT_TRUE(source.RegisterFieldInfos(fields.data(), static_cast<int>(fields.size()), false));
    const WORD aw101[] = {1, 2, 3};
    const WORD aw100[] = {4};
    const WORD aw103[] = {5, 6, 1};
    ASSERT_TRUE(source.RegisterStruct(101, aw101, 3, false));
    ASSERT_TRUE(source.RegisterStruct(100, aw100, 1, false));
    ASSERT_TRUE(source.RegisterStruct(103, aw103, 3, false));
    ASSERT_TRUE(source.RegisterStructAndFields(104, nullptr, 0, false, true));
    // A reference to an owned field comes back as a common one.
    const IXFieldRef aOwned[] = {{105, 3, 0}, {0, 2, 0}};
    ASSERT_TRUE(source.RegisterStructAndFields(105, aOwned, 2, false, false));

    TempFile file("ixdictxml_roundtrip.xml", "");
    ASSERT_TRUE(source.ExportToXML(file.Path()));
    std::string text = ScratchDir::Read(file.Path());
    EXPECT_NE(text.find("<version>3.04</version>"), std::string::npos);
    EXPECT_NE(text.find("<type id=\"14\" name=\"QIM_DT_PASSWORD\"/>"), std::string::npos);
    EXPECT_NE(text.find("<align id=\"4\" name=\"QIM_DISP_VCENTER\"/>"), std::string::npos);
    EXPECT_NE(text.find("<field id=\"3\" name=\"\" desc=\"Own3\" type=\"6\" align=\"2\" "
                        "width=\"8\" hidden=\"0\" cache=\"0\" structid=\"105\"/>"),
              std::string::npos);
    // Sessions in the order of their first structure: 100/101, 102/103, 104/105.
    size_t nRequest100 = text.find("<request id=\"100\"");
    size_t nResponse101 = text.find("<response id=\"101\"");
    size_t nResponse103 = text.find("<response id=\"103\"");
    EXPECT_LT(nRequest100, nResponse101);
    EXPECT_LT(nResponse101, nResponse103);
    EXPECT_EQ(text.find("id=\"102\""), std::string::npos);

    CIXDict copy(9, 9);
    ASSERT_TRUE(copy.ImportFromXML(file.Path()));
    EXPECT_EQ(copy.GetVersion(), 0x0403);
    EXPECT_EQ(copy.GetBuildNo(), 77);
    EXPECT_EQ(FieldKeys(copy), FieldKeys(source));
    for (int i = 0; i < source.GetFieldCount(); ++i) {
        EXPECT_EQ(
            std::memcmp(&copy.GetFieldInfos()[i], &source.GetFieldInfos()[i], sizeof(IXFieldInfo)),
            0)
            << i;
    }
    ASSERT_EQ(copy.GetStructCount(), source.GetStructCount());
    for (WORD wID : {100, 101, 103, 104, 105}) {
        const IXStructInfo* pA = source.GetStructInfo(wID);
        const IXStructInfo* pB = copy.GetStructInfo(wID);
        ASSERT_NE(pB, nullptr) << wID;
        ASSERT_EQ(pA->m_wFieldNum, pB->m_wFieldNum);
        for (int i = 0; i < pA->m_wFieldNum; ++i) {
            EXPECT_EQ(+pB->m_pFieldRefs[i].m_wFieldID, pA->m_pFieldRefs[i].m_wFieldID);
            EXPECT_EQ(+pB->m_pFieldRefs[i].m_wStructID, 0);
        }
    }

    // Without a common field 3 the owned reference cannot come back.
    CIXDict owned(1, 1);
    std::vector<IXFieldInfo> few = CommonFields(2, 1);
    few.push_back(MakeField(105, 3, "Own3"));
    ASSERT_TRUE(owned.RegisterFieldInfos(few.data(), 2, false));
    ASSERT_TRUE(owned.RegisterStructAndFields(105, aOwned, 2, false, false));
    ASSERT_TRUE(owned.ExportToXML(file.Path()));
    IXTraceCapture trace;
    CIXDict back(1, 1);
    EXPECT_FALSE(back.ImportFromXML(file.Path()));
    EXPECT_TRUE(trace.Saw("CIXDict::ImportFromXML:注册请求的字段集异常"));
    EXPECT_EQ(back.GetFieldCount(), 2);  // what was registered stays

    EXPECT_FALSE(source.ExportToXML("no_such_folder/dict.xml"));
    EXPECT_TRUE(trace.Saw("CIXDict::ExportToXML:装载XML文件失败"));
}

}  // namespace
