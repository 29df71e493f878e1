/*
 * Compares ElementsAtPath with the XPath engine on one small document. Each case walks a list of
 * element names from two starting nodes and must return the nodes that the expression finds, in
 * the same order. Missing names, an empty node and an empty path must give an empty result.
 */
#include "ui/config/XmlPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::CXmlDocument;
using platform::CXmlNode;

// Each path finds what the same absolute XPath expression finds, in the
// same order, from the root and from a node deep inside.
TEST(ElementsAtPath, FindsWhatTheAbsoluteExpressionFinds) {
    // The two A elements lie apart, so their matches must be joined in document order. The nested
    // and inner nodes have matching names at other depths and must not slip into /Nodes/A/Node.
    const std::unique_ptr<CXmlDocument> doc = CXmlDocument::Parse(
        "<Nodes>"
        "<A><Node n='1'/>text<Node n='2'><Node n='nested'/></Node></A>"
        "<B><Node n='3'/></B>"
        "<A><!-- again --><Node n='4'/><Other/><Node n='5'/></A>"
        "<Nodes><A><Node n='inner'/></A></Nodes>"
        "</Nodes>");
    ASSERT_TRUE(doc);
    const CXmlNode root = doc->RootElement();
    // A node two levels below the root; the path still begins at the document's root, not here.
    const CXmlNode deep = root.Children()[0].Children()[1];
    struct Case {
        std::vector<std::string_view> names;
        const char* expression;
        size_t nExpected;
    };
    const Case cases[] = {
        {{"Nodes", "A", "Node"}, "/Nodes/A/Node", 4},
        {{"Nodes", "B", "Node"}, "/Nodes/B/Node", 1},
        {{"Nodes", "A", "Node", "Node"}, "/Nodes/A/Node/Node", 1},
        {{"Nodes", "Nodes", "A", "Node"}, "/Nodes/Nodes/A/Node", 1},
        {{"Nodes", "C", "Node"}, "/Nodes/C/Node", 0},
        {{"Root", "A", "Node"}, "/Root/A/Node", 0},
        {{"Nodes"}, "/Nodes", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // The names are passed as a braced list, whose length is fixed in the source, so each
        // length needs its own branch. The default branch reads four names; a case with two would
        // need a branch added.
        const auto Walk = [&](const CXmlNode& from) {
            switch (c.names.size()) {
                case 1:
                    return qimcfg::ElementsAtPath(from, {c.names[0]});
                case 3:
                    return qimcfg::ElementsAtPath(from, {c.names[0], c.names[1], c.names[2]});
                default:
                    return qimcfg::ElementsAtPath(from,
                                                  {c.names[0], c.names[1], c.names[2], c.names[3]});
            }
        };
        const std::vector<CXmlNode> expected = root.NodesForXPath(c.expression);
        // The fixed count keeps a case from passing merely because both searches found nothing.
        EXPECT_EQ(expected.size(), c.nExpected);
        EXPECT_EQ(Walk(root), expected);
        EXPECT_EQ(Walk(deep), expected);
    }
    EXPECT_TRUE(qimcfg::ElementsAtPath(CXmlNode(), {"Nodes"}).empty());
    EXPECT_TRUE(qimcfg::ElementsAtPath(root, {}).empty());
}

}  // namespace
