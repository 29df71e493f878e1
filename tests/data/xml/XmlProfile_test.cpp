/*
 * Drives profiles, sections and enumerators over small in-memory documents and compares the tree
 * that is left, as Dump prints it, with an expected text. A profile is attached to a caller's CXML
 * or makes its own, and its next-to-last argument says whether it loads or stores. Sections and
 * enumerators are built on the profile or on another section and follow its direction and flags.
 * Storing may replace or create elements where loading merely looks them up, so the same arguments
 * are tried in both directions.
 */
#include "data/xml/XmlProfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/data/xml/XmlTestUtil.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/VerifyCapture.h"

using xmltest::Dump;
using xmltest::Load;

namespace {

// The loop has no step of its own: the section constructor takes pos by reference and moves it on
// to the next match. A body that built no section from pos would never end.
std::vector<std::string> Walk(CXMLProfileEnumerator& items, CXML& xml) {
    std::vector<std::string> names;
    for (HXMLITEM pos = items.GetFirstPosition(); pos != nullptr;) {
        CXMLProfileSection s(items, pos);
        // An item without "n" gives "name:" with nothing after the colon, since a null pointer
        // must not reach std::string.
        names.push_back(
            std::string(xml.ItemName(s.GetItem())) + ":" +
            (xml.GetAttribute(s.GetItem(), "n") ? xml.GetAttribute(s.GetItem(), "n") : ""));
    }
    return names;
}

TEST(XmlProfile, StoringThroughAnEnumeratorReplacesTheItems) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml, "<r><ITEM/><item/><other/><Item/><ITEM/><ITEM/></r>"));
    CXMLProfile px(&xml, false, 0);
    CXMLProfileEnumerator items(CXMLProfileSection(&px), "ITEM", 3);
    EXPECT_EQ(items.GetCount(), 3);
    // Five of the six children match ITEM without regard to case and are removed; "other" stays,
    // and the three new elements are appended behind it. They are of type L, where the parsed ones
    // were E.
    EXPECT_EQ(Dump(xml), "L:r(E:other,L:ITEM,L:ITEM,L:ITEM)");
    int n = 0;
    for (HXMLITEM pos = items.GetFirstPosition(); pos != nullptr;) {
        CXMLProfileSection s(items, pos);
        s.WriteInt("n", n++);
    }
    EXPECT_EQ(Dump(xml), "L:r(E:other,L:ITEM{n=0},L:ITEM{n=1},L:ITEM{n=2})");
    // A negative count leaves the children as they are.
    CXMLProfileEnumerator keep(&px, "ITEM", -1);
    EXPECT_EQ(keep.GetCount(), 3);
}

TEST(XmlProfile, LoadingPatternsAndComments) {
    CXML xml("ROOT", 936);
    // The comment and the CDATA block both carry the text ITEM, so they would be counted if the
    // search looked at more than elements.
    ASSERT_TRUE(Load(xml,
                     "<r><item n='1'/><!--ITEM--><Item n='2'/><ITEM n='3'/><x n='4'/>"
                     "<![CDATA[ITEM]]></r>"));
    CXMLProfile px(&xml, true, 0);
    CXMLProfileEnumerator exact(&px, "ITEM", 5);  // the count is ignored when loading
    EXPECT_EQ(exact.GetCount(), 3);
    EXPECT_EQ(Walk(exact, xml), (std::vector<std::string>{"item:1", "Item:2", "ITEM:3"}));
    // With a wildcard the comparison minds case: "IT*" finds ITEM but neither item nor Item,
    // although the plain name above found all three.
    CXMLProfileEnumerator wild(&px, "IT*", 0);
    EXPECT_EQ(Walk(wild, xml), (std::vector<std::string>{"ITEM:3"}));
    // An empty name matches each of the four elements, x included, and still skips the comment and
    // the CDATA block.
    CXMLProfileEnumerator any(&px, "", 0);
    EXPECT_EQ(any.GetCount(), 4);
    EXPECT_EQ(Walk(any, xml).size(), 4u);
    CXMLProfileEnumerator none(&px, xml.FindByPath("r/x"), "ITEM", 0);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetFirstPosition(), nullptr);
    HXMLITEM pos = nullptr;
    // Building a section from a null position is allowed: the section is invalid and pos stays
    // null.
    CXMLProfileSection empty(none, pos);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(pos, nullptr);
}

TEST(XmlProfile, WildcardsWhileStoringAreTakenLiterally) {
    VerifyCapture capture;
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml, "<r><ITEM/><IT*/></r>"));
    CXMLProfile px(&xml, false, 0);
    CXMLProfileEnumerator items(&px, "IT*", 1);
    // The failed check is reported but does not stop the constructor, which goes on with "IT*" as
    // a plain name. So ITEM survives and the one element really called IT* is replaced.
    EXPECT_TRUE(capture.Saw("m_pPX->IsLoading()||!m_bLikeCompare"));
    EXPECT_EQ(Dump(xml), "L:r(E:ITEM,L:IT*)");
    EXPECT_EQ(items.GetCount(), 1);
}

