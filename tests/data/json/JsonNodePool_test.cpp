#include "data/json/JsonNodePool.h"

#include <gtest/gtest.h>

#include <string>

#include "data/json/Json.h"

#include "tests/data/json/JsonTestUtil.h"

namespace {

void Counts(int& nNodes, int& nLists, int& nArrays) {
    json_pool::GetLiveCounts(&nNodes, &nLists, &nArrays);
}

TEST(JsonNodePool, NodesAndContainersComeBackWhenReleased) {
    int nNodes, nLists, nArrays;
    Counts(nNodes, nLists, nArrays);
    JsonNode* hRoot = JsonCreateChild(nullptr, nullptr, JT_OBJECT);
    JsonNode* hShared = JsonCreateChild(hRoot, "shared", JT_ARRAY);
    JsonNode* hLeaf = JsonCreateChild(hShared, nullptr, JT_STRING);
    JsonNode* hOther = JsonCreateChild(nullptr, nullptr, JT_ARRAY);
    JsonAppendChild(hOther, hShared);
    int n, l, a;
    Counts(n, l, a);
    EXPECT_EQ(n, nNodes + 4);
    EXPECT_EQ(l, nLists + 1);
    EXPECT_EQ(a, nArrays + 2);

    // The subtree that another tree holds stays when the first goes.
    JsonRelease(hLeaf);
    JsonRelease(hShared);
    JsonRelease(hRoot);
    Counts(n, l, a);
    EXPECT_EQ(n, nNodes + 3);
    EXPECT_EQ(l, nLists);
    EXPECT_EQ(a, nArrays + 2);
    EXPECT_EQ(CompactText(hOther), "[[\"\"]]");
    JsonRelease(hOther);
    Counts(n, l, a);
    EXPECT_EQ(n, nNodes);
    EXPECT_EQ(a, nArrays);

    // A fresh node starts as the pool promises.
    JsonNode* h = json_pool::AllocNode();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->nRefs, 1);
    EXPECT_EQ(h->bTypeFlags, JT_NULL);
    EXPECT_EQ(h->pParent, nullptr);
    EXPECT_EQ(h->nIndex, 0);
    EXPECT_EQ(h->pChildren, nullptr);
    EXPECT_EQ(h->strName.GetLength(), 0);
    JsonRelease(h);
}

// The reader takes its nodes in groups: a parsed document holds exactly its
// own nodes, and whatever a group had left over, after a whole document or
// one broken anywhere, goes back to the pool.
TEST(JsonNodePool, AReadDocumentHoldsItsOwnNodesAndNoMore) {
    const auto array = [](int nElements) {
        std::string text = "[";
        for (int i = 0; i < nElements; ++i)
            text += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
        return text + "]";
    };
    const struct {
        std::string text;
        int nNodes;  // held by the document; 0: the text does not parse
    } cases[] = {
        {"{}", 1},
        {"[1]", 2},
        {array(6), 7},
        {array(7), 8},
        {array(8), 9},
        {array(100), 101},
        {array(300), 301},
        {"{\"a\":[1,2,{\"b\":3}]}", 6},
        {array(20) + ",", 0},
        {"[1,2,3,{\"a\":}", 0},
        {"[" + array(70), 0},
    };
    for (const auto& c : cases) {
        const int nBefore = LiveNodes();
        JsonNode* h = JsonParseText(c.text.c_str(), CP_UTF8, CP_UTF8);
        if (c.nNodes == 0) {
            EXPECT_TRUE(h == nullptr || JsonGetType(h) == JT_NULL) << c.text;
        } else {
            ASSERT_NE(h, nullptr) << c.text;
            EXPECT_EQ(LiveNodes() - nBefore, c.nNodes) << c.text;
        }
        JsonRelease(h);
        EXPECT_EQ(LiveNodes(), nBefore) << c.text;
    }
}

}  // namespace
