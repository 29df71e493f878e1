#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/json/JsonNode.h"
#include "tests/data/json/JsonTestUtil.h"

namespace {

// {"a": 1, "b": ["x"]}
JsonNode* MakeExample() {
    JsonNode* hRoot = JsonCreateChild(nullptr, nullptr, JT_OBJECT);
    JsonNode* hA = JsonCreateChild(hRoot, "a", JT_NUMBER);
    JsonSetText(hA, "1");
    JsonNode* hB = JsonCreateChild(hRoot, "b", JT_ARRAY);
    JsonNode* hX = JsonCreateString("x");
    JsonAppendChild(hB, hX);
    for (JsonNode* h : {hA, hB, hX})
        JsonRelease(h);
    return hRoot;
}

TEST(JsonWriter, CompactAndPrettyLayouts) {
    NoNodeLeft guard;
    JsonNode* hRoot = MakeExample();
    EXPECT_EQ(CompactText(hRoot), "{\"a\": 1,\"b\": [\"x\"]}");
    EXPECT_EQ(PrettyText(hRoot),
              "{\r\n"
              "  \"a\": 1,\r\n"
              "  \"b\": [\r\n"
              "    \"x\"\r\n"
              "  ]\r\n"
              "}");
    JsonNode* hEmpty = JsonCreateChild(nullptr, nullptr, JT_OBJECT);
    EXPECT_EQ(CompactText(hEmpty), "{}");
    EXPECT_EQ(PrettyText(hEmpty), "{\r\n}");
    EXPECT_EQ(CompactText(nullptr), "null");
    JsonRelease(hEmpty);
    JsonRelease(hRoot);
}

TEST(JsonWriter, EscapesStringsAndNamesButNotScalars) {
    NoNodeLeft guard;
    JsonNode* hRoot = JsonCreateChild(nullptr, nullptr, JT_OBJECT);
    JsonNode* h = JsonCreateChild(hRoot, "q\"/", JT_STRING);
    JsonSetText(h, "a\\b\tc\r\n\b\f/\"\xB0\xA1");
    JsonRelease(h);
    h = JsonCreateChild(hRoot, "n", JT_NUMBER);
    JsonSetText(h, "1e5\"");  // a stored text is written as it stands
    JsonRelease(h);
    EXPECT_EQ(CompactText(hRoot),
              "{\"q\\\"\\/\": \"a\\\\b\\tc\\r\\n\\b\\f\\/\\\"\xB0\xA1\",\"n\": 1e5\"}");
    JsonRelease(hRoot);
}

TEST(JsonWriter, MeasuresAnUpperBoundAndStopsWhenFull) {
    NoNodeLeft guard;
    JsonNode* hRoot = MakeExample();
    // Compact: { 1, "a": 1+4+1+1+1, 1 -> 4, "," 1, "b": 8, [ 1, "x" 1+4+1, ] 1, } 1.
    int nMeasured = 0;
    ASSERT_TRUE(JsonWriteValue(hRoot, 0, TRUE, nullptr, 0, &nMeasured));
    EXPECT_EQ(nMeasured, 1 + 8 + 4 + 1 + 8 + 1 + 6 + 1 + 1);
    int nPretty = 0;
    ASSERT_TRUE(JsonWriteValue(hRoot, 0, FALSE, nullptr, 0, &nPretty));
    EXPECT_GE(nPretty, static_cast<int>(PrettyText(hRoot).size()));

    // Measuring adds to the position it is given; null counts 16.
    int nPos = 10;
    ASSERT_TRUE(JsonWriteValue(nullptr, 0, TRUE, nullptr, 0, &nPos));
    EXPECT_EQ(nPos, 26);

    std::string compact = CompactText(hRoot);
    for (size_t nSize = 0; nSize < compact.size(); ++nSize) {
        std::string buf(nSize + 1, '#');
        int nWritten = 0;
        EXPECT_FALSE(JsonWriteValue(hRoot, 0, TRUE, &buf[0], static_cast<int>(nSize), &nWritten));
        EXPECT_LE(nWritten, static_cast<int>(nSize));
        EXPECT_EQ(buf.substr(0, nWritten), compact.substr(0, nWritten));
        EXPECT_EQ(buf[nSize], '#');
    }
    std::string buf(compact.size(), '#');
    int nWritten = 0;
    EXPECT_TRUE(JsonWriteValue(hRoot, 0, TRUE, &buf[0], static_cast<int>(buf.size()), &nWritten));
    EXPECT_EQ(buf, compact);
    JsonRelease(hRoot);
}

// The pretty form on one line is the pretty form without its CR LF; a
// buffer too small for it, whatever its size, holds a start of that text
// and nothing past its size.
TEST(JsonWriter, PrettyOnOneLineIsThePrettyFormWithoutLineEnds) {
    NoNodeLeft guard;
    JsonNode* hRoot = MakeExample();
    JsonNode* hB = JsonGetChild(hRoot, "b", FALSE);
    JsonNode* h = JsonCreateChild(hB, nullptr, JT_STRING);
    JsonSetText(h,
                "q\"\r\n/\x01"
                "end");  // escapes in a string keep their letters
    JsonRelease(h);
    h = JsonCreateChild(hB, nullptr, JT_OBJECT);
    JsonRelease(h);
    JsonRelease(hB);
    std::string pretty = PrettyText(hRoot);
    std::string line;
    for (char c : pretty) {
        if (c != '\r' && c != '\n') line += c;
    }
    EXPECT_EQ(line,
              "{  \"a\": 1,  \"b\": [    \"x\",    \"q\\\"\\r\\n\\/\\u0001end\",    {    }  ]}");
    for (UINT nCodePage : {65001u, 936u}) {
        SCOPED_TRACE(nCodePage);
        int nMeasured = 0;
        ASSERT_TRUE(JsonWriteValueLayout(hRoot, 0, JSON_LAYOUT_PRETTY_ONE_LINE, nullptr, 0,
                                         &nMeasured, nCodePage));
        EXPECT_GE(nMeasured, static_cast<int>(line.size()));
        for (size_t nSize = 0; nSize <= line.size(); ++nSize) {
            std::string buf(nSize + 1, '#');
            int nWritten = 0;
            BOOL bOk = JsonWriteValueLayout(hRoot, 0, JSON_LAYOUT_PRETTY_ONE_LINE, &buf[0],
                                            static_cast<int>(nSize), &nWritten, nCodePage);
            EXPECT_EQ(bOk != FALSE, nSize == line.size()) << nSize;
            EXPECT_LE(nWritten, static_cast<int>(nSize));
            EXPECT_EQ(buf.substr(0, nWritten), line.substr(0, nWritten)) << nSize;
            EXPECT_EQ(buf[nSize], '#');
        }
    }
    // Written after what the buffer already holds, at the position given.
    std::string buf = "ab" + std::string(line.size(), '#');
    int nPos = 2;
    ASSERT_TRUE(JsonWriteValueLayout(hRoot, 0, JSON_LAYOUT_PRETTY_ONE_LINE, &buf[0],
                                     static_cast<int>(buf.size()), &nPos, 65001));
    EXPECT_EQ(buf, "ab" + line);
    EXPECT_EQ(nPos, static_cast<int>(buf.size()));
    nPos = 0;
    EXPECT_FALSE(JsonWriteValueLayout(hRoot, 0, 3, nullptr, 0, &nPos, 65001));
    JsonRelease(hRoot);
}

TEST(JsonWriter, NestingIsCappedAtTheMaximumDepth) {
    NoNodeLeft guard;
    JsonNode* hRoot = JsonCreateChild(nullptr, nullptr, JT_ARRAY);
    JsonNode* h = hRoot;
    for (int i = 1; i < JSON_MAX_DEPTH; ++i) {
        JsonNode* hChild = JsonCreateChild(h, nullptr, JT_ARRAY);
        if (h != hRoot) JsonRelease(h);
        h = hChild;
    }
    std::string text = CompactText(hRoot);
    EXPECT_EQ(text, std::string(JSON_MAX_DEPTH, '[') + std::string(JSON_MAX_DEPTH, ']'));
    JsonNode* hDeeper = JsonCreateChild(h, nullptr, JT_ARRAY);
    EXPECT_EQ(CompactText(hRoot), "");
    // A tree that holds itself is refused the same way, not followed forever.
    JsonNode* hLoop = JsonCreateChild(nullptr, nullptr, JT_ARRAY);
    JsonNode* hInner = JsonCreateChild(hLoop, nullptr, JT_ARRAY);
    JsonAppendChild(hInner, hLoop);
    EXPECT_EQ(CompactText(hLoop), "");
    // Break the loop again so that both go.
    JsonSetType(hInner, JT_NULL);
    for (JsonNode* hNode : {hDeeper, h, hRoot, hInner, hLoop})
        JsonRelease(hNode);
}

}  // namespace

