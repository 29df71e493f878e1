// The reader's rules, case by case: what loads (and as what) and what fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/json/Json.h"
#include "tests/data/json/JsonTestUtil.h"

namespace {

struct ReadCase {
    const char* pszText;
    const char* pszCompact;  // NULL: the text must fail to load
};

// The lenient reader's table.
const ReadCase kCases[] = {
    {"{}", "{}"},
    {"", nullptr},
    {" \t\r\n ", nullptr},
    {"[]", "[]"},
    {"[", nullptr},
    {"{\"a\":1,}", nullptr},  // trailing comma
    {"[1,]", nullptr},
    {"[1,,2]", "[1,null,2]"},                       // empty slot
    {"{\"a\":1 \"b\":2}", "{\"a\": 1,\"b\": 2}"},   // no comma
    {"{\"a\" 1}", "{\"a\": 1}"},                    // no colon
    {"[1 2]", "[2]"},                               // the second, named by the first
    {"{\"a\":abc}", "{\"a\": abc}"},                // a word is a number
    {"{'a':'b'}", "{\"a\": \"b\"}"},                // single quotes
    {"{\"a\":\"x\\\"y\"}", "{\"a\": \"x\\\"y\"}"},  // escaped quote kept
    {"{\"a\":\"xy}", nullptr},                      // unterminated string
    {"{\"a\":1e+5}", nullptr},                      // "+" cannot start a token
    {"{\"a\":1e5}", "{\"a\": 1e5}"},
    {"{\"a\":-0.5}", "{\"a\": -0.5}"},
    {"// c\n{}", nullptr},  // no comments
    {"{\"a\":1 /* c */}", nullptr},
    {"{\"a\":1}x", nullptr},  // text after the root
    {"{\"a\":1]", nullptr},   // mismatched bracket
    {"[{]}", nullptr},
    {"5", "5"},  // a scalar root
    {"\"s\"", "\"s\""},
    {" 5 ", "5"},
    {"5,", nullptr},
    {"5 6", nullptr},
    {"]", nullptr},
    {"{\"a\":1,\"b\":2,\"a\":3}", "{\"a\": 3,\"b\": 2}"},  // first place, last value
    {"{a:1,b:[x,y]}", "{\"a\": 1,\"b\": [x,y]}"},          // unquoted names and words
    {"{\"a\"}", "{\"a\": null}"},                          // a name alone
    {"{\"a\":_x}", nullptr},
    {"{\"a\":\"\\u554a\"}", "{\"a\": \"\xB0\xA1\"}"},  // \u to GBK
    {"{\"a\":\"\\ud83d\\ude00\"}", "{\"a\": \"?\"}"},  // a pair: one character GBK lacks
    {"{\"a\":\"\\q\"}", "{\"a\": \"?\"}"},             // unknown escape
    {"{\"a\":\"x\\", nullptr},                         // backslash at the end
    {"[\" pad \", {\" k \": \" v \"}]", "[\"pad\",{\"k\": \" v \"}]"},
    {"{\"a\":[1,{\"b\":[]}],\"c\":{}}", "{\"a\": [1,{\"b\": []}],\"c\": {}}"},
};

TEST(JsonReader, LenientTable) {
    NoNodeLeft guard;
    for (const auto& c : kCases) {
        CJson json;
        std::string text = c.pszText;
        BOOL bLoaded = json.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936);
        if (c.pszCompact == nullptr) {
            EXPECT_FALSE(bLoaded) << c.pszText;
            EXPECT_EQ(json.GetRoot(), nullptr) << c.pszText;
        } else {
            EXPECT_TRUE(bLoaded) << c.pszText;
            EXPECT_EQ(CompactText(json.GetRoot()), c.pszCompact) << c.pszText;
        }
    }
}

// A text to read and the compact text reading it must give.
struct Texts {
    std::string input;
    std::string expected;
};

struct Member {
    std::string name;  // as written (escapes included)
    std::string key;   // as read
    Texts value;
};

Member M(const std::string& name, Texts value) {
    return {name, name, std::move(value)};
}

Texts Scalar(int nValue) {
    return {std::to_string(nValue), std::to_string(nValue)};
}

