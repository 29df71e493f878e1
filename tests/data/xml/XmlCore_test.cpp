/*
 * Builds, searches, renames and deletes items and attributes of a document tree and compares the
 * outcome, mostly as the one-line text from Dump. In that text L is an element, E an empty
 * element, T a text, C a comment and D a declaration; braces hold attributes and parentheses hold
 * children. Handles returned by one call are the parents and predecessors of the next, so the
 * order of calls fixes the order of siblings. Tests on CXMLCore build their trees by hand, while
 * those on CXML usually parse a text first.
 */
#include "data/xml/XmlCore.h"

#include <gtest/gtest.h>

#include <string>

#include "data/xml/Xml.h"
#include "tests/data/xml/XmlTestUtil.h"
#include "tests/support/VerifyCapture.h"

using xmltest::Dump;
using xmltest::Load;

namespace {

TEST(XmlCore, NewDocumentHoldsOnlyItsEmptyRootElement) {
    CXMLCore unnamed(nullptr);
    EXPECT_EQ(Dump(unnamed), "L:ROOT");
    CXMLCore named("Config");
    EXPECT_EQ(Dump(named), "L:Config");
    EXPECT_EQ(named.RootElement(), named.Child(nullptr));
    // An empty name is kept as it is; a null name is what gives "ROOT".
    CXMLCore empty("");
    EXPECT_EQ(Dump(empty), "L:");
    // Root names are cut to 255 characters, so 45 of these 300 are lost.
    std::string longName(300, 'n');
    CXMLCore cut(longName.c_str());
    EXPECT_EQ(std::string(cut.GetRootName()), std::string(255, 'n'));
}

TEST(XmlCore, EmptiedTopLevelIsRefilledWithTheRoot) {
    CXMLCore xml("ROOT");
    HXMLITEM hRoot = xml.RootElement();
    xml.InsertItem(hRoot, "a", XIT_ELEMENT, 0);
    EXPECT_TRUE(xml.DeleteItem(hRoot));
    EXPECT_EQ(Dump(xml), "L:ROOT");
    // The root is fetched again because hRoot named the item that was just deleted.
    xml.InsertItem(xml.RootElement(), "b", XIT_ELEMENT, 0);
    EXPECT_TRUE(xml.DeleteChildren(nullptr, nullptr));
    EXPECT_EQ(Dump(xml), "L:ROOT");
    // Unlike the two deletions above, kXmlAllItems leaves the top level empty and no root is put
    // back. Code that runs after it must expect a null RootElement().
    EXPECT_TRUE(xml.DeleteItem(kXmlAllItems));
    EXPECT_EQ(xml.Child(nullptr), nullptr);
    EXPECT_EQ(xml.RootElement(), nullptr);
    EXPECT_FALSE(xml.DeleteItem(nullptr));
}

TEST(XmlCore, TopLevelInsertRenamesTheSingleRoot) {
    CXMLCore xml("ROOT");
    HXMLITEM hRoot = xml.RootElement();
    // The handle stays the same because the existing root is renamed rather than replaced, so
    // handles to it remain good.
    EXPECT_EQ(xml.InsertItem(nullptr, "Config", XIT_ELEMENT, 0), hRoot);
    EXPECT_EQ(Dump(xml), "L:Config");
    EXPECT_STREQ(xml.GetRootName(), "Config");
    // Even "always new" adds no second element at the top level.
    EXPECT_EQ(xml.InsertItem(nullptr, "Other", XIT_ELEMENT, XIF_NEW), hRoot);
    EXPECT_EQ(xml.InsertAfter(nullptr, hRoot, "Third", 5, XIT_ELEMENT), hRoot);
    EXPECT_EQ(Dump(xml), "L:Third");
    // Declarations and comments stand beside it.
    HXMLITEM hDecl = xml.InsertAfter(nullptr, nullptr, "xml", 3, XIT_DECLARATION);
    // The predecessor decides the place: null put the declaration first, hRoot puts the comment
    // behind the root.
    xml.InsertAfter(nullptr, hRoot, "note", 4, XIT_COMMENT);
    EXPECT_EQ(Dump(xml), "D:xml L:Third C:note");
    EXPECT_EQ(xml.RootElement(), hRoot);
    // Child(nullptr) gives the first top-level item of whatever type, here the declaration, while
    // RootElement() passes over it to the element.
    EXPECT_EQ(xml.Child(nullptr), hDecl);
}

TEST(XmlCore, InsertItemFlags) {
    CXMLCore xml("ROOT");
    HXMLITEM e = xml.InsertItem(xml.RootElement(), "e", XIT_ELEMENT, 2);
    HXMLITEM a1 = xml.InsertItem(e, "a", XIT_ELEMENT, 0);
    EXPECT_EQ(xml.InsertItem(e, "A", XIT_ELEMENT, 0), a1);  // names ignore case
    HXMLITEM a2 = xml.InsertItem(e, "a", XIT_ELEMENT, XIF_NEW);
    EXPECT_NE(a2, a1);
    xml.InsertItem(a1, "child", XIT_ELEMENT, 0);
    xml.SetAttribute(a1, "id", "1");
    // XIF_EMPTY still reuses the first match, but strips its children and attributes, so a1 stays
    // valid while handles to its former content do not.
    EXPECT_EQ(xml.InsertItem(e, "a", XIT_ELEMENT, XIF_EMPTY), a1);
    EXPECT_EQ(xml.Child(a1), nullptr);
    EXPECT_EQ(xml.FirstAttr(a1), nullptr);
    xml.InsertItem(e, "first", XIT_ELEMENT, XIF_FIRST);
    EXPECT_EQ(Dump(xml, e), "L:e(L:first,L:a,L:a)");
    // Nothing goes below a declaration or a text.
    HXMLITEM hText = xml.InsertAfter(e, nullptr, "t", 1, XIT_TEXT);
    EXPECT_EQ(xml.InsertItem(hText, "x", XIT_ELEMENT, 0), nullptr);
    EXPECT_EQ(xml.InsertItem(e, nullptr, XIT_ELEMENT, 0), nullptr);
}

TEST(XmlCore, InsertUnderEmptyElementMakesItAnElement) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml, "<r><e/></r>"));
    HXMLITEM e = xml.FindByPath("r/e");
    ASSERT_EQ(xml.ItemType(e), XIT_EMPTY);
    // A path cannot be created below an element read from an empty-element tag.
    EXPECT_EQ(xml.CreateByPath("r/e/x", XIT_ELEMENT, 2), nullptr);
    // The order matters: InsertItem turns the type from XIT_EMPTY to XIT_ELEMENT, and only after
    // that can CreateByPath build y/z below the same element.
    EXPECT_NE(xml.InsertItem(e, "x", XIT_ELEMENT, 0), nullptr);
    EXPECT_EQ(xml.ItemType(e), XIT_ELEMENT);
    EXPECT_NE(xml.CreateByPath("r/e/y/z", XIT_ELEMENT, 2), nullptr);
    EXPECT_EQ(Dump(xml), "L:r(L:e(L:x,L:y(L:z)))");
}

