#include "data/json/Json.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/data/json/JsonTestUtil.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/VerifyCapture.h"

namespace {

// The character U+554A in UTF-8, GBK and UTF-16.
const std::string kUtf8Char = "\xE5\x95\x8A";
const std::string kGbkChar = "\xB0\xA1";

std::string Load(const std::string& data, UINT nSource, UINT nTarget = 936) {
    CJson json;
    if (!json.LoadFromBuffer(data.data(), static_cast<int>(data.size()), nSource, nTarget))
        return "<failed>";
    return CompactText(json.GetRoot());
}

std::string Utf16(const std::string& ascii, bool bBigEndian) {
    std::string out;
    for (char ch : ascii) {
        out += bBigEndian ? std::string{'\0', ch} : std::string{ch, '\0'};
    }
    return out;
}

TEST(Json, LoadDecodesByMarkOrSourceCodePage) {
    NoNodeLeft guard;
    const std::string text = "{\"a\":\"" + kUtf8Char + "\"}";
    const std::string expected = "{\"a\": \"" + kGbkChar + "\"}";
    // A UTF-8 mark decides, whatever the source code page says.
    EXPECT_EQ(Load("\xEF\xBB\xBF" + text, 936), expected);
    // Without a mark, 936 takes the bytes as they are; 65001 converts.
    CJson raw;
    ASSERT_TRUE(raw.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936));
    JsonNode* a = JsonGetChild(raw.GetRoot(), "a", FALSE);
    EXPECT_EQ(std::string(JsonGetText(a, FALSE)), kUtf8Char);
    JsonRelease(a);
    EXPECT_EQ(Load(text, 65001), expected);

    const std::string wide = "{\"a\":\"x\"}";
    EXPECT_EQ(Load("\xFF\xFE" + Utf16(wide, false), 936), "{\"a\": \"x\"}");
    EXPECT_EQ(Load("\xFE\xFF" + Utf16(wide, true), 936), "{\"a\": \"x\"}");
    EXPECT_EQ(Load(Utf16(wide, false) + "!", 1200), "{\"a\": \"x\"}");  // odd byte ignored
    EXPECT_EQ(Load(Utf16(wide, true), 1201), "{\"a\": \"x\"}");
    const std::string utf16Char("\xFF\xFE[\0\"\0\x4A\x55\"\0]\0", 12);
    EXPECT_EQ(Load(utf16Char, 936), "[\"" + kGbkChar + "\"]");

    // A mark and nothing behind it: no text.
    EXPECT_EQ(Load("\xEF\xBB\xBF", 936), "<failed>");
    EXPECT_EQ(Load("\xFF\xFE", 936), "<failed>");
    EXPECT_EQ(Load("", 936), "<failed>");
}

TEST(Json, LoadRefusesMissingDataAndLeavesTheDocumentEmpty) {
    NoNodeLeft guard;
    CJson json(JT_OBJECT);
    ASSERT_NE(json.GetRoot(), nullptr);
    EXPECT_FALSE(json.LoadFromBuffer(nullptr, 0, 936, 936));
    EXPECT_EQ(json.GetRoot(), nullptr);
    EXPECT_FALSE(json.LoadFromBuffer(nullptr, 10, 936, 936));
    EXPECT_FALSE(json.LoadFromBuffer("{}", -1, 936, 936));
    ASSERT_TRUE(json.LoadFromBuffer("{\"a\":1}", 7, 936, 936));
    EXPECT_FALSE(json.LoadFromBuffer("{\"a\":", 5, 936, 936));
    EXPECT_EQ(json.GetRoot(), nullptr);
}

TEST(Json, ConstructorsAndEnsureRoot) {
    NoNodeLeft guard;
    CJson array(JT_ARRAY);
    EXPECT_EQ(JsonGetType(array.GetRoot()), JT_ARRAY);
    {
        VerifyCapture capture;
        CJson odd(JT_STRING);
        EXPECT_TRUE(capture.Saw("eType==JT_OBJECT||eType==JT_ARRAY"));
        EXPECT_EQ(JsonGetType(odd.GetRoot()), JT_STRING);
    }
    CJson empty;
    EXPECT_EQ(empty.GetRoot(), nullptr);
    empty.EnsureRoot();
    EXPECT_EQ(JsonGetType(empty.GetRoot()), JT_OBJECT);
    JsonNode* hRoot = empty.GetRoot();
    empty.EnsureRoot();
    EXPECT_EQ(empty.GetRoot(), hRoot);
}

