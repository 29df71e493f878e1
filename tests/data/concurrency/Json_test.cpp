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

}  // namespace