TEST(XmlCore, FindChildSkipsCommentsAndCData) {
    CXMLCore xml("ROOT");
    HXMLITEM r = xml.RootElement();
    xml.InsertAfter(r, nullptr, "a", 1, XIT_COMMENT);
    HXMLITEM hCData = xml.InsertAfter(r, xml.Child(r), "a", 1, XIT_CDATA);
    HXMLITEM hText = xml.InsertAfter(r, hCData, "txt", 3, XIT_TEXT);
    HXMLITEM hA = xml.InsertAfter(r, hText, "a", 1, XIT_ELEMENT);
    // An empty or null name asks for the first child that is neither comment nor CDATA. The
    // children are comment, CDATA, text, a, so the text is found.
    EXPECT_EQ(xml.FindChild(r, ""), hText);
    EXPECT_EQ(xml.FindChild(r, nullptr), hText);
    // The comment and the CDATA section both hold "a" as well and stand earlier, yet the element
    // is returned.
    EXPECT_EQ(xml.FindChild(r, "A"), hA);
    EXPECT_EQ(xml.FindChild(r, "missing"), nullptr);
    // A null parent searches the top level.
    EXPECT_EQ(xml.FindChild(nullptr, "root"), r);
}

TEST(XmlCore, SetTextCases) {
    CXMLCore xml("ROOT");
    HXMLITEM r = xml.RootElement();
    HXMLITEM e = xml.InsertItem(r, "e", XIT_ELEMENT, 0);
    // Made empty on purpose, so that SetText has to turn the type back before it can add a text
    // child.
    xml.SetType(e, XIT_EMPTY);
    EXPECT_TRUE(xml.SetText(e, "hello"));
    EXPECT_EQ(xml.ItemType(e), XIT_ELEMENT);
    EXPECT_STREQ(xml.ItemText(e), "hello");
    // With a text as first child, the second call replaces its content; the dump below shows one
    // text, not two.
    EXPECT_TRUE(xml.SetText(e, "again"));
    EXPECT_EQ(Dump(xml, e), "L:e(T:again)");
    EXPECT_FALSE(xml.SetText(r, "x"));  // its first child is an element
    EXPECT_FALSE(xml.SetText(nullptr, "x"));
    EXPECT_FALSE(xml.SetText(e, nullptr));
    EXPECT_EQ(xml.ItemText(r), nullptr);
}

