/*
 * Checks how TClibStr stores its text: blocks with a header holding reference count, length and
 * capacity, shared between strings until one of them writes. Small blocks come from four pools and
 * larger ones from the heap, while empty strings point at one static block. The tests follow a
 * block through sharing, un-sharing, locking, growing, shrinking and release, down to thread end
 * and static destruction. They compare text addresses, counts and capacities, because a wrong copy
 * or a lost reference would not show in the text. The pool tests need FreePools first, so that
 * they start from fresh chunks.
 */
#include "base/str/ClibStr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/base/str/StrBytes.h"
#include "tests/support/VerifyCapture.h"

namespace {

// Used for address comparisons: an empty string must point here, not merely hold a zero-length
// text.
const char* EmptyText() {
    return g_clibStrEmptyBlock.text;
}

// 1 or more counts the strings holding the block; -1 marks a locked block and also the static
// empty one.
LONG Refs(const TClibStr& s) {
    return s.GetData()->nRefs;
}
// Usable text bytes; the ending zero byte is not included, so a block of capacity 64 holds 64
// characters.
int Capacity(const TClibStr& s) {
    return s.GetData()->nAllocLength;
}

// Every empty string points at this block, so one stray write or count change would reach them
// all.
void ExpectEmptyBlockIntact() {
    EXPECT_EQ(g_clibStrEmptyBlock.hdr.nRefs, -1);
    EXPECT_EQ(g_clibStrEmptyBlock.hdr.nDataLength, 0);
    EXPECT_EQ(g_clibStrEmptyBlock.hdr.nAllocLength, 0);
    EXPECT_EQ(g_clibStrEmptyBlock.text[0], 0);
}

TEST(ClibStr, EmptyStringsShareTheEmptyBlock) {
    const WCHAR wEmpty[] = {0};
    // The casts choose between the char and WCHAR constructors, as a bare nullptr fits both. Zero
    // and negative counts must give the shared empty block as well.
    TClibStr empties[] = {TClibStr(),
                          TClibStr(static_cast<const char*>(nullptr)),
                          TClibStr(""),
                          TClibStr("abc", 0),
                          TClibStr('a', 0),
                          TClibStr('a', -3),
                          TClibStr(static_cast<const WCHAR*>(nullptr)),
                          TClibStr(wEmpty),
                          TClibStr(wEmpty, 0),
                          TClibStr(STRPLH, "%s", "")};
    for (const TClibStr& s : empties) {
        EXPECT_EQ(s.Str(), EmptyText());
        EXPECT_EQ(s.GetLength(), 0);
        TClibStr copy(s);
        EXPECT_EQ(copy.Str(), EmptyText());
        TClibStr assigned("x");
        assigned = s;
        EXPECT_EQ(assigned.GetLength(), 0);
    }
    EXPECT_EQ(TClibStr::GetEmptyString().Str(), EmptyText());

    alignas(TClibStr) unsigned char slots[7 * sizeof(TClibStr)];
    // Filling the memory with garbage shows that ConstructElements sets up each slot without first
    // treating it as a live string.
    std::memset(slots, 0xCD, sizeof(slots));
    TClibStr* p = reinterpret_cast<TClibStr*>(slots);
    ConstructElements<TClibStr>(p, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p[i].Str(), EmptyText());
    // Destroying empty strings must not release or count down the static block; the check below
    // would show it.
    DestructElements<TClibStr>(p, 7);
    ExpectEmptyBlockIntact();
}

TEST(ClibStr, SizeClassesByLength) {
    // Up to 512 the length is rounded up to 64, 128, 256 or 512, so 65 gets 128. From 513 on the
    // block has exactly the needed size. The pairs sit on both sides of each border.
    struct Case {
        int nLen;
        int nCapacity;
    } cases[] = {{1, 64},    {64, 64},   {65, 128},  {128, 128}, {129, 256},
                 {256, 256}, {257, 512}, {512, 512}, {513, 513}, {2000, 2000}};
    for (const auto& c : cases) {
        TClibStr s('q', c.nLen);
        EXPECT_EQ(s.GetLength(), c.nLen);
        EXPECT_EQ(Capacity(s), c.nCapacity) << c.nLen;
        EXPECT_EQ(Refs(s), 1);
        // At length 64 with capacity 64 this reads index 64, so the block must have room for the
        // zero byte beyond its capacity.
        EXPECT_EQ(s.Str()[c.nLen], 0);
        EXPECT_EQ(std::string(s.Str()), std::string(static_cast<size_t>(c.nLen), 'q'));
    }
}

// With no string holding a pooled block, the pools start from fresh chunks,
// so consecutive blocks of a class lie one block size apart, 64 per chunk.
TEST(ClibStr, PoolsHandOutBlocksOfTheirSize) {
    TClibStr::FreePools();
    // Each distance is 16 more than the capacity of its class, for example 80 for 64; the block
    // also has to hold the header and the ending zero.
    struct Case {
        int nLen;
        long nBlock;
    } cases[] = {{64, 80}, {65, 144}, {200, 272}, {512, 528}};
    for (const auto& c : cases) {
        // The vector relocates its strings as it grows, but moving or sharing a string leaves its
        // text block in place, so the addresses compared below still show the order of allocation.
        std::vector<TClibStr> strs;
        for (int i = 0; i < 65; ++i)
            strs.emplace_back('z', c.nLen);
        const char* first = strs[0].Str();
        for (int i = 1; i < 64; ++i)
            EXPECT_EQ(strs[i].Str() - first, c.nBlock * i) << c.nLen;
        const char* p65 = strs[64].Str();
        // A chunk has 64 blocks, so the 65th must lie outside the range that starts at the first.
        EXPECT_TRUE(p65 < first || p65 >= first + 64 * c.nBlock) << "65th block from a new chunk";
    }
    TClibStr::FreePools();
}

// A thread keeps the blocks it frees for its next strings; when it ends it
// gives them back, so no pool stays held by a thread that is gone.
TEST(ClibStr, BlocksKeptByAThreadGoBackWhenItEnds) {
    TClibStr::FreePools();
    std::thread([] {
        std::vector<TClibStr> strs;
        // The lengths fall into the classes 64, 128, 256 and 512. A hundred strings each need more
        // than one chunk of 64, and all are released when the vector dies, before the thread ends.
        for (int nLen : {10, 100, 200, 400}) {  // the four pools
            for (int i = 0; i < 100; ++i)
                strs.emplace_back('t', nLen);
        }
    }).join();
    // Set up after the join and before FreePools, so that it records what FreePools reports about
    // blocks still held.
    VerifyCapture capture;
    TClibStr::FreePools();
    EXPECT_EQ(capture.Count(), 0u) << (capture.Count() ? capture.All()[0] : "");
}

TEST(ClibStr, CopyOnWrite) {
    TClibStr a("hello");
    EXPECT_EQ(Refs(a), 1);
    TClibStr b;
    b = a;
    EXPECT_EQ(b.Str(), a.Str());
    EXPECT_EQ(Refs(a), 2);
    // Appending moves b to a block of its own and takes one off the old count, so both strings end
    // with a count of 1.
    b += "!";
    EXPECT_STREQ(a.Str(), "hello");
    EXPECT_STREQ(b.Str(), "hello!");
    EXPECT_EQ(Refs(a), 1);
    EXPECT_EQ(Refs(b), 1);

    // Each writing operation un-shares first.
    using Change = void (*)(TClibStr&);
    // Each entry writes in its own way to a string that shares its block. ReleaseBuffer belongs
    // here too, as it sets a length and an ending zero in the block.
    const Change changes[] = {
        [](TClibStr& s) { s.Format("%d", 42); },
        [](TClibStr& s) { s.GetBuffer(1)[0] = 'J'; },
        [](TClibStr& s) { s.ReleaseBuffer(2); },
        [](TClibStr& s) { s.LockBuffer()[0] = 'L'; },
        [](TClibStr& s) { s = 'c'; },
        [](TClibStr& s) { s.AssignCopy(2, "xy"); },
        [](TClibStr& s) { s.ConcatInPlace(1, "+"); },
        [](TClibStr& s) { s.SetData("zz", 2); },
        [](TClibStr& s) { s.GetBufferSetLength(1); },
        [](TClibStr& s) { s.FreeExtra(); },
    };
    for (Change change : changes) {
        TClibStr shared("hello");
        TClibStr other = shared;
        change(other);
        EXPECT_STREQ(shared.Str(), "hello");
        // A count of 1 shows that other really gave up the old block; 2 would mean a lost
        // reference and a block that is not freed.
        EXPECT_EQ(Refs(shared), 1);
    }
}

TEST(ClibStr, FormatAndNumberConstructors) {
    // STRPLH, STRINT and STRDBL select the constructor. A precision of 0 or below falls back to
    // the six decimals of plain %f, so 3.14159 becomes "3.141590". The smallest int is written as
    // a difference because 2147483648 does not fit an int.
    struct Case {
        TClibStr s;
        const char* want;
    } cases[] = {
        {TClibStr(STRPLH, "memtrans|%s", "name"), "memtrans|name"},
        {TClibStr(STRINT, 42), "42"},
        {TClibStr(STRINT, -2147483647 - 1), "-2147483648"},
        {TClibStr(STRDBL, 3.14159, 2), "3.14"},
        {TClibStr(STRDBL, 3.14159, 0), "3.141590"},
        {TClibStr(STRDBL, 3.14159, -1), "3.141590"},
        {TClibStr(STRPLH, "ab%cd", 0), "ab"},  // a formatted zero byte ends the text
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.s.Str(), c.want);
        EXPECT_EQ(c.s.GetLength(), static_cast<int>(std::strlen(c.want)));
    }

