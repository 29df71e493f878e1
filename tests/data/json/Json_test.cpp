/*
 * Checks that CJson reads and writes text in the right code page, first against fixed strings and
 * then against RapidJSON's reading of the same bytes. Load and Save fold a whole call into one
 * string, so a refusal shows up as "<failed>" beside the expected text. The code page passed for
 * the tree's own text is 936 throughout, which is why node texts are compared in GBK while the
 * source or target page varies. Each test declares its NoNodeLeft guard first, so it is destroyed
 * after the documents, and nodes that were handed out must go back through JsonRelease before
 * that.
 */
#include "data/json/Json.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "base/clib/CodePage.h"

#include "tests/data/json/JsonTestUtil.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/VerifyCapture.h"

namespace {

// The character U+554A in UTF-8, GBK and UTF-16.
const std::string kUtf8Char = "\xE5\x95\x8A";
const std::string kGbkChar = "\xB0\xA1";

// Goes through a fresh document on each call, so no case can see the tree of an earlier one. The
// length comes from size(), which lets the zero bytes of UTF-16 input through.
std::string Load(const std::string& data, UINT nSource, UINT nTarget = 936) {
    CJson json;
    if (!json.LoadFromBuffer(data.data(), static_cast<int>(data.size()), nSource, nTarget))
        return "<failed>";
    return CompactText(json.GetRoot());
}

// Pairs each char with a zero byte, which is right only for ASCII: "x" becomes 78 00, or 00 78 in
// big-endian order. No mark is added, so callers put one in front where they need it.
std::string Utf16(const std::string& ascii, bool bBigEndian) {
    std::string out;
    for (char ch : ascii) {
        // The braces pick the initializer-list constructor and give two chars. With parentheses
        // the arguments would be a count and a fill char, so 'a' and '\0' would make 97 zero
        // bytes.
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
    // The child is a reference of its own beside the one the document holds, so it has to be
    // released here.
    JsonRelease(a);
    EXPECT_EQ(Load(text, 65001), expected);

    const std::string wide = "{\"a\":\"x\"}";
    EXPECT_EQ(Load("\xFF\xFE" + Utf16(wide, false), 936), "{\"a\": \"x\"}");
    EXPECT_EQ(Load("\xFE\xFF" + Utf16(wide, true), 936), "{\"a\": \"x\"}");
    EXPECT_EQ(Load(Utf16(wide, false) + "!", 1200), "{\"a\": \"x\"}");  // odd byte ignored
    EXPECT_EQ(Load(Utf16(wide, true), 1201), "{\"a\": \"x\"}");
    // The explicit length keeps the zero bytes, at which a plain literal would end. It is 2 bytes
    // of mark plus five characters of 2 bytes each, 12 in all.
    const std::string utf16Char("\xFF\xFE[\0\"\0\x4A\x55\"\0]\0", 12);
    EXPECT_EQ(Load(utf16Char, 936), "[\"" + kGbkChar + "\"]");

    // A mark and nothing behind it: no text.
    EXPECT_EQ(Load("\xEF\xBB\xBF", 936), "<failed>");
    EXPECT_EQ(Load("\xFF\xFE", 936), "<failed>");
    EXPECT_EQ(Load("", 936), "<failed>");
}

TEST(Json, LoadRefusesMissingDataAndLeavesTheDocumentEmpty) {
    NoNodeLeft guard;
    // Starting with a root shows that the refused load below removes the old tree instead of
    // keeping it.
    CJson json(JT_OBJECT);
    ASSERT_NE(json.GetRoot(), nullptr);
    EXPECT_FALSE(json.LoadFromBuffer(nullptr, 0, 936, 936));
    EXPECT_EQ(json.GetRoot(), nullptr);
    EXPECT_FALSE(json.LoadFromBuffer(nullptr, 10, 936, 936));
    EXPECT_FALSE(json.LoadFromBuffer("{}", -1, 936, 936));
    // Puts a tree back, so that the cut-off text in the next call has something to clear. The
    // lengths 7 and 5 are the exact sizes of the two literals.
    ASSERT_TRUE(json.LoadFromBuffer("{\"a\":1}", 7, 936, 936));
    EXPECT_FALSE(json.LoadFromBuffer("{\"a\":", 5, 936, 936));
    EXPECT_EQ(json.GetRoot(), nullptr);
}

TEST(Json, ConstructorsAndEnsureRoot) {
    NoNodeLeft guard;
    CJson array(JT_ARRAY);
    EXPECT_EQ(JsonGetType(array.GetRoot()), JT_ARRAY);
    {
        // A scalar type trips the constructor's check, but the root is still created with the type
        // asked for. The capture has to exist before the constructor runs to see the failed
        // condition.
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
    // A second call must keep the existing node. If it built a new root, a caller using EnsureRoot
    // before adding members would lose those already there.
    empty.EnsureRoot();
    EXPECT_EQ(empty.GetRoot(), hRoot);
}

TEST(Json, SaveWritesTheRootInTheTargetCodePage) {
    NoNodeLeft guard;
    CJson json;
    char buf[64];
    // Starts at a value no successful save can give, so the next check proves that the call sets
    // the length.
    int nLength = -1;
    // A document without a root is still saved, as the JSON literal null.
    ASSERT_TRUE(json.SaveToBuffer(TRUE, buf, sizeof(buf), &nLength, 936, 936));
    EXPECT_EQ(std::string(buf, nLength), "null");

    ASSERT_TRUE(json.LoadFromBuffer("{\"a\":1,\"b\":\"x\"}", 15, 936, 936));
    ASSERT_TRUE(json.SaveToBuffer(TRUE, buf, sizeof(buf), &nLength, 936, 936));
    // The 15 characters of the input plus one space after each of the two colons.
    EXPECT_EQ(nLength, 17);
    EXPECT_EQ(std::string(buf, nLength), "{\"a\": 1,\"b\": \"x\"}");

    // Without a buffer: the measured bound, grown for the wide targets.
    int nMeasured = 0, nUtf8 = 0, nUtf16 = 0;
    ASSERT_TRUE(json.SaveToBuffer(TRUE, nullptr, 0, &nMeasured, 936, 936));
    ASSERT_TRUE(json.SaveToBuffer(TRUE, nullptr, 0, &nUtf8, 65001, 936));
    // A size of 0 asks for the measurement even though a buffer is passed.
    ASSERT_TRUE(json.SaveToBuffer(TRUE, buf, 0, &nUtf16, 1200, 936));
    // The measurement is an upper bound and may exceed the real length. If it were exactly 17, the
    // two converted bounds would be 3 * 17 + 1 = 52 and 2 * 17 + 2 = 36.
    EXPECT_GE(nMeasured, 17);
    EXPECT_EQ(nUtf8, 3 * nMeasured + 1);
    EXPECT_EQ(nUtf16, 2 * nMeasured + 2);
    // One byte less than the text takes: the save fails instead of cutting it.
    EXPECT_FALSE(json.SaveToBuffer(TRUE, buf, 16, &nLength, 936, 936));

    // GBK into UTF-8 and UTF-16.
    std::string text = "[\"" + kGbkChar + "\"]";
    // This text is 6 bytes in GBK but 7 in UTF-8, because its one character grows from 2 bytes to
    // 3. That is why a buffer of 6 is refused at the end of this test.
    ASSERT_TRUE(json.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936));
    ASSERT_TRUE(json.SaveToBuffer(TRUE, buf, sizeof(buf), &nLength, 65001, 936));
    EXPECT_EQ(std::string(buf, nLength), "[\"" + kUtf8Char + "\"]");
    ASSERT_TRUE(json.SaveToBuffer(TRUE, buf, sizeof(buf), &nLength, 1200, 936));
    // Five units of two bytes, low byte first. The writer puts no mark in front.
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
    // The mark in the file outranks the source page 936, just as it does for a buffer.
    ASSERT_TRUE(json.LoadFromFile(path.c_str(), 936, 936));
    EXPECT_EQ(CompactText(json.GetRoot()), "{\"name\": \"" + kGbkChar + "\",\"n\": [1,2]}");

    std::string out = dir / "out.json";
    // FALSE selects the indented layout: CRLF line ends, two spaces for each level and none after
    // the last brace.
    ASSERT_TRUE(json.SaveToFile(out.c_str(), FALSE, 65001, 936));
    EXPECT_EQ(ScratchDir::Read(out), "{\r\n  \"name\": \"" + kUtf8Char +
                                         "\",\r\n  \"n\": [\r\n    1,\r\n    2\r\n  ]\r\n}");
    // The parent directories do not exist, and SaveToFile reports that instead of creating them.
    EXPECT_FALSE(json.SaveToFile((dir / "no/such/dir.json").c_str(), TRUE, 936, 936));
}

TEST(Json, ParseFunctionsHandTheRootOver) {
    NoNodeLeft guard;
    // No CJson owns this tree. The caller holds the root and must release it, while a failed parse
    // gives null and leaves nothing to release.
    JsonNode* h = JsonParseText("{\"k\":[true]}", 936, 936);
    EXPECT_EQ(CompactText(h), "{\"k\": [true]}");
    JsonRelease(h);
    EXPECT_EQ(JsonParseText("{", 936, 936), nullptr);
    EXPECT_EQ(JsonParseText(nullptr, 936, 936), nullptr);
    // The length 1 ends the text before " trailing", which would otherwise follow a complete
    // value. A bare number is accepted as the root.
    h = JsonParseBuffer("7 trailing", 1, 936, 936);
    EXPECT_STREQ(JsonGetText(h, FALSE), "7");
    JsonRelease(h);
}

}  // namespace

// The texts below are read, written and read again by this reader and
// writer and by RapidJSON, and the values must agree everywhere.
namespace {

// A project text (GBK) in UTF-8, for comparison with RapidJSON's strings.
std::string Utf8Of(const char* psz, int nLen) {
    // Returns before the conversion, so clibAnsiToUtf8Ex is never asked to convert zero bytes.
    if (nLen == 0) return std::string();
    // Three output bytes for each input byte is enough room: a two-byte GBK character takes at
    // most 3 in UTF-8, and one ASCII byte takes 1.
    std::string out(static_cast<size_t>(3 * nLen + 1), '\0');
    int n = clibAnsiToUtf8Ex(psz, nLen, 936, out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Empty when the project's tree and RapidJSON's value hold the same values
// (names, order, types, texts); else where they part.
std::string Differ(JsonNode* h, const rapidjson::Value& v, const std::string& path = "$") {
    // Both trees are walked in step and the first difference ends the walk. The path grows on the
    // way down, so a wrong second element of "n" is reported as "$.n[1]: number".
    switch (JsonGetType(h)) {
        case JT_NULL:
            return v.IsNull() ? "" : path + ": null";
        case JT_BOOLEAN:
            return v.IsBool() && v.GetBool() == (JsonAsBool(h) != FALSE) ? "" : path + ": bool";
        case JT_NUMBER:
            // Numbers are compared by value as doubles, so 1 and 1.0 count as equal.
            return v.IsNumber() && v.GetDouble() == JsonAsDouble(h) ? "" : path + ": number";
        case JT_STRING:
            if (!v.IsString()) return path + ": not a string";
            if (Utf8Of(h->strText.Str(), h->strText.GetLength()) !=
                std::string(v.GetString(), v.GetStringLength()))
                return path + ": string " + v.GetString();
            return "";
        case JT_ARRAY: {
            // The counts must agree before the loop starts, since v[i] is indexed without another
            // check.
            if (!v.IsArray() || static_cast<int>(v.Size()) != JsonGetCount(h))
                return path + ": array";
            rapidjson::SizeType i = 0;
            // JsonGetNext moves pos on and leaves it null after the last child, so the loop header
            // advances only the RapidJSON index.
            for (TClibPosition pos = JsonGetFirstPos(h); pos != nullptr; ++i) {
                JsonNode* hChild = JsonGetNext(h, pos);
                std::string diff = Differ(hChild, v[i], path + "[" + std::to_string(i) + "]");
                // Released before the early return, so that a difference does not also leave a
                // node behind.
                JsonRelease(hChild);
                if (!diff.empty()) return diff;
            }
            return "";
        }
        case JT_OBJECT: {
            if (!v.IsObject() || static_cast<int>(v.MemberCount()) != JsonGetCount(h))
                return path + ": object";
            auto it = v.MemberBegin();
            for (TClibPosition pos = JsonGetFirstPos(h); pos != nullptr; ++it) {
                JsonNode* hChild = JsonGetNext(h, pos);
                std::string name = Utf8Of(hChild->strName.Str(), hChild->strName.GetLength());
                // Members are paired by position, so the same names in another order are a
                // difference. Values are compared only when the names agree.
                std::string diff = name != it->name.GetString()
                                       ? path + ": name " + it->name.GetString()
                                       : Differ(hChild, it->value, path + "." + name);
                JsonRelease(hChild);
                if (!diff.empty()) return diff;
            }
            return "";
        }
        default:
            return path + ": unknown type";
    }
}

// Asks for the bound first, then writes into a buffer of that size and trims it to the real
// length. The bound depends on the target page, so both calls must pass the same one.
std::string Save(CJson& json, UINT nTarget) {
    int nNeed = 0;
    if (!json.SaveToBuffer(TRUE, nullptr, 0, &nNeed, nTarget, 936)) return "<failed>";
    std::string out(static_cast<size_t>(nNeed), '\0');
    int nLength = 0;
    if (!json.SaveToBuffer(TRUE, out.data(), nNeed, &nLength, nTarget, 936)) return "<failed>";
    out.resize(static_cast<size_t>(nLength));
    return out;
}

struct Case {
    const char* pszName;
    std::string text;
    UINT nSource;
    std::string k;  // the GBK value of member "k"
};

// Some GBK characters end in byte 0x5C, the code of a backslash: U+6DFA is 9C 5C. Code that scans
// bytes instead of characters would see an escape there and swallow the closing quote. Characters
// that 936 lacks are expected as "?". Literals are split where a letter such as "a" follows a hex
// escape, which would otherwise take it in as another digit.
const Case kValueCases[] = {
    {"0x5C trail before a number", "{\"k\":\"\xE6\xB7\xBA\",\"n\":1}", 65001, "\x9C\x5C"},
    {"0x5C trail before a letter",
     "{\"k\":\"\xE6\xB7\xBA"
     "a\"}",
     65001,
     "\x9C\x5C"
     "a"},
    {"0x5C trail, then an escaped backslash and quote",
     "{\"k\":\"\xE6\xB7\xBA\\\\\\\"\",\"m\":\"\\\\\xE8\xAA\xA0\"}", 65001, "\x9C\x5C\\\""},
    {"0x5C trail in a name and an array",
     "{\"k\":\"\",\"\xE8\xAA\xA0\":[\"\xE9\x81\x8B\",\"\xE6\xB7\xBA\"]}", 65001, ""},
    {"0x5C trail as a \\u escape", "{\"k\":\"\\u6DFA\\u8AA0\"}", 65001, "\x9C\x5C\xD5\x5C"},
    {"GBK text with 0x5C trails", "{\"k\":\"\x9C\x5C\",\"n\":[\"\xD5\x5C\\n\"]}", 936, "\x9C\x5C"},
    {"control bytes", "{\"k\":\"x\\u0001y\\u001F\",\"t\":\"a\\tb\\r\\n\"}", 65001, "x\x01y\x1F"},
    {"characters below U+0100 that GBK holds",
     "{\"k\":\"caf\xC3\xA9 25\xC2\xB0"
     "C \xC2\xB1"
     "1 \xC3\x97 \xC2\xB7\"}",
     65001,
     "caf\xA8\xA6 25\xA1\xE3"
     "C \xA1\xC0"
     "1 \xA1\xC1 \xA1\xA4"},
    {"characters outside code page 936",
     "{\"k\":\"na\xC3\xAFve \xC3\xB1\",\"z\":\"\xF0\x9F\x98\x80\\ud83d\\ude00\xE2\x82\xAC\"}",
     65001, "na?ve ?"},
    {"mixed values", "[{\"k\":\"\xE4\xB8\xAD\",\"b\":true,\"n\":null,\"d\":-2.5},[]]", 65001, ""},
};

TEST(Json, TextsAgreeWithASecondJsonLibrary) {
    NoNodeLeft guard;
    for (const auto& c : kValueCases) {
        SCOPED_TRACE(c.pszName);
        CJson json;
        ASSERT_TRUE(
            json.LoadFromBuffer(c.text.data(), static_cast<int>(c.text.size()), c.nSource, 936));
        // The case with an array as its root has no member "k" to look up.
        if (JsonGetType(json.GetRoot()) == JT_OBJECT) {
            JsonNode* hK = JsonGetChild(json.GetRoot(), "k", FALSE);
            EXPECT_EQ(std::string(JsonGetText(hK, FALSE)), c.k);
            JsonRelease(hK);
        }

        // Written as UTF-8, it is JSON to RapidJSON, with the same values.
        std::string utf8 = Save(json, 65001);
        rapidjson::Document theirs;
        // Without this flag RapidJSON lets malformed UTF-8 inside strings pass.
        theirs.Parse<rapidjson::kParseValidateEncodingFlag>(utf8.c_str(), utf8.size());
        ASSERT_FALSE(theirs.HasParseError()) << utf8;
        // The comparison is with the saved text, not the source. A character lost on loading is
        // "?" on both sides and does not count as a difference.
        EXPECT_EQ(Differ(json.GetRoot(), theirs), "") << utf8;

        // RapidJSON's own text of those values reads back the same.
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        theirs.Accept(writer);
        CJson again;
        ASSERT_TRUE(
            again.LoadFromBuffer(out.GetString(), static_cast<int>(out.GetSize()), 65001, 936))
            << out.GetString();
        EXPECT_EQ(Differ(again.GetRoot(), theirs), "") << out.GetString();

        // And so does the GBK text this writer makes.
        std::string gbk = Save(json, 936);
        // Reading the GBK output back shows that 0x5C trail bytes survive the writer as well as
        // the reader.
        CJson fromGbk;
        ASSERT_TRUE(fromGbk.LoadFromBuffer(gbk.data(), static_cast<int>(gbk.size()), 936, 936))
            << gbk;
        EXPECT_EQ(Differ(fromGbk.GetRoot(), theirs), "") << gbk;
    }
}

TEST(Json, BrokenGbkNeverBreaksTheTextItIsWrittenInto) {
    NoNodeLeft guard;
    // A lead byte without its trail byte, before the closing quote and
    // before a line end (a raw one: behind a lead byte "\\" is a trail):
    // the save writes "?" for it and keeps the quote, the escape and the
    // member after it.
    const std::string text = "{\"k\":\"a\x81\",\"n\":\"\x81\n\",\"m\":\"\x81\\n\"}";
    CJson json;
    ASSERT_TRUE(json.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936));
    for (UINT nTarget : {65001u, 936u}) {
        std::string saved = Save(json, nTarget);
        // In "m" the bytes 81 5C form one character, so the "n" behind them is a plain letter and
        // not part of an escape. In "n" the raw line feed cannot be a trail byte and is written as
        // an escape after the "?".
        EXPECT_EQ(saved, nTarget == 936
                             ? "{\"k\": \"a?\",\"n\": \"?\\n\",\"m\": \"\x81\\n\"}"
                             : "{\"k\": \"a?\",\"n\": \"?\\n\",\"m\": \"\xE4\xB9\x97n\"}")
            << nTarget;
        rapidjson::Document theirs;
        // Encoding validation stays off here because the 936 output is not UTF-8. Only the JSON
        // structure is checked.
        theirs.Parse(saved.c_str(), saved.size());
        EXPECT_FALSE(theirs.HasParseError()) << saved;
    }
}

}  // namespace
