// JSON texts parsed, changed and written on eight threads at once, with a
// subtree shared by all of them: the node pool and the reference counts
// must hold up under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "data/json/Json.h"

namespace {

constexpr int kJsonThreads = 8;
constexpr int kJsonRounds = 300;

TEST(JsonConcurrency, EightThreadsParseChangeAndWrite) {
    JsonNode* hShared = JsonParseText("{\"shared\":[1,2,{\"deep\":\"x\"}]}", 936, 936);
    ASSERT_NE(hShared, nullptr);
    std::atomic<int> nFailures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kJsonThreads; ++t) {
        threads.emplace_back([t, hShared, &nFailures] {
            for (int r = 0; r < kJsonRounds; ++r) {
                std::string text = "{\"t\":" + std::to_string(t) + ",\"r\":" + std::to_string(r) +
                                   ",\"list\":[\"a\",\"b\",{\"c\":null}]}";
                CJson json;
                if (!json.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936)) {
                    ++nFailures;
                    continue;
                }
                JsonNode* hRoot = json.GetRoot();
                // Reading the shared tree: references only, no text written.
                JsonNode* hList = JsonGetChild(hShared, "shared", FALSE);
                JsonSetChild(hRoot, "copy", hList);  // a deep copy
                JsonNode* hLink = JsonCreateChild(nullptr, "link", JT_ARRAY);
                JsonAppendChild(hLink, hList);  // shares the subtree
                JsonAppendChild(hRoot, hLink);
                JsonRelease(hLink);
                JsonRelease(hList);
                JsonNode* hPath = JsonGetChild(hRoot, "new", TRUE);
                JsonNode* hLeaf = JsonGetChild(hPath, "leaf", TRUE);
                JsonNode* hValue = JsonCreateInt(r);
                JsonAssign(hLeaf, hValue);
                for (JsonNode* h : {hValue, hLeaf, hPath})
                    JsonRelease(h);

                char buf[512];
                int nLength = 0;
                if (!json.SaveToBuffer(TRUE, buf, sizeof(buf), &nLength, 936, 936)) {
                    ++nFailures;
                    continue;
                }
                std::string expected =
                    "{\"t\": " + std::to_string(t) + ",\"r\": " + std::to_string(r) +
                    ",\"list\": [\"a\",\"b\",{\"c\": null}],\"copy\": [1,2,{\"deep\": \"x\"}]"
                    ",\"link\": [[1,2,{\"deep\": \"x\"}]],\"new\": {\"leaf\": " +
                    std::to_string(r) + "}}";
                if (std::string(buf, nLength) != expected) ++nFailures;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(nFailures.load(), 0);
    JsonRelease(hShared);
}

// Member i's value in document nShift: short numbers, and strings short
// and long, alike from document to document.
std::string ValueOf(size_t i, int nShift) {
    if (i % 3 == 0) return std::to_string(i % 10);
    if (i % 3 == 1) return "\"v" + std::to_string((static_cast<size_t>(nShift) + i) % 7) + "\"";
    return "\"" + std::string(i * 3, 'w') + std::to_string(nShift) + "\"";
}

// Names are shared from document to document and thread to thread: a tree
// kept while others are read, on this thread and another, keeps its names
// and values, whatever their lengths (none, short, the slot's edges,
// beyond what is kept) and however alike they are.
TEST(JsonConcurrency, NamesSharedAcrossDocumentsAndThreadsStayTheirOwn) {
    const std::vector<std::string> names = {"",
                                            "a",
                                            "ab",
                                            "abc",
                                            "abcd",
                                            "abcdefg",
                                            "abcdefgh",
                                            "abcdXefgh",
                                            "abcdYefgh",
                                            "x1234567y",
                                            "x1234568y",
                                            std::string(128, 'n'),
                                            std::string(129, 'n'),
                                            std::string(300, 'm')};
    auto textOf = [&names](int nShift) {
        std::string text = "{";
        for (size_t i = 0; i < names.size(); ++i)
            text += (i ? ",\"" : "\"") + names[(i + static_cast<size_t>(nShift)) % names.size()] +
                    "\":" + ValueOf(i, nShift);
        return text + "}";
    };
    auto check = [&names](JsonNode* hRoot, int nShift) {
        std::string diff;
        size_t i = 0;
        for (TClibPosition pos = JsonGetFirstPos(hRoot); pos != nullptr; ++i) {
            JsonNode* h = JsonGetNext(hRoot, pos);
            const std::string& want = names[(i + static_cast<size_t>(nShift)) % names.size()];
            std::string value = ValueOf(i, nShift);
            if (value[0] == '"') value = value.substr(1, value.size() - 2);
            if (JsonGetKey(h) != want || JsonGetText(h, FALSE) != value)
                diff = "member " + std::to_string(i);
            JsonRelease(h);
        }
        return i == names.size() ? diff : "count";
    };
    JsonNode* hKept = JsonParseText(textOf(0).c_str(), 936, 936);
    ASSERT_NE(hKept, nullptr);
    // The other thread's trees are checked and released here, after it is
    // gone, so that blocks of its cache outlive it.
    std::vector<JsonNode*> others;
    std::thread other([&] {
        for (int n = 0; n < 200; ++n)
            others.push_back(JsonParseText(textOf(n).c_str(), 936, 936));
    });
    for (int n = 1; n < 200; ++n) {
        JsonNode* h = JsonParseText(textOf(n).c_str(), 936, 936);
        EXPECT_EQ(check(h, n), "") << n;
        JsonRelease(h);
    }
    other.join();
    for (size_t n = 0; n < others.size(); ++n) {
        EXPECT_EQ(check(others[n], static_cast<int>(n)), "") << n;
        JsonRelease(others[n]);
    }
    EXPECT_EQ(check(hKept, 0), "");
    JsonRelease(hKept);
}

}  // namespace
