#include "data/json/JsonNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/json/JsonTestUtil.h"
#include "tests/support/VerifyCapture.h"

namespace {

// An object {"a": 1, "k": "x", "z": true} made through the handle functions.
JsonNode* MakeSample() {
    JsonNode* hRoot = JsonCreateChild(nullptr, nullptr, JT_OBJECT);
    JsonNode* h = JsonCreateInt(1);
    JsonSetChild(hRoot, "a", h);
    JsonRelease(h);
    h = JsonCreateString("x");
    JsonSetChild(hRoot, "k", h);
    JsonRelease(h);
    h = JsonCreateBool(TRUE);
    JsonSetChild(hRoot, "z", h);
    JsonRelease(h);
    return hRoot;
}

TEST(JsonNode, NullHandleReadsAsNull) {
    EXPECT_EQ(JsonGetType(nullptr), JT_NULL);
    EXPECT_EQ(JsonGetType(nullptr), 1);
    EXPECT_STREQ(JsonGetText(nullptr, FALSE), "");
    EXPECT_STREQ(JsonGetKey(nullptr), "");
    EXPECT_EQ(JsonGetCount(nullptr), 0);
    EXPECT_EQ(JsonGetFlags(nullptr), 0);
    EXPECT_FALSE(JsonAsBool(nullptr));
    EXPECT_EQ(JsonAsInteger(nullptr), 0);
    EXPECT_EQ(JsonGetChild(nullptr, "a", TRUE), nullptr);
    EXPECT_FALSE(JsonAppendChild(nullptr, nullptr));
    EXPECT_TRUE(JsonAssign(nullptr, nullptr));  // the target is the source
    JsonNode* hOne = JsonCreateInt(1);
    EXPECT_FALSE(JsonAssign(nullptr, hOne));
    JsonRelease(hOne);
    TClibStr str("old");
    EXPECT_FALSE(JsonGetTextInto(nullptr, str));
    EXPECT_STREQ(JsonToJsonText(str, nullptr).Str(), "");
    JsonRelease(nullptr);
    JsonReleaseAndClear(nullptr);
}

TEST(JsonNode, TextsOfNullAndScalars) {
    NoNodeLeft guard;
    JsonNode* h = JsonCreateChild(nullptr, "n", JT_NULL);
    EXPECT_STREQ(JsonGetText(h, FALSE), "<null>");
    EXPECT_STREQ(JsonGetText(h, TRUE), "");
    EXPECT_STREQ(JsonGetKey(h), "n");
    JsonReleaseAndClear(&h);
    EXPECT_EQ(h, nullptr);

    struct {
        JsonNode* h;
        const char* pszText;
        int nType;
    } cases[] = {
        {JsonCreateInt(-42), "-42", JT_NUMBER},
        {JsonCreateUInt(4000000000u), "4000000000", JT_NUMBER},
        {JsonCreateInt64(-9000000000LL), "-9000000000", JT_NUMBER},
        {JsonCreateUInt64(18000000000000000000ULL), "18000000000000000000", JT_NUMBER},
        {JsonCreateDouble(3.14159, 2), "3.14", JT_NUMBER},
        {JsonCreateBool(FALSE), "false", JT_BOOLEAN},
        {JsonCreateString("s"), "s", JT_STRING},
        {JsonCreateStringN("ab\0cd", 5), "ab", JT_STRING},
    };
    for (auto& c : cases) {
        EXPECT_EQ(JsonGetType(c.h), c.nType) << c.pszText;
        EXPECT_STREQ(JsonGetText(c.h, FALSE), c.pszText);
        JsonRelease(c.h);
    }
}

TEST(JsonNode, AsBoolAsIntegerAsDouble) {
    NoNodeLeft guard;
    const struct {
        const char* pszText;
        BOOL bValue;
    } kBools[] = {{"TRUE", TRUE}, {"true", TRUE}, {"1", TRUE},    {"12", TRUE},
                  {"0", FALSE},   {"-1", FALSE},  {"yes", FALSE}, {"", FALSE}};
    for (const auto& c : kBools) {
        JsonNode* h = JsonCreateString(c.pszText);
        EXPECT_EQ(JsonAsBool(h), c.bValue) << c.pszText;
        JsonRelease(h);
    }
    JsonNode* h = JsonCreateString("12abc");
    EXPECT_EQ(JsonAsInteger(h), 12);
    JsonSetText(h, "-2.5e1");
    EXPECT_DOUBLE_EQ(JsonAsDouble(h), -25.0);
    EXPECT_EQ(JsonAsInteger(h), -2);
    JsonRelease(h);
    JsonNode* hObject = MakeSample();
    EXPECT_EQ(JsonAsInteger(hObject), 0);
    JsonRelease(hObject);
}

// JsonAsDouble reads every text as strtod does, to the last bit: plain
// numbers on its quick roads (exact digits and power of ten, or the
// general reader), and everything else (blanks, signs, hex, words,
// overflow) as strtod itself.
TEST(JsonNode, AsDoubleMatchesStrtodBitForBit) {
    NoNodeLeft guard;
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "10.000000",
                                      "9300000",
                                      "0.1",
                                      "0.3",
                                      "-2.5e1",
                                      "1e22",
                                      "1e23",
                                      "1e-22",
                                      "1e-23",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "18446744073709551615",
                                      "123456789012345678901234567890",
                                      "0.000000000000000000000000000001",
                                      "1.7976931348623157e308",
                                      "1e309",
                                      "-1e309",
                                      "4.9e-324",
                                      "1e-400",
                                      "2.2250738585072011e-308",
                                      "1E5",
                                      "1e+5",
                                      "1.5E-3",
                                      "00012",
                                      "0.0000000000000000000001",
                                      "1.",
                                      ".5",
                                      "+1",
                                      " 1",
                                      "1 ",
                                      "1e",
                                      "1e+",
                                      "-",
                                      "",
                                      "0x1p3",
                                      "inf",
                                      "-nan",
                                      "1,5",
                                      "12abc",
                                      "1e99999999999",
                                      "0e99999999999",
                                      "100000000000000000000000",
                                      "3.14159265358979323846264338327950288"};
    uint64_t nSeed = 88172645463325252ull;
    auto next = [&nSeed] {
        nSeed ^= nSeed << 13;
        nSeed ^= nSeed >> 7;
        nSeed ^= nSeed << 17;
        return nSeed;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string text = next() % 4 == 0 ? "-" : "";
        const int nInt = 1 + static_cast<int>(next() % 18);
        for (int k = 0; k < nInt; ++k)
            text += static_cast<char>('0' + next() % 10);
        if (next() % 2 == 0) {
            text += '.';
            const int nFrac = 1 + static_cast<int>(next() % 18);
            for (int k = 0; k < nFrac; ++k)
                text += static_cast<char>('0' + next() % 10);
        }
        if (next() % 3 == 0) text += "e" + std::to_string(static_cast<int>(next() % 80) - 40);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        JsonNode* h = JsonCreateStringN(text.data(), static_cast<int>(text.size()));
        const double fWant = std::strtod(text.c_str(), nullptr);
        const double fGot = JsonAsDouble(h);
        EXPECT_EQ(std::memcmp(&fWant, &fGot, sizeof fGot), 0) << text;
        JsonRelease(h);
    }
}