TEST(XmlCore, TextsOfEveryLengthKeepTheirBytes) {
    CXMLCore xml("ROOT");
    HXMLITEM r = xml.RootElement();
    // The lengths surround the change of storage at 16 bytes and the 4096 mark, with 0 and 100000
    // as extremes.
    for (int n : {0, 1, 15, 16, 17, 4095, 4096, 100000}) {
        std::string text(static_cast<size_t>(n), 'x');
        // A different last byte reveals a copy that is one byte short. Length 0 has no last byte
        // and is left out.
        if (n > 0) text[static_cast<size_t>(n) - 1] = 'y';
        ASSERT_TRUE(xml.SetAttribute(r, "v", text.c_str()));
        EXPECT_EQ(std::string(xml.GetAttribute(r, "v")), text) << n;
        HXMLITEM h = xml.InsertAfter(r, nullptr, text.data(), n, XIT_TEXT);
        EXPECT_EQ(std::string(xml.ItemName(h)), text) << n;
        // Up to 15 bytes a text takes a short-text block, from 16 a heap block.
        EXPECT_EQ(h->m_Name.m_bSmall, n < 16 ? 1 : 0) << n;
    }
    // A length beyond the terminator is not read; a negative one is empty.
    HXMLITEM h = xml.InsertAfter(r, nullptr, "abc", -1, XIT_TEXT);
    EXPECT_STREQ(xml.ItemName(h), "");
}

TEST(XmlCore, DeleteChildrenByAttr) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml, "<r><a id='7'/><b id='8'/><a/><c id='7'/><a id='9'/></r>"));
    HXMLITEM r = xml.RootElement();
    // Without an element name the attribute alone decides, so both a and c with id 7 go.
    EXPECT_TRUE(xml.DeleteChildrenByAttr(r, nullptr, "id", "7"));
    EXPECT_EQ(Dump(xml), "L:r(E:b{id=8},E:a,E:a{id=9})");
    // A null value matches whatever id holds: the a with id 9 goes, the a without an id stays. The
    // element name is compared without case.
    EXPECT_TRUE(xml.DeleteChildrenByAttr(r, "A", "id", nullptr));
    EXPECT_EQ(Dump(xml), "L:r(E:b{id=8},E:a)");
    // Without an attribute name nothing is deleted, but the call still returns true.
    EXPECT_TRUE(xml.DeleteChildrenByAttr(r, nullptr, nullptr, nullptr));
    EXPECT_EQ(Dump(xml), "L:r(E:b{id=8},E:a)");
    EXPECT_TRUE(xml.DeleteChildrenByAttr(r, nullptr, "id", nullptr));
    EXPECT_EQ(Dump(xml), "L:r(E:a)");
}

TEST(XmlCore, ReplaceByChildren) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml, "<r><x/><e><a/><b/></e><y/><f/><z/></r>"));
    HXMLITEM r = xml.RootElement();
    // The children a and b move into the place of e, between x and y. The childless f below simply
    // disappears.
    EXPECT_TRUE(xml.ReplaceByChildren(xml.FindChild(r, "e")));
    EXPECT_TRUE(xml.ReplaceByChildren(xml.FindChild(r, "f")));
    EXPECT_EQ(Dump(xml), "L:r(E:x,E:a,E:b,E:y,E:z)");
    EXPECT_EQ(xml.Parent(xml.FindChild(r, "a")), r);
    EXPECT_FALSE(xml.ReplaceByChildren(r));
    // The moved items are freed with their new parent.
    EXPECT_TRUE(xml.DeleteItem(r));
    // The root that is put back bears the loaded document's name r, not the "ROOT" given to the
    // constructor.
    EXPECT_EQ(Dump(xml), "L:r");
}

