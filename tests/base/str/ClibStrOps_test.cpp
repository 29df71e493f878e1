/*
 * Checks the text operations of TClibStr: substrings, tokens, searches, edits, trims, case, UTF-8
 * conversion, file access and host/port splitting. Results are compared through Bytes, which
 * covers the stored length and so includes embedded zero bytes. Besides the text, many checks look
 * at the block behind it: an operation that changes nothing should leave the block shared, and one
 * that writes must first move to a block of its own. Some operations work on bytes and others on
 * double-byte characters, and the tests fix which is which.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/str/ClibStr.h"
#include "tests/support/ScratchDir.h"

#include "tests/base/str/StrBytes.h"

namespace {

// Compares addresses, not contents: equal texts in separate blocks give false, which is how the
// tests tell a shared block from a copy.
bool SharesBlock(const TClibStr& a, const TClibStr& b) {
    return a.Str() == b.Str();
}

TEST(ClibStrOps, Substrings) {
    TClibStr str("abcdef");
    struct Case {
        int nFirst, nCount;
        const char* pszMid;
    };
    // A negative start counts as 0 without shortening the count, so (-3, 2) gives "ab". A count
    // past the end is cut, so (4, 10) gives the two bytes left. A start at or behind the end, or a
    // negative count, gives an empty text.
    const Case cases[] = {{-3, 2, "ab"}, {4, 10, "ef"}, {7, 1, ""},
                          {6, 1, ""},    {2, -1, ""},   {1, 3, "bcd"}};
    for (const auto& c : cases)
        EXPECT_EQ(Bytes(str.Mid(c.nFirst, c.nCount)), c.pszMid) << c.nFirst;
    // A range covering the whole text returns another holder of the same block instead of a copy.
    EXPECT_TRUE(SharesBlock(str.Mid(0, 6), str));
    EXPECT_EQ(str.GetData()->nRefs, 1);  // the temporaries have gone
    EXPECT_EQ(Bytes(str.Mid(3)), "def");
    EXPECT_EQ(Bytes(str.Left(2)), "ab");
    EXPECT_EQ(Bytes(str.Left(-1)), "");
    // The count 99 is cut to 6, which is the whole text again, so the block is shared.
    EXPECT_TRUE(SharesBlock(str.Left(99), str));
    EXPECT_EQ(Bytes(str.Right(2)), "ef");
    EXPECT_TRUE(SharesBlock(str.Right(6), str));
    EXPECT_EQ(Bytes(TClibStr("  x1").SpanIncluding(" ")), "  ");
    EXPECT_EQ(Bytes(TClibStr("key=value").SpanExcluding("=:")), "key");

    // Locking replaces the reference count by a marker, so a further holder cannot be counted and
    // even a full-range Mid has to copy.
    TClibStr locked("abc");
    locked.LockBuffer();
    TClibStr whole = locked.Mid(0, 3);
    EXPECT_FALSE(SharesBlock(whole, locked));  // a locked block is copied
    EXPECT_EQ(Bytes(whole), "abc");
    locked.UnlockBuffer();
}

TEST(ClibStrOps, Tokens) {
    TClibStr str("a,b");
    TClibStr token("junk");
    // The part before the separator goes to token, the separator is dropped and str keeps the
    // rest.
    EXPECT_TRUE(str.CutToken(',', token, false));
    EXPECT_EQ(Bytes(token), "a");
    EXPECT_EQ(Bytes(str), "b");
    str = "ab";
    // With false as the last argument, a text without the separator becomes the token as a whole
    // and str is left empty.
    EXPECT_TRUE(str.CutToken(',', token, false));
    EXPECT_EQ(Bytes(token), "ab");
    EXPECT_EQ(Bytes(str), "");
    str = "ab";
    // With true, the same case gives an empty token and leaves str whole, yet still returns true.
    // A loop that runs until CutToken fails would therefore not end in this mode.
    EXPECT_TRUE(str.CutToken(',', token, true));
    EXPECT_EQ(Bytes(token), "");
    EXPECT_EQ(Bytes(str), "ab");
    TClibStr empty;
    // An empty source is what makes the call fail, which ends a token loop in the false mode.
    EXPECT_FALSE(empty.CutToken(',', token, false));

    str = "k1::k2::";
    EXPECT_TRUE(str.CutToken("::", token, false));
    EXPECT_EQ(Bytes(token), "k1");
    EXPECT_EQ(Bytes(str), "k2::");
    EXPECT_TRUE(str.CutToken("", token, true));  // an empty separator is never found
    EXPECT_EQ(Bytes(token), "");
    EXPECT_EQ(Bytes(str), "k2::");

    str = "a.b.c";
    // Here the text is cut at the last separator: token gets what follows it and str keeps what
    // comes before.
    EXPECT_TRUE(str.CutLastToken('.', token));
    EXPECT_EQ(Bytes(token), "c");
    EXPECT_EQ(Bytes(str), "a.b");
    str = "abc";
    // No separator: the whole text moves to token, so the next call finds str empty and returns
    // false.
    EXPECT_TRUE(str.CutLastToken('.', token));
    EXPECT_EQ(Bytes(token), "abc");
    EXPECT_EQ(Bytes(str), "");
    EXPECT_FALSE(str.CutLastToken('.', token));

    // Cutting leaves a shared source alone.
    TClibStr source("x;y");
    TClibStr shared = source;
    EXPECT_TRUE(shared.CutToken(';', token, false));
    EXPECT_EQ(Bytes(source), "x;y");
}

TEST(ClibStrOps, Searches) {
    TClibStr empty;
    EXPECT_EQ(empty.Find('x'), -1);
    TClibStr str("abc");
    EXPECT_EQ(str.Find("c", 2), 2);
    EXPECT_EQ(str.Find("c", 3), -1);
    // An empty search text is found at the start index itself, even when that index equals the
    // length.
    EXPECT_EQ(str.Find("", 3), 3);
    EXPECT_EQ(str.Find("c", 4), -1);
    EXPECT_EQ(str.Find('c', 2), 2);
    EXPECT_EQ(str.Find('c', 3), -1);
    EXPECT_EQ(str.Find("bc"), 1);
    EXPECT_EQ(str.Find(static_cast<const char*>(nullptr)), -1);
    TClibStr twice("a.b.c");
    EXPECT_EQ(twice.ReverseFind('.'), 3);
    EXPECT_EQ(twice.ReverseFind('x'), -1);
    // The lowest position of any listed character counts, not the order of the list: 'b' at 2
    // comes before 'c' at 4.
    EXPECT_EQ(twice.FindOneOf("cb"), 2);
    EXPECT_EQ(twice.FindOneOf("xyz"), -1);
    TClibStr zero("ab\0cd", 5);
    EXPECT_EQ(zero.Find('c'), -1);  // the search stops at the first zero byte
    // A match may begin on the second byte of a double-byte character.
    TClibStr gbk("\xb0\x41");
    EXPECT_EQ(gbk.Find('A'), 1);
}

TEST(ClibStrOps, InsertDeleteSetAt) {
    TClibStr str("abc");
    // Delete returns the length before the cut: 3 here although one byte is left. The count 10 is
    // limited to the two bytes behind index 1.
    EXPECT_EQ(str.Delete(1, 10), 3);
    EXPECT_EQ(Bytes(str), "a");
    EXPECT_EQ(str.Delete(5, 1), 1);
    // A negative index counts as 0, so the remaining "a" goes, and the old length 1 is returned.
    EXPECT_EQ(str.Delete(-2, 1), 1);
    EXPECT_EQ(Bytes(str), "");
    str = "ab";
    // Insert, unlike Delete, returns the new length. An index past the end appends, and a negative
    // one inserts at the front.
    EXPECT_EQ(str.Insert(10, 'x'), 3);
    EXPECT_EQ(Bytes(str), "abx");
    EXPECT_EQ(str.Insert(-1, "01"), 5);
    EXPECT_EQ(Bytes(str), "01abx");
    EXPECT_EQ(str.Insert(2, static_cast<const char*>(nullptr)), 5);
    EXPECT_EQ(str.Insert(2, ""), 5);
    // Inserting the string's own text into itself.
    EXPECT_EQ(str.Insert(0, str.Str() + 3), 7);
    // The source was "bx", the tail of "01abx". It lies in the block being changed, so it must be
    // saved before bytes move or the block is replaced.
    EXPECT_EQ(Bytes(str), "bx01abx");
    TClibStr empty;
    EXPECT_EQ(empty.Insert(0, 'q'), 1);
    EXPECT_EQ(Bytes(empty), "q");

    TClibStr a("hello");
    TClibStr b = a;
    // SetAt has to leave the shared block before writing, or a would change as well.
    b.SetAt(0, 'j');
    b.SetAt(99, 'z');  // outside: nothing
    EXPECT_EQ(Bytes(a), "hello");
    EXPECT_EQ(Bytes(b), "jello");
    // A long text grows past the pools.
    TClibStr longText(std::string(600, 'x').c_str());
    EXPECT_EQ(longText.Insert(300, "--"), 602);
    EXPECT_EQ(longText.Find("--"), 300);
}

TEST(ClibStrOps, ReplaceTexts) {
    TClibStr str("abab");
    EXPECT_EQ(str.Replace("ab", "xyz"), 2);
    EXPECT_EQ(Bytes(str), "xyzxyz");
    // Replace with texts goes by the stored length and passes the zero byte, where Find stops.
    // Three matches grow by one byte each: 7 + 3 = 10.
    TClibStr zero("ab\0abab", 7);
    EXPECT_EQ(zero.Replace("ab", "xyz"), 3);
    EXPECT_EQ(Bytes(zero), std::string("xyz\0xyzxyz", 10));
    TClibStr shrink("aXbXc");
    // A null replacement counts as an empty one, so the matches are removed.
    EXPECT_EQ(shrink.Replace("X", nullptr), 2);
    EXPECT_EQ(Bytes(shrink), "abc");
    TClibStr none("abc");
    TClibStr shared = none;
    EXPECT_EQ(shared.Replace("x", "y"), 0);
    EXPECT_TRUE(SharesBlock(shared, none));  // nothing found: still shared
    // An empty search text matches nothing here; a match that consumes no bytes could otherwise
    // repeat without end.
    EXPECT_EQ(shared.Replace("", "y"), 0);
    EXPECT_EQ(shared.Replace("b", "BB"), 1);
    EXPECT_EQ(Bytes(none), "abc");
    EXPECT_EQ(Bytes(shared), "aBBc");
    TClibStr all("aaa");
    EXPECT_EQ(all.Replace("a", ""), 3);
    EXPECT_EQ(Bytes(all), "");
    TClibStr self("a-b");
    // "-" gives way to the old text "a-b": "a" + "a-b" + "b" is "aa-bb". The replacement must be
    // read from the old content, not from the half-built result.
    EXPECT_EQ(self.Replace("-", self.Str()), 1);  // the new text is the string itself
    EXPECT_EQ(Bytes(self), "aa-bb");
}

TEST(ClibStrOps, CharactersStepOverDoubleByteCharacters) {
    // The literal is split because a hex escape takes every hex digit that follows; "\xa1a" would
    // be read as one escape.
    TClibStr str(
        "a\xb0\xa1"
        "a");
    EXPECT_EQ(str.Remove('a'), 2);
    EXPECT_EQ(Bytes(str), "\xb0\xa1");
    TClibStr trail(
        "\xb0\x41"
        "A");
    EXPECT_EQ(trail.Replace('A', 'b'), 1);  // the trail byte 0x41 is no character
    EXPECT_EQ(Bytes(trail),
              "\xb0\x41"
              "b");
    TClibStr same("aa");
    TClibStr shared = same;
    // Replacing a character by itself counts as no change, so nothing is written and the block
    // stays shared.
    EXPECT_EQ(shared.Replace('a', 'a'), 0);
    EXPECT_TRUE(SharesBlock(shared, same));
    TClibStr r("a.b.c");
    EXPECT_EQ(r.Replace('.', '/'), 2);
    EXPECT_EQ(Bytes(r), "a/b/c");

    // The last byte equals 'A' but is the second half of a character. Telling that needs the
    // characters before it, so looking at the last byte alone would cut the character in two.
    TClibStr t("\xb0\x41");
    t.TrimRight('A');
    EXPECT_EQ(Bytes(t), "\xb0\x41");
    TClibStr x("xAA");
    x.TrimRight('A');
    EXPECT_EQ(Bytes(x), "x");
    // The second byte 0x2e is a dot too. Each trim removes its two real dots and stops at the
    // double-byte character.
    TClibStr set("..\xb0\x2e..");
    set.TrimRight(".");
    EXPECT_EQ(Bytes(set), "..\xb0\x2e");
    set.TrimLeft(".");
    EXPECT_EQ(Bytes(set), "\xb0\x2e");
}

TEST(ClibStrOps, TrimsAndCase) {
    // Without an argument the trims take space, tab, CR, LF, vertical tab and form feed; the blank
    // inside the text stays.
    TClibStr str(" \t\r\nab c \n\v\f");
    str.TrimLeft();
    EXPECT_EQ(Bytes(str), "ab c \n\v\f");
    str.TrimRight();
    EXPECT_EQ(Bytes(str), "ab c");
    TClibStr run("xxaxx");
    run.TrimLeft('x');
    EXPECT_EQ(Bytes(run), "axx");
    run.TrimLeft('q');
    EXPECT_EQ(Bytes(run), "axx");
    TClibStr nothing("abc");
    TClibStr shared = nothing;
    // A null or empty set trims nothing and must not un-share the block.
    shared.TrimLeft(static_cast<const char*>(nullptr));
    shared.TrimLeft("");
    EXPECT_TRUE(SharesBlock(shared, nothing));
    TClibStr empty;
    empty.TrimLeft();
    empty.TrimRight();
    EXPECT_EQ(empty.GetLength(), 0);

    // Case changes go byte by byte over ASCII letters: 0xc1 stays, while the z right behind it is
    // changed, even though it could be a trail byte.
    TClibStr mixed("aB1\xc1z");
    TClibStr copy = mixed;
    copy.MakeUpper();
    EXPECT_EQ(Bytes(copy), "AB1\xc1Z");
    EXPECT_EQ(Bytes(mixed), "aB1\xc1z");
    copy.MakeLower();
    EXPECT_EQ(Bytes(copy), "ab1\xc1z");
    copy.SwapCase();
    EXPECT_EQ(Bytes(copy), "AB1\xc1Z");
}

TEST(ClibStrOps, Utf8Conversions) {
    TClibStr gbk(
        "\xd6\xd0"
        "A");  // 中A
    // One GBK character of two bytes becomes three bytes in UTF-8, so the result has 4 bytes
    // against 3 in the source.
    TClibStr utf8 = gbk.ToUTF8(CP_GBK);
    EXPECT_EQ(Bytes(utf8),
              "\xe4\xb8\xad"
              "A");
    EXPECT_EQ(Bytes(utf8.FromUTF8(CP_GBK)), Bytes(gbk));
    EXPECT_EQ(TClibStr().ToUTF8(CP_GBK).GetLength(), 0);
    EXPECT_EQ(gbk.ToUTF8(950).GetLength(), 0);  // no such conversion: empty
}

TEST(ClibStrOps, Files) {
    ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::string path = dir / "five.bin";
    ASSERT_TRUE(ScratchDir::Write(path, std::string("ab\0cd", 5)));
    TClibStr str("old");
    EXPECT_TRUE(str.LoadFromFile(path.c_str()));
    EXPECT_EQ(str.GetLength(), 5);
    EXPECT_EQ(Bytes(str), std::string("ab\0cd", 5));
    // A failed load keeps the old content, so the return value is the sole sign of failure.
    EXPECT_FALSE(str.LoadFromFile((dir / "none").c_str()));
    EXPECT_EQ(str.GetLength(), 5);  // unchanged
    std::string emptyFile = dir / "empty";
    // An empty file loads successfully and clears the string, unlike a file that cannot be opened.
    ASSERT_TRUE(ScratchDir::Write(emptyFile, ""));
    TClibStr e("x");
    EXPECT_TRUE(e.LoadFromFile(emptyFile.c_str()));
    EXPECT_EQ(e.GetLength(), 0);

    std::string out = dir / "out.bin";
    EXPECT_TRUE(str.SaveToFile(out.c_str()));
    EXPECT_EQ(ScratchDir::Read(out), std::string("ab\0cd", 5));
    // out.bin holds five bytes from the save before; saving an empty string must cut it to zero
    // length.
    EXPECT_TRUE(TClibStr().SaveToFile(out.c_str()));
    EXPECT_EQ(ScratchDir::Read(out), "");
    EXPECT_FALSE(str.SaveToFile((dir / "no/such/dir").c_str()));
    EXPECT_FALSE(str.SaveToFile(nullptr));
    // A full disk is a failure, not a saved file.
    if (ScratchDir::Exists("/dev/full")) {
        // Writes to this device fail for lack of space. With buffered output that error can appear
        // as late as the flush or close, so checking the write alone may miss it.
        EXPECT_FALSE(str.SaveToFile("/dev/full"));
    }
}

TEST(ClibStrOps, SplitHostPort) {
    struct Case {
        const char* pszIn;
        BOOL bKeep;
        const char* pszHost;
        const char* pszPort;
    };
    // Blanks around the input are dropped and the host is put in lower case. Colons inside
    // brackets belong to the host, so the port starts after "]:"; bKeep decides whether the
    // brackets stay.
    const Case cases[] = {
        {" HostA:8080 ", FALSE, "hosta", "8080"},
        {"[FE80::1]:443", FALSE, "fe80::1", "443"},
        {"[FE80::1]:443", TRUE, "[fe80::1]", "443"},
        {"host", FALSE, "host", ""},
        {nullptr, FALSE, "", ""},
    };
    for (const auto& c : cases) {
        // Both outputs start filled, so a missing port or a null input must clear them actively.
        TClibStr host("x"), port("y");
        clibSplitHostPort(c.pszIn, host, port, c.bKeep);
        EXPECT_EQ(Bytes(host), c.pszHost);
        EXPECT_EQ(Bytes(port), c.pszPort);
    }
}

}  // namespace