TEST(XmlProfile, SectionsWhileLoadingAndStoring) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml, "<r><Other/></r>"));
    CXMLProfile loading(&xml, true, 0);
    // While loading, 2 merely looks the element up and leaves the tree alone, for a single name as
    // for a path; 3, used below, creates it even then.
    EXPECT_FALSE(CXMLProfileSection(&loading, "Host", 2).IsValid());
    EXPECT_FALSE(CXMLProfileSection(&loading, "A/B", 2).IsValid());
    EXPECT_EQ(Dump(xml), "L:r(E:Other)");
    CXMLProfileSection created(&loading, "Host", 3);
    EXPECT_TRUE(created.IsValid());
    EXPECT_STREQ(created.GetName(), "Host");
    // A section below a missing one is missing too.
    CXMLProfileSection missing(&loading, "None", 2);
    EXPECT_FALSE(CXMLProfileSection(missing, "Child", 3).IsValid());

    CXMLProfile storing(&xml, false, 0);
    CXMLProfileSection host(&storing, "Host", 2);
    // Storing with 2 reuses the Host that is there instead of adding a second one.
    EXPECT_EQ(host.GetItem(), created.GetItem());
    // Leading slashes are skipped and the blanks around a name dropped, so this creates A and then
    // B below the root.
    CXMLProfileSection path(&storing, "//A / B", 2);
    EXPECT_EQ(path.GetItem(), xml.FindByPath("r/A/B"));
    CXMLProfileSection child(host, "Port", 2);
    EXPECT_EQ(child.GetItem(), xml.FindByPath("r/Host/Port"));
    // 11 appends a fresh element even while loading; 19 empties the one there.
    xml.SetAttribute(child.GetItem(), "k", "v");
    CXMLProfileSection fresh(&loading, "Host", 11);
    EXPECT_NE(fresh.GetItem(), host.GetItem());
    CXMLProfileSection emptied(host, "Port", 19);
    EXPECT_EQ(emptied.GetItem(), child.GetItem());
    EXPECT_EQ(xml.FirstAttr(child.GetItem()), nullptr);
    // Port is still inside the first Host but has lost its attribute; the second Host, made with
    // 11, stands at the end and is empty.
    EXPECT_EQ(Dump(xml), "L:r(E:Other,L:Host(L:Port),L:A(L:B),L:Host)");

    // A section made while loading stores after a switch.
    CXMLProfileSection switched(&loading, "Other", 2);
    loading.SetLoading(false);
    EXPECT_TRUE(switched.IsStoring());
    EXPECT_TRUE(switched.WriteInt("v", 1));
}

TEST(XmlProfile, WholeElementOperationsNeedAnElement) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml, "<r a='1'><s b='2'><c/></s><t/></r>"));
    CXMLProfile px(&xml, true, 0);
    CXMLProfileSection missing(&px, "none", 2);
    EXPECT_FALSE(missing.Clear());
    EXPECT_FALSE(missing.DeleteChildren());
    EXPECT_FALSE(missing.MergeText("<x/>", 4, 936, nullptr, true));
    EXPECT_EQ(Dump(xml), "L:r{a=1}(L:s{b=2}(E:c),E:t)");
    CXMLProfileSection s(&px, "s", 2);
    // DeleteChildren keeps the attributes, so b=2 is still there; Clear, below, takes attributes
    // and children away and leaves the bare name.
    EXPECT_TRUE(s.DeleteChildren());
    EXPECT_EQ(Dump(xml, s.GetItem()), "L:s{b=2}");
    EXPECT_TRUE(s.MergeText("<x y='1'/>", 10, 936, nullptr, true));
    EXPECT_TRUE(s.Clear());
    EXPECT_EQ(Dump(xml, s.GetItem()), "L:s");
    CXML other("ROOT", 936);
    ASSERT_TRUE(Load(other, "<o k='v'><p/></o>"));
    // The attributes and children of the other document's root move into s, which keeps its own
    // name: "o" appears nowhere in the result.
    EXPECT_TRUE(s.MergeDocument(&other, nullptr, false));
    EXPECT_EQ(Dump(xml, s.GetItem()), "L:s{k=v}(E:p)");
    EXPECT_TRUE(s.ImportIniText("[Sec]\nk=1\n", 10, 936));
    // An INI section becomes a child element, and each key an element below it with its value in
    // the attribute "Val".
    EXPECT_STREQ(xml.GetAttributeByPath("//s/Sec/k", "Val"), "1");
    EXPECT_FALSE(missing.ImportIniText("[Sec]\nk=1\n", 10, 936));

    ScratchDir dir;
    ASSERT_TRUE(ScratchDir::Write(dir / "inc.xml", "<inc><q/></inc>"));
    CXMLProfileSection t(&px, "t", 2);
    EXPECT_TRUE(t.IncludeFile((dir / "inc.xml").c_str(), nullptr, 936, nullptr, true));
    // The file's root is kept here as a child of t, unlike the MergeDocument call above, whose
    // last argument was false.
    EXPECT_EQ(Dump(xml, t.GetItem()), "L:t(L:inc(E:q))");
    ASSERT_TRUE(ScratchDir::Write(dir / "a.ini", "[I]\nz=9\n"));
    EXPECT_TRUE(t.ImportIniFile((dir / "a.ini").c_str(), 936));
    EXPECT_STREQ(xml.GetAttributeByPath("//t/I/z", "Val"), "9");
}

