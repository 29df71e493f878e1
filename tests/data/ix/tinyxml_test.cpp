#include "data/ix/tinyxml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/data/ix/IXDictFixtures.h"

namespace {

bool Parse(CTinyXML& xml, const std::string& text) {
    return xml.LoadFromText(text.data(), static_cast<int>(text.size()));
}

TEST(TinyXML, DeclarationIsATopLevelNode) {
    CTinyXML xml;
    ASSERT_TRUE(Parse(xml,
                      "<?xml version=\"1.0\" encoding='gbk'?>\r\n<root>\n"
                      "  <version>  3.04 \t</version>\n  <buildno>12</buildno>\n</root>"));
    const CTinyXML::Node* pDecl = xml.FirstChild(nullptr);
    ASSERT_NE(pDecl, nullptr);
    EXPECT_EQ(pDecl->nKind, CTinyXML::XML_DECLARATION);
    EXPECT_STREQ(pDecl->pszName, "xml");
    EXPECT_STREQ(xml.GetNodeAttribute(pDecl, "ENCODING"), "gbk");
    EXPECT_STREQ(xml.GetNodeText("root/version"), "3.04");  // leading and trailing blanks cut
    EXPECT_STREQ(xml.GetNodeText(" /ROOT/ BuildNo \t"), "12");
    EXPECT_EQ(xml.FindNode("root")->nKind, CTinyXML::XML_ELEMENT);
    EXPECT_EQ(xml.FindNode("root/missing"), nullptr);
    EXPECT_EQ(xml.FindNode(""), nullptr);
    EXPECT_EQ(xml.FindNode(nullptr), nullptr);
}

TEST(TinyXML, WellFormedEdgeCases) {
    struct Case {
        const char* pszText;
        bool bOk;
    } cases[] = {
        {"<a\n x=\"1\"/>", false},  // a line break right after a name
        {"<a x=\"1\"\n y='2'\r\n/>", true},
        {"<a><!-- note --></a>", false},
        {"<!-- note --><a/>", false},
        {"<a x/>", false},
        {"<a x=1/>", false},
        {"<a x=\"1/>", false},
        {"<a></A>", true},
        {"<a></b>", false},
        {"</a>", false},
        {"<a>", false},
        {"<a>text", false},
        {"text<a/>", false},
        {"<?xml version=\"1.0\"/>", false},
        {"<a/><b/>", true},
        {" \t\r\n", true},
        {"", true},
        {"<>", false},
        {"<a x='<b>'/>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CTinyXML xml;
        EXPECT_EQ(Parse(xml, c.pszText), c.bOk);
        if (!c.bOk) {
            EXPECT_EQ(xml.FirstChild(nullptr), nullptr);
        }
    }
}

TEST(TinyXML, EntitiesStayAsWritten) {
    CTinyXML xml;
    ASSERT_TRUE(Parse(xml, "<a v=\"x &amp; y\">&lt;b&gt;</a>"));
    EXPECT_STREQ(xml.GetAttribute("a", "v"), "x &amp; y");
    EXPECT_STREQ(xml.GetNodeText("a"), "&lt;b&gt;");
}

TEST(TinyXML, TreeShape) {
    CTinyXML xml;
    ASSERT_TRUE(Parse(xml, "<a/><b><c>x</c>tail<c id='2'/><d/></b>"));
    const CTinyXML::Node* pA = xml.FirstChild(nullptr);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA->nKind, CTinyXML::XML_EMPTY);
    const CTinyXML::Node* pB = xml.NextSibling(pA);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(xml.NextSibling(pB), nullptr);
    EXPECT_EQ(xml.NextSibling(nullptr), nullptr);
    // The first child of b is an element, so b has no text even though
    // text follows later.
    EXPECT_EQ(xml.GetText(pB), nullptr);
    EXPECT_EQ(xml.GetNodeText("b"), nullptr);

    const CTinyXML::Node* pC = xml.FindChild(pB, "C");
    ASSERT_NE(pC, nullptr);
    EXPECT_EQ(pC->pParent, pB);
    EXPECT_STREQ(xml.GetText(pC), "x");
    const CTinyXML::Node* pTail = xml.NextSibling(pC);
    ASSERT_NE(pTail, nullptr);
    EXPECT_EQ(pTail->nKind, CTinyXML::XML_TEXT);
    EXPECT_STREQ(pTail->pszName, "tail");
    const CTinyXML::Node* pC2 = xml.NextSibling(pTail);
    EXPECT_STREQ(xml.GetAttribute(pC2, "ID"), "2");
    EXPECT_EQ(xml.GetAttribute(pC2, "other"), nullptr);
    EXPECT_EQ(xml.GetAttribute(static_cast<const CTinyXML::Node*>(nullptr), "id"), nullptr);
    EXPECT_EQ(xml.FindChild(pB, "tail"), nullptr);  // texts are not children by name
    EXPECT_EQ(xml.FindChild(nullptr, "b"), pB);
}

TEST(TinyXML, AttributesInDocumentOrder) {
    CTinyXML xml;
    ASSERT_TRUE(Parse(xml, "<f id=\"7\" name=\"\" desc='a \"q\" b' type=\"10\"/>"));
    const CTinyXML::Node* pF = xml.FindNode("f");
    std::string names;
    for (const CTinyXML::Attribute* p = xml.FirstAttribute(pF); p; p = xml.NextAttribute(pF, p))
        names += std::string(p->pszName) + "=" + p->pszValue + ";";
    EXPECT_EQ(names, "id=7;name=;desc=a \"q\" b;type=10;");
    EXPECT_NE(xml.FindAttribute(pF, "Type"), nullptr);
}

TEST(TinyXML, ReloadReplacesAndFailureEmpties) {
    CTinyXML xml;
    ASSERT_TRUE(Parse(xml, "<a/>"));
    ASSERT_TRUE(Parse(xml, "<b/>"));
    EXPECT_EQ(xml.FindNode("a"), nullptr);
    EXPECT_NE(xml.FindNode("b"), nullptr);
    EXPECT_FALSE(Parse(xml, "<b>"));
    EXPECT_EQ(xml.FindNode("b"), nullptr);
    EXPECT_FALSE(xml.LoadFromText(nullptr, 3));
    xml.Clear();
    EXPECT_EQ(xml.FirstChild(nullptr), nullptr);
}

TEST(TinyXML, LoadsFiles) {
    TempFile file("tinyxml_test.xml", "<root><v>1</v></root>\n");
    CTinyXML xml;
    ASSERT_TRUE(xml.LoadFromFile(file.Path()));
    EXPECT_STREQ(xml.GetNodeText("root/v"), "1");
    EXPECT_FALSE(xml.LoadFromFile("no_such_file.xml"));
    EXPECT_EQ(xml.FindNode("root"), nullptr);
    EXPECT_FALSE(xml.LoadFromFile(nullptr));
}

TEST(TinyXML, DeepNestingNeedsNoStack) {
    std::string text;
    const int nDepth = 100000;
    for (int i = 0; i < nDepth; ++i)
        text += "<e>";
    for (int i = 0; i < nDepth; ++i)
        text += "</e>";
    CTinyXML xml;
    EXPECT_TRUE(Parse(xml, text));
}

TEST(TinyXML, ScanningSteps) {
    char szText[] = "  name x = 'v\"' >";
    EXPECT_EQ(CTinyXML::SkipToName(szText), szText + 2);
    EXPECT_EQ(CTinyXML::ScanName(szText + 2), szText + 6);
    EXPECT_EQ(CTinyXML::ScanName(szText + 6), nullptr);  // an empty name
    EXPECT_EQ(CTinyXML::SkipToEquals(szText + 8), szText + 9);
    char cQuote = 0;
    EXPECT_EQ(CTinyXML::ScanQuote(szText + 10, &cQuote), szText + 11);
    EXPECT_EQ(cQuote, '\'');
    EXPECT_EQ(CTinyXML::FindClosingQuote(szText + 12, cQuote), szText + 14);
    EXPECT_EQ(CTinyXML::ScanQuote(szText + 2, &cQuote), nullptr);
    EXPECT_EQ(CTinyXML::SkipToName(szText + 16), nullptr);  // '>' is a delimiter
    char szBreak[] = "name\nx";
    EXPECT_EQ(CTinyXML::ScanName(szBreak), nullptr);
    char szEnd[] = "name";
    EXPECT_EQ(CTinyXML::ScanName(szEnd), nullptr);
    EXPECT_EQ(CTinyXML::SkipToEquals(szEnd), nullptr);
}

}  // namespace