TEST(XmlCore, Attributes) {
    CXMLCore xml("ROOT");
    HXMLITEM r = xml.RootElement();
    EXPECT_TRUE(xml.SetAttribute(r, "a", "1"));
    EXPECT_TRUE(xml.SetAttribute(r, "b", "2"));
    // Matches "a" without regard to case: the value becomes 3, while the first spelling and the
    // position stay.
    EXPECT_TRUE(xml.SetAttribute(r, "A", "3"));
    EXPECT_EQ(Dump(xml), "L:ROOT{a=3,b=2}");
    // The name b exists already, so its record is reused and its value reset to empty. NextAttr
    // below confirms this: c directly follows the returned record.
    HXMLATTR hAdded = xml.AddAttr(r, "b");
    EXPECT_STREQ(xml.AttrValue(hAdded), "");
    HXMLATTR hNew = xml.AddAttr(r, "c");
    EXPECT_EQ(xml.NextAttr(hAdded), hNew);
    // Gives a record without a name, linked behind hNew. It must be named before lookups by name
    // can find it.
    HXMLATTR hFresh = xml.AllocAttr(r, hNew);
    EXPECT_EQ(xml.AttrName(hFresh), nullptr);
    EXPECT_TRUE(xml.SetAttrNameValue(hFresh, "d", "4"));
    EXPECT_TRUE(xml.SetAttrName(hNew, "cc"));
    EXPECT_TRUE(xml.SetAttrValue(hNew, "5"));
    EXPECT_EQ(Dump(xml), "L:ROOT{a=3,b=,cc=5,d=4}");
    // A record allocated without a predecessor still ends up in the list.
    HXMLATTR hLoose = xml.AllocAttr(r, nullptr);
    xml.SetAttrNameValue(hLoose, "e", "6");
    EXPECT_EQ(Dump(xml), "L:ROOT{a=3,b=,cc=5,d=4,e=6}");
    xml.SetAttribute(r, "D", "x");
    EXPECT_TRUE(xml.DeleteAttribute(r, "d"));
    EXPECT_EQ(xml.FindAttr(r, "d"), nullptr);
    EXPECT_TRUE(xml.DeleteAttrs(r));
    EXPECT_EQ(xml.FirstAttr(r), nullptr);
    EXPECT_FALSE(xml.SetAttribute(r, "a", nullptr));
    EXPECT_EQ(xml.FindAttr(r, nullptr), nullptr);
    EXPECT_EQ(xml.GetAttribute(nullptr, "a"), nullptr);
}

TEST(XmlCore, PathsFromTheRootAndFromTheTopLevel) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml, "<r><a><b/></a><b/></r>"));
    HXMLITEM hB = xml.FindByPath("r/a/b");
    ASSERT_NE(hB, nullptr);
    // Blanks and tabs around the parts are ignored, and the leading slashes stand for the root
    // element, so this is r/a/b.
    EXPECT_EQ(xml.FindByPath("  // a / b \t"), hB);
    EXPECT_EQ(xml.FindByPath("//"), xml.RootElement());
    EXPECT_EQ(xml.FindByPath("a/b"), nullptr);  // starts at the top level
    EXPECT_EQ(xml.FindByPath(""), nullptr);
    EXPECT_EQ(xml.FindByPath(nullptr), nullptr);
    EXPECT_EQ(xml.FindByPath("//a/missing"), nullptr);

    HXMLITEM hNew = xml.CreateByPath("//a/c/d", XIT_ELEMENT, 2);
    EXPECT_EQ(xml.FindByPath("r/a/c/d"), hNew);
    // Each part of the path exists by now, so the same handle comes back and no second c or d is
    // made.
    EXPECT_EQ(xml.CreateByPath("//a/c/d", XIT_ELEMENT, 2), hNew);
    xml.CreateByPath("//a/first", XIT_ELEMENT, XIF_FIRST);
    EXPECT_EQ(Dump(xml), "L:r(L:a(L:first,E:b,L:c(L:d)),E:b)");
    // Declarations go behind the leading declarations.
    xml.CreateByPath("pi1", XIT_DECLARATION, 0);
    // Lands behind pi1, not in front of it, and both stay ahead of the root element.
    xml.CreateByPath("pi2", XIT_DECLARATION, 0);
    EXPECT_EQ(Dump(xml).substr(0, 17), "D:pi1 D:pi2 L:r(L");
}

TEST(XmlCore, DeepTreesAreFreedWithoutRecursion) {
    // Far deeper than any stack would take one frame per level.
    CXMLCore* pXml = new CXMLCore("ROOT");
    HXMLITEM h = pXml->RootElement();
    for (int i = 0; i < 200000; ++i)
        h = pXml->InsertItem(h, "d", XIT_ELEMENT, XIF_NEW);
    // Two ways of freeing are tried: DeleteChildren here, and the destructor on a chain built anew
    // below.
    EXPECT_TRUE(pXml->DeleteChildren(pXml->RootElement(), nullptr));
    h = pXml->RootElement();
    for (int i = 0; i < 200000; ++i)
        h = pXml->InsertItem(h, "d", XIT_ELEMENT, XIF_NEW);
    delete pXml;
}

}  // namespace