TEST(JsonNode, ReadingNeverInsertsWritingCreatesThePath) {
    NoNodeLeft guard;
    JsonNode* hRoot = JsonCreateChild(nullptr, nullptr, JT_OBJECT);
    EXPECT_EQ(JsonGetChild(hRoot, "missing", FALSE), nullptr);
    EXPECT_EQ(JsonGetCount(hRoot), 0);

    JsonNode* hA = JsonGetChild(hRoot, "a", TRUE);
    ASSERT_NE(hA, nullptr);
    EXPECT_EQ(JsonGetType(hA), JT_NULL);
    EXPECT_EQ(JsonGetFlags(hA), JT_FLAG_PENDING);
    EXPECT_EQ(JsonGetCount(hRoot), 0);
    // Asking a pending node for a child makes it an object; it stays pending.
    JsonNode* hB = JsonGetChild(hA, "b", TRUE);
    EXPECT_EQ(JsonGetType(hA), JT_OBJECT);
    EXPECT_EQ(JsonGetFlags(hA), JT_FLAG_PENDING);
    EXPECT_EQ(JsonGetCount(hRoot), 0);

    JsonNode* hFive = JsonCreateInt(5);
    EXPECT_TRUE(JsonAssign(hB, hFive));
    EXPECT_EQ(CompactText(hRoot), "{\"a\": {\"b\": 5}}");
    EXPECT_EQ(JsonGetFlags(hA), 0);
    EXPECT_EQ(JsonGetFlags(hB), 0);
    JsonRelease(hFive);
    JsonRelease(hB);
    JsonRelease(hA);

    // Nothing assigned: releasing the pending nodes leaves the tree as it was.
    JsonNode* hC = JsonGetChild(hRoot, "c", TRUE);
    JsonNode* hD = JsonGetChild(hC, "d", TRUE);
    JsonRelease(hD);
    JsonRelease(hC);
    EXPECT_EQ(CompactText(hRoot), "{\"a\": {\"b\": 5}}");
    JsonRelease(hRoot);
}