TEST(Json, SaveWritesTheRootInTheTargetCodePage) {
    NoNodeLeft guard;
    CJson json;
    char buf[64];
    int nLength = -1;
    ASSERT_TRUE(json.SaveToBuffer(TRUE, buf, sizeof(buf), &nLength, 936, 936));
    EXPECT_EQ(std::string(buf, nLength), "null");

    ASSERT_TRUE(json.LoadFromBuffer("{\"a\":1,\"b\":\"x\"}", 15, 936, 936));
    ASSERT_TRUE(json.SaveToBuffer(TRUE, buf, sizeof(buf), &nLength, 936, 936));
    EXPECT_EQ(nLength, 17);
    EXPECT_EQ(std::string(buf, nLength), "{\"a\": 1,\"b\": \"x\"}");

    // Without a buffer: the measured bound, grown for the wide targets.
    int nMeasured = 0, nUtf8 = 0, nUtf16 = 0;
    ASSERT_TRUE(json.SaveToBuffer(TRUE, nullptr, 0, &nMeasured, 936, 936));
    ASSERT_TRUE(json.SaveToBuffer(TRUE, nullptr, 0, &nUtf8, 65001, 936));
    ASSERT_TRUE(json.SaveToBuffer(TRUE, buf, 0, &nUtf16, 1200, 936));
    EXPECT_GE(nMeasured, 17);
    EXPECT_EQ(nUtf8, 3 * nMeasured + 1);
    EXPECT_EQ(nUtf16, 2 * nMeasured + 2);
    EXPECT_FALSE(json.SaveToBuffer(TRUE, buf, 16, &nLength, 936, 936));

    // GBK into UTF-8 and UTF-16.
    std::string text = "[\"" + kGbkChar + "\"]";
    ASSERT_TRUE(json.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936));
    ASSERT_TRUE(json.SaveToBuffer(TRUE, buf, sizeof(buf), &nLength, 65001, 936));
    EXPECT_EQ(std::string(buf, nLength), "[\"" + kUtf8Char + "\"]");
    ASSERT_TRUE(json.SaveToBuffer(TRUE, buf, sizeof(buf), &nLength, 1200, 936));
    EXPECT_EQ(std::string(buf, nLength), std::string("[\0\"\0\x4A\x55\"\0]\0", 10));
    // The converted text must fit the buffer too.
    EXPECT_FALSE(json.SaveToBuffer(TRUE, buf, 6, &nLength, 65001, 936));
}

TEST(Json, FilesRoundTrip) {
    NoNodeLeft guard;
    ScratchDir dir;
    std::string path = dir / "cfg.json";
    CJson json;
    EXPECT_FALSE(json.LoadFromFile(path.c_str(), 936, 936));
    ASSERT_TRUE(
        ScratchDir::Write(path, "\xEF\xBB\xBF{\"name\":\"" + kUtf8Char + "\",\"n\":[1,2]}"));
    ASSERT_TRUE(json.LoadFromFile(path.c_str(), 936, 936));
    EXPECT_EQ(CompactText(json.GetRoot()), "{\"name\": \"" + kGbkChar + "\",\"n\": [1,2]}");

    std::string out = dir / "out.json";
    ASSERT_TRUE(json.SaveToFile(out.c_str(), FALSE, 65001, 936));
    EXPECT_EQ(ScratchDir::Read(out), "{\r\n  \"name\": \"" + kUtf8Char +
                                         "\",\r\n  \"n\": [\r\n    1,\r\n    2\r\n  ]\r\n}");
    EXPECT_FALSE(json.SaveToFile((dir / "no/such/dir.json").c_str(), TRUE, 936, 936));
}

TEST(Json, ParseFunctionsHandTheRootOver) {
    NoNodeLeft guard;
    JsonNode* h = JsonParseText("{\"k\":[true]}", 936, 936);
    EXPECT_EQ(CompactText(h), "{\"k\": [true]}");
    JsonRelease(h);
    EXPECT_EQ(JsonParseText("{", 936, 936), nullptr);
    EXPECT_EQ(JsonParseText(nullptr, 936, 936), nullptr);
    h = JsonParseBuffer("7 trailing", 1, 936, 936);
    EXPECT_STREQ(JsonGetText(h, FALSE), "7");
    JsonRelease(h);
}

}  // namespace
