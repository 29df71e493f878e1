/*
 * Parses short documents and checks navigation, XPath, attribute changes and added elements
 * through the node objects a document hands out. Parse takes text as UTF-8 whatever its
 * declaration says, while ParseFile follows the declaration, and a test covers each. Failures come
 * back as a null document, a null node, an empty list or false, so callers are expected to test
 * the result.
 */
#include "platform/desktop/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScratchDir.h"

namespace {

using platform::CXmlDocument;
using platform::CXmlNode;

// The declaration says gb2312 but the Name bytes are UTF-8, so a parser that believed the
// declaration would garble or refuse them.
const char kDoc[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
    "<TAEngine Version=\"2\">\n"
    "  <Cluster ID=\"100\" Name=\"\xE8\xA1\x8C\xE6\x83\x85\">\n"  // 行情
    "    <Host Addr=\"10.0.0.1\" Port=\"7709\"/>\n"
    "    <Host Addr=\"10.0.0.2\" Port=\"7711\">text <b>bold</b> tail</Host>\n"
    "  </Cluster>\n"
    "  <!-- a comment -->\n"
    "  <Cluster ID=\"101\"/>\n"
    "</TAEngine>\n";

TEST(XmlDocument, ParsesUtf8TextWhateverItDeclares) {
    auto doc = CXmlDocument::Parse(kDoc);
    ASSERT_NE(doc, nullptr);
    CXmlNode root = doc->RootElement();
    EXPECT_EQ(root.Name(), "TAEngine");
    std::vector<CXmlNode> clusters = root.Children();
    // Just the two elements count: the white space and the comment between them are not children
    // here.
    ASSERT_EQ(clusters.size(), 2u);
    std::string name;
    EXPECT_TRUE(clusters[0].GetAttribute("Name", &name));
    EXPECT_EQ(name, "\xE8\xA1\x8C\xE6\x83\x85");
    EXPECT_EQ(clusters[0].Parent(), root);
    // The root element's parent is a null node, not the document, so a walk upwards can end on
    // IsNull.
    EXPECT_TRUE(root.Parent().IsNull());
}

TEST(XmlDocument, XPathRelativeToANodeGivesElementsAndAttributes) {
    auto doc = CXmlDocument::Parse(kDoc);
    ASSERT_NE(doc, nullptr);
    CXmlNode cluster = doc->RootElement().Children()[0];
    std::vector<CXmlNode> hosts = cluster.NodesForXPath("./Host");
    ASSERT_EQ(hosts.size(), 2u);
    std::vector<CXmlNode> ports = hosts[1].NodesForXPath("./@Port");
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_TRUE(ports[0].IsAttribute());
    EXPECT_EQ(ports[0].StringValue(), "7711");
    // Two ways to the same attribute compare equal, although each gives its own node object.
    EXPECT_EQ(ports[0], hosts[1].AttributeNode("Port"));
    // The string value joins the text of all descendants in order: "text ", "bold" and " tail".
    EXPECT_EQ(hosts[1].StringValue(), "text bold tail");
    // A path starting with "//" searches from the top of the document, not from the node it is
    // called on.
    EXPECT_EQ(doc->RootElement().NodesForXPath("//Cluster[@ID='101']").size(), 1u);
    // No match, a broken expression and a result that is no node set.
    EXPECT_TRUE(cluster.NodesForXPath("./Nothing").empty());
    EXPECT_TRUE(cluster.NodesForXPath("./@[").empty());
    // The expression is valid but yields the number 2. The caller gets the same empty list as for
    // no match or a syntax error and cannot tell them apart.
    EXPECT_TRUE(cluster.NodesForXPath("count(./Host)").empty());
}

TEST(XmlDocument, AttributesReadTestAndSet) {
    auto doc = CXmlDocument::Parse("<a x=\"1\" y=\"&amp;&lt;\"/>");
    ASSERT_NE(doc, nullptr);
    CXmlNode a = doc->RootElement();
    std::string value = "stale";
    EXPECT_TRUE(a.GetAttribute("y", &value));
    EXPECT_EQ(value, "&<");
    // A missing attribute also clears the output, so an old value cannot pass for a found one.
    EXPECT_FALSE(a.GetAttribute("z", &value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(a.HasAttribute("x"));
    EXPECT_FALSE(a.HasAttribute("X"));
    // The value is given as plain text: the ampersand needs no escaping by the caller and reads
    // back unchanged.
    EXPECT_TRUE(a.SetAttribute("x", "two & more"));
    EXPECT_TRUE(a.SetAttribute("z", "new"));
    EXPECT_FALSE(a.SetAttribute("bad name", "v"));
    EXPECT_FALSE(a.SetAttribute("", "v"));
    a.GetAttribute("x", &value);
    EXPECT_EQ(value, "two & more");
    // Setting an existing attribute replaces it; a second "x" would make the count 2.
    ASSERT_EQ(a.NodesForXPath("./@x").size(), 1u);
    EXPECT_EQ(a.NodesForXPath("./@x")[0].StringValue(), "two & more");
    EXPECT_TRUE(a.HasAttribute("z"));
}

// A child goes last, written out with the document; a bad name, or a node
// that is no element, adds nothing.
TEST(XmlDocument, AddChildAppendsAnElement) {
    auto doc = CXmlDocument::Parse("<a x=\"1\"><b/></a>");
    ASSERT_NE(doc, nullptr);
    CXmlNode a = doc->RootElement();
    CXmlNode c = a.AddChild("c");
    ASSERT_FALSE(c.IsNull());
    EXPECT_TRUE(c.SetAttribute("k", "v"));
    ASSERT_EQ(a.Children().size(), 2u);
    EXPECT_EQ(a.Children()[1], c);
    EXPECT_EQ(c.Parent(), a);
    // Searched for within the text, as the output may carry an XML declaration around it. The
    // match also requires that no white space is put between the elements.
    EXPECT_NE(doc->ToText().find("<a x=\"1\"><b/><c k=\"v\"/></a>"), std::string::npos)
        << doc->ToText();
    EXPECT_TRUE(a.AddChild("bad name").IsNull());
    EXPECT_TRUE(a.AttributeNode("x").AddChild("d").IsNull());
    EXPECT_TRUE(CXmlNode().AddChild("d").IsNull());
    // The refused calls above must not have left a half-made child behind.
    EXPECT_EQ(a.Children().size(), 2u);
}

TEST(XmlDocument, RefusesMalformedTextAndSubstitutesNoEntities) {
    EXPECT_EQ(CXmlDocument::Parse(""), nullptr);
    EXPECT_EQ(CXmlDocument::Parse("<a><b></a>"), nullptr);
    EXPECT_EQ(CXmlDocument::Parse("just text"), nullptr);
    // An external entity is neither loaded nor substituted.
    ScratchDir dir;
    ASSERT_TRUE(ScratchDir::Write(dir / "secret.txt", "SECRET-CONTENT"));
    std::string text =
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + dir.Path() + "secret.txt\">]><r>&x;</r>";
    auto doc = CXmlDocument::Parse(text);
    // Either outcome passes: the document may be refused, or parsed without the file's content.
    if (doc != nullptr) {
        EXPECT_EQ(doc->RootElement().StringValue().find("SECRET"), std::string::npos);
    }
}

TEST(XmlDocument, ParseFileHonoursTheDeclaredEncoding) {
    ScratchDir dir;
    // "<r n="中">" in GBK under a GB2312 declaration.
    ASSERT_TRUE(ScratchDir::Write(
        dir / "gbk.xml", "<?xml version=\"1.0\" encoding=\"GB2312\"?><r n=\"\xD6\xD0\"/>"));
    auto doc = CXmlDocument::ParseFile(dir / "gbk.xml");
    ASSERT_NE(doc, nullptr);
    std::string value;
    doc->RootElement().GetAttribute("n", &value);
    // The GBK bytes D6 D0 have to arrive as the UTF-8 bytes E4 B8 AD of the same character.
    EXPECT_EQ(value, "\xE4\xB8\xAD");
    EXPECT_EQ(CXmlDocument::ParseFile(dir / "missing.xml"), nullptr);
}

}  // namespace