TEST(JsonNode, PendingParentsSurviveTheirCallersRelease) {
    NoNodeLeft guard;
    JsonNode* hRoot = JsonCreateChild(nullptr, nullptr, JT_OBJECT);
    JsonNode* hA = JsonGetChild(hRoot, "a", TRUE);
    JsonNode* hB = JsonGetChild(hA, "b", TRUE);
    JsonNode* hC = JsonGetChildAt(hB, 1, TRUE);  // b becomes an array
    JsonRelease(hA);
    JsonRelease(hB);  // only the pending chain holds a and b now
    JsonNode* hText = JsonCreateString("t");
    EXPECT_TRUE(JsonAssign(hC, hText));
    EXPECT_EQ(CompactText(hRoot), "{\"a\": {\"b\": [null,\"t\"]}}");
    JsonRelease(hText);
    JsonRelease(hC);
    JsonRelease(hRoot);
}

TEST(JsonNode, AssigningThroughAnArrayIndexFillsTheGap) {
    NoNodeLeft guard;
    JsonNode* hArray = JsonCreateChild(nullptr, nullptr, JT_ARRAY);
    JsonNode* h = JsonGetChildAt(hArray, 3, TRUE);
    EXPECT_EQ(JsonGetCount(hArray), 0);
    JsonNode* hText = JsonCreateString("s");
    EXPECT_TRUE(JsonAssign(h, hText));
    EXPECT_EQ(JsonGetCount(hArray), 4);
    EXPECT_EQ(CompactText(hArray), "[null,null,null,\"s\"]");
    JsonRelease(h);

    // An index inside the array replaces the element there.
    EXPECT_TRUE(JsonSetChildAt(hArray, 1, hText));
    EXPECT_EQ(CompactText(hArray), "[null,\"s\",null,\"s\"]");
    // A negative index cannot be placed.
    h = JsonGetChildAt(hArray, -1, TRUE);
    EXPECT_FALSE(JsonAssign(h, hText));
    JsonRelease(h);
    EXPECT_EQ(JsonGetCount(hArray), 4);
    JsonRelease(hText);
    JsonRelease(hArray);
}

TEST(JsonNode, SetChildKeepsAMembersPlace) {
    NoNodeLeft guard;
    JsonNode* hRoot = MakeSample();
    JsonNode* h = JsonCreateInt(7);
    EXPECT_TRUE(JsonSetChild(hRoot, "k", h));
    EXPECT_EQ(CompactText(hRoot), "{\"a\": 1,\"k\": 7,\"z\": true}");
    // Appending a node named like a member replaces it in its place, too.
    JsonNode* hNamed = JsonCreateChild(nullptr, "a", JT_STRING);
    JsonSetText(hNamed, "new");
    EXPECT_TRUE(JsonAppendChild(hRoot, hNamed));
    EXPECT_EQ(CompactText(hRoot), "{\"a\": \"new\",\"k\": 7,\"z\": true}");
    EXPECT_FALSE(JsonAppendChild(hRoot, hRoot));
    EXPECT_FALSE(JsonAppendChild(h, hNamed));  // not a container
    JsonRelease(hNamed);
    JsonRelease(h);
    JsonRelease(hRoot);
}

