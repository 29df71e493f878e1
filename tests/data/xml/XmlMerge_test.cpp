/*
 * Brings outside content into a document in four ways: items merged or copied from another
 * document, INI text, JSON text, and files named by Include elements. Most tests prepare a small
 * target, run one import and compare the whole tree through Dump, so misplaced or leftover items
 * show as well. Failures are read from the return value and, for merges and includes, from a
 * message in the caller's buffer. Depth limits are tried with chains built in loops and with a
 * file that includes itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "data/xml/Xml.h"
#include "tests/data/xml/XmlTestUtil.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/VerifyCapture.h"

using xmltest::Dump;
using xmltest::Load;

namespace {

class XmlMerge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Load(m_target, "<t a='1'><src old='x'><gone/></src><keep/></t>"));
        ASSERT_TRUE(Load(m_source, "<src n='2'><c>text</c><d><e/></d><!--note--></src>"));
    }
    CXML m_target{"ROOT", 936};
    CXML m_source{"ROOT", 936};
    // Filled beforehand so that a test can tell whether a successful merge leaves the buffer
    // alone.
    char m_szError[128] = "untouched";
};

TEST_F(XmlMerge, AsChildRefillsTheChildOfThatName) {
    // A null target means the root element t. Its child src is matched by the source root's name
    // and refilled: old='x' and gone disappear, while its place before keep remains.
    EXPECT_TRUE(m_target.MergeDocument(nullptr, &m_source, m_szError, sizeof(m_szError), nullptr,
                                       true, false));
    EXPECT_EQ(Dump(m_target), "L:t{a=1}(L:src{n=2}(L:c(T:text),L:d(E:e),C:note),E:keep)");
    EXPECT_STREQ(m_szError, "untouched");
}

TEST_F(XmlMerge, InPlaceWithAndWithoutRename) {
    HXMLITEM hKeep = m_target.FindByPath("t/keep");
    // In place, the target takes the source's attributes and children; with the last flag false it
    // keeps its own name.
    EXPECT_TRUE(m_target.MergeDocument(hKeep, &m_source, nullptr, false, false));
    EXPECT_EQ(Dump(m_target, hKeep), "L:keep{n=2}(L:c(T:text),L:d(E:e),C:note)");
    // The path selects d inside the source and the last flag passes on its name. The attribute n
    // from the merge before is gone, and hKeep still refers to the same item.
    EXPECT_TRUE(m_target.MergeDocument(hKeep, &m_source, "src/d", false, true));
    EXPECT_EQ(Dump(m_target, hKeep), "L:d(E:e)");
}

TEST_F(XmlMerge, MissingSourceElementIsReported) {
    EXPECT_FALSE(m_target.MergeDocument(nullptr, &m_source, m_szError, sizeof(m_szError),
                                        "src/none", true, false));
    EXPECT_STREQ(m_szError, "xmlnode <src/none> not exist");
    CXML empty("ROOT", 936);
    ASSERT_TRUE(Load(empty, ""));
    EXPECT_FALSE(m_target.MergeDocument(nullptr, &empty, m_szError, sizeof(m_szError), nullptr,
                                        true, false));
    // Without a path there is no name to report, so the message says <root>.
    EXPECT_STREQ(m_szError, "xmlnode <root> not exist");
    // The failed merges above have changed nothing in the target.
    EXPECT_EQ(Dump(m_target), "L:t{a=1}(L:src{old=x}(E:gone),E:keep)");
}

TEST_F(XmlMerge, MergingADocumentIntoItself) {
    HXMLITEM hSrc = m_target.FindByPath("t/src");
    // The copied t must show src as it was before the merge, holding just gone; a copy that saw
    // its own growth would never end.
    EXPECT_TRUE(m_target.MergeDocument(hSrc, &m_target, nullptr, true, false));
    EXPECT_EQ(Dump(m_target, hSrc), "L:src{old=x}(E:gone,L:t{a=1}(L:src{old=x}(E:gone),E:keep))");
}

TEST_F(XmlMerge, MergeTextAndCopyItem) {
    HXMLITEM hKeep = m_target.FindByPath("t/keep");
    EXPECT_TRUE(m_target.MergeText(hKeep, "<x y='1'><z/></x>", 17, 936, nullptr, true));
    EXPECT_EQ(Dump(m_target, hKeep), "L:keep(L:x{y=1}(E:z))");
    EXPECT_FALSE(m_target.MergeText(hKeep, "<x>", 3, 936, nullptr, true));
    // A shallow copy takes attributes only and keeps the children.
    EXPECT_TRUE(m_target.CopyItem(hKeep, &m_source, m_source.GetRootItem(), false));
    // The attribute n arrives beside the existing child x; none of the source's children come
    // along.
    EXPECT_EQ(Dump(m_target, hKeep), "L:keep{n=2}(L:x{y=1}(E:z))");
}

TEST_F(XmlMerge, CopiesStopAtTheDepthCap) {
    CXML deep("ROOT", 936);
    HXMLITEM h = deep.GetRootItem();
    for (int i = 0; i < kXmlMaxDepth + 10; ++i)
        h = deep.InsertItem(h, "d", XIT_ELEMENT, 0);
    HXMLITEM hKeep = m_target.FindByPath("t/keep");
    EXPECT_FALSE(m_target.MergeDocument(hKeep, &deep, nullptr, true, false));
    EXPECT_FALSE(m_target.CopyItem(hKeep, &deep, deep.GetRootItem(), true));
    // Within the cap it goes through.
    CXML fits("ROOT", 936);
    h = fits.GetRootItem();
    // Counting the root, this chain has kXmlMaxDepth - 1 levels, just under the cap.
    for (int i = 0; i < kXmlMaxDepth - 2; ++i)
        h = fits.InsertItem(h, "d", XIT_ELEMENT, 0);
    EXPECT_TRUE(m_target.MergeDocument(hKeep, &fits, nullptr, true, false));
}

TEST(XmlMergeIni, SectionsAndKeys) {
    CXML xml("ROOT", 936);
    HXMLITEM r = xml.GetRootItem();
    const char kIni[] =
        "early=dropped\r\n"
        "[Sec]\r\n"
        "a = 1 \r\n"
        "b=\"x\"\r\n"
        "; comment=1\r\n"
        "# hash=1\n"
        "\\ back=1\n"
        "nokey\r\n"
        "=novalue\r\n"
        "[ Other ]\n"
        "c\t=\t3\n"
        "[Broken\n"
        "d=4\n"
        "[Sec]\n"
        "a=5";
    EXPECT_TRUE(xml.ImportIniText(r, kIni, static_cast<int>(std::strlen(kIni)), 936));
    EXPECT_EQ(Dump(xml), "L:ROOT(L:Sec(E:a{Val=5},E:b{Val='x'}),L:Other(E:c{Val=3},E:d{Val=4}))");
    EXPECT_FALSE(xml.ImportIniText(nullptr, kIni, 5, 936));
    EXPECT_FALSE(xml.ImportIniText(r, kIni, 0, 936));
}

TEST(XmlMergeIni, ValuesKeepTrailingBlanksAndGbkText) {
    CXML xml("ROOT", 950);  // a Big5 document: the conversion copies the text
    HXMLITEM r = xml.GetRootItem();
    const char kIni[] = "[S]\nk=\xd6\xd0\xce\xc4  \n";
    EXPECT_TRUE(xml.ImportIniText(r, kIni, static_cast<int>(std::strlen(kIni)), 936));
    // The bytes come back unchanged, with the two blanks at the end of the line still there.
    EXPECT_STREQ(xml.GetAttributeByPath("//S/k", "Val"), "\xd6\xd0\xce\xc4  ");

    ScratchDir dir;
    std::string path = dir / "a.ini";
    ASSERT_TRUE(ScratchDir::Write(path, "[F]\r\nx=1\r\n"));
    EXPECT_TRUE(xml.ImportIniFile(r, path.c_str(), 936));
    EXPECT_STREQ(xml.GetAttributeByPath("//F/x", "Val"), "1");
    EXPECT_FALSE(xml.ImportIniFile(r, (dir / "missing.ini").c_str(), 936));
}

TEST(XmlMergeJson, ObjectsArraysAndScalars) {
    // A scalar becomes an element with its value in Val, and an array gets an ITEM for each object
    // in it. Bare array values turn into element names, so [1,2] gives 1 and 2 with empty Val. An
    // array without a name is called Array at the top and NONAME inside another array. A failed
    // import keeps what it had read: {"a":1 returns false but leaves a with Val 1.
    struct Case {
        const char* json;
        bool ok;
        const char* dump;
    } cases[] = {
        {"{\"a\":\"x\",\"b\":{\"c\":1}}", true, "L:r(L:a{Val=x},L:b(L:c{Val=1}))"},
        {"[{\"a\":1},{\"a\":2}]", true, "L:r(L:Array(L:ITEM(L:a{Val=1}),L:ITEM(L:a{Val=2})))"},
        {" { \"s\" : \"a\\\"b\" , k-1 : true, \"n\": null , \"e\"} ", true,
         "L:r(L:s{Val=a\"b},L:k-1{Val=true},L:n{Val=null},L:e{Val=})"},
        {"{\"list\":[1,2],\"o\":{}}", true, "L:r(L:list(L:ITEM(L:1{Val=},L:2{Val=})),L:o)"},
        {"{\"a\":[[1]]}", true, "L:r(L:a(L:ITEM(L:NONAME(L:ITEM(L:1{Val=})))))"},
        {"plain text", true, "L:r"},
        {"{\"a\":1", false, "L:r(L:a{Val=1})"},
        {"[1,2", false, "L:r"},
        {"{\"a\" 1}", false, "L:r"},
        {"{\"a\":{\"b\":1}", false, "L:r(L:a(L:b{Val=1}))"},
        {"{\"open", false, "L:r"},
        {"{!:1}", false, "L:r"},
        {"{\"a\":[1,\"d\":2}]}", false, "L:r(L:a(L:ITEM(L:1{Val=},L:d{Val=2}),L:ITEM))"},
    };
    for (const Case& c : cases) {
        CXML xml("r", 936);
        HXMLITEM r = xml.GetRootItem();
        // No expected dump contains this element: the target is emptied first, even when the text
        // turns out broken or holds no JSON.
        xml.InsertItem(r, "old", XIT_ELEMENT, 0);
        EXPECT_EQ(xml.ImportJson(r, c.json, static_cast<int>(std::strlen(c.json))), c.ok) << c.json;
        EXPECT_EQ(Dump(xml), c.dump) << c.json;
    }
    CXML xml("r", 936);
    EXPECT_FALSE(xml.ImportJson(nullptr, "{}", 2));
    EXPECT_FALSE(xml.ImportJson(xml.GetRootItem(), "{}", 0));
}

TEST(XmlMergeJson, LongValuesAndDeepNesting) {
    CXML xml("r", 936);
    HXMLITEM r = xml.GetRootItem();
    std::string value(5000, 'v');
    std::string json = "{\"k\":\"" + value + "\"}";
    EXPECT_TRUE(xml.ImportJson(r, json.c_str(), static_cast<int>(json.size())));
    EXPECT_EQ(std::string(xml.GetAttributeByPath("r/k", "Val")), value);
    std::string deep;
    // Opens 100000 objects and closes none; the import has to come back with false instead of
    // using up the stack.
    for (int i = 0; i < 100000; ++i)
        deep += "{\"a\":";
    EXPECT_FALSE(xml.ImportJson(r, deep.c_str(), static_cast<int>(deep.size())));
}

class XmlIncludes : public ::testing::Test {
protected:
    bool Write(const std::string& name, const std::string& text) {
        return ScratchDir::Write(m_dir / name, text);
    }
    bool LoadMain() {
        // Cleared before each load, so that a message from an earlier one is not taken for a new
        // one.
        m_szError[0] = '\0';
        return m_xml.LoadWithIncludes((m_dir / "main.xml").c_str(), m_szError, sizeof(m_szError),
                                      nullptr, 936);
    }
    ScratchDir m_dir;
    CXML m_xml{"ROOT", 936};
    char m_szError[512] = "";
};

TEST_F(XmlIncludes, IncludeElementsAreReplacedByTheFilesContent) {
    ASSERT_TRUE(Write("main.xml", "<m><a/><Include File=\"part.xml\"/><z/></m>"));
    // Only the children of the included element replace the Include. The root p and its attribute
    // k do not appear in the result, and Root='leaf/in' makes in the included element, so that
    // just deep is taken from the second file.
    ASSERT_TRUE(
        Write("part.xml", "<p k='1'><x/><Include File=\"sub/leaf.xml\" Root='leaf/in'/></p>"));
    std::filesystem::create_directory(m_dir / "sub");
    ASSERT_TRUE(Write("sub/leaf.xml", "<leaf><in><deep/></in></leaf>"));
    ASSERT_TRUE(LoadMain()) << m_szError;
    // Nested includes resolve against the first file's folder.
    EXPECT_EQ(Dump(m_xml), "L:m(E:a,E:x,E:deep,E:z)");
}

TEST_F(XmlIncludes, MissingFilesAndMustExist) {
    ASSERT_TRUE(Write("main.xml", "<m><Include File=\"none.xml\"/></m>"));
    ASSERT_TRUE(LoadMain());
    // Without MustExist a missing file is tolerated and the Include element stays in the tree.
    EXPECT_EQ(Dump(m_xml), "L:m(E:Include{File=none.xml})");
    ASSERT_TRUE(Write("main.xml", "<m><Include File=\"none.xml\" MustExist=\"yes\"/></m>"));
    EXPECT_TRUE(LoadMain());
    ASSERT_TRUE(Write("main.xml", "<m><Include File=\"none.xml\" MustExist=\"NO\"/></m>"));
    EXPECT_FALSE(LoadMain());
    EXPECT_EQ(std::string(m_szError), (m_dir / "none.xml") + " load failed");
    // Without "File" the element is in error.
    ASSERT_TRUE(Write("main.xml", "<m><Include/></m>"));
    EXPECT_FALSE(LoadMain());
    // An Include written with start and end tags is no Include element.
    ASSERT_TRUE(Write("main.xml", "<m><Include File=\"none.xml\" MustExist=\"NO\"></Include></m>"));
    EXPECT_TRUE(LoadMain());
    // A missing main file is reported in the same form as a missing included one, with the full
    // path.
    EXPECT_FALSE(m_xml.LoadWithIncludes((m_dir / "absent.xml").c_str(), m_szError,
                                        sizeof(m_szError), nullptr, 936));
    EXPECT_EQ(std::string(m_szError), (m_dir / "absent.xml") + " load failed");
}

TEST_F(XmlIncludes, FileNamesStayInTheHomeFolder) {
    ASSERT_TRUE(Write("secret.xml", "<s/>"));
    for (const char* name : {"../secret.xml", "sub/../../x.xml", "/etc/passwd", "c:/x.xml"}) {
        ASSERT_TRUE(Write("main.xml", std::string("<m><Include File=\"") + name + "\"/></m>"));
        // None of these elements has MustExist, yet the load fails, whereas a plain missing name
        // would just leave the Include in place.
        EXPECT_FALSE(LoadMain()) << name;
        EXPECT_NE(std::string(m_szError).find("load failed"), std::string::npos) << name;
    }
}

TEST_F(XmlIncludes, SelfIncludesEndAtTheDepthCap) {
    ASSERT_TRUE(Write("main.xml", "<m><Include File=\"loop.xml\"/></m>"));
    // Each expansion brings in another Include of the same file, so only the cap ends the chain,
    // and reaching it makes the load fail.
    ASSERT_TRUE(Write("loop.xml", "<l><n/><Include File=\"loop.xml\"/></l>"));
    EXPECT_FALSE(LoadMain());
}

TEST_F(XmlIncludes, MissingHomeFolderIsReported) {
    // Must exist before the call below, whose failed check it records.
    VerifyCapture capture;
    ASSERT_TRUE(Load(m_xml, "<m><x/></m>"));
    // The call returns true even with a null folder, so the problem shows only in the captured
    // check.
    EXPECT_TRUE(m_xml.ProcessIncludes(m_xml.GetRootItem(), nullptr, nullptr, 0, nullptr, 936));
    EXPECT_TRUE(capture.Saw("pszHomeDir != NULL"));
}

}  // namespace