// An object of the members in order; read, each name keeps the place of its
// first member and takes the value of its last.
Texts ObjectOf(const std::vector<Member>& members) {
    std::vector<std::pair<std::string, std::string>> kept;
    Texts texts{"{", "{"};
    for (const Member& m : members) {
        if (texts.input.size() > 1) texts.input += ',';
        texts.input += "\"" + m.name + "\":" + m.value.input;
        auto it = kept.begin();
        while (it != kept.end() && it->first != m.key)
            ++it;
        if (it != kept.end()) {
            it->second = m.value.expected;
        } else {
            kept.emplace_back(m.key, m.value.expected);
        }
    }
    for (size_t i = 0; i < kept.size(); ++i)
        texts.expected += (i != 0 ? ",\"" : "\"") + kept[i].first + "\": " + kept[i].second;
    texts.input += '}';
    texts.expected += '}';
    return texts;
}

// n distinct members "k0".., then repeats of the first, the last and the
// middle one, a new name, and the first and the last once more.
std::vector<Member> WithRepeats(int n, int nBase) {
    std::vector<Member> members;
    for (int i = 0; i < n; ++i)
        members.push_back(M("k" + std::to_string(i), Scalar(nBase + i)));
    for (int i : {0, n - 1, n / 2, -1, 0, n - 1}) {
        const std::string name = i < 0 ? "z" : "k" + std::to_string(i);
        members.push_back(M(name, Scalar(nBase + 1000 + static_cast<int>(members.size()))));
    }
    return members;
}

TEST(JsonReader, RepeatedNamesKeepTheFirstPlaceAndTheLastValue) {
    NoNodeLeft guard;
    std::vector<std::pair<std::string, Texts>> cases;
    // Around the size from which an object's names are looked up by hash.
    for (int n : {1, 2, 14, 15, 16, 17, 31, 40, 300})
        cases.emplace_back("n=" + std::to_string(n), ObjectOf(WithRepeats(n, 0)));
    // Names equal only once read: an escape, and the empty name.
    std::vector<Member> escaped = WithRepeats(20, 0);
    escaped.push_back({"k\\u0033", "k3", Scalar(-3)});
    escaped.push_back(M("", Scalar(-4)));
    escaped.push_back(M("", Scalar(-5)));
    cases.emplace_back("escapes", ObjectOf(escaped));
    // Distinct names of one hash (FNV-1a), in a small object and a large one.
    for (int n : {0, 20}) {
        std::vector<Member> colliding = WithRepeats(n, 0);
        for (const char* psz :
             {"costarring", "liquid", "liquid", "costarring", "zinke", "altarage"})
            colliding.push_back(M(psz, Scalar(static_cast<int>(colliding.size()))));
        cases.emplace_back("one hash, n=" + std::to_string(n), ObjectOf(colliding));
    }
    // Nested objects: each has names of its own, the same as its parent's.
    std::vector<Member> nested = WithRepeats(20, 0);
    nested[5].value = ObjectOf(WithRepeats(30, 100));
    nested.push_back(M("k7", ObjectOf(WithRepeats(3, 200))));
    nested.push_back(M("k7", ObjectOf(WithRepeats(25, 300))));
    nested.push_back(M("k5", Scalar(-6)));  // a large object replaced by a number
    const Texts inner = ObjectOf(WithRepeats(18, 400));
    nested.push_back(M("list", {"[" + inner.input + "," + inner.input + "]",
                                "[" + inner.expected + "," + inner.expected + "]"}));
    cases.emplace_back("nested", ObjectOf(nested));

    for (const auto& [label, texts] : cases) {
        CJson json;
        ASSERT_TRUE(
            json.LoadFromBuffer(texts.input.data(), static_cast<int>(texts.input.size()), 936, 936))
            << label;
        EXPECT_EQ(CompactText(json.GetRoot()), texts.expected) << label;
        // A deep copy rebuilds the members the same way.
        JsonNode* hCopy = JsonDuplicate(json.GetRoot());
        EXPECT_EQ(CompactText(hCopy), texts.expected) << label;
        JsonRelease(hCopy);
    }
}