TEST(JsonNode, WalksAndFindsChildren) {
    NoNodeLeft guard;
    JsonNode* hArray = JsonCreateChild(nullptr, nullptr, JT_ARRAY);
    for (int i = 0; i < 3; ++i) {
        JsonNode* h = JsonCreateChild(hArray, i == 1 ? "named" : nullptr, JT_NUMBER);
        JsonSetText(h, std::to_string(i).c_str());
        JsonRelease(h);
    }
    std::vector<uintptr_t> positions;
    std::string texts;
    for (TClibPosition pos = JsonGetFirstPos(hArray); pos != nullptr;) {
        JsonNode* h = JsonGetNext(hArray, pos);
        texts += JsonGetText(h, FALSE);
        positions.push_back(reinterpret_cast<uintptr_t>(pos));
        JsonRelease(h);
    }
    EXPECT_EQ(texts, "012");
    EXPECT_EQ(positions, (std::vector<uintptr_t>{2, 3, 0}));
    TClibPosition posBad = reinterpret_cast<TClibPosition>(9);
    EXPECT_EQ(JsonGetNext(hArray, posBad), nullptr);
    EXPECT_EQ(posBad, nullptr);

    // An array element found by its name; an object member by position.
    JsonNode* h = JsonGetChild(hArray, "named", FALSE);
    EXPECT_STREQ(JsonGetText(h, FALSE), "1");
    JsonRelease(h);
    JsonNode* hRoot = MakeSample();
    h = JsonGetChildAt(hRoot, 2, TRUE);
    EXPECT_STREQ(JsonGetKey(h), "z");
    JsonRelease(h);
    EXPECT_EQ(JsonGetChildAt(hRoot, 3, TRUE), nullptr);
    texts.clear();
    for (TClibPosition pos = JsonGetFirstPos(hRoot); pos != nullptr;) {
        JsonNode* hMember = JsonGetNext(hRoot, pos);
        texts += JsonGetKey(hMember);
        JsonRelease(hMember);
    }
    EXPECT_EQ(texts, "akz");
    // A scalar has no children and no walk.
    JsonNode* hScalar = JsonCreateInt(1);
    EXPECT_EQ(JsonGetChild(hScalar, "a", TRUE), nullptr);
    EXPECT_EQ(JsonGetFirstPos(hScalar), nullptr);
    JsonRelease(hScalar);
    JsonRelease(hRoot);
    JsonRelease(hArray);
}

TEST(JsonNode, ConvertTypeSharesTheChildren) {
    NoNodeLeft guard;
    JsonNode* hObject = MakeSample();
    JsonNode* hArray = JsonConvertType(hObject, JT_ARRAY);
    ASSERT_EQ(JsonGetType(hArray), JT_ARRAY);
    EXPECT_EQ(JsonGetCount(hArray), 3);
    JsonNode* hFirst = JsonGetChildAt(hArray, 0, FALSE);
    EXPECT_STREQ(JsonGetKey(hFirst), "a");
    JsonSetText(hFirst, "99");
    EXPECT_EQ(CompactText(hObject), "{\"a\": 99,\"k\": \"x\",\"z\": true}");
    JsonRelease(hFirst);

    // Back to an object: names kept, repeated names too.
    JsonNode* hBack = JsonConvertType(hArray, JT_OBJECT);
    EXPECT_EQ(CompactText(hBack), CompactText(hObject));
    JsonNode* hSame = JsonConvertType(hBack, 0);
    EXPECT_EQ(hSame, hBack);
    JsonNode* hNull = JsonCreateChild(nullptr, nullptr, JT_NULL);
    JsonNode* hFromNull = JsonConvertType(hNull, JT_STRING);
    EXPECT_EQ(JsonGetType(hFromNull), JT_NULL);
    JsonNode* hString = JsonCreateString("s");
    EXPECT_EQ(JsonConvertType(hString, JT_OBJECT), nullptr);
    for (JsonNode* h : {hObject, hArray, hBack, hSame, hNull, hFromNull, hString})
        JsonRelease(h);
}

TEST(JsonNode, DuplicateAndAssignCopyDeeply) {
    NoNodeLeft guard;
    JsonNode* hRoot = MakeSample();
    JsonNode* hInner = JsonCreateChild(hRoot, "inner", JT_ARRAY);
    JsonNode* hElement = JsonCreateChild(hInner, "el", JT_STRING);
    JsonSetText(hElement, "v");
    JsonNode* hCopy = JsonDuplicate(hRoot);
    EXPECT_EQ(CompactText(hCopy), CompactText(hRoot));
    EXPECT_STREQ(JsonGetKey(hCopy), "");
    JsonSetText(hElement, "changed");
    EXPECT_EQ(CompactText(hCopy), "{\"a\": 1,\"k\": \"x\",\"z\": true,\"inner\": [\"v\"]}");

    // Assigning over a node of another type re-makes it, keeping its name.
    JsonNode* hTarget = JsonCreateChild(nullptr, "keep", JT_STRING);
    EXPECT_TRUE(JsonAssign(hTarget, hRoot));
    EXPECT_EQ(JsonGetType(hTarget), JT_OBJECT);
    EXPECT_STREQ(JsonGetKey(hTarget), "keep");
    EXPECT_EQ(JsonGetCount(hTarget), 4);
    // Assigning an object onto its own member works from a copy of its state.
    JsonNode* hMember = JsonGetChild(hTarget, "inner", FALSE);
    EXPECT_TRUE(JsonAssign(hMember, hTarget));
    EXPECT_EQ(JsonGetType(hMember), JT_OBJECT);
    for (JsonNode* h : {hRoot, hInner, hElement, hCopy, hTarget, hMember})
        JsonRelease(h);
}