    TClibStr s("old text");
    // An empty result goes back to the static block instead of keeping the old one with length 0.
    s.Format("%s", "");
    EXPECT_EQ(s.Str(), EmptyText());
    s.Format("%s-%s", "a", "b");
    TClibStr shared = s;
    shared.Format("%d", 42);
    EXPECT_STREQ(s.Str(), "a-b");
    EXPECT_STREQ(shared.Str(), "42");
    s.Format("%s", std::string(700, 'f').c_str());  // a heap block of the exact size
    EXPECT_EQ(s.GetLength(), 700);
    EXPECT_EQ(Capacity(s), 700);
    // The argument points into the block that the result replaces, so the old block must live
    // until formatting is done: 700 + 1 = 701.
    s.Format("%s%s", s.Str(), "!");  // formatting its own text
    EXPECT_EQ(s.GetLength(), 701);
}

TEST(ClibStr, BufferAccess) {
    TClibStr s("0123456789");
    // Asking for 100 bytes moves the text to the 128 class; content and length stay as they were.
    char* p = s.GetBuffer(100);
    EXPECT_EQ(Capacity(s), 128);
    EXPECT_EQ(s.GetLength(), 10);
    EXPECT_STREQ(p, "0123456789");
    std::memcpy(p, "hello\0world", 11);
    // -1 takes the length from the first zero byte, so of the 11 bytes copied in, 5 count.
    s.ReleaseBuffer(-1);
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_STREQ(s.Str(), "hello");

    s.GetBufferSetLength(3);
    EXPECT_STREQ(s.Str(), "hel");
    s.ReleaseBuffer(200);  // beyond the block: kept inside it
    // 200 is cut to the capacity of 128, which keeps the ending zero inside the block.
    EXPECT_EQ(s.GetLength(), 128);

    TClibStr t('x', 70);
    t.GetBuffer(400);
    EXPECT_EQ(Capacity(t), 512);
    t.FreeExtra();
    // 70 bytes still need the 128 class, so FreeExtra moves to the smallest fitting class, not to
    // an exact size.
    EXPECT_EQ(Capacity(t), 128);
    EXPECT_EQ(t.GetLength(), 70);
    t.GetBuffer(1000);
    // From a heap block of 1000 the text returns to a pooled one, since its length decides the
    // kind of block.
    t.FreeExtra();
    EXPECT_EQ(Capacity(t), 128);
    TClibStr h('h', 600);
    h.GetBuffer(1000);
    EXPECT_EQ(Capacity(h), 1000);
    // Above 512 bytes, shrinking leads to a heap block of exactly the text length.
    h.FreeExtra();
    EXPECT_EQ(Capacity(h), 600);
    EXPECT_EQ(std::string(h.Str()), std::string(600, 'h'));

    TClibStr e;
    e.ReleaseBuffer(-1);  // the empty block is never written
    e.GetBufferSetLength(0);
    e.FreeExtra();
    ExpectEmptyBlockIntact();
    EXPECT_EQ(e.Str(), EmptyText());
}

