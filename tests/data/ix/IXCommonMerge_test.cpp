/*
 * Checks three jobs of CIXCommon against literal texts: merging answer pages into one caller
 * buffer, splitting rows into a table of cells, and copying cached fields out of an answer. In a
 * merge the page's first line replaces the caller's, its rows and attachment bytes go behind the
 * caller's, and one length travels in and out so that calls can be chained. The data set works
 * inside the received text, so the fixtures keep that text alive for longer than the data set. A
 * failing call is recognised by its false result and, where a trace is captured, by its message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "data/ix/WtCache.h"
#include "tests/data/ix/IXFormFixtures.h"

namespace {

// A text with an attachment trailer: the text, a NUL, the bytes, their
// 32-bit little-endian count and a form feed.
std::string WithAttachment(const std::string& text, const std::string& attach) {
    // The result is the text plus the attachment plus 6 bytes: the NUL, four count bytes and the
    // form feed. A 10-byte attachment therefore adds 16 bytes.
    std::string out = text;
    out += '\0';
    out += attach;
    auto n = static_cast<DWORD>(attach.size());
    // Low byte first, independent of the host's byte order: 20 becomes 14 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(n >> (8 * i));
    out += '\x0c';
    return out;
}

// A caller's merge buffer: the text with its NUL, in a block of exactly the
// capacity, so that AddressSanitizer sees any access outside it.
class MergeBuffer {
public:
    // The capacity must be at least the content's size, since the copy below does not check it. A
    // capacity of 0 still allocates one byte, because malloc(0) may return null. The content
    // passed in includes its NUL, so m_dwLength counts it too.
    MergeBuffer(const std::string& content, DWORD dwCapacity)
        : m_p(static_cast<char*>(std::malloc(dwCapacity > 0 ? dwCapacity : 1))),
          m_dwCapacity(dwCapacity),
          m_dwLength(static_cast<DWORD>(content.size())) {
        std::memcpy(m_p, content.data(), content.size());
    }
    ~MergeBuffer() { std::free(m_p); }
    // The block is freed by the destructor, so a copy would free it twice.
    MergeBuffer(const MergeBuffer&) = delete;
    MergeBuffer& operator=(const MergeBuffer&) = delete;
    // m_dwLength goes in as the used length and comes back as the merged length. Content() reads
    // through it, so comparing Content() after a refused merge checks the length as well as the
    // bytes.
    bool MergeFrom(const CIXCommon& ix) { return ix.MergeTo(m_p, m_dwCapacity, &m_dwLength); }
    std::string Content() const { return std::string(m_p, m_dwLength); }
    char* Data() { return m_p; }
    DWORD Length() const { return m_dwLength; }

private:
    char* m_p;
    DWORD m_dwCapacity;
    DWORD m_dwLength;
};

// A page: a dictionary-form answer read from a received text.
class Page {
public:
    explicit Page(const std::string& text) : m_Text(text) {
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor. Even the broken pages below have to open here: their faults are meant
        // to surface in MergeTo.
        EXPECT_TRUE(m_Ix.CreateStructNaked(m_Text.Data(), m_Text.Size()));
    }
    const CIXCommon& Ix() const { return m_Ix; }

private:
    // Declared before m_Ix so that the text is built first and freed last; m_Ix refers to its
    // bytes.
    Received m_Text;
    CIXCommon m_Ix;
};

// No bytes, a lone NUL, and a bare line end with its NUL all count as empty: none of them leaves a
// blank line ahead of the page. A page whose last row lacks its line end gets one, so that rows of
// a later page cannot run into it.
TEST(IXCommonMerge, IntoAnEmptyBuffer) {
    struct Case {
        std::string before;
        std::string page;
        std::string after;
    } cases[] = {
        {"", "0|ok|1|||\r\nx|y|\r\n", std::string("0|ok|1|||\r\nx|y|\r\n") + '\0'},
        {std::string(1, '\0'), "0|ok|1|||\r\nx|y|\r\n",
         std::string("0|ok|1|||\r\nx|y|\r\n") + '\0'},
        {std::string("\r\n") + '\0', "0|ok|1|||\r\nx|y|",
         std::string("0|ok|1|||\r\nx|y|\r\n") + '\0'},
        // A page of only its first line.
        {"", "0|ok|0|||\r\n", std::string("0|ok|0|||\r\n") + '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Page page(c.page);
        // The block has exactly the size GetMergeLength asks for, given the used length with its
        // NUL. Too small an answer fails the merge or trips AddressSanitizer.
        MergeBuffer buffer(c.before, page.Ix().GetMergeLength(static_cast<DWORD>(c.before.size())));
        ASSERT_TRUE(buffer.MergeFrom(page.Ix()));
        EXPECT_EQ(buffer.Content(), c.after);
    }
}

// The first page names a next page in its first line and the second does not. The merged text must
// show the second's line, or a reader would go on asking for a page already collected.
TEST(IXCommonMerge, PagesCollectTheirRowsUnderTheLastFirstLine) {
    Page first("0|ok|4|||P2|\r\na|1|\r\nb|2|\r\n");
    Page second("0|ok|4|||\r\nc|3|\r\nd|4|\r\n");
    // More than the merged text needs, since only one first line and one NUL remain at the end.
    std::vector<char> storage(first.Ix().GetMergeLength(0) + second.Ix().GetMergeLength(0));
    DWORD dwLength = 0;
    ASSERT_TRUE(first.Ix().MergeTo(storage.data(), static_cast<DWORD>(storage.size()), &dwLength));
    // The same dwLength is passed on, so this call appends at the end of the first page. The NUL
    // left by the first merge is dropped and a single one closes the whole text.
    ASSERT_TRUE(second.Ix().MergeTo(storage.data(), static_cast<DWORD>(storage.size()), &dwLength));
    const std::string kMerged = "0|ok|4|||\r\na|1|\r\nb|2|\r\nc|3|\r\nd|4|\r\n";
    EXPECT_EQ(std::string(storage.data(), dwLength), kMerged + '\0');

    // And the result opens as one answer.
    CIXCommon all;
    ASSERT_TRUE(all.CreateStructNaked(storage.data(), dwLength));
    // The count takes in the first line: 1 + 4 rows = 5.
    EXPECT_EQ(all.GetLineCount(), 5U);
}

// Rows have to be inserted ahead of the caller's attachment, and the two trailers become one with
// a new count. With first lines of 7 and 43 characters, the caller's rows also shift by 36 bytes
// in either direction, so an overlapping move in the wrong order would corrupt them.
TEST(IXCommonMerge, AttachmentsJoinCallerFirst) {
    const std::string a1(10, '1');
    const std::string a2(20, '2');
    struct Case {
        std::string caller;  // without its NUL
        std::string page;
        std::string merged;  // without the final NUL
    } cases[] = {
        {WithAttachment("0|ok|1|||\r\na|\r\n", a1), WithAttachment("0|ok|2|||\r\nb|\r\n", a2),
         WithAttachment("0|ok|2|||\r\na|\r\nb|\r\n", a1 + a2)},
        {WithAttachment("0|ok|1|||\r\na|\r\n", a1), "0|ok|2|||\r\nb|\r\n",
         WithAttachment("0|ok|2|||\r\na|\r\nb|\r\n", a1)},
        {"0|ok|1|||\r\na|\r\n", WithAttachment("0|ok|2|||\r\nb|\r\n", a2),
         WithAttachment("0|ok|2|||\r\na|\r\nb|\r\n", a2)},
        // The first line grows and shrinks while both attachments move.
        {WithAttachment("0||1|||\r\na|\r\n", a1),
         WithAttachment("0|a much longer first line than before|2|||\r\nb|\r\n", a2),
         WithAttachment("0|a much longer first line than before|2|||\r\na|\r\nb|\r\n", a1 + a2)},
        {WithAttachment("0|a much longer first line than before|1|||\r\na|\r\n", a1),
         WithAttachment("0||2|||\r\nb|\r\n", a2),
         WithAttachment("0||2|||\r\na|\r\nb|\r\n", a1 + a2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.merged);
        Page page(c.page);
        // The NUL of the buffer follows the form feed of the trailer, so the merge has to step
        // over it before it can recognise an attachment.
        std::string caller = c.caller + '\0';
        MergeBuffer buffer(caller, page.Ix().GetMergeLength(static_cast<DWORD>(caller.size())));
        ASSERT_TRUE(buffer.MergeFrom(page.Ix()));
        EXPECT_EQ(buffer.Content(), c.merged + '\0');
    }
    // The joined trailer reads as one attachment of 30 bytes.
    Page page(WithAttachment("0|ok|2|||\r\nb|\r\n", a2));
    std::string caller = WithAttachment("0|ok|1|||\r\na|\r\n", a1) + '\0';
    MergeBuffer buffer(caller, page.Ix().GetMergeLength(static_cast<DWORD>(caller.size())));
    ASSERT_TRUE(buffer.MergeFrom(page.Ix()));
    CIXCommon all;
    ASSERT_TRUE(all.CreateStructNaked(buffer.Data(), buffer.Length()));
    ASSERT_EQ(all.GetAttachSize(), 30U);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.GetAttachPtr()), 30), a1 + a2);
}

// The caller's text takes 18 bytes with its NUL and the page's row adds 6, so 24 bytes are needed.
// A capacity of 23 is refused with the buffer untouched, and 24 is accepted, which shows that the
// final NUL counts towards the capacity.
TEST(IXCommonMerge, CapacityIsChecked) {
    Page page("0|ok|1|||\r\nx|y|\r\n");
    const std::string kBefore = std::string("0|ok|1|||\r\na|b|\r\n") + '\0';
    const std::string kAfter = std::string("0|ok|1|||\r\na|b|\r\nx|y|\r\n") + '\0';
    {
        MergeBuffer buffer(kBefore, static_cast<DWORD>(kAfter.size() - 1));
        IXTraceCapture trace;
        EXPECT_FALSE(buffer.MergeFrom(page.Ix()));
        EXPECT_TRUE(trace.Saw("CIXCommon::MergeTo:合并的数据集太大"));
        EXPECT_EQ(buffer.Content(), kBefore);
    }
    MergeBuffer buffer(kBefore, static_cast<DWORD>(kAfter.size()));
    ASSERT_TRUE(buffer.MergeFrom(page.Ix()));
    EXPECT_EQ(buffer.Content(), kAfter);
}

TEST(IXCommonMerge, BrokenTextsAreRefusedWithinTheirBytes) {
    struct Case {
        // In the 9-byte trailer case, 5 bytes are count and form feed, which leaves 4 for an
        // attachment said to hold 8. Stepping back by the count unchecked would land before the
        // start of the block.
        std::string caller;  // with its NUL
        std::string page;
    } cases[] = {
        // No line end in the caller's text, or in the page.
        {std::string("0|ok|1|||") + '\0', "0|ok|1|||\r\nx|\r\n"},
        {"", "0|ok|1|||"},
        // Trailers whose counts do not fit their texts: never read before them.
        {std::string("\xff\xff\x00\x00\x0c", 5) + '\0', "0|ok|1|||\r\nx|\r\n"},
        {std::string("ab\r\n\x08\x00\x00\x00\x0c", 9) + '\0', "0|ok|1|||\r\nx|\r\n"},
        {"", std::string("0|ok|1|||\r\nx|\r\n\x00\x40\x00\x00\x00\x0c", 22)},
        // A trailer that is whole but hides the line end of the first line.
        {"", WithAttachment("0|ok", "\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Page page(c.page);
        // Ample room, so that a refusal can only come from the text and not from the capacity.
        MergeBuffer buffer(c.caller, 4096);
        IXTraceCapture trace;
        EXPECT_FALSE(buffer.MergeFrom(page.Ix()));
        EXPECT_TRUE(trace.Saw("CIXCommon::MergeTo:原数据集存在问题")) << trace.Text();
        EXPECT_EQ(buffer.Content(), c.caller);
    }
}

// Source and destination are the same memory here, so moving the caller's rows would overwrite the
// page while it is being read. The length includes a NUL, supplied by the zero-filled vector,
// which leaves the overlap as the reason to refuse.
TEST(IXCommonMerge, OwnTextInTheCallersBufferIsRefused) {
    std::string text = "0|ok|1|||\r\nx|\r\n";
    std::vector<char> storage(256);
    std::memcpy(storage.data(), text.data(), text.size());
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructNaked(storage.data(), static_cast<DWORD>(text.size())));
    DWORD dwLength = static_cast<DWORD>(text.size()) + 1;
    EXPECT_FALSE(ix.MergeTo(storage.data(), static_cast<DWORD>(storage.size()), &dwLength));
}

// --- The value table --------------------------------------------------------

TEST(IXCommonMerge, ConvertMatrixSplitsRowsInPlace) {
    Received text("IX,SPEC=2322,STRUCT=9\r\n5|6|7|\r\na|b|c|\r\nd||f|\r\ng|\r\n");
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToHostRead("9", text.Data(), text.Size()));
    char sz[16];
    ASSERT_TRUE(ix.MoveToLine(1));
    // A value is read before the conversion so that the data set already has a current row when
    // its text is changed underneath it.
    ASSERT_NE(ix.GetItemValueByExtIndex(1, sz, sizeof(sz)), nullptr);
    ASSERT_TRUE(ix.ConvertMatrix());
    EXPECT_EQ(ix.GetMatrixRowCount(), 3U);
    EXPECT_EQ(ix.GetMatrixColCount(), 3U);
    auto Cell = [&](DWORD r, DWORD c) {
        // Keeps a missing cell apart from an empty one, which a plain string could not do.
        const char* p = ix.GetMatrixValue(r, c);
        return p != nullptr ? std::string(p) : std::string("<null>");
    };
    std::vector<std::vector<std::string>> cells;
    for (DWORD r = 0; r < 3; ++r)
        cells.push_back({Cell(r, 0), Cell(r, 1), Cell(r, 2)});
    // The row "g|" has one separator: the empty rest behind it is the second cell, and the third
    // does not exist and reads as null. In "d||f|" the middle cell is present but empty.
    EXPECT_EQ(cells, (std::vector<std::vector<std::string>>{
                         {"a", "b", "c"}, {"d", "", "f"}, {"g", "", "<null>"}}));
    EXPECT_EQ(ix.GetMatrixValue(3, 0), nullptr);
    EXPECT_EQ(ix.GetMatrixValue(0, 3), nullptr);
    // The cells point into the data set's own text.
    EXPECT_EQ(ix.GetMatrixValue(0, 0),
              text.Data() + std::strlen("IX,SPEC=2322,STRUCT=9\r\n5|6|7|\r\n"));
    // Reading after the conversion stays within the text.
    ix.GetItemValueByExtIndex(1, sz, sizeof(sz));
    // Reset has to drop the table too, as its cells point into a text the data set no longer
    // holds.
    ix.Reset();
    EXPECT_EQ(ix.GetMatrixRowCount(), 0U);
    EXPECT_EQ(ix.GetMatrixValue(0, 0), nullptr);
}

TEST(IXCommonMerge, ConvertMatrixFailures) {
    struct Case {
        const char* pszText;  // nullptr: a data set of 128 fields
        const char* pszTrace;
    } cases[] = {
        {"IX,SPEC=2322,STRUCT=9\r\n5|6|\r\n", "CIXCommon::ConvertMatrix:数据行数为0"},
        {"IX,SPEC=2322,STRUCT=9\r\n5|6|\r\na|b\rc|\r\n", "CIXCommon::ConvertMatrix:行分割符不正常"},
        {nullptr, "CIXCommon::ConvertMatrix:字段数太多"},
    };
    for (const auto& c : cases) {
        IXTraceCapture trace;
        CIXCommon ix;
        if (c.pszText != nullptr) {
            Received text(c.pszText);
            ASSERT_TRUE(ix.CreateStructToHostRead("9", text.Data(), text.Size()));
            EXPECT_FALSE(ix.ConvertMatrix());
        } else {
            ASSERT_TRUE(ix.CreateStructAs("9", nullptr, 0, 0, 0x12, 0xB22));
            // Fills the structure to its maximum number of fields, which a data set accepts but
            // the table does not.
            for (int i = 1; i <= kIXMaxStructFields; ++i)
                ASSERT_TRUE(ix.AddField(static_cast<WORD>(i), nullptr, 0));
            EXPECT_FALSE(ix.ConvertMatrix());
        }
        EXPECT_TRUE(trace.Saw(c.pszTrace)) << trace.Text();
        EXPECT_EQ(ix.GetMatrixRowCount(), 0U);
    }
    IXTraceCapture trace;
    CIXCommon empty;
    EXPECT_FALSE(empty.ConvertMatrix());
    // GetFieldNum fails first on a data set that was never opened, and ConvertMatrix then reports
    // that failure as a bad field count, hence two messages.
    EXPECT_TRUE(trace.Saw("CIXCommon::GetFieldNum:数据集未初始化"));
    EXPECT_TRUE(trace.Saw("CIXCommon::ConvertMatrix:字段数太多"));
}

// --- Cached fields ------------------------------------------------------------

// An answer of structure 100 (fields 10, 11, 12; 12 cached) in the
// dictionary form, on its first row.
class CachedAnswer {
public:
    explicit CachedAnswer(const std::string& text) : m_Text(text), m_Dict(1, 1) {
        FillTestDict(m_Dict);
    }
    bool Open(CIXCommon& ix) {
        // The dictionary must be set before opening, since the text has no field line and
        // structure 100 is looked up by number. The data set is given addresses of members, so
        // declare this object before the CIXCommon it opens.
        ix.SetDict(&m_Dict);
        return ix.CreateStructToNodeRead(100, m_Text.Data(), m_Text.Size());
    }

private:
    Received m_Text;
    CIXDict m_Dict;
};

// One record of the cookie buffer: ID and length, two bytes each with the low byte first, then the
// value without a NUL. Field 12 holding "secret" gives 0C 00 06 00 and six characters, 10 bytes in
// all.
std::vector<BYTE> Record(WORD wID, const std::string& value) {
    std::vector<BYTE> out = {static_cast<BYTE>(wID), static_cast<BYTE>(wID >> 8),
                             static_cast<BYTE>(value.size()), static_cast<BYTE>(value.size() >> 8)};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

TEST(IXCommonMerge, CachedFieldsGoToTheCacheAndTheCookieBuffer) {
    CachedAnswer answer("0|ok|1|||\r\na|b|secret|\r\n");
    CWtCache cache;
    CIXCommon ix(nullptr, &cache);
    ASSERT_TRUE(answer.Open(ix));
    ASSERT_TRUE(ix.SaveCacheFields());
    BYTE abyValue[16];
    WORD wLength = 0;
    ASSERT_TRUE(cache.GetField(12, sizeof(abyValue), abyValue, &wLength));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(abyValue), wLength), "secret");
    // Fields 10 and 11 are not marked for the cache, so only field 12 arrives.
    EXPECT_EQ(cache.GetCount(), 1);

    BYTE abyCookies[64] = {};
    CIXCommon buffered(nullptr, abyCookies, sizeof(abyCookies), 0, 0);
    ASSERT_TRUE(answer.Open(buffered));
    ASSERT_TRUE(buffered.SaveCacheFields());
    std::vector<BYTE> expected = Record(12, "secret");
    ASSERT_EQ(buffered.GetCookiesBufferUsed(), expected.size());
    EXPECT_EQ(std::vector<BYTE>(abyCookies, abyCookies + expected.size()), expected);

    // The field is there now: a second save fails unless duplicates are ignored.
    IXTraceCapture trace;
    EXPECT_FALSE(buffered.SaveCacheFields(false));
    EXPECT_TRUE(trace.Saw("CIXCommon::SaveCacheFields:缓存字段重复"));
    EXPECT_TRUE(buffered.SaveCacheFields(true));
    // Ignoring a duplicate adds no second record: the used length stays at 10.
    EXPECT_EQ(buffered.GetCookiesBufferUsed(), expected.size());
}

TEST(IXCommonMerge, CachedFieldFailures) {
    struct Case {
        std::string text;
        // Two bytes are too short for the 4-byte head of a record. In {1, 0, 9, 0, 'x'} the head
        // is whole but announces 9 value bytes where one follows. With an empty buffer of 4 bytes,
        // the record for "c" needs 4 + 1 = 5 and does not fit.
        std::vector<BYTE> cookies;  // the buffer's used bytes
        DWORD dwCapacity;
        const char* pszTrace;
    } cases[] = {
        {"0|ok|1|||\r\na|b|c|\r\n", {1, 0}, 64, "CIXCommon::SaveCacheFields:缓存结构错误"},
        {"0|ok|1|||\r\na|b|c|\r\n",
         {1, 0, 9, 0, 'x'},
         64,
         "CIXCommon::SaveCacheFields:缓存字段异常"},
        {"0|ok|1|||\r\na|b|c|\r\n", {}, 4, "CIXCommon::SaveCacheFields:缓存字段异常"},
        // A row without the cached value.
        {"0|ok|1|||\r\na|\r\n", {}, 64, "CIXCommon::SaveCacheFields:读取字段失败"},
        // A value longer than a cached field may be fails rather than being cut.
        {"0|ok|1|||\r\na|b|" + std::string(8195, 'v') + "|\r\n",
         {},
         64,
         "CIXCommon::SaveCacheFields:读取字段失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTrace);
        CachedAnswer answer(c.text);
        std::vector<BYTE> cookies(c.dwCapacity + 1, 0);
        std::copy(c.cookies.begin(), c.cookies.end(), cookies.begin());
        CIXCommon ix(nullptr, cookies.data(), c.dwCapacity, static_cast<DWORD>(c.cookies.size()),
                     0);
        ASSERT_TRUE(answer.Open(ix));
        IXTraceCapture trace;
        EXPECT_FALSE(ix.SaveCacheFields());
        EXPECT_TRUE(trace.Saw(c.pszTrace)) << trace.Text();
    }
    // The longest value taken.
    CachedAnswer longest("0|ok|1|||\r\na|b|" + std::string(8194, 'v') + "|\r\n");
    CWtCache cache;
    CIXCommon ix(nullptr, &cache);
    ASSERT_TRUE(longest.Open(ix));
    EXPECT_TRUE(ix.SaveCacheFields());
}

TEST(IXCommonMerge, CachedFieldsNeedAReadAnswerAndSomewhereToGo) {
    CWtCache cache;
    struct Case {
        bool bCache;
        DWORD dwOpen;  // 0: a read answer, 1: a read request, 2: written
        const char* pszTrace;
    } cases[] = {
        {false, 0, "CIXCommon::SaveCacheFields:缓存实例或缓冲区为空"},
        {true, 1, "CIXCommon::SaveCacheFields:对应类型的数据集不支持该方法"},
        {true, 2, "CIXCommon::SaveCacheFields:当前数据集禁止读取"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTrace);
        CachedAnswer answer("0|ok|1|||\r\na|b|c|\r\n");
        Received request("a|b|c|\r\n");
        CIXCommon ix(nullptr, c.bCache ? &cache : nullptr);
        if (c.dwOpen == 0) {
            ASSERT_TRUE(answer.Open(ix));
        } else if (c.dwOpen == 1) {
            // Opening the answer first also sets the dictionary, which the request opened next
            // needs to find structure 100.
            ASSERT_TRUE(answer.Open(ix));
            ASSERT_TRUE(ix.CreateStructToHostRead(100, request.Data(), request.Size()));
        } else {
            // A data set just built is still in write mode, so it is refused although a cache is
            // at hand.
            ASSERT_TRUE(BuildAnswer(ix, "1", {"k"}, {}, 0, "ok"));
        }
        IXTraceCapture trace;
        EXPECT_FALSE(ix.SaveCacheFields());
        EXPECT_TRUE(trace.Saw(c.pszTrace)) << trace.Text();
    }
}

}  // namespace