TEST(JsonNode, SetTypeKeyAndTextChangeOneNode) {
    NoNodeLeft guard;
    JsonNode* hRoot = MakeSample();
    JsonSetType(hRoot, JT_ARRAY);
    EXPECT_EQ(JsonGetType(hRoot), JT_ARRAY);
    EXPECT_EQ(JsonGetCount(hRoot), 0);
    JsonSetKey(hRoot, "name");
    EXPECT_STREQ(JsonGetKey(hRoot), "name");
    JsonSetText(hRoot, "ignored");
    EXPECT_EQ(CompactText(hRoot), "[]");
    JsonSetType(hRoot, JT_STRING);
    JsonSetText(hRoot, "now text");
    EXPECT_STREQ(JsonGetText(hRoot, FALSE), "now text");
    JsonRelease(hRoot);

    JsonNode* hNull = JsonCreateChild(nullptr, nullptr, JT_NULL);
    JsonNode* hFirst = JsonGetChildAt(hNull, 0, TRUE);  // becomes an array
    EXPECT_EQ(JsonGetType(hNull), JT_ARRAY);
    JsonRelease(hFirst);
    JsonNode* hPending = JsonCreatePending(hNull, "p", 0, JT_STRING);
    EXPECT_EQ(JsonGetFlags(hPending), JT_FLAG_PENDING);
    EXPECT_EQ(JsonCreatePending(hPending, "q", 0, JT_STRING), nullptr);
    JsonRelease(hPending);
    // Without a parent: pending, and nowhere to go.
    JsonNode* hOrphan = JsonCreatePending(nullptr, "o", -1, JT_STRING);
    ASSERT_NE(hOrphan, nullptr);
    EXPECT_EQ(JsonGetFlags(hOrphan), JT_FLAG_PENDING);
    JsonNode* hText = JsonCreateString("t");
    EXPECT_FALSE(JsonAssign(hOrphan, hText));
    JsonRelease(hText);
    JsonRelease(hOrphan);
    JsonRelease(hNull);
}

TEST(JsonNode, DeepTreesAreRefusedButReleasedWithoutRecursion) {
    NoNodeLeft guard;
    // Far deeper than any stack would take recursively.
    JsonNode* hRoot = JsonCreateChild(nullptr, nullptr, JT_ARRAY);
    JsonNode* h = hRoot;
    for (int i = 0; i < 200000; ++i) {
        JsonNode* hChild = JsonCreateChild(h, nullptr, JT_ARRAY);
        if (h != hRoot) JsonRelease(h);
        h = hChild;
    }
    JsonRelease(h);
    TClibStr str("old");
    EXPECT_FALSE(JsonToText(hRoot, TRUE, str));
    EXPECT_EQ(str.GetLength(), 0);
    {
        VerifyCapture capture;
        EXPECT_EQ(JsonDuplicate(hRoot), nullptr);
        EXPECT_TRUE(capture.Saw("hChildCopy!=NULL"));
    }
    JsonRelease(hRoot);
}

TEST(JsonNode, JsonTextOfEachType) {
    NoNodeLeft guard;
    TClibStr str;
    JsonNode* h = JsonCreateChild(nullptr, nullptr, JT_NUMBER);
    JsonSetText(h, "1.5");
    EXPECT_STREQ(JsonToJsonText(str, h).Str(), "1.5");  // the stored text, not "1"
    JsonSetText(h, "-2e10");
    EXPECT_STREQ(JsonToJsonText(str, h).Str(), "-2e10");
    JsonRelease(h);
    h = JsonCreateString("a\"b");
    JsonToJsonText(str, h);
    EXPECT_EQ(std::string(str.Str(), str.GetLength()), "\"a\\\"b\"");
    EXPECT_EQ(str.GetLength(), 6);
    JsonRelease(h);
    h = JsonCreateString("TRUE");
    JsonSetType(h, JT_BOOLEAN);
    JsonSetText(h, "TRUE");
    EXPECT_STREQ(JsonToJsonText(str, h).Str(), "true");
    JsonRelease(h);
    h = JsonCreateChild(nullptr, nullptr, JT_NULL);
    EXPECT_STREQ(JsonToJsonText(str, h).Str(), "null");
    JsonRelease(h);
    h = MakeSample();
    EXPECT_STREQ(JsonToJsonText(str, h).Str(), "{\"a\": 1,\"k\": \"x\",\"z\": true}");
    EXPECT_TRUE(JsonGetTextInto(h, str));
    EXPECT_STREQ(str.Str(), "{\"a\": 1,\"k\": \"x\",\"z\": true}");
    JsonRelease(h);
}

}  // namespace