TEST(ClibStr, LockedBuffers) {
    TClibStr s("abc");
    // s is the sole holder, so locking marks the block where it is and the pointer stays the same.
    char* p = s.LockBuffer();
    EXPECT_EQ(p, s.Str());
    EXPECT_EQ(Refs(s), -1);

    TClibStr copied(s);  // a locked buffer never shares
    TClibStr assigned;
    assigned = s;
    EXPECT_NE(copied.Str(), s.Str());
    EXPECT_NE(assigned.Str(), s.Str());
    EXPECT_STREQ(assigned.Str(), "abc");
    EXPECT_EQ(Refs(assigned), 1);
    TClibStr moved(std::move(copied));
    EXPECT_STREQ(moved.Str(), "abc");

    // The pointer p given out by LockBuffer must stay valid, so assignments that fit write into
    // the same block instead of sharing or replacing it.
    s = "xy";  // fits: copied into the locked block
    EXPECT_EQ(s.Str(), p);
    EXPECT_EQ(Refs(s), -1);
    s = assigned;  // assigning to it copies too
    EXPECT_EQ(s.Str(), p);
    s.Empty();  // keeps the block
    EXPECT_EQ(s.Str(), p);
    EXPECT_EQ(s.GetLength(), 0);

    s.UnlockBuffer();
    EXPECT_EQ(Refs(s), 1);
    s = "again";
    // Once unlocked, the block has a normal count and can be shared again.
    TClibStr shared = s;
    EXPECT_EQ(shared.Str(), s.Str());
    EXPECT_EQ(Refs(s), 2);
    // Unlocking has to look for the lock marker first: setting the count to 1 here would lose the
    // second holder, and the block would be freed under it.
    s.UnlockBuffer();  // not locked: the count stays
    EXPECT_EQ(Refs(s), 2);

    TClibStr big('b', 600);
    big.LockBuffer();
    // 700 bytes do not fit the capacity of 600. The lock goes with the old block, so pointers
    // taken from it are no longer valid.
    big = std::string(700, 'c').c_str();  // too large: a new, unlocked block
    EXPECT_EQ(Refs(big), 1);
    big.LockBuffer();  // destroyed while locked: the block is freed (leak check)

    TClibStr e;
    // The static block already has a count of -1, so locking or unlocking an empty string must not
    // treat it as its own and set the count to 1.
    e.LockBuffer();
    e.UnlockBuffer();
    ExpectEmptyBlockIntact();
}

