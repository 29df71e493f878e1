/*
 * Checks the XML form of requests and answers: SaveToXMLMIX writes a data set, LoadFromXMLMIX
 * reads the text into a fresh object, and both must agree on fields, keys, rows and, for answers,
 * the summary. The bRequest flag passed through SaveXml and LoadXml selects between the two forms,
 * which differ in their elements. Hand-written texts cover input that the round trips do not
 * reach, such as a missing header, a missing field list or an element left open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "tests/data/ix/IXFormFixtures.h"

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n";

// SaveToXMLMIX takes the capacity through pdw and returns the length there, so Written can supply
// both the buffer and its size.
std::string SaveXml(CIXCommon& ix, bool bRequest) {
    return Written([&](char* p, DWORD* pdw) { return ix.SaveToXMLMIX(bRequest, nullptr, p, pdw); });
}

// pszName serves as the structure name of a request whose text gives none; "dflt" is easy to tell
// from a name that was read.
bool LoadXml(CIXCommon& ix, bool bRequest, const std::string& text, const char* pszName = "dflt") {
    return ix.LoadFromXMLMIX(bRequest, pszName, text.data(), static_cast<DWORD>(text.size()));
}

TEST(IXXmlMix, RequestIsWrittenAndReadBack) {
    CIXCommon ix;
    ASSERT_TRUE(BuildRequest(ix, "1122", {"code", "qty"}, {{"A1", "5"}, {"A2", "7"}}));
    std::string text = SaveXml(ix, true);
    // Compared as a whole, so tabs, line ends, the order of elements and the order of attributes
    // are all fixed by this case.
    EXPECT_EQ(text, std::string(kDeclaration) +
                        "<Root>\r\n"
                        "\t<Struct ID=\"1122\"/>\r\n"
                        "\t<FieldSeqs>\r\n"
                        "\t\t<FieldSeq Key=\"code\"/>\r\n"
                        "\t\t<FieldSeq Key=\"qty\"/>\r\n"
                        "\t</FieldSeqs>\r\n"
                        "\t<Rows>\r\n"
                        "\t\t<Row>\r\n"
                        "\t\t\t<Fields>\r\n"
                        "\t\t\t\t<Field Name=\"code\" Value=\"A1\"/>\r\n"
                        "\t\t\t\t<Field Name=\"qty\" Value=\"5\"/>\r\n"
                        "\t\t\t</Fields>\r\n"
                        "\t\t</Row>\r\n"
                        "\t\t<Row>\r\n"
                        "\t\t\t<Fields>\r\n"
                        "\t\t\t\t<Field Name=\"code\" Value=\"A2\"/>\r\n"
                        "\t\t\t\t<Field Name=\"qty\" Value=\"7\"/>\r\n"
                        "\t\t\t</Fields>\r\n"
                        "\t\t</Row>\r\n"
                        "\t</Rows>\r\n"
                        "</Root>\r\n");
    CIXCommon back;
    ASSERT_TRUE(LoadXml(back, true, text));
    EXPECT_EQ(std::string(back.GetStructName()), "1122");
    // Unlike a copy made by LoadFromMIX, a set loaded from XML is in the read mode, so its rows
    // can be read at once.
    EXPECT_EQ(back.GetStyle() & IXSTYLE_MODEMASK, DWORD{IXSTYLE_READ});
    EXPECT_EQ(KeysOf(back), (std::vector<std::string>{"code", "qty"}));
    EXPECT_EQ(RowsOf(back), (Rows{{"A1", "5"}, {"A2", "7"}}));
}

TEST(IXXmlMix, AnswerIsWrittenAndReadBack) {
    CIXCommon ix;
    ASSERT_TRUE(BuildAnswer(ix, "1122", {"code", "qty"}, {{"A1", "5"}, {"A2", "7"}}, 0, "ok",
                            "12=ab", "7"));
    std::string text = SaveXml(ix, false);
    // The page was given as "7" and is written without a marker; reading it back puts "P" in
    // front, hence "P7" in the summary below.
    EXPECT_NE(text.find("<Header ErrNo=\"0\" ErrInfo=\"ok\" RecNum=\"2\" Cookie=\"12=ab\" "
                        "PageId=\"7\"/>"),
              std::string::npos)
        << text;
    // An answer row carries values without field names, so a value belongs to its field by
    // position alone. A request row names the field of each value.
    EXPECT_NE(text.find("<FieldValues>\r\n\t\t\t\t<FieldValue Value=\"A1\"/>"), std::string::npos);
    CIXCommon back;
    ASSERT_TRUE(LoadXml(back, false, text, "1122"));
    EXPECT_EQ(KeysOf(back), (std::vector<std::string>{"code", "qty"}));
    EXPECT_EQ(RowsOf(back), (Rows{{"A1", "5"}, {"A2", "7"}}));
    EXPECT_EQ(SummaryOf(back), (Summary{0, "ok", 2, "12=ab", "P7"}));
}

TEST(IXXmlMix, FieldInfosTravelAsAttributes) {
    CIXCommon ix;
    // The option IXPKGOPT_FIELDINFOS makes the set hold descriptions; without it there would be no
    // caption, type or width to write.
    ASSERT_TRUE(ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB22 | IXPKGOPT_FIELDINFOS));
    IXFieldInfo info{};
    info.m_wFieldID = 31;
    info.m_cDataType = QIM_DT_LONG;
    info.m_cDisplay = QIM_DISP_RIGHT;
    info.m_wWidth = 12;
    info.m_cHidden = 1;
    info.m_cCache = 1;
    IXSetCaption(info, "Qty");
    ASSERT_TRUE(ix.AddField(&info, "qty", 0));
    ASSERT_TRUE(ix.SetReturn3(0, "ok", 0, nullptr, 0, nullptr));
    std::string text = SaveXml(ix, false);
    // The attribute names differ from the members: ExpType carries m_wWidth, here 12, and ShowFlag
    // carries m_cHidden unchanged, so ShowFlag="1" marks a hidden field. Turning the flag round on
    // one side only would break the round trip.
    EXPECT_NE(text.find("<FieldInfo Seq=\"31\" Key=\"qty\" Name=\"Qty\" DataType=\"3\" "
                        "DispFlag=\"2\" ExpType=\"12\" ShowFlag=\"1\" CacheFlag=\"1\"/>"),
              std::string::npos)
        << text;
    // No rows: no "Rows" element, and the same fields come back.
    EXPECT_EQ(text.find("<Rows"), std::string::npos);
    CIXCommon back;
    ASSERT_TRUE(LoadXml(back, false, text));
    EXPECT_EQ(IDsOf(back), (std::vector<int>{31}));
    EXPECT_EQ(KeysOf(back), (std::vector<std::string>{"qty"}));
    const IXFieldInfo* pInfo = back.GetFieldInfoAt(0);
    // Stops the case here if the descriptions were lost, since the lines below read through the
    // pointer.
    ASSERT_NE(pInfo, nullptr);
    EXPECT_STREQ(pInfo->m_szCaption, "Qty");
    EXPECT_EQ(pInfo->m_cDataType, QIM_DT_LONG);
    EXPECT_EQ(static_cast<int>(pInfo->m_wWidth), 12);
    EXPECT_EQ(pInfo->m_cHidden, 1);
    EXPECT_EQ(pInfo->m_cCache, 1);
    EXPECT_TRUE(RowsOf(back).empty());
}

TEST(IXXmlMix, NumbersOfDescriptionsAreReadFromThreeCharacters) {
    const char kText[] =
        "<X><FieldInfos><FieldInfo Seq=\"5\" Key=\"k\" DataType=\"1234\" ExpType=\"77\"/>"
        "</FieldInfos></X>";
    CIXCommon ix;
    // The root is called "X" and there is no "Header", so loading an answer depends on neither.
    ASSERT_TRUE(LoadXml(ix, false, kText));
    ASSERT_NE(ix.GetFieldInfoAt(0), nullptr);
    // Of "1234" only the first three characters count, which gives 123; the shorter "77" is read
    // whole. The absent ShowFlag leaves the hidden flag at 0.
    EXPECT_EQ(ix.GetFieldInfoAt(0)->m_cDataType, 123);
    EXPECT_EQ(static_cast<int>(ix.GetFieldInfoAt(0)->m_wWidth), 77);
    EXPECT_EQ(ix.GetFieldInfoAt(0)->m_cHidden, 0);
}

TEST(IXXmlMix, RequestEdgeCases) {
    struct Case {
        const char* pszText;
        const char* pszName;
        std::vector<std::string> keys;
        Rows rows;
    } cases[] = {
        // Without "FieldSeqs" the first row names the fields.
        {"<Root><Struct ID=\"8\"/><Rows><Row><Fields><Field Name=\"b\" Value=\"1\"/>"
         "<Field Name=\"a\" Value=\"2\"/></Fields></Row><Row><Fields>"
         "<Field Name=\"a\" Value=\"3\"/></Fields></Row></Rows></Root>",
         "8",
         {"b", "a"},
         {{"1", "2"}, {"", "3"}}},
        // No "Struct", or an empty ID: the caller's name.
        {"<Root><FieldSeqs><FieldSeq Key=\"a\"/></FieldSeqs></Root>", "dflt", {"a"}, {}},
        {"<Root><Struct ID=\"\"/></Root>", "dflt", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CIXCommon ix;
        ASSERT_TRUE(LoadXml(ix, true, c.pszText));
        // Only the first text has an ID to use, "8"; the other two fall back to the name passed by
        // LoadXml.
        EXPECT_EQ(std::string(ix.GetStructName()), c.pszName);
        EXPECT_EQ(KeysOf(ix), c.keys);
        // In the first text the second row gives only "a", so its column "b" reads as empty and
        // "3" stays in the second column. The columns follow the order of the first row, b before
        // a, not the alphabet.
        EXPECT_EQ(RowsOf(ix), c.rows);
    }
}

// The default message depends on the number: 0 gives the success text, any other number in these
// texts the unknown-error text. Without a "Header" the number is -1, so such an answer does not
// pass for a success. An ErrInfo that is present but empty stays empty, and "P" is put before the
// page even when it starts with a small "p", as "Pp1" shows.
TEST(IXXmlMix, AnswerHeaderDefaults) {
    struct Case {
        const char* pszText;
        Summary summary;
    } cases[] = {
        {"<Root><Header ErrNo=\"0\"/></Root>", {0, G("处理成功"), 0, "", ""}},
        {"<Root><Header ErrNo=\"-5\"/></Root>", {-5, G("未知错误"), 0, "", ""}},
        {"<Root/>", {-1, G("未知错误"), 0, "", ""}},
        {"<Root><Header ErrNo=\"2\" ErrInfo=\"\" RecNum=\"9\" Cookie=\"c\" PageId=\"p1\"/></Root>",
         {2, "", 9, "c", "Pp1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CIXCommon ix;
        ASSERT_TRUE(LoadXml(ix, false, c.pszText));
        EXPECT_EQ(SummaryOf(ix), c.summary);
    }
}

TEST(IXXmlMix, WriterHeaderTexts) {
    CIXCommon ix;
    // The message is empty, and the writer replaces it with the same text the reader uses for an
    // error without ErrInfo.
    ASSERT_TRUE(BuildAnswer(ix, "1", {"k"}, {}, -3, ""));
    EXPECT_NE(SaveXml(ix, false).find("ErrNo=\"-3\" ErrInfo=\"" + G("未知错误") + "\""),
              std::string::npos);
    // A stored "P" marker is dropped; the writer leaves the data set as it was.
    CIXCommon paged;
    ASSERT_TRUE(BuildAnswer(paged, "1", {"k"}, {{"v"}}, 0, "ok", "", "7"));
    // Taken before the save, because writing has to walk through the rows and must not leave
    // another mode behind.
    DWORD dwStyle = paged.GetStyle();
    EXPECT_NE(SaveXml(paged, false).find("PageId=\"7\""), std::string::npos);
    EXPECT_EQ(paged.GetStyle(), dwStyle);
}

TEST(IXXmlMix, FieldsWithoutKeysGoByNumber) {
    // Without keys, or with the keys option but no key, the fields go by
    // their numbers, so that each value comes back to its field.
    for (DWORD dwPkgOpt : {0x912, 0xB12}) {
        CIXCommon ix;
        ASSERT_TRUE(ix.CreateStructAs("5", nullptr, 0, 0, 0x12, dwPkgOpt));
        // WORD{7} picks the overload that takes a field number rather than a key. The numbers 7
        // and 9 differ from the positions 1 and 2, so a writer that counted columns instead would
        // be noticed.
        ASSERT_TRUE(ix.SetItemValue(WORD{7}, "x"));
        ASSERT_TRUE(ix.SetItemValue(WORD{9}, "y"));
        ASSERT_TRUE(ix.AddEOL());
        ASSERT_TRUE(ix.SetEOR());
        std::string text = SaveXml(ix, true);
        EXPECT_NE(text.find("<FieldSeq Key=\"7\"/>"), std::string::npos) << text;
        EXPECT_NE(text.find("<Field Name=\"9\" Value=\"y\"/>"), std::string::npos) << text;
        CIXCommon back;
        ASSERT_TRUE(LoadXml(back, true, text));
        // The keys "7" and "9" in the text are taken as field numbers again, not as names for
        // newly numbered fields.
        EXPECT_EQ(IDsOf(back), (std::vector<int>{7, 9}));
        EXPECT_EQ(RowsOf(back), (Rows{{"x", "y"}}));
    }
}

TEST(IXXmlMix, BufferTooSmallFails) {
    CIXCommon ix;
    ASSERT_TRUE(BuildRequest(ix, "1", {"k"}, {{"v"}}));
    std::string text = SaveXml(ix, true);
    std::vector<char> buffer(text.size() + 1);
    IXTraceCapture trace;
    // The capacity has to include room for a terminator: exactly text.size() is refused and one
    // byte more is enough. Afterwards dwSize holds the length without the terminator, which is why
    // it can bound the comparison at the end.
    DWORD dwSize = static_cast<DWORD>(text.size());
    EXPECT_FALSE(ix.SaveToXMLMIX(true, nullptr, buffer.data(), &dwSize));
    EXPECT_TRUE(trace.Saw("CIXCommon::SaveToXMLMIX:缓冲区不足"));
    dwSize = static_cast<DWORD>(buffer.size());
    ASSERT_TRUE(ix.SaveToXMLMIX(true, nullptr, buffer.data(), &dwSize));
    EXPECT_EQ(std::string(buffer.data(), dwSize), text);
}

// The first text is not well formed and fails while the source is read. In the second there is no
// "FieldSeqs", so the first row fixes the fields as just "a", and "b" in the next row cannot be
// set. A later row may leave a field out, as in RequestEdgeCases, but may not bring a new one.
TEST(IXXmlMix, LoaderFailures) {
    struct Case {
        bool bRequest;
        const char* pszText;
        const char* pszTrace;
    } cases[] = {
        {true, "<Root><Rows>", "CIXCommon::LoadFromXMLMIX:读取源缓冲区失败"},
        {true,
         "<Root><Rows><Row><Fields><Field Name=\"a\" Value=\"1\"/></Fields></Row>"
         "<Row><Fields><Field Name=\"b\" Value=\"2\"/></Fields></Row></Rows></Root>",
         "CIXCommon::LoadFromXMLMIX:设置字段失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        // A new capture for each case, so a message traced by the case before cannot satisfy this
        // one.
        IXTraceCapture trace;
        CIXCommon ix;
        EXPECT_FALSE(LoadXml(ix, c.bRequest, c.pszText));
        EXPECT_TRUE(trace.Saw(c.pszTrace)) << trace.Text();
    }
}

}  // namespace
