/*
 * Checks CXMLPro, a document with fixed code pages, and the small objects that address parts of
 * it. A CXMLItemKey describes a child by path or index, a CXMLItemRef resolves it to an element,
 * and a CXMLAttrRef reads and writes one attribute. References keep what they found or wrote out
 * earlier, so they can lag behind the document; several tests pin down when they catch up.
 */
#include "data/xml/XmlPro.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/data/xml/XmlTestUtil.h"
#include "tests/support/VerifyCapture.h"

using xmltest::Dump;
using xmltest::Load;

namespace {

TEST(XmlPro, FixedCodePages) {
    CXMLPro xml("Doc");
    EXPECT_EQ(xml.GetCodePage(), 936u);
    EXPECT_EQ(xml.GetTextCodePage(), 936u);
    // Code page 936 is GBK and 65001 is UTF-8: text is held in one encoding and files use the
    // other.
    EXPECT_EQ(xml.GetFileCodePage(), 65001u);
    EXPECT_FLOAT_EQ(xml.GetVersion(), 1.0f);
    EXPECT_EQ(Dump(xml), "L:Doc");
}

TEST(XmlPro, ItemReferencesResolveKeys) {
    CXMLPro xml("ROOT");
    ASSERT_TRUE(Load(xml, "<r><h/><x><y/></x></r>"));
    CXMLItemRef root(&xml);
    EXPECT_EQ(root.GetItem(), xml.GetRootItem());
    EXPECT_EQ(CXMLItemRef(&xml, CXMLItemKey("//", false)).GetItem(), xml.GetRootItem());
    // Keys start below the root element, so "x/y" here is "r/x/y" seen from the document.
    EXPECT_EQ(CXMLItemRef(&xml, CXMLItemKey("x/y", false)).GetItem(), xml.FindByPath("r/x/y"));
    EXPECT_FALSE(CXMLItemRef(&xml, CXMLItemKey("x/z", false)).IsValid());

    // Index 1 with the create flag makes a second "h" and names it.
    CXMLItemRef second(&xml, CXMLItemKey("h", 1, true));
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(Dump(xml), "L:r(E:h,L:h,L:x(E:y))");
    EXPECT_EQ(second.GetItem(), xml.Child(xml.GetRootItem())->m_pNext);
    // A key given with another reference starts at that reference's element, so the two steps
    // reach "x/y".
    CXMLItemRef nested(root, CXMLItemKey("x", false));
    CXMLItemRef deeper(nested, CXMLItemKey("y", 0, false));
    EXPECT_EQ(deeper.GetItem(), xml.FindByPath("r/x/y"));
    // The form with a plain path creates what is missing, here both "p" and "q".
    CXMLItemRef created(&xml, "p/q");
    EXPECT_EQ(created.GetItem(), xml.FindByPath("r/p/q"));
    CXMLItemRef below(&xml, xml.FindByPath("r/x"), "y", false);
    EXPECT_EQ(below.GetItem(), xml.FindByPath("r/x/y"));

    // The children are now h, h, x and p. Counting by name ignores case.
    EXPECT_EQ(root.GetChildCount(nullptr), 4);
    EXPECT_EQ(root.GetChildCount("H"), 2);
    EXPECT_TRUE(root.HasChildItems());
    EXPECT_FALSE(deeper.HasChildItems());
    // A reference without a document answers with zero and an empty text, not with a null pointer.
    CXMLItemRef invalid(nullptr);
    EXPECT_EQ(invalid.GetChildCount(nullptr), 0);
    EXPECT_STREQ(invalid.GetXml(), "");
}

TEST(XmlPro, KeyChecksAreReported) {
    // The capture must exist before the keys, whose constructors report failed checks as the text
    // of the condition.
    VerifyCapture capture;
    CXMLItemKey bad("", 0, true);
    CXMLItemKey negative("a", -2, false);
    EXPECT_TRUE(capture.Saw("!bCreateIfNotExist||(*pszName)!='\\0'"));
    EXPECT_TRUE(capture.Saw("nIndex>=0"));
    // The check reports but does not correct: the negative index stays in the key.
    EXPECT_EQ(negative.m_nIndex, -2);
}

TEST(XmlPro, XmlTextOfAnItem) {
    // Item references write their text as UTF-8 from a document that holds
    // UTF-8 (loaded into code page 65001).
    CXMLPro xml("ROOT");
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><a k=\"\xe4\xb8\xad\">t</a></r>";
    ASSERT_TRUE(xml.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 65001));
    CXMLItemRef a(&xml, CXMLItemKey("a", false));
    EXPECT_STREQ(a.GetXml(), "<a k=\"\xe4\xb8\xad\">t</a>\r\n");
    // The text is kept: a change of the element does not show until a copy.
    xml.SetAttribute(a.GetItem(), "k", "new");
    EXPECT_STREQ(a.GetXml(), "<a k=\"\xe4\xb8\xad\">t</a>\r\n");
    EXPECT_STREQ(a.GetCachedXml(), a.GetXml());
    CXMLItemRef copy(a);
    // Copying leaves the kept text behind, so the copy writes the element afresh and shows the new
    // attribute. Assignment, below, carries the old text over.
    EXPECT_STREQ(copy.GetCachedXml(), "");
    EXPECT_STREQ(copy.GetXml(), "<a k=\"new\">t</a>\r\n");
    CXMLItemRef assigned(&xml);
    assigned = a;
    EXPECT_STREQ(assigned.GetCachedXml(), a.GetCachedXml());

