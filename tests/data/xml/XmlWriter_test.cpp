/*
 * Saves documents through CXML to buffers and files and checks the exact text, the sizes reported
 * and the files left on disk. The central rule is that what is written loads again as the same
 * tree, so many tests end by loading the output and comparing the two Dumps; xmllint serves as a
 * second judge. Saving a whole document also writes its declaration into the tree, so the order
 * matters: a Dump taken before the save would differ from one taken after it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clib/CodePage.h"

#include "base/clib/Escape.h"
#include "data/xml/Xml.h"
#include "tests/data/xml/XmlTestUtil.h"
#include "tests/support/ScratchDir.h"

using xmltest::Dump;
using xmltest::IsWellFormed;
using xmltest::kGbkChinese;
using xmltest::kUtf8Chinese;
using xmltest::Load;
using xmltest::Save;

namespace {

TEST(XmlWriter, NewDocumentInUtf8) {
    CXML xml("ROOT", 936);
    EXPECT_EQ(Save(xml), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT/>\r\n");
    // The declaration is now part of the document.
    EXPECT_EQ(Dump(xml), "D:xml{version=1.0,encoding=UTF-8} L:ROOT");
    // The second save changes the encoding in the declaration that the first one added and does
    // not add another.
    EXPECT_EQ(Save(xml, 936), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<ROOT/>\r\n");
    EXPECT_EQ(Dump(xml), "D:xml{version=1.0,encoding=GB2312} L:ROOT");
}

TEST(XmlWriter, LinesPerItemType) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml,
                     "<r><a>text</a><b>t<c/></b><d k=\"v\"></d><!-- note --><![CDATA[<raw>]]>"
                     "<?pi x=\"1\"?><e/></r>"));
    // An element of type L with an empty text is written in the short form, the same as one of
    // type E.
    xml.SetText(xml.FindByPath("r/d"), "");
    // Starting at the first child writes that child and its following siblings at indentation
    // zero, without r itself. An element with a single text stays on one line, while b, which
    // mixes text and an element, puts each child on its own.
    EXPECT_EQ(Save(xml, xml.GetRootItem()->m_pChild, 936, 936),
              "<a>text</a>\r\n"
              "<b>\r\n"
              "\tt\r\n"
              "\t<c/>\r\n"
              "</b>\r\n"
              "<d k=\"v\"/>\r\n"
              "<!-- note -->\r\n"
              "<![CDATA[<raw>]]>\r\n"
              "<?pi x=\"1\"?>\r\n"
              "<e/>\r\n");
    // An element of type 1 is written without the children it was given.
    HXMLITEM e = xml.FindByPath("r/e");
    xml.SetTextChild(e, "lost");
    EXPECT_EQ(Save(xml, e, 936, 936), "<e/>\r\n");
}

TEST(XmlWriter, ReferencesForMarkupAndControlBytes) {
    CXML xml("ROOT", 936);
    HXMLITEM r = xml.GetRootItem();
    std::string all;
    // Covers the bytes 1 to 127; zero is left out because it would end the C string.
    for (int c = 1; c < 128; ++c)
        all += static_cast<char>(c);
    xml.SetAttribute(r, "v", all.c_str());
    xml.SetText(r, "a&b<c>d\"e'f\tg\nh");
    std::string saved = Save(xml, r, 936, 936);
    // The first "> is surely the end of the start tag, since quotes and > inside the value are
    // written as references. The apostrophe is the one mark in this text that stays as it is.
    EXPECT_EQ(saved.substr(saved.find("\">") + 2),
              "a&#38;b&#60;c&#62;d&#34;e'f&#9;g&#10;h</ROOT>\r\n");
    // The writer's references are exactly clibXmlEncode's.
    char szEncoded[1024];
    clibXmlEncode(szEncoded, sizeof(szEncoded), all.c_str());
    EXPECT_NE(saved.find(std::string("v=\"") + szEncoded + "\""), std::string::npos);
    // And the reader takes every one of them back.
    CXML back("ROOT", 936);
    ASSERT_TRUE(Load(back, saved));
    EXPECT_EQ(std::string(back.GetAttribute(back.GetRootItem(), "v")), all);
    EXPECT_STREQ(back.ItemText(back.GetRootItem()), "a&b<c>d\"e'f\tg\nh");
}

// A document the reader would refuse is never written: a settings file
// saved that way would be lost whole at its next load.
TEST(XmlWriter, WhatTheReaderWouldRefuseIsNotWritten) {
    ScratchDir dir;
    std::string path = dir / "cfg.xml";
    const std::string original = "<?xml version=\"1.0\"?><cfg k=\"v\"/>";
    // The changes are made through the ordinary setters, which take these names without complaint.
    // The refusal comes at saving, so a caller has to look at the result of the save.
    struct Case {
        const char* what;
        void (*change)(CXML& xml, HXMLITEM r);
    } cases[] = {
        {"empty attribute name", [](CXML& x, HXMLITEM r) { x.SetAttribute(r, "", "1"); }},
        {"reference", [](CXML& x, HXMLITEM r) { x.SetAttribute(r, "&x", "1"); }},
        {"blank", [](CXML& x, HXMLITEM r) { x.SetAttribute(r, "a b", "1"); }},
        {"equals", [](CXML& x, HXMLITEM r) { x.SetAttribute(r, "a=b", "1"); }},
        {"line feed", [](CXML& x, HXMLITEM r) { x.SetAttribute(r, "a\nb", "1"); }},
        {"quote", [](CXML& x, HXMLITEM r) { x.SetAttribute(r, "a\"b", "1"); }},
        {"empty element name", [](CXML& x, HXMLITEM r) { x.InsertItem(r, "", XIT_ELEMENT, 8); }},
        {"slash", [](CXML& x, HXMLITEM r) { x.InsertItem(r, "a/b", XIT_EMPTY, 8); }},
        {"renamed", [](CXML& x, HXMLITEM r) { x.SetName(r, "a<b"); }},
        {"instruction",
         [](CXML& x, HXMLITEM) { x.InsertItem(nullptr, "p?i", XIT_DECLARATION, 8); }},
        {"comment end", [](CXML& x, HXMLITEM r) { x.InsertItem(r, "a-->b", XIT_COMMENT, 8); }},
        {"CDATA end", [](CXML& x, HXMLITEM r) { x.InsertItem(r, "a]]>b", XIT_CDATA, 8); }},
    };
    for (const Case& c : cases) {
        // The file is written anew for each row so that its contents can be compared afterwards
        // whatever the row before did.
        ASSERT_TRUE(ScratchDir::Write(path, original));
        CXML xml("ROOT", 936);
        ASSERT_TRUE(xml.LoadFromFile(path.c_str(), nullptr, 936));
        c.change(xml, xml.GetRootItem());
        int nNeeded = 0;
        // The size query, the plain file and the enciphered file must each refuse; a check in just
        // one of these paths would let a bad document out through another.
        EXPECT_FALSE(xml.SaveToBuffer(nullptr, 0, &nNeeded, 936, 65001)) << c.what;
        EXPECT_FALSE(xml.SaveToFile(path.c_str(), nullptr, 936, 65001)) << c.what;
        EXPECT_FALSE(xml.SaveToFile(path.c_str(), "key", 936, 936)) << c.what;
        // The refusal has to come before the old file is touched.
        EXPECT_EQ(ScratchDir::Read(path), original) << c.what;
    }
    // Names of any other bytes, comments and CDATA that keep their ends out,
    // are written and read back the same.
    CXML xml("ROOT", 936);
    HXMLITEM r = xml.GetRootItem();
    // The same characters that are refused in a name are fine in a value, where they become
    // references.
    xml.SetAttribute(r, "a;b.c-d:e_f", "&<>\"'\n");
    xml.InsertItem(r, "\xd6\xd0\xce\xc4", XIT_EMPTY, 8);
    // Only the sequence that ends the item is forbidden, so "--" and "]]>" may stand in a comment
    // and "-->" in CDATA.
    xml.InsertItem(r, "- a -- b ]]> -", XIT_COMMENT, 8);
    xml.InsertItem(r, "]] --> ]", XIT_CDATA, 8);
    ASSERT_TRUE(xml.SaveToFile(path.c_str(), nullptr, 936, 65001));
    CXML back("ROOT", 936);
    ASSERT_TRUE(back.LoadFromFile(path.c_str(), nullptr, 936));
    EXPECT_EQ(Dump(back), Dump(xml));
}

TEST(XmlWriter, LongLinesAreWrittenWholeAndLoadAgain) {
    CXML xml("ROOT", 936);
    HXMLITEM r = xml.GetRootItem();
    std::string value(9000, 'v');
    value += "&<>";
    std::string name(5000, 'n');
    std::string text(20000, 't');
    HXMLITEM e = xml.InsertItem(r, name.c_str(), XIT_ELEMENT, 0);
    xml.SetAttribute(e, "long", value.c_str());
    xml.SetText(e, text.c_str());
    xml.InsertItem(r, "after", XIT_ELEMENT, 0);
    std::string saved = Save(xml);
    size_t nLongest = 0;
    // Steps from line to line; the 2 skips the CR LF, and a last line without one fails the
    // assertion.
    for (size_t at = 0, next; at < saved.size(); at = next + 2) {
        next = saved.find("\r\n", at);
        ASSERT_NE(next, std::string::npos);
        nLongest = std::max(nLongest, next - at);
    }
    // The long line holds the name twice, the value and the text: 5000 + 9000 + 20000 + 5000 is
    // about 39000 bytes.
    EXPECT_GT(nLongest, 30000u);
    std::string errors;
    EXPECT_TRUE(IsWellFormed(saved, &errors)) << errors;
    CXML back("ROOT", 936);
    ASSERT_TRUE(Load(back, saved));
    HXMLITEM be = back.FindByPath(("ROOT/" + name).c_str());
    ASSERT_NE(be, nullptr);
    EXPECT_EQ(std::string(back.GetAttribute(be, "long")), value);
    EXPECT_EQ(std::string(back.ItemText(be)), text);
    EXPECT_NE(back.FindByPath("ROOT/after"), nullptr);
}

TEST(XmlWriter, UnicodeForms) {
    CXML xml("r", 936);
    xml.SetText(xml.GetRootItem(), kGbkChinese);
    std::string utf8 = Save(xml, 65001);
    EXPECT_EQ(utf8, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>") +
                        kUtf8Chinese + "</r>\r\n");
    std::string le = Save(xml, 1200);
    ASSERT_GE(le.size(), 4u);
    // The explicit length is needed because the expected bytes contain zeros, at which a C string
    // would end.
    EXPECT_EQ(le.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    std::string be = Save(xml, 1201);
    EXPECT_EQ(be.substr(0, 4), std::string("\xFE\xFF\0<", 4));
    // Both byte orders declare the standard name, which every parser knows.
    const char kBeName[] = {0, 'U', 0, 'T', 0, 'F', 0, '-', 0, '1', 0, '6'};
    // The name is searched as pairs of bytes, high byte first, with sizeof giving the length since
    // the array starts with a zero.
    EXPECT_NE(be.find(std::string(kBeName, sizeof(kBeName))), std::string::npos);
    EXPECT_NE(be.find(std::string("\x4e\x2d\x65\x87", 4)), std::string::npos);  // 中文, big-endian
    for (const std::string& text : {utf8, le, be}) {
        CXML back("ROOT", 936);
        ASSERT_TRUE(Load(back, text));
        EXPECT_STREQ(back.ItemText(back.GetRootItem()), kGbkChinese);
        std::string errors;
        EXPECT_TRUE(IsWellFormed(text, &errors)) << errors;
    }
    // The declaration shows the last save, the one for 1201, and names it UTF-16 as for 1200.
    EXPECT_EQ(Dump(xml, xml.Child(nullptr)), "D:xml{version=1.0,encoding=UTF-16}");
    // UTF-7 is not converted on this platform.
    int nLength = 0;
    char buf[512];
    EXPECT_FALSE(xml.SaveToBuffer(buf, sizeof(buf), &nLength, 936, 65000));
}

TEST(XmlWriter, LargeChineseTextsInUtf8) {
    // Far more than one conversion block, with characters across every seam.
    CXML xml("ROOT", 936);
    HXMLITEM r = xml.GetRootItem();
    for (int i = 0; i < 3000; ++i) {
        // XIF_NEW makes a new element each time; the loop needs 3000 siblings that share one name.
        HXMLITEM h = xml.InsertItem(r, "s", XIT_ELEMENT, XIF_NEW);
        // Zero to six leading letters shift the two-byte characters, so that they meet the block
        // boundaries at differing offsets.
        std::string value = std::string(static_cast<size_t>(i % 7), 'a') + kGbkChinese;
        xml.SetAttribute(h, "n", value.c_str());
        xml.SetText(h, (std::string(kGbkChinese) + "&" + std::to_string(i)).c_str());
    }
    std::string gbk = Save(xml, 936);
    std::string utf8 = Save(xml, 65001);
    // The same text as one whole conversion of the GBK form would give.
    std::string expected = gbk;
    // The declaration must be changed before converting, as it is the one place where the two
    // forms differ in more than their encoding.
    expected.replace(expected.find("GB2312"), 6, "UTF-8");
    std::vector<WCHAR> units(expected.size());
    int nUnits = MultiByteToWideChar(936, 0, expected.data(), static_cast<int>(expected.size()),
                                     units.data(), static_cast<int>(units.size()));
    std::string whole(3 * expected.size(), '\0');
    whole.resize(
        static_cast<size_t>(WideCharToMultiByte(65001, 0, units.data(), nUnits, whole.data(),
                                                static_cast<int>(whole.size()), nullptr, nullptr)));
    EXPECT_GT(utf8.size(), 100000u);
    EXPECT_EQ(utf8, whole);
    CXML back("ROOT", 936);
    ASSERT_TRUE(Load(back, utf8));
    EXPECT_EQ(Dump(back), Dump(xml));
    // A buffer that cannot take the UTF-8 text fails.
    std::string small(utf8.size(), '\0');
    int nLength = 0;
    EXPECT_FALSE(
        xml.SaveToBuffer(small.data(), static_cast<int>(utf8.size()), &nLength, 936, 65001));
}

TEST(XmlWriter, SizeQueryAndBuffers) {
    CXML xml("ROOT", 936);
    xml.SetText(xml.GetRootItem(), "abc");
    std::string plain = Save(xml, 936);
    int nL = static_cast<int>(plain.size());
    int nNeeded = 0;
    ASSERT_TRUE(xml.SaveToBuffer(nullptr, 0, &nNeeded, 936, 65001));
    // "UTF-8" is one byte shorter than "GB2312" in the declaration.
    EXPECT_EQ(nNeeded, 2 * (nL - 1) + 2);
    ASSERT_TRUE(xml.SaveToBuffer(nullptr, 0, &nNeeded, 936, 936));
    EXPECT_EQ(nNeeded, nL + 1);
    ASSERT_TRUE(xml.SaveToBuffer(nullptr, 0, &nNeeded, 936, 1200));
    EXPECT_EQ(nNeeded, 2 * nL + 4);
    // A buffer too small for a GBK file: what fits is copied, the full length told.
    char small[10];
    int nLength = 0;
    // The call succeeds although 49 of the 59 bytes are missing, so a caller must compare nLength
    // with its buffer to notice the cut.
    ASSERT_TRUE(xml.SaveToBuffer(small, sizeof(small), &nLength, 936, 936));
    EXPECT_EQ(nLength, nL);
    EXPECT_EQ(std::string(small, 10), plain.substr(0, 10));
    // For UTF-8 it is a failure.
    EXPECT_FALSE(xml.SaveToBuffer(small, sizeof(small), &nLength, 936, 65001));
    EXPECT_FALSE(xml.SaveToBuffer(small, 2, &nLength, 936, 1200));
}

TEST(XmlWriter, ItemAndFollowingSiblingsWithoutDeclaration) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml, "<r><a/><b><c/></b></r>"));
    HXMLITEM a = xml.FindByPath("r/a");
    // Both a and the sibling after it are written, and the parent is not.
    EXPECT_EQ(Save(xml, a, 936, 936), "<a/>\r\n<b>\r\n\t<c/>\r\n</b>\r\n");
    // Saving from an item leaves the tree without a declaration, unlike saving the whole document.
    EXPECT_EQ(Dump(xml), "L:r(E:a,L:b(E:c))");
}

TEST(XmlWriter, DeepTreesAreWrittenWithoutRecursion) {
    CXML xml("ROOT", 936);
    HXMLITEM h = xml.GetRootItem();
    // Each element goes below the one before, which gives a chain 5000 deep that a writer calling
    // itself per level would have to follow on the stack.
    for (int i = 0; i < 5000; ++i)
        h = xml.InsertItem(h, "d", XIT_ELEMENT, XIF_NEW);
    std::string saved = Save(xml, 936);
    // Indentation stops growing at 259 tabs.
    EXPECT_NE(saved.find(std::string(259, '\t') + "<d>"), std::string::npos);
    EXPECT_EQ(saved.find(std::string(260, '\t')), std::string::npos);
    EXPECT_EQ(saved.substr(saved.size() - 9), "</ROOT>\r\n");
}

TEST(XmlWriter, EverythingWrittenIsWellFormed) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml,
                     "<?xml version=\"1.0\" encoding=\"GB2312\"?><!-- head --><cfg a=\"x&amp;y\">"
                     "<s k='&quot;q&quot; &lt;t&gt;' n=\"\xd6\xd0\xce\xc4\">mixed<i/>text</s>"
                     "<![CDATA[ a < b && c ]]><?pi v=\"1\"?><e/><t>\xd6\xd0\xce\xc4 &amp; more</t>"
                     "</cfg><!-- tail -->"));
    // cfg is level 1 and e level 2, so kXmlMaxDepth - 2 further elements reach exactly the depth
    // the reader still accepts; one more and the load below would fail.
    HXMLITEM h = xml.FindByPath("cfg/e");
    for (int i = 0; i < kXmlMaxDepth - 2; ++i)
        h = xml.InsertItem(h, "deep", XIT_ELEMENT, 0);
    xml.SetText(h, std::string(5000, 'w').c_str());
    for (UINT nFile : {936u, 65001u, 1200u, 1201u}) {
        std::string saved = Save(xml, nFile);
        std::string errors;
        EXPECT_TRUE(IsWellFormed(saved, &errors)) << nFile << ": " << errors;
        CXML back("ROOT", 936);
        EXPECT_TRUE(Load(back, saved)) << nFile;
        // Each save has just rewritten the encoding in xml, so both trees carry the same
        // declaration when they are compared.
        EXPECT_EQ(Dump(back), Dump(xml)) << nFile;
    }
}

// Returns the length header as raw bytes, not as hex digits.
std::string HexHead(const std::string& s) {
    return s.substr(0, 4);
}

TEST(XmlWriter, EncipheredFilesRoundTrip) {
    ScratchDir dir;
    std::string path = dir / "cfg.dat";
    CXML xml("ROOT", 936);
    // A document whose text is exactly 100 bytes long in GBK.
    std::string decl = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n";
    // The declaration line takes 41 bytes and the tags with their line end 15, which leaves 44 for
    // the text.
    std::string text(100 - decl.size() - std::strlen("<ROOT></ROOT>\r\n"), 'x');
    xml.SetText(xml.GetRootItem(), text.c_str());
    ASSERT_EQ(Save(xml, 936).size(), 100u);
    ASSERT_TRUE(xml.SaveToFile(path.c_str(), "secret", 936, 936));
    std::string file = ScratchDir::Read(path);
    // 100 bytes are padded to five units of 24, which is 120, and the header adds 4. It holds
    // 0x64, the 100 bytes before padding.
    EXPECT_EQ(file.size(), 4u + 120u);
    EXPECT_EQ(HexHead(file), std::string("\x64\0\0\0", 4));
    CXML back("ROOT", 936);
    ASSERT_TRUE(back.LoadFromFile(path.c_str(), "secret", 936));
    EXPECT_EQ(Dump(back), Dump(xml));
    EXPECT_FALSE(back.LoadFromFile(path.c_str(), "wrong", 936));

    ASSERT_TRUE(xml.SaveToFile(path.c_str(), "secret", 936, 65001));
    ASSERT_TRUE(back.LoadFromFile(path.c_str(), "secret", 936));
    EXPECT_EQ(Dump(back), Dump(xml));
}

TEST(XmlWriter, SavingReplacesTheFileWhole) {
    ScratchDir dir;
    std::string path = dir / "cfg.xml";
    ASSERT_TRUE(ScratchDir::Write(path, "old contents"));
    // An unusual mode is set first so that the check below can tell whether the new file took it
    // over.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // The descriptor is opened before the save and keeps hold of the old file, even after its name
    // points to another.
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    CXML xml("ROOT", 936);
    ASSERT_TRUE(xml.SaveToFile(path.c_str(), nullptr, 936, 65001));
    // The old file was not rewritten in place: a reader holding it still sees it.
    char buf[32] = {};
    // 12 is the length of "old contents"; the buffer starts out zeroed and one byte is held back,
    // so it stays a C string.
    EXPECT_EQ(pread(fd, buf, sizeof(buf) - 1, 0), 12);
    EXPECT_STREQ(buf, "old contents");
    close(fd);
    EXPECT_EQ(ScratchDir::Read(path), Save(xml));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing is left beside it.
    int nEntries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++nEntries;
    }
    // One entry means that no temporary file stayed behind in the folder.
    EXPECT_EQ(nEntries, 1);
    // A folder that does not exist fails and creates nothing.
    EXPECT_FALSE(xml.SaveToFile((dir / "no/such/dir.xml").c_str(), nullptr, 936, 65001));
}

}  // namespace