namespace {

TEST(JsonWriter, ControlBytesAndGbkCharactersKeepTheTextJson) {
    NoNodeLeft guard;
    JsonNode* hRoot = JsonCreateChild(nullptr, nullptr, JT_ARRAY);
    JsonNode* h = JsonCreateChild(hRoot, nullptr, JT_STRING);
    // 淺 (9C 5C), a control byte, and a lead byte that starts no character.
    JsonSetText(h, "\x9C\x5C\x01\x81");
    JsonRelease(h);
    EXPECT_EQ(CompactText(hRoot), "[\"\x9C\x5C\\u0001?\"]");
    TClibStr str;
    ASSERT_TRUE(JsonToTextEx(hRoot, TRUE, str, 65001));  // as UTF-8: byte by byte
    EXPECT_EQ(std::string(str.Str(), str.GetLength()), "[\"\x9C\\\\\\u0001\x81\"]");

    // Measuring stays an upper bound with six bytes per control byte.
    JsonNode* hControls = JsonCreateChild(hRoot, nullptr, JT_STRING);
    JsonSetText(hControls, std::string(100, '\x02').c_str());
    JsonRelease(hControls);
    int nMeasured = 0;
    ASSERT_TRUE(JsonWriteValue(hRoot, 0, TRUE, nullptr, 0, &nMeasured));
    EXPECT_GE(nMeasured, static_cast<int>(CompactText(hRoot).size()));
    EXPECT_EQ(CompactText(hRoot).size(), 16u + 600u);
    JsonRelease(hRoot);
}

}  // namespace

