/*
 * Checks how a CXML document is reached and changed through slash-separated paths, child indexes
 * and attribute values, and how text, comment and CDATA children are set and cleared. The tests
 * start from the small document that the fixture loads and use its handles as starting points.
 * Expected trees are compared as Dump strings, which show type, name, attributes and children in
 * order. Steps inside a test build on the tree left by the steps before them, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/clib/DateTime.h"
#include "data/xml/Xml.h"
#include "tests/data/xml/XmlTestUtil.h"

using xmltest::Dump;
using xmltest::Load;

namespace {

// The handles point into m_xml, so a test that loads another document has to fetch its own root
// again, as ChildByAttribute does.
class XmlPath : public ::testing::Test {
protected:
    void SetUp() override {
        // The root's children are e, empty, n and n, in this order; the index tests count on it.
        // The two "n" elements hold different texts, so a lookup by name shows which one it found.
        ASSERT_TRUE(Load(m_xml, "<r><e><a><b>1</b></a></e><empty/><n>12x</n><n>13</n></r>"));
        m_r = m_xml.GetRootItem();
        m_e = m_xml.FindChild(m_r, "e");
    }
    CXML m_xml{"ROOT", 936};
    HXMLITEM m_r = nullptr;
    HXMLITEM m_e = nullptr;
};

TEST_F(XmlPath, FindAndCreatePathsBelowAnItem) {
    // Blanks around the names are dropped, so this is the path "a/b".
    HXMLITEM hB = m_xml.FindPath(m_e, " a / b ");
    ASSERT_NE(hB, nullptr);
    EXPECT_STREQ(m_xml.ItemText(hB), "1");
    EXPECT_EQ(m_xml.FindPath(m_e, "//a/b"), hB);  // "//" means nothing here
    // An empty path stands for the start item itself, while a null path finds nothing.
    EXPECT_EQ(m_xml.FindPath(m_e, ""), m_e);
    EXPECT_EQ(m_xml.FindPath(m_e, nullptr), nullptr);
    EXPECT_EQ(m_xml.FindPath(m_e, "a/c"), nullptr);
    // With the create flag the missing "c" and "d" are both made below the existing "a"; the
    // lookup without the flag then finds the same element.
    HXMLITEM hD = m_xml.FindPath(m_e, "a/c/d", true);
    ASSERT_NE(hD, nullptr);
    EXPECT_EQ(m_xml.ItemType(hD), XIT_ELEMENT);
    EXPECT_EQ(m_xml.FindPath(m_e, "a/c/d"), hD);
    // Without a start item the path begins above the root element, so its first name is the root's
    // own.
    EXPECT_EQ(m_xml.FindPath(nullptr, "r/e/a/c/d"), hD);

    HXMLITEM hX = m_xml.CreatePath(m_e, "x/y", XIT_ELEMENT, 2);
    // Creating an existing path returns the element already there; XIF_NEW asks for another one of
    // the same name.
    EXPECT_EQ(m_xml.CreatePath(m_e, "x/y", XIT_ELEMENT, 2), hX);
    EXPECT_NE(m_xml.CreatePath(m_e, "x/y", XIT_ELEMENT, XIF_NEW | 2), hX);
    HXMLITEM hZ = m_xml.CreatePath(hB, "z", XIT_ELEMENT, 2);
    EXPECT_EQ(Dump(m_xml, hB), "L:b(T:1,L:z)");
    EXPECT_EQ(m_xml.FindChild(hB, "z"), hZ);
    // This is the text node inside the first "n"; nothing can be created below a text.
    HXMLITEM hText = m_xml.Child(m_xml.FindPath(m_r, "n"));
    EXPECT_EQ(m_xml.CreatePath(hText, "z", XIT_ELEMENT, 2), nullptr);
}

TEST_F(XmlPath, ChildrenByIndex) {
    // The index counts matching names from 0. Index 1 is the second "n", the fourth child, three
    // steps after the first.
    EXPECT_EQ(m_xml.GetChildByIndex(m_r, "n", 1, false),
              m_xml.Child(m_r)->m_pNext->m_pNext->m_pNext);
    // A null name matches any child, so index 2 is the third child, the first "n".
    EXPECT_EQ(m_xml.GetChildByIndex(m_r, nullptr, 2, false), m_xml.FindChild(m_r, "n"));
    EXPECT_EQ(m_xml.GetChildByIndex(m_r, "n", 2, false), nullptr);
    // With one existing "a" and index 2, two new ones follow it.
    HXMLITEM hNew = m_xml.GetChildByIndex(m_e, "a", 2, true);
    EXPECT_EQ(Dump(m_xml, m_e), "L:e(L:a(L:b(T:1)),L:a,L:a)");
    EXPECT_EQ(hNew, m_xml.Child(m_e)->m_pNext->m_pNext);
    // Without a match the first new one goes first.
    HXMLITEM hFirst = m_xml.GetChildByIndex(m_e, "q", 0, true);
    EXPECT_EQ(m_xml.Child(m_e), hFirst);
    // The create flag does not help without a name to create or with a negative index.
    EXPECT_EQ(m_xml.GetChildByIndex(m_e, "", 9, true), nullptr);
    EXPECT_EQ(m_xml.GetChildByIndex(m_e, "a", -1, true), nullptr);
}

TEST_F(XmlPath, ChildByAttribute) {
    ASSERT_TRUE(Load(m_xml, "<r><h id='A'/><!-- h --><h id='b'/><g id='b'/></r>"));
    HXMLITEM r = m_xml.GetRootItem();
    // Names and value match regardless of case. The comment between the elements is passed over,
    // and "g" has the right id but the wrong name.
    EXPECT_EQ(m_xml.FindChildByAttr(r, "H", "ID", "B"), m_xml.Child(r)->m_pNext->m_pNext);
    EXPECT_EQ(m_xml.FindChildByAttr(r, "h", "id", "c"), nullptr);
    EXPECT_EQ(m_xml.FindChildByAttr(r, "h", "id", nullptr), nullptr);
}

TEST_F(XmlPath, TypedValuesByPath) {
    EXPECT_EQ(m_xml.GetIntByPath("r/n", 7), 12);  // "12x"
    EXPECT_EQ(m_xml.GetIntByPath("r/missing", 7), 7);
    EXPECT_EQ(m_xml.GetIntByPath("r/empty", 7), 7);  // no text
    // Here a leading "//" stands for the root element, so this reads "r/e/a/b".
    EXPECT_STREQ(m_xml.GetTextByPath("//e/a/b"), "1");
    EXPECT_EQ(m_xml.GetTextByPath("r/none"), nullptr);
    EXPECT_STREQ(m_xml.GetTextByPath("r/none", "dflt"), "dflt");

    char buf[4] = "zzz";
    // The buffer form returns the copied length without the terminator: three characters fit in
    // four bytes, and a longer default is cut the same way.
    EXPECT_EQ(m_xml.GetTextByPath("r/n", "d", buf, sizeof(buf)), 3);
    EXPECT_STREQ(buf, "12x");
    EXPECT_EQ(m_xml.GetTextByPath("r/none", "longdefault", buf, sizeof(buf)), 3);
    EXPECT_STREQ(buf, "lon");
    // A null default empties the buffer, so no earlier text stays in it.
    EXPECT_EQ(m_xml.GetTextByPath("r/none", nullptr, buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(m_xml.GetTextByPath("r/n", "d", nullptr, 4), 0);

    EXPECT_TRUE(m_xml.SetIntByPath("r/new/v", -5));
    EXPECT_EQ(m_xml.GetIntByPath("r/new/v", 0), -5);
    EXPECT_TRUE(m_xml.SetTextByPath("//new/t", "text"));
    EXPECT_STREQ(m_xml.GetTextByPath("r/new/t"), "text");
    time_t tm = clibMakeTime(2024, 2, 29, 13, 5, 9);
    EXPECT_TRUE(m_xml.SetTimeByPath("r/new/when", tm));
    EXPECT_STREQ(m_xml.GetTextByPath("r/new/when"), "2024-02-29 13:05:09");
    EXPECT_EQ(m_xml.GetTimeByPath("r/new/when"), tm);
    EXPECT_EQ(m_xml.GetTimeByPath("r/new/none"), 0);
    // A path cannot be created below an element read from an empty-element tag.
    EXPECT_FALSE(m_xml.SetTextByPath("r/empty/x", "no"));
    // Writing a text below an element with element children fails.
    EXPECT_FALSE(m_xml.SetTextByPath("r/e", "no"));

    // A null attribute name selects a fixed one, found here as "DATA".
    EXPECT_TRUE(m_xml.SetIntAttrByPath("r/e", nullptr, 42));
    EXPECT_STREQ(m_xml.GetAttribute(m_e, "DATA"), "42");
    EXPECT_EQ(m_xml.GetIntAttrByPath("r/e", nullptr, 0), 42);
    EXPECT_EQ(m_xml.GetIntAttrByPath("r/e", "missing", 3), 3);
    EXPECT_TRUE(m_xml.SetAttrTextByPath("r/e", "s", "v"));
    EXPECT_STREQ(m_xml.GetAttrTextByPath("r/e", "S", "d"), "v");
    EXPECT_STREQ(m_xml.GetAttrTextByPath("r/x", "s", "d"), "d");
    char abuf[8] = "keep";
    // Unlike the text form above, a missing attribute leaves the buffer untouched and does not
    // copy the default.
    EXPECT_EQ(m_xml.GetAttrTextByPath("r/e", "missing", "d", abuf, sizeof(abuf)), 0);
    EXPECT_STREQ(abuf, "keep");
    EXPECT_EQ(m_xml.GetAttrTextByPath("r/e", "s", "d", abuf, sizeof(abuf)), 1);
    EXPECT_STREQ(abuf, "v");
    EXPECT_TRUE(m_xml.SetTimeAttrByPath("r/e", "t", tm));
    EXPECT_EQ(m_xml.GetTimeAttrByPath("r/e", "t"), tm);
    EXPECT_STREQ(m_xml.GetAttributeByPath("//e", "t"), "2024-02-29 13:05:09");
    EXPECT_TRUE(m_xml.SetAttributeByPath("//e/deeper", "k", "1"));
    EXPECT_STREQ(m_xml.GetAttributeByPath("r/e/deeper", "k"), "1");
}

TEST_F(XmlPath, TextCommentAndCDataChildren) {
    HXMLITEM hEmpty = m_xml.FindChild(m_r, "empty");
    // The element stays of type 1: the writer would leave the text out.
    EXPECT_TRUE(m_xml.SetTextChild(hEmpty, "t"));
    EXPECT_EQ(m_xml.ItemType(hEmpty), XIT_EMPTY);
    EXPECT_STREQ(m_xml.GetTextChild(hEmpty), "t");
    EXPECT_TRUE(m_xml.SetCommentChild(m_e, "c1"));
    EXPECT_TRUE(m_xml.SetCommentChild(m_e, "c2"));
    EXPECT_TRUE(m_xml.SetCDataChild(m_e, "<x>"));
    EXPECT_TRUE(m_xml.SetTextChild(m_e, "text"));
    // New children go in front, so the last one set comes first. The second comment replaced the
    // first instead of joining it.
    EXPECT_EQ(Dump(m_xml, m_e), "L:e(T:text,X:<x>,C:c2,L:a(L:b(T:1)))");
    EXPECT_STREQ(m_xml.GetCommentChild(m_e), "c2");
    EXPECT_STREQ(m_xml.GetCDataChild(m_e), "<x>");
    // The CDATA sits one level deeper, below "e", and is not found from the root.
    EXPECT_EQ(m_xml.GetCDataChild(m_r), nullptr);
    EXPECT_FALSE(m_xml.SetTextChild(nullptr, "x"));
}

TEST_F(XmlPath, ClearingItems) {
    m_xml.SetAttribute(m_e, "k", "v");
    EXPECT_TRUE(m_xml.ClearItem(m_e));
    // Attributes and children are gone, but the element keeps its name and place.
    EXPECT_EQ(Dump(m_xml, m_e), "L:e");
    // A null item is no element: the document stays as it is.
    EXPECT_FALSE(m_xml.ClearItem(nullptr));
    EXPECT_NE(m_xml.FindByPath("r/n"), nullptr);
    EXPECT_TRUE(m_xml.EmptyRoot());
    EXPECT_EQ(Dump(m_xml), "L:r");
}

}  // namespace
