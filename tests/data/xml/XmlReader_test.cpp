/*
 * Loads texts through CXML and checks the result, the tree and the recorded code pages and
 * version. Texts come from memory, from plain files and from enciphered files, which Encipher
 * builds independently of the library's own writer. A load replaces whatever the document held;
 * after a failed parse one empty root element remains, named after the last top-level name that
 * was read, or as the document was constructed if none was. That is why the tables list a tree for
 * failing texts too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/symmetric/DesCipher.h"
#include "data/xml/Xml.h"
#include "tests/data/xml/XmlTestUtil.h"
#include "tests/support/ScratchDir.h"

using xmltest::Dump;
using xmltest::kGbkChinese;
using xmltest::kUtf8Chinese;
using xmltest::Load;

namespace {

// Widens each ASCII character to two bytes by adding a zero byte before or after it: "<" becomes
// 3C 00 in little-endian order and 00 3C in big-endian order. Bytes from 0x80 up would not come
// out as the right units. Pass false for bMark when the result continues a text that already has
// its mark.
std::string Utf16(const std::string& ascii, bool bBigEndian, bool bMark = true) {
    std::string s;
    if (bMark) s = bBigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (char c : ascii) {
        if (bBigEndian) s += '\0';
        s += c;
        if (!bBigEndian) s += '\0';
    }
    return s;
}

// One row of the parse tables. The text is a C string, so a row cannot contain a zero byte; that
// case has its own test.
struct ParseCase {
    const char* text;
    bool ok;
    const char* dump;  // the tree after the load (the empty root after a failure)
};

TEST(XmlReader, StructureCases) {
    // Some rows need a second look. "<a>x</b>" fails after a was read and so leaves L:a, while
    // "</a>" fails before any name and leaves L:ROOT. Closing names match without regard to case.
    // Blanks at the ends of a text go, those inside stay. A second top-level element is merged
    // into the first: a(x) followed by b(y) gives one element b with x and y. DOCTYPE is not
    // supported and is read as an element name.
    const ParseCase cases[] = {
        {"", true, ""},
        {"  \r\n\t ", true, ""},
        {"<a><b/></a>", true, "L:a(E:b)"},
        {"<a></a>", true, "L:a"},
        {"<a>x</A>", true, "L:a(T:x)"},
        {"<a>x</b>", false, "L:a"},
        {"<a>", false, "L:a"},
        {"</a>", false, "L:ROOT"},
        {"<e a='1' b=\"2\"c=\"3\"/>", true, "E:e{a=1,b=2,c=3}"},
        {"<e a/>", false, "L:e"},
        {"<e a=1/>", false, "L:e"},
        {"<e a='1/>", false, "L:e"},
        {"<a>  x  y  </a>", true, "L:a(T:x  y)"},
        {"<a>&lt;&#65;</a>", true, "L:a(T:<A)"},
        {"<?xml version=\"1.0\" encoding=\"GBK\"?><r/>", true,
         "D:xml{version=1.0,encoding=GBK} E:r"},
        {"<!DOCTYPE r><r/>", false, "L:!DOCTYPE"},
        {"<a/><b/>", true, "E:b"},
        {"<a><x/></a><!--c--><b k='v'><y/></b>", true, "L:b{k=v}(E:x,E:y) C:c"},
        {"<a><!-- c --><![CDATA[ <raw> &amp; ]]><![cdata[z]]></a>", true,
         "L:a(C: c ,X: <raw> &amp; ,X:z)"},
        {"<a><!-- open </a>", false, "L:a"},
        {"<a><![CDATA[ open </a>", false, "L:a"},
        {"text<a/>", false, "L:ROOT"},
        {"<a/>text", false, "L:a"},
        {"<a>text", false, "L:a"},
        {"<a></ >", false, "L:a"},
        {"<a></a ", false, "L:a"},
        {"<a><?pi k='v'?></a>", true, "L:a(D:pi{k=v})"},
        {"<?pi k='v'/>", false, "L:ROOT"},
        {"<a?>", false, "L:a"},
        {"<>", false, "L:ROOT"},
        {"<a x='&#x4e2d;'/>", true, "E:a{x=\xe4\xb8\xad}"},
        {"<a&amp;b/>", false, "L:ROOT"},
    };
    // Each row gets a new document, because the name left after a failure could otherwise come
    // from the row before.
    for (const ParseCase& c : cases) {
        CXML xml("ROOT", 936);
        std::string text(c.text);
        EXPECT_EQ(Load(xml, text), c.ok) << c.text;
        EXPECT_EQ(Dump(xml), c.dump) << c.text;
    }
}

// A name is taken as it stands: a reference in it, or a byte the writer
// could not write back, fails the load, so that a loaded document always
// saves to a text that loads again the same.
TEST(XmlReader, NamesWithReferencesOrForeignBytesFail) {
    // The tree of a failing row shows where the load stopped: a bad element name leaves L:ROOT,
    // while a bad attribute name in "<a x'y='1'/>" comes after a was accepted and leaves L:a. The
    // last three rows are the counterpart: references in values are decoded, and punctuation and
    // GBK bytes are fine in names.
    const ParseCase cases[] = {
        {"<ROOT &x=\"1\"/>", false, "L:ROOT"},
        {"<ROOT a&amp;b=\"1\"/>", false, "L:ROOT"},
        {"<ROOT &#65;=\"1\"/>", false, "L:ROOT"},
        {"<ROOT &#32;=\"1\"/>", false, "L:ROOT"},
        {"<ROOT a&#61;b=\"1\"/>", false, "L:ROOT"},
        {"<a&#65;/>", false, "L:ROOT"},
        {"<a>x</a&#65;>", false, "L:a"},
        {"<a\x01b/>", false, "L:ROOT"},
        {"<a x\x1fy='1'/>", false, "L:a"},
        {"<a'b/>", false, "L:ROOT"},
        {"<a x'y='1'/>", false, "L:a"},
        {"<?xml&x version=\"1.0\"?><r/>", false, "L:ROOT"},
        {"<a x='&amp;&#1;'/>", true, "E:a{x=&\x01}"},  // values are decoded
        {"<a;b c.d-e:f_g='1'/>", true, "E:a;b{c.d-e:f_g=1}"},
        {"<\xd6\xd0 \xce\xc4='\xce\xc4'/>", true, "E:\xd6\xd0{\xce\xc4=\xce\xc4}"},
    };
    for (const ParseCase& c : cases) {
        CXML xml("ROOT", 936);
        EXPECT_EQ(Load(xml, c.text), c.ok) << c.text;
        EXPECT_EQ(Dump(xml), c.dump) << c.text;
        if (!c.ok) continue;
        // 936 writes the bytes as they are, 65001 sends them through UTF-8 and back. Saving puts a
        // declaration into xml or updates it, so the trees can be compared only after Save has
        // run.
        for (UINT nFile : {936u, 65001u}) {
            std::string saved = xmltest::Save(xml, nFile);
            CXML back("ROOT", 936);
            ASSERT_TRUE(Load(back, saved)) << saved;
            EXPECT_EQ(Dump(back), Dump(xml)) << saved;
        }
    }
}

TEST(XmlReader, TextEndsAtItsFirstZeroByte) {
    CXML xml("ROOT", 936);
    // The nine bytes include the zero, but the reader stops there and sees "<a>x", which is never
    // closed. In the next text it sees a complete "<a/>" and ignores the b behind the zero.
    EXPECT_FALSE(Load(xml, std::string("<a>x\0</a>", 9)));
    EXPECT_TRUE(Load(xml, std::string("<a/>\0<b/>", 9)));
    EXPECT_EQ(Dump(xml), "E:a");
}

TEST(XmlReader, RootNameFollowsTheText) {
    CXML xml("ROOT", 936);
    ASSERT_TRUE(Load(xml, "<?xml version=\"1.0\" encoding=\"GBK\"?><r/>"));
    EXPECT_STREQ(xml.GetRootName(), "r");
    EXPECT_EQ(xml.ItemName(xml.GetRootItem()), std::string("r"));
    // After a failure the empty root element keeps the name the text gave.
    EXPECT_FALSE(Load(xml, "<cfg><x></cfg>"));
    EXPECT_EQ(Dump(xml), "L:cfg");
    // A load replaces everything, also after the document was changed.
    ASSERT_TRUE(Load(xml, "<n><m/></n>"));
    EXPECT_EQ(Dump(xml), "L:n(E:m)");
}

TEST(XmlReader, DeclarationsAndRecordedCodePages) {
    // A failing row's last three fields are not looked at. Zero for both code pages means that the
    // declaration named no encoding the reader took, either because there is none or because the
    // name is unknown to it.
    struct Case {
        std::string text;
        bool ok;
        UINT nFileCodePage;
        UINT nTextCodePage;
        float fVersion;
    } cases[] = {
        {"<?xml version=\"1.1\" encoding=\"gb2312\"?><r/>", true, 936, 936, 1.1f},
        {"<?xml version=\"1.0\" encoding=\"big5\"?><r/>", true, 950, 950, 1.0f},
        {"<r/>", true, 0, 0, 1.0f},
        {"<?xml version='1.0' encoding='UTF-8'?><r/>", true, 0, 0, 1.0f},  // single quotes ignored
        {"<?xml encoding=\"latin1\"?><r/>", true, 0, 0, 1.0f},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", true, 65001, 936, 1.0f},
        {"<?xml version=\"1.0\" encoding=\"UTF-7\"?><r/>", false, 0, 0, 0},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", false, 0, 0, 0},
        {"<?xml version=\"1.0\" encoding=\"unicode\"?><r/>", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CXML xml("ROOT", 936);
        EXPECT_EQ(Load(xml, c.text), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(xml.GetFileCodePage(), c.nFileCodePage) << c.text;
        EXPECT_EQ(xml.GetTextCodePage(), c.nTextCodePage) << c.text;
        EXPECT_FLOAT_EQ(xml.GetVersion(), c.fVersion) << c.text;
    }
}

TEST(XmlReader, UnicodeTextsAreConvertedToTheCallersCodePage) {
    const std::string decl8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    const std::string body = std::string("<r v=\"") + kUtf8Chinese + "\">" + kUtf8Chinese + "</r>";
    const std::string expected = std::string("L:r{v=") + kGbkChinese + "}(T:" + kGbkChinese + ")";

    CXML marked("ROOT", 936);
    ASSERT_TRUE(Load(marked, "\xEF\xBB\xBF" + decl8 + body));
    // The comparison starts at the root, which leaves out the declaration in front of it.
    EXPECT_EQ(Dump(marked).substr(Dump(marked).find("L:r")), expected);
    EXPECT_EQ(marked.GetFileCodePage(), 65001u);

    CXML unmarked("ROOT", 936);
    ASSERT_TRUE(Load(unmarked, decl8 + body));
    EXPECT_EQ(Dump(unmarked).substr(Dump(unmarked).find("L:r")), expected);

    // A marked UTF-8 text must say so in its declaration.
    CXML undeclared("ROOT", 936);
    EXPECT_FALSE(Load(undeclared, "\xEF\xBB\xBF" + body));
    // A lone UTF-8 mark fails, although an empty text without one loads.
    EXPECT_FALSE(Load(undeclared, "\xEF\xBB\xBF"));

    // UTF-16 in either byte order, with a declaration naming it.
    for (bool bBig : {false, true}) {
        for (const char* enc : {"UTF-16", "UNICODE"}) {
            CXML xml("ROOT", 936);
            std::string text = Utf16(
                std::string("<?xml version=\"1.0\" encoding=\"") + enc + "\"?><r a=\"1\"><b/></r>",
                bBig);
            EXPECT_TRUE(Load(xml, text)) << enc << bBig;
            EXPECT_EQ(Dump(xml, xml.GetRootItem()), "L:r{a=1}(E:b)");
            // The recorded page follows the name in the declaration and not the byte order found:
            // UTF-16 gives 1200 and UNICODE 1201 for both orders.
            EXPECT_EQ(xml.GetFileCodePage(), std::string(enc) == "UTF-16" ? 1200u : 1201u);
        }
        CXML xml("ROOT", 936);
        // Wide text has to declare a wide encoding; a declaration of UTF-8 contradicts the mark
        // and fails.
        EXPECT_FALSE(Load(xml, Utf16("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", bBig)));
        EXPECT_FALSE(Load(xml, Utf16("", bBig)));
        EXPECT_EQ(Dump(xml), "L:ROOT");
    }
    // A code page the system layer does not convert into makes Unicode texts fail.
    CXML big5("ROOT", 950);
    EXPECT_FALSE(Load(big5, decl8 + body, 950));
    EXPECT_FALSE(Load(big5, Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", false), 950));
    // UTF-16 Chinese: the units of 中文.
    CXML wide("ROOT", 936);
    // The two characters are U+4E2D and U+6587, low byte first, and are added by hand because
    // Utf16 handles ASCII alone. The closing tag is made without a mark, which would otherwise end
    // up in the middle of the text.
    std::string text = Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>", false) +
                       std::string("\x2d\x4e\x87\x65", 4) + Utf16("</r>", false, false);
    ASSERT_TRUE(Load(wide, text));
    EXPECT_STREQ(wide.ItemText(wide.GetRootItem()), kGbkChinese);
}

TEST(XmlReader, UnmarkedGbkTextsAreTakenByteForByte) {
    CXML xml("ROOT", 936);
    std::string text =
        std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?><r n=\"") + kGbkChinese + "\"/>";
    ASSERT_TRUE(Load(xml, text));
    EXPECT_STREQ(xml.GetAttribute(xml.GetRootItem(), "n"), kGbkChinese);
    EXPECT_EQ(xml.GetFileCodePage(), 936u);
}

TEST(XmlReader, LongNamesValuesAndTextsAreReadWhole) {
    // Far beyond the 4095 bytes where a fixed decoding buffer would cut.
    std::string name(5000, 'n');
    std::string value(10000, 'v');
    // The reference stands behind the 10000 plain bytes, so it is decoded only if the value is
    // read to its very end.
    value += "&amp;";
    std::string text(70000, 't');
    text += "&lt;end";
    CXML xml("ROOT", 936);
    ASSERT_TRUE(
        Load(xml, "<" + name + " " + name + "=\"" + value + "\">" + text + "</" + name + ">"));
    HXMLITEM r = xml.GetRootItem();
    EXPECT_EQ(std::string(xml.ItemName(r)), name);
    EXPECT_EQ(std::string(xml.GetAttribute(r, name.c_str())), std::string(10000, 'v') + "&");
    EXPECT_EQ(std::string(xml.ItemText(r)), std::string(70000, 't') + "<end");
    // The closing name is compared whole too.
    EXPECT_FALSE(Load(xml, "<" + name + "></" + name.substr(0, 4095) + ">"));
}

TEST(XmlReader, NestingDeeperThanTheCapFailsCleanly) {
    // Builds nDepth open elements around one empty element. The leaf lies one level deeper, yet
    // kXmlMaxDepth still loads, because an empty-element tag does not count.
    auto nested = [](int nDepth) {
        std::string s;
        for (int i = 0; i < nDepth; ++i)
            s += "<d>";
        s += "<leaf/>";
        for (int i = 0; i < nDepth; ++i)
            s += "</d>";
        return s;
    };
    CXML xml("ROOT", 936);
    EXPECT_TRUE(Load(xml, nested(kXmlMaxDepth)));
    EXPECT_FALSE(Load(xml, nested(kXmlMaxDepth + 1)));
    EXPECT_EQ(Dump(xml), "L:d");
    EXPECT_FALSE(Load(xml, nested(100000)));
    // Empty-element tags do not nest.
    EXPECT_TRUE(Load(xml, "<r>" + std::string(10000, ' ') + "<e/><e/></r>"));
}

// The enciphered layout: 4-byte little-endian text length, then the text
// padded with zeros to 24-byte units and enciphered with DES mode 3.
std::string Encipher(const std::string& text, const char* pszKey) {
    // Rounds up to whole units of 24: the 21 bytes of the first text below give (21 + 23) / 24 *
    // 24 = 24. An empty text gives no units.
    size_t nUnits = (text.size() + 23) / 24 * 24;
    std::string body = text + std::string(nUnits - text.size(), '\0');
    CDesCipher des(pszKey, 3);
    des.Encrypt(body.data(), static_cast<int>(body.size()));
    // The header holds the length before padding and is itself not enciphered, so the reader can
    // drop the zeros after deciphering.
    uint32_t n = static_cast<uint32_t>(text.size());
    std::string head = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                        static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
    return head + body;
}

TEST(XmlReader, EncipheredFiles) {
    ScratchDir dir;
    std::string path = dir / "cfg.dat";
    const char* kKey = "file key";
    ASSERT_TRUE(ScratchDir::Write(path, Encipher("<cfg a=\"1\"><x/></cfg>", kKey)));
    CXML xml("ROOT", 936);
    ASSERT_TRUE(xml.LoadFromFile(path.c_str(), kKey, 936));
    EXPECT_EQ(Dump(xml), "L:cfg{a=1}(E:x)");
    // The wrong key gives bytes that do not parse; no key reads the raw bytes.
    EXPECT_FALSE(xml.LoadFromFile(path.c_str(), "other", 936));
    EXPECT_FALSE(xml.LoadFromFile(path.c_str(), nullptr, 936));

    // A 28-byte file is taken only with a plain length from 1 to 24.
    for (uint32_t n : {0u, 1u, 24u, 25u, 0x80000000u}) {
        std::string raw(28, 'x');
        for (int i = 0; i < 4; ++i)
            raw[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        std::string body = std::string("<r/>") + std::string(20, ' ');
        CDesCipher des(kKey, 3);
        des.Encrypt(body.data(), 24);
        raw.replace(4, 24, body);
        ASSERT_TRUE(ScratchDir::Write(path, raw));
        bool bExpected = n >= 4 && n <= 24;
        EXPECT_EQ(xml.LoadFromFile(path.c_str(), kKey, 936), bExpected) << n;
    }
    // None of these sizes is the 4-byte header plus a positive number of 24-byte units. An empty
    // file therefore fails with a key, while without one it loads.
    for (size_t nSize : {0u, 3u, 27u, 29u}) {
        ASSERT_TRUE(ScratchDir::Write(path, std::string(nSize, '\x01')));
        EXPECT_FALSE(xml.LoadFromFile(path.c_str(), kKey, 936)) << nSize;
    }
    EXPECT_FALSE(xml.LoadFromFile((dir / "missing").c_str(), nullptr, 936));
}

TEST(XmlReader, PlainFiles) {
    ScratchDir dir;
    std::string path = dir / "a.xml";
    ASSERT_TRUE(ScratchDir::Write(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>1</a>"));
    CXML xml("ROOT", 936);
    ASSERT_TRUE(xml.LoadFromFile(path.c_str(), nullptr, 936));
    // The line break between the declaration and the root leaves no item in the tree.
    EXPECT_EQ(Dump(xml), "D:xml{version=1.0,encoding=UTF-8} L:a(T:1)");
    ASSERT_TRUE(ScratchDir::Write(path, ""));
    EXPECT_TRUE(xml.LoadFromFile(path.c_str(), nullptr, 936));
    // Success does not promise a root: an empty file loads as a document without items, and
    // callers have to check for null.
    EXPECT_EQ(xml.GetRootItem(), nullptr);
}

}  // namespace