namespace {

// The texts of a string array written from views, against the same array
// of string nodes, in every layout and both code pages: texts of every
// length up to past two words with each byte the word-at-a-time copy must
// tell apart at each place, and a view whose text goes on beyond it.
TEST(JsonWriter, TextsAreWrittenAsStringNodes) {
    NoNodeLeft guard;
    const char kBytes[] = {'\x01', '\x1F', ' ',  '!', '"',    '#',    '.',    '/',
                           '0',    '[',    '\\', ']', '\x7F', '\x80', '\x9C', '\xFF'};
    std::vector<std::string> texts;
    for (int n = 0; n <= 19; ++n) {
        std::string base;
        for (int i = 0; i < n; ++i)
            base += static_cast<char>('a' + i);
        texts.push_back(base);
        for (int at = 0; at < n; ++at) {
            for (char c : kBytes) {
                std::string text = base;
                text[static_cast<size_t>(at)] = c;
                texts.push_back(text);
            }
        }
    }
    const std::string kAfter = "a\"b/c\\d";
    std::string stored = kAfter + "\"tail";  // the view ends before the quote
    for (UINT nCodePage : {65001u, 936u}) {
        for (int nLayout : {JSON_LAYOUT_COMPACT, JSON_LAYOUT_PRETTY, JSON_LAYOUT_PRETTY_ONE_LINE}) {
            SCOPED_TRACE(testing::Message() << nCodePage << " " << nLayout);
            for (size_t nFrom = 0; nFrom < texts.size(); nFrom += 7) {
                size_t nTo = std::min(texts.size(), nFrom + 7);
                JsonNode* hArray = JsonCreateChild(nullptr, nullptr, JT_ARRAY);
                std::vector<JsonTextView> views;
                for (size_t i = nFrom; i < nTo; ++i) {
                    JsonNode* h = JsonCreateString(texts[i].c_str());
                    JsonAppendChild(hArray, h);
                    JsonRelease(h);
                    views.push_back({texts[i].data(), static_cast<int>(texts[i].size())});
                }
                JsonNode* h = JsonCreateString(kAfter.c_str());
                JsonAppendChild(hArray, h);
                JsonRelease(h);
                views.push_back({stored.data(), static_cast<int>(kAfter.size())});

                std::string expected(4096, '#');
                int nExpected = 3;
                ASSERT_TRUE(JsonWriteValueLayout(hArray, 1, nLayout, &expected[0], 4096, &nExpected,
                                                 nCodePage));
                expected.resize(static_cast<size_t>(nExpected));
                std::string written(4096, '#');
                int nWritten = 3;
                ASSERT_TRUE(JsonWriteTextsLayout(views.data(), static_cast<int>(views.size()), 1,
                                                 nLayout, &written[0], 4096, &nWritten, nCodePage));
                written.resize(static_cast<size_t>(nWritten));
                EXPECT_EQ(written, expected) << nFrom;
                int nMeasured = 3;
                ASSERT_TRUE(JsonWriteTextsLayout(views.data(), static_cast<int>(views.size()), 1,
                                                 nLayout, nullptr, 0, &nMeasured, nCodePage));
                EXPECT_GE(nMeasured, nWritten);
                JsonRelease(hArray);
            }
        }
    }
}

// A buffer too small stops the texts where it stops the nodes.
TEST(JsonWriter, TextsStopWhereTheBufferEnds) {
    NoNodeLeft guard;
    const std::string texts[] = {"ab", "c\"d", "", "\xE4\xB8\xAD"};
    JsonNode* hArray = JsonCreateChild(nullptr, nullptr, JT_ARRAY);
    std::vector<JsonTextView> views;
    for (const std::string& text : texts) {
        JsonNode* h = JsonCreateString(text.c_str());
        JsonAppendChild(hArray, h);
        JsonRelease(h);
        views.push_back({text.data(), static_cast<int>(text.size())});
    }
    std::string full(256, '#');
    int nFull = 0;
    ASSERT_TRUE(
        JsonWriteValueLayout(hArray, 0, JSON_LAYOUT_PRETTY_ONE_LINE, &full[0], 256, &nFull, 65001));
    for (int nSize = 0; nSize <= nFull; ++nSize) {
        std::string nodes(static_cast<size_t>(nSize) + 1, '#');
        std::string written = nodes;
        int nNodes = 0;
        int nWritten = 0;
        BOOL bNodes = JsonWriteValueLayout(hArray, 0, JSON_LAYOUT_PRETTY_ONE_LINE, &nodes[0], nSize,
                                           &nNodes, 65001);
        BOOL bTexts = JsonWriteTextsLayout(views.data(), 4, 0, JSON_LAYOUT_PRETTY_ONE_LINE,
                                           &written[0], nSize, &nWritten, 65001);
        EXPECT_EQ(bTexts, bNodes) << nSize;
        EXPECT_EQ(nWritten, nNodes) << nSize;
        EXPECT_EQ(written.substr(0, static_cast<size_t>(nWritten)),
                  nodes.substr(0, static_cast<size_t>(nNodes)))
            << nSize;
        EXPECT_EQ(written[static_cast<size_t>(nSize)], '#');
    }
    int nPos = 0;
    EXPECT_FALSE(JsonWriteTextsLayout(views.data(), 4, JSON_MAX_DEPTH, JSON_LAYOUT_COMPACT, nullptr,
                                      0, &nPos, 65001));
    EXPECT_FALSE(
        JsonWriteTextsLayout(nullptr, 1, 0, JSON_LAYOUT_COMPACT, nullptr, 0, &nPos, 65001));
    EXPECT_FALSE(JsonWriteTextsLayout(views.data(), 4, 0, 3, nullptr, 0, &nPos, 65001));
    JsonRelease(hArray);
}

}  // namespace