TEST(ClibStr, EmbeddedZeroBytes) {
    const char bytes[] = {'a', 0, 'b', 0, 'c'};
    TClibStr s(bytes, 5);
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(Bytes(s), std::string(bytes, 5));
    TClibStr shared = s;
    EXPECT_EQ(shared.GetLength(), 5);

    TClibStr t;
    t.SetData(bytes, 5);
    EXPECT_EQ(Bytes(t), std::string(bytes, 5));
    // The length 2 counts the leading zero byte, so t grows from 5 to 7 bytes and the sum below
    // has 5 + 7 = 12.
    t.ConcatInPlace(2, "\0z");
    EXPECT_EQ(Bytes(t), std::string(bytes, 5) + std::string("\0z", 2));
    TClibStr sum = s + t;
    EXPECT_EQ(sum.GetLength(), 12);
    // The given length decides, not a zero byte: the three bytes are 'a', 0, 'b'.
    t.AssignCopy(3, bytes);
    EXPECT_EQ(Bytes(t), std::string(bytes, 3));

    s.LockBuffer();  // copying a locked buffer copies up to the first zero byte
    TClibStr copy(s);
    EXPECT_EQ(Bytes(copy), "a");
    s.UnlockBuffer();

    // The stored bytes and lengths differ, but both texts end at the first zero byte and read "a".
    TClibStr other("a\0x", 3);
    EXPECT_TRUE(CompareElements<TClibStr>(&s, &other));  // compared as texts
}

