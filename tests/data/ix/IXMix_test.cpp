/*
 * Checks LoadFromMIX, which either reads a headed text in place or copies it into a request of its
 * own, and SaveToMIX, which writes the text back to a buffer. In place, the object points into the
 * caller's buffer, so that buffer has to outlive it. A copy stores the protected fields protected
 * and stays in the write mode, so the cases that check its values turn it into text and load that
 * in place with a second object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "tests/data/ix/IXFormFixtures.h"

namespace {

// Headed requests: 0xB12 with keys, 0x912 without.
const char kKeyedText[] =
    "IX,SPEC=2834,STRUCT=9\r\n134,134|133,133|\r\nsecret|plain|\r\nS2|p2|\r\n";

TEST(IXMix, ProtectedFields) {
    for (short n : {134, 135, 136, 137, 138, 158, 195, 803, 804, 822, 1104, 1105}) {
        EXPECT_TRUE(CIXCommon::IsProtectedField(n)) << n;
    }
    // Holds direct neighbours of the protected numbers, such as 133 and 139 around the run 134 to
    // 138, so a range that is one too wide fails here.
    for (short n : {133, 139, 157, 196, 802, 805, 821, 823, 1103, 1106, -1, 0}) {
        EXPECT_FALSE(CIXCommon::IsProtectedField(n)) << n;
    }
}

TEST(IXMix, WithoutCopyTheTextIsReadInPlace) {
    Received text(kKeyedText);
    CIXCommon ix;
    ASSERT_TRUE(ix.LoadFromMIX(false, "9", text.Data(), text.Size()));
    // The same pointer shows that nothing was copied; text is declared before ix and so is
    // destroyed after it.
    EXPECT_EQ(ix.GetBufferPtr(), text.Data());
    EXPECT_EQ(ix.GetStyle() & IXSTYLE_MODEMASK, DWORD{IXSTYLE_READ});
    EXPECT_EQ(RowsOf(ix), (Rows{{"secret", "plain"}, {"S2", "p2"}}));
}

TEST(IXMix, CopySetsProtectedFieldsProtected) {
    Received text(kKeyedText);
    CIXCommon ix;
    ASSERT_TRUE(ix.LoadFromMIX(true, "9", text.Data(), text.Size()));
    EXPECT_NE(ix.GetBufferPtr(), text.Data());
    // A closed request of its own, still in the write mode.
    EXPECT_EQ(ix.GetStyle() & IXSTYLE_MODEMASK, DWORD{IXSTYLE_WRITE});
    // In "134,134" the number before the comma is the field ID and the text after it the key.
    EXPECT_EQ(IDsOf(ix), (std::vector<int>{134, 133}));
    EXPECT_EQ(KeysOf(ix), (std::vector<std::string>{"134", "133"}));
    std::string copied = TextOf(ix);
    EXPECT_EQ(copied.find("secret"), std::string::npos) << copied;
    EXPECT_NE(copied.find("|plain|"), std::string::npos) << copied;

    // Read back in place, field 134 gives its value only unprotected.
    std::vector<char> buffer(copied.begin(), copied.end());
    // Works directly on buffer, which is why the copied text is moved there first and kept until
    // the end.
    CIXCommon reader;
    ASSERT_TRUE(reader.LoadFromMIX(false, "9", buffer.data(), static_cast<DWORD>(buffer.size())));
    ASSERT_TRUE(reader.MoveToLine(1));
    EXPECT_EQ(WholeValue(reader, 0, true), "secret");
    EXPECT_NE(WholeValue(reader, 0, false), "secret");
    EXPECT_EQ(WholeValue(reader, 1, false), "plain");
    ASSERT_TRUE(reader.MoveToLine(2));
    // The second row is checked too, since protection has to be applied to each row and not just
    // to the first.
    EXPECT_EQ(WholeValue(reader, 0, true), "S2");
}

TEST(IXMix, CopyKeepsFieldIDsWhateverTheKeys) {
    struct Case {
        const char* pszText;
        std::vector<int> ids;
        std::vector<std::string> keys;
        Rows rows;
    } cases[] = {
        // No keys.
        {"IX,SPEC=2322,STRUCT=9\r\n5|6|\r\na|b|\r\n", {5, 6}, {"<none>", "<none>"}, {{"a", "b"}}},
        // Keys that are no numbers, and a number other than the ID.
        {"IX,SPEC=2834,STRUCT=9\r\n5,code|6,7|\r\na|b|\r\nc|d|\r\n",
         {5, 6},
         {"code", "7"},
         {{"a", "b"}, {"c", "d"}}},
        // No rows: a closed request without rows.
        {"IX,SPEC=2834,STRUCT=9\r\n5,5|\r\n", {5}, {"5"}, {}},
    };
    // SPEC is decimal here: 2322 is 0x912, without keys, and 2834 is 0xB12, with keys. In "6,7"
    // the field is 6 and its key "7"; a copy that took the key for the number would give field 7
    // and fail the ID check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        Received text(c.pszText);
        CIXCommon ix;
        ASSERT_TRUE(ix.LoadFromMIX(true, "9", text.Data(), text.Size()));
        EXPECT_EQ(IDsOf(ix), c.ids);
        EXPECT_EQ(KeysOf(ix), c.keys);
        std::string copied = TextOf(ix);
        std::vector<char> buffer(copied.begin(), copied.end());
        CIXCommon reader;
        ASSERT_TRUE(
            reader.LoadFromMIX(false, "9", buffer.data(), static_cast<DWORD>(buffer.size())));
        EXPECT_EQ(RowsOf(reader), c.rows);
    }
}

TEST(IXMix, CopyKeepsTheAttachment) {
    CIXCommon source;
    ASSERT_TRUE(source.CreateStructAs("9", nullptr, 0, 0, 0x12, 0xB12));
    ASSERT_TRUE(source.SetItemValue("k", "v"));
    ASSERT_TRUE(source.AddEOL());
    // The line end inside the attachment shows that its extent comes from its stated size, here 9
    // bytes without the literal's terminator, and not from a search for a line end.
    const char kAttach[] = "\x01\x02\r\nbytes";
    ASSERT_TRUE(source.SetAttachAndEOR(kAttach, sizeof(kAttach) - 1));
    std::string text = TextOf(source);
    std::vector<char> buffer(text.begin(), text.end());
    CIXCommon ix;
    ASSERT_TRUE(ix.LoadFromMIX(true, "9", buffer.data(), static_cast<DWORD>(buffer.size())));
    ASSERT_EQ(ix.GetAttachSize(), sizeof(kAttach) - 1);
    EXPECT_EQ(std::memcmp(ix.GetAttachPtr(), kAttach, sizeof(kAttach) - 1), 0);
    // Nothing in this request is protected, so the copy must match the source byte for byte.
    EXPECT_EQ(TextOf(ix), text);
}

TEST(IXMix, FailuresAreTraced) {
    IXTraceCapture trace;
    // The text stops inside its heading, before any STRUCT. The copy then fails in
    // CreateStructToHostRead and again in its caller, and each leaves its own trace.
    Received text("IX,SPEC=2834");
    CIXCommon ix;
    EXPECT_FALSE(ix.LoadFromMIX(true, "9", text.Data(), text.Size()));
    EXPECT_TRUE(trace.Saw("CIXCommon::CreateStructToHostRead:创建结构失败"));
    EXPECT_TRUE(trace.Saw("CIXCommon::LoadFromMIX:创建结构失败"));
    CIXCommon inPlace;
    EXPECT_FALSE(inPlace.LoadFromMIX(false, "9", text.Data(), text.Size()));
}

TEST(IXMix, SaveCopiesTheWholeTextWithoutTerminator) {
    Received text(kKeyedText);
    CIXCommon ix;
    ASSERT_TRUE(ix.LoadFromMIX(false, "9", text.Data(), text.Size()));
    const DWORD dwLength = sizeof(kKeyedText) - 1;
    // The two spare bytes of '#' show whether anything is written behind the text.
    std::vector<char> buffer(dwLength + 2, '#');
    IXTraceCapture trace;
    // dwSize goes in as the capacity and comes back as the length. A capacity equal to the text
    // length is refused; one byte more is accepted, though that byte is left untouched, as the
    // last check shows.
    DWORD dwSize = dwLength;
    EXPECT_FALSE(ix.SaveToMIX(buffer.data(), &dwSize));
    EXPECT_TRUE(trace.Saw("CIXCommon::SaveToMIX:缓冲区不足"));
    dwSize = dwLength + 1;
    ASSERT_TRUE(ix.SaveToMIX(buffer.data(), &dwSize));
    EXPECT_EQ(dwSize, dwLength);
    EXPECT_EQ(std::string(buffer.data(), dwLength), kKeyedText);
    EXPECT_EQ(buffer[dwLength], '#');
}

}  // namespace