// Equal words, short numbers and short strings read share their text:
// changing one value leaves the others as read.
TEST(JsonReader, EqualValuesReadStayApart) {
    NoNodeLeft guard;
    CJson json;
    const char kText[] =
        "{\"a\":1,\"b\":1,\"c\":true,\"d\":true,\"e\":[1,1],\"f\":\"x\",\"g\":\"x\"}";
    ASSERT_TRUE(json.LoadFromBuffer(kText, sizeof(kText) - 1, 936, 936));
    for (const char* pszName : {"a", "c", "f"}) {
        JsonNode* h = JsonGetChild(json.GetRoot(), pszName, FALSE);
        JsonSetText(h, "20");
        JsonRelease(h);
    }
    // So do equal values of two documents.
    CJson other;
    ASSERT_TRUE(other.LoadFromBuffer(kText, sizeof(kText) - 1, 936, 936));
    for (const char* pszName : {"b", "g"}) {
        JsonNode* h = JsonGetChild(other.GetRoot(), pszName, FALSE);
        JsonSetText(h, "7");
        JsonRelease(h);
    }
    EXPECT_EQ(CompactText(other.GetRoot()),
              "{\"a\": 1,\"b\": 7,\"c\": true,\"d\": true,\"e\": [1,1],\"f\": \"x\",\"g\": \"7\"}");
    JsonNode* hList = JsonGetChild(json.GetRoot(), "e", FALSE);
    JsonNode* hFirst = JsonGetChildAt(hList, 0, FALSE);
    JsonSetText(hFirst, "3");
    EXPECT_EQ(CompactText(json.GetRoot()),
              "{\"a\": 20,\"b\": 1,\"c\": 20,\"d\": true,\"e\": [3,1],\"f\": \"20\",\"g\": \"x\"}");
    JsonRelease(hFirst);
    JsonRelease(hList);
}

TEST(JsonReader, TypesOfWords) {
    NoNodeLeft guard;
    CJson json;
    const char kText[] =
        "{\"t\":TRUE,\"n\":Null,\"f\":false,\"w\":abc,\"s\":\"true\",\"e\":[null,7]}";
    ASSERT_TRUE(json.LoadFromBuffer(kText, sizeof(kText) - 1, 936, 936));
    const struct {
        const char* pszName;
        int nType;
        const char* pszText;
    } kExpected[] = {{"t", JT_BOOLEAN, "TRUE"},  {"n", JT_NULL, "<null>"},
                     {"f", JT_BOOLEAN, "false"}, {"w", JT_NUMBER, "abc"},
                     {"s", JT_STRING, "true"},   {"e", JT_ARRAY, "[null,7]"}};
    for (const auto& e : kExpected) {
        JsonNode* h = JsonGetChild(json.GetRoot(), e.pszName, FALSE);
        EXPECT_EQ(JsonGetType(h), e.nType) << e.pszName;
        EXPECT_STREQ(JsonGetText(h, FALSE), e.pszText) << e.pszName;
        JsonRelease(h);
    }
    // Writing the words back keeps them as they were read.
    EXPECT_EQ(CompactText(json.GetRoot()),
              "{\"t\": TRUE,\"n\": null,\"f\": false,\"w\": abc,\"s\": \"true\",\"e\": [null,7]}");
}

TEST(JsonReader, NestingDeeperThanTheLimitFails) {
    NoNodeLeft guard;
    for (int nDepth : {JSON_MAX_DEPTH, JSON_MAX_DEPTH + 1, 100000}) {
        std::string text = std::string(nDepth, '[') + std::string(nDepth, ']');
        CJson json;
        EXPECT_EQ(json.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936),
                  nDepth <= JSON_MAX_DEPTH)
            << nDepth;
        if (json.GetRoot() != nullptr) {
            EXPECT_EQ(CompactText(json.GetRoot()), text);
        }
    }
}

TEST(JsonReader, ParseTextCutsStringsInPlaceAndNeedsAnEmptyDocument) {
    NoNodeLeft guard;
    char szText[] = "{\"a\":\"b\"}";
    CJson json;
    ASSERT_TRUE(json.ParseText(szText));
    EXPECT_EQ(szText[3], '\0');  // the closing quote of "a"
    EXPECT_EQ(szText[7], '\0');  // and of "b"
    char szMore[] = "{}";
    EXPECT_FALSE(json.ParseText(szMore));
    EXPECT_FALSE(json.ParseText(nullptr));
}

}  // namespace