    // In a GBK document the text of a code page is the document's bytes.
    CXMLPro gbk("ROOT");
    ASSERT_TRUE(Load(gbk, "<r><a k=\"\xd6\xd0\">t</a></r>"));
    CXMLItemRef ga(&gbk, CXMLItemKey("a", false));
    TClibStr strGbk;
    EXPECT_TRUE(ga.GetXmlText(strGbk, 936));
    EXPECT_STREQ(strGbk.Str(), "<a k=\"\xd6\xd0\">t</a>\r\n");
    // The root element's text is the whole document and adds its declaration.
    CXMLItemRef root(&gbk);
    std::string whole = root.GetXml();
    // The declaration is 38 characters long.
    EXPECT_EQ(whole.substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(gbk.ItemType(gbk.Child(nullptr)), XIT_DECLARATION);
    CXMLItemRef invalid(&gbk, CXMLItemKey("none", false));
    EXPECT_FALSE(invalid.GetXmlText(strGbk, 936));
    // A failed call empties the string, which still held the text of "a".
    EXPECT_STREQ(strGbk.Str(), "");
}

TEST(XmlPro, LargeItemTextsAreWhole) {
    CXMLPro xml("ROOT");
    CXMLItemRef root(&xml);
    // The value alone is longer than 131072 bytes, so a text cut at that size would not contain
    // it.
    std::string value(200000, 'v');
    xml.SetAttribute(root.GetItem(), "big", value.c_str());
    std::string text = root.GetXml();
    EXPECT_NE(text.find(value), std::string::npos);
    EXPECT_GT(text.size(), 131072u);
}

TEST(XmlPro, SetXmlReplacesContentAndName) {
    CXMLPro xml("ROOT");
    ASSERT_TRUE(Load(xml, "<r><old a='1'><x/></old><keep/></r>"));
    CXMLItemRef item(&xml, CXMLItemKey("old", false));
    item.SetXml("<new b=\"\xd6\xd0\"><y>1</y></new>");
    // Name, attributes and children are all replaced, while the element keeps its place before
    // "keep".
    EXPECT_EQ(Dump(xml), "L:r(L:new{b=\xd6\xd0}(L:y(T:1)),E:keep)");
    // A text that does not parse changes nothing.
    item.SetXml("<broken>");
    EXPECT_EQ(Dump(xml), "L:r(L:new{b=\xd6\xd0}(L:y(T:1)),E:keep)");
}

TEST(XmlPro, AttributeReferences) {
    CXMLPro xml("ROOT");
    CXMLItemRef root(&xml);
    CXMLAttrRef missing(root, "n");
    EXPECT_EQ(missing.GetAttr(), nullptr);
    EXPECT_STREQ(missing.GetText(), "");
    EXPECT_EQ(missing.GetInt(), 0);
    EXPECT_FALSE(missing.GetBool());
    // Writing through a reference to a missing attribute creates it, and the same reference then
    // reads it.
    missing.SetInt(5);
    EXPECT_STREQ(xml.GetAttribute(root.GetItem(), "n"), "5");
    EXPECT_EQ(missing.GetInt(), 5);
    EXPECT_TRUE(missing.GetBool());

    CXMLAttrRef d(&xml, root.GetItem(), "d");
    d.SetDouble(1.5);
    EXPECT_STREQ(d.GetText(), "1.500000");
    EXPECT_DOUBLE_EQ(d.GetDouble(), 1.5);
    d.SetBool(true);
    EXPECT_STREQ(d.GetText(), "1");
    d.SetString("text");
    EXPECT_STREQ(d.GetText(), "text");

    // A copy made before the attribute existed finds it.
    CXMLAttrRef before(root, "late");
    xml.SetAttribute(root.GetItem(), "late", "here");
    // Copying looks the attribute up again. The original keeps its empty result until Resolve is
    // called.
    CXMLAttrRef copy(before);
    EXPECT_STREQ(copy.GetText(), "here");
    EXPECT_STREQ(before.GetText(), "");
    before.Resolve(false);
    EXPECT_STREQ(before.GetText(), "here");

    // Without a document and element, or without a name as below, writes are dropped and reads
    // stay empty.
    CXMLAttrRef incomplete(nullptr, nullptr, "x");
    incomplete.SetString("v");
    EXPECT_STREQ(incomplete.GetText(), "");
    CXMLAttrRef unnamed(root, "");
    unnamed.SetInt(1);
    EXPECT_EQ(unnamed.GetAttr(), nullptr);
}

}  // namespace
