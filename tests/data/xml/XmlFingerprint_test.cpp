/*
 * Checks that an item's fingerprint is the MD5 hex digest of a line text, whose whole 8-byte
 * blocks are first enciphered with Blowfish. AppendFingerprintText supplies the lines, and the
 * tests encipher and digest them separately to get the value that GetItemFingerprint must return.
 * The key is a setting shared by all documents, so a test that changes it holds a KeyGuard.
 */
#include "data/xml/XmlFingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/clib/Md5.h"
#include "crypto/symmetric/Blowfish.h"
#include "data/xml/Xml.h"

namespace {

// A document loaded from a GBK text.
struct Doc {
    explicit Doc(const std::string& text) : xml("ROOT", 936) {
        EXPECT_TRUE(xml.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936)) << text;
    }
    // The default size fits 32 hex digits and the terminator.
    std::string Fingerprint(const char* pszPath, bool bWithAttributes, int nSize = 33) {
        std::string out(static_cast<size_t>(nSize), '#');
        if (!GetItemFingerprint(xml, pszPath, &out[0], nSize, bWithAttributes)) return "<false>";
        // Copies up to the first zero byte, which drops the '#' filler behind a shortened digest.
        return out.c_str();
    }
    CXML xml;
};

std::string Md5Hex(const std::string& data) {
    char sz[33];
    clibMD5HexOfBuffer(data.data(), static_cast<int>(data.size()), sz);
    return sz;
}

// Keys are restored to the default when a test that changed them ends.
struct KeyGuard {
    ~KeyGuard() { XmlSetFingerprintKey(nullptr); }
};

TEST(XmlFingerprint, ShortTextsAreDigestedAsTheyAre) {
    Doc doc("<a>x</a>");
    // "<a:x>\r\n" is 7 bytes: no whole block, nothing enciphered.
    EXPECT_EQ(doc.Fingerprint("a", false), Md5Hex("<a:x>\r\n"));
    // Ten bytes hold nine digits and the terminator: a small buffer shortens the digest and is no
    // error.
    EXPECT_EQ(doc.Fingerprint("a", false, 10), Md5Hex("<a:x>\r\n").substr(0, 9));
    std::string out(8, 'q');
    EXPECT_FALSE(GetItemFingerprint(doc.xml, "missing", &out[0], 8, false));
    // On failure the whole buffer is zeroed, not just its first byte.
    EXPECT_EQ(out, std::string(8, '\0'));
}

TEST(XmlFingerprint, LinesAreEncipheredInWholeBlocksUnderTheKey) {
    KeyGuard guard;
    Doc doc("<a k=\"v\"><b>12</b><!--c--><d/>tail</a>");
    char* pszText = nullptr;
    int nCapacity = 0, nUsed = 0;
    // Starting from a null pointer, the call allocates the block and the caller releases it with
    // std::free.
    ASSERT_TRUE(AppendFingerprintText(doc.xml, doc.xml.FindByPath("a"), &pszText, &nCapacity,
                                      &nUsed, true));
    std::string lines(pszText, nUsed);
    std::free(pszText);
    // Attribute lines follow their element's line. The comment counts under its content as name,
    // but "tail", which stands behind the child elements, leaves no trace.
    EXPECT_EQ(lines, "<a:>\r\n<k:v>\r\n<b:12>\r\n<c:>\r\n<d:>\r\n");
    EXPECT_EQ(nCapacity, 10240);

    std::string expected = lines;
    CBlowfish blowfish(XML_FINGERPRINT_DEFAULT_KEY, 20);
    // The lines come to 33 bytes: 33 / 8 * 8 = 32 are enciphered and the last byte is digested as
    // it is.
    blowfish.Encrypt(&expected[0], static_cast<int>(expected.size() / 8 * 8));
    EXPECT_EQ(doc.Fingerprint("a", true), Md5Hex(expected));

    // The key is a setting: another key, another fingerprint; NULL restores.
    std::string withDefault = doc.Fingerprint("a", true);
    EXPECT_TRUE(XmlSetFingerprintKey("another key"));
    EXPECT_NE(doc.Fingerprint("a", true), withDefault);
    EXPECT_FALSE(XmlSetFingerprintKey(""));
    EXPECT_FALSE(XmlSetFingerprintKey(std::string(73, 'k').c_str()));
    char szKey[80];
    XmlGetFingerprintKey(szKey, sizeof(szKey));
    // The empty key and the one of 73 characters were refused, and the earlier key is still in
    // force.
    EXPECT_STREQ(szKey, "another key");
    EXPECT_TRUE(XmlSetFingerprintKey(nullptr));
    EXPECT_EQ(doc.Fingerprint("a", true), withDefault);
}

TEST(XmlFingerprint, AttributesCountOnlyWhenAsked) {
    Doc one("<a><b n=\"1\">t</b></a>");
    Doc two("<a><b n=\"2\">t</b></a>");
    EXPECT_EQ(one.Fingerprint("a", false), two.Fingerprint("a", false));
    EXPECT_NE(one.Fingerprint("a", true), two.Fingerprint("a", true));
    Doc other("<a><b n=\"1\">u</b></a>");
    EXPECT_NE(one.Fingerprint("a", false), other.Fingerprint("a", false));
}

TEST(XmlFingerprint, LongTextsGrowTheBlockAsOftenAsNeeded) {
    std::string text = "<a";
    for (int i = 0; i < 2000; ++i)
        text += " v" + std::to_string(i) + "=\"" + std::string(40, 'x') + "\"";
    text += "/>";
    Doc doc(text);
    char* pszText = nullptr;
    int nCapacity = 0, nUsed = 0;
    ASSERT_TRUE(AppendFingerprintText(doc.xml, doc.xml.FindByPath("a"), &pszText, &nCapacity,
                                      &nUsed, true));
    std::string lines(pszText, nUsed);
    std::free(pszText);
    // The lines take 98896 bytes, more than nine times the starting capacity of 10240, so a single
    // enlargement by that amount would not do.
    EXPECT_GT(nCapacity, 10240 * 9);
    EXPECT_EQ(lines.substr(0, 6), "<a:>\r\n");
    EXPECT_NE(lines.find("<v1999:" + std::string(40, 'x') + ">\r\n"), std::string::npos);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2001);
    EXPECT_EQ(doc.Fingerprint("a", true).size(), 32u);
}

}  // namespace