TEST(XmlProfile, LoadingReportsTheParseResult) {
    CXMLProfile px("Cfg", 936, true, 0);
    EXPECT_TRUE(px.LoadFromBuffer("<c><v n='1'/></c>", 17, 936));
    EXPECT_STREQ(CXMLProfileSection(&px).GetName(), "c");
    EXPECT_EQ(CXMLProfileSection(&px, "v", 2).GetInt("n", 0), 1);
    // A text that does not parse is a failure, and leaves an empty root.
    EXPECT_FALSE(px.LoadFromBuffer("<c><v></c>", 10, 936));
    EXPECT_EQ(Dump(*px.GetXML()), "L:c");
    EXPECT_EQ(px.GetRoot(), px.GetXML()->GetRootItem());

    ScratchDir dir;
    std::string path = dir / "p.xml";
    ASSERT_TRUE(ScratchDir::Write(path, "<p><s k='2'/></p>"));
    EXPECT_TRUE(px.LoadFromFile(path.c_str(), 936));
    EXPECT_EQ(CXMLProfileSection(&px, "s", 2).GetInt("k", 0), 2);
    EXPECT_FALSE(px.LoadFromFile((dir / "none.xml").c_str(), 936));
    // A file that cannot be read also empties the document, and the root keeps the name of the
    // text loaded before.
    EXPECT_EQ(Dump(*px.GetXML()), "L:p");
    // Saving and loading again gives the same tree.
    CXMLProfile writer("Cfg", 936, false, 0);
    // The value is one GBK character, so the file really holds converted bytes and the load has to
    // turn them back.
    CXMLProfileSection(&writer, "a/b", 2).WriteString("t", "\xd6\xd0");
    ASSERT_TRUE(writer.SaveToFile(path.c_str(), 936, 65001));
    EXPECT_TRUE(px.LoadFromFile(path.c_str(), 936));
    EXPECT_STREQ(px.GetXML()->GetAttributeByPath("//a/b", "t"), "\xd6\xd0");
}

TEST(XmlProfile, FlagsAndOwnership) {
    CXML* pXml = new CXML("ROOT", 936);
    {
        CXMLProfile px(pXml, true, XPF_MARK_DEFAULTS);
        EXPECT_TRUE(px.HasDefaultMode());
        // The first argument is the bits to clear and the second the bits to set; the former flags
        // are returned, here 1, leaving 2.
        EXPECT_EQ(px.ModifyFlags(1, 2), 1u);
        EXPECT_EQ(px.GetFlags(), 2u);
        EXPECT_EQ(px.SetFlags(0), 2u);
        EXPECT_FALSE(px.HasDefaultMode());
        EXPECT_TRUE(px.IsLoading());
        // Unlike the flag setters, this does not return the former state: the profile was loading,
        // yet false comes back.
        EXPECT_FALSE(px.SetLoading(false));
        EXPECT_TRUE(px.IsStoring());
        CXMLProfileSection s(&px);
        // A section has no flags of its own; the change lands in the profile.
        EXPECT_EQ(s.ModifyFlags(0, 1), 0u);
        EXPECT_EQ(px.GetFlags(), 1u);
        EXPECT_EQ(s.GetXML(), pXml);
    }
    // An attached document outlives its profile.
    EXPECT_EQ(Dump(*pXml), "L:ROOT");
    delete pXml;
}

TEST(XmlProfile, MissingContextsAndRootsAreReported) {
    VerifyCapture capture;
    CXMLProfileSection orphan(nullptr, nullptr, nullptr);
    EXPECT_FALSE(orphan.IsLoading());
    EXPECT_FALSE(orphan.WriteInt("a", 1));
    EXPECT_TRUE(capture.Saw("m_pPX!=NULL"));
    CXML xml("ROOT", 936);
    // A text holding just a comment loads, but gives no root element, so storing has nowhere to
    // put Child and must not add anything.
    ASSERT_TRUE(Load(xml, "<!-- only a comment -->"));
    CXMLProfile px(&xml, false, 0);
    CXMLProfileSection s(&px, "Child", 2);
    EXPECT_TRUE(capture.Saw("m_hRoot!=NULL"));
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(Dump(xml), "C: only a comment ");
}

}  // namespace