// IsCText answers as strcmp does: a text is read up to its first zero
// byte, whatever its stored length.
TEST(ClibStr, IsCTextAnswersAsStrcmp) {
    // The prefix pairs such as "Sync" and "SyncFailTimes" fail if just the shorter length is
    // compared. The 4-byte "ab\0c" against "ab" fails if the stored length must equal the given
    // one.
    const struct {
        std::string stored;
        const char* psz;
    } cases[] = {
        {"Change", "Change"},
        {"Change", "Chang"},
        {"Chang", "Change"},
        {"", ""},
        {"", "a"},
        {"a", ""},
        {std::string("ab\0c", 4), "ab"},
        {std::string("ab\0c", 4), "ab\0c"},
        {std::string("\0", 1), ""},
        {"Sync", "SyncFailTimes"},
        {"SyncFailTimes", "Sync"},
    };
    for (const auto& c : cases) {
        const TClibStr s(c.stored.data(), static_cast<int>(c.stored.size()));
        // The expected answer comes from strcmp itself, so the table needs no result column that
        // could be wrong.
        EXPECT_EQ(s.IsCText(c.psz, static_cast<int>(std::strlen(c.psz))),
                  std::strcmp(s.Str(), c.psz) == 0)
            << "stored \"" << c.stored << "\" (" << c.stored.size() << " bytes) against \"" << c.psz
            << "\"";
    }
}

TEST(ClibStr, AssignmentForms) {
    TClibStr s('x', 10);
    const char* p = s.Str();
    s = 'c';  // alone and big enough: in place
    EXPECT_EQ(s.Str(), p);
    EXPECT_STREQ(s.Str(), "c");
    TClibStr shared = s;
    shared = 'd';  // shared: a new 64-byte block
    EXPECT_NE(shared.Str(), s.Str());
    EXPECT_EQ(Capacity(shared), 64);
    EXPECT_STREQ(s.Str(), "c");

    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.GetLength(), 0);
    s = "text";
    // Source and target overlap by all but one byte, so the text must be moved overlap-safe or
    // copied aside first.
    s = s.Str() + 1;  // a source inside the string's own text
    EXPECT_STREQ(s.Str(), "ext");
    const TClibStr& self = s;  // assigned to itself through another name
    // Releasing the old block before taking the new one would free the very text being assigned.
    s = self;
    EXPECT_STREQ(s.Str(), "ext");
    TClibStr m("moved");
    s = std::move(m);
    EXPECT_STREQ(s.Str(), "moved");
    // A moved-from string is left as a valid empty string, so reading m here is allowed.
    EXPECT_EQ(m.Str(), EmptyText());
    s.Empty();
    EXPECT_EQ(s.Str(), EmptyText());
}

TEST(ClibStr, Utf16Conversions) {
    const WCHAR wz[] = {0x4E2D, 0x6587, 'A', 0x20AC, 0};  // 中文A€
    TClibStr s(wz);
    // Each Chinese character becomes two GBK bytes, 'A' stays one byte and a character without a
    // code becomes "?": 2 + 2 + 1 + 1 = 6.
    EXPECT_STREQ(s.Str(),
                 "\xD6\xD0\xCE\xC4"
                 "A?");  // U+20AC has no GBK code
    EXPECT_EQ(s.GetLength(), 6);
    // The count is in WCHAR units, not bytes: one unit gives two bytes. -1 below means up to the
    // ending zero.
    TClibStr part(wz, 1);
    EXPECT_STREQ(part.Str(), "\xD6\xD0");
    EXPECT_EQ(part.GetLength(), 2);
    TClibStr whole(wz, -1);
    EXPECT_EQ(whole.GetLength(), 6);

    TClibStr t('x', 20);
    const char* p = t.Str();
    t = wz;  // alone with room: the block is reused
    EXPECT_EQ(t.Str(), p);
    EXPECT_STREQ(t.Str(), s.Str());
    TClibStr shared = t;
    // wz + 2 starts at 'A'. The target shares its block, so the conversion must go to a new one
    // and leave t alone.
    shared = wz + 2;
    EXPECT_STREQ(shared.Str(), "A?");
    EXPECT_STREQ(t.Str(), s.Str());
    t = static_cast<const WCHAR*>(nullptr);
    EXPECT_EQ(t.GetLength(), 0);
}

TEST(ClibStr, AssignFromUtf8) {
    // nLen counts UTF-8 bytes, so 3 takes just the first of the two characters.
    struct Case {
        const char* in;
        int nLen;
        UINT cp;
        const char* want;
    } cases[] = {
        {"\xE4\xB8\xAD\xE6\x96\x87", 6, 936, "\xD6\xD0\xCE\xC4"},
        {"\xE4\xB8\xAD\xE6\x96\x87", 3, 54936, "\xD6\xD0"},
        {"abc", 3, 950, ""},  // no converter: an empty text
        {nullptr, 3, 936, ""},
        {"abc", 0, 936, ""},
    };
    for (const auto& c : cases) {
        // The old text shows that a null source, a zero length or an unknown code page clears the
        // string instead of keeping it.
        TClibStr s("previous");
        s.AssignFromUTF8(c.in, c.nLen, c.cp);
        EXPECT_STREQ(s.Str(), c.want);
        EXPECT_EQ(s.GetLength(), static_cast<int>(std::strlen(c.want)));
    }
}

TEST(ClibStr, Concatenation) {
    TClibStr s("ab");
    // The right side is the string being grown, so its bytes and length must be taken before the
    // target changes.
    s += s;
    EXPECT_STREQ(s.Str(), "abab");
    s += static_cast<const char*>(nullptr);
    // Remembers the text address; appending null, empty or zero-length parts must not move or
    // replace the block.
    const char* p = s.Str();
    s += "";
    s += TClibStr();
    s.ConcatInPlace(0, "zz");
    EXPECT_EQ(s.Str(), p);
    s += 'c';
    EXPECT_STREQ(s.Str(), "ababc");

    struct Case {
        TClibStr s;
        const char* want;
    } cases[] = {
        {TClibStr("a") + TClibStr("b"), "ab"},
        {TClibStr("a") + "b", "ab"},
        {"a" + TClibStr("b"), "ab"},
        {TClibStr("a") + 'b', "ab"},
        {'a' + TClibStr("b"), "ab"},
        {TClibStr("a") + static_cast<const char*>(nullptr), "a"},
        {static_cast<const char*>(nullptr) + TClibStr(), ""},
        {TClibStr() + TClibStr(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.s.Str(), c.want);
        // Empty results are left out, because they use the static block, whose capacity is 0.
        if (c.want[0] != 0) {
            EXPECT_EQ(Capacity(c.s), 64);
        }
    }
    EXPECT_EQ((TClibStr() + "").Str(), EmptyText());

    // No growth factor: past 512 bytes every append takes an exact block.
    TClibStr grow('g', 510);
    for (int i = 0; i < 5; ++i) {
        grow += "xyz";
        // The first append turns 510 into 513, past the 512 capacity, and each later one adds 3.
        // Every step copies the whole text, so long texts built this way get slow.
        int nLen = 513 + 3 * i;
        EXPECT_EQ(grow.GetLength(), nLen);
        EXPECT_EQ(Capacity(grow), nLen);
    }
    TClibStr filled;
    // ConcatCopy fills the string from two parts with given lengths, 2 + 3 bytes here, and
    // replaces the content instead of appending.
    filled.ConcatCopy(2, "ab", 3, "cde");
    EXPECT_STREQ(filled.Str(), "abcde");
    filled.ConcatCopy(1, filled.Str(), 1, "!");  // not empty: its text may be a part
    EXPECT_STREQ(filled.Str(), "a!");
}

// Heap-sized texts, so that a block freed too early is seen by the sanitizer.
TEST(ClibStr, SourcesInsideTheOwnText) {
    // 600 bytes are above the largest pool class. A pooled block stays readable after its release,
    // so a wrong order would go unseen there.
    const std::string want(600, 'o');
    struct Case {
        const char* what;
        void (*change)(TClibStr&);
        std::string result;
    } cases[] = {
        {"SetData", [](TClibStr& s) { s.SetData(s.Str(), s.GetLength()); }, want},
        {"AssignFromUTF8", [](TClibStr& s) { s.AssignFromUTF8(s.Str(), s.GetLength(), 936); },
         want},
        {"AssignCopy", [](TClibStr& s) { s.AssignCopy(s.GetLength() - 1, s.Str() + 1); },
         want.substr(1)},
        {"ConcatInPlace", [](TClibStr& s) { s.ConcatInPlace(s.GetLength(), s.Str()); },
         want + want},
        {"ConcatCopy", [](TClibStr& s) { s.ConcatCopy(2, s.Str(), 1, s.Str()); }, "ooo"},
        {"Format", [](TClibStr& s) { s.Format("%s", s.Str()); }, want},
    };
    for (const auto& c : cases) {
        // Alone, the string holds the last reference and can free the source too early. Shared,
        // other keeps the block alive, and the risk is a write into its text.
        for (bool bShared : {false, true}) {
            TClibStr s(want.c_str());
            TClibStr other;
            if (bShared) other = s;
            c.change(s);
            EXPECT_EQ(Bytes(s), c.result) << c.what << (bShared ? " (shared)" : "");
            if (bShared) {
                EXPECT_EQ(Bytes(other), want) << c.what;
            }
        }
    }
}

TEST(ClibStr, ElementTraits) {
    TClibStr src[3] = {TClibStr("one"), TClibStr("two"), TClibStr()};
    TClibStr shared[3];
    // CopyElements shares the blocks, which raises the counts; CopyElementsByText below gives each
    // target a block of its own.
    CopyElements<TClibStr>(shared, src, 3);
    EXPECT_EQ(shared[0].Str(), src[0].Str());
    EXPECT_EQ(Refs(src[0]), 2);
    TClibStr copied[3];
    CopyElementsByText<TClibStr>(copied, src, 3);
    EXPECT_NE(copied[1].Str(), src[1].Str());
    EXPECT_STREQ(copied[1].Str(), "two");
    EXPECT_TRUE(CompareElements<TClibStr>(&copied[1], &src[1]));
    EXPECT_FALSE(CompareElements<TClibStr>(&copied[0], &src[1]));
    TClibStr upper("ONE");
    EXPECT_FALSE(CompareElements<TClibStr>(&upper, &src[0]));
    // A null argument is equal to an empty string.
    EXPECT_TRUE(CompareElementArg<TClibStr>(src[2], nullptr));

    // Each byte is added to 33 times the value so far: 97 * 33 + 98 = 3299 for "ab". Bytes count
    // as signed, so 0xB0 adds -80. The result is then shifted right, where 33 acts like 1.
    struct Case {
        const char* key;
        int nShift;
        UINT want;
    } hashes[] = {
        {"ab", 0, 3299u},
        {"ab", 1, 3299u >> 1},
        {"ab", 33, 3299u >> 1},  // the shift is taken modulo 32
        {"\xB0", 0, static_cast<UINT>(-80)},
        {"a\xB0", 0, 97u * 33u - 80u},
        {"", 0, 0u},
        {nullptr, 5, 0u},
    };
    for (const auto& h : hashes)
        EXPECT_EQ(HashKey<TClibStr>(h.key, h.nShift), h.want) << h.key;
}

// A string released during static destruction, after the pools were torn
// down, must still return its block safely: it is built first and so
// destroyed last.
struct LateStrings {
    TClibStr pooled;
    TClibStr heap;
    TClibStr shared;
};
// 101 is the first priority open to programs, as 0 to 100 are reserved. Static objects are
// destroyed in reverse order, so these strings outlive those built later.
__attribute__((init_priority(101))) LateStrings g_lateStrings;

TEST(ClibStrDeathTest, StaticStringReleasedAfterPoolTeardown) {
    // In this style the child process runs the test program anew, so its pools and static objects
    // are not copied from a parent that has already run other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the static destructors, which a plain _exit would skip. The three strings
    // cover a pooled block, a heap block and one first shared with s_normal, whose last holder is
    // then g_lateStrings. A crash during the teardown changes the exit status and fails the test.
    EXPECT_EXIT(
        {
            g_lateStrings.pooled = TClibStr('p', 40);
            g_lateStrings.heap = TClibStr('h', 900);
            static TClibStr s_normal('n', 100);  // destroyed before the teardown
            g_lateStrings.shared = s_normal;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
